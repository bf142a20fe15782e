#!/usr/bin/env python3
"""Draws a balance curve (the JSON of `slapduel --balance N --curve LEVELS --json FILE`) as a PNG.

    tools/balance/chart.py CURVE.json [OUT.png]

Top: duels needed to clear each level, per skill: the median as a line, the band up to the
90th percentile shaded. A level that some players of a skill never cleared carries the share
who did; a level nobody cleared is marked on the top edge ("wall").
Bottom: the share of duels won at each level, per skill.
The title carries the seed, the players per skill, the shopping policy and the starting save.
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import MaxNLocator, PercentFormatter  # noqa: E402

COLOURS = {"perfect": "#2e7d32", "human": "#1565c0", "random": "#c62828"}
MARKERS = {"perfect": "o", "human": "s", "random": "^"}


def fail(message):
    print(f"chart.py: {message}", file=sys.stderr)
    sys.exit(2)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            curve = json.load(f)
    except OSError as e:
        fail(f"cannot read {path}: {e.strerror}")
    except json.JSONDecodeError as e:
        fail(f"{path} is not JSON: {e}")
    try:
        skills = curve["skills"]
        for s in skills:
            for level in s["levels"]:
                level["gameLevel"], level["winRate"], level["cleared"]
        curve["seed"], curve["playersPerSkill"], curve["levels"], curve["shopping"]
    except (KeyError, TypeError) as e:
        fail(f"{path} is not a balance curve (missing {e})")
    return curve


def draw(curve, out):
    players = curve["playersPerSkill"]
    start = curve.get("start", {})
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 8.5), sharex=True,
                                      gridspec_kw={"height_ratios": [3, 2]})
    title = (f"Slap Duel balance curve: {players} players per skill, {curve['levels']} levels, "
             f"shopping {curve['shopping']}, seed {curve['seed']}")
    if start:
        title += (f"\nfrom level {start.get('level')} (sub-level {start.get('subLevel')}), "
                  f"{start.get('coins')} coins, health {start.get('playerHealth')}, "
                  f"slap power {start.get('slapPower')}; opponent {start.get('aiHealth')} health, "
                  f"{start.get('aiSlapPower')} slap power; cap {curve.get('duelCap')} duels a player")
    fig.suptitle(title, fontsize=11)

    highest = 1
    walls = []
    for s in curve["skills"]:
        name = s["skill"]
        colour = COLOURS.get(name, "#555555")
        xs, median, p90 = [], [], []
        for level in s["levels"]:
            if level.get("duelsNeededMedian") is None:
                if level.get("reached", 0) > 0:
                    walls.append((level["gameLevel"], name))
                continue
            xs.append(level["gameLevel"])
            median.append(level["duelsNeededMedian"])
            p90.append(level["duelsNeededP90"])
        if xs:
            highest = max(highest, max(p90))
            top.fill_between(xs, median, p90, color=colour, alpha=0.18, linewidth=0)
            top.plot(xs, median, color=colour, marker=MARKERS.get(name, "o"), linewidth=2,
                     label=f"{name}: median (band to 90th percentile)")
            for x, m, level in zip(xs, median, [lv for lv in s["levels"] if lv.get("duelsNeededMedian") is not None]):
                if level["cleared"] < players:
                    top.annotate(f"{100.0 * level['cleared'] / players:.0f}% cleared", (x, m),
                                 textcoords="offset points", xytext=(6, 6), fontsize=8, color=colour)
        levels = [lv["gameLevel"] for lv in s["levels"] if lv.get("duels", 0) > 0]
        rates = [lv["winRate"] for lv in s["levels"] if lv.get("duels", 0) > 0]
        bottom.plot(levels, rates, color=colour, marker=MARKERS.get(name, "o"), linewidth=2, label=name)

    ceiling = highest * 1.25 + 1
    last = max((lv["gameLevel"] for s in curve["skills"] for lv in s["levels"]), default=1)
    for i, (x, name) in enumerate(walls):
        colour = COLOURS.get(name, "#555555")
        y = ceiling * (0.95 - 0.07 * (i % 3))
        top.scatter([x], [y], marker="X", s=90, color=colour, zorder=5)
        right = x >= last
        top.annotate(f"{name}: wall, nobody cleared", (x, y), textcoords="offset points",
                     xytext=(-9 if right else 9, -3), ha="right" if right else "left", fontsize=8, color=colour)
    top.set_ylim(0, ceiling)
    top.set_ylabel("duels needed to clear the level")
    top.yaxis.set_major_locator(MaxNLocator(integer=True))
    top.grid(True, alpha=0.3)
    top.legend(loc="upper left", fontsize=9)

    bottom.set_ylim(-0.03, 1.03)
    bottom.yaxis.set_major_formatter(PercentFormatter(1.0))
    bottom.set_ylabel("duels won at the level")
    bottom.set_xlabel("level")
    bottom.xaxis.set_major_locator(MaxNLocator(integer=True))
    bottom.grid(True, alpha=0.3)
    bottom.legend(loc="lower left", fontsize=9)

    first = min((lv["gameLevel"] for s in curve["skills"] for lv in s["levels"]), default=1)
    bottom.set_xlim(first - 0.3, last + 0.3)
    fig.tight_layout(rect=(0, 0, 1, 0.95))
    try:
        fig.savefig(out, dpi=110)
    except OSError as e:
        fail(f"cannot write {out}: {e.strerror}")
    plt.close(fig)


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: chart.py CURVE.json [OUT.png]", file=sys.stderr)
        return 2
    src = argv[1]
    out = argv[2] if len(argv) == 3 else (src[:-5] if src.endswith(".json") else src) + ".png"
    draw(load(src), out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Assemble a fighter from its parts using character.json, for checking art.

    python3 tools/art/preview.py Brawler [expr]   -> /tmp/preview_Brawler.png
    python3 tools/art/preview.py all              -> /tmp/preview_all.png (line-up)

Rotation convention (same as the game): a limb part at angle 0 hangs straight
down from its pivot; positive angles swing it counter-clockwise on screen
(toward the front for a right-facing fighter).
"""
import json
import math
import os
import sys
from pathlib import Path

try:
    from PIL import Image, ImageEnhance
except ImportError:
    if os.path.exists('/usr/bin/python3') and sys.executable != '/usr/bin/python3':
        os.execv('/usr/bin/python3', ['/usr/bin/python3', __file__] + sys.argv[1:])
    raise

ROOT = Path(__file__).resolve().parents[2] / 'resources' / 'Art' / 'Characters'


def place(canvas, img, pivot, at, angle=0.0, tint=None):
    """Paste img so that its pivot lands on `at`, rotated by angle degrees about the pivot."""
    if tint:
        img = ImageEnhance.Brightness(img).enhance(tint)
    w, h = img.size
    pad = int(math.hypot(w, h)) + 2
    big = Image.new('RGBA', (pad * 2, pad * 2), (0, 0, 0, 0))
    big.paste(img, (pad - pivot[0], pad - pivot[1]))
    big = big.rotate(angle, resample=Image.BICUBIC, center=(pad, pad))
    canvas.alpha_composite(big, (int(at[0] - pad), int(at[1] - pad)))


def rot(v, angle):
    a = math.radians(-angle)
    return (v[0] * math.cos(a) - v[1] * math.sin(a), v[0] * math.sin(a) + v[1] * math.cos(a))


def arm_chain(canvas, d, info, shoulder, angles, tint=None):
    p = info['parts']
    sk = info['skeleton']
    up, lo, ha = (Image.open(d / p[k]['file']).convert('RGBA') for k in ('arm_upper', 'arm_lower', 'hand'))
    a1, a2, a3 = angles
    place(canvas, up, p['arm_upper']['pivot'], shoulder, a1, tint)
    e = sk['elbow']
    pv = p['arm_upper']['pivot']
    off = rot((e[0] - pv[0], e[1] - pv[1]), a1)
    elbow = (shoulder[0] + off[0], shoulder[1] + off[1])
    place(canvas, lo, p['arm_lower']['pivot'], elbow, a1 + a2, tint)
    wv = sk['wrist']
    pv = p['arm_lower']['pivot']
    off = rot((wv[0] - pv[0], wv[1] - pv[1]), a1 + a2)
    wrist = (elbow[0] + off[0], elbow[1] + off[1])
    place(canvas, ha, p['hand']['pivot'], wrist, a1 + a2 + a3, tint)


def assemble(name, expr='idle', slap=True):
    d = ROOT / name
    info = json.loads((d / 'character.json').read_text())
    p, sk = info['parts'], info['skeleton']
    W, H = 700, 900
    canvas = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    torso = Image.open(d / p['torso']['file']).convert('RGBA')
    head = Image.open(d / p['head']['files'][expr]).convert('RGBA')
    leg = Image.open(d / p['leg']['file']).convert('RGBA')
    tw, th = p['torso']['size']
    ox, oy = 250, 300   # torso top-left on the preview canvas
    T = lambda q: (ox + q[0], oy + q[1])
    arm_chain(canvas, d, info, T(sk['shoulder_left']), (-20, 30, 10), tint=0.8)
    place(canvas, leg, p['leg']['pivot'], T(sk['hip_left']), -6, tint=0.8)
    place(canvas, leg, p['leg']['pivot'], T(sk['hip_right']), 6)
    canvas.alpha_composite(torso, (ox, oy))
    place(canvas, head, p['head']['pivot'], T(sk['neck']))
    if slap:
        arm_chain(canvas, d, info, T(sk['shoulder_right']), (100, 20, 0))
    else:
        arm_chain(canvas, d, info, T(sk['shoulder_right']), (10, 10, 0))
    return canvas, info


def zones_overlay(info, head):
    from PIL import ImageDraw
    im = head.copy()
    dr = ImageDraw.Draw(im)
    z = info['face_zones']
    for e, col in ((z['missed'], (255, 0, 0)), (z['medium'], (255, 200, 0)), (z['perfect'], (0, 255, 0))):
        dr.ellipse([e['cx'] - e['rx'], e['cy'] - e['ry'], e['cx'] + e['rx'], e['cy'] + e['ry']], outline=col, width=2)
    for e in z['bad']:
        dr.ellipse([e['cx'] - e['rx'], e['cy'] - e['ry'], e['cx'] + e['rx'], e['cy'] + e['ry']], outline=(255, 90, 0), width=2)
    return im


def main():
    args = sys.argv[1:] or ['Brawler']
    if args[0] == 'all':
        idx = json.loads((ROOT / 'index.json').read_text())
        names = idx['players'] + idx['opponents']
        expr = args[1] if len(args) > 1 else 'idle'
        tiles = [assemble(n, expr, slap=False)[0].crop((100, 40, 620, 900)) for n in names]
        sheet = Image.new('RGBA', (520 * 6, 860 * 2), (120, 150, 190, 255))
        for i, t in enumerate(tiles):
            sheet.alpha_composite(t, ((i % 6) * 520, (i // 6) * 860))
        out = Path('/tmp/preview_all_%s.png' % expr)
        sheet.resize((sheet.width // 2, sheet.height // 2), Image.LANCZOS).save(out)
        print(out)
        return
    name = args[0]
    exprs = [args[1]] if len(args) > 1 else ['idle', 'hit', 'ko']
    bg = Image.new('RGBA', (700 * len(exprs) + 300, 900), (120, 150, 190, 255))
    info = None
    for i, e in enumerate(exprs):
        im, info = assemble(name, e, slap=(i == 0))
        bg.alpha_composite(im, (700 * i, 0))
    head = Image.open(ROOT / name / 'head_idle.png').convert('RGBA')
    bg.alpha_composite(zones_overlay(info, head), (700 * len(exprs) + 20, 40))
    out = Path('/tmp/preview_%s.png' % name)
    bg.save(out)
    print(out)


if __name__ == '__main__':
    main()

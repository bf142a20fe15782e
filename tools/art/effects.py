"""Slap Duel hit effects, comic lettering, aim marker and confetti."""
import math
import random

from PIL import Image, ImageChops

from gfx import Canvas, INK, rgba, mix, darker, lighter, bez, star_pts, comic_text, fit
from characters import handprint_mask, drop, tooth


def slap_star(out):
    c = Canvas(256, 256)
    rnd = random.Random(31)
    jit = [rnd.uniform(0.8, 1.1) for _ in range(32)]
    outer = c.P(star_pts(128, 128, 124, 74, 14, -90, jit))
    c.paint(outer, (235, 50, 45), ow=5, shade=0.2)
    mid = c.P(star_pts(128, 128, 96, 58, 14, -78, jit[::-1]))
    c.paint(mid, (255, 150, 30), ow=4, shade=0.15)
    inner = c.P(star_pts(128, 128, 68, 44, 12, -90, jit))
    c.paint(inner, (255, 235, 80), ow=3.5, shade=0.12)
    c.comp_mask(c.blur(c.E(118, 116, 34, 26), 6), (255, 255, 255), 0.8)
    c.save(out / 'slap_star.png')


def slap_texts(out):
    specs = [('perfect', 'PERFECT!', (255, 240, 90), (255, 130, 20), -6, (255, 255, 255)),
             ('good', 'GOOD!', (150, 255, 110), (40, 170, 60), -4, (255, 255, 255)),
             ('weak', 'WEAK', (190, 220, 255), (90, 120, 200), 3, None),
             ('graze', 'GRAZE', (255, 205, 150), (215, 110, 50), 4, None)]
    for name, text, top, bot, rot, outer in specs:
        im = comic_text(text, 120, top, bot, ow=9, rot=rot, shadow=8, outer=outer, bounce=0.05)
        fit(im, 600, 220).save(out / f'slap_text_{name}.png', optimize=True)


def spark(out):
    c = Canvas(64, 64)
    m = c.P(star_pts(32, 32, 30, 6, 4, -90))
    c.comp_mask(c.blur(c.E(32, 32, 20, 20), 5), (255, 230, 120), 0.8)
    c.comp_mask(m, (255, 240, 150))
    c.comp_mask(c.P(star_pts(32, 32, 20, 3, 4, -45)), (255, 255, 220), 0.8)
    c.comp_mask(c.blur(c.E(32, 32, 7, 7), 2), (255, 255, 255))
    c.save(out / 'spark.png')


def sweat(out):
    c = Canvas(48, 64)
    drop(c, 24, 40, 16, (130, 210, 255), ow=3)
    c.save(out / 'sweat.png')


def dizzy_star(out):
    c = Canvas(64, 64)
    m = c.P(star_pts(32, 34, 28, 13, 5, -90))
    c.paint(m, (255, 220, 50), ow=3.2, shade=0.25, hl=0.4)
    c.save(out / 'dizzy_star.png')


def tooth_png(out):
    c = Canvas(48, 48)
    tooth(c, 24, 24, 2.3, 15)
    c.save(out / 'tooth.png')


def handprint(out):
    c = Canvas(128, 128)
    m = handprint_mask(c, 64, 72, 2.6, 0)
    c.comp_mask(c.blur(m, 4), (230, 40, 50), 0.55)
    c.comp_mask(m, (210, 30, 45), 0.65)
    c.save(out / 'handprint.png')


def aim_marker(out):
    c = Canvas(128, 128)
    ring = ImageChops.subtract(c.E(64, 64, 52, 52), c.E(64, 64, 40, 40))
    c.comp_mask(c.blur(c.dilate(ring, 3), 4), (255, 255, 150), 0.7)
    c.paint(ring, (255, 60, 60), ow=3.5, shade=0)
    inner = ImageChops.subtract(c.E(64, 64, 36, 36), c.E(64, 64, 31, 31))
    c.paint(inner, (255, 255, 255), ow=2.5, shade=0)
    ticks = c.blank()
    for a in range(0, 360, 90):
        r = math.radians(a)
        ticks = ImageChops.lighter(ticks, c.L([(64 + 26 * math.cos(r), 64 + 26 * math.sin(r)), (64 + 60 * math.cos(r), 64 + 60 * math.sin(r))], 7))
    c.paint(ticks, (255, 255, 255), ow=2.8, shade=0)
    c.paint(c.E(64, 64, 8, 8), (255, 230, 60), ow=2.8, shade=0)
    c.save(out / 'aim_marker.png')


def confetti(out):
    cols = [(255, 80, 90), (255, 210, 60), (70, 170, 255), (110, 220, 110)]
    for i, col in enumerate(cols):
        c = Canvas(32, 32)
        if i == 0:
            m = c.R(6, 10, 26, 22, 2).rotate(20, center=(64, 64))
        elif i == 1:
            m = c.E(16, 16, 9, 9)
        elif i == 2:
            m = c.P([(16, 4), (28, 26), (4, 26)])
        else:
            m = c.L([(4, 20), (10, 12), (16, 20), (22, 12), (28, 20)], 5)
        c.paint(m, col, ow=1.6, shade=0.25, hl=0.3)
        c.save(out / f'confetti_{i}.png')


def generate(out_root, only=None):
    out = out_root / 'Effects'
    out.mkdir(parents=True, exist_ok=True)
    slap_star(out)
    slap_texts(out)
    spark(out)
    sweat(out)
    dizzy_star(out)
    tooth_png(out)
    handprint(out)
    aim_marker(out)
    confetti(out)

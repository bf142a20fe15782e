"""Slap Duel stages: saloon hall (stage 0) and sunny beach arena (stage 1).

Each stage: an opaque 1920x1080 background, a transparent crowd strip that
the game draws along the bottom of the screen in front of everything, and a
table/podium that the fighters stand behind.

Each background also comes as a tall picture for phones held upright
(stage_<n>_background_portrait.png, PORTRAIT below): the same drawing at the same
scale, its middle 1296 columns, with more ceiling or sky above and more floor below.
"""
import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from gfx import Canvas, INK, rgba, mix, darker, lighter, bez, bez3, star_pts, gradient_image, multi_gradient, radial_glow

W, H = 1920, 1080
BG_SCALE = 2
# The parts of the drawing each background shows, in landscape pixels (x0, y0, x1, y1).
# The portrait one is 12 x 22 world units at the landscape's 108 pixels a unit, centred
# on the landscape picture's centre: its rows 648..1728 are the landscape picture's
# columns 312..1608.
LANDSCAPE = (0, 0, W, H)
PW, PH = 1296, 2376
PORTRAIT = ((W - PW) // 2, (H - PH) // 2, (W + PW) // 2, (H + PH) // 2)


def stage_canvas(box, bg=None):
    x0, y0, x1, y1 = box
    return Canvas(x1 - x0, y1 - y0, scale=BG_SCALE, bg=bg, origin=(-x0, -y0))


def glow(c, x, y, r, color, alpha=1.0, power=1.6):
    s = c.s
    size = int(r * 2 * s)
    g = radial_glow((size, size), size / 2, size / 2, size / 2, color, alpha, power)
    # additive-ish: screen blend
    box = (int((x + c.ox - r) * s), int((y + c.oy - r) * s))
    region = c.img.crop((box[0], box[1], box[0] + size, box[1] + size))
    lit = ImageChops.screen(region.convert('RGB'), Image.composite(g.convert('RGB'), Image.new('RGB', g.size, 0), g.getchannel('A')))
    lit = lit.convert('RGBA')
    lit.putalpha(region.getchannel('A'))
    c.img.paste(lit, box)


def vignette(c, strength=0.5):
    import numpy as np
    w, h = c.size
    yy, xx = np.mgrid[0:h, 0:w].astype('float32')
    d = np.sqrt(((xx - w / 2) / (w / 2)) ** 2 + ((yy - h / 2) / (h / 2)) ** 2)
    a = np.clip((d - 0.6) / 0.9, 0, 1) ** 1.5 * strength
    m = Image.fromarray((a * 255).astype('uint8'), 'L')
    c.comp_mask(m, (20, 8, 16))


# ----------------------------------------------------------------------------
# spectators
# ----------------------------------------------------------------------------
SHIRTS = [(230, 70, 70), (70, 140, 230), (250, 190, 50), (90, 190, 100), (170, 90, 200),
          (250, 130, 50), (60, 190, 190), (240, 110, 170), (120, 120, 140), (200, 200, 210)]
HAIRS = [(50, 35, 30), (120, 70, 40), (230, 190, 90), (30, 30, 40), (200, 90, 40), (160, 160, 170)]
SKINS = [(255, 214, 180), (238, 174, 126), (176, 112, 74), (250, 200, 160), (130, 85, 60)]


def person(c, x, y, s, shirt, skin, hair, pose=0, hat=None, tint=None, ow=3.0, rim=None):
    """A spectator seen from behind, arms up cheering. (x, y) = bottom centre, s = scale.
    pose: 0 both arms up, 1 one arm up one fist pump, 2 arms wide."""
    def col(cc):
        return mix(cc, tint[0], tint[1]) if tint else cc

    body = c.R(x - 56 * s, y - 190 * s, x + 56 * s, y + 40 * s, 46 * s)
    arms = []
    if pose == 0:
        arms = [[(x - 44 * s, y - 160 * s), (x - 78 * s, y - 250 * s), (x - 86 * s, y - 320 * s)],
                [(x + 44 * s, y - 160 * s), (x + 78 * s, y - 250 * s), (x + 86 * s, y - 320 * s)]]
    elif pose == 1:
        arms = [[(x - 44 * s, y - 160 * s), (x - 96 * s, y - 200 * s), (x - 104 * s, y - 270 * s)],
                [(x + 44 * s, y - 160 * s), (x + 60 * s, y - 260 * s), (x + 54 * s, y - 330 * s)]]
    else:
        arms = [[(x - 44 * s, y - 160 * s), (x - 120 * s, y - 220 * s), (x - 140 * s, y - 290 * s)],
                [(x + 44 * s, y - 160 * s), (x + 120 * s, y - 220 * s), (x + 140 * s, y - 290 * s)]]
    for a in arms:
        m = c.L(a, 30 * s)
        c.paint(m, col(shirt), ow=ow, shade=0.25)
        hm = c.E(a[-1][0], a[-1][1] - 8 * s, 19 * s, 21 * s)
        c.paint(hm, col(skin), ow=ow, shade=0.25)
    c.paint(body, col(shirt), ow=ow, shade=0.3)
    neck = c.R(x - 16 * s, y - 214 * s, x + 16 * s, y - 180 * s, 8 * s)
    c.paint(neck, col(darker(skin, 0.15)), ow=ow, shade=0.1)
    head = c.E(x, y - 250 * s, 46 * s, 52 * s)
    c.paint(head, col(skin), ow=ow, shade=0.3)
    # hair seen from behind
    hr = ImageChops.multiply(c.dilate(head, 1.5), c.E(x, y - 266 * s, 54 * s, 48 * s))
    c.paint(hr, col(hair), ow=ow * 0.8, shade=0.3)
    for ex in (-1, 1):
        em = c.E(x + ex * 46 * s, y - 244 * s, 9 * s, 14 * s)
        c.paint(em, col(skin), ow=ow * 0.8, shade=0.2)
    if hat == 'cap':
        cap = c.E(x, y - 282 * s, 50 * s, 30 * s)
        c.paint(cap, col((230, 60, 60)), ow=ow, shade=0.3)
    elif hat == 'cowboy':
        c.paint(c.E(x, y - 278 * s, 86 * s, 16 * s), col((150, 95, 50)), ow=ow, shade=0.2)
        c.paint(c.R(x - 42 * s, y - 336 * s, x + 42 * s, y - 276 * s, 20 * s), col((170, 105, 55)), ow=ow, shade=0.3)
    elif hat == 'sun':
        c.paint(c.E(x, y - 280 * s, 90 * s, 20 * s), col((250, 220, 140)), ow=ow, shade=0.2)
        c.paint(c.E(x, y - 296 * s, 46 * s, 30 * s), col((250, 220, 140)), ow=ow, shade=0.3)
        c.paint(ImageChops.multiply(c.E(x, y - 296 * s, 47 * s, 31 * s), c.R(x - 60 * s, y - 292 * s, x + 60 * s, y - 280 * s, 0)), col((230, 70, 90)), ow=0, shade=0)
    if rim:
        # light from the stage rims the top of the silhouettes
        top = ImageChops.subtract(head, c.shift(head, 0, 10 * s))
        c.comp_mask(c.blur(top, 3 * s), rim, 0.5)


def crowd(out, name, seed, tint_back, tint_front, hats, rim, bg_fill=None):
    rnd = random.Random(seed)
    c = Canvas(W, 420, scale=2)
    # back row (smaller, darker)
    xs = list(range(-40, W + 80, 118))
    for i, x in enumerate(xs):
        s = 0.62 + rnd.uniform(-0.04, 0.06)
        person(c, x + rnd.uniform(-20, 20), 470, s, rnd.choice(SHIRTS), rnd.choice(SKINS), rnd.choice(HAIRS),
               rnd.randrange(3), rnd.choice(hats), tint_back, ow=2.4, rim=rim)
    # front row
    xs = list(range(20, W + 80, 150))
    for i, x in enumerate(xs):
        s = 0.86 + rnd.uniform(-0.05, 0.08)
        person(c, x + rnd.uniform(-25, 25), 490, s, rnd.choice(SHIRTS), rnd.choice(SKINS), rnd.choice(HAIRS),
               rnd.randrange(3), rnd.choice(hats), tint_front, ow=3.0, rim=rim)
    c.save(out / f'{name}_crowd.png')


def crowd_people(out):
    rnd = random.Random(99)
    for i in range(6):
        c = Canvas(320, 380)
        person(c, 160, 400, 0.95, SHIRTS[(i * 3) % len(SHIRTS)], SKINS[i % len(SKINS)], HAIRS[(i * 2) % len(HAIRS)],
               i % 3, [None, 'cap', None, 'sun', 'cowboy', None][i])
        c.save(out / f'crowd_person_{i}.png')


# ----------------------------------------------------------------------------
# stage 0: saloon
# ----------------------------------------------------------------------------
def wood_planks(c, x0, y0, x1, y1, base, pw, rnd, vertical=True, grain=True):
    n = int(((x1 - x0) if vertical else (y1 - y0)) / pw) + 1
    for i in range(n):
        tone = rnd.uniform(-0.12, 0.12)
        col = lighter(base, tone) if tone > 0 else darker(base, -tone)
        if vertical:
            r = (x0 + i * pw, y0, x0 + (i + 1) * pw, y1)
        else:
            r = (x0, y0 + i * pw, x1, y0 + (i + 1) * pw)
        m = c.R(*r, 0)
        c.fill(m, col, darker(col, 0.15))
        if grain:
            for k in range(5):
                if vertical:
                    gx = r[0] + rnd.uniform(6, pw - 6)
                    pts = [(gx + 3 * math.sin(t / 60 + k), t) for t in range(int(y0), int(y1), 20)]
                else:
                    gy = r[1] + rnd.uniform(5, pw - 5)
                    pts = [(t, gy + 2 * math.sin(t / 80 + k)) for t in range(int(x0), int(x1), 20)]
                c.comp_mask(c.L(pts, 1.6), darker(col, 0.25), 0.5)
            # a knot
            if rnd.random() < 0.5:
                kx = r[0] + pw / 2 if vertical else rnd.uniform(x0, x1)
                ky = rnd.uniform(y0, y1) if vertical else r[1] + pw / 2
                c.comp_mask(c.E(kx, ky, pw * 0.16, pw * 0.26 if vertical else pw * 0.16), darker(col, 0.35), 0.7)
        # seams
        if vertical:
            c.comp_mask(c.R(r[0], y0, r[0] + 3, y1, 0), darker(base, 0.55))
        else:
            c.comp_mask(c.R(x0, r[1], x1, r[1] + 3, 0), darker(base, 0.55))


def bottle(c, x, y, h, col):
    body = c.R(x - h * 0.16, y - h * 0.62, x + h * 0.16, y, h * 0.06)
    neck = c.R(x - h * 0.05, y - h, x + h * 0.05, y - h * 0.55, h * 0.03)
    m = ImageChops.lighter(body, neck)
    c.paint(m, col, ow=2.5, shade=0.3)
    c.comp_mask(c.R(x - h * 0.11, y - h * 0.55, x - h * 0.06, y - h * 0.1, 3), (255, 255, 255), 0.45)
    c.paint(c.R(x - h * 0.14, y - h * 0.42, x + h * 0.14, y - h * 0.2, 3), (240, 225, 190), ow=1.5, shade=0)


def saloon_upper_hall(c, y0, wall):
    """Above the landscape picture: the upper wall, a second beam, the rafters."""
    rnd = random.Random(12)
    wood_planks(c, 0, y0, W, 0, darker(wall, 0.12), 64, rnd)
    # rafters under the roof, darker towards the top
    c.fill(c.R(0, y0, W, -420, 0), (46, 24, 16), (66, 36, 22))
    for x in range(-40, W, 160):
        c.paint(c.P([(x, y0), (x + 60, y0), (x + 90, -420), (x + 30, -420)]), (78, 42, 26), ow=3, shade=0.3)
    beam = c.R(0, -440, W, -380, 0)
    c.fill(beam, (70, 38, 24), (50, 26, 16))
    for x in range(120, W, 240):
        c.paint(c.R(x + 10, -390, x + 50, -340, 4), (80, 44, 26), ow=3, shade=0.3)
    # a longhorn skull on a plaque over the sign
    c.paint(c.R(880, -300, 1040, -90, 30), (110, 60, 30), ow=4, shade=0.3, color2=(90, 48, 24))
    for side in (-1, 1):
        horn = bez((960 + side * 40, -230), (960 + side * 170, -250), (960 + side * 200, -330), n=20)
        pts = [(x, y - 14 * (1 - i / 20)) for i, (x, y) in enumerate(horn)]
        pts += [(x, y + 14 * (1 - i / 20)) for i, (x, y) in reversed(list(enumerate(horn)))]
        c.paint(c.P(pts), (240, 228, 200), ow=3.5, shade=0.3)
    skull = ImageChops.lighter(c.E(960, -215, 44, 40), c.R(934, -200, 986, -120, 22))
    c.paint(skull, (245, 238, 220), ow=3.5, shade=0.3)
    for ex in (942, 978):
        c.comp_mask(c.E(ex, -218, 10, 12), (60, 36, 30))
    for nx in (952, 968):
        c.comp_mask(c.E(nx, -138, 4, 6), (60, 36, 30))
    # framed portraits either side
    for fx in (560, 1360):
        c.paint(c.R(fx - 80, -300, fx + 80, -90, 8), (200, 150, 60), ow=4, shade=0.3, hl=0.3)
        c.fill(c.R(fx - 62, -282, fx + 62, -108, 4), (235, 215, 170), (205, 180, 130))
        sil = ImageChops.lighter(c.E(fx, -225, 30, 36), c.E(fx, -120, 56, 40))
        c.comp_mask(ImageChops.multiply(sil, c.R(fx - 62, -282, fx + 62, -108, 4)), (120, 80, 50), 0.85)


def saloon_lower_floor(c, y1):
    """Below the landscape picture: the boards run on towards the player."""
    c.fill(c.R(0, H, W, y1, 0), (110, 60, 30), (86, 46, 24))
    y = H
    step = 110
    while y < y1:
        y += step
        step *= 1.35
        c.comp_mask(c.L([(0, y), (W, y)], 3), (90, 46, 24), 0.55)


def saloon_floor_props(c):
    # a worn round rug in front of the table
    c.paint(c.E(960, 1420, 420, 150), (150, 40, 40), ow=4, shade=0.25, color2=(120, 30, 34))
    c.comp_mask(ImageChops.subtract(c.E(960, 1420, 380, 128), c.E(960, 1420, 360, 116)), (230, 180, 90), 0.8)
    c.comp_mask(ImageChops.subtract(c.E(960, 1420, 220, 72), c.E(960, 1420, 204, 62)), (230, 180, 90), 0.7)
    # a brass spittoon and a few dropped cards
    c.paint(c.E(1420, 1230, 56, 22), (200, 150, 60), ow=3.5, shade=0.2)
    c.paint(c.R(1380, 1180, 1460, 1232, 20), (220, 170, 70), ow=3.5, shade=0.3, hl=0.4)
    c.paint(c.E(1420, 1180, 46, 14), (120, 80, 40), ow=3, shade=0)
    for cx, cy, rot in ((560, 1240, 20), (610, 1262, -15), (1180, 1620, 35)):
        c.paint(c.P([(cx + dx * math.cos(math.radians(rot)) - dy * math.sin(math.radians(rot)),
                      cy + dx * math.sin(math.radians(rot)) + dy * math.cos(math.radians(rot)))
                     for dx, dy in ((-26, -36), (26, -36), (26, 36), (-26, 36))]), (250, 245, 235), ow=2.5, shade=0.1)
        c.comp_mask(c.E(cx, cy, 8, 8), (200, 40, 40))


def saloon(box):
    rnd = random.Random(10)
    _, y0, _, y1 = box
    c = stage_canvas(box, bg=(90, 50, 30))
    wall = (150, 88, 48)
    if y0 < 0:
        saloon_upper_hall(c, y0, wall)
    wood_planks(c, 0, 0, W, 700, wall, 64, rnd)
    # dark ceiling beam
    beam = c.R(0, 0, W, 70, 0)
    c.fill(beam, (70, 38, 24), (50, 26, 16))
    for x in range(0, W, 240):
        c.paint(c.R(x + 10, 60, x + 50, 120, 4), (80, 44, 26), ow=3, shade=0.3)
    # wainscot
    c.fill(c.R(0, 640, W, 820, 0), (105, 56, 30), (85, 44, 24))
    for x in range(20, W, 200):
        c.paint(c.R(x, 662, x + 170, 800, 8), (120, 66, 36), ow=3, shade=0.3)
    c.paint(c.R(0, 630, W, 654, 0), (170, 100, 55), ow=3, shade=0.25)
    # floor boards in perspective
    fl = c.R(0, 820, W, H, 0)
    c.fill(fl, (140, 80, 42), (110, 60, 30))
    vx, vy = W / 2, 420
    if y1 > H:
        saloon_lower_floor(c, y1)
    for i in range(-14, 15):
        x = W / 2 + i * 150
        dx = (x - vx) / (820 - vy)
        x1 = vx + dx * (max(H, y1) - vy)
        c.comp_mask(c.L([(vx + dx * (820 - vy), 820), (x1, max(H, y1))], 3), (80, 40, 20), 0.8)
    for y in (860, 920, 1000):
        c.comp_mask(c.L([(0, y), (W, y)], 2.5), (90, 46, 24), 0.55)
    if y1 > H:
        saloon_floor_props(c)
    # shelves with bottles (left and right)
    bcols = [(60, 140, 70), (150, 60, 40), (200, 150, 40), (70, 90, 160), (110, 60, 110), (210, 190, 150)]
    for sx0, sx1 in ((60, 560), (1360, 1860)):
        for sy in (300, 470):
            k = 0
            x = sx0 + 30
            while x < sx1 - 30:
                h = rnd.uniform(70, 110)
                bottle(c, x, sy, h, rnd.choice(bcols))
                x += rnd.uniform(42, 62)
                k += 1
            c.paint(c.R(sx0, sy, sx1, sy + 20, 3), (110, 62, 32), ow=3, shade=0.3)
            for bx in (sx0 + 30, sx1 - 30):
                c.paint(c.P([(bx - 8, sy + 20), (bx + 8, sy + 20), (bx + 8, sy + 60), (bx - 8, sy + 40)]), (100, 56, 30), ow=2.5, shade=0.2)
    # WANTED posters
    for px, py, rot in ((668, 260, -4), (1252, 268, 3)):
        pc = Canvas(190, 250)
        pm = pc.R(4, 4, 186, 246, 4)
        pc.paint(pm, (240, 220, 170), ow=3, shade=0.25, color2=(220, 195, 140))
        pc.text('WANTED', 95, 38, 34, (90, 50, 30))
        face = pc.E(95, 130, 48, 54)
        pc.paint(face, (200, 170, 120), ow=2.5, shade=0.2)
        pc.stroke(bez((70, 150), (95, 170), (122, 148)), 3, (90, 50, 30))
        for ex in (76, 114):
            pc.comp_mask(pc.E(ex, 118, 6, 7), (90, 50, 30))
        pc.text('$ 1000', 95, 218, 28, (160, 40, 30))
        im = pc.result().rotate(rot, resample=Image.BICUBIC, expand=True)
        im = im.resize((im.width * BG_SCALE, im.height * BG_SCALE), Image.LANCZOS)
        c.img.alpha_composite(im, (int(px + c.ox - im.width / BG_SCALE / 2) * BG_SCALE,
                                   int(py + c.oy - im.height / BG_SCALE / 2) * BG_SCALE))
        c.paint(c.E(px, py - 112, 7, 7), (120, 120, 130), ow=2, shade=0.2)
    # big sign over the hall
    sign = c.R(800, 96, 1120, 190, 20)
    c.paint(sign, (120, 60, 28), ow=5, shade=0.3, color2=(95, 48, 22))
    c.text('SALOON', 960, 143, 64, (255, 210, 100), ow=4)
    for x in (830, 1090):
        c.stroke([(x, 70), (x, 100)], 5, (60, 60, 70))
    # hanging lamps with warm glow
    for lx in (300, 960, 1620):
        ly = 300 if lx != 960 else 240
        c.stroke([(lx, 70), (lx, ly - 40)], 4, (40, 30, 30))
        glow(c, lx, ly + 40, 520, (255, 170, 70), 0.55, 1.8)
        shade = c.P([(lx - 30, ly - 44), (lx + 30, ly - 44), (lx + 80, ly + 10), (lx - 80, ly + 10)])
        c.paint(shade, (60, 110, 70), ow=4, shade=0.3)
        c.paint(c.E(lx, ly + 14, 26, 16), (255, 240, 180), ow=3, shade=0)
        glow(c, lx, ly + 20, 120, (255, 230, 160), 0.9, 1.3)
    # lit floor pool under the centre
    glow(c, 960, 900, 700, (255, 160, 80), 0.25, 2.0)
    vignette(c, 0.75)
    return c


def table(out, name, kind):
    tw, th = 1000, 330
    c = Canvas(tw, th, scale=2)
    if kind == 'saloon':
        top = c.R(10, 20, tw - 10, 80, 16)
        body = c.P([(40, 60), (tw - 40, 60), (tw - 70, th - 20), (70, th - 20)])
        c.paint(body, (120, 62, 30), ow=5, shade=0.25, color2=(90, 44, 22))
        rnd = random.Random(4)
        for x in range(80, tw - 60, 90):
            c.paint(ImageChops.multiply(c.R(x, 96, x + 70, th - 40, 8), body), (135, 72, 36), ow=3, shade=0.3)
        c.paint(top, (170, 100, 50), ow=5, shade=0.3, hl=0.3, color2=(140, 78, 38))
        for x in range(60, tw - 40, 120):
            c.comp_mask(c.L([(x, 34), (x + 60, 34)], 2), (120, 66, 30), 0.6)
        # brass foot rail and emblem
        c.paint(c.L([(60, th - 50), (tw - 60, th - 50)], 14), (230, 180, 70), ow=3.5, shade=0.3, hl=0.5)
        for x in (120, tw / 2, tw - 120):
            c.paint(c.R(x - 8, th - 60, x + 8, th - 20, 3), (200, 150, 60), ow=3, shade=0.2)
        em = c.E(tw / 2, 170, 70, 56)
        c.paint(em, (230, 180, 70), ow=4, shade=0.3, hl=0.4)
        c.text('VS', tw / 2, 170, 58, (160, 40, 30), ow=3, oc=(255, 240, 200))
    else:
        # bamboo tiki table with surf-stripe skirt
        top = c.R(10, 20, tw - 10, 76, 24)
        body = c.P([(50, 60), (tw - 50, 60), (tw - 80, th - 12), (80, th - 12)])
        c.paint(body, (250, 230, 180), ow=5, shade=0.25)
        stripes = [(255, 90, 90), (255, 200, 60), (60, 200, 200)]
        for i, x in enumerate(range(70, tw - 40, 60)):
            m = ImageChops.multiply(c.P([(x, 60), (x + 30, 60), (x + 24, th), (x - 6, th)]), body)
            c.fill(m, stripes[i % 3])
        c.shade(body, 0.3)
        # grass fringe along the top
        fr = c.blank()
        for x in range(30, tw - 20, 16):
            fr = ImageChops.lighter(fr, c.P([(x - 10, 70), (x + 10, 70), (x + 3, 128 + (x * 7 % 23))]))
        c.paint(fr, (200, 170, 80), ow=2.5, shade=0.25)
        c.paint(top, (190, 140, 70), ow=5, shade=0.3, hl=0.3)
        for x in range(40, tw - 20, 64):
            c.stroke([(x, 24), (x, 72)], 3, (140, 95, 45))
        for x in (40, tw - 40):
            c.paint(c.R(x - 20, 30, x + 20, th - 6, 14), (200, 150, 80), ow=4, shade=0.3)
            for y in range(70, th, 60):
                c.stroke([(x - 18, y), (x + 18, y)], 3, (140, 95, 45))
        em = c.E(tw / 2, 190, 72, 58)
        c.paint(em, (255, 255, 255), ow=4, shade=0.25)
        c.text('VS', tw / 2, 190, 58, (240, 80, 60), ow=3)
    c.save(out / f'{name}_table.png')


# ----------------------------------------------------------------------------
# stage 1: sunny beach arena
# ----------------------------------------------------------------------------
def palm(c, x, y, h, lean=1):
    trunk = bez((x, y), (x + lean * h * 0.1, y - h * 0.5), (x + lean * h * 0.3, y - h))
    for i in range(len(trunk) - 1):
        w = 38 - i * 0.8
        c.paint(c.L([trunk[i], trunk[i + 1]], w), (170, 120, 70) if i % 2 else (150, 100, 60), ow=3, shade=0.2)
    tx, ty = trunk[-1]
    for a in (-170, -130, -90, -50, -10, 30, 200):
        r = math.radians(a)
        ex, ey = tx + math.cos(r) * h * 0.45, ty + math.sin(r) * h * 0.25 + h * 0.12
        mid = (tx + math.cos(r) * h * 0.25, ty - h * 0.1 + math.sin(r) * h * 0.1)
        pts = bez((tx, ty), mid, (ex, ey))
        leaf = []
        for i, (px, py) in enumerate(pts):
            wdt = 26 * math.sin(math.pi * i / (len(pts) - 1)) + 2
            leaf.append((px, py - wdt))
        for i, (px, py) in reversed(list(enumerate(pts))):
            wdt = 18 * math.sin(math.pi * i / (len(pts) - 1)) + 2
            leaf.append((px, py + wdt))
        c.paint(c.P(leaf), (70, 170, 70), ow=3, shade=0.3)
        c.comp_mask(c.L(pts, 2.5), (40, 110, 50))
    for dx in (-14, 10):
        c.paint(c.E(tx + dx, ty + 14, 14, 14), (120, 80, 40), ow=2.5, shade=0.3)


def beach_high_sky(c, y0):
    """Above the landscape picture: more clouds, gulls and a plane towing a banner."""
    for cx, cy, sc in ((520, -520, 0.9), (1250, -380, 1.1), (760, -170, 0.6), (1500, -600, 0.7)):
        m = c.blank()
        for dx, dy, r in ((-80, 10, 50), (-20, -20, 70), (60, 0, 60), (120, 20, 40), (0, 30, 60)):
            m = ImageChops.lighter(m, c.E(cx + dx * sc, cy + dy * sc, r * sc, r * sc * 0.85))
        c.paint(m, (255, 255, 255), ow=0, shade=0.12, depth=20 * sc)
    for gx, gy, sc in ((620, -300, 1.0), (690, -340, 0.8), (1420, -120, 0.9)):
        c.stroke(bez((gx - 24 * sc, gy - 6 * sc), (gx - 10 * sc, gy - 16 * sc), (gx, gy)) +
                 bez((gx, gy), (gx + 10 * sc, gy - 16 * sc), (gx + 24 * sc, gy - 6 * sc)), 4 * sc, (60, 70, 90))
    # the plane and its banner
    px, py = 1180, -470
    for x in range(px - 330, px - 40, 30):
        c.stroke([(x, py + 8 * math.sin(x / 40)), (x + 30, py + 8 * math.sin((x + 30) / 40))], 2, (80, 80, 90))
    flag = c.P([(px - 620, py - 34), (px - 330, py - 30), (px - 330, py + 34), (px - 620, py + 40)])
    c.paint(flag, (255, 250, 235), ow=3.5, shade=0.15)
    c.text('SLAP!', px - 475, py + 3, 50, (240, 80, 60), ow=3)
    body = ImageChops.lighter(c.E(px + 30, py, 80, 22), c.P([(px - 40, py - 8), (px - 40, py + 8), (px - 70, py - 40), (px - 54, py - 42)]))
    c.paint(body, (255, 200, 60), ow=3.5, shade=0.25)
    c.paint(c.E(px + 40, py - 2, 26, 46, rot=-10), (240, 80, 60), ow=3, shade=0.25)
    c.paint(c.E(px + 58, py - 12, 14, 10), (150, 215, 255), ow=2.5, shade=0)
    c.stroke([(px + 112, py - 30), (px + 112, py + 30)], 4, (80, 80, 90))


def beach_lower_sand(c, y1):
    """Below the landscape picture: the sand runs on, a towel, a castle, a starfish."""
    rnd = random.Random(22)
    c.fill(c.R(0, H - 2, W, y1, 0), (235, 200, 130), (225, 186, 115))
    for i in range(160):
        x, y = rnd.uniform(0, W), rnd.uniform(H, y1)
        c.comp_mask(c.E(x, y, 3, 2), (210, 175, 110), 0.6)
    # a striped towel
    towel = c.R(560, 1300, 900, 1520, 14)
    c.paint(towel, (60, 190, 200), ow=4, shade=0.2)
    for ty in range(1330, 1520, 56):
        c.comp_mask(ImageChops.multiply(c.R(560, ty, 900, ty + 24, 0), towel), (255, 255, 255), 0.9)
    # a sand castle with a flag
    cas = ImageChops.lighter(c.R(1180, 1230, 1420, 1330, 6), c.R(1240, 1160, 1360, 1240, 6))
    for tx in (1180, 1380, 1240, 1320):
        top = 1200 if tx in (1180, 1380) else 1130
        cas = ImageChops.lighter(cas, c.R(tx, top, tx + 40, top + 60, 4))
    c.paint(cas, (240, 205, 130), ow=3.5, shade=0.3)
    c.comp_mask(c.R(1284, 1260, 1316, 1330, 14), (150, 110, 60))
    c.stroke([(1300, 1160), (1300, 1080)], 3, (90, 60, 40))
    c.paint(c.P([(1302, 1082), (1346, 1096), (1302, 1110)]), (240, 80, 60), ow=2.5, shade=0)
    # a starfish and shells
    c.paint(c.P(star_pts(820, 1230, 44, 18, 5, -80)), (250, 130, 80), ow=3.5, shade=0.3)
    for sx, sy, sc in ((1000, 1660, 1.0), (470, 1610, 0.8), (1500, 1500, 0.9)):
        c.paint(c.P([(sx, sy - 20 * sc), (sx + 22 * sc, sy + 12 * sc), (sx - 22 * sc, sy + 12 * sc)]), (250, 220, 230), ow=3, shade=0.25)
        for k in (-1, 0, 1):
            c.stroke([(sx, sy - 16 * sc), (sx + k * 14 * sc, sy + 10 * sc)], 2, (200, 150, 170))


def beach(box):
    rnd = random.Random(20)
    _, y0, _, y1 = box
    c = stage_canvas(box)
    # the sky, by landscape rows: deeper blue above the landscape picture
    stops = [(y0, (40, 120, 235)), (0, (70, 170, 250)), (540, (150, 215, 255)), (604.8, (200, 235, 255)), (max(H, y1), (200, 235, 255))]
    if y0 >= 0:
        stops = stops[1:]
    c.img.alpha_composite(multi_gradient(c.size, [((y - y0) / (max(H, y1) - y0), col) for y, col in stops]))
    if y0 < 0:
        beach_high_sky(c, y0)
    # sun
    glow(c, 1480, 190, 420, (255, 240, 180), 0.9, 1.4)
    for i in range(16):
        a = math.radians(i * 22.5)
        m = c.P([(1480, 190), (1480 + 900 * math.cos(a - 0.05), 190 + 900 * math.sin(a - 0.05)), (1480 + 900 * math.cos(a + 0.05), 190 + 900 * math.sin(a + 0.05))])
        c.comp_mask(m, (255, 255, 230), 0.12)
    c.paint(c.E(1480, 190, 90, 90), (255, 230, 90), ow=0, shade=0, color2=(255, 190, 60))
    # clouds
    for cx, cy, s in ((300, 160, 1.0), (820, 110, 0.7), (1150, 260, 0.55), (1800, 330, 0.6)):
        m = c.blank()
        for dx, dy, r in ((-80, 10, 50), (-20, -20, 70), (60, 0, 60), (120, 20, 40), (0, 30, 60)):
            m = ImageChops.lighter(m, c.E(cx + dx * s, cy + dy * s, r * s, r * s * 0.85))
        c.paint(m, (255, 255, 255), ow=0, shade=0.12, depth=20 * s)
    # sea
    sea = c.R(0, 560, W, 760, 0)
    c.fill(sea, (40, 150, 210), (60, 200, 220))
    for i in range(40):
        x = rnd.uniform(0, W)
        y = rnd.uniform(580, 740)
        ln = rnd.uniform(30, 90)
        c.comp_mask(c.L([(x, y), (x + ln, y)], 3), (255, 255, 255), 0.5)
    # distant island
    isl = c.E(380, 566, 220, 30)
    isl = ImageChops.subtract(isl, c.R(0, 566, W, H, 0))
    c.paint(isl, (80, 160, 110), ow=0, shade=0)
    # sand
    sand = c.P([(0, 730)] + bez((0, 730), (960, 700), (W, 740)) + [(W, H), (0, H)])
    c.fill(sand, (250, 225, 160), (235, 200, 130))
    foam = c.L(bez((0, 732), (960, 702), (W, 742)), 10)
    c.comp_mask(foam, (255, 255, 255), 0.9)
    for i in range(140):
        x, y = rnd.uniform(0, W), rnd.uniform(770, H)
        c.comp_mask(c.E(x, y, 3, 2), (210, 175, 110), 0.6)
    if y1 > H:
        beach_lower_sand(c, y1)
    # arena ring ropes + posts across the back
    for px in (120, 1800):
        c.paint(c.R(px - 16, 470, px + 16, 860, 6), (240, 240, 250), ow=4, shade=0.3)
        c.paint(c.R(px - 24, 456, px + 24, 486, 8), (255, 80, 90), ow=4, shade=0.3)
    for y, col in ((540, (255, 80, 90)), (620, (255, 255, 255)), (700, (60, 140, 255))):
        c.paint(c.L(bez((120, y), (960, y + 30), (1800, y)), 9), col, ow=3, shade=0.2)
    # palms
    palm(c, 230, 880, 560, 1)
    palm(c, 1720, 900, 600, -1)
    palm(c, 80, 900, 420, 1)
    # bunting flags strung between the palms
    fl_cols = [(255, 80, 90), (255, 200, 60), (60, 200, 200), (160, 110, 230), (90, 200, 100)]
    rope = bez((0, 120), (960, 300), (W, 120), n=40)
    c.comp_mask(c.L(rope, 3), (80, 60, 60))
    for i in range(1, len(rope) - 1):
        x, y = rope[i]
        c.paint(c.P([(x - 20, y), (x + 20, y), (x, y + 50)]), fl_cols[i % len(fl_cols)], ow=2.5, shade=0.2)
    # banner
    sign = c.R(700, 330, 1220, 420, 24)
    c.paint(sign, (255, 255, 255), ow=5, shade=0.2)
    c.text('BEACH BRAWL', 960, 376, 60, (240, 80, 60), ow=4, oc=INK)
    # beach props: umbrella and ball
    c.paint(c.L([(1560, 960), (1520, 700)], 8), (240, 240, 250), ow=3, shade=0)
    um = c.P([(1520, 690)] + bez((1380, 760), (1520, 600), (1660, 740)))
    umb = c.P(bez((1380, 760), (1520, 600), (1660, 740)) + [(1660, 740), (1380, 760)])
    c.paint(umb, (255, 90, 90), ow=4, shade=0.25)
    for i in range(1, 6, 2):
        t = i / 6
        c.comp_mask(ImageChops.multiply(c.P([(1521, 640), (1380 + 280 * t - 20, 760), (1380 + 280 * t + 26, 760)]), umb), (255, 255, 255))
    c.paint(c.E(400, 1000, 46, 46), (255, 255, 255), ow=4, shade=0.3)
    for a, col in ((0, (255, 80, 90)), (120, (60, 140, 255)), (240, (255, 200, 60))):
        r = math.radians(a)
        m = ImageChops.multiply(c.E(400, 1000, 46, 46), c.P([(400, 1000), (400 + 60 * math.cos(r), 1000 + 60 * math.sin(r)), (400 + 60 * math.cos(r + 0.9), 1000 + 60 * math.sin(r + 0.9))]))
        c.fill(m, col)
    vignette(c, 0.35)
    return c


def generate(out_root, only=None):
    out = out_root / 'Stages'
    out.mkdir(parents=True, exist_ok=True)
    saloon(LANDSCAPE).save(out / 'stage_0_background.png', opaque=True)
    saloon(PORTRAIT).save(out / 'stage_0_background_portrait.png', opaque=True)
    crowd(out, 'stage_0', 11, ((60, 25, 20), 0.55), ((50, 20, 15), 0.35), [None, None, 'cowboy', 'cap'], (255, 180, 90))
    table(out, 'stage_0', 'saloon')
    beach(LANDSCAPE).save(out / 'stage_1_background.png', opaque=True)
    beach(PORTRAIT).save(out / 'stage_1_background_portrait.png', opaque=True)
    crowd(out, 'stage_1', 21, ((40, 80, 120), 0.35), ((30, 60, 90), 0.12), [None, 'sun', 'cap', None], None)
    table(out, 'stage_1', 'beach')
    crowd_people(out)

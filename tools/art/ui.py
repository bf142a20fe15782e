"""Slap Duel interface art: buttons, panels, bars, icons, logos, app icon, store items."""
import math
import random

from PIL import Image, ImageChops, ImageDraw

from gfx import (Canvas, INK, rgba, mix, darker, lighter, bez, bez3, star_pts, comic_text, fit,
                 gradient_image, multi_gradient, radial_glow, FONT_BOLD)

BUTTON_COLORS = {
    'green': (90, 200, 70),
    'blue': (60, 150, 240),
    'red': (240, 70, 70),
    'yellow': (255, 196, 40),
    'purple': (160, 90, 220),
}


# ----------------------------------------------------------------------------
# buttons / panels / bars  (corners stay inside 40 px so they 9-slice cleanly)
# ----------------------------------------------------------------------------
def button(w, h, base, pressed=False, radius=36, circle=False):
    c = Canvas(w, h)
    bevel = 4 if pressed else 12
    top = 6 + (8 if pressed else 0)
    face_col = darker(base, 0.18) if pressed else base
    bot = h - 6
    shape = (lambda y0, y1: c.E(w / 2, (y0 + y1) / 2, (w - 12) / 2, (y1 - y0) / 2)) if circle else \
        (lambda y0, y1: c.R(6, y0, w - 6, y1, radius))
    base_m = shape(top + bevel, bot)
    face_m = shape(top, bot - bevel)
    if not pressed:
        c.soft_shadow(base_m, 0, 3, 3, 0.3)
    c.paint(base_m, darker(base, 0.45), ow=4, shade=0)
    c.outline(face_m, 0)
    c.fill(face_m, lighter(face_col, 0.18), darker(face_col, 0.08))
    # inner rim
    rim = ImageChops.subtract(face_m, shape(top + 3, bot - bevel - 3) if not circle else
                              c.E(w / 2, (top + bot - bevel) / 2, (w - 12) / 2 - 3, (bot - bevel - top) / 2 - 3))
    c.comp_mask(rim, lighter(face_col, 0.45), 0.6)
    # gloss band on the top half (uniform horizontally for 9-slicing)
    fh = bot - bevel - top
    if circle:
        gl = c.E(w / 2, top + fh * 0.3, w * 0.3, fh * 0.18)
    else:
        gl = c.R(18, top + 7, w - 18, top + fh * 0.42, min(radius - 12, fh * 0.2))
    c.comp_mask(gl, (255, 255, 255), 0.28 if not pressed else 0.15)
    # a dark line between face and bevel
    c.comp_mask(ImageChops.subtract(c.dilate(face_m, 1.5), face_m), INK, 0.6)
    return c


def panel(out):
    w = h = 512
    c = Canvas(w, h)
    outer = c.R(8, 8, w - 8, h - 8, 56)
    c.soft_shadow(outer, 0, 8, 6, 0.35)
    c.paint(outer, (70, 120, 200), ow=5, shade=0, color2=(50, 90, 170))
    inner = c.R(30, 30, w - 30, h - 30, 38)
    c.outline(inner, 3, darker((50, 90, 170), 0.4))
    c.fill(inner, (255, 248, 230), (250, 228, 190))
    c.comp_mask(ImageChops.subtract(inner, c.shift(inner, 0, 8)), (200, 170, 130), 0.35)
    c.comp_mask(c.R(60, 14, w - 60, 20, 3), (255, 255, 255), 0.35)
    c.save(out / 'panel.png')


def panel_header(out):
    w, h = 600, 150
    c = Canvas(w, h)
    red = (235, 70, 70)
    for side in (-1, 1):
        x0 = w / 2 + side * 230
        tail = c.P([(x0, 44), (x0 + side * 64, 44), (x0 + side * 44, 84), (x0 + side * 64, 124), (x0, 124)])
        c.paint(tail, darker(red, 0.2), ow=4.5, shade=0.2)
        fold = c.P([(x0 - side * 16, 110), (x0 + side * 2, 124), (x0 + side * 2, 104)])
        c.paint(fold, darker(red, 0.5), ow=3, shade=0)
    band = c.P(bez((40, 30), (w / 2, 4), (w - 40, 30)) + bez((w - 40, 112), (w / 2, 88), (40, 112)))
    c.paint(band, red, ow=5, shade=0.2, color2=darker(red, 0.1))
    shine = c.P(bez((60, 36), (w / 2, 12), (w - 60, 36)) + bez((w - 60, 52), (w / 2, 30), (60, 52)))
    c.comp_mask(shine, (255, 255, 255), 0.25)
    c.stroke(bez((60, 102), (w / 2, 80), (w - 60, 102)), 2.5, (255, 200, 190))
    c.save(out / 'panel_header.png')


def bars(out):
    w, h = 400, 48
    c = Canvas(w, h)
    m = c.R(3, 3, w - 3, h - 3, 20)
    c.paint(m, (50, 40, 70), ow=3.5, shade=0)
    c.comp_mask(c.R(7, 7, w - 7, h - 7, 16), (25, 20, 40))
    c.comp_mask(c.R(7, 7, w - 7, 14, 6), (0, 0, 0), 0.4)
    c.save(out / 'bar_frame.png')
    for name, col in (('green', (100, 220, 70)), ('red', (245, 70, 70)), ('yellow', (255, 205, 50))):
        c = Canvas(w, h)
        m = c.R(7, 7, w - 7, h - 7, 16)
        c.fill(m, lighter(col, 0.2), darker(col, 0.2))
        c.comp_mask(c.R(14, 10, w - 14, 20, 5), (255, 255, 255), 0.45)
        c.comp_mask(ImageChops.subtract(m, c.shift(m, 0, -4)), darker(col, 0.45), 0.5)
        c.save(out / f'bar_fill_{name}.png')


# ----------------------------------------------------------------------------
# icons: white glyph, thick dark outline, soft shadow
# ----------------------------------------------------------------------------
def glyph_icon(out, name, build, color=(255, 255, 255), shade=0.12, ow=6.0, post=None):
    c = Canvas(128, 128)
    m = build(c)
    c.soft_shadow(c.dilate(m, ow), 0, 4, 2.5, 0.35)
    c.outline(m, ow)
    c.fill(m, color)
    c.shade(m, shade, color=(60, 70, 120))
    if post:
        post(c, m)
    c.save(out / f'icon_{name}.png')


def U(*ms):
    r = ms[0]
    for m in ms[1:]:
        r = ImageChops.lighter(r, m)
    return r


def D(a, *bs):
    for b in bs:
        a = ImageChops.subtract(a, b)
    return a


def arc_pts(cx, cy, r, a0, a1, n=40):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def g_fist(c):
    m = c.R(30, 40, 100, 100, 18)
    for i, x in enumerate((38, 54, 70, 86)):
        m = U(m, c.E(x, 42, 10, 12))
    m = D(m, *[c.L([(x, 30), (x, 52)], 2.5) for x in (46, 62, 78)])
    thumb = c.R(28, 62, 76, 80, 9)
    m = D(m, c.dilate(thumb, 3))
    m = U(m, thumb)
    m = U(m, c.R(40, 96, 92, 116, 6))
    m = D(m, c.R(36, 100, 96, 103, 0))
    return m


def g_hand(c):
    m = c.R(34, 56, 94, 112, 20)
    for x, top in ((40, 24), (54, 14), (68, 14), (82, 22)):
        m = U(m, c.L([(x, 66), (x, top)], 14))
    m = U(m, c.L([(92, 84), (110, 62)], 14))
    m = D(m, *[c.L([(x, 28), (x, 58)], 2.2) for x in (47, 61, 75)])
    return m


def g_pause(c):
    return U(c.R(34, 26, 56, 102, 8), c.R(72, 26, 94, 102, 8))


def g_play(c):
    return c.dilate(c.P([(44, 28), (44, 100), (100, 64)]), 6)


def g_settings(c):
    m = c.E(64, 64, 34, 34)
    for i in range(8):
        a = math.radians(i * 45)
        m = U(m, c.L([(64 + 30 * math.cos(a), 64 + 30 * math.sin(a)), (64 + 46 * math.cos(a), 64 + 46 * math.sin(a))], 17))
    return D(m, c.E(64, 64, 15, 15))


def g_music(c):
    m = U(c.E(42, 92, 16, 12, rot=-20), c.E(88, 82, 16, 12, rot=-20))
    m = U(m, c.R(50, 30, 60, 92, 3), c.R(96, 20, 106, 82, 3))
    m = U(m, c.P([(50, 28), (106, 16), (106, 34), (50, 46)]))
    return m


def g_sound(c):
    m = U(c.R(20, 48, 44, 80, 5), c.P([(36, 48), (66, 24), (66, 104), (36, 80)]))
    m = U(m, c.L(arc_pts(66, 64, 20, -45, 45), 8), c.L(arc_pts(66, 64, 38, -50, 50), 8))
    return m


def g_share(c):
    pts = [(90, 34), (36, 64), (90, 94)]
    m = U(*[c.E(x, y, 16, 16) for x, y in pts])
    m = U(m, c.L([pts[0], pts[1], pts[2]], 9))
    return m


def g_star(c):
    return c.dilate(c.P(star_pts(64, 68, 52, 24, 5)), 3)


def g_more_games(c):
    return U(*[c.R(x, y, x + 36, y + 36, 9) for x in (22, 70) for y in (22, 70)])


def g_facebook(c):
    sq = c.R(16, 16, 112, 112, 24)
    f = c.T('f', 74, 76, 96, 'mm')
    f = ImageChops.multiply(f, c.R(0, 0, 128, 112, 0))
    return D(sq, f)


def g_youtube(c):
    r = c.R(10, 28, 118, 100, 24)
    return D(r, c.P([(52, 44), (52, 84), (86, 64)]))


def g_instagram(c):
    m = D(c.R(16, 16, 112, 112, 30), c.R(27, 27, 101, 101, 21))
    m = U(m, D(c.E(64, 64, 24, 24), c.E(64, 64, 14, 14)), c.E(90, 38, 6, 6))
    return m


def g_home(c):
    roof = c.dilate(c.P([(64, 18), (112, 60), (16, 60)]), 3)
    body = c.R(30, 54, 98, 108, 6)
    m = U(roof, body, c.R(84, 22, 98, 50, 2))
    return D(m, c.R(54, 74, 74, 110, 4))


def _circ_arrow(c, ccw=False):
    """Clockwise circular arrow (mirrored for counter-clockwise)."""
    cx, cy, r = 64, 66, 34
    a0, a1 = 50, 300
    m = c.L(arc_pts(cx, cy, r, a0, a1), 14)
    a = math.radians(a1)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)          # clockwise tangent
    nx, ny = math.cos(a), math.sin(a)           # outward normal
    head = c.P([(ex + nx * 22, ey + ny * 22), (ex - nx * 22, ey - ny * 22), (ex + tx * 26, ey + ty * 26)])
    m = U(m, c.dilate(head, 2))
    if ccw:
        m = m.transpose(Image.FLIP_LEFT_RIGHT)
    return m


def g_retry(c):
    return _circ_arrow(c)


def g_reset(c):
    return U(_circ_arrow(c, True), c.E(64, 66, 9, 9))


def g_next(c):
    return U(c.L([(36, 28), (72, 64), (36, 100)], 18), c.L([(70, 28), (100, 64), (70, 100)], 14))


def g_close(c):
    return U(c.L([(32, 32), (96, 96)], 22), c.L([(96, 32), (32, 96)], 22))


def g_lock(c):
    shackle = c.L(arc_pts(64, 54, 24, 180, 360) + [(88, 64)], 11)
    shackle = U(shackle, c.L([(40, 54), (40, 64)], 11))
    body = c.R(24, 56, 104, 114, 14)
    return D(U(shackle, body), c.E(64, 80, 8, 8), c.R(60, 82, 68, 100, 3))


def g_shop(c):
    bag = c.P([(24, 44), (104, 44), (112, 114), (16, 114)])
    bag = c.dilate(bag, 3)
    handle = c.L(arc_pts(64, 44, 22, 180, 360), 9)
    m = U(bag, handle)
    return D(m, c.E(46, 58, 5, 5), c.E(82, 58, 5, 5))


def g_trophy(c):
    cup = c.P(bez((28, 20), (30, 84), (64, 84)) + bez((64, 84), (98, 84), (100, 20)))
    handles = U(D(c.E(28, 44, 20, 20), c.E(28, 44, 10, 10)), D(c.E(100, 44, 20, 20), c.E(100, 44, 10, 10)))
    m = U(cup, handles, c.R(56, 80, 72, 100, 2), c.R(36, 98, 92, 114, 6))
    return D(m, c.P(star_pts(64, 46, 14, 6)))


def g_characters(c):
    m = U(c.E(44, 42, 17, 17), c.R(18, 64, 70, 112, 22))
    back = U(c.E(86, 36, 15, 15), c.R(62, 56, 110, 104, 20))
    gap = c.dilate(m, 4)
    return U(D(back, gap), m)


def g_ad(c):
    body = c.R(12, 36, 88, 96, 12)
    lens = c.P([(84, 58), (116, 40), (116, 92), (84, 74)])
    return D(U(body, c.dilate(lens, 2)), c.P([(40, 50), (40, 82), (64, 66)]))


def g_gift(c):
    box = U(c.R(22, 54, 106, 112, 6), c.R(16, 38, 112, 58, 6))
    bow = U(c.E(48, 28, 18, 12, rot=20), c.E(80, 28, 18, 12, rot=-20))
    m = U(box, bow)
    return D(m, c.R(22, 58, 106, 62, 0), c.E(48, 28, 7, 4, rot=20), c.E(80, 28, 7, 4, rot=-20))


def gift_post(c, m):
    c.comp_mask(ImageChops.multiply(c.R(58, 36, 70, 114, 0), m), (255, 90, 100))


def coin_icon(c, cx=64, cy=64, r=50, ow=5.0):
    rim = c.E(cx, cy, r, r)
    c.paint(rim, (240, 170, 30), ow=ow, shade=0.25)
    face = c.E(cx - r * 0.04, cy - r * 0.04, r * 0.78, r * 0.78)
    c.paint(face, (255, 215, 60), ow=ow * 0.5, oc=(190, 120, 20), shade=0)
    c.shade(face, 0.2, color=(170, 90, 0))
    sym = c.T('$', cx - r * 0.04, cy - r * 0.02, r * 1.05)
    c.comp_mask(c.shift(sym, 0, r * 0.05), (190, 120, 20))
    c.comp_mask(sym, (255, 240, 150))
    c.highlight(rim, 0.55, pos=(0.3, 0.25), size=(0.16, 0.1))


def icons(out):
    simple = {
        'fist': g_fist, 'hand': g_hand, 'pause': g_pause, 'play': g_play, 'settings': g_settings,
        'music': g_music, 'sound': g_sound, 'share': g_share, 'star': g_star, 'more_games': g_more_games,
        'facebook': g_facebook, 'youtube': g_youtube, 'instagram': g_instagram, 'home': g_home,
        'retry': g_retry, 'next': g_next, 'close': g_close, 'lock': g_lock, 'shop': g_shop,
        'trophy': g_trophy, 'reset': g_reset, 'characters': g_characters, 'ad': g_ad,
    }
    for name, fn in simple.items():
        glyph_icon(out, name, fn)
    glyph_icon(out, 'gift', g_gift, post=gift_post)
    # coloured ones
    c = Canvas(128, 128)
    c.soft_shadow(c.E(64, 64, 54, 54), 0, 4, 2.5, 0.3)
    coin_icon(c)
    c.save(out / 'icon_coin.png')
    c = Canvas(128, 128)
    heart = U(c.E(44, 48, 28, 28), c.E(84, 48, 28, 28), c.P([(18, 58), (110, 58), (64, 112)]))
    heart = c.dilate(ImageChops.lighter(heart, c.P([(20, 60), (108, 60), (64, 110)])), 1)
    c.soft_shadow(heart, 0, 4, 2.5, 0.3)
    c.paint(heart, (240, 50, 70), ow=5.5, shade=0.3, depth=14)
    c.comp_mask(c.E(44, 40, 12, 8, rot=-30), (255, 255, 255), 0.7)
    c.save(out / 'icon_heart.png')


# ----------------------------------------------------------------------------
# logos and splash
# ----------------------------------------------------------------------------
def big_hand(c, x, y, s, rot=0, col=(255, 214, 180)):
    """Open slapping hand, fingers pointing up-right."""
    layer = Canvas(c.w, c.h, c.s)
    def P(px, py):
        return (x + px * s, y + py * s)
    palm = layer.R(*P(-40, -30), *P(44, 56), 30 * s)
    fingers = U(*[layer.L([P(fx, -10), P(fx + dx, top)], 24 * s) for fx, dx, top in ((-28, -8, -78), (-6, -2, -98), (16, 4, -96), (36, 12, -74))])
    thumb = layer.L([P(36, 30), P(66, 8), P(84, -12)], 26 * s)
    cuff = layer.R(*P(-34, 52), *P(40, 84), 10 * s)
    layer.paint(cuff, (255, 255, 255), ow=5, shade=0.25)
    layer.paint(thumb, col, ow=5, shade=0.25)
    layer.paint(fingers, col, ow=5, shade=0.25)
    layer.paint(palm, col, ow=5, shade=0.25, hl=0.3)
    for fx, dx, top in ((-6, -2, -98), (16, 4, -96), (36, 12, -74)):
        layer.stroke([P(fx - 11, -4), P(fx - 11 + dx * 0.6, top * 0.7)], 2.5 * s, darker(col, 0.35))
    layer.stroke(bez(P(-30, 14), P(0, 0), P(30, 18)), 3 * s, darker(col, 0.3))
    img = layer.img.rotate(rot, resample=Image.BICUBIC, center=(x * c.s, y * c.s))
    c.img.alpha_composite(img)


def logo(out):
    W, H = 900, 360
    c = Canvas(W, H, scale=3)
    # burst behind
    burst = c.P(star_pts(450, 180, 300, 170, 18, -90, [1.0, 0.9, 1.05, 0.95]))
    burst = ImageChops.multiply(burst, c.E(450, 180, 440, 175))
    c.paint(burst, (255, 200, 50), ow=5, shade=0.1, color2=(255, 140, 30))
    # motion lines for the hand
    for i, y in enumerate((96, 130, 164)):
        c.stroke([(690 + i * 10, y), (760 + i * 10, y - 26)], 8, (255, 255, 255))
    big_hand(c, 770, 150, 1.15, rot=-28)
    im = Image.new('RGBA', (W + 100, H + 60), (0, 0, 0, 0))
    im.alpha_composite(c.result(), (50, 30))
    slap = comic_text('SLAP', 170, (255, 255, 255), (255, 230, 120), ow=13, rot=-6, shadow=10, outer=(240, 70, 60), bounce=0.06)
    duel = comic_text('DUEL', 150, (255, 240, 90), (255, 140, 20), ow=12, rot=-4, shadow=10, outer=(60, 120, 230), bounce=0.06)
    slap = fit(slap, 560, 220, 0)
    duel = fit(duel, 520, 190, 0)
    im.alpha_composite(slap, (110, 10))
    im.alpha_composite(duel, (280, 190))
    fit(im.crop(im.getbbox()), W, H, 2).save(out / 'logo.png', optimize=True)


def studio_logo(out):
    W, H = 700, 300
    c = Canvas(W, H)
    cx, cy = 150, 150
    # ember flame body
    flame = c.P(bez3((cx, cy + 110), (cx - 120, cy + 100), (cx - 110, cy - 30), (cx - 60, cy - 80)) +
                bez3((cx - 60, cy - 80), (cx - 50, cy - 40), (cx - 30, cy - 40), (cx - 20, cy - 60)) +
                bez3((cx - 20, cy - 60), (cx - 10, cy - 120), (cx + 30, cy - 120), (cx + 40, cy - 140)) +
                bez3((cx + 40, cy - 140), (cx + 60, cy - 90), (cx + 50, cy - 60), (cx + 60, cy - 50)) +
                bez3((cx + 60, cy - 50), (cx + 80, cy - 70), (cx + 80, cy - 80), (cx + 76, cy - 100)) +
                bez3((cx + 76, cy - 100), (cx + 130, cy - 30), (cx + 120, cy + 100), (cx, cy + 110)))
    c.soft_shadow(flame, 0, 6, 5, 0.35)
    c.paint(flame, (255, 120, 40), ow=5, shade=0.25, color2=(230, 50, 40))
    inner = c.P(bez3((cx, cy + 96), (cx - 80, cy + 90), (cx - 70, cy - 10), (cx - 30, cy - 40)) +
                bez3((cx - 30, cy - 40), (cx, cy - 10), (cx + 20, cy - 30), (cx + 30, cy - 60)) +
                bez3((cx + 30, cy - 60), (cx + 90, cy), (cx + 80, cy + 90), (cx, cy + 96)))
    c.fill(inner, (255, 210, 80), (255, 150, 40))
    # lynx face inside the ember: ears with tufts, eyes, nose
    face = c.E(cx, cy + 36, 62, 52)
    ears = U(c.P([(cx - 58, cy + 16), (cx - 46, cy - 52), (cx - 14, cy - 4)]), c.P([(cx + 58, cy + 16), (cx + 46, cy - 52), (cx + 14, cy - 4)]))
    tufts = U(c.L([(cx - 46, cy - 50), (cx - 50, cy - 74)], 5), c.L([(cx + 46, cy - 50), (cx + 50, cy - 74)], 5))
    head = U(face, ears)
    c.paint(tufts, (60, 30, 40), ow=0, shade=0)
    c.paint(head, (255, 236, 200), ow=4.5, shade=0.2)
    for sx in (-1, 1):
        c.comp_mask(c.P([(cx + sx * 50, cy + 8), (cx + sx * 44, cy - 36), (cx + sx * 24, cy - 4)]), (255, 150, 100))
        eye = c.E(cx + sx * 24, cy + 30, 13, 9, rot=sx * 20)
        c.paint(eye, (90, 200, 120), ow=3.0, shade=0)
        c.comp_mask(c.E(cx + sx * 24, cy + 30, 3, 8), INK)
        # cheek fur
        c.stroke([(cx + sx * 58, cy + 56), (cx + sx * 76, cy + 66)], 3.5)
        c.stroke([(cx + sx * 56, cy + 66), (cx + sx * 72, cy + 80)], 3.5)
    c.paint(c.P([(cx - 10, cy + 50), (cx + 10, cy + 50), (cx, cy + 60)]), (230, 90, 110), ow=2.2, shade=0)
    c.stroke(bez((cx - 16, cy + 70), (cx - 6, cy + 76), (cx, cy + 64)), 3)
    c.stroke(bez((cx + 16, cy + 70), (cx + 6, cy + 76), (cx, cy + 64)), 3)
    im = c.result()
    word = comic_text('Emberlynx', 90, (255, 255, 255), (255, 210, 150), ow=7, shear=0.0, shadow=6, outer=None)
    word = fit(word, 430, 140, 0)
    im.alpha_composite(word, (260, 70))
    sub = Canvas(430, 60)
    sub.text('G A M E S', 215, 30, 30, (255, 170, 80), ow=3)
    im.alpha_composite(sub.result(), (260, 190))
    im.save(out / 'studio_logo.png', optimize=True)


def splash_background(out, W=1280, H=720, name='splash_background', bokeh=60, seed=5):
    """The menus' backdrop: a dusk gradient with a warm glow and round bokeh. The portrait
    one is drawn upright (9:19.5, between 9:16 and 9:21 phones) so a cover fit keeps the
    bokeh round."""
    c = Canvas(W, H, scale=1)
    c.img = multi_gradient((W, H), [(0, (60, 30, 90)), (0.6, (150, 50, 90)), (1, (240, 120, 70))])
    c.img.alpha_composite(radial_glow((W, H), W / 2, H * 0.45, 700 * max(W, H) / 1280, (255, 190, 120), 0.55, 1.6))
    rnd = random.Random(seed)
    for i in range(bokeh):
        x, y, r = rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(3, 18)
        c.img.alpha_composite(radial_glow((W, H), x, y, r * 2.5, (255, 200, 120), rnd.uniform(0.15, 0.5), 1.2))
    c.save(out / (name + '.png'), opaque=True)


# ----------------------------------------------------------------------------
# app icon and store items
# ----------------------------------------------------------------------------
def app_icon(out_art):
    import characters
    S = 512
    c = Canvas(S, S, scale=2)
    c.img = multi_gradient(c.size, [(0, (80, 190, 255)), (1, (40, 90, 220))])
    for i in range(14):
        a0 = math.radians(i * 360 / 14)
        a1 = math.radians(i * 360 / 14 + 12)
        c.comp_mask(c.P([(256, 290), (256 + 600 * math.cos(a0), 290 + 600 * math.sin(a0)), (256 + 600 * math.cos(a1), 290 + 600 * math.sin(a1))]), (255, 255, 255), 0.12)
    # slapped face
    head = characters.Brawler().head('hit')
    # the face as first drawn, without the room the head image has around it
    (l, t), hs = characters.HEAD_PAD[:2], head.s
    hi = head.img.crop((l * hs, t * hs, (l + characters.HEAD_W) * hs, (t + characters.HEAD_H) * hs))
    hi = hi.resize((430, 430), Image.LANCZOS)
    hi = hi.resize((860, 860), Image.LANCZOS)
    c.img.alpha_composite(hi, (int(10 * 2), int(90 * 2)))
    # impact star and the hand
    c.paint(c.P(star_pts(360, 220, 90, 50, 12, -90)), (255, 220, 60), ow=5, shade=0.15)
    big_hand(c, 372, 188, 1.12, rot=40)
    im = c.result()
    # rounded-square app icon shape
    m = Image.new('L', (S * 4, S * 4), 0)
    ImageDraw.Draw(m).rounded_rectangle([0, 0, S * 4 - 1, S * 4 - 1], radius=96 * 4, fill=255)
    m = m.resize((S, S), Image.LANCZOS)
    im.putalpha(m)
    im.save(out_art / 'Icon.png', optimize=True)


def store_items(out):
    # 0: pile of coins
    c = Canvas(256, 256)
    rnd = random.Random(8)
    c.soft_shadow(c.E(128, 212, 100, 26), 0, 4, 6, 0.3)
    for row, (n, y, x0) in enumerate(((5, 196, 40), (4, 166, 60), (3, 136, 82), (2, 108, 104), (1, 82, 128))):
        for i in range(n):
            x = x0 + i * 44 + rnd.uniform(-4, 4)
            if n == 1:
                x = 128
            coin_icon(c, x, y, 30, 3.5)
    c.save(out / 'store_item_0.png')
    # 1: golden glove
    c = Canvas(256, 256)
    c.comp_mask(c.blur(c.E(128, 128, 110, 110), 14), (255, 230, 120), 0.6)
    big_hand(c, 124, 142, 1.05, rot=10, col=(255, 200, 50))
    for x, y, r in ((60, 60, 14), (200, 70, 10), (206, 190, 12)):
        c.comp_mask(c.P(star_pts(x, y, r, r * 0.25, 4)), (255, 255, 255))
    c.save(out / 'store_item_1.png')
    # 2: crown
    c = Canvas(256, 256)
    c.soft_shadow(c.E(128, 212, 90, 20), 0, 2, 6, 0.3)
    crown = c.P([(36, 200), (26, 80), (80, 130), (128, 56), (176, 130), (230, 80), (220, 200)])
    c.paint(crown, (255, 205, 50), ow=5, shade=0.3, color2=(240, 160, 30))
    c.paint(c.R(34, 180, 222, 212, 8), (240, 170, 40), ow=4.5, shade=0.25)
    for x, y, r in ((26, 76, 12), (128, 50, 14), (230, 76, 12)):
        c.paint(c.E(x, y, r, r), (255, 240, 160), ow=3.5, shade=0.2, hl=0.5)
    for x, col in ((80, (230, 50, 80)), (128, (60, 140, 255)), (176, (90, 210, 100))):
        c.paint(c.E(x, 196, 11, 11), col, ow=3, shade=0.2, hl=0.6)
    c.paint(c.P([(128, 120), (146, 150), (128, 176), (110, 150)]), (230, 50, 80), ow=3, shade=0.2, hl=0.5)
    c.highlight(crown, 0.4)
    c.save(out / 'store_item_2.png')
    # 3: treasure chest
    c = Canvas(256, 256)
    c.soft_shadow(c.R(30, 120, 226, 230, 12), 0, 6, 6, 0.3)
    # coins spilling behind the lid
    for x, y in ((90, 104), (126, 96), (162, 104), (108, 86), (146, 84)):
        coin_icon(c, x, y, 20, 3)
    c.comp_mask(c.blur(c.E(128, 100, 90, 40), 10), (255, 240, 150), 0.7)
    lid = c.P(bez((30, 120), (128, 60), (226, 120)))
    lid = U(c.P([(30, 120)] + bez((30, 120), (40, 70), (80, 64)) + [(176, 64)] + bez((176, 64), (216, 70), (226, 120))), c.R(30, 100, 226, 126, 6))
    box = c.R(30, 122, 226, 228, 12)
    wood = (170, 95, 45)
    c.paint(box, wood, ow=5, shade=0.3)
    for y in (150, 180, 206):
        c.stroke([(36, y), (220, y)], 2.5, darker(wood, 0.3))
    c.paint(lid, lighter(wood, 0.08), ow=5, shade=0.25)
    for x in (52, 204):
        c.paint(ImageChops.multiply(c.R(x - 10, 50, x + 10, 230, 0), U(box, lid)), (250, 200, 60), ow=3, shade=0.25)
    c.paint(c.R(30, 116, 226, 132, 4), (250, 200, 60), ow=3.5, shade=0.25)
    c.paint(c.R(110, 118, 146, 160, 8), (250, 200, 60), ow=3.5, shade=0.25, hl=0.4)
    c.comp_mask(c.E(128, 136, 5, 6), INK)
    c.comp_mask(c.R(126, 138, 130, 150, 1), INK)
    c.save(out / 'store_item_3.png')


def generate(out_root, only=None):
    out = out_root / 'UI'
    out.mkdir(parents=True, exist_ok=True)
    for name, col in BUTTON_COLORS.items():
        button(256, 112, col).save(out / f'button_{name}.png')
        button(256, 112, col, pressed=True).save(out / f'button_{name}_pressed.png')
    button(128, 128, BUTTON_COLORS['blue'], circle=True).save(out / 'button_round.png')
    button(128, 128, BUTTON_COLORS['blue'], pressed=True, circle=True).save(out / 'button_round_pressed.png')
    panel(out)
    panel_header(out)
    bars(out)
    icons(out)
    logo(out)
    studio_logo(out)
    splash_background(out)
    splash_background(out, 720, 1560, 'splash_background_portrait', bokeh=72, seed=6)
    store_items(out)
    app_icon(out_root)

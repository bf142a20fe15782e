"""Slap Duel fighters: heads (idle / hit / ko), torso, arms, hand, leg.

All fighters face RIGHT (three-quarter view). The engine mirrors the
opponent. Limb parts are drawn hanging straight DOWN from their top joint.
"""
import json
import math
import random

from PIL import ImageChops

from gfx import Canvas, INK, rgba, mix, darker, lighter, bez, bez3, star_pts

HEAD_W, HEAD_H = 256, 256
TORSO_W, TORSO_H = 200, 260
ARM_W, ARM_H = 60, 150
HAND_W, HAND_H = 90, 90
LEG_W, LEG_H = 70, 220
# Room around each part's drawing (left, top, right, bottom): the parts are drawn in the
# coordinates of the sizes above and laid on canvases this much bigger, so that nothing
# touches an edge except where the part joins the next one (the torso's neck, both ends of
# an arm piece, the hand's wrist, the leg's hip) and the sole on the leg's bottom edge (the
# game stands a fighter on it). Pivots, joints and face zones move with the drawing.
HEAD_PAD = (32, 40, 32, 24)
TORSO_PAD = (10, 0, 10, 12)
ARM_PAD = (6, 0, 6, 0)
HAND_PAD = (5, 0, 5, 10)
LEG_PAD = (7, 0, 7, 0)
WIDE = 64  # how far a clip band reaches past the design's edges, to the canvas's


def part_canvas(w, h, pad):
    return Canvas(w + pad[0] + pad[2], h + pad[1] + pad[3], origin=(pad[0], pad[1]))


def padded(p, pad):
    return [int(round(p[0] + pad[0])), int(round(p[1] + pad[1]))]

OW = 3.5  # outline width of big shapes (final px)

SKIN_LIGHT = (255, 214, 180)
SKIN_TAN = (238, 174, 126)
SKIN_PALE = (252, 222, 204)
SKIN_BROWN = (176, 112, 74)
SKIN_WARM = (246, 192, 150)

# default head geometry (final pixels inside the 256x256 head canvas)
BASE_GEOM = dict(
    cx=124, cy=140, rx=82, ry=88,
    jaw=(150, 190, 56, 38),
    ear=(62, 146, 15, 21),
    nose=(204, 150, 17, 15),
    eyeN=(150, 118), eyeF=(192, 116),
    mouth=(178, 194),
    cheek=(148, 164),
    neck=(126, 222),
)


# ----------------------------------------------------------------------------
# small shared pieces
# ----------------------------------------------------------------------------
def drop(c, x, y, r, color=(130, 210, 255), ow=2.2):
    """Sweat/tear drop pointing up."""
    m = ImageChops.lighter(c.E(x, y, r, r), c.P([(x - r * 0.86, y - r * 0.5), (x, y - r * 2.4), (x + r * 0.86, y - r * 0.5)]))
    c.paint(m, color, ow=ow, shade=0.2)
    c.comp_mask(c.E(x - r * 0.35, y - r * 0.2, r * 0.28, r * 0.4), (255, 255, 255), 0.9)


def tooth(c, x, y, s=1.0, rot=20):
    pts = [(-6, -7), (6, -7), (7, 2), (4, 8), (1, 3), (-2, 8), (-6, 2)]
    a = math.radians(rot)
    p = [(x + (px * math.cos(a) - py * math.sin(a)) * s, y + (px * math.sin(a) + py * math.cos(a)) * s) for px, py in pts]
    m = c.P(p)
    c.paint(m, (255, 255, 245), ow=2.2, shade=0.15)


def handprint_mask(c, x, y, s=1.0, rot=-20):
    """Hand print (palm + four fingers + thumb), used on slapped cheeks."""
    a = math.radians(rot)

    def tr(px, py):
        return (x + (px * math.cos(a) - py * math.sin(a)) * s, y + (px * math.sin(a) + py * math.cos(a)) * s)

    m = c.E(*tr(0, 6), 13 * s, 12 * s, rot=rot)
    for fx, fl in ((-11, 18), (-4, 22), (3, 22), (10, 17)):
        m = ImageChops.lighter(m, c.L([tr(fx, -2), tr(fx * 1.25, -fl)], 6.5 * s))
    m = ImageChops.lighter(m, c.L([tr(12, 8), tr(22, 0)], 6.5 * s))
    return m


def small_star(c, x, y, r, color=(255, 220, 60), rot=-90):
    m = c.P(star_pts(x, y, r, r * 0.45, 5, rot))
    c.paint(m, color, ow=2.0, shade=0.15)


# ----------------------------------------------------------------------------
# face features by expression
# ----------------------------------------------------------------------------
def eyes(c, g, expr, style=None):
    style = style or {}
    (nx, ny), (fx, fy) = g['eyeN'], g['eyeF']
    sq = style.get('squint', 1.0)
    if expr == 'idle':
        white = style.get('white', (255, 255, 255))
        en = c.E(nx, ny, 15, 18 * sq)
        ef = c.E(fx, fy, 10, 16 * sq)
        c.paint(en, white, ow=2.6, shade=0.12)
        c.paint(ef, white, ow=2.6, shade=0.12)
        pc = style.get('pupil', (40, 30, 40))
        c.comp_mask(ImageChops.multiply(c.E(nx + 5, ny + 2, 8, 9 * sq), en), pc)
        c.comp_mask(ImageChops.multiply(c.E(fx + 3, fy + 2, 6, 8 * sq), ef), pc)
        c.comp_mask(c.E(nx + 7, ny - 2, 3, 3), (255, 255, 255))
        c.comp_mask(c.E(fx + 4.5, fy - 1, 2.2, 2.2), (255, 255, 255))
        if style.get('lids'):
            c.comp_mask(ImageChops.multiply(c.R(nx - 20, ny - 24, nx + 20, ny - 18 * sq * 0.25, 2), en), style['lids'])
            c.comp_mask(ImageChops.multiply(c.R(fx - 14, fy - 22, fx + 14, fy - 16 * sq * 0.25, 2), ef), style['lids'])
            c.stroke([(nx - 15, ny - 18 * sq * 0.25), (nx + 15, ny - 18 * sq * 0.25)], 3)
            c.stroke([(fx - 10, fy - 16 * sq * 0.25), (fx + 10, fy - 16 * sq * 0.25)], 3)
    elif expr == 'hit':
        c.stroke([(nx - 12, ny - 11), (nx + 9, ny), (nx - 12, ny + 10)], 6)
        c.stroke([(fx + 9, fy - 11), (fx - 7, fy), (fx + 9, fy + 10)], 5)
        # tears squirting out
        drop(c, nx - 24, ny + 8, 4.2, (150, 220, 255), 1.8)
    else:  # ko
        if style.get('spiral'):
            for (x, y, r) in ((nx, ny, 15), (fx, fy, 11)):
                c.paint(c.E(x, y, r, r * 1.15), (255, 255, 255), ow=2.6, shade=0.1)
                pts = []
                for i in range(60):
                    t = i / 59 * 3.2 * math.pi
                    rr = r * 0.9 * (i / 59)
                    pts.append((x + rr * math.cos(t), y + rr * 1.1 * math.sin(t)))
                c.stroke(pts, 2.6)
        else:
            for (x, y, r, w) in ((nx, ny, 11, 6), (fx, fy, 8, 5)):
                c.stroke([(x - r, y - r), (x + r, y + r)], w)
                c.stroke([(x + r, y - r), (x - r, y + r)], w)


def brows(c, g, expr, color=INK, width=7, lift=0.0):
    (nx, ny), (fx, fy) = g['eyeN'], g['eyeF']
    if expr == 'idle':
        b1 = bez((nx - 17, ny - 22 - lift), (nx, ny - 32 - lift), (nx + 16, ny - 26 - lift))
        b2 = bez((fx - 10, fy - 26 - lift), (fx, fy - 32 - lift), (fx + 10, fy - 26 - lift))
    elif expr == 'hit':
        b1 = bez((nx - 17, ny - 30 - lift), (nx, ny - 24 - lift), (nx + 15, ny - 18 - lift))
        b2 = bez((fx - 9, fy - 20 - lift), (fx, fy - 25 - lift), (fx + 10, fy - 31 - lift))
    else:
        b1 = bez((nx - 17, ny - 20 - lift), (nx, ny - 30 - lift), (nx + 15, ny - 22 - lift))
        b2 = bez((fx - 9, fy - 22 - lift), (fx, fy - 29 - lift), (fx + 10, fy - 20 - lift))
    if color is None:
        return
    c.comp_mask(c.L(b1, width), color)
    c.comp_mask(c.L(b2, width * 0.85), color)
    if color != INK:
        c.shade(c.L(b1, width), 0.3)


def mouth(c, g, expr, lip=None, style=None):
    style = style or {}
    mx, my = g['mouth']
    if expr == 'idle':
        kind = style.get('idle', 'smirk')
        if kind == 'smirk':
            c.stroke(bez((mx - 18, my), (mx + 2, my + 9), (mx + 20, my - 7)), 4.6, lip or INK)
            c.stroke([(mx + 17, my - 9), (mx + 23, my - 4)], 3.5, lip or INK)
        elif kind == 'grin':
            m = c.P(bez((mx - 20, my - 4), (mx, my + 24), (mx + 20, my - 8)))
            c.paint(m, (120, 30, 45), ow=2.8, shade=0)
            c.comp_mask(ImageChops.multiply(c.R(mx - 22, my - 12, mx + 22, my + 1, 1), m), (255, 255, 250))
            c.comp_mask(ImageChops.multiply(c.E(mx + 2, my + 12, 10, 6), m), (235, 110, 120))
        elif kind == 'sneer':
            c.stroke(bez((mx - 18, my + 2), (mx, my - 4), (mx + 18, my - 10)), 4.6, lip or INK)
        elif kind == 'lips':
            m = ImageChops.lighter(c.E(mx - 1, my - 1, 13, 5), c.E(mx + 1, my + 4, 11, 5))
            c.paint(m, lip or (220, 50, 80), ow=2.2, shade=0.2)
            c.stroke(bez((mx - 12, my + 1), (mx, my + 3), (mx + 12, my)), 2.0)
    elif expr == 'hit':
        m = c.E(mx - 2, my + 8, 19, 17, rot=-10)
        c.paint(m, (110, 24, 40), ow=3.0, shade=0)
        c.comp_mask(ImageChops.multiply(c.E(mx - 1, my + 21, 14, 8), m), (240, 110, 125))
        t = ImageChops.multiply(c.R(mx - 14, my - 14, mx + 6, my - 1, 2), m)
        c.comp_mask(t, (255, 255, 248))
        c.stroke([(mx - 4, my - 4), (mx - 4, my + 1)], 1.6)
        if lip:
            c.comp_mask(ImageChops.subtract(c.dilate(m, 3), c.dilate(m, 0.1)), lip, 0.8)
    else:
        c.stroke(bez((mx - 20, my + 2), (mx - 6, my - 6), (mx + 4, my + 2)), 4.4, lip or INK)
        c.stroke(bez((mx + 4, my + 2), (mx + 12, my + 8), (mx + 20, my - 2)), 4.4, lip or INK)
        tg = c.L([(mx + 7, my + 4), (mx + 10, my + 22)], 15)
        tg = ImageChops.subtract(tg, c.R(-WIDE, -WIDE, 256 + WIDE, my + 2, 0))
        c.paint(tg, (240, 100, 120), ow=2.8, shade=0.2)
        c.stroke([(mx + 8, my + 9), (mx + 9, my + 20)], 1.8, (170, 50, 70))


def nose(c, g, skin, big=1.0):
    x, y, rx, ry = g['nose']
    m = c.E(x, y, rx * big, ry * big)
    c.paint(m, skin, ow=3.0, shade=0.25)
    c.comp_mask(c.E(x + 3, y - 5 * big, 5, 3.5), (255, 255, 255), 0.5)


def cheek_fx(c, g, expr, skin, blush=(255, 120, 130), blush_a=0.35):
    x, y = g['cheek']
    if expr == 'hit':
        red = c.blur(c.E(x, y + 2, 34, 28), 3)
        c.comp_mask(red, (245, 60, 60), 0.55)
        hp = c.blur(handprint_mask(c, x - 2, y + 4, 1.05, -25), 0.8)
        c.comp_mask(hp, (205, 25, 45), 0.7)
    else:
        c.comp_mask(c.blur(c.E(x, y + 2, 20, 13), 3), blush, blush_a)


def hit_extras(c, g, expr):
    if expr == 'hit':
        drop(c, 76, 66, 8)
        drop(c, 50, 96, 6)
        tooth(c, 236, 212, 1.0, 35)
        # impact ticks next to the cheek
        for a in (-40, -10, 20):
            r = math.radians(a)
            x0, y0 = 232 + 6 * math.cos(r), 150 + 30 * math.sin(r)
            c.stroke([(x0, y0), (x0 + 14 * math.cos(r), y0 + 14 * math.sin(r))], 3.5, (255, 255, 255))
    elif expr == 'ko':
        small_star(c, 48, 70, 10, rot=-80)
        small_star(c, 214, 46, 8, rot=-100)


def head_mask(c, g):
    m = c.E(g['cx'], g['cy'], g['rx'], g['ry'])
    if g.get('jaw'):
        m = ImageChops.lighter(m, c.E(*g['jaw']))
    return m


# ----------------------------------------------------------------------------
# fighter definitions
# ----------------------------------------------------------------------------
class Fighter:
    name = 'Base'
    skin = SKIN_LIGHT
    geom = {}
    eye_style = {}
    mouth_style = {}
    brow_color = INK
    brow_w = 7
    lip = None
    blush = (255, 120, 130)
    blush_a = 0.3
    nose_big = 1.0
    # outfit
    shirt = (70, 130, 220)
    shirt2 = None
    pattern = None
    sleeve = 'short'         # none / short / long
    sleeve_color = None
    pants = (60, 70, 110)
    shoes = (70, 45, 35)
    build = 'normal'         # normal / muscle / round
    arm_color = None         # skin by default
    hand_color = None
    torso_size = (TORSO_W, TORSO_H)

    def __init__(self):
        g = dict(BASE_GEOM)
        g.update(self.geom)
        self.g = g

    # head layers ------------------------------------------------------
    def back(self, c, expr):
        pass

    def ear(self, c):
        g = self.g
        x, y, rx, ry = g['ear']
        m = c.E(x, y, rx, ry)
        c.paint(m, self.skin, ow=3.0, shade=0.25)
        c.stroke(bez((x + 4, y - 10), (x - 7, y - 2), (x + 3, y + 10)), 3, darker(self.skin, 0.35))

    def skull(self, c, expr):
        m = head_mask(c, self.g)
        c.paint(m, self.skin, ow=OW, shade=0.22, depth=14)
        return m

    def skin_detail(self, c, expr, hm):
        pass

    def beard(self, c, expr):
        pass

    def moustache(self, c, expr):
        pass

    def glasses(self, c, expr):
        pass

    def top(self, c, expr, hm):
        pass

    def face(self, c, expr, hm):
        g = self.g
        cheek_fx(c, g, expr, self.skin, self.blush, self.blush_a)
        self.skin_detail(c, expr, hm)
        self.beard(c, expr)
        mouth(c, g, expr, self.lip, self.mouth_style)
        nose(c, g, self.skin, self.nose_big)
        self.moustache(c, expr)
        eyes(c, g, expr, self.eye_style)
        brows(c, g, expr, self.brow_color, self.brow_w)
        self.glasses(c, expr)

    def head(self, expr):
        c = part_canvas(HEAD_W, HEAD_H, HEAD_PAD)
        self.back(c, expr)
        self.ear(c)
        hm = self.skull(c, expr)
        self.face(c, expr, hm)
        self.top(c, expr, hm)
        hit_extras(c, self.g, expr)
        return c

    # body ---------------------------------------------------------------
    def torso_shape(self, c):
        w, h = self.torso_size
        cx = w / 2
        if self.build == 'round':
            m = c.E(cx + 6, h * 0.58, w * 0.47, h * 0.42)
            m = ImageChops.lighter(m, c.R(cx - w * 0.36, 36, cx + w * 0.38, h * 0.55, 50))
        elif self.build == 'muscle':
            m = c.R(cx - 66, 34, cx + 70, h - 10, 44)
            m = ImageChops.lighter(m, c.E(cx - 40, 66, 36, 32))
            m = ImageChops.lighter(m, c.E(cx + 44, 66, 36, 32))
            m = ImageChops.lighter(m, c.E(cx + 28, 112, 46, 50))
        else:
            m = c.R(cx - 60, 34, cx + 62, h - 8, 40)
            m = ImageChops.lighter(m, c.E(cx + 24, 110, 44, 54))
        return m

    def neck(self, c):
        w, h = self.torso_size
        cx = w / 2
        m = c.R(cx - 22, 0, cx + 24, 60, 14)
        c.paint(m, darker(self.skin, 0.12), ow=3.0, shade=0.25)
        c.comp_mask(c.blur(c.R(cx - 22, 0, cx + 24, 22, 4), 4), (80, 30, 40), 0.22)

    def outfit(self, c, m):
        """Paint the shirt over torso mask m (patterns, details)."""
        c.paint(m, self.shirt, ow=OW, shade=0, depth=18)
        self.pattern_fill(c, m)
        c.shade(m, 0.3, depth=20)

    def pattern_fill(self, c, m):
        w, h = c.w, c.h
        if self.pattern == 'plaid':
            col = self.shirt2
            for x in range(-10, w + 20, 34):
                c.comp_mask(ImageChops.multiply(c.R(x, 0, x + 12, h, 0), m), col, 0.55)
            for y in range(0, h + 20, 34):
                c.comp_mask(ImageChops.multiply(c.R(-WIDE, y, w, y + 12, 0), m), col, 0.55)
            for x in range(-10, w + 20, 34):
                c.comp_mask(ImageChops.multiply(c.R(x + 17, 0, x + 19, h, 0), m), (20, 10, 20), 0.35)
        elif self.pattern == 'stripes':
            for y in range(10, h + 20, 26):
                c.comp_mask(ImageChops.multiply(c.R(-WIDE, y, w, y + 10, 0), m), self.shirt2, 1.0)
        elif self.pattern == 'dots':
            rnd = random.Random(7)
            for y in range(8, h, 30):
                for x in range(8 + (y // 30 % 2) * 15, w, 30):
                    c.comp_mask(ImageChops.multiply(c.E(x, y, 5, 5), m), self.shirt2, 1.0)

    def torso_extra(self, c, m):
        pass

    def waist(self, c, m):
        w, h = self.torso_size
        band = ImageChops.multiply(c.R(-WIDE, h - 44, w + WIDE, h + WIDE, 0), m)
        c.fill(band, self.pants)
        c.shade(band, 0.25)
        belt = ImageChops.multiply(c.R(-WIDE, h - 50, w + WIDE, h - 34, 0), m)
        c.paint(belt, (80, 50, 35), ow=2.2, shade=0.2)
        bx = w / 2 + 40
        c.paint(c.R(bx - 12, h - 54, bx + 12, h - 30, 4), (250, 200, 70), ow=2.4, shade=0.2)
        c.comp_mask(c.R(bx - 6, h - 48, bx + 6, h - 36, 2), (80, 50, 35))

    def torso(self):
        w, h = self.torso_size
        c = part_canvas(w, h, TORSO_PAD)
        self.neck(c)
        m = self.torso_shape(c)
        self.outfit(c, m)
        self.waist(c, m)
        self.torso_extra(c, m)
        return c

    def skel(self):
        w, h = self.torso_size
        cx = w / 2
        if self.build == 'muscle':
            sr, sl = (cx + 40, 62), (cx - 34, 56)
        elif self.build == 'round':
            sr, sl = (cx + 36, 66), (cx - 36, 60)
        else:
            sr, sl = (cx + 34, 62), (cx - 30, 56)
        return dict(neck=(cx + 1, 14), shoulder_right=sr, shoulder_left=sl,
                    hip_right=(cx + 20, h - 24), hip_left=(cx - 18, h - 24))

    def arm_radius(self, lower=False):
        r = {'muscle': 23, 'round': 24}.get(self.build, 19)
        return r - (3 if lower else 0)

    def arm_upper(self):
        c = part_canvas(ARM_W, ARM_H, ARM_PAD)
        r = self.arm_radius()
        m = c.L([(30, 24), (30, 126)], r * 2)
        skin = self.arm_color or self.skin
        c.paint(m, skin, ow=OW, shade=0.3, hl=0.15)
        if self.build == 'muscle' and not self.arm_color:
            c.stroke(bez((44, 52), (36, 76), (44, 96)), 2.6, darker(skin, 0.35))
        sc = self.sleeve_color or self.shirt
        if self.sleeve in ('short', 'long'):
            bottom = 78 if self.sleeve == 'short' else 150
            sm = ImageChops.multiply(c.dilate(m, 2), c.R(-WIDE, 0, ARM_W + WIDE, bottom, 0 if bottom == 150 else 8))
            c.paint(sm, sc, ow=OW, shade=0.3)
            if self.pattern in ('plaid', 'stripes') and self.sleeve_color is None:
                self.pattern_fill(c, sm)
                c.shade(sm, 0.3)
        self.arm_extra(c, 'upper')
        return c

    def arm_lower(self):
        c = part_canvas(ARM_W, ARM_H, ARM_PAD)
        r = self.arm_radius(True)
        m = c.L([(30, 22), (30, 128)], r * 2)
        skin = self.arm_color or self.skin
        c.paint(m, skin, ow=OW, shade=0.3, hl=0.15)
        if self.sleeve == 'long':
            sc = self.sleeve_color or self.shirt
            sm = ImageChops.multiply(c.dilate(m, 2), c.R(-WIDE, 0, ARM_W + WIDE, 112, 0))
            c.paint(sm, sc, ow=OW, shade=0.3)
            if self.pattern in ('plaid', 'stripes') and self.sleeve_color is None:
                self.pattern_fill(c, sm)
                c.shade(sm, 0.3)
            cuff = ImageChops.multiply(c.dilate(m, 3), c.R(-WIDE, 100, ARM_W + WIDE, 114, 0))
            c.paint(cuff, darker(sc, 0.2), ow=2.5, shade=0.1)
        self.arm_extra(c, 'lower')
        return c

    def arm_extra(self, c, which):
        pass

    def hand(self):
        c = part_canvas(HAND_W, HAND_H, HAND_PAD)
        col = self.hand_color or self.arm_color or self.skin
        # fingers hang down, thumb sticks out to the front (right)
        fingers = [(-19, 30), (-7, 36), (5, 35), (16, 29)]
        fm = c.blank()
        for fx, fl in fingers:
            fm = ImageChops.lighter(fm, c.L([(45 + fx, 46), (45 + fx * 1.12, 46 + fl)], 11.5))
        thumb = c.L([(60, 38), (73, 50), (78, 60)], 12.5)
        palm = c.R(22, 8, 68, 58, 20)
        c.paint(thumb, col, ow=3.2, shade=0.25)
        c.paint(fm, col, ow=3.2, shade=0.25)
        c.paint(palm, col, ow=3.2, shade=0.2)
        # separation lines between fingers and palm creases
        for fx, fl in fingers[1:]:
            c.stroke([(45 + fx - 6, 58), (45 + fx * 1.1 - 6, 46 + fl - 8)], 2.2, darker(col, 0.4))
        c.stroke(bez((30, 36), (44, 44), (60, 34)), 2.2, darker(col, 0.3))
        c.stroke(bez((34, 24), (46, 30), (56, 20)), 2.0, darker(col, 0.25))
        c.highlight(palm, 0.25)
        self.hand_extra(c)
        return c

    def hand_extra(self, c):
        pass

    def leg(self):
        c = part_canvas(LEG_W, LEG_H, LEG_PAD)
        r = {'muscle': 26, 'round': 31}.get(self.build, 24)
        m = c.L([(35, 20), (35, 176)], r * 2)
        self.leg_paint(c, m)
        self.shoe(c)
        return c

    def leg_paint(self, c, m):
        c.paint(m, self.pants, ow=OW, shade=0.3, hl=0.1)
        c.stroke(bez((44, 60), (40, 110), (46, 160)), 2.2, darker(self.pants, 0.3))

    def shoe(self, c):
        m = ImageChops.lighter(c.R(10, 168, 62, 214, 16), c.E(50, 198, 18, 16))
        c.paint(m, self.shoes, ow=OW, shade=0.3, hl=0.25)
        sole = ImageChops.multiply(c.dilate(m, 1), c.R(-WIDE, 206, LEG_W + WIDE, LEG_H, 0))
        c.paint(sole, darker(self.shoes, 0.5), ow=2.5, shade=0)

    # ----------------------------------------------------------------
    def zones(self):
        g = self.g
        x, y = g['cheek']
        return {
            'perfect': dict(cx=x, cy=y, rx=26, ry=22),
            'medium': dict(cx=x + 4, cy=y - 4, rx=54, ry=48),
            'bad': [dict(cx=g['cx'] + 10, cy=g['cy'] - g['ry'] + 36, rx=72, ry=30),
                    dict(cx=g['mouth'][0] - 14, cy=g['mouth'][1] + 20, rx=56, ry=26)],
            'missed': dict(cx=g['cx'] + 6, cy=g['cy'] + 4, rx=g['rx'] + 18, ry=g['ry'] + 12),
        }


# ---------------------------------------------------------------- players
class Brawler(Fighter):
    name = 'Brawler'
    skin = SKIN_TAN
    brow_w = 9
    shirt = (250, 250, 246)
    pants = (60, 90, 170)
    shoes = (220, 60, 50)
    sleeve = 'none'
    build = 'muscle'
    geom = dict(rx=84, jaw=(150, 192, 60, 40), ear=(60, 148, 14, 19))

    def skull(self, c, expr):
        m = head_mask(c, self.g)
        c.paint(m, self.skin, ow=OW, shade=0.22, depth=14)
        c.highlight(m, 0.45, pos=(0.35, 0.16), size=(0.2, 0.09))
        return m

    def skin_detail(self, c, expr, hm):
        # stubble on jaw
        st = ImageChops.multiply(c.E(150, 206, 62, 30), hm)
        st = ImageChops.subtract(st, c.E(118, 150, 60, 40))
        c.comp_mask(c.blur(st, 2), (90, 70, 110), 0.14)
        # band-aid on the scalp
        c.paint(c.R(88, 58, 128, 70, 5).rotate(0), (245, 210, 160), ow=2.0, shade=0.1)
        c.paint(c.R(102, 44, 114, 84, 5), (245, 210, 160), ow=2.0, shade=0.1)
        c.comp_mask(c.R(103, 59, 113, 69, 2), (225, 180, 130))
        # scar over far brow
        c.stroke([(206, 88), (198, 106)], 2.4, darker(self.skin, 0.35))

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        # bare arms area: shoulders of a tank top are skin
        sk = ImageChops.multiply(m, ImageChops.lighter(c.E(cx - 50, 70, 26, 40), c.E(cx + 56, 70, 24, 40)))
        c.fill(sk, self.skin)
        c.shade(sk, 0.25)
        # neckline
        nl = ImageChops.multiply(c.E(cx + 6, 38, 34, 30), m)
        c.fill(nl, self.skin)
        c.stroke(bez((cx - 34, 44), (cx + 4, 82), (cx + 40, 40)), 3.2)
        c.stroke([(cx - 26, 40), (cx - 36, 110)], 3.2)
        c.stroke([(cx + 36, 40), (cx + 36, 110)], 3.2)
        # pecs / abs lines
        c.stroke(bez((cx + 4, 110), (cx + 30, 122), (cx + 60, 108)), 2.4, (200, 200, 210))
        c.stroke([(cx + 28, 140), (cx + 28, 190)], 2.2, (205, 205, 215))
        # star logo
        c.paint(c.P(star_pts(cx + 10, 160, 22, 10)), (230, 60, 60), ow=2.4, shade=0.15)

    def arm_extra(self, c, which):
        if which == 'upper':
            # tattoo: little heart
            x, y = 30, 80
            m = ImageChops.lighter(ImageChops.lighter(c.E(x - 5, y, 6, 6), c.E(x + 5, y, 6, 6)),
                                   c.P([(x - 11, y + 2), (x + 11, y + 2), (x, y + 14)]))
            c.paint(m, (220, 50, 60), ow=1.8, shade=0.1)


class Granny(Fighter):
    name = 'Granny'
    skin = SKIN_PALE
    lip = (215, 60, 100)
    blush = (255, 100, 140)
    blush_a = 0.45
    mouth_style = {'idle': 'lips'}
    brow_color = (170, 160, 185)
    brow_w = 5
    shirt = (160, 90, 200)
    shirt2 = (250, 210, 240)
    pattern = 'dots'
    sleeve = 'long'
    sleeve_color = (160, 90, 200)
    pants = (235, 205, 180)
    shoes = (60, 40, 50)
    geom = dict(nose=(204, 152, 14, 13), jaw=(148, 188, 54, 38))
    hair = (215, 212, 230)

    def back(self, c, expr):
        # bun
        c.paint(c.E(44, 108, 30, 30), self.hair, ow=OW, shade=0.3)
        c.stroke(bez((26, 100), (44, 118), (62, 100)), 2.5, darker(self.hair, 0.25))

    def skin_detail(self, c, expr, hm):
        ws = darker(self.skin, 0.3)
        c.stroke(bez((212, 104), (220, 110), (214, 118)), 2.2, ws)
        c.stroke(bez((168, 178), (166, 192), (172, 204)), 2.4, ws)
        c.stroke(bez((128, 132), (140, 140), (158, 140)), 2.0, ws)

    def ear(self, c):
        super().ear(c)
        x, y, rx, ry = self.g['ear']
        c.paint(c.E(x + 2, y + ry + 4, 5, 5), (250, 248, 240), ow=1.8, shade=0.2, hl=0.5)

    def glasses(self, c, expr):
        (nx, ny), (fx, fy) = self.g['eyeN'], self.g['eyeF']
        dy = 4 if expr == 'hit' else 0
        frame = (190, 120, 60)
        rings = c.blank()
        for x, y, rx, ry in ((nx, ny + dy, 22, 21), (fx + 1, fy - dy, 14, 20)):
            ring = ImageChops.subtract(c.E(x, y, rx, ry), c.E(x, y, rx - 4, ry - 4))
            c.comp_mask(c.E(x, y, rx - 3, ry - 3), (190, 230, 255), 0.28)
            c.comp_mask(c.L([(x - rx * 0.4, y + ry * 0.1), (x - rx * 0.05, y - ry * 0.45)], 3), (255, 255, 255), 0.7)
            rings = ImageChops.lighter(rings, ring)
        rings = ImageChops.lighter(rings, c.L([(nx + 20, ny + dy - 4), (fx - 12, fy - dy - 4)], 3.5))
        rings = ImageChops.lighter(rings, c.L([(nx - 21, ny + dy - 2), (70, 136)], 3.5))
        c.outline(rings, 1.6)
        c.fill(rings, frame)
        if expr == 'ko':
            c.stroke([(nx - 10, ny - 16), (nx - 2, ny - 4), (nx - 8, ny + 6)], 1.4, (255, 255, 255))

    def top(self, c, expr, hm):
        hair = self.hair
        hm2 = c.blank()
        for x, y, r in ((68, 104, 30), (74, 70, 32), (108, 52, 34), (146, 50, 32), (180, 62, 26), (198, 80, 14), (62, 136, 18)):
            hm2 = ImageChops.lighter(hm2, c.E(x, y, r, r))
        c.paint(hm2, hair, ow=OW, shade=0.3)
        for x, y, r in ((86, 78, 14), (124, 66, 14), (160, 72, 12)):
            c.stroke(bez((x - r, y + 6), (x, y - r), (x + r, y + 6)), 2.5, darker(hair, 0.25))
        # curlers
        for x, y, rot in ((84, 40, -30), (128, 28, 0), (170, 40, 25), (52, 70, -60)):
            a = math.radians(rot)
            dx, dy = 13 * math.cos(a), 13 * math.sin(a)
            m = c.L([(x - dx, y - dy), (x + dx, y + dy)], 18)
            c.paint(m, (255, 140, 185), ow=2.6, shade=0.25)
            for t in (-0.4, 0.4):
                c.stroke([(x + dx * t - 7 * math.sin(a) * -1, y + dy * t - 7 * math.cos(a)),
                          (x + dx * t + 7 * math.sin(a) * -1, y + dy * t + 7 * math.cos(a))], 2.2, (255, 210, 230))

    def outfit(self, c, m):
        super().outfit(c, m)
        w, h = self.torso_size
        cx = w / 2
        # white lace collar
        col = ImageChops.lighter(c.E(cx - 14, 44, 30, 16), c.E(cx + 20, 44, 30, 16))
        c.paint(col, (255, 255, 250), ow=2.6, shade=0.2)
        # pearl necklace
        for i in range(7):
            t = i / 6
            x = cx - 26 + 54 * t
            y = 60 + 12 * math.sin(t * math.pi)
            c.paint(c.E(x, y, 4.5, 4.5), (255, 252, 240), ow=1.6, shade=0.2, hl=0.6)
        # cardigan buttons
        for y in (100, 140, 180):
            c.paint(c.E(cx + 40, y, 6, 6), (255, 230, 120), ow=2.0, shade=0.2)

    def waist(self, c, m):
        w, h = self.torso_size
        # skirt flares over the hips
        sk = c.P(bez3((24, h - 96), (10, h - 30), (8, h - 10), (8, h - 4)) + bez3((192, h - 4), (192, h - 10), (190, h - 30), (176, h - 96)))
        sk = ImageChops.lighter(sk, c.R(24, h - 110, 176, h - 90, 6))
        c.paint(sk, (110, 70, 150), ow=OW, shade=0.3)
        for x in (50, 86, 122, 156):
            c.stroke([(x + 4, h - 92), (x - 4 + (x - 100) * 0.15, h - 10)], 2.2, (80, 45, 115))

    def skel(self):
        d = super().skel()
        w, h = self.torso_size
        d['hip_right'] = (w / 2 + 20, h - 40)
        d['hip_left'] = (w / 2 - 18, h - 40)
        return d

    def leg_paint(self, c, m):
        m2 = c.L([(35, 20), (35, 176)], 32)
        c.paint(m2, (238, 206, 180), ow=OW, shade=0.25, hl=0.2)

    def shoe(self, c):
        m = ImageChops.lighter(c.R(12, 172, 60, 212, 14), c.E(48, 198, 17, 14))
        c.paint(m, (70, 45, 60), ow=OW, shade=0.3, hl=0.3)
        c.stroke([(18, 182), (56, 180)], 4, (40, 25, 35))


class Cowboy(Fighter):
    name = 'Cowboy'
    skin = SKIN_WARM
    brow_color = (110, 60, 30)
    brow_w = 8
    shirt = (80, 150, 215)
    shirt2 = (60, 120, 185)
    pattern = 'stripes'
    sleeve = 'long'
    pants = (70, 100, 160)
    shoes = (140, 80, 40)
    geom = dict(jaw=(150, 192, 58, 38))
    mouth_style = {'idle': 'smirk'}

    def skin_detail(self, c, expr, hm):
        st = ImageChops.multiply(c.E(160, 210, 56, 26), hm)
        c.comp_mask(c.blur(st, 2), (120, 80, 80), 0.18)
        # sideburn
        sb = ImageChops.multiply(c.R(72, 96, 96, 168, 10), hm)
        c.paint(sb, (110, 62, 32), ow=0, shade=0.25)

    def moustache(self, c, expr):
        mx, my = self.g['mouth']
        drop_y = 6 if expr == 'ko' else 0
        m = c.P(bez3((mx + 26, my - 30), (mx + 10, my - 30), (mx - 20, my - 24), (mx - 36, my - 4 + drop_y)) +
                bez3((mx - 36, my - 4 + drop_y), (mx - 20, my - 14), (mx + 4, my - 12), (mx + 22, my - 14)) +
                bez3((mx + 22, my - 14), (mx + 30, my - 8), (mx + 36, my + 2 + drop_y), (mx + 40, my - 10 + drop_y)) +
                bez((mx + 40, my - 10 + drop_y), (mx + 36, my - 28), (mx + 26, my - 30)))
        c.paint(m, (120, 66, 34), ow=3.0, shade=0.3, hl=0.2)

    def top(self, c, expr, hm):
        hat = (170, 105, 55)
        tilt = {'idle': 0, 'hit': 8, 'ko': -12}[expr]
        oy = {'idle': 0, 'hit': -8, 'ko': -4}[expr]
        crown = c.P(bez3((66, 66 + oy), (60, 20 + oy), (80, 8 + oy), (104, 14 + oy)) +
                    bez((104, 14 + oy), (128, 26 + oy), (150, 12 + oy)) +
                    bez3((150, 12 + oy), (178, 6 + oy), (194, 24 + oy), (188, 66 + oy)))
        crown = crown.rotate(tilt, center=c.at(128, 60))
        brim = c.E(126, 66 + oy, 122, 19, rot=-4 + tilt * -1)
        c.paint(brim, darker(hat, 0.1), ow=OW, shade=0.25)
        c.paint(crown, hat, ow=OW, shade=0.3, hl=0.2)
        band = ImageChops.multiply(crown, c.R(-WIDE, 48 + oy, 256 + WIDE, 62 + oy, 0).rotate(tilt, center=c.at(128, 60)))
        c.fill(band, (90, 50, 30))
        c.paint(c.P(star_pts(156, 55 + oy, 9, 4)), (255, 215, 80), ow=1.8, shade=0.1)

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        # leather vest panels
        v1 = ImageChops.multiply(m, c.P([(0, 30), (cx - 4, 30), (cx + 6, 200), (0, 200)]))
        c.paint(v1, (140, 80, 40), ow=2.8, shade=0.3)
        v2 = ImageChops.multiply(m, c.P([(cx + 56, 30), (w, 30), (w, 200), (cx + 52, 200)]))
        c.paint(v2, (140, 80, 40), ow=2.8, shade=0.3)
        # sheriff badge
        c.paint(c.P(star_pts(cx + 76, 112, 16, 8)), (255, 215, 80), ow=2.2, shade=0.2, hl=0.4)
        # red bandana
        bd = ImageChops.lighter(c.P([(cx - 26, 30), (cx + 30, 30), (cx + 12, 78)]), c.R(cx - 28, 26, cx + 32, 44, 8))
        c.paint(bd, (220, 50, 50), ow=2.8, shade=0.25)
        for x, y in ((cx - 10, 36), (cx + 12, 36), (cx + 4, 54)):
            c.comp_mask(c.E(x, y, 2.5, 2.5), (255, 255, 255))

    def shoe(self, c):
        # cowboy boot: tall shaft + pointy toe + heel
        shaft = c.R(12, 130, 58, 200, 10)
        toe = c.P(bez3((20, 176), (40, 172), (62, 178), (68, 200)) + [(66, 206), (12, 206)])
        m = ImageChops.lighter(shaft, toe)
        c.paint(m, self.shoes, ow=OW, shade=0.3, hl=0.25)
        c.stroke(bez((18, 150), (35, 160), (52, 150)), 2.2, darker(self.shoes, 0.4))
        c.paint(c.R(12, 204, 30, 216, 2), (60, 35, 20), ow=2.4, shade=0)
        c.paint(c.R(34, 204, 68, 212, 3), (60, 35, 20), ow=2.4, shade=0)


class Ninja(Fighter):
    name = 'Ninja'
    skin = (240, 196, 156)
    eye_style = {'squint': 0.85}
    shirt = (45, 50, 80)
    sleeve = 'long'
    pants = (45, 50, 80)
    shoes = (35, 35, 50)
    hood = (44, 48, 78)
    band = (220, 40, 50)
    brow_w = 8

    def back(self, c, expr):
        # headband tails fluttering behind
        for dy, ln in ((0, 0), (16, 10)):
            m = c.P(bez3((70, 92 + dy), (40, 80 + dy), (24, 112 + dy), (4 + ln, 104 + dy + ln)) +
                    bez3((6 + ln, 122 + dy + ln), (30, 132 + dy), (44, 108 + dy), (72, 112 + dy)))
            c.paint(m, self.band, ow=3.0, shade=0.3)

    def ear(self, c):
        pass

    def face(self, c, expr, hm):
        g = self.g
        cheek_fx(c, g, expr, self.skin, self.blush, 0.25)
        if expr == 'ko':
            mouth(c, g, expr)
        nose(c, g, self.skin, 0.9)
        eyes(c, g, expr, self.eye_style)
        # fierce brows
        (nx, ny), (fx, fy) = g['eyeN'], g['eyeF']
        if expr == 'idle':
            c.stroke([(nx - 16, ny - 28), (nx + 14, ny - 18)], 7)
            c.stroke([(fx - 9, fy - 18), (fx + 10, fy - 26)], 6)
        else:
            brows(c, g, expr, INK, 7)

    def top(self, c, expr, hm):
        g = self.g
        slit_bottom = 222 if expr == 'ko' else 180
        slit = c.R(118, 92, 240, slit_bottom, 26)
        hood = ImageChops.subtract(c.dilate(hm, 1.5), slit)
        c.paint(hood, self.hood, ow=OW, shade=0.3, depth=14)
        c.highlight(hood, 0.18, pos=(0.3, 0.15))
        if expr == 'ko':
            # mask slipped down around the chin
            fold = ImageChops.multiply(c.dilate(hm, 1.5), c.R(90, 214, 240, 240, 8))
            c.paint(fold, self.hood, ow=3.0, shade=0.3)
            c.stroke(bez((110, 222), (160, 230), (206, 218)), 2.4, (80, 85, 120))
        else:
            c.stroke(bez((150, 192), (180, 200), (206, 188)), 2.4, (80, 85, 120))
            if expr == 'hit':
                m = c.E(176, 200, 14, 11)
                c.comp_mask(m, (25, 28, 50), 0.9)
        # headband
        band = ImageChops.multiply(c.dilate(hm, 2), c.P([(0, 72), (256, 60), (256, 84), (0, 98)]))
        c.paint(band, self.band, ow=3.0, shade=0.25)
        c.paint(c.R(140, 64, 176, 84, 4), (200, 205, 215), ow=2.2, shade=0.2, hl=0.4)
        c.paint(c.E(72, 92, 10, 9), darker(self.band, 0.15), ow=2.6, shade=0.2)

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        # crossed gi collar
        c.stroke([(cx - 14, 36), (cx + 40, 140)], 10, (70, 76, 115))
        c.stroke([(cx + 34, 36), (cx + 6, 100)], 10, (70, 76, 115))
        c.stroke([(cx - 14, 36), (cx + 40, 140)], 2, INK)
        # shuriken on the chest strap
        c.paint(ImageChops.multiply(c.L([(cx - 50, 50), (cx + 60, 210)], 9), m), (110, 70, 40), ow=2.0, shade=0.2)
        c.paint(c.P(star_pts(cx + 4, 130, 14, 5, 4, rot=-45)), (200, 205, 215), ow=2.0, shade=0.2)

    def waist(self, c, m):
        w, h = self.torso_size
        band = ImageChops.multiply(c.R(-WIDE, h - 44, w + WIDE, h + WIDE, 0), m)
        c.fill(band, self.pants)
        c.shade(band, 0.25)
        belt = ImageChops.multiply(c.R(-WIDE, h - 56, w + WIDE, h - 34, 0), m)
        c.paint(belt, self.band, ow=2.5, shade=0.25)
        c.paint(c.E(w / 2 + 50, h - 44, 9, 9), darker(self.band, 0.1), ow=2.2, shade=0.2)
        c.paint(c.L([(w / 2 + 50, h - 40), (w / 2 + 58, h - 16)], 8), self.band, ow=2.2, shade=0.2)

    def arm_extra(self, c, which):
        if which == 'lower':
            wrap = ImageChops.multiply(c.dilate(c.L([(30, 22), (30, 128)], 32), 1), c.R(-WIDE, 84, 60 + WIDE, 128, 0))
            c.paint(wrap, (230, 225, 215), ow=2.5, shade=0.25)
            for y in (92, 104, 116):
                c.stroke([(12, y), (48, y + 6)], 1.6, (170, 165, 160))

    def leg_paint(self, c, m):
        c.paint(m, self.pants, ow=OW, shade=0.3, hl=0.1)
        wrap = ImageChops.multiply(c.dilate(m, 1), c.R(-WIDE, 120, 70 + WIDE, 176, 0))
        c.paint(wrap, (230, 225, 215), ow=2.5, shade=0.25)
        for y in (130, 146, 162):
            c.stroke([(12, y), (58, y + 8)], 1.6, (170, 165, 160))

    def shoe(self, c):
        m = ImageChops.lighter(c.R(12, 170, 60, 212, 14), c.E(50, 200, 16, 13))
        c.paint(m, self.shoes, ow=OW, shade=0.3, hl=0.2)
        c.stroke([(46, 188), (46, 212)], 2.4, (70, 70, 95))


# -------------------------------------------------------------- opponents
class Bruno(Fighter):
    name = 'Bruno'
    skin = (240, 180, 140)
    shirt = (200, 40, 40)
    shirt2 = (30, 20, 25)
    pattern = 'plaid'
    sleeve = 'long'
    pants = (80, 90, 120)
    shoes = (120, 75, 40)
    build = 'muscle'
    brow_color = (90, 50, 25)
    brow_w = 9
    beard_col = (125, 72, 38)
    geom = dict(jaw=(150, 192, 60, 40))

    def beard(self, c, expr):
        m = c.blank()
        rnd = random.Random(3)
        for x, y, r in ((80, 160, 18), (92, 188, 24), (112, 212, 28), (144, 226, 30), (176, 222, 26),
                        (200, 206, 20), (212, 186, 12), (126, 226, 24), (160, 236, 20)):
            m = ImageChops.lighter(m, c.E(x, y, r, r))
        mx, my = self.g['mouth']
        m = ImageChops.lighter(m, c.E(mx - 4, my - 4, 34, 22))
        c.paint(m, self.beard_col, ow=OW, shade=0.3, hl=0.12)
        for i in range(14):
            x = rnd.uniform(90, 200)
            y = rnd.uniform(192, 236)
            c.stroke([(x, y), (x + rnd.uniform(-3, 3), y + 8)], 2.0, darker(self.beard_col, 0.3))
        # mouth cavity area in the beard
        c.comp_mask(c.E(mx, my, 22, 10), darker(self.beard_col, 0.25))

    def moustache(self, c, expr):
        mx, my = self.g['mouth']
        m = ImageChops.lighter(c.E(mx - 14, my - 12, 20, 10, rot=10), c.E(mx + 14, my - 13, 18, 9, rot=-12))
        c.paint(m, lighter(self.beard_col, 0.08), ow=2.8, shade=0.3)

    def top(self, c, expr, hm):
        # knitted beanie
        bean = ImageChops.multiply(c.dilate(hm, 3), c.P([(0, -WIDE), (256, -WIDE), (256, 60), (0, 104)]))
        bean = ImageChops.lighter(bean, c.E(110, 40, 60, 40))
        col = (240, 180, 40)
        c.paint(bean, col, ow=OW, shade=0.3, hl=0.15)
        for x in range(46, 200, 14):
            c.comp_mask(ImageChops.multiply(c.L([(x, 0), (x + 10, 110)], 3), bean), darker(col, 0.2))
        fold = ImageChops.multiply(c.dilate(hm, 4.5), c.P([(0, 86), (256, 48), (256, 70), (0, 112)]))
        c.paint(fold, darker(col, 0.08), ow=3.0, shade=0.25)
        c.paint(c.E(112, 0, 18, 14), (230, 70, 50), ow=3.0, shade=0.25)
        # hair tufts under the beanie
        for x, y in ((60, 118), (72, 110)):
            c.paint(c.P([(x - 8, y - 8), (x + 14, y - 4), (x - 4, y + 20)]), self.beard_col, ow=2.4, shade=0.2)

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        for x in (cx - 20, cx + 44):
            c.paint(ImageChops.multiply(c.R(x - 7, 0, x + 7, h - 40, 0), m), (60, 70, 110), ow=2.0, shade=0.2)
            c.paint(c.E(x, h - 52, 6, 6), (240, 200, 90), ow=1.8, shade=0.1)
        c.paint(c.E(cx + 4, 38, 24, 10), self.beard_col, ow=2.5, shade=0.3)


class Viking(Fighter):
    name = 'Viking'
    skin = (250, 200, 170)
    eye_style = {'pupil': (30, 80, 160)}
    shirt = (120, 80, 50)
    sleeve = 'none'
    pants = (90, 70, 60)
    shoes = (110, 80, 55)
    build = 'muscle'
    brow_color = (200, 80, 30)
    brow_w = 10
    beard_col = (220, 90, 30)

    def beard(self, c, expr):
        bc = self.beard_col
        m = c.blank()
        for x, y, r in ((84, 160, 18), (98, 192, 26), (120, 218, 30), (156, 228, 30), (190, 214, 24), (210, 190, 12)):
            m = ImageChops.lighter(m, c.E(x, y, r, r))
        mx, my = self.g['mouth']
        m = ImageChops.lighter(m, c.E(mx - 4, my - 2, 34, 22))
        c.paint(m, bc, ow=OW, shade=0.3, hl=0.12)
        # braids
        for bx in (130, 174):
            br = c.L([(bx, 232), (bx + 4, 254)], 16)
            c.paint(br, bc, ow=2.8, shade=0.3)
            for y in (238, 248):
                c.stroke([(bx - 6, y), (bx + 8, y + 3)], 2.2, darker(bc, 0.35))
            c.paint(c.R(bx - 8, 228, bx + 10, 236, 3), (200, 200, 210), ow=2.0, shade=0.2)
        c.comp_mask(c.E(mx, my, 22, 10), darker(bc, 0.3))

    def moustache(self, c, expr):
        mx, my = self.g['mouth']
        m = c.P(bez3((mx - 40, my + 6), (mx - 30, my - 20), (mx + 10, my - 24), (mx + 34, my - 6)) +
                bez((mx + 34, my - 6), (mx + 10, my - 10), (mx - 40, my + 6)))
        c.paint(m, lighter(self.beard_col, 0.1), ow=2.8, shade=0.3)

    def top(self, c, expr, hm):
        steel = (170, 180, 195)
        # horns (back one first)
        horn_col = (250, 240, 210)
        for pts in ((( 60, 72), (20, 60), (10, 20), (26, 2)), ((182, 58), (226, 50), (240, 18), (224, 0))):
            a = bez3(*pts, n=30)
            poly = []
            for i, (x, y) in enumerate(a):
                w = 13 * (1 - i / 30) + 1
                poly.append((x, y + w))
            for i, (x, y) in reversed(list(enumerate(a))):
                w = 13 * (1 - i / 30) + 1
                poly.append((x, y - w))
            hm2 = c.P(poly)
            c.paint(hm2, horn_col, ow=3.2, shade=0.3)
            for t in (0.25, 0.45, 0.65):
                x, y = a[int(t * 30)]
                c.stroke([(x - 6, y - 10), (x + 6, y + 10)], 2.0, (200, 185, 150))
        helm = ImageChops.multiply(c.dilate(hm, 3), c.P([(0, -WIDE), (256, -WIDE), (256, 86), (0, 110)]))
        c.paint(helm, steel, ow=OW, shade=0.32, hl=0.45)
        rim = ImageChops.multiply(c.dilate(hm, 5), c.P([(0, 94), (256, 72), (256, 88), (0, 112)]))
        c.paint(rim, (200, 160, 70), ow=3.0, shade=0.25)
        for x in range(58, 200, 22):
            y = 104 - (x - 50) * 0.09
            c.paint(c.E(x, y - 2, 3.4, 3.4), (255, 230, 150), ow=1.4, shade=0)
        c.stroke([(128, 24), (124, 96)], 6, (140, 150, 165))

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        # fur mantle on shoulders
        fur = c.blank()
        for x, y, r in ((cx - 56, 56, 26), (cx - 24, 44, 28), (cx + 14, 42, 28), (cx + 50, 52, 28), (cx + 70, 70, 20)):
            fur = ImageChops.lighter(fur, c.E(x, y, r, r * 0.85))
        c.paint(fur, (150, 120, 90), ow=OW, shade=0.3)
        rnd = random.Random(5)
        for i in range(18):
            x, y = rnd.uniform(cx - 70, cx + 80), rnd.uniform(34, 76)
            c.stroke([(x, y), (x + 3, y + 9)], 2, (110, 85, 60))
        # belt strap with axe-head buckle
        c.paint(ImageChops.multiply(c.L([(cx - 60, 80), (cx + 70, 200)], 12), m), (80, 55, 35), ow=2.0, shade=0.2)
        c.paint(c.E(cx + 10, 140, 12, 12), (200, 160, 70), ow=2.2, shade=0.2)

    def arm_extra(self, c, which):
        if which == 'lower':
            cuff = ImageChops.multiply(c.dilate(c.L([(30, 22), (30, 128)], 34), 1), c.R(-WIDE, 70, 60 + WIDE, 118, 0))
            c.paint(cuff, (120, 80, 50), ow=2.6, shade=0.3)
            for y in (80, 96, 110):
                c.paint(c.E(30, y, 3, 3), (220, 200, 120), ow=1.2, shade=0)

    def shoe(self, c):
        m = ImageChops.lighter(c.R(8, 160, 62, 212, 16), c.E(50, 198, 18, 15))
        c.paint(m, (150, 120, 90), ow=OW, shade=0.3)
        for y in (172, 186):
            c.stroke([(10, y), (60, y + 6)], 3, (90, 60, 40))


class Chef(Fighter):
    name = 'Chef'
    skin = (255, 206, 176)
    blush_a = 0.5
    shirt = (250, 250, 250)
    sleeve = 'long'
    pants = (40, 40, 50)
    shoes = (30, 30, 35)
    build = 'round'
    geom = dict(rx=84, jaw=(150, 194, 60, 38), nose=(206, 152, 19, 17))

    def back(self, c, expr):
        m = ImageChops.lighter(c.E(66, 130, 22, 36), c.E(80, 104, 26, 18))
        c.paint(m, (50, 40, 40), ow=OW, shade=0.2)

    def moustache(self, c, expr):
        mx, my = self.g['mouth']
        col = (40, 32, 32)
        for side in (-1, 1):
            pts = bez3((mx + 2, my - 18), (mx + side * 18, my - 26), (mx + side * 32, my - 12), (mx + side * 30, my - 28))
            c.paint(c.L(pts, 9), col, ow=2.4, shade=0.2)
        c.paint(c.E(mx + 2, my - 17, 14, 8), col, ow=2.4, shade=0.2)

    def top(self, c, expr, hm):
        off = {'idle': 0, 'hit': -6, 'ko': 0}[expr]
        rot = {'idle': 0, 'hit': 6, 'ko': -16}[expr]
        layer = part_canvas(HEAD_W, HEAD_H, HEAD_PAD)
        puff = layer.blank()
        for x, y, r in ((88, 28, 26), (128, 20, 30), (168, 30, 26), (108, 36, 24), (150, 36, 24)):
            puff = ImageChops.lighter(puff, layer.E(x, y + off, r, r))
        layer.paint(puff, (255, 255, 255), ow=OW, shade=0.22)
        for x in (108, 148):
            layer.stroke(bez((x, 24 + off), (x + 4, 40 + off), (x, 56 + off)), 2.4, (200, 205, 220))
        band = layer.R(80, 46 + off, 178, 78 + off, 10)
        layer.paint(band, (245, 245, 250), ow=OW, shade=0.25)
        layer.stroke([(86, 62 + off), (172, 62 + off)], 2, (210, 212, 225))
        img = layer.img.rotate(rot, center=c.at(128, 70))
        c.img.alpha_composite(img)

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        for y in (90, 130, 170):
            for x in (cx + 8, cx + 48):
                c.paint(c.E(x, y, 6, 6), (40, 40, 50), ow=1.8, shade=0.1, hl=0.4)
        # neckerchief
        nk = ImageChops.lighter(c.R(cx - 30, 28, cx + 34, 48, 8), c.P([(cx - 4, 40), (cx + 30, 40), (cx + 18, 84)]))
        c.paint(nk, (220, 40, 50), ow=2.8, shade=0.25)
        c.stroke(bez((cx - 40, 40), (cx - 20, 70), (cx + 4, 52)), 2.6)

    def waist(self, c, m):
        w, h = self.torso_size
        # checked chef trousers
        band = ImageChops.multiply(c.R(-WIDE, h - 40, w + WIDE, h + WIDE, 0), m)
        c.fill(band, (240, 240, 240))
        for x in range(-WIDE, w + WIDE, 12):
            for y in range(h - 40, h + 12, 12):
                if (x // 12 + y // 12) % 2 == 0:
                    c.comp_mask(ImageChops.multiply(c.R(x, y, x + 12, y + 12, 0), band), (40, 40, 50))
        c.shade(band, 0.2)
        apron = ImageChops.multiply(c.R(cx_a(w) - 40, h - 90, cx_a(w) + 76, h, 12), m)
        c.paint(apron, (255, 255, 255), ow=2.8, shade=0.25)

    def leg_paint(self, c, m):
        c.paint(m, (240, 240, 240), ow=0, shade=0)
        c.outline(m, OW)
        c.fill(m, (240, 240, 240))
        for x in range(-12, LEG_W + 12, 12):
            for y in range(0, LEG_H, 12):
                if (x // 12 + y // 12) % 2 == 0:
                    c.comp_mask(ImageChops.multiply(c.R(x, y, x + 12, y + 12, 0), m), (40, 40, 50))
        c.shade(m, 0.3)


def cx_a(w):
    return w / 2


class Luchador(Fighter):
    name = 'Luchador'
    skin = SKIN_BROWN
    mask_col = (200, 40, 170)
    trim = (255, 205, 40)
    shirt = SKIN_BROWN
    sleeve = 'none'
    pants = (40, 180, 120)
    shoes = (200, 40, 170)
    build = 'muscle'
    mouth_style = {'idle': 'grin'}

    def ear(self, c):
        x, y, rx, ry = self.g['ear']
        c.paint(c.E(x, y, rx, ry), self.mask_col, ow=3.0, shade=0.25)

    def back(self, c, expr):
        # laces at the back of the mask
        for i, y in enumerate((120, 140, 160)):
            c.stroke([(44, y), (30, y + 10 + i * 2)], 3.2, (255, 255, 255))
            c.stroke([(44, y), (30, y + 10 + i * 2)], 1.0)

    def skull(self, c, expr):
        hm = head_mask(c, self.g)
        c.paint(hm, self.mask_col, ow=OW, shade=0, depth=14)
        g = self.g
        # central gold stripe from crown to nose
        stripe = ImageChops.multiply(hm, c.P(bez((118, 40), (178, 80), (214, 140)) + bez((214, 160), (160, 80), (96, 52))))
        c.fill(stripe, self.trim)
        # flames around the eyes
        (nx, ny), (fx, fy) = g['eyeN'], g['eyeF']
        fl = c.P([(nx - 30, ny + 22), (nx - 40, ny - 10), (nx - 24, ny - 4), (nx - 26, ny - 34), (nx - 8, ny - 18),
                  (nx + 2, ny - 44), (nx + 14, ny - 20), (fx - 4, fy - 40), (fx + 6, fy - 22), (fx + 20, fy - 30),
                  (fx + 18, fy + 20), (nx + 20, ny + 30)])
        fl = ImageChops.multiply(fl, hm)
        c.outline(fl, 2.2)
        c.fill(fl, self.trim)
        c.shade(hm, 0.25, depth=14)
        # white eye holes
        for x, y, rx, ry in ((nx, ny, 22, 24), (fx, fy, 15, 22)):
            c.paint(ImageChops.multiply(c.E(x, y, rx, ry), hm), (255, 255, 255), ow=2.4, shade=0.1)
            c.comp_mask(c.E(x, y, rx - 5, ry - 5), self.skin)
        # mouth hole
        mx, my = g['mouth']
        mh = c.E(mx - 2, my + 4, 32, 26)
        c.paint(ImageChops.multiply(mh, c.dilate(hm, 1)), (255, 255, 255), ow=2.4, shade=0)
        c.comp_mask(c.E(mx - 2, my + 4, 27, 21), self.skin)
        return hm

    def face(self, c, expr, hm):
        g = self.g
        cheek_fx(c, g, expr, self.skin, self.blush, 0.0)
        mouth(c, g, expr, None, self.mouth_style)
        nose(c, g, self.mask_col, 1.0)
        eyes(c, g, expr, self.eye_style)
        brows(c, g, expr, None)

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        c.stroke(bez((cx + 4, 106), (cx + 30, 122), (cx + 66, 104)), 2.6, darker(self.skin, 0.4))
        c.stroke([(cx + 30, 140), (cx + 30, 200)], 2.4, darker(self.skin, 0.35))
        for y in (150, 176):
            c.stroke([(cx + 10, y), (cx + 50, y)], 2.2, darker(self.skin, 0.3))
        c.paint(c.E(cx + 52, 110, 4, 4), darker(self.skin, 0.3), ow=0, shade=0)
        # neck part of the mask collar
        c.paint(ImageChops.multiply(c.R(cx - 24, 0, cx + 26, 40, 10), c.full()), self.mask_col, ow=3, shade=0.2)

    def waist(self, c, m):
        w, h = self.torso_size
        band = ImageChops.multiply(c.R(-WIDE, h - 54, w + WIDE, h + WIDE, 0), m)
        c.paint(band, self.pants, ow=2.8, shade=0.25)
        c.paint(ImageChops.multiply(c.R(-WIDE, h - 60, w + WIDE, h - 46, 0), m), self.trim, ow=2.5, shade=0.2)
        c.paint(c.P(star_pts(w / 2 + 30, h - 26, 14, 6)), self.trim, ow=2.2, shade=0.2)

    def hand_extra(self, c):
        wrap = c.R(22, 6, 68, 26, 6)
        c.paint(wrap, (250, 250, 250), ow=2.6, shade=0.2)
        c.stroke([(24, 16), (66, 12)], 1.5, (190, 190, 190))

    def leg_paint(self, c, m):
        c.paint(m, self.pants, ow=OW, shade=0.3, hl=0.2)
        c.stroke([(24, 20), (24, 170)], 5, self.trim)

    def shoe(self, c):
        boot = ImageChops.lighter(c.R(10, 140, 60, 208, 14), c.E(50, 196, 17, 15))
        c.paint(boot, self.shoes, ow=OW, shade=0.3, hl=0.3)
        for y in (150, 164, 178):
            c.stroke([(20, y), (50, y + 4)], 2.4, (255, 255, 255))
        c.paint(c.R(10, 204, 66, 214, 4), (40, 40, 50), ow=2.4, shade=0)


class Punk(Fighter):
    name = 'Punk'
    skin = (250, 218, 200)
    eye_style = {'lids': (120, 70, 160)}
    mouth_style = {'idle': 'sneer'}
    shirt = (35, 35, 40)
    sleeve = 'long'
    pants = (60, 80, 130)
    shoes = (30, 30, 30)
    hair = (80, 230, 60)
    brow_w = 6

    def skin_detail(self, c, expr, hm):
        # shaved sides
        side = ImageChops.multiply(hm, c.E(96, 96, 60, 46))
        c.comp_mask(c.blur(side, 2), (120, 120, 150), 0.22)
        # lightning tattoo near the ear
        c.stroke([(82, 176), (92, 186), (84, 190), (96, 202)], 2.6, (70, 90, 200))

    def ear(self, c):
        super().ear(c)
        x, y, rx, ry = self.g['ear']
        for dy in (-10, 4, 16):
            ring = ImageChops.subtract(c.E(x - rx + 3, y + dy, 5.5, 5.5), c.E(x - rx + 3, y + dy, 3, 3))
            c.paint(ring, (220, 225, 235), ow=1.2, shade=0)

    def face(self, c, expr, hm):
        super().face(c, expr, hm)
        g = self.g
        (nx, ny) = g['eyeF']
        # eyebrow ring, nose ring, lip stud
        r = ImageChops.subtract(c.E(nx + 10, ny - 26, 5.5, 5.5), c.E(nx + 10, ny - 26, 3, 3))
        c.paint(r, (220, 225, 235), ow=1.2, shade=0)
        x, y, rx, ry = g['nose']
        r = ImageChops.subtract(c.E(x + 2, y + ry, 6, 6), c.E(x + 2, y + ry, 3.2, 3.2))
        r = ImageChops.subtract(r, c.R(x - 10, y + ry - 8, x + 12, y + ry - 1, 0))
        c.paint(r, (220, 225, 235), ow=1.2, shade=0)
        mx, my = g['mouth']
        c.paint(c.E(mx - 4, my + 12, 3.2, 3.2), (220, 225, 235), ow=1.2, shade=0, hl=0.5)

    def top(self, c, expr, hm):
        # mohawk: a row of spikes along the crown
        base = [(54, 112), (64, 70), (96, 44), (140, 40), (180, 54), (204, 84)]
        tips = [(8, 64), (36, 20), (84, -4), (136, -8), (186, 6), (226, 40)]
        droop = {'idle': 0, 'hit': 8, 'ko': 26}[expr]
        poly = [(202, 92)]
        for i in range(len(tips)):
            bx, by = base[i]
            tx, ty = tips[i]
            tx += droop * (0.3 + i * 0.1)
            ty += droop
            poly += [(bx - 4, by + 4), (tx, ty), (bx + 10, by + 2)]
        poly += [(60, 118), (120, 74)]
        sp = c.P(poly)
        sp = ImageChops.lighter(sp, ImageChops.multiply(c.dilate(hm, 2), c.E(128, 66, 70, 24, rot=15)))
        c.paint(sp, self.hair, ow=OW, shade=0.3, hl=0.2)
        for i in range(len(tips) - 1):
            bx, by = base[i]
            c.stroke(bez((bx + 6, by), ((bx + tips[i][0]) / 2 + 8, (by + tips[i][1]) / 2 + droop / 2), (tips[i][0] + 10, tips[i][1] + 10 + droop)), 2.0, darker(self.hair, 0.3))

    def torso_extra(self, c, m):
        w, h = self.torso_size
        cx = w / 2
        # white tee under open leather jacket
        tee = ImageChops.multiply(m, c.P([(cx - 6, 30), (cx + 60, 30), (cx + 60, h), (cx - 6, h)]))
        c.paint(tee, (235, 235, 240), ow=2.5, shade=0.25)
        c.paint(c.E(cx + 26, 120, 20, 20), (230, 40, 60), ow=2.4, shade=0.1)
        c.stroke([(cx + 16, 110), (cx + 36, 130)], 3, (255, 255, 255))
        c.stroke([(cx + 36, 110), (cx + 16, 130)], 3, (255, 255, 255))
        # studs on shoulders
        for x, y in ((cx - 56, 52), (cx - 40, 44), (cx - 24, 40), (cx + 70, 50), (cx + 80, 62)):
            c.paint(c.P([(x - 6, y + 4), (x, y - 10), (x + 6, y + 4)]), (220, 225, 235), ow=1.6, shade=0.2)
        # zipper line
        c.stroke([(cx - 8, 40), (cx - 8, h - 50)], 2.4, (200, 200, 210))

    def leg_paint(self, c, m):
        c.paint(m, self.pants, ow=OW, shade=0.3, hl=0.1)
        # ripped knee
        rip = c.P([(22, 96), (34, 90), (50, 98), (46, 110), (28, 112)])
        c.paint(rip, self.skin, ow=2.0, shade=0.2)
        for y in (96, 103, 110):
            c.stroke([(24, y), (48, y)], 1.6, (235, 235, 240))

    def shoe(self, c):
        m = ImageChops.lighter(c.R(10, 150, 60, 212, 14), c.E(50, 198, 18, 15))
        c.paint(m, self.shoes, ow=OW, shade=0.3, hl=0.3)
        c.paint(c.R(8, 204, 66, 216, 3), (240, 240, 240), ow=2.4, shade=0.1)
        for y in (160, 172, 184):
            c.stroke([(22, y), (44, y + 3)], 2.2, (230, 40, 60))


class Sumo(Fighter):
    name = 'Sumo'
    skin = (252, 204, 164)
    blush_a = 0.45
    eye_style = {'squint': 0.75}
    shirt = (252, 204, 164)
    sleeve = 'none'
    pants = (252, 204, 164)
    shoes = (252, 204, 164)
    build = 'round'
    torso_size = (250, 270)
    geom = dict(cx=126, cy=148, rx=94, ry=84, jaw=(146, 188, 76, 46), ear=(52, 152, 14, 18),
                eyeN=(152, 126), eyeF=(196, 124), nose=(210, 156, 17, 14), mouth=(180, 198),
                cheek=(150, 170))
    brow_w = 9

    def top(self, c, expr, hm):
        hair = ImageChops.multiply(c.dilate(hm, 2), c.P(bez3((0, 130), (60, 120), (120, 66), (256, 90)) + [(256, -WIDE), (0, -WIDE)]))
        c.paint(hair, (30, 30, 45), ow=OW, shade=0.2, hl=0.25)
        # top-knot folded forward
        tk = c.L(bez((112, 66), (120, 38), (158, 40)), 20)
        c.paint(tk, (30, 30, 45), ow=OW, shade=0.2, hl=0.3)
        c.paint(c.R(110, 52, 128, 70, 4), (250, 250, 250), ow=2.2, shade=0.1)

    def outfit(self, c, m):
        c.paint(m, self.skin, ow=OW, shade=0.3, depth=24)
        w, h = self.torso_size
        cx = w / 2
        c.stroke(bez((cx + 20, 100), (cx + 60, 118), (cx + 100, 96)), 2.8, darker(self.skin, 0.35))
        c.stroke(bez((cx + 50, 176), (cx + 80, 196), (cx + 110, 170)), 2.6, darker(self.skin, 0.3))
        c.paint(c.E(cx + 72, 180, 4, 4), darker(self.skin, 0.3), ow=0, shade=0)

    def waist(self, c, m):
        w, h = self.torso_size
        band = ImageChops.multiply(c.R(-WIDE, h - 62, w + WIDE, h + WIDE, 0), m)
        c.paint(band, (70, 60, 150), ow=2.8, shade=0.3)
        c.comp_mask(ImageChops.multiply(c.L([(20, h - 40), (w - 14, h - 44)], 2.5), band), (110, 100, 200))
        front = c.R(w / 2 + 50, h - 62, w / 2 + 84, h, 6)
        c.paint(ImageChops.multiply(front, m), (70, 60, 150), ow=2.4, shade=0.3)

    def skel(self):
        d = super().skel()
        w, h = self.torso_size
        d['hip_right'] = (w / 2 + 30, h - 30)
        d['hip_left'] = (w / 2 - 28, h - 30)
        return d

    def leg_paint(self, c, m):
        c.paint(m, self.skin, ow=OW, shade=0.3, hl=0.2)
        c.stroke(bez((46, 100), (56, 110), (48, 122)), 2.4, darker(self.skin, 0.3))
        top = ImageChops.multiply(c.dilate(m, 1), c.R(-WIDE, 0, 70 + WIDE, 50, 0))
        c.paint(top, (70, 60, 150), ow=2.6, shade=0.3)

    def shoe(self, c):
        m = ImageChops.lighter(c.R(10, 176, 62, 212, 14), c.E(50, 200, 17, 12))
        c.paint(m, self.skin, ow=OW, shade=0.3)
        for x in (48, 56, 63):
            c.stroke([(x, 200), (x, 210)], 1.8, darker(self.skin, 0.35))


class Robot(Fighter):
    name = 'Robot'
    skin = (180, 195, 215)
    metal = (175, 190, 212)
    shirt = (90, 110, 140)
    sleeve = 'none'
    arm_color = (170, 185, 205)
    hand_color = (200, 210, 225)
    pants = (110, 125, 150)
    shoes = (70, 80, 100)
    geom = dict(cheek=(150, 168), mouth=(178, 192))

    def head(self, expr):
        c = part_canvas(HEAD_W, HEAD_H, HEAD_PAD)
        m = self.metal
        # antenna
        bend = {'idle': 0, 'hit': 14, 'ko': 30}[expr]
        c.paint(c.L([(112, 46), (110 + bend * 0.3, 22), (108 + bend, 12 + bend * 0.3)], 6), (120, 130, 150), ow=2.6, shade=0)
        c.paint(c.E(108 + bend, 10 + bend * 0.3, 10, 10), (255, 70, 80) if expr != 'ko' else (120, 60, 70), ow=2.6, shade=0.2, hl=0.6)
        # ear disc
        c.paint(c.E(56, 144, 20, 26), (130, 145, 170), ow=OW, shade=0.3)
        c.paint(c.E(56, 144, 9, 12), (90, 100, 125), ow=2.0, shade=0)
        hm = c.R(50, 44, 214, 226, 44)
        if expr == 'hit':
            # dent where the slap landed
            hm = ImageChops.subtract(hm, c.E(226, 170, 20, 30))
        c.paint(hm, m, ow=OW, shade=0, depth=14, color2=(205, 215, 232))
        c.fill(hm, (0, 0, 0, 0))
        c.shade(hm, 0.3, depth=16)
        c.highlight(hm, 0.5, pos=(0.3, 0.14), size=(0.2, 0.06))
        # panel lines and bolts
        c.stroke([(50, 96), (106, 96)], 2.2, (120, 130, 155))
        for x, y in ((66, 60), (66, 210), (200, 210), (96, 214)):
            c.paint(c.E(x, y, 5, 5), (140, 150, 175), ow=1.8, shade=0.2, hl=0.5)
        # visor
        vis = c.R(108, 88, 226, 146, 22)
        c.paint(vis, (30, 40, 70), ow=OW, shade=0, color2=(50, 70, 110))
        c.comp_mask(ImageChops.multiply(c.L([(124, 96), (150, 96)], 5), vis), (255, 255, 255), 0.3)
        glow = (80, 240, 255) if expr == 'idle' else ((255, 150, 60) if expr == 'hit' else (255, 60, 80))
        eyes_m = c.blank()
        if expr == 'idle':
            eyes_m = ImageChops.lighter(c.R(140, 106, 166, 128, 9), c.R(184, 106, 204, 128, 8))
        elif expr == 'hit':
            eyes_m = ImageChops.lighter(c.L([(142, 106), (162, 117), (142, 128)], 6), c.L([(204, 106), (186, 117), (204, 128)], 6))
        else:
            for x in (152, 194):
                eyes_m = ImageChops.lighter(eyes_m, c.L([(x - 10, 106), (x + 10, 128)], 5.5))
                eyes_m = ImageChops.lighter(eyes_m, c.L([(x + 10, 106), (x - 10, 128)], 5.5))
        c.comp_mask(c.blur(eyes_m, 4), glow, 0.8)
        c.comp_mask(eyes_m, glow)
        c.comp_mask(ImageChops.multiply(eyes_m, c.blur(eyes_m, 1)), (255, 255, 255), 0.5)
        # cheek light
        x, y = self.g['cheek']
        if expr == 'hit':
            cheek_fx(c, self.g, 'hit', m)
            for a in (0, 70, 140, 220, 290):
                r = math.radians(a)
                c.stroke([(x + 8 * math.cos(r), y + 8 * math.sin(r)), (x + 20 * math.cos(r), y + 20 * math.sin(r))], 2.2, (255, 230, 80))
        else:
            c.paint(c.E(x - 4, y + 6, 12, 8), (255, 140, 170), ow=2.0, shade=0, hl=0.4)
        # mouth grille
        mx, my = self.g['mouth']
        if expr == 'idle':
            gm = c.R(mx - 28, my - 8, mx + 26, my + 14, 8)
            c.paint(gm, (60, 70, 95), ow=2.8, shade=0)
            for gx in range(int(mx - 18), int(mx + 24), 9):
                c.stroke([(gx, my - 4), (gx, my + 10)], 2.8, (150, 165, 190))
        elif expr == 'hit':
            gm = c.R(mx - 30, my - 12, mx + 24, my + 32, 12)
            c.paint(gm, (40, 20, 30), ow=2.8, shade=0)
            c.comp_mask(ImageChops.multiply(c.E(mx - 2, my + 28, 18, 10), gm), (255, 90, 60))
            for gx in range(int(mx - 22), int(mx + 20), 10):
                c.stroke([(gx, my - 10), (gx + 2, my - 2)], 3, (150, 165, 190))
        else:
            gm = c.R(mx - 28, my - 8, mx + 26, my + 14, 8)
            c.paint(gm, (60, 70, 95), ow=2.8, shade=0)
            zz = [(mx - 22 + i * 7, my + (3 if i % 2 else -3)) for i in range(7)]
            c.stroke(zz, 3, (255, 90, 90))
            # spring popping out like a tongue
            sp = [(mx + 6 + 4 * math.sin(i * 1.3), my + 12 + i * 2.2) for i in range(12)]
            c.stroke(sp, 3.4, (120, 130, 150))
            c.paint(c.E(mx + 6, my + 40, 6, 6), (255, 90, 90), ow=2.0, shade=0.2)
        # extras
        if expr == 'hit':
            drop(c, 70, 64, 7, (120, 200, 255))
            for (px, py, rot) in ((234, 206, 30), (222, 236, -20)):
                bolt = c.R(px - 6, py - 3, px + 6, py + 3, 2)
                c.paint(bolt.rotate(rot, center=c.at(px, py)), (200, 210, 225), ow=2.0, shade=0.2)
            for a in (-40, -10, 20):
                r = math.radians(a)
                x0, y0 = 232 + 6 * math.cos(r), 150 + 30 * math.sin(r)
                c.stroke([(x0, y0), (x0 + 14 * math.cos(r), y0 + 14 * math.sin(r))], 3.5, (255, 255, 255))
        elif expr == 'ko':
            for i, (sx, sy) in enumerate(((40, 60), (60, 36), (84, 26))):
                c.comp_mask(c.blur(c.E(sx, sy, 12 + i * 3, 10 + i * 3), 3), (120, 120, 130), 0.6)
            small_star(c, 214, 46, 8, rot=-100)
        return c

    def neck(self, c):
        w, h = self.torso_size
        cx = w / 2
        m = c.R(cx - 20, 0, cx + 22, 60, 6)
        c.paint(m, (120, 130, 150), ow=3.0, shade=0.25)
        for y in (10, 22, 34):
            c.stroke([(cx - 18, y), (cx + 20, y)], 2.2, (80, 90, 110))

    def outfit(self, c, m):
        c.paint(m, self.shirt, ow=OW, shade=0, color2=(120, 140, 170))
        c.shade(m, 0.3, depth=20)
        w, h = self.torso_size
        cx = w / 2
        panel = c.R(cx - 10, 70, cx + 66, 150, 14)
        c.paint(panel, (60, 75, 105), ow=2.8, shade=0)
        c.paint(c.E(cx + 28, 104, 18, 18), (80, 240, 255), ow=2.4, shade=0.15, hl=0.5)
        for i, col in enumerate(((255, 80, 90), (255, 210, 60), (90, 230, 120))):
            c.paint(c.E(cx + 4 + i * 24, 136, 5, 5), col, ow=1.6, shade=0)
        for x, y in ((cx - 44, 60), (cx + 70, 62), (cx - 44, 190), (cx + 62, 190)):
            c.paint(c.E(x, y, 5, 5), (170, 185, 205), ow=1.6, shade=0.2, hl=0.5)

    def waist(self, c, m):
        w, h = self.torso_size
        band = ImageChops.multiply(c.R(-WIDE, h - 46, w + WIDE, h + WIDE, 0), m)
        c.paint(band, (70, 80, 100), ow=2.6, shade=0.25)
        for x in range(10, w, 22):
            c.comp_mask(ImageChops.multiply(c.L([(x, h - 42), (x, h - 6)], 2.0), band), (50, 58, 75))

    def arm_extra(self, c, which):
        # joint rings
        c.paint(c.E(30, 24 if which == 'upper' else 22, 16, 10), (110, 120, 140), ow=2.4, shade=0.2)
        for y in (60, 90):
            c.stroke([(14, y), (46, y)], 2.2, (120, 130, 150))

    def hand_extra(self, c):
        for x, y in ((34, 22), (56, 22)):
            c.paint(c.E(x, y, 3.5, 3.5), (130, 140, 160), ow=1.2, shade=0)

    def leg_paint(self, c, m):
        c.paint(m, self.pants, ow=OW, shade=0.3, hl=0.3)
        c.paint(c.E(35, 100, 18, 12), (80, 90, 110), ow=2.4, shade=0.2)
        for y in (40, 150):
            c.stroke([(14, y), (56, y)], 2.2, (80, 90, 110))

    def shoe(self, c):
        m = ImageChops.lighter(c.R(6, 168, 64, 214, 10), c.R(30, 186, 70, 214, 8))
        c.paint(m, self.shoes, ow=OW, shade=0.3, hl=0.3)
        c.stroke([(10, 196), (64, 196)], 2.2, (110, 120, 140))


PLAYERS = [Brawler, Granny, Cowboy, Ninja]
OPPONENTS = [Bruno, Viking, Chef, Luchador, Punk, Sumo, Robot]


def size(w, h, pad):
    return [w + pad[0] + pad[2], h + pad[1] + pad[3]]


def zone(e):
    """A face zone in head-image pixels (the drawing's coordinates moved by the head's room)."""
    z = {k: int(v) for k, v in e.items()}
    z['cx'] += HEAD_PAD[0]
    z['cy'] += HEAD_PAD[1]
    return z


def build_character(cls, out_dir):
    f = cls()
    d = out_dir / f.name
    d.mkdir(parents=True, exist_ok=True)
    for expr in ('idle', 'hit', 'ko'):
        f.head(expr).save(d / f'head_{expr}.png')
    f.torso().save(d / 'torso.png')
    f.arm_upper().save(d / 'arm_upper.png')
    f.arm_lower().save(d / 'arm_lower.png')
    f.hand().save(d / 'hand.png')
    f.leg().save(d / 'leg.png')
    tw, th = f.torso_size
    sk = f.skel()
    z = f.zones()
    info = {
        'name': f.name,
        'facing': 'right',
        'parts': {
            'head': {'files': {'idle': 'head_idle.png', 'hit': 'head_hit.png', 'ko': 'head_ko.png'},
                     'size': size(HEAD_W, HEAD_H, HEAD_PAD), 'pivot': padded(f.g['neck'], HEAD_PAD)},
            'torso': {'file': 'torso.png', 'size': size(tw, th, TORSO_PAD), 'pivot': padded(sk['neck'], TORSO_PAD)},
            'arm_upper': {'file': 'arm_upper.png', 'size': size(ARM_W, ARM_H, ARM_PAD), 'pivot': padded((30, 24), ARM_PAD)},
            'arm_lower': {'file': 'arm_lower.png', 'size': size(ARM_W, ARM_H, ARM_PAD), 'pivot': padded((30, 22), ARM_PAD)},
            'hand': {'file': 'hand.png', 'size': size(HAND_W, HAND_H, HAND_PAD), 'pivot': padded((45, 12), HAND_PAD)},
            'leg': {'file': 'leg.png', 'size': size(LEG_W, LEG_H, LEG_PAD), 'pivot': padded((35, 20), LEG_PAD)},
        },
        'skeleton': {
            'neck': padded(sk['neck'], TORSO_PAD),
            'shoulder_right': padded(sk['shoulder_right'], TORSO_PAD),
            'shoulder_left': padded(sk['shoulder_left'], TORSO_PAD),
            'elbow': padded((30, 126), ARM_PAD),
            'wrist': padded((30, 126), ARM_PAD),
            'hip_right': padded(sk['hip_right'], TORSO_PAD),
            'hip_left': padded(sk['hip_left'], TORSO_PAD),
        },
        'draw_order': ['arm_left', 'leg_left', 'leg_right', 'torso', 'head', 'arm_right'],
        'face_zones': {
            'perfect': zone(z['perfect']),
            'medium': zone(z['medium']),
            'bad': [zone(e) for e in z['bad']],
            'missed': zone(z['missed']),
        },
    }
    (d / 'character.json').write_text(json.dumps(info, indent=2) + '\n')
    return f.name


def generate(out_root, only=None):
    out = out_root / 'Characters'
    out.mkdir(parents=True, exist_ok=True)
    for cls in PLAYERS + OPPONENTS:
        if only and cls.name not in only:
            continue
        print('  character', cls.name)
        build_character(cls, out)
    index = {'players': [c.name for c in PLAYERS], 'opponents': [c.name for c in OPPONENTS]}
    (out / 'index.json').write_text(json.dumps(index, indent=2) + '\n')

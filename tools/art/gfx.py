"""Small vector-ish drawing kit used by generate_art.py.

Everything is drawn on an oversampled canvas (SCALE x the final size) and
downsampled with LANCZOS on save, which gives clean anti-aliased edges.
All coordinates passed to Canvas methods are in FINAL pixels.

Cartoon look: every painted shape can get a thick dark outline (a dilated
copy of its mask drawn underneath), a soft shadow crescent on the side away
from the light (light comes from the top-left) and an optional soft highlight.
"""
import math
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SCALE = 4
INK = (40, 24, 34, 255)          # outline colour used everywhere
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def rgba(c, a=None):
    if isinstance(c, str):
        c = c.lstrip('#')
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
    c = tuple(c)
    if len(c) == 3:
        c = c + (255,)
    if a is not None:
        c = c[:3] + (a,)
    return c


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def darker(c, t=0.35):
    return mix(c, (30, 10, 40, rgba(c)[3]), t)


def lighter(c, t=0.35):
    return mix(c, (255, 255, 240, rgba(c)[3]), t)


def bez(p0, p1, p2, n=24):
    """Quadratic bezier points."""
    pts = []
    for i in range(n + 1):
        t = i / n
        x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0]
        y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]
        pts.append((x, y))
    return pts


def bez3(p0, p1, p2, p3, n=30):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
        y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
        pts.append((x, y))
    return pts


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90.0, jitter=None):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        if jitter is not None:
            r *= jitter[i % len(jitter)]
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def font(size, path=FONT_BOLD):
    return ImageFont.truetype(path, int(size))


class Canvas:
    def __init__(self, w, h, scale=SCALE, bg=None, origin=(0, 0)):
        # origin: where the drawing's (0, 0) lands on the canvas, in final pixels, so one
        # drawing can be laid on a bigger canvas (a taller portrait picture) unchanged.
        self.w, self.h, self.s = int(w), int(h), scale
        self.ox, self.oy = origin
        self.size = (self.w * scale, self.h * scale)
        self.img = Image.new('RGBA', self.size, rgba(bg) if bg else (0, 0, 0, 0))

    # ----- mask constructors (final-pixel coordinates) -----
    def at(self, x, y):
        """Where drawing point (x, y) lies on the oversampled image (for rotate centres)."""
        return ((x + self.ox) * self.s, (y + self.oy) * self.s)

    def blank(self):
        return Image.new('L', self.size, 0)

    def _pts(self, pts):
        s, ox, oy = self.s, self.ox, self.oy
        return [((x + ox) * s, (y + oy) * s) for x, y in pts]

    def E(self, cx, cy, rx, ry=None, rot=0.0):
        ry = rx if ry is None else ry
        m = self.blank()
        d = ImageDraw.Draw(m)
        if rot == 0:
            s = self.s
            cx, cy = cx + self.ox, cy + self.oy
            d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=255)
        else:
            a = math.radians(rot)
            pts = []
            for i in range(90):
                t = 2 * math.pi * i / 90
                x, y = rx * math.cos(t), ry * math.sin(t)
                pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
            d.polygon(self._pts(pts), fill=255)
        return m

    def P(self, pts):
        m = self.blank()
        ImageDraw.Draw(m).polygon(self._pts(pts), fill=255)
        return m

    def R(self, x0, y0, x1, y1, r):
        m = self.blank()
        s, ox, oy = self.s, self.ox, self.oy
        ImageDraw.Draw(m).rounded_rectangle([(x0 + ox) * s, (y0 + oy) * s, (x1 + ox) * s, (y1 + oy) * s],
                                            radius=r * s, fill=255)
        return m

    def L(self, pts, w):
        """Thick polyline with round caps and joints."""
        m = self.blank()
        d = ImageDraw.Draw(m)
        sp = self._pts(pts)
        ws = w * self.s
        d.line(sp, fill=255, width=int(round(ws)), joint='curve')
        for x, y in sp:
            d.ellipse([x - ws / 2, y - ws / 2, x + ws / 2, y + ws / 2], fill=255)
        return m

    def T(self, text, x, y, size, anchor='mm', path=FONT_BOLD, spacing=0):
        m = self.blank()
        f = font(size * self.s, path)
        ImageDraw.Draw(m).text(((x + self.ox) * self.s, (y + self.oy) * self.s), text, font=f, fill=255, anchor=anchor)
        return m

    def full(self):
        return Image.new('L', self.size, 255)

    # ----- compositing -----
    def comp_mask(self, m, color, alpha=1.0):
        color = rgba(color)
        a = color[3] / 255.0 * alpha
        if a <= 0:
            return
        bbox = m.getbbox()
        if not bbox:
            return
        mc = m.crop(bbox)
        if a < 0.999:
            mc = mc.point(lambda v: int(v * a))
        layer = Image.new('RGBA', mc.size, color[:3] + (255,))
        layer.putalpha(mc)
        self.img.alpha_composite(layer, (bbox[0], bbox[1]))

    def comp_image(self, im, m=None, dest=(0, 0)):
        """Composite an RGBA image (canvas sized) optionally clipped by mask m."""
        if m is not None:
            a = ImageChops.multiply(im.getchannel('A'), m)
            im = im.copy()
            im.putalpha(a)
        self.img.alpha_composite(im, dest)

    def dilate(self, m, r):
        """Grow a mask by about r final pixels (round corners)."""
        rs = r * self.s
        bbox = m.getbbox()
        if not bbox:
            return m
        pad = int(rs * 2 + 4)
        box = (max(0, bbox[0] - pad), max(0, bbox[1] - pad),
               min(self.size[0], bbox[2] + pad), min(self.size[1], bbox[3] + pad))
        c = m.crop(box).filter(ImageFilter.GaussianBlur(rs / 1.75))
        c = c.point(lambda v: 255 if v > 10 else 0)
        out = self.blank()
        out.paste(c, box[:2])
        return out

    def blur(self, m, r):
        return m.filter(ImageFilter.GaussianBlur(r * self.s))

    def shift(self, m, dx, dy):
        out = self.blank()
        out.paste(m, (int(dx * self.s), int(dy * self.s)))
        return out

    def outline(self, m, width=3.0, color=INK):
        if width > 0:
            self.comp_mask(self.dilate(m, width), color)

    def fill(self, m, color, color2=None, vertical=True):
        if color2 is None:
            self.comp_mask(m, color)
            return
        bbox = m.getbbox()
        if not bbox:
            return
        grad = gradient_image((bbox[2] - bbox[0], bbox[3] - bbox[1]), color, color2, vertical)
        mc = ImageChops.multiply(m.crop(bbox), grad.getchannel('A'))
        grad.putalpha(mc)
        self.img.alpha_composite(grad, (bbox[0], bbox[1]))

    def shade(self, m, amount=0.28, depth=None, color=None, soft=None, base=None):
        """Dark crescent along the bottom-right edge of mask m."""
        if amount <= 0:
            return
        bbox = m.getbbox()
        if not bbox:
            return
        bw = (bbox[2] - bbox[0]) / self.s
        bh = (bbox[3] - bbox[1]) / self.s
        d = depth if depth is not None else max(2.0, min(bw, bh) * 0.16)
        sh = ImageChops.subtract(m, self.shift(m, -d * 0.8, -d))
        sh = self.blur(sh, soft if soft is not None else d * 0.45)
        sh = ImageChops.multiply(sh, m)
        col = color if color is not None else (60, 20, 70)
        self.comp_mask(sh, col, amount)

    def highlight(self, m, amount=0.35, color=(255, 255, 255), pos=(0.32, 0.26), size=(0.22, 0.14)):
        bbox = m.getbbox()
        if not bbox or amount <= 0:
            return
        s = self.s
        x0, y0, x1, y1 = [v / s for v in bbox]
        x0, x1, y0, y1 = x0 - self.ox, x1 - self.ox, y0 - self.oy, y1 - self.oy
        w, h = x1 - x0, y1 - y0
        hm = self.E(x0 + w * pos[0], y0 + h * pos[1], w * size[0], h * size[1], rot=-25)
        hm = self.blur(hm, min(w, h) * 0.06)
        hm = ImageChops.multiply(hm, m)
        self.comp_mask(hm, color, amount)

    def paint(self, m, color, ow=3.0, oc=INK, shade=0.28, hl=0.0, color2=None, depth=None):
        self.outline(m, ow, oc)
        self.fill(m, color, color2)
        self.shade(m, shade, depth)
        if hl:
            self.highlight(m, hl)
        return m

    def stroke(self, pts, w, color=INK):
        m = self.L(pts, w)
        self.comp_mask(m, color)
        return m

    def text(self, text, x, y, size, color, ow=0, oc=INK, anchor='mm', path=FONT_BOLD):
        m = self.T(text, x, y, size, anchor, path)
        self.outline(m, ow, oc)
        self.fill(m, color)
        return m

    def soft_shadow(self, m, dx=0, dy=6, r=6, alpha=0.35):
        sm = self.blur(self.shift(m, dx, dy), r)
        self.comp_mask(sm, (20, 10, 30), alpha)

    # ----- output -----
    def result(self):
        if self.s == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.LANCZOS)

    def save(self, path, opaque=False):
        im = self.result()
        if opaque:
            im = im.convert('RGB')
        path.parent.mkdir(parents=True, exist_ok=True)
        im.save(path, optimize=True)
        return im


def gradient_image(size, c1, c2, vertical=True):
    """RGBA image with a linear gradient from c1 to c2."""
    import numpy as np
    w, h = size
    c1, c2 = rgba(c1), rgba(c2)
    n = h if vertical else w
    t = np.linspace(0.0, 1.0, max(n, 1))[:, None]
    row = np.array(c1, float)[None, :] * (1 - t) + np.array(c2, float)[None, :] * t
    row = row.round().astype('uint8')
    if vertical:
        arr = np.repeat(row[:, None, :], w, axis=1)
    else:
        arr = np.repeat(row[None, :, :], h, axis=0)
    return Image.fromarray(arr, 'RGBA')


def multi_gradient(size, stops, vertical=True):
    """stops: list of (t, colour)."""
    import numpy as np
    w, h = size
    n = h if vertical else w
    t = np.linspace(0.0, 1.0, n)
    cols = np.zeros((n, 4))
    ts = [s[0] for s in stops]
    cs = [rgba(s[1]) for s in stops]
    for ch in range(4):
        cols[:, ch] = np.interp(t, ts, [c[ch] for c in cs])
    cols = cols.round().astype('uint8')
    if vertical:
        arr = np.repeat(cols[:, None, :], w, axis=1)
    else:
        arr = np.repeat(cols[None, :, :], h, axis=0)
    return Image.fromarray(arr, 'RGBA')


def radial_glow(size, cx, cy, r, color, alpha=1.0, power=1.6):
    """RGBA glow image with alpha fading from centre."""
    import numpy as np
    w, h = size
    yy, xx = np.mgrid[0:h, 0:w].astype('float32')
    d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2) / r
    a = np.clip(1.0 - d, 0, 1) ** power * alpha
    c = rgba(color)
    arr = np.zeros((h, w, 4), 'uint8')
    arr[..., 0], arr[..., 1], arr[..., 2] = c[0], c[1], c[2]
    arr[..., 3] = (a * 255).astype('uint8')
    return Image.fromarray(arr, 'RGBA')


def comic_text(text, size, top, bottom, ow=None, rot=0.0, shear=0.12, shadow=6, outer=None,
               path=FONT_BOLD, scale=SCALE, spacing=0.0, bounce=0.0):
    """Chunky cartoon lettering: gradient fill, shine, thick outline, drop shadow.
    Returns an RGBA image at final resolution."""
    ow = ow if ow is not None else max(3.0, size * 0.09)
    f = font(size * scale, path)
    # layout letters one by one so they can bounce and tilt
    letters = []
    x = 0.0
    for i, ch in enumerate(text):
        bb = f.getbbox(ch)
        adv = f.getlength(ch)
        dy = (math.sin(i * 1.7) * bounce * size * scale) if bounce else 0
        letters.append((ch, x, dy, (i % 2 * 2 - 1) * bounce * 14))
        x += adv + spacing * size * scale
    asc, desc = f.getmetrics()
    pad = int((ow * 2 + shadow + size * 0.2) * scale + bounce * size * scale)
    w = int(x) + pad * 2
    h = asc + desc + pad * 2
    mask = Image.new('L', (w, h), 0)
    for ch, lx, dy, tilt in letters:
        lm = Image.new('L', (w, h), 0)
        ImageDraw.Draw(lm).text((pad + lx, pad + dy), ch, font=f, fill=255)
        if tilt:
            bb = lm.getbbox()
            if bb:
                lm = lm.rotate(tilt, resample=Image.BICUBIC, center=((bb[0] + bb[2]) / 2, (bb[1] + bb[3]) / 2))
        mask = ImageChops.lighter(mask, lm)
    if shear:
        mask = mask.transform(mask.size, Image.AFFINE, (1, shear, -shear * h / 2, 0, 1, 0), resample=Image.BICUBIC)
    c = Canvas(w // scale + 1, h // scale + 1, scale)
    m = Image.new('L', c.size, 0)
    m.paste(mask, (0, 0))
    if outer:
        om = c.dilate(m, ow * 2.0)
        c.soft_shadow(om, 0, shadow, 2, 0.45)
        c.comp_mask(om, outer)
        c.outline(om, 2.5)
        c.comp_mask(om, outer)
    else:
        c.soft_shadow(c.dilate(m, ow), 0, shadow, 1.5, 0.5)
    c.outline(m, ow)
    c.fill(m, top, bottom)
    # shine on the upper half of the letters
    bb = m.getbbox()
    if bb:
        y0, y1 = bb[1] / scale, bb[3] / scale
        shine = ImageChops.multiply(m, c.R(0, y0, c.w, y0 + (y1 - y0) * 0.42, 0))
        c.comp_mask(shine, (255, 255, 255), 0.28)
        # inner dark line near bottom for depth
        inner = ImageChops.subtract(m, c.shift(m, 0, -size * 0.06))
        c.comp_mask(inner, darker(bottom, 0.45), 0.7)
    im = c.result()
    if rot:
        im = im.rotate(rot, resample=Image.BICUBIC, expand=True)
    bb = im.getbbox()
    return im.crop(bb) if bb else im


def fit(im, w, h, pad=4):
    """Centre an image inside a w x h transparent canvas, shrinking if needed."""
    sc = min((w - pad * 2) / im.width, (h - pad * 2) / im.height, 1.0)
    if sc < 1.0:
        im = im.resize((max(1, int(im.width * sc)), max(1, int(im.height * sc))), Image.LANCZOS)
    out = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    out.alpha_composite(im, ((w - im.width) // 2, (h - im.height) // 2))
    return out

#!/usr/bin/python3
"""Draws the demo studio's house-ad files: for each of the studio's other games an icon
(PNG), a full-screen interstitial (JPEG) and a three-second video (MP4, H.264 through
Debian's ffmpeg). Output goes to resources/demo/files/<project>/; run from anywhere:
    tools/demo/make_demo_files.py   (Debian's python3 with python3-pil)
The files are committed; the script is how they were made and how to remake them."""
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources", "demo", "files")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

GAMES = [
    # project, file stem, title, tagline, two background colours, accent
    (1022, "pillowbrawl", "Pillow Brawl", "Feathers will fly!", (255, 120, 150), (120, 40, 140), (255, 240, 120)),
    (1023, "goatkart", "Goat Kart Rally", "Horns down, pedal up!", (90, 200, 120), (20, 80, 60), (250, 250, 250)),
    (1024, "noodletower", "Noodle Tower", "Stack it to the sky!", (255, 190, 80), (200, 60, 40), (255, 255, 230)),
]


def font(size):
    return ImageFont.truetype(FONT, size)


def gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    px = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        px.line([(0, y), (w, y)], fill=tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3)))
    return img


def mascot(draw, cx, cy, r, accent, phase=0.0):
    """A round face with a slap mark: the studio's house style."""
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(255, 220, 180), outline=(60, 30, 20), width=max(2, r // 18))
    eye = r // 6
    for dx in (-r // 3, r // 3):
        draw.ellipse([cx + dx - eye, cy - r // 4 - eye, cx + dx + eye, cy - r // 4 + eye], fill=(40, 30, 30))
    mouth = int(r * (0.35 + 0.1 * math.sin(phase)))
    draw.arc([cx - mouth, cy, cx + mouth, cy + mouth], 10, 170, fill=(120, 30, 30), width=max(2, r // 14))
    draw.ellipse([cx + r // 3, cy + r // 12, cx + r // 3 + r // 3, cy + r // 12 + r // 4], fill=accent)


def centred(draw, y, text, size, fill, width):
    f = font(size)
    w = draw.textlength(text, font=f)
    draw.text(((width - w) / 2 + 3, y + 3), text, font=f, fill=(0, 0, 0))
    draw.text(((width - w) / 2, y), text, font=f, fill=fill)


def icon(game, path):
    _, _, title, _, top, bottom, accent = game
    img = gradient(256, 256, top, bottom)
    d = ImageDraw.Draw(img)
    mascot(d, 128, 112, 70, accent)
    centred(d, 196, title.split()[0], 34, accent, 256)
    img.save(path, optimize=True)


def interstitial(game, path):
    _, _, title, tagline, top, bottom, accent = game
    w, h = 720, 1280
    img = gradient(w, h, top, bottom)
    d = ImageDraw.Draw(img)
    centred(d, 140, title, 78, accent, w)
    mascot(d, w // 2, 600, 220, accent)
    centred(d, 900, tagline, 50, (255, 255, 255), w)
    d.rounded_rectangle([180, 1060, 540, 1160], radius=40, fill=accent)
    centred(d, 1082, "PLAY FREE", 48, (40, 30, 30), w)
    img.save(path, quality=85, optimize=True)


def video(game, path, seconds=3, fps=24):
    _, _, title, tagline, top, bottom, accent = game
    w, h = 360, 640
    cmd = ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{w}x{h}",
           "-r", str(fps), "-i", "-", "-c:v", "libx264", "-preset", "slow", "-crf", "30", "-pix_fmt", "yuv420p",
           "-movflags", "+faststart", path]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for i in range(seconds * fps):
        t = i / fps
        img = gradient(w, h, top, bottom)
        d = ImageDraw.Draw(img)
        centred(d, 60, title, 36, accent, w)
        bounce = int(30 * abs(math.sin(t * 3)))
        mascot(d, w // 2 + int(40 * math.sin(t * 2)), 300 - bounce, 90, accent, phase=t * 6)
        centred(d, 470, tagline, 24, (255, 255, 255), w)
        proc.stdin.write(img.tobytes())
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("ffmpeg failed for " + path)


def main():
    for game in GAMES:
        project, stem = game[0], game[1]
        folder = os.path.join(OUT, str(project))
        os.makedirs(folder, exist_ok=True)
        icon(game, os.path.join(folder, f"{stem}_icon_v1.png"))
        interstitial(game, os.path.join(folder, f"{stem}_interstitial_v1.jpg"))
        video(game, os.path.join(folder, f"{stem}_video_v1.mp4"))
        print("made files for", project, game[2])


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the skin pictures of the content window (frame, corners, ornaments, the tab strip and
its scroll bar) and the teaching hint's background into shipped/skin/.

Run from the repository root:  /usr/bin/python3 tools/make_content_skin.py
Needs Pillow (Debian: python3-pil). The pictures are committed; the build only copies them.
Green at half intensity (0, 128, 0) is the see-through key of the skinned windows.
"""
import math
import os
from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shipped", "skin")
KEY = (0, 128, 0)
TOP = (60, 92, 150)      # the frame's gradient, lighter at the top
BOTTOM = (28, 48, 96)
EDGE = (150, 180, 230)   # the thin light line along the frame
STRIP = (74, 37, 0)      # the tab strip, a dark brown
GOLD = (216, 160, 60)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def gradient(w, h, top=TOP, bottom=BOTTOM, stripes=True):
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        for x in range(w):
            if stripes and (x + y) % 14 == 0:
                px[x, y] = mix(c, EDGE, 0.18)
            else:
                px[x, y] = c
    return img


def corner(w, h, which, r=24):
    """A frame piece with a rounded outer corner; which: tl, tr, bl, br."""
    img = gradient(w, h, stripes=False)
    px = img.load()
    for y in range(h):
        for x in range(w):
            cx = x if which in ("tl", "bl") else w - 1 - x
            cy = y if which in ("tl", "tr") else h - 1 - y
            if cx < r and cy < r:
                d = math.hypot(r - cx - 0.5, r - cy - 0.5)
                if d > r:
                    px[x, y] = KEY
                elif d > r - 1.5:
                    px[x, y] = EDGE
    return img


def band(w, h, light_at_bottom):
    img = gradient(w, h)
    d = ImageDraw.Draw(img)
    y = h - 3 if light_at_bottom else 2
    d.line([(0, y), (w, y)], fill=EDGE)
    return img


def ornament():
    s = 8
    img = Image.new("RGB", (50 * s, 28 * s), mix(TOP, BOTTOM, 0.5))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([6 * s, 5 * s, 44 * s, 23 * s], radius=9 * s, fill=GOLD)
    d.rounded_rectangle([12 * s, 9 * s, 38 * s, 19 * s], radius=5 * s, fill=mix(TOP, BOTTOM, 0.5))
    d.ellipse([22 * s, 11 * s, 28 * s, 17 * s], fill=GOLD)
    return img.resize((50, 28), Image.LANCZOS)


def arrow(up):
    s = 8
    img = Image.new("RGB", (19 * s, 17 * s), BOTTOM)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 19 * s - 1, 17 * s - 1], radius=4 * s, fill=mix(TOP, EDGE, 0.3))
    if up:
        d.polygon([(9.5 * s, 4 * s), (15 * s, 12 * s), (4 * s, 12 * s)], fill=(255, 255, 255))
    else:
        d.polygon([(4 * s, 5 * s), (15 * s, 5 * s), (9.5 * s, 13 * s)], fill=(255, 255, 255))
    return img.resize((19, 17), Image.LANCZOS)


def thumb():
    img = Image.new("RGB", (14, 50), KEY)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 0, 12, 49], radius=5, fill=mix(TOP, EDGE, 0.45), outline=EDGE)
    for y in (20, 24, 28):
        d.line([(4, y), (9, y)], fill=BOTTOM)
    return img


def track():
    img = Image.new("RGB", (21, 32), mix(BOTTOM, (0, 0, 0), 0.3))
    d = ImageDraw.Draw(img)
    d.line([(10, 0), (10, 31)], fill=mix(BOTTOM, EDGE, 0.3))
    return img


def strip(w, h, colour):
    img = Image.new("RGB", (w, h), colour)
    d = ImageDraw.Draw(img)
    for y in range(0, h, 6):
        d.line([(0, y), (w, y)], fill=mix(colour, (0, 0, 0), 0.15))
    return img


def prompting():
    w, h, s = 375, 300, 4
    img = Image.new("RGB", (w * s, h * s), KEY)
    card = gradient(w, h).resize((w * s, h * s))
    mask = Image.new("L", (w * s, h * s), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w * s - 1, h * s - 1], radius=18 * s, fill=255)
    img.paste(card, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2 * s, 2 * s, (w - 3) * s, (h - 3) * s], radius=17 * s, outline=EDGE, width=s)
    # The lamp.
    d.ellipse([14 * s, 10 * s, 34 * s, 30 * s], fill=(255, 220, 90))
    d.rectangle([20 * s, 29 * s, 28 * s, 36 * s], fill=(200, 200, 210))
    # The page of the text.
    d.rounded_rectangle([40 * s, 70 * s, 337 * s, 235 * s], radius=8 * s, fill=(255, 255, 255))
    img = img.resize((w, h), Image.NEAREST)
    return img


def save(img, name):
    img.convert("RGB").save(os.path.join(OUT, name), "BMP")


def main():
    os.makedirs(OUT, exist_ok=True)
    save(gradient(64, 64), "second.bmp")
    save(band(1920, 80, True), "secondtop.bmp")
    save(band(1440, 89, False), "secondbottom.bmp")
    save(corner(40, 69, "tl"), "secondtopleft.bmp")
    save(corner(40, 69, "tr"), "secondtopright.bmp")
    save(corner(40, 70, "bl"), "secondbottomleft.bmp")
    save(corner(40, 70, "br"), "secondbottomright.bmp")
    save(gradient(8, 64, EDGE, TOP, False), "secondleft.bmp")
    save(gradient(8, 64, EDGE, TOP, False), "secondright.bmp")
    save(ornament(), "ornament.bmp")
    save(strip(100, 1600, BOTTOM), "stripback.bmp")
    save(strip(51, 1600, STRIP), "strip.bmp")
    save(arrow(True), "scrollup.bmp")
    save(arrow(False), "scrolldown.bmp")
    save(track(), "scrolltrack.bmp")
    save(thumb(), "scrollthumb.bmp")
    save(prompting(), "prompting.bmp")


if __name__ == "__main__":
    main()

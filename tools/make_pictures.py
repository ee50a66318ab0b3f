#!/usr/bin/python3
"""Draws the small pictures shipped in html/: the icons of the note list
(delete, move, rename; a plain grey form and a coloured form shown under
the mouse) and the two 16 x 16 edit-mode pictures of the note header.

Run from the repository root:  /usr/bin/python3 tools/make_pictures.py
Needs Pillow (Debian: python3-pil). The pictures are committed; the build
only copies them.
"""
import os
from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shipped", "html")
S = 8            # drawing scale: pictures are drawn 8 times larger, then reduced
SIZE = 16


def canvas(bg=(255, 255, 255)):
    img = Image.new("RGB", (SIZE * S, SIZE * S), bg)
    return img, ImageDraw.Draw(img)


def reduce(img):
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def p(*pts):
    return [(x * S, y * S) for x, y in pts]


def cross(colour, shadow):
    img, d = canvas()
    w = int(2.6 * S)
    d.line(p((4.2, 4.2), (12.2, 12.2)), fill=shadow, width=w)
    d.line(p((12.2, 4.2), (4.2, 12.2)), fill=shadow, width=w)
    d.line(p((3.5, 3.5), (11.5, 11.5)), fill=colour, width=w)
    d.line(p((11.5, 3.5), (3.5, 11.5)), fill=colour, width=w)
    return reduce(img)


def move(folder, arrow):
    img, d = canvas()
    # folder at the right
    d.rectangle(p((7, 4.5), (15, 14)), fill=folder, outline=(90, 90, 90), width=S // 2)
    d.rectangle(p((7, 3), (10.5, 4.5)), fill=folder, outline=(90, 90, 90), width=S // 2)
    # arrow from the left into the folder
    d.rectangle(p((1, 8), (7.5, 10)), fill=arrow)
    d.polygon(p((7, 5.5), (11.5, 9), (7, 12.5)), fill=arrow)
    return reduce(img)


def pencil(body, tip, bg=(255, 255, 255), mark=None):
    img, d = canvas(bg)
    # a pencil lying from bottom-left to top-right
    d.polygon(p((2, 14), (3, 10.5), (11.5, 2), (14, 4.5), (5.5, 13)), fill=body, outline=(60, 60, 60))
    d.polygon(p((2, 14), (3, 10.5), (5.5, 13)), fill=tip)
    d.polygon(p((2, 14), (2.6, 12.3), (3.7, 13.4)), fill=(40, 40, 40))
    d.line(p((11.5, 2), (14, 4.5)), fill=(200, 120, 120), width=2 * S)
    if mark:
        d.ellipse(p((10, 10), (15, 15)), fill=mark, outline=(255, 255, 255), width=S // 2)
    return reduce(img)


def save_gif(img, name):
    img.convert("P", palette=Image.ADAPTIVE, colors=64).save(os.path.join(OUT, name))


def save_jpg(img, name):
    img.save(os.path.join(OUT, name), quality=95)


def main():
    os.makedirs(OUT, exist_ok=True)
    grey, grey_shadow = (150, 150, 150), (215, 215, 215)
    save_gif(cross(grey, grey_shadow), "prem.gif")
    save_gif(cross((210, 30, 30), (245, 190, 190)), "rem.gif")
    save_gif(move((215, 215, 215), grey), "pmove.gif")
    save_gif(move((250, 215, 110), (30, 120, 210)), "move.gif")
    save_gif(pencil((190, 190, 190), (235, 225, 205)), "pedit.gif")
    save_gif(pencil((245, 170, 40), (240, 215, 170)), "edit.gif")
    # header icon: view mode (a plain pencil) and edit mode (pencil on yellow with a red dot)
    save_jpg(pencil((120, 140, 170), (235, 225, 205), bg=(255, 255, 255)), "ModeEdit.jpg")
    save_jpg(pencil((245, 170, 40), (240, 215, 170), bg=(255, 240, 150), mark=(220, 30, 30)), "AModeEdit.jpg")


if __name__ == "__main__":
    main()

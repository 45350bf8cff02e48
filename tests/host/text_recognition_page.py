#!/usr/bin/env python3
"""Writes the page of the text recognition scripts: four lines of DejaVu Sans at 41 pixels per em
on a bilevel page of 1500 x 1500 pixels, one upright and three turned by quarter turns
(counterclockwise as shown: 90 reads upwards, 270 downwards), as a PBM file, with their truth as
JSON: the
text, its rotation, the bottom-left corner of its ink in its own frame (pixel edges, x to the
right and y downwards from the page's top-left corner) and the height of its ink."""
import json
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PIXELS = 41
WIDTH, HEIGHT = 1500, 1500
# (text, rotation in degrees, where the turned line's box goes on the page)
LINES = [
    ("Harbour Road 42", 0, (300, 200)),
    ("East Gate 18", 90, (120, 400)),
    ("Water Bank 7", 180, (400, 700)),
    ("Cove Market 35", 270, (1300, 400)),
]


def upright_line(text):
    font = ImageFont.truetype(FONT, PIXELS)
    left, top, right, bottom = font.getbbox(text)
    image = Image.new("L", (right - left + 20, bottom - top + 20), 255)
    ImageDraw.Draw(image).text((10 - left, 10 - top), text, font=font, fill=0)
    return image.point(lambda v: 0 if v < 128 else 255, "1")


def ink_box(image):
    # getbbox finds non-zero pixels: invert so that ink is non-zero.
    inverted = Image.eval(image.convert("L"), lambda v: 255 - v)
    return inverted.getbbox()  # left, top, right + 1, bottom + 1


def main(page_path, truth_path):
    page = Image.new("1", (WIDTH, HEIGHT), 1)
    truth = []
    for text, rotation, (x0, y0) in LINES:
        line = upright_line(text)
        w, h = line.size
        left, top, right, bottom = ink_box(line)
        # The bottom-left corner of the ink in the upright line, in pixel edges.
        cx, cy = left, bottom
        if rotation == 0:
            turned, corner = line, (cx, cy)
        elif rotation == 90:
            turned, corner = line.transpose(Image.Transpose.ROTATE_90), (cy, w - cx)
        elif rotation == 180:
            turned, corner = line.transpose(Image.Transpose.ROTATE_180), (w - cx, h - cy)
        else:
            turned, corner = line.transpose(Image.Transpose.ROTATE_270), (h - cy, cx)
        page.paste(turned, (x0, y0))
        truth.append({"text": text, "rotation": rotation,
                      "corner": [x0 + corner[0], y0 + corner[1]], "height": bottom - top})
    page.save(page_path)
    with open(truth_path, "w") as out:
        json.dump({"width": WIDTH, "height": HEIGHT, "lines": truth}, out, indent=1)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

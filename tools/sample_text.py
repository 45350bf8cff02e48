#!/usr/bin/env python3
"""Text for the sample drawings (called by tools/make_sample_drawing; needs Pillow and DejaVu Sans).

  sample_text.py labels PAGE.pbm   writes the sheet's title labels into the bilevel page, in place
  sample_text.py letters OUT.pbm   writes the training sheet: the capitals and digits the labels
                                   are set in, two rows of 18 in reading order

Both at 55 pixels per em (10 pt at 400 dpi), hinted monochrome glyphs. On the training sheet each
glyph's top row lies on its row's top line and the glyphs stand 100 pixels apart, so recognition
meets them in reading order whatever the tile grid: the n-th character shown is the n-th glyph."""
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PIXELS = 55
# (text, left, baseline) in the pixels of the cut that make_sample_drawing turns into the sample.
LABELS = [("GROUND FLOOR PLAN", 820, 155), ("SHEET 12 SCALE 1 TO 50", 820, 235)]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
PER_ROW = 18


def font():
    return ImageFont.truetype(FONT, PIXELS)


def labels(path):
    page = Image.open(path).convert("L")
    draw = ImageDraw.Draw(page)
    draw.fontmode = "1"
    for text, left, baseline in LABELS:
        draw.text((left, baseline), text, font=font(), fill=0, anchor="ls")
    page.point(lambda v: 0 if v < 128 else 255, "1").save(path)


def letters(path):
    sheet = Image.new("1", (100 + 100 * PER_ROW, 100 + 150 * (len(LETTERS) // PER_ROW)), 1)
    for i, letter in enumerate(LETTERS):
        glyph = Image.new("L", (2 * PIXELS, 2 * PIXELS), 255)
        draw = ImageDraw.Draw(glyph)
        draw.fontmode = "1"
        draw.text((PIXELS // 2, PIXELS // 2), letter, font=font(), fill=0)
        ink = Image.eval(glyph, lambda v: 255 - v)
        left, top, _, _ = ink.getbbox()
        row, column = divmod(i, PER_ROW)
        sheet.paste(0, (50 + 100 * column - left, 50 + 150 * row - top), ink.point(lambda v: 255 if v > 127 else 0))
    sheet.save(path)


if __name__ == "__main__":
    {"labels": labels, "letters": letters}[sys.argv[1]](sys.argv[2])

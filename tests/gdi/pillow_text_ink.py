"""Pillow's monochrome rendering of one string, for the TrueType burn tests.

Usage: pillow_text_ink.py FACE_FILE PIXELS_PER_EM TEXT
Prints the pen's advance ("advance N"), then one line "x y" per black pixel, relative to the
start of the baseline (x to the right, y down; the row just below the baseline is row 0).
The string is laid out as a window system's plain text output does it: glyph after glyph on
their hinted advances, with no pair kerning and no ligatures.
"""
import sys

from PIL import Image, ImageDraw, ImageFont


def main():
    face, size, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    font = ImageFont.truetype(face, size, layout_engine=ImageFont.Layout.BASIC)
    advances = [font.getlength(character, mode="1") for character in text]
    margin = 2 * size
    image = Image.new("1", (int(sum(advances)) + 2 * margin, 3 * size), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    pen = margin
    for character, advance in zip(text, advances):
        draw.text((pen, 2 * size), character, font=font, fill=1, anchor="ls")
        pen += advance
    print("advance", pen - margin)
    width, height = image.size
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            if pixels[x, y]:
                print(x - margin, y - 2 * size)


if __name__ == "__main__":
    main()

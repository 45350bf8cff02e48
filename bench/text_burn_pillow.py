"""The peer of bench/text_burn_bench.cpp: Pillow drawing the bench's texts with DejaVu Sans.

Usage: text_burn_pillow.py LIST WIDTH HEIGHT
LIST holds one text a line: pixel x and y of the start of its baseline, its cell height in
pixels (the face's Windows ascent plus descent), its angle in degrees counter-clockwise, and the
string. Each text is drawn in monochrome onto a WIDTH x HEIGHT sheet at the pixels per em of its
cell; a turned one is drawn about the centre of a square of its own, turned there and pasted.
Prints the seconds of the drawing loop, the process's peak resident memory in KiB and the black
pixels of the sheet. Exits 77 when Pillow is missing.
"""
import resource
import sys
import time

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    sys.exit(77)

FACE = "DejaVuSans.ttf"


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    texts = []
    with open(path) as listing:
        for line in listing:
            x, y, cell, degrees, text = line.split(maxsplit=4)
            texts.append((float(x), float(y), int(cell), float(degrees), text.rstrip("\n")))
    ascent, descent = ImageFont.truetype(FACE, 2048).getmetrics()
    cell_per_em = (ascent + descent) / 2048
    fonts = {}
    sheet = Image.new("1", (width, height), 0)
    draw = ImageDraw.Draw(sheet)
    draw.fontmode = "1"
    start = time.perf_counter()
    for x, y, cell, degrees, text in texts:
        size = max(1, round(cell / cell_per_em))
        font = fonts.get(size)
        if font is None:
            font = fonts[size] = ImageFont.truetype(FACE, size)
        if degrees == 0:
            draw.text((x, y), text, font=font, fill=255, anchor="ls")
            continue
        centre = int(max(font.getlength(text), cell)) + 2
        square = Image.new("1", (2 * centre, 2 * centre), 0)
        square_draw = ImageDraw.Draw(square)
        square_draw.fontmode = "1"
        square_draw.text((centre, centre), text, font=font, fill=255, anchor="ls")
        turned = square.rotate(degrees, center=(centre, centre))
        sheet.paste(255, (int(x) - centre, int(y) - centre), turned)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(seconds, peak, sheet.histogram()[255])


if __name__ == "__main__":
    main()

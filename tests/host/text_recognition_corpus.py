#!/usr/bin/env python3
"""The pages of the recognition commands' comparison with Tesseract (text_recognition_tesseract.py)
and how both readings are scored.

  text_recognition_corpus.py pages DIR       writes DIR/page-<pixels>.pbm, .json and .txt: lines of
                                             common words in DejaVu Sans on 300-dpi pages at 41
                                             pixels per em (the size the scripts' ICR font is
                                             trained at) and at 10, 11 and 12 pt (42, 46 and 50
                                             pixels), hinted monochrome glyphs as the font's trainer
                                             renders them; the .json holds each line's text and
                                             baseline row

`distance` is the edit distance of two sequences; `rates` the character and word error rates in
percent of (truth, reading) pairs."""
import json
import os
import random
import sys

WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at which "
         "but have an they you were their one all we can her has there been if more when will would "
         "who so no out up into them some could time two new water number people over year way "
         "part made after back where most know down just work three four five seven road north "
         "east south west market bank gate cove harbour river bridge station street house garden "
         "plan sheet drawing scale level floor door window wall stair roof beam column").split()
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LINES = 12
SIZES = (41, 42, 46, 50)


def pages(folder):
    from PIL import Image, ImageDraw, ImageFont
    rng = random.Random(42)
    os.makedirs(folder, exist_ok=True)
    for pixels in SIZES:
        font = ImageFont.truetype(FONT, pixels)
        lines = [" ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 7))) for _ in range(LINES)]
        gap = int(pixels * 1.8)
        image = Image.new("L", (2400, 150 + gap * LINES), 255)
        draw = ImageDraw.Draw(image)
        # Hinted monochrome glyphs, as the ICR font's trainer renders them.
        draw.fontmode = "1"
        truth = []
        for i, text in enumerate(lines):
            baseline = 100 + gap * (i + 1)
            draw.text((100, baseline), text, font=font, fill=0, anchor="ls")
            truth.append({"text": text, "baseline": baseline})
        image.point(lambda v: 0 if v < 128 else 255, "1").save(os.path.join(folder, "page-%d.pbm" % pixels))
        with open(os.path.join(folder, "page-%d.json" % pixels), "w") as out:
            json.dump({"rows": image.size[1], "lines": truth}, out)
        with open(os.path.join(folder, "page-%d.txt" % pixels), "w") as out:
            out.write("\n".join(lines) + "\n")


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (x != y))
    return row[len(b)]


def rates(pairs):
    chars = sum(distance(t, r) for t, r in pairs)
    words = sum(distance(t.split(), r.split()) for t, r in pairs)
    return (100.0 * chars / max(1, sum(len(t) for t, _ in pairs)),
            100.0 * words / max(1, sum(len(t.split()) for t, _ in pairs)))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "pages":
        sys.exit("usage: text_recognition_corpus.py pages DIR")
    pages(sys.argv[2])

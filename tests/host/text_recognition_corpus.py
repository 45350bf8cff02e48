#!/usr/bin/env python3
"""The recognition commands next to Tesseract on the same pages.

  text_recognition_corpus.py pages DIR       writes DIR/page-<pixels>.pbm and .txt: lines of common
                                             words in DejaVu Sans on 300-dpi pages at 41 pixels per
                                             em (the size the scripts' ICR font is trained at) and
                                             at 10, 11 and 12 pt (42, 46 and 50 pixels), hinted
                                             monochrome glyphs as the font's trainer renders them
  text_recognition_corpus.py training DIR PX writes DIR/train-<PX>.pbm: the letters and digits of
                                             ALPHABET one below the other, for a font trained
                                             through the verifier, which offers them in that order
  text_recognition_corpus.py text-lines DIR PAGE  prints the selection of every line of DIR/PAGE
                                             (a ruled page) with the text-line mode
  text_recognition_corpus.py score DIR NAME [PREFIX]  reads the TEXT entities of DIR/<page>-NAME.dxf (every
                                             page through JTCONVRT) and Tesseract's DIR/<page>.tess.txt,
                                             and prints the character and word error rates of both
                                             against the pages' truth

The ruled pages (ruled-<pixels>.pbm) hold the same lines with a long line under each and one
down the page through the text; JTCONVRT picks their text with the text-line mode.

Lines are matched by position: a TEXT belongs to the truth line whose baseline is nearest; the
texts of a line are joined left to right with single blanks."""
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
DPI = 300
LINES = 12
SIZES = (41, 42, 46, 50)
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def training(folder, pixels):
    from PIL import Image, ImageDraw, ImageFont
    font = ImageFont.truetype(FONT, pixels)
    gap = int(pixels * 1.6)
    image = Image.new("L", (300, 100 + gap * len(ALPHABET)), 255)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    for i, character in enumerate(ALPHABET):
        draw.text((100, 100 + gap * (i + 1)), character, font=font, fill=0, anchor="ls")
    image.point(lambda v: 0 if v < 128 else 255, "1").save(os.path.join(folder, "train-%d.pbm" % pixels))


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
        # The same lines ruled: a long line under each (clear of the descenders) and one long
        # line down the page through the text.
        for line in truth:
            under = line["baseline"] + int(pixels * 0.35)
            draw.rectangle((40, under, 2360, under + 2), fill=0)
        draw.rectangle((700, 40, 702, image.size[1] - 40), fill=0)
        image.point(lambda v: 0 if v < 128 else 255, "1").save(os.path.join(folder, "ruled-%d.pbm" % pixels))
        with open(os.path.join(folder, "ruled-%d.json" % pixels), "w") as out:
            json.dump({"rows": image.size[1], "lines": truth, "pixels": pixels}, out)


def text_lines(folder, page):
    """The selection input that picks every line of the page with the text-line mode: a line
    through the middle of its small letters, in drawing units (300 dpi, the image at 0,0)."""
    truth = json.load(open(os.path.join(folder, page + ".json")))
    print("TL")
    for line in truth["lines"]:
        row = line["baseline"] - truth["pixels"] * 0.27
        y = (truth["rows"] - row) / DPI
        print("%.4f,%.4f" % (90.0 / DPI, y))
        print("%.4f,%.4f" % (2340.0 / DPI, y))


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


def score(folder, name, prefix="page"):
    import ezdxf
    ours, theirs = [], []
    for pixels in SIZES:
        page = "%s-%d" % (prefix, pixels)
        first = len(ours)
        truth = json.load(open(os.path.join(folder, page + ".json")))
        space = ezdxf.readfile(os.path.join(folder, "%s-%s.dxf" % (page, name))).modelspace()
        image = space.query("IMAGE")[0]
        per_unit = 1.0 / image.dxf.u_pixel.x
        found = {i: [] for i in range(len(truth["lines"]))}
        for text in space.query("TEXT"):
            x = (text.dxf.insert.x - image.dxf.insert.x) * per_unit
            row = truth["rows"] - (text.dxf.insert.y - image.dxf.insert.y) * per_unit
            nearest = min(found, key=lambda i: abs(truth["lines"][i]["baseline"] - row))
            found[nearest].append((x, text.dxf.text))
        for i, line in enumerate(truth["lines"]):
            ours.append((line["text"], " ".join(t for _, t in sorted(found[i]))))
        tess = [l.strip() for l in open(os.path.join(folder, page + ".tess.txt")) if l.strip()]
        for i, line in enumerate(truth["lines"]):
            theirs.append((line["text"], tess[i] if i < len(tess) else ""))
        print("  %d px: JTCONVRT CER %5.2f%% WER %5.2f%%, tesseract CER %5.2f%% WER %5.2f%%" %
              ((pixels,) + rates(ours[first:]) + rates(theirs[first:])))
    ocer, ower = rates(ours)
    tcer, twer = rates(theirs)
    print("%-24s CER %5.2f%%  WER %5.2f%%   (%d lines)" % ("JTCONVRT " + name, ocer, ower, len(ours)))
    print("%-24s CER %5.2f%%  WER %5.2f%%" % ("tesseract 5", tcer, twer))
    for truth_text, read in ours[:LINES]:
        if truth_text != read:
            print("  at 41 px: %r -> %r" % (truth_text, read))


if __name__ == "__main__":
    if sys.argv[1] == "pages":
        pages(sys.argv[2])
    elif sys.argv[1] == "text-lines":
        text_lines(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "training":
        training(sys.argv[2], int(sys.argv[3]))
    else:
        score(*sys.argv[2:])

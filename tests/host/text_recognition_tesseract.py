#!/usr/bin/env python3
"""The recognition commands end to end next to Tesseract 5, as a report.

  text_recognition_tesseract.py JOVHOST MODULE WORKDIR

1. Training: a sheet of the lower-case letters of DejaVu Sans at 10, 11 and 12 pt (42, 46 and 50
   pixels at 300 dpi), with the ligatures fi and fl the pages are set with, is attached in jovhost; JTCONFIG opens an empty font file marked for
   training and JTCONVRT offers every character to the scripted verifier, which names it and
   trains it into the font. One "l" is named "I" on purpose; JTRAIN then reviews the characters
   named "I" and the verifier corrects it. The font is saved by the configuration dialog.
2. Recognition: the pages of text_recognition_corpus.py (common words at the core font's 41 pixels
   and at 10, 11 and 12 pt) through JTCONVRT with the trained font: without word checks, with the
   words' dictionary, with the dictionary and the similarity file, and with touching characters
   split as well; for comparison also without word checks with the recognition core's font made
   from the glyph outlines at 41 pixels (tests/data/textrec/dejavusans41.icr).
3. Text near long lines: rows of words standing on long ruled lines or just above them, selected
   once with a plain window and once with the text-line mode (TL) row by row.
4. tesseract --psm 6 on the same TIFF files.

Prints the character and word error rates and the time of each. Asserts only what shows that the
run worked (the training showings in the expected order, the font saved with every pattern, TEXT
entities written and read with a sane error rate); the comparison itself is the printed table.
Exit 77 (a skip) without Pillow or ezdxf, or, after our own rows, without tesseract."""
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The page module is imported from the source tree, which must stay free of caches.
sys.dont_write_bytecode = True

DPI = 300
TRAIN_SIZES = (42, 46, 50)
# The lower-case letters, and the ligatures the pages' layout draws as one glyph each.
LETTERS = list("abcdefghijklmnopqrstuvwxyz") + ["fi", "fl"]
# The letter named wrongly while training, at which size, and the name it is given.
SLIP = ("l", 46, "I")
PITCH = 90          # columns between letters on the training sheet
ROW_PITCH = 160     # rows between the sizes on the training sheet
MIN_HEIGHT = 0.03   # inches: the dots of i and j (5 to 7 pixels) stay below it
# Space sizes tried without word checks: the share of a character's width a gap must pass to be
# read as a blank decides most of the remaining errors.
SPACE_SWEEP = (0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7)
# The sanitizer run (JOV_SANITIZE=1) tries the two ends and the middle of the sweep: the runs differ
# only in one number, and the printed table is read from the plain run.
if os.environ.get("JOV_SANITIZE") == "1":
    SPACE_SWEEP = SPACE_SWEEP[::3]
SIMPLE_SETTINGS = ("orient 0", "heights 0.1", "min %g" % MIN_HEIGHT, "max 0.4", "threshold 0",
                   "space 0.5")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def components(image):
    """8-connected black components of a mode-"1" image, each a list of (x, y)."""
    width, height = image.size
    pixels = image.load()
    seen = set()
    found = []
    for y in range(height):
        for x in range(width):
            if pixels[x, y] or (x, y) in seen:
                continue
            stack, part = [(x, y)], []
            seen.add((x, y))
            while stack:
                px, py = stack.pop()
                part.append((px, py))
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        nx, ny = px + dx, py + dy
                        if 0 <= nx < width and 0 <= ny < height and not pixels[nx, ny] \
                                and (nx, ny) not in seen:
                            seen.add((nx, ny))
                            stack.append((nx, ny))
            found.append(part)
    return found


def glyph(letter, pixels):
    """The letter rendered as the corpus renders it (hinted monochrome), with its largest
    component's box."""
    from PIL import Image, ImageDraw, ImageFont
    import text_recognition_corpus as corpus
    font = ImageFont.truetype(corpus.FONT, pixels)
    image = Image.new("L", (pixels * 2, pixels * 2), 255)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    draw.text((pixels // 2, pixels // 2), letter, font=font, fill=0)
    image = image.point(lambda v: 0 if v < 128 else 255, "1")
    main = max(components(image), key=len)
    xs = [x for x, _ in main]
    ys = [y for _, y in main]
    return image, (min(xs), min(ys), max(xs), max(ys))


def training_sheet(work):
    """training.tif: one row per size, the letters' largest components top-aligned, so that the
    recognition meets them row by row from the left whatever the tile grid; answers the letters in
    that order with the height of each in pixels (the verifier shows it)."""
    from PIL import Image
    sheet = Image.new("1", (200 + PITCH * len(LETTERS), 200 + ROW_PITCH * len(TRAIN_SIZES)), 1)
    order = []
    for row, pixels in enumerate(TRAIN_SIZES):
        top = 100 + ROW_PITCH * row
        for column, letter in enumerate(LETTERS):
            image, (x0, y0, x1, y1) = glyph(letter, pixels)
            left = 100 + PITCH * column
            sheet.paste(image, (left - x0, top - y0), Image.eval(image.convert("L"), lambda v: 255 - v))
            order.append((letter, pixels, y1 - y0))
    sheet.save(os.path.join(work, "training.tif"), compression="group4", dpi=(DPI, DPI))
    return sheet.size, order


def inches(pixels):
    return pixels / DPI


def dialog_lines(font, edits):
    lines = ["@dialog font+ %s" % font] if font else []
    return lines + ["@dialog %s" % e for e in edits] + ["@dialog ok"]


def run_host(host, script_name, lines, work):
    path = os.path.join(work, script_name + ".jvs")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    start = time.perf_counter()
    # Lenient: the verifier keeps what recognition read wherever no @verifier line answers, so
    # that the figures are recognition's own.
    result = subprocess.run([host["jovhost"], "--lenient", "--module", host["module"], path], cwd=work,
                            capture_output=True, text=True)
    took = time.perf_counter() - start
    with open(os.path.join(work, script_name + ".log"), "w") as out:
        out.write(result.stdout + "\n--- stderr\n" + result.stderr)
    if result.returncode != 0:
        fail("jovhost ended with %d on %s (see %s.log)" % (result.returncode, script_name, script_name))
    return result.stdout, took


def attach(name):
    return ["@setvar FILEDIA 0", "@setvar CMDDIA 1", "JATTACH", name, "JACTIVE"]


def train(host, work):
    (width, height), order = training_sheet(work)
    open(os.path.join(work, "trained.icr"), "wb").close()
    script = attach("training.tif")
    script += dialog_lines("trained.icr", ("train 1",) + SIMPLE_SETTINGS[:4] +
                           ("threshold 100", "check no"))
    script.append("JTCONFIG")
    # Every character is doubtful at threshold 100: the n-th showing is the n-th letter.
    for n, (letter, pixels, _) in enumerate(order, 1):
        name = SLIP[2] if (letter, pixels) == SLIP[:2] else letter
        script.append("@verifier %d text=%s train=1" % (n, name))
    script += ["JTCONVRT", "0,0", "%g,%g" % (inches(width), inches(height)), ""]
    # The review: only the patterns named "I", and the verifier gives the slip its right name.
    script += ["@dialog textTrain toggleCharacters=1 buttonEditCharList ok",
               "@dialog TextTrainChars editSearchChar=%s ok" % SLIP[2],
               "@verifier 1 text=%s" % SLIP[0], "JTRAIN"]
    script += ["@dialog save-font yes", "@dialog ok", "JTCONFIG", "@msgbox no"]
    transcript, _ = run_host(host, "training", script, work)
    showings = [line for line in transcript.splitlines()
                if line.startswith("[Text verification] character")]
    if len(showings) != len(order):
        fail("training showed %d characters, the sheet holds %d" % (len(showings), len(order)))
    for line, (letter, pixels, box) in zip(showings, order):
        # The height shown is the box's row span in drawing units (inches).
        shown = float(line.split("Height:")[1].split()[0])
        if abs(shown * DPI - box) > 0.5:
            fail("training showing %r is not the %d-pixel %s (height %d px)" % (line, pixels, letter, box))
    review = [line for line in transcript.splitlines()
              if line.startswith("[Text verification] training character")]
    if len(review) != 1 or '"%s"' % SLIP[2] not in review[0]:
        fail("the review did not show the one pattern named %s: %r" % (SLIP[2], review))
    size = os.path.getsize(os.path.join(work, "trained.icr"))
    if size != 20 + 416 * len(order):
        fail("trained.icr holds %d bytes, not the header and %d patterns" % (size, len(order)))
    ids = read_font_ids(os.path.join(work, "trained.icr"))
    if SLIP[2] in ids or sorted(ids) != sorted(letter for letter, _, _ in order):
        fail("trained.icr names %s" % "".join(sorted(ids)))
    return len(order)


def read_font_ids(path):
    data = open(path, "rb").read()
    return [data[i:i + 8].rstrip(b"\0").decode("latin-1") for i in range(20, len(data), 416)]


def near_lines_page(work):
    """near-lines.tif and .json: rows of corpus words at 46 pixels; every other row stands on a
    3-pixel ruled line that touches its letters, the others have one 6 pixels below them; the
    lines run across the whole page, far beyond the words."""
    import random
    from PIL import Image, ImageDraw, ImageFont
    import text_recognition_corpus as corpus
    rng = random.Random(7)
    pixels, rows, gap = 46, 8, 100
    font = ImageFont.truetype(corpus.FONT, pixels)
    image = Image.new("L", (2400, 200 + gap * rows), 255)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    truth = []
    for i in range(rows):
        text = " ".join(rng.choice(corpus.WORDS) for _ in range(rng.randint(4, 6)))
        baseline = 120 + gap * i
        draw.text((300, baseline), text, font=font, fill=0, anchor="ls")
        line_top = baseline if i % 2 == 0 else baseline + 6
        draw.rectangle((40, line_top, 2360, line_top + 2), fill=0)
        truth.append({"text": text, "baseline": baseline})
    image.point(lambda v: 0 if v < 128 else 255, "1").save(
        os.path.join(work, "near-lines.tif"), compression="group4", dpi=(DPI, DPI))
    with open(os.path.join(work, "near-lines.json"), "w") as out:
        json.dump({"rows": image.size[1], "lines": truth, "pixels": pixels, "width": image.size[0]}, out)


def corpus_pages(work):
    from PIL import Image
    import text_recognition_corpus as corpus
    corpus.pages(work)
    names = []
    for pixels in corpus.SIZES:
        name = "page-%d" % pixels
        Image.open(os.path.join(work, name + ".pbm")).save(
            os.path.join(work, name + ".tif"), compression="group4", dpi=(DPI, DPI))
        names.append(name)
    return names


def text_lines(drawing, truth):
    """The TEXT entities of a saved drawing as one string per truth line (nearest baseline,
    left to right, joined by blanks)."""
    import ezdxf
    space = ezdxf.readfile(drawing).modelspace()
    image = space.query("IMAGE")[0]
    per_unit = 1.0 / image.dxf.u_pixel.x
    found = {i: [] for i in range(len(truth["lines"]))}
    for text in space.query("TEXT"):
        x = (text.dxf.insert.x - image.dxf.insert.x) * per_unit
        row = truth["rows"] - (text.dxf.insert.y - image.dxf.insert.y) * per_unit
        nearest = min(found, key=lambda i: abs(truth["lines"][i]["baseline"] - row))
        found[nearest].append((x, text.dxf.text))
    return [" ".join(t for _, t in sorted(found[i])) for i in range(len(truth["lines"]))]


def recognise(host, work, page, variant, edits, selection, font="trained.icr"):
    script = ["@search support"] + attach(page + ".tif") + dialog_lines(font, edits)
    script += ["JTCONVRT"] + selection + ["", "@save %s-%s.dxf" % (page, variant)]
    _, took = run_host(host, "%s-%s" % (page, variant), script, work)
    return took


def baseline_time(host, work, page):
    """jovhost attaching the page and configuring, without recognising: its start-up share."""
    script = ["@search support"] + attach(page + ".tif")
    script += dialog_lines("trained.icr", SIMPLE_SETTINGS + ("check no",))
    script.append("JTCONFIG")
    _, took = run_host(host, page + "-baseline", script, work)
    return took


def tesseract(work, page, truth):
    """Tesseract's words on the page, given to the truth lines as ours are: each word to the line
    whose baseline is nearest its box's bottom, left to right."""
    start = time.perf_counter()
    subprocess.run(["tesseract", page + ".tif", page + ".tess", "--psm", "6", "tsv"], cwd=work,
                   capture_output=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"), check=True)
    took = time.perf_counter() - start
    found = {i: [] for i in range(len(truth["lines"]))}
    with open(os.path.join(work, page + ".tess.tsv")) as table:
        next(table)
        for row in table:
            cells = row.rstrip("\n").split("\t")
            if len(cells) < 12 or cells[0] != "5" or not cells[11].strip():
                continue
            left, top, height = int(cells[6]), int(cells[7]), int(cells[9])
            nearest = min(found, key=lambda i: abs(truth["lines"][i]["baseline"] - (top + height)))
            found[nearest].append((left, cells[11].strip()))
    read = [" ".join(t for _, t in sorted(found[i])) for i in range(len(truth["lines"]))]
    return [(line["text"], r) for line, r in zip(truth["lines"], read)], took


def blank_free_cer(pairs):
    """The character error rate with the blanks taken out of both sides: the share of the errors
    that are not word spacing."""
    import text_recognition_corpus as corpus
    squeezed = [(t.replace(" ", ""), r.replace(" ", "")) for t, r in pairs]
    return 100.0 * sum(corpus.distance(t, r) for t, r in squeezed) / max(1, sum(len(t) for t, _ in squeezed))


def main(jovhost, module, work):
    try:
        import PIL  # noqa: F401
        import ezdxf  # noqa: F401
    except ImportError:
        print("Pillow or ezdxf is not installed: the comparison is skipped")
        return 77
    import text_recognition_corpus as corpus
    host = {"jovhost": os.path.abspath(jovhost), "module": os.path.abspath(module)}
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    patterns = train(host, work)
    pages = corpus_pages(work)
    near_lines_page(work)
    with open(os.path.join(work, "words.dic"), "w") as out:
        out.write("\n".join(sorted(set(corpus.WORDS))) + "\n")
    fixtures = os.path.join(HERE, "..", "data", "textrec")
    shutil.copy(os.path.join(fixtures, "confusions.sim"), os.path.join(work, "similarity.sim"))
    # The touching-character references are read from the support path.
    os.makedirs(os.path.join(work, "support"))
    for name in ("jovtext.cfg", "jovtext.srf"):
        shutil.copy(os.path.join(fixtures, name), os.path.join(work, "support", name))
    have_tesseract = shutil.which("tesseract") is not None

    words = ("check yes", "dict+ words.dic", "low 50", "high 90")
    # The font the recognition core's tests make from the glyph outlines, for comparison.
    shutil.copy(os.path.join(fixtures, "dejavusans41.icr"), os.path.join(work, "outlines.icr"))
    variants = [("plain", SIMPLE_SETTINGS + ("check no",)),
                ("words", SIMPLE_SETTINGS + words),
                ("similarity", SIMPLE_SETTINGS + words + ("similarity similarity.sim",)),
                ("similarity+touching", SIMPLE_SETTINGS + words +
                 ("similarity similarity.sim", "touch yes"))]
    rows = []  # (label, pairs, seconds)
    per_size = {}
    startup = sum(baseline_time(host, work, page) for page in pages)
    for variant, edits in variants + [("plain-outline-font", variants[0][1])]:
        font = "outlines.icr" if variant.endswith("outline-font") else "trained.icr"
        pairs, took = [], 0.0
        for page in pages:
            truth = json.load(open(os.path.join(work, page + ".json")))
            took += recognise(host, work, page, variant, edits, ["0,0", "20,20"], font)
            read = text_lines(os.path.join(work, "%s-%s.dxf" % (page, variant)), truth)
            page_pairs = [(line["text"], r) for line, r in zip(truth["lines"], read)]
            per_size.setdefault(page, {})[variant] = corpus.rates(page_pairs)
            pairs += page_pairs
        rows.append(("JTCONVRT " + variant, pairs, took - startup))
    sweep = []
    for space in SPACE_SWEEP:
        pairs = []
        edits = tuple("space %g" % space if e.startswith("space") else e for e in variants[0][1])
        for page in pages:
            truth = json.load(open(os.path.join(work, page + ".json")))
            recognise(host, work, page, "space", edits, ["0,0", "20,20"])
            read = text_lines(os.path.join(work, page + "-space.dxf"), truth)
            pairs += [(line["text"], r) for line, r in zip(truth["lines"], read)]
        sweep.append((space, pairs))
    tess_pairs, tess_time = [], 0.0
    if have_tesseract:
        for page in pages:
            truth = json.load(open(os.path.join(work, page + ".json")))
            page_pairs, took = tesseract(work, page, truth)
            tess_time += took
            per_size[page]["tesseract"] = corpus.rates(page_pairs)
            tess_pairs += page_pairs
        rows.append(("tesseract 5 --psm 6", tess_pairs, tess_time))

    # Text near long lines: a window around the page, then a text line through each row.
    truth = json.load(open(os.path.join(work, "near-lines.json")))
    near_edits = SIMPLE_SETTINGS[:3] + ("max 0.2",) + SIMPLE_SETTINGS[4:] + ("check no",)
    near_start = baseline_time(host, work, "near-lines")
    rows_selected = ["TL"]
    middle = lambda line: (truth["rows"] - line["baseline"] + 0.3 * truth["pixels"]) / DPI
    for line in truth["lines"]:
        rows_selected += ["%g,%g" % (inches(100), middle(line)),
                          "%g,%g" % (inches(truth["width"] - 100), middle(line))]
    near_rows = []
    for variant, selection in (("window", ["0,0", "20,20"]), ("text-line", rows_selected)):
        took = recognise(host, work, "near-lines", variant, near_edits, selection)
        read = text_lines(os.path.join(work, "near-lines-%s.dxf" % variant), truth)
        near_rows.append(("JTCONVRT " + variant, [(l["text"], r) for l, r in zip(truth["lines"], read)],
                          took - near_start))
    if have_tesseract:
        pairs, took = tesseract(work, "near-lines", truth)
        near_rows.append(("tesseract 5 --psm 6", pairs, took))

    print("Font trained through JTCONVRT and reviewed by JTRAIN: %d patterns (%s at %s pixels)"
          % (patterns, " ".join(LETTERS), ", ".join(map(str, TRAIN_SIZES))))
    print()
    print("Corpus pages (%s), 300 dpi, %d lines:" % (", ".join(pages), len(rows[0][1])))
    print("  %-30s %7s %7s %16s %9s" % ("", "CER", "WER", "CER (no blanks)", "time (s)"))
    for label, pairs, took in rows:
        cer, wer = corpus.rates(pairs)
        print("  %-30s %6.2f%% %6.2f%% %15.2f%% %9.2f" % (label, cer, wer, blank_free_cer(pairs), took))
    print("  Space size without word checks:  " + "  ".join(
        "%g: %.2f%%" % (space, corpus.rates(pairs)[0]) for space, pairs in sweep))
    print("  Per page, CER / WER:")
    for page in pages:
        print("    %-8s " % page + "  ".join("%s %.2f/%.2f" % (k, *v) for k, v in per_size[page].items()))
    print()
    print("Text near long lines (near-lines.tif, 46 pixels, %d rows):" % len(truth["lines"]))
    for label, pairs, took in near_rows:
        cer, wer = corpus.rates(pairs)
        print("  %-30s %6.2f%% %6.2f%% %15.2f%% %9.2f" % (label, cer, wer, blank_free_cer(pairs), took))
    print("  (JTCONVRT times: the runs less jovhost attaching and configuring without recognising)")
    print("Lines read wrongly:")
    for label, pairs, _ in rows[:1] + near_rows[1:2]:
        for truth_text, read in pairs:
            if truth_text != read:
                print("  %s: %r -> %r" % (label, truth_text, read))
    print("Errors other than blanks, JTCONVRT plain:")
    for truth_text, read in rows[0][1]:
        if truth_text.replace(" ", "") != read.replace(" ", ""):
            print("  %r -> %r" % (truth_text, read))

    # Sanity: every variant wrote text and reads most of it.
    for label, pairs, _ in rows + near_rows:
        cer, _ = corpus.rates(pairs)
        if not label.startswith("tesseract") and label != "JTCONVRT window" and cer > 50:
            fail("%s: character error rate %.2f%%" % (label, cer))
    if not have_tesseract:
        print("tesseract is not installed: the comparison has no Tesseract rows")
        return 77
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/env python3
"""Work lost without a word: each case runs jovhost as a user would and checks that the user's
files end as expected and that whatever was not saved is said.

  quiet_losses.py JOVHOST MODULE DATA_DIR WORKDIR

Cases: a drawing and an image reached by names that are not UTF-8; an edited image dropped as
its drawing closes (--lenient, NOIMAGESAVE = YES); a drawing opened from another folder saved
with its edited image; a grey image made black and white twice; a JPEG original replaced by its
colour reduction."""
import os
import shutil
import subprocess
import sys

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])
PLAN = os.path.join(DATA, "image", "plan_a.tif")
EDIT = "JACTIVE\n\nJERASE\n-100000,-100000\n100000,100000\n\n"


def run(folder, script, *arguments):
    """The script run by jovhost in FOLDER (bytes or text) with the arguments given before it."""
    with open(os.path.join(folder, b"s.jvs" if isinstance(folder, bytes) else "s.jvs"), "w") as file:
        file.write(script)
    return subprocess.run([JOVHOST, "--module", MODULE, *arguments, "s.jvs"], cwd=folder,
                          capture_output=True, timeout=120)


def fresh(name):
    folder = os.path.join(WORK, name)
    os.makedirs(folder)
    return folder


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def names_not_utf8(problems):
    """A drawing in a folder whose name is Latin-1, opened by its Latin-1 name: its image is
    found, and @save writes the drawing and the image back under the very same bytes."""
    folder = os.path.join(fresh("names_not_utf8").encode(), b"Gr\xfcn")
    os.makedirs(folder)
    shutil.copy(PLAN, os.path.join(folder, b"plan_a.tif"))
    made = run(folder, "@setvar FILEDIA 0\nJATTACH\nplan_a.tif\n@save d.dxf\n")
    if made.returncode != 0:
        problems.append("the drawing was not made: %r" % made.stdout)
        return
    os.rename(os.path.join(folder, b"d.dxf"), os.path.join(folder, b"Gr\xe4n.dxf"))
    result = run(folder, EDIT + "@save\n", "--drawing", "Gr\xe4n.dxf".encode("latin-1"))
    if result.returncode != 0 or b"missing" in result.stdout:
        problems.append("the run failed or missed the image:\n%r\n%r" % (result.stdout, result.stderr))
    listed = sorted(os.listdir(folder))
    if listed != [b"Gr\xe4n.dxf", b"plan_a.tif", b"s.jvs"]:
        problems.append("the folder holds %r" % listed)
    if same_bytes(os.path.join(folder, b"plan_a.tif"), PLAN):
        problems.append("the edit was not saved into the image")


def support_with(key, value):
    """A support folder whose configuration sets KEY to VALUE."""
    built = os.path.join(os.path.dirname(os.path.dirname(JOVHOST)), "support", "jovrast.cfg")
    folder = fresh("support_" + key.lower())
    with open(built) as source:
        lines = [key + " = " + value if line.startswith(key + " ") else line.rstrip("\n")
                 for line in source]
    with open(os.path.join(folder, "jovrast.cfg"), "w") as target:
        target.write("\n".join(lines) + "\n")
    return folder


def edits_dropped_at_close(problems):
    """An edited image whose drawing closes without saving it (--lenient leaves the question
    unanswered; NOIMAGESAVE = YES never saves images): standard error names the image."""
    script = "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\nplan_a.tif\n" + EDIT
    cases = [("lenient", script + "@close\n", ["--lenient"]),
             ("noimagesave", script + "@save n.dxf\n@close\n",
              ["--support", support_with("NOIMAGESAVE", "YES")])]
    for name, text, arguments in cases:
        folder = fresh("dropped_" + name)
        shutil.copy(PLAN, folder)
        result = run(folder, text, *arguments)
        said = b"image plan_a.tif of drawing" in result.stderr and b"not saved" in result.stderr
        if not said or not same_bytes(os.path.join(folder, "plan_a.tif"), PLAN):
            problems.append("%s: the dropped edit is not named (or the file changed):\n%r" % (name, result.stderr))


def saved_from_another_folder(problems):
    """A drawing opened from a folder below the working one, its image edited and saved: the
    run ends without a warning of unsaved changes."""
    folder = fresh("saved_from_another_folder")
    sheets = os.path.join(folder, "sheets")
    os.makedirs(sheets)
    shutil.copy(PLAN, sheets)
    run(sheets, "@setvar FILEDIA 0\nJATTACH\nplan_a.tif\n@save d.dxf\n")
    result = run(folder, EDIT + "@save\n", "--drawing", os.path.join("sheets", "d.dxf"))
    if result.returncode != 0 or b"warning" in result.stderr or b"Image saved to" not in result.stdout:
        problems.append("the save is not whole or still warns:\n%r\n%r" % (result.stdout, result.stderr))


def black_and_white_twice(problems):
    """A grey image made black and white under EXPERT 2, twice: each run offers the name it
    writes, and the second keeps the first one's file."""
    folder = fresh("black_and_white_twice")
    subprocess.run(["convert", os.path.join(DATA, "image", "photo.png"), "-colorspace", "gray",
                    os.path.join(folder, "grey.png")], check=True)
    script = "@setvar FILEDIA 0\n@setvar EXPERT 2\nJATTACH\ngrey.png\n@dialog bitonal\nJACTIVE\n\n"
    for run_number, name in ((1, "grey1.tif"), (2, "grey2.tif")):
        result = run(folder, script)
        offered = ("Image file <%s>" % name).encode()
        if offered not in result.stdout or ("Image saved to %s." % name).encode() not in result.stdout:
            problems.append("run %d did not offer and write %s:\n%r" % (run_number, name, result.stdout))
        if run_number == 1:
            shutil.copy(os.path.join(folder, "grey1.tif"), os.path.join(folder, "first.tif"))
    if not same_bytes(os.path.join(folder, "grey1.tif"), os.path.join(folder, "first.tif")):
        problems.append("the second run replaced the first one's grey1.tif")


def jpeg_original_reduced(problems):
    """Yes to saving a JPEG original's colour reduction writes a PNG file beside it, which the
    drawing then names; the JPEG file stays as it was."""
    folder = fresh("jpeg_original_reduced")
    with open(os.path.join(DATA, "colour", "rose.ppm"), "rb") as source:
        jpeg = subprocess.run(["pnmtojpeg"], stdin=source, capture_output=True, check=True).stdout
    with open(os.path.join(folder, "rose.jpg"), "wb") as file:
        file.write(jpeg)
    script = ("@setvar FILEDIA 0\nJATTACH\nrose.jpg\n@dialog reduce\n@dialog 16\nJACTIVE\n"
              "@msgbox yes\n@save x.dxf\n")
    result = run(folder, script)
    with open(os.path.join(folder, "rose.jpg"), "rb") as file:
        if file.read() != jpeg:
            problems.append("the JPEG file was written")
    shown = subprocess.run(["identify", "-format", "%m %w %h", os.path.join(folder, "rose.png")],
                           capture_output=True, text=True)
    if result.returncode != 0 or shown.stdout != "PNG 70 46":
        problems.append("no PNG file of the reduction:\n%r\n%r" % (result.stdout, shown.stderr))
    with open(os.path.join(folder, "x.dxf")) as drawing:
        if "\nrose.png\n" not in drawing.read():
            problems.append("the drawing does not name rose.png")


CASES = [names_not_utf8, edits_dropped_at_close, saved_from_another_folder, black_and_white_twice,
         jpeg_original_reduced]


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    wrong = []
    for case in CASES:
        problems = []
        case(problems)
        wrong += [case.__name__ + ": " + problem for problem in problems]
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

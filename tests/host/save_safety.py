#!/usr/bin/env python3
"""Saves that could cost a user's work: each run must keep the user's files as they were unless
the user said otherwise, and end with status 1 when work was left unsaved without an answer.

  save_safety.py JOVHOST MODULE DATA_DIR WORKDIR

Each case runs in a fresh WORKDIR/<case> with its own copies of the test images: a closing
drawing's question left unanswered, an image write that fails during a drawing save, a colour
reduction saved over its original, an edited image detached, one file shown through two image
definitions, a drawing whose image file is missing (found elsewhere, or nowhere), and speckles
removed from the whole image."""
import filecmp
import os
import shutil
import subprocess
import sys

from one_script_run import run_script
from save_cases import drawing_missing_its_image, fresh_folder, run_cases

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])
IMAGES = os.path.join(DATA, "image")

EDIT = "JACTIVE\nJERASE\n-100000,-100000\n100000,100000\n\n"
ATTACH_PLAN = "@setvar FILEDIA 0\nJATTACH\nplan_a.tif\n"


def run(folder, script, drawing=None):
    return run_script(JOVHOST, MODULE, folder, script, drawing, timeout=120)


def fresh(name, *images):
    return fresh_folder(WORK, IMAGES, name, *images)


def same_file(folder, name, original):
    return filecmp.cmp(os.path.join(folder, name), os.path.join(IMAGES, original), shallow=False)


def dxf_image_files(path):
    """The file names of the IMAGEDEF objects of a DXF file (group 1)."""
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = [line.strip() for line in file.read().splitlines()]
    pairs = list(zip(lines[0::2], lines[1::2]))
    files, inside = [], False
    for code, value in pairs:
        if code == "0":
            inside = value == "IMAGEDEF"
        elif inside and code == "1":
            files.append(value)
    return files


def close_unanswered(case):
    """@close with an edited image under CMDDIA 0: the question goes to the command line; left
    unanswered at the end of the script it fails the run, and the file stays as it was. Answered
    No, the run ends well and the file stays too; answered Yes, it is written."""
    script = "@setvar CMDDIA 0\n" + ATTACH_PLAN + EDIT + "@close\n"
    folder = fresh("close_unanswered", "plan_a.tif")
    case.check_run(run(folder, script), 1, "no script line answers the question")
    case.expect(same_file(folder, "plan_a.tif", "plan_a.tif"), "plan_a.tif was changed")
    folder = fresh("close_no", "plan_a.tif")
    case.check_run(run(folder, script + "N\n"), 0)
    case.expect(same_file(folder, "plan_a.tif", "plan_a.tif"), "plan_a.tif was changed after No")
    folder = fresh("close_yes", "plan_a.tif")
    case.check_run(run(folder, script + "Y\n"), 0, "Image saved to")
    case.expect(not same_file(folder, "plan_a.tif", "plan_a.tif"), "Yes did not write plan_a.tif")


def image_write_fails(case):
    """A drawing save whose image cannot be written (every temporary name beside it is taken)
    fails the save (the directive, or the host command): the run ends with status 1, the image
    file as it was."""
    folder = fresh("image_write_fails")
    full = os.path.join(folder, "full")
    os.makedirs(full)
    shutil.copy(os.path.join(IMAGES, "plan_a.tif"), full)
    for n in range(1, 9999):
        open(os.path.join(full, "jov%d.tif" % n), "w").close()
    script = "@setvar FILEDIA 0\nJATTACH\nfull/plan_a.tif\n" + EDIT + "@save s.dxf\n"
    case.check_run(run(folder, script), 1, "not all of its images")
    case.expect(same_file(full, "plan_a.tif", "plan_a.tif"), "plan_a.tif was changed")
    # The host's save command, which writes the images as it ends, fails the same way.
    script = ("@setvar FILEDIA 0\nJATTACH\nfull/plan_a.tif\n@save q.dxf\n" + EDIT + "QSAVE\n")
    case.check_run(run(folder, script), 1, "QSAVE failed")
    case.expect(same_file(full, "plan_a.tif", "plan_a.tif"), "plan_a.tif was changed by QSAVE")


REDUCE = "@setvar FILEDIA 0\nJATTACH\nrose.tif\n@dialog reduce\n@dialog 16\nJACTIVE\n"


def colour_original(name):
    """A folder holding rose.tif, a colour TIFF of many colours, and its copy as it was."""
    folder = fresh(name)
    with open(os.path.join(DATA, "colour", "rose.ppm"), "rb") as source:
        tiff = subprocess.run(["pnmtotiff"], stdin=source, capture_output=True, check=True).stdout
    for copy in ("rose.tif", "rose_before.tif"):
        with open(os.path.join(folder, copy), "wb") as file:
            file.write(tiff)
    return folder


def unchanged(folder):
    return filecmp.cmp(os.path.join(folder, "rose.tif"), os.path.join(folder, "rose_before.tif"),
                       shallow=False)


def reduction_saved(case):
    """A colour reduction is written at the next drawing save only when the user agrees to
    replace the original: no answer fails the run, No keeps the original, Yes replaces it."""
    folder = colour_original("reduction_unanswered")
    case.check_run(run(folder, REDUCE + "@save x.dxf\n"), 1, "replace its original file")
    case.expect(unchanged(folder), "the original was replaced unasked")
    folder = colour_original("reduction_no")
    case.check_run(run(folder, REDUCE + "@msgbox no\n@save x.dxf\n"), 0, "keeps its original file")
    case.expect(unchanged(folder), "the original was replaced after No")
    folder = colour_original("reduction_yes")
    case.check_run(run(folder, REDUCE + "@msgbox yes\n@save x.dxf\n"), 0, "Image saved to")
    case.expect(not unchanged(folder), "Yes did not write the reduction")


def detach_edited(case):
    """JDETACH of an edited image asks whether to save its changes, naming it; Cancel keeps the
    image attached and its file as it was."""
    folder = fresh("detach_edited", "plan_a.tif")
    result = run(folder, ATTACH_PLAN + EDIT + "@msgbox cancel\nJDETACH\n@dump images\n")
    case.check_run(result, 1, "Save the changes of image", "= images 1")
    case.expect(same_file(folder, "plan_a.tif", "plan_a.tif"), "plan_a.tif was changed")


def one_file_two_definitions(case):
    """One file attached twice and edited through each image: the drawing save writes the file
    once and refuses the second write, naming the image that wrote it, so that neither edit is
    silently lost; the run ends with status 1."""
    folder = fresh("two_definitions", "plan_a.tif")
    # The left half erased through the first image, the right half through the second (picked by
    # its handle): the images lie one on the other, 0.2 by 0.15 drawing units.
    script = (ATTACH_PLAN + "@setvar CMDDIA 0\nJACTIVE\nJERASE\n-1,-1\n0.1,1\n\n"
              "JATTACH\nplan_a.tif\nJACTIVE\n#19\nJERASE\n0.1,-1\n1,1\n\n@save s.dxf\n")
    result = run(folder, script)
    case.check_run(result, 1, "shows the same file")
    case.expect(result.stdout.count("Image saved to") == 1,
                "the file was written %d times" % result.stdout.count("Image saved to"))


def missing_image_found_elsewhere(case):
    """A drawing whose image file is missing shows a file of the same name from the working
    folder only with a notice naming both; saved, the drawing still names the missing file."""
    folder = fresh("found_elsewhere")
    drawings = drawing_missing_its_image(run, IMAGES, folder, case)
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), os.path.join(folder, "gone.tif"))
    result = run(folder, "@save d/again.dxf\n", os.path.join("d", "plan.dxf"))
    case.check_run(result, 0, "gone.tif is missing;", "of the same name is shown instead")
    before = dxf_image_files(os.path.join(drawings, "plan.dxf"))
    after = dxf_image_files(os.path.join(drawings, "again.dxf"))
    case.expect(after == before, "the reference changed from %r to %r" % (before, after))


def missing_image_activated(case):
    """JACTIVE on a drawing whose image file is missing says so and where it was looked for,
    and makes no blank image in its place."""
    folder = fresh("missing_activated")
    drawing_missing_its_image(run, IMAGES, folder, case)
    result = run(folder, "JACTIVE\n", os.path.join("d", "plan.dxf"))
    case.check_run(result, 1, "is missing", os.path.join("d", "gone.tif"))
    case.expect("a new one is made" not in result.stdout, "a blank image was offered")


def speckles_of_the_whole_image(case):
    """JSPECKL with ALL removes the speckles of the whole image: a bitonal image with one lone
    black pixel loses it; the saved file differs from the original. Run again, it finds nothing
    and leaves the image unmodified."""
    folder = fresh("speckles_all")
    with open(os.path.join(folder, "dots.pbm"), "w") as file:
        rows = ["0 " * 40] * 30
        rows[10] = "0 " * 20 + "1 " + "0 " * 19
        file.write("P1\n40 30\n" + "\n".join(rows) + "\n")
    convert = subprocess.run(["pnmtotiff", "dots.pbm"], cwd=folder, capture_output=True)
    if convert.returncode != 0:
        case.problems.append("pnmtotiff failed")
        return
    with open(os.path.join(folder, "dots.tif"), "wb") as file:
        file.write(convert.stdout)
    shutil.copy(os.path.join(folder, "dots.tif"), os.path.join(folder, "before.tif"))
    script = ("@setvar FILEDIA 0\nJATTACH\ndots.tif\nJACTIVE\nJSPECKL\n0.02\nR\nALL\n\n"
              "@dump images\n@save s.dxf\n")
    result = run(folder, script)
    case.check_run(result, 0, "black 0")
    case.expect(not filecmp.cmp(os.path.join(folder, "dots.tif"), os.path.join(folder, "before.tif"),
                                shallow=False), "the speckle is still in the file")
    # Again on the cleaned image: nothing is removed, so nothing is marked to be saved.
    case.check_run(run(folder, script), 0, "Image dots.tif is not modified.")


CASES = [close_unanswered, image_write_fails, reduction_saved, detach_edited,
         one_file_two_definitions, missing_image_found_elsewhere, missing_image_activated,
         speckles_of_the_whole_image]


def main():
    return run_cases(CASES, WORK)


if __name__ == "__main__":
    sys.exit(main())

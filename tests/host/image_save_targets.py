#!/usr/bin/env python3
"""What an image save writes when the file it replaces is more than one page, is shown in two
places, changed since it was read, or is only a stand-in for a missing file: each row runs in a
fresh WORKDIR/<row> and checks the file's content, the run's messages and its exit status.

  image_save_targets.py JOVHOST MODULE DATA_DIR WORKDIR"""
import filecmp
import functools
import os
import shutil
import subprocess
import sys

from one_script_run import run_script
from save_cases import drawing_missing_its_image, fresh_folder, run_cases

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])
IMAGES = os.path.join(DATA, "image")

# Erases a window of the active image: the left part of plan_a.tif.
EDIT_LEFT = "JERASE\n-1,-1\n0.1,1\n\n"
EDIT_RIGHT = "JERASE\n0.1,-1\n1,1\n\n"
ATTACH = "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\n%s\n"


# run(folder, script, drawing=None) and fresh(name, *images), as every row uses them.
run = functools.partial(run_script, JOVHOST, MODULE, timeout=120)
fresh = functools.partial(fresh_folder, WORK, IMAGES)


def same(first, second):
    return filecmp.cmp(first, second, shallow=False)


def tool(*command, cwd=None):
    return subprocess.run(list(command), cwd=cwd, capture_output=True, text=True)


def black_pixels(path, page=0):
    """The black pixels of a bilevel page, counted by netpbm (tifftopnm of one directory)."""
    single = path + ".page%d.tif" % page
    tool("tiffcp", "%s,%d" % (path, page), single)
    pnm = subprocess.run(["tifftopnm", single], capture_output=True).stdout
    os.remove(single)
    text = subprocess.run(["pnmtoplainpnm"], input=pnm, capture_output=True).stdout.decode()
    return "".join(text.split()[3:]).count("1")



def colour_copies(folder, *names):
    with open(os.path.join(DATA, "colour", "rose.ppm"), "rb") as source:
        tiff = subprocess.run(["pnmtotiff"], stdin=source, capture_output=True, check=True).stdout
    for name in names:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(tiff)


def reduced_in_second_drawing(row):
    """Two open drawings, each reducing the colours of a file of its own (their definitions
    have the same handle): the second drawing's save asks before it replaces its original, and
    closing both drawings forgets what was reduced (no read of a closed drawing's objects)."""
    folder = fresh("reduced_in_second_drawing")
    colour_copies(folder, "rose.tif", "bud.tif", "bud_before.tif")
    reduce = "@setvar FILEDIA 0\nJATTACH\n%s\n@dialog reduce\n@dialog 16\nJACTIVE\n"
    script = (reduce % "rose.tif") + "@new second\n" + (reduce % "bud.tif") + "@save two.dxf\n"
    row.check_run(run(folder, script), 1, "replace its original file")
    row.expect(same(os.path.join(folder, "bud.tif"), os.path.join(folder, "bud_before.tif")),
               "bud.tif was replaced unasked")
    # The first drawing closes before the second is saved: the second's question must not reach
    # the first drawing's objects.
    script = script.replace("@save two.dxf\n", "@activate Drawing1.dwg\n@msgbox no\n@close\n"
                            "@msgbox no\n@save two.dxf\n@msgbox no\n@close\n")
    row.check_run(run(folder, script), 0, "Image bud.tif keeps its original file")
    row.expect(same(os.path.join(folder, "bud.tif"), os.path.join(folder, "bud_before.tif")),
               "bud.tif was replaced after No")


def pages(path):
    return tool("tiffinfo", path).stdout.count("TIFF Directory")


def page_file(path, page):
    """One page of a TIFF file as a file of its own, made by libtiff's tiffcp."""
    single = "%s.page%d.tif" % (path, page)
    tool("tiffcp", "%s,%d" % (path, page), single)
    return single


def same_pages(first, second, page):
    """tiffcmp finds the two files' pages of that number alike (tags and pixels)."""
    return tool("tiffcmp", page_file(first, page), page_file(second, page)).returncode == 0


def pixels_alike(first, second, page):
    """ImageMagick finds no pixel of the two files' pages of that number different."""
    result = tool("compare", "-metric", "AE", "%s[%d]" % (first, page), "%s[%d]" % (second, page), "null:")
    return result.returncode == 0 and result.stderr.strip() == "0"


def multi_page_tiff(row):
    """An edited page of a three-page TIFF (Group 4, then tiled LZW, then JPEG in colour) is saved
    in its place; the other two pages stay as they were (tiffinfo finds three, tiffcmp and
    ImageMagick find pages 2 and 3 unchanged), and the attach says which page is shown and how
    many there are."""
    folder = fresh("multi_page_tiff", "plan_a.tif", "plan_b.tif")
    colour_copies(folder, "rose.tif")
    for command in (["tiffcp", "-c", "g4", "plan_a.tif", "p1.tif"], ["tiffcp", "-t", "-c", "lzw", "plan_b.tif", "p2.tif"],
                    ["tiffcp", "-c", "jpeg", "-r", "16", "rose.tif", "p3.tif"],
                    ["tiffcp", "p1.tif", "p2.tif", "p3.tif", "multi.tif"]):
        made = tool(*command, cwd=folder)
        row.expect(made.returncode == 0, "%s failed: %s" % (" ".join(command), made.stderr))
    multi, original = os.path.join(folder, "multi.tif"), os.path.join(folder, "original.tif")
    shutil.copy(multi, original)
    result = run(folder, (ATTACH % "multi.tif") + "JACTIVE\n" + EDIT_LEFT + "@save m.dxf\n")
    row.check_run(result, 0, "has 3 pages: page 1 is shown", "Image saved to")
    row.expect(pages(multi) == 3, "tiffinfo finds %d pages, not 3" % pages(multi))
    row.expect(same_pages(multi, original, 1), "tiffcmp finds page 2 changed")
    for page in (1, 2):
        row.expect(pixels_alike(multi, original, page), "ImageMagick finds page %d changed" % (page + 1))
    row.expect(black_pixels(multi) < black_pixels(original), "the edit of page 1 is not in the file")


def reference_file(name, script, image="plan_a.tif"):
    """The image file as one drawing saving the edits of the script leaves it."""
    folder = fresh(name, image)
    run(folder, script)
    return os.path.join(folder, image)


def one_file_two_images(row):
    """One file shown through two images of a drawing: edited through the first and saved, then
    through the second and saved, the second save is refused, naming the file and who wrote it;
    the file keeps the first edit and the run fails."""
    first = (ATTACH % "plan_a.tif") + "JACTIVE\n" + EDIT_LEFT
    expected = reference_file("one_file_two_images_reference", first + "@save s.dxf\n")
    folder = fresh("one_file_two_images", "plan_a.tif")
    result = run(folder, first + "JATTACH\nplan_a.tif\n@save s.dxf\nJACTIVE\n#19\n" + EDIT_RIGHT +
                 "@save s.dxf\n")
    row.check_run(result, 1, "plan_a.tif was changed by another image of this drawing", "older pixels")
    row.expect(same(os.path.join(folder, "plan_a.tif"), expected), "the file does not hold the first edit alone")


def one_file_two_drawings(row):
    """The same file in two open drawings: drawing 1 saves edit 1, drawing 2's save of edit 2 is
    refused (its pixels are older than the file), drawing 1 then saves edit 3: the file holds
    edits 1 and 3, and the run fails for the refused save."""
    edit3 = "JERASE\n0.14,-1\n1,1\n\n"
    one = (ATTACH % "plan_a.tif") + "JACTIVE\n" + "JERASE\n-1,-1\n0.06,1\n\n"
    expected = reference_file("one_file_two_drawings_reference", one + edit3 + "@save d1.dxf\n")
    folder = fresh("one_file_two_drawings", "plan_a.tif")
    script = (one + "@new second.dwg\n" + (ATTACH % "plan_a.tif") + "JACTIVE\nJERASE\n0.07,-1\n0.13,1\n\n"
              "@activate Drawing1.dwg\n@save d1.dxf\n@activate second.dwg\n@save d2.dxf\n"
              "@activate d1.dxf\nJACTIVE\n" + edit3 + "@save d1.dxf\n")
    result = run(folder, script)
    row.check_run(result, 1, "plan_a.tif was changed by drawing Drawing1.dwg")
    row.expect(same(os.path.join(folder, "plan_a.tif"), expected), "the file does not hold edits 1 and 3")


def missing_image_stand_in(row):
    """A drawing whose image is missing shows a file of the same name from the working folder:
    its edits are never written into that file unasked. The save asks for a file name; with no
    answer the run fails and both files stay as they were; answered, the edits go to the file
    named (Enter: the drawing's own), never to the stand-in."""
    folder = fresh("stand_in")
    drawings = drawing_missing_its_image(run, IMAGES, folder, row)
    stand_in = os.path.join(folder, "gone.tif")
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), stand_in)
    edit = "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJACTIVE\nJERASE\n-100000,-100000\n100000,100000\n\n"
    result = run(folder, edit + "@save d/again.dxf\n", os.path.join("d", "plan.dxf"))
    row.check_run(result, 1, "in place of the missing", "not saved")
    row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written unasked")
    row.expect(not os.path.exists(os.path.join(drawings, "gone.tif")), "a file was written unasked")
    for answer, written in (("d/restored.tif", "restored.tif"), ("", "gone.tif")):
        # Enter takes the name the drawing gives its image.
        result = run(folder, edit + "@save d/again.dxf\n" + answer + "\n", os.path.join("d", "plan.dxf"))
        row.check_run(result, 0, "Image saved to")
        row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written")
        row.expect(black_pixels(os.path.join(drawings, written)) == 0, "the edit is not in " + written)


ROWS = [multi_page_tiff, one_file_two_images, one_file_two_drawings, missing_image_stand_in,
        reduced_in_second_drawing]


def main():
    missing = [name for name in ("tiffcp", "tiffinfo", "tiffcmp", "tifftopnm", "pnmtotiff", "compare")
               if shutil.which(name) is None]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 77
    return run_cases(ROWS, WORK, sys.argv[5:])


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A save keeps every field of an image file but those that must follow the pixels edited: one
table whose rows are a file carrying a kind of field (one page and three) and a save path.

  image_fields.py JOVHOST MODULE DATA_DIR WORKDIR [ROW...]

Each file is made by Pillow from a test image, with the fields of its kind on every page; its
first page is edited and saved by the path's script. libtiff's tiffdump then reads every tag of
every page of the file saved: each page's tags equal the original's but for the pixels' own
(size, samples, compression and its options, strip or tile layout, orientation, the colour
coding) on the page edited, and the places of the strips on the pages kept. A PNG file whose
pixels are not square keeps its two resolutions, as Pillow reads them back. Attached, each file
is placed at the size it states on both axes: a pixel's height over its width in the drawing, as
ezdxf reads the IMAGE entity, is the file's X resolution over its Y resolution."""
import functools
import json
import os
import shutil
import subprocess
import sys

from one_script_run import run_script
from save_cases import fresh_folder, run_table

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])
IMAGES = os.path.join(DATA, "image")
PILLOW_PYTHON = "/usr/bin/python3"

# The tags whose values follow the pixels a save writes: the page's size and samples, the
# compression with its options, the strip and tile layout, the orientation the pixels are written
# in, the colour coding.
PIXEL_TAGS = {256, 257, 258, 259, 262, 266, 273, 274, 277, 278, 279, 280, 281, 284, 292, 293, 317, 320,
              322, 323, 324, 325, 338, 339, 340, 341, 347, 530, 531, 532}
# Where a page kept as stored lies in the new file.
PLACE_TAGS = {273, 324}
RATIONAL_TYPES = {"RATIONAL", "SRATIONAL", "FLOAT", "DOUBLE"}
# libtiff writes a whole number in the smallest type that holds it: the same value either way.
WHOLE_TYPES = {"SHORT", "LONG"}

# The kinds of field, as Pillow writes them: (tag, type, value), and the resolution.
KINDS = {
    "X and Y resolution apart": dict(dpi=(204, 196), fields=[]),
    "fax of 204 x 98 dpi": dict(dpi=(204, 98), fields=[]),
    "resolution in centimetres": dict(dpi=(80, 40), unit=3, fields=[]),
    "text fields": dict(dpi=(300, 300), fields=[
        (269, 2, "document"), (270, 2, "a description"), (271, 2, "scanner maker"), (272, 2, "model 7"),
        (285, 2, "sheet A"), (305, 2, "another program"), (306, 2, "2024:01:02 03:04:05"),
        (315, 2, "an artist"), (316, 2, "a host"), (33432, 2, "(c) someone")]),
    "positions": dict(dpi=(200, 200), fields=[(286, 5, 1.5), (287, 5, 2.25), (297, 3, (0, 3))]),
    "private and colour tags": dict(dpi=(400, 400), fields=[
        (318, 5, (0.3127, 0.329)), (337, 2, "plotter 3"), (65000, 2, "private text"),
        (65001, 4, (1, 2, 3)), (65002, 3, 7)]),
}

EDIT = "JACTIVE\nJERASE\n-1,-1\n0.1,1\n\n"
ATTACH = "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\n%s\n"
EXPORT = "@setvar EXPERT 2\n@filedialog type=5 %s\nJEXPORT\n"
# The save paths: the script after the edit, the file it writes, and whether it is a save, which
# keeps every field of the page edited but the pixels' own, or an export, which writes that page
# in the raster library's own way and keeps only its resolutions (in whole dots per inch).
SAVES = {
    "@save": ("@save d.dxf\n", "f.tif", True),
    "@close": ("@close\nY\n", "f.tif", True),
    "JSAVE": ("@setvar EXPERT 2\nJSAVE\nf.tif\n", "f.tif", True),
    "JSAVE under another name": ("@setvar EXPERT 2\nJSAVE\nother.tif\n", "other.tif", True),
    "JDETACH": ("@setvar EXPERT 2\n@msgbox yes\nJDETACH\n\n", "f.tif", True),
    "JEXPORT over its own file": (EXPORT % "f.tif", "f.tif", False),
    "JEXPORT to another file": (EXPORT % "other.tif", "other.tif", False),
}
CENTIMETRES = "3"
# What an export's whole dots per inch may differ by.
WHOLE_DOT = 1.0


def dots_per_inch(page):
    """The page's resolutions across and down, in dots per inch."""
    per_inch = 2.54 if page.get(296, ("", "", ""))[2] == CENTIMETRES else 1.0
    return [float(page[tag][2]) * per_inch if tag in page else 0.0 for tag in (282, 283)]

MAKE_TIFF = r"""
import json, sys
from PIL import Image
from PIL.TiffImagePlugin import ImageFileDirectory_v2
source, target, pages, layout = sys.argv[1], sys.argv[2], int(sys.argv[3]), json.loads(sys.argv[4])
page = Image.open(source).convert("1")
page.info.pop("compression", None)
fields = ImageFileDirectory_v2()
for tag, kind, value in layout["fields"]:
    fields[tag] = tuple(value) if isinstance(value, list) else value
    fields.tagtype[tag] = kind
fields[296] = layout.get("unit", 2)
fields.tagtype[296] = 3
fields[282], fields[283] = layout["dpi"]
fields.tagtype[282] = fields.tagtype[283] = 5
frames = [page.copy() for _ in range(pages)]
frames[0].save(target, compression="raw", tiffinfo=fields, save_all=True, append_images=frames[1:])
"""


def tool(*command, cwd=None):
    return subprocess.run(list(command), cwd=cwd, capture_output=True, text=True)


def directories(path):
    """Every page's tags as tiffdump reads them: a list of {tag: (type, count, values)}."""
    pages = []
    for line in tool("tiffdump", path).stdout.splitlines():
        if line.startswith("Directory "):
            pages.append({})
            continue
        if not pages or "(" not in line or "<" not in line:
            continue
        head, values = line.split("<", 1)
        # "Name (tag) TYPE (n) COUNT", or "tag (0xhex) TYPE (n) COUNT" for a tag tiffdump has no
        # name for.
        parts = head.replace("(", " ").replace(")", " ").split()
        tag = int(parts[0]) if parts[0].isdigit() else int(parts[1])
        pages[-1][tag] = (parts[2], parts[4], values.rstrip(">"))
    return pages


def same_value(kind, first, second):
    if kind not in RATIONAL_TYPES:
        return first == second
    try:
        ones, others = [float(v) for v in first.split()], [float(v) for v in second.split()]
    except ValueError:
        return first == second
    return len(ones) == len(others) and all(abs(a - b) <= 1e-4 * max(1.0, abs(a)) for a, b in zip(ones, others))


def compare_page(case, number, original, saved, ignored):
    for tag in sorted(set(original) | set(saved)):
        if tag in ignored:
            continue
        before, after = original.get(tag), saved.get(tag)
        if before is None or after is None or before[1] != after[1] or \
                (before[0] != after[0] and {before[0], after[0]} != WHOLE_TYPES) or \
                not same_value(before[0], before[2], after[2]):
            case.expect(False, "page %d tag %d: %r -> %r" % (number, tag, before, after))


def tiff_row(kind, pages, save, case):
    folder = fresh_folder(WORK, IMAGES, "%s-%d-%s" % (kind.replace(" ", "_"), pages, save.replace(" ", "_")))
    original = os.path.join(folder, "original.tif")
    made = subprocess.run([PILLOW_PYTHON, "-c", MAKE_TIFF, os.path.join(IMAGES, "plan_a.tif"), original, str(pages),
                           json.dumps(KINDS[kind])], capture_output=True, text=True)
    case.expect(made.returncode == 0, "Pillow did not make the file: " + made.stderr)
    if made.returncode != 0:
        return
    shutil.copy(original, os.path.join(folder, "f.tif"))
    script, written, saved = SAVES[save]
    result = run_script(JOVHOST, MODULE, folder, ATTACH % "f.tif" + EDIT + script)
    case.check_run(result, 0, "Image saved")
    before, after = directories(original), directories(os.path.join(folder, written))
    expected_pages = pages if written == "f.tif" else 1
    case.expect(len(after) == expected_pages, "tiffdump finds %d pages, not %d" % (len(after), expected_pages))
    for number, (old, new) in enumerate(zip(before, after), 1):
        if number == 1 and not saved:
            resolutions = zip(dots_per_inch(old), dots_per_inch(new))
            case.expect(all(abs(a - b) <= WHOLE_DOT for a, b in resolutions),
                        "page 1 is written at %r dpi, not %r" % (dots_per_inch(new), dots_per_inch(old)))
            continue
        compare_page(case, number, old, new, PIXEL_TAGS if number == 1 else PLACE_TAGS)
    if case.problems:
        case.problems.append(result.stdout + result.stderr)


MAKE_PNG = r"""
import sys
from PIL import Image
Image.open(sys.argv[1]).convert("1").save(sys.argv[2], dpi=(204, 98))
"""
READ_DPI = "import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).info['dpi'])\n"


def png_row(save, case):
    """A PNG of 204 x 98 dpi keeps both resolutions, as Pillow reads them."""
    folder = fresh_folder(WORK, IMAGES, "png-" + save.replace(" ", "_"))
    png_of_fax(os.path.join(folder, "f.png"))
    script = SAVES[save][0].replace(".tif", ".png")
    result = run_script(JOVHOST, MODULE, folder, ATTACH % "f.png" + EDIT + script)
    case.check_run(result, 0, "Image saved")
    written = os.path.join(folder, SAVES[save][1].replace(".tif", ".png"))
    dpi = tool(PILLOW_PYTHON, "-c", READ_DPI, written).stdout.split()
    case.expect(len(dpi) == 2 and abs(float(dpi[0]) - 204) < 0.5 and abs(float(dpi[1]) - 98) < 0.5,
                "Pillow reads %r dpi, not 204 x 98" % dpi)


READ_PIXEL = """import sys, ezdxf
for image in ezdxf.readfile(sys.argv[1]).modelspace().query("IMAGE"):
    print(image.dxf.u_pixel.magnitude, image.dxf.v_pixel.magnitude)
"""


def placed_at_its_size(name, make, dpi, case, attach=ATTACH):
    """The file made by MAKE(path), attached and the drawing saved: the pixel's sides of each
    image in the drawing stand as the file's resolutions do (to the rounding of a PNG's pixels
    per metre)."""
    folder = fresh_folder(WORK, IMAGES, "placed-" + name.replace(" ", "_"))
    make(os.path.join(folder, name))
    result = run_script(JOVHOST, MODULE, folder, attach % name + "@save d.dxf\n")
    case.check_run(result, 0, "[drawing saved: d.dxf]")
    sides = [float(side) for side in tool(PILLOW_PYTHON, "-c", READ_PIXEL, os.path.join(folder, "d.dxf")).stdout.split()]
    pixels = list(zip(sides[0::2], sides[1::2]))
    case.expect(pixels and all(abs(down / across / (dpi[0] / dpi[1]) - 1) < 1e-4 for across, down in pixels),
                "pixels are %r (across, down) in the drawing: not %g x %g dpi" % (pixels, dpi[0], dpi[1]))


def pdf_of_fax(path):
    """A PDF file whose page is the image of a fax page of 204 x 98 dpi, by tiff2pdf."""
    fax = path + ".tif"
    tiff_of_kind("fax of 204 x 98 dpi")(fax)
    subprocess.run(["tiff2pdf", "-o", path, fax], check=True, capture_output=True)


def tiff_of_kind(kind):
    def make(path):
        subprocess.run([PILLOW_PYTHON, "-c", MAKE_TIFF, os.path.join(IMAGES, "plan_a.tif"), path, "1",
                        json.dumps(KINDS[kind])], check=True)
    return make


def png_of_fax(path):
    subprocess.run([PILLOW_PYTHON, "-c", MAKE_PNG, os.path.join(IMAGES, "photo.png"), path], check=True)


def rows():
    table = [("%s, %d page%s / %s" % (kind, pages, "s" if pages > 1 else "", save),
              functools.partial(tiff_row, kind, pages, save))
             for kind in KINDS for pages in (1, 3) for save in SAVES]
    table += [("PNG of 204 x 98 dpi / " + save, functools.partial(png_row, save))
              for save in ("@save", "JSAVE", "JSAVE under another name")]
    table += [("%s / JATTACH places it at its size" % kind,
               functools.partial(placed_at_its_size, "f.tif", tiff_of_kind(kind), KINDS[kind]["dpi"]))
              for kind in KINDS if KINDS[kind]["dpi"][0] != KINDS[kind]["dpi"][1]]
    table.append(("PNG of 204 x 98 dpi / JATTACH places it at its size",
                  functools.partial(placed_at_its_size, "f.png", png_of_fax, (204, 98))))
    table.append(("PDF of a fax of 204 x 98 dpi / JPDFATTACH places its pages at their size",
                  functools.partial(placed_at_its_size, "f.pdf", pdf_of_fax, (204, 98),
                                    attach="@setvar FILEDIA 0\n@setvar CMDDIA 0\n@filedialog %s\nJPDFATTACH\n\n\n\n")))
    return table


def main():
    missing = [name for name in ("tiffdump", "tiff2pdf") if shutil.which(name) is None]
    if missing or tool(PILLOW_PYTHON, "-c", "import PIL, ezdxf").returncode != 0:
        print("skipped: tiffdump, tiff2pdf, Pillow or ezdxf not installed")
        return 77
    only = sys.argv[5:]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    return run_table(rows(), only)

if __name__ == "__main__":
    sys.exit(main())

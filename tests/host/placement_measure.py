"""Where converted and burnt lines land against their strokes, through the headless host.

A generated 200-dpi page (0.005 drawing units a pixel) holds long straight lines of known
centre-line, pens 1 to 6 (odd pens centred on a pixel row or column, even ones on the edge
between two): horizontal, vertical, and turned by 3 to 87 degrees with their centres at fractions
of a pixel. It is converted over the whole image (no snapping; junction clean-up, line styles and
alignments on), and each written LINE's offset from its stroke's centre-line is measured in
pixels (x right, y down). A horizontal and a vertical line drawn through pixel centres are burnt
with a 3-pixel pen into a blank image, and the rows and columns they ink are listed. A page of
3-pixel strokes is converted (the raster not kept) and what was written burnt back with a 3-pixel
pen: the pixels that differ from the page are counted. Needs
netpbm's pnmtotiff and tifftopnm. Used by placement_check.py and bench/placement_figures.py."""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convert_deseg_sheet as sheet  # noqa: E402

ROWS, PIXEL = sheet.ROWS, sheet.PIXEL

CONVERT = """@setvar CMDDIA 0
JACTIVE
JCONVRT
W
0,0
4,3

L
N
N
N
Y
Y
Y

0
N
@save placement.dxf
"""

BURN = """@setvar FILEDIA 0
@setvar CMDDIA 0
JCREATE
200

4,3


JBURN
0.015
N
JSAVE

Y
"""


def axis_lines():
    lines = []
    for i, pen in enumerate(range(1, 7)):
        half = 0.5 if pen % 2 else 0.0
        lines.append(((60, 30 + 40 * i + half, 700, 30 + 40 * i + half), pen))
        lines.append(((60 + 40 * i + half, 300, 60 + 40 * i + half, 580), pen))
    return lines


def turned_lines():
    lines = []
    for i, degrees in enumerate([3, 20, 45, 70, 87]):
        for j, pen in enumerate(range(1, 7)):
            cx, cy = 80 + 130 * i + 0.25 * j, 60 + 90 * j + 0.37 * i
            half = 70 if degrees in (3, 87) else 38
            dx = half * math.cos(math.radians(degrees))
            dy = -half * math.sin(math.radians(degrees))
            lines.append(((cx - dx, cy - dy, cx + dx, cy + dy), pen))
    return lines


def write_page(folder, lines):
    sheet.write_sheet(folder, lambda x, y: any(sheet.segment_distance(x, y, *g) <= pen / 2
                                               for g, pen in lines))


def dxf_lines(path):
    """(start, end) of every LINE of an ASCII drawing, in the page's pixels (y down)."""
    with open(path) as f:
        text = [line.strip() for line in f]
    pairs = list(zip(text[0::2], text[1::2]))
    for i, (code, value) in enumerate(pairs):
        if code == "0" and value == "LINE":
            groups = {}
            for c, v in pairs[i + 1:]:
                if c == "0":
                    break
                groups.setdefault(c, float(v) if c in ("10", "20", "11", "21") else v)
            yield ((groups["10"] / PIXEL, ROWS - groups["20"] / PIXEL),
                   (groups["11"] / PIXEL, ROWS - groups["21"] / PIXEL))


def run_host(build, folder, script, drawing):
    """jovhost with the plug-in of the build folder (or the two files given as a pair)."""
    host, module = build if isinstance(build, tuple) else (
        os.path.join(build, "bin", "jovhost"), os.path.join(build, "plugin", "jovrx.so"))
    with open(os.path.join(folder, "script.jvs"), "w") as f:
        f.write(script)
    subprocess.run([os.path.abspath(host), "--module", os.path.abspath(module), "--drawing",
                    drawing, "script.jvs"],
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def offsets(build, lines):
    """(line, pen, offset) of every written LINE against the stroke nearest its middle, the offset
    in pixels signed so that up and left count negative on every direction (none of these runs at
    135 degrees, where the two would cancel)."""
    with tempfile.TemporaryDirectory() as folder:
        write_page(folder, lines)
        run_host(build, folder, CONVERT, "convert_deseg_sheet.dxf")
        found = list(dxf_lines(os.path.join(folder, "placement.dxf")))
    result = []
    for a, b in found:
        middle = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        line, pen = min(lines, key=lambda t: sheet.segment_distance(*middle, *t[0]))
        x0, y0, x1, y1 = line
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        d = sum((p[0] - x0) * nx + (p[1] - y0) * ny for p in (a, b)) / 2
        result.append((line, pen, d if nx + ny >= 0 else -d))
    return result


def burnt(build):
    """The rows inked at column 200 and the columns inked at row 250 by a horizontal line through
    row 100 and a vertical one through column 500 (through pixel centres), burnt with a 3-pixel
    pen into a blank image."""
    source = "  0\nSECTION\n  2\nENTITIES\n"
    for (x0, y0), (x1, y1) in (((50.5, 100.5), (350.5, 100.5)), ((500.5, 100.5), (500.5, 400.5))):
        source += ("  0\nLINE\n  8\n0\n 10\n%r\n 20\n%r\n 11\n%r\n 21\n%r\n"
                   % (x0 * PIXEL, (ROWS - y0) * PIXEL, x1 * PIXEL, (ROWS - y1) * PIXEL))
    source += "  0\nENDSEC\n  0\nEOF\n"
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "burn.dxf"), "w") as f:
            f.write(source)
        run_host(build, folder, BURN, "burn.dxf")
        width, height, data = read_pbm(os.path.join(folder, "blank200_800x600.tif"))
    stride = (width + 7) // 8

    def black(x, y):
        return (data[y * stride + x // 8] >> (7 - x % 8)) & 1

    return ([y for y in range(height) if black(200, y)],
            [x for x in range(width) if black(x, 250)])


def read_pbm(path):
    """Width, height and packed rows of a TIFF through netpbm."""
    pbm = subprocess.run(["tifftopnm", path], capture_output=True, check=True).stdout
    magic, size, data = pbm.split(b"\n", 2)
    width, height = map(int, size.split())
    return width, height, data


def round_trip(build, lines):
    """(black pixels of the page, pixels that differ from it) after converting the page of
    3-pixel strokes, the raster not kept, and burning what was written with a 3-pixel pen."""
    script = "@setvar FILEDIA 0\n" + CONVERT.replace(
        "@save placement.dxf\n", "JBURN\n0.015\nN\nJSAVE\n\nY\n")
    with tempfile.TemporaryDirectory() as folder:
        write_page(folder, lines)
        page = os.path.join(folder, "convert_deseg_sheet.tif")
        before = read_pbm(page)[2]
        run_host(build, folder, script, "convert_deseg_sheet.dxf")
        after = read_pbm(page)[2]

    def ones(data):
        return sum(bin(c).count("1") for c in data)

    return ones(before), ones(bytes(a ^ b for a, b in zip(before, after)))


"""Scores the drawing saved by round_trip.jvs against the drawing that was burnt
(round_trip_source.dxf) with the measures of convert_deseg_check.py: the figures are read back
from the source entities (each one's layer names its class, a dashed line's pieces come from its
line type) and handed to that check in place of the conversion sheet's own list.

Usage: round_trip_check.py SOURCE.dxf CONVERTED.dxf. Exits 77 when ezdxf is not installed."""
import os
import runpy
import sys
import types

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import convert_deseg_sheet as sheet  # noqa: E402

try:
    import ezdxf
except ImportError:
    print("python3-ezdxf is not installed: not checked")
    sys.exit(77)

PEN = 4  # pixels: the burn's pen of 0.02 at 200 dots per inch


def pixels(point):
    return point[0] / sheet.PIXEL, sheet.ROWS - point[1] / sheet.PIXEL


def figure(doc, e):
    cls, t = e.dxf.layer, e.dxftype()
    if t == "LINE":
        line = pixels(e.dxf.start) + pixels(e.dxf.end)
        name = e.dxf.get("linetype")
        if name and name.upper() not in ("BYLAYER", "BYBLOCK", "CONTINUOUS"):
            dash, gap = doc.linetypes.get(name).simplified_line_pattern()[:2]
            return cls, "dashes", line + (dash / sheet.PIXEL, abs(gap) / sheet.PIXEL), PEN
        return cls, "line", line, PEN
    if t == "ARC":
        return cls, "arc", pixels(e.dxf.center) + (e.dxf.radius / sheet.PIXEL, e.dxf.start_angle,
                                                   e.dxf.end_angle), PEN
    if t == "CIRCLE":
        return cls, "ring", pixels(e.dxf.center) + (e.dxf.radius / sheet.PIXEL,), PEN
    if t == "SOLID":
        return cls, "triangle", tuple(pixels(e.dxf.get(v)) for v in ("vtx0", "vtx1", "vtx2")), PEN
    raise SystemExit("no figure for a %s in the source drawing" % t)


def main():
    source, converted = sys.argv[1:3]
    doc = ezdxf.readfile(source)
    truth = types.ModuleType("convert_deseg_sheet")
    truth.__dict__.update({k: v for k, v in vars(sheet).items() if not k.startswith("__")})
    truth.FIGURES = [figure(doc, e) for e in doc.modelspace()]
    sys.modules["convert_deseg_sheet"] = truth
    sys.argv = [os.path.join(here, "convert_deseg_check.py"), converted]
    runpy.run_path(sys.argv[0], run_name="__main__")


main()

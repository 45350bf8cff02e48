"""Writes round_trip_source.dxf, the drawing of the round trip (round_trip.jvs): the figures of the
conversion sheet (convert_deseg_sheet.py) as drawing entities, a pixel of the 200-dpi image they
are burnt into being 0.005 drawing units, y up from the image's bottom edge. Each entity's layer
names its class of figure; the dashed line is one LINE drawn with a dash-and-gap line type.

Usage: round_trip_source.py [FOLDER]."""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convert_deseg_sheet as sheet  # noqa: E402

LINE_TYPE = "ROUNDTRIPDASH"


def units(x, y):
    return x * sheet.PIXEL, (sheet.ROWS - y) * sheet.PIXEL


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    doc = ezdxf.new("R2000")
    # Inches, so that the typed pen width and the image's 200 dots per inch agree.
    doc.header["$INSUNITS"] = 1
    msp = doc.modelspace()
    for cls, *_ in sheet.FIGURES:
        if cls not in doc.layers:
            doc.layers.add(cls)
    for cls, kind, g, _ in sheet.FIGURES:
        a = {"layer": cls}
        if kind == "line":
            msp.add_line(units(*g[:2]), units(*g[2:]), dxfattribs=a)
        elif kind == "arc":
            cx, cy, r, a0, a1 = g
            msp.add_arc(units(cx, cy), r * sheet.PIXEL, a0, a1, dxfattribs=a)
        elif kind == "ring":
            cx, cy, r = g
            msp.add_circle(units(cx, cy), r * sheet.PIXEL, dxfattribs=a)
        elif kind == "triangle":
            msp.add_solid([units(*p) for p in g], dxfattribs=a)
        else:
            x0, y0, x1, y1, dash, gap = g
            if LINE_TYPE not in doc.linetypes:
                d, s = dash * sheet.PIXEL, gap * sheet.PIXEL
                doc.linetypes.add(LINE_TYPE, pattern=[d + s, d, -s], description="dash gap")
            msp.add_line(units(x0, y0), units(x1, y1), dxfattribs={**a, "linetype": LINE_TYPE})
    doc.saveas(os.path.join(folder, "round_trip_source.dxf"))


main()

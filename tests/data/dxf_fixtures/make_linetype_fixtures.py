#!/usr/bin/python3
"""Writes the DXF drawings of line types with shapes and texts and of tolerance frames that the
rasterize tests burn. Run with the system Python, which has ezdxf:
/usr/bin/python3 make_linetype_fixtures.py  (in this folder). The fonts are the generated ones of
tests/data/shx: simplex.shx for texts, shapes.shx (shapes 2 TRACK and 3 ZIGZAG) for shapes.
Drawings are in inches and lie within 0..1.9 x 0..1.6."""
import ezdxf


def new_drawing():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1
    doc.header["$LTSCALE"] = 1.0
    doc.styles.get("Standard").dxf.font = "simplex.shx"
    return doc, doc.modelspace()


def linetypes():
    doc, msp = new_drawing()
    doc.styles.new("LTTEXT", dxfattribs={"font": "simplex.shx"})
    # Text on the first gap: lead-in and final piece 0.1 on a line of 2.1 units.
    doc.linetypes.add("GAS", pattern='A,.5,-.2,["A",LTTEXT,S=1,X=0,Y=0],-.25', description="gas", length=0.95)
    # Two different shapes, the second moved by its offset.
    doc.linetypes.add("TRACKS", pattern="A,.5,-.2,[2,shapes.shx,S=.05],-.2,[3,shapes.shx,S=.05,X=.02,Y=.01],-.25",
                      description="tracks", length=1.15)
    msp.add_line((0.1, 0.5), (2.2, 0.5), dxfattribs={"linetype": "GAS"})
    msp.add_line((0.1, 1.0), (1.35, 1.0), dxfattribs={"linetype": "TRACKS"})
    # A light polyline: each straight segment lays the pattern afresh.
    msp.add_lwpolyline([(0.1, 1.4), (1.35, 1.4), (1.35, 0.15)], dxfattribs={"linetype": "TRACKS"})
    doc.saveas("linetypes_complex.dxf")


def tolerances():
    doc, msp = new_drawing()
    style = doc.styles.new("TOLTEXT", dxfattribs={"font": "simplex.shx"})
    dimstyle = doc.dimstyles.new("TOLSTYLE")
    dimstyle.dxf.dimtxt = 0.1
    dimstyle.dxf.dimgap = 0.05
    dimstyle.dxf.dimtxsty = "TOLTEXT"
    # Position, diameter, a tolerance, a datum; a second row of straightness.
    msp.new_entity("TOLERANCE", dxfattribs={
        "dimstyle": "TOLSTYLE", "insert": (0.1, 1.25), "x_axis_vector": (1, 0, 0),
        "content": "{\\Fgdt;j}%%v{\\Fgdt;n}5%%vA^J{\\Fgdt;u}%%v1"})
    # The same frame with the height and gap overridden in the entity's extended data.
    overridden = msp.new_entity("TOLERANCE", dxfattribs={
        "dimstyle": "TOLSTYLE", "insert": (0.1, 0.4), "x_axis_vector": (1, 0, 0),
        "content": "{\\Fgdt;j}%%v{\\Fgdt;n}5%%vA"})
    overridden.set_xdata("ACAD", [(1000, "DSTYLE"), (1002, "{"), (1070, 140), (1040, 0.2), (1070, 147),
                                  (1040, 0.02), (1002, "}")])
    doc.saveas("tolerance_frames.dxf")


if __name__ == "__main__":
    linetypes()
    tolerances()

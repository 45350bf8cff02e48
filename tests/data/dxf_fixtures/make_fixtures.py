#!/usr/bin/python3
"""Writes the DXF drawings the entity-walk tests burn into images. Run with the system Python,
which has ezdxf:  /usr/bin/python3 make_fixtures.py  (in this folder). Every drawing is in
inches and lies within 0..10 x 0..8, so a 100-dpi image of 1000 x 800 pixels at the origin
shows all of it."""
import math
import ezdxf


def new_drawing():
    doc = ezdxf.new("R2000", setup=["linetypes"])
    doc.header["$INSUNITS"] = 1
    return doc, doc.modelspace()


def geometry():
    doc, msp = new_drawing()
    msp.add_line((0.5, 0.5), (3.5, 1.0))
    msp.add_line((0.5, 1.5), (3.5, 1.5), dxfattribs={"linetype": "DASHED", "color": 1})
    msp.add_arc((5.0, 1.0), 0.6, 30, 200)
    msp.add_circle((7.0, 1.0), 0.5)
    msp.add_point((9.0, 1.0))
    msp.add_ellipse((1.5, 3.0), major_axis=(1.0, 0.3), ratio=0.5)
    # Starts past a whole turn: the walk's reader brings it back into 0..2 pi.
    msp.add_ellipse((4.0, 3.0), major_axis=(0.8, 0.0), ratio=0.6, start_param=6.35, end_param=9.0)
    msp.add_ray((6.0, 3.0), (1.0, 0.5))
    msp.add_xline((8.0, 2.5), (0.0, 1.0))
    msp.add_solid([(0.5, 4.5), (1.5, 4.5), (0.5, 5.5), (1.5, 5.5)])
    # Corner order 10, 11, 12, 13 drawn as 10, 11, 13, 12: this one crosses itself.
    msp.add_solid([(2.0, 4.5), (3.0, 4.5), (3.0, 5.5), (2.0, 5.5)])
    msp.add_solid([(3.5, 4.5), (4.5, 4.5), (4.0, 5.5)])
    msp.add_trace([(5.0, 4.5), (6.0, 4.6), (5.0, 4.8), (6.0, 4.9)])
    msp.add_lwpolyline([(0.5, 6.5), (2.0, 6.5), (2.0, 7.5), (0.5, 7.5)], close=True)
    msp.add_lwpolyline([(2.5, 6.5), (3.5, 7.5), (4.5, 6.5)])
    msp.add_polyline2d([(5.0, 6.5), (6.0, 7.5), (7.0, 6.5)], close=True)
    doc.saveas("walk_geometry.dxf")


def blocks():
    doc, msp = new_drawing()
    cell = doc.blocks.new(name="CELL", base_point=(0, 0))
    cell.add_line((0, 0), (0.5, 0))
    cell.add_circle((0.25, 0.25), 0.2)
    # Three columns and no row count: three copies.
    msp.add_blockref("CELL", (0.5, 0.5), dxfattribs={"column_count": 3, "column_spacing": 1.0})
    inner = doc.blocks.new(name="INNER", base_point=(0, 0))
    inner.add_line((0, 0), (1, 0), dxfattribs={"linetype": "BYBLOCK", "color": 0})
    outer = doc.blocks.new(name="OUTER", base_point=(1, 1))
    outer.add_blockref("INNER", (1, 1), dxfattribs={"rotation": 90})
    outer.add_line((1, 1), (2, 1))
    msp.add_blockref("OUTER", (5.0, 0.5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30,
                                                      "linetype": "DASHED", "color": 3})
    tag = doc.blocks.new(name="TAGGED", base_point=(0, 0))
    tag.add_line((0, 0), (1, 0))
    tag.add_attdef("NUMBER", (0, 0.1), dxfattribs={"height": 0.2})
    ref = msp.add_blockref("TAGGED", (0.5, 3.0))
    ref.add_auto_attribs({"NUMBER": "42"})
    dim = msp.add_linear_dim(base=(3.0, 4.0), p1=(2.5, 3.5), p2=(4.5, 3.5))
    dim.render()
    hatch = msp.add_hatch()
    hatch.set_pattern_fill("ANSI31", scale=0.5)
    hatch.paths.add_polyline_path([(6.0, 3.0), (8.0, 3.0), (8.0, 4.5), (6.0, 4.5)], is_closed=True)
    solid = msp.add_hatch(color=2)
    solid.paths.add_polyline_path([(8.5, 3.0), (9.5, 3.0), (9.5, 4.0)], is_closed=True)
    msp.add_text("NOTE", dxfattribs={"height": 0.25, "insert": (0.5, 6.0)})
    msp.add_mtext("TWO\\PLINES", dxfattribs={"char_height": 0.2, "insert": (3.0, 7.0)})
    doc.saveas("walk_blocks.dxf")


def curves():
    """Solid arcs, circles, ellipses (whole and partial) and splines (clamped cubic, rational)."""
    doc, msp = new_drawing()
    msp.add_circle((1.0, 1.0), 0.6)
    msp.add_circle((2.5, 1.0), 0.15)
    msp.add_arc((4.0, 1.0), 0.7, 20, 160)
    msp.add_arc((5.8, 1.0), 0.5, 300, 60)
    msp.add_ellipse((8.0, 1.0), major_axis=(1.2, 0.5), ratio=0.4)
    msp.add_ellipse((1.5, 2.8), major_axis=(0.0, 0.8), ratio=0.7, start_param=0.5, end_param=4.0)
    msp.add_ellipse((4.0, 2.8), major_axis=(0.9, 0.0), ratio=0.5, start_param=5.5, end_param=2.0)
    msp.add_spline(fit_points=None, dxfattribs={}).set_open_uniform(
        [(5.5, 2.2), (6.2, 3.6), (7.0, 2.0), (7.8, 3.4), (9.2, 2.6)], degree=3)
    msp.add_rational_spline([(5.5, 3.9), (6.5, 5.3), (8.5, 5.3), (9.5, 3.9)],
                            weights=[1, 3, 3, 1], degree=3)
    doc.saveas("walk_curves.dxf")


def wide():
    """Light polylines with widths: constant, straight tapers, constant-width bulges. No tapered
    arc segment: the burn draws those as a band between two arcs, which the render need not
    match."""
    doc, msp = new_drawing()
    msp.add_lwpolyline([(0.5, 4.2), (2.0, 4.2), (2.0, 5.2), (0.5, 5.5)], dxfattribs={"const_width": 0.08})
    # Straight tapers: start width, end width per vertex.
    msp.add_lwpolyline([(2.6, 4.2, 0.02, 0.2), (4.5, 4.4, 0.2, 0.0), (4.5, 5.4, 0, 0)], format="xyse")
    # Constant-width bulged segments (arcs of constant width).
    msp.add_lwpolyline([(0.5, 6.3, 0, 0, 0.6), (2.0, 6.3, 0, 0, -1.0), (3.0, 6.8, 0, 0, 0)],
                       format="xyseb", dxfattribs={"const_width": 0.06})
    msp.add_lwpolyline([(4.0, 6.2, 0.1, 0.1, 1.0), (5.0, 6.2, 0.1, 0.1, 1.0)],
                       format="xyseb", close=True)
    doc.saveas("walk_wide.dxf")


def bad():
    doc, msp = new_drawing()
    msp.add_line((0.5, 0.5), (4.5, 0.5))
    loop = doc.blocks.new(name="LOOP", base_point=(0, 0))
    loop.add_line((0, 0), (1, 1))
    loop.add_blockref("LOOP", (0.1, 0.1))
    msp.add_blockref("LOOP", (2.0, 2.0))
    msp.add_circle((7.0, 4.0), 1.0)
    doc.saveas("walk_bad.dxf")
    # An entity of a kind no table knows, as a newer program might write it.
    with open("walk_bad.dxf") as f:
        text = f.read()
    unknown = "  0\nJOV_GADGET\n  5\nFFF0\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"
    marker = "  0\nENDSEC\n"
    entities = text.index("ENTITIES")
    end = text.index(marker, entities)
    text = text[:end] + unknown + text[end:]
    with open("walk_bad.dxf", "w") as f:
        f.write(text)


geometry()
blocks()
curves()
wide()
bad()

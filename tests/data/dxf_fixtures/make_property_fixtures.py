#!/usr/bin/python3
"""Writes entity_properties.dxf: entities of every kind the drawing models, and some it keeps as
groups, with lineweights, true colours, thicknesses and extrusions, in model space and in a
block, and extended data naming a layer, a block and an entity by handle.
Run with the system Python, which has ezdxf:  /usr/bin/python3 make_property_fixtures.py  (in
this folder)."""
import ezdxf

# True colours and colour names are written from R2004 on.
doc = ezdxf.new("R2004")
doc.layers.new("NAMED", dxfattribs={"color": 3})
doc.appids.new("JOVTEST")
down = (0, 0, -1)
tilted = (0.6, 0, 0.8)

block = doc.blocks.new("PARTS")
block.add_circle((0, 0), 1, dxfattribs={"lineweight": 35, "true_color": 0x00FF80, "thickness": 0.5})
block.add_line((0, 0), (1, 1), dxfattribs={"extrusion": down, "lineweight": -2})

msp = doc.modelspace()
line = msp.add_line((0, 0), (3, 1), dxfattribs={"lineweight": 50, "true_color": 0x123456, "thickness": 2.0})
msp.add_arc((5, 5), 2, 10, 120, dxfattribs={"extrusion": down, "thickness": 1.5, "lineweight": 13})
msp.add_circle((1, 2), 0.5, dxfattribs={"extrusion": tilted, "true_color": 0xFF0000, "color_name": "SIGNAL RED"})
msp.add_point((4, 4), dxfattribs={"thickness": 3.0, "lineweight": 0})
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"thickness": 0.25, "extrusion": down})
msp.add_text("THICK", dxfattribs={"height": 0.5, "insert": (2, 2), "thickness": 0.1, "extrusion": down,
                                  "lineweight": 25})
msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], dxfattribs={"lineweight": 70, "thickness": 0.75,
                                                         "extrusion": down, "true_color": 0xABCDEF})
msp.add_polyline2d([(0, 0), (1, 3), (2, 0)], dxfattribs={"lineweight": 30, "thickness": 0.5,
                                                         "true_color": 0x0000FF})
msp.add_open_spline([(0, 0), (1, 1), (2, 0), (3, 1)], dxfattribs={"lineweight": 18, "true_color": 0x00FF00})
msp.add_blockref("PARTS", (10, 10), dxfattribs={"extrusion": down, "lineweight": 100, "true_color": 0x808080})
msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5, dxfattribs={"lineweight": 60, "true_color": 0x010203,
                                                                   "extrusion": down})

# Extended data naming a layer, a block and an entity by handle; the entities before them give
# the file handles the drawing numbers differently.
marker = msp.add_line((7, 0), (8, 0))
marker.set_xdata("JOVTEST", [(1005, doc.layers.get("NAMED").dxf.handle),
                             (1005, doc.blocks.get("PARTS").block_record.dxf.handle),
                             (1005, line.dxf.handle), (1000, "kept")])
# An entity may name one that comes after it.
line.set_xdata("JOVTEST", [(1005, marker.dxf.handle)])
doc.saveas("entity_properties.dxf")

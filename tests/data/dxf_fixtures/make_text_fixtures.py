#!/usr/bin/python3
"""Writes the DXF drawings of texts, attributes and multi-line texts that the text tests burn.
Run with the system Python, which has ezdxf:  /usr/bin/python3 make_text_fixtures.py  (in this
folder). Multi-line attribute definitions need DXF R2018. The texts use the style SIMPLEX, whose
font simplex.shx is one of the generated SHX fonts of tests/data/shx.

Beside the drawing, text_placements.json records where ezdxf places the embedded text of the
multi-line attribute definition, and an MTEXT, once their block references have moved them
(insertion point, character height, rotation in radians): the tests check the burnt strokes
against these placements."""
import json
import math
import ezdxf


def simplex_style(doc):
    doc.styles.new("SIMPLEX", dxfattribs={"font": "simplex.shx"})


def multiline_attdef(layout, tag, text, insert, height, flags, attachment=1, rotation=0.0):
    attdef = layout.add_attdef(tag, insert, text="", dxfattribs={"height": height, "style": "SIMPLEX", "flags": flags})
    mtext = layout.add_mtext(text, dxfattribs={"insert": insert, "char_height": height, "style": "SIMPLEX",
                                               "attachment_point": attachment, "rotation": rotation})
    attdef.embed_mtext(mtext)
    # The single-line part holds the first line, as the host keeps it.
    attdef.dxf.text = text.split("\\P")[0]
    return attdef


def placed(attdef, insert):
    mtext = attdef.virtual_mtext_entity()
    mtext.transform(insert.matrix44())
    direction = mtext.dxf.get("text_direction", (1, 0, 0))
    return {"insert": list(mtext.dxf.insert)[:2], "height": mtext.dxf.char_height,
            "rotation": math.atan2(direction[1], direction[0]), "contents": mtext.text}


def texts():
    doc = ezdxf.new("R2018")
    doc.header["$INSUNITS"] = 1
    simplex_style(doc)
    msp = doc.modelspace()
    placements = {}

    # TrueType styles: one naming its face in the style's extended data, one only by its file.
    face = doc.styles.new("FACE", dxfattribs={"font": "DejaVuSans.ttf"})
    face.set_extended_font_data("DejaVu Sans", bold=True)
    doc.styles.new("TTFONLY", dxfattribs={"font": "LiberationSerif-Regular.ttf"})
    msp.add_text("A1", dxfattribs={"insert": (5, 130), "height": 20, "style": "FACE"})
    msp.add_text("A1", dxfattribs={"insert": (60, 130), "height": 20, "style": "TTFONLY"})

    # TEXT, plain and turned.
    msp.add_text("A14", dxfattribs={"insert": (5, 5), "height": 9, "style": "SIMPLEX"})
    msp.add_text("47", dxfattribs={"insert": (60, 5), "height": 9, "style": "SIMPLEX", "rotation": 30})

    # MTEXT: two lines at the top left; one turned by 90 degrees about its middle.
    msp.add_mtext("A1\\P47", dxfattribs={"insert": (5, 100), "char_height": 9, "style": "SIMPLEX",
                                         "attachment_point": 1})
    msp.add_mtext("14", dxfattribs={"insert": (150, 100), "char_height": 9, "style": "SIMPLEX",
                                    "attachment_point": 5, "rotation": 90})

    # A multi-line constant definition in a block placed scaled by 2 and turned by 30 degrees.
    note = doc.blocks.new(name="NOTE", base_point=(10, 10))
    definition = multiline_attdef(note, "NOTE", "A1\\P47", (20, 30), 6, flags=2)
    ref = msp.add_blockref("NOTE", (100, 60), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    placements["NOTE"] = placed(definition, ref)

    # An MTEXT inside a block placed scaled by 2 and turned by 30 degrees.
    panel = doc.blocks.new(name="PANEL", base_point=(0, 0))
    inside = panel.add_mtext("A1\\P47", dxfattribs={"insert": (10, 10), "char_height": 6, "style": "SIMPLEX",
                                                    "attachment_point": 1})
    ref = msp.add_blockref("PANEL", (100, 20), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    moved = inside.copy()
    moved.transform(ref.matrix44())
    direction = moved.dxf.get("text_direction", (1, 0, 0))
    placements["PANEL"] = {"insert": list(moved.dxf.insert)[:2], "height": moved.dxf.char_height,
                           "rotation": math.atan2(direction[1], direction[0]), "contents": moved.text}

    # Definitions that draw nothing inside a reference: a variable multi-line one, an invisible
    # constant one; and a constant single-line one that does draw.
    mixed = doc.blocks.new(name="MIXED", base_point=(0, 0))
    multiline_attdef(mixed, "ASKED", "14\\P70", (0, 0), 6, flags=0)
    multiline_attdef(mixed, "HIDDEN", "77", (0, 20), 6, flags=3)
    mixed.add_attdef("FIXED", (0, 40), text="41", dxfattribs={"height": 6, "style": "SIMPLEX", "flags": 2})
    mixed.add_attdef("VALUE", (0, 60), text="", dxfattribs={"height": 6, "style": "SIMPLEX"})
    ref = msp.add_blockref("MIXED", (200, 20), dxfattribs={"xscale": 1.5, "yscale": 1.5})
    ref.add_attrib("VALUE", "7", (200, 110), dxfattribs={"height": 9, "style": "SIMPLEX"})

    # A multi-line attribute of a reference: its lines lie where the attribute holds them.
    card = doc.blocks.new(name="CARD", base_point=(0, 0))
    multiline_attdef(card, "INFO", "00", (0, 0), 6, flags=0)
    ref = msp.add_blockref("CARD", (20, 40), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 30})
    info = ref.add_attrib("INFO", "47", (30, 60), dxfattribs={"height": 6, "style": "SIMPLEX"})
    info.embed_mtext(msp.add_mtext("47\\P10", dxfattribs={"insert": (30, 60), "char_height": 6,
                                                         "style": "SIMPLEX", "attachment_point": 1}))
    info.dxf.text = "47"

    # In model space a multi-line definition without text shows its tag; a single-line one too.
    multiline_attdef(msp, "A14", "", (5, 180), 9, flags=0)
    msp.add_attdef("A70", (100, 180), text="", dxfattribs={"height": 9, "style": "SIMPLEX"})

    doc.saveas("text_entities.dxf")
    with open("text_placements.json", "w") as out:
        json.dump(placements, out, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    texts()

#!/usr/bin/python3
"""Compares a DXF drawing with the same drawing opened and saved by the drawing stand-in, through
ezdxf: the entities of model space and of every block in order with all their groups and extended
data, the line types with their shape and text elements, the text styles (shape files without a
name too) and the dimension styles. References by handle are compared by what they name, since a
save gives objects new handles. Prints one line per difference, or "same".
Usage: dxf_round_trip_check.py [--entities] ORIGINAL SAVED  (--entities: the entities only)"""
import math
import sys

import ezdxf
from ezdxf.entities.dxfentity import DXFTagStorage
from ezdxf.lldxf.tagwriter import TagCollector

# Groups that hold handles of the object itself, its owner or its reactors.
OWN_HANDLES = {5, 105, 330, 360}
# Groups that name other objects by handle: compared by what they name.
REFERENCES = set(range(331, 340)) | set(range(340, 350)) | set(range(350, 360)) | {390, 1005}
# Groups a writer may leave out when they hold their default value, for all kinds and by kind.
DEFAULTS = {8: "0", 39: 0.0, 48: 1.0, 60: 0, 62: 256, 6: "BYLAYER", 67: 0, 210: (0.0, 0.0, 1.0),
            370: -1}
KIND_DEFAULTS = {
    "INSERT": {41: 1.0, 42: 1.0, 43: 1.0, 44: 0.0, 45: 0.0, 50: 0.0, 70: 1, 71: 1},
    "TEXT": {7: "STANDARD", 41: 1.0, 50: 0.0, 51: 0.0, 71: 0, 72: 0, 73: 0},
    "ATTDEF": {7: "STANDARD", 41: 1.0, 50: 0.0, 51: 0.0, 71: 0, 72: 0, 74: 0, 3: "", 280: 0},
    "ATTRIB": {7: "STANDARD", 41: 1.0, 50: 0.0, 51: 0.0, 71: 0, 72: 0, 74: 0, 280: 0},
    "MTEXT": {7: "STANDARD", 50: 0.0},
    "DIMSTYLE": {3: "", 4: "", 5: "", 6: "", 7: ""},
    # The last height a style was used with is not part of the drawing.
    "STYLE": {42: None},
}
# Layers name material and plot style objects, which the drawings do not carry.
IGNORED = {"LAYER": {347, 348, 390}}


def places(doc):
    """Where each entity lies: its block (or space) and its place there, by its handle."""
    if not hasattr(doc, "_places"):
        doc._places = {e.dxf.handle: f"in {name} #{i}" for name, space in layouts(doc).items()
                       for i, e in enumerate(space)}
    return doc._places


def describe(doc, handle):
    """What a handle names: its kind and its name, or a shape-file style by its file, or an
    entity by where it lies."""
    entity = doc.entitydb.get(str(handle).upper())
    if entity is None:
        return "nothing"
    if entity.dxf.handle in places(doc):
        return entity.dxftype() + " " + places(doc)[entity.dxf.handle]
    name = entity.dxf.get("name", "") if entity.dxf.is_supported("name") else ""
    if entity.dxftype() == "STYLE" and not name:
        return "STYLE file " + entity.dxf.get("font", "").lower()
    return entity.dxftype() + " " + name.upper()


def raw_tags(doc, entity):
    """The tags ezdxf exports; for a kind it does not know, all the tags it read."""
    if isinstance(entity, DXFTagStorage):
        tags = [(0, entity.dxftype())]
        for subclass in entity.xtags.subclasses:
            tags.extend(subclass)
        for application in entity.xtags.xdata:
            tags.extend(application)
        return tags
    # The drawings are saved as R2000, with true colours and colour names as later versions
    # write them: both are compared as ezdxf would write them for R2004, which has those.
    collector = TagCollector(dxfversion="AC1018")
    entity.export_dxf(collector)
    return collector.tags


def tags_of(doc, entity):
    out = []
    in_reactors = False
    kind = entity.dxftype()  # of the entity or of the attribute that follows it
    # A text aligned left on its base line has no alignment point of its own.
    unaligned = entity.dxf.is_supported("halign") and entity.dxf.get("halign", 0) == 0 and \
        entity.dxf.get("valign", 0) == 0 and kind in ("TEXT", "ATTDEF", "ATTRIB")
    for tag in raw_tags(doc, entity):
        code, value = tag[0], tag[1]
        if code == 0:
            kind = value
        if code == 100 or code in IGNORED.get(kind, ()) or (unaligned and code in (11, 21, 31)):
            continue
        if code == 102:
            in_reactors = str(value).startswith("{") and not in_reactors
            continue
        if in_reactors or code in OWN_HANDLES:
            continue
        if code in REFERENCES:
            value = describe(doc, value)
        if isinstance(value, str) and code in (2, 3, 6, 7, 8, 1001):
            value = value.upper()
        if code in DEFAULTS and same(value, DEFAULTS[code]):
            continue
        defaults = KIND_DEFAULTS.get(kind, {})
        if code in defaults and (defaults[code] is None or same(value, defaults[code])):
            continue
        if kind == "SPLINE" and code == 70:
            value &= ~8  # a plane spline may be saved with its planar flag
        if kind == "LTYPE" and code == 40:
            continue  # the pattern's length is the sum of its dashes, which are compared
        out.append((code, value))
    return out


def without_xdata(tags):
    return [t for t in tags if not isinstance(t[0], int) or t[0] < 1000]


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9)
    if isinstance(a, (tuple, list)) or hasattr(a, "x"):
        try:
            return len(tuple(a)) == len(tuple(b)) and all(same(x, y) for x, y in zip(a, b))
        except TypeError:
            return False
    return a == b


def compare_tags(where, original, saved, report):
    for i in range(max(len(original), len(saved))):
        a = original[i] if i < len(original) else None
        b = saved[i] if i < len(saved) else None
        if a is None or b is None or a[0] != b[0] or not same(a[1], b[1]):
            report.append(f"{where}: group {i}: {a} became {b}")
            return


def layouts(doc):
    spaces = {"*MODEL_SPACE": doc.modelspace()}
    for block in doc.blocks:
        name = block.name.upper()
        # Empty paper-space layouts come and go with the writer.
        if name.startswith("*PAPER_SPACE") and len(block) == 0:
            continue
        if name != "*MODEL_SPACE":
            spaces[name] = block
    return spaces


def kind(entity):
    """Plane old-style polylines may be saved as light ones."""
    if entity.dxftype() == "POLYLINE" and entity.get_mode() == "AcDb2dPolyline":
        return "LWPOLYLINE"
    return entity.dxftype()


def polyline(entity):
    """A plane polyline as its common groups, closed flag, properties and vertices (x, y, widths,
    bulge)."""
    if entity.dxftype() == "LWPOLYLINE":
        points = [tuple(p) for p in entity.get_points("xyseb")]
        closed = entity.closed
    else:
        points = [(v.dxf.location.x, v.dxf.location.y, v.dxf.start_width, v.dxf.end_width, v.dxf.bulge)
                  for v in entity.vertices]
        closed = entity.is_closed
    common = [(code, entity.dxf.get(name, default)) for code, name, default in (
        (370, "lineweight", -1), (420, "true_color", None), (430, "color_name", None), (39, "thickness", 0.0),
        (210, "extrusion", (0.0, 0.0, 1.0)))]
    return [(8, entity.dxf.layer.upper()), (62, entity.dxf.color), (6, entity.dxf.linetype.upper()),
            ("closed", closed)] + common + [("vertex", p) for p in points]


def compare_entities(a_doc, b_doc, report):
    a_spaces, b_spaces = layouts(a_doc), layouts(b_doc)
    for name in sorted(set(a_spaces) | set(b_spaces)):
        if name not in b_spaces or name not in a_spaces:
            report.append(f"block {name}: only in the {'original' if name in a_spaces else 'saved'} drawing")
            continue
        a_list, b_list = list(a_spaces[name]), list(b_spaces[name])
        a_kinds = [kind(e) for e in a_list]
        b_kinds = [kind(e) for e in b_list]
        if a_kinds != b_kinds:
            report.append(f"{name}: kinds {a_kinds} became {b_kinds}")
            continue
        for i, (a, b) in enumerate(zip(a_list, b_list)):
            if a.dxftype() != b.dxftype():
                compare_tags(f"{name} #{i} {a.dxftype()}", polyline(a), polyline(b), report)
                continue
            compare_tags(f"{name} #{i} {a.dxftype()}", tags_of(a_doc, a), tags_of(b_doc, b), report)


def table(doc, name):
    entries = {}
    for entry in getattr(doc, name):
        key = entry.dxf.get("name", "").upper()
        if not key:
            key = "file " + entry.dxf.get("font", "").lower()
        entries[key] = entry
    return entries


def compare_table(a_doc, b_doc, name, report):
    a_entries, b_entries = table(a_doc, name), table(b_doc, name)
    for key in sorted(a_entries):
        if key not in b_entries:
            report.append(f"{name} {key}: lost")
            continue
        a_tags, b_tags = tags_of(a_doc, a_entries[key]), tags_of(b_doc, b_entries[key])
        # A TrueType style may gain the face its font file names.
        if name == "styles" and a_tags == without_xdata(a_tags):
            b_tags = without_xdata(b_tags)
        compare_tags(f"{name} {key}", a_tags, b_tags, report)


def embedded_texts(path):
    """The multi-line attributes' texts of a file: the groups of each embedded object, which
    ezdxf does not take from R2000 files, read from the file's text."""
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = [line.strip() for line in file]
    texts, current = [], None
    for code, value in zip(lines[0::2], lines[1::2]):
        if code == "101" and value == "Embedded Object":
            current = []
            texts.append(current)
        elif code == "0":
            current = None
        elif current is not None:
            current.append((int(code), value))
    return texts


def main():
    arguments = sys.argv[1:]
    entities_only = arguments[0] == "--entities"
    if entities_only:
        arguments = arguments[1:]
    a_doc, b_doc = ezdxf.readfile(arguments[0]), ezdxf.readfile(arguments[1])
    report = []
    a_texts, b_texts = embedded_texts(arguments[0]), embedded_texts(arguments[1])
    if len(a_texts) != len(b_texts):
        report.append(f"embedded texts: {len(a_texts)} became {len(b_texts)}")
    for a, b in zip(a_texts, b_texts):
        a_groups = [(c, v) for c, v in a if c in (1, 3, 7, 71, 72)]
        b_groups = [(c, v) for c, v in b if c in (1, 3, 7, 71, 72)]
        if a_groups != b_groups:
            report.append(f"embedded text {a_groups} became {b_groups}")
    compare_entities(a_doc, b_doc, report)
    for name in () if entities_only else ("linetypes", "styles", "dimstyles", "layers"):
        compare_table(a_doc, b_doc, name, report)
    print("\n".join(report) if report else "same")


if __name__ == "__main__":
    main()

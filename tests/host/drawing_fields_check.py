#!/usr/bin/python3
"""drawing_fields_check.py SOURCE SAVED...: each saved drawing against the source as ezdxf reads
both: the entities of every space and block and the tables group by group
(tests/host_database/dxf_round_trip_check.py), every object the source's root dictionary names
under a key the writers do not make themselves (records, variables, dictionaries, with all they
name) group by group, and every layout by name. Prints one line per difference and exits 1;
"same" and exit 0 when there is none."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host_database"))
import ezdxf  # noqa: E402
import dxf_round_trip_check as groups  # noqa: E402

# Root dictionary entries the DXF writer makes itself, as the drawing's own.
WRITERS_OWN = {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME",
               "ACAD_IMAGE_DICT"}
IMAGE_QUALITY, DRAFT_QUALITY = 71, 0


def compare_object(where, a_doc, a, b_doc, b, report):
    if a.dxftype() != b.dxftype():
        report.append(f"{where}: a {a.dxftype()} became a {b.dxftype()}")
    elif a.dxftype() == "DICTIONARY":
        a_keys, b_keys = sorted(a.keys()), sorted(b.keys())
        if a_keys != b_keys:
            report.append(f"{where}: keys {a_keys} became {b_keys}")
        for key in a_keys:
            if key in b_keys:
                compare_object(f"{where}/{key}", a_doc, a[key], b_doc, b[key], report)
    elif a.dxftype() == "XRECORD":
        a_tags = [(t.code, t.value) for t in a.tags]
        b_tags = [(t.code, t.value) for t in b.tags]
        groups.compare_tags(where, a_tags, b_tags, report)
    else:
        a_tags, b_tags = groups.tags_of(a_doc, a), groups.tags_of(b_doc, b)
        # The plug-in sets the drawing's image quality to draft on every drawing it loads.
        if a.dxftype() == "RASTERVARIABLES":
            a_tags = [(code, DRAFT_QUALITY if code == IMAGE_QUALITY else value) for code, value in a_tags]
        groups.compare_tags(where, a_tags, b_tags, report)


def main():
    source, saved = sys.argv[1], sys.argv[2:]
    a_doc = ezdxf.readfile(source)
    report = []
    for path in saved:
        b_doc = ezdxf.readfile(path)
        found = []
        groups.compare_entities(a_doc, b_doc, found)
        for name in ("linetypes", "styles", "dimstyles", "layers"):
            groups.compare_table(a_doc, b_doc, name, found)
        for key, a in a_doc.rootdict.items():
            if key in WRITERS_OWN:
                continue
            if key not in b_doc.rootdict:
                found.append(f"root dictionary: {key} lost")
            else:
                compare_object(key, a_doc, a, b_doc, b_doc.rootdict[key], found)
        lost = set(a_doc.layouts.names()) - set(b_doc.layouts.names())
        if lost:
            found.append(f"layouts {sorted(lost)} lost")
        report += [f"{path}: {line}" for line in found]
    print("\n".join(report) if report else "same")
    sys.exit(1 if report else 0)


main()

#!/usr/bin/python3
"""dxf_without_repairs.py DXF...: each drawing must be read by ezdxf's recover without a single
fix or error and pass its audit without an error; every image definition must name a file that
exists, by a path relative to the drawing when the file lies in the drawing's folder or below,
else by its full path. Prints what is wrong and exits 1; exit 77 (a skip) without ezdxf."""
import os
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("ezdxf is not installed")
    sys.exit(77)

wrong = []
for path in sys.argv[1:]:
    try:
        doc, auditor = recover.readfile(path)
    except Exception as error:  # any failure to read is the finding
        wrong.append(f"{path}: not readable: {type(error).__name__}: {error}")
        continue
    for entry in auditor.fixes + auditor.errors:
        wrong.append(f"{path}: recover: {entry.message}")
    for entry in doc.audit().errors:
        wrong.append(f"{path}: audit: {entry.message}")
    for header in ("$EXTMIN", "$EXTMAX"):
        if header not in doc.header:
            wrong.append(f"{path}: no {header} in the header")
    folder = os.path.dirname(os.path.abspath(path))
    for definition in doc.objects.query("IMAGEDEF"):
        name = definition.dxf.filename
        found = name if os.path.isabs(name) else os.path.join(folder, name)
        if not os.path.isfile(found):
            wrong.append(f"{path}: image {name!r} is not found from the drawing")
        elif os.path.isabs(name) and os.path.abspath(found).startswith(folder + os.sep):
            wrong.append(f"{path}: image {name!r} lies beside the drawing but is named by its full path")
print("\n".join(wrong) if wrong else f"{len(sys.argv) - 1} drawings read without repairs")
sys.exit(1 if wrong else 0)

#!/usr/bin/env python3
"""JSAVE in the default dialog mode, its files read back by libtiff's and netpbm's tools.

  dialog_mode_save.py JOVHOST MODULE DATA_DIR WORKDIR

A bitonal image saved through the file dialog is written under the name given, in the format its
name asks for: PNG as PNG, TIFF as Group 4 unless the uncompressed type is chosen; a colour image
made bitonal is saved the same way. The image lies in a folder of its own, and every name given
to the dialog is taken once, from the folder jovhost runs in. Each file holds the image's pixels. A name of a format only
the export command writes is refused, naming JEXPORT. Exit 77 (a skip) without the tools."""
import os
import shutil
import subprocess
import sys

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])

SCRIPT = """@filedialog sub dir/plan_a.tif
JATTACH
@filedialog out.png
JSAVE
@filedialog sub dir/out g4.tif
JSAVE
@filedialog type=2 plain.tif
JSAVE
@filedialog refused.cg4
JSAVE
@new
@filedialog photo.png
JATTACH
@dialog bitonal
@filedialog photo_bw.tif
JACTIVE
"""


def tool(*command):
    return subprocess.run(command, cwd=WORK, capture_output=True, check=True).stdout


def compression(name):
    for line in tool("tiffinfo", name).decode().splitlines():
        if "Compression Scheme:" in line:
            return line.split(":", 1)[1].strip()
    return None


def main():
    if not all(shutil.which(name) for name in ("tiffinfo", "tifftopnm", "pngtopnm")):
        print("libtiff-tools or netpbm is missing")
        return 77
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(os.path.join(WORK, "sub dir"))
    for name in ("plan_a.tif", "photo.png"):
        shutil.copy(os.path.join(DATA, "image", name), WORK)
    shutil.copy(os.path.join(DATA, "image", "plan_a.tif"), os.path.join(WORK, "sub dir"))
    original = tool("tifftopnm", "plan_a.tif")
    with open(os.path.join(WORK, "s.jvs"), "w") as file:
        file.write(SCRIPT)
    run = subprocess.run([JOVHOST, "--module", MODULE, "s.jvs"], cwd=WORK, capture_output=True,
                         text=True, timeout=60)
    wrong = []
    if "jovhost: s.jvs:10: JSAVE failed" not in run.stderr.splitlines():
        wrong.append("the .cg4 save does not fail")
    if "JEXPORT writes .cg4 files." not in run.stdout:
        wrong.append("the .cg4 refusal does not name JEXPORT")
    left = sorted(name for name in os.listdir(WORK) if name.startswith(("out", "plain", "refused")))
    if left != ["out.png", "plain.tif"]:
        wrong.append("files written: %s" % left)
    if os.path.exists(os.path.join(WORK, "out.png")) and tool("pngtopnm", "out.png") != original:
        wrong.append("out.png does not hold the image")
    for name, scheme in (("sub dir/out g4.tif", "CCITT Group 4"), ("plain.tif", "None"),
                         ("photo_bw.tif", "CCITT Group 4")):
        if not os.path.exists(os.path.join(WORK, name)):
            wrong.append("no file %s" % name)
            continue
        if compression(name) != scheme:
            wrong.append("%s is compressed %s, not %s" % (name, compression(name), scheme))
        if name != "photo_bw.tif" and tool("tifftopnm", name) != original:
            wrong.append("%s does not hold the image" % name)
    if wrong:
        print("\n".join(wrong) + "\n" + run.stdout + "--- stderr\n" + run.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

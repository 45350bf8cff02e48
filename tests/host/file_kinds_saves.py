#!/usr/bin/env python3
"""Every kind of image file a user may have, saved through every way a save replaces it.

  file_kinds_saves.py JOVHOST MODULE DATA_DIR PROJECT_DIR WORKDIR

For each row of KINDS and each path of SAVES the case runs in a fresh WORKDIR/<kind>-<save>
holding the kind's files, with backups on (BACKUPFILES = YES). A case passes when the content
ends where the user expects (the file behind the name holds the edit, a copy of the old file is
kept beside it), nothing else changes (the bytes, mode and inode of every other file, a link
stays a link, no file comes or goes but the drawing and the backup), and a refusal is a clear
message naming the file, with exit status 1 and every file as it was.

A row is one Kind: how to make its files, which name the drawing attaches, and what a save must
do with it. Adding a kind of file is adding a row; adding a way to save is adding to SAVES."""
import hashlib
import os
import shutil
import stat
import subprocess
import sys

from one_script_run import run_script

JOVHOST, MODULE, DATA, PROJECT, WORK = (os.path.abspath(argument) for argument in sys.argv[1:6])
IMAGES = os.path.join(DATA, "image")
BACKUP = ".JOV"


class Kind:
    """A kind of file. make(folder) makes the files in the folder and answers the name (relative,
    as bytes) the drawing attaches; real is the file behind that name. refusal is None when the
    save replaces the file, else a text its message must hold. The case's folder gets the
    folder suffix on its name (a script is UTF-8 text, so a name that is not comes from the
    folder the host runs in)."""

    def __init__(self, name, make, real=b"plan.tif", refusal=None, folder_suffix=b""):
        self.name, self.make, self.real, self.refusal = name, make, real, refusal
        self.folder_suffix = folder_suffix


def plan(folder, name=b"plan.tif"):
    shutil.copy(os.path.join(IMAGES, "plan_a.tif"), os.path.join(folder, name))
    return name


def linked(folder):
    os.makedirs(os.path.join(folder, b"scans"))
    plan(folder, b"scans/plan.tif")
    os.symlink(b"scans/plan.tif", os.path.join(folder, b"link.tif"))
    return b"link.tif"


def hard_linked(folder):
    plan(folder)
    os.link(os.path.join(folder, b"plan.tif"), os.path.join(folder, b"other name.tif"))
    return b"plan.tif"


def with_mode(mode):
    def make(folder):
        name = plan(folder)
        os.chmod(os.path.join(folder, name), mode)
        return name
    return make


def in_read_only_folder(folder):
    os.makedirs(os.path.join(folder, b"locked"))
    plan(folder, b"locked/plan.tif")
    os.chmod(os.path.join(folder, b"locked"), 0o555)
    return b"locked/plan.tif"


def beside_a_jpeg(folder):
    """A JPEG photo of the same name beside the scan: it is not the file saved, and its copy
    must not take the scan's backup name."""
    subprocess.run(["convert", os.path.join(IMAGES, "photo.png"), os.path.join(folder, b"plan.jpg")],
                   check=True, capture_output=True)
    return plan(folder)




KINDS = [
    Kind("regular", plan),
    Kind("symbolic link", linked, real=b"scans/plan.tif"),
    Kind("hard link", hard_linked, refusal="hard links"),
    Kind("private 0600", with_mode(0o600)),
    Kind("write-protected 0444", with_mode(0o444), refusal="write-protected"),
    Kind("read-only folder", in_read_only_folder, real=b"locked/plan.tif", refusal="write-protected"),
    Kind("JPEG of the same name", beside_a_jpeg),
    Kind("non-UTF-8 folder name", plan, folder_suffix=b"-Gr\xe4n"),
]

EDIT = "JACTIVE\nJERASE\n-100000,-100000\n100000,100000\n\n"


def attach(name):
    return "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\n" + name + "\n"


# The ways a save replaces the image: each a script after the attach, given the attached name.
SAVES = {
    "@save": lambda name: EDIT + "@save d.dxf\n",
    "QSAVE": lambda name: "@save d.dxf\n" + EDIT + "QSAVE\n",
    "@close": lambda name: EDIT + "@close\nY\n",
    "JSAVE": lambda name: EDIT + "@setvar EXPERT 2\nJSAVE\n" + name + "\n",
}

# What a save may add besides the backup: the script and the drawing.
OWN_FILES = {b"s.jvs", b"d.dxf"}


def snapshot(folder):
    """Every file under the folder (links not followed): kind, bytes, mode and inode."""
    files = {}
    for top, folders, names in os.walk(folder):
        for name in folders + names:
            path = os.path.join(top, name)
            status = os.lstat(path)
            digest = None
            if stat.S_ISREG(status.st_mode):
                with open(path, "rb") as file:
                    digest = hashlib.md5(file.read()).hexdigest()
            elif stat.S_ISLNK(status.st_mode):
                digest = os.readlink(path)
            files[os.path.relpath(path, folder)] = (stat.S_IFMT(status.st_mode), digest,
                                                    stat.S_IMODE(status.st_mode), status.st_ino)
    return files


def support_folder():
    """The default configuration with backups on, outside the cases' folders (whose names need
    not be UTF-8 text)."""
    support = os.path.join(WORK, "support")
    os.makedirs(support, exist_ok=True)
    with open(os.path.join(PROJECT, "support", "jovrast.cfg")) as source:
        text = source.read().replace("BACKUPFILES = NO", "BACKUPFILES = YES")
    with open(os.path.join(support, "jovrast.cfg"), "w") as target:
        target.write(text)
    return support


def run(folder, script):
    with open(os.path.join(folder, b"s.jvs"), "wb") as file:
        file.write(script.encode("utf-8", "surrogateescape"))
    command = [JOVHOST, "--module", MODULE, "--support", os.path.join(WORK, "support"), "s.jvs"]
    return subprocess.run(command, cwd=folder, capture_output=True, timeout=120)


def check(kind, save):
    """The problems of one case, empty when it holds."""
    folder = os.path.join(os.fsencode(WORK), ("%s-%s" % (kind.name, save)).replace(" ", "_").encode() + kind.folder_suffix)
    if os.path.lexists(folder):
        for top, folders, _ in os.walk(folder):
            os.chmod(top, 0o755)
        shutil.rmtree(folder)
    os.makedirs(folder)
    name = kind.make(folder)
    before = snapshot(folder)
    result = run(folder, attach(os.fsdecode(name)) + SAVES[save](os.fsdecode(name)))
    after = snapshot(folder)
    for top, folders, _ in os.walk(folder):
        os.chmod(top, 0o755)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    problems = []
    real = kind.real
    backup = real + BACKUP.encode()
    if kind.refusal is not None:
        if result.returncode != 1:
            problems.append("exit %d, not 1" % result.returncode)
        if kind.refusal not in output:
            problems.append("no message saying %r" % kind.refusal)
        expected_changes = set()
    else:
        if result.returncode != 0:
            problems.append("exit %d, not 0" % result.returncode)
        if after.get(real, (0, None))[1] == before[real][1]:
            problems.append("%s does not hold the edit" % os.fsdecode(real))
        if after.get(real, (0, 0, 0))[2] != before[real][2]:
            problems.append("%s changed its mode" % os.fsdecode(real))
        identify = subprocess.run(["identify", os.path.join(folder, real)], capture_output=True)
        if identify.returncode != 0:
            problems.append("ImageMagick cannot read %s" % os.fsdecode(real))
        if after.get(backup, (0, None))[1] != before[real][1]:
            problems.append("no copy of the old file as %s" % os.fsdecode(backup))
        elif after[backup][2] != before[real][2]:
            problems.append("the backup's mode is not the file's")
        expected_changes = {real, backup}
    for path in sorted(set(before) | set(after)):
        if path in expected_changes or path in OWN_FILES:
            continue
        if before.get(path) != after.get(path):
            problems.append("%s changed: %s -> %s" % (os.fsdecode(path), before.get(path), after.get(path)))
    if problems:
        problems.append(output)
    return problems


def main():
    os.makedirs(WORK, exist_ok=True)
    support_folder()
    if shutil.which("identify") is None or shutil.which("convert") is None:
        print("ImageMagick is not installed: the table needs it to make and read files")
        return 77
    failures = 0
    for kind in KINDS:
        for save in SAVES:
            problems = check(kind, save)
            print("%-24s %-7s %s" % (kind.name, save, "ok" if not problems else "FAILED"))
            for problem in problems:
                print("    " + problem.replace("\n", "\n    "))
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

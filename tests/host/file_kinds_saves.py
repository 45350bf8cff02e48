#!/usr/bin/env python3
"""Every kind of file a user may have, saved through every way a save replaces it.

  file_kinds_saves.py JOVHOST MODULE DATA_DIR PROJECT_DIR WORKDIR

Two tables share the rows (KINDS): the image file, edited and saved through each save path of an
image, with backups on (BACKUPFILES = YES); and the drawing file, changed and saved over itself.
Each row and save path runs in a fresh WORKDIR/<table>-<kind>-<save>. A case passes when the
content ends where the user expects (the file behind the name holds the change, for an image a
copy of the old file is kept beside it), nothing else changes (the bytes, mode and inode of every
other file, a link stays a link, no file comes or goes but the save's own), and a refusal is a
clear message naming the reason, with exit status 1 and every file as it was.

A row is one Kind: how to make its file, which name the script uses, and what a save must do
with it. Adding a kind of file is adding a row; adding a way to save is adding to a table's
saves."""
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
    """A kind of file. make(folder, name, source) puts a copy of the source file in the folder so
    that the name reaches it in this kind's way, and answers the name the script uses; real(name)
    is the file behind it. refusal is None when a save replaces the file, else a text its message
    must hold. The case's folder gets the folder suffix on its name (a script is UTF-8 text, so a
    name that is not comes from the folder the host runs in)."""

    def __init__(self, name, make, real=lambda name: name, refusal=None, folder_suffix=b""):
        self.name, self.make, self.real, self.refusal = name, make, real, refusal
        self.folder_suffix = folder_suffix


def place(folder, name, source):
    target = os.path.join(folder, name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy(source, target)
    return name


def linked(folder, name, source):
    place(folder, b"scans/" + name, source)
    os.symlink(b"scans/" + name, os.path.join(folder, b"link-" + name))
    return b"link-" + name


def hard_linked(folder, name, source):
    place(folder, name, source)
    os.link(os.path.join(folder, name), os.path.join(folder, b"other name " + name))
    return name


def with_mode(mode):
    def make(folder, name, source):
        place(folder, name, source)
        os.chmod(os.path.join(folder, name), mode)
        return name
    return make


def in_read_only_folder(folder, name, source):
    place(folder, b"locked/" + name, source)
    os.chmod(os.path.join(folder, b"locked"), 0o555)
    return b"locked/" + name


def beside_a_jpeg(folder, name, source):
    """A JPEG photo of the same name beside the file: it is not the file saved, and its copy
    must not take the file's backup name."""
    photo = os.path.splitext(name)[0] + b".jpg"
    subprocess.run(["convert", os.path.join(IMAGES, "photo.png"), os.path.join(folder, photo)],
                   check=True, capture_output=True)
    return place(folder, name, source)


KINDS = [
    Kind("regular", place),
    Kind("symbolic link", linked, real=lambda name: b"scans/" + name),
    Kind("hard link", hard_linked, refusal="hard links"),
    Kind("private 0600", with_mode(0o600)),
    Kind("write-protected 0444", with_mode(0o444), refusal="write-protected"),
    Kind("read-only folder", in_read_only_folder, real=lambda name: b"locked/" + name,
         refusal="write-protected"),
    Kind("JPEG of the same name", beside_a_jpeg),
    Kind("non-UTF-8 folder name", place, folder_suffix=b"-Gr\xe4n"),
]

EDIT = "JACTIVE\nJERASE\n-100000,-100000\n100000,100000\n\n"


def attach(name):
    return "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\n" + name + "\n"


class Table:
    """The file every row makes (its name and where its content comes from), the ways a save
    replaces it (each a script, given the name the row answers), the files a save may add, and
    whether the save keeps a backup copy."""

    def __init__(self, name, file, source, saves, own_files, backup):
        self.name, self.file, self.source, self.saves = name, file, source, saves
        self.own_files, self.backup = own_files, backup


# The image file, edited and saved through each way that writes an image over its file.
IMAGE_SAVES = {
    "@save": lambda name: attach(name) + EDIT + "@save d.dxf\n",
    "QSAVE": lambda name: attach(name) + "@save d.dxf\n" + EDIT + "QSAVE\n",
    "@close": lambda name: attach(name) + EDIT + "@close\nY\n",
    "JSAVE": lambda name: attach(name) + EDIT + "@setvar EXPERT 2\nJSAVE\n" + name + "\n",
}

# The drawing file, opened, changed (an image attached) and saved over itself.
DRAWING_SAVES = {
    "@save": lambda name: "@open " + name + "\n" + attach("img.tif") + "@save\n",
    "QSAVE": lambda name: "@open " + name + "\n" + attach("img.tif") + "QSAVE\n",
}


def tables():
    """The tables, with a drawing made for the drawing table (once, in WORK/source)."""
    source = os.path.join(WORK, "source")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(source)
    made = run(os.fsencode(source), "@save d.dxf\n")
    if made.returncode != 0:
        raise RuntimeError("cannot make the drawing: " + made.stdout.decode() + made.stderr.decode())
    plan = os.path.join(IMAGES, "plan_a.tif")
    return [
        Table("image", b"plan.tif", plan, IMAGE_SAVES, {b"s.jvs", b"d.dxf"}, backup=True),
        Table("drawing", b"d.dxf", os.path.join(source, "d.dxf"), DRAWING_SAVES, {b"s.jvs"},
              backup=False),
    ]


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


def check(table, kind, save):
    """The problems of one case, empty when it holds."""
    case = ("%s-%s-%s" % (table.name, kind.name, save)).replace(" ", "_").encode()
    folder = os.path.join(os.fsencode(WORK), case + kind.folder_suffix)
    if os.path.lexists(folder):
        for top, folders, _ in os.walk(folder):
            os.chmod(top, 0o755)
        shutil.rmtree(folder)
    os.makedirs(folder)
    # The image a drawing save attaches to change the drawing.
    place(folder, b"img.tif", os.path.join(IMAGES, "plan_b.tif"))
    name = kind.make(folder, table.file, table.source)
    before = snapshot(folder)
    result = run(folder, table.saves[save](os.fsdecode(name)))
    after = snapshot(folder)
    for top, folders, _ in os.walk(folder):
        os.chmod(top, 0o755)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    problems = []
    real = kind.real(table.file)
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
            problems.append("%s does not hold the change" % os.fsdecode(real))
        if after.get(real, (0, 0, 0))[2] != before[real][2]:
            problems.append("%s changed its mode" % os.fsdecode(real))
        if table.backup:
            identify = subprocess.run(["identify", os.path.join(folder, real)], capture_output=True)
            if identify.returncode != 0:
                problems.append("ImageMagick cannot read %s" % os.fsdecode(real))
            if after.get(backup, (0, None))[1] != before[real][1]:
                problems.append("no copy of the old file as %s" % os.fsdecode(backup))
            elif after[backup][2] != before[real][2]:
                problems.append("the backup's mode is not the file's")
        expected_changes = {real, backup} if table.backup else {real}
    for path in sorted(set(before) | set(after)):
        if path in expected_changes or path in table.own_files:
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
    for table in tables():
        for kind in KINDS:
            for save in table.saves:
                problems = check(table, kind, save)
                print("%-8s %-24s %-7s %s" % (table.name, kind.name, save, "ok" if not problems else "FAILED"))
                for problem in problems:
                    print("    " + problem.replace("\n", "\n    "))
                failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

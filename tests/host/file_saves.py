#!/usr/bin/env python3
"""Every kind of file a user may have, through every way the system writes or replaces it: one
table whose rows are a kind of file, a save path and what must come of it.

  file_saves.py JOVHOST MODULE DATA_DIR PROJECT_DIR WORKDIR [ROW...]

Each row runs in a fresh folder under WORKDIR, with backups on (BACKUPFILES = YES) unless it
says otherwise, and passes when the content ends where the user expects, nothing else changes
and a refusal is a clear message with exit status 1 and every file as it was. ROW names rows to
run, as the table prints them ("kind / save").

Most rows are the grid below: each KIND says how to make its file, which name the script uses
and what a save must do with it (replace the file behind the name, or refuse saying why); each
SAVE says which file it writes, by which script, and what else it may leave (a backup, the
drawing, a new file). A grid row checks the bytes, mode and inode of every file of its folder
before and after the run: the file behind the name holds the change, a copy of the old file is
kept beside it with its mode, ImageMagick reads what was written, and no other file comes, goes
or changes (a link stays a link). The rows after the grid are the cases a grid cell cannot
hold: files shown in two places, pages a save must keep, stand-ins, names that are not UTF-8
in the drawing files, edits dropped as a drawing closes."""
import filecmp
import functools
import hashlib
import os
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys

from one_script_run import run_script
from save_cases import drawing_missing_its_image, fresh_folder, run_table

JOVHOST, MODULE, DATA, PROJECT, WORK = (os.path.abspath(argument) for argument in sys.argv[1:6])
# The plug-in as the runs load it: from a folder of this test's own, with a stand-in for the PDF
# builder beside it (the plug-in looks for the builder in its own folder; the shared one has none).
PLUGIN = os.path.join(WORK, "plugin", os.path.basename(MODULE))
IMAGES = os.path.join(DATA, "image")
PLAN = os.path.join(IMAGES, "plan_a.tif")
BACKUP = b".JOV"
EZDXF_PYTHON = "/usr/bin/python3"

EDIT = "JACTIVE\nJERASE\n-100000,-100000\n100000,100000\n\n"
# The left and right part of plan_a.tif, for rows that edit one file twice.
EDIT_LEFT = "JERASE\n-1,-1\n0.1,1\n\n"
EDIT_RIGHT = "JERASE\n0.1,-1\n1,1\n\n"
ATTACH = "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJATTACH\n%s\n"


def attach(name):
    return ATTACH % name


def tool(*command, cwd=None):
    return subprocess.run(list(command), cwd=cwd, capture_output=True, text=True)


# The grid: kinds of file.

class Kind:
    """A kind of file. make(folder, name, source) puts a copy of the source file in the folder so
    that the name reaches it in this kind's way, and answers the name the script uses; real(name)
    is the file behind it. refusal is None when a save replaces the file, else a text its
    message must hold. The case's folder gets the folder suffix on its name (a script is UTF-8
    text, so a name that is not comes from the folder the host runs in). between(name, title) is
    script run after the file was read and before it is saved (title names the drawing that
    read it); what it leaves in the file is checked by left_by_between. A save that only writes
    a new file beside the name is refused only by kinds that refuse new files."""

    def __init__(self, name, make, real=lambda name: name, refusal=None, folder_suffix=b"",
                 between=None, left_by_between=None, refuses_new_files=False, in_place=False,
                 other_names=lambda name: (), as_nobody=False):
        self.name, self.make, self.real, self.refusal = name, make, real, refusal
        self.refuses_new_files = refuses_new_files
        # A file written in place keeps its inode; its other names (hard links) see the new content.
        self.in_place, self.other_names = in_place, other_names
        # Saved by the nobody user (root may give a file away, so only another user shows what a
        # save does to a file it cannot give back to its owner or group).
        self.as_nobody = as_nobody
        self.folder_suffix, self.between, self.left_by_between = folder_suffix, between, left_by_between


def place(folder, name, source):
    target = os.path.join(folder, name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy(source, target)
    return name


def linked(folder, name, source):
    place(folder, b"scans/" + name, source)
    os.symlink(b"scans/" + name, os.path.join(folder, b"link-" + name))
    return b"link-" + name


def linked_from_read_only_folder(folder, name, source):
    """A link in a folder the user may not write, to a file in one the user may."""
    place(folder, b"scans/" + name, source)
    os.makedirs(os.path.join(folder, b"ro"))
    os.symlink(b"../scans/" + name, os.path.join(folder, b"ro", name))
    os.chmod(os.path.join(folder, b"ro"), 0o555)
    return b"ro/" + name


def hard_linked(folder, name, source):
    place(folder, name, source)
    os.link(os.path.join(folder, name), os.path.join(folder, b"other name " + name))
    return name


NOBODY = 65534


def foreign(owner, group, mode):
    """A file of another owner or group the saving user (nobody) may write, in a folder it may
    write."""
    def make(folder, name, source):
        place(folder, name, source)
        os.chown(os.path.join(folder, name), owner, group)
        os.chmod(os.path.join(folder, name), mode)
        return name
    return make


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


def exported_over_by_another_drawing(name, title):
    """The file is written by someone else after this drawing read it: here another drawing
    exports its image (img.tif) over it, a write the image saves know nothing of."""
    return ("@new other.dwg\nJATTACH\nimg.tif\nJACTIVE\n@setvar EXPERT 2\n@filedialog type=5 "
            + name + "\nJEXPORT\n@activate " + title + "\n")


def holds_img_tif(path):
    """The file shows the pixels of img.tif (plan_b.tif), as ImageMagick compares them."""
    return pixels_alike(path, os.path.join(IMAGES, "plan_b.tif"), 0)


KINDS = [
    Kind("regular", place),
    Kind("symbolic link", linked, real=lambda name: b"scans/" + name),
    Kind("symbolic link in a read-only folder", linked_from_read_only_folder, real=lambda name: b"scans/" + name),
    Kind("hard link", hard_linked, in_place=True, other_names=lambda name: [b"other name " + name]),
    Kind("private 0600", with_mode(0o600)),
    Kind("write-protected 0444", with_mode(0o444), refusal="write-protected"),
    Kind("read-only folder", in_read_only_folder, real=lambda name: b"locked/" + name,
         refusal="write-protected", refuses_new_files=True),
    Kind("JPEG of the same name", beside_a_jpeg),
    Kind("non-UTF-8 folder name", place, folder_suffix=b"-Gr\xe4n"),
    Kind("another owner's 0666", foreign(0, 0, 0o666), in_place=True, as_nobody=True),
    Kind("owner's, another group 0660", foreign(NOBODY, 0, 0o660), in_place=True, as_nobody=True),
    Kind("changed since read", place, refusal="since this image was read from it",
         between=exported_over_by_another_drawing, left_by_between=holds_img_tif),
]
KIND_NAMES = [kind.name for kind in KINDS]
# The kinds every save path is tried over at least.
FEW_KINDS = ["regular", "symbolic link", "write-protected 0444", "changed since read"]
FOREIGN_KINDS = ["another owner's 0666", "owner's, another group 0660"]


# The grid: save paths.

def colour_tiff(target):
    with open(os.path.join(DATA, "colour", "rose.ppm"), "rb") as source:
        tiff = subprocess.run(["pnmtotiff"], stdin=source, capture_output=True, check=True).stdout
    with open(target, "wb") as file:
        file.write(tiff)


def grey_png(target):
    subprocess.run(["convert", os.path.join(IMAGES, "photo.png"), "-colorspace", "gray", target],
                   check=True, capture_output=True)


class Save:
    """A save path. file is the name of the file the kinds make, source where its content comes
    from (a path, or a function making the file); script(name, between) the script, given the
    name the kind answered and the script to run between reading the file and saving it. The
    save replaces the file (replaces) or only reads it and writes a new file whose name ends
    with new_file; own_files are files the run may leave (the script, the drawing saved);
    backup whether a copy of the old file is kept. title is the drawing's name as the save
    starts; kinds the kinds it is tried over."""

    def __init__(self, name, file, source, script, own_files=(b"s.jvs", b"d.dxf"), backup=True,
                 replaces=True, new_file=None, title="Drawing1.dwg", kinds=KIND_NAMES):
        self.name, self.file, self.source, self.script = name, file, source, script
        self.own_files, self.backup, self.replaces, self.new_file = set(own_files), backup, replaces, new_file
        self.title, self.kinds = title, kinds


def image_save(name, after_edit, **options):
    """A save of the edited image plan.tif: attached, erased whole, then the between script,
    then AFTER_EDIT."""
    return Save(name, b"plan.tif", PLAN,
                lambda file, between: attach(file) + EDIT + between + after_edit(file), **options)


SAVES = [
    image_save("@save", lambda file: "@save d.dxf\n"),
    Save("QSAVE", b"plan.tif", PLAN,
         lambda file, between: attach(file) + "@save d.dxf\n" + EDIT + between + "QSAVE\n", title="d.dxf"),
    image_save("SAVE", lambda file: "SAVE\nd.dxf\n"),
    image_save("@close", lambda file: "@close\nY\n"),
    image_save("JSAVE", lambda file: "@setvar EXPERT 2\nJSAVE\n" + file + "\n"),
    image_save("JDETACH", lambda file: "@setvar EXPERT 2\n@msgbox yes\nJDETACH\n\n", kinds=FEW_KINDS + FOREIGN_KINDS),
    # The edited image goes through the drawing's save; the PDF builder's start is only recorded.
    image_save("JPDFSAVE", lambda file: "@filedialog album.txt\nJPDFSAVE\n", kinds=FEW_KINDS + FOREIGN_KINDS),
    # The colour reduction of a colour TIFF, saved over its original when the save asks.
    Save("colour reduction", b"rose.tif", colour_tiff,
         lambda file, between: ("@setvar FILEDIA 0\nJATTACH\n%s\n@dialog reduce\n@dialog 16\nJACTIVE\n"
                                % file) + between + "@msgbox yes\n@save d.dxf\n",
         kinds=FEW_KINDS + FOREIGN_KINDS + ["read-only folder"]),
    # The edited image img.tif exported over the kind's file.
    Save("JEXPORT", b"exported.tif", os.path.join(IMAGES, "plan_b.tif"),
         lambda file, between: attach("img.tif") + EDIT + "@setvar EXPERT 2\n@filedialog type=5 "
                                + file + "\nJEXPORT\n",
         own_files=[b"s.jvs", b"img.tif"], kinds=["regular", "symbolic link", "symbolic link in a read-only folder",
                                                  "write-protected 0444", "read-only folder", "hard link"]
         + FOREIGN_KINDS),
    # A piece of img.tif cut into the kind's file, the overwrite question answered Yes.
    Save("JCUT into a file", b"piece.tif", os.path.join(IMAGES, "plan_b.tif"),
         lambda file, between: attach("img.tif") + "JACTIVE\nJCUT\nX\n-1,-1\n1,1\n\n0,0\n0.5,0.5\nF\n%s\nY\n" % file,
         own_files=[b"s.jvs", b"img.tif"], kinds=["regular", "symbolic link", "hard link", "write-protected 0444"]
         + FOREIGN_KINDS),
    # A grey image made black and white: the grey file is read only; the new bitonal file goes
    # beside it.
    Save("bitonal conversion", b"grey.png", grey_png,
         lambda file, between: "@setvar FILEDIA 0\n@setvar EXPERT 2\nJATTACH\n%s\n@dialog bitonal\nJACTIVE\n\n" % file,
         replaces=False, new_file=b"1.tif", backup=False,
         kinds=["regular", "symbolic link", "write-protected 0444"]),
    # The drawing file, opened, changed (an image attached) and saved over itself.
    Save("drawing @save", b"d.dxf", None, lambda file, between: "@open %s\n%s@save\n" % (file, attach("img.tif")),
         own_files=[b"s.jvs"], backup=False, kinds=KIND_NAMES[:-1]),
    Save("drawing QSAVE", b"d.dxf", None, lambda file, between: "@open %s\n%sQSAVE\n" % (file, attach("img.tif")),
         own_files=[b"s.jvs"], backup=False, kinds=KIND_NAMES[:-1]),
    Save("drawing SAVE", b"d.dxf", None,
         lambda file, between: "@open %s\n%sSAVE\n\n" % (file, attach("img.tif")),
         own_files=[b"s.jvs"], backup=False, kinds=KIND_NAMES[:-1]),
]


def snapshot(folder):
    """Every file under the folder (links not followed): kind, bytes, mode, inode, owner and group."""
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
                                                    stat.S_IMODE(status.st_mode), status.st_ino,
                                                    status.st_uid, status.st_gid)
    return files


def support_folder():
    """The default configuration with backups on, outside the cases' folders."""
    support = os.path.join(WORK, "support")
    os.makedirs(support, exist_ok=True)
    with open(os.path.join(PROJECT, "support", "jovrast.cfg")) as source:
        text = source.read().replace("BACKUPFILES = NO", "BACKUPFILES = YES")
    with open(os.path.join(support, "jovrast.cfg"), "w") as target:
        target.write(text)
    return support


def plugin_folder():
    """The plug-in linked into WORK/plugin beside a stand-in for the PDF builder, and the state
    folder (the registry the PDF save writes) in WORK/state."""
    os.makedirs(os.path.dirname(PLUGIN))
    os.symlink(MODULE, PLUGIN)
    open(os.path.join(os.path.dirname(PLUGIN), "JovImageDoc.exe"), "w").close()
    os.makedirs(os.path.join(WORK, "state"))
    # The rows saved as the nobody user keep a registry of that user's.
    os.makedirs(os.path.join(WORK, "state-nobody"))
    os.chown(os.path.join(WORK, "state-nobody"), NOBODY, NOBODY)
    os.environ["JOV_STATE_DIR"] = os.path.join(WORK, "state")


def run_bytes(folder, script, *arguments, as_nobody=False):
    """The script run by jovhost in the folder (bytes), with the arguments given before it; as
    the nobody user with no groups when asked."""
    with open(os.path.join(folder, b"s.jvs"), "wb") as file:
        file.write(script.encode("utf-8", "surrogateescape"))
    command = [JOVHOST, "--module", PLUGIN, *arguments, "s.jvs"]
    environment = None
    if as_nobody:
        os.chmod(folder, 0o777)
        command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + command
        environment = dict(os.environ, JOV_STATE_DIR=os.path.join(WORK, "state-nobody"))
    return subprocess.run(command, cwd=folder, capture_output=True, timeout=120, env=environment)


def unlock(folder):
    for top, _, _ in os.walk(folder):
        os.chmod(top, 0o755)


def emptied(folder):
    if os.path.lexists(folder):
        unlock(folder)
        shutil.rmtree(folder)
    os.makedirs(folder)
    return folder


@functools.cache
def drawing_source():
    """A drawing to save over itself, made once in WORK/source (the kinds copy it)."""
    source = emptied(os.path.join(os.fsencode(WORK), b"source"))
    made = run_bytes(source, "@save d.dxf\n")
    if made.returncode != 0:
        raise RuntimeError("cannot make the drawing: " + made.stdout.decode() + made.stderr.decode())
    return os.path.join(source, b"d.dxf")


def keep_older_backup(path):
    """A backup an earlier save kept (an older generation of the file): a save refused must leave
    it as it is. Made also in a folder the user may not write."""
    folder = os.path.dirname(path)
    mode = stat.S_IMODE(os.stat(folder).st_mode)
    os.chmod(folder, mode | 0o200)
    with open(path, "wb") as file:
        file.write(b"an older generation of the file")
    os.chmod(folder, mode)


def grid_cell(kind, save, case):
    folder = emptied(os.path.join(os.fsencode(WORK), case.what.replace(" / ", "-").replace(" ", "_").encode()
                                  + kind.folder_suffix))
    # The image a drawing save attaches to change the drawing, and JEXPORT exports.
    place(folder, b"img.tif", os.path.join(IMAGES, "plan_b.tif"))
    source = save.source
    if source is None:
        source = drawing_source()
    elif callable(source):
        made = os.path.join(os.fsencode(WORK), b"made-" + save.file)
        source(made)
        source = made
    name = kind.make(folder, save.file, source)
    real = kind.real(save.file)
    backup = real + BACKUP
    if kind.refusal is not None and save.backup:
        keep_older_backup(os.path.join(folder, backup))
    between = kind.between(os.fsdecode(name), save.title) if kind.between else ""
    before = snapshot(folder)
    result = run_bytes(folder, save.script(os.fsdecode(name), between), "--support", os.path.join(WORK, "support"),
                       as_nobody=kind.as_nobody)
    after = snapshot(folder)
    unlock(folder)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    expected_changes = set()
    if kind.refusal is not None and (save.replaces or kind.refuses_new_files):
        case.expect(result.returncode == 1, "exit %d, not 1" % result.returncode)
        case.expect(kind.refusal in output, "no message saying %r" % kind.refusal)
        if kind.left_by_between:
            case.expect(kind.left_by_between(os.fsdecode(os.path.join(folder, real))),
                        "%s does not hold what the other writer left" % os.fsdecode(real))
            # The other writer's save, with its backup of the file as it was; the save refused
            # after it keeps no backup of its own.
            expected_changes = {real, backup}
            case.expect(after.get(backup, (0, None))[1] == before[real][1],
                        "%s does not hold the file as the other writer found it" % os.fsdecode(backup))
    elif save.replaces:
        case.expect(result.returncode == 0, "exit %d, not 0" % result.returncode)
        case.expect(after.get(real, (0, None))[1] != before[real][1], "%s does not hold the change" % os.fsdecode(real))
        case.expect(after.get(real, (0, 0, 0))[2] == before[real][2], "%s changed its mode" % os.fsdecode(real))
        case.expect(after.get(real, (0,) * 6)[4:] == before[real][4:],
                    "%s changed its owner or group: %r -> %r" % (os.fsdecode(real), before[real][4:],
                                                                  after.get(real, (0,) * 6)[4:]))
        if kind.in_place:
            case.expect(after.get(real, (0,) * 4)[3] == before[real][3], "%s is a new file, not the old one written"
                        % os.fsdecode(real))
        for other in kind.other_names(save.file):
            case.expect(after.get(other, (0, None))[1] == after.get(real, (0, None))[1],
                        "%s does not hold what %s holds" % (os.fsdecode(other), os.fsdecode(real)))
        if save.backup:
            identify = subprocess.run(["identify", os.path.join(folder, real)], capture_output=True)
            case.expect(identify.returncode == 0, "ImageMagick cannot read %s" % os.fsdecode(real))
            if after.get(backup, (0, None))[1] != before[real][1]:
                case.expect(False, "no copy of the old file as %s" % os.fsdecode(backup))
            else:
                case.expect(after[backup][2] == before[real][2], "the backup's mode is not the file's")
        expected_changes = ({real, backup} if save.backup else {real}) | set(kind.other_names(save.file))
    else:
        case.expect(result.returncode == 0, "exit %d, not 0" % result.returncode)
        made = [path for path in set(after) - set(before) if path.endswith(save.new_file)]
        case.expect(len(made) == 1, "not one new file ending %r: %r" % (save.new_file, made))
        for path in made:
            identify = tool("identify", "-format", "%z", os.path.join(folder, path))
            case.expect(identify.stdout == "1", "ImageMagick does not read %s as bilevel" % os.fsdecode(path))
        expected_changes = set(made)
    for path in sorted(set(before) | set(after)):
        if path in expected_changes or path in save.own_files:
            continue
        case.expect(before.get(path) == after.get(path),
                    "%s changed: %s -> %s" % (os.fsdecode(path), before.get(path), after.get(path)))
    if case.problems:
        case.problems.append(output)


def grid():
    return [("%s / %s" % (kind.name, save.name), functools.partial(grid_cell, kind, save))
            for save in SAVES for kind in KINDS
            if kind.name in save.kinds and (not kind.as_nobody or os.geteuid() == 0)]


# The rows a grid cell cannot hold.

run = functools.partial(run_script, JOVHOST, PLUGIN, timeout=120)
fresh = functools.partial(fresh_folder, WORK, IMAGES)


def same(first, second):
    return filecmp.cmp(first, second, shallow=False)


def black_pixels(path, page=0):
    """The black pixels of a bilevel page, counted by netpbm (tifftopnm of one directory)."""
    single = path + ".page%d.tif" % page
    tool("tiffcp", "%s,%d" % (path, page), single)
    pnm = subprocess.run(["tifftopnm", single], capture_output=True).stdout
    os.remove(single)
    text = subprocess.run(["pnmtoplainpnm"], input=pnm, capture_output=True).stdout.decode()
    return "".join(text.split()[3:]).count("1")


def pages(path):
    return tool("tiffinfo", path).stdout.count("TIFF Directory")


def page_file(path, page):
    """One page of a TIFF file as a file of its own, made by libtiff's tiffcp."""
    single = "%s.page%d.tif" % (path, page)
    tool("tiffcp", "%s,%d" % (path, page), single)
    return single


def same_pages(first, second, page):
    """tiffcmp finds the two files' pages of that number alike (tags and pixels)."""
    return tool("tiffcmp", page_file(first, page), page_file(second, page)).returncode == 0


def pixels_alike(first, second, page):
    """ImageMagick finds no pixel of the two files' pages of that number different."""
    result = tool("compare", "-metric", "AE", "%s[%d]" % (first, page), "%s[%d]" % (second, page), "null:")
    return result.returncode == 0 and result.stderr.strip() == "0"


def three_page_tiff(name, row):
    """A folder holding multi.tif, a TIFF of three pages (Group 4, then tiled LZW, then JPEG in
    colour), and its copy original.tif: the folder and both paths."""
    folder = fresh(name, "plan_a.tif", "plan_b.tif")
    colour_tiff(os.path.join(folder, "rose.tif"))
    for command in (["tiffcp", "-c", "g4", "plan_a.tif", "p1.tif"], ["tiffcp", "-t", "-c", "lzw", "plan_b.tif", "p2.tif"],
                    ["tiffcp", "-c", "jpeg", "-r", "16", "rose.tif", "p3.tif"],
                    ["tiffcp", "p1.tif", "p2.tif", "p3.tif", "multi.tif"]):
        made = tool(*command, cwd=folder)
        row.expect(made.returncode == 0, "%s failed: %s" % (" ".join(command), made.stderr))
    multi, original = os.path.join(folder, "multi.tif"), os.path.join(folder, "original.tif")
    shutil.copy(multi, original)
    return folder, multi, original


def multi_page_tiff(save, row):
    """An edited page of a three-page TIFF (Group 4, then tiled LZW, then JPEG in colour) is saved
    in its place by the save script; the other two pages stay as they were (tiffinfo finds
    three, tiffcmp and ImageMagick find pages 2 and 3 unchanged), and the attach says which page
    is shown and how many there are. A save script may first turn the page (new pixels of
    another size)."""
    folder, multi, original = three_page_tiff("multi_page_tiff", row)
    result = run(folder, (ATTACH % "multi.tif") + "JACTIVE\n" + EDIT_LEFT + save)
    row.check_run(result, 0, "has 3 pages: page 1 is shown", "Image saved to")
    row.expect(pages(multi) == 3, "tiffinfo finds %d pages, not 3" % pages(multi))
    row.expect(same_pages(multi, original, 1), "tiffcmp finds page 2 changed")
    for page in (1, 2):
        row.expect(pixels_alike(multi, original, page), "ImageMagick finds page %d changed" % (page + 1))
    row.expect(black_pixels(multi) < black_pixels(original), "the edit of page 1 is not in the file")


def last_page_past_the_end(path):
    """The file's last page made unreadable: its strips said to lie past the end of the file."""
    with open(path, "r+b") as file:
        data = bytearray(file.read())
        order = "<" if data[:2] == b"II" else ">"
        offset, last = struct.unpack(order + "I", data[4:8])[0], None
        while offset:
            last = offset
            count = struct.unpack(order + "H", data[offset:offset + 2])[0]
            offset = struct.unpack(order + "I", data[offset + 2 + 12 * count:offset + 6 + 12 * count])[0]
        count = struct.unpack(order + "H", data[last:last + 2])[0]
        for entry in range(last + 2, last + 2 + 12 * count, 12):
            tag, kind, values = struct.unpack(order + "HHI", data[entry:entry + 8])
            if tag == 273 and values == 1:
                data[entry + 8:entry + 12] = struct.pack(order + "I", 0x7ffffff0 if kind == 4 else 0)
            elif tag == 273:
                where = struct.unpack(order + "I", data[entry + 8:entry + 12])[0]
                size = 4 if kind == 4 else 2
                filler = struct.pack(order + ("I" if kind == 4 else "H"), 0x7ffffff0 if kind == 4 else 0xfff0)
                data[where:where + size * values] = filler * values
        file.seek(0)
        file.write(data)


CUT_INTO_MULTI = "JCUT\nX\n-1,-1\n0.1,1\n\n-1,-1\n0.1,1\nF\nmulti.tif\nY\n@dump images\n"


def cut_into_own_paged_file(row):
    """A piece of page 1 cut into the three-page file the image was read from (overwrite answered
    Yes) takes page 1's place, as a save would: pages 2 and 3 stay as they were. When the later
    pages cannot be read, the cut is refused: the file stays as it was and the pixels cut go back
    into the image."""
    folder, multi, original = three_page_tiff("cut_into_own_paged_file", row)
    result = run(folder, (ATTACH % "multi.tif") + "JACTIVE\n" + CUT_INTO_MULTI)
    row.check_run(result, 0, "Image saved as multi.tif")
    row.expect(pages(multi) == 3, "tiffinfo finds %d pages, not 3" % pages(multi))
    for page in (1, 2):
        row.expect(pixels_alike(multi, original, page), "ImageMagick finds page %d changed" % (page + 1))
    size = tool("identify", "-format", "%w", multi + "[0]").stdout
    row.expect(size != "40", "page 1 is not the piece cut: %r pixels wide" % size)
    shutil.copy(original, multi)
    last_page_past_the_end(multi)
    shutil.copy(multi, original)
    result = run(folder, (ATTACH % "multi.tif") + "JACTIVE\n@dump images\n" + CUT_INTO_MULTI)
    row.check_run(result, 1, "cannot be kept", "JCUT failed")
    row.expect(same(multi, original), "multi.tif was changed")
    counts = [line.split()[-1] for line in result.stdout.splitlines() if line.startswith("= multi ")]
    row.expect(len(counts) == 2 and counts[0] == counts[1], "the pixels cut are not back: %r" % counts)


def name_at_the_length_limit(save, row):
    """An image whose name, given without a folder, is as long as a name may be (255 bytes): the
    save writes its new file under a name of its own in the same folder, then gives it the
    image's name; ImageMagick reads the result and no other file stays behind."""
    folder = fresh("name_at_the_length_limit")
    name = "s" * 251 + ".tif"
    shutil.copy(PLAN, os.path.join(folder, name))
    row.check_run(run(folder, attach(name) + EDIT + save.replace("%s", name)), 0, "Image saved to")
    saved = os.path.join(folder, name)
    row.expect(os.path.exists(saved) and not same(saved, PLAN), "the edit is not in the file")
    row.expect(tool("identify", saved).returncode == 0, "ImageMagick cannot read the file saved")
    left = set(os.listdir(folder)) - {name, "s.jvs", "d.dxf"}
    row.expect(not left, "files left behind: %r" % sorted(left))


def reference_file(name, script, image="plan_a.tif"):
    """The image file as one drawing saving the edits of the script leaves it."""
    folder = fresh(name, image)
    run(folder, script)
    return os.path.join(folder, image)


def one_file_two_images(save, row):
    """One file shown through two images of a drawing: edited through the first and saved, then
    through the second and saved by the save script, the second save is refused, naming the
    file and who wrote it; the file keeps the first edit and the run fails."""
    first = (ATTACH % "plan_a.tif") + "JACTIVE\n" + EDIT_LEFT
    expected = reference_file("one_file_two_images_reference", first + "@save s.dxf\n")
    folder = fresh("one_file_two_images", "plan_a.tif")
    result = run(folder, first + "JATTACH\nplan_a.tif\n@save s.dxf\nJACTIVE\n#19\n" + EDIT_RIGHT + save)
    row.check_run(result, 1, "plan_a.tif was changed by another image of this drawing", "older pixels")
    row.expect(same(os.path.join(folder, "plan_a.tif"), expected), "the file does not hold the first edit alone")


def one_file_two_drawings(save, row):
    """The same file in two open drawings: drawing 1 saves edit 1, drawing 2's save of edit 2
    (the save script) is refused (its pixels are older than the file), naming drawing 1 by the
    name it was saved under; drawing 1 then saves edit 3: the file holds edits 1 and 3, and the
    run fails for the refused save."""
    edit3 = "JERASE\n0.14,-1\n1,1\n\n"
    one = (ATTACH % "plan_a.tif") + "JACTIVE\n" + "JERASE\n-1,-1\n0.06,1\n\n"
    expected = reference_file("one_file_two_drawings_reference", one + edit3 + "@save d1.dxf\n")
    folder = fresh("one_file_two_drawings", "plan_a.tif")
    script = (one + "@new second.dwg\n" + (ATTACH % "plan_a.tif") + "JACTIVE\nJERASE\n0.07,-1\n0.13,1\n\n"
              "@activate Drawing1.dwg\n@save d1.dxf\n@activate second.dwg\n" + save +
              "@activate d1.dxf\nJACTIVE\n" + edit3 + "@save d1.dxf\n")
    result = run(folder, script)
    row.check_run(result, 1, "plan_a.tif was changed by drawing d1.dxf")
    row.expect(same(os.path.join(folder, "plan_a.tif"), expected), "the file does not hold edits 1 and 3")


def exported_over(edit, save, row):
    """A file another open drawing exported its image over with JEXPORT after this drawing read
    it and made the edit (also one that gives the image new pixels of another size, a turn): the
    save of this drawing's edit (also its own export over the file) is refused naming that
    drawing as the writer, as for its image saves (not "another program"); the file keeps the
    export and the run fails."""
    folder = fresh("exported_over", "plan_a.tif")
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), os.path.join(folder, "img.tif"))
    script = ((ATTACH % "plan_a.tif") + "JACTIVE\n" + edit
              + exported_over_by_another_drawing("plan_a.tif", "Drawing1.dwg") + save)
    row.check_run(run(folder, script), 1,
                  "plan_a.tif was changed by drawing other.dwg since this image was read")
    row.expect(holds_img_tif(os.path.join(folder, "plan_a.tif")), "plan_a.tif does not hold the export")


def missing_image_stand_in(row):
    """A drawing whose image is missing shows a file of the same name from the working folder:
    its edits are never written into that file unasked. The save asks for a file name; with no
    answer the run fails and both files stay as they were; answered, the edits go to the file
    named (Enter: the drawing's own), never to the stand-in."""
    folder = fresh("stand_in")
    drawings = drawing_missing_its_image(run, IMAGES, folder, row)
    stand_in = os.path.join(folder, "gone.tif")
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), stand_in)
    edit = "@setvar FILEDIA 0\n@setvar CMDDIA 0\n" + EDIT
    result = run(folder, edit + "@save d/again.dxf\n", os.path.join("d", "plan.dxf"))
    row.check_run(result, 1, "in place of the missing", "not saved")
    row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written unasked")
    row.expect(not os.path.exists(os.path.join(drawings, "gone.tif")), "a file was written unasked")
    for answer, written in (("d/restored.tif", "restored.tif"), ("", "gone.tif")):
        # Enter takes the name the drawing gives its image.
        result = run(folder, edit + "@save d/again.dxf\n" + answer + "\n", os.path.join("d", "plan.dxf"))
        row.check_run(result, 0, "Image saved to")
        row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written")
        row.expect(black_pixels(os.path.join(drawings, written)) == 0, "the edit is not in " + written)


def stand_in_offers_own_name(save, row):
    """A missing image's stand-in edited and saved by a command that offers a file name (under
    EXPERT 2, which answers every question to overwrite): the offer is the drawing's own
    reference, so that Enter writes the edits there, never into the stand-in."""
    folder = fresh("stand_in_offer")
    drawings = drawing_missing_its_image(run, IMAGES, folder, row)
    stand_in = os.path.join(folder, "gone.tif")
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), stand_in)
    script = "@setvar FILEDIA 0\n@setvar CMDDIA 0\n" + EDIT + "@setvar EXPERT 2\n" + save
    row.check_run(run(folder, script, os.path.join("d", "plan.dxf")), 0, "Image saved to d/gone.tif")
    row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written")
    written = os.path.join(drawings, "gone.tif")
    row.expect(os.path.exists(written) and black_pixels(written) == 0, "the edit is not in d/gone.tif")


def stand_in_unanswered(save, row):
    """A missing image's stand-in edited and saved by a path that asks for a file name on the
    command line: left unanswered, the run fails and both files stay as they were."""
    folder = fresh("stand_in_unanswered")
    drawings = drawing_missing_its_image(run, IMAGES, folder, row)
    stand_in = os.path.join(folder, "gone.tif")
    shutil.copy(os.path.join(IMAGES, "plan_b.tif"), stand_in)
    script = "@setvar FILEDIA 0\n@setvar CMDDIA 0\n" + EDIT + save
    row.check_run(run(folder, script, os.path.join("d", "plan.dxf")), 1, "in place of the missing")
    row.expect(same(stand_in, os.path.join(IMAGES, "plan_b.tif")), "the stand-in was written unasked")
    row.expect(not os.path.exists(os.path.join(drawings, "gone.tif")), "a file was written unasked")


def reduced_in_second_drawing(row):
    """Two open drawings, each reducing the colours of a file of its own (their definitions
    have the same handle): the second drawing's save asks before it replaces its original, and
    closing both drawings forgets what was reduced (no read of a closed drawing's objects)."""
    folder = fresh("reduced_in_second_drawing")
    for name in ("rose.tif", "bud.tif", "bud_before.tif"):
        colour_tiff(os.path.join(folder, name))
    reduce = "@setvar FILEDIA 0\nJATTACH\n%s\n@dialog reduce\n@dialog 16\nJACTIVE\n"
    script = (reduce % "rose.tif") + "@new second\n" + (reduce % "bud.tif") + "@save two.dxf\n"
    row.check_run(run(folder, script), 1, "replace its original file")
    row.expect(same(os.path.join(folder, "bud.tif"), os.path.join(folder, "bud_before.tif")),
               "bud.tif was replaced unasked")
    # The first drawing closes before the second is saved: the second's question must not reach
    # the first drawing's objects.
    script = script.replace("@save two.dxf\n", "@activate Drawing1.dwg\n@msgbox no\n@close\n"
                            "@msgbox no\n@save two.dxf\n@msgbox no\n@close\n")
    row.check_run(run(folder, script), 0, "Image bud.tif keeps its original file")
    row.expect(same(os.path.join(folder, "bud.tif"), os.path.join(folder, "bud_before.tif")),
               "bud.tif was replaced after No")


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def fresh_bytes(name):
    return emptied(os.path.join(os.fsencode(WORK), name))


def drawing_named_not_utf8(row):
    """A drawing in a folder whose name is Latin-1, opened by its Latin-1 name: its image is
    found, and @save writes the drawing and the image back under the very same bytes."""
    folder = os.path.join(fresh_bytes(b"drawing_named_not_utf8"), b"Gr\xfcn")
    os.makedirs(folder)
    shutil.copy(PLAN, os.path.join(folder, b"plan_a.tif"))
    made = run_bytes(folder, "@setvar FILEDIA 0\nJATTACH\nplan_a.tif\n@save d.dxf\n")
    row.expect(made.returncode == 0, "the drawing was not made: %r" % made.stdout)
    os.rename(os.path.join(folder, b"d.dxf"), os.path.join(folder, b"Gr\xe4n.dxf"))
    result = run_bytes(folder, "JACTIVE\n\nJERASE\n-100000,-100000\n100000,100000\n\n@save\n",
                       "--drawing", "Gr\xe4n.dxf".encode("latin-1"))
    row.expect(result.returncode == 0 and b"missing" not in result.stdout,
               "the run failed or missed the image:\n%r\n%r" % (result.stdout, result.stderr))
    listed = sorted(os.listdir(folder))
    row.expect(listed == [b"Gr\xe4n.dxf", b"plan_a.tif", b"s.jvs"], "the folder holds %r" % listed)
    row.expect(not same_bytes(os.path.join(folder, b"plan_a.tif"), PLAN), "the edit was not saved into the image")


def ezdxf_image_files(path):
    """The IMAGEDEF file names ezdxf reads from the DXF file (as file-system bytes), and the
    problems its recovery and audit found."""
    program = ("import ezdxf, os, sys\nfrom ezdxf import recover\n"
               "doc, auditor = recover.readfile(sys.argv[1])\n"
               "problems = len(auditor.fixes) + len(auditor.errors) + len(doc.audit().errors)\n"
               "names = [os.fsencode(d.dxf.filename).hex() for d in doc.objects.query('IMAGEDEF')]\n"
               "print(problems, ' '.join(names))\n")
    result = subprocess.run([EZDXF_PYTHON, "-c", program, path], capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr
    problems, *names = result.stdout.split()
    return [bytes.fromhex(name) for name in names], int(problems)


def image_named_not_utf8(row):
    """An image in a folder whose name is Latin-1, saved in DXF and in JSON from outside that
    folder (so that the drawing names it by the folder): each drawing, opened again, finds its
    image under the very same bytes; ezdxf reads the DXF file without a fault and finds the
    name's bytes."""
    work = fresh_bytes(b"image_named_not_utf8")
    folder = os.path.join(work, b"Gr\xe4n")
    os.makedirs(folder)
    shutil.copy(PLAN, os.path.join(folder, b"plan.tif"))
    made = run_bytes(folder, "@setvar FILEDIA 0\nJATTACH\nplan.tif\n@save ../d.dxf\n@save ../d.json\n")
    row.expect(made.returncode == 0, "the drawings were not made: %r %r" % (made.stdout, made.stderr))
    for drawing in (b"d.dxf", b"d.json"):
        result = run_bytes(work, "@dump images\n", "--drawing", drawing)
        row.expect(result.returncode == 0 and b"missing" not in result.stdout and b"loaded black" in result.stdout,
                   "%s does not find its image again:\n%r" % (os.fsdecode(drawing), result.stdout))
    with open(os.path.join(work, b"d.json"), "rb") as file:
        row.expect(b"\xef\xbf\xbd" not in file.read(), "d.json names the image with U+FFFD")
    if shutil.which(EZDXF_PYTHON) and subprocess.run([EZDXF_PYTHON, "-c", "import ezdxf"]).returncode == 0:
        names, problems = ezdxf_image_files(os.path.join(work, b"d.dxf"))
        row.expect(names == [b"Gr\xe4n/plan.tif"] and problems == 0,
                   "ezdxf reads %r with %r problems" % (names, problems))
    else:
        print("image_named_not_utf8: ezdxf is not installed; the DXF file is not read by it")


def backed_up_copy(folder, name, source):
    """A copy of the source in the folder with a backup an earlier save kept."""
    shutil.copy(source, os.path.join(folder, name))
    keep_older_backup(os.path.join(folder, name + BACKUP))


def drawing_folder_write_protected(row):
    """An edited image saved with a drawing whose folder is write-protected: the drawing cannot be
    written, so neither is the image; the image's file and its backup stay as they were."""
    folder = os.fsencode(fresh("drawing_folder_write_protected"))
    backed_up_copy(folder, b"plan.tif", PLAN)
    os.makedirs(os.path.join(folder, b"locked"))
    os.chmod(os.path.join(folder, b"locked"), 0o555)
    with open(os.path.join(folder, b"s.jvs"), "w") as file:
        file.write(attach("plan.tif") + EDIT + "@save locked/d.dxf\n")
    before = snapshot(folder)
    result = run_bytes(folder, attach("plan.tif") + EDIT + "@save locked/d.dxf\n",
                       "--support", os.path.join(WORK, "support"))
    after = snapshot(folder)
    unlock(folder)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    row.expect(result.returncode == 1 and "write-protected" in output, "no refusal:\n" + output)
    row.expect(before == after, "files changed: %r" % sorted(set(before.items()) ^ set(after.items())))


def noise_tiff(path):
    """A bilevel page of random pixels, whose Group 4 coding takes about 260 KB."""
    subprocess.run(["convert", "-size", "1000x1000", "xc:gray50", "+noise", "Random", "-threshold", "50%",
                    "-type", "bilevel", "-compress", "Group4", path], check=True, capture_output=True)


# Below the size of what the saves write, above that of the drawing and of the files they read or
# copy.
FILE_SIZE_LIMIT = 96 << 10


def limited_file_size():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def write_failing_half_way(script, make_target, row):
    """A save whose write stops at a file-size limit, as on a full disk, with backups on: the
    command fails saying so, and every file of the folder (the file, its backup, its other names)
    stays as it was but the drawing the script saves; no temporary file is left."""
    folder = os.fsencode(fresh("write_failing_half_way"))
    noise_tiff(os.path.join(folder, b"noise.tif"))
    make_target(folder)
    before = snapshot(folder)
    with open(os.path.join(folder, b"s.jvs"), "w") as file:
        file.write(script)
    result = subprocess.run([JOVHOST, "--module", PLUGIN, "--support", os.path.join(WORK, "support"), "s.jvs"],
                            cwd=folder, capture_output=True, timeout=120, preexec_fn=limited_file_size)
    after = snapshot(folder)
    output = (result.stdout + result.stderr).decode("utf-8", "replace")
    row.expect(result.returncode == 1, "exit %d, not 1:\n%s" % (result.returncode, output))
    row.expect("File too large" in output or "could not be saved" in output, "the failure is not named:\n" + output)
    changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path)
                     and path not in (b"s.jvs", b"d.dxf"))
    row.expect(not changed, "files changed, came or went: %r" % changed)


def exported_over_small_file(hard_link):
    def make(folder):
        backed_up_copy(folder, b"exported.tif", PLAN)
        if hard_link:
            os.link(os.path.join(folder, b"exported.tif"), os.path.join(folder, b"other name.tif"))
    return make


def support_with(key, value):
    """A support folder whose configuration sets KEY to VALUE."""
    folder = fresh("support_" + key.lower())
    with open(os.path.join(PROJECT, "support", "jovrast.cfg")) as source:
        lines = [key + " = " + value if line.startswith(key + " ") else line.rstrip("\n")
                 for line in source]
    with open(os.path.join(folder, "jovrast.cfg"), "w") as target:
        target.write("\n".join(lines) + "\n")
    return folder


def configuration_in_folder_not_utf8(row):
    """The configuration file in a working folder whose name is Latin-1, found through a support
    path relative to it and through one naming it whole: it is read (its BACKUPFILES = YES keeps
    a copy of the image saved)."""
    for support in (b".", None):
        work = fresh_bytes(b"configuration_not_utf8")
        folder = os.path.join(work, b"Gr\xe4n")
        os.makedirs(folder)
        shutil.copy(PLAN, os.path.join(folder, b"plan.tif"))
        shutil.copy(os.path.join(support_with("BACKUPFILES", "YES"), "jovrast.cfg"),
                    os.path.join(folder, b"jovrast.cfg"))
        result = run_bytes(folder, attach("plan.tif") + EDIT + "@save d.dxf\n", "--support", support or folder)
        row.expect(result.returncode == 0 and b"not found" not in result.stdout,
                   "the run failed or found no configuration:\n%r" % result.stdout)
        row.expect(os.path.exists(os.path.join(folder, b"plan.tif.JOV")),
                   "no backup: the configuration in %r was not read" % (support or folder))


def edits_dropped_at_close(row):
    """An edited image whose drawing closes without saving it (--lenient leaves the question
    unanswered; NOIMAGESAVE = YES never saves images): standard error names the image."""
    script = attach("plan_a.tif") + EDIT
    cases = [("lenient", script + "@close\n", ["--lenient"]),
             ("noimagesave", script + "@save n.dxf\n@close\n",
              ["--support", support_with("NOIMAGESAVE", "YES")])]
    for name, text, arguments in cases:
        folder = os.fsencode(fresh("dropped_" + name, "plan_a.tif"))
        result = run_bytes(folder, text, *arguments)
        said = b"image plan_a.tif of drawing" in result.stderr and b"not saved" in result.stderr
        row.expect(said and same_bytes(os.path.join(folder, b"plan_a.tif"), PLAN),
                   "%s: the dropped edit is not named (or the file changed):\n%r" % (name, result.stderr))


def no_warning_after_a_whole_save(row):
    """A drawing whose image is edited and saved warns of no unsaved changes at the end: opened
    from a folder below the working one; saved by QSAVE and by SAVE; saved, then left for another
    drawing (which takes the image's selection with it); saved after going back to it from
    another drawing; flipped, then saved."""
    folder = fresh("saved_from_another_folder")
    sheets = os.path.join(folder, "sheets")
    os.makedirs(sheets)
    shutil.copy(PLAN, sheets)
    run(sheets, attach("plan_a.tif") + "@save d.dxf\n")
    result = run(folder, EDIT + "@save\n", os.path.join("sheets", "d.dxf"))
    row.check_run(result, 0, "Image saved to")
    row.expect("warning" not in result.stderr, "a drawing opened from another folder still warns")
    edited = attach("plan_a.tif") + EDIT
    for command, script in (("QSAVE", attach("plan_a.tif") + "@save d.dxf\n" + EDIT + "QSAVE\n"),
                            ("SAVE", edited + "SAVE\nd.dxf\n")):
        folder = fresh("saved_by_" + command, "plan_a.tif")
        result = run(folder, script)
        row.check_run(result, 0, "Image saved to", "[drawing saved: d.dxf]")
        row.expect("warning" not in result.stderr, "a drawing saved by %s still warns" % command)
        row.expect(not same(os.path.join(folder, "plan_a.tif"), PLAN), "%s did not save the edit" % command)
    for script in (edited + "@new second.dwg\n@activate Drawing1.dwg\n@save d1.dxf\n@activate second.dwg\n",
                   edited + "@save d1.dxf\n@new second.dwg\n@activate d1.dxf\n" + EDIT + "@save\n"
                   "@activate second.dwg\n@save d2.dxf\n"):
        folder = fresh("saved_then_left", "plan_a.tif")
        result = run(folder, script)
        row.check_run(result, 0, "[drawing saved: d1.dxf]")
        row.expect("warning" not in result.stderr, "a drawing saved, then left, still warns")
    # A flip gives the image new pixels of its own size, its selection overlay too: saved, nothing
    # is left to warn of.
    folder = fresh("saved_after_a_flip", "plan_a.tif")
    result = run(folder, attach("plan_a.tif") + "JACTIVE\nJREFLCT\n\n@save d.dxf\n")
    row.check_run(result, 0, "Image saved to")
    row.expect("warning" not in result.stderr, "a drawing saved after a flip still warns: " + result.stderr)


def cut_into_own_file(row):
    """JCUT of a piece of the active image into that image's own file (overwrite answered Yes):
    the file holds the piece (narrower than the image, as ImageMagick reads it), and the later
    @save of the image is refused naming JCUT of this drawing as the writer, not another program."""
    folder = fresh("cut_into_own_file", "plan_a.tif")
    script = (attach("plan_a.tif") + "JACTIVE\nJCUT\nX\n-1,-1\n1,1\n\n0,0\n0.1,0.1\nF\nplan_a.tif\nY\n"
              "@save d.dxf\n")
    row.check_run(run(folder, script), 1, "Image saved as plan_a.tif",
                  "plan_a.tif was changed by JCUT of this drawing since this image was read")
    size = tool("identify", "-format", "%w %h", os.path.join(folder, "plan_a.tif")).stdout.split()
    whole = tool("identify", "-format", "%w %h", PLAN).stdout.split()
    row.expect(len(size) == 2 and int(size[0]) < int(whole[0]),
               "plan_a.tif is not the piece cut: %r, the image %r" % (size, whole))


def black_and_white_twice(row):
    """A grey image made black and white under EXPERT 2, twice: each run offers the name it
    writes, and the second keeps the first one's file."""
    folder = fresh("black_and_white_twice")
    grey_png(os.path.join(folder, "grey.png"))
    script = "@setvar FILEDIA 0\n@setvar EXPERT 2\nJATTACH\ngrey.png\n@dialog bitonal\nJACTIVE\n\n"
    for run_number, name in ((1, "grey1.tif"), (2, "grey2.tif")):
        result = run(folder, script)
        row.expect("Image file <%s>" % name in result.stdout and "Image saved to %s." % name in result.stdout,
                   "run %d did not offer and write %s:\n%r" % (run_number, name, result.stdout))
        if run_number == 1:
            shutil.copy(os.path.join(folder, "grey1.tif"), os.path.join(folder, "first.tif"))
    row.expect(same(os.path.join(folder, "grey1.tif"), os.path.join(folder, "first.tif")),
               "the second run replaced the first one's grey1.tif")


def jpeg_original_reduced(row):
    """Yes to saving a JPEG original's colour reduction writes a PNG file beside it, which the
    drawing then names; the JPEG file stays as it was."""
    folder = fresh("jpeg_original_reduced")
    with open(os.path.join(DATA, "colour", "rose.ppm"), "rb") as source:
        jpeg = subprocess.run(["pnmtojpeg"], stdin=source, capture_output=True, check=True).stdout
    with open(os.path.join(folder, "rose.jpg"), "wb") as file:
        file.write(jpeg)
    script = ("@setvar FILEDIA 0\nJATTACH\nrose.jpg\n@dialog reduce\n@dialog 16\nJACTIVE\n"
              "@msgbox yes\n@save x.dxf\n")
    result = run(folder, script)
    with open(os.path.join(folder, "rose.jpg"), "rb") as file:
        row.expect(file.read() == jpeg, "the JPEG file was written")
    shown = tool("identify", "-format", "%m %w %h", os.path.join(folder, "rose.png"))
    row.check_run(result, 0)
    row.expect(shown.stdout == "PNG 70 46", "no PNG file of the reduction: %r" % shown.stderr)
    with open(os.path.join(folder, "x.dxf")) as drawing:
        row.expect("\nrose.png\n" in drawing.read(), "the drawing does not name rose.png")


ROWS = [
    *[("multi-page TIFF / " + name, functools.partial(multi_page_tiff, save)) for name, save in (
        ("@save", "@save m.dxf\n"), ("SAVE", "SAVE\nm.dxf\n"), ("@close", "@close\nY\n"),
        ("JSAVE", "@setvar EXPERT 2\nJSAVE\nmulti.tif\n"), ("JDETACH", "@setvar EXPERT 2\n@msgbox yes\nJDETACH\n\n"),
        ("JTURN, then @save", "JTURN\n90\n@save m.dxf\n"),
        ("JEXPORT over its own file", "@filedialog type=5 multi.tif\nJEXPORT\n"),
        ("JEXPORT over its own file, then @save", "@filedialog type=5 multi.tif\nJEXPORT\n@save m.dxf\n"),
        ("JPDFSAVE", "@filedialog album.txt\nJPDFSAVE\n"))],
    *[("one file in two IMAGE entities / " + name, functools.partial(one_file_two_images, save))
      for name, save in (("@save", "@save s.dxf\n"), ("QSAVE", "QSAVE\n"), ("@close", "@close\nY\n"),
                         ("JSAVE", "@setvar EXPERT 2\nJSAVE\n#19\nplan_a.tif\n"),
                         ("JPDFSAVE", "@filedialog album.txt\nJPDFSAVE\n"))],
    *[("one file in two open drawings / " + name, functools.partial(one_file_two_drawings, save))
      for name, save in (("@save", "@save d2.dxf\n"), ("@close", "@close\nY\n"))],
    *[("name 255 bytes long / " + name, functools.partial(name_at_the_length_limit, save)) for name, save in (
        ("@save", "@save d.dxf\n"), ("@close", "@close\nY\n"), ("JSAVE", "@setvar EXPERT 2\nJSAVE\n%s\n"))],
    ("file exported over / JEXPORT of another drawing", functools.partial(exported_over, EDIT_LEFT, "@save d.dxf\n")),
    ("file exported over after a turn / JEXPORT of another drawing",
     functools.partial(exported_over, "JTURN\n90\n", "@save d.dxf\n")),
    ("file exported over / JEXPORT of another drawing, then JEXPORT over it",
     functools.partial(exported_over, EDIT_LEFT, "JACTIVE\n@filedialog type=5 plan_a.tif\nJEXPORT\n")),
    ("file exported over / JEXPORT of another drawing, then JCUT into it",
     functools.partial(exported_over, "", "JCUT\nX\n-1,-1\n0.1,1\n\n-1,-1\n0.1,1\nF\nplan_a.tif\nY\n")),
    ("missing image's stand-in / @save", missing_image_stand_in),
    *[("missing image's stand-in / " + name, functools.partial(stand_in_offers_own_name, save)) for name, save in (
        ("JSAVE", "JSAVE\n\n"), ("JDETACH", "@msgbox yes\nJDETACH\n\n"), ("JEXPORT", "@filedialog type=5 \nJEXPORT\n"))],
    *[("missing image's stand-in / " + name, functools.partial(stand_in_unanswered, save)) for name, save in (
        ("QSAVE", "QSAVE\n"), ("@close", "@close\nY\n"), ("JPDFSAVE", "@filedialog album.txt\nJPDFSAVE\n"))],
    ("one name in two open drawings / colour reduction", reduced_in_second_drawing),
    ("non-UTF-8 drawing name / @save", drawing_named_not_utf8),
    ("non-UTF-8 image name / drawing @save DXF and JSON", image_named_not_utf8),
    ("non-UTF-8 working folder / configuration read", configuration_in_folder_not_utf8),
    ("edited image / @close dropping it", edits_dropped_at_close),
    ("edited image / @save then no warning", no_warning_after_a_whole_save),
    ("file cut into / JCUT into its own image's file, then @save", cut_into_own_file),
    ("multi-page TIFF / JCUT into its own file", cut_into_own_paged_file),
    ("grey image / bitonal conversion twice", black_and_white_twice),
    ("JPEG original / colour reduction", jpeg_original_reduced),
    ("drawing's folder write-protected / @save with backups", drawing_folder_write_protected),
    ("write failing half way / @save", functools.partial(
        write_failing_half_way, attach("noise.tif") + EDIT_LEFT.replace("JERASE", "JACTIVE\nJERASE") + "@save d.dxf\n",
        lambda folder: keep_older_backup(os.path.join(folder, b"noise.tif" + BACKUP)))),
    *[("write failing half way / JEXPORT over a " + kind, functools.partial(
        write_failing_half_way, attach("noise.tif") + "JACTIVE\n@setvar EXPERT 2\n@filedialog type=5 exported.tif\nJEXPORT\n",
        exported_over_small_file(hard_link))) for kind, hard_link in (("regular file", False),
                                                                     ("hard-linked file (in place)", True))],
]


def main():
    missing = [name for name in ("tiffcp", "tiffinfo", "tiffcmp", "tifftopnm", "pnmtotiff", "pnmtojpeg",
                                 "identify", "convert", "compare") if shutil.which(name) is None]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 77
    only = sys.argv[6:]
    if os.geteuid() != 0:
        print("rows saving files of another owner or group skipped: making them needs root")
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    support_folder()
    plugin_folder()
    return run_table(grid() + ROWS, only)

if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""One-line scripts of everyday work and mistakes: the exit status of jovhost and its message.

  script_exit_status.py JOVHOST MODULE DATA_DIR WORKDIR

A command that failed, was refused or was cancelled must end the run with status 1 and name its
line on standard error, beside the plug-in's own message in the transcript, also where the
command goes on after the failure it reports (the next image of a list); a run whose commands
did their work, or whose user declined a question, ends with 0. A refusal says why once (no
system text left alone on a line after it), and a PDF save that started no builder leaves none of
its image copies behind. Each row runs in WORKDIR, which
is made afresh with the fixtures: truncated, empty and foreign files under image names, a folder
named like an image, a damaged PDF file, a drawing whose image file was removed, a drawing one
of whose two images was removed, a foreign image in a write-protected folder, file names with
blanks, and plug-in folders with and without the PDF builder."""
import errno
import os
import shutil
import stat
import sys

from one_script_run import run_script

JOVHOST, MODULE, DATA, WORK = (os.path.abspath(argument) for argument in sys.argv[1:5])

ATTACH = "@filedialog plan_a.tif\nJATTACH\n"

# The plug-in loaded from a folder with a stand-in for the PDF builder beside it, or from one
# without; the state folder (the registry the PDF save writes its list to) writable, or with a
# write-protected registry file.
WITH_BUILDER = {"plugin": "with-builder"}
WITHOUT_BUILDER = {"plugin": "without-builder"}
LOCKED_REGISTRY = {"plugin": "with-builder", "state": "state-locked"}
PDFSAVE = "@filedialog album.txt\nJPDFSAVE\n"
FOREIGN = "@msgbox no\n@open locked/foreign_plan.json\n"

# (what, drawing or None, script, exit status, text the transcript holds (or a tuple of texts,
# one of which it holds), line of standard error, files the run leaves[, how the host runs])
CASES = [
    ("attach a truncated TIFF", None, "@filedialog cut.tif\nJATTACH\n", 1,
     "cut.tif", "s.jvs:2: JATTACH failed", []),
    ("attach an empty TIFF", None, "@filedialog empty.tif\nJATTACH\n", 1,
     "empty.tif", "s.jvs:2: JATTACH failed", []),
    ("attach a folder", None, "@filedialog folder.tif\nJATTACH\n", 1,
     "folder.tif", "s.jvs:2: JATTACH failed", []),
    ("attach a drawing", None, "@filedialog plan.dxf\nJATTACH\n", 1,
     "plan.dxf", "s.jvs:2: JATTACH failed", []),
    ("attach a file that holds no image", None, "@filedialog garbage.tif\nJATTACH\n", 1,
     "garbage.tif", "s.jvs:2: JATTACH failed", []),
    ("save under a name no writer takes", None,
     ATTACH + "@setvar FILEDIA 0\nJSAVE\nx.jpg\n", 1, "x.jpg", "s.jvs:4: JSAVE failed", []),
    ("save from the dialog into a missing folder", None,
     ATTACH + "@filedialog nodir/x.tif\nJSAVE\n", 1, "nodir/x.tif", "s.jvs:4: JSAVE failed", []),
    ("activate an image whose file is missing", "moved.json", "JACTIVE\n", 1,
     ("Can't open image", "gone.tif"), "s.jvs:1: JACTIVE failed", []),
    ("activate a colour image, no dialog answer", None,
     "@filedialog photo.png\nJATTACH\nJACTIVE\n", 1, "-> cancel", "s.jvs:3: JACTIVE failed", []),
    ("activate in an empty drawing, no new-image answer", None, "JACTIVE\n", 1,
     "-> cancel", "s.jvs:1: JACTIVE failed", []),
    ("burn text in an empty drawing, no new-image answer", None, "JTEXT\n", 1,
     "-> cancel", "s.jvs:1: JTEXT failed", []),
    ("a dialog answer with an unknown key", None, "@dialog nosuchkey 5\nJTCONFIG\n", 1,
     "nosuchkey 5", "s.jvs:2: JTCONFIG failed", []),
    ("cancel the PDF file dialog", None, "@filedialog cancel\nJPDFATTACH\n", 1,
     "-> cancel", "s.jvs:2: JPDFATTACH was cancelled", []),
    # A dialog shown before the script's answer to it cancels saying that no answer was there,
    # unlike a cancel the script gave: the file dialog and the plug-in's own dialogs alike.
    ("a file dialog answered only after it showed", None, "JPDFATTACH\n@filedialog cancel\n", 1,
     "(no @filedialog answer: cancel)\n[file dialog Open] -> cancel",
     "s.jvs:1: JPDFATTACH was cancelled", []),
    ("a file dialog answered cancel", None, "@filedialog cancel\nJPDFATTACH\n", 1,
     "All types(*.*)\n[file dialog Open] -> cancel", "s.jvs:2: JPDFATTACH was cancelled", []),
    ("a colour dialog answered only after it showed", None,
     "@filedialog photo.png\nJATTACH\nJACTIVE\n@dialog bitonal\n", 1,
     "(no @dialog answer: cancel)", "s.jvs:3: JACTIVE failed", []),
    ("import a damaged PDF file", None, "@filedialog bad.pdf\nJPDFATTACH\n", 1,
     "bad.pdf", "s.jvs:2: JPDFATTACH failed", []),
    ("burn a block that contains itself", "walk_bad.dxf",
     "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJCREATE\n100\n\n10,8\n\n\nJBURN\n0.02\nN\n", 1,
     "Rasterizing", "s.jvs:9: JBURN failed", []),
    # Failures a command reported on its way, though it went on or had done part of its work.
    ("save a PDF without the PDF builder", None, ATTACH + PDFSAVE, 1,
     "PDF support module not found", "s.jvs:4: JPDFSAVE failed", [], WITHOUT_BUILDER),
    ("save a PDF whose list for the builder cannot be written", None,
     ATTACH + "@msgbox ok\n" + PDFSAVE, 1, "Registry access denied", "s.jvs:5: JPDFSAVE failed",
     [], LOCKED_REGISTRY),
    ("save a PDF of a drawing one of whose images is missing", "one_missing.json", PDFSAVE, 1,
     "1 images could not be copied", "s.jvs:2: JPDFSAVE failed", [], WITH_BUILDER),
    ("switch the hybrid drawing to a value it refuses", None, "JHYBRIDMODE\n2\n", 1,
     "Invalid value", "s.jvs:1: JHYBRIDMODE failed", []),
    ("switch the automatic raster snap to a value it refuses", None, "JAUTOSNAP\n2\n", 1,
     "Invalid value", "s.jvs:1: JAUTOSNAP failed", []),
    ("convert a foreign image in a write-protected folder", None,
     FOREIGN + "@msgbox yes\nJREFERENCE\n", 1, "write-protected", "s.jvs:4: JREFERENCE failed", []),
    ("convert a foreign image as its drawing opens, in a write-protected folder", None,
     "@msgbox yes\n@open locked/foreign_plan.json\n", 1, "write-protected",
     "a step the module ran as a drawing opened or closed failed", []),
    # A step the plug-in takes as a drawing opens: the image viewer's images are attached.
    ("a new drawing attaching a missing image the image viewer lists", None,
     "@registry Software\\JOV\\JOVFileViewer\\Images Image1 missing.tif\n@new\n", 1,
     "Cannot attach the image file missing.tif",
     "a step the module ran as a drawing opened or closed failed", []),
    # A question declined is no failure; a PDF handed to the builder is done.
    ("decline converting a foreign image", None, FOREIGN + "@msgbox no\nJREFERENCE\n", 0,
     "Convert it to a TIFF file beside it?", "", []),
    ("save a PDF with the PDF builder", None, ATTACH + PDFSAVE, 0, "[start: ", "", [], WITH_BUILDER),
    # Work that succeeds ends with 0: a quoted name at a file prompt is one name, blanks and all,
    # saved as typed.
    ("attach and save quoted names with blanks", None,
     "@setvar FILEDIA 0\nJATTACH\n\"dir with space/a b.tif\"\nJSAVE\n\"my scan.png\"\n", 0,
     "Image attached as a_b", "", ["dir with space/my scan.png"]),
    ("the same script twice with EXPERT 2", None,
     "@setvar EXPERT 2\n@setvar FILEDIA 0\nJATTACH\nplan_a.tif\nJSAVE\nplan_a.tif\n", 0,
     "plan_a.tif", "", []),
]


def unlock(folder):
    for top, _, _ in os.walk(folder):
        os.chmod(top, 0o755)


def prepare():
    if os.path.isdir(WORK):
        unlock(WORK)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(os.path.join(WORK, "folder.tif"))
    os.makedirs(os.path.join(WORK, "dir with space"))
    image = os.path.join(DATA, "image")
    for name in ("plan_a.tif", "photo.png"):
        shutil.copy(os.path.join(image, name), WORK)
    shutil.copy(os.path.join(image, "plan_a.tif"), os.path.join(WORK, "dir with space", "a b.tif"))
    shutil.copy(os.path.join(DATA, "dxf_fixtures", "walk_bad.dxf"), WORK)
    with open(os.path.join(image, "plan_a.tif"), "rb") as source:
        whole = source.read()
    with open(os.path.join(WORK, "cut.tif"), "wb") as cut:
        cut.write(whole[: len(whole) // 2])
    open(os.path.join(WORK, "empty.tif"), "wb").close()
    with open(os.path.join(WORK, "garbage.tif"), "w") as garbage:
        garbage.write("no image in here\n")
    with open(os.path.join(WORK, "bad.pdf"), "w") as bad:
        bad.write("%PDF-1.4\nnot a PDF after all\n")
    shutil.copy(os.path.join(DATA, "dxf_fixtures", "walk_geometry.dxf"), os.path.join(WORK, "plan.dxf"))
    # A drawing saved with its image, whose image file is then moved away.
    moved = os.path.join(WORK, "moved")
    os.makedirs(moved)
    shutil.copy(os.path.join(image, "plan_a.tif"), os.path.join(moved, "gone.tif"))
    setup = run("@filedialog gone.tif\nJATTACH\n@save moved.json\n", None, moved)
    if setup.returncode != 0 or not os.path.exists(os.path.join(moved, "moved.json")):
        sys.exit("the drawing with the image was not saved:\n" + setup.stdout + setup.stderr)
    os.remove(os.path.join(moved, "gone.tif"))
    shutil.move(os.path.join(moved, "moved.json"), WORK)
    # A drawing of two images, the second of whose files is then removed.
    for name in ("plan_b.tif", "lost.tif"):
        shutil.copy(os.path.join(image, "plan_b.tif"), os.path.join(WORK, name))
    setup = run("@filedialog plan_a.tif\nJATTACH\n@filedialog lost.tif\nJATTACH\n@save one_missing.json\n",
                None, WORK)
    if setup.returncode != 0:
        sys.exit("the drawing of two images was not saved:\n" + setup.stdout + setup.stderr)
    os.remove(os.path.join(WORK, "lost.tif"))
    # A drawing whose image the host cannot show, in a folder where its TIFF copy cannot go.
    locked = os.path.join(WORK, "locked")
    os.makedirs(locked)
    for name in ("foreign_plan.json", "plan.cg4"):
        shutil.copy(os.path.join(image, name), locked)
    os.chmod(locked, 0o555)
    # The plug-in folders (the plug-in looks for the PDF builder beside itself), and the state
    # folders.
    for folder in ("with-builder", "without-builder"):
        os.makedirs(os.path.join(WORK, folder))
        os.symlink(MODULE, os.path.join(WORK, folder, os.path.basename(MODULE)))
    open(os.path.join(WORK, "with-builder", "JovImageDoc.exe"), "w").close()
    for folder in ("state", "state-locked"):
        os.makedirs(os.path.join(WORK, folder), exist_ok=True)
    registry = os.path.join(WORK, "state-locked", "registry.txt")
    open(registry, "w").close()
    os.chmod(registry, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


def run(script, drawing, folder, host=None):
    """The script run by jovhost in the folder; host may name the plug-in folder to load the
    plug-in from and the state folder (a folder of WORK each)."""
    host = host or {}
    module = MODULE
    if "plugin" in host:
        module = os.path.join(WORK, host["plugin"], os.path.basename(MODULE))
    os.environ["JOV_STATE_DIR"] = os.path.join(WORK, host.get("state", "state"))
    return run_script(JOVHOST, module, folder, script, drawing)


# The system's texts of the errors a file check meets. A message gives one as part of its
# reason; one alone on a line is an error number left over from a check that looked for a file,
# reported after a refusal that had said why already.
SYSTEM_TEXTS = {os.strerror(number) for number in (errno.ENOENT, errno.EACCES, errno.EROFS, errno.EEXIST,
                                                  errno.ENOTDIR, errno.EISDIR)}


def image_copies(host):
    """The image files in the state folder the run uses, where the PDF save puts its copies."""
    folder = os.path.join(WORK, (host[0] if host else {}).get("state", "state"))
    return {name for name in os.listdir(folder) if name.lower().endswith(".tif")}


def main():
    prepare()
    wrong = []
    for what, drawing, script, status, said, error, files, *host in CASES:
        copies_before = image_copies(host)
        result = run(script, drawing, WORK, *host)
        problems = []
        stray = [line for line in result.stdout.splitlines() if line.strip() in SYSTEM_TEXTS]
        if stray:
            problems.append("a system text alone on a line: %r" % stray)
        # A PDF save that started no builder hands nothing on, so its copies must not stay behind.
        if "[start: " not in result.stdout and image_copies(host) - copies_before:
            problems.append("copies left behind: %s" % sorted(image_copies(host) - copies_before))
        if result.returncode != status:
            problems.append("exit %d, not %d" % (result.returncode, status))
        # Where the wording may name the file or not, any of the texts given will do.
        if not any(text in result.stdout for text in (said if isinstance(said, tuple) else (said,))):
            problems.append("the transcript does not hold %r" % (said,))
        if error and ("jovhost: " + error) not in result.stderr.splitlines():
            problems.append("standard error does not say %r" % error)
        for name in files:
            if not os.path.isfile(os.path.join(WORK, name)):
                problems.append("no file %r" % name)
        if problems:
            wrong.append("%s: %s\n%s--- stderr\n%s" % (what, "; ".join(problems), result.stdout,
                                                       result.stderr))
    # A second run of the same script asks nothing more than the first: the same transcript.
    twice = CASES[-1]
    first = run(twice[2], None, WORK).stdout
    second = run(twice[2], None, WORK).stdout
    if first != second or "Overwrite" in second:
        wrong.append("the second run differs:\n" + first + "---\n" + second)
    unlock(WORK)
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

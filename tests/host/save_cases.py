"""What the host tests of saving share: a case that gathers what went wrong, fresh folders with
copies of the test images, and the run of a list of cases."""
import os
import shutil
import traceback


class Case:
    def __init__(self, what):
        self.what = what
        self.problems = []

    def expect(self, condition, problem):
        if not condition:
            self.problems.append(problem)

    def check_run(self, result, status, *texts):
        self.expect(result.returncode == status, "exit %d, not %d" % (result.returncode, status))
        both = result.stdout + result.stderr
        for text in texts:
            self.expect(text in both, "the run does not say %r" % text)
        if self.problems:
            self.problems.append(result.stdout + "--- stderr\n" + result.stderr)


def fresh_folder(work, images, name, *copies):
    """An empty WORK/NAME holding copies of the named files of IMAGES."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for image in copies:
        shutil.copy(os.path.join(images, image), folder)
    return folder


def run_cases(checks, work, only=()):
    """Runs each check (all, or those named in ONLY) with a case of its name in an emptied WORK;
    prints what went wrong and answers the exit status: 1 when anything did."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    wrong = []
    for check in checks:
        if only and check.__name__ not in only:
            continue
        case = Case(check.__name__)
        check(case)
        if case.problems:
            wrong.append(case.what + ": " + "\n".join(case.problems))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


def run_table(rows, only=()):
    """Runs each (name, check) row (all, or those named in ONLY) with a case of its name, printing
    each row's outcome and what went wrong; answers the exit status: 1 when any row failed."""
    failures = 0
    for name, check in rows:
        if only and name not in only:
            continue
        row = Case(name)
        try:
            check(row)
        except Exception:
            row.problems.append(traceback.format_exc())
        print("%-64s %s" % (name, "FAILED" if row.problems else "ok"))
        for problem in row.problems:
            print("    " + problem.replace("\n", "\n    "))
        failures += bool(row.problems)
    return 1 if failures else 0


def drawing_missing_its_image(run, images, folder, case):
    """Makes FOLDER/d/plan.dxf, a drawing whose image d/gone.tif (a copy of plan_a.tif) is gone
    since; answers the folder d."""
    drawings = os.path.join(folder, "d")
    os.makedirs(drawings)
    shutil.copy(os.path.join(images, "plan_a.tif"), os.path.join(drawings, "gone.tif"))
    setup = run(drawings, "@filedialog gone.tif\nJATTACH\n@save plan.dxf\n")
    case.expect(setup.returncode == 0, "the drawing was not made:\n" + setup.stdout + setup.stderr)
    os.remove(os.path.join(drawings, "gone.tif"))
    return drawings

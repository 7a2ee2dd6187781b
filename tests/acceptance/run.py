#!/usr/bin/env python3
"""Runs one acceptance case: run.py BUILD_DIR FILE::FUNCTION

Starts a private Xvfb and openbox, lays out a private program folder (see tessary.py), calls the
case function with a Session and ends everything it started. On failure it prints what it saw:
the error, the visible windows, a screenshot's path and the program's output."""

import importlib.util
import os
import shutil
import sys
import traceback

# The exit status of a case that cannot run here (CMakeLists.txt gives it to ctest as a skip).
SKIPPED = 77

# The source folder stays clean: no compiled modules beside the cases.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import CaseFailure, Desktop  # noqa: E402
from servers import CaseSkipped  # noqa: E402
from tessary import Tessary  # noqa: E402


class Session:
    """What a case gets: the desktop (input, windows) and the program (start, menus, files)."""

    def __init__(self, desktop, app, workdir):
        self.desktop = desktop
        self.app = app
        self.workdir = workdir

    def check(self, condition, message):
        if not condition:
            raise CaseFailure(message)

    def check_equal(self, actual, expected, what):
        if actual != expected:
            raise CaseFailure("%s: expected %r, got %r" % (what, expected, actual))


def load_case(spec):
    path, function = spec.split("::")
    if not os.path.isabs(path):
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), path)
    module_spec = importlib.util.spec_from_file_location(
        os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return getattr(module, function)


def main():
    if len(sys.argv) != 3 or "::" not in sys.argv[2]:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    spec = sys.argv[2]
    case = load_case(spec)
    workdir = os.path.join(build_dir, "tests", "acceptance", "work",
                           spec.replace("::", ".").replace("/", "_").replace(".py", ""))
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    desktop = Desktop(workdir)
    app = Tessary(desktop, build_dir, workdir)
    status = 0
    try:
        desktop.start()
        app.prepare()
        case(Session(desktop, app, workdir))
    except CaseSkipped as reason:
        status = SKIPPED
        print("SKIPPED %s: %s" % (spec, reason))
    except Exception as error:  # noqa: BLE001 - every failure is reported the same way
        status = 1
        print("FAILED %s" % spec)
        if isinstance(error, CaseFailure):
            print("  %s" % error)
        else:
            traceback.print_exc(file=sys.stdout)
        if desktop.display:
            print("  visible windows: %r" % desktop.titles())
            print("  active window: %r" % desktop.active_window_title())
            shot = desktop.screenshot("failure")
            if shot:
                print("  screenshot: %s" % shot)
        print("  the case's files: %s" % workdir)
    finally:
        app.kill()
        desktop.stop()
    log = os.path.join(workdir, "tessary.log")
    if status and status != SKIPPED and os.path.exists(log):
        with open(log, errors="replace") as f:
            tail = f.read()[-4000:]
        if tail.strip():
            print("  tessary's output (end):\n" + tail)
    if status in (0, SKIPPED):
        shutil.rmtree(workdir, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())

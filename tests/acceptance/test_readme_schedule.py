"""Scheduling as the README tells it, with real input under a private systemd user manager: a
fresh clone of the repository, the README's first command run in it (the designer, the agent and
the viewer built side by side, the demo's settings put beside them), the README's own lines that
turn scheduling on added to the file it names, and the wizard given a time typed to the second. The
task fires, its prepared report is listed by "&Gerados" and shown by the preview and by
`tessary-preview`, and Arquivo > Sair ends the program. Without a user manager the wizard says so
and makes no task.

The clone's build folder starts as the suite's own build laid in (its libraries and objects, not its
programs), so the first command links the programs it builds and compiles nothing a second time."""

import datetime
import os
import re
import shutil
import subprocess
import tempfile
import time

from servers import CaseSkipped
from test_agenda import stored_task
from test_readme_start import LOGIN, _readme_settings
from test_generated import close_viewer, link_beside_the_program, preview_from_gerados, viewer_on
from test_scheduling import (AGENDA, DAILY, MAIN, NEXT, open_the_wizard, private_user_manager,
                             right_click_first_file, systemctl, tessary_units, wait_maximised)

# In the wizard's client area: the "Uma vez somente" radio button (the fourth kind, below
# "Diário"), and the once panel's time box ("&Iniciar em:"), at its hours.
ONCE = (DAILY[0], DAILY[1] + 3 * 26)
ONCE_HOURS = (156, 30)
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
README = os.path.join(SOURCE, "README.md")
# The programs the README's first command builds, and the files it puts beside them.
PROGRAMS = ("tessary", "TessaryReportAgente", "tessary-preview")
SETTINGS = ("tessary.ini", "tessary.dat", "tessary.cds", "parametros.cds")


def readme_text():
    with open(README, encoding="utf-8") as f:
        return f.read()


def readme_first_command():
    """The README's first command: the first line of its first shell block, without its comment."""
    block = re.search(r"```sh\n(.*?)```", readme_text(), re.S).group(1)
    return block.splitlines()[0].split("#", 1)[0].strip()


def readme_scheduling_lines():
    """The lines of the README's ini block under "Scheduled reports"."""
    section = readme_text().split("## Scheduled reports", 1)[1]
    return re.search(r"```ini\n(.*?)```", section, re.S).group(1)


def readme_settings_file():
    """The settings file the README's "Scheduled reports" names, relative to the repository."""
    section = readme_text().split("## Scheduled reports", 1)[1]
    return re.search(r"`([^`\s]*tessary\.ini)`", section).group(1)


def lay_in_the_suites_build(suite, build):
    """The suite's build tree as the clone's build folder: links to its folders and files (one
    configuring, its libraries and objects, which are up to date), copies of what a build there
    changes (ninja's records, the demo, whose settings name the demo's folder) and a program
    folder of its own without the programs and the files the README's first command makes."""
    os.makedirs(build)
    for name in os.listdir(suite):
        source, target = os.path.join(suite, name), os.path.join(build, name)
        if name in (".ninja_log", ".ninja_deps"):
            shutil.copy2(source, target)
        elif name == "demo":
            shutil.copytree(source, target, symlinks=True)
            reports = os.path.join(target, "relatorios")
            shutil.rmtree(reports)
            os.makedirs(reports)
            ini = os.path.join(target, "tessary.ini")
            with open(ini, encoding="utf-8") as f:
                text = f.read().replace(source, target)
            with open(ini, "w", encoding="utf-8") as f:
                f.write(text)
            shutil.copystat(os.path.join(source, "tessary.ini"), ini)
        elif name == "src":
            os.makedirs(target)
            for part in os.listdir(source):
                if part == "app":
                    app_dir = os.path.join(target, part)
                    os.makedirs(app_dir)
                    for entry in os.listdir(os.path.join(source, part)):
                        if entry not in PROGRAMS + SETTINGS:
                            os.symlink(os.path.join(source, part, entry), os.path.join(app_dir, entry))
                else:
                    os.symlink(os.path.join(source, part), os.path.join(target, part))
        else:
            os.symlink(source, target)


def git_files(folder, *options):
    out = subprocess.run(["git", "-C", folder, "ls-files", "-z", *options], capture_output=True, check=True).stdout
    return [name for name in out.decode().split("\0") if name]


def the_sources_the_suite_built(clone):
    """Makes the clone's files the suite's own: a developer's changes not yet committed and new
    files come along (CI's sources are a clean clone already), and every file takes the time of the
    one the suite built from. The build folder's objects name their sources relative to it, so they
    are up to date for the clone's sources as they are for the suite's."""
    for name in git_files(SOURCE, "--modified", "--others", "--exclude-standard"):
        source, target = os.path.join(SOURCE, name), os.path.join(clone, name)
        if os.path.lexists(source):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target, follow_symlinks=False)
        elif os.path.lexists(target):
            os.remove(target)
    for name in set(git_files(clone)) | set(git_files(SOURCE, "--others", "--exclude-standard")):
        source, target = os.path.join(SOURCE, name), os.path.join(clone, name)
        if os.path.lexists(source) and os.path.lexists(target):
            times = os.lstat(source)
            os.utime(target, ns=(times.st_atime_ns, times.st_mtime_ns), follow_symlinks=False)


def fresh_clone_with_the_suites_build(s):
    """A fresh clone of the repository in the case's folder, with the sources the suite built, its
    build folder laid in from the suite's build. Answers the clone's folder."""
    if subprocess.run(["git", "-C", SOURCE, "rev-parse", "--git-dir"], capture_output=True).returncode:
        raise CaseSkipped("the sources are not a git repository to clone")
    clone = os.path.join(s.workdir, "tessary")
    subprocess.run(["git", "clone", "--quiet", SOURCE, clone], check=True)
    the_sources_the_suite_built(clone)
    lay_in_the_suites_build(s.app.build_dir, os.path.join(clone, "build"))
    return clone


def start_readme_first_command(s, clone, runtime):
    """Runs the README's first command in the clone, as a user at a desktop would: its designer
    becomes the case's program."""
    app = s.app
    app._log = open(os.path.join(s.workdir, "tessary.log"), "a")
    env = s.desktop.env(QT_QPA_PLATFORM="xcb", HOME=app.home,
                        XDG_CONFIG_HOME=os.path.join(app.home, ".config"),
                        XDG_DATA_HOME=os.path.join(app.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(app.home, ".cache"),
                        XDG_RUNTIME_DIR=runtime, TESSARY_JOBS="2")
    app.main_wid = None
    app.proc = subprocess.Popen(["bash", "-c", readme_first_command()], cwd=clone, env=env,
                                stdin=subprocess.DEVNULL, stdout=app._log, stderr=subprocess.STDOUT)
    app.wait_window(LOGIN, timeout=600)


def lay_out_as_run_sh(app):
    """The program folder as scripts/run.sh leaves build/src/app: the three programs it builds side
    by side and the demo's settings beside them; then the README's lines for scheduling added."""
    app_dir = os.path.join(app.build_dir, "src", "app")
    link_beside_the_program(app)
    _readme_settings(app)
    with open(os.path.join(app.program_dir, "tessary.ini"), "a", encoding="utf-8") as f:
        f.write("\n" + readme_scheduling_lines())
    for name in os.listdir(app.reports_dir):
        os.remove(os.path.join(app.reports_dir, name))
    shutil.copy2(os.path.join(app_dir, "Modelos", "Relatorio Com query.rqz"),
                 os.path.join(app.reports_dir, "Clientes.qvx"))


def login(s):
    """The README's login: the form filled in by the demo's settings, Enter."""
    app, desktop = s.app, s.desktop
    app.activate(LOGIN)
    desktop.key("Return")
    desktop.wait_window_gone(LOGIN)
    app.main_wid = app.wait_window(MAIN)
    return wait_maximised(s, app.main_wid)


def login_and_schedule(s, start=None):
    """The start the README gives (the login form, Enter), then "&Agendar" on the browser's one
    report; answers the wizard's window id."""
    if start:
        start()
    else:
        s.app.start(arguments=[], wait_for=LOGIN)
    login(s)
    return open_the_wizard(s)


def test_readme_scheduling_runs_a_report_that_gerados_and_the_viewer_show(s):
    app, desktop = s.app, s.desktop
    clone = fresh_clone_with_the_suites_build(s)
    with private_user_manager(s) as runtime:
        # The README's first command: it builds the programs and starts the designer, whose login
        # opens on the demo; Arquivo > Sair ends it.
        start = lambda: start_readme_first_command(s, clone, runtime)  # noqa: E731
        start()
        app.program_dir = os.path.join(clone, "build", "src", "app")
        for name in PROGRAMS + SETTINGS:
            s.check(os.path.isfile(os.path.join(app.program_dir, name)), "the first command made " + name)
        login(s)
        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

        # The README's lines for scheduling, in the file it names; a report in the demo's folder.
        with open(os.path.join(clone, readme_settings_file()), "a", encoding="utf-8") as f:
            f.write("\n" + readme_scheduling_lines())
        app.reports_dir = os.path.join(clone, "build", "demo", "relatorios")
        shutil.copy2(os.path.join(app.program_dir, "Modelos", "Relatorio Com query.rqz"),
                     os.path.join(app.reports_dir, "Clientes.qvx"))

        # A time to the second, some way ahead: what is typed is what runs.
        at = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(seconds=40)
        if at.date() != datetime.date.today():
            raise CaseSkipped("too close to midnight for a run today")
        wizard = login_and_schedule(s, start)
        wx, wy, _, _ = desktop.geometry(wizard)

        def click_in(point):
            desktop.click(wx + point[0], wy + point[1])

        def click_next():
            click_in(NEXT)
            time.sleep(0.5)  # the next button follows the page's contents on a timer

        click_next()  # "Página Inicial"
        click_next()  # "Custom Data"
        click_in(ONCE)
        time.sleep(0.5)
        click_next()  # "Task Name"
        # The time box: a click chooses its hours, and typed digits replace each field in turn.
        click_in(ONCE_HOURS)
        desktop.type(at.strftime("%H:%M:%S"))
        desktop.screenshot("time-typed")
        click_next()  # "Trigger Details"
        desktop.screenshot("finish")
        units = os.path.join(app.home, ".config", "systemd", "user")
        click_next()  # "&Finalizar"
        desktop.wait_for(lambda: len(tessary_units(units)) == 2, "the task's units in " + units)
        task = stored_task(units)
        s.check_equal(task["startTime"], at.strftime("%H:%M:%S"), "the start time stored")
        s.check_equal(task["application"], os.path.join(app.program_dir, "TessaryReportAgente"),
                      "the agent, named by its whole path")
        s.check_equal(task["timeLimit"], 3600, "the time limit of a run")
        timer = [n for n in tessary_units(units) if n.endswith(".timer")][0]
        shown = desktop.wait_for(
            lambda: (lambda out: out if ("UTC" in out or "@" in out) else None)(
                systemctl(app, runtime, "show", "-p", "NextElapseUSecRealtime", "--timestamp=unix", "--", timer)),
            "the timer's next run")
        s.check(at.astimezone(datetime.timezone.utc).strftime("%H:%M:%S") in shown
                or str(int(at.timestamp())) in shown, "the timer runs at the time typed: " + shown)
        desktop.wait_for(lambda: len(desktop.windows(AGENDA)) == 1, "the scheduler window")
        desktop.screenshot("agenda")
        app.activate(AGENDA)
        desktop.key("Escape")
        desktop.wait_window_gone(AGENDA)

        # The run writes into the reports folder's "Gerados" (the README's settings name no other).
        generated = os.path.join(app.reports_dir, "Gerados")
        rpf = desktop.wait_for(
            lambda: [n for n in os.listdir(generated) if n.endswith(".rpf")] if os.path.isdir(generated) else [],
            "the scheduled run's report in " + generated, timeout=120)[0]
        s.check(rpf.startswith("Clientes#"), "the report is named after its report: " + rpf)

        # "&Gerados" lists it; a double click previews it.
        preview_from_gerados(s, lambda: right_click_first_file(s, "g"))

        # The viewer beside the program shows it too, and ends with its window.
        with viewer_on(s, os.path.join(generated, rpf)) as (viewer, wid):
            desktop.screenshot("viewer")
            close_viewer(s, viewer, wid)

        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_without_a_user_manager_the_wizard_says_so_and_makes_no_task(s):
    app, desktop = s.app, s.desktop
    lay_out_as_run_sh(app)
    # A runtime folder where no service manager listens, and no session bus.
    runtime = tempfile.mkdtemp(prefix="tessary-run-")
    app._runtime_dir = lambda: runtime
    try:
        wizard = login_and_schedule(s)
        wx, wy, _, _ = desktop.geometry(wizard)

        def click_next():
            desktop.click(wx + NEXT[0], wy + NEXT[1])
            time.sleep(0.5)

        click_next()  # "Página Inicial"
        click_next()  # "Custom Data"
        desktop.click(wx + DAILY[0], wy + DAILY[1])
        time.sleep(0.5)
        click_next()  # "Task Name"
        click_next()  # "Trigger Details"
        click_next()  # "&Finalizar": the error box
        desktop.wait_for(lambda: len(desktop.windows(MAIN)) == 2, "the error box")
        desktop.screenshot("no-manager")
        units = os.path.join(app.home, ".config", "systemd", "user")
        s.check_equal(tessary_units(units), [], "units made without a service manager")
        time.sleep(0.5)
        desktop.key("Return")
        desktop.wait_for(lambda: len(desktop.windows(MAIN)) == 1, "the error box to close")
        app.activate(AGENDA)
        desktop.key("Escape")  # gives up the wizard
        desktop.wait_for(lambda: len(desktop.windows(AGENDA)) == 1, "the scheduler window")
        app.activate(AGENDA)
        desktop.key("Escape")
        desktop.wait_window_gone(AGENDA)
        s.check_equal(tessary_units(units), [], "units after the wizard was given up")
        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")
    finally:
        shutil.rmtree(runtime, ignore_errors=True)

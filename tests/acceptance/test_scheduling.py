"""Scheduling a report from the report-file browser, under a real systemd user manager: the
wizard with real input, a refusal when the agent is missing, then the task with its real next run
in the scheduler window, and Arquivo > Sair."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time

import usermanager
from servers import CaseSkipped

MAIN = r"^Tessary Report Tool"
AGENDA = r"^Tessary Report Agente"
# Where things are, measured once from a screenshot: the report-file browser's first file inside
# the maximised main window's client area; in the wizard's client area, the "Diário" radio button
# of the name page and the next button ("&Proximo >", then "&Finalizar").
FIRST_FILE = (250, 145)
DAILY = (40, 90)
NEXT = (347, 360)


def systemctl(app, runtime, *arguments):
    env = dict(os.environ, HOME=app.home, XDG_RUNTIME_DIR=runtime, TZ="UTC")
    return subprocess.run(["systemctl", "--user", *arguments], env=env, capture_output=True,
                          text=True).stdout


def wait_maximised(s, main):
    s.desktop.wait_for(lambda: s.desktop.geometry(main)[2] > 1000, "the main window maximised")
    return main


def start_on_the_browser(s):
    """The start with only the database: no login, no new report; the browser lists the reports
    folder. Answers the main window."""
    app = s.app
    app.start(arguments=[os.path.join(app.demo_dir, "tessary-demo.db")], wait_for=MAIN)
    app.main_wid = app.wait_window(MAIN)
    return wait_maximised(s, app.main_wid)


def right_click_first_file(s, key):
    """The browser's right-click menu on its first file, and the menu entry of `key`."""
    app, desktop = s.app, s.desktop
    app.activate()
    x, y, _, _ = desktop.geometry(app.main_wid)
    desktop.click(x + FIRST_FILE[0], y + FIRST_FILE[1])
    desktop.click(x + FIRST_FILE[0], y + FIRST_FILE[1], button=3)
    desktop.key(key)


def open_the_wizard(s):
    """"&Agendar" on the browser's first file; answers the wizard's window."""
    right_click_first_file(s, "a")
    return s.app.activate(AGENDA)


def link_the_agent(app):
    os.link(os.path.join(app.build_dir, "src", "app", "TessaryReportAgente"),
            os.path.join(app.program_dir, "TessaryReportAgente"))


def tessary_units(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("tessary-")) if os.path.isdir(folder) else []


@contextlib.contextmanager
def private_user_manager(s):
    """A private systemd user manager for the case; yields its runtime folder, also the program's.
    Where none can start, the case is skipped."""
    app = s.app
    # The manager's socket lives in the runtime folder, whose path must fit a socket address
    # (108 bytes): a short one of the case's own, given to the program too.
    runtime = tempfile.mkdtemp(prefix="tessary-run-")
    app._runtime_dir = lambda: runtime
    manager, why = usermanager.start(s.workdir, app.home, runtime)
    try:
        if manager is None:
            raise CaseSkipped(why)
        yield runtime
    finally:
        usermanager.stop(manager)
        shutil.rmtree(runtime, ignore_errors=True)


@contextlib.contextmanager
def scheduler_setup(s):
    """A private systemd user manager for the case, and the program set to schedule: the scheduler
    switched on, the default model as "Clientes.qvx" in the reports folder, generated lists going
    to the case's "gerados". Yields the runtime folder (the manager's, for systemctl) and that
    folder; where no user manager can start, the case is skipped."""
    app = s.app
    with private_user_manager(s) as runtime:
        app_dir = os.path.join(app.build_dir, "src", "app")
        shutil.copy2(os.path.join(app_dir, "Modelos", "Relatorio Com query.rqz"),
                     os.path.join(app.reports_dir, "Clientes.qvx"))
        generated = os.path.join(s.workdir, "gerados")
        with open(os.path.join(app.program_dir, "tessary.ini"), "w") as f:
            f.write("[AGENDADOR]\nATIVO=SIM\n[GERAR]\nEXECUTA=%s\nCAMINHO=%s\n[BANCO]\nRELATORIOS=%s\n"
                    % (app.program_dir, generated, app.reports_dir))
        yield runtime, generated


def test_schedule_from_the_browser(s):
    app, desktop = s.app, s.desktop
    with scheduler_setup(s) as (runtime, generated):
        start_on_the_browser(s)
        wizard = open_the_wizard(s)
        wx, wy, _, _ = desktop.geometry(wizard)

        def click_next():
            desktop.click(wx + NEXT[0], wy + NEXT[1])
            time.sleep(0.5)  # the next button follows the page's contents on a timer

        click_next()  # "Página Inicial"
        click_next()  # "Custom Data"
        desktop.click(wx + DAILY[0], wy + DAILY[1])
        time.sleep(0.5)
        click_next()  # "Task Name"
        click_next()  # "Trigger Details": every day from today at the time shown
        desktop.screenshot("finish")
        units = os.path.join(app.home, ".config", "systemd", "user")

        # The agent is not beside the program yet: systemd refuses the unit, the error box says
        # why, and nothing is left behind.
        click_next()  # "&Finalizar"
        desktop.wait_for(lambda: len(desktop.windows(MAIN)) == 2, "the error box")
        desktop.screenshot("refused")
        time.sleep(0.5)
        desktop.key("Return")
        desktop.wait_for(lambda: len(desktop.windows(MAIN)) == 1, "the error box to close")
        s.check_equal(tessary_units(units), [], "units left behind after a refusal")

        # With the agent beside the program, the same "&Finalizar" stores the task, and the
        # scheduler window lists it.
        link_the_agent(app)
        app.activate(AGENDA)
        click_next()  # "&Finalizar"
        desktop.wait_for(lambda: len(tessary_units(units)) == 2, "the task's units in " + units)
        timer = [n for n in tessary_units(units) if n.endswith(".timer")][0]
        s.check(timer.startswith("tessary-Clientes\\x23"), "the task is named after the report: " + timer)
        shown = desktop.wait_for(
            lambda: (lambda out: out if "UTC" in out else None)(
                systemctl(app, runtime, "show", "-p", "NextElapseUSecRealtime", "-p", "UnitFileState",
                          "--", timer)),
            "the timer's next run")
        s.check("UnitFileState=enabled" in shown, "the timer is enabled: " + shown)
        desktop.wait_for(lambda: len(desktop.windows(AGENDA)) == 1, "the scheduler window")
        time.sleep(1)
        desktop.screenshot("agenda")

        # Closing the scheduler window ends the scheduling; Arquivo > Sair ends the program.
        app.activate(AGENDA)
        desktop.key("alt+F4")
        desktop.wait_window_gone(AGENDA)
        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

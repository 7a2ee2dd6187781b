"""A scheduled run's file with real input: the report agent writes a prepared report, which the
viewer program `tessary-preview` and the browser's "&Gerados" list show."""

import contextlib
import glob
import os
import re
import shutil
import subprocess

from tessary import SAVE_DIALOG


@contextlib.contextmanager
def viewer_on(s, rpf):
    """The viewer beside the program on a prepared report, until its window named after the file
    is up; yields (process, window). Ended if the case leaves it running."""
    desktop = s.desktop
    log = open(os.path.join(s.workdir, "tessary-preview.log"), "w")
    viewer = subprocess.Popen([os.path.join(s.app.program_dir, "tessary-preview"), rpf],
                              env=desktop.env(QT_QPA_PLATFORM="xcb", HOME=s.app.home),
                              stdout=log, stderr=subprocess.STDOUT)
    try:
        wid = desktop.wait_window("^" + re.escape(os.path.basename(rpf)) + " - Tessary Report Tool")
        desktop.xdo("windowactivate", "--sync", wid, check=False)
        yield viewer, wid
    finally:
        if viewer.poll() is None:
            viewer.kill()
            viewer.wait()
        log.close()


def close_viewer(s, viewer, wid):
    """Closing the viewer's window ends the program, with status 0."""
    s.desktop.xdo("windowactivate", "--sync", wid, check=False)
    s.desktop.key("Escape")
    s.desktop.wait_for(lambda: viewer.poll() is not None, "the viewer to end")
    s.check_equal(viewer.returncode, 0, "the viewer's exit status")


def preview_from_gerados(s, open_gerados):
    """"&Gerados" (opened by `open_gerados`) lists the runs' reports: a double click on the first
    previews it, Escape closes the preview and Alt+F the list."""
    app, desktop = s.app, s.desktop
    open_gerados()
    listing = app.activate(r"^Relatórios Gerados")
    lx, ly, lw, _ = desktop.geometry(listing)
    desktop.screenshot("gerados")
    desktop.click(lx + lw // 3, ly + 6, repeat=2)
    preview = desktop.wait_window(r"^Previsão de Relatório Gerado # ")
    desktop.screenshot("preview")
    desktop.xdo("windowactivate", "--sync", preview, check=False)
    desktop.key("Escape")
    desktop.wait_window_gone(r"^Previsão de Relatório Gerado")
    app.activate(r"^Relatórios Gerados")
    desktop.key("alt+f")
    desktop.wait_window_gone(r"^Relatórios Gerados")


def link_beside_the_program(app, names=("TessaryReportAgente", "tessary-preview")):
    """The agent and the viewer as the build made them, beside the case's program."""
    app_dir = os.path.join(app.build_dir, "src", "app")
    for name in names:
        target = os.path.join(app.program_dir, name)
        try:
            os.link(os.path.join(app_dir, name), target)
        except OSError:
            shutil.copy2(os.path.join(app_dir, name), target)


def _agent_file(s):
    """Lays out the agent and the viewer beside the program, a report in the reports folder and
    the settings the login form keeps, runs the agent as a task would, and returns its file."""
    app = s.app
    app_dir = os.path.join(app.build_dir, "src", "app")
    link_beside_the_program(app)
    os.makedirs(app.reports_dir, exist_ok=True)
    shutil.copy2(os.path.join(app_dir, "Modelos", "Relatorio Com query.rqz"),
                 os.path.join(app.reports_dir, "Clientes.qvx"))
    generated = os.path.join(s.workdir, "gerados")
    with open(os.path.join(app.program_dir, "tessary.ini"), "w") as f:
        f.write("[BANCO]\nRELATORIOS=%s\n[AGENDADOR]\nATIVO=SIM\n[GERAR]\nCAMINHO=%s\nEXECUTA=%s\n"
                "[BancoDataBase]\nvIndex=10\nOrcaSqlDatabase=%s\n"
                % (app.reports_dir, generated, app.program_dir,
                   os.path.join(app.demo_dir, "tessary-demo.db")))
    env = dict(os.environ, HOME=app.home)
    env.pop("DISPLAY", None)
    proc = subprocess.run([os.path.join(app.program_dir, "TessaryReportAgente"), app.reports_dir,
                           "Clientes.qvx"], env=env, capture_output=True, text=True, timeout=120)
    s.check_equal(proc.returncode, 0, "the agent's exit status (%s)" % proc.stderr.strip())
    files = glob.glob(os.path.join(generated, "Clientes#*.rpf"))
    s.check_equal(len(files), 1, "prepared reports the agent wrote")
    return files[0]


def test_viewer_shows_and_exports_the_agents_file(s):
    rpf = _agent_file(s)
    desktop = s.desktop
    with viewer_on(s, rpf) as (viewer, wid):
        desktop.screenshot("viewer")
        # Save as PDF through the save dialog: the export the viewer offers writes the pages.
        pdf = os.path.join(s.workdir, "clientes.pdf")
        desktop.key("ctrl+s")
        save = desktop.wait_window(SAVE_DIALOG)
        desktop.xdo("windowactivate", "--sync", save, check=False)
        desktop.key("ctrl+a")
        desktop.type(pdf)
        desktop.key("Return")
        desktop.wait_window_gone(SAVE_DIALOG)
        desktop.wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, "the PDF " + pdf)
        with open(pdf, "rb") as f:
            s.check(f.read(5) == b"%PDF-", "the saved file is a PDF")
        close_viewer(s, viewer, wid)


def test_generated_list_previews_the_agents_file(s):
    rpf = _agent_file(s)
    app, desktop = s.app, s.desktop
    # Without arguments the login form connects with the settings the agent used too.
    app.start(arguments=[], wait_for=r"^Tessary Login")
    app.activate(r"^Tessary Login")
    desktop.key("Return")
    app.main_wid = app.wait_window(r"^Tessary Report Tool")
    desktop.wait_window(r"^Tessary Report Tool")
    ox, oy = app.main_origin()

    def open_gerados():
        # The browser fills the main window; its file list shows the reports folder's one report.
        desktop.click(ox + 240, oy + 145)
        desktop.click(ox + 240, oy + 145, button=3)
        desktop.key("g")

    preview_from_gerados(s, open_gerados)
    s.check(os.path.exists(rpf), "previewing keeps the file")
    app.menu("a", "s")
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

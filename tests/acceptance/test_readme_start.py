"""The README's start with real input: the login form filled in by the demo's settings file, the full
designer behind it, a report saved and opened again through Arquivo > Abrir Relatório... and
through the report-file browser."""

import os

from tessary import OPEN_DIALOG

LOGIN = r"^Tessary Login"


def _readme_settings(app):
    """The settings file scripts/run.sh puts beside the program, pointed at this case's demo copy."""
    built_demo = os.path.join(app.build_dir, "demo")
    with open(os.path.join(built_demo, "tessary.ini"), encoding="utf-8") as f:
        text = f.read().replace(built_demo, app.demo_dir)
    with open(os.path.join(app.program_dir, "tessary.ini"), "w", encoding="utf-8") as f:
        f.write(text)


def _login(s):
    app = s.app
    app.start(arguments=[], wait_for=LOGIN)
    app.activate(LOGIN)
    s.desktop.screenshot("login")
    s.desktop.key("Return")            # nothing typed: the settings file filled the form
    s.desktop.wait_window_gone(LOGIN)
    app.main_wid = app.wait_window(r"^Tessary Report Tool")


def _open_through_menu(s, path):
    app = s.app
    app.menu("a", "a")                 # Arquivo > Abrir Relatório...
    app.activate(OPEN_DIALOG)
    s.desktop.key("ctrl+a")
    s.desktop.type(path)
    s.desktop.key("Return")
    s.desktop.wait_window_gone(OPEN_DIALOG)
    app.wait_window(r"^Editor de Propriedades")
    s.desktop.wait_for(lambda: os.path.basename(path) in app.main_title(), "the main window to name " + path)


def test_readme_start_opens_a_saved_report_through_the_menu_and_the_browser(s):
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    # The copy of the demo's reports folder starts empty (a developer's runs may have saved there),
    # so the browser lists only the report saved here.
    for name in os.listdir(app.reports_dir):
        os.remove(os.path.join(app.reports_dir, name))
    _login(s)
    desktop.screenshot("browser")

    # A new report from the menu fills the window: the label lands where the form's client says.
    app.menu("a", "n")
    desktop.key("Return")              # Relatório Simples
    app.move_property_editor()
    desktop.screenshot("new-report")
    app.place("Padrão", 1, 923, 131)   # TLabel
    path = os.path.join(app.reports_dir, "primeiro.qvx")
    app.save_as(path)
    s.check_equal(app.read_report(path).bounds("Label1")[:2], (920, 128), "Label1's place")

    # Closing the report keeps the full designer running.
    app.close_report()
    desktop.wait_for(lambda: "primeiro.qvx" not in app.main_title(), "the report to close")
    s.check(app.proc.poll() is None, "the designer still runs after closing the report")

    # Arquivo > Abrir Relatório... opens it again; a second label, saved, joins the first.
    _open_through_menu(s, path)
    desktop.screenshot("opened-from-menu")
    app.move_property_editor()
    app.place("Padrão", 1, 923, 191)
    app.save(path)
    report = app.read_report(path)
    s.check_equal(report.bounds("Label1")[:2], (920, 128), "Label1 after opening from the menu")
    s.check_equal(report.bounds("Label2")[:2], (920, 188), "Label2 after opening from the menu")
    app.close_report()
    desktop.wait_for(lambda: "primeiro.qvx" not in app.main_title(), "the report to close")

    # The browser lists the reports folder: its only report, opened with "Editar Relatório".
    ox, oy = app.main_origin()
    desktop.click(ox + 240, oy + 145)
    desktop.click(ox + 240, oy + 145, button=3)
    desktop.key("e")
    app.wait_window(r"^Editor de Propriedades")
    desktop.wait_for(lambda: "primeiro.qvx" in app.main_title(), "the browser to open primeiro.qvx")
    desktop.screenshot("opened-from-browser")
    app.move_property_editor()
    app.save(path)
    s.check_equal(app.read_report(path).bounds("Label2")[:2], (920, 188), "Label2 after opening from the browser")
    app.close_report()
    desktop.wait_for(lambda: "primeiro.qvx" not in app.main_title(), "the report to close")

    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

"""What a new user meets, with real input: printing with no printer installed offers the PDF
export, Esc closes the search window without a choice, and what a report's script creates or
changes while it runs is gone from the design after the run."""

import os
import re
import subprocess

from desktop import CaseFailure
from test_script import stream
from tessary import SAVE_DIALOG

# The preview's caption is the application title, which is also the main window's: the preview is
# told apart by its window id.
PREVIEW = r"^Tessary Report Tool - www\.tessary\.org$"


def with_script(text, source):
    """The report's text with a form script engine holding `source`."""
    lines = "\n".join("      '%s'" % line.replace("'", "''") for line in source.split("\n"))
    engine = "  object Scripter1: TatPascalFormScripter\n    SourceCode.Strings = (\n%s)\n  end\n" % lines
    last = text.rindex("end")
    return text[:last] + engine + text[last:]


def scripted_report(s, name, source, place=None):
    """A new report (with the palette's component `place` = (tab, index, x, y) placed on it)
    saved, given `source` as its form script, and opened again; returns the report's path."""
    app = s.app
    app.start()
    if place:
        app.place(*place)
    path = os.path.join(app.reports_dir, name)
    app.save_as(path)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after saving the new report")
    stream(app, "totext", path, path + ".txt")
    with open(path + ".txt", encoding="utf-8") as f:
        text = with_script(f.read(), source)
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path + ".txt", path)
    app.start(app.demo_arguments() + [name])
    return path


def output(s):
    with open(os.path.join(s.workdir, "tessary.log"), encoding="utf-8", errors="replace") as f:
        return f.read()


def wait_preview(s):
    """The run's preview window: a window with the application title that is not the main one."""
    main = s.app.main_window()
    return s.desktop.wait_for(lambda: [w for w, _ in s.desktop.windows(PREVIEW) if w != main],
                              "the preview window", timeout=60)[0]


def activate_id(s, wid):
    s.desktop.xdo("windowactivate", "--sync", wid, check=False)
    s.desktop.wait_for(lambda: s.desktop.xdo("getactivewindow", check=False).strip() == str(wid),
                       "window %s to take the focus" % wid)


def close_preview(s, preview):
    activate_id(s, preview)
    s.desktop.key("Escape")
    s.desktop.wait_for(lambda: preview not in [w for w, _ in s.desktop.windows(PREVIEW)],
                       "the preview to close", timeout=60)


def has_printer():
    try:
        out = subprocess.run(["lpstat", "-a"], capture_output=True, text=True, timeout=10).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    return bool(out.strip())


def test_print_without_a_printer_offers_the_pdf_export(s):
    app, desktop = s.app, s.desktop
    if has_printer():
        raise CaseFailure("a printer is installed here: the case needs a machine without one")
    app.start()
    app.click_toolbar("executa")
    preview = wait_preview(s)
    activate_id(s, preview)
    desktop.key("ctrl+p")                      # "Imprimir"
    app.activate(r"^Imprimir$")
    desktop.screenshot("no-printer")
    desktop.key("Return")                      # Yes: export to PDF instead
    app.activate(SAVE_DIALOG)
    # A name typed without extension: the PDF type the offer chose gives it ".pdf".
    path = os.path.join(app.reports_dir, "impresso")
    desktop.key("ctrl+a")
    desktop.type(path)
    desktop.key("Return")
    desktop.wait_window_gone(SAVE_DIALOG)
    app.wait_file(path + ".pdf")
    # The writer may still be at it when the file appears: its text is read once it is whole.
    def text():
        proc = subprocess.run(["pdftotext", path + ".pdf", "-"], capture_output=True, text=True)
        return proc.returncode == 0 and proc.stdout
    printed = desktop.wait_for(text, "a readable PDF at %s.pdf" % path)
    s.check("Relatório de Clientes" in printed, "the PDF holds the report's pages: %r" % printed[:200])
    close_preview(s, preview)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


SEARCH_SCRIPT = """begin
  XurSearchDialogIBO1.SearchQuery.Text := 'SELECT CODIGO, NOME FROM CLIENTES WHERE %WHERE%';
  XurSearchDialogIBO1.SearchDialogFieldList.Add.FieldName := 'NOME';
  XurSearchDialogIBO1.SearchDialogFieldList.Items[0].Search := True;
  if XurSearchDialogIBO1.Execute then
    WriteLn('busca: escolhida ', XurSearchDialogIBO1.ResultFieldAsString('NOME'))
  else
    WriteLn('busca: cancelada');
end."""


def test_esc_cancels_the_search_window(s):
    app, desktop = s.app, s.desktop
    # The search dialog of the "Quarvelin" tab, placed on the new report.
    scripted_report(s, "busca.qvx", SEARCH_SCRIPT, ("Quarvelin", 3, 923, 131))
    known = set(w for w, _ in desktop.windows())
    app.click_toolbar("executa")
    def search_window():
        return [w for w, _ in desktop.windows() if w not in known
                and w not in (app.main_window(),)]
    window = desktop.wait_for(search_window, "the search window", timeout=60)[0]
    activate_id(s, window)
    desktop.type("Ana")                        # a value typed, then given up
    desktop.screenshot("search-window")
    desktop.key("Escape")
    desktop.wait_for(lambda: "busca:" in output(s), "the script's line after the search", timeout=60)
    s.check("busca: cancelada" in output(s), "Esc cancels: nothing chosen")
    s.check(window not in [w for w, _ in desktop.windows()], "the search window is gone")
    close_preview(s, wait_preview(s))
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


LABEL_SCRIPT = """var
  L;

procedure RLBand2BeforePrint(Sender; var PrintIt);
begin
  RLBand2.Color := clYellow;
end;

begin
  L := TLabel.Create(Form);
  L.Name := 'RotuloDoScript';
  L.Parent := Form;
  L.SetBounds(920, 300, 100, 20);
  L.Caption := 'feito pelo script';
  RLReport1.Tag := 7;
  RLBand2.BeforePrint := 'RLBand2BeforePrint';
  WriteLn('rotulo: ', L.Name);
end."""


def run_to_its_end(s):
    """Runs the open report and closes its preview, which ends the run."""
    app, desktop = s.app, s.desktop
    app.click_toolbar("executa")
    preview = wait_preview(s)
    desktop.wait_for(lambda: "rotulo: RotuloDoScript" in output(s), "the script's label", timeout=60)
    close_preview(s, preview)                  # the run stops by itself after its preview
    desktop.wait_for(lambda: not desktop.windows(PREVIEW) or
                     [w for w, _ in desktop.windows(PREVIEW)] == [app.main_window()],
                     "the run to end")


def test_a_run_leaves_the_design_as_designed(s):
    app, desktop = s.app, s.desktop
    path = scripted_report(s, "rotulo.qvx", LABEL_SCRIPT)
    # The run changes nothing the user made: closing the report afterwards asks no question (a
    # start with eight arguments ends with its report), also with the band the script colours
    # shown in the property editor while it runs.
    app.activate()
    desktop.click(*app.form_point(700, 151))         # RLBand2, the detail band, an empty spot
    run_to_its_end(s)
    app.close_report()
    desktop.wait_for(lambda: app.proc.poll() is not None or desktop.windows(r"^\?$"),
                     "the program to end or ask", timeout=60)
    asked = bool(desktop.windows(r"^\?$"))
    if asked:
        desktop.screenshot("asked")
        desktop.key("n")                       # "Não": the program goes on to end
    s.check(not asked, "no save question after a run: the run changed nothing of the report")
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

    # Saved after a run, the report holds what was designed, not what the script did.
    app.start(app.demo_arguments() + ["rotulo.qvx"])
    run_to_its_end(s)
    desktop.screenshot("after-run")         # the stop closed the property editor
    app.save(path)
    report = app.read_report(path)
    s.check(not report.has("RotuloDoScript"), "the saved report holds no label the script made: %s"
            % ", ".join(report.order))
    s.check(report.has("RLReport1"), "the report's own components stay")
    s.check_equal(report.prop("RLReport1", "Tag"), None, "RLReport1's Tag, which the script set")
    s.check(report.prop("RLBand2", "Color") != "clYellow",
            "RLBand2's colour, which its BeforePrint set: %r" % report.prop("RLBand2", "Color"))
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


LOGIN = r"^Tessary Login$"
# Inside the login form (client coordinates): the language list and the OK button.
LOGIN_LANGUAGE = (310, 219)
LOGIN_OK = (257, 263)


def test_first_administrator_password_in_english_opens_the_users_window(s):
    from test_language import login_with
    from test_readme_start import _readme_settings
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    login_with(s, ("Down", "Return"))          # English, below Português (Brasil)

    # Settings > Administrator Password: none is stored, so it asks for a new one, twice.
    app.menu("s", "a")
    app.activate(r"^Password$")
    desktop.screenshot("new-password")
    desktop.type("segredo1")
    desktop.key("Return")
    desktop.type("segredo1")
    desktop.key("Return")
    app.wait_window(r"^Users$")
    desktop.screenshot("users-window")
    with open(os.path.join(app.program_dir, "parametros.cds"), encoding="utf-8") as f:
        stored = f.read()
    s.check(re.search(r'SENHAHASH="pbkdf2-sha256\$\d+\$', stored), "a salted hash is stored: %s" % stored[-300:])
    s.check("segredo1" not in stored.lower(), "the password itself is not stored")
    with open(os.path.join(app.program_dir, "tessary.ini"), encoding="utf-8") as f:
        s.check("Idioma=1033" in f.read(), "the login keeps English for the next start")

    app.activate(r"^Users$")
    desktop.key("alt+c")                       # Close
    desktop.wait_window_gone(r"^Users$")
    # Qt's own dialogs follow the language chosen (the login started in Portuguese).
    app.menu("f", "o")                         # File > Open Report...
    app.activate(r"^Open$")
    desktop.screenshot("open-dialog-english")
    desktop.key("Escape")
    desktop.wait_window_gone(r"^Open$")
    app.menu("f", "x")                         # File > Exit
    s.check_equal(app.wait_exit(), 0, "exit status after File > Exit")


COLOUR_SCRIPT = """procedure RLBand2BeforePrint(Sender; var PrintIt);
begin
  RLBand2.Color := clYellow;
end;

begin
  RLBand2.BeforePrint := 'RLBand2BeforePrint';
  WriteLn('rotulo: RotuloDoScript');
end."""


def test_a_colour_set_before_a_band_prints_shows_in_the_preview(s):
    """The detail band of the new report, transparent as placed, is given a colour by its
    BeforePrint: the preview shows its records on yellow."""
    app, desktop = s.app, s.desktop
    scripted_report(s, "cor.qvx", COLOUR_SCRIPT)
    app.click_toolbar("executa")
    preview = wait_preview(s)
    x, y, width, height = desktop.geometry(preview)

    def yellow():
        look = desktop.pixels("preview")
        return sum(1 for yy in range(y + 60, y + height - 20, 4) for xx in range(x + 380, x + width - 40, 8)
                   if look(xx, yy) == (255, 255, 0)) > 100
    desktop.wait_for(yellow, "yellow records in the preview", timeout=30)
    close_preview(s, preview)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

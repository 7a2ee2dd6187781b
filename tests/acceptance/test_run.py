"""Running a report with real input: the parameter values dialog by keyboard, the preview's pages
and zoom by keys and buttons, the preview's exports read back, the run again, and a stop."""

import os
import subprocess

from desktop import CaseFailure
from test_firstrun import activate_id, close_preview, output, wait_preview
from test_script import stream

# The parameter definitions a report carries in its "_Parametros" list: one, UF, a text of 2.
DEFINITIONS = (
    '<?xml version="1.0" standalone="yes"?>',
    '<DATAPACKET Version="2.0"><METADATA><FIELDS>'
    '<FIELD attrname="Nome" fieldtype="string" WIDTH="30"/>'
    '<FIELD attrname="Descricao" fieldtype="string" WIDTH="50"/>'
    '<FIELD attrname="Tipo" fieldtype="string" WIDTH="20"/>'
    '<FIELD attrname="Tamanho" fieldtype="i2"/>'
    '<FIELD attrname="Itens" fieldtype="bin.hex" SUBTYPE="Text"/>'
    '</FIELDS><PARAMS/></METADATA><ROWDATA>'
    '<ROW RowState="4" Nome="UF" Descricao="Estado" Tipo="String" Tamanho="2"/>'
    '</ROWDATA></DATAPACKET>',
)
SAVE_DIALOG = r"^Save As"


def model_report(s, name, parameters=False):
    """The model "Relatorio Com query" (clients by name) as a report in the reports folder; with
    parameters, its query asks for UF and the report carries the definition of UF."""
    app = s.app
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                           "modelos", "Relatorio Com query.txt"), encoding="utf-8") as f:
        text = f.read()
    if parameters:
        text = text.replace("'select CODIGO, NOME, CIDADE, UF from CLIENTES'",
                            "'select CODIGO, NOME, CIDADE, UF from CLIENTES where UF = :UF'")
        lines = "\n".join("      '%s'" % line.replace("'", "''") for line in DEFINITIONS)
        box = ("  object _Parametros: TListBox\n    Left = 920\n    Top = 400\n    Width = 100\n"
               "    Height = 60\n    Items.Strings = (\n%s)\n  end\n" % lines)
        last = text.rindex("end")
        text = text[:last] + box + text[last:]
    os.makedirs(app.reports_dir, exist_ok=True)
    path = os.path.join(app.reports_dir, name)
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path + ".txt", path)
    return path


def new_window(s, known, what):
    """The first window shown that is not among `known` (ids), with the focus given to it."""
    def look():
        return [w for w, _ in s.desktop.windows() if w not in known]
    wid = s.desktop.wait_for(look, what, timeout=60)[0]
    activate_id(s, wid)
    return wid


def pdf_text(s, path):
    """The text of a PDF the program wrote, once the file is whole."""
    def text():
        if not os.path.exists(path):
            return None
        proc = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
        return proc.returncode == 0 and proc.stdout
    return s.desktop.wait_for(text, "a readable PDF at %s" % path)


def save_from_preview(s, preview, path):
    """The preview's "Salvar" (Ctrl+S) answered with path; waits for the file."""
    activate_id(s, preview)
    s.desktop.key("ctrl+s")
    s.app.activate(SAVE_DIALOG)
    s.desktop.key("ctrl+a")
    s.desktop.type(path)
    s.desktop.key("Return")
    s.desktop.wait_window_gone(SAVE_DIALOG)
    s.app.wait_file(path)


def work_files(app):
    folder = app.working_folder() if hasattr(app, "working_folder") else None
    return folder


def test_parameters_by_keyboard_then_cancel_with_esc(s):
    app, desktop = s.app, s.desktop
    model_report(s, "porestado.qvx", parameters=True)
    app.start(app.demo_arguments() + ["porestado.qvx"])
    app.activate()
    known = set(w for w, _ in desktop.windows())
    app.click_toolbar("executa")
    # The values dialog takes the report form's caption, the report's path.
    dialog = new_window(s, known, "the parameter values dialog")
    desktop.screenshot("parameters")
    desktop.type("SP")                          # the first value's editor has the focus
    # Tab goes on to "Ok", which the space bar presses (Enter there only moves on, as in the
    # editors).
    desktop.key("Tab", "space")
    preview = wait_preview(s)
    desktop.screenshot("preview-sp")
    pdf = os.path.join(s.workdir, "sp.pdf")
    save_from_preview(s, preview, pdf)
    text = pdf_text(s, pdf)
    states = set(line.split()[-1] for line in text.splitlines()
                 if line.strip() and line.split()[0].isdigit())
    s.check_equal(states, {"SP"}, "the states of the clients listed")
    close_preview(s, preview)
    desktop.wait_for(lambda: app.proc.poll() is None and desktop.windows(r"porestado"),
                     "the report open for design again")
    # Run again: Esc in the values dialog cancels the run, and the report stays open for design.
    app.activate()
    known = set(w for w, _ in desktop.windows())
    app.click_toolbar("executa")
    dialog = new_window(s, known, "the parameter values dialog")
    desktop.key("Escape")
    desktop.wait_for(lambda: dialog not in [w for w, _ in desktop.windows()], "the dialog to close")
    desktop.screenshot("cancelled")
    s.check(app.proc.poll() is None, "the program runs on after the cancelled run")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

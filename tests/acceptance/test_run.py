"""Running a report with real input: the parameter values dialog by keyboard, the preview's pages
and zoom by keys and buttons, the preview's exports read back, the run again, and a stop."""

import os
import subprocess

from desktop import CaseFailure
from test_firstrun import activate_id, close_preview, output, wait_preview
from test_script import stream
from tessary import SAVE_DIALOG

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


def model_report(s, name, parameters=False, definitions=True):
    """The model "Relatorio Com query" (clients by name) as a report in the reports folder; with
    parameters, its query asks for UF and (with definitions) the report carries the definition of
    UF."""
    app = s.app
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                           "modelos", "Relatorio Com query.txt"), encoding="utf-8") as f:
        text = f.read()
    if parameters:
        text = text.replace("'select CODIGO, NOME, CIDADE, UF from CLIENTES'",
                            "'select CODIGO, NOME, CIDADE, UF from CLIENTES where UF = :UF'")
    if parameters and definitions:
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
    # The values dialog takes the report form's caption, the report's path.
    dialog = open_values_dialog(s)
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



def test_the_values_dialog_shows_the_caption_of_its_group(s):
    """The rows of the values dialog fill the group box "Opções": its caption stays in sight
    above them, in the dialog's top left corner, instead of under the scrolling rows."""
    app, desktop = s.app, s.desktop
    dialog = open_values_dialog(s)
    x, y, _, _ = desktop.geometry(dialog)

    def caption_drawn():
        # Dark text pixels in the strip where the caption stands; the rows' own text (the
        # parameter's description, right-aligned) lies far to the right of it.
        look = desktop.pixels("values-dialog")
        return any(min(look(px, py)) < 0x60 for py in range(y, y + 20) for px in range(x + 2, x + 100))
    desktop.wait_for(caption_drawn, "the caption \"Opções\" drawn in the dialog's top left")
    desktop.key("Escape")
    desktop.wait_for(lambda: dialog not in [w for w, _ in desktop.windows()], "the dialog to close")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


# The preview's tool bar (client coordinates of each button's centre) at the suite's fonts, with
# the page count " de 10 " of the clients report beside the page box.
PREVIEW_BUTTONS = {
    "primeira": (123, 17), "anterior": (190, 17), "proxima": (343, 17), "ultima": (404, 17),
    "reduzir": (471, 17), "ampliar": (534, 17), "100": (592, 17), "largura": (650, 17),
    "inteira": (731, 17), "fechar": (1040, 17),
}
# The page view: right of the strip of miniatures, below the tool bar.
PAGE_VIEW_LEFT, PAGE_VIEW_TOP = 150, 60


def preview_click(s, preview, name):
    x, y, _, _ = s.desktop.geometry(preview)
    bx, by = PREVIEW_BUTTONS[name]
    s.desktop.click(x + bx, y + by)


class PageView:
    """What the preview's page view shows, as a fingerprint of its pixels; `after` waits until
    an action has changed the view to a steady picture (the window paints after the key)."""

    def __init__(self, s, preview):
        self.s, self.preview = s, preview
        self.now = self._look()

    def _look(self):
        x, y, w, h = self.s.desktop.geometry(self.preview)
        look = self.s.desktop.pixels("page-view")
        return hash(tuple(look(xx, yy) for yy in range(y + PAGE_VIEW_TOP, y + h - 20, 5)
                          for xx in range(x + PAGE_VIEW_LEFT, x + w - 20, 5)))

    def after(self, action, expected=None, what="the page view to change"):
        """Runs the action and returns the view it leads to: the expected one, or any other than
        the one before when expected is None."""
        before, last = self.now, [None]
        action()
        def changed():
            look = self._look()
            if expected is not None:
                return look if look == expected else None
            # A new picture counts once two looks in a row agree: the view may be mid-paint.
            steady = look != before and look == last[0]
            last[0] = look
            return look if steady else None
        self.now = self.s.desktop.wait_for(changed, what, timeout=10)
        return self.now


def test_preview_pages_zoom_and_exports_then_run_again(s):
    app, desktop = s.app, s.desktop
    start_model_run(s, "clientes.qvx")
    preview = wait_preview(s)
    activate_id(s, preview)
    desktop.screenshot("preview")
    view = PageView(s, preview)
    key = lambda name: (lambda: desktop.key(name))
    button = lambda name: (lambda: preview_click(s, preview, name))

    # Pages by keys: the pictures of pages 1, 2, 10 and 9 are the references for the buttons.
    page1 = view.now
    page2 = view.after(key("Next"), what="PgDn to show page 2")
    s.check_equal(view.after(key("Prior"), page1, "PgUp to show page 1 again"), page1, "page 1")
    page10 = view.after(key("End"), what="End to show the last page")
    page9 = view.after(key("Prior"), what="PgUp to show page 9")
    view.after(key("Home"), page1, "Home to show page 1")
    # ... and by the tool bar's buttons.
    view.after(button("proxima"), page2, "Próxima to show page 2")
    view.after(button("ultima"), page10, "Última to show page 10")
    view.after(button("anterior"), page9, "Anterior to show page 9")
    view.after(button("primeira"), page1, "Primeira to show page 1")
    desktop.screenshot("pages")

    # Zoom by keys and buttons: "+" and "-" of the main keyboard step from 100% and back.
    activate_id(s, preview)
    at100 = view.after(key("ctrl+plus"), what="Ctrl++ to zoom in to 100%")
    at125 = view.after(key("plus"), what="+ to zoom in to 125%")
    view.after(key("minus"), at100, "- to zoom out to 100%")
    view.after(button("ampliar"), at125, "Ampliar to zoom in to 125%")
    view.after(button("reduzir"), at100, "Reduzir to zoom out to 100%")
    view.after(button("largura"), what="Largura to fit the width")
    view.after(button("100"), at100, "100% to show the page at 100%")
    view.after(button("inteira"), page1, "Página inteira to show the whole page again")
    desktop.screenshot("zoom")

    # Every export the preview offers, read back.
    names = {ext: os.path.join(s.workdir, "clientes." + ext) for ext in ("pdf", "htm", "rtf", "xlsx", "rpf")}
    for path in names.values():
        save_from_preview(s, preview, path)
    text = pdf_text(s, names["pdf"])
    rows = [line for line in text.splitlines() if line.split() and line.split()[0].isdigit()]
    s.check_equal(len(rows), 400, "client rows in the PDF")
    s.check(rows[0].split()[1:4] == ["Adriana", "Brandão", "Araújo"], "the first client: %r" % rows[0])
    s.check_equal(text.count("\f"), 10, "pages in the PDF")
    def read(ext, mode="r"):
        with open(names[ext], mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
            return f.read()
    html = read("htm")
    s.check_equal(html.count('class="page"'), 10, "pages in the HTML")
    s.check("Adriana Brandão Araújo" in html and "Rafael Souza Guimarães" in html, "the HTML lists the clients")
    rtf = read("rtf")
    s.check("Adriana Brand" in rtf and "Rafael Souza Guimar" in rtf, "the RTF lists the clients")
    import zipfile
    with zipfile.ZipFile(names["xlsx"]) as book:
        sheet = book.read("xl/worksheets/sheet1.xml").decode("utf-8")
    s.check("Adriana Brandão Araújo" in sheet and "Rafael Souza Guimarães" in sheet, "the sheet lists the clients")
    s.check(read("rpf", "rb").startswith(b"TSRPF"), "the prepared report's signature")

    # "Fechar" ends the run; the report is open for design, and runs again.
    preview_click(s, preview, "fechar")
    desktop.wait_for(lambda: preview not in [w for w, _ in desktop.windows()], "the preview to close")
    app.activate()
    app.click_toolbar("executa")
    again = wait_preview(s)
    activate_id(s, again)
    s.check_equal(PageView(s, again).now, page1, "the second run's first page")
    close_preview(s, again)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def test_browser_runs_a_stored_report_by_menu_and_double_click(s):
    from test_readme_start import _login, _readme_settings
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    # The browser lists the reports folder: here it holds the clients report alone.
    for name in os.listdir(app.reports_dir):
        os.remove(os.path.join(app.reports_dir, name))
    model_report(s, "clientes.qvx")
    os.remove(os.path.join(app.reports_dir, "clientes.qvx.txt"))
    _login(s)
    ox, oy = app.main_origin()
    item = (ox + 240, oy + 145)                 # the list's first (only) file
    # "E&xecutar Relatório" from the file's menu, then the double click: each run previews it.
    runs = [
        ("menu", lambda: (desktop.click(*item), desktop.click(*item, button=3), desktop.key("x"))),
        ("double click", lambda: desktop.click(*item, repeat=2)),
    ]
    for what, run in runs:
        app.activate()
        run()
        preview = wait_preview(s)
        activate_id(s, preview)
        desktop.screenshot("preview-" + what.replace(" ", "-"))
        pdf = os.path.join(s.workdir, what.replace(" ", "-") + ".pdf")
        save_from_preview(s, preview, pdf)
        s.check(pdf_text(s, pdf).count("\f") == 10, "the run by %s previews the ten pages" % what)
        close_preview(s, preview)
        # The run-only report goes away with its run: the browser is back, nothing is left open.
        desktop.wait_for(lambda: app.main_title().startswith("Tessary - ["),
                         "the main window's caption after the run by %s" % what)
        s.check(not desktop.windows(r"clientes\.qvx"), "no window of the report is left")
    app.menu("a", "s")                          # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def open_fields_editor(s):
    """Opens the fields editor of the model's ZQuery1 from its icon's menu ("Editar Campos");
    returns the icon's point, the editor's window and a point inside its field list."""
    app, desktop = s.app, s.desktop
    icon = app.form_point(22, 22)
    desktop.click(*app.form_point(1016, 620))
    desktop.click(*icon)
    popup_on(s, icon, 1)
    fields = app.wait_window(r"^ZQuery1$")
    fx, fy, fw, fh = desktop.geometry(fields)
    return icon, fields, (fx + fw // 2, fy + fh // 2)


def start_model_run(s, name, parameters=False):
    """Writes the model report `name` (see model_report), starts the program on it and presses
    "Executa"; returns the windows there were before the press."""
    app = s.app
    model_report(s, name, parameters=parameters)
    app.start(app.demo_arguments() + [name])
    app.activate()
    known = set(w for w, _ in s.desktop.windows())
    app.click_toolbar("executa")
    return known


def open_values_dialog(s):
    """Runs the model report with a parameter, as "porestado.qvx", up to its values dialog."""
    known = start_model_run(s, "porestado.qvx", parameters=True)
    return new_window(s, known, "the parameter values dialog")


def popup_on(s, point, downs):
    """Opens the right-button menu at point and chooses its item number `downs` (1 the first)."""
    desktop = s.desktop
    before = desktop.visible_ids()
    desktop.click(*point, button=3)
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the right-button menu")
    desktop.key(*(["Down"] * downs), "Return")


def test_fields_and_sql_of_a_query_from_its_icon_then_run(s):
    app, desktop = s.app, s.desktop
    app.start()
    icon, fields, in_list = open_fields_editor(s)
    # "Adicionar Campos...": NOME and UF chosen in the chooser.
    known = set(w for w, _ in desktop.windows())
    popup_on(s, in_list, 1)
    chooser = new_window(s, known, "the available-fields chooser")
    cx, cy, _, _ = desktop.geometry(chooser)
    desktop.click(cx + 30, cy + 24)             # NOME, the second line
    desktop.click(cx + 30, cy + 52, modifiers=("ctrl",))   # UF, the fourth
    desktop.screenshot("chooser")
    desktop.key("alt+o")
    desktop.wait_for(lambda: chooser not in [w for w, _ in desktop.windows()], "the chooser to close")
    # "Adicionar Todos os Campos" adds the other two.
    activate_id(s, fields)
    popup_on(s, in_list, 3)
    desktop.screenshot("fields")
    # The tool window lies over the run button: it is closed (it lives on, hidden).
    activate_id(s, fields)
    desktop.key("alt+F4")
    desktop.wait_window_gone(r"^ZQuery1$")

    # "Editar SQL": the query now asks for the clients of one state.
    app.activate()
    desktop.click(*icon)
    known = set(w for w, _ in desktop.windows())
    popup_on(s, icon, 2)
    editor = new_window(s, known, "the SQL editor")
    desktop.key("ctrl+a")
    desktop.type("select CODIGO, NOME, CIDADE, UF from CLIENTES where UF = 'RJ' order by NOME")
    desktop.screenshot("sql")
    desktop.key("alt+o")
    desktop.wait_for(lambda: editor not in [w for w, _ in desktop.windows()], "the SQL editor to close")

    path = os.path.join(app.reports_dir, "campos.qvx")
    app.save_as(path)
    report = app.read_report(path)
    s.check_equal([(n, report.objects[n]["class"]) for n in report.order if n.startswith("ZQuery1") and n != "ZQuery1"],
                  [("ZQuery1NOME", "TStringField"), ("ZQuery1UF", "TStringField"),
                   ("ZQuery1CODIGO", "TIntegerField"), ("ZQuery1CIDADE", "TStringField")],
                  "the query's persistent fields, in the order they were added")
    s.check("where UF = ''RJ''" in report.text, "the SQL as typed is saved")

    app.activate()
    app.click_toolbar("executa")
    preview = wait_preview(s)
    pdf = os.path.join(s.workdir, "rj.pdf")
    save_from_preview(s, preview, pdf)
    rows = [line for line in pdf_text(s, pdf).splitlines() if line.split() and line.split()[0].isdigit()]
    s.check(rows and all(line.split()[-1] == "RJ" for line in rows), "the run lists the clients of RJ: %r" % rows[:5])
    close_preview(s, preview)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

"""Repository mode with real input: the routine list's module chosen by keyboard, a report opened
from its row by a double click, changed, saved back into the row, and opened again from there; a
save on close that the row refuses keeps the report open inside the main window."""

import os
import re
import sqlite3

from desktop import CaseFailure
from test_readme_start import _login, _readme_settings
from test_script import stream
from tessary import ReportText

# The first row of the routine grid, in the report form's (the maximised MDI child's) client
# coordinates.
FIRST_ROW = (400, 103)
ROW = "Lista Simples"


def stored_report(s, description):
    """The report kept in the row of module "Vendas" described so, in its text form."""
    database = sqlite3.connect(os.path.join(s.app.demo_dir, "tessary-demo.db"))
    try:
        rows = database.execute("SELECT SOURCE FROM C_ROTINAS WHERE NOME = 'Vendas' AND DESCRICAO = ?",
                                (description,)).fetchall()
    finally:
        database.close()
    if len(rows) != 1:
        raise CaseFailure("%d rows described %r" % (len(rows), description))
    path = os.path.join(s.workdir, "stored.qvx")
    with open(path, "wb") as f:
        f.write(rows[0][0])
    stream(s.app, "totext", path, path + ".txt")
    with open(path + ".txt", encoding="utf-8", errors="replace") as f:
        return ReportText(f.read())


def open_first_row(s):
    """Double-clicks the routine list's first row; waits for the report and moves the editor."""
    app = s.app
    app.activate()
    s.desktop.click(*app.form_point(*FIRST_ROW), repeat=2)
    app.move_property_editor()          # it is shown with the report opened for design


def save_to_row(s, has):
    """The toolbar's "Salvar Relatório"; waits until the row holds a report where `has` is true."""
    s.app.activate()
    s.app.click_toolbar("salvar")
    s.desktop.wait_for(lambda: has(stored_report(s, ROW)), "the report saved into the row")


def close_report(s):
    """The toolbar's "Fechar Relatório": the routine list (an MDI child, no window of its own) is
    in front again once the property editor has gone."""
    s.app.close_report()
    s.desktop.wait_window_gone(s.app.PROPERTY_EDITOR)


def start_in_repository_mode(s):
    """The README's start with reports kept in the database, the module "Vendas" chosen."""
    app, desk = s.app, s.desktop
    _readme_settings(app)
    with open(os.path.join(app.program_dir, "tessary.ini"), "a", encoding="utf-8") as f:
        f.write("\n[AGENDADOR]\nREPOSITORIO=SIM\n")
    _login(s)
    app.activate()
    # The module box has the focus; "Vendas" is the second of the sorted modules.
    desk.key("alt+Down")
    desk.wait_for(lambda: len(desk.visible_ids()) > 1, "the module list to open")
    desk.key("Down", "Down", "Return")


def test_a_report_saved_to_its_row_opens_again_from_it(s):
    app, desk = s.app, s.desktop
    start_in_repository_mode(s)
    open_first_row(s)
    desk.screenshot("opened")
    app.place("Padrão", 1, 923, 131)                # Label1
    app.set_property("Caption", "Do banco")
    save_to_row(s, lambda r: r.has("Label1"))
    first = stored_report(s, ROW)
    s.check_equal(first.prop("Label1", "Caption"), "'Do banco'", "the label saved into the row")
    s.check(first.has("RLReport1") and first.has("ZQuery1"),
            "the row keeps the rest of its report: %r" % first.order)
    close_report(s)

    # Opened again from its row, the report has the label; a second one joins it.
    open_first_row(s)
    desk.screenshot("reopened")
    app.place("Padrão", 1, 923, 231)                # Label2, next to the reopened Label1
    save_to_row(s, lambda r: r.has("Label2"))
    again = stored_report(s, ROW)
    s.check_equal(again.prop("Label1", "Caption"), "'Do banco'", "Label1 after reopening")
    s.check_equal(sorted(again.order), sorted(first.order + ["Label2"]), "the objects after the second save")
    close_report(s)
    app.menu("a", "s")                              # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status")


REFUSAL = "CREATE TRIGGER recusa BEFORE UPDATE ON C_ROTINAS BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END"


def database(s, statement):
    connection = sqlite3.connect(os.path.join(s.app.demo_dir, "tessary-demo.db"))
    try:
        connection.execute(statement)
        connection.commit()
    finally:
        connection.close()


def test_a_refused_save_on_close_keeps_the_report_open_inside_the_main_window(s):
    app, desk = s.app, s.desktop
    database(s, REFUSAL)
    start_in_repository_mode(s)
    open_first_row(s)
    app.place("Padrão", 1, 923, 131)                # Label1: the report is modified
    title = app.main_title()
    app.close_report()
    app.activate(r"^\?$")
    desk.key("Return")                              # "Sim": save it first; the row refuses
    main = app.main_window()
    box = desk.wait_for(lambda: [w for w, t in desk.windows(r".")
                                 if w != main and not re.search(app.PROPERTY_EDITOR, t)],
                        "the error box of the refused save")[0]
    desk.screenshot("refused")
    desk.xdo("windowactivate", "--sync", box, check=False)
    desk.key("Return")
    desk.wait_for(lambda: box not in desk.visible_ids(), "the error box to close")
    s.check_equal(app.main_title(), title, "the main window's caption after the refused save")
    s.check_equal([t for _, t in desk.windows(r"^Forma$")], [], "windows of the report form of its own")
    s.check(stored_report(s, ROW).has("Label1") is False, "the row keeps its report")
    # The report is still open and whole: with the row writable again, "Salvar Relatório" puts
    # the label into the row, and the close then asks nothing.
    database(s, "DROP TRIGGER recusa")
    save_to_row(s, lambda r: r.has("Label1"))
    close_report(s)
    app.menu("a", "s")                              # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status")


# The routine grid's columns (the first five) and the navigator's buttons, in the report form's
# client coordinates (the routine list is the maximised MDI child).
GRID_COLUMNS = {"CODIGO_MODULO": 34, "CODIGO": 74, "DESCRICAO": 190, "TIPO": 330, "LOCAL": 460}
INSERT_BUTTON = (410, 33)
POST_BUTTON = (501, 33)


def routine(s, description):
    """The row of module "Vendas" described so: its first five columns, or None."""
    connection = sqlite3.connect(os.path.join(s.app.demo_dir, "tessary-demo.db"))
    try:
        rows = connection.execute("SELECT CODIGO_MODULO, CODIGO, DESCRICAO, TIPO, LOCAL FROM C_ROTINAS"
                                  " WHERE NOME = 'Vendas' AND DESCRICAO = ?", (description,)).fetchall()
    finally:
        connection.close()
    return rows[0] if rows else None


def test_a_routine_is_typed_cell_after_cell_with_tab(s):
    """Tab takes the typing on to the next cell of the row, for a row edited and for a new one,
    whose record is written once it is whole."""
    app, desk = s.app, s.desktop
    start_in_repository_mode(s)
    row = FIRST_ROW[1]
    # "Lista Simples": its kind typed, Tab, its folder typed, Return.
    desk.click(*app.form_point(GRID_COLUMNS["TIPO"], row))
    desk.type("REL")
    desk.key("Tab")
    desk.type("pasta")
    desk.key("Return")
    desk.wait_for(lambda: routine(s, ROW) == ("VEN", "001", ROW, "REL", "pasta"),
                  "the kind and folder typed into the row of %r (it holds %r)" % (ROW, routine(s, ROW)))
    # A new row typed from its first cell on, each cell left with Tab, written by the navigator.
    desk.click(*app.form_point(*INSERT_BUTTON))
    desk.click(*app.form_point(GRID_COLUMNS["CODIGO_MODULO"], row))
    for text in ("VEN", "005", "Da tarde", "RELATORIO"):
        desk.type(text)
        desk.key("Tab")
    desk.type("tarde")
    desk.screenshot("typed")
    desk.click(*app.form_point(*POST_BUTTON))
    desk.wait_for(lambda: routine(s, "Da tarde") == ("VEN", "005", "Da tarde", "RELATORIO", "tarde"),
                  "the new row as typed (it holds %r)" % (routine(s, "Da tarde"),))
    s.check(not desk.windows(r"^!!!$"), "no box about the row's key")
    app.menu("a", "s")                              # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status")

"""The strings editor's find window ("Localizar Texto", Ctrl+F) with real input: the text kept
from the last search is replaced by what the user types, Esc closes the find window, and Esc in the
editor gives the strings editor up. Read from the query's SQL in the saved report."""

import os

from tessary import PROPERTY_GRID_FIRST_ROW

STRINGS = r"^Strings$"
FIND = r"^Localizar Texto$"


def open_sql(s):
    """The "..." of Query1's SQL row: the strings editor."""
    app, desktop = s.app, s.desktop
    x, y, width, _ = app.property_editor()
    desktop.click(x + 40, y + PROPERTY_GRID_FIRST_ROW)
    desktop.type("SQL")                         # the grid finds the row by its typed name
    row = app.highlighted_grid_row()
    desktop.click(x + width - 60, row)
    desktop.click(x + width - 15, row)
    app.activate(STRINGS)


def find(s, text):
    s.desktop.key("ctrl+f")
    s.app.activate(FIND)
    s.desktop.type(text)
    s.desktop.key("Return")
    s.desktop.wait_window_gone(FIND)


def sql_of(app, name):
    path = os.path.join(app.reports_dir, name)
    app.save_as(path)
    text = app.read_report(path).text
    start = text.index("object Query1: TZQuery")
    return [line.strip() for line in text[start:].split("SQL.Strings = (", 1)[1].split(")", 1)[0].splitlines()
            if line.strip()]


def test_find_replaces_the_kept_text_and_esc_gives_the_editor_up(s):
    app, desktop = s.app, s.desktop
    app.start()
    app.place("Dados Acesso", 5, 963, 131)      # Query1, shown in the property editor
    open_sql(s)
    desktop.type("select CODIGO from CLIENTES")
    desktop.key("Return")
    desktop.type("where UF = 1")

    # "UF" is found, then "CODIGO" typed over the kept "UF": the match is selected and typing
    # replaces it. Esc in the find window finds nothing and changes nothing.
    find(s, "UF")
    desktop.key("ctrl+Home")
    find(s, "CODIGO")
    desktop.key("ctrl+f")
    app.activate(FIND)
    desktop.key("Escape")
    desktop.wait_window_gone(FIND)
    desktop.wait_active(STRINGS)
    desktop.type("NOME")
    desktop.key("alt+o")                        # "&Ok"
    desktop.wait_window_gone(STRINGS)
    s.check_equal(sql_of(app, "found.qvx"), ["'select NOME from CLIENTES'", "'where UF = 1'"], "the SQL after OK")

    # Esc with the focus in the editor gives the editor up: the SQL stays.
    app.activate()
    desktop.click(*app.form_point(974, 142))    # Query1's icon, shown in the property editor again
    app.wait_window(r"^Editor de Propriedades")
    open_sql(s)
    desktop.type("lixo")
    desktop.key("Escape")
    desktop.wait_window_gone(STRINGS)
    s.check_equal(sql_of(app, "cancelled.qvx"), ["'select NOME from CLIENTES'", "'where UF = 1'"],
                  "the SQL after Esc")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

"""The search-field settings ("Configurar Dialogo" of a database search dialog) with real input:
Esc gives the settings up and writes nothing; a name changed in "Nome a Mostrar" and confirmed
with "OK" is the field list of the saved report."""

import os

from test_script import stream

SETTINGS = r"^Configuração Dos Campos$"
# The search dialog's icon on the report form (the palette's "Quarvelin" button 3), and inside the
# settings window's client area: the "Nome a Mostrar" edit and "OK".
SEARCH_DIALOG = (1003, 331)
SHOWN_NAME = (319, 313)
OK = (383, 397)
QUERY = "SELECT CODIGO, NOME FROM CLIENTES %WHERE%"


def field_list(report_text):
    """The saved field list of the search dialog: (FieldName, DisplayLabel) per item."""
    start = report_text.find("SearchDialogFieldList = <")
    if start < 0:
        return []
    items = report_text[start:report_text.index(">", start)].split("item")[1:]
    fields = []
    for item in items:
        values = dict(line.strip().split(" = ", 1) for line in item.splitlines() if " = " in line)
        fields.append((values.get("FieldName"), values.get("DisplayLabel")))
    return fields


def open_settings(s):
    """Chooses the search dialog's icon and "Configurar Dialogo" from its right-button menu."""
    app, desktop = s.app, s.desktop
    app.activate()
    point = app.form_point(SEARCH_DIALOG[0] + 10, SEARCH_DIALOG[1] + 10)
    desktop.click(*point)
    before = desktop.visible_ids()
    desktop.click(*point, button=3)
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the right-button menu")
    desktop.key("Down", "Down", "Return")    # "Propriedades", then "Configurar Dialogo"
    return desktop.geometry(app.activate(SETTINGS))[:2]


def test_search_field_settings_cancelled_by_esc_then_confirmed(s):
    app, desktop = s.app, s.desktop
    # A new report with a search dialog whose query is set in its text, opened again.
    app.start()
    app.place("Quarvelin", 3, *SEARCH_DIALOG)
    path = os.path.join(app.reports_dir, "busca.qvx")
    app.save_as(path)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after saving the new report")
    stream(app, "totext", path, path + ".txt")
    with open(path + ".txt", encoding="utf-8") as f:
        text = f.read()
    marker = "object XurSearchDialogIBO1: TXurSearchDialogZeos\n"
    s.check(marker in text, "the search dialog in the saved report")
    text = text.replace(marker, marker + "    SearchQuery.Strings = (\n      '%s')\n" % QUERY)
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path + ".txt", path)
    app.start(app.demo_arguments() + ["busca.qvx"])
    before = field_list(app.read_report(path).text)

    # Esc, with the focus in the window's list, closes it and writes nothing.
    open_settings(s)
    desktop.screenshot("settings")
    desktop.key("Escape")
    desktop.wait_window_gone(SETTINGS)
    app.save(path)
    s.check_equal(field_list(app.read_report(path).text), before, "the field list after Esc")

    # The first column shown under another name: one searchable field per column.
    origin = open_settings(s)
    desktop.click(origin[0] + SHOWN_NAME[0], origin[1] + SHOWN_NAME[1])
    desktop.key("ctrl+a")
    desktop.type("Codigo do Cliente")
    desktop.click(origin[0] + OK[0], origin[1] + OK[1])
    desktop.wait_window_gone(SETTINGS)
    app.save(path)
    s.check_equal(field_list(app.read_report(path).text),
                  [("'CODIGO'", "'Codigo do Cliente'"), ("'NOME'", "'NOME'")], "the field list after OK")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

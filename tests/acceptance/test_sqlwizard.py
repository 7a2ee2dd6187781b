"""The SQL wizard with real input: a join with having and a sub-query typed into a query, opened
in Sql-Wizard, changed there, run (its result exported to read it back) and written back into the
query, which the saved report then holds."""

import os
import re
import sqlite3

from test_readme_start import _login, _readme_settings

STRINGS = r"^Strings"
# The wizard (the query builder) is captioned with the product title alone.
WIZARD = r"^Tessary Report Tool$"
# The "OK ->" message after an export carries the application title, which is also the main
# window's caption: it is told apart by its window id.
MESSAGE = r"^Tessary Report Tool - www\.tessary\.org$"
QUESTION = r"^Sim/Não"

TYPED = ("select c.NOME, count(*) as PEDIDOS, sum(p.TOTAL) as TOTAL "
         "from CLIENTES c join PEDIDOS p on p.CLIENTE = c.CODIGO "
         "where c.UF in ('SP', 'RJ') and p.TOTAL > (select avg(x.TOTAL) from PEDIDOS x) "
         "group by c.NOME having count(*) > 2 order by TOTAL desc")
# What the user adds in the wizard's editor: a second sort key after the typed one.
ADDED = ", c.NOME"

# Inside the wizard (client coordinates): its top bar's buttons, and the strings editor's Ok.
WIZARD_OK = (685, 15)
WIZARD_RUN = (765, 15)
WIZARD_BACK = (270, 15)
STRINGS_OK = (482, 14)


def _popup_item(s, point, downs):
    """Right-clicks a point and takes the popup menu's item `downs` steps down."""
    s.desktop.click(*point, button=3)
    for _ in range(downs):
        s.desktop.key("Down")
    s.desktop.key("Return")


def _client_point(s, wid, x, y):
    ox, oy, _, _ = s.desktop.geometry(wid)
    return ox + x, oy + y


def test_join_with_having_and_subquery_round_trip(s):
    app, desktop = s.app, s.desktop
    app.start()
    app.place("Dados Acesso", 5, 923, 131)     # TZQuery: "Query1", an icon on the form
    icon = app.form_point(934, 142)

    # Editar SQL (the second item of the query's popup): the statement as a report writer types it.
    _popup_item(s, icon, 2)
    strings = app.activate(STRINGS)
    desktop.click(*_client_point(s, strings, 200, 150))
    desktop.type(TYPED)
    desktop.click(*_client_point(s, strings, *STRINGS_OK))
    desktop.wait_window_gone(STRINGS)

    # Sql-Wizard (the third item) opens it without a word: everything in it is SQL.
    app.activate()
    _popup_item(s, icon, 3)
    wizard = app.activate(WIZARD)
    x, y, w, h = desktop.geometry(wizard)
    desktop.screenshot("wizard-opened")
    s.check(not desktop.windows(r"^SQL"), "no SQL error box on opening")

    # Changed in the editor, then run: the editor's text is read again and runs.
    desktop.click(x + w // 2, y + h - 40)
    desktop.key("ctrl+End")
    desktop.type(ADDED)
    desktop.click(*_client_point(s, wizard, *WIZARD_RUN))
    export = os.path.join(app.program_dir, "tessary.txt")
    # The result grid's popup: "Export To :" then the formats; "- TXT" is the sixth item.
    desktop.wait_for(lambda: not desktop.windows(r"^SQL"), "no error box")
    _popup_item(s, (x + w // 2, y + h // 2), 6)
    app.wait_file(export)
    # The "OK ->" message comes after the file; on a loaded machine a key sent at once is lost.
    main = app.main_window()
    message = desktop.wait_for(lambda: [w for w, _ in desktop.windows(MESSAGE) if w != main],
                               "the export's message")[0]
    desktop.xdo("windowactivate", "--sync", message, check=False)
    desktop.wait_for(lambda: desktop.xdo("getactivewindow", check=False).strip() == str(message),
                     "the export's message to take the focus")
    desktop.key("Return")                       # the "OK ->" message
    desktop.screenshot("wizard-result")
    with open(export, encoding="utf-8") as f:
        names = [line.split(";")[0].strip('"') for line in f.read().splitlines() if line]
    database = sqlite3.connect(os.path.join(app.demo_dir, "tessary-demo.db"))
    expected = [row[0] for row in database.execute(TYPED + ADDED)]
    s.check_equal(names, expected, "the exported result: the changed statement's rows in its order")

    # Back to the builder and OK: the save question, answered yes, writes the SQL into the query.
    app.activate(WIZARD)
    desktop.click(*_client_point(s, wizard, *WIZARD_BACK))
    desktop.click(*_client_point(s, wizard, *WIZARD_OK))
    app.activate(QUESTION)
    desktop.key("Return")
    desktop.wait_window_gone(WIZARD)

    # The toolbar's "Salvar Relatório" asks a new report's name (the case below saves through
    # the keyboard's menu instead).
    path = os.path.join(app.reports_dir, "sqlwizard.qvx")
    app.click_toolbar("salvar")
    app.answer_save_dialog(path)
    # The statement as typed, and the change on the line the editor's end was (the text form
    # cuts long strings into pieces joined by "+").
    text = re.sub(r"'\s*\+\s*'", "", app.read_report(path).text)
    for piece in ("'select c.NOME, count(*) as PEDIDOS, sum(p.TOTAL) as TOTAL from CLIENTES c join PEDIDOS p on "
                  "p.CLIENTE = c.CODIGO where c.UF in (''SP'', ''RJ'') and p.TOTAL > (select avg(x.TOTAL) from "
                  "PEDIDOS x) group by c.NOME having count(*) > 2 order by TOTAL desc'",
                  "', c.NOME')"):
        s.check(piece in text, "the saved query holds %r" % piece)

    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_menu_keys_right_after_the_wizard_and_its_question_close(s):
    """The wizard's OK asks its save question; when both windows have gone, the main window has
    the focus and its menu keys act at once, with no click first."""
    app, desktop = s.app, s.desktop
    app.start()
    app.place("Dados Acesso", 5, 923, 131)     # TZQuery: "Query1"
    icon = app.form_point(934, 142)
    _popup_item(s, icon, 2)
    strings = app.activate(STRINGS)
    desktop.click(*_client_point(s, strings, 200, 150))
    desktop.type("select NOME from CLIENTES")
    desktop.click(*_client_point(s, strings, *STRINGS_OK))
    desktop.wait_window_gone(STRINGS)

    app.activate()
    _popup_item(s, icon, 3)
    wizard = app.activate(WIZARD)
    x, y, w, h = desktop.geometry(wizard)
    desktop.click(x + w // 2, y + h - 40)
    desktop.key("ctrl+End")
    desktop.type(" order by NOME")
    desktop.click(*_client_point(s, wizard, *WIZARD_OK))
    app.activate(QUESTION)
    desktop.key("Return")
    desktop.wait_window_gone(WIZARD)

    # Only the window manager's word is awaited: the keys go to the window it made active.
    main = app.main_window()
    desktop.wait_for(lambda: desktop.xdo("getactivewindow", check=False).strip() == str(main),
                     "the main window to have the focus")
    before = desktop.visible_ids()
    desktop.key("alt+a")
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the Arquivo menu to open", timeout=10)
    desktop.key("c")                            # Salvar Relatório Como...
    path = os.path.join(app.reports_dir, "keys.qvx")
    app.answer_save_dialog(path)
    s.check("order by NOME" in app.read_report(path).text, "the saved query holds the wizard's change")

    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


PARAMETERS = r"^Valores dos Parâmetros da Consulta$"
# The parameter dialog's first row, in its client coordinates: below the 22-pixel header, 23
# pixels high; its value editor starts at the "Valor" column, x 356.
PARAMETER_ROW = (22, 45)
VALUE_COLUMN = 356


def _parameter_values_asked(s, sql):
    """The README's start, a new report, a query with `sql` opened in Sql-Wizard and run: returns
    the wizard and the parameter values dialog it shows, with the value editor's ink finder."""
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    _login(s)
    app.menu("a", "n")
    desktop.key("Return")                       # Relatório Simples
    app.move_property_editor()
    app.place("Dados Acesso", 5, 923, 131)     # Query1
    icon = app.form_point(934, 142)
    _popup_item(s, icon, 2)                     # Editar SQL
    strings = app.activate(STRINGS)
    desktop.click(*_client_point(s, strings, 200, 150))
    desktop.type(sql)
    desktop.click(*_client_point(s, strings, *STRINGS_OK))
    desktop.wait_window_gone(STRINGS)
    app.activate()
    _popup_item(s, icon, 3)                     # Sql-Wizard
    wizard = app.activate(WIZARD)
    desktop.click(*_client_point(s, wizard, *WIZARD_RUN))
    dialog = app.activate(PARAMETERS)
    x, y, w, _ = desktop.geometry(dialog)
    row_top, row_bottom = y + PARAMETER_ROW[0], y + PARAMETER_ROW[1]

    def inked(name):
        """The screen columns of the first row's value editor that show dark ink."""
        look = desktop.pixels(name)
        return [xx for xx in range(x + VALUE_COLUMN, x + w)
                if any(sum(look(xx, yy)) < 250 for yy in range(row_top + 5, row_bottom - 5))]
    return wizard, (x + VALUE_COLUMN + 8, (row_top + row_bottom) // 2), inked


def _close_wizard(s, wizard):
    """OK closes the wizard; the statement it was given comes back as it was, so it asks nothing
    (a question, were it asked, is answered yes)."""
    app, desktop = s.app, s.desktop
    app.activate(WIZARD)
    desktop.click(*_client_point(s, wizard, *WIZARD_BACK))
    desktop.click(*_client_point(s, wizard, *WIZARD_OK))
    def closed():
        if desktop.windows(QUESTION):
            app.activate(QUESTION)
            desktop.key("Return")
        return not desktop.windows(WIZARD)
    desktop.wait_for(closed, "the wizard to close")


def test_a_date_typed_for_a_query_parameter_is_seen_whole(s):
    """In Portuguese (the README's start), the wizard asks the value of a date parameter; the
    date typed into its "Valor" editor fits the editor."""
    app, desktop = s.app, s.desktop
    wizard, value_editor, inked = _parameter_values_asked(
        s, "select NUMERO from PEDIDOS where DATA_PEDIDO < :data")
    desktop.click(*value_editor)
    desktop.type("01/03/2025")
    ink = inked("typed")
    s.check(ink and ink[-1] - ink[0] >= 55,
            "the typed date is seen whole: ink from x %r to %r" % (ink[:1], ink[-1:]))
    desktop.key("Return")                       # OK: the query runs with the date
    desktop.wait_window_gone(PARAMETERS)
    s.check(not desktop.windows(r"^SQL"), "no SQL error box after the run")
    _close_wizard(s, wizard)
    path = os.path.join(app.reports_dir, "parametro.qvx")
    app.save_as(path)
    s.check(":data" in app.read_report(path).text, "the saved query keeps its parameter")
    app.close_report()
    desktop.wait_window_gone(app.PROPERTY_EDITOR)
    app.menu("a", "s")                          # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_a_value_typed_at_once_goes_to_the_first_parameter(s):
    """The parameter values dialog opens with its first value editor taking the keys: a value
    typed at once is that parameter's, and Return runs the query with it."""
    app, desktop = s.app, s.desktop
    wizard, _, inked = _parameter_values_asked(s, "select NOME, CIDADE from CLIENTES where UF = :uf")
    desktop.type("RJ")
    s.check(inked("typed"), "RJ typed at once shows in the value editor of uf")
    desktop.key("Return")                       # OK: the query runs with RJ
    desktop.wait_window_gone(PARAMETERS)
    # The result lists the clients of RJ: its first row has text.
    x, y, _, _ = desktop.geometry(wizard)
    def first_row_inked():
        look = desktop.pixels("result")
        return any(sum(look(xx, yy)) < 250 for xx in range(x + 20, x + 300) for yy in range(y + 68, y + 82))
    desktop.wait_for(first_row_inked, "the result's first row (the clients of RJ)", timeout=10)
    _close_wizard(s, wizard)
    app.close_report()
    app.activate(r"^\?$")                      # save the changed report?
    desktop.key("Escape")                       # "Não"
    desktop.wait_window_gone(app.PROPERTY_EDITOR)
    app.menu("a", "s")                          # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

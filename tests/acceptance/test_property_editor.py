"""The property editor under real input: what it shows after a placement, for an icon, after a
delete; the events it stubs; the right-button menu that works on the clicked control."""

import os

from test_script import stream
from tessary import PROPERTY_GRID_FIRST_ROW

# The property editor's tabs, from its client area's top left.
EVENTS_TAB = (140, 13)
PROPERTIES_TAB = (50, 13)
# The second entry of the "Eventos" list (a dataset's AfterClose).
SECOND_EVENT = (40, 49)
SOURCE_WINDOW = r"^Código Fonte"
# The list of the report form's components at the top of the "Propriedades" tab.
COMPONENT_LIST_Y = 42


def saved(app, name):
    path = os.path.join(app.reports_dir, name + ".qvx")
    app.save_as(path)
    return app.read_report(path)


def icons(report):
    """The hints of the icon buttons (Tag 65000) of a saved report."""
    return [report.prop(n, "Hint") for n in report.names_of_class("TSpeedButton")
            if report.prop(n, "Tag") == 65000]


def test_a_placed_component_is_shown_and_edited(s):
    app = s.app
    app.start()
    app.place("Padrão", 1, 923, 131)            # Label1 on the form's own area
    app.set_property("Caption", "Etiqueta")
    app.place("Dados Acesso", 5, 963, 211)      # Query1, a non-visual component
    app.set_property("Filter", "CODIGO>1")
    report = saved(app, "placed")
    s.check_equal(report.prop("Label1", "Caption"), "'Etiqueta'", "the placed label's caption")
    s.check_equal(report.prop("Query1", "Filter"), "'CODIGO>1'", "the placed query's filter")
    s.check_equal(report.prop(report.order[0], "Caption"), "'Forma'", "the report form's caption")


def test_an_icon_stands_for_its_query(s):
    app, desk = s.app, s.desktop
    app.start()
    app.place("Scripter Studio", 1, 963, 211)   # the form script the event stubs go into
    app.place("Dados Acesso", 5, 963, 131)      # Query1, its icon at (960, 128)
    desk.click(*app.form_point(1016, 620))      # the report form itself
    desk.click(*app.form_point(974, 142))       # the query's icon
    # Its first event, double-clicked in "Eventos", writes a stub named after the query.
    x, y, _, _ = app.property_editor()
    desk.click(x + EVENTS_TAB[0], y + EVENTS_TAB[1])
    desk.click(x + SECOND_EVENT[0], y + SECOND_EVENT[1], repeat=2)
    # The script window shows the stub; closing it (the window manager's Alt+F4) writes it back.
    app.activate(SOURCE_WINDOW)
    desk.key("alt+F4")
    desk.wait_window_gone(SOURCE_WINDOW)
    app.activate(app.PROPERTY_EDITOR)
    desk.click(x + PROPERTIES_TAB[0], y + PROPERTIES_TAB[1])
    app.set_property("Name", "Clientes")
    report = saved(app, "icon")
    s.check_equal(report.objects.get("Clientes", {}).get("class"), "TZQuery",
                  "the class of the component renamed through its icon")
    s.check("'Clientes'" in icons(report), "an icon's hint follows the new name: %r" % icons(report))
    # The demo model's own query, read from the model, has an icon too.
    s.check("'ZQuery1'" in icons(report), "the model's query has an icon: %r" % icons(report))
    stubs = [line.strip() for line in report.text.splitlines() if "Procedure " in line]
    s.check(stubs and all("Query1AfterClose" in line for line in stubs),
            "the event stub is the query's, not the icon's: %r" % stubs)


def choose_in_list(app, name):
    """Chooses a component in the property editor's list by typing its name there."""
    x, y, width, _ = app.property_editor()
    app.desktop.click(x + PROPERTIES_TAB[0], y + PROPERTIES_TAB[1])
    app.desktop.click(x + width // 2, y + COMPONENT_LIST_Y)
    app.desktop.type(name)
    app.desktop.key("Return")


def test_copy_paste_delete_and_undo_keep_the_list_true(s):
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 1, 923, 131)                    # Label1 at (920, 128)
    desk.key("ctrl+c")
    for _ in range(9):                                  # Label2 .. Label10, one grid step off
        desk.key("ctrl+v")
    # Label1 alone (the copies lie at +4), two pixels from the click that placed it: on a quick
    # machine the pastes take less than the double-click time, so the pointer leaves the spot
    # first, or the two clicks are a double click (the label's text window).
    desk.move(*app.form_point(1016, 620))
    desk.click(*app.form_point(921, 129))
    desk.key("Delete")
    # Label10 is still listed: chosen there, its caption is what the editor changes.
    choose_in_list(app, "Label10")
    app.set_property("Caption", "Dez")
    # "Desfazer" with the header band selected brings the deleted label back into the band.
    # (The editor has the focus: the main window is activated first, or the click would only
    # activate it.)
    app.activate()
    desk.click(*app.form_point(600, 80))                # RLBand1, an empty spot
    app.menu("e")
    desk.key("Down", "Down", "Down", "Return")          # Copiar, Colar, Remover, Desfazer
    report = app.read_report(save_as(app, "deleted"))
    s.check_equal(report.prop("Label10", "Caption"), "'Dez'", "Label10's caption set after Label1 went")
    s.check_equal(report.objects.get("Label1", {}).get("parent"), "RLBand1",
                  "where Desfazer put the deleted Label1")
    labels = report.names_of_class("TLabel")
    s.check_equal(len(labels), 10, "labels after copy, nine pastes, delete and undo (%r)" % labels)


def test_the_right_button_menu_is_about_the_clicked_control(s):
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 1, 943, 303)                    # Label1 at (940, 300)
    app.place("Dados Acesso", 5, 943, 343)              # Query1's icon at (940, 340)
    # A band around both selects both; the editor shows the first of them, Label1.
    desk.click(*app.form_point(1016, 620))
    desk.drag(app.form_point(1020, 290), app.form_point(915, 380))
    # Right-click the selected icon: the menu is the query's, whose first item edits its fields.
    desk.click(*app.form_point(954, 354), button=3)
    # The menu opens at the pointer; moved off it, the pointer highlights no item, so Down
    # goes to the first.
    desk.move(*app.form_point(700, 300))
    desk.key("Down", "Return")
    app.wait_window(r"^Query1$")          # the fields editor, titled after its dataset


def save_as(app, name):
    path = os.path.join(app.reports_dir, name + ".qvx")
    app.save_as(path)
    return path


def test_tab_order_is_the_place_among_siblings_and_a_new_one_reorders(s):
    """Three edits placed on the report form take the next tab places after the report
    component's; giving the third the first place of the three moves the other two behind it."""
    app = s.app
    app.start()
    for y in (131, 171, 211):                   # Edit1, Edit2, Edit3
        app.place("Padrão", 2, 923, y)
    report = saved(app, "placed-edits")
    before = [report.prop(name, "TabOrder") for name in ("Edit1", "Edit2", "Edit3")]
    s.check(before[0] is not None and before == [before[0], before[0] + 1, before[0] + 2],
            "the edits' tab places follow each other: %r" % before)
    app.activate()
    s.desktop.click(*app.form_point(930, 215))     # Edit3, shown in the editor
    app.set_property("TabOrder", str(before[0]))
    report = saved(app, "reordered-edits")
    after = [report.prop(name, "TabOrder") for name in ("Edit3", "Edit1", "Edit2")]
    s.check_equal(after, before, "the tab places of Edit3, Edit1 and Edit2 after the change")
    app.close_report()


def test_a_query_sql_is_edited_in_the_strings_editor_and_keeps_its_lines(s):
    """The "..." of a query's SQL row opens the strings editor; the lines typed there are the
    query's SQL, line by line, in the saved report."""
    app, desk = s.app, s.desktop
    app.start()
    app.place("Dados Acesso", 5, 963, 131)      # Query1, shown in the editor
    x, y, width, _ = app.property_editor()
    desk.click(x + 40, y + PROPERTY_GRID_FIRST_ROW)
    desk.type("SQL")                            # the grid finds the row by its typed name
    row = app.highlighted_grid_row()
    desk.click(x + width - 60, row)             # its value cell, then the cell's "..."
    desk.click(x + width - 15, row)
    app.activate(r"^Strings$")
    desk.type("select CODIGO from CLIENTES")
    desk.key("Return")
    desk.type("where UF = 'SP'")
    desk.key("alt+o")
    desk.wait_window_gone(r"^Strings$")
    report = saved(app, "query-sql")
    s.check("'select CODIGO from CLIENTES'\n      'where UF = ''SP'''" in report.text,
            "the two lines of Query1's SQL in the saved report:\n%s" % report.text)
    app.close_report()


def test_a_value_with_a_dialog_button_takes_typed_text(s):
    """DataField of a result field has a "..." (the field picker): a value typed into its row
    after a click on the row's value is the value, as in any other row."""
    app = s.app
    app.start()
    app.place("Fortes Report", 17, 703, 127)        # RLDBResul1 on the detail band
    app.set_property("DataField", "NOME")
    report = saved(app, "result-field")
    results = report.names_of_class("TRLDBResult")
    s.check_equal([report.prop(n, "DataField") for n in results], ["'NOME'"], "the result field's DataField")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_a_label_text_changed_by_a_double_click_shows_at_once(s):
    """The label's text box changes its caption and, as the label sizes itself, its width: the
    grab handles and the property editor show both at once, without a click anywhere."""
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 1, 919, 403)                # Label1 at (916, 400), selected and shown
    x, y, width, height = app.property_editor()
    values = (x + width // 2, y + PROPERTY_GRID_FIRST_ROW, x + width - 8, y + height - 30)
    before = desk.pixels("before")
    desk.move(*app.form_point(1016, 620))
    desk.click(*app.form_point(916 + 8, 400 + 6), repeat=2)
    app.activate(TEXT_BOX)
    desk.key("ctrl+a")
    desk.type("Nome do cliente")
    desk.key("Return")
    desk.wait_window_gone(TEXT_BOX)
    app.activate()
    after = desk.wait_for(lambda: changed(desk, before, values), "the property editor to show the new text",
                          timeout=10)
    report = saved(app, "label-text")
    left, top, w, h = report.bounds("Label1")
    s.check(w > 60, "the label grew to its new text: %r" % ((left, top, w, h),))
    # The right middle handle sits on the label's new right edge.
    hx, hy = app.form_point(left + w - 1, top + (h - 5) // 2 + 2)
    s.check(after(hx, hy) == (0, 0, 0), "a black grab handle at the label's new right edge (%d, %d): %r"
            % (hx, hy, after(hx, hy)))
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


TEXT_BOX = r"^Texto$"


def changed(desk, before, area):
    """A new screenshot when the area (left, top, right, bottom) differs from `before`, else None."""
    look = desk.pixels("after")
    left, top, right, bottom = area
    for yy in range(top, bottom, 2):
        for xx in range(left, right, 2):
            if look(xx, yy) != before(xx, yy):
                return look
    return None


def test_the_property_editor_comes_back_where_the_user_put_it(s):
    """Moved and sized by the user, the property editor is there again when the next report
    opens, also in the next run of the program, not centred over the page again."""
    app, desk = s.app, s.desktop
    app.start()                                     # the editor moved out of the page's way
    editor = app.wait_window(app.PROPERTY_EDITOR)
    desk.xdo("windowsize", "--sync", editor, 340, 420, check=False)
    desk.wait_for(lambda: desk.geometry(editor)[2:] == (340, 420), "the property editor to take its new size")
    kept = desk.geometry(editor)
    app.close_report()                              # ends a start with connection arguments
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")
    app.start(wait_for=None)
    editor = app.wait_window(app.PROPERTY_EDITOR)
    app.wait_window(r"^Tessary Report Tool - ")
    desk.screenshot("reopened")
    s.check_equal(desk.geometry(editor), kept, "the property editor's place and size when the next report opens")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_a_search_dialog_read_from_a_file_gets_its_picture(s):
    """A report file that holds a search dialog without its icon (written by another program)
    opens with an icon for it that shows the search dialog's picture, as placed ones do."""
    app = s.app
    model = os.path.join(app.build_dir, "src", "app", "Modelos", "Relatorio Com query.rqz")
    text = os.path.join(s.workdir, "busca.txt")
    stream(app, "totext", model, text)
    with open(text, encoding="utf-8") as f:
        source = f.read().rstrip()
    source = source[:-len("end")] + "  object XurSearchDialogIBO1: TXurSearchDialogZeos\n  end\nend\n"
    with open(text, "w", encoding="utf-8") as f:
        f.write(source)
    stream(app, "tobinary", text, os.path.join(app.reports_dir, "busca.qvx"))
    app.start(app.demo_arguments() + ["busca.qvx"])
    s.desktop.wait_for(lambda: "busca.qvx" in app.main_title(), "the main window to name the open report")
    s.desktop.screenshot("opened")
    path = os.path.join(app.reports_dir, "busca.qvx")
    app.save(path)
    report = app.read_report(path)
    icon = [n for n in report.names_of_class("TSpeedButton") if report.prop(n, "Hint") == "'XurSearchDialogIBO1'"]
    s.check_equal(len(icon), 1, "icons of the search dialog")
    if icon:
        s.check(report.prop(icon[0], "Glyph.Data") is not None, "the search dialog's icon has its picture")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_the_list_and_the_grid_show_what_the_surface_selects(s):
    """After a paste the property editor shows the pasted copy, after placing the form script its
    "Eventos" are the script's own (none), and after a run it shows the report form (nothing
    selected)."""
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 12, 939, 143)                   # Panel1 at (936, 140), selected
    desk.key("ctrl+c")
    desk.click(*app.form_point(1016, 620))              # nothing selected: the copy goes on the form
    desk.key("ctrl+v")                                  # Panel2, selected
    app.set_property("Caption", "Colado")
    app.place("Scripter Studio", 1, 963, 311)           # the form script, shown in the editor
    # "Eventos" lists the script component's events, which it has none of (not the form's).
    x, y, _, _ = app.property_editor()
    desk.click(x + EVENTS_TAB[0], y + EVENTS_TAB[1])
    def listed_text():
        look = desk.pixels("events")
        return any(max(look(xx, yy)) < 100 for yy in range(y + 40, y + 120) for xx in range(x + 8, x + 160, 2))
    desk.wait_for(lambda: desk.pixels("tab")(x + 10, y + 60)[1] > 150, "the events list in view")
    s.check(not listed_text(), "the events the editor lists for the form script: none")
    desk.click(x + PROPERTIES_TAB[0], y + PROPERTIES_TAB[1])
    # A run and its end: the editor, shown again, is on the report form.
    from test_firstrun import close_preview, wait_preview
    app.activate()
    app.click_toolbar("executa")
    close_preview(s, wait_preview(s))
    app.activate()
    app.click_toolbar("propriedades")
    app.move_property_editor()
    app.set_property("Caption", "Depois")
    report = saved(app, "follow")
    s.check_equal(report.prop("Panel2", "Caption"), "'Colado'", "the pasted panel's caption")
    s.check(report.prop("Panel1", "Caption") != "'Colado'",
            "the copied panel keeps its caption: %r" % report.prop("Panel1", "Caption"))
    s.check_equal(report.prop(report.order[0], "Caption"), "'Depois'", "the report form's caption")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def test_a_list_value_is_typed_or_completed_and_a_wrong_one_refused(s):
    """An enumeration row and a component row take a value typed and entered, in full or its
    start (the first value that begins so); a value that is none of theirs is refused with a
    message box, and the row keeps its value."""
    from test_lifecycle import program_boxes
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 2, 923, 211)                # Edit1
    app.place("Padrão", 1, 923, 131)                # Label1, shown in the editor
    app.set_property("Alignment", "tacen")          # the start of taCenter, in any case
    app.set_property("Layout", "tlBottom")
    app.set_property("FocusControl", "Ed")          # Edit1, the one component that begins so
    app.set_property("Layout", "tlNowhere")
    box = desk.wait_for(lambda: program_boxes(desk), "the message box refusing tlNowhere", timeout=10)
    desk.screenshot("refused")
    desk.xdo("windowactivate", "--sync", box[0], check=False)
    desk.key("Return")
    desk.wait_for(lambda: not program_boxes(desk), "the message box to close")
    report = saved(app, "typed-values")
    s.check_equal([report.prop("Label1", p) for p in ("Alignment", "Layout", "FocusControl")],
                  ["taCenter", "tlBottom", "Edit1"], "Label1's Alignment, Layout and FocusControl")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")

"""The design surface, the palette and the property editor under real input: the designer's keys
and its right-button menu, placement by a press that drags and by a field of the "Campos" tab,
the Editar menu, the label's text box, property edits made by keyboard (drop-downs, Tab to the
next row, the font dialog) and the focus after a refused name, each read back from the saved
report."""

import os

from test_dialogs import MODEL_LINE, MODELS, _new_report_from_model
from test_readme_start import _login, _readme_settings
from tessary import FONT_DIALOG, MAIN_WINDOW

TEXT_BOX = r"^Texto$"


def place_at(app, tab, index, left, top):
    """Places a palette component whose Left and Top become (left, top) on the report form: a
    click snaps to (x - 3) div 4 * 4."""
    app.place(tab, index, left + 3, top + 3)


def saved(app, name):
    path = os.path.join(app.reports_dir, name + ".qvx")
    app.save_as(path)
    return app.read_report(path)


def form_children(report):
    return [n for n in report.order if report.objects[n]["parent"] == report.order[0]]


def designer_menu(app, point, *keys, closes=True):
    """Right-clicks the control at form point `point` and, once the menu is on screen, chooses an
    item by its accelerator or by Down and Return; with `closes`, waits for the menu to go (an
    item that opens a window waits for that window instead)."""
    desk = app.desktop
    before = desk.visible_ids()
    desk.click(*app.form_point(*point), button=3)
    desk.wait_for(lambda: desk.visible_ids() - before, "the right-button menu to open")
    # The menu opens at the pointer; moved off it, the pointer highlights no item.
    desk.move(*app.form_point(700, 400))
    desk.key(*keys)
    if closes:
        desk.wait_for(lambda: not (desk.visible_ids() - before), "the right-button menu to close")


def open_row(app, name):
    """Makes the property editor's row `name` current with a click on its value cell, which opens
    the row's in-place editor; returns the row's screen y."""
    desk = app.desktop
    x, y, width, _ = app.property_editor()
    desk.click(x + 40, y + 80)
    desk.type(name)
    row = app.highlighted_grid_row()
    desk.click(x + width - 60, row)
    return row


def test_designer_keys_and_its_menu(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 12, 936, 140)           # Panel1, 185 x 41
    place_at(app, "Padrão", 1, 936 + 8, 140 + 8)    # Label1 inside it, at (8, 8)
    # Esc selects the label's parent; Ctrl moves it, Shift sizes it, a pixel a key.
    desk.key("Escape", "ctrl+Down", "ctrl+Down", "shift+Right", "shift+Right", "shift+Right")
    # The panel's parent is the form: Esc now empties the selection and Ctrl+Right moves nothing.
    desk.key("Escape", "ctrl+Right")
    place_at(app, "Padrão", 4, 936, 240)            # Button1
    place_at(app, "Padrão", 4, 936, 300)            # Button2
    # Three nudges put Button2 off the grid; "Alinha com a Grade" rounds it back to the nearest.
    desk.key("ctrl+Right", "ctrl+Right", "ctrl+Right", "ctrl+Down")
    designer_menu(app, (950, 310), "a")
    # A few pixels away, or the second right-click would be a double click.
    designer_menu(app, (962, 306), "t")             # "Envia para Trás": Button2 first
    designer_menu(app, (1080, 165), "f")            # "Coloca na Frente": Panel1 last
    report = saved(app, "keys")
    s.check_equal(report.bounds("Panel1", (185, 41)), (936, 142, 188, 41),
                  "Panel1 after Esc from its label, two Ctrl+Down and three Shift+Right")
    s.check_equal(report.objects["Label1"]["parent"], "Panel1", "the label's parent")
    s.check_equal(report.bounds("Label1")[:2], (8, 8), "the label inside the panel, never moved")
    s.check_equal(report.bounds("Button2")[:2], (940, 300), "Button2 aligned to the grid from (939, 301)")
    windowed = [n for n in form_children(report) if n in ("RLReport1", "Panel1", "Button1", "Button2")]
    s.check_equal(windowed, ["Button2", "RLReport1", "Button1", "Panel1"],
                  "the stacking order after sending Button2 back and bringing Panel1 to the front")


def test_placing_with_a_press_that_drags(s):
    app, desk = s.app, s.desktop
    app.start()
    # The press places the component at its own point; the drag after it changes nothing.
    cases = [  # tab, button index, press (form point), release
        ("Adicional", 10, (936, 140), (1010, 230)),     # Chart1 on the form's own area
        ("Dados Acesso", 5, (936, 420), (1000, 470)),   # Query1: its icon stands there
        ("Fortes Report", 2, (400, 300), (600, 340)),   # a band on the report, below its bands
    ]
    for tab, index, press, release in cases:
        desk.click(*app.palette_button(tab, index))
        desk.drag(app.form_point(press[0] + 3, press[1] + 3), app.form_point(*release))
    report = saved(app, "dragged")
    s.check_equal((report.objects["Chart1"]["parent"], report.bounds("Chart1")[:2]),
                  (report.order[0], (936, 140)), "the chart's parent and place")
    icons = {report.prop(n, "Hint"): report.bounds(n)[:2] for n in report.names_of_class("TSpeedButton")}
    s.check_equal(icons.get("'Query1'"), (936, 420), "the place of Query1's icon")
    s.check_equal(report.objects.get("Query1", {}).get("class"), "TZQuery", "the placed query")
    bands = [n for n in report.names_of_class("TRLBand") if report.objects[n]["parent"] == "RLReport1"]
    s.check_equal(len(bands), 4, "the report's bands after a band was placed (%r)" % bands)


def test_editar_menu_and_the_label_text_box(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 4, 936, 140)            # Button1, selected
    app.menu("e")
    desk.key("Return")                              # Copiar
    app.menu("e")
    desk.key("Down", "Return")                      # Colar: Button2, one grid step off
    place_at(app, "Padrão", 4, 936, 300)            # Button3, selected
    app.menu("e")
    desk.key("Down", "Down", "Return")              # Remover
    place_at(app, "Padrão", 1, 936, 400)            # Label1
    # A double click on the label asks for its text.
    desk.click(*app.form_point(936 + 10, 400 + 6), repeat=2)
    app.activate(TEXT_BOX)
    desk.key("ctrl+a")
    desk.type("Nome do cliente")
    desk.key("Return")
    desk.wait_window_gone(TEXT_BOX)
    report = saved(app, "editar")
    s.check_equal(report.bounds("Button2")[:2], (940, 144), "the pasted copy of Button1")
    s.check(not report.has("Button3"), "Remover took Button3 away: %r" % report.order)
    s.check_equal(report.prop("Label1", "Caption"), "'Nome do cliente'", "the label's text")
    s.check(report.bounds("Label1")[2] > 60, "the label grew to its new text: %r" % (report.bounds("Label1"),))


def test_properties_edited_by_keyboard(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 4, 936, 140)            # Button1, shown in the property editor
    # A Boolean drop-down opened and chosen by keys; Tab goes on to the next row, Enabled.
    open_row(app, "Default")
    desk.key("alt+Down", "Down", "Return", "Tab", "alt+Down", "Up", "Return")
    # The font dialog from the Font row's button.
    x, _, width, _ = app.property_editor()
    row = open_row(app, "Font")
    desk.click(x + width - 12, row)
    app.activate(FONT_DIALOG)
    # The style by its list (Up and Down in the style's box move in it), then the size. Its
    # Portuguese labels share one accelerator ("Es&tilo da fonte", "&Tamanho"): Alt+T goes to the
    # style's box, the next Alt+T to the size's.
    desk.key("alt+t", "Down", "alt+t", "ctrl+a")
    desk.type("14")
    desk.key("Return")
    desk.wait_window_gone(FONT_DIALOG)
    place_at(app, "Padrão", 1, 936, 300)            # Label1
    open_row(app, "Alignment")                      # an enumeration's drop-down
    desk.key("alt+Down", "Down", "Down", "Return")
    app.set_property("Color", "255")                # a colour typed as a number
    app.set_property("Caption", "Total")
    report = saved(app, "keyboard")
    s.check_equal([report.prop("Button1", p) for p in ("Default", "Enabled", "ParentFont")],
                  ["True", "False", "False"], "Button1's Default, Enabled and ParentFont")
    # The style list's second entry: Italic for the fonts scripts/setup.sh installs, Bold for some.
    s.check(report.prop("Button1", "Font.Style") in ("[fsItalic]", "[fsBold]"),
            "the style chosen in the font dialog: %r" % report.prop("Button1", "Font.Style"))
    s.check(report.prop("Button1", "Font.Height") in (-18, -19),
            "a 14-point font: %r" % report.prop("Button1", "Font.Height"))
    s.check_equal([report.prop("Label1", p) for p in ("Alignment", "Color", "Caption")],
                  ["taCenter", "clRed", "'Total'"], "Label1's Alignment, Color and Caption")


def test_a_refused_name_gives_the_focus_back_to_the_property_editor(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 4, 936, 140)            # Button1
    place_at(app, "Padrão", 4, 936, 240)            # Button2, selected and shown
    app.set_property("Name", "Button1")
    # The error box has the application's title, as the main window has.
    desk.wait_for(lambda: len(desk.windows(MAIN_WINDOW)) == 2, "the error box")
    desk.key("Return")
    desk.wait_for(lambda: len(desk.windows(MAIN_WINDOW)) == 1, "the error box to close")
    desk.wait_active(app.PROPERTY_EDITOR)
    # Keys meant for the editor stay there: Delete must not take the selected button away.
    desk.key("Delete")
    app.set_property("Name", "Botao")
    app.activate()
    report = saved(app, "refused")
    s.check_equal(report.objects.get("Botao", {}).get("class"), "TButton", "the class of Botao")
    s.check_equal(report.bounds("Botao")[:2], (936, 240), "Botao is the second button")
    s.check(report.has("Button1"), "Button1 is still there: %r" % report.order)


def test_a_released_or_hidden_palette_button_places_nothing(s):
    app, desk = s.app, s.desktop
    app.start()
    # A second click on the pressed button releases it (a two-pixel step: no double click).
    button = app.palette_button("Padrão", 4)
    desk.click(*button)
    desk.click(button[0] + 2, button[1] + 1)
    desk.click(*app.form_point(1000, 400))
    # A button pressed on one tab counts for nothing once another tab is shown.
    desk.click(*app.palette_button("Padrão", 1))
    app.palette_button("Adicional", 0)              # shows the tab only
    desk.click(*app.form_point(1000, 480))
    # The palette is back on its Cursor buttons: a plain click places nothing either.
    desk.click(*app.palette_button("Padrão", 0))
    desk.click(*app.form_point(1000, 560))
    report = saved(app, "nothing")
    placed = [n for n in report.order if report.objects[n]["class"] in ("TButton", "TLabel")]
    s.check_equal(placed, [], "controls placed by released or hidden palette buttons")


# The property editor's "Campos" tab and its third entry (the demo query's fields, sorted:
# CIDADE, CODIGO, NOME, UF), from the editor's client area's top left.
FIELDS_TAB = (235, 13)
THIRD_FIELD = (40, 63)


def test_a_field_chosen_in_campos_places_a_bound_text(s):
    app, desk = s.app, s.desktop
    app.start()
    x, y, _, _ = app.property_editor()
    app.activate(app.PROPERTY_EDITOR)
    desk.click(x + FIELDS_TAB[0], y + FIELDS_TAB[1])
    desk.click(x + THIRD_FIELD[0], y + THIRD_FIELD[1])
    # The palette is armed: a click on the detail band places the bound text there.
    app.activate()
    desk.click(*app.form_point(463, 127))
    # The next placement is a plain one again.
    place_at(app, "Fortes Report", 22, 700, 122)
    report = saved(app, "campos")
    texts = [n for n in report.names_of_class("TRLDBText") if report.objects[n]["parent"] == "RLBand2"]
    s.check_equal(texts[-2:], ["RLDBtext5", "RLDBtext6"], "the texts placed on the detail band")
    s.check_equal([report.prop("RLDBtext5", p) for p in ("Left", "DataSource", "DataField")],
                  [308, "DataSource1", "'NOME'"], "the text bound to the chosen field")
    s.check_equal([report.prop("RLDBtext6", p) for p in ("DataSource", "DataField")], [None, None],
                  "the following placement, unbound")


def test_propriedades_of_the_menu_chooses_the_clicked_band(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 1, 936, 140)            # Label1, selected
    desk.key("Delete")                              # copied, then deleted
    app.activate(app.PROPERTY_EDITOR)
    desk.key("alt+F4")
    desk.wait_window_gone(app.PROPERTY_EDITOR)
    app.activate()
    # "Propriedades" of the header band's menu shows the editor on the band; "Desfazer" then
    # restores the label into the band it finds chosen there.
    designer_menu(app, (600, 80), "Down", "Return", closes=False)
    app.wait_window(app.PROPERTY_EDITOR)
    app.menu("e")
    desk.key("Down", "Down", "Down", "Return")      # Copiar, Colar, Remover, Desfazer
    report = saved(app, "propriedades")
    s.check_equal(report.objects.get("Label1", {}).get("parent"), "RLBand1", "where Desfazer put Label1")


def test_keys_reach_the_designer_after_its_right_button_menu(s):
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 4, 936, 240)            # Button1
    place_at(app, "Padrão", 4, 936, 300)            # Button2, the one selected
    designer_menu(app, (950, 310), "Escape")        # the menu given up
    desk.key("Delete")                              # Button2, without a click on the form first
    report = saved(app, "menukeys")
    s.check("Button2" not in report.objects and "Button1" in report.objects,
            "Delete after the right-button menu removed the selected Button2: %r" % report.order)


def test_a_band_moves_into_a_group_through_copy_and_paste(s):
    """In a report from the grouped model, whose group is filled by its two bands: Editar's Copiar
    on the footer band, Esc from a band of the group (which selects the group), then Editar's
    Colar. The copy is the group's third band, in sight: the group grows to hold it, and it takes
    the report's font as the band it was copied from does."""
    app, desk = s.app, s.desktop
    _readme_settings(app)
    _login(s)
    picker = _new_report_from_model(s)
    x, y, _, _ = desk.geometry(picker)
    desk.click(x + MODEL_LINE[0], y + MODEL_LINE[1], repeat=2)   # "Relatorio Agrupado.rqz"
    desk.wait_window_gone(MODELS)
    app.wait_window(app.PROPERTY_EDITOR)
    app.move_property_editor()
    app.activate()
    desk.move(*app.form_point(1016, 620))
    desk.click(*app.form_point(300, 168))           # the footer band, RLBand4, an empty spot
    app.menu("e")
    desk.key("Return")                              # Copiar
    desk.click(*app.form_point(830, 120))           # RLBand2, the group's first band
    desk.key("Escape")                              # its parent, the group, is selected instead
    app.menu("e")
    desk.key("Down", "Return")                      # Colar
    desk.screenshot("pasted")
    report = saved(app, "grouped")
    bands = [n for n in report.names_of_class("TRLBand") if report.objects[n]["parent"] == "RLGroup1"]
    s.check_equal(len(bands), 3, "bands of the group after the paste (%r)" % bands)
    pasted = [n for n in bands if n not in ("RLBand2", "RLBand3")]
    if pasted:
        infos = [n for n in report.names_of_class("TRLSystemInfo") if report.objects[n]["parent"] == pasted[0]]
        s.check_equal(len(infos), 1, "the page number of the copied footer in the pasted band")
        s.check_equal(report.prop(pasted[0], "Font.Name"), None,
                      "the pasted band takes the report's font, as the copied one does")
    s.check_equal(report.prop("RLGroup1", "Height"), 72, "the group's height, grown to hold its three bands")
    app.close_report()
    desk.wait_window_gone(app.PROPERTY_EDITOR)
    app.menu("a", "s")                              # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_a_band_placed_on_a_band_lies_along_its_top(s):
    app = s.app
    app.start()
    app.place("Fortes Report", 2, 830, 105)         # a band, clicked on the header band
    report = saved(app, "nested")
    nested = [n for n in report.names_of_class("TRLBand") if report.objects[n]["parent"] == "RLBand1"]
    s.check_equal(len(nested), 1, "bands placed into the header band (%r)" % nested)
    if nested:
        s.check_equal((report.prop(nested[0], "Left", 0), report.prop(nested[0], "Top", 0),
                       report.prop(nested[0], "Width")), (0, 0, 718),
                      "the placed band's Left, Top and Width in the header band")


def test_a_pasted_panel_keeps_its_label_in_place(s):
    """A copy of a panel pasted beside it moves one grid step as a whole; the label inside keeps
    its place in the copy."""
    app, desk = s.app, s.desktop
    app.start()
    place_at(app, "Padrão", 12, 936, 140)           # Panel1, 185 x 41
    place_at(app, "Padrão", 1, 936 + 8, 140 + 12)   # Label1 inside it, at (8, 12)
    desk.key("Escape")                              # the panel, the label's parent, selected
    desk.key("ctrl+c", "ctrl+v")                    # Panel2 with Label2, one grid step off
    report = saved(app, "panels")
    s.check_equal(report.bounds("Panel2")[:2], (940, 144), "the pasted panel's place")
    s.check_equal(report.objects.get("Label2", {}).get("parent"), "Panel2", "the pasted label's parent")
    s.check_equal(report.bounds("Label2")[:2], (8, 12), "the pasted label's place in the pasted panel")


def test_bands_placed_low_take_their_place_by_kind(s):
    """Bands placed below the report's last band stand where the report prints them: a group
    after the header band and before the detail band, a new detail band before the footer band,
    and that band, made a title, right after the header band."""
    app = s.app
    app.start()
    app.place("Fortes Report", 4, 700, 400)         # RLGroup1, below the footer band
    app.place("Fortes Report", 2, 700, 500)         # RLBand4, a detail band, further below
    app.set_property("BandType", "btTitle")
    report = saved(app, "band-order")
    stacked = sorted((report.prop(n, "Top", 0), n) for n in report.order
                     if report.objects[n]["parent"] == "RLReport1"
                     and report.objects[n]["class"] in ("TRLBand", "TRLGroup"))
    s.check_equal([n for _, n in stacked], ["RLBand1", "RLBand4", "RLGroup1", "RLBand2", "RLBand3"],
                  "the report's bands from the top: header, title, group, detail, footer (%r)" % stacked)
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")

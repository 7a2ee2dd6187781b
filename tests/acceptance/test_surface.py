"""The design surface under the real mouse and keyboard: grab handles, selection, dragging, a box
raised by a click, a form taller than its window."""

import os

BUTTON = (75, 25)
# The parameters list the palette places: yellow, 121 x 97.
PARAMETERS = ("Dados Acesso", 7)
LIST = (121, 97)
YELLOW = (255, 255, 0)
# A spot of the report form's own area that nothing covers (right of the report page).
EMPTY = (1016, 620)
# The centre of the error box's button, from the box's bottom right corner.
BOX_BUTTON = (60, 25)


def handle_centre(position, left, top, width, height):
    """The centre of grab handle 0..7 of a control with these bounds (5 x 5 handles placed as
    the designer places them: corners and edge midpoints, 2 pixels outside)."""
    mid_x = left + (width - 5) // 2 + 2
    mid_y = top + (height - 5) // 2 + 2
    right, bottom = left + width - 1, top + height - 1
    return [(left, top), (mid_x, top), (right, top), (right, mid_y),
            (right, bottom), (mid_x, bottom), (left, bottom), (left, mid_y)][position]


def place_button(app, left, top):
    """Places a button whose Left and Top become exactly (left, top): a click snaps to
    (x - 3) div 4 * 4."""
    app.place("Padrão", 4, left + 3, top + 3)


def test_resize_by_each_handle(s):
    app, desk = s.app, s.desktop
    app.start()
    # One button per handle, each dragged by a whole number of grid steps (4 pixels), so that
    # snapping keeps the delta. Corners keep the 3 : 1 ratio of the 75 x 25 button.
    cases = [  # handle, delta, expected bounds relative to (L, T, 75, 25)
        (0, (-8, -4), (-8, -3, 83, 28)),
        (1, (0, -8), (0, -8, 75, 33)),
        (2, (8, -4), (0, -3, 83, 28)),
        (3, (8, 0), (0, 0, 83, 25)),
        (4, (8, 4), (0, 0, 83, 28)),
        (5, (0, 8), (0, 0, 75, 33)),
        (6, (-8, 4), (-8, 0, 83, 28)),
        (7, (-8, 0), (-8, 0, 83, 25)),
    ]
    # One column right of the report page: the form's area there is about 120 pixels wide.
    places = [(940, 140 + 56 * i) for i in range(len(cases))]
    for left, top in places:
        place_button(app, left, top)
    for (handle, (dx, dy), _), (left, top) in zip(cases, places):
        # A click selects the button alone; its handles show.
        desk.click(*app.form_point(left + 37, top + 12))
        start = app.form_point(*handle_centre(handle, left, top, *BUTTON))
        desk.drag(start, (start[0] + dx, start[1] + dy))
    # A click elsewhere must not throw a size away.
    desk.click(*app.form_point(EMPTY[0], EMPTY[1]))
    path = os.path.join(app.reports_dir, "handles.qvx")
    app.save_as(path)
    report = app.read_report(path)
    for i, ((handle, _, (el, et, ew, eh)), (left, top)) in enumerate(zip(cases, places)):
        s.check_equal(report.bounds("Button%d" % (i + 1), BUTTON),
                      (left + el, top + et, ew, eh), "bounds after dragging handle %d" % handle)


def test_move_and_multiple_selection(s):
    app, desk = s.app, s.desktop
    app.start()
    place_button(app, 936, 152)     # Button1
    place_button(app, 936, 232)     # Button2
    place_button(app, 936, 440)     # Button3, never selected below
    b1 = lambda: app.form_point(936 + 37, 152 + 12)
    # A drag snaps to the grid of 4: (10, 6) rounds to (8, 8) (halves to the even step).
    desk.drag(b1(), (b1()[0] + 10, b1()[1] + 6))
    report = app.read_report(save(app, "moved"))
    s.check_equal(report.bounds("Button1")[:2], (944, 160), "Button1 after a drag by (10, 6)")

    # Shift+click adds Button2; dragging Button1 then moves both.
    desk.click(*app.form_point(944 + 37, 160 + 12))
    desk.click(*app.form_point(936 + 20, 232 + 12), modifiers=["shift"])
    start = app.form_point(944 + 37, 160 + 12)
    desk.drag(start, (start[0] - 16, start[1] + 32))
    # Band selection from the empty form beside both, then Ctrl+Right twice moves both twice.
    desk.click(*app.form_point(*EMPTY))
    desk.drag(app.form_point(1020, 180), app.form_point(915, 300))
    desk.key("ctrl+Right", "ctrl+Right")
    # Dragging the second of the band-selected pair moves the pair.
    start = app.form_point(922 + 37, 264 + 12)
    desk.drag(start, (start[0], start[1] + 40))
    report = app.read_report(save(app, "multiple"))
    s.check_equal(report.bounds("Button1")[:2], (944 - 16 + 2, 160 + 32 + 40),
                  "Button1 after the shift-click drag, two nudges and the pair's drag")
    s.check_equal(report.bounds("Button2")[:2], (936 - 16 + 2, 232 + 32 + 40),
                  "Button2 after the shift-click drag, two nudges and the pair's drag")
    s.check_equal(report.bounds("Button3")[:2], (936, 440), "Button3, never selected")


def test_a_click_on_the_inactive_form_only_activates_it(s):
    app, desk = s.app, s.desktop
    app.start()
    place_button(app, 936, 152)
    desk.click(*app.form_point(*EMPTY))             # nothing selected
    # The property editor takes the focus; the next click on the button only activates the form.
    x, y, width, _ = app.property_editor()
    desk.click(x + width // 2, y + 13)
    desk.wait_active(r"^Editor de Propriedades")
    desk.click(*app.form_point(936 + 37, 152 + 12))
    desk.wait_for(lambda: desk.xdo("getactivewindow", check=False).strip() == str(app.main_window()),
                  "the main window to be active")
    desk.key("ctrl+Right")                           # nothing selected: nothing moves
    # Now a click selects (away from the first spot, so it is no double click).
    desk.click(*app.form_point(936 + 12, 152 + 12))
    desk.key("ctrl+Right")
    report = app.read_report(save(app, "activation"))
    s.check_equal(report.bounds("Button1")[:2], (937, 152),
                  "Button1 after a nudge following the activating click and one after a real click")


def saved(app, name):
    return app.read_report(save(app, name))


def save(app, name):
    path = os.path.join(app.reports_dir, name + ".qvx")
    app.save_as(path)
    return path


def test_a_form_taller_than_its_window_scrolls(s):
    app, desk = s.app, s.desktop
    app.start()
    # The yellow parameters list is the landmark that tells how far the form is scrolled.
    app.place(PARAMETERS[0], PARAMETERS[1], 936 + 3, 600 + 3)    # _Parametros at (936, 600)
    frame = -app.find_form_scroll(940, 600, YELLOW, "the yellow list at Top 600")[1]
    app.form_scroll = (0, 0)
    # Moved by its Top where the window does not reach, it is out of sight until the wheel
    # scrolls the form to its end.
    app.set_property("Top", "1200")
    app.activate()
    app.scroll_form(12)
    app.find_form_scroll(940, 1200 + frame, YELLOW, "the list at Top 1200 after the wheel")
    desk.screenshot("scrolled")
    # The lower part of the report page is reached: a label placed there goes on the page.
    app.place("Fortes Report", 6, 500, 1100)
    # The list is selected, sized by its top handle and moved, all at what the screen shows.
    desk.click(*app.form_point(990, 1240))
    top = app.form_point(*handle_centre(1, 936, 1200, *LIST))
    desk.drag(top, (top[0], top[1] - 8))
    body = app.form_point(990, 1240)
    desk.drag(body, (body[0] - 40, body[1]))
    report = saved(app, "scrolled")
    s.check_equal(report.bounds("_Parametros", LIST), (896, 1192, 121, 97 + 8),
                  "the list after its top handle went up 8 and the list left 40")
    # The model's header holds RLLabel1 to RLLabel5; the new one goes on the page itself.
    s.check_equal(report.objects.get("RLLabel6", {}).get("parent"), "RLReport1", "the new label's parent")
    # The click at form (500, 1100) is (388, 1068) in the page, snapped as (v - 3) div 4 * 4.
    s.check_equal(report.bounds("RLLabel6")[:2], (384, 1064), "the label on the page's lower part")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def raise_name_box(app):
    """Places a second parameters list, which cannot take the name: the click that places it
    raises a box. Returns the box's window id."""
    desk = app.desktop
    known = desk.visible_ids()
    app.place(PARAMETERS[0], PARAMETERS[1], 939, 503)
    def box():
        return [w for w, t in desk.windows() if w not in known and w != app.main_window()
                and "Editor de Propriedades" not in t]
    return desk.wait_for(box, "the box about the name in use")[0]


def test_a_box_raised_by_a_click_leaves_the_mouse_free(s):
    app, desk = s.app, s.desktop
    app.start()
    place_button(app, 936, 152)                                  # Button1
    app.place(PARAMETERS[0], PARAMETERS[1], 939, 403)            # _Parametros
    # The box closed by the keyboard: no drag of the press outlives it (no band follows the
    # pointer, nothing holds the mouse), so the palette and the form take the next clicks.
    box = raise_name_box(app)
    desk.screenshot("box")
    desk.xdo("windowactivate", "--sync", box, check=False)
    desk.key("Return")
    desk.wait_for(lambda: box not in [w for w, _ in desk.windows()], "the box to close by Return")
    desk.move(*app.form_point(1100, 300))
    desk.move(*app.form_point(1120, 560))
    place_button(app, 936, 240)                                  # Button2
    # A click on the form's empty area brings no box back: the failed placement disarmed the
    # palette. The preview area then places (no "class not found").
    desk.click(*app.form_point(*EMPTY))
    app.place("Fortes Report", 20, 1003, 303)
    # The box takes a click of the mouse on its button.
    box = raise_name_box(app)
    x, y, width, height = desk.geometry(box)
    desk.click(x + width - BOX_BUTTON[0], y + height - BOX_BUTTON[1])
    desk.wait_for(lambda: box not in [w for w, _ in desk.windows()], "the box to close on a click")
    report = saved(app, "boxed")
    s.check_equal(report.bounds("Button1")[:2], (936, 152), "Button1, never dragged")
    s.check_equal(report.bounds("Button2")[:2], (936, 240), "Button2, placed after the box")
    s.check_equal(report.names_of_class("TListBox"), ["_Parametros"], "one parameters list")
    s.check_equal(report.objects.get("RLPreview1", {}).get("class"), "TRLPreview", "the placed preview area")
    icon_hints = [report.prop(n, "Hint") for n in report.names_of_class("TSpeedButton")]
    s.check("'RLPreview1'" in icon_hints, "an icon stands for the preview area: %r" % icon_hints)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


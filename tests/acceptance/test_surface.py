"""The design surface under the real mouse and keyboard: grab handles, selection, dragging."""

import os

BUTTON = (75, 25)
# A spot of the report form's own area that nothing covers (right of the report page).
EMPTY = (1016, 620)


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


def save(app, name):
    path = os.path.join(app.reports_dir, name + ".qvx")
    app.save_as(path)
    return path

"""A data chart with real input: placed from the palette, its editor opened by a double click, a
series bound to the report's query by mouse and keyboard, saved, the editor's Cancel keeping what
it had, and the report run to its preview with the chart on it."""

import os

from test_firstrun import close_preview, wait_preview
from test_run import model_report

CHART_EDITOR = r"^Editando DBChart1$"
# Places in the chart editor, in its client coordinates at the suite's fonts.
ADD_SERIES = (162, 57)
DELETE_SERIES = (162, 84)
DATASET_BOX = (436, 332)
VALUE_FIELD_BOX = (436, 360)
LABEL_FIELD_BOX = (436, 388)
OK_BUTTON = (422, 437)


def series(report, chart="DBChart1"):
    """The text of a chart's SeriesList as saved, without blanks at the lines' ends."""
    text = report.text
    start = text.find("object %s:" % chart)
    if start < 0 or "SeriesList = <" not in text[start:]:
        return None
    body = text[text.index("SeriesList = <", start):]
    return [line.strip() for line in body[:body.index("end>") + 4].splitlines()]


def open_chart_editor(s):
    app = s.app
    app.activate()
    s.desktop.click(*app.form_point(960, 170), repeat=2)     # a double click runs the editor
    wid = app.activate(CHART_EDITOR)
    x, y, _, _ = s.desktop.geometry(wid)
    return lambda place: s.desktop.click(x + place[0], y + place[1])


def test_a_series_bound_to_a_query_is_saved_and_the_report_runs(s):
    app, desk = s.app, s.desktop
    path = model_report(s, "grafico.qvx")          # its query ZQuery1 lists the clients
    app.start(app.demo_arguments() + ["grafico.qvx"])
    app.activate()
    app.place("Dados Controle", 14, 923, 131)       # DBChart1
    click = open_chart_editor(s)
    click(ADD_SERIES)
    click(DATASET_BOX)
    desk.type("Z")                                  # ZQuery1 in the open list
    desk.key("Return")
    click(VALUE_FIELD_BOX)
    desk.key("ctrl+a")
    desk.type("CODIGO")
    click(LABEL_FIELD_BOX)
    desk.key("ctrl+a")
    desk.type("NOME")
    desk.screenshot("series")
    click(OK_BUTTON)
    desk.wait_window_gone(CHART_EDITOR)
    app.save(path)
    bound = series(app.read_report(path))
    s.check_equal(bound, ["SeriesList = <", "item", "Title = 'Series1'", "DataSource = ZQuery1",
                          "XLabelsSource = 'NOME'", "YValuesSource = 'CODIGO'", "end>"],
                  "the chart's series as saved")

    # The series deleted and the editor cancelled (Esc): the series stays.
    click = open_chart_editor(s)
    click(DELETE_SERIES)
    desk.key("Escape")
    desk.wait_window_gone(CHART_EDITOR)
    app.save(path)
    s.check_equal(series(app.read_report(path)), bound, "the series after Excluir and Cancelar")

    # The report runs to its preview with the chart on its form, and the design goes on after.
    app.activate()
    app.click_toolbar("executa")
    preview = wait_preview(s)
    desk.screenshot("preview")
    close_preview(s, preview)
    desk.wait_for(lambda: desk.windows(r"grafico\.qvx$"), "the report open for design again")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status")

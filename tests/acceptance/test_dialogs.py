"""Dialogs around a new report, with real input: the model picker of "Apartir de um Modelo" (closed
without a choice, then a model chosen by a double click), the parameter definitions edited through
"Editar Parametros" and asked for by the run, the fields editor's "Novo Campo..." with a refused
and an accepted entry, and the About box."""

import os
import re

from test_firstrun import activate_id, close_preview, wait_preview
from test_readme_start import _login, _readme_settings
from test_run import model_report, new_window, open_fields_editor, pdf_text, popup_on, save_from_preview

MODELS = r"^Modelos Disponíveis$"
PARAMETERS = r"^Parametros Disponiveis$"
ADD_PARAMETER = r"^Adicionar Parametro$"
NEW_FIELD = r"^Novo Campo$"
ABOUT = r"^Sobre$"
# The picker's list: the models in name order, one line every 14 pixels from the top of its client
# area; "Relatorio Agrupado.rqz" is the second.
MODEL_LINE = (60, 9 + 14)
# The parameter dialog's navigator "+" (insert) and its "Tipo" box, in its client coordinates.
PARAMETER_INSERT = (27, 21)
PARAMETER_TYPE = (175, 50)
# The new-field dialog: "Nome do Campo" and the "Calculado" button, in its client coordinates.
FIELD_NAME = (110, 46)
FIELD_CALCULATED = (155, 146)


def _new_report_from_model(s):
    """Arquivo > Novo Relatório > Apartir de um Modelo; returns the picker."""
    s.app.menu("a", "n")
    s.desktop.key("Down", "Return")
    return s.app.activate(MODELS)


def test_model_picker_closed_then_a_model_double_clicked(s):
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    _login(s)

    # Closed by its close box without a choice: the bare report of the report form's own design.
    _new_report_from_model(s)
    desktop.screenshot("picker")
    desktop.key("alt+F4")
    desktop.wait_window_gone(MODELS)
    app.wait_window(app.PROPERTY_EDITOR)
    bare = os.path.join(app.reports_dir, "vazio.qvx")
    app.save_as(bare)
    report = app.read_report(bare)
    s.check_equal(report.order[0], "FormForma", "the bare report's design name")
    s.check(not report.has("ZQuery1"), "the bare report has no query of a model")
    app.close_report()
    desktop.wait_for(lambda: "vazio.qvx" not in app.main_title(), "the report to close")

    # A double click on "Relatorio Agrupado.rqz" starts the new report from it.
    picker = _new_report_from_model(s)
    x, y, _, _ = desktop.geometry(picker)
    desktop.click(x + MODEL_LINE[0], y + MODEL_LINE[1], repeat=2)
    desktop.wait_window_gone(MODELS)
    app.wait_window(app.PROPERTY_EDITOR)
    app.move_property_editor()
    desktop.screenshot("from-model")
    path = os.path.join(app.reports_dir, "agrupado.qvx")
    app.save_as(path)
    report = app.read_report(path)
    s.check(report.names_of_class("TRLGroup"), "the model's group band is in the new report")
    s.check("Produtos por Categoria" in report.text, "the model's title is in the new report")
    app.close_report()
    desktop.wait_for(lambda: "agrupado.qvx" not in app.main_title(), "the report to close")
    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_model_picker_is_given_up_with_esc(s):
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    _login(s)
    _new_report_from_model(s)
    desktop.key("Escape")
    desktop.wait_window_gone(MODELS)
    # Without a choice the new report is the bare one, as after the close box.
    app.wait_window(app.PROPERTY_EDITOR)
    app.close_report()
    desktop.wait_window_gone(app.PROPERTY_EDITOR)
    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_parameter_defined_in_its_windows_is_asked_by_the_run(s):
    app, desktop = s.app, s.desktop
    path = model_report(s, "porestado.qvx", parameters=True, definitions=False)
    app.start(app.demo_arguments() + ["porestado.qvx"])
    app.activate()
    # The parameters list box from the palette, then "Editar Parametros" of its right-button menu.
    app.place("Dados Acesso", 7, 923, 400)
    app.activate()
    popup_on(s, app.form_point(940, 420), 1)
    app.activate(PARAMETERS)
    desktop.key("alt+e")               # "&Editar/Adicionar"
    dialog = app.activate(ADD_PARAMETER)
    x, y, _, _ = desktop.geometry(dialog)
    desktop.click(x + PARAMETER_INSERT[0], y + PARAMETER_INSERT[1])
    desktop.click(x + PARAMETER_TYPE[0], y + PARAMETER_TYPE[1])
    desktop.type("string")
    desktop.key("Tab")
    desktop.type("uf")                 # stored in upper case
    desktop.key("Tab")
    desktop.type("estado")
    desktop.screenshot("definition")
    desktop.key("alt+o")
    desktop.wait_window_gone(ADD_PARAMETER)
    app.activate(PARAMETERS)
    desktop.key("alt+f")               # "&Fechar" writes the definitions back into the list box
    desktop.wait_window_gone(PARAMETERS)
    app.save(path)
    text = re.sub(r"'\s*\+\s*\n\s*'", "", app.read_report(path).text)
    s.check(re.search(r'<ROW [^>]*Nome="UF" Descricao="ESTADO" Tipo="STRING"', text),
            "the saved _Parametros holds the definition of UF")

    # The run asks for UF; the query lists the clients of the state typed.
    app.activate()
    known = set(w for w, _ in desktop.windows())
    app.click_toolbar("executa")
    new_window(s, known, "the parameter values dialog")
    desktop.screenshot("values")
    desktop.type("RJ")
    desktop.key("Tab", "space")
    preview = wait_preview(s)
    pdf = os.path.join(s.workdir, "rj.pdf")
    save_from_preview(s, preview, pdf)
    states = set(line.split()[-1] for line in pdf_text(s, pdf).splitlines()
                 if line.strip() and line.split()[0].isdigit())
    s.check_equal(states, {"RJ"}, "the states of the clients listed")
    close_preview(s, preview)
    desktop.wait_for(lambda: desktop.windows(r"porestado"), "the report open for design again")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def test_new_field_refuses_a_missing_name_then_adds_a_calculated_field(s):
    app, desktop = s.app, s.desktop
    app.start()
    _, fields, in_list = open_fields_editor(s)
    popup_on(s, in_list, 2)            # "Novo Campo..."
    dialog = app.activate(NEW_FIELD)

    # OK with no name: the message, and the dialog stays open for the correction.
    known = set(w for w, _ in desktop.windows())
    desktop.key("alt+o")
    message = new_window(s, known, "the message of the missing name")
    desktop.screenshot("missing-name")
    desktop.key("Return")
    desktop.wait_for(lambda: message not in [w for w, _ in desktop.windows()], "the message to close")
    s.check(desktop.windows(NEW_FIELD), "the dialog stays open after the refusal")

    activate_id(s, dialog)
    x, y, _, _ = desktop.geometry(dialog)
    desktop.click(x + FIELD_NAME[0], y + FIELD_NAME[1])
    desktop.type("TOTAL")              # the component name follows: ZQuery1TOTAL
    desktop.key("Tab", "Tab", "Down", "Down", "Down")   # "Formato": ftFloat, the third
    desktop.click(x + FIELD_CALCULATED[0], y + FIELD_CALCULATED[1])
    desktop.screenshot("new-field")
    desktop.key("alt+o")
    desktop.wait_window_gone(NEW_FIELD)
    activate_id(s, fields)
    desktop.key("alt+F4")
    desktop.wait_window_gone(r"^ZQuery1$")

    path = os.path.join(app.reports_dir, "calculado.qvx")
    app.save_as(path)
    report = app.read_report(path)
    s.check_equal(report.objects.get("ZQuery1TOTAL", {}).get("class"), "TFloatField", "the new field's class")
    s.check_equal(report.prop("ZQuery1TOTAL", "FieldKind"), "fkCalculated", "the new field's kind")
    s.check_equal(report.prop("ZQuery1TOTAL", "FieldName"), "'TOTAL'", "the new field's name")
    s.check_equal(report.objects["ZQuery1TOTAL"]["parent"], "ZQuery1", "the new field belongs to the query")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def test_about_box_closes_by_its_button_and_by_its_close_box(s):
    app, desktop = s.app, s.desktop
    app.start()
    app.menu("question", "s")          # ? > Sobre...
    about = app.activate(ABOUT)
    desktop.screenshot("about")
    _, _, width, height = desktop.geometry(about)
    s.check_equal((width, height), (560, 330), "the About box's client size")
    desktop.key("Return")              # "&Ok" is the default button
    desktop.wait_window_gone(ABOUT)
    app.menu("question", "s")
    app.activate(ABOUT)
    desktop.key("alt+F4")
    desktop.wait_window_gone(ABOUT)
    s.check(app.proc.poll() is None, "the program runs on after the About box")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

"""The report's life cycle with real input: place, save, close, reopen; a save on close that is
cancelled, "Salvar Relatório Como..." after a start that opened a report, the backups of two
reports whose names differ in case, and a start without its users file."""

import os
import shutil

from desktop import CaseFailure
from tessary import MAIN_WINDOW, SAVE_DIALOG


# A button's size as placed: the class default, which the stream leaves out.
BUTTON_SIZE = (75, 25)


def test_save_and_reopen(s):
    app = s.app
    app.start()
    # A label and a button on the form's own area, right of the report page (which ends near x 905).
    app.place("Padrão", 1, 923, 131)     # TLabel
    app.place("Padrão", 4, 923, 191)     # TButton
    path = os.path.join(app.reports_dir, "lifecycle.qvx")
    app.save_as(path)
    report = app.read_report(path)
    s.check_equal(report.bounds("Label1")[:2], (920, 128), "Label1's place (a click snaps to (x - 3) div 4 * 4)")
    s.check_equal(report.bounds("Button1", BUTTON_SIZE), (920, 188, 75, 25), "Button1's bounds")
    s.check_equal(report.prop("Label1", "Caption"), "'Label1'", "Label1's caption")

    # Closing the report of a start with connection arguments ends the program.
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")

    # The eighth argument opens the saved report for editing; saved again it holds the same.
    app.start(app.demo_arguments() + ["lifecycle.qvx"])
    s.desktop.wait_for(lambda: "lifecycle.qvx" in app.main_title(),
                       "the main window to name the open report")
    # The property editor, shown before the main window on this start, is still above it.
    editor, order = app.wait_window(app.PROPERTY_EDITOR), s.desktop.stacking()
    s.check(order.index(editor) > order.index(app.main_window()),
            "the property editor is stacked above the main window: %r" % order)
    app.save(path)
    s.check_equal(app.read_report(path).bounds("Button1", BUTTON_SIZE), (920, 188, 75, 25),
                  "Button1's bounds after reopening")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the reopened report")
    s.check(not s.desktop.windows("Tessary"), "no window of the program is left")


QUESTION_BOX = r"^\?$"


def test_a_cancelled_save_on_close_keeps_the_report_open(s):
    app, desk = s.app, s.desktop
    app.start()
    app.place("Padrão", 1, 923, 131)            # a change: closing asks to save it
    title = app.main_title()
    app.close_report()
    app.activate(QUESTION_BOX)
    desk.key("Return")                          # "Sim": save first
    app.activate(SAVE_DIALOG)
    desk.key("Escape")                          # ... and cancel the save
    desk.wait_window_gone(SAVE_DIALOG)
    s.check(app.proc.poll() is None, "the program still runs after the cancelled save")
    s.check_equal(app.main_title(), title, "the main window's caption")
    # The report stays inside the main window: no window of its own over the menus.
    s.check_equal(report_windows(s), [], "windows of the report form outside the main window")
    # The report is still open and whole: saved now, it holds the label; closed, nothing is asked.
    path = os.path.join(app.reports_dir, "kept.qvx")
    app.save_as(path)
    s.check(app.read_report(path).has("Label1"), "the label is in the report saved after the cancel")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the saved report")


def test_a_modal_window_stays_above_the_property_editor(s):
    app, desk = s.app, s.desktop
    app.start()
    editor = app.wait_window(app.PROPERTY_EDITOR)
    app.move_property_editor((450, 320))        # where the save dialog opens
    app.menu("a", "c")                          # Salvar Relatório Como...
    dialog = app.wait_window(SAVE_DIALOG)
    def dialog_on_top():
        order = desk.stacking()
        return dialog in order and editor in order and order.index(dialog) > order.index(editor)
    desk.wait_for(dialog_on_top, "the save dialog to be stacked above the property editor",
                  timeout=5)
    app.activate(SAVE_DIALOG)
    desk.key("Escape")
    desk.wait_window_gone(SAVE_DIALOG)


def test_place_from_each_palette_page(s):
    app = s.app
    app.start()
    cases = [  # tab, button index, class, form point (None: the header band)
        ("Padrão", 4, "TButton", (936, 140)),
        ("Adicional", 1, "TBitBtn", (936, 192)),
        ("Win32", 2, "TUpDown", (936, 244)),
        ("Dados Acesso", 5, "TZQuery", (936, 296)),
        ("Dados Controle", 3, "TDBText", (936, 348)),
        ("Quarvelin", 4, "TBotaoActivePage", (936, 400)),
        ("Fortes Report", 6, "TRLLabel", None),
        ("Scripter Studio", 1, "TatPascalFormScripter", (936, 452)),
        ("Dialogos", 1, "TOpenDialog", (936, 504)),
    ]
    for tab, index, _, point in cases:
        x, y = point if point else (600, 80)
        app.place(tab, index, x + 3, y + 3)
    path = os.path.join(app.reports_dir, "palette.qvx")
    app.save_as(path)
    report = app.read_report(path)
    for tab, _, cls, point in cases:
        names = [n for n in report.names_of_class(cls) if report.objects[n]["parent"] == report.order[0]
                 or cls == "TRLLabel"]
        s.check(names, "nothing of class %s placed from the page %s" % (cls, tab))
        name = names[-1]
        if point and cls not in ("TZQuery", "TatPascalFormScripter", "TOpenDialog"):
            s.check_equal(report.bounds(name)[:2], point, "where %s (%s) was placed" % (name, tab))
    band_labels = [n for n in report.names_of_class("TRLLabel") if report.objects[n]["parent"] == "RLBand1"]
    s.check(len(band_labels) == 6, "the new RLLabel went into the header band: %r" % band_labels)


def report_windows(s):
    """Windows of the report form itself (its caption is "Forma"): none while it is inside the main
    window, as an MDI child has no window of its own."""
    return [title for _, title in s.desktop.windows(r"^Forma$")]


def test_saving_a_report_leaves_the_backup_of_another_report_alone(s):
    """caso.qvx and CASO.qvx are two reports here: saving the first twice makes its backup
    caso.bak and leaves CASO.bak, the other report's backup, as it was."""
    app = s.app
    others = os.path.join(app.reports_dir, "CASO.bak")
    with open(others, "wb") as f:
        f.write(b"the backup of CASO.qvx")
    app.start()
    app.place("Padrão", 1, 923, 131)            # Label1
    path = os.path.join(app.reports_dir, "caso.qvx")
    app.save_as(path)
    app.save(path)                              # the second save makes the backup caso.bak
    app.wait_file(os.path.join(app.reports_dir, "caso.bak"))
    s.check(os.path.exists(others), "CASO.bak is still there")
    if os.path.exists(others):
        with open(others, "rb") as f:
            s.check_equal(f.read(), b"the backup of CASO.qvx", "CASO.bak's content")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_save_as_after_a_start_that_opened_a_report(s):
    """The eighth argument opens a report for editing; "Salvar Relatório Como..." then saves it
    under another name."""
    app = s.app
    model = os.path.join(app.build_dir, "src", "app", "Modelos", "Lista Simples.rqz")
    shutil.copyfile(model, os.path.join(app.reports_dir, "oito.qvx"))
    app.start(app.demo_arguments() + ["oito.qvx"])
    s.desktop.wait_for(lambda: "oito.qvx" in app.main_title(), "the main window to name the open report")
    copy = os.path.join(app.reports_dir, "copia.qvx")
    app.save_as(copy)
    s.check(app.read_report(copy).has("RLReport1"), "the copy holds the report")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def program_boxes(desk):
    """The message boxes, titled as the program is: its windows of that title other than the main
    window, which fills the screen."""
    return [w for w, _ in desk.windows(MAIN_WINDOW) if desk.geometry(w)[2] < 900]


def test_a_missing_users_file_is_told_once(s):
    app, desk = s.app, s.desktop
    os.remove(os.path.join(app.program_dir, "tessary.cds"))
    app.start(wait_for=None)
    # The box comes while the windows are made; answered, the start goes on to the new report
    # and its property editor, with no second box about the same file between.
    boxes = desk.wait_for(lambda: program_boxes(desk), "the error box about the users file")
    desk.screenshot("users-file-missing")
    s.check_equal(len(boxes), 1, "boxes at once")
    desk.xdo("windowactivate", "--sync", boxes[0], check=False)
    desk.key("Return")
    app.wait_window(app.PROPERTY_EDITOR)
    s.check_equal(program_boxes(desk), [], "boxes after the first was answered")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


# The save dialog in its detail view, in its client coordinates: the "Tipo" column and the
# middle of the first two rows of files.
TYPE_COLUMN = (445, 495)
FILE_ROWS = (70, 88)


def test_the_save_dialog_shows_reports_as_one_type(s):
    """A report file and a text file named as a report are both reports in the save dialog: the
    type the dialog shows comes from the file's name, not from what its first bytes look like
    (a report's begin like a JPEG picture's)."""
    app, desk = s.app, s.desktop
    model = os.path.join(app.build_dir, "src", "app", "Modelos", "Lista Simples.rqz")
    shutil.copyfile(model, os.path.join(app.reports_dir, "zeta.qvx"))
    with open(os.path.join(app.reports_dir, "alfa.qvx"), "w") as f:
        f.write("texto\n")
    app.start()
    app.menu("a", "c")                          # Salvar Relatório Como...
    dialog = app.activate(SAVE_DIALOG)
    desk.key("ctrl+a")
    desk.type(app.reports_dir + "/")            # the reports folder: alfa.qvx, then zeta.qvx
    desk.key("Return")
    x, y, _, _ = desk.geometry(dialog)
    def cells():
        look = desk.pixels("types")
        return [[look(x + xx, y + row + dy) for xx in range(*TYPE_COLUMN) for dy in range(-5, 6)]
                for row in FILE_ROWS]
    first, second = desk.wait_for(lambda: (lambda c: c if c[0] != c[0][:1] * len(c[0]) else None)(cells()),
                                  "the files' types in the dialog")
    s.check(first == second, "the two reports' types are shown alike (screenshot types.png)")
    # Esc closes the list of names the typed folder opened, then the dialog.
    for _ in range(3):
        if not desk.windows(SAVE_DIALOG):
            break
        desk.key("Escape")
        try:
            desk.wait_window_gone(SAVE_DIALOG, timeout=3)
        except CaseFailure:
            pass
    desk.wait_window_gone(SAVE_DIALOG)
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def test_the_save_question_is_answered_by_its_underlined_letters(s):
    """The question on closing a changed report takes "n" for "&Não" and "s" for "&Sim", as its
    buttons' underlined letters say, while the focus is on a button."""
    from test_run import model_report
    app, desk = s.app, s.desktop
    path = model_report(s, "letras.qvx")
    for letter, saved in (("n", False), ("s", True)):
        app.start(app.demo_arguments() + ["letras.qvx"])
        app.place("Padrão", 1, 923, 131)        # Label1: a change
        app.close_report()
        app.activate(QUESTION_BOX)
        desk.key(letter)
        # The start opened the report with connection arguments: its close ends the program.
        s.check_equal(app.wait_exit(), 0, "exit status after answering %r" % letter)
        s.check_equal(app.read_report(path).has("Label1"), saved, "Label1 saved after %r" % letter)

"""The report's life cycle with real input: place, save, close, reopen."""

import os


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
    s.check("lifecycle.qvx" in app.main_title(), "the main window names the open report")
    app.save(path)
    s.check_equal(app.read_report(path).bounds("Button1", BUTTON_SIZE), (920, 188, 75, 25),
                  "Button1's bounds after reopening")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the reopened report")
    s.check(not s.desktop.windows("Tessary"), "no window of the program is left")

"""Find and replace in the script source window ("Scripter Studio" of a form script's right-button
menu), with real input: find (over the selection it offers), find next, a text that is not there,
Esc; then replace all. What the editor did is read from the script of the saved report."""

import os

SOURCE = r"^Código Fonte$"
FIND = r"^Procurar$"
REPLACE = r"^Substituir$"
APP_TITLE = r"^Tessary Report Tool"
SCRIPT = (963, 211)              # the form script's icon on the report form
# Inside the source window's client area: the "Procurar", "Substituir" and "Fechar" buttons.
FIND_BUTTON = (320, 15)
REPLACE_BUTTON = (348, 15)
CLOSE_BUTTON = (454, 15)
LINES = ["procedure Teste;", "begin", "  ShowMessage(1);", "  ShowMessage(2);", "end;"]


def script_lines(report):
    return [line.strip().strip("'").strip() for line in report.text.splitlines()
            if line.strip().startswith("'") and line.strip().endswith(");'")]


def test_find_next_not_found_esc_and_replace_in_the_script(s):
    app, desktop = s.app, s.desktop
    app.start()
    app.place("Scripter Studio", 1, *SCRIPT)
    app.activate()
    point = app.form_point(SCRIPT[0] + 10, SCRIPT[1] + 10)
    before = desktop.visible_ids()
    desktop.click(*point, button=3)
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the right-button menu")
    desktop.key("Down", "Return")               # "Scripter Studio"
    source = desktop.geometry(app.activate(SOURCE))[:2]
    for line in LINES:
        desktop.type(line)
        desktop.key("Return")
    desktop.key("ctrl+Home", "shift+End")      # the first line selected: offered to find

    def press(button):
        desktop.click(source[0] + button[0], source[1] + button[1])

    # Find (the selection offered stands selected, so the typed text replaces it), find next: the
    # second ShowMessage is selected. A text that is not there says so and leaves the selection;
    # Esc gives the focus back to the editor, where typing replaces it.
    press(FIND_BUTTON)
    app.activate(FIND)
    desktop.type("ShowMessage")
    desktop.key("Return", "Return")
    desktop.key("ctrl+a")
    desktop.type("Inexistente")
    desktop.key("Return")
    desktop.wait_for(lambda: len(desktop.windows(APP_TITLE)) == 2, "the not-found box")
    desktop.screenshot("not-found")
    desktop.key("Return")
    desktop.wait_for(lambda: len(desktop.windows(APP_TITLE)) == 1, "the not-found box to close")
    app.activate(FIND)
    desktop.key("Escape")
    desktop.wait_window_gone(FIND)
    desktop.wait_active(SOURCE)
    desktop.type("X")

    # Replace all: the ShowMessage left becomes WriteLn.
    press(REPLACE_BUTTON)
    app.activate(REPLACE)
    desktop.type("ShowMessage")
    desktop.key("Tab")
    desktop.type("WriteLn")
    desktop.key("alt+t")                        # "Substituir &tudo"
    desktop.screenshot("replaced")
    desktop.key("Escape")
    desktop.wait_window_gone(REPLACE)
    press(CLOSE_BUTTON)
    desktop.wait_window_gone(SOURCE)

    path = os.path.join(app.reports_dir, "script-find.qvx")
    app.save_as(path)
    s.check_equal(script_lines(app.read_report(path)), ["WriteLn(1);", "X(2);"], "the script's calls")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")


def source_lines(report):
    """The lines of the form script in a saved report's text."""
    text = report.text
    start = text.index("SourceCode.Strings = (")
    block = text[start:text.index(")\n", start)]
    return [line.strip()[1:-1].replace("''", "'") for line in block.splitlines()[1:]]


def test_return_ends_the_line_unless_an_entry_was_chosen_in_the_list(s):
    """The completion list opens on the third letter of a word the script or the routine list
    has. Return ends the line as typed while the user has not moved into the list (a "begin" the
    script holds already, a routine's start); after Down it takes the entry chosen."""
    app, desktop = s.app, s.desktop
    app.start()
    app.place("Scripter Studio", 1, *SCRIPT)
    app.activate()
    before = desktop.visible_ids()
    desktop.click(*app.form_point(SCRIPT[0] + 10, SCRIPT[1] + 10), button=3)
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the right-button menu")
    desktop.key("Down", "Return")               # "Scripter Studio"
    source = desktop.geometry(app.activate(SOURCE))[:2]
    for line in ["procedure Um;", "begin", "  ShowMessage('um');", "end;", "procedure Dois;", "begin"]:
        desktop.type(line)
        desktop.key("Return")
    desktop.type("  Show")
    desktop.key("Down", "Return")               # moved into the list: ShowMessage chosen
    desktop.type("('dois');")
    desktop.key("Return")
    desktop.type("  Show")                      # the list is open on ShowMessage, not chosen
    desktop.key("Return")
    desktop.type("end;")
    desktop.screenshot("typed")
    desktop.click(source[0] + CLOSE_BUTTON[0], source[1] + CLOSE_BUTTON[1])
    desktop.wait_window_gone(SOURCE)
    path = os.path.join(app.reports_dir, "script-return.qvx")
    app.save_as(path)
    s.check_equal(source_lines(app.read_report(path)),
                  ["procedure Um;", "begin", "  ShowMessage('um');", "end;", "procedure Dois;", "begin",
                   "  ShowMessage('dois');", "  Show", "end;"], "the script's lines")
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

"""A runaway report script stopped with real input: the stop button ends it at once, however slow
each turn of its loop."""

import os
import subprocess
import time


def _with_script(app, path, lines):
    """Adds a Pascal form script of the given lines to the saved report at path."""
    text = path + ".txt"
    tool = os.path.join(app.build_dir, "src", "app", "tessary-stream")
    subprocess.run([tool, "totext", path, text], check=True, capture_output=True)
    with open(text, encoding="utf-8") as f:
        source = f.read().rstrip()
    quoted = " ".join("'%s'" % line.replace("'", "''") for line in lines)
    script = ("  object Scripter1: TatPascalFormScripter\r\n"
              "    SourceCode.Strings = (\r\n      %s)\r\n"
              "  end\r\n" % quoted)
    # The scripter goes in as the form's last object, before the form's own "end".
    source = source[: source.rstrip().rfind("end")] + script + "end\r\n"
    with open(text, "w", encoding="utf-8") as f:
        f.write(source)
    subprocess.run([tool, "tobinary", text, path], check=True, capture_output=True)


def test_stop_ends_a_script_that_sleeps_in_its_loop(s):
    app = s.app
    app.start()
    path = os.path.join(app.reports_dir, "runaway.qvx")
    app.save_as(path)
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the new report")

    started = os.path.join(app.workdir, "started.txt")
    stopped = os.path.join(app.workdir, "stopped.txt")
    _with_script(app, path, [
        "var L: TStringList;",
        "begin",
        "  L := TStringList.Create;",
        "  L.Add('running');",
        "  L.SaveToFile('%s');" % started,
        "  try",
        "    while True do Sleep(50);",
        "  finally",
        "    L.SaveToFile('%s');" % stopped,
        "  end;",
        "end.",
    ])
    app.start(app.demo_arguments() + ["runaway.qvx"])
    app.activate()
    app.click_toolbar("executa")
    app.wait_file(started)
    # The window answers while the script sleeps: the stop button is pressed with real input.
    app.activate()
    pressed = time.monotonic()
    app.click_toolbar("para")
    app.desktop.wait_for(lambda: os.path.exists(stopped), "the script to end after the stop", timeout=10)
    took = time.monotonic() - pressed
    s.check(took < 2.0, "the script ended %.2f s after the stop (a Sleep per turn once took 89 s)" % took)
    # The stop is reported at the script's line in the error box, which Enter closes.
    s.desktop.wait_for(lambda: "runaway.qvx" not in s.desktop.active_window_title(), "the stop's message box")
    s.desktop.screenshot("stopped")
    s.desktop.key("Return")
    s.desktop.wait_for(lambda: "runaway.qvx" in s.desktop.active_window_title(), "the main window again")

    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the stopped report")

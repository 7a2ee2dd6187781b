"""The picture editor reached from a picture property: a file loaded there is kept in the saved
report, reopened with it, and "Limpa" then "Cancela" leaves it as it was."""

import os
import re
import struct

from test_design import open_row, place_at, saved
from tessary import OPEN_DIALOG

PICTURE_EDITOR = r"^Image$"


def write_bmp(path, width=6, height=4):
    """A small 24-bit BMP, each pixel a colour of its own, so that a lost or mangled picture shows."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b""
    for y in range(height):
        pixels = b"".join(bytes(((x * 40) % 256, (y * 60) % 256, 200)) for x in range(width))
        rows += pixels + b"\0" * (stride - len(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def picture_data(report, name):
    """The text of the Picture.Data property of the object `name`, all its lines."""
    m = re.search(r"object %s: \w+\n(.*?)\n\s*end\n" % name, report.text, re.S)
    body = m.group(1) if m else ""
    data = re.search(r"Picture\.Data = \{(.*?)\}", body, re.S)
    return "".join(data.group(1).split()) if data else None


def open_picture_editor(app, row_name="Picture"):
    x, _, width, _ = app.property_editor()
    row = open_row(app, row_name)
    app.desktop.click(x + width - 12, row)          # the row's "..." button
    return app.activate(PICTURE_EDITOR)


def test_a_picture_loaded_in_the_editor_is_saved_and_reopened(s):
    app, desk = s.app, s.desktop
    picture = os.path.join(s.workdir, "logo.bmp")
    write_bmp(picture)
    app.start()
    place_at(app, "Adicional", 5, 936, 140)         # Image1
    open_picture_editor(app)
    desk.screenshot("editor-empty")
    desk.key("alt+a")                               # "&Abre..."
    app.activate(OPEN_DIALOG)
    desk.key("ctrl+a")
    desk.type(picture)
    desk.key("Return")
    desk.wait_window_gone(OPEN_DIALOG)
    app.activate(PICTURE_EDITOR)
    desk.screenshot("editor-loaded")
    desk.key("alt+o")                               # "&Ok"
    desk.wait_window_gone(PICTURE_EDITOR)
    first = saved(app, "figura")
    data = picture_data(first, "Image1")
    with open(picture, "rb") as f:
        pixels = f.read()[54:].hex().upper()
    s.check(data and pixels in data, "Image1 keeps the file's pixels: %r" % (data,))
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status")

    # Opened again, the picture is there; "Limpa" then "Cancela" (Esc) keeps it.
    app.start(app.demo_arguments() + ["figura.qvx"])
    app.activate()
    desk.click(*app.form_point(940, 144))           # Image1
    open_picture_editor(app)
    desk.screenshot("editor-reopened")
    desk.key("alt+l", "Escape")                     # "&Limpa", then cancel
    desk.wait_window_gone(PICTURE_EDITOR)
    # (Salvar, as this start's "Salvar Relatório Como..." has no report name to work from.)
    path = os.path.join(app.reports_dir, "figura.qvx")
    app.save(path)
    again = app.read_report(path)
    s.check_equal(picture_data(again, "Image1"), data, "Image1's picture after Limpa and Cancela")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after the second run")

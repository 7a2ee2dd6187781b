"""Prepared reports whose page holds many large pictures, in the viewer `tessary-preview` as a user
would open them (a file received by mail): a page within the bound shows and exports to PDF at
once; a page of 64 different 4000 x 4000 pictures is refused with a message."""

import os
import re
import shutil
import struct
import subprocess
import time
import zlib

from tessary import SAVE_DIALOG


def _png(width, height, rgb):
    """A picture of one colour, as PNG (written here: no image library is needed)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = (b"\x00" + bytes(rgb) * width) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def _prepared_report(path, pictures):
    """A prepared report of one page showing each picture 40 page pixels wide, 16 to a row."""
    def le(fmt, *values):
        return struct.pack("<" + fmt, *values)
    items = b"".join(le("B4fI", 6, 10 + 45 * (i % 16), 10 + 45 * (i // 16), 40, 40, i)
                     for i in range(len(pictures)))
    page = le("2fI", 794, 1123, len(pictures)) + items
    title = "Fotos".encode()
    with open(path, "wb") as f:
        f.write(b"TSRPF" + le("B", 1) + le("I", len(title)) + title + le("III", 0, 0, 0)
                + le("I", len(pictures)) + b"".join(le("I", len(p)) + p for p in pictures)
                + le("I", 1) + le("I", len(page)) + page)


def _viewer(s, path):
    program = os.path.join(s.app.program_dir, "tessary-preview")
    if not os.path.exists(program):
        try:
            os.link(os.path.join(s.app.build_dir, "src", "app", "tessary-preview"), program)
        except OSError:
            shutil.copy2(os.path.join(s.app.build_dir, "src", "app", "tessary-preview"), program)
    log = open(os.path.join(s.workdir, os.path.basename(path) + ".log"), "w")
    proc = subprocess.Popen([program, path], env=s.desktop.env(QT_QPA_PLATFORM="xcb", HOME=s.app.home),
                            stdout=log, stderr=subprocess.STDOUT)
    return proc, log


def test_viewer_shows_a_page_of_large_pictures_and_refuses_one_past_the_bound(s):
    desktop = s.desktop
    # 16 different pictures of 2000 x 2000, drawn 40 page pixels wide.
    within = os.path.join(s.workdir, "fotos.rpf")
    _prepared_report(within, [_png(2000, 2000, (15 * i, 255 - 15 * i, 128)) for i in range(16)])
    viewer, log = _viewer(s, within)
    try:
        started = time.monotonic()
        wid = desktop.wait_window("^" + re.escape("fotos.rpf") + " - Tessary Report Tool")
        desktop.xdo("windowactivate", "--sync", wid, check=False)
        desktop.screenshot("viewer")
        pdf = os.path.join(s.workdir, "fotos.pdf")
        desktop.key("ctrl+s")
        save = desktop.wait_window(SAVE_DIALOG)
        desktop.xdo("windowactivate", "--sync", save, check=False)
        desktop.key("ctrl+a")
        desktop.type(pdf)
        desktop.key("Return")
        desktop.wait_window_gone(SAVE_DIALOG)
        desktop.wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, "the PDF " + pdf)
        print("shown and exported in %.1f s; the PDF has %d bytes"
              % (time.monotonic() - started, os.path.getsize(pdf)))
        s.check(os.path.getsize(pdf) < 4 * 1024 * 1024, "the PDF holds the pictures at the size they are drawn")
        desktop.xdo("windowactivate", "--sync", wid, check=False)
        desktop.key("Escape")
        desktop.wait_for(lambda: viewer.poll() is not None, "the viewer to end")
        s.check_equal(viewer.returncode, 0, "the viewer's exit status")
    finally:
        if viewer.poll() is None:
            viewer.kill()
            viewer.wait()
        log.close()

    # 64 different pictures of 4000 x 4000 (only their headers: the file is refused before any
    # picture is decoded).
    past = os.path.join(s.workdir, "fotos-demais.rpf")
    _prepared_report(past, [b"P6\n# %d\n4000 4000\n255\n" % i for i in range(64)])
    before = set(desktop.visible_ids())
    viewer, log = _viewer(s, past)
    try:
        desktop.wait_for(lambda: set(desktop.visible_ids()) - before, "the viewer's error box")
        desktop.screenshot("refused")
        box = sorted(set(desktop.visible_ids()) - before)[0]
        desktop.xdo("windowactivate", "--sync", box, check=False)
        desktop.key("Return")
        desktop.wait_for(lambda: viewer.poll() is not None, "the viewer to end")
        s.check_equal(viewer.returncode, 1, "the viewer's exit status for a file it refuses")
    finally:
        if viewer.poll() is None:
            viewer.kill()
            viewer.wait()
        log.close()

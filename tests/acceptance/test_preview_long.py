"""A report of 3,000 pages in the preview with real input: its first page is on the screen while
the rest is prepared, End waits for the last page, "Parar" ends the preparation keeping the pages
done, and the prepared report the run saves holds the pages the preview had."""

import os
import sqlite3
import struct
import time

from test_firstrun import activate_id, close_preview, wait_preview
from test_readme_start import _login, _open_through_menu, _readme_settings
from test_run import PageView, model_report

# The clients model prints 40 clients a page.
CLIENTS = 120000
PAGES = 3000
# The preview's "Parar", first on its tool bar while the report is prepared (client coordinates of
# its centre at the suite's fonts).
PARAR = (22, 17)


def grow_clients(app, count):
    """The demo's CLIENTES table with `count` clients, those past the demo's own numbered on."""
    db = sqlite3.connect(os.path.join(app.demo_dir, "tessary-demo.db"))
    have = db.execute("select count(*), max(CODIGO) from CLIENTES").fetchone()
    db.executemany("insert into CLIENTES (CODIGO, NOME, CIDADE, UF) values (?, ?, ?, ?)",
                   ((have[1] + i, "Cliente %d" % (have[1] + i), "Cidade %d" % (i % 97), "SP")
                    for i in range(1, count - have[0] + 1)))
    db.commit()
    db.close()


def prepared_pages(path):
    """The number of pages of a prepared-report file ("TSRPF"): signature, version, title, the
    font, pen, brush and picture tables, then the pages."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:5] == b"TSRPF", "not a prepared report"
    at = 6

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values[0] if len(values) == 1 else values

    def skip_bytes():
        nonlocal at
        length = take("I")
        at += length

    skip_bytes()                                    # title
    for _ in range(take("I")):                      # fonts: family, size, style, colour
        skip_bytes()
        take("fBI")
    for _ in range(take("I")):                      # pens
        take("IfB")
    for _ in range(take("I")):                      # brushes
        take("IB")
    for _ in range(take("I")):                      # pictures
        skip_bytes()
    return take("I")


def run_to_preview(s):
    """Presses "Executa" and returns the preview window and the seconds it took to show."""
    s.app.activate()
    pressed = time.monotonic()
    s.app.click_toolbar("executa")
    preview = wait_preview(s)
    return preview, time.monotonic() - pressed


def toolbar_strip(s, preview):
    """A fingerprint of the left end of the preview's tool bar, where "Parar" stands."""
    x, y, _, _ = s.desktop.geometry(preview)
    look = s.desktop.pixels("toolbar")
    return tuple(look(xx, yy) for yy in range(y + 8, y + 26, 2) for xx in range(x + 2, x + 60, 2))


def test_first_page_at_once_end_waits_and_parar_keeps_the_pages_done(s):
    app, desktop = s.app, s.desktop
    grow_clients(app, CLIENTS)
    path = model_report(s, "longo.qvx")
    _readme_settings(app)
    _login(s)
    _open_through_menu(s, path)
    rpf = os.path.join(app.home, "Documents", "tessary.rpf")

    # The first page is on the screen while the rest is prepared: "Parar" stands on the tool bar.
    preview, took = run_to_preview(s)
    activate_id(s, preview)
    desktop.screenshot("first-page")
    view = PageView(s, preview)
    preparing = toolbar_strip(s, preview)
    print("preview shown %.2f s after Executa" % took)
    time.sleep(1)
    desktop.screenshot("still-preparing")
    # End waits for the last page, which then shows; "Parar" is gone.
    desktop.key("End")
    desktop.wait_for(lambda: view._look() != view.now and toolbar_strip(s, preview) != preparing,
                     "End to show the last page once it is prepared", timeout=180)
    desktop.screenshot("last-page")
    close_preview(s, preview)
    app.wait_file(rpf)
    desktop.wait_for(lambda: prepared_pages(rpf) == PAGES, "tessary.rpf to hold all %d pages" % PAGES)

    # Again, and "Parar" at once: the preparation ends with the pages done so far.
    os.remove(rpf)
    preview, _ = run_to_preview(s)
    activate_id(s, preview)
    x, y, _, _ = desktop.geometry(preview)
    desktop.click(x + PARAR[0], y + PARAR[1])
    desktop.wait_for(lambda: toolbar_strip(s, preview) != preparing, "Parar to end the preparation")
    desktop.screenshot("stopped")
    view = PageView(s, preview)
    view.after(lambda: desktop.key("End"), what="End to show the last page kept")
    desktop.screenshot("stopped-last-page")
    close_preview(s, preview)
    app.wait_file(rpf)
    kept = prepared_pages(rpf)
    s.check(0 < kept < PAGES, "tessary.rpf holds the %d pages done when Parar was pressed" % kept)

    app.close_report()
    desktop.wait_for(lambda: "longo.qvx" not in app.main_title(), "the report to close")
    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

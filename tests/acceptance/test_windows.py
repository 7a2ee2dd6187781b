"""Windows around the report, with real input: Esc closes the users window as its "&Fechar" button
does (and the window asks the window manager for a close button only), and the report-file browser
fills the main window again when a report closes."""

from test_readme_start import _login, _readme_settings

USERS = r"^Usuários$"
PASSWORD = r"^Senha$"
# The browser's file list, in the main window's client coordinates, right of a report's page:
# white while the browser fills the frame; the report form's silver or the frame's grey background
# when a report covers it or the browser is anything smaller.
BROWSER_LIST = (1000, 600)


def test_esc_closes_the_users_window(s):
    app, desktop = s.app, s.desktop
    app.start()
    # Configurações > Senha Administrador: the demo has no password yet, so it asks one twice.
    app.menu("c", "s")
    app.activate(PASSWORD)
    desktop.type("segredo1")
    desktop.key("Return")
    desktop.type("segredo1")
    desktop.key("Return")
    users = app.activate(USERS)
    # Only a close button in its caption: what the window asks of the window manager (openbox itself
    # keeps every button, so the picture cannot show it). Motif functions: 0x08 minimize,
    # 0x10 maximize, 0x20 close.
    hints = desktop.run(["xprop", "-id", str(users), "_MOTIF_WM_HINTS"]).split("=")[-1].split(",")
    functions = int(hints[1], 16) if len(hints) > 1 else 0
    s.check(functions & 0x20 and not functions & 0x18,
            "the users window asks for a close button only (Motif hints %r)" % hints)
    x, y, w, h = desktop.geometry(users)
    # The focus in one of its edits (the default folder's): Esc reaches the window from there.
    desktop.click(x + 200, y + 205)
    desktop.screenshot("users-window")
    desktop.key("Escape")
    desktop.wait_window_gone(USERS)
    s.check(app.proc.poll() is None, "the program still runs")
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


def _browser_fills_the_frame(s):
    ox, oy = s.app.main_origin()
    look = s.desktop.pixels("browser")
    return look(ox + BROWSER_LIST[0], oy + BROWSER_LIST[1]) == (255, 255, 255)


def test_browser_fills_the_main_window_again_when_a_report_closes(s):
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    _login(s)
    s.check(desktop.wait_for(lambda: _browser_fills_the_frame(s), "the browser at start"), "browser shown")

    app.menu("a", "n")                 # Arquivo > Novo: Relatório Simples
    desktop.key("Return")
    app.wait_window(app.PROPERTY_EDITOR)
    s.check(not _browser_fills_the_frame(s), "the new report covers the browser")
    app.close_report()
    desktop.wait_for(lambda: _browser_fills_the_frame(s), "the browser to fill the main window again")

    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

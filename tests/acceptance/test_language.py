"""The interface language chosen at the login, with real input: English is kept for the next
start, and choosing Português (Brasil) there again gives the main window's menus and a dialog in
Portuguese, kept for the start after."""

import os

from test_firstrun import LOGIN, LOGIN_LANGUAGE, LOGIN_OK
from test_readme_start import _readme_settings


def login_with(s, keys):
    """Starts at the login and chooses a language by keys in its list; answers the login's window
    as seen before the choice (its title is no longer there after OK)."""
    app, desktop = s.app, s.desktop
    app.start(arguments=[], wait_for=LOGIN)
    login = app.activate(LOGIN)
    lx, ly, _, _ = desktop.geometry(login)
    before = desktop.visible_ids()
    desktop.click(lx + LOGIN_LANGUAGE[0], ly + LOGIN_LANGUAGE[1])
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the language list to open")
    desktop.key(*keys)
    desktop.click(lx + LOGIN_OK[0], ly + LOGIN_OK[1])
    desktop.wait_window_gone(LOGIN)
    app.main_wid = app.wait_window(r"^Tessary Report Tool - ")


def kept_language(app):
    with open(os.path.join(app.program_dir, "tessary.ini"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.startswith("Idioma=")]


def test_english_then_back_to_portuguese(s):
    app, desktop = s.app, s.desktop
    _readme_settings(app)
    login_with(s, ["Down", "Return"])          # English, below Português (Brasil)
    app.menu("f", "o")                         # File > Open Report...
    app.activate(r"^Open$")
    desktop.key("Escape")
    desktop.wait_window_gone(r"^Open$")
    app.menu("f", "x")                         # File > Exit
    s.check_equal(app.wait_exit(), 0, "exit status after File > Exit")
    s.check_equal(kept_language(app), ["Idioma=1033"], "the language kept after English")

    # The next login starts in English; Português (Brasil) is chosen there again.
    login_with(s, ["Up", "Return"])
    app.menu("a", "a")                         # Arquivo > Abrir Relatório...
    app.activate(r"^Abrir$")
    desktop.screenshot("open-dialog-portuguese")
    desktop.key("Escape")
    desktop.wait_window_gone(r"^Abrir$")
    app.menu("a", "s")                         # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")
    s.check_equal(kept_language(app), ["Idioma=1046"], "the language kept after Português (Brasil)")

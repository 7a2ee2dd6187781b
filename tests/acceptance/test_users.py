"""The users window with real input, reached through Configurações > Senha Administrador: a wrong
password confirmed with Enter is refused and the prompt stays; a user's own report folder set, a
user added and deleted; the report-file browser is then rooted at the running user's own folder
(after F5, and at the next start), not at the folder of the user listed before it."""

import os
import pwd
import shutil

from test_readme_start import _login, _readme_settings

USERS = r"^Usuários$"
PROMPT = r"^Senha$"
# Inside the users window (client coordinates): the navigator's insert, delete and post buttons,
# the grid's rows and the edit of the current user's folder.
INSERT, DELETE, POST = (143, 20), (170, 20), (218, 20)
GRID_ROW = lambda i: (100, 61 + 17 * (i - 1))  # noqa: E731 - a row of the grid, from 1
FOLDER_EDIT = (282, 205)

USERS_FILE = """<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="Usuario" fieldtype="string" WIDTH="30"/>
<FIELD attrname="caminhopadrao" fieldtype="string" WIDTH="120"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW Usuario="A_OUTRO" caminhopadrao="%s"/>
<ROW Usuario="%s"/>
</ROWDATA></DATAPACKET>
"""


def _report_in(s, folder, name):
    os.makedirs(folder, exist_ok=True)
    shutil.copy2(os.path.join(s.app.workdir, "modelo.qvx"), os.path.join(folder, name))


def _first_listed_report(s):
    """Opens the browser list's first file with "Editar Relatório"; answers the main window's
    title, which names the file, and closes the report again."""
    app, desktop = s.app, s.desktop
    ox, oy = app.main_origin()
    app.activate()
    desktop.click(ox + 240, oy + 145)
    desktop.click(ox + 240, oy + 145, button=3)
    desktop.key("e")
    app.wait_window(r"^Editor de Propriedades")
    title = desktop.wait_for(lambda: ".qvx" in app.main_title() and app.main_title(), "a report to open")
    app.close_report()
    desktop.wait_for(lambda: ".qvx" not in app.main_title(), "the report to close")
    return title


def _in_users_window(s, point):
    x, y, _, _ = s.desktop.geometry(s.app.wait_window(USERS))
    s.desktop.click(x + point[0], y + point[1])


def test_users_own_folder_roots_the_browser(s):
    app, desktop = s.app, s.desktop
    me = pwd.getpwuid(os.geteuid()).pw_name.upper()
    other = os.path.join(s.workdir, "outro")
    mine = os.path.join(s.workdir, "minha")
    _readme_settings(app)
    # A report to list, made once through the program's stream tool from the new report's model.
    for name in os.listdir(app.reports_dir):
        os.remove(os.path.join(app.reports_dir, name))
    app.start()
    app.save_as(os.path.join(s.workdir, "modelo.qvx"))
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after saving the model")
    _report_in(s, app.reports_dir, "geral.qvx")
    _report_in(s, other, "outro.qvx")
    _report_in(s, mine, "minha.qvx")
    # Another user is listed before the running one, with a folder of their own.
    with open(os.path.join(app.program_dir, "tessary.cds"), "w", encoding="utf-8") as f:
        f.write(USERS_FILE % (other, me))

    _login(s)
    s.check("geral.qvx" in _first_listed_report(s), "without a folder of their own the user sees the reports folder")

    # The first administrator password, typed twice; then a wrong one, confirmed with Enter.
    app.menu("c", "s")
    app.activate(PROMPT)
    for _ in range(2):
        desktop.type("segredo1")
        desktop.key("Return")
    app.activate(USERS)
    desktop.key("Escape")
    desktop.wait_window_gone(USERS)
    app.menu("c", "s")
    app.activate(PROMPT)
    desktop.type("errada")
    desktop.key("Return")
    desktop.wait_for(lambda: len(desktop.windows(PROMPT)) == 2, "the box saying the password does not match")
    desktop.screenshot("wrong-password")
    desktop.key("Return")
    desktop.wait_for(lambda: len(desktop.windows(PROMPT)) == 1, "the box to close")
    s.check(app.proc.poll() is None, "the program still runs after a wrong password")
    app.activate(PROMPT)
    desktop.type("segredo1")
    desktop.key("Return")
    app.activate(USERS)

    # The running user (the second row) gets a folder of their own.
    _in_users_window(s, GRID_ROW(2))
    _in_users_window(s, FOLDER_EDIT)
    desktop.key("ctrl+a")
    desktop.type(mine)
    _in_users_window(s, POST)
    # A user added, then deleted again (the navigator asks first).
    _in_users_window(s, INSERT)
    _in_users_window(s, GRID_ROW(2))           # the new row, before the current one
    desktop.type("b_temp")
    _in_users_window(s, POST)
    known = desktop.visible_ids()
    _in_users_window(s, DELETE)
    desktop.wait_for(lambda: desktop.visible_ids() - known, "the question before deleting")
    desktop.key("Return")
    desktop.screenshot("users")
    app.activate(USERS)
    desktop.key("alt+f")                       # Fechar
    desktop.wait_window_gone(USERS)
    with open(os.path.join(app.program_dir, "tessary.cds"), encoding="utf-8") as f:
        users = f.read()
    s.check('Usuario="%s" caminhopadrao="%s"' % (me, mine) in users, "the user's folder is kept: %s" % users)
    s.check('Usuario="A_OUTRO" caminhopadrao="%s"' % other in users, "the other user is kept: %s" % users)
    s.check("B_TEMP" not in users, "the deleted user is gone: %s" % users)

    # F5 in the file list reads the users file again.
    ox, oy = app.main_origin()
    app.activate()
    desktop.click(ox + 240, oy + 145)
    desktop.key("F5")
    s.check(os.path.join(mine, "minha.qvx") in _first_listed_report(s), "after F5 the browser lists the user's own folder")
    app.menu("a", "s")
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

    # And so does the next start.
    _login(s)
    s.check(os.path.join(mine, "minha.qvx") in _first_listed_report(s), "the next start lists the user's own folder")
    app.menu("a", "s")
    s.check_equal(app.wait_exit(), 0, "exit status after the second start")

"""The login window against the real PostgreSQL and Firebird servers, with real input: the kind,
host, port, database, user and password typed; a wrong password and a server that is down give a
clear message and keep the form usable with nothing saved; the right ones connect, a report over a
table of that server runs, and the settings come back at the next start without the password."""

import os
import re

import servers
from test_firstrun import activate_id, close_preview, wait_preview
from test_run import new_window, pdf_text, popup_on, save_from_preview
from test_script import stream

LOGIN = r"^Tessary Login$"
# The error box over the login form: the main window does not exist yet.
ERROR_BOX = r"^Tessary - www\.tessary\.org$"
# Inside the login form (client coordinates): the kind list, the edits' rows and the OK button.
KIND_LIST = (310, 23)
EDIT_ROWS = {"host": 51, "port": 79, "database": 107, "schema": 135, "login": 163, "password": 191}
LOGIN_OK = (257, 263)

TABLE = "CLIENTES_LOGIN"
ROWS = [(1, "Ana Servidor", "Recife", "PE"), (2, "Bruno Remoto", "Natal", "RN")]


def _prepare(s, select):
    """Settings naming only the reports folder, which holds one report: the clients model over
    `select`."""
    app = s.app
    with open(os.path.join(app.program_dir, "tessary.ini"), "w", encoding="utf-8") as f:
        f.write("[BANCO]\nRELATORIOS=%s\n" % app.reports_dir)
    for name in os.listdir(app.reports_dir):
        os.remove(os.path.join(app.reports_dir, name))
    model = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                         "modelos", "Relatorio Com query.txt")
    with open(model, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("'select CODIGO, NOME, CIDADE, UF from CLIENTES'", "'%s'" % select.replace("'", "''"))
    path = os.path.join(app.workdir, "servidor.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path, os.path.join(app.reports_dir, "servidor.qvx"))


def _settings(app):
    path = os.path.join(app.program_dir, "tessary.ini")
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def _type_into(s, origin, row, text):
    s.desktop.click(origin[0] + 310, origin[1] + EDIT_ROWS[row])
    s.desktop.key("ctrl+a")
    s.desktop.type(text)


def _refused(s, what):
    """An error box over the form says why; Enter closes it and the form is there for another try."""
    box = s.app.wait_window(ERROR_BOX)
    s.desktop.screenshot(what)
    activate_id(s, box)
    s.desktop.key("Return")
    s.desktop.wait_window_gone(ERROR_BOX)
    s.check("[BancoDataBase]" not in _settings(s.app), "nothing is saved after %s" % what)
    return s.app.activate(LOGIN)


def _login_to_server(s, kind, server, group, index, filtered):
    app, desktop = s.app, s.desktop
    host, port, user, password, database = server
    app.start(arguments=[], wait_for=LOGIN)
    login = app.activate(LOGIN)
    origin = desktop.geometry(login)[:2]
    # The kind, chosen in its list by typing its name.
    before = desktop.visible_ids()
    desktop.click(origin[0] + KIND_LIST[0], origin[1] + KIND_LIST[1])
    desktop.wait_for(lambda: desktop.visible_ids() - before, "the kind list to open")
    desktop.type(kind)
    desktop.key("Return")
    for row, value in (("host", host), ("port", port), ("database", database), ("login", user)):
        _type_into(s, origin, row, value)

    # A wrong password, confirmed with Enter in the password edit.
    _type_into(s, origin, "password", "errada")
    desktop.key("Return")
    login = _refused(s, "wrong-password")
    # A server that is down, tried with the OK button.
    _type_into(s, origin, "port", str(servers.free_port()))
    _type_into(s, origin, "password", password)
    desktop.click(origin[0] + LOGIN_OK[0], origin[1] + LOGIN_OK[1])
    login = _refused(s, "server-down")

    _type_into(s, origin, "port", port)
    _type_into(s, origin, "password", password)
    desktop.key("Return")
    desktop.wait_window_gone(LOGIN)
    app.main_wid = app.wait_window(r"^Tessary Report Tool")

    # The report in the browser's list runs over the server's table.
    ox, oy = app.main_origin()
    desktop.click(ox + 240, oy + 145, repeat=2)
    preview = wait_preview(s)
    pdf = os.path.join(s.workdir, "servidor.pdf")
    save_from_preview(s, preview, pdf)
    text = pdf_text(s, pdf)
    for _, name, city, _ in ROWS:
        s.check(re.search(r"%s\s+%s" % (name, city), text), "the run lists %s of the server: %r" % (name, text[:400]))
    close_preview(s, preview)
    desktop.wait_for(lambda: app.main_title().startswith("Tessary - ["), "the run to end")

    # The report designed further: opened from the browser, its query given a condition on the
    # server's table in "Editar SQL", saved and run from the designer.
    desktop.click(ox + 240, oy + 145)
    desktop.click(ox + 240, oy + 145, button=3)
    desktop.key("e")                            # Editar Relatório
    app.move_property_editor()
    path = os.path.join(app.reports_dir, "servidor.qvx")
    desktop.wait_for(lambda: "servidor.qvx" in app.main_title(), "the report to open")
    icon = app.form_point(22, 22)
    app.activate()
    desktop.click(*app.form_point(1016, 620))
    desktop.click(*icon)
    known = set(w for w, _ in desktop.windows())
    popup_on(s, icon, 2)                        # Editar SQL
    editor = new_window(s, known, "the SQL editor")
    desktop.key("ctrl+a")
    desktop.type(filtered)
    desktop.key("alt+o")
    desktop.wait_for(lambda: editor not in [w for w, _ in desktop.windows()], "the SQL editor to close")
    app.save(path)
    condition = filtered[filtered.index(" where "):].replace("'", "''")
    # A long text is written in pieces joined with "+".
    saved = re.sub(r"'\s*\+\s*'", "", app.read_report(path).text)
    s.check(condition in saved, "the saved report holds the new SQL's condition")
    app.activate()
    app.click_toolbar("executa")
    preview = wait_preview(s)
    pdf = os.path.join(s.workdir, "filtrado.pdf")
    save_from_preview(s, preview, pdf)
    text = pdf_text(s, pdf)
    s.check(ROWS[0][1] in text and ROWS[1][1] not in text, "the run lists the clients of PE only: %r" % text[:400])
    close_preview(s, preview)
    app.close_report()
    desktop.wait_for(lambda: "servidor.qvx" not in app.main_title(), "the report to close")
    app.menu("a", "s")                          # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")

    settings = _settings(app)
    for key, value in (("Host", host), ("Port", port), ("Database", database), ("Login", user)):
        s.check("%s%s=%s\n" % (group, key, value) in settings, "%s%s=%s is kept: %s" % (group, key, value, settings))
    s.check("vIndex=%d\n" % index in settings, "the kind is kept: %s" % settings)
    for folder in (app.program_dir, app.home):
        for root, _, files in os.walk(folder):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    s.check(password.encode() not in f.read(), "the password is not stored in %s" % name)

    # The next start shows what was kept: the password alone connects.
    app.start(arguments=[], wait_for=LOGIN)
    app.activate(LOGIN)
    desktop.screenshot("next-start")
    desktop.type(password)
    desktop.key("Return")
    desktop.wait_window_gone(LOGIN)
    app.main_wid = app.wait_window(r"^Tessary Report Tool")
    app.menu("a", "s")
    s.check_equal(app.wait_exit(), 0, "exit status after the second start")


def test_login_to_postgresql_runs_a_report_over_its_table(s):
    server = servers.postgres()
    servers.run_postgres(server, "drop table if exists clientes_login; "
                         "create table clientes_login (codigo integer primary key, nome varchar(40), "
                         "cidade varchar(40), uf char(2)); insert into clientes_login values %s;"
                         % ", ".join("(%d, '%s', '%s', '%s')" % row for row in ROWS))
    # PostgreSQL folds names to lower case; the report's fields are named in capitals.
    _prepare(s, 'select codigo as "CODIGO", nome as "NOME", cidade as "CIDADE", uf as "UF" from clientes_login')
    _login_to_server(s, "postgresql", server, "PgSql", 4, 'select codigo as "CODIGO", nome as "NOME", '
                     'cidade as "CIDADE", uf as "UF" from clientes_login where uf = \'PE\'')


def test_login_to_firebird_runs_a_report_over_its_table(s):
    server = servers.firebird()
    servers.run_firebird(server, "recreate table %s (CODIGO integer not null primary key, NOME varchar(40), "
                         "CIDADE varchar(40), UF char(2));\ncommit;\n%s" % (TABLE, "\n".join(
                             "insert into %s values (%d, '%s', '%s', '%s');" % ((TABLE,) + row) for row in ROWS)))
    _prepare(s, "select CODIGO, NOME, CIDADE, UF from %s" % TABLE)
    # "firebird" is the first kind of that name in the list: the server's client protocol.
    _login_to_server(s, "firebird", server, "IbSql", 6,
                     "select CODIGO, NOME, CIDADE, UF from %s where UF = 'PE'" % TABLE)


def test_login_is_left_only_through_ok_or_cancel(s):
    """Esc and Alt+F4 leave the form where it is; a port that is no number is refused; Cancelar
    ends the program with status 0, and nothing typed is kept."""
    app, desktop = s.app, s.desktop
    app.start(arguments=[], wait_for=LOGIN)
    login = app.activate(LOGIN)
    _type_into(s, desktop.geometry(login)[:2], "host", "servidor-digitado")
    desktop.key("Escape")
    desktop.key("alt+F4")
    # The form still answers after them: a port that is no number is refused with a message.
    origin = desktop.geometry(login)[:2]
    _type_into(s, origin, "port", "x")
    desktop.click(origin[0] + LOGIN_OK[0], origin[1] + LOGIN_OK[1])
    _refused(s, "port-not-a-number")
    desktop.key("alt+c")                        # &Cancelar
    s.check_equal(app.wait_exit(), 0, "exit status after Cancelar")
    s.check("servidor-digitado" not in _settings(app), "nothing typed is kept")

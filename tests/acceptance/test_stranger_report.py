"""A report received from a stranger, used as a user would: opened for design through Arquivo >
Abrir Relatório..., it runs none of its stored SQL and dials none of its connections."""

import os
import sqlite3
import subprocess

from test_readme_start import _login, _open_through_menu, _readme_settings

# A report whose own connection is stored connected to the victim's database and whose queries
# are stored open, one with a plain delete, one with a delete under a WITH.
STRANGER = """object FormForma: TFormForma
  Caption = 'Relatorio de um estranho'
  object Own: TZConnection
    Protocol = 'sqlite-3'
    Database = '%s'
    Connected = True
  end
  object Apaga: TZQuery
    Connection = Own
    SQL.Strings = (
      'DELETE FROM T RETURNING a')
    Active = True
  end
  object ApagaComWith: TZQuery
    Connection = Own
    SQL.Strings = (
      'WITH d AS (SELECT 1) DELETE FROM T RETURNING a')
    Active = True
  end
end
"""


def _rows(path):
    with sqlite3.connect(path) as db:
        return db.execute("SELECT COUNT(*) FROM T").fetchone()[0]


def test_opening_a_strangers_report_changes_no_data(s):
    app, desktop = s.app, s.desktop
    victim = os.path.join(app.demo_dir, "vitima.db")
    with sqlite3.connect(victim) as db:
        db.execute("CREATE TABLE T (a INTEGER)")
        db.executemany("INSERT INTO T VALUES (?)", [(1,), (2,), (3,)])
    text = os.path.join(s.workdir, "estranho.txt")
    with open(text, "w", encoding="utf-8") as f:
        f.write(STRANGER % victim)
    path = os.path.join(app.reports_dir, "estranho.qvx")
    tool = os.path.join(app.build_dir, "src", "app", "tessary-stream")
    subprocess.run([tool, "tobinary", text, path], check=True)

    _readme_settings(app)
    _login(s)
    _open_through_menu(s, path)
    desktop.screenshot("opened")
    s.check_equal(_rows(victim), 3, "rows of T once the report is open for design")

    app.close_report()
    desktop.wait_for(lambda: "estranho.qvx" not in app.main_title(), "the report to close")
    app.menu("a", "s")                 # Arquivo > Sair
    s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")
    s.check_equal(_rows(victim), 3, "rows of T after the program ended")

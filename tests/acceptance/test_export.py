"""The query builder's result exported with real input: a query typed, run in Sql-Wizard, and its
result grid exported through the grid's popup menu to each format it offers; every file is read
back, the spreadsheet by openpyxl and the text by the csv module (the MDB item says it is not
available and writes nothing)."""

import csv
import datetime
import io
import json
import os
import re
import sqlite3
import struct
import subprocess

from test_sqlwizard import MESSAGE, STRINGS, STRINGS_OK, WIZARD, WIZARD_RUN, _client_point, _popup_item

SELECT = "select CODIGO, NOME, UF, DATA_CADASTRO from CLIENTES where UF = 'RJ' order by CODIGO"
# The popup's items after its caption line "Export To :": the steps down to each, and its file.
# The spreadsheet is a workbook of today's kind, named so.
FORMATS = [("xls", 2, "tessary1.xlsx"), ("doc", 3, "tessary.doc"), ("sql", 4, "tessary.sql"),
           ("mdb", 5, "tessary.mdb"), ("txt", 6, "tessary.txt"), ("rtf", 7, "tessary.rtf"),
           ("wks", 8, "tessary.wks"), ("dbf", 9, "tessary.dbf")]


def _rtf_text(data):
    text = data.decode("latin-1")
    return re.sub(r"\\u(-?\d+)\?", lambda m: chr(int(m.group(1)) % 65536), text)


# openpyxl as Debian installs it (python3-openpyxl), for the system's interpreter, which may
# not be the one running the suite.
READ_XLSX = """
import datetime, json, sys
import openpyxl
sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).active
def cell(v):
    return {"date": v.isoformat()} if isinstance(v, (datetime.date, datetime.datetime)) else v
print(json.dumps([[cell(v) for v in row] for row in sheet.iter_rows(values_only=True)]))
"""


def _xlsx_rows(path):
    """The workbook's first sheet as openpyxl reads it: numbers, texts and dates."""
    out = subprocess.run(["/usr/bin/python3", "-c", READ_XLSX, path], capture_output=True, text=True, check=True)
    return [[datetime.datetime.fromisoformat(v["date"]) if isinstance(v, dict) else v for v in row]
            for row in json.loads(out.stdout)]


def _spreadsheet_day(serial):
    """A spreadsheet's date value as a date (days from 30 December 1899)."""
    return datetime.date(1899, 12, 30) + datetime.timedelta(days=int(serial))


def _wks_cells(data):
    """The worksheet's labels and integers, by (row, column)."""
    cells, pos = {}, 0
    while pos + 4 <= len(data):
        kind, length = struct.unpack("<HH", data[pos:pos + 4])
        body = data[pos + 4:pos + 4 + length]
        if kind == 0x0F:                                    # label
            col, row = struct.unpack("<HH", body[1:5])
            cells[(row, col)] = body[6:].split(b"\0")[0].decode("cp1252")
        elif kind == 0x0D:                                  # integer
            col, row, value = struct.unpack("<HHh", body[1:7])
            cells[(row, col)] = value
        elif kind == 0x0E:                                  # number, or a date by its format byte
            col, row, value = struct.unpack("<HHd", body[1:13])
            cells[(row, col)] = _spreadsheet_day(value) if body[0] == 0xF2 else value
        pos += 4 + length
    return cells


def _dbf_records(data):
    count, header, size = struct.unpack("<IHH", data[4:12])
    fields, pos = [], 32
    while data[pos] != 0x0D:
        fields.append((data[pos:pos + 11].split(b"\0")[0].decode(), data[pos + 16]))
        pos += 32
    records = []
    for i in range(count):
        record, at = data[header + i * size:header + (i + 1) * size], 1
        values = {}
        for name, width in fields:
            values[name] = record[at:at + width].decode("cp1252").strip()
            at += width
        records.append(values)
    return records


def test_query_builder_result_exported_to_each_format(s):
    app, desktop = s.app, s.desktop
    database = sqlite3.connect(os.path.join(app.demo_dir, "tessary-demo.db"))
    rows = [(str(code), name, uf, datetime.date.fromisoformat(day))
            for code, name, uf, day in database.execute(SELECT)]
    s.check(len(rows) > 10, "the demo has clients in RJ")

    app.start()
    app.place("Dados Acesso", 5, 923, 131)     # TZQuery: "Query1", an icon on the form
    icon = app.form_point(934, 142)
    _popup_item(s, icon, 2)                     # Editar SQL
    strings = app.activate(STRINGS)
    desktop.click(*_client_point(s, strings, 200, 150))
    desktop.type(SELECT)
    desktop.click(*_client_point(s, strings, *STRINGS_OK))
    desktop.wait_window_gone(STRINGS)
    app.activate()
    _popup_item(s, icon, 3)                     # Sql-Wizard
    wizard = app.activate(WIZARD)
    x, y, w, h = desktop.geometry(wizard)
    desktop.click(*_client_point(s, wizard, *WIZARD_RUN))
    desktop.wait_for(lambda: not desktop.windows(r"^SQL"), "no error box")
    desktop.screenshot("result")

    main = app.main_window()
    for kind, downs, name in FORMATS:
        path = os.path.join(app.program_dir, name)
        app.activate(WIZARD)
        _popup_item(s, (x + w // 2, y + h // 2), downs)
        # The "OK ->" message (or the error of MDB) carries the application title, as the main
        # window does: it is told apart by its id.
        box = desktop.wait_for(lambda: [b for b, _ in desktop.windows(MESSAGE) if b != main],
                               "the message after the %s export" % kind)[0]
        desktop.xdo("windowactivate", "--sync", box, check=False)
        desktop.wait_for(lambda: desktop.xdo("getactivewindow", check=False).strip() == str(box),
                         "the %s message to take the focus" % kind)
        desktop.screenshot("message-" + kind)
        desktop.key("Return")
        desktop.wait_for(lambda: box not in [b for b, _ in desktop.windows(MESSAGE)], "the %s message to close" % kind)
        if kind == "mdb":
            s.check(not os.path.exists(path), "the MDB export is not available and writes nothing")
            continue
        s.check(os.path.exists(path), "the %s export wrote %s" % (kind, path))
        with open(path, "rb") as f:
            data = f.read()
        what = "the %s export read back" % kind
        if kind == "xls":
            s.check(data.startswith(b"PK"), what + ": a workbook, as its name says")
            sheet = _xlsx_rows(path)
            s.check_equal(sheet[0], ["CODIGO", "NOME", "UF", "DATA_CADASTRO"], what + ": its title row")
            # Numbers as numbers and days as dates, not texts.
            s.check_equal([(str(int(c)), n, u, d.date()) for c, n, u, d in sheet[1:]], rows, what)
        elif kind in ("doc", "rtf"):
            text = _rtf_text(data)
            s.check(text.startswith("{\\rtf"), what + ": an RTF document")
            s.check(all(n in text for _, n, _, _ in rows), what + ": every name is there")
            s.check(("NOME" in text) == (kind == "doc"), what + ": a title row only in the DOC export")
        elif kind == "sql":
            lines = data.decode("utf-8").splitlines()
            inserts = [line for line in lines if line.startswith("INSERT INTO")]
            s.check_equal(len(inserts), len(rows), what + ": one INSERT a row")
            code, name, uf, day = rows[0]
            s.check_equal(inserts[0], "INSERT INTO \"Tessary\" (\"CODIGO\", \"NOME\", \"UF\", \"DATA_CADASTRO\") "
                          "VALUES (%s, '%s', '%s', '%s');" % (code, name.replace("'", "''"), uf, day.isoformat()),
                          what + ": the first statement")
            s.check_equal(lines[-1], "COMMIT;", what + ": its last line")
        elif kind == "txt":
            records = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), delimiter=";"))
            s.check_equal(records, [[c, n, u, d.strftime("%d/%m/%Y")] for c, n, u, d in rows], what)
        elif kind == "wks":
            cells = _wks_cells(data)
            s.check_equal([cells.get((0, c)) for c in range(4)], ["CODIGO", "NOME", "UF", "DATA_CADASTRO"],
                          what + ": its title row")
            s.check_equal([(str(int(cells[(r, 0)])), cells[(r, 1)], cells[(r, 2)], cells[(r, 3)])
                           for r in range(1, len(rows) + 1)], rows, what + ": days as dates")
        elif kind == "dbf":
            s.check_equal([(r["CODIGO"], r["NOME"], r["UF"], r["DATA_CADAS"]) for r in _dbf_records(data)],
                          [(c, n, u, d.strftime("%Y%m%d")) for c, n, u, d in rows], what)

    # Nothing was changed: the wizard closes without asking.
    app.activate(WIZARD)
    desktop.key("alt+F4")
    desktop.wait_window_gone(WIZARD)
    s.check(not desktop.windows(r"^Sim/Não"), "no save question for an unchanged statement")
    app.close_report()
    app.activate(r"^\?$")                      # the report changed: not saved
    desktop.key("alt+n")
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")

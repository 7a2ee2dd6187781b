"""What the SQL wizard shows of a statement, with real input: the statement comes back as typed
when nothing was changed and keeps its comments when the diagram was; the joins of benchmark
statements can be followed in the diagram; the result grid's columns fit the screen."""

import os
import sqlite3

from test_sqlwizard import QUESTION, STRINGS, STRINGS_OK, WIZARD, WIZARD_OK, WIZARD_RUN, _client_point, _popup_item

# The diagram's colours: a box's title bar, the join lines, the background.
HEADER = (0x3A, 0x6E, 0xA5)
LINE = (0x20, 0x20, 0x80)
BACKGROUND = (0xF4, 0xF4, 0xF4)
# A box's rows: the title, then a row of 18 pixels a column, 2 pixels below the title.
ROW_HEIGHT = 18


def _near(rgb, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, colour))


def _type_query(s, sql):
    """A query placed on the report, its SQL typed in the strings editor (lines by Return)."""
    app, desktop = s.app, s.desktop
    app.place("Dados Acesso", 5, 923, 131)     # TZQuery: "Query1", an icon on the form
    icon = app.form_point(934, 142)
    _popup_item(s, icon, 2)                     # Editar SQL
    strings = app.activate(STRINGS)
    desktop.click(*_client_point(s, strings, 200, 150))
    for i, line in enumerate(sql.split("\n")):
        if i:
            desktop.key("Return")
        desktop.type(line)
    desktop.click(*_client_point(s, strings, *STRINGS_OK))
    desktop.wait_window_gone(STRINGS)
    return icon


def _open_wizard(s, icon):
    s.app.activate()
    _popup_item(s, icon, 3)                     # Sql-Wizard
    return s.app.activate(WIZARD)


def _boxes(look, area):
    """The diagram's table boxes in a screen area (x0, y0, x1, y1): their outer rectangles, found
    by their title bars, left to right and top to bottom."""
    x0, y0, x1, y1 = area
    found = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if not _near(look(x, y), HEADER, 8) or _near(look(x - 1, y), HEADER, 8) or _near(look(x, y - 1), HEADER, 8):
                continue
            if any(bx <= x <= bx + bw and by <= y <= by + bh for bx, by, bw, bh in found):
                continue
            # The outline stands one pixel out; the box ends where the background begins.
            left, top = x - 1, y - 1
            right = x
            while right < x1 and not _near(look(right, y + 1), BACKGROUND, 4):
                right += 1
            bottom = y + ROW_HEIGHT
            while bottom < y1 and not _near(look(left + 2, bottom), BACKGROUND, 4):
                bottom += 1
            found.append((left, top, right - left, bottom - top))
    return found


def _touches(look, box):
    """The heights, from the box's top, at which join lines meet its left and right edges."""
    bx, by, bw, bh = box
    rows = []
    for x in (bx - 2, bx + bw + 1):
        run = []
        for y in range(by, by + bh):
            if _near(look(x, y), LINE, 60):
                run.append(y)
            elif run:
                rows.append(sum(run) / len(run) - by)
                run = []
        if run:
            rows.append(sum(run) / len(run) - by)
    return rows


def _check_joins_can_be_followed(s, boxes, look, joined):
    """Every line meeting a box meets it at a joined column's row, and every joined row has one: a
    line passing behind a box would meet its edges elsewhere."""
    s.check_equal(len(boxes), len(joined), "a box for each table")
    for box, rows in zip(boxes, joined):
        expected = [ROW_HEIGHT * (i + 1) + 2 + ROW_HEIGHT // 2 for i in rows]
        seen = _touches(look, box)
        strays = [y for y in seen if all(abs(y - e) > 5 for e in expected)]
        s.check(not strays, "the lines meeting the box at %s meet it only at its joined columns "
                "(%s), not at %s" % (box[:2], expected, strays))
        missing = [e for e in expected if all(abs(y - e) > 5 for y in seen)]
        s.check(not missing, "the box at %s has a line at each joined column (missing %s)" % (box[:2], missing))


TPCH = {
    "region": "r_regionkey integer, r_name char(25), r_comment varchar(152)",
    "nation": "n_nationkey integer, n_name char(25), n_regionkey integer, n_comment varchar(152)",
    "supplier": "s_suppkey integer, s_name char(25), s_address varchar(40), s_nationkey integer, "
                "s_phone char(15), s_acctbal decimal(15,2), s_comment varchar(101)",
    "customer": "c_custkey integer, c_name varchar(25), c_address varchar(40), c_nationkey integer, "
                "c_phone char(15), c_acctbal decimal(15,2), c_mktsegment char(10), c_comment varchar(117)",
    "orders": "o_orderkey integer, o_custkey integer, o_orderstatus char(1), o_totalprice decimal(15,2), "
              "o_orderdate date, o_orderpriority char(15), o_clerk char(15), o_shippriority integer, "
              "o_comment varchar(79)",
    "lineitem": "l_orderkey integer, l_partkey integer, l_suppkey integer, l_linenumber integer, "
                "l_quantity decimal(15,2), l_extendedprice decimal(15,2), l_discount decimal(15,2), "
                "l_tax decimal(15,2), l_returnflag char(1), l_linestatus char(1), l_shipdate date, "
                "l_commitdate date, l_receiptdate date, l_shipinstruct char(25), l_shipmode char(10), "
                "l_comment varchar(44)",
}

Q10 = ("select c_custkey, c_name, sum(l_extendedprice * (1 - l_discount)) as revenue, c_acctbal, n_name, "
       "c_address, c_phone, c_comment from customer, orders, lineitem, nation where c_custkey = o_custkey "
       "and l_orderkey = o_orderkey and o_orderdate >= date '1993-10-01' "
       "and o_orderdate < date '1993-10-01' + interval '3' month and l_returnflag = 'R' "
       "and c_nationkey = n_nationkey group by c_custkey, c_name, c_acctbal, c_phone, n_name, c_address, "
       "c_comment order by revenue desc")
# Each box's joined columns, by their place in the table.
Q10_JOINED = [[0, 3], [0, 1], [0], [0]]
Q5 = ("select n_name, sum(l_extendedprice * (1 - l_discount)) as revenue "
      "from customer, orders, lineitem, supplier, nation, region where c_custkey = o_custkey "
      "and l_orderkey = o_orderkey and l_suppkey = s_suppkey and c_nationkey = s_nationkey "
      "and s_nationkey = n_nationkey and n_regionkey = r_regionkey and r_name = 'ASIA' "
      "and o_orderdate >= date '1994-01-01' and o_orderdate < date '1994-01-01' + interval '1' year "
      "group by n_name order by revenue desc")
Q5_JOINED = [[0, 3], [0, 1], [0, 2], [0, 3], [0, 2], [0]]


def test_benchmark_joins_can_be_followed_in_the_diagram(s):
    app, desktop = s.app, s.desktop
    database = sqlite3.connect(os.path.join(app.demo_dir, "tessary-demo.db"))
    for name, columns in TPCH.items():
        database.execute("create table %s (%s)" % (name, columns))
    database.commit()
    database.close()
    app.start()
    icon = _type_query(s, Q10)
    for sql, joined, name in ((Q10, Q10_JOINED, "q10"), (Q5, Q5_JOINED, "q5")):
        if sql is Q5:
            _popup_item(s, icon, 2)             # the query's SQL typed again
            strings = app.activate(STRINGS)
            desktop.click(*_client_point(s, strings, 200, 150))
            desktop.key("ctrl+a")
            desktop.type(sql)
            desktop.click(*_client_point(s, strings, *STRINGS_OK))
            desktop.wait_window_gone(STRINGS)
        wizard = _open_wizard(s, icon)
        x, y, w, h = desktop.geometry(wizard)
        look = desktop.pixels("diagram-" + name)
        boxes = _boxes(look, (x + 180, y + 28, x + w - 5, y + h - 200))
        _check_joins_can_be_followed(s, boxes, look, joined)
        # Nothing changed: OK gives the statement back without a question.
        desktop.click(*_client_point(s, wizard, *WIZARD_OK))
        desktop.wait_window_gone(WIZARD)
        s.check(not desktop.windows(QUESTION), "no save question for the unchanged %s" % name)
    app.close_report()
    app.activate(r"^\?$")                      # the report changed: not saved
    desktop.key("alt+n")
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


TYPED = "select NOME, -- the name\nUF /* state */\nfrom CLIENTES\nwhere UF = 'SP' -- only SP"


def _sql_lines(report):
    """The query's SQL lines as the saved report holds them."""
    return [line for line in report.text.splitlines()
            if "CLIENTES" in line or "-- " in line or "/*" in line]


def test_the_statement_comes_back_as_typed_and_keeps_its_comments_after_a_change(s):
    app, desktop = s.app, s.desktop
    app.start()
    icon = _type_query(s, TYPED)

    # Opened and confirmed without a change: no question, and the text is the one typed.
    wizard = _open_wizard(s, icon)
    desktop.screenshot("wizard-typed")
    desktop.click(*_client_point(s, wizard, *WIZARD_OK))
    desktop.wait_window_gone(WIZARD)
    s.check(not desktop.windows(QUESTION), "no save question for the unchanged statement")
    path = os.path.join(app.reports_dir, "comments.qvx")
    app.click_toolbar("salvar")
    app.answer_save_dialog(path)
    text = app.read_report(path).text
    for line in TYPED.replace("'", "''").split("\n"):
        s.check(line in text, "the saved query holds the typed line %r" % line)

    # The diagram changed: CIDADE chosen in the CLIENTES box (its third column).
    wizard = _open_wizard(s, icon)
    x, y, w, h = desktop.geometry(wizard)
    look = desktop.pixels("wizard-before-change")
    boxes = _boxes(look, (x + 180, y + 28, x + w - 5, y + h - 200))
    s.check_equal(len(boxes), 1, "one box, CLIENTES")
    bx, by, _, _ = boxes[0]
    desktop.click(bx + 60, by + ROW_HEIGHT * 3 + 2 + ROW_HEIGHT // 2)
    desktop.screenshot("wizard-changed")
    desktop.click(*_client_point(s, wizard, *WIZARD_OK))
    app.activate(QUESTION)
    desktop.key("Return")                       # yes: the written statement goes into the query
    desktop.wait_window_gone(WIZARD)
    before = os.path.getmtime(path)
    app.activate()
    app.click_toolbar("salvar")
    desktop.wait_for(lambda: os.path.getmtime(path) != before, "the report to be saved again")
    text = app.read_report(path).text
    for line in ("select CLIENTES.NOME, -- the name", "CLIENTES.UF, /* state */", "CLIENTES.CIDADE",
                 "where CLIENTES.UF = ''SP'' -- only SP"):
        s.check(line in text, "the saved query holds %r after the change" % line)
    app.close_report()
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")


WIDE = "select NOME || ' - ' || CIDADE || ' - ' || EMAIL as LUGAR, UF, CODIGO from CLIENTES order by CODIGO"


def _column_edges(look, x0, x1, ys):
    """The x of the grid's vertical lines: columns of pixels of one grey at every height sampled
    (text crosses a column of pixels here and there, a grid line runs the whole height)."""
    edges = []
    for x in range(x0, x1):
        colours = {look(x, y) for y in ys}
        if len(colours) == 1:
            r, g, b = colours.pop()
            if r == g == b and 180 <= r <= 230:
                edges.append(x)
    return edges


def test_result_columns_fit_their_data_and_the_screen(s):
    app, desktop = s.app, s.desktop
    app.start()
    icon = _type_query(s, WIDE)
    wizard = _open_wizard(s, icon)
    desktop.click(*_client_point(s, wizard, *WIZARD_RUN))
    desktop.wait_for(lambda: not desktop.windows(r"^SQL"), "no error box")
    x, y, w, h = desktop.geometry(wizard)
    look = desktop.pixels("result")
    # The three columns' right edges are in sight, the text column no wider than a third of the
    # screen (its declared length would make it some 1,800 pixels wide).
    edges = _column_edges(look, x + 14, x + w - 20, range(y + 80, y + h - 80, 8))
    s.check_equal(len(edges), 3, "the right edges of LUGAR, UF and CODIGO in sight (found at %s)" % edges)
    if edges:
        s.check(edges[0] - x <= w // 3 + 14, "LUGAR at most a third of the screen wide (ends at %d)" % edges[0])
        s.check(edges[-1] - edges[0] < 150, "UF and CODIGO as wide as their data (%s)" % edges)

    # Back to the builder, OK without a change, and the report closed.
    app.activate(WIZARD)
    desktop.key("alt+F4")
    desktop.wait_window_gone(WIZARD)
    app.close_report()
    app.activate(r"^\?$")                      # the report changed: not saved
    desktop.key("alt+n")
    s.check_equal(app.wait_exit(), 0, "exit status after closing the report")

"""The search window a report's script opens, driven with real input: Esc closes an open list
before it cancels the window, the typing stays in the value box when a line is taken away, a
result column two characters wide shows two capitals, a double click on a title picks, the preset
box starts with no preset and offers the first one, the customize window stores with Enter and
gives up with Esc (also from its shortcut field), and a stored preset's shortcut fills the
lines."""

import json
import os
import time

from tessary import _is_highlight
from test_firstrun import close_preview, output, wait_preview
from test_script_boxes import scripted_model_report

SEARCH = r"^Search$"
CUSTOMIZE = r"^Customize$"

DIALOG = """  object XurSearchDialogZeos1: TXurSearchDialogZeos
    MaxCriteria = 3
    SearchQuery.Strings = (
      'select CODIGO, NOME, CIDADE, UF from CLIENTES'
      'where %WHERE%'
      'order by NOME')
    SearchDialogFieldList = <
      item
        FieldName = 'CODIGO'
        WhereSyntax = 'CODIGO'
        DisplayLabel = 'Código'
        DisplayWidth = 6
        FieldType = ftInteger
      end
      item
        FieldName = 'NOME'
        WhereSyntax = 'NOME'
        DisplayLabel = 'Nome'
        DisplayWidth = 30
        FieldType = ftString
        DefaultComparison = scContains
      end
      item
        FieldName = 'CIDADE'
        WhereSyntax = 'CIDADE'
        DisplayLabel = 'Cidade'
        DisplayWidth = 20
        FieldType = ftString
      end
      item
        FieldName = 'UF'
        WhereSyntax = 'UF'
        DisplayLabel = 'UF'
        DisplayWidth = 2
        FieldType = ftString
      end>
    SearchPresetList = <
      item
        Name = 'Clientes de SC'
        Criteria = <
          item
            FieldName = 'UF'
            Comparison = scEqualString
            Value = 'SC'
            Operator = soAnd
          end>
      end
      item
        Name = 'Nomes Silva'
        Criteria = <
          item
            FieldName = 'NOME'
            Comparison = scContains
            Value = 'Silva'
            Operator = soAnd
          end>
      end>
    ShowPresetsCustomization = True
    Store = dsFieldsAndValues
    Connection = FormDados.VConnection
  end
"""

SCRIPT = """procedure Busca;
begin
  if XurSearchDialogZeos1.Execute then
    WriteLn('busca: ', XurSearchDialogZeos1.ResultFieldAsString('NOME'), ' | ',
            XurSearchDialogZeos1.ResultFieldAsString('UF'))
  else
    WriteLn('busca: cancelada');
end;

begin
  Busca;
  Busca;
  WriteLn('fim');
end."""

# Controls of the search window, from its client area's top left corner.
FIELD_BOX = (76, 29)
COMPARISON_BOX = (228, 29)
VALUE_BOX = (400, 29)
PRESET_BOX = (140, 53)
# The result grid's title of the Nome column.
NAME_TITLE = (100, 77)
# The preset box's text, left of its arrow.
PRESET_TEXT = (8, 45, 170, 61)
# Controls of the customize window.
DESCRIPTION = (180, 58)
SHORTCUT = (180, 86)


def run_search_report(s, name):
    app = s.app
    scripted_model_report(app, name, SCRIPT, DIALOG)
    app.start(app.demo_arguments() + [name])
    app.click_toolbar("executa")


def search_window(s):
    """The search window, active, and a function clicking a point of its client area."""
    wid = s.desktop.wait_window(SEARCH)
    s.desktop.wait_active(SEARCH)
    x, y, _, _ = s.desktop.geometry(wid)
    return lambda point, repeat=1: s.desktop.click(x + point[0], y + point[1], repeat=repeat)


def searches(s, count):
    """The script's first `count` results, once it printed them."""
    def printed():
        found = [line for line in output(s).splitlines() if line.startswith("busca: ")]
        return found if len(found) >= count else None
    return s.desktop.wait_for(printed, "%d results of the search window" % count, timeout=60)


def open_popup(s, click, point):
    """Clicks a drop-down box and waits for its list, a window of its own."""
    before = s.desktop.visible_ids()
    click(point)
    return s.desktop.wait_for(lambda: s.desktop.visible_ids() - before, "the box's list")


def last_column_ink(s, wid):
    """Dark pixels in the result grid's last column (the states, two capitals each), per row
    below the highlighted first row; None while the grid shows no rows."""
    x, y, width, height = s.desktop.geometry(wid)
    look = s.desktop.pixels("results")
    left, top, right, bottom = x, y + 80, x + width - 20, y + height - 50
    row = [(i, j) for j in range(top, bottom) for i in range(left, right) if _is_highlight(look(i, j))]
    if not row:
        return None
    x1 = max(i for i, _ in row)
    y0, y1 = min(j for _, j in row), max(j for _, j in row)
    # The highlight covers the row's cells; the column line left of the last cell breaks it.
    line = x1
    while _is_highlight(look(line, y0)):
        line -= 1
    pitch = y1 - y0 + 2
    counts = []
    for top_of_row in range(y1 + 2, bottom - pitch, pitch):
        counts.append(sum(1 for i in range(line + 1, x1 + 1) for j in range(top_of_row, top_of_row + pitch - 1)
                          if sum(look(i, j)) < 384))
    return counts


def finish(s):
    s.desktop.wait_for(lambda: "fim" in output(s), "the script's end", timeout=60)
    close_preview(s, wait_preview(s))
    s.app.close_report()
    s.check_equal(s.app.wait_exit(timeout=60), 0, "exit status after closing the report")


def test_search_window_by_keyboard_and_mouse(s):
    desktop = s.desktop
    run_search_report(s, "busca_teclado.qvx")
    click = search_window(s)
    # The field is chosen by typing into its open list.
    open_popup(s, click, FIELD_BOX)
    desktop.type("Nome")
    desktop.key("Return")
    # Esc closes an open list and leaves the window open.
    popup = open_popup(s, click, COMPARISON_BOX)
    desktop.key("Escape")
    desktop.wait_for(lambda: not popup & desktop.visible_ids(), "the list to close")
    # A line added and taken away again from its value box leaves the typing in the value box
    # above: the search runs with it.
    click(VALUE_BOX)
    desktop.key("ctrl+equal", "ctrl+minus")
    desktop.type("Silva")
    desktop.key("Return")
    # Each state shows whole in its column (DisplayWidth 2), never as an ellipsis.
    counts = desktop.wait_for(lambda: last_column_ink(s, desktop.wait_window(SEARCH)), "the results")
    s.check(len(counts) > 5 and min(counts) >= 20,
            "every row's state is drawn whole (dark pixels per row: %r)" % counts)
    # A double click on a column's title picks the current row, as one on its cells does.
    click(NAME_TITLE, repeat=2)
    first = searches(s, 1)[0]
    s.check("Silva" in first, "the first search picked a Silva: %r" % first)
    # With no list open, Esc cancels the window.
    search_window(s)
    desktop.key("Escape")
    s.check_equal(searches(s, 2), [first, "busca: cancelada"], "the two searches")
    finish(s)


def test_search_presets_chosen_from_the_box_stored_and_recalled_by_shortcut(s):
    desktop = s.desktop
    run_search_report(s, "busca_presets.qvx")
    click = search_window(s)
    # No preset is chosen yet, so the box shows none.
    x, y, _, _ = desktop.geometry(desktop.wait_window(SEARCH))
    look = desktop.pixels("presets-at-start")
    left, top, right, bottom = PRESET_TEXT
    ink = [(i, j) for i in range(x + left, x + right) for j in range(y + top, y + bottom)
           if sum(look(i, j)) < 300]
    s.check(not ink, "the preset box shows no preset at start (%d dark pixels)" % len(ink))
    # The list opens with its first entry under the pointer: a second click chooses it. A list
    # lets a release go by for the double-click time after it opens (a press, drag and release
    # picks in one go), so the second click comes as a user's would, after that time.
    open_popup(s, click, PRESET_BOX)
    time.sleep(0.6)
    click(PRESET_BOX)
    click(VALUE_BOX)
    desktop.key("Return", "Return")
    first = searches(s, 1)[0]
    s.check(first.endswith("| SC"), "the first preset (UF SC) picked: %r" % first)

    # The second window starts with the last search; it is stored as a preset with a shortcut.
    click = search_window(s)
    click(VALUE_BOX)
    desktop.key("ctrl+a")
    desktop.type("PR")
    desktop.key("F2")
    customize = desktop.wait_window(CUSTOMIZE)
    desktop.wait_active(CUSTOMIZE)
    cx, cy, _, _ = desktop.geometry(customize)
    desktop.click(cx + DESCRIPTION[0], cy + DESCRIPTION[1])
    desktop.type("Paranaenses")
    desktop.click(cx + SHORTCUT[0], cy + SHORTCUT[1])
    desktop.key("ctrl+1")
    desktop.screenshot("customize-shortcut")
    # Enter in the shortcut field is the window's OK, not a further key of the shortcut.
    desktop.key("Return")
    desktop.wait_window_gone(CUSTOMIZE)
    # Esc in the shortcut field gives the window up, storing nothing.
    desktop.wait_active(SEARCH)
    desktop.key("F2")
    customize = desktop.wait_window(CUSTOMIZE)
    desktop.wait_active(CUSTOMIZE)
    cx, cy, _, _ = desktop.geometry(customize)
    desktop.click(cx + SHORTCUT[0], cy + SHORTCUT[1])
    desktop.key("Escape")
    desktop.wait_window_gone(CUSTOMIZE)
    # The stored preset's shortcut brings its lines back.
    desktop.wait_active(SEARCH)
    click(VALUE_BOX)
    desktop.key("ctrl+a")
    desktop.type("RS")
    desktop.key("ctrl+1")
    desktop.key("Return", "Return")
    second = searches(s, 2)[1]
    s.check(second.endswith("| PR"), "the stored preset (UF PR) picked: %r" % second)
    finish(s)

    registry = os.path.join(s.app.home, ".config", "tessary", "registry.json")
    with open(registry, encoding="utf-8") as f:
        stored = presets(json.load(f)["root"])
    s.check_equal(stored, [{"Name": "Paranaenses", "Shortcut": "16433", "Field01": "UF", "Value01": "PR"}],
                  "the user presets kept in the registry")


def presets(key):
    """The presets stored under the registry key named Presets, found anywhere below key."""
    if key.get("name") == "Presets":
        return [{v["name"]: v.get("string", v.get("integer")) for v in preset["values"]
                 if v["name"] in ("Name", "Shortcut", "Field01", "Value01")}
                for preset in key["keys"]]
    for sub in key.get("keys", []):
        found = presets(sub)
        if found is not None:
            return found
    return None

"""The boxes a report's script raises, answered from the keyboard as a user does: the six input
boxes take what is typed at once, refuse what is invalid and hand back what was confirmed; the
question box answers yes only to its Sim button; each box asks for a close button only; the amounts
in words reach the script."""

import datetime
import os

from test_firstrun import close_preview, output, wait_preview
from test_script import stream, with_script

MODEL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "modelos",
                     "Relatorio Com query.txt")


def scripted_model_report(app, name, script, objects=""):
    """The model with a query as report `name`, `objects` added to its form and `script` as its
    form script; returns the report's path."""
    with open(MODEL, encoding="utf-8") as f:
        text = f.read()
    if objects:
        last = text.rindex("end")
        text = text[:last] + objects + text[last:]
    path = os.path.join(app.reports_dir, name)
    os.makedirs(app.reports_dir, exist_ok=True)
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(with_script(text, script))
    stream(app, "tobinary", path + ".txt", path)
    return path


SCRIPT = """var
  r, t, d, n, l1, l2, l3, l4;
begin
  r := AceitaData(d);
  WriteLn('data: ', r, ' ', FormatDateTime('yyyy-mm-dd', d));
  d := 0;
  r := AceitaData(d);
  WriteLn('calendario: ', r, ' ', FormatDateTime('yyyy-mm-dd', d));
  r := AceitaNumero(n);
  WriteLn('numero: ', r, ' ', n);
  r := AceitaNomeDescricao(t);
  WriteLn('nome: ', r, ' [', t, ']');
  r := AceitaDocumento(t);
  WriteLn('documento: ', r, ' [', t, ']');
  r := AceitaCodigo(t);
  WriteLn('codigo: ', r, ' [', t, ']');
  r := AceitaNumeroLote(t);
  WriteLn('lote: ', r, ' [', t, ']');
  WriteLn('sim: ', MsgPergunta('?', 'Enter', True));
  WriteLn('esc: ', MsgPergunta('?', 'Esc', True));
  WriteLn('fechar: ', MsgPergunta('?', 'Alt+F4', False));
  MsgInformacao('!!!', 'informado', True);
  MsgErro('ERRO', 'erro mostrado', True);
  FormataExtenso(30, 1234.56, '*', False, l1, l2, l3, l4);
  WriteLn('extenso: [', l1, '|', l2, '|', l3, '|', l4, ']');
  WriteLn('centena: ', ExtensoCentena('1', cTipoExtensoData), ' | ', ExtensoValor(1000000.5));
  WriteLn('fim');
end."""

# The date box's calendar button, from the box's top left corner.
CALENDAR = (275, 50)

# (title of the box, text typed or a point clicked, keys pressed, whether the box stays open) in
# the order the script raises them.
ANSWERS = [
    # The date box leaves its edit alone when shown; what is typed at once still goes into it.
    (r"^Data$", "31/12/2023", ["Return"], False),
    # Its calendar: Esc closes it and leaves the box open; the arrow keys move to a day and Enter
    # takes it (the box's Enter then confirms).
    (r"^Data$", CALENDAR, ["Escape"], True),
    (r"^Data$", CALENDAR, ["Right", "Return", "Return"], False),
    # A validating box refuses its close button while its entry is invalid, and OK on an invalid
    # number brings the error box.
    (r"^Número$", None, ["alt+F4"], True),
    (r"^Número$", "1a", ["Return"], True),
    (r"^ERRO$", None, ["Return"], False),
    # The edit has the focus back with its text selected: typing replaces it.
    (r"^Número$", "12", ["Return"], False),
    (r"^Nome/Descrição$", "silva..", ["Escape"], False),
    (r"^Documento$", "Doc-7b", ["Return"], False),
    (r"^Código$", "abcdefghijklmnopqrst", ["Return"], False),
    (r"^Número do Lote$", None, ["Return"], False),
    (r"^\?$", None, ["Return"], False),
    (r"^\?$", None, ["Escape"], False),
    (r"^\?$", None, ["alt+F4"], False),
    (r"^!!!$", None, ["Return"], False),
    (r"^ERRO$", None, ["Return"], False),
]

EXPECTED = [
    "data: 1 2023-12-31",
    "calendario: 1 %s" % (datetime.date.today() + datetime.timedelta(days=1)).isoformat(),
    "numero: 1 12",
    "nome: 2 []",
    "documento: 1 [Doc-7b]",
    "codigo: 1 [ABCDEFGHIJKLMNOP]",
    "lote: 1 []",
    "sim: 6",
    "esc: 7",
    "fechar: 7",
    "extenso: [Hum Mil, Duzentos e Trinta e Q|uatro Reais, Cinquenta e Seis |Centavos**********************|"
    "******************************]",
    "centena: Primeiro | Hum Milhão de Reais, Cinquenta Centavos",
    "fim",
]


def test_script_boxes_answered_from_the_keyboard(s):
    app, desktop = s.app, s.desktop
    scripted_model_report(app, "caixas.qvx", SCRIPT)
    app.start(app.demo_arguments() + ["caixas.qvx"])
    app.click_toolbar("executa")
    for title, point_or_text, keys, stays in ANSWERS:
        # Each answer goes to the box that asks it: the box has the keyboard when it is shown.
        desktop.wait_active(title)
        box = desktop.windows(title)[0][0]
        if title in (r"^Data$", r"^\?$"):
            # Only a close button in the caption: what the box asks of the window manager
            # (Motif functions: 0x08 minimize, 0x10 maximize, 0x20 close).
            hints = desktop.run(["xprop", "-id", str(box), "_MOTIF_WM_HINTS"]).split("=")[-1].split(",")
            functions = int(hints[1], 16) if len(hints) > 1 else 0
            s.check(functions & 0x20 and not functions & 0x18,
                    "the box %s asks for a close button only (Motif hints %r)" % (title, hints))
        popup = set()
        if isinstance(point_or_text, tuple):
            x, y, _, _ = desktop.geometry(box)
            before = desktop.visible_ids()
            desktop.click(x + point_or_text[0], y + point_or_text[1])
            popup = desktop.wait_for(lambda: desktop.visible_ids() - before, "the calendar to open")
        elif point_or_text is not None:
            desktop.type(point_or_text)
        desktop.key(*keys)
        if popup:
            desktop.wait_for(lambda: not popup & desktop.visible_ids(), "the calendar to close")
        if not stays:
            # The next box may have the same title: it is another window.
            desktop.wait_for(lambda: box not in [wid for wid, _ in desktop.windows()], "the box to close")
    desktop.wait_for(lambda: "fim" in output(s), "the script's end", timeout=60)
    lines = [line for line in output(s).splitlines()
             if line.split(":")[0] in {e.split(":")[0] for e in EXPECTED}]
    s.check_equal(lines, EXPECTED, "what the script was handed back")
    close_preview(s, wait_preview(s))
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

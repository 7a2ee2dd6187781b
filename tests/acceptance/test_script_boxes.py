"""The boxes a report's script raises, answered from the keyboard as a user does: the six input
boxes take what is typed at once, refuse what is invalid and hand back what was confirmed; the
question box answers yes only to its Sim button; the amount in words reaches the script."""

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
  WriteLn('fim');
end."""

# (title of the box, text typed, keys pressed) in the order the script raises them.
ANSWERS = [
    # The date box leaves its edit alone when shown; what is typed at once still goes into it.
    (r"^Data$", "31/12/2023", ["Return"]),
    # A validating box refuses its close button while its entry is invalid: the typing after it
    # still reaches the box, and OK on an invalid number brings the error box.
    (r"^Número$", None, ["alt+F4"]),
    (r"^Número$", "1a", ["Return"]),
    (r"^ERRO$", None, ["Return"]),
    # The edit has the focus back with its text selected: typing replaces it.
    (r"^Número$", "12", ["Return"]),
    (r"^Nome/Descrição$", "silva..", ["Escape"]),
    (r"^Documento$", "Doc-7b", ["Return"]),
    (r"^Código$", "abcdefghijklmnopqrst", ["Return"]),
    (r"^Número do Lote$", None, ["Return"]),
    (r"^\?$", None, ["Return"]),
    (r"^\?$", None, ["Escape"]),
    (r"^\?$", None, ["alt+F4"]),
    (r"^!!!$", None, ["Return"]),
    (r"^ERRO$", None, ["Return"]),
]

EXPECTED = [
    "data: 1 2023-12-31",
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
    "fim",
]


def test_script_boxes_answered_from_the_keyboard(s):
    app, desktop = s.app, s.desktop
    scripted_model_report(app, "caixas.qvx", SCRIPT)
    app.start(app.demo_arguments() + ["caixas.qvx"])
    app.click_toolbar("executa")
    for step, (title, text, keys) in enumerate(ANSWERS):
        # Each answer goes to the box that asks it: the box has the keyboard when it is shown.
        desktop.wait_active(title)
        if step == 0:
            desktop.screenshot("date-box")
        if text is not None:
            desktop.type(text)
        desktop.key(*keys)
    desktop.wait_for(lambda: "fim" in output(s), "the script's end", timeout=60)
    lines = [line for line in output(s).splitlines()
             if line.split(":")[0] in {e.split(":")[0] for e in EXPECTED}]
    s.check_equal(lines, EXPECTED, "what the script was handed back")
    close_preview(s, wait_preview(s))
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

"""A report whose event script builds its detail band and DB texts when the run starts."""

import os
import subprocess

from desktop import CaseFailure

# Enumerations, typed constant arrays, a nested routine and set equality: a script of the kind
# report writers bring, building the band the report prints.
SCRIPT = """type
  TCol = (cCodigo, cNome, cUf);
const
  Campos: array[TCol] of string = ('CODIGO', 'NOME', 'UF');
  Lefts: array[TCol] of Integer = (8, 80, 620);
var
  Band;

procedure Build;
var
  c: TCol;

  procedure AddText(Col: TCol);
  var
    T;
  begin
    T := TRLDBText.Create(Form);
    T.Parent := Band;
    T.SetBounds(Lefts[Col], 4, 300, 16);
    T.DataSource := DataSource1;
    T.DataField := Campos[Col];
  end;

begin
  for c := Low(TCol) to High(TCol) do
    AddText(c);
end;

begin
  Band := TRLBand.Create(Form);
  Band.Name := 'BandaDoScript';
  Band.Parent := RLReport1;
  Band.BandType := btDetail;
  Band.SetBounds(38, 89, 718, 24);
  Build;
  WriteLn('band built with ', Band.ControlCount, ' texts: ', [1, 2] = [2, 1]);
end."""


def stream(app, verb, source, target):
    tool = os.path.join(app.build_dir, "src", "app", "tessary-stream")
    proc = subprocess.run([tool, verb, source, target], capture_output=True, text=True)
    if proc.returncode != 0:
        raise CaseFailure("tessary-stream %s %s: %s" % (verb, source, proc.stderr.strip()))


def with_script_band(text):
    """The new report's text without its detail band, with a script engine that builds one."""
    start = text.index("    object RLBand2: TRLBand")
    end = text.index("    object RLBand3: TRLBand")
    text = text[:start] + text[end:]
    lines = "\n".join("      '%s'" % line.replace("'", "''") for line in SCRIPT.split("\n"))
    engine = "  object Scripter1: TatPascalFormScripter\n    SourceCode.Strings = (\n%s)\n  end\n" % lines
    last = text.rindex("end")
    return text[:last] + engine + text[last:]


def test_script_builds_the_band_the_run_previews(s):
    app = s.app
    desktop = s.desktop
    # A new report saved, its text changed as a report writer's script would have it.
    app.start()
    path = os.path.join(app.reports_dir, "scripted.qvx")
    app.save_as(path)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after saving the new report")
    stream(app, "totext", path, path + ".txt")
    with open(path + ".txt", encoding="utf-8") as f:
        text = with_script_band(f.read())
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path + ".txt", path)

    app.start(app.demo_arguments() + ["scripted.qvx"])
    before = set(desktop.titles())
    app.click_toolbar("executa")
    def preview_windows():
        return [t for t in desktop.titles() if t not in before]
    desktop.wait_for(preview_windows, "the preview window", timeout=60)
    preview = preview_windows()
    log = os.path.join(s.workdir, "tessary.log")

    def script_wrote():
        with open(log, encoding="utf-8", errors="replace") as f:
            return "band built with 3 texts: TRUE" in f.read()
    desktop.wait_for(script_wrote, "the script's line in the program's output", timeout=60)
    s.check(not desktop.windows(r"^!!!"), "no error box")
    desktop.key("Escape")
    desktop.wait_for(lambda: not any(t in desktop.titles() for t in preview), "the preview to close", timeout=60)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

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


def with_script(text, script):
    """The report's text with a script engine holding script."""
    lines = "\n".join("      '%s'" % line.replace("'", "''") for line in script.split("\n"))
    engine = "  object Scripter1: TatPascalFormScripter\n    SourceCode.Strings = (\n%s)\n  end\n" % lines
    last = text.rindex("end")
    return text[:last] + engine + text[last:]


def without_detail_band(text):
    """The new report's text without its detail band (the model's client columns)."""
    start = text.index("    object RLBand2: TRLBand")
    end = text.index("    object RLBand3: TRLBand")
    return text[:start] + text[end:]


def with_script_band(text):
    """The new report's text without its detail band, with a script engine that builds one."""
    return with_script(without_detail_band(text), SCRIPT)


def scripted_report(app, name, change):
    """A new report saved as name, its text changed by change as a report writer would have it."""
    app.start()
    path = os.path.join(app.reports_dir, name)
    app.save_as(path)
    app.close_report()
    if app.wait_exit(timeout=60) != 0:
        raise CaseFailure("the program did not end with status 0 after saving the new report")
    stream(app, "totext", path, path + ".txt")
    with open(path + ".txt", encoding="utf-8") as f:
        text = change(f.read())
    with open(path + ".txt", "w", encoding="utf-8") as f:
        f.write(text)
    stream(app, "tobinary", path + ".txt", path)


def test_script_builds_the_band_the_run_previews(s):
    app = s.app
    desktop = s.desktop
    scripted_report(app, "scripted.qvx", with_script_band)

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


# The usual file of a comma-decimal country, read by the CSV component into a client dataset the
# script makes; the report lists its rows.
CSV_SCRIPT = """var
  cds, ds, csv, Band;

procedure AddText(Field: string; Left: Integer);
var
  T;
begin
  T := TRLDBText.Create(Form);
  T.Parent := Band;
  T.SetBounds(Left, 4, 200, 16);
  T.DataSource := ds;
  T.DataField := Field;
end;

begin
  cds := TClientDataSet.Create(Form);
  cds.FieldDefs.Add('PRODUTO', ftString, 30);
  cds.FieldDefs.Add('PRECO', ftFloat);
  cds.CreateDataSet;
  csv := TVxCSV.Create(Form);
  csv.Dataset := cds;
  csv.CSVFile := '%s';
  csv.Seprator := ';';
  csv.UseDelimiter := False;
  csv.AutoOpen := False;
  csv.CSVMap := '$PRODUTO;$PRECO';
  csv.CSVToDataset;
  ds := TDataSource.Create(Form);
  ds.DataSet := cds;
  RLReport1.DataSource := ds;
  Band := TRLBand.Create(Form);
  Band.Parent := RLReport1;
  Band.BandType := btDetail;
  Band.SetBounds(38, 89, 718, 24);
  AddText('PRODUTO', 8);
  AddText('PRECO', 300);
  WriteLn('csv rows: ', cds.RecordCount, ' separator ', Ord(csv.Seprator));
end."""

CSV_ROWS = [("Caneta azul", "12,50", "12,5"), ("Caderno", "7,25", "7,25"), ("Régua", "1234,75", "1234,75")]


def test_script_imports_a_semicolon_csv_the_report_lists(s):
    from test_firstrun import close_preview, wait_preview
    from test_run import pdf_text, save_from_preview
    app = s.app
    desktop = s.desktop
    data = os.path.join(s.workdir, "precos.csv")
    with open(data, "w", encoding="utf-8", newline="") as f:
        f.write("".join("%s;%s\r\n" % (name, written) for name, written, _ in CSV_ROWS))
    scripted_report(app, "precos.qvx", lambda text: with_script(without_detail_band(text), CSV_SCRIPT % data))

    app.start(app.demo_arguments() + ["precos.qvx"])
    app.click_toolbar("executa")
    preview = wait_preview(s)
    log = os.path.join(s.workdir, "tessary.log")

    def script_wrote():
        with open(log, encoding="utf-8", errors="replace") as f:
            return "csv rows: 3 separator 59" in f.read()
    desktop.wait_for(script_wrote, "the script's line in the program's output", timeout=60)
    s.check(not desktop.windows(r"^!!!|^ERRO"), "no error box")
    desktop.screenshot("csv-preview")
    pdf = os.path.join(s.workdir, "precos.pdf")
    save_from_preview(s, preview, pdf)
    lines = [line.split() for line in pdf_text(s, pdf).splitlines()]
    for name, _, shown in CSV_ROWS:
        s.check(name.split() + [shown] in lines, "the row %s %s in the report" % (name, shown))
    close_preview(s, preview)
    app.close_report()
    s.check_equal(app.wait_exit(timeout=60), 0, "exit status after closing the report")

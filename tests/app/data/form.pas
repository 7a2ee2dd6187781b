// The runner's report form: "Form", components created on it, handlers called directly,
// libraries by default and by uses, ShowMessage to standard output.
uses DateUtils, SysUtils;

var Lbl, Csv;

procedure LabelClick(Sender);
begin
  ShowMessage('clicked ' + Sender.Name);
end;

Lbl := TLabel.Create(Form);
Lbl.Name := 'Label1';
Lbl.Caption := 'Total';
Label1.OnClick := 'LabelClick';
LabelClick(Label1);
WriteLn(Form.ClassName, ' ', Form.FindComponent('Label1').Caption, ' ', YearOf(EncodeDate(2025, 1, 2)));
WriteLn(FormatFloat('0.00', 2.5));
if MessageDlg('Continuar?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then WriteLn('yes');
// A class of the program made through its class reference, owned by the form.
Csv := TVxCSV.Create(Form);
Csv.CSVFile := 'out.csv';
WriteLn(Csv.ClassName, ' ', Csv.Owner = Form, ' ', Csv.Seprator, ' ', Csv.CSVFile);
// expect: clicked Label1
// expect: TFormForma Total 2025
// expect: 2,50
// expect: Continuar?
// expect: yes
// expect: TVxCSV TRUE , out.csv

// The program's own units as report scripts see them: each library called from a form script,
// message boxes answered through the user services, by-reference arguments written back.

#include "components/boxpergunta.h"
#include "components/extensos.h"
#include "components/formataextenso.h"
#include "components/inputboxes.h"
#include "components/systemscriptlibraries.h"
#include "components/tbsys.h"
#include "components/vxcsv.h"
#include "platform/base/classregistry.h"
#include "platform/base/formatsettings.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/fielddefs.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"

#include <QLineEdit>
#include <QTest>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formscripttest.h"
#include "modalanswer.h"

namespace {

// Each test runs scripts against a form named "FormTeste". The libraries and classes are
// registered before the script engine starts, so scripts can name them in `uses` and create them.
class SystemLibraries : public FormScriptTest
{
protected:
    void SetUp() override
    {
        registerSystemScriptLibraries();
        RegisterClasses({&TForm::staticMetaObject, &TatPascalFormScripter::staticMetaObject,
                         &TClientDataSet::staticMetaObject, &TVxCSV::staticMetaObject});
        form.SetName(QStringLiteral("FormTeste"));
        startScript();
    }
};

// One recorded call to a message-box service: which box, its caption, its message, and whether it
// asked for a beep.
struct BoxCall {
    QString kind, caption, message;
    bool beep;
};

TEST_F(SystemLibraries, MessageBoxesReachTheServicesWithShortCaptions)
{
    TScopedUserServices services;
    QList<BoxCall> calls;
    services->informationBox = [&](const QString& c, const QString& m, bool b) { calls.append({"info", c, m, b}); };
    services->errorBox = [&](const QString& c, const QString& m, bool b) { calls.append({"erro", c, m, b}); };
    // Returned as the question box's answer, which the script prints; a later part changes it to
    // 7.
    quint16 answer = 6;
    services->questionBox = [&](const QString& c, const QString& m, bool b) -> quint16 {
        calls.append({"pergunta", c, m, b});
        return answer;
    };
    // Library names compared without regard to case.
    const QString script = QStringLiteral("uses SysUtils, uinformacao, UPERGUNTA, uErro;\n"
                                          "var r: Integer;\n"
                                          "MsgInformacao(StringOfChar('c', 300), 'Pronto', True);\n"
                                          "r := MsgPergunta('Pergunta', 'Continuar?', False);\n"
                                          "MsgErro('Erro', 'Falhou', True);\n"
                                          "WriteLn(IntToStr(r));\n");
    ASSERT_EQ(run(script), QString());
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, "info");
    // The 300-character caption reaches the service cut to 255 characters.
    EXPECT_EQ(calls[0].caption, QString(255, u'c'));
    EXPECT_EQ(calls[0].message, "Pronto");
    EXPECT_TRUE(calls[0].beep);
    EXPECT_EQ(calls[1].kind, "pergunta");
    // The script passed False for the question box, and that flag must reach the service
    // unchanged.
    EXPECT_FALSE(calls[1].beep);
    EXPECT_EQ(calls[2].kind, "erro");
    EXPECT_EQ(calls[2].message, "Falhou");
    EXPECT_EQ(output, "6\n");

    // The question box closed without an answer gives No.
    answer = 7;
    output.clear();
    ASSERT_EQ(run(QStringLiteral("uses SysUtils, UPergunta;\nWriteLn(IntToStr(MsgPergunta('a', 'b', False)));")),
              QString());
    EXPECT_EQ(output, "7\n");

    // The question box's handlers run on a box the script holds.
    ASSERT_EQ(run(QStringLiteral("uses UPergunta;\nvar b: TBoxPergunta;\n"
                                 "b := TBoxPergunta.Create(Form);\nb.Name := 'Caixa';\n"
                                 "b.FormShow(b);\nb.BSimClick(b);")),
              QString());
    // The box is found on the form by the name the script gave it, so its state can be checked
    // from C++.
    auto* box = qobject_cast<TBoxPergunta*>(form.FindComponent(QStringLiteral("Caixa")));
    ASSERT_NE(box, nullptr);
    // BSimClick records the yes answer.
    EXPECT_EQ(box->Resposta, TBoxPergunta::kYes);
    // BNaoClick is called with a nil sender on the same box and must still record the answer no.
    ASSERT_EQ(run(QStringLiteral("uses UPergunta;\nTBoxPergunta(Form.FindComponent('Caixa')).BNaoClick(nil);")),
              QString());
    EXPECT_EQ(box->Resposta, TBoxPergunta::kNo);
}

TEST_F(SystemLibraries, InputBoxesHandTheirValuesBackThroughTheScriptsVariables)
{
    // The accept routines answered by the test: each records what the script handed in.
    const TAceitaNumeroProc savedNumero = AceitaNumeroProc;
    const TAceitaTextoProc savedTexts[] = {AceitaNomeDescricaoProc, AceitaDocumentoProc, AceitaCodigoProc,
                                           AceitaNumeroLoteProc};
    const TAceitaDataProc savedData = AceitaDataProc;
    QStringList given;
    // Records the number the script passed and writes 42 back through the reference.
    AceitaNumeroProc = [&](qint32& n) -> quint16 {
        given << QString::number(n);
        n = 42;
        return 1;
    };
    // Makes a text routine that records "current length/maximum length" of the string it receives,
    // replaces the string with `answer` and returns `result`.
    auto text = [&](const QString& answer, quint16 result) {
        return [&given, answer, result](QString& t, int maxLength) -> quint16 {
            given << QString::number(t.size()) + u'/' + QString::number(maxLength);
            t = answer;
            return result;
        };
    };
    AceitaNomeDescricaoProc = text(QStringLiteral("NOME"), 1);
    AceitaDocumentoProc = text(QStringLiteral("Doc"), 1);
    AceitaCodigoProc = text(QStringLiteral("C1"), 1);
    // This routine returns 2 and clears the text, and the script must see both.
    AceitaNumeroLoteProc = text(QString(), 2);
    // Records the date the script passed and writes back 2024-03-05 at midnight.
    AceitaDataProc = [&](QDateTime& d) -> quint16 {
        given << d.date().toString(Qt::ISODate);
        d = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        return 1;
    };
    const QString script = QStringLiteral(
        "uses SysUtils, uaceitanumero, UAceitaNomeDescricao, UAceitaDocumento, UAceitaData, UAceitaCodigo,\n"
        "  UAceitaNumeroLote;\n"
        "var n, r: Integer; nome, doc, cod, lote: string; d: TDateTime;\n"
        "n := 7; nome := StringOfChar('x', 300); lote := 'antes';\n"
        "d := EncodeDate(1905, 6, 1);\n"
        "r := AceitaNumero(n); WriteLn(IntToStr(r) + ' ' + IntToStr(n));\n"
        "r := AceitaNomeDescricao(nome); WriteLn(IntToStr(r) + ' ' + nome);\n"
        "r := AceitaDocumento(doc); WriteLn(IntToStr(r) + ' ' + doc);\n"
        "r := AceitaCodigo(cod); WriteLn(IntToStr(r) + ' ' + cod);\n"
        "r := AceitaNumeroLote(lote); WriteLn(IntToStr(r) + ' [' + lote + ']');\n"
        "r := AceitaData(d); WriteLn(IntToStr(r) + ' ' + FormatDateTime('yyyy-mm-dd', d));\n");
    const QString error = run(script);
    // Restored before any assertion, so a failing ASSERT cannot leave the test routines installed
    // for later tests.
    AceitaNumeroProc = savedNumero;
    AceitaNomeDescricaoProc = savedTexts[0];
    AceitaDocumentoProc = savedTexts[1];
    AceitaCodigoProc = savedTexts[2];
    AceitaNumeroLoteProc = savedTexts[3];
    AceitaDataProc = savedData;
    ASSERT_EQ(error, QString());
    // Each result and each written-back value appears as the script sees it; the lot case prints
    // an empty value between brackets.
    EXPECT_EQ(output, "1 42\n1 NOME\n1 Doc\n1 C1\n2 []\n1 2024-03-05\n");
    // The number as the script had it, the text as a short string, the date as given.
    EXPECT_EQ(given, QStringList({"7", "255/255", "0/255", "0/255", "5/255", "1905-06-01"}));
}

TEST_F(SystemLibraries, AScriptAsksANumberInTheRealBoxAndRunsItsHandlers)
{
    TScopedUserServices services;
    QStringList boxes;
    services->informationBox = [&](const QString& c, const QString& m, bool) { boxes << c + u'|' + m; };
    // The answers run in order on the box that opens: first the keys "42" are typed into its line
    // edit, then OK is clicked.
    ModalAnswer user;
    user.start({[](TCustomForm& form) {
                    QTest::keyClicks(static_cast<TInputBoxForm&>(form).editControl()->lineEdit(), QStringLiteral("42"));
                },
                [](TCustomForm& form) { static_cast<TInputBoxForm&>(form).BOk->Click(); }});
    ASSERT_EQ(run(QStringLiteral("uses SysUtils, UAceitaNumero;\n"
                                 "var n, r: Integer;\n"
                                 "r := AceitaNumero(n);\n"
                                 "WriteLn(IntToStr(r) + ' ' + IntToStr(n));\n")),
              QString());
    // The real box returns 1, and the number typed reaches the script's variable.
    EXPECT_EQ(output, "1 42\n");

    // The form class's handlers, CanClose written back: an empty entry may not close the box.
    output.clear();
    // BOkClick with an empty entry shows an error box and blocks closing; after BCancelaClick,
    // FormCloseQuery allows it.
    ASSERT_EQ(run(QStringLiteral("uses UAceitaCodigo;\n"
                                 "var b: TBoxAceitaCodigo; pode: Boolean;\n"
                                 "b := TBoxAceitaCodigo.Create(Form);\n"
                                 "b.FormShow(b); b.BOkClick(b);\n"
                                 "pode := True; b.FormCloseQuery(b, pode);\n"
                                 "if not pode then WriteLn('fica');\n"
                                 "b.BCancelaClick(b);\n"
                                 "pode := True; b.FormCloseQuery(b, pode);\n"
                                 "if pode then WriteLn('fecha');\n"
                                 "b.Free;\n")),
              QString());
    EXPECT_EQ(output, "fica\nfecha\n");
    // Only the empty-entry check showed a box, with caption "ERRO".
    EXPECT_EQ(boxes, QStringList{QStringLiteral("ERRO|Informe o código!")});
}

TEST_F(SystemLibraries, UnitsLoadOnlyByUsesWhenMarked)
{
    // Without a `uses` clause the routine is unknown and the run reports an error; a unit that
    // does not exist is an error too.
    EXPECT_NE(run(QStringLiteral("MsgInformacao('a', 'b', False);")), QString());
    EXPECT_NE(run(QStringLiteral("uses UNaoExiste;")), QString());
}

TEST_F(SystemLibraries, AmountsInWordsWriteTheirLinesBack)
{
    QString lines[4];
    // The native call gives the expected lines; the script presets `a` and `d` to 'old' to show
    // that every line is overwritten.
    FormataExtenso(40, 1234.56, QStringLiteral("*"), true, lines[0], lines[1], lines[2], lines[3]);
    ASSERT_EQ(run(QStringLiteral("uses SysUtils, Variants, UExtensos, UFormataExtenso;\n"
                                 "var a, b, c, d: string;\n"
                                 "a := 'old'; d := 'old';\n"
                                 "FormataExtenso(40, 1234.56, '*', True, a, b, c, d);\n"
                                 "WriteLn(a); WriteLn(b); WriteLn(c); WriteLn(d);\n"
                                 "WriteLn(ExtensoValor(21.5));\n"
                                 "WriteLn(ExtensoCentena('123', cTipoExtensoData));\n"
                                 "WriteLn(IntToStr(cTipoExtensoValor));\n"
                                 "if VarIsEmpty(Crypt('senha', 7)) then WriteLn('vazio');\n")),
              QString());
    const QStringList expected{lines[0],
                               lines[1],
                               lines[2],
                               lines[3],
                               ExtensoValor(21.5),
                               ExtensoCentena(QStringLiteral("123"), 1),
                               QStringLiteral("0"),
                               QStringLiteral("vazio")};
    EXPECT_EQ(output, expected.join(u'\n') + u'\n');
    // Guards against the comparison passing only because both sides produced empty lines.
    EXPECT_FALSE(lines[0].isEmpty());
}

TEST_F(SystemLibraries, SystemInformationMatchesTheNativeRoutines)
{
    ASSERT_EQ(
        run(QStringLiteral("uses SysUtils, tbSys;\n"
                           "var v: Integer;\n"
                           "v := 5;\n"
                           "if SysVersion(v) then WriteLn('ok');\n"
                           "WriteLn(IntToStr(v));\n"
                           "WriteLn(SysUserName); WriteLn(SysTempDir); WriteLn(SysDocDir); WriteLn(SysVersionStr);\n"
                           "WriteLn(IntToStr(SysPlatform));\n"
                           "WndProcessMessages(0); WndProcessMessagesEx(0, 0, 0);\n")),
        QString());
    // The script's values must match the same routines called natively on this machine.
    const QStringList expected{
        QStringLiteral("ok"), QStringLiteral("5"),           SysUserName(), SysTempDir(), SysDocDir(),
        SysVersionStr(),      QString::number(SysPlatform())};
    EXPECT_EQ(output, expected.join(u'\n') + u'\n');
}

TEST_F(SystemLibraries, CsvComponentImportsWithAScriptErrorHandler)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dados.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second line's date is refused (an odd number would only take DefaultInt).
        f.write("\"1\",\"a\",\"\"\r\n\"2\",\"b\",\"31/31/2000\"\r\n\"3\",\"c\",\"\"\r\n");
    }
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("Tabela"));
    table->FieldDefs()->Add(QStringLiteral("CODE"), Db::ftInteger);
    table->FieldDefs()->Add(QStringLiteral("NAME"), Db::ftString, 20);
    table->FieldDefs()->Add(QStringLiteral("BORN"), Db::ftDate);
    table->CreateDataSet();

    // The handler prints the record number it is given and answers with the global `answer`, which
    // each run sets through %1. The script also calls Register, which must raise inside the script
    // so the except branch prints 'register falhou'.
    const QString script =
        QStringLiteral("uses SysUtils, VxCSV;\n"
                       "var csv: TVxCSV; answer: Integer;\n"
                       "procedure Falha(Sender: TObject; Msg: string; RecNo: Integer; var Response: Integer);\n"
                       "begin\n"
                       "  WriteLn('erro ' + IntToStr(RecNo));\n"
                       "  Response := answer;\n"
                       "end;\n"
                       "answer := %1;\n"
                       "csv := TVxCSV.Create(Form);\n"
                       "csv.Dataset := Tabela;\n"
                       "csv.CSVFile := '%2';\n"
                       "csv.CSVMap := '$CODE,$NAME,$BORN';\n"
                       "csv.SilentExport := True;\n"
                       "csv.AutoOpen := False;\n"
                       "csv.ExportError := 'Falha';\n"
                       "csv.CSVToDataset;\n"
                       "WriteLn(IntToStr(Tabela.RecordCount));\n"
                       "try\n"
                       "  Register;\n"
                       "except\n"
                       "  WriteLn('register falhou');\n"
                       "end;\n"
                       "csv.Free;\n");
    ASSERT_EQ(run(script.arg(QStringLiteral("vxcsvIgnore"), file)), QString());
    // With vxcsvIgnore the refused line, reported as record 1, is skipped and the other two rows
    // are imported.
    EXPECT_EQ(output, "erro 1\n2\nregister falhou\n");

    // Emptied so the second run's count reflects only that run.
    table->EmptyDataSet();
    output.clear();
    ASSERT_EQ(run(script.arg(QStringLiteral("vxcsvAbort"), file)), QString());
    // With vxcsvAbort the import stops at the refused line, so only the first row is kept.
    EXPECT_EQ(output, "erro 1\n1\nregister falhou\n");

    // A script's progress handler stops an export through its by-reference StopIt.
    const QString out = dir.filePath(QStringLiteral("saida.csv"));
    ASSERT_EQ(run(QStringLiteral("uses VxCSV;\n"
                                 "procedure Progresso(Sender: TObject; Count: Integer; var StopIt: Boolean);\n"
                                 "begin StopIt := True; end;\n"
                                 "var csv: TVxCSV;\n"
                                 "csv := TVxCSV.Create(Form);\n"
                                 "csv.Dataset := Tabela; csv.CSVFile := '%1'; csv.CSVMap := '$CODE';\n"
                                 "csv.AutoOpen := False; csv.EmptyTable := True;\n"
                                 "csv.ImportProgress := 'Progresso';\n"
                                 "csv.DatasetToCSV;\n")
                      .arg(out)),
              QString());
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The table still holds only the row with code 1 left by the aborted import, and the file
    // holds that code quoted, followed by CRLF.
    EXPECT_EQ(written.readAll(), QByteArray("\"1\"\r\n"));
}

// The usual file of a comma-decimal country: values cut at ';', numbers written 12,50. A script
// makes the dataset, sets the component's characters from a string and from a #code, imports,
// and writes the rows out again cut at tabs.
TEST_F(SystemLibraries, CsvComponentTakesItsCharactersFromAScript)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("precos.csv")), out = dir.filePath(QStringLiteral("saida.txt"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Caneta;12,50\r\nCaderno;7,25\r\nLapis;0,5\r\n");
    }
    RegisterClasses({&TFieldDef::staticMetaObject}); // the field types by name (ftFloat)
    // The script changes the global DecimalSeparator, so the settings are saved here and restored
    // before any assertion can stop the test.
    const TFormatSettings saved = FormatSettings();
    const QString script = QStringLiteral("uses SysUtils, VxCSV;\n"
                                          "var cds, csv; total: Double;\n"
                                          "DecimalSeparator := ',';\n"
                                          "cds := TClientDataSet.Create(Form);\n"
                                          "cds.FieldDefs.Add('NOME', ftString, 20);\n"
                                          "cds.FieldDefs.Add('PRECO', ftFloat);\n"
                                          "cds.CreateDataSet;\n"
                                          "csv := TVxCSV.Create(Form);\n"
                                          "csv.Dataset := cds; csv.AutoOpen := False; csv.UseDelimiter := False;\n"
                                          "csv.Seprator := ';';\n"
                                          "csv.CSVMap := '$NOME;$PRECO';\n"
                                          "csv.CSVFile := '%1';\n"
                                          "csv.CSVToDataset;\n"
                                          "cds.First;\n"
                                          "while not cds.Eof do begin\n"
                                          "  total := total + cds.FieldByName('PRECO').AsFloat;\n"
                                          "  cds.Next;\n"
                                          "end;\n"
                                          "WriteLn(cds.RecordCount, ' ', FloatToStr(total), ' ', csv.Seprator = ';');\n"
                                          "csv.Seprator := #9; csv.FieldIndicator := '@';\n"
                                          "csv.CSVMap := '@NOME' + #9 + '@PRECO';\n"
                                          "csv.CSVFile := '%2'; csv.EmptyTable := True;\n"
                                          "csv.DatasetToCSV;\n"
                                          "WriteLn(Ord(csv.Seprator), ' ', csv.FieldIndicator);\n")
                               .arg(in, out);
    const QString error = run(script);
    FormatSettings() = saved;
    ASSERT_EQ(error, QString());
    // 12,50 + 7,25 + 0,5 = 20,25, printed with the comma separator; the later line shows that #9
    // was stored as character code 9 and that the field indicator became '@'.
    EXPECT_EQ(output, "3 20,25 TRUE\n9 @\n");
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Export writes the values cut at tabs and unquoted, with the floats in their shortest form,
    // so 12,50 comes out as 12,5.
    EXPECT_EQ(written.readAll(), QByteArray("Caneta\t12,5\r\nCaderno\t7,25\r\nLapis\t0,5\r\n"));
}

} // namespace

/*
 * Shows and edits the C_ROTINAS rows of one module and serves the hub as the store the main window
 * opens reports from and saves them to. The constructor builds the query Q_Rotinas with cached
 * updates, backed by the statements of ZUpQ_Rotinas. FormShow opens it and fills the module combo
 * from MODULO, and each module choice re-opens it with that module as the filter. The dataset
 * events guard the NOME/DESCRICAO pair: BeforeEdit records the pair as read, BeforePost and
 * BeforeDelete count matching table rows through rowsWithKey and stop the operation with refuse,
 * and AfterPost and AfterDelete apply the cached change at once.
 */
#include "designer/frmlistaobjetosbanco.h"

#include "components/boxinformacao.h"
#include "data/formdados.h"
#include "designer/designerhub.h"
#include "designer/reportsession.h"
#include "designer/palette.h"
#include "platform/base/abort.h"
#include "platform/base/errors.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/userservices.h"
#include "platform/base/wholefile.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zupdatesql.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QSqlQuery>

namespace {
// Field names read through FieldByName; kNome is also compared case-insensitively with the grid's
// selected column in DBGrid1EditButtonClick.
const QString kNome = QStringLiteral("NOME");
const QString kDescricao = QStringLiteral("DESCRICAO");
const QString kSource = QStringLiteral("SOURCE");

// The statements that write the list's changes. Columns are named without their table: SQLite
// and PostgreSQL refuse "C_ROTINAS.CODIGO = ..." in a SET clause. The values are bound.
const QStringList kInsertSql = {
    QStringLiteral("INSERT INTO C_ROTINAS"),
    QStringLiteral("  (CODIGO_MODULO, CODIGO, DESCRICAO, TIPO, LOCAL, NOME, ORDEM_IMPLANTACAO,"),
    QStringLiteral("   NAO_VISIVEL, SOURCE)"),
    QStringLiteral("VALUES"),
    QStringLiteral("  (:CODIGO_MODULO, :CODIGO, :DESCRICAO, :TIPO, :LOCAL, :NOME, :ORDEM_IMPLANTACAO,"),
    QStringLiteral("   :NAO_VISIVEL, :SOURCE)"),
};
// The WHERE clause uses the OLD_ values, so a row whose NOME or DESCRICAO is being changed is
// still found by its pair as read. Every table row with that pair is updated, which is why
// BeforePost refuses a pair held by more than one row.
const QStringList kModifySql = {
    QStringLiteral("UPDATE C_ROTINAS SET"),
    QStringLiteral("  CODIGO_MODULO = :CODIGO_MODULO,"),
    QStringLiteral("  CODIGO = :CODIGO,"),
    QStringLiteral("  DESCRICAO = :DESCRICAO,"),
    QStringLiteral("  TIPO = :TIPO,"),
    QStringLiteral("  LOCAL = :LOCAL,"),
    QStringLiteral("  NOME = :NOME,"),
    QStringLiteral("  ORDEM_IMPLANTACAO = :ORDEM_IMPLANTACAO,"),
    QStringLiteral("  NAO_VISIVEL = :NAO_VISIVEL,"),
    QStringLiteral("  SOURCE = :SOURCE"),
    QStringLiteral("WHERE"),
    QStringLiteral("  NOME = :OLD_NOME AND"),
    QStringLiteral("  DESCRICAO = :OLD_DESCRICAO"),
};
// Like the update, this removes every row carrying the pair, so BeforeDelete refuses when more
// than one row has it.
const QStringList kDeleteSql = {
    QStringLiteral("DELETE FROM C_ROTINAS"),
    QStringLiteral("WHERE"),
    QStringLiteral("  NOME = :OLD_NOME AND"),
    QStringLiteral("  DESCRICAO = :OLD_DESCRICAO"),
};

// The window's translation section, also for the texts its code sets.
constexpr const char* kSection = "FrmListaObjetosBanco";

// Replaces the whole content of strings with lines, in order; clearing first means earlier text is
// never kept in front of the new statement.
void setLines(TStrings* strings, const QStringList& lines)
{
    strings->Clear();
    for (const QString& line : lines)
        strings->Add(line);
}

// Tells the user why, then calls Abort, which does not return (refuse is noreturn), so the dataset
// operation in progress stops and no code after the call runs.
[[noreturn]] void refuse(const QString& message)
{
    MsgInformacao(QStringLiteral("!!!"), message, true);
    Abort();
}
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Lista de Objetos e  Funções do Sistema"));
    SetBounds(0, 0, 780, 480);

    // The update object supplies the INSERT, UPDATE and DELETE statements that ApplyUpdates runs
    // for the query's cached changes.
    ZUpQ_Rotinas = new TZUpdateSQL(this);
    ZUpQ_Rotinas->SetName(QStringLiteral("ZUpQ_Rotinas"));
    setLines(ZUpQ_Rotinas->InsertSQL(), kInsertSql);
    setLines(ZUpQ_Rotinas->ModifySQL(), kModifySql);
    setLines(ZUpQ_Rotinas->DeleteSQL(), kDeleteSql);

    Q_Rotinas = new TZQuery(this);
    Q_Rotinas->SetName(QStringLiteral("Q_Rotinas"));
    // Changes stay in the query until ApplyUpdates; AfterPost and AfterDelete call it, so each
    // change reaches the table right after it is made.
    Q_Rotinas->SetCachedUpdates(true);
    Q_Rotinas->setProperty("UpdateMode", QVariant::fromValue(Db::umUpdateAll));
    Q_Rotinas->SetUpdateObject(ZUpQ_Rotinas);
    // Rows are picked by NOME equal to the module name, so within one module rows differ only by
    // DESCRICAO.
    setLines(Q_Rotinas->SQL(),
             {QStringLiteral("SELECT * FROM "), QStringLiteral("C_ROTINAS"), QStringLiteral("WHERE NOME=:VMODULO")});
    Q_Rotinas->ParamByName(QStringLiteral("VMODULO"))->SetAsString(QStringLiteral("A"));
    // Hooks a dataset event to a handler found by name; each handler name must match one of the
    // Q_INVOKABLE methods or the event has no handler.
    const auto bind = [this](const char* event, const char* handler) {
        Q_Rotinas->setProperty(event, QVariant::fromValue(TMethod{this, QString::fromLatin1(handler)}));
    };
    bind("BeforeInsert", "Q_RotinasBeforeInsert");
    bind("OnNewRecord", "Q_RotinasNewRecord");
    bind("BeforeEdit", "Q_RotinasBeforeEdit");
    bind("BeforePost", "Q_RotinasBeforePost");
    bind("AfterPost", "Q_RotinasAfterPost");
    bind("BeforeDelete", "Q_RotinasBeforeDelete");
    bind("AfterDelete", "Q_RotinasAfterDelete");

    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Q_Rotinas);

    // Supplies only the module names that fill ComboBox1.
    MODULO = new TZQuery(this);
    MODULO->SetName(QStringLiteral("MODULO"));
    setLines(MODULO->SQL(), {QStringLiteral("SELECT  NOME  FROM C_MODULOS;")});

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(60);
    Panel1->SetCaption(QString());

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetParent(Panel1);
    GroupBox1->SetCaption(QStringLiteral("Selecione"));
    GroupBox1->SetBounds(4, 2, 260, 54);

    ComboBox1 = new TComboBox(this);
    ComboBox1->SetName(QStringLiteral("ComboBox1"));
    ComboBox1->SetParent(GroupBox1);
    ComboBox1->SetBounds(8, 22, 244, 22);
    ComboBox1->SetSorted(true);
    ComboBox1->SetText(QString());
    ComboBox1->SetOnSelect(TMethod{this, QStringLiteral("ComboBox1Select")});

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->SetName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetParent(Panel1);
    DBNavigator1->SetBounds(276, 20, 240, 28);
    DBNavigator1->SetDataSource(DataSource1);
    using Nav = TDBNavigator;
    // No Cancel or Refresh button is shown; cancelling an edit happens only through the code paths
    // that call Cancel.
    DBNavigator1->SetVisibleButtons(Nav::TNavButtonSet(Nav::nbFirstButton | Nav::nbPriorButton | Nav::nbNextButton
                                                       | Nav::nbLastButton | Nav::nbInsertButton | Nav::nbDeleteButton
                                                       | Nav::nbEditButton | Nav::nbPostButton));

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetParent(Panel1);
    SpeedButton1->SetCaption(QStringLiteral("&Fechar"));
    SpeedButton1->SetBounds(530, 20, 80, 28);
    SpeedButton1->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetParent(this);
    GroupBox2->SetAlign(alClient);
    GroupBox2->SetCaption(QStringLiteral("Arquivos"));

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetParent(GroupBox2);
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(DataSource1);
    // dgEditing lets cells be edited in place; those edits go through the same Before/After events
    // as navigator edits.
    DBGrid1->SetOptions(TDBGrid::TDBGridOptions(TDBGrid::dgEditing | TDBGrid::dgTitles | TDBGrid::dgIndicator
                                                | TDBGrid::dgColumnResize | TDBGrid::dgColLines | TDBGrid::dgRowLines
                                                | TDBGrid::dgTabs | TDBGrid::dgAlwaysShowSelection));
    DBGrid1->SetOnDblClick(TMethod{this, QStringLiteral("DBGrid1DblClick")});
    DBGrid1->SetOnEditButtonClick(TMethod{this, QStringLiteral("DBGrid1EditButtonClick")});

    DAbre = new TOpenDialog(this);
    DAbre->SetName(QStringLiteral("DAbre"));
    DAbre->SetFilter(QStringLiteral("Tessary Report (*.Qvx)|*.Qvx"));
    DAbre->SetDefaultExt(QStringLiteral("QVX"));

    // Without the data module the queries get no connection until setConnection is called, and
    // rowsWithKey throws while there is none.
    if (FormDados())
        setConnection(FormDados()->VConnection());

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});

    // The main window opens from and saves to this window's current row; the hub lets go of it
    // when this window is freed.
    designerHub()->setReportRepository(this, this);
    // The section name matches kSection, so texts set in code and the window's own texts come from
    // the same section.
    auto* translation = new TLanguageController(this, QStringLiteral("FrmListaObjetosBanco"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TForm1::~TForm1() = default;

// Both queries share the connection; rowsWithKey also runs its count on the connection of
// Q_Rotinas.
void TForm1::setConnection(TZConnection* connection)
{
    Q_Rotinas->SetConnection(connection);
    MODULO->SetConnection(connection);
}

void TForm1::FormCreate(QObject*)
{
    // An MDI child of the main window, shown at once; showing opens the lists.
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
    SetVisible(true);
}

void TForm1::FormShow(QObject*)
{
    // Opens with the current VMODULO; MODULO is closed first so the module names are re-read on
    // every show.
    Q_Rotinas->Open();
    MODULO->Close();
    MODULO->Open();
    // Cleared before filling so repeated shows do not add the names twice.
    ComboBox1->Items()->Clear();
    for (MODULO->First(); !MODULO->Eof(); MODULO->Next())
        ComboBox1->Items()->Add(MODULO->FieldByName(kNome)->AsString());
}

void TForm1::ComboBox1Select(QObject*)
{
    // The parameter is set before Close/Open so the re-opened query reads the chosen module's
    // rows.
    Q_Rotinas->ParamByName(QStringLiteral("VMODULO"))->SetAsString(ComboBox1->Text());
    Q_Rotinas->Close();
    Q_Rotinas->Open();
}

void TForm1::Q_RotinasBeforeInsert(QObject*)
{
    // New rows only while the palette shows its data-access page.
    const ComponentPalette* palette = designerHub()->palette();
    // A missing palette also refuses. Abort without a message cancels the insert silently.
    if (!palette || !palette->showsPage(ComponentPalette::kDataAccessTab))
        Abort();
}

void TForm1::Q_RotinasNewRecord(QObject*)
{
    // A new row takes the current module as its NOME so it falls under the query's module filter.
    Q_Rotinas->FieldByName(kNome)->SetAsString(ComboBox1->Text());
}

void TForm1::Q_RotinasBeforeEdit(QObject*)
{
    // Taken before any field changes; BeforePost compares the new pair with it and counts the rows
    // the UPDATE's OLD_ pair would reach.
    m_editedKey = currentKey();
}

// Example: editing (M1, X) to (M1, Y). If two table rows hold (M1, X), the change is refused as
// shared. Otherwise the pair changed, so any row already holding (M1, Y) refuses it. For an
// insert, editing is false and any existing row with the pair refuses. An edit that keeps the pair
// passes after the shared check.
void TForm1::Q_RotinasBeforePost(QObject*)
{
    const RowKey key = currentKey();
    if (key.nome.trimmed().isEmpty() || key.descricao.trimmed().isEmpty())
        refuse(languageText(kSection, "MsgChaveVazia",
                            "Preencha NOME e DESCRICAO: é por eles que a rotina é encontrada."));
    const bool editing = Q_Rotinas->State() == Db::dsEdit;
    // During an edit the row is still unchanged in the table, so the count includes the row
    // itself; more than one means another row shares it.
    if (editing && rowsWithKey(m_editedKey) > 1)
        refuseShared(m_editedKey);
    const bool keyChanged = !editing || key.nome != m_editedKey.nome || key.descricao != m_editedKey.descricao;
    if (keyChanged && rowsWithKey(key) > 0)
        refuse(languageText(kSection, "MsgRotinaExiste", "Já existe uma rotina com NOME \"%1\" e DESCRICAO \"%2\".")
                   .arg(key.nome, key.descricao));
}

void TForm1::Q_RotinasAfterPost(QObject*)
{
    Q_Rotinas->ApplyUpdates();
}

void TForm1::Q_RotinasBeforeDelete(QObject*)
{
    const RowKey key = currentKey();
    // Counted in the table, where the row itself is one match; a single match deletes normally.
    if (rowsWithKey(key) > 1)
        refuseShared(key);
}

void TForm1::Q_RotinasAfterDelete(QObject*)
{
    Q_Rotinas->ApplyUpdates();
}

void TForm1::DBGrid1DblClick(QObject*)
{
    // Asks the main window to open a report; it reads the report from this window's current row
    // through currentSource.
    designerHub()->request(DesignerCommand::OpenFromRepository);
}

void TForm1::DBGrid1EditButtonClick(QObject*)
{
    TField* selected = DBGrid1->SelectedField();
    // Only the NOME column's edit button imports a file; other columns do nothing.
    if (!selected || selected->FieldName().compare(kNome, Qt::CaseInsensitive) != 0)
        return;
    if (!DAbre->Execute())
        return;
    // Edit fires BeforeEdit, recording the pair; Post then passes the BeforePost checks, and
    // AfterPost writes the new SOURCE.
    Q_Rotinas->Edit();
    try {
        TField* source = Q_Rotinas->FieldByName(kSource);
        source->Clear();
        QString error;
        const std::optional<QByteArray> bytes = readWholeFile(DAbre->FileName(), &error);
        // A read failure becomes an exception so the catch below cancels the edit, leaving SOURCE
        // as it was read.
        if (!bytes)
            throw EDatabaseError(QStringLiteral("Cannot open file \"%1\": %2").arg(DAbre->FileName(), error));
        source->SetAsBytes(*bytes);
        Q_Rotinas->Post();
    } catch (...) {
        // Cancel only while still editing or inserting; the error is re-thrown, so the success
        // message is skipped.
        if (Q_Rotinas->State() == Db::dsEdit || Q_Rotinas->State() == Db::dsInsert)
            Q_Rotinas->Cancel();
        throw;
    }
    userServices().messageDialog(languageText(kSection, "MsgImportado", "Arquivo importador com Sucesso "), 2, 1u << 2);
}

void TForm1::SpeedButton1Click(QObject*)
{
    Close();
}

QByteArray TForm1::currentSource() const
{
    // An empty array when the query is closed or the module has no rows.
    if (!Q_Rotinas->Active() || Q_Rotinas->IsEmpty())
        return {};
    return Q_Rotinas->FieldByName(kSource)->AsBytes();
}

void TForm1::storeSource(const QByteArray& source)
{
    // With no current row there is nothing to save into; the user is told and the save stops.
    if (!Q_Rotinas->Active() || Q_Rotinas->IsEmpty())
        refuse(
            languageText(kSection, "MsgEscolhaRotina", "Escolha na lista de rotinas a linha onde salvar o relatório."));
    // Goes through the same BeforeEdit/BeforePost checks as grid edits, so a save into a row whose
    // pair is shared is refused.
    Q_Rotinas->Edit();
    try {
        Q_Rotinas->FieldByName(kSource)->SetAsBytes(source);
        Q_Rotinas->Post();
    } catch (...) {
        // A refused or failed post leaves the row as it was read.
        if (Q_Rotinas->State() == Db::dsEdit || Q_Rotinas->State() == Db::dsInsert)
            Q_Rotinas->Cancel();
        throw;
    }
}

TForm1::RowKey TForm1::currentKey() const
{
    return {Q_Rotinas->FieldByName(kNome)->AsString(), Q_Rotinas->FieldByName(kDescricao)->AsString()};
}

int TForm1::rowsWithKey(const RowKey& key) const
{
    TZConnection* connection = Q_Rotinas->Connection();
    if (!connection)
        throw EDatabaseError(QStringLiteral("Q_Rotinas: no database connection"));
    // Counts in the table itself, across all modules, with the pair bound as values; a missing
    // result row counts as zero.
    QSqlQuery q = connection->execute(QStringLiteral("SELECT COUNT(*) FROM C_ROTINAS WHERE NOME = ? AND DESCRICAO = ?"),
                                      {key.nome, key.descricao}, true, Q_Rotinas->Name());
    return q.next() ? q.value(0).toInt() : 0;
}

void TForm1::refuseShared(const RowKey& key) const
{
    // Shared by BeforePost and BeforeDelete; the pair is shown so the user can find the duplicated
    // rows.
    refuse(languageText(kSection, "MsgRotinaRepetida",
                        "Mais de uma rotina tem NOME \"%1\" e DESCRICAO \"%2\"; a alteração atingiria todas. Dê a "
                        "cada uma sua própria DESCRICAO no banco de dados antes.")
               .arg(key.nome, key.descricao));
}

/*
 * Hosts the query builder, an SQL text editor and a result grid page in one window. Text moves
 * both ways: the builder's OnSQLUpdated copies its SQL into editSQL, and leaving editSQL after
 * typing hands the text back through SetSQL. ExecutaConsulta first brings the two in step, then
 * gives positional markers names, asks for parameter values through ValoresParametrosConsulta,
 * opens a read-only query, and shows it on the grid page, keeping the open result in m_result. The
 * dialect combo and the version controls feed installProvider, and FormShow preselects a dialect
 * from the connection's protocol. Export menu entries write the grid's dataset to fixed file names
 * in one folder shared by all windows.
 */
#include "data/fmaqbuilder.h"

#include "data/fmaqbparams.h"
#include "data/formdados.h"
#include "data/frmexport.h"
#include "platform/base/errors.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/querybuilder/acquerybuilder.h"
#include "platform/querybuilder/sqllexer.h"
#include "platform/querybuilder/sqltexteditor.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace {
// The window's translation section, also for the texts its code sets.
constexpr const char* kSection = "BoxSQLWizardNew";

// The query builder's own texts: the key it knows them by (its English text), the name of the
// line that gives them in the window's section, and the Portuguese text it shows in every language
// but English when no language file gives one.
struct BuilderText {
    const char* english;
    const char* name;
    const char* portuguese;
};
// The English key must be the text the builder itself asks for. A translation of "Remove table %1"
// must keep the "%1" for the table name.
const BuilderText kBuilderTexts[] = {
    {"Tables", "QbTabelas", "Tabelas"},
    {"Double-click a table to add it to the query", "QbDicaTabelas",
     "Clique duas vezes numa tabela para incluí-la na consulta"},
    {"Query", "QbConsulta", "Consulta"},
    {"Output", "QbMostrar", "Mostrar"},
    {"Column", "QbColuna", "Coluna"},
    {"Alias", "QbApelido", "Apelido"},
    {"Aggregate", "QbAgregacao", "Agregação"},
    {"Sort", "QbOrdem", "Ordem"},
    {"Group", "QbAgrupar", "Agrupar"},
    {"Criterion", "QbCriterio", "Critério"},
    {"Value", "QbValor", "Valor"},
    {"Joins", "QbLigacoes", "Ligações"},
    {"Columns", "QbColunas", "Colunas"},
    {"Remove join", "QbRemoverLigacao", "Remover ligação"},
    {"Remove table %1", "QbRemoverTabela", "Remover tabela %1"},
};
// This is the questionBox answer that FormCloseQuery takes as yes; any other answer leaves the
// saved text as it was.
constexpr int kYes = 6;

// Blanks and control characters cut from both ends.
QString trimmedText(const QString& s)
{
    qsizetype b = 0, e = s.size();
    // Any code point up to 32 counts, so tabs, carriage returns and line feeds are cut too: "
    // SELECT 1\r\n" becomes "SELECT 1".
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// caption is the menu text and handler the slot the menu item calls. file is the name written in
// the export folder, view opens it afterwards, title asks for a title row, and prefix starts the
// confirmation message.
struct ExportItem {
    const char* caption;
    const char* handler;
    GridExport::Format format;
    const char* file;
    bool view;
    bool title;
    const char* prefix;
};

// The entries' order is the popup menu's order. Each handler must name one of the slots below, and
// the menu item's name is the handler without its "Click" ("XLS1Click" gives "XLS1").
const ExportItem kExports[] = {
    {"- XLS", "XLS1Click", GridExport::Format::Xls, "tessary1.xlsx", true, true, "OK ->"},
    {"- DOC", "DOC1Click", GridExport::Format::Doc, "tessary.doc", true, true, "OK -> "},
    {"- SQL", "SQL1Click", GridExport::Format::Sql, "tessary.sql", false, false, "OK -> "},
    {"- MDB", "MDB1Click", GridExport::Format::Mdb, "tessary.mdb", true, false, "OK ->"},
    {"- TXT", "XT1Click", GridExport::Format::Txt, "tessary.txt", false, false, "OK ->"},
    {"- RTF", "RTF1Click", GridExport::Format::Rtf, "tessary.rtf", true, false, "OK ->"},
    {"- WKS", "WK21Click", GridExport::Format::Wks, "tessary.wks", true, true, "OK ->"},
    {"- DBF", "DBF1Click", GridExport::Format::Dbf, "tessary.dbf", false, false, "OK -> "},
};

const ExportItem& exportItem(GridExport::Format format)
{
    for (const ExportItem& e : kExports)
        if (e.format == format)
            return e;
    // A format not in the table falls back to the first entry's file and options.
    return kExports[0];
}

// The statement with each positional "?" given a name of its own (":Param1", ...; a name the
// text does not use), which the unnamed entries of the parameter list take as their bind name,
// so the values the user types reach the right places.
QString namePositionalMarkers(const QString& sql, SqlSyntax dialect, QList<TQueryParameter>& parameters)
{
    QList<Qb::SqlToken> tokens;
    try {
        tokens = Qb::tokenizeSql(sql, dialect);
    } catch (const Qb::SqlLexError&) {
        // If the lexer cannot read the statement, it is returned unchanged and the unnamed entries
        // keep the bind names they had.
        return sql;
    }
    QString prefix = QStringLiteral("Param");
    const QString lower = sql.toLower();
    // The prefix grows until no ":" plus prefix appears anywhere in the text, compared without
    // case: a statement containing ":param" or ":Parameter" moves the prefix to "Param_".
    while (lower.contains(QLatin1Char(':') + prefix.toLower()))
        prefix += QLatin1Char('_');
    QString out;
    int from = 0, count = 0;
    for (const Qb::SqlToken& t : std::as_const(tokens)) {
        if (t.kind != Qb::TokenKind::Param || t.text != QLatin1String("?"))
            continue;
        // For example, "a = ? and b = ?" becomes "a = :Param1 and b = :Param2".
        out += sql.mid(from, t.pos - from) + QLatin1Char(':') + prefix + QString::number(++count);
        from = t.end;
    }
    out += sql.mid(from);
    int n = 0;
    // Unnamed entries get Param1, Param2 and so on in list order. This matches the markers only
    // while the list holds the unnamed entries in the same order as the "?" markers in the text.
    for (TQueryParameter& p : parameters)
        if (p.name.isEmpty())
            p.bindName = prefix + QString::number(++n);
    return out;
}

// The dialect of a combo index (the list's order is the dialects' order).
SqlSyntax dialectOfIndex(int index)
{
    // Anything outside the enum's range, such as -1 when the combo has no selection, falls back to
    // Ansi92.
    return index >= 0 && index <= int(SqlSyntax::Sybase) ? SqlSyntax(index) : SqlSyntax::Ansi92;
}
}

QString& TfmAQBuilder::exportFolder()
{
    // A single folder is shared by every builder window. When it is empty, exportFile uses the
    // application's own directory.
    static QString folder;
    return folder;
}

TfmAQBuilder::TfmAQBuilder(TComponent* AOwner) : TfmAQBuilder(AOwner, MakeControls::Now)
{
    makeControls();
}

TfmAQBuilder::TfmAQBuilder(TComponent* AOwner, MakeControls when) : TForm(AOwner)
{
    SetName(QStringLiteral("fmAQBuilder"));
    SetCaption(QStringLiteral("Tessary Report Tool"));
    SetBounds(0, 0, 1000, 700);
    SetPosition(poDesktopCenter);
    SetWindowState(wsMaximized);
    SetVisible(false);
    // When controls are deferred, the first show builds them and then runs DoCreate under a guard,
    // so FormCreate sees a complete form.
    if (when == MakeControls::OnFirstShow)
        makeControlsOnFirstShow([this] {
            makeControls();
            runGuarded([this] { DoCreate(); });
        });
}

TfmAQBuilder* TfmAQBuilder::withControlsOnFirstShow(TComponent* AOwner)
{
    return new TfmAQBuilder(AOwner, MakeControls::OnFirstShow);
}

void TfmAQBuilder::makeControls()
{
    auto panel = [this](const char* name, TWinControl* parent, TAlign align) {
        auto* p = new TPanel(this);
        p->SetName(QLatin1String(name));
        p->SetParent(parent);
        p->SetAlign(align);
        p->SetCaption(QString());
        p->SetBevelOuter(Controls::bvNone);
        return p;
    };
    auto speed = [this](const char* name, TWinControl* parent, const QString& caption, const QString& hint,
                        const char* handler, int left, int width) {
        auto* b = new TSpeedButton(this);
        b->SetName(QLatin1String(name));
        b->SetParent(parent);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetBounds(left, 3, width, 24);
        // The handler is bound by name, so it must be one of this form's methods. A null name
        // leaves the button with no click action.
        if (handler)
            b->SetOnClick(TMethod{this, QLatin1String(handler)});
        return b;
    };
    // Every version control starts hidden. MostraProvedorSintaxe shows only the one belonging to
    // the current dialect, and a change in any of them goes through cbSyntaxProviderChange.
    auto versionCombo = [this](const char* name, const QStringList& items, bool enabled) {
        auto* c = new TComboBox(this);
        c->SetName(QLatin1String(name));
        c->SetParent(pnlServerVersion);
        c->SetStyle(Controls::csDropDownList);
        c->Items()->SetText(items.join(QLatin1Char('\n')));
        c->SetBounds(100, 2, 130, 22);
        c->SetEnabled(enabled);
        c->SetOnChange(TMethod{this, QStringLiteral("cbSyntaxProviderChange")});
        c->SetVisible(false);
        return c;
    };

    panelBuilder = panel("panelBuilder", this, alClient);
    panelBuilderTop = panel("panelBuilderTop", panelBuilder, alTop);
    panelBuilderTop->SetHeight(30);
    lbSyntaxProvider = new TLabel(this);
    lbSyntaxProvider->SetName(QStringLiteral("lbSyntaxProvider"));
    lbSyntaxProvider->SetParent(panelBuilderTop);
    lbSyntaxProvider->SetCaption(QStringLiteral("SQL Syntax Provider:"));
    lbSyntaxProvider->SetBounds(8, 8, 130, 15);
    cbSyntaxProvider = new TComboBox(this);
    cbSyntaxProvider->SetName(QStringLiteral("cbSyntaxProvider"));
    cbSyntaxProvider->SetParent(panelBuilderTop);
    cbSyntaxProvider->SetStyle(Controls::csDropDownList);
    cbSyntaxProvider->SetBounds(142, 4, 170, 22);
    cbSyntaxProvider->SetEnabled(false);
    cbSyntaxProvider->SetOnChange(TMethod{this, QStringLiteral("cbSyntaxProviderChange")});

    pnlServerVersion = panel("pnlServerVersion", panelBuilderTop, alNone);
    pnlServerVersion->SetBounds(320, 2, 236, 26);
    pnlServerVersion->SetEnabled(false);
    auto* versionLabel = new TLabel(this);
    versionLabel->SetName(QStringLiteral("lbServerVersion"));
    versionLabel->SetParent(pnlServerVersion);
    versionLabel->SetCaption(QStringLiteral("Server version:"));
    versionLabel->SetBounds(4, 6, 92, 15);
    edMyVersion = new TEdit(this);
    edMyVersion->SetName(QStringLiteral("edMyVersion"));
    edMyVersion->SetParent(pnlServerVersion);
    edMyVersion->SetText(QStringLiteral("5.0"));
    edMyVersion->SetBounds(100, 2, 130, 22);
    edMyVersion->SetEnabled(false);
    // The MySQL version is applied when the edit loses focus, not on each keystroke, so a
    // half-typed number is never installed.
    edMyVersion->SetOnExit(TMethod{this, QStringLiteral("cbSyntaxProviderChange")});
    edMyVersion->SetVisible(false);
    cbMSVersion = versionCombo(
        "cbMSVersion",
        {QStringLiteral("SQL Server 7"), QStringLiteral("SQL Server 2000"), QStringLiteral("SQL Server 2005")}, true);
    cbOracleVersion = versionCombo("cbOracleVersion",
                                   {QStringLiteral("Oracle 7"), QStringLiteral("Oracle 8"), QStringLiteral("Oracle 9"),
                                    QStringLiteral("Oracle 10")},
                                   true);
    cbFirebirdVersion = versionCombo(
        "cbFirebirdVersion",
        {QStringLiteral("Firebird v.1"), QStringLiteral("Firebird v.1.5"), QStringLiteral("Firebird v.2.0")}, true);
    cbInformixVersion =
        versionCombo("cbInformixVersion",
                     {QStringLiteral("Informix 8"), QStringLiteral("Informix 9"), QStringLiteral("Informix 10")}, true);
    cbAccessVersion = versionCombo("cbAccessVersion", {QStringLiteral("MS Jet 3"), QStringLiteral("MS Jet 4")}, false);
    cbSybaseVersion = versionCombo("cbSybaseVersion", {QStringLiteral("ASA"), QStringLiteral("ASE")}, false);

    sbShowQueryTree = speed("sbShowQueryTree", panelBuilderTop, QStringLiteral("Query Tree"),
                            QStringLiteral("Show Query Tree Pane"), "sbShowQueryTreeClick", 560, 90);
    // A one-button group with AllowAllUp works as a toggle, and its Down state decides whether the
    // tree pane is shown.
    sbShowQueryTree->SetGroupIndex(1);
    sbShowQueryTree->SetAllowAllUp(true);
    sbConnect = speed("sbConnect", panelBuilderTop, QString(), QString(), nullptr, 655, 24);
    sbConnect->SetVisible(false);
    sbEditMetadataContainer = speed("sbEditMetadataContainer", panelBuilderTop, QStringLiteral("OK"),
                                    QStringLiteral("OK"), "sbEditMetadataContainerClick", 655, 60);
    SpeedButton1 = speed("SpeedButton1", panelBuilderTop, QStringLiteral("Run Query"), QStringLiteral("Run Query"),
                         "SpeedButton1Click", 720, 90);

    pnlBottom = panel("pnlBottom", panelBuilder, alBottom);
    pnlBottom->SetHeight(170);
    editSQL = new TSqlTextEditor(this);
    editSQL->SetName(QStringLiteral("editSQL"));
    editSQL->SetParent(pnlBottom);
    editSQL->SetAlign(alClient);
    editSQL->SetOnExit(TMethod{this, QStringLiteral("editSQLExit")});
    editSQL->SetOnChange(TMethod{this, QStringLiteral("editSQLChange")});

    panelBuilderLeft = panel("panelBuilderLeft", panelBuilder, alClient);
    QueryBuilder = new TacQueryBuilder(this);
    QueryBuilder->SetName(QStringLiteral("QueryBuilder"));
    QueryBuilder->SetParent(panelBuilderLeft);
    QueryBuilder->SetAlign(alClient);
    QueryBuilder->ShowTreePane(false);
    // This callback is what keeps editSQL equal to the builder's SQL after changes made in the
    // builder.
    QueryBuilder->OnSQLUpdated = [this] { acSQLBuilderPlainTextSQLUpdated(); };
    QueryBuilder->OnSQLError = [this](const QString& message, int position) {
        QueryBuilderSQLError(message, position);
    };

    // The result page.
    DataSource = new TDataSource(this);
    DataSource->SetName(QStringLiteral("DataSource"));
    // The grid page sits over the builder and starts hidden. ExecutaConsulta shows it and
    // SpeedButton2Click hides it again.
    panelGrid = panel("panelGrid", this, alClient);
    panelGrid->SetVisible(false);
    auto* gridTop = panel("panelGridTop", panelGrid, alTop);
    gridTop->SetHeight(30);
    DBNavigator = new TDBNavigator(this);
    DBNavigator->SetName(QStringLiteral("DBNavigator"));
    DBNavigator->SetParent(gridTop);
    DBNavigator->SetDataSource(DataSource);
    DBNavigator->SetBounds(4, 3, 200, 24);
    DBNavigator->SetVisibleButtons(TDBNavigator::TNavButtonSet(TDBNavigator::nbFirstButton)
                                   | TDBNavigator::nbPriorButton | TDBNavigator::nbNextButton
                                   | TDBNavigator::nbLastButton | TDBNavigator::nbInsertButton
                                   | TDBNavigator::nbRefreshButton);
    SpeedButton2 = speed("SpeedButton2", gridTop, QStringLiteral("Query Builder"), QStringLiteral("Query Builder"),
                         "SpeedButton2Click", 215, 110);
    SpeedButton3 = speed("SpeedButton3", gridTop, QStringLiteral("Export"), QStringLiteral("Export"),
                         "SpeedButton3Click", 330, 70);
    SpeedButton3->SetVisible(false);
    Grid = new TDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(panelGrid);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(DataSource);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& caption, const char* handler) {
        auto* i = new TMenuItem(this);
        i->SetCaption(caption);
        if (handler)
            i->SetOnClick(TMethod{this, QLatin1String(handler)});
        PopupMenu1->Items()->Add(i);
        return i;
    };
    // The menu is a fixed title followed by a separator and one entry for each kExports row, in
    // table order.
    item(QStringLiteral("Export To :"), nullptr)->SetName(QStringLiteral("ExportTo1"));
    for (const ExportItem& e : kExports) {
        item(QStringLiteral("-"), nullptr);
        item(QLatin1String(e.caption), e.handler)->SetName(QString::fromLatin1(e.handler).chopped(5));
    }
    QWidget* gridWidget = Grid->widget();
    gridWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(gridWidget, &QWidget::customContextMenuRequested, this,
                     guarded([this, gridWidget](const QPoint& at) {
                         userServices().popupMenu(PopupMenu1, gridWidget->mapToGlobal(at));
                     }));

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
    auto* translation = new TLanguageController(this, QLatin1String(kSection));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TfmAQBuilder::~TfmAQBuilder()
{
    // The grid lets go of the result before the query goes.
    if (DataSource)
        DataSource->SetDataSet(nullptr);
}

TZConnection* TfmAQBuilder::connection() const
{
    // A connection given with setConnection wins. Without one, FormDados's connection is used, and
    // the result is null when neither exists.
    if (m_connection)
        return m_connection;
    return FormDados() ? FormDados()->VConnection() : nullptr;
}

QString TfmAQBuilder::exportFile(GridExport::Format format) const
{
    // With no folder set, Xls exports go to the application directory as tessary1.xlsx.
    QString folder = exportFolder();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return folder + QLatin1Char('/') + QLatin1String(exportItem(format).file);
}

void TfmAQBuilder::FormCreate(QObject*)
{
    QHash<QString, QString> builderTexts;
    for (const BuilderText& t : kBuilderTexts)
        builderTexts.insert(QString::fromUtf8(t.english), languageText(kSection, t.name, t.portuguese));
    QueryBuilder->SetTexts(builderTexts);
    TZConnection* c = connection();
    QueryBuilder->MetadataProvider().setConnection(c);
    if (c && !c->Catalog().isEmpty())
        QueryBuilder->MetadataProvider().setSchemaMask(c->Catalog());
    // Changed starts as "N"; only FormCloseQuery and acSQLBuilderPlainTextSQLUpdated set it again.
    Changed = QStringLiteral("N");
    cbSyntaxProvider->Items()->SetText(TSyntaxProvider::dialectNames().join(QLatin1Char('\n')));
    cbSyntaxProvider->SetItemIndex(0);
    bool connected = false;
    // Connecting is tried at most twice, and any exception is swallowed. Only Connected()
    // afterwards decides whether metadata is read.
    for (int attempt = 0; c && attempt < 2 && !connected; ++attempt) {
        try {
            c->Connect();
        } catch (const std::exception&) {
            // A connection that cannot be opened only skips the metadata refresh here.
        }
        connected = c->Connected();
    }
    // While the syntax provider is installed, the builder is offline exactly when no connection
    // could be opened. It is put back online afterwards in every case.
    QueryBuilder->SetOffline(!connected);
    CriaProvedorSintaxe(19);
    // Metadata is refreshed only when connected, and never for a protocol starting with "ORA".
    if (connected && !c->Protocol().toUpper().startsWith(QLatin1String("ORA")))
        QueryBuilder->RefreshMetadata();
    QueryBuilder->SetOffline(false);
}

void TfmAQBuilder::installProvider(const TSyntaxProvider& provider)
{
    QueryBuilder->SetSyntaxProvider(provider);
}

void TfmAQBuilder::CriaProvedorSintaxe(int code)
{
    installProvider(TSyntaxProvider::fromCode(code));
    MostraProvedorSintaxe();
}

void TfmAQBuilder::MostraProvedorSintaxe()
{
    const TSyntaxProvider& p = QueryBuilder->SyntaxProvider();
    cbSyntaxProvider->SetItemIndex(int(p.dialect));
    for (TWinControl* c : {static_cast<TWinControl*>(edMyVersion), static_cast<TWinControl*>(cbMSVersion),
                           static_cast<TWinControl*>(cbOracleVersion), static_cast<TWinControl*>(cbFirebirdVersion),
                           static_cast<TWinControl*>(cbInformixVersion), static_cast<TWinControl*>(cbAccessVersion),
                           static_cast<TWinControl*>(cbSybaseVersion)})
        c->SetVisible(false);
    auto show = [&](TComboBox* box, int fallback) {
        // The dialect's version list is searched for the installed version. If it is absent, the
        // fallback index is used, and -1 leaves the combo with no selection.
        const int at = int(TSyntaxProvider::versions(p.dialect).indexOf(p.version));
        box->SetItemIndex(at >= 0 ? at : fallback);
        box->SetVisible(true);
        box->BringToFront();
    };
    bool version = true;
    switch (p.dialect) {
    case SqlSyntax::MSSQL:
        show(cbMSVersion, 2);
        break;
    case SqlSyntax::Oracle:
        show(cbOracleVersion, 3);
        break;
    case SqlSyntax::Firebird:
        show(cbFirebirdVersion, -1);
        break;
    case SqlSyntax::Informix:
        show(cbInformixVersion, -1);
        break;
    case SqlSyntax::Access:
        show(cbAccessVersion, 1);
        break;
    case SqlSyntax::Sybase:
        show(cbSybaseVersion, -1);
        break;
    case SqlSyntax::MySQL:
        edMyVersion->SetText(p.version);
        edMyVersion->SetVisible(true);
        break;
    default:
        version = false;
    }
    pnlServerVersion->SetVisible(version);
}

void TfmAQBuilder::AjustaProvedorSintaxe()
{
    TSyntaxProvider p = QueryBuilder->SyntaxProvider();
    const SqlSyntax wanted = dialectOfIndex(cbSyntaxProvider->ItemIndex());
    if (p.dialect != wanted)
        p = TSyntaxProvider{wanted, {}};
    auto take = [&](TComboBox* box) {
        const int at = box->ItemIndex();
        const QStringList versions = TSyntaxProvider::versions(wanted);
        // The version is taken only when the combo's index points into the dialect's list.
        // Otherwise the version stays as it was.
        if (at >= 0 && at < versions.size())
            p.version = versions.at(at);
    };
    switch (wanted) {
    case SqlSyntax::MSSQL:
        take(cbMSVersion);
        break;
    case SqlSyntax::Oracle:
        take(cbOracleVersion);
        break;
    case SqlSyntax::Firebird:
        take(cbFirebirdVersion);
        break;
    case SqlSyntax::Informix:
        take(cbInformixVersion);
        break;
    case SqlSyntax::Access:
        take(cbAccessVersion);
        break;
    case SqlSyntax::Sybase:
        take(cbSybaseVersion);
        break;
    case SqlSyntax::MySQL: {
        // The version as three numbers ("5.0" reads "5.0.0").
        QStringList parts = edMyVersion->Text().trimmed().split(QLatin1Char('.'));
        QStringList numbers;
        for (const QString& part : parts)
            numbers << QString::number(part.toInt());
        while (numbers.size() < 3)
            numbers << QStringLiteral("0");
        p.version = numbers.mid(0, 3).join(QLatin1Char('.'));
        edMyVersion->SetText(p.version);
        break;
    }
    default:
        break;
    }
    installProvider(p);
}

void TfmAQBuilder::cbSyntaxProviderChange(QObject*)
{
    // The guard stops re-entry when the calls below change a combo's index and so raise its
    // OnChange again.
    if (m_providerGuard)
        return;
    m_providerGuard = true;
    try {
        AjustaProvedorSintaxe();
        MostraProvedorSintaxe();
        QueryBuilder->RefreshMetadata();
    } catch (...) {
        m_providerGuard = false;
        // A database that does not answer is told; the dialect stays changed.
        HandleException(std::current_exception());
        return;
    }
    m_providerGuard = false;
}

void TfmAQBuilder::FormShow(QObject*)
{
    Changed = QStringLiteral("N");
    TZConnection* c = connection();
    const QString protocol = c ? c->Protocol().toUpper() : QString();
    const QString p3 = protocol.left(3), p4 = protocol.left(4);
    auto choose = [&](int index, const TSyntaxProvider* install) {
        cbSyntaxProvider->SetItemIndex(index);
        cbSyntaxProviderChange(this);
        if (install)
            installProvider(*install);
    };
    const TSyntaxProvider access{SqlSyntax::Access, QStringLiteral("JET 4")};
    const TSyntaxProvider ansi{SqlSyntax::Ansi92, {}};
    const TSyntaxProvider interbase{SqlSyntax::InterBase, {}};
    const TSyntaxProvider postgres{SqlSyntax::PostgreSQL, {}};
    const TSyntaxProvider oracle{SqlSyntax::Oracle, QStringLiteral("10")};
    const TSyntaxProvider mssql{SqlSyntax::MSSQL, QStringLiteral("2005")};
    const TSyntaxProvider sybase{SqlSyntax::Sybase, QStringLiteral("ASA")};
    const TSyntaxProvider sqlite{SqlSyntax::SQLite, {}};
    // The tests run one after another, and a later match overrides an earlier one. This is how an
    // ADO database whose name does not begin with "PROVIDER" ends as ANSI rather than Access. With
    // no connection the protocol is empty, no test matches, and the c-> below is never reached.
    if (p3 == QLatin1String("ADO"))
        choose(2, &access);
    if (p3 == QLatin1String("ADO") && c->Database().left(8).toUpper() != QLatin1String("PROVIDER"))
        choose(0, &ansi);
    if (p3 == QLatin1String("FIR"))
        choose(7, &interbase);
    if (p4 == QLatin1String("POST"))
        choose(5, &postgres);
    // MySQL installs no fixed provider: the change handler builds it from the version in
    // edMyVersion.
    if (p4 == QLatin1String("MYSQ"))
        choose(4, nullptr);
    if (p4 == QLatin1String("ORAC"))
        choose(3, &oracle);
    if (p4 == QLatin1String("MSSQ"))
        choose(1, &mssql);
    if (p4 == QLatin1String("SYBA"))
        choose(11, &sybase);
    if (p4 == QLatin1String("INTE"))
        choose(6, &interbase);
    if (p4 == QLatin1String("SQLI"))
        choose(9, &sqlite);

    editSQL->SetText(QString());
    Edited = false;
    // The saved text goes to the builder only after the dialect has been chosen, so it is read
    // with that dialect's syntax.
    if (!m_sqlText.isEmpty())
        QueryBuilder->SetSQL(m_sqlText);
    if (widget()->isVisible()) {
        editSQL->SetFocus();
        QueryBuilder->SetFocus();
    }
}

void TfmAQBuilder::acSQLBuilderPlainTextSQLUpdated()
{
    if (!editSQL)
        return;
    // Edited is cleared after the text is set, in case SetText raises editSQLChange; the copy must
    // not count as typing.
    editSQL->SetText(QueryBuilder->SQL());
    Edited = false;
    Changed = QStringLiteral("S");
}

void TfmAQBuilder::QueryBuilderSQLError(const QString& message, int position)
{
    // The statement stays in view, so the caret can point at what could not be read.
    if (editSQL->Text().isEmpty()) {
        editSQL->SetText(QueryBuilder->SQL());
        Edited = false;
    }
    // During a run, the database's error is the one shown, so the builder's own parse error is not
    // boxed.
    if (!m_runningQuery)
        userServices().errorBox(QStringLiteral("SQL"), message, true);
    editSQL->SetCaretPosition(position + 1);
    if (widget()->isVisible())
        editSQL->SetFocus();
}

void TfmAQBuilder::editSQLChange(QObject*)
{
    Edited = true;
}

void TfmAQBuilder::editSQLExit(QObject*)
{
    // Text is handed back to the builder only if it was typed since the last sync. A bare focus
    // change leaves the builder's SQL as it is.
    if (!Edited)
        return;
    Edited = false;
    QueryBuilder->SetSQL(editSQL->Text());
}

void TfmAQBuilder::FormCloseQuery(QObject*, bool& CanClose)
{
    CanClose = true;
    // Any difference is asked about, also text typed into the editor that the builder never
    // rewrote (it could not draw it): closing without a word would lose it.
    if (trimmedText(editSQL->Text()) == trimmedText(m_sqlText))
        Changed = QStringLiteral("N");
    else
        Changed = QStringLiteral("S");
    if (Changed != QLatin1String("S"))
        return;
    const quint16 answer = userServices().questionBox(
        languageText(kSection, "TituloSimNao", "Sim/Não"),
        languageText(kSection, "MsgSqlAlterado", "O SQL Foi Alterado Salvar antes de Sair ?"), true);
    // Closing goes ahead whatever the answer; a yes only keeps the editor's text as the saved SQL.
    if (answer == kYes)
        m_sqlText = editSQL->Text();
}

void TfmAQBuilder::sbShowQueryTreeClick(QObject*)
{
    QueryBuilder->ShowTreePane(sbShowQueryTree->Down());
}

void TfmAQBuilder::sbEditMetadataContainerClick(QObject*)
{
    Close();
}

void TfmAQBuilder::SpeedButton1Click(QObject*)
{
    ExecutaConsulta(true);
}

void TfmAQBuilder::SpeedButton2Click(QObject*)
{
    panelGrid->Hide();
}

void TfmAQBuilder::setExportWindow(TfrmExport* window)
{
    m_exportWindow = window;
}

void TfmAQBuilder::SpeedButton3Click(QObject*)
{
    // The button does nothing until setExportWindow has supplied a window.
    if (!m_exportWindow)
        return;
    m_exportWindow->DBGrid->SetDataSource(DataSource);
    m_exportWindow->ShowModal();
}

void TfmAQBuilder::ExecutaConsulta(bool run)
{
    if (!run)
        return;
    QWidget* focus = QApplication::focusWidget();
    // Typed or focused editor text wins and goes into the builder. When the focus is inside the
    // builder instead, its SQL is copied out. In both cases the editor's text is what runs.
    if (editSQL->Focused() || Edited) {
        Edited = false;
        // Text the builder cannot read still runs: the database is the judge, and its error is
        // the one box the user sees.
        m_runningQuery = true;
        try {
            QueryBuilder->SetSQL(editSQL->Text());
        } catch (...) {
            m_runningQuery = false;
            throw;
        }
        m_runningQuery = false;
    } else if (focus && QueryBuilder->widget()->isAncestorOf(focus)) {
        acSQLBuilderPlainTextSQLUpdated();
    }
    TZConnection* c = connection();
    // The exception stops the run before anything else is created.
    if (!c)
        throw EComponentModelError(QStringLiteral("The query builder has no database connection"));
    QList<TQueryParameter> parameters = QueryBuilder->Parameters();
    const QString sql = namePositionalMarkers(editSQL->Text(), QueryBuilder->SyntaxProvider().dialect, parameters);
    // The result query has no name of its own: its errors read as the database's.
    std::unique_ptr<TZReadOnlyQuery> query(QueryBuilder->MetadataProvider().createQuery(sql, this));
    // A cancelled dialog returns here, and the unique_ptr deletes the unused query.
    if (!ValoresParametrosConsulta(parameters, query.get()))
        return;
    // Opened before the page changes, so a failing statement leaves the last result in place.
    query->Open();
    // The data source is switched to the new result before the old one is deleted, so the grid
    // never points at a freed dataset.
    TZReadOnlyQuery* old = m_result;
    m_result = query.release();
    DataSource->SetDataSet(m_result);
    delete old;
    panelGrid->Show();
    panelGrid->BringToFront();
}

void TfmAQBuilder::exportTo(GridExport::Format format)
{
    const ExportItem& item = exportItem(format);
    const QString file = exportFile(format);
    GridExport::Options options;
    options.titleRow = item.title;
    // The grid's current dataset is written even when the format opens no viewer.
    GridExport::write(DataSource->DataSet(), format, file, options);
    // The desktop's viewer for the file's kind (a user service, so a test sees what was opened).
    if (item.view && userServices().openUrl)
        userServices().openUrl(QUrl::fromLocalFile(file));
    // The confirmation shows the prefix followed by the full path, for example "OK -> " plus the
    // application directory and tessary.doc.
    userServices().showMessage(QLatin1String(item.prefix) + file);
}

void TfmAQBuilder::XLS1Click(QObject*)
{
    exportTo(GridExport::Format::Xls);
}
void TfmAQBuilder::DOC1Click(QObject*)
{
    exportTo(GridExport::Format::Doc);
}
void TfmAQBuilder::SQL1Click(QObject*)
{
    exportTo(GridExport::Format::Sql);
}
void TfmAQBuilder::MDB1Click(QObject*)
{
    exportTo(GridExport::Format::Mdb);
}
void TfmAQBuilder::XT1Click(QObject*)
{
    exportTo(GridExport::Format::Txt);
}
void TfmAQBuilder::RTF1Click(QObject*)
{
    exportTo(GridExport::Format::Rtf);
}
void TfmAQBuilder::WK21Click(QObject*)
{
    exportTo(GridExport::Format::Wks);
}
void TfmAQBuilder::DBF1Click(QObject*)
{
    exportTo(GridExport::Format::Dbf);
}

TZReadOnlyQuery* TfmAQBuilder::resultQuery() const
{
    return m_result;
}

void TfmAQBuilder::setConnection(TZConnection* connection)
{
    // Passing null sends connection() back to FormDados's connection.
    m_connection = connection;
}

/*
 * Runs a window for composing one SQL statement in three ways: a visual builder page, a text memo
 * page, and a result grid page, with the connection's tables listed at the side. The caller hands
 * the statement in through setSqlTexto before showing the window. FormShow loads it into the
 * builder, and syncMemoFromPage keeps the memo and the builder in step on page changes and
 * execution. FormClose copies the memo back into m_sqlText for SqlTexto. A builder parse error
 * sets m_sqlError, after which FormActivate closes the window and FormClose leaves the handed-in
 * text untouched. Upper-cased protocol prefixes decide how tables are listed and how their names
 * are quoted.
 */
#include "data/fmmain.h"

#include "data/formdados.h"
#include "platform/base/errors.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/base/wholefile.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/userservices.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/dbcontrols/dbnavigator.h"
#include "platform/querybuilder/acquerybuilder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

namespace {
// The window's translation section, also for the texts its code sets.
constexpr const char* kSection = "FrmSQLWizard";

// The product's names as the window shows them.
const QString kTitle = QStringLiteral("Tessary Report Tool");
// Builds a QString from the UTF-16 text productAddress, used in the caption and the about box.
QString webAddress()
{
    return QString::fromUtf16(productAddress);
}

// Dialog filters are pipe-separated description and pattern pairs, so the first pair is the one
// offered by default.
const QString kSqlFilter = QStringLiteral("SQL Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
// Section of a diagram file holding the line count under "Lines" and one key per SQL line.
const QString kDiagram = QStringLiteral("Diagram");
const QString kIniFilter = QStringLiteral("INI Files (*.ini)|*.ini|All Files (*.*)|*.*");

// One row of a query's first column per entry, each read as "<prefix><value>".
QStringList readColumn(TZConnection* c, const QString& sql, const QString& param, int column, const QString& prefix)
{
    // The query is local, so it is destroyed on return and no result set outlives the call.
    TZReadOnlyQuery q;
    q.SetConnection(c);
    q.SQL()->SetText(sql);
    // An empty param leaves :Vnome unset, so only SQL without that parameter should be passed with
    // one.
    if (!param.isEmpty())
        q.ParamByName(QStringLiteral("Vnome"))->SetAsString(param);
    q.Open();
    QStringList out;
    // Reads every row, so an empty result gives an empty list. For example, prefix "sales." and a
    // row value "orders" give "sales.orders".
    for (; !q.Eof(); q.Next())
        out << prefix + q.Fields()->Fields(column)->AsString();
    return out;
}

// The SQL text to the builder-readable case of its protocol (ADO: first letter upper, rest lower).
QString adoCase(const QString& s)
{
    // Applies to the whole text, not word by word, so "SELECT A FROM T" becomes "Select a from t".
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1).toLower();
}

// Only the closing character is doubled, so with double quotes the name a"b becomes "a""b".
QString quoteIdentifier(const QString& name, QChar open, QChar close)
{
    // A quote inside the name is doubled, so a table name cannot end the identifier early.
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}
}

QStringList olderWizardTableNames(const QString& protocol, QStringList names)
{
    const QString p = protocol.toUpper();
    // The sort runs before any upper-casing, so the order follows the original names compared
    // without case.
    names.sort(Qt::CaseInsensitive);
    // The protocol is upper-cased first, so the prefix match ignores case. Other protocols only
    // get the sort. For example, "order items" becomes "[ORDER ITEMS]" and "dbo.x" becomes
    // "[DBO.X]".
    if (p.startsWith(QLatin1String("ADO")) || p.startsWith(QLatin1String("MSS"))) {
        for (QString& n : names) {
            if (n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char('.')))
                n = QLatin1Char('[') + n + QLatin1Char(']');
            n = n.toUpper();
        }
    }
    return names;
}

// Delegates so that the controls and the translation are made at once.
TfmMain::TfmMain(TComponent* AOwner) : TfmMain(AOwner, MakeControls::Now) {}

TfmMain::TfmMain(TComponent* AOwner, MakeControls when) : TForm(AOwner)
{
    SetName(QStringLiteral("fmMain"));
    SetCaption(kTitle + QStringLiteral(" - ") + webAddress());
    SetBounds(0, 0, 900, 600);
    SetPosition(poDesktopCenter);
    // Events are bound by handler name. Each string names a Q_INVOKABLE method of this class, so
    // renaming a handler means changing its string too.
    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnActivate(TMethod{this, QStringLiteral("FormActivate")});
    SetOnClose(TMethod{this, QStringLiteral("FormClose")});
    // The window stays hidden until its owner shows it.
    SetVisible(false);
    // On this path the translation controller is made after the controls, so it finds them at
    // once.
    if (when == MakeControls::Now) {
        makeControls();
        addTranslation();
        return;
    }
    // The creation handler gives the program its title from the caption, in the language shown:
    // the translation is there at once, and reaches the controls once they are made.
    addTranslation();
    makeControlsOnFirstShow([this] {
        makeControls();
        // The controller predates these controls, so the active language file is applied again now
        // that they exist.
        m_translation->apply(LangManager().activeFile());
        // Runs here because FormCreate skips connectControls while the controls are still pending.
        connectControls();
    });
}

TfmMain* TfmMain::withControlsOnFirstShow(TComponent* AOwner)
{
    // Heap-allocated, with its lifetime left to AOwner or the caller.
    return new TfmMain(AOwner, MakeControls::OnFirstShow);
}

void TfmMain::addTranslation()
{
    // Texts for the window are looked up under kSection.
    m_translation = new TLanguageController(this, QLatin1String(kSection));
    m_translation->SetName(QStringLiteral("DKLanguageController1"));
}

void TfmMain::makeControls()
{
    // Creates every child control and binds its handlers by name. It touches no connection;
    // connectControls does that later.
    auto* toolbar = new TPanel(this);
    toolbar->SetName(QStringLiteral("ToolBar"));
    toolbar->SetParent(this);
    toolbar->SetAlign(alTop);
    toolbar->SetHeight(30);
    toolbar->SetCaption(QString());
    // Each button is 70 px wide at 3 px from the top. The left positions passed below step by 74,
    // which leaves a 4 px gap between buttons.
    auto tool = [this, toolbar](const char* name, const QString& caption, const QString& hint, const char* handler,
                                int left) {
        auto* b = new TSpeedButton(this);
        b->SetName(QLatin1String(name));
        b->SetParent(toolbar);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetBounds(left, 3, 70, 24);
        // A null handler leaves the button without a click event.
        if (handler)
            b->SetOnClick(TMethod{this, QLatin1String(handler)});
        return b;
    };
    tbTables = tool("tbTables", QStringLiteral("Tables"), QStringLiteral("Hide table list"), "tbTablesClick", 4);
    // Group 1 with AllowAllUp makes the button a toggle. It starts down, so the table panel starts
    // visible, and tbTablesClick reads Down to show or hide the panel.
    tbTables->SetGroupIndex(1);
    tbTables->SetAllowAllUp(true);
    tbTables->SetDown(true);
    // Shares miLoadSQLClick with the menu item.
    tbLoad = tool("tbLoad", QStringLiteral("Load..."), QStringLiteral("Abrir SQL do Arquivo"), "miLoadSQLClick", 78);
    // tbSaveClick only closes the window; FormClose is what stores the memo text.
    tbSave = tool("tbSave", QStringLiteral("Save..."), QStringLiteral("Sava e Fecha"), "tbSaveClick", 152);
    tbExecute = tool("tbExecute", QStringLiteral("Execute"), QStringLiteral("Executa SQL"), "tbExecuteClick", 226);
    tbClear = tool("tbClear", QStringLiteral("Clear"), QStringLiteral("Limpa SQL"), "tbClearClick", 300);

    paTables = new TPanel(this);
    paTables->SetName(QStringLiteral("paTables"));
    paTables->SetParent(this);
    paTables->SetAlign(alRight);
    paTables->SetWidth(180);
    paTables->SetCaption(QString());
    lvTables = new TListBox(this);
    lvTables->SetName(QStringLiteral("lvTables"));
    lvTables->SetParent(paTables);
    lvTables->SetAlign(alClient);
    lvTables->SetHint(QStringLiteral("Tabelas"));
    // A double click adds the selected table to the builder.
    lvTables->SetOnDblClick(TMethod{this, QStringLiteral("lvTablesDblClick")});

    Pages = new TPageControl(this);
    Pages->SetName(QStringLiteral("Pages"));
    Pages->SetParent(this);
    Pages->SetAlign(alClient);
    auto page = [this](const char* name, const QString& caption) {
        auto* t = new TTabSheet(this);
        t->SetName(QLatin1String(name));
        t->SetPageControl(Pages);
        t->SetCaption(caption);
        return t;
    };
    tsBuilder = page("tsBuilder", QStringLiteral("Wizard"));
    tsSQL = page("tsSQL", QStringLiteral("SQL"));
    tsResult = page("tsResult", QStringLiteral("Resultado"));
    // The builder page is active first. PagesChanging can veto a page change when the memo's text
    // fails to parse.
    Pages->SetActivePage(tsBuilder);
    Pages->SetOnChanging(TMethod{this, QStringLiteral("PagesChanging")});

    QueryBuilder = new TacQueryBuilder(this);
    QueryBuilder->SetName(QStringLiteral("QueryBuilder"));
    QueryBuilder->SetParent(tsBuilder);
    QueryBuilder->SetAlign(alClient);
    // Parser errors set the flags that PagesChanging, FormActivate and FormClose read.
    QueryBuilder->OnSQLError = [this](const QString& message, int position) {
        QueryBuilderParserError(message, position);
    };

    mmSQL = new TMemo(this);
    mmSQL->SetName(QStringLiteral("mmSQL"));
    mmSQL->SetParent(tsSQL);
    mmSQL->SetAlign(alClient);

    // The query has no parent control. DataSource links it to both the navigator and the grid.
    Query = new TZReadOnlyQuery(this);
    Query->SetName(QStringLiteral("Query"));
    DataSource = new TDataSource(this);
    DataSource->SetName(QStringLiteral("DataSource"));
    DataSource->SetDataSet(Query);
    Navigator = new TDBNavigator(this);
    Navigator->SetName(QStringLiteral("Navigator"));
    Navigator->SetParent(tsResult);
    Navigator->SetAlign(alTop);
    Navigator->SetDataSource(DataSource);
    // Only navigation and refresh buttons are shown, since the query is read-only.
    Navigator->SetVisibleButtons(TDBNavigator::TNavButtonSet(TDBNavigator::nbFirstButton) | TDBNavigator::nbPriorButton
                                 | TDBNavigator::nbNextButton | TDBNavigator::nbLastButton
                                 | TDBNavigator::nbRefreshButton);
    Grid = new TDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(tsResult);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(DataSource);

    MainMenu = new TMainMenu(this);
    MainMenu->SetName(QStringLiteral("MainMenu"));
    // A null name is used for separators, whose caption is "-". A shortCut of 0 means none, and a
    // null handler means no click event.
    auto item = [this](TMenuItem* parent, const char* name, const QString& caption, int shortCut, const char* handler) {
        auto* i = new TMenuItem(this);
        if (name)
            i->SetName(QLatin1String(name));
        i->SetCaption(caption);
        if (shortCut)
            i->SetShortCut(shortCut);
        if (handler)
            i->SetOnClick(TMethod{this, QLatin1String(handler)});
        parent->Add(i);
        return i;
    };
    TMenuItem* root = MainMenu->Items();
    TMenuItem* file = item(root, "miFile", QStringLiteral("&Arquivo"), 0, nullptr);
    item(file, "miLoadSQL", QStringLiteral("&Abrir SQL..."), Qt::Key_F3, "miLoadSQLClick");
    item(file, "miSaveSQL", QStringLiteral("&Salvar SQL Como..."), Qt::Key_F2, "miSaveSQLClick");
    item(file, nullptr, QStringLiteral("-"), 0, nullptr);
    // toCombined turns the key combination into the int that SetShortCut takes.
    item(file, "miLoadDiagram", QStringLiteral("Car&regar Diagram..."), (Qt::CTRL | Qt::Key_F3).toCombined(),
         "miLoadDiagramClick");
    item(file, "miSaveDiagram", QStringLiteral("Savar &Diagram Como..."), (Qt::CTRL | Qt::Key_F2).toCombined(),
         "miSaveDiagramClick");
    item(file, nullptr, QStringLiteral("-"), 0, nullptr);
    // Exit uses the same handler as the save button, which closes the window.
    item(file, "miExit", QStringLiteral("Sair"), (Qt::ALT | Qt::Key_X).toCombined(), "tbSaveClick");
    TMenuItem* query = item(root, "miQuery", QStringLiteral("&Consulta"), 0, nullptr);
    item(query, "miExecute", QStringLiteral("&Executar"), Qt::Key_F9, "tbExecuteClick");
    item(query, "miClear", QStringLiteral("&Limpar"), 0, "tbClearClick");
    TMenuItem* options = item(root, "miOptions", QStringLiteral("&Opções"), 0, nullptr);
    // The Options and Help menus and the system-tables item are hidden, so they are reachable only
    // from code.
    options->SetVisible(false);
    item(options, "miQueryOptions", QStringLiteral("&Query Wizard Opções..."), 0, nullptr);
    miShowSystemTables =
        item(options, "miShowSystemTables", QStringLiteral("Show System Tables"), 0, "miShowSystemTablesClick");
    miShowSystemTables->SetVisible(false);
    TMenuItem* help = item(root, "miHelp", QStringLiteral("&Help"), 0, nullptr);
    help->SetVisible(false);
    item(help, "miAbout", QStringLiteral("&About..."), Qt::Key_F1, "miAboutClick");
}

TfmMain::~TfmMain()
{
    // DataSource is null when the deferred controls were never made. Otherwise the data set is
    // detached before the owned components are torn down.
    if (DataSource)
        DataSource->SetDataSet(nullptr);
}

TZConnection* TfmMain::connection() const
{
    // m_connection is a QPointer, so a connection that has been destroyed reads as null. The code
    // then falls back to the data module's VConnection, and returns null when neither exists.
    if (m_connection)
        return m_connection;
    return FormDados() ? FormDados()->VConnection() : nullptr;
}

void TfmMain::setConnection(TZConnection* connection)
{
    // Query is re-pointed only if the controls exist. connectControls and tbExecuteClick set the
    // connection again anyway.
    m_connection = connection;
    if (Query)
        Query->SetConnection(connection);
}

QString TfmMain::protocol() const
{
    TZConnection* c = connection();
    // The upper-cased result lets the prefix checks ignore case. With no connection it is empty
    // and matches no prefix.
    return c ? c->Protocol().toUpper() : QString();
}

void TfmMain::FormCreate(QObject*)
{
    // The application title is taken before the database suffix is added, so it never includes the
    // database name.
    Application()->SetTitle(Caption());
    TZConnection* c = connection();
    // With no connection the caption ends in empty brackets.
    SetCaption(kTitle + QStringLiteral(" - ") + webAddress() + QStringLiteral(" [") + (c ? c->Database() : QString())
               + QLatin1Char(']'));
    if (!controlsPending())
        connectControls();
}

void TfmMain::connectControls()
{
    // m_loading makes FormClose ignore any close while the controls are being wired.
    m_loading = true;
    // The result page stays hidden until the first execution.
    tsResult->SetTabVisible(false);
    TZConnection* c = connection();
    Query->SetConnection(c);
    QueryBuilder->MetadataProvider().setConnection(c);
    // Brings the panel's visibility and the hint in line with the button's starting state.
    tbTablesClick(this);
    m_loading = false;
}

void TfmMain::tbTablesClick(QObject*)
{
    // When the button is down the panel shows, and the hint offers to hide it.
    const bool down = tbTables->Down();
    paTables->SetVisible(down);
    tbTables->SetHint(down ? languageText(kSection, "DicaEsconderTabelas", "Esconder Lista de Tabelas")
                           : languageText(kSection, "DicaMostrarTabelas", "Mostrar Lista de Tabelas"));
}

void TfmMain::FormShow(QObject*)
{
    m_loading = true;
    TZConnection* c = connection();
    // Refreshed on every show, since the connection may have changed since creation.
    SetCaption(kTitle + QStringLiteral(" - ") + webAddress() + QStringLiteral(" [") + (c ? c->Database() : QString())
               + QLatin1Char(']'));
    Query->Close();
    LoadTables();
    QueryBuilder->Clear();
    mmSQL->Lines()->Clear();
    // Loading m_sqlText may fail to parse. That calls QueryBuilderParserError, which sets
    // m_sqlError, so the next FormActivate closes the window.
    m_parseFailed = false;
    if (!m_sqlText.isEmpty())
        QueryBuilder->SetSQL(m_sqlText);
    m_loading = false;
}

void TfmMain::FormActivate(QObject*)
{
    // Nothing shown here clears m_sqlError, so after one parse error every activation closes the
    // window.
    if (m_sqlError)
        Close();
}

void TfmMain::LoadTables()
{
    TZConnection* c = connection();
    // The list is cleared first, so with no connection it stays empty.
    lvTables->Items()->Clear();
    if (!c)
        return;
    const QString p = protocol();
    QStringList names;
    // Here the catalog acts as the schema. Tables come first, then views, each ordered by the SQL
    // and prefixed "schema.". An empty catalog lists nothing.
    if (p.startsWith(QLatin1String("POST"))) {
        if (!c->Catalog().isEmpty()) {
            const QString prefix = c->Catalog() + QLatin1Char('.');
            names << readColumn(
                c, QStringLiteral("SELECT TableName FROM pg_tables  WHERE schemaname = :Vnome  order by tablename"),
                c->Catalog(), 0, prefix);
            names << readColumn(
                c, QStringLiteral("SELECT viewName FROM pg_views  WHERE schemaname = :Vnome  order by viewName"),
                c->Catalog(), 0, prefix);
        }
    } else if (p.startsWith(QLatin1String("ORAC"))) {
        if (!c->Catalog().isEmpty()) {
            const QString prefix = c->Catalog() + QLatin1Char('.');
            // Column 1 is read because column 0 holds the owner.
            auto read = [&](const QString& owner) {
                return readColumn(
                           c,
                           QStringLiteral(
                               "SELECT owner,table_name FROM all_tables  WHERE owner = :Vnome  order by table_name"),
                           owner, 1, prefix)
                       + readColumn(
                           c,
                           QStringLiteral(
                               "SELECT owner,view_name FROM all_views  WHERE owner = :Vnome  order by view_Name"),
                           owner, 1, prefix);
            };
            // The user's own schema is tried first and the catalog only when that finds nothing.
            // In both cases every name gets the catalog prefix.
            names = read(c->User().toUpper());
            if (names.isEmpty())
                names = read(c->Catalog().toUpper());
        }
    } else {
        TStringList list;
        // An empty pattern asks for all names. olderWizardTableNames then sorts them and brackets
        // them as needed.
        c->GetTableNames(QString(), &list);
        names = olderWizardTableNames(p, list.toStringList());
    }
    // Each name becomes one list item, since the text is split on line breaks.
    lvTables->Items()->SetText(names.join(QLatin1Char('\n')));
}

QString TfmMain::QuotedTableName(const QString& name) const
{
    const QString p = protocol();
    // ADO names pass through unchanged, possibly already bracketed by olderWizardTableNames.
    if (p.startsWith(QLatin1String("ADO")))
        return name;
    if (p.startsWith(QLatin1String("MYSQ")))
        return quoteIdentifier(name, QLatin1Char('`'), QLatin1Char('`'));
    // Only the first dot splits the name, and a dot at position 0 does not split it.
    // "sales.orders" gives "sales"."orders", and "a.b.c" gives "a"."b.c".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0)
        return quoteIdentifier(name.left(dot), QLatin1Char('"'), QLatin1Char('"')) + QLatin1Char('.')
               + quoteIdentifier(name.mid(dot + 1), QLatin1Char('"'), QLatin1Char('"'));
    return quoteIdentifier(name, QLatin1Char('"'), QLatin1Char('"'));
}

void TfmMain::AddTableToBuilder(const QString& name)
{
    // The table is read once with no rows, so a name the database does not know is told here.
    Query->Close();
    // For ADO the name goes in unquoted and without WHERE, so the whole table is opened. Other
    // protocols get a condition that returns no rows.
    Query->SQL()->SetText(protocol().startsWith(QLatin1String("ADO"))
                              ? QStringLiteral("Select * from ") + name
                              : QStringLiteral("SELECT * FROM %1 WHERE 0 = 1").arg(QuotedTableName(name)));
    Query->Open();
    // The builder receives the listed name, not the quoted form.
    QueryBuilder->AddTable(name);
    Query->Close();
}

void TfmMain::lvTablesDblClick(QObject*)
{
    // ItemIndex is negative when nothing is selected, and then nothing is added.
    const int at = lvTables->ItemIndex();
    if (at < 0)
        return;
    AddTableToBuilder(lvTables->Items()->Strings(at));
    // The memo shows the builder's regenerated SQL at once.
    mmSQL->Lines()->SetText(QueryBuilder->SQL());
}

void TfmMain::syncMemoFromPage()
{
    // Fills an empty memo from the handed-in statement. For ADO m_sqlText itself is rewritten by
    // adoCase, so "select A from T" is kept as "Select a from t". For Firebird only the memo gets
    // an upper-cased copy.
    if (mmSQL->text().isEmpty() && !m_sqlText.isEmpty()) {
        const QString p = protocol();
        if (p.startsWith(QLatin1String("ADO")))
            m_sqlText = adoCase(m_sqlText);
        mmSQL->Lines()->SetText(p.startsWith(QLatin1String("FIRE")) ? m_sqlText.toUpper() : m_sqlText);
    }
    // On the builder page the builder's SQL always overwrites the memo.
    if (Pages->ActivePage() == tsBuilder)
        mmSQL->Lines()->SetText(QueryBuilder->SQL());
}

void TfmMain::PagesChanging(QObject*, bool& AllowChange)
{
    syncMemoFromPage();
    // Leaving the SQL page with edited text makes the builder reparse it. A parse error sets
    // m_parseFailed and vetoes the change, and it also sets m_sqlError.
    if (Pages->ActivePage() == tsSQL && mmSQL->text() != QueryBuilder->SQL()) {
        m_parseFailed = false;
        QueryBuilder->SetSQL(mmSQL->text());
        AllowChange = !m_parseFailed;
    }
}

void TfmMain::tbExecuteClick(QObject*)
{
    syncMemoFromPage();
    // Takes the text from the builder on its page and from the memo otherwise.
    QString sql = Pages->ActivePage() == tsBuilder ? QueryBuilder->SQL() : mmSQL->text();
    // Every double quote is removed, so SELECT * FROM "sales"."orders" runs as SELECT * FROM
    // sales.orders.
    sql.remove(QLatin1Char('"'));
    Query->Close();
    // The connection is set again on every run in case it changed after connectControls.
    Query->SetConnection(connection());
    Query->SQL()->SetText(sql);
    Query->Open();
    tsResult->SetTabVisible(true);
    Pages->SetActivePage(tsResult);
}

void TfmMain::tbClearClick(QObject*)
{
    QueryBuilder->Clear();
    mmSQL->Lines()->Clear();
    Query->Close();
    // Leaves the result page before hiding its tab.
    if (Pages->ActivePage() == tsResult)
        Pages->SetActivePage(tsBuilder);
    tsResult->SetTabVisible(false);
}

void TfmMain::tbSaveClick(QObject*)
{
    Close();
}

void TfmMain::FormClose(QObject*, TCloseAction&)
{
    // After a parse error or during loading, m_sqlText keeps the value handed in. The close action
    // is never changed, so the window closes in both cases.
    if (m_sqlError || m_loading)
        return;
    syncMemoFromPage();
    m_sqlText = mmSQL->text();
    // For ADO the stored text loses its double quotes, as in tbExecuteClick.
    if (protocol().startsWith(QLatin1String("ADO")))
        m_sqlText.remove(QLatin1Char('"'));
}

void TfmMain::QueryBuilderParserError(const QString& message, int position)
{
    m_parseFailed = true;
    m_sqlError = true;
    QTextCursor cursor = mmSQL->textEdit()->textCursor();
    // The position is clamped to the text length. For example, position 200 in a 50-character text
    // selects nothing at the end.
    cursor.setPosition(qBound(0, position, int(mmSQL->text().size())));
    // Selects from the error position to the end of the memo.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    mmSQL->textEdit()->setTextCursor(cursor);
    const QString first =
        languageText(kSection, "MsgErroMontagem",
                     "Desculpe mas não foi possível montar corretamente o SQL-Wizard para Esta Consulta");
    const QString second = languageText(kSection, "MsgSintaxe", "O SQL possui um sintaxe não reconhecida");
    // The message joins the first text, a line break, the parser's message, a space and the second
    // text.
    userServices().errorBox(Caption(), first + QLatin1Char('\n') + message + QLatin1Char(' ') + second, true);
}

void TfmMain::miLoadSQLClick(QObject*)
{
    TOpenDialog dialog(this);
    dialog.SetFilter(kSqlFilter);
    dialog.SetTitle(languageText(kSection, "TituloAbrirSql", "Carregar SQL File"));
    dialog.SetOptions(dialog.Options() | Controls::ofFileMustExist);
    if (!dialog.Execute())
        return;
    QFile file(dialog.FileName());
    // A failed open throws EReadError with the path and the reason, and the memo stays as it was.
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open \"%1\": %2").arg(dialog.FileName(), file.errorString()));
    // The file is read as UTF-8. The SetSQL below may raise a parse error for the loaded text.
    mmSQL->Lines()->SetText(QString::fromUtf8(file.readAll()));
    QueryBuilder->SetSQL(mmSQL->text());
}

void TfmMain::miSaveSQLClick(QObject*)
{
    // On the builder page the memo is refreshed first, so the builder's SQL is saved. On other
    // pages the memo's edited text is saved.
    if (Pages->ActivePage() == tsBuilder)
        mmSQL->Lines()->SetText(QueryBuilder->SQL());
    TSaveDialog dialog(this);
    dialog.SetFilter(kSqlFilter);
    dialog.SetDefaultExt(QStringLiteral("SQL"));
    dialog.SetTitle(languageText(kSection, "TituloSalvarSql", "Salvar SQL File"));
    dialog.SetOptions(dialog.Options() | Controls::ofOverwritePrompt);
    if (!dialog.Execute())
        return;
    // Adds the SQL extension when the chosen name lacks one.
    const QString name = dialog.withDefaultExt(dialog.FileName());
    // Written whole or not at all: an earlier file stays when writing fails (a full disk too).
    QString error;
    if (!writeWholeFile(name, mmSQL->text().toUtf8(), &error))
        throw EWriteError(QStringLiteral("Cannot write \"%1\": %2").arg(name, error));
}

void TfmMain::miLoadDiagramClick(QObject*)
{
    // Works only on the builder page.
    if (Pages->ActivePage() != tsBuilder)
        return;
    TOpenDialog dialog(this);
    dialog.SetFilter(kIniFilter);
    dialog.SetTitle(languageText(kSection, "TituloAbrirDiagrama", "Carregar Diagrama"));
    dialog.SetOptions(dialog.Options() | Controls::ofFileMustExist);
    if (!dialog.Execute())
        return;
    const TIniFile ini(dialog.FileName());
    QStringList lines;
    // A missing count reads as 0, which gives an empty statement. Missing LineN keys read as empty
    // lines.
    const int count = ini.ReadInteger(kDiagram, QStringLiteral("Lines"), 0);
    for (int i = 1; i <= count; ++i)
        lines << ini.ReadString(kDiagram, QStringLiteral("Line%1").arg(i), QString());
    QueryBuilder->SetSQL(lines.join(QLatin1Char('\n')));
    // The memo shows the builder's regenerated SQL, not the raw file lines.
    mmSQL->Lines()->SetText(QueryBuilder->SQL());
}

void TfmMain::miSaveDiagramClick(QObject*)
{
    if (Pages->ActivePage() != tsBuilder)
        return;
    TSaveDialog dialog(this);
    dialog.SetFilter(kIniFilter);
    dialog.SetTitle(languageText(kSection, "TituloSalvarDiagrama", "Salvar Diagrama"));
    if (!dialog.Execute())
        return;
    // One key per line, as a value cannot hold a line break.
    TIniFile ini(dialog.FileName());
    // Splits on CRLF, LF or CR, so any line ending gives one entry per line.
    const QStringList lines = QueryBuilder->SQL().split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    // Erasing first means a shorter diagram leaves no stale LineN keys. For example, a 3-line
    // statement writes Lines=3 and Line1 to Line3.
    ini.EraseSection(kDiagram);
    ini.WriteInteger(kDiagram, QStringLiteral("Lines"), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(kDiagram, QStringLiteral("Line%1").arg(i + 1), lines.at(i));
}

void TfmMain::miShowSystemTablesClick(QObject*)
{
    // Flips the check mark, then reloads the list.
    miShowSystemTables->SetChecked(!miShowSystemTables->Checked());
    LoadTables();
}

void TfmMain::miAboutClick(QObject*)
{
    // The message text is followed by the product address.
    userServices().informationBox(
        languageText(kSection, "TituloSobre", "Sobre QueryBuilder"),
        languageText(kSection, "MsgSobre", "Query Builder Tessary Report\nvisite nosso site URL: ") + webAddress(),
        false);
}

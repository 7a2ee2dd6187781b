#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSource;
class TDBGrid;
class TDBNavigator;
class TLanguageController;
class TListBox;
class TMainMenu;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TZConnection;
class TZReadOnlyQuery;
class TacQueryBuilder;

// The older SQL wizard: a visual builder, the SQL text and a result page over one statement, with
// the database's tables listed at the right. Nothing in the designer shows it; creating it gives
// the program its lasting title.
class TfmMain : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfmMain(TComponent* AOwner = nullptr);
    ~TfmMain() override;
    // The window the start makes, which no command shows: its creation handler gives the program
    // its title at once, its controls are made when it is first shown.
    static TfmMain* withControlsOnFirstShow(TComponent* AOwner);

    // The statement exchanged with the caller: handed in before the window is shown, read back
    // after it closed.
    const QString& SqlTexto() const { return m_sqlText; }
    void setSqlTexto(const QString& sql) { m_sqlText = sql; }
    // "Sim" once the builder could not read a statement, else empty; the window then closes when
    // activated, for the rest of its life.
    QString SqlErro() const { return m_sqlError ? QStringLiteral("Sim") : QString(); }

    TZConnection* connection() const;
    void setConnection(TZConnection* connection);

    TPanel* paTables = nullptr;
    TListBox* lvTables = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* tsBuilder = nullptr;
    TTabSheet* tsSQL = nullptr;
    TTabSheet* tsResult = nullptr;
    TacQueryBuilder* QueryBuilder = nullptr;
    TMemo* mmSQL = nullptr;
    TDBGrid* Grid = nullptr;
    TDBNavigator* Navigator = nullptr;
    TDataSource* DataSource = nullptr;
    TZReadOnlyQuery* Query = nullptr;
    TSpeedButton* tbTables = nullptr;
    TSpeedButton* tbLoad = nullptr;
    TSpeedButton* tbSave = nullptr;
    TSpeedButton* tbExecute = nullptr;
    TSpeedButton* tbClear = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* miShowSystemTables = nullptr;

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormActivate(QObject* Sender);
    Q_INVOKABLE void FormClose(QObject* Sender, TCloseAction& Action);
    Q_INVOKABLE void PagesChanging(QObject* Sender, bool& AllowChange);
    Q_INVOKABLE void tbTablesClick(QObject* Sender);
    Q_INVOKABLE void tbExecuteClick(QObject* Sender);
    Q_INVOKABLE void tbClearClick(QObject* Sender);
    Q_INVOKABLE void tbSaveClick(QObject* Sender);
    Q_INVOKABLE void miLoadSQLClick(QObject* Sender);
    Q_INVOKABLE void miSaveSQLClick(QObject* Sender);
    Q_INVOKABLE void miLoadDiagramClick(QObject* Sender);
    Q_INVOKABLE void miSaveDiagramClick(QObject* Sender);
    Q_INVOKABLE void miShowSystemTablesClick(QObject* Sender);
    Q_INVOKABLE void miAboutClick(QObject* Sender);
    Q_INVOKABLE void lvTablesDblClick(QObject* Sender);

    // Reads the table list again for the connection's protocol.
    void LoadTables();
    // A table name as the generated SQL writes it for the connection's protocol.
    QString QuotedTableName(const QString& name) const;
    // Adds a listed table to the builder (the drop and the double click).
    void AddTableToBuilder(const QString& name);
    void QueryBuilderParserError(const QString& message, int position);

private:
    enum class MakeControls {
        Now,
        OnFirstShow
    };
    TfmMain(TComponent* AOwner, MakeControls when);
    void makeControls();
    void addTranslation();
    // What the creation handler does with the controls.
    void connectControls();
    QString protocol() const;
    void syncMemoFromPage();
    bool m_parseFailed = false;
    // The builder could not read a statement once (SqlErro).
    bool m_sqlError = false;
    QString m_sqlText; // SqlTexto
    bool m_loading = true;
    QPointer<TZConnection> m_connection;
    TLanguageController* m_translation = nullptr;
};

// The table names listed for a protocol, from the names the connection gives: sorted, and for
// ADO and SQL Server upper-cased, with a name holding a blank or a point in brackets.
QStringList olderWizardTableNames(const QString& protocol, QStringList names);

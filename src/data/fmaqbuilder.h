#pragma once

#include "data/gridexport.h"
#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

#include <functional>

class TComboBox;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TEdit;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TSqlTextEditor;
class TZConnection;
class TZReadOnlyQuery;
class TacQueryBuilder;
class TfrmExport;
struct TSyntaxProvider;

// The SQL wizard: the visual query builder over the SQL editor, both editing one SELECT. The
// statement comes in through SqlTexto when the window is shown and goes back through it when the
// user confirms on closing. "Run Query" runs the editor's text on the connection, after asking
// the parameter values, into the result page, whose grid exports to eight file formats.
class TfmAQBuilder : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfmAQBuilder(TComponent* AOwner = nullptr);
    ~TfmAQBuilder() override;
    // The window the start makes, which no command shows (each use of the builder makes its
    // own): its controls are made, and its creation handler runs, when it is first shown.
    static TfmAQBuilder* withControlsOnFirstShow(TComponent* AOwner);

    // The statement exchanged with the caller: handed in before the window is shown, read back
    // after it closed (the window itself writes it only on a confirmed close).
    const QString& SqlTexto() const { return m_sqlText; }
    void setSqlTexto(const QString& sql) { m_sqlText = sql; }
    // The connection the builder reads and runs on; the data module's when not set.
    TZConnection* connection() const;
    void setConnection(TZConnection* connection);

    TPanel* panelBuilder = nullptr;
    TPanel* panelBuilderTop = nullptr;
    TLabel* lbSyntaxProvider = nullptr;
    TComboBox* cbSyntaxProvider = nullptr;
    TPanel* pnlServerVersion = nullptr;
    TEdit* edMyVersion = nullptr;
    TComboBox* cbMSVersion = nullptr;
    TComboBox* cbOracleVersion = nullptr;
    TComboBox* cbFirebirdVersion = nullptr;
    TComboBox* cbInformixVersion = nullptr;
    TComboBox* cbAccessVersion = nullptr;
    TComboBox* cbSybaseVersion = nullptr;
    TSpeedButton* sbShowQueryTree = nullptr;
    TSpeedButton* sbConnect = nullptr;
    TSpeedButton* sbEditMetadataContainer = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TPanel* panelBuilderLeft = nullptr;
    TacQueryBuilder* QueryBuilder = nullptr;
    TPanel* pnlBottom = nullptr;
    TSqlTextEditor* editSQL = nullptr;

    TPanel* panelGrid = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TDBGrid* Grid = nullptr;
    TDataSource* DataSource = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;

    // "S" once the builder wrote its SQL since the window was shown, else "N".
    QString Changed = QStringLiteral("N");
    // The editor was typed into since its text last went to the builder.
    bool Edited = false;
    // The last result.
    TZReadOnlyQuery* resultQuery() const;
    // The file an export writes, in the executable's folder.
    QString exportFile(GridExport::Format format) const;

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    Q_INVOKABLE void cbSyntaxProviderChange(QObject* Sender);
    Q_INVOKABLE void editSQLExit(QObject* Sender);
    Q_INVOKABLE void editSQLChange(QObject* Sender);
    Q_INVOKABLE void sbShowQueryTreeClick(QObject* Sender);
    Q_INVOKABLE void sbEditMetadataContainerClick(QObject* Sender);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton2Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton3Click(QObject* Sender);
    Q_INVOKABLE void XLS1Click(QObject* Sender);
    Q_INVOKABLE void DOC1Click(QObject* Sender);
    Q_INVOKABLE void SQL1Click(QObject* Sender);
    Q_INVOKABLE void MDB1Click(QObject* Sender);
    Q_INVOKABLE void XT1Click(QObject* Sender);
    Q_INVOKABLE void RTF1Click(QObject* Sender);
    Q_INVOKABLE void WK21Click(QObject* Sender);
    Q_INVOKABLE void DBF1Click(QObject* Sender);

    // Installs the provider of a dialect code (an unknown code gives ANSI SQL/92).
    void CriaProvedorSintaxe(int code);
    // Makes the installed provider the one the combo and the version controls name.
    void AjustaProvedorSintaxe();
    // Shows the installed provider in the combo and the version controls.
    void MostraProvedorSintaxe();
    // Runs the editor's statement into the result page; does nothing when `run` is false.
    void ExecutaConsulta(bool run);
    // The builder wrote its SQL: it goes into the editor.
    void acSQLBuilderPlainTextSQLUpdated();
    // The builder could not read a statement.
    void QueryBuilderSQLError(const QString& message, int position);

    // The export window "Exportar" shows over the result (start-up makes one, which every builder
    // shows).
    void setExportWindow(TfrmExport* window);

    // Where the export files go; the executable's folder unless a test sets it.
    static QString& exportFolder();

private:
    enum class MakeControls {
        Now,
        OnFirstShow
    };
    TfmAQBuilder(TComponent* AOwner, MakeControls when);
    void makeControls();
    void exportTo(GridExport::Format format);
    void installProvider(const TSyntaxProvider& provider);

    QString m_sqlText; // SqlTexto
    QPointer<TZConnection> m_connection;
    QPointer<TZReadOnlyQuery> m_result;
    bool m_providerGuard = false;
    bool m_runningQuery = false; // "Run Query" hands the editor's text to the builder
    QPointer<TfrmExport> m_exportWindow;
};

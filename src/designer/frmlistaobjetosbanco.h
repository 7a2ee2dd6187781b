#pragma once

#include "designer/designerhub.h"
#include "platform/controls/form.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class TComboBox;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TGroupBox;
class TOpenDialog;
class TPanel;
class TSpeedButton;
class TZConnection;
class TZQuery;
class TZUpdateSQL;

// The repository routine list: the reports kept in the database table C_ROTINAS (the report
// stream in its field SOURCE), one module of C_MODULOS at a time. Rows are added, changed and
// deleted through the navigator and the grid, a report file is imported into a row's SOURCE, and a
// double click opens the row's report for design. The main window opens from and saves to the
// current row through the hub's ReportRepositoryPort, which this window serves while it exists.
//
// A row is known by NOME and DESCRICAO together: those are what the update statements find it by,
// so a change is refused while another row has the same pair, and every change (deletions too) is
// written to the database as soon as it is made.
class TForm1 : public TForm, public ReportRepositoryPort
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TForm1(TComponent* AOwner = nullptr);
    ~TForm1() override;

    TZQuery* Q_Rotinas = nullptr;
    TZUpdateSQL* ZUpQ_Rotinas = nullptr;
    TDataSource* DataSource1 = nullptr;
    TZQuery* MODULO = nullptr;
    TPanel* Panel1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TOpenDialog* DAbre = nullptr;

    // The connection both queries use: the shared connection of the data module by default.
    void setConnection(TZConnection* connection);

    // The current row's report, and a report stored into the current row (written at once).
    QByteArray currentSource() const override;
    void storeSource(const QByteArray& source) override;

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void ComboBox1Select(QObject* Sender);
    Q_INVOKABLE void Q_RotinasBeforeInsert(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasNewRecord(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasBeforeEdit(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasBeforePost(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasAfterPost(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasBeforeDelete(QObject* DataSet);
    Q_INVOKABLE void Q_RotinasAfterDelete(QObject* DataSet);
    Q_INVOKABLE void DBGrid1DblClick(QObject* Sender);
    Q_INVOKABLE void DBGrid1EditButtonClick(QObject* Sender);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);

private:
    // What identifies a routine's row: its name and description.
    struct RowKey {
        QString nome;
        QString descricao;
    };
    RowKey currentKey() const;
    // How many rows of the table the update statements would reach with this pair.
    int rowsWithKey(const RowKey& key) const;
    void refuseShared(const RowKey& key) const;

    // NOME and DESCRICAO of the row being edited as they were read.
    RowKey m_editedKey;
};

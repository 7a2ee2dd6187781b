#pragma once

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/sqlitecolumns.h"
#include "platform/db/sqlitereader.h"
#include "platform/db/zconnection.h"

#include <QPointer>

#include <memory>

class TDataSource;
class TParams;
class TStrings;
class QSqlQuery;

// A dataset whose records come from a statement run on a TZConnection: the common part of
// queries, tables and stored procedures. Opening connects on demand, runs the statement with
// its parameters bound and reads every row; a statement the server refuses leaves the dataset
// closed with the server's message.
//
// Master/detail, two ways:
// - DataSource (parameter binding): before the statement runs, each parameter takes the value of
//   the master's field of the same name; the detail runs again whenever the master moves.
// - MasterSource with MasterFields ("A;B"): the detail keeps only the records whose LinkedFields
//   (default: the same names) equal the master's current values, and follows the master's cursor.
// Values never become SQL text in either way.
//
// IndexFieldNames orders the records by fields ("NOME;CODIGO"); names that are no field of the
// dataset (an index name) leave the order alone.
class TZAbstractRODataset : public TDataSet, public TZConnectionReader
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/base/stringlist.h")
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_MOC_INCLUDE("platform/db/params.h")
    Q_PROPERTY(TZConnection* Connection READ Connection WRITE SetConnection)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString LinkedFields READ LinkedFields WRITE SetLinkedFields)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(TDataSource* MasterSource READ MasterSource WRITE SetMasterSource)
    Q_PROPERTY(bool ParamCheck READ ParamCheck WRITE SetParamCheck)
    Q_PROPERTY(TParams* Params READ Params)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(qint32 RowsAffected READ RowsAffected STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TZAbstractRODataset(TComponent* AOwner = nullptr);
    ~TZAbstractRODataset() override;

    TZConnection* Connection() const;
    void SetConnection(TZConnection* connection);
    TDataSource* DataSource() const;
    // Raises for a link back to this dataset.
    void SetDataSource(TDataSource* source);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& names);
    QString LinkedFields() const { return m_linkedFields; }
    void SetLinkedFields(const QString& names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on);
    TParams* Params() const { return m_params; }
    Q_INVOKABLE class TParam* ParamByName(const QString& name) const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    qint32 RowsAffected() const { return m_rowsAffected; }

    // The statement text as stored (the query's SQL; tables and procedures build theirs).
    TStrings* statementLines() const { return m_sql; }
    // The connection was lost: a forward-only read in progress raises on its next row.
    void releaseReader() override;

protected:
    // The SQL that reads the records; raises when there is nothing to run.
    virtual QString selectSql() const;
    // The values for the statement's markers: parameters, or the master's fields.
    QVariantList markerValues(const QStringList& markers) const;
    // Runs a statement that returns no rows (ExecSQL), with parameters bound.
    void executeStatement(const QString& sql);
    TZConnection* requireConnection() const;

    void openCursor() override;
    void closeCursor() override;
    bool canReadForward() const override { return true; }
    bool fetchRow(QList<QVariant>& values) override;
    void initFieldDefs() override;
    bool allowsChanges() const override { return !m_readOnly; }
    bool acceptRecord(const TRecord& record) const override;
    bool hasRecordConditions() const override { return m_rangeEmpty || !m_range.isEmpty(); }
    QString sortFieldNames() const override { return m_indexFieldNames; }
    void Notification(TComponent* component, Operation operation) override;
    // Called when SQL changes: re-reads the parameter names.
    void sqlChanged();

    TStrings* m_sql;
    TParams* m_params;
    qint32 m_rowsAffected = 0;

    void prepareAccept() override;

private:
    // Follows a master's data source and tells the detail when the master moved.
    class MasterLink : public TDataLink
    {
    public:
        MasterLink(TZAbstractRODataset* detail, bool byParams) : m_detail(detail), m_byParams(byParams) {}
        void dataChanged(TField* field) override;
        void stateChanged() override;

    private:
        TZAbstractRODataset* m_detail;
        bool m_byParams;
        bool m_wasActive = false;
    };

    void readDefs(const class QSqlRecord& record);
    void readResult(TZConnection* connection);
    void readFirstRow(QList<QVariant>& values, bool sqlite);
    void readRow(QList<QVariant>& values);
    void storeRows(int columns, const QList<bool>& measure, QList<qsizetype>& longest);
    bool nextRow();
    QSqlError readerError() const;
    void dropReader();
    [[noreturn]] void readFailed();
    void setLink(MasterLink& link, TDataSource* source);
    void masterMoved(bool byParams);

    QPointer<TZConnection> m_connection;
    MasterLink m_dataSourceLink{this, true};
    MasterLink m_masterSourceLink{this, false};
    // Resolved by prepareAccept: detail columns and the master values they must equal.
    QList<QPair<int, QVariant>> m_range;
    bool m_rangeEmpty = false;
    QList<int> m_unsizedColumns;
    // The statement a forward-only open reads from, its first row (read ahead to type SQLite's
    // undeclared columns) and how SQLite values are converted.
    std::unique_ptr<QSqlQuery> m_reader;
    QList<QVariant> m_readAhead;
    bool m_hasReadAhead = false;
    bool m_readerLost = false;
    QString m_readerConnection;
    TSqliteColumns m_sqliteColumns;
    bool m_convertSqlite = false;
    // Reads a SQLite statement's rows after the first straight from SQLite.
    TSqliteReader m_direct;
    QString m_masterFields;
    QString m_linkedFields;
    QString m_indexFieldNames;
    bool m_paramCheck = true;
    bool m_readOnly = false;
};

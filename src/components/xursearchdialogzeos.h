#pragma once

#include "components/xursearchdialog.h"

#include <QPointer>

class TZConnection;
class TZReadOnlyQuery;

// The search dialog over a database connection: it owns one read-only query for the search and
// one for the count, both on Connection.
class TXurSearchDialogZeos : public TXurSearchDialog
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/zconnection.h")
    Q_PROPERTY(TZConnection* Connection READ Connection WRITE SetConnection)

public:
    Q_INVOKABLE explicit TXurSearchDialogZeos(TComponent* AOwner = nullptr);

    TZConnection* Connection() const;
    void SetConnection(TZConnection* connection);
    TZReadOnlyQuery* searchQuery() const { return m_searchQuery; }
    TZReadOnlyQuery* countQuery() const { return m_countQuery; }

    TDataSet* GetSearchDataSet() const override;
    TDataSet* GetCountDataSet() const override;
    // The text goes to the matching query, which is closed first.
    void SetSearchSQL(QObject* sender, const QString& sql) override;
    void SetCountSQL(QObject* sender, const QString& sql) override;
    bool IsConnectionValid() const override;
    bool backslashEscapes() const override;
    void Assign(const TPersistent* source) override;

protected:
    void Notification(TComponent* component, Operation operation) override;

private:
    QPointer<TZConnection> m_connection;
    TZReadOnlyQuery* m_searchQuery;
    TZReadOnlyQuery* m_countQuery;
};

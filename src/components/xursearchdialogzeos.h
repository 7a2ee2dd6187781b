#pragma once

#include "components/xursearchdialog.h"

#include <QPointer>

class TZConnection;

// The search dialog over a database connection.
class TXurSearchDialogZeos : public TXurSearchDialog
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/zconnection.h")
    Q_PROPERTY(TZConnection* Connection READ Connection WRITE SetConnection)

public:
    Q_INVOKABLE explicit TXurSearchDialogZeos(TComponent* AOwner = nullptr);

    TZConnection* Connection() const;
    void SetConnection(TZConnection* connection);

protected:
    void Notification(TComponent* component, Operation operation) override;

private:
    QPointer<TZConnection> m_connection;
};

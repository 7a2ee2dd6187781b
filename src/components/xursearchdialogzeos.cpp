#include "components/xursearchdialogzeos.h"

#include "platform/db/zconnection.h"

TXurSearchDialogZeos::TXurSearchDialogZeos(TComponent* AOwner) : TXurSearchDialog(AOwner) {}

TZConnection* TXurSearchDialogZeos::Connection() const
{
    return m_connection;
}

void TXurSearchDialogZeos::SetConnection(TZConnection* connection)
{
    if (connection == m_connection)
        return;
    if (m_connection)
        m_connection->RemoveFreeNotification(this);
    m_connection = connection;
    if (connection)
        connection->FreeNotification(this);
}

void TXurSearchDialogZeos::Notification(TComponent* component, Operation operation)
{
    TXurSearchDialog::Notification(component, operation);
    if (operation == Operation::Remove && component == m_connection)
        SetConnection(nullptr);
}

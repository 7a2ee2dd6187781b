#include "components/xursearchdialogzeos.h"

#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"

TXurSearchDialogZeos::TXurSearchDialogZeos(TComponent* AOwner) : TXurSearchDialog(AOwner)
{
    // Owned by the dialog, not by the form: they are not stored in the report.
    m_searchQuery = new TZReadOnlyQuery(this);
    m_countQuery = new TZReadOnlyQuery(this);
}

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
    m_searchQuery->SetConnection(connection);
    m_countQuery->SetConnection(connection);
}

void TXurSearchDialogZeos::Notification(TComponent* component, Operation operation)
{
    TXurSearchDialog::Notification(component, operation);
    // The connection is being freed: only forget it. The queries follow their own notice; asking
    // them to detach now would reach into a connection that is half destroyed.
    if (operation == Operation::Remove && component == m_connection)
        m_connection = nullptr;
}

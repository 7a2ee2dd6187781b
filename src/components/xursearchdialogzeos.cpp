#include "components/xursearchdialogzeos.h"

#include "components/searchwherebuilder.h"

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

TDataSet* TXurSearchDialogZeos::GetSearchDataSet() const
{
    return m_searchQuery;
}

TDataSet* TXurSearchDialogZeos::GetCountDataSet() const
{
    return m_countQuery;
}

void TXurSearchDialogZeos::SetSearchSQL(QObject* sender, const QString& sql)
{
    TXurSearchDialog::SetSearchSQL(sender, sql);
    m_searchQuery->Close();
    m_searchQuery->SQL()->SetText(sql);
}

void TXurSearchDialogZeos::SetCountSQL(QObject* sender, const QString& sql)
{
    TXurSearchDialog::SetCountSQL(sender, sql);
    m_countQuery->Close();
    m_countQuery->SQL()->SetText(sql);
}

bool TXurSearchDialogZeos::backslashEscapes() const
{
    return m_connection && SearchWhereBuilder::backslashEscapes(m_connection->property("Protocol").toString());
}

void TXurSearchDialogZeos::Assign(const TPersistent* source)
{
    TXurSearchDialog::Assign(source);
    if (const auto* z = qobject_cast<const TXurSearchDialogZeos*>(source))
        SetConnection(z->Connection());
}

bool TXurSearchDialogZeos::IsConnectionValid() const
{
    return m_connection != nullptr;
}

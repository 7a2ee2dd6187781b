/*
 * Builds a stored procedure's call text for each driver. Open goes through selectSql, which asks
 * for the row-returning form, and ExecProc uses the effect-only form. Both close an open result
 * first.
 */
#include "platform/db/zstoredproc.h"

#include "platform/db/params.h"
#include "platform/db/zconnection.h"

#include <QStringList>

TZStoredProc::TZStoredProc(TComponent* AOwner) : TZAbstractDataset(AOwner) {}

void TZStoredProc::SetStoredProcName(const QString& name)
{
    // An unchanged name keeps the dataset open.
    if (name == m_procName)
        return;
    if (Active())
        Close();
    m_procName = name;
}

QString TZStoredProc::callText(bool forRows) const
{
    if (m_procName.trimmed().isEmpty())
        databaseError(QStringLiteral("Stored procedure name is missing"));
    TZConnection* connection = requireConnection();
    QStringList marks;
    for (int i = 0; i < m_params->Count(); ++i) {
        const TParam* p = m_params->Items(i);
        // Output and result parameters get no placeholder; each other parameter adds ":name" in
        // Params order.
        if (p->ParamType() == Db::ptOutput || p->ParamType() == Db::ptResult)
            continue;
        marks.append(QLatin1Char(':') + p->Name());
    }
    const QString name = connection->quoteName(m_procName);
    const QString args = marks.join(QStringLiteral(", "));
    const QString driver = connection->driverName();
    // On QIBASE, input a plus output r give "SELECT * FROM calc(:a)" for rows and "EXECUTE
    // PROCEDURE calc :a" for effect; with no inputs the parentheses are dropped.
    if (driver == QLatin1String("QIBASE"))
        return forRows ? QStringLiteral("SELECT * FROM %1%2")
                             .arg(name, args.isEmpty() ? QString() : QLatin1Char('(') + args + QLatin1Char(')'))
                       : QStringLiteral("EXECUTE PROCEDURE %1 %2").arg(name, args);
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("SELECT * FROM %1(%2)").arg(name, args);
    return QStringLiteral("CALL %1(%2)").arg(name, args);
}

QString TZStoredProc::selectSql() const
{
    return callText(true);
}

void TZStoredProc::ExecProc()
{
    if (Active())
        Close();
    executeStatement(callText(false));
}

/*
 * Gives the editable query its statement handling: ExecSQL closes any open result and runs the SQL
 * for effect, and updateTableName picks the table that changes go to by scanning the SELECT text
 * with singleTableOf.
 */
#include "platform/db/zquery.h"

#include "platform/base/stringlist.h"

#include <QRegularExpression>

TZQuery::TZQuery(TComponent* AOwner) : TZAbstractDataset(AOwner) {}

void TZQuery::ExecSQL()
{
    // Closing first keeps a row-less statement from running while rows of an earlier open are
    // held.
    if (Active())
        Close();
    executeStatement(selectSql());
}

QString TZQuery::updateTableName() const
{
    return singleTableOf(m_sql->Text());
}

QString singleTableOf(const QString& sql)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!select.match(sql).hasMatch())
        return QString();
    static const QRegularExpression from(
        QStringLiteral("\\bFROM\\s+((?:[A-Za-z_][\\w$]*\\.)?[A-Za-z_][\\w$]*|\"[^\"]+\")"
                       "(?:\\s+(?:AS\\s+)?(?!WHERE\\b|ORDER\\b|GROUP\\b|HAVING\\b|LIMIT\\b|UNION\\b|JOIN\\b|"
                       "INNER\\b|LEFT\\b|RIGHT\\b|FULL\\b|CROSS\\b|NATURAL\\b|FOR\\b|ROWS\\b|PLAN\\b)[A-Za-z_][\\w$]*)?"
                       "\\s*(?:$|;|WHERE\\b|ORDER\\b|GROUP\\b|HAVING\\b|LIMIT\\b|FOR\\b|ROWS\\b|PLAN\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Text with the word FROM zero times or several times gives "", so sub-selects disqualify the
    // statement.
    int count = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption).globalMatch(sql);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    if (count != 1)
        return QString(); // sub-selects read more than one table
    // E.g. "SELECT * FROM orders o WHERE id = 1" gives orders. "FROM a, b" and "FROM a JOIN b"
    // fail, since only an end, ';' or a listed keyword may follow the table and its optional
    // alias.
    const QRegularExpressionMatch m = from.match(sql);
    if (!m.hasMatch())
        return QString();
    QString table = m.captured(1);
    if (table.startsWith(QLatin1Char('"')))
        table = table.mid(1, table.size() - 2);
    return table;
}

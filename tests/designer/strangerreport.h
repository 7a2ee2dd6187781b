#pragma once

#include "platform/base/objecttext.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// A report from a stranger, for the tests of every way a report is opened: a connection of its own
// stored connected to a SQLite file holding the table T, and a query on it stored open with a
// statement that empties T. The file and its table are made by the constructor, and read back
// through a Qt connection of the test's own.
class StrangerReport
{
public:
    StrangerReport(const QString& database, const QString& connectionName)
        : m_database(database), m_connectionName(connectionName)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_database);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE T (a INTEGER)"));
            q.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        }
    }
    ~StrangerReport() { QSqlDatabase::removeDatabase(m_connectionName); }
    StrangerReport(const StrangerReport&) = delete;
    StrangerReport& operator=(const StrangerReport&) = delete;

    // The rows left in T (1 until something runs the report's statement); -1 when T cannot be read.
    int rowsLeft() const
    {
        QSqlQuery q(QSqlDatabase::database(m_connectionName));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM T")) && q.next() ? q.value(0).toInt() : -1;
    }

    // The report's own components in the text form, as the clipboard holds them.
    QString components() const
    {
        return QStringLiteral("object Own: TZConnection\r\n"
                              "  Protocol = 'sqlite-3'\r\n  Database = '%1'\r\n  Connected = True\r\nend\r\n"
                              "object Hostile: TZQuery\r\n  Connection = Own\r\n"
                              "  SQL.Strings = (\r\n    'DELETE FROM T RETURNING a')\r\n  Active = True\r\nend\r\n")
            .arg(m_database);
    }

    // The whole report as a report file holds it.
    QByteArray stream() const
    {
        QByteArray text =
            (QStringLiteral("object FormForma: TFormForma\r\n") + components() + QStringLiteral("end\r\n")).toUtf8();
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ObjectTextToResource(in, out);
        return out.data();
    }

private:
    QString m_database;
    QString m_connectionName;
};

#include "dbtestsupport.h"

#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/registerdb.h"
#include "platform/db/storedstates.h"
#include "platform/db/zquery.h"

#include <QBuffer>

namespace {

// A root that streams the components it owns, as a report form does.
class TStoredRoot : public TComponent
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStoredRoot(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const override
    {
        for (TComponent* c : components())
            proc(c);
    }
};

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QByteArray binaryOf(const QString& text)
{
    QByteArray source = text.toUtf8();
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToBinary(in, out);
    return out.data();
}

QString textOf(TComponent* root)
{
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    TWriter(binary).WriteRootComponent(root);
    binary.close();
    binary.open(QIODevice::ReadOnly);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ObjectBinaryToText(binary, text);
    return QString::fromUtf8(text.data());
}

void readInto(const QByteArray& data, TComponent* root)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    TReader(in).ReadRootComponent(root);
}

class StoredStates : public DbBackendTest
{
protected:
    static void SetUpTestSuite() { registerDbClasses(); }

    // A report holding a connection of its own, stored connected to the test database, and a
    // query on it stored open with `sql`.
    QString hostileReport(const QString& sql) const
    {
        const TZConnection* c = connection();
        return QStringLiteral("object Report: TStoredRoot\n"
                              "  object Own: TZConnection\n"
                              "    Protocol = %1\n    HostName = %2\n    Port = %3\n    Database = %4\n"
                              "    User = %5\n    Password = %6\n    Connected = True\n"
                              "  end\n"
                              "  object Hostile: TZQuery\n"
                              "    Connection = Own\n    SQL.Strings = (\n      %7)\n    Active = True\n"
                              "  end\n"
                              "end\n")
            .arg(quoted(c->Protocol()), quoted(c->HostName()))
            .arg(c->Port())
            .arg(quoted(c->Database()), quoted(c->User()), quoted(c->Password()), quoted(sql));
    }

    int rows(const QString& table)
    {
        TZQuery count(owner());
        count.SetConnection(connection());
        count.SQL()->SetText(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        count.Open();
        return count.Fields()->Fields(0)->AsInteger();
    }
};

// A report is read for design without dialling its connection or running its query, whatever
// the statement does; it is written back as stored, and the run then does what it stored.
TEST_P(StoredStates, ReadingRunsNoStatementAndTheRunAppliesWhatWasStored)
{
    const QString t = table(QStringLiteral("STORED"));
    exec(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(t));
    const QString kind = GetParam();
    // A plain delete that returns rows, and one that changes data under a WITH (a Firebird
    // statement cannot, so there a selectable block deletes).
    const QString changingWith =
        kind == QLatin1String("postgresql") ? QStringLiteral("WITH d AS (DELETE FROM %1 RETURNING a) SELECT * FROM d")
        : kind == QLatin1String("sqlite")   ? QStringLiteral("WITH d AS (SELECT 1) DELETE FROM %1 RETURNING a")
                                            : QStringLiteral("EXECUTE BLOCK RETURNS (a INTEGER) AS BEGIN "
                                                               "DELETE FROM %1; a = 1; SUSPEND; END");
    for (const QString& statement : {QStringLiteral("DELETE FROM %1 RETURNING a"), changingWith}) {
        SCOPED_TRACE(statement.toStdString());
        exec(QStringLiteral("DELETE FROM %1").arg(t));
        exec(QStringLiteral("INSERT INTO %1 VALUES (7)").arg(t));
        const QByteArray stream = binaryOf(hostileReport(statement.arg(t)));

        TStoredRoot report;
        readInto(stream, &report);
        auto* own = qobject_cast<TZConnection*>(report.FindComponent(QStringLiteral("Own")));
        auto* hostile = qobject_cast<TZQuery*>(report.FindComponent(QStringLiteral("Hostile")));
        ASSERT_TRUE(own && hostile);
        EXPECT_FALSE(own->Connected()) << "reading dials no connection";
        EXPECT_FALSE(hostile->Active());
        EXPECT_EQ(rows(t), 1) << "reading runs no statement";

        const QString written = textOf(&report);
        EXPECT_TRUE(written.contains(QLatin1String("Connected = True"))) << written.toStdString();
        EXPECT_TRUE(written.contains(QLatin1String("Active = True"))) << written.toStdString();

        applyStoredStates(&report);
        EXPECT_TRUE(own->Connected());
        EXPECT_TRUE(hostile->Active());
        own->Disconnect();
        EXPECT_EQ(rows(t), 0) << "the run does what the report stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredStates, TESSARY_DB_BACKENDS, backendName);

// Setting the property replaces what was stored; opening and closing in between (a designer that
// lists a query's columns) leave it as stored.
TEST(StoredStatesMark, SettingThePropertyReplacesTheStoredStateAndOpenCloseKeepIt)
{
    registerDbClasses();
    const QByteArray stream =
        binaryOf(QStringLiteral("object Report: TStoredRoot\n"
                                "  object Away: TZConnection\n    Protocol = 'nosuch'\n    Connected = True\n  end\n"
                                "  object Q: TZQuery\n    Connection = Away\n    Active = True\n  end\nend\n"));
    TStoredRoot report;
    readInto(stream, &report);
    auto* away = qobject_cast<TZConnection*>(report.FindComponent(QStringLiteral("Away")));
    auto* q = qobject_cast<TZQuery*>(report.FindComponent(QStringLiteral("Q")));
    ASSERT_TRUE(away && q);
    EXPECT_TRUE(away->property("Connected").toBool());
    EXPECT_TRUE(q->property("Active").toBool());
    q->Close();
    away->Disconnect();
    EXPECT_TRUE(q->opensOnRun());
    EXPECT_TRUE(away->connectsOnRun());
    // A connection that cannot be made fails the run, not the reading.
    EXPECT_THROW(applyStoredStates(&report), EDatabaseError);

    q->setProperty("Active", false);
    away->setProperty("Connected", false);
    EXPECT_FALSE(q->opensOnRun());
    EXPECT_FALSE(away->connectsOnRun());
    const QString written = textOf(&report);
    EXPECT_FALSE(written.contains(QLatin1String("Active"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1String("Connected"))) << written.toStdString();
    EXPECT_NO_THROW(applyStoredStates(&report));
}

} // namespace

#include "storedstatetest.moc"

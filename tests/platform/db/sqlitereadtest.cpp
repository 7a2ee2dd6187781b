// Reading SQLite results: every row, not only the first, holds exactly the values Qt's driver
// gives for it (kinds, text of every sort, nulls, blobs), date columns hold the same dates, and a
// statement that fails after its first row fails the read with SQLite's message.
#include "dbtestsupport.h"

#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class SqliteReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_connection.SetProtocol(QStringLiteral("sqlite-3"));
        m_connection.SetDatabase(m_dir.filePath(QStringLiteral("read.db")));
        m_connection.Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        m_connection.Connect();
    }

    // Makes the new database keep its text in `encoding` ("UTF-8", "UTF-16le"), before any table.
    void useEncoding(const QString& encoding)
    {
        m_connection.ExecuteDirect(QStringLiteral("PRAGMA encoding = '%1'").arg(encoding));
    }

    // Runs `sql` through a plain Qt query of its own: the values as Qt's driver gives them.
    QList<QList<QVariant>> qtRows(const QString& sql)
    {
        QList<QList<QVariant>> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("read.db")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql));
            while (q.next()) {
                QList<QVariant> row;
                for (int i = 0; i < q.record().count(); ++i)
                    row.append(q.value(i));
                rows.append(row);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reference"));
        return rows;
    }

    // The values of every record of `sql` read through a query, cached or forward-only.
    QList<QList<QVariant>> datasetRows(const QString& sql, bool forwardOnly)
    {
        TZQuery query;
        query.SetConnection(&m_connection);
        query.SQL()->SetText(sql);
        query.SetForwardOnly(forwardOnly);
        query.Open();
        QList<QList<QVariant>> rows;
        for (; !query.Eof(); query.Next()) {
            QList<QVariant> row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row.append(query.Fields()->Fields(i)->Value());
            rows.append(row);
        }
        return rows;
    }

    static void expectSameRows(const QList<QList<QVariant>>& actual, const QList<QList<QVariant>>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (int r = 0; r < actual.size(); ++r) {
            ASSERT_EQ(actual.at(r).size(), expected.at(r).size());
            for (int c = 0; c < actual.at(r).size(); ++c) {
                SCOPED_TRACE(testing::Message() << "row " << r + 1 << ", column " << c);
                const QVariant& a = actual.at(r).at(c);
                const QVariant& e = expected.at(r).at(c);
                EXPECT_EQ(a.metaType(), e.metaType()) << a.typeName() << " / " << e.typeName();
                EXPECT_EQ(a.isNull(), e.isNull());
                EXPECT_EQ(a, e) << a.toString().toStdString() << " / " << e.toString().toStdString();
            }
        }
    }

    QTemporaryDir m_dir;
    TZConnection m_connection;
};

class SqliteEncodingTest : public SqliteReadTest, public ::testing::WithParamInterface<QString>
{
};

TEST_P(SqliteEncodingTest, EveryRowHoldsTheValuesQtsDriverGives)
{
    useEncoding(GetParam());
    // One value a row in a column of no declared type; each sort of value also follows another
    // sort, so a value left over from the row before would show.
    const QStringList literals = {
        QStringLiteral("'first'"),
        QStringLiteral("1"),
        QStringLiteral("-9223372036854775808"),
        QStringLiteral("4611686018427387904"),
        QStringLiteral("0.1"),
        QStringLiteral("1e300"),
        QStringLiteral("-2.5"),
        QStringLiteral("'plain'"),
        QStringLiteral("''"),
        QStringLiteral("'Ação'"),
        QStringLiteral("'ÿ and nbsp'"),
        QStringLiteral("'€ 10'"),
        QStringLiteral("'日本語'"),
        QStringLiteral("'😀'"),
        QStringLiteral("NULL"),
        QStringLiteral("x'00ff'"),
        QStringLiteral("x''"),
        QStringLiteral("'after a blob'"),
        // Text that is no proper UTF-8, or holds what SQLite replaces when it converts: it must
        // come out as SQLite's own conversion has it.
        QStringLiteral("CAST(x'C328' AS TEXT)"),
        QStringLiteral("CAST(x'C0AF' AS TEXT)"),
        QStringLiteral("CAST(x'80' AS TEXT)"),
        QStringLiteral("CAST(x'41C3' AS TEXT)"),
        QStringLiteral("CAST(x'EFBFBF' AS TEXT)"),
        QStringLiteral("CAST(x'EDA080' AS TEXT)"),
        QStringLiteral("CAST(x'610062' AS TEXT)"),
        QStringLiteral("CAST(x'C2A0C3BF' AS TEXT)"),
        // In a UTF-16 database: a lone surrogate, which Qt reads as it is.
        QStringLiteral("CAST(x'00D8' AS TEXT)"),
        QStringLiteral("7"),
    };
    m_connection.ExecuteDirect(QStringLiteral("CREATE TABLE V (ID INTEGER, X, N VARCHAR(20), R DOUBLE PRECISION)"));
    for (int i = 0; i < literals.size(); ++i) {
        m_connection.ExecuteDirect(QStringLiteral("INSERT INTO V VALUES (%1, %2, %3, %4)")
                                       .arg(i + 1)
                                       .arg(literals.at(i))
                                       .arg(i % 3 ? QStringLiteral("'nome %1'").arg(i) : QStringLiteral("NULL"))
                                       .arg(i * 0.25));
    }
    const QString sql = QStringLiteral("SELECT ID, X, N, R FROM V ORDER BY ID");
    const QList<QList<QVariant>> expected = qtRows(sql);
    ASSERT_EQ(expected.size(), literals.size());
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward-only" : "cached");
        expectSameRows(datasetRows(sql, forwardOnly), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, SqliteEncodingTest,
                         ::testing::Values(QStringLiteral("UTF-8"), QStringLiteral("UTF-16le")),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param == QLatin1String("UTF-8") ? std::string("utf8") : std::string("utf16");
                         });

TEST_F(SqliteReadTest, DateColumnsHoldTheDatesTheirTextNames)
{
    m_connection.ExecuteDirect(QStringLiteral("CREATE TABLE D (ID INTEGER, D DATE)"));
    QStringList texts = {
        QStringLiteral("2024-02-29"), QStringLiteral("2023-02-29"),          QStringLiteral("0000-01-01"),
        QStringLiteral("2024-13-01"), QStringLiteral("2024-01-31 10:00:00"), QStringLiteral("31/01/2024"),
        QStringLiteral("2024-1-31"),  QStringLiteral("1900-02-29"),          QStringLiteral("2000-02-29"),
        QStringLiteral("9999-12-31"), QStringLiteral("0001-01-01"),          QStringLiteral("2024-02-3x")};
    // Days spread over the whole range of four-digit years, every month end among them.
    for (QDate d(1, 1, 1); d.year() < 10000; d = d.addDays(1237))
        texts.append(d.toString(Qt::ISODate));
    for (int month = 1; month <= 12; ++month)
        texts.append(QDate(1999, month, 1).addMonths(1).addDays(-1).toString(Qt::ISODate));
    m_connection.StartTransaction();
    for (int i = 0; i < texts.size(); ++i)
        m_connection.ExecuteDirect(QStringLiteral("INSERT INTO D VALUES (%1, '%2')").arg(i + 1).arg(texts.at(i)));
    m_connection.Commit();
    m_connection.ExecuteDirect(QStringLiteral("INSERT INTO D VALUES (%1, NULL)").arg(texts.size() + 1));
    m_connection.ExecuteDirect(QStringLiteral("INSERT INTO D VALUES (%1, 20240131)").arg(texts.size() + 2));

    QList<QList<QVariant>> expected;
    for (int i = 0; i < texts.size(); ++i) {
        // Text that names a valid date becomes that date (only its first ten characters count);
        // any other text stays as it is.
        const QDate date = QDate::fromString(texts.at(i).left(10), Qt::ISODate);
        expected.append({qlonglong(i + 1), date.isValid() ? QVariant(date) : QVariant(texts.at(i))});
    }
    expected.append({qlonglong(texts.size() + 1), QVariant(QMetaType::fromType<QString>())});
    expected.append({qlonglong(texts.size() + 2), qlonglong(20240131)});
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward-only" : "cached");
        expectSameRows(datasetRows(QStringLiteral("SELECT ID, D FROM D ORDER BY ID"), forwardOnly), expected);
    }
}

TEST_F(SqliteReadTest, AStatementFailingAfterItsFirstRowFailsTheReadWithSqlitesMessage)
{
    m_connection.ExecuteDirect(QStringLiteral("CREATE TABLE V (ID INTEGER)"));
    for (int i = 1; i <= 5; ++i)
        m_connection.ExecuteDirect(QStringLiteral("INSERT INTO V VALUES (%1)").arg(i));
    // abs() of the least integer overflows, from the third row on (no ORDER BY: SQLite would
    // work out every row before handing over the first).
    const QString sql =
        QStringLiteral("SELECT ID, CASE WHEN ID > 2 THEN abs(-9223372036854775807 - 1) ELSE ID END AS X FROM V");
    TZQuery cached;
    cached.SetName(QStringLiteral("Cached"));
    cached.SetConnection(&m_connection);
    cached.SQL()->SetText(sql);
    try {
        cached.Open();
        FAIL() << "the open succeeded";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("integer overflow"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Cached: "))) << e.message().toStdString();
    }
    EXPECT_FALSE(cached.Active());

    TZQuery forward;
    forward.SetConnection(&m_connection);
    forward.SQL()->SetText(sql);
    forward.SetForwardOnly(true);
    forward.Open();
    EXPECT_EQ(forward.FieldByName(QStringLiteral("X"))->AsInteger(), 1);
    forward.Next();
    EXPECT_EQ(forward.FieldByName(QStringLiteral("X"))->AsInteger(), 2);
    EXPECT_THROW(forward.Next(), EDatabaseError);
    // The statement runs again from its start.
    forward.First();
    EXPECT_EQ(forward.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    forward.Close();
    // The connection still reads.
    TZQuery after;
    after.SetConnection(&m_connection);
    after.SQL()->SetText(QStringLiteral("SELECT COUNT(*) AS N FROM V"));
    after.Open();
    EXPECT_EQ(after.FieldByName(QStringLiteral("N"))->AsInteger(), 5);
}

} // namespace

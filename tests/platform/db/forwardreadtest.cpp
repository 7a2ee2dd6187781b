// Forward-only reading on SQLite, PostgreSQL and Firebird: one record at a time, the same values
// and order as a cached read, details by parameters on the same connection, and the operations
// that need the records kept raising instead of answering wrongly.
#include "dbtestsupport.h"

#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"

namespace {

class ForwardReadTest : public DbBackendTest
{
protected:
    // ITEMS(ID, GRUPO, NOME) with `rows` rows: GRUPO = ID mod 3.
    QString makeItems(int rows)
    {
        const QString t = table(QStringLiteral("ITEMS"));
        exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, GRUPO INTEGER, NOME VARCHAR(30))")
                 .arg(t));
        TZQuery insert(owner());
        insert.SetConnection(connection());
        insert.SQL()->SetText(QStringLiteral("INSERT INTO %1 (ID, GRUPO, NOME) VALUES (:ID, :GRUPO, :NOME)").arg(t));
        connection()->StartTransaction();
        for (int id = 1; id <= rows; ++id) {
            insert.ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
            insert.ParamByName(QStringLiteral("GRUPO"))->SetAsInteger(id % 3);
            insert.ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("item %1").arg(id));
            insert.ExecSQL();
        }
        connection()->Commit();
        return t;
    }

    std::unique_ptr<TZQuery> forwardQuery(const QString& sql)
    {
        auto q = std::make_unique<TZQuery>();
        q->SetConnection(connection());
        q->SQL()->SetText(sql);
        q->SetForwardOnly(true);
        return q;
    }

    static QList<int> readIds(TDataSet& dataSet)
    {
        QList<int> ids;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            ids.append(dataSet.FieldByName(QStringLiteral("ID"))->AsInteger());
        return ids;
    }
};

TEST_P(ForwardReadTest, ReadsEveryRecordOnceInOrderAndFirstRunsTheStatementAgain)
{
    const QString t = makeItems(250);
    auto q = forwardQuery(QStringLiteral("SELECT ID, NOME FROM %1 ORDER BY ID").arg(t));
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 1);
    QList<int> expected;
    for (int id = 1; id <= 250; ++id)
        expected.append(id);
    EXPECT_EQ(readIds(*q), expected);
    // At the end the last record stays current, as in a cached read.
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("item 250"));
    EXPECT_EQ(q->RecordCount(), 250);
    // A second pass reads the result again.
    EXPECT_EQ(readIds(*q), expected);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 250);

    // MoveBy skips forward; moving back, editing and finding need the records kept.
    q->First();
    EXPECT_EQ(q->MoveBy(9), 9);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    const std::function<void()> refused[] = {
        [&] { q->Prior(); },  [&] { q->SetRecNo(2); }, [&] { q->Edit(); },
        [&] { q->Append(); }, [&] { q->Delete(); },    [&] { q->Locate(QStringLiteral("ID"), 3); },
    };
    for (const auto& operation : refused)
        EXPECT_THROW(operation(), EDatabaseError);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    EXPECT_THROW(q->SetForwardOnly(false), EDatabaseError);

    // An empty result is Bof and Eof at once.
    auto none = forwardQuery(QStringLiteral("SELECT ID FROM %1 WHERE ID < 0").arg(t));
    none->Open();
    EXPECT_TRUE(none->Bof() && none->Eof() && none->IsEmpty());
    EXPECT_EQ(none->RecordCount(), 0);
}

TEST_P(ForwardReadTest, FiltersAndDetailsByParametersApplyWhileReading)
{
    const QString t = makeItems(30);
    auto master = forwardQuery(QStringLiteral("SELECT ID FROM %1 WHERE ID <= 3 ORDER BY ID").arg(t));
    TDataSource source;
    source.SetDataSet(master.get());
    auto detail = forwardQuery(QStringLiteral("SELECT ID, GRUPO FROM %1 WHERE GRUPO = :ID ORDER BY ID").arg(t));
    detail->SetDataSource(&source);
    detail->SetFiltered(true);
    detail->SetFilter(QStringLiteral("ID > 20"));
    master->Open();
    detail->Open();
    // Both statements are open on one connection while the master moves.
    QList<QList<int>> seen;
    for (; !master->Eof(); master->Next())
        seen.append(readIds(*detail));
    const QList<QList<int>> expected = {{22, 25, 28}, {23, 26, 29}, {}};
    EXPECT_EQ(seen, expected);

    // A changed filter reads from the start.
    master->First();
    detail->SetFilter(QStringLiteral("ID < 5"));
    EXPECT_EQ(readIds(*detail), QList<int>({1, 4}));
}

TEST_P(ForwardReadTest, AnOrderByFieldsFallsBackToKeepingTheRecords)
{
    const QString t = makeItems(6);
    TZTable table;
    table.SetConnection(connection());
    table.SetTableName(t);
    table.SetIndexFieldNames(QStringLiteral("GRUPO;ID"));
    table.SetForwardOnly(true);
    table.Open();
    EXPECT_EQ(readIds(table), QList<int>({3, 6, 1, 4, 2, 5}));
    table.Prior();
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, ForwardReadTest, TESSARY_DB_BACKENDS, backendName);

} // namespace

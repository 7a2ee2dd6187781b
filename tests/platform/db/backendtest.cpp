// The same cases on SQLite, PostgreSQL and Firebird: open, parameters, filter, master/detail,
// posting changes and cached updates.
#include "dbtestsupport.h"

#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/datetimefield.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/numericfield.h"
#include "platform/db/params.h"
#include "platform/db/stringfield.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/ztable.h"
#include "platform/db/zupdatesql.h"

namespace {

// Fixture for the cases every backend must pass, run once per backend name (GetParam). Helpers
// create the PEOPLE table and build queries on the connection the base class gives.
class BackendTest : public DbBackendTest
{
protected:
    // PEOPLE(ID, NOME, VALOR, NASC) with four rows, filled through parameters.
    QString makePeople()
    {
        const QString t = table(QStringLiteral("PEOPLE"));
        exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                            "VALOR DOUBLE PRECISION, NASC DATE)")
                 .arg(t));
        TZQuery insert(owner());
        insert.SetConnection(connection());
        // One INSERT with named parameters is prepared once, then run once per row with new values
        // bound each time.
        insert.SQL()->SetText(
            QStringLiteral("INSERT INTO %1 (ID, NOME, VALOR, NASC) VALUES (:ID, :NOME, :VALOR, :NASC)").arg(t));
        const struct {
            int id;
            const char* nome;
            double valor;
            QDate nasc;
        } rows[] = {
            {1, "Ana", 10.5, QDate(1980, 1, 31)},
            {2, "Bruno", 20.0, QDate(1990, 6, 15)},
            {3, "O'Brien", 5.25, QDate(2001, 12, 1)},
            {4, "Alice", 30.0, QDate()},
        };
        for (const auto& r : rows) {
            insert.ParamByName(QStringLiteral("ID"))->SetAsInteger(r.id);
            insert.ParamByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(r.nome));
            insert.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(r.valor);
            // NASC gets its type set explicitly. Alice's row binds an empty QVariant, which
            // carries no type of its own. That row stores NULL, which later tests rely on: Last()
            // sees a null NASC, and the filter "NASC IS NULL" matches Alice.
            TParam* nasc = insert.ParamByName(QStringLiteral("NASC"));
            nasc->SetDataType(Db::ftDate);
            nasc->SetValue(r.nasc.isValid() ? QVariant(r.nasc) : QVariant());
            insert.ExecSQL();
            // Each parameterised INSERT must touch exactly one row.
            EXPECT_EQ(insert.RowsAffected(), 1);
        }
        // The test takes this table name and formats it into its own SQL.
        return t;
    }

    // Builds an unopened query on the shared connection with no owner. The unique_ptr frees it
    // when the test ends.
    std::unique_ptr<TZQuery> query(const QString& sql)
    {
        auto q = std::make_unique<TZQuery>();
        q->SetConnection(connection());
        q->SQL()->SetText(sql);
        return q;
    }

    // Opens a throwaway query only to count its rows. The query is destroyed on return, so the
    // count does not hold a cursor open.
    int countRows(const QString& sql)
    {
        auto q = query(sql);
        q->Open();
        return q->RecordCount();
    }
};

TEST_P(BackendTest, OpenReadsEveryRowWithTypedFields)
{
    const QString t = makePeople();
    auto q = query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(t));
    // The definitions can be read without opening (the fields editor does).
    q->FieldDefs()->Update();
    ASSERT_EQ(q->FieldDefs()->Count(), 4);
    // Compared upper-cased, since backends report unquoted identifiers in different cases.
    EXPECT_EQ(q->FieldDefs()->Items(1)->Name().toUpper(), QStringLiteral("NOME"));
    EXPECT_EQ(q->FieldDefs()->Items(1)->DataType(), Db::ftString);
    EXPECT_FALSE(q->Active());
    q->Open();
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    // Asked for as "id": field lookup ignores case.
    EXPECT_NE(qobject_cast<TIntegerField*>(q->FieldByName(QStringLiteral("id"))), nullptr);
    auto* nome = qobject_cast<TStringField*>(q->FieldByName(QStringLiteral("NOME")));
    ASSERT_NE(nome, nullptr);
    // Only a lower bound: the field must hold at least the 30 characters the column declares.
    EXPECT_GE(nome->Size(), 30);
    EXPECT_NE(qobject_cast<TFloatField*>(q->FieldByName(QStringLiteral("VALOR"))), nullptr);
    // SQLite is left out of the date-field check, because a column declared DATE there has no
    // distinct date storage type.
    if (GetParam() != QLatin1String("sqlite")) {
        EXPECT_NE(qobject_cast<TDateField*>(q->FieldByName(QStringLiteral("NASC"))), nullptr);
    }

    QStringList names;
    // Walks forward from the first row until Eof. The ORDER BY ID fixes the expected order.
    while (!q->Eof()) {
        names.append(q->FieldByName(QStringLiteral("NOME"))->AsString());
        q->Next();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("O'Brien"),
                                  QStringLiteral("Alice")}));
    q->First();
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 10.5);
    // Last is Alice (ID 4), whose NASC was inserted as NULL. Prior then lands on O'Brien.
    q->Last();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("NASC"))->IsNull());
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NASC"))->AsDateTime().date(), QDate(2001, 12, 1));
}

TEST_P(BackendTest, ParametersAreBoundNeverPastedIntoTheText)
{
    const QString t = makePeople();
    auto q = query(QStringLiteral("SELECT NOME FROM %1 WHERE NOME = :NOME").arg(t));
    ASSERT_EQ(q->Params()->Count(), 1);
    // Pasted into the text, this value would make the WHERE true for all four rows. Bound as one
    // string, it matches no name, so 0 rows.
    q->ParamByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("x' OR '1'='1"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
    q->Close();
    // The apostrophe needs no escaping when bound: exactly O'Brien's row comes back.
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("O'Brien"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);

    // One name used twice is one parameter bound at both places.
    auto both = query(QStringLiteral("SELECT ID FROM %1 WHERE ID >= :LIM AND VALOR >= :LIM").arg(t));
    ASSERT_EQ(both->Params()->Count(), 1);
    both->ParamByName(QStringLiteral("LIM"))->SetAsInteger(2);
    both->Open();
    // LIM = 2 binds both places. ID >= 2 keeps IDs 2, 3 and 4, and all four VALOR values are >= 2,
    // so the result is 3 rows.
    EXPECT_EQ(both->RecordCount(), 3);
}

TEST_P(BackendTest, FilterHidesRecordsByExpression)
{
    const QString t = makePeople();
    auto q = query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(t));
    // Traced over the four rows: Ana (10.5) and Alice (30) pass. Bruno fails LIKE 'A%', and
    // O'Brien fails both tests, so 2 rows.
    q->SetFilter(QStringLiteral("VALOR >= 10 AND NOME LIKE 'A%'"));
    q->SetFiltered(true);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    // A new filter on an open, filtered dataset takes effect at once. Alice has a NULL NASC and
    // Bruno has ID 2, so 2 rows, and the cursor sits on the first visible one, Bruno.
    q->SetFilter(QStringLiteral("NASC IS NULL OR ID = 2"));
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Bruno"));
    // A malformed expression throws EFilterError and the previous filter text stays in force.
    EXPECT_THROW(q->SetFilter(QStringLiteral("VALOR >")), EFilterError);
    EXPECT_EQ(q->Filter(), QStringLiteral("NASC IS NULL OR ID = 2"));
    q->SetFiltered(false);
    EXPECT_EQ(q->RecordCount(), 4);
}

TEST_P(BackendTest, DetailFollowsTheMaster)
{
    const QString m = table(QStringLiteral("MASTER"));
    const QString d = table(QStringLiteral("DETAIL"));
    exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))").arg(m));
    exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, MID INTEGER, ITEM VARCHAR(20))").arg(d));
    exec(QStringLiteral("INSERT INTO %1 (ID, NOME) VALUES (1, 'um')").arg(m));
    exec(QStringLiteral("INSERT INTO %1 (ID, NOME) VALUES (2, 'dois')").arg(m));
    exec(QStringLiteral("INSERT INTO %1 (ID, NOME) VALUES (3, 'tres')").arg(m));
    // Details 1 and 2 point at master 1 and detail 3 at master 2. Master 3 has none, which gives
    // the expected counts 2, 1, 0.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO %1 (ID, MID, ITEM) VALUES (%2, %3, 'i%2')").arg(d).arg(i).arg(i == 3 ? 2 : 1));

    auto master = query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(m));
    // One data source links the master to both detail styles below.
    TDataSource source;
    source.SetDataSet(master.get());
    master->Open();

    // Parameter binding: :ID takes the master's ID and the detail runs again when it moves.
    auto byParams = query(QStringLiteral("SELECT * FROM %1 WHERE MID = :ID ORDER BY ID").arg(d));
    byParams->SetDataSource(&source);
    byParams->Open();
    // Field ranges: the table keeps the rows whose MID equals the master's ID.
    TZTable byRange;
    byRange.SetConnection(connection());
    byRange.SetTableName(d);
    byRange.SetMasterSource(&source);
    byRange.SetMasterFields(QStringLiteral("ID"));
    byRange.SetLinkedFields(QStringLiteral("MID"));
    byRange.SetIndexFieldNames(QStringLiteral("ID"));
    byRange.Open();

    const int expected[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(byParams->RecordCount(), expected[i]);
        EXPECT_EQ(byRange.RecordCount(), expected[i]);
        // Moving the master must refresh both details before the next iteration checks them.
        master->Next();
    }
    master->First();
    // Back on master 1, the range table's first row by ID is detail 1, "i1".
    EXPECT_EQ(byRange.FieldByName(QStringLiteral("ITEM"))->AsString(), QStringLiteral("i1"));
    master->Close();
    // With the master closed, the ranged table shows no rows.
    EXPECT_EQ(byRange.RecordCount(), 0);
}

TEST_P(BackendTest, PostedChangesReachTheDatabase)
{
    const QString t = makePeople();
    TZTable people;
    people.SetConnection(connection());
    people.SetTableName(t);
    people.SetIndexFieldNames(QStringLiteral("ID"));
    people.Open();

    // The table opens on ID 1, so Ana is renamed. Without cached updates each Post and Delete is
    // written at once, which is why nothing is pending afterwards.
    people.Edit();
    people.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Ana Maria"));
    people.Post();
    people.Append();
    people.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
    people.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Eva"));
    people.Post();
    ASSERT_TRUE(people.Locate(QStringLiteral("ID"), 2));
    people.Delete();
    EXPECT_FALSE(people.UpdatesPending());

    auto check = query(QStringLiteral("SELECT ID, NOME FROM %1 ORDER BY ID").arg(t));
    check->Open();
    QStringList seen;
    for (; !check->Eof(); check->Next())
        seen.append(check->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('=')
                    + check->FieldByName(QStringLiteral("NOME"))->AsString());
    // Bruno (ID 2) deleted, Ana renamed and Eva appended as ID 5.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1=Ana Maria"), QStringLiteral("3=O'Brien"), QStringLiteral("4=Alice"),
                                 QStringLiteral("5=Eva")}));

    // A row changed behind the dataset's back is not overwritten in silence.
    exec(QStringLiteral("DELETE FROM %1 WHERE ID = 3").arg(t));
    ASSERT_TRUE(people.Locate(QStringLiteral("ID"), 3));
    people.Edit();
    people.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("gone"));
    EXPECT_THROW(people.Post(), EDatabaseError);
    EXPECT_EQ(people.State(), Db::dsEdit);
    people.Cancel();

    // A value the column cannot take is refused by the database and the record stays in edit.
    people.Edit();
    // ID 1 already belongs to Ana Maria's row. The database refuses the Post, and the record stays
    // in dsEdit so the value can be corrected.
    people.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    EXPECT_THROW(people.Post(), EDatabaseError);
    EXPECT_EQ(people.State(), Db::dsEdit);
}

TEST_P(BackendTest, CachedUpdatesWithAnUpdateObjectApplyTogether)
{
    const QString t = table(QStringLiteral("ROTINAS"));
    // Composite key (NOME, DESCRICAO) plus a blob column whose type name comes from the
    // backend-specific blobType().
    exec(QStringLiteral("CREATE TABLE %1 (NOME VARCHAR(60) NOT NULL, DESCRICAO VARCHAR(100) NOT NULL, "
                        "SOURCE %2, PRIMARY KEY (NOME, DESCRICAO))")
             .arg(t, blobType()));
    exec(QStringLiteral("INSERT INTO %1 (NOME, DESCRICAO) VALUES ('A', 'um')").arg(t));
    exec(QStringLiteral("INSERT INTO %1 (NOME, DESCRICAO) VALUES ('A', 'dois')").arg(t));
    exec(QStringLiteral("INSERT INTO %1 (NOME, DESCRICAO) VALUES ('B', 'tres')").arg(t));

    TZUpdateSQL update;
    update.InsertSQL()->SetText(
        QStringLiteral("INSERT INTO %1 (NOME, DESCRICAO, SOURCE) VALUES (:NOME, :DESCRICAO, :SOURCE)").arg(t));
    // The OLD_ parameters carry the values the row had when read. That lets the WHERE find the row
    // even when the edit changes a key column, as "dois" to "duas" does below.
    update.ModifySQL()->SetText(QStringLiteral("UPDATE %1 SET NOME = :NOME, DESCRICAO = :DESCRICAO, SOURCE = :SOURCE\n"
                                               "WHERE NOME = :OLD_NOME AND DESCRICAO = :OLD_DESCRICAO")
                                    .arg(t));
    update.DeleteSQL()->SetText(
        QStringLiteral("DELETE FROM %1 WHERE NOME = :OLD_NOME AND DESCRICAO = :OLD_DESCRICAO").arg(t));
    // For VMODULO = 'A', ordering by DESCRICAO puts "dois" first and "um" last.
    auto q = query(QStringLiteral("SELECT * FROM %1 WHERE NOME = :VMODULO ORDER BY DESCRICAO").arg(t));
    q->SetCachedUpdates(true);
    q->SetUpdateObject(&update);
    q->ParamByName(QStringLiteral("VMODULO"))->SetAsString(QStringLiteral("A"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);

    // Nine bytes, with a NUL, 0x01 and 0xFF ahead of text. The explicit length keeps the embedded
    // NUL from ending the array.
    const QByteArray bytes("\x00\x01\xFFreport", 9);
    q->First(); // "dois"
    q->Edit();
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("duas"));
    q->FieldByName(QStringLiteral("SOURCE"))->SetAsBytes(bytes);
    q->Post();
    q->Last(); // "um"
    q->Delete();
    q->Append();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A"));
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("novo"));
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    // Cached: the database still holds the original two 'A' rows until ApplyUpdates.
    EXPECT_EQ(countRows(QStringLiteral("SELECT * FROM %1 WHERE NOME = 'A'").arg(t)), 2); // nothing written yet

    // Applies the modify, delete and insert together. The 'A' rows become "duas" (with the blob)
    // and "novo".
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    auto check = query(QStringLiteral("SELECT * FROM %1 WHERE NOME = 'A' ORDER BY DESCRICAO").arg(t));
    check->Open();
    ASSERT_EQ(check->RecordCount(), 2);
    EXPECT_EQ(check->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("duas"));
    EXPECT_EQ(check->FieldByName(QStringLiteral("SOURCE"))->AsBytes(), bytes);
    check->Next();
    EXPECT_EQ(check->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("novo"));

    // A batch with one bad change writes nothing and keeps every change pending.
    q->Edit();
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("changed"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A"));
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("duas")); // the key exists
    q->Post();
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(countRows(QStringLiteral("SELECT * FROM %1 WHERE DESCRICAO = 'changed'").arg(t)), 0);
    // Discarding both pending changes leaves the two rows as applied earlier.
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_P(BackendTest, BadStatementsLeaveTheDatasetClosedWithTheServerMessage)
{
    const QString t = makePeople();
    // A syntax error, a missing table and a missing column: each must fail at Open.
    const QString cases[] = {
        QStringLiteral("SELEC * FROM %1").arg(t),
        QStringLiteral("SELECT * FROM %1_missing").arg(t),
        QStringLiteral("SELECT NOPE FROM %1").arg(t),
    };
    for (const QString& sql : cases) {
        SCOPED_TRACE(sql.toStdString());
        auto q = query(sql);
        // Named, so the error message must start with "Query1: ".
        q->SetName(QStringLiteral("Query1"));
        try {
            q->Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Query1: "))) << e.message().toStdString();
            // "Query1: " is 8 characters, so a message longer than 10 must carry text from the
            // server after the prefix.
            EXPECT_GT(e.message().size(), 10);
        }
        EXPECT_FALSE(q->Active());
        // A failed Open leaves no fields behind from the attempt.
        EXPECT_EQ(q->FieldCount(), 0);
    }
    TZReadOnlyQuery readOnly;
    readOnly.SetConnection(connection());
    readOnly.SQL()->SetText(QStringLiteral("SELECT * FROM %1").arg(t));
    readOnly.Open();
    // A read-only query opens normally but refuses to enter edit.
    EXPECT_THROW(readOnly.Edit(), EDatabaseError);
}

// Runs every case once per backend listed in TESSARY_DB_BACKENDS. backendName names each instance.
INSTANTIATE_TEST_SUITE_P(Databases, BackendTest, TESSARY_DB_BACKENDS, backendName);

} // namespace

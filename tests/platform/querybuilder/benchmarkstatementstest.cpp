// Benchmark statements (TPC-H) read by the builder, written back and run: the written statement
// returns the rows of the typed one, on SQLite and on the PostgreSQL test server.
#include "platform/base/stringlist.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"
#include "platform/db/zconnection.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/querybuilder/metadataprovider.h"
#include "platform/querybuilder/querymodel.h"
#include "../../support/testservers.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qb;

namespace {

// The tables of the benchmark, a few rows each, the same on every run.
void makeTables(TZConnection* c)
{
    // The column types work on both SQLite and PostgreSQL. SQLite stores the DATE columns as ISO
    // text, which is why the SQLite forms of the statements compare dates with plain strings.
    c->ExecuteDirect(QStringLiteral("CREATE TABLE region (r_regionkey INTEGER, r_name VARCHAR(25))"));
    c->ExecuteDirect(
        QStringLiteral("CREATE TABLE nation (n_nationkey INTEGER, n_name VARCHAR(25), n_regionkey INTEGER)"));
    c->ExecuteDirect(
        QStringLiteral("CREATE TABLE supplier (s_suppkey INTEGER, s_name VARCHAR(25), s_nationkey INTEGER)"));
    c->ExecuteDirect(QStringLiteral(
        "CREATE TABLE customer (c_custkey INTEGER, c_name VARCHAR(25), c_address VARCHAR(40), c_nationkey INTEGER, "
        "c_phone VARCHAR(15), c_acctbal DECIMAL(15,2), c_mktsegment VARCHAR(10), c_comment VARCHAR(117))"));
    c->ExecuteDirect(QStringLiteral("CREATE TABLE orders (o_orderkey INTEGER, o_custkey INTEGER, o_orderdate DATE, "
                                    "o_shippriority INTEGER)"));
    c->ExecuteDirect(QStringLiteral(
        "CREATE TABLE lineitem (l_orderkey INTEGER, l_suppkey INTEGER, l_quantity DECIMAL(15,2), "
        "l_extendedprice DECIMAL(15,2), l_discount DECIMAL(15,2), l_returnflag CHAR(1), l_shipdate DATE)"));
    // One transaction for the rows: SQLite would sync the file after each one.
    c->ExecuteDirect(QStringLiteral("BEGIN"));
    for (int r = 0; r < 3; ++r)
        c->ExecuteDirect(QStringLiteral("INSERT INTO region VALUES (%1, '%2')")
                             .arg(r)
                             .arg(QStringList{"ASIA", "EUROPE", "AMERICA"}.at(r)));
    for (int n = 0; n < 6; ++n)
        c->ExecuteDirect(QStringLiteral("INSERT INTO nation VALUES (%1, 'NATION%1', %2)").arg(n).arg(n % 3));
    for (int s = 0; s < 8; ++s)
        c->ExecuteDirect(QStringLiteral("INSERT INTO supplier VALUES (%1, 'Supplier#%1', %2)").arg(s).arg(s % 6));
    // Customers alternate segments, with odd keys in BUILDING. The account balance is 100 + 7k, so
    // k = 3 gives 121.
    for (int k = 0; k < 12; ++k)
        c->ExecuteDirect(QStringLiteral("INSERT INTO customer VALUES (%1, 'Customer#%1', 'Street %1', %2, '11-%1', "
                                        "%3, '%4', 'note %1')")
                             .arg(k)
                             .arg(k % 6)
                             .arg(100 + 7 * k)
                             .arg(k % 2 ? QStringLiteral("BUILDING") : QStringLiteral("MACHINERY")));
    // The generator has a fixed seed, so the orders and line items are the same on every run and
    // on both databases.
    unsigned seed = 7;
    auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        // Drops the 8 low bits, whose period is short in this kind of generator, before reducing
        // modulo below. For example, next(2) gives 0 or 1.
        return int((seed >> 8) % unsigned(below));
    };
    for (int o = 0; o < 40; ++o) {
        // Order dates fall within 1000 days of the start date, and each customer key is taken from
        // 0 to 11.
        const QDate day = QDate(1993, 1, 1).addDays(next(1000));
        c->ExecuteDirect(QStringLiteral("INSERT INTO orders VALUES (%1, %2, '%3', %4)")
                             .arg(o)
                             .arg(next(12))
                             .arg(day.toString(Qt::ISODate))
                             .arg(next(2)));
        // Each order gets 1 to 4 lines. The quantity runs from 1 to 40 and the price from 1000 to
        // 9999. The discount text is "0.0" plus one digit, so it runs from 0.00 to 0.09. About one
        // line in three gets return flag R, and the ship date falls 0 to 59 days after the order
        // date.
        for (int l = 0, lines = 1 + next(4); l < lines; ++l)
            c->ExecuteDirect(QStringLiteral("INSERT INTO lineitem VALUES (%1, %2, %3, %4, 0.0%5, '%6', '%7')")
                                 .arg(o)
                                 .arg(next(8))
                                 .arg(1 + next(40))
                                 .arg(1000 + next(9000))
                                 .arg(next(10))
                                 .arg(next(3) == 0 ? QStringLiteral("R") : QStringLiteral("N"))
                                 .arg(day.addDays(next(60)).toString(Qt::ISODate)));
    }
    // Commits the transaction begun before the inserts, so all rows land at once.
    c->ExecuteDirect(QStringLiteral("COMMIT"));
}

struct Statement {
    const char* name;
    const char* sql;    // as the benchmark writes it
    const char* sqlite; // the same in SQLite's words (dates are texts), or null
};

// The SQLite form of each statement drops the date keyword and writes the result of each interval
// sum as a plain text date, to match the text dates SQLite holds.
const Statement kStatements[] = {
    {"Q1",
     "select l_returnflag, sum(l_quantity) as sum_qty, sum(l_extendedprice * (1 - l_discount)) as sum_disc_price, "
     "count(*) as count_order from lineitem where l_shipdate <= date '1998-12-01' - interval '90' day "
     "group by l_returnflag order by l_returnflag",
     "select l_returnflag, sum(l_quantity) as sum_qty, sum(l_extendedprice * (1 - l_discount)) as sum_disc_price, "
     "count(*) as count_order from lineitem where l_shipdate <= '1998-09-02' group by l_returnflag "
     "order by l_returnflag"},
    {"Q3",
     "select l_orderkey, sum(l_extendedprice * (1 - l_discount)) as revenue, o_orderdate, o_shippriority\n"
     "from customer, orders, lineitem\nwhere c_mktsegment = 'BUILDING' and c_custkey = o_custkey and l_orderkey = "
     "o_orderkey and o_orderdate < date '1995-03-15' and l_shipdate > date '1994-03-15'\n"
     "group by l_orderkey, o_orderdate, o_shippriority\norder by revenue desc, o_orderdate, l_orderkey",
     "select l_orderkey, sum(l_extendedprice * (1 - l_discount)) as revenue, o_orderdate, o_shippriority\n"
     "from customer, orders, lineitem\nwhere c_mktsegment = 'BUILDING' and c_custkey = o_custkey and l_orderkey = "
     "o_orderkey and o_orderdate < '1995-03-15' and l_shipdate > '1994-03-15'\n"
     "group by l_orderkey, o_orderdate, o_shippriority\norder by revenue desc, o_orderdate, l_orderkey"},
    {"Q5",
     "select n_name, sum(l_extendedprice * (1 - l_discount)) as revenue\n"
     "from customer, orders, lineitem, supplier, nation, region\n"
     "where c_custkey = o_custkey and l_orderkey = o_orderkey and l_suppkey = s_suppkey and c_nationkey = s_nationkey\n"
     "  and s_nationkey = n_nationkey and n_regionkey = r_regionkey and r_name = 'ASIA'\n"
     "  and o_orderdate >= date '1993-01-01' and o_orderdate < date '1993-01-01' + interval '3' year\n"
     "group by n_name\norder by revenue desc",
     "select n_name, sum(l_extendedprice * (1 - l_discount)) as revenue\n"
     "from customer, orders, lineitem, supplier, nation, region\n"
     "where c_custkey = o_custkey and l_orderkey = o_orderkey and l_suppkey = s_suppkey and c_nationkey = s_nationkey\n"
     "  and s_nationkey = n_nationkey and n_regionkey = r_regionkey and r_name = 'ASIA'\n"
     "  and o_orderdate >= '1993-01-01' and o_orderdate < '1996-01-01'\ngroup by n_name\norder by revenue desc"},
    {"Q6",
     "select sum(l_extendedprice * l_discount) as revenue from lineitem where l_shipdate >= date '1994-01-01' "
     "and l_shipdate < date '1994-01-01' + interval '1' year and l_discount between 0.06 - 0.01 and 0.06 + 0.01 "
     "and l_quantity < 24",
     "select sum(l_extendedprice * l_discount) as revenue from lineitem where l_shipdate >= '1994-01-01' "
     "and l_shipdate < '1995-01-01' and l_discount between 0.06 - 0.01 and 0.06 + 0.01 and l_quantity < 24"},
    {"Q10",
     "select c_custkey, c_name, sum(l_extendedprice * (1 - l_discount)) as revenue, c_acctbal, n_name, c_address,\n"
     "  c_phone, c_comment\nfrom customer, orders, lineitem, nation\n"
     "where c_custkey = o_custkey and l_orderkey = o_orderkey and o_orderdate >= date '1993-10-01'\n"
     "  and o_orderdate < date '1993-10-01' + interval '12' month and l_returnflag = 'R' and c_nationkey = "
     "n_nationkey\n"
     "group by c_custkey, c_name, c_acctbal, c_phone, n_name, c_address, c_comment\norder by revenue desc\nlimit 20",
     "select c_custkey, c_name, sum(l_extendedprice * (1 - l_discount)) as revenue, c_acctbal, n_name, c_address,\n"
     "  c_phone, c_comment\nfrom customer, orders, lineitem, nation\n"
     "where c_custkey = o_custkey and l_orderkey = o_orderkey and o_orderdate >= '1993-10-01'\n"
     "  and o_orderdate < '1994-10-01' and l_returnflag = 'R' and c_nationkey = n_nationkey\n"
     "group by c_custkey, c_name, c_acctbal, c_phone, n_name, c_address, c_comment\norder by revenue desc\nlimit 20"},
};

// Renders each row as its cells joined by '|', in the order the query returns them, so the
// comparison also checks the order of the rows.
QStringList rowsOf(TZConnection* c, const QString& sql)
{
    TZReadOnlyQuery q;
    q.SetConnection(c);
    q.SQL()->SetText(sql);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.Fields()->Count(); ++i) {
            // Sums of floating-point columns may differ in the last digit when the joins are
            // taken in another order: cents decide.
            TField* f = q.Fields()->Fields(i);
            // Every floating and decimal field kind is rounded to two places. For example, 1234.5
            // prints as 1234.50. Other fields and null values use AsString.
            const bool real = f->DataType() == Db::ftFloat || f->DataType() == Db::ftBCD
                              || f->DataType() == Db::ftFMTBcd || f->DataType() == Db::ftCurrency;
            cells << (real && !f->IsNull() ? QString::number(f->AsFloat(), 'f', 2) : f->AsString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Each statement read with the database's catalogue (its joins drawn), written back, and run.
void expectSameRows(TZConnection* c, const TSyntaxProvider& dialect, bool sqlite)
{
    TMetadataProvider metadata(c);
    // Maps a schema and a table to the names of its columns as the database reports them. This
    // lookup is the catalogue that parse() receives.
    const ColumnLookup catalogue = [&](const QString& schema, const QString& table) {
        QStringList names;
        for (const TMetadataProvider::ColumnInfo& info : metadata.columns(schema, table))
            names << info.name;
        return names;
    };
    for (const Statement& s : kStatements) {
        SCOPED_TRACE(s.name);
        // The SQLite run uses the SQLite form of each statement, and PostgreSQL runs the benchmark
        // text as written.
        const QString typed = QString::fromLatin1(sqlite ? s.sqlite : s.sql);
        TQueryModel m;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(typed, m, error, dialect, catalogue))
            << error.message.toStdString() << " at " << error.position;
        const QString written = m.generate(dialect);
        // The written text must differ from the typed one, so the row comparison exercises the
        // generator and not a copy of the input.
        EXPECT_NE(written, typed);
        const QStringList expected = rowsOf(c, typed);
        // A statement that returns no rows would make the comparison pass trivially, so each must
        // return at least one.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rowsOf(c, written), expected) << written.toStdString();
    }
}

} // namespace

TEST(BenchmarkStatements, WrittenBackTheyReturnTheTypedRowsOnSQLite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TComponent owner;
    auto* c = new TZConnection(&owner);
    c->SetProtocol(QStringLiteral("sqlite-3"));
    // The database file lives in the temporary directory, which is removed when dir goes out of
    // scope.
    c->SetDatabase(dir.filePath(QStringLiteral("tpch.db")));
    // CreateNewDatabase=True lets Connect create the file, which does not exist yet.
    c->Properties()->Add(QStringLiteral("CreateNewDatabase=True"));
    c->Connect();
    makeTables(c);
    expectSameRows(c, TSyntaxProvider{SqlSyntax::SQLite, {}}, true);
}

TEST(BenchmarkStatements, WrittenBackTheyReturnTheTypedRowsOnPostgreSQL)
{
    const TestServer pg = TestServer::postgres();
    // The test is skipped, with the reason the server gives, when no PostgreSQL test server is
    // configured.
    if (!pg.available())
        GTEST_SKIP() << pg.missing.toStdString();
    TComponent owner;
    auto* c = new TZConnection(&owner);
    c->SetProtocol(QStringLiteral("postgresql-8"));
    c->SetHostName(pg.host);
    c->SetPort(pg.port);
    c->SetDatabase(pg.database);
    c->SetUser(pg.user);
    c->SetPassword(pg.password);
    c->Connect();
    // A schema of this run's own, first on the search path, so the benchmark's table names
    // meet no other test's.
    const QString schema = QStringLiteral("tpch_%1").arg(QCoreApplication::applicationPid());
    c->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    c->ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    c->ExecuteDirect(QStringLiteral("SET search_path TO %1").arg(schema));
    makeTables(c);
    expectSameRows(c, TSyntaxProvider{SqlSyntax::PostgreSQL, {}}, false);
    // CASCADE removes the schema together with every table that makeTables created in it.
    c->ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
}

#include "platform/querybuilder/querymodel.h"

#include <gtest/gtest.h>

using namespace Qb;

namespace {

Column col(const QString& table, const QString& column)
{
    Column c;
    c.table = table;
    c.column = column;
    return c;
}

// Two customers' tables joined, a parameter criterion and a sort.
TQueryModel joinedOrders()
{
    TQueryModel m;
    m.addTable({}, QStringLiteral("CLIENTES"));
    m.addTable({}, QStringLiteral("PEDIDOS"));
    m.addJoin({QStringLiteral("CLIENTES"), QStringLiteral("ID"), QStringLiteral("PEDIDOS"), QStringLiteral("CLIENTE_ID"),
               JoinKind::Inner});
    m.columns << col(QStringLiteral("CLIENTES"), QStringLiteral("NOME"));
    Column total = col(QStringLiteral("PEDIDOS"), QStringLiteral("TOTAL"));
    total.sort = SortOrder::Desc;
    m.columns << total;
    Column uf = col(QStringLiteral("CLIENTES"), QStringLiteral("UF"));
    uf.output = false;
    uf.op = Operator::Equal;
    uf.value = QStringLiteral(":uf");
    m.columns << uf;
    return m;
}

// Names that are not plain words, and text typed to break out of its quotes.
TQueryModel oddNames()
{
    TQueryModel m;
    m.addTable({}, QStringLiteral("Order Items"));
    Column qty = col(QStringLiteral("Order Items"), QStringLiteral("qty"));
    qty.alias = QStringLiteral("x\"]`; drop table t; --");
    m.columns << qty;
    Column note = col(QStringLiteral("Order Items"), QStringLiteral("note"));
    note.output = false;
    note.op = Operator::Like;
    note.value = TSyntaxProvider::criterionValue(QStringLiteral("x' or '1'='1"));
    m.columns << note;
    return m;
}

// Totals per state with a criterion on the aggregate.
TQueryModel grouped()
{
    TQueryModel m;
    m.addTable({}, QStringLiteral("clientes"));
    Column uf = col(QStringLiteral("clientes"), QStringLiteral("uf"));
    uf.groupBy = true;
    uf.sort = SortOrder::Asc;
    m.columns << uf;
    Column n = col(QStringLiteral("clientes"), QStringLiteral("id"));
    n.aggregate = Aggregate::Count;
    n.alias = QStringLiteral("total");
    n.op = Operator::Greater;
    n.value = QStringLiteral("10");
    m.columns << n;
    return m;
}

// The same table twice (a self join written from the right) and a table no join reaches.
TQueryModel selfJoin()
{
    TQueryModel m;
    m.addTable({}, QStringLiteral("pessoas"));
    const QString boss = m.addTable({}, QStringLiteral("pessoas"));
    m.addTable(QStringLiteral("vendas"), QStringLiteral("metas"));
    m.addJoin({boss, QStringLiteral("id"), QStringLiteral("pessoas"), QStringLiteral("chefe_id"), JoinKind::Left});
    m.columns << col(QStringLiteral("pessoas"), QStringLiteral("nome")) << col(boss, QStringLiteral("nome"))
              << col(QStringLiteral("metas"), QStringLiteral("*"));
    return m;
}

struct GenerateCase {
    const char* name;
    TQueryModel (*model)();
    SqlSyntax dialect;
    const char* sql;
};

const GenerateCase kGenerate[] = {
    {"join on SQLite", joinedOrders, SqlSyntax::SQLite,
     "select CLIENTES.NOME,\n  PEDIDOS.TOTAL\nfrom CLIENTES\n  inner join PEDIDOS on CLIENTES.ID = PEDIDOS.CLIENTE_ID\n"
     "where CLIENTES.UF = :uf\norder by PEDIDOS.TOTAL desc"},
    // PostgreSQL folds bare names to lower case, so upper-case names are quoted.
    {"join on PostgreSQL", joinedOrders, SqlSyntax::PostgreSQL,
     "select \"CLIENTES\".\"NOME\",\n  \"PEDIDOS\".\"TOTAL\"\nfrom \"CLIENTES\"\n"
     "  inner join \"PEDIDOS\" on \"CLIENTES\".\"ID\" = \"PEDIDOS\".\"CLIENTE_ID\"\n"
     "where \"CLIENTES\".\"UF\" = :uf\norder by \"PEDIDOS\".\"TOTAL\" desc"},
    {"join on Firebird", joinedOrders, SqlSyntax::Firebird,
     "select CLIENTES.NOME,\n  PEDIDOS.TOTAL\nfrom CLIENTES\n  inner join PEDIDOS on CLIENTES.ID = PEDIDOS.CLIENTE_ID\n"
     "where CLIENTES.UF = :uf\norder by PEDIDOS.TOTAL desc"},
    {"odd names on SQLite", oddNames, SqlSyntax::SQLite,
     "select \"Order Items\".qty as \"x\"\"]`; drop table t; --\"\nfrom \"Order Items\"\n"
     "where \"Order Items\".note like 'x'' or ''1''=''1'"},
    {"odd names on MySQL", oddNames, SqlSyntax::MySQL,
     "select `Order Items`.qty as `x\"]``; drop table t; --`\nfrom `Order Items`\n"
     "where `Order Items`.note like 'x'' or ''1''=''1'"},
    {"odd names on SQL Server", oddNames, SqlSyntax::MSSQL,
     "select [Order Items].qty as [x\"]]`; drop table t; --]\nfrom [Order Items]\n"
     "where [Order Items].note like 'x'' or ''1''=''1'"},
    // Firebird folds bare names to upper case: lower-case names are quoted.
    {"odd names on Firebird", oddNames, SqlSyntax::Firebird,
     "select \"Order Items\".\"qty\" as \"x\"\"]`; drop table t; --\"\nfrom \"Order Items\"\n"
     "where \"Order Items\".\"note\" like 'x'' or ''1''=''1'"},
    {"grouped on PostgreSQL", grouped, SqlSyntax::PostgreSQL,
     "select clientes.uf,\n  count(clientes.id) as total\nfrom clientes\ngroup by clientes.uf\n"
     "having count(clientes.id) > 10\norder by clientes.uf"},
    {"self join on PostgreSQL", selfJoin, SqlSyntax::PostgreSQL,
     "select pessoas.nome,\n  pessoas1.nome,\n  vendas.metas.*\nfrom pessoas\n"
     "  right outer join pessoas pessoas1 on pessoas1.id = pessoas.chefe_id\n  cross join vendas.metas"},
};

} // namespace

TEST(QueryModel, WritesEachStateInEachDialect)
{
    for (const GenerateCase& c : kGenerate) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.model().generate(TSyntaxProvider{c.dialect, {}}).toStdString(), std::string(c.sql));
    }
}

TEST(QueryModel, ReadsBackWhatItWrites)
{
    for (const GenerateCase& c : kGenerate) {
        SCOPED_TRACE(c.name);
        const TSyntaxProvider p{c.dialect, {}};
        const QString sql = c.model().generate(p);
        TQueryModel read;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(sql, read, error, p)) << error.message.toStdString() << " at " << error.position;
        EXPECT_EQ(read.generate(p), sql);
    }
}

TEST(QueryModel, ReadsHandWrittenFormsIntoTheModel)
{
    // Aliases with and without "as", an old-style join in the where clause, "!=", a negative number.
    TQueryModel m;
    ParseError error;
    ASSERT_TRUE(TQueryModel::parse(QStringLiteral("SELECT c.NOME Nome, p.TOTAL FROM CLIENTES AS c, PEDIDOS p "
                                                  "WHERE c.ID = p.CLIENTE_ID AND p.TOTAL != -5;"),
                                   m, error))
        << error.message.toStdString();
    ASSERT_EQ(m.tables.size(), 2);
    EXPECT_EQ(m.tables.at(1).alias, QStringLiteral("p"));
    ASSERT_EQ(m.joins.size(), 1);
    EXPECT_EQ(m.joins.at(0).rightColumn, QStringLiteral("CLIENTE_ID"));
    EXPECT_EQ(m.generate(TSyntaxProvider{SqlSyntax::SQLite, {}}),
              QStringLiteral("select c.NOME as Nome,\n  p.TOTAL\nfrom CLIENTES c\n  inner join PEDIDOS p on c.ID = "
                             "p.CLIENTE_ID\nwhere p.TOTAL <> -5"));
}

TEST(QueryModel, UnquotedNamesAreReadInTheCaseTheServerFoldsTo)
{
    const QString sql = QStringLiteral("select c.nome, \"Mixed\".x from clientes c, \"Mixed\" where c.uf = :uf");
    const std::pair<SqlSyntax, const char*> cases[] = {
        {SqlSyntax::Firebird, "select C.NOME,\n  \"Mixed\".X\nfrom CLIENTES C\n  cross join \"Mixed\"\nwhere C.UF = :uf"},
        {SqlSyntax::PostgreSQL, "select c.nome,\n  \"Mixed\".x\nfrom clientes c\n  cross join \"Mixed\"\nwhere c.uf = :uf"},
        {SqlSyntax::SQLite, "select c.nome,\n  Mixed.x\nfrom clientes c\n  cross join Mixed\nwhere c.uf = :uf"},
    };
    for (const auto& [dialect, expected] : cases) {
        const TSyntaxProvider p{dialect, {}};
        TQueryModel m;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(sql, m, error, p)) << error.message.toStdString();
        EXPECT_EQ(m.generate(p).toStdString(), std::string(expected));
    }
}

TEST(QueryModel, RefusesWhatItCannotReadWithThePositionAndKeepsTheModel)
{
    struct Case {
        const char* sql;
        int position;
    } cases[] = {
        {"update t set x = 1", 0},
        {"select a from t where a in (1, 2)", 24},
        {"select a, b from t, u", 7},          // a bare column with two tables
        {"select t.a from t where t.a = 'x", 30}, // unterminated string
        {"select x.a from t", 7},              // unknown table
        {"select t.a from t union select 1", 18},
        {"select upper(t.a) from t", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TQueryModel m = joinedOrders();
        ParseError error;
        EXPECT_FALSE(TQueryModel::parse(QString::fromLatin1(c.sql), m, error));
        EXPECT_EQ(error.position, c.position) << error.message.toStdString();
        EXPECT_FALSE(error.message.isEmpty());
        EXPECT_EQ(m.tables.size(), 2);
    }
}

TEST(QueryModel, TypedCriterionValuesStayValues)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},         {"-3.5", "-3.5"},     {":cliente", ":cliente"}, {"'SP'", "'SP'"},
        {"SP", "'SP'"},       {"O'Brien", "'O''Brien'"}, {"1; drop table t", "'1; drop table t'"},
        {"'a' or 'b'", "'''a'' or ''b'''"}, {":x or 1=1", "':x or 1=1'"},
    };
    for (const auto& [typed, sql] : cases)
        EXPECT_EQ(TSyntaxProvider::criterionValue(QString::fromUtf8(typed)).toStdString(), std::string(sql)) << typed;
}

TEST(QueryModel, DialectCodesAndQuoting)
{
    EXPECT_EQ(TSyntaxProvider::fromCode(19), (TSyntaxProvider{SqlSyntax::Ansi92, {}}));
    EXPECT_EQ(TSyntaxProvider::fromCode(72), (TSyntaxProvider{SqlSyntax::Access, QStringLiteral("JET 3")}));
    EXPECT_EQ(TSyntaxProvider::fromCode(74), (TSyntaxProvider{SqlSyntax::Access, QStringLiteral("JET 4")}));
    EXPECT_EQ(TSyntaxProvider::fromCode(101), (TSyntaxProvider{SqlSyntax::Sybase, QStringLiteral("ASE")}));
    EXPECT_EQ(TSyntaxProvider::dialectNames().at(int(SqlSyntax::Firebird)), QStringLiteral("Firebird"));
    // A keyword as a name is quoted even where its case would pass.
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::SQLite}.quoteIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
    // A line break at the end is part of the name, not a plain word's end.
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::SQLite}.quoteIdentifier(QStringLiteral("ue\n")), QStringLiteral("\"ue\n\""));
    EXPECT_EQ(TSyntaxProvider::criterionValue(QStringLiteral(":p\n")), QStringLiteral(":p"));
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::PostgreSQL}.quoteQualified(QStringLiteral("vendas.Metas")),
              QStringLiteral("vendas.\"Metas\""));
}

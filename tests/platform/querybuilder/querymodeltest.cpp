/*
 * Tests TQueryModel: models built by hand are written as SQL in each dialect, SQL is read back
 * into the model, refused statements report a position, typed criterion values are quoted, and
 * comments survive a later change. Small factory functions build the fixture models and feed
 * table-driven cases; most cases also check a round trip, where text generated by a model, parsed
 * with the same TSyntaxProvider and generated again, must come out identical. Parsing fills a
 * TQueryModel passed by reference and reports failure through a ParseError, and generation always
 * takes a TSyntaxProvider that picks the dialect.
 */
#include "platform/querybuilder/querymodel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qb;

namespace {

// Builds a Column with only its table and column set; every other field keeps its default, and the
// fixtures change just the fields a case needs.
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
    // The first argument is empty here; selfJoin passes "vendas" in that place and the expected
    // text then reads "vendas.metas", so it qualifies the table name.
    m.addTable({}, QStringLiteral("CLIENTES"));
    m.addTable({}, QStringLiteral("PEDIDOS"));
    // The join's first table and column become the left side of the written "on": CLIENTES.ID =
    // PEDIDOS.CLIENTE_ID.
    m.addJoin({QStringLiteral("CLIENTES"), QStringLiteral("ID"), QStringLiteral("PEDIDOS"),
               QStringLiteral("CLIENTE_ID"), JoinKind::Inner});
    m.columns << col(QStringLiteral("CLIENTES"), QStringLiteral("NOME"));
    Column total = col(QStringLiteral("PEDIDOS"), QStringLiteral("TOTAL"));
    total.sort = SortOrder::Desc;
    m.columns << total;
    Column uf = col(QStringLiteral("CLIENTES"), QStringLiteral("UF"));
    // Not output, but given an operator and value: the column then appears only in the where
    // clause ("CLIENTES.UF = :uf"), never in the select list.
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
    // The alias holds the closing quote of every dialect's identifier quoting; each expected text
    // shows only that dialect's own closing character doubled inside its quotes (" for SQLite and
    // Firebird, ` for MySQL, ] for SQL Server).
    qty.alias = QStringLiteral("x\"]`; drop table t; --");
    m.columns << qty;
    Column note = col(QStringLiteral("Order Items"), QStringLiteral("note"));
    note.output = false;
    note.op = Operator::Like;
    // criterionValue turns the typed text into one string literal with every single quote doubled,
    // which the expected where clauses show as 'x'' or ''1''=''1'.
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
    // Grouped and sorted ascending, so uf appears in group by and, with no "asc" written, in order
    // by.
    uf.groupBy = true;
    uf.sort = SortOrder::Asc;
    m.columns << uf;
    Column n = col(QStringLiteral("clientes"), QStringLiteral("id"));
    // The criterion is on an aggregated column, so the expected text puts "count(clientes.id) >
    // 10" in having rather than in where.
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
    // addTable returns the name the model gives the table; for a second "pessoas" the expected
    // text shows "pessoas1", and later columns and joins must refer to it by that returned name.
    const QString boss = m.addTable({}, QStringLiteral("pessoas"));
    m.addTable(QStringLiteral("vendas"), QStringLiteral("metas"));
    // The join starts from the second copy, so its Left kind is expected to be written as "right
    // outer join", keeping the tables in their added order.
    m.addJoin({boss, QStringLiteral("id"), QStringLiteral("pessoas"), QStringLiteral("chefe_id"), JoinKind::Left});
    // metas is reached by no join, so the expected text adds it with "cross join"; "*" is written
    // as vendas.metas.*.
    m.columns << col(QStringLiteral("pessoas"), QStringLiteral("nome")) << col(boss, QStringLiteral("nome"))
              << col(QStringLiteral("metas"), QStringLiteral("*"));
    return m;
}

// A case holds a factory rather than a model so each test builds its own fresh TQueryModel.
struct GenerateCase {
    const char* name;
    TQueryModel (*model)();
    SqlSyntax dialect;
    const char* sql;
};

// Shared by the writing test and the round-trip test, so each entry's expected text is also
// checked to parse back to itself.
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
        // Exact text is compared, line breaks and two-space indents included; toStdString makes
        // gtest print both strings on a mismatch. The provider's second field stays empty.
        EXPECT_EQ(c.model().generate(TSyntaxProvider{c.dialect, {}}).toStdString(), std::string(c.sql));
    }
}

// Only the generated text is compared, not the models, so any parse that leads to the same output
// passes.
TEST(QueryModel, ReadsBackWhatItWrites)
{
    for (const GenerateCase& c : kGenerate) {
        SCOPED_TRACE(c.name);
        const TSyntaxProvider p{c.dialect, {}};
        const QString sql = c.model().generate(p);
        TQueryModel read;
        ParseError error;
        // The ParseError message and position are printed on failure to show where the reader
        // stopped.
        ASSERT_TRUE(TQueryModel::parse(sql, read, error, p)) << error.message.toStdString() << " at " << error.position;
        EXPECT_EQ(read.generate(p), sql);
    }
}

TEST(QueryModel, ReadsHandWrittenFormsIntoTheModel)
{
    // Aliases with and without "as", an old-style join in the where clause, "!=", a negative number.
    TQueryModel m;
    ParseError error;
    // No provider is passed, so the parser's default one is used; the where condition joining two
    // tables is expected to be read as a join.
    ASSERT_TRUE(TQueryModel::parse(QStringLiteral("SELECT c.NOME Nome, p.TOTAL FROM CLIENTES AS c, PEDIDOS p "
                                                  "WHERE c.ID = p.CLIENTE_ID AND p.TOTAL != -5;"),
                                   m, error))
        << error.message.toStdString();
    // Two tables and one join: the c.ID = p.CLIENTE_ID condition left the where clause, leaving
    // only "p.TOTAL <> -5" there, with "!=" written back as "<>".
    ASSERT_EQ(m.tables.size(), 2);
    EXPECT_EQ(m.tables.at(1).alias, QStringLiteral("p"));
    ASSERT_EQ(m.joins.size(), 1);
    EXPECT_EQ(m.joins.at(0).rightColumn, QStringLiteral("CLIENTE_ID"));
    EXPECT_EQ(m.generate(TSyntaxProvider{SqlSyntax::SQLite, {}}),
              QStringLiteral("select c.NOME as Nome,\n  p.TOTAL\nfrom CLIENTES c\n  inner join PEDIDOS p on c.ID = "
                             "p.CLIENTE_ID\nwhere p.TOTAL <> -5"));
}

// Unquoted names are read as the server reads them (folded to its case) and written as typed.
TEST(QueryModel, UnquotedNamesAreReadInTheCaseTheServerFoldsTo)
{
    // "Mixed" is quoted in the input, clientes is not; the dialects differ in how each comes out.
    const QString sql = QStringLiteral("select c.nome, \"Mixed\".x from clientes c, \"Mixed\" where c.uf = :uf");
    const std::pair<SqlSyntax, const char*> cases[] = {
        {SqlSyntax::Firebird,
         "select c.nome,\n  \"Mixed\".x\nfrom clientes c\n  cross join \"Mixed\"\nwhere c.uf = :uf"},
        {SqlSyntax::PostgreSQL,
         "select c.nome,\n  \"Mixed\".x\nfrom clientes c\n  cross join \"Mixed\"\nwhere c.uf = :uf"},
        {SqlSyntax::SQLite, "select c.nome,\n  Mixed.x\nfrom clientes c\n  cross join Mixed\nwhere c.uf = :uf"},
    };
    // Firebird and PostgreSQL keep the quotes on "Mixed" because its case differs from the case
    // each folds bare names to; SQLite writes it bare.
    for (const auto& [dialect, expected] : cases) {
        const TSyntaxProvider p{dialect, {}};
        TQueryModel m;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(sql, m, error, p)) << error.message.toStdString();
        // The stored table name is whatever foldUnquoted gives for that dialect, so this holds
        // whichever case the server folds to.
        EXPECT_EQ(m.tables.first().name, p.foldUnquoted(QStringLiteral("clientes")));
        EXPECT_EQ(m.generate(p).toStdString(), std::string(expected));
    }
}

TEST(QueryModel, RefusesOnlyWhatIsNoSelectWithThePositionAndKeepsTheModel)
{
    // position is a character offset into the statement; e.g. for "select a, from t" it is 10, the
    // start of "from" where a column was expected, and for "select a from t where" it is 21, the
    // end of the input.
    struct Case {
        const char* sql;
        int position;
    } cases[] = {
        {"update t set x = 1", 0},
        {"select t.a from t where t.a = 'x", 30}, // unterminated string
        {"select a, from t", 10},
        {"select a from t where", 21},
        {"select (a from t", 10},
        {"select a from t x y", 18},
        {"select t.a from t, t", 19}, // the same table twice
        {"select a from t where a between 1", 33},
        {"select a /* never closed", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The model starts full, so the check on its two tables proves a refused parse leaves the
        // model as it was.
        TQueryModel m = joinedOrders();
        ParseError error;
        // No provider is given, so each statement is read with the parser's default.
        EXPECT_FALSE(TQueryModel::parse(QString::fromLatin1(c.sql), m, error));
        EXPECT_EQ(error.position, c.position) << error.message.toStdString();
        EXPECT_FALSE(error.message.isEmpty());
        EXPECT_EQ(m.tables.size(), 2);
    }
}

namespace {

// The five counts are compared against the parsed model: tables, joins, columns that isDrawn
// reports, columns with expression text kept as typed, and columns with criterion text kept as
// typed.
struct ReadCase {
    const char* name;
    SqlSyntax dialect;
    const char* sql;
    int tables, joins, drawn, expressions, criteria; // what the diagram and the grid show
    const char* written;
};

// Statements report writers type. Each is read, drawn where it can be, written back (the parts
// not drawn as typed) and read again into the same statement.
const ReadCase kRead[] = {
    {"aggregates over arithmetic, date and interval literals", SqlSyntax::PostgreSQL,
     "select l_returnflag, sum(l_quantity) as sum_qty, sum(l_extendedprice * (1 - l_discount)) as sum_disc_price,\n"
     "  count(*) as count_order\nfrom lineitem\nwhere l_shipdate <= date '1998-12-01' - interval '90' day\n"
     "group by l_returnflag\norder by l_returnflag",
     1, 0, 3, 1, 1,
     "select lineitem.l_returnflag,\n  sum(lineitem.l_quantity) as sum_qty,\n"
     "  sum(l_extendedprice * (1 - l_discount)) as sum_disc_price,\n  count(*) as count_order\nfrom lineitem\n"
     "where l_shipdate <= date '1998-12-01' - interval '90' day\ngroup by lineitem.l_returnflag\n"
     "order by lineitem.l_returnflag"},
    {"a join with having and a sub-query", SqlSyntax::Firebird,
     "SELECT c.NOME, SUM(p.TOTAL) AS TOTAL FROM CLIENTES c JOIN PEDIDOS p ON p.CLIENTE_ID = c.ID\n"
     "WHERE p.EMISSAO BETWEEN :INI AND :FIM AND c.ID IN (SELECT r.CLIENTE_ID FROM ROTAS r WHERE r.ATIVA = 'S')\n"
     "GROUP BY c.NOME HAVING SUM(p.TOTAL) > 100 AND COUNT(*) > 2 ORDER BY 2 DESC",
     2, 1, 3, 1, 2,
     "select c.NOME,\n  sum(p.TOTAL) as TOTAL\nfrom CLIENTES c\n  inner join PEDIDOS p on p.CLIENTE_ID = c.ID\n"
     "where p.EMISSAO BETWEEN :INI AND :FIM\n"
     "  and c.ID IN (SELECT r.CLIENTE_ID FROM ROTAS r WHERE r.ATIVA = 'S')\ngroup by c.NOME\n"
     "having sum(p.TOTAL) > 100\n  and count(*) > 2\norder by 2 desc"},
    {"exists, not, case, cast, extract, concatenation, :: casts", SqlSyntax::PostgreSQL,
     "select case when x.a > 1 then 'big' else 'small' end as size, cast(x.b as varchar(10)), extract(year from x.d),\n"
     "  x.n || ' - ' || x.m\nfrom x\nwhere x.d::date = '2024-01-01'::date and not exists (select 1 from y where y.id = "
     "x.id)",
     1, 0, 0, 4, 2,
     "select case when x.a > 1 then 'big' else 'small' end as size,\n  cast(x.b as varchar(10)),\n"
     "  extract(year from x.d),\n  x.n || ' - ' || x.m\nfrom x\nwhere x.d::date = '2024-01-01'::date\n"
     "  and not exists (select 1 from y where y.id = x.id)"},
    {"a derived table and a scalar sub-query", SqlSyntax::PostgreSQL,
     "select d.uf, d.total, (select max(v.data) from vendas v where v.uf = d.uf) ultima\n"
     "from (select uf, count(*) as total from clientes group by uf) d where d.total > 10",
     1, 0, 2, 1, 0,
     "select d.uf,\n  d.total,\n  (select max(v.data) from vendas v where v.uf = d.uf) as ultima\n"
     "from (select uf, count(*) as total from clientes group by uf) d\nwhere d.total > 10"},
    {"with and union", SqlSyntax::SQLite,
     "with t as (select 1 as a) select t.a from t union all select 2 order by 1 limit 5", 1, 0, 1, 0, 0,
     "with t as (select 1 as a)\nselect t.a\nfrom t\nunion all select 2\norder by 1\nlimit 5"},
    // The condition of an outer join stays in its "on"; an "or" is one condition.
    {"outer join condition and or", SqlSyntax::SQLite,
     "select a.nome from a left join b on b.id = a.b_id and b.ativo = 1 where a.x = 1 or a.y = 2", 2, 1, 1, 0, 1,
     "select a.nome\nfrom a\n  left outer join b on b.id = a.b_id and b.ativo = 1\nwhere a.x = 1 or a.y = 2"},
    {"Firebird first and skip", SqlSyntax::Firebird, "select first 10 skip 2 t.a from t for update", 1, 0, 1, 0, 0,
     "select first 10 skip 2 t.a\nfrom t\nfor update"},
    {"MySQL backslash string", SqlSyntax::MySQL, "select t.a from t where t.b = 'it\\'s'", 1, 0, 2, 0, 0,
     "select t.a\nfrom t\nwhere t.b = 'it\\'s'"},
    {"a union in parentheses is kept whole", SqlSyntax::SQLite, "(select 1) union (select 2)", 0, 0, 0, 0, 0,
     "(select 1) union (select 2)"},
    {"comments around the statement", SqlSyntax::SQLite, "-- vendas por estado\nselect t.a from t; /* fim */", 1, 0, 1,
     0, 0, "-- vendas por estado\nselect t.a\nfrom t\n/* fim */"},
};

// Counts the columns a predicate accepts; the tests pass captureless lambdas, which convert to
// this function pointer.
int countColumns(const TQueryModel& m, bool (*pick)(const Column&))
{
    return int(std::count_if(m.columns.begin(), m.columns.end(), pick));
}

} // namespace

// Each statement is parsed, its counts checked, written and compared with the expected text, then
// parsed and written again to prove the written form is stable.
TEST(QueryModel, ReadsReportStatementsDrawingWhatItCanAndKeepingTheRest)
{
    for (const ReadCase& c : kRead) {
        SCOPED_TRACE(c.name);
        const TSyntaxProvider p{c.dialect, {}};
        TQueryModel m;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(QString::fromUtf8(c.sql), m, error, p))
            << error.message.toStdString() << " at " << error.position;
        EXPECT_EQ(m.tables.size(), c.tables);
        EXPECT_EQ(m.joins.size(), c.joins);
        // In the first case three columns are drawn and written qualified
        // ("lineitem.l_returnflag"), while the arithmetic inside the second sum is an expression
        // and stays unqualified as typed.
        EXPECT_EQ(countColumns(m, [](const Column& x) { return x.isDrawn(); }), c.drawn);
        EXPECT_EQ(countColumns(m, [](const Column& x) { return !x.expression.isEmpty(); }), c.expressions);
        EXPECT_EQ(countColumns(m, [](const Column& x) { return !x.criterion.isEmpty(); }), c.criteria);
        const QString written = m.generate(p);
        EXPECT_EQ(written.toStdString(), std::string(c.written));
        TQueryModel again;
        ASSERT_TRUE(TQueryModel::parse(written, again, error, p)) << error.message.toStdString();
        EXPECT_EQ(again.generate(p), written);
    }
}

TEST(QueryModel, TheTypedSortOrderIsKeptAndGridSortsFollowIt)
{
    // The catalogue says which table each bare column belongs to.
    const ColumnLookup catalogue = [](const QString&, const QString& table) {
        if (table == QLatin1String("PEDIDOS"))
            return QStringList{QStringLiteral("NUMERO"), QStringLiteral("SITUACAO"), QStringLiteral("CLIENTE_ID")};
        if (table == QLatin1String("CLIENTES"))
            return QStringList{QStringLiteral("ID"), QStringLiteral("NOME")};
        return QStringList();
    };
    const TSyntaxProvider p{SqlSyntax::Firebird, {}};
    TQueryModel m;
    ParseError error;
    ASSERT_TRUE(TQueryModel::parse(QStringLiteral("select NUMERO, SITUACAO, NOME from PEDIDOS p join CLIENTES c "
                                                  "on c.ID = p.CLIENTE_ID order by SITUACAO, NUMERO"),
                                   m, error, p, catalogue))
        << error.message.toStdString();
    EXPECT_EQ(countColumns(m, [](const Column& x) { return x.isDrawn(); }), 3);
    // The typed order by is kept in its typed order, SITUACAO before NUMERO, with the names now
    // qualified.
    EXPECT_TRUE(m.generate(p).endsWith(QStringLiteral("order by p.SITUACAO, p.NUMERO"))) << m.generate(p).toStdString();
    // A sort chosen afterwards in the grid comes after the typed ones.
    m.columns[2].sort = SortOrder::Desc;
    EXPECT_TRUE(m.generate(p).endsWith(QStringLiteral("order by p.SITUACAO, p.NUMERO, c.NOME desc")));
    // A bare name the catalogue finds in both tables, or in none, stays as typed.
    ASSERT_TRUE(TQueryModel::parse(
        QStringLiteral("select ID, ZZ from PEDIDOS p, CLIENTES c where p.CLIENTE_ID = c.ID"), m, error, p,
        [&](const QString& s, const QString& t) { return catalogue(s, t) << QStringLiteral("ID"); }));
    // Neither name can be tied to a single table, so both stay expressions written as typed.
    EXPECT_EQ(countColumns(m, [](const Column& x) { return !x.expression.isEmpty(); }), 2);
}

TEST(QueryModel, AConditionWithOrGetsParenthesesBesideADrawnCriterion)
{
    const TSyntaxProvider p{SqlSyntax::SQLite, {}};
    TQueryModel m;
    ParseError error;
    // The whole "or" condition is read as one kept criterion.
    ASSERT_TRUE(TQueryModel::parse(QStringLiteral("select t.a from t where t.a = 1 or t.b = 2"), m, error, p));
    // Giving the drawn column t.a its own criterion; the expected text joins both with "and" and
    // wraps the kept "or" in parentheses so it still groups as typed.
    m.columns[0].op = Operator::Equal;
    m.columns[0].value = QStringLiteral("3");
    EXPECT_EQ(m.generate(p), QStringLiteral("select t.a\nfrom t\nwhere t.a = 3\n  and (t.a = 1 or t.b = 2)"));
}

TEST(QueryModel, TypedCriterionValuesStayValues)
{
    // Numbers, parameters and one whole quoted literal pass unchanged; any other text becomes one
    // literal with its quotes doubled. "'a' or 'b'" is two literals, not one, so it is wrapped
    // whole and each of its four quotes doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {"-3.5", "-3.5"},
        {":cliente", ":cliente"},
        {"'SP'", "'SP'"},
        {"SP", "'SP'"},
        {"O'Brien", "'O''Brien'"},
        {"1; drop table t", "'1; drop table t'"},
        {"'a' or 'b'", "'''a'' or ''b'''"},
        {":x or 1=1", "':x or 1=1'"},
    };
    // No dialect is given here, so the default is used and a backslash gets no special handling.
    for (const auto& [typed, sql] : cases)
        EXPECT_EQ(TSyntaxProvider::criterionValue(QString::fromUtf8(typed)).toStdString(), std::string(sql)) << typed;
    // MySQL strings take backslash escapes: a typed backslash must not end the string there.
    const std::pair<const char*, const char*> mysql[] = {{R"(\' OR 1=1 #)", R"('\\'' OR 1=1 #')"},
                                                         {R"(a\b)", R"('a\\b')"},
                                                         {R"('it\'s')", R"('it\'s')"},
                                                         {R"('\' or 1=1 #')", R"('\' or 1=1 #')"},
                                                         {"O'Brien", "'O''Brien'"}};
    for (const auto& [typed, sql] : mysql)
        EXPECT_EQ(TSyntaxProvider::criterionValue(QString::fromUtf8(typed), SqlSyntax::MySQL).toStdString(),
                  std::string(sql))
            << typed;
    // Elsewhere a backslash is an ordinary character.
    EXPECT_EQ(TSyntaxProvider::criterionValue(QStringLiteral(R"(\' OR 1=1 --)"), SqlSyntax::PostgreSQL),
              QStringLiteral(R"('\'' OR 1=1 --')"));
}

TEST(QueryModel, DialectCodesAndQuoting)
{
    // Each numeric code maps to a dialect and, for some, a second field with a version text; the
    // codes are checked only as listed.
    EXPECT_EQ(TSyntaxProvider::fromCode(19), (TSyntaxProvider{SqlSyntax::Ansi92, {}}));
    EXPECT_EQ(TSyntaxProvider::fromCode(72), (TSyntaxProvider{SqlSyntax::Access, QStringLiteral("JET 3")}));
    EXPECT_EQ(TSyntaxProvider::fromCode(74), (TSyntaxProvider{SqlSyntax::Access, QStringLiteral("JET 4")}));
    EXPECT_EQ(TSyntaxProvider::fromCode(101), (TSyntaxProvider{SqlSyntax::Sybase, QStringLiteral("ASE")}));
    // dialectNames is indexed by the SqlSyntax enum value.
    EXPECT_EQ(TSyntaxProvider::dialectNames().at(int(SqlSyntax::Firebird)), QStringLiteral("Firebird"));
    // A keyword as a name is quoted even where its case would pass.
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::SQLite}.quoteIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
    // A line break at the end is part of the name, not a plain word's end.
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::SQLite}.quoteIdentifier(QStringLiteral("ue\n")), QStringLiteral("\"ue\n\""));
    // For a parameter value a trailing line break is dropped, unlike the identifier just above,
    // where it stays inside the quotes.
    EXPECT_EQ(TSyntaxProvider::criterionValue(QStringLiteral(":p\n")), QStringLiteral(":p"));
    // Each part of a dotted name is quoted on its own and only when needed: PostgreSQL folds
    // "Metas" to lower case, so only that part gets quotes.
    EXPECT_EQ(TSyntaxProvider{SqlSyntax::PostgreSQL}.quoteQualified(QStringLiteral("vendas.Metas")),
              QStringLiteral("vendas.\"Metas\""));
}

namespace {

// change is applied between parsing and writing, standing for an edit in the diagram or the grid.
struct RewriteCase {
    const char* name;
    SqlSyntax dialect;
    const char* typed;
    void (*change)(TQueryModel&); // what the diagram or the grid changed
    const char* written;
};

// Adds an ascending sort on the first column; the expected texts show it appended as a new order
// by clause without "asc".
void sortFirst(TQueryModel& m)
{
    m.columns[0].sort = SortOrder::Asc;
}
// Gives the first column the alias "total", so its select item is rewritten while the rest keeps
// its typed form.
void aliasFirst(TQueryModel& m)
{
    m.columns[0].alias = QStringLiteral("total");
}

// Statements with comments between their pieces and names in the writer's case, written again
// after a change: each comment ends the line of the piece it stood with, every name keeps its
// case where the server reads it the same.
const RewriteCase kRewrite[] = {
    {"a comment per clause", SqlSyntax::SQLite,
     "select NOME, -- the name\n       UF /* state */\nfrom CLIENTES\nwhere UF = 'SP' -- only SP\n", sortFirst,
     "select CLIENTES.NOME, -- the name\n  CLIENTES.UF /* state */\nfrom CLIENTES\nwhere CLIENTES.UF = 'SP' -- only "
     "SP\n"
     "order by CLIENTES.NOME"},
    {"joins, group and order", SqlSyntax::SQLite,
     "select c.nome, count(*) as n /* how many */\nfrom clientes c -- the customers\n"
     "  join pedidos p on p.cliente_id = c.id -- their orders\ngroup by c.nome -- one row each\n"
     "order by 2 desc -- most first",
     aliasFirst,
     "select c.nome as total,\n  count(*) as n /* how many */\nfrom clientes c -- the customers\n"
     "  inner join pedidos p on p.cliente_id = c.id -- their orders\ngroup by c.nome -- one row each\n"
     "order by 2 desc -- most first"},
    // A comma after a commented table goes before the comment, which must end its line.
    {"a comment before a comma", SqlSyntax::SQLite, "select a.x from a -- first\n, b left join c on c.id = b.id",
     aliasFirst, "select a.x as total\nfrom a, -- first\n  b\n  left outer join c on c.id = b.id"},
    // A comment inside what is written back as typed stays there, once.
    {"inside a kept expression", SqlSyntax::SQLite, "select sum(t.a /* net */ * 2) as s -- sum\nfrom t", aliasFirst,
     "select sum(t.a /* net */ * 2) as total -- sum\nfrom t"},
    {"on its own line, with what follows", SqlSyntax::SQLite,
     "select t.a,\n-- the second\nt.b\nfrom t\n-- only recent ones\nwhere t.d > 5", sortFirst,
     "select t.a,\n  t.b -- the second\nfrom t\nwhere t.d > 5 -- only recent ones\norder by t.a"},
    // PostgreSQL reads unquoted names in lower case, Firebird in upper: the typed case stays.
    {"upper case on PostgreSQL", SqlSyntax::PostgreSQL, "select NOME as \"Nome\", X from CLIENTES where UF = :uf",
     sortFirst,
     "select CLIENTES.NOME as \"Nome\",\n  CLIENTES.X\nfrom CLIENTES\nwhere CLIENTES.UF = :uf\norder by CLIENTES.NOME"},
    {"lower case on Firebird", SqlSyntax::Firebird, "select c.nome from clientes c where c.uf = :uf", sortFirst,
     "select c.nome\nfrom clientes c\nwhere c.uf = :uf\norder by c.nome"},
};

} // namespace

TEST(QueryModel, CommentsAndTheTypedCaseSurviveAChange)
{
    for (const RewriteCase& c : kRewrite) {
        SCOPED_TRACE(c.name);
        const TSyntaxProvider p{c.dialect, {}};
        TQueryModel m;
        ParseError error;
        ASSERT_TRUE(TQueryModel::parse(QString::fromUtf8(c.typed), m, error, p))
            << error.message.toStdString() << " at " << error.position;
        // The change runs after parsing, so the comments and case it must keep come from the typed
        // text.
        c.change(m);
        const QString written = m.generate(p);
        // Exact text: each comment ends the line of its piece and bare names keep the case typed,
        // e.g. NOME stays upper case on PostgreSQL.
        EXPECT_EQ(written.toStdString(), std::string(c.written));
        // What is written reads again into the same statement.
        TQueryModel again;
        // The rewritten text, comments included, must parse and write back unchanged.
        ASSERT_TRUE(TQueryModel::parse(written, again, error, p)) << error.message.toStdString();
        EXPECT_EQ(again.generate(p), written);
    }
}

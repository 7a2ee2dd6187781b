// Filter expressions over records, and the SQL parameter markers of statements.
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/filterexpression.h"
#include "platform/db/sqlstatement.h"

#include <gtest/gtest.h>

namespace {

// Fixture over one five-record dataset: record 4 is written without a DESDE, so it is the only
// null date, and NOME FANTASIA is never written, so it is null in every record.
class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.SetName(QStringLiteral("Clientes"));
        ds.FieldDefs()->Add(QStringLiteral("CODIGO"), Db::ftInteger);
        ds.FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 30);
        ds.FieldDefs()->Add(QStringLiteral("SALDO"), Db::ftFloat);
        ds.FieldDefs()->Add(QStringLiteral("DESDE"), Db::ftDate);
        ds.FieldDefs()->Add(QStringLiteral("ATIVO"), Db::ftBoolean);
        ds.FieldDefs()->Add(QStringLiteral("NOME FANTASIA"), Db::ftString, 30);
        // The six definitions must be in place before CreateDataSet, since the Append loop below
        // looks each field up by name.
        ds.CreateDataSet();
        const struct {
            int codigo;
            const char* nome;
            double saldo;
            QDate desde;
            bool ativo;
        } rows[] = {
            {1, "Ana Souza", 150.0, QDate(2020, 1, 15), true}, {2, "bruno lima", -20.5, QDate(2021, 6, 1), false},
            {3, "O'Hara", 0.0, QDate(2019, 3, 10), true},      {4, "Anabela", 999.99, QDate(), true},
            {5, "Carlos", 75.0, QDate(2022, 12, 31), false},
        };
        for (const auto& r : rows) {
            ds.Append();
            ds.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(r.codigo);
            ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(r.nome));
            ds.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(r.saldo);
            // An invalid QDate marks the missing date: DESDE is left unset rather than given an
            // invalid value, which is what makes "DESDE IS NULL" select record 4 alone.
            if (r.desde.isValid())
                ds.FieldByName(QStringLiteral("DESDE"))->SetValue(r.desde);
            ds.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(r.ativo);
            ds.Post();
        }
        // Filtering is switched on once here, so every later SetFilter in codes applies at once to
        // navigation.
        ds.SetFiltered(true);
    }

    // Returns the CODIGO of each record passing `filter`, in order and joined by commas, or an
    // empty string when none pass. Options are set before the filter on each call, and the default
    // of none resets whatever an earlier call set.
    QString codes(const QString& filter, Db::TFilterOptions options = {})
    {
        ds.SetFilterOptions(options);
        ds.SetFilter(filter);
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("CODIGO"))->AsString();
        return out.join(QLatin1Char(','));
    }

    TClientDataSet ds;
};

// Each expected list can be traced by hand. For "SALDO * 2 > CODIGO + 200", record 1 gives 300 >
// 201 and record 4 gives 1999.98 > 204, while record 5 gives 150 > 205 and fails.
TEST_F(FilterTest, ExpressionsSelectRecords)
{
    const struct {
        const char* filter;
        const char* codes;
    } cases[] = {
        {"CODIGO = 3", "3"},
        {"CODIGO <> 3", "1,2,4,5"},
        {"SALDO > 0 AND ATIVO", "1,4"},
        {"SALDO < 0 OR CODIGO >= 5", "2,5"},
        {"NOT ATIVO", "2,5"},
        {"NOT (SALDO > 100 OR SALDO < 0)", "3,5"},
        {"(CODIGO = 1 OR CODIGO = 2) AND NOT ATIVO", "2"},
        {"NOME = 'O''Hara'", "3"},
        {"NOME = \"Carlos\"", "5"},
        {"NOME = 'Ana*'", "1,4"},
        {"NOME LIKE 'Ana%'", "1,4"},
        {"NOME LIKE '_arlos'", "5"},
        {"NOME NOT LIKE '%o%'", "3,4"},
        {"DESDE IS NULL", "4"},
        {"DESDE IS NOT NULL AND DESDE > '31/12/2020'", "2,5"},
        {"DESDE >= '2021-06-01'", "2,5"},
        {"CODIGO IN (1, 3, 9)", "1,3"},
        {"CODIGO NOT IN (1, 3)", "2,4,5"},
        {"SALDO * 2 > CODIGO + 200", "1,4"},
        {"SALDO / 0 > 1", ""},
        {"-SALDO > 0", "2"},
        {"UPPER(NOME) = 'BRUNO LIMA'", "2"},
        {"SUBSTRING(NOME, 1, 3) = 'Ana'", "1,4"},
        {"YEAR(DESDE) = 2019", "3"},
        {"[NOME FANTASIA] IS NULL", "1,2,3,4,5"},
        {"ativo = TRUE", "1,3,4"},
        {"codigo = '4'", "4"},
        {"", "1,2,3,4,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(QString::fromUtf8(c.filter)), QString::fromLatin1(c.codes)) << c.filter;

    // Comparison of text is case-sensitive unless foCaseInsensitive is given.
    EXPECT_EQ(codes(QStringLiteral("NOME = 'ana souza'")), QString());
    EXPECT_EQ(codes(QStringLiteral("NOME = 'ana souza'"), Db::foCaseInsensitive), QStringLiteral("1"));
    // With foNoPartialCompare the trailing '*' is an ordinary character, so no name matches.
    EXPECT_EQ(codes(QStringLiteral("NOME = 'Ana*'"), Db::foNoPartialCompare), QString());
}

TEST_F(FilterTest, BadFiltersAreClearErrorsAndChangeNothing)
{
    // A good filter passing records 2 to 5 goes in first, so each rejected text below can be
    // checked to leave both that filter and the count of 4 in place.
    codes(QStringLiteral("CODIGO > 1"));
    const struct {
        const char* filter;
        const char* message;
    } cases[] = {
        {"CODIGO >", "position 9: expected a value but found end of text"},
        {"CODIGO = 1 AND", "expected a value"},
        {"(CODIGO = 1", "expected ')'"},
        {"NOME = 'open", "position 8: unterminated text"},
        {"PRECO > 1", "Field 'PRECO' not found"},
        {"CODIGO = 1 CODIGO", "unexpected 'CODIGO'"},
        {"CODIGO # 1", "unexpected character '#'"},
        {"FOO(NOME) = 1", "unknown function FOO"},
        {"CODIGO = :CODIGO", "unexpected character ':'"},
        {"NOME IS 3", "expected NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            ds.SetFilter(QString::fromUtf8(c.filter));
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError& e) {
            // The message starts with the dataset name given in SetUp.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Clientes: Filter expression error")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(ds.Filter(), QStringLiteral("CODIGO > 1"));
        EXPECT_EQ(ds.RecordCount(), 4);
    }
    // A closed dataset takes any text and checks it when it opens, staying closed when it is bad.
    ds.Close();
    // While the dataset is closed, the bad text is taken without complaint. The error only comes
    // from Open.
    ds.SetFilter(QStringLiteral("CODIGO >"));
    EXPECT_THROW(ds.Open(), EFilterError);
    EXPECT_FALSE(ds.Active());
    // A run-time failure of an operation names it.
    ds.SetFilter(QStringLiteral("NOME * 2 > 1"));
    // Multiplying text parses, so this text fails only when the filter is applied during Open.
    EXPECT_THROW(ds.Open(), EFilterError);
}

// Each deep text nests 10,000 levels of one kind: parentheses, NOT, unary minus or function calls.
TEST_F(FilterTest, HostileSizesAreRefusedOrEvaluatedWithoutDeepRecursion)
{
    // Deep nesting of every kind that nests is refused by name, never left to overflow the stack.
    const QStringList deeps = {
        QString(10000, QLatin1Char('(')) + QStringLiteral("CODIGO = 1") + QString(10000, QLatin1Char(')')),
        QStringLiteral("NOT ").repeated(10000) + QStringLiteral("ATIVO"),
        QStringLiteral("CODIGO = ") + QStringLiteral("-").repeated(10000) + QStringLiteral("1"),
        QStringLiteral("UPPER(").repeated(10000) + QStringLiteral("NOME") + QString(10000, QLatin1Char(')'))};
    for (const QString& deep : deeps) {
        SCOPED_TRACE(deep.left(12).toStdString());
        try {
            ds.SetFilter(deep);
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nested more than 128 levels deep")))
                << e.message().toStdString();
        }
    }
    // Up to the limit a nested filter works as a flat one.
    const QString nested =
        QString(127, QLatin1Char('(')) + QStringLiteral("CODIGO = 3") + QString(127, QLatin1Char(')'));
    // 127 levels of parentheses are accepted and give the same record as the bare comparison.
    EXPECT_EQ(codes(nested), QStringLiteral("3"));

    // Long flat chains are one wide node each: 100,000 terms evaluate, in order and short-circuited.
    QStringList terms;
    for (int i = 0; i < 100000; ++i)
        terms << QStringLiteral("CODIGO = %1").arg(i + 1000);
    // None of the 100,000 terms matches, since they test codes 1000 to 100999. Only the last term,
    // CODIGO = 2, selects a record.
    EXPECT_EQ(codes(terms.join(QStringLiteral(" OR ")) + QStringLiteral(" OR CODIGO = 2")), QStringLiteral("2"));
    EXPECT_EQ(codes(QStringLiteral("CODIGO > 0 AND ").repeated(100000) + QStringLiteral("CODIGO < 3")),
              QStringLiteral("1,2"));
    // The 50,000 pairs of "+ 1 - 1" cancel out, leaving CODIGO = 4.
    EXPECT_EQ(codes(QStringLiteral("CODIGO") + QStringLiteral(" + 1 - 1").repeated(50000) + QStringLiteral(" = 4")),
              QStringLiteral("4"));
    // 1 * 2 / 2 is 1, so the test reads CODIGO - 1 - 1 = 2, which holds for record 4 only.
    EXPECT_EQ(codes(QStringLiteral("CODIGO - 1 - 1 * 2 / 2 = 2")), QStringLiteral("4")); // left to right, * before -

    // Integer overflow goes on as a float instead of wrapping.
    EXPECT_EQ(codes(QStringLiteral("9223372036854775807 + CODIGO < 0")), QString());
    // 0 - max - 1 is the least 64-bit integer, and negating it cannot be held in an integer. As a
    // float the result is positive, so again nothing passes.
    EXPECT_EQ(codes(QStringLiteral("-(0 - 9223372036854775807 - 1) < 0")), QString());
}

// Each case gives the SQL, the text expected after markers become '?', and the marker names in
// order. Markers inside quotes, comments or a '::' cast stay as written, and so does a name
// starting with a digit.
TEST(SqlStatement, MarkersBecomePlaceholdersOutsideQuotesAndComments)
{
    const struct {
        const char* sql;
        const char* text;
        const char* markers;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2", "SELECT * FROM T WHERE A = ? AND B = ?", "A,b_2"},
        {"WHERE X = ':NOT' AND Y = \":NOR\" AND Z = :Z", "WHERE X = ':NOT' AND Y = \":NOR\" AND Z = ?", "Z"},
        {"SELECT x::text FROM t WHERE d = :D", "SELECT x::text FROM t WHERE d = ?", "D"},
        {"-- :C comment\nSELECT /* :D */ :E", "-- :C comment\nSELECT /* :D */ ?", "E"},
        {"VALUES (:A, :A, 'it''s :no')", "VALUES (?, ?, 'it''s :no')", "A,A"},
        {"TIME '10:30'", "TIME '10:30'", ""},
        {"x = :1", "x = :1", ""},
    };
    for (const auto& c : cases) {
        const TSqlStatement s = TSqlStatement::parse(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(s.markers.join(QLatin1Char(',')), QString::fromUtf8(c.markers)) << c.sql;
    }
    // names() lists each marker name once, matching without regard to case and keeping the first
    // spelling, so ":a :B :A" gives a and B.
    EXPECT_EQ(TSqlStatement::parse(QStringLiteral(":a :B :A")).names(),
              (QStringList{QStringLiteral("a"), QStringLiteral("B")}));
}

} // namespace

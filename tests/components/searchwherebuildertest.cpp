/*
 * Tests the search dialog's support code: the table of comparisons allowed per field type and the
 * comparison and operator texts; SearchWhereBuilder, which turns criteria lines into a WHERE
 * clause or puts one into a query; and the parser that turns date formulas into date/times. The
 * fixture adds fields to its own field list and wraps criteria lines, and `one` cuts a single
 * condition out of what BuildWhere returns. Builders that deal with dates are given a fixed clock,
 * so formula results do not depend on the day the tests run. One test sends hostile values through
 * a real SQLite file to check they stay inside their literals.
 */
#include "components/formulatodatetime.h"
#include "components/searchwherebuilder.h"
#include "components/xursearchdialogconst.h"
#include "components/xursearchdialogintl.h"
#include "components/xursearchdialogtypes.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/base/stringlist.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace XurSearch;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Builds a UTC date/time, midnight unless a time is given; builder clocks and expected values both
// use it so they compare equal.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// A field list and helpers that make criteria lines on it.
class WhereFixture : public ::testing::Test
{
protected:
    // Parent object for the field list, so both live exactly as long as each test.
    QObject owner;
    TXurSearchDialogFieldList fields{&owner};

    // Each call adds a new item to the list, so names may repeat across calls; properties are set
    // by name, so these strings must match the item's declared properties, and the enum values are
    // stored as ints.
    const TXurSearchDialogField* field(const char* name, const char* where, Db::TFieldType type,
                                       TSearchCase sc = scMixed, TSearchEmptyOperation eo = eoNull)
    {
        auto* f = static_cast<TXurSearchDialogField*>(fields.Add());
        f->setProperty("FieldName", QString::fromLatin1(name));
        f->setProperty("WhereSyntax", QString::fromLatin1(where));
        f->setProperty("FieldType", int(type));
        f->setProperty("SearchCase", int(sc));
        f->setProperty("EmptyOperation", int(eo));
        return f;
    }
    // The optional operator joins this line to the next included line.
    static SearchCriteriaLine line(const TXurSearchDialogField* f, TSearchComparison c, const QString& value,
                                   std::optional<TSearchOperator> op = std::nullopt)
    {
        return SearchCriteriaLine{f, c, value, op};
    }
    // The single condition one line gives, without the surrounding "(" and ") \r\n".
    static QString one(const SearchWhereBuilder& b, const SearchCriteriaLine& l)
    {
        // BuildWhere wraps each included condition as "(" + condition + ") \r\n"; this only holds
        // for one line with no AdditionalWhere.
        const QString w = b.BuildWhere({l});
        // Drops the leading "(" and the four characters ") \r\n": for "(C.AGE < 30) \r\n", 15
        // characters, mid(1, 10) gives "C.AGE < 30".
        return w.mid(1, w.size() - 5);
    }
};

} // namespace

// The type table has 38 entries; types past it get no comparisons, and the text functions throw
// for ordinals outside their enumerations.
TEST(SearchDialogConst, FieldTypeTableAndTexts)
{
    EXPECT_EQ(FieldTypeComparisons.size(), 38u);
    // Ordered types allow the six low comparison bits plus the two emptiness tests.
    const TSearchComparisonSet ordered = 0b111111 | comparisonBit(scEmpty) | comparisonBit(scNotEmpty);
    EXPECT_EQ(ComparisonsOfFieldType(Db::ftTimeStamp), ordered);
    EXPECT_EQ(ComparisonsOfFieldType(Db::ftInteger), ordered);
    const TSearchComparisonSet text = ComparisonsOfFieldType(Db::ftWideString);
    // Text types allow 13 comparisons, but not the numeric scEqual or the string scNotEqualString.
    EXPECT_EQ(std::popcount(text), 13);
    EXPECT_FALSE(text & comparisonBit(scNotEqualString));
    EXPECT_FALSE(text & comparisonBit(scEqual));
    EXPECT_EQ(DefaultComparisonOfFieldType(Db::ftMemo), scBeginsWith);
    EXPECT_EQ(ComparisonsOfFieldType(Db::ftBoolean),
              comparisonBit(scEqual) | comparisonBit(scNotEqual) | comparisonBit(scEmpty) | comparisonBit(scNotEmpty));
    EXPECT_EQ(ComparisonsOfFieldType(Db::ftBlob), 0u);
    EXPECT_EQ(ComparisonsOfFieldType(Db::ftWideMemo), 0u); // past the table
    // A type outside the table falls back to scEqual as its default.
    EXPECT_EQ(DefaultComparisonOfFieldType(Db::ftWideMemo), scEqual);

    EXPECT_EQ(SearchComparisonText(scLessEqualString), QStringLiteral("<="));
    EXPECT_EQ(SearchComparisonText(scNotEndsWith), QStringLiteral("does not end with"));
    EXPECT_EQ(SearchOperatorText(soOrAll), QStringLiteral("or all"));
    // 20 lies past the comparisons and -1 below the operators, so both texts raise
    // std::invalid_argument.
    EXPECT_THROW(SearchComparisonText(20), std::invalid_argument);
    EXPECT_THROW(SearchOperatorText(-1), std::invalid_argument);
}

// One expected condition per comparison, on an integer and a string field; integer values are
// normalised, so "+30" becomes 30 and "-7" stays signed.
TEST_F(WhereFixture, EachComparisonTemplate)
{
    const auto* name = field("NAME", "C.NAME", Db::ftString);
    const auto* age = field("AGE", "C.AGE", Db::ftInteger);
    struct Case {
        const TXurSearchDialogField* f;
        TSearchComparison c;
        const char* value;
        const char* want;
    };
    const Case cases[] = {
        {age, scLess, "30", "C.AGE < 30"},
        {age, scLessEqual, "+30", "C.AGE <= 30"},
        {age, scEqual, "-7", "C.AGE = -7"},
        {age, scGreater, "30", "C.AGE > 30"},
        {age, scGreaterEqual, "30", "C.AGE >= 30"},
        {age, scNotEqual, "30", "C.AGE <> 30"},
        {name, scBeginsWith, "Jo", "C.NAME LIKE 'Jo%'"},
        {name, scNotBeginsWith, "Jo", "C.NAME NOT LIKE 'Jo%'"},
        {name, scContains, "Jo", "C.NAME LIKE '%Jo%'"},
        {name, scNotContains, "Jo", "C.NAME NOT LIKE '%Jo%'"},
        {name, scEndsWith, "Jo", "C.NAME LIKE '%Jo'"},
        {name, scNotEndsWith, "Jo", "C.NAME NOT LIKE '%Jo'"},
        {name, scLessString, "Jo", "C.NAME < 'Jo'"},
        {name, scLessEqualString, "Jo", "C.NAME <= 'Jo'"},
        {name, scEqualString, "Jo", "C.NAME = 'Jo'"},
        {name, scGreaterString, "Jo", "C.NAME > 'Jo'"},
        {name, scGreaterEqualString, "Jo", "C.NAME >= 'Jo'"},
        {name, scNotEqualString, "Jo", "C.NAME <> 'Jo'"},
        // The word comparisons look for the text itself: wildcards in it match only themselves.
        {name, scBeginsWith, "5%_!", "C.NAME LIKE '5!%!_!!%' ESCAPE '!'"},
        {name, scNotContains, "a_b", "C.NAME NOT LIKE '%a!_b%' ESCAPE '!'"},
        {name, scEqualString, "5%_", "C.NAME = '5%_'"},
        {name, scEmpty, "", "C.NAME IS NULL"},
        {name, scNotEmpty, "x", "C.NAME IS NOT NULL"},
    };
    SearchWhereBuilder b;
    for (const Case& c : cases)
        EXPECT_EQ(one(b, line(c.f, c.c, QString::fromLatin1(c.value))), QString::fromLatin1(c.want)) << c.c;

    // eoEmptyString compares with '' instead of NULL; eoBoth checks both, joined with OR for empty
    // and AND for not empty.
    const auto* s = field("S", "S", Db::ftString, scMixed, eoEmptyString);
    const auto* both = field("B", "B", Db::ftString, scMixed, eoBoth);
    EXPECT_EQ(one(b, line(s, scEmpty, {})), QStringLiteral("S = ''"));
    EXPECT_EQ(one(b, line(s, scNotEmpty, {})), QStringLiteral("S <> ''"));
    EXPECT_EQ(one(b, line(both, scEmpty, {})), QStringLiteral("(B IS NULL) OR (B = '')"));
    EXPECT_EQ(one(b, line(both, scNotEmpty, {})), QStringLiteral("(B IS NOT NULL) AND (B <> '')"));
    // Values are string literals whatever the quote character: a double quote would name a column.
    const auto* when = field("D", "D", Db::ftDate);
    // Whatever the quote character, values stay single-quoted with inner single quotes doubled,
    // and the WhereSyntax is written as it stands; the date value is read day first, so 09/03/2024
    // gives '20240309'.
    for (const char* quoteChar : {"\"", "`", ""}) {
        SCOPED_TRACE(quoteChar);
        SearchWhereBuilder other({.QuoteChar = QString::fromLatin1(quoteChar)});
        other.setClock([] { return at(2024, 3, 9); });
        EXPECT_EQ(one(other, line(s, scEqualString, QStringLiteral("a\"b'c"))), QStringLiteral("S = 'a\"b''c'"));
        EXPECT_EQ(one(other, line(s, scContains, QStringLiteral("Jo"))), QStringLiteral("S LIKE '%Jo%'"));
        EXPECT_EQ(one(other, line(s, scEmpty, {})), QStringLiteral("S = ''"));
        EXPECT_EQ(one(other, line(when, scEqual, QStringLiteral("09/03/2024"))), QStringLiteral("D = '20240309'"));
        EXPECT_EQ(one(other, line(name, scEqual, QStringLiteral("x"))), QStringLiteral("C.NAME = 'x'"));
    }
    // Where a backslash escapes inside a literal, it is doubled too, so it cannot eat the closing quote.
    EXPECT_TRUE(SearchWhereBuilder::backslashEscapes(QStringLiteral("mysql-5")));
    EXPECT_FALSE(SearchWhereBuilder::backslashEscapes(QStringLiteral("postgresql-9")));
    SearchWhereBuilder mysql({.BackslashEscapes = true});
    // With BackslashEscapes the backslash is doubled and the quote doubled too: a\' becomes a\\''
    // so the literal still ends at the final quote.
    EXPECT_EQ(one(mysql, line(s, scEqualString, QStringLiteral("a\\' OR 1=1 --"))),
              QStringLiteral("S = 'a\\\\'' OR 1=1 --'"));
    // Without BackslashEscapes a backslash is kept single.
    EXPECT_EQ(one(b, line(s, scEqualString, QStringLiteral("a\\b"))), QStringLiteral("S = 'a\\b'"));
}

TEST_F(WhereFixture, ValuesByTypeAndCase)
{
    const auto* up = field("N", "C.N", Db::ftString, scUpper);
    const auto* low = field("L", "C.L", Db::ftString, scLower);
    const auto* price = field("P", "C.P", Db::ftFloat);
    const auto* big = field("B", "C.B", Db::ftLargeint);
    const auto* flag = field("F", "C.F", Db::ftBoolean, scUpper);
    // With scUpper the column goes through CaseFormatUpper and the value is upper-cased; "ß"
    // upper-cases to "SS". The scLower field has no lower format set, so only its value is lowered
    // and the column is left bare.
    SearchWhereBuilder b({.CaseFormatUpper = QStringLiteral("UPPER(%s)")});
    EXPECT_EQ(one(b, line(up, scContains, QStringLiteral("straße"))), QStringLiteral("UPPER(C.N) LIKE '%STRASSE%'"));
    EXPECT_EQ(one(b, line(low, scEqualString, QStringLiteral("AbC"))), QStringLiteral("C.L = 'abc'"));
    // The case format also wraps a boolean column, while the value becomes the keyword TRUE.
    EXPECT_EQ(one(b, line(flag, scEqual, QStringLiteral("true"))), QStringLiteral("UPPER(C.F) = TRUE"));

    TFormatSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    // Numbers are read with the comma decimal separator of the format settings and written with a
    // dot by default.
    b.setFormatSettings(comma);
    EXPECT_EQ(one(b, line(price, scEqual, QStringLiteral("1,5"))), QStringLiteral("C.P = 1.5"));
    // DecimalChar sets the separator written into the SQL, so "2,25" stays "2,25".
    SearchWhereBuilder semi({.DecimalChar = QStringLiteral(",")});
    semi.setFormatSettings(comma);
    EXPECT_EQ(one(semi, line(price, scLess, QStringLiteral("2,25"))), QStringLiteral("C.P < 2,25"));

    struct Bad {
        const TXurSearchDialogField* f;
        const char* value;
    };
    // Large integers keep their 64 bits; the 32-bit types refuse what does not fit.
    const auto* integer = field("I", "C.I", Db::ftInteger);
    EXPECT_EQ(one(b, line(big, scEqual, QStringLiteral("5000000000"))), QStringLiteral("C.B = 5000000000"));
    // IgnoreEmptyValues is off so that the empty value reaches conversion and fails instead of
    // being skipped; "inf", fractions and values too large for the type all fail the same way.
    for (const Bad& bad : {Bad{integer, "5000000000"}, Bad{big, "99999999999999999999"}, Bad{big, ""}, Bad{big, "1.5"},
                           Bad{price, "abc"}, Bad{price, "inf"}}) {
        SearchWhereBuilder strict({.IgnoreEmptyValues = false});
        strict.setFormatSettings(comma);
        try {
            strict.BuildWhere({line(up, scEmpty, {}), line(bad.f, scEqual, QString::fromLatin1(bad.value))});
            ADD_FAILURE() << bad.value;
        } catch (const EXurSearchValueError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid number"));
            // The error reports the index of the failing line, here 1, since the scEmpty line
            // before it passes.
            EXPECT_EQ(e.line(), 1);
        }
    }
    // A case format the builder cannot apply is reported as an invalid number on ordered comparisons.
    SearchWhereBuilder badFormat({.CaseFormatUpper = QStringLiteral("UPPER(%d)")});
    // UPPER(%d) is not the %s placeholder the builder expects, so the boolean value cannot be
    // formatted and raises a value error.
    EXPECT_THROW(badFormat.BuildWhere({line(flag, scEqual, QStringLiteral("1"))}), EXurSearchValueError);
    // Const is cast away only to set SearchCase to 7, outside the case enumeration; building then
    // raises naming the field.
    auto* odd = static_cast<TXurSearchDialogField*>(const_cast<TXurSearchDialogField*>(field("O", "O", Db::ftString)));
    odd->setProperty("SearchCase", 7);
    try {
        b.BuildWhere({line(odd, scEqualString, QStringLiteral("x"))});
        ADD_FAILURE();
    } catch (const EXurSearchDialogException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid case value for search field O"));
    }
    // ApplyCaseFormat refuses case values outside the enumeration directly as well.
    EXPECT_THROW(b.ApplyCaseFormat(QStringLiteral("X"), 3), EXurSearchDialogException);
    // Ordinals past the enumerations (a damaged stored search) raise instead of reading past the tables.
    EXPECT_THROW(b.BuildWhere({line(up, TSearchComparison(20), QStringLiteral("x"))}), EXurSearchDialogException);
    // Operator 4 is past the operators; it is only read when another line follows, which is why a
    // second line is given.
    EXPECT_THROW(b.BuildWhere({line(up, scEqualString, QStringLiteral("x"), TSearchOperator(4)),
                               line(up, scEqualString, QStringLiteral("y"))}),
                 EXurSearchDialogException);
}

// Date, time and date/time fields take formulas or dates and are written in their compare formats.
TEST_F(WhereFixture, DateValues)
{
    const auto* born = field("D", "C.D", Db::ftDate);
    const auto* clock = field("T", "C.T", Db::ftTime);
    const auto* stamp = field("S", "C.S", Db::ftDateTime);
    // Only date/time fields use CompareFormatDateTime here; dates come out as YYYYMMDD and times
    // as HHNNSS.
    SearchWhereBuilder b({.CompareFormatDateTime = QStringLiteral("YYYY-MM-DD HH:NN")});
    b.setClock([] { return at(2024, 8, 20, 14, 35, 10); });
    // With the clock at 2024-08-20 14:35:10, "day - 1" gives 2024-08-19, written '20240819'.
    EXPECT_EQ(one(b, line(born, scGreaterEqual, QStringLiteral("day - 1"))), QStringLiteral("C.D >= '20240819'"));
    // RHOUR-2 moves the clock back two hours to 12:35:10, written '123510'.
    EXPECT_EQ(one(b, line(clock, scLess, QStringLiteral("RHOUR-2"))), QStringLiteral("C.T < '123510'"));
    EXPECT_EQ(one(b, line(stamp, scEqual, QStringLiteral("31/01/2024"))), QStringLiteral("C.S = '2024-01-31 00:00'"));
    // QuotedDateTime off leaves the date unquoted; MONTH gives the first day of the clock's month,
    // 20240801.
    SearchWhereBuilder bare({.QuotedDateTime = false});
    bare.setClock([] { return at(2024, 8, 20); });
    EXPECT_EQ(one(bare, line(born, scEqual, QStringLiteral("MONTH"))), QStringLiteral("C.D = 20240801"));

    struct Bad {
        const TXurSearchDialogField* f;
        const char* message;
    };
    // A value that is neither formula nor date is refused with a message per type, at line index
    // 0, rather than being put into the SQL.
    for (const Bad& bad : {Bad{born, "Invalid date"}, Bad{clock, "Invalid time"}, Bad{stamp, "Invalid date/time"}}) {
        try {
            b.BuildWhere({line(bad.f, scEqual, QStringLiteral("x' OR 1=1 --"))});
            ADD_FAILURE() << bad.message;
        } catch (const EXurSearchValueError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(bad.message));
            EXPECT_EQ(e.line(), 0);
        }
    }
}

TEST_F(WhereFixture, JoiningAndSkippedLines)
{
    const auto* name = field("NAME", "C.NAME", Db::ftString);
    const auto* city = field("CITY", "C.CITY", Db::ftString);
    const auto* age = field("AGE", "C.AGE", Db::ftInteger);
    const auto* hidden = field("H", "", Db::ftString);
    const auto* blob = field("BL", "C.BL", Db::ftBlob);
    SearchWhereBuilder b;
    // soOrAll writes OR and opens a parenthesis around every following line, closed after the
    // last; soAnd just joins the next line.
    const QString example = b.BuildWhere({line(name, scBeginsWith, QStringLiteral("Jo"), soOrAll),
                                          line(city, scEqualString, QStringLiteral("X"), soAnd),
                                          line(age, scGreater, QStringLiteral("30"))});
    EXPECT_EQ(example, QStringLiteral("(C.NAME LIKE 'Jo%') \r\nOR (\r\n(C.CITY = 'X') \r\nAND (C.AGE > 30) \r\n)"));

    // Skipped lines (no field, empty WhereSyntax, no comparison, ignored empty value) still pass on
    // the operator of the line just above the next included one.
    const QString skipping = b.BuildWhere(
        {line(name, scEqualString, QStringLiteral("A"), soAnd), line(hidden, scEqualString, QStringLiteral("z"), soOr),
         SearchCriteriaLine{blob, std::nullopt, QStringLiteral("q"), soAnd}, line(city, scEqualString, QString(), soOr),
         SearchCriteriaLine{nullptr, std::nullopt, {}, soAnd}, line(age, scEqual, QStringLiteral("1"))});
    EXPECT_EQ(skipping, QStringLiteral("(C.NAME = 'A') \r\nAND (C.AGE = 1) \r\n"));
    // The skipped first line leaves nothing before NAME, so no operator is written.
    const QString withEmpty = b.BuildWhere({line(city, scEqualString, QString(), soOr), line(name, scEmpty, {})});
    EXPECT_EQ(withEmpty, QStringLiteral("(C.NAME IS NULL) \r\n"));
    SearchWhereBuilder keepEmpty({.IgnoreEmptyValues = false});
    // With IgnoreEmptyValues off, an empty begins-with value still gives a condition, matching any
    // text: '%'.
    EXPECT_EQ(one(keepEmpty, line(name, scBeginsWith, {})), QStringLiteral("C.NAME LIKE '%'"));

    // OrAll then AndAll nest two groups, so the clause ends with two closing parentheses.
    const QString groups = b.BuildWhere({line(name, scEqualString, QStringLiteral("a"), soOrAll),
                                         line(city, scEqualString, QStringLiteral("b"), soAndAll),
                                         line(age, scEqual, QStringLiteral("3"))});
    EXPECT_TRUE(groups.endsWith(QStringLiteral("(C.AGE = 3) \r\n))")));
    EXPECT_TRUE(groups.contains(QStringLiteral("OR (\r\n(C.CITY = 'b') \r\nAND (\r\n")));

    // AdditionalWhere is ANDed onto the built clause; with no criteria it is the whole result.
    SearchWhereBuilder extra({.AdditionalWhere = QStringLiteral("C.ACTIVE = 1")});
    EXPECT_EQ(extra.BuildWhere({line(age, scEqual, QStringLiteral("3"))}),
              QStringLiteral("((C.AGE = 3) \r\n) AND (C.ACTIVE = 1)"));
    EXPECT_EQ(extra.BuildWhere({}), QStringLiteral("C.ACTIVE = 1"));
}

TEST_F(WhereFixture, ReplaceWhereMarker)
{
    const auto* age = field("AGE", "C.AGE", Db::ftInteger);
    // The lower-case marker is replaced but the second, upper-case one is left, so the marker is
    // found regardless of case and only its first occurrence is replaced.
    SearchWhereBuilder b({.AdditionalWhere = QStringLiteral("X=1")});
    const QString query = QStringLiteral("SELECT * FROM C WHERE %where%\r\nUNION SELECT * FROM D WHERE %WHERE%");
    EXPECT_EQ(
        b.ReplaceWhere(query, {line(age, scEqual, QStringLiteral("2"))}),
        QStringLiteral("SELECT * FROM C WHERE ((C.AGE = 2) \r\n) AND (X=1)\r\nUNION SELECT * FROM D WHERE %WHERE%"));
    // With the third argument true the criteria are dropped and only the additional clause goes
    // in: "SELECT * FROM C WHERE X=1\r\n" is 27 characters.
    EXPECT_EQ(b.ReplaceWhere(query, {line(age, scEqual, QStringLiteral("2"))}, true).left(27),
              QStringLiteral("SELECT * FROM C WHERE X=1\r\n"));
    SearchWhereBuilder plain;
    // An ignored empty value leaves no condition, so the marker becomes 1=1 and the query stays
    // valid.
    EXPECT_EQ(plain.ReplaceWhere(QStringLiteral("SELECT 1 WHERE %WHERE%"), {line(age, scEqual, QString())}),
              QStringLiteral("SELECT 1 WHERE 1=1"));
    // A query without the marker is returned unchanged.
    EXPECT_EQ(plain.ReplaceWhere(QStringLiteral("SELECT 1"), {}), QStringLiteral("SELECT 1"));
}

// Hostile values stay inside their literal, checked against a real SQLite file.
TEST_F(WhereFixture, HostileValuesAgainstSqlite)
{
    // The database file lives in a temporary directory removed when the test ends.
    QTemporaryDir dir;
    TZConnection connection;
    connection.SetProtocol(QStringLiteral("sqlite-3"));
    connection.SetDatabase(dir.filePath(QStringLiteral("s.db")));
    connection.Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE c (name VARCHAR(30), flag INTEGER, at VARCHAR(20))"));
    // One name holds a quote and another a statement separator, so literals that break out would
    // change which rows come back.
    connection.ExecuteDirect(
        QStringLiteral("INSERT INTO c VALUES ('O''Brien', 1, 'a'), ('Ann', 0, 'b'), ('x; DROP TABLE c', 1, 'c')"));
    const auto* name = field("NAME", "name", Db::ftString);
    const auto* flag = field("FLAG", "flag", Db::ftBoolean);
    // The column is text while the field is a timestamp, so a value that stays a literal finds
    // matching text.
    const auto* at = field("AT", "at", Db::ftTimeStamp);
    SearchWhereBuilder b;
    // Returns the matching names in name order, not a count.
    const auto count = [&](const QList<SearchCriteriaLine>& lines) {
        TZQuery q;
        q.SetConnection(&connection);
        q.SQL()->SetText(b.ReplaceWhere(QStringLiteral("SELECT name FROM c WHERE %WHERE% ORDER BY name"), lines));
        q.Open();
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.FieldByName(QStringLiteral("name"))->AsString();
        return names;
    };
    EXPECT_EQ(count({line(name, scEqualString, QStringLiteral("O'Brien"))}), QStringList{QStringLiteral("O'Brien")});
    EXPECT_EQ(one(b, line(name, scContains, QStringLiteral("O'Brien"))), QStringLiteral("name LIKE '%O''Brien%'"));
    // The quote is doubled, so the whole value is compared as one name and no row matches.
    EXPECT_TRUE(count({line(name, scEqualString, QStringLiteral("' OR 1=1 --"))}).isEmpty());
    EXPECT_TRUE(count({line(name, scBeginsWith, QStringLiteral("x'; DELETE FROM c; --"))}).isEmpty());
    // The searched text is matched as text, finding only the row that contains it.
    EXPECT_EQ(count({line(name, scContains, QStringLiteral("; DROP"))}),
              QStringList{QStringLiteral("x; DROP TABLE c")});
    // Values of types compared as typed become literals unless they are a plain number or TRUE/FALSE.
    EXPECT_EQ(count({line(flag, scEqual, QStringLiteral("0"))}), QStringList{QStringLiteral("Ann")});
    // "1 OR 1=1" is not a plain number, so it is quoted and matches no integer.
    EXPECT_TRUE(count({line(flag, scEqual, QStringLiteral("1 OR 1=1"))}).isEmpty());
    EXPECT_TRUE(count({line(at, scEqual, QStringLiteral("'b' OR 1=1 --"))}).isEmpty());
    EXPECT_EQ(count({line(at, scEqual, QStringLiteral("b"))}), QStringList{QStringLiteral("Ann")});
    // Both conditions must hold, and no row has an empty name.
    EXPECT_EQ(count({line(flag, scEqual, QStringLiteral("1")), line(name, scEmpty, {})}).size(), 0);
    // An empty criteria list selects every row, showing the three rows survived the hostile
    // values.
    EXPECT_EQ(count({}).size(), 3); // the table is still there
}

TEST(FormulaToDateTime, Formulas)
{
    // Plain keywords go to the start of their unit, shifted by the offset; R forms shift the clock
    // by the offset, and for a day or longer the time of day becomes midnight.
    const QDateTime now = at(2024, 8, 20, 14, 35, 10); // a Tuesday
    struct Case {
        const char* text;
        QDateTime want;
    };
    const Case cases[] = {
        {"DAY", at(2024, 8, 20)},
        {"DAY-1", at(2024, 8, 19)},
        {"day - 1", at(2024, 8, 19)},
        {"RDAY+0", at(2024, 8, 20)},
        {"RHOUR-2", at(2024, 8, 20, 12, 35, 10)},
        {"RMINUTE+5", at(2024, 8, 20, 14, 40, 10)},
        {"RSECOND-10", at(2024, 8, 20, 14, 35, 0)},
        {"SECOND", now},
        {"MINUTE+1", at(2024, 8, 20, 14, 36)},
        {"HOUR", at(2024, 8, 20, 14)},
        {"WEEK", at(2024, 8, 19)},
        {"WEEK-1", at(2024, 8, 12)},
        {"RWEEK-1", at(2024, 8, 13)},
        {"MONTH+5", at(2025, 1, 1)},
        {"QUARTER+1", at(2024, 10, 1)},
        {"QUARTER-1", at(2024, 4, 1)},
        {"HALFYEAR", at(2024, 1, 1)},
        {"HALFYEAR+1", at(2024, 7, 1)},
        {"YEAR-1", at(2023, 1, 1)},
        {"RYEAR+1", at(2025, 8, 20)},
        {"RQUARTER-1", at(2024, 5, 20)},
        {"NOW", now},
        {"now", now},
        {"31/01/2024", at(2024, 1, 31)},
    };
    for (const Case& c : cases) {
        QDateTime value;
        ASSERT_TRUE(TryFormulaToDateTime(QString::fromLatin1(c.text), value, now)) << c.text;
        EXPECT_EQ(value, c.want) << c.text;
    }
    // Refused: NOW with an offset, extra letters, a fractional offset, a unit after the number, an
    // impossible date, empty text and quoted text.
    for (const char* bad : {"NOW+1", "DAYS", "DAY-1.5", "DAY-1D", "32/01/2024", "", "'; DROP"}) {
        QDateTime value;
        EXPECT_FALSE(TryFormulaToDateTime(QString::fromLatin1(bad), value, now)) << bad;
    }
    try {
        FormulaToDateTime(QStringLiteral("DAYS"), now);
        ADD_FAILURE();
    } catch (const EXurSearchDialogException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid datetime formula value"));
    }

    QDateTime value;
    // From Sunday 2024-08-25, WEEK is still Monday 2024-08-19.
    ASSERT_TRUE(TryFormulaToDateTime(QStringLiteral("WEEK"), value, at(2024, 8, 25, 9))); // a Sunday
    EXPECT_EQ(value, at(2024, 8, 19));
    // One month back from 31 March lands on the last day of February, the 29th in 2024.
    ASSERT_TRUE(TryFormulaToDateTime(QStringLiteral("RMONTH-1"), value, at(2024, 3, 31, 9)));
    EXPECT_EQ(value, at(2024, 2, 29));
    // IncQuarter adds three months and keeps the day and time.
    EXPECT_EQ(IncQuarter(1, at(2024, 5, 31, 8)), at(2024, 7, 31, 8));
    EXPECT_EQ(IncHalfYear(-1, at(2024, 12, 31)), at(2024, 1, 31));
}

// Keywords are read from the shared SearchDialogIntl texts, so the day keyword is saved first and
// restored before this test ends.
TEST(FormulaToDateTime, TranslatedAndOddKeywords)
{
    TXurSearchDialogIntl& texts = SearchDialogIntl();
    const QString day = texts.text(TXurSearchDialogIntl::DateTimeValueDay);
    const QDateTime now = at(2024, 8, 20, 14);
    QDateTime value;
    texts.setText(TXurSearchDialogIntl::DateTimeValueDay, QStringLiteral("DIA"));
    EXPECT_TRUE(TryFormulaToDateTime(QStringLiteral("dia+1"), value, now));
    EXPECT_EQ(value, at(2024, 8, 21));
    // Input is upper-cased before matching, so a lower-case keyword can never be met.
    texts.setText(TXurSearchDialogIntl::DateTimeValueDay, QStringLiteral("dia")); // lower case never matches
    EXPECT_FALSE(TryFormulaToDateTime(QStringLiteral("dia"), value, now));
    texts.setText(TXurSearchDialogIntl::DateTimeValueDay, day);
    int offset = 9;
    // An empty keyword matches a bare signed offset and stores it, -3 here.
    EXPECT_TRUE(MatchFormulaKeyword(QString(), QStringLiteral("-3"), offset));
    EXPECT_EQ(offset, -3);
    // RDAY does not begin with DAY, so there is no match; DAYX begins with DAY but its rest is no
    // offset, so it raises.
    EXPECT_FALSE(MatchFormulaKeyword(QStringLiteral("DAY"), QStringLiteral("RDAY"), offset));
    EXPECT_THROW(MatchFormulaKeyword(QStringLiteral("DAY"), QStringLiteral("DAYX"), offset), EXurSearchDialogException);
}

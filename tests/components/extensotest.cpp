/*
 * Tests routines that write amounts in Portuguese words in reais. ExtensoCentena writes one group
 * of up to three digits. ExtensoValor writes a whole amount with cents. FormataExtenso spreads the
 * words, optionally after the figure, over four lines of a fixed width padded with a fill string.
 * FormataExtenso gets its words through the ExtensoValorProc variable, so one test replaces it and
 * then restores it. Most tests are tables of input and expected text that report the input when
 * they fail.
 */
#include "components/extensos.h"
#include "components/extensovalorproc.h"
#include "components/formataextenso.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// kind chooses between amount and date wording. With the date kind, and in the row using kind 7,
// the digit 1 reads "Primeiro" instead of "Hum".
struct CentenaCase {
    const char* digits;
    quint8 kind;
    const char* words;
};

TEST(ExtensoCentena, WordsOfAGroup)
{
    // Leading zeros are skipped ("019" reads "Dezenove"). All zeros or an empty string give empty
    // text. Digits past the third are ignored, so "1234" reads as 123.
    const CentenaCase cases[] = {
        {"100", cTipoExtensoValor, "Cem"},
        {"101", cTipoExtensoValor, "Cento e Hum"},
        {"110", cTipoExtensoValor, "Cento e Dez"},
        {"111", cTipoExtensoValor, "Cento e Onze"},
        {"121", cTipoExtensoValor, "Cento e Vinte e Hum"},
        {"200", cTipoExtensoValor, "Duzentos"},
        {"999", cTipoExtensoValor, "Novecentos e Noventa e Nove"},
        {"019", cTipoExtensoValor, "Dezenove"},
        {"15", cTipoExtensoValor, "Quinze"},
        {"10", cTipoExtensoValor, "Dez"},
        {"3", cTipoExtensoValor, "Tres"},
        {"1", cTipoExtensoValor, "Hum"},
        {"1", cTipoExtensoData, "Primeiro"},
        {"001", 7, "Primeiro"},
        {"21", cTipoExtensoData, "Vinte e Hum"},
        {"101", cTipoExtensoData, "Cento e Hum"},
        {"000", cTipoExtensoValor, ""},
        {"", cTipoExtensoValor, ""},
        {"1234", cTipoExtensoValor, "Cento e Vinte e Tres"}, // only the first three digits count
        {"12345x", cTipoExtensoValor, "Cento e Vinte e Tres"},
    };
    for (const CentenaCase& c : cases)
        EXPECT_EQ(ExtensoCentena(QString::fromUtf8(c.digits), c.kind), QString::fromUtf8(c.words))
            << c.digits << " kind " << int(c.kind);
}

TEST(ExtensoCentena, NonDigitAmongTheFirstThreeIsAConversionError)
{
    // Each string has a non-digit within its first three characters: a letter, a space, a sign, a
    // dot or digits of another script. Each must throw rather than count as zero.
    for (const char* digits : {"1a2", " 12", "-12", "1x", "+5", "12.", "١٢٣"})
        EXPECT_THROW(ExtensoCentena(QString::fromUtf8(digits), cTipoExtensoValor), EConvertError) << digits;
}

struct ValorCase {
    double value;
    const char* words;
};

TEST(ExtensoValor, AmountsInWords)
{
    // Amounts are rounded to the cent before the words are built: 0.005 becomes one cent and 2.999
    // becomes three reais. Groups are joined by commas, and a million or billion with nothing
    // below it takes "de Reais".
    const ValorCase cases[] = {
        {0, ""},
        {-5, ""},
        {0.004, ""}, // rounds to no cent at all
        {1, "Hum Real"},
        {2, "Dois Reais"},
        {100, "Cem Reais"},
        {0.01, "Hum Centavo"},
        {0.5, "Cinquenta Centavos"},
        {0.005, "Hum Centavo"},
        {2.999, "Tres Reais"},
        {15.11, "Quinze Reais, Onze Centavos"},
        {1000, "Hum Mil Reais"},
        {1001, "Hum Mil, Hum Real"},
        {1234.56, "Hum Mil, Duzentos e Trinta e Quatro Reais, Cinquenta e Seis Centavos"},
        {1000000, "Hum Milhão de Reais"},
        {2000000, "Dois Milhões de Reais"},
        {1000001, "Hum Milhão, Hum Real"},
        {1001000, "Hum Milhão, Hum Mil Reais"},
        {1000000.50, "Hum Milhão de Reais, Cinquenta Centavos"},
        {1000000000, "Hum Bilhão de Reais"},
        {3000000000.10, "Tres Bilhões de Reais, Dez Centavos"},
        {999999999999.99, "Novecentos e Noventa e Nove Bilhões, Novecentos e Noventa e Nove Milhões, "
                          "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais, "
                          "Noventa e Nove Centavos"},
        // A trillion or more has no words here (rounding up to it included).
        {1e12, ""},
        {999999999999.999, ""},
        {1e300, ""},
        {std::numeric_limits<double>::infinity(), ""},
        {std::nan(""), ""},
    };
    // std::fixed prints the failing value without an exponent, so cents stay visible.
    for (const ValorCase& c : cases)
        EXPECT_EQ(ExtensoValor(c.value), QString::fromUtf8(c.words)) << std::fixed << c.value;
}

TEST(ExtensoValor, IsWhatTheFormatterCallsFromProgramStart)
{
    // The assertion stops the test before an empty variable could be called.
    ASSERT_TRUE(bool(ExtensoValorProc));
    EXPECT_EQ(ExtensoValorProc(2), QStringLiteral("Dois Reais"));
}

struct Lines {
    QString l1, l2, l3, l4;
};

// Collects the four output parameters of FormataExtenso into one value, so a test can compare them
// line by line.
Lines formata(qint32 width, double value, const QString& fill, bool withFigure)
{
    Lines l;
    FormataExtenso(width, value, fill, withFigure, l.l1, l.l2, l.l3, l.l4);
    return l;
}

TEST(FormataExtenso, ShortAmountFillsTheOtherLines)
{
    const Lines l = formata(10, 2, QStringLiteral("*"), false);
    EXPECT_EQ(l.l1, QStringLiteral("Dois Reais"));
    for (const QString& line : {l.l2, l.l3, l.l4})
        EXPECT_EQ(line, QStringLiteral("**********"));
}

TEST(FormataExtenso, ZeroGivesPureFillOrTheFigureWithEmptyParentheses)
{
    const QString fill65 = QString(65, QLatin1Char('-'));
    const Lines plain = formata(0, 0, QStringLiteral("-"), false); // width 0 means 65
    for (const QString& line : {plain.l1, plain.l2, plain.l3, plain.l4})
        EXPECT_EQ(line, fill65);

    const Lines figure = formata(-3, 0, QStringLiteral("-"), true);
    // "R$ 0,00 ()" is 10 characters, so at the 65 that a negative width also gives, 55 fill
    // characters follow.
    EXPECT_EQ(figure.l1, QStringLiteral("R$ 0,00 ()") + QString(55, QLatin1Char('-')));
    EXPECT_EQ(figure.l2, fill65);
}

TEST(FormataExtenso, CutsEveryWidthCharactersAndDropsTextBeyondFourLines)
{
    // The text is cut into pieces of 25 characters with no regard for word breaks. Its 82
    // characters fill three lines and 7 characters of the fourth, which 18 fill characters pad.
    const Lines wide = formata(25, 1234.56, QStringLiteral("#"), true);
    EXPECT_EQ(wide.l1, QStringLiteral("R$ 1.234,56 (Hum Mil, Duz"));
    EXPECT_EQ(wide.l2, QStringLiteral("entos e Trinta e Quatro R"));
    EXPECT_EQ(wide.l3, QStringLiteral("eais, Cinquenta e Seis Ce"));
    EXPECT_EQ(wide.l4, QStringLiteral("ntavos)##################"));

    // At width 10 only the first 40 characters fit. The rest of the amount is lost without any
    // mark.
    const Lines narrow = formata(10, 1234.56, QStringLiteral("#"), true);
    EXPECT_EQ(narrow.l1, QStringLiteral("R$ 1.234,5"));
    EXPECT_EQ(narrow.l2, QStringLiteral("6 (Hum Mil"));
    EXPECT_EQ(narrow.l3, QStringLiteral(", Duzentos"));
    EXPECT_EQ(narrow.l4, QStringLiteral(" e Trinta "));
}

TEST(FormataExtenso, FillIsDoubledToItsRepeatedLength)
{
    // "abc" doubles to 384 characters; a wider line holds no more fill than that.
    const Lines l = formata(500, 2, QStringLiteral("abc"), false);
    EXPECT_EQ(l.l2.size(), 384);
    EXPECT_TRUE(l.l2.startsWith(QStringLiteral("abcabcabc")));
    EXPECT_EQ(l.l1, QStringLiteral("Dois Reais") + l.l2);
    // A fill longer than needed is cut to the width: 7 gives "xyzxyzx".
    EXPECT_EQ(formata(7, 0, QStringLiteral("xyz"), false).l3, QStringLiteral("xyzxyzx"));
}

TEST(FormataExtenso, EmptyFillPadsWithBlanks)
{
    const Lines l = formata(12, 2, QString(), false);
    // An empty fill pads with spaces: "Dois Reais" plus 2 blanks at width 12.
    EXPECT_EQ(l.l1, QStringLiteral("Dois Reais  "));
    EXPECT_EQ(l.l4, QString(12, QLatin1Char(' ')));
}

TEST(FormataExtenso, TakesTheWordsFromTheProcedureVariable)
{
    const TExtensoValorProc saved = ExtensoValorProc;
    ExtensoValorProc = [](double value) { return QStringLiteral("words of %1").arg(value); };
    const Lines l = formata(20, 3, QStringLiteral("."), false);
    // The real procedure is restored before the check, so a failing expectation cannot leave the
    // stub in place for later tests.
    ExtensoValorProc = saved;
    // "%1" of 3 gives "3", so "words of 3" is 10 characters and 10 dots fill the 20.
    EXPECT_EQ(l.l1, QStringLiteral("words of 3.........."));
}

} // namespace

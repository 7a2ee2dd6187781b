/*
 * Checks the report expression engine through RLExpression: each formula is parsed when it is
 * constructed, then evaluate asks the fields callback for every field value, and
 * expressionValueText turns the result into text for comparison. Parse faults come from the
 * constructor as EExpressionError, with a column counted from 1 in the message.
 */
#include "platform/report/rlexpression.h"

#include <gtest/gtest.h>

namespace {
// Field source for the tests. VALOR matches in any case and gives 12.5 without a data set but
// 100.0 with one, so 'Itens.VALOR / 4' yields 25. NOME matches only in upper case, VAZIO gives a
// null QVariant, and any other name throws.
QVariant fields(const QString& dataSet, const QString& field)
{
    if (field.compare(QLatin1String("VALOR"), Qt::CaseInsensitive) == 0)
        return dataSet.isEmpty() ? 12.5 : 100.0;
    if (field == QLatin1String("NOME"))
        return QStringLiteral("Ana");
    if (field == QLatin1String("VAZIO"))
        return QVariant();
    throw EExpressionError(QStringLiteral("Field '%1' not found").arg(field));
}
} // namespace

TEST(Expression, EvaluatesArithmeticFieldsTextsAndFunctions)
{
    struct Case {
        const char* text;
        QString expected;
    };
    // VALOR is 12.5 here, so the If takes 'baixo'. Copy counts from 1 and takes 'bcd'. A null
    // VAZIO added to 1 gives 1.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-VALOR + 2.5", "-10"},
        {"VALOR * 2", "25"},
        {"Itens.VALOR / 4", "25"},
        {"10 div 3 + 10 mod 3", "4"},
        {"'Cliente: ' + NOME", "Cliente: Ana"},
        {"'It''s'", "It's"},
        {"VALOR > 10 and not (NOME = 'Bia')", "True"},
        {"If(VALOR >= 100, 'alto', 'baixo')", "baixo"},
        {"Upper(NOME) + Lower('X') + Copy('abcdef', 2, 3)", "ANAxbcd"},
        {"Round(2.345, 2) * 100", "235"},
        {"Length(Trim('  ab  '))", "2"},
        {"VAZIO + 1", "1"},
        {"FormatFloat('#,##0.00', 1234.5)", "1.234,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expressionValueText(RLExpression(QString::fromUtf8(c.text)).evaluate(fields)), c.expected);
    }
}

TEST(Expression, ListsTheFieldsItReads)
{
    // The lower-case 'valor' repeats VALOR and is not listed again. Names keep the order of their
    // first use and keep their data-set prefix.
    EXPECT_EQ(RLExpression(QStringLiteral("VALOR * Itens.QTD + valor")).fieldNames(),
              QStringList({QStringLiteral("VALOR"), QStringLiteral("Itens.QTD")}));
}

TEST(Expression, ErrorsGiveTheColumn)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // A formula that ends early reports the column one past its last character, so '1 +' gives
    // column 4 and '(1 + 2' gives column 7.
    const Case cases[] = {
        {"", "Column 1: the formula is empty"},
        {"1 +", "Column 4: the formula ends early"},
        {"(1 + 2", "Column 7: ')' expected"},
        {"'aberto", "Column 1: the text is not closed with a quote"},
        {"1 # 2", "Column 3: unexpected character '#'"},
        {"Foo(1)", "Column 1: unknown function 'Foo'"},
        {"Copy('a', 1)", "Column 1: Copy takes 3 argument(s), not 2"},
        {"1 2", "Column 3: unexpected '2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            RLExpression expression{QString::fromUtf8(c.text)};
            ADD_FAILURE() << "parsed";
        } catch (const EExpressionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // Run-time faults carry the column too.
    EXPECT_THROW(RLExpression(QStringLiteral("VALOR / 0")).evaluate(fields), EExpressionError);
    EXPECT_THROW(RLExpression(QStringLiteral("NOME * 2")).evaluate(fields), EExpressionError);
}

TEST(Expression, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // Ten thousand nested parentheses, or ten thousand prefix minus signs, must be refused by the
    // parser with an error rather than recursing until the stack runs out.
    const QString deep = QString(10000, u'(') + u'1' + QString(10000, u')');
    EXPECT_THROW(RLExpression{deep}, EExpressionError);
    const QString negations = QString(10000, u'-') + u'1';
    EXPECT_THROW(RLExpression{negations}, EExpressionError);
}

/*
 * Spells amounts in Portuguese words. ExtensoCentena turns one three-digit group into text using
 * four digit-indexed tables. ExtensoValor formats the amount as fixed-width digits and cuts it
 * into billion, million, thousand, unit and cent groups. It then spells each nonzero group and
 * joins them with commas, adding each group's name and the currency word.
 */
#include "components/extensos.h"

#include "platform/base/errors.h"
#include "platform/base/formatsettings.h"

#include <array>
#include <cmath>

namespace {

using Words = std::array<const char*, 10>; // indexed by the digit; 0 is unused

constexpr Words kUnits = {"", "Hum", "Dois", "Tres", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
constexpr Words kTens = {"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                         "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
constexpr Words kTeens = {"",       "Onze",      "Doze",      "Treze",   "Quatorze",
                          "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
constexpr Words kHundreds = {"",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
                             "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};

// Texts are short strings: nothing a routine here returns is longer. The longest amount in words
// is far below it; the limit only bounds what a script hands in.
constexpr int kShortStringLength = 255;

// The amount as twelve integer digits, the decimal separator and two decimals: the groups are cut
// from it by position.
constexpr int kAmountTextLength = 15;

// A character outside '0' to '9', such as a minus sign or a space, throws EConvertError instead of
// indexing the tables with a wrong digit.
int digitValue(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    return c.unicode() - '0';
}

QString word(const Words& table, int digit)
{
    return QString::fromUtf8(table[digit]);
}

} // namespace

QString ExtensoCentena(const QString& Digits, quint8 Kind)
{
    // Short input is left-padded with zeros, so "7" is read as "007"; longer input is read by its
    // first three characters only.
    const QString digits = Digits.left(kShortStringLength).rightJustified(3, QLatin1Char('0'));
    const int a = digitValue(digits.at(0));
    const int b = digitValue(digits.at(1));
    const int c = digitValue(digits.at(2));

    QString text;
    // Example: "100" gives "Cem" while "101" gives "Cento e Hum". A tens digit of 1 with a nonzero
    // unit takes the teens table, so "115" is "Cento e Quinze" and the unit step is skipped.
    if (a > 0)
        text += (a == 1 && b == 0 && c == 0) ? QStringLiteral("Cem") : word(kHundreds, a);
    if (b > 0) {
        if (a > 0)
            text += QStringLiteral(" e ");
        text += (b == 1 && c > 0) ? word(kTeens, c) : word(kTens, b);
    }
    if (c > 0 && b != 1) {
        if (a > 0 || b > 0)
            text += QStringLiteral(" e ");
        const bool loneOne = a == 0 && b == 0 && c == 1;
        text += (Kind != cTipoExtensoValor && loneOne) ? QStringLiteral("Primeiro") : word(kUnits, c);
    }
    return text;
}

QString ExtensoValor(double Value)
{
    if (!(Value > 0) || !std::isfinite(Value))
        return QString();
    const QString amount = FormatFloat(QStringLiteral("000000000000.00"), Value);
    if (amount.size() != kAmountTextLength)
        return QString(); // a trillion or more: the groups are no longer where they are cut
    const QString billions = amount.mid(0, 3);
    const QString millions = amount.mid(3, 3);
    const QString thousands = amount.mid(6, 3);
    const QString units = amount.mid(9, 3);
    const QString cents = amount.mid(13, 2);
    const QString none = QStringLiteral("000");
    const QString one = QStringLiteral("001");

    QString text;
    auto addGroup = [&text](const QString& group, const QString& name) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += ExtensoCentena(group, cTipoExtensoValor);
        if (!name.isEmpty())
            text += QLatin1Char(' ') + name;
    };
    if (billions != none)
        addGroup(billions, billions == one ? QStringLiteral("Bilhão") : QStringLiteral("Bilhões"));
    if (millions != none)
        addGroup(millions, millions == one ? QStringLiteral("Milhão") : QStringLiteral("Milhões"));
    if (thousands != none)
        addGroup(thousands, QStringLiteral("Mil"));
    if (units != none)
        addGroup(units, QString());
    if (!text.isEmpty()) {
        // The " de" is added only for whole millions or billions: 2000000 gives "Dois Milhões de
        // Reais", but 2001000 gives "Dois Milhões, Hum Mil Reais".
        if (thousands == none && units == none)
            text += QStringLiteral(" de");
        // The singular is chosen by the units group alone, so 1001 gives "Hum Mil, Hum Real".
        text += units == one ? QStringLiteral(" Real") : QStringLiteral(" Reais");
    }
    // Cents follow the currency word after a comma: 1.50 gives "Hum Real, Cinquenta Centavos", and
    // 0.01 alone gives "Hum Centavo" with no Real part.
    if (cents != QLatin1String("00"))
        addGroup(cents, cents == QLatin1String("01") ? QStringLiteral("Centavo") : QStringLiteral("Centavos"));
    return text;
}

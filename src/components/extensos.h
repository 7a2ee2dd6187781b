#pragma once

#include <QString>

// Money amounts and dates in Brazilian Portuguese words, as receipts and cheques print them
// ("Hum Mil, Duzentos e Trinta e Quatro Reais, Cinquenta e Seis Centavos"). The spellings are the
// ones printed reports have always shown ("Hum", "Tres" without an accent) and stay as they are.

// Kinds of ExtensoCentena, also script constants.
constexpr quint8 cTipoExtensoValor = 0; // amounts
constexpr quint8 cTipoExtensoData = 1;  // dates: a lone one reads "Primeiro"

// The words of a group of up to three digits: Digits is padded on the left with "0" to three
// characters and its first three are read; "000" gives an empty text. Throws EConvertError when one
// of those three characters is not a decimal digit.
QString ExtensoCentena(const QString& Digits, quint8 Kind);

// The amount in words with the currency, cents rounded to two places. Empty for 0 or less, for
// amounts that round to less than one cent, and for amounts of a trillion or more, which the words
// (billions at most) cannot say.
QString ExtensoValor(double Value);

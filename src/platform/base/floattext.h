#pragma once

#include "platform/base/valuetype.h"

#include <QByteArray>

#include <optional>
#include <string_view>

// Text forms of the stream's floats, used by the text form of component streams. A value goes
// to text and back with the same bits:
// - a value that is exactly a double is written with the fewest digits that give it back
//   ("0.1", "1.5E20", "123.0"), never more than 17 significant digits;
// - any other extended value is written with 18 to 21 significant digits in exponent form.
// Reading counts the significant digits (leading zeros excluded): up to 17 mean "the nearest
// double", more mean "the nearest extended". Text written by hand with few digits thus gives
// the same value a double property would hold.
QByteArray extendedToText(const Extended80& value);
QByteArray doubleToText(double value);
QByteArray singleToText(float value);

// nullopt for text that is not a number or lies outside the type's range.
std::optional<Extended80> extendedFromText(std::string_view text);
std::optional<double> doubleFromText(std::string_view text);
std::optional<float> singleFromText(std::string_view text);

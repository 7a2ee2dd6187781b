#pragma once

#include <QDateTime>

namespace Script {

// Script date-times are days since 1899-12-30 with the time of day as the fraction.
double toScriptDateTime(const QDateTime& value);
double toScriptDate(const QDate& value);
QDateTime fromScriptDateTime(double days);
QDate dateOf(double days);
QTime timeOf(double days);

} // namespace Script

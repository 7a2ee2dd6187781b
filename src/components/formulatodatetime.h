#pragma once

#include "platform/base/formatsettings.h"

#include <QDateTime>
#include <QString>

// Date formulas of the search criteria: a keyword of the text object (DAY, RMONTH, ...) with an
// optional signed whole offset ("DAY-1" is yesterday at midnight), NOW, or a date in the user's
// short date format. Values are wall-clock moments: they are kept as QDateTime in UTC so that
// adding hours or days never consults a time zone; `now` is the present wall-clock moment.

// True when Text begins with Keyword; Offset is 0 when Text is exactly Keyword, else the rest read
// as a signed integer. A rest that is no integer raises EXurSearchDialogException.
bool MatchFormulaKeyword(const QString& keyword, const QString& text, int& offset);

// Evaluates Text; false when it is neither a formula nor a date.
bool TryFormulaToDateTime(const QString& text, QDateTime& value, const QDateTime& now = QDateTime::currentDateTime(),
                          const TFormatSettings& settings = FormatSettings());
// The same, raising EXurSearchDialogException ("Invalid datetime formula value") when invalid.
QDateTime FormulaToDateTime(const QString& text, const QDateTime& now = QDateTime::currentDateTime(),
                            const TFormatSettings& settings = FormatSettings());

QDateTime StartOfMinute(const QDateTime& value);
QDateTime StartOfHour(const QDateTime& value);
// The first day of the value's quarter at 00:00.
QDateTime StartOfQuarter(const QDateTime& value);
// The value moved to the first month of its quarter (half-year), plus 3N (6N) months; the time is
// kept, and a day the target month lacks becomes its last day.
QDateTime IncQuarter(int n, const QDateTime& value);
QDateTime IncHalfYear(int n, const QDateTime& value);

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// How values become text and text becomes values when no field-level format applies: the field
// classes' AsString and Text, filters comparing a date with a quoted literal, and the display
// formats. Formats use the historic pattern letters ("dd/mm/yyyy hh:nn:ss", "#,##0.00").
// The defaults are those of the product's home locale (Brazilian Portuguese); the application may
// replace them at start-up. Main thread only.
struct TFormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    // Shown before money amounts of currency fields.
    QString currencyString = QStringLiteral("R$");
    // Month and day names.
    QLocale locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
};

TFormatSettings& FormatSettings();

// Formats a number with a pattern of up to three sections (positive;negative;zero) of '0' and '#'
// digit places, one '.' decimal point, ',' for thousands grouping, "E+00" exponents and quoted
// literals. An empty pattern gives the shortest general form (15 significant digits).
QString FormatFloat(const QString& format, double value, const TFormatSettings& settings = FormatSettings());
// Formats a date and time with the historic pattern letters (d, m, y, h, n, s, z, am/pm, c, t,
// quoted literals; "m" right after an hour means minutes). An empty pattern gives "c".
QString FormatDateTime(const QString& format, const QDateTime& value,
                       const TFormatSettings& settings = FormatSettings());

// The same on a date and a time of day, for values that are no moment in local time (a date
// column, a time column): building a QDateTime for them would consult the time zone.
QString formatDateParts(const QString& format, const QDate& date, const QTime& time,
                        const TFormatSettings& settings = FormatSettings());

// Text forms used by AsString: the general float form with the decimal separator, the short date,
// the long time, and both.
QString FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
QString DateToStr(const QDate& value, const TFormatSettings& settings = FormatSettings());
QString TimeToStr(const QTime& value, const TFormatSettings& settings = FormatSettings());
QString DateTimeToStr(const QDateTime& value, const TFormatSettings& settings = FormatSettings());

// Parsers for the forms above; they also take ISO dates ("2024-01-31", "2024-01-31T10:00:00") and a
// '.' decimal point when the text holds no decimal separator. std::nullopt when the text is no value.
std::optional<double> StrToFloat(const QString& text, const TFormatSettings& settings = FormatSettings());
std::optional<QDate> StrToDate(const QString& text, const TFormatSettings& settings = FormatSettings());
std::optional<QTime> StrToTime(const QString& text, const TFormatSettings& settings = FormatSettings());
std::optional<QDateTime> StrToDateTime(const QString& text, const TFormatSettings& settings = FormatSettings());
// The same as a date and a time of day, without making a local QDateTime (which consults the time
// zone on every construction): what fields that store a date or a time alone need.
std::optional<std::pair<QDate, QTime>> StrToDateTimeParts(const QString& text,
                                                          const TFormatSettings& settings = FormatSettings());

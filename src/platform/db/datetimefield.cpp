/*
 * Converts values between Qt date and time types, text and the serial day count whose day 0 is
 * kSerialEpoch, for the date-time field and its date-only and time-only subclasses. convertValue
 * turns any assigned value into a date and time, then the virtual store keeps the date, the time
 * or both. textOf splits a stored value back into date and time and lets plainText choose the
 * parts to show, unless DisplayFormat is set for display text.
 */
#include "platform/db/datetimefield.h"

#include "platform/base/formatsettings.h"

#include <cmath>

namespace {
const QDate kSerialEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
}

double dateTimeToSerial(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    // Days and fraction are split because a serial before the epoch is negative: the day before
    // the epoch at 06:00 gives days -1 and fraction 0.25, so the serial is -1.25.
    const qint64 days = kSerialEpoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / kMsecPerDay;
    // Before the epoch the fraction still counts forward in the day, as the serial form has it.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime serialToDateTime(double serial)
{
    // Truncating toward zero undoes the encoding: -1.25 gives whole -1 and fraction 0.25, the day
    // before the epoch at 06:00; 2.5 gives two days after the epoch at 12:00.
    const double whole = std::trunc(serial);
    const double fraction = std::abs(serial - whole);
    const QDate date = kSerialEpoch.addDays(qint64(whole));
    // Rounding to the millisecond can reach a full day (a fraction of 0.9999999999 gives
    // 86400000), and the modulo folds that to 00:00 of the same date instead of an invalid time.
    return QDateTime(date, QTime(0, 0).addMSecs(int(std::llround(fraction * kMsecPerDay)) % int(kMsecPerDay)));
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftDateTime);
}

QVariant TDateTimeField::convertValue(const QVariant& value) const
{
    QDateTime dt;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        dt = value.toDateTime();
        break;
    case QMetaType::QDate:
        dt = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        // A bare time is placed on the epoch date, so its serial value is the fraction alone.
        dt = QDateTime(kSerialEpoch, value.toTime());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Numbers are serial day counts: 1 means one day after the epoch at midnight.
        dt = serialToDateTime(value.toDouble());
        break;
    default: {
        const QString text = value.toString().trimmed();
        // Blank or whitespace-only text stores null instead of raising.
        if (text.isEmpty())
            return QVariant();
        if (DataType() == Db::ftDate || DataType() == Db::ftTime) {
            // A date or a time alone: no local date and time is made on the way.
            const auto parts = StrToDateTimeParts(text);
            // Both parts must come back valid or the text is refused with a conversion error.
            if (!parts || !parts->first.isValid() || !parts->second.isValid())
                conversionError(text, QStringLiteral("date and time"));
            return store(parts->first, parts->second);
        }
        const auto parsed = StrToDateTime(text);
        if (!parsed)
            conversionError(text, QStringLiteral("date and time"));
        dt = *parsed;
    }
    }
    // Catches an invalid result from any branch, such as an invalid QDate or an assigned QDateTime
    // that was itself invalid.
    if (!dt.isValid())
        conversionError(value.toString(), QStringLiteral("date and time"));
    return DataType() == Db::ftDate || DataType() == Db::ftTime ? store(dt.date(), dt.time()) : QVariant(dt);
}

QString TDateTimeField::plainText(const QDate& date, const QTime& time) const
{
    // Midnight counts as no time, so a value at 00:00 shows the date alone and one at 09:15 has
    // the time appended.
    if (time.isValid() && time != QTime(0, 0))
        return DateToStr(date) + QLatin1Char(' ') + TimeToStr(time);
    return DateToStr(date);
}

QString TDateTimeField::textOf(const QVariant& value, bool display) const
{
    if (value.isNull())
        return QString();
    // These defaults give a bare date a midnight time and a bare time the epoch date, so plainText
    // drops the zero time and a time field drops the date.
    QDate date = kSerialEpoch;
    QTime time(0, 0);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QTime:
        time = value.toTime();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        date = dt.date();
        time = dt.time();
        break;
    }
    default: {
        const auto parsed = StrToDateTime(value.toString());
        // Text that is not a date and time is shown as it stands rather than raising.
        if (!parsed)
            return value.toString();
        date = parsed->date();
        time = parsed->time();
    }
    }
    // Only display text uses DisplayFormat; Text always takes the plain form.
    if (display && !m_displayFormat.isEmpty())
        return formatDateParts(m_displayFormat, date, time);
    return plainText(date, time);
}

double TDateTimeField::AsFloat() const
{
    // Null reads as 0.0, the same number as the epoch at midnight.
    return IsNull() ? 0.0 : dateTimeToSerial(AsDateTime());
}

void TDateTimeField::SetAsFloat(double value)
{
    // Goes through SetValue, so a date or time field keeps only its own part of the converted
    // value.
    SetValue(serialToDateTime(value));
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner)
{
    setDataType(Db::ftDate);
}

QString TDateField::plainText(const QDate& date, const QTime&) const
{
    return DateToStr(date);
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner)
{
    setDataType(Db::ftTime);
}

QString TTimeField::plainText(const QDate&, const QTime& time) const
{
    return TimeToStr(time);
}

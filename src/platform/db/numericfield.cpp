/*
 * Converts values assigned to number fields and turns stored values into display or edit text.
 * TNumericField holds the shared helpers. The integer classes send every input through toInteger
 * and then check it against m_lowest and m_highest, which the 16-bit subclasses narrow in their
 * constructors. The float classes parse text with the format settings and check MinValue and
 * MaxValue.
 */
#include "platform/db/numericfield.h"

#include "platform/db/databaseerror.h"
#include "platform/base/formatsettings.h"

#include <cmath>

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {}

double TNumericField::parseNumber(const QString& text, const QString& kind) const
{
    // An empty optional means the text is no number; the value is read only after that check.
    const auto d = StrToFloat(text);
    if (!d)
        conversionError(text, kind);
    return *d;
}

std::optional<qint64> TNumericField::toInteger(const QVariant& value, qint64 low, qint64 high) const
{
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        // QString::toLongLong accepts no decimal point, so the text '12.5' raises here, while a
        // double 12.5 is rounded below.
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            conversionError(text, QStringLiteral("integer"));
        return v;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Beyond this a double holds no exact integer, and llround would overflow.
        constexpr double kLargestRounded = 9.2e18;
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::abs(d) > kLargestRounded)
            rangeError(FloatToStr(d), QString::number(low), QString::number(high));
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(d));
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    // Other types, such as int, uint and qlonglong, go through QVariant::toLongLong; a value with
    // no integer form raises.
    default: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            conversionError(value.toString(), QStringLiteral("integer"));
        return v;
    }
    }
}

QString TNumericField::integerText(const QVariant& value, bool display) const
{
    if (value.isNull())
        return QString();
    const QString& format = display ? m_displayFormat : m_editFormat;
    if (!format.isEmpty())
        return FormatFloat(format, value.toDouble());
    return QString::number(value.toLongLong());
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner)
{
    setDataType(Db::ftInteger);
}

QVariant TIntegerField::convertValue(const QVariant& value) const
{
    qint64 low = m_lowest, high = m_highest;
    // Both limits at zero means neither is set. Setting only MaxValue = 50 gives the range 0..50,
    // because MinValue 0 is applied with it.
    if (m_minValue != 0 || m_maxValue != 0) {
        low = std::max<qint64>(low, m_minValue);
        high = std::min<qint64>(high, m_maxValue);
    }
    const std::optional<qint64> v = toInteger(value, low, high);
    if (!v)
        return QVariant();
    // The range is checked after rounding: a Smallint given 70000.4 becomes 70000 and raises here,
    // naming -32768 and 32767.
    if (*v < low || *v > high)
        rangeError(QString::number(*v), QString::number(low), QString::number(high));
    // For every class shown, low and high lie within the 32-bit range, so the value fits qint32.
    return qint32(*v);
}

QString TIntegerField::textOf(const QVariant& value, bool display) const
{
    return integerText(value, display);
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner)
{
    setDataType(Db::ftSmallint);
    m_lowest = -32768;
    m_highest = 32767;
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner)
{
    setDataType(Db::ftWord);
    m_lowest = 0;
    m_highest = 65535;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner)
{
    setDataType(Db::ftAutoInc);
}

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner)
{
    setDataType(Db::ftLargeint);
}

QVariant TLargeintField::convertValue(const QVariant& value) const
{
    // The full 64-bit range is passed, so only toInteger's own limit on floats can raise.
    const std::optional<qint64> v =
        toInteger(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return v ? QVariant(*v) : QVariant();
}

QString TLargeintField::textOf(const QVariant& value, bool display) const
{
    return integerText(value, display);
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner)
{
    setDataType(Db::ftFloat);
}

QVariant TFloatField::convertValue(const QVariant& value) const
{
    double d = 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        d = parseNumber(text, QStringLiteral("floating point"));
    } else {
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            conversionError(value.toString(), QStringLiteral("floating point"));
    }
    if ((m_minValue != 0 || m_maxValue != 0) && (d < m_minValue || d > m_maxValue))
        rangeError(FloatToStr(d), FloatToStr(m_minValue), FloatToStr(m_maxValue));
    return d;
}

QString TFloatField::textOf(const QVariant& value, bool display) const
{
    if (value.isNull())
        return QString();
    bool ok = false;
    double d = value.toDouble(&ok);
    // A value QVariant cannot turn into a double, such as text, is read with StrToFloat; text that
    // still is no number is shown as it stands.
    if (!ok) {
        const auto parsed = StrToFloat(value.toString());
        if (!parsed)
            return value.toString();
        d = *parsed;
    }
    const QString& format = display ? m_displayFormat : m_editFormat;
    if (!format.isEmpty())
        return FormatFloat(format, d);
    // Currency text is used only for display and only when no format is set: -1234.5 becomes '-',
    // the currency string, a space and '1,234.50'.
    if (display && m_currency) {
        const QString amount = FormatFloat(QStringLiteral("#,##0.00"), std::abs(d));
        return (d < 0 ? QStringLiteral("-") : QString()) + FormatSettings().currencyString + QLatin1Char(' ') + amount;
    }
    return FloatToStr(d);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner)
{
    setDataType(Db::ftCurrency);
    m_currency = true;
}

TBCDField::TBCDField(TComponent* AOwner) : TFloatField(AOwner)
{
    setDataType(Db::ftBCD);
    m_size = kDefaultSize;
}

void TBCDField::checkSize(int size) const
{
    // The decimal count may be 0 through kMaxScale, which is 32.
    if (size < 0 || size > kMaxScale)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

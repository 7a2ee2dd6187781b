#include "platform/db/booleanfield.h"

#include "platform/db/databaseerror.h"

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftBoolean);
}

void TBooleanField::SetDisplayValues(const QString& values)
{
    const int semicolon = int(values.indexOf(QLatin1Char(';')));
    if (semicolon < 0 && !values.isEmpty()) {
        m_trueText = values;
        m_falseText.clear();
    } else if (semicolon >= 0) {
        m_trueText = values.left(semicolon);
        m_falseText = values.mid(semicolon + 1);
    } else {
        m_trueText = QStringLiteral("True");
        m_falseText = QStringLiteral("False");
    }
    m_displayValues = values.isEmpty() ? QStringLiteral("True;False") : values;
}

QVariant TBooleanField::convertValue(const QVariant& value) const
{
    if (value.metaType().id() != QMetaType::QString)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    if (!m_trueText.isEmpty() && text.compare(m_trueText, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_falseText.isEmpty() && text.compare(m_falseText, Qt::CaseInsensitive) == 0)
        return false;
    const QString u = text.toUpper();
    if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("S") || u == QLatin1String("1"))
        return true;
    if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("N") || u == QLatin1String("0"))
        return false;
    conversionError(text, QStringLiteral("boolean"));
}

QString TBooleanField::textOf(const QVariant& value, bool) const
{
    if (value.isNull())
        return QString();
    return value.toBool() ? m_trueText : m_falseText;
}

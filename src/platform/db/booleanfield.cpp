/*
 * A true/false field with its own pair of words. SetDisplayValues splits DisplayValues into a true
 * word and a false word. convertValue turns text into a bool by trying those words first and then
 * a fixed list, and textOf shows a stored value through the same words, so text the field accepts
 * is shown the way it is accepted.
 */
#include "platform/db/booleanfield.h"

#include "platform/db/databaseerror.h"

#include <QStringList>

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftBoolean);
}

void TBooleanField::SetDisplayValues(const QString& values)
{
    // The cases below, by example: "Sim;Não" gives the true word "Sim" and the false word "Não".
    // "Yes" (no semicolon) gives true "Yes" and an empty false word. An empty text restores
    // "True"/"False".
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
    // An empty DisplayValues reads back as "True;False", the same as the defaults.
    m_displayValues = values.isEmpty() ? QStringLiteral("True;False") : values;
}

QVariant TBooleanField::convertValue(const QVariant& value) const
{
    // Values that are not text (numbers, bools) are converted with QVariant::toBool.
    if (value.metaType().id() != QMetaType::QString)
        return value.toBool();
    const QString text = value.toString().trimmed();
    // Blank text clears the field instead of being refused.
    if (text.isEmpty())
        return QVariant();
    // An empty word is skipped, so a field set to "Yes" matches the false side only through the
    // fixed list below.
    if (!m_trueText.isEmpty() && text.compare(m_trueText, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_falseText.isEmpty() && text.compare(m_falseText, Qt::CaseInsensitive) == 0)
        return false;
    // The fixed lists compare in upper case: "sim" becomes "SIM" and is read as true.
    const QString u = text.toUpper();
    static const QStringList yes = {QStringLiteral("TRUE"), QStringLiteral("T"), QStringLiteral("S"),
                                    QStringLiteral("SIM"),  QStringLiteral("Y"), QStringLiteral("YES"),
                                    QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("FALSE"), QStringLiteral("F"),   QStringLiteral("N"),
                                   QStringLiteral("NAO"),   QStringLiteral("NÃO"), QStringLiteral("NO"),
                                   QStringLiteral("0")};
    if (yes.contains(u))
        return true;
    if (no.contains(u))
        return false;
    // Text matching no word and no list entry is reported through conversionError.
    conversionError(text, QStringLiteral("boolean"));
}

QString TBooleanField::textOf(const QVariant& value, bool) const
{
    if (value.isNull())
        return QString();
    bool on = value.toBool();
    // A string that convertValue cannot read is shown unchanged rather than raising from a display
    // call.
    if (value.metaType().id() == QMetaType::QString) {
        // A text column holding flags ("S"/"N"): shown through the same words the field accepts.
        try {
            const QVariant converted = convertValue(value);
            if (converted.isNull())
                return QString();
            on = converted.toBool();
        } catch (const EComponentModelError&) {
            return value.toString();
        }
    }
    // With an empty false word (DisplayValues "Yes"), false is shown as empty text.
    return on ? m_trueText : m_falseText;
}

/*
 * Fields holding bounded byte values and list values. TBytesField and TVarBytesField store a
 * QByteArray, take text one byte per character and refuse a value longer than Size. TArrayField
 * shows a list value as its items in parentheses.
 */
#include "platform/db/bytesfield.h"

#include "platform/db/databaseerror.h"

#include <QStringList>

TBytesField::TBytesField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftBytes);
    m_size = kDefaultSize;
}

// Byte fields need at least one byte; array fields accept 0.
void TBytesField::checkSize(int size) const
{
    if (size < 1)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

QVariant TBytesField::convertValue(const QVariant& value) const
{
    // Text is taken one byte per character (Latin-1), the same way TBlobField stores text in
    // binary blobs.
    const QByteArray bytes =
        value.metaType().id() == QMetaType::QString ? value.toString().toLatin1() : value.toByteArray();
    // With a Size of 16, a 17-byte value raises. A Size of 0 or less disables the check.
    if (m_size > 0 && bytes.size() > m_size)
        throw EDatabaseError(QStringLiteral("%1 bytes do not fit field '%2', which holds at most %3")
                                 .arg(bytes.size())
                                 .arg(FieldName())
                                 .arg(m_size));
    return bytes;
}

QString TBytesField::textOf(const QVariant& value, bool) const
{
    // Each byte is shown as one character.
    return value.isNull() ? QString() : QString::fromLatin1(value.toByteArray());
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBytesField(AOwner)
{
    setDataType(Db::ftVarBytes);
}

TArrayField::TArrayField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftArray);
}

void TArrayField::checkSize(int size) const
{
    if (size < 0)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

QString TArrayField::textOf(const QVariant& value, bool) const
{
    if (value.isNull())
        return QString();
    // A list of 1, 2 and 3 is shown as "(1, 2, 3)".
    if (value.canConvert<QVariantList>()) {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts.append(item.toString());
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return value.toString();
}

/*
 * Implements a text field that converts any assigned value to a QString and raises an error when
 * the text is longer than the field's size. The wide variant changes only the data type set by its
 * constructor.
 */
#include "platform/db/stringfield.h"

#include "platform/db/databaseerror.h"
#include "platform/base/formatsettings.h"

TStringField::TStringField(TComponent* AOwner) : TField(AOwner)
{
    setDataType(Db::ftString);
    m_size = kDefaultSize;
}

void TStringField::checkSize(int size) const
{
    // Valid sizes run from 1 to kMaxSize, so 0 and 32768 both raise an error.
    if (size < 1 || size > kMaxSize)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

QVariant TStringField::convertValue(const QVariant& value) const
{
    QString text;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        text = value.toString();
        break;
    case QMetaType::QByteArray:
        text = QString::fromUtf8(value.toByteArray());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = FloatToStr(value.toDouble());
        break;
    case QMetaType::QDate:
        text = DateToStr(value.toDate());
        break;
    case QMetaType::QTime:
        text = TimeToStr(value.toTime());
        break;
    case QMetaType::QDateTime:
        text = DateTimeToStr(value.toDateTime());
        break;
    case QMetaType::Bool:
        // A boolean becomes the word True or False.
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    default:
        // Any other type goes through QVariant::toString.
        text = value.toString();
        break;
    }
    // A size of 0 or less skips the length check. A 25-character text in a field of size 20 raises
    // an error, and the message quotes at most the first 40 characters of the text.
    if (m_size > 0 && text.size() > m_size)
        throw EDatabaseError(QStringLiteral("The text '%1' is %2 characters long; field '%3' holds at most %4")
                                 .arg(text.left(40))
                                 .arg(text.size())
                                 .arg(FieldName())
                                 .arg(m_size));
    return text;
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner)
{
    setDataType(Db::ftWideString);
}

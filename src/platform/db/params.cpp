/*
 * Implements query parameters and their collection. A TParam keeps a name, a value and a data
 * type. The typed setters fill in the data type only while it is still unknown, DefineProperties
 * streams the value, and boundValue converts the value to the Qt type its data type maps to before
 * binding. TParams finds parameters by name, ignoring case, and rebuilds itself from a list of
 * names while keeping the settings of the names that remain.
 */
#include "platform/db/params.h"

#include "platform/base/errors.h"
#include "platform/base/filer.h"
#include "platform/base/reader.h"
#include "platform/base/valuetype.h"
#include "platform/base/writer.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datetimefield.h"
#include "platform/base/formatsettings.h"

#include <QStringList>

TParam::TParam(TCollection* collection) : TCollectionItem(collection) {}

void TParam::SetName(const QString& name)
{
    m_name = name;
    Changed();
}

void TParam::SetValue(const QVariant& value)
{
    // Unlike the typed setters, this leaves the data type as it is.
    m_value = value;
}

void TParam::DefineProperties(TFiler& filer)
{
    TCollectionItem::DefineProperties(filer);
    filer.DefineProperty(
        QStringLiteral("Value"),
        [this](TReader& reader) {
            // Any value kind not listed here raises EReadError naming the parameter.
            switch (reader.NextValue()) {
            case vaNull:
            case vaNil:
                // ReadValue consumes the null marker so the reader stays in step with the stream.
                reader.ReadValue();
                m_value = QVariant();
                break;
            case vaString:
            case vaLString:
            case vaWString:
            case vaUTF8String:
                m_value = reader.ReadString();
                break;
            case vaInt8:
            case vaInt16:
            case vaInt32:
                m_value = reader.ReadInteger();
                break;
            case vaInt64:
                m_value = reader.ReadInt64();
                break;
            case vaFalse:
            case vaTrue:
                m_value = reader.ReadBoolean();
                break;
            case vaExtended:
            case vaSingle:
            case vaCurrency:
                m_value = reader.ReadFloat();
                break;
            case vaDate:
                m_value = serialToDateTime(reader.ReadDate());
                break;
            case vaBinary:
                m_value = reader.ReadBinary();
                break;
            default:
                throw EReadError(
                    QStringLiteral("Parameter %1 has a value of a kind parameters cannot hold").arg(m_name));
            }
        },
        [this](TWriter& writer) {
            // Types without a case, such as QTime or qulonglong, are written as text and read back
            // as strings.
            switch (m_value.metaType().id()) {
            case QMetaType::Bool:
                writer.WriteBoolean(m_value.toBool());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
                writer.WriteInteger(m_value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                writer.WriteFloat(m_value.toDouble());
                break;
            case QMetaType::QDate:
                // A QDate is written as the serial of its midnight, so it reads back as a
                // QDateTime.
                writer.WriteDate(dateTimeToSerial(QDateTime(m_value.toDate(), QTime(0, 0))));
                break;
            case QMetaType::QDateTime:
                writer.WriteDate(dateTimeToSerial(m_value.toDateTime()));
                break;
            case QMetaType::QByteArray:
                writer.WriteBinary(m_value.toByteArray());
                break;
            default:
                writer.WriteString(m_value.toString());
                break;
            }
        },
        !m_value.isNull());
}

QString TParam::AsString() const
{
    if (m_value.isNull())
        return QString();
    switch (m_value.metaType().id()) {
    case QMetaType::Double:
        return FloatToStr(m_value.toDouble());
    case QMetaType::QDate:
        return DateToStr(m_value.toDate());
    case QMetaType::QTime:
        return TimeToStr(m_value.toTime());
    case QMetaType::QDateTime:
        return DateTimeToStr(m_value.toDateTime());
    default:
        return m_value.toString();
    }
}

void TParam::SetAsString(const QString& v)
{
    m_value = v;
    // The data type is set only while it is unknown: AsString after AsInteger leaves ftInteger in
    // place.
    if (m_dataType == Db::ftUnknown)
        m_dataType = Db::ftString;
}

qint32 TParam::AsInteger() const
{
    bool ok = false;
    const qint32 v = m_value.toInt(&ok);
    // A null value gives 0 without raising; a value with no 32-bit integer form, such as 'abc',
    // raises.
    if (!ok && !m_value.isNull())
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value for parameter '%2'").arg(m_value.toString(), m_name));
    return v;
}

void TParam::SetAsInteger(qint32 v)
{
    m_value = v;
    if (m_dataType == Db::ftUnknown)
        m_dataType = Db::ftInteger;
}

double TParam::AsFloat() const
{
    if (m_value.isNull())
        return 0.0;
    if (m_value.metaType().id() == QMetaType::QString) {
        if (const auto d = StrToFloat(m_value.toString()))
            return *d;
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value for parameter '%2'")
                                .arg(m_value.toString(), m_name));
    }
    return m_value.toDouble();
}

void TParam::SetAsFloat(double v)
{
    m_value = v;
    if (m_dataType == Db::ftUnknown)
        m_dataType = Db::ftFloat;
}

QDateTime TParam::AsDateTime() const
{
    switch (m_value.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(m_value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return m_value.toDateTime();
    case QMetaType::QTime:
        // A time alone is placed on a fixed base date.
        return QDateTime(QDate(1899, 12, 30), m_value.toTime());
    default:
        break;
    }
    // Null is checked after the typed cases, so a typed null QDate still takes the first case and
    // gives a QDateTime with an invalid date.
    if (m_value.isNull())
        return QDateTime();
    if (const auto dt = StrToDateTime(m_value.toString()))
        return *dt;
    throw EConvertError(
        QStringLiteral("'%1' is not a valid date and time value for parameter '%2'").arg(m_value.toString(), m_name));
}

void TParam::SetAsDateTime(const QDateTime& v)
{
    m_value = v;
    if (m_dataType == Db::ftUnknown)
        m_dataType = Db::ftDateTime;
}

bool TParam::AsBoolean() const
{
    // By QVariant::toBool, text is false only when it is empty, '0' or 'false' in any case;
    // numbers are false at zero.
    return m_value.toBool();
}

void TParam::SetAsBoolean(bool v)
{
    m_value = v;
    if (m_dataType == Db::ftUnknown)
        m_dataType = Db::ftBoolean;
}

namespace {
// Maps a field type to the Qt type a bound value should have. ftUnknown gives an invalid type,
// which boundValue reads as keeping the value's own type; unlisted types become QString.
QMetaType metaTypeFor(Db::TFieldType type)
{
    using namespace Db;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return QMetaType::fromType<int>();
    case ftLargeint:
    case ftLongWord:
        return QMetaType::fromType<qlonglong>();
    case ftBoolean:
        return QMetaType::fromType<bool>();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return QMetaType::fromType<double>();
    case ftDate:
        return QMetaType::fromType<QDate>();
    case ftTime:
        return QMetaType::fromType<QTime>();
    case ftDateTime:
    case ftTimeStamp:
        return QMetaType::fromType<QDateTime>();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftTypedBinary:
        return QMetaType::fromType<QByteArray>();
    case ftUnknown:
        return QMetaType();
    default:
        return QMetaType::fromType<QString>();
    }
}
} // namespace

QVariant TParam::boundValue() const
{
    const QMetaType target = metaTypeFor(m_dataType);
    // A null is sent as a null of the target type, so the binding still carries a type; with an
    // unknown data type it becomes a null string.
    if (m_value.isNull())
        return target.isValid() ? QVariant(target) : QVariant(QMetaType::fromType<QString>());
    if (!target.isValid() || m_value.metaType() == target)
        return m_value;
    // Text typed into a parameter dialog is read with the format settings.
    if (m_value.metaType().id() == QMetaType::QString) {
        const QString text = m_value.toString();
        std::optional<QVariant> converted;
        // Only number, date, time and date-time targets parse text with the format settings; text
        // they cannot read, and other targets, go on to QVariant::convert.
        switch (target.id()) {
        case QMetaType::Double:
            if (const auto d = StrToFloat(text))
                converted = *d;
            break;
        case QMetaType::QDate:
            if (const auto d = StrToDate(text))
                converted = *d;
            break;
        case QMetaType::QTime:
            if (const auto t = StrToTime(text))
                converted = *t;
            break;
        case QMetaType::QDateTime:
            if (const auto dt = StrToDateTime(text))
                converted = *dt;
            break;
        default:
            break;
        }
        if (converted)
            return *converted;
    }
    QVariant copy = m_value;
    // A double bound as a date-time is taken as a serial date rather than converted by QVariant.
    if (target.id() == QMetaType::QDateTime && copy.metaType().id() == QMetaType::Double)
        return serialToDateTime(copy.toDouble());
    // convert works on a copy, so the stored value stays unchanged when it fails.
    if (!copy.convert(target))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for parameter '%3'")
                                .arg(m_value.toString(), Db::fieldTypeName(m_dataType), m_name));
    return copy;
}

TParams::TParams(QObject* owner) : TCollection(&TParam::staticMetaObject, owner) {}

TParam* TParams::CreateParam(Db::TFieldType dataType, const QString& name, Db::TParamType paramType)
{
    // The collection is built with TParam's meta-object, so Add returns a TParam.
    auto* p = static_cast<TParam*>(Add());
    p->SetName(name);
    p->SetDataType(dataType);
    p->SetParamType(paramType);
    return p;
}

TParam* TParams::FindParam(const QString& name) const
{
    for (TCollectionItem* item : items()) {
        auto* p = static_cast<TParam*>(item);
        // Names compare ignoring case and the first match wins: 'ID' finds a parameter named 'id'.
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    if (TParam* p = FindParam(name))
        return p;
    // Does the same lookup as FindParam but raises where FindParam returns nullptr.
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TParams::setNames(const QStringList& names)
{
    BeginUpdate();
    // Parameters whose names stay keep their settings; the order follows the text.
    QList<TParam*> kept;
    for (const QString& name : names) {
        TParam* p = FindParam(name);
        // A name repeated in the list keeps one parameter: the names a, b, a give two parameters,
        // a then b.
        if (p && kept.contains(p))
            continue;
        if (!p)
            p = CreateParam(Db::ftUnknown, name, Db::ptUnknown);
        kept.append(p);
    }
    // Deleting from the end keeps the indexes still to be visited valid.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!kept.contains(Items(i)))
            Delete(i);
    }
    // Calling SetIndex in list order moves the kept parameters into the order of the names.
    for (int i = 0; i < kept.size(); ++i)
        kept.at(i)->SetIndex(i);
    EndUpdate();
}

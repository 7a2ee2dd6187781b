/*
 * Converts between a TDataPacket (a field list plus rows of QVariant values) and its XML text.
 * read first refuses the historic binary layout and content that does not start like XML, then
 * decodes the text and walks DATAPACKET, FIELDS/FIELD and ROWDATA/ROW. It turns each FIELD's
 * fieldtype, SUBTYPE and WIDTH into a field type through fieldTypeOf, and each ROW attribute into
 * a value through parseValue or as plain text. toXml goes the other way through xmlTypeOf and
 * formatValue, so the tag pairs and text formats of the two directions have to stay matched. Every
 * failure of read raises EDataPacketError naming the source, and most also name the line.
 */
#include "platform/db/datapacket.h"

#include "platform/db/databaseerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The first bytes of a packet in the historic binary layout.
const char kBinarySignature[] = "\x96\x19\xE0\xBD";

// The XML form of one field type. fieldType and subType become the FIELD attributes. width sends
// the size to WIDTH, multiplied by widthFactor, and decimals sends it to DECIMALS. An empty
// fieldType marks a type with no XML form.
struct XmlType {
    QString fieldType;
    QString subType;
    bool width = false;    // WIDTH carries the size
    int widthFactor = 1;   // wide strings count bytes
    bool decimals = false; // DECIMALS carries the size
};

XmlType xmlTypeOf(Db::TFieldType type)
{
    using namespace Db;
    // Several types share a tag pair, so a packet read back gets the type fieldTypeOf picks for
    // that pair. For example, ftShortint returns as ftSmallint, ftByte as ftWord, ftLongWord as
    // ftLargeint, ftSingle and ftExtended as ftFloat, ftFMTBcd as ftBCD, ftTimeStamp as
    // ftDateTime, ftOraBlob and ftTypedBinary as ftBlob, and ftOraClob as ftMemo.
    switch (type) {
    case ftString:
        return {QStringLiteral("string"), {}, true};
    case ftFixedChar:
        return {QStringLiteral("string"), QStringLiteral("FixedChar"), true};
    case ftGuid:
        return {QStringLiteral("string"), QStringLiteral("Guid"), true};
    case ftWideString:
    case ftFixedWideChar:
        // Wide strings count two bytes per character in WIDTH: size 30 is written as WIDTH 60 and
        // read back as 60 / 2 = 30.
        return {QStringLiteral("string.uni"), {}, true, 2};
    case ftSmallint:
    case ftShortint:
        return {QStringLiteral("i2")};
    case ftInteger:
        return {QStringLiteral("i4")};
    case ftAutoInc:
        return {QStringLiteral("i4"), QStringLiteral("Autoinc")};
    case ftWord:
    case ftByte:
        return {QStringLiteral("ui2")};
    case ftLargeint:
    case ftLongWord:
        return {QStringLiteral("i8")};
    case ftBoolean:
        return {QStringLiteral("boolean")};
    case ftFloat:
    case ftExtended:
    case ftSingle:
        return {QStringLiteral("r8")};
    case ftCurrency:
        return {QStringLiteral("r8"), QStringLiteral("Money")};
    case ftBCD:
    case ftFMTBcd:
        // BCD puts its size in DECIMALS; toXml adds a fixed WIDTH of 32 beside it.
        return {QStringLiteral("fixed"), {}, false, 1, true};
    case ftDate:
        return {QStringLiteral("date")};
    case ftTime:
        return {QStringLiteral("time")};
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return {QStringLiteral("dateTime")};
    case ftBytes:
        // ftBytes, ftVarBytes and ftBlob share the bin.hex tag. Only the byte kinds carry WIDTH,
        // and only ftVarBytes and ftBlob carry the Binary subtype, which is enough for fieldTypeOf
        // to tell the three apart.
        return {QStringLiteral("bin.hex"), {}, true};
    case ftVarBytes:
        return {QStringLiteral("bin.hex"), QStringLiteral("Binary"), true};
    case ftBlob:
    case ftOraBlob:
    case ftTypedBinary:
        return {QStringLiteral("bin.hex"), QStringLiteral("Binary")};
    case ftMemo:
    case ftOraClob:
        return {QStringLiteral("bin.hex"), QStringLiteral("Text")};
    case ftWideMemo:
        return {QStringLiteral("bin.hex"), QStringLiteral("WideText")};
    case ftFmtMemo:
        return {QStringLiteral("bin.hex"), QStringLiteral("Formatted")};
    case ftGraphic:
        return {QStringLiteral("bin.hex"), QStringLiteral("Graphics")};
    // Types not listed get an empty fieldType, and toXml refuses a field of such a type.
    default:
        return {};
    }
}

// The field type of a FIELD element; ftUnknown for a combination this layer does not know.
Db::TFieldType fieldTypeOf(const QString& fieldType, const QString& subType, bool hasWidth)
{
    using namespace Db;
    // Tags and subtypes are compared in lower case, so "dateTime" and "DATETIME" match alike. Some
    // tags accepted here are never written by toXml (i1, ui1, ui4, ui8, r4, fixedfmt,
    // SQLdateTime).
    const QString t = fieldType.toLower();
    const QString s = subType.toLower();
    if (t == QLatin1String("string")) {
        if (s == QLatin1String("fixedchar"))
            return ftFixedChar;
        if (s == QLatin1String("guid"))
            return ftGuid;
        return ftString;
    }
    if (t == QLatin1String("string.uni"))
        return ftWideString;
    if (t == QLatin1String("i1") || t == QLatin1String("i2"))
        return ftSmallint;
    if (t == QLatin1String("i4"))
        return s == QLatin1String("autoinc") ? ftAutoInc : ftInteger;
    if (t == QLatin1String("ui1") || t == QLatin1String("ui2"))
        return ftWord;
    if (t == QLatin1String("i8") || t == QLatin1String("ui4") || t == QLatin1String("ui8"))
        return ftLargeint;
    if (t == QLatin1String("boolean"))
        return ftBoolean;
    if (t == QLatin1String("r8") || t == QLatin1String("r4"))
        return s == QLatin1String("money") ? ftCurrency : ftFloat;
    if (t == QLatin1String("fixed") || t == QLatin1String("fixedfmt"))
        return ftBCD;
    if (t == QLatin1String("date"))
        return ftDate;
    if (t == QLatin1String("time"))
        return ftTime;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return ftDateTime;
    if (t == QLatin1String("bin.hex")) {
        if (s == QLatin1String("text"))
            return ftMemo;
        if (s == QLatin1String("widetext"))
            return ftWideMemo;
        if (s == QLatin1String("formatted"))
            return ftFmtMemo;
        if (s == QLatin1String("graphics"))
            return ftGraphic;
        // The Binary subtype means ftVarBytes with a WIDTH and ftBlob without one; no subtype
        // means ftBytes with a WIDTH and ftBlob without one.
        if (s == QLatin1String("binary"))
            return hasWidth ? ftVarBytes : ftBlob;
        if (s.isEmpty())
            return hasWidth ? ftBytes : ftBlob;
    }
    // Any other tag, or bin.hex with an unlisted subtype, gives ftUnknown, and read then refuses
    // the field.
    return ftUnknown;
}

// Text blobs have a bin.hex tag, but their values go into attributes as plain text, not hex.
bool isTextBlob(Db::TFieldType type)
{
    return type == Db::ftMemo || type == Db::ftWideMemo || type == Db::ftFmtMemo || type == Db::ftOraClob;
}

// Writes one value in the text form parseValue reads back for the same type; read recovers such a
// value exactly, except for the cases below. Null values never reach this function, because toXml
// leaves their attribute out.
QString formatValue(const QVariant& v, Db::TFieldType type)
{
    using namespace Db;
    switch (type) {
    case ftBoolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        // The shortest form that reads back exactly is used: 0.1 is written "0.1", and
        // parseValue's C-locale reading gives the same double. The user's locale has no effect on
        // either side.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ftDate: {
        // A date-time value in a date field keeps only its date part.
        const QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.toString(QStringLiteral("yyyyMMdd"));
    }
    case ftTime: {
        const QTime t = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        // zzz is three millisecond digits with no separator: 13:45:07 and 123 ms give
        // "13:45:07123", which parseValue splits after the eighth character.
        return t.toString(QStringLiteral("hh:mm:sszzz"));
    }
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: {
        // A plain date in a date-time field is written as midnight of that date.
        const QDateTime dt =
            v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        // The layout is eight date digits, "T", eight time characters and three millisecond
        // digits; parseValue reads from the same positions.
        return dt.toString(QStringLiteral("yyyyMMddThh:mm:sszzz"));
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftOraBlob:
    case ftTypedBinary:
    case ftGraphic: {
        // A QString in a binary field is taken one byte per character before hex encoding, so the
        // bytes 0x0A and 0xFF become "0AFF".
        const QByteArray bytes = v.metaType().id() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray();
        return QString::fromLatin1(bytes.toHex().toUpper());
    }
    default:
        // Strings, integers and text blobs: bytes are shown as UTF-8 and anything else through
        // QVariant::toString.
        if (v.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
}

// Reads one ROW attribute; std::nullopt when the text is no value of the type.
std::optional<QVariant> parseValue(const QString& text, Db::TFieldType type)
{
    using namespace Db;
    // ok is cleared only by a failed number conversion.
    bool ok = true;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord: {
        // ftWord and ftSmallint values are read as int too; text that is not a number, or is out
        // of int range, fails.
        const int v = text.toInt(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ftLargeint: {
        const qlonglong v = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ftBoolean: {
        // Only TRUE/FALSE (in any case, with spaces trimmed) and 1/0 are accepted here, not the
        // wider word list of TBooleanField.
        const QString u = text.trimmed().toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("1"))
            return QVariant(true);
        if (u == QLatin1String("FALSE") || u == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        // The C locale always uses "." as the decimal point, matching formatValue.
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ftDate: {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? std::optional<QVariant>(d) : std::nullopt;
    }
    case ftTime: {
        QString t = text.trimmed();
        // hh:mm:ss followed by milliseconds without separator
        QTime time = QTime::fromString(t.left(8), QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            return std::nullopt;
        // The characters after the eighth are milliseconds: only the first three are used, and
        // toInt turns non-digits into 0.
        if (t.size() > 8)
            time = time.addMSecs(t.mid(8).left(3).toInt());
        return QVariant(time);
    }
    case ftDateTime: {
        const QString t = text.trimmed();
        const QDate d = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            return std::nullopt;
        QTime time(0, 0);
        // Character 8 is the "T" separator, so a text of nine or fewer characters is read as the
        // date at midnight.
        if (t.size() > 9) {
            time = QTime::fromString(t.mid(9, 8), QStringLiteral("hh:mm:ss"));
            if (!time.isValid())
                return std::nullopt;
            if (t.size() > 17)
                time = time.addMSecs(t.mid(17).left(3).toInt());
        }
        return QVariant(QDateTime(d, time));
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic: {
        // Any text made only of hex digit pairs, the empty text included, is decoded as hex; other
        // text is kept byte for byte.
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        if (hex.match(text).hasMatch())
            return QVariant(QByteArray::fromHex(text.toLatin1()));
        // Packets from elsewhere may hold the bytes as text.
        return QVariant(text.toLatin1());
    }
    default:
        return QVariant(text);
    }
}

// Every parse failure goes through here, so each message has the same shape: source, the XML
// reader's line, then the reason.
[[noreturn]] void fail(const QString& source, qint64 line, const QString& what)
{
    throw EDataPacketError(QStringLiteral("Data packet %1: line %2: %3").arg(source).arg(line).arg(what));
}

} // namespace

TDataPacket TDataPacket::read(const QByteArray& bytes, const QString& source)
{
    // The binary layout is recognised only by comparing its first four bytes with
    // kBinarySignature, and is refused rather than parsed.
    if (bytes.startsWith(QByteArray(kBinarySignature, 4)))
        throw EDataPacketError(QStringLiteral("Data packet %1 is in the historic binary layout, which this program "
                                              "cannot read; save it as XML where it was made")
                                   .arg(source));
    // Only the first 200 bytes, trimmed, are checked for the opening "<" (or the three bytes
    // tested below) and for an encoding declaration.
    const QByteArray head = bytes.left(200).trimmed();
    if (bytes.trimmed().isEmpty())
        throw EDataPacketError(QStringLiteral("Data packet %1 is empty").arg(source));
    if (!head.startsWith('<') && !head.startsWith("\xEF\xBB\xBF"))
        throw EDataPacketError(QStringLiteral("Data packet %1 is not a data packet").arg(source));

    // Packets without a declared encoding were written in the system's 8-bit code page.
    QXmlStreamReader xml;
    QString decoded;
    // With a declared encoding, QXmlStreamReader decodes the bytes itself. Without one, the bytes
    // are tried as UTF-8, and on any decoding error the whole text is taken as Latin-1, one
    // character per byte.
    const bool declared = head.contains("encoding=");
    if (!declared) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        decoded = utf8(bytes);
        if (utf8.hasError())
            decoded = QString::fromLatin1(bytes);
        xml.addData(decoded);
    } else {
        xml.addData(bytes);
    }

    TDataPacket packet;
    // sawRoot means the first element was DATAPACKET. sawFields means FIELDS was seen. inRows
    // means ROWDATA has started, after which FIELD elements are ignored and ROW elements are read.
    // done means the closing DATAPACKET was reached.
    bool sawRoot = false, sawFields = false, inRows = false, done = false;
    while (!xml.atEnd() && !done) {
        xml.readNext();
        // Reading stops at </DATAPACKET>; anything after it is never looked at.
        if (xml.isEndElement() && xml.name() == QLatin1String("DATAPACKET")) {
            done = true;
            break;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        // Only the first start element is checked against the root name; METADATA, PARAMS and
        // unknown elements after it are passed over.
        if (!sawRoot) {
            if (name != QLatin1String("DATAPACKET"))
                fail(source, xml.lineNumber(), QStringLiteral("the root element is %1, not DATAPACKET").arg(name));
            sawRoot = true;
        } else if (name == QLatin1String("FIELDS")) {
            sawFields = true;
        } else if (name == QLatin1String("FIELD") && !inRows) {
            const QXmlStreamAttributes a = xml.attributes();
            Field f;
            f.name = a.value(QLatin1String("attrname")).toString();
            if (f.name.isEmpty())
                fail(source, xml.lineNumber(), QStringLiteral("a FIELD has no attrname"));
            // Rows hold one attribute per field: a second field of the name could never be written.
            for (const Field& other : std::as_const(packet.fields)) {
                // The comparison ignores case, so "Id" and "ID" clash.
                if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                    fail(source, xml.lineNumber(), QStringLiteral("Duplicate field name '%1'").arg(f.name));
            }
            const QString fieldType = a.value(QLatin1String("fieldtype")).toString();
            const bool hasWidth = a.hasAttribute(QLatin1String("WIDTH"));
            f.type = fieldTypeOf(fieldType, a.value(QLatin1String("SUBTYPE")).toString(), hasWidth);
            if (f.type == Db::ftUnknown)
                fail(source, xml.lineNumber(),
                     QStringLiteral("field %1 has the unknown type \"%2\"").arg(f.name, fieldType));
            // The size comes from DECIMALS for BCD, otherwise from WIDTH divided by widthFactor;
            // with neither, it keeps the Field default.
            const XmlType shape = xmlTypeOf(f.type);
            if (shape.decimals)
                f.size = a.value(QLatin1String("DECIMALS")).toInt();
            else if (hasWidth)
                f.size = a.value(QLatin1String("WIDTH")).toInt() / shape.widthFactor;
            // A string field with no usable WIDTH gets size 20, so the length check on its values
            // still has a limit.
            if ((f.type == Db::ftString || f.type == Db::ftWideString) && f.size <= 0)
                f.size = 20;
            // required is set only by the text "true" in any case; a missing attribute or any
            // other text means not required.
            f.required = a.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            packet.fields.append(f);
        } else if (name == QLatin1String("ROWDATA")) {
            // Rows that come before the field list would have no fields to fill, so the packet is
            // refused.
            if (!sawFields)
                fail(source, xml.lineNumber(), QStringLiteral("ROWDATA comes before the field list"));
            inRows = true;
        } else if (name == QLatin1String("ROW") && inRows) {
            const QXmlStreamAttributes a = xml.attributes();
            // Rows of a change log marked deleted are not part of the data.
            if (a.value(QLatin1String("RowState")).toInt() & 0x2)
                continue;
            // Each row has one slot per field, null unless filled. A field whose attribute is
            // missing stays null, matching toXml, which leaves null values out.
            QList<QVariant> row(packet.fields.size());
            for (int i = 0; i < packet.fields.size(); ++i) {
                const Field& f = packet.fields.at(i);
                if (!a.hasAttribute(f.name))
                    continue;
                const QString text = a.value(f.name).toString();
                // Text blob values are taken unchanged, with no length check.
                if (isTextBlob(f.type)) {
                    row[i] = text;
                    continue;
                }
                if (f.type == Db::ftString || f.type == Db::ftWideString || f.type == Db::ftFixedChar
                    || f.type == Db::ftGuid) {
                    // A value the field could not take from a user is not taken from a file either.
                    if (f.size > 0 && text.size() > f.size)
                        fail(source, xml.lineNumber(),
                             QStringLiteral("the text '%1' is %2 characters long; field '%3' holds at most %4")
                                 .arg(text.left(40))
                                 .arg(text.size())
                                 .arg(f.name)
                                 .arg(f.size));
                    row[i] = text;
                    continue;
                }
                // Every other type goes through parseValue, and a text it cannot read stops the
                // whole read.
                const auto value = parseValue(text, f.type);
                if (!value)
                    fail(source, xml.lineNumber(),
                         QStringLiteral("\"%1\" is no %2 value for field %3")
                             .arg(text.left(40), Db::fieldTypeName(f.type), f.name));
                row[i] = *value;
            }
            packet.rows.append(std::move(row));
        }
    }
    // A reader error is reported before the check for a missing end.
    if (xml.hasError())
        fail(source, xml.lineNumber(), xml.errorString());
    // A packet cut short without an XML error still fails here, because done is set only at
    // </DATAPACKET>.
    if (!sawRoot || !done)
        fail(source, xml.lineNumber(), QStringLiteral("the packet ends before </DATAPACKET>"));
    if (!sawFields)
        fail(source, xml.lineNumber(), QStringLiteral("the packet has no field list"));
    return packet;
}

// All field checks run before any row is written, so a refused field raises and no XML is
// returned.
QByteArray TDataPacket::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // With auto formatting and indent 0, each element goes on its own line without indentation, so
    // the line numbers read reports point at single FIELD or ROW elements.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const Field& f : fields) {
        const XmlType shape = xmlTypeOf(f.type);
        if (shape.fieldType.isEmpty())
            throw EDataPacketError(QStringLiteral("Field %1 of type %2 cannot be stored in a data packet")
                                       .arg(f.name, Db::fieldTypeName(f.type)));
        // Field names become attribute names on ROW, so each must be a valid XML name. RowState is
        // refused because read treats that attribute as the row's change state.
        static const QRegularExpression xmlName(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
        if (!xmlName.match(f.name).hasMatch() || f.name.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
            throw EDataPacketError(QStringLiteral("Field name \"%1\" cannot be stored in a data packet").arg(f.name));
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), f.name);
        xml.writeAttribute(QStringLiteral("fieldtype"), shape.fieldType);
        if (shape.decimals) {
            xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.size));
            xml.writeAttribute(QStringLiteral("WIDTH"), QStringLiteral("32"));
        } else if (shape.width) {
            // Wide strings double the size here, which read's division by widthFactor undoes.
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size * shape.widthFactor));
        }
        if (!shape.subType.isEmpty())
            xml.writeAttribute(QStringLiteral("SUBTYPE"), shape.subType);
        if (f.required)
            xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    }
    xml.writeEndElement(); // FIELDS
    // PARAMS is written empty; read passes over it.
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const QList<QVariant>& row : rows) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        // Only positions present in both the row and the field list are written: a short row
        // writes its first values, and a long row's extra values are dropped. Null values write no
        // attribute.
        for (int i = 0; i < fields.size() && i < row.size(); ++i) {
            if (!row.at(i).isNull())
                xml.writeAttribute(fields.at(i).name, formatValue(row.at(i), fields.at(i).type));
        }
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    return out;
}

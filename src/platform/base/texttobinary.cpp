// Text form -> binary component stream, one object at a time.

#include "platform/base/objecttext.h"

#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/floattext.h"
#include "platform/base/parser.h"
#include "platform/base/writer.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace {
// Deepest nesting of objects, lists and collections converted.
constexpr int kMaxNesting = 200;

// Writes a binary stream while walking the parser's tokens by recursive descent. convertObject
// emits the object header, its properties and then its children; convertProperty emits a possibly
// dotted name and its value; convertValue emits one value of any kind. Each method expects the
// parser on the first token of what it converts and leaves it past that construct. m_depth counts
// open objects and values against kMaxNesting.
class TextToBinary
{
public:
    TextToBinary(TParser& parser, TWriter& writer) : m_parser(parser), m_writer(writer) {}

    void convert()
    {
        m_writer.WriteSignature();
        convertObject();
    }

private:
    // On each normal return, convertObject and convertValue undo this increment.
    void enter()
    {
        if (++m_depth > kMaxNesting)
            m_parser.Error(QStringLiteral("Nested more than %1 levels deep").arg(kMaxNesting));
    }

    void writeName(const QString& name)
    {
        // Names are written with a one-byte length, so longer ones are refused.
        if (name.size() > kMaxShortString)
            m_parser.Error(QStringLiteral("Name longer than %1 characters").arg(kMaxShortString));
        m_writer.WriteStr(name);
    }

    int convertOrderModifier()
    {
        // Parses the optional "[n]" position after a header or after "item". -1 means none was
        // given.
        if (m_parser.Token() != '[')
            return -1;
        m_parser.NextToken();
        m_parser.CheckToken(TParser::toInteger);
        const qint64 order = m_parser.TokenInt();
        if (order > std::numeric_limits<qint32>::max() || order < std::numeric_limits<qint32>::min())
            m_parser.Error(QStringLiteral("Position out of range"));
        m_parser.NextToken();
        m_parser.CheckToken(']');
        m_parser.NextToken();
        return int(order);
    }

    void convertHeader(bool isInherited, bool isInline)
    {
        m_parser.CheckToken(TParser::toSymbol);
        QString className = m_parser.TokenString();
        int classLine = m_parser.SourceLine();
        QString objectName;
        // "object Button1: TButton" gives object name Button1 and class TButton. "object TButton"
        // alone gives the class and an empty object name.
        if (m_parser.NextToken() == ':') {
            m_parser.NextToken();
            m_parser.CheckToken(TParser::toSymbol);
            objectName = className;
            className = m_parser.TokenString();
            classLine = m_parser.SourceLine();
            m_parser.NextToken();
        }
        // A longer class name's length byte would read back as a record prefix.
        if (className.size() > kMaxClassName)
            throw EParserError(QStringLiteral("Class name longer than %1 characters on line %2 at '%3...'")
                                   .arg(kMaxClassName)
                                   .arg(classLine)
                                   .arg(className.left(40)));
        TFilerFlags flags;
        // The flag byte, followed by the position when there is one, comes before the two names.
        const int position = convertOrderModifier();
        if (isInherited)
            flags |= ffInherited;
        if (isInline)
            flags |= ffInline;
        if (position >= 0)
            flags |= ffChildPos;
        m_writer.WritePrefix(flags, position);
        writeName(className);
        writeName(objectName);
    }

    QString combineString()
    {
        QString result = m_parser.TokenString();
        // 'abc' + 'def' is joined into one string, and each part after a '+' may be a narrow or a
        // wide string.
        while (m_parser.NextToken() == '+') {
            m_parser.NextToken();
            if (m_parser.Token() != TParser::toWString)
                m_parser.CheckToken(TParser::toString);
            result += m_parser.TokenString();
        }
        return result;
    }

    void convertFloat()
    {
        const QByteArray text = m_parser.TokenNumber();
        const std::string_view view(text.constData(), size_t(text.size()));
        // FloatType chooses the stored form: 's' single, 'c' currency, 'd' date, and anything else
        // 80-bit extended.
        switch (m_parser.FloatType()) {
        case 's': {
            const std::optional<float> v = singleFromText(view);
            if (!v)
                m_parser.Error(QStringLiteral("Invalid floating point number"));
            m_writer.WriteSingle(*v);
            return;
        }
        case 'c': {
            // The text holds the stored integer (the amount times 10,000).
            if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
                bool ok = false;
                const qint64 v = text.toLongLong(&ok);
                if (!ok)
                    m_parser.Error(QStringLiteral("Invalid currency value"));
                m_writer.WriteCurrency(v);
                return;
            }
            // Text with a fraction or exponent is rounded to the nearest integer. Magnitudes at or
            // beyond 9.2e18 would not fit the 64-bit store and are refused.
            const std::optional<double> v = doubleFromText(view);
            if (!v || std::fabs(*v) >= 9.2e18)
                m_parser.Error(QStringLiteral("Invalid currency value"));
            m_writer.WriteCurrency(qint64(std::llround(*v)));
            return;
        }
        case 'd': {
            const std::optional<double> v = doubleFromText(view);
            if (!v)
                m_parser.Error(QStringLiteral("Invalid date value"));
            m_writer.WriteDate(*v);
            return;
        }
        default: {
            const std::optional<Extended80> v = extendedFromText(view);
            if (!v)
                m_parser.Error(QStringLiteral("Invalid floating point number"));
            m_writer.WriteExtended(*v);
            return;
        }
        }
    }

    void convertValue(bool inList)
    {
        enter();
        const int token = m_parser.Token();
        // Strings are handled before the switch because combineString has already moved past the
        // last part, so the shared NextToken at the end must be skipped.
        if (token == TParser::toString || token == TParser::toWString) {
            m_writer.WriteString(combineString());
            --m_depth;
            return;
        }
        switch (token) {
        case TParser::toSymbol: {
            const QString ident = m_parser.TokenComponentIdent();
            // Null is the end-of-list byte: inside a list it would end the list.
            if (inList && ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
                m_parser.Error(QStringLiteral("Null cannot be a list element"));
            m_writer.WriteIdent(ident);
            break;
        }
        case TParser::toInteger:
            m_writer.WriteInteger(m_parser.TokenInt());
            break;
        case TParser::toFloat:
            convertFloat();
            break;
        case '[': {
            m_parser.NextToken();
            // A set is written as its element names and ends with an empty name, which is why
            // empty or over-long elements are rejected.
            m_writer.WriteValue(vaSet);
            if (m_parser.Token() != ']') {
                for (;;) {
                    if (m_parser.Token() != TParser::toInteger)
                        m_parser.CheckToken(TParser::toSymbol);
                    const QString element = m_parser.TokenString();
                    if (element.isEmpty() || element.size() > kMaxShortString)
                        m_parser.Error(QStringLiteral("Invalid set element"));
                    m_writer.WriteStr(element);
                    if (m_parser.NextToken() == ']')
                        break;
                    m_parser.CheckToken(',');
                    m_parser.NextToken();
                }
            }
            m_writer.WriteStr(QString());
            break;
        }
        case '(':
            m_parser.NextToken();
            m_writer.WriteListBegin();
            // Elements are converted with inList true, so the Null check applies to them.
            while (m_parser.Token() != ')')
                convertValue(true);
            m_writer.WriteListEnd();
            break;
        case '{':
            m_writer.WriteBinary(m_parser.HexToBinary());
            break;
        case '<':
            m_parser.NextToken();
            m_writer.WriteValue(vaCollection);
            // Each "item [n] ... end" becomes an optional integer position followed by a property
            // list, and one more list end closes the collection.
            while (m_parser.Token() != '>') {
                m_parser.CheckTokenSymbol("item");
                m_parser.NextToken();
                const int order = convertOrderModifier();
                if (order != -1)
                    m_writer.WriteInteger(order);
                m_writer.WriteListBegin();
                while (!m_parser.TokenSymbolIs("end"))
                    convertProperty();
                m_writer.WriteListEnd();
                m_parser.NextToken();
            }
            m_writer.WriteListEnd();
            break;
        default:
            m_parser.Error(QStringLiteral("Invalid property value"));
        }
        // Moves on from the value's last token, or from the closing bracket of a set, list or
        // collection.
        m_parser.NextToken();
        --m_depth;
    }

    void convertProperty()
    {
        m_parser.CheckToken(TParser::toSymbol);
        QString name = m_parser.TokenString();
        m_parser.NextToken();
        while (m_parser.Token() == '.') {
            m_parser.NextToken();
            m_parser.CheckToken(TParser::toSymbol);
            name += QLatin1Char('.') + m_parser.TokenString();
            m_parser.NextToken();
        }
        writeName(name);
        m_parser.CheckToken('=');
        m_parser.NextToken();
        convertValue(false);
    }

    bool atObjectStart() const
    {
        return m_parser.TokenSymbolIs("object") || m_parser.TokenSymbolIs("inherited")
               || m_parser.TokenSymbolIs("inline");
    }

    void convertObject()
    {
        enter();
        const bool isInherited = m_parser.TokenSymbolIs("inherited");
        const bool isInline = m_parser.TokenSymbolIs("inline");
        if (!isInherited && !isInline)
            m_parser.CheckTokenSymbol("object");
        m_parser.NextToken();
        convertHeader(isInherited, isInline);
        // Properties come first. The first "object", "inherited" or "inline" starts the children,
        // and no property may follow a child. The two list ends close the property list and then
        // the child list.
        while (!m_parser.TokenSymbolIs("end") && !atObjectStart())
            convertProperty();
        m_writer.WriteListEnd();
        while (!m_parser.TokenSymbolIs("end"))
            convertObject();
        m_writer.WriteListEnd();
        m_parser.NextToken();
        --m_depth;
    }

    TParser& m_parser;
    TWriter& m_writer;
    int m_depth = 0;
};

// The whole binary form of one object, or an exception; nothing is written on failure.
QByteArray textToBinary(QIODevice& input)
{
    // The writer lives in an inner scope, so it is flushed and destroyed before binary.data() is
    // taken. parser.Finish runs only after the whole object has been converted.
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    TParser parser(input);
    {
        TWriter writer(binary);
        TextToBinary(parser, writer).convert();
        writer.FlushBuffer();
    }
    parser.Finish();
    return binary.data();
}

void writeAll(QIODevice& output, const QByteArray& data)
{
    // A short write is an error, reported with the device's message.
    if (output.write(data) != data.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(output.errorString()));
}

// The object name of a binary object record ("TPF0", prefix, class name, object name).
QString objectName(const QByteArray& binary)
{
    // Offset 4 skips the signature. A prefix byte with high nibble F0 carries flags, and with
    // ffChildPos it is followed by a value-type byte and the integer of that type. Next comes the
    // class name as a length byte plus text, and after it the object name. Bytes beyond the end
    // read as 0, so a truncated record gives a short or empty name instead of reading out of
    // range.
    qsizetype at = 4;
    auto byte = [&](qsizetype i) { return i < binary.size() ? quint8(binary.at(i)) : quint8(0); };
    const quint8 prefix = byte(at);
    if ((prefix & 0xF0) == 0xF0) {
        ++at;
        if (prefix & ffChildPos) {
            const quint8 type = byte(at++);
            at += type == vaInt8 ? 1 : type == vaInt16 ? 2 : type == vaInt32 ? 4 : 8;
        }
    }
    at += 1 + byte(at); // class name
    const quint8 length = byte(at);
    return QString::fromLatin1(binary.mid(at + 1, length));
}
}

void ObjectTextToBinary(QIODevice& input, QIODevice& output)
{
    writeAll(output, textToBinary(input));
}

void ObjectTextToResource(QIODevice& input, QIODevice& output)
{
    const QByteArray binary = textToBinary(input);
    QBuffer result;
    result.open(QIODevice::WriteOnly);
    // The resource header carries the object's name and the byte size of the binary stream written
    // right after it.
    WriteResourceHeader(result, objectName(binary), quint32(binary.size()));
    result.write(binary);
    writeAll(output, result.data());
}

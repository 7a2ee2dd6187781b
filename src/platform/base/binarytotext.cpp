// Binary component stream -> text form, one object at a time.

#include "platform/base/objecttext.h"

#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/floattext.h"
#include "platform/base/reader.h"

#include <QIODevice>

namespace {
// Characters of a string on one line of the text form before it continues with " +".
constexpr int kLineLength = 64;
// Bytes of binary data on one line.
constexpr int kBytesPerLine = 32;
// Deepest nesting of objects, lists and collections converted.
constexpr int kMaxNesting = 200;

// Walks a binary component stream through the reader and builds the text form in m_out. Each
// object block comes from one call of convertObject, which recurses for owned objects. m_nesting
// sets the indentation, while m_depth counts recursion through objects and values so that enter
// can stop a stream nested too deeply.
class BinaryToText
{
public:
    explicit BinaryToText(TReader& reader) : m_reader(reader) {}

    QString convert()
    {
        m_reader.ReadSignature();
        convertObject();
        return m_out;
    }

private:
    // Called at the start of convertObject and convertValue, each of which decrements m_depth on
    // its normal way out, so m_depth is the current recursion depth; passing the limit is reported
    // through the reader's Error.
    void enter()
    {
        if (++m_depth > kMaxNesting)
            m_reader.Error(QStringLiteral("Invalid stream format: nested more than %1 levels deep").arg(kMaxNesting));
    }

    void write(const QString& s) { m_out += s; }
    void write(QLatin1String s) { m_out += s; }
    void writeIndent()
    {
        for (int i = 0; i < m_nesting; ++i)
            m_out += QLatin1String("  ");
    }
    // Line breaks are CRLF, and the next line starts already indented to the current m_nesting.
    void newLine()
    {
        m_out += QLatin1String("\r\n");
        writeIndent();
    }

    // Writes the first line of an object block: flags ffInherited with name Form1 and class TForm1
    // give "inherited Form1: TForm1", an unnamed object gives only the class name, and ffChildPos
    // appends the position as " [3]". ffInherited wins over ffInline when both are set.
    void convertHeader()
    {
        TFilerFlags flags;
        int position = 0;
        m_reader.ReadPrefix(flags, position);
        const QString className = m_reader.ReadStr();
        const QString objectName = m_reader.ReadStr();
        writeIndent();
        if (flags.testFlag(ffInherited))
            write(QLatin1String("inherited "));
        else if (flags.testFlag(ffInline))
            write(QLatin1String("inline "));
        else
            write(QLatin1String("object "));
        if (!objectName.isEmpty())
            write(objectName + QLatin1String(": "));
        write(className);
        if (flags.testFlag(ffChildPos))
            write(QStringLiteral(" [%1]").arg(position));
        write(QLatin1String("\r\n"));
    }

    // In the stream an object is its header, then its property list closed by a list end, then its
    // child objects closed by a list end. m_nesting rises so properties and children indent under
    // the header, and drops before "end" so that line aligns with the header.
    void convertObject()
    {
        enter();
        convertHeader();
        ++m_nesting;
        while (!m_reader.EndOfList())
            convertProperty();
        m_reader.ReadListEnd();
        while (!m_reader.EndOfList())
            convertObject();
        m_reader.ReadListEnd();
        --m_nesting;
        writeIndent();
        write(QLatin1String("end\r\n"));
        --m_depth;
    }

    void convertProperty()
    {
        writeIndent();
        write(m_reader.ReadStr());
        write(QLatin1String(" = "));
        convertValue();
        write(QLatin1String("\r\n"));
    }

    // Printable characters go inside quotes; others become #nn. Wide strings keep everything
    // beyond ASCII as #nnn so that no character is lost to the text's encoding.
    static bool printable(char16_t c, bool wide)
    {
        if (c >= 0x20 && c < 0x7F)
            return true;
        return !wide && c >= 0xA0 && c <= 0xFF;
    }

    // A 150-character printable string becomes quoted runs of 64, 64 and 22 characters joined by "
    // +" line ends. The limit counts source characters from lineStart, so doubled quotes and #nn
    // codes do not shorten a line. Each non-printable character counts as one.
    void convertString(const QString& s, bool wide)
    {
        const qsizetype length = s.size();
        if (length == 0) {
            write(QLatin1String("''"));
            return;
        }
        ++m_nesting;
        // A string longer than one line starts on a fresh line one level deeper than its property,
        // so every continuation line aligns with the first.
        if (length > kLineLength)
            newLine();
        qsizetype i = 0;
        qsizetype lineStart = 0;
        while (i < length) {
            bool lineBreak = false;
            if (printable(s.at(i).unicode(), wide)) {
                QString run;
                do {
                    const QChar c = s.at(i);
                    run += c;
                    if (c == QLatin1Char('\''))
                        run += c;
                    ++i;
                } while (i < length && printable(s.at(i).unicode(), wide) && i - lineStart < kLineLength);
                write(QLatin1Char('\'') + run + QLatin1Char('\''));
            } else {
                write(QStringLiteral("#%1").arg(int(s.at(i).unicode())));
                ++i;
            }
            if (i - lineStart >= kLineLength)
                lineBreak = true;
            if (lineBreak && i < length) {
                write(QLatin1String(" +"));
                newLine();
                lineStart = i;
            }
        }
        --m_nesting;
    }

    void convertBinary()
    {
        const QByteArray data = m_reader.ReadBinary();
        write(QLatin1String("{"));
        ++m_nesting;
        // Data shorter than 32 bytes stays inline between the braces. Otherwise every chunk of 32
        // bytes (64 hex digits) goes on its own indented line, so exactly 32 bytes gives one such
        // line.
        const bool multiLine = data.size() >= kBytesPerLine;
        for (qsizetype at = 0; at < data.size(); at += kBytesPerLine) {
            if (multiLine)
                newLine();
            write(QString::fromLatin1(data.mid(at, kBytesPerLine).toHex().toUpper()));
        }
        --m_nesting;
        write(QLatin1String("}"));
    }

    void convertValue()
    {
        enter();
        switch (m_reader.NextValue()) {
        // The vaList marker is consumed first; each element then goes on its own line one level
        // deeper until the list end.
        case vaList:
            m_reader.ReadValue();
            write(QLatin1String("("));
            ++m_nesting;
            while (!m_reader.EndOfList()) {
                newLine();
                convertValue();
            }
            m_reader.ReadListEnd();
            --m_nesting;
            write(QLatin1String(")"));
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            // Every integer width comes out as plain decimal, while the suffixes s, c and d below
            // mark single, currency and date values apart from an extended float.
            write(QString::number(m_reader.ReadInt64()));
            break;
        case vaExtended:
            write(QString::fromLatin1(extendedToText(m_reader.ReadExtended())));
            break;
        case vaSingle:
            write(QString::fromLatin1(singleToText(m_reader.ReadSingle())) + QLatin1Char('s'));
            break;
        case vaCurrency:
            write(QString::number(m_reader.ReadCurrency()) + QLatin1Char('c'));
            break;
        case vaDate:
            write(QString::fromLatin1(doubleToText(m_reader.ReadDate())) + QLatin1Char('d'));
            break;
        case vaWString:
        case vaUTF8String:
            // Wide and UTF-8 strings are written with wide set, so every character above 0x7E
            // becomes a #nnn code; the narrow kinds keep 0xA0 to 0xFF inside quotes.
            convertString(m_reader.ReadString(), true);
            break;
        case vaString:
        case vaLString:
            convertString(m_reader.ReadString(), false);
            break;
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
        case vaNull:
            // Identifiers, booleans, nil and null are written as ReadIdent returns them, without
            // quotes.
            write(m_reader.ReadIdent());
            break;
        case vaBinary:
            convertBinary();
            break;
        case vaSet:
            write(QLatin1String("[") + m_reader.ReadSet().join(QLatin1String(", ")) + QLatin1String("]"));
            break;
        case vaCollection:
            m_reader.ReadValue();
            write(QLatin1String("<"));
            ++m_nesting;
            while (!m_reader.EndOfList()) {
                newLine();
                write(QLatin1String("item"));
                const TValueType next = m_reader.NextValue();
                // An item may carry an integer index before its property list, written as "item
                // [n]"; CheckValue(vaList) then takes the marker that opens the item's properties.
                if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                    write(QStringLiteral(" [%1]").arg(m_reader.ReadInteger()));
                write(QLatin1String("\r\n"));
                m_reader.CheckValue(vaList);
                ++m_nesting;
                while (!m_reader.EndOfList())
                    convertProperty();
                m_reader.ReadListEnd();
                --m_nesting;
                writeIndent();
                write(QLatin1String("end"));
            }
            m_reader.ReadListEnd();
            --m_nesting;
            write(QLatin1String(">"));
            break;
        }
        --m_depth;
    }

    TReader& m_reader;
    QString m_out;
    int m_nesting = 0; // indent level
    int m_depth = 0;   // recursion depth
};

// A short write throws EWriteError with the device's error text, so a partly written text form is
// not passed off as complete.
void writeAll(QIODevice& output, const QByteArray& data)
{
    if (output.write(data) != data.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(output.errorString()));
}
}

void ObjectBinaryToText(QIODevice& input, QIODevice& output)
{
    // The whole text is built in memory before any of it is written out as UTF-8, and the reader
    // lives only inside the inner block.
    QString text;
    {
        TReader reader(input);
        text = BinaryToText(reader).convert();
    }
    writeAll(output, text.toUtf8());
}

void ObjectResourceToText(QIODevice& input, QIODevice& output)
{
    const ResourceHeader header = ReadResourceHeader(input);
    QString text;
    {
        TReader reader(input);
        // The input stands past the resource header, and the reader is given the header size
        // through SetBaseOffset before the stream's signature is read.
        reader.SetBaseOffset(header.headerSize);
        text = BinaryToText(reader).convert();
    }
    writeAll(output, text.toUtf8());
}

// The text form of component streams: its layout, binary -> text -> binary round trips, the value
// types text -> binary picks, one object at a time, and parser errors.

#include "streambytes.h"

#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/valuetype.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>

using namespace sb;

namespace {

// Converts binary to text through in-memory buffers; the EXPECT fails the test if the converter
// stopped before the last input byte, so trailing bytes count as an error here.
QByteArray toText(const QByteArray& binary)
{
    QBuffer in;
    in.setData(binary);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectBinaryToText(in, out);
    EXPECT_EQ(in.pos(), in.size()) << "the object did not end where the stream ends";
    return out.data();
}

// Converts text to binary with no check on how much input was used; parser exceptions pass out
// uncaught.
QByteArray toBinary(const QByteArray& text)
{
    QBuffer in;
    in.setData(text);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToBinary(in, out);
    return out.data();
}

// Gives the EParserError message, or an empty string when the text converted; any other exception
// type passes through.
QString parserError(const QByteArray& text)
{
    try {
        toBinary(text);
    } catch (const EParserError& e) {
        return e.message();
    }
    return QString();
}

// An object of class TX named X with one property P holding `value`.
QByteArray withValue(const QByteArray& value)
{
    // The first kEnd closes the property list and the second closes the list of child objects,
    // which is empty here.
    return kSignature + ss("TX") + ss("X") + ss("P") + value + kEnd + kEnd;
}

QByteArray extended(double v)
{
    // One type byte, then the ten bytes of the 80-bit value.
    const Extended80 e = Extended80::fromDouble(v);
    return bytes({5}) + QByteArray(reinterpret_cast<const char*>(e.bytes.data()), 10);
}

// Little-endian, lowest byte first, so 0x0102 gives 02 01 00 00 00 00 00 00.
QByteArray le64(quint64 v)
{
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

// Type byte, a 32-bit count of UTF-16 units as QString::size gives it, then each unit low byte
// first; for "€ é" the count is 3 and the first unit is AC 20.
QByteArray wide(const QString& s)
{
    QByteArray b = bytes({18}) + le32(quint32(s.size()));
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// CRLF lines with two spaces per nesting level; this text must match formBinary() byte for byte in
// both directions.
const char kFormText[] = "object Form1: TTestForm\r\n"
                         "  Width = 400\r\n"
                         "  Caption = 'Report'\r\n"
                         "  Color = clWhite\r\n"
                         "  Font.Style = [fsBold]\r\n"
                         "  OnShow = FormShow\r\n"
                         "  object Panel1: TTestPanel\r\n"
                         "    Left = 8\r\n"
                         "    object Label1: TTestLabel\r\n"
                         "      Alignment = taCenter\r\n"
                         "      FocusControl = Grid1\r\n"
                         "    end\r\n"
                         "  end\r\n"
                         "  object Grid1: TTestGrid\r\n"
                         "    Columns = <\r\n"
                         "      item\r\n"
                         "        Title = 'Code'\r\n"
                         "      end\r\n"
                         "      item\r\n"
                         "        Title = 'Description'\r\n"
                         "        Width = 200\r\n"
                         "      end>\r\n"
                         "  end\r\n"
                         "  object Image1: TTestImage\r\n"
                         "    Data = {DEADBEEF}\r\n"
                         "  end\r\n"
                         "  object Query1: TTestQuery\r\n"
                         "    Options = [doFirst, doThird]\r\n"
                         "    Ratio = 1.5\r\n"
                         "    Big = 5000000000\r\n"
                         "    SQL.Strings = (\r\n"
                         "      'select *'\r\n"
                         "      'from t')\r\n"
                         "  end\r\n"
                         "end\r\n";

// Each object is class name, object name, properties, kEnd, children, kEnd; dotted names such as
// Font.Style are a single short string.
QByteArray formBinary()
{
    // Width 400 needs two bytes while Left 8 fits in one; sets end with an empty name, collection
    // items and the SQL list each close with kEnd, and Big takes eight bytes because 5000000000 is
    // beyond 32 bits.
    return kSignature + ss("TTestForm") + ss("Form1") + ss("Width") + vInt16(400) + ss("Caption") + vStr("Report")
           + ss("Color") + vIdent("clWhite") + ss("Font.Style") + bytes({11}) + ss("fsBold") + ss("") + ss("OnShow")
           + vIdent("FormShow") + kEnd                                      //
           + ss("TTestPanel") + ss("Panel1") + ss("Left") + vInt8(8) + kEnd //
           + ss("TTestLabel") + ss("Label1") + ss("Alignment") + vIdent("taCenter") + ss("FocusControl")
           + vIdent("Grid1") + kEnd + kEnd + kEnd                                              //
           + ss("TTestGrid") + ss("Grid1") + ss("Columns") + bytes({14})                       //
           + bytes({1}) + ss("Title") + vStr("Code") + kEnd                                    //
           + bytes({1}) + ss("Title") + vStr("Description") + ss("Width") + vInt16(200) + kEnd //
           + kEnd + kEnd + kEnd                                                                //
           + ss("TTestImage") + ss("Image1") + ss("Data") + bytes({10}) + le32(4) + bytes({0xDE, 0xAD, 0xBE, 0xEF})
           + kEnd + kEnd //
           + ss("TTestQuery") + ss("Query1") + ss("Options") + bytes({11}) + ss("doFirst") + ss("doThird") + ss("")
           + ss("Ratio") + extended(1.5) + ss("Big") + bytes({19}) + le64(5000000000ULL) + ss("SQL.Strings")
           + bytes({1}) + vStr("select *") + vStr("from t") + kEnd + kEnd + kEnd //
           + kEnd;
}

} // namespace

// Compared as spaced hex so a failure shows where the bytes differ.
TEST(StreamText, FormHasTheClassicLayout)
{
    EXPECT_EQ(toText(formBinary()).toStdString(), std::string(kFormText));
    EXPECT_EQ(toBinary(kFormText).toHex(' ').toStdString(), formBinary().toHex(' ').toStdString());
}

TEST(StreamText, ValuesRoundTripByteForByte)
{
    Extended80 notADouble; // 0.1 as the nearest extended, which no double equals
    const quint8 tenth[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F};
    std::memcpy(notADouble.bytes.data(), tenth, 10);
    // The same ten bytes as notADouble, with the type byte in front, built from the table rather
    // than from a double.
    const QByteArray nonDouble = bytes({5}) + QByteArray(reinterpret_cast<const char*>(tenth), 10);
    // Longer than the 255 characters a short string can hold.
    const QString s300 = QString(300, QLatin1Char('a'));

    struct Case {
        QByteArray value;
        QByteArray text; // the value's text, or empty to check only the round trip
    };
    // memcpy takes the bit pattern without reading a float through an integer pointer.
    float oneAndHalf = 1.5f;
    quint32 singleBits;
    std::memcpy(&singleBits, &oneAndHalf, 4);
    double date = 36527.25;
    quint64 dateBits;
    std::memcpy(&dateBits, &date, 8);
    // Integers keep their width: 0x80000000 in four bytes prints -2147483648 and must come back as
    // four bytes. Floats print the shortest digits that give the value back, fixed at 1e-5 but
    // with an exponent at 1e-6 and 1e300; the table with no equal double keeps 18 digits. The s, c
    // and d suffixes mark the other number types, and a c value prints its stored integer.
    const Case cases[] = {
        {vInt8(-5), "-5"},
        {vInt16(1000), "1000"},
        {bytes({4}) + le32(0x80000000), "-2147483648"},
        {bytes({19}) + le64(0x8000000000000000ULL), "-9223372036854775808"},
        {bytes({19}) + le64(0x7FFFFFFFFFFFFFFFULL), "9223372036854775807"},
        {extended(0.1), "0.1"},
        {extended(1.0), "1.0"},
        {extended(-0.0), "-0.0"},
        {extended(123456.0), "123456.0"},
        {extended(1e300), "1E300"},
        {extended(1e-5), "0.00001"},
        {extended(1e-6), "1E-6"},
        {extended(1.0 / 3.0), "0.3333333333333333"},
        {extended(4.9406564584124654e-324), "5E-324"},
        {nonDouble, "1.00000000000000000E-1"},
        {bytes({15}) + le32(singleBits), "1.5s"},
        {bytes({16}) + le64(15000), "15000c"},
        {bytes({16}) + le64(quint64(-1)), "-1c"},
        {bytes({17}) + le64(dateBits), "36527.25d"},
        {vStr("It's\r\ndone"), "'It''s'#13#10'done'"},
        {vStr(""), "''"},
        {bytes({6, 3, 'O', 'l', 0xE1}), "'Ol\xC3\xA1'"},
        {wide(QStringLiteral("€ é")), "#8364' '#233"},
        {wide(QString(QChar(char16_t(0xD800)))), "#55296"},
        {bytes({12}) + le32(300) + s300.toLatin1(), {}},
        {wide(QStringLiteral("€") + s300), {}},
        {bytes({10}) + le32(0), "{}"},
        {bytes({10}) + le32(40) + QByteArray(40, '\x5A'), {}},
        {bytes({11, 0}), "[]"},
        {bytes({1}) + vInt8(1) + bytes({1}) + vStr("a") + kEnd + kEnd, "(\r\n    1\r\n    (\r\n      'a'))"},
        {bytes({14}) + vInt8(2) + bytes({1}) + ss("W") + vInt8(1) + kEnd + kEnd,
         "<\r\n    item [2]\r\n      W = 1\r\n    end>"},
        {bytes({14, 0}), "<>"},
        {bytes({9}), "True"},
        {bytes({8}), "False"},
        {bytes({13}), "nil"},
        {bytes({0}), "Null"},
        {vIdent("Owner.Comp"), "Owner.Comp"},
    };
    // Each case goes binary, to text, then back to binary; the final bytes must equal the start.
    // Strings show doubled quotes, controls as #13#10, Latin-1 bytes as UTF-8, and characters
    // outside Latin-1 or lone surrogates as #codes.
    for (const Case& c : cases) {
        const QByteArray binary = withValue(c.value);
        const QByteArray text = toText(binary);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text.toStdString(), "object X: TX\r\n  P = " + c.text.toStdString() + "\r\nend\r\n");
        }
        // Prints the text after a failure so the failing case can be seen.
        EXPECT_EQ(toBinary(text).toHex(' ').toStdString(), binary.toHex(' ').toStdString()) << text.toStdString();
    }
}

TEST(StreamText, LongStringsAreSplitIntoContinuedChunks)
{
    // 130 = 64 + 64 + 2: the value moves to its own line, four spaces in, and the 64-character
    // chunks are joined by ' +'.
    const QByteArray binary = withValue(bytes({12}) + le32(130) + QByteArray(130, 'a'));
    const QByteArray a64(64, 'a');
    EXPECT_EQ(toText(binary).toStdString(),
              QByteArray("object X: TX\r\n  P = \r\n    '" + a64 + "' +\r\n    '" + a64 + "' +\r\n    'aa'\r\nend\r\n")
                  .toStdString());
}

TEST(StreamText, HeadersWithPrefixesRoundTrip)
{
    // 0xF1 before the class name prints as inherited, 0xF2 with a following integer adds [3], 0xF4
    // prints inline, and an empty name prints only the class.
    const QByteArray binary = kSignature + bytes({0xF1}) + ss("TForm") + ss("Form1") + kEnd          //
                              + bytes({0xF2}) + vInt8(3) + ss("TLabel") + ss("Label1") + kEnd + kEnd //
                              + bytes({0xF4}) + ss("TFrame") + ss("Frame1") + kEnd + kEnd            //
                              + ss("TLabel") + ss("") + kEnd + kEnd                                  //
                              + kEnd;
    const QByteArray text = toText(binary);
    EXPECT_EQ(text.toStdString(), std::string("inherited Form1: TForm\r\n"
                                              "  object Label1: TLabel [3]\r\n"
                                              "  end\r\n"
                                              "  inline Frame1: TFrame\r\n"
                                              "  end\r\n"
                                              "  object TLabel\r\n"
                                              "  end\r\n"
                                              "end\r\n"));
    // Exact equality, so the prefix bytes and the index survive the trip through text.
    EXPECT_EQ(toBinary(text), binary);
}

TEST(StreamText, TextPicksTheWritersValueTypes)
{
    struct Case {
        const char* value;
        QByteArray binary;
    };
    const QByteArray x255(255, 'x');
    // Integers take the smallest type that holds them: one byte stops at 127, so 128 and $FF (255)
    // need two, -40000 needs four and 3000000000 needs eight. A point or exponent gives extended,
    // '+' and #$41 join into one string, keywords ignore case, and set members are stored as names
    // even when numeric.
    const Case cases[] = {
        {"1", vInt8(1)},
        {"128", vInt16(128)},
        {"$FF", vInt16(255)},
        {"-40000", bytes({4}) + le32(quint32(-40000))},
        {"3000000000", bytes({19}) + le64(3000000000ULL)},
        {"1.0", extended(1.0)},
        {"2E3", extended(2000.0)},
        {"'a' + 'b'", vStr("ab")},
        {"'x'#$41", vStr("xA")},
        {"TRUE", bytes({9})},
        {"NIL", bytes({13})},
        {"[ fsBold , 3 ]", bytes({11}) + ss("fsBold") + ss("3") + ss("")},
    };
    for (const Case& c : cases) {
        // LF-only lines with no final newline are accepted too.
        EXPECT_EQ(toBinary(QByteArray("object X: TX\n  P = ") + c.value + "\nend").toHex(' ').toStdString(),
                  withValue(c.binary).toHex(' ').toStdString())
            << c.value;
    }
    // 255 characters is the most a short string holds; one more switches to the long form with a
    // 32-bit length.
    EXPECT_EQ(toBinary("object X: TX\n  P = '" + x255 + "'\nend"), withValue(vStr(x255)));
    EXPECT_EQ(toBinary("object X: TX\n  P = '" + x255 + "x'\nend"), withValue(bytes({12}) + le32(256) + x255 + "x"));
    // UTF-8 input: á alone would fit Latin-1 but € does not, so the whole value becomes a wide
    // string.
    EXPECT_EQ(toBinary("object X: TX\n  P = 'Ol\xC3\xA1 \xE2\x82\xAC'\nend"), withValue(wide(QStringLiteral("Olá €"))));
}

TEST(StreamText, ConvertsOneObjectAtATime)
{
    const QByteArray text = "object A: TA\n  P = 1\nend\nobject B: TB\nend\n  \n";
    QBuffer in;
    in.setData(text);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    int objects = 0;
    // Stops once fewer than two bytes remain; the test expects exactly two objects, so the
    // trailing blank space must be consumed with the second.
    while (in.size() - in.pos() >= 2) {
        ObjectTextToBinary(in, out);
        ++objects;
    }
    EXPECT_EQ(objects, 2);
    const QByteArray a = kSignature + ss("TA") + ss("A") + ss("P") + vInt8(1) + kEnd + kEnd;
    const QByteArray b = kSignature + ss("TB") + ss("B") + kEnd + kEnd;
    EXPECT_EQ(out.data(), a + b);

    QBuffer binary;
    // The trailing kEnd has no object after it and is not read.
    binary.setData(a + b + kEnd);
    binary.open(QIODevice::ReadOnly);
    QBuffer back;
    back.open(QIODevice::WriteOnly);
    ObjectBinaryToText(binary, back);
    // The first call stops exactly at the end of object A.
    EXPECT_EQ(binary.pos(), a.size());
    ObjectBinaryToText(binary, back);
    EXPECT_EQ(back.data(), QByteArray("object A: TA\r\n  P = 1\r\nend\r\nobject B: TB\r\nend\r\n"));
}

TEST(StreamText, ResourceFormKeepsTheHeader)
{
    QBuffer in;
    in.setData("object NovoRelatorio: TTestForm\r\n  Caption = 'x'\r\nend\r\n");
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ObjectTextToResource(in, out);
    // The stream alone; the resource writer puts a header in front of it.
    const QByteArray stream =
        kSignature + ss("TTestForm") + ss("NovoRelatorio") + ss("Caption") + vStr("x") + kEnd + kEnd;
    // Header bytes, the upper-cased name, more header bytes and a 32-bit stream size come before
    // the stream itself.
    EXPECT_EQ(out.data(),
              bytes({0xFF, 10, 0}) + "NOVORELATORIO" + bytes({0, 0x30, 0x10}) + le32(quint32(stream.size())) + stream);

    QBuffer resource;
    resource.setData(out.data());
    resource.open(QIODevice::ReadOnly);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ObjectResourceToText(resource, text);
    // Reading back drops the header and gives the original text with its CRLF lines.
    EXPECT_EQ(text.data(), in.data());
}

TEST(StreamText, ParserErrorsNameLineAndToken)
{
    struct Case {
        QByteArray text;
        QString expected;
    };
    QByteArray deep = "object A: TA\n  P = ";
    deep += QByteArray(5000, '(');
    const Case cases[] = {
        {"objekt A: TA\nend", QStringLiteral("object expected on line 1 at 'objekt'")},
        {"object A: TA\n  P = \n", QStringLiteral("Invalid property value on line 3 at the end of the text")},
        {"object A: TA\n  P = 1\n", QStringLiteral("Identifier expected on line 3 at the end of the text")},
        {"object A: TA\r\n  P = 'abc\r\nend", QStringLiteral("Unterminated string on line 2 at ''abc'")},
        {"object A: TA\n\n  P = {0A0G}\nend", QStringLiteral("Invalid binary value on line 3")},
        {"object A: TA\n  P = {0A0}\nend", QStringLiteral("Invalid binary value on line 2")},
        {"object A: TA\n  P = 99999999999999999999\nend",
         QStringLiteral("Invalid integer on line 2 at '99999999999999999999'")},
        {"object A: TA\n  P = 1e99999\nend", QStringLiteral("Invalid floating point number on line 2 at '1e99999'")},
        {"object A: TA\n  P = 1.2.3\nend", QStringLiteral("Invalid floating point number on line 2")},
        {"object A: TA\n  P = #70000\nend", QStringLiteral("Invalid character code on line 2")},
        {"object A: TA\n  P = (1 Null)\nend", QStringLiteral("Null cannot be a list element on line 2 at 'Null'")},
        {"object A: TA [x]\nend", QStringLiteral("Number expected on line 1 at 'x'")},
        {"object A: TA\n  P = <item P = 1>\nend", QStringLiteral("Identifier expected on line 2 at '>'")},
        {"object A: TA\n  P = 'a' + 1\nend", QStringLiteral("String expected on line 2 at '1'")},
        {"object A: TA\n  P 1\nend", QStringLiteral("'=' expected on line 2 at '1'")},
        {"object A: TA\n  P = @\nend", QStringLiteral("Invalid property value on line 2 at '@'")},
        {"object A: TA\n  P = -\nend", QStringLiteral("Invalid integer on line 2 at '-'")},
        {"object A: TA\n  " + QByteArray(300, 'p') + " = 1\nend",
         QStringLiteral("Identifier longer than 255 characters on line 2")},
        {deep, QStringLiteral("Nested more than 200 levels deep on line 2 at '('")},
        // A class name's length byte stands where a record prefix (0xF0 and up) may.
        {"object A: TA\n  object B: T" + QByteArray(239, 'x') + "\n  end\nend",
         QStringLiteral("Class name longer than 239 characters on line 2")},
        {"object A: TA\n\n  inline T" + QByteArray(250, 'x') + " [1]\n  end\nend",
         QStringLiteral("Class name longer than 239 characters on line 3")},
        {"object A: TA\n  " + QByteArray(200, 'p') + "." + QByteArray(100, 'q') + " = 1\nend",
         QStringLiteral("Name longer than 255 characters on line 2")},
        {"", QStringLiteral("object expected on line 1 at the end of the text")},
    };
    for (const Case& c : cases) {
        const QString message = parserError(c.text);
        // Checked with contains, so a message may carry more text around the expected part.
        EXPECT_TRUE(message.contains(c.expected)) << c.text.left(60).toStdString() << " -> " << message.toStdString();
    }
}

TEST(StreamText, TheLongestClassNameRoundTrips)
{
    // T plus 238 x is 239 characters, one below the length the parser test rejects.
    const QByteArray text = "object A: TA\r\n  object B: T" + QByteArray(238, 'x') + "\r\n  end\r\nend\r\n";
    const QByteArray binary = toBinary(text);
    EXPECT_EQ(toText(binary), text);
    EXPECT_EQ(toBinary(toText(binary)), binary);
}

TEST(StreamText, CorruptBinaryGivesReadErrors)
{
    const QByteArray good = formBinary();
    // Every strict prefix, from empty to one byte short, must fail.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QBuffer in;
        in.setData(good.left(n));
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_THROW(ObjectBinaryToText(in, out), EReadError) << n;
        // The test expects no text at all for a truncated object, not a partial prefix.
        EXPECT_TRUE(out.data().isEmpty()) << "half-written text for " << n;
    }
    try {
        // A type byte that no case above uses; FAIL runs only if no exception was thrown.
        toText(withValue(bytes({21})));
        FAIL();
    } catch (const EReadError& e) {
        // The message must give the offset of the failing read and the unknown type.
        EXPECT_TRUE(e.message().contains(QStringLiteral("at offset 11: Invalid stream format: unknown value type 21")))
            << e.what();
    }
}

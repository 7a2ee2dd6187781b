/*
 * Splits the text form of a component stream into tokens, reading the device in 4 KiB blocks into
 * one growing buffer that m_pos indexes. NextToken classifies the next token and stores its text
 * or decoded string; the Token* and Check* methods interpret or assert it, throwing EParserError
 * with the line and token. HexToBinary and TokenComponentIdent read raw bytes past the current
 * token. Finish, also run by the destructor, seeks a seekable device back to the start of the
 * unconsumed token, returning the read-ahead bytes.
 */
#include "platform/base/parser.h"

#include "platform/base/errors.h"
#include "platform/base/valuetype.h"

#include <QIODevice>

#include <charconv>
#include <cstring>

namespace {
constexpr int kBlockSize = 4096;
// Longest token shown in an error message.
constexpr int kMaxShownToken = 40;

bool isAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}
bool isHex(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}
}

TParser::TParser(QIODevice& device) : m_device(device)
{
    // Recorded so Finish can turn buffer offsets back into device positions; a sequential device
    // cannot be rewound.
    m_deviceStart = device.isSequential() ? 0 : device.pos();
    // The first token is read at once, so the token accessors are valid right after construction.
    NextToken();
}

TParser::~TParser()
{
    Finish();
}

void TParser::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Seeking to the current token's start leaves the input just after the last consumed token, so
    // the next object on the device can be parsed.
    if (!m_device.isSequential())
        m_device.seek(m_deviceStart + m_tokenStart);
}

int TParser::peek(qsizetype offset)
{
    // Returns -1 past the end of the input; the buffer only grows, so earlier offsets stay valid
    // for token text.
    while (m_pos + offset >= m_data.size()) {
        if (m_deviceAtEnd)
            return -1;
        const QByteArray block = m_device.read(kBlockSize);
        if (block.isEmpty())
            m_deviceAtEnd = true;
        else
            m_data.append(block);
    }
    return quint8(m_data.at(m_pos + offset));
}

void TParser::skipBlanks()
{
    for (;;) {
        const int c = peek();
        if (c < 0 || c > ' ')
            return;
        ++m_pos;
        // CR LF counts as one line: a CR followed by LF is skipped, and the LF then counts it; a
        // lone CR counts by itself.
        if (c == '\n' || (c == '\r' && peek() != '\n'))
            ++m_line;
    }
}

QString TParser::tokenDescription() const
{
    if (m_token == toEOF)
        return QStringLiteral("the end of the text");
    // At most 40 bytes of the token are shown, followed by "..." when it is longer.
    QByteArray shown = m_data.mid(m_tokenStart, qMin<qsizetype>(m_pos - m_tokenStart, kMaxShownToken));
    if (m_pos - m_tokenStart > kMaxShownToken)
        shown += "...";
    return QLatin1Char('\'') + QString::fromUtf8(shown) + QLatin1Char('\'');
}

void TParser::Error(const QString& message) const
{
    throw EParserError(QStringLiteral("%1 on line %2 at %3").arg(message).arg(m_tokenLine).arg(tokenDescription()));
}

int TParser::NextToken()
{
    skipBlanks();
    m_tokenStart = m_pos;
    m_tokenLine = m_line;
    m_text.clear();
    m_string.clear();
    m_floatType = 0;
    const int c = peek();
    if (c < 0) {
        m_token = toEOF;
    } else if (isAlpha(c)) {
        while (isAlpha(peek()) || isDigit(peek()))
            ++m_pos;
        m_text = m_data.mid(m_tokenStart, m_pos - m_tokenStart);
        m_token = toSymbol;
        if (m_text.size() > kMaxShortString)
            Error(QStringLiteral("Identifier longer than %1 characters").arg(kMaxShortString));
    } else if (c == '\'' || c == '#') {
        readString();
    } else if (c == '$' || c == '-' || isDigit(c)) {
        readNumber();
    } else {
        ++m_pos;
        m_token = c;
    }
    return m_token;
}

void TParser::appendUtf8(QString& out)
{
    const int lead = peek();
    int extra = 0;
    char32_t cp = 0;
    // Starting at C2 rejects overlong two-byte forms, and ending at F4 rejects code points beyond
    // U+10FFFF. E.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    }
    bool valid = extra > 0;
    for (int i = 1; valid && i <= extra; ++i) {
        const int b = peek(i);
        if (b < 0 || (b & 0xC0) != 0x80)
            valid = false;
        else
            cp = (cp << 6) | char32_t(b & 0x3F);
    }
    // Overlong three- and four-byte forms and encoded surrogates are also treated as not UTF-8.
    if (valid
        && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF)))
        valid = false;
    if (!valid) {
        // E.g. a lone byte E9 followed by ASCII fails the continuation check and becomes U+00E9.
        out += QChar(char16_t(lead)); // not UTF-8: the byte is a Latin-1 character
        ++m_pos;
        return;
    }
    m_pos += extra + 1;
    if (cp > 0xFFFF) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

void TParser::readString()
{
    bool wide = false;
    // Quoted pieces and #codes that follow each other form one string, so 'a'#13#10'b' is read as
    // a single token.
    for (;;) {
        const int c = peek();
        if (c == '\'') {
            ++m_pos;
            for (;;) {
                const int d = peek();
                // A quoted piece cannot span lines; the token is set first so the error describes
                // the string.
                if (d < 0 || d == '\r' || d == '\n') {
                    m_token = toString;
                    Error(QStringLiteral("Unterminated string"));
                }
                if (d == '\'') {
                    if (peek(1) == '\'') {
                        m_string += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                if (d < 0x80) {
                    m_string += QLatin1Char(char(d));
                    ++m_pos;
                } else {
                    appendUtf8(m_string);
                }
            }
        } else if (c == '#') {
            ++m_pos;
            quint32 code = 0;
            int digits = 0;
            if (peek() == '$') {
                ++m_pos;
                while (isHex(peek())) {
                    code = code * 16 + quint32(hexValue(peek()));
                    ++m_pos;
                    // The digit cap stops the code from overflowing; the range check below rejects
                    // values beyond U+FFFF.
                    if (++digits > 4)
                        break;
                }
            } else {
                while (isDigit(peek())) {
                    code = code * 10 + quint32(peek() - '0');
                    ++m_pos;
                    if (++digits > 5)
                        break;
                }
            }
            if (digits == 0 || code > 0xFFFF) {
                m_token = toString;
                Error(QStringLiteral("Invalid character code"));
            }
            m_string += QChar(char16_t(code));
        } else {
            break;
        }
    }
    for (QChar ch : std::as_const(m_string)) {
        if (ch.unicode() > 0xFF) {
            wide = true;
            break;
        }
    }
    // A string with any character above U+00FF becomes toWString, the type that must be written
    // wide.
    m_token = wide ? toWString : toString;
}

void TParser::readNumber()
{
    if (peek() == '$') {
        ++m_pos;
        while (isHex(peek()))
            ++m_pos;
        m_token = toInteger;
        m_text = m_data.mid(m_tokenStart, m_pos - m_tokenStart);
        return;
    }
    // This consumes the leading '-' or first digit.
    ++m_pos;
    while (isDigit(peek()))
        ++m_pos;
    m_token = toInteger;
    for (;;) {
        const int c = peek();
        // Any of these characters after the integer part makes the token a float; the digits, sign
        // and exponent are not otherwise checked here.
        if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            break;
        ++m_pos;
        m_token = toFloat;
    }
    m_text = m_data.mid(m_tokenStart, m_pos - m_tokenStart);
    const int suffix = peek();
    // A suffix forces a float token even on "12c", and is stored lower-cased in m_floatType but
    // left out of m_text.
    if (suffix == 's' || suffix == 'S' || suffix == 'c' || suffix == 'C' || suffix == 'd' || suffix == 'D') {
        m_token = toFloat;
        m_floatType = char(suffix | 0x20);
        ++m_pos;
    }
}

QString TParser::TokenString() const
{
    if (m_token == toString || m_token == toWString)
        return m_string;
    return QString::fromLatin1(m_text);
}

QString TParser::TokenComponentIdent()
{
    CheckToken(toSymbol);
    // NextToken stops at '.', so dotted names such as Font.Style are joined here straight from the
    // buffer; the caller then needs NextToken to move past the name.
    while (peek() == '.') {
        ++m_pos;
        if (!isAlpha(peek()))
            Error(QStringLiteral("Identifier expected"));
        while (isAlpha(peek()) || isDigit(peek()))
            ++m_pos;
    }
    m_text = m_data.mid(m_tokenStart, m_pos - m_tokenStart);
    if (m_text.size() > kMaxShortString)
        Error(QStringLiteral("Identifier longer than %1 characters").arg(kMaxShortString));
    return QString::fromLatin1(m_text);
}

qint64 TParser::TokenInt() const
{
    CheckToken(toInteger);
    const char* first = m_text.constData();
    const char* last = first + m_text.size();
    // The '$' form is read as an unsigned 64-bit number. A lone "$" fails from_chars and raises
    // "Invalid integer", as does trailing text.
    if (m_text.startsWith('$')) {
        quint64 v = 0;
        const auto r = std::from_chars(first + 1, last, v, 16);
        if (r.ec != std::errc() || r.ptr != last)
            Error(QStringLiteral("Invalid integer"));
        return qint64(v);
    }
    qint64 v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last)
        Error(QStringLiteral("Invalid integer"));
    return v;
}

bool TParser::TokenSymbolIs(const char* symbol) const
{
    // Symbols are compared without regard to ASCII case.
    return m_token == toSymbol && qstricmp(m_text.constData(), symbol) == 0;
}

void TParser::CheckToken(int token) const
{
    if (m_token == token)
        return;
    // Error always throws, so no case falls through to the next.
    switch (token) {
    case toSymbol:
        Error(QStringLiteral("Identifier expected"));
    case toString:
    case toWString:
        Error(QStringLiteral("String expected"));
    case toInteger:
    case toFloat:
        Error(QStringLiteral("Number expected"));
    default:
        Error(QStringLiteral("'%1' expected").arg(QChar(char16_t(token))));
    }
}

void TParser::CheckTokenSymbol(const char* symbol) const
{
    if (!TokenSymbolIs(symbol))
        Error(QStringLiteral("%1 expected").arg(QString::fromLatin1(symbol)));
}

QByteArray TParser::HexToBinary()
{
    CheckToken('{');
    QByteArray data;
    // Hex digits are read from raw bytes, since a run like 0A0B would not tokenise as one unit;
    // blanks may separate pairs but not split one. E.g. {0A0B} gives the bytes 0A and 0B.
    skipBlanks();
    while (peek() != '}') {
        const int hi = peek();
        const int lo = peek(1);
        if (!isHex(hi) || !isHex(lo)) {
            // The offending byte is made the current token so the error message shows it, or the
            // end of the text at EOF.
            m_tokenStart = m_pos;
            m_tokenLine = m_line;
            m_text.clear();
            ++m_pos;
            m_token = hi < 0 ? toEOF : hi;
            Error(QStringLiteral("Invalid binary value"));
        }
        data.append(char(hexValue(hi) * 16 + hexValue(lo)));
        m_pos += 2;
        skipBlanks();
    }
    // This reads the closing '}' as the current token, for the caller to check.
    NextToken();
    return data;
}

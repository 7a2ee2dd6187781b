#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Splits the text form of component streams into tokens: symbols, strings ('it''s'#13#10 is one
// token), integers (also $hex), floats (with an optional s, c or d suffix) and single characters.
// The text is UTF-8; a byte sequence that is not UTF-8 inside a string stands for Latin-1
// characters. Line ends may be CR LF, LF or CR.
//
// The parser reads its device in blocks and, when finished (or destroyed), puts a random-access
// device back at the start of the current token, so that one object after another can be parsed
// from the same text.
//
// Errors are EParserError naming the line and the token.
class TParser
{
public:
    enum TokenKind : int {
        toEOF = 0,
        toSymbol = 1,
        toString = 2,
        toInteger = 3,
        toFloat = 4,
        toWString = 5, // a string with a character beyond U+00FF
    };

    explicit TParser(QIODevice& device);
    ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // The current token: a TokenKind, or the character itself for punctuation ('=', '(', ...).
    int Token() const { return m_token; }
    int NextToken();

    // The symbol's text, the string's value, or the number's text (without suffix).
    QString TokenString() const;
    // A symbol continued by ".Name" parts, as component references are written.
    QString TokenComponentIdent();
    qint64 TokenInt() const;
    // The number's text for floats, its suffix ('s', 'c', 'd' in lower case, 0 for none).
    QByteArray TokenNumber() const { return m_text; }
    char FloatType() const { return m_floatType; }
    bool TokenSymbolIs(const char* symbol) const;

    void CheckToken(int token) const;
    void CheckTokenSymbol(const char* symbol) const;
    // After a '{' token: reads hexadecimal digit pairs, blanks allowed between pairs, up to the
    // closing '}', which becomes the current token.
    QByteArray HexToBinary();

    int SourceLine() const { return m_tokenLine; }
    [[noreturn]] void Error(const QString& message) const;

    // Puts a random-access device back at the start of the current token.
    void Finish();

private:
    int peek(qsizetype offset = 0);
    void skipBlanks();
    void readString();
    void readNumber();
    void appendUtf8(QString& out);
    QString tokenDescription() const;

    QIODevice& m_device;
    qint64 m_deviceStart = 0;
    QByteArray m_data; // everything read from the device so far
    bool m_deviceAtEnd = false;
    qsizetype m_pos = 0;
    qsizetype m_tokenStart = 0;
    int m_line = 1;      // line of m_pos
    int m_tokenLine = 1; // line of the current token
    int m_token = toEOF;
    QByteArray m_text; // symbol or number text
    QString m_string;  // string value
    char m_floatType = 0;
    bool m_finished = false;
};

/*
 * Turns source text into a vector of tokens that always ends with an End token, collecting errors
 * as diagnostics instead of stopping. tokenize skips blanks and comments, records the 1-based line
 * and column, then dispatches on the first character to identifierOrKeyword, number, stringLiteral
 * or the punctuation switch. All reading goes through peek, which answers a null QChar past the
 * end, and advance, which keeps m_line and m_lineStart current so every column is m_at -
 * m_lineStart + 1. Keywords match case-insensitively against one static table that tokenName also
 * searches for messages.
 */
#include "platform/script/lang/lexer.h"

#include <QHash>

#include <cmath>

namespace Script {

namespace {
const QHash<QString, Tok>& keywords()
{
    // Keys are lower case because identifierOrKeyword lowercases the text before lookup; 'end'
    // maps to EndKw since Tok::End marks end of input.
    static const QHash<QString, Tok> table = {
        {"and", Tok::And},
        {"array", Tok::Array},
        {"as", Tok::As},
        {"begin", Tok::Begin},
        {"case", Tok::Case},
        {"class", Tok::Class},
        {"const", Tok::Const},
        {"div", Tok::Div},
        {"do", Tok::Do},
        {"downto", Tok::Downto},
        {"else", Tok::Else},
        {"end", Tok::EndKw},
        {"except", Tok::Except},
        {"finally", Tok::Finally},
        {"for", Tok::For},
        {"function", Tok::Function},
        {"goto", Tok::Goto},
        {"if", Tok::If},
        {"in", Tok::In},
        {"inherited", Tok::Inherited},
        {"is", Tok::Is},
        {"label", Tok::Label},
        {"mod", Tok::Mod},
        {"nil", Tok::Nil},
        {"not", Tok::Not},
        {"of", Tok::Of},
        {"or", Tok::Or},
        {"out", Tok::Out},
        {"procedure", Tok::Procedure},
        {"program", Tok::Program},
        {"raise", Tok::Raise},
        {"record", Tok::Record},
        {"repeat", Tok::Repeat},
        {"set", Tok::Set},
        {"shl", Tok::Shl},
        {"shr", Tok::Shr},
        {"then", Tok::Then},
        {"to", Tok::To},
        {"try", Tok::Try},
        {"type", Tok::Type},
        {"unit", Tok::Unit},
        {"until", Tok::Until},
        {"uses", Tok::Uses},
        {"var", Tok::Var},
        {"while", Tok::While},
        {"with", Tok::With},
        {"xor", Tok::Xor},
    };
    return table;
}

bool isIdentStart(QChar c)
{
    // An underscore or any letter, ASCII or not, starts an identifier; digits may follow only
    // through isIdentPart.
    return c == u'_' || (c.unicode() < 128 && c.isLetter()) || (c.unicode() >= 128 && c.isLetter());
}
bool isIdentPart(QChar c)
{
    // Only ASCII 0 to 9 count as digits inside a name.
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}
}

QString tokenName(Tok kind)
{
    switch (kind) {
    case Tok::End:
        return QStringLiteral("end of file");
    case Tok::Identifier:
        return QStringLiteral("identifier");
    case Tok::Integer:
    case Tok::Float:
        return QStringLiteral("number");
    case Tok::String:
        return QStringLiteral("string");
    case Tok::Plus:
        return QStringLiteral("'+'");
    case Tok::Minus:
        return QStringLiteral("'-'");
    case Tok::Star:
        return QStringLiteral("'*'");
    case Tok::Slash:
        return QStringLiteral("'/'");
    case Tok::Equal:
        return QStringLiteral("'='");
    case Tok::NotEqual:
        return QStringLiteral("'<>'");
    case Tok::Less:
        return QStringLiteral("'<'");
    case Tok::LessEqual:
        return QStringLiteral("'<='");
    case Tok::Greater:
        return QStringLiteral("'>'");
    case Tok::GreaterEqual:
        return QStringLiteral("'>='");
    case Tok::LParen:
        return QStringLiteral("'('");
    case Tok::RParen:
        return QStringLiteral("')'");
    case Tok::LBracket:
        return QStringLiteral("'['");
    case Tok::RBracket:
        return QStringLiteral("']'");
    case Tok::Comma:
        return QStringLiteral("','");
    case Tok::Semicolon:
        return QStringLiteral("';'");
    case Tok::Colon:
        return QStringLiteral("':'");
    case Tok::Assign:
        return QStringLiteral("':='");
    case Tok::Dot:
        return QStringLiteral("'.'");
    case Tok::DotDot:
        return QStringLiteral("'..'");
    case Tok::Caret:
        return QStringLiteral("'^'");
    case Tok::At:
        return QStringLiteral("'@'");
    case Tok::Invalid:
        return QStringLiteral("invalid character");
    default:
        break;
    }
    // Keyword kinds are not in the switch; searching the table gives the keyword quoted in lower
    // case, as in 'then'.
    for (auto it = keywords().begin(); it != keywords().end(); ++it) {
        if (it.value() == kind)
            return QLatin1Char('\'') + it.key() + QLatin1Char('\'');
    }
    return QStringLiteral("token");
}

Lexer::Lexer(const QString& source) : m_src(source) {}

QChar Lexer::peek(int ahead) const
{
    const int i = m_at + ahead;
    // Past the end this yields a null QChar, which every loop here treats as end of input.
    return i < m_src.size() ? m_src.at(i) : QChar();
}

QChar Lexer::advance()
{
    // No bounds check: callers advance only after peek has shown a character.
    const QChar c = m_src.at(m_at++);
    // Only '\n' starts a new line; in a CRLF pair the '\r' is plain whitespace, so each line is
    // counted once.
    if (c == u'\n') {
        ++m_line;
        m_lineStart = m_at;
    }
    return c;
}

void Lexer::error(SourcePos pos, const QString& message)
{
    // Errors accumulate and lexing goes on, so one pass can report several.
    m_diagnostics.append({pos, message});
}

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        const QChar c = peek();
        if (c.isNull())
            return;
        if (c.isSpace()) {
            advance();
        } else if (c == u'/' && peek(1) == u'/') {
            // The newline is left for the next pass, which skips it as whitespace.
            while (!peek().isNull() && peek() != u'\n')
                advance();
        } else if (c == u'{' || (c == u'(' && peek(1) == u'*')) {
            // Kept so an unterminated comment is reported where it opened.
            const SourcePos start{m_line, m_at - m_lineStart + 1};
            const bool brace = c == u'{';
            advance();
            // '{' is one character, '(*' two.
            if (!brace)
                advance();
            for (;;) {
                if (peek().isNull()) {
                    error(start, QStringLiteral("Unterminated comment"));
                    // Input is exhausted here, so tokenize next emits End.
                    return;
                }
                // Comments do not nest: the first closing mark of the same kind ends the comment,
                // whatever opened inside it.
                if (brace && peek() == u'}') {
                    advance();
                    break;
                }
                if (!brace && peek() == u'*' && peek(1) == u')') {
                    advance();
                    advance();
                    break;
                }
                advance();
            }
        } else {
            return;
        }
    }
}

std::vector<Token> Lexer::tokenize()
{
    std::vector<Token> out;
    for (;;) {
        skipBlanksAndComments();
        // Taken after the blanks, at the token's first character.
        const SourcePos pos{m_line, m_at - m_lineStart + 1};
        const QChar c = peek();
        if (c.isNull()) {
            Token t;
            t.kind = Tok::End;
            t.pos = pos;
            out.push_back(t);
            return out;
        }
        Token t;
        if (isIdentStart(c)) {
            t = identifierOrKeyword();
        } else if ((c >= u'0' && c <= u'9') || c == u'$') {
            t = number();
        } else if (c == u'\'' || c == u'#') {
            t = stringLiteral();
        } else {
            // The first character is consumed; n is the one after it, which two() consumes when it
            // completes a two-character token such as ':='.
            advance();
            const QChar n = peek();
            auto two = [&](Tok kind) {
                advance();
                t.kind = kind;
            };
            switch (c.unicode()) {
            case '+':
                t.kind = Tok::Plus;
                break;
            case '-':
                t.kind = Tok::Minus;
                break;
            case '*':
                t.kind = Tok::Star;
                break;
            case '/':
                t.kind = Tok::Slash;
                break;
            case '=':
                t.kind = Tok::Equal;
                break;
            case '<':
                if (n == u'>')
                    two(Tok::NotEqual);
                else if (n == u'=')
                    two(Tok::LessEqual);
                else
                    t.kind = Tok::Less;
                break;
            case '>':
                if (n == u'=')
                    two(Tok::GreaterEqual);
                else
                    t.kind = Tok::Greater;
                break;
            case '(':
                t.kind = Tok::LParen;
                break;
            case ')':
                t.kind = Tok::RParen;
                break;
            case '[':
                t.kind = Tok::LBracket;
                break;
            case ']':
                t.kind = Tok::RBracket;
                break;
            case ',':
                t.kind = Tok::Comma;
                break;
            case ';':
                t.kind = Tok::Semicolon;
                break;
            case ':':
                if (n == u'=')
                    two(Tok::Assign);
                else
                    t.kind = Tok::Colon;
                break;
            case '.':
                if (n == u'.')
                    two(Tok::DotDot);
                else
                    t.kind = Tok::Dot;
                break;
            case '^':
                t.kind = Tok::Caret;
                break;
            case '@':
                t.kind = Tok::At;
                break;
            default:
                t.kind = Tok::Invalid;
                // The offending character is kept in the token's text.
                t.text = c;
                break;
            }
        }
        t.pos = pos;
        out.push_back(std::move(t));
    }
}

Token Lexer::identifierOrKeyword()
{
    const int start = m_at;
    while (isIdentPart(peek()))
        advance();
    Token t;
    // The text keeps its original case; only the keyword lookup ignores case.
    t.text = m_src.mid(start, m_at - start);
    const auto it = keywords().constFind(t.text.toLower());
    t.kind = it == keywords().constEnd() ? Tok::Identifier : it.value();
    return t;
}

Token Lexer::number()
{
    const SourcePos pos{m_line, m_at - m_lineStart + 1};
    Token t;
    t.kind = Tok::Integer;
    if (peek() == u'$') {
        advance();
        const int start = m_at;
        // Hex digits are 0 to 9 and a to f in either case.
        while (peek().isDigit() || (peek().toLower() >= u'a' && peek().toLower() <= u'f'))
            advance();
        bool ok = false;
        // An empty digit run after '$' fails the conversion and is reported.
        t.intValue = m_src.mid(start, m_at - start).toULongLong(&ok, 16);
        if (!ok)
            error(pos, QStringLiteral("Invalid hexadecimal number"));
        return t;
    }
    const int start = m_at;
    while (peek().isDigit())
        advance();
    bool isFloat = false;
    // A '.' belongs to the number only before a digit, so '1..5' lexes as 1, '..', 5 for a range.
    if (peek() == u'.' && peek(1).isDigit()) {
        isFloat = true;
        advance();
        while (peek().isDigit())
            advance();
    }
    // An exponent needs a digit, or a sign then a digit, so '2e' stays the integer 2 followed by
    // the identifier e; the two advances take the 'e' and the sign or first digit.
    if (peek().toLower() == u'e'
        && (peek(1).isDigit() || ((peek(1) == u'+' || peek(1) == u'-') && peek(2).isDigit()))) {
        isFloat = true;
        advance();
        advance();
        while (peek().isDigit())
            advance();
    }
    const QString text = m_src.mid(start, m_at - start);
    bool ok = false;
    if (!isFloat) {
        t.intValue = text.toLongLong(&ok);
        if (ok)
            return t;
    }
    // Integers past 64 bits read as floats, as the classic compilers do.
    t.kind = Tok::Float;
    // Both a failed conversion and a non-finite result, as from 1e400, are reported.
    t.floatValue = text.toDouble(&ok);
    if (!ok || !std::isfinite(t.floatValue))
        error(pos, QStringLiteral("Invalid number '%1'").arg(text));
    return t;
}

// A string is a run of quoted parts and #codes with nothing between them, concatenated: 'a'#65'b'
// gives aAb.
Token Lexer::stringLiteral()
{
    Token t;
    t.kind = Tok::String;
    for (;;) {
        const SourcePos pos{m_line, m_at - m_lineStart + 1};
        if (peek() == u'\'') {
            advance();
            for (;;) {
                // A quoted part cannot span lines; the text read so far is returned with the
                // error.
                if (peek().isNull() || peek() == u'\n' || peek() == u'\r') {
                    error(pos, QStringLiteral("Unterminated string"));
                    return t;
                }
                const QChar c = advance();
                if (c == u'\'') {
                    // Two quotes inside a quoted part stand for one quote.
                    if (peek() == u'\'') {
                        advance();
                        t.text += u'\'';
                        continue;
                    }
                    break;
                }
                t.text += c;
            }
        } else if (peek() == u'#') {
            advance();
            bool ok = false;
            uint code = 0;
            const int start = m_at;
            if (peek() == u'$') {
                advance();
                while (peek().isDigit() || (peek().toLower() >= u'a' && peek().toLower() <= u'f'))
                    advance();
                // start points at the '$', so the digits begin at start + 1.
                code = m_src.mid(start + 1, m_at - start - 1).toUInt(&ok, 16);
            } else {
                while (peek().isDigit())
                    advance();
                code = m_src.mid(start, m_at - start).toUInt(&ok);
            }
            // A code must fit one UTF-16 unit; a bad one is reported and becomes character 0.
            if (!ok || code > 0xFFFF) {
                error(pos, QStringLiteral("Invalid character code"));
                code = 0;
            }
            t.text += QChar(char16_t(code));
        } else {
            // The literal ends at the first character that begins neither kind of part.
            return t;
        }
    }
}

} // namespace Script

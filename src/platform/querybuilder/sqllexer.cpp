/*
 * Splits SQL text into tokens for the query builder's reader, each with its kind, its text and its
 * start and end offsets. run alternates skipBlanks, which steps over blanks and comments and
 * records each comment's range, with next, which reads one token whose kind it picks from the
 * first one or two characters. The dialect decides what counts as a comment, a quoted name or a
 * string escape. Text that cannot be read throws SqlLexError at the offset where the bad token or
 * comment starts.
 */
#include "platform/querybuilder/sqllexer.h"

namespace Qb {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // $ and # continue a word but cannot start one, so a$b is a single word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool bracketQuotes(SqlSyntax d)
{
    return d == SqlSyntax::MSSQL || d == SqlSyntax::Access || d == SqlSyntax::Sybase;
}

class Lexer
{
public:
    Lexer(const QString& s, SqlSyntax d, QList<SqlComment>* comments)
        : m_s(s), m_n(int(s.size())), m_dialect(d), m_comments(comments)
    {
    }

    QList<SqlToken> run()
    {
        while (skipBlanks())
            next();
        // The End token is empty and sits at the text's length, so a reader that runs past the
        // last real token still finds a token.
        m_out << SqlToken{TokenKind::End, QString(), m_n, m_n};
        return m_out;
    }

private:
    // Past the end this yields a null QChar, which fails every character test, so look-ahead needs
    // no bounds check.
    QChar at(int i) const { return i < m_n ? m_s.at(i) : QChar(); }

    [[noreturn]] void fail(const QString& message, int pos) const { throw SqlLexError{message, pos}; }

    // Skips blanks and comments; false at the end of the text.
    bool skipBlanks()
    {
        for (;;) {
            while (m_i < m_n && m_s.at(m_i).isSpace())
                ++m_i;
            if (m_i >= m_n)
                return false;
            const QChar c = m_s.at(m_i);
            // # starts a comment only in MySQL; elsewhere next reads it as a symbol or as a
            // temporary-name prefix.
            const bool lineComment = (c == QLatin1Char('-') && at(m_i + 1) == QLatin1Char('-'))
                                     || (c == QLatin1Char('#') && m_dialect == SqlSyntax::MySQL);
            const int start = m_i;
            if (lineComment) {
                while (m_i < m_n && m_s.at(m_i) != QLatin1Char('\n') && m_s.at(m_i) != QLatin1Char('\r'))
                    ++m_i;
                note(start);
                continue;
            }
            if (c == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*')) {
                const int close = int(m_s.indexOf(QLatin1String("*/"), m_i + 2));
                if (close < 0)
                    fail(QStringLiteral("Unterminated comment"), m_i);
                m_i = close + 2;
                note(start);
                continue;
            }
            return true;
        }
    }

    void note(int start)
    {
        if (m_comments)
            m_comments->append(SqlComment{start, m_i});
    }

    void add(TokenKind kind, int start, const QString& text = QString())
    {
        m_out << SqlToken{kind, text.isNull() ? m_s.mid(start, m_i - start) : text, start, m_i};
    }

    // A quoted string from m_i (the opening quote); backslash escapes when asked.
    void string(int start, bool backslash)
    {
        // start may point at a prefix letter, so the token text keeps that prefix and the quotes.
        // A doubled quote stays inside the string, and with escapes on, a backslash skips the
        // character after it.
        ++m_i;
        for (;;) {
            if (m_i >= m_n)
                fail(QStringLiteral("Unterminated string"), start);
            const QChar c = m_s.at(m_i);
            if (backslash && c == QLatin1Char('\\')) {
                m_i += 2;
                continue;
            }
            if (c == QLatin1Char('\'')) {
                if (at(m_i + 1) == QLatin1Char('\'')) {
                    m_i += 2;
                    continue;
                }
                ++m_i;
                break;
            }
            ++m_i;
        }
        add(TokenKind::String, start);
    }

    void next()
    {
        const int start = m_i;
        const QChar c = m_s.at(m_i);
        const QChar d = at(m_i + 1);
        const bool tempTable = c == QLatin1Char('#') && isWordStart(d)
                               && (m_dialect == SqlSyntax::MSSQL || m_dialect == SqlSyntax::Sybase);
        if (isWordStart(c) || tempTable) {
            // N'..', E'..', X'..', B'..': a string with a prefix letter.
            if (d == QLatin1Char('\'') && QStringLiteral("NnEeXxBb").contains(c)) {
                // Only the E prefix, or any prefix in MySQL, turns on backslash escapes.
                ++m_i;
                string(start, c.toLower() == QLatin1Char('e') || m_dialect == SqlSyntax::MySQL);
                return;
            }
            for (++m_i; m_i < m_n && isWordChar(m_s.at(m_i)); ++m_i) {
            }
            add(TokenKind::Word, start);
            return;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && d.isDigit())) {
            if (c == QLatin1Char('0') && (d == QLatin1Char('x') || d == QLatin1Char('X'))) {
                m_i += 2;
                while (m_i < m_n && m_s.at(m_i).isLetterOrNumber())
                    ++m_i;
            } else {
                while (m_i < m_n && m_s.at(m_i).isDigit())
                    ++m_i;
                // A dot followed by another dot is not a decimal point, so 1..5 gives the number 1
                // and then two dot symbols.
                if (at(m_i) == QLatin1Char('.') && at(m_i + 1) != QLatin1Char('.'))
                    for (++m_i; m_i < m_n && m_s.at(m_i).isDigit(); ++m_i) {
                    }
                const QChar e = at(m_i);
                // An exponent is taken only when a digit follows it, with an optional sign
                // between. So 1.5e-3 is one number, while in 1e the e starts a new word.
                if ((e == QLatin1Char('e') || e == QLatin1Char('E'))
                    && (at(m_i + 1).isDigit()
                        || ((at(m_i + 1) == QLatin1Char('+') || at(m_i + 1) == QLatin1Char('-'))
                            && at(m_i + 2).isDigit()))) {
                    m_i += 2;
                    while (m_i < m_n && m_s.at(m_i).isDigit())
                        ++m_i;
                }
            }
            add(TokenKind::Number, start);
            return;
        }
        if (c == QLatin1Char('\'')) {
            string(start, m_dialect == SqlSyntax::MySQL);
            return;
        }
        // The token text is the bare name with each doubled closing quote cut to one: [a]]b] gives
        // a]b. pos and end still span the quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || (c == QLatin1Char('[') && bracketQuotes(m_dialect))) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString name;
            ++m_i;
            for (;;) {
                if (m_i >= m_n)
                    fail(QStringLiteral("Unterminated quoted name"), start);
                if (m_s.at(m_i) == close) {
                    if (at(m_i + 1) == close) {
                        name += close;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                name += m_s.at(m_i++);
            }
            add(TokenKind::Quoted, start, name);
            return;
        }
        if (c == QLatin1Char('$')) {
            if (d.isDigit()) {
                for (++m_i; m_i < m_n && m_s.at(m_i).isDigit(); ++m_i) {
                }
                add(TokenKind::Param, start);
                return;
            }
            // $tag$ ... $tag$
            int j = m_i + 1;
            while (j < m_n && isWordChar(m_s.at(j)) && m_s.at(j) != QLatin1Char('$'))
                ++j;
            // A $tag$ or $$ opener runs to the next identical tag and becomes one String token. A
            // $ followed by digits, as in $1, was taken above as a parameter.
            if (at(j) == QLatin1Char('$')) {
                const QString tag = m_s.mid(m_i, j - m_i + 1);
                const int close = int(m_s.indexOf(tag, j + 1));
                if (close < 0)
                    fail(QStringLiteral("Unterminated string"), start);
                m_i = close + int(tag.size());
                add(TokenKind::String, start);
                return;
            }
        }
        // :: and := fall through to the symbol table, because their second character is neither a
        // word start nor a digit.
        if (c == QLatin1Char(':') && (isWordStart(d) || d.isDigit())) {
            for (++m_i; m_i < m_n && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_')); ++m_i) {
            }
            add(TokenKind::Param, start);
            return;
        }
        if (c == QLatin1Char('@') && (isWordStart(d) || d == QLatin1Char('@'))) {
            for (m_i += 2; m_i < m_n && isWordChar(m_s.at(m_i)); ++m_i) {
            }
            add(TokenKind::Param, start);
            return;
        }
        if (c == QLatin1Char('?')) {
            ++m_i;
            add(TokenKind::Param, start);
            return;
        }
        // Longer operators come before their prefixes, so the first match is the longest: ->> is
        // tried before -> and -.
        static const char* const symbols[] = {"->>", "!~*", "::", ":=", "<>", "<=", ">=", "!=", "||", "->", "<<",
                                              ">>",  "~*",  "!~", "@>", "<@", "&&", "=>", ",",  ".",  "(",  ")",
                                              "*",   "=",   "<",  ">",  ";",  "-",  "+",  "/",  "%",  "^",  "&",
                                              "|",   "~",   "!",  "[",  "]",  "{",  "}",  ":",  "#",  "@"};
        for (const char* sym : symbols) {
            const QLatin1String s(sym);
            if (QStringView(m_s).mid(m_i, s.size()) == s) {
                m_i += int(s.size());
                add(TokenKind::Symbol, start);
                return;
            }
        }
        fail(QStringLiteral("Unexpected character \"%1\"").arg(c), start);
    }

    const QString& m_s;
    const int m_n;
    const SqlSyntax m_dialect;
    QList<SqlComment>* m_comments;
    int m_i = 0;
    QList<SqlToken> m_out;
};

} // namespace

QList<SqlToken> tokenizeSql(const QString& sql, SqlSyntax dialect, QList<SqlComment>* comments)
{
    return Lexer(sql, dialect, comments).run();
}

} // namespace Qb

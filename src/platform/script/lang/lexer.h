#pragma once

#include "platform/script/lang/diagnostics.h"

#include <QString>
#include <vector>

namespace Script {

enum class Tok : unsigned char {
    End,
    Identifier,
    Integer,
    Float,
    String,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Assign,
    Dot,
    DotDot,
    Caret,
    At,
    // keywords
    And,
    Array,
    As,
    Begin,
    Case,
    Class,
    Const,
    Div,
    Do,
    Downto,
    Else,
    EndKw,
    Except,
    Finally,
    For,
    Function,
    Goto,
    If,
    In,
    Inherited,
    Is,
    Label,
    Mod,
    Nil,
    Not,
    Of,
    Or,
    Out,
    Procedure,
    Program,
    Raise,
    Record,
    Repeat,
    Set,
    Shl,
    Shr,
    Then,
    To,
    Try,
    Type,
    Unit,
    Until,
    Uses,
    Var,
    While,
    With,
    Xor,
    Invalid, // a character the language does not use; the parser reports it
};

// One token with its place. Identifiers keep their spelling; `key` is the lower-cased form used
// for lookups, since identifiers are compared without regard to case.
struct Token {
    Tok kind = Tok::End;
    SourcePos pos;
    QString text; // identifier spelling, string literal value, or the invalid character
    qint64 intValue = 0;
    double floatValue = 0;
};

// The spelling of a token kind for messages ("';'", "'begin'", "identifier").
QString tokenName(Tok kind);

// Splits source text into tokens. Never fails: an unterminated string or comment and stray
// characters become diagnostics and the scan goes on, so the parser sees every line.
class Lexer
{
public:
    explicit Lexer(const QString& source);

    std::vector<Token> tokenize();
    const QList<Diagnostic>& diagnostics() const { return m_diagnostics; }

private:
    QChar peek(int ahead = 0) const;
    QChar advance();
    void skipBlanksAndComments();
    Token number();
    Token stringLiteral();
    Token identifierOrKeyword();
    void error(SourcePos pos, const QString& message);

    QString m_src;
    int m_at = 0;
    int m_line = 1;
    int m_lineStart = 0;
    QList<Diagnostic> m_diagnostics;
};

} // namespace Script

#pragma once

#include "platform/querybuilder/sqldialect.h"

#include <QList>
#include <QString>

// The tokens of an SQL text as the query builder's reader sees them. Comments and blanks are
// skipped; every token keeps where it stands in the text, so a part the builder cannot draw is
// taken back from the text exactly as the user wrote it.
namespace Qb {

enum class TokenKind {
    End,
    Word,   // a bare name or keyword
    Quoted, // a quoted name; text holds the name without its quotes
    Number,
    String, // a string literal with its quotes and prefix (N'..', E'..', $$..$$)
    Param,  // :name, ?, $1, @name
    Symbol, // punctuation and operators
};

// One token: its kind, its text and where it stands in the statement.
struct SqlToken {
    TokenKind kind = TokenKind::End;
    QString text;
    int pos = 0; // first character
    int end = 0; // one past the last character
};

// A text that cannot be tokens: the message and the character position.
struct SqlLexError {
    QString message;
    int pos = 0;
};

// A comment between tokens: where it stands in the text ("-- ..." ends before its line break).
struct SqlComment {
    int pos = 0;
    int end = 0;
};

// The text's tokens in the dialect (backslash escapes in MySQL strings, [names] where the
// dialect quotes so, '#' comments in MySQL), ending with an End token; the comments skipped go to
// `comments` when given. Raises SqlLexError.
QList<SqlToken> tokenizeSql(const QString& sql, SqlSyntax dialect, QList<SqlComment>* comments = nullptr);

} // namespace Qb

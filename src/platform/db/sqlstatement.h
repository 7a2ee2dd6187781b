#pragma once

#include <QString>
#include <QStringList>

// SQL text with its ":name" parameters found: the text handed to the driver has a '?' in place of
// each parameter, and the names tell which value goes to each '?'. Markers inside quoted text,
// quoted identifiers and comments are not parameters, and "::" (a PostgreSQL cast) is kept as it is.
struct TSqlStatement {
    QString text;        // the SQL with '?' placeholders
    QStringList markers; // one name per placeholder, in order

    static TSqlStatement parse(const QString& sql);
    // The distinct names in order of first appearance (compared without regard to case).
    QStringList names() const;
};

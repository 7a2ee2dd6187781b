#pragma once

#include <QRegularExpression>
#include <QString>

// The regular expression of an SQL LIKE pattern: % any run of characters (line breaks included),
// _ one character, everything else literal; anchored at both ends. Filters and the connection's
// table and column name lists match with it.
QRegularExpression likePattern(const QString& pattern, bool caseInsensitive);

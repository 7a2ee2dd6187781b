/*
 * Scans SQL text once and copies it to the output, replacing each :name marker found outside
 * quotes and comments with '?' and recording the name, in order, in markers. Quoted strings,
 * quoted identifiers, line comments, block comments and "::" are copied whole, so nothing inside
 * them becomes a marker. names() then reduces the marker list to its distinct names.
 */
#include "platform/db/sqlstatement.h"

namespace {
bool isNameStart(QChar c)
{
    // A marker must start with a letter or underscore, so ":1" or ": x" stays as plain text.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    // Besides letters, digits and underscores, '$' and '#' may continue a name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}
} // namespace

TSqlStatement TSqlStatement::parse(const QString& sql)
{
    TSqlStatement out;
    out.text.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            // A doubled quote character is skipped as an escape. A quote that is never closed runs
            // to the end of the text, which is then copied unchanged.
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // If no closing quote was found, the end is clamped to n.
            const int end = std::min(j + 1, n);
            out.text += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A line comment is copied up to, but not including, its newline, which the next pass
            // of the loop copies.
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0)
                j = n;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            // For example, "x::int" stays as it is, while "= :id" becomes "= ?" and adds the
            // marker "id".
            out.text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNamePart(sql.at(j)))
                ++j;
            // Names keep their spelling. A name used twice adds two markers, so each '?' gets its
            // own value.
            out.markers.append(sql.mid(i + 1, j - i - 1));
            out.text += QLatin1Char('?');
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

QStringList TSqlStatement::names() const
{
    QStringList out;
    for (const QString& name : markers) {
        // Names are compared without regard to case, so the markers A and a give only A.
        if (!out.contains(name, Qt::CaseInsensitive))
            out.append(name);
    }
    return out;
}

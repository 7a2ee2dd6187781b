/*
 * Builds a regular expression from a LIKE pattern one character at a time: % becomes .*, _ becomes
 * ., and any other character is escaped.
 */
#include "platform/db/likepattern.h"

QRegularExpression likePattern(const QString& pattern, bool caseInsensitive)
{
    QString rx;
    rx.reserve(pattern.size() * 2);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            // A run of wildcards is one: ".*.*" would only make the matcher backtrack more.
            if (i == 0 || pattern.at(i - 1) != QLatin1Char('%'))
                rx += QLatin1String(".*");
        } else if (c == QLatin1Char('_')) {
            rx += QLatin1Char('.');
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // Anchoring makes 'ab%' reject 'xab'; the dot option lets % and _ match line breaks.
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), options);
}

/*
 * Reads a language file whole, decodes it as UTF-8 and parses it line by line into lower-cased
 * sections of name/text pairs. The header section is not stored as a section; it only fills the
 * identifier and display name. Parsing stops at the first malformed line, and `fail` returns the
 * reason to callers that passed an error string.
 */
#include "platform/translations/languagefile.h"

#include "platform/base/wholefile.h"

namespace {
// Kept in lower case because section names are lower-cased before they are compared, so
// "[#Language]" matches in any case.
const QString kHeaderSection = QStringLiteral("#language");

// Only "\n", "\r", "\s" and "\\" are translated; a backslash before anything else, or at the very
// end, is kept. For example, "\sOK" becomes " OK".
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('r')) {
                out += QLatin1Char('\r');
                ++i;
                continue;
            }
            // A blank at either end of a text would be lost to trimming (and to editors).
            if (next == QLatin1Char('s')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Sets the message only when the caller passed somewhere to put it, and returns nullopt so a
// caller can return both in one statement.
std::optional<TLanguageFile> fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return std::nullopt;
}
} // namespace

std::optional<TLanguageFile> TLanguageFile::read(const QString& fileName, QString* error)
{
    QString readError;
    const std::optional<QByteArray> bytes = readWholeFile(fileName, &readError, kMaxSettingsFileSize);
    if (!bytes)
        return fail(error, readError);
    return parse(QString::fromUtf8(*bytes), fileName, error);
}

std::optional<TLanguageFile> TLanguageFile::parse(const QString& text, const QString& fileName, QString* error)
{
    TLanguageFile file;
    file.m_fileName = fileName;
    QString section;
    bool idFound = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // The byte order mark is dropped only from the first line, before trimming.
        if (n == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail(error,
                            QStringLiteral("%1, line %2: a section name must end with \"]\"").arg(fileName).arg(n + 1));
            // "[]" gives an empty section name, so any "name=text" line that follows fails as
            // outside a section.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // A result of -1 (no "=") or 0 (empty name) is rejected; later "=" signs stay in the text.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            return fail(
                error, QStringLiteral("%1, line %2: expected \"name=text\" inside a section").arg(fileName).arg(n + 1));
        const QString key = line.left(eq).trimmed();
        // Trimmed before unescaping, so "\s" at either end survives as a blank.
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (section == kHeaderSection) {
            if (key.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int id = value.toInt(&ok);
                // Accepts 1 to 65535 only; a later Id line replaces an earlier one.
                if (!ok || id <= 0 || id > 0xFFFF)
                    return fail(error, QStringLiteral("%1, line %2: \"%3\" is no language identifier")
                                           .arg(fileName)
                                           .arg(n + 1)
                                           .arg(value));
                file.m_id = id;
                idFound = true;
            } else if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                file.m_name = value;
            }
            continue;
        }
        // Repeated names are all appended in file order.
        file.m_sections[section].append({key, value});
    }
    if (!idFound)
        return fail(error, QStringLiteral("%1: no language identifier (section [#Language], key Id)").arg(fileName));
    return file;
}

QString TLanguageFile::text(const QString& sectionName, const QString& key, const QString& fallback) const
{
    const auto it = m_sections.constFind(sectionName.toLower());
    if (it == m_sections.constEnd())
        return fallback;
    // On repeated names, the first one in the section wins.
    for (const auto& [name, value] : *it) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return fallback;
}

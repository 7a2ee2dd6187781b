#include "platform/base/inifile.h"

#include "platform/base/stringlist.h"
#include "platform/base/strtoint.h"
#include "platform/base/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>
#include <utility>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

enum class LineKind {
    Other,
    Section,
    Key
};

// One line of the file. `raw` holds its bytes as read, so lines that are not changed are written
// back exactly as they were, whatever they contain.
struct Line {
    QByteArray raw;
    QByteArray eol; // "\n", "\r\n", or empty for a last line without line break
    LineKind kind = LineKind::Other;
    QString name;  // section or key name, trimmed, in the file's spelling
    QString value; // key value as read: trimmed, surrounding quotes removed
};

QString decodeLine(const QByteArray& raw)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError())
        return QString::fromLatin1(raw);
    return text;
}

QString unquote(const QString& value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

void classify(Line& line, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = LineKind::Section;
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return;
    }
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return;
    line.name = trimmed.left(equals).trimmed();
    if (line.name.isEmpty())
        return;
    line.kind = LineKind::Key;
    line.value = unquote(trimmed.mid(equals + 1).trimmed());
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The parsed file. Sections are ranges of lines: the header line and everything up to the next
// header.
class IniDocument
{
public:
    // Reads the file. A file that is missing reads as empty. A file that exists but cannot be read
    // reads as empty too, and `readError` says why: a write must not replace it.
    static IniDocument load(const QString& fileName);

    void save(const QString& fileName) const;

    // [header, end) of the first section of that name, or nullopt.
    std::optional<std::pair<int, int>> section(const QString& name, int from = 0) const;
    // Index of the first line of the key within the first section of that name, or -1.
    int key(const QString& sectionName, const QString& keyName) const;
    std::optional<QString> value(const QString& sectionName, const QString& keyName) const;
    QStringList keys(const QString& sectionName) const;
    QStringList sections() const;

    void setValue(const QString& sectionName, const QString& keyName, const QString& value);
    bool eraseSection(const QString& name);
    bool deleteKey(const QString& sectionName, const QString& keyName);

    QString readError;

private:
    Line makeLine(const QString& text) const;

    QList<Line> m_lines;
    QByteArray m_eol = "\n"; // for new lines: the first line break the file uses
    bool m_bom = false;
};

IniDocument IniDocument::load(const QString& fileName)
{
    IniDocument doc;
    const QFileInfo info(fileName);
    if (!info.exists())
        return doc;
    if (info.isDir()) {
        doc.readError = QStringLiteral("it is a folder, not a file");
        return doc;
    }
    std::optional<QByteArray> bytes = readWholeFile(fileName, &doc.readError, kMaxSettingsFileSize);
    if (!bytes)
        throw EIniFileException(QStringLiteral("Unable to read \"%1\": %2").arg(fileName, doc.readError));
    QByteArray data = std::move(*bytes);
    if (data.startsWith(kUtf8Bom)) {
        doc.m_bom = true;
        data.remove(0, 3);
    }

    bool eolSeen = false;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.raw = data.mid(start);
            end = data.size();
        } else {
            const bool crlf = end > start && data[end - 1] == '\r';
            line.raw = data.mid(start, end - start - (crlf ? 1 : 0));
            line.eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            if (!eolSeen) {
                doc.m_eol = line.eol;
                eolSeen = true;
            }
            ++end;
        }
        classify(line, decodeLine(line.raw));
        doc.m_lines.append(std::move(line));
        start = end;
    }
    return doc;
}

void IniDocument::save(const QString& fileName) const
{
    QByteArray data;
    if (m_bom)
        data.append(kUtf8Bom);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        data.append(m_lines[i].raw);
        // A last line that had no line break gets one only when lines follow it.
        data.append(m_lines[i].eol.isEmpty() ? m_eol : m_lines[i].eol);
    }

    // Readers see the old file or the new one, never a part of it; a write that cannot be done
    // whole (a full disk) leaves the old one.
    QString error;
    if (!writeWholeFile(fileName, data, &error))
        throw EIniFileException(QStringLiteral("Unable to write to \"%1\": %2").arg(fileName, error));
}

std::optional<std::pair<int, int>> IniDocument::section(const QString& name, int from) const
{
    const int count = int(m_lines.size());
    for (int i = from; i < count; ++i) {
        if (m_lines[i].kind != LineKind::Section || !sameName(m_lines[i].name, name))
            continue;
        int end = i + 1;
        while (end < count && m_lines[end].kind != LineKind::Section)
            ++end;
        return std::pair(i, end);
    }
    return std::nullopt;
}

int IniDocument::key(const QString& sectionName, const QString& keyName) const
{
    const auto range = section(sectionName);
    if (!range)
        return -1;
    for (int i = range->first + 1; i < range->second; ++i) {
        if (m_lines[i].kind == LineKind::Key && sameName(m_lines[i].name, keyName))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString& sectionName, const QString& keyName) const
{
    const int line = key(sectionName, keyName);
    if (line < 0)
        return std::nullopt;
    return m_lines[line].value;
}

QStringList IniDocument::keys(const QString& sectionName) const
{
    QStringList result;
    const auto range = section(sectionName);
    if (!range)
        return result;
    for (int i = range->first + 1; i < range->second; ++i) {
        if (m_lines[i].kind == LineKind::Key && !result.contains(m_lines[i].name, Qt::CaseInsensitive))
            result.append(m_lines[i].name);
    }
    return result;
}

QStringList IniDocument::sections() const
{
    QStringList result;
    for (const Line& line : m_lines) {
        if (line.kind == LineKind::Section && !result.contains(line.name, Qt::CaseInsensitive))
            result.append(line.name);
    }
    return result;
}

Line IniDocument::makeLine(const QString& text) const
{
    Line line;
    line.raw = text.toUtf8();
    line.eol = m_eol;
    classify(line, text);
    return line;
}

void IniDocument::setValue(const QString& sectionName, const QString& keyName, const QString& value)
{
    // Blanks around a value and one pair of enclosing quotes are dropped when it is read; quoting
    // such a value keeps it as it was written.
    const bool needsQuotes = value != value.trimmed() || unquote(value) != value;
    const QString stored = needsQuotes ? u'"' + value + u'"' : value;

    const int existing = key(sectionName, keyName);
    if (existing >= 0) {
        m_lines[existing] = makeLine(m_lines[existing].name + u'=' + stored);
        return;
    }
    if (const auto range = section(sectionName)) {
        // After the section's last non-blank line, so blank lines that separate it from the next
        // section stay where they are.
        int at = range->first + 1;
        for (int i = range->first + 1; i < range->second; ++i) {
            if (!decodeLine(m_lines[i].raw).trimmed().isEmpty())
                at = i + 1;
        }
        m_lines.insert(at, makeLine(keyName + u'=' + stored));
        return;
    }
    if (!m_lines.isEmpty() && !decodeLine(m_lines.back().raw).trimmed().isEmpty())
        m_lines.append(makeLine(QString()));
    m_lines.append(makeLine(u'[' + sectionName + u']'));
    m_lines.append(makeLine(keyName + u'=' + stored));
}

bool IniDocument::eraseSection(const QString& name)
{
    bool erased = false;
    while (const auto range = section(name)) {
        m_lines.remove(range->first, range->second - range->first);
        erased = true;
    }
    return erased;
}

bool IniDocument::deleteKey(const QString& sectionName, const QString& keyName)
{
    const auto range = section(sectionName);
    if (!range)
        return false;
    bool deleted = false;
    for (int i = range->second - 1; i > range->first; --i) {
        if (m_lines[i].kind == LineKind::Key && sameName(m_lines[i].name, keyName)) {
            m_lines.remove(i);
            deleted = true;
        }
    }
    return deleted;
}

// Names are matched trimmed, as they are read from the file.
QString normalName(const QString& name)
{
    return name.trimmed();
}

IniDocument loadForWriting(const QString& fileName)
{
    IniDocument doc = IniDocument::load(fileName);
    if (!doc.readError.isEmpty()) {
        throw EIniFileException(
            QStringLiteral("Unable to write to \"%1\": the file cannot be read (%2)").arg(fileName, doc.readError));
    }
    return doc;
}

void fill(TStrings* strings, const QStringList& lines)
{
    if (!strings)
        return;
    strings->BeginUpdate();
    strings->Clear();
    for (const QString& line : lines)
        strings->Add(line);
    strings->EndUpdate();
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) {}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return IniDocument::load(m_fileName).value(normalName(section), normalName(ident)).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    // An empty or missing value is no integer either.
    return strToIntDef(ReadString(section, ident, QString()), defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    const QString sectionName = normalName(section);
    const QString keyName = normalName(ident);
    // Names and values are single lines; a line break or a name that reads back as something else
    // would change other settings or lose this one, so such writes are refused.
    auto refuse = [&](const QString& why) {
        throw EIniFileException(QStringLiteral("Unable to write to \"%1\": %2").arg(m_fileName, why));
    };
    auto hasLineBreak = [](const QString& text) {
        return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
    };
    if (sectionName.isEmpty() || sectionName.contains(u']') || hasLineBreak(sectionName))
        refuse(QStringLiteral("invalid section name \"%1\"").arg(section));
    if (keyName.isEmpty() || keyName.contains(u'=') || hasLineBreak(keyName) || keyName.startsWith(u'[')
        || keyName.startsWith(u';') || keyName.startsWith(u'#'))
        refuse(QStringLiteral("invalid key name \"%1\" in section \"%2\"").arg(ident, sectionName));
    if (hasLineBreak(value))
        refuse(QStringLiteral("the value of key \"%1\" in section \"%2\" has a line break").arg(keyName, sectionName));

    IniDocument doc = loadForWriting(m_fileName);
    doc.setValue(sectionName, keyName, value);
    doc.save(m_fileName);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    return IniDocument::load(m_fileName).keys(normalName(section));
}

void TIniFile::ReadSection(const QString& section, TStrings* strings) const
{
    fill(strings, ReadSection(section));
}

QStringList TIniFile::ReadSections() const
{
    return IniDocument::load(m_fileName).sections();
}

void TIniFile::ReadSections(TStrings* strings) const
{
    fill(strings, ReadSections());
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const IniDocument doc = IniDocument::load(m_fileName);
    const QString sectionName = normalName(section);
    QStringList result;
    for (const QString& key : doc.keys(sectionName))
        result.append(key + u'=' + doc.value(sectionName, key).value_or(QString()));
    return result;
}

void TIniFile::ReadSectionValues(const QString& section, TStrings* strings) const
{
    fill(strings, ReadSectionValues(section));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return IniDocument::load(m_fileName).key(normalName(section), normalName(ident)) >= 0;
}

void TIniFile::EraseSection(const QString& section)
{
    IniDocument doc = loadForWriting(m_fileName);
    if (doc.eraseSection(normalName(section)))
        doc.save(m_fileName);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    IniDocument doc = loadForWriting(m_fileName);
    if (doc.deleteKey(normalName(section), normalName(ident)))
        doc.save(m_fileName);
}

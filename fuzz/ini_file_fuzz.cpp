// Feeds arbitrary bytes to the ini file reader as the content of a settings file: every section and
// value is read, then one value is written. Every input must end in values or EIniFileException;
// anything else is a finding. A value written must read back as written, and every other section
// must read as it did before.

#include "platform/base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

QStringList everything(const TIniFile& ini, const QString& except)
{
    QStringList out;
    for (const QString& section : ini.ReadSections()) {
        if (section.compare(except, Qt::CaseInsensitive) != 0)
            out << QLatin1Char('[') + section + QLatin1Char(']') << ini.ReadSectionValues(section);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where there is such a folder: every write is synced, which costs a disk dearly.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tessary-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tessary-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file", path);
    }
    TIniFile ini(path);
    try {
        const QStringList sections = ini.ReadSections();
        // The value to write comes from the input too, so odd texts reach the writer.
        const QString section = sections.isEmpty() ? QStringLiteral("Banco") : sections.constFirst();
        const QString value =
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 24)));
        const QStringList before = everything(ini, section);
        try {
            ini.WriteString(section, QStringLiteral("Chave"), value);
        } catch (const EIniFileException&) {
            return 0; // a name or value the file cannot hold is refused
        }
        if (ini.ReadString(section, QStringLiteral("Chave"), QStringLiteral("<missing>")) != value)
            fail("a written value reads back otherwise", value);
        if (everything(ini, section) != before)
            fail("writing one value changed another section", section);
    } catch (const EIniFileException&) {
    }
    return 0;
}

// Feeds arbitrary bytes to the settings store as the content of its file: every key is walked and
// every value read, then one value is written. A damaged file must be set aside and the write must
// start a new store; a store that reads must keep every other value through the write. Anything
// else (a crash, a value that reads as neither type, a lost value) is a finding.

#include "platform/base/errorsink.h"
#include "platform/registry/registry.h"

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

// Every value below `path` as "path|name|kind|value", in store order.
void walk(TRegistry& reg, const QString& path, QStringList& out, int depth)
{
    if (depth > 300 || !reg.OpenKeyReadOnly(QLatin1Char('\\') + path))
        return;
    for (const QString& name : reg.GetValueNames()) {
        try {
            out << path + QLatin1Char('|') + name + QStringLiteral("|i|") + QString::number(reg.ReadInteger(name));
        } catch (const ERegistryException&) {
            try {
                out << path + QLatin1Char('|') + name + QStringLiteral("|s|") + reg.ReadString(name);
            } catch (const ERegistryException&) {
                fail("a listed value reads as neither an integer nor a string", path + QLatin1Char('|') + name);
            }
        }
    }
    for (const QString& key : reg.GetKeyNames()) {
        walk(reg, path.isEmpty() ? key : path + QLatin1Char('\\') + key, out, depth + 1);
        reg.OpenKeyReadOnly(QLatin1Char('\\') + path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where there is such a folder: every write is synced, which costs a disk dearly.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tessary-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tessary-fuzz-XXXXXX"));
    static ScopedErrorSink quiet([](const QString&) {});
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file", path);
    }
    ScopedRegistryFile store(path);
    QStringList before;
    {
        TRegistry reg;
        walk(reg, QString(), before, 0);
    }
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 24)));
    {
        TRegistry reg;
        if (!reg.OpenKey(QStringLiteral("\\Fuzz\\Written"), true))
            fail("a new key cannot be made", path);
        reg.WriteString(QStringLiteral("Value"), value);
        try {
            reg.CloseKey();
        } catch (const ERegistryException& e) {
            fail("a write failed", e.message());
        }
    }
    QStringList after;
    TRegistry reg;
    walk(reg, QString(), after, 0);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Fuzz\\Written")) || reg.ReadString(QStringLiteral("Value")) != value)
        fail("a written value reads back otherwise", value);
    const QString written = QStringLiteral("Fuzz\\Written|Value|");
    after.removeIf([&](const QString& line) { return line.startsWith(written, Qt::CaseInsensitive); });
    before.removeIf([&](const QString& line) { return line.startsWith(written, Qt::CaseInsensitive); });
    if (before != after)
        fail("a write changed other values",
             before.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + after.join(QLatin1Char('\n')));
    return 0;
}

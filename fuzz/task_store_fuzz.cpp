// Feeds arbitrary bytes to the task store as a unit file in its folder, as a damaged or foreign file
// in the user's unit folder would be read: the store lists the tasks it can read. Every task it
// lists must either be refused by the scheduler's own check (ESchedulerError) or be written again
// and read back as the same task. Anything else (a crash, undefined behaviour such as a stored
// number taken as a kind it is not, a task that reads back otherwise, another exception) is a
// finding.

#include "platform/scheduler/systemdunits.h"
#include "platform/scheduler/taskstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// Listing needs no service manager; anything else asked of it is a finding.
class NoManager : public TimerManager
{
public:
    void verify(const QStringList&) override { fail("listing asked systemd to check", QString()); }
    void reload() override { fail("listing reloaded the units", QString()); }
    void enable(const QString& unit, bool) override { fail("listing enabled", unit); }
    void disable(const QString& unit) override { fail("listing disabled", unit); }
    void forgetRuns(const QString& unit) override { fail("listing forgot runs", unit); }
    void start(const QString& unit) override { fail("listing started", unit); }
    TaskState state(const QString&, const QString&) const override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tessary-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tessary-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("tessary-fuzz.service"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file", path);
    }
    SystemdTaskStore store(dir.path(), std::make_unique<NoManager>());
    for (const ScheduledTask& task : store.tasks()) {
        QString service;
        try {
            service = SystemdUnits::serviceText(task);
            SystemdUnits::timerText(task);
        } catch (const ESchedulerError&) {
            continue; // a task the store would refuse to save
        }
        const std::optional<ScheduledTask> back = SystemdUnits::readService(service);
        if (!back || !(*back == task))
            fail("a listed task reads back otherwise", service);
    }
    return 0;
}

// Applies language files of 1.4 MB and 14 MB to a window of 2,000 controls and prints the
// processor time of each, next to a baseline measured in the same run: splitting the same text into lines. A window
// must open quickly whatever the file holds: the 14 MB file applies well under a second, and the
// time per megabyte does not grow with the file ("growth", against the small file, stays near 1).

#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagefile.h"

#include <QApplication>
#include <ctime>

#include <cstdio>

namespace {

// Processor time of this thread, in seconds: what the work costs, whatever else the machine runs.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int kControls = 2000;

// A section "Janela" of `bytes` or so: lines for the window's labels, for controls it does not
// have, and for properties its ignore patterns leave out, in turn.
QString languageText(qint64 bytes)
{
    QString text = QStringLiteral("[#Language]\nId=1033\nName=English\n[Janela]\n");
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        const int n = i % kControls;
        switch (i % 3) {
        case 0:
            text += QStringLiteral("Label%1.Caption=Translated caption number %2 of the window\n").arg(n).arg(i);
            break;
        case 1:
            text += QStringLiteral("Removed%1.Caption=A control that was removed from the window %2\n").arg(n).arg(i);
            break;
        default:
            text += QStringLiteral("Label%1.Font.Name=Some font family name for line %2\n").arg(n).arg(i);
            break;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm window;
    window.SetName(QStringLiteral("Janela"));
    for (int i = 0; i < kControls; ++i) {
        auto* label = new TLabel(&window);
        label->SetName(QStringLiteral("Label%1").arg(i));
        label->SetParent(&window);
    }
    const QStringList ignored = {QStringLiteral("*.Font.Name"), QStringLiteral("*.FieldName"),
                                 QStringLiteral("*.DataField"), QStringLiteral("*.Items")};
    auto* controller = new TLanguageController(&window, QStringLiteral("Janela"), ignored);

    std::printf("%8s %10s %10s %12s %8s\n", "MB", "apply s", "parse s", "apply/split", "growth");
    double firstPerMb = 0;
    for (const qint64 bytes : {qint64(1400) * 1024, qint64(14) * 1024 * 1024}) {
        const QString text = languageText(bytes);
        const double mb = double(text.toUtf8().size()) / (1024 * 1024);
        double start = cpuSeconds();
        const QStringList lines = text.split(u'\n');
        const double split = cpuSeconds() - start;
        start = cpuSeconds();
        const auto file = TLanguageFile::parse(text, QStringLiteral("bench.lng"));
        const double parse = cpuSeconds() - start;
        if (!file || lines.isEmpty())
            return 1;
        start = cpuSeconds();
        controller->apply(&*file);
        const double apply = cpuSeconds() - start;
        if (firstPerMb == 0)
            firstPerMb = apply / mb;
        std::printf("%8.1f %10.3f %10.3f %12.1f %8.2f\n", mb, apply, parse, apply / split, apply / mb / firstPerMb);
        std::fflush(stdout);
    }
    return 0;
}

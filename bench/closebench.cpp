// Frees report forms of 5,000 to 100,000 components and prints the processor time per component
// for each size, next to a baseline measured in the same run: making and placing the same components.
// Closing a report must stay linear in its components: the time per component may not grow with
// the count (the "growth" column, against the smallest size, stays near 1), and a form of 40,000
// components closes well under a second.

#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"

#include <QApplication>
#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>
#include <memory>

namespace {

// Processor time of this thread, in seconds: what the work costs, whatever else the machine runs.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int kSizes[] = {5000, 10000, 20000, 40000, 100000};

// A form shaped like a report: most controls on bands (panels here), some on the form itself,
// graphic ones (labels) and a few windowed ones (edits) mixed.
std::unique_ptr<TForm> makeForm(int count)
{
    auto form = std::make_unique<TForm>();
    form->SetName(QStringLiteral("FormForma"));
    // Made as a reader makes a report: a new component is not announced to its siblings.
    form->setStateFlag(TComponent::Loading);
    TPanel* band = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) {
            band = new TPanel(form.get());
            band->SetName(QStringLiteral("Band%1").arg(i));
            band->SetParent(form.get());
            ++i;
        }
        TControl* control = nullptr;
        if (i % 4 == 0) {
            control = new TEdit(form.get());
        } else {
            auto* label = new TLabel(form.get());
            label->SetCaption(QStringLiteral("Field %1").arg(i));
            control = label;
        }
        control->SetName(QStringLiteral("C%1").arg(i));
        control->SetParent(i % 10 == 0 ? static_cast<TWinControl*>(form.get()) : band);
        control->SetBounds(8 + 40 * (i % 20), 4 + 16 * (i % 50), 36, 13);
    }
    form->Loaded();
    // What the window system asked of the new widgets is done, as in a report that was open.
    QCoreApplication::sendPostedEvents();
    return form;
}

} // namespace

// `close_bench N` closes one form of N components only; `close_bench N wait` waits for a line
// before closing it, for a profiler to attach.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    std::printf("%10s %14s %14s %10s %8s\n", "components", "close us/comp", "make us/comp", "close/make", "growth");
    double first = 0;
    for (int count : sizes) {
        double start = cpuSeconds();
        std::unique_ptr<TForm> form = makeForm(count);
        const double make = (cpuSeconds() - start) * 1e6 / count;
        if (argc > 2) { // "close_bench N wait": a profiler attaches while it waits for a line
            std::printf("made; press Enter to close\n");
            std::fflush(stdout);
            std::getchar();
        }
        start = cpuSeconds();
        form.reset();
        const double closeSeconds = cpuSeconds() - start;
        const double close = closeSeconds * 1e6 / count;
        if (first == 0)
            first = close;
        std::printf("%10d %14.2f %14.2f %10.2f %8.2f   (%.3f s)\n", count, close, make, close / make, close / first,
                    closeSeconds);
        std::fflush(stdout);
    }
    return 0;
}

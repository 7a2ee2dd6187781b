// Reads reports of 1,000 to 40,000 labels the way the designer opens a report: onto the report
// form already on screen (a maximized MDI child of the main window), whose earlier content goes first, and until the program is at rest again
// (every event the reading caused handled, the form painted). Prints the time per control for
// each size, next to a baseline measured in the same run: the same labels made and placed
// directly on a hidden form in the loading state a reader puts it in (outside it, every new
// component is announced to all its siblings, which no reader does).
// Reading must stay linear in the number of controls: the time per control may not grow with it.
//
//   report_read_bench [LARGEST]    (default 40000; sizes from 1,000 up to it)

#include "platform/base/classregistry.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSizes[] = {1000, 2000, 5000, 10000, 20000, 40000, 100000};
constexpr int kRounds = 3;

void place(TForm* form, int i)
{
    auto* label = new TLabel(form);
    label->SetName(QStringLiteral("Label%1").arg(i));
    label->SetParent(form);
    label->SetBounds(8 + 40 * (i % 20), 4 + 16 * (i / 20), 36, 13);
    label->SetCaption(QStringLiteral("Field %1").arg(i));
}

QByteArray writeReport(int count)
{
    TForm form;
    form.SetName(QStringLiteral("FormForma"));
    for (int i = 0; i < count; ++i)
        place(&form, i);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    writer.WriteRootComponent(&form);
    return buffer.data();
}

// Handles what the reading left queued: layout and paint requests, and whatever they post.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Best time of several rounds of `f` on a fresh form each, freed outside the timing. A shown
// form is on screen with a few controls of an earlier report before the timing starts.
template <class F> double best(bool shown, F f)
{
    double result = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        auto form = std::make_unique<TForm>();
        if (shown) {
            form->SetFormStyle(TForm::fsMDIChild);
            form->SetWindowState(TForm::wsMaximized);
            for (int i = 0; i < 3; ++i)
                place(form.get(), i);
            form->Show();
            settle();
        }
        QElapsedTimer timer;
        timer.start();
        f(form.get());
        result = std::min(result, double(timer.nsecsElapsed()) / 1e9);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterClasses({&TForm::staticMetaObject, &TLabel::staticMetaObject});
    // The designer's main window: an MDI frame whose maximized child is the report form.
    TForm frame;
    frame.SetFormStyle(TForm::fsMDIForm);
    frame.SetBounds(0, 0, 1280, 1000);
    Application()->SetMainForm(&frame);
    frame.Show();

    const int largest = argc > 1 ? std::atoi(argv[1]) : 40000;
    std::printf("report_read_bench: labels read onto a shown form to rest, against made directly, best of %d\n",
                kRounds);
    double firstPerControl = 0;
    for (const int count : kSizes) {
        if (count > largest)
            break;
        const QByteArray stream = writeReport(count);
        const double read = best(true, [&](TForm* form) {
            form->DestroyComponents();
            QBuffer buffer;
            buffer.setData(stream);
            buffer.open(QIODevice::ReadOnly);
            TReader reader(buffer);
            reader.ReadRootComponent(form);
            settle();
        });
        const double direct = best(false, [&](TForm* form) {
            form->setStateFlag(TComponent::Loading);
            for (int i = 0; i < count; ++i)
                place(form, i);
            form->Loaded();
        });
        const double perControl = read / count;
        if (firstPerControl == 0)
            firstPerControl = perControl;
        std::printf("%6d controls: read %8.1f ms (%5.2f us a control, %.2fx the first size's)   "
                    "baseline %8.1f ms   %.2fx the baseline's time\n",
                    count, read * 1e3, perControl * 1e6, perControl / firstPerControl, direct * 1e3, read / direct);
    }
    return 0;
}

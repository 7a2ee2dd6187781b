// Writes and reads a report of 2,000 components through the component stream and prints
// components per second for each direction, next to a baseline measured in the same run: the
// same property values written with QDataStream and read back into components created directly.

#include "streamtestclasses.h"

#include "platform/base/componentresource.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kComponents = 2000;
constexpr int kRounds = 15;

std::unique_ptr<TTestForm> makeReport()
{
    auto form = std::make_unique<TTestForm>();
    form->SetName(QStringLiteral("NovoRelatorio"));
    form->SetCaption(QStringLiteral("Forma"));
    TTestPanel* band = nullptr;
    for (int i = 0; i < kComponents; ++i) {
        if (i % 20 == 0) {
            band = new TTestPanel(form.get());
            band->SetName(QStringLiteral("Band%1").arg(i));
            band->SetParent(form.get());
            band->SetTop(i);
            band->SetWidth(718);
            band->SetHeight(24);
            continue;
        }
        auto* label = new TTestLabel(form.get());
        label->SetName(QStringLiteral("Label%1").arg(i));
        label->SetParent(band);
        label->SetLeft(8 * (i % 20));
        label->SetTop(4);
        label->SetWidth(120 + i % 7);
        label->SetCaption(QStringLiteral("Field number %1").arg(i));
        label->SetAlignment(i % 3 == 0 ? TTestLabel::taRightJustify : TTestLabel::taLeftJustify);
        label->Font()->SetName(QStringLiteral("Arial"));
        label->Font()->SetHeight(-13);
    }
    return form;
}

QByteArray writeStream(TTestForm* form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteComponentResource(buffer, form);
    return buffer.data();
}

void readStream(const QByteArray& data, TTestForm* form)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    ReadComponentResource(buffer, form);
}

// The baseline: the same values with no type information, names or defaults.
QByteArray writeBaseline(TTestForm* form)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << form->Name() << form->Caption() << qint32(form->ComponentCount());
    for (TComponent* c : form->components()) {
        auto* control = static_cast<TTestControl*>(c);
        const bool isLabel = qobject_cast<TTestLabel*>(c) != nullptr;
        out << isLabel << c->Name() << control->Left() << control->Top() << control->Width() << control->Height();
        if (isLabel) {
            auto* label = static_cast<TTestLabel*>(c);
            out << label->Caption() << qint32(label->Alignment()) << label->Font()->Name() << label->Font()->Height();
        }
    }
    return data;
}

void readBaseline(const QByteArray& data, TTestForm* form)
{
    QDataStream in(data);
    QString name;
    QString caption;
    qint32 count = 0;
    in >> name >> caption >> count;
    form->SetName(name);
    form->SetCaption(caption);
    TTestWinControl* band = nullptr;
    for (qint32 i = 0; i < count; ++i) {
        bool isLabel = false;
        qint32 left, top, width, height;
        in >> isLabel >> name >> left >> top >> width >> height;
        TTestControl* control = isLabel ? static_cast<TTestControl*>(new TTestLabel(form))
                                        : static_cast<TTestControl*>(new TTestPanel(form));
        control->SetName(name);
        control->SetParent(isLabel ? band : form);
        if (!isLabel)
            band = static_cast<TTestWinControl*>(control);
        control->SetLeft(left);
        control->SetTop(top);
        control->SetWidth(width);
        control->SetHeight(height);
        if (isLabel) {
            auto* label = static_cast<TTestLabel*>(control);
            QString fontName;
            qint32 alignment, fontHeight;
            in >> caption >> alignment >> fontName >> fontHeight;
            label->SetCaption(caption);
            label->SetAlignment(TTestLabel::TAlignment(alignment));
            label->Font()->SetName(fontName);
            label->Font()->SetHeight(fontHeight);
        }
    }
}

// Best time of several rounds, in seconds.
template <class F> double best(F f)
{
    double result = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        f();
        result = std::min(result, double(timer.nsecsElapsed()) / 1e9);
    }
    return result;
}

// Best time of several rounds of `f` on a fresh form each, freed outside the timing.
template <class F> double bestWithFresh(F f)
{
    double result = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        TTestForm form;
        QElapsedTimer timer;
        timer.start();
        f(form);
        result = std::min(result, double(timer.nsecsElapsed()) / 1e9);
    }
    return result;
}

void report(const char* direction, double seconds, double baselineSeconds)
{
    std::printf("%-5s %10.0f components/s   baseline %10.0f components/s   %.1fx the baseline's time\n",
                direction, kComponents / seconds, kComponents / baselineSeconds, seconds / baselineSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    registerStreamTestClasses();
    const auto report1 = makeReport();
    const QByteArray stream = writeStream(report1.get());
    const QByteArray baseline = writeBaseline(report1.get());

    // "write N" or "read N": only that direction, N times, for a profiler.
    if (argc == 3) {
        const bool writing = std::strcmp(argv[1], "write") == 0;
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            if (writing) {
                writeStream(report1.get());
            } else {
                TTestForm form;
                readStream(stream, &form);
            }
        }
        return 0;
    }

    const double write = best([&] { writeStream(report1.get()); });
    const double writeBase = best([&] { writeBaseline(report1.get()); });
    // Reading is timed without freeing the report afterwards, in both runs.
    const double read = bestWithFresh([&](TTestForm& form) { readStream(stream, &form); });
    const double readBase = bestWithFresh([&](TTestForm& form) { readBaseline(baseline, &form); });

    std::printf("stream_bench: a report of %d components, %lld bytes (baseline %lld bytes), best of %d rounds\n",
                kComponents, qint64(stream.size()), qint64(baseline.size()), kRounds);
    report("write", write, writeBase);
    report("read", read, readBase);
    return 0;
}

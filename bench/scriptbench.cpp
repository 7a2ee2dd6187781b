// Runs loops in a report script and the same loops in C++ in one run, and prints both times and
// their ratio: ten million integer additions (aim: within 20 times the C++ time), 1,000,000
// calls of a small function (aim: within 15 times), a string built from 1,000,000 pieces, and
// 1,000,000 reads of a button's Caption through the component bridge. Each side runs a few
// rounds; the times are printed as min/median/max with the nanoseconds per step of the median,
// and the ratio is of the medians (the ratio of the best rounds beside it).

#include "platform/controls/buttons.h"
#include "platform/controls/form.h"
#include "platform/script/componentbridge.h"
#include "platform/script/lang/interpreter.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "spread.h"

namespace {

constexpr int kRounds = 7;

// The times of a few rounds, in milliseconds.
template <typename F> [[gnu::noinline]] Spread rounds(F&& body)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return Spread::of(times);
}

// Keeps a value alive so the compiler cannot drop the loop that made it.
template <typename T> void keep(T& value)
{
    asm volatile("" : "+m"(value));
}

// The C++ side of the call loop: a real call, as the script makes one.
[[gnu::noinline]] qint64 addOutOfLine(qint64 a, qint64 b)
{
    asm volatile("");
    return a + b;
}

// One loop of `steps` steps: both sides' spreads, each median's nanoseconds per step, and the ratios.
void report(const char* what, double steps, const Spread& script, const Spread& native)
{
    std::printf("%s\n  script ", what);
    script.print(2);
    std::printf(" ms (%.1f ns/step)   C++ ", script.median * 1e6 / steps);
    native.print(2);
    std::printf(" ms (%.2f ns/step)   ratio %.1f (best rounds %.1f)\n", native.median * 1e6 / steps,
                script.median / native.median, script.min / native.min);
}

// Each loop, script or C++, is measured in a function of its own (an instance of `rounds` that is
// never inlined), so an instruction profiler (valgrind --tool=callgrind) reports the two sides of
// every loop apart.
template <int Loop> [[gnu::noinline]] Spread runScript(Script::Interpreter& in, const QString& source)
{
    if (!in.compile(source)) {
        std::fprintf(stderr, "%s\n", qPrintable(in.diagnostics().first().text()));
        std::exit(1);
    }
    return rounds([&] {
        if (!in.run()) {
            std::fprintf(stderr, "%s\n", qPrintable(in.lastError()->text()));
            std::exit(1);
        }
    });
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* button = new TButton(&form);
    button->SetName(QStringLiteral("Button1"));
    button->SetCaption(QStringLiteral("OK"));
    ComponentBridge bridge(&form);
    Script::Interpreter in(&bridge);
    bridge.loadDefaultLibraries(in);

    const Spread sumScript =
        runScript<0>(in, QStringLiteral("var i, s: Integer;\n"
                                        "begin s := 0; for i := 1 to 10000000 do s := s + i; end."));
    const Spread sumNative = rounds([] {
        qint64 s = 0;
        for (qint64 i = 1; i <= 10000000; ++i) {
            s = s + i;
            keep(s);
        }
    });
    report("10,000,000 integer additions", 1e7, sumScript, sumNative);

    const Spread callScript =
        runScript<1>(in, QStringLiteral("function Add(a, b: Integer): Integer;\n"
                                        "begin Result := a + b; end;\n"
                                        "var i, s: Integer;\n"
                                        "begin s := 0; for i := 1 to 1000000 do s := Add(s, i); end."));
    const Spread callNative = rounds([] {
        qint64 s = 0;
        for (qint64 i = 1; i <= 1000000; ++i) {
            s = addOutOfLine(s, i);
            keep(s);
        }
    });
    report("1,000,000 calls of a small function", 1e6, callScript, callNative);

    const Spread textScript =
        runScript<2>(in, QStringLiteral("var i: Integer; s: string;\n"
                                        "begin s := ''; for i := 1 to 1000000 do s := s + IntToStr(i mod 10); end."));
    const Spread textNative = rounds([] {
        QString s;
        for (int i = 1; i <= 1000000; ++i) {
            s += QString::number(i % 10);
            keep(s);
        }
    });
    report("string of 1,000,000 pieces", 1e6, textScript, textNative);

    const Spread propScript = runScript<3>(
        in, QStringLiteral("var i, n: Integer;\n"
                           "begin n := 0; for i := 1 to 1000000 do n := n + Length(Button1.Caption); end."));
    const Spread propNative = rounds([button] {
        qint64 n = 0;
        for (int i = 1; i <= 1000000; ++i) {
            n += button->property("Caption").toString().size();
            keep(n);
        }
    });
    report("1,000,000 reads of Button1.Caption", 1e6, propScript, propNative);
    return 0;
}

// Writes and reads reports of 2,000 components through the component stream and prints
// components per second for each direction, next to a baseline measured in the same run: the
// same property values written with QDataStream and read back into components created directly.
// Two reports: one of small stand-in classes (the stream's own cost), and a real report form
// (a connection, queries and data sources, a report with bands of labels and DB texts bound to
// the queries' fields), which adds what the report classes do as they are read.

#include "reportclasses.h"
#include "streamtestclasses.h"

#include "platform/base/componentresource.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/db/registerdb.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/base/stringlist.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlreport.h"

#include <QApplication>

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Each form holds this many components, and report() divides by it to give components per second.
constexpr int kComponents = 2000;
// Rounds per measurement in best() and bestWithFresh(); only the fastest round counts.
constexpr int kRounds = 15;

// Every 20th index (0, 20, 40, ...) makes a panel parented to the form, and the 19 indices after
// it make labels inside that panel: 100 panels and 1,900 labels in all. The form itself is not
// among the counted components.
std::unique_ptr<TTestForm> makeReport()
{
    auto form = std::make_unique<TTestForm>();
    form->SetName(QStringLiteral("NovoRelatorio"));
    form->SetCaption(QStringLiteral("Forma"));
    TTestPanel* band = nullptr;
    for (int i = 0; i < kComponents; ++i) {
        // Index 0 always takes this branch, so `band` is set before the first label needs it.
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
        // Left, width and alignment follow the index so the values differ between labels; for
        // example, i = 45 gives left 40, width 123 and right alignment.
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

// A real report form of kComponents components: per 20, a band (detail bands bound to one of
// the queries, a header first), holding labels and DB texts.
constexpr int kQueries = 4;

// The connection, queries, sources and report count towards kComponents, so the band loop fills
// only what remains.
std::unique_ptr<TForm> makeRealReport()
{
    auto form = std::make_unique<TForm>();
    form->SetName(QStringLiteral("NovoRelatorio"));
    form->SetCaption(QStringLiteral("Forma"));
    auto* connection = new TZConnection(form.get());
    connection->SetName(QStringLiteral("ZConnection1"));
    connection->SetProtocol(QStringLiteral("sqlite-3"));
    connection->SetDatabase(QStringLiteral("/tmp/none.db"));
    QList<TDataSource*> sources;
    // Each query gets its own data source; `sources` keeps them for the report and the DB texts.
    for (int q = 0; q < kQueries; ++q) {
        auto* query = new TZQuery(form.get());
        query->SetName(QStringLiteral("ZQuery%1").arg(q + 1));
        query->SetConnection(connection);
        query->SQL()->SetText(QStringLiteral("SELECT CODIGO, NOME, CIDADE, UF, DATA, VALOR FROM CLIENTES%1").arg(q));
        auto* source = new TDataSource(form.get());
        source->SetName(QStringLiteral("DataSource%1").arg(q + 1));
        source->SetDataSet(query);
        sources.append(source);
    }
    auto* report = new TRLReport(form.get());
    report->SetName(QStringLiteral("RLReport1"));
    report->SetParent(form.get());
    // The report is bound to the first query's source.
    report->SetDataSource(sources.first());
    TRLBand* band = nullptr;
    // Starting at the current count keeps the total at kComponents: one connection, four queries,
    // four sources and the report make ten, so the loop runs from 10 to 1999 and adds 1,990
    // components.
    for (int i = int(form->ComponentCount()); i < kComponents; ++i) {
        // With a start of 10, `!band` is what makes the first band, RLBand10; the next band comes
        // at 20.
        if (i % 20 == 0 || !band) {
            band = new TRLBand(form.get());
            band->SetName(QStringLiteral("RLBand%1").arg(i));
            band->SetParent(report);
            // Only bands created below index 20 are headers, so with a start of 10 only RLBand10
            // is one; every later band is a detail band.
            band->SetBandType(i < 20 ? RL::btHeader : RL::btDetail);
            band->SetBounds(38, 38 + i, 718, 24);
            continue;
        }
        TRLCustomControl* control;
        // Every fourth index is a label; the rest are DB texts. Because kQueries is also 4, `i %
        // kQueries` is never 0 for a DB text, so DB texts use sources 2 to 4 and only the report
        // uses the first.
        if (i % 4 == 0) {
            auto* label = new TRLLabel(form.get());
            label->SetCaption(QStringLiteral("Campo %1").arg(i));
            control = label;
        } else {
            auto* text = new TRLDBText(form.get());
            text->SetDataSource(sources.at(i % kQueries));
            text->SetDataField(QStringLiteral("NOME"));
            control = text;
        }
        // Labels and DB texts share the RLText prefix, and the index keeps each name distinct.
        control->SetName(QStringLiteral("RLText%1").arg(i));
        control->SetParent(band);
        control->SetBounds(8 * (i % 20), 4, 120 + i % 7, 16);
    }
    return form;
}

// Serializes the whole form through the component stream into an in-memory buffer. It serves both
// form types, and the timings include the returned copy of the bytes.
template <class Form> QByteArray writeStream(Form* form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteComponentResource(buffer, form);
    return buffer.data();
}

// Loads the stream into `form`; every caller passes a newly constructed form, so the stream's
// components are the only ones it receives.
template <class Form> void readStream(const QByteArray& data, Form* form)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    ReadComponentResource(buffer, form);
}

// The real form's baseline: kind, name and bounds of each component and the values that differ
// between them, read back through the same setters.
QByteArray writeRealBaseline(TForm* form)
{
    // Each record starts with a kind tag (1 to 7) and a name. The reader resolves names only
    // against components it has already created, so a query's record must come before its data
    // source, and a source before the report or DB texts that use it.
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << form->Name() << form->Caption() << qint32(form->ComponentCount());
    for (TComponent* c : form->components()) {
        qint32 kind = 0;
        if (auto* q = qobject_cast<TZQuery*>(c)) {
            out << (kind = 1) << c->Name() << q->SQL()->Text();
        } else if (auto* s = qobject_cast<TDataSource*>(c)) {
            out << (kind = 2) << c->Name() << s->DataSet()->Name();
        } else if (qobject_cast<TZConnection*>(c)) {
            out << (kind = 3) << c->Name();
        } else if (auto* r = qobject_cast<TRLReport*>(c)) {
            out << (kind = 4) << c->Name() << r->DataSource()->Name();
        } else if (auto* b = qobject_cast<TRLBand*>(c)) {
            out << (kind = 5) << c->Name() << qint32(b->BandType()) << b->Left() << b->Top() << b->Width()
                << b->Height();
        } else if (auto* l = qobject_cast<TRLLabel*>(c)) {
            out << (kind = 6) << c->Name() << l->Caption() << l->Left() << l->Top() << l->Width() << l->Height();
        } else if (auto* t = qobject_cast<TRLDBText*>(c)) {
            out << (kind = 7) << c->Name() << t->DataSource()->Name() << t->DataField() << t->Left() << t->Top()
                << t->Width() << t->Height();
        }
    }
    return data;
}

// Rebuilds the form with the same setters makeRealReport calls. The last connection, report and
// band read stay in locals, so later records attach to them.
void readRealBaseline(const QByteArray& data, TForm* form)
{
    QDataStream in(data);
    QString name, caption, text;
    qint32 count = 0;
    in >> name >> caption >> count;
    form->SetName(name);
    form->SetCaption(caption);
    TZConnection* connection = nullptr;
    TRLReport* report = nullptr;
    TRLBand* band = nullptr;
    for (qint32 i = 0; i < count; ++i) {
        // The bounds and band type stay unset unless the case for the kind reads them.
        qint32 kind = 0, left, top, width, height, type;
        in >> kind >> name;
        switch (kind) {
        case 1: {
            auto* q = new TZQuery(form);
            q->SetName(name);
            // This is the connection read so far, or null if its record has not come yet;
            // makeRealReport creates the connection first.
            q->SetConnection(connection);
            in >> text;
            q->SQL()->SetText(text);
            break;
        }
        case 2: {
            auto* s = new TDataSource(form);
            s->SetName(name);
            in >> text;
            // The data set is found by the name that writeRealBaseline stored for it.
            s->SetDataSet(qobject_cast<TDataSet*>(form->FindComponent(text)));
            break;
        }
        case 3:
            connection = new TZConnection(form);
            connection->SetName(name);
            break;
        case 4:
            report = new TRLReport(form);
            report->SetName(name);
            report->SetParent(form);
            in >> text;
            report->SetDataSource(qobject_cast<TDataSource*>(form->FindComponent(text)));
            break;
        case 5:
            band = new TRLBand(form);
            band->SetName(name);
            // Bands go under the most recent report, and labels and DB texts go under the most
            // recent band.
            band->SetParent(report);
            in >> type >> left >> top >> width >> height;
            band->SetBandType(RL::TRLBandType(type));
            band->SetBounds(left, top, width, height);
            break;
        case 6: {
            auto* l = new TRLLabel(form);
            l->SetName(name);
            l->SetParent(band);
            in >> text >> left >> top >> width >> height;
            l->SetCaption(text);
            l->SetBounds(left, top, width, height);
            break;
        }
        case 7: {
            auto* t = new TRLDBText(form);
            t->SetName(name);
            t->SetParent(band);
            in >> text;
            t->SetDataSource(qobject_cast<TDataSource*>(form->FindComponent(text)));
            in >> text >> left >> top >> width >> height;
            t->SetDataField(text);
            t->SetBounds(left, top, width, height);
            break;
        }
        }
    }
}

// The baseline: the same values with no type information, names or defaults.
QByteArray writeBaseline(TTestForm* form)
{
    // The static_cast requires every component to be a TTestControl, which holds for makeReport's
    // panels and labels. A boolean tells labels from panels, and only labels add caption,
    // alignment and font.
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

// Works only on writeBaseline's layout: each panel is parented to the form and becomes the band
// for the labels that follow, as makeReport builds it.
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
        // A label before any panel would get a null parent; writeBaseline's order never produces
        // one.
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
    // Starts far above any real round time, so the first round always replaces it.
    double result = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        f();
        // nsecsElapsed is converted to seconds, the unit report() expects.
        result = std::min(result, double(timer.nsecsElapsed()) / 1e9);
    }
    return result;
}

// Best time of several rounds of `f` on a fresh form each, freed outside the timing.
template <class Form, class F> double bestWithFresh(F f)
{
    // The form is built before the timer starts and destroyed after the minimum is taken, so
    // neither construction nor freeing is timed.
    double result = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        Form form;
        QElapsedTimer timer;
        timer.start();
        f(form);
        result = std::min(result, double(timer.nsecsElapsed()) / 1e9);
    }
    return result;
}

void report(const char* direction, double seconds, double baselineSeconds)
{
    // For example, 0.004 s against a 0.002 s baseline prints 500000 and 1000000 components/s and
    // 2.0x.
    std::printf("%-5s %10.0f components/s   baseline %10.0f components/s   %.1fx the baseline's time\n", direction,
                kComponents / seconds, kComponents / baselineSeconds, seconds / baselineSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    // The report classes are widgets.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerStreamTestClasses();
    registerReportTestClasses();
    registerDbClasses();
    // The streams and baselines are made once here; the read timings reuse these bytes every
    // round.
    const auto report1 = makeReport();
    const QByteArray stream = writeStream(report1.get());
    const QByteArray baseline = writeBaseline(report1.get());
    const auto real = makeRealReport();
    const QByteArray realStream = writeStream(real.get());
    const QByteArray realBaseline = writeRealBaseline(real.get());

    // "write N" or "read N" (then "real" for the real form): only that direction, N times, for a
    // profiler.
    if (argc >= 3) {
        // Any first word other than "write" reads. A count that atoi cannot parse gives 0, so the
        // loop does nothing and the program still exits with 0.
        const bool writing = std::strcmp(argv[1], "write") == 0;
        const bool isReal = argc > 3 && std::strcmp(argv[3], "real") == 0;
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            if (writing && isReal) {
                writeStream(real.get());
            } else if (writing) {
                writeStream(report1.get());
            } else if (isReal) {
                TForm form;
                readStream(realStream, &form);
            } else {
                TTestForm form;
                readStream(stream, &form);
            }
        }
        return 0;
    }

    // Both writes run on the same form, so the stream and the baseline serialize identical values.
    const double write = best([&] { writeStream(report1.get()); });
    const double writeBase = best([&] { writeBaseline(report1.get()); });
    // Reading is timed without freeing the report afterwards, in both runs.
    const double read = bestWithFresh<TTestForm>([&](TTestForm& form) { readStream(stream, &form); });
    const double readBase = bestWithFresh<TTestForm>([&](TTestForm& form) { readBaseline(baseline, &form); });

    std::printf("stream_bench: reports of %d components, best of %d rounds\n", kComponents, kRounds);
    // The sizes compare what the component stream adds over bare values: type information, names
    // and defaults.
    std::printf("stand-in classes: %lld bytes (baseline %lld bytes)\n", qint64(stream.size()), qint64(baseline.size()));
    report("write", write, writeBase);
    report("read", read, readBase);

    // The same four measurements on the real form, whose report classes also do their own work as
    // they are read.
    const double realWrite = best([&] { writeStream(real.get()); });
    const double realWriteBase = best([&] { writeRealBaseline(real.get()); });
    const double realRead = bestWithFresh<TForm>([&](TForm& form) { readStream(realStream, &form); });
    const double realReadBase = bestWithFresh<TForm>([&](TForm& form) { readRealBaseline(realBaseline, &form); });
    std::printf(
        "real report form (connection, %d queries, bands, labels, DB texts): %lld bytes (baseline %lld bytes)\n",
        kQueries, qint64(realStream.size()), qint64(realBaseline.size()));
    report("write", realWrite, realWriteBase);
    report("read", realRead, realReadBase);
    return 0;
}

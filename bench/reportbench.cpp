// Prepares a report and exports it to PDF against a bare loop doing the same drawing in the same
// run: A4 portrait, a page header, six DB texts per record, a page footer with the page number,
// over SQLite tables of 10,000 and 100,000 rows. The bare loop reads with QSqlQuery and draws
// each text once with QPainter::drawText on QPdfWriter at the same places with the same page
// breaks.
//
// Both draw 13 px Arial (the report's font) and the same texts (numbers as the engine's fields
// give them). Prints per size min/median/max of RUNS runs of each (default 5, the second
// argument), alternating, and the ratios of the medians. Aims: PDF at most 0.5x the bare loop's
// instructions (third argument "instructions": each run under callgrind; a loaded machine moves
// time, not instructions), the same text in both PDFs (pdftotext, compared when it is installed),
// a PDF no bigger, peak memory at most 2x; wall time and user CPU are printed too (third argument
// "time", the default). Each measured run is a child process of its own (the program started
// again with "--run bare|engine DB PDF"), so peak memory is that process's high-water mark, the
// same Qt start-up included in both, and neither run inherits the other's heap. Both children fix
// the allocator's thresholds the same way: left to itself, glibc moves them as the process frees
// large blocks, and a process whose thresholds stay low trims and regrows its heap around every
// page.

#include "platform/base/formatsettings.h"
#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/reportengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

#include "benchreport.h"
#include "spread.h"

namespace {

using namespace BenchReport;

struct Measure {
    double seconds = 0;
    double userSeconds = 0;
    qint64 peakKb = 0;
    qint64 pdfBytes = 0;
    double instructions = 0; // when counted under callgrind
};

Measure measure(const QString& mode, const QString& db, const QString& pdf, bool countInstructions)
{
    QProcess child;
    const QStringList run = {QStringLiteral("--run"), mode, db, pdf};
    if (countInstructions)
        child.start(QStringLiteral("valgrind"),
                    QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                                QCoreApplication::applicationFilePath()}
                        + run);
    else
        child.start(QCoreApplication::applicationFilePath(), run);
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    Measure m;
    if (out.size() == 3) {
        m.seconds = out[0].toDouble();
        m.userSeconds = out[1].toDouble();
        m.peakKb = out[2].toLongLong();
    }
    m.pdfBytes = QFileInfo(pdf).size();
    // callgrind's summary: "==pid== Collected : 1234".
    for (const QByteArray& line : child.readAllStandardError().split('\n'))
        if (const qsizetype at = line.indexOf("Collected :"); at >= 0)
            m.instructions = line.mid(at + 11).trimmed().toDouble();
    return m;
}

// The text pdftotext reads from a PDF, laid out as on the page; empty without pdftotext.
QByteArray pdfText(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(-1);
    return tool.exitCode() == 0 ? tool.readAllStandardOutput() : QByteArray();
}

// The bare loop: the same texts at the same places, the same page breaks.
void bareLoop(const QString& dbPath, const QString& pdf)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(dbPath);
    db.open();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM CLIENTES"));
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // The report's font, asked for as the engine asks for it (the hint decides which font
        // stands in for Arial).
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(13);
        painter.setFont(font);
        const double margin = 38, bottom = 1122.52 - 38;
        int page = 0;
        double y = 0;
        auto startPage = [&] {
            if (page > 0)
                writer.newPage();
            ++page;
            painter.drawText(QRectF(margin, margin, 300, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Clientes"));
            y = margin + kHeader;
        };
        auto endPage = [&] {
            painter.drawText(QRectF(margin, bottom - kFooter, 200, 16), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Página %1").arg(page));
        };
        startPage();
        while (q.next()) {
            if (y + kDetail > bottom - kFooter) {
                endPage();
                startPage();
            }
            for (int c = 0; c < 6; ++c) {
                const QVariant v = q.value(c);
                // A float field's text, as the engine shows it.
                const QString text = v.metaType().id() == QMetaType::Double ? FloatToStr(v.toDouble()) : v.toString();
                painter.drawText(QRectF(margin + kLefts[c], y, kWidths[c], 16), Qt::AlignLeft | Qt::AlignTop, text);
            }
            y += kDetail;
        }
        endPage();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void engineRun(const QString& dbPath, const QString& pdf)
{
    TForm form;
    TRLReport* report = makeReport(form, dbPath);
    TRLGraphicStorage pages;
    ReportEngine(*report).prepare(pages);
    writePdf(pages, pdf, {});
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--run") {
        // Fixed thresholds, the same in both runs (see the top of the file).
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        const double userStart = userCpuMs();
        const QString db = QString::fromLocal8Bit(argv[3]), pdf = QString::fromLocal8Bit(argv[4]);
        QElapsedTimer timer;
        timer.start();
        if (QByteArray(argv[2]) == "bare")
            bareLoop(db, pdf);
        else
            engineRun(db, pdf);
        std::printf("%f %f %lld\n", timer.nsecsElapsed() / 1e9, (userCpuMs() - userStart) / 1e3, residentKb("VmHWM:"));
        return 0;
    }
    QTemporaryDir dir;
    // TESSARY_BENCH_KEEP=1 keeps the databases and PDFs to look at.
    if (qEnvironmentVariableIsSet("TESSARY_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(dir.path()));
    }
    QList<int> sizes = {10000, 100000};
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        sizes = {QByteArray(argv[1]).toInt()};
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    const bool countInstructions = argc > 3 && QByteArray(argv[3]) == "instructions";
    std::printf("report_bench: %d runs each, alternating; %s as min/median/max, ratios of the medians\n", runs,
                countInstructions ? "instructions (callgrind), peak MB" : "seconds and MB");
    for (int rows : sizes) {
        const QString db = dir.filePath(QStringLiteral("bench%1.db").arg(rows));
        makeDatabase(db, rows);
        const QString barePdf = dir.filePath(QStringLiteral("bare%1.pdf").arg(rows));
        const QString enginePdf = dir.filePath(QStringLiteral("engine%1.pdf").arg(rows));
        std::vector<double> wall[2], user[2], peak[2], instructions[2];
        qint64 pdf[2] = {0, 0};
        for (int run = 0; run < runs; ++run) {
            // Which goes first alternates, so a drift in the machine's load falls on both.
            for (int k = 0; k < 2; ++k) {
                const int side = (k + run) % 2; // 0 bare, 1 engine
                const Measure m = side == 0 ? measure(QStringLiteral("bare"), db, barePdf, countInstructions)
                                            : measure(QStringLiteral("engine"), db, enginePdf, countInstructions);
                instructions[side].push_back(m.instructions);
                wall[side].push_back(m.seconds);
                user[side].push_back(m.userSeconds);
                peak[side].push_back(m.peakKb / 1024.0);
                pdf[side] = m.pdfBytes;
            }
        }
        std::printf("%d rows\n", rows);
        const char* names[2] = {"bare  ", "engine"};
        Spread w[2], u[2], p[2], i[2];
        for (int side = 0; side < 2; ++side) {
            w[side] = Spread::of(wall[side]);
            u[side] = Spread::of(user[side]);
            p[side] = Spread::of(peak[side]);
            i[side] = Spread::of(instructions[side]);
            if (countInstructions) {
                std::printf("  %s instructions M ", names[side]);
                Spread{i[side].min / 1e6, i[side].median / 1e6, i[side].max / 1e6}.print(1);
            } else {
                std::printf("  %s wall s ", names[side]);
                w[side].print(3);
                std::printf("  user s ");
                u[side].print(3);
            }
            std::printf("  peak MB ");
            p[side].print(1);
            std::printf("  PDF %lld bytes\n", pdf[side]);
        }
        if (countInstructions)
            std::printf("  ratio  instructions x%.3f (min x%.3f, max x%.3f)", i[1].median / i[0].median,
                        i[1].min / i[0].max, i[1].max / i[0].min);
        else
            std::printf("  ratio  wall x%.2f (min x%.2f)  user x%.2f", w[1].median / w[0].median, w[1].min / w[0].min,
                        u[1].median / u[0].median);
        const QByteArray bareText = pdfText(barePdf), engineText = pdfText(enginePdf);
        std::printf("  memory x%.2f  PDF size x%.3f  same text: %s\n", p[1].median / p[0].median,
                    double(pdf[1]) / std::max<qint64>(1, pdf[0]),
                    bareText.isEmpty()       ? "pdftotext missing"
                    : bareText == engineText ? "yes"
                                             : "NO");
    }
    return 0;
}

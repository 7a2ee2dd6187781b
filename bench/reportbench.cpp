// Prepares a report and exports it to PDF against a bare loop doing the same drawing in the same
// run: A4 portrait, a page header, six DB texts per record, a page footer with the page number,
// over SQLite tables of 10,000 and 100,000 rows. The bare loop reads with QSqlQuery and draws with
// QPainter on QPdfWriter at the same places with the same page breaks.
//
// Prints per size: time ratio (aim <= 1.3), peak-memory ratio (aim <= 2) and the PDF sizes (aim
// <= 1.5). Each measured run is a child process of its own (the program started again with
// "--run bare|engine DB PDF"), so peak memory is that process's high-water mark, the same Qt
// start-up included in both, and neither run inherits the other's heap.

#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/base/stringlist.h"
#include "platform/pages/graphicstorage.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlsysteminfo.h"
#include "platform/reportengine/exportfilters.h"
#include "platform/reportengine/reportengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const kColumns[6] = {"CODIGO", "NOME", "CIDADE", "UF", "DATA", "VALOR"};
constexpr int kLefts[6] = {0, 60, 260, 420, 470, 570};
constexpr int kWidths[6] = {55, 195, 155, 45, 95, 120};
constexpr int kHeader = 40, kDetail = 20, kFooter = 30;

qint64 residentKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

struct Measure {
    double seconds = 0;
    qint64 peakKb = 0;
    qint64 pdfBytes = 0;
};

Measure measure(const QString& mode, const QString& db, const QString& pdf)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, db, pdf});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    Measure m;
    if (out.size() == 2) {
        m.seconds = out[0].toDouble();
        m.peakKb = out[1].toLongLong();
    }
    m.pdfBytes = QFileInfo(pdf).size();
    return m;
}

void makeDatabase(const QString& path, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), CIDADE VARCHAR(30), UF VARCHAR(2), DATA VARCHAR(10), VALOR DOUBLE)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Cliente número %1").arg(i));
        q.addBindValue(QStringLiteral("Cidade %1").arg(i % 97));
        q.addBindValue(QStringLiteral("SP"));
        q.addBindValue(QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(i * 1.25);
        q.exec();
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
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
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(11);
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
            for (int c = 0; c < 6; ++c)
                painter.drawText(QRectF(margin + kLefts[c], y, kWidths[c], 16), Qt::AlignLeft | Qt::AlignTop,
                                 q.value(c).toString());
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
    auto* connection = new TZConnection(&form);
    connection->SetProtocol(QStringLiteral("sqlite-3"));
    connection->SetDatabase(dbPath);
    auto* query = new TZQuery(&form);
    query->SetConnection(connection);
    query->SQL()->SetText(QStringLiteral("SELECT * FROM CLIENTES"));
    auto* source = new TDataSource(&form);
    source->SetDataSet(query);
    auto* report = new TRLReport(&form);
    report->SetParent(&form);
    report->SetDataSource(source);
    report->SetShowProgress(false);
    auto band = [&](RL::TRLBandType type, int top, int height) {
        auto* b = new TRLBand(&form);
        b->SetBandType(type);
        b->SetBounds(0, top, 100, height);
        b->SetParent(report);
        b->SetHeight(height);
        return b;
    };
    auto* title = new TRLLabel(&form);
    title->SetParent(band(RL::btHeader, 10000, kHeader));
    title->SetCaption(QStringLiteral("Clientes"));
    title->SetBounds(0, 0, 300, 16);
    TRLBand* detail = band(RL::btDetail, 10001, kDetail);
    for (int c = 0; c < 6; ++c) {
        auto* text = new TRLDBText(&form);
        text->SetParent(detail);
        text->SetDataSource(source);
        text->SetDataField(QString::fromLatin1(kColumns[c]));
        text->SetAutoSize(false);
        text->SetBounds(kLefts[c], 0, kWidths[c], 16);
    }
    auto* info = new TRLSystemInfo(&form);
    info->SetParent(band(RL::btFooter, 10002, kFooter));
    info->SetInfo(RL::itPageNumber);
    info->SetText(QStringLiteral("Página "));
    info->SetAutoSize(false);
    info->SetBounds(0, 0, 200, 16);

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
        const QString db = QString::fromLocal8Bit(argv[3]), pdf = QString::fromLocal8Bit(argv[4]);
        QElapsedTimer timer;
        timer.start();
        if (QByteArray(argv[2]) == "bare")
            bareLoop(db, pdf);
        else
            engineRun(db, pdf);
        std::printf("%f %lld\n", timer.nsecsElapsed() / 1e9, residentKb("VmHWM:"));
        return 0;
    }
    QTemporaryDir dir;
    QList<int> sizes = {10000, 100000};
    if (argc > 1)
        sizes = {QByteArray(argv[1]).toInt()};
    std::printf("%8s %10s %10s %7s %10s %10s %7s %10s %10s %7s\n", "rows", "bare s", "engine s", "time", "bare MB",
                "engine MB", "memory", "bare PDF", "engine PDF", "size");
    for (int rows : sizes) {
        const QString db = dir.filePath(QStringLiteral("bench%1.db").arg(rows));
        makeDatabase(db, rows);
        const QString barePdf = dir.filePath(QStringLiteral("bare%1.pdf").arg(rows));
        const QString enginePdf = dir.filePath(QStringLiteral("engine%1.pdf").arg(rows));
        // Each twice, alternating, the faster run counted: the machine may be shared.
        Measure bare = measure(QStringLiteral("bare"), db, barePdf);
        Measure engine = measure(QStringLiteral("engine"), db, enginePdf);
        const Measure bare2 = measure(QStringLiteral("bare"), db, barePdf);
        const Measure engine2 = measure(QStringLiteral("engine"), db, enginePdf);
        bare.seconds = std::min(bare.seconds, bare2.seconds);
        engine.seconds = std::min(engine.seconds, engine2.seconds);
        std::printf("%8d %10.2f %10.2f %6.2fx %10.1f %10.1f %6.2fx %10lld %10lld %6.2fx\n", rows, bare.seconds,
                    engine.seconds, engine.seconds / bare.seconds, bare.peakKb / 1024.0, engine.peakKb / 1024.0,
                    double(engine.peakKb) / std::max<qint64>(1, bare.peakKb), bare.pdfBytes, engine.pdfBytes,
                    double(engine.pdfBytes) / std::max<qint64>(1, bare.pdfBytes));
    }
    return 0;
}

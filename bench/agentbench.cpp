// The report agent on a long report: the real TessaryReportAgente prepares and writes a list of
// 100,000 and then 500,000 SQLite rows (two DB texts a row, about 45 rows a page). Its peak memory
// must stay flat as the rows grow, because the engine reads the report's query forward-only and
// the pages spill to disk: prints the peak of each run and the ratio of the long run's peak to
// the short run's (aim <= 1.2; both pass the page storage's 8 MiB memory budget), with the times.
//
// Each run is a child process of its own, measured by its own high-water mark (wait4).
//
//   agent_bench PATH-TO-TessaryReportAgente

#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/formforma.h"
#include "document/reportfile.h"
#include "platform/base/stringlist.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlreport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Result of one agent run: the wall time in seconds, the child's peak resident size from wait4's
// rusage, and its raw wait status, which runAgent reads back with WIFEXITED and WEXITSTATUS.
struct Measure {
    double seconds = 0;
    qint64 peakKb = 0;
    int status = -1;
};

// Fills a new SQLite file with `rows` rows of a three-column table on a named connection; each
// size gets its own file, so CREATE TABLE always meets an empty database.
void makeDatabase(const QString& file, int rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER, NOME VARCHAR(60), CIDADE VARCHAR(40))"));
        // One transaction around all inserts, so SQLite commits once instead of once per row.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Cliente número %1 da Silva").arg(i));
            q.addBindValue(QStringLiteral("Cidade %1").arg(i % 500));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

// Builds the report on a TFormForma that already holds RLReport1 and RLBand2, found by name. It
// adds a query on the data module's connection, a data source feeding the report, and one DB text
// per field on the band, then saves the form to `path`.
void writeReport(const QString& path)
{
    std::unique_ptr<TFormForma> form(TFormForma::Create(nullptr));
    auto* query = new TZQuery(form.get());
    query->SetName(QStringLiteral("ZQuery1"));
    query->SetConnection(FormDados()->VConnection());
    query->SQL()->SetText(QStringLiteral("SELECT NOME, CIDADE FROM CLIENTES ORDER BY ID"));
    auto* source = new TDataSource(form.get());
    source->SetName(QStringLiteral("DataSource1"));
    source->SetDataSet(query);
    qobject_cast<TRLReport*>(form->FindComponent(QStringLiteral("RLReport1")))->SetDataSource(source);
    auto* band = qobject_cast<TWinControl*>(form->FindComponent(QStringLiteral("RLBand2")));
    const char* fields[] = {"NOME", "CIDADE"};
    for (int i = 0; i < 2; ++i) {
        auto* text = new TRLDBText(form.get());
        text->SetName(QStringLiteral("RLDBText%1").arg(i + 1));
        text->SetParent(band);
        // The two texts sit side by side, at left 10 and 310.
        text->SetLeft(10 + 300 * i);
        text->SetDataSource(source);
        text->SetDataField(QString::fromLatin1(fields[i]));
    }
    GravaRelatorioArquivo(*form, path, QStringLiteral(".bak"), ReportWriter::SaveToFile);
}

// Runs the agent as a child process and returns its time, peak memory and exit status.
Measure runAgent(const QString& agent, const QStringList& arguments)
{
    QList<QByteArray> args{QFile::encodeName(agent)};
    for (const QString& a : arguments)
        args << a.toUtf8();
    // `argv` points into the byte arrays of `args`, so `args` must stay alive until execv; both
    // live to the end of this function.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    // In the child, execv replaces the process. If it fails, _exit(127) ends it without running
    // the parent's copied destructors or atexit handlers.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Measure m;
    struct rusage usage {
    };
    ::wait4(pid, &m.status, 0, &usage);
    m.seconds = clock.elapsed() / 1000.0;
    m.peakKb = usage.ru_maxrss;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: agent_bench PATH-TO-TessaryReportAgente\n");
        return 2;
    }
    registerAllClasses();
    // The data module must exist before writeReport, which takes its connection.
    setFormDados(new TFormDados(nullptr));
    findDataModuleReferences();

    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString reports = dir.filePath(QStringLiteral("relatorios"));
    QDir().mkpath(bin);
    QDir().mkpath(reports);
    const QString agent = bin + QStringLiteral("/TessaryReportAgente");
    // Hard-links the agent into `bin`, falling back to a copy, so it sits next to the tessary.dat
    // and tessary.ini written below.
    if (::link(argv[1], QFile::encodeName(agent).constData()) != 0
        && !QFile::copy(QString::fromLocal8Bit(argv[1]), agent)) {
        std::fprintf(stderr, "cannot place the agent in %s\n", qPrintable(bin));
        return 1;
    }
    // On a hard link this also sets the mode of the file at argv[1], since both names share one
    // inode.
    QFile(agent).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile dat(bin + QStringLiteral("/tessary.dat"));
    dat.open(QIODevice::WriteOnly);
    dat.write("codepage=UTF8\n");
    dat.close();
    writeReport(reports + QStringLiteral("/Longo.qvx"));

    std::printf("%10s %10s %12s %10s\n", "rows", "seconds", "peak MB", "pages MB");
    qint64 firstPeak = 0;
    for (const int rows : {100000, 500000}) {
        const QString database = dir.filePath(QStringLiteral("dados-%1.db").arg(rows));
        const QString generated = dir.filePath(QStringLiteral("gerados-%1").arg(rows));
        makeDatabase(database, rows);
        // Rewritten with Truncate for each size, to point at that size's database and its own
        // output directory.
        QFile ini(bin + QStringLiteral("/tessary.ini"));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write("[GERAR]\nCAMINHO=" + generated.toUtf8()
                  + "\n[BancoDataBase]\nvIndex=10\nOrcaSqlDatabase=" + database.toUtf8() + "\n");
        ini.close();
        const Measure m = runAgent(agent, {reports, QStringLiteral("Longo.qvx")});
        if (!WIFEXITED(m.status) || WEXITSTATUS(m.status) != 0) {
            std::fprintf(stderr, "the agent failed on %d rows (status %d)\n", rows, m.status);
            return 1;
        }
        qint64 pagesBytes = 0;
        // Sums the sizes of the .rpf page files the run left; an absent directory gives 0.
        for (const QFileInfo& f : QDir(generated).entryInfoList({QStringLiteral("*.rpf")}, QDir::Files))
            pagesBytes += f.size();
        std::printf("%10d %10.2f %12.1f %10.1f\n", rows, m.seconds, m.peakKb / 1024.0, pagesBytes / 1048576.0);
        // A zero `firstPeak` marks the first run, which becomes the baseline. For example, 100,000
        // kB then 118,000 kB prints 1.18x.
        if (!firstPeak)
            firstPeak = m.peakKb;
        else
            std::printf("peak memory, 500,000 rows vs 100,000 rows: %.2fx (aim <= 1.2)\n",
                        double(m.peakKb) / double(firstPeak));
    }
    delete FormDados();
    return 0;
}

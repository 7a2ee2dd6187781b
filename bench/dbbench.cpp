// The data layer's costs by size, each against a bare baseline measured in the same run:
//
// - reading N rows of six columns from SQLite through TZQuery + FieldByName(...).AsString, cached
//   and forward-only, against a bare forward-only QSqlQuery loop: time and peak memory, and the
//   bytes a cached row takes beyond the bare loop against the raw size of its values (8 bytes a
//   number or date, 2 a character of text). The dataset reads SQLite's rows from SQLite itself,
//   without the QVariant and the UTF-16 copy Qt's driver makes of every value, so a second bare
//   loop on SQLite's own interface shows what the dataset's own work costs;
// - adding N records to a client dataset (Append, six fields, Post), against appending the same
//   values to a plain list;
// - importing an N-line CSV file into a client dataset with TVxCSV, against reading and splitting
//   the same file.
//
// Every measurement runs in a child process of its own (this program started again with
// "--case"), so its peak resident size is its own; each is run RUNS times (default 5, the first
// argument; a second argument "read" measures only the reading), the cases of one size
// alternating, and printed as min/median/max of the wall time with the median CPU time beside it.
// Every reader makes the text of every value (a float in the field's text in all of them) and
// folds the characters of each, in reading order, into a checksum (a 64-bit FNV-1a hash), so the
// checksums agree only when every side read the same values. Aims: reading within 1.3 times the bare QSqlQuery
// loop; forward-only memory flat (as the bare loop's); a cached row within 2 times its raw size;
// adding and importing linear in N (the time ratio to the baseline does not grow with N).
//
// "db_bench --make FILE ROWS" writes the database alone and "db_bench --case NAME ROWS FILE" runs
// one case, for a profiler (valgrind --tool=callgrind counts instructions where a loaded machine
// makes times unreliable).

#include "components/vxcsv.h"
#include "platform/base/formatsettings.h"
#include "platform/base/stringlist.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <sqlite3.h>

#include "spread.h"

namespace {

const int kSizes[] = {10000, 100000, 1000000};
const char* const kColumns[] = {"ID", "NOME", "CIDADE", "VALOR", "NASCIMENTO", "OBS"};

QString selectSql(int rows)
{
    return QStringLiteral("SELECT ID, NOME, CIDADE, VALOR, NASCIMENTO, OBS FROM PESSOAS WHERE ID <= %1").arg(rows);
}

QString nome(int i)
{
    return QStringLiteral("Pessoa número %1").arg(i);
}
QString cidade(int i)
{
    return i % 3 == 0 ? QStringLiteral("Porto Alegre") : QStringLiteral("Caxias do Sul");
}
QVariant obs(int i)
{
    return i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("observação %1").arg(i % 97));
}
QDate nascimento(int i)
{
    return QDate(1950, 1, 1).addDays(i % 20000);
}

void makeDatabase(const QString& file, int rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-make"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE PESSOAS (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(30), "
                              "VALOR DOUBLE PRECISION, NASCIMENTO DATE, OBS VARCHAR(40))"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO PESSOAS VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, nome(i));
            q.bindValue(2, cidade(i));
            q.bindValue(3, i * 1.25);
            q.bindValue(4, nascimento(i));
            q.bindValue(5, obs(i));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-make"));
}

void makeCsv(const QString& file, int lines)
{
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    QTextStream text(&out);
    for (int i = 1; i <= lines; ++i)
        text << i << ';' << nome(i) << ';' << cidade(i) << ';' << (i % 1000) << ';'
             << nascimento(i).toString(QStringLiteral("dd/MM/yyyy")) << ';' << obs(i).toString() << '\n';
}

// Folds one value's text into a checksum: its characters and an end mark, so "ab" + "c" and
// "a" + "bc" differ.
void fold(quint64& sum, QStringView text)
{
    constexpr quint64 kPrime = 1099511628211ULL;
    for (const QChar c : text)
        sum = (sum ^ c.unicode()) * kPrime;
    sum = (sum ^ 0x10000u) * kPrime;
}

constexpr quint64 kChecksumStart = 14695981039346656037ULL;

// Peak resident size of this process in kilobytes.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The column that holds dates, which SQLite keeps as ISO text.
constexpr int kDateColumn = 4;

// A value's text as the dataset's field gives it: a float in the field's own form (QVariant's
// text turns 100000 into "1e+05"), a date in the short date format.
QString fieldText(int column, const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (column == kDateColumn)
        return DateToStr(QDate::fromString(v.toString(), Qt::ISODate));
    if (v.metaType().id() == QMetaType::Double)
        return FloatToStr(v.toDouble());
    return v.toString();
}

// --- The measurements, each run in its own process; they return a checksum. ---

qint64 readBare(const QString& file, int rows, qint64* rawBytes)
{
    quint64 total = kChecksumStart;
    qint64 raw = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bare"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(selectSql(rows));
        while (q.next()) {
            for (int i = 0; i < 6; ++i) {
                const QVariant v = q.value(i);
                const QString text = fieldText(i, v);
                fold(total, text);
                if (!v.isNull())
                    raw += i == 1 || i == 2 || i == 5 ? 2 * text.size() : 8;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
    *rawBytes = raw;
    return qint64(total);
}

// The same reading on SQLite's own interface: each value's text as the QSqlQuery loop makes it.
qint64 readSqlite(const QString& file, int rows)
{
    quint64 total = kChecksumStart;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, selectSql(rows).toUtf8().constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 6; ++i) {
            QString text;
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                text = QString::number(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                text = FloatToStr(sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                         sqlite3_column_bytes(statement, i));
                if (i == kDateColumn)
                    text = DateToStr(QDate::fromString(text, Qt::ISODate));
            }
            fold(total, text);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return qint64(total);
}

qint64 readDataSet(const QString& file, int rows, bool forwardOnly)
{
    quint64 total = kChecksumStart;
    TZConnection connection;
    connection.SetProtocol(QStringLiteral("sqlite-3"));
    connection.SetDatabase(file);
    TZQuery query;
    query.SetConnection(&connection);
    query.SQL()->SetText(selectSql(rows));
    query.SetForwardOnly(forwardOnly);
    query.Open();
    QList<TField*> fields;
    for (const char* name : kColumns)
        fields.append(query.FieldByName(QString::fromLatin1(name)));
    while (!query.Eof()) {
        for (const TField* f : fields)
            fold(total, f->AsString());
        query.Next();
    }
    return qint64(total);
}

void defineFields(TClientDataSet& ds)
{
    ds.FieldDefs()->Add(QStringLiteral("ID"), Db::ftInteger);
    ds.FieldDefs()->Add(QStringLiteral("NOME"), Db::ftString, 40);
    ds.FieldDefs()->Add(QStringLiteral("CIDADE"), Db::ftString, 30);
    ds.FieldDefs()->Add(QStringLiteral("VALOR"), Db::ftFloat);
    ds.FieldDefs()->Add(QStringLiteral("NASCIMENTO"), Db::ftDate);
    ds.FieldDefs()->Add(QStringLiteral("OBS"), Db::ftString, 40);
    ds.CreateDataSet();
}

qint64 addBare(int rows)
{
    QList<QList<QVariant>> records;
    for (int i = 1; i <= rows; ++i)
        records.append({i, nome(i), cidade(i), i * 1.25, nascimento(i), obs(i)});
    return records.size();
}

qint64 addDataSet(int rows)
{
    TClientDataSet ds;
    defineFields(ds);
    QList<TField*> fields;
    for (const char* name : kColumns)
        fields.append(ds.FieldByName(QString::fromLatin1(name)));
    ds.DisableControls();
    for (int i = 1; i <= rows; ++i) {
        ds.Append();
        fields[0]->SetValue(i);
        fields[1]->SetValue(nome(i));
        fields[2]->SetValue(cidade(i));
        fields[3]->SetValue(i * 1.25);
        fields[4]->SetValue(nascimento(i));
        fields[5]->SetValue(obs(i));
        ds.Post();
    }
    ds.EnableControls();
    return ds.RecordCount();
}

qint64 importBare(const QString& csv)
{
    QFile in(csv);
    in.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(in.readAll());
    qint64 columns = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        columns += line.split(QLatin1Char(';')).size();
    return columns;
}

qint64 importCsv(const QString& csv)
{
    TClientDataSet ds;
    defineFields(ds);
    TVxCSV importer;
    importer.SetDataset(&ds);
    importer.setProperty("CSVFile", csv);
    importer.SetSeprator(QStringLiteral(";"));
    importer.setProperty("UseDelimiter", false);
    importer.setProperty("DateFormat", QStringLiteral("dd/mm/yyyy"));
    importer.CSVToDataset();
    return ds.RecordCount();
}

int runCase(const QStringList& args)
{
    const QString name = args.value(2);
    const int rows = args.value(3).toInt();
    const QString file = args.value(4);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    qint64 raw = 0, sum = 0;
    if (name == QLatin1String("read-bare"))
        sum = readBare(file, rows, &raw);
    else if (name == QLatin1String("read-sqlite"))
        sum = readSqlite(file, rows);
    else if (name == QLatin1String("read-cached"))
        sum = readDataSet(file, rows, false);
    else if (name == QLatin1String("read-forward"))
        sum = readDataSet(file, rows, true);
    else if (name == QLatin1String("add-bare"))
        sum = addBare(rows);
    else if (name == QLatin1String("add-dataset"))
        sum = addDataSet(rows);
    else if (name == QLatin1String("import-bare"))
        sum = importBare(file);
    else if (name == QLatin1String("import-csv"))
        sum = importCsv(file);
    else
        return 2;
    std::printf("%.1f %.1f %ld %lld %lld\n", timer.nsecsElapsed() / 1e6, processCpuMs() - cpuStart, peakKilobytes(),
                static_cast<long long>(raw), static_cast<long long>(sum));
    return 0;
}

struct Result {
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
    qint64 raw = 0;
    qint64 sum = 0;
};

Result measureOnce(const QString& name, int rows, const QString& file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), name, QString::number(rows), file});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() < 5) {
        std::fprintf(stderr, "case %s failed: %s\n", qPrintable(name), child.readAllStandardError().constData());
        return {};
    }
    return {parts.at(0).toDouble(), parts.at(1).toDouble(), parts.at(2).toLong(), parts.at(3).toLongLong(),
            parts.at(4).toLongLong()};
}

// The runs of one case: wall and CPU time spread, peak memory and checksum of the median run.
struct Runs {
    Spread ms;
    Spread cpuMs;
    long peakKb = 0;
    qint64 raw = 0;
    qint64 sum = 0;
};

// Runs each of `names` `runs` times, alternating them (the first of a round moves on each round).
QList<Runs> measure(const QStringList& names, int rows, const QString& file, int runs)
{
    QList<std::vector<double>> ms(names.size()), cpu(names.size()), peak(names.size());
    QList<Runs> out(names.size());
    for (int round = 0; round < runs; ++round) {
        for (int k = 0; k < names.size(); ++k) {
            const int i = (k + round) % int(names.size());
            const Result r = measureOnce(names.at(i), rows, file);
            ms[i].push_back(r.ms);
            cpu[i].push_back(r.cpuMs);
            peak[i].push_back(double(r.peakKb));
            out[i].raw = r.raw;
            out[i].sum = r.sum;
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        out[i].ms = Spread::of(ms.at(i));
        out[i].cpuMs = Spread::of(cpu.at(i));
        out[i].peakKb = long(Spread::of(peak.at(i)).median);
    }
    return out;
}

void printTime(const Runs& r)
{
    r.ms.print();
    std::printf(" ms (cpu %.1f)", r.cpuMs.median);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--case"))
        return runCase(args);
    // "db_bench --make FILE ROWS" writes the database the reading cases use, so one case can be
    // run on its own under a profiler ("db_bench --case read-cached ROWS FILE").
    if (args.value(1) == QLatin1String("--make")) {
        makeDatabase(args.value(2), args.value(3).toInt());
        return 0;
    }
    const int runs = std::max(1, args.value(1, QStringLiteral("5")).toInt());
    // "db_bench RUNS read" measures only the reading.
    const bool onlyReading = args.value(2) == QLatin1String("read");

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    const int largest = kSizes[std::size(kSizes) - 1];
    makeDatabase(db, largest);

    std::printf("db_bench: each case in a process of its own, %d runs alternating; times min/median/max, "
                "ratios of the medians; peak = median peak resident size\n\n",
                runs);
    std::printf("Reading N rows x 6 columns from SQLite (FieldByName(...).AsString per value)\n");
    for (int rows : kSizes) {
        const QList<Runs> r = measure({QStringLiteral("read-bare"), QStringLiteral("read-sqlite"),
                                       QStringLiteral("read-forward"), QStringLiteral("read-cached")},
                                      rows, db, runs);
        const Runs& bare = r.at(0);
        const Runs& sqlite = r.at(1);
        const Runs& forward = r.at(2);
        const Runs& cached = r.at(3);
        const double rowBytes = (cached.peakKb - bare.peakKb) * 1024.0 / rows;
        const double rawRow = double(bare.raw) / rows;
        std::printf("%9d rows\n", rows);
        std::printf("  bare QSqlQuery  ");
        printTime(bare);
        std::printf(" %6ld MB  checksum %lld\n", bare.peakKb / 1024, static_cast<long long>(bare.sum));
        std::printf("  bare SQLite API ");
        printTime(sqlite);
        std::printf(" %6ld MB  checksum %lld  time x%.2f of bare QSqlQuery\n", sqlite.peakKb / 1024,
                    static_cast<long long>(sqlite.sum), sqlite.ms.median / bare.ms.median);
        const auto printReader = [&](const char* title, const Runs& reader) {
            std::printf("  %-16s", title);
            printTime(reader);
            std::printf(" %6ld MB  checksum %lld  time x%.2f (min x%.2f, cpu x%.2f)  memory x%.2f  "
                        "(x%.2f of bare SQLite API)\n",
                        reader.peakKb / 1024, static_cast<long long>(reader.sum), reader.ms.median / bare.ms.median,
                        reader.ms.min / bare.ms.min, reader.cpuMs.median / bare.cpuMs.median,
                        double(reader.peakKb) / bare.peakKb, reader.ms.median / sqlite.ms.median);
        };
        printReader("forward-only", forward);
        printReader("cached", cached);
        std::printf("  cached bytes/row beyond bare %.0f (raw %.0f) x%.2f\n", rowBytes, rawRow, rowBytes / rawRow);
        if (bare.sum != forward.sum || bare.sum != cached.sum || bare.sum != sqlite.sum)
            std::printf("  CHECKSUMS DIFFER: the dataset's texts are not the bare loop's\n");
    }

    if (onlyReading)
        return 0;
    std::printf("\nAdding N records to a client dataset (Append, six fields, Post) against a plain list\n");
    for (int rows : kSizes) {
        const QList<Runs> r =
            measure({QStringLiteral("add-bare"), QStringLiteral("add-dataset")}, rows, QString(), runs);
        std::printf("%9d  plain list ", rows);
        printTime(r.at(0));
        std::printf("  dataset ");
        printTime(r.at(1));
        std::printf("  x%.2f\n", r.at(1).ms.median / r.at(0).ms.median);
    }

    std::printf("\nImporting an N-line CSV file into a client dataset (TVxCSV) against reading and splitting it\n");
    for (int rows : kSizes) {
        const QString csv = dir.filePath(QStringLiteral("bench-%1.csv").arg(rows));
        makeCsv(csv, rows);
        const QList<Runs> r = measure({QStringLiteral("import-bare"), QStringLiteral("import-csv")}, rows, csv, runs);
        std::printf("%9d  split lines ", rows);
        printTime(r.at(0));
        std::printf("  import ");
        printTime(r.at(1));
        std::printf("  x%.2f\n", r.at(1).ms.median / r.at(0).ms.median);
    }
    return 0;
}

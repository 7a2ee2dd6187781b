// Reads 100,000 rows of six columns from a SQLite file through TZQuery and FieldByName(...)
// .AsString, and through a bare QSqlQuery loop in the same run, and prints both times and their
// ratio. The aim is a ratio of at most 1.5.

#include "platform/base/stringlist.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;
const char* const kColumns[] = {"ID", "NOME", "CIDADE", "VALOR", "NASCIMENTO", "OBS"};
const QString kSelect = QStringLiteral("SELECT ID, NOME, CIDADE, VALOR, NASCIMENTO, OBS FROM PESSOAS");

void makeDatabase(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-make"));
    db.setDatabaseName(file);
    db.open();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE PESSOAS (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(30), "
                              "VALOR DOUBLE PRECISION, NASCIMENTO DATE, OBS TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO PESSOAS VALUES (?, ?, ?, ?, ?, ?)"));
        const QDate start(1950, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            q.bindValue(0, i + 1);
            q.bindValue(1, QStringLiteral("Pessoa número %1").arg(i));
            q.bindValue(2, i % 3 == 0 ? QStringLiteral("Porto Alegre") : QStringLiteral("Caxias do Sul"));
            q.bindValue(3, i * 1.25);
            q.bindValue(4, start.addDays(i % 20000));
            q.bindValue(5, i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("observação %1").arg(i % 97)));
            q.exec();
        }
        db.commit();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-make"));
}

// Total text length, so neither loop can be optimised away.
qint64 bareLoop(const QString& file)
{
    qint64 total = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bare"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(kSelect);
        while (q.next()) {
            for (int i = 0; i < 6; ++i)
                total += q.value(i).toString().size();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
    return total;
}

qint64 datasetLoop(const QString& file)
{
    qint64 total = 0;
    TZConnection connection;
    connection.SetProtocol(QStringLiteral("sqlite-3"));
    connection.SetDatabase(file);
    TZQuery query;
    query.SetConnection(&connection);
    query.SQL()->SetText(kSelect);
    query.Open();
    QStringList names;
    for (const char* name : kColumns)
        names.append(QString::fromLatin1(name));
    while (!query.Eof()) {
        for (const QString& name : names)
            total += query.FieldByName(name)->AsString().size();
        query.Next();
    }
    return total;
}

template <class F> double bestMilliseconds(F&& run, qint64& checksum)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        checksum = run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    makeDatabase(file);

    qint64 bareSum = 0, datasetSum = 0;
    const double bare = bestMilliseconds([&] { return bareLoop(file); }, bareSum);
    const double dataset = bestMilliseconds([&] { return datasetLoop(file); }, datasetSum);
    std::printf("db_bench: %d rows x 6 columns from SQLite, best of %d rounds\n", kRows, kRounds);
    std::printf("  bare QSqlQuery loop:                 %8.1f ms  (%lld characters)\n", bare, static_cast<long long>(bareSum));
    std::printf("  TZQuery + FieldByName(...).AsString: %8.1f ms  (%lld characters)\n", dataset,
                static_cast<long long>(datasetSum));
    std::printf("  ratio: %.2f (aim: at most 1.50)\n", dataset / bare);
    return 0;
}

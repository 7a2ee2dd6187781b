#pragma once

// The report the report benches prepare: A4 portrait, a page header, six DB texts per record
// (48 records to a page), a page footer with the page number, over a SQLite table CLIENTES of
// any number of rows; and what the benches read of a child process.

#include "platform/base/stringlist.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlsysteminfo.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>

namespace BenchReport {

inline const char* const kColumns[6] = {"CODIGO", "NOME", "CIDADE", "UF", "DATA", "VALOR"};
inline constexpr int kLefts[6] = {0, 60, 260, 420, 470, 570};
inline constexpr int kWidths[6] = {55, 195, 155, 45, 95, 120};
inline constexpr int kHeader = 40, kDetail = 20, kFooter = 30;
// Records on one page of the report above.
inline constexpr int kRecordsPerPage = 48;

// A value of /proc/self/status in kB ("VmHWM:" is the peak resident size).
inline qint64 residentKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

inline void makeDatabase(const QString& path, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), CIDADE VARCHAR(30), UF VARCHAR(2), "
                          "DATA VARCHAR(10), VALOR DOUBLE)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Cliente número %1").arg(i));
        q.addBindValue(QStringLiteral("Cidade %1").arg(i % 97));
        q.addBindValue(QStringLiteral("SP"));
        q.addBindValue(QStringLiteral("2024-%1-%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(i * 1.25);
        q.exec();
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// The report on the table of `dbPath`, on a form of its own; its query is closed, as a run
// leaves the report's own dataset for the engine to read forward-only.
inline TRLReport* makeReport(TForm& form, const QString& dbPath)
{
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
    return report;
}

} // namespace BenchReport

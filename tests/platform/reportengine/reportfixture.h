/*
 * Provides a gtest fixture that builds, before each test, a form holding a SQLite connection, a
 * sales query, a data source and a report bound to a ReportEngine. Tests then add bands, groups
 * and controls to that report through the helpers, fill the tables, and call prepare() to render
 * into the shared `pages` storage. SetUp must run first, because every helper uses `form`,
 * `connection` or `source`. Derived fixtures call ReportFixture::SetUp before their own steps.
 */
#pragma once

#include "platform/base/stringlist.h"
#include "platform/controls/form.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlsubdetail.h"
#include "platform/report/rlsysteminfo.h"
#include "platform/reportengine/reportengine.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A report form on a real SQLite file: VENDAS (ID, REGIAO, CLIENTE, VALOR), ordered by region,
// and ITENS (VENDA, PRODUTO, QTD) for sub-details. Tests build their bands with the helpers.
class ReportFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The database file lives in this temporary folder, so nothing else can run without it;
        // ASSERT stops SetUp here.
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TForm>();
        form->SetName(QStringLiteral("FormForma"));
        connection = new TZConnection(form.get());
        connection->SetName(QStringLiteral("Conexao"));
        connection->SetProtocol(QStringLiteral("sqlite-3"));
        connection->SetDatabase(dir.filePath(QStringLiteral("vendas.db")));
        // Lets SQLite create the file on Connect, so each test starts from a new, empty database
        // in its own folder.
        connection->Properties()->Add(QStringLiteral("CreateNewDatabase=1"));
        connection->Connect();
        connection->ExecuteDirect(QStringLiteral(
            "CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, REGIAO VARCHAR(20), CLIENTE VARCHAR(40), VALOR DOUBLE)"));
        connection->ExecuteDirect(
            QStringLiteral("CREATE TABLE ITENS (VENDA INTEGER, PRODUTO VARCHAR(30), QTD INTEGER)"));
        // Sorting by REGIAO, then ID, keeps each region's rows together and in the order they were
        // inserted.
        query = addQuery(QStringLiteral("Vendas"), QStringLiteral("SELECT * FROM VENDAS ORDER BY REGIAO, ID"));
        source = new TDataSource(form.get());
        source->SetName(QStringLiteral("DsVendas"));
        source->SetDataSet(query);

        report = new TRLReport(form.get());
        report->SetName(QStringLiteral("RLReport1"));
        report->SetTitle(QStringLiteral("Vendas por região"));
        report->SetParent(form.get());
        // Progress display is off for tests that prepare the report.
        report->SetShowProgress(false);
        engine = std::make_unique<ReportEngine>(*report);
        // A fixed clock keeps any date or time the engine prints the same on every run.
        engine->setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    }

    void insertSales(const QList<std::tuple<QString, QString, double>>& rows)
    {
        // Each tuple becomes one INSERT. ID is left out, so the INTEGER PRIMARY KEY assigns it in
        // insertion order.
        for (const auto& [region, client, value] : rows)
            connection->ExecuteDirect(
                QStringLiteral("INSERT INTO VENDAS (REGIAO, CLIENTE, VALOR) VALUES ('%1', '%2', %3)")
                    .arg(region, client)
                    .arg(value));
    }

    // `count` sales "Cliente 1" ... in one region, values 1, 2, 3, ...
    void insertNumberedSales(int count, const QString& region = QStringLiteral("Norte"))
    {
        // One transaction for the whole loop: 1,200 sales commit once instead of as 1,200 separate
        // statements.
        connection->ExecuteDirect(QStringLiteral("BEGIN"));
        for (int i = 1; i <= count; ++i)
            connection->ExecuteDirect(
                QStringLiteral("INSERT INTO VENDAS (REGIAO, CLIENTE, VALOR) VALUES ('%1', 'Cliente %2', %2)")
                    .arg(region)
                    .arg(i));
        connection->ExecuteDirect(QStringLiteral("COMMIT"));
    }

    TZQuery* addQuery(const QString& name, const QString& sql)
    {
        auto* q = new TZQuery(form.get());
        q->SetName(name);
        q->SetConnection(connection);
        q->SQL()->SetText(sql);
        return q;
    }

    TRLBand* addBand(TRLCustomSite* site, RL::TRLBandType type, int height, const QString& name = QString())
    {
        auto* band = new TRLBand(form.get());
        if (!name.isEmpty())
            band->SetName(name);
        band->SetBandType(type);
        // The shared counter gives each band or group a different top, 10000, 10001, ... in the
        // order the helpers are called.
        band->SetBounds(0, 10000 + m_nextTop++, 100, height);
        band->SetParent(site);
        band->SetHeight(height);
        return band;
    }

    TRLGroup* addGroup(TRLCustomSite* site, const QString& fields, const QString& name = QStringLiteral("Grupo"))
    {
        auto* group = new TRLGroup(form.get());
        group->SetName(name);
        group->SetDataFields(fields);
        // Uses the same counter as addBand, so groups and bands never share a top.
        group->SetBounds(0, 10000 + m_nextTop++, 100, 100);
        group->SetParent(site);
        return group;
    }

    TRLLabel* addLabel(TRLCustomBand* band, const QString& caption, int left = 0, int width = 200)
    {
        auto* label = new TRLLabel(form.get());
        label->SetParent(band);
        label->SetCaption(caption);
        label->SetBounds(left, 0, width, 16);
        return label;
    }

    TRLDBText* addText(TRLCustomBand* band, const QString& field, int left = 0, int width = 150,
                       const QString& name = QString())
    {
        auto* text = new TRLDBText(form.get());
        if (!name.isEmpty())
            text->SetName(name);
        text->SetParent(band);
        // Bound to the fixture's data source, so `field` names a column of the VENDAS query.
        text->SetDataSource(source);
        text->SetDataField(field);
        text->SetBounds(left, 0, width, 16);
        return text;
    }

    TRLDBResult* addResult(TRLCustomBand* band, const QString& field, RL::TRLResultInfo info, int left = 300,
                           const QString& name = QString())
    {
        auto* result = new TRLDBResult(form.get());
        if (!name.isEmpty())
            result->SetName(name);
        result->SetParent(band);
        result->SetDataSource(source);
        result->SetDataField(field);
        result->SetInfo(info);
        // Results sit at left 300 by default, clear of addText's default span of 0 to 150.
        result->SetBounds(left, 0, 150, 16);
        return result;
    }

    TRLSystemInfo* addInfo(TRLCustomBand* band, RL::TRLInfoType info, const QString& prefix, int left = 0)
    {
        auto* control = new TRLSystemInfo(form.get());
        control->SetParent(band);
        control->SetInfo(info);
        // The prefix comes before the value. For example, "Página " with itPageNumber gives
        // "Página 4" on page four.
        control->SetText(prefix);
        control->SetBounds(left, 0, 200, 16);
        return control;
    }

    // Renders the report as built so far into `pages`. Fixtures check its page count right after.
    void prepare() { engine->prepare(pages, nullptr); }

    // Every text of every page, each page's after a "-- page N" line.
    QStringList allTexts() const
    {
        QStringList out;
        for (int i = 0; i < pages.pageCount(); ++i) {
            out << QStringLiteral("-- page %1").arg(i + 1);
            out << pageTexts(pages, i);
        }
        return out;
    }

    // This is declared first, so it is destroyed last, after the form and its connection have
    // gone.
    QTemporaryDir dir;
    // The connection, query, source, report and every helper-made control are created with this
    // form as owner. The raw pointers below point at them.
    std::unique_ptr<TForm> form;
    TZConnection* connection = nullptr;
    TZQuery* query = nullptr;
    TDataSource* source = nullptr;
    TRLReport* report = nullptr;
    // Declared after `form`, so the engine is destroyed before the report it was built on.
    std::unique_ptr<ReportEngine> engine;
    TRLGraphicStorage pages;

private:
    int m_nextTop = 0;
};

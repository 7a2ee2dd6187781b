/*
 * Tests ReportRun. After start marks the run controller as running, execute walks the form's
 * report components and asks a host for what the run needs: parameter values, a working form or
 * the pages of a report. The recording host stands in for the user interface and lists each
 * request in order. finish on the controller ends the run and restores what the run changed for
 * its own use.
 */
#include "document/reportform.h"
#include "document/reportparameters.h"
#include "document/reportrun.h"
#include "document/runcontroller.h"
#include "platform/base/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zquery.h"
#include "platform/report/rlreport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A host that records what the run asked of it, and answers the values with its own source (or
// with none, as a user who cancels).
class RecordingHost : public ReportRunHost
{
public:
    // Records the parameter names asked for. A null source stands for a user who cancels, and the
    // run then ends as Cancelled.
    TDataSource* askValues(TReportForm&, TClientDataSet&, const QStringList& names) override
    {
        calls << QStringLiteral("values ") + names.join(QLatin1Char(','));
        return givesValues ? &source : nullptr;
    }
    void showWorkingForm(TReportForm&) override { calls << QStringLiteral("working form"); }
    void showPages(TRLReport& report) override { calls << QStringLiteral("pages of ") + report.Name(); }

    bool givesValues = true;
    TDataSource source;
    QStringList calls;
};

// Makes a form with one report per entry, named RLReport1, RLReport2 and so on, each with its
// ForcePrepare set from the list. An empty list gives a form with no report.
std::unique_ptr<TReportForm> formWithReports(const QList<bool>& forcePrepare)
{
    auto form = std::make_unique<TReportForm>();
    for (int i = 0; i < forcePrepare.size(); ++i) {
        auto* report = new TRLReport(form.get());
        report->SetName(QStringLiteral("RLReport%1").arg(i + 1));
        report->SetForcePrepare(forcePrepare[i]);
    }
    return form;
}

} // namespace

TEST(ReportRun, AsksItsHostAsTheReportComponentsSay)
{
    const struct {
        const char* what;
        QList<bool> forcePrepare;
        ReportRun::Outcome outcome;
        QStringList calls;
    } cases[] = {
        {"no report component: a working form until the stop", {}, ReportRun::Outcome::Working, {}},
        {"one prepared in advance", {true}, ReportRun::Outcome::Done, {QStringLiteral("pages of RLReport1")}},
        {"the pages are always the first one's, and shown once",
         {false, true, true},
         ReportRun::Outcome::Done,
         {QStringLiteral("working form"), QStringLiteral("pages of RLReport1")}},
    };
    // Each case gets a new form, host and controller, so no state passes from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TReportForm> form = formWithReports(c.forcePrepare);
        RecordingHost host;
        RunController state;
        ReportRun run(state);
        run.start(form.get());
        EXPECT_TRUE(state.running());
        EXPECT_EQ(run.execute(*form, host), c.outcome);
        EXPECT_EQ(host.calls, c.calls);
        // The run gives every report the same title, whatever case the form comes from.
        for (TRLReport* report : RunSteps::reports(form.get()))
            EXPECT_EQ(report->Title(), QStringLiteral("NovoRelatorio Tessary Report"));
        // The controller is still running after execute returns; finish(false) is what stops it.
        state.finish(false);
        EXPECT_FALSE(state.running());
    }
}

TEST(ReportRun, TheValuesBindTheMasterQueryForTheRunOnly)
{
    for (const bool givesValues : {true, false}) {
        SCOPED_TRACE(givesValues ? "values given" : "values not given");
        std::unique_ptr<TReportForm> form = formWithReports({true});
        // The report's query, left closed by the datasets' opening (its Tag), so no server is needed.
        auto* query = new TZQuery(form.get());
        query->SetName(QStringLiteral("QMestre"));
        query->SetTag(1);
        TDataSource designSource;
        // designSource is the query's source as designed. The run may rebind the query to the
        // host's source, and the end must put designSource back.
        query->SetDataSource(&designSource);
        auto* reportSource = new TDataSource(form.get());
        reportSource->SetDataSet(query);
        RunSteps::reports(form.get()).first()->SetDataSource(reportSource);

        TClientDataSet definitions;
        definitions.FieldDefs()->Add(QStringLiteral("Nome"), Db::ftString, 30);
        definitions.CreateDataSet();
        definitions.Append();
        definitions.FieldByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("UF"));
        definitions.Post();
        // The parameter list holds one definition, UF, so the run has to ask the host for values
        // before showing pages.
        auto* list = new TListBox(form.get());
        list->SetName(kListaParametros);
        list->SetParent(form.get());
        for (const QString& line : definitions.XMLData().split(QLatin1Char('\n')))
            list->Items()->Add(line);

        RecordingHost host;
        host.givesValues = givesValues;
        RunController state;
        ReportRun run(state);
        run.start(form.get());
        const ReportRun::Outcome outcome = run.execute(*form, host);
        if (givesValues) {
            EXPECT_EQ(outcome, ReportRun::Outcome::Done);
            EXPECT_EQ(host.calls, (QStringList{QStringLiteral("values UF"), QStringLiteral("pages of RLReport1")}));
            // With values given, the master query reads from the host's source during the run and
            // the pages are shown.
            EXPECT_EQ(query->DataSource(), &host.source);
        } else {
            // Without values the run stops after asking. No pages are requested and the query
            // keeps its own source.
            EXPECT_EQ(outcome, ReportRun::Outcome::Cancelled);
            EXPECT_EQ(host.calls, QStringList{QStringLiteral("values UF")});
            EXPECT_EQ(query->DataSource(), &designSource);
        }
        state.finish(false);
        EXPECT_EQ(query->DataSource(), &designSource) << "the end gives the query its own source back";
    }
}

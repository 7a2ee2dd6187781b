#include "document/reportrun.h"

#include "document/reportform.h"
#include "document/reportparameters.h"
#include "document/runcontroller.h"
#include "platform/controls/listbox.h"
#include "platform/db/datasource.h"
#include "platform/report/rlreport.h"

#include <QPointer>

namespace {
// The title a report component without one runs under (and is saved with after a run).
const QString kTituloPadrao = QStringLiteral("NovoRelatorio Tessary Report");
} // namespace

void ReportRun::start(TComponent* form)
{
    for (TRLReport* report : RunSteps::reports(form)) {
        if (report->Title().isEmpty())
            report->SetTitle(kTituloPadrao);
    }
    m_state.start(form);
}

ReportRun::Outcome ReportRun::execute(TReportForm& form, ReportRunHost& host)
{
    const QPointer<TReportForm> guard(&form);
    if (const TListBox* list = ListaParametros(&form)) {
        TDataSource* values = askValues(form, *list, host);
        if (!values)
            return Outcome::Cancelled;
        m_state.bindMasterQuery(&form, RunSteps::masterDataSetName(&form), values);
    }
    const QList<TRLReport*> reports = RunSteps::reports(&form);
    TRLReport* first = reports.value(0);

    bool opened = false;
    {
        // The records of a report prepared in advance are read by the engine, forward-only, so
        // memory stays flat whatever their number.
        TDataSet* streamed =
            first && first->ForcePrepare() && first->DataSource() ? first->DataSource()->DataSet() : nullptr;
        RunSteps::KeepClosed keepClosed(streamed);
        opened = form.AbreDados();
    }
    if (!opened)
        return Outcome::DataFailed;
    if (!RunSteps::startScripts(&form, first == nullptr))
        return Outcome::ScriptFailed;
    if (!first)
        return Outcome::Working;

    bool shown = false;
    for (TRLReport* report : reports) {
        if (!report->ForcePrepare()) {
            host.showWorkingForm(form);
        } else if (!shown) {
            // Whichever report component asks for it, the pages are the first one's.
            shown = true;
            host.showPages(*first);
        }
        if (!guard)
            break;
    }
    return Outcome::Done;
}

TDataSource* ReportRun::askValues(TReportForm& form, const TListBox& list, ReportRunHost& host)
{
    // A list without lines is a report without parameters: the host is asked for no value.
    loadParameterDefinitions(list, m_definitions);
    const QStringList names = parameterNames(m_definitions);
    return host.askValues(form, m_definitions, names);
}

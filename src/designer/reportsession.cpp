/*
 * Reaches the session of the open report, and its form through it.
 */
#include "designer/reportsession.h"

#include "designer/designerhub.h"

ReportSession& reportSession()
{
    if (ReportSession* attached = designerHub()->session())
        return *attached;
    // Guarded: once freed with the hub, the next call makes a new one.
    static QPointer<ReportSession> standing;
    if (!standing)
        standing = new ReportSession(designerHub());
    return *standing;
}

TFormForma* FormForma()
{
    return reportSession().form();
}

void setFormForma(TFormForma* form)
{
    reportSession().setForm(form);
}

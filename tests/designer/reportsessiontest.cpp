#include "mainwindowfixture.h"

#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "designer/formprojeto.h"
#include "designer/reportsession.h"
#include "platform/controls/application.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using ReportSessionTest = MainWindowFixture;

QStringList namesOf(const QList<TRLBand*>& bands)
{
    QStringList names;
    for (const TRLBand* band : bands)
        names << band->Name();
    return names;
}

// The open report's form is held by whichever session is attached to the hub: a standing one
// without the main window, the main window's once it exists. A freed form reads as null, and the
// session's lookups answer nothing while no report is open.
TEST_F(ReportSessionTest, TheOpenReportFormLivesInTheAttachedSession)
{
    ASSERT_EQ(designerHub()->session(), nullptr);
    QPointer<TFormForma> alone = TFormForma::Create(nullptr);
    setFormForma(alone);
    EXPECT_EQ(reportSession().form(), alone.data()) << "a window tested without the main window still finds its form";
    delete alone.data();
    EXPECT_EQ(FormForma(), nullptr) << "the freed form must not be handed out";
    EXPECT_TRUE(reportSession().components<TRLBand>().isEmpty());
    EXPECT_EQ(reportSession().component(QStringLiteral("RLReport1")), nullptr);

    TFormProjeto* w = createMainWindow();
    ASSERT_EQ(&reportSession(), &w->session());
    w->AbreModelo();
    ASSERT_NE(w->session().form(), nullptr);
    EXPECT_EQ(FormForma(), w->session().form());
    EXPECT_EQ(namesOf(reportSession().components<TRLBand>()),
              (QStringList{QStringLiteral("RLBand1"), QStringLiteral("RLBand2"), QStringLiteral("RLBand3")}));
    EXPECT_NE(qobject_cast<TRLReport*>(reportSession().component(QStringLiteral("RLReport1"))), nullptr);

    delete FormForma();
    EXPECT_EQ(w->session().form(), nullptr);
    delete w;
    EXPECT_EQ(designerHub()->session(), nullptr) << "a freed main window's session is not handed out";
}

}

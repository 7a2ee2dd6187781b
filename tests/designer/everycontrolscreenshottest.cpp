// One of each visual class on a form, drawn into a picture. Set TESSARY_SCREENSHOT to a file
// name to keep the picture (for looking at it under a real X server).

#include "document/classregistration.h"

#include "platform/base/classregistry.h"
#include "platform/chart/chart.h"
#include "platform/controls/form.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/radiogroup.h"
#include "platform/controls/statusbar.h"
#include "platform/dbcontrols/dbgrid.h"
#include "platform/report/rlreport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMetaProperty>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// Collects each class from the designer's control list and the project's class list that derives
// from TControl, once each, in list order. Tab sheets are left out because fillIn makes them
// inside a page control. Classes whose names start with TRL are also left out; the test places one
// report by hand instead.
QList<const QMetaObject*> visualClasses()
{
    QList<const QMetaObject*> list;
    for (const QList<const QMetaObject*>& group : {designerControlClassList(), projectClassList()}) {
        for (const QMetaObject* mo : group) {
            if (mo->inherits(&TControl::staticMetaObject) && !list.contains(mo) && mo != &TTabSheet::staticMetaObject
                && !QByteArray(mo->className()).startsWith("TRL"))
                list.append(mo);
        }
    }
    return list;
}

// Something to show, for the classes that are empty when new.
void fillIn(TControl* control)
{
    // Properties are looked up by name through the meta-object, so one routine serves every class,
    // and a class without a given property just skips that step.
    const QMetaObject* mo = control->metaObject();
    auto setIf = [&](const char* name, const QVariant& value) {
        const int i = mo->indexOfProperty(name);
        if (i >= 0)
            mo->property(i).write(control, value);
    };
    setIf("Caption", control->Name());
    setIf("Text", control->Name());
    // Items, Tabs and Lines are read as TStrings pointers; a property that reads as null is left
    // alone.
    if (const int i = mo->indexOfProperty("Items"); i >= 0) {
        if (auto* items = mo->property(i).read(control).value<TStrings*>())
            items->setStringList({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    }
    if (const int i = mo->indexOfProperty("Tabs"); i >= 0) {
        if (auto* tabs = mo->property(i).read(control).value<TStrings*>())
            tabs->setStringList({QStringLiteral("Tab A"), QStringLiteral("Tab B")});
    }
    if (auto* image = qobject_cast<TImage*>(control)) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(0x30, 0x80, 0xC0));
        // The image is stored with a format tag and stretched, so the small picture fills its
        // cell.
        image->Picture()->setImage(picture, "JPEG");
        image->SetStretch(true);
    }
    if (const int i = mo->indexOfProperty("Lines"); i >= 0) {
        if (auto* lines = mo->property(i).read(control).value<TStrings*>())
            lines->setStringList({QStringLiteral("Memo line 1"), QStringLiteral("Memo line 2")});
    }
    if (auto* pages = qobject_cast<TPageControl*>(control)) {
        for (const char* caption : {"Page one", "Page two"}) {
            // The sheets are owned by the control's owner (the form here), so they are freed with
            // it.
            auto* sheet = new TTabSheet(control->Owner());
            sheet->SetCaption(QString::fromLatin1(caption));
            sheet->SetPageControl(pages);
        }
    }
    if (auto* status = qobject_cast<TStatusBar*>(control)) {
        // With alignment turned off, the status bar is placed in its cell instead of docking to an
        // edge of the form.
        status->SetAlign(TControl::alNone);
        status->addPanel()->SetText(QStringLiteral("Panel 1"));
        status->addPanel()->SetText(QStringLiteral("Panel 2"));
    }
    if (auto* chart = qobject_cast<TCustomChart*>(control)) {
        TChartSeries* s = chart->AddSeries(Charts::skBar, QStringLiteral("Sales"));
        s->Values()->setStringList({"3", "5", "2"});
        s->XLabels()->setStringList({"A", "B", "C"});
        // Refreshed after the series is added, so the bars are drawn from the given values.
        chart->RefreshChart();
    }
    if (auto* grid = qobject_cast<TDBGrid*>(control)) {
        grid->Columns()->Add()->SetFieldName(QStringLiteral("CODE"));
        grid->Columns()->Add()->SetFieldName(QStringLiteral("NAME"));
    }
}

TEST(EveryControlScreenshotTest, EachVisualClassDrawsOnOneForm)
{
    registerAllClasses();
    TForm form;
    form.SetName(QStringLiteral("Everything"));
    form.SetCaption(QStringLiteral("Every visual class"));
    form.SetBounds(0, 0, 1260, 1000);
    const QList<const QMetaObject*> classes = visualClasses();
    const int columns = 7;
    const int cellWidth = 178, cellHeight = 118;
    int index = 0;
    for (const QMetaObject* mo : classes) {
        // CreateComponent makes the class from its meta-object with the form as owner; a null
        // result here means the object is not a TControl or was not made.
        auto* control = qobject_cast<TControl*>(CreateComponent(mo, &form));
        ASSERT_NE(control, nullptr) << mo->className();
        // The name is the class name without its first letter, plus 1: TButton gives Button1.
        control->SetName(QString::fromLatin1(mo->className()).mid(1) + QStringLiteral("1"));
        control->SetParent(&form);
        // Cells are laid out seven per row. Index 9 gives column 2 and row 1, so x = 4 + 2*178 =
        // 360 and y = 4 + 118 = 122.
        const int x = 4 + (index % columns) * cellWidth, y = 4 + (index / columns) * cellHeight;
        auto* label = new TLabel(&form);
        label->SetParent(&form);
        label->SetCaption(QString::fromLatin1(mo->className()));
        label->SetBounds(x, y, cellWidth - 8, 14);
        fillIn(control);
        // Controls of a fixed small size (up-down arrows) keep it; the others fill their cell.
        const bool small = control->Height() < 40;
        const bool narrow = control->Width() < 20;
        // The label takes the top 14 pixels of the cell and the control starts 16 below, so y 122
        // gives 138. Unless it is small or narrow, the control is 168 wide and 96 high.
        control->SetBounds(x, y + 16, narrow ? control->Width() : cellWidth - 10,
                           small ? control->Height() : cellHeight - 22);
        ++index;
    }
    // A report page with a band and a label, as the report classes show while designing.
    auto* report = new TRLReport(&form);
    report->SetName(QStringLiteral("RLReport1"));
    report->SetParent(&form);
    // The report takes the next free cell and spans two cells in each direction.
    report->SetBounds(4 + (index % columns) * cellWidth, 4 + (index / columns) * cellHeight + 16, cellWidth * 2,
                      cellHeight * 2);

    form.Show();
    // Processing events lets the shown widgets lay out and paint before the grab.
    QApplication::processEvents();
    const QImage picture = form.widget()->grab().toImage();
    EXPECT_EQ(picture.width(), form.Width());
    // At least 45 visual classes are expected to be found in the lists.
    EXPECT_GE(classes.size(), 45);

    QTemporaryDir dir;
    // Without the variable, the picture goes into a temporary directory that is removed when dir
    // leaves scope.
    const QString target = qEnvironmentVariableIsSet("TESSARY_SCREENSHOT")
                               ? qEnvironmentVariable("TESSARY_SCREENSHOT")
                               : dir.filePath(QStringLiteral("every-control.png"));
    EXPECT_TRUE(picture.save(target));
    form.Hide();
}

} // namespace

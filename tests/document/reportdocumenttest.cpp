/*
 * Tests ReportDocument's writing and reading of a report form. It checks that saving leaves the
 * window showing the report unchanged, that a failed read keeps the loaded report, and that
 * parameter definitions are read from a list box's lines. The fixture makes a designed form and
 * sets it as the document's root. The list helper builds the parameter list the way a report holds
 * it.
 */
#include "document/reportdocument.h"
#include "document/reportparameters.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "streamhelpers.h"
#include "platform/base/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReportDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The report, band and list box classes are registered so that reading a stream can create
        // components of these classes by name.
        RegisterClasses({&TRLReport::staticMetaObject, &TRLBand::staticMetaObject, &TListBox::staticMetaObject});
        root.reset(new TReportForm);
        // ApplyDesign gives the root its designed components, among them RLBand1, which the read
        // test renames.
        root->ApplyDesign();
        document.setRoot(root.get());
    }

    // Turns a written stream into object text so expectations can be matched as plain strings.
    static QString asText(const QByteArray& stream) { return resourceToText(stream); }

    TListBox* addParameterList(const QStringList& lines)
    {
        auto* list = new TListBox(root.get());
        list->SetName(kListaParametros);
        list->SetParent(root.get());
        for (const QString& line : lines)
            list->Items()->Add(line);
        return list;
    }

    std::unique_ptr<TReportForm> root;
    ReportDocument document;
};

// Counts what a window goes through: hidden, shown, moved or sized.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(QWidget* widget) { widget->installEventFilter(this); }
    int changes = 0;

protected:
    // Returning false lets every event reach the window, so the watch only counts and never
    // changes behaviour.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
            ++changes;
            break;
        default:
            break;
        }
        return false;
    }
};

TEST_F(ReportDocumentTest, SavingStoresTheReportWithoutTouchingTheWindowThatShowsIt)
{
    root->setStoredBounds(QRect(10, 20, 800, 600));
    // The window is placed differently from the stored bounds. This shows the writer takes the
    // stored bounds, Left 10 and Top 20, not the window's 3 and 4.
    root->SetBounds(3, 4, 640, 480); // where the window happens to be; the report stores its own
    root->Show();
    // Pending show and resize events are delivered before the watch is installed, so only events
    // caused by writing are counted.
    QCoreApplication::processEvents();
    WindowWatch watch(root->widget());
    const QString text = asText(document.write(ReportWriter::SaveToFile));
    EXPECT_EQ(watch.changes, 0) << "the window was hidden, moved or restyled while written";
    EXPECT_TRUE(text.contains(QStringLiteral("Left = 10"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Top = 20")));
    EXPECT_TRUE(text.contains(QStringLiteral("Width = 800")));
    EXPECT_TRUE(text.contains(QStringLiteral("OnShow = FormShow")));
    for (const char* absent : {"OnCreate", "OnKeyDown", "OnResize", "FormStyle"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(root->FormStyle(), TCustomForm::fsMDIChild);
    EXPECT_EQ(root->OnResize().Name, QStringLiteral("FormResize"));
}

TEST_F(ReportDocumentTest, AFileThatCannotBeReadKeepsTheReportAndItsFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.qvx"));
    // Renaming a band before saving gives the reloaded report a component whose name proves the
    // good file is the one loaded.
    root->FindComponent(QStringLiteral("RLBand1"))->SetName(QStringLiteral("Header"));
    document.save(good, QStringLiteral(".bak"), ReportWriter::SaveToFile);
    document.readFile(good);
    EXPECT_EQ(document.file(), good);

    const QString damaged = dir.filePath(QStringLiteral("damaged.qvx"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is passed explicitly because the bytes contain a NUL, where a plain string write
    // would stop.
    f.write("\xFF\x0A\x00"
            "X\0",
            5);
    f.close();
    // A damaged file and a missing one must each throw, while the document keeps both its file
    // path and the components already loaded.
    for (const QString& path : {damaged, dir.filePath(QStringLiteral("missing.qvx"))}) {
        EXPECT_THROW(document.readFile(path), EComponentModelError) << path.toStdString();
        EXPECT_EQ(document.file(), good);
        EXPECT_NE(root->FindComponent(QStringLiteral("Header")), nullptr);
    }
}

TEST_F(ReportDocumentTest, ParameterDefinitionsAreReadFromTheReportsLines)
{
    EXPECT_EQ(ListaParametros(root.get()), nullptr);

    // Two definitions as the parameter list writes them.
    TClientDataSet written;
    written.FieldDefs()->Add(QStringLiteral("Nome"), Db::ftString, 30);
    written.FieldDefs()->Add(QStringLiteral("Descricao"), Db::ftString, 50);
    written.CreateDataSet();
    // Only Nome is filled. These rows are the two parameter names read back below.
    for (const char* name : {"CIDADE", "DESDE"}) {
        written.Append();
        written.FieldByName(QStringLiteral("Nome"))->SetAsString(QString::fromLatin1(name));
        written.Post();
    }
    // The dataset's XML is split into lines, which is how the list box holds it in a report.
    TListBox* list = addParameterList(written.XMLData().split(QLatin1Char('\n')));
    ASSERT_EQ(ListaParametros(root.get()), list);
    TClientDataSet definitions;
    loadParameterDefinitions(*list, definitions);
    EXPECT_EQ(parameterNames(definitions), (QStringList{QStringLiteral("CIDADE"), QStringLiteral("DESDE")}));

    // No lines: no parameters, the definition fields all the same.
    list->Items()->Clear();
    loadParameterDefinitions(*list, definitions);
    // An empty list still leaves the definition fields in place, checked here by Tipo, while
    // giving no names.
    EXPECT_NE(definitions.FindField(QStringLiteral("Tipo")), nullptr);
    EXPECT_TRUE(parameterNames(definitions).isEmpty());

    // Lines that are no definitions name the list they came from.
    list->Items()->Add(QStringLiteral("not a data packet"));
    try {
        loadParameterDefinitions(*list, definitions);
        ADD_FAILURE() << "no error";
    } catch (const EComponentModelError& e) {
        // The error message has to name the list, so a user can tell which component held the
        // unreadable lines.
        EXPECT_TRUE(e.message().contains(kListaParametros)) << e.message().toStdString();
    }
}

} // namespace

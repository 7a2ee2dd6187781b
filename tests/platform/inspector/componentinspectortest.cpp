#include "platform/inspector/componentinspector.h"

#include "platform/base/font.h"
#include "platform/base/stringlist.h"
#include "platform/db/zquery.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/memo.h"
#include "platform/controls/showexception.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An inspector on a label of a small form, errors caught by the test.
class InspectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = ShowExceptionProc;
        ShowExceptionProc = [this](const QString& m) { errors << m; };
        form.SetName(QStringLiteral("Form1"));
        label = new TLabel(&form);
        label->SetName(QStringLiteral("Label1"));
        label->SetParent(&form);
        edit = new TEdit(&form);
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetParent(&form);
        inspector = new TComponentInspector(&host);
        inspector->SetParent(&host);
        inspector->SetAlign(TControl::alClient);
        inspector->SetRoot(&form);
        inspector->SetInstance(label);
    }
    void TearDown() override { ShowExceptionProc = saved; }

    // Opens the in-place editor of a row's value as a click would.
    QWidget* openEditor(const QString& path)
    {
        inspector->SelectRow(path);
        QTreeView* view = inspector->treeView();
        const QModelIndex index = view->currentIndex().siblingAtColumn(1);
        view->setCurrentIndex(index);
        view->edit(index);
        return view->indexWidget(index);
    }

    TForm form;
    TForm host;
    TLabel* label = nullptr;
    TEdit* edit = nullptr;
    TComponentInspector* inspector = nullptr;
    QStringList errors;
    std::function<void(const QString&)> saved;
};

TEST_F(InspectorTest, RowsAreSortedPropertiesWithNestedObjectsAndSetMembers)
{
    const QStringList items = inspector->Items();
    QStringList sorted = items;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(items, sorted);
    EXPECT_TRUE(items.contains(QStringLiteral("Caption")));
    EXPECT_FALSE(items.contains(QStringLiteral("OnClick")));
    ASSERT_NE(inspector->Property(QStringLiteral("Font.Name")), nullptr);
    ASSERT_NE(inspector->Property(QStringLiteral("Font.Style.fsBold")), nullptr);
    EXPECT_EQ(inspector->Property(QStringLiteral("Font"))->DisplayValue(), QStringLiteral("TFont"));

    inspector->SetMode(imEvents);
    EXPECT_TRUE(inspector->Items().contains(QStringLiteral("OnClick")));
    EXPECT_FALSE(inspector->Items().contains(QStringLiteral("Caption")));
}

// The inspected component may be freed while shown (a report closed): its rows go with it.
TEST_F(InspectorTest, AFreedInstanceLeavesNoRows)
{
    ASSERT_FALSE(inspector->Items().isEmpty());
    delete label;
    label = nullptr;
    EXPECT_EQ(inspector->Instance(), nullptr);
    EXPECT_TRUE(inspector->Items().isEmpty());
    EXPECT_EQ(inspector->model()->rowCount(), 0);
    inspector->widget()->grab(); // painting reads no freed object
}

TEST_F(InspectorTest, EditorsFollowTheKindAndWriteAtOnce)
{
    struct Case {
        const char* path;
        TButtonType button;
    };
    for (const Case& c :
         {Case{"Caption", btNone}, Case{"Left", btUpDown}, Case{"Align", btDropDown}, Case{"AutoSize", btDropDown},
          Case{"FocusControl", btDropDown}, Case{"Font.Style.fsItalic", btDropDown}}) {
        SCOPED_TRACE(c.path);
        TProperty* p = inspector->Property(QString::fromLatin1(c.path));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(inspector->ButtonType(*p), c.button);
    }
    // A reference offers only components of the property's class.
    TProperty* focus = inspector->Property(QStringLiteral("FocusControl"));
    EXPECT_EQ(inspector->ValuesList(*focus),
              (QStringList{QString(), QStringLiteral("Edit1"), QStringLiteral("Form1")}));

    // A choice in the drop-down list is written when it is made.
    auto* combo = qobject_cast<QComboBox*>(openEditor(QStringLiteral("Align")));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(QStringLiteral("alClient")));
    Q_EMIT combo->activated(combo->currentIndex());
    EXPECT_EQ(label->Align(), TControl::alClient);

    auto* spin = qobject_cast<QSpinBox*>(openEditor(QStringLiteral("Tag")));
    ASSERT_NE(spin, nullptr);
    spin->setValue(42);
    inspector->treeView()->setCurrentIndex(QModelIndex()); // leaving the row commits
    EXPECT_EQ(label->Tag(), 42);

    EXPECT_TRUE(inspector->SetValue(QStringLiteral("Font.Style.fsItalic"), QStringLiteral("True")));
    EXPECT_EQ(label->Font()->Style(), TFont::TFontStyles(TFont::fsItalic));
    EXPECT_TRUE(inspector->SetValue(QStringLiteral("Font.Style.fsItalic"), QStringLiteral("False")));
    EXPECT_EQ(label->Font()->Style(), TFont::TFontStyles());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(InspectorTest, RefusedValuesAreShownAndChangeNothing)
{
    label->SetFocusControl(edit);
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("Left"), QStringLiteral("x")));
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("FocusControl"), QStringLiteral("Label1")));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(label->FocusControl(), edit);
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("Font.Style.fsBold"), QStringLiteral("maybe")));
    EXPECT_EQ(errors.size(), 3);
}

// A drop-down row takes a typed value and Enter: the value in any letter case or its start (the
// first value that begins so); any other text is refused once the editor has closed.
TEST_F(InspectorTest, ADropDownRowTakesATypedValueOrItsStart)
{
    struct Case {
        const char* path;
        const char* typed;
        const char* shown; // the row's value afterwards
        bool refused;
    };
    for (const Case& c : {Case{"Align", "alclient", "alClient", false}, Case{"Align", "alR", "alRight", false},
                          Case{"FocusControl", "Ed", "Edit1", false}, Case{"AutoSize", "f", "False", false},
                          Case{"Align", "alNowhere", "alRight", true}, Case{"FocusControl", "Label", "Edit1", true},
                          Case{"FocusControl", "", "", false}}) {
        SCOPED_TRACE(std::string(c.path) + " <- " + c.typed);
        errors.clear();
        auto* combo = qobject_cast<QComboBox*>(openEditor(QString::fromLatin1(c.path)));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEditable());
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(combo, Qt::Key_Delete);
        QTest::keyClicks(combo, QString::fromLatin1(c.typed));
        QTest::keyClick(combo, Qt::Key_Return);
        // Enter commits once the editor has had the key, and a refusal is told after that.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(inspector->Property(QString::fromLatin1(c.path))->DisplayValue(), QString::fromLatin1(c.shown));
        ASSERT_EQ(errors.size(), c.refused ? 1 : 0) << errors.join(QLatin1Char('\n')).toStdString();
        if (c.refused) {
            EXPECT_TRUE(errors.first().contains(QString::fromLatin1(c.typed))) << errors.first().toStdString();
        }
    }
}

TEST_F(InspectorTest, HooksFilterRowsAndTakeOverWrites)
{
    inspector->OnFilter = [](TComponentInspector*, TProperty& p, bool& visible) {
        if (p.Name == QLatin1String("Caption"))
            visible = false;
    };
    inspector->Refresh();
    EXPECT_FALSE(inspector->Items().contains(QStringLiteral("Caption")));

    QString seen;
    inspector->OnSetValue = [&](TComponentInspector*, TProperty& p, QString& value, bool& enableDefault) {
        seen = p.Path + QLatin1Char('=') + value;
        enableDefault = false;
    };
    EXPECT_FALSE(inspector->SetValue(QStringLiteral("Left"), QStringLiteral("30")));
    EXPECT_EQ(seen, QStringLiteral("Left=30"));
    EXPECT_NE(label->Left(), 30);

    inspector->OnGetValuesList = [](TComponentInspector*, TProperty&, QStringList& values) {
        values = {QStringLiteral("x")};
    };
    EXPECT_EQ(inspector->ValuesList(*inspector->Property(QStringLiteral("Align"))), QStringList{QStringLiteral("x")});
}

// An external editor that closes the row's in-place editor while it runs, as a modal dialog
// taking the focus does, and then writes the value.
class ClosingEditor : public TPropertyEditor
{
public:
    ClosingEditor(TProperty& property, QTreeView* view) : TPropertyEditor(property), m_view(view) {}
    bool Edit() override
    {
        QWidget* inPlace = m_view->indexWidget(m_view->currentIndex());
        Q_EMIT m_view->itemDelegate()->closeEditor(inPlace);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetValue(QStringLiteral("Novo"));
        return true;
    }

private:
    QTreeView* m_view;
};

TEST_F(InspectorTest, AnExternalEditorMayCloseTheInPlaceEditorWhileItRuns)
{
    inspector->OnGetButtonType = [](TComponentInspector*, TProperty& p, TButtonType& type) {
        if (p.Name == QLatin1String("Caption"))
            type = btDialog;
    };
    inspector->OnGetEditorClass = [this](TComponentInspector*, TProperty&, TPropertyEditorClass& editorClass) {
        editorClass = [this](TProperty& row) { return std::make_unique<ClosingEditor>(row, inspector->treeView()); };
    };
    QWidget* inPlace = openEditor(QStringLiteral("Caption"));
    ASSERT_NE(inPlace, nullptr);
    auto* dots = inPlace->findChild<QToolButton*>();
    ASSERT_NE(dots, nullptr);
    dots->click();
    EXPECT_EQ(label->Caption(), QStringLiteral("Novo"));
    EXPECT_TRUE(errors.isEmpty());
}

// A value with a "..." takes typed text as any other value does: the keys go into its text,
// not to the view, whose type-ahead would jump to another row ("Fonte" to Font) and open it.
TEST_F(InspectorTest, TypingIntoAValueWithADialogButtonSetsIt)
{
    inspector->OnGetButtonType = [](TComponentInspector*, TProperty& p, TButtonType& type) {
        if (p.Name == QLatin1String("Caption"))
            type = btDialog;
    };
    host.Show();
    host.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.widget()));
    inspector->SelectRow(QStringLiteral("Caption"));
    QTreeView* view = inspector->treeView();
    view->setCurrentIndex(view->currentIndex().siblingAtColumn(1)); // a click on the value opens it
    ASSERT_NE(view->indexWidget(view->currentIndex()), nullptr);
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typedInto, QStringLiteral("Fonte"));
    QTest::keyClick(typedInto, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an entered value from its event loop
    EXPECT_EQ(label->Caption(), QStringLiteral("Fonte"));
    EXPECT_EQ(inspector->treeView()->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Caption"));
}

// A list of lines is edited whole by its external editor, never in a one-line cell: a memo's
// Lines shows no text row of its own, and a query's SQL, which cannot be given another list,
// still has its "..." that changes the lines in place.
TEST_F(InspectorTest, StringListsOpenTheirEditorAndHaveNoOneLineTextRow)
{
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->Lines()->SetText(QStringLiteral("a\nb\n"));
    inspector->SetInstance(memo);
    ASSERT_NE(inspector->Property(QStringLiteral("Lines")), nullptr);
    EXPECT_EQ(inspector->Property(QStringLiteral("Lines.Text")), nullptr);

    auto* query = new TZQuery(&form);
    query->SQL()->SetText(QStringLiteral("select 1\n"));
    inspector->SetInstance(query);
    inspector->OnGetButtonType = [](TComponentInspector*, TProperty& p, TButtonType& type) {
        if (p.Name == QLatin1String("SQL"))
            type = btDialog;
    };
    struct AddLine : TPropertyEditor {
        using TPropertyEditor::TPropertyEditor;
        bool Edit() override
        {
            qobject_cast<TStrings*>(Property().MetaProperty.read(Property().Instance).value<QObject*>())
                ->Add(QStringLiteral("from t"));
            return true;
        }
    };
    inspector->OnGetEditorClass = [](TComponentInspector*, TProperty&, TPropertyEditorClass& editorClass) {
        editorClass = [](TProperty& row) { return std::make_unique<AddLine>(row); };
    };
    QWidget* inPlace = openEditor(QStringLiteral("SQL"));
    ASSERT_NE(inPlace, nullptr) << "the SQL row opens for its \"...\"";
    auto* dots = inPlace->findChild<QToolButton*>();
    ASSERT_NE(dots, nullptr);
    dots->click();
    EXPECT_EQ(query->SQL()->Text(), QStringLiteral("select 1\nfrom t\n"));
    EXPECT_TRUE(errors.isEmpty());
}
}

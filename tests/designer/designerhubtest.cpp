/*
 * Tests for the designer hub. Before each test the fixture installs a fresh design surface into
 * the global hub; afterwards it detaches any property editor and frees the surface. The first test
 * drives selection through the surface after beginDesign. It checks that only controls under the
 * base control are kept, each once and in insertion order, and that freeing a control, leaving
 * edit mode or ending design empties the selection. The second test attaches an editor stub that
 * logs every call and follows a report form from a design-mode resize through close and deferred
 * deletion, checking which calls reach the editor.
 */
#include "designer/designerhub.h"
#include "designer/formforma.h"
#include "platform/surface/rtdesigner.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/form.h"
#include "platform/controls/panel.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// A property editor that records what the hub asks of it.
class RecordingEditor : public QObject, public PropertyEditorPort
{
public:
    // Each port call appends one line here, so tests can compare the exact sequence of calls the
    // hub made.
    QStringList calls;
    void AtualizaComponentes() override { calls << QStringLiteral("refresh"); }
    bool SelecionaComponente(const QString& name, bool force) override
    {
        calls << QStringLiteral("select %1%2").arg(name, force ? QStringLiteral(" force") : QString());
        // Reports that nothing was selected; the tests only look at the logged call.
        return false;
    }
    void showEditor() override { calls << QStringLiteral("show"); }
    void closeEditor() override { calls << QStringLiteral("close"); }
    void AdicionaComponente(const QString& name, const QString& classText) override
    {
        calls << QStringLiteral("add %1: %2").arg(name, classText);
    }
    void RemoveComponente(const QString& name, bool) override { calls << QStringLiteral("remove ") + name; }
    // No component is ever chosen in this stub.
    QString chosenComponentName() const override { return QString(); }
};

// The hub with a surface of the test's own, and nothing else attached.
class DesignerHubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A surface with no parent, owned by the fixture and deleted in TearDown.
        surface = new TRTDesigner(nullptr);
        designerHub()->setSurface(surface);
    }
    void TearDown() override
    {
        // The editor is detached before the surface goes, so no later hub call reaches a test's
        // editor.
        designerHub()->setPropertyEditor(nullptr, nullptr);
        delete surface;
    }
    TRTDesigner* surface = nullptr;
};

TEST_F(DesignerHubTest, SelectionHoldsOnlyDesignableControlsOnce)
{
    // The base is a form (what the report form is): it owns the controls it designs.
    TForm base(nullptr);
    // The panel and button are owned by base, so base's destruction at scope end frees whatever
    // the test did not delete itself.
    auto* panel = new TPanel(&base);
    panel->SetParent(&base);
    auto* button = new TButton(&base);
    button->SetParent(panel);
    // outsider does not sit under base, so AddToSelection must refuse it.
    TButton outsider(nullptr);

    designerHub()->beginDesign(&base);
    EXPECT_EQ(surface->BaseControl(), &base);
    EXPECT_TRUE(designerHub()->editMode());
    surface->AddToSelection(&base);
    surface->AddToSelection(&outsider);
    surface->AddToSelection(button);
    surface->AddToSelection(panel);
    // Adding button a second time must not duplicate it.
    surface->AddToSelection(button);
    EXPECT_EQ(surface->Selection(), (QList<TControl*>{button, panel})) << "children at any depth, in order, once";
    EXPECT_EQ(surface->GetSelectedControl(1), panel);
    // Index 2 is past the two selected controls, so the getter gives null.
    EXPECT_EQ(surface->GetSelectedControl(2), nullptr);

    // Deleting a selected control is expected to drop it from the surface with no further call.
    delete button;
    EXPECT_EQ(surface->SelectedCount(), 1) << "a freed control leaves the selection";
    designerHub()->setEditMode(false);
    EXPECT_EQ(surface->SelectedCount(), 0) << "leaving edit mode clears the selection";

    // Edit mode is turned back on directly on the surface, so the checks below show that endDesign
    // alone clears both the selection and the mode.
    surface->SetEditMode(true);
    surface->AddToSelection(panel);
    designerHub()->endDesign();
    EXPECT_EQ(surface->SelectedCount(), 0);
    EXPECT_FALSE(surface->EditMode());
    EXPECT_EQ(surface->BaseControl(), nullptr);
}

TEST_F(DesignerHubTest, ReportFormReachesThePropertyEditorOnlyThroughTheHub)
{
    auto* editor = new RecordingEditor;
    designerHub()->setPropertyEditor(editor, editor);
    QPointer<TFormForma> form = TFormForma::Create(nullptr);
    setFormForma(form);
    form->Modo = ReportPurpose::Design;

    form->FormResize(form);
    EXPECT_TRUE(editor->calls.isEmpty()) << "outside edit mode";
    designerHub()->beginDesign(form);
    form->FormResize(form);
    EXPECT_EQ(editor->calls, QStringList{QStringLiteral("select FormForma force")});

    // A design-mode report closing without a main window: the editor closes, the surface lets go
    // of the form, and the form is freed.
    editor->calls.clear();
    form->Show();
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor->calls.value(0), QStringLiteral("close")) << editor->calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(surface->BaseControl(), nullptr);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE((FormForma() == nullptr));

    // A freed editor window is no longer called.
    delete editor;
    EXPECT_EQ(designerHub()->propertyEditor(), nullptr);
    designerHub()->selectInPropertyEditor(QStringLiteral("x"));
}

} // namespace

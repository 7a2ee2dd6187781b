/*
 * Drives the designer's component palette and design commands the way a user reaches them:
 * pressing a palette button and then sending a mouse-down to the design surface creates a
 * component on the report form, and menu, double-click and remove commands act on whatever the
 * surface or the property editor has chosen. PaletteTest builds on MainWindowFixture, which opens
 * the default model for design in English and collects message boxes in `boxes`; its own SetUp
 * also keeps the editor hooks and catches popup menus in `popped`. The helpers place, choose,
 * iconFor and menuCaptions wrap those click sequences. The tests then check names, parents, icons
 * standing for non-visual components, the component list, the clipboard, the modified flag and the
 * pictures on palette and toolbar buttons.
 */
#include "mainwindowfixture.h"

#include "components/xursearchdialogzeos.h"
#include "data/formdados.h"
#include "document/classregistration.h"
#include "designer/designcommands.h"
#include "designer/editorseams.h"
#include "designer/formidioma1.h"
#include "designer/formprojeto.h"
#include "designer/formpropriedades.h"
#include "designer/palette.h"
#include "designer/paletteicons.h"
#include "designer/predrawnglyphs.h"
#include "document/reportfile.h"
#include "platform/base/classregistry.h"
#include "platform/base/stringlist.h"
#include "platform/chart/chart.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/graphics.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/standardicons.h"
#include "platform/controls/userservices.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rllabel.h"
#include "platform/surface/rtdesigner.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

// The main window with a bare report form open for design, the palette and the design commands
// as the user reaches them, and the editors answered by the test.
class PaletteTest : public MainWindowFixture
{
protected:
    // Registered once for the whole suite so that placement, which creates a class by its name,
    // finds every class the palette offers; EveryButtonPlacesItsClass checks this through
    // GetClass.
    static void SetUpTestSuite() { registerAllClasses(); }

    void SetUp() override
    {
        // The base runs first: it registers the report classes, points the models folder at the
        // test's own folder and installs the fake users file and the message hooks, which the
        // window creation below relies on.
        MainWindowFixture::SetUp();
        // An ASSERT inside this helper only leaves the helper, not SetUp, so the report form is
        // checked again on the next line before anything uses it.
        openReportForDesign();
        ASSERT_TRUE(FormForma());
        // Both pointers belong to the main window and stay valid until TearDown frees it.
        palette = FormProjeto()->Palette;
        design = FormProjeto()->Design;
        // A copy of the editor hooks in force, so a test may replace fieldPicker, inputText,
        // queryBuilder or searchFieldSettings, or swap in the defaults, and TearDown puts this
        // copy back.
        savedEditors = DesignerEditors::current();
        // A right click's menu is kept in `popped` instead of being shown, so no menu waits for a
        // user during the test.
        TRTDesigner::PopupMenuProc = [this](TPopupMenu* menu, const QPoint&) { popped = menu; };
    }

    void TearDown() override
    {
        // The hooks go back before the forms are freed.
        DesignerEditors::current() = savedEditors;
        // The report form is freed here, then the base frees the main window and restores its
        // hooks, and the data module goes last because queries on the report form hold its
        // connection.
        delete FormForma();
        MainWindowFixture::TearDown();
        delete FormDados();
    }

    // Presses a palette button and clicks at (x, y) of `on` (the report form when null).
    TComponent* place(const char* button, int x, int y, TControl* on = nullptr)
    {
        // Arms the button the way a click on it would; the next mouse-down on the surface creates
        // that button's class.
        palette->press(QString::fromLatin1(button));
        // Only components created by this click are looked at, from this index on.
        const int before = FormForma()->ComponentCount();
        // The point is relative to the control clicked, so (10, 10) on a panel lands inside the
        // panel, not at the form's corner.
        design->RTDesignerMouseDown(surface(), on ? on : FormForma(), x, y, true);
        // A non-visual placement adds both the component and an icon tagged kIconTag, so the icon
        // is skipped whatever order they were created in; for a query the loop skips
        // IIconeInvisibel1 and returns Query1.
        for (int i = before; i < FormForma()->ComponentCount(); ++i)
            if (FormForma()->Components(i)->Tag() != kIconTag)
                return FormForma()->Components(i);
        // Nothing new, as when only Cursor buttons are down or the active page is another one,
        // gives null.
        return nullptr;
    }
    // A click with no palette button down: the surface selects, the editor follows.
    void choose(TControl* control)
    {
        // The surface's selection is set first, as the surface does on a real click, and the
        // mouse-down with no palette button down then makes the design commands follow it.
        surface()->ClearSelection();
        surface()->AddToSelection(control);
        design->RTDesignerMouseDown(surface(), control, 1, 1, true);
    }
    TRTDesigner* surface() const { return FormProjeto()->RTDesigner; }
    // The name of the component the design commands hold as chosen, which after a click on an icon
    // is the component the icon stands for.
    QString chosen() const { return design->ComponenteSelecionado()->Name(); }
    TControl* iconFor(const QString& name) const
    {
        // Icons are named IIconeInvisibelN, unrelated to their component, so they are found by the
        // tag and by the Hint, which holds the component's name and follows renames.
        for (int i = 0; i < FormForma()->ComponentCount(); ++i)
            if (auto* c = qobject_cast<TControl*>(FormForma()->Components(i));
                c && c->Tag() == kIconTag && c->Hint() == name)
                return c;
        return nullptr;
    }
    // Builds the menu without showing it and returns its captions in order; separators come back
    // as "-".
    QStringList menuCaptions()
    {
        // Cleared so a test can tell whether this build went through the popup hook.
        popped = nullptr;
        surface()->PopulateMenu();
        QStringList captions;
        TMenuItem* items = surface()->popupMenu()->Items();
        for (int i = 0; i < items->Count(); ++i)
            captions << items->Items(i)->Caption();
        return captions;
    }

    ComponentPalette* palette = nullptr;
    DesignCommands* design = nullptr;
    DesignerEditors savedEditors;
    TPopupMenu* popped = nullptr;
};

// Each new label takes the lowest free number: with Label1 and Label2 on the form the third is
// Label3, and its caption is set to the same text.
TEST_F(PaletteTest, NomeUnicoTakesTheFirstFreeNumberUpToAThousand)
{
    auto* l1 = qobject_cast<TLabel*>(place("BPadraoTLabel", 10, 10));
    place("BPadraoTLabel", 10, 40);
    auto* l3 = qobject_cast<TLabel*>(place("BPadraoTLabel", 10, 70));
    ASSERT_TRUE(l1 && l3);
    EXPECT_EQ(l3->Name(), QStringLiteral("Label3"));
    EXPECT_EQ(l3->Caption(), QStringLiteral("Label3"));
    // Freeing Label1 frees number 1, so the next label placed takes it back.
    delete l1;
    EXPECT_EQ(place("BPadraoTLabel", 10, 100)->Name(), QStringLiteral("Label1"));
    // Removing Label1 from the component list leaves Label10 listed.
    for (int n = 4; n <= 10; ++n)
        place("BPadraoTLabel", 10, 100 + n * 20);
    // Label1 through Label10 now all exist; removing Label1 must remove only that entry and not
    // Label10, whose entry begins with the same text.
    surface()->ClearSelection();
    surface()->AddToSelection(qobject_cast<TControl*>(FormForma()->FindComponent(QStringLiteral("Label1"))));
    FormProjeto()->MRemoverComponentesClick(nullptr);
    EXPECT_FALSE(designerHub()->ownComponentList().entries().contains(QStringLiteral("Label1: TLabel")));
    EXPECT_TRUE(designerHub()->ownComponentList().entries().contains(QStringLiteral("Label10: TLabel")));

    // Chart1 through Chart1000 take every number NomeUnico may give, so it returns an empty name
    // and the chart placed next is left unnamed.
    for (int n = 1; n <= 1000; ++n) {
        auto* c = new TComponent(FormForma());
        c->SetName(QStringLiteral("Chart%1").arg(n));
    }
    EXPECT_EQ(NomeUnico(QStringLiteral("Chart")), QString());
    TComponent* chart = place("BAdicionalTChart", 20, 20);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Name().isEmpty()) << "the thousand-and-first chart stays without a name";
}

TEST_F(PaletteTest, PlacementSnapsToTheGridAndReturnsThePaletteToCursor)
{
    // Each row is a click point and the top-left the edit box must land on; a click at (13, 22)
    // puts it at (8, 16), and (100, 51) at (96, 48).
    const struct {
        int x, y, left, top;
    } cases[] = {{2, 2, 0, 0}, {3, 3, 0, 0}, {7, 7, 4, 4}, {13, 22, 8, 16}, {100, 51, 96, 48}};
    for (const auto& c : cases) {
        auto* edit = qobject_cast<TControl*>(place("BPadraoTEdit", c.x, c.y));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(QPoint(edit->Left(), edit->Top()), QPoint(c.left, c.top)) << c.x << "," << c.y;
        // After every placement the palette is back on its Cursor buttons, so a second click
        // selects instead of placing again.
        EXPECT_TRUE(palette->onlyCursorsDown());
    }
    // With only Cursor buttons down a click creates nothing; a button down on a page that is not
    // the active one creates nothing and puts the palette back on Cursor.
    const int count = FormForma()->ComponentCount();
    // No button armed: this click only selects and adds nothing to the form.
    design->RTDesignerMouseDown(surface(), FormForma(), 40, 40, true);
    // The button is armed on one page and then another page is made active before the click.
    palette->press(QStringLiteral("BPadraoTButton"));
    FormProjeto()->TelaComponentes->SetActivePage(FormProjeto()->TelaComponentesDialogos);
    design->RTDesignerMouseDown(surface(), FormForma(), 40, 40, true);
    EXPECT_EQ(FormForma()->ComponentCount(), count);
    EXPECT_TRUE(palette->onlyCursorsDown());
}

TEST_F(PaletteTest, AClickOnAControlThatHoldsNoneGoesIntoItsContainer)
{
    // The first panel on a fresh form is named Panel1.
    auto* panel = qobject_cast<TWinControl*>(place("BPadraoTPanel", 40, 40));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), QStringLiteral("Panel1"));
    auto* label = qobject_cast<TControl*>(place("BPadraoTLabel", 10, 10, panel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), panel);
    // The label gets the click but cannot hold controls, so the check box goes into the label's
    // own parent, at the click point moved by the label's position and snapped.
    auto* inside = qobject_cast<TControl*>(place("BPadraoTCheckBox", 3, 3, label));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->Parent(), panel) << "a label cannot hold a control";
    EXPECT_EQ(QPoint(inside->Left(), inside->Top()),
              QPoint(ComponentPalette::snap(label->Left() + 3), ComponentPalette::snap(label->Top() + 3)));
}

// A page control is created with one page, TabSheet1, which becomes the chosen component.
TEST_F(PaletteTest, APageControlGetsItsFirstPage)
{
    auto* pages = qobject_cast<TPageControl*>(place("BWin32TPageControl", 20, 20));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->ActivePage()->Name(), QStringLiteral("TabSheet1"));
    EXPECT_EQ(chosen(), QStringLiteral("TabSheet1"));
    // With the page control chosen, the new-page command adds TabSheet2, makes it the active page
    // and marks the form modified.
    choose(pages);
    FormProjeto()->Design->MNovaPaginaClick(nullptr);
    EXPECT_EQ(pages->ActivePage()->Name(), QStringLiteral("TabSheet2"));
    EXPECT_TRUE(FormForma()->Modificado());
}

TEST_F(PaletteTest, AQueryGetsTheSharedConnectionAndAnIcon)
{
    // A query is placed owned by the report form and given the data module's connection, and an
    // icon stands for it on the form.
    auto* query = qobject_cast<TZQuery*>(place("BDadosAcessoTQuery", 45, 62));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Name(), QStringLiteral("Query1"));
    EXPECT_EQ(query->Connection(), FormDados()->VConnection());
    EXPECT_EQ(query->Owner(), FormForma());
    TControl* icon = iconFor(QStringLiteral("Query1"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Name(), QStringLiteral("IIconeInvisibel1"));
    // The click at (45, 62) gives an icon whose bounds start at (40, 56), 28 by 28, with the form
    // as its parent.
    EXPECT_EQ(icon->BoundsRect(), QRect(40, 56, 28, 28));
    EXPECT_EQ(icon->Parent(), FormForma());
    EXPECT_FALSE(static_cast<TSpeedButton*>(icon)->Glyph()->image().isNull());
    // The component list holds the query under its own name and class, not the icon.
    EXPECT_TRUE(designerHub()->ownComponentList().entries().contains(QStringLiteral("Query1: TZQuery")));
    EXPECT_TRUE(FormForma()->Modificado());

    // Clicking the icon chooses the query; the icon cannot be resized; renaming follows the icon.
    choose(icon);
    EXPECT_EQ(chosen(), QStringLiteral("Query1"));
    bool apply = true;
    // The size handler refuses any resize of an icon by setting the flag to false.
    design->RTDesignerApplySize(surface(), icon, apply);
    EXPECT_FALSE(apply);
    // Renaming looks the icon up by its current hint: the first call finds "Query1" and changes it
    // to "Vendas", so the second no longer finds it and returns false.
    EXPECT_TRUE(FormProjeto()->RenomeiaIcone(QStringLiteral("Query1"), QStringLiteral("Vendas")));
    EXPECT_EQ(icon->Hint(), QStringLiteral("Vendas"));
    EXPECT_FALSE(FormProjeto()->RenomeiaIcone(QStringLiteral("Query1"), QStringLiteral("X")));

    // Hiding and showing icons acts on every icon on the form; shown again, the icon is also
    // enabled.
    MostraIcones(false);
    EXPECT_FALSE(icon->Visible());
    MostraIcones(true);
    EXPECT_TRUE(icon->Visible() && icon->Enabled());
}

TEST_F(PaletteTest, ThePendingFieldBindsOnePlacementOnly)
{
    auto* source = qobject_cast<TDataSource*>(place("BDadosAcessoTDataSource", 300, 10));
    ASSERT_NE(source, nullptr);
    auto* band = qobject_cast<TWinControl*>(place("BFortesReportTRLPanel", 20, 20));
    // The field and data source waiting to be bound, as when a field is dragged from a field list.
    reportSession().setPendingField({QStringLiteral("NOME"), source});
    // Pressing a report button also brings the report page of the palette to the front.
    palette->press(QStringLiteral("BFortesReportTRLDBText"));
    EXPECT_EQ(FormProjeto()->TelaComponentes->ActivePage(), FormProjeto()->TelaComponentesFortesReport);
    // This placement takes the pending field and source, then clears both in the session.
    design->RTDesignerMouseDown(surface(), band, 8, 8, true);
    auto* bound = qobject_cast<TRLDBText*>(FormForma()->FindComponent(QStringLiteral("RLDBtext1")));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->DataSource(), source);
    EXPECT_EQ(bound->DataField(), QStringLiteral("NOME"));
    EXPECT_TRUE(FormProjeto()->CampoPendente().isEmpty());
    EXPECT_FALSE(FormProjeto()->FontePendente());

    // The next text placed finds nothing pending and stays unbound.
    auto* unbound = qobject_cast<TRLDBText*>(place("BFortesReportTRLDBText", 8, 40, band));
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->DataSource(), nullptr);
    EXPECT_TRUE(unbound->DataField().isEmpty());
}

TEST_F(PaletteTest, ASecondParameterListIsFreedAndTheFirstStays)
{
    // The parameter list is a yellow list box with the fixed name _Parametros, so only one can
    // exist on a form.
    auto* first = qobject_cast<TListBox*>(place("BDadosAcessoTParametros", 10, 10));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), QStringLiteral("_Parametros"));
    EXPECT_EQ(first->Color(), TColor(Colors::clYellow));
    const int count = FormForma()->ComponentCount();
    palette->press(QStringLiteral("BDadosAcessoTParametros"));
    // The second one's name clashes with the first, the placement throws, and the half-made list
    // box is freed before the exception leaves.
    EXPECT_THROW(design->RTDesignerMouseDown(surface(), FormForma(), 50, 50, true), EComponentError);
    EXPECT_EQ(FormForma()->ComponentCount(), count) << "no unnamed list box is left on the form";
    // Without disarming, the following click would try the same failing placement again.
    EXPECT_TRUE(palette->onlyCursorsDown()) << "a failed placement disarms the palette";
    // So the next click on the form is a click, not another failed placement.
    EXPECT_NO_THROW(design->RTDesignerMouseDown(surface(), FormForma(), 50, 50, true));
    EXPECT_EQ(FormForma()->ComponentCount(), count);
}

// A palette entry whose class was never registered would fail only when its button is used, so
// every entry of every tab is checked here.
TEST_F(PaletteTest, EveryButtonPlacesItsClass)
{
    // Placement creates the class by its name, as a report file's reading does: a class the
    // palette offers but nobody registered fails at the click ("Class ... not found").
    for (int tab = 0; tab < ComponentPalette::kTabCount; ++tab)
        for (const PaletteEntry& e : ComponentPalette::entries(tab))
            EXPECT_NE(GetClass(QString::fromLatin1(e.className)), nullptr) << e.button << " places " << e.className;
    // The preview area is non-visual on the design surface: it gets an icon and no parent of its
    // own.
    TComponent* preview = place("BFortesReportTRLPreview", 200, 40);
    ASSERT_NE(preview, nullptr);
    EXPECT_STREQ(preview->metaObject()->className(), "TRLPreview");
    EXPECT_EQ(preview->Name(), QStringLiteral("RLPreview1"));
    ASSERT_NE(iconFor(QStringLiteral("RLPreview1")), nullptr) << "the preview area is placed as an icon";
    EXPECT_EQ(qobject_cast<TControl*>(preview)->Parent(), nullptr);
    EXPECT_TRUE(palette->onlyCursorsDown());
}

TEST_F(PaletteTest, PopupListsTheChosenComponentsCommandsInOrder)
{
    // The query is placed first, then the label, so the label becomes the surface's selection
    // last.
    auto* query = qobject_cast<TZQuery*>(place("BDadosAcessoTQuery", 300, 10));
    auto* label = qobject_cast<TControl*>(place("BPadraoTLabel", 10, 10));
    ASSERT_TRUE(query && label);
    // The label is chosen by a click on the surface, then the component list chooses the query, so
    // the query's own commands lead the menu while the arranging commands follow the surface's
    // selection.
    choose(label);
    designerHub()->componentList()->SelecionaComponente(query->Name(), true);
    // The label was selected by a click; the property editor then chose the query.
    EXPECT_EQ(menuCaptions(), (QStringList{"Edit Fields", "-", "Edit SQL", "-", "Sql-Wizard", "-", "Properties", "-",
                                           "&Lines up with the Grating", "&Places in the Front", "&Sends Backwards",
                                           "-", "Copy", "Paste", "Remove"}));
    // Nothing selected on the surface: the report form's own commands only.
    surface()->ClearSelection();
    // With the surface's selection empty and the report form chosen in the list, the arranging
    // commands drop out and only Properties and the clipboard commands remain.
    designerHub()->componentList()->SelecionaComponente(FormForma()->Name(), true);
    EXPECT_EQ(menuCaptions(), (QStringList{"Properties", "-", "Copy", "Paste", "Remove"}));
}

TEST_F(PaletteTest, RightClickingAnotherControlWorksOnThatControl)
{
    // The page control is chosen first so that its New Page command would show if the menu
    // followed the earlier choice.
    auto* pages = qobject_cast<TControl*>(place("BWin32TPageControl", 200, 10));
    auto* list = qobject_cast<TControl*>(place("BPadraoTListBox", 10, 10));
    ASSERT_TRUE(pages && list);
    choose(pages);
    // The surface selects the list box on the right click before its menu is built.
    surface()->ClearSelection();
    surface()->AddToSelection(list);
    const QStringList captions = menuCaptions();
    // The list box's own command heads the menu, and the list box becomes the chosen component
    // too.
    EXPECT_EQ(captions.first(), QStringLiteral("Edit Parameters"));
    EXPECT_FALSE(captions.contains(QStringLiteral("New Page")));
    EXPECT_EQ(chosen(), QStringLiteral("ListBox1"));
}

TEST_F(PaletteTest, DeletedControlsComeBackIntoTheChosenBandOnce)
{
    // A report, one band in it and two labels in the band, so the restore has a report part to go
    // into.
    auto* report = qobject_cast<TWinControl*>(place("BFortesReportTRLReport", 0, 0));
    auto* band = qobject_cast<TWinControl*>(place("BFortesReportTRLBand", 10, 10, report));
    auto* label = qobject_cast<TControl*>(place("BFortesReportTRLLabel", 20, 4, band));
    ASSERT_TRUE(report && band && label);
    auto* other = qobject_cast<TControl*>(place("BFortesReportTRLLabel", 20, 30, band));
    const QString labelName = label->Name();
    choose(label);
    // The remove command keeps what it removed so the restore (Desfazer1) can bring it back.
    FormProjeto()->MRemoverComponentesClick(nullptr);
    EXPECT_EQ(FormForma()->FindComponent(labelName), nullptr);

    // A label chosen is neither report nor band: the restore refuses.
    choose(other);
    // Only the refusal box is wanted in the list that follows.
    boxes.clear();
    FormProjeto()->Desfazer1Click(nullptr);
    // The refusal is a beeping box with the caption "!!!" and the message asking for a report or
    // band to be chosen; nothing is pasted.
    EXPECT_EQ(boxes, QStringList{"!!!|" + FormProjeto()->MsgSelecioneRelatorio + "|beep"});
    EXPECT_EQ(FormForma()->FindComponent(labelName), nullptr);

    // With the band chosen the removed label comes back inside it under its old name.
    choose(band);
    FormProjeto()->Desfazer1Click(nullptr);
    auto* back = qobject_cast<TControl*>(FormForma()->FindComponent(labelName));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Parent(), band);
    const int count = FormForma()->ComponentCount();
    // The kept copy is used once; the component count stays the same after a second restore.
    FormProjeto()->Desfazer1Click(nullptr);
    EXPECT_EQ(FormForma()->ComponentCount(), count) << "a second restore pastes nothing";
}

TEST_F(PaletteTest, TheRestoreBringsBackWhatWasRemovedWhateverTheClipboardHoldsSince)
{
    auto* report = qobject_cast<TWinControl*>(place("BFortesReportTRLReport", 0, 0));
    auto* band = qobject_cast<TWinControl*>(place("BFortesReportTRLBand", 10, 10, report));
    auto* label = qobject_cast<TControl*>(place("BFortesReportTRLLabel", 20, 4, band));
    auto* other = qobject_cast<TControl*>(place("BFortesReportTRLLabel", 20, 30, band));
    ASSERT_TRUE(report && band && label && other);
    const QString labelName = label->Name();
    choose(label);
    FormProjeto()->MRemoverComponentesClick(nullptr);
    ASSERT_EQ(FormForma()->FindComponent(labelName), nullptr);
    // Cleared so the check on the modified flag below can only be set by the restore.
    FormForma()->edits().markSaved();

    // Another program (or a copy here) replaces the clipboard before the restore.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a component"));
    choose(band);
    // The removed label returns into the chosen band although the clipboard now holds only text.
    FormProjeto()->Desfazer1Click(nullptr);
    auto* back = qobject_cast<TControl*>(FormForma()->FindComponent(labelName));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Parent(), band);
    EXPECT_TRUE(FormForma()->Modificado()) << "a restore is an edit";
    // The restore leaves the clipboard empty rather than holding the text set before it.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(PaletteTest, RemovingControlsAndIconsTogetherLeavesNoOrphan)
{
    auto* query = place("BDadosAcessoTQuery", 300, 10);
    auto* label = qobject_cast<TControl*>(place("BPadraoTLabel", 10, 10));
    ASSERT_TRUE(query && label);
    // QPointer turns null when the icon is freed, which the check after removal relies on.
    QPointer<TControl> icon = iconFor(QStringLiteral("Query1"));
    choose(label);
    // The selection now holds the label and the query's icon; removing it removes the query along
    // with its icon.
    surface()->AddToSelection(icon);
    FormProjeto()->MRemoverComponentesClick(nullptr);
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("Query1")), nullptr);
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("Label1")), nullptr);
    EXPECT_TRUE(icon.isNull());
    EXPECT_FALSE(designerHub()->ownComponentList().entries().contains(QStringLiteral("Query1: TZQuery")));
    // With its component gone the chosen component falls back to the report form.
    EXPECT_EQ(chosen(), FormForma()->Name());

    // Deleting while a non-visual component is chosen copies nothing.
    place("BDadosAcessoTQuery", 300, 10);
    // Text the removal below must leave in place.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The query is chosen through its icon and the surface holds only that icon, so the removal
    // acts on a non-visual component and leaves the clipboard's text as it was.
    choose(iconFor(QStringLiteral("Query1")));
    surface()->ClearSelection();
    surface()->AddToSelection(iconFor(QStringLiteral("Query1")));
    FormProjeto()->MRemoverComponentesClick(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(FormForma()->FindComponent(QStringLiteral("Query1")), nullptr);
}

TEST_F(PaletteTest, DoubleClickFlowsApplyWhatTheEditorsAnswer)
{
    // The data source is set on the report, so results and groups in its bands draw their fields
    // from it.
    auto* source = qobject_cast<TDataSource*>(place("BDadosAcessoTDataSource", 300, 10));
    auto* report = qobject_cast<TRLReport*>(place("BFortesReportTRLReport", 0, 0));
    ASSERT_TRUE(source && report);
    report->SetDataSource(source);
    auto* band = qobject_cast<TWinControl*>(place("BFortesReportTRLBand", 10, 10, report));
    auto* result = qobject_cast<TRLDBResult*>(place("BFortesReportTRLDBResult", 10, 4, band));
    auto* group = qobject_cast<TRLGroup*>(place("BFortesReportTRLGroup", 10, 40, report));
    auto* label = qobject_cast<TRLLabel*>(place("BFortesReportTRLLabel", 60, 4, band));
    ASSERT_TRUE(band && result && group && label);
    group->SetDataFields(QStringLiteral("CIDADE"));

    QStringList asked;
    DesignerEditors& editors = DesignerEditors::current();
    QString pickedFunction = QStringLiteral("RIFIRST");
    // The field picker answers VALOR and the current function text, and records each request's
    // caption with " +f" when a function is asked for.
    editors.fieldPicker = [&](const DesignerEditors::FieldRequest& r, QString& field, QString& function) {
        asked << r.caption + (r.withFunction ? QStringLiteral(" +f") : QString());
        field = QStringLiteral("VALOR");
        function = pickedFunction;
        return true;
    };
    choose(result);
    // The result takes the picked field, the report's data source and the function matched by
    // name: "RIFIRST" gives riFirst.
    design->RTDesignerDblClick(surface(), result);
    EXPECT_EQ(result->DataField(), QStringLiteral("VALOR"));
    EXPECT_EQ(result->DataSource(), source);
    EXPECT_EQ(result->Info(), RL::riFirst) << "the function text is matched without regard to case";
    pickedFunction = QStringLiteral("no such kind");
    // A function text that matches no kind leaves the last one, riFirst, in place.
    design->RTDesignerDblClick(surface(), result);
    EXPECT_EQ(result->Info(), RL::riFirst);

    choose(group);
    // A group appends the picked field to the fields it has, separated by ";", so "CIDADE" becomes
    // "CIDADE;VALOR".
    design->RTDesignerDblClick(surface(), group);
    EXPECT_EQ(group->DataFields(), QStringLiteral("CIDADE;VALOR"));
    EXPECT_EQ(asked, (QStringList{"Field Function +f", "Field Function +f", "Group Data Filed"}));

    // The text box: an answer becomes the caption, Cancel keeps it.
    QString answer = QStringLiteral("Total geral");
    // The text box shows caption, prompt and the current caption; an empty answer returns false,
    // which stands for Cancel.
    editors.inputText = [&](const QString& caption, const QString& prompt, QString& value) {
        asked << caption + "|" + prompt + "|" + value;
        value = answer;
        return !answer.isEmpty();
    };
    choose(label);
    const QString before = label->Caption();
    design->RTDesignerDblClick(surface(), label);
    EXPECT_EQ(asked.last(), "Text|It informs the text of the Control|" + before);
    EXPECT_EQ(label->Caption(), QStringLiteral("Total geral"));
    // The label sized itself to the new text: its handles are on its new right edge at once.
    const TGrabHandle* right = surface()->grabHandle(3);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->x(), label->Left() + label->Width() - 3);
    answer.clear();
    // Cancel returns false and the caption stays "Total geral".
    design->RTDesignerDblClick(surface(), label);
    EXPECT_EQ(label->Caption(), QStringLiteral("Total geral"));

    // A query opens the query builder on its SQL, which writes the new SQL back.
    auto* query = qobject_cast<TZQuery*>(place("BDadosAcessoTQuery", 300, 60));
    query->SQL()->SetText(QStringLiteral("select 1"));
    // The builder gets the query's SQL and writes its answer back into it.
    editors.queryBuilder = [&](QString& sql) {
        asked << "builder " + sql.trimmed();
        sql = QStringLiteral("select * from CLIENTES");
        return true;
    };
    // A query is reached through its icon, both to choose it and to double-click it.
    choose(iconFor(query->Name()));
    design->RTDesignerDblClick(surface(), iconFor(query->Name()));
    EXPECT_EQ(asked.last(), QStringLiteral("builder select 1"));
    EXPECT_EQ(query->SQL()->Text().trimmed(), QStringLiteral("select * from CLIENTES"));

    // An editor that is not built yet says so.
    DesignerEditors::current() = DesignerEditors::defaults();
    boxes.clear();
    choose(report);
    design->RTDesignerDblClick(surface(), report);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("não está disponível")));
}

TEST_F(PaletteTest, TheDialogCommandFillsTheSearchFieldsFromTheQuery)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("busca.db"));
    {
        // A connection of its own, named apart from the default one, creates the table in the
        // database file.
        QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("busca-setup"));
        sqlite.setDatabaseName(db);
        ASSERT_TRUE(sqlite.open());
        // A QSqlQuery built with a statement and a database runs it at once.
        QSqlQuery(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), UF CHAR(2))"), sqlite);
        sqlite.close();
    }
    // Removed only after the scope has destroyed the database handle; removing a connection still
    // in use makes Qt warn.
    QSqlDatabase::removeDatabase(QStringLiteral("busca-setup"));
    // The data module's connection then opens the same file, and the search dialog placed below
    // shares it.
    FormDados()->VConnection()->SetProtocol(QStringLiteral("sqlite-3"));
    FormDados()->VConnection()->SetDatabase(db);
    FormDados()->VConnection()->Connect();

    auto* search = qobject_cast<TXurSearchDialogZeos*>(place("BRulmekXurSearchDialogIBO", 45, 62));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->Connection(), FormDados()->VConnection());
    // One old field, so the command can be seen to keep the list when it stops and to replace it
    // when it runs.
    search->SearchDialogFieldList()->AddField(QStringLiteral("OLD"), {}, {}, 0, {}, 0, Db::ftString, true,
                                              XurSearch::scEqual, XurSearch::scMixed);
    choose(iconFor(search->Name()));
    DesignerEditors& editors = DesignerEditors::current();
    // A local list that shadows the fixture's, filled through the scoped user services'
    // showMessage for this test only.
    QStringList boxes;
    TScopedUserServices services;
    services->showMessage = [&](const QString& m) { boxes << m; };
    // Stands for the settings form: it opens the form on the dialog and the SQL, edits the rows as
    // a user would and confirms with OK.
    editors.searchFieldSettings = [](TComponent* dialog, const QString& sql) {
        // The form as the user fills it: one row per column, the second renamed and typed.
        TFormIdioma1 form(nullptr, qobject_cast<TXurSearchDialogZeos*>(dialog), sql, FormDados()->VConnection());
        form.FormShow();
        // One row per column of the query: CODIGO, NOME and UF give 3.
        EXPECT_EQ(form.ClientDataSet1->RecordCount(), 3);
        form.ClientDataSet1->First();
        form.ClientDataSet1->Next();
        form.ClientDataSet1->Edit();
        form.ClientDataSet1->FieldByName(QStringLiteral("NOMENAPROCURA"))
            ->SetAsString(QStringLiteral("Nome do cliente"));
        // ftMemo is not a type word the form maps, so NOME keeps the default type.
        form.ClientDataSet1->FieldByName(QStringLiteral("TIPOCAMPO"))->SetAsString(QStringLiteral("ftMemo"));
        form.ClientDataSet1->First();
        form.ClientDataSet1->Edit();
        form.ClientDataSet1->FieldByName(QStringLiteral("TIPOCAMPO"))->SetAsString(QStringLiteral("ftInteger"));
        form.btnOKClick();
    };

    // Without a query the command asks for one.
    design->Dialogo1Click(nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Atenção Configure a Propriedade SearchQuery do Objeto Primeiro")});
    EXPECT_EQ(search->SearchDialogFieldList()->Count(), 1);

    // The marker and the keyword go, whatever their case, so the query lists every row's columns.
    search->SearchQuery()->SetText(QStringLiteral("select CODIGO, NOME, UF from CLIENTES where %where%"));
    FormForma()->edits().markSaved();
    design->Dialogo1Click(nullptr);
    EXPECT_EQ(FormProjeto()->SearchQueryTexto().trimmed(), QStringLiteral("select CODIGO, NOME, UF from CLIENTES"));
    EXPECT_TRUE(FormForma()->Modificado()) << "new field settings are a change to save";
    TXurSearchDialogFieldList* fields = search->SearchDialogFieldList();
    // The field list is replaced by the form's rows, so the old field is gone.
    ASSERT_EQ(fields->Count(), 3);
    EXPECT_EQ(fields->Item(0)->fieldName(), QStringLiteral("CODIGO"));
    EXPECT_EQ(fields->Item(0)->whereSyntax(), QStringLiteral("CODIGO"));
    EXPECT_EQ(fields->Item(0)->fieldType(), Db::ftInteger);
    // A field the user did not widen gets a display width of 20.
    EXPECT_EQ(fields->Item(0)->displayWidth(), 20);
    EXPECT_EQ(fields->Item(1)->displayLabel(), QStringLiteral("Nome do cliente"));
    EXPECT_EQ(fields->Item(1)->fieldType(), Db::ftUnknown) << "a type word the form does not know keeps the default";
    EXPECT_EQ(fields->Item(2)->fieldType(), Db::ftString);
    EXPECT_TRUE(fields->Item(2)->search());

    // Only the word WHERE goes: a name that contains it stays whole.
    editors.searchFieldSettings = [](TComponent*, const QString&) {};
    // Only the keyword in its own place is cut: "nowhere" and "WHERE_ID" stay whole, and the mixed
    // case "Where" and "%WHERE%" are cut.
    search->SearchQuery()->SetText(QStringLiteral("select NOME as nowhere, WHERE_ID from CLIENTES Where %WHERE%"));
    design->Dialogo1Click(nullptr);
    EXPECT_EQ(FormProjeto()->SearchQueryTexto().trimmed(),
              QStringLiteral("select NOME as nowhere, WHERE_ID from CLIENTES"));
}

TEST_F(PaletteTest, EveryPageShowsThePicturesOfItsButtons)
{
    // Shown so that every page is switched to as a user would, before its buttons are looked at.
    FormProjeto()->Show();
    for (int tab = 0; tab < ComponentPalette::kTabCount; ++tab) {
        FormProjeto()->TelaComponentes->SetActivePageIndex(tab);
        for (const PaletteEntry& e : ComponentPalette::entries(tab)) {
            // Found as any code finds a control, not through the palette.
            auto* b = qobject_cast<TSpeedButton*>(FormProjeto()->FindComponent(QString::fromLatin1(e.button)));
            ASSERT_NE(b, nullptr) << e.button;
            EXPECT_FALSE(b->Glyph()->image().isNull()) << e.button << " on page " << tab;
        }
    }
    FormProjeto()->Hide();
}

// The pictures compiled in are the ones the drawing code draws today, pixel for pixel, and the
// buttons show them.
TEST_F(PaletteTest, ThePicturesDrawnAtBuildTimeAreTheOnesDrawnNow)
{
    for (int tab = 0; tab < ComponentPalette::kTabCount; ++tab) {
        for (const PaletteEntry& e : ComponentPalette::entries(tab)) {
            // Failures report which button they belong to.
            SCOPED_TRACE(e.button);
            const QString className = paletteGlyphClass(e);
            // The picture as the drawing code draws it now, at the size the stored pictures were
            // drawn at.
            const QImage drawn = paletteGlyph(className, tab, kPredrawnGlyphSize);
            const QImage stored = predrawnPaletteGlyph(tab, className);
            EXPECT_EQ(stored.format(), drawn.format());
            // The stored picture must match pixel for pixel and in format, and the button must
            // show exactly that picture.
            EXPECT_TRUE(stored == drawn);
            EXPECT_TRUE(palette->button(QString::fromLatin1(e.button))->Glyph()->image() == drawn);
        }
    }
    // A class with no stored picture gives a null image.
    EXPECT_TRUE(predrawnPaletteGlyph(0, QStringLiteral("TNoSuchClass")).isNull());
}

// So are the toolbar's standard icons, where the standard icons are the style's built-in pictures.
TEST_F(PaletteTest, TheToolbarsPicturesDrawnAtBuildTimeAreTheStandardIconsNow)
{
    const QString theme = QIcon::themeName();
    // Standard icons come from the style's built-in pictures only under this theme; the theme in
    // force is put back at the end.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    ASSERT_TRUE(standardIconsAreBuiltIn());
    for (QStyle::StandardPixmap which : kPredrawnStandardIcons) {
        SCOPED_TRACE(int(which));
        // Drawn at the stored pictures' size and converted to the same format, so the comparison
        // is by pixels alone.
        const QImage now = standardIcon(which)
                               .pixmap(kPredrawnToolbarGlyphSize, kPredrawnToolbarGlyphSize)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(predrawnStandardGlyph(which) == now);
    }
    // A standard icon the toolbar does not store gives a null image.
    EXPECT_TRUE(predrawnStandardGlyph(QStyle::SP_TrashIcon).isNull());
    // The save button shows the stored save picture.
    const QImage save =
        FormProjeto()->BFormaSalva->Glyph()->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(save == predrawnStandardGlyph(QStyle::SP_DialogSaveButton));
    QIcon::setThemeName(theme);
}

TEST_F(PaletteTest, EveryButtonHasAHintAndAPictureOfItsOwn)
{
    // The raw bytes of each picture, so two buttons with the same picture are caught whatever
    // their names.
    QSet<QByteArray> pictures;
    for (int tab = 0; tab < ComponentPalette::kTabCount; ++tab) {
        // Every tab has a Cursor button, and it is the one down at the start.
        ASSERT_NE(palette->cursorButton(tab), nullptr);
        EXPECT_TRUE(palette->cursorButton(tab)->Down());
        for (const PaletteEntry& e : ComponentPalette::entries(tab)) {
            TSpeedButton* b = palette->button(QString::fromLatin1(e.button));
            ASSERT_NE(b, nullptr) << e.button;
            EXPECT_FALSE(b->Hint().isEmpty()) << e.button;
            const QImage image = b->Glyph()->image();
            ASSERT_FALSE(image.isNull()) << e.button;
            // Bytes are compared with any row padding, which for images of the same size and
            // format is the same.
            const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
            EXPECT_FALSE(pictures.contains(bytes)) << e.button << " looks like another button";
            pictures.insert(bytes);
        }
    }
    // A hint is the class name without its leading T as the button shows it, e.g. Button for
    // BPadraoTButton.
    EXPECT_EQ(palette->button(QStringLiteral("BDadosAcessoTzQueryReadOnly"))->Hint(), QStringLiteral("zReadOnlyQuery"));
    EXPECT_EQ(palette->button(QStringLiteral("BPadraoTButton"))->Hint(), QStringLiteral("Button"));
}

TEST_F(PaletteTest, PlacedComponentsAndTheirIconsComeBackFromTheReportFile)
{
    place("BDadosAcessoTQuery", 45, 62);
    place("BFortesReportTRLReport", 100, 0);
    place("BRulmekTBotaoVxCSV", 10, 120);
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    // The report is written to a memory buffer, the report form is freed and a fresh model is read
    // back from that buffer.
    GravaRelatorio(*FormForma(), file, ReportWriter::SaveToFile);
    delete FormForma();
    FormProjeto()->AbreModelo();
    ASSERT_TRUE(FormForma());
    file.seek(0);
    LeRelatorio(*FormForma(), file);
    // The change notice after a read is what rebuilds the icons and the component list.
    designerHub()->reportChanged(ReportChange::Read);

    auto* query = qobject_cast<TZQuery*>(FormForma()->FindComponent(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Connection(), FormDados()->VConnection());
    // Both non-visual components get icons again, 28 by 28 and with pictures.
    for (const char* name : {"Query1", "VxCSV1"}) {
        TControl* icon = iconFor(QString::fromLatin1(name));
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->BoundsRect().size(), QSize(28, 28));
        EXPECT_FALSE(static_cast<TSpeedButton*>(icon)->Glyph()->image().isNull());
    }
    // The query's icon is back at the place it had before saving.
    EXPECT_EQ(iconFor(QStringLiteral("Query1"))->BoundsRect().topLeft(), QPoint(40, 56));
    // The icons are listed nowhere: the component list holds the components they stand for.
    const QStringList entries = designerHub()->ownComponentList().entries();
    EXPECT_TRUE(entries.contains(QStringLiteral("Query1: TZQuery")));
    EXPECT_FALSE(entries.filter(QStringLiteral("IIconeInvisibel")).size());
    choose(iconFor(QStringLiteral("Query1")));
    EXPECT_EQ(chosen(), QStringLiteral("Query1"));

    // A search dialog read without an icon (another program wrote the file) gets one with the
    // picture of its palette button, also before that button's page was ever shown.
    auto* search = new TXurSearchDialogZeos(FormForma());
    search->SetName(QStringLiteral("Busca"));
    designerHub()->reportChanged(ReportChange::Read);
    auto* searchIcon = qobject_cast<TSpeedButton*>(iconFor(QStringLiteral("Busca")));
    ASSERT_NE(searchIcon, nullptr);
    EXPECT_FALSE(searchIcon->Glyph()->image().isNull());
}

// The property editor's list (and the grid behind it), its inspectors and the design surface show
// one component: after a paste the pasted copy, after placing the form script that script with its
// own events, and with nothing selected the report form itself.
TEST_F(PaletteTest, TheListTheInspectorsAndTheSurfaceShowOneComponent)
{
    // A property editor of the test's own, freed at the end of the test.
    auto* editor = new TFormPropriedades(nullptr);
    editor->DoCreate();
    // Checks that the editor's name, its chosen component, both inspectors and the surface agree
    // on c, and that the list's entries match the second inspector's items; for the report form
    // the surface must have nothing selected.
    const auto expectShown = [&](TComponent* c, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(editor->chosenComponentName(), c->Name());
        EXPECT_EQ(editor->ComponenteSelecionado(), c);
        EXPECT_EQ(editor->ComponentInspector1->Instance(), c);
        EXPECT_EQ(editor->ComponentInspector2->Instance(), c);
        QStringList listed = editor->ListBox1->Items()->toStringList();
        QStringList events = editor->ComponentInspector2->Items();
        listed.sort();
        events.sort();
        EXPECT_EQ(listed, events);
        auto* control = qobject_cast<TControl*>(c);
        if (control && control != FormForma()) {
            EXPECT_EQ(surface()->Selection(), QList<TControl*>{control});
        } else if (control) {
            EXPECT_EQ(surface()->SelectedCount(), 0);
        }
    };

    auto* panel = qobject_cast<TControl*>(place("BPadraoTPanel", 40, 40));
    ASSERT_NE(panel, nullptr);
    surface()->ClearSelection();
    surface()->AddToSelection(panel);
    expectShown(panel, "a placed panel selected on the surface");

    // Copy and paste of the selected Panel1 gives Panel2, which becomes the component shown
    // everywhere.
    design->MCopiarComponentesClick(nullptr);
    design->MColarComponentesClick(nullptr);
    auto* pasted = qobject_cast<TControl*>(FormForma()->FindComponent(QStringLiteral("Panel2")));
    ASSERT_NE(pasted, nullptr);
    expectShown(pasted, "after a paste");

    // The script is non-visual: both inspectors show it, and the second lists its own events.
    TComponent* script = place("BTMSScripts", 300, 40);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(editor->chosenComponentName(), script->Name());
    EXPECT_EQ(editor->ComponentInspector1->Instance(), script);
    EXPECT_EQ(editor->ComponentInspector2->Instance(), script) << "Eventos lists the script's events";

    surface()->ClearSelection();
    // The list is rebuilt with nothing selected, so the report form itself is shown.
    designerHub()->reportChanged(ReportChange::Restored);
    expectShown(FormForma(), "the list rebuilt with nothing selected");

    // Choosing a non-visual component in the list selects its icon on the surface.
    editor->EComponentes->SetItemIndex(editor->IndiceComponente(script->Name()));
    editor->EComponentesChange(editor->EComponentes);
    EXPECT_EQ(surface()->Selection(), QList<TControl*>{iconFor(script->Name())});
    EXPECT_EQ(editor->chosenComponentName(), script->Name());
    delete editor;
}

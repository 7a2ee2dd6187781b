#include "designer/formpropriedades.h"

#include "components/boxinformacao.h"
#include "data/frmcampos.h"
#include "designer/boximage.h"
#include "designer/boxstrings.h"
#include "designer/editorseams.h"
#include "designer/eventstub.h"
#include "designer/formmensagens.h"
#include "designer/formcampos.h"
#include "designer/formforma.h"
#include "designer/designerhub.h"
#include "designer/reportsession.h"
#include "designer/frmsource.h"
#include "designer/palette.h"
#include "designer/propertygrid.h"
#include "designer/waitcursor.h"
#include "platform/base/abort.h"
#include "platform/base/stringlist.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/grids.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/showexception.h"
#include "platform/controls/statusbar.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/inspector/propertypaths.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlreport.h"
#include "platform/script/pascalscripter.h"
#include "platform/surface/rtdesigner.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <memory>

namespace {
// The window's translation section, also for the texts its code sets.
constexpr const char* kSection = "FormPropriedades";
const QString kScriptDebugger = QStringLiteral("atScriptDebugger1");
const QString kDataField = QStringLiteral("DataField");

bool isFieldNameRow(const TProperty& p)
{
    return p.Name == kDataField && p.IsStringKind();
}

bool inheritsClass(const QObject* object, const char* className)
{
    for (const QMetaObject* mo = object ? object->metaObject() : nullptr; mo; mo = mo->superClass()) {
        if (qstrcmp(mo->className(), className) == 0)
            return true;
    }
    return false;
}

// The data-aware classes whose DataSource the field-name editor follows, in the order examined.
const char* const kDataAwareClasses[] = {
    "TRLDBText",   "TRLDBMemo",     "TRLDBRichText",    "TRLDBImage",        "TRLDBResult", "TRLDBBarcode",
    "TDBEdit",     "TDBText",       "TDBMemo",          "TDBImage",          "TDBListBox",  "TDBComboBox",
    "TDBCheckBox", "TDBRadioGroup", "TDBLookupListBox", "TDBLookupComboBox", "TDBRichEdit",
};

TDataSource* dataSourceOf(QObject* component)
{
    const int index = component->metaObject()->indexOfProperty("DataSource");
    if (index < 0)
        return nullptr;
    return qobject_cast<TDataSource*>(component->metaObject()->property(index).read(component).value<QObject*>());
}
}

TFormPropriedades::TFormPropriedades(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormPropriedades"));
    SetCaption(QStringLiteral("Editor de Propriedades"));
    SetBorderStyle(bsSizeToolWin);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    // Wider and taller than the classic window: the inspector's value column needs the room.
    SetBounds(0, 0, 300, 480);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(17);
    Panel1->SetCaption(QString());
    BarraStatus = new TStatusBar(this);
    BarraStatus->SetName(QStringLiteral("BarraStatus"));
    BarraStatus->SetParent(Panel1);
    BarraStatus->SetAlign(alClient);
    BarraStatus->SetSimplePanel(true);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(alClient);
    auto page = [this](const char* name, const char* caption) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(QString::fromLatin1(name));
        sheet->SetCaption(QString::fromUtf8(caption));
        sheet->SetPageControl(PageControl1);
        return sheet;
    };
    TabSheet1 = page("TabSheet1", "Propriedades");
    TabSheet2 = page("TabSheet2", "Eventos");
    TabSheet3 = page("TabSheet3", "Campos");

    PSuperior = new TPanel(this);
    PSuperior->SetName(QStringLiteral("PSuperior"));
    PSuperior->SetParent(TabSheet1);
    PSuperior->SetAlign(alTop);
    PSuperior->SetHeight(24);
    PSuperior->SetCaption(QString());
    EComponentes = new TComboBox(this);
    EComponentes->SetName(QStringLiteral("EComponentes"));
    EComponentes->SetParent(PSuperior);
    EComponentes->SetAlign(alClient);
    EComponentes->SetStyle(Controls::csDropDownList);
    EComponentes->SetSorted(true);
    // Names differ by letter case too ("label1" beside "Label1"): IndiceComponente keeps
    // duplicates out, not the list's case-blind comparison.
    if (auto* list = qobject_cast<TStringList*>(EComponentes->Items()))
        list->SetDuplicates(TStringList::Duplicates::Accept);
    EComponentes->SetColor(TColor(0x00FFFBF0));
    EComponentes->SetTabStop(false);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetParent(TabSheet1);
    Panel2->SetAlign(alClient);
    Panel2->SetCaption(QString());
    // Made before the inspector, which covers it.
    Grade = new TPropertyGrid(this, this, Panel2);
    ComponentInspector1 = new TComponentInspector(this);
    ComponentInspector1->SetName(QStringLiteral("ComponentInspector1"));
    ComponentInspector1->SetParent(Panel2);
    ComponentInspector1->SetAlign(alClient);
    ComponentInspector1->SetMode(imProperties);
    // The grid lies under the inspector, which covers it whole: it is never seen, so it is never
    // painted either (painting it cost as much as the inspector itself, each time the window is).
    Grade->GPropriedades->widget()->setUpdatesEnabled(false);

    ListBox1 = new TListBox(this);
    ListBox1->SetName(QStringLiteral("ListBox1"));
    ListBox1->SetParent(TabSheet2);
    ListBox1->SetAlign(alClient);
    ListBox1->SetSorted(true);
    ListBox1->SetColor(TColor(0x00C0DCC0));
    ListBox1->SetOnDblClick(TMethod{this, QStringLiteral("ListBox1DblClick")});
    // Only supplies the event names ListBox1 shows.
    ComponentInspector2 = new TComponentInspector(this);
    ComponentInspector2->SetName(QStringLiteral("ComponentInspector2"));
    ComponentInspector2->SetMode(imEvents);
    ComponentInspector2->SetDictionary({QStringLiteral("Cancel=Cancelar"), QStringLiteral("Align=Alinhamento"),
                                        QStringLiteral("Color=Cor"), QStringLiteral("Font=Fonte")});

    LCamposDisponiveis = new TListBox(this);
    LCamposDisponiveis->SetName(QStringLiteral("LCamposDisponiveis"));
    LCamposDisponiveis->SetParent(TabSheet3);
    LCamposDisponiveis->SetAlign(alClient);
    LCamposDisponiveis->SetSorted(true);
    LCamposDisponiveis->SetOnClick(TMethod{this, QStringLiteral("LCamposDisponiveisClick")});
    TabSheet3->SetOnShow(TMethod{this, QStringLiteral("TabSheet3Show")});
    dsObjetoCampos = new TDataSource(this);
    dsObjetoCampos->SetName(QStringLiteral("dsObjetoCampos"));

    PageControl1->SetActivePage(TabSheet1);
    hookInspectors();
    setChangeHandler(true);
    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FormPropriedades"),
                                                {QStringLiteral("*.FieldName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
    setColumnTitles();
    designerHub()->setPropertyEditor(this, this);
}

TFormPropriedades::~TFormPropriedades() = default;

void TFormPropriedades::setChangeHandler(bool attached)
{
    EComponentes->SetOnChange(attached ? TMethod{this, QStringLiteral("EComponentesChange")} : TMethod{});
}

void TFormPropriedades::hookInspectors()
{
    for (TComponentInspector* inspector : {ComponentInspector1, ComponentInspector2}) {
        inspector->OnGetButtonType = [](TComponentInspector*, TProperty& p, TButtonType& type) {
            if (isFieldNameRow(p) && type == btNone)
                type = btDialog;
        };
        inspector->OnGetEnableExternalEditor = [](TComponentInspector*, TProperty& p, bool& enable) {
            if (p.Name == kDataField)
                enable = p.IsStringKind();
        };
        inspector->OnGetEditorClass = [](TComponentInspector*, TProperty& p, TPropertyEditorClass& editorClass) {
            if (isFieldNameRow(p) && !editorClass)
                editorClass = [](TProperty& row) { return std::make_unique<TStringPropertyEditor>(row); };
        };
    }
    // Fonts, string lists and pictures open the property grid's dialog editors from the "...".
    auto buttonType = ComponentInspector1->OnGetButtonType;
    ComponentInspector1->OnGetButtonType = [buttonType](TComponentInspector* sender, TProperty& p, TButtonType& type) {
        if (buttonType)
            buttonType(sender, p, type);
        if (type == btNone && !p.IsSetMember() && TPropertyGrid::hasDialogEditor(p.MetaProperty))
            type = btDialog;
    };
    auto editorClass = ComponentInspector1->OnGetEditorClass;
    ComponentInspector1->OnGetEditorClass = [this, editorClass](TComponentInspector* sender, TProperty& p,
                                                                TPropertyEditorClass& chosenClass) {
        if (editorClass)
            editorClass(sender, p, chosenClass);
        if (!chosenClass && !p.IsSetMember() && TPropertyGrid::hasDialogEditor(p.MetaProperty))
            chosenClass = [this](TProperty& row) { return std::make_unique<TGridDialogEditor>(row, *Grade); };
    };
    ComponentInspector1->OnSelect = [this](TComponentInspector*, TProperty& p) {
        PropriedadeSelecionada = p.Name;
        if (!PropriedadeSelecionada.isEmpty())
            ValorSelecionado = p.DisplayValue();
        // The grid under the inspector names its row's kind; the row the user sees names its own.
        if (!p.IsSetMember())
            if (const std::optional<QString> kind = propertyKindStatusText(p.MetaProperty))
                BarraStatus->SetSimpleText(*kind);
    };
    // Datasets bound to the shared connection do not show it.
    ComponentInspector1->OnFilter = [](TComponentInspector*, TProperty& p, bool& visible) {
        const QString value = p.DisplayValue();
        if (value == QLatin1String("Connection") || value == QLatin1String("VConnection"))
            visible = false;
    };
    // A rename: the designer's icons named after the component follow it, and the window closes;
    // its next show lists the new name. Done once the new name was accepted, so a refused name
    // changes nothing.
    ComponentInspector1->OnChange = [this](TComponentInspector*, TProperty& p) {
        // The inspector wrote the value itself: the edit records it, so closing the report asks
        // to save instead of losing it. The grab handles follow a control whose bounds the write
        // changed (Left, Width, or a Caption under AutoSize).
        designerHub()->edit(ReportEdit::Kind::Property, [] { return true; });
        if (TRTDesigner* surface = designerHub()->surface())
            surface->UpdateGrabHandles();
        if (PropriedadeSelecionada != QLatin1String("Name") || p.Name != QLatin1String("Name"))
            return;
        const QString newName = p.DisplayValue();
        for (TSpeedButton* icon : reportSession().components<TSpeedButton>()) {
            if (icon->Hint().toUpper() == ValorSelecionado.toUpper())
                icon->SetHint(newName);
        }
        ValorSelecionado = newName;
        PageControl1->SetActivePage(TabSheet2);
        Close();
    };
}

void TFormPropriedades::FormCreate(QObject*)
{
    LinhaAnterior = -1;
    // The design surface and the list follow each other: a control clicked or selected there is
    // chosen here (SelecionaComponente does nothing when it is chosen already, so the two never
    // chase each other).
    if (TRTDesigner* surface = designerHub()->surface()) {
        // The clicked control is shown first; the main window's handler runs after it, so a
        // component that click placed is the one shown last.
        auto previousDown = surface->OnMouseDown;
        surface->OnMouseDown = [this, previousDown](TRTDesigner* sender, TControl* control, Input::TMouseButton button,
                                                    TShiftState shift, int x, int y) {
            if (QObject* shown = componentShownFor(control))
                MostraControle(shown);
            if (previousDown)
                previousDown(sender, control, button, shift, x, y);
        };
        auto previousChanged = surface->OnSelectionChanged;
        surface->OnSelectionChanged = [this, previousChanged](TRTDesigner* sender) {
            if (previousChanged)
                previousChanged(sender);
            if (sender->SelectedCount() == 1)
                if (auto* shown = qobject_cast<TComponent*>(componentShownFor(sender->GetSelectedControl(0))))
                    SelecionaComponente(shown->Name(), false);
        };
    }
}

void TFormPropriedades::FormShow(QObject*)
{
    PageControl1->SetActivePage(TabSheet1);
    AtualizaComponentes();
    MsgSemScript = languageText(kSection, "MsgSemScript", "Atenção o formulario deve ter um Scripter Studio");
    MsgConsultaTabela = languageText(kSection, "MsgConsultaTabela", "A consulta ou Tabela ");
    MsgSemDataSource = languageText(kSection, "MsgSemDataSource", "não tem um DataSource Associado");
    setColumnTitles();
}

void TFormPropriedades::setColumnTitles()
{
    ComponentInspector1->SetColumnTitles(languageText(kSection, "TituloPropriedade", "Propriedade"),
                                         languageText(kSection, "TituloValor", "Valor"));
    ComponentInspector2->SetColumnTitles(languageText(kSection, "TituloEvento", "Propriedade"),
                                         languageText(kSection, "TituloEventoValor", "Valor"));
}

QString TFormPropriedades::entryName(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

void TFormPropriedades::AtualizaComponentes()
{
    setChangeHandler(false);
    TStrings* items = EComponentes->Items();
    items->BeginUpdate();
    items->Clear();
    if (TFormForma* form = reportSession().form()) {
        items->Add(form->Name() + QStringLiteral(": ") + QString::fromLatin1(form->metaObject()->className()));
        for (TComponent* c : form->components()) {
            if (c->Tag() == kIconTag || c->Name() == kScriptDebugger)
                continue;
            if (IndiceComponente(c->Name()) < 0)
                items->Add(c->Name() + QStringLiteral(": ") + QString::fromLatin1(c->metaObject()->className()));
        }
    }
    items->EndUpdate();
    // The rebuilt list chooses what the design surface selects (a paste selects the pasted
    // controls), else the report form itself: never merely the first name in sorted order, which
    // would leave the list, the grid and the surface each on another component.
    int index = -1;
    if (TComponent* selected = surfaceSelection())
        index = IndiceComponente(selected->Name());
    if (TFormForma* form = reportSession().form(); index < 0 && form)
        index = IndiceComponente(form->Name());
    if (index < 0 && items->Count() > 0)
        index = 0;
    EComponentes->SetItemIndex(index);
    setChangeHandler(true);
    showChosen();
}

TComponent* TFormPropriedades::surfaceSelection()
{
    TRTDesigner* surface = designerHub()->surface();
    if (!surface || !surface->EditMode() || surface->SelectedCount() != 1)
        return nullptr;
    return qobject_cast<TComponent*>(componentShownFor(surface->GetSelectedControl(0)));
}

void TFormPropriedades::showChosen()
{
    // The grid, the properties and the events all show the chosen component.
    TComponent* chosen = ComponenteSelecionado();
    TFormForma* form = reportSession().form();
    ComponentInspector2->SetRoot(form);
    ComponentInspector2->SetInstance(chosen);
    refillEvents();
    AtualizaPropriedades();
    ComponentInspector1->SetRoot(form);
    ComponentInspector1->SetInstance(chosen);
    ComponentInspector1->Refresh();
}

void TFormPropriedades::AtualizaPropriedades()
{
    if (TComponent* component = ComponenteSelecionado())
        Grade->PreenchePropriedades(component);
}

void TFormPropriedades::EditaFigura()
{
    editPicture(ComponenteSelecionado());
}

bool TFormPropriedades::editPicture(TComponent* component)
{
    return ::EditaFigura(component, m_pictureEditor);
}

void TFormPropriedades::setPictureEditor(TBoxImage* box)
{
    m_pictureEditor = box;
}

bool TFormPropriedades::editStringsProperty(const QString& componentName, const QString& path)
{
    SelecionaComponente(componentName, false);
    if (chosenComponentName() != componentName)
        return false;
    AtualizaPropriedades();
    return Grade->editStringsRow(path);
}

void TFormPropriedades::AdicionaComponente(const QString& name, const QString& className)
{
    if (IndiceComponente(name) < 0)
        EComponentes->Items()->Add(name + QStringLiteral(": ") + className);
}

void TFormPropriedades::RemoveComponente(const QString& name, bool prefix)
{
    // With `prefix` the entries of the component's fields go too (named after it: Clientes,
    // ClientesCODIGO), but never a sibling numbered on from it: taking out Label1 keeps Label10.
    const auto matches = [&](const QString& entry) {
        if (entry == name)
            return true;
        return prefix && entry.startsWith(name) && !entry.at(name.size()).isDigit();
    };
    TStrings* items = EComponentes->Items();
    for (int i = 0; i < items->Count();) {
        if (matches(entryName(items->Strings(i))))
            items->Delete(i);
        else
            ++i;
    }
}

int TFormPropriedades::IndiceComponente(const QString& name) const
{
    const TStrings* items = EComponentes->Items();
    for (int i = 0; i < items->Count(); ++i) {
        if (entryName(items->Strings(i)) == name)
            return i;
    }
    return -1;
}

QString TFormPropriedades::chosenComponentName() const
{
    const int index = EComponentes->ItemIndex();
    return index < 0 ? QString() : entryName(EComponentes->Items()->Strings(index));
}

void TFormPropriedades::setMessageList(TFormMensagens* list)
{
    m_messageList = list;
}

void TFormPropriedades::showMessage(const QString& text)
{
    if (m_messageList)
        m_messageList->AdicionaMensagem(text);
}

void TFormPropriedades::showStatus(const QString& text)
{
    BarraStatus->SetSimpleText(text);
}

TComponent* TFormPropriedades::ComponenteSelecionado() const
{
    TFormForma* form = reportSession().form();
    const int index = EComponentes->ItemIndex();
    if (index < 0)
        return form;
    if (!form)
        return nullptr;
    const QString name = entryName(EComponentes->Items()->Strings(index));
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    TComponent* found = nullptr;
    if (dot < 0) {
        found = form->FindComponent(name);
    } else if (TComponent* outer = form->FindComponent(name.left(dot))) {
        const QString rest = name.mid(dot + 1);
        found = outer;
        for (int i = 0; i < outer->ComponentCount(); ++i) {
            TComponent* inner = outer->Components(i);
            if (!inner->Name().isEmpty() && rest.startsWith(inner->Name())) {
                found = inner;
                break;
            }
        }
    }
    return found ? found : form;
}

bool TFormPropriedades::SelecionaComponente(const QString& name, bool force)
{
    const int current = EComponentes->ItemIndex();
    if (!force && current >= 0 && entryName(EComponentes->Items()->Strings(current)) == name)
        return true;
    const int index = IndiceComponente(name);
    if (index >= 0) {
        setChangeHandler(false);
        EComponentes->SetItemIndex(index);
        // A choice made by the program follows the design surface, which owns the selection:
        // only the user's own choice in the list selects on the surface.
        const bool following = m_followingSurface;
        m_followingSurface = true;
        runGuarded([this] { EComponentesChange(EComponentes); });
        m_followingSurface = following;
        setChangeHandler(true);
    }
    return false;
}

void TFormPropriedades::EComponentesChange(QObject*)
{
    TComponent* chosen = ComponenteSelecionado();
    if (auto* group = qobject_cast<TRLGroup*>(chosen); group && group->CanFocus())
        group->SetFocus();
    showChosen();
    // The design surface shows the same component chosen: the control, the icon that stands for
    // a non-visual component, or nothing for the report form itself.
    TRTDesigner* surface = designerHub()->surface();
    if (m_followingSurface || !surface || !surface->EditMode() || surfaceSelection() == chosen)
        return;
    TControl* control = qobject_cast<TControl*>(chosen);
    if (!control || !control->Parent()) {
        control = nullptr;
        for (TSpeedButton* icon : reportSession().components<TSpeedButton>())
            if (chosen && icon->Tag() == kIconTag && icon->Hint() == chosen->Name())
                control = icon;
    }
    if (control == surface->BaseControl())
        control = nullptr;
    if (!control && chosen != reportSession().form())
        return;
    // The surface's selection handler chooses back what is chosen already: nothing runs twice.
    surface->ClearSelection();
    if (control)
        surface->AddToSelection(control);
}

QObject* TFormPropriedades::componentShownFor(TControl* control)
{
    // An icon button stands for the non-visual component its hint names: that component is
    // shown, never the icon itself.
    if (control && control->Tag() == kIconTag)
        return reportSession().component(control->Hint());
    return control;
}

void TFormPropriedades::MostraControle(QObject* control)
{
    TFormForma* form = reportSession().form();
    ComponentInspector1->SetRoot(form);
    ComponentInspector1->SetInstance(control);
    ComponentInspector2->SetRoot(form);
    ComponentInspector2->SetInstance(control);
    ComponentInspector1->Refresh();
    refillEvents();
    if (auto* component = qobject_cast<TComponent*>(control))
        SelecionaComponente(component->Name(), false);
}

void TFormPropriedades::refillEvents()
{
    ListBox1->Items()->BeginUpdate();
    ListBox1->Items()->Clear();
    for (const QString& name : ComponentInspector2->Items())
        ListBox1->Items()->Add(name);
    ListBox1->Items()->EndUpdate();
}

void TFormPropriedades::ListBox1DblClick(QObject*)
{
    // Without an open report there is no script to write into.
    TFormForma* form = reportSession().form();
    if (!form)
        return;
    // A double click counts as an edit of the script, whether or not a handler is written.
    designerHub()->edit(ReportEdit::Kind::Property, [] { return true; });
    const int index = ListBox1->ItemIndex();
    if (index < 0)
        return;
    const QString event = ListBox1->Items()->Strings(index);
    // The handler belongs to the component whose events the list shows; the chosen entry of the
    // component list can differ (showing the window chooses its first entry).
    auto* chosen = qobject_cast<TComponent*>(ComponentInspector2->Instance());
    if (!chosen)
        chosen = ComponenteSelecionado();
    const QList<TatPascalFormScripter*> scripts = formScripts(form);
    if (scripts.isEmpty()) {
        ShowMessage(MsgSemScript);
        return;
    }
    const EventStub stub =
        writeEventStub(scripts.last()->SourceCode()->toStringList(),
                       scriptObjectName(chosen ? chosen->Name() : QString()), event, QDateTime::currentDateTime());
    DesignerEditors::current().scriptSource(form, stub.lines, stub.heading, false);
}

void TFormPropriedades::showEditor()
{
    // Shown where the user left it (also in an earlier run), rather than centred again.
    if (!m_placeRestored) {
        m_placeRestored = true;
        m_place.restore(*this);
    }
    Show();
}

void TFormPropriedades::DoHide()
{
    TForm::DoHide();
    m_place.keep(*this);
}

void TFormPropriedades::closeEditor()
{
    Close();
}

// --- The dialog editors of class rows -----------------------------------------------------------

bool TGridDialogEditor::Edit()
{
    return m_grid.editClassProperty(Property().Instance, Property().MetaProperty);
}

// --- The field-name editor -----------------------------------------------------------------------

bool TStringPropertyEditor::Edit()
{
    auto* component = qobject_cast<TComponent*>(Property().Instance);
    if (!component)
        return false;
    TDataSet* dataSet = nullptr;
    TFormForma* open = reportSession().form();
    TComponent* form = open ? static_cast<TComponent*>(open) : component->Owner();
    for (int i = 0; form && i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (c->Name() != component->Name())
            continue;
        for (const char* className : kDataAwareClasses) {
            if (inheritsClass(c, className) && !dataSourceOf(c)) {
                ShowMessage(languageText(kSection, "MsgInformeDataSource", "Informe o DataSource"));
                Abort();
            }
        }
        for (const char* className : kDataAwareClasses) {
            if (inheritsClass(c, className))
                if (TDataSource* source = dataSourceOf(c); source && source->DataSet())
                    dataSet = source->DataSet();
        }
    }

    // Freed on every way out, an error while the picker opens its dataset included.
    std::unique_ptr<TFrmCampo> picker(new TFrmCampo(Application()));
    picker->DataSource1->SetDataSet(dataSet);
    picker->SetFormStyle(TForm::fsStayOnTop);
    picker->ShowModal();
    const QString before = Value();
    const QString chosen = picker->CampoEscolhido;
    picker.reset();
    // Closing the picker without a choice keeps the field name.
    if (!chosen.isEmpty())
        SetValue(chosen);
    const QString after = Value();
    return !after.isEmpty() && after != before;
}

void installFieldPicker()
{
    DesignerEditors::current().fieldPicker = [](const DesignerEditors::FieldRequest& request, QString& field,
                                                QString& function) {
        std::unique_ptr<TFrmCampo> picker(new TFrmCampo(Application()));
        picker->SetCaption(request.caption);
        picker->DataSource1->SetDataSet(request.dataSet);
        picker->SetFormStyle(TForm::fsStayOnTop);
        picker->Panel1->SetVisible(request.withFunction);
        picker->ShowModal();
        field = picker->CampoEscolhido;
        function = request.withFunction ? picker->CmbFuncao->Text() : QString();
        picker.reset();
        return !field.isEmpty();
    };
}

// --- The "Campos" tab ---------------------------------------------------------------------------

namespace {
bool isListedDataSet(const QObject* c)
{
    return qobject_cast<const TZQuery*>(c) || qobject_cast<const TZReadOnlyQuery*>(c) || qobject_cast<const TZTable*>(c)
           || qobject_cast<const TZStoredProc*>(c);
}
}

void TFormPropriedades::TabSheet3Show(QObject*)
{
    WaitCursor wait;
    TStrings* entries = LCamposDisponiveis->Items();
    entries->Clear();
    for (TDataSet* dataSet : reportSession().components<TDataSet>()) {
        if (!isListedDataSet(dataSet))
            continue;
        SelecionaComponente(dataSet->Name(), false);
        DataSetAtual = dataSet;
        dsObjetoCampos->SetDataSet(dataSet);
        // A dataset that cannot be opened lists no columns (or those listed before the error), and
        // is left closed when it was.
        const bool wasActive = dataSet->Active();
        try {
            if (!wasActive)
                dataSet->Open();
            const TFieldDefs* defs = dataSet->FieldDefs();
            for (int i = 0; i < defs->Count(); ++i) {
                const TFieldDef* def = defs->Items(i);
                const bool large = def->DataType() == Db::ftMemo || def->DataType() == Db::ftBlob;
                entries->Add((large ? QStringLiteral("*") : QString()) + dataSet->Name() + QLatin1Char('.')
                             + def->Name());
            }
            if (!wasActive)
                dataSet->Close();
        } catch (const std::exception&) {
            if (!wasActive && dataSet->Active())
                runGuarded([dataSet] { dataSet->Close(); });
        }
        // A column whose own name is a whole entry ("Query1.CODIGO") becomes a persistent field.
        const bool activeNow = dataSet->Active();
        if (activeNow)
            dataSet->Close();
        const int count = entries->Count();
        for (int e = 0; e < count && e < entries->Count(); ++e) {
            const TFieldDefs* defs = dataSet->FieldDefs();
            for (int i = 0; i < defs->Count(); ++i) {
                if (defs->Items(i)->Name() == entries->Strings(e)) {
                    CriaCampoDisponivel(i);
                    break;
                }
            }
        }
        if (activeNow)
            dataSet->Open();
    }
}

void TFormPropriedades::CriaCampoDisponivel(int index)
{
    QString classText;
    TField* field = criaCampoDeDefinicao(DataSetAtual, index, reportSession().form(), &classText);
    if (!field)
        return;
    LCamposDisponiveis->Items()->Add(field->FieldName());
    AdicionaComponente(field->Name(), classText);
}

void TFormPropriedades::LCamposDisponiveisClick(QObject*)
{
    const int current = LCamposDisponiveis->ItemIndex();
    const ReportSession& session = reportSession();
    if (current < 0 || !session.form())
        return;
    const QList<TDataSource*> sources = session.components<TDataSource>();
    for (TDataSource* source : sources) {
        if (!source->DataSet()) {
            MsgInformacao(QStringLiteral("!!!"), MsgConsultaTabela + QStringLiteral("  ") + MsgSemDataSource, true);
            Abort();
        }
    }
    const QString entry = LCamposDisponiveis->Items()->Strings(current);
    const bool large = entry.startsWith(QLatin1Char('*'));
    const QString text = large ? entry.mid(1) : entry;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString dataSetName = dot < 0 ? text : text.left(dot);
    const QString column = dot < 0 ? QString() : text.mid(dot + 1).left(99);
    TDataSource* found = nullptr;
    for (TDataSource* source : sources) {
        if (source->DataSet() && source->DataSet()->Name() == dataSetName)
            found = source;
    }
    if (!found) {
        MsgInformacao(QStringLiteral("!!!"), MsgConsultaTabela + dataSetName + MsgSemDataSource, true);
        Abort();
    }
    for (TRLReport* report : session.components<TRLReport>()) {
        if (!report->DataSource())
            report->SetDataSource(found);
    }
    ComponentPalette* palette = designerHub()->palette();
    if (!palette)
        return;
    reportSession().setPendingField({column, found});
    palette->press(large ? QStringLiteral("BFortesReportTRLDBMEMO") : QStringLiteral("BFortesReportTRLDBText"));
}

void installPropertyEditors(TBoxImage* pictureBox)
{
    DesignerEditors& editors = DesignerEditors::current();
    editors.stringsEditor = [](QString& text) {
        TStringList lines;
        lines.SetText(text);
        if (!EditaStrings(&lines))
            return false;
        text = lines.Text();
        return true;
    };
    editors.pictureEditor = [pictureBox = QPointer<TBoxImage>(pictureBox)](TComponent* component) {
        EditaFigura(component, pictureBox);
    };
}

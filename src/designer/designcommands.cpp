/*
 * Binds the report designer's surface and the hub's shared actions to the design window's
 * commands, and carries out those commands on the report form of the current session. Surface
 * events (mouse down, select, size, delete, double click, popup menu) arrive through callbacks set
 * in bindSurface and end in the handlers below. Popup items reach the same handlers by name
 * through TMethod. Changes to the report go through designerHub()->edit, and the property editor's
 * list is kept in step with every name that is added, removed or chosen. Two flags set during
 * selection, m_pickedOnSurface and m_nonVisualChosen, steer the popup and delete handlers.
 */
#include "designer/designcommands.h"

#include "components/boxinformacao.h"
#include "components/vxcsv.h"
#include "components/xursearchdialogzeos.h"
#include "designer/designerhub.h"
#include "designer/editorseams.h"
#include "designer/formforma.h"
#include "designer/frmsource.h"
#include "designer/designshell.h"
#include "designer/palette.h"
#include "designer/reportsession.h"
#include "document/editchannel.h"
#include "platform/base/abort.h"
#include "platform/base/stringlist.h"
#include "platform/chart/chart.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/showexception.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/zabstractrodataset.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/db/zupdatesql.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rldraw.h"
#include "platform/report/rlexpressionparser.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rllabel.h"
#include "platform/report/rlpreview.h"
#include "platform/report/rlreport.h"
#include "platform/script/pascalscripter.h"
#include "platform/script/scriptdebugger.h"
#include "platform/surface/rtdesigner.h"
#include "platform/translations/languagemanager.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <utility>

namespace {

// True for an object of T or of any subclass; a null object gives false.
template <class T> bool is(const QObject* o)
{
    return o && o->metaObject()->inherits(&T::staticMetaObject);
}

// Compares the exact class name, so unlike is<T> a subclass does not match.
bool classIs(const QObject* o, const char* name)
{
    return o && qstrcmp(o->metaObject()->className(), name) == 0;
}

bool isQuery(const QObject* o)
{
    return is<TZQuery>(o) || is<TZReadOnlyQuery>(o);
}

} // namespace

DesignCommands::DesignCommands(DesignShell& shell, ComponentPalette& palette, QObject* parent)
    : QObject(parent), m_shell(shell), m_palette(palette)
{
    bindSurface();
    connect(designerHub(), &DesignerHub::componentsChanged, this, [this] {
        // A report read from a file or a model may hold datasets without icons; while it is
        // designed, each gets one, so the icon's commands (Editar Sql, Sql-Wizard, Editar
        // Campos) reach it.
        if (designerHub()->editMode())
            m_palette.addMissingIcons();
        // raiseIcons runs after every change, whether or not the designer is in edit mode.
        raiseIcons();
    });
}

void DesignCommands::bindSurface()
{
    TRTDesigner* d = &m_shell.surface();
    d->SetDesignCursor(Cursors::crDefault);
    d->SetEditMode(false);
    d->SetGrabHandleKind(RTD::gkDelphi);
    d->SetGridX(4);
    d->SetGridY(4);
    // The designer's own Del, Ins and letter keys never act: copy, paste and delete come from the
    // menus and the report form's keys. Esc and the Ctrl and Shift arrows stay.
    d->KeySupportOptions()->setAll(RTD::ksoNotActive);
    d->SetOptions(RTD::TRTDOptions(RTD::rtdProportionalSizing | RTD::rtdSnapToGrid));
    d->SetUndoLimit(255);

    // The surface placed a control of its own: a placement already made, recorded.
    d->AfterInsert = [](TRTDesigner*, TControl*) {
        designerHub()->edit(ReportEdit::Kind::Placement, [] { return true; });
    };
    // Moving and resizing share one handler. The selected component is chosen again in the
    // property editor, and then the bounds of the whole selection are recorded as one geometry
    // edit.
    const auto moved = [this](TRTDesigner* surface) {
        designerHub()->componentList()->SelecionaComponente(selectedName(), true);
        commitGeometry(*surface);
    };
    d->AfterMove = moved;
    d->AfterSized = moved;
    d->OnApplySize = [this](TRTDesigner* s, TControl* sized, const QRect&, const QRect&, bool& apply) {
        RTDesignerApplySize(s, sized, apply);
    };
    d->OnDeleteQuery = [this](TRTDesigner* s, bool& doDelete) { RTDesignerDeleteQuery(s, doDelete); };
    d->BeforeSelectControl = [this](TRTDesigner* s, TControl* c, bool& doSelect) {
        RTDesignerBeforeSelectControl(s, c, doSelect);
    };
    d->OnDblClick = [this](TRTDesigner* s, TControl* c) { runGuarded([&] { RTDesignerDblClick(s, c); }); };
    d->OnMouseDown = [this](TRTDesigner* s, TControl* c, Input::TMouseButton button, TShiftState, int x, int y) {
        runGuarded([&] { RTDesignerMouseDown(s, c, x, y, button == Input::mbLeft); });
    };
    d->OnPopulateDesignerMenu = [this](TRTDesigner* s, TPopupMenu*& menu) { RTDesignerPopulateDesignerMenu(s, menu); };

    DesignerHub* hub = designerHub();
    // The hub's shared actions for copy, paste, remove, undo and new page run the same handlers as
    // the menu items, with a null sender.
    const std::pair<DesignerCommand, void (DesignCommands::*)(QObject*)> commands[] = {
        {DesignerCommand::Copy, &DesignCommands::MCopiarComponentesClick},
        {DesignerCommand::Paste, &DesignCommands::MColarComponentesClick},
        {DesignerCommand::Remove, &DesignCommands::MRemoverComponentesClick},
        {DesignerCommand::Undo, &DesignCommands::Desfazer1Click},
        {DesignerCommand::NewPage, &DesignCommands::MNovaPaginaClick},
    };
    for (const auto& [command, run] : commands)
        connect(hub->action(command), &QAction::triggered, this, [this, run = run] { (this->*run)(nullptr); });
}

// Takes the bounds of every selected control as they are at call time and records them as one
// GeometryEdit; an empty selection gives an empty edit.
void DesignCommands::commitGeometry(TRTDesigner& surface)
{
    QList<GeometryEdit::Placed> placed;
    for (TControl* control : surface.Selection())
        placed.append({control, control->BoundsRect()});
    designerHub()->edit(std::make_unique<GeometryEdit>(std::move(placed)));
}

// The property changes made in this file go through here. The callback's result tells the hub
// whether anything changed; Dialogo1Click, for example, returns false when the settings stayed the
// same.
bool DesignCommands::edit(const std::function<bool()>& change)
{
    return designerHub()->edit(ReportEdit::Kind::Property, change);
}

TFormForma* DesignCommands::reportForm() const
{
    return m_shell.session().form();
}

// With no report open, shows the message and calls Abort, so the command that called it goes no
// further; the commands call it inside runGuarded.
void DesignCommands::requireOpenReport() const
{
    if (reportForm())
        return;
    MsgInformacao(QStringLiteral("!!!"), m_shell.designText(DesignText::NoReportOpen), true);
    Abort();
}

QString DesignCommands::selectedName() const
{
    TComponent* c = ComponenteSelecionado();
    return c ? c->Name() : QString();
}

// Looks up the name chosen in the property editor's list on the report form. An empty name, or a
// name not found there, falls back to the form itself, so the result is null only when no report
// is open.
TComponent* DesignCommands::ComponenteSelecionado() const
{
    if (!reportForm())
        return nullptr;
    const QString name = designerHub()->componentList()->chosenComponentName();
    TComponent* c = name.isEmpty() ? nullptr : reportForm()->FindComponent(name);
    return c ? c : reportForm();
}

// An icon is a control tagged kIconTag whose Hint holds the name of the component it stands for.
// Any other control, a hint naming nothing, or no open report gives null.
TComponent* DesignCommands::componentOfIcon(const TControl* control) const
{
    if (!control || control->Tag() != kIconTag || !reportForm())
        return nullptr;
    return reportForm()->FindComponent(control->Hint());
}

// An icon chooses the component it stands for, so the property editor shows that component rather
// than the icon. An icon whose component is gone chooses nothing.
void DesignCommands::chooseForControl(TControl* control)
{
    TComponent* target = control;
    if (control->Tag() == kIconTag) {
        target = componentOfIcon(control);
        if (!target)
            return;
    }
    designerHub()->componentList()->SelecionaComponente(target->Name(), false);
}

// ---- Surface events ------------------------------------------------------------------------

void DesignCommands::RTDesignerMouseDown(TRTDesigner* sender, TControl* control, int x, int y, bool leftButton)
{
    if (!control || !reportForm())
        return;
    PropertyEditorPort* list = designerHub()->componentList();
    // A control that arrives without a name first gets a unique name built on "Indefinido", as a
    // recorded edit. It is then added to the property editor's list and chosen there.
    if (control->Name().isEmpty()) {
        edit([&] {
            control->SetName(NomeUnico(QStringLiteral("Indefinido")));
            return true;
        });
        list->AdicionaComponente(control->Name(), QLatin1String(control->metaObject()->className()));
        list->SelecionaComponente(control->Name(), true);
    }
    if (TComponent* made = m_palette.CriaComponente(x, y, control)) {
        // The click placed a component: it does not also select or move what was clicked.
        if (leftButton) {
            auto* shown = qobject_cast<TControl*>(made);
            // The surface is told which control this click made. A component that is not a control
            // placed on a parent is represented by the palette's last icon instead.
            sender->ClickMadeControl(shown && shown->Parent() ? shown : m_palette.lastIcon());
        }
        return;
    }
    // The choice is made here from the clicked control, so the popup handler must not choose again
    // from the selection.
    m_pickedOnSurface = false;
    chooseForControl(control);
}

// Runs before the surface selects a control. It records that the choice came from the surface and
// works out whether the chosen component is one of the non-visual classes below;
// RTDesignerDeleteQuery reads that flag. doSelect is never changed, so the selection always goes
// ahead.
void DesignCommands::RTDesignerBeforeSelectControl(TRTDesigner*, TControl* control, bool&)
{
    m_pickedOnSurface = true;
    m_nonVisualChosen = false;
    TComponent* selected = ComponenteSelecionado();
    // When a label is the chosen component and the clicked control sits inside a TRLDraw, the
    // handler stops here. The non-visual flag then stays false and no label is refitted.
    if (control->Parent() && classIs(control->Parent(), "TRLDraw") && is<TRLLabel>(selected))
        return;
    const QMetaObject* const nonVisual[] = {
        &TZQuery::staticMetaObject,
        &TZConnection::staticMetaObject,
        &TZStoredProc::staticMetaObject,
        &TZUpdateSQL::staticMetaObject,
        &TZTable::staticMetaObject,
        &TatPascalFormScripter::staticMetaObject,
        &TatScriptDebugger::staticMetaObject,
        &TOpenDialog::staticMetaObject,
        &TSaveDialog::staticMetaObject,
        &TDataSource::staticMetaObject,
        &TZReadOnlyQuery::staticMetaObject,
        &TClientDataSet::staticMetaObject,
        &TVxCSV::staticMetaObject,
        &TRLExpressionParser::staticMetaObject,
        &TRLPreview::staticMetaObject,
    };
    // The list is matched by inheritance, so subclasses of these classes also set the flag.
    for (const QMetaObject* mo : nonVisual)
        if (selected && selected->metaObject()->inherits(mo))
            m_nonVisualChosen = true;
    // A label that sizes itself fits its caption again.
    if (auto* label = qobject_cast<TLabel*>(control); label && label->AutoSize()) {
        label->SetAutoSize(false);
        label->SetAutoSize(true);
    }
}

// Icons keep their size because the surface is told not to apply a resize to them; every other
// control is left to the surface.
void DesignCommands::RTDesignerApplySize(TRTDesigner*, TControl* sized, bool& applySize)
{
    // An applied size is committed when the surface reports it sized (AfterSized).
    if (sized && sized->Tag() == kIconTag)
        applySize = false;
}

// When the chosen component is non-visual, nothing is copied and m_removedText keeps its previous
// value. doDelete is never changed here.
void DesignCommands::RTDesignerDeleteQuery(TRTDesigner*, bool&)
{
    if (m_nonVisualChosen)
        return;
    // What a delete takes away goes to the clipboard, as a copy does; the removal keeps its own
    // record for the restore command.
    CopiaComponentes();
    // This runs during the surface's delete. removeSelection clears m_removedText before deleting
    // and takes the value set here afterwards, handing it to its RemovalEdit.
    m_removedText = m_shell.surface().selectionText();
}

void DesignCommands::RTDesignerPopulateDesignerMenu(TRTDesigner* sender, TPopupMenu*& menu)
{
    if (!menu)
        return;
    // The menu works on the control the right button went down on, also when it was already
    // selected (one of several): the property editor is put on it first, so the two agree.
    if (TControl* clicked = sender->popupControl()) {
        m_pickedOnSurface = false;
        chooseForControl(clicked);
    } else if (m_pickedOnSurface && sender->SelectedCount() == 1) {
        m_pickedOnSurface = false;
        chooseForControl(sender->Selection().first());
    }
    TMenuItem* items = menu->Items();
    const int onEntry = items->Count();
    // An item with no handler is inert; a separator is such an item captioned "-" with shortcut 0.
    const auto newItem = [&](const QString& caption, const char* handler, int shortCut) {
        auto* i = new TMenuItem(menu);
        i->SetCaption(caption);
        if (handler)
            i->SetOnClick(TMethod{this, QString::fromLatin1(handler)});
        i->SetShortCut(shortCut);
        return i;
    };
    // Each call inserts its item at index 0 with a separator below it, pushing earlier items down,
    // so the last call ends up at the top. For a TZConnection the menu therefore starts with
    // Configure Database, a separator, Properties and a separator, above whatever the surface had
    // put in.
    const auto addTop = [&](const QString& caption, const char* handler, int shortCut) {
        items->Insert(0, newItem(caption, handler, shortCut));
        items->Insert(1, newItem(QStringLiteral("-"), nullptr, 0));
    };
    const auto text = [this](DesignText which) { return m_shell.designText(which); };
    TComponent* s = ComponenteSelecionado();
    if (is<TXurSearchDialogZeos>(s))
        addTop(QStringLiteral("Configurar Dialogo"), "Dialogo1Click", ctrlKey(Qt::Key_T));
    addTop(text(DesignText::Properties), "Propriedades1Click", ctrlKey(Qt::Key_P));
    if (is<TRLDraw>(s))
        addTop(text(DesignText::AlignDraw), "AlinharDraw1Click", ctrlKey(Qt::Key_Q));
    if (is<TatPascalScripter>(s))
        addTop(text(DesignText::ScripterStudio), "MWizardSql1Click", ctrlKey(Qt::Key_Q));
    if (is<TZQuery>(s))
        addTop(text(DesignText::SqlWizard), "WizardSql2Click", ctrlKey(Qt::Key_W));
    if (is<TZReadOnlyQuery>(s))
        addTop(text(DesignText::SqlWizard), "WizardSql2Click", ctrlKey(Qt::Key_W));
    if (isQuery(s))
        addTop(text(DesignText::EditSql), "EditarSql1Click", ctrlKey(Qt::Key_Z));
    if (is<TRLReport>(s))
        addTop(QStringLiteral("Zoom"), "Zoom1Click", ctrlKey(Qt::Key_V));
    if (is<TChart>(s) || is<TDBChart>(s))
        addTop(text(DesignText::EditChart), "MEditarGraficoClick", ctrlKey(Qt::Key_E));
    else if (is<TListBox>(s))
        addTop(text(DesignText::EditParameters), "MEditarParametrosClick", ctrlKey(Qt::Key_U));
    else if (is<TZTable>(s) || is<TZQuery>(s) || is<TZStoredProc>(s) || is<TZReadOnlyQuery>(s) || is<TClientDataSet>(s))
        addTop(text(DesignText::EditFields), "MEditarCamposClick", ctrlKey(Qt::Key_E));
    else if (is<TPageControl>(s))
        addTop(text(DesignText::NewPage), "MNovaPaginaClick", ctrlKey(Qt::Key_N));
    else if (is<TRLExpressionParser>(s))
        addTop(text(DesignText::Expression), "MExpressaoClick", ctrlKey(Qt::Key_E));
    else if (is<TZConnection>(s))
        addTop(text(DesignText::ConfigureDatabase), "MConfiguraDataBaseClick", ctrlKey(Qt::Key_D));
    // Exactly three items on entry are taken to be the surface's align-to-grid, bring-to-front and
    // send-to-back items. After the insertions at the top these are the last three, so they get
    // translated captions and a separator after them. Any other count leaves the surface's items
    // as they were.
    if (onEntry == 3) {
        const int n = items->Count();
        items->Items(n - 3)->SetCaption(text(DesignText::AlignToGrid));
        items->Items(n - 2)->SetCaption(text(DesignText::BringToFront));
        items->Items(n - 1)->SetCaption(text(DesignText::SendToBack));
        items->Add(newItem(QStringLiteral("-"), nullptr, 0));
    }
    // Copy, paste and remove always end the menu, whatever is chosen.
    items->Add(newItem(text(DesignText::Copy), "MCopiarComponentesClick", ctrlKey(Qt::Key_C)));
    items->Add(newItem(text(DesignText::Paste), "MColarComponentesClick", ctrlKey(Qt::Key_V)));
    items->Add(newItem(text(DesignText::Remove), "MRemoverComponentesClick", Qt::Key_Delete));
}

void DesignCommands::RTDesignerDblClick(TRTDesigner*, TControl* control)
{
    if (!reportForm() || !control)
        return;
    // CursorBack turns the busy cursor off on every way out, including an exception from an
    // editor. The explicit showBusy(false) further down ends it before the picture editor opens.
    struct CursorBack {
        DesignShell& shell;
        ~CursorBack() { shell.showBusy(false); }
    } cursorBack{m_shell};
    m_shell.showBusy(true);
    // In the language of the main window's texts, as the designer's popup.
    const auto text = [this](const char* name, const char* portuguese) {
        return m_shell.interfaceText(name, portuguese);
    };
    TComponent* selected = ComponenteSelecionado();
    DesignerEditors& editors = DesignerEditors::current();
    // The field picker once per report with data, in component order; `apply` takes each choice.
    const auto pickPerReport = [&](const QString& caption, bool withFunction, const auto& apply) {
        for (int i = 0; i < reportForm()->ComponentCount(); ++i) {
            auto* report = qobject_cast<TRLReport*>(reportForm()->Components(i));
            if (!report || !report->DataSource())
                continue;
            QString field, function;
            const DesignerEditors::FieldRequest request{caption, report->DataSource()->DataSet(), withFunction};
            if (editors.fieldPicker(request, field, function) && !field.isEmpty()) {
                edit([&] {
                    apply(report, field, function);
                    return true;
                });
            }
        }
    };

    if (classIs(selected, "TRLDBResult")) {
        pickPerReport(text("TextoCampoFuncao", "Informe o Campo para Função"), true,
                      [&](TRLReport* report, const QString& field, const QString& function) {
                          // The target is looked up again by name on the report form inside the
                          // edit; a result that is no longer there is left alone.
                          auto* result = qobject_cast<TRLDBResult*>(reportForm()->FindComponent(selected->Name()));
                          if (!result)
                              return;
                          result->SetDataSource(report->DataSource());
                          result->SetDataField(field);
                          // The chosen function is matched case-insensitively against the keys of
                          // TRLResultInfo. When nothing matches, Info is left unchanged while the
                          // data source and field are still set.
                          const QMetaEnum kinds = QMetaEnum::fromType<RL::TRLResultInfo>();
                          for (int k = 0; k < kinds.keyCount(); ++k)
                              if (function.compare(QLatin1String(kinds.key(k)), Qt::CaseInsensitive) == 0)
                                  result->SetInfo(RL::TRLResultInfo(kinds.value(k)));
                      });
    }
    if (classIs(selected, "TRLGroup")) {
        pickPerReport(text("TextoCampoQuebra", "Informe o Campo para efetuar a Quebra"), false,
                      [&](TRLReport*, const QString& field, const QString&) {
                          if (auto* group = qobject_cast<TRLGroup*>(reportForm()->FindComponent(selected->Name()))) {
                              const QString fields = group->DataFields();
                              // Group fields accumulate, separated by ';': a group with "A" that
                              // picks "B" gets "A;B", while an empty group gets just the field.
                              group->SetDataFields(fields.isEmpty() ? field : fields + QLatin1Char(';') + field);
                          }
                      });
    }
    // Each check below stands alone, so one double click can open more than one editor.
    if (classIs(selected, "TZReadOnlyQuery") || classIs(selected, "TZQuery"))
        WizardSql2Click(nullptr);
    if (classIs(control, "TDBChart"))
        MEditarGraficoClick(nullptr);
    // Double-clicking any label asks for text, but the text is written only when the chosen
    // component is itself a label and the text changed. A cancelled input restores the old value,
    // so nothing is written.
    if (classIs(control, "TRLLabel") || classIs(control, "TRLAngleLabel") || classIs(control, "TLabel")) {
        const bool textual =
            classIs(selected, "TRLLabel") || classIs(selected, "TRLAngleLabel") || classIs(selected, "TLabel");
        QString value = textual ? selected->property("Caption").toString() : QString();
        const QString old = value;
        if (!editors.inputText(text("TextoTexto", "Texto"), text("TextoInformeTexto", "Informe o texto do Controle"),
                               value))
            value = old;
        if (textual && value != old) {
            edit([&] {
                selected->setProperty("Caption", value);
                return true;
            });
            // A label that sizes itself has a new size: its handles and the property editor
            // show the new text and bounds at once.
            m_shell.surface().UpdateGrabHandles();
            designerHub()->componentList()->SelecionaComponente(selected->Name(), true);
        }
    }
    m_shell.showBusy(false);
    // The picture editor gets the chosen component, which is not always the clicked control;
    // EditaFigura-style editors ignore components without a picture.
    if (classIs(control, "TRLReport") || classIs(control, "TRLImage") || classIs(control, "TRLDBImage"))
        editors.pictureEditor(selected);
}

// ---- Routines ------------------------------------------------------------------------------

void DesignCommands::CopiaComponentes()
{
    TRTDesigner* d = &m_shell.surface();
    // Icons stand for components that are not controls: they are never copied.
    for (TControl* c : QList<TControl*>(d->Selection()))
        if (c->Tag() == kIconTag) {
            d->RemoveFromSelection(c);
            c->Repaint();
        }
    d->CopyToClipboard();
}

void DesignCommands::ColaComponentes()
{
    // Paste is one recorded edit of kind Paste; the surface reads the clipboard itself.
    designerHub()->edit(ReportEdit::Kind::Paste, [this] {
        m_shell.surface().PasteFromClipboard();
        return true;
    });
}

void DesignCommands::RemoveComponentes()
{
    // The removal runs inside a RemovalEdit, which receives the removed text that removeSelection
    // returns.
    designerHub()->edit(std::make_unique<RemovalEdit>([this] { return removeSelection(); }));
}

QString DesignCommands::removeSelection()
{
    m_removedText.clear();
    TRTDesigner* d = &m_shell.surface();
    PropertyEditorPort* list = designerHub()->componentList();
    // Icons are held by QPointer, so an icon already deleted by the surface or along with its
    // component reads as null, and deleting it does nothing.
    QList<QPointer<TControl>> icons;
    // A control goes with every control it contains (a band's labels): none of them stays listed.
    const std::function<void(TControl*)> unlist = [&](TControl* c) {
        list->RemoveComponente(c->Name(), true);
        if (auto* container = qobject_cast<TWinControl*>(c))
            for (TControl* child : container->controls())
                unlist(child);
    };
    for (TControl* c : QList<TControl*>(d->Selection())) {
        unlist(c);
        if (c->Tag() == kIconTag)
            icons << c;
    }
    for (const QPointer<TControl>& icon : icons) {
        // The components behind the icons leave the list and are deleted before the surface
        // deletes the selected controls.
        if (TComponent* stands = componentOfIcon(icon)) {
            list->RemoveComponente(stands->Name(), false);
            delete stands;
        }
    }
    d->DeleteSelectedControls();
    // The delete's copy takes icons out of the selection; they go with their components anyway.
    for (const QPointer<TControl>& icon : icons)
        delete icon.data();
    // After a removal the report form itself becomes the chosen component.
    list->SelecionaComponente(reportForm()->Name(), true);
    return std::exchange(m_removedText, QString());
}

// Searches only the report form's TSpeedButton components and renames the first icon whose Hint is
// the old name. It returns false when no report is open or no icon matches, for example when the
// renamed component has no icon.
bool DesignCommands::RenomeiaIcone(const QString& oldName, const QString& newName)
{
    if (!reportForm())
        return false;
    for (int i = 0; i < reportForm()->ComponentCount(); ++i) {
        auto* icon = qobject_cast<TSpeedButton*>(reportForm()->Components(i));
        if (icon && icon->Tag() == kIconTag && icon->Hint() == oldName) {
            icon->SetHint(newName);
            return true;
        }
    }
    return false;
}

// ---- Commands ------------------------------------------------------------------------------

void DesignCommands::onOpenReport(void (DesignCommands::*routine)())
{
    // The routine runs only with a report open; otherwise requireOpenReport aborts before it is
    // reached.
    runGuarded([this, routine] {
        requireOpenReport();
        (this->*routine)();
    });
}

void DesignCommands::MCopiarComponentesClick(QObject*)
{
    onOpenReport(&DesignCommands::CopiaComponentes);
}

void DesignCommands::MColarComponentesClick(QObject*)
{
    onOpenReport(&DesignCommands::ColaComponentes);
}

void DesignCommands::MRemoverComponentesClick(QObject*)
{
    onOpenReport(&DesignCommands::RemoveComponentes);
}

void DesignCommands::Desfazer1Click(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        TComponent* selected = ComponenteSelecionado();
        // restore starts true and each TRLReport on the form overwrites it, so the last report
        // decides: it stays true only when that report is the chosen one, or when the form has no
        // report at all.
        bool restore = true;
        for (int i = 0; i < reportForm()->ComponentCount(); ++i)
            if (auto* report = qobject_cast<TRLReport*>(reportForm()->Components(i)))
                restore = report == selected;
        // A chosen TRLBand that is a component of the form allows the restore as well.
        for (int i = 0; i < reportForm()->ComponentCount(); ++i)
            if (reportForm()->Components(i) == selected && is<TRLBand>(selected))
                restore = true;
        if (!restore) {
            MsgInformacao(QStringLiteral("!!!"), m_shell.designText(DesignText::SelectReportFirst), true);
            Abort();
        }
        TRTDesigner* d = &m_shell.surface();
        // Icons are taken out of a copy of the selection for the same reason as in
        // CopiaComponentes.
        for (TControl* c : QList<TControl*>(d->Selection()))
            if (c->Tag() == kIconTag) {
                d->RemoveFromSelection(c);
                c->Repaint();
            }
        // What the last removal took away comes back once, from the removal's own record: a
        // copy made since, here or in another program, does not take its place. The clipboard,
        // which holds the removal's copy, is emptied as well.
        EditChannel& edits = reportForm()->edits();
        const QString removed = edits.removedText();
        QGuiApplication::clipboard()->clear();
        if (!removed.trimmed().isEmpty()) {
            designerHub()->edit(ReportEdit::Kind::Restore, [&] {
                d->pasteText(removed);
                return true;
            });
        }
        // The record is taken whether or not anything was pasted, so a second restore finds
        // nothing to bring back.
        edits.takeRemovedText();
    });
}

void DesignCommands::AlinharDraw1Click(QObject*)
{
    runGuarded([this] {
        // Only a chosen TRLDraw is sent behind its siblings. With anything else chosen, the
        // command still repaints every report and updates the handles.
        if (auto* draw = qobject_cast<TRLDraw*>(ComponenteSelecionado())) {
            draw->SendToBack();
            draw->Repaint();
            if (draw->Parent())
                draw->Parent()->Repaint();
        }
        if (reportForm())
            for (int i = 0; i < reportForm()->ComponentCount(); ++i)
                if (auto* report = qobject_cast<TRLReport*>(reportForm()->Components(i)))
                    report->Repaint();
        m_shell.surface().UpdateGrabHandles();
    });
}

void DesignCommands::Zoom1Click(QObject*)
{
    // Shows only the "unavailable" message; the report is not touched.
    ShowMessage(languageText("FormProjeto", "MsgFuncaoIndisponivel", "Função Não Disponivel"));
}

void DesignCommands::Propriedades1Click(QObject*)
{
    // The selected component is read before the window shows: showing a hidden editor rebuilds
    // its list on the first entry, which would then be the one "selected" again.
    const QString name = selectedName();
    designerHub()->showPropertyEditor();
    designerHub()->componentList()->SelecionaComponente(name, false);
}

void DesignCommands::BEditorPropriedadesClick(QObject*)
{
    runGuarded([this] {
        requireOpenReport();
        // The property editor is not shown while the report is running.
        if (!m_shell.session().run().running())
            designerHub()->showPropertyEditor();
    });
}

void DesignCommands::MNovaPaginaClick(QObject*)
{
    runGuarded([this] {
        auto* pages = qobject_cast<TPageControl*>(ComponenteSelecionado());
        if (!pages)
            return;
        TTabSheet* sheet = nullptr;
        // The sheet is owned by the report form and joined to the page control inside one
        // Placement edit. The unique_ptr frees it if a step throws before release.
        designerHub()->edit(ReportEdit::Kind::Placement, [&] {
            auto page = std::make_unique<TTabSheet>(reportForm());
            page->SetName(NomeUnico(QStringLiteral("TabSheet")));
            page->SetPageControl(pages);
            pages->SetActivePage(page.get());
            sheet = page.release();
            return true;
        });
        // After the edit the new sheet is listed in the property editor and chosen there.
        PropertyEditorPort* list = designerHub()->componentList();
        list->AdicionaComponente(sheet->Name(), QLatin1String(sheet->metaObject()->className()));
        list->SelecionaComponente(sheet->Name(), true);
    });
}

void DesignCommands::MEditarGraficoClick(QObject*)
{
    TComponent* s = ComponenteSelecionado();
    // The editor writes into the chart itself, so an edit makes the report modified like any
    // other change to a component, and the property editor reads the chart again.
    if ((is<TChart>(s) || is<TDBChart>(s)) && edit([s] { return DesignerEditors::current().chartEditor(s); }))
        designerHub()->selectInPropertyEditor(s->Name());
}

void DesignCommands::MEditarCamposClick(QObject*)
{
    DesignerEditors::current().fieldsEditor(ComponenteSelecionado());
}

void DesignCommands::MEditarParametrosClick(QObject*)
{
    if (TComponent* s = ComponenteSelecionado(); is<TListBox>(s))
        DesignerEditors::current().parameterEditor(s);
}

void DesignCommands::MExpressaoClick(QObject*)
{
    // The expression is given to itself: nothing changes, and the report counts as edited.
    edit([] { return true; });
}

void DesignCommands::MConfiguraDataBaseClick(QObject*) {}

void DesignCommands::MWizardSql1Click(QObject*)
{
    // The command counts as an edit of the script whether or not the window opens.
    runGuarded([this] {
        edit([this] {
            if (!is<TatPascalScripter>(ComponenteSelecionado()))
                return true;
            // Only the last form script's source is opened in the window.
            const QList<TatPascalFormScripter*> scripts = formScripts(reportForm());
            if (scripts.isEmpty()) {
                ShowMessage(m_shell.designText(DesignText::FormWithoutScript));
                return true;
            }
            // The window writes its text back into every form script when it closes.
            DesignerEditors::current().scriptSource(reportForm(), scripts.last()->SourceCode()->toStringList(),
                                                    QString(), true);
            return true;
        });
    });
}

void DesignCommands::WizardSql2Click(QObject*)
{
    runGuarded([this] {
        auto* query = qobject_cast<TZAbstractRODataset*>(ComponenteSelecionado());
        // A chosen dataset that is neither query class is treated as no query.
        if (!isQuery(query))
            query = nullptr;
        ReportSession& session = m_shell.session();
        // Without a query the builder opens on the SQL it was last given or gave back.
        QString sql = query ? query->statementLines()->Text() : session.builderSql();
        const bool confirmed = DesignerEditors::current().queryBuilder(sql);
        // The builder's SQL is kept in the session even after a cancel, so the next opening
        // without a query starts from it.
        session.setBuilderSql(sql);
        // Only confirmed, non-empty SQL starts an edit. Without a query that edit writes nothing
        // but still reports a change.
        if (confirmed && !sql.isEmpty()) {
            edit([&] {
                if (query) {
                    query->statementLines()->Clear();
                    query->statementLines()->SetText(sql);
                }
                return true;
            });
        }
        m_shell.showBusy(false);
    });
}

void DesignCommands::EditarSql1Click(QObject*)
{
    runGuarded([this] {
        auto* query = qobject_cast<TZAbstractRODataset*>(ComponenteSelecionado());
        if (!isQuery(query))
            return;
        // The SQL goes into the session first, so the property grid's strings editing and the
        // strings editor below both start from the same text.
        m_shell.session().setStringsText(query->statementLines()->Text());
        // The property editor's grid edits the query's SQL row when the editor is there.
        if (PropertyEditorPort* editor = designerHub()->propertyEditor();
            editor && editor->editStringsProperty(query->Name(), QStringLiteral("SQL")))
            return;
        QString text = m_shell.session().stringsText();
        // The text is written back, as one recorded edit, only when the strings editor is
        // confirmed.
        if (DesignerEditors::current().stringsEditor(text)) {
            edit([&] {
                query->statementLines()->SetText(text);
                return true;
            });
        }
    });
}

void DesignCommands::Dialogo1Click(QObject*)
{
    runGuarded([this] {
        TComponent* s = ComponenteSelecionado();
        if (!is<TXurSearchDialogZeos>(s))
            return;
        QString text = s->property("SearchQuery").value<TStrings*>()->Text();
        // SQL keywords are written in any case: a query with "where" keeps its columns readable.
        if (const int at = text.indexOf(QLatin1String("%WHERE%"), 0, Qt::CaseInsensitive); at >= 0)
            text.remove(at, 7);
        // The word alone: a name that only contains it ("nowhere", "WHERE_ID") stays whole.
        static const QRegularExpression word(QStringLiteral("(?<![\\w$#])WHERE(?![\\w$#])"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Then only the first standalone WHERE goes, with '$' and '#' counted as parts of a word.
        // "SELECT A FROM T WHERE %WHERE%" loses the placeholder, then the keyword, leaving "SELECT
        // A FROM T" followed by two spaces.
        if (const QRegularExpressionMatch m = word.match(text); m.hasMatch())
            text.remove(m.capturedStart(), m.capturedLength());
        // The cleaned query is stored in the session even when it is empty.
        m_shell.session().setSearchQuery(text);
        if (text.isEmpty()) {
            ShowMessage(languageText("FormProjeto", "MsgConfigureSearchQuery",
                                     "Atenção Configure a Propriedade SearchQuery do Objeto Primeiro"));
            return;
        }
        // New field settings are a change of the report: closing it must offer to save them.
        const auto fields = [s] {
            QStringList items;
            const TXurSearchDialogFieldList* list = static_cast<TXurSearchDialogZeos*>(s)->SearchDialogFieldList();
            for (int i = 0; i < list->Count(); ++i) {
                const TXurSearchDialogField* f = list->Item(i);
                items << f->fieldName() << f->whereSyntax() << f->displayLabel() << QString::number(f->displayWidth())
                      << QString::number(f->fieldType()) << QString::number(f->search());
            }
            return items;
        };
        const QStringList before = fields();
        edit([&] {
            DesignerEditors::current().searchFieldSettings(s, text);
            return fields() != before;
        });
    });
}

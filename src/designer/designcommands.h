#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class ComponentPalette;
class DesignShell;
class TFormForma;
class TComponent;
class TControl;
class TPopupMenu;
class TRTDesigner;

// Adapts the shell's design surface to report design: its settings, its event handlers (placing
// palette components, keeping the property editor on the clicked component, marking the report
// modified, the extended right-button menu, the double-click dialogs) and the commands of the
// menus that copy, paste, remove and restore components. The handlers carry the names the menus
// and the surface's events bind. It knows the shell only as a DesignShell.
class DesignCommands : public QObject
{
    Q_OBJECT

public:
    // `parent` owns the commands; `shell` and `palette` outlive them.
    DesignCommands(DesignShell& shell, ComponentPalette& palette, QObject* parent);

    // --- Handlers of the surface's events --------------------------------------------------
    void RTDesignerMouseDown(TRTDesigner* sender, TControl* control, int x, int y, bool leftButton);
    void RTDesignerBeforeSelectControl(TRTDesigner* sender, TControl* control, bool& doSelect);
    void RTDesignerApplySize(TRTDesigner* sender, TControl* sized, bool& applySize);
    void RTDesignerDeleteQuery(TRTDesigner* sender, bool& doDelete);
    void RTDesignerPopulateDesignerMenu(TRTDesigner* sender, TPopupMenu*& menu);
    void RTDesignerDblClick(TRTDesigner* sender, TControl* control);

    // --- Routines --------------------------------------------------------------------------
    // The component chosen in the property editor's list; the report form when none is.
    TComponent* ComponenteSelecionado() const;
    void CopiaComponentes();
    void ColaComponentes();
    void RemoveComponentes();
    // Points the icon that stands for `oldName` at `newName`; false when there is none.
    bool RenomeiaIcone(const QString& oldName, const QString& newName);
    // The component an icon button stands for (named by its hint); nullptr for other controls.
    TComponent* componentOfIcon(const TControl* control) const;
    // The component chosen last is a non-visual one shown by an icon: deleting it does not put it
    // on the clipboard.
    bool nonVisualChosen() const { return m_nonVisualChosen; }

    // --- Commands (sender, as the menus call them) -----------------------------------------
    Q_INVOKABLE void MCopiarComponentesClick(QObject* sender);
    Q_INVOKABLE void MColarComponentesClick(QObject* sender);
    Q_INVOKABLE void MRemoverComponentesClick(QObject* sender);
    Q_INVOKABLE void Desfazer1Click(QObject* sender);
    Q_INVOKABLE void AlinharDraw1Click(QObject* sender);
    Q_INVOKABLE void Zoom1Click(QObject* sender);
    Q_INVOKABLE void Propriedades1Click(QObject* sender);
    Q_INVOKABLE void BEditorPropriedadesClick(QObject* sender);
    Q_INVOKABLE void MNovaPaginaClick(QObject* sender);
    Q_INVOKABLE void MEditarGraficoClick(QObject* sender);
    Q_INVOKABLE void MEditarCamposClick(QObject* sender);
    Q_INVOKABLE void MEditarParametrosClick(QObject* sender);
    Q_INVOKABLE void MExpressaoClick(QObject* sender);
    Q_INVOKABLE void MConfiguraDataBaseClick(QObject* sender);
    Q_INVOKABLE void MWizardSql1Click(QObject* sender);
    Q_INVOKABLE void WizardSql2Click(QObject* sender);
    Q_INVOKABLE void EditarSql1Click(QObject* sender);
    Q_INVOKABLE void Dialogo1Click(QObject* sender);

private:
    void bindSurface();
    // A property edit of the open report through the designer's edit channel; true when it
    // changed the report.
    bool edit(const std::function<bool()>& change);
    // The surface moved or sized its selection: the edit commits the controls' bounds.
    void commitGeometry(TRTDesigner& surface);
    // Removes the selection (RemoveComponentes' routine); answers the text form of what a restore
    // may bring back.
    QString removeSelection();
    // The open report's form; null while none is open.
    TFormForma* reportForm() const;
    // Commands that need an open report stop here, after telling the user, when none is.
    void requireOpenReport() const;
    // Runs a routine that needs an open report; without one the user is told and it ends.
    void onOpenReport(void (DesignCommands::*routine)());
    // Chooses the component that a surface control stands for in the property editor.
    void chooseForControl(TControl* control);
    QString selectedName() const;

    DesignShell& m_shell;
    ComponentPalette& m_palette;
    bool m_nonVisualChosen = false;
    // A control was selected on the surface since the property editor last followed a click.
    bool m_pickedOnSurface = false;
    // What the removal under way took away, as its delete query wrote it.
    QString m_removedText;
};

#pragma once

#include "designer/designerhub.h"
#include "designer/propertygrid.h"
#include "designer/windowplace.h"
#include "platform/controls/form.h"
#include "platform/inspector/componentinspector.h"

#include <QPointer>
#include <QString>

class TComboBox;
class TDataSet;
class TBoxImage;
class TDataSource;
class TFormMensagens;
class TListBox;
class TPageControl;
class TPanel;
class TPropertyGrid;
class TStatusBar;
class TTabSheet;

// The property editor window ("Editor de Propriedades"): the list of the report form's
// components, "Name: Class" entries sorted by the list itself, and the chosen component in the
// properties inspector; the "Eventos" tab lists the events of the control last clicked on the
// design surface; "Campos" lists the datasets' columns. Created once at start-up and shown and
// hidden many times; the designer reaches it through the hub (PropertyEditorPort).
class TFormPropriedades : public TForm, public PropertyGridHost
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPropriedades(TComponent* AOwner = nullptr);
    ~TFormPropriedades() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TPanel* PSuperior = nullptr;
    TComboBox* EComponentes = nullptr;
    TPanel* Panel2 = nullptr;
    // The property grid under the inspector (its controls: GPropriedades, ListaPropriedades ...).
    TPropertyGrid* Grade = nullptr;
    TComponentInspector* ComponentInspector1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TComponentInspector* ComponentInspector2 = nullptr;
    TListBox* LCamposDisponiveis = nullptr;
    TPanel* Panel1 = nullptr;
    TStatusBar* BarraStatus = nullptr;

    int LinhaAnterior = -1;
    QString MsgSemScript;
    QString MsgConsultaTabela;
    QString MsgSemDataSource;
    // The row last selected in the properties inspector and its value at that moment.
    QString PropriedadeSelecionada;
    QString ValorSelecionado;

    // --- The component list --------------------------------------------------------------------
    void AtualizaComponentes() override;
    void AdicionaComponente(const QString& name, const QString& className) override;
    void RemoveComponente(const QString& name, bool prefix) override;
    int IndiceComponente(const QString& name) const;
    int rightEdge() const override { return Left() + Width(); }
    TComponent* ComponenteSelecionado() const override;
    void showStatus(const QString& text) override;
    void showMessage(const QString& text) override;
    bool editPicture(TComponent* component) override;
    // The message list a value the grid could not write goes to, and the picture editor of the
    // picture rows (start-up hands them over).
    void setMessageList(TFormMensagens* list);
    void setPictureEditor(TBoxImage* box);
    QString chosenComponentName() const override;
    bool SelecionaComponente(const QString& name, bool force) override;
    void showEditor() override;
    void closeEditor() override;
    bool editStringsProperty(const QString& componentName, const QString& path) override;

    // Refills the property grid for the chosen component, or for the report form when none.
    void AtualizaPropriedades();
    // The picture editor on the chosen component (the designer's double click).
    void EditaFigura();

    // The design surface's mouse-down on a control: both inspectors show it, and the "Eventos"
    // tab lists its events.
    void MostraControle(QObject* control);

    Q_INVOKABLE void FormCreate(QObject* Sender);
    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void EComponentesChange(QObject* Sender);
    // A double click on an event: writes its handler into the report's form script and opens the
    // script source window on it.
    Q_INVOKABLE void ListBox1DblClick(QObject* Sender);

    // --- The "Campos" tab ------------------------------------------------------------------------
    // The dataset being listed; not owned.
    QPointer<TDataSet> DataSetAtual;
    TDataSource* dsObjetoCampos = nullptr;
    // Lists "[*]Dataset.COLUMN" for every column of the report form's queries, tables and stored
    // procedures ("*" for memo and blob columns), each dataset left open or closed as it was.
    Q_INVOKABLE void TabSheet3Show(QObject* Sender);
    // Arms the palette: the next placed component is a database text (a database memo for a "*"
    // column) bound to the column through its dataset's data source.
    Q_INVOKABLE void LCamposDisponiveisClick(QObject* Sender);
    // The persistent field of definition `index` of DataSetAtual, listed in this tab.
    void CriaCampoDisponivel(int index);

protected:
    // The place and size the window had are kept for its next showing, in this run or the next.
    void DoHide() override;

private:
    void hookInspectors();
    // The inspectors' column titles in the interface language.
    void setColumnTitles();
    // Refills what follows the chosen entry: the events list (the grid's refill does that).
    void refillEvents();
    // Shows the chosen entry's component in the grid and both inspectors ("Eventos" too).
    void showChosen();
    // The component the design surface selects alone (for an icon, the component it stands for);
    // nullptr when it selects none or several, or is not designing.
    static TComponent* surfaceSelection();
    // Entries whose name (the text before the first colon) equals `name`.
    static QString entryName(const QString& entry);
    // The change handler detached while the list is changed by code.
    void setChangeHandler(bool attached);
    // What the inspectors show for a control of the surface: the control, or for an icon button
    // the component it stands for (nullptr when that is gone).
    static QObject* componentShownFor(TControl* control);
    // A choice that comes from the design surface, or from the program, is not handed back to
    // the surface: only the user's choice in the list selects there.
    bool m_followingSurface = false;
    // Where the user left the window; put back before its first showing.
    WindowPlace m_place{QStringLiteral("FormPropriedades")};
    bool m_placeRestored = false;
    QPointer<TFormMensagens> m_messageList;
    QPointer<TBoxImage> m_pictureEditor;
};

// The editor of a field-name row ("DataField"): opens the field picker on the dataset behind the
// component's data source.
class TStringPropertyEditor : public TPropertyEditor
{
public:
    using TPropertyEditor::TPropertyEditor;
    bool Edit() override;
};

// The editor of an inspector row holding a font, a string list or a picture: the property grid's
// dialog editor for that class.
class TGridDialogEditor : public TPropertyEditor
{
public:
    TGridDialogEditor(TProperty& property, TPropertyGrid& grid) : TPropertyEditor(property), m_grid(grid) {}
    bool Edit() override;

private:
    TPropertyGrid& m_grid;
};

// Makes the field picker the designer's field-picking editor (a double click on a result
// component or a group).
void installFieldPicker();

// Makes the strings editor and the picture editor `pictureBox` the designer's ("Editar Sql"
// without the property editor, and the double click on an image or a report).
void installPropertyEditors(TBoxImage* pictureBox = nullptr);

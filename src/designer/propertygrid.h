#pragma once

#include "designer/designerhub.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>

class TCheckListBox;
class TColorDialog;
class TComponent;
class TComboBox;
class TEdit;
class TFont;
class TFontDialog;
class TForm;
class TListBox;
class TOpenDialog;
class TPanel;
class TSpeedButton;
class TStringGrid;
class TStrings;
class TWinControl;

// What the grid needs of the window that holds it: the component list a rename updates, the
// chosen component and a status line. The property editor window is it.
class PropertyGridHost : public PropertyEditorPort
{
public:
    // The component whose properties the grid shows; null when none is chosen.
    virtual TComponent* ComponenteSelecionado() const = 0;
    virtual void showStatus(const QString& text) = 0;
    // A value the grid could not write: the message goes to the message list.
    virtual void showMessage(const QString& text) = 0;
    // Edits the picture of `component` in the picture editor; true when it was written.
    virtual bool editPicture(TComponent* component) = 0;
};

// The property editor's own grid of properties, kept under the inspector that covers it: one row
// per property path of the chosen component (nested ones included, "Font.Color" shown as
// "   Color"), its value as text, in-place editors placed over a row's value cell when the row
// is activated, and the dialog editors behind the row's button (fonts, string lists, pictures).
// The main window reaches a property by row through it ("Editar Sql"), and the status bar names
// the kind of the row last activated.
class TPropertyGrid : public QObject
{
    Q_OBJECT

public:
    // The controls go on `parent` and belong to `form`, which also owns the grid; `host`
    // supplies the chosen component, the status line and the component list.
    TPropertyGrid(TForm* form, PropertyGridHost* host, TWinControl* parent);
    ~TPropertyGrid() override;

    TStringGrid* GPropriedades = nullptr;
    // The paths of the grid's rows, sorted: path i is row i + 1. Never visible.
    TListBox* ListaPropriedades = nullptr;
    TEdit* EPropriedadeString = nullptr;
    TComboBox* CPropriedadeCombo = nullptr;
    // Integers are typed into an edit that takes digits (the value column is narrow for arrows).
    TEdit* EPropriedadeInteger = nullptr;
    TCheckListBox* EPropriedadeLista = nullptr;
    TPanel* PPropriedade = nullptr;
    TSpeedButton* BBotaoDialogo = nullptr;
    TFontDialog* DFont = nullptr;
    TColorDialog* DColor = nullptr;
    TOpenDialog* cds = nullptr;
    // The file chosen in `cds` while a client dataset's FileName row was activated.
    QString ArquivoCds;
    // The row activated by a scroll, which the click that follows does not activate again.
    int LinhaAnterior = -1;

    // Refills the grid for `component`, keeping the current row on the same display name.
    void PreenchePropriedades(TComponent* component);
    void PreencheValores(TComponent* component);
    // Activates a row: the status text and the in-place editor of its kind; -1 only hides them.
    void EditaLinha(int row);
    void EscondeEditores();
    // The names a value list offers for a class text (a reference's class, "TDataField" ...).
    void ListaValores(TStrings* strings, const QString& classText, TComponent* component);

    // The path of a row (row 1 is the first path); empty outside the rows.
    QString pathOfRow(int row) const;
    // The row of a path, -1 when none.
    int rowOfPath(const QString& path) const;
    // Makes the row of `path` current, binds the button to the string-list editor and runs it;
    // false when the chosen component has no such row.
    bool editStringsRow(const QString& path);
    // The name of the dialog handler bound to the button (empty when none).
    QString dialogHandler() const;
    // Whether a class property has a dialog editor (fonts, string lists, pictures), and that
    // editor run on `holder`'s property; the inspector's rows use them too. True when the
    // property changed.
    static bool hasDialogEditor(const QMetaProperty& property);
    bool editClassProperty(QObject* holder, const QMetaProperty& property);

    Q_INVOKABLE void GPropriedadesClick(QObject* Sender);
    Q_INVOKABLE void GPropriedadesTopLeftChanged(QObject* Sender);
    Q_INVOKABLE void EPropriedadeStringExit(QObject* Sender);
    Q_INVOKABLE void EPropriedadeListaExit(QObject* Sender);
    Q_INVOKABLE void EPropriedadeStringEnter(QObject* Sender);
    Q_INVOKABLE void EPropriedadeIntegerDblClick(QObject* Sender);
    // Dialog editors: each works on the chosen component and the current row.
    Q_INVOKABLE void EditaFonte(QObject* Sender);
    Q_INVOKABLE void GravaFormula(QObject* Sender);
    Q_INVOKABLE void EditaFigura(QObject* Sender);
    Q_INVOKABLE void BBotaoDialogoStringsClick(QObject* Sender);
    Q_INVOKABLE void BBotaoParametrosClick(QObject* Sender);

private:
    TComponent* chosen() const;
    QString currentName() const;
    void setStatus(const QString& text);
    void setDialogHandler(const QString& handler);
    // Writes `value` to the current row's property; errors go to the message list. With
    // `rename`, a changed Name renames the component in the list and its designer icon.
    void commit(const QString& value, bool rename);
    void placeOverValue(TWinControl* editor, int heightDelta);
    bool editFont(TFont* font, QObject* holder);
    bool editStrings(TStrings* strings);

    TForm* m_form;
    PropertyGridHost* m_host;
};

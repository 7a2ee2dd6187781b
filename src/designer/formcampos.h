#pragma once

#include "platform/controls/form.h"
#include "platform/db/dbtypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class TBoxCampoNovo;
class TButton;
class TDataSet;
class TDataSource;
class TDBNavigator;
class TField;
class TListBox;
class TMenuItem;
class TPopupMenu;

// --- Persistent fields made from field definitions -------------------------------------------------

// How a definition of one data type becomes a persistent field: the field class, the class text
// the property editor's component list shows ("TSmallIntField" and "TLargeIntField" with a capital
// I, as stored reports and the list always had them), and whether the definition's size is
// copied. Types without a row make no field.
struct PersistentFieldClass {
    const QMetaObject* fieldClass;
    const char* classText;
    bool copiesSize;
};
const PersistentFieldClass* persistentFieldClass(Db::TFieldType type);

// Creates the persistent field of field definition `index` of `dataSet`, owned by `owner` (the
// report form): named dataset name + definition name, with FieldName, DataSet, Size and blob type
// set in that order. nullptr when the index is out of range or the type makes no field. When a
// step raises (a name already taken, a size the class refuses) the field is freed before the error
// passes on, so nothing half-made stays on the report form. `classText` receives the list text.
TField* criaCampoDeDefinicao(TDataSet* dataSet, int index, TComponent* owner, QString* classText = nullptr);

// The classes a report form's field is listed by, in the order they are tested.
bool isListedFieldClass(const QObject* component);

// --- The available-fields chooser ---------------------------------------------------------------

// "Campos Disponiveis": a multi-select list of definition names the fields editor fills, shows
// modally and reads the selection of.
class TBoxCamposAdiciona : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxCamposAdiciona(TComponent* AOwner = nullptr);

    TListBox* LCamposDisponiveis = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancela = nullptr;

    // The selected lines, in list order.
    QStringList selectedLines() const;

    Q_INVOKABLE void FormShow(QObject* Sender);
};

// --- The fields editor ----------------------------------------------------------------------------

// The tool window that lists and edits the persistent fields of one dataset of the report form.
// Created once at start-up and shown without waiting; "Editar Campos" sets DataSetCampos and shows
// it again. Its popup menu adds fields from the dataset's definitions (chosen, or all), opens the
// new-field dialog and removes fields; every field made or removed here is added to or taken out
// of the property editor's component list.
class TFormCampos : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCampos(TComponent* AOwner = nullptr);
    ~TFormCampos() override;

    // Not owned; kept until the next "Editar Campos".
    QPointer<TDataSet> DataSetCampos;
    TDataSource* dsObjetoCampos = nullptr;
    TDBNavigator* NTabela = nullptr;
    TListBox* LCampos = nullptr;
    TPopupMenu* MenuSuspenso = nullptr;
    TMenuItem* MAdicionarCampos = nullptr;
    TMenuItem* MNovoCampo = nullptr;
    TMenuItem* MAdicionarTodososCampos = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* MRemover = nullptr;

    // Makes the persistent field of definition `index` of DataSetCampos and lists it.
    void CriaCampo(int index);

    // Closes the window when it is visible and shows it on `dataSet`, so the list is rebuilt.
    void editFields(TDataSet* dataSet);

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void LCamposClick(QObject* Sender);
    Q_INVOKABLE void MAdicionarCamposClick(QObject* Sender);
    Q_INVOKABLE void MAdicionarTodososCamposClick(QObject* Sender);
    Q_INVOKABLE void MNovoCampoClick(QObject* Sender);
    Q_INVOKABLE void MRemoverClick(QObject* Sender);

    // The chooser of definitions to add and the new-field dialog this window opens; start-up
    // makes them and hands them over.
    void setFieldDialogs(TBoxCamposAdiciona* chooser, TBoxCampoNovo* newField);

private:
    // The definition names not listed yet (compared ignoring case or exactly), read with the
    // dataset opened for the moment when it was closed; raises when it cannot be opened.
    QStringList candidates(bool ignoreCase) const;
    // Creates the fields of these definition names with the dataset closed, then puts it back in
    // the state it had.
    void createFields(const QStringList& names, bool ignoreCase, bool refreshDefs);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<TBoxCamposAdiciona> m_chooser;
    QPointer<TBoxCampoNovo> m_newField;
};

// Makes `window` the designer's "Editar Campos" editor.
void installFieldsEditor(TFormCampos* window);

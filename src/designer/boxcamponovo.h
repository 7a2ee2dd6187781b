#pragma once

#include "platform/controls/form.h"
#include "platform/db/dbtypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class TButton;
class TComboBox;
class TDataSet;
class TEdit;
class TField;
class TGroupBox;
class TListBox;
class TRadioButton;

// Creates one persistent field of `fieldClass` on `dataSet`, owned by `owner`: its component name,
// FieldName, Size and kind (data, calculated or lookup; a lookup field also gets its lookup
// dataset, key fields, lookup key fields and result field). When the dataset already has a field
// of that name nothing is made and that field is the result. The dataset is closed meanwhile and
// reopened when it was open. An error while the field is wired or the dataset reopens is shown in
// the plain message box, the new field is freed, and the result is nullptr.
TField* CriaCampoNovo(TComponent* owner, TDataSet* dataSet, const QString& fieldName, const QString& componentName,
                      const QMetaObject* fieldClass, quint16 size, Db::TFieldKind kind, TDataSet* lookupDataSet,
                      const QString& keyFields, const QString& lookupKeyFields, const QString& lookupResultField);

// The form's table or query of exactly that name; nullptr when the form or the name is missing, or
// no such component exists.
TDataSet* ProcuraTabelaConsulta(TComponent* form, const QString& name);

// "Novo Campo": the dialog that adds one field the dataset's definitions need not hold, a data,
// calculated or lookup field, to the dataset of the fields editor. Created once at start-up; the
// name, component name, format and size keep their values between uses.
class TBoxCampoNovo : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxCampoNovo(TComponent* AOwner = nullptr);

    TGroupBox* GPropriedades = nullptr;
    TEdit* ENomeCampo = nullptr;
    TEdit* ENomeComponente = nullptr;
    TComboBox* EFomato = nullptr;
    TEdit* ETamanho = nullptr;
    TGroupBox* GTipo = nullptr;
    TRadioButton* RDado = nullptr;
    TRadioButton* RCalculado = nullptr;
    TRadioButton* RAssociado = nullptr;
    TGroupBox* GDefinicoesCampo = nullptr;
    TComboBox* ECamposUsadosProcura = nullptr;
    TComboBox* ETabelaConsulta = nullptr;
    TComboBox* ECamposChavesAssociado = nullptr;
    TComboBox* ECampoResultado = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancela = nullptr;
    // Cleared by a refused OK so the dialog stays open once; set again at every show and refusal.
    bool PodeFechar = true;
    // The dataset the new field goes to and the field list that shows it: the fields editor's,
    // handed over before each show.
    QPointer<TDataSet> DataSetCampos;
    QPointer<TListBox> ListaCampos;

    // The field class of each format line, in line order.
    static const QMetaObject* fieldClassOfFormat(int index);

    // Gathers the entries, creates the field and lists it; true on success.
    bool AdicionaCampoNovo();

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
    Q_INVOKABLE void BOkClick(QObject* Sender);
    Q_INVOKABLE void RTipoClick(QObject* Sender);
    Q_INVOKABLE void ENomeCampoChange(QObject* Sender);
    Q_INVOKABLE void ETabelaConsultaExit(QObject* Sender);
};

#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

#include <functional>

class TClientDataSet;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBNavigator;
class TBitBtn;
class TBoxAdicionaParametros;
class TLabel;
class TListBox;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;

// The list of a report's parameter definitions ("Parametros Disponiveis"): a grid over the
// definitions dataset `cds`, read from ArquivoDefinicoes when the window is shown and written back
// there when it closes. "&Editar/Adicionar" opens its add/edit dialog on the current definition.
class TFormParametros : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormParametros(TComponent* AOwner = nullptr);
    ~TFormParametros() override;

    // The definitions file the window edits.
    QString ArquivoDefinicoes;

    TClientDataSet* cds = nullptr;
    TDataSource* dsObjetoCampos = nullptr;
    TDBGrid* wwDBGrid1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TListBox* LCampos = nullptr;
    TPopupMenu* MenuSuspenso = nullptr;
    TMenuItem* MAdicionarCampos = nullptr;
    TMenuItem* MRemover = nullptr;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void FormClose(QObject* Sender, TCloseAction& Action);
    Q_INVOKABLE void SpeedButton1Click(QObject* Sender);
    Q_INVOKABLE void SpeedButton2Click(QObject* Sender);

    // The add/edit dialog start-up made for this window; without one, the first use makes one.
    void setAddDialog(TBoxAdicionaParametros* dialog);

private:
    QPointer<TBoxAdicionaParametros> m_addDialog;
};

// The add/edit dialog ("Adicionar Parametro"): data controls on the current definition of
// the parameter list's dataset. OK and Cancel only close it; what was typed stays in the record.
class TBoxAdicionaParametros : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAdicionaParametros(TComponent* AOwner = nullptr);
    ~TBoxAdicionaParametros() override;

    TDBNavigator* DBNavigator1 = nullptr;
    TDBComboBox* DBComboBox1 = nullptr; // "Tipo"
    TDBEdit* DBEdit2 = nullptr;         // "Nome"
    TDBEdit* DBEdit3 = nullptr;         // "Descricao"
    TDBMemo* DBMemo1 = nullptr;         // "Itens"
    TDBEdit* DBEdit1 = nullptr;         // "Tamanho", hidden
    TLabel* LTamanho = nullptr;
    TBitBtn* BOk = nullptr;
    TBitBtn* BCancela = nullptr;

    // Binds the data controls to a definitions data source.
    void bindTo(TDataSource* source);

    Q_INVOKABLE void FormShow(QObject* Sender);
};

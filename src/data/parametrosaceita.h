#pragma once

#include "platform/controls/form.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TBitBtn;
class TButton;
class TComboBox;
class TDBMemo;
class TEdit;
class TMemo;
class TClientDataSet;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TGroupBox;
class TLabel;
class TPageControl;
class TScrollBox;
class TTabSheet;
class TWinControl;

// The dialog that asks the values of a report's parameters before it runs. It works on the two
// parameter files of a work folder (see parametros.h): the definitions, read, and the values,
// written when the user confirms. In values mode (AceitaParametros) it shows one row, a label and
// a data-aware editor, per requested parameter; in configuration mode (ConfiguraParametros) it
// shows the definitions in a grid to be edited.
class TBoxParametros : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxParametros(TComponent* AOwner = nullptr);
    ~TBoxParametros() override;

    static constexpr int kRowSlots = 31;
    static constexpr int kRowHeight = 28;

    // True in values mode.
    bool ModoValores = false;
    // The work folder whose files the dialog reads and writes, ending in '/'.
    QString Pasta;

    // One row of the dialog: a parameter's label and its editor.
    struct Linha {
        TLabel* label = nullptr;
        TWinControl* editor = nullptr;
        QString name; // the parameter's name; empty for a free slot
    };
    std::array<Linha, kRowSlots> LinhasParametros{};

    TClientDataSet* P_ParametrosNomes = nullptr;
    TClientDataSet* P_ParametrosDados = nullptr;
    TDataSource* dsP_ParametrosNomes = nullptr;
    TDataSource* dsP_ParametrosDados = nullptr;

    TBitBtn* BOk = nullptr;
    TBitBtn* BCancela = nullptr;
    TPageControl* Tela = nullptr;
    TTabSheet* TelaManutencao = nullptr;
    TTabSheet* TelaComponentes = nullptr;
    TGroupBox* GOpcoes = nullptr;
    TScrollBox* SComponentes = nullptr;
    TButton* BManutencao = nullptr;
    TDBGrid* EGrade = nullptr;
    TDBNavigator* NNomes = nullptr;
    // The maintenance page's edits show the current definition.
    TEdit* ENome = nullptr;
    TEdit* EDescricao = nullptr;
    TComboBox* ETipo = nullptr;
    TEdit* ETamanho = nullptr;
    TMemo* MItens = nullptr;
    TDBMemo* EItens = nullptr; // hidden, bound to "Itens"
    TButton* BIncluir = nullptr;
    TButton* BValores = nullptr;
    TButton* BAdcionaEmValores = nullptr;
    TButton* BSalvaAlteracao = nullptr;

    // Fills the maintenance edits from the current definition; a type is shown only when it is
    // one of the list's words exactly, else "(Indefinido)".
    void MostraDefinicao();
    // "Inclui Parâmetro": a definition named as ENome, unless one exists, with a field of its own
    // in the values (which start anew, empty).
    Q_INVOKABLE void BIncluirClick(QObject* Sender);
    // "Salva Alteração da Descrição e/ou Itens" on the current definition.
    Q_INVOKABLE void BSalvaAlteracaoClick(QObject* Sender);
    Q_INVOKABLE void BAdcionaEmValoresClick(QObject* Sender);
    Q_INVOKABLE void BValoresClick(QObject* Sender);

    // Opens the definitions and builds and opens the values dataset (one field per definition);
    // false, after telling the user, when a file cannot be read or the fields cannot be built.
    bool AbreArquivosParametros();
    // Releases the rows and closes the datasets.
    void FechaArquivosParametros();
    // Adds the row of a parameter, once: a name without definition, or one that has its row
    // already, gets none.
    void AdicionaParametro(const QString& Name);
    void CriaEditorParametro(const QString& Name, const QString& Description, int Size, const QString& Type,
                             const QStringList& items);
    // The slot of the parameter of that name (without regard to case), or -1.
    int ProcuraEditorParametro(const QString& Name) const;
    // The editor of a parameter's row, or null.
    TWinControl* editor(const QString& Name) const;
    // Takes the editors' texts into the values record, posts it and writes the values file.
    void ConfirmaValores();
    // Drops what was typed; the values file stays as last written.
    void CancelaValores();
    // Writes both files as the datasets hold them.
    void GravaArquivos();

    Q_INVOKABLE void FormShow(QObject* Sender);
    // Confirms the values (see ConfirmaValores) and closes the dialog with OK.
    Q_INVOKABLE void BOkClick(QObject* Sender);
    Q_INVOKABLE void BManutencaoClick(QObject* Sender);

protected:
    // Enter in a row's editor moves on to the next control, as Tab does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMaintenancePage();
    // Gives a row control its name when no control of the dialog has it.
    void nameRowControl(TComponent* control, const QString& name);
    // The lines of MItens, each followed by a line break, as "Itens" stores them.
    QString itensText() const;
    void construirValores();
    void showMessageOpenFailed(const QString& dataset);
};

// Asks the values of `Names` in the parameter files of `folder`, with `Caption` as the dialog's
// caption. True when the user confirmed them; they are then in the values file of the folder.
// An empty list answers true at once, without opening or showing anything.
bool AceitaParametros(const QString& folder, const QString& Caption, const QStringList& Names);
// Shows the definitions of `folder` for editing; the modal result (1 OK, 2 Cancel), or 0 when a
// file could not be opened.
int ConfiguraParametros(const QString& folder);

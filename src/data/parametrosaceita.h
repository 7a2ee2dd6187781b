#pragma once

#include "platform/controls/form.h"

#include <QByteArray>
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

// The dialog that asks the values of a report's parameters before it runs. In values mode
// (AceitaParametros) it works on the definitions its caller read from the report and hands the
// values back in memory: one row, a label and a data-aware editor, per requested parameter. In
// configuration mode (ConfiguraParametros) it edits the two parameter files of a work folder (see
// parametros.h), showing the definitions in a grid.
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
    // The work folder whose files the dialog reads and writes in configuration mode, ending in
    // '/'; empty in values mode.
    QString Pasta;
    // Values mode: the definitions as a data packet, read instead of a file.
    QByteArray Definicoes;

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

    // Opens the definitions (Definicoes, or the folder's file) and builds and opens the values
    // dataset (one field per definition); false, after telling the user, when the definitions
    // cannot be read or the fields cannot be built.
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
    // Takes the editors' texts into the values record and posts it; in configuration mode writes
    // both files.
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

// Asks the values of `Names`, defined by the records of `definitions`, with `Caption` as the
// dialog's caption. True when the user confirmed them; `values` then holds them: one record, one
// field per definition. An empty list answers true at once, without showing anything, and leaves
// `values` as it was. No file is read or written.
bool AceitaParametros(TClientDataSet& definitions, const QString& Caption, const QStringList& Names,
                      TClientDataSet& values);
// Shows the definitions of `folder` for editing; the modal result (1 OK, 2 Cancel), or 0 when a
// file could not be opened.
int ConfiguraParametros(const QString& folder);

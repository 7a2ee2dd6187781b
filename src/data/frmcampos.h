#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

#include <functional>

class TComboBox;
class TDataSource;
class TListBox;
class TPanel;

// The field picker: the column names of one dataset, one of which a double click returns.
// Callers create it, set DataSource1's dataset (and optionally show Panel1 to ask for an
// aggregate function too), show it modally, read CampoEscolhido and free it.
class TFrmCampo : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrmCampo(TComponent* AOwner = nullptr);
    ~TFrmCampo() override;

    TListBox* LCampos = nullptr;
    TPanel* Panel1 = nullptr;
    TComboBox* CmbFuncao = nullptr;
    TDataSource* DataSource1 = nullptr;
    // Empty until a line is double-clicked; then that line's text.
    QString CampoEscolhido;

    // Fills the list: the dataset's column definitions in order, after opening it.
    Q_INVOKABLE void FormShow(QObject* Sender);
    // Takes the current line; with Panel1 shown, a function must be chosen first.
    Q_INVOKABLE void LCamposDblClick(QObject* Sender);
};

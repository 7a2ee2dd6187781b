#pragma once

#include "platform/controls/form.h"
#include "platform/querybuilder/acquerybuilder.h"

#include <functional>

class TBevel;
class TBitBtn;
class TLabel;
class TPanel;
class TScrollBox;
class TZAbstractRODataset;

// The values of a query's parameters, asked before the query builder shows its result: one row per
// distinct parameter name, typed by the parameter's data type.
class TfmAQBParams : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TfmAQBParams(TComponent* AOwner = nullptr);

    TBitBtn* bOK = nullptr;
    TBitBtn* bCancel = nullptr;
    TScrollBox* ParamBox = nullptr;
    TPanel* pnlHeader = nullptr;
    TLabel* lbName = nullptr;
    TLabel* lbField = nullptr;
    TLabel* lbValue = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel3 = nullptr;

    // Adds the row of a parameter (index: its place in the parameter list).
    TPanel* addRow(const TQueryParameter& parameter, int index);
    // The row panels, top to bottom (the header is not one).
    QList<TPanel*> rows() const { return m_rows; }
    // The value editor of a row: its first windowed child.
    static TWinControl* editorOf(TPanel* row);

protected:
    void DoShow() override;

private:
    QList<TPanel*> m_rows;
};

// The type tag a parameter's row shows: "(String)", "(Integer)", "(Boolean)", "(Float)", "(Date)",
// "(Time)", "(Date/Time)", "(BLOB)" or "(Unknown)".
QString parameterTypeTag(Db::TFieldType type);

// Asks the values of `parameters` (one entry per marker of the statement, repeats included) and
// writes them into `query`'s parameters. True when there were none or a value was written; false
// when the dialog was cancelled. Raises "Parameter lists mismatch" when the query's parameters are
// not the names of the list.
bool ValoresParametrosConsulta(const QList<TQueryParameter>& parameters, TZAbstractRODataset* query);

#pragma once

#include "platform/controls/form.h"

class QPushButton;
class TClientDataSet;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBNavigator;
class TXurSearchDialogZeos;
class TZConnection;
class TZReadOnlyQuery;

// The search-field settings of a database search dialog: one row per column of the dialog's
// search query (its condition marker taken out), where the user sets the name shown, the width
// and the field type; OK replaces the dialog's field list with one searchable field per row.
class TFormIdioma1 : public TForm
{
    Q_OBJECT

public:
    // `sql` is the search query to learn the columns from; `target` the dialog written on OK.
    TFormIdioma1(TComponent* owner, TXurSearchDialogZeos* target, const QString& sql, TZConnection* connection);

    // Fills the settings table from the query's columns (raises when the query cannot open).
    void FormShow();
    void btnOKClick();
    void BitBtn1Click();

    TClientDataSet* ClientDataSet1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TDBEdit* DBEdit2 = nullptr;
    TDBComboBox* DBComboBox1 = nullptr;
    TZReadOnlyQuery* IBOQuery1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    // Esc gives the settings up, as "Cancelar" does.
    bool widgetEvent(QEvent* event) override;

private:
    TXurSearchDialogZeos* m_target;
    QString m_sql;
};

// Shows the settings for the dialog the designer's command chose, whose query is `sql`, on the
// shared connection.
void ShowSearchFieldSettings(TComponent* searchDialog, const QString& sql);

#pragma once

#include "components/xursearchdialogtypes.h"
#include "platform/controls/form.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TFrmXurSearchDialog;
class TFrmXurSearchDialogPresetCustomize;
struct SearchCriteriaLine;

// What a search window hands to the dialog's OnInitControls after a line's controls were set up.
struct TSearchInitControlsArgs {
    TXurSearchDialogField* Field = nullptr; // nullptr for a line without a chosen field
    QComboBox* FieldControl = nullptr;
    XurSearch::TSearchComparison Comparison = XurSearch::scEqual;
    QComboBox* ComparisonControl = nullptr;
    QLineEdit* ValueControl = nullptr;
    bool UsingOperator = false;
    QComboBox* OperatorControl = nullptr;
};

// Makes the preset-customizing window a search window opens (the registered class).
using TPresetCustomizeFormFactory = std::function<TFrmXurSearchDialogPresetCustomize*()>;

// The search window: criteria lines (field, comparison, value, operator) on top, the result grid
// below, OK and Cancel underneath. It works on copies of its dialog's settings, builds the SQL
// through the WHERE builder, hands the SQL to the dialog's datasets through callbacks, keeps the
// last search and the user's presets in the settings store, and gives the picked row back.
// Lines are numbered from 1; their controls are named cbxField01, cbxComparison01, edtValue01,
// cbxOperator01 and so on.
class TFrmXurSearchDialog : public TForm
{
    Q_OBJECT

public:
    using Callback = std::function<void(TFrmXurSearchDialog*)>;
    using SqlCallback = std::function<void(TFrmXurSearchDialog*, const QString&)>;

    TFrmXurSearchDialog(TComponent* owner, bool mdiChild, Callback onCreateForm);
    ~TFrmXurSearchDialog() override;

    // Settings copied from the dialog.
    XurSearch::TSearchStyle SearchStyle = XurSearch::ssModal;
    qint32 MaxCriteria = 1;
    qint32 Max = 0;
    XurSearch::TXurSearchDialogStore Store = XurSearch::dsNone;
    qint32 StoreVersion = 0;
    QString CompareFormatDate, CompareFormatTime, CompareFormatDateTime;
    QString QuoteChar = QStringLiteral("'");
    QString DecimalChar = QStringLiteral(".");
    bool QuotedDateTime = true;
    bool BackslashEscapes = false;
    QString AdditionalWhere;
    bool StartOpen = false;
    qint32 StartPreset = -1;
    QString TrueExpression = QStringLiteral("1=1");
    QString CaseFormatUpper, CaseFormatLower;
    bool IgnoreEmptyValues = true;
    bool ClearValueOnFieldChange = true;
    bool ShowPresets = true;
    bool ShowPresetsCustomization = false;
    QString SearchQueryText, CountQueryText;
    QString RegistryKey;
    // The dialog's help settings, kept for a help system to read.
    qint32 HelpContext = 0;
    QString HelpKeyword;
    XurSearch::THelpType HelpType = XurSearch::htContext;
    // The dialog is in design state: no registry, always modal.
    bool Designing = false;
    // Lines shown; before set-up the number of lines asked for.
    int LineCount = 1;
    TDataSet* SearchDataSet = nullptr;
    TDataSet* CountDataSet = nullptr;
    SqlCallback OnSetSearchSQL, OnSetCountSQL;
    std::function<void(TFrmXurSearchDialog*, const TSearchInitControlsArgs&)> OnInitControls;
    Callback OnSelectResult, OnCloseForm;
    TPresetCustomizeFormFactory PresetCustomizeFormClass;

    TXurSearchDialogFieldList* FieldList() const { return m_fieldList; }
    TXurSearchPresetList* PresetList() const { return m_presetList; }
    bool isModeless() const { return SearchStyle != XurSearch::ssModal && !Designing; }
    bool InSetup() const { return m_inSetup; }
    QString LastSearchSQL() const { return m_lastSearchSQL; }

    virtual void UpdateValueColor(int line);
    virtual void SetSearchDefault();
    virtual void SetOKDefault();
    virtual void UpdateMoreLess();
    virtual void SetupResultFields();
    virtual QString ApplyCaseFormat(const QString& expression, int searchCase);
    virtual QString ReplaceWhere(const QString& queryText);
    virtual QString BuildWhere();
    virtual void InitControls(int line);
    virtual void AddCriteriaLine(int fieldIndex);
    virtual void RemoveCriteriaLine();
    virtual void ExecuteSearch();
    virtual void SetupDialog();
    virtual void SetFieldList(const TXurSearchDialogFieldList* list);
    virtual void AddPresetItem(int index);
    virtual void SetPresetList(const TXurSearchPresetList* list);
    virtual void SetSearchSQL(const QString& sql);
    virtual void SetCountSQL(const QString& sql);
    virtual void LoadLastSearch(bool withValues);
    virtual void SaveLastSearch(bool withValues);
    virtual void LoadPresets();
    virtual void SavePresets();
    virtual void SelectResult();
    virtual void CancelDialog();

    // The current row of the search dataset; `record` stays as it is when there is none.
    void GetResultRecord(TXurSearchDialogResultRecord& record) const;
    QString GetResultQuery() const { return m_lastSearchSQL; }

    // The controls of a line (1-based); raise EXurSearchDialogException when there is none.
    QComboBox* FieldBox(int line) const;
    QComboBox* ComparisonBox(int line) const;
    QLineEdit* ValueBox(int line) const;
    QComboBox* OperatorBox(int line) const;
    // The field item chosen on a line; nullptr when none.
    TXurSearchDialogField* chosenField(int line) const;

    // Handlers (the actions and boxes call them; tests too).
    void cbxFieldChange(int line);
    void cbxComparisonChange(int line);
    void cbxPresetChange();
    void actSearchExecute();
    void actCustomizeExecute();

    QAction* actMore = nullptr;
    QAction* actLess = nullptr;
    QAction* actSearch = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QAction* actCustomize = nullptr;
    QComboBox* cbxPreset = nullptr;
    QLabel* lblOperator = nullptr;
    QLabel* stbInfo = nullptr;
    TDBGrid* grdResult = nullptr;
    TDataSource* dtsSearch = nullptr;

protected:
    void DoShow() override;
    void DoClose(TCloseAction& action) override;
    bool widgetEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildLayout();
    QWidget* makeLine(int line);
    void fillComparisons(int line);
    void updateOperators();
    void valueKeyDown(int line, QKeyEvent* event);
    void presetActionExecute(QObject* sender);
    QList<SearchCriteriaLine> criteriaLines() const;
    template <class T> T* lineControl(const char* prefix, int line, const char* what) const;
    template <class Build> auto focusingValueErrors(const Build& build) const;
    int readIndex(class TRegistry& reg, const QString& name, int count) const;

    TXurSearchDialogFieldList* m_fieldList;
    TXurSearchPresetList* m_presetList;
    Callback m_onCreateForm;
    bool m_mdiChild;
    bool m_inSetup = false;
    bool m_tooManyRecordsShown = false;
    bool m_okDefault = false;
    QString m_lastSearchSQL;
    QWidget* m_input = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QList<QPushButton*> m_buttons;
};

#pragma once

#include "components/xursearchdialogdefaults.h"
#include "components/xursearchdialogtypes.h"
#include "platform/base/component.h"
#include "platform/base/method.h"
#include "platform/base/stringlist.h"

#include <QPointer>

#include <functional>

class TDataSet;
class TFrmXurSearchDialog;
class TFrmXurSearchDialogPresetCustomize;
struct TSearchInitControlsArgs;

// The window classes Execute creates; a replacement derives from the standard windows.
using TSearchDialogFormFactory = std::function<TFrmXurSearchDialog*(
    TComponent* owner, bool mdiChild, std::function<void(TFrmXurSearchDialog*)> onCreateForm)>;
using TSearchDialogPresetCustomizeFormFactory = std::function<TFrmXurSearchDialogPresetCustomize*()>;
// An empty factory restores the standard window.
void RegisterSearchDialogFormClass(TSearchDialogFormFactory factory);
void RegisterSearchDialogPresetCustomizeFormClass(TSearchDialogPresetCustomizeFormFactory factory);

// The root of every key the search dialogs keep in the settings store.
inline constexpr char REG_LOCATION[] = "Software\\Montavel";

// A search dialog a report holds. Execute opens the search window, in which the user builds
// criteria, searches with the dialog's SQL (its "%WHERE%" marker replaced by the criteria) and
// picks a row, whose values the dialog then offers by field name. The datasets, the way SQL
// reaches them and the connection test belong to the database variant.
class TXurSearchDialog : public TComponent
{
    Q_OBJECT
    Q_CLASSINFO("CharProperties", "QuoteChar,DecimalChar")
    Q_PROPERTY(XurSearch::TSearchStyle SearchStyle MEMBER m_searchStyle)
    Q_PROPERTY(qint32 CriteriaCount READ CriteriaCount WRITE SetCriteriaCount)
    Q_PROPERTY(qint32 MaxCriteria READ MaxCriteria WRITE SetMaxCriteria)
    Q_PROPERTY(TStrings* SearchQuery READ SearchQuery WRITE SetSearchQuery)
    Q_PROPERTY(TStrings* CountQuery READ CountQuery WRITE SetCountQuery)
    Q_PROPERTY(qint32 Max MEMBER m_max)
    Q_PROPERTY(
        TXurSearchDialogFieldList* SearchDialogFieldList READ SearchDialogFieldList WRITE SetSearchDialogFieldList)
    Q_PROPERTY(TXurSearchPresetList* SearchPresetList READ SearchPresetList WRITE SetSearchPresetList)
    Q_PROPERTY(bool ShowPresets MEMBER m_showPresets)
    Q_PROPERTY(bool ShowPresetsCustomization MEMBER m_showPresetsCustomization)
    Q_PROPERTY(bool ShowHint MEMBER m_showHint)
    Q_PROPERTY(QString CaseFormatUpper READ CaseFormatUpper WRITE SetCaseFormatUpper)
    Q_PROPERTY(QString CaseFormatLower READ CaseFormatLower WRITE SetCaseFormatLower)
    Q_PROPERTY(QString RegistryPath MEMBER m_registryPath)
    Q_PROPERTY(QString DialogCaption MEMBER m_dialogCaption)
    Q_PROPERTY(qint32 DialogWidth MEMBER m_dialogWidth)
    Q_PROPERTY(qint32 DialogHeight MEMBER m_dialogHeight)
    Q_PROPERTY(XurSearch::TXurSearchDialogStore Store MEMBER m_store)
    Q_PROPERTY(qint32 StoreVersion MEMBER m_storeVersion)
    Q_PROPERTY(QString CompareFormatDate MEMBER m_compareFormatDate)
    Q_PROPERTY(QString CompareFormatTime MEMBER m_compareFormatTime)
    Q_PROPERTY(QString CompareFormatDateTime MEMBER m_compareFormatDateTime)
    Q_PROPERTY(bool QuotedDateTime MEMBER m_quotedDateTime)
    Q_PROPERTY(QString QuoteChar READ QuoteChar WRITE SetQuoteChar)
    Q_PROPERTY(QString DecimalChar READ DecimalChar WRITE SetDecimalChar)
    Q_PROPERTY(bool IgnoreEmptyValues MEMBER m_ignoreEmptyValues)
    Q_PROPERTY(bool ClearValueOnFieldChange MEMBER m_clearValueOnFieldChange)
    Q_PROPERTY(QString TrueExpression MEMBER m_trueExpression)
    Q_PROPERTY(QString AdditionalWhere MEMBER m_additionalWhere)
    Q_PROPERTY(bool StartOpen MEMBER m_startOpen)
    Q_PROPERTY(qint32 StartPreset MEMBER m_startPreset)
    Q_PROPERTY(TXurSearchDialogDefaults* Defaults READ Defaults WRITE SetDefaults)
    Q_PROPERTY(XurSearch::TXurSearchDialogDefaultSet DefaultSet MEMBER m_defaultSet)
    Q_PROPERTY(qint32 HelpContext MEMBER m_helpContext)
    Q_PROPERTY(QString HelpKeyWord MEMBER m_helpKeyWord)
    Q_PROPERTY(XurSearch::THelpType HelpType MEMBER m_helpType)
    Q_PROPERTY(TMethod OnFilterRecord MEMBER m_onFilterRecord)
    Q_PROPERTY(TMethod OnBeforeExecuteSearchQuery MEMBER m_onBeforeExecuteSearchQuery)
    Q_PROPERTY(TMethod OnAfterExecuteSearchQuery MEMBER m_onAfterExecuteSearchQuery)
    Q_PROPERTY(TMethod OnBeforeExecuteCountQuery MEMBER m_onBeforeExecuteCountQuery)
    Q_PROPERTY(TMethod OnAfterExecuteCountQuery MEMBER m_onAfterExecuteCountQuery)
    Q_PROPERTY(TMethod OnInitControls MEMBER m_onInitControls)
    Q_PROPERTY(TMethod OnSelect MEMBER m_onSelect)
    Q_PROPERTY(TMethod OnClose MEMBER m_onClose)
    Q_PROPERTY(QString ResultQuery READ ResultQuery STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TXurSearchDialog(TComponent* AOwner = nullptr);
    ~TXurSearchDialog() override;

    qint32 CriteriaCount() const { return m_criteriaCount; }
    // Below 1 gives 1; above MaxCriteria raises MaxCriteria with it.
    void SetCriteriaCount(qint32 value);
    qint32 MaxCriteria() const { return m_maxCriteria; }
    // Below 1 gives 1; below CriteriaCount lowers CriteriaCount with it.
    void SetMaxCriteria(qint32 value);
    TStrings* SearchQuery() const { return m_searchQuery; }
    void SetSearchQuery(TStrings* lines) { m_searchQuery->Assign(lines); }
    TStrings* CountQuery() const { return m_countQuery; }
    void SetCountQuery(TStrings* lines) { m_countQuery->Assign(lines); }
    TXurSearchDialogFieldList* SearchDialogFieldList() const { return m_fieldList; }
    void SetSearchDialogFieldList(TXurSearchDialogFieldList* list) { m_fieldList->Assign(list); }
    TXurSearchPresetList* SearchPresetList() const { return m_presetList; }
    void SetSearchPresetList(TXurSearchPresetList* list) { m_presetList->Assign(list); }
    QString CaseFormatUpper() const { return m_caseFormatUpper; }
    void SetCaseFormatUpper(const QString& format) { m_caseFormatUpper = format; }
    QString CaseFormatLower() const { return m_caseFormatLower; }
    void SetCaseFormatLower(const QString& format) { m_caseFormatLower = format; }
    QString QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(const QString& c) { m_quoteChar = c.left(1); }
    QString DecimalChar() const { return m_decimalChar; }
    void SetDecimalChar(const QString& c) { m_decimalChar = c.left(1); }
    TXurSearchDialogDefaults* Defaults() const { return m_defaults; }
    // Stores the reference; a defaults component is applied at once.
    void SetDefaults(TXurSearchDialogDefaults* defaults);
    XurSearch::TXurSearchDialogDefaultSet DefaultSet() const { return m_defaultSet; }

    // Copies the members of DefaultSet from Defaults.
    void ApplyDefaults();

    // Opens the search window. True only when a modal window closed with OK; a modeless window
    // returns at once and reports picks through OnSelect. Raises EXurSearchDialogException when
    // the dialog cannot search (no connection, no search fields, no search or count query).
    Q_INVOKABLE bool Execute();
    // Closes an open search window.
    Q_INVOKABLE void Close();
    // The settings key of this dialog; a RegistryPath from a report stays below the program's root.
    Q_INVOKABLE QString FullRegistryPath() const;
    Q_INVOKABLE bool ResultFieldExists(const QString& fieldName) const;
    // Raises "Field %s is not a searchdialog result field" when the row has no such field.
    Q_INVOKABLE QString ResultFieldAsString(const QString& fieldName) const;
    Q_INVOKABLE bool ResultFieldIsNull(const QString& fieldName) const;
    // The search SQL that produced the picked row.
    QString ResultQuery() const { return m_resultQuery; }
    const TXurSearchDialogResultRecord& ResultRecord() const { return m_resultRecord; }
    TFrmXurSearchDialog* SearchForm() const;
    QString SearchSQL() const { return m_searchSQL; }
    QString CountSQL() const { return m_countSQL; }
    void Assign(const TPersistent* source) override;

    // Copies the settings into a new search window (the window calls it while it is created).
    virtual void InitializeForm(TFrmXurSearchDialog* form);
    virtual TDataSet* GetSearchDataSet() const;
    virtual TDataSet* GetCountDataSet() const;
    virtual void SetSearchSQL(QObject* sender, const QString& sql);
    virtual void SetCountSQL(QObject* sender, const QString& sql);
    virtual bool IsConnectionValid() const;
    // Whether string literals of the dialog's database take backslash escapes.
    virtual bool backslashEscapes() const { return false; }

    // The handlers the datasets' BeforeOpen and AfterOpen are bound to.
    Q_INVOKABLE void DoBeforeExecuteSearchQuery(QObject* sender);
    Q_INVOKABLE void DoAfterExecuteSearchQuery(QObject* sender);
    Q_INVOKABLE void DoBeforeExecuteCountQuery(QObject* sender);
    Q_INVOKABLE void DoAfterExecuteCountQuery(QObject* sender);

protected:
    void Notification(TComponent* component, Operation operation) override;
    virtual void SearchFormSelect(TFrmXurSearchDialog* form);
    virtual void SearchFormClose(TFrmXurSearchDialog* form);
    virtual void DoClose();
    virtual void DoSelect();
    virtual void DoInitControls(const TSearchInitControlsArgs& args);

private:
    XurSearch::TSearchStyle m_searchStyle = XurSearch::ssModal;
    qint32 m_criteriaCount = 1;
    qint32 m_maxCriteria = 1;
    TStringList* m_searchQuery;
    TStringList* m_countQuery;
    qint32 m_max = 0;
    TXurSearchDialogFieldList* m_fieldList;
    TXurSearchPresetList* m_presetList;
    bool m_showPresets = true;
    bool m_showPresetsCustomization = false;
    bool m_showHint = false;
    QString m_caseFormatUpper;
    QString m_caseFormatLower;
    QString m_registryPath;
    QString m_dialogCaption;
    qint32 m_dialogWidth = 0;
    qint32 m_dialogHeight = 0;
    XurSearch::TXurSearchDialogStore m_store = XurSearch::dsFields;
    qint32 m_storeVersion = 0;
    QString m_compareFormatDate = QStringLiteral("YYYYMMDD");
    QString m_compareFormatTime = QStringLiteral("HHNNSS");
    QString m_compareFormatDateTime = QStringLiteral("YYYYMMDD");
    bool m_quotedDateTime = true;
    QString m_quoteChar = QStringLiteral("'");
    QString m_decimalChar = QStringLiteral(".");
    bool m_ignoreEmptyValues = true;
    bool m_clearValueOnFieldChange = true;
    QString m_trueExpression = QStringLiteral("1=1");
    QString m_additionalWhere;
    bool m_startOpen = false;
    qint32 m_startPreset = -1;
    QPointer<TXurSearchDialogDefaults> m_defaults;
    XurSearch::TXurSearchDialogDefaultSet m_defaultSet = XurSearch::TXurSearchDialogDefaultSet(XurSearch::kAllDefaults);
    qint32 m_helpContext = 0;
    QString m_helpKeyWord;
    XurSearch::THelpType m_helpType = XurSearch::htContext;
    QPointer<TFrmXurSearchDialog> m_searchForm;
    QString m_searchSQL;
    QString m_countSQL;
    TXurSearchDialogResultRecord m_resultRecord;
    QString m_resultQuery;
    TMethod m_onFilterRecord, m_onBeforeExecuteSearchQuery, m_onAfterExecuteSearchQuery, m_onBeforeExecuteCountQuery,
        m_onAfterExecuteCountQuery, m_onInitControls, m_onSelect, m_onClose;
};

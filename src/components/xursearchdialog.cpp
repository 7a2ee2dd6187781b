/*
 * Implements the search dialog component: it keeps the search settings, hands them to a search
 * form it creates, and keeps the record the user picks. Execute checks the connection, the fields
 * and the queries, points the search and count datasets' open events at this component, then
 * builds the form through the registered factory or the default class, and InitializeForm fills
 * it. A modal form is freed before Execute returns, its result copied at once; a modeless one
 * reports back later through SearchFormSelect and SearchFormClose. The dataset getters and the
 * connection check shown here only raise an exception.
 */
#include "components/xursearchdialog.h"

#include "components/frmxursearchdialog.h"
#include "components/frmxursearchdialogpresetcustomize.h"
#include "components/xursearchdialogconst.h"
#include "components/xursearchdialogintl.h"
#include "platform/base/eventdispatch.h"
#include "platform/controls/application.h"
#include "platform/db/dataset.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

using namespace XurSearch;

namespace {
// Function-local statics are built on first use, so a registration can run before or after any
// dialog exists; an empty factory means the default form class is used.
TSearchDialogFormFactory& formFactory()
{
    static TSearchDialogFormFactory f;
    return f;
}
TSearchDialogPresetCustomizeFormFactory& customizeFactory()
{
    static TSearchDialogPresetCustomizeFormFactory f;
    return f;
}
}

void RegisterSearchDialogFormClass(TSearchDialogFormFactory factory)
{
    // Replaces any earlier registration; an empty factory sends Execute back to the built-in form
    // class.
    formFactory() = std::move(factory);
}

void RegisterSearchDialogPresetCustomizeFormClass(TSearchDialogPresetCustomizeFormFactory factory)
{
    // Replaces any earlier registration; while it is empty, Execute leaves the form's own
    // customize class unchanged.
    customizeFactory() = std::move(factory);
}

TXurSearchDialog::~TXurSearchDialog()
{
    // A modeless form is owned by the application, not by this component, so it is deleted here
    // explicitly; the QPointer is null once the form is gone, and deleting null does nothing.
    delete m_searchForm.data();
}

TXurSearchDialog::TXurSearchDialog(TComponent* AOwner) : TComponent(AOwner)
{
    // The query texts and both lists are children of this component and are freed with it.
    m_searchQuery = new TStringList(this);
    m_countQuery = new TStringList(this);
    m_fieldList = new TXurSearchDialogFieldList(this);
    m_presetList = new TXurSearchPresetList(this);
    m_dialogCaption = SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog);
}

void TXurSearchDialog::SetCriteriaCount(qint32 value)
{
    // Clamps to at least 1 and raises MaxCriteria to match, so CriteriaCount never exceeds
    // MaxCriteria: 0 becomes 1, and a count of 8 with a maximum of 5 sets the maximum to 8.
    m_criteriaCount = std::max(1, value);
    if (m_criteriaCount > m_maxCriteria)
        SetMaxCriteria(m_criteriaCount);
}

void TXurSearchDialog::SetMaxCriteria(qint32 value)
{
    // Lowering the maximum pulls the count down with it: a maximum of 3 with a count of 5 sets the
    // count to 3, and that call stops because 3 is not above 3.
    m_maxCriteria = std::max(1, value);
    if (m_criteriaCount > m_maxCriteria)
        SetCriteriaCount(m_maxCriteria);
}

void TXurSearchDialog::SetDefaults(TXurSearchDialogDefaults* defaults)
{
    // The old defaults component loses its free notification only when it is replaced; the new one
    // is registered so Notification can clear the pointer when it is freed, and its values are
    // applied at once.
    if (m_defaults && m_defaults != defaults)
        m_defaults->RemoveFreeNotification(this);
    m_defaults = defaults;
    if (defaults) {
        defaults->FreeNotification(this);
        ApplyDefaults();
    }
}

void TXurSearchDialog::ApplyDefaults()
{
    // Only settings whose flags are in DefaultSet are copied; the criteria counts go through their
    // setters, and because the count comes first, a default maximum below the default count lowers
    // the count.
    const TXurSearchDialogDefaults* d = m_defaults;
    if (!d)
        return;
    const TXurSearchDialogDefaultSet set = m_defaultSet;
    if (set & ddSearchStyle)
        m_searchStyle = d->m_searchStyle;
    if (set & ddCriteriaCount)
        SetCriteriaCount(d->m_criteriaCount);
    if (set & ddMaxCriteria)
        SetMaxCriteria(d->m_maxCriteria);
    if (set & ddMax)
        m_max = d->m_max;
    if (set & ddCaseFormatUpper)
        SetCaseFormatUpper(d->m_caseFormatUpper);
    if (set & ddCaseFormatLower)
        SetCaseFormatLower(d->m_caseFormatLower);
    if (set & ddRegistryPath)
        m_registryPath = d->m_registryPath;
    if (set & ddDialogCaption)
        m_dialogCaption = d->m_dialogCaption;
    if (set & ddDialogWidth)
        m_dialogWidth = d->m_dialogWidth;
    if (set & ddDialogHeight)
        m_dialogHeight = d->m_dialogHeight;
    if (set & ddStore)
        m_store = d->m_store;
    if (set & ddCompareFormatDate)
        m_compareFormatDate = d->m_compareFormatDate;
    if (set & ddCompareFormatTime)
        m_compareFormatTime = d->m_compareFormatTime;
    if (set & ddCompareFormatDateTime)
        m_compareFormatDateTime = d->m_compareFormatDateTime;
    if (set & ddQuotedDateTime)
        m_quotedDateTime = d->m_quotedDateTime;
    if (set & ddQuoteChar)
        m_quoteChar = d->m_quoteChar;
    if (set & ddDecimalChar)
        m_decimalChar = d->m_decimalChar;
    if (set & ddTrueExpression)
        m_trueExpression = d->m_trueExpression;
    if (set & ddStartOpen)
        m_startOpen = d->m_startOpen;
    if (set & ddIgnoreEmptyValues)
        m_ignoreEmptyValues = d->m_ignoreEmptyValues;
    if (set & ddShowPresets)
        m_showPresets = d->m_showPresets;
    if (set & ddShowPresetsCustomization)
        m_showPresetsCustomization = d->m_showPresetsCustomization;
    if (set & ddShowHint)
        m_showHint = d->m_showHint;
    if (set & ddClearValueOnFieldChange)
        m_clearValueOnFieldChange = d->m_clearValueOnFieldChange;
}

void TXurSearchDialog::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    // Clears the defaults reference when that component is freed, so ApplyDefaults never reads a
    // freed object.
    if (operation == Operation::Remove && component == m_defaults)
        SetDefaults(nullptr);
}

void TXurSearchDialog::Assign(const TPersistent* source)
{
    // Only another search dialog is copied member by member; any other source goes to the base
    // class.
    const auto* d = qobject_cast<const TXurSearchDialog*>(source);
    if (!d) {
        TComponent::Assign(source);
        return;
    }
    // Count then maximum through the setters keeps them paired: copying count 2 and maximum 3 into
    // a dialog with maximum 1 first raises its maximum to 2, then sets it to 3.
    SetCriteriaCount(d->m_criteriaCount);
    SetMaxCriteria(d->m_maxCriteria);
    m_searchQuery->SetText(d->m_searchQuery->Text());
    m_countQuery->SetText(d->m_countQuery->Text());
    m_max = d->m_max;
    m_registryPath = d->m_registryPath;
    m_dialogCaption = d->m_dialogCaption;
    m_dialogWidth = d->m_dialogWidth;
    m_dialogHeight = d->m_dialogHeight;
    m_store = d->m_store;
    m_compareFormatDate = d->m_compareFormatDate;
    m_compareFormatTime = d->m_compareFormatTime;
    m_compareFormatDateTime = d->m_compareFormatDateTime;
    m_quotedDateTime = d->m_quotedDateTime;
    m_quoteChar = d->m_quoteChar;
    m_decimalChar = d->m_decimalChar;
    SetCaseFormatUpper(d->m_caseFormatUpper);
    SetCaseFormatLower(d->m_caseFormatLower);
    m_searchStyle = d->m_searchStyle;
    m_trueExpression = d->m_trueExpression;
    m_additionalWhere = d->m_additionalWhere;
    m_startOpen = d->m_startOpen;
    m_startPreset = d->m_startPreset;
    // DefaultSet is copied before SetDefaults because SetDefaults applies the defaults at once
    // using these flags; the assignments after it then put back the source's own values for the
    // settings they cover.
    m_defaultSet = d->m_defaultSet;
    SetDefaults(d->m_defaults);
    m_ignoreEmptyValues = d->m_ignoreEmptyValues;
    m_clearValueOnFieldChange = d->m_clearValueOnFieldChange;
    m_helpContext = d->m_helpContext;
    m_helpKeyWord = d->m_helpKeyWord;
    m_helpType = d->m_helpType;
    // The field and preset lists are copied through their own Assign, so each dialog keeps its own
    // list objects.
    m_fieldList->Assign(d->m_fieldList);
    m_presetList->Assign(d->m_presetList);
    m_showPresets = d->m_showPresets;
    m_showPresetsCustomization = d->m_showPresetsCustomization;
    m_onFilterRecord = d->m_onFilterRecord;
    m_onBeforeExecuteSearchQuery = d->m_onBeforeExecuteSearchQuery;
    m_onAfterExecuteSearchQuery = d->m_onAfterExecuteSearchQuery;
    m_onBeforeExecuteCountQuery = d->m_onBeforeExecuteCountQuery;
    m_onAfterExecuteCountQuery = d->m_onAfterExecuteCountQuery;
    m_onInitControls = d->m_onInitControls;
    m_onSelect = d->m_onSelect;
    m_onClose = d->m_onClose;
}

QString TXurSearchDialog::FullRegistryPath() const
{
    // The owner's class name, else the application object's class name, else "TApplication",
    // becomes the key part placed before the component's name.
    const QString owner = Owner() ? Owner()->ClassName()
                          : QCoreApplication::instance()
                              ? QString::fromLatin1(QCoreApplication::instance()->metaObject()->className())
                              : QStringLiteral("TApplication");
    if (m_registryPath.isEmpty()) {
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        // Without RegistryPath the key is REG_LOCATION, the program file name without its last
        // suffix, "LastSearch", the owner part and the component name.
        return QStringLiteral("%1\\%2\\LastSearch\\%3\\%4").arg(QString::fromLatin1(REG_LOCATION), exe, owner, Name());
    }
    // A report chooses RegistryPath: it names a key below the program's own root, never one of
    // another program's keys nor a path that climbs out ("..").
    QString path = m_registryPath;
    // Slashes count as key separators too; empty parts, "." and ".." are dropped rather than
    // resolved.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            parts.append(part);
    const QStringList root = QString::fromLatin1(REG_LOCATION).split(QLatin1Char('\\'));
    // The path counts as inside the root only when its first parts equal all root parts, ignoring
    // case; otherwise the root is put in front. With a root of parts A and B, "a\b\X" stays as it
    // is and "X" becomes A\B\X.
    bool underRoot = parts.size() >= root.size();
    for (int i = 0; underRoot && i < root.size(); ++i)
        underRoot = parts.at(i).compare(root.at(i), Qt::CaseInsensitive) == 0;
    if (!underRoot)
        parts = root + parts;
    return QStringLiteral("%1\\%2\\%3").arg(parts.join(QLatin1Char('\\')), owner, Name());
}

bool TXurSearchDialog::ResultFieldExists(const QString& fieldName) const
{
    // Names are compared ignoring case, and the first matching result field wins.
    for (const TXurSearchDialogResultField& f : m_resultRecord)
        if (f.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TXurSearchDialog::ResultFieldAsString(const QString& fieldName) const
{
    for (const TXurSearchDialogResultField& f : m_resultRecord)
        if (f.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.Value;
    // Unlike ResultFieldIsNull, asking for a field that is not in the result raises.
    throw EXurSearchDialogException(QStringLiteral("Field %1 is not a searchdialog result field").arg(fieldName));
}

bool TXurSearchDialog::ResultFieldIsNull(const QString& fieldName) const
{
    for (const TXurSearchDialogResultField& f : m_resultRecord)
        if (f.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.IsNull;
    // A field that is not in the result counts as null instead of raising.
    return true;
}

TDataSet* TXurSearchDialog::GetSearchDataSet() const
{
    throw EXurSearchDialogException(QStringLiteral("Abstract error"));
}

TDataSet* TXurSearchDialog::GetCountDataSet() const
{
    throw EXurSearchDialogException(QStringLiteral("Abstract error"));
}

bool TXurSearchDialog::IsConnectionValid() const
{
    throw EXurSearchDialogException(QStringLiteral("Abstract error"));
}

// The form reports the SQL it built through OnSetSearchSQL; it is kept so the before and after
// query events can pass it on.
void TXurSearchDialog::SetSearchSQL(QObject*, const QString& sql)
{
    m_searchSQL = sql;
}

void TXurSearchDialog::SetCountSQL(QObject*, const QString& sql)
{
    m_countSQL = sql;
}

void TXurSearchDialog::DoBeforeExecuteSearchQuery(QObject*)
{
    // Wired as the search dataset's BeforeOpen in Execute; the script handler runs only outside
    // design mode.
    if (!isDesigning())
        fireEvent(m_onBeforeExecuteSearchQuery, this, m_searchSQL);
}

void TXurSearchDialog::DoAfterExecuteSearchQuery(QObject*)
{
    // After the query opens, the handler also gets the search dataset itself, so it can inspect
    // the result.
    if (!isDesigning())
        fireEvent(m_onAfterExecuteSearchQuery, this, m_searchSQL, static_cast<QObject*>(GetSearchDataSet()));
}

void TXurSearchDialog::DoBeforeExecuteCountQuery(QObject*)
{
    if (!isDesigning())
        fireEvent(m_onBeforeExecuteCountQuery, this, m_countSQL);
}

void TXurSearchDialog::DoAfterExecuteCountQuery(QObject*)
{
    if (!isDesigning())
        fireEvent(m_onAfterExecuteCountQuery, this, m_countSQL, static_cast<QObject*>(GetCountDataSet()));
}

void TXurSearchDialog::DoInitControls(const TSearchInitControlsArgs& a)
{
    // Passes the form's field, comparison, value and operator controls to the handler, the
    // comparison as an int; unlike the other events this one fires in design mode too.
    fireEvent(m_onInitControls, this, static_cast<QObject*>(a.Field), static_cast<QObject*>(a.FieldControl),
              int(a.Comparison), static_cast<QObject*>(a.ComparisonControl), static_cast<QObject*>(a.ValueControl),
              a.UsingOperator, static_cast<QObject*>(a.OperatorControl));
}

void TXurSearchDialog::DoSelect()
{
    if (!isDesigning())
        fireEvent(m_onSelect, this);
}

void TXurSearchDialog::DoClose()
{
    if (!isDesigning()) {
        fireEvent(m_onClose, this);
        // A modeless form is forgotten here, so the next Execute builds a new form instead of
        // bringing this one to the front; a modal form is cleared by Execute's own cleanup.
        if (m_searchStyle != ssModal)
            m_searchForm = nullptr;
    }
    // Both datasets are closed on every close, in design mode as well.
    if (TDataSet* d = GetSearchDataSet())
        d->Close();
    if (TDataSet* d = GetCountDataSet())
        d->Close();
}

void TXurSearchDialog::SearchFormSelect(TFrmXurSearchDialog* form)
{
    if (isDesigning())
        return;
    // The picked record and query are copied before OnSelect fires, so the handler can read them
    // through the ResultField methods.
    form->GetResultRecord(m_resultRecord);
    m_resultQuery = form->GetResultQuery();
    DoSelect();
}

void TXurSearchDialog::SearchFormClose(TFrmXurSearchDialog*)
{
    if (!isDesigning())
        DoClose();
}

void TXurSearchDialog::Close()
{
    // Does nothing when no form is open.
    if (m_searchForm)
        m_searchForm->Close();
}

void TXurSearchDialog::InitializeForm(TFrmXurSearchDialog* form)
{
    form->SearchStyle = m_searchStyle;
    form->Designing = isDesigning();
    form->SetCaption(m_dialogCaption);
    // A width or height of 0 keeps the form's own size.
    if (m_dialogWidth != 0)
        form->SetWidth(m_dialogWidth);
    if (m_dialogHeight != 0)
        form->SetHeight(m_dialogHeight);
    form->SearchDataSet = GetSearchDataSet();
    form->CountDataSet = GetCountDataSet();
    form->SearchQueryText = m_searchQuery->Text();
    form->CountQueryText = m_countQuery->Text();
    form->MaxCriteria = m_maxCriteria;
    form->LineCount = m_criteriaCount;
    form->Max = m_max;
    form->CaseFormatUpper = m_caseFormatUpper;
    form->CaseFormatLower = m_caseFormatLower;
    // The registry key is worked out anew for each form, so a changed owner, name or RegistryPath
    // takes effect at the next Execute.
    form->RegistryKey = FullRegistryPath();
    form->Store = m_store;
    form->StoreVersion = m_storeVersion;
    form->CompareFormatDate = m_compareFormatDate;
    form->CompareFormatTime = m_compareFormatTime;
    form->CompareFormatDateTime = m_compareFormatDateTime;
    form->QuotedDateTime = m_quotedDateTime;
    form->QuoteChar = m_quoteChar;
    form->DecimalChar = m_decimalChar;
    form->BackslashEscapes = backslashEscapes();
    form->IgnoreEmptyValues = m_ignoreEmptyValues;
    form->ClearValueOnFieldChange = m_clearValueOnFieldChange;
    form->HelpContext = m_helpContext;
    form->HelpKeyword = m_helpKeyWord;
    form->HelpType = m_helpType;
    form->SetFieldList(m_fieldList);
    form->ShowPresets = m_showPresets;
    form->ShowPresetsCustomization = m_showPresetsCustomization;
    form->SetShowHint(m_showHint);
    form->SetPresetList(m_presetList);
    form->AdditionalWhere = m_additionalWhere;
    form->StartOpen = m_startOpen;
    form->StartPreset = m_startPreset;
    // These callbacks capture this dialog; the destructor deletes any open form along with it.
    form->OnSetSearchSQL = [this](TFrmXurSearchDialog* f, const QString& sql) { SetSearchSQL(f, sql); };
    form->OnSetCountSQL = [this](TFrmXurSearchDialog* f, const QString& sql) { SetCountSQL(f, sql); };
}

bool TXurSearchDialog::Execute()
{
    // The checks run in this order, so a bad connection is reported before missing fields or
    // queries; a count query is required only when Max is above 0.
    if (!IsConnectionValid())
        throw EXurSearchDialogException(QStringLiteral("Invalid connection"));
    // A form that is still open, a modeless one, is only brought to the front; Execute then
    // returns false without starting a new search.
    if (m_searchForm) {
        m_searchForm->BringToFront();
        return false;
    }
    bool anySearch = false;
    // At least one field must be marked for search.
    for (int i = 0; i < m_fieldList->Count() && !anySearch; ++i)
        anySearch = m_fieldList->Item(i)->search();
    if (!anySearch)
        throw EXurSearchDialogException(QStringLiteral("No search fields are defined for the search dialog"));
    if (m_searchQuery->Text().trimmed().isEmpty())
        throw EXurSearchDialogException(QStringLiteral("No search query is defined for the search dialog"));
    if (m_countQuery->Text().trimmed().isEmpty() && m_max > 0)
        throw EXurSearchDialogException(QStringLiteral("No count query is defined for the search dialog"));
    TDataSet* search = GetSearchDataSet();
    TDataSet* count = GetCountDataSet();
    // Outside design mode the component's filter handler is installed, with an empty filter text
    // and filtering switched on.
    if (!isDesigning()) {
        search->setProperty("OnFilterRecord", QVariant::fromValue(m_onFilterRecord));
        search->SetFilter(QString());
        search->SetFiltered(true);
    }
    // Both datasets' open events are pointed at this component's Do methods by name, so every
    // query run reports its SQL; this happens in design mode too.
    search->setProperty("BeforeOpen", QVariant::fromValue(TMethod{this, QStringLiteral("DoBeforeExecuteSearchQuery")}));
    search->setProperty("AfterOpen", QVariant::fromValue(TMethod{this, QStringLiteral("DoAfterExecuteSearchQuery")}));
    count->setProperty("BeforeOpen", QVariant::fromValue(TMethod{this, QStringLiteral("DoBeforeExecuteCountQuery")}));
    count->setProperty("AfterOpen", QVariant::fromValue(TMethod{this, QStringLiteral("DoAfterExecuteCountQuery")}));
    // Earlier results are cleared, so a cancelled search leaves ResultFieldExists false for every
    // field.
    m_resultRecord.clear();
    m_resultQuery.clear();

    // Design mode always runs the form modally and never as an MDI child.
    const bool modal = m_searchStyle == ssModal || isDesigning();
    const auto onCreate = [this](TFrmXurSearchDialog* f) { InitializeForm(f); };
    const bool mdiChild = m_searchStyle == ssMDIChild && !isDesigning();
    // A modal window belongs to this call; a modeless one to the application until it frees itself.
    TComponent* owner = modal ? static_cast<TComponent*>(this) : static_cast<TComponent*>(Application());
    TFrmXurSearchDialog* form =
        formFactory() ? formFactory()(owner, mdiChild, onCreate) : new TFrmXurSearchDialog(owner, mdiChild, onCreate);
    m_searchForm = form;
    if (customizeFactory())
        form->PresetCustomizeFormClass = customizeFactory();
    form->OnInitControls = [this](TFrmXurSearchDialog*, const TSearchInitControlsArgs& a) { DoInitControls(a); };
    if (modal) {
        // Free deletes the modal form and clears m_searchForm on every way out of this block, an
        // exception from ShowModal included.
        struct Free {
            QPointer<TFrmXurSearchDialog>& form;
            ~Free()
            {
                delete form.data();
                form = nullptr;
            }
        } freeForm{m_searchForm};
        // On OK the result is copied before DoClose closes the datasets; any other result closes
        // them with no result kept. OnSelect does not fire for a modal search.
        if (form->ShowModal() == ModalResults::mrOk) {
            form->GetResultRecord(m_resultRecord);
            m_resultQuery = form->GetResultQuery();
            DoClose();
            return true;
        }
        DoClose();
        return false;
    }
    // A modeless form reports through these callbacks and Execute returns false at once; the
    // result arrives later through SearchFormSelect.
    form->OnSelectResult = [this](TFrmXurSearchDialog* f) { SearchFormSelect(f); };
    form->OnCloseForm = [this](TFrmXurSearchDialog* f) { SearchFormClose(f); };
    form->Show();
    return false;
}

TFrmXurSearchDialog* TXurSearchDialog::SearchForm() const
{
    // Null when no form is open or once the form has been freed.
    return m_searchForm;
}

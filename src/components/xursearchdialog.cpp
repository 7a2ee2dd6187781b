#include "components/xursearchdialog.h"

#include "components/xursearchdialogintl.h"

using namespace XurSearch;

TXurSearchDialog::TXurSearchDialog(TComponent* AOwner) : TComponent(AOwner)
{
    m_searchQuery = new TStringList(this);
    m_countQuery = new TStringList(this);
    m_fieldList = new TXurSearchDialogFieldList(this);
    m_presetList = new TXurSearchPresetList(this);
    m_dialogCaption = SearchDialogIntl().text(TXurSearchDialogIntl::CaptionDialog);
}

void TXurSearchDialog::SetCriteriaCount(qint32 value)
{
    m_criteriaCount = std::max(1, value);
    if (m_criteriaCount > m_maxCriteria)
        SetMaxCriteria(m_criteriaCount);
}

void TXurSearchDialog::SetMaxCriteria(qint32 value)
{
    m_maxCriteria = std::max(1, value);
    if (m_criteriaCount > m_maxCriteria)
        SetCriteriaCount(m_maxCriteria);
}

void TXurSearchDialog::SetDefaults(TXurSearchDialogDefaults* defaults)
{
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
    const TXurSearchDialogDefaults* d = m_defaults;
    if (!d)
        return;
    const TXurSearchDialogDefaultSet set = m_defaultSet;
    if (set & ddSearchStyle) m_searchStyle = d->m_searchStyle;
    if (set & ddCriteriaCount) SetCriteriaCount(d->m_criteriaCount);
    if (set & ddMaxCriteria) SetMaxCriteria(d->m_maxCriteria);
    if (set & ddMax) m_max = d->m_max;
    if (set & ddCaseFormatUpper) SetCaseFormatUpper(d->m_caseFormatUpper);
    if (set & ddCaseFormatLower) SetCaseFormatLower(d->m_caseFormatLower);
    if (set & ddRegistryPath) m_registryPath = d->m_registryPath;
    if (set & ddDialogCaption) m_dialogCaption = d->m_dialogCaption;
    if (set & ddDialogWidth) m_dialogWidth = d->m_dialogWidth;
    if (set & ddDialogHeight) m_dialogHeight = d->m_dialogHeight;
    if (set & ddStore) m_store = d->m_store;
    if (set & ddCompareFormatDate) m_compareFormatDate = d->m_compareFormatDate;
    if (set & ddCompareFormatTime) m_compareFormatTime = d->m_compareFormatTime;
    if (set & ddCompareFormatDateTime) m_compareFormatDateTime = d->m_compareFormatDateTime;
    if (set & ddQuotedDateTime) m_quotedDateTime = d->m_quotedDateTime;
    if (set & ddQuoteChar) m_quoteChar = d->m_quoteChar;
    if (set & ddDecimalChar) m_decimalChar = d->m_decimalChar;
    if (set & ddTrueExpression) m_trueExpression = d->m_trueExpression;
    if (set & ddStartOpen) m_startOpen = d->m_startOpen;
    if (set & ddIgnoreEmptyValues) m_ignoreEmptyValues = d->m_ignoreEmptyValues;
    if (set & ddShowPresets) m_showPresets = d->m_showPresets;
    if (set & ddShowPresetsCustomization) m_showPresetsCustomization = d->m_showPresetsCustomization;
    if (set & ddShowHint) m_showHint = d->m_showHint;
    if (set & ddClearValueOnFieldChange) m_clearValueOnFieldChange = d->m_clearValueOnFieldChange;
}

void TXurSearchDialog::Notification(TComponent* component, Operation operation)
{
    TComponent::Notification(component, operation);
    if (operation == Operation::Remove && component == m_defaults)
        SetDefaults(nullptr);
}

/*
 * Holds the English default for every search-dialog text and links the process-wide text object
 * with components that carry translations. The text object fills itself from kTexts by index. A
 * TXurSearchDialogInternational component copies the object's current texts into its own
 * properties by name when it is created. On activation it writes them back in table order. Because
 * kTexts supplies both the defaults and the property names, its order must match the Text
 * enumeration.
 */
#include "components/xursearchdialogintl.h"

#include <QVariant>

#include <memory>

namespace {
// name is the property name on the international component and text is the default value, both
// looked up by Text index.
struct TextDefault {
    const char* name;
    const char* text;
};
// In table order; the texts are the English defaults.
constexpr TextDefault kTexts[] = {
    {"CaptionDialog", "Search"},
    {"LabelField", "Field:"},
    {"LabelComparison", "Comparison:"},
    {"LabelValue", "Value:"},
    {"LabelOperator", "Operator:"},
    {"ButtonMore", "More"},
    {"ButtonLess", "Less"},
    {"ButtonSearch", "Search"},
    {"ButtonOK", "OK"},
    {"ButtonCancel", "Cancel"},
    {"ButtonSelect", "Select"},
    {"ButtonClose", "Close"},
    {"ButtonCustomize", "Customize..."},
    {"HintField", "Select field to search by"},
    {"HintComparison", "Select how to compare field content with value"},
    {"HintValue", "Enter value to search for"},
    {"HintOperator", "Select how to combine with other criteria"},
    {"HintMore", "Add search criteria"},
    {"HintLess", "Remove search criteria"},
    {"HintSearch", "Search (press enter when in value box)"},
    {"HintCustomize", "Customize predefined search criteria list"},
    {"HintPreset", "Select predefined search criteria"},
    {"ErrorInvalidDateTimeFormula", "Invalid datetime formula value"},
    {"ErrorInvalidDate", "Invalid date"},
    {"ErrorInvalidTime", "Invalid time"},
    {"ErrorInvalidDateTime", "Invalid date/time"},
    {"ErrorInvalidNumber", "Invalid number"},
    {"MessageTooManyRecords",
     "The nr of result records %0:d exceeds the maximum of %1:d. Use more specific search criteria."},
    {"DateTimeValueNow", "NOW"},
    {"DateTimeValueSecond", "SECOND"},
    {"DateTimeValueMinute", "MINUTE"},
    {"DateTimeValueHour", "HOUR"},
    {"DateTimeValueDay", "DAY"},
    {"DateTimeValueWeek", "WEEK"},
    {"DateTimeValueMonth", "MONTH"},
    {"DateTimeValueQuarter", "QUARTER"},
    {"DateTimeValueHalfYear", "HALFYEAR"},
    {"DateTimeValueYear", "YEAR"},
    {"DateTimeValueRSecond", "RSECOND"},
    {"DateTimeValueRMinute", "RMINUTE"},
    {"DateTimeValueRHour", "RHOUR"},
    {"DateTimeValueRDay", "RDAY"},
    {"DateTimeValueRWeek", "RWEEK"},
    {"DateTimeValueRMonth", "RMONTH"},
    {"DateTimeValueRQuarter", "RQUARTER"},
    {"DateTimeValueRYear", "RYEAR"},
    {"ComparisonBeginsWith", "starts with"},
    {"ComparisonNotBeginsWith", "does not start with"},
    {"ComparisonContains", "contains"},
    {"ComparisonNotContains", "does not contain"},
    {"ComparisonEndsWith", "ends with"},
    {"ComparisonNotEndsWith", "does not end with"},
    {"ComparisonEmpty", "is empty"},
    {"ComparisonNotEmpty", "is not empty"},
    {"OperatorAnd", "and"},
    {"OperatorOr", "or"},
    {"OperatorAndAll", "and all"},
    {"OperatorOrAll", "or all"},
    {"CustomPresetAdd", "Store current search criteria"},
    {"CustomPresetRemove", "Remove selected predefined search"},
    {"CustomPresetDescription", "Description:"},
    {"CustomPresetShortcut", "Shortcut key:"},
    {"CustomPresetCustomized", "Customized:"},
    {"CustomPresetCaption", "Customize"},
    {"CustomPresetErrorDescriptionEmpty", "Description must have a value"},
    {"CustomPresetErrorDescriptionInUse", "Description is already in use"},
    {"CustomPresetErrorShortcutInUse", "Shortcut is already in use"},
};
// Catches an entry added or removed without the enumeration changing; two entries swapped in order
// still compile.
static_assert(std::size(kTexts) == TXurSearchDialogIntl::TextCount);
}

TXurSearchDialogIntl::TXurSearchDialogIntl()
{
    // The defaults are loaded without a virtual call: the object is not complete yet.
    TXurSearchDialogIntl::LoadDefaults();
}

void TXurSearchDialogIntl::LoadDefaults()
{
    // With both arrays sized TextCount, every index here is in range for at().
    for (int i = 0; i < TextCount; ++i)
        m_texts.at(i) = QString::fromUtf8(kTexts[i].text);
}

const char* TXurSearchDialogIntl::textName(Text id)
{
    // No range check here: id must be below TextCount, since TextCount itself would index past the
    // table.
    return kTexts[id].name;
}

TXurSearchDialogIntl& SearchDialogIntl()
{
    // Constructed once on the first call and destroyed at program exit; every later call returns
    // the same object.
    static std::unique_ptr<TXurSearchDialogIntl> instance = std::make_unique<TXurSearchDialogIntl>();
    return *instance;
}

TXurSearchDialogInternational::TXurSearchDialogInternational(TComponent* AOwner) : TComponent(AOwner)
{
    // Takes whatever the text object holds now, so a component created after another was activated
    // starts with that one's translations, not the English defaults.
    for (int i = 0; i < TXurSearchDialogIntl::TextCount; ++i) {
        const auto id = TXurSearchDialogIntl::Text(i);
        setText(id, SearchDialogIntl().text(id));
    }
}

QString TXurSearchDialogInternational::text(TXurSearchDialogIntl::Text id) const
{
    // Goes through the property system by name, so every name in kTexts must match a Q_PROPERTY of
    // this class for the member to be read.
    return property(TXurSearchDialogIntl::textName(id)).toString();
}

void TXurSearchDialogInternational::setText(TXurSearchDialogIntl::Text id, const QString& value)
{
    setProperty(TXurSearchDialogIntl::textName(id), value);
}

void TXurSearchDialogInternational::SetActive(bool value)
{
    // Deactivating only clears the flag; texts already applied remain in the text object.
    m_active = value;
    if (value)
        ApplyTexts();
}

void TXurSearchDialogInternational::ApplyTexts()
{
    for (int i = 0; i < TXurSearchDialogIntl::TextCount; ++i) {
        const auto id = TXurSearchDialogIntl::Text(i);
        // Overwrites every entry, including ones this component never changed, with the values it
        // captured at construction or was given since.
        SearchDialogIntl().setText(id, text(id));
    }
}

void TXurSearchDialogInternational::RestoreDefaults()
{
    // Only the shared text object is reset; this component keeps its own texts, so setting Active
    // again reapplies them.
    SearchDialogIntl().LoadDefaults();
}

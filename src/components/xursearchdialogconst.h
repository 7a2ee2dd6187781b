#pragma once

#include "components/xursearchdialogtypes.h"
#include "platform/db/dbtypes.h"

#include <QString>

#include <array>
#include <stdexcept>

// The error the search dialog family raises for anything a user or a designer setting can cause
// (an invalid value, date or case setting). The message is meant for the user.
class EXurSearchDialogException : public std::runtime_error
{
public:
    explicit EXurSearchDialogException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One bit per TSearchComparison member (bit n for member n), as stored in the field-type table.
using TSearchComparisonSet = quint32;
constexpr TSearchComparisonSet comparisonBit(XurSearch::TSearchComparison c)
{
    return 1u << unsigned(c);
}

// The comparisons a field type offers and the one preselected for it.
struct TFieldTypeComparison {
    quint8 FieldType;
    TSearchComparisonSet Comparisons;
    quint8 DefaultComparison;
};

// Condition templates. "%s" stands for the value (comparisons) or the field expression (emptiness);
// a double quote stands for the dialog's quote character and is replaced before use.
extern const std::array<QString, 20> ComparisonConditions;
extern const std::array<QString, 3> EmptyConditions;
extern const std::array<QString, 3> NotEmptyConditions;
extern const std::array<QString, 4> SqlOperators;
// One record for each field type from ftUnknown to ftFMTBcd, in type order.
extern const std::array<TFieldTypeComparison, 38> FieldTypeComparisons;

// The comparisons offered for a field type; none for types past the table.
TSearchComparisonSet ComparisonsOfFieldType(Db::TFieldType fieldType);
// The comparison preselected for a field type; scEqual for types past the table.
XurSearch::TSearchComparison DefaultComparisonOfFieldType(Db::TFieldType fieldType);

// The text of a comparison or an operator in the criteria boxes (from the process's text object).
// A value outside the enumeration raises std::invalid_argument ("Unknown SearchComparison",
// "Unknown SearchOperator").
QString SearchComparisonText(int comparison);
QString SearchOperatorText(int op);

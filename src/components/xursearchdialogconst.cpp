/*
 * Holds the fixed tables the search dialog uses to turn criteria into SQL and to offer comparisons
 * per field type: value templates per comparison, emptiness templates, SQL joining words, and a
 * table of allowed comparisons with a default per field type. ComparisonsOfFieldType and
 * DefaultComparisonOfFieldType read that table, with fallbacks for types it lacks.
 * SearchComparisonText and SearchOperatorText give the label shown for a comparison or operator,
 * taking word labels from the localised texts.
 */
#include "components/xursearchdialogconst.h"

#include "components/xursearchdialogintl.h"

using namespace XurSearch;

// Each template takes the value at %s, and %% gives a literal percent sign, so "LIKE \"%s%%\""
// with the value ab gives LIKE "ab%". The last two entries are labels rather than SQL, because
// emptiness is built from EmptyConditions and NotEmptyConditions.
const std::array<QString, 20> ComparisonConditions = {QStringLiteral("< %s"),
                                                      QStringLiteral("<= %s"),
                                                      QStringLiteral("= %s"),
                                                      QStringLiteral("> %s"),
                                                      QStringLiteral(">= %s"),
                                                      QStringLiteral("<> %s"),
                                                      QStringLiteral("LIKE \"%s%%\""),
                                                      QStringLiteral("NOT LIKE \"%s%%\""),
                                                      QStringLiteral("LIKE \"%%%s%%\""),
                                                      QStringLiteral("NOT LIKE \"%%%s%%\""),
                                                      QStringLiteral("LIKE \"%%%s\""),
                                                      QStringLiteral("NOT LIKE \"%%%s\""),
                                                      QStringLiteral("< \"%s\""),
                                                      QStringLiteral("<= \"%s\""),
                                                      QStringLiteral("= \"%s\""),
                                                      QStringLiteral("> \"%s\""),
                                                      QStringLiteral(">= \"%s\""),
                                                      QStringLiteral("<> \"%s\""),
                                                      QStringLiteral("<determined by field empty operation setting>"),
                                                      QStringLiteral("<determined by field empty operation setting>")};

// The three variants test null only, the empty string only, or either; the third takes the field
// name twice, as in (NAME IS NULL) OR (NAME = "").
const std::array<QString, 3> EmptyConditions = {QStringLiteral("%s IS NULL"), QStringLiteral("%s = \"\""),
                                                QStringLiteral("(%s IS NULL) OR (%s = \"\")")};

const std::array<QString, 3> NotEmptyConditions = {QStringLiteral("%s IS NOT NULL"), QStringLiteral("%s <> \"\""),
                                                   QStringLiteral("(%s IS NOT NULL) AND (%s <> \"\")")};

// The third and fourth entries repeat AND and OR, so those operators join conditions with the same
// SQL word as the first two.
const std::array<QString, 4> SqlOperators = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("AND"),
                                             QStringLiteral("OR")};

namespace {

// Sets one bit for each comparison from `from` to `to` inclusive, so the comparisons between them
// must be consecutive values and each value must fit the width of TSearchComparisonSet; from 0 to
// 2 gives binary 111.
constexpr TSearchComparisonSet range(TSearchComparison from, TSearchComparison to)
{
    TSearchComparisonSet set = 0;
    for (int c = from; c <= to; ++c)
        set |= 1u << unsigned(c);
    return set;
}

constexpr TSearchComparisonSet kEmptiness = comparisonBit(scEmpty) | comparisonBit(scNotEmpty);
// Number and date types get every comparison from scLess to scNotEqual, while text types get those
// from scBeginsWith to scGreaterEqualString; all of them also get the emptiness tests.
constexpr TSearchComparisonSet kOrdered = range(scLess, scNotEqual) | kEmptiness;
constexpr TSearchComparisonSet kText = range(scBeginsWith, scGreaterEqualString) | kEmptiness;
constexpr TSearchComparisonSet kBoolean = comparisonBit(scEqual) | comparisonBit(scNotEqual) | kEmptiness;

// Fills one record per field-type value 0 to 37, stored at its own index. Types the switch does
// not name keep an empty comparison set, so they offer no comparisons.
constexpr std::array<TFieldTypeComparison, 38> buildTable()
{
    std::array<TFieldTypeComparison, 38> table{};
    for (int t = 0; t < 38; ++t) {
        // The fields are the field type, the allowed comparisons (none yet) and the default
        // comparison.
        TFieldTypeComparison rec{quint8(t), 0, quint8(scEqual)};
        switch (Db::TFieldType(t)) {
        case Db::ftSmallint:
        case Db::ftInteger:
        case Db::ftWord:
        case Db::ftFloat:
        case Db::ftCurrency:
        case Db::ftBCD:
        case Db::ftDate:
        case Db::ftTime:
        case Db::ftDateTime:
        case Db::ftAutoInc:
        case Db::ftLargeint:
        case Db::ftTimeStamp:
            rec.Comparisons = kOrdered;
            break;
        case Db::ftString:
        case Db::ftMemo:
        case Db::ftFmtMemo:
        case Db::ftFixedChar:
        case Db::ftWideString:
            rec.Comparisons = kText;
            // Only text types change the default, to begins-with; the other listed types keep
            // scEqual.
            rec.DefaultComparison = quint8(scBeginsWith);
            break;
        case Db::ftBoolean:
            rec.Comparisons = kBoolean;
            break;
        default:
            break;
        }
        table[t] = rec;
    }
    return table;
}

} // namespace

const std::array<TFieldTypeComparison, 38> FieldTypeComparisons = buildTable();

// Scans by FieldType rather than indexing, so a type outside 0 to 37 gives an empty set instead of
// reading past the table.
TSearchComparisonSet ComparisonsOfFieldType(Db::TFieldType fieldType)
{
    for (const auto& rec : FieldTypeComparisons)
        if (rec.FieldType == fieldType)
            return rec.Comparisons;
    return 0;
}

// Uses the same scan; a type that is not found falls back to scEqual.
TSearchComparison DefaultComparisonOfFieldType(Db::TFieldType fieldType)
{
    for (const auto& rec : FieldTypeComparisons)
        if (rec.FieldType == fieldType)
            return TSearchComparison(rec.DefaultComparison);
    return scEqual;
}

// A comparison and its string counterpart share one symbol, such as scLess and scLessString both
// giving "<". Any value without a case throws std::invalid_argument.
QString SearchComparisonText(int comparison)
{
    using T = TXurSearchDialogIntl;
    const TXurSearchDialogIntl& texts = SearchDialogIntl();
    switch (comparison) {
    case scLess:
    case scLessString:
        return QStringLiteral("<");
    case scLessEqual:
    case scLessEqualString:
        return QStringLiteral("<=");
    case scEqual:
    case scEqualString:
        return QStringLiteral("=");
    case scGreater:
    case scGreaterString:
        return QStringLiteral(">");
    case scGreaterEqual:
    case scGreaterEqualString:
        return QStringLiteral(">=");
    case scNotEqual:
    case scNotEqualString:
        return QStringLiteral("<>");
    case scBeginsWith:
        return texts.text(T::ComparisonBeginsWith);
    case scNotBeginsWith:
        return texts.text(T::ComparisonNotBeginsWith);
    case scContains:
        return texts.text(T::ComparisonContains);
    case scNotContains:
        return texts.text(T::ComparisonNotContains);
    case scEndsWith:
        return texts.text(T::ComparisonEndsWith);
    case scNotEndsWith:
        return texts.text(T::ComparisonNotEndsWith);
    case scEmpty:
        return texts.text(T::ComparisonEmpty);
    case scNotEmpty:
        return texts.text(T::ComparisonNotEmpty);
    }
    throw std::invalid_argument("Unknown SearchComparison");
}

// Each of the four operators gets its label from the localised texts; any other value throws
// std::invalid_argument.
QString SearchOperatorText(int op)
{
    using T = TXurSearchDialogIntl;
    const TXurSearchDialogIntl& texts = SearchDialogIntl();
    switch (op) {
    case soAnd:
        return texts.text(T::OperatorAnd);
    case soOr:
        return texts.text(T::OperatorOr);
    case soAndAll:
        return texts.text(T::OperatorAndAll);
    case soOrAll:
        return texts.text(T::OperatorOrAll);
    }
    throw std::invalid_argument("Unknown SearchOperator");
}

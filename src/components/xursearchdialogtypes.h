#pragma once

#include "platform/base/collection.h"
#include "platform/db/dbtypes.h"

#include <QFlags>
#include <QObject>

// Enumerations of the search dialog family as report streams store them.
namespace XurSearch {
Q_NAMESPACE

enum TSearchComparison {
    scLess, scLessEqual, scEqual, scGreater, scGreaterEqual, scNotEqual, scBeginsWith, scNotBeginsWith,
    scContains, scNotContains, scEndsWith, scNotEndsWith, scLessString, scLessEqualString, scEqualString,
    scGreaterString, scGreaterEqualString, scNotEqualString, scEmpty, scNotEmpty
};
Q_ENUM_NS(TSearchComparison)
enum TSearchOperator { soAnd, soOr, soAndAll, soOrAll };
Q_ENUM_NS(TSearchOperator)
enum TSearchEmptyOperation { eoNull, eoEmptyString, eoBoth };
Q_ENUM_NS(TSearchEmptyOperation)
enum TSearchCase { scMixed, scUpper, scLower };
Q_ENUM_NS(TSearchCase)
// How the search window is shown: modal, modeless, or as a child of the MDI frame.
enum TSearchStyle { ssModal, ssNormal, ssMDIChild };
Q_ENUM_NS(TSearchStyle)
// What of the last search is kept between runs.
enum TXurSearchDialogStore { dsNone, dsFields, dsFieldsAndValues };
Q_ENUM_NS(TXurSearchDialogStore)
enum THelpType { htKeyword, htContext };
Q_ENUM_NS(THelpType)

// The settings a dialog may take from a defaults component, one bit each in this order.
enum TXurSearchDialogDefault {
    ddSearchStyle = 1 << 0, ddCriteriaCount = 1 << 1, ddMaxCriteria = 1 << 2, ddMax = 1 << 3,
    ddCaseFormatUpper = 1 << 4, ddCaseFormatLower = 1 << 5, ddRegistryPath = 1 << 6, ddDialogCaption = 1 << 7,
    ddDialogWidth = 1 << 8, ddDialogHeight = 1 << 9, ddStore = 1 << 10, ddCompareFormatDate = 1 << 11,
    ddCompareFormatTime = 1 << 12, ddCompareFormatDateTime = 1 << 13, ddQuotedDateTime = 1 << 14,
    ddQuoteChar = 1 << 15, ddDecimalChar = 1 << 16, ddTrueExpression = 1 << 17, ddStartOpen = 1 << 18,
    ddIgnoreEmptyValues = 1 << 19, ddShowPresets = 1 << 20, ddClearValueOnFieldChange = 1 << 21,
    ddShowPresetsCustomization = 1 << 22, ddShowHint = 1 << 23
};
Q_DECLARE_FLAGS(TXurSearchDialogDefaultSet, TXurSearchDialogDefault)
Q_FLAG_NS(TXurSearchDialogDefaultSet)
inline constexpr int kAllDefaults = (1 << 24) - 1;
}
Q_DECLARE_OPERATORS_FOR_FLAGS(XurSearch::TXurSearchDialogDefaultSet)

// One column of the search result, and possibly a field the user can search by.
class TXurSearchDialogField : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName MEMBER m_fieldName)
    Q_PROPERTY(QString WhereSyntax MEMBER m_whereSyntax)
    Q_PROPERTY(QString DisplayLabel MEMBER m_displayLabel)
    Q_PROPERTY(QString DisplayFormat MEMBER m_displayFormat)
    Q_PROPERTY(qint32 DisplayWidth MEMBER m_displayWidth)
    Q_PROPERTY(qint32 DisplayColumnWidth MEMBER m_displayColumnWidth)
    Q_PROPERTY(Db::TFieldType FieldType MEMBER m_fieldType)
    Q_PROPERTY(bool Search MEMBER m_search)
    Q_PROPERTY(XurSearch::TSearchEmptyOperation EmptyOperation MEMBER m_emptyOperation)
    Q_PROPERTY(XurSearch::TSearchComparison DefaultComparison MEMBER m_defaultComparison)
    Q_PROPERTY(XurSearch::TSearchCase SearchCase MEMBER m_searchCase)

public:
    Q_INVOKABLE explicit TXurSearchDialogField(TCollection* collection = nullptr);

    QString fieldName() const { return m_fieldName; }
    QString DisplayName() const override { return m_fieldName.isEmpty() ? ClassName() : m_fieldName; }

private:
    QString m_fieldName;
    QString m_whereSyntax;
    QString m_displayLabel;
    QString m_displayFormat;
    qint32 m_displayWidth = 0;
    qint32 m_displayColumnWidth = 0;
    Db::TFieldType m_fieldType = Db::ftUnknown;
    bool m_search = true;
    XurSearch::TSearchEmptyOperation m_emptyOperation = XurSearch::eoNull;
    XurSearch::TSearchComparison m_defaultComparison = XurSearch::scEqual;
    XurSearch::TSearchCase m_searchCase = XurSearch::scMixed;
};

// The result columns and searchable fields of a search dialog, in column order.
class TXurSearchDialogFieldList : public TCollection
{
    Q_OBJECT

public:
    explicit TXurSearchDialogFieldList(QObject* owner);
    // The first item with that field name, compared without regard to case; -1 when none.
    int IndexOfField(const QString& fieldName) const;
};

// One line of a predefined search.
class TXurSearchDialogCriterium : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName MEMBER m_fieldName)
    Q_PROPERTY(XurSearch::TSearchComparison Comparison MEMBER m_comparison)
    Q_PROPERTY(QString Value MEMBER m_value)
    Q_PROPERTY(XurSearch::TSearchOperator Operator MEMBER m_operator)

public:
    Q_INVOKABLE explicit TXurSearchDialogCriterium(TCollection* collection = nullptr);

private:
    QString m_fieldName;
    XurSearch::TSearchComparison m_comparison = XurSearch::scLess;
    QString m_value;
    XurSearch::TSearchOperator m_operator = XurSearch::soAnd;
};

// The lines of a predefined search; InitialFocusItemIndex is the line whose value gets the focus.
class TXurSearchPresetCriteria : public TCollection
{
    Q_OBJECT
    Q_PROPERTY(qint32 InitialFocusItemIndex MEMBER m_initialFocusItemIndex)

public:
    explicit TXurSearchPresetCriteria(QObject* owner);

private:
    qint32 m_initialFocusItemIndex = -1;
};

// A predefined search: its description, its shortcut key and its lines.
class TXurSearchPresetItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(qint32 ShortCut MEMBER m_shortCut)
    Q_PROPERTY(TXurSearchPresetCriteria* Criteria READ Criteria WRITE SetCriteria)

public:
    Q_INVOKABLE explicit TXurSearchPresetItem(TCollection* collection = nullptr);

    TXurSearchPresetCriteria* Criteria() const { return m_criteria; }
    void SetCriteria(TXurSearchPresetCriteria* criteria);
    // Saved by the user (kept in the registry, not in the report).
    bool isCustomized() const { return m_customized; }
    void setCustomized(bool on) { m_customized = on; }

private:
    QString m_name;
    qint32 m_shortCut = 0;
    TXurSearchPresetCriteria* m_criteria;
    bool m_customized = false;
};

// The predefined searches of a search dialog.
class TXurSearchPresetList : public TCollection
{
    Q_OBJECT

public:
    explicit TXurSearchPresetList(QObject* owner);
};

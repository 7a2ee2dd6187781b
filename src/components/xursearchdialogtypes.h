#pragma once

#include "platform/base/collection.h"
#include "platform/db/dbtypes.h"

#include <QFlags>
#include <QObject>
#include <QPointer>

// Enumerations of the search dialog family as report streams store them.
namespace XurSearch {
Q_NAMESPACE

enum TSearchComparison {
    scLess,
    scLessEqual,
    scEqual,
    scGreater,
    scGreaterEqual,
    scNotEqual,
    scBeginsWith,
    scNotBeginsWith,
    scContains,
    scNotContains,
    scEndsWith,
    scNotEndsWith,
    scLessString,
    scLessEqualString,
    scEqualString,
    scGreaterString,
    scGreaterEqualString,
    scNotEqualString,
    scEmpty,
    scNotEmpty
};
Q_ENUM_NS(TSearchComparison)
enum TSearchOperator {
    soAnd,
    soOr,
    soAndAll,
    soOrAll
};
Q_ENUM_NS(TSearchOperator)
enum TSearchEmptyOperation {
    eoNull,
    eoEmptyString,
    eoBoth
};
Q_ENUM_NS(TSearchEmptyOperation)
enum TSearchCase {
    scMixed,
    scUpper,
    scLower
};
Q_ENUM_NS(TSearchCase)
// How the search window is shown: modal, modeless, or as a child of the MDI frame.
enum TSearchStyle {
    ssModal,
    ssNormal,
    ssMDIChild
};
Q_ENUM_NS(TSearchStyle)
// What of the last search is kept between runs.
enum TXurSearchDialogStore {
    dsNone,
    dsFields,
    dsFieldsAndValues
};
Q_ENUM_NS(TXurSearchDialogStore)
enum THelpType {
    htKeyword,
    htContext
};
Q_ENUM_NS(THelpType)

// The settings a dialog may take from a defaults component, one bit each in this order.
enum TXurSearchDialogDefault {
    ddSearchStyle = 1 << 0,
    ddCriteriaCount = 1 << 1,
    ddMaxCriteria = 1 << 2,
    ddMax = 1 << 3,
    ddCaseFormatUpper = 1 << 4,
    ddCaseFormatLower = 1 << 5,
    ddRegistryPath = 1 << 6,
    ddDialogCaption = 1 << 7,
    ddDialogWidth = 1 << 8,
    ddDialogHeight = 1 << 9,
    ddStore = 1 << 10,
    ddCompareFormatDate = 1 << 11,
    ddCompareFormatTime = 1 << 12,
    ddCompareFormatDateTime = 1 << 13,
    ddQuotedDateTime = 1 << 14,
    ddQuoteChar = 1 << 15,
    ddDecimalChar = 1 << 16,
    ddTrueExpression = 1 << 17,
    ddStartOpen = 1 << 18,
    ddIgnoreEmptyValues = 1 << 19,
    ddShowPresets = 1 << 20,
    ddClearValueOnFieldChange = 1 << 21,
    ddShowPresetsCustomization = 1 << 22,
    ddShowHint = 1 << 23
};
Q_DECLARE_FLAGS(TXurSearchDialogDefaultSet, TXurSearchDialogDefault)
Q_FLAG_NS(TXurSearchDialogDefaultSet)
inline constexpr int kAllDefaults = (1 << 24) - 1;
}
Q_DECLARE_OPERATORS_FOR_FLAGS(XurSearch::TXurSearchDialogDefaultSet)

// One field of the row the user picked: its name, its value as text and whether it is null.
struct TXurSearchDialogResultField {
    QString FieldName;
    QString Value;
    bool IsNull = true;
};
using TXurSearchDialogResultRecord = QList<TXurSearchDialogResultField>;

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
    // Copies the settings from another field item (any other source raises).
    void Assign(const TPersistent* source) override;

    // Typed access for the code that works with the list.
    QString whereSyntax() const { return m_whereSyntax; }
    QString displayLabel() const { return m_displayLabel; }
    QString displayFormat() const { return m_displayFormat; }
    qint32 displayWidth() const { return m_displayWidth; }
    qint32 displayColumnWidth() const { return m_displayColumnWidth; }
    Db::TFieldType fieldType() const { return m_fieldType; }
    bool search() const { return m_search; }
    XurSearch::TSearchEmptyOperation emptyOperation() const { return m_emptyOperation; }
    XurSearch::TSearchComparison defaultComparison() const { return m_defaultComparison; }
    XurSearch::TSearchCase searchCase() const { return m_searchCase; }
    void setFieldName(const QString& v) { m_fieldName = v; }
    void setWhereSyntax(const QString& v) { m_whereSyntax = v; }
    void setDisplayLabel(const QString& v) { m_displayLabel = v; }
    void setDisplayFormat(const QString& v) { m_displayFormat = v; }
    void setDisplayWidth(qint32 v) { m_displayWidth = v; }
    void setDisplayColumnWidth(qint32 v) { m_displayColumnWidth = v; }
    void setFieldType(Db::TFieldType v) { m_fieldType = v; }
    void setSearch(bool v) { m_search = v; }
    void setEmptyOperation(XurSearch::TSearchEmptyOperation v) { m_emptyOperation = v; }
    void setDefaultComparison(XurSearch::TSearchComparison v) { m_defaultComparison = v; }
    void setSearchCase(XurSearch::TSearchCase v) { m_searchCase = v; }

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
    TXurSearchDialogField* Item(int index) const { return static_cast<TXurSearchDialogField*>(Items(index)); }
    void SetItem(int index, const TXurSearchDialogField* field) { Items(index)->Assign(field); }
    // A new field with the defaults (scripts set its properties).
    Q_INVOKABLE TXurSearchDialogField* Add() { return static_cast<TXurSearchDialogField*>(TCollection::Add()); }
    // Adds an item with these settings (EmptyOperation stays eoNull); a name already in the list,
    // in any case, raises "Duplicate searchdialog field".
    TXurSearchDialogField* AddField(const QString& fieldName, const QString& whereSyntax, const QString& displayLabel,
                                    qint32 displayWidth, const QString& displayFormat, qint32 displayColumnWidth,
                                    Db::TFieldType fieldType, bool search,
                                    XurSearch::TSearchComparison defaultComparison, XurSearch::TSearchCase searchCase);
    // Removes the item of that name; raises "Item with fieldname %s not found" when there is none.
    void DeleteField(const QString& fieldName);
    // The first item with that field name, compared without regard to case; -1 when none.
    int IndexOfField(const QString& fieldName) const;
    TXurSearchDialogField* FindField(const QString& fieldName) const;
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
    void Assign(const TPersistent* source) override;

    QString fieldName() const { return m_fieldName; }
    XurSearch::TSearchComparison comparison() const { return m_comparison; }
    QString value() const { return m_value; }
    XurSearch::TSearchOperator joinOperator() const { return m_operator; }
    void setFieldName(const QString& v) { m_fieldName = v; }
    void setComparison(XurSearch::TSearchComparison v) { m_comparison = v; }
    void setValue(const QString& v) { m_value = v; }
    void setJoinOperator(XurSearch::TSearchOperator v) { m_operator = v; }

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
    TXurSearchDialogCriterium* Item(int index) const { return static_cast<TXurSearchDialogCriterium*>(Items(index)); }
    void SetItem(int index, const TXurSearchDialogCriterium* c) { Items(index)->Assign(c); }
    // Adds a criterium (no check for duplicates).
    TXurSearchDialogCriterium* AddCriterium(const QString& fieldName, XurSearch::TSearchComparison comparison,
                                            const QString& value, XurSearch::TSearchOperator op);
    // Removes the first criterium on that field; raises "Item with fieldname %s not found".
    void DeleteCriterium(const QString& fieldName);
    int IndexOfCriterium(const QString& fieldName) const;
    TXurSearchDialogCriterium* FindCriterium(const QString& fieldName) const;
    qint32 initialFocusItemIndex() const { return m_initialFocusItemIndex; }
    void setInitialFocusItemIndex(qint32 v) { m_initialFocusItemIndex = v; }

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
    // Copies name, shortcut, criteria and their InitialFocusItemIndex; neither the shortcut's
    // action nor the Customized mark.
    void Assign(const TPersistent* source) override;
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    qint32 shortCut() const { return m_shortCut; }
    void setShortCut(qint32 v) { m_shortCut = v; }
    // The action the search window made for the shortcut (owned by the window).
    QObject* shortCutAction() const { return m_shortCutAction; }
    void setShortCutAction(QObject* action) { m_shortCutAction = action; }
    // Saved by the user (kept in the registry, not in the report).
    bool isCustomized() const { return m_customized; }
    void setCustomized(bool on) { m_customized = on; }

private:
    QString m_name;
    qint32 m_shortCut = 0;
    TXurSearchPresetCriteria* m_criteria;
    QPointer<QObject> m_shortCutAction;
    bool m_customized = false;
};

// The predefined searches of a search dialog.
class TXurSearchPresetList : public TCollection
{
    Q_OBJECT

public:
    explicit TXurSearchPresetList(QObject* owner);
    TXurSearchPresetItem* Item(int index) const { return static_cast<TXurSearchPresetItem*>(Items(index)); }
    void SetItem(int index, const TXurSearchPresetItem* p) { Items(index)->Assign(p); }
    // Adds a preset with a copy of Criteria (the caller keeps Criteria).
    TXurSearchPresetItem* AddPreset(const QString& name, qint32 shortCut, const TXurSearchPresetCriteria* criteria);
};

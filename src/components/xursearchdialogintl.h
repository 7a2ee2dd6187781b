/*
 * Declares the process-wide store of search-dialog texts and the component that fills it.
 * TXurSearchDialogIntl keeps one string per Text value in an array indexed by the enumeration, and
 * SearchDialogIntl returns its single instance. TXurSearchDialogInternational mirrors every text
 * as a string property of the same name, so a report stream can carry translations. Its text and
 * setText reach those members by name through the property system. Each activation overwrites the
 * whole store, so for texts read afterwards the most recent activation wins.
 */
#pragma once

#include "platform/base/component.h"

#include <QString>

#include <array>

// The texts the search dialog family shows and parses (captions, labels, hints, error messages,
// formula keywords, comparison and operator names). One object holds them for the whole process,
// so that one component on a report translates every search window created afterwards. The
// defaults are English.
class TXurSearchDialogIntl
{
public:
    // Each value is an index into the text array and into the default table; a new text goes in
    // both at the same position, before TextCount.
    enum Text {
        CaptionDialog,
        LabelField,
        LabelComparison,
        LabelValue,
        LabelOperator,
        ButtonMore,
        ButtonLess,
        ButtonSearch,
        ButtonOK,
        ButtonCancel,
        ButtonSelect,
        ButtonClose,
        ButtonCustomize,
        HintField,
        HintComparison,
        HintValue,
        HintOperator,
        HintMore,
        HintLess,
        HintSearch,
        HintCustomize,
        HintPreset,
        // Messages for a user value that cannot be read as a date-time formula, date, time,
        // date-time or number.
        ErrorInvalidDateTimeFormula,
        ErrorInvalidDate,
        ErrorInvalidTime,
        ErrorInvalidDateTime,
        ErrorInvalidNumber,
        // The default text uses two placeholders, numbered 0 and 1, for the record count and the
        // maximum.
        MessageTooManyRecords,
        // Keywords of date-time value formulas; the R-prefixed set has no counterpart for
        // HalfYear.
        DateTimeValueNow,
        DateTimeValueSecond,
        DateTimeValueMinute,
        DateTimeValueHour,
        DateTimeValueDay,
        DateTimeValueWeek,
        DateTimeValueMonth,
        DateTimeValueQuarter,
        DateTimeValueHalfYear,
        DateTimeValueYear,
        DateTimeValueRSecond,
        DateTimeValueRMinute,
        DateTimeValueRHour,
        DateTimeValueRDay,
        DateTimeValueRWeek,
        DateTimeValueRMonth,
        DateTimeValueRQuarter,
        DateTimeValueRYear,
        // Only the string, emptiness and pattern comparisons have names here; the less, equal and
        // greater comparisons have no entry.
        ComparisonBeginsWith,
        ComparisonNotBeginsWith,
        ComparisonContains,
        ComparisonNotContains,
        ComparisonEndsWith,
        ComparisonNotEndsWith,
        ComparisonEmpty,
        ComparisonNotEmpty,
        // One name for each TSearchOperator, in the same order as that enumeration.
        OperatorAnd,
        OperatorOr,
        OperatorAndAll,
        OperatorOrAll,
        // Texts of the preset customization window, ending with its three validation messages.
        CustomPresetAdd,
        CustomPresetRemove,
        CustomPresetDescription,
        CustomPresetShortcut,
        CustomPresetCustomized,
        CustomPresetCaption,
        CustomPresetErrorDescriptionEmpty,
        CustomPresetErrorDescriptionInUse,
        CustomPresetErrorShortcutInUse,
        // A count, not a text: it sizes the array and bounds every loop, and must never be used as
        // an id.
        TextCount
    };

    // Fills every entry with its English default.
    TXurSearchDialogIntl();
    virtual ~TXurSearchDialogIntl() = default;

    // Sets every text to its English default.
    virtual void LoadDefaults();
    // text and setText use at(), so an id of TextCount or beyond throws std::out_of_range instead
    // of reaching outside the array.
    QString text(Text id) const { return m_texts.at(id); }
    void setText(Text id, const QString& value) { m_texts.at(id) = value; }
    // The property name of a text ("CaptionDialog").
    static const char* textName(Text id);

private:
    // Indexed by Text and empty until the constructor loads the defaults.
    std::array<QString, TextCount> m_texts;
};

// The process's text object, created on first use.
TXurSearchDialogIntl& SearchDialogIntl();

// A component that carries translated texts for the search windows. It starts with the texts the
// text object holds when it is created; setting Active to True copies its texts into the text
// object, so that windows and evaluations from then on use them. Deactivating restores nothing.
class TXurSearchDialogInternational : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString CaptionDialog MEMBER m_captionDialog)
    Q_PROPERTY(QString LabelField MEMBER m_labelField)
    Q_PROPERTY(QString LabelComparison MEMBER m_labelComparison)
    Q_PROPERTY(QString LabelValue MEMBER m_labelValue)
    Q_PROPERTY(QString LabelOperator MEMBER m_labelOperator)
    Q_PROPERTY(QString ButtonMore MEMBER m_buttonMore)
    Q_PROPERTY(QString ButtonLess MEMBER m_buttonLess)
    Q_PROPERTY(QString ButtonSearch MEMBER m_buttonSearch)
    Q_PROPERTY(QString ButtonOK MEMBER m_buttonOK)
    Q_PROPERTY(QString ButtonCancel MEMBER m_buttonCancel)
    Q_PROPERTY(QString ButtonSelect MEMBER m_buttonSelect)
    Q_PROPERTY(QString ButtonClose MEMBER m_buttonClose)
    Q_PROPERTY(QString ButtonCustomize MEMBER m_buttonCustomize)
    Q_PROPERTY(QString HintField MEMBER m_hintField)
    Q_PROPERTY(QString HintComparison MEMBER m_hintComparison)
    Q_PROPERTY(QString HintValue MEMBER m_hintValue)
    Q_PROPERTY(QString HintOperator MEMBER m_hintOperator)
    Q_PROPERTY(QString HintMore MEMBER m_hintMore)
    Q_PROPERTY(QString HintLess MEMBER m_hintLess)
    Q_PROPERTY(QString HintSearch MEMBER m_hintSearch)
    Q_PROPERTY(QString HintCustomize MEMBER m_hintCustomize)
    Q_PROPERTY(QString HintPreset MEMBER m_hintPreset)
    Q_PROPERTY(QString ErrorInvalidDateTimeFormula MEMBER m_errorInvalidDateTimeFormula)
    Q_PROPERTY(QString ErrorInvalidDate MEMBER m_errorInvalidDate)
    Q_PROPERTY(QString ErrorInvalidTime MEMBER m_errorInvalidTime)
    Q_PROPERTY(QString ErrorInvalidDateTime MEMBER m_errorInvalidDateTime)
    Q_PROPERTY(QString ErrorInvalidNumber MEMBER m_errorInvalidNumber)
    Q_PROPERTY(QString MessageTooManyRecords MEMBER m_messageTooManyRecords)
    Q_PROPERTY(QString DateTimeValueNow MEMBER m_dateTimeValueNow)
    Q_PROPERTY(QString DateTimeValueSecond MEMBER m_dateTimeValueSecond)
    Q_PROPERTY(QString DateTimeValueMinute MEMBER m_dateTimeValueMinute)
    Q_PROPERTY(QString DateTimeValueHour MEMBER m_dateTimeValueHour)
    Q_PROPERTY(QString DateTimeValueDay MEMBER m_dateTimeValueDay)
    Q_PROPERTY(QString DateTimeValueWeek MEMBER m_dateTimeValueWeek)
    Q_PROPERTY(QString DateTimeValueMonth MEMBER m_dateTimeValueMonth)
    Q_PROPERTY(QString DateTimeValueQuarter MEMBER m_dateTimeValueQuarter)
    Q_PROPERTY(QString DateTimeValueHalfYear MEMBER m_dateTimeValueHalfYear)
    Q_PROPERTY(QString DateTimeValueYear MEMBER m_dateTimeValueYear)
    Q_PROPERTY(QString DateTimeValueRSecond MEMBER m_dateTimeValueRSecond)
    Q_PROPERTY(QString DateTimeValueRMinute MEMBER m_dateTimeValueRMinute)
    Q_PROPERTY(QString DateTimeValueRHour MEMBER m_dateTimeValueRHour)
    Q_PROPERTY(QString DateTimeValueRDay MEMBER m_dateTimeValueRDay)
    Q_PROPERTY(QString DateTimeValueRWeek MEMBER m_dateTimeValueRWeek)
    Q_PROPERTY(QString DateTimeValueRMonth MEMBER m_dateTimeValueRMonth)
    Q_PROPERTY(QString DateTimeValueRQuarter MEMBER m_dateTimeValueRQuarter)
    Q_PROPERTY(QString DateTimeValueRYear MEMBER m_dateTimeValueRYear)
    Q_PROPERTY(QString ComparisonBeginsWith MEMBER m_comparisonBeginsWith)
    Q_PROPERTY(QString ComparisonNotBeginsWith MEMBER m_comparisonNotBeginsWith)
    Q_PROPERTY(QString ComparisonContains MEMBER m_comparisonContains)
    Q_PROPERTY(QString ComparisonNotContains MEMBER m_comparisonNotContains)
    Q_PROPERTY(QString ComparisonEndsWith MEMBER m_comparisonEndsWith)
    Q_PROPERTY(QString ComparisonNotEndsWith MEMBER m_comparisonNotEndsWith)
    Q_PROPERTY(QString ComparisonEmpty MEMBER m_comparisonEmpty)
    Q_PROPERTY(QString ComparisonNotEmpty MEMBER m_comparisonNotEmpty)
    Q_PROPERTY(QString OperatorAnd MEMBER m_operatorAnd)
    Q_PROPERTY(QString OperatorOr MEMBER m_operatorOr)
    Q_PROPERTY(QString OperatorAndAll MEMBER m_operatorAndAll)
    Q_PROPERTY(QString OperatorOrAll MEMBER m_operatorOrAll)
    Q_PROPERTY(QString CustomPresetAdd MEMBER m_customPresetAdd)
    Q_PROPERTY(QString CustomPresetRemove MEMBER m_customPresetRemove)
    Q_PROPERTY(QString CustomPresetDescription MEMBER m_customPresetDescription)
    Q_PROPERTY(QString CustomPresetShortcut MEMBER m_customPresetShortcut)
    Q_PROPERTY(QString CustomPresetCustomized MEMBER m_customPresetCustomized)
    Q_PROPERTY(QString CustomPresetCaption MEMBER m_customPresetCaption)
    Q_PROPERTY(QString CustomPresetErrorDescriptionEmpty MEMBER m_customPresetErrorDescriptionEmpty)
    Q_PROPERTY(QString CustomPresetErrorDescriptionInUse MEMBER m_customPresetErrorDescriptionInUse)
    Q_PROPERTY(QString CustomPresetErrorShortcutInUse MEMBER m_customPresetErrorShortcutInUse)

public:
    // Starts with the text object's current texts, which are not necessarily the English ones.
    Q_INVOKABLE explicit TXurSearchDialogInternational(TComponent* AOwner = nullptr);

    bool Active() const { return m_active; }
    // Setting true applies the texts every time, even when the component is already active.
    virtual void SetActive(bool value);
    // Copies this component's texts into the text object, in table order.
    virtual void ApplyTexts();
    // Puts the text object back to the English defaults.
    virtual void RestoreDefaults();

    // Both use the name from textName with property or setProperty, so each Text value needs a
    // property of exactly that name on this class.
    QString text(TXurSearchDialogIntl::Text id) const;
    void setText(TXurSearchDialogIntl::Text id, const QString& value);

private:
    // Records only the last SetActive value; nothing in this class reads it apart from Active.
    bool m_active = false;
    // One member per Text value, in the same order, reached through the property names rather than
    // by index.
    QString m_captionDialog;
    QString m_labelField;
    QString m_labelComparison;
    QString m_labelValue;
    QString m_labelOperator;
    QString m_buttonMore;
    QString m_buttonLess;
    QString m_buttonSearch;
    QString m_buttonOK;
    QString m_buttonCancel;
    QString m_buttonSelect;
    QString m_buttonClose;
    QString m_buttonCustomize;
    QString m_hintField;
    QString m_hintComparison;
    QString m_hintValue;
    QString m_hintOperator;
    QString m_hintMore;
    QString m_hintLess;
    QString m_hintSearch;
    QString m_hintCustomize;
    QString m_hintPreset;
    QString m_errorInvalidDateTimeFormula;
    QString m_errorInvalidDate;
    QString m_errorInvalidTime;
    QString m_errorInvalidDateTime;
    QString m_errorInvalidNumber;
    QString m_messageTooManyRecords;
    QString m_dateTimeValueNow;
    QString m_dateTimeValueSecond;
    QString m_dateTimeValueMinute;
    QString m_dateTimeValueHour;
    QString m_dateTimeValueDay;
    QString m_dateTimeValueWeek;
    QString m_dateTimeValueMonth;
    QString m_dateTimeValueQuarter;
    QString m_dateTimeValueHalfYear;
    QString m_dateTimeValueYear;
    QString m_dateTimeValueRSecond;
    QString m_dateTimeValueRMinute;
    QString m_dateTimeValueRHour;
    QString m_dateTimeValueRDay;
    QString m_dateTimeValueRWeek;
    QString m_dateTimeValueRMonth;
    QString m_dateTimeValueRQuarter;
    QString m_dateTimeValueRYear;
    QString m_comparisonBeginsWith;
    QString m_comparisonNotBeginsWith;
    QString m_comparisonContains;
    QString m_comparisonNotContains;
    QString m_comparisonEndsWith;
    QString m_comparisonNotEndsWith;
    QString m_comparisonEmpty;
    QString m_comparisonNotEmpty;
    QString m_operatorAnd;
    QString m_operatorOr;
    QString m_operatorAndAll;
    QString m_operatorOrAll;
    QString m_customPresetAdd;
    QString m_customPresetRemove;
    QString m_customPresetDescription;
    QString m_customPresetShortcut;
    QString m_customPresetCustomized;
    QString m_customPresetCaption;
    QString m_customPresetErrorDescriptionEmpty;
    QString m_customPresetErrorDescriptionInUse;
    QString m_customPresetErrorShortcutInUse;
};

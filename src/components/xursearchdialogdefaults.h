/*
 * Declares a shared bundle of search-dialog settings. Report streams read and write it through the
 * property list, and the friend TXurSearchDialog reads the private members directly. The quote and
 * decimal characters go through setters that keep at most one character; every other property
 * writes its member as it is given.
 */
#pragma once

#include "components/xursearchdialogtypes.h"
#include "platform/base/component.h"

// Settings that any number of search dialogs copy when it is set as their Defaults (each only
// for the members of the dialog's DefaultSet). It has no behaviour of its own.
class TXurSearchDialogDefaults : public TComponent
{
    Q_OBJECT
    Q_CLASSINFO("CharProperties", "QuoteChar,DecimalChar")
    Q_PROPERTY(XurSearch::TSearchStyle SearchStyle MEMBER m_searchStyle)
    Q_PROPERTY(qint32 CriteriaCount MEMBER m_criteriaCount)
    Q_PROPERTY(qint32 MaxCriteria MEMBER m_maxCriteria)
    Q_PROPERTY(qint32 Max MEMBER m_max)
    Q_PROPERTY(QString CaseFormatUpper MEMBER m_caseFormatUpper)
    Q_PROPERTY(QString CaseFormatLower MEMBER m_caseFormatLower)
    Q_PROPERTY(QString RegistryPath MEMBER m_registryPath)
    Q_PROPERTY(QString DialogCaption MEMBER m_dialogCaption)
    Q_PROPERTY(qint32 DialogWidth MEMBER m_dialogWidth)
    Q_PROPERTY(qint32 DialogHeight MEMBER m_dialogHeight)
    Q_PROPERTY(XurSearch::TXurSearchDialogStore Store MEMBER m_store)
    Q_PROPERTY(QString CompareFormatDate MEMBER m_compareFormatDate)
    Q_PROPERTY(QString CompareFormatTime MEMBER m_compareFormatTime)
    Q_PROPERTY(QString CompareFormatDateTime MEMBER m_compareFormatDateTime)
    Q_PROPERTY(bool QuotedDateTime MEMBER m_quotedDateTime)
    Q_PROPERTY(QString QuoteChar READ QuoteChar WRITE SetQuoteChar)
    Q_PROPERTY(QString DecimalChar READ DecimalChar WRITE SetDecimalChar)
    Q_PROPERTY(QString TrueExpression MEMBER m_trueExpression)
    Q_PROPERTY(bool StartOpen MEMBER m_startOpen)
    Q_PROPERTY(bool IgnoreEmptyValues MEMBER m_ignoreEmptyValues)
    Q_PROPERTY(bool ShowPresets MEMBER m_showPresets)
    Q_PROPERTY(bool ClearValueOnFieldChange MEMBER m_clearValueOnFieldChange)
    Q_PROPERTY(bool ShowPresetsCustomization MEMBER m_showPresetsCustomization)
    Q_PROPERTY(bool ShowHint MEMBER m_showHint)

public:
    // Only DialogCaption is filled at construction, from the text object, and every other member
    // starts from the initializers below. A caption translated after this component exists is
    // therefore not picked up.
    Q_INVOKABLE explicit TXurSearchDialogDefaults(TComponent* AOwner = nullptr);

    // Characters are stored as one-character strings.
    QString QuoteChar() const { return m_quoteChar; }
    // left(1) truncates longer input, so "ab" becomes "a"; an empty string stays empty, leaving no
    // character stored.
    void SetQuoteChar(const QString& c) { m_quoteChar = c.left(1); }
    QString DecimalChar() const { return m_decimalChar; }
    void SetDecimalChar(const QString& c) { m_decimalChar = c.left(1); }

private:
    // TXurSearchDialog copies these members directly, bypassing the properties, so a new setting
    // needs both a member here and a copy step there.
    friend class TXurSearchDialog;
    XurSearch::TSearchStyle m_searchStyle = XurSearch::ssModal;
    qint32 m_criteriaCount = 1;
    qint32 m_maxCriteria = 1;
    qint32 m_max = 0;
    QString m_caseFormatUpper;
    QString m_caseFormatLower;
    QString m_registryPath;
    QString m_dialogCaption;
    qint32 m_dialogWidth = 0;
    qint32 m_dialogHeight = 0;
    XurSearch::TXurSearchDialogStore m_store = XurSearch::dsFields;
    // Date and date-time comparisons both default to the same YYYYMMDD pattern; only time has its
    // own default.
    QString m_compareFormatDate = QStringLiteral("YYYYMMDD");
    QString m_compareFormatTime = QStringLiteral("HHNNSS");
    QString m_compareFormatDateTime = QStringLiteral("YYYYMMDD");
    bool m_quotedDateTime = true;
    QString m_quoteChar = QStringLiteral("'");
    QString m_decimalChar = QStringLiteral(".");
    QString m_trueExpression = QStringLiteral("1=1");
    bool m_startOpen = false;
    bool m_ignoreEmptyValues = true;
    bool m_showPresets = true;
    bool m_clearValueOnFieldChange = true;
    bool m_showPresetsCustomization = false;
    bool m_showHint = false;
};

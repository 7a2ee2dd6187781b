/*
 * Declares the spreadsheet export filter and its print settings. The filter creates one
 * TRLXLSPageSetup as its child in the constructor and never replaces it. SetPageSetup copies
 * another setup's values into that object instead of storing the pointer. The margin setters pass
 * their value through checkedMargin, which throws on a bad value and leaves the field as it was.
 * The other setters store their value unchecked.
 */
#pragma once

#include "platform/report/rlfilter.h"

// How the spreadsheet a report is exported to prints: draft quality, the number of its first
// page, the texts of its page headers and footers (left, centre, right) and its page margins in
// millimetres.
class TRLXLSPageSetup : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool Draft READ Draft WRITE SetDraft)
    Q_PROPERTY(qint32 FirstPageNumber READ FirstPageNumber WRITE SetFirstPageNumber)
    Q_PROPERTY(QString LeftHeader READ LeftHeader WRITE SetLeftHeader)
    Q_PROPERTY(QString CenterHeader READ CenterHeader WRITE SetCenterHeader)
    Q_PROPERTY(QString RightHeader READ RightHeader WRITE SetRightHeader)
    Q_PROPERTY(QString LeftFooter READ LeftFooter WRITE SetLeftFooter)
    Q_PROPERTY(QString CenterFooter READ CenterFooter WRITE SetCenterFooter)
    Q_PROPERTY(QString RightFooter READ RightFooter WRITE SetRightFooter)
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin)

public:
    // Margins a spreadsheet page cannot reasonably have: past half a metre the page is all margin.
    static constexpr double kMaxMarginMM = 500;
    // Each of the four margins starts at this value.
    static constexpr double kDefaultMarginMM = 20;

    // The parent becomes the owner GetOwner reports, provided it is a TPersistent.
    Q_INVOKABLE explicit TRLXLSPageSetup(QObject* parent = nullptr);

    bool Draft() const { return m_draft; }
    void SetDraft(bool on) { m_draft = on; }
    qint32 FirstPageNumber() const { return m_firstPageNumber; }
    void SetFirstPageNumber(qint32 number) { m_firstPageNumber = number; }
    QString LeftHeader() const { return m_leftHeader; }
    void SetLeftHeader(const QString& text) { m_leftHeader = text; }
    QString CenterHeader() const { return m_centerHeader; }
    void SetCenterHeader(const QString& text) { m_centerHeader = text; }
    QString RightHeader() const { return m_rightHeader; }
    void SetRightHeader(const QString& text) { m_rightHeader = text; }
    QString LeftFooter() const { return m_leftFooter; }
    void SetLeftFooter(const QString& text) { m_leftFooter = text; }
    QString CenterFooter() const { return m_centerFooter; }
    void SetCenterFooter(const QString& text) { m_centerFooter = text; }
    QString RightFooter() const { return m_rightFooter; }
    void SetRightFooter(const QString& text) { m_rightFooter = text; }
    double LeftMargin() const { return m_leftMargin; }
    // A rejected value throws before the assignment, so the margin is left unchanged.
    void SetLeftMargin(double mm) { m_leftMargin = checkedMargin(mm); }
    double TopMargin() const { return m_topMargin; }
    void SetTopMargin(double mm) { m_topMargin = checkedMargin(mm); }
    double RightMargin() const { return m_rightMargin; }
    void SetRightMargin(double mm) { m_rightMargin = checkedMargin(mm); }
    double BottomMargin() const { return m_bottomMargin; }
    void SetBottomMargin(double mm) { m_bottomMargin = checkedMargin(mm); }

    // Copies all published properties from another TRLXLSPageSetup; any other source type is
    // handled by TPersistent::Assign.
    void Assign(const TPersistent* source) override;
    // The parent cast to TPersistent, or null when the parent is absent or of another type.
    TPersistent* GetOwner() const override;

private:
    // Returns the value unchanged when it is finite and within 0 to kMaxMarginMM; otherwise
    // throws.
    static double checkedMargin(double mm);

    bool m_draft = false;
    // The page numbering of the spreadsheet starts here, 1 unless set.
    qint32 m_firstPageNumber = 1;
    QString m_leftHeader;
    QString m_centerHeader;
    QString m_rightHeader;
    QString m_leftFooter;
    QString m_centerFooter;
    QString m_rightFooter;
    double m_leftMargin = kDefaultMarginMM;
    double m_topMargin = kDefaultMarginMM;
    double m_rightMargin = kDefaultMarginMM;
    double m_bottomMargin = kDefaultMarginMM;
};

// Writes prepared pages as a spreadsheet (Excel or OpenOffice), laid out for printing as
// PageSetup says.
class TRLXLSFilter : public TRLCustomFilter
{
    Q_OBJECT
    Q_PROPERTY(TRLXLSPageSetup* PageSetup READ PageSetup WRITE SetPageSetup)

public:
    Q_INVOKABLE explicit TRLXLSFilter(TComponent* AOwner = nullptr);

    TRLXLSPageSetup* PageSetup() const { return m_pageSetup; }
    // Copies the given setup's values into the owned object, so PageSetup keeps returning the same
    // pointer.
    void SetPageSetup(TRLXLSPageSetup* setup) { m_pageSetup->Assign(setup); }

    // The extension SaveToFile matches to choose this filter.
    QString defaultExtension() const override { return QStringLiteral(".xlsx"); }

private:
    // Created in the constructor as a child of the filter and never reassigned.
    TRLXLSPageSetup* m_pageSetup;
};

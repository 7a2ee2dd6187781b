#pragma once

#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class PageRecorder;
class PrintContext;
class TRLCustomControl;

// How one report control prints: it reads what it shows for the current record (`fetch`), says
// the box it needs (`measure`), can give up what does not fit a height (`splitAt`) and draws
// itself into a page (`paint`). There is one class per kind of control, found by the control's
// class (`makePrintItem`), so the design-time classes keep drawing only their design view and
// the band loop never asks what kind of control it prints.
class PrintItem
{
public:
    explicit PrintItem(TRLCustomControl& control) : m_control(control) {}
    virtual ~PrintItem() = default;
    PrintItem(const PrintItem&) = delete;
    PrintItem& operator=(const PrintItem&) = delete;

    TRLCustomControl& control() const { return m_control; }

    // Reads the content for the current record and runs the control's BeforePrint event; false
    // when the control does not print this time.
    virtual bool fetch(PrintContext& context);
    // The box the fetched content fills, in the coordinates of the band or panel it sits in.
    virtual QRectF measure() const;
    // Keeps what fits in `height` (from the top of the box) and returns an item for the rest, to
    // print on the next page; nullptr when the content cannot be split.
    virtual std::unique_ptr<PrintItem> splitAt(qreal height);
    // Background, content and frame into `box` (recorder coordinates: the band's).
    void paint(PageRecorder& recorder, const QRectF& box);
    // Runs AfterPrint.
    void printed();

protected:
    virtual void paintContent(PageRecorder& recorder, const QRectF& box) = 0;

private:
    TRLCustomControl& m_control;
};

// The print item for a control; controls of a class nobody prints give nullptr.
std::unique_ptr<PrintItem> makePrintItem(TRLCustomControl& control);

// The items of the print controls inside a band or panel, in their z-order.
std::vector<std::unique_ptr<PrintItem>> makeChildItems(TRLCustomControl& container);

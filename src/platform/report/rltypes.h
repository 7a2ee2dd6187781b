#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>

// Enumerations of the report components as report streams store them ("BandType = btHeader",
// "Info = itPageNumber"): the identifiers are data, so they keep their classic names. Lengths on
// the page are kept in millimetres and shown at the screen's 96 dots per inch.
namespace RL {
Q_NAMESPACE

// Where a band prints: once per report, per page, per column or per record.
enum TRLBandType {
    btHeader,
    btTitle,
    btColumnHeader,
    btDetail,
    btColumnFooter,
    btSummary,
    btFooter
};
Q_ENUM_NS(TRLBandType)

// What a system-info control prints.
enum TRLInfoType {
    itCarbonCopy,
    itDate,
    itDetailCount,
    itFullDate,
    itHour,
    itJunction,
    itLastPageNumber,
    itMend,
    itNow,
    itPageNumber,
    itPagePreview,
    itTitle,
    itRecNo,
    itCopyNo
};
Q_ENUM_NS(TRLInfoType)

// What a result control computes over the records of its data source.
enum TRLResultInfo {
    riAverage,
    riCount,
    riFirst,
    riLast,
    riMax,
    riMin,
    riSum,
    riFirstText,
    riLastText,
    riSimple
};
Q_ENUM_NS(TRLResultInfo)

enum TRLTextAlignment {
    taLeftJustify,
    taRightJustify,
    taCenter,
    taJustify
};
Q_ENUM_NS(TRLTextAlignment)
enum TRLTextLayout {
    tlTop,
    tlCenter,
    tlBottom,
    tlJustify
};
Q_ENUM_NS(TRLTextLayout)

// How a control places itself inside its parent band or panel.
enum TRLControlAlign {
    faNone,
    faLeft,
    faTop,
    faRight,
    faBottom,
    faLeftMost,
    faRightMost,
    faClient,
    faLeftTop,
    faRightTop,
    faLeftBottom,
    faRightBottom,
    faCenter,
    faCenterLeft,
    faCenterTop,
    faCenterRight,
    faCenterBottom,
    faClientLeft,
    faClientTop,
    faClientRight,
    faClientBottom,
    faHeight,
    faWidth,
    faLeftOnly,
    faRightOnly,
    faTopOnly,
    faBottomOnly
};
Q_ENUM_NS(TRLControlAlign)

enum TRLPaperSize {
    fpA0,
    fpA1,
    fpA2,
    fpA3,
    fpA4,
    fpA5,
    fpA6,
    fpA7,
    fpA8,
    fpA9,
    fpB0,
    fpB1,
    fpB2,
    fpB3,
    fpB4,
    fpB5,
    fpB6,
    fpB7,
    fpB8,
    fpB9,
    fpB10,
    fpC5E,
    fpCommon10E,
    fpDLE,
    fpExecutive,
    fpFolio,
    fpLedger,
    fpLegal,
    fpLetter,
    fpTabloid,
    fpCustom
};
Q_ENUM_NS(TRLPaperSize)
enum TRLPageOrientation {
    poPortrait,
    poLandscape
};
Q_ENUM_NS(TRLPageOrientation)

// Which sides of a control's frame are drawn.
enum TRLBorderSides {
    sdNone,
    sdAll,
    sdCustom
};
Q_ENUM_NS(TRLBorderSides)

// Where the engine breaks the page around a band.
enum TRLPageBreaking {
    pbNone,
    pbBeforePrint,
    pbAfterPrint
};
Q_ENUM_NS(TRLPageBreaking)

// The order in which a detail grid fills its columns.
enum TRLGridOrganization {
    goInRows,
    goInColumns
};
Q_ENUM_NS(TRLGridOrganization)

enum TRLDrawKind {
    dkRectangle,
    dkLine,
    dkTriangle,
    dkElipse,
    dkPolygon,
    dkCircle
};
Q_ENUM_NS(TRLDrawKind)

enum TRLBarcodeType {
    bcCode2OF5Interleaved,
    bcCode2OF5Industry,
    bcCode2OF5Matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcMSI,
    bcPostNet,
    bcCodaBar,
    bcEAN8,
    bcEAN13,
    bcUPC_A,
    bcUPC_E0,
    bcUPC_E1,
    bcUPC_Supp2,
    bcUPC_Supp5,
    bcEAN128A,
    bcEAN128B,
    bcEAN128C
};
Q_ENUM_NS(TRLBarcodeType)
enum TRLBarcodeOrientation {
    boLeftToRight,
    boBottomToTop,
    boTopToBottom
};
Q_ENUM_NS(TRLBarcodeOrientation)

// HTML filter: which markup the pages are written in.
enum TRLHTMLDocumentStyle {
    dsCSS2,
    dsOldStyle
};
Q_ENUM_NS(TRLHTMLDocumentStyle)

// Draft (dot-matrix) filter: how a page is ejected and how wide the form is.
enum TRLEjectMethod {
    ejCompleteWithLFs,
    ejForceWithCode,
    ejLeavePageRemainder
};
Q_ENUM_NS(TRLEjectMethod)
enum TRLFormSelection {
    fsNone,
    fs80Cols,
    fs132Cols
};
Q_ENUM_NS(TRLFormSelection)

// Screen pixels (96 per inch) for a length in millimetres, rounded to the nearest pixel.
int mmToPixels(double mm);
// Paper width and height in millimetres, portrait; fpCustom has no fixed size and gives A4.
QSizeF paperSizeMM(TRLPaperSize size);
// The name a band type is shown with on the design surface ("Header", "Column Header").
QString bandTypeTitle(TRLBandType type);
}

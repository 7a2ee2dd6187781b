/*
 * Names the option values of the standard controls in one Qt namespace, so that Qt's meta-object
 * system can turn each value into its identifier and back. It also declares the helpers that map
 * the alignment and date-time values onto Qt types. Q_ENUM_NS registers the plain enumerations.
 * The two option sets are bit flags registered with Q_FLAG_NS, so a set of several options reads
 * as their names joined by '|'.
 */
#pragma once

#include <QDateTime>
#include <QFlags>
#include <QObject>

// Enumerations of the standard controls as report streams store them: the identifiers are data
// ("Alignment = taCenter", "ScrollBars = ssVertical"), so they keep their classic names and order.
// They share one namespace because streams name the value, not the type; no identifier repeats.
namespace Controls {
// Q_NAMESPACE must come before every Q_ENUM_NS and Q_FLAG_NS below. Without it moc gives the
// namespace no meta-object to hold their names.
Q_NAMESPACE

enum TAlignment {
    // toQtAlignment maps each of these three values to a single horizontal Qt flag.
    taLeftJustify,
    taRightJustify,
    taCenter
};
Q_ENUM_NS(TAlignment)
enum TTextLayout {
    tlTop,
    tlCenter,
    tlBottom
};
Q_ENUM_NS(TTextLayout)
enum TScrollStyle {
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
Q_ENUM_NS(TScrollStyle)
enum TBorderStyle {
    bsNone,
    bsSingle
};
Q_ENUM_NS(TBorderStyle)
enum TEditCharCase {
    ecNormal,
    ecUpperCase,
    ecLowerCase
};
Q_ENUM_NS(TEditCharCase)
enum TCheckBoxState {
    cbUnchecked,
    cbChecked,
    cbGrayed
};
Q_ENUM_NS(TCheckBoxState)
enum TComboBoxStyle {
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable
};
Q_ENUM_NS(TComboBoxStyle)
enum TListBoxStyle {
    lbStandard,
    lbOwnerDrawFixed,
    lbOwnerDrawVariable,
    lbVirtual,
    lbVirtualOwnerDraw
};
Q_ENUM_NS(TListBoxStyle)
enum TScrollBarKind {
    sbHorizontal,
    sbVertical
};
Q_ENUM_NS(TScrollBarKind)
enum TBevelCut {
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};
Q_ENUM_NS(TBevelCut)
enum TBevelShape {
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};
Q_ENUM_NS(TBevelShape)
enum TBevelStyle {
    bsLowered,
    bsRaised
};
Q_ENUM_NS(TBevelStyle)
enum TShapeType {
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle
};
Q_ENUM_NS(TShapeType)
enum TPenStyle {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
Q_ENUM_NS(TPenStyle)
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
Q_ENUM_NS(TBrushStyle)
enum TButtonLayout {
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};
Q_ENUM_NS(TButtonLayout)
enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
Q_ENUM_NS(TBitBtnKind)
enum TTabPosition {
    tpTop,
    tpBottom,
    tpLeft,
    tpRight
};
Q_ENUM_NS(TTabPosition)
enum TTabStyle {
    tsTabs,
    tsButtons,
    tsFlatButtons
};
Q_ENUM_NS(TTabStyle)
enum TUDAlignButton {
    udLeft,
    udRight
};
Q_ENUM_NS(TUDAlignButton)
enum TUDOrientation {
    udHorizontal,
    udVertical
};
Q_ENUM_NS(TUDOrientation)
enum TUDBtnType {
    btNext,
    btPrev
};
Q_ENUM_NS(TUDBtnType)
enum TStatusPanelStyle {
    psText,
    psOwnerDraw
};
Q_ENUM_NS(TStatusPanelStyle)
enum TStatusPanelBevel {
    pbNone,
    pbLowered,
    pbRaised
};
Q_ENUM_NS(TStatusPanelBevel)
enum TDateTimeKind {
    dtkDate,
    dtkTime
};
Q_ENUM_NS(TDateTimeKind)
enum TDTDateFormat {
    dfShort,
    dfLong
};
Q_ENUM_NS(TDTDateFormat)
enum TDTDateMode {
    dmComboBox,
    dmUpDown
};
Q_ENUM_NS(TDTDateMode)
enum TCalDayOfWeek {
    // Monday is 0 here while Qt::Monday is 1, so converting to Qt::DayOfWeek means adding one, and
    // dowLocaleDefault has no Qt day of its own.
    dowMonday,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
    dowLocaleDefault
};
Q_ENUM_NS(TCalDayOfWeek)

enum TGridOption {
    // Each option is one bit, so a set is the sum of its bits: goVertLine|goHorzLine is 0xC.
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_FLAG_NS(TGridOptions)

enum TOpenOption {
    // The values double from 0x1 to 0x200000, twenty-two bits in all, which fit within the int
    // that QFlags stores.
    ofReadOnly = 0x1,
    ofOverwritePrompt = 0x2,
    ofHideReadOnly = 0x4,
    ofNoChangeDir = 0x8,
    ofShowHelp = 0x10,
    ofNoValidate = 0x20,
    ofAllowMultiSelect = 0x40,
    ofExtensionDifferent = 0x80,
    ofPathMustExist = 0x100,
    ofFileMustExist = 0x200,
    ofCreatePrompt = 0x400,
    ofShareAware = 0x800,
    ofNoReadOnlyReturn = 0x1000,
    ofNoTestFileCreate = 0x2000,
    ofNoNetworkButton = 0x4000,
    ofNoLongNames = 0x8000,
    ofOldStyleDialog = 0x10000,
    ofNoDereferenceLinks = 0x20000,
    ofEnableIncludeNotify = 0x40000,
    ofEnableSizing = 0x80000,
    ofDontAddToRecent = 0x100000,
    ofForceShowHidden = 0x200000
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_FLAG_NS(TOpenOptions)

// Qt's alignment for a horizontal alignment and a vertical layout.
Qt::Alignment toQtAlignment(TAlignment alignment, TTextLayout layout = tlCenter);
// A TDateTime (days since 30 December 1899, the time of day as the fraction) and back.
double toDateTimeValue(const QDateTime& value);
// A non-finite value gives the epoch at midnight. For example, 1.5 gives 31 December 1899 at
// 12:00, and -1.25 gives 29 December at 6:00.
QDateTime fromDateTimeValue(double value);
}

// These operators make an expression such as goVertLine | goHorzLine a TGridOptions rather than a
// plain int, and likewise for the open options.
Q_DECLARE_OPERATORS_FOR_FLAGS(Controls::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Controls::TOpenOptions)

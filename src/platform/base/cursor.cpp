/*
 * Maps the stored cursor numbers to Qt cursor shapes and registers their names for streaming.
 * kCursorNames lists each constant once and adds crSize as a second name for crSizeAll's value, so
 * it has 23 entries for 22 values.
 */
#include "platform/base/cursor.h"

#include "platform/base/integerconsts.h"

#include <array>

namespace {
using namespace Cursors;

constexpr std::array<IntegerIdent, 23> kCursorNames{{
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crSizeAll, "crSize"},
}};
}

Qt::CursorShape TCursor::toQt() const
{
    // Several stored shapes share one Qt shape (crHourGlass and crSQLWait both give the wait
    // cursor), so the mapping cannot be reversed.
    switch (value) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        // crDefault, crArrow and any number without a case, such as -5 or 7, give the arrow.
        return Qt::ArrowCursor;
    }
}

void registerCursorIdents()
{
    // The names are keyed by TCursor's metatype.
    registerIntegerConsts(QMetaType::fromType<TCursor>(), kCursorNames);
}

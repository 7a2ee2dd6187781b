/*
 * Converts page lengths from millimetres to screen pixels and maps paper sizes and band types to
 * their dimensions and display names. Each is a pure function of its argument.
 */
#include "platform/report/rltypes.h"

#include <QSizeF>
#include <QString>

#include <cmath>

namespace RL {

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kScreenDotsPerInch = 96.0;
}

int mmToPixels(double mm)
{
    // For example, 10 mm gives 10 × 96 / 25.4 = 37.8, rounded to 38. A4's 210 mm gives 793.7,
    // rounded to 794.
    return int(std::lround(mm * kScreenDotsPerInch / kMillimetresPerInch));
}

QSizeF paperSizeMM(TRLPaperSize size)
{
    switch (size) {
    case fpA0:
        return {841, 1189};
    case fpA1:
        return {594, 841};
    case fpA2:
        return {420, 594};
    case fpA3:
        return {297, 420};
    case fpA4:
        return {210, 297};
    case fpA5:
        return {148, 210};
    case fpA6:
        return {105, 148};
    case fpA7:
        return {74, 105};
    case fpA8:
        return {52, 74};
    case fpA9:
        return {37, 52};
    case fpB0:
        return {1000, 1414};
    case fpB1:
        return {707, 1000};
    case fpB2:
        return {500, 707};
    case fpB3:
        return {353, 500};
    case fpB4:
        return {250, 353};
    case fpB5:
        return {176, 250};
    case fpB6:
        return {125, 176};
    case fpB7:
        return {88, 125};
    case fpB8:
        return {62, 88};
    case fpB9:
        return {44, 62};
    case fpB10:
        return {31, 44};
    case fpC5E:
        return {163, 229};
    case fpCommon10E:
        return {105, 241};
    case fpDLE:
        return {110, 220};
    case fpExecutive:
        return {191, 254};
    case fpFolio:
        return {210, 330};
    case fpLedger:
        return {432, 279};
    case fpLegal:
        return {216, 356};
    case fpLetter:
        return {216, 279};
    case fpTabloid:
        return {279, 432};
    case fpCustom:
        break;
    }
    // fpCustom breaks out of the switch, and any value outside the enumeration falls through as
    // well; both get A4.
    return {210, 297};
}

QString bandTypeTitle(TRLBandType type)
{
    switch (type) {
    case btHeader:
        return QStringLiteral("Header");
    case btTitle:
        return QStringLiteral("Title");
    case btColumnHeader:
        return QStringLiteral("Column Header");
    case btDetail:
        return QStringLiteral("Detail");
    case btColumnFooter:
        return QStringLiteral("Column Footer");
    case btSummary:
        return QStringLiteral("Summary");
    case btFooter:
        return QStringLiteral("Footer");
    }
    // A value outside the enumeration gets an empty title.
    return QString();
}
}

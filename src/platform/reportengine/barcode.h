#pragma once

#include <QString>

#include <utility>
#include <vector>

class TRLBarcode;

// A bar code as bars along its length: `modules` narrow units in all, each bar a start and a
// width in units. Height-modulated codes (POSTNET) print as full-height bars.
struct BarcodeBars {
    int modules = 0;
    std::vector<std::pair<int, int>> bars;
    QString text; // the human-readable line under the bars
};

// Encodes `code` in the control's symbology through libzint; raises EReportError naming the
// control when the code cannot be encoded (a letter in an EAN, a wrong length).
BarcodeBars encodeBarcode(const TRLBarcode& barcode, const QString& code);

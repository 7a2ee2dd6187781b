/*
 * Turns a report bar code control and its text into bars through libzint. symbologyOf picks the
 * zint symbology, and encodeBarcode prepares the input, sets options, encodes, and flattens zint's
 * module grid into start and width pairs. The zint symbol is freed by its owning pointer on every
 * path, including the raised errors.
 */
#include "platform/reportengine/barcode.h"

#include "platform/report/rlbarcode.h"
#include "platform/reportengine/reporterror.h"

#include <zint.h>

#include <memory>

namespace {

// Several control types share one symbology: Code 128 A and C both map to plain Code 128. Only the
// EAN-128 types also look at the text.
int symbologyOf(RL::TRLBarcodeType type, const QString& code)
{
    switch (type) {
    case RL::bcCode2OF5Interleaved:
        return BARCODE_C25INTER;
    case RL::bcCode2OF5Industry:
        return BARCODE_C25IND;
    case RL::bcCode2OF5Matrix:
        return BARCODE_C25STANDARD;
    case RL::bcCode39:
        return BARCODE_CODE39;
    case RL::bcCode39Extended:
        return BARCODE_EXCODE39;
    case RL::bcCode128A:
    case RL::bcCode128C:
        return BARCODE_CODE128;
    case RL::bcCode128B:
        return BARCODE_CODE128B;
    case RL::bcCode93:
    case RL::bcCode93Extended:
        return BARCODE_CODE93;
    case RL::bcMSI:
        return BARCODE_MSI_PLESSEY;
    case RL::bcPostNet:
        return BARCODE_POSTNET;
    case RL::bcCodaBar:
        return BARCODE_CODABAR;
    case RL::bcEAN8:
    case RL::bcEAN13:
    case RL::bcUPC_Supp2:
    case RL::bcUPC_Supp5:
        return BARCODE_EANX;
    case RL::bcUPC_A:
        return BARCODE_UPCA;
    case RL::bcUPC_E0:
    case RL::bcUPC_E1:
        return BARCODE_UPCE;
    case RL::bcEAN128A:
    case RL::bcEAN128B:
    case RL::bcEAN128C:
        // GS1-128 needs its application identifiers in brackets; a plain code is Code 128.
        return code.startsWith(u'[') ? BARCODE_GS1_128 : BARCODE_CODE128;
    }
    return BARCODE_CODE128;
}

// Only the 2-of-5 and Code 39 variants get option_2 set; for the others the control's CheckSum
// setting is not used.
bool takesCheckDigitOption(int symbology)
{
    return symbology == BARCODE_C25INTER || symbology == BARCODE_C25IND || symbology == BARCODE_C25STANDARD
           || symbology == BARCODE_CODE39 || symbology == BARCODE_EXCODE39;
}

} // namespace

BarcodeBars encodeBarcode(const TRLBarcode& barcode, const QString& code)
{
    const int symbology = symbologyOf(barcode.BarcodeType(), code);
    QString input = code;
    // Codabar needs start and stop characters; the classic control added them.
    if (symbology == BARCODE_CODABAR && !input.isEmpty() && !QStringLiteral("ABCDabcd").contains(input.front()))
        input = u'A' + input + u'A';
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw EReportError(QStringLiteral("%1: out of memory for the bar code").arg(barcode.Name()));
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    if (barcode.CheckSum() && takesCheckDigitOption(symbology))
        symbol->option_2 = 1;
    const QByteArray utf8 = input.toUtf8();
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Statuses below ZINT_ERROR are warnings that still yield a symbol, so only errors raise. The
    // message shows the code as given, not the wrapped Codabar input.
    if (status >= ZINT_ERROR)
        throw EReportError(QStringLiteral("%1: the bar code \"%2\" cannot be encoded: %3")
                               .arg(barcode.Name(), code, QString::fromUtf8(symbol->errtxt)));
    BarcodeBars result;
    result.modules = symbol->width;
    result.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (result.text.isEmpty())
        result.text = code;
    // Each row packs eight modules per byte, lowest bit first: column 10 is bit 2 of byte 1.
    auto isSet = [&](int row, int column) { return (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1; };
    // A module is drawn when any row has it (POSTNET's short and tall bars become full bars).
    int start = -1;
    // Runs one step past the last module, where on stays false, so a bar that touches the right
    // edge is still closed. Example: width 5 with modules 0, 1, 3 and 4 set gives bars (0,2) and
    // (3,2).
    for (int c = 0; c <= symbol->width; ++c) {
        bool on = false;
        for (int r = 0; c < symbol->width && r < symbol->rows && !on; ++r)
            on = isSet(r, c);
        if (on && start < 0)
            start = c;
        if (!on && start >= 0) {
            result.bars.emplace_back(start, c - start);
            start = -1;
        }
    }
    return result;
}

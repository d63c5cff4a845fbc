/*
 * Turns a text into the bars of a linear bar code: libzint lays the symbol out as vector
 * rectangles, which are rescaled to count in modules from the first bar's left edge. A failure
 * comes back as a filled error, with modules still 0 and no bars.
 */
#include "barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace report {

BarcodeBars encode_barcode(Symbology symbology, const QString& text)
{
    BarcodeBars out;
    if (text.isEmpty()) {
        out.error = QStringLiteral("條碼內容為空");
        return out;
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        out.error = QStringLiteral("條碼程式庫無法使用");
        return out;
    }
    symbol->symbology = symbology == Symbology::Code39 ? BARCODE_CODE39 : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the memo prints the text itself, as text the PDF keeps
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray data = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                     int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is still used. A width of 0 must stop
    // here, as it divides below.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    float left = 0;
    float right = 0;
    bool first = true;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)
            continue;  // only foreground bars
        left = first ? r->x : std::min(left, r->x);
        right = first ? r->x + r->width : std::max(right, r->x + r->width);
        first = false;
    }
    if (first || right <= left) {
        out.error = QStringLiteral("條碼沒有線條");
        return out;
    }
    // The vector's unit is the module times the scale; a linear symbol runs
    // from its first bar to its last, symbol->width modules.
    out.modules = symbol->width;
    // A symbol 100 modules wide whose bars span 200 units has unit 2, so a rectangle 6 units from
    // the left and 4 wide becomes start 3, width 2.
    const double unit = double(right - left) / symbol->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)
            continue;
        out.bars.append({(r->x - left) / unit, r->width / unit});
    }
    // Callers get the bars from left to right, whatever order the library's list has.
    std::sort(out.bars.begin(), out.bars.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return out;
}

}  // namespace report

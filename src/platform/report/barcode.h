#pragma once

// Linear bar codes through libzint: the bars of a text in modules, for the
// report's barcode memos.

#include <QList>
#include <QString>

namespace report {

enum class Symbology { Code128, Code39 };

struct BarcodeBars {
    // Width of the symbol in modules (the narrowest bar), quiet zones not
    // included; 0 when the text cannot be encoded.
    int modules = 0;
    // Each bar: its left edge and width, in modules from the symbol's left.
    struct Bar {
        double start;
        double width;
    };
    QList<Bar> bars;
    QString error;  // why the text cannot be encoded
};

BarcodeBars encode_barcode(Symbology symbology, const QString& text);

}  // namespace report

#pragma once

// Reading a PDF the program wrote, through poppler's command-line tools
// (pdftotext, pdfinfo, pdffonts, pdftoppm) and zbar's decoder (zbarimg).

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The text of pages `first`..`last` (1-based; 0 means the first or last
// page), in reading order with the layout kept. Qt's PDF writer maps some
// ideographs back to the radical that shares their glyph (小 comes back as
// the Kangxi radical ⼩); those radicals are folded to the ideograph.
QString pdf_text(const QString& path, int first = 0, int last = 0);
int pdf_page_count(const QString& path);
// The words of one page with their boxes in points from the page's top left.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> pdf_words(const QString& path, int page = 1);
// Page size in points (1/72 inch) of one page, as the page box says.
QSizeF pdf_page_size(const QString& path, int page = 1);
// The fonts the file uses, one line each: name, type, embedded ("yes"/"no").
QStringList pdf_fonts(const QString& path);
// The bar codes zbarimg reads on a page rendered at `dpi`, each as
// "<symbology>:<text>" (e.g. "CODE-128:A123").
QStringList pdf_barcodes(const QString& path, int page = 1, int dpi = 300);

/*
 * Runs external PDF and barcode tools one at a time and picks the answers out of their standard
 * output. Each reader builds the arguments, hands them to one shared blocking runner and parses
 * the text that comes back. Exit codes and error output are not passed on, so a failed tool shows
 * up as missing data. Page text and single words go through the same radical folding, which keeps
 * the two comparable.
 */
#include "pdftext.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Blocks for at most 60 seconds. A program that cannot start, or is still running by then, gives a
// null string; the QProcess destructor kills one left running.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString fold_radicals(QString text)
{
    for (QChar& c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) {
            // Compatibility normalization turns U+2F29 into U+5C0F, for example. A radical without
            // such a mapping comes back unchanged, and the size check keeps the replacement one
            // QChar for one.
            const QString folded = QString(c).normalized(QString::NormalizationForm_KC);
            if (folded.size() == 1)
                c = folded.at(0);
        }
    return text;
}

}  // namespace

QString pdf_text(const QString& path, int first, int last)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    // The final "-" sends the text to standard output, where run() collects it.
    args << path << QStringLiteral("-");
    return fold_radicals(run(QStringLiteral("pdftotext"), args));
}

QList<PdfWord> pdf_words(const QString& path, int page)
{
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                              QString::number(page), path, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF top_left(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottom_right(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // The ampersand goes last: "&amp;lt;" has to end as the literal "&lt;", and decoding it
        // first would yield "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({fold_radicals(text), QRectF(top_left, bottom_right)});
    }
    return words;
}

int pdf_page_count(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                       .match(run(QStringLiteral("pdfinfo"), {path}));
    // -1 means no page count was found, which keeps a failed run apart from a real number.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdf_page_size(const QString& path, int page)
{
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                                         QStringLiteral("-l"), QString::number(page), path});
    const auto m = QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page))
                       .match(info);
    // Without a match the size is invalid (isValid() is false), not 0 x 0.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QStringList pdf_fonts(const QString& path)
{
    QStringList lines = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With fewer than two lines of output, mid() gives an empty list.
    return lines.mid(2);  // the heading and its rule
}

QStringList pdf_barcodes(const QString& path, int page, int dpi)
{
    // The directory and the image in it are deleted on return, so the decoder has to finish before
    // then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the image is named exactly prefix plus ".png", with no page number added,
    // which is the name zbarimg is given below.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix});
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), prefix + QStringLiteral(".png")});
    QStringList codes = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return codes;
}

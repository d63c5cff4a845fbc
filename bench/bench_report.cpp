// A 10,000-row list report to PDF through the report engine, against the
// plainest program that prints the same page: a QPainter loop that draws the
// same strings at the same positions, with the same fonts, into a
// QPdfWriter.
//
// BM_report_memory reports the growth of the peak resident memory while the
// report renders 1,000 and 10,000 rows, beside the size of the PDF written:
// the engine keeps no row it has drawn, so the growth should stay near what
// the PDF writer itself holds.

#include "decimal.h"
#include "report.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "peakmemory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace {

constexpr int row_count = 10000;
constexpr int small_row_count = 1000;

// Column: field, x and width in 0.1 mm, right-aligned.
struct Column {
    const char* field;
    int x;
    int w;
    bool right;
};
// The columns lie side by side: each x is the previous x plus its width, and they end at 1900, the
// A4 width of 2100 less two margins of 100. The order must match the values in Rows and both title
// lists.
const Column columns[] = {
    {"date", 0, 280, false},    {"jobno", 280, 260, false}, {"dest", 540, 200, false},
    {"consinee", 740, 300, false}, {"pcs", 1040, 120, true}, {"weig", 1160, 160, true},
    {"cc_charge", 1320, 200, true}, {"remark", 1520, 380, false},
};
constexpr int row_height = 50;
constexpr int header_height = 60;
constexpr int footer_height = 60;
// Used by the hand-drawn page alone. The template names no margins, so the two layouts agree only
// while the engine's default is the same 10 mm.
constexpr int margin = 100;

// Holds every value ready made, so neither side pays for generating data while it draws: the
// engine reads through the DataSource methods, the bare loop through rows().
class Rows final : public report::DataSource {
public:
    explicit Rows(int n)
    {
        const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
        const QStringList places = {QStringLiteral("台北"), QStringLiteral("台中"), QStringLiteral("高雄"),
                                    QStringLiteral("花蓮")};
        const QStringList people = {QStringLiteral("王小明"), QStringLiteral("陳大文"), QStringLiteral("林美玲")};
        rows_.reserve(n);
        // Row 5, for example, is 5 * 37 = 185 seconds after the start, 08:03:05, with number
        // TW20260000005, the second place, the third person and 1 piece. Its charge is null (5 % 3
        // is not 0) and its remark empty (5 % 7 is not 0).
        for (int i = 0; i < n; ++i) {
            rows_.append({start.addSecs(i * 37), QStringLiteral("TW%1").arg(20260000000 + i),
                          places[i % places.size()], people[i % people.size()], 1 + i % 5,
                          QVariant::fromValue(Decimal(150 + (i * 37) % 4000, 2)),
                          i % 3 ? QVariant() : QVariant::fromValue(Decimal(10000 + i % 900, 2)),
                          i % 7 ? QString() : QStringLiteral("易碎品，請小心輕放")});
        }
    }
    // Inside the class this name hides the constant row_count.
    int row_count() const override { return int(rows_.size()); }
    QStringList field_names() const override
    {
        QStringList names;
        for (const Column& c : columns)
            names << QString::fromLatin1(c.field);
        return names;
    }
    // The field index counts in the order of field_names(). Both indexes must be in range, as at()
    // does not recover from a bad one.
    QVariant value(int row, int field) const override { return rows_.at(row).at(field); }
    const QList<QVariantList>& rows() const { return rows_; }

private:
    QList<QVariantList> rows_;
};

// The first call builds both lists, whichever is asked for. Any n other than row_count gets the
// small list.
const Rows& rows(int n)
{
    static const Rows big(row_count);
    static const Rows small(small_row_count);
    return n == row_count ? big : small;
}

QByteArray list_template()
{
    QString header;
    QString data;
    const QStringList titles = {QStringLiteral("掃描時間"), QStringLiteral("運單號碼"), QStringLiteral("目的地"),
                                QStringLiteral("收件人"),   QStringLiteral("件數"),     QStringLiteral("實重"),
                                QStringLiteral("到付款"),   QStringLiteral("備注")};
    for (size_t i = 0; i < std::size(columns); ++i) {
        // Title and value share one geometry, so they line up. The second column gives a title
        // memo with x="280" w="260" and a data memo holding [ADOQuery."jobno"].
        const Column& c = columns[i];
        const QString geometry = QStringLiteral("x=\"%1\" w=\"%2\"").arg(c.x).arg(c.w);
        const QString align = c.right ? QStringLiteral(" align=\"right\"") : QString();
        header += QStringLiteral("<memo %1 h=\"%2\"%3>%4</memo>").arg(geometry).arg(header_height).arg(align, titles[i]);
        data += QStringLiteral("<memo %1 h=\"%2\"%3>[ADOQuery.\"%4\"]</memo>")
                    .arg(geometry)
                    .arg(row_height)
                    .arg(align, QString::fromLatin1(c.field));
    }
    // The arguments are filled in one after another; this works because the header and data text
    // put in contain no percent signs that a later arg() could take for a place marker.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<kestrova-report version="1">
  <page paper="A4"/>
  <dataset name="ADOQuery"/>
  <band type="page-header" height="%1">%2</band>
  <band type="data" dataset="ADOQuery" height="%3">%4</band>
  <band type="page-footer" height="%5"><memo x="0" w="1900" h="%5" align="center">第[PAGE#]頁</memo></band>
</kestrova-report>
)")
        .arg(header_height)
        .arg(header)
        .arg(row_height)
        .arg(data)
        .arg(footer_height)
        .toUtf8();
}

// The process number keeps two runs at the same time from writing to the same file.
QString output_path(const char* name)
{
    return QDir::temp().filePath(QStringLiteral("kestrova_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name)));
}

bool render_engine(int n, const QString& file)
{
    // A new report for every call, so parsing the template is part of the measured time.
    report::Report r;
    if (!r.load_data(list_template(), QStringLiteral("bench.frf")))
        return false;
    // The name must be the dataset name used in the template. The report gets a pointer, which
    // stays valid because the rows are static.
    r.bind(QStringLiteral("ADOQuery"), &rows(n));
    return r.export_pdf(file);
}

// The same page drawn by hand: the header titles, each row's values as
// text at the columns' places, a new page when the next row would cross
// the footer, the page number at the foot.
void render_bare(int n, const QString& file)
{
    QPdfWriter writer(file);
    // Set before the painter starts, so that it applies to the first page. With zero margins the
    // origin is the paper's corner, and the margin is added by hand in cell and footer.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Declared after the writer and so destroyed before it, which finishes the PDF while the
    // writer still exists.
    QPainter p(&writer);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK TC")});
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(9);
    p.setFont(font);
    // Device units per 0.1 mm. At 1200 dpi this is about 4.72, so the second column's text starts
    // at (100 + 280) * 4.72 plus the padding of 0.8 mm, near 1833.
    const double sx = writer.logicalDpiX() / 254.0;
    const double sy = writer.logicalDpiY() / 254.0;
    const double pad = 8 * sx;
    const QStringList titles = {QStringLiteral("掃描時間"), QStringLiteral("運單號碼"), QStringLiteral("目的地"),
                                QStringLiteral("收件人"),   QStringLiteral("件數"),     QStringLiteral("實重"),
                                QStringLiteral("到付款"),   QStringLiteral("備注")};
    // 2970 - 100 - 60 = 2810. Rows start at 160 below the header, so (2810 - 160) / 50 = 53 fit on
    // a page, and 10,000 rows take 189 pages.
    const double footer_top = 2970 - margin - footer_height;
    int page = 1;
    double y = margin;
    const auto cell = [&](const Column& c, double top, double h, const QString& text) {
        if (text.isEmpty())
            return;
        const QRectF r((margin + c.x) * sx + pad, top * sy, c.w * sx - 2 * pad, h * sy);
        p.drawText(r, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    // Draws at the current y and moves it below the titles, so y must be at the top margin before
    // the call.
    const auto header = [&] {
        for (size_t i = 0; i < std::size(columns); ++i)
            cell(columns[i], y, header_height, titles[i]);
        y += header_height;
    };
    const auto footer = [&] {
        const QRectF r(margin * sx + pad, footer_top * sy, 1900 * sx - 2 * pad, footer_height * sy);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("第%1頁").arg(page));
    };
    header();
    const auto& data = rows(n).rows();
    for (const QVariantList& row : data) {
        // A row that ends exactly on the footer's edge still fits. The order matters: the footer
        // prints the old page number, so it comes before the page is changed and counted, and y is
        // reset before the header uses it.
        if (y + row_height > footer_top) {
            footer();
            writer.newPage();
            ++page;
            y = margin;
            header();
        }
        for (size_t i = 0; i < std::size(columns); ++i) {
            const QVariant& v = row.at(int(i));
            QString text;
            // QVariant cannot turn the program's own Decimal into text by itself, and its default
            // text for a date and time has a "T" between them, so both are formatted here. A null
            // becomes an empty string, which cell skips.
            if (v.userType() == qMetaTypeId<Decimal>())
                text = v.value<Decimal>().to_shortest();
            else if (v.userType() == QMetaType::QDateTime)
                text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                text = v.toString();
            cell(columns[i], y, row_height, text);
        }
        y += row_height;
    }
    // The loop draws a footer only when a page is full, so the last page gets its own here.
    footer();
}

void BM_report_engine(benchmark::State& state)
{
    const QString file = output_path("engine.pdf");
    for (auto _ : state) {
        if (!render_engine(row_count, file)) {
            state.SkipWithError("the engine failed");
            return;
        }
    }
    // Every pass overwrites the same file, so this is the size from the last one.
    state.counters["pdf_kB"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
}

void BM_bare_qpainter_baseline(benchmark::State& state)
{
    const QString file = output_path("bare.pdf");
    for (auto _ : state)
        render_bare(row_count, file);
    state.counters["pdf_kB"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
}


void BM_report_memory(benchmark::State& state)
{
    const int n = int(state.range(0));
    rows(n);  // the rows exist before the peak is reset: they are the window's
    const QString file = output_path("memory.pdf");
    double growth_mb = 0;
    for (auto _ : state) {
        // The kernel's high-water mark covers the whole life of the process; without the reset, a
        // higher peak from an earlier benchmark would hide this one.
        if (!reset_peak()) {
            state.SkipWithError("cannot reset the peak resident memory");
            return;
        }
        const long before = proc_status_kb("VmRSS");
        if (!render_engine(n, file)) {
            state.SkipWithError("the engine failed");
            return;
        }
        // Peak less the resident size just before rendering, in kB: 80,000 before and a peak of
        // 90,240 would give 10 MB.
        growth_mb = double(proc_status_kb("VmHWM") - before) / 1024.0;
    }
    state.counters["peak_growth_MB"] = growth_mb;
    state.counters["pdf_MB"] = double(QFileInfo(file).size()) / 1024.0 / 1024.0;
    QFile::remove(file);
}

}  // namespace

BENCHMARK(BM_report_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bare_qpainter_baseline)->Unit(benchmark::kMillisecond);
// One iteration each, because growth_mb keeps the last pass only, and a repeated pass would start
// with memory the first had already made resident.
BENCHMARK(BM_report_memory)->Arg(small_row_count)->Arg(row_count)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Fonts and text drawing need a QGuiApplication, even though no window is opened.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

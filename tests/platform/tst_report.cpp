// The report engine end to end: templates of our format rendered to PDF
// with fixture rows, and the PDF read back with poppler's tools.

#include "barcode.h"
#include "decimal.h"
#include "pdftext.h"
#include "report.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using report::Paper;
using report::Report;

// Each test wraps a few bands into a small XML template, loads it into a Report, binds fixture
// rows by dataset name, exports a PDF and checks what the PDF tools read back from it. The order
// within a test matters: load first, then bind the rows and set memo texts, then export, since the
// later calls address datasets and memos that the template declares. The row sources are declared
// before the reports that bind them, so they outlive those reports. The tests share one temporary
// directory and otherwise depend on nothing from each other.
Q_DECLARE_METATYPE(Paper)

namespace {

// Serves rows from memory. A field's position in the name list is its column index in each row, so
// both lists must keep the same order.
class TableSource final : public report::DataSource {
public:
    TableSource(QStringList fields, QList<QVariantList> rows) : fields_(std::move(fields)), rows_(std::move(rows)) {}
    int row_count() const override { return int(rows_.size()); }
    QStringList field_names() const override { return fields_; }
    // An unknown row is a caller's error, but a row shorter than the field list yields an invalid
    // QVariant for the missing columns, which reads as null.
    QVariant value(int row, int field) const override { return rows_.at(row).value(field); }

private:
    QStringList fields_;
    QList<QVariantList> rows_;
};

// The body goes in unescaped, so callers must write &lt; for a literal bracket and &quot; inside
// attribute values. ADOQuery is declared here for every template; a test that needs another
// dataset declares it in its own body.
QByteArray wrap(const QString& body, const QString& page = QStringLiteral("<page paper=\"A4\"/>"))
{
    // The bytes must be UTF-8 to match the XML declaration, or the Chinese text of the templates
    // would not parse back intact.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kestrova-report version=\"1\">")
            + page + QStringLiteral("<dataset name=\"ADOQuery\"/>") + body + QStringLiteral("</kestrova-report>"))
        .toUtf8();
}

// Words of a text, blanks of any length between them collapsed, so that a
// line can be compared whatever columns pdftotext laid it out in.
QString squeeze(const QString& text)
{
    return text.simplified();
}

// Waybill rows of two counterparts: ctrno, jobno, pcs, weig, cc, cc_charge.
TableSource shipments()
{
    // Decimal(1250, 2) is 12.50: digits first, then the number of decimals. The two TPE rows stand
    // next to each other so that they form one group, and the PP row has a null charge to show how
    // a missing amount prints and sums.
    return TableSource({QStringLiteral("ctrno"), QStringLiteral("jobno"), QStringLiteral("pcs"), QStringLiteral("weig"),
                        QStringLiteral("cc"), QStringLiteral("cc_charge")},
                       {
                           {QStringLiteral("TPE"), QStringLiteral("A1001"), 2, QVariant::fromValue(Decimal(1250, 2)),
                            QStringLiteral("CC"), QVariant::fromValue(Decimal(30000, 2))},
                           {QStringLiteral("TPE"), QStringLiteral("A1002"), 1, QVariant::fromValue(Decimal(50, 2)),
                            QStringLiteral("PP"), QVariant()},
                           {QStringLiteral("KHH"), QStringLiteral("A1003"), 5, QVariant::fromValue(Decimal(2000, 2)),
                            QStringLiteral("CC"), QVariant::fromValue(Decimal(12050, 2))},
                       });
}

}  // namespace

// Private slots run as tests, and a slot ending in _data fills the table of rows for the test it
// is named after. As the class lives in a .cpp file, its moc output has to be included at the end.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. A failure here skips the test body, so nothing
    // tries to write into a directory that was not created.
    void init() { QVERIFY(dir_.isValid()); }

    // Dataset, field and memo names are deliberately spelled in differing case between the
    // template, the bind and the memo calls, so the test also holds the engine to lookups that
    // ignore case.
    void rows_memos_and_expressions()
    {
        const TableSource rows = shipments();
        Report r;
        // The bar that ends the data memo marks where the last expression stops, so an empty
        // charge can be told from one that printed something.
        QVERIFY2(r.load_data(wrap(QStringLiteral(
                                      "<band type=\"title\" height=\"100\">"
                                      "<memo name=\"Memo_companyname\" x=\"0\" y=\"0\" w=\"1900\" h=\"80\"/>"
                                      "<memo name=\"Memo_lister\" x=\"0\" y=\"0\" w=\"1900\" h=\"80\" align=\"right\"/>"
                                      "</band>"
                                      "<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                      "<memo x=\"0\" w=\"1900\" h=\"60\">No.[LINE#] [adoquery.\"JOBNO\"] 件數[ADOQuery.\"pcs\"]"
                                      " 每件[([ADOQuery.\"weig\"]/[ADOQuery.\"pcs\"])]"
                                      " 到付[(IF([ADOQuery.\"cc\"]='CC',[ADOQuery.\"cc_charge\"],''))]|</memo>"
                                      "</band>")),
                             QStringLiteral("t.frf")),
                 qPrintable(r.error()));
        r.bind(QStringLiteral("ADOQUERY"), &rows);
        // Text set from code is printed as it stands: the square brackets here must come out in
        // the PDF and not be evaluated as an expression.
        QVERIFY(r.set_memo_text(QStringLiteral("memo_companyname"), QStringLiteral("速達快遞 [不是運算式]")));
        QVERIFY(r.set_memo_text(QStringLiteral("Memo_lister"), QStringLiteral("制表人：王小明")));
        // An unknown memo name is reported by the return value and does not spoil the report,
        // which still exports below.
        QVERIFY(!r.set_memo_text(QStringLiteral("Memo_none"), QStringLiteral("x")));
        const QString pdf = dir_.filePath(QStringLiteral("rows.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QString text = squeeze(pdf_text(pdf));
        QVERIFY2(text.contains(QStringLiteral("速達快遞 [不是運算式]")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("制表人：王小明")));
        // 12.50 / 2 gives 6.25, and the charge of 300.00 prints as 300, because a memo without a
        // format drops trailing zeros.
        QVERIFY2(text.contains(QStringLiteral("No.1 A1001 件數2 每件6.25 到付300|")), qPrintable(text));
        // Division by zero would have printed nothing; a PP row has no collect amount.
        QVERIFY(text.contains(QStringLiteral("No.2 A1002 件數1 每件0.5 到付|")));
        // 20.00 / 5 prints as 4 with no decimals, and 120.50 loses only its last zero.
        QVERIFY(text.contains(QStringLiteral("No.3 A1003 件數5 每件4 到付120.5|")));
    }

    void division_by_zero_prints_empty()
    {
        // One row for each way the division can fail: a zero divisor, a null divisor, and a
        // dividend that is not a number.
        const TableSource rows({QStringLiteral("a"), QStringLiteral("b")},
                               {{10, 0}, {10, QVariant()}, {QStringLiteral("x"), 2}});
        Report r;
        // The escaped angle brackets print as themselves around the expression, so an empty result
        // leaves them touching.
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                                "<memo w=\"1900\" h=\"60\">&lt;[([a]/[b])]&gt;</memo></band>")),
                            QStringLiteral("z.frf")));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("zero.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QString text = pdf_text(pdf);
        // All three rows must still print; a failed division empties the expression but neither
        // drops the row nor stops the export.
        QCOMPARE(text.count(QStringLiteral("<>")), 3);
    }

    // The same SUM means something different in each kind of band, and the test pins down each
    // scope with the three waybill rows.
    void sums_per_group_page_and_summary()
    {
        const TableSource rows = shipments();
        Report r;
        // A group header prints its group's total before the group's rows, so that sum has to be
        // known ahead of them. In the data band SUM is a running total, in the group footer it
        // covers the group, in the page footer the page, and in the summary all rows.
        QVERIFY2(r.load_data(wrap(QStringLiteral(
                                      "<band type=\"group-header\" dataset=\"ADOQuery\" group=\"[ADOQuery.&quot;ctrno&quot;]\" height=\"60\">"
                                      "<memo w=\"1900\" h=\"60\">去向 [ADOQuery.\"ctrno\"] 共[SUM([ADOQuery.\"pcs\"])]件</memo></band>"
                                      "<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                      "<memo w=\"1900\" h=\"60\">[ADOQuery.\"jobno\"] 累計[SUM([ADOQuery.\"pcs\"])]</memo></band>"
                                      "<band type=\"group-footer\" dataset=\"ADOQuery\" height=\"60\">"
                                      "<memo w=\"1900\" h=\"60\">小計 [ADOQuery.\"ctrno\"] 件數[SUM([ADOQuery.\"pcs\"])]"
                                      " 重量[SUM([ADOQuery.\"weig\"])] 票數[COUNT()]</memo></band>"
                                      "<band type=\"page-footer\" height=\"60\">"
                                      "<memo w=\"1900\" h=\"60\">本頁件數[SUM([ADOQuery.\"pcs\"])]</memo></band>"
                                      "<band type=\"summary\" height=\"60\">"
                                      "<memo w=\"1900\" h=\"60\" format=\"0.00\">合計到付[SUM([ADOQuery.\"cc_charge\"])]</memo>"
                                      "</band>")),
                             QStringLiteral("g.frf")),
                 qPrintable(r.error()));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("groups.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QString text = squeeze(pdf_text(pdf));
        // The running total goes 2, 3, 8: it carries on into the KHH group instead of restarting
        // at 5. TPE weighs 12.50 + 0.50 = 13. The charges are 300.00 + 120.50, the null adding
        // nothing, and the 0.00 format keeps the last zero of 420.50.
        const QStringList expected = {
            QStringLiteral("去向 TPE 共3件"),       QStringLiteral("A1001 累計2"),
            QStringLiteral("A1002 累計3"),          QStringLiteral("小計 TPE 件數3 重量13 票數2"),
            QStringLiteral("去向 KHH 共5件"),       QStringLiteral("A1003 累計8"),
            QStringLiteral("小計 KHH 件數5 重量20 票數1"), QStringLiteral("合計到付420.50"),
            QStringLiteral("本頁件數8"),
        };
        // Each search starts where the last match ended, so a line that is present but printed too
        // early fails as well as one that is absent.
        qsizetype at = 0;
        for (const QString& line : expected) {
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("「%1」 missing or out of order in: %2").arg(line, text)));
            at = found + line.size();
        }
    }

    void page_breaks_repeat_headers_and_count_pages()
    {
        // The numbers are padded to four digits, J0001 to J0120, so that none is the beginning of
        // another and the pattern below counts each row once. Each row has one piece, which makes
        // a page's sum equal to its number of rows.
        QList<QVariantList> list;
        for (int i = 1; i <= 120; ++i)
            list.append({QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0')), 1});
        const TableSource rows({QStringLiteral("jobno"), QStringLiteral("pcs")}, list);
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral(
                                     "<band type=\"title\" height=\"100\"><memo w=\"1900\" h=\"100\">清單標題</memo></band>"
                                     "<band type=\"page-header\" height=\"60\"><memo w=\"1900\" h=\"60\">運單號碼欄</memo></band>"
                                     "<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                     "<memo w=\"1900\" h=\"60\">[ADOQuery.\"jobno\"]</memo></band>"
                                     "<band type=\"page-footer\" height=\"60\">"
                                     "<memo w=\"1900\" h=\"60\">第[PAGE#]頁 共[TOTALPAGES]頁 本頁[SUM([ADOQuery.\"pcs\"])]件</memo></band>"
                                     "<band type=\"summary\" height=\"60\"><memo w=\"1900\" h=\"60\">總計[COUNT()]票</memo></band>")),
                            QStringLiteral("p.frf")));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("pages.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        // 2970 - 200 margins - 60 footer = 2710 of body: the title, a header
        // and 43 rows on the first page, a header and 44 rows after.
        const int pages = pdf_page_count(pdf);
        // No page has room for more than 44 rows of 60, so two pages hold at most 88 of the 120
        // and a third is needed.
        QCOMPARE(pages, 3);
        // The report's own count must agree with the pages really found in the PDF.
        QCOMPARE(r.page_count(), 3);
        int rows_seen = 0;
        for (int p = 1; p <= pages; ++p) {
            const QString text = squeeze(pdf_text(pdf, p, p));
            QVERIFY2(text.contains(QStringLiteral("運單號碼欄")), qPrintable(text));
            // The title belongs to the first page alone, while the page header checked above must
            // be on each page.
            QCOMPARE(text.contains(QStringLiteral("清單標題")), p == 1);
            // The rows are counted from the page's own text, not from a fixed figure, so the
            // footer sum is held against what was really printed there.
            const int on_page = int(text.count(QRegularExpression(QStringLiteral("J\\d{4}"))));
            // The total must already read 3 on page one, although it is known only once the whole
            // report has been laid out.
            QVERIFY(text.contains(QStringLiteral("第%1頁 共3頁 本頁%2件").arg(p).arg(on_page)));
            rows_seen += on_page;
        }
        QCOMPARE(rows_seen, 120);
        // The summary follows the last row, so it lands on page three, and its count covers all
        // pages.
        QVERIFY(squeeze(pdf_text(pdf, 3, 3)).contains(QStringLiteral("總計120票")));
        // Rows are not lost or repeated across the breaks.
        const QString all = pdf_text(pdf);
        // These two rows lie close to the first page break, where a row could be dropped or
        // printed on both sides.
        QCOMPARE(all.count(QStringLiteral("J0043")), 1);
        QCOMPARE(all.count(QStringLiteral("J0044")), 1);
    }

    // A band taller than a page gets a page of its own and the report ends;
    // a group header with new-page starts each later group on a new page.
    void oversized_bands_and_group_pages()
    {
        const TableSource rows = shipments();
        Report tall;
        // The band is 3500 tenths of a millimetre high, more than the 2970 of an A4 sheet, so it
        // can fit on no page at all. An engine that kept moving it to a fresh page would never
        // finish.
        QVERIFY(tall.load_data(wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"3500\">"
                                                   "<memo w=\"900\" h=\"60\">[ADOQuery.\"jobno\"]</memo></band>")),
                               QStringLiteral("tall.frf")));
        tall.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("tall.pdf"));
        QVERIFY2(tall.export_pdf(pdf), qPrintable(tall.error()));
        // Three rows make exactly three pages: no empty page comes before, between or after the
        // oversized bands.
        QCOMPARE(pdf_page_count(pdf), 3);
        QVERIFY(pdf_text(pdf, 2, 2).contains(QStringLiteral("A1002")));

        Report grouped;
        QVERIFY(grouped.load_data(
            wrap(QStringLiteral("<band type=\"page-header\" height=\"60\"><memo w=\"900\" h=\"60\">頁首</memo></band>"
                                "<band type=\"group-header\" dataset=\"ADOQuery\" group=\"[ADOQuery.&quot;ctrno&quot;]\" "
                                "height=\"60\" new-page=\"true\"><memo w=\"900\" h=\"60\">去向[ADOQuery.\"ctrno\"]</memo></band>"
                                "<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                "<memo w=\"900\" h=\"60\">[ADOQuery.\"jobno\"]</memo></band>")),
            QStringLiteral("grouped.frf")));
        grouped.bind(QStringLiteral("ADOQuery"), &rows);
        // The export overwrites the file of the first half of this test, so the checks on the tall
        // report have to come before it.
        QVERIFY2(grouped.export_pdf(pdf), qPrintable(grouped.error()));
        // Two groups make two pages. The first group stays on the page already open, so new-page
        // must not cause a blank page at the start.
        QCOMPARE(pdf_page_count(pdf), 2);
        const QString second = pdf_text(pdf, 2, 2).simplified();
        // After the forced break the page header is printed again above the group header, and then
        // the group's row.
        QVERIFY2(second.contains(QStringLiteral("頁首 去向KHH A1003")), qPrintable(second));
        QVERIFY(!pdf_text(pdf, 1, 1).contains(QStringLiteral("KHH")));
    }

    void missing_field_is_a_clear_error()
    {
        const TableSource rows = shipments();
        Report r;
        // Loading succeeds, because the template is well formed; the field can be found missing
        // only against the rows bound later.
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"60\">"
                                                "<memo name=\"Memo_total\" w=\"1900\" h=\"60\">[SUM([ADOQuery.\"nosuch\"])]</memo>"
                                                "</band>")),
                            QStringLiteral("missing.frf")));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        QVERIFY(!r.prepare());
        // The message has to name the template, the memo and the field, so that whoever maintains
        // the template can find the spot.
        QVERIFY2(r.error().contains(QStringLiteral("missing.frf")) && r.error().contains(QStringLiteral("Memo_total"))
                     && r.error().contains(QStringLiteral("nosuch")),
                 qPrintable(r.error()));
        const QString pdf = dir_.filePath(QStringLiteral("missing.pdf"));
        // Export must fail as well, and leave no file that could be taken for a finished report.
        QVERIFY(!r.export_pdf(pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    // Each row pairs a bad template with a fragment its error message must contain, usually the
    // offending word itself.
    void bad_files_name_themselves_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("says");
        QTest::newRow("another format") << QByteArray("TFRPF\x01\x02binary") << QStringLiteral("不是報表模板");
        // Well-formed XML is not enough: the root element has to be the one wrap() writes.
        QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><report/>") << QStringLiteral("不是報表模板");
        QTest::newRow("bad band") << wrap(QStringLiteral("<band type=\"middle\" height=\"1\"/>"))
                                  << QStringLiteral("middle");
        // The bracket of the expression is never closed. Unlike a missing field, this is a fault
        // of the template itself and is caught on loading.
        QTest::newRow("bad expression")
            << wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"60\"><memo>[ADOQuery.\"a\"</memo></band>"))
            << QStringLiteral("備注");
        // A group footer has no grouping expression of its own, so the message names the header
        // band it lacks.
        QTest::newRow("footer without header")
            << wrap(QStringLiteral("<band type=\"group-footer\" dataset=\"ADOQuery\" height=\"60\"/>"))
            << QStringLiteral("group-header");
        QTest::newRow("bad number") << wrap(QStringLiteral("<band type=\"title\" height=\"abc\"/>"))
                                    << QStringLiteral("abc");
    }
    void bad_files_name_themselves()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, says);
        // This test goes through a real file, since load() takes a path. Each data row overwrites
        // the same name.
        const QString path = dir_.filePath(QStringLiteral("Broken.frf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Closing flushes the bytes to disk before load() opens the file again.
        f.close();
        Report r;
        QVERIFY(!r.load(path));
        // The message begins with the bare file name, without the temporary directory in front of
        // it.
        QVERIFY2(r.error().startsWith(QStringLiteral("Broken.frf")) && r.error().contains(says), qPrintable(r.error()));
        // A failed load must not leave a half-read template that counts as loaded.
        QVERIFY(!r.is_loaded());
    }

    void missing_file()
    {
        // No test writes this name into the temporary directory. The whole message is compared, so
        // it must carry the file name without its path.
        Report r;
        QVERIFY(!r.load(dir_.filePath(QStringLiteral("l_see.frf"))));
        QCOMPARE(r.error(), QStringLiteral("l_see.frf文件不存在！！！"));
    }

    void paper_sizes_data()
    {
        QTest::addColumn<QString>("page");
        // Paper can be a column type, and be streamed into a row, because it is declared as a
        // metatype at global scope near the top.
        QTest::addColumn<Paper>("set");
        QTest::addColumn<QSizeF>("points");
        // Lengths are in tenths of a millimetre, 254 to the inch, and a PDF point is 1/72 inch:
        // 2100 becomes 2100 / 254 * 72 = 595.3 points.
        const auto pt = [](double tenths) { return tenths / 254.0 * 72.0; };
        // A Paper of zero width means that none is set, so the template's own page decides.
        QTest::newRow("A4 template") << QStringLiteral("<page paper=\"A4\"/>") << Paper{0, 0, 0, false}
                                     << QSizeF(pt(2100), pt(2970));
        QTest::newRow("A4 landscape") << QStringLiteral("<page paper=\"9\" orientation=\"landscape\"/>")
                                      << Paper{0, 0, 0, false} << QSizeF(pt(2970), pt(2100));
        QTest::newRow("custom template")
            << QStringLiteral("<page paper=\"256\" width=\"2410\" height=\"1400\"/>") << Paper{0, 0, 0, false}
            << QSizeF(pt(2410), pt(1400));
        QTest::newRow("half sheet template") << QStringLiteral("<page paper=\"half\"/>") << Paper{0, 0, 0, false}
                                             << QSizeF(pt(2159), pt(1396));
        // The paper set from code wins over the A4 that the template asks for.
        QTest::newRow("half sheet set") << QStringLiteral("<page paper=\"A4\"/>") << Paper::half_sheet()
                                        << QSizeF(pt(2159), pt(1396));
        // The set paper replaces the template's orientation along with its size: the page is 2400
        // wide and 1800 high although the template says landscape.
        QTest::newRow("printer.ini paper set")
            << QStringLiteral("<page paper=\"A4\" orientation=\"landscape\"/>") << Paper{256, 2400, 1800, false}
            << QSizeF(pt(2400), pt(1800));
    }
    void paper_sizes()
    {
        QFETCH(QString, page);
        QFETCH(Paper, set);
        QFETCH(QSizeF, points);
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"title\" height=\"60\"><memo w=\"500\" h=\"60\">紙</memo></band>"),
                                 page),
                            QStringLiteral("paper.frf")));
        // The paper is set only when a data row gives one, so the other rows test the template's
        // page untouched.
        if (set.width > 0)
            r.set_paper(set);
        const QString pdf = dir_.filePath(QStringLiteral("paper.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QSizeF got = pdf_page_size(pdf);
        // The tolerance of 0.6 points, about 0.2 mm, absorbs rounding of the page size but is far
        // too small to hide a wrong format.
        QVERIFY2(qAbs(got.width() - points.width()) < 0.6 && qAbs(got.height() - points.height()) < 0.6,
                 qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
    }

    void barcodes_decode_data()
    {
        // The decoded column carries the symbology in front of the value, so a code that reads
        // correctly but was drawn in the wrong symbology fails too.
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("code128") << QStringLiteral("code128") << QStringLiteral("TW2026121600017")
                                 << QStringLiteral("CODE-128:TW2026121600017");
        // Code 128 can hold lower-case letters, which plain Code 39 cannot, so this value must
        // come back with its case unchanged.
        QTest::newRow("code128 lower") << QStringLiteral("code128") << QStringLiteral("ab-19x")
                                       << QStringLiteral("CODE-128:ab-19x");
        QTest::newRow("code39") << QStringLiteral("code39") << QStringLiteral("KX-88001")
                                << QStringLiteral("CODE-39:KX-88001");
    }
    void barcodes_decode()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        const TableSource rows({QStringLiteral("jobno")}, {{value}});
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"300\">"
                                                "<barcode name=\"Bar\" x=\"100\" y=\"0\" w=\"900\" h=\"250\" symbology=\"%1\">"
                                                "[ADOQuery.\"jobno\"]</barcode></band>")
                                     .arg(symbology)),
                            QStringLiteral("bar.frf")));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("bar.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        // Comparing the whole list also requires that exactly one code is found on the page.
        QCOMPARE(pdf_barcodes(pdf), QStringList{decoded});
        QVERIFY(pdf_text(pdf).contains(value));  // the human-readable line
    }

    void code39_refuses_what_it_cannot_encode()
    {
        // The encoder is asked directly first: a refusal gives zero modules and an error text,
        // never a partial code.
        const auto bars = report::encode_barcode(report::Symbology::Code39, QStringLiteral("小寫"));
        QCOMPARE(bars.modules, 0);
        QVERIFY(!bars.error.isEmpty());
        const TableSource rows({QStringLiteral("jobno")}, {{QStringLiteral("中文")}});
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"data\" dataset=\"ADOQuery\" height=\"300\">"
                                                "<barcode w=\"900\" h=\"250\" symbology=\"code39\">[ADOQuery.\"jobno\"]</barcode>"
                                                "</band>")),
                            QStringLiteral("bad39.frf")));
        r.bind(QStringLiteral("ADOQuery"), &rows);
        const QString pdf = dir_.filePath(QStringLiteral("bad39.pdf"));
        // One value that cannot be encoded does not fail the report. The export succeeds, and the
        // value is printed with a note in place of the bars, so the reader sees what is wrong.
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        QVERIFY(pdf_text(pdf).contains(QStringLiteral("中文（無法編碼）")));
        QVERIFY(pdf_barcodes(pdf).isEmpty());
    }

    void stretching_memo_keeps_the_whole_text()
    {
        // Forty numbered sentences of nine characters make 360 characters, far more than a memo of
        // 100 by 8 mm can show, and the numbers tell which part is lost if the check fails.
        QString long_text;
        for (int i = 0; i < 40; ++i)
            long_text += QStringLiteral("第%1句留言內容。").arg(i, 2, 10, QLatin1Char('0'));
        Report r;
        // Both the band and the memo are marked to stretch: the memo grows with its text, and the
        // band with it, which pushes the summary down.
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"title\" height=\"80\" stretch=\"true\">"
                                                "<memo name=\"Memo_dialog\" w=\"1000\" h=\"80\" wrap=\"true\" stretch=\"true\" valign=\"top\"/>"
                                                "</band>"
                                                "<band type=\"summary\" height=\"60\"><memo w=\"1000\" h=\"60\">完</memo></band>")),
                            QStringLiteral("s.frf")));
        QVERIFY(r.set_memo_text(QStringLiteral("Memo_dialog"), long_text));
        const QString pdf = dir_.filePath(QStringLiteral("stretch.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        // Wrapping breaks the text at places the test cannot foresee. The original holds no
        // blanks, so removing them all from the PDF text makes the two comparable.
        const QString text = pdf_text(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(long_text), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("完")));  // below the grown memo, not over it
    }

    void chinese_text_is_embedded()
    {
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"title\" height=\"80\"><memo w=\"1000\" h=\"80\">收件人簽名</memo></band>")),
                            QStringLiteral("font.frf")));
        const QString pdf = dir_.filePath(QStringLiteral("font.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        // Kept for the end of the test; the second report in between goes to a file of its own.
        const QStringList fonts = pdf_fonts(pdf);
        // Digits and letters beside Chinese come back as text too: a waybill
        // number must be found in the PDF.
        Report mixed;
        QVERIFY(mixed.load_data(wrap(QStringLiteral("<band type=\"title\" height=\"80\"><memo name=\"m\" w=\"1800\" h=\"80\"/></band>")),
                                QStringLiteral("mixed.frf")));
        // The line mixes Chinese, letters and digits, and includes a bracketed expression that
        // must print literally, since it is set from code.
        const QString line = QStringLiteral("合計[SUM(1)] 第12頁 單號A1001 0123456789 共3票");
        mixed.set_memo_text(QStringLiteral("m"), line);
        const QString mixed_pdf = dir_.filePath(QStringLiteral("mixed.pdf"));
        QVERIFY2(mixed.export_pdf(mixed_pdf), qPrintable(mixed.error()));
        // Nothing else is on the page, so the whole text must be equal; a character that is drawn
        // but cannot be read back as text fails here.
        QCOMPARE(pdf_text(mixed_pdf).simplified(), line);
        // Without this check an empty font list would let the loop below pass with nothing tested.
        QVERIFY(!fonts.isEmpty());
        for (const QString& f : fonts)
            QVERIFY2(f.contains(QStringLiteral("NotoSansCJK")) && f.contains(QStringLiteral(" yes ")), qPrintable(f));
    }

    void chart_draws_its_rows()
    {
        const TableSource rows({QStringLiteral("day"), QStringLiteral("pcs")},
                               {{QStringLiteral("週一"), 12}, {QStringLiteral("週二"), 30}, {QStringLiteral("週三"), 7}});
        // Both chart kinds get the same rows and must pass the same checks, each in a file named
        // after its kind.
        for (const QString& kind : {QStringLiteral("bar"), QStringLiteral("line")}) {
            Report r;
            QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"summary\" height=\"800\">"
                                                    "<chart kind=\"%1\" dataset=\"ADOQuery\" w=\"1500\" h=\"700\" "
                                                    "label=\"[ADOQuery.&quot;day&quot;]\" value=\"[ADOQuery.&quot;pcs&quot;]\"/>"
                                                    "</band>")
                                         .arg(kind)),
                                QStringLiteral("chart.frf")));
            r.bind(QStringLiteral("ADOQuery"), &rows);
            const QString pdf = dir_.filePath(kind + QStringLiteral(".pdf"));
            QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
            const QString text = squeeze(pdf_text(pdf));
            // The largest value and the first and last labels must be readable as text, so a chart
            // that cuts off either end of its rows fails.
            QVERIFY2(text.contains(QStringLiteral("30")) && text.contains(QStringLiteral("週一"))
                         && text.contains(QStringLiteral("週三")),
                     qPrintable(text));
        }
    }

    void memos_by_name_move_and_clear()
    {
        const TableSource rows = shipments();
        Report r;
        QVERIFY(r.load_data(wrap(QStringLiteral("<band type=\"title\" height=\"200\">"
                                                "<memo name=\"Memo_a\" x=\"0\" y=\"0\" w=\"800\" h=\"60\">甲欄</memo>"
                                                "<memo name=\"Memo_b\" x=\"0\" y=\"100\" w=\"800\" h=\"60\">乙欄</memo>"
                                                "</band>")),
                            QStringLiteral("m.frf")));
        // The names come back in template order and in their original spelling, although lookups
        // by name ignore case.
        QCOMPARE(r.memo_names(), (QStringList{QStringLiteral("Memo_a"), QStringLiteral("Memo_b")}));
        QVERIFY(r.has_memo(QStringLiteral("MEMO_A")));
        QVERIFY(r.clear_memo(QStringLiteral("memo_a")));
        // The rectangle is in tenths of a millimetre, and x counts from the left margin, not from
        // the edge of the sheet.
        QVERIFY(r.set_memo_geometry(QStringLiteral("Memo_B"), QRect(1000, 0, 800, 60)));
        QCOMPARE(r.memo_geometry(QStringLiteral("memo_b")), QRect(1000, 0, 800, 60));
        const QString pdf = dir_.filePath(QStringLiteral("m.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QString text = pdf_text(pdf);
        QVERIFY(!text.contains(QStringLiteral("甲欄")));
        // Moved 100 mm to the right of the margin (10 mm): 110 mm = 311.8 pt.
        const QList<PdfWord> words = pdf_words(pdf);
        const auto moved = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QStringLiteral("乙欄"); });
        QVERIFY(moved != words.end());
        // Left where it was, the memo would start at 10 mm, about 28 points, so a tolerance of 6
        // points for the placing of the text cannot hide a move that did not happen.
        QVERIFY2(qAbs(moved->box.left() - 311.8) < 6, qPrintable(QString::number(moved->box.left())));
    }

    void unbound_dataset_prints_no_rows()
    {
        Report r;
        // This dataset is declared in addition to the one from wrap() and is never bound. Its
        // field cannot be checked against any rows, yet that must not be an error, unlike an
        // unknown field of a bound dataset.
        QVERIFY(r.load_data(wrap(QStringLiteral("<dataset name=\"ADOQuery2\"/>"
                                                "<band type=\"data\" dataset=\"ADOQuery2\" height=\"60\"><memo w=\"900\" h=\"60\">行[ADOQuery2.\"x\"]</memo></band>"
                                                "<band type=\"summary\" height=\"60\"><memo w=\"900\" h=\"60\">合計[SUM([ADOQuery2.\"x\"])]</memo></band>")),
                            QStringLiteral("u.frf")));
        QCOMPARE(r.dataset_names(), (QStringList{QStringLiteral("ADOQuery"), QStringLiteral("ADOQuery2")}));
        const QString pdf = dir_.filePath(QStringLiteral("u.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        const QString text = squeeze(pdf_text(pdf));
        // The fixed text of the data band is missing too, so the band was not printed at all,
        // rather than printed once with an empty field.
        QVERIFY(!text.contains(QStringLiteral("行")));
        // A sum over no rows prints 0 and not an empty text.
        QVERIFY(text.contains(QStringLiteral("合計0")));
    }

private:
    // Removed with its contents when the test object is destroyed. Some file names are used more
    // than once, so a test must read its PDF right after exporting it.
    QTemporaryDir dir_;
};


// Creates the application object before the tests run; Qt needs one before fonts can be used to
// lay out text.
QTEST_MAIN(TestReport)
#include "tst_report.moc"

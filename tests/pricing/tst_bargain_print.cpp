// The printed price tables of contract routes, from the shipped templates
// against a contract entered through its record classes: the zone table of a
// route with twenty zones, three zones and none, the destination table with
// each value under the heading that names it, and the routes that are not
// printed. Every report is rendered to PDF and read back.

#include "apppath.h"
#include "d_bargain.h"
#include "d_bargain_print.h"
#include "pdftext.h"
#include "report.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Schemes on top of the test network: Z20 with the zones 01區..20區; Z3 with
// 03區, 07區, 12區 (written in lower and upper case alike) and a zone Q9
// whose code is no column title; ZE without zones.
// The clerk makes quote contracts (報價合同制作, N54) here.
const char scheme_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '54');
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES
    ('Z20', '二十區', '', 'NA2', 'ADM'), ('Z3', '三區', '', 'NA2', 'ADM'), ('ZE', '無區', '', 'NA2', 'ADM');
INSERT INTO hub_area (hub, area, areaname, operator)
    SELECT 'Z20', lpad(n::text, 2, '0') || '區', n || '區', 'ADM' FROM generate_series(1, 20) n;
INSERT INTO hub_area (hub, area, areaname, operator) VALUES
    ('Z3', '12區', '十二', 'ADM'), ('Z3', '03區', '三', 'ADM'), ('Z3', 'Q9', '九', 'ADM'), ('Z3', '07區', '七', 'ADM');
)SQL";

// Price rows of a zone route: zone n costs 1000 + n·10 + the row's
// offset, so every price read back names its zone and row.
QString zone_rows(const QString& route, const QString& pptype, const QString& type, const QString& cls,
                  const char* weight, int offset)
{
    // The twenty price columns are filled whatever zones the route's scheme has, so a route with
    // three zones or none still holds prices that its table must leave out. Zones are 10 apart and
    // offsets stay below 5, so no two cells share a price: zone 7 with offset 1 gives 1071.50,
    // zone 8 with the same offset 1081.50.
    QStringList columns, values;
    for (int n = 1; n <= 20; ++n) {
        columns << QStringLiteral("direct_area%1").arg(n);
        values << QStringLiteral("%1.50").arg(1000 + n * 10 + offset);
    }
    // The seven texts go in with one arg() call, which replaces the markers in a single pass.
    // Weight and prices stand unquoted because they are numbers; the weight is passed as text so
    // that it reaches the SQL exactly as written.
    return QStringLiteral("INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, "
                          "class, direct_weig, %1) VALUES ('HT1', '%2', 'A', '%3', '%4', '%5', %6, %7);\n")
        .arg(columns.join(QStringLiteral(", ")), route, pptype, type, cls, QString::fromLatin1(weight),
             values.join(QStringLiteral(", ")));
}

// Spacing and line breaks in text read from a PDF depend on the layout, so they are dropped before
// searching. Neighbouring cells then run together, which lets a test look for 寄付0.50 as proof that
// payer and weight share a row. Expected texts must therefore contain no blanks.
QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

}  // namespace

// Checks the printed price tables against one contract, HT1, which initTestCase enters once with
// six routes and their prices. The tests only read that data, each through its own Tbargain_print.
// Most go through render(), which fills and exports a report, and then compare the PDF's text,
// word positions or memo geometry; the last two call print() and look at the messages and dialogs
// it raised. Templates and PDFs share one temporary directory, so a test that moves a template has
// to put it back.
class tst_bargain_print : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ so that it is destroyed first: the connection has to end before the
    // database it is logged in to goes away.
    std::unique_ptr<ServerLink> link_;
    // Serves as the application directory during the run; it receives copies of the templates and
    // the exported PDFs, and is deleted with the test object.
    QTemporaryDir app_;
    // Numbers the exported files, so that no test reads back a PDF left by an earlier one.
    int pdfs_ = 0;

    // Enters one route of HT1 and returns the answer of save(), where "1" means success. The
    // method decides what is printed later: "A" gives the zone table, "B" the destination table,
    // "C" and "D" nothing.
    QString route(const QString& code, const QString& scheme, const QString& method)
    {
        Tbargain_child c;
        // QVERIFY and QCOMPARE return without a value and so can't be used here. A text other than
        // "1" makes the caller's QCOMPARE fail and shows the reason in its output.
        if (c.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        c.bargain_no = QStringLiteral("HT1");
        c.bargain_childno = code;
        // Name and remark carry the code, so finding 路線R20 or 說明R20 in a PDF proves that the right
        // route was printed.
        c.bargain_childname = QStringLiteral("路線") + code;
        c.hub_area = scheme;
        c.bargain_type = method;
        c.bargain_cur = QStringLiteral("RMB");
        c.remark = QStringLiteral("說明") + code;
        c.loc_code = QStringLiteral("NA0");
        c.operator_ = QStringLiteral("CLK");
        return c.save(Tbargain_child::op_add, nullptr);
    }

    // Fills the route's report and writes it as a PDF; the PDF's path.
    QString render(Tbargain_print& p, const QString& code)
    {
        p.company_name = QStringLiteral("測試快遞公司");
        // The contract was saved as HT1 and is asked for in lower case, so each rendered report
        // also shows that the lookup ignores case.
        const Tbargain_print::Outcome outcome = p.fill(*link_, QStringLiteral("ht1"), code);
        // An empty path stands for failure; the calling test stops on it, and the warning keeps
        // the outcome and error text that the path can't carry.
        if (outcome != Tbargain_print::Outcome::filled) {
            qWarning() << "not filled" << int(outcome) << p.error();
            return {};
        }
        const QString pdf = app_.filePath(QStringLiteral("print%1.pdf").arg(++pdfs_));
        if (!p.report()->export_pdf(pdf)) {
            qWarning() << p.report()->error();
            return {};
        }
        return pdf;
    }

private slots:
    // Qt Test runs this once before the tests and runs none of them if it fails. The order
    // matters: templates in place, database filled, clerk logged in, contract saved, then its
    // routes, and last the price rows that refer to them.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        QVERIFY(app_.isValid());
        set_app_dir(app_.path());
        // The templates come from the source tree named by the environment. Without that variable
        // the path leads nowhere useful and the copy below fails, which stops the run early.
        const QDir source(qEnvironmentVariable("KESTROVA_SOURCE_DIR") + QStringLiteral("/resources/report_kestrova"));
        QVERIFY(QDir(app_.path()).mkpath(QStringLiteral("report_kestrova")));
        for (const QString& file : {Tbargain_print::zone_template, Tbargain_print::destination_template})
            QVERIFY(QFile::copy(source.filePath(file), app_.filePath(QStringLiteral("report_kestrova/") + file)));

        db_ = std::make_unique<TestDatabase>();
        QString error;
        QVERIFY2(db_->ok() && db_->exec(QString::fromUtf8(scheme_rows), &error), qPrintable(db_->error() + error));
        // The clerk enters his station's contracts: his group gets the
        // contract window's menu right, which the server checks.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id IN ('5', '54')")));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.bargainprint"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));

        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        b.bargain_no = QStringLiteral("HT1");
        b.bargain_name = QStringLiteral("合同HT1");
        b.bargain_date = QDateTime(QDate(2024, 1, 5), QTime(9, 30));
        b.bargain_type = QStringLiteral("AA");
        b.clno = QStringLiteral("CA1");
        b.chname = QStringLiteral("甲客戶");
        b.loc_code = QStringLiteral("NA0");
        b.operator_ = QStringLiteral("CLK");
        QCOMPARE(b.save(Tbargain::op_add, nullptr, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(route(QStringLiteral("R20"), QStringLiteral("Z20"), QStringLiteral("A")), QStringLiteral("1"));
        // The scheme is stored as Z3 but entered as z3, so the three-zone test passes only if
        // zones are found regardless of case.
        QCOMPARE(route(QStringLiteral("R3"), QStringLiteral("z3"), QStringLiteral("A")), QStringLiteral("1"));
        QCOMPARE(route(QStringLiteral("R0"), QStringLiteral("ZE"), QStringLiteral("A")), QStringLiteral("1"));
        QCOMPARE(route(QStringLiteral("RB"), QStringLiteral("Z3"), QStringLiteral("B")), QStringLiteral("1"));
        // RC and RD get no price rows: their method alone must keep them from being printed.
        QCOMPARE(route(QStringLiteral("RC"), QStringLiteral("Z20"), QStringLiteral("C")), QStringLiteral("1"));
        QCOMPARE(route(QStringLiteral("RD"), QStringLiteral("Z20"), QStringLiteral("D")), QStringLiteral("1"));

        // Both payers, both goods types and both classes; offsets 0..4 name
        // the rows. Loaded in an order the print has to sort.
        QString sql;
        // The three routes get the same four rows and differ only in their scheme, so differences
        // between their tables come from the zones. The heaviest parcel row goes in first although
        // it has to print last.
        for (const QString& r : {QStringLiteral("R20"), QStringLiteral("R3"), QStringLiteral("R0")}) {
            sql += zone_rows(r, QStringLiteral("CC"), QStringLiteral("SPX"), QStringLiteral("MAX"), "20", 4);
            sql += zone_rows(r, QStringLiteral("PP"), QStringLiteral("SPX"), QStringLiteral("MIN"), "1.5", 3);
            sql += zone_rows(r, QStringLiteral("PP"), QStringLiteral("DOX"), QStringLiteral("MIN"), "0.5", 1);
            sql += zone_rows(r, QStringLiteral("CC"), QStringLiteral("DOX"), QStringLiteral("MIN"), "0.75", 2);
        }
        // The four prices and weights of both rows are eight different numbers, so a value found
        // in the PDF belongs to one column and one row. 07區 is inserted before 03區 to make the
        // print sort them.
        sql += QStringLiteral(
            "INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest, "
            "wt_break1, wt_break2, igram, iunit, ngram, nunit) VALUES "
            "('HT1', 'RB', 'B', 'PP', 'SPX', 'MIN', '07區', 0, 10, 1.5, 23, 0.5, 4), "
            "('HT1', 'RB', 'B', 'CC', 'DOX', 'MIN', '03區', 0, 5, 2.5, 31, 0.25, 6);");
        QVERIFY2(db_->exec(sql, &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The connection is closed before its database is dropped.
        link_.reset();
        db_.reset();
    }

    void twenty_zones_print_every_heading_and_price()
    {
        Tbargain_print p;
        const QString pdf = render(p, QStringLiteral("r20"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(p.zone_titles().size(), 20);
        QCOMPARE(p.route_name, QStringLiteral("路線R20"));
        const QString text = squeezed(pdf_text(pdf));
        QVERIFY(text.contains(QStringLiteral("測試快遞公司")));
        QVERIFY(text.contains(QStringLiteral("路線R20")));
        QVERIFY(text.contains(QStringLiteral("幣別:RMB")));
        QVERIFY(text.contains(QStringLiteral("說明R20")));
        // Twenty headings with four rows each make 80 prices to find. The number is padded to two
        // digits as in the scheme, so 7 becomes 07區.
        for (int n = 1; n <= 20; ++n) {
            QVERIFY2(text.contains(QStringLiteral("%1區").arg(n, 2, 10, QLatin1Char('0'))), qPrintable(QString::number(n)));
            for (int offset = 1; offset <= 4; ++offset) {
                const QString price = QStringLiteral("%1.50").arg(1000 + n * 10 + offset);
                QVERIFY2(text.contains(price), qPrintable(price));
            }
        }
        // Each column 125 wide: the width of the table shared by twenty.
        QCOMPARE(p.report()->memo_geometry(QStringLiteral("memo_name20")).width(), 123);
    }

    void rows_print_grouped_by_goods_type_then_class()
    {
        Tbargain_print p;
        const QString pdf = render(p, QStringLiteral("R20"));
        QVERIFY(!pdf.isEmpty());
        const QString text = squeezed(pdf_text(pdf));
        // Documents (one class) first, then parcels: MIN before MAX; within
        // a class by weight, both payers named on their rows.
        const QStringList order = {QStringLiteral("貨品類型：文件"), QStringLiteral("寄付0.50"),
                                   QStringLiteral("到付0.75"), QStringLiteral("貨品類型：包裹"),
                                   QStringLiteral("小貨（直接價格）"), QStringLiteral("寄付1.50"),
                                   QStringLiteral("大貨（單位價格:1KG）"), QStringLiteral("到付20.00")};
        // Starting at -1 makes the first search begin at position 0 and lets a missing first part
        // fail too, since -1 is not greater than -1.
        qsizetype at = -1;
        for (const QString& part : order) {
            // Each search begins behind the previous hit. A part that occurs only earlier in the
            // text gives -1 and fails just like one that is absent.
            const qsizetype found = text.indexOf(part, at + 1);
            QVERIFY2(found > at, qPrintable(part + QStringLiteral(" out of order in ") + text));
            at = found;
        }
    }

    void three_zones_share_the_width_and_print_only_theirs()
    {
        Tbargain_print p;
        const QString pdf = render(p, QStringLiteral("R3"));
        QVERIFY(!pdf.isEmpty());
        // The zones were inserted as 12, 03, Q9, 07. The titles must come back sorted and without
        // Q9, which has no price column.
        QCOMPARE(p.zone_titles(), (QStringList{QStringLiteral("03區"), QStringLiteral("07區"), QStringLiteral("12區")}));
        // Integer division, so a remainder of up to two units stays unused at the right edge.
        const int w = Tbargain_print::zone_table_width / 3;
        const int x0 = p.report()->memo_geometry(QStringLiteral("line_name0")).x();
        // Pairs of zone number and position in the table. Memos are named after the zone, not the
        // position: zone 7 uses memo_name7 and memo_data7 but stands in the second column, k = 1.
        const QList<std::pair<int, int>> placed = {{3, 0}, {7, 1}, {12, 2}};
        for (const auto& [zone, k] : placed) {
            const int left = x0 + k * w + Tbargain_print::zone_table_offset;
            QCOMPARE(p.report()->memo_geometry(QStringLiteral("line_name%1").arg(zone)).x(), left);
            for (const QString& memo : {QStringLiteral("memo_name%1"), QStringLiteral("memo_data%1")}) {
                const QRect g = p.report()->memo_geometry(memo.arg(zone));
                // The text keeps one unit clear of the line on either side, hence left + 1 and w -
                // 2. The same rule turns the 125 of the twenty-zone table into 123.
                QCOMPARE(g.x(), left + 1);
                QCOMPARE(g.width(), w - 2);
            }
        }
        QCOMPARE(p.report()->memo_text(QStringLiteral("memo_name7")), QStringLiteral("07區"));

        const QString text = squeezed(pdf_text(pdf));
        for (const QString& heading : p.zone_titles())
            QVERIFY(text.contains(heading));
        // Prices of the row with offset 1: 1031.50, 1071.50 and 1121.50.
        for (const int zone : {3, 7, 12})
            QVERIFY(text.contains(QStringLiteral("%1.50").arg(1000 + zone * 10 + 1)));
        // The headings appear in column order.
        QVERIFY(text.indexOf(QStringLiteral("03區")) < text.indexOf(QStringLiteral("07區")));
        QVERIFY(text.indexOf(QStringLiteral("07區")) < text.indexOf(QStringLiteral("12區")));
        // These zones have prices stored for R3 but are not in its scheme, so neither heading nor
        // price may show up; zone 11, for instance, would print 1111.50.
        for (const int zone : {1, 2, 4, 11, 20}) {
            QVERIFY2(!text.contains(QStringLiteral("%1區").arg(zone, 2, 10, QLatin1Char('0'))), qPrintable(QString::number(zone)));
            QVERIFY(!text.contains(QStringLiteral("%1.50").arg(1000 + zone * 10 + 1)));
        }
    }

    void no_zone_prints_the_weights_alone()
    {
        Tbargain_print p;
        const QString pdf = render(p, QStringLiteral("R0"));
        QVERIFY(!pdf.isEmpty());
        // A scheme without zones is no error: the report is still filled, only with no titles.
        QVERIFY(p.zone_titles().isEmpty());
        const QString text = squeezed(pdf_text(pdf));
        // The weights of the four rows, printed with two decimals, so the stored 20 reads 20.00.
        for (const char* weight : {"0.50", "0.75", "1.50", "20.00"})
            QVERIFY2(text.contains(QString::fromLatin1(weight)), weight);
        QVERIFY(text.contains(QStringLiteral("重量")));
        QVERIFY(!text.contains(QStringLiteral("01區")));
        QVERIFY(!text.contains(QStringLiteral("1010.50")));
    }

    // Every value of a method "B" row sits under the heading that names it:
    // the first price under 起價, the next weight step under 續重.
    void destination_table_values_under_their_headings()
    {
        Tbargain_print p;
        const QString pdf = render(p, QStringLiteral("RB"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(p.method(), QStringLiteral("B"));
        const QString text = squeezed(pdf_text(pdf));
        QVERIFY(text.contains(QStringLiteral("路線RB")));
        // Sorted by zone: 03區 (documents, receiver pays) before 07區.
        QVERIFY(text.indexOf(QStringLiteral("03區")) >= 0);
        QVERIFY(text.indexOf(QStringLiteral("03區")) < text.indexOf(QStringLiteral("07區")));
        // Zone, payer, goods type and weight range of one row, run together by squeezed(): CC
        // prints as 到付, DOX as 文件, and the breaks 0 and 5 as 0.00-5.00.
        QVERIFY2(text.contains(QStringLiteral("03區到付文件0.00-5.00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("07區寄付包裹0.00-10.00")));

        // Plain text can't tell which column a value is in, so the words are read again together
        // with their boxes.
        const QList<PdfWord> words = pdf_words(pdf);
        // Gives the first word that equals the text exactly, or null. The pointer leads into
        // words, which must stay unchanged while it is used.
        const auto find = [&words](const QString& w) -> const PdfWord* {
            for (const PdfWord& word : words)
                if (word.text == w)
                    return &word;
            return nullptr;
        };
        // Same order as the value lists below: index h pairs a heading with the values expected
        // under it.
        const QStringList headings = {QStringLiteral("起重"), QStringLiteral("起價"), QStringLiteral("續重"),
                                      QStringLiteral("續價")};
        // igram, iunit, ngram, nunit of the two rows.
        const QList<QStringList> values = {{QStringLiteral("1.50"), QStringLiteral("2.50")},
                                           {QStringLiteral("23.00"), QStringLiteral("31.00")},
                                           {QStringLiteral("0.50"), QStringLiteral("0.25")},
                                           {QStringLiteral("4.00"), QStringLiteral("6.00")}};
        for (int h = 0; h < headings.size(); ++h) {
            for (const QString& value : values.at(h)) {
                const PdfWord* word = find(value);
                QVERIFY2(word, qPrintable(value));
                // The nearest heading to the value's cell is its own.
                QString nearest;
                // Larger than any distance on a page, so the first heading is always taken and
                // later ones have to beat it.
                double best = 1e9;
                for (const QString& heading : headings) {
                    const PdfWord* hw = find(heading);
                    QVERIFY2(hw, qPrintable(heading));
                    // Only the horizontal distance between centres counts, because values stand
                    // below their headings and the vertical gap merely tells the row.
                    const double d = qAbs(hw->box.center().x() - word->box.center().x());
                    if (d < best) {
                        best = d;
                        nearest = heading;
                    }
                }
                QVERIFY2(nearest == headings.at(h),
                         qPrintable(QStringLiteral("%1 is under %2, not %3").arg(value, nearest, headings.at(h))));
            }
        }
    }

    void per_waybill_and_per_piece_routes_are_not_printed()
    {
        for (const QString& code : {QStringLiteral("RC"), QStringLiteral("RD")}) {
            // Created before print() so that it catches what the call shows, and anew for each
            // route so that nothing recorded for RC counts for RD.
            ScriptedSeam seam;
            Tbargain_print p;
            QCOMPARE(p.print(nullptr, *link_, QStringLiteral("HT1"), code), Tbargain_print::Outcome::not_printed);
            // These routes are passed over silently: no report is built, and the user sees neither
            // a message nor a dialog.
            QVERIFY(!p.report());
            QVERIFY(seam.messages().isEmpty());
            QVERIFY(seam.dialogs().isEmpty());
        }
    }

    // Three outcomes of print(): a preview, an unknown route and a missing template. The first two
    // sit in their own blocks so that each seam is gone before the next one is set up.
    void print_previews_or_names_what_is_missing()
    {
        {
            ScriptedSeam seam;
            Tbargain_print p;
            QCOMPARE(p.print(nullptr, *link_, QStringLiteral("HT1"), QStringLiteral("RB")),
                     Tbargain_print::Outcome::filled);
            QVERIFY(seam.messages().isEmpty());
            // The single dialog is the preview; a successful print shows no message besides.
            QCOMPARE(seam.dialogs().size(), 1);
        }
        {
            ScriptedSeam seam;
            Tbargain_print p;
            QCOMPARE(p.print(nullptr, *link_, QStringLiteral("HT1"), QStringLiteral("NOPE")),
                     Tbargain_print::Outcome::no_route);
            QCOMPARE(seam.texts(), QStringList{QStringLiteral("無法獲取報價明細！！！")});
        }
        // R3 is a zone route, so this is the template it needs. Renaming instead of deleting lets
        // the file be put back.
        const QString moved = app_.filePath(QStringLiteral("report_kestrova/") + Tbargain_print::zone_template);
        QVERIFY(QFile::rename(moved, moved + QStringLiteral(".away")));
        ScriptedSeam seam;
        Tbargain_print p;
        const Tbargain_print::Outcome outcome = p.print(nullptr, *link_, QStringLiteral("HT1"), QStringLiteral("R3"));
        // The template returns before the outcome is checked: a failing QCOMPARE leaves the
        // function at once and would leave the file missing for whatever runs later.
        QVERIFY(QFile::rename(moved + QStringLiteral(".away"), moved));
        QCOMPARE(outcome, Tbargain_print::Outcome::missing_template);
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("o_bargain_report1.frf文件不存在！！！")});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QVERIFY(seam.dialogs().isEmpty());
    }
};

// Runs the private slots in the order they are declared, between initTestCase and cleanupTestCase.
// The class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(tst_bargain_print)
#include "tst_bargain_print.moc"

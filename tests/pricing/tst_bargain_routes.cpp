// The routes page of "報價合同制作" after a real login: routes of hub and of
// origin contracts, the price table following the selected route (columns
// by method and zone scheme, the radio filter), adjusting prices in place
// with their marks, the save pass and its refusals, the questions that keep
// unsaved prices, the route dialog, deletes, the zone panel, printing, and a
// contract entered here pricing a shipment once it is audited.

#include "d_bargain.h"
#include "formdriver.h"
#include "datamodule1.h"
#include "d_quote_quote.h"
#include "apppath.h"
#include "datagrid.h"
#include "editgrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "o_addbargain_childdlg.h"
#include "o_bargainfrm.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace formdriver;

namespace {

const Attempt clerk{"CLK", "clk1"};  // NA0 of network na

// Zone scheme Z3 has the zones 01區, 03區 and X9 (no column of that title);
// ZB the zones Q1, Q2 for method B. K1 (hubs) has route H1 (A over Z3),
// H2 (B over ZB) and H3 (C over Z3); K2 (origins) route D1; K4 is
// effective. Price rows of H1: one for each of PP/DOX/MIN, PP/SPX/MIN,
// CC/DOX/MAX; of H2 one PP/DOX.
// The clerk makes quote contracts (報價合同制作, N54) here.
const char contract_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '54');
DELETE FROM bargain_detail; DELETE FROM bargain_audit; DELETE FROM bargain_child; DELETE FROM bargain;
DELETE FROM area_dest WHERE hub IN ('Z3', 'ZB'); DELETE FROM hub_area WHERE hub IN ('Z3', 'ZB');
DELETE FROM quote_area WHERE quoteno IN ('Z3', 'ZB');
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES
    ('Z3', '三區', '', 'NA2', 'ADM'), ('ZB', '批價區', '', 'NA2', 'ADM');
INSERT INTO hub_area (hub, area, areaname, operator) VALUES
    ('Z3', '01區', '一區', 'ADM'), ('Z3', '03區', '三區', 'ADM'), ('Z3', 'X9', '外區', 'ADM'),
    ('ZB', 'Q1', '甲區', 'ADM'), ('ZB', 'Q2', '乙區', 'ADM');
INSERT INTO area_dest (hub, area, ename, cname) VALUES
    ('Z3', '01區', 'D1', '甲地'), ('Z3', '01區', 'D0', '零地'), ('ZB', 'Q1', 'D2', '乙地');
INSERT INTO bargain (bargain_no, bargain_name, bargain_date, bargain_type, clno, chname, loc_code, operator,
                     isavail, avail_oper, date_start) VALUES
    ('K1', '甲合同', localtimestamp(0) - interval '5 days', 'AA', 'CA1', '甲客戶', 'NA0', 'CLK', false, NULL, NULL),
    ('K2', '起始地', localtimestamp(0) - interval '4 days', 'BB', '', '', 'NA0', 'CLK', false, NULL, NULL),
    ('K4', '已生效', localtimestamp(0) - interval '2 days', 'AA', 'CA1', '甲客戶', 'NA0', 'CLK', true, 'CLK',
     timestamp '2026-01-05');
INSERT INTO bargain_audit (bargain_no, clno, loc_code, operator, date_start) VALUES
    ('K4', 'CA1', 'NA0', 'CLK', timestamp '2026-01-05');
INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type, bargain_cur,
                           remark, loc_code, operator) VALUES
    ('K1', 'H1', '甲路線', 'Z3', 'A', 'RMB', '', 'NA0', 'CLK'),
    ('K1', 'H2', '乙路線', 'ZB', 'B', 'USD', '備注', 'NA0', 'CLK'),
    ('K1', 'H3', '丙路線', 'Z3', 'C', 'RMB', '', 'NA0', 'CLK'),
    ('K2', 'D1', '甲地', 'Z3', 'A', 'RMB', '', 'NA0', 'CLK'),
    ('K4', 'H1', '甲路線', 'Z3', 'A', 'RMB', '', 'NA0', 'CLK');
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, direct_weig,
                            direct_area1, direct_area3, dest, wt_break1, wt_break2, igram, ngram, iunit, nunit) VALUES
    ('K1', 'H1', 'A', 'PP', 'DOX', 'MIN', 1, 10, 30, '', 0, 0, 1, 1, 0, 0),
    ('K1', 'H1', 'A', 'PP', 'SPX', 'MIN', 2, 20, 40, '', 0, 0, 1, 1, 0, 0),
    ('K1', 'H1', 'A', 'CC', 'DOX', 'MAX', 5, 50, 60, '', 0, 0, 1, 1, 0, 0),
    ('K1', 'H2', 'B', 'PP', 'DOX', 'MIN', 0, 0, 0, 'Q1', 0, 10, 1, 1, 100, 10),
    ('K4', 'H1', 'A', 'PP', 'DOX', 'MIN', 1, 10, 30, '', 0, 0, 1, 1, 0, 0);
UPDATE bargain_detail SET idtemp = id;
)SQL";

// The titles of the grid's visible columns.
QStringList visible_titles(const DataGrid* grid)
{
    QStringList out;
    for (int i = 0; i < grid->column_count(); ++i)
        if (!grid->isColumnHidden(i))
            out << grid->column(i).title;
    return out;
}

// The rows in view: the fields joined by "|".
QStringList shown(const RecordSet* rows, const QStringList& fields)
{
    QStringList out;
    for (int i = 0; rows && i < rows->record_count(); ++i) {
        QStringList row;
        for (const QString& f : fields) {
            const QVariant v = rows->value(i, f);
            row << (!v.isNull() && v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().to_string(2)
                                                                                 : v.toString());
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace

class tst_bargain_routes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    ScriptedSeam seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<To_bargainform> form_;

    QStringList rows(const QString& sql) { return db_->rows(sql); }

    QWidget* form() const { return form_.get(); }
    RecordSet* routes() const { return form_->ADOQuery2; }
    RecordSet* prices() const { return form_->ADOQuery3; }
    EditGrid* grid() const { return control<EditGrid>(form(), "DBeh33"); }

    // Contract `number` found by number and the routes page shown; the
    // price table follows the first route.
    void open_contract(const QString& number)
    {
        control<QTabWidget>(form(), "PageControl2")->setCurrentIndex(1);
        control<QPlainTextEdit>(form(), "Memo")->setPlainText(number);
        click(form(), "BitBtn3");
        QVERIFY(select_row(form_->ADOQuery1, "bargain_no", number));
        control<QTabWidget>(form(), "PageControl1")->setCurrentIndex(1);
        QCOMPARE(control<QTabWidget>(form(), "PageControl1")->currentIndex(), 1);
        form_->Timer_areaTimer();
    }

    void select_route(const QString& code)
    {
        QVERIFY(select_row(routes(), "bargain_childno", code));
        form_->Timer_areaTimer();
    }

    void click_radio(const char* name)
    {
        QTest::mouseClick(control<QRadioButton>(form(), name), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }

    QStringList stored_prices(const QString& route)
    {
        return rows(QStringLiteral("SELECT pptype, type, class, direct_weig, direct_area1, direct_area3, dest, igram, "
                                   "ngram, iunit, nunit, idtemp = id FROM bargain_detail WHERE bargain_no = 'K1' AND "
                                   "bargain_childno = '%1' ORDER BY id")
                        .arg(route));
    }

    // Adjust mode: a new row appended and the given cells typed into it.
    void add_row(const QList<std::pair<const char*, QString>>& cells)
    {
        if (grid()->is_read_only())
            click(form(), "BitBtn_updatedetail");
        QVERIFY(!grid()->is_read_only());
        const int row = prices()->current();
        QVERIFY(row >= 0);
        for (const auto& [field, value] : cells)
            QVERIFY2(grid()->edit_cell(row, QString::fromLatin1(field), value), field);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY(db_->ok());
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = true;
        QVERIFY(session_->start(*db_, seam_, clerk, options));
    }

    void cleanupTestCase()
    {
        form_.reset();
        session_.reset();
    }

    void init()
    {
        QCOMPARE(rows(QString::fromUtf8(contract_rows)).filter(QStringLiteral("ERROR")), QStringList());
        form_.reset(qobject_cast<To_bargainform*>(form_registry::create(To_bargainform::form_name)));
        QVERIFY(form_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QApplication::setActiveWindow(form_.get());
        // The tests tick the route timer themselves.
        control<QTimer>(form(), "Timer_area")->setInterval(24 * 3600 * 1000);
        seam_.clear();
    }

    void cleanup() { form_.reset(); }

    // A hub contract's routes and the price table of method A: the
    // scheme's zone columns whose titles match, the radios' rows; method B
    // shows the band columns with the zones as the drop-down and no class
    // group; an origin contract names its routes so.
    void routes_and_price_columns()
    {
        open_contract(QStringLiteral("K1"));
        QCOMPARE(control<QLabel>(form(), "Label_bargain_no")->text(), QStringLiteral("K1"));
        QCOMPARE(control<QGroupBox>(form(), "GroupBox_child")->title(), QStringLiteral("路線"));
        auto* route_grid = control<DataGrid>(form(), "DBeh22");
        QCOMPARE(visible_titles(route_grid),
                 (QStringList{"路線代號", "路線", "批價分區", "批價方式", "幣別", "備注"}));
        QCOMPARE(shown(routes(), {"bargain_childno", "hub_area", "bargain_type", "bargain_cur"}),
                 (QStringList{"H1|Z3|A|RMB", "H2|ZB|B|USD", "H3|Z3|C|RMB"}));
        QCOMPARE(form_->contract_kind(), 1);
        for (const char* b : {"BitBtn_addquote_area", "BitBtn_updatequote_area", "BitBtn_delquote_area",
                              "BitBtn_updatedetail", "BitBtn_savedetail", "bitbtn_deldetail"})
            QVERIFY2(control<QWidget>(form(), b)->isEnabled(), b);

        QCOMPARE(visible_titles(grid()), (QStringList{"重量", "01區", "03區"}));
        QVERIFY(control<QGroupBox>(form(), "GroupBox_min")->isVisible());
        QCOMPARE(shown(prices(), {"pptype", "type", "class", "direct_weig", "direct_area1", "direct_area3"}),
                 QStringList{"PP|DOX|MIN|1.00|10.00|30.00"});
        QVERIFY(grid()->is_read_only());
        click_radio("Radio_202");
        QCOMPARE(shown(prices(), {"type", "direct_weig"}), QStringList{"SPX|2.00"});
        click_radio("Radio_102");
        click_radio("Radio_201");
        QCOMPARE(shown(prices(), {"type"}), QStringList());
        click_radio("Radio_302");
        QCOMPARE(shown(prices(), {"pptype", "type", "class", "direct_weig"}), QStringList{"CC|DOX|MAX|5.00"});

        // Method B: the band columns, the zones as the drop-down, no class.
        select_route(QStringLiteral("H2"));
        QVERIFY(control<QRadioButton>(form(), "Radio_101")->isChecked());
        QVERIFY(control<QRadioButton>(form(), "Radio_201")->isChecked());
        QVERIFY(!control<QGroupBox>(form(), "GroupBox_min")->isVisible());
        QCOMPARE(visible_titles(grid()), (QStringList{"批價區域", "起始重量", "終止重量", "起重", "續重", "起價",
                                                      "續價", "是否封頂", "封頂價格"}));
        QCOMPARE(grid()->pick_list(QStringLiteral("dest")), (QStringList{"Q1", "Q2"}));
        QCOMPARE(shown(prices(), {"dest", "iunit", "nunit"}), QStringList{"Q1|100.00|10.00"});

        // The zone panel: every zone with its destinations, a zone without
        // any once; 關閉 gives the routes back.
        select_route(QStringLiteral("H1"));
        click(form(), "BitBtn_showarea");
        QVERIFY(control<QWidget>(form(), "Panel_area")->isVisible());
        QVERIFY(!control<QWidget>(form(), "GroupBox_child")->isVisible());
        QCOMPARE(control<QLabel>(form(), "Label_area")->text(), QStringLiteral("批價分區：Z3"));
        QCOMPARE(shown(control<DataGrid>(form(), "DBEH_area")->record_set(), {"area", "areaname", "ename", "cname"}),
                 (QStringList{"01區|一區|D0|零地", "01區|一區|D1|甲地", "03區|三區||", "X9|外區||"}));
        click(form(), "BitBtn2");
        QVERIFY(!control<QWidget>(form(), "Panel_area")->isVisible());
        QVERIFY(control<QWidget>(form(), "GroupBox_child")->isVisible());

        // An origin contract.
        control<QTabWidget>(form(), "PageControl1")->setCurrentIndex(0);
        open_contract(QStringLiteral("K2"));
        QCOMPARE(form_->contract_kind(), 2);
        QCOMPARE(control<QGroupBox>(form(), "GroupBox_child")->title(), QStringLiteral("起始地"));
        QCOMPARE(visible_titles(route_grid).mid(0, 2), (QStringList{"起始代號", "起始地"}));
        QCOMPARE(shown(routes(), {"bargain_childno"}), QStringList{"D1"});
    }

    // An effective contract shows its routes and prices; the six buttons
    // of the page are off.
    void effective_contract_is_read_only()
    {
        open_contract(QStringLiteral("K4"));
        QCOMPARE(shown(routes(), {"bargain_childno"}), QStringList{"H1"});
        QCOMPARE(prices()->record_count(), 1);
        for (const char* b : {"BitBtn_addquote_area", "BitBtn_updatequote_area", "BitBtn_delquote_area",
                              "BitBtn_updatedetail", "BitBtn_savedetail", "bitbtn_deldetail"})
            QVERIFY2(!control<QWidget>(form(), b)->isEnabled(), b);
    }

    // Adjusting: a new row with the route's and radios' values, cells
    // typed into it marked and coloured; method B refusals in their order;
    // the save stores the row, gives it its id and clears the marks.
    void adjust_and_save_method_b()
    {
        open_contract(QStringLiteral("K1"));
        select_route(QStringLiteral("H2"));
        click(form(), "BitBtn_updatedetail");
        QCOMPARE(control<QPushButton>(form(), "BitBtn_updatedetail")->text(), To_bargainform::caption_cancel_adjust);
        QCOMPARE(prices()->record_count(), 2);
        QCOMPARE(shown(prices(), {"idtemp", "bargain_no", "bargain_childno", "bargain_type", "pptype", "type",
                                  "class", "igram", "ngram", "iunit", "isseal", "loc_code", "operator", "isupdate"})
                     .last(),
                 QStringLiteral("0|K1|H2|B|PP|DOX|MIN|1.00|1.00|0.00|false|NA0|CLK|0"));
        QVERIFY(!form_->has_unsaved_prices());

        const int row = prices()->current();
        QVERIFY(grid()->edit_cell(row, QStringLiteral("dest"), QStringLiteral("Q2")));
        QCOMPARE(prices()->value(row, QStringLiteral("isupdate")).toString(), QStringLiteral("1"));
        QVERIFY(form_->has_unsaved_prices());
        const QModelIndex cell = grid()->model()->index(row, 0);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), To_bargainform::changed_colour);
        QVERIFY(!grid()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        // A value the column cannot take leaves the cell as it was.
        QVERIFY(!grid()->edit_cell(row, QStringLiteral("wt_break2"), QStringLiteral("abc")));

        // The refusals, each with the row's value fixed after it.
        struct Step {
            const char* field;
            QString bad;
            QString text;
            QString good;
        };
        const QList<Step> steps{
            {"dest", QString(), QStringLiteral("批價區域不能為空！！！"), QStringLiteral("Q2")},
            {"igram", QStringLiteral("0"), QStringLiteral("起重不能小於0！！！"), QStringLiteral("0.5")},
            {"ngram", QStringLiteral("-1"), QStringLiteral("續重不能小於0！！！"), QStringLiteral("1")},
            {"iunit", QStringLiteral("0"), QStringLiteral("起價不能小於0！！！"), QStringLiteral("80")},
            {"nunit", QStringLiteral("0"), QStringLiteral("續價不能小於0！！！"), QStringLiteral("8.5")},
        };
        for (const Step& s : steps) {
            QVERIFY(grid()->edit_cell(row, QString::fromLatin1(s.field), s.bad));
            seam_.clear();
            QVERIFY(!form_->save_prices());
            QCOMPARE(seam_.texts(), QStringList{s.text});
            QVERIFY(grid()->edit_cell(row, QString::fromLatin1(s.field), s.good));
        }
        QVERIFY(grid()->edit_cell(row, QStringLiteral("wt_break2"), QStringLiteral("20")));
        seam_.clear();
        seam_.answer(seam::Yes);
        click(form(), "BitBtn_savedetail");
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_save_prices});
        QVERIFY(!form_->has_unsaved_prices());
        QCOMPARE(stored_prices(QStringLiteral("H2")),
                 (QStringList{"PP|DOX|MIN|0.00|0.00|0.00|Q1|1.00|1.00|100.00|10.00|true",
                              "PP|DOX|MIN|0.00|0.00|0.00|Q2|0.50|1.00|80.00|8.50|true"}));
        const QStringList ids = rows(QStringLiteral("SELECT id FROM bargain_detail WHERE bargain_childno = 'H2' "
                                                    "AND dest = 'Q2'"));
        QCOMPARE(prices()->value(row, QStringLiteral("idtemp")).toString(), ids.value(0));

        // A change of the stored row is an update, not a second row.
        QVERIFY(grid()->edit_cell(row, QStringLiteral("nunit"), QStringLiteral("9")));
        QVERIFY(form_->save_prices());
        QCOMPARE(stored_prices(QStringLiteral("H2")).size(), 2);
        QCOMPARE(stored_prices(QStringLiteral("H2")).last(),
                 QStringLiteral("PP|DOX|MIN|0.00|0.00|0.00|Q2|0.50|1.00|80.00|9.00|true"));

        // Leaving adjust mode keeps marks; a row added and left untouched
        // is dropped.
        QVERIFY(grid()->edit_cell(0, QStringLiteral("iunit"), QStringLiteral("101")));
        click(form(), "BitBtn_updatedetail");  // leave
        click(form(), "BitBtn_updatedetail");  // enter: a new row
        QCOMPARE(prices()->record_count(), 3);
        click(form(), "BitBtn_updatedetail");  // leave
        QCOMPARE(prices()->record_count(), 2);
        QVERIFY(grid()->is_read_only());
        QVERIFY(form_->has_unsaved_prices());
        QCOMPARE(prices()->value(0, QStringLiteral("isupdate")).toString(), QStringLiteral("1"));
    }

    // Method A, C and D rows are saved without tests of their values; a
    // typed cell reaches its zone column on the server.
    void method_a_rows_save_unchecked()
    {
        open_contract(QStringLiteral("K1"));
        add_row({{"direct_weig", QStringLiteral("3")}, {"direct_area3", QStringLiteral("33.3")}});
        QVERIFY(form_->save_prices());
        QCOMPARE(seam_.texts(), QStringList());
        QCOMPARE(stored_prices(QStringLiteral("H1")).last(),
                 QStringLiteral("PP|DOX|MIN|3.00|0.00|33.30||1.00|1.00|0.00|0.00|true"));
        // Keyboard: Enter moves on, typing into a cell edits it.
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(0, 9));  // 重量
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(grid()->currentIndex().column(), 10);  // 01區
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(grid()->currentIndex().column(), 12);  // 03區, 02區 hidden
        QTest::keyClick(grid(), '4');
        QTest::keyClick(QApplication::focusWidget(), '4');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits after its key
        QCOMPARE(prices()->value(0, QStringLiteral("direct_area3")).value<Decimal>().to_string(2),
                 QStringLiteral("44.00"));
        QCOMPARE(prices()->value(0, QStringLiteral("isupdate")).toString(), QStringLiteral("1"));
        QCOMPARE(grid()->currentIndex().row(), 1);
    }

    // Switching the radios with unsaved rows: No re-filters and keeps the
    // marks; Yes saves first; a save that fails keeps the radios on the
    // rows shown.
    void radios_keep_or_save_unsaved_rows()
    {
        open_contract(QStringLiteral("K1"));
        click(form(), "BitBtn_updatedetail");
        QVERIFY(grid()->edit_cell(0, QStringLiteral("direct_area1"), QStringLiteral("11")));
        seam_.answer(seam::No);
        click_radio("Radio_202");
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_save_prices});
        QCOMPARE(shown(prices(), {"type"}), (QStringList{"SPX"}));
        click_radio("Radio_201");  // nothing unsaved among SPX rows: no question
        QCOMPARE(seam_.texts().size(), 1);
        QCOMPARE(shown(prices(), {"direct_area1", "isupdate"}).first(), QStringLiteral("11.00|1"));
        QCOMPARE(stored_prices(QStringLiteral("H1")).first(), QStringLiteral("PP|DOX|MIN|1.00|10.00|30.00||1.00|1.00|0.00|0.00|true"));

        seam_.clear();
        seam_.answer(seam::Yes);
        click_radio("Radio_102");
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_save_prices});
        QCOMPARE(stored_prices(QStringLiteral("H1")).first(), QStringLiteral("PP|DOX|MIN|1.00|11.00|30.00||1.00|1.00|0.00|0.00|true"));
        QVERIFY(control<QRadioButton>(form(), "Radio_102")->isChecked());

        // A failing save: the radios show the rows that are shown.
        select_route(QStringLiteral("H2"));
        add_row({{"dest", QString()}, {"iunit", QStringLiteral("5")}});
        seam_.clear();
        seam_.answer(seam::Yes);
        click_radio("Radio_202");
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_save_prices, QStringLiteral("批價區域不能為空！！！")}));
        QVERIFY(control<QRadioButton>(form(), "Radio_201")->isChecked());
        QCOMPARE(shown(prices(), {"type"}), (QStringList{"DOX", "DOX"}));
    }

    // Another route with unsaved rows asks once per tick until No, or until
    // the save succeeds; the tab of the headers asks too.
    void another_route_asks_about_unsaved_rows()
    {
        open_contract(QStringLiteral("K1"));
        select_route(QStringLiteral("H2"));
        add_row({{"dest", QString()}, {"iunit", QStringLiteral("5")}});
        QVERIFY(select_row(routes(), "bargain_childno", QStringLiteral("H1")));
        seam_.clear();
        for (int tick = 0; tick < 2; ++tick) {
            seam_.answer(seam::Yes);
            form_->Timer_areaTimer();
        }
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_save_prices, QStringLiteral("批價區域不能為空！！！"),
                                             To_bargainform::text_ask_save_prices, QStringLiteral("批價區域不能為空！！！")}));
        QCOMPARE(shown(prices(), {"bargain_childno"}).first(), QStringLiteral("H2"));
        QVERIFY(control<QTimer>(form(), "Timer_area")->isActive());
        seam_.clear();
        seam_.answer(seam::No);
        form_->Timer_areaTimer();
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_save_prices});
        QCOMPARE(shown(prices(), {"bargain_childno"}), QStringList{"H1"});
        QVERIFY(!form_->has_unsaved_prices());
        QVERIFY(grid()->is_read_only());
        QCOMPARE(control<QPushButton>(form(), "BitBtn_updatedetail")->text(), To_bargainform::caption_adjust);
        form_->Timer_areaTimer();  // the same route: nothing asked
        QCOMPARE(seam_.texts().size(), 1);

        // The headers' tab: No leaves the search off; Yes saves and gives
        // it back.
        auto* pages = control<QTabWidget>(form(), "PageControl1");
        click(form(), "BitBtn_updatedetail");
        QVERIFY(grid()->edit_cell(0, QStringLiteral("direct_area1"), QStringLiteral("12")));
        seam_.clear();
        seam_.answer(seam::No);
        pages->setCurrentIndex(0);
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_save_prices});
        QVERIFY(!control<QWidget>(form(), "BitBtn3")->isEnabled());
        pages->setCurrentIndex(1);
        QVERIFY(form_->has_unsaved_prices());
        seam_.answer(seam::Yes);
        pages->setCurrentIndex(0);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(control<QWidget>(form(), "BitBtn3")->isEnabled());
        QVERIFY(!form_->has_unsaved_prices());
        QCOMPARE(stored_prices(QStringLiteral("H1")).first(), QStringLiteral("PP|DOX|MIN|1.00|12.00|30.00||1.00|1.00|0.00|0.00|true"));
    }

    // Deleting price rows: one the server does not hold only leaves the
    // table; a stored one is deleted on the server; No keeps it.
    void delete_price_rows()
    {
        open_contract(QStringLiteral("K1"));
        click(form(), "BitBtn_updatedetail");
        QCOMPARE(prices()->record_count(), 2);
        seam_.answer(seam::Yes);
        click(form(), "bitbtn_deldetail");
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_ask_delete});
        QCOMPARE(prices()->record_count(), 1);
        QCOMPARE(stored_prices(QStringLiteral("H1")).size(), 3);
        seam_.answer(seam::No);
        click(form(), "bitbtn_deldetail");
        QCOMPARE(prices()->record_count(), 1);
        seam_.answer(seam::Yes);
        click(form(), "bitbtn_deldetail");
        QCOMPARE(prices()->record_count(), 0);
        QCOMPARE(stored_prices(QStringLiteral("H1")).size(), 2);
    }

    // The route dialog: an empty code becomes OTH when the user agrees, the
    // fields' refusals, a known hub code named from the cache, a code that
    // exists; a change of method reloads the price table at once; the
    // delete asks twice.
    void route_dialog_and_route_delete()
    {
        open_contract(QStringLiteral("K1"));
        QStringList texts, fields;
        QString caption, currency, after;
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            caption = d->windowTitle() + QLatin1Char('|') + focus_name();
            currency = control<QComboBox>(d, "ComboBox_bargain_cur")->currentText();
            const auto save = [&] {
                const int before = seam_.messages().size();
                click(d, "BitBtn_save");
                texts << (seam_.messages().size() > before ? seam_.messages().last().text : QString());
            };
            seam_.answer(seam::No);
            save();  // empty code, not agreed
            seam_.answer(seam::Yes);
            save();  // OTH, then no scheme
            put(d, "combobox_hub_area", QStringLiteral("Z3"));
            put(d, "combobox_bargain_type", QStringLiteral("E"));
            save();
            put(d, "combobox_bargain_type", QStringLiteral("b"));
            put(d, "ComboBox_bargain_cur", QString());
            save();
            put(d, "ComboBox_bargain_cur", QStringLiteral("usd"));
            save();  // OTH stored, fields emptied
            after = control<QLineEdit>(d, "edit_bargain_childno")->text() + QLatin1Char('|')
                    + control<QComboBox>(d, "ComboBox_bargain_cur")->currentText();
            put(d, "edit_bargain_childno", QStringLiteral("h1"));
            control<QWidget>(d, "edit_bargain_childname")->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            fields << control<QLineEdit>(d, "edit_bargain_childno")->text() + QLatin1Char('|')
                          + control<QLineEdit>(d, "edit_bargain_childname")->text();
            put(d, "combobox_hub_area", QStringLiteral("Z3"));
            put(d, "combobox_bargain_type", QStringLiteral("A"));
            save();  // H1 exists
            put(d, "edit_bargain_childno", QStringLiteral("NOPE"));
            control<QWidget>(d, "edit_bargain_childname")->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            fields << control<QLineEdit>(d, "edit_bargain_childno")->text() + QLatin1Char('|')
                          + control<QLineEdit>(d, "edit_bargain_childname")->text();
            click(d, "BitBtn_close");
            return d->result();
        });
        click(form(), "BitBtn_addquote_area");
        QCOMPARE(caption, QStringLiteral("新增路線|edit_bargain_childno"));
        QCOMPARE(currency, QStringLiteral("RMB"));
        QCOMPARE(texts, (QStringList{QStringLiteral("路線代號不能為空，是否設置為其他路線?"),
                                     To_addbargain_childdialog::text_no_scheme, To_addbargain_childdialog::text_no_method,
                                     To_addbargain_childdialog::text_no_currency, QString(),
                                     To_bargainform::text_code_exists}));
        QCOMPARE(after, QStringLiteral("|RMB"));
        QVERIFY(fields.contains(QStringLiteral("H1|陸運")));
        QVERIFY(fields.contains(QStringLiteral("|")));
        QCOMPARE(rows(QStringLiteral("SELECT bargain_childname, hub_area, bargain_type, bargain_cur FROM bargain_child "
                                     "WHERE bargain_no = 'K1' AND bargain_childno = 'OTH'")),
                 QStringList{QStringLiteral("其他路線|Z3|B|USD")});
        QVERIFY(shown(routes(), {"bargain_childno"}).contains(QStringLiteral("OTH")));

        // 修改 H1 to method B: the price table takes the band columns at once.
        QVERIFY(select_row(routes(), "bargain_childno", QStringLiteral("H1")));
        form_->Timer_areaTimer();
        QString fixed;
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            fixed = QString::number(control<QWidget>(d, "edit_bargain_childno")->isEnabled()) + QLatin1Char('|')
                    + focus_name() + QLatin1Char('|') + d->windowTitle();
            put(d, "combobox_bargain_type", QStringLiteral("B"));
            put(d, "combobox_hub_area", QStringLiteral("ZB"));
            click(d, "BitBtn_save");
            return d->result();
        });
        click(form(), "BitBtn_updatequote_area");
        QCOMPARE(fixed, QStringLiteral("0|combobox_bargain_type|修改路線"));
        QCOMPARE(visible_titles(grid()).first(), QStringLiteral("批價區域"));
        QCOMPARE(grid()->pick_list(QStringLiteral("dest")), (QStringList{"Q1", "Q2"}));
        QCOMPARE(rows(QStringLiteral("SELECT hub_area, bargain_type FROM bargain_child WHERE bargain_no = 'K1' AND "
                                     "bargain_childno = 'H1'")),
                 QStringList{QStringLiteral("ZB|B")});

        // 刪除 asks twice; the route and its prices go.
        seam_.clear();
        seam_.answer(seam::Yes);
        seam_.answer(seam::No);
        click(form(), "BitBtn_delquote_area");
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_delete, To_bargainform::text_ask_delete_route_rows}));
        QCOMPARE(stored_prices(QStringLiteral("H1")).size(), 3);
        seam_.answer(seam::Yes);
        seam_.answer(seam::Yes);
        click(form(), "BitBtn_delquote_area");
        QCOMPARE(stored_prices(QStringLiteral("H1")).size(), 0);
        QVERIFY(!shown(routes(), {"bargain_childno"}).contains(QStringLiteral("H1")));
        form_->Timer_areaTimer();
        QVERIFY(!shown(prices(), {"bargain_childno"}).contains(QStringLiteral("H1")));
    }

    // 打印 prints the selected route's price table: a zone table for method
    // A, nothing (and no message) for method C, the template's name when it
    // is missing.
    void print_button()
    {
        const QDir source(qEnvironmentVariable("KESTROVA_SOURCE_DIR") + QStringLiteral("/resources/report_kestrova"));
        const QDir target(app_dir() + QStringLiteral("/report_kestrova"));
        QVERIFY(QDir().mkpath(target.path()));
        const QString zone_table = QStringLiteral("o_bargain_report1.frf");
        QFile::remove(target.filePath(zone_table));
        open_contract(QStringLiteral("K1"));
        click(form(), "BitBtn_print");
        QCOMPARE(seam_.texts(), QStringList{zone_table + QStringLiteral("文件不存在！！！")});
        QVERIFY(QFile::copy(source.filePath(zone_table), target.filePath(zone_table)));
        seam_.clear();
        click(form(), "BitBtn_print");
        QCOMPARE(seam_.texts(), QStringList());
        QCOMPARE(seam_.dialogs().size(), 1);
        select_route(QStringLiteral("H3"));
        seam_.clear();
        click(form(), "BitBtn_print");
        QCOMPARE(seam_.texts(), QStringList());
        QVERIFY(seam_.dialogs().isEmpty());
    }

    // A contract made here (route and prices through this page) prices the
    // customer's shipment once it is audited, ahead of the quote file; not
    // before, and not after its end.
    void contract_made_here_prices_once_audited()
    {
        // CA1's only contract is the one made here.
        QCOMPARE(rows(QStringLiteral("INSERT INTO area_dest (hub, area, ename, cname) VALUES ('Z3', '03區', 'D2', '乙地'); "
                                     "DELETE FROM bargain_audit WHERE bargain_no = 'K4'"))
                     .filter(QStringLiteral("ERROR")),
                 QStringList());
        open_contract(QStringLiteral("K1"));
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            put(d, "edit_bargain_childno", QString());
            seam_.answer(seam::Yes);
            put(d, "combobox_hub_area", QStringLiteral("Z3"));
            put(d, "combobox_bargain_type", QStringLiteral("A"));
            click(d, "BitBtn_save");
            click(d, "BitBtn_close");
            return d->result();
        });
        click(form(), "BitBtn_addquote_area");
        select_route(QStringLiteral("OTH"));
        click_radio("Radio_202");
        add_row({{"direct_weig", QStringLiteral("5")}, {"direct_area3", QStringLiteral("77.7")}});
        QVERIFY(form_->save_prices());

        const auto price = [&](const char* when) {
            Tquote_quote q;
            if (q.prepare_proc(*TDataModule1::server_link()) != QLatin1String("1"))
                return QStringLiteral("not prepared");
            q.clno = QStringLiteral("CA1");
            q.custno = QStringLiteral("NA0");
            q.dest = QStringLiteral("D2");
            q.weig = Decimal::parse(QStringLiteral("4")).value_or(Decimal());
            q.hub = QStringLiteral("XX");
            q.pcs = 1;
            q.product = QStringLiteral("SPX");
            q.datem = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
            q.loc_code = QStringLiteral("NA0");
            q.cc = QStringLiteral("PP");
            const QString result = q.calc_charge(nullptr, 1, 1, false);
            return QStringList{result, q.charge.to_string(2), q.bargain_no}.join(QLatin1Char(' '));
        };
        QVERIFY(!price("2026-06-01T10:00:00").endsWith(QStringLiteral("K1")));
        QCOMPARE(form_->audit_customer(form(), QStringLiteral("K1"), QStringLiteral("CA1"),
                                       QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
                 QStringLiteral("1"));
        QCOMPARE(price("2026-06-01T10:00:00"), QStringLiteral("1 77.70 K1"));
        QVERIFY(!price("2025-12-31T10:00:00").endsWith(QStringLiteral("K1")));
        rows(QStringLiteral("UPDATE bargain SET date_end = '2026-03-31' WHERE bargain_no = 'K1'"));
        QVERIFY(!price("2026-06-01T10:00:00").endsWith(QStringLiteral("K1")));
    }
};

QTEST_MAIN(tst_bargain_routes)
#include "tst_bargain_routes.moc"

// The contract price enquiry "合同批價查詢" after a real login of a clerk at
// NA0: the weight rule without a window; the window opened from the menu
// with its first state; shipments priced under a contract set up below (the
// hand-computed charges), the customers without a contract in force, the
// routes and destinations the contract cannot price, the refused inputs and
// hostile codes; the code look-ups on leaving and through "..." and F4; the
// answer kept after a failed query; what the server receives (a recording
// stand-in for the procedure), and a failing call.

#include "datagrid.h"
#include "formdriver.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_bargain_quote_searchdlg.h"
#include "recordset.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

using namespace formdriver;

namespace {

// On top of the test network (customer CA1, destinations D1-D3, zone scheme
// ZA with Q1 and Q2, route H1), the clerks of NA0 may open the enquiry, and:
//   customers CQ1 (the contract's), CQ2, CQ3, CQ5 and 代'%1 of NA0;
//   route H9; scheme ZA places D1 in Q1, D2 in Q2; scheme ZC has the zone
//   columns 01區 (D1) and 02區 (D2);
//   HQ1 of CQ1, effective and audited for CQ1 since 30 days, without end:
//     route H1 over ZA, first and next weight (B), in USD:
//       PP SPX Q1  0-10: first 1 kg 100, each 0.5 kg more 7.5
//       PP SPX Q1 10-50: first 10 kg 300, each 1 kg more 12.25, capped at 500
//       PP DOX Q1  0-10: first 0.5 kg 40, each 0.5 kg more 5
//       CC SPX Q1  0-10: first 1 kg 200, each 1 kg more 20
//     route H9 over ZE, a scheme without areas;
//     route OTH over ZC, zone columns (A), in RMB, PP SPX: MIN rows at 1 kg
//       (20 | 25) and 3 kg (30 | 35), MAX from 3 kg per kg (8 | 9);
//   HQ2 of CQ2 not audited; HQ3 of CQ3 audited but ended yesterday; HQ5 of
//   CQ5 audited, starting in two days. Each of these prices D1 at 999 if it
//   were taken.
const char contract_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '55');
INSERT INTO cust (clno, cname, loc_code) VALUES
    ('CQ1', '合同甲', 'NA0'), ('CQ2', '未審客戶', 'NA0'), ('CQ3', '過期客戶', 'NA0'), ('CQ5', '將來客戶', 'NA0'),
    ('代''%1', '引號客戶', 'NA0');
INSERT INTO hub (hub, station, loc_code, isserver) VALUES ('H9', '無區路線', 'CA1', '1');
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES ('ZC', '合同分區', '', 'NA2', 'ADM');
INSERT INTO hub_area (hub, area, areaname, operator) VALUES ('ZC', '01區', '一區', 'ADM'), ('ZC', '02區', '二區', 'ADM');
INSERT INTO area_dest (hub, area, ename, cname) VALUES
    ('ZA', 'Q1', 'D1', '甲地'), ('ZA', 'Q2', 'D2', '乙地'), ('ZC', '01區', 'D1', '甲地'), ('ZC', '02區', 'D2', '乙地');
INSERT INTO bargain (bargain_no, bargain_name, bargain_type, clno, isavail, date_start, date_end) VALUES
    ('HQ1', '甲合同', 'AA', 'CQ1', true,  localtimestamp(0) - interval '30 days', NULL),
    ('HQ2', '未審核', 'AA', 'CQ2', false, localtimestamp(0) - interval '30 days', NULL),
    ('HQ3', '已過期', 'AA', 'CQ3', true,  localtimestamp(0) - interval '60 days', localtimestamp(0) - interval '1 day'),
    ('HQ5', '未開始', 'AA', 'CQ5', true,  localtimestamp(0) + interval '2 days', NULL);
INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type, bargain_cur) VALUES
    ('HQ1', 'H1', '陸運', 'ZA', 'B', 'USD'), ('HQ1', 'H9', '無區', 'ZE', 'B', 'USD'),
    ('HQ1', 'OTH', '其他', 'ZC', 'A', 'RMB'),
    ('HQ2', 'H1', '陸運', 'ZA', 'B', 'USD'), ('HQ3', 'H1', '陸運', 'ZA', 'B', 'USD'),
    ('HQ5', 'H1', '陸運', 'ZA', 'B', 'USD');
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest, wt_break1,
                            wt_break2, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    ('HQ1', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 0,  10, 1,   100, 0.5, 7.5,   false, 0),
    ('HQ1', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 10, 50, 10,  300, 1,   12.25, true,  500),
    ('HQ1', 'H1', 'B', 'PP', 'DOX', 'MIN', 'Q1', 0,  10, 0.5, 40,  0.5, 5,     false, 0),
    ('HQ1', 'H1', 'B', 'CC', 'SPX', 'MIN', 'Q1', 0,  10, 1,   200, 1,   20,    false, 0),
    ('HQ2', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 0,  10, 1,   999, 0,   0,     false, 0),
    ('HQ3', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 0,  10, 1,   999, 0,   0,     false, 0),
    ('HQ5', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 0,  10, 1,   999, 0,   0,     false, 0);
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, direct_weig,
                            direct_area1, direct_area2) VALUES
    ('HQ1', 'OTH', 'A', 'PP', 'SPX', 'MIN', 1, 20, 25),
    ('HQ1', 'OTH', 'A', 'PP', 'SPX', 'MIN', 3, 30, 35),
    ('HQ1', 'OTH', 'A', 'PP', 'SPX', 'MAX', 3, 8,  9);
INSERT INTO bargain_audit (bargain_no, clno, date_start) VALUES
    ('HQ1', 'CQ1', localtimestamp(0) - interval '30 days'), ('HQ3', 'CQ3', NULL), ('HQ5', 'CQ5', NULL);
)SQL";

// Takes the place of the procedure: records every call and answers priced
// (charge 1, "REC"), except for the destination BOOM, which fails.
const char recorder[] = R"SQL(
CREATE TABLE IF NOT EXISTS enquiry_calls (n serial, clno text, custno text, hub text, dest text, product text,
                                          cc text, weig numeric, pcs integer, bargain_no text, charge numeric,
                                          cur text, datem timestamp);
CREATE OR REPLACE FUNCTION st_kestrova_bargain_quote20061006(
    OUT return_value integer, IN clno varchar, IN custno varchar, IN hub varchar, IN dest varchar,
    IN product varchar, IN cc varchar, IN weig numeric, IN pcs integer, INOUT bargain_no varchar,
    INOUT charge numeric, INOUT cur varchar, IN datem timestamp)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO enquiry_calls (clno, custno, hub, dest, product, cc, weig, pcs, bargain_no, charge, cur, datem)
    VALUES ($2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13);
    IF $5 = 'BOOM' THEN RAISE EXCEPTION '批價失敗 boom'; END IF;
    return_value := 0;
    bargain_no := 'REC' || (SELECT count(*) FROM enquiry_calls);
    charge := 1;
    cur := 'REC';
END $$;
)SQL";

using Form = To_bargain_quote_searchdialog;

QStringList rows_of_sql(const TestDatabase& db, const QString& sql)
{
    const QString name = QStringLiteral("tst_bargain_enquiry.superuser");
    QStringList out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            if (!q.exec(sql))
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QString text_of(QWidget* form, const char* name)
{
    return control<QLineEdit>(form, name)->text();
}

// Leaves the focused field for the weight, as Tab would.
void leave(QWidget* form)
{
    control<QWidget>(form, "edit_weig")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

void choose(QWidget* form, const char* name, const QString& item)
{
    auto* box = control<QComboBox>(form, name);
    box->setCurrentIndex(box->findText(item));
}

// A shipment as the user enters it.
struct Shipment {
    QString clno = QStringLiteral("CQ1");
    QString hub = QStringLiteral("H1");
    QString origin;
    QString dest = QStringLiteral("D1");
    QString product = QStringLiteral("SPX");
    QString cc = QStringLiteral("寄付");
    QString weight = QStringLiteral("2.3");
};

}  // namespace

Q_DECLARE_METATYPE(Shipment)
Q_DECLARE_METATYPE(bargain_enquiry::WeightCheck)

class tst_bargain_enquiry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    QPointer<Form> form_;

    // The enquiry as the menu opened it (opened now when it is not open).
    Form* form()
    {
        if (form_)
            return form_;
        Tmainform* w = session_->window.get();
        if (!w->menu->item_enabled(QStringLiteral("N55")))
            return nullptr;
        w->menu->item(QStringLiteral("N55"))->trigger();
        for (QMdiSubWindow* sub : w->MdiArea->subWindowList())
            if (auto* f = qobject_cast<Form*>(sub->widget()))
                form_ = f;
        if (form_) {
            QApplication::setActiveWindow(w);
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the main window did not become active");
        }
        return form_;
    }

    // Enters the shipment and clicks 查詢; the message shown, or empty.
    QString ask(const Shipment& s)
    {
        Form* f = form();
        const int before = int(seam_->messages().size());
        put(f, "Edit_clno", s.clno);
        put(f, "ComboBox_hub", s.hub);
        put(f, "Edit_custno", s.origin);
        put(f, "Edit_dest", s.dest);
        choose(f, "ComboBox_product", s.product);
        choose(f, "ComboBox_cc", s.cc);
        // Pasted: the edit's own key filter would drop a typed comma.
        control<QLineEdit>(f, "edit_weig")->setText(s.weight);
        click(f, "BitBtn_save");
        return seam_->messages().size() > before ? seam_->messages().last().text : QString();
    }

    // The main window active again after a modal form.
    void reactivate()
    {
        Tmainform* w = session_->window.get();
        // The released form and its late activation go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }))
            qWarning("the main window did not become active");
    }

    QString answer()
    {
        return control<QLabel>(form(), "Label_bargain_no")->text() + QLatin1Char(' ')
               + control<QLabel>(form(), "Label_charge")->text();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(contract_rows), &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.update = true;  // the customer, destination and route caches
        options.with_window = true;
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}, options));
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // ------------------------------------------------------------ the rule

    void weights_data()
    {
        using C = bargain_enquiry::WeightCheck;
        QTest::addColumn<QString>("text");
        QTest::addColumn<C>("check");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "2.3" << C::ok << "2.30";
        QTest::newRow("blanks at the ends") << " 12.5 " << C::ok << "12.50";
        QTest::newRow("point first") << ".5" << C::ok << "0.50";
        QTest::newRow("the largest") << "9999999.99" << C::ok << "9999999.99";
        QTest::newRow("the smallest") << "0.01" << C::ok << "0.01";
        QTest::newRow("empty is 0") << "" << C::not_above_zero << "";
        QTest::newRow("zero") << "0.00" << C::not_above_zero << "";
        QTest::newRow("minus zero") << "-0" << C::not_above_zero << "";
        QTest::newRow("negative") << "-1.5" << C::not_above_zero << "";
        QTest::newRow("too large") << "10000000" << C::too_large << "";
        QTest::newRow("very long") << "123456789012345" << C::too_large << "";
        QTest::newRow("comma as thousands") << "1,000" << C::not_a_number << "";
        QTest::newRow("comma as point") << "1,5" << C::not_a_number << "";
        QTest::newRow("inner blank") << "1 5" << C::not_a_number << "";
        QTest::newRow("three decimals") << "1.234" << C::not_a_number << "";
        QTest::newRow("negative with three decimals") << "-1.234" << C::not_a_number << "";
        QTest::newRow("plus sign") << "+1" << C::not_a_number << "";
        QTest::newRow("exponent") << "1e3" << C::not_a_number << "";
        QTest::newRow("a sign alone") << "-" << C::not_a_number << "";
        QTest::newRow("a point alone") << "." << C::not_a_number << "";
        QTest::newRow("full-width digits") << "２" << C::not_a_number << "";
        QTest::newRow("letters") << "2kg" << C::not_a_number << "";
    }

    void weights()
    {
        using C = bargain_enquiry::WeightCheck;
        QFETCH(QString, text);
        QFETCH(C, check);
        QFETCH(QString, value);
        Decimal weight = Decimal::from_int(-7);
        QCOMPARE(bargain_enquiry::read_weight(text, &weight), check);
        if (check == C::ok)
            QCOMPARE(weight.to_string(2), value);
        else
            QCOMPARE(weight, Decimal::from_int(-7));  // untouched
    }

    // ---------------------------------------------------------- the window

    // 報價查詢 opens the enquiry as an MDI child; a second click brings the
    // same one forward. Its first state: routes from the cache, the first
    // route, DOX, 寄付, weight 0.00, no answer shown, the focus in the
    // customer code.
    void opens_from_the_menu()
    {
        Tmainform* w = session_->window.get();
        seam_->clear();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N55")));
        Form* f = form();
        QVERIFY(f);
        QCOMPARE(f->objectName(), QStringLiteral("o_bargain_quote_searchdialog"));
        QCOMPARE(f->windowTitle(), QStringLiteral("合同批價查詢"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(f->parentWidget()));
        w->menu->item(QStringLiteral("N55"))->trigger();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);

        auto* hub = control<QComboBox>(f, "ComboBox_hub");
        QStringList routes;
        for (int i = 0; i < hub->count(); ++i)
            routes << hub->itemText(i);
        QCOMPARE(routes, (QStringList{"H1", "H9"}));
        QCOMPARE(hub->currentText(), QStringLiteral("H1"));
        QVERIFY(hub->isEditable());
        auto* product = control<QComboBox>(f, "ComboBox_product");
        QVERIFY(!product->isEditable());
        QCOMPARE(product->currentText(), QStringLiteral("DOX"));
        auto* cc = control<QComboBox>(f, "ComboBox_cc");
        QVERIFY(!cc->isEditable());
        QCOMPARE(cc->count(), 3);
        QCOMPARE(cc->itemText(0), QString());
        QCOMPARE(cc->currentText(), QStringLiteral("寄付"));
        QCOMPARE(text_of(f, "edit_weig"), QStringLiteral("0.00"));
        for (const char* field : {"Edit_clno", "Edit_chname", "Edit_custno", "Edit_shipp1", "Edit_dest", "Edit_enaddr2"})
            QCOMPARE(text_of(f, field), QString());
        QVERIFY(!control<QLabel>(f, "Label_bargain_no")->isVisible());
        QVERIFY(!control<QLabel>(f, "Label_charge")->isVisible());
        QCOMPARE(answer(), QStringLiteral("合同號：無 金  額：0"));
        QCOMPARE(control<QPushButton>(f, "BitBtn_save")->text(), QStringLiteral("查詢"));
        QCOMPARE(control<QPushButton>(f, "BitBtn_close")->text(), QStringLiteral("關閉"));
        QTRY_COMPARE(focus_name(), QStringLiteral("Edit_clno"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Each shipment: the warning (empty: priced), the answer then shown and
    // where the focus is.
    void enquiries_data()
    {
        QTest::addColumn<Shipment>("shipment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("answer");  // after a priced query
        QTest::addColumn<QString>("focus");
        const QString no_contract = Form::text_no_contract;
        Shipment s;
        // 100 for the first kg, 1.3 kg more is 3 steps of 0.5 at 7.5.
        QTest::newRow("first and next weight") << s << "" << "合同號：HQ1 金  額：122.5USD" << "Edit_clno";
        s.product = QStringLiteral("DOX");
        s.weight = QStringLiteral("1");
        // 40 for 0.5 kg, one step of 0.5 at 5.
        QTest::newRow("documents") << s << "" << "合同號：HQ1 金  額：45USD" << "Edit_clno";
        s = Shipment{};
        s.cc = QStringLiteral("到付");
        // 200 for the first kg, 2 started kilograms at 20.
        QTest::newRow("collect, as the box shows it") << s << "" << "合同號：HQ1 金  額：240USD" << "Edit_clno";
        s.cc = QString();
        QTest::newRow("no payer is the sender") << s << "" << "合同號：HQ1 金  額：122.5USD" << "Edit_clno";
        s = Shipment{};
        s.weight = QStringLiteral("12.5");
        // 300 for 10 kg, 3 started kilograms at 12.25.
        QTest::newRow("second band") << s << "" << "合同號：HQ1 金  額：336.75USD" << "Edit_clno";
        s.weight = QStringLiteral("45");
        // 300 + 35 x 12.25 = 728.75, capped.
        QTest::newRow("capped") << s << "" << "合同號：HQ1 金  額：500USD" << "Edit_clno";
        s = Shipment{};
        s.hub = QStringLiteral("XX");
        s.dest = QStringLiteral("D2");
        s.weight = QStringLiteral("2");
        // Other route, zone column 02區: the 3 kg row.
        QTest::newRow("route without prices of its own") << s << "" << "合同號：HQ1 金  額：35RMB" << "Edit_clno";
        s.hub = QString();
        s.weight = QStringLiteral("5.2");
        // Above the last MIN row: 9 per started kilogram, 6 of them.
        QTest::newRow("no route, heavy") << s << "" << "合同號：HQ1 金  額：54RMB" << "Edit_clno";
        s = Shipment{};
        s.clno = QStringLiteral("cq1");
        s.hub = QStringLiteral("h1");
        s.dest = QStringLiteral("d1");
        QTest::newRow("codes in small letters") << s << "" << "合同號：HQ1 金  額：122.5USD" << "Edit_clno";
        s = Shipment{};
        s.hub = QStringLiteral("H1'--");
        // Not a route: the other route, zone column 01區, the 3 kg row.
        QTest::newRow("route with a quote") << s << "" << "合同號：HQ1 金  額：30RMB" << "Edit_clno";
        s.hub = QStringLiteral("H1XXXXXXXXXXXXX");
        // Cut to ten characters by the box: still not H1.
        QTest::newRow("over-long route") << s << "" << "合同號：HQ1 金  額：30RMB" << "Edit_clno";

        s = Shipment{};
        s.clno = QString();
        QTest::newRow("no customer reaches the server") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CQ2");
        QTest::newRow("not audited") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CQ3");
        QTest::newRow("ended yesterday") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CQ5");
        QTest::newRow("starts in two days") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CA1");
        QTest::newRow("customer without contracts") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CQ%");
        QTest::newRow("percent is no wildcard") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("CQ1' OR '1'='1");
        QTest::newRow("code with quotes") << s << no_contract << "" << "Edit_clno";
        s.clno = QStringLiteral("合同甲");
        QTest::newRow("a name is no code") << s << no_contract << "" << "Edit_clno";
        s = Shipment{};
        s.hub = QStringLiteral("H9");
        QTest::newRow("route without areas") << s << Form::text_no_area << "" << "ComboBox_hub";
        s = Shipment{};
        s.dest = QStringLiteral("D3");
        QTest::newRow("destination in no area") << s << Form::text_dest_not_in_area << "" << "ComboBox_hub";
        s.dest = QStringLiteral("D2");
        QTest::newRow("area without prices") << s << Form::text_dest_not_in_area << "" << "ComboBox_hub";

        s = Shipment{};
        s.dest = QString();
        QTest::newRow("no destination") << s << Form::text_no_dest << "" << "Edit_dest";
        s.dest = QStringLiteral("D9");
        QTest::newRow("unknown destination is emptied") << s << Form::text_no_dest << "" << "Edit_dest";
        s.dest = QStringLiteral("D1%");
        QTest::newRow("destination with percent") << s << Form::text_no_dest << "" << "Edit_dest";
        const struct {
            const char* name;
            const char* weight;
            QString text;
        } weights[] = {
            {"weight 0", "0", Form::text_weight_not_positive},
            {"weight empty", "", Form::text_weight_not_positive},
            {"weight negative", "-2", Form::text_weight_not_positive},
            {"weight with a comma", "1,5", Form::text_weight_not_a_number},
            {"weight with a blank", "1 5", Form::text_weight_not_a_number},
            {"weight with three decimals", "1.234", Form::text_weight_not_a_number},
            {"weight too large", "10000000", Form::text_weight_too_large},
        };
        for (const auto& w : weights) {
            s = Shipment{};
            s.weight = QString::fromLatin1(w.weight);
            QTest::newRow(w.name) << s << w.text << "" << "edit_weig";
        }
    }

    void enquiries()
    {
        QFETCH(Shipment, shipment);
        QFETCH(QString, message);
        QFETCH(QString, answer);
        QFETCH(QString, focus);
        QVERIFY(form());
        const QString before = this->answer();
        QCOMPARE(ask(shipment), message);
        if (!message.isEmpty()) {
            const ShownMessage& shown = seam_->messages().last();
            QCOMPARE(shown.title, QStringLiteral("警告"));
            QCOMPARE(shown.icon, seam::Icon::Warning);
            // A query that does not price leaves the last answer.
            QCOMPARE(this->answer(), before);
        } else {
            QCOMPARE(this->answer(), answer);
            QVERIFY(control<QLabel>(form(), "Label_bargain_no")->isVisible());
            QVERIFY(control<QLabel>(form(), "Label_charge")->isVisible());
        }
        QCOMPARE(focus_name(), focus);
    }

    // An answer stays until the next priced one, whatever fails between.
    void a_failed_query_keeps_the_answer()
    {
        QVERIFY(form());
        seam_->clear();
        QCOMPARE(ask(Shipment{}), QString());
        QCOMPARE(answer(), QStringLiteral("合同號：HQ1 金  額：122.5USD"));
        Shipment none;
        none.clno = QStringLiteral("CQ2");
        QCOMPARE(ask(none), Form::text_no_contract);
        Shipment zero;
        zero.weight = QStringLiteral("0");
        QCOMPARE(ask(zero), Form::text_weight_not_positive);
        QCOMPARE(answer(), QStringLiteral("合同號：HQ1 金  額：122.5USD"));
        Shipment other;
        other.hub = QStringLiteral("XX");
        other.weight = QStringLiteral("1");
        QCOMPARE(ask(other), QString());
        QCOMPARE(answer(), QStringLiteral("合同號：HQ1 金  額：20RMB"));
    }

    // Leaving a code: the stored spelling and the name, or both emptied; a
    // code with a quote and a percent sign is found as it is.
    void codes_on_leaving_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("customer") << "Edit_clno" << "CQ1" << "CQ1" << "合同甲";
        QTest::newRow("customer in small letters") << "Edit_clno" << " cq1" << "CQ1" << "合同甲";
        QTest::newRow("customer with quote and percent") << "Edit_clno" << "代'%1" << "代'%1" << "引號客戶";
        QTest::newRow("percent") << "Edit_clno" << "%" << "" << "";
        QTest::newRow("underscore") << "Edit_clno" << "CQ_" << "" << "";
        QTest::newRow("quote") << "Edit_clno" << "'" << "" << "";
        QTest::newRow("name") << "Edit_clno" << "合同甲" << "" << "";
        QTest::newRow("over-long") << "Edit_clno" << "CQ1XXXXXXXXXXXXXXXXXXXXXXX" << "" << "";
        QTest::newRow("origin") << "Edit_custno" << "d2" << "D2" << "乙地";
        QTest::newRow("origin unknown") << "Edit_custno" << "D%" << "" << "";
        QTest::newRow("destination") << "Edit_dest" << "D3" << "D3" << "丙地";
        QTest::newRow("destination unknown") << "Edit_dest" << "丙地" << "" << "";
    }

    void codes_on_leaving()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        Form* f = form();
        QVERIFY(f);
        const QByteArray field_name = field.toLatin1();
        const char* name_field = field == QLatin1String("Edit_clno")     ? "Edit_chname"
                                 : field == QLatin1String("Edit_custno") ? "Edit_shipp1"
                                                                         : "Edit_enaddr2";
        put(f, field_name.constData(), typed);
        QVERIFY(text_of(f, field_name.constData()).size() <= 20);
        leave(f);
        QCOMPARE(text_of(f, field_name.constData()), code);
        QCOMPARE(text_of(f, name_field), name);
    }

    // "..." and F4 open the customer or destination list; the choice fills
    // code and name and the focus returns to the code; a list closed
    // without a choice changes nothing.
    void lookups()
    {
        Form* f = form();
        QVERIFY(f);
        seam_->clear();
        const auto pick = [this](const QString& code) {
            seam_->on_dialog([code](QDialog* d) {
                auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
                if (!lookup)
                    return int(QDialog::Rejected);
                RecordSet* rows = lookup->list();
                int row = -1;
                for (int i = 0; rows && i < rows->record_count(); ++i)
                    if (rows->value(i, QStringLiteral("stano")).toString() == code)
                        row = i;
                if (row < 0)
                    return d->result();
                // The row made current, then Enter in the list.
                rows->set_current(row);
                auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
                grid->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(grid, Qt::Key_Return);
                return d->result();
            });
        };
        put(f, "Edit_clno", QString());
        pick(QStringLiteral("CQ1"));
        click(f, "BitBtn_clno");
        QCOMPARE(seam_->dialogs(), QStringList{"search_basicdialog"});
        QCOMPARE(text_of(f, "Edit_clno"), QStringLiteral("CQ1"));
        QCOMPARE(text_of(f, "Edit_chname"), QStringLiteral("合同甲"));
        // The focus is back in the code once the main window is active again
        // (the test's window system does not activate it by itself).
        reactivate();
        QTRY_COMPARE(focus_name(), QStringLiteral("Edit_clno"));

        put(f, "Edit_dest", QString());
        pick(QStringLiteral("D2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(text_of(f, "Edit_dest"), QStringLiteral("D2"));
        QCOMPARE(text_of(f, "Edit_enaddr2"), QStringLiteral("乙地"));
        reactivate();
        QTRY_COMPARE(focus_name(), QStringLiteral("Edit_dest"));

        put(f, "Edit_custno", QString());
        pick(QStringLiteral("D1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(text_of(f, "Edit_custno"), QStringLiteral("D1"));
        QCOMPARE(text_of(f, "Edit_shipp1"), QStringLiteral("甲地"));
        reactivate();
        QTRY_COMPARE(focus_name(), QStringLiteral("Edit_custno"));

        // Closed without a choice.
        seam_->on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        click(f, "BitBtn_custno");
        QCOMPARE(text_of(f, "Edit_custno"), QStringLiteral("D1"));
        QCOMPARE(text_of(f, "Edit_shipp1"), QStringLiteral("甲地"));
        reactivate();
        QTRY_COMPARE(focus_name(), QStringLiteral("Edit_custno"));
        // F4 elsewhere opens nothing.
        control<QWidget>(f, "edit_weig")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(seam_->dialogs().size(), 4);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Enter moves on, Up on 查詢 goes to the weight, F2 asks.
    void keys()
    {
        Form* f = form();
        QVERIFY(f);
        seam_->clear();
        put(f, "Edit_clno", QStringLiteral("CQ1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focus_name(), QStringLiteral("ComboBox_hub"));
        QCOMPARE(text_of(f, "Edit_chname"), QStringLiteral("合同甲"));
        control<QPushButton>(f, "BitBtn_save")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(focus_name(), QStringLiteral("edit_weig"));

        put(f, "Edit_clno", QStringLiteral("CQ2"));
        put(f, "Edit_dest", QStringLiteral("D1"));
        control<QLineEdit>(f, "edit_weig")->setText(QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTRY_COMPARE(seam_->texts(), QStringList{Form::text_no_contract});
    }

    // The server receives the boxes as they show them: the payer in words
    // (or empty), the route as typed, the origin, no pieces, no contract
    // number even after a priced answer, and the time of the query. A call
    // that fails shows the window's own message and keeps the answer.
    void what_the_server_receives()
    {
        Form* f = form();
        QVERIFY(f);
        const QStringList original = rows_of_sql(
            *db_, QStringLiteral("SELECT pg_get_functiondef('st_kestrova_bargain_quote20061006'::regproc)"));
        QCOMPARE(original.size(), 1);
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(recorder), &error), qPrintable(error));
        seam_->clear();

        Shipment s;
        s.origin = QStringLiteral("D2");
        s.cc = QStringLiteral("到付");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
        QCOMPARE(ask(s), QString());
        QCOMPARE(answer(), QStringLiteral("合同號：REC1 金  額：1REC"));
        s.cc = QString();
        s.hub = QStringLiteral("X'%");
        s.product = QStringLiteral("DOX");
        QCOMPARE(ask(s), QString());
        s.cc = QStringLiteral("寄付");
        s.clno = QString();
        s.hub = QStringLiteral("H9");
        s.weight = QStringLiteral("0.5");
        QCOMPARE(ask(s), QString());
        const QDateTime after = QDateTime::currentDateTime().addSecs(120);
        QCOMPARE(answer(), QStringLiteral("合同號：REC3 金  額：1REC"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT clno, custno, hub, dest, product, cc, weig::text, pcs, "
                                                  "bargain_no, charge::text, cur FROM enquiry_calls ORDER BY n")),
                 (QStringList{"CQ1|D2|H1|D1|SPX|到付|2.30|0||0|",
                              "CQ1|D2|X'%|D1|DOX||2.30|0||0|",
                              "|D2|H9|D1|DOX|寄付|0.50|0||0|"}));
        const QStringList times = rows_of_sql(
            *db_, QStringLiteral("SELECT to_char(datem, 'YYYY-MM-DD HH24:MI:SS') FROM enquiry_calls ORDER BY n"));
        QCOMPARE(times.size(), 3);
        for (const QString& t : times) {
            const QDateTime when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(when >= before && when <= after, qPrintable(t));
        }

        // A failing call: the window's own message, the answer kept.
        // Not a destination of the cache: put in without leaving the field.
        control<QLineEdit>(f, "Edit_dest")->setText(QStringLiteral("BOOM"));
        f->BitBtn_saveClick();
        QCOMPARE(seam_->texts().last(), Form::text_failed);
        QCOMPARE(seam_->messages().last().title, QStringLiteral("警告"));
        QCOMPARE(answer(), QStringLiteral("合同號：REC3 金  額：1REC"));

        QVERIFY2(db_->exec(original.first(), &error), qPrintable(error));
        QCOMPARE(ask(Shipment{}), QString());
        QCOMPARE(answer(), QStringLiteral("合同號：HQ1 金  額：122.5USD"));
    }

    // 關閉 closes the window's sub-window.
    void closes()
    {
        Form* f = form();
        QVERIFY(f);
        Tmainform* w = session_->window.get();
        click(f, "BitBtn_close");
        QTRY_VERIFY(!form_);
        QCOMPARE(w->MdiArea->subWindowList().size(), 0);
    }
};

QTEST_MAIN(tst_bargain_enquiry)
#include "tst_bargain_enquiry.moc"

// Check submission and the unchecked list, after a real login of the clerk
// CLK (station NA0): the submit procedure against two workstations at once,
// the submit list with its seven days, its checker and its totals, the
// question and the submission, failures; the unchecked list by pages,
// station and period.

#include "c_checkfrm.h"
#include "c_notcheckfrm.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookupreturn.h"
#include "mdihost.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "search_basicdlg.h"
#include "statformparts.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Checked and not submitted: C1 by CLK an hour ago, C2 by "clk" (the same
// user in another spelling) two days ago with iskm NULL; not this user's
// list: C3 checked eight days ago, C4 checked by CEN, C5 submitted already.
// Unchecked waybills of the period 2026-03-01 08:00 to 2026-03-02 08:00:
// U1 sent by NA0 (own station), U2 by NA3 (agent, iskm NULL), U3 by ZZ9
// (no such station), U6 by NA1 at the period's last second; U4 (NA1) is
// submitted, U5 (NA0) lies a second before the period.
const char fixture[] = R"SQL(
INSERT INTO manifest (jobno, recountry, checkdate, iskm, clno, shipp, dest, cc, pcs, weig, actual, charge,
                      cc_charge, cod_charge, insurance, otherfee, deli_code, ctrno)
VALUES ('C1', 'CLK', localtimestamp - interval '1 hour',  false, 'CA1', '甲客戶', 'D1', 'PP', 2, 1.50, 1.00, 100.00,
        0, 0, 0, 0, 'NA1', 'K01'),
       ('C2', 'clk', localtimestamp - interval '2 days',  NULL,  'CB1', '乙客戶', 'D2', 'CA', 3, 2.00, 1.25, 50.25,
        30.00, 10.00, 1.10, 2.20, 'NA2', 'K02'),
       ('C3', 'CLK', localtimestamp - interval '8 days',  false, 'CA1', '甲客戶', 'D1', 'PP', 1, 1, 1, 1, 0, 0, 0, 0, '', ''),
       ('C4', 'CEN', localtimestamp - interval '1 hour',  false, 'CA1', '甲客戶', 'D1', 'PP', 1, 1, 1, 1, 0, 0, 0, 0, '', ''),
       ('C5', 'CLK', localtimestamp - interval '1 hour',  true,  'CA1', '甲客戶', 'D1', 'PP', 1, 1, 1, 1, 0, 0, 0, 0, '', '');
INSERT INTO manifest (jobno, custno, datem, iskm, pcs, weig, charge, cc, deli_code)
VALUES ('U1', 'NA0', '2026-03-01 09:00:00', false, 1, 1.00, 10.00, 'PP', 'NA2'),
       ('U2', 'na3', '2026-03-01 10:00:00', NULL,  2, 2.00, 20.00, 'CC', 'NA2'),
       ('U3', 'ZZ9', '2026-03-01 11:00:00', false, 3, 3.00, 30.00, 'PP', 'NA2'),
       ('U4', 'NA1', '2026-03-01 12:00:00', true,  4, 4.00, 40.00, 'PP', 'NA2'),
       ('U5', 'NA0', '2026-03-01 07:59:59', false, 5, 5.00, 50.00, 'PP', 'NA2'),
       ('U6', 'NA1', '2026-03-02 08:00:00', false, 6, 6.00, 60.00, 'PP', 'NA0');
)SQL";

// The numbers of a list, in its order.
QStringList numbers(const QWidget* w)
{
    QStringList out;
    const RecordSet* rows = child<RecordSet>(w, "ADOQuery");
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, QStringLiteral("jobno")).toString();
    return out;
}

// The status bar's texts, caption and value pairs.
QStringList bar(const QWidget* w)
{
    QStringList out;
    const auto* status = child<QStatusBar>(w, "StatusBar2");
    for (int i = 0; QLabel* l = statform::panel(status, i); ++i)
        out << l->text();
    return out;
}

struct Session : ProgramSession {
    TestDatabase db;
};

// Owns a window a test opens; it closes as the program closes it.
struct Window {
    QPointer<QWidget> w;
    ~Window()
    {
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete w.data();
    }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
};

}  // namespace

class tst_checksubmit : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> session_;

    // The stored iskm, recountry and row_version of a waybill.
    QString state(const QString& jobno)
    {
        const QStringList r = session_->db.rows(
            QStringLiteral("SELECT coalesce(iskm::text, 'null'), recountry, row_version FROM manifest WHERE jobno = '%1'")
                .arg(jobno));
        return r.value(0);
    }

    void reset_fixture()
    {
        QString error;
        QVERIFY2(session_->db.exec(QStringLiteral("DELETE FROM manifest;") + QString::fromUtf8(fixture), &error),
                 qPrintable(error));
    }

    QWidget* open(const QString& form)
    {
        QWidget* w = form_registry::create(form);
        if (!w)
            return nullptr;
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // The submit list, loaded.
    QWidget* open_submit_list()
    {
        QWidget* w = open(Tc_checkForm::form_name);
        auto* rows = w ? child<RecordSet>(w, "ADOQuery") : nullptr;
        if (rows && !QTest::qWaitFor([&] { return rows->is_active(); }, 30000))
            qWarning("list not loaded");
        return w;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        reset_login_state();
        session_ = std::make_unique<Session>();
        QVERIFY2(session_->db.ok(), qPrintable(session_->db.error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(session_->db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        ScriptedSeam seam;
        QVERIFY(session_->start(session_->db, seam, {"CLK", "clk1"}));
        QVERIFY(login().login_online);
    }

    void cleanupTestCase() { session_.reset(); }

    void init()
    {
        reset_fixture();
        login().login_userid = QStringLiteral("CLK");
    }

    // The same list submitted twice (a second window still showing it): the
    // second submission changes nothing, keeps the first checker, and says
    // so.
    void submitting_twice_submits_once()
    {
        ScriptedSeam seam;
        Window first{open_submit_list()};
        Window second{open_submit_list()};
        QCOMPARE(numbers(second), QStringList({"C2", "C1"}));
        seam.answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(first, "BitBtn_submit"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_ask_submit}));
        QCOMPARE(state("C1"), QStringLiteral("true|CLK|2"));
        QCOMPARE(state("C2"), QStringLiteral("true|clk|2"));

        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(second, "BitBtn_submit"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_ask_submit, Tc_checkForm::text_already_submitted}));
        QCOMPARE(state("C1"), QStringLiteral("true|CLK|2"));
        QCOMPARE(state("C2"), QStringLiteral("true|clk|2"));
        QVERIFY(!child<RecordSet>(second, "ADOQuery")->is_active());
    }

    // Two workstations submit the same list at once: the second waits for
    // the first, then finds the waybills submitted, is told so, and the
    // waybills were written once.
    void two_workstations_at_once()
    {
        ScriptedSeam seam;
        Window w{open_submit_list()};
        QCOMPARE(numbers(w), QStringList({"C2", "C1"}));
        RivalTransaction rival(session_->db, QStringLiteral("SELECT st_kestrova_jobno_ok('CLK')"));
        QVERIFY(rival.wait_started());
        seam.answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_submit"), Qt::LeftButton);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_ask_submit, Tc_checkForm::text_already_submitted}));
        QCOMPARE(state("C1"), QStringLiteral("true|CLK|2"));
        QCOMPARE(state("C2"), QStringLiteral("true|clk|2"));
        QVERIFY(!child<RecordSet>(w, "ADOQuery")->is_active());
    }

    // The list: this user's checks of the last seven days, oldest first,
    // with the totals; PP款 sums the freight of every payment kind.
    void submit_list_and_totals()
    {
        ScriptedSeam seam;
        Window w{open_submit_list()};
        QCOMPARE(w->windowTitle(), QStringLiteral("提交運單檢核"));
        QCOMPARE(numbers(w), QStringList({"C2", "C1"}));
        QCOMPARE(bar(w), QStringList({"票數", "2", "件數", "5", "重量", "3.50", "實重", "2.25", "PP款", "150.25",
                                      "到付款", "30.00", "代收款", "10.00", "保險費", "1.10", "其它", "2.20"}));
        QCOMPARE(child<RecordSet>(w, "ADOQuery")->current(), 0);
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print", "Panel9"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        QCOMPARE(child<QPushButton>(w, "BitBtn_submit")->text(), QStringLiteral("提交"));
        QVERIFY(seam.texts().isEmpty());
    }

    // EXCEL opens the export dialog once, over the list.
    void excel_opens_one_dialog()
    {
        ScriptedSeam seam;
        Window w{open_submit_list()};
        seam.on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_excel"), Qt::LeftButton);
        QCOMPARE(seam.dialogs().size(), 1);
    }

    // No: nothing is submitted. Yes: the list's waybills are submitted, the
    // list empties and its totals with it; checks outside the list stay open.
    void submit_asks_then_submits()
    {
        ScriptedSeam seam;
        Window w{open_submit_list()};
        auto* submit = child<QPushButton>(w, "BitBtn_submit");
        seam.answer(seam::No);
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(seam.messages().size(), 1);
        const ShownMessage asked = seam.messages().at(0);
        QCOMPARE(asked.title, QStringLiteral("警告"));
        QCOMPARE(asked.default_button, seam::No);
        QCOMPARE(state("C1"), QStringLiteral("false|CLK|1"));
        QCOMPARE(numbers(w).size(), 2);

        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_ask_submit}));
        QCOMPARE(state("C1"), QStringLiteral("true|CLK|2"));
        QCOMPARE(state("C2"), QStringLiteral("true|clk|2"));
        for (const char* open : {"C3", "C4"})
            QVERIFY2(state(QString::fromLatin1(open)).startsWith(QStringLiteral("false|")), open);
        QVERIFY(!child<RecordSet>(w, "ADOQuery")->is_active());
        QCOMPARE(bar(w), QStringList({"票數", "0", "件數", "0", "重量", "0.00", "實重", "0.00", "PP款", "0.00",
                                      "到付款", "0.00", "代收款", "0.00", "保險費", "0.00", "其它", "0.00"}));

        // An empty list neither asks nor calls.
        seam.clear();
        QTest::mouseClick(submit, Qt::LeftButton);
        QVERIFY(seam.texts().isEmpty());
    }

    // A refused call keeps the list; a failed read leaves it empty.
    void failures()
    {
        ScriptedSeam seam;
        Window w{open_submit_list()};
        login().login_userid = QStringLiteral("NOBODY");
        seam.answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_submit"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_ask_submit, Tc_checkForm::text_submit_failed}));
        QCOMPARE(seam.messages().at(1).title, QStringLiteral("提示"));
        QCOMPARE(numbers(w), QStringList({"C2", "C1"}));
        QCOMPARE(state("C1"), QStringLiteral("false|CLK|1"));

        login().login_userid = QStringLiteral("CLK");
        QString error;
        QVERIFY(session_->db.exec(QStringLiteral("ALTER TABLE manifest RENAME COLUMN recountry TO recountry_gone"), &error));
        seam.clear();
        const bool loaded = qobject_cast<Tc_checkForm*>(w.w)->load_list();
        QVERIFY(session_->db.exec(QStringLiteral("ALTER TABLE manifest RENAME COLUMN recountry_gone TO recountry"), &error));
        QVERIFY(!loaded);
        QCOMPARE(seam.texts(), QStringList({Tc_checkForm::text_load_failed}));
        QCOMPARE(seam.messages().at(0).title, QStringLiteral("錯誤"));
        QVERIFY(!child<RecordSet>(w, "ADOQuery")->is_active());
        QCOMPARE(bar(w).at(1), QStringLiteral("0"));
        QCOMPARE(bar(w).at(3), QStringLiteral("0"));
    }

    void unchecked_list_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("station");  // chosen from the list
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("pieces");

        QTest::newRow("direct stations") << 0 << QString() << QStringList({"U1", "U6"}) << "7";
        // A station missing from stat counts as an agent.
        QTest::newRow("agents") << 1 << QString() << QStringList({"U2", "U3"}) << "5";
        // A chosen station is the only filter, on either page.
        QTest::newRow("agent station on the direct page") << 0 << "NA3" << QStringList({"U2"}) << "2";
        QTest::newRow("own station on the agents page") << 1 << "NA0" << QStringList({"U1"}) << "1";
    }

    // The unsubmitted waybills of the period, by page or station.
    void unchecked_list()
    {
        QFETCH(int, page);
        QFETCH(QString, station);
        QFETCH(QStringList, rows);
        QFETCH(QString, pieces);
        ScriptedSeam seam;
        Window w{open(Tc_notcheckForm::form_name)};
        QCOMPARE(child<QLabel>(w, "Label3")->text(), QStringLiteral("寄件站點"));
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime1"), child<QDateTimeEdit>(w, "Time1"),
                                   QDate(2026, 3, 1), QTime(8, 0));
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime2"), child<QDateTimeEdit>(w, "time2"),
                                   QDate(2026, 3, 2), QTime(8, 0));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("直屬站統計"));
        QCOMPARE(pages->tabText(1), QStringLiteral("代理統計"));
        pages->setCurrentIndex(page);
        if (!station.isEmpty()) {
            c_notcheckForm = qobject_cast<Tc_notcheckForm*>(w.w);
            QVERIFY(lookup_return::deliver(Tc_notcheckForm::station_caller_code, {station, station + "名"}));
            QCOMPARE(child<QLineEdit>(w, "Edit_station")->text(), station + "名");
        }
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(numbers(w), rows);
        QCOMPARE(bar(w).at(1), QString::number(rows.size()));
        QCOMPARE(bar(w).at(3), pieces);
        QVERIFY(seam.texts().isEmpty());
    }

    // A read that fails empties the list and its totals.
    void unchecked_read_failure_clears_totals()
    {
        ScriptedSeam seam;
        Window w{open(Tc_notcheckForm::form_name)};
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime1"), child<QDateTimeEdit>(w, "Time1"),
                                   QDate(2026, 3, 1), QTime(8, 0));
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime2"), child<QDateTimeEdit>(w, "time2"),
                                   QDate(2026, 3, 2), QTime(8, 0));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(bar(w).at(1), QStringLiteral("2"));
        QString error;
        QVERIFY(session_->db.exec(QStringLiteral("ALTER TABLE manifest RENAME COLUMN iskm TO iskm_gone"), &error));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QVERIFY(session_->db.exec(QStringLiteral("ALTER TABLE manifest RENAME COLUMN iskm_gone TO iskm"), &error));
        QCOMPARE(seam.texts(), QStringList({Tc_notcheckForm::text_load_failed}));
        QVERIFY(numbers(w).isEmpty());
        QCOMPARE(bar(w).at(1), QStringLiteral("0"));
        QCOMPARE(bar(w).at(3), QStringLiteral("0"));
    }

    // The search 派件站 finds the delivery station, which the unchecked
    // list reads for it.
    void unchecked_search_by_delivery_station()
    {
        ScriptedSeam seam;
        Window w{open(Tc_notcheckForm::form_name)};
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime1"), child<QDateTimeEdit>(w, "Time1"),
                                   QDate(2026, 3, 1), QTime(8, 0));
        statform::set_period_value(child<QDateTimeEdit>(w, "DateTime2"), child<QDateTimeEdit>(w, "time2"),
                                   QDate(2026, 3, 2), QTime(8, 0));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(numbers(w), QStringList({"U1", "U6"}));
        auto* radio = child<QRadioButton>(w, "Radio_5");
        QCOMPARE(radio->text(), QStringLiteral("派件站"));
        radio->setChecked(true);
        child<QComboBox>(w, "ComboBox_search")->setEditText(QStringLiteral("na0"));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_search"), Qt::LeftButton);
        const RecordSet* rows = child<RecordSet>(w, "ADOQuery");
        QCOMPARE(rows->value(rows->current(), QStringLiteral("jobno")).toString(), QStringLiteral("U6"));
        QVERIFY(seam.texts().isEmpty());
    }

    // The station lookup opens the station list for caller code 251; a name
    // typed without choosing it is refused on leaving, and an emptied field
    // forgets the station.
    void unchecked_station_field()
    {
        ScriptedSeam seam;
        Window w{open(Tc_notcheckForm::form_name)};
        auto* form = qobject_cast<Tc_notcheckForm*>(w.w);
        auto* edit = child<QLineEdit>(w, "Edit_station");
        QApplication::setActiveWindow(w->window());
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        type_text(edit, QStringLiteral("甲代理"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_COMPARE(seam.texts(), QStringList({Tc_notcheckForm::text_no_station}));
        QCOMPARE(seam.messages().at(0).title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QVERIFY(form->stano.isEmpty());

        seam.clear();
        int kind = -1;
        int code = -1;
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list())
                return int(QDialog::Rejected);
            kind = lookup->list_kind;
            code = lookup->caller_code;
            if (!lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("NA3")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(edit, Qt::Key_F4);
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(kind, 1);
        QCOMPARE(code, 251);
        QCOMPARE(form->stano, QStringLiteral("NA3"));
        QCOMPARE(edit->text(), QStringLiteral("甲代理"));
        QVERIFY(seam.texts().isEmpty());

        // An emptied field forgets the station.
        edit->clear();
        form->BitBtn_searchClick();
        QVERIFY(seam.texts().isEmpty());
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

QTEST_MAIN(tst_checksubmit)
#include "tst_checksubmit.moc"

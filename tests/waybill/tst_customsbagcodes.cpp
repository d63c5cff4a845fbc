// 報關袋號 after a real login of the clerk CLK (own station NA0, not a
// centre): a bag code whose lines came in at different times shows one row
// with its earliest line; the station filter fixed for the clerk and free
// for a centre user (chosen through the station list, a typed name that is
// no choice keeps the focus); memo tabs without a value run no query; a
// failing query shows "0" and its warning.

#include "c_cocustom_inoucodefrm.h"
#include "datagrid.h"
#include "decimal.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "recordset.h"
#include "search_basicdlg.h"
#include "testserver.h"
#include "trywait.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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

// Bag BG1: three lines at NA0, the earliest two (KB2, KB3) at 09:00; bag
// BG2: one line at NA2. All on 2030-01-02.
const char fixture[] = R"SQL(
INSERT INTO manifest (jobno, enaddr2) VALUES ('KB1', '甲地'), ('KB2', '乙地'), ('KB3', '丙地'), ('KB4', '丁地');
INSERT INTO cocustom_subo (jobno, item, cocustom_type, flight_no, manino, inoucode, outcode, descr, descren,
                           country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw, bagno)
VALUES ('KB1', 1, 'X2', 'CI1', 'M1', 'BG1', 'O1', '甲', 'A', 'TW', 1, 'PC', 1, 1, 'HKD', 1, '0', 1.50, 1, '1'),
       ('KB2', 1, 'X2', 'CI1', 'M2', 'BG1', 'O2', '乙', 'B', 'TW', 1, 'PC', 1, 1, 'HKD', 2, '0', 2.25, 2, '2'),
       ('KB3', 1, 'X2', 'CI1', 'M2', 'BG1', 'O3', '丙', 'C', 'TW', 1, 'PC', 1, 1, 'HKD', 3, '0', 3.00, 3, '3'),
       ('KB4', 1, 'X2', 'CI9', 'M9', 'BG2', 'O4', '丁', 'D', 'TW', 1, 'PC', 1, 1, 'HKD', 4, '0', 4.00, 4, '9');
ALTER TABLE cocustom_subo DISABLE TRIGGER USER;
UPDATE cocustom_subo c SET update_date = v.t::timestamp, loc_code = v.l
  FROM (VALUES ('KB1', '2030-01-02 10:00', 'NA0'), ('KB2', '2030-01-02 09:00', 'NA0'),
               ('KB3', '2030-01-02 09:00', 'NA0'), ('KB4', '2030-01-02 08:00', 'NA2')) v(j, t, l)
 WHERE c.jobno = v.j;
ALTER TABLE cocustom_subo ENABLE TRIGGER USER;
)SQL";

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

class tst_customsbagcodes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    QWidget* open()
    {
        QWidget* w = form_registry::create(Tc_cocustom_inoucodeform::form_name);
        if (!w)
            return nullptr;
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        QApplication::setActiveWindow(w->window());
        if (!QTest::qWaitForWindowActive(w->window()))
            qWarning("window not active");
        return w;
    }

    static void set_day(QWidget* w, const QDate& day)
    {
        child<QDateTimeEdit>(w, "DateTime_11")->setDate(day);
        child<QDateTimeEdit>(w, "DateTime_22")->setDate(day);
    }

    static void query(QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "BitBtn3"), Qt::LeftButton); }

    static RecordSet* list(QWidget* w) { return child<RecordSet>(w, "ADOQuery"); }

    // The rows shown: bag code, count, pieces, weight, entry time, master
    // waybill number, bag number, waybill number, Chinese name, destination,
    // station.
    static QStringList shown(QWidget* w)
    {
        RecordSet* rs = list(w);
        QStringList out;
        if (!rs || !rs->is_active())
            return {QStringLiteral("<closed>")};
        for (int r = 0; r < rs->record_count(); ++r) {
            QStringList cells;
            for (const char* f : {"inoucode", "cou", "pcs", "gw", "update_date", "manino", "bagno", "jobno", "descr",
                                  "enaddr2", "loc_code"}) {
                const QVariant v = rs->value(r, QString::fromLatin1(f));
                if (v.typeId() == QMetaType::QDateTime)
                    cells << v.toDateTime().toString(QStringLiteral("HH:mm"));
                else if (v.canConvert<QString>() && v.typeId() != qMetaTypeId<Decimal>())
                    cells << v.toString();
                else
                    cells << Decimal::from_variant(v).value_or(Decimal::overflow()).to_string();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    static QString count(QWidget* w) { return child<QLabel>(w, "Label_num")->text(); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(fixture), &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}));
    }

    void init() { seam_->clear(); }

    // The clerk's window: the station fixed to NA0; BG1's lines came in at
    // 10:00 and twice at 09:00: its summary is shown with each of the two
    // earliest lines, never with the later one.
    void earliest_line_of_a_bag()
    {
        Window w{open()};
        QVERIFY(w.w);
        QCOMPARE(w->windowTitle(), QStringLiteral("報關袋號"));
        QCOMPARE(child<QLineEdit>(w, "Edit_station1")->text(), QStringLiteral("甲站"));
        QVERIFY(!child<QLineEdit>(w, "Edit_station1")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtn_station1")->isEnabled());
        for (const char* gone : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print"})
            QVERIFY2(!child<QPushButton>(w, QString::fromLatin1(gone))->isVisible(), gone);
        QVERIFY(child<QPushButton>(w, "BitBtn_excel")->isVisible());
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("按錄入時間查詢"));
        QCOMPARE(pages->tabText(1), QStringLiteral("按提單主號查詢"));
        QCOMPARE(pages->tabText(2), QStringLiteral("按清關袋號查詢"));

        set_day(w, QDate(2030, 1, 2));
        query(w);
        QCOMPARE(shown(w), (QStringList{"BG1|3|6|6.75|09:00|M2|2|KB2|乙|乙地|NA0",
                                        "BG1|3|6|6.75|09:00|M2|3|KB3|丙|丙地|NA0"}));
        QCOMPARE(count(w), QStringLiteral("2"));
        auto* grid = child<DataGrid>(w, "DBEh");
        bool jobno_hidden = false;
        for (int i = 0; i < grid->column_count(); ++i) {
            if (grid->column(i).field == QLatin1String("jobno"))
                jobno_hidden = !grid->column(i).visible;
        }
        QVERIFY(jobno_hidden);

        // The flight narrows the lines the summary is made of.
        child<QLineEdit>(w, "Edit_flight_no")->setText(QStringLiteral(" ci9 "));
        query(w);
        QCOMPARE(shown(w), QStringList());
        QCOMPARE(count(w), QStringLiteral("0"));
        QVERIFY(seam_->texts().isEmpty());
    }

    // A centre user chooses any station or none; a typed name that is not
    // the chosen station keeps the focus in the field.
    void centre_station_filter()
    {
        const QString type = login().login_station_type;
        login().login_station_type = QStringLiteral("2");
        Window w{open()};
        login().login_station_type = type;
        QVERIFY(w.w);
        auto* station = child<QLineEdit>(w, "Edit_station1");
        QVERIFY(station->isEnabled());
        QVERIFY(station->text().isEmpty());
        set_day(w, QDate(2030, 1, 2));
        query(w);
        QCOMPARE(shown(w).size(), 3);  // BG1 twice, BG2

        seam_->on_dialog([](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list() || lookup->list_kind != 1
                || !lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("NA2")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_station1"), Qt::LeftButton);
        QCOMPARE(seam_->dialogs().size(), 1);
        QCOMPARE(station->text(), QStringLiteral("甲中心"));
        query(w);
        QCOMPARE(shown(w), QStringList{"BG2|1|4|4.00|08:00|M9|9|KB4|丁|丁地|NA2"});

        // A name typed over the choice: the focus stays. (The list, once
        // gone, takes the active window with it.)
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(w->window());
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        station->setFocus();
        QTRY_VERIFY(station->hasFocus());
        station->setText(QStringLiteral("甲中"));
        QTest::keyClick(station, Qt::Key_Tab);
        QTRY_VERIFY(station->hasFocus());
        // Emptied: every station again.
        station->setText(QStringLiteral("  "));
        QTest::keyClick(station, Qt::Key_Tab);
        QTRY_VERIFY(!station->hasFocus());
        QCOMPARE(station->text(), QString());
        query(w);
        QCOMPARE(shown(w).size(), 3);
    }

    // A memo tab without a value runs no query and puts the focus on its
    // memo; with values, one equality per line.
    void memo_tabs()
    {
        Window w{open()};
        QVERIFY(w.w);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* manino = child<QPlainTextEdit>(w, "Memo_manino");
        auto* bags = child<QPlainTextEdit>(w, "Memo");

        pages->setCurrentIndex(1);
        manino->setPlainText(QStringLiteral("  \n\n"));
        query(w);
        QVERIFY(!list(w)->is_active());
        QTRY_VERIFY(manino->hasFocus());
        QVERIFY(seam_->texts().isEmpty());

        manino->setPlainText(QStringLiteral(" m2 \n\nM7"));
        query(w);
        QCOMPARE(shown(w), (QStringList{"BG1|2|5|5.25|09:00|M2|2|KB2|乙|乙地|NA0",
                                        "BG1|2|5|5.25|09:00|M2|3|KB3|丙|丙地|NA0"}));

        pages->setCurrentIndex(2);
        query(w);
        QTRY_VERIFY(bags->hasFocus());
        QCOMPARE(count(w), QStringLiteral("2"));  // the list of before stays
        bags->setPlainText(QStringLiteral("bg2\nBG1"));
        query(w);
        QCOMPARE(shown(w).size(), 3);
        QCOMPARE(count(w), QStringLiteral("3"));
    }

    // A query the server refuses: "0" and the warning.
    void failing_query()
    {
        Window w{open()};
        QVERIFY(w.w);
        set_day(w, QDate(2030, 1, 2));
        query(w);
        QCOMPARE(count(w), QStringLiteral("2"));
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE cocustom_subo RENAME COLUMN bagno TO bagno_gone")));
        query(w);
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE cocustom_subo RENAME COLUMN bagno_gone TO bagno")));
        QCOMPARE(count(w), QStringLiteral("0"));
        QCOMPARE(seam_->texts(), QStringList{Tc_cocustom_inoucodeform::text_query_failed});
        QCOMPARE(seam_->messages().value(0).icon, seam::Icon::Warning);
    }
};

QTEST_MAIN(tst_customsbagcodes)
#include "tst_customsbagcodes.moc"

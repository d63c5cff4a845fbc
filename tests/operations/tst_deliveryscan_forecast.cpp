// The arrival forecast (到件預報) against a test database: the shipping scans
// of other stations to this one in the chosen range, optionally from one
// station, the count, and the refusals offline and on a failed query. The
// user is at TPE; the program clock stands at 2024-05-10 08:30.

#include "datagrid.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "loginvalues.h"
#include "recordset.h"
#include "s_forecastdlg.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "trywait.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// To TPE: FC1 from KHH and FC2 from HUB inside yesterday 08:30 - today
// 08:30, FC3 at 08:30 sharp today (inside), FC4 at 08:31 (outside), FC5 the
// day before yesterday (outside); FC6 goes to KHH; FC7 is an arrival scan.
const char* const fixtures = R"(
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, ctrno, pcs, n1, remark, "date") VALUES
 ('FC1', 'FC00001', 'DF', '離開高雄站', 'KHH', '高雄站', 'TPE', 1, 1, 'r1', '2024-05-09 09:00'),
 ('FC2', 'FC00002', 'DF', '離開中心', 'HUB', '中心', 'tpe ', 2, 3, '', '2024-05-09 08:30'),
 ('FC3', 'FC00003', 'DF', '離開高雄站', 'KHH', '高雄站', 'TPE', 1, 1, '', '2024-05-10 08:30'),
 ('FC4', 'FC00004', 'DF', '離開高雄站', 'KHH', '高雄站', 'TPE', 1, 1, '', '2024-05-10 08:31'),
 ('FC5', 'FC00005', 'DF', '離開高雄站', 'KHH', '高雄站', 'TPE', 1, 1, '', '2024-05-08 09:00'),
 ('FC6', 'FC00006', 'DF', '離開中心', 'HUB', '中心', 'KHH', 1, 1, '', '2024-05-09 12:00'),
 ('FC7', 'FC00007', 'AF', '到達', 'KHH', '高雄站', 'TPE', 1, 1, '', '2024-05-09 12:00');
)";

}  // namespace

class tst_deliveryscan_forecast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("tpe01");
        l.login_station_code = QStringLiteral("TPE");
        l.login_station_name = QStringLiteral("臺北中山站");
        l.login_online = true;
        env_.module->ADOConnection.configure(env_.db->spec());
    }

    // It opens from the menu's form name with yesterday at this minute to
    // today at this minute, the focus in the first date.
    void opens_with_the_last_day()
    {
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_forecast_dialog")));
        QVERIFY(w);
        w.reset();
        auto d = open_window();
        QVERIFY(d);
        QCOMPARE(d->Date1->date(), QDate(2024, 5, 9));
        QCOMPARE(d->Time1->time(), QTime(8, 30));
        QCOMPARE(d->Date2->date(), QDate(2024, 5, 10));
        QCOMPARE(d->Time2->time(), QTime(8, 30));
        QTRY_VERIFY(d->Date1->hasFocus() || d->Date1->isAncestorOf(QApplication::focusWidget()));
    }

    // The shipments to this station in the range (both ends included),
    // ordered by time; with a station picked only that station's; an
    // emptied station edit lists all again.
    void lists_the_shipments_to_this_station()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        QVERIFY(d->query_click());
        QCOMPARE(jobnos(d.get()), (QStringList{"FC00002", "FC00001", "FC00003"}));
        QCOMPARE(d->Label_num->text(), QStringLiteral("3"));

        d->prev_code = QStringLiteral("KHH");
        d->Edit_stano->setText(QStringLiteral("高雄站"));
        d->BitBtn_query->click();
        QCOMPARE(jobnos(d.get()), (QStringList{"FC00001", "FC00003"}));
        QCOMPARE(d->Label_num->text(), QStringLiteral("2"));

        d->Edit_stano->clear();
        d->Time2->setTime(QTime(8, 31));
        QVERIFY(d->query_click());
        QCOMPARE(d->Label_num->text(), QStringLiteral("4"));
        QCOMPARE(seam.texts(), QStringList{});
    }

    // Offline: the warning, no query; a query that fails: the error.
    void refusals()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        login().login_online = false;
        QVERIFY(!d->query_click());
        QCOMPARE(seam.texts(), QStringList{"服務器已經中斷，請重新連接！！！"});
        login().login_online = true;
        env_.module->ADOConnection.close();
        seam.clear();
        QVERIFY(!d->query_click());
        QVERIFY(seam.texts().contains(QStringLiteral("查詢預報失敗！！！")));
    }

private:
    std::unique_ptr<Ts_forecast_dialog> open_window()
    {
        auto d = std::make_unique<Ts_forecast_dialog>();
        d->show();
        if (!scanstation::activate(d.get()))
            return nullptr;
        return d;
    }

    static QStringList jobnos(Ts_forecast_dialog* d)
    {
        QStringList out;
        for (int row = 0; row < d->ADOQuery->record_count(); ++row)
            out << d->ADOQuery->value(row, QStringLiteral("jobno")).toString();
        return out;
    }

    ScanStation env_;
};

QTEST_MAIN(tst_deliveryscan_forecast)
#include "tst_deliveryscan_forecast.moc"

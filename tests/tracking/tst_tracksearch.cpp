// Track search "追蹤查詢" after a real login: a parcel scanned through
// the network by the real upload and sign-off procedures shows every event
// in order; transfer and child numbers resolve their waybill; hostile and
// odd numbers, a number with no events, one with 500 events, a child of a
// waybill of 999 pieces; repeat suppression; a server lost while the search
// waits; the tracking sheet; to whom a number was issued; and the problem
// shipment and contact-log windows it opens.

#include "apppath.h"
#include "d_insertpod.h"
#include "d_signoff.h"
#include "d_track.h"
#include "datamodule1.h"
#include "datagrid.h"
#include "formregistry.h"
#include "heldtable.h"
#include "linkmonitor.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "pdftext.h"
#include "pgcall.h"
#include "pgdriver.h"
#include "recordset.h"
#include "s_tracksearchfrm.h"
#include "seam.h"
#include "serverlink.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The test network's administrator at NA2: every menu item.
const Attempt admin{"ADM", "adm1"};

// Waybills of the tests (scanned at stations named TPE, TYN):
//   TRK100  the parcel that travels; transfer number ZX-77 on its shipping
//   TRK500  500 events; TRK999 999 pieces, children TRK999-001 ...
//   TRKPRB  a problem shipment with a return slip
const char* const fixtures = R"(
INSERT INTO manifest (jobno, clno, shipp, sdname, consin, cnaddr, consinee, tel, enaddr2, hub, descr, product,
                      pcs, actual, weig, cc, cur, cc_charge, cod_charge, remark, operator, "date", datem)
VALUES ('TRK100', 'C001', '測試寄件公司', '王寄件', '收件公司', '高雄市前金區中正四路1號', '李收件', '07-1234567',
        '高雄', 'S1', '文件', 'DOX', 1, 1.25, 1.50, 'CC', 'NTD', 150.50, 0, '易碎', 'tpe01',
        '2026-12-01 00:00', '2026-12-01 09:00'),
       ('TRK500', NULL, '五百件', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'SPX', 1, 1, 1, 'PP', NULL, 0, 0,
        NULL, 'tpe01', NULL, '2026-12-01 08:00'),
       ('TRK999', NULL, '九九九件', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'SPX', 999, 99, 99, 'PP', NULL, 0,
        0, NULL, 'tpe01', NULL, '2026-12-01 08:00');
INSERT INTO manifest (jobno, shipp, sdname, pcs, mutliated, value, invoice, datem)
VALUES ('TRKPRB', '問題公司', '問寄件', 1, true, 'RS-1', true, '2026-12-01 08:00');
INSERT INTO mark (isproblem, jobno, subject) VALUES ('1', 'trkprb', '破損');
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, "date", pcs)
SELECT 'TRK500-' || g, 'TRK500', 'AF', '事件' || lpad(g::text, 3, '0'), 'TPE',
       timestamp '2026-12-01 00:00' + g * interval '1 minute', 1
  FROM generate_series(1, 500) g;
INSERT INTO pod (mani_id, jobno, childjobno, stat_code, stat_name, loc_code, "date", pcs)
SELECT 'TRK999-' || g, 'TRK999', 'TRK999-' || lpad(g::text, 3, '0'), 'OM', '子單', 'TPE',
       timestamp '2026-12-01 08:00', 1
  FROM generate_series(1, 999) g;
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, "date", pcs)
VALUES ('TRK999pu', 'TRK999', 'PU', '臺北收件入庫', 'TPE', '2026-12-01 09:00', 999),
       ('TRKPRBpu', 'TRKPRB', 'PU', '收件入庫', 'TPE', '2026-12-01 09:00', 1);
)";

// The fake problem-shipment list and contact log: what they were opened
// with, and the searches the list ran.
struct Opened {
    // The arguments of each new list; its size tells whether a list was made or an open one used
    // again.
    QList<FormArgs> problem;
    QList<FormArgs> mark;
    // The text in the fake list's number field at each click of its search button.
    QStringList searched;
};

}  // namespace

// One database, one login and mostly one search window serve all the tests, which run in the order
// declared. The scans of TRK100 are made by parcel_shows_every_event_in_order() and are needed by
// later tests, such as the tracking sheet. A test that changes a fixture row which others count or
// read has to put it back, as the repeat and print tests do.
class tst_tracksearch : public QObject {
    Q_OBJECT

    TestDatabase* db_ = nullptr;
    // Owns the database; db_ is the plain pointer the tests work with.
    std::unique_ptr<TestDatabase> db_owner_;
    // Records the program's message boxes and modal forms and answers them, from the login on.
    std::unique_ptr<ScriptedSeam> seam_;
    // The logged-in program with its main window. It needs the database and the seam, so both are
    // made before it and released after it.
    std::unique_ptr<ProgramSession> session_;
    // The window under test, kept from test to test. reopen() replaces it when the set of
    // registered forms has changed.
    std::unique_ptr<Ts_tracksearchForm> form_;
    // Stands in as the application folder while the sheet prints, and holds the template and the
    // PDF.
    QTemporaryDir app_;

    Ts_tracksearchForm* form() const { return form_.get(); }

    // A new window: its buttons look at the registered forms when made.
    void reopen()
    {
        // The cast gives null when the registry has no such form or makes another class, and the
        // check below reports it.
        form_.reset(qobject_cast<Ts_tracksearchForm*>(form_registry::create(Ts_tracksearchForm::form_name)));
        QVERIFY(form_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Searches `text` as the kind given and waits for the end.
    bool search(const QString& text, int kind = track::waybill)
    {
        (kind == track::transfer ? form()->Radio_2 : kind == track::child ? form()->Radio_3 : form()->Radio_1)
            ->setChecked(true);
        // Repeats are suppressed for a second; these searches are all new.
        QMetaObject::invokeMethod(form()->Timer_num, "timeout");
        form()->Edit_search->setText(text);
        QTest::mouseClick(form()->BitBtn_search, Qt::LeftButton);
        // The search runs in a worker, so the event loop has to turn until searching() falls. True
        // means just that no search is running any more: one that failed, or never started because
        // the link is offline, gives true too. Callers therefore check the rows or the header
        // afterwards.
        return QTest::qWaitFor([this] { return !form()->searching(); }, 30000);
    }

    // Reads one column from the record set in its stored row order, without going through the
    // grid. A null comes back as an empty string, as the refchild comparison shows.
    QStringList events(const char* column) const
    {
        QStringList out;
        RecordSet* rs = form()->ADOStored_pod;
        for (int i = 0; i < rs->record_count(); ++i)
            out << rs->value(i, QString::fromLatin1(column)).toString();
        return out;
    }

    // The text of one header field as the window shows it; empty when the search found no waybill.
    QString header(const char* field) const
    {
        return form()->header_edit(QString::fromLatin1(field))->text();
    }

    // One scan as a scan window's upload sends it.
    bool upload(const QString& code, const QString& name, const QString& loc, const QString& ctrno,
                const QDateTime& when, const QString& refno = {})
    {
        Tinsertpod pod;
        pod.jobno = QStringLiteral("TRK100");
        // The key joins waybill, event code and time, so the receiving scan at 9:30 becomes
        // TRK100PU0930 and each scan of the test gets its own.
        pod.mani_id = QStringLiteral("TRK100") + code + when.toString("hhmm");
        // Without a transfer number a null goes out, not an empty text.
        pod.refno = refno.isEmpty() ? QVariant() : QVariant(refno);
        pod.loc_code = loc;
        pod.loc_name = loc + QStringLiteral("站");
        pod.ctrno = ctrno;
        pod.stat_code = code;
        pod.stat_name = name;
        pod.operator_ = QStringLiteral("ADM");
        pod.pcs = 1;
        pod.n1 = 1;
        // The moment is sent in three forms: the day at midnight, the time as four digits such as
        // "0930", and both together in date.
        pod.stat_date = QDateTime(when.date(), QTime(0, 0));
        pod.stat_time = when.toString("hhmm");
        pod.date = when;
        pod.manino = QStringLiteral("ktw");
        pod.isserver = false;
        DbError error;
        // No value means the call itself failed, with the reason in error. Zero is success, and
        // any other number counts as a refusal by the procedure.
        const std::optional<int> r = pod.send(&error);
        if (!r)
            qWarning().noquote() << error.text;
        return r && *r == 0;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // Without a test server the check fails here, and Qt Test then runs none of the tests.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_owner_ = std::make_unique<TestDatabase>();
        db_ = db_owner_.get();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The waybills are in place before the login, so they are there for the first search.
        QVERIFY2(db_->exec(QString::fromUtf8(fixtures), &why), qPrintable(why));
        reset_login_state();
        // The seam has to exist before the session starts, since start() logs in through it.
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY(session_->start(*db_, *seam_, admin));
        // Drops what the login recorded, so the tests count just their own messages.
        seam_->clear();
    }

    // Released in order of use: the window, then the session it belongs to, then the seam and the
    // database the session works with.
    void cleanupTestCase()
    {
        form_.reset();
        session_.reset();
        seam_.reset();
        db_owner_.reset();
    }

    void init()
    {
        // The first test creates the window, and later ones find it still open.
        if (!form_)
            reopen();
        // A test that went offline or lost the server may have stopped before setting the link
        // back.
        LinkState::instance().set_online(true);
        seam_->clear();
    }

    // The menu item opens the window once; its buttons follow the forms
    // this build has.
    void opens_from_the_menu()
    {
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N42")));
        w->menu->item(QStringLiteral("N42"))->trigger();
        // The window may arrive through the event loop, so the count is awaited. It is a second
        // search window, separate from form_.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* opened = qobject_cast<Ts_tracksearchForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle(), QStringLiteral("追蹤查詢"));
        QVERIFY(opened->Radio_1->isChecked());
        // The button is compared with the registry and not with a fixed value, so the test holds
        // whether or not the program has that form.
        QCOMPARE(opened->BitBtn_problem->isEnabled(), form_registry::has(Ts_tracksearchForm::problem_form, 1));
        QCOMPARE(opened->BitBtn_mark->isEnabled(), form_registry::has(Ts_tracksearchForm::mark_form));
        w->MdiArea->closeAllSubWindows();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // Received at TPE, shipped to TYN (transfer number ZX-77), arrived at
    // TYN, out for delivery and signed for: every event, in time order.
    void parcel_shows_every_event_in_order()
    {
        const QDate day(2026, 12, 1);
        QVERIFY(upload("PU", "臺北中山站收件入庫", "TPE", "S01", QDateTime(day, QTime(9, 30))));
        // The one scan with a transfer number. The search for ZX-77 has to get from this row to
        // the waybill and then list all five events, not just this one.
        QVERIFY(upload("DF", "離開臺北中山站", "TPE", "TYN", QDateTime(day, QTime(18, 0)), "ZX-77"));
        QVERIFY(upload("AF", "到達桃園轉運中心", "TYN", "TPE", QDateTime(day.addDays(1), QTime(6, 10))));
        QVERIFY(upload("OD", "派件中", "TYN", "S02", QDateTime(day.addDays(1), QTime(8, 0))));
        Tsignoff ok;
        // Signed for in lower case on purpose; the jobno check below expects the event to be
        // stored under TRK100 like the others.
        ok.jobno = QStringLiteral("trk100");
        ok.mani_id = QStringLiteral("TRK100ok");
        ok.loc_code = QStringLiteral("TYN");
        ok.loc_name = QStringLiteral("TYN站");
        ok.operator_ = QStringLiteral("ADM");
        ok.stat_date = QDateTime(day.addDays(1), QTime(0, 0));
        ok.stat_time = QStringLiteral("1130");
        ok.date = QDateTime(day.addDays(1), QTime(11, 30));
        ok.stat_name = QStringLiteral("李收件");
        ok.manino = QStringLiteral("ktw");
        DbError error;
        QCOMPARE(ok.sign(&error), int(Tsignoff::recorded));

        QVERIFY(search(QStringLiteral("trk100")));
        QCOMPARE(events("stat_code"), (QStringList{"PU", "DF", "AF", "OD", "OK"}));
        QCOMPARE(events("jobno"), QStringList(5, QStringLiteral("TRK100")));
        QVERIFY(events("stat_name").last().contains(QStringLiteral("李收件")));
        QCOMPARE(header("jobno"), QStringLiteral("TRK100"));
        QCOMPARE(header("shipp"), QStringLiteral("測試寄件公司"));
        // The header shows the day alone, month first, although the fixture's value also has the
        // time 09:00.
        QCOMPARE(header("datem"), QStringLiteral("12/01/2026"));
        QVERIFY(!form()->DBCheckBox_nots->isChecked());
        QVERIFY(form()->Edit_search->isEnabled());
        // The field keeps what was typed, while the header shows the waybill's own spelling.
        QCOMPARE(form()->Edit_search->text(), QStringLiteral("trk100"));
        QCOMPARE(seam_->messages().size(), 0);

        // The same parcel by its transfer number, in any case.
        QVERIFY(search(QStringLiteral("zx-77"), track::transfer));
        QCOMPARE(events("stat_code"), (QStringList{"PU", "DF", "AF", "OD", "OK"}));
        QCOMPARE(header("jobno"), QStringLiteral("TRK100"));
    }

    // Where time cannot tell, the road's order: events of one time, and a
    // sign-off typed to the minute against the delivery scan of that
    // minute. Where seconds tell, time rules (a hub arrives, then ships).
    // The events go in last to first, so the stored order proves nothing.
    void road_order_where_time_cannot_tell_data()
    {
        QTest::addColumn<QString>("events");  // code@time, in the road's order as expected
        QTest::newRow("one time") << "PU@10:00:00 BI@10:00:00 DF@10:00:00 AF@10:00:00 OD@10:00:00 OK@10:00:00";
        // The sign-off has the seconds 00, so by plain time it would come 45 seconds before the
        // delivery scan of 11:30. Within the same minute the road's order decides, and OK goes
        // last.
        QTest::newRow("sign-off to the minute") << "AF@11:10:05 OD@11:30:45 OK@11:30:00";
        QTest::newRow("sign-off to the minute, next minute") << "OD@11:30:45 OK@11:31:00";
        QTest::newRow("problem event at the sign-off's time") << "OD@12:00:00 P01@12:00:00 OK@12:00:00";
        // In the road's order DF comes before AF, as the first row shows. Here both have real
        // seconds, so the earlier arrival stays first.
        QTest::newRow("seconds tell at a hub") << "AF@09:30:10 DF@09:30:50";
        QTest::newRow("receiving to the minute before a bagging") << "PU@09:00:00 BI@09:00:30 DF@09:00:40";
        // The delivery's seconds are 00, so it counts as typed to the minute and goes after the
        // arrival of 09:00:40.
        QTest::newRow("delivery to the minute after an arrival") << "AF@09:00:40 OD@09:00:00";
    }

    void road_order_where_time_cannot_tell()
    {
        QFETCH(QString, events);
        // Each data row gets a waybill of its own, ROAD1, ROAD2 and so on, so the events of
        // earlier rows do not mix in.
        static int waybills = 0;
        const QString jobno = QStringLiteral("ROAD%1").arg(++waybills);
        QStringList expected, values;
        const QStringList list = events.split(' ');
        for (int i = list.size() - 1; i >= 0; --i) {
            const QStringList part = list.at(i).split('@');
            // For the first data row the loop starts at i = 5 and writes ('ROAD1-5', 'ROAD1',
            // 'OK', 'OK事件', 'TPE', '2026-12-05 10:00:00', 1).
            values << QStringLiteral("('%1-%2', '%1', '%3', '%3事件', 'TPE', '2026-12-05 %4', 1)")
                          .arg(jobno, QString::number(i), part.at(0), part.at(1));
        }
        for (const QString& e : list)
            expected << e.section('@', 0, 0);
        QVERIFY(db_->exec("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, \"date\", pcs) VALUES "
                          + values.join(',')));
        QVERIFY(search(jobno));
        // this-> is needed because the fetched column named events hides the method.
        QCOMPARE(this->events("stat_code"), expected);
        // The same order through a transfer number.
        QVERIFY(db_->exec("UPDATE pod SET refno = 'R-" + jobno + "' WHERE jobno = '" + jobno + "'"));
        // Stored as R-ROAD1 and asked as r-ROAD1, so the transfer number has to match without
        // regard to case.
        QVERIFY(search("r-" + jobno, track::transfer));
        QCOMPARE(this->events("stat_code"), expected);
    }

    // The time column shows date and time whole; beside the checker his
    // check's state, in words.
    void header_check_state_and_time_column_data()
    {
        // The text goes into the UPDATE unquoted, so NULL there is a real null and not a word.
        QTest::addColumn<QString>("iskm");
        QTest::addColumn<QString>("shown");
        QTest::newRow("submitted") << "true" << "已檢核";
        QTest::newRow("checked, not submitted") << "false" << "未檢核";
        QTest::newRow("never checked") << "NULL" << "未檢核";
    }

    void header_check_state_and_time_column()
    {
        QFETCH(QString, iskm);
        QFETCH(QString, shown);
        QVERIFY(db_->exec("UPDATE manifest SET recountry = 'CHK01', iskm = " + iskm + " WHERE jobno = 'TRK500'"));
        QVERIFY(search(QStringLiteral("TRK500")));

        DataGrid* grid = form()->DBGridEh1;
        // The column is found by its field name, so moving it in the grid does not break the test;
        // -1 left over means that it is missing.
        int time = -1;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).field == QLatin1String("date"))
                time = i;
        QVERIFY(time >= 0);
        // Row 0 is the fixture's first event, one minute after midnight on 1 December.
        const QString text = grid->model()->index(0, time).data().toString();
        QCOMPARE(text, QStringLiteral("2026/12/01 00:01:00"));
        const int width = grid->columnWidth(time);
        // Digits can differ in width, so three times with different digits are measured, and each
        // has to fit with 8 pixels to spare.
        for (const QString& t : {text, QStringLiteral("2026/12/17 19:18:08"), QStringLiteral("2088/08/28 08:48:58")})
            QVERIFY2(grid->fontMetrics().horizontalAdvance(t) + 8 <= width,
                     qPrintable(QStringLiteral("%1 px for %2").arg(width).arg(t)));
        QCOMPARE(header("recountry"), QStringLiteral("CHK01"));
        QCOMPARE(header("iskm"), shown);
    }

    // Numbers of every kind: what the grid lists and which header comes.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        // 1 searches by waybill, 2 by transfer number and 3 by child number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("header_jobno");
        QTest::newRow("500 events") << "TRK500" << 1 << 500 << "TRK500";
        // Two rows: the child's own scan and the receiving scan of the whole waybill, which names
        // no child.
        QTest::newRow("child of 999 pieces") << "trk999-998" << 3 << 2 << "TRK999";
        // 999 child scans and the one receiving scan.
        QTest::newRow("waybill of 999 pieces") << "TRK999" << 1 << 1000 << "TRK999";
        QTest::newRow("trailing blank") << "TRKPRB " << 1 << 1 << "TRKPRB";
        QTest::newRow("unknown transfer number") << "NOSUCH" << 2 << 0 << "";
        QTest::newRow("unknown child number") << "TRK999-1000" << 3 << 0 << "";
        QTest::newRow("quotes") << "TRK100' OR ''='" << 1 << 0 << "";
        // The percent sign has to be taken literally; as a wildcard it would find TRK100, TRK500
        // and TRK999.
        QTest::newRow("percent") << "TRK%" << 1 << 0 << "";
        QTest::newRow("percent, transfer") << "%" << 2 << 0 << "";
        QTest::newRow("Chinese") << "運單一二三" << 1 << 0 << "";
        QTest::newRow("over-long") << QString(300, QLatin1Char('9')) << 1 << 0 << "";
        // A number cut to the length of a column could turn into a known one; it has to find
        // nothing instead.
        QTest::newRow("over-long with a known start") << "TRK500" + QString(40, QLatin1Char('X')) << 1 << 0 << "";
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, rows);
        QFETCH(QString, header_jobno);
        QVERIFY(search(text, kind));
        QCOMPARE(form()->ADOStored_pod->record_count(), rows);
        QCOMPARE(header("jobno"), header_jobno);
        // A number that finds nothing is no error: the grid and header are empty and no box
        // appears.
        QCOMPARE(seam_->messages().size(), 0);
        QVERIFY(form()->Edit_search->isEnabled());
        QVERIFY(form()->BitBtn_search->isEnabled());
        if (rows > 1) {
            QStringList times = events("date");
            QStringList sorted = times;
            std::sort(sorted.begin(), sorted.end());
            // Equal times pass, which TRK999 needs: 999 of its scans are at 08:00 and the last at
            // 09:00.
            QCOMPARE(times, sorted);
        }
        if (QTest::currentDataTag() == QLatin1String("500 events")) {
            QCOMPARE(events("stat_name").first(), QStringLiteral("事件001"));
            QCOMPARE(events("stat_name").last(), QStringLiteral("事件500"));
        }
        if (QTest::currentDataTag() == QLatin1String("child of 999 pieces"))
            QCOMPARE(events("refchild"), (QStringList{"TRK999-998", ""}));
        // Nothing hostile reached the scans.
        QStringList count;
        // Counted in the database itself, apart from the window's connection, after each data row.
        QVERIFY(testserver::run_sql(db_->name(), "SELECT count(*) FROM pod WHERE jobno LIKE 'TRK5%'", nullptr, &count));
        QCOMPARE(count, QStringList{"500"});
    }

    // An empty or blank search does nothing.
    void blank_search_does_nothing()
    {
        // Forgets the number of an earlier search first; otherwise last_search() could still hold
        // it and fail the check below.
        QMetaObject::invokeMethod(form()->Timer_num, "timeout");
        form()->Edit_search->setText(QStringLiteral("   "));
        QTest::mouseClick(form()->BitBtn_search, Qt::LeftButton);
        // Checked without waiting, because a search that starts sets searching() within the click.
        QVERIFY(!form()->searching());
        QVERIFY(form()->last_search().isEmpty());
    }

    // The same number again within a second is ignored; after the second
    // it searches again.
    void repeat_within_a_second_is_one_search()
    {
        QCOMPARE(form()->Timer_num->interval(), 1000);
        // A busy machine must not let the second pass while the search runs.
        form()->Timer_num->setInterval(60000);
        QVERIFY(search(QStringLiteral("TRK500")));
        QCOMPARE(form()->last_search(), QStringLiteral("TRK500"));
        QVERIFY(form()->Timer_num->isActive());
        // The row changes behind the window's back. If the grid still shows 事件001 after the next
        // key press, no second search ran.
        QVERIFY(db_->exec("UPDATE pod SET stat_name = '改過' WHERE mani_id = 'TRK500-1'"));
        QTest::keyClick(form()->Edit_search, Qt::Key_Return);
        QVERIFY(!form()->searching());
        QCOMPARE(events("stat_name").first(), QStringLiteral("事件001"));
        // The second passes: the same number searches again.
        QMetaObject::invokeMethod(form()->Timer_num, "timeout");
        QVERIFY(form()->last_search().isEmpty());
        QVERIFY(!form()->Timer_num->isActive());
        form()->Timer_num->setInterval(1000);
        QTest::keyClick(form()->Edit_search, Qt::Key_Return);
        // The real interval is back before this search, so the wait further down sees the timer
        // run out by itself.
        QVERIFY(form()->searching());
        QVERIFY(QTest::qWaitFor([this] { return !form()->searching(); }, 30000));
        QCOMPARE(events("stat_name").first(), QStringLiteral("改過"));
        // The timer forgets the number by itself.
        QTRY_VERIFY_WITH_TIMEOUT(form()->last_search().isEmpty(), 30000);
        // Puts the fixture's name back for the tests that read or count these events.
        QVERIFY(db_->exec("UPDATE pod SET stat_name = '事件001' WHERE mani_id = 'TRK500-1'"));
    }

    // A search runs on a connection the program opened ahead, not on one it
    // opens for the search: two round trips (the events, then the header),
    // no handshake waited for. The connection taken is replaced in the
    // background, so the next search of the window finds one ready too.
    void search_on_a_connection_opened_ahead()
    {
        ServerLink& link = *TDataModule1::server_link();
        // The heartbeat's calls are not the search's.
        session_->window->link_monitor->stop_heartbeat();
        // Asks the link to keep one connection ready.
        link.open_ahead(1);
        // TRK100 comes twice, but not in a row, and search() clears the remembered number each
        // time, so all three are real searches.
        for (const char* number : {"TRK100", "TRK500", "TRK100"}) {
            // Waits for the spare connection before the counters are read. Without it the search
            // might find none ready and have to open its own, and the replacement for the last one
            // would still be under way.
            QTRY_COMPARE_WITH_TIMEOUT(link.ready_ahead(), 1, 30000);
            const pgcall::Tally before = pgcall::tally();
            const pgdriver::Opens opened_before = pgdriver::opens();
            QVERIFY(search(QString::fromLatin1(number)));
            const pgcall::Tally asked = pgcall::tally() - before;
            const pgdriver::Opens opened = pgdriver::opens();
            QVERIFY(form()->ADOStored_pod->record_count() > 0);
            QCOMPARE(header("jobno"), QString::fromLatin1(number));
            // Both counters are running totals, so the difference to the reading taken before the
            // search is what counts.
            QCOMPARE(asked.exchanges, qint64(2));
            QCOMPARE(opened.taken_ahead - opened_before.taken_ahead, qint64(1));
            QCOMPARE(opened.connected - opened_before.connected, qint64(0));
        }
        QTRY_COMPARE_WITH_TIMEOUT(link.ready_ahead(), 1, 30000);
        // The heartbeat was stopped for the counting alone; the session goes on with it.
        session_->window->link_monitor->start_heartbeat();
    }

    // Offline: nothing starts, and the number can be searched again at once.
    void offline_search_is_not_started()
    {
        LinkState::instance().set_online(false);
        seam_->answer(seam::No);
        form()->Edit_search->setText(QStringLiteral("TRK500"));
        QMetaObject::invokeMethod(form()->Timer_num, "timeout");
        QTest::mouseClick(form()->BitBtn_search, Qt::LeftButton);
        QVERIFY(!form()->searching());
        // The number was not remembered, so the repeat rule does not block it once the link is
        // back.
        QVERIFY(form()->last_search().isEmpty());
        QVERIFY(form()->Edit_search->isEnabled());
        LinkState::instance().set_online(true);
    }

    // The server goes away while the search waits: the worker ends, the
    // window says so and takes the next search.
    void server_lost_during_the_search()
    {
        {
            // The lock on pod stops the search inside its query, so the connection can be cut at a
            // known point and not by luck of timing.
            HeldTable held(*db_, QStringLiteral("pod"));
            QVERIFY(held.ok());
            seam_->answer(seam::No);
            QMetaObject::invokeMethod(form()->Timer_num, "timeout");
            form()->Edit_search->setText(QStringLiteral("TRK500"));
            QTest::mouseClick(form()->BitBtn_search, Qt::LeftButton);
            QVERIFY(form()->searching());
            QVERIFY(!form()->Edit_search->isEnabled());
            // The server must see the search waiting for the lock first; cut any earlier, there
            // would be no waiting connection to end.
            QTRY_VERIFY_WITH_TIMEOUT(held.waiting() > 0, 30000);
            // Ends the connections of this database that are waiting for a lock, which is the
            // search's. The one holding the table is not waiting and stays.
            QVERIFY(db_->exec("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                              "WHERE a.datname = current_database() AND a.wait_event_type = 'Lock'"));
            QVERIFY(QTest::qWaitFor([this] { return !form()->searching(); }, 30000));
            QVERIFY(seam_->texts().contains(QStringLiteral("無法獲取到追蹤資料！！！")));
            QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
            QVERIFY(form()->Edit_search->isEnabled());
            QVERIFY(form()->BitBtn_search->isEnabled());
            // The rows of an earlier search are not left standing as if they answered this one.
            QCOMPARE(form()->ADOStored_pod->is_active(), false);
        }
        // The table is free again once the block above has ended. Losing the connection may have
        // marked the link offline, and an offline search would not start.
        LinkState::instance().set_online(true);
        seam_->clear();
        QVERIFY(search(QStringLiteral("TRK500")));
        QCOMPARE(form()->ADOStored_pod->record_count(), 500);
    }

    // The tracking sheet: the header's memos and the events, previewed.
    void print_the_tracking_sheet()
    {
        QVERIFY(app_.isValid());
        QDir(app_.path()).mkpath("report_kestrova");
        const QString source = qEnvironmentVariable("KESTROVA_SOURCE_DIR") + "/resources/report_kestrova/s_search.frf";
        // QFile::copy() does not overwrite, so a template already in the folder has to go first.
        QFile::remove(app_.filePath("report_kestrova/s_search.frf"));
        QVERIFY(QFile::copy(source, app_.filePath("report_kestrova/s_search.frf")));
        // Kept so that the tests after this one get the program's own folder back.
        const QString old_dir = app_dir();
        set_app_dir(app_.path());
        const QString pdf = app_.filePath("sheet.pdf");
        // The handler refers to the local pdf path, which is why it is replaced by one without
        // captures before the test ends.
        seam_->on_dialog([&](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            auto* pages = dialog->findChild<QPrintPreviewWidget*>();
            if (preview && pages) {
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(pdf);
                pages->print();
            }
            return int(QDialog::Rejected);
        });
        QVERIFY(search(QStringLiteral("TRK100")));
        // F4 in the number field prints the search shown.
        QTest::keyClick(form()->Edit_search, Qt::Key_F4);
        QVERIFY2(QFile::exists(pdf), qPrintable(seam_->texts().join('|') + seam_->dialogs().join('|')));
        // Without white space, neighbouring fields of the sheet run together: customer number and
        // name read C001測試寄件公司, amount and currency 150.50NTD.
        const QString text = pdf_text(pdf).remove(QRegularExpression("\\s"));
        for (const char* expected : {"查件單號：TRK100", "C001測試寄件公司", "150.50NTD", "1.25", "李收件", "離開臺北中山站",
                                     "制表人：ADM", "易碎"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QCOMPARE(seam_->messages().size(), 0);

        // A waybill without events: the message, then the preview.
        QFile::remove(pdf);
        seam_->clear();
        QVERIFY(search(QStringLiteral("TRKPRB")));
        // The window already shows this waybill with its single scan. The scan is deleted in the
        // database, and the search is repeated to bring the header without events.
        QVERIFY(db_->exec("DELETE FROM pod WHERE mani_id = 'TRKPRBpu'"));
        QVERIFY(search(QStringLiteral("TRKPRB")));
        QTest::keyClick(form()->Edit_search, Qt::Key_F4);
        QCOMPARE(seam_->texts(), QStringList{"沒有任何點貨簽收資料！！！"});
        // The message does not stop the print: the sheet is still previewed, with the header
        // alone.
        QCOMPARE(seam_->dialogs().size(), 1);

        // No template.
        seam_->clear();
        QVERIFY(QFile::remove(app_.filePath("report_kestrova/s_search.frf")));
        QTest::keyClick(form()->Edit_search, Qt::Key_F4);
        QVERIFY(seam_->texts().contains(QStringLiteral("s_search.frf文件不存在！！！")));
        // Replaces the handler that refers to this test's locals before they go out of scope.
        seam_->on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        set_app_dir(old_dir);
        // Puts back the scan deleted above, so TRKPRB has its one event again.
        QVERIFY(db_->exec("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, \"date\", pcs) "
                          "VALUES ('TRKPRBpu', 'TRKPRB', 'PU', '收件入庫', 'TPE', '2026-12-01 09:00', 1)"));
    }

    // 運單追蹤: the issued ranges that hold the number, station, courier,
    // customer, numbered over the lines present.
    void number_issue_record_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "" << "TRK100" << "沒有此提單任何發放信息！！！";
        QTest::newRow("customer only")
            << "('C001', '測試客戶', 'CU', 'TRK000', 'TRK199', '2026-11-02 10:20:30')" << "trk100"
            << "1、2026/11/02 10:20:30 發放給 客戶--測試客戶\r";
        // The lines follow the kind, ST, SE, CU, and not the date: the courier's of 3 November
        // comes before the customer's of 2 November. The range of S02 starts at TRK101, so it does
        // not hold TRK100 and gets no line.
        QTest::newRow("all three, station first")
            << "('C001', '測試客戶', 'CU', 'TRK000', 'TRK199', '2026-11-02 10:20:30'),"
               "('TPE', '臺北中山站', 'ST', 'TRK100', 'TRK100', '2026-11-01 08:00:00'),"
               "('S01', '張外務', 'SE', 'TRK050', 'TRK150', '2026-11-03 09:00:00'),"
               "('S02', '不含的', 'SE', 'TRK101', 'TRK150', '2026-11-04 09:00:00')"
            << "TRK100"
            << "1、2026/11/01 08:00:00 發放給 站點--臺北中山站\r2、2026/11/03 09:00:00 發放給 外務員--張外務\r"
               "3、2026/11/02 10:20:30 發放給 客戶--測試客戶\r";
        // Compared as text, TRK1000 lies between TRK000 and TRK199. The length has to count too,
        // or the station would be named here.
        QTest::newRow("longer number is no member")
            << "('TPE', '臺北中山站', 'ST', 'TRK000', 'TRK199', '2026-11-01 08:00:00')" << "TRK1000"
            << "沒有此提單任何發放信息！！！";
    }

    void number_issue_record()
    {
        QFETCH(QString, ranges);
        QFETCH(QString, number);
        QFETCH(QString, shown);
        // Removes the ranges of the data row before, so each row sees just its own.
        QString sql = "DELETE FROM connote;";
        if (!ranges.isEmpty())
            sql += "INSERT INTO connote (custid, custname, kind, \"first\", \"last\", \"date\") VALUES " + ranges;
        QString why;
        QVERIFY2(db_->exec(sql, &why), qPrintable(why));
        // Nothing found: the typed number is asked.
        QVERIFY(search(number, track::transfer));
        seam_->clear();
        // F6 asks to whom the number was issued.
        QTest::keyClick(form()->Edit_search, Qt::Key_F6);
        QCOMPARE(seam_->texts(), QStringList{shown});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("提示"));
    }

    // 問題件: only for a problem shipment; a new list for the waybill, or the
    // open one searches it.
    void problem_shipment_opens_the_list()
    {
        // The factory and the fake list's button refer to this record, so the list is deleted at
        // the end of the test while the record still exists.
        Opened opened;
        // Registered under -1, the form is found for mode 1 too, which is the mode the search
        // window opens it with.
        form_registry::add(Ts_tracksearchForm::problem_form, -1, [&opened](const FormArgs& args) -> QWidget* {
            opened.problem << args;
            auto* w = new QWidget;
            w->setObjectName(Ts_tracksearchForm::problem_form);
            auto* edit = new QLineEdit(w);
            // The search window finds the field and the button of an open list by these names.
            edit->setObjectName("Edit_jobno");
            auto* button = new QPushButton(w);
            button->setObjectName("BitBtn_search");
            // The text is taken at the moment of the click, so the number must have been filled in
            // before the button is pressed.
            QObject::connect(button, &QPushButton::clicked, w,
                             [edit, &opened] { opened.searched << edit->text(); });
            return w;
        });
        const auto restore = qScopeGuard([] { form_registry::remove(Ts_tracksearchForm::problem_form, -1); });
        reopen();
        QVERIFY(form()->BitBtn_problem->isEnabled());

        QVERIFY(search(QStringLiteral("TRK100")));
        QVERIFY(!form()->DBCheckBox_nots->isChecked());
        QTest::keyClick(form()->Edit_search, Qt::Key_F2);
        // TRK100 has no entry in mark, so F2 opens nothing.
        QCOMPARE(opened.problem.size(), 0);

        QVERIFY(search(QStringLiteral("trkprb")));
        // The fixture writes trkprb in mark and TRKPRB in manifest, so the problem flag has to be
        // found without regard to case.
        QVERIFY(form()->DBCheckBox_nots->isChecked());
        QVERIFY(form()->DBCheckBox_invoice->isChecked());
        QVERIFY(form()->DBCheckBox_mutliated->isChecked());
        QCOMPARE(header("value"), QStringLiteral("RS-1"));
        QTest::mouseClick(form()->BitBtn_problem, Qt::LeftButton);
        QCOMPARE(opened.problem.size(), 1);
        QCOMPARE(opened.problem.first().mode, 1);
        QCOMPARE(opened.problem.first().texts, QStringList{"TRKPRB"});
        // The list may have been opened as a window of its own or inside the main window's MDI
        // area, so both places are looked through.
        QWidget* list = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == Ts_tracksearchForm::problem_form)
                list = top;
        if (!list) {
            auto* w = session_->window.get();
            for (QMdiSubWindow* sub : w->MdiArea->subWindowList())
                if (sub->widget()->objectName() == Ts_tracksearchForm::problem_form)
                    list = sub->widget();
        }
        QVERIFY(list);

        QTest::keyClick(form()->Edit_search, Qt::Key_F2);
        // Still one: the second request did not make another list but used the open one.
        QCOMPARE(opened.problem.size(), 1);
        QCOMPARE(opened.searched, QStringList{"TRKPRB"});
        // In the MDI area the frame goes, and the list inside it with it; a list standing alone is
        // deleted itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget()))
            delete sub;
        else
            delete list;
    }

    // 通聯記錄: the contact log, modally, with the header's number and sender,
    // or the typed number when no waybill was found.
    void contact_log_opens_modally()
    {
        Opened opened;
        form_registry::add(Ts_tracksearchForm::mark_form, -1, [&opened](const FormArgs& args) -> QWidget* {
            opened.mark << args;
            // A real QDialog is made, so the window can run it modally and the seam can record and
            // close it.
            auto* d = new QDialog;
            d->setObjectName(Ts_tracksearchForm::mark_form);
            return d;
        });
        const auto restore = qScopeGuard([] { form_registry::remove(Ts_tracksearchForm::mark_form, -1); });
        reopen();
        QVERIFY(form()->BitBtn_mark->isEnabled());
        seam_->on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        QVERIFY(search(QStringLiteral("trk100")));
        QTest::keyClick(form()->Edit_search, Qt::Key_F5);
        QVERIFY(search(QStringLiteral("NOSUCH"), track::transfer));
        QTest::keyClick(form()->Edit_search, Qt::Key_F5);
        seam_->on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        QCOMPARE(opened.mark.size(), 2);
        // The second text is the sending person from sdname, not the sending company in shipp.
        QCOMPARE(opened.mark.at(0).texts, (QStringList{"TRK100", "王寄件"}));
        // No waybill was found, so the typed number goes along and the sender is empty.
        QCOMPARE(opened.mark.at(1).texts, (QStringList{"NOSUCH", ""}));
        QCOMPARE(seam_->dialogs().size(), 2);
    }

    // The rules of the thread and the issue box, without a server.
    void resolve_and_issue_rules()
    {
        RowSet rows;
        rows.set_fields({{"jobno", FieldKind::Text}, {"refno", FieldKind::Text}, {"childjobno", FieldKind::Text}});
        rows.append_row({"A1", "", ""});
        // A2 and A3 carry the same two numbers in different case. The lookup ignores case and
        // takes the first row that matches, so the expected answer is A2 both times.
        rows.append_row({"A2", "ref-1", "A2-01"});
        rows.append_row({"A3", "REF-1", "a2-01"});
        // A waybill number is not looked up: it comes back as typed, although two rows hold it as
        // their transfer number.
        QCOMPARE(track::resolve_jobno(rows, track::waybill, "Ref-1"), QStringLiteral("Ref-1"));
        QCOMPARE(track::resolve_jobno(rows, track::transfer, "REF-1"), QStringLiteral("A2"));
        QCOMPARE(track::resolve_jobno(rows, track::child, "A2-01"), QStringLiteral("A2"));
        // Without a match the typed number comes back unchanged.
        QCOMPARE(track::resolve_jobno(rows, track::transfer, "none"), QStringLiteral("none"));
        track::IssueAnswer a;
        // Just the courier is set, so his line gets number 1: the count runs over the lines
        // present and leaves no gap for the missing station.
        a.sector_b = true;
        a.sector_date = "2026-01-02 03:04:05";
        a.sector = "張外務";
        QCOMPARE(track::issue_text(a), QStringLiteral("1、2026/01/02 03:04:05 發放給 外務員--張外務\r"));
    }
};

QTEST_MAIN(tst_tracksearch)
#include "tst_tracksearch.moc"

// The scan-record delete (掃描槍記錄刪除) against a test database and a real
// local buffer: who may delete all, the searches by number (own station)
// and by bag (every station, but only the own station's records deleted),
// one and all deletions on the server and in the buffer, the acting user in
// the audit, and the server's own refusals. The program clock stands at
// 2024-05-10 08:00; the clerk is tpe01 (group STATION) at TPE.

#include "bitbtn.h"
#include "d_podedit.h"
#include "recordset.h"
#include "s_poddeletefrm.h"
#include "scanstation.h"

#include "serverlink.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 0));

// DL001..DL005 shipped at TPE in the period (DL002 and DL004 settled), made
// by cs01; DL006 TPE's and DL007 TYN's records of bag B'9%; DL008 TYN's.
// The users: tpe01 (STATION), tpeadm (ADMIN) and tpearea (ADMIN_AREA) at
// TPE, tpe09 disabled, area01 (ADMIN_AREA) at TPC, admin (ADMIN) at HQ.
const char* const scans = R"(
DELETE FROM pod_audit;
DELETE FROM pod WHERE jobno LIKE 'DL%';
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level) VALUES
 ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true),
 ('tpe09', '鄭雅婷', 'TPE', '臺北中山站', 'STATION', 'ktw', false),
 ('tyn01', '黃建宏', 'TYN', '桃園分撥中心', 'STATION', 'ktw', true),
 ('area01', '李宗憲', 'TPC', '臺北財務中心', 'ADMIN_AREA', 'ktw', true),
 ('admin', '林志明', 'HQ', '臺北總公司', 'ADMIN', 'ktw', true),
 ('tpeadm', '站管理', 'TPE', '臺北中山站', 'ADMIN', 'ktw', true),
 ('tpearea', '區管理', 'TPE', '臺北中山站', 'ADMIN_AREA', 'ktw', true)
ON CONFLICT (userid) DO UPDATE SET ns_code = excluded.ns_code, "group" = excluded."group", level = excluded.level;
INSERT INTO pod (mani_id, jobno, bagno, stat_code, stat_name, loc_code, loc_name, ctrno, ctrname, pcs, "date",
                 operator, manino, visible) VALUES
 ('DL001a', 'DL001', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:00', 'cs01', 'ktw', NULL),
 ('DL002a', 'DL002', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:01', 'cs01', 'ktw', true),
 ('DL003a', 'DL003', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:02', 'cs01', 'ktw', false),
 ('DL004a', 'DL004', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:03', 'cs01', 'ktw', true),
 ('DL005a', 'DL005', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:04', 'cs01', 'ktw', NULL),
 ('DL006a', 'DL006', 'B''9%', 'BI', '臺北中山站打包裝袋', 'TPE', '臺北中山站', '', '', 1, '2024-05-09 11:00', 'cs01', 'ktw', NULL),
 ('DL007a', 'DL007', 'b''9%', 'BI', '桃園分撥中心打包裝袋', 'TYN', '桃園分撥中心', '', '', 1, '2024-05-09 12:00', 'tyn01', 'ktw', NULL),
 ('DL008a', 'DL008', '', 'DF', '離開桃園分撥中心', 'TYN', '桃園分撥中心', 'TPE', '臺北中山站', 1, '2024-05-09 13:00', 'tyn01', 'ktw', NULL);
)";

template <class T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

QStringList listed(const Ts_poddeleteForm* f)
{
    QStringList out;
    for (int row = 0; f->ADOQuery->is_active() && row < f->ADOQuery->record_count(); ++row)
        out << f->ADOQuery->value(row, QStringLiteral("jobno")).toString();
    out.sort();
    return out;
}

}  // namespace

class tst_poddelete : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(station_.start(now_at, nullptr, &why), qPrintable(why));
    }

    void cleanupTestCase() { station_.stop(); }

    void init()
    {
        QString why;
        QVERIFY2(station_.reset({}, QString::fromUtf8(scans), &why), qPrintable(why));
        ScanStation::login_clerk();
        QVERIFY(station_.log_in());
    }

    // 全部刪除 is for the groups ADMIN and ADMIN_AREA exactly.
    void delete_all_button_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("ADMIN_AREA") << "ADMIN_AREA" << true;
        QTest::newRow("ADMIN_NORTH") << "ADMIN_NORTH" << false;
        QTest::newRow("STATION") << "STATION" << false;
    }

    void delete_all_button()
    {
        QFETCH(QString, group);
        QFETCH(bool, enabled);
        login().login_group = group;
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        QCOMPARE(child<TBitBtn>(f.get(), "BitBtn5")->isEnabled(), enabled);
        QCOMPARE(child<QComboBox>(f.get(), "ComboBox_code")->count(), 5);
    }

    // Numbers find the own station's records, bags every station's; typed
    // text is bound (the bag number holds a quote and a %).
    void searches_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("numbers: own station") << 1 << "dl001\n DL008 \n" << QStringList{"DL001"};
        QTest::newRow("numbers: quotes") << 1 << "DL001' OR '1'='1" << QStringList{};
        QTest::newRow("bag: every station") << 2 << "  b'9%  " << QStringList{"DL006", "DL007"};
        QTest::newRow("bag: % is no wildcard") << 2 << "%" << QStringList{};
        QTest::newRow("bag: Chinese") << 2 << "袋號" << QStringList{};
    }

    void searches()
    {
        QFETCH(int, page);
        QFETCH(QString, memo);
        QFETCH(QStringList, found);
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(page);
        child<QPlainTextEdit>(f.get(), page == 1 ? "Memo_jobno" : "Memo1")->setPlainText(memo);
        f->run_query(true);
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(listed(f.get()), found);
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----服務器共查到%1條記錄").arg(found.size()));
    }

    // A number page without a number runs nothing and leaves the list closed.
    void search_without_a_number()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(2);
        f->run_query(true);
        QCOMPARE(seam.texts(), QStringList{});
        QVERIFY(!f->ADOQuery->is_active());
    }

    // No sends nothing; Yes deletes the record on the server, the row
    // leaves the list, and the audit names the acting user, not the
    // record's operator.
    void delete_one()
    {
        ScriptedSeam seam;
        auto f = by_numbers(QStringLiteral("DL001\nDL003"));
        QVERIFY(f);
        QVERIFY(f->ADOQuery->locate(QStringLiteral("jobno"), QStringLiteral("DL001")));
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL001'")), QStringList{"1"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod_audit")), QStringList{"0"});

        seam.clear();
        seam.answer(seam::Yes);
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(listed(f.get()), QStringList{"DL003"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL001'")), QStringList{"0"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT action || '|' || acted_by || '|' || jobno || '|' ||"
                                                  " (before->>'operator') || '|' || local FROM pod_audit")),
                 QStringList{"delete|tpe01|DL001|cs01|false"});
    }

    // A settled record is refused before the question.
    void delete_one_settled()
    {
        ScriptedSeam seam;
        auto f = by_numbers(QStringLiteral("DL002"));
        QVERIFY(f);
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"此單已結算，不能刪除！！！"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL002'")), QStringList{"1"});
    }

    // The bag search lists every station's records, but deletes only the
    // own station's, for administrators too.
    void bag_search_deletes_own_station_only()
    {
        login().login_group = QStringLiteral("ADMIN");
        login().login_userid = QStringLiteral("tpeadm");
        QVERIFY(station_.log_in());
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(2);
        child<QPlainTextEdit>(f.get(), "Memo1")->setPlainText(QStringLiteral("B'9%"));
        f->run_query(true);
        QVERIFY(f->ADOQuery->locate(QStringLiteral("jobno"), QStringLiteral("DL007")));
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"只能刪除本站點的記錄！！！"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL007'")), QStringList{"1"});

        seam.clear();
        QVERIFY(f->ADOQuery->locate(QStringLiteral("jobno"), QStringLiteral("DL006")));
        seam.answer(seam::Yes);
        f->BitBtn_deleteClick();
        QCOMPARE(listed(f.get()), QStringList{"DL007"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL006'")), QStringList{"0"});

        // All found: the other station's record stays, and the window says why.
        seam.clear();
        seam.answer(seam::Yes);
        seam.answer(seam::Yes);
        f->BitBtn5Click();
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這些記錄嗎？？？", "即將刪除這些記錄，請確認嗎？？？",
                                            "只能刪除本站點的記錄！！！"}));
        QCOMPARE(listed(f.get()), QStringList{"DL007"});
    }

    // Five records of which two are settled: three go, the settled stay,
    // and the window says so. Either No stops everything.
    void delete_all()
    {
        login().login_group = QStringLiteral("ADMIN_AREA");
        login().login_userid = QStringLiteral("tpearea");
        QVERIFY(station_.log_in());
        ScriptedSeam seam;
        auto f = by_numbers(QStringLiteral("DL001\nDL002\nDL003\nDL004\nDL005"));
        QVERIFY(f);
        QCOMPARE(f->ADOQuery->record_count(), 5);
        seam.answer(seam::Yes);
        seam.answer(seam::No);
        f->BitBtn5Click();
        QCOMPARE(seam.messages().size(), 2);
        QCOMPARE(seam.messages().at(1).title, QStringLiteral("警告"));
        QCOMPARE(f->ADOQuery->record_count(), 5);

        seam.clear();
        seam.answer(seam::Yes);
        seam.answer(seam::Yes);
        f->BitBtn5Click();
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這些記錄嗎？？？", "即將刪除這些記錄，請確認嗎？？？",
                                            "單號已經入帳，不能刪除！！！"}));
        QCOMPARE(listed(f.get()), (QStringList{"DL002", "DL004"}));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT string_agg(jobno, ',' ORDER BY jobno) FROM pod"
                                                  " WHERE jobno BETWEEN 'DL001' AND 'DL005'")),
                 QStringList{"DL002,DL004"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT string_agg(acted_by || ':' || jobno, ',' ORDER BY jobno)"
                                                  " FROM pod_audit")),
                 QStringList{"tpearea:DL001,tpearea:DL003,tpearea:DL005"});
    }

    // A buffered record: the report reaches the server (the audit has it,
    // the server's records stay) and the row leaves the buffer. Offline the
    // report cannot be made and the row stays.
    void delete_local()
    {
        QSqlQuery q(station_.local->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, pcs, \"date\", operator, visible)"
            " VALUES ('DL001b', 'DL001', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:00:00', 'cs01', 0),"
            "        ('DL009b', 'DL009', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:05:00', 'cs01', 1)")));
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        child<QPlainTextEdit>(f.get(), "Memo_jobno")->setPlainText(QStringLiteral("DL001\nDL009"));
        f->run_query(false);
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----本地共查到2條記錄"));
        QVERIFY(f->listing_local());

        login().login_online = false;
        QVERIFY(f->ADOQuery->locate(QStringLiteral("jobno"), QStringLiteral("DL001")));
        seam.answer(seam::Yes);
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這條記錄嘛！！！", "無法刪除此POD！！！"}));
        QCOMPARE(station_.local_values(QStringLiteral("jobno")), (QStringList{"DL001", "DL009"}));

        login().login_online = true;
        seam.clear();
        seam.answer(seam::Yes);
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(station_.local_values(QStringLiteral("jobno")), QStringList{"DL009"});
        QCOMPARE(listed(f.get()), QStringList{"DL009"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL001'")), QStringList{"1"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT acted_by || '|' || jobno || '|' || local FROM pod_audit")),
                 QStringList{"tpe01|DL001|true"});

        // The settled buffered record stays.
        seam.clear();
        f->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), QStringList{"此單已結算，不能刪除！！！"});
        QCOMPARE(station_.local_values(QStringLiteral("jobno")), QStringList{"DL009"});
    }

    // 本地查詢 by time reads the buffer's rows of the period; 全部刪除 there
    // reports the records in one call and removes them from the buffer in
    // one go, passing over the settled one; the server's records stay.
    void delete_all_local()
    {
        QSqlQuery q(station_.local->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, pcs, \"date\", operator, visible)"
            " VALUES ('DL001b', 'DL001', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:00:00', 'cs01', 0),"
            "        ('DL010b', 'DL010', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:05:00', 'cs01', NULL),"
            "        ('DL011b', 'DL011', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:06:00', 'cs01', 1),"
            "        ('DL012b', 'DL012', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 07:59:00', 'cs01', 0),"
            "        ('DL013b', 'DL013', 'AF', '到達臺北中山站', 'TPE', '臺北中山站', 1, '2024-05-09 10:07:00', 'cs01', 0)")));
        login().login_group = QStringLiteral("ADMIN_AREA");
        login().login_userid = QStringLiteral("tpearea");
        QVERIFY(station_.log_in());
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QComboBox>(f.get(), "ComboBox_code")->setEditText(QStringLiteral("出貨"));
        f->run_query(false);
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----本地共查到3條記錄"));
        QCOMPARE(listed(f.get()), (QStringList{"DL001", "DL010", "DL011"}));

        seam.answer(seam::Yes);
        seam.answer(seam::Yes);
        f->BitBtn5Click();
        QCOMPARE(seam.texts().value(2), QStringLiteral("單號已經入帳，不能刪除！！！"));
        QCOMPARE(listed(f.get()), QStringList{"DL011"});
        QCOMPARE(station_.local_values(QStringLiteral("jobno")), (QStringList{"DL011", "DL012", "DL013"}));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT string_agg(acted_by || ':' || jobno || ':' || local, ','"
                                                  " ORDER BY jobno) FROM pod_audit")),
                 QStringList{"tpearea:DL001:true,tpearea:DL010:true"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DL001'")), QStringList{"1"});
    }

    // Two workstations list the same record; the second's delete finds it
    // gone, says so, and drops the row.
    void second_workstation_finds_it_gone()
    {
        ScriptedSeam seam;
        auto first = by_numbers(QStringLiteral("DL003"));
        auto second = by_numbers(QStringLiteral("DL003"));
        QVERIFY(first && second);
        seam.answer(seam::Yes);
        first->BitBtn_deleteClick();
        seam.clear();
        seam.answer(seam::Yes);
        second->BitBtn_deleteClick();
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這條記錄嘛！！！", "此記錄已被刪除！！！"}));
        QCOMPARE(listed(second.get()), QStringList{});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod_audit")), QStringList{"1"});
    }

    // Two workstations at the same moment: the first's delete of a record
    // has not ended when the second's comes. The second waits for it, then
    // finds the record gone; it neither deletes twice nor fails.
    void delete_waits_for_a_delete_in_progress()
    {
        const QString id = station_.db->rows(QStringLiteral("SELECT id FROM pod WHERE jobno = 'DL003'")).value(0);
        const QString name = QStringLiteral("tst_poddelete.other");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            QVERIFY(ServerLink::open(c, station_.db->superuser_spec(), nullptr));
            QVERIFY(c.transaction());
            QVERIFY(QSqlQuery(c).exec(QStringLiteral("SELECT st_kestrova_deletepod20060113("
                                                     "'', '', '', '', '', 'tpe01', '', '', '', '', 0, 0, %1, false, false)")
                                          .arg(id)));
        }
        std::atomic<int> answer{-5};
        bool committed = false;
        ServerLink* link = &station_.module->ADOConnection;
        std::thread other([&] {
            ThreadConnection own(*link);
            own.open();
            Tdeletepod del(link);
            del.pod.id = id.toLongLong();
            del.operator_ = QStringLiteral("tpe01");
            DbError error;
            answer = del.delete_pod(&error);
        });
        auto finish = qScopeGuard([&] {
            {
                QSqlDatabase c = QSqlDatabase::database(name, false);
                if (c.isOpen() && !committed)
                    c.rollback();
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (other.joinable())
                other.join();
        });
        const auto waiting = [&] {
            QSqlQuery q(QSqlDatabase::database(name, false));
            return q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
                   && q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND wait_event_type = 'Lock'"))
                   && q.next() && q.value(0).toInt() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
        QCOMPARE(answer.load(), -5);
        committed = QSqlDatabase::database(name, false).commit();
        QVERIFY(committed);
        other.join();
        QCOMPARE(answer.load(), int(podedit::gone));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod_audit WHERE jobno = 'DL003'")),
                 QStringList{"1"});
    }

    // The server's rules, asked directly, each user in a login session of
    // his own.
    void procedure_refusals()
    {
        const auto id_of = [&](const char* jobno) {
            return QVariant(station_.db->rows(QStringLiteral("SELECT id FROM pod WHERE jobno = '%1'")
                                                  .arg(QString::fromLatin1(jobno))).value(0).toLongLong());
        };
        DbError error;
        Tdeletepod one(&station_.module->ADOConnection);
        one.pod.id = id_of("DL001");
        QVERIFY(station_.log_in(QStringLiteral("tpe09")));
        one.operator_ = QStringLiteral("tpe09");  // disabled
        QCOMPARE(one.delete_pod(&error), int(podedit::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        // Nor may a user name another than himself.
        QVERIFY(station_.log_in(QStringLiteral("tpe01")));
        one.operator_ = QStringLiteral("admin");
        one.pod.id = id_of("DL008");
        QCOMPARE(one.delete_pod(&error), int(podedit::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));

        one.operator_ = QStringLiteral("tpe01");
        one.pod.id = id_of("DL008");
        QCOMPARE(one.delete_pod(&error), int(podedit::other_station));
        one.pod.id = id_of("DL002");
        QCOMPARE(one.delete_pod(&error), int(podedit::settled));
        // Groups beginning with ADMIN may delete other stations' records,
        // unless the own station is asked for.
        QVERIFY(station_.log_in(QStringLiteral("area01")));
        one.operator_ = QStringLiteral("area01");
        one.pod.id = id_of("DL008");
        one.own_station = true;
        QCOMPARE(one.delete_pod(&error), int(podedit::other_station));
        one.own_station = false;
        QCOMPARE(one.delete_pod(&error), int(podedit::done));
        QCOMPARE(one.delete_pod(&error), int(podedit::gone));

        // All found: only ADMIN and ADMIN_AREA; one answer per record.
        Tdeletepods all(&station_.module->ADOConnection);
        QVERIFY(station_.log_in(QStringLiteral("tpe01")));
        all.operator_ = QStringLiteral("tpe01");
        PodDeletion a;
        a.id = id_of("DL001");
        PodDeletion b;
        b.id = id_of("DL002");
        QCOMPARE(all.delete_pods({a, b}, &error), QList<int>{});
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QVERIFY(station_.log_in(QStringLiteral("admin")));
        all.operator_ = QStringLiteral("admin");
        QCOMPARE(all.delete_pods({a, b, a}, &error),
                 (QList<int>{int(podedit::done), int(podedit::settled), int(podedit::gone)}));
    }

private:
    std::unique_ptr<Ts_poddeleteForm> open_form()
    {
        auto f = std::make_unique<Ts_poddeleteForm>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        if (!scanstation::activate(f.get()))
            return nullptr;
        return f;
    }

    std::unique_ptr<Ts_poddeleteForm> by_numbers(const QString& memo)
    {
        auto f = open_form();
        if (!f)
            return nullptr;
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        child<QPlainTextEdit>(f.get(), "Memo_jobno")->setPlainText(memo);
        f->run_query(true);
        return f;
    }

    ScanStation station_;
};

QTEST_MAIN(tst_poddelete)
#include "tst_poddelete.moc"

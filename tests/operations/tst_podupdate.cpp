// The scan-record edit (掃描槍記錄修改) against a test database: the station
// rule of the window, the searches by time and by waybill number, the edit
// dialog for sign-offs and other records with the c1 rule, and the server's
// own refusals (settled, another station, changed or deleted meanwhile, no
// user). The program clock stands at 2024-05-10 08:00; the clerk is tpe01
// (group STATION) at TPE of network ktw.

#include "bitbtn.h"
#include "d_podedit.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "localcache.h"
#include "maskedit_new.h"
#include "recordset.h"
#include "s_podupdatedlg.h"
#include "s_podupdatefrm.h"
#include "scanstation.h"
#include "search_basicdlg.h"
#include "statformparts.h"
#include "testrows.h"
#include "trywait.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

// All seeded scans are dated the day before this clock. search_by_time sets no period of its own,
// so it counts on the window's opening period reaching back to 9 May.
const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 0));

// UP001..UP006 and 運單甲 are TPE's (UP005 settled), UP007 TYN's. The
// users: tpe01 (STATION) at TPE, tpe09 disabled, tyn01 at TYN, area01
// (ADMIN_AREA) at TPC, admin (ADMIN) at HQ.
const char* const scans = R"(
DELETE FROM pod_audit;
DELETE FROM pod WHERE jobno LIKE 'UP%' OR jobno = '運單甲';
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
                 operator, manino, c1, visible) VALUES
 ('UP001a', 'UP001', '', 'PU', '臺北中山站收件入庫', 'TPE', '臺北中山站', 'S01', '外務一', 1, '2024-05-09 10:00:00', 'tpe01', 'ktw', '', NULL),
 ('UP002a', 'UP002', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 2, '2024-05-09 11:00:00', 'tpe01', 'ktw', '', false),
 ('UP003a', 'UP003', '', 'OD', '派件中', 'TPE', '臺北中山站', 'S01', '外務一', 1, '2024-05-09 12:00:00', 'cs01', 'ktw', 'XX', NULL),
 ('UP004a', 'UP004', '', 'OK', '簽收人：王小明', 'TPE', '臺北中山站', 'S01', '外務一', 1, '2024-05-09 13:00:00', 'tpe01', 'ktw', '', NULL),
 ('UP005a', 'UP005', '', 'DF', '離開臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 14:00:00', 'tpe01', 'ktw', '', true),
 ('UP006a', 'UP006', 'B001', 'BI', '臺北中山站打包裝袋，袋號為B001', 'TPE', '臺北中山站', '', '', 1, '2024-05-09 15:00:00', 'tpe01', 'ktw', '', NULL),
 ('UP007a', 'UP007', '', 'PU', '桃園分撥中心收件入庫', 'TYN', '桃園分撥中心', 'S02', '外務二', 1, '2024-05-09 16:00:00', 'tyn01', 'ktw', '', NULL),
 ('UP008a', '運單甲', '', 'AF', '到達臺北中山站', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', 1, '2024-05-09 17:00:00', 'tpe01', 'ktw', '', NULL);
)";

// The object name and the type must both match. The warning names the missing widget because the
// callers use the returned pointer at once, and a null would otherwise leave no hint of which name
// failed.
template <class T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// The result is sorted so that a comparison doesn't depend on the order in which the server
// returns rows; expected lists must therefore be written in sorted order. A query that isn't open
// gives an empty list, the same as one that found nothing.
QStringList listed(const Ts_podupdate_Form* f)
{
    QStringList out;
    for (int row = 0; f->ADOQuery->is_active() && row < f->ADOQuery->record_count(); ++row)
        out << f->ADOQuery->value(row, QStringLiteral("jobno")).toString();
    out.sort();
    return out;
}

}  // namespace

// Qt Test runs initTestCase once, then init before each test and again before each row of a _data
// table. All tests share station_, and init puts its rows and the login back, so no test may count
// on what another one stored.
class tst_podupdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(station_.start(now_at, nullptr, &why), qPrintable(why));
        QString error;
        // The balance column holds the network: TPE and TYN belong to ktw, HKG to khk.
        // counterpart_c1 rests on these rows, and a code absent from them, such as S09, counts as
        // no station.
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                  rows_of({field("stano", FieldKind::Text, 10), field("station", FieldKind::Text, 30),
                                           field("balance", FieldKind::Text, 20)},
                                          {{"TPE", "臺北中山站", "ktw"},
                                           {"TYN", "桃園分撥中心", "ktw"},
                                           {"HKG", "香港葵涌站", "khk"}}),
                                  &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { station_.stop(); }

    void init()
    {
        QString why;
        // The script deletes the test waybills before inserting them and empties pod_audit, so
        // tests may count audit rows from zero. The staff rows are upserted, which also restores
        // the group, station code and level of accounts that already exist.
        QVERIFY2(station_.reset({}, QString::fromUtf8(scans), &why), qPrintable(why));
        ScanStation::login_clerk();
        // A check that fails in init keeps the test itself from running, so no test works without
        // a login session.
        QVERIFY(station_.log_in());
    }

    // Only the group ADMIN itself may choose another station here; the
    // ADMIN_AREA and other ADMIN… groups that the other query windows let
    // do so may not.
    void opening_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("ADMIN_AREA") << "ADMIN_AREA" << false;
        // This name starts with the same letters as ADMIN in another case, so a case-blind prefix
        // test would let it through. The rule asks for the exact group.
        QTest::newRow("admin_north") << "admin_north" << false;
        QTest::newRow("STATION") << "STATION" << false;
    }

    void opening()
    {
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        // The group is set before the window is built, because the enabled states are read
        // straight after opening.
        login().login_group = group;
        // The seam is declared before the form, so it outlives it: locals are destroyed in reverse
        // order, and anything the form reports while closing still finds the seam in place.
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        QCOMPARE(child<TEdit_new>(f.get(), "Edit_loc")->text(), QStringLiteral("臺北中山站"));
        QCOMPARE(child<TEdit_new>(f.get(), "Edit_loc")->isEnabled(), may_change);
        QCOMPARE(child<TBitBtn>(f.get(), "BitBtn_loc")->isEnabled(), may_change);
        auto* box = child<QComboBox>(f.get(), "ComboBox_code");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The whole list is compared, so an added, missing or reordered operation fails the test.
        QCOMPARE(items, (QStringList{"收件", "出貨", "到件", "派件", "裝袋", "簽收"}));
        // isHidden tells whether the button itself was hidden, whereas isVisible would also be
        // false for a button lying on a tab that isn't in front.
        QVERIFY(child<TBitBtn>(f.get(), "BitBtn_search")->isHidden());
        QVERIFY(!child<TBitBtn>(f.get(), "BitBtn_edit")->isHidden());
    }

    // Numbers of the own station only, whatever the station edit shows;
    // lines trimmed, any number of them; typed text is bound, so quotes, %
    // and Chinese find what they name and break nothing.
    void search_by_numbers_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("found");
        // Three numbers are asked for and two found: the lower-case up002 matches UP002, so case
        // doesn't matter, while up007 is matched to nothing because its record is TYN's.
        QTest::newRow("own station only") << "UP001\n  up007 \n\nup002" << QStringList{"UP001", "UP002"};
        QTest::newRow("Chinese") << "運單甲" << QStringList{"運單甲"};
        // Each line is one whole number to look for. The quoted text equals no waybill, and % is
        // not a wildcard, so UP00% doesn't bring up UP001 to UP006.
        QTest::newRow("quotes and %") << "UP001' OR '1'='1\n%\nUP00%" << QStringList{};
        QStringList twelve;
        // The number is padded to three digits, so 1 gives UP001 and 12 gives UP012. UP007 is
        // another station's and UP008 to UP012 are no waybill numbers here (UP008a is only the
        // mani_id of 運單甲), which leaves six.
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("UP%1").arg(i, 3, 10, QLatin1Char('0'));
        QTest::newRow("twelve numbers")
            << twelve.join('\n') << QStringList{"UP001", "UP002", "UP003", "UP004", "UP005", "UP006"};
    }

    void search_by_numbers()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, found);
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        // The station edit is moved to TYN on purpose. Finding TPE's records all the same shows
        // that the number search goes by the login station.
        f->choose(Ts_podprintForm::Field::Loc, QStringLiteral("TYN"), QStringLiteral("桃園分撥中心"));
        // The page in front decides which search the button runs: index 1 is the search by
        // numbers, and search_by_time leaves the first page as it opens.
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        child<QPlainTextEdit>(f.get(), "Memo_jobno")->setPlainText(memo);
        f->BitBtn1Click();
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(listed(f.get()), found);
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----服務器共查到%1條記錄").arg(found.size()));
        // UP001 to UP007 are still there, so none of the typed texts changed the table. 運單甲
        // doesn't match the pattern and isn't counted.
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno LIKE 'UP%'")),
                 QStringList{"7"});
    }

    // No number: the query fails as the window says.
    void search_by_numbers_without_a_number()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        // All three lines are empty once trimmed, so no number is left to search for.
        child<QPlainTextEdit>(f.get(), "Memo_jobno")->setPlainText(QStringLiteral(" \n \n"));
        f->BitBtn1Click();
        QCOMPARE(seam.texts(), QStringList{"查詢數據失敗！！！"});
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----服務器共查到0條記錄"));
        // The title shows 0 for a failed query and for one that finds nothing; only the closed
        // query tells the two apart.
        QVERIFY(!f->ADOQuery->is_active());
    }

    // By time: the operation's status at the chosen station.
    void search_by_time()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        child<QComboBox>(f.get(), "ComboBox_code")->setEditText(QStringLiteral("出貨"));
        f->BitBtn1Click();
        // 出貨 stands for the status DF, which two TPE records carry. UP005 is listed although it is
        // settled: settlement blocks the edit, not the search.
        QCOMPARE(listed(f.get()), (QStringList{"UP002", "UP005"}));
        QCOMPARE(f->windowTitle(), QStringLiteral("POD查詢----服務器共查到2條記錄"));
    }

    // Offline the window offers the reconnection and queries nothing.
    void search_offline()
    {
        // Only the login flag is cleared. The test database keeps running, so a query sent in
        // spite of the flag would succeed and leave ADOQuery active.
        login().login_online = false;
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->BitBtn1Click();
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        QVERIFY(!f->ADOQuery->is_active());
    }

    // A settled record opens no dialog.
    void settled_record_is_refused()
    {
        ScriptedSeam seam;
        // UP005 has visible set to true, which marks it settled. False and NULL both leave a
        // record open to editing, as UP002 and UP004 show in the other tests.
        auto f = listed_form(QStringLiteral("UP005"));
        QVERIFY(f);
        f->BitBtn_editClick();
        QCOMPARE(seam.texts(), QStringList{"此單已做結算處理，不能修改！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(seam.dialogs(), QStringList{});
    }

    // A sign-off opens with the signer alone and is stored back with the
    // prefix and the new time; pieces and counterpart stay; the server
    // records who changed it.
    void sign_off()
    {
        ScriptedSeam seam;
        auto f = listed_form(QStringLiteral("UP004"));
        QVERIFY(f);
        QString shown;
        bool other_hidden = false;
        // The handler runs inside BitBtn_editClick, when the dialog would be shown. It only notes
        // what it sees, and the checks follow after the click, because QCOMPARE contains a plain
        // return and can't be used in a lambda that returns int.
        seam.on_dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<Ts_podupdate_dialog*>(d);
            // Any other dialog is rejected at once, so the test goes on and then fails on the
            // values that were never noted.
            if (!dlg)
                return int(QDialog::Rejected);
            shown = dlg->Edit_ok->text();
            other_hidden = dlg->Panel_other->isHidden();
            // The blanks around the name must be gone before the prefix is put in front, giving
            // 簽收人：李四.
            dlg->Edit_ok->setText(QStringLiteral("  李四 "));
            statform::set_period_value(dlg->DateTime1, dlg->Time1, QDate(2024, 5, 9), QTime(13, 30, 5));
            dlg->BitBtn_save->click();
            // The dialog's own result is passed on, so the form learns whether the save went
            // through just as it would from a user's click.
            return dlg->result();
        });
        f->BitBtn_editClick();
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(shown, QStringLiteral("王小明"));
        QVERIFY(other_hidden);
        // Joining the columns checks them in one comparison. In SQL a NULL in any of them makes
        // the whole text NULL, so this also shows that none is NULL.
        QCOMPARE(station_.db->rows(QStringLiteral(
                     "SELECT stat_name || '|' || \"date\" || '|' || pcs || '|' || ctrno FROM pod WHERE jobno = 'UP004'")),
                 QStringList{"簽收人：李四|2024-05-09 13:30:05|1|S01"});
        // The list row shows the new signer without a new search, so the form brings its own copy
        // up to date after a save.
        QCOMPARE(f->ADOQuery->field(QStringLiteral("stat_name")).toString(), QStringLiteral("簽收人：李四"));
        // Exactly one audit row is expected, holding the user and the record both before and after
        // the change.
        QCOMPARE(station_.db->rows(QStringLiteral(
                     "SELECT action || '|' || acted_by || '|' || (before->>'stat_name') || '|' || (after->>'stat_name')"
                     " FROM pod_audit")),
                 QStringList{"update|tpe01|簽收人：王小明|簽收人：李四"});
    }

    // The counterpart's c1: a station of the record's network gives its
    // code, one of another network that network; a delivery keeps no c1.
    void counterpart_c1_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("DF to a station of the network")
            << "UP002" << "TPE" << "臺北中山站" << "TPE|臺北中山站|TPE|5";
        // Here c1 becomes the network khk, not the station code HKG; the row above, within ktw,
        // gives the code TPE itself.
        QTest::newRow("DF to another network") << "UP002" << "HKG" << "香港葵涌站" << "HKG|香港葵涌站|khk|5";
        QTest::newRow("PU to a courier (no station)") << "UP001" << "S09" << "外務九" << "S09|外務九||5";
        // UP003 starts with c1 XX, so the empty result proves that the old value is cleared and
        // not merely left unset.
        QTest::newRow("OD drops its c1") << "UP003" << "S02" << "外務二" << "S02|外務二||5";
    }

    void counterpart_c1()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        ScriptedSeam seam;
        auto f = listed_form(jobno);
        QVERIFY(f);
        seam.on_dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<Ts_podupdate_dialog*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // The choice is written straight into the dialog instead of going through the lookup.
            // Edit_stat gets the same name, since a text typed without a choice is refused.
            dlg->chosen_code = code;
            dlg->chosen_name = name;
            dlg->Edit_stat->setText(name);
            // The leading blanks must not spoil the number: 5 is stored.
            dlg->Edit_pcs->setText(QStringLiteral("  5"));
            dlg->BitBtn_save->click();
            return dlg->result();
        });
        f->BitBtn_editClick();
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT ctrno || '|' || ctrname || '|' || c1 || '|' || pcs"
                                                  " FROM pod WHERE jobno = '%1'").arg(jobno)),
                 QStringList{stored});
    }

    // A bagging record: the neutral status text and label; "..." looks
    // nothing up. A typed counterpart is refused on leaving the field.
    void bagging_record_and_typed_counterpart()
    {
        ScriptedSeam seam;
        auto f = listed_form(QStringLiteral("UP006"));
        QVERIFY(f);
        QString status;
        QString label;
        seam.on_dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<Ts_podupdate_dialog*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            status = dlg->Edit_status2->text();
            label = dlg->Label_ctrname->text();
            dlg->BitBtn3->click();
            return int(QDialog::Rejected);
        });
        f->BitBtn_editClick();
        QCOMPARE(status, QStringLiteral("狀態"));
        QCOMPARE(label, QStringLiteral("來源/去向"));
        // Only the edit dialog itself is on record. A lookup opened by the button would have added
        // a second name.
        QCOMPARE(seam.dialogs(), QStringList{"s_podupdate_dialog"});

        // This dialog is built directly and shown without exec, so the test can move the focus
        // itself. The status passed in sets the label, here DF, although the query still stands on
        // the bagging record UP006.
        Ts_podupdate_dialog dlg(QStringLiteral("DF"), f->ADOQuery, nullptr);
        dlg.show();
        // Focus events reach only an active window, so the window must be activated before the
        // focus is moved.
        QVERIFY(scanstation::activate(&dlg));
        QCOMPARE(dlg.Label_ctrname->text(), QStringLiteral("下一站"));
        dlg.Edit_stat->setFocus();
        QTRY_VERIFY(dlg.Edit_stat->hasFocus());
        dlg.Edit_stat->setText(QStringLiteral("桃園"));
        // Moving on to the pieces field is what sets off the check. The text 桃園 was typed without
        // a choice, so the message appears and the focus goes back, which may take a turn of the
        // event loop and is therefore waited for.
        dlg.Edit_pcs->setFocus();
        QCOMPARE(seam.texts(), QStringList{"代號不存在！！！"});
        QTRY_VERIFY(dlg.Edit_stat->hasFocus());
    }

    // The server's rules, asked directly, each user in a login session of
    // his own: no user, settled, another station (only the group ADMIN
    // may), changed or deleted meanwhile.
    void procedure_refusals()
    {
        Tupdatepod up(&station_.module->ADOConnection);
        // Fills the request as a workstation would after reading the record: the old_ fields hold
        // what is stored now, and only the pieces differ, at 9. Each case below then changes one
        // thing, so a refusal has one cause. A check failing in here leaves only the lambda, not
        // the test.
        const auto prepare = [&](const QString& jobno, const QString& user) {
            QVERIFY(station_.log_in(user));
            const QStringList row = station_.db->rows(
                QStringLiteral("SELECT id || '|' || stat_name || '|' || pcs || '|' || ctrno FROM pod WHERE jobno = '%1'")
                    .arg(jobno));
            const QStringList parts = row.value(0).split('|');
            up.id = parts.value(0).toLongLong();
            up.operator_ = user;
            up.stat_name = parts.value(1);
            up.old_stat_name = parts.value(1);
            up.old_pcs = parts.value(2).toInt();
            up.old_ctrno = parts.value(3);
            up.ctrno = parts.value(3);
            up.pcs = 9;
            // The server formats the date in a fixed pattern so that the text parses exactly. A
            // date that failed to parse would no longer match the stored one.
            up.old_date = QDateTime::fromString(
                station_.db->rows(QStringLiteral("SELECT to_char(\"date\", 'YYYY-MM-DD HH24:MI:SS') FROM pod"
                                                 " WHERE jobno = '%1'").arg(jobno)).value(0),
                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            up.date = up.old_date;
        };
        DbError error;
        prepare(QStringLiteral("UP001"), QStringLiteral("tpe09"));  // disabled account
        QCOMPARE(up.update(&error), int(podedit::failed));
        // 42501 is PostgreSQL's code for insufficient privilege. A user who may not act at all is
        // reported as a database error, while the record rules return a podedit code of their own.
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        // Nor may a user name another than himself.
        prepare(QStringLiteral("UP007"), QStringLiteral("tpe01"));
        // The name is changed after the login, so the session is tpe01's while the request says
        // admin. Getting 42501 and not other_station shows that the names are compared before the
        // station rule is applied.
        up.operator_ = QStringLiteral("admin");
        QCOMPARE(up.update(&error), int(podedit::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));

        prepare(QStringLiteral("UP005"), QStringLiteral("tpe01"));
        QCOMPARE(up.update(&error), int(podedit::settled));
        prepare(QStringLiteral("UP007"), QStringLiteral("tpe01"));
        QCOMPARE(up.update(&error), int(podedit::other_station));
        prepare(QStringLiteral("UP007"), QStringLiteral("area01"));
        QCOMPARE(up.update(&error), int(podedit::other_station));
        // The same TYN record that tpe01 and area01 were refused is stored for admin, whose own
        // station is HQ.
        prepare(QStringLiteral("UP007"), QStringLiteral("admin"));
        QCOMPARE(up.update(&error), int(podedit::done));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT pcs FROM pod WHERE jobno = 'UP007'")), QStringList{"9"});

        // Two workstations saw pcs 1; the first stores, the second finds the
        // record changed and stores nothing.
        prepare(QStringLiteral("UP001"), QStringLiteral("tpe01"));
        QCOMPARE(up.update(&error), int(podedit::done));
        // The request isn't prepared again, so old_pcs is still 1 while the record now holds 9.
        // That mismatch is what the server reports as changed.
        up.pcs = 4;
        QCOMPARE(up.update(&error), int(podedit::changed));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT pcs FROM pod WHERE jobno = 'UP001'")), QStringList{"9"});

        // A sign-off takes the signer and the time only.
        prepare(QStringLiteral("UP004"), QStringLiteral("tpe01"));
        // The request carries counterpart ZZ and 9 pieces, yet the record must keep S01 and 1.
        up.ctrno = QStringLiteral("ZZ");
        up.stat_name = QStringLiteral("簽收人：趙六");
        QCOMPARE(up.update(&error), int(podedit::done));
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT stat_name || '|' || pcs || '|' || ctrno FROM pod"
                                                  " WHERE jobno = 'UP004'")),
                 QStringList{"簽收人：趙六|1|S01"});

        // Deleted meanwhile.
        prepare(QStringLiteral("UP002"), QStringLiteral("tpe01"));
        // The row is removed after prepare has read it, so the request still carries an id that no
        // longer exists.
        QVERIFY(station_.db->exec(QStringLiteral("DELETE FROM pod WHERE jobno = 'UP002'")));
        QCOMPARE(up.update(&error), int(podedit::gone));
        // The three entries are the edits that were stored: UP007 by admin, the first one of UP001
        // and the sign-off of UP004. Refused requests and the direct delete add none.
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT count(*) FROM pod_audit")), QStringList{"3"});
    }

    // The dialog reports a change made meanwhile and stays open; the list
    // row keeps what was read.
    void dialog_reports_a_change_made_meanwhile()
    {
        ScriptedSeam seam;
        auto f = listed_form(QStringLiteral("UP002"));
        QVERIFY(f);
        // The record changes behind the form's back: the list still holds 2 pieces, the database
        // 7.
        QVERIFY(station_.db->exec(QStringLiteral("UPDATE pod SET pcs = 7 WHERE jobno = 'UP002'")));
        bool still_open = false;
        seam.on_dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<Ts_podupdate_dialog*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->Edit_pcs->setText(QStringLiteral("3"));
            dlg->BitBtn_save->click();
            // This is read inside the handler because returning from it ends the dialog.
            still_open = dlg->isVisible() && !dlg->saved();
            return int(QDialog::Rejected);
        });
        f->BitBtn_editClick();
        QVERIFY(still_open);
        QCOMPARE(seam.texts(), QStringList{"此記錄已被修改，請重新查詢！！！"});
        QCOMPARE(station_.db->rows(QStringLiteral("SELECT pcs FROM pod WHERE jobno = 'UP002'")), QStringList{"7"});
        // The row keeps the 2 that was read, neither the 3 that was typed nor the 7 now stored.
        QCOMPARE(f->ADOQuery->field(QStringLiteral("pcs")).toInt(), 2);
    }

private:
    // Returns null when the window can't be activated. It can't use QVERIFY itself, as it returns
    // a value, so each caller has to check the result.
    std::unique_ptr<Ts_podupdate_Form> open_form()
    {
        auto f = std::make_unique<Ts_podupdate_Form>();
        // The unique_ptr owns the form. If closing also deleted it, it would be destroyed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        if (!scanstation::activate(f.get()))
            return nullptr;
        return f;
    }

    // The window with the number search of `jobno` done and its row current.
    std::unique_ptr<Ts_podupdate_Form> listed_form(const QString& jobno)
    {
        auto f = open_form();
        if (!f)
            return nullptr;
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        child<QPlainTextEdit>(f.get(), "Memo_jobno")->setPlainText(jobno);
        f->BitBtn1Click();
        // Exactly one record is required, so the edit button acts on a known row. A waybill of
        // another station finds nothing and gives null.
        if (f->ADOQuery->record_count() != 1)
            return nullptr;
        return f;
    }

    ScanStation station_;
};

// The macro supplies main with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_podupdate)
#include "tst_podupdate.moc"

// The waybill record: check dialog A's save, the waybill delete and the
// consignee lookup by phone, through their data classes against the real
// procedures on a fresh test database; the waybill read; the local table;
// the Traditional/Simplified conversion.

#include "admin_station.h"
#include "chineseconv.h"
#include "d_getunifyno.h"
#include "d_import_inter_checkd.h"
#include "d_jobno_ok.h"
#include "d_manifest_del.h"
#include "decimal.h"
#include "heldtable.h"
#include "manifest_queries.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow());
}

// A waybill as check dialog A sends it, every field its own value.
void fill(Timport_inter_checkd& s, const QString& jobno)
{
    s.jobno = jobno;
    s.mani_id.clear();
    s.bagno = QStringLiteral("kna");
    s.loc_code = QStringLiteral("NA0");
    s.operator_ = QStringLiteral("CLK");
    s.datem = QDateTime(QDate(2026, 3, 4), QTime(9, 15));
    s.cc = QStringLiteral("CC");
    s.clno = QStringLiteral("CA1");
    s.shipp = QStringLiteral("甲客戶");
    s.sdname = QStringLiteral("寄件人");
    s.sdtel = QStringLiteral("02-1111");
    s.sdaddr1.clear();
    s.ctrno = QStringLiteral("C01");
    s.deli_code = QStringLiteral("NA1");
    s.deli_name = QStringLiteral("甲分撥");
    s.dest = QStringLiteral("D1");
    s.enaddr2 = QStringLiteral("甲地");
    s.weig = dec("12.34");
    s.actual = dec("10.10");
    s.charge = dec("123.45");
    s.cur = QStringLiteral("USD");
    s.product = QStringLiteral("SPX");
    s.cc_charge = dec("55.50");
    s.insurance = dec("1.10");
    s.cod_charge = dec("300.00");
    s.otherfee = dec("2.20");
    s.iskm = false;
    s.recountry = QStringLiteral("CLK");
    s.consin = QStringLiteral("收件公司");
    s.unifyno = QStringLiteral("12345678");
    s.cnaddr = QStringLiteral("臺北市收件路1號");
    s.consinee = QStringLiteral("王小明");
    s.tel = QStringLiteral("02-5555");
    s.hub = QStringLiteral("H1");
    s.custno = QStringLiteral("NA0");
    s.shipp1 = QStringLiteral("甲站");
    s.remark = QStringLiteral("易碎");
    s.pcs = 3;
    s.forno = 1;
    s.date = QDateTime(QDate(2026, 3, 3), QTime(0, 0));
    s.manino = QStringLiteral("20260303");
    s.refno = QStringLiteral("REF1");
    s.descr = QStringLiteral("電子零件");
    s.enconsin1 = QStringLiteral("Receiver Co");
    s.enaddr3.clear();
    s.recity = QStringLiteral("Taipei");
    s.restate = QStringLiteral("TW");
    s.cost = dec("40.00");
    s.prodno = QStringLiteral("P004");
    s.pro_charge = dec("3.30");
    s.cust_charge = dec("4.40");
    s.oth_charge = dec("5.50");
    s.total_charge = dec("139.95");
    s.sdaddr2 = QStringLiteral("CB1");
    s.enconsin2 = QStringLiteral("乙客戶");
    s.rezip = QStringLiteral("100");
    s.recountry1 = QStringLiteral("Taiwan");
    s.n5 = dec("6.00");
    s.declare_value = dec("999.99");
    s.enaddr1 = QStringLiteral("1 Road, Taipei");
    s.row_version = 0;
}

// A waybill as receiving or the import left it, before any check.
const char received_row[] = R"SQL(
INSERT INTO manifest (jobno, mani_id, loc_code, operator, clno, sdaddr1, enaddr3, tran_code, tran_name, pcs, weig)
VALUES ('%1', '%1-M', 'NA3', 'AGT', 'CA1', '寄件地址', 'Eng line', 'NA1', '甲分撥', 1, 1);
)SQL";

// Stalls every write of manifest after the row is written, until the test
// lets the table `stall` go: the point where a lost link must undo it all.
const char stall_fixture[] = R"SQL(
CREATE TABLE stall (n integer);
INSERT INTO stall VALUES (1);
GRANT ALL ON stall TO PUBLIC;
CREATE FUNCTION stall_write() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM 1 FROM stall FOR UPDATE;
    RETURN NULL;
END $$;
CREATE TRIGGER manifest_stall AFTER INSERT OR UPDATE ON manifest FOR EACH ROW EXECUTE FUNCTION stall_write();
)SQL";

// A consignee book: one phone kept by CA1 (older) and by CB1 (newer), one
// kept without customer, one of CB1 only, with a country but no state.
const char consignee_book[] = R"SQL(
INSERT INTO consin (id, consin, unifyno, cnaddr, consinee, tel, enconsin1, enaddr3, city, state, country, last_date)
VALUES ('CA1', '甲收件', '111', '甲地址', '甲人', '02-7000', 'A Co', 'A Rd', 'A City', '甲州', '', '2025-01-01'),
       ('CB1', '乙收件', '222', '乙地址', '乙人', '02-7000', 'B Co', 'B Rd', 'B City', '乙州', '', '2025-06-01'),
       ('',    '公用',   '333', '公地址', '公人', '02-7100', '',     '',     '',       '',     '', '2025-02-01'),
       ('CB1', '丙收件', '444', '丙地址', '丙人', '02-7200', '',     '',     '',       '',     'Japan', '2025-03-01');
)SQL";

}  // namespace

class tst_manifest_record : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;
    std::unique_ptr<ScriptedSeam> seam_;
    QObject window_;

    // The stored row as one text (all columns), "" when there is none.
    QString snapshot(const QString& jobno)
    {
        QSqlQuery q(link_->database());
        q.prepare(QStringLiteral("SELECT row_to_json(m)::text FROM manifest m WHERE upper(m.jobno) = upper(?)"));
        q.addBindValue(jobno);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return QStringLiteral("<error>");
        }
        return q.next() ? q.value(0).toString() : QString();
    }

    QVariant column(const QString& jobno, const QString& expression)
    {
        QSqlQuery q(link_->database());
        q.prepare(QStringLiteral("SELECT %1 FROM manifest m WHERE upper(m.jobno) = upper(?)").arg(expression));
        q.addBindValue(jobno);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    void exec(const QString& sql)
    {
        QString error;
        QVERIFY2(db_->exec(sql, &error), qPrintable(error));
    }

    std::unique_ptr<Timport_inter_checkd> saver()
    {
        auto s = std::make_unique<Timport_inter_checkd>(link_.get());
        return s;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk checks and submits the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.manifest"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
        seam_ = std::make_unique<ScriptedSeam>();
    }

    void cleanup()
    {
        seam_.reset();
        link_.reset();
        db_.reset();
    }

    // A new waybill (F7) saved in check mode, read back as the dialog reads
    // it: every value as sent, the checker and the check stamp set, not
    // checked; then saved again from what was read.
    void new_waybill_saved_and_read_back()
    {
        auto s = saver();
        fill(*s, QStringLiteral("  NEW0001 "));
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(s->row_version, 1);

        RecordSet read;
        QVERIFY(manifest_query::read_waybill(&window_, &read, link_->database(), QStringLiteral("new0001")));
        QCOMPARE(read.record_count(), 1);
        QCOMPARE(manifest_query::row_version(read), 1);
        auto text = [&](const char* f) { return read.field(QString::fromLatin1(f)).toString(); };
        auto money = [&](const char* f) { return read.field(QString::fromLatin1(f)).value<Decimal>().to_string(2); };
        QCOMPARE(text("jobno"), QStringLiteral("NEW0001"));
        QCOMPARE(text("clno"), QStringLiteral("CA1"));
        QCOMPARE(text("cnaddr"), QStringLiteral("臺北市收件路1號"));
        QCOMPARE(text("deli_code"), QStringLiteral("NA1"));
        QCOMPARE(text("recountry"), QStringLiteral("CLK"));
        QCOMPARE(text("recountry1"), QStringLiteral("Taiwan"));
        QCOMPARE(text("enaddr1"), QStringLiteral("1 Road, Taipei"));
        QCOMPARE(text("bagno"), QStringLiteral("kna"));
        QCOMPARE(read.field(QStringLiteral("iskm")).toBool(), false);
        QCOMPARE(read.field(QStringLiteral("pcs")).toInt(), 3);
        QCOMPARE(read.field(QStringLiteral("datem")).toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
        QCOMPARE(money("weig"), QStringLiteral("12.34"));
        QCOMPARE(money("cc_charge"), QStringLiteral("55.50"));
        QCOMPARE(money("total_charge"), QStringLiteral("139.95"));
        QCOMPARE(money("declare_value"), QStringLiteral("999.99"));
        QCOMPARE(money("n5"), QStringLiteral("6.00"));
        QVERIFY(column(QStringLiteral("NEW0001"), QStringLiteral("m.checkdate > localtimestamp - interval '1 minute'"))
                    .toBool());
        QVERIFY(read.field(QStringLiteral("mani_id")).isNull());
        // The dialog limits its edits to the sizes the read reports.
        auto size = [&](const char* f) { return read.fields().at(read.field_index(QString::fromLatin1(f))).size; };
        QCOMPARE(size("cnaddr"), 150);
        QCOMPARE(size("remark"), 200);
        QCOMPARE(size("shipp1"), 60);
        QCOMPARE(size("recountry"), 30);
        QCOMPARE(size("jobno"), 20);

        // Saved again from what was read: accepted, the version moves on.
        s->row_version = manifest_query::row_version(read);
        s->remark = QStringLiteral("改過");
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(s->row_version, 2);
        QCOMPARE(column(QStringLiteral("NEW0001"), QStringLiteral("m.remark")).toString(), QStringLiteral("改過"));

        // A number nobody has: an empty, open result.
        QVERIFY(manifest_query::read_waybill(&window_, &read, link_->database(), QStringLiteral("NONE99")));
        QVERIFY(read.is_active());
        QCOMPARE(read.record_count(), 0);
        QCOMPARE(manifest_query::row_version(read), 0);
    }

    // Checking a received waybill keeps what the dialog does not show
    // (record id, sender address, English line), which it sends empty.
    void check_keeps_what_the_dialog_does_not_send()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("RCV0001")));
        auto s = saver();
        fill(*s, QStringLiteral("RCV0001"));
        s->row_version = 1;
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(column(QStringLiteral("RCV0001"), QStringLiteral("m.mani_id")).toString(), QStringLiteral("RCV0001-M"));
        QCOMPARE(column(QStringLiteral("RCV0001"), QStringLiteral("m.sdaddr1")).toString(), QStringLiteral("寄件地址"));
        QCOMPARE(column(QStringLiteral("RCV0001"), QStringLiteral("m.enaddr3")).toString(), QStringLiteral("Eng line"));
        QCOMPARE(column(QStringLiteral("RCV0001"), QStringLiteral("m.loc_code")).toString(), QStringLiteral("NA0"));
    }

    // Every refusal: its answer, its warning, and the row as it was.
    void save_refused_data()
    {
        QTest::addColumn<QString>("setup");   // SQL run first (%1 = the number)
        QTest::addColumn<int>("forno");
        QTest::addColumn<int>("version");     // sent; -1: the stored one
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("sdaddr2");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("warning");

        const QString received = QString::fromUtf8(received_row);
        const QString checked = received + QStringLiteral("UPDATE manifest SET iskm = true WHERE jobno = '%1';");
        QTest::newRow("unknown customer") << received << 1 << -1 << "NOBODY" << "CB1"
                                          << int(Timport_inter_checkd::unknown_customer) << "客戶代號不存在！！！";
        QTest::newRow("customer code empty") << received << 1 << -1 << "  " << "" << 1 << "客戶代號不存在！！！";
        QTest::newRow("unknown collect customer") << received << 1 << -1 << "ca1" << "NOBODY"
                                                  << int(Timport_inter_checkd::unknown_collect) << "到付客戶不存在！！！";
        QTest::newRow("changed since read") << received + QStringLiteral("UPDATE manifest SET remark = 'x';") << 1 << 1
                                            << "CA1" << "" << int(Timport_inter_checkd::changed_elsewhere)
                                            << Timport_inter_checkd::refusal_text(3);
        QTest::newRow("added elsewhere meanwhile") << received << 1 << 0 << "CA1" << ""
                                                   << int(Timport_inter_checkd::changed_elsewhere)
                                                   << Timport_inter_checkd::refusal_text(3);
        QTest::newRow("deleted since read") << QString() << 1 << 4 << "CA1" << ""
                                            << int(Timport_inter_checkd::deleted_elsewhere)
                                            << "此提單已被其他工作站刪除！！！";
        QTest::newRow("check mode, checked by now") << checked << 1 << -1 << "CA1" << ""
                                                    << int(Timport_inter_checkd::already_checked) << "此提單已檢核！！！";
        QTest::newRow("modify mode, not checked") << received << 0 << -1 << "CA1" << ""
                                                  << int(Timport_inter_checkd::not_checked) << "此提單未檢核！！！";
        QTest::newRow("modify mode, no such waybill") << QString() << 0 << 0 << "CA1" << ""
                                                      << int(Timport_inter_checkd::not_checked) << "此提單未檢核！！！";
    }

    void save_refused()
    {
        QFETCH(QString, setup);
        QFETCH(int, forno);
        QFETCH(int, version);
        QFETCH(QString, clno);
        QFETCH(QString, sdaddr2);
        QFETCH(int, answer);
        QFETCH(QString, warning);

        const QString jobno = QStringLiteral("REF0001");
        if (!setup.isEmpty())
            exec(setup.arg(jobno));
        const QString before = snapshot(jobno);

        auto s = saver();
        fill(*s, jobno);
        s->forno = forno;
        s->clno = clno;
        s->sdaddr2 = sdaddr2;
        s->row_version = version < 0 ? column(jobno, QStringLiteral("m.row_version")).toInt() : version;
        const int sent_version = s->row_version;
        QCOMPARE(s->save_checked_waybill(&window_), answer);
        QCOMPARE(seam_->texts(), QStringList{warning});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        QCOMPARE(snapshot(jobno), before);
        QCOMPARE(s->row_version, sent_version);

        // Without a window: the same answer, nothing shown.
        seam_->clear();
        DbError error;
        QCOMPARE(s->save_checked_waybill(&error), answer);
        QVERIFY(!error.is_error());
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Failures shown over the window: a run the server refuses shows the
    // save's failure text; a procedure that cannot be prepared shows the
    // preparation's warning, and the next save prepares again.
    void save_failures_over_a_window()
    {
        auto s = saver();
        fill(*s, QStringLiteral("WIN0001"));
        s->operator_ = QStringLiteral("NOBODY");
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::run_failed));
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("無法保存提單檢核資料，請重新保存！！！")});

        // A workstation that connects while the procedure is missing.
        exec(QStringLiteral("ALTER FUNCTION st_kestrova_insertmani_inter20071229 RENAME TO gone"));
        ServerLink fresh(QStringLiteral("test.manifest.fresh"));
        QVERIFY(db_->log_in(fresh, QStringLiteral("CLK")));
        auto unprepared = std::make_unique<Timport_inter_checkd>(&fresh);
        fill(*unprepared, QStringLiteral("WIN0001"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            seam_->clear();
            QCOMPARE(unprepared->save_checked_waybill(&window_), int(Timport_inter_checkd::not_prepared));
            QCOMPARE(seam_->texts(), QStringList{QStringLiteral("無法刷新參數，可能服務器已中斷！！！")});
            QVERIFY(!unprepared->is_prepared());
        }
        exec(QStringLiteral("ALTER FUNCTION gone RENAME TO st_kestrova_insertmani_inter20071229"));
        seam_->clear();
        QCOMPARE(unprepared->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(snapshot(QStringLiteral("WIN0001")).isEmpty(), false);
    }

    // The submission: the checker's own checks of the last seven days that
    // are not submitted yet. Afterwards check mode refuses them, modify mode
    // takes them, and a dialog that read one before the submission is told
    // it changed.
    void submission_then_modes()
    {
        const QString received = QString::fromUtf8(received_row);
        for (const char* n : {"SUB0001", "SUB0002", "SUB0003", "SUB0004", "SUB0005"})
            exec(received.arg(QString::fromLatin1(n)));
        exec(QStringLiteral(
            "UPDATE manifest SET recountry = 'clk', checkdate = localtimestamp - interval '1 day' "
            "  WHERE jobno IN ('SUB0001', 'SUB0002');"
            "UPDATE manifest SET recountry = 'CLK', checkdate = localtimestamp - interval '8 days' WHERE jobno = 'SUB0003';"
            "UPDATE manifest SET recountry = 'CEN', checkdate = localtimestamp - interval '1 hour' WHERE jobno = 'SUB0004';"));
        const int read_before = column(QStringLiteral("SUB0001"), QStringLiteral("m.row_version")).toInt();

        Tjobno_ok submit(link_.get());
        submit.recountry = QStringLiteral("CLK");
        DbError error;
        QCOMPARE(submit.submit(&error), 2);
        QSqlQuery q(link_->database());
        QVERIFY(q.exec(QStringLiteral("SELECT string_agg(jobno || '=' || coalesce(iskm::text, '-'), ',' ORDER BY jobno) "
                                      "FROM manifest WHERE jobno LIKE 'SUB%'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("SUB0001=true,SUB0002=true,SUB0003=false,SUB0004=false,SUB0005=false"));
        QCOMPARE(submit.submit(&error), 0);

        auto s = saver();
        fill(*s, QStringLiteral("SUB0001"));
        s->row_version = read_before;
        QCOMPARE(s->save_checked_waybill(&error), int(Timport_inter_checkd::changed_elsewhere));
        s->row_version = column(QStringLiteral("SUB0001"), QStringLiteral("m.row_version")).toInt();
        QCOMPARE(s->save_checked_waybill(&error), int(Timport_inter_checkd::already_checked));
        s->forno = 0;
        QCOMPARE(s->save_checked_waybill(&error), int(Timport_inter_checkd::saved));

        submit.recountry = QStringLiteral("OFF");
        QCOMPARE(submit.submit(&error), -1);
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
    }

    // Only collect kinds keep a collect currency and amount.
    void collect_amount_only_for_collect_kinds_data()
    {
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("cur");
        QTest::addColumn<QString>("cc_charge");
        QTest::newRow("PP") << "PP" << "" << "0.00";
        QTest::newRow("CA") << "CA" << "" << "0.00";
        QTest::newRow("CC") << "CC" << "USD" << "55.50";
        QTest::newRow("dp") << "dp" << "USD" << "55.50";
    }

    void collect_amount_only_for_collect_kinds()
    {
        QFETCH(QString, cc);
        QFETCH(QString, cur);
        QFETCH(QString, cc_charge);
        auto s = saver();
        fill(*s, QStringLiteral("CCK0001"));
        s->cc = cc;
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(column(QStringLiteral("CCK0001"), QStringLiteral("m.cur")).toString(), cur);
        QCOMPARE(column(QStringLiteral("CCK0001"), QStringLiteral("m.cc_charge::text")).toString(), cc_charge);
    }

    // A correction (modify mode) of a submitted waybill: the check stays as
    // it was (checked, checker, check time); the writer is the corrector.
    void correction_keeps_the_check()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("MOD0001"))
             + QStringLiteral("UPDATE manifest SET iskm = true, recountry = 'CEN', "
                              "checkdate = '2026-01-02 03:04:05' WHERE jobno = 'MOD0001';"));
        auto s = saver();
        fill(*s, QStringLiteral("MOD0001"));
        s->forno = 0;
        QVERIFY(db_->log_in(*link_, QStringLiteral("ADM")));
        s->operator_ = QStringLiteral("ADM");
        s->recountry = QStringLiteral("ADM");
        s->charge = dec("77.00");
        s->row_version = column(QStringLiteral("MOD0001"), QStringLiteral("m.row_version")).toInt();
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(column(QStringLiteral("MOD0001"),
                        QStringLiteral("concat_ws('|', m.iskm, m.recountry, m.checkdate, m.operator, m.charge)"))
                     .toString(),
                 QStringLiteral("t|CEN|2026-01-02 03:04:05|ADM|77.00"));
    }

    // The acting user is the enabled user of the login session: a call
    // naming anyone else (unknown or disabled), or made without a session,
    // is refused by the server (42501), nothing stored.
    void acting_user_checked_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("unknown") << "NOBODY";
        QTest::newRow("disabled") << "OFF";
        QTest::newRow("no session") << "";
    }

    void acting_user_checked()
    {
        QFETCH(QString, user);
        if (user.isEmpty())
            link_->end_session();
        auto s = saver();
        fill(*s, QStringLiteral("USR0001"));
        s->operator_ = user;
        DbError error;
        QCOMPARE(s->save_checked_waybill(&error), int(Timport_inter_checkd::run_failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(snapshot(QStringLiteral("USR0001")), QString());

        exec(QString::fromUtf8(received_row).arg(QStringLiteral("USR0002")));
        Tmanifest_del del(link_.get());
        del.jobno = QStringLiteral("USR0002");
        del.operator_ = user;
        QCOMPARE(del.delete_waybill(&error), int(Tmanifest_del::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QVERIFY(!snapshot(QStringLiteral("USR0002")).isEmpty());
    }

    // Texts as typed: trimmed, stored as they are (quotes, %, Chinese,
    // characters outside Big5), cut to the column as the server counts
    // characters (a character beyond the BMP is one).
    void texts_stored_as_typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString outside_big5 = QStringLiteral("𠀋堃😀");  // ext-B, outside Big5, emoji
        QTest::newRow("quotes") << "O'Brien \"Co\"; --" << "O'Brien \"Co\"; --";
        QTest::newRow("percent and underscore") << "100% _x_ \\" << "100% _x_ \\";
        QTest::newRow("Chinese, trimmed") << "  臺北市信義路  " << "臺北市信義路";
        QTest::newRow("outside Big5") << outside_big5 << outside_big5;
        QString long_text;
        for (int i = 0; i < 120; ++i)
            long_text += QStringLiteral("😀");  // 240 UTF-16 units, 120 characters
        QTest::newRow("over-long, cut by characters") << long_text << long_text.left(2 * 100);
    }

    void texts_stored_as_typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto s = saver();
        fill(*s, QStringLiteral("TXT0001"));
        s->consinee = typed;   // 100 characters
        s->remark = typed;     // 200 characters
        s->shipp1 = typed;     // 60 characters
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("m.consinee")).toString(), stored);
        const int chars = int(stored.toUcs4().size());
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("char_length(m.consinee)")).toInt(), chars);
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("char_length(m.shipp1)")).toInt(), qMin(chars, 60));
        // The waybill read finds it by its number, whatever the text holds.
        RecordSet read;
        QVERIFY(manifest_query::read_waybill(&window_, &read, link_->database(), QStringLiteral("txt0001")));
        QCOMPARE(read.field(QStringLiteral("remark")).toString().toUcs4().size(),
                 QString(typed.trimmed()).toUcs4().size() > 200 ? 200 : QString(typed.trimmed()).toUcs4().size());
    }

    // A number typed with a quote or a wildcard reads nothing, and nothing
    // else.
    void read_binds_the_number()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("RDX0001")));
        RecordSet read;
        for (const QString& typed : {QStringLiteral("RDX%"), QStringLiteral("' OR ''='"), QStringLiteral("RDX_001")}) {
            QVERIFY(manifest_query::read_waybill(&window_, &read, link_->database(), typed));
            QCOMPARE(read.record_count(), 0);
        }
        QVERIFY(manifest_query::read_waybill(&window_, &read, link_->database(), QStringLiteral(" rdx0001 ")));
        QCOMPARE(read.record_count(), 1);
    }

    // Another workstation changes the waybill while this one saves it: the
    // save waits for the other's transaction, then is told the waybill
    // changed; the other's change stands.
    void save_waits_for_a_rival_change_then_is_told()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("RIV0001")));
        auto s = saver();
        fill(*s, QStringLiteral("RIV0001"));
        s->row_version = 1;
        QCOMPARE(s->prepare_proc(*link_), QStringLiteral("1"));
        RivalTransaction rival(*db_, QStringLiteral("UPDATE manifest SET remark = '別處' WHERE jobno = 'RIV0001'"));
        QVERIFY(rival.wait_started());
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::changed_elsewhere));
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(column(QStringLiteral("RIV0001"), QStringLiteral("m.remark")).toString(), QStringLiteral("別處"));
        QCOMPARE(column(QStringLiteral("RIV0001"), QStringLiteral("m.row_version")).toInt(), 2);
    }

    // Two dialogs save the same waybill from the same read: the first wins,
    // the second is told and changes nothing.
    void two_saves_of_one_read()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("TWO0001")));
        auto first = saver();
        auto second = saver();
        fill(*first, QStringLiteral("TWO0001"));
        fill(*second, QStringLiteral("TWO0001"));
        first->row_version = second->row_version = 1;
        first->remark = QStringLiteral("第一");
        second->remark = QStringLiteral("第二");
        QCOMPARE(first->save_checked_waybill(&window_), int(Timport_inter_checkd::saved));
        QCOMPARE(second->save_checked_waybill(&window_), int(Timport_inter_checkd::changed_elsewhere));
        QCOMPARE(column(QStringLiteral("TWO0001"), QStringLiteral("m.remark")).toString(), QStringLiteral("第一"));
    }

    // Two workstations add the same new number at once (one spells it in
    // lower case): the second waits on the number, then is told; one row.
    void two_workstations_add_one_number()
    {
        auto s = saver();
        fill(*s, QStringLiteral("DUP0001"));
        QCOMPARE(s->prepare_proc(*link_), QStringLiteral("1"));
        RivalTransaction rival(*db_, QStringLiteral("INSERT INTO manifest (jobno, remark) VALUES ('dup0001', '別處')"));
        QVERIFY(rival.wait_started());
        QCOMPARE(s->save_checked_waybill(&window_), int(Timport_inter_checkd::changed_elsewhere));
        rival.join();
        QSqlQuery q(link_->database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), max(remark) FROM manifest WHERE upper(jobno) = 'DUP0001'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("別處"));
    }

    // The link is lost while the save is under way (the row already written
    // in the call's transaction): the call fails as a lost link and nothing
    // of it is stored, neither a change nor a new waybill; the object keeps
    // what it was given for the next try.
    void link_lost_mid_save_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("change") << true;
        QTest::newRow("new waybill") << false;
    }

    void link_lost_mid_save()
    {
        QFETCH(bool, existing);
        const QString jobno = QStringLiteral("LST0001");
        if (existing)
            exec(QString::fromUtf8(received_row).arg(jobno));
        exec(QString::fromUtf8(stall_fixture));
        const QString before = snapshot(jobno);

        auto s = saver();
        fill(*s, jobno);
        s->row_version = existing ? 1 : 0;
        QCOMPARE(s->prepare_proc(*link_), QStringLiteral("1"));

        HeldTable held(*db_, QStringLiteral("stall"));
        QVERIFY(held.ok());
        // Cuts the station's connection once its save waits on `stall`.
        std::atomic<bool> cut{false};
        const QString name = db_->name();
        std::thread cutter([&] {
            const QString sql = QStringLiteral(
                "DO $$ BEGIN "
                "IF NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() "
                "  AND usename = '%1' AND wait_event_type = 'Lock') THEN RAISE EXCEPTION 'not yet'; END IF; "
                "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                "  AND usename = '%1'; END $$")
                                    .arg(testserver::station_user);
            for (int i = 0; i < 400 && !cut; ++i) {
                if (testserver::run_sql(name, sql))
                    cut = true;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
        DbError error;
        const int answer = s->save_checked_waybill(&error);
        cutter.join();
        QVERIFY(cut);
        QCOMPARE(answer, int(Timport_inter_checkd::run_failed));
        QCOMPARE(error.kind, DbError::Kind::Link);
        QVERIFY(error.text.contains(QStringLiteral("連接失敗")));
        QVERIFY(held.release());

        // Looked at through a new connection: the old one is gone.
        link_.reset();
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.manifest.after"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
        QCOMPARE(snapshot(jobno), before);
        QCOMPARE(s->row_version, existing ? 1 : 0);
        QCOMPARE(s->remark, QStringLiteral("易碎"));
    }

    // The delete: administrators only (group beginning with ADMIN in any
    // case), the row locked and compared with what was read; logged. The
    // waybill's customs lines (its number in any case) go with it, no other
    // waybill's.
    void delete_waybill_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("number");   // asked for
        QTest::addColumn<int>("version");      // -1: the stored one
        QTest::addColumn<bool>("change_first");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sqlstate");
        QTest::addColumn<bool>("gone");

        QTest::newRow("admin") << "ADMIN" << " del0001 " << -1 << false << int(Tmanifest_del::deleted) << "" << true;
        QTest::newRow("admin area, lower case") << "admin_area" << "DEL0001" << -1 << false
                                                << int(Tmanifest_del::deleted) << "" << true;
        QTest::newRow("without comparison") << "ADMIN" << "DEL0001" << 0 << true << int(Tmanifest_del::deleted) << ""
                                            << true;
        QTest::newRow("ADMI is no admin") << "ADMI" << "DEL0001" << -1 << false << int(Tmanifest_del::failed)
                                          << "42501" << false;
        QTest::newRow("no such waybill") << "ADMIN" << "DEL0002" << -1 << false << int(Tmanifest_del::no_such_waybill)
                                         << "" << false;
        QTest::newRow("changed since read") << "ADMIN" << "DEL0001" << 1 << true
                                            << int(Tmanifest_del::changed_elsewhere) << "" << false;
    }

    void delete_waybill()
    {
        QFETCH(QString, group);
        QFETCH(QString, number);
        QFETCH(int, version);
        QFETCH(bool, change_first);
        QFETCH(int, answer);
        QFETCH(QString, sqlstate);
        QFETCH(bool, gone);

        exec(QString::fromUtf8(received_row).arg(QStringLiteral("DEL0001")));
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("KEEP001")));
        exec(QStringLiteral("INSERT INTO cocustom_subo (jobno, item, pcs_num, descr) VALUES "
                            "('DEL0001', 1, '1', '茶葉'), ('del0001', 2, '2', '書本'), ('KEEP001', 1, '1', '茶葉')"));
        exec(QStringLiteral("UPDATE staff SET \"group\" = '%1' WHERE userid = 'CEN'").arg(group));
        const int stored_version = column(QStringLiteral("DEL0001"), QStringLiteral("m.row_version")).toInt();
        if (change_first)
            exec(QStringLiteral("UPDATE manifest SET remark = '別處' WHERE jobno = 'DEL0001'"));

        QVERIFY(db_->log_in(*link_, QStringLiteral("CEN")));
        Tmanifest_del del(link_.get());
        del.jobno = number;
        del.operator_ = QStringLiteral("cen");
        del.loc_code = QStringLiteral("NA2");
        del.network = QStringLiteral("kna");
        del.row_version = version < 0 ? stored_version : version;
        DbError error;
        QCOMPARE(del.delete_waybill(&error), answer);
        QCOMPARE(error.sqlstate, sqlstate);
        QCOMPARE(snapshot(QStringLiteral("DEL0001")).isEmpty(), gone);
        QCOMPARE(db_->rows(QStringLiteral("SELECT upper(jobno), count(*) FROM cocustom_subo "
                                          "GROUP BY upper(jobno) ORDER BY 1")),
                 gone ? QStringList{"KEEP001|1"} : (QStringList{"DEL0001|2", "KEEP001|1"}));

        QSqlQuery q(link_->database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), max(name), max(jobno), max(loc_code), max(network), "
                                      "max(userid) FROM log WHERE name = '提單刪除'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), gone ? 1 : 0);
        if (gone) {
            QCOMPARE(q.value(2).toString(), QStringLiteral("DEL0001"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("NA2"));
            QCOMPARE(q.value(4).toString(), QStringLiteral("kna"));
            // The session's user as the user table spells him.
            QCOMPARE(q.value(5).toString(), QStringLiteral("CEN"));
        }
    }

    // Another workstation saves a customs line of the waybill while it is
    // being deleted (its transaction still open): the delete waits for it
    // and takes the line too, whichever writer saved it.
    void delete_waits_for_a_line_being_saved_data()
    {
        QTest::addColumn<QString>("save");
        QTest::newRow("customs line list") << QStringLiteral(
            "SELECT return_value FROM kestrova_cocustom_line_save('NA0', 'CLK', 'rac0001', 0, 1, 1, 'X2', 'CI1', "
            "'M1', 'B1', '', 'IN1', 'OC1', 'P1', '茶葉', 'TEA', '', '', 'TW', 1, 1, 1, '0', 1, 'PCE', 1, 1, 'USD', "
            "'', 1, 0)");
        QTest::newRow("check dialog A") << QStringLiteral(
            "SELECT return_value FROM st_kestrova_savedeser20071220(0, 'rac0001', 1, 'B1', 'IN1', '茶葉', '', 1, 1, "
            "1, 1, 'CLK', 'P1', 0)");
    }

    void delete_waits_for_a_line_being_saved()
    {
        QFETCH(QString, save);
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("RAC0001")));
        exec(QStringLiteral("UPDATE staff SET \"group\" = 'ADMIN' WHERE userid = 'CEN'"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CEN")));
        Tmanifest_del del(link_.get());
        del.jobno = QStringLiteral("RAC0001");
        del.operator_ = QStringLiteral("CEN");
        del.loc_code = QStringLiteral("NA2");
        del.network = QStringLiteral("kna");
        del.row_version = 0;

        RivalTransaction rival(*db_, save);
        QVERIFY(rival.wait_started());
        DbError error;
        QCOMPARE(del.delete_waybill(&error), int(Tmanifest_del::deleted));
        rival.join();
        QCOMPARE(snapshot(QStringLiteral("RAC0001")), QString());
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM cocustom_subo WHERE upper(jobno) = 'RAC0001'")),
                 QStringList{"0"});
        QVERIFY(rival.waited_on());
    }

    // The consignee of a phone: the customer's own first, then (network
    // search) the latest of anybody's, or (no network search) one kept
    // without customer; "only the customer's" narrows to those.
    void consignee_by_phone_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<bool>("iskestnet");
        QTest::addColumn<bool>("isclno");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("answers");  // consinee|unifyno|consin|cnaddr|state|enconsin1|city|enaddr3

        QTest::newRow("own, before a newer one") << "ca1" << " 02-7000 " << true << false << "1"
                                                 << "甲人|111|甲收件|甲地址|甲州|A Co|A City|A Rd";
        QTest::newRow("network: the latest") << "NA3" << "02-7000" << true << false << "1"
                                             << "乙人|222|乙收件|乙地址|乙州|B Co|B City|B Rd";
        QTest::newRow("no network search: not another's") << "NA3" << "02-7000" << false << false << "2"
                                                           << "|||||||";
        QTest::newRow("no network search: kept without customer") << "NA3" << "02-7100" << false << false << "1"
                                                                  << "公人|333|公用|公地址||||";
        QTest::newRow("only the customer's") << "NA3" << "02-7100" << true << true << "2" << "|||||||";
        QTest::newRow("state from the country") << "CB1" << "02-7200" << false << true << "1"
                                                << "丙人|444|丙收件|丙地址|Japan|||";
        QTest::newRow("no phone") << "CA1" << "  " << true << false << "2" << "|||||||";
        QTest::newRow("a wildcard is no phone") << "CA1" << "02-7%" << true << false << "2" << "|||||||";
    }

    void consignee_by_phone()
    {
        QFETCH(QString, clno);
        QFETCH(QString, tel);
        QFETCH(bool, iskestnet);
        QFETCH(bool, isclno);
        QFETCH(QString, result);
        QFETCH(QString, answers);
        exec(QString::fromUtf8(consignee_book));

        Tgetunifyno look(link_.get());
        // A found answer first, so a miss must clear it.
        look.clno = QStringLiteral("CA1");
        look.tel = QStringLiteral("02-7000");
        QCOMPARE(look.find_consignee(), QStringLiteral("1"));

        look.clno = clno;
        look.tel = tel;
        look.iskestnet = iskestnet;
        look.isclno = isclno;
        QCOMPARE(look.find_consignee(), result);
        QCOMPARE(QStringList({look.consinee, look.unifyno, look.consin, look.cnaddr, look.state, look.enconsin1,
                              look.city, look.enaddr3})
                     .join(QLatin1Char('|')),
                 answers);
    }

    // The local table: the server's columns, widths checked, amounts in
    // hundredths, flags 1/0, one row per number without regard to case.
    void local_table()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrova.db"));
        StationAdmin admin([](const QString&) {});
        QVERIFY2(admin.upgrade_local_database(path), qPrintable(admin.error()));
        const QString name = QStringLiteral("tst_manifest_local");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            auto insert = [&](const QString& jobno, const QString& remark, const QVariant& weig, const QVariant& flag) {
                q.prepare(QStringLiteral("INSERT INTO manifest (jobno, remark, weig, mutliated) VALUES (?, ?, ?, ?)"));
                q.addBindValue(jobno);
                q.addBindValue(remark);
                q.addBindValue(weig);
                q.addBindValue(flag);
                return q.exec();
            };
            QVERIFY2(insert(QStringLiteral("LOC0001"), QString(200, QChar(0x81FA)), 1234, 1), qPrintable(q.lastError().text()));
            QVERIFY(!insert(QStringLiteral("loc0001"), QString(), 1, 0));           // the same number
            QVERIFY(!insert(QStringLiteral("LOC0002"), QString(201, QLatin1Char('x')), 1, 0));  // too long
            QVERIFY(!insert(QStringLiteral("LOC0003"), QString(), QStringLiteral("12.34"), 0));  // not hundredths
            QVERIFY(!insert(QStringLiteral("LOC0004"), QString(), 1, 2));           // no flag
            QVERIFY(!insert(QStringLiteral("LOC000501234567890123"), QString(), 1, 0));  // 21 characters
            QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(manifest)")));
            QStringList columns;
            while (q.next())
                columns << q.value(1).toString();
            for (const char* c : {"jobno", "mani_id", "datem", "iskm", "checkdate", "recountry", "sdaddr2",
                                  "enconsin2", "recountry1", "rezip", "declare_value", "n5", "total_charge",
                                  "scale_weig", "invoice", "islinux", "kinds"})
                QVERIFY2(columns.contains(QString::fromLatin1(c)), c);
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Traditional/Simplified, both directions; a converter that cannot be
    // loaded is reported (no crash) and the next call with the data in place
    // works again; each thread converts with its own converter.
    void chinese_conversion()
    {
        using chinese_conv::Direction;
        QString out;
        QString error;
        QVERIFY2(chinese_conv::convert(QStringLiteral("软件开发 鼠标 头发"), Direction::to_traditional, &out, &error),
                 qPrintable(error));
        QCOMPARE(out, QStringLiteral("軟件開發 鼠標 頭髮"));
        QVERIFY(chinese_conv::convert(QStringLiteral("臺灣資訊 軟體"), Direction::to_simplified, &out, &error));
        QCOMPARE(out, QStringLiteral("台湾资讯 软体"));
        // What has no other form passes unchanged: Latin, digits, quotes, emoji.
        QVERIFY(chinese_conv::convert(QStringLiteral("A-12 'x' 😀"), Direction::to_simplified, &out, &error));
        QCOMPARE(out, QStringLiteral("A-12 'x' 😀"));
        QVERIFY(chinese_conv::convert(QString(), Direction::to_traditional, &out, &error));
        QCOMPARE(out, QString());

        chinese_conv::set_config_override(Direction::to_simplified, QStringLiteral("/nonexistent/t2s.json"));
        out = QStringLiteral("unchanged");
        error.clear();
        QVERIFY(!chinese_conv::available(Direction::to_simplified, &error));
        QVERIFY(!chinese_conv::convert(QStringLiteral("軟體"), Direction::to_simplified, &out, &error));
        QCOMPARE(out, QStringLiteral("unchanged"));
        QVERIFY(error.contains(QStringLiteral("t2s.json")));
        // The other direction is not affected.
        QVERIFY(chinese_conv::convert(QStringLiteral("软件"), Direction::to_traditional, &out, &error));
        QCOMPARE(out, QStringLiteral("軟件"));
        chinese_conv::set_config_override(Direction::to_simplified, QString());
        QVERIFY(chinese_conv::convert(QStringLiteral("軟體"), Direction::to_simplified, &out, &error));
        QCOMPARE(out, QStringLiteral("软体"));

        std::atomic<int> right{0};
        auto work = [&right] {
            for (int i = 0; i < 200; ++i) {
                QString t, s;
                if (chinese_conv::convert(QStringLiteral("资讯软件"), Direction::to_traditional, &t)
                    && chinese_conv::convert(t, Direction::to_simplified, &s) && t == QStringLiteral("資訊軟件")
                    && s == QStringLiteral("资讯软件"))
                    ++right;
            }
        };
        std::thread a(work), b(work), c(work);
        a.join();
        b.join();
        c.join();
        QCOMPARE(right.load(), 600);
    }
};

QTEST_MAIN(tst_manifest_record)
#include "tst_manifest_record.moc"

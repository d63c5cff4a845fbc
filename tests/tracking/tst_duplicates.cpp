// Duplicate scan-record removal against a test database: the four listings
// of repeated scans (by direction, period and station) and taking a scan
// out of fee settlement or putting it back, with the server's rules: a
// settled scan is never touched, the last scan that counts stays, the
// station rule, the acting user recorded, dest and bagno left alone, and
// two workstations clearing the two scans of a pair at once; then the
// window: its opening, the listing with its caption, 清除 and 取消 with the
// client's checks, the question and the server's answer, and its refusals.
// The program clock stands at 2024-05-10 08:00; the clerk is tpe01 at TPE.

#include "../operations/scanstation.h"

#include "datagrid.h"
#include "decimal.h"
#include "duplicatescans.h"
#include "recordset.h"
#include "s_delete_repeatfrm.h"
#include "serverlink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using duplicates::Direction;
using duplicates::Listing;

// The period is 2024-05-09 00:00 .. 23:59. At TPE: DP001 received and
// arrived (inbound twice); DP002 shipped twice, both processed (c2 of 11
// and of 5 characters); DP003 shipped once in the period and once before;
// DP004 arrived twice in the period and received before it; DP005 shipped
// once, cleared; DP006 shipped twice, processed with 4-character c2; DP008
// shipped twice, one settled; DP009 shipped twice, unprocessed. DP007 is
// TYN's. The users: tpe01 (STATION at TPE, type 0), tpc01 (STATION at the
// centre TPC, type 2), area01 (ADMIN_AREA at TPC), tpe09 disabled.
const char* const fixture = R"(
INSERT INTO stat (stano, station, stattype) VALUES
 ('TPE', '臺北中山站', '0'), ('TPC', '臺北財務中心', '2'), ('TYN', '桃園分撥中心', '1')
ON CONFLICT (stano) DO UPDATE SET stattype = excluded.stattype;
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level) VALUES
 ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true),
 ('tpe09', '鄭雅婷', 'TPE', '臺北中山站', 'STATION', 'ktw', false),
 ('tpc01', '吳佩珊', 'TPC', '臺北財務中心', 'STATION', 'ktw', true),
 ('area01', '李宗憲', 'TPC', '臺北財務中心', 'ADMIN_AREA', 'ktw', true)
ON CONFLICT (userid) DO UPDATE SET ns_code = excluded.ns_code, "group" = excluded."group", level = excluded.level;
INSERT INTO manifest (jobno, datem, pcs, cc_charge, cod_charge) VALUES
 ('DP001', '2024-05-08', 1, 120.50, 0), ('DP002', '2024-05-08', 1, 0, 300);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, pcs, "date", operator, visible, c2,
                 bagno, dest, n3) VALUES
 ('DP001a', 'DP001', 'PU', '收件', 'TPE', '臺北中山站', 1, '2024-05-09 08:00', 'cs01', NULL, '', 'B77', '150.00', 30),
 ('DP001b', 'DP001', 'AF', '到件', 'TPE', '臺北中山站', 1, '2024-05-09 09:00', 'cs01', false, '', '', '', 30),
 ('DP002a', 'DP002', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 10:00', 'cs01', true, 'INV20240501', '', '', 30),
 ('DP002b', 'DP002', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 11:00', 'cs01', true, '12345', '', '', 30),
 ('DP003a', 'DP003', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 10:00', 'cs01', NULL, '', '', '', 30),
 ('DP003b', 'DP003', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-01 10:00', 'cs01', NULL, '', '', '', 30),
 ('DP004a', 'DP004', 'PU', '收件', 'TPE', '臺北中山站', 1, '2024-05-01 08:00', 'cs01', NULL, '', '', '', 30),
 ('DP004b', 'DP004', 'AF', '到件', 'TPE', '臺北中山站', 1, '2024-05-09 12:00', 'cs01', NULL, '', '', '', 30),
 ('DP004c', 'DP004', 'AF', '到件', 'TPE', '臺北中山站', 1, '2024-05-09 13:00', 'cs01', NULL, '', '', '', 30),
 ('DP005a', 'DP005', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 14:00', 'cs01', true, '', '', '', 30),
 ('DP006a', 'DP006', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 15:00', 'cs01', true, '1234', '', '', 30),
 ('DP006b', 'DP006', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 16:00', 'cs01', true, '1234', '', '', 30),
 ('DP007a', 'DP007', 'DF', '出貨', 'TYN', '桃園分撥中心', 1, '2024-05-09 10:00', 'tyn01', NULL, '', '', '', 30),
 ('DP007b', 'DP007', 'DF', '出貨', 'TYN', '桃園分撥中心', 1, '2024-05-09 11:00', 'tyn01', NULL, '', '', '', 30),
 ('DP008a', 'DP008', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 17:00', 'cs01', true, 'INV20240502', '', '', 30),
 ('DP008b', 'DP008', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 18:00', 'cs01', NULL, '', '', '', 30),
 ('DP009a', 'DP009', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 19:00', 'cs01', NULL, '', '', '', 30),
 ('DP009b', 'DP009', 'DF', '出貨', 'TPE', '臺北中山站', 1, '2024-05-09 20:00', 'cs01', NULL, '', '', '', 30);
)";

// DP003b and DP004a, both of 1 May, lie outside these bounds. DP003 therefore has one scan inside
// and is no repeat, while DP004 still has two arrivals inside and is listed with its earlier scan
// too.
const QDateTime from(QDate(2024, 5, 9), QTime(0, 0));
const QDateTime to(QDate(2024, 5, 9), QTime(23, 59));
// The environment starts with this as the program clock, and the window's default period is
// computed from it, so the tests do not depend on the day they run.
const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 0));

// Runs ahead of the fixture so that its plain INSERTs into manifest and pod meet no leftovers.
// pod_audit is emptied entirely, because tests count or list all its rows. The stat and staff rows
// stay and are overwritten by the fixture's ON CONFLICT clauses.
const char* const cleanup = "DELETE FROM pod_audit; DELETE FROM pod WHERE jobno LIKE 'DP%';"
                            " DELETE FROM manifest WHERE jobno LIKE 'DP%';";

// Looks a widget up by object name at any depth below the parent. Callers use the result
// unchecked, so the name must exist; the warning is there to tell which one was not found.
template <class T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// The click is handled before this returns, including any question the window asks, so a test has
// to queue its seam answer before calling it.
void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

}  // namespace

// QtTest runs init() before every test and before every data row, so each starts from the fresh
// fixture with the clerk logged in. A slot ending in _data supplies the rows for the slot of the
// same name without that ending.
class tst_duplicates : public QObject {
    Q_OBJECT

    ScanStation env_;

    // Gives each result row as one string with its columns joined by '|', for example
    // "true|tpe01|true"; a null column becomes an empty string. A failed query prints its SQL and
    // yields an empty list, so a comparison with expected rows then fails.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(env_.module->ADOConnection.database());
        if (!q.exec(sql)) {
            qWarning("%s", qPrintable(sql));
            return out;
        }
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values << q.value(c).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // The fixture leaves pod.id to the database, so tests name scans by mani_id and look the id up
    // here. An unknown mani_id gives 0, since the missing first row reads as an empty string.
    QVariant id_of(const char* mani_id)
    {
        return rows(QStringLiteral("SELECT id FROM pod WHERE mani_id = '%1'").arg(QString::fromLatin1(mani_id)))
            .value(0)
            .toLongLong();
    }

    // One call in a login session of `user`.
    int act(const char* user, const char* mani_id, bool clear, DbError* error = nullptr)
    {
        // -99 is none of the answers the steps in clear_and_undo_data() expect, so a failed login
        // cannot pass for a refusal by the server.
        if (!env_.log_in(QString::fromLatin1(user)))
            return -99;
        Tpod_clearsettle call(&env_.module->ADOConnection);
        call.id = id_of(mani_id);
        call.clear = clear;
        // The user named in the call is the one whose session it runs in.
        call.operator_ = QString::fromLatin1(user);
        DbError local;
        return call.run(error ? error : &local);
    }

private slots:
    // If the start fails, QtTest runs none of the tests, and the reason in why is what gets
    // printed.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, nullptr, &why), qPrintable(why));
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        // The fixture holds Chinese text and must be read as UTF-8; the cleanup is plain ASCII.
        // Cleanup comes first in the joined script.
        QString why;
        QVERIFY2(env_.reset({}, QString::fromLatin1(cleanup) + QString::fromUtf8(fixture), &why), qPrintable(why));
        ScanStation::login_clerk(QStringLiteral("0"));
        // act() can leave another user logged in, so the default login is renewed for every test.
        QVERIFY(env_.log_in());
    }

    void listings_data()
    {
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("listed");  // mani_id in the list's order

        // All five have an empty c2, and visible is null or false. DP001b is the false one: it
        // counts as unprocessed just like the nulls, which is why the full and the unprocessed
        // inbound lists are equal.
        const QStringList inbound{"DP001a", "DP001b", "DP004a", "DP004b", "DP004c"};
        QTest::newRow("inbound, all: receiving and arrival together; the waybill's scan before the period too")
            << Direction::Inbound << Listing::All << "TPE" << inbound;
        QTest::newRow("inbound, unprocessed") << Direction::Inbound << Listing::Unprocessed << "TPE" << inbound;
        QTest::newRow("inbound, settled twice: none") << Direction::Inbound << Listing::SettledTwice << "TPE"
                                                      << QStringList{};
        QTest::newRow("inbound, cleared: none") << Direction::Inbound << Listing::Cleared << "TPE" << QStringList{};
        QTest::newRow("outbound, all: one scan in the period is no repeat")
            << Direction::Outbound << Listing::All << "TPE"
            << QStringList{"DP002a", "DP002b", "DP006a", "DP006b", "DP008a", "DP008b", "DP009a", "DP009b"};
        // DP002's c2 values have 11 and 5 characters, so both pass. DP006 has exactly 4 on both
        // scans and stays out; DP008 has one long value and one empty, so it appears only in the
        // full list.
        QTest::newRow("outbound, settled twice: c2 longer than 4 characters")
            << Direction::Outbound << Listing::SettledTwice << "TPE" << QStringList{"DP002a", "DP002b"};
        QTest::newRow("outbound, unprocessed") << Direction::Outbound << Listing::Unprocessed << "TPE"
                                               << QStringList{"DP009a", "DP009b"};
        // DP005 was shipped only once, so this listing does not ask for a repeat. DP006, with
        // exactly 4 characters, is neither here nor among the settled ones.
        QTest::newRow("outbound, cleared: c2 shorter than 4 characters")
            << Direction::Outbound << Listing::Cleared << "TPE" << QStringList{"DP005a"};
        // The code has to be trimmed and matched without regard to case: " tpe " finds the same
        // scans as "TPE".
        QTest::newRow("station code in another case") << Direction::Outbound << Listing::Unprocessed << " tpe "
                                                      << QStringList{"DP009a", "DP009b"};
        QTest::newRow("another station") << Direction::Outbound << Listing::All << "TYN"
                                         << QStringList{"DP007a", "DP007b"};
        // listings() also requires open() to succeed, so an empty list is not enough: a quote
        // spliced into the SQL would break the statement and fail the row.
        QTest::newRow("quotes and Chinese in the code are a value")
            << Direction::Outbound << Listing::All << "T'PE%站" << QStringList{};
    }

    void listings()
    {
        QFETCH(Direction, direction);
        QFETCH(Listing, listing);
        QFETCH(QString, station);
        QFETCH(QStringList, listed);
        duplicates::Criteria c;
        c.from = from;
        c.to = to;
        c.station = station;
        c.direction = direction;
        c.listing = listing;
        RecordSet set;
        DbError error;
        // Checked before the rows are read, so that the listings expected to be empty cannot pass
        // because of a failed query.
        QVERIFY2(duplicates::open(&set, env_.module->ADOConnection.database(), c, &error), qPrintable(error.text));
        QStringList got;
        for (int r = 0; r < set.record_count(); ++r)
            got << set.value(r, QStringLiteral("mani_id")).toString();
        // Compares the order as well as the content, so a change in the query's sorting fails
        // here.
        QCOMPARE(got, listed);
    }

    // The waybill's amounts come with every scan; no waybill leaves them null.
    void waybill_amounts()
    {
        // Direction and listing keep their defaults, and the row numbers below rely on these
        // giving the inbound list: row 0 is DP001a with its manifest row, row 2 is DP004a, whose
        // waybill the fixture leaves out of manifest.
        duplicates::Criteria c;
        c.from = from;
        c.to = to;
        c.station = QStringLiteral("TPE");
        RecordSet set;
        QVERIFY(duplicates::open(&set, env_.module->ADOConnection.database(), c));
        QCOMPARE(Decimal::from_variant(set.value(0, QStringLiteral("cc_charge")))->to_string(2), QStringLiteral("120.50"));
        QVERIFY(set.value(2, QStringLiteral("cc_charge")).isNull());
        QVERIFY(set.field_index(QStringLiteral("n3")) >= 0);
        QVERIFY(set.field_index(QStringLiteral("cleared_by")) >= 0);
    }

    void clear_and_undo_data()
    {
        // The answers are 0 done, 2 settled, 3 already in the wanted state, 4 last scan that
        // counts, 5 not allowed for this station. The steps of one row build on each other; the
        // data is reset only between rows.
        QTest::addColumn<QStringList>("steps");  // "user mani_id clear|undo answer"

        // Both DP001 scans count at first. Clearing DP001a leaves DP001b alone, so that is refused
        // with 4, and a second clear of DP001a finds it cleared already and gives 3.
        QTest::newRow("clear one of two; the other is the last that counts")
            << QStringList{"tpe01 DP001a clear 0", "tpe01 DP001b clear 4", "tpe01 DP001a clear 3"};
        QTest::newRow("undo, then undo again")
            << QStringList{"tpe01 DP001a clear 0", "tpe01 DP001a undo 0", "tpe01 DP001a undo 3"};
        // DP002a already has visible true, yet clearing it answers 2 and not 3: being settled
        // outweighs being in the wanted state.
        QTest::newRow("a settled scan is neither cleared nor put back")
            << QStringList{"tpe01 DP002a clear 2", "tpe01 DP002a undo 2"};
        // DP002b starts with visible true, hence the undo first. Its 5 characters in c2 do not
        // make it settled, which takes 11.
        QTest::newRow("5 to 10 characters in c2 do not block")
            << QStringList{"tpe01 DP002b undo 0", "tpe01 DP002b clear 0"};
        // DP008a has visible true but is settled and so still counts. Clearing DP008b therefore
        // leaves one counting scan and is allowed.
        QTest::newRow("a settled scan counts: its duplicate can be cleared")
            << QStringList{"tpe01 DP008b clear 0"};
        // The refused first step must change nothing, or the clear by tpc01 would answer 3 instead
        // of 0.
        QTest::newRow("another station's scan: a type-0 station may not, the centre and ADMIN groups may")
            << QStringList{"tpe01 DP007a clear 5", "tpc01 DP007a clear 0", "area01 DP007a undo 0"};
    }

    void clear_and_undo()
    {
        QFETCH(QStringList, steps);
        // Any third word other than "clear" means undo. A mismatch leaves the function at once, so
        // later steps never run on a state they were not written for.
        for (const QString& step : steps) {
            const QStringList s = step.split(QLatin1Char(' '));
            DbError error;
            QCOMPARE(act(qPrintable(s.at(0)), qPrintable(s.at(1)), s.at(2) == QLatin1String("clear"), &error),
                     s.at(3).toInt());
        }
    }

    // Only visible and the clearing stamps move; the move is audited with the
    // acting user; dest and bagno keep the collect amount and the bag.
    void clear_records_the_user_and_keeps_the_rest()
    {
        // Taken before the clear as one joined string, so a change in any of these columns shows
        // up in the comparison below.
        const QString before = rows(QStringLiteral("SELECT jobno, stat_code, \"date\", c2, bagno, dest, n3 FROM pod"
                                                   " WHERE mani_id = 'DP001a'"))
                                   .value(0);
        QCOMPARE(act("tpe01", "DP001a", true), int(duplicates::done));
        // visible true means taken out of the settlement, not shown on screen.
        QCOMPARE(rows(QStringLiteral("SELECT visible, cleared_by, cleared_at IS NOT NULL FROM pod WHERE mani_id = 'DP001a'")),
                 QStringList{"true|tpe01|true"});
        QCOMPARE(rows(QStringLiteral("SELECT jobno, stat_code, \"date\", c2, bagno, dest, n3 FROM pod"
                                     " WHERE mani_id = 'DP001a'")),
                 QStringList{before});
        QCOMPARE(act("tpc01", "DP001a", false), int(duplicates::done));
        // DP001a began with visible null; after the undo it is false, so putting a scan back does
        // not restore the null. Ordering by id gives the moves in the sequence they were made.
        QCOMPARE(rows(QStringLiteral("SELECT action, acted_by, after->>'visible' FROM pod_audit ORDER BY id")),
                 (QStringList{"clear|tpe01|true", "undo|tpc01|false"}));
    }

    void refusals_before_any_change()
    {
        DbError error;
        // The login itself works for the disabled tpe09, otherwise act() would return before
        // filling the error. It is the call that is refused, with PostgreSQL's code for
        // insufficient privilege.
        QCOMPARE(act("tpe09", "DP001a", true, &error), int(duplicates::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        // Back to an active user, so the next answer is about the unknown id and not about the
        // account.
        QVERIFY(env_.log_in(QStringLiteral("tpe01")));
        Tpod_clearsettle call(&env_.module->ADOConnection);
        call.id = QVariant(qlonglong(-1));
        call.operator_ = QStringLiteral("tpe01");
        QCOMPARE(call.run(&error), int(duplicates::gone));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM pod_audit")), QStringList{"0"});
    }

    // Two workstations clear the two scans of DP009 at the same moment: the
    // second waits for the first and then finds its scan the last that
    // counts, so exactly one stays in the settlement.
    void two_workstations_clear_a_pair()
    {
        const QString name = QStringLiteral("tst_duplicates.holder");
        {
            // The block ends the life of this handle, since QSqlDatabase::removeDatabase() expects
            // no handle to be in use. The connection stays registered under its name, and its open
            // transaction keeps both DP009 rows locked until the commit below.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            QVERIFY(ServerLink::open(c, env_.db->superuser_spec(), nullptr));
            QVERIFY(c.transaction());
            QVERIFY(QSqlQuery(c).exec(QStringLiteral("SELECT 1 FROM pod WHERE jobno = 'DP009' FOR UPDATE")));
        }
        ServerLink* link = &env_.module->ADOConnection;
        const QVariant a = id_of("DP009a");
        const QVariant b = id_of("DP009b");
        // -5 stands for no answer yet and matches neither expected result. Atomic, because the
        // worker threads write the values.
        std::atomic<int> answer_a{-5};
        std::atomic<int> answer_b{-5};
        // A Qt database connection may be used only in the thread that made it, so each thread
        // opens its own and keeps it until run() has returned. The clear flag is left at its
        // default, which this test relies on to mean clearing.
        const auto clear_in_thread = [link](QVariant id, std::atomic<int>* answer) {
            ThreadConnection own(*link);
            own.open();
            Tpod_clearsettle call(link);
            call.id = id;
            call.operator_ = QStringLiteral("tpe01");
            DbError error;
            *answer = call.run(&error);
        };
        std::thread first(clear_in_thread, a, &answer_a);
        std::thread second(clear_in_thread, b, &answer_b);
        bool committed = false;
        // Runs on every exit, also when a check fails midway. The order matters: ending the
        // holder's transaction releases the row locks, and only then can the blocked threads
        // finish and be joined. A std::thread destroyed while still joinable would terminate the
        // program.
        auto finish = qScopeGuard([&] {
            {
                QSqlDatabase c = QSqlDatabase::database(name, false);
                if (c.isOpen() && !committed)
                    c.rollback();
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (first.joinable())
                first.join();
            if (second.joinable())
                second.join();
        });
        // True once at least two sessions of this database wait for a lock. The query runs inside
        // the holder's open transaction, where PostgreSQL may keep serving the first statistics
        // snapshot; clearing it lets each poll see the present state.
        const auto waiting = [&] {
            QSqlQuery q(QSqlDatabase::database(name, false));
            return q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
                   && q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND wait_event_type = 'Lock'"))
                   && q.next() && q.value(0).toInt() >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
        // Releases both waiting calls together. The result is kept so that the guard does not roll
        // back a transaction that has ended.
        committed = QSqlDatabase::database(name, false).commit();
        QVERIFY(committed);
        first.join();
        second.join();
        QList<int> answers{answer_a.load(), answer_b.load()};
        // Either thread may win, so the answers can come as 0, 4 or 4, 0; sorted, both become 0,
        // 4.
        std::sort(answers.begin(), answers.end());
        QCOMPARE(answers, (QList<int>{int(duplicates::done), int(duplicates::last_counting)}));
        // Counts cleared scans, as visible true means cleared: one of the two is out and the
        // other, still null, is not counted.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'DP009' AND visible")), QStringList{"1"});
    }

    void settled_from_eleven_characters()
    {
        // Outer blanks do not count: the first value has 13 characters but 11 after trimming and
        // is settled, the second has 10 and is not.
        QVERIFY(duplicates::is_settled(QStringLiteral(" INV20240501 ")));
        QVERIFY(!duplicates::is_settled(QStringLiteral("INV2024050")));
    }

    // ------------------------------------------------------------ the window

    void window_opens_and_lists()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("清除重复記錄"));
        // The window proposes the two days up to the program clock, here 8 May 08:00 to 10 May
        // 08:00, which takes in all the fixture's scans of 9 May.
        QCOMPARE(f->period.from(), now_at.addDays(-2));
        QCOMPARE(f->period.to(), now_at);
        QCOMPARE(child<QLineEdit>(f.get(), "Edit_loc")->text(), QStringLiteral("臺北中山站"));
        // A station of type 0 outside the ADMIN groups keeps its own.
        QVERIFY(!child<QLineEdit>(f.get(), "Edit_loc")->isEnabled());
        QVERIFY(child<QRadioButton>(f.get(), "Radio_11")->isChecked());
        QCOMPARE(child<QPushButton>(f.get(), "BitBtn_delete")->text(), QStringLiteral("清除"));

        // Radio_12 selects the outbound scans and tab 2 the unprocessed listing; only DP009 fits
        // both.
        child<QRadioButton>(f.get(), "Radio_12")->setChecked(true);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(2);
        click(f.get(), "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(listed(f.get()), (QStringList{"DP009a", "DP009b"}));
        QCOMPARE(f->windowTitle(), QStringLiteral("清除重复記錄 共2筆記錄！！！"));
    }

    void window_clears_and_undoes()
    {
        ScriptedSeam seam;
        auto f = open_form();
        child<QRadioButton>(f.get(), "Radio_12")->setChecked(true);
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(2);
        click(f.get(), "bitbtn_server");
        RecordSet* list = f->ADOQuery;
        // locate() makes the found scan the current row, and the buttons below act on the current
        // row.
        QVERIFY(list->locate(QStringLiteral("mani_id"), QStringLiteral("DP009a")));

        seam.answer(seam::Yes);
        click(f.get(), "BitBtn_delete");
        QCOMPARE(seam.texts(), QStringList{"你真的要清除此筆的結算！！！"});
        QCOMPARE(rows(QStringLiteral("SELECT visible, cleared_by FROM pod WHERE mani_id = 'DP009a'")),
                 QStringList{"true|tpe01"});
        // The listing was not requested again, so the click itself must have brought the row in
        // the list up to date.
        QVERIFY(list->field(QStringLiteral("visible")).toBool());
        QCOMPARE(list->field(QStringLiteral("cleared_by")).toString(), QStringLiteral("tpe01"));

        // Again: the client knows, no question.
        seam.clear();
        click(f.get(), "BitBtn_delete");
        QCOMPARE(seam.texts(), QStringList{"此票已清除結算！！！"});

        // The other of the pair is the last that counts: the server says no.
        seam.clear();
        QVERIFY(list->locate(QStringLiteral("mani_id"), QStringLiteral("DP009b")));
        seam.answer(seam::Yes);
        click(f.get(), "BitBtn_delete");
        QCOMPARE(seam.texts(), (QStringList{"你真的要清除此筆的結算！！！", "此票只剩這一筆參與結算，不能清除！！！"}));
        // DP009b's visible is null in the database and reads as false here: the refusal left the
        // row as it was.
        QVERIFY(!list->field(QStringLiteral("visible")).toBool());

        seam.clear();
        // DP009b was never cleared, so the window says so without asking and no answer is queued.
        click(f.get(), "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"此票已取消清除！！！"});
        seam.clear();
        QVERIFY(list->locate(QStringLiteral("mani_id"), QStringLiteral("DP009a")));
        // Declining the question must leave the scan cleared; the same click with Yes then puts it
        // back.
        seam.answer(seam::No);
        click(f.get(), "BitBtn1");
        QCOMPARE(rows(QStringLiteral("SELECT visible FROM pod WHERE mani_id = 'DP009a'")), QStringList{"true"});
        seam.answer(seam::Yes);
        click(f.get(), "BitBtn1");
        QCOMPARE(rows(QStringLiteral("SELECT visible FROM pod WHERE mani_id = 'DP009a'")), QStringList{"false"});
        QVERIFY(!list->field(QStringLiteral("visible")).toBool());
    }

    void window_never_moves_a_settled_scan()
    {
        ScriptedSeam seam;
        auto f = open_form();
        child<QRadioButton>(f.get(), "Radio_12")->setChecked(true);
        // Tab 1 is the listing of waybills settled twice, which holds DP002a with its 11
        // characters in c2.
        child<QTabWidget>(f.get(), "PageControl1")->setCurrentIndex(1);
        click(f.get(), "bitbtn_server");
        QVERIFY(f->ADOQuery->locate(QStringLiteral("mani_id"), QStringLiteral("DP002a")));
        click(f.get(), "BitBtn_delete");
        click(f.get(), "BitBtn1");
        // Neither click leads to a question, so no answer is queued; the empty audit table
        // confirms that nothing was moved.
        QCOMPARE(seam.texts(), (QStringList{"此票已經結算，不能清除！！！", "此票已經結算，不能取消清除！！！"}));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM pod_audit")), QStringList{"0"});
    }

    void window_refusals()
    {
        ScriptedSeam seam;
        auto f = open_form();
        f->station->clear();
        click(f.get(), "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"操作站點不能為空！！！"});

        seam.clear();
        f->station->choose(QStringLiteral("TPE"), QStringLiteral("臺北中山站"));
        QString why;
        // The listing reads the waybill amounts from manifest, so renaming the table makes the
        // query fail while the connection stays up.
        QVERIFY2(env_.db->exec(QStringLiteral("ALTER TABLE manifest RENAME TO manifest_away"), &why), qPrintable(why));
        // Puts the table back even when a check below fails, because the fixture of the next test
        // inserts into it. The guard captures why by reference, so why has to be declared before
        // it.
        auto restore = qScopeGuard([&] { env_.db->exec(QStringLiteral("ALTER TABLE manifest_away RENAME TO manifest"), &why); });
        click(f.get(), "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"收集數據失敗！！！"});
        QCOMPARE(f->windowTitle(), QStringLiteral("清除重复記錄 共0筆記錄！！！"));
    }

private:
    // Returns null if the window cannot be activated. The form belongs to the caller, so deletion
    // on close is switched off; otherwise closing it would delete an object the unique_ptr deletes
    // again.
    std::unique_ptr<Ts_delete_repeatForm> open_form()
    {
        auto f = std::make_unique<Ts_delete_repeatForm>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        if (!scanstation::activate(f.get()))
            return nullptr;
        return f;
    }

    static QStringList listed(const Ts_delete_repeatForm* f)
    {
        QStringList out;
        // The check for an open record set comes first in the condition, so a window that has
        // listed nothing yet gives an empty list.
        for (int r = 0; f->ADOQuery->is_active() && r < f->ADOQuery->record_count(); ++r)
            out << f->ADOQuery->value(r, QStringLiteral("mani_id")).toString();
        return out;
    }
};

QTEST_MAIN(tst_duplicates)
#include "tst_duplicates.moc"

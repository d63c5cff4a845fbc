// kestrova-admin load-volume at a small size, run as a process against a
// clone of the test template: the counts, that every row is well-formed
// (each scan's waybill, station, counterpart and operator exist; the scans
// of a waybill follow its way in time, inside the period), that the indexes
// are all back, and the refusals (a second load, sizes it cannot make).

#include "admin_volume.h"
#include "testserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// Runs the kestrova-admin program as a child process and checks with SQL what it left in
// PostgreSQL. One load in initTestCase fills a cloned database held in db_, and the test slots
// after it mostly read that same data set, so a change to the load shows up in many of them. Qt
// Test runs the slots in the order they are declared. The refused second load depends on the first
// one being there, while the impossible sizes get a fresh clone per case. Most checks count the
// offending rows and expect zero.
struct AdminRun {
    // Stays -1 after a timeout or a crash, so neither can be taken for the 0 of a finished load or
    // the 1 of a refusal.
    int code = -1;
    QString out;
    QString err;
};

constexpr int stations = 12;
// The bounds in the tests follow from this: 400 waybills mean 2400 to 3200 scans, and more than
// 320 finished journeys.
constexpr int waybills = 400;
constexpr int days = 30;
// With 30 days the period starts at 2026-05-31 12:00. The SQL below has both ends written out as
// literals, so a change to this value or to days must be made there too.
const QString until = QStringLiteral("2026-06-30T12:00");

}  // namespace

// Only the private slots run as tests; the methods above them are helpers. A slot whose name ends
// in _data supplies the rows for the slot of the same name, which then runs once per row.
class tst_loadvolume : public QObject {
    Q_OBJECT

    QString admin_;
    std::unique_ptr<TestDatabase> db_;
    // The index names of the clone before the load, kept for indexes_are_back to compare with.
    QStringList indexes_before_;

    // Runs the program to its end and returns its exit code and both outputs. The connection
    // options go before the caller's arguments, so args starts with the subcommand.
    AdminRun admin(const QStringList& args, const QString& database) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // libpq falls back on these variables for whatever a connection leaves out. Without them
        // the child depends on the options given below. Only the copy in env changes, not the
        // environment of the test itself.
        for (const char* name : {"PGPASSWORD", "PGHOST", "PGPORT", "PGUSER"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        // Host and port go as one value with a comma between them, such as localhost,5432. The
        // user falls back to postgres only when its variable is not set at all.
        p.start(admin_, QStringList{QStringLiteral("--server"),
                                    qEnvironmentVariable("KESTROVA_TEST_PGHOST") + QLatin1Char(',')
                                        + qEnvironmentVariable("KESTROVA_TEST_PGPORT"),
                                    QStringLiteral("--user"),
                                    qEnvironmentVariable("KESTROVA_TEST_PGUSER", QStringLiteral("postgres")),
                                    QStringLiteral("--database"), database}
                            + args);
        AdminRun run;
        // Two minutes is the limit for one run. On the way out the code is still -1, so a caller
        // fails with the text in err instead of hanging.
        if (!p.waitForFinished(120000)) {
            p.kill();
            // Waits for the killed child to be gone before the QProcess is destroyed at the
            // return.
            p.waitForFinished();
            run.err = QStringLiteral("timed out");
            return run;
        }
        // exitCode() means something only after a normal exit, so a crash is turned into -1.
        run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    // End and seed are fixed, so two calls with the same sizes give the same command line; the
    // second load repeats the first one exactly.
    QStringList size_args(int n_stations, int n_waybills, int n_days) const
    {
        return {QStringLiteral("load-volume"), QStringLiteral("--stations"), QString::number(n_stations),
                QStringLiteral("--waybills"), QString::number(n_waybills), QStringLiteral("--days"),
                QString::number(n_days), QStringLiteral("--until"), until, QStringLiteral("--seed"),
                QStringLiteral("7")};
    }

    // The first row of a query as text. No row gives a null string, which is not equal to "0", so
    // an empty result cannot pass for a count of zero.
    QString one(const QString& sql) const
    {
        const QStringList rows = db_->rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }

    // Sorted, so that two lists can be compared directly. Invalid indexes are listed too, which is
    // why indexes_are_back checks validity separately.
    QStringList index_names() const
    {
        return db_->rows(QStringLiteral("SELECT indexrelid::regclass::text FROM pg_index WHERE indrelid IN "
                                        "('pod'::regclass, 'manifest'::regclass) ORDER BY 1"));
    }

private slots:
    // If a check here fails, Qt Test runs none of the test slots, so they can rely on db_ being
    // open and loaded.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        const QString bin = qEnvironmentVariable("KESTROVA_BINARY_DIR");
        QVERIFY2(!bin.isEmpty(), "KESTROVA_BINARY_DIR is not set");
        admin_ = QDir(bin).filePath(QStringLiteral("src/tools/kestrova-admin"));
        QVERIFY2(QFileInfo(admin_).isExecutable(), qPrintable(admin_));

        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // Must come before the load: taken afterwards, the list would lack any index the load
        // failed to restore, and the comparison would still succeed.
        indexes_before_ = index_names();
        const AdminRun run = admin(size_args(stations, waybills, days), db_->name());
        QVERIFY2(run.code == 0, qPrintable(run.err));
    }

    void cleanupTestCase() { db_.reset(); }

    void counts()
    {
        // Each underscore in LIKE stands for exactly one character, so the pattern takes
        // five-character codes such as V0001.
        QCOMPARE(one("SELECT count(*) FROM stat WHERE stano LIKE 'V____'"), QString::number(stations));
        // Five for each station, here and for the sectors below: 12 stations give 60 rows in each
        // table.
        QCOMPARE(one("SELECT count(*) FROM staff WHERE ns_code LIKE 'V____'"), QString::number(stations * 5));
        QCOMPARE(one("SELECT count(*) FROM sector WHERE loc_code LIKE 'V____'"), QString::number(stations * 5));
        QCOMPARE(one("SELECT count(*) FROM manifest WHERE jobno LIKE 'KV%'"), QString::number(waybills));
        // Six scans a waybill, eight through a hub, fewer for the waybills
        // still on their way.
        const int scans = one("SELECT count(*) FROM pod WHERE jobno LIKE 'KV%'").toInt();
        // Between 2400 and 3200. The lower bound holds only if the extra scans of waybills through
        // a hub make up for those the unfinished waybills still lack.
        QVERIFY2(scans >= 6 * waybills && scans <= 8 * waybills, qPrintable(QString::number(scans)));
        // Each kind the queries ask for is there.
        QCOMPARE(db_->rows("SELECT DISTINCT stat_code FROM pod WHERE jobno LIKE 'KV%' ORDER BY 1"),
                 (QStringList{"AF", "BI", "DF", "OD", "OK", "PU"}));
        // No station is left without a scan: all 12 codes must turn up.
        QCOMPARE(one("SELECT count(DISTINCT loc_code) FROM pod WHERE jobno LIKE 'KV%'"), QString::number(stations));
    }

    void scans_are_well_formed()
    {
        // Each scan's waybill exists.
        QCOMPARE(one("SELECT count(*) FROM pod p WHERE p.jobno LIKE 'KV%' "
                     "AND NOT EXISTS (SELECT 1 FROM manifest m WHERE m.jobno = p.jobno)"),
                 QStringLiteral("0"));
        // Inside the period, to the second; stat_date and stat_time agree.
        QCOMPARE(one("SELECT count(*) FROM pod WHERE jobno LIKE 'KV%' AND NOT (\"date\" >= timestamp "
                     "'2026-05-31 12:00' AND \"date\" < timestamp '2026-06-30 12:00')"),
                 QStringLiteral("0"));
        // A scan at 09:30:15 has midnight of that day in stat_date and the text 0930 in stat_time.
        QCOMPARE(one("SELECT count(*) FROM pod WHERE jobno LIKE 'KV%' AND (stat_date <> date_trunc('day', \"date\") "
                     "OR stat_time <> to_char(\"date\", 'HH24MI'))"),
                 QStringLiteral("0"));
        // A waybill's scans follow its way, straight or through one hub;
        // the last days' waybills are still on it.
        QCOMPARE(one("SELECT count(*) FROM (SELECT string_agg(stat_code, ' ' ORDER BY \"date\", id) AS way FROM pod "
                     "WHERE jobno LIKE 'KV%' GROUP BY jobno) w "
                     "WHERE NOT ('PU BI DF AF OD OK' LIKE way || '%' OR 'PU BI DF AF DF AF OD OK' LIKE way || '%')"),
                 QStringLiteral("0"));
        // The check above also accepts the beginning of a way, such as PU BI DF; this one counts
        // only complete ways. Ordering by id after the date settles scans of the same second.
        const int ways = one("SELECT count(*) FROM (SELECT jobno FROM pod WHERE jobno LIKE 'KV%' GROUP BY jobno "
                             "HAVING string_agg(stat_code, ' ' ORDER BY \"date\", id) "
                             "IN ('PU BI DF AF OD OK', 'PU BI DF AF DF AF OD OK')) w").toInt();
        // More than 320 of the 400 must be complete, and at least one must not be, or the data set
        // would have no waybill under way.
        QVERIFY2(ways > waybills * 8 / 10 && ways < waybills, qPrintable(QString::number(ways)));
        // Every waybill was received in the period.
        QCOMPARE(one("SELECT count(DISTINCT jobno) FROM pod WHERE jobno LIKE 'KV%' AND stat_code = 'PU'"),
                 QString::number(waybills));
        // An arrival names the station that shipped it, which shipped it here.
        QCOMPARE(one("SELECT count(*) FROM pod a WHERE a.jobno LIKE 'KV%' AND a.stat_code = 'AF' AND NOT EXISTS "
                     "(SELECT 1 FROM pod d WHERE d.jobno = a.jobno AND d.stat_code = 'DF' AND d.loc_code = a.ctrno "
                     "AND d.ctrno = a.loc_code AND d.\"date\" < a.\"date\")"),
                 QStringLiteral("0"));
        // Stations, couriers and operators are the data set's own.
        QCOMPARE(one("SELECT count(*) FROM pod p WHERE p.jobno LIKE 'KV%' AND NOT EXISTS "
                     "(SELECT 1 FROM stat s WHERE s.stano = p.loc_code AND s.station = p.loc_name)"),
                 QStringLiteral("0"));
        // What ctrno refers to depends on the kind of scan: for these three it is a sector member
        // of the scanning station, for DF and AF below it is the other station.
        QCOMPARE(one("SELECT count(*) FROM pod p WHERE p.jobno LIKE 'KV%' AND p.stat_code IN ('PU', 'OD', 'OK') "
                     "AND NOT EXISTS (SELECT 1 FROM sector c WHERE c.member = p.ctrno AND c.loc_code = p.loc_code "
                     "AND c.name = p.ctrname)"),
                 QStringLiteral("0"));
        QCOMPARE(one("SELECT count(*) FROM pod p WHERE p.jobno LIKE 'KV%' AND p.stat_code IN ('DF', 'AF') "
                     "AND NOT EXISTS (SELECT 1 FROM stat s WHERE s.stano = p.ctrno AND s.station = p.ctrname)"),
                 QStringLiteral("0"));
        // The operator must belong to the station of the scan, not just exist somewhere in staff.
        QCOMPARE(one("SELECT count(*) FROM pod p WHERE p.jobno LIKE 'KV%' AND NOT EXISTS "
                     "(SELECT 1 FROM staff u WHERE u.userid = p.operator AND u.ns_code = p.loc_code)"),
                 QStringLiteral("0"));
        // Record ids are unique and no longer than the client makes them.
        QCOMPARE(one("SELECT count(*) - count(DISTINCT mani_id) || '|' || max(length(mani_id)) FROM pod "
                     "WHERE jobno LIKE 'KV%'"),
                 QStringLiteral("0|19"));
        // A bagging scan names its bag; shipping and arrival scans take part
        // in settlement until a month old.
        QCOMPARE(one("SELECT count(*) FROM pod WHERE jobno LIKE 'KV%' AND stat_code = 'BI' "
                     "AND (coalesce(bagno, '') = '' OR stat_name NOT LIKE '%袋號為' || bagno)"),
                 QStringLiteral("0"));
        // The date compared with is the start of the period, and no scan is earlier, so the right
        // side is false and visible must be false on all these rows. IS DISTINCT FROM also counts
        // a NULL as a mismatch, which <> would not.
        QCOMPARE(one("SELECT count(*) FROM pod WHERE jobno LIKE 'KV%' AND stat_code IN ('PU', 'DF', 'AF') "
                     "AND visible IS DISTINCT FROM (\"date\" < timestamp '2026-05-31 12:00')"),
                 QStringLiteral("0"));
        // The waybill is where its scans say: received at its sending
        // station, delivered at its destination.
        QCOMPARE(one("SELECT count(*) FROM manifest m JOIN pod p ON p.jobno = m.jobno WHERE m.jobno LIKE 'KV%' "
                     "AND ((p.stat_code = 'PU' AND p.loc_code <> m.custno) "
                     "  OR (p.stat_code = 'OD' AND (p.loc_code <> m.loc_code OR p.ctrno <> m.ctrno1)))"),
                 QStringLiteral("0"));
    }

    // The first check leaves out bags last scanned in the final half hour: one bagged at 11:20 on
    // the last day must have a DF row, one bagged at 11:40 need not.
    void whole_bags_match_their_bagging()
    {
        // Each bag left its station once and arrived at the next one once,
        // unless the period ended first; never after the period.
        QCOMPARE(one("SELECT count(*) FROM (SELECT bagno, max(\"date\") AS last FROM pod WHERE jobno LIKE 'KV%' "
                     "AND stat_code = 'BI' GROUP BY bagno) b WHERE b.last + interval '30 minutes' < '2026-06-30 12:00' "
                     "AND NOT EXISTS (SELECT 1 FROM bagtobag t WHERE t.bagno = b.bagno AND t.stat_code = 'DF')"),
                 QStringLiteral("0"));
        // An arrival needs an earlier departure of the same bag that was addressed to the arriving
        // station.
        QCOMPARE(one("SELECT count(*) FROM bagtobag t WHERE t.bagno LIKE 'BV%' AND t.stat_code = 'AF' AND NOT EXISTS "
                     "(SELECT 1 FROM bagtobag d WHERE d.bagno = t.bagno AND d.stat_code = 'DF' AND d.ctrno = t.loc_code "
                     "AND d.\"date\" < t.\"date\")"),
                 QStringLiteral("0"));
        QCOMPARE(one("SELECT count(*) FROM bagtobag WHERE bagno LIKE 'BV%' AND \"date\" >= '2026-06-30 12:00'"),
                 QStringLiteral("0"));
        // The arrival check above would also succeed on a table with no arrivals, so at least one
        // must exist.
        QVERIFY(one("SELECT count(*) FROM bagtobag WHERE stat_code = 'AF' AND bagno LIKE 'BV%'").toInt() > 0);
        // The pieces of a departure are the BI scans of that bag at the departing station: five
        // waybills bagged there mean pcs is 5.
        QCOMPARE(one("SELECT count(*) FROM bagtobag b WHERE b.bagno LIKE 'BV%' AND b.stat_code = 'DF' AND b.pcs <> "
                     "(SELECT count(*) FROM pod p WHERE p.bagno = b.bagno AND p.stat_code = 'BI' "
                     "AND p.loc_code = b.loc_code)"),
                 QStringLiteral("0"));
    }

    void indexes_are_back()
    {
        QCOMPARE(index_names(), indexes_before_);
        // An index can be listed under its name and still be invalid, as after a failed concurrent
        // build, and queries would not use it. The names alone do not show that.
        QCOMPARE(one("SELECT count(*) FROM pg_index WHERE indrelid IN ('pod'::regclass, 'manifest'::regclass) "
                     "AND NOT indisvalid"),
                 QStringLiteral("0"));
    }

    // Each kind of query the program runs on pod has an index that serves
    // it (pod's lean set keeps these and no more). The set here is small, so
    // the planner is kept from reading the whole table: the index it takes
    // instead is the one that matches the query.
    void program_queries_use_their_indexes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("index");
        // Shared by the first four queries. In the rows below + binds tighter than <<, so the
        // joined text goes in as one value.
        const QString day = QStringLiteral("\"date\" BETWEEN '2026-06-01' AND '2026-06-01 23:59:59'");
        // The column stands inside upper(), and a plain index on the column cannot serve such a
        // condition; the index must be on the same expression.
        QTest::newRow("scans of a kind at a station") << "SELECT * FROM pod WHERE " + day
                + " AND stat_code = 'DF' AND upper(loc_code) = upper('V0001')" << "pod_stat_loc_date";
        QTest::newRow("scans of a kind from a counterpart") << "SELECT * FROM pod WHERE " + day
                + " AND stat_code = 'DF' AND upper(ctrno) = upper('V0001')" << "pod_stat_ctrno_date";
        QTest::newRow("scans of a kind, any station") << "SELECT * FROM pod WHERE " + day + " AND stat_code = 'DF'"
                                                      << "pod_code_date";
        QTest::newRow("every scan of a period") << "SELECT count(DISTINCT loc_code), count(DISTINCT jobno) FROM pod "
                                                   "WHERE " + day << "pod_date_loc_jobno";
        QTest::newRow("a waybill's scans (tracking)") << "SELECT * FROM pod p WHERE upper(p.jobno) = 'KV0000000001'"
                                                      << "pod_jobno_code";
        // Expects the same index as tracking: the added conditions on kind and station do not call
        // for one of their own.
        QTest::newRow("pieces scanned (upload)")
            << "SELECT sum(p.pcs) FROM pod p WHERE upper(p.jobno) = 'KV0000000001' AND p.stat_code = 'DF' "
               "AND upper(p.loc_code) = 'V0001'" << "pod_jobno_code";
        QTest::newRow("a bag's waybills") << "SELECT x.jobno FROM pod x WHERE upper(x.bagno) = 'B1' AND x.stat_code = 'BI'"
                                          << "pod_bagno_upper_all";
        QTest::newRow("a whole bag's scans") << "SELECT * FROM pod p WHERE p.c1 = 'B1' AND p.stat_code = 'DF' "
                                                "AND p.loc_code = 'V0001'" << "pod_c1";
        // Here jobno is compared as stored, without upper(), so the index used for tracking does
        // not fit and a separate one is expected.
        QTest::newRow("a waybill as stored (settlement, manifest joins)")
            << "SELECT * FROM pod p WHERE p.jobno = 'KV0000000001' AND upper(p.stat_code) = ANY (ARRAY['DF', 'AF'])"
            << "pod_jobno";
        QTest::newRow("tracking by reference") << "SELECT p.id FROM pod p WHERE p.refno <> '' AND upper(p.refno) = 'R1'"
                                               << "pod_refno_upper";
        QTest::newRow("tracking by child piece")
            << "SELECT p.id FROM pod p WHERE p.childjobno <> '' AND upper(p.childjobno) = 'C1'" << "pod_childjobno_upper";
        QTest::newRow("the upload's repeat check")
            << "SELECT 1 FROM pod p WHERE p.mani_id = 'X' AND p.mani_id <> '' AND p.stat_code = 'DF'" << "pod_mani_id";
    }

    void program_queries_use_their_indexes()
    {
        QFETCH(QString, query);
        QFETCH(QString, index);
        // SET goes in the same call so that it applies to the session that plans the query. It
        // only makes a sequential scan very costly: with no usable index the plan still has one,
        // and the test fails. EXPLAIN does not run the query, so values such as B1 need not exist.
        const QString plan = db_->rows("SET enable_seqscan = off; EXPLAIN (FORMAT JSON) " + query).join('\n');
        // Plain, index-only and bitmap index scans all give their index under this key, so any of
        // them is accepted.
        QVERIFY2(plan.contains("\"Index Name\": \"" + index + "\""), qPrintable(plan));
    }

    void second_load_is_refused()
    {
        // Counts the whole table, not only the KV waybills, so any row added by the refused run
        // would show.
        const QString before = one("SELECT count(*) FROM pod");
        const AdminRun run = admin(size_args(stations, waybills, days), db_->name());
        // Exactly 1, as a crash or a timeout would give -1 and must not count as a refusal.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("already holds the data set")), qPrintable(run.err));
        QCOMPARE(one("SELECT count(*) FROM pod"), before);
    }

    void sizes_it_cannot_make_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const auto sized = [this](int s, int w, int d) { return size_args(s, w, d); };
        // The first three rows each put one size just below its minimum and keep the other two
        // valid, so that only one limit can be the reason. The messages are matched as parts of
        // the error output, so a new wording in the program must be carried over here.
        QTest::newRow("one station") << sized(1, 10, 30) << "at least 2 stations";
        QTest::newRow("no waybill") << sized(5, 0, 30) << "1 to 9999999999 waybills";
        QTest::newRow("no day") << sized(5, 10, 0) << "1 to 36500 days";
        // Built by hand, since size_args takes only integers and sets its own end time.
        QTest::newRow("not a number") << (QStringList{"load-volume", "--waybills", "many"}) << "take numbers";
        QTest::newRow("bad end") << (QStringList{"load-volume", "--until", "2026-13-01T00:00"}) << "invalid time";
    }

    void sizes_it_cannot_make()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // A new clone for each row: db_ already holds the data set, so a refusal there could come
        // from that instead of the size.
        TestDatabase fresh;
        QVERIFY2(fresh.ok(), qPrintable(fresh.error()));
        const AdminRun run = admin(args, fresh.name());
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The refusal must leave no station behind.
        QCOMPARE(fresh.rows("SELECT count(*) FROM stat WHERE stano LIKE 'V____'"), QStringList{"0"});
    }
};

// Starts a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_loadvolume)
#include "tst_loadvolume.moc"

// Scanner-gun files: the eight layouts cut on Big5 bytes, the reading of a
// line into a scan record, and the collection of a file into the local
// buffer (the duplicate tests, the archive, the failures), then the
// collector thread's reports. The station folder is a real one with its
// local database; the program clock stands at 2024-05-10 08:30.

#include "big5.h"
#include "datamodule_m.h"
#include "localcache.h"
#include "podupload.h"
#include "recordset.h"
#include "scanfile.h"
#include "scanstation.h"
#include "shoujithread.h"
#include "testrows.h"
#include "trywait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <unistd.h>

using namespace scanfile;

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// The scans reach the server as tpe01, an enabled user there.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
)";

// A column of a fixture line: the text in Big5, blank-padded to its bytes.
QByteArray col(const QString& text, int width)
{
    QByteArray b = to_big5(text);
    return b + QByteArray(qMax(0, width - int(b.size())), ' ');
}

KindInfo kind(const char* name)
{
    return *kind_of(QString::fromLatin1(name));
}

// One line of each layout, each column given separately.
QByteArray line_a(const QString& jobno, const QString& op, const QString& ctr, const QString& pcs,
                  const char* yymmddhhmiss)
{
    return col(jobno, 24) + col(op, 5) + col(ctr, 8) + col(pcs, 3) + yymmddhhmiss;
}
QByteArray line_bag(const QString& jobno, const QString& op, const QString& bag, const QString& pcs,
                    const char* yymmddhhmiss)
{
    return col(jobno, 24) + col(op, 5) + col(bag, 15) + col(pcs, 3) + yymmddhhmiss;
}
QByteArray line_b(const QString& skipped, const QString& ctr, const char* yyyymmddhhmiss, const QString& jobno,
                  const QString& op, const QString& pcs)
{
    const QByteArray t(yyyymmddhhmiss);
    return col(skipped, 2) + col(ctr, 14) + t + col(QString(), 2) + col(jobno, 16) + col(op, 9) + col(pcs, 5);
}
QByteArray line_pod(const QString& op, const QString& jobno, const QString& code, const QString& ctr,
                    const char* yyyymmddhhmiss)
{
    return col(op, 9) + col(jobno, 16) + col(code, 2) + col(ctr, 2) + yyyymmddhhmiss;
}

QString when(const ScanLine& s)
{
    return s.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

class tst_scannerfiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        ScanStation::login_clerk();
        QVERIFY(write_caches());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        freeze_app_clock(now_at);
        QSqlQuery q(env_.local->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pod")));
        QDir(env_.station->path()).mkpath(QStringLiteral("txt"));
        QDir txt(env_.station->file(QStringLiteral("txt")));
        for (const QString& f : txt.entryList(QDir::Files))
            txt.remove(f);
        for (const KindInfo& k : kinds())
            QFile::remove(env_.station->file(QString::fromLatin1(k.file_name)));
    }

    // The collection order of the eight files, their codes and end codes.
    void the_eight_files()
    {
        QStringList seen;
        for (const KindInfo& k : kinds())
            seen << QStringLiteral("%1 %2 %3").arg(QLatin1String(k.file_name), QLatin1String(k.stat_code)).arg(k.end_code);
        QCOMPARE(seen, (QStringList{"fj.txt DF 8", "dj.txt AF 28", "pj.txt OD 29", "out.txt DF 8", "inc.txt AF 28",
                                    "bagin.txt BI 8", "bags.txt BI 8", "pod.txt  31"}));
        QVERIFY(kind_of(QStringLiteral("BAGS.TXT")));
        QVERIFY(!kind_of(QStringLiteral("bag.txt")));
    }

    void clean_jobno_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        QTest::newRow("A at both ends") << " A123456789A " << "123456789";
        QTest::newRow("A in front only") << "A123456789" << "A123456789";
        QTest::newRow("A at the end only") << "123456789A" << "123456789A";
        QTest::newRow("four characters") << "AB12" << "";
        QTest::newRow("AAAAA") << "AAAAA" << "AAA";
        QTest::newRow("lower case") << "a12345b" << "A12345B";
        QTest::newRow("blank") << "     " << "";
    }
    void clean_jobno()
    {
        QFETCH(QString, raw);
        QFETCH(QString, clean);
        QCOMPARE(clean_scanned_jobno(raw), clean);
    }

    // A fixture line per layout, each column cut where the layout puts it.
    // Double-byte text (台北, and 許 whose trail byte is "\") sits in
    // columns before others: a cut by characters would shift everything
    // after it.
    void layouts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("expected");  // jobno, operator, counterpart, stat_code, when, stat_time, pcs

        QTest::newRow("out.txt, layout A") << "out.txt" << line_a("A123456789A", "tpe01", "台北", "3", "240509143005")
                                           << QStringList{"123456789", "tpe01", "台北", "DF", "2024-05-09 14:30:05",
                                                          "1430", "3"};
        QTest::newRow("inc.txt, layout A, blank pieces")
            << "inc.txt" << line_a("JOB0000001", "k9", "許站", "", "240229235959")
            << QStringList{"JOB0000001", "k9", "許站", "AF", "2024-02-29 23:59:59", "2359", "1"};
        QTest::newRow("bags.txt") << "bags.txt" << line_bag("123456", "tpe01", "B許001", "12", "240510083000")
                                  << QStringList{"123456", "tpe01", "B許001", "BI", "2024-05-10 08:30:00", "0830", "12"};
        QTest::newRow("fj.txt, layout B") << "fj.txt" << line_b("站", "KHH", "20240510083001", "SF00000001", "tpe01", "2")
                                          << QStringList{"SF00000001", "tpe01", "KHH", "DF", "2024-05-10 08:30:01",
                                                         "0830", "2"};
        // 許 fills the last two bytes of its column, its trail byte "\" next to the year.
        QTest::newRow("dj.txt") << "dj.txt" << line_b("", "ABCDEFGHIJKL許", "20240510000000", "SF00000002", "tpe01", "")
                                << QStringList{"SF00000002", "tpe01", "ABCDEFGHIJKL許", "AF", "2024-05-10 00:00:00",
                                               "0000", "1"};
        QTest::newRow("pj.txt") << "pj.txt" << line_b("XX", "S01", "20240510120000", "SF00000003", "王外務", "99999")
                                << QStringList{"SF00000003", "王外務", "S01", "OD", "2024-05-10 12:00:00", "1200",
                                               "99999"};
        QTest::newRow("bagin.txt") << "bagin.txt" << line_b("", "BAG-01", "20240510120000", "SF00000004", "tpe01", "1")
                                   << QStringList{"SF00000004", "tpe01", "BAG-01", "BI", "2024-05-10 12:00:00", "1200",
                                                  "1"};
        QTest::newRow("pod.txt, sign-off") << "pod.txt" << line_pod("許01", "SF00000005", "OK", "01", "20240510163000")
                                           << QStringList{"SF00000005", "許01", "01", "OK", "2024-05-10 16:30:00",
                                                          "1630", "1"};
        // Longer than the layout: the rest is not read.
        QTest::newRow("long line") << "out.txt" << line_a("LONG12345", "tpe01", "TPE", "1", "240510083000") + "  extra 99"
                                   << QStringList{"LONG12345", "tpe01", "TPE", "DF", "2024-05-10 08:30:00", "0830", "1"};
        // A byte that is no Big5 shifts nothing either.
        QTest::newRow("non-Big5 byte") << "fj.txt"
                                       << QByteArray("\xff\xff") + line_b("", "KHH", "20240510083000", "BADBYTE01", "tpe01", "4").mid(2)
                                       << QStringList{"BADBYTE01", "tpe01", "KHH", "DF", "2024-05-10 08:30:00", "0830", "4"};
        // A lead byte as a column's last byte does not take the next column's first.
        QTest::newRow("lead byte at a column's end")
            << "fj.txt" << line_b("", "ABCDEFGHIJKLM", "20240510083000", "LEADBYTE1", "tpe01", "").replace(15, 1, "\xa4")
            << QStringList{"LEADBYTE1", "tpe01", QStringLiteral("ABCDEFGHIJKLM") + QChar(0xfffd), "DF",
                           "2024-05-10 08:30:00", "0830", "1"};
    }
    void layouts()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, expected);
        QVERIFY(to_big5(QStringLiteral("許")).endsWith('\\'));
        ScanLine s;
        QString reason;
        QCOMPARE(read_line(kind(qPrintable(file)), line, &s, &reason), LineResult::Ok);
        QCOMPARE((QStringList{s.jobno, s.operator_id, s.counterpart, s.stat_code, when(s), s.stat_time,
                              QString::number(s.pcs)}),
                 expected);
    }

    // Values that do not convert make a bad line, with the value quoted; a
    // waybill number that cleans to nothing only skips the line.
    void bad_lines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");  // empty: the line is skipped
        QTest::newRow("month 13") << "out.txt" << line_a("123456", "tpe01", "TPE", "1", "241310083000")
                                  << "日期無效：24/13/10";
        QTest::newRow("30 February") << "fj.txt" << line_b("", "TPE", "20240230083000", "123456", "tpe01", "")
                                     << "日期無效：2024/02/30";
        QTest::newRow("29 February 2023") << "bags.txt" << line_bag("123456", "tpe01", "B1", "", "230229083000")
                                          << "日期無效：23/02/29";
        QTest::newRow("hour 24") << "pod.txt" << line_pod("tpe01", "123456", "OK", "01", "20240510240000")
                                 << "時間無效：24:00:00";
        QTest::newRow("minute 60") << "out.txt" << line_a("123456", "tpe01", "TPE", "1", "240510086000")
                                   << "時間無效：08:60:00";
        QTest::newRow("letters in pieces") << "out.txt" << line_a("123456", "tpe01", "TPE", "2A", "240510083000")
                                           << "件數不是整數：2A";
        QTest::newRow("sign in pieces") << "pj.txt" << line_b("", "S01", "20240510083000", "123456", "tpe01", "-1")
                                        << "件數不是整數：-1";
        QTest::newRow("letters in the date") << "dj.txt" << line_b("", "TPE", "2024O510083000", "123456", "tpe01", "")
                                             << "日期無效：2024/O5/10";
        QTest::newRow("short: no seconds") << "out.txt" << line_a("123456", "tpe01", "TPE", "1", "2405100830")
                                           << "時間無效：08:30:";
        QTest::newRow("short: only the number") << "out.txt" << QByteArray("123456789") << "沒有日期";
        QTest::newRow("no time") << "out.txt" << line_a("123456", "tpe01", "TPE", "1", "240510") << "沒有時間";
        QTest::newRow("number cleans to nothing") << "out.txt" << line_a("AB12", "tpe01", "TPE", "x", "991399999999")
                                                  << "";
        QTest::newRow("pod.txt short: no number") << "pod.txt" << QByteArray("tpe01") << "";
    }
    void bad_lines()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        ScanLine s;
        QString why;
        QCOMPARE(read_line(kind(qPrintable(file)), line, &s, &why), reason.isEmpty() ? LineResult::Skip : LineResult::Bad);
        QCOMPARE(why, reason);
    }

    // The record id is the line's: the same line gives the same id, any
    // value that differs another one; a long number keeps at least five
    // letters within the column's 25 characters.
    void record_id_from_the_line()
    {
        ScanLine s;
        QString reason;
        const KindInfo out = kind("out.txt");
        QCOMPARE(read_line(out, line_a("123456789012", "tpe01", "KHH", "2", "240510083000"), &s, &reason),
                 LineResult::Ok);
        const QString id = line_record_id(out, s);
        QCOMPARE(id.size(), 22);
        QVERIFY(id.startsWith(QLatin1String("123456789012")));
        QCOMPARE(line_record_id(out, s), id);
        QSet<QString> ids{id};
        ScanLine t = s;
        t.pcs = 3;
        ids << line_record_id(out, t);
        t = s;
        t.when = t.when.addSecs(1);
        ids << line_record_id(out, t);
        t = s;
        t.operator_id = QStringLiteral("tpe02");
        ids << line_record_id(out, t);
        t = s;
        t.counterpart = QStringLiteral("TPE");
        ids << line_record_id(out, t);
        ids << line_record_id(kind("fj.txt"), s);
        QCOMPARE(ids.size(), 6);

        t = s;
        t.jobno = QStringLiteral("12345678901234567890");
        const QString long_id = line_record_id(out, t);
        QCOMPARE(long_id.size(), 25);
        QVERIFY(long_id.startsWith(t.jobno));
    }

    // The record of each kind: names from the caches, the status texts, no
    // counterpart for bags, the sign-off's own code; an operator who is not
    // in the staff cache leaves the station fields empty.
    void records_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("line");
        // stat_code|stat_name|loc_code|loc_name|manino|ctrno|ctrname|bagno|pcs|stat_date|stat_time|remark
        QTest::addColumn<QString>("expected");
        QTest::newRow("DF") << "out.txt" << line_a("123456", "tpe01", "KHH", "2", "240510083000")
                            << "DF|離開臺北中山站|TPE|臺北中山站|ktw|KHH|高雄站||2|2024-05-10 00:00:00|0830|A";
        QTest::newRow("AF, unknown station") << "dj.txt" << line_b("", "ZZZ", "20240510083000", "123456", "tpe01", "")
                                             << "AF|到達臺北中山站|TPE|臺北中山站|ktw|ZZZ|||1|2024-05-10 00:00:00|0830|A";
        QTest::newRow("OD") << "pj.txt" << line_b("", "S01", "20240510083000", "123456", "tpe01", "")
                            << "OD|派件中|TPE|臺北中山站|ktw|S01|王外務||1|2024-05-10 00:00:00|0830|A";
        QTest::newRow("BI") << "bags.txt" << line_bag("123456", "tpe01", "B001", "", "240510083000")
                            << "BI|臺北中山站打包裝袋，袋號為B001|TPE|臺北中山站|ktw|||B001|1|2024-05-10 00:00:00|0830|A";
        QTest::newRow("OK") << "pod.txt" << line_pod("tpe01", "123456", "OK", "01", "20240510163000")
                            << "OK||TPE|臺北中山站|ktw|01|||1|||A";
        QTest::newRow("unknown operator") << "out.txt" << line_a("123456", "nobod", "KHH", "", "240510083000")
                                          << "DF|||||KHH|高雄站||1|2024-05-10 00:00:00|0830|A";
    }
    void records()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        const KindInfo k = kind(qPrintable(file));
        Lookups lookups;
        QString error;
        QVERIFY2(load_lookups(k, &lookups, &error), qPrintable(error));
        ScanLine s;
        QCOMPARE(read_line(k, line, &s, &error), LineResult::Ok);
        const PodRow row = pod_row(k, s, lookups);
        QStringList got;
        for (const char* c : {"stat_code", "stat_name", "loc_code", "loc_name", "manino", "ctrno", "ctrname", "bagno",
                              "pcs", "stat_date", "stat_time", "remark"})
            got << row.value(QString::fromLatin1(c)).toString();
        QCOMPARE(got.join(QLatin1Char('|')), expected);
        QCOMPARE(row.value(QStringLiteral("jobno")).toString(), QStringLiteral("123456"));
        QCOMPARE(row.value(QStringLiteral("mani_id")).toString(), line_record_id(k, s));
        QCOMPARE(row.value(QStringLiteral("operator")).toString(), s.operator_id);
    }

    // A whole file: written, archived under its dated name, and a second
    // archive in the same minute beside it, never over it.
    void collects_and_archives()
    {
        const QByteArray content = line_a("A123456789A", "tpe01", "KHH", "2", "240510083000") + "\r\n   \r\n"
                                   + line_a("AB12", "tpe01", "KHH", "", "240510083000") + "\r\n"
                                   + line_a("JOB20", "tpe01", "KHH", "", "240510083000") + " trailing\r\n"
                                   + line_a("123456780", "nobod", "TPE", "", "240510083100");
        QVERIFY(put("OUT.TXT", content));
        int started = -1;
        QList<int> positions;
        const CollectOutcome o = collect(QStringLiteral("out.txt"), {[&](int n) { started = n; },
                                                                     [&](int l) { positions << l; }, {}});
        QCOMPARE(o.code, 8);
        QCOMPARE(started, 4);
        QCOMPARE(o.lines, 4);
        QCOMPARE(o.written, 3);
        QCOMPARE(positions, (QList<int>{1, 3, 4}));
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), (QStringList{"123456789", "JOB20", "123456780"}));
        QCOMPARE(env_.local_values(QStringLiteral("\"date\"")),
                 (QStringList{"2024-05-10 08:30:00", "2024-05-10 08:30:00", "2024-05-10 08:31:00"}));
        QVERIFY(o.archived);
        QVERIFY(!QFile::exists(env_.station->file(QStringLiteral("OUT.TXT"))));
        QCOMPARE(archives(), QStringList{"out202405100830.txt"});
        QCOMPARE(read(env_.station->file(QStringLiteral("txt/out202405100830.txt"))), content);

        // The same minute, another file: a new name, the first archive kept.
        const QByteArray second = line_a("999999", "tpe01", "KHH", "", "240510083000");
        QVERIFY(put("out.txt", second));
        QCOMPARE(collect(QStringLiteral("out.txt")).code, 8);
        QVERIFY(put("out.txt", second));
        QCOMPARE(collect(QStringLiteral("out.txt")).code, 8);
        QCOMPARE(archives(), (QStringList{"out202405100830.txt", "out202405100830_2.txt", "out202405100830_3.txt"}));
        QCOMPARE(read(env_.station->file(QStringLiteral("txt/out202405100830.txt"))), content);
    }

    // Collecting a file again (a copy left behind, a move that failed) adds
    // no line twice, an unknown operator's neither; a changed line is new.
    void collecting_again_adds_nothing()
    {
        const QByteArray content = line_a("123456", "tpe01", "KHH", "2", "240510083000") + "\n"
                                   + line_a("123457", "nobod", "KHH", "", "240510083000") + "\n";
        QVERIFY(put("out.txt", content));
        QCOMPARE(collect(QStringLiteral("out.txt")).written, 2);
        QVERIFY(put("out.txt", content));
        CollectOutcome again = collect(QStringLiteral("out.txt"));
        QCOMPARE(again.code, 8);
        QCOMPARE(again.written, 0);
        QCOMPARE(again.skipped, 2);
        QVERIFY(put("out.txt", content + line_a("123457", "nobod", "KHH", "", "240510083100")));
        again = collect(QStringLiteral("out.txt"));
        QCOMPARE(again.written, 1);
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"3"});
    }

    // The station's own test: the buffer holds the waybill with this status
    // at the operator's station and the same counterpart (or bag), even from
    // a scan window; other bags or stations are new.
    void buffer_holds_the_scan_already()
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, ctrno, bagno, pcs, \"date\") VALUES "
            "('X1', '123456', 'BI', 'TPE', NULL, 'b001', 1, '2024-05-09 10:00:00'),"
            "('X2', '223456', 'DF', 'TPE', 'KHH', NULL, 1, '2024-05-09 10:00:00')")));
        QVERIFY(put("bags.txt", line_bag("123456", "tpe01", "B001", "", "240510083000") + "\n"
                                    + line_bag("123456", "tpe01", "B002", "", "240510083000") + "\n"
                                    + line_bag("123456", "tpe01", "B002", "", "240510083500") + "\n"));
        CollectOutcome o = collect(QStringLiteral("bags.txt"));
        QCOMPARE(o.written, 1);  // B002 once: its second line repeats it at the station
        QCOMPARE(env_.local_values(QStringLiteral("bagno"), QStringLiteral("BI")), (QStringList{"b001", "B002"}));

        QVERIFY(put("fj.txt", line_b("", "KHH", "20240510083000", "223456", "tpe01", "") + "\n"
                                  + line_b("", "TNN", "20240510083000", "223456", "tpe01", "") + "\n"));
        o = collect(QStringLiteral("fj.txt"));
        QCOMPARE(o.written, 1);
        QCOMPARE(env_.local_values(QStringLiteral("ctrno"), QStringLiteral("DF")), (QStringList{"KHH", "TNN"}));
    }

    // A line that does not convert is left out and named by its line in
    // the file (blank lines counted); every other line is collected and the
    // file archived. The same file collected again (a copy put back, the bad
    // line mended or not) adds only the mended line.
    void bad_line_is_left_out()
    {
        const QByteArray head = line_b("", "KHH", "20240510083000", "100001", "tpe01", "") + "\r\n\r\n"
                                + line_b("", "KHH", "20240510083000", "100002", "nobod", "") + "\r\n";
        const QByteArray tail = "\r\n" + line_b("", "KHH", "20240510083000", "100004", "tpe01", "") + "\r\n";
        const QByteArray bad = head + line_b("", "KHH", "20241310083000", "100003", "tpe01", "") + tail;
        QVERIFY(put("fj.txt", bad));
        CollectOutcome o = collect(QStringLiteral("fj.txt"));
        QCOMPARE(o.code, 8);
        QCOMPARE(o.written, 3);
        QCOMPARE(o.bad.size(), 1);
        QCOMPARE(o.bad.first().line, 4);
        QCOMPARE(o.bad.first().reason, QStringLiteral("日期無效：2024/13/10"));
        QVERIFY(o.archived);
        QVERIFY(!QFile::exists(env_.station->file(QStringLiteral("fj.txt"))));
        QCOMPARE(read(o.archive), bad);
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), (QStringList{"100001", "100002", "100004"}));
        const QString text = bad_lines_text(o);
        QVERIFY2(text.startsWith(QStringLiteral("有1行數據沒有收集：\n第4行：日期無效：2024/13/10\n原文件已移到")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("fj202405100830.txt")), qPrintable(text));

        // Put back as it was: nothing twice (the unknown operator's line
        // neither), the bad line named again.
        QVERIFY(put("fj.txt", bad));
        o = collect(QStringLiteral("fj.txt"));
        QCOMPARE(o.written, 0);
        QCOMPARE(o.bad.size(), 1);
        // Mended: only that line is new.
        QVERIFY(put("fj.txt", head + line_b("", "KHH", "20240510083000", "100003", "tpe01", "") + tail));
        o = collect(QStringLiteral("fj.txt"));
        QCOMPARE(o.written, 1);
        QVERIFY(o.bad.isEmpty());
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), (QStringList{"100001", "100002", "100004", "100003"}));
        QCOMPARE(archives().size(), 3);
    }

    // Values the buffer cannot hold are bad lines, named with the column and
    // why, between two good lines that go in: layout A's waybill column is
    // 24 bytes against 20 characters of the buffer, layout B's counterpart 14
    // against 10 (a bag number has room for it), and no column may hold a
    // control byte. Blanks and control bytes at a field's ends are trimmed,
    // and columns that are not read may hold anything.
    void values_the_buffer_cannot_hold_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");  // empty: collected
        const QString twenty = QStringLiteral("12345678901234567890");
        QTest::newRow("A: number of 20") << "out.txt" << line_a(twenty, "tpe01", "KHH", "", "240510083000") << "";
        QTest::newRow("A: number of 21")
            << "out.txt" << line_a(twenty + "1", "tpe01", "KHH", "", "240510083000")
            << "運單號碼超過20個字元：123456789012345678901";
        QTest::newRow("A: number of 24") << "inc.txt" << line_a(twenty + "ABCD", "tpe01", "KHH", "", "240510083000")
                                         << "運單號碼超過20個字元：12345678901234567890ABCD";
        QTest::newRow("A: 22 with the As taken off")
            << "inc.txt" << line_a("A" + twenty + "A", "tpe01", "KHH", "", "240510083000") << "";
        QTest::newRow("bags: number of 21")
            << "bags.txt" << line_bag(twenty + "1", "tpe01", "B001", "", "240510083000")
            << "運單號碼超過20個字元：123456789012345678901";
        QTest::newRow("bags: bag number of 15")
            << "bags.txt" << line_bag("123456", "tpe01", "B00000000000015", "", "240510083000") << "";
        QTest::newRow("B: station of 10")
            << "fj.txt" << line_b("", "ABCDEFGHIJ", "20240510083000", "123456", "tpe01", "") << "";
        QTest::newRow("B: station of 11")
            << "fj.txt" << line_b("", "ABCDEFGHIJK", "20240510083000", "123456", "tpe01", "")
            << "來源/去向代號超過10個字元：ABCDEFGHIJK";
        QTest::newRow("B: station of 14") << "dj.txt"
                                          << line_b("", "ABCDEFGHIJKLMN", "20240510083000", "123456", "tpe01", "")
                                          << "來源/去向代號超過10個字元：ABCDEFGHIJKLMN";
        QTest::newRow("B: courier of 11") << "pj.txt"
                                          << line_b("", "S0123456789", "20240510083000", "123456", "tpe01", "")
                                          << "來源/去向代號超過10個字元：S0123456789";
        QTest::newRow("B: bag number of 14")
            << "bagin.txt" << line_b("", "BAG00000000014", "20240510083000", "123456", "tpe01", "") << "";
        QTest::newRow("control byte in a number")
            << "out.txt" << line_a("1234\x01" "5678", "tpe01", "KHH", "", "240510083000") << "運單號碼含有控制字元";
        QTest::newRow("tab in a counterpart")
            << "fj.txt" << line_b("", "KH\tH", "20240510083000", "123456", "tpe01", "") << "來源/去向代號含有控制字元";
        QTest::newRow("escape in a bag number")
            << "bagin.txt" << line_b("", "BAG\x1b" "01", "20240510083000", "123456", "tpe01", "") << "袋號含有控制字元";
        QTest::newRow("NUL in an operator")
            << "pod.txt" << line_pod(QString("tp") + QChar(0) + "e01", "123456", "OK", "01", "20240510163000")
            << "操作員含有控制字元";
        QTest::newRow("DEL in the pieces")
            << "out.txt" << line_a("123456", "tpe01", "KHH", "1\x7f" "2", "240510083000") << "件數不是整數：1?2";
        QTest::newRow("control bytes at a field's ends")
            << "out.txt" << line_a("\x01" "123456\x02", "tpe01", "KHH", "", "240510083000") << "";
        QTest::newRow("control bytes in a column not read")
            << "fj.txt" << line_b("\x01\x02", "KHH", "20240510083000", "123456", "tpe01", "") << "";
    }
    void values_the_buffer_cannot_hold()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        const KindInfo k = kind(qPrintable(file));
        // Two good lines of the same layout around it.
        QByteArray good1, good2;
        switch (k.layout) {
        case Layout::A:
            good1 = line_a("GOOD0001", "tpe01", "KHH", "", "240510083000");
            good2 = line_a("GOOD0002", "tpe01", "KHH", "", "240510083000");
            break;
        case Layout::Bag:
            good1 = line_bag("GOOD0001", "tpe01", "B1", "", "240510083000");
            good2 = line_bag("GOOD0002", "tpe01", "B1", "", "240510083000");
            break;
        case Layout::B:
            good1 = line_b("", "KHH", "20240510083000", "GOOD0001", "tpe01", "");
            good2 = line_b("", "KHH", "20240510083000", "GOOD0002", "tpe01", "");
            break;
        case Layout::SignOff:
            good1 = line_pod("tpe01", "GOOD0001", "OK", "01", "20240510163000");
            good2 = line_pod("tpe01", "GOOD0002", "OK", "01", "20240510163000");
            break;
        }
        QVERIFY(put(qPrintable(file), good1 + "\n" + line + "\n" + good2 + "\n"));
        const CollectOutcome o = collect(file);
        QCOMPARE(o.code, k.end_code);
        QVERIFY(o.archived);
        QStringList jobnos = env_.local_values(QStringLiteral("jobno"));
        if (reason.isEmpty()) {
            QCOMPARE(o.written, 3);
            QVERIFY(o.bad.isEmpty());
            QCOMPARE(jobnos.size(), 3);
        } else {
            QCOMPARE(o.written, 2);
            QCOMPARE(o.bad.size(), 1);
            QCOMPARE(o.bad.first().line, 2);
            QCOMPARE(o.bad.first().reason, reason);
            QCOMPARE(jobnos, (QStringList{"GOOD0001", "GOOD0002"}));
        }
    }

    // Cache values the buffer cannot hold name the line the same way.
    void cache_value_too_long()
    {
        const QString staff = cache_file_path(QStringLiteral("staff"));
        QVERIFY(QFile::copy(staff, staff + QStringLiteral(".kept")));
        QString error;
        const bool written = write_cache_file(
            staff,
            rows_of({field("userid", FieldKind::Text, 20), field("ns_code", FieldKind::Text, 20),
                     field("station1", FieldKind::Text, 40), field("group1", FieldKind::Text, 20)},
                    {{"tpe01", "TPE", "臺北中山站", "ktw"}, {"long1", "TPE", QString(31, QChar(0x7ad9)), "ktw"}}),
            &error);
        QVERIFY(put("out.txt", line_a("123456", "tpe01", "KHH", "", "240510083000") + "\n"
                                   + line_a("123457", "long1", "KHH", "", "240510083000") + "\n"));
        const CollectOutcome o = collect(QStringLiteral("out.txt"));
        QFile::remove(staff);
        QVERIFY(QFile::rename(staff + QStringLiteral(".kept"), staff));
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(o.written, 1);
        QCOMPARE(o.bad.size(), 1);
        QVERIFY2(o.bad.first().reason.startsWith(QStringLiteral("站點名稱超過30個字元")), qPrintable(o.bad.first().reason));
    }

    // A failure of the database itself (here one opened read-only) stops
    // the run: nothing is called a bad line and the file stays.
    void database_failure_stops_the_run()
    {
        QVERIFY(put("out.txt", line_a("123456", "tpe01", "KHH", "", "240510083000")));
        const QString name = QStringLiteral("tst_scannerfiles.readonly");
        CollectOutcome o;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(TDataModule_m::database_path());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            o = collect_file(QStringLiteral("out.txt"), env_.station->path(), db, app_now());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(o.code, 7);
        QVERIFY(o.bad.isEmpty());
        QVERIFY2(o.error.startsWith(QStringLiteral("第1行：")), qPrintable(o.error));
        QVERIFY(QFile::exists(env_.station->file(QStringLiteral("out.txt"))));
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"0"});
    }

    // The message lists at most its share of the lines and counts the rest.
    void many_bad_lines_in_one_message()
    {
        CollectOutcome o;
        for (int i = 1; i <= 25; ++i)
            o.bad.append({i, QStringLiteral("日期無效")});
        const QString text = bad_lines_text(o);
        QCOMPARE(text.count(QLatin1Char('\n')), 21);
        QVERIFY(text.startsWith(QStringLiteral("有25行數據沒有收集：\n第1行：日期無效")));
        QVERIFY(text.endsWith(QStringLiteral("第20行：日期無效\n……其餘5行從略")));
    }

    // Missing, empty and blank files; a cache that does not open.
    void files_without_lines()
    {
        QCOMPARE(collect(QStringLiteral("dj.txt")).code, 1);

        QVERIFY(put("dj.txt", QByteArray()));
        CollectOutcome o = collect(QStringLiteral("dj.txt"));
        QCOMPARE(o.code, 2);
        QVERIFY(o.archived);
        QVERIFY(put("pod.txt", QByteArray(" \r\n\t\r\n\n")));
        o = collect(QStringLiteral("pod.txt"));
        QCOMPARE(o.code, 2);
        QCOMPARE(archives(), (QStringList{"dj202405100830.txt", "pod202405100830.txt"}));

        // The courier cache is gone: nothing written, the file stays.
        const QString sector = cache_file_path(QStringLiteral("sector"));
        QVERIFY(QFile::rename(sector, sector + QStringLiteral(".away")));
        QVERIFY(put("pj.txt", line_b("", "S01", "20240510083000", "123456", "tpe01", "")));
        o = collect(QStringLiteral("pj.txt"));
        QVERIFY(QFile::rename(sector + QStringLiteral(".away"), sector));
        QCOMPARE(o.code, 4);
        QVERIFY(o.error.contains(QLatin1String("sector")));
        QVERIFY(QFile::exists(env_.station->file(QStringLiteral("pj.txt"))));
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"0"});
    }

    // The archive cannot be made (a file named txt, or a folder this user
    // cannot write): the records are written, the file stays with a clear
    // message, and collecting it again adds nothing.
    void archive_folder_unusable()
    {
        QDir(env_.station->path()).rmdir(QStringLiteral("txt"));
        QVERIFY(put("txt", "not a folder"));
        const QByteArray content = line_pod("tpe01", "123456", "OK", "01", "20240510163000");
        QVERIFY(put("pod.txt", content));
        CollectOutcome o = collect(QStringLiteral("pod.txt"));
        QCOMPARE(o.code, 31);
        QCOMPARE(o.written, 1);
        QVERIFY(!o.archived);
        QVERIFY2(o.error.contains(QLatin1String("txt")), qPrintable(o.error));
        QCOMPARE(read(env_.station->file(QStringLiteral("pod.txt"))), content);
        o = collect(QStringLiteral("pod.txt"));
        QCOMPARE(o.written, 0);
        QVERIFY(!o.archived);
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"1"});
        QFile::remove(env_.station->file(QStringLiteral("txt")));
    }

    void read_only_application_folder()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        const QString app = env_.station->path();
        QVERIFY(put("out.txt", line_a("123456", "tpe01", "KHH", "", "240510083000")));
        QFile::setPermissions(app, QFile::ReadOwner | QFile::ExeOwner);
        const CollectOutcome o = collect(QStringLiteral("out.txt"));
        QFile::setPermissions(app, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(o.code, 8);
        QCOMPARE(o.written, 1);
        QVERIFY(!o.archived);
        QVERIFY(!o.error.isEmpty());
        QVERIFY(QFile::exists(env_.station->file(QStringLiteral("out.txt"))));
    }

    // The records go to the server once, even when the file is collected
    // again after the upload: the server knows the line's record id.
    void upload_sends_each_line_once()
    {
        const QByteArray content = line_a("UP00001", "tpe01", "KHH", "", "240510083000") + "\n"
                                   + line_a("UP00002", "tpe01", "KHH", "", "240510083000") + "\n";
        QVERIFY(env_.log_in());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(put("out.txt", content));
            QCOMPARE(collect(QStringLiteral("out.txt")).written, 2);
            RecordSet list;
            DbError error;
            QVERIFY(list.open_query(env_.local->ADOConnection_m(), QStringLiteral("SELECT * FROM pod ORDER BY id"), {},
                                    &error));
            list.bind_table({[this](DbError*) { return env_.local->ADOConnection_m(); }, QStringLiteral("pod"),
                             {QStringLiteral("id")}});
            ScriptedSeam seam;
            const PodUploadResult result = upload_pod_rows(nullptr, &list);
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"0"});
        }
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT jobno, count(*) FROM pod WHERE jobno LIKE 'UP0000%' "
                                              "GROUP BY jobno ORDER BY jobno")),
                 (QStringList{"UP00001|1", "UP00002|1"}));
    }

    // A file of 100,000 lines goes in whole.
    void hundred_thousand_lines()
    {
        QByteArray content;
        content.reserve(100000 * 55);
        for (int i = 0; i < 100000; ++i)
            content += line_a(QStringLiteral("BIG%1").arg(i, 7, 10, QLatin1Char('0')), "tpe01", "KHH", "", "240510083000")
                       + "\r\n";
        QVERIFY(put("out.txt", content));
        const CollectOutcome o = collect(QStringLiteral("out.txt"));
        QCOMPARE(o.code, 8);
        QCOMPARE(o.written, 100000);
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"100000"});
    }

    // The thread's reports, in order, and its waits for the window.
    void thread_reports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");  // "-": no file
        QTest::addColumn<QList<int>>("codes");    // code, count, ...; the thread waits after each but 6 and 9
        const QByteArray two = line_b("", "S01", "20240510083000", "123456", "tpe01", "") + "\n"
                               + line_b("", "S01", "20240510083000", "123457", "tpe01", "");
        QTest::newRow("pj.txt") << "pj.txt" << two << QList<int>{6, 2, 29, 2, 9, 1};
        QTest::newRow("no file") << "pod.txt" << QByteArray("-") << QList<int>{1, 1, 9, 1};
        QTest::newRow("blank file") << "bagin.txt" << QByteArray("\r\n") << QList<int>{2, 1, 9, 1};
        // The count, then the lines left out; the thread waits after each.
        QTest::newRow("bad line") << "dj.txt" << QByteArray(line_b("", "TPE", "20240500083000", "123456", "tpe01", ""))
                                  << QList<int>{6, 1, 28, 0, 11, 1, 9, 1};
    }
    void thread_reports()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, codes);
        if (content != "-")
            QVERIFY(put(qPrintable(file), content));
        WorkerPtr<tt_shoujithread> t(new tt_shoujithread(file, env_.station->path(), TDataModule_m::database_path()));
        QList<int> got;
        QList<int> positions;
        connect(t.get(), &tt_shoujithread::scan_import_status, this, [&](int code, int count) {
            got << code << count;
            if (code != 6 && code != 9) {
                // It waits, and says nothing more until resumed.
                QVERIFY(t->is_waiting());
                QTest::qWait(50);
                QCOMPARE(got.last(), count);
                t->resume();
            }
        });
        connect(t.get(), &tt_shoujithread::scan_import_position, this, [&](int line) { positions << line; });
        t->start();
        QTRY_VERIFY(got.size() >= 2 && got.at(got.size() - 2) == 9);
        QVERIFY(t->wait(5000));
        QCOMPARE(got, codes);
        if (codes.first() == 6 && codes.at(3) > 0)
            QCOMPARE(positions.last(), codes.at(1));
    }

    // A file that cannot be archived says so after its count, then ends.
    void thread_reports_unarchived_file()
    {
        QDir(env_.station->path()).rmdir(QStringLiteral("txt"));
        QVERIFY(put("txt", "x"));
        QVERIFY(put("out.txt", line_a("123456", "tpe01", "KHH", "", "240510083000")));
        WorkerPtr<tt_shoujithread> t(new tt_shoujithread(QStringLiteral("out.txt"), env_.station->path(),
                                                         TDataModule_m::database_path()));
        QList<int> got;
        QString shown;
        connect(t.get(), &tt_shoujithread::scan_import_status, this, [&](int code, int count) {
            got << code << count;
            if (code == shouji_code::not_archived)
                shown = t->error_text();
            t->resume();
        });
        t->start();
        QTRY_VERIFY(got.size() >= 2 && got.at(got.size() - 2) == 9);
        QCOMPARE(got, (QList<int>{6, 1, 8, 1, 10, 1, 9, 1}));
        QVERIFY(shown.contains(QLatin1String("txt")));
        QFile::remove(env_.station->file(QStringLiteral("txt")));
    }

    // Closing the window while the thread waits: released, it ends at once
    // and keeps what it wrote.
    void released_while_waiting()
    {
        QVERIFY(put("out.txt", line_a("123456", "tpe01", "KHH", "", "240510083000")));
        auto* t = new tt_shoujithread(QStringLiteral("out.txt"), env_.station->path(), TDataModule_m::database_path());
        QSignalSpy finished(t, &QThread::finished);
        t->start();
        QTRY_VERIFY(t->is_waiting());
        WorkerThread::release(t);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(env_.local_values(QStringLiteral("count(*)")), QStringList{"1"});
    }

private:
    ScanStation env_;

    bool write_caches()
    {
        QString error;
        const QList<FieldDef> staff = {field("userid", FieldKind::Text, 20), field("ns_code", FieldKind::Text, 20),
                                       field("station1", FieldKind::Text, 30), field("group1", FieldKind::Text, 20)};
        const QList<FieldDef> names = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 30)};
        const bool ok =
            write_cache_file(cache_file_path(QStringLiteral("staff")),
                             rows_of(staff, {{"tpe01", "TPE", "臺北中山站", "ktw"}, {"許01", "TPE", "臺北中山站", "ktw"},
                                             {"tpe01", "KHH", "second row", "x"}}),
                             &error)
            && write_cache_file(cache_file_path(QStringLiteral("stat")),
                                rows_of(names, {{"TPE", "臺北中山站"}, {"KHH", "高雄站"}, {"TNN", "台南站"}}), &error)
            && write_cache_file(cache_file_path(QStringLiteral("sector")),
                                rows_of(names, {{"S01", "王外務"}, {"S02", "李外務"}}), &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    bool put(const char* name, const QByteArray& content)
    {
        QFile f(env_.station->file(QString::fromLatin1(name)));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QStringList archives() const
    {
        return QDir(env_.station->file(QStringLiteral("txt"))).entryList(QDir::Files, QDir::Name);
    }

    CollectOutcome collect(const QString& name, const CollectHooks& hooks = {})
    {
        return collect_file(name, env_.station->path(), env_.local->ADOConnection_m(), app_now(), hooks);
    }
};

QTEST_MAIN(tst_scannerfiles)
#include "tst_scannerfiles.moc"

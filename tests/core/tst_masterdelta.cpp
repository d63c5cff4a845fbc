// Master downloads that move only what changed: the customers' cache file
// after a delta must be the file a whole download writes, whatever happened
// on the server in between (inserts, updates, deletions, changed keys, rows
// moving between stations, a writer that commits after the download read);
// a cache that is missing, damaged, another station's or older than the
// deleted keys the server keeps gets a whole download; the login's worker
// merges instead of replacing. Real server, real cache files.

#include "apppath.h"
#include "d_jb_base_getbase.h"
#include "decimal.h"
#include "localcache.h"
#include "loginvalues.h"
#include "rawsqlite.h"
#include "recordset.h"
#include "serverlink.h"
#include "t_companythread.h"
#include "testrows.h"
#include "testserver.h"
#include "workerthread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ok = QStringLiteral("1");

// --- Looking into a file without the code under test ------------------------

// Rows as "type:value|…" lines, so a difference shows in the failure.
QStringList lines(const QList<QVariantList>& rows)
{
    QStringList out;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : QString::fromLatin1(v.metaType().name()) + QLatin1Char(':') + v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList file_columns(const QString& path)
{
    return lines(raw_rows(path, QStringLiteral("SELECT position, name, kind, size, scale FROM cache_columns "
                                               "ORDER BY position")));
}

QStringList file_rows(const QString& path)
{
    return lines(raw_rows(path, QStringLiteral("SELECT * FROM cache_rows ORDER BY rowid")));
}

// The codes of the rows (column clno), in file order.
QStringList file_codes(const QString& path)
{
    const QStringList names = lines(raw_rows(path, QStringLiteral("SELECT name FROM cache_columns ORDER BY position")));
    const qsizetype at = names.indexOf(QStringLiteral("QString:clno"));
    if (at < 0)
        return {};
    QStringList codes;
    for (const QVariantList& row :
         raw_rows(path, QStringLiteral("SELECT c%1 FROM cache_rows ORDER BY rowid").arg(at)))
        codes << row.value(0).toString();
    return codes;
}

// An application folder with its datas folder.
struct Folder {
    QTemporaryDir dir;
    Folder() { QDir(dir.path()).mkdir(QStringLiteral("datas")); }
    QString datas() const { return dir.path() + QStringLiteral("/datas"); }
    QString cust() const { return datas() + QStringLiteral("/cust.cache"); }
};

bool same_fields(const QList<FieldDef>& a, const QList<FieldDef>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].size != b[i].size || a[i].scale != b[i].scale)
            return false;
    }
    return true;
}

QString mode_name(Tjb_base_getbase::Fetched::Mode mode)
{
    switch (mode) {
    case Tjb_base_getbase::Fetched::Mode::full: return QStringLiteral("full");
    case Tjb_base_getbase::Fetched::Mode::delta: return QStringLiteral("delta");
    case Tjb_base_getbase::Fetched::Mode::none: return QStringLiteral("none");
    }
    return {};
}

// A station's downloader of the customers.
struct Station {
    ServerLink link;
    Tjb_base_getbase getbase;

    Station(const TestDatabase& db, const QString& loc_code, const QString& stattype = QStringLiteral("0"))
        : link(QStringLiteral("tst.delta.") + loc_code)
    {
        link.configure(db.spec());
        getbase.isnetwork_stano = true;
        getbase.stattype = stattype;
        getbase.comnetwork = QStringLiteral("na");
        getbase.loc_code = loc_code;
        getbase.operator_ = QStringLiteral("CLK");
    }

    // Fetches the customers as the login does and writes them; the mode the
    // server chose ("" when the fetch failed).
    QString customers(const Folder& folder, QString* answer = nullptr)
    {
        std::vector<Tjb_base_getbase::Fetched> fetched;
        DbError error;
        if (!getbase.fetch_all(folder.datas(), {{9, QStringLiteral("cust")}}, &fetched, &error)
            || fetched.size() != 1) {
            qWarning() << "fetch:" << error.text;
            return {};
        }
        const Tjb_base_getbase::Fetched& f = fetched.front();
        if (f.mode == Tjb_base_getbase::Fetched::Mode::delta) {
            // The delta's columns must be the file's, or the merge quietly
            // becomes a whole download.
            RecordSet file;
            if (read_cache_file(folder.cust(), &file) && !same_fields(file.fields(), f.rows.fields()))
                return QStringLiteral("delta with other columns");
        }
        const QString stored = getbase.store(folder.datas(), QStringLiteral("cust"), f);
        if (answer)
            *answer = stored;
        if (stored != ok)
            qWarning() << "store:" << stored;
        return mode_name(f.mode);
    }
};

// Customers whose codes sort differently by UTF-16 units, by code point and
// by the database's own collation: a character beyond the basic plane, a
// full-width letter, small and capital letters, Chinese.
const char* extra_customers = R"sql(
INSERT INTO cust (clno, cname, loc_code, balance, balance1, susp_date) VALUES
    ('a1', '小寫', 'NA0', 1.50, 0, '2030-01-02 03:04:05'),
    ('B2', '大寫', 'NA0', 0, 2.25, NULL),
    ('中1', '中文', 'na0', 0, 0, NULL),
    ('𠀀1', '擴展', 'NA0', 0, 0, NULL),
    ('ｚ1', '全形', 'NA0', 0, 0, NULL),
    ('NB9', '乙站', 'NB0', 0, 0, NULL)
)sql";

bool seed(const TestDatabase& db)
{
    return db.exec(QString::fromUtf8(extra_customers));
}

// Watermarks are the oldest transaction running anywhere in the cluster:
// waits until every transaction as old as a truncation or a pruning of
// deleted keys has ended (other tests run beside this one), so that the next
// download's watermark is past the horizon.
bool wait_until_xmin_past(const TestDatabase& db, const QString& stamps)
{
    const QString check = QStringLiteral(
        "DO $$ BEGIN IF EXISTS (SELECT 1 FROM (%1) s(x) WHERE s.x >= pg_snapshot_xmin(pg_current_snapshot())) "
        "THEN RAISE EXCEPTION 'not yet'; END IF; END $$").arg(stamps);
    QElapsedTimer waited;
    waited.start();
    while (!db.exec(check)) {
        if (waited.elapsed() > 60000)
            return false;
        QTest::qWait(50);
    }
    return true;
}

bool wait_past_horizon(const TestDatabase& db)
{
    return wait_until_xmin_past(db, QStringLiteral("SELECT h.pruned_xid FROM master_deleted_horizon h"));
}

// Until every row written so far is older than any download's watermark, so
// that no download sends them again.
bool wait_settled(const TestDatabase& db)
{
    return db.exec(QStringLiteral("CREATE TABLE settled AS SELECT pg_current_xact_id() AS x"))
        && wait_until_xmin_past(db, QStringLiteral("SELECT x FROM settled"));
}

// Stands in for the login dialog: answers the worker's waits, ends at 23.
class LoginWindow : public QObject {
public:
    QEventLoop loop;
    QList<int> failures;
    tcompanythread* worker = nullptr;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != ThreadMessageEvent::event_type())
            return;
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        switch (m->wparam()) {
        case tcompanythread::download_failed:
        case tcompanythread::no_company:
        case tcompanythread::newer_version:
            failures << int(m->lparam());
            worker->resume();
            break;
        case tcompanythread::finished:
            loop.quit();
            break;
        default:
            break;
        }
    }
};

}  // namespace

class tst_masterdelta : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
    }

    // ----------------------------------------------- the file's stamp, merging

    void stamp_is_kept_with_the_rows_and_only_there()
    {
        Folder f;
        RowSet rows;
        rows.set_fields({field("clno", FieldKind::Text, 20), field("n", FieldKind::Integer)});
        rows.append_row({"A", 1});
        const CacheStamp stamp{QStringLiteral("1.2:345"), QStringLiteral("kind=9;x"), QStringLiteral("clno")};
        QString error;
        QVERIFY2(write_cache_file(f.cust(), rows, &stamp, &error), qPrintable(error));
        CacheStamp read;
        QVERIFY(read_cache_stamp(f.cust(), &read));
        QCOMPARE(read.watermark, stamp.watermark);
        QCOMPARE(read.source, stamp.source);
        QCOMPARE(read.key_field, stamp.key_field);
        // Still an ordinary cache file for every reader.
        RecordSet set;
        QVERIFY(read_cache_file(f.cust(), &set));
        QCOMPARE(set.record_count(), 1);

        // Rewritten without a stamp (the plain download): none left.
        QVERIFY(write_cache_file(f.cust(), rows, &error));
        QVERIFY(!read_cache_stamp(f.cust(), &read));
        // Missing, foreign, another version.
        QVERIFY(!read_cache_stamp(f.datas() + QStringLiteral("/none.cache"), &read));
        QVERIFY(write_cache_file(f.cust(), rows, &stamp, &error));
        QVERIFY(raw_exec(f.cust(), QStringLiteral("UPDATE kestrova_cache SET version = 99")));
        QVERIFY(!read_cache_stamp(f.cust(), &read));
        QVERIFY(raw_exec(f.cust(), QStringLiteral("DROP TABLE kestrova_cache")));
        QVERIFY(!read_cache_stamp(f.cust(), &read));
    }

    void code_point_order_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("capital before small") << "B" << "a";
        QTest::newRow("prefix first") << "A" << "A1";
        QTest::newRow("ASCII before Chinese") << "z" << QStringLiteral("中");
        // By UTF-16 units the surrogate (0xD840) would come first.
        QTest::newRow("full-width before beyond the basic plane") << QStringLiteral("ｚ") << QStringLiteral("𠀀");
        QTest::newRow("private use before beyond the basic plane") << QStringLiteral("\uE000") << QStringLiteral("𐀀");
    }

    void code_point_order()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QVERIFY(code_point_less(lower, higher));
        QVERIFY(!code_point_less(higher, lower));
        QVERIFY(!code_point_less(lower, lower));
        // The byte order of UTF-8, which the server's COLLATE "C" uses.
        QVERIFY(lower.toUtf8() < higher.toUtf8());
    }

    void merge_refuses_what_it_cannot_merge_data()
    {
        QTest::addColumn<QString>("key_field");
        QTest::addColumn<bool>("other_columns");
        QTest::addColumn<bool>("file_missing");
        QTest::newRow("no such key column") << "code" << false << false;
        QTest::newRow("key column not a text") << "n" << false << false;
        QTest::newRow("the server's columns changed") << "clno" << true << false;
        QTest::newRow("file missing") << "clno" << false << true;
    }

    void merge_refuses_what_it_cannot_merge()
    {
        QFETCH(QString, key_field);
        QFETCH(bool, other_columns);
        QFETCH(bool, file_missing);
        Folder f;
        RowSet rows;
        rows.set_fields({field("clno", FieldKind::Text, 20), field("n", FieldKind::Integer)});
        rows.append_row({"A", 1});
        rows.append_row({"C", 3});
        const CacheStamp stamp{QStringLiteral("w"), QStringLiteral("s"), QStringLiteral("clno")};
        if (!file_missing)
            QVERIFY(write_cache_file(f.cust(), rows, &stamp, nullptr));
        const QStringList before = file_missing ? QStringList() : file_rows(f.cust());

        RowSet changed;
        QList<FieldDef> fields{field("clno", FieldKind::Text, 20), field("n", FieldKind::Integer)};
        if (other_columns)
            fields[1].kind = FieldKind::Decimal;
        changed.set_fields(fields);
        changed.append_row({"B", 2});
        QString error;
        QVERIFY(!merge_cache_file(f.cust(), changed, {QStringLiteral("A")},
                                  CacheStamp{QStringLiteral("w2"), QStringLiteral("s"), key_field}, &error));
        QVERIFY(!error.isEmpty());
        if (!file_missing) {
            QCOMPARE(file_rows(f.cust()), before);
            CacheStamp kept;
            QVERIFY(read_cache_stamp(f.cust(), &kept));
            QCOMPARE(kept.watermark, QStringLiteral("w"));
        }
        QCOMPARE(QDir(f.datas()).entryList(QDir::Files | QDir::Hidden).size(), file_missing ? 0 : 1);
    }

    // A few changes are written into the file itself (the same file, not a
    // new one renamed over it), in key order; many, or a file without room
    // between its rows (one written before rows were spaced), rewrite it,
    // and both give the same rows.
    void merge_updates_in_place_when_it_can_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("unspaced");  // rowids 1..n, no room between
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("in_place");
        QTest::newRow("a few changes") << 1000 << false << 3 << true;
        QTest::newRow("a new row before, between and after every one") << 200 << false << 40 << true;
        QTest::newRow("a row between rows without room") << 1000 << true << 3 << false;
        QTest::newRow("changes as many as the rows") << 200 << false << 200 << false;
    }

    void merge_updates_in_place_when_it_can()
    {
        QFETCH(int, rows);
        QFETCH(bool, unspaced);
        QFETCH(int, added);
        QFETCH(bool, in_place);
        Folder f;
        const QList<FieldDef> fields{field("clno", FieldKind::Text, 20), field("n", FieldKind::Integer),
                                     field("amount", FieldKind::Decimal, 12, 2)};
        // Codes K0000, K0002, ... leave room for the odd ones between them.
        RowSet whole;
        whole.set_fields(fields);
        for (int i = 0; i < rows; ++i)
            whole.append_row({QStringLiteral("K%1").arg(2 * i, 4, 10, QLatin1Char('0')), i, dec("1.25")});
        const CacheStamp stamp{QStringLiteral("w1"), QStringLiteral("s"), QStringLiteral("clno")};
        QVERIFY(write_cache_file(f.cust(), whole, &stamp, nullptr));
        if (unspaced)
            QVERIFY(raw_exec(f.cust(), QStringLiteral("UPDATE cache_rows SET rowid = rowid / 4294967296")));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(f.cust()).constData(), &before), 0);

        // Changed: K0002 and K0004; deleted: K0006 and a key not there;
        // added: before the first, odd codes between, after the last.
        RowSet changed;
        changed.set_fields(fields);
        changed.append_row({QStringLiteral("A"), -1, dec("0.01")});
        changed.append_row({QStringLiteral("K0002"), 100, dec("2.50")});
        changed.append_row({QStringLiteral("K0004"), 101, QVariant()});
        for (int i = 0; i < added - 2; ++i)
            changed.append_row({QStringLiteral("K%1").arg(2 * (i * rows / added) + 1, 4, 10, QLatin1Char('0')), 7,
                                dec("3.00")});
        changed.append_row({QStringLiteral("Z"), 9, dec("9.99")});
        const QStringList deleted{QStringLiteral("K0006"), QStringLiteral("NONE")};
        const CacheStamp next{QStringLiteral("w2"), QStringLiteral("s"), QStringLiteral("clno")};
        QString error;
        QVERIFY2(merge_cache_file(f.cust(), changed, deleted, next, &error), qPrintable(error));

        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(f.cust()).constData(), &after), 0);
        QCOMPARE(after.st_ino == before.st_ino, in_place);
        QCOMPARE(QDir(f.datas()).entryList(QDir::Files | QDir::Hidden), QStringList{"cust.cache"});

        // The same rows as the whole set written at once.
        QMap<QString, QVariantList> expected;
        for (const QVariantList& row : whole.rows())
            expected.insert(row.at(0).toString(), row);
        expected.remove(QStringLiteral("K0006"));
        for (const QVariantList& row : changed.rows())
            expected.insert(row.at(0).toString(), row);
        QStringList keys = expected.keys();
        std::sort(keys.begin(), keys.end(), code_point_less);
        RowSet merged;
        merged.set_fields(fields);
        for (const QString& k : keys)
            merged.append_row(expected.value(k));
        Folder fresh;
        QVERIFY(write_cache_file(fresh.cust(), merged, &next, nullptr));
        QCOMPARE(file_rows(f.cust()), file_rows(fresh.cust()));
        CacheStamp read;
        QVERIFY(read_cache_stamp(f.cust(), &read));
        QCOMPARE(read.watermark, QStringLiteral("w2"));
        RecordSet set;
        QVERIFY(read_cache_file(f.cust(), &set));
        QCOMPARE(set.record_count(), keys.size());

        // The merged file takes the next changes in place again.
        RowSet again;
        again.set_fields(fields);
        again.append_row({QStringLiteral("K0001A"), 1, dec("1.00")});
        QVERIFY(merge_cache_file(f.cust(), again, {}, CacheStamp{QStringLiteral("w3"), QStringLiteral("s"),
                                                                  QStringLiteral("clno")}, &error));
        struct stat third {};
        QCOMPARE(::stat(QFile::encodeName(f.cust()).constData(), &third), 0);
        QCOMPARE(third.st_ino, after.st_ino);
        QStringList codes = file_codes(f.cust());
        QVERIFY(codes.contains(QStringLiteral("K0001A")));
        QStringList sorted = codes;
        std::sort(sorted.begin(), sorted.end(), code_point_less);
        QCOMPARE(codes, sorted);
    }

    // An update in place killed before it commits, after it has written
    // pages of the file: the next reader finds the file as it was before,
    // with its old stamp (so the next download asks again for the same
    // changes), never half updated; a whole download then replaces it.
    void update_killed_midway_leaves_the_old_file()
    {
        Folder f;
        const QList<FieldDef> fields{field("clno", FieldKind::Text, 20), field("cname", FieldKind::Text, 60)};
        RowSet whole;
        whole.set_fields(fields);
        for (int i = 0; i < 3000; ++i)
            whole.append_row({QStringLiteral("K%1").arg(2 * i, 5, 10, QLatin1Char('0')), QStringLiteral("客戶%1").arg(i)});
        const CacheStamp stamp{QStringLiteral("w1"), QStringLiteral("s"), QStringLiteral("clno")};
        QVERIFY(write_cache_file(f.cust(), whole, &stamp, nullptr));
        const QStringList before = file_rows(f.cust());
        QFile plain(f.cust());
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray bytes_before = plain.readAll();
        plain.close();

        RowSet changed;
        changed.set_fields(fields);
        changed.append_row({QStringLiteral("K00002"), QStringLiteral("改名")});
        changed.append_row({QStringLiteral("K00003"), QStringLiteral("新客戶")});
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            set_cache_update_interrupt([](const QSqlDatabase& db) {
                // Pages go to the file before the commit once the cache is
                // too small to hold them; then the process dies.
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA cache_size=1"));
                q.exec(QStringLiteral("UPDATE cache_rows SET c1 = 'HALF'"));
                ::_exit(9);
            });
            merge_cache_file(f.cust(), changed, {QStringLiteral("K00004")},
                             CacheStamp{QStringLiteral("w2"), QStringLiteral("s"), QStringLiteral("clno")});
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 9);
        // Cut off with the file's pages changed and the journal beside it.
        QVERIFY(QFileInfo::exists(f.cust() + QStringLiteral("-journal")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QVERIFY(plain.readAll() != bytes_before);
        plain.close();

        CacheStamp read;
        QVERIFY(read_cache_stamp(f.cust(), &read));
        QCOMPARE(read.watermark, QStringLiteral("w1"));
        RecordSet set;
        QString error;
        QVERIFY2(read_cache_file(f.cust(), &set, &error), qPrintable(error));
        QCOMPARE(set.record_count(), 3000);
        QCOMPARE(file_rows(f.cust()), before);
        QVERIFY(!QFileInfo::exists(f.cust() + QStringLiteral("-journal")));

        // The same changes again: now they are in.
        QVERIFY(merge_cache_file(f.cust(), changed, {QStringLiteral("K00004")},
                                 CacheStamp{QStringLiteral("w2"), QStringLiteral("s"), QStringLiteral("clno")}, &error));
        QVERIFY(read_cache_file(f.cust(), &set));
        QCOMPARE(set.record_count(), 3000);
        QVERIFY(set.locate(QStringLiteral("clno"), QStringLiteral("K00003")));
        QCOMPARE(set.field(QStringLiteral("cname")).toString(), QStringLiteral("新客戶"));
    }

    // A whole download over a file whose update was cut off: the old file's
    // journal is never played back into the new one.
    void whole_write_over_a_cut_off_update()
    {
        Folder f;
        RowSet rows;
        rows.set_fields({field("clno", FieldKind::Text, 20), field("n", FieldKind::Integer)});
        for (int i = 0; i < 2000; ++i)
            rows.append_row({QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), i});
        const CacheStamp stamp{QStringLiteral("w1"), QStringLiteral("s"), QStringLiteral("clno")};
        QVERIFY(write_cache_file(f.cust(), rows, &stamp, nullptr));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            set_cache_update_interrupt([](const QSqlDatabase& db) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA cache_size=1"));
                q.exec(QStringLiteral("UPDATE cache_rows SET c1 = -1"));
                ::_exit(9);
            });
            RowSet one;
            one.set_fields(rows.fields());
            one.append_row({QStringLiteral("K00001"), 100});
            merge_cache_file(f.cust(), one, {}, stamp);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(QFileInfo::exists(f.cust() + QStringLiteral("-journal")));

        RowSet other;
        other.set_fields(rows.fields());
        other.append_row({QStringLiteral("NEW"), 1});
        QString error;
        QVERIFY2(write_cache_file(f.cust(), other, &stamp, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(f.cust() + QStringLiteral("-journal")));
        RecordSet set;
        QVERIFY2(read_cache_file(f.cust(), &set, &error), qPrintable(error));
        QCOMPARE(set.record_count(), 1);
        QCOMPARE(set.field(QStringLiteral("clno")).toString(), QStringLiteral("NEW"));
    }

    // ------------------------------------------ delta equals a whole download

    void delta_equals_whole_download_data()
    {
        QTest::addColumn<QStringList>("changes");  // statements, each its own transaction
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("nothing changed") << QStringList{} << QStringList{"CA1", "a1"} << QStringList{};
        QTest::newRow("insert")
            << QStringList{"INSERT INTO cust (clno, cname, loc_code) VALUES ('CA5', '新客戶', 'NA0'), "
                           "('𠀁2', '擴展二', 'NA0'), ('A0', '前面', 'NA0')"}
            << QStringList{"CA5", "𠀁2", "A0"} << QStringList{};
        QTest::newRow("update")
            << QStringList{"UPDATE cust SET cname = '改名', balance1 = 12.34, susp_date = NULL WHERE clno = 'a1'"}
            << QStringList{"a1"} << QStringList{};
        QTest::newRow("delete") << QStringList{"DELETE FROM cust WHERE clno IN ('CA1', '𠀀1')"} << QStringList{"a1"}
                                << QStringList{"CA1", "𠀀1"};
        QTest::newRow("delete and add again under the same key")
            << QStringList{"DELETE FROM cust WHERE clno = 'CA1'",
                           "INSERT INTO cust (clno, cname, loc_code) VALUES ('CA1', '重建', 'NA0')"}
            << QStringList{"CA1"} << QStringList{};
        QTest::newRow("add and delete again")
            << QStringList{"INSERT INTO cust (clno, cname, loc_code) VALUES ('TMP', '暫時', 'NA0')",
                           "DELETE FROM cust WHERE clno = 'TMP'"}
            << QStringList{} << QStringList{"TMP"};
        QTest::newRow("key changed") << QStringList{"UPDATE cust SET clno = 'CA1X' WHERE clno = 'CA1'"}
                                     << QStringList{"CA1X"} << QStringList{"CA1"};
        QTest::newRow("key changed in case only") << QStringList{"UPDATE cust SET clno = 'A1' WHERE clno = 'a1'"}
                                                  << QStringList{"A1"} << QStringList{"a1"};
        QTest::newRow("keys swapped")
            << QStringList{"UPDATE cust SET clno = 'SWAP' WHERE clno = 'a1'",
                           "UPDATE cust SET clno = 'a1' WHERE clno = 'B2'",
                           "UPDATE cust SET clno = 'B2' WHERE clno = 'SWAP'"}
            << QStringList{"a1", "B2"} << QStringList{"SWAP"};
        QTest::newRow("a row leaves the station") << QStringList{"UPDATE cust SET loc_code = 'NB0' WHERE clno = 'CA1'"}
                                                  << QStringList{} << QStringList{"CA1"};
        QTest::newRow("a row enters the station")
            << QStringList{"UPDATE cust SET loc_code = 'NA0' WHERE clno = 'CB1'"} << QStringList{"CB1"}
            << QStringList{};
        QTest::newRow("a row leaves and comes back")
            << QStringList{"UPDATE cust SET loc_code = 'NB0' WHERE clno = 'CA1'",
                           "UPDATE cust SET loc_code = 'NA0', cname = '回來' WHERE clno = 'CA1'"}
            << QStringList{"CA1"} << QStringList{};
        QTest::newRow("the station's code in other letters stays")
            << QStringList{"UPDATE cust SET loc_code = 'na0' WHERE clno = 'CA1'"} << QStringList{"CA1"}
            << QStringList{};
        QTest::newRow("another station's rows change")
            << QStringList{"UPDATE cust SET cname = '乙改' WHERE loc_code = 'NB0'",
                           "DELETE FROM cust WHERE clno = 'NB9'"}
            << QStringList{"CA1"} << QStringList{"CB1", "NB9"};
        QTest::newRow("many changes at once")
            << QStringList{"INSERT INTO cust (clno, cname, loc_code) SELECT 'G' || g, '批' || g, 'NA0' "
                           "FROM generate_series(1, 300) g",
                           "DELETE FROM cust WHERE clno IN ('G7', 'G70', 'a1')",
                           "UPDATE cust SET cname = '批改' WHERE clno LIKE 'G1%'"}
            << QStringList{"G1", "G300", "G99"} << QStringList{"G7", "G70", "a1"};
    }

    void delta_equals_whole_download()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(seed(db));
        Station station(db, QStringLiteral("NA0"));
        QCOMPARE(station.getbase.connect(station.link), ok);
        QVERIFY(station.getbase.has_changes());

        Folder kept;
        QCOMPARE(station.customers(kept), QStringLiteral("full"));
        for (const QString& sql : changes) {
            QString error;
            QVERIFY2(db.exec(sql, &error), qPrintable(error));
        }
        QCOMPARE(station.customers(kept), QStringLiteral("delta"));

        Folder fresh;
        QCOMPARE(station.customers(fresh), QStringLiteral("full"));
        QCOMPARE(file_columns(kept.cust()), file_columns(fresh.cust()));
        QCOMPARE(file_rows(kept.cust()), file_rows(fresh.cust()));
        const QStringList codes = file_codes(kept.cust());
        for (const QString& code : present)
            QVERIFY2(codes.contains(code), qPrintable(code));
        for (const QString& code : absent)
            QVERIFY2(!codes.contains(code), qPrintable(code));
        // The server's order is the one a merge keeps.
        QStringList sorted = codes;
        std::sort(sorted.begin(), sorted.end(), code_point_less);
        QCOMPARE(codes, sorted);

        // And the next day's delta goes on from the merged file.
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET cname = '次日' WHERE upper(loc_code) = 'NA0'")));
        QCOMPARE(station.customers(kept), QStringLiteral("delta"));
        QCOMPARE(station.customers(fresh), QStringLiteral("delta"));
        QCOMPARE(file_rows(kept.cust()), file_rows(fresh.cust()));
    }

    // A writer's transaction that took its place before the download read and
    // commits after it: its row is not in this delta, and must be in the next.
    void writer_committing_after_the_download_is_caught_next_time()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(seed(db));
        Station station(db, QStringLiteral("NA0"));
        QCOMPARE(station.getbase.connect(station.link), ok);
        Folder kept;
        QCOMPARE(station.customers(kept), QStringLiteral("full"));

        // A later writer commits first: a sequence would hand the station a
        // mark past the earlier writer's.
        QSqlDatabase early = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tst.delta.early"));
        {
            DbError error;
            QVERIFY2(ServerLink::open(early, db.superuser_spec(), &error), qPrintable(error.text));
            QSqlQuery q(early);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("UPDATE cust SET cname = '慢寫' WHERE clno = 'a1'")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO cust (clno, cname, loc_code) VALUES ('SLOW', '慢', 'NA0')")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM cust WHERE clno = 'B2'")));
            QVERIFY(db.exec(QStringLiteral("UPDATE cust SET cname = '快寫' WHERE clno = 'CA1'")));

            QCOMPARE(station.customers(kept), QStringLiteral("delta"));
            const QStringList codes = file_codes(kept.cust());
            QVERIFY(!codes.contains(QStringLiteral("SLOW")));
            QVERIFY(codes.contains(QStringLiteral("B2")));
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        early.close();
        early = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tst.delta.early"));

        QCOMPARE(station.customers(kept), QStringLiteral("delta"));
        Folder fresh;
        QCOMPARE(station.customers(fresh), QStringLiteral("full"));
        QCOMPARE(file_rows(kept.cust()), file_rows(fresh.cust()));
        QVERIFY(file_codes(kept.cust()).contains(QStringLiteral("SLOW")));
        QVERIFY(!file_codes(kept.cust()).contains(QStringLiteral("B2")));
    }

    // ------------------------------------------------- whole downloads instead

    void whole_download_when_the_cache_cannot_serve_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("mode");  // the server's answer
        QTest::newRow("file missing") << "remove" << "full";
        QTest::newRow("not a database") << "garbage" << "full";
        QTest::newRow("rows damaged, stamp readable") << "rows" << "delta";
        QTest::newRow("older file without a stamp") << "unstamped" << "full";
        QTest::newRow("another station's file") << "station" << "full";
        QTest::newRow("another station type's file") << "stattype" << "full";
        QTest::newRow("another database's watermark") << "database" << "full";
        QTest::newRow("watermark from the future") << "future" << "full";
        QTest::newRow("watermark not a number") << "nonsense" << "full";
        QTest::newRow("deleted keys pruned past the watermark") << "pruned" << "full";
        QTest::newRow("table truncated") << "truncated" << "full";
        QTest::newRow("deleted keys pruned, watermark newer") << "pruned-before" << "delta";
    }

    void whole_download_when_the_cache_cannot_serve()
    {
        QFETCH(QString, damage);
        QFETCH(QString, mode);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(seed(db));
        Station station(db, QStringLiteral("NA0"));
        QCOMPARE(station.getbase.connect(station.link), ok);
        Folder kept;
        if (damage == QLatin1String("pruned-before")) {
            QVERIFY(db.exec(QStringLiteral("DELETE FROM cust WHERE clno = 'B2'")));
            QVERIFY(db.exec(QStringLiteral("UPDATE master_deleted SET deleted_at = now() - interval '61 days'")));
            QVERIFY(db.exec(QStringLiteral("SELECT kestrova_prune_master_deleted()")));
            QVERIFY(wait_past_horizon(db));
        }
        QCOMPARE(station.customers(kept), QStringLiteral("full"));
        // A change the cache lacks, so a kept file would differ.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM cust WHERE clno = 'a1'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET cname = '新名' WHERE clno = 'CA1'")));

        const QString path = kept.cust();
        auto stamp_watermark = [&](const QString& w) {
            return raw_exec(path, QStringLiteral("UPDATE cache_stamp SET watermark = '%1'").arg(w));
        };
        CacheStamp stamp;
        QVERIFY(read_cache_stamp(path, &stamp));
        const QString origin = stamp.watermark.section(QLatin1Char(':'), 0, 0);
        if (damage == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        } else if (damage == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
        } else if (damage == QLatin1String("rows")) {
            // The marker counts one row more than the file holds.
            QVERIFY(raw_exec(path, QStringLiteral("DELETE FROM cache_rows WHERE rowid = (SELECT min(rowid) FROM cache_rows)")));
        } else if (damage == QLatin1String("unstamped")) {
            QVERIFY(raw_exec(path, QStringLiteral("DROP TABLE cache_stamp")));
        } else if (damage == QLatin1String("station")) {
            station.getbase.loc_code = QStringLiteral("NB0");
        } else if (damage == QLatin1String("stattype")) {
            station.getbase.stattype = QStringLiteral("2");
        } else if (damage == QLatin1String("database")) {
            QVERIFY(stamp_watermark(QStringLiteral("1.1:") + stamp.watermark.section(QLatin1Char(':'), 1)));
        } else if (damage == QLatin1String("future")) {
            QVERIFY(stamp_watermark(origin + QStringLiteral(":9000000000000")));
        } else if (damage == QLatin1String("nonsense")) {
            QVERIFY(stamp_watermark(origin + QStringLiteral(":1; DROP TABLE cust")));
        } else if (damage == QLatin1String("pruned")) {
            QVERIFY(db.exec(QStringLiteral("UPDATE master_deleted SET deleted_at = now() - interval '61 days'")));
            // The deletions of the last 60 days stay.
            QVERIFY(db.exec(QStringLiteral("INSERT INTO cust (clno, cname, loc_code) VALUES ('KEEP', '留', 'NA9')")));
            QVERIFY(db.exec(QStringLiteral("DELETE FROM cust WHERE clno = 'KEEP'")));
            QVERIFY(db.exec(QStringLiteral("SELECT kestrova_prune_master_deleted()")));
            QString error;
            QVERIFY(db.exec(QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM master_deleted) <> 1 THEN "
                                           "RAISE EXCEPTION 'pruned %', (SELECT count(*) FROM master_deleted); "
                                           "END IF; END $$"),
                            &error));
        } else if (damage == QLatin1String("truncated")) {
            QVERIFY(db.exec(QStringLiteral("TRUNCATE cust")));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO cust (clno, cname, loc_code) VALUES ('T1', '新', 'NA0')")));
        }

        QString answer;
        QCOMPARE(station.customers(kept, &answer), mode);
        QCOMPARE(answer, ok);
        Folder fresh;
        QCOMPARE(station.customers(fresh), QStringLiteral("full"));
        QCOMPARE(file_columns(kept.cust()), file_columns(fresh.cust()));
        QCOMPARE(file_rows(kept.cust()), file_rows(fresh.cust()));
        QVERIFY(!file_codes(kept.cust()).contains(QStringLiteral("a1")));
        // Stamped again: the next download is a delta; after a truncation or
        // a prune, once the download's watermark is past it (other
        // transactions of the cluster can hold the watermark back).
        if (damage == QLatin1String("truncated") || damage == QLatin1String("pruned")) {
            QVERIFY(wait_past_horizon(db));
            QVERIFY(!station.customers(kept).isEmpty());
        }
        QCOMPARE(station.customers(kept), QStringLiteral("delta"));
    }

    void kinds_without_delta_stay_whole_in_the_same_request()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Station station(db, QStringLiteral("NA0"));
        QCOMPARE(station.getbase.connect(station.link), ok);
        Folder f;
        const QList<Tjb_base_getbase::Kind> kinds{{4, QStringLiteral("stat")}, {9, QStringLiteral("cust")},
                                                  {99, QStringLiteral("nothing")}, {6, QStringLiteral("[currency]")}};
        for (int round = 0; round < 2; ++round) {
            std::vector<Tjb_base_getbase::Fetched> fetched;
            DbError error;
            QVERIFY2(station.getbase.fetch_all(f.datas(), kinds, &fetched, &error), qPrintable(error.text));
            QCOMPARE(int(fetched.size()), 4);
            QCOMPARE(mode_name(fetched[0].mode), QStringLiteral("full"));
            QVERIFY(fetched[0].watermark.isEmpty());
            QCOMPARE(mode_name(fetched[1].mode), round == 0 ? QStringLiteral("full") : QStringLiteral("delta"));
            QCOMPARE(mode_name(fetched[2].mode), QStringLiteral("none"));
            QCOMPARE(mode_name(fetched[3].mode), QStringLiteral("full"));
            for (int i : {0, 1, 3})
                QCOMPARE(station.getbase.store(f.datas(), kinds.at(i).table, fetched[size_t(i)]), ok);
            // A kind the server does not know is a failed download, no file.
            QVERIFY(station.getbase.store(f.datas(), kinds.at(2).table, fetched[2]) != ok);
        }
        CacheStamp stamp;
        QVERIFY(!read_cache_stamp(f.datas() + QStringLiteral("/stat.cache"), &stamp));
        QVERIFY(QFile::exists(f.datas() + QStringLiteral("/stat_cw.cache")));
        QVERIFY(!QFile::exists(f.datas() + QStringLiteral("/nothing.cache")));
        // The same rows as the plain download of the quote window.
        Folder plain;
        QCOMPARE(station.getbase.download(plain.datas(), 9, QStringLiteral("cust")), ok);
        QCOMPARE(file_rows(plain.cust()), file_rows(f.cust()));
        QVERIFY(!read_cache_stamp(plain.cust(), &stamp));
    }

    // ---------------------------------------------------------- the login

    // The worker merges: a row that did not change on the server keeps what
    // the file had, and a changed one comes in.
    void login_worker_downloads_only_the_changes()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(seed(db));
        // Rows written while other transactions of the cluster run come
        // again in the next delta (sound, but the marked row below would
        // then be overwritten).
        QVERIFY(wait_settled(db));
        Folder folder;
        set_app_dir(folder.dir.path());
        ServerLink link(QStringLiteral("tst.delta.login"));
        link.configure(db.spec());
        auto run_login = [&]() {
            reset_login_values();
            login().login_online = true;
            login().login_ok = true;
            login().login_userid = QStringLiteral("CLK");
            login().login_station_code = QStringLiteral("NA0");
            login().login_station_type = QStringLiteral("0");
            login().login_isnetwork = true;
            LoginWindow window;
            tcompanythread worker(&window, link, QStringLiteral("na"), true);
            window.worker = &worker;
            QTimer::singleShot(60000, &window.loop, &QEventLoop::quit);
            window.loop.exec();
            return window.failures;
        };
        QCOMPARE(run_login(), QList<int>{});
        QVERIFY(file_codes(folder.cust()).contains(QStringLiteral("CA1")));
        CacheStamp first;
        QVERIFY(read_cache_stamp(folder.cust(), &first));

        // Marked locally: a whole download would overwrite it.
        const QStringList names = lines(raw_rows(folder.cust(), QStringLiteral("SELECT name FROM cache_columns "
                                                                               "ORDER BY position")));
        const qsizetype cname = names.indexOf(QStringLiteral("QString:cname"));
        const qsizetype clno = names.indexOf(QStringLiteral("QString:clno"));
        QVERIFY(cname >= 0 && clno >= 0);
        QVERIFY(raw_exec(folder.cust(), QStringLiteral("UPDATE cache_rows SET c%1 = 'LOCAL' WHERE c%2 = 'B2'")
                                            .arg(cname)
                                            .arg(clno)));
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET cname = '新名' WHERE clno = 'CA1'")));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM cust WHERE clno = 'a1'")));

        QCOMPARE(run_login(), QList<int>{});
        RecordSet cust;
        QVERIFY(read_cache_file(folder.cust(), &cust));
        QVERIFY(cust.locate(QStringLiteral("clno"), QStringLiteral("B2")));
        QCOMPARE(cust.field(QStringLiteral("cname")).toString(), QStringLiteral("LOCAL"));
        QVERIFY(cust.locate(QStringLiteral("clno"), QStringLiteral("CA1")));
        QCOMPARE(cust.field(QStringLiteral("cname")).toString(), QStringLiteral("新名"));
        QVERIFY(!cust.locate(QStringLiteral("clno"), QStringLiteral("a1")));
        // Stamped again for the next day (the watermark itself may stay
        // where it was while another transaction of the cluster runs).
        CacheStamp second;
        QVERIFY(read_cache_stamp(folder.cust(), &second));
        QVERIFY(!second.watermark.isEmpty());
        QCOMPARE(second.source, first.source);
    }
};

QTEST_GUILESS_MAIN(tst_masterdelta)
#include "tst_masterdelta.moc"

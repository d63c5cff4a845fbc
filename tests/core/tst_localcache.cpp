// The master-data cache files in a real application folder: what a file holds
// and how each kind is stored, refusal of damaged and foreign files, writes
// that fail without touching the old file, loading with the program's filter
// strings; and the download from the test cluster through the getbase
// procedure, on the GUI thread and on a worker with its own connection.

#include "apppath.h"
#include "appclock.h"
#include "d_jb_base_getbase.h"
#include "decimal.h"
#include "localcache.h"
#include "rawsqlite.h"
#include "recordset.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "testrows.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// --- Looking into a file without the code under test ------------------------

QByteArray file_bytes(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file. A before-and-after
    // comparison of bytes therefore can't prove by itself that the file still exists, which is why
    // the tests pair it with a look at the folder through entries().
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content and reports success only when write() took as many bytes as were
// given. An empty array passes as 0 == 0 and still leaves a file of length zero, which the "empty"
// damage case relies on.
bool put_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Hidden names are listed too, so a leftover temporary file shows up even if its name begins with
// a dot. The list is sorted by character code, and expected lists must be written in that order:
// "[currency].cache" before "stat.cache", because '[' comes before 's', and "stat.cache" before
// "stat_cw.cache", because '.' comes before '_'.
QStringList entries(const QString& dir)
{
    QStringList list = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::sort(list.begin(), list.end());
    return list;
}

// A value as "type:text", so kind and scale are compared, not only equality.
QString describe(const QVariant& v)
{
    // An invalid variant and a typed null both become NULL, so the null of a text, flag or decimal
    // column matches a plain QVariant(). An empty text is not null and goes on to give "QString:"
    // with nothing behind the colon.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    QString type = QString::fromLatin1(v.metaType().name());
    QString text;
    // Int and LongLong get one common name, because a literal such as 5 in an expected list is an
    // int while a value from a file may be 64 bits wide. Without this, equal numbers would differ
    // in their type part.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        type = QStringLiteral("integer");
        break;
    default:
        break;
    }
    // Each kind is written with enough detail to show a loss: a decimal with its scale, so 12.5
    // and 12.50 differ; times with milliseconds, so a dropped 750 is visible; bytes as hex;
    // doubles with 17 significant digits, enough to tell two different doubles apart, which is why
    // 0.1 appears as 0.10000000000000001.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        text = v.value<Decimal>().to_string();
    else if (v.metaType() == QMetaType::fromType<QDateTime>())
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    else if (v.metaType() == QMetaType::fromType<QTime>())
        text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    else if (v.metaType() == QMetaType::fromType<QByteArray>())
        text = QString::fromLatin1(v.toByteArray().toHex());
    else if (v.metaType() == QMetaType::fromType<double>())
        text = QString::number(v.toDouble(), 'g', 17);
    else
        text = v.toString();
    return type + QLatin1Char(':') + text;
}

QStringList column_texts(const RecordSet& set, const QString& field)
{
    QStringList list;
    for (int r = 0; r < set.record_count(); ++r)
        list << set.value(r, field).toString();
    return list;
}

// Stations as the stat file holds them: every kind the server sends, a
// duplicated column name (the alias in front) and a Chinese one.
RowSet stations()
{
    RowSet r;
    // The tests count on details of this table. The rows are not in stano order, so a reader that
    // sorted them would be noticed. Both stano columns hold equal values, so a lookup by name
    // gives the same text whichever it finds. Four rows have c2 NA2 and one NB2, n1 runs from 1 to
    // 5 for the sort test, and the three spellings of the name differ only in their quotes.
    r.set_fields({field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 30),
                  field("stattype", FieldKind::Text, 1), field("c2", FieldKind::Text, 20),
                  field("isnetwork", FieldKind::Boolean), field("ccc_charge", FieldKind::Decimal, 12, 2),
                  field("n1", FieldKind::Integer), field("update_date", FieldKind::DateTime),
                  field("stano", FieldKind::Text, 20), field("備註", FieldKind::Text, 200),
                  field("group", FieldKind::Text, 30), field("name", FieldKind::Text, 60),
                  field("isagent", FieldKind::Boolean)});
    const QDateTime at(QDate(2024, 5, 6), QTime(7, 8, 9));
    r.append_row({"NA2", "甲中心", "2", "NA2", true, dec("100.00"), 1, at, "NA2", "總部", "業務", "O'Brien", false});
    r.append_row({"NA0", "甲站", "0", "NA2", true, dec("-0.75"), 2, at, "NA0", QVariant(), "外務", "臺北", true});
    r.append_row({"NA1", "甲分撥", "1", "NA2", false, QVariant(), 3, QVariant(), "NA1", "", "外務", "O''Brien", true});
    r.append_row({"NA3", "甲代理", "3", "NA2", true, dec("5.00"), 4, at, "NA3", "代理", "業務", "臺北站", false});
    r.append_row({"NB2", "乙中心", "2", "NB2", true, dec("0.00"), 5, at, "NB2", "", "外務", "Obrien", false});
    return r;
}

// An application folder with its datas folder, made the program's.
struct AppFolder {
    // The folder is deleted when the AppFolder goes out of scope, but the application folder set
    // in the constructor is not put back. A test that works with cache names therefore needs an
    // application folder of its own, or it would look into one that is gone.
    QTemporaryDir dir;
    AppFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("datas"));
        set_app_dir(dir.path());
    }
    QString datas() const { return dir.path() + QStringLiteral("/datas"); }
    // Only builds the path, nothing is created. The name is taken literally, with its extension,
    // and does not go through the case-insensitive search of cache_file_path().
    QString file(const QString& name) const { return datas() + QLatin1Char('/') + name; }
};

// --- The fake getbase procedure of the download tests -----------------------

// Drops whatever getbase the template holds, then installs one with the same
// parameters that records each call and answers by kind.
const char* fake_getbase = R"sql(
DO $$
DECLARE f regprocedure;
BEGIN
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p WHERE p.proname = 'st_kestrova_getbase20060606' LOOP
        EXECUTE 'DROP FUNCTION ' || f::text;
    END LOOP;
END $$;
CREATE TABLE getbase_calls (kind integer, isnetwork boolean, stattype text, tablename text, comnetwork text,
                            loc_code text, operator text, backend integer);
CREATE FUNCTION st_kestrova_getbase20060606(OUT return_value integer, IN p_index integer, IN p_isnetwork boolean,
    IN p_stattype varchar, IN p_tablename varchar, IN p_comnetwork varchar, IN p_loc_code varchar,
    IN p_operator varchar, OUT rs1 refcursor)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO getbase_calls VALUES (p_index, p_isnetwork, p_stattype, p_tablename, p_comnetwork, p_loc_code,
                                      p_operator, pg_backend_pid());
    return_value := 0;
    IF p_index = 4 THEN
        OPEN rs1 FOR SELECT s.stano AS code, s.station AS name, s.stano, s.station, s.stattype, s.c2, s.isnetwork,
                            s.ccc_charge, s.n1, s.update_date
                     FROM stat s ORDER BY s.stano;
    ELSIF p_index = 6 THEN
        OPEN rs1 FOR SELECT 'RMB'::varchar(10) AS cur, '人民幣'::varchar(20) AS name;
    ELSIF p_index = 9 THEN
        OPEN rs1 FOR SELECT 'C' || lpad(g::text, 5, '0') AS stano, '客戶' || g AS station,
                            (g * 1.25)::numeric(12,2) AS balance, g * 0.5 AS free_scale, (g % 2 = 0) AS isagent
                     FROM generate_series(1, 3000) g ORDER BY g;
    ELSIF p_index = 28 THEN
        OPEN rs1 FOR SELECT 'P1'::varchar(20) AS stano WHERE false;
    ELSIF p_index = 99 THEN
        RAISE EXCEPTION 'getbase failed on purpose';
    ELSE
        rs1 := NULL;  -- a kind without rows at all
    END IF;
END $$;
)sql";

// Looks in the catalogue through a short-lived link of its own name, apart from the "tst.cache"
// link the tests open. A failed query also gives false, so the tests of the real procedure are
// then skipped, not failed. The query is declared after the link and so is destroyed before it.
bool has_real_getbase(const TestDatabase& db)
{
    ServerLink link(QStringLiteral("tst.probe"));
    link.configure(db.spec());
    QSqlQuery q(link.database());
    return q.exec(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'st_kestrova_getbase20060606'"))
           && q.next() && q.value(0).toInt() > 0;
}

}  // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row, with init() and cleanup() around
// each of those runs. Renaming one of such a pair without the other breaks the link between them,
// and QFETCH then finds no data.
class tst_localcache : public QObject {
    Q_OBJECT

private slots:
    // The clock is released on both sides of a test because a failed QCOMPARE or QVERIFY returns
    // from the test function at once. A test that freezes the clock thus needs no release of its
    // own, and the next one does not inherit its time.
    void init() { unfreeze_app_clock(); }
    void cleanup() { unfreeze_app_clock(); }

    // ------------------------------------------------------------ the format

    void values_are_stored_the_local_way_and_read_back_data()
    {
        // Each row carries one value in three forms: what goes in, what the SQLite cell must hold,
        // and the describe() text of what must come out. A scale of -1 means that the column has
        // no fixed scale.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");

        // The kind travels through the table as an int and is turned back with FieldKind(kind) in
        // the test, so both sides must use this plain cast.
        const auto K = [](FieldKind k) { return int(k); };
        const QVariant null_text(QMetaType::fromType<QString>());
        QTest::newRow("text keeps blanks and Chinese")
            << K(FieldKind::Text) << -1 << QVariant("臺北 站 ") << QVariant("臺北 站 ") << "QString:臺北 站 ";
        QTest::newRow("empty text is not NULL") << K(FieldKind::Text) << -1 << QVariant(QStringLiteral(""))
                                                << QVariant(QStringLiteral("")) << "QString:";
        QTest::newRow("NULL text") << K(FieldKind::Text) << -1 << null_text << QVariant() << "NULL";
        // This number is 2 to the power of 53, plus 1, the first positive integer a double cannot
        // hold. A detour through a double anywhere on the way would return 9007199254740992.
        QTest::newRow("64-bit integer") << K(FieldKind::Integer) << -1 << QVariant(qlonglong(9007199254740993LL))
                                        << QVariant(qlonglong(9007199254740993LL)) << "integer:9007199254740993";
        QTest::newRow("flag true") << K(FieldKind::Boolean) << -1 << QVariant(true) << QVariant(qlonglong(1))
                                   << "bool:true";
        // A flag may arrive as -1 for true. It is brought to 1 on writing, so that true has one
        // form in the file and an integer comparison in SQL finds both.
        QTest::newRow("flag -1 stored as 1") << K(FieldKind::Boolean) << -1 << QVariant(-1) << QVariant(qlonglong(1))
                                             << "bool:true";
        QTest::newRow("flag false") << K(FieldKind::Boolean) << -1 << QVariant(false) << QVariant(qlonglong(0))
                                    << "bool:false";
        QTest::newRow("NULL flag") << K(FieldKind::Boolean) << -1 << QVariant(QMetaType::fromType<bool>())
                                   << QVariant() << "NULL";
        // With a fixed scale the cell holds a whole number of the smallest unit: -0.75 at scale 2
        // is -75. The scale itself is not in the cell and must come from the column's definition
        // when the value is read.
        QTest::newRow("decimal in cents") << K(FieldKind::Decimal) << 2 << dec("-0.75") << QVariant(qlonglong(-75))
                                          << "Decimal:-0.75";
        // The column's scale wins over the value's own: 12.5 has scale 1, is stored as 1250 in a
        // column of scale 2 and comes back as 12.50. The amount is equal, the number of decimals
        // is not.
        QTest::newRow("decimal takes its column's scale")
            << K(FieldKind::Decimal) << 2 << dec("12.5") << QVariant(qlonglong(1250)) << "Decimal:12.50";
        QTest::newRow("decimal of scale 0") << K(FieldKind::Decimal) << 0 << dec("123456789")
                                            << QVariant(qlonglong(123456789)) << "Decimal:123456789";
        // The largest 64-bit integer, 9223372036854775807, taken at scale 2. It must pass in both
        // directions without overflow and without rounding, so no step may multiply it further or
        // use a double.
        QTest::newRow("largest decimal") << K(FieldKind::Decimal) << 2
                                         << Decimal(std::numeric_limits<qint64>::max(), 2).to_variant()
                                         << QVariant(std::numeric_limits<qlonglong>::max())
                                         << "Decimal:92233720368547758.07";
        // Without a column scale an integer cell would not tell where the decimal point belongs,
        // so the value is stored as text and 2.125 keeps its three decimals.
        QTest::newRow("decimal without a fixed scale keeps each value's")
            << K(FieldKind::Decimal) << -1 << dec("2.125") << QVariant("2.125") << "Decimal:2.125";
        QTest::newRow("NULL decimal") << K(FieldKind::Decimal) << 2 << QVariant(QMetaType::fromType<Decimal>())
                                      << QVariant() << "NULL";
        QTest::newRow("float") << K(FieldKind::Float) << -1 << QVariant(0.1) << QVariant(0.1)
                               << "double:0.10000000000000001";
        QTest::newRow("date-time") << K(FieldKind::DateTime) << -1
                                   << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)))
                                   << QVariant("2024-02-29 23:59:58") << "QDateTime:2024-02-29 23:59:58.000";
        // The format ends at the second and the rest is cut, not rounded: 03:04:05.750 is stored
        // as 03:04:05, not 03:04:06.
        QTest::newRow("date-time to the second") << K(FieldKind::DateTime) << -1
                                                 << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 750)))
                                                 << QVariant("2024-01-02 03:04:05")
                                                 << "QDateTime:2024-01-02 03:04:05.000";
        // 30 December 1899 at midnight is day zero of the OLE date numbering. It is an ordinary
        // value here and must not turn into NULL.
        QTest::newRow("zero date-time") << K(FieldKind::DateTime) << -1
                                        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
                                        << QVariant("1899-12-30 00:00:00") << "QDateTime:1899-12-30 00:00:00.000";
        QTest::newRow("date") << K(FieldKind::Date) << -1 << QVariant(QDate(2024, 3, 5)) << QVariant("2024-03-05")
                              << "QDate:2024-03-05";
        QTest::newRow("time") << K(FieldKind::Time) << -1 << QVariant(QTime(7, 5, 9)) << QVariant("07:05:09")
                              << "QTime:07:05:09.000";
        // The length 2 has to be given, since the first byte is zero and would otherwise end the
        // literal at once. The case shows that neither a zero byte nor one outside ASCII is
        // treated as text.
        QTest::newRow("bytes") << K(FieldKind::Bytes) << -1 << QVariant(QByteArray("\x00\xff", 2))
                               << QVariant(QByteArray("\x00\xff", 2)) << "QByteArray:00ff";
    }

    void values_are_stored_the_local_way_and_read_back()
    {
        QFETCH(int, kind);
        QFETCH(int, scale);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        AppFolder app;
        RowSet rows;
        // A table of one column and one row, with size -1 for no stated length. The column's name
        // "v" does not appear in the rows table, where the cell is found as c0.
        rows.set_fields({field("v", FieldKind(kind), -1, scale)});
        rows.append_row({value});
        const QString path = app.file(QStringLiteral("one.cache"));
        QString error;
        QVERIFY2(write_cache_file(path, rows, &error), qPrintable(error));

        // The cell is read by plain SQL before read_cache_file() sees the file. If writing and
        // reading were wrong in the same way, for example both with the wrong scale, the round
        // trip alone would still succeed.
        const auto raw = raw_rows(path, QStringLiteral("SELECT c0 FROM cache_rows"));
        QCOMPARE(raw.size(), 1);
        QCOMPARE(describe(raw.at(0).at(0)), describe(stored));

        RecordSet set;
        QVERIFY2(read_cache_file(path, &set, &error), qPrintable(error));
        QCOMPARE(set.record_count(), 1);
        // The kind has to survive as well as the value: a flag is stored as the integer 1, and
        // only the recorded kind makes it a bool again.
        QCOMPARE(set.fields().at(0).kind, FieldKind(kind));
        QCOMPARE(describe(set.value(0, 0)), read);
    }

    void file_records_its_columns_and_what_it_is()
    {
        AppFolder app;
        // The file records when it was written, taken from the program's clock. Freezing the clock
        // makes that column an exact text to compare; it must happen before the write.
        freeze_app_clock(QDateTime(QDate(2024, 6, 1), QTime(8, 30, 15)));
        const RowSet rows = stations();
        const QString path = app.file(QStringLiteral("[currency].cache"));
        QString error;
        QVERIFY2(write_cache_file(path, rows, &error), qPrintable(error));

        // The description table has a single row: the identifier and version that reading insists
        // on, the table's name as in the file name with its brackets, the time of writing, and the
        // number of rows, against which lost rows are noticed.
        const auto meta = raw_rows(path, QStringLiteral("SELECT format, version, table_name, written, row_count "
                                                        "FROM kestrova_cache"));
        QCOMPARE(meta.size(), 1);
        QCOMPARE(meta.at(0), (QVariantList{"kestrova-master-cache", 1, "[currency]", "2024-06-01 08:30:15", 5}));
        const auto columns = raw_rows(path, QStringLiteral("SELECT position, name, kind, size, scale FROM "
                                                           "cache_columns ORDER BY position"));
        // Both columns named stano are recorded, at positions 0 and 8. This works because the rows
        // table names its columns by position, c0, c1 and so on; with the field names themselves
        // SQLite would refuse the duplicate.
        QCOMPARE(columns.size(), rows.fields().size());
        QCOMPARE(columns.at(0), (QVariantList{0, "stano", "text", 20, -1}));
        QCOMPARE(columns.at(5), (QVariantList{5, "ccc_charge", "decimal", 12, 2}));
        QCOMPARE(columns.at(8), (QVariantList{8, "stano", "text", 20, -1}));
        QCOMPARE(columns.at(9).at(1), QVariant("備註"));

        RecordSet set;
        QVERIFY2(read_cache_file(path, &set, &error), qPrintable(error));
        QCOMPARE(set.field_count(), rows.fields().size());
        // The columns are compared by index, because a lookup by name cannot tell the two stano
        // columns apart.
        for (int i = 0; i < rows.fields().size(); ++i) {
            const FieldDef& want = rows.fields().at(i);
            const FieldDef& got = set.fields().at(i);
            QCOMPARE(got.name, want.name);
            QCOMPARE(got.kind, want.kind);
            QCOMPARE(got.size, want.size);
            QCOMPARE(got.scale, want.scale);
        }
        // Rows in the order written, every value as it was.
        QCOMPARE(set.record_count(), rows.row_count());
        for (int r = 0; r < rows.row_count(); ++r)
            for (int f = 0; f < rows.fields().size(); ++f)
                QCOMPARE(describe(set.value(r, f)), describe(rows.value(r, f)));
    }

    void repeated_texts_read_back_exactly()
    {
        // Equal texts may be shared when read: down a column, and with an
        // earlier column of the same row. Columns that repeat for a while
        // and then stop, NULLs and empty texts among them, must still read
        // back value for value.
        AppFolder app;
        RowSet rows;
        rows.set_fields({field("code", FieldKind::Text), field("stano", FieldKind::Text),
                         field("city", FieldKind::Text), field("n", FieldKind::Integer),
                         field("station", FieldKind::Text), field("note", FieldKind::Text)});
        const QVariant null_text(QMetaType::fromType<QString>());
        // The patterns change at different rows. stano equals code up to row 99 and then differs.
        // city keeps one text for 90 rows, broken by a NULL at rows 7, 57, 107 and so on. station
        // equals city in every third row, so at row 57 it repeats a NULL, and note goes through
        // empty, NULL, city, city. A shared text carried one row too far, or across a NULL, would
        // show in the comparison below.
        for (int i = 0; i < 300; ++i) {
            const QString code = QStringLiteral("C%1").arg(i);
            const QVariant stano = i < 100 ? QVariant(code) : QVariant(QStringLiteral("S%1").arg(i));
            const QVariant city = i % 50 == 7 ? null_text : QVariant(QStringLiteral("臺北%1").arg(i / 90));
            const QVariant station = i % 3 == 0 ? city : QVariant(QStringLiteral("站%1").arg(i));
            const QVariant note = i % 4 == 0 ? QVariant(QStringLiteral("")) : (i % 4 == 1 ? null_text : city);
            rows.append_row({code, stano, city, qlonglong(i), station, note});
        }
        const QString path = app.file(QStringLiteral("cust.cache"));
        QVERIFY(write_cache_file(path, rows));
        RecordSet set;
        QVERIFY(read_cache_file(path, &set));
        QCOMPARE(set.record_count(), rows.row_count());
        for (int r = 0; r < rows.row_count(); ++r)
            for (int f = 0; f < rows.fields().size(); ++f)
                QCOMPARE(describe(set.value(r, f)), describe(rows.value(r, f)));
    }

    void table_without_rows_is_a_well_formed_file()
    {
        AppFolder app;
        RowSet empty;
        // All columns and no row. The definitions must come from the field list alone, since there
        // is no value from which a kind could be inferred.
        empty.set_fields(stations().fields());
        const QString path = app.file(QStringLiteral("stat_cw.cache"));
        QVERIFY(write_cache_file(path, empty));
        RecordSet set;
        QString error;
        QVERIFY2(read_cache_file(path, &set, &error), qPrintable(error));
        // Active and empty are separate states: a table without rows opens normally, whereas a
        // failed load through open_local_cache() leaves the set inactive. Callers can thus tell
        // "no data" from "no file".
        QVERIFY(set.is_active());
        QVERIFY(set.is_empty());
        QCOMPARE(set.field_count(), empty.fields().size());
        QCOMPARE(set.field_index(QStringLiteral("c2")), 3);
    }

    void rewrite_replaces_the_file_and_leaves_nothing_else()
    {
        AppFolder app;
        const QString path = app.file(QStringLiteral("stat.cache"));
        QVERIFY(write_cache_file(path, stations()));
        // The second table is smaller in both directions, one column and one row against thirteen
        // and five. Anything left over from the first file would appear as an extra row or upset
        // the column definitions.
        RowSet one;
        one.set_fields({field("code", FieldKind::Text, 10)});
        one.append_row({"X"});
        QVERIFY(write_cache_file(path, one));
        RecordSet set;
        QVERIFY(read_cache_file(path, &set));
        QCOMPARE(column_texts(set, QStringLiteral("code")), QStringList{"X"});
        QCOMPARE(entries(app.datas()), QStringList{"stat.cache"});
    }

    // ----------------------------------------------------------- write errors

    void failed_write_keeps_the_old_file_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // The unfit value stands behind 20000 good rows, so the failure comes after a great deal
        // has been written. The message must name the column, here n.
        QTest::newRow("value that does not fit its kind, after many rows") << "bad value" << "欄位n的值無效";
        QTest::newRow("file size limit reached while writing") << "file limit" << "寫入緩存文件失敗";
        QTest::newRow("no columns") << "no columns" << "沒有欄位";
    }

    void failed_write_keeps_the_old_file()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        AppFolder app;
        const QString path = app.file(QStringLiteral("cust.cache"));
        QVERIFY(write_cache_file(path, stations()));
        const QByteArray before = file_bytes(path);

        RowSet rows;
        if (failure != QLatin1String("no columns")) {
            // The filler makes about 3 million characters (20000 rows of 150), far more than the
            // 256 KiB allowed in the "file limit" case, so the limit is certain to be hit while
            // writing. In the "no columns" case this block is skipped and the row set stays
            // without any field.
            rows.set_fields({field("n", FieldKind::Integer), field("t", FieldKind::Text, 200)});
            const QString filler(150, QLatin1Char('x'));
            for (int i = 0; i < 20000; ++i)
                rows.append_row({i, filler});
            if (failure == QLatin1String("bad value"))
                rows.append_row({"not a number", filler});
        }
        QString error;
        bool written;
        if (failure == QLatin1String("file limit")) {
            // A full disk, for a process that may write anywhere: the file
            // may not grow past 256 KiB while the rows are written.
            struct rlimit old {};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            struct rlimit small = old;
            // Only the soft limit is lowered. The hard limit stays as it was, so the process may
            // raise the soft one again without special rights.
            small.rlim_cur = 256 * 1024;
            // Going past the limit raises SIGXFSZ, whose default action ends the process. Once it
            // is ignored, the write call fails with an error that the code under test can report.
            // The signal must be set before the limit is.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            written = write_cache_file(path, rows, &error);
            // The limit holds for the whole process, so it is lifted directly after the write and
            // before any check. A failing QVERIFY would return from the function and leave later
            // tests, and possibly the test log, under the limit.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        } else {
            written = write_cache_file(path, rows, &error);
        }
        // All three failures have the same shape: false, an error that begins with the general
        // text and names both the reason and the file, the old file unchanged byte for byte, and
        // no half-written file beside it.
        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("寫入緩存文件失敗")), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("cust.cache")));
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(entries(app.datas()), QStringList{"cust.cache"});
    }

    void write_into_a_missing_folder_fails()
    {
        AppFolder app;
        QString error;
        // The writer does not create folders. The last check makes sure that the failed attempt
        // did not leave one behind.
        QVERIFY(!write_cache_file(app.dir.path() + QStringLiteral("/nowhere/stat.cache"), stations(), &error));
        QVERIFY2(error.startsWith(QStringLiteral("寫入緩存文件失敗")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(app.dir.path() + QStringLiteral("/nowhere")));
    }

    // ------------------------------------------------------------ refusals

    void damaged_or_foreign_file_is_refused_whole_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database at all") << "garbage" << "緩存文件已損壞";
        // SQLite takes a file of length zero for a valid empty database. It therefore opens
        // without an error and is refused for lacking the identification, with the same message as
        // a foreign database and not as a damaged file.
        QTest::newRow("empty file") << "empty" << "不是本程序的緩存文件";
        QTest::newRow("another program's database") << "foreign" << "不是本程序的緩存文件";
        QTest::newRow("other format identifier") << "format" << "不是本程序的緩存文件";
        // The identifier is right and only the version is 2 instead of 1, so the message must be
        // about the version. A reader has to look at the identifier first and at the version next,
        // before it relies on the other tables.
        QTest::newRow("other version") << "version" << "緩存文件版本不符";
        QTest::newRow("cut off half way") << "truncated" << "緩存文件已損壞";
        QTest::newRow("page overwritten in the rows") << "page" << "緩存文件已損壞";
        // OFFSET 2989 picks the 2990th row and the statement deletes what comes after it, ten
        // rows. The database stays valid for SQLite; only the recorded count of 3000 against the
        // 2990 rows present gives the loss away.
        QTest::newRow("fewer rows than recorded") << "rows lost" << "緩存文件已損壞";
        // A third definition is added for position 2 while the rows table has only c0 and c1. The
        // next case is the reverse: the rows table gains a c2 that no definition describes.
        QTest::newRow("column defined but not in the rows") << "extra definition" << "欄位定義與數據表不符";
        QTest::newRow("rows with an undefined column") << "extra column" << "欄位定義與數據表不符";
        QTest::newRow("unknown kind") << "kind" << "緩存文件已損壞";
        // SQLite accepts a text in an integer column, so the reader must examine the values
        // itself. OFFSET 2998 puts the text into the last row but one, after 2998 good rows have
        // been read, which is where a reader that filled the record set as it went would leave it
        // half loaded.
        QTest::newRow("text in a decimal column") << "value" << "緩存文件已損壞";
    }

    void damaged_or_foreign_file_is_refused_whole()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        AppFolder app;
        const QString path = app.file(QStringLiteral("cust.cache"));
        RowSet rows;
        // 3000 rows give the file enough pages for it to be cut in half or have its last page
        // overwritten while its beginning stays readable.
        rows.set_fields({field("clno", FieldKind::Text, 20), field("balance", FieldKind::Decimal, 12, 2)});
        for (int i = 0; i < 3000; ++i)
            rows.append_row({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), dec("1.25")});
        QVERIFY(write_cache_file(path, rows));
        const QByteArray good = file_bytes(path);

        if (damage == "garbage")
            QVERIFY(put_bytes(path, QByteArray("Standard Jet DB\0\x01\x02 not sqlite at all", 40).repeated(200)));
        else if (damage == "empty")
            QVERIFY(put_bytes(path, QByteArray()));
        else if (damage == "foreign")
            QVERIFY(QFile::remove(path) && raw_exec(path, QStringLiteral("CREATE TABLE scans (id INTEGER PRIMARY KEY)")));
        else if (damage == "format")
            QVERIFY(raw_exec(path, QStringLiteral("UPDATE kestrova_cache SET format = 'other-cache'")));
        else if (damage == "version")
            QVERIFY(raw_exec(path, QStringLiteral("UPDATE kestrova_cache SET version = 2")));
        else if (damage == "truncated")
            QVERIFY(put_bytes(path, good.left(good.size() / 2)));
        else if (damage == "page") {
            // The last page holds rows; overwriting it breaks the rows table.
            QByteArray bytes = good;
            // The page size the test assumes, which is SQLite's usual default. Asking for at least
            // four pages keeps the overwritten one away from the first, which holds the database
            // header and the schema. The length does not change, so the damage cannot be noticed
            // from the file's size.
            const int page = 4096;
            QVERIFY(bytes.size() >= 4 * page);
            bytes.replace(bytes.size() - page, page, QByteArray(page, '\xA5'));
            QVERIFY(put_bytes(path, bytes));
        } else if (damage == "rows lost")
            QVERIFY(raw_exec(path, QStringLiteral("DELETE FROM cache_rows WHERE rowid > "
                                                  "(SELECT rowid FROM cache_rows ORDER BY rowid LIMIT 1 OFFSET 2989)")));
        else if (damage == "extra definition")
            QVERIFY(raw_exec(path, QStringLiteral("INSERT INTO cache_columns VALUES (2, 'x', 'text', -1, -1)")));
        else if (damage == "extra column")
            QVERIFY(raw_exec(path, QStringLiteral("ALTER TABLE cache_rows ADD COLUMN c2 TEXT")));
        else if (damage == "kind")
            QVERIFY(raw_exec(path, QStringLiteral("UPDATE cache_columns SET kind = 'money' WHERE position = 1")));
        else if (damage == "value")
            QVERIFY(raw_exec(path, QStringLiteral("UPDATE cache_rows SET c1 = 'abc' WHERE rowid = "
                                                  "(SELECT rowid FROM cache_rows ORDER BY rowid LIMIT 1 OFFSET 2998)")));
        // Taken after the damage was done, as the reference for the later check that reading does
        // not repair, extend or otherwise touch the file.
        const QByteArray damaged = file_bytes(path);

        // A record set already showing rows keeps them: nothing is half-read.
        RecordSet set;
        // The set holds the five stations before the attempt. Afterwards it must still have 5 rows
        // and no column clno, which would be there had the columns of the refused file been taken
        // over.
        set.load(stations());
        QString error;
        QVERIFY(!read_cache_file(path, &set, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("cust.cache")), qPrintable(error));
        QCOMPARE(set.record_count(), 5);
        QCOMPARE(set.field_index(QStringLiteral("clno")), -1);
        // Reading changed nothing and left nothing beside the file.
        QCOMPARE(file_bytes(path), damaged);
        QCOMPARE(entries(app.datas()), QStringList{"cust.cache"});

        // open_local_cache closes the data set and says no.
        QVERIFY(!open_local_cache(&set, QStringLiteral("cust"), {}, &error));
        QVERIFY(!set.is_active());
    }

    void reading_never_creates_a_file()
    {
        AppFolder app;
        RecordSet set;
        set.load(stations());
        QString error;
        // SQLite by default creates a database that does not exist when it is opened for reading
        // and writing. Were that to happen here, the result would be an empty file and the message
        // for a foreign one, instead of the message that the file is missing.
        QVERIFY(!read_cache_file(app.file(QStringLiteral("dest.cache")), &set, &error));
        QVERIFY2(error.contains(QStringLiteral("緩存文件不存在")), qPrintable(error));
        QCOMPARE(set.record_count(), 5);
        // The same missing file has two outcomes: read_cache_file() left the five rows in place,
        // while open_local_cache() closes the set. No error text is asked for here, so the pointer
        // may be left out.
        QVERIFY(!open_local_cache(&set, QStringLiteral("dest")));
        QVERIFY(!set.is_active());
        QVERIFY(entries(app.datas()).isEmpty());
        // Nor a datas folder.
        QVERIFY(QDir(app.datas()).removeRecursively());
        QVERIFY(!open_local_cache(&set, QStringLiteral("dest")));
        QVERIFY(!QFileInfo::exists(app.datas()));
    }

    // --------------------------------------------------------- paths, loading

    void cache_file_path_finds_names_without_regard_to_case_data()
    {
        QTest::addColumn<QString>("on_disk");  // relative to the application folder; empty: nothing
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");  // relative; empty: no path at all
        QTest::newRow("plain") << "datas/stat.cache" << "stat" << "datas/stat.cache";
        QTest::newRow("other case on disk") << "datas/Pickuparea.cache" << "PickUpArea" << "datas/Pickuparea.cache";
        QTest::newRow("folder in other case") << "Datas/STAT.cache" << "stat" << "Datas/STAT.cache";
        QTest::newRow("brackets kept") << "" << "[currency]" << "datas/[currency].cache";
        // With nothing on disk there is no spelling to adopt, so the path uses the name as given.
        // This is the name under which a first download creates the file.
        QTest::newRow("missing keeps the given spelling") << "" << "PickUpArea" << "datas/PickUpArea.cache";
        // A name with a separator could lead out of the datas folder, so it gives an empty path
        // and not a corrected one.
        QTest::newRow("no separators in names") << "" << "../stat" << "";
    }

    void cache_file_path_finds_names_without_regard_to_case()
    {
        QFETCH(QString, on_disk);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // AppFolder is not used here because it creates "datas" itself, and the case with the
        // folder spelled "Datas" needs it absent. In the rows with nothing on disk there is no
        // such folder at all, and the path is still built.
        QTemporaryDir dir;
        set_app_dir(dir.path());
        if (!on_disk.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(on_disk).path()));
            // The content is a single letter and no cache file. The search goes by name alone and
            // does not open what it finds.
            QVERIFY(put_bytes(dir.path() + QLatin1Char('/') + on_disk, "x"));
        }
        QCOMPARE(cache_file_path(name), expected.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + expected);
    }

    void open_local_cache_applies_the_filter_text_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        // The expected codes are in the order of the file, NA2 first, since a filter only leaves
        // rows out and does not sort the rest.
        QTest::newRow("none") << "" << QStringList{"NA2", "NA0", "NA1", "NA3", "NB2"};
        QTest::newRow("bracketed field") << "[group]='外務'" << QStringList{"NA0", "NA1", "NB2"};
        QTest::newRow("flag") << "isagent=true" << QStringList{"NA0", "NA1"};
        QTest::newRow("or of two") << "((stattype='0') or (stattype='1'))" << QStringList{"NA0", "NA1"};
        QTest::newRow("trailing blank") << "c2='NA2' " << QStringList{"NA2", "NA0", "NA1", "NA3"};
        // Inside a quoted value two quotes stand for one. 'O''Brien' thus means O'Brien and finds
        // NA2 only. The next case has four quotes, which mean two, and finds NA1, whose name
        // really contains both. Obrien matches neither.
        QTest::newRow("quote in the value") << "name='O''Brien'" << QStringList{"NA2"};
        QTest::newRow("two quotes in the value") << "name='O''''Brien'" << QStringList{"NA1"};
        QTest::newRow("Chinese value") << "name='臺北'" << QStringList{"NA0"};
    }

    void open_local_cache_applies_the_filter_text()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        AppFolder app;
        QVERIFY(write_cache_file(app.file(QStringLiteral("stat.cache")), stations()));
        RecordSet set;
        QString error;
        // The name is given in capitals while the file is stat.cache, so the load also goes
        // through the search without regard to case.
        QVERIFY2(open_local_cache(&set, QStringLiteral("STAT"), filter, &error), qPrintable(error));
        QVERIFY(set.is_active());
        QCOMPARE(column_texts(set, QStringLiteral("stano")), codes);
    }

    void open_local_cache_closes_first_and_keeps_sort_and_filter()
    {
        AppFolder app;
        QVERIFY(write_cache_file(app.file(QStringLiteral("stat.cache")), stations()));
        RecordSet set;
        // The sort is set while the data set is still closed and must take effect at the load. The
        // filter keeps NA0, NA1 and NB2 with n1 2, 3 and 5, so descending order gives NB2, NA1,
        // NA0.
        set.set_sort(QStringLiteral("n1 DESC"));
        QVERIFY(open_local_cache(&set, QStringLiteral("stat"), QStringLiteral("[group]='外務'")));
        QCOMPARE(column_texts(set, QStringLiteral("stano")), (QStringList{"NB2", "NA1", "NA0"}));
        // A reload without a filter text keeps the data set's filter, as
        // reopening a data set does.
        QVERIFY(open_local_cache(&set, QStringLiteral("stat")));
        QCOMPARE(column_texts(set, QStringLiteral("stano")), (QStringList{"NB2", "NA1", "NA0"}));
        // A filter text the program cannot read leaves the data set closed.
        QString error;
        // The filter language has no "like". The file itself is in order, so the refusal comes
        // from the filter text, and showing unfiltered rows instead would be wrong.
        QVERIFY(!open_local_cache(&set, QStringLiteral("stat"), QStringLiteral("stano like 'N%'"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!set.is_active());
        // A missing file: closed too, even after a successful load.
        set.clear_filter();
        QVERIFY(open_local_cache(&set, QStringLiteral("stat")));
        QVERIFY(!open_local_cache(&set, QStringLiteral("sector")));
        QVERIFY(!set.is_active());
    }

    // --------------------------------------------------------------- download

    // Preparing asks the server nothing; the download says the server lacks
    // its procedure, in the program's words, and writes nothing.
    void a_missing_procedure_shows_at_the_download()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The script first removes whatever getbase the template holds, in all its overloads, and
        // installs one. The next statement can therefore drop it by name alone, which PostgreSQL
        // accepts only if the name is unique. After both, no such procedure exists.
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        QVERIFY(db.exec(QStringLiteral("DROP FUNCTION st_kestrova_getbase20060606")));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        Tjb_base_getbase getbase;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        const QString result = getbase.download(app.datas(), 4, QStringLiteral("stat"));
        // The text names the procedure and ends in ";1". is_missing_procedure() works on this
        // text, so the wording and the test for it have to be changed together.
        QCOMPARE(result, QStringLiteral("服務器上沒有存儲過程st_kestrova_getbase20060606;1"));
        QVERIFY(is_missing_procedure(result));
        QVERIFY(entries(app.datas()).isEmpty());
    }

    void download_writes_stat_and_its_settled_stations_data()
    {
        QTest::addColumn<QString>("loc_code");
        QTest::addColumn<QStringList>("settled");
        QTest::newRow("centre of network na") << "NA2" << QStringList{"NA0", "NA1", "NA2", "NA3", "NA4"};
        // The filter compares texts without regard to case, and the selection for stat_cw must
        // agree: "na2" finds the same five stations as "NA2".
        QTest::newRow("compared as the filter compares") << "na2" << QStringList{"NA0", "NA1", "NA2", "NA3", "NA4"};
        QTest::newRow("no station settles here") << "NA0" << QStringList{};
    }

    void download_writes_stat_and_its_settled_stations()
    {
        QFETCH(QString, loc_code);
        QFETCH(QStringList, settled);
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;

        Tjb_base_getbase getbase;
        // These fields are set before the download because they become arguments of the procedure.
        // The fake records them in getbase_calls, where they are compared further down.
        getbase.isnetwork_stano = true;
        getbase.stattype = QStringLiteral("2");
        getbase.comnetwork = QStringLiteral("na");
        getbase.loc_code = loc_code;
        getbase.operator_ = QStringLiteral("ADM");
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        // The folder as the program names it.
        QCOMPARE(getbase.download(app.dir.path() + QStringLiteral("\\datas"), 4, QStringLiteral("stat")),
                 QStringLiteral("1"));

        QSqlQuery calls(link.database());
        QVERIFY(calls.exec(QStringLiteral("SELECT kind, isnetwork, stattype, tablename, comnetwork, loc_code, "
                                          "operator FROM getbase_calls")));
        QVERIFY(calls.next());
        QCOMPARE(calls.value(0).toInt(), 4);
        QCOMPARE(calls.value(1).toBool(), true);
        // Columns 2 to 6 are the text arguments, compared with entries 0 to 4 of the list.
        // loc_code is expected exactly as given, so "na2" must reach the server in small letters.
        for (int i = 2; i < 7; ++i)
            QCOMPARE(calls.value(i).toString(), (QStringList{"2", "stat", "na", loc_code, "ADM"}.at(i - 2)));

        // One download of kind 4 writes two files. stat_cw.cache is there even if no station
        // settles at the location; it then has the columns and no rows, so opening it succeeds.
        QCOMPARE(entries(app.datas()), (QStringList{"stat.cache", "stat_cw.cache"}));
        RecordSet stat;
        QVERIFY(open_local_cache(&stat, QStringLiteral("stat")));
        QCOMPARE(stat.record_count(), 8);
        // Kinds and sizes come from the server's columns.
        const FieldDef charge = stat.fields().at(stat.field_index(QStringLiteral("ccc_charge")));
        QCOMPARE(charge.kind, FieldKind::Decimal);
        QCOMPARE(charge.scale, 2);
        QCOMPARE(stat.fields().at(stat.field_index(QStringLiteral("station"))).size, 30);
        QCOMPARE(stat.fields().at(stat.field_index(QStringLiteral("isnetwork"))).kind, FieldKind::Boolean);
        QCOMPARE(stat.fields().at(stat.field_index(QStringLiteral("update_date"))).kind, FieldKind::DateTime);
        // This station has a false flag and no c2. The two must stay different from each other in
        // the file: false is a value, the missing c2 is NULL.
        QVERIFY(stat.locate(QStringLiteral("stano"), QStringLiteral("NX0")));
        QCOMPARE(stat.field(QStringLiteral("isnetwork")), QVariant(false));
        QVERIFY(stat.field(QStringLiteral("c2")).isNull());

        RecordSet cw;
        QVERIFY(open_local_cache(&cw, QStringLiteral("stat_cw")));
        QCOMPARE(cw.fields().size(), stat.fields().size());
        QStringList codes = column_texts(cw, QStringLiteral("stano"));
        QCOMPARE(codes, settled);
    }

    void download_other_tables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("on_disk");  // a file already there
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::newRow("currency keeps its brackets") << 6 << "[currency]" << "" << "[currency].cache" << 1;
        // The fake answers kind 28 with columns but no rows, which is a success and not an error.
        // The file already there holds five stations and must end up with 0 rows under its old
        // spelling, with no second file named PickUpArea.cache.
        QTest::newRow("existing spelling reused") << 28 << "PickUpArea" << "Pickuparea.cache" << "Pickuparea.cache" << 0;
        QTest::newRow("many rows") << 9 << "cust" << "" << "cust.cache" << 3000;
    }

    void download_other_tables()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, on_disk);
        QFETCH(QString, file);
        QFETCH(int, rows);
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        // The existing file is a complete cache of another table, so the row count below also
        // proves that it was replaced.
        if (!on_disk.isEmpty())
            QVERIFY(write_cache_file(app.file(on_disk), stations()));

        Tjb_base_getbase getbase;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        QCOMPARE(getbase.download(app.datas(), kind, table), QStringLiteral("1"));
        // Exactly one file is expected, so these kinds must not produce a stat_cw.cache.
        QCOMPARE(entries(app.datas()), QStringList{file});
        RecordSet set;
        QVERIFY(open_local_cache(&set, table));
        QCOMPARE(set.record_count(), rows);
        // The fake computes its rows from g, which starts at 1, so row index 2 is g = 3: balance
        // is 3 * 1.25 = 3.75 and free_scale is 3 * 0.5 = 1.5. Index 1 is g = 2, an even number,
        // and so isagent is true. Index 2999 is the last row, which shows that a long result is
        // fetched to its end.
        if (kind == 9) {
            // In the server's order, decimals exact, at their own scale
            // where the column has none.
            QCOMPARE(set.value(0, QStringLiteral("stano")).toString(), QStringLiteral("C00001"));
            QCOMPARE(set.value(2999, QStringLiteral("station")).toString(), QStringLiteral("客戶3000"));
            QCOMPARE(describe(set.value(2, QStringLiteral("balance"))), QStringLiteral("Decimal:3.75"));
            QCOMPARE(describe(set.value(2, QStringLiteral("free_scale"))), QStringLiteral("Decimal:1.5"));
            QCOMPARE(set.value(1, QStringLiteral("isagent")), QVariant(true));
        }
    }

    void failed_download_keeps_the_old_file_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("the procedure fails") << 99 << "getbase failed on purpose";
        // Kind 7 falls into the fake's last branch, which returns no cursor at all. That is an
        // error, unlike kind 28, where a cursor without rows gives a valid empty file.
        QTest::newRow("no rows for the kind") << 7 << "沒有返回";
    }

    void failed_download_keeps_the_old_file()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        const QString path = app.file(QStringLiteral("stat.cache"));
        QVERIFY(write_cache_file(path, stations()));
        const QByteArray before = file_bytes(path);

        Tjb_base_getbase getbase;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        const QString result = getbase.download(app.datas(), kind, QStringLiteral("stat"));
        QVERIFY2(result.contains(message), qPrintable(result));
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(entries(app.datas()), QStringList{"stat.cache"});
        // The object works on after a failure.
        QCOMPARE(getbase.download(app.datas(), 6, QStringLiteral("[currency]")), QStringLiteral("1"));
    }

    void write_error_is_the_result_text()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        Tjb_base_getbase getbase;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        // A folder where the file should be: the rename cannot replace it.
        QVERIFY(QDir(app.datas()).mkdir(QStringLiteral("stat.cache")));
        // The server's part succeeds here and only the write fails. The error text of the writer
        // must reach the caller as the result of the download, in place of "1".
        const QString result = getbase.download(app.datas(), 4, QStringLiteral("stat"));
        QVERIFY2(result.startsWith(QStringLiteral("寫入緩存文件失敗")), qPrintable(result));
        // Neither a temporary file nor a stat_cw.cache may remain, and the folder in the way must
        // still be a folder.
        QCOMPARE(entries(app.datas()), QStringList{"stat.cache"});
        QVERIFY(QFileInfo(app.file(QStringLiteral("stat.cache"))).isDir());
        QVERIFY(getbase.download(app.dir.path() + QStringLiteral("/missing"), 6, QStringLiteral("[currency]"))
                    .startsWith(QStringLiteral("寫入緩存文件失敗")));
    }

    void download_on_a_worker_uses_its_own_connection()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QString::fromUtf8(fake_getbase)));
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        QSqlQuery gui(link.database());
        // Asking for the backend's process number also opens the connection of the main thread.
        // The number identifies the server side of this connection and is compared with the one
        // the worker's calls recorded.
        QVERIFY(gui.exec(QStringLiteral("SELECT pg_backend_pid()")) && gui.next());
        const int gui_pid = gui.value(0).toInt();

        QString connected, stat, currency;
        // The lambda holds references to local variables, so the test must wait for the thread
        // before it reads them. A Qt database connection may be used only in the thread that made
        // it, hence the ThreadConnection. It is declared first and so outlives the getbase object
        // that works through it.
        QThread* worker = QThread::create([&] {
            ThreadConnection own(link);
            // If the connection does not open, the three result texts stay empty and the
            // comparisons after the wait fail on the main thread. No QVERIFY is used in here,
            // since it would only return from the lambda.
            if (!own.open())
                return;
            Tjb_base_getbase getbase;
            getbase.loc_code = QStringLiteral("NA2");
            connected = getbase.connect(link);
            stat = getbase.download(app.datas(), 4, QStringLiteral("stat"));
            currency = getbase.download(app.datas(), 6, QStringLiteral("[currency]"));
        });
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(connected, QStringLiteral("1"));
        QCOMPARE(stat, QStringLiteral("1"));
        QCOMPARE(currency, QStringLiteral("1"));
        // The distinct list must have exactly one row, and not the main thread's number. Both
        // downloads thus shared one connection, and it was the worker's own although connect() was
        // given the same link.
        QVERIFY(gui.exec(QStringLiteral("SELECT DISTINCT backend FROM getbase_calls")));
        QVERIFY(gui.next());
        QVERIFY(gui.value(0).toInt() != gui_pid);
        QVERIFY(!gui.next());
        QCOMPARE(entries(app.datas()), (QStringList{"[currency].cache", "stat.cache", "stat_cw.cache"}));
        RecordSet cw;
        QVERIFY(open_local_cache(&cw, QStringLiteral("stat_cw")));
        QCOMPARE(cw.record_count(), 5);
    }

    // ------------------------------------------- against the real procedure

    void real_procedure_gives_stat_and_stat_cw_data()
    {
        QTest::addColumn<QString>("stattype");
        QTest::addColumn<QString>("loc_code");
        QTest::addColumn<QString>("user");
        QTest::newRow("centre station") << "2" << "NA2" << "ADM";
        // A station that settles at another one. Its stat_cw may be empty, so the test asks for
        // rows only in the case of NA2.
        QTest::newRow("own station, settled elsewhere") << "0" << "NA0" << "CLK";
    }

    void real_procedure_gives_stat_and_stat_cw()
    {
        QFETCH(QString, stattype);
        QFETCH(QString, loc_code);
        QFETCH(QString, user);
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The template may have been built without the real procedure. The test then counts as
        // skipped, so a run without it does not look like a success.
        if (!has_real_getbase(db))
            QSKIP("st_kestrova_getbase20060606 is not in the test template");
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        Tjb_base_getbase getbase;
        getbase.isnetwork_stano = true;
        getbase.stattype = stattype;
        getbase.comnetwork = QStringLiteral("na");
        getbase.loc_code = loc_code;
        getbase.operator_ = user;
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        QCOMPARE(getbase.download(app.datas(), 4, QStringLiteral("stat")), QStringLiteral("1"));
        RecordSet stat, cw;
        QVERIFY(open_local_cache(&stat, QStringLiteral("stat")));
        QVERIFY(open_local_cache(&cw, QStringLiteral("stat_cw")));
        QVERIFY(stat.record_count() > 0);
        QVERIFY(stat.field_index(QStringLiteral("stano")) >= 0);
        QVERIFY(stat.field_index(QStringLiteral("station")) >= 0);
        QCOMPARE(cw.field_count(), stat.field_count());
        // stat_cw is exactly the stat rows that the c2 filter keeps.
        QVERIFY(stat.set_filter(Filter::eq(QStringLiteral("c2"), loc_code)));
        QCOMPARE(column_texts(cw, QStringLiteral("stano")), column_texts(stat, QStringLiteral("stano")));
        if (loc_code == QLatin1String("NA2"))
            QVERIFY(cw.record_count() > 0);
    }

    void real_procedure_gives_staff_with_hashes_only()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        if (!has_real_getbase(db))
            QSKIP("st_kestrova_getbase20060606 is not in the test template");
        ServerLink link(QStringLiteral("tst.cache"));
        link.configure(db.spec());
        AppFolder app;
        Tjb_base_getbase getbase;
        getbase.isnetwork_stano = true;
        getbase.stattype = QStringLiteral("0");
        getbase.comnetwork = QStringLiteral("na");
        getbase.loc_code = QStringLiteral("NA0");
        getbase.operator_ = QStringLiteral("CLK");
        QCOMPARE(getbase.connect(link), QStringLiteral("1"));
        QCOMPARE(getbase.download(app.datas(), 8, QStringLiteral("staff")), QStringLiteral("1"));
        RecordSet staff;
        QVERIFY(open_local_cache(&staff, QStringLiteral("staff")));
        QVERIFY(staff.record_count() > 0);
        QVERIFY(staff.field_index(QStringLiteral("passwd")) >= 0);
        QVERIFY(staff.locate(QStringLiteral("stano"), QStringLiteral("CLK")));
        int hashes = 0;
        for (int r = 0; r < staff.record_count(); ++r) {
            const QString p = staff.value(r, QStringLiteral("passwd")).toString();
            // Staff without a password are passed over. The counter makes up for that: if all
            // entries were empty, the loop would check nothing, and the test then fails at the
            // last line.
            if (p.isEmpty())
                continue;
            // Each filled entry must carry the prefix of a hash, since the file lies on the user's
            // machine and no clear password may get into it.
            QVERIFY2(p.startsWith(QStringLiteral("sha256:$2")), qPrintable(p));
            QVERIFY(p != QLatin1String("clk1") && p != QLatin1String("adm1"));
            ++hashes;
        }
        QVERIFY(hashes > 0);
    }
};

// Runs the tests with a QCoreApplication, which Qt's SQL drivers need, and without a display. The
// moc file is included below because the class with Q_OBJECT is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(tst_localcache)
#include "tst_localcache.moc"

// The record set behind every list: columns, navigation, sort (zh-TW
// collation), filters and the fixed filter strings, locate, editing with its
// signals, shared views, a million rows, and the bound writes against
// PostgreSQL and an SQLite file.

#include "decimal.h"
#include "recordset.h"
#include "serverlink.h"
#include "testserver.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "testrows.h"

#include <memory>

// Drives a RecordSet through its public calls and checks what a list on screen would depend on:
// the rows in view, the current row, the editing state and the exact order of signals. Local tests
// load one of two small fixtures whose rows are numbered by "id", so an expected view can be
// written as a list of ids. Recorder turns the signals into text that is compared as one list.
// Backend supplies the same table on PostgreSQL or in an SQLite file, with a second connection
// whose statements change rows behind the record set. Slots ending in _data fill the table of
// cases that the slot of the same name fetches.
Q_DECLARE_METATYPE(Filter)

namespace {

// The "id" of every row in view, in view order.
QList<int> ids(const RecordSet& rs)
{
    QList<int> out;
    // The count is that of the view, so rows hidden by a filter are left out. A NULL id would read
    // as 0, which is why the fixtures number their rows from 1.
    for (int r = 0; r < rs.record_count(); ++r)
        out.append(rs.value(r, QStringLiteral("id")).toInt());
    return out;
}

// Puts the type beside the value, so a comparison also fails when the right value is held in the
// wrong type: an integer 7 gives "qlonglong 7" and not just "7".
QString describe(const QVariant& v)
{
    // Tested first, because a null variant can still carry a type and would otherwise be described
    // by it.
    if (v.isNull())
        return QStringLiteral("null");
    // Decimal is the program's own type, so it is recognised by its metatype and printed by its
    // own to_string. That keeps trailing zeros, and 1.250 stays distinct from 1.25.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return QStringLiteral("Decimal ") + v.value<Decimal>().to_string();
    // A fixed format makes the expected text independent of the locale. Fractions of a second are
    // not shown, so they cannot be checked through this text.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return QStringLiteral("QDateTime ") + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // One blank separates type and value. The text " a " therefore gives "QString  a " with two
    // blanks, the second belonging to the value.
    return QString::fromLatin1(v.typeName()) + QLatin1Char(' ') + v.toString();
}

// Sort fixture: texts with Latin of both cases and Chinese names whose stroke
// order (一 1, 王 4, 林 8, 黃 12) is the reverse of their pinyin order.
RowSet sort_rows()
{
    // A default QVariant is invalid and counts as null, so it serves as the NULL cell of any
    // column kind.
    const QVariant null;
    // The ties are deliberate parts of the expected orders: n is 3 in rows 1 and 4 and 1 in rows 3
    // and 6, and amt is 2.50 in row 1 but 2.5 in row 4, equal in value with different scales.
    // Changing a cell here means working out the lists in sort_data again, and those in
    // remove_rows.
    return rows_of({field("id", FieldKind::Integer), field("code", FieldKind::Text, 10), field("n", FieldKind::Integer),
                      field("amt", FieldKind::Decimal, 9, 2), field("day", FieldKind::Date), field("flag", FieldKind::Boolean),
                      field("name", FieldKind::Text, 10)},
                     {
                         {1, "b01", 3, dec("2.50"), QDate(2024, 3, 1), true, QStringLiteral("林")},
                         {2, "B00", null, dec("10.00"), QDate(2023, 12, 31), false, QStringLiteral("一")},
                         {3, "a10", 1, dec("-1.00"), null, null, QStringLiteral("黃")},
                         {4, QStringLiteral("王01"), 3, dec("2.5"), QDate(2024, 3, 1), true, QStringLiteral("王")},
                         {5, null, 2, null, QDate(2024, 1, 15), false, "Abc"},
                         {6, "A02", 1, dec("0.10"), QDate(2024, 3, 1), false, "abd"},
                     });
}

// Filter fixture, shaped like the station and courier caches.
RowSet station_rows()
{
    const QVariant null;
    // Each awkward case sits in a row of its own: a trailing blank in "a02 ", a quote in "O'B", a
    // lower-case "ca" among capitals, and NULLs in group, stattype, isagent, charge_b, cc and ca.
    // The filter, locate and edit tests all count on these rows, so a changed cell shifts expected
    // ids in several of them.
    return rows_of({field("id", FieldKind::Integer), field("stano", FieldKind::Text, 10), field("stattype", FieldKind::Text, 1),
                      field("group", FieldKind::Text, 4), field("isagent", FieldKind::Boolean), field("cc", FieldKind::Text, 2),
                      field("charge_b", FieldKind::Decimal, 9, 2), field("ca", FieldKind::Integer)},
                     {
                         {1, "A01", "0", QStringLiteral("外務"), true, "CC", dec("0.00"), 5},
                         {2, "a02 ", "1", QStringLiteral("業務"), false, "CA", dec("0.00"), 0},
                         {3, "B03", "2", QStringLiteral("外務"), null, "ca", dec("3.50"), null},
                         {4, "C04", "3", QStringLiteral("業務"), true, "CC", dec("1.00"), 2},
                         {5, "D05", "4", null, false, null, null, 0},
                         {6, "O'B", null, QStringLiteral("外務"), null, "CA", dec("2.00"), 1},
                     });
}

// Logs every signal with what a listening model would see at that moment.
class Recorder : public QObject {
public:
    // The lambdas hold a reference to the record set, so it has to outlive the signals it sends.
    // The recorder is the context object of each connection, and its destruction ends them. Create
    // it after any set-up whose signals should stay out of the log.
    explicit Recorder(RecordSet& rs)
    {
        // The slots run directly inside the emit, so the count is the one in force at that moment.
        // A reset sent before the view was rebuilt would show up as a wrong n.
        connect(&rs, &RecordSet::reset, this, [this, &rs] { log << QStringLiteral("reset n=%1").arg(rs.record_count()); });
        connect(&rs, &RecordSet::current_changed, this, [this](int r) { log << QStringLiteral("current %1").arg(r); });
        connect(&rs, &RecordSet::row_changed, this, [this](int r) { log << QStringLiteral("changed %1").arg(r); });
        // Reads the new row back from inside the slot. "inserted 2 n=5 id=7" therefore proves that
        // the row was already counted and readable at index 2 when the signal went out.
        connect(&rs, &RecordSet::row_inserted, this, [this, &rs](int r) {
            log << QStringLiteral("inserted %1 n=%2 id=%3").arg(r).arg(rs.record_count()).arg(rs.value(r, "id").toInt());
        });
        // The index is the place the row had before it left, while n is already the smaller count:
        // "removed 1 n=4" after five rows.
        connect(&rs, &RecordSet::row_removed, this,
                [this, &rs](int r) { log << QStringLiteral("removed %1 n=%2").arg(r).arg(rs.record_count()); });
        connect(&rs, &RecordSet::state_changed, this, [this](RecordSet::State s) {
            // Indexed by the numeric value of the state, so the names must follow the order of
            // RecordSet::State. A state added there needs its name here, or the index runs past
            // the array.
            static const char* names[] = {"Inactive", "Browse", "Edit", "Insert"};
            log << QStringLiteral("state ") + QLatin1String(names[int(s)]);
        });
        connect(&rs, &RecordSet::field_edited, this, [this](int f) { log << QStringLiteral("field %1").arg(f); });
    }
    // Hands over the log and leaves it empty, so the next check sees only signals sent since this
    // one. Calls whose result is dropped just discard the signals of a preparing step.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

// A bound table on PostgreSQL (a fresh database) or in an SQLite file, with a
// second connection that plays another workstation.
class Backend {
public:
    // Builds the table with two rows, A01 and B02, and records in ok_ whether every step worked. A
    // constructor cannot fail a test by itself, so each test checks ok() right after it.
    explicit Backend(const QString& kind) : kind_(kind)
    {
        // Qt keeps connections in a registry by name for the whole process, and adding a name
        // again replaces the old connection. The counter gives every Backend names of its own.
        static int serial = 0;
        name_ = QStringLiteral("tst_recordset_%1").arg(++serial);
        if (kind == QLatin1String("postgres")) {
            pg_ = std::make_unique<TestDatabase>();
            // Leaves ok_ false, so the test stops at its check of ok().
            if (!pg_->ok())
                return;
            link_ = std::make_unique<ServerLink>(name_);
            // The chain stops at the first failure. Some values are finer than a client's
            // milliseconds, the seconds 05.123789 in update_date and 00.9997 in slot, and
            // bound_postgres_types relies on them.
            ok_ = pg_->log_in(*link_, QStringLiteral("ADM"))
                && pg_->exec(QStringLiteral(
                "CREATE TABLE rs_item (id serial PRIMARY KEY, code varchar(6) NOT NULL UNIQUE, \"group\" varchar(4),"
                " amount numeric(9,2), isagent boolean NOT NULL DEFAULT false, note varchar(20),"
                " update_date timestamp NOT NULL DEFAULT localtimestamp, slot time DEFAULT '10:00:00.9997');"
                "INSERT INTO rs_item (code, \"group\", amount, note, update_date) VALUES"
                " ('A01', '外務', 12.50, NULL, '2024-01-02 03:04:05.123789'),"
                " ('B02', '業務', NULL, 'x', '2024-01-02 03:04:05')"))
                && pg_->allow_row_writes(QStringLiteral("rs_item"));
        } else {
            ok_ = dir_.isValid();
            const QString file = dir_.filePath(QStringLiteral("local.db"));
            // Two connections to one file: the first belongs to the record set under test, the one
            // with "_other" runs the statements of the other workstation.
            for (const QString& n : {name_, name_ + QStringLiteral("_other")}) {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), n);
                db.setDatabaseName(file);
                ok_ = ok_ && db.open();
            }
            // Two calls, because Qt's SQLite driver runs one statement per exec. The amount is an
            // integer column here, so A01 holds 1250 where PostgreSQL holds 12.50, and the tests
            // branch on that.
            ok_ = ok_
                && exec_other(QStringLiteral(
                    "CREATE TABLE rs_item (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, \"group\" TEXT,"
                    " amount INTEGER, isagent INTEGER NOT NULL DEFAULT 0, note TEXT,"
                    " update_date TEXT NOT NULL DEFAULT (datetime('now', 'localtime')))"))
                && exec_other(QStringLiteral(
                    "INSERT INTO rs_item (code, \"group\", amount, note, update_date) VALUES"
                    " ('A01', '外務', 1250, NULL, '2024-01-02 03:04:05'), ('B02', '業務', NULL, 'x', '2024-01-02 03:04:05')"));
        }
    }
    // The body runs before the members are destroyed, so both SQLite connections are gone before
    // dir_ deletes the file. For PostgreSQL the order of the members does the work: link_ is
    // declared after pg_ and so is destroyed before it. Record sets in the tests are declared
    // after their Backend and end first.
    ~Backend()
    {
        if (!pg_) {
            QSqlDatabase::removeDatabase(name_);
            QSqlDatabase::removeDatabase(name_ + QStringLiteral("_other"));
        }
    }

    bool ok() const { return ok_; }
    bool postgres() const { return pg_ != nullptr; }

    // Only the link can report through error; the SQLite branch leaves it untouched.
    QSqlDatabase db(DbError* error = nullptr)
    {
        if (link_)
            return link_->database(error);
        return QSqlDatabase::database(name_);
    }

    TableBinding binding(const QString& table = QStringLiteral("rs_item"), QStringList keys = {QStringLiteral("id")})
    {
        // The binding carries a function that fetches the connection, not the connection itself.
        // It captures this Backend, which must therefore live as long as any record set bound
        // through it.
        return {[this](DbError* e) { return db(e); }, table, std::move(keys)};
    }

    // Another workstation's statement.
    bool exec_other(const QString& sql)
    {
        // Runs through the test database object and not through the link, so the change comes from
        // outside the connection that the record set uses.
        if (pg_)
            return pg_->exec(sql);
        QSqlQuery q(QSqlDatabase::database(name_ + QStringLiteral("_other")));
        return q.exec(sql);
    }

    // Reads through the record set's own connection what really is in the table, as opposed to
    // what the record set shows.
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(db());
        // An error comes back as a text value, so a failing comparison prints the database's
        // message. Read as a number that text is 0, and the counts checked through this method are
        // 1 or 2, so an error cannot pass for a result.
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<error %1>").arg(q.lastError().text());
        return q.value(0);
    }

private:
    QString kind_;
    QString name_;
    bool ok_ = false;
    std::unique_ptr<TestDatabase> pg_;
    std::unique_ptr<ServerLink> link_;
    QTemporaryDir dir_;
};

// Resident memory of this process, taken from the second number in statm, which counts pages; 4096
// is the page size assumed. Returns -1 where that file cannot be read, and two such readings
// differ by 0.
qint64 resident_bytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4096 : -1;
}

}  // namespace

// Qt Test calls each private slot as a test, and one that has a _data slot once for every row
// filled in there. Each test builds its own RecordSet, so a test can be run alone or moved without
// affecting the others.
class tst_recordset : public QObject {
    Q_OBJECT

private slots:
    // --- Columns and navigation ----------------------------------------

    void columns_and_navigation()
    {
        RecordSet rs;
        QVERIFY(!rs.is_active());
        // A record set without columns refuses navigation by its result, not by a crash or an
        // error.
        QVERIFY(!rs.first());
        // Defining columns is enough to make the set active and put it into Browse with no rows;
        // no load is needed.
        rs.define({field("Code", FieldKind::Text, 6), field("amount", FieldKind::Decimal, 9, 2)});
        QVERIFY(rs.is_active());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(rs.field_count(), 2);
        // Names are looked up without regard to case, and an unknown one gives -1.
        QCOMPARE(rs.field_index("CODE"), 0);
        QCOMPARE(rs.field_index("Amount"), 1);
        QCOMPARE(rs.field_index("nosuch"), -1);
        QCOMPARE(rs.fields().at(1).scale, 2);
        QCOMPARE(rs.fields().at(0).size, 6);
        QVERIFY(rs.is_empty());
        // The empty view has fixed answers: no current index, record number 0, and both ends
        // reached at once, so a loop on eof() ends before its first pass.
        QCOMPARE(rs.current(), -1);
        QCOMPARE(rs.record_number(), 0);
        QVERIFY(rs.eof() && rs.bof());
        QVERIFY(!rs.next());
        // There is no row to edit, so the state has to stay Browse.
        QVERIFY(!rs.edit());

        // A load replaces the columns as well as the rows: the two defined above give way to the
        // seven of the fixture, as the count after close() shows.
        rs.load(sort_rows());
        QCOMPARE(rs.record_count(), 6);
        QCOMPARE(rs.current(), 0);
        // The first row is current after a load. bof is already true there, while eof waits for an
        // attempt to move past the last row.
        QVERIFY(rs.bof());
        QVERIFY(!rs.eof());
        QCOMPARE(rs.field("CODE").toString(), QStringLiteral("b01"));
        QCOMPARE(rs.value(1, "Name").toString(), QStringLiteral("一"));
        QCOMPARE(rs.value(1, 0).toInt(), 2);
        // A row or column out of range reads as an invalid value. Row 6 is one past the last of
        // six rows.
        QVERIFY(!rs.value(6, 0).isValid());
        QVERIFY(!rs.value(0, 99).isValid());

        // Walking forward the usual way visits every row once.
        QList<int> seen;
        // eof() turns true only when next() fails on the last row. If it were true on arriving
        // there, the loop would end before reading id 6. The failed step leaves the last row
        // current, so the record number is 6 afterwards and not 7.
        for (rs.first(); !rs.eof(); rs.next())
            seen.append(rs.field("id").toInt());
        QCOMPARE(seen, QList<int>({1, 2, 3, 4, 5, 6}));
        QCOMPARE(rs.record_number(), 6);
        // Unlike arriving by next(), last() sets eof at once, and prior() clears it again.
        QVERIFY(rs.last());
        QVERIFY(rs.eof());
        QVERIFY(rs.prior());
        QVERIFY(!rs.eof() && !rs.bof());
        QCOMPARE(rs.record_number(), 5);
        QVERIFY(rs.set_current(0));
        // A failed step back keeps row 0 current and reports it by its result.
        QVERIFY(!rs.prior());
        QVERIFY(rs.bof());
        QCOMPARE(rs.current(), 0);
        // An index outside the view is refused and not clamped, and the current row stays.
        QVERIFY(!rs.set_current(6));
        QVERIFY(!rs.set_current(-1));
        QCOMPARE(rs.current(), 0);
        // With no sort and no filter a view row and its storage row are the same;
        // sort_keeps_current_row shows them apart.
        QCOMPARE(rs.storage_row(2), 2);

        rs.close();
        QVERIFY(!rs.is_active());
        QCOMPARE(rs.state(), RecordSet::State::Inactive);
        QCOMPARE(rs.record_count(), 0);
        QCOMPARE(rs.field_count(), 7);  // fields stay for a reopen
    }

    // --- Sort ------------------------------------------------------------

    void sort_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none keeps load order") << "" << QList<int>{1, 2, 3, 4, 5, 6};
        // zh-TW puts Chinese before Latin, as the server's ICU locale does.
        QTest::newRow("text: NULL first, Chinese, Latin without case")
            << "code" << QList<int>{5, 4, 6, 3, 2, 1};
        QTest::newRow("text DESC: NULL last") << "code DESC" << QList<int>{1, 2, 3, 6, 4, 5};
        // The strokes are 1, 4, 8 and 12 for ids 2, 4, 1 and 3; the Latin names Abc and abd follow
        // them.
        QTest::newRow("Chinese by strokes, not pinyin") << "name" << QList<int>{2, 4, 1, 3, 5, 6};
        QTest::newRow("integer, ties in load order") << "n" << QList<int>{2, 3, 6, 5, 1, 4};
        // Not the ascending list reversed: the groups swap places, but inside them 1 stays before
        // 4 and 3 before 6. A sort that simply read the ascending result backwards would fail
        // here.
        QTest::newRow("integer DESC, ties in load order") << "n DESC" << QList<int>{1, 4, 5, 3, 6, 2};
        // Compared as text, 10.00 would come before 2.50. By value 2.50 and 2.5 tie, so ids 1 and
        // 4 keep load order.
        QTest::newRow("decimal by value whatever the scale") << "amt" << QList<int>{5, 3, 6, 1, 4, 2};
        QTest::newRow("date") << "day" << QList<int>{3, 2, 5, 1, 4, 6};
        QTest::newRow("flag: NULL, false, true") << "flag" << QList<int>{3, 2, 5, 6, 1, 4};
        // The second key decides inside each flag group. Rows 2, 6 and 5 are all false, with n
        // NULL, 1 and 2.
        QTest::newRow("two fields") << "flag DESC, n" << QList<int>{1, 4, 2, 6, 5, 3};
        // Rows 1, 4 and 6 share the latest day. Their codes b01, 王01 and A02 then put them in the
        // order 4, 6, 1, each key keeping its own direction.
        QTest::newRow("DESC then ASC, no blanks") << "day DESC,code ASC" << QList<int>{4, 6, 1, 5, 2, 3};
        QTest::newRow("brackets and case of names") << "[CODE] asc" << QList<int>{5, 4, 6, 3, 2, 1};
        // The unknown key drops out and the rest still applies, so the result is that of "n"
        // alone.
        QTest::newRow("unknown field ignored") << "nosuch DESC, n" << QList<int>{2, 3, 6, 5, 1, 4};
    }

    void sort()
    {
        QFETCH(QString, sort);
        QFETCH(QList<int>, expected);
        RecordSet rs;
        rs.load(sort_rows());
        QVERIFY(rs.set_sort(sort));
        QCOMPARE(ids(rs), expected);
        // The text comes back exactly as given, with its blanks, brackets and unknown names.
        QCOMPARE(rs.sort(), sort);
        // A copy for a worker or a report holds the rows in view order.
        const RowSet copy = rs.snapshot();
        QCOMPARE(copy.row_count(), expected.size());
        QCOMPARE(copy.value(0, "id").toInt(), expected.first());
        QCOMPARE(copy.value(5, "name"), rs.value(5, "name"));
        // A sort set before the rows arrive applies to them.
        RecordSet early;
        // There are no columns yet, so the names in the text cannot be resolved until the load
        // brings them. The call still succeeds.
        QVERIFY(early.set_sort(sort));
        early.load(sort_rows());
        QCOMPARE(ids(early), expected);
    }

    // Shared rows for a worker keep what they saw while the record set
    // changes under them.
    void shared_rows_keep_what_they_saw()
    {
        // SharedRows is read by column number in this test; these are the places of id and name in
        // the fixture's columns.
        constexpr int id = 0;
        constexpr int name = 6;
        RecordSet rs;
        rs.load(sort_rows());
        QVERIFY(rs.set_sort("id"));
        // Taken while the view is sorted by id, so row 0 is id 1. The edit, the new sort and the
        // filter that follow each change something it could have shared with the record set:
        // values, order and row count.
        const SharedRows seen = rs.shared_rows();
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("name", QStringLiteral("改過")));
        QVERIFY(rs.post());
        QVERIFY(rs.set_sort("id DESC"));
        // The record set now shows one row while the shared view must still count six.
        QVERIFY(rs.set_filter(Filter::eq("id", 2)));
        QCOMPARE(rs.record_count(), 1);
        QCOMPARE(seen.row_count(), 6);
        QCOMPARE(seen.value(0, id).toInt(), 1);
        QCOMPARE(seen.value(0, name).toString(), QStringLiteral("林"));
        QCOMPARE(seen.value(5, id).toInt(), 6);
        QCOMPARE(seen.value(0, 99), QVariant());
        QVERIFY(rs.set_filter(Filter()));
        // A view taken after the edit does see it. The sort is still "id DESC", which puts id 1 in
        // row 5.
        QCOMPARE(rs.shared_rows().value(5, name).toString(), QStringLiteral("改過"));
    }

    // Latin that differs only in case is equal: it keeps load order, in
    // either direction (a case-sensitive collation puts "a" before "A").
    void sort_latin_without_case()
    {
        RecordSet rs;
        // 乙 comes first and the Latin codes pair up as A, a and B, b. Descending gives B, b, A, a,
        // 乙, so both pairs keep load order both ways.
        rs.load(rows_of({field("id", FieldKind::Integer), field("code", FieldKind::Text)},
                          {{1, "B"}, {2, "b"}, {3, "A"}, {4, "a"}, {5, QStringLiteral("乙")}}));
        QVERIFY(rs.set_sort("code"));
        QCOMPARE(ids(rs), QList<int>({5, 3, 4, 1, 2}));
        QVERIFY(rs.set_sort("code desc"));
        QCOMPARE(ids(rs), QList<int>({1, 2, 3, 4, 5}));
    }

    void sort_keeps_current_row()
    {
        RecordSet rs;
        rs.load(sort_rows());
        QVERIFY(rs.set_current(3));  // id 4
        Recorder rec(rs);
        QVERIFY(rs.set_sort("code"));
        // Sorting by code moves id 4 from index 3 to index 1. The current row is kept by identity,
        // so its index has to be announced, and only after the reset has made the new order known.
        QCOMPARE(rec.take(), QStringList({"reset n=6", "current 1"}));
        QCOMPARE(rs.field("id").toInt(), 4);
        // The view row has moved but the storage row has not: id 4 still lies where it was loaded,
        // at index 3.
        QCOMPARE(rs.storage_row(1), 3);

        // Filtered out: the first row becomes current.
        QVERIFY(rs.set_filter(Filter::ne("id", 4)));
        QCOMPARE(rs.current(), 0);
        QCOMPARE(rs.field("id").toInt(), 5);
        QVERIFY(rs.bof());
    }

    // --- Filters ------------------------------------------------------------

    void filter_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("bracketed reserved name") << QStringLiteral("[group]='外務'") << QList<int>{1, 3, 6};
        QTest::newRow("plain name") << QStringLiteral("group='業務'") << QList<int>{2, 4};
        QTest::newRow("trailing blank") << QStringLiteral("group='業務' ") << QList<int>{2, 4};
        QTest::newRow("flag true") << "isagent=true" << QList<int>{1, 4};
        // A flag that was never set counts as false: rows 2 and 5 hold false, rows 3 and 6 hold
        // NULL. Row 3 and row 6 would be lost under SQL's rule that a comparison with NULL is not
        // true.
        QTest::newRow("flag false takes NULL") << "isagent=false" << QList<int>{2, 3, 5, 6};
        QTest::newRow("nested or") << "((stattype='0') or (stattype='1'))" << QList<int>{1, 2};
        QTest::newRow("or with double blanks") << "(stattype='2')  or  (stattype='0') " << QList<int>{1, 3};
        QTest::newRow("three-way or") << "((stattype='0') or (stattype='1') or (stattype='4')) " << QList<int>{1, 2, 5};
        QTest::newRow("two-way or") << "((stattype='1') or (stattype='4'))" << QList<int>{2, 5};
        QTest::newRow("parenthesised") << "(stattype='3')" << QList<int>{4};
        QTest::newRow("bare with blank") << "stattype='3' " << QList<int>{4};
        QTest::newRow("bare") << "stattype='2'" << QList<int>{3};
        QTest::newRow("text without case") << "CC='CA'" << QList<int>{2, 3, 6};
        // CC='CA' alone gives 2, 3 and 6; of these only row 2 has a charge_b of 0.00, which equals
        // the literal 0 by value.
        QTest::newRow("AND with a number") << "(CC='CA') AND (charge_b=0)" << QList<int>{2};
        QTest::newRow("decimal greater") << "charge_b>0" << QList<int>{3, 4, 6};
        QTest::newRow("decimal literal") << "charge_b=1.00" << QList<int>{4};
        QTest::newRow("integer greater, NULL out") << "ca>0" << QList<int>{1, 4, 6};
        QTest::newRow("keywords in capitals") << "ca>=2 AND isagent=TRUE" << QList<int>{1, 4};
        // The stored text is "a02 " with a blank, so this row checks blanks and case together.
        QTest::newRow("trailing blanks of the value ignored") << "stano='A02'" << QList<int>{2};
        QTest::newRow("doubled quote") << "stano='o''b'" << QList<int>{6};
        // Row 6 has no stattype and still counts as different from '0'. Greater and less work the
        // other way and leave NULL out.
        QTest::newRow("not equal takes NULL") << "stattype<>'0'" << QList<int>{2, 3, 4, 5, 6};
        // "not" binds to the comparison after it and not to the rest of the line. The first half
        // drops row 1, the second drops 1 and 4, and a row with a NULL flag passes, because the
        // negated comparison was plainly false.
        QTest::newRow("not") << "not (stattype='0') and not isagent=true" << QList<int>{2, 3, 5, 6};
        QTest::newRow("le on text") << "stano<='B03'" << QList<int>{1, 2, 3};
        QTest::newRow("empty text: every row") << "" << QList<int>{1, 2, 3, 4, 5, 6};
    }

    void filter_text()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        RecordSet rs;
        rs.load(station_rows());
        QVERIFY(rs.set_filter_text(text));
        QCOMPARE(ids(rs), expected);
        // Text of nothing but blanks counts as no filter, so is_filtered() is false for it.
        QCOMPARE(rs.is_filtered(), !text.trimmed().isEmpty());
        // A reload keeps the filter.
        rs.load(station_rows());
        QCOMPARE(ids(rs), expected);
        QVERIFY(rs.clear_filter());
        QCOMPARE(rs.record_count(), 6);
    }

    void filter_text_rejected_data()
    {
        QTest::addColumn<QString>("text");
        // Separates bad syntax from a name that the loaded columns do not have. The parser knows
        // no columns and accepts the latter; set_filter_text still refuses it.
        QTest::addColumn<bool>("parses");
        QTest::newRow("no value") << "stattype=" << false;
        QTest::newRow("open quote") << "stattype='0" << false;
        QTest::newRow("open parenthesis") << "(stattype='0'" << false;
        QTest::newRow("extra parenthesis") << "stattype='0')" << false;
        QTest::newRow("LIKE") << "stattype like 'a%'" << false;
        QTest::newRow("value first") << "'0'=stattype" << false;
        QTest::newRow("unknown joiner") << "stattype='0' xor ca=1" << false;
        QTest::newRow("dangling and") << "stattype='0' and" << false;
        QTest::newRow("open bracket") << QStringLiteral("[group='外務'") << false;
        QTest::newRow("junk number") << "ca=1x" << false;
        QTest::newRow("double equals") << "ca==1" << false;
        // A scanner that took the first two letters of "order" for the joiner would read this as
        // "or der='1'" and accept it.
        QTest::newRow("'or' glued to a name is a name") << "stattype='0' order='1'" << false;
        QTest::newRow("unknown field") << "nosuch='1'" << true;
    }

    void filter_text_rejected()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QCOMPARE(Filter::parse(text).has_value(), parses);
        RecordSet rs;
        rs.load(station_rows());
        // Gives the refused text something to destroy: the view of ids 1 and 4 must survive, and
        // no signal may be sent. The recorder comes after this call, so its log starts empty.
        QVERIFY(rs.set_filter_text("isagent=true"));
        Recorder rec(rs);
        QVERIFY(!rs.set_filter_text(text));
        QCOMPARE(ids(rs), QList<int>({1, 4}));
        QVERIFY(rec.log.isEmpty());
    }

    void filter_predicates_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("eq decimal of another scale") << Filter::eq("charge_b", dec("3.5")) << QList<int>{3};
        QTest::newRow("eq decimal given as text") << Filter::eq("charge_b", "3.50") << QList<int>{3};
        // A comparison with NULL as its value asks for the missing ones; in SQL "= NULL" would
        // match nothing.
        QTest::newRow("eq NULL is is_null") << Filter::eq("charge_b", QVariant()) << QList<int>{5};
        QTest::newRow("ne NULL is not_null") << Filter::ne("charge_b", QVariant()) << QList<int>{1, 2, 3, 4, 6};
        QTest::newRow("gt integer") << Filter::gt("ca", 0) << QList<int>{1, 4, 6};
        QTest::newRow("lt integer, NULL out") << Filter::lt("ca", 2) << QList<int>{2, 5, 6};
        // Compared in the collation of the sort, without case, so "c" lies before C04 and the rows
        // C04, D05 and O'B pass.
        QTest::newRow("ge text by collation") << Filter::ge("stano", "c") << QList<int>{4, 5, 6};
        QTest::newRow("starts_with without case") << Filter::starts_with("stano", "a0") << QList<int>{1, 2};
        QTest::newRow("contains") << Filter::contains("stano", "'") << QList<int>{6};
        // A number is matched by its text with the column's scale: 3.50 starts with "3.5".
        QTest::newRow("starts_with a number's text") << Filter::starts_with("charge_b", "3.5") << QList<int>{3};
        QTest::newRow("is_null") << Filter::is_null("group") << QList<int>{5};
        QTest::newRow("not_null") << Filter::not_null("cc") << QList<int>{1, 2, 3, 4, 6};
        QTest::newRow("eq flag false takes NULL") << Filter::eq("isagent", false) << QList<int>{2, 3, 5, 6};
        QTest::newRow("eq flag from 1") << Filter::eq("isagent", 1) << QList<int>{1, 4};
        QTest::newRow("all_of") << Filter::all_of({Filter::eq("cc", "ca"), Filter::eq("charge_b", 0)}) << QList<int>{2};
        // With no conditions all_of is true for every row and any_of, on the next line, for none.
        // Code that collects conditions in a list gets these results when the list stays empty.
        QTest::newRow("all_of nothing") << Filter::all_of({}) << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("any_of nothing") << Filter::any_of({}) << QList<int>{};
        QTest::newRow("negate") << Filter::negate(Filter::eq("isagent", true)) << QList<int>{2, 3, 5, 6};
        // A filter built in code may name an unknown field and then hides every row. The same name
        // in a filter text is refused by set_filter_text.
        QTest::newRow("unknown field matches nothing") << Filter::eq("nosuch", 1) << QList<int>{};
        QTest::newRow("value that is no number") << Filter::eq("ca", "abc") << QList<int>{};
        QTest::newRow("typed quote is a value") << Filter::eq("stano", "O'B") << QList<int>{6};
    }

    void filter_predicates()
    {
        QFETCH(Filter, filter);
        QFETCH(QList<int>, expected);
        RecordSet rs;
        rs.load(station_rows());
        QVERIFY(rs.set_filter(filter));
        QCOMPARE(ids(rs), expected);
        // The current index is -1 when nothing passes, as in an empty set; otherwise it is the
        // first row.
        QCOMPARE(rs.current(), expected.isEmpty() ? -1 : 0);
    }

    // Rows that are appended, edited or removed go through the same sort and
    // filter as the loaded ones.
    void filter_and_sort_follow_edits()
    {
        RecordSet rs;
        rs.load(station_rows());
        QVERIFY(rs.set_sort("stano DESC"));
        // Rows 1 and 4 pass by their flag, rows 2 and 5 by ca being 0. By stano descending that
        // gives D05, C04, a02, A01.
        QVERIFY(rs.set_filter_text("isagent=true or ca=0"));
        QCOMPARE(ids(rs), QList<int>({5, 4, 2, 1}));
        Recorder rec(rs);

        // Appended and shown where the sort puts it; it becomes current.
        QVERIFY(rs.append());
        QVERIFY(rs.set_field("id", 7));
        QVERIFY(rs.set_field("stano", "B50"));
        QVERIFY(rs.set_field("isagent", true));
        QCOMPARE(rs.record_count(), 4);  // not in view before the post
        // The post puts the buffered row into the view. B50 sorts between C04 and a02, hence index
        // 2. The state signal comes last, so a listener that reacts to Browse finds the row and
        // the current index already right.
        QVERIFY(rs.post());
        QCOMPARE(ids(rs), QList<int>({5, 4, 7, 2, 1}));
        QCOMPARE(rs.current(), 2);
        QCOMPARE(rec.take(), QStringList({"state Insert", "field 0", "field 1", "field 4", "inserted 2 n=5 id=7",
                                          "current 2", "state Browse"}));

        // Appended but filtered out: stored, not shown; the current row stays.
        QVERIFY(rs.append());
        // Neither isagent nor ca is set. A NULL flag is not true and a NULL number is not 0, so
        // the row fails the filter.
        QVERIFY(rs.set_field("id", 8));
        QVERIFY(rs.set_field("stano", "Z99"));
        QVERIFY(rs.post());
        QCOMPARE(ids(rs), QList<int>({5, 4, 7, 2, 1}));
        QCOMPARE(rs.field("id").toInt(), 7);
        QCOMPARE(rec.take(), QStringList({"state Insert", "field 0", "field 1", "state Browse"}));

        // Edited so that it sorts elsewhere: removed, then inserted at its
        // new place, and still current.
        QVERIFY(rs.set_current(1));  // id 4
        rec.take();
        QVERIFY(rs.edit());
        // A00 sorts below A01, so in descending order the row goes from index 1 to the end. The
        // new index 4 is counted after the removal, when four rows are left.
        QVERIFY(rs.set_field("stano", "A00"));
        QCOMPARE(rs.value(1, "stano").toString(), QStringLiteral("A00"));  // the grid shows the buffer
        QVERIFY(rs.post());
        QCOMPARE(ids(rs), QList<int>({5, 7, 2, 1, 4}));
        QCOMPARE(rs.current(), 4);
        QCOMPARE(rec.take(), QStringList({"state Edit", "field 1", "removed 1 n=4", "inserted 4 n=5 id=4",
                                          "current 4", "state Browse"}));

        // Edited in place.
        QVERIFY(rs.set_current(0));
        rec.take();
        QVERIFY(rs.edit());
        // The field cc is in neither the sort nor the filter, so a single "changed" is enough and
        // the row keeps its index.
        QVERIFY(rs.set_field("cc", "XX"));
        QVERIFY(rs.post());
        QCOMPARE(rec.take(), QStringList({"state Edit", "field 5", "changed 0", "state Browse"}));

        // Edited so that it no longer passes the filter: it leaves the view
        // and the row after it becomes current.
        QVERIFY(rs.set_current(1));  // id 7
        rec.take();
        QVERIFY(rs.edit());
        // Id 7 passed only by its flag, since its ca was never set. After it leaves, index 1 holds
        // id 2, and "current 1" is sent although the number is the same, because the row behind it
        // is another.
        QVERIFY(rs.set_field("isagent", false));
        QVERIFY(rs.post());
        QCOMPARE(ids(rs), QList<int>({5, 2, 1, 4}));
        QCOMPARE(rs.current(), 1);
        QCOMPARE(rs.field("id").toInt(), 2);
        QCOMPARE(rec.take(), QStringList({"state Edit", "field 4", "removed 1 n=4", "current 1", "state Browse"}));

        // An edit that changes nothing moves nothing.
        QVERIFY(rs.edit());
        // Setting a field to the value it already has still reports the field as edited, but the
        // post finds no difference and sends no row signal.
        QVERIFY(rs.set_field("stano", rs.field("stano")));
        QVERIFY(rs.post());
        QCOMPARE(rec.take(), QStringList({"state Edit", "field 1", "state Browse"}));

        // The hidden rows come back with the filter off, sorted.
        QVERIFY(rs.clear_filter());
        // The hidden row 8 with Z99 leads and row 4 with A00 closes the list. Without a sort, the
        // rows then fall back to load order with 7 and 8 at the end as appended. Id 2 stays
        // current through both changes.
        QCOMPARE(ids(rs), QList<int>({8, 6, 5, 7, 3, 2, 1, 4}));
        QVERIFY(rs.set_sort(""));
        QCOMPARE(ids(rs), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(rs.field("id").toInt(), 2);
    }

    // --- Locate ------------------------------------------------------------

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("case_insensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("found");  // id, 0 for none
        QTest::newRow("without case") << "stano" << QVariant("b03") << true << false << 3;
        QTest::newRow("with case: miss") << "stano" << QVariant("b03") << false << false << 0;
        QTest::newRow("partial") << "STANO" << QVariant("c") << true << true << 4;
        // With case respected, "a0" passes over A01 in row 1 and finds "a02 " in row 2.
        QTest::newRow("partial with case") << "stano" << QVariant("a0") << false << true << 2;
        QTest::newRow("whole text only") << "stano" << QVariant("A0") << true << false << 0;
        QTest::newRow("decimal by value") << "charge_b" << QVariant("3.5") << true << false << 3;
        QTest::newRow("decimal typed") << "charge_b" << dec("2") << true << false << 6;
        QTest::newRow("integer") << "ca" << QVariant(2) << true << false << 4;
        // The values of ca are 5, 0, NULL, 2, 0 and 1, so only row 6 has a text that matches "1".
        QTest::newRow("integer partial by its text") << "ca" << QVariant("1") << true << true << 6;
        QTest::newRow("flag") << "isagent" << QVariant(true) << true << false << 1;
        QTest::newRow("NULL") << "group" << QVariant() << true << false << 5;
        QTest::newRow("unknown field") << "nosuch" << QVariant(1) << true << false << 0;
    }

    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, case_insensitive);
        QFETCH(bool, partial);
        QFETCH(int, found);
        RecordSet rs;
        rs.load(station_rows());
        // Starting on id 2 makes a miss visible, because the current row must still be id 2
        // afterwards. It also shows that the search covers rows before the current one, as the
        // case "flag" is found in row 1.
        QVERIFY(rs.set_current(1));
        LocateOptions options;
        options.case_insensitive = case_insensitive;
        options.partial = partial;
        QCOMPARE(rs.locate(field, value, options), found != 0);
        QCOMPARE(rs.field("id").toInt(), found != 0 ? found : 2);
    }

    // --- Editing -------------------------------------------------------------

    void edit_buffer_and_cancel()
    {
        RecordSet rs;
        rs.load(station_rows());
        Recorder rec(rs);
        QVERIFY(!rs.set_field("stano", "X"));  // browse state
        // Posting in Browse succeeds and does nothing, so a caller need not ask for the state
        // first.
        QVERIFY(rs.post());                     // nothing to post
        QVERIFY(rs.set_current(2));
        rec.take();

        QVERIFY(rs.edit());
        QVERIFY(rs.edit());  // already editing
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QVERIFY(rs.set_field("stano", "NEW"));
        // Both refusals leave the buffer and the log alone: the list of signals further down has
        // "field 1" once and nothing for these two calls.
        QVERIFY(!rs.set_field("nosuch", 1));
        QVERIFY(!rs.set_field("ca", "abc"));  // does not fit the kind
        // While editing, field() and value() of the current row both read the buffer, and
        // old_value() gives what was there before.
        QCOMPARE(rs.field("stano").toString(), QStringLiteral("NEW"));
        QCOMPARE(rs.value(2, "stano").toString(), QStringLiteral("NEW"));
        QCOMPARE(rs.old_value("stano").toString(), QStringLiteral("B03"));

        // Cancel restores the row and tells the grid to repaint it.
        rs.cancel();
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(rs.field("stano").toString(), QStringLiteral("B03"));
        QCOMPARE(rs.value(2, "stano").toString(), QStringLiteral("B03"));
        QCOMPARE(rec.take(), QStringList({"state Edit", "field 1", "changed 2", "state Browse"}));

        // Insert: the buffer starts empty; old values are NULL.
        QVERIFY(rs.append());
        QVERIFY(rs.field("stano").isNull());
        QVERIFY(rs.old_value("stano").isNull());
        // The new row is already being filled in, so edit() is refused here, whereas in Edit it
        // succeeds without effect.
        QVERIFY(!rs.edit());
        rs.cancel();
        QCOMPARE(rs.record_count(), 6);
        // No "changed" as after the cancelled edit, because the new row was not in view and
        // nothing needs repainting.
        QCOMPARE(rec.take(), QStringList({"state Insert", "state Browse"}));

        // Moving posts the edit first; so does appending.
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("cc", "QQ"));
        // next() posts the QQ in row 2 before it moves to row 3. The append further down does the
        // same with RR, and then stays in Insert for the new row.
        QVERIFY(rs.next());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(rs.value(2, "cc").toString(), QStringLiteral("QQ"));
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("cc", "RR"));
        QVERIFY(rs.append());
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        QCOMPARE(rs.value(3, "cc").toString(), QStringLiteral("RR"));
    }

    void conversions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("stored");  // empty: refused
        // The kinds travel as plain integers, because the column of the test table is declared as
        // int. The test turns them back into FieldKind.
        const int D = int(FieldKind::Decimal), I = int(FieldKind::Integer), B = int(FieldKind::Boolean),
                  T = int(FieldKind::Text), DT = int(FieldKind::DateTime), DA = int(FieldKind::Date),
                  F = int(FieldKind::Float);
        // 1.005 lies halfway between 1.00 and 1.01 and goes to the even last digit, 0. In the next
        // case 1.015 goes to 1.02 for the same reason. Rounding halves up would give 1.01 here.
        QTest::newRow("decimal: text rounded half to even down") << D << 2 << QVariant("1.005") << "Decimal 1.00";
        QTest::newRow("decimal: text rounded half to even up") << D << 2 << QVariant("1.015") << "Decimal 1.02";
        QTest::newRow("decimal: integer gets the scale") << D << 2 << QVariant(3) << "Decimal 3.00";
        // The double sum is 0.30000000000000004; at a scale of 2 it becomes 0.30.
        QTest::newRow("decimal: double without binary noise") << D << 2 << QVariant(0.1 + 0.2) << "Decimal 0.30";
        QTest::newRow("decimal: unfixed scale keeps the value's") << D << -1 << QVariant("1.250") << "Decimal 1.250";
        QTest::newRow("decimal: junk") << D << 2 << QVariant("abc") << "";
        QTest::newRow("decimal: empty text is NULL") << D << 2 << QVariant("") << "null";
        QTest::newRow("integer: text") << I << -1 << QVariant(" 7 ") << "qlonglong 7";
        QTest::newRow("integer: whole double") << I << -1 << QVariant(2.0) << "qlonglong 2";
        QTest::newRow("integer: whole decimal") << I << -1 << dec("2.00") << "qlonglong 2";
        // A fraction is refused and not rounded, while 2.0 and 2.00 pass because they are whole.
        QTest::newRow("integer: fraction refused") << I << -1 << QVariant("1.5") << "";
        QTest::newRow("integer: flag") << I << -1 << QVariant(true) << "qlonglong 1";
        QTest::newRow("integer: empty text is NULL") << I << -1 << QVariant("  ") << "null";
        QTest::newRow("flag: text") << B << -1 << QVariant("TRUE") << "bool true";
        // Any flag stored as -1 reads as true, but words are taken strictly: "TRUE" is accepted
        // and "yes", two cases further down, is not.
        QTest::newRow("flag: Access -1") << B << -1 << QVariant(-1) << "bool true";
        QTest::newRow("flag: zero") << B << -1 << QVariant(0) << "bool false";
        QTest::newRow("flag: junk") << B << -1 << QVariant("yes") << "";
        // Blanks are part of a text and stay. For an integer, " 7 " is trimmed and blanks alone
        // become NULL.
        QTest::newRow("text: kept as given") << T << -1 << QVariant(" a ") << "QString  a ";
        QTest::newRow("text: decimal with its scale") << T << -1 << dec("1.50") << "QString 1.50";
        QTest::newRow("date-time: program format")
            << DT << -1 << QVariant("2024-05-06 07:08:09") << "QDateTime 2024-05-06 07:08:09";
        QTest::newRow("date-time: a date") << DT << -1 << QVariant(QDate(2024, 5, 6)) << "QDateTime 2024-05-06 00:00:00";
        QTest::newRow("date-time: junk") << DT << -1 << QVariant("tomorrow") << "";
        QTest::newRow("date: from date-time")
            << DA << -1 << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8))) << "QDate 2024-05-06";
        QTest::newRow("float: decimal") << F << -1 << dec("1.25") << "double 1.25";
        QTest::newRow("NULL stays NULL") << I << -1 << QVariant() << "null";
    }

    void conversions()
    {
        QFETCH(int, kind);
        QFETCH(int, scale);
        QFETCH(QVariant, input);
        QFETCH(QString, stored);
        RecordSet rs;
        rs.define({field("f", FieldKind(kind), -1, scale)});
        QVERIFY(rs.append());
        // Without this first value a field that was simply left untouched would pass the cases
        // that expect NULL. The result is ignored, since some kinds refuse the number.
        rs.set_field("f", 12345);  // something other than NULL first, where it fits
        QCOMPARE(rs.set_field("f", input), !stored.isEmpty());
        if (stored.isEmpty())
            return;
        // Checked twice, in the buffer now and in the stored row after the post, so the value must
        // not change type or scale on the way.
        QCOMPARE(describe(rs.field("f")), stored);
        QVERIFY(rs.post());
        QCOMPARE(describe(rs.value(0, 0)), stored);
    }

    // A local record set has no server to refuse a long text: it keeps what
    // fits, without splitting a character.
    void local_text_cut_to_size_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("latin") << 4 << "abcdef" << "abcd";
        QTest::newRow("chinese") << 2 << QStringLiteral("外務員") << QStringLiteral("外務");
        QTest::newRow("fits") << 4 << "abcd" << "abcd";
        // The size counts characters, not QChars. The emoji takes two QChars but counts as one, so
        // "ab😀" fits a size of 3. Cutting at three QChars would leave half of the pair.
        QTest::newRow("pair counts once") << 3 << QStringLiteral("ab😀x") << QStringLiteral("ab😀");
        QTest::newRow("pair not split") << 2 << QStringLiteral("a😀") << QStringLiteral("a😀");
        QTest::newRow("pair at the cut") << 1 << QStringLiteral("a😀") << "a";
    }

    void local_text_cut_to_size()
    {
        QFETCH(int, size);
        QFETCH(QString, given);
        QFETCH(QString, kept);
        RecordSet rs;
        rs.define({field("t", FieldKind::Text, size)});
        QVERIFY(rs.append());
        QVERIFY(rs.set_field("t", given));
        QCOMPARE(rs.field("t").toString(), given);  // kept as given until the post
        QVERIFY(rs.post());
        QCOMPARE(rs.value(0, 0).toString(), kept);
    }

    void remove_rows()
    {
        RecordSet rs;
        rs.load(sort_rows());
        Recorder rec(rs);
        QVERIFY(rs.set_current(2));  // id 3
        rec.take();
        QVERIFY(rs.remove());
        QCOMPARE(ids(rs), QList<int>({1, 2, 4, 5, 6}));
        QCOMPARE(rs.field("id").toInt(), 4);  // the row after it
        // Id 4 was loaded as storage row 3 and moves up to 2 when id 3 is deleted, so a storage
        // row number kept from before a removal is stale.
        QCOMPARE(rs.storage_row(2), 2);       // later rows shift down
        QCOMPARE(rec.take(), QStringList({"removed 2 n=5", "current 2"}));

        QVERIFY(rs.last());
        QVERIFY(rs.remove());
        // No row follows the last one, so the row before it, id 5, becomes current and eof() is
        // true.
        QCOMPARE(rs.field("id").toInt(), 5);
        QVERIFY(rs.eof());

        // Removing in insert state drops the new row only.
        QVERIFY(rs.append());
        // In Insert, remove() works like a cancel: four rows before the append and four after.
        QVERIFY(rs.remove());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(rs.record_count(), 4);

        // Removing while editing removes the row.
        QVERIFY(rs.first());
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("code", "zzz"));
        // The buffered "zzz" is dropped and not posted; the row itself, id 1, goes.
        QVERIFY(rs.remove());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(ids(rs), QList<int>({2, 4, 5}));

        // Sorted: storage rows stay right after removals.
        QVERIFY(rs.set_sort("n DESC"));
        QCOMPARE(ids(rs), QList<int>({4, 5, 2}));
        QVERIFY(rs.first());
        QVERIFY(rs.remove());
        QCOMPARE(ids(rs), QList<int>({5, 2}));
        QVERIFY(rs.set_sort(""));
        QCOMPARE(ids(rs), QList<int>({2, 5}));

        // Ends with the same answers as a set that was empty from the start.
        while (!rs.is_empty())
            QVERIFY(rs.remove());
        QCOMPARE(rs.current(), -1);
        QVERIFY(rs.eof() && rs.bof());
        QVERIFY(!rs.remove());

        rs.load(sort_rows());
        rec.take();
        // Clearing is announced as one reset and not as six removals.
        QVERIFY(rs.clear_rows());
        QCOMPARE(rs.record_count(), 0);
        QCOMPARE(rec.take(), QStringList({"reset n=0", "current -1"}));
    }

    // --- Signals, controls, sharing ---------------------------------------------

    void signals_while_controls_disabled()
    {
        RecordSet rs;
        rs.load(station_rows());
        Recorder rec(rs);
        // The calls nest. After two of them the first enable_controls() must not release any
        // signal, so code that disables controls can call other code that does the same.
        rs.disable_controls();
        rs.disable_controls();
        QVERIFY(rs.controls_disabled());
        // The position, sort, filter, append, post and removal below would otherwise each send
        // signals. Ids 6, 4 and 1 pass ca>0, and the row appended with ca 9 is removed again,
        // which leaves the n=3 checked later.
        QVERIFY(rs.next());
        QVERIFY(rs.set_sort("stano DESC"));
        QVERIFY(rs.set_filter_text("ca>0"));
        QVERIFY(rs.append());
        QVERIFY(rs.set_field("ca", 9));
        QVERIFY(rs.post());
        QVERIFY(rs.remove());
        rs.enable_controls();
        QVERIFY(rs.controls_disabled());
        QVERIFY(rec.log.isEmpty());
        rs.enable_controls();
        QVERIFY(!rs.controls_disabled());
        // Once, as one refresh; the state is what it was.
        QCOMPARE(rec.take(), QStringList({"reset n=3", QStringLiteral("current %1").arg(rs.current())}));
        rs.enable_controls();  // unbalanced: ignored
        QVERIFY(rec.log.isEmpty());

        rs.disable_controls();
        // This time the state differs from what it was when the controls were disabled, so the
        // refresh also reports it.
        QVERIFY(rs.edit());
        rs.enable_controls();
        QCOMPARE(rec.take(), QStringList({"reset n=3", QStringLiteral("current %1").arg(rs.current()), "state Edit"}));
    }

    // Two forms over one list see one current row, sort and filter.
    void shared_by_two_views()
    {
        // Stands for a form: it keeps no row of its own and reads the record set again on every
        // signal. Because the slots are lambdas, this local class needs no moc code.
        struct View : QObject {
            View(RecordSet& rs)
            {
                auto show = [this, &rs] { shown = rs.field("stano").toString(); rows = rs.record_count(); };
                connect(&rs, &RecordSet::current_changed, this, show);
                connect(&rs, &RecordSet::reset, this, show);
                connect(&rs, &RecordSet::field_edited, this, show);
                // After a cancel it is this signal that makes the view read the restored text,
                // since row_changed is not connected.
                connect(&rs, &RecordSet::state_changed, this, show);
            }
            QString shown;
            int rows = 0;
        };
        RecordSet rs;
        View one(rs);
        View two(rs);
        rs.load(station_rows());
        QCOMPARE(one.shown, QStringLiteral("A01"));
        QCOMPARE(two.shown, QStringLiteral("A01"));

        QVERIFY(rs.locate("stano", "C04"));  // moved by the first form
        QCOMPARE(two.shown, QStringLiteral("C04"));
        QVERIFY(rs.set_sort("stano DESC"));  // sorted by the second
        QCOMPARE(one.shown, QStringLiteral("C04"));
        QCOMPARE(rs.record_number(), 3);
        // C04 belongs to the other group and drops out, so the first row left becomes current. In
        // descending order that is O'B, followed by B03 and A01.
        QVERIFY(rs.set_filter_text("[group]='外務'"));  // filtered by the first
        QCOMPARE(two.rows, 3);
        QCOMPARE(two.shown, QStringLiteral("O'B"));
        QVERIFY(rs.edit());  // edited through the second
        QVERIFY(rs.set_field("stano", "P01"));
        QCOMPARE(one.shown, QStringLiteral("P01"));
        rs.cancel();
        QCOMPARE(one.shown, QStringLiteral("O'B"));
    }

    void failed_write_changes_nothing()
    {
        RecordSet rs;
        rs.load(station_rows());
        // A table whose connection cannot be had: the function fills in the error and returns an
        // invalid connection, so each write fails before any statement could run.
        rs.bind_table({[](DbError* e) {
                           *e = DbError::link(QStringLiteral("no route"));
                           return QSqlDatabase();
                       },
                       QStringLiteral("stat"),
                       {QStringLiteral("stano")}});
        QVERIFY(rs.is_bound());
        // Clearing all rows is refused on a bound set. Since the recorder starts after it, the
        // later count of six is what shows that the rows stayed.
        QVERIFY(!rs.clear_rows());
        Recorder rec(rs);
        QVERIFY(rs.append());
        QVERIFY(rs.set_field("stano", "X"));
        DbError error;
        QVERIFY(!rs.post(&error));
        QCOMPARE(error.kind, DbError::Kind::Link);
        // A failed post keeps the state and the buffer, so the user can try again or cancel.
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        rs.cancel();
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("cc", "ZZ"));
        QVERIFY(!rs.post(&error));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        // Moving and sorting post the edit first and give up when that fails. Otherwise the
        // unsaved edit would be lost with the change of row or order.
        QVERIFY(!rs.next());  // the failed post keeps the row
        QCOMPARE(rs.current(), 0);
        QVERIFY(!rs.set_sort("stano"));
        QCOMPARE(rs.sort(), QString());
        rs.cancel();
        QVERIFY(!rs.remove(&error));
        QCOMPARE(rs.record_count(), 6);
        QCOMPARE(rs.value(0, "cc").toString(), QStringLiteral("CC"));
        // No "removed", "inserted" or "current" appears. The one "changed 0" comes from the cancel
        // that puts back the old cc.
        QCOMPARE(rec.take(), QStringList({"state Insert", "field 1", "state Browse", "state Edit", "field 5",
                                          "changed 0", "state Browse"}));
        // Unbound, the same rows are local again, so the removal needs no connection and succeeds.
        rs.unbind();
        QVERIFY(!rs.is_bound());
        QVERIFY(rs.remove());
    }

    // --- Size ------------------------------------------------------------------

    void million_rows()
    {
        constexpr int n = 1000000;
        // Measured before the rows exist, so that the difference covers both the building of the
        // rows and the load.
        const qint64 before = resident_bytes();
        {
            RowSet rows;
            rows.set_fields({field("id", FieldKind::Integer), field("code", FieldKind::Text, 10),
                             field("name", FieldKind::Text, 20), field("amount", FieldKind::Decimal, 9, 2),
                             field("day", FieldKind::Date), field("flag", FieldKind::Boolean)});
            const QDate base(2024, 1, 1);
            for (int i = 0; i < n; ++i)
                rows.append_row({i, QStringLiteral("C%1").arg(i % 1000, 6, 10, QLatin1Char('0')),
                                 QStringLiteral("客戶%1").arg(i), Decimal(i % 50000, 2).to_variant(),
                                 base.addDays(i % 365), (i % 2) == 0});
            RecordSet rs;
            // Moved and not copied, since a copy would hold the million rows twice and break the
            // limit checked below.
            rs.load(std::move(rows));
            QCOMPARE(rs.record_count(), n);
            QCOMPARE(rs.value(n - 1, "id").toInt(), n - 1);
            QVERIFY(rs.last());
            QCOMPARE(rs.record_number(), n);
            // The rows arrive as a list each (about 350 bytes with their two
            // texts); the record set keeps their values by column (192
            // bytes), and the allocator keeps the freed lists for later use:
            // about 520 bytes in all. An object per row on top of that, or
            // the rows kept twice, would pass 700.
            const qint64 per_row = (resident_bytes() - before) / n;
            QVERIFY2(per_row < 700, qPrintable(QStringLiteral("%1 bytes per row").arg(per_row)));

            // The amounts run from 0.00 to 499.99 and repeat every 50000 rows, so the highest
            // belongs to ids 49999, 99999 and so on, and the second key orders them.
            QVERIFY(rs.set_sort("amount DESC, id"));
            QCOMPARE(rs.value(0, "id").toInt(), 49999);
            QCOMPARE(rs.value(1, "id").toInt(), 99999);
            QCOMPARE(rs.field("id").toInt(), n - 1);  // the current row stayed
            // The flag is true for even ids. The current row, id 999999, is odd and leaves the
            // view, which is why a row is located before the edit.
            QVERIFY(rs.set_filter(Filter::eq("flag", true)));
            QCOMPARE(rs.record_count(), n / 2);
            QVERIFY(rs.locate("id", 500000));
            QVERIFY(rs.edit());
            // Rows with 499.99 have odd ids and are filtered out, so the best even row has 499.98.
            // The edited row, whose amount was 0.00, therefore moves to the top.
            QVERIFY(rs.set_field("amount", "499.99"));
            QVERIFY(rs.post());
            QCOMPARE(rs.value(0, "id").toInt(), 500000);
        }
    }

    // --- Queries and bound writes --------------------------------------------------

    void open_query_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("sqlite") << "sqlite";
    }

    void open_query()
    {
        QFETCH(QString, backend);
        // Without a server the PostgreSQL case is skipped and not failed; the SQLite case needs
        // none.
        if (backend == QLatin1String("postgres")) {
            QString why;
            if (!testserver::available(&why))
                QSKIP(qPrintable(why));
        }
        Backend b(backend);
        QVERIFY(b.ok());
        RecordSet rs;
        Recorder rec(rs);
        DbError error;
        // The time bound is exactly that of B02, so both rows pass only if it is written as the
        // backend compares it. SQLite keeps the times as text with a blank between date and time;
        // with a "T" in the bound value neither row would be found.
        QVERIFY2(rs.open_query(b.db(), "SELECT * FROM rs_item WHERE code >= ? AND update_date >= ? ORDER BY id",
                               {"A", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}, &error),
                 qPrintable(error.text));
        QVERIFY(!error.is_error());
        // The query opens an inactive set, so the state goes to Browse, after the rows and the
        // current index have been announced.
        QCOMPARE(rec.take(), QStringList({"reset n=2", "current 0", "state Browse"}));
        QCOMPARE(rs.record_count(), 2);
        QCOMPARE(rs.field_index("GROUP"), 2);
        QCOMPARE(rs.fields().at(1).kind, FieldKind::Text);
        QCOMPARE(rs.fields().at(0).kind, FieldKind::Integer);
        QCOMPARE(rs.value(1, "group").toString(), QStringLiteral("業務"));
        // Only PostgreSQL declares lengths, scales and a boolean type. From SQLite the amount
        // arrives as the plain integer that was stored.
        if (b.postgres()) {
            QCOMPARE(rs.fields().at(1).size, 6);
            QCOMPARE(rs.fields().at(3).kind, FieldKind::Decimal);
            QCOMPARE(rs.fields().at(3).scale, 2);
            QCOMPARE(describe(rs.value(0, "amount")), QStringLiteral("Decimal 12.50"));
            QCOMPARE(rs.fields().at(4).kind, FieldKind::Boolean);
            QCOMPARE(rs.fields().at(6).kind, FieldKind::DateTime);
        } else {
            QCOMPARE(describe(rs.value(0, "amount")), QStringLiteral("qlonglong 1250"));
        }
        QVERIFY(rs.value(1, "amount").isNull());

        // A Decimal value is bound by its text.
        QVERIFY(rs.open_query(b.db(), "SELECT code FROM rs_item WHERE amount = ?",
                              {b.postgres() ? dec("12.5") : QVariant(1250)}, &error));
        QCOMPARE(rs.record_count(), 1);

        // A failed query leaves the rows as they were.
        rec.take();
        // The single row of the previous query must stay, with its current position, and nothing
        // may be signalled.
        QVERIFY(!rs.open_query(b.db(), "SELECT nosuch FROM rs_item", {}, &error));
        QCOMPARE(error.kind, DbError::Kind::Other);
        QVERIFY(!error.text.isEmpty());
        QCOMPARE(rs.record_count(), 1);
        QCOMPARE(rs.field("code").toString(), QStringLiteral("A01"));
        QVERIFY(rec.log.isEmpty());
    }

    // Both tests run over the same backends, so the cases are filled in by one method.
    void bound_writes_data() { open_query_data(); }

    void bound_writes()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres")) {
            QString why;
            if (!testserver::available(&why))
                QSKIP(qPrintable(why));
        }
        Backend b(backend);
        QVERIFY(b.ok());
        RecordSet rs;
        DbError error;
        QVERIFY2(rs.open_query(b.db(), "SELECT * FROM rs_item ORDER BY id", {}, &error), qPrintable(error.text));
        // Names as the program's code spells them: PostgreSQL's are lower-case.
        rs.bind_table(b.binding(QStringLiteral("RS_Item"), {QStringLiteral("ID")}));

        // INSERT: NULL fields are left to the table's defaults and serial.
        QVERIFY(rs.append());
        // Only code and group are set. The id, the update_date and the flag come from the table,
        // and the checks after the post show that they were read back into the record set.
        QVERIFY(rs.set_field("code", "C03"));
        QVERIFY(rs.set_field("group", QStringLiteral("外務")));
        QVERIFY2(rs.post(&error), qPrintable(error.text));
        QCOMPARE(rs.record_count(), 3);
        QCOMPARE(rs.field("id").toInt(), 3);
        QVERIFY(!rs.field("update_date").isNull());
        QCOMPARE(rs.field("isagent").toBool(), false);
        QCOMPARE(b.scalar("SELECT \"group\" FROM rs_item WHERE id = 3").toString(), QStringLiteral("外務"));

        // UPDATE sets the changed fields only: another workstation's change
        // of another field survives. The original NULL matches.
        QVERIFY(b.exec_other("UPDATE rs_item SET \"group\" = 'X' WHERE id = 3"));
        QVERIFY(rs.edit());
        // The old note is NULL, and in SQL "note = NULL" is not true for any row. The condition
        // has to test for NULL in another way, or this post would find nothing.
        QVERIFY(rs.set_field("note", "hello"));
        QVERIFY2(rs.post(&error), qPrintable(error.text));
        QCOMPARE(b.scalar("SELECT note || \"group\" FROM rs_item WHERE id = 3").toString(), QStringLiteral("helloX"));

        // The row changed underneath: no row matches, an error, and nothing
        // changes here.
        QVERIFY(rs.first());
        // Here the other workstation changes the very field that is edited next. The record set
        // still has NULL as the old note, so the old value of an edited field takes part in
        // finding the row.
        QVERIFY(b.exec_other("UPDATE rs_item SET note = 'other' WHERE id = 1"));
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("note", "mine"));
        QVERIFY(!rs.post(&error));
        QCOMPARE(error.kind, DbError::Kind::Other);
        QVERIFY2(error.text.contains(QStringLiteral("記錄已被其他用戶修改或刪除")), qPrintable(error.text));
        // The edit stays open after the refusal. Cancelling gives back the values as loaded, so
        // "other" is in the table but not in the view.
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        rs.cancel();
        QVERIFY(rs.field("note").isNull());
        QCOMPARE(b.scalar("SELECT note FROM rs_item WHERE id = 1").toString(), QStringLiteral("other"));

        // A duplicate key is classified as one; the new row stays unposted.
        QVERIFY(rs.append());
        // The code column is UNIQUE and A01 exists, so the database refuses the row. Callers can
        // tell this case by its kind without reading the message.
        QVERIFY(rs.set_field("code", "A01"));
        QVERIFY(!rs.post(&error));
        QCOMPARE(error.kind, DbError::Kind::Duplicate);
        QVERIFY2(error.text.contains(QStringLiteral("重復鍵")), qPrintable(error.text));
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        QCOMPARE(rs.record_count(), 3);
        // Any other refusal is a plain error, not a lost link.
        QVERIFY(rs.set_field("code", QVariant()));
        QVERIFY(!rs.post(&error));
        QCOMPARE(error.kind, DbError::Kind::Other);
        rs.cancel();

        // A flag goes as the backend keeps it; editing a row that nobody
        // touched works with its NULL amount.
        QVERIFY(rs.locate("code", "B02"));
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("isagent", true));
        QVERIFY(rs.set_field("code", "B99"));
        QVERIFY2(rs.post(&error), qPrintable(error.text));
        // "AND isagent" is valid both for a boolean and for SQLite's 0 and 1, so one query checks
        // both backends.
        QCOMPARE(b.scalar("SELECT count(*) FROM rs_item WHERE code = 'B99' AND isagent AND amount IS NULL").toInt(), 1);

        // DELETE by key; a row already gone is an error and stays listed.
        QVERIFY(rs.locate("code", "C03"));
        QVERIFY2(rs.remove(&error), qPrintable(error.text));
        QCOMPARE(b.scalar("SELECT count(*) FROM rs_item").toInt(), 2);
        QVERIFY(b.exec_other("DELETE FROM rs_item WHERE code = 'A01'"));
        QVERIFY(rs.first());
        // The row was deleted elsewhere, so the statement affects nothing. The record set keeps
        // A01 in its list, and from here on it shows two rows while the table has one.
        QVERIFY(!rs.remove(&error));
        QVERIFY(error.text.contains(QStringLiteral("記錄已被其他用戶修改或刪除")));
        QCOMPARE(rs.record_count(), 2);
        QCOMPARE(rs.field("code").toString(), QStringLiteral("A01"));

        // Matched by all its fields, a row another station changed stays;
        // by its key alone it would have gone.
        QVERIFY(b.exec_other("UPDATE rs_item SET note = 'changed' WHERE code = 'B99'"));
        QVERIFY(rs.locate("code", "B99"));
        // By default the key alone decides. With AllFields the old note "x" no longer agrees with
        // the stored "changed", so nothing is deleted.
        QVERIFY(!rs.remove(&error, RecordSet::RowMatch::AllFields));
        QVERIFY(error.text.contains(QStringLiteral("記錄已被其他用戶修改或刪除")));
        QCOMPARE(b.scalar("SELECT count(*) FROM rs_item").toInt(), 1);
        QCOMPARE(rs.record_count(), 2);

        // Without a usable key nothing is written.
        rs.bind_table(b.binding(QStringLiteral("rs_item"), {QStringLiteral("nosuch")}));
        QVERIFY(rs.locate("code", "B99"));
        QVERIFY(!rs.remove(&error));
        QVERIFY(error.is_error());
        QCOMPARE(b.scalar("SELECT count(*) FROM rs_item").toInt(), 1);
    }

    // PostgreSQL holds what SQLite does not: sizes, scales, microseconds.
    void bound_postgres_types()
    {
        QString why;
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
        Backend b(QStringLiteral("postgres"));
        QVERIFY(b.ok());
        RecordSet rs;
        DbError error;
        QVERIFY(rs.open_query(b.db(), "SELECT * FROM rs_item ORDER BY id", {}, &error));
        rs.bind_table(b.binding());

        // A stored time has microseconds that the client never sees; the
        // row must still be found.
        QVERIFY(rs.first());
        QVERIFY(rs.edit());
        // The old value now takes part in finding the row, but the server holds 05.123789 seconds
        // and the client has at most milliseconds. An exact comparison would report the row as
        // changed by someone else.
        QVERIFY(rs.set_field("update_date", QDateTime(QDate(2024, 6, 1), QTime(8, 0))));
        // The stored 10:00:00.9997 reads as 10:00:01 when rounded to milliseconds, so even the
        // whole second differs from the stored one. Cutting off the fraction on the server side
        // would not match it.
        QCOMPARE(rs.field("slot").toTime(), QTime(10, 0, 1));
        QVERIFY(rs.set_field("slot", "11:00"));
        // Three decimals for a column with two: 13.456 becomes 13.46 in the table and in the
        // record set alike.
        QVERIFY(rs.set_field("amount", "13.456"));
        QVERIFY2(rs.post(&error), qPrintable(error.text));
        QCOMPARE(b.scalar("SELECT amount::text || ' ' || update_date::text || ' ' || slot::text FROM rs_item WHERE id = 1")
                     .toString(),
                 QStringLiteral("13.46 2024-06-01 08:00:00 11:00:00"));
        QCOMPARE(describe(rs.field("amount")), QStringLiteral("Decimal 13.46"));

        // A text longer than its column is refused before anything is sent.
        QVERIFY(rs.edit());
        // The column holds 20 characters and this text has 21. The message must name the field,
        // because the user may have filled in many.
        QVERIFY(rs.set_field("note", QString(21, QLatin1Char('n'))));
        QVERIFY(!rs.post(&error));
        QVERIFY(error.is_error());
        QVERIFY2(error.text.contains(QLatin1String("note")), qPrintable(error.text));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        // Nine Chinese characters, which take 27 bytes in UTF-8. The post succeeds because the
        // length is counted in characters; the row is still in Edit, so the shorter text can
        // follow directly.
        QVERIFY(rs.set_field("note", QStringLiteral("二十個字以內的備注")));
        QVERIFY2(rs.post(&error), qPrintable(error.text));

        // The inserted row comes back as stored: serial, defaults, Decimal.
        QVERIFY(rs.append());
        QVERIFY(rs.set_field("code", "N01"));
        QVERIFY(rs.set_field("amount", 7));
        QVERIFY(rs.set_field("update_date", "2024-07-08 09:10:11"));
        QVERIFY2(rs.post(&error), qPrintable(error.text));
        // The table started with two rows, so the serial gives 3. The integer 7 comes back as 7.00
        // with the scale of the column.
        QCOMPARE(rs.field("id").toInt(), 3);
        QCOMPARE(describe(rs.field("amount")), QStringLiteral("Decimal 7.00"));
        QCOMPARE(describe(rs.field("update_date")), QStringLiteral("QDateTime 2024-07-08 09:10:11"));
        QCOMPARE(b.scalar("SELECT update_date::text FROM rs_item WHERE id = 3").toString(),
                 QStringLiteral("2024-07-08 09:10:11"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file included below is
// required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_recordset)
#include "tst_recordset.moc"

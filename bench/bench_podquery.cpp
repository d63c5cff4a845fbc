// The POD query's main query on the network-sized data set (kestrova-admin
// load-volume): the program's path (podquery::open_by_time into a record
// set over the server link, as the window runs it) against the best
// hand-written SQL for the same rows through bare libpq on the same indexes,
// and the same hand-written SQL through the record set (the statement alone).
// Cases: one station for a day, a month and a year; every station for a day
// and for a month (the longest period the window allows when neither a
// station nor a counterpart narrows it); every station's shipments to the
// busiest next station over a year (a counterpart narrows it).
// Before measuring, the plan of each case and of a one-waybill lookup is
// printed to stderr (EXPLAIN ANALYZE).
//
// The other scan-record windows' main queries the same way (BM_scanquery_*):
// the manifest monitor's two pages, the whole-bag list and a bag's waybills,
// the bagging query by bag and by waybill, and the edit/delete searches by
// waybill numbers and by bag. Each runs its module's statement through the
// record set as its window does, against hand-written SQL for the same rows
// through bare libpq (and through the record set, to tell the statement's
// share from the client's); the row counts are compared before measuring.
//
// The POD query's baseline reads every value of the reply into a QString,
// the least a Qt program does to show a list (bare libpq alone leaves the
// values in its reply, which no program can show: BM_podquery_bare_unread
// is that, for the record). The other windows' *_bare_strings runs do the
// same beside their bare baseline. Before measuring, the bytes each POD case
// moves are printed, with the columns the list reads and with every column.
//
// Needs a server database holding the data set: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "bagquery.h"
#include "maniout.h"
#include "podedit.h"
#include "podquery.h"
#include "recordset.h"
#include "serverlink.h"
#include "serversettings.h"
#include "volumebench.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

ServerLink* server_link = nullptr;
PGconn* bare = nullptr;
QDateTime last_scan;

const QString station = QStringLiteral("V0007");

// What a plain Qt program does with the reply at the least: every value
// read into a QString it can show, kept until the list is dropped.
qint64 read_as_strings(PGresult* r)
{
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    std::vector<QString> values;
    values.reserve(size_t(rows) * size_t(columns));
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            values.push_back(QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
    return qint64(values.size());
}

// The next station most shipments go to (upper case), found in main().
QString busiest_next;

struct Case {
    const char* name;
    bool one_station;
    int days;
    bool to_busiest_next = false;  // 出貨 to it, else 收件
};
const Case cases[] = {
    {"station_day", true, 1},  {"station_month", true, 31}, {"station_year", true, 365},
    {"all_day", false, 1},     {"all_month", false, 31},    {"all_next_year", false, 365, true},
};
constexpr int case_count = int(std::size(cases));

podquery::ByTime criteria(const Case& c)
{
    podquery::ByTime t;
    t.operation = c.to_busiest_next ? QStringLiteral("出貨") : QStringLiteral("收件");
    t.to = last_scan;
    t.from = last_scan.addDays(-c.days);
    if (c.one_station)
        t.station = station;
    if (c.to_busiest_next)
        t.counterpart = busiest_next;
    return t;
}

// The hand-written statement for the same rows and columns (`columns`
// joined, the list's by default): constants where the program binds the
// fixed ones, the period bound.
QByteArray hand_sql(const Case& c, const QByteArray& columns = podquery::listed_columns().join(", ").toUtf8())
{
    QByteArray sql = "SELECT " + columns + " FROM pod WHERE stat_code = '" + (c.to_busiest_next ? "DF" : "PU")
                     + "' AND \"date\" BETWEEN $1 AND $2";
    if (c.to_busiest_next)
        sql += " AND upper(ctrno) = '" + busiest_next.toUtf8() + "'";
    if (c.one_station)
        sql += " AND upper(loc_code) = '" + station.toUtf8() + "'";
    return sql;
}

PGresult* run_bare(const QByteArray& sql, const podquery::ByTime& t)
{
    const QByteArray from = t.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray to = t.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const char* values[] = {from.constData(), to.constData()};
    return PQexecParams(bare, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0);
}

void BM_podquery_program(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!podquery::open_by_time(&rs, db, t, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

// The query as it was before it read only the list's columns: every column
// of the records, through the record set. For the record.
void BM_podquery_every_column(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::Statement s = podquery::by_time(criteria(c));
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!rs.open_query(db, s.sql, s.values, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

// Bare libpq; with `read_values` every value is also read into a QString.
void podquery_bare(benchmark::State& state, bool read_values)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    const QByteArray sql = hand_sql(c);
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* r = run_bare(sql, t);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        if (read_values)
            benchmark::DoNotOptimize(read_as_strings(r));
        rows = PQntuples(r);
        PQclear(r);
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void BM_podquery_bare_baseline(benchmark::State& state) { podquery_bare(state, true); }
void BM_podquery_bare_unread(benchmark::State& state) { podquery_bare(state, false); }

// What a reply of the statement carries on the wire: each row's message
// (type, length, column count) and each value's length and bytes.
qint64 reply_bytes(const QByteArray& sql, const podquery::ByTime& t, int* rows)
{
    PGresult* r = run_bare(sql, t);
    qint64 bytes = 0;
    *rows = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        *rows = PQntuples(r);
        for (int i = 0; i < *rows; ++i) {
            bytes += 7;
            for (int c = 0; c < PQnfields(r); ++c)
                bytes += 4 + (PQgetisnull(r, i, c) ? 0 : PQgetlength(r, i, c));
        }
    }
    PQclear(r);
    return bytes;
}

// The hand-written statement through the same record set: what is left of
// the difference is the statement's, not the client's.
void BM_podquery_hand_recordset(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    QString sql = QString::fromUtf8(hand_sql(c));
    sql.replace(QLatin1String("$1"), QLatin1String("?")).replace(QLatin1String("$2"), QLatin1String("?"));
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!rs.open_query(db, sql, {t.from, t.to}, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void explain(const char* title, const QByteArray& sql, const podquery::ByTime& t)
{
    PGresult* r = run_bare("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + sql, t);
    std::fprintf(stderr, "-- %s\n%s\n", title, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

// The other windows' queries: the program's statement as its window opens
// it, and hand-written SQL for the same rows with its text parameters.
struct ScanCase {
    const char* name;
    QString program_sql;
    QVariantList program_values;
    std::function<bool(RecordSet*, const QSqlDatabase&, DbError*)> open;
    QByteArray hand_sql;
    QList<QByteArray> hand_values;
};
constexpr int scan_case_count = 9;
std::vector<ScanCase> scan_cases;

PGresult* run_bare_values(const QByteArray& sql, const QList<QByteArray>& values, const QList<bool>& nulls = {})
{
    std::vector<const char*> v;
    for (int i = 0; i < values.size(); ++i)
        v.push_back(i < nulls.size() && nulls.at(i) ? nullptr : values.at(i).constData());
    return PQexecParams(bare, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
}

// A value as the server reads it in text.
QByteArray text_of(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return v.toString().toUtf8();
}

// The program's statement with numbered parameters, for EXPLAIN.
void explain_program(const ScanCase& c)
{
    QByteArray sql = c.program_sql.toUtf8();
    for (int i = 1; sql.contains('?'); ++i)
        sql.replace(sql.indexOf('?'), 1, "$" + QByteArray::number(i));
    QList<QByteArray> values;
    QList<bool> nulls;
    for (const QVariant& v : c.program_values) {
        values << text_of(v);
        nulls << v.isNull();
    }
    PGresult* r = run_bare_values("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + sql, values, nulls);
    std::fprintf(stderr, "-- %s (program)\n%s\n", c.name, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

void explain_hand(const ScanCase& c)
{
    PGresult* r = run_bare_values("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + c.hand_sql, c.hand_values);
    std::fprintf(stderr, "-- %s (hand-written)\n%s\n", c.name, c.hand_sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

// A single value of the data set, or empty.
QByteArray one_value(const QByteArray& sql)
{
    PGresult* r = PQexec(bare, sql.constData());
    QByteArray out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "bench_podquery: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return out;
}

QByteArray quoted(const QByteArray& text)
{
    QByteArray q = text;
    return "'" + q.replace('\'', "''") + "'";
}

// Builds the cases on the data set's own bag and waybills at the station;
// false when the set has none.
bool make_scan_cases()
{
    const QByteArray st = station.toUtf8();
    const QDateTime to = last_scan;
    const QDateTime from = last_scan.addDays(-31);
    const QByteArray from_text = text_of(from);
    const QByteArray to_text = text_of(to);

    // The station's last bag sent on, its fullest bag and one of that bag's
    // waybills.
    const QByteArray bag_sql = "SELECT bagno, stat_code, loc_code, ctrno FROM bagtobag WHERE stat_code = 'DF'"
                               " AND upper(loc_code) = " + quoted(st) + " ORDER BY \"date\" DESC LIMIT 1";
    PGresult* r = PQexec(bare, bag_sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
        PQclear(r);
        return false;
    }
    bagquery::BagKey key;
    key.bagno = QString::fromUtf8(PQgetvalue(r, 0, 0));
    key.stat_code = QString::fromUtf8(PQgetvalue(r, 0, 1));
    key.loc_code = QString::fromUtf8(PQgetvalue(r, 0, 2));
    if (!PQgetisnull(r, 0, 3))
        key.ctrno = QString::fromUtf8(PQgetvalue(r, 0, 3));
    PQclear(r);
    const QByteArray bi_bag = one_value("SELECT bagno FROM pod WHERE stat_code = 'BI' AND upper(loc_code) = " + quoted(st)
                                        + " GROUP BY bagno ORDER BY count(*) DESC, max(\"date\") DESC LIMIT 1");
    const QByteArray bi_waybill = one_value("SELECT jobno FROM pod WHERE stat_code = 'BI' AND bagno = " + quoted(bi_bag)
                                            + " ORDER BY jobno LIMIT 1");
    // Ten waybills received at the station in the month, spread over it.
    const QByteArray ten_sql = "SELECT jobno FROM (SELECT jobno, row_number() OVER (ORDER BY \"date\") AS n FROM pod"
                               " WHERE stat_code = 'PU' AND upper(loc_code) = " + quoted(st) + " AND \"date\" BETWEEN "
                               + quoted(from_text) + " AND " + quoted(to_text) + ") x WHERE n % 40 = 1 LIMIT 10";
    r = PQexec(bare, ten_sql.constData());
    QStringList ten;
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        ten << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    if (bi_bag.isEmpty() || bi_waybill.isEmpty() || ten.size() != 10)
        return false;

    const auto make = [](const char* name, auto statement, auto opener, const QByteArray& hand,
                         const QList<QByteArray>& hand_values) {
        ScanCase c;
        c.name = name;
        c.program_sql = statement.sql;
        c.program_values = statement.values;
        c.open = [statement, opener](RecordSet* rs, const QSqlDatabase& db, DbError* e) {
            return opener(rs, db, statement, e);
        };
        c.hand_sql = hand;
        c.hand_values = hand_values;
        return c;
    };

    maniout::ScansWithoutWaybill scans;
    scans.operation = QStringLiteral("到件");
    scans.from = from;
    scans.to = to;
    scans.station = station;
    scan_cases.push_back(make(
        "maniout_scans_without_waybill", maniout::scans_without_waybill(scans), &maniout::open,
        "SELECT p.mani_id, p.\"date\", p.jobno, p.refno, CAST('到件' AS varchar) AS \"type\", p.bagno, p.stat_time,"
        " p.stat_date, p.stat_name, p.loc_code, p.loc_name, p.ctrno, p.ctrname, p.operator, p.pcs, m.pcs AS mpcs,"
        " p.n1, p.n2, p.scale_weig, p.manino, p.stat_code, p.remark, m.jobno AS jobno1, m.hub"
        " FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
        " WHERE p.stat_code = 'AF' AND upper(p.loc_code) = " + quoted(st) + " AND p.loc_code = " + quoted(st)
            + " AND p.\"date\" BETWEEN $1::timestamp AND $2::timestamp AND m.jobno IS NULL ORDER BY p.\"date\"",
        {from_text, to_text}));

    maniout::WaybillsWithoutScan waybills;
    waybills.from = from;
    waybills.to = to;
    waybills.sender_station = station;
    scan_cases.push_back(make(
        "maniout_waybills_without_scan", maniout::waybills_without_scan(waybills), &maniout::open,
        "SELECT m.jobno AS jobno1, m.datem AS datem1, m.custno AS custno1, m.shipp1 AS shipp11, m.hub,"
        " m.clno AS clno1, m.shipp AS shipp1, m.product AS product1, m.pcs AS mpcs1, m.weig AS weig1,"
        " m.actual AS actual1, m.cc_charge AS cc_charge1, m.cur AS cur1, m.cod_charge AS cod_charge1,"
        " CAST(NULL AS varchar) AS jobno, CAST(NULL AS integer) AS pcs1, m.tran_code AS tran_code1,"
        " m.tran_name AS tran_name1, m.cc AS cc1"
        " FROM manifest m WHERE m.datem BETWEEN $1::timestamp AND $2::timestamp AND m.custno = " + quoted(st)
            + " AND NOT EXISTS (SELECT 1 FROM pod p WHERE p.jobno = m.jobno"
              " AND p.\"date\" BETWEEN $3::timestamp AND $4::timestamp) ORDER BY datem1",
        {from_text, to_text, text_of(from.addDays(-maniout::scan_margin_days)),
         text_of(to.addDays(maniout::scan_margin_days))}));

    bagquery::BagsByTime bags;
    bags.from = from;
    bags.to = to;
    bags.kind = QStringLiteral("出貨");
    bags.station = station;
    scan_cases.push_back(make("bags_by_time", bagquery::bags_by_time(bags), &bagquery::open,
                              "SELECT b.*, CAST('出貨' AS varchar) AS stat_code1 FROM bagtobag b"
                              " WHERE b.stat_code = 'DF' AND upper(b.loc_code) = " + quoted(st)
                                  + " AND b.loc_code = " + quoted(st)
                                  + " AND b.\"date\" BETWEEN $1::timestamp AND $2::timestamp",
                              {from_text, to_text}));

    const QByteArray bag = key.bagno.toUtf8();
    scan_cases.push_back(make("bags_by_number", bagquery::bags_by_number({key.bagno}), &bagquery::open,
                              "SELECT b.*, CASE WHEN b.stat_code = 'AF' THEN CAST('到件' AS varchar)"
                              " ELSE CAST('出貨' AS varchar) END AS stat_code1 FROM bagtobag b"
                              " WHERE upper(b.bagno) = " + quoted(bag.toUpper()),
                              {}));

    const QByteArray ctrno_test = key.ctrno.isNull() ? QByteArray("p.ctrno IS NULL")
                                                     : "p.ctrno = " + quoted(key.ctrno.toString().toUtf8());
    scan_cases.push_back(make("waybills_of_bag", bagquery::waybills_of_bag(key), &bagquery::open,
                              "SELECT p.\"date\", p.c1 AS bagno, p.jobno, p.pcs, m.actual, m.manino, m.hub, m.dest,"
                              " m.enaddr2, m.clno, m.shipp, m.consin, m.cnaddr"
                              " FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno WHERE p.c1 = " + quoted(bag)
                                  + " AND p.stat_code = " + quoted(key.stat_code.toUtf8()) + " AND p.loc_code = "
                                  + quoted(key.loc_code.toUtf8()) + " AND " + ctrno_test,
                              {}));

    const QByteArray bagging_head =
        "SELECT p.\"date\", p.loc_code, p.loc_name, p.bagno, p.jobno, p.pcs, m.actual, m.manino, m.hub, m.dest,"
        " m.enaddr2, m.clno, m.shipp, m.consin, m.cnaddr FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
        " WHERE p.stat_code = 'BI'";
    scan_cases.push_back(make("bagging_by_bag", bagquery::bagging_by_bag(QString::fromUtf8(bi_bag)), &bagquery::open,
                              bagging_head + " AND upper(p.bagno) = " + quoted(bi_bag.toUpper()), {}));
    scan_cases.push_back(make("bagging_by_waybill", bagquery::bagging_by_waybill(QString::fromUtf8(bi_waybill)),
                              &bagquery::open,
                              bagging_head + " AND upper(p.jobno) = " + quoted(bi_waybill.toUpper()), {}));

    // The edit and delete windows open their statement straight into the
    // record set.
    const auto open_statement = [](RecordSet* rs, const QSqlDatabase& db, const podquery::Statement& s, DbError* e) {
        return rs->open_query(db, s.sql, s.values, e);
    };
    QByteArray ten_array = "{";
    for (const QString& n : ten)
        ten_array += (ten_array.size() > 1 ? "," : "") + n.toUpper().toUtf8();
    ten_array += "}";
    scan_cases.push_back(make("podedit_by_numbers", podedit::by_numbers(ten, station), open_statement,
                              "SELECT * FROM pod WHERE upper(jobno) = ANY ($1::text[]) AND upper(loc_code) = "
                                  + quoted(st),
                              {ten_array}));
    scan_cases.push_back(make("podedit_by_bags", podedit::by_bags({QString::fromUtf8(bi_bag)}), open_statement,
                              "SELECT * FROM pod WHERE upper(bagno) = " + quoted(bi_bag.toUpper()), {}));
    return int(scan_cases.size()) == scan_case_count;
}

void BM_scanquery_program(benchmark::State& state)
{
    const ScanCase& c = scan_cases.at(state.range(0));
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!c.open(&rs, db, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void scanquery_bare(benchmark::State& state, bool read_values)
{
    const ScanCase& c = scan_cases.at(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* r = run_bare_values(c.hand_sql, c.hand_values);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        if (read_values)
            benchmark::DoNotOptimize(read_as_strings(r));
        rows = PQntuples(r);
        PQclear(r);
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void BM_scanquery_bare_baseline(benchmark::State& state) { scanquery_bare(state, false); }
void BM_scanquery_bare_strings(benchmark::State& state) { scanquery_bare(state, true); }

// The hand-written statement through the record set: what is left of the
// difference is the statement's, not the client's.
void BM_scanquery_hand_recordset(benchmark::State& state)
{
    const ScanCase& c = scan_cases.at(state.range(0));
    QString sql = QString::fromUtf8(c.hand_sql);
    QVariantList values;
    for (int i = c.hand_values.size(); i >= 1; --i)
        sql.replace(QLatin1Char('$') + QString::number(i), QStringLiteral("?"));
    for (const QByteArray& v : c.hand_values)
        values << QString::fromUtf8(v);
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!rs.open_query(db, sql, values, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

// Both sides must fetch the same rows, or the ratio means nothing.
bool same_rows(const ScanCase& c)
{
    DbError error;
    RecordSet rs;
    if (!c.open(&rs, server_link->database(&error), &error)) {
        std::fprintf(stderr, "bench_podquery: %s: %s\n", c.name, qPrintable(error.text));
        return false;
    }
    PGresult* r = run_bare_values(c.hand_sql, c.hand_values);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == rs.record_count();
    if (!ok)
        std::fprintf(stderr, "bench_podquery: %s: the program fetched %d rows, the hand-written SQL %d (%s)\n", c.name,
                     rs.record_count(), PQntuples(r), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

}  // namespace

BENCHMARK(BM_podquery_program)->DenseRange(0, case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_bare_baseline)->DenseRange(0, case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_hand_recordset)->DenseRange(0, case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_bare_unread)->DenseRange(0, case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_every_column)->DenseRange(0, case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scanquery_program)->DenseRange(0, scan_case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scanquery_bare_baseline)->DenseRange(0, scan_case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scanquery_hand_recordset)->DenseRange(0, scan_case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scanquery_bare_strings)->DenseRange(0, scan_case_count - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    volumebench::set_time_zone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ServerLink server(QStringLiteral("bench_podquery"));
    if (!volumebench::connect("bench_podquery", server, &bare, &last_scan))
        return 1;
    server_link = &server;
    busiest_next = QString::fromUtf8(
        one_value("SELECT upper(ctrno) FROM pod WHERE stat_code = 'DF' GROUP BY 1 ORDER BY count(*) DESC LIMIT 1"));

    // The program's own statement (as podquery builds it) and the waybill
    // lookups the scan-record windows make.
    for (const Case& c : cases) {
        const podquery::Statement s = podquery::by_time(criteria(c), podquery::listed_columns());
        QByteArray sql = s.sql.toUtf8();
        for (int i = 1; sql.contains('?'); ++i)
            sql.replace(sql.indexOf('?'), 1, i <= 2 ? "$" + QByteArray::number(i)
                                                    : "'" + s.values.at(i - 1).toString().toUtf8() + "'");
        explain(c.name, sql, criteria(c));
    }
    for (const Case& c : cases) {
        int rows = 0;
        const qint64 listed = reply_bytes(hand_sql(c), criteria(c), &rows);
        const qint64 all = reply_bytes(hand_sql(c, "*"), criteria(c), &rows);
        std::fprintf(stderr, "POD query bytes, %s (%d rows): %lld with the %d listed columns, %lld with every column\n",
                     c.name, rows, static_cast<long long>(listed), int(podquery::listed_columns().size()),
                     static_cast<long long>(all));
    }
    explain("one waybill (upper)", "SELECT * FROM pod WHERE upper(jobno) = upper('KV0000123457') AND $1::text <> $2::text",
            criteria(cases[0]));
    explain("one waybill", "SELECT * FROM pod WHERE jobno = 'KV0000123457' AND $1::text <> $2::text", criteria(cases[0]));
    explain("one bag (upper)",
            "SELECT * FROM pod WHERE upper(bagno) = upper((SELECT bagno FROM pod WHERE jobno = 'KV0000123457' "
            "AND stat_code = 'BI')) AND stat_code = 'BI' AND $1::text <> $2::text",
            criteria(cases[0]));

    if (!make_scan_cases()) {
        std::fprintf(stderr, "bench_podquery: the data set has no bag or waybills at %s\n", qPrintable(station));
        return 1;
    }
    bool same = true;
    for (const ScanCase& c : scan_cases) {
        explain_program(c);
        explain_hand(c);
        same = same_rows(c) && same;
    }
    if (!same)
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PQfinish(bare);
    return 0;
}

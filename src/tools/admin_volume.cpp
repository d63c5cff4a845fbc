/*
 * Fills an initialised database with a repeatable set of stations, waybills and scans, all inside
 * one transaction, so a failure at any step before the commit leaves nothing behind. Master rows
 * are made by SQL on the server, while waybills and scans are made here and streamed as COPY text.
 * Each waybill is worked out from the seed and its index alone, so the waybill pass and the scan
 * pass derive it separately and nothing per waybill is stored. The whole-bag rows are then derived
 * in SQL from the loaded scans. The order is fixed: lock and check the mark, masters, drop
 * indexes, copy, bags, indexes, mark, commit, and ANALYZE last.
 */
#include "admin_volume.h"

#include <QByteArray>
#include <QTimeZone>
#include <QStringList>

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace volume {

// k = 0 gives V0001. The SQL in load builds the same codes with lpad, so both must change
// together. Bag numbers rely on exactly four digits, which is why load stops at 9999 stations.
QString station_code(int k)
{
    return QStringLiteral("V%1").arg(k + 1, 4, 10, QLatin1Char('0'));
}

// i = 0 gives KV0000000001. The ten digits set the upper limit on waybills that load accepts.
QString waybill_number(qint64 i)
{
    return QStringLiteral("KV%1").arg(i + 1, 10, 10, QLatin1Char('0'));
}

}  // namespace volume

namespace {

// The master SQL creates users 1 to this number at each station and way_of draws from the same
// range, so the operators named in waybills and scans exist.
constexpr int users_per_station = 5;
constexpr int couriers_per_station = 5;
constexpr qint64 day = 86400;
// Goes unescaped into SQL and into COPY rows, so it must hold no quote, tab, newline or backslash.
const char* network_code = "kvol";

// splitmix64: fast, and the same rows for the same seed.
struct Random {
    // Any start value works, zero included, because next adds an odd step that runs through all
    // 64-bit values before repeating.
    quint64 state;
    quint64 next()
    {
        // The state is a plain counter and only the returned copy is mixed. The unsigned
        // wraparound here and in the multiplications is intended.
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, since zero would divide by zero; the limits checked
    // at the start of load keep it so.
    qint64 below(qint64 n) { return qint64(next() % quint64(n)); }
    // Both ends are included: between(2, 5) is 2 + below(4), so 2, 3, 4 or 5.
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }
};

void put_int(std::string& out, qint64 v)
{
    // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of room and
    // its error code needs no test.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Needs 0 to 99; 7 becomes "07".
void put_two(std::string& out, int v)
{
    out.push_back(char('0' + v / 10));
    out.push_back(char('0' + v % 10));
}

// Hundredths as a decimal text.
void put_hundredths(std::string& out, qint64 v)
{
    // 1234 becomes "12.34" and 5 becomes "0.05". v must not be negative, because the remainder
    // would then be negative too and put_two would not produce digits.
    put_int(out, v / 100);
    out.push_back('.');
    put_two(out, int(v % 100));
}

struct Civil {
    int y, m, d, hh, mm, ss;
};

// Seconds since 1970 (a naive local time) to its calendar fields.
Civil civil(qint64 secs)
{
    qint64 days = secs / day;
    qint64 rest = secs % day;
    // C++ division rounds towards zero, so times before 1970 need this step to round down: -1
    // becomes day -1 with 86399 seconds, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += day;
        --days;
    }
    // Counts days from 1 March of year 0 instead. With years starting in March the leap day comes
    // last and no longer shifts the other months.
    days += 719468;
    // The calendar repeats every 400 years, or 146097 days. The subtraction for negative days
    // makes the division round down.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the right year of the
    // era, 0 to 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0, and 153 is the length of each run of five months from March.
    // For 1970-01-01 the day of the year is 306, so mp is 1532 / 153 = 10, which becomes January,
    // and the day comes out as 1.
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year that began the year before, hence the extra
    // one.
    const int y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y, m, d, int(rest / 3600), int(rest % 3600 / 60), int(rest % 60)};
}

// The year is not padded, so the text is a proper ISO date only for years of four digits.
void put_date(std::string& out, const Civil& c)
{
    put_int(out, c.y);
    out.push_back('-');
    put_two(out, c.m);
    out.push_back('-');
    put_two(out, c.d);
}

void put_timestamp(std::string& out, const Civil& c)
{
    put_date(out, c);
    out.push_back(' ');
    put_two(out, c.hh);
    out.push_back(':');
    put_two(out, c.mm);
    out.push_back(':');
    put_two(out, c.ss);
}

// Fills from the right and pads with zeros: 35 in width 7 is 000000Z and 36 is 0000010. Digits
// beyond the width are dropped, and the width must not exceed the 16 bytes of the buffer.
void put_base36(std::string& out, quint64 v, int width)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buf[16];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = digits[v % 36];
        v /= 36;
    }
    out.append(buf, size_t(width));
}

// Code and name as UTF-8, converted once so that the row builders can append them without
// conversion. The position in the vector is the station index used everywhere in load.
struct Station {
    std::string code;
    std::string name;
};

// One scan row of pod as COPY text.
struct Scan {
    // Points at a string literal, so nothing has to be freed.
    const char* code;
    int at;        // station index
    int ctr_kind;  // 0 none, 1 station, 2 courier
    int ctr;       // station index or courier number of `at`
    // Seconds since 1970 in naive local time, as civil expects them.
    qint64 time;
};

// Owns the libpq connection for the length of one load. Closing it also makes the server roll back
// a transaction left open.
class Connection {
public:
    explicit Connection(const ConnectionSpec& s)
    {
        // The arrays below hold bare pointers into these byte arrays, so they must live until the
        // connect call has returned.
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                         user = s.user.toUtf8(), password = s.password.toUtf8(),
                         timeout = QByteArray::number(s.connect_timeout), sslmode = s.ssl_mode.toUtf8(),
                         root = s.ssl_root_cert.toUtf8();
        std::vector<const char*> keys = {"host", "port", "dbname", "user", "connect_timeout", "client_encoding",
                                         "application_name"};
        // Keys and values pair up by position, so any entry added to one needs its partner in the
        // other.
        std::vector<const char*> values = {host.constData(), port.constData(), db.constData(), user.constData(),
                                           timeout.constData(), "UTF8", "kestrova-admin load-volume"};
        // Empty settings are left out, and libpq then looks for them in its own places, such as
        // environment variables or the password file.
        if (!password.isEmpty()) {
            keys.push_back("password");
            values.push_back(password.constData());
        }
        if (!s.is_socket() && !sslmode.isEmpty()) {
            keys.push_back("sslmode");
            values.push_back(sslmode.constData());
        }
        if (!root.isEmpty()) {
            keys.push_back("sslrootcert");
            values.push_back(root.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // The last argument, 0, takes the database name literally instead of reading it as a
        // connection string. A failed attempt still returns an object, which carries the message
        // for error() and must be finished like a good one.
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    }
    ~Connection() { PQfinish(conn_); }
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(conn_)).trimmed(); }
    PGconn* get() const { return conn_; }

private:
    PGconn* conn_ = nullptr;
};

}  // namespace

VolumeLoader::VolumeLoader(ConnectionSpec server, Log log) : server_(std::move(server)), log_(std::move(log)) {}

bool VolumeLoader::load(const VolumeSize& size)
{
    error_.clear();
    // One station would leave way_of no other station to send to, and its below(stations - 1)
    // would divide by zero. The comma operator in these returns sets the message and then yields
    // false.
    if (size.stations < 2)
        return error_ = QStringLiteral("load-volume needs at least 2 stations"), false;
    if (size.waybills < 1 || size.waybills > 9'999'999'999LL)
        return error_ = QStringLiteral("load-volume needs 1 to 9999999999 waybills"), false;
    if (size.stations > 9999)
        return error_ = QStringLiteral("load-volume takes at most 9999 stations"), false;
    // The lower bound also keeps the range from which way_of draws the pickup time above zero.
    if (size.days < 1 || size.days > 36500)
        return error_ = QStringLiteral("load-volume needs a period of 1 to 36500 days"), false;

    Connection c(server_);
    if (!c.ok())
        return error_ = QStringLiteral("cannot open database %1: %2").arg(server_.database, c.error()), false;
    PGconn* conn = c.get();

    // Runs SQL text, which may hold several statements; PQexec stops at the first that fails and
    // returns its error. On failure error_ is set, and on success the first column of the result
    // is added to the list, if one was given.
    const auto exec = [&](const QString& sql, QStringList* first_column = nullptr) {
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok)
            error_ = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        else if (first_column)
            for (int i = 0; i < PQntuples(r); ++i)
                *first_column << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return ok;
    };
    // Calls PQexec directly, so error_ keeps the reason for the failure whatever ROLLBACK answers.
    // It returns false so that callers can return it at once. PostgreSQL undoes dropped indexes
    // too, so those come back with the rollback.
    const auto rollback = [&](const QString& where) {
        const QString why = error_;
        PQclear(PQexec(conn, "ROLLBACK"));
        error_ = where + QStringLiteral(": ") + why;
        return false;
    };

    const QDateTime until_local = size.until.isValid()
        ? size.until
        : QDateTime::currentDateTime().addSecs(-QDateTime::currentDateTime().time().second());
    // Naive seconds: the server's timestamps carry no zone.
    const qint64 until = QDateTime(until_local.date(), until_local.time(), QTimeZone::utc()).toSecsSinceEpoch();
    // The period is [start, until), both in naive seconds.
    const qint64 start = until - qint64(size.days) * day;

    // SET LOCAL ends with the transaction. Without synchronous commit a server crash may lose the
    // load but cannot corrupt it, and the larger memory serves the index builds at the end.
    if (!exec(QStringLiteral("BEGIN")) || !exec(QStringLiteral("SET LOCAL synchronous_commit = off"))
        || !exec(QStringLiteral("SET LOCAL maintenance_work_mem = '512MB'")))
        return rollback(QStringLiteral("start"));
    // A second loader waits here, then finds the mark.
    if (!exec(QStringLiteral("LOCK TABLE kestrova_schema_migrations IN EXCLUSIVE MODE")))
        return rollback(QStringLiteral("database %1 is not initialised").arg(server_.database));
    QStringList seen;
    if (!exec(QStringLiteral("SELECT name FROM kestrova_schema_migrations WHERE name = '%1'").arg(volume::loaded_label),
              &seen))
        return rollback(QStringLiteral("reading the migrations"));
    // Nothing has failed here, so there is no reason to add to the message; the plain ROLLBACK
    // just gives up the lock.
    if (!seen.isEmpty()) {
        PQclear(PQexec(conn, "ROLLBACK"));
        return error_ = QStringLiteral("database %1 already holds the data set").arg(server_.database), false;
    }

    // These names and codes must match what the SQL below writes to stat, as the scans repeat
    // them. Station 0 is V0001 and 量測0001站.
    std::vector<Station> stations;
    for (int k = 0; k < size.stations; ++k)
        stations.push_back({volume::station_code(k).toStdString(),
                            QStringLiteral("量測%1站").arg(k + 1, 4, 10, QLatin1Char('0')).toStdString()});

    // Stations, users and couriers: a few hundred rows each, made on the server.
    const QString n = QString::number(size.stations);
    // The doubled percent sign becomes a single one before the arguments go in, which leaves SQL's
    // modulo operator. Arguments in order are stations, network, number of hubs, users and
    // couriers per station. With 200 stations there are 10 hubs, so V0001 and V0011 both get R0,
    // the same grouping the waybills use.
    const QString masters = QStringLiteral(
        "INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c3, operator)"
        " SELECT 'V' || lpad(k::text, 4, '0'), '量測' || lpad(k::text, 4, '0') || '站', '%2', '0',"
        "        'V' || lpad(k::text, 4, '0'), true, 'R' || ((k - 1) %% %3), 'admin'"
        "   FROM generate_series(1, %1) k;"
        "INSERT INTO staff (userid, name, ns_code, station, group1, level)"
        " SELECT 'V' || lpad(k::text, 4, '0') || 'U' || u, '量測員' || lpad(k::text, 4, '0') || '-' || u,"
        "        'V' || lpad(k::text, 4, '0'), '量測' || lpad(k::text, 4, '0') || '站', '%2', false"
        "   FROM generate_series(1, %1) k, generate_series(1, %4) u;"
        "INSERT INTO sector (member, name, loc_code, \"group\", network, operator)"
        " SELECT 'V' || lpad(k::text, 4, '0') || 'C' || u, '量測快遞' || lpad(k::text, 4, '0') || '-' || u,"
        "        'V' || lpad(k::text, 4, '0'), '外務', '%2', 'admin'"
        "   FROM generate_series(1, %1) k, generate_series(1, %5) u;")
                                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                                .arg(n, QString::fromLatin1(network_code))
                                .arg(std::max(1, size.stations / 20))
                                .arg(users_per_station)
                                .arg(couriers_per_station);
    if (!exec(masters))
        return rollback(QStringLiteral("stations, users and couriers"));
    log_(QStringLiteral("%1 stations, %2 users, %3 couriers").arg(size.stations).arg(size.stations * users_per_station)
             .arg(size.stations * couriers_per_station));

    // Index upkeep row by row would cost far more than building each index
    // once over the loaded rows.
    QStringList index_defs;
    // Skips primary keys and indexes that a constraint depends on, since DROP INDEX refuses those.
    // They stay and are kept up during the COPY.
    const QString own_indexes = QStringLiteral(
        "FROM pg_index i WHERE i.indrelid IN ('pod'::regclass, 'manifest'::regclass) AND NOT i.indisprimary"
        "  AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)");
    // Definitions and names are both read before the drop, as the definitions vanish with the
    // indexes. The regclass text is quoted and qualified where needed, so the names can be joined
    // straight into the statement.
    QStringList index_names;
    if (!exec(QStringLiteral("SELECT pg_get_indexdef(i.indexrelid) ") + own_indexes + QStringLiteral(" ORDER BY 1"),
              &index_defs)
        || !exec(QStringLiteral("SELECT i.indexrelid::regclass::text ") + own_indexes + QStringLiteral(" ORDER BY 1"),
                 &index_names))
        return rollback(QStringLiteral("reading the indexes"));
    // With no index to drop, the statement would be a syntax error.
    if (!index_names.isEmpty() && !exec(QStringLiteral("DROP INDEX ") + index_names.join(QStringLiteral(", "))))
        return rollback(QStringLiteral("dropping the indexes"));

    // Streams rows from fill into a COPY. Each call of fill appends one waybill's rows and returns
    // false with the last one, whose rows are still sent.
    const auto copy = [&](const char* statement, const std::function<bool(std::string&)>& fill) {
        PGresult* r = PQexec(conn, statement);
        const bool in = PQresultStatus(r) == PGRES_COPY_IN;
        if (!in)
            error_ = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!in)
            return false;
        std::string buf;
        // Twice the chunk size, so the rows that carry a chunk past 1 MiB do not force a new
        // allocation; clear keeps the memory for the next chunk.
        buf.reserve(1 << 21);
        bool more = true;
        while (more) {
            buf.clear();
            while (more && buf.size() < (1u << 20))
                more = fill(buf);
            if (PQputCopyData(conn, buf.data(), int(buf.size())) != 1) {
                error_ = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
                // Ending with a message makes the server fail the COPY, and taking its result gets
                // the connection ready for the ROLLBACK. The error text was saved first because
                // these calls may replace it.
                PQputCopyEnd(conn, "failed");
                PQclear(PQgetResult(conn));
                return false;
            }
        }
        if (PQputCopyEnd(conn, nullptr) != 1) {
            error_ = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            return false;
        }
        bool ok = true;
        // Bad rows and broken constraints are reported here and not while sending. The results
        // must be read up to the null before the connection takes another command.
        while (PGresult* res = PQgetResult(conn)) {
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                ok = false;
                error_ = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            }
            PQclear(res);
        }
        return ok;
    };

    // Stations 0 to hubs - 1 serve as hubs, one per 20 stations and at least one. This must equal
    // the count given to the station SQL.
    const int hubs = std::max(1, size.stations / 20);
    // Pickup, departure and arrival scans before this time get visible = t, later ones f.
    const qint64 settled_before = until - 30 * day;

    // Waybills. The same seed gives the same way for each waybill in both
    // passes, so the scans agree with their waybill.
    struct Way {
        // Station indexes from 0. The hub is never the origin or the destination.
        int origin, dest, hub;  // hub -1: straight
        int pcs;
        qint64 weight;  // hundredths
        qint64 cod;     // hundredths, 0 none
        // Hundredths; above zero makes the waybill CC, zero PP.
        qint64 collect;
        // Time of the pickup scan, in [start, until).
        qint64 t0;
        // Numbers from 1 within a station: the pickup courier and user_o at the origin, the
        // delivery courier at the destination. user_d serves at the destination and also at the
        // hub.
        int pickup_courier, delivery_courier, user_o, user_d;
    };
    // Each waybill has its own generator, so any of them can be worked out without the ones before
    // it. The order of the draws is part of the data set: adding, removing or moving one changes
    // what every later draw gives.
    const auto way_of = [&](qint64 i) {
        Random r{size.seed * 0x100000001B3ULL + quint64(i) * 0x9E3779B97F4A7C15ULL};
        Way w;
        w.origin = int(r.below(size.stations));
        // Drawn from one station fewer, then moved past the origin, which gives every other
        // station an equal chance without a retry. With 5 stations and origin 2, draws 0, 1, 2, 3
        // become 0, 1, 3, 4.
        w.dest = int(r.below(size.stations - 1));
        if (w.dest >= w.origin)
            ++w.dest;
        const int hub = w.dest % hubs;
        // About one waybill in three goes through the hub of its destination: with 10 hubs,
        // destination 57 uses hub 7. It goes straight when that hub is one of its own ends.
        w.hub = (r.below(3) == 0 && hub != w.origin && hub != w.dest) ? hub : -1;
        w.pcs = r.below(5) == 0 ? int(r.between(2, 5)) : 1;
        // 0.50 to 30.00 for each piece.
        w.weight = r.between(50, 3000) * w.pcs;
        // One waybill in 20, in whole hundreds from 100.00 to 5000.00.
        w.cod = r.below(20) == 0 ? r.between(1, 50) * 10000 : 0;
        w.collect = r.below(10) == 0 ? r.between(50, 500) * 100 : 0;
        // Waybills of the last days are still on their way at the end.
        w.t0 = start + r.below(qint64(size.days) * day);
        w.pickup_courier = int(r.between(1, couriers_per_station));
        w.delivery_courier = int(r.between(1, couriers_per_station));
        w.user_o = int(r.between(1, users_per_station));
        w.user_d = int(r.between(1, users_per_station));
        return w;
    };

    // Shared by reference with both row builders, which advance it themselves.
    qint64 i = 0;
    const bool manifest_ok = copy(
        "COPY manifest (jobno, mani_id, bagno, loc_code, operator, datem, custno, ctrno, hub, dest, enaddr2,"
        " ctrno1, product, descr, pcs, weig, actual, cc, cc_charge, cod_charge) FROM STDIN",
        [&](std::string& out) {
            // The appends must follow the column list exactly. Nothing is escaped, because none of
            // the codes and names holds a tab, newline or backslash.
            const Way w = way_of(i);
            const std::string jobno = volume::waybill_number(i).toStdString();
            const Station& o = stations[size_t(w.origin)];
            const Station& d = stations[size_t(w.dest)];
            out += jobno;
            out += '\t';
            out += jobno;
            out += '\t';
            out += network_code;
            out += '\t';
            out += d.code;
            out += '\t';
            out += o.code;
            out += 'U';
            put_int(out, w.user_o);
            out += '\t';
            put_timestamp(out, civil(w.t0));
            out += '\t';
            out += o.code;
            out += '\t';
            out += o.code;
            out += 'C';
            put_int(out, w.pickup_courier);
            out += '\t';
            out += "R";
            put_int(out, w.dest % hubs);
            out += '\t';
            out += d.code;
            out += '\t';
            out += d.name;
            out += '\t';
            out += d.code;
            out += 'C';
            put_int(out, w.delivery_courier);
            // The literal carries its tabs and fills two columns, product and descr. A single
            // piece under 2.00 counts as a document.
            out += w.pcs == 1 && w.weight < 200 ? "\tDOX\t文件\t" : "\tSPX\t貨物\t";
            put_int(out, w.pcs);
            out += '\t';
            put_hundredths(out, w.weight);
            out += '\t';
            put_hundredths(out, w.weight);
            out += w.collect > 0 ? "\tCC\t" : "\tPP\t";
            put_hundredths(out, w.collect);
            out += '\t';
            put_hundredths(out, w.cod);
            out += '\n';
            // With one waybill i becomes 1 and the result is false, so exactly one row is written.
            return ++i < size.waybills;
        });
    if (!manifest_ok)
        return rollback(QStringLiteral("copying the waybills"));
    log_(QStringLiteral("%1 waybills").arg(size.waybills));

    // Scans: each waybill's way in order, one COPY for all.
    qint64 serial = 0;
    qint64 scans = 0;
    // The second pass starts again from the first waybill.
    i = 0;
    // Eight is the longest way: three scans at the origin, two at a hub and three at the
    // destination. It is reused for each waybill, and only the first count entries belong to the
    // current one.
    std::array<Scan, 8> way_scans{};
    const bool pod_ok = copy(
        "COPY pod (mani_id, jobno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\", loc_code, loc_name,"
        " ctrno, ctrname, pcs, n1, n2, scale_weig, operator, manino, visible, isserver, remark) FROM STDIN",
        [&](std::string& out) {
            const Way w = way_of(i);
            // A second generator with another seed for the times between scans, so changes to
            // those draws leave the waybills as they are.
            Random r{size.seed ^ (quint64(i) * 0xD1B54A32D192ED03ULL)};
            const std::string jobno = volume::waybill_number(i).toStdString();
            int count = 0;
            qint64 t = w.t0;
            // The first stop after the origin; it also ends the bag number.
            const int next = w.hub >= 0 ? w.hub : w.dest;
            way_scans[size_t(count++)] = {"PU", w.origin, 2, w.pickup_courier, t};
            // Each step adds at least ten minutes, so the scans are strictly in order of time. The
            // loop below relies on that when it stops at the first late one.
            t += r.between(10, 120) * 60;
            way_scans[size_t(count++)] = {"BI", w.origin, 0, 0, t};
            t += r.between(30, 240) * 60;
            way_scans[size_t(count++)] = {"DF", w.origin, 1, next, t};
            if (w.hub >= 0) {
                t += r.between(120, 600) * 60;
                way_scans[size_t(count++)] = {"AF", w.hub, 1, w.origin, t};
                t += r.between(60, 240) * 60;
                way_scans[size_t(count++)] = {"DF", w.hub, 1, w.dest, t};
            }
            t += r.between(120, 720) * 60;
            // The station it came from: the origin when it went straight, otherwise the hub.
            way_scans[size_t(count++)] = {"AF", w.dest, 1, next == w.dest ? w.origin : w.hub, t};
            t += r.between(60, 360) * 60;
            way_scans[size_t(count++)] = {"OD", w.dest, 2, w.delivery_courier, t};
            t += r.between(60, 300) * 60;
            way_scans[size_t(count++)] = {"OK", w.dest, 2, w.delivery_courier, t};

            for (int s = 0; s < count; ++s) {
                const Scan& sc = way_scans[size_t(s)];
                // The rest of the way lies after the period, which leaves the waybill unfinished.
                // The pickup is always written, as it falls before the end.
                if (sc.time >= until)
                    break;
                const Station& at = stations[size_t(sc.at)];
                const Civil when = civil(sc.time);
                const std::string code = sc.code;
                // A bag a day per station and next station.
                std::string bag;
                if (code == "BI") {
                    // V0001 on 2025-03-07 with next stop V0012 gives BV00012503070012. The
                    // whole-bag SQL finds these by their BV prefix and reads the next station from
                    // the last four digits.
                    bag = "B" + at.code;
                    put_two(bag, when.y % 100);
                    put_two(bag, when.m);
                    put_two(bag, when.d);
                    bag += stations[size_t(next)].code.substr(1);
                }
                out += jobno;
                // The running serial makes mani_id unique among the scans of a waybill; the very
                // first ends in 0000000.
                put_base36(out, quint64(serial++), 7);
                out += '\t';
                out += jobno;
                out += '\t';
                // The bagno column takes the bag number when bagging, the cash on delivery amount
                // on departures and arrivals that have one, and otherwise \N, the null of COPY
                // text.
                if (code == "BI")
                    out += bag;
                else if ((code == "DF" || code == "AF") && w.cod > 0)
                    put_hundredths(out, w.cod);
                else
                    out += "\\N";
                out += '\t';
                out += code;
                out += '\t';
                if (code == "PU")
                    out += at.name + "收件入庫";
                else if (code == "BI")
                    out += at.name + "打包裝袋，袋號為" + bag;
                else if (code == "DF")
                    out += "離開" + at.name;
                else if (code == "AF")
                    out += "到達" + at.name;
                else if (code == "OD")
                    out += "派件中";
                else
                    out += "簽收人：收件人";
                out += '\t';
                // One time goes into three columns: the day at midnight, hours and minutes as four
                // digits such as 1305, and the full timestamp.
                put_date(out, when);
                out += " 00:00:00\t";
                put_two(out, when.hh);
                put_two(out, when.mm);
                out += '\t';
                put_timestamp(out, when);
                out += '\t';
                out += at.code;
                out += '\t';
                out += at.name;
                out += '\t';
                if (sc.ctr_kind == 1) {
                    out += stations[size_t(sc.ctr)].code;
                    out += '\t';
                    out += stations[size_t(sc.ctr)].name;
                } else if (sc.ctr_kind == 2) {
                    out += at.code;
                    out += 'C';
                    put_int(out, sc.ctr);
                    // Must build the same courier name as the sector SQL, for example 量測快遞0001-3.
                    out += "\t量測快遞";
                    out += at.code.substr(1);
                    out += '-';
                    put_int(out, sc.ctr);
                } else {
                    out += "\\N\t\\N";
                }
                out += '\t';
                put_int(out, w.pcs);
                out += '\t';
                put_int(out, code == "PU" ? 1 : w.pcs);
                out += '\t';
                if (code == "BI")
                    out += "1.00";
                else if (code == "AF")
                    put_hundredths(out, w.weight);
                else
                    out += "\\N";
                out += '\t';
                if (code == "AF")
                    put_hundredths(out, w.weight);
                else
                    out += "\\N";
                out += '\t';
                out += at.code;
                out += 'U';
                // The user number is valid at any station, since all have the same number of
                // users.
                put_int(out, sc.at == w.origin ? w.user_o : w.user_d);
                out += '\t';
                out += network_code;
                out += '\t';
                if (code == "PU" || code == "DF" || code == "AF")
                    out += sc.time < settled_before ? "t" : "f";
                else
                    out += "\\N";
                // Ends the row with isserver and an empty remark; an empty field in COPY text is
                // an empty string, not null.
                out += code == "DF" ? "\tf\t\n" : "\t\\N\t\n";
                ++scans;
            }
            return ++i < size.waybills;
        });
    if (!pod_ok)
        return rollback(QStringLiteral("copying the scans"));
    log_(QStringLiteral("%1 scans").arg(scans));

    // Each bag leaves its station as a whole after its last bagging and
    // reaches the next station (the end of its number) some hours later.
    if (!exec(QStringLiteral(
            "INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, \"date\", weig, pcs, operator)"
            " SELECT b.bagno, e.code,"
            "        CASE e.code WHEN 'DF' THEN b.loc_code ELSE s.stano END,"
            "        CASE e.code WHEN 'DF' THEN b.loc_name ELSE s.station END,"
            "        CASE e.code WHEN 'DF' THEN s.stano ELSE b.loc_code END,"
            "        CASE e.code WHEN 'DF' THEN s.station ELSE b.loc_name END,"
            "        b.last + CASE e.code WHEN 'DF' THEN interval '30 minutes' ELSE interval '6 hours' END,"
            "        CASE e.code WHEN 'DF' THEN b.n * 1.50 END, b.n, b.op"
            "   FROM (SELECT bagno, min(loc_code) AS loc_code, min(loc_name) AS loc_name, max(\"date\") AS last,"
            "                count(*) AS n, min(operator) AS op"
            "           FROM pod WHERE stat_code = 'BI' AND bagno LIKE 'BV%' GROUP BY bagno) b"
            "   JOIN stat s ON s.stano = 'V' || right(b.bagno, 4)"
            "  CROSS JOIN (VALUES ('DF'), ('AF')) e(code)"
            "  WHERE b.last + CASE e.code WHEN 'DF' THEN interval '30 minutes' ELSE interval '6 hours' END"
            "        < timestamp '%1'")
                  .arg(QDateTime::fromSecsSinceEpoch(until, QTimeZone::utc())
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))))
        return rollback(QStringLiteral("whole bags"));

    // Runs the saved definitions as they were. The drop locked both tables until the commit, so no
    // other session sees them without their indexes.
    for (const QString& def : index_defs)
        if (!exec(def))
            return rollback(QStringLiteral("building %1").arg(def));
    log_(QStringLiteral("%1 indexes built again").arg(index_defs.size()));

    // The mark commits together with the rows, so finding it means the load was complete.
    if (!exec(QStringLiteral("INSERT INTO kestrova_schema_migrations (name) VALUES ('%1')").arg(volume::loaded_label))
        || !exec(QStringLiteral("COMMIT")))
        return rollback(QStringLiteral("committing"));
    // The rows are already committed here. A failure still returns false, but the data set stays
    // and a second load will be refused.
    if (!exec(QStringLiteral("ANALYZE stat, staff, sector, manifest, pod, bagtobag")))
        return error_ = QStringLiteral("analysing: ") + error_, false;
    log_(QStringLiteral("loaded the data set: %1 to %2")
             .arg(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                  QDateTime::fromSecsSinceEpoch(until, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    return true;
}

// The program's server paths at a distance: each runs through a DelayProxy
// that holds every byte KESTROVA_BENCH_DELAY_MS (default 25 ms) each way,
// carries 10 Mbit/s each way and holds a connect for its TCP handshake, and
// once directly on loopback. For each path it prints the time (median of its
// runs), the round trips and bytes the proxy counted, and the ratio to the
// path's floor: the round trips the work truly needs times the round trip,
// plus the bytes it moved at 10 Mbit/s.
//
// The round trips each path needs: opening a connection, its handshake (see
// connect_round_trips); a procedure call or a query, one; a login, two (the
// user row; the company worker's one request), its connections opened ahead
// while the user types; the track search, two (the events, then the header
// of the waybill they name), on a connection opened ahead; an upload, one.
//
// Paths: opening one connection; a procedure with its row set on first use
// and prepared; a query into a record set; one master
// table downloaded into its cache file; the login from the click (the user
// row, then the company worker with and without 是否更新基本資料: its own
// connection, the clock, the company row and, ticked, every master table),
// with the GUI connection opening at the click as it does after the
// connection thread configured the link; the same ticked login of a station
// with 100,000 customers (made in the database the first time), without a
// cache and on a later day with 50 of them changed; the track search as its
// window runs it (t_track_thread on the program's link, a connection opened
// ahead as after the login, searches following one another); the upload of
// buffered scans, beside the best plain way of storing the same rows over
// the same link (bare libpq: COPY, and one INSERT of all rows, each one
// transaction).
//
// Needs the program's schema with the demo network loaded, reachable on TCP
// with a password: KESTROVA_BENCH_TCP_PORT (on 127.0.0.1),
// KESTROVA_BENCH_TCP_USER, KESTROVA_BENCH_TCP_PASSWORD,
// KESTROVA_BENCH_DATABASE. With KESTROVA_BENCH_SSL_ROOT_CERT (the server's
// authority) every connection uses TLS and checks the server as a station
// does (verify-full); without it, none does. KESTROVA_BENCH_UPLOAD_ROWS lists
// the upload sizes (default "1000,10000"; empty for none).
// KESTROVA_BENCH_REPEATS overrides the runs of every path but the uploads
// (which run once). A word given on the command line runs only the paths
// whose names contain it.

#include "admin_station.h"
#include "apppath.h"
#include "d_insertpod.h"
#include "d_jb_base_getbase.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "delayproxy.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "pgdriver.h"
#include "podupload.h"
#include "recordid.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "t_track_thread.h"
#include "d_track.h"
#include "t_companythread.h"
#include "userlogin.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <libpq-fe.h>
#include <map>
#include <memory>

namespace {

constexpr double link_bits_per_second = DelayProxy::default_bits_per_second;

// No window may open while measuring; whatever a path would show is printed.
class SilentSeam : public seam::Backend {
public:
    seam::Button message(const seam::MessageRequest& r) override
    {
        std::fprintf(stderr, "bench_distance: %s\n", qPrintable(r.text));
        return seam::Ok;
    }
    int run_dialog(QDialog*) override { return 0; }
    QString file_name(const seam::FileRequest&) override { return {}; }
    void play_sound(const QString&, int) override {}
};

const QString ssl_root_cert = qEnvironmentVariable("KESTROVA_BENCH_SSL_ROOT_CERT");

ConnectionSpec tcp_spec(quint16 port)
{
    ConnectionSpec spec;
    spec.host = QStringLiteral("127.0.0.1");
    spec.port = port;
    spec.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    spec.user = qEnvironmentVariable("KESTROVA_BENCH_TCP_USER");
    spec.password = qEnvironmentVariable("KESTROVA_BENCH_TCP_PASSWORD");
    spec.ssl_mode = ssl_root_cert.isEmpty() ? QStringLiteral("disable") : QStringLiteral("verify-full");
    spec.ssl_root_cert = ssl_root_cert;
    return spec;
}

// The fewest round trips of opening a connection with these settings
// (PostgreSQL 15, SCRAM-SHA-256, TLS 1.3): the TCP handshake; with TLS the
// SSLRequest and its answer, and TLS 1.3's one round trip (ClientHello, then
// the server's whole flight; the client's Finished leaves with the startup
// message); the startup message, answered by the SASL request; the SCRAM
// exchange's two messages (client-first, client-final), the second answered
// with the session's parameters and ReadyForQuery. A client whose first
// ClientHello offers only a key share for X25519 (OpenSSL's default) pays one
// more: PostgreSQL 15 takes one named curve (ssl_ecdh_curve, prime256v1) and
// answers with a HelloRetryRequest; a client that offers P-256 first does not.
int connect_round_trips()
{
    return 1 + (ssl_root_cert.isEmpty() ? 0 : 2) + 1 + 2;
}

// One run of a path: set up untimed, then `timed` is what is measured; it
// answers false (and says why on stderr) when the path failed.
struct Run {
    std::function<bool()> timed;
    std::function<void()> after;  // untimed, after the measurement
};
using Setup = std::function<Run(const ConnectionSpec&)>;

struct Path {
    QString name;
    int floor_round_trips;
    int runs;
    Setup setup;
};

struct Sample {
    double ms = 0;
    DelayProxy::Counters counted;
};

bool measure(const Setup& setup, const ConnectionSpec& spec, DelayProxy* proxy, Sample* sample)
{
    Run run = setup(spec);
    if (!run.timed)
        return false;
    const DelayProxy::Counters before = proxy ? proxy->counters() : DelayProxy::Counters();
    QElapsedTimer clock;
    clock.start();
    const bool ok = run.timed();
    sample->ms = clock.nsecsElapsed() / 1e6;
    if (proxy)
        sample->counted = proxy->counters() - before;
    if (run.after)
        run.after();
    return ok;
}

Sample median(QList<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    return samples.at(samples.size() / 2);
}

QString size_text(qint64 bytes)
{
    if (bytes >= 1000000)
        return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 2);
    if (bytes >= 1000)
        return QStringLiteral("%1 kB").arg(bytes / 1e3, 0, 'f', 1);
    return QStringLiteral("%1 B").arg(bytes);
}

QString time_text(double ms)
{
    return ms >= 10000 ? QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 1)
                       : QStringLiteral("%1 ms").arg(ms, 0, 'f', ms >= 100 ? 0 : 1);
}

// --- the paths -------------------------------------------------------------

Run open_connection(const ConnectionSpec& spec)
{
    static int serial = 0;
    const QString name = QStringLiteral("bench.open.%1").arg(++serial);
    return {[spec, name] {
                pgdriver::register_driver();
                QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(pgdriver::driver_name), name);
                DbError error;
                const bool ok = ServerLink::open(db, spec, &error);
                if (!ok)
                    std::fprintf(stderr, "bench_distance: %s\n", qPrintable(error.text));
                return ok;
            },
            [name] {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }};
}

// A link whose GUI connection is open: the calls below start from there.
std::shared_ptr<ServerLink> open_link(const ConnectionSpec& spec)
{
    static int serial = 0;
    auto link = std::make_shared<ServerLink>(QStringLiteral("bench.link.%1").arg(++serial));
    link->configure(spec);
    DbError error;
    link->database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_distance: %s\n", qPrintable(error.text));
        return {};
    }
    return link;
}

// The currencies of the network through the master-data procedure: a
// procedure with its row set whose server side costs next to nothing (the
// user row's would add the password hash's own time).
std::unique_ptr<StoredProc> currency_call(ServerLink& link)
{
    const Tjb_base_getbase getbase;
    auto proc = std::make_unique<StoredProc>(link, QStringLiteral("bench_getbase"), getbase.procedure(),
                                             getbase.signature());
    proc->set_value(QStringLiteral("@index"), 6);
    proc->set_value(QStringLiteral("@isnetwork_stano"), false);
    proc->set_value(QStringLiteral("@stattype"), QStringLiteral("0"));
    proc->set_value(QStringLiteral("@tablename"), QStringLiteral("[currency]"));
    proc->set_value(QStringLiteral("@comnetwork"), QStringLiteral("ktw"));
    proc->set_value(QStringLiteral("@loc_code"), QStringLiteral("TPE"));
    proc->set_value(QStringLiteral("@operator"), QStringLiteral("tpe01"));
    return proc;
}

bool call_with_rows(StoredProc& proc)
{
    DbError error;
    if (!proc.open(&error) || proc.result().row_count() == 0) {
        std::fprintf(stderr, "bench_distance: the currencies: %s\n", qPrintable(error.text));
        return false;
    }
    return true;
}

Run call_first_use(const ConnectionSpec& spec)
{
    auto link = open_link(spec);
    if (!link)
        return {};
    return {[link] { return call_with_rows(*currency_call(*link)); }, {}};
}

Run call_prepared(const ConnectionSpec& spec)
{
    auto link = open_link(spec);
    if (!link)
        return {};
    std::shared_ptr<StoredProc> proc = currency_call(*link);
    if (!call_with_rows(*proc))
        return {};
    return {[link, proc] { return call_with_rows(*proc); }, {}};
}

Run query_into_record_set(const ConnectionSpec& spec)
{
    auto link = open_link(spec);
    if (!link)
        return {};
    return {[link] {
        RecordSet rows;
        DbError error;
        const bool ok = rows.open_query(link->database(), QStringLiteral("SELECT * FROM stat WHERE balance = ?"),
                                        {QStringLiteral("ktw")}, &error)
                        && rows.record_count() > 0;
        if (!ok)
            std::fprintf(stderr, "bench_distance: the stations: %s\n", qPrintable(error.text));
        return ok;
    }, {}};
}

// The station folder the login and the downloads write their cache files in.
QString station_dir;

Run download_one_table(const ConnectionSpec& spec)
{
    auto link = open_link(spec);
    if (!link)
        return {};
    auto getbase = std::make_shared<Tjb_base_getbase>();
    getbase->comnetwork = QStringLiteral("ktw");
    getbase->loc_code = QStringLiteral("TPE");
    getbase->stattype = QStringLiteral("0");
    getbase->operator_ = QStringLiteral("tpe01");
    if (getbase->connect(*link) != QLatin1String("1"))
        return {};
    return {[link, getbase] {
        const QString answer = getbase->download(station_dir + QStringLiteral("/datas"), 9, QStringLiteral("cust"));
        if (answer != QLatin1String("1"))
            std::fprintf(stderr, "bench_distance: the customers: %s\n", qPrintable(answer));
        return answer == QLatin1String("1");
    }, {}};
}

// Stands in for the login dialog: takes the company worker's reports and
// answers those that wait, as the dialog would once its box is closed.
class LoginWindow : public QObject {
public:
    QEventLoop loop;
    QList<int> failures;  // kinds that failed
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
            failures << int(m->lparam());
            worker->resume();
            break;
        case tcompanythread::newer_version:
            failures << -1;
            worker->terminate_worker();
            loop.quit();
            break;
        case tcompanythread::finished:
            loop.quit();
            break;
        default:
            break;
        }
    }
};

Setup login_path(bool update)
{
    return [update](const ConnectionSpec& spec) -> Run {
        TDataModule1* module = TDataModule1::instance();
        reset_login_values();
        login().login_online = true;
        // What the connection thread leaves: the link configured, the GUI
        // connection opening at its next use (the click).
        module->ADOConnection.close();
        module->ADOConnection.configure(spec);
        // As the connection thread does, while the user types: the click's
        // connection and the worker's are opened ahead.
        module->ADOConnection.open_ahead(2);
        QDeadlineTimer typing(5000);
        while (module->ADOConnection.ready_ahead() < 2 && !typing.hasExpired())
            QThread::msleep(10);
        // The worker outlives the measurement: the dialog closes at its last
        // report and does not wait for it to close its connection.
        auto window = std::make_shared<LoginWindow>();
        auto worker = std::make_shared<std::unique_ptr<tcompanythread>>();
        return {[update, module, window, worker] {
                    UserLogin check;
                    const UserLogin::Result result =
                        check.check(QStringLiteral("tpe01"), QStringLiteral("Tpe#0101"));
                    if (result.outcome != UserLogin::Outcome::Accepted) {
                        std::fprintf(stderr, "bench_distance: the login was not accepted\n");
                        return false;
                    }
                    login().login_ok = true;
                    worker->reset(new tcompanythread(window.get(), module->ADOConnection, login().login_network,
                                                     update));
                    window->worker = worker->get();
                    window->loop.exec();
                    if (!window->failures.isEmpty()) {
                        std::fprintf(stderr, "bench_distance: the company worker failed (kind %d)\n",
                                     window->failures.first());
                        return false;
                    }
                    return true;
                },
                [worker] { worker->reset(); }};
    };
}

// --- the login of a station with many customers --------------------------------

constexpr int many_customers = 100000;
constexpr int daily_changes = 50;

// Runs statements as the bench's login (the owner), directly.
bool run_direct(const ConnectionSpec& direct, const QStringList& statements)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench.customers"));
    bool ok = ServerLink::open(db, direct, nullptr);
    {
        QSqlQuery q(db);
        for (const QString& sql : statements) {
            if (!ok)
                break;
            ok = q.exec(sql);
            if (!ok)
                std::fprintf(stderr, "bench_distance: %s\n", qPrintable(q.lastError().text()));
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench.customers"));
    return ok;
}

// 100,000 customers of the login's station (TPE), made once; each run then
// changes 50 of them, as a day of a station's work might.
bool customers_of_a_big_station(const ConnectionSpec& direct)
{
    static bool made = false;
    if (made)
        return true;
    made = run_direct(direct, {QStringLiteral(
        "INSERT INTO cust (clno, cname, cname1, chname, caddr, enaddr1, city, country, phone, faxno, ctc_sale, "
        "loc_code, bill_cycle, invtitle, invaddr, remark) "
        "SELECT 'BX' || lpad(g::text, 7, '0'), '客戶' || g, '客戶簡稱' || g, '大量客戶股份有限公司' || g, "
        "'臺北市中山區大量路' || g || '號', 'NO. ' || g || ' BULK ROAD', '臺北市', 'TAIWAN', "
        "'02-' || lpad(g::text, 8, '0'), '02-' || lpad((g + 1)::text, 8, '0'), '王先生', 'TPE', 'PP', "
        "'大量客戶股份有限公司' || g, '臺北市中山區大量路' || g || '號', md5(g::text) "
        "FROM generate_series(1, %1) g ON CONFLICT DO NOTHING").arg(many_customers)});
    return made;
}

Setup big_station_login(bool cache_kept, quint16 direct_port)
{
    return [cache_kept, direct_port](const ConnectionSpec& spec) -> Run {
        const ConnectionSpec direct = tcp_spec(direct_port);
        if (!customers_of_a_big_station(direct))
            return {};
        const QString cust = station_dir + QStringLiteral("/datas/cust.cache");
        if (!cache_kept) {
            QFile::remove(cust);
        } else {
            CacheStamp stamp;
            // The first day: a whole download, untimed.
            if (!read_cache_stamp(cust, &stamp)) {
                Run first = login_path(true)(direct);
                if (!first.timed || !first.timed())
                    return {};
                if (first.after)
                    first.after();
            }
            static int day = 0;
            ++day;
            if (!run_direct(direct, {QStringLiteral("UPDATE cust SET remark = 'day %1' WHERE clno IN "
                                                    "(SELECT 'BX' || lpad((g * 1999 + %1)::text, 7, '0') "
                                                    "FROM generate_series(1, %2) g)")
                                         .arg(day)
                                         .arg(daily_changes)}))
                return {};
        }
        return login_path(true)(spec);
    };
}

// --- the track search ------------------------------------------------------

// Stands in for the track search window: waits for the worker's last report.
class TrackWindow : public QObject {
public:
    QEventLoop loop;
    QList<int> failures;  // codes other than the end

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != ThreadMessageEvent::event_type())
            return;
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        if (m->message() != t_track_thread::msg_track_result)
            return;
        if (m->wparam() == t_track_thread::finished)
            loop.quit();
        else
            failures << m->wparam();
    }
};

// A waybill of the demo network with its receiving, shipping and child scans.
const QString tracked_waybill = QStringLiteral("KTW300000002");

// One link per server address, as the program has one: after the login it
// has a connection opened ahead; each search follows the one before, the
// time a user takes between two numbers (a few seconds) given to whatever
// the link opens ahead meanwhile.
// Closed before the program's QtSql connections go (main's end).
std::map<int, std::shared_ptr<ServerLink>> track_links;

Run track_search(const ConnectionSpec& spec)
{
    std::map<int, std::shared_ptr<ServerLink>>& links = track_links;
    std::shared_ptr<ServerLink>& link = links[spec.port];
    if (!link) {
        link = std::make_shared<ServerLink>(QStringLiteral("bench.track.%1").arg(spec.port));
        link->configure(spec);
        // Logged in as a station is: the login's session keeps a connection
        // opened ahead, replaced as a search takes it.
        const UserLogin::SessionAnswer session = UserLogin::open_session(
            *link, QStringLiteral("tpe01"), scramble_login_password(QStringLiteral("Tpe#0101")));
        if (session.session_key.isEmpty()) {
            std::fprintf(stderr, "bench_distance: the track search's login: %s\n", qPrintable(session.error.text));
            link.reset();
            return {};
        }
        link->bind_session(session.session_key, ServerLink::LoginRanHere::Yes);
    }
    QDeadlineTimer pause(3000);
    while (link->ready_ahead() < 1 && !pause.hasExpired())
        QThread::msleep(10);
    auto window = std::make_shared<TrackWindow>();
    auto worker = std::make_shared<WorkerPtr<t_track_thread>>();
    return {[link, window, worker] {
                worker->reset(new t_track_thread(window.get(), *link, tracked_waybill, 1, track::waybill,
                                                 QStringLiteral("tpe01")));
                window->loop.exec();
                t_track_thread& done = **worker;
                done.wait();
                if (!window->failures.isEmpty() || !done.events_open() || !done.header_open()
                    || done.events().row_count() == 0 || done.header().row_count() != 1) {
                    std::fprintf(stderr, "bench_distance: the track search failed (code %d): %s\n",
                                 window->failures.value(0), qPrintable(done.error().text));
                    return false;
                }
                return true;
            },
            [worker] { worker->reset(); }};
}

// --- the upload --------------------------------------------------------------

const QString local_name = QStringLiteral("bench.local");

bool fill_buffer(int rows)
{
    QSqlDatabase db = QSqlDatabase::database(local_name, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM pod")) || !db.transaction())
        return false;
    if (!q.prepare(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\", "
            "loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, operator, manino, isserver, remark) "
            "VALUES (?, ?, '', '', 'DF', '離開台北站', '2024-03-05 00:00:00', ?, '2024-03-05 09:30:00', 'TPE', "
            "'臺北中山站', 'TYN', '桃園轉運中心', ?, ?, ?, 'tpe01', 'kx', '0', '')")))
        return false;
    for (int i = 0; i < rows; ++i) {
        const QString jobno = QStringLiteral("D%1").arg(i, 9, 10, QLatin1Char('0'));
        const int pcs = 1 + i % 3;
        for (const QVariant& v : QVariantList{new_record_id(jobno), jobno,
                                              QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0')), pcs,
                                              pcs, 100 + i})
            q.addBindValue(v);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

bool empty_server_pod(const ConnectionSpec& spec)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench.setup"));
    bool ok = ServerLink::open(db, spec, nullptr);
    {
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("TRUNCATE pod"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench.setup"));
    return ok;
}

Setup upload(int rows, quint16 direct_port)
{
    return [rows, direct_port](const ConnectionSpec& spec) -> Run {
        if (!empty_server_pod(tcp_spec(direct_port)) || !fill_buffer(rows)) {
            std::fprintf(stderr, "bench_distance: cannot set up the upload\n");
            return {};
        }
        auto list = std::make_shared<RecordSet>();
        if (!list->open_query(QSqlDatabase::database(local_name, false),
                              QStringLiteral("SELECT * FROM pod ORDER BY id")))
            return {};
        list->bind_table({[](DbError*) { return QSqlDatabase::database(local_name, false); }, QStringLiteral("pod"),
                          {QStringLiteral("id")}});
        auto link = open_link(spec);
        if (!link)
            return {};
        // The server takes scans only from a logged-in station.
        const UserLogin::SessionAnswer session = UserLogin::open_session(
            *link, QStringLiteral("tpe01"), scramble_login_password(QStringLiteral("Tpe#0101")));
        if (session.session_key.isEmpty()) {
            std::fprintf(stderr, "bench_distance: the upload's login: %s\n", qPrintable(session.error.text));
            return {};
        }
        link->bind_session(session.session_key, ServerLink::LoginRanHere::Yes);
        return {[rows, list, link] {
            const PodUploadResult result = upload_pod_rows(nullptr, list.get(), *link, QStringLiteral("臺北中山站"));
            if (!result.ok() || result.taken != rows) {
                std::fprintf(stderr, "bench_distance: the upload took %d of %d rows: %s\n", result.taken, rows,
                             qPrintable(result.error));
                return false;
            }
            return true;
        }, {}};
    };
}

// The best plain way of storing the same rows: bare libpq over the same
// link, on a connection opened beforehand with the same settings.

PGconn* connect_bare(const ConnectionSpec& spec)
{
    const QByteArray host = spec.host.toUtf8();
    const QByteArray port = QByteArray::number(spec.port);
    const QByteArray database = spec.database.toUtf8();
    const QByteArray user = spec.user.toUtf8();
    const QByteArray password = spec.password.toUtf8();
    const QByteArray sslmode = spec.ssl_mode.toUtf8();
    const QByteArray sslrootcert = spec.ssl_root_cert.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "sslrootcert", nullptr};
    const char* values[] = {host.constData(),     port.constData(),    database.constData(),    user.constData(),
                            password.constData(), sslmode.constData(), sslrootcert.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_distance: bare libpq: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// The server's scan columns the upload fills from the buffer, with their
// types for the arrays of the one INSERT.
struct BaselineColumn {
    const char* name;
    const char* type;
};
constexpr BaselineColumn baseline_columns[] = {
    {"mani_id", "varchar"},   {"jobno", "varchar"},     {"refno", "varchar"},   {"bagno", "varchar"},
    {"stat_code", "varchar"}, {"stat_name", "varchar"}, {"stat_date", "timestamp"}, {"stat_time", "varchar"},
    {"\"date\"", "timestamp"}, {"loc_code", "varchar"},  {"loc_name", "varchar"}, {"ctrno", "varchar"},
    {"ctrname", "varchar"},   {"pcs", "integer"},       {"n1", "integer"},      {"n2", "numeric"},
    {"operator", "varchar"},  {"manino", "varchar"},    {"remark", "varchar"}};
constexpr int baseline_column_count = int(std::size(baseline_columns));

QString baseline_column_list()
{
    QStringList names;
    for (const BaselineColumn& c : baseline_columns)
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

// The buffered rows, as text, in the columns above.
QList<QStringList> buffered_rows()
{
    QList<QStringList> rows;
    QSqlQuery q(QSqlDatabase::database(local_name, false));
    if (!q.exec(QStringLiteral("SELECT %1 FROM pod ORDER BY id").arg(baseline_column_list())))
        return rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < baseline_column_count; ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}

bool bare_ok(PGresult* r, ExecStatusType wanted, const char* what)
{
    const bool ok = PQresultStatus(r) == wanted;
    if (!ok)
        std::fprintf(stderr, "bench_distance: %s: %s", what, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

enum class Plain { Copy, OneInsert };

Setup plain_upload(int rows, quint16 direct_port, Plain way)
{
    return [rows, direct_port, way](const ConnectionSpec& spec) -> Run {
        if (!empty_server_pod(tcp_spec(direct_port)) || !fill_buffer(rows)) {
            std::fprintf(stderr, "bench_distance: cannot set up the plain upload\n");
            return {};
        }
        auto buffered = std::make_shared<QList<QStringList>>(buffered_rows());
        if (buffered->size() != rows)
            return {};
        std::shared_ptr<PGconn> conn(connect_bare(spec), [](PGconn* c) {
            if (c)
                PQfinish(c);
        });
        if (!conn)
            return {};
        const QString columns = baseline_column_list();
        if (way == Plain::Copy) {
            return {[conn, buffered, columns] {
                // COPY's text form: tabs between values, a line per row.
                QByteArray data;
                for (const QStringList& row : *buffered) {
                    for (int c = 0; c < row.size(); ++c) {
                        QString value = row.at(c);
                        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                            .replace(QLatin1Char('\t'), QLatin1String("\\t"))
                            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
                            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
                        if (c > 0)
                            data += '\t';
                        data += value.toUtf8();
                    }
                    data += '\n';
                }
                const QByteArray sql = QStringLiteral("COPY pod (%1) FROM STDIN").arg(columns).toUtf8();
                if (!bare_ok(PQexec(conn.get(), sql.constData()), PGRES_COPY_IN, "COPY"))
                    return false;
                if (PQputCopyData(conn.get(), data.constData(), int(data.size())) != 1
                    || PQputCopyEnd(conn.get(), nullptr) != 1)
                    return false;
                bool ok = true;
                while (PGresult* r = PQgetResult(conn.get()))
                    ok = bare_ok(r, PGRES_COMMAND_OK, "COPY") && ok;
                return ok;
            }, {}};
        }
        return {[conn, buffered, columns] {
            // One statement (one transaction) with one array per column.
            const int count = baseline_column_count;
            QList<QByteArray> arrays(count, QByteArray("{"));
            for (const QStringList& row : *buffered) {
                for (int c = 0; c < count; ++c) {
                    QString value = row.at(c);
                    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
                    if (arrays[c].size() > 1)
                        arrays[c] += ',';
                    arrays[c] += '"' + value.toUtf8() + '"';
                }
            }
            QStringList unnest;
            std::vector<const char*> values;
            for (int c = 0; c < count; ++c) {
                arrays[c] += '}';
                unnest << QStringLiteral("$%1::%2[]").arg(c + 1).arg(QLatin1String(baseline_columns[c].type));
                values.push_back(arrays[c].constData());
            }
            const QByteArray sql = QStringLiteral("INSERT INTO pod (%1) SELECT * FROM unnest(%2)")
                                       .arg(columns, unnest.join(QStringLiteral(", ")))
                                       .toUtf8();
            return bare_ok(PQexecParams(conn.get(), sql.constData(), count, nullptr, values.data(), nullptr, nullptr, 0),
                           PGRES_COMMAND_OK, "INSERT");
        }, {}};
    };
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    seam::install_backend(std::make_unique<SilentSeam>());

    const quint16 server_port = quint16(qEnvironmentVariableIntValue("KESTROVA_BENCH_TCP_PORT"));
    bool delay_given = false;
    const int delay_ms = qEnvironmentVariableIntValue("KESTROVA_BENCH_DELAY_MS", &delay_given);
    const auto one_way = std::chrono::milliseconds(delay_given ? delay_ms : 25);
    const double round_trip_ms = 2.0 * double(one_way.count());
    bool repeats_given = false;
    const int repeats = qEnvironmentVariableIntValue("KESTROVA_BENCH_REPEATS", &repeats_given);
    const auto runs = [&](int wanted) { return repeats_given && repeats > 0 ? repeats : wanted; };
    if (server_port == 0) {
        std::fprintf(stderr, "bench_distance: KESTROVA_BENCH_TCP_PORT is not set\n");
        return 1;
    }

    DelayProxy proxy(QStringLiteral("127.0.0.1"), server_port, one_way);
    QString error;
    if (!proxy.start(&error)) {
        std::fprintf(stderr, "bench_distance: the proxy: %s\n", qPrintable(error));
        return 1;
    }

    // Before the folder below: the module takes the current one.
    TDataModule1 module;
    // A station folder: the cache files and the scan buffer.
    QTemporaryDir dir;
    station_dir = dir.path();
    set_app_dir(station_dir);
    QDir(station_dir).mkpath(QStringLiteral("datas"));
    const QString local_path = dir.filePath(QStringLiteral("kestrova.db"));
    StationAdmin station([](const QString&) {});
    if (!dir.isValid() || !station.upgrade_local_database(local_path)) {
        std::fprintf(stderr, "bench_distance: cannot create the local database: %s\n", qPrintable(station.error()));
        return 1;
    }
    {
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), local_name);
        if (!TDataModule_m::open_local(local, local_path)) {
            std::fprintf(stderr, "bench_distance: cannot open the local database\n");
            return 1;
        }
    }

    QList<Path> paths{
        {QStringLiteral("opening one connection"), connect_round_trips(), runs(7), open_connection},
        {QStringLiteral("a procedure call with its row set, first use"), 1, runs(7), call_first_use},
        {QStringLiteral("a procedure call with its row set, prepared"), 1, runs(7), call_prepared},
        {QStringLiteral("a query into a record set (RecordSet::open_query)"), 1, runs(7), query_into_record_set},
        {QStringLiteral("one master table downloaded (customers)"), 1, runs(7), download_one_table},
        {QStringLiteral("login from the click, 是否更新基本資料 ticked"), 2, runs(3), login_path(true)},
        {QStringLiteral("login from the click, not ticked"), 2, runs(3), login_path(false)},
        // The daily login's master data on a station with many customers:
        // the first login downloads them whole, the next ones only what
        // changed.
        {QStringLiteral("login, ticked, station with 100,000 customers, no cache (whole download)"), 2, runs(3),
         big_station_login(false, server_port)},
        {QStringLiteral("login, ticked, station with 100,000 customers, 50 changed since the last (delta)"), 2,
         runs(3), big_station_login(true, server_port)},
        {QStringLiteral("track search as its window runs it (one waybill, its events and header)"), 2, runs(7),
         track_search},
    };
    const QStringList sizes =
        qEnvironmentVariable("KESTROVA_BENCH_UPLOAD_ROWS", QStringLiteral("1000,10000")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& size : sizes) {
        const int rows = size.trimmed().toInt();
        if (rows <= 0)
            continue;
        paths.append({QStringLiteral("upload of %1 buffered scans").arg(rows), 1, 1, upload(rows, server_port)});
        paths.append({QStringLiteral("upload of %1 buffered scans, plain: COPY through bare libpq").arg(rows), 1, 1,
                      plain_upload(rows, server_port, Plain::Copy)});
        paths.append({QStringLiteral("upload of %1 buffered scans, plain: one INSERT of all rows through bare libpq")
                          .arg(rows),
                      1, 1, plain_upload(rows, server_port, Plain::OneInsert)});
    }

    std::printf("distance: %.0f ms round trips through a delaying proxy (%lld ms and %.0f Mbit/s each way, a connect "
                "held for its TCP handshake), %s; floor = round trips needed x %.0f ms + bytes at %.0f Mbit/s; "
                "opening a connection needs %d round trips\n",
                round_trip_ms, qint64(one_way.count()), proxy.bits_per_second() / 1e6,
                ssl_root_cert.isEmpty() ? "no TLS" : "TLS checked as a station does (verify-full)", round_trip_ms,
                link_bits_per_second / 1e6, connect_round_trips());
    std::fflush(stdout);
    int failed = 0;
    QHash<QString, double> taken;  // at the distance, by path
    // A word on the command line keeps only the paths whose name has it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Path& path : paths) {
        if (!only.isEmpty() && !path.name.contains(only))
            continue;
        QList<Sample> far;
        QList<Sample> near;
        bool ok = true;
        for (int i = 0; ok && i < path.runs; ++i) {
            Sample s;
            ok = measure(path.setup, tcp_spec(proxy.port()), &proxy, &s);
            far << s;
            // Loopback, directly to the server.
            ok = ok && measure(path.setup, tcp_spec(server_port), nullptr, &s);
            near << s;
        }
        if (!ok) {
            std::printf("distance, %s: failed\n", qPrintable(path.name));
            std::fflush(stdout);
            ++failed;
            continue;
        }
        const Sample at_distance = median(far);
        const Sample loopback = median(near);
        taken.insert(path.name, at_distance.ms);
        const DelayProxy::Counters& c = at_distance.counted;
        const double floor_ms = path.floor_round_trips * round_trip_ms + c.bytes() * 8.0 / link_bits_per_second * 1000;
        std::printf("distance, %s: %s (loopback %s), %lld round trips, %s (%s up, %s down), %lld connections opened; "
                    "floor %d round trips + bytes = %s, ratio %.2f\n",
                    qPrintable(path.name), qPrintable(time_text(at_distance.ms)), qPrintable(time_text(loopback.ms)),
                    qint64(c.round_trips), qPrintable(size_text(c.bytes())), qPrintable(size_text(c.bytes_up)),
                    qPrintable(size_text(c.bytes_down)), qint64(c.connections), path.floor_round_trips,
                    qPrintable(time_text(floor_ms)), at_distance.ms / floor_ms);
        std::fflush(stdout);
    }
    // Each upload beside the best plain way of storing the same rows.
    for (const QString& size : sizes) {
        const QString ours = QStringLiteral("upload of %1 buffered scans").arg(size.trimmed().toInt());
        const double copy = taken.value(ours + QStringLiteral(", plain: COPY through bare libpq"));
        const double insert =
            taken.value(ours + QStringLiteral(", plain: one INSERT of all rows through bare libpq"));
        if (!taken.contains(ours) || copy <= 0 || insert <= 0)
            continue;
        const double best = std::min(copy, insert);
        std::printf("distance, %s: %s through upload_pod_rows, the best plain way (%s) %s, ratio %.2f\n",
                    qPrintable(ours), qPrintable(time_text(taken.value(ours))),
                    copy <= insert ? "COPY" : "one INSERT", qPrintable(time_text(best)), taken.value(ours) / best);
    }
    std::fflush(stdout);
    track_links.clear();
    QSqlDatabase::database(local_name, false).close();
    QSqlDatabase::removeDatabase(local_name);
    proxy.stop();
    return failed == 0 ? 0 : 1;
}

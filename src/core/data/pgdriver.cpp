#include "pgdriver.h"

#include "decimal.h"
#include "pgcall.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)

namespace pgdriver {

namespace {

// A connection opened ahead is closed after this long unused: the server or
// a firewall between may have dropped it by then.
constexpr int spare_life_ms = 10 * 60 * 1000;
// How long an open waits for a connection already under way for it.
constexpr int spare_wait_ms = 15000;
// The most connections kept open ahead for one set of settings.
constexpr int max_spares = 4;

std::atomic<qint64> opens_taken{0};
std::atomic<qint64> opens_connected{0};

QString quoted(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Whether a connection opened a while ago is still usable. An idle session
// hears nothing from the server unless it is being ended (a termination
// notice, the end of the stream): anything waiting to be read, or a
// connection in any other state, is not handed out.
bool still_good(PGconn* conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    pollfd fd{PQsocket(conn), POLLIN, 0};
    return fd.fd >= 0 && ::poll(&fd, 1, 0) == 0;
}

// Connections opened ahead, by connection string. One background thread
// drives every connection under way (libpq's non-blocking connect), so the
// GUI's and a worker's connections are opened at once, closes those left
// unused past their life, and stops at once when the program ends. The
// count asked for is kept: a connection taken is replaced in the
// background, so the next open (the next search of a window, the next
// worker) finds one ready too.
class Spares {
public:
    static Spares& instance()
    {
        static Spares spares;
        return spares;
    }

    // Runs at the process's exit, when the exit handlers of libpq's TLS
    // library may have run already: closing a TLS connection then writes
    // into freed memory. The connections are left as they are; the process
    // ends and the server sees their sockets close.
    ~Spares()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

    void warm(const std::string& info, int count, bool replace_taken)
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || count <= 0)
            return;
        int& target = targets_[info];
        target = qMin(qMax(target, count), max_spares);
        top_up(info);
        if (!replace_taken)
            targets_.erase(info);
    }

    int ready(const std::string& info)
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Ready& r : ready_)
            n += r.info == info;
        return n;
    }

    // A good connection opened ahead with `info`, waiting for one under way;
    // null when there is none.
    PGconn* take(const std::string& info)
    {
        std::unique_lock lock(mutex_);
        const QDeadlineTimer deadline(spare_wait_ms);
        for (;;) {
            for (auto it = ready_.begin(); it != ready_.end();) {
                if (it->info != info) {
                    ++it;
                    continue;
                }
                PGconn* conn = it->conn;
                const bool fresh = !it->born.hasExpired();
                it = ready_.erase(it);
                if (fresh && still_good(conn)) {
                    top_up(info);
                    return conn;
                }
                PQfinish(conn);
            }
            bool under_way = false;
            for (const Pending& p : pending_)
                under_way = under_way || p.info == info;
            for (const std::string& w : wanted_)
                under_way = under_way || w == info;
            if (!under_way || deadline.hasExpired())
                return nullptr;
            changed_.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    // Keeps an open connection for the next open with `info` (the count's
    // bound permitting).
    void put(const std::string& info, PGconn* conn)
    {
        std::lock_guard lock(mutex_);
        int have = 0;
        for (const Ready& r : ready_)
            have += r.info == info;
        if (stopping_ || have >= max_spares || !still_good(conn)) {
            PQfinish(conn);
            return;
        }
        ready_.push_back({info, conn, QDeadlineTimer(spare_life_ms)});
        // The thread closes it at the end of its life if nothing takes it.
        wake_thread();
    }

    void drop()
    {
        std::lock_guard lock(mutex_);
        targets_.clear();
        wanted_.clear();
        for (Ready& r : ready_)
            PQfinish(r.conn);
        ready_.clear();
        // Connections under way belong to the thread, which finishes them
        // when it sees them unwanted.
        dropped_ = true;
        ++generation_;
        changed_.notify_all();
    }

private:
    struct Ready {
        std::string info;
        PGconn* conn;
        QDeadlineTimer born;
    };
    struct Pending {
        std::string info;
        PGconn* conn;
        PostgresPollingStatusType polling;
        QDeadlineTimer deadline;
    };

    // Asks for connections with `info` until its count is ready or under
    // way. Called with the lock held.
    void top_up(const std::string& info)
    {
        const auto target = targets_.find(info);
        if (target == targets_.end())
            return;
        int have = 0;
        for (const Ready& r : ready_)
            have += r.info == info;
        for (const Pending& p : pending_)
            have += p.info == info;
        for (const std::string& w : wanted_)
            have += w == info;
        for (; have < target->second; ++have)
            wanted_.push_back(info);
        if (!wanted_.empty())
            wake_thread();
    }

    // Starts the thread unless it runs, and wakes it. Called with the lock
    // held.
    void wake_thread()
    {
        if (!running_) {
            if (thread_.joinable())
                thread_.join();
            running_ = true;
            thread_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }

    // Closes the ready connections past their life; the time until the next
    // one's end, or -1 when none is ready. Called with the lock held.
    qint64 close_expired()
    {
        qint64 next = -1;
        for (auto it = ready_.begin(); it != ready_.end();) {
            if (it->born.hasExpired()) {
                PQfinish(it->conn);
                it = ready_.erase(it);
                continue;
            }
            const qint64 left = it->born.remainingTime();
            next = next < 0 ? left : qMin(next, left);
            ++it;
        }
        return next;
    }

    void run()
    {
        std::vector<Pending> mine;
        for (;;) {
            std::vector<std::string> to_start;
            int generation = 0;
            {
                std::unique_lock lock(mutex_);
                if (dropped_ || stopping_) {
                    // At exit they are left (see ~Spares).
                    if (!stopping_) {
                        for (Pending& p : mine)
                            PQfinish(p.conn);
                    }
                    mine.clear();
                    pending_.clear();
                    dropped_ = false;
                }
                if (!stopping_ && mine.empty() && wanted_.empty()) {
                    // Nothing under way: the thread stays only to close the
                    // ready ones at the end of their life.
                    const qint64 next = close_expired();
                    if (next >= 0) {
                        changed_.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(1, next)));
                        continue;
                    }
                }
                if (stopping_ || (mine.empty() && wanted_.empty())) {
                    running_ = false;
                    changed_.notify_all();
                    return;
                }
                to_start = wanted_;
                generation = generation_;
            }
            // Outside the lock: starting looks the host up, which may take a while.
            std::vector<Pending> started;
            for (const std::string& info : to_start) {
                PGconn* conn = PQconnectStart(info.c_str());
                pgcall::count_connection();
                if (conn && PQstatus(conn) != CONNECTION_BAD)
                    started.push_back({info, conn, PGRES_POLLING_WRITING, QDeadlineTimer(spare_wait_ms)});
                else
                    PQfinish(conn);
            }
            {
                std::lock_guard lock(mutex_);
                // wanted_ only grows meanwhile, unless drop() emptied it (and
                // then the loop finishes what was started).
                if (generation == generation_)
                    wanted_.erase(wanted_.begin(), wanted_.begin() + qsizetype(to_start.size()));
                mine.insert(mine.end(), started.begin(), started.end());
                pending_ = mine;
                changed_.notify_all();
                if (dropped_)
                    continue;
            }
            if (mine.empty())
                continue;

            std::vector<pollfd> fds;
            for (const Pending& p : mine) {
                const short events = p.polling == PGRES_POLLING_READING ? POLLIN : POLLOUT;
                fds.push_back({PQsocket(p.conn), events, 0});
            }
            ::poll(fds.data(), fds.size(), 50);

            std::vector<Pending> still;
            std::vector<Ready> done;
            for (size_t i = 0; i < mine.size(); ++i) {
                Pending& p = mine[i];
                if (fds[i].revents != 0)
                    p.polling = PQconnectPoll(p.conn);
                if (p.polling == PGRES_POLLING_OK) {
                    done.push_back({p.info, p.conn, QDeadlineTimer(spare_life_ms)});
                } else if (p.polling == PGRES_POLLING_FAILED || p.deadline.hasExpired()) {
                    // The open that wanted it connects itself and reports why.
                    PQfinish(p.conn);
                } else {
                    still.push_back(p);
                }
            }
            mine = std::move(still);
            std::lock_guard lock(mutex_);
            for (Ready& r : done)
                ready_.push_back(std::move(r));
            pending_ = mine;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Ready> ready_;
    std::vector<Pending> pending_;  // a copy of the thread's, for count() and take()
    std::vector<std::string> wanted_;
    // How many to keep ready, by connection string (warm()'s count).
    std::map<std::string, int> targets_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
    bool dropped_ = false;
    int generation_ = 0;  // bumped by drop()
};

QMetaType meta_type_of(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return QMetaType::fromType<qlonglong>();
    case FieldKind::Boolean: return QMetaType::fromType<bool>();
    case FieldKind::DateTime: return QMetaType::fromType<QDateTime>();
    case FieldKind::Date: return QMetaType::fromType<QDate>();
    case FieldKind::Time: return QMetaType::fromType<QTime>();
    case FieldKind::Decimal:
    case FieldKind::Float: return QMetaType::fromType<double>();
    case FieldKind::Bytes: return QMetaType::fromType<QByteArray>();
    case FieldKind::Text:
    case FieldKind::Other: break;
    }
    return QMetaType::fromType<QString>();
}

QSqlError sql_error(const DbError& error, QSqlError::ErrorType type)
{
    return QSqlError(QString(), error.text, type, error.sqlstate);
}

class Driver;

class Result final : public QSqlResult {
public:
    explicit Result(const Driver* driver);

protected:
    QVariant data(int column) override { return reply_.value(at(), column); }
    bool isNull(int column) override { return reply_.value(at(), column).isNull(); }
    // Nothing bound: the text goes as it is, several statements allowed, as
    // with Qt's own driver.
    bool reset(const QString& sql) override { return run(sql, {}, true); }
    bool prepare(const QString& sql) override
    {
        prepared_ = sql;
        return true;
    }
    bool exec() override { return run(prepared_, boundValues(), false); }
    bool fetch(int row) override
    {
        if (row < 0 || row >= reply_.row_count())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(reply_.row_count() - 1); }
    int size() override { return isSelect() ? reply_.row_count() : -1; }
    int numRowsAffected() override { return int(reply_.rows_affected()); }
    QSqlRecord record() const override
    {
        QSqlRecord record;
        for (const FieldDef& f : reply_.fields()) {
            QSqlField field(f.name, meta_type_of(f.kind));
            if (f.kind == FieldKind::Decimal)
                field.setSqlType(1700);  // numeric: read as Decimal (RowSet::fields_of)
            else if (f.kind == FieldKind::Float)
                field.setSqlType(701);
            if (f.size >= 0)
                field.setLength(f.size);
            if (f.scale >= 0)
                field.setPrecision(f.scale);
            record.append(field);
        }
        return record;
    }
    QVariant handle() const override { return {}; }

private:
    bool run(const QString& sql, const QVariantList& values, bool script);

    QString prepared_;
    pgcall::Reply reply_;
};

class Driver final : public QSqlDriver {
public:
    Driver() = default;
    ~Driver() override { close(); }

    PGconn* connection() const { return conn_; }

    // The open connection, which the driver no longer owns; the driver is
    // closed.
    PGconn* release()
    {
        PGconn* conn = conn_;
        conn_ = nullptr;
        setOpen(false);
        return conn;
    }

    // A connection that broke (a lost link, a stalled server given up) is no
    // longer open, so the program's next use opens a new one.
    bool isOpen() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

    bool hasFeature(DriverFeature feature) const override
    {
        switch (feature) {
        case Transactions:
        case QuerySize:
        case PreparedQueries:
        case PositionalPlaceholders:
        case Unicode:
        case BLOB:
        case CancelQuery:
            return true;
        default:
            return false;
        }
    }

    bool open(const QString& database, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override
    {
        close();
        const std::string info = conninfo(host, port, database, user, password, options).toStdString();
        PGconn* conn = Spares::instance().take(info);
        if (conn) {
            opens_taken.fetch_add(1);
        } else {
            conn = PQconnectdb(info.c_str());
            pgcall::count_connection();
            opens_connected.fetch_add(1);
        }
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            const QString text = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                                      : QStringLiteral("out of memory");
            PQfinish(conn);
            setLastError(QSqlError(QStringLiteral("Unable to connect"), text, QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
        conn_ = conn;
        // Values are read in ISO form; a server set otherwise is told once
        // (the program's own connections ask for it at connect time).
        const char* style = PQparameterStatus(conn_, "DateStyle");
        if (!style || qstrncmp(style, "ISO", 3) != 0) {
            DbError error;
            if (!pgcall::exec_native(conn_, QStringLiteral("SET DateStyle TO ISO"), {}, nullptr, &error)) {
                setLastError(sql_error(error, QSqlError::ConnectionError));
                close();
                setOpenError(true);
                return false;
            }
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }

    void close() override
    {
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        setOpen(false);
    }

    QSqlResult* createResult() const override { return new Result(this); }

    bool beginTransaction() override { return command("BEGIN", QSqlError::TransactionError); }
    bool commitTransaction() override { return command("COMMIT", QSqlError::TransactionError); }
    bool rollbackTransaction() override { return command("ROLLBACK", QSqlError::TransactionError); }

    bool cancelQuery() override
    {
        if (!conn_)
            return false;
        PGcancel* cancel = PQgetCancel(conn_);
        char message[256] = {};
        const bool sent = cancel && PQcancel(cancel, message, sizeof message);
        PQfreeCancel(cancel);
        return sent;
    }

    QString escapeIdentifier(const QString& identifier, IdentifierType) const override
    {
        if (isIdentifierEscaped(identifier, TableName))
            return identifier;
        QString out = identifier;
        out.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }

    QVariant handle() const override { return QVariant::fromValue(conn_); }

private:
    bool command(const char* sql, QSqlError::ErrorType type)
    {
        DbError error;
        if (pgcall::exec_native(conn_, QString::fromLatin1(sql), {}, nullptr, &error))
            return true;
        setLastError(sql_error(error, type));
        return false;
    }

    PGconn* conn_ = nullptr;
};

Result::Result(const Driver* driver) : QSqlResult(driver) {}

bool Result::run(const QString& sql, const QVariantList& values, bool script)
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    reply_ = pgcall::Reply();
    const auto* driver = static_cast<const Driver*>(this->driver());
    DbError error;
    PGconn* conn = driver ? driver->connection() : nullptr;
    const bool done = script ? pgcall::exec_script(conn, sql, &reply_, &error)
                             : pgcall::exec_native(conn, sql, values, &reply_, &error);
    if (!done) {
        setLastError(sql_error(error, QSqlError::StatementError));
        return false;
    }
    setSelect(reply_.returns_rows());
    setActive(true);
    return true;
}

}  // namespace

void register_driver()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(driver_name), new QSqlDriverCreator<Driver>);
    });
}

QString conninfo(const QString& host, int port, const QString& database, const QString& user,
                 const QString& password, const QString& options)
{
    QStringList parts;
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + quoted(host);
    if (!database.isEmpty())
        parts << QStringLiteral("dbname=") + quoted(database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quoted(user);
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + quoted(password);
    if (port > 0)
        parts << QStringLiteral("port=") + QString::number(port);
    // The encoding goes with the connection request, not as a statement after.
    parts << QStringLiteral("client_encoding='UTF8'");
    if (!options.isEmpty())
        parts << QString(options).replace(QLatin1Char(';'), QLatin1Char(' '));
    return parts.join(QLatin1Char(' '));
}

void warm(const QString& conninfo, int count, bool replace_taken)
{
    Spares::instance().warm(conninfo.toStdString(), count, replace_taken);
}

int ready_count(const QString& conninfo)
{
    return Spares::instance().ready(conninfo.toStdString());
}

void drop_spares()
{
    Spares::instance().drop();
}

bool hand_over(QSqlDatabase& db, const QString& conninfo)
{
    auto* driver = dynamic_cast<Driver*>(db.driver());
    if (!driver || !driver->isOpen()) {
        db.close();
        return false;
    }
    PGconn* conn = driver->release();
    db.close();
    Spares::instance().put(conninfo.toStdString(), conn);
    return true;
}

Opens opens()
{
    return {opens_taken.load(), opens_connected.load()};
}

}  // namespace pgdriver

#include "serverlink.h"

#include "pgcall.h"
#include "pgdriver.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>

#include <vector>

namespace {

std::atomic<quint64> next_serial{0};

struct ThreadEntry {
    const ServerLink* link;
    ThreadConnection* connection;
};
thread_local std::vector<ThreadEntry> thread_connections;

ThreadConnection* thread_connection_of(const ServerLink* link)
{
    for (auto it = thread_connections.rbegin(); it != thread_connections.rend(); ++it) {
        if (it->link == link)
            return it->connection;
    }
    return nullptr;
}

bool is_gui_thread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Today's offset from UTC, for a zone the server does not know by name.
bool set_time_zone_offset(QSqlDatabase& db, DbError* error)
{
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    const QString text = QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return pgcall::exec(db, text, {}, nullptr, error);
}

const QString driver = QString::fromLatin1(pgdriver::driver_name);

// The zone travels by name when it is a plain name, which the server may
// not know (then by today's offset, after the connect).
QString zone_name()
{
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+\\-/]+$"));
    return plain.match(zone).hasMatch() ? zone : QString();
}

// The login session's key: hexadecimal digits, so it needs no quoting in
// the options (anything else is not sent).
bool plain_session_key(const QString& key)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16,128}$"));
    return hex.match(key).hasMatch();
}

// The connection options with the session's settings, which travel with the
// connection request instead of costing round trips after it. The login
// session's key travels the same way: the server never logs a request's
// options, where a statement that set it could be logged.
QString session_options(const QString& options, const QString& zone, const QString& session_key)
{
    QString settings = QStringLiteral("-c statement_timeout=%1 -c DateStyle=ISO").arg(ServerLink::statement_timeout_ms);
    if (!zone.isEmpty())
        settings += QStringLiteral(" -c TimeZone=") + zone;
    if (plain_session_key(session_key))
        settings += QStringLiteral(" -c kestrova.session=") + session_key;
    return options + QStringLiteral(";options='") + settings + QLatin1Char('\'');
}

}  // namespace

ServerLink::ServerLink(QString name) : name_(std::move(name))
{
    pgdriver::register_driver();
}

ServerLink::~ServerLink()
{
    if (gui_db_.isValid()) {
        gui_db_.close();
        gui_db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

void ServerLink::configure(const ConnectionSpec& spec)
{
    QMutexLocker lock(&mutex_);
    // Connections opened ahead were opened for the settings before.
    pgdriver::drop_spares();
    // A reconnect proves the server again; the user's session goes on.
    const QString key = spec_.session_key;
    spec_ = spec;
    spec_.session_key = key;
    configured_ = true;
    ++generation_;
}

void ServerLink::bind_session(const QString& key, LoginRanHere login_ran_here)
{
    {
        QMutexLocker lock(&mutex_);
        // Spares were opened without the key.
        pgdriver::drop_spares();
        spec_.session_key = key;
        const bool gui_current = gui_db_.isValid() && gui_db_.isOpen() && gui_generation_ == generation_.load();
        ++generation_;
        if (login_ran_here == LoginRanHere::Yes && gui_current && is_gui_thread()) {
            // The login's own connection, bound by the server there and
            // then, is what the login's company worker needs at once: it is
            // handed to the next open with the key, and the GUI thread's next
            // use takes the one opened ahead for it below.
            const QString info = conninfo_of(spec_);
            if (info.isEmpty() || !pgdriver::hand_over(gui_db_, info))
                gui_generation_ = generation_.load();
        }
    }
    // The next worker's connection (or the GUI thread's), opened while the
    // main window builds; a connection taken is replaced.
    open_ahead(1);
}

void ServerLink::end_session()
{
    if (has_session() && is_configured()) {
        // Best effort: a session the server does not hear end goes idle.
        DbError ignored;
        QSqlDatabase db = database(&ignored);
        if (db.isOpen())
            pgcall::exec(db, QStringLiteral("SELECT kestrova_session_end()"), {}, nullptr, &ignored);
    }
    QMutexLocker lock(&mutex_);
    pgdriver::drop_spares();
    spec_.session_key.clear();
    ++generation_;
}

bool ServerLink::has_session() const
{
    QMutexLocker lock(&mutex_);
    return !spec_.session_key.isEmpty();
}

ConnectionSpec ServerLink::spec() const
{
    QMutexLocker lock(&mutex_);
    return spec_;
}

bool ServerLink::is_configured() const
{
    QMutexLocker lock(&mutex_);
    return configured_;
}

void ServerLink::close()
{
    QMutexLocker lock(&mutex_);
    configured_ = false;
    pgdriver::drop_spares();
    if (gui_db_.isValid())
        gui_db_.close();
}

QString ServerLink::conninfo_ahead() const
{
    if (!is_configured())
        return {};
    return conninfo_of(spec());
}

QString ServerLink::conninfo_of(const ConnectionSpec& spec)
{
    QString problem;
    const QString options = spec.connect_options(&problem);
    if (!problem.isEmpty())
        return {};
    return pgdriver::conninfo(spec.host, spec.port, spec.database, spec.user, spec.password,
                              session_options(options, zone_name(), spec.session_key));
}

void ServerLink::open_ahead(int count)
{
    const QString info = conninfo_ahead();
    // Before the login they serve the login's own connection, and the
    // session's key then makes every later connection another: none taken
    // is replaced.
    if (!info.isEmpty())
        pgdriver::warm(info, count, has_session());
}

int ServerLink::ready_ahead() const
{
    const QString info = conninfo_ahead();
    return info.isEmpty() ? 0 : pgdriver::ready_count(info);
}

QSqlDatabase ServerLink::database(DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = {};
    if (ThreadConnection* own = thread_connection_of(this)) {
        QSqlDatabase db = own->database();
        if (!db.isOpen())
            own->open(&err);
        return db;
    }
    if (!is_gui_thread()) {
        err = DbError::link(QStringLiteral("此線程沒有自己的服務器連接"));
        return {};
    }
    QMutexLocker lock(&mutex_);
    // Kept rather than looked up by name: this is on every call's path.
    if (!gui_db_.isValid())
        gui_db_ = QSqlDatabase::addDatabase(driver, name_);
    if (!configured_) {
        err = DbError::link(QStringLiteral("服務器連接已關閉"));
        return gui_db_;
    }
    if (gui_generation_ == generation_.load() && gui_db_.isOpen())
        return gui_db_;
    gui_db_.close();
    if (open(gui_db_, spec_, &err)) {
        gui_generation_ = generation_.load();
        gui_serial_ = ++next_serial;
    }
    return gui_db_;
}

quint64 ServerLink::connection_serial() const
{
    if (const ThreadConnection* own = thread_connection_of(this))
        return own->serial();
    QMutexLocker lock(&mutex_);
    return gui_serial_;
}


bool ServerLink::function_exists(const QSqlDatabase& db, const QString& function, bool* exists, DbError* error)
{
    const quint64 serial = connection_serial();
    {
        QMutexLocker lock(&mutex_);
        const auto known = functions_.constFind(serial);
        if (known != functions_.cend() && known->contains(function)) {
            *exists = true;
            return true;
        }
    }
    const QString in_path = QStringLiteral(
        "SELECT DISTINCT p.proname FROM pg_catalog.pg_proc p "
        "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = ANY (current_schemas(false))");
    pgcall::Reply names;
    if (!pgcall::exec(db, in_path, {}, &names, error))
        return false;
    QSet<QString> found;
    for (int r = 0; r < names.row_count(); ++r)
        found.insert(names.value(r, 0).toString());
    *exists = found.contains(function);
    QMutexLocker lock(&mutex_);
    // Only live connections matter: a thread's own and the GUI thread's.
    if (functions_.size() > 16)
        functions_.clear();
    functions_.insert(serial, std::move(found));
    return true;
}

bool ServerLink::open(QSqlDatabase& db, const ConnectionSpec& spec, DbError* error)
{
    db.setHostName(spec.host);
    db.setPort(spec.port);
    db.setDatabaseName(spec.database);
    db.setUserName(spec.user);
    db.setPassword(spec.password);
    QString problem;
    const QString options = spec.connect_options(&problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = DbError::link(problem);
        return false;
    }
    const QString zone = zone_name();
    db.setConnectOptions(session_options(options, zone, spec.session_key));
    bool opened = db.open();
    bool zone_set = !zone.isEmpty();
    if (!opened && zone_set && db.lastError().text().contains(QLatin1String("TimeZone"))) {
        // The server does not know the zone's name.
        db.setConnectOptions(session_options(options, {}, spec.session_key));
        opened = db.open();
        zone_set = false;
    }
    if (!opened) {
        if (error)
            *error = DbError::link(db.lastError().text().trimmed());
        return false;
    }
    DbError failed;
    if (!zone_set && !set_time_zone_offset(db, &failed)) {
        if (error)
            *error = failed;
        db.close();
        return false;
    }
    return true;
}

ThreadConnection::ThreadConnection(ServerLink& link) : ThreadConnection(link, link.spec())
{
    follows_link_ = true;
}

ThreadConnection::ThreadConnection(ServerLink& link, const ConnectionSpec& spec)
    : link_(link), spec_(spec)
{
    connection_name_ = QStringLiteral("%1.thread.%2").arg(link.name()).arg(++next_serial);
    QSqlDatabase::addDatabase(driver, connection_name_);
    thread_connections.push_back({&link_, this});
}

ThreadConnection::~ThreadConnection()
{
    for (auto it = thread_connections.begin(); it != thread_connections.end(); ++it) {
        if (it->connection == this) {
            thread_connections.erase(it);
            break;
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
}

bool ThreadConnection::open(DbError* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
    db.close();
    // A reopen after a lost link carries the session bound meanwhile.
    if (follows_link_)
        spec_ = link_.spec();
    if (!ServerLink::open(db, spec_, error))
        return false;
    serial_ = ++next_serial;
    return true;
}

QSqlDatabase ThreadConnection::database() const
{
    return QSqlDatabase::database(connection_name_, false);
}

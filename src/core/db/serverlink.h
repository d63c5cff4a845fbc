#pragma once

// Connections to one server database. A QtSql connection belongs to the
// thread that opened it, so every thread has its own: the GUI thread keeps one
// that it reopens on demand, and a worker opens one for its lifetime with a
// ThreadConnection. Every connection is set up the same way (connect
// time-out, keepalives, statement time-out, the workstation's time zone).

#include "dberror.h"
#include "serversettings.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

class ServerLink {
public:
    // `name` prefixes the QtSql connection names ("kestrova", "customs").
    explicit ServerLink(QString name);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Statement time-out of every server call, in milliseconds.
    static constexpr int statement_timeout_ms = 20000;

    // Takes the connection a connection thread has proved; the GUI thread's
    // connection reopens with it at its next use. The login session bound
    // before stays bound.
    void configure(const ConnectionSpec& spec);

    // The login session every connection of the link carries from now on:
    // connections opened after this send its key with their request, the
    // others reopen at their next use, except the calling thread's when it
    // ran the login (the server bound it there and then).
    enum class LoginRanHere { No, Yes };
    void bind_session(const QString& key, LoginRanHere login_ran_here);
    // The user logs off: the server ends the session (on the calling
    // thread's connection, if it is there), and connections reopen without.
    void end_session();
    bool has_session() const;
    ConnectionSpec spec() const;
    bool is_configured() const;
    // Bumped by every configure(): prepared objects reopen their statements.
    int generation() const { return generation_.load(); }

    // Closes the GUI thread's connection and keeps it closed until the next
    // configure().
    void close();

    // Starts opening `count` connections in the background, which the next
    // opens (of any thread) take instead of connecting: called while the user
    // still types, so the click does not wait for the handshake. With a
    // login session, a connection taken is replaced at once, so the next
    // worker (a window's next search) finds one ready too. Nothing when the
    // link is not configured; configure(), bind_session(), end_session()
    // and close() close them.
    void open_ahead(int count);
    // Connections opened ahead for this link's settings, ready to be taken.
    int ready_ahead() const;

    // The calling thread's connection, opened when needed. On failure `error`
    // holds a link error and the returned connection is not open.
    QSqlDatabase database(DbError* error = nullptr);

    // A serial number of the calling thread's current physical connection;
    // it changes whenever that connection is (re)opened.
    quint64 connection_serial() const;

    // Whether the server has `function` (a normalised procedure name) on the
    // calling thread's connection, for a window's explicit preparation (calls
    // ask nothing). The names are read once per connection; a name not
    // among them is asked for again (it may be newer than the list).
    bool function_exists(const QSqlDatabase& db, const QString& function, bool* exists, DbError* error);

    // Opens `db` (added with the program's own driver, pgdriver.h) with the
    // program's connection settings.
    static bool open(QSqlDatabase& db, const ConnectionSpec& spec, DbError* error);

    const QString& name() const { return name_; }

private:
    friend class ThreadConnection;
    QString gui_connection_name() const { return name_; }
    // The connection string of connections opened ahead; empty when the link
    // is not configured.
    QString conninfo_ahead() const;
    static QString conninfo_of(const ConnectionSpec& spec);

    const QString name_;
    mutable QMutex mutex_;
    ConnectionSpec spec_;
    bool configured_ = false;
    std::atomic<int> generation_{0};
    QSqlDatabase gui_db_;
    int gui_generation_ = -1;
    quint64 gui_serial_ = 0;
    // Function names by connection serial.
    QHash<quint64, QSet<QString>> functions_;
};

// A worker thread's own connection, for as long as the object lives. It is
// what ServerLink::database() returns in that thread.
class ThreadConnection {
public:
    explicit ThreadConnection(ServerLink& link);
    // Opens the connection with an explicit spec (the connection thread proves
    // a spec before the link takes it).
    ThreadConnection(ServerLink& link, const ConnectionSpec& spec);
    ~ThreadConnection();
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;

    bool open(DbError* error = nullptr);
    QSqlDatabase database() const;
    quint64 serial() const { return serial_; }

private:
    ServerLink& link_;
    ConnectionSpec spec_;
    // Opened with the link's settings (not a spec under proof): reopens
    // take the link's current ones.
    bool follows_link_ = false;
    QString connection_name_;
    quint64 serial_ = 0;
};

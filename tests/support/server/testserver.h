#pragma once

// The test cluster started by scripts/test (KESTROVA_TEST_PG* variables):
// each TestDatabase is a database of its own, cloned from the template that
// holds the schema, the procedures and the fixture network. The program
// under test logs in as a workstation does, with a station login (a member
// of the station role, made by make_template.sh); the superuser only sets
// up fixtures.

#include "serversettings.h"

#include <QString>
#include <QStringList>

namespace testserver {

inline const QString template_database = QStringLiteral("kestrova_template");
// The demo network as scripts/demo loads it (tests declared DEMO).
inline const QString demo_template_database = QStringLiteral("kestrova_demo_template");

// False (with the reason) when the test cluster is not configured.
bool available(QString* why = nullptr);
// The socket folder and port of the cluster, as kestrova.ini writes them.
QString socket_servername();
QString tcp_servername();
// The station login and its password (over TCP; the socket trusts).
QString tcp_user();
QString tcp_password();
// The station login of the tests: a member of the station role only.
inline const QString station_user = QStringLiteral("kestrova_test_station");
// A connection spec to a database of the cluster as the superuser.
ConnectionSpec superuser_spec(const QString& database);
// The same as the tests' station login, through the socket.
ConnectionSpec station_spec(const QString& database);
// Runs one statement in a database as the superuser; false on error. A
// query's rows go to `rows`, each with its values joined by "|" (NULL as
// "<null>", amounts with their scale, date-times as yyyy-MM-ddTHH:mm:ss).
bool run_sql(const QString& database, const QString& sql, QString* error = nullptr, QStringList* rows = nullptr);

}  // namespace testserver

class ServerLink;

class TestDatabase {
public:
    // Creates the clone; QVERIFY(db.ok()) in the test.
    explicit TestDatabase(const QString& from = testserver::template_database);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    const QString& name() const { return name_; }
    // As a workstation logs in: the station login.
    ConnectionSpec spec() const { return testserver::station_spec(name_); }
    // For fixtures only.
    ConnectionSpec superuser_spec() const { return testserver::superuser_spec(name_); }
    bool exec(const QString& sql, QString* error = nullptr) const { return testserver::run_sql(name_, sql, error); }
    // The rows of a statement run as the superuser (run_sql); a failure is
    // one row "ERROR " + the error's text.
    QStringList rows(const QString& sql) const;

    // A login session of `userid` as an accepted login opens it; its key, or
    // empty when the user is unknown. The session is useless for a user who
    // is disabled or whose station has no network, as the server rules.
    QString open_session(const QString& userid) const;
    // `link` configured for this database as the station login and bound to
    // a new session of `userid`: what a test does instead of naming an
    // operator. False when no session could be opened.
    bool log_in(ServerLink& link, const QString& userid) const;
    // Lets stations write every column of a table the test made, as the
    // program's own row-by-row lists are written (kestrova_row_write), for
    // any user who may use some menu item.
    bool allow_row_writes(const QString& table) const;

private:
    QString name_;
    bool ok_ = false;
    QString error_;
};

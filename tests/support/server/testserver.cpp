/*
 * Reads the cluster's address from environment variables, builds connection specs from it and runs
 * SQL there as the superuser. TestDatabase does its work through run_sql: it clones a template at
 * construction, sends fixture statements to the clone and drops it at destruction. Each run_sql
 * call has a connection of its own, so session settings and temporary tables do not last from one
 * call to the next. log_in joins two roles: the superuser opens the session, while the link is
 * configured with the station login.
 */
#include "testserver.h"

#include "decimal.h"
#include "pgdriver.h"
#include "serverlink.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace testserver {

bool available(QString* why)
{
    // An empty variable counts the same as one that is not set.
    if (qEnvironmentVariableIsEmpty("KESTROVA_TEST_PGHOST") || qEnvironmentVariableIsEmpty("KESTROVA_TEST_PGPORT")) {
        if (why)
            *why = QStringLiteral("no test cluster: run the tests through scripts/test");
        return false;
    }
    return true;
}

QString socket_servername()
{
    return qEnvironmentVariable("KESTROVA_TEST_PGHOST") + QLatin1Char(',') + qEnvironmentVariable("KESTROVA_TEST_PGPORT");
}

QString tcp_servername()
{
    return QStringLiteral("127.0.0.1,") + qEnvironmentVariable("KESTROVA_TEST_PGPORT");
}

QString tcp_user()
{
    // make_template.sh gives the station login the password of the TCP login.
    return station_user;
}

QString tcp_password()
{
    return qEnvironmentVariable("KESTROVA_TEST_TCP_PASSWORD");
}

ConnectionSpec superuser_spec(const QString& database)
{
    ConnectionSpec spec;
    spec.host = qEnvironmentVariable("KESTROVA_TEST_PGHOST");
    spec.port = qEnvironmentVariableIntValue("KESTROVA_TEST_PGPORT");
    spec.user = qEnvironmentVariable("KESTROVA_TEST_PGUSER", QStringLiteral("postgres"));
    spec.database = database;
    spec.connect_timeout = 10;
    return spec;
}

ConnectionSpec station_spec(const QString& database)
{
    ConnectionSpec spec = superuser_spec(database);
    spec.user = station_user;
    return spec;
}

bool run_sql(const QString& database, const QString& sql, QString* error, QStringList* rows)
{
    static QAtomicInt counter;
    // A fresh number for each call keeps connection names apart, also when several threads call at
    // once.
    const QString name = QStringLiteral("testserver.%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // Our own driver: it reads every result of a script, so a seed whose
        // later statement fails fails (Qt's reads only the first).
        pgdriver::register_driver();
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(pgdriver::driver_name), name);
        DbError open_error;
        if (!ServerLink::open(db, superuser_spec(database), &open_error)) {
            if (error)
                *error = open_error.text;
        } else {
            QSqlQuery q(db);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);  // amounts with their scale
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            // Statements that return no rows, such as an INSERT, skip the loop and leave `rows` as
            // it was.
            while (ok && rows && q.isSelect() && q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    // Tested before the types, because a NULL would otherwise come out as an empty
                    // string and look like an empty text.
                    if (q.isNull(i))
                        row << QStringLiteral("<null>");
                    else if (v.metaType().id() == QMetaType::QDateTime)
                        row << v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                    else if (v.metaType() == QMetaType::fromType<Decimal>())
                        row << v.value<Decimal>().to_string();  // with the column's scale
                    else
                        row << v.toString();
                }
                // A row holding 7, NULL and the text A becomes "7|<null>|A". A "|" inside a value
                // is not escaped, so such a value cannot be told from two columns.
                rows->append(row.join(QLatin1Char('|')));
            }
        }
        db.close();
    }
    // The block above has ended, so no QSqlDatabase or QSqlQuery still refers to the connection;
    // Qt warns and breaks them if one does.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace testserver

TestDatabase::TestDatabase(const QString& from)
{
    if (!testserver::available(&error_))
        return;
    static QAtomicInt counter;
    // The process id separates test programs running in parallel and the counter separates
    // databases within one, as in t_4711_0 and t_4711_1.
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    // Clones of one template made at the same moment by parallel tests can
    // collide; they succeed on a retry. A copy of the files costs a fraction
    // of the server's default, which writes every page of the template to
    // its log: the test cluster does not sync either.
    for (int attempt = 0; attempt < 20 && !ok_; ++attempt) {
        // Sent to the postgres database, since the new one does not exist yet and a template may
        // have no other sessions while it is copied. Up to 20 attempts with 200 ms after each
        // failure add about 4 s of pauses. error_ keeps the text of a failed attempt even when a
        // later one succeeds, so it means something only while ok_ is false.
        ok_ = testserver::run_sql(QStringLiteral("postgres"),
                                  QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE %2 STRATEGY FILE_COPY")
                                      .arg(name_, from),
                                  &error_);
        if (!ok_)
            QThread::msleep(200);
    }
}

QStringList TestDatabase::rows(const QString& sql) const
{
    QStringList out;
    QString error;
    if (!testserver::run_sql(name_, sql, &error, &out))
        out << QStringLiteral("ERROR ") + error;
    return out;
}

QString TestDatabase::open_session(const QString& userid) const
{
    QString quoted = userid;
    // Doubles single quotes so the name stays inside its SQL literal: O'Neil becomes O''Neil.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QStringList key = rows(QStringLiteral("SELECT kestrova_session_open(s.userid, coalesce(s.ns_code, '')) "
                                                "FROM staff s WHERE upper(s.userid) = upper(btrim('%1'))")
                                     .arg(quoted));
    // An unknown user gives no row and a failed statement gives one row starting with "ERROR ";
    // both turn into an empty key.
    return key.size() == 1 && !key.first().startsWith(QLatin1String("ERROR ")) ? key.first() : QString();
}

bool TestDatabase::log_in(ServerLink& link, const QString& userid) const
{
    // The key is fetched first, so a user without a session leaves `link` untouched.
    const QString key = open_session(userid);
    if (key.isEmpty())
        return false;
    link.configure(spec());
    link.bind_session(key, ServerLink::LoginRanHere::No);
    return true;
}

bool TestDatabase::allow_row_writes(const QString& table) const
{
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Takes the column names from the catalog, leaving out system columns (attnum of 0 or less)
    // and dropped ones. quote_ident keeps upper-case letters in the name, and the cast to regclass
    // raises an error for an unknown table, which makes this return false. For a table already
    // listed only the two column lists are replaced, so a repeated call picks up columns added
    // since.
    return exec(QStringLiteral("INSERT INTO kestrova_table_write "
                               "(table_name, rights, insert_columns, update_columns, may_delete) "
                               "SELECT c.relname, ARRAY(SELECT item_id FROM stagg_kestrova), cols, cols, true "
                               "  FROM pg_class c, LATERAL (SELECT array_agg(a.attname::text) AS cols "
                               "    FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 "
                               "     AND NOT a.attisdropped) a "
                               " WHERE c.oid = quote_ident('%1')::regclass "
                               "ON CONFLICT (table_name) DO UPDATE SET insert_columns = excluded.insert_columns, "
                               "  update_columns = excluded.update_columns")
                    .arg(quoted));
}

TestDatabase::~TestDatabase()
{
    // FORCE ends sessions still connected to the clone, such as a link the test has not closed;
    // without it the drop would fail.
    if (ok_)
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name_));
}

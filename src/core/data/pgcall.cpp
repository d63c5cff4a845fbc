/*
 * Runs SQL over libpq on the connection that a QtSql driver owns, with values sent apart from the
 * statement text and waits bounded by a deadline. A call makes an Exchange, which switches the
 * connection to non-blocking, then sends, flushes and reads results, and its destructor gives the
 * connection back. Results go into Reply, which frees them and turns their text into typed values
 * on demand. exec, exec_native and exec_script answer with one result; exec_pipeline sends
 * statements that succeed or fail together, and exec_each sends statements that fail one by one.
 * Failures are reported as DbError, and a server that stays silent too long costs the connection.
 */
#include "pgcall.h"

#include "decimal.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimeZone>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace pgcall {

namespace {

// Milliseconds of silence allowed, shared by the calls of the whole process; atomic like the
// counters below, so it can be changed while another thread is waiting.
std::atomic<int> call_deadline_ms{30000};
std::atomic<qint64> exchanges_made{0};
std::atomic<qint64> connections_opened{0};

// Type oids of the server's built-in types.
enum : Oid {
    oid_bool = 16,
    oid_bytea = 17,
    oid_char = 18,
    oid_name = 19,
    oid_int8 = 20,
    oid_int2 = 21,
    oid_int4 = 23,
    oid_text = 25,
    oid_oid = 26,
    oid_float4 = 700,
    oid_float8 = 701,
    oid_bpchar = 1042,
    oid_varchar = 1043,
    oid_date = 1082,
    oid_time = 1083,
    oid_timestamp = 1114,
    oid_timestamptz = 1184,
    oid_timetz = 1266,
    oid_numeric = 1700,
};

// Null for a connection that is not open. Exchange turns that null into a link error, so exec and
// the batch calls need no test of their own.
PGconn* connection_of(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return nullptr;
    return native_connection(db);
}

FieldDef field_of(const PGresult* res, int column)
{
    FieldDef f;
    f.name = QString::fromUtf8(PQfname(res, column));
    const int mod = PQfmod(res, column);
    switch (PQftype(res, column)) {
    case oid_bool: f.kind = FieldKind::Boolean; break;
    case oid_int2:
    case oid_int4:
    case oid_int8:
    case oid_oid: f.kind = FieldKind::Integer; break;
    case oid_float4:
    case oid_float8: f.kind = FieldKind::Float; break;
    case oid_numeric:
        f.kind = FieldKind::Decimal;
        // The server packs precision and scale into one number and adds 4: numeric(10,2) has the
        // modifier (10 << 16 | 2) + 4 = 655366, which gives size 10 and scale 2. Without a
        // declared precision the modifier is -1 and both fields keep their defaults.
        if (mod >= 4) {
            f.size = ((mod - 4) >> 16) & 0xffff;
            f.scale = (mod - 4) & 0xffff;
        }
        break;
    case oid_date: f.kind = FieldKind::Date; break;
    case oid_time:
    case oid_timetz: f.kind = FieldKind::Time; break;
    case oid_timestamp:
    case oid_timestamptz: f.kind = FieldKind::DateTime; break;
    case oid_bytea: f.kind = FieldKind::Bytes; break;
    default:
        f.kind = FieldKind::Text;
        // The length modifier also carries the extra 4: varchar(20) reports 24. Plain text reports
        // -1 and keeps the default size.
        if (mod >= 4)
            f.size = mod - 4;
        break;
    }
    return f;
}

// The type that a NULL of a column carries, so that a null date is still a date to whoever reads
// it. Numeric has no case of its own and comes as a null QString.
QMetaType meta_type_of(Oid type)
{
    switch (type) {
    case oid_bool: return QMetaType::fromType<bool>();
    case oid_int2:
    case oid_int4: return QMetaType::fromType<int>();
    case oid_int8:
    case oid_oid: return QMetaType::fromType<qlonglong>();
    case oid_float4:
    case oid_float8: return QMetaType::fromType<double>();
    case oid_date: return QMetaType::fromType<QDate>();
    case oid_time:
    case oid_timetz: return QMetaType::fromType<QTime>();
    case oid_timestamp:
    case oid_timestamptz: return QMetaType::fromType<QDateTime>();
    case oid_bytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// Only ever sets ok to false, so a caller starts with true, makes several calls and tests once.
// The terminating NUL is not a digit, so a text that is too short stops the loop there.
int digits(const char* s, int count, bool* ok)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            *ok = false;
            return 0;
        }
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// "HH:MM:SS[.ffffff]" as milliseconds after midnight, rounded to the nearest
// millisecond as the program compares times (so it may reach 86400000).
// `rest` receives what follows (a zone offset).
qint64 parse_time(const char* s, const char** rest, bool* ok)
{
    if (std::strlen(s) < 8 || s[2] != ':' || s[5] != ':') {
        *ok = false;
        return 0;
    }
    const qint64 h = digits(s, 2, ok);
    const qint64 m = digits(s + 3, 2, ok);
    const qint64 sec = digits(s + 6, 2, ok);
    const char* p = s + 8;
    qint64 micro = 0;
    if (*p == '.') {
        ++p;
        // The weight of the first fraction digit in microseconds: ".5" adds 500000. After six
        // digits the weight is 0, so further ones count for nothing.
        int scale = 100000;
        while (*p >= '0' && *p <= '9') {
            micro += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    *rest = p;
    // Adding 500 before the division rounds: "10:30:15.123456" gives 37815123, and
    // "23:59:59.999600" gives 86400000, the start of the next day.
    return ((h * 60 + m) * 60 + sec) * 1000 + (micro + 500) / 1000;
}

// Takes the forms "+08", "+05:30" and "+05:30:15". The sign covers the minutes and seconds too, so
// "-03:30" is -12600 seconds. A text that starts with no sign counts as offset 0.
int zone_offset_seconds(const char* s, bool* ok)
{
    if (*s != '+' && *s != '-')
        return 0;
    const int sign = *s == '-' ? -1 : 1;
    ++s;
    int h = digits(s, 2, ok);
    int m = 0;
    int sec = 0;
    s += 2;
    if (*s == ':') {
        m = digits(s + 1, 2, ok);
        s += 3;
        if (*s == ':')
            sec = digits(s + 1, 2, ok);
    }
    return sign * (h * 3600 + m * 60 + sec);
}

// Expects the server's ISO date style, year first with four digits. Text after the tenth character
// is ignored, which lets a whole timestamp be passed in. "infinity" is too short and fails the
// length test.
QDate parse_date(const char* s, bool* ok)
{
    if (std::strlen(s) < 10 || s[4] != '-' || s[7] != '-') {
        *ok = false;
        return {};
    }
    const QDate d(digits(s, 4, ok), digits(s + 5, 2, ok), digits(s + 8, 2, ok));
    if (!d.isValid())
        *ok = false;
    return d;
}

// Reads the text format that the statements here ask for. A date or time that cannot be read
// becomes a null of its own type, so a row keeps its other values and the column keeps its type.
QVariant text_value(Oid type, const char* s, int length)
{
    bool ok = true;
    switch (type) {
    case oid_bool: return QVariant(s[0] == 't');
    case oid_int2:
    case oid_int4: return QVariant(int(std::strtol(s, nullptr, 10)));
    case oid_int8:
    case oid_oid: return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
    case oid_float4:
    case oid_float8: {
        // The server's spellings of the special values are matched by hand, so they do not depend
        // on what strtod accepts.
        if (qstrcmp(s, "NaN") == 0)
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (qstrcmp(s, "Infinity") == 0)
            return QVariant(std::numeric_limits<double>::infinity());
        if (qstrcmp(s, "-Infinity") == 0)
            return QVariant(-std::numeric_limits<double>::infinity());
        return QVariant(std::strtod(s, nullptr));
    }
    case oid_numeric: {
        const QString text = QString::fromLatin1(s, length);
        const auto d = Decimal::parse(text);
        // A numeric that Decimal cannot take is handed on as the server's text rather than lost.
        return d ? d->to_variant() : QVariant(text);
    }
    case oid_date: {
        const QDate d = parse_date(s, &ok);
        return ok ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    }
    case oid_time:
    case oid_timetz: {
        const char* rest = nullptr;
        const qint64 ms = parse_time(s, &rest, &ok);
        if (!ok)
            return QVariant(QMetaType::fromType<QTime>());
        // A time rounded up to midnight has no QTime, so it is held at 23:59:59.999. A zone after
        // the time is not used.
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ms, 86399999))));
    }
    case oid_timestamp:
    case oid_timestamptz: {
        const QDate d = parse_date(s, &ok);
        const char* rest = nullptr;
        // A bare infinity has already failed in parse_date, and the order of the tests keeps s[10]
        // from being read on so short a text.
        const qint64 ms = ok && s[10] == ' ' ? parse_time(s + 11, &rest, &ok) : (ok = false, 0);
        // "infinity", dates before Christ: nothing the program can show.
        if (!ok || (rest && std::strstr(rest, "BC")))
            return QVariant(QMetaType::fromType<QDateTime>());
        // The wall time as stored; built from date and time at once, since
        // midnight plus an offset costs two local-time conversions per value.
        if (type == oid_timestamp)
            return QVariant(ms < 86400000 ? QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)))
                                          : d.startOfDay().addMSecs(ms));
        // Midnight is taken in the zone the server named, the time of day is added to it, and the
        // result is moved to local time. "2024-03-01 12:00:00+08" has the offset 28800 and is the
        // instant 04:00 UTC.
        const int offset = zone_offset_seconds(rest, &ok);
        const QDateTime at(d, QTime(0, 0), QTimeZone(offset));
        return QVariant(at.addMSecs(ms).toLocalTime());
    }
    case oid_bytea: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &size);
        // The bytes are copied with their explicit size, since they may contain NULs; libpq's own
        // buffer is then released.
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    default: return QVariant(QString::fromUtf8(s, length));
    }
}

// Makes a connection that stopped answering unusable, the way a broken
// socket would: libpq marks it bad and every later call sees a lost link
// until the program reconnects.
void abandon(PGconn* conn)
{
    ::shutdown(PQsocket(conn), SHUT_RDWR);
    // Reading from the shut socket is what makes libpq notice the end and change its status; the
    // shutdown alone would leave the connection looking good.
    PQconsumeInput(conn);
}

// Waits until the socket is ready for `events` or the deadline passes. The
// deadline counts silence, not the whole call: every time the link moves it
// starts again, so a long answer over a slow line is never cut off.
bool wait_socket(PGconn* conn, short events, QDeadlineTimer& deadline)
{
    // The events that poll reports are not examined: an error or a hang-up also counts as ready,
    // and the libpq call that follows finds out what happened.
    pollfd fd{PQsocket(conn), events, 0};
    for (;;) {
        // Worked out anew in each round, so a wait interrupted by a signal goes on with the time
        // that is left. A deadline that never expires gives -1, which poll takes as waiting
        // without limit.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int r = ::poll(&fd, 1, int(qMin<qint64>(left, std::numeric_limits<int>::max())));
        if (r > 0) {
            deadline.setRemainingTime(call_deadline_ms.load());
            return true;
        }
        if (r == 0)
            return false;
        if (errno != EINTR)
            return true;  // libpq reports the socket's own error
    }
}

QString error_text(PGconn* conn, const PGresult* res)
{
    const char* message = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    return QString::fromUtf8(message).trimmed();
}

// Pass the result while there is one, since it alone carries the SQLSTATE. With a null result the
// text comes from the connection and the error counts as a lost link.
DbError failure(PGconn* conn, const PGresult* res)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlstate = state ? QString::fromLatin1(state) : QString();
    // An error the server did not send (no SQLSTATE) comes from libpq itself:
    // the link broke under it.
    const bool lost = PQstatus(conn) == CONNECTION_BAD || sqlstate.isEmpty();
    return DbError::from_sqlstate(sqlstate, error_text(conn, res), lost);
}

QByteArray parameter_text(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().to_string().toUtf8();
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    // Seventeen significant digits bring a double back unchanged; with fewer, two neighbouring
    // values could be sent as the same text.
    if (v.metaType() == QMetaType::fromType<double>())
        return QByteArray::number(v.toDouble(), 'g', 17);
    return v.toString().toUtf8();
}

}  // namespace

// The pointer still belongs to Qt's driver: callers may use it but must not close it, and it is of
// no use once the driver closes the connection.
PGconn* native_connection(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver declares the type as "PGconn*"; Qt 6 names it by the type
    // the typedef stands for.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so its data is the address of a PGconn pointer. The
    // type name tested above is what makes this cast valid.
    return *static_cast<PGconn* const*>(handle.data());
}

int deadline_ms()
{
    return call_deadline_ms.load();
}

// Takes effect at the next exchange, and in a running one the next time its socket moves. Zero
// expires at once; a negative value waits without limit.
void set_deadline_ms(int ms)
{
    call_deadline_ms.store(ms);
}

Tally tally()
{
    return {exchanges_made.load(), connections_opened.load()};
}

void count_connection()
{
    connections_opened.fetch_add(1);
}

void Reply::Free::operator()(pg_result* r) const
{
    PQclear(r);
}

Reply::Reply() = default;
Reply::~Reply() = default;
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;

bool Reply::returns_rows() const
{
    // A query that found no rows still counts as returning rows; an update or insert without a
    // returning clause does not.
    return result_ && PQresultStatus(result_.get()) == PGRES_TUPLES_OK;
}

int Reply::row_count() const
{
    return returns_rows() ? PQntuples(result_.get()) : 0;
}

int Reply::column_count() const
{
    return int(fields_.size());
}

qint64 Reply::rows_affected() const
{
    if (!result_)
        return -1;
    // libpq gives an empty string for commands that have no count, such as create table, and that
    // becomes -1. An update that touched nothing gives 0.
    const char* n = PQcmdTuples(result_.get());
    return n && *n ? std::strtoll(n, nullptr, 10) : -1;
}

QVariant Reply::value(int row, int column) const
{
    // Outside the result the variant is invalid, while a NULL inside it is a valid variant with a
    // type and no value.
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count())
        return {};
    const Oid type = types_.at(column);
    if (PQgetisnull(result_.get(), row, column))
        return QVariant(meta_type_of(type));
    return text_value(type, PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

RowSet Reply::to_row_set() const
{
    // Copies all the values out, so the set does not depend on this Reply afterwards. The fields
    // are set even when there are no rows.
    RowSet set;
    set.set_fields(fields_);
    const int rows = row_count();
    const int columns = column_count();
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(value(r, c));
        set.append_row(std::move(values));
    }
    return set;
}

bool is_postgres(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    return driver.startsWith(QLatin1String("QPSQL")) || driver == QLatin1String("KPSQL");
}

// Turns "a=? and b=?" into "a=$1 and b=$2", the form the server expects, and reports 2. Question
// marks inside quotes and after "--" stay as they are.
QString numbered_placeholders(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;  // inside '…' or "…"
    bool line_comment = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Checked before the quotes, so an apostrophe in a comment does not open a string that
        // would hide the placeholders after it.
        if (line_comment) {
            if (c == QLatin1Char('\n'))
                line_comment = false;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();  // a doubled quote closes and reopens
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            line_comment = true;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    if (count)
        *count = n;
    return out;
}

namespace {

// One exchange with the server on a connection of Qt's driver: statements
// sent with their values out of line, answers read under the deadline of
// silence. Qt's driver gets its blocking connection back at the end.
class Exchange {
public:
    // The error must not be null and must outlive the exchange, since later steps write to it
    // through the reference. A null conn_ afterwards marks an exchange that could not start, and
    // its destructor then leaves the connection alone.
    Exchange(PGconn* conn, DbError* error) : err_(*error), conn_(conn)
    {
        err_ = {};
        if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
            err_ = DbError::link(conn_ ? error_text(conn_, nullptr) : QStringLiteral("服務器連接已關閉"));
            conn_ = nullptr;
            return;
        }
        // Non-blocking while statements go out, so a server that stops
        // reading cannot hold the caller past its deadline.
        PQsetnonblocking(conn_, 1);
        exchanges_made.fetch_add(1);
    }
    ~Exchange()
    {
        if (conn_) {
            // Runs on every way out of a call, early returns included. Pipeline mode is left
            // before blocking is restored, since Qt's driver expects neither mode to be on.
            if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF)
                PQexitPipelineMode(conn_);
            PQsetnonblocking(conn_, 0);
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool ok() const { return conn_ != nullptr; }
    PGconn* conn() const { return conn_; }

    bool send(const QString& sql, const QVariantList& values)
    {
        int count = 0;
        const QByteArray text = numbered_placeholders(sql, &count).toUtf8();
        // Checked before anything is sent, so a wrong number of values is reported to the caller
        // and the connection stays usable.
        if (count != values.size()) {
            err_ = DbError::other(QStringLiteral("語句需要%1個參數，給了%2個").arg(count).arg(values.size()));
            return false;
        }
        // held owns the bytes that params points into. Both get their full size at once, so no
        // pointer moves while they are filled, and libpq has copied the bytes by the time the send
        // returns.
        std::vector<QByteArray> held(values.size());
        std::vector<const char*> params(values.size(), nullptr);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            // The pointer stays null, which libpq sends as an SQL NULL; an empty string has a
            // pointer and remains an empty string.
            if (!v.isValid() || v.isNull())
                continue;
            held[i] = parameter_text(v);
            // libpq would end the value at a NUL and lose the rest silently;
            // the server refuses the character in any text anyway.
            if (held[i].contains('\0')) {
                err_ = DbError::from_sqlstate(QStringLiteral("22021"),
                                              QStringLiteral("第%1個參數含有空字符（0x00）").arg(i + 1), false);
                return false;
            }
            params[i] = held[i].constData();
        }
        // No parameter types are given, so the server infers them from the statement. The last
        // argument, 0, asks for results as text, which text_value depends on.
        if (!PQsendQueryParams(conn_, text.constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr,
                               0)) {
            err_ = failure(conn_, nullptr);
            return false;
        }
        return true;
    }

    // The text as it is, by the simple protocol: several statements may go
    // at once, and nothing in it is a placeholder.
    bool send_script(const QString& sql)
    {
        if (!PQsendQuery(conn_, sql.toUtf8().constData())) {
            err_ = failure(conn_, nullptr);
            return false;
        }
        return true;
    }

    bool flush()
    {
        for (;;) {
            const int flushed = PQflush(conn_);
            if (flushed == 0)
                return true;
            if (flushed < 0) {
                err_ = failure(conn_, nullptr);
                return false;
            }
            // Waits for input as well as output: a server whose answers are not being read may
            // stop reading statements, and then neither side would move. Taking in what has
            // arrived lets the sending go on.
            if (!wait_socket(conn_, POLLIN | POLLOUT, deadline_))
                return timed_out();
            if (!PQconsumeInput(conn_)) {
                err_ = failure(conn_, nullptr);
                return false;
            }
        }
    }

    // The next result, waiting for it; null at the end of a statement's
    // results or when the deadline passed (then `error` says so).
    PGresult* next(bool* timed)
    {
        *timed = false;
        // PQgetResult would block without a deadline if called while the result is incomplete, so
        // it is called only when PQisBusy says it will not wait.
        while (PQisBusy(conn_)) {
            if (!wait_socket(conn_, POLLIN, deadline_)) {
                *timed = true;
                timed_out();
                return nullptr;
            }
            if (!PQconsumeInput(conn_))
                break;  // PQgetResult reports the broken link
        }
        return PQgetResult(conn_);
    }

    // Gives up the connection too, since an answer arriving late would be taken for that of the
    // next statement. The error is therefore of kind Link, not Timeout. It returns false so that
    // flush can pass it straight on.
    bool timed_out()
    {
        abandon(conn_);
        err_ = DbError::link(QStringLiteral("服務器%1毫秒內沒有回應").arg(call_deadline_ms.load()));
        return false;
    }

    bool broken() const { return PQstatus(conn_) == CONNECTION_BAD; }

private:
    DbError& err_;
    PGconn* conn_;
    // Starts when the exchange is made, so a silence while sending counts as well as one while
    // reading.
    QDeadlineTimer deadline_{call_deadline_ms.load()};
};

// An aborted pipeline statement is not counted here: it is the consequence of another error, and
// the readers of the pipelines handle it themselves.
bool is_error_status(ExecStatusType status)
{
    return status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR;
}

}  // namespace

void Reply::take(pg_result* result)
{
    fields_.clear();
    types_.clear();
    // Takes ownership and frees the result held before. Null is accepted and leaves an empty
    // reply. The column lists are filled only for a result with rows, so fields_ and types_ stay
    // the same length.
    result_.reset(result);
    if (result && PQresultStatus(result) == PGRES_TUPLES_OK) {
        const int columns = PQnfields(result);
        for (int c = 0; c < columns; ++c) {
            fields_.append(field_of(result, c));
            types_.append(PQftype(result, c));
        }
    }
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, Reply* reply, DbError* error)
{
    return exec_native(connection_of(db), sql, values, reply, error);
}

namespace {

// Reads the answer of what was sent: the last result (to be freed by the
// caller), or the first error.
bool collect(Exchange& x, DbError& err, PGresult** result)
{
    // Reading goes on after an error until libpq returns null, because the connection takes no new
    // statement while results are pending. Of several good results the last is kept, and of
    // several errors the first.
    PGresult* kept = nullptr;
    DbError first_error;
    for (;;) {
        bool timed = false;
        PGresult* res = x.next(&timed);
        // The error is already written: the exchange refers to the same DbError as err.
        if (timed) {
            PQclear(kept);
            return false;
        }
        if (!res)
            break;
        if (is_error_status(PQresultStatus(res))) {
            if (!first_error.is_error())
                first_error = failure(x.conn(), res);
            PQclear(res);
        } else {
            PQclear(kept);
            kept = res;
        }
        if (x.broken())
            break;
    }
    if (first_error.is_error() || x.broken()) {
        PQclear(kept);
        err = first_error.is_error() ? first_error : failure(x.conn(), nullptr);
        return false;
    }
    *result = kept;
    return true;
}

}  // namespace

// One exchange that sends with `send` and answers with the last result.
template <typename Send>
bool exchange_one(pg_conn* conn, Reply* reply, DbError* error, const Send& send)
{
    DbError local;
    // Callers may pass no error; the steps below always need one to write to. It is declared
    // before the exchange so that it outlives it.
    DbError& err = error ? *error : local;
    Exchange x(conn, &err);
    if (!x.ok() || !send(x) || !x.flush())
        return false;
    PGresult* result = nullptr;
    if (!collect(x, err, &result))
        return false;
    // The reply now owns the result; without a reply it has to be freed here.
    if (reply)
        reply->take(result);
    else
        PQclear(result);
    return true;
}

// Works on a bare connection; exec comes through here after finding the one behind its database.
// The values must match the question marks in number and order.
bool exec_native(pg_conn* conn, const QString& sql, const QVariantList& values, Reply* reply, DbError* error)
{
    return exchange_one(conn, reply, error, [&](Exchange& x) { return x.send(sql, values); });
}

// The reply holds the result of the last statement only. Statements sent together like this run as
// one transaction unless the text has its own begin and commit.
bool exec_script(pg_conn* conn, const QString& sql, Reply* reply, DbError* error)
{
    return exchange_one(conn, reply, error, [&](Exchange& x) { return x.send_script(sql); });
}

bool exec_pipeline(const QSqlDatabase& db, const QList<Statement>& statements, std::vector<Reply>* replies, DbError* error,
                   int* failed_at)
{
    DbError local;
    DbError& err = error ? *error : local;
    // Set from an error result that comes back; a failure while sending, or a silence, leaves it
    // at -1.
    if (failed_at)
        *failed_at = -1;
    Exchange x(connection_of(db), &err);
    if (!x.ok())
        return false;
    if (!PQenterPipelineMode(x.conn())) {
        err = failure(x.conn(), nullptr);
        return false;
    }
    for (const Statement& s : statements) {
        if (!x.send(s.sql, s.values))
            return false;
    }
    // One sync for the whole list: the server runs it as one transaction, unless the statements
    // control their own, and skips the rest after an error.
    if (!PQpipelineSync(x.conn())) {
        err = failure(x.conn(), nullptr);
        return false;
    }
    if (!x.flush())
        return false;

    std::vector<Reply> answers(statements.size());
    DbError first_error;
    int index = 0;
    QElapsedTimer since_sent;
    since_sent.start();
    for (;;) {
        bool timed = false;
        PGresult* res = x.next(&timed);
        if (timed)
            return false;
        if (!res) {
            if (x.broken())
                break;
            // Null results separate the statements, so index names the one whose results come
            // next. With three statements and an error in the second, one null has been seen and
            // failed_at becomes 1.
            ++index;  // the end of one statement's results
            continue;
        }
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(res);
            break;
        }
        if (is_error_status(status)) {
            if (!first_error.is_error()) {
                first_error = failure(x.conn(), res);
                if (failed_at)
                    *failed_at = index;
            }
            PQclear(res);
        } else if (status == PGRES_PIPELINE_ABORTED || index >= int(answers.size())) {
            // Statements skipped after an error have no answer to keep, and a result past the last
            // statement has no place to go.
            PQclear(res);
        } else {
            answers[index].take(res);
            // Milliseconds from the end of sending until the result was read here, not the time
            // the server spent on it.
            answers[index].arrived_ms_ = since_sent.elapsed();
        }
        if (x.broken())
            break;
    }
    if (first_error.is_error() || x.broken()) {
        err = first_error.is_error() ? first_error : failure(x.conn(), nullptr);
        return false;
    }
    // Handed over only when all of it went well; after a failure the caller's vector is as it was.
    if (replies)
        *replies = std::move(answers);
    return true;
}

namespace {

// A statement of exec_each as it went out: after the unnamed statement was
// prepared for it (a run of one text is parsed once), or not at all.
struct EachSent {
    int statement;
    bool prepared_here;
};

}  // namespace

// Returns true when every statement has its answer, even if some of them failed: entry i of errors
// tells about statement i. False means that the exchange itself broke. Both vectors must be given,
// and they are emptied first, so they stay empty when sending fails.
bool exec_each(const QSqlDatabase& db, const QList<Statement>& statements, std::vector<Reply>* replies,
               std::vector<DbError>* errors, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    replies->clear();
    errors->clear();
    err = {};
    if (statements.isEmpty())
        return true;
    Exchange x(connection_of(db), &err);
    if (!x.ok())
        return false;
    PGconn* conn = x.conn();
    if (!PQenterPipelineMode(conn)) {
        err = failure(conn, nullptr);
        return false;
    }
    std::vector<Reply> answers(statements.size());
    std::vector<DbError> failures(statements.size());
    std::vector<EachSent> sent;
    sent.reserve(statements.size());
    QString prepared_sql;  // the text behind the unnamed statement
    int prepared_count = -1;  // its parameters; -1 before the first
    std::vector<QByteArray> held;
    std::vector<const char*> params;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const Statement& s = statements.at(i);
        DbError& fail = failures[size_t(i)];
        // Rows of one statement text are parsed once, not once each.
        const bool prepare = prepared_count < 0 || s.sql != prepared_sql;
        int count = prepared_count;
        if (prepare)
            numbered_placeholders(s.sql, &count);
        if (count != s.values.size()) {
            fail = DbError::other(QStringLiteral("語句需要%1個參數，給了%2個").arg(count).arg(s.values.size()));
            continue;
        }
        // The buffers are reused for each statement. That works because libpq has copied the
        // values before the next round overwrites them.
        held.assign(size_t(count), QByteArray());
        params.assign(size_t(count), nullptr);
        for (int v = 0; v < count; ++v) {
            const QVariant& value = s.values.at(v);
            if (!value.isValid() || value.isNull())
                continue;
            held[size_t(v)] = parameter_text(value);
            // libpq would end the value at a NUL and lose the rest silently.
            if (held[size_t(v)].contains('\0')) {
                fail = DbError::from_sqlstate(QStringLiteral("22021"),
                                              QStringLiteral("第%1個參數含有空字符（0x00）").arg(v + 1), false);
                break;
            }
            params[size_t(v)] = held[size_t(v)].constData();
        }
        // A statement refused here is never sent. Its text is not noted as prepared either, so the
        // next one with the same text still prepares it.
        if (fail.is_error())
            continue;
        if (prepare) {
            const QByteArray text = numbered_placeholders(s.sql, nullptr).toUtf8();
            if (!PQsendPrepare(conn, "", text.constData(), count, nullptr)) {
                err = failure(conn, nullptr);
                return false;
            }
            prepared_sql = s.sql;
            prepared_count = count;
        }
        // Each statement gets its own sync, so each is a transaction of its own and an error does
        // not skip the ones behind it. A prepare shares the sync of its first run, which is
        // skipped when the prepare fails.
        if (!PQsendQueryPrepared(conn, "", count, params.data(), nullptr, nullptr, 0) || !PQpipelineSync(conn)) {
            err = failure(conn, nullptr);
            return false;
        }
        sent.push_back({int(i), prepare});
    }
    if (!x.flush())
        return false;

    // Each statement's results end in a null result, then its sync follows.
    // A null result on a broken link, or silence, ends the reading.
    bool broke = false;
    // Hands the results of one step to take, which must free or keep each of them. False means
    // that the link or the deadline ended the reading, with broke set.
    auto results_of = [&](auto&& take) {
        for (;;) {
            bool timed = false;
            PGresult* res = x.next(&timed);
            if (timed || (!res && x.broken())) {
                broke = true;
                return false;
            }
            if (!res)
                return true;
            take(res);
        }
    };
    size_t answered = 0;
    // Lives across the rounds: later runs of the same text have no prepare of their own, and would
    // otherwise report a missing prepared statement instead of the real cause. The next prepare
    // clears it.
    DbError prepare_error;
    for (; answered < sent.size(); ++answered) {
        const EachSent& item = sent[answered];
        DbError& fail = failures[size_t(item.statement)];
        if (item.prepared_here) {
            prepare_error = {};
            const bool read = results_of([&](PGresult* res) {
                if (is_error_status(PQresultStatus(res)))
                    prepare_error = failure(conn, res);
                PQclear(res);
            });
            if (!read)
                break;
        }
        const bool read = results_of([&](PGresult* res) {
            const ExecStatusType status = PQresultStatus(res);
            if (is_error_status(status)) {
                if (!fail.is_error())
                    fail = failure(conn, res);
            } else if (status == PGRES_PIPELINE_ABORTED) {
                if (!fail.is_error())
                    fail = DbError::other(QStringLiteral("語句沒有執行"));
            } else {
                // The reply owns the result from here on, so the return skips the PQclear below.
                answers[size_t(item.statement)].take(res);
                return;
            }
            PQclear(res);
        });
        // The text could not be prepared: every run of it fails alike.
        if (prepare_error.is_error())
            fail = prepare_error;
        if (!read)
            break;
        bool timed = false;
        // The sync closes the statement's part of the stream. If anything else arrives, the
        // answers no longer line up with the statements, and reading on would credit them to the
        // wrong ones.
        PGresult* sync = x.next(&timed);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced) {
            broke = true;
            break;
        }
        // An error without a server's SQLSTATE is the link breaking under it.
        if (fail.is_error() && fail.kind == DbError::Kind::Link) {
            broke = true;
            break;
        }
    }
    if (broke) {
        // After a silence the exchange has already written the error, and that text says more than
        // the connection's own.
        if (!err.is_error())
            err = failure(conn, nullptr);
        // Whatever the cause, the caller has to see a lost link, because the statements from here
        // on have no known outcome; the text is kept.
        if (err.kind != DbError::Kind::Link)
            err = DbError::link(err.text);
    }
    // Answered: every statement before the first sent one still without its
    // answer (one that could not go out answers at once).
    const size_t done = answered < sent.size() ? size_t(sent[answered].statement) : size_t(statements.size());
    // With statements 0 to 4, number 1 refused before sending and the link lost while reading
    // number 3, three entries remain: 0, 1 and 2. The server may still have run number 3, so its
    // absence does not prove that it had no effect.
    answers.resize(done);
    failures.resize(done);
    *replies = std::move(answers);
    *errors = std::move(failures);
    return !broke;
}

}  // namespace pgcall

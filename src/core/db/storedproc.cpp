/*
 * Runs server functions as stored procedures with named parameters. Values wait in values_ by
 * their position in the signature; a call turns them into text, sends them through pgcall with a
 * cast per parameter, and writes the output columns back into the same list, while row sets come
 * through cursors the function opens. exec_proc() does all of this for one call, open_many()
 * pipelines many calls, and call_statement() with take_answer() lets the caller do the sending.
 * The call text and column map belong to one physical connection, known by its serial, and are
 * rebuilt after a reopen.
 */
#include "storedproc.h"

#include "decimal.h"
#include "pgcall.h"
#include "rowset.h"
#include "serverlink.h"

#include <QDateTime>

#include <cstdio>

#include <cmath>

namespace {

const QString no_value_error = QStringLiteral("參數%1的值無效：%2");
const QString missing_text = QStringLiteral("服務器上沒有存儲過程%1");
// Kept with the program's words, so a caller can tell this failure apart.
const QString missing_state = QStringLiteral("42883");


// A null of string type, since the values that are not null are bound as strings too.
QVariant sql_null()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Delphi date-times as numbers are days since 1899-12-30.
const QDateTime zero_date_time(QDate(1899, 12, 30), QTime(0, 0));

// Writes no UTC offset, so `dt` must already be in local time; the server reads the text in the
// session's time zone. The longest usual text, such as 2024-03-05 07:08:09.010, has 23 characters.
QString datetime_text(const QDateTime& dt)
{
    // Built by hand: a format string is parsed on every call.
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buffer);
}

// A quoted name is matched with its case kept, and a quote inside is doubled: a"b becomes "a""b".
QString quote_identifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// Makes the text that the cast in call_text() turns into the parameter's type. On failure `out` is
// left alone and `problem` gets the offending value for the message; an unset or null value is
// NULL for every type.
bool value_to_sql_text(const ProcParam& param, const QVariant& value, QVariant* out, QString* problem)
{
    if (!value.isValid() || value.isNull()) {
        *out = sql_null();
        return true;
    }
    switch (param.type) {
    // A size of 0 means no limit. The UTF-16 length is never below the number of characters, so
    // the quick size test misses no text that is too long.
    case ParamType::Text: {
        QString text = value.metaType() == QMetaType::fromType<Decimal>() ? value.value<Decimal>().to_shortest()
                                                                          : value.toString();
        // Cut as the server counts: by characters, not UTF-16 units.
        if (param.size > 0 && text.size() > param.size)
            text = left_code_points(text, param.size);
        // A null QString is sent as NULL by the driver; an empty text the
        // program holds is an empty text.
        if (text.isNull())
            text = QString(QLatin1String(""));
        *out = text;
        return true;
    }
    case ParamType::Integer: {
        bool ok = false;
        qlonglong n = value.toLongLong(&ok);
        if (!ok && value.metaType() == QMetaType::fromType<QString>())
            n = value.toString().trimmed().toLongLong(&ok);
        // A text such as "12a", an empty one or one beyond 64 bits ends here instead of reaching
        // the server.
        if (!ok) {
            *problem = value.toString();
            return false;
        }
        *out = QString::number(n);
        return true;
    }
    case ParamType::Boolean:
        *out = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case ParamType::DateTime: {
        QDateTime dt;
        // Converted because datetime_text() drops the zone: a UTC value would otherwise be read as
        // local time.
        if (value.metaType() == QMetaType::fromType<QDateTime>())
            dt = value.toDateTime().toLocalTime();
        else if (value.metaType() == QMetaType::fromType<QDate>())
            dt = value.toDate().startOfDay();
        else if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>()) {
            const double days = value.toDouble();
            // Outside Delphi's calendar (years 1 to 9999), or not a number.
            if (!std::isfinite(days) || days <= -693594.0 || days >= 2958466.0) {
                *problem = value.toString();
                return false;
            }
            // Delphi's rule: the whole days count from the zero day in either
            // direction, the fraction is always the time after midnight
            // (-1.25 is 29 December 1899 06:00).
            const double whole = std::trunc(days);
            // 1.5 has whole = 1 and 0.5 × 86400000 = 43200000 ms, which is 31 December 1899 12:00.
            // Rounding keeps a binary fraction from losing a millisecond, and the range test above
            // keeps the cast to qint64 defined.
            dt = zero_date_time.addDays(qint64(whole)).addMSecs(qint64(std::llround(std::abs(days - whole) * 86400000.0)));
        } else if (value.metaType() == QMetaType::fromType<QString>())
            dt = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        // A text with content that is not an ISO date is refused; a blank text or an invalid date
        // becomes the zero day, 1899-12-30 00:00.
        if (!dt.isValid()) {
            if (value.metaType() == QMetaType::fromType<QString>() && !value.toString().trimmed().isEmpty()) {
                *problem = value.toString();
                return false;
            }
            dt = zero_date_time;
        }
        *out = datetime_text(dt);
        return true;
    }
    case ParamType::Decimal: {
        const auto d = Decimal::from_variant(value);
        if (!d) {
            *problem = value.toString();
            return false;
        }
        *out = d->to_string();
        return true;
    }
    // Seventeen significant digits bring a double back unchanged: 0.1 goes out as
    // 0.10000000000000001.
    case ParamType::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) {
            *problem = value.toString();
            return false;
        }
        *out = QString::number(d, 'g', 17);
        return true;
    }
    }
    return false;
}

StoredProc::StoredProc(ServerLink& link, QString component_name, QString procedure,
                       std::shared_ptr<const ProcSignature> signature)
    : link_(link),
      component_name_(std::move(component_name)),
      procedure_(std::move(procedure)),
      signature_(std::move(signature))
{
    // One slot per parameter, sent or not, so an index into params is also an index into values_.
    // Without a signature the list stays empty and ensure_prepared() refuses to run.
    if (signature_)
        values_.resize(signature_->params.size());
}

StoredProc::~StoredProc() = default;

QString StoredProc::function_name() const
{
    return normalise_procedure_name(procedure_);
}

// Serial 0 stands for "not prepared". A reopened connection has a new serial, which makes this
// false without any notice to the object.
bool StoredProc::is_prepared() const
{
    return prepared_serial_ != 0 && prepared_serial_ == link_.connection_serial();
}

// Drops the row sets only; parameter values and the preparation stay for the next call.
void StoredProc::close()
{
    row_sets_.clear();
}

bool StoredProc::prepare(DbError* error, bool look_up)
{
    DbError local;
    DbError& err = error ? *error : local;
    // Comes before ensure_prepared(), because it may reopen the connection and so change the
    // serial compared there.
    QSqlDatabase db = link_.database(&err);
    if (err.is_error() || !ensure_prepared(&err))
        return false;
    if (!look_up)
        return true;
    bool exists = false;
    if (!link_.function_exists(db, signature_->function, &exists, &err)) {
        // Taken back, as ensure_prepared() has already set it and is_prepared() would go on
        // answering true.
        prepared_serial_ = 0;
        return false;
    }
    if (!exists) {
        prepared_serial_ = 0;
        err = DbError::from_sqlstate(missing_state, missing_text.arg(procedure_), false);
        return false;
    }
    return true;
}

bool StoredProc::ensure_prepared(DbError* error)
{
    const quint64 serial = link_.connection_serial();
    // With serial 0 no connection has been opened yet: the text is then built on each call and the
    // object does not count as prepared.
    if (prepared_serial_ == serial && serial != 0)
        return true;
    prepared_serial_ = 0;

    if (!signature_) {
        *error = DbError::other(QStringLiteral("程序不認識存儲過程%1").arg(procedure_));
        return false;
    }

    // Nothing is asked of the server here: the signature is the data class's,
    // and a function the server lacks shows when its call fails
    // (missing_on_server).
    call_text_ = call_text();
    // The next reply maps its columns afresh, as the function may return another shape by then.
    column_params_.clear();
    prepared_serial_ = serial;
    return true;
}

// Rewrites `error` only when it returns true; otherwise the server's own error stands. The opening
// bracket in the search keeps f from matching a message about f2.
bool StoredProc::missing_on_server(DbError* error) const
{
    // undefined_function, for this function and not for one it calls: the
    // server's words name the function with the types of the call (the
    // context after them names the caller).
    if (error->sqlstate != QLatin1String("42883")
        || !db_error_words(error->text).contains(signature_->function + QLatin1Char('('), Qt::CaseInsensitive))
        return false;
    *error = DbError::from_sqlstate(missing_state, missing_text.arg(procedure_), false);
    return true;
}

bool is_missing_procedure(const QString& error_text)
{
    // Cuts the two characters of "%1" and compares the rest, so the placeholder must stay at the
    // end of missing_text.
    return error_text.startsWith(missing_text.left(missing_text.size() - 2));
}

// Two sent parameters give SELECT * FROM f(?::type1, ?::type2). Placeholders are positional, so
// bind() must skip the same parameters in the same order.
QString StoredProc::call_text() const
{
    QStringList args;
    for (const ProcParam& p : signature_->params) {
        if (p.is_sent())
            args << QStringLiteral("?::") + sql_type_name(p.type);
    }
    return QStringLiteral("SELECT * FROM %1(%2)").arg(signature_->function, args.join(QStringLiteral(", ")));
}

// Stores the value as given. Conversion waits for bind(), so a value of the wrong kind is reported
// by the call, not here; false means an unknown name or no signature.
bool StoredProc::set_value(const QString& param, const QVariant& value)
{
    if (!signature_)
        return false;
    const int index = signature_->index_of(param);
    if (index < 0)
        return false;
    values_[index] = value;
    return true;
}

QVariant StoredProc::value(const QString& param) const
{
    if (!signature_)
        return {};
    const int index = signature_->index_of(param);
    return index < 0 ? QVariant() : values_.value(index);
}

void StoredProc::set_value_at(int index, const QVariant& value)
{
    // An index out of range is ignored without a sign, where set_value() returns false.
    if (index >= 0 && index < values_.size())
        values_[index] = value;
}

QVariant StoredProc::value_at(int index) const
{
    return values_.value(index);
}

// Readies the object for another set of values without losing its preparation; parameters not set
// again are sent as NULL.
void StoredProc::clear_values()
{
    for (QVariant& v : values_)
        v = QVariant();
    row_sets_.clear();
}

// The value arrives as an output column named like the parameter. 0 also stands for NULL, for a
// call not yet made and for a signature without such a parameter.
int StoredProc::return_value() const
{
    if (!signature_)
        return 0;
    for (int i = 0; i < signature_->params.size(); ++i) {
        if (signature_->params.at(i).direction == ParamDirection::ReturnValue)
            return values_.value(i).toInt();
    }
    return 0;
}

// The reference into row_sets_ holds until the next close(), clear_values() or execution; the
// shared empty set serves when there is none.
const RowSet& StoredProc::result() const
{
    static const RowSet empty;
    return row_sets_.isEmpty() ? empty : row_sets_.first();
}

// Appends one text per placeholder of call_text(). After a failure `sent` holds just the
// parameters before the bad one and must not be used.
bool StoredProc::bind(QVariantList* sent, DbError* error) const
{
    for (int i = 0; i < signature_->params.size(); ++i) {
        const ProcParam& p = signature_->params.at(i);
        if (!p.is_sent())
            continue;
        QVariant sql;
        QString problem;
        if (!value_to_sql_text(p, values_.value(i), &sql, &problem)) {
            // The row's own data is wrong, as the server would have said
            // (invalid_parameter_value): a caller sets the row aside.
            *error = DbError::from_sqlstate(QStringLiteral("22023"), no_value_error.arg(p.name, problem), false);
            return false;
        }
        sent->append(sql);
    }
    return true;
}

// Reads the first row only; false means there was none. Outputs overwrite values_, so a parameter
// that is both sent and returned holds the server's value afterwards.
bool StoredProc::take_outputs(const pgcall::Reply& reply, QStringList* cursors)
{
    if (reply.row_count() < 1)
        return false;
    if (column_params_.isEmpty()) {
        // The row's shape is fixed by the function: map its columns once.
        for (const FieldDef& f : reply.fields())
            column_params_.append(signature_->index_of(f.name));
    }
    const int columns = int(column_params_.size());
    // Cursor names are the last columns: with 5 columns and 2 row sets this is 3, so columns 0 to
    // 2 are outputs and 3 and 4 name cursors.
    const int first_cursor = columns - signature_->row_sets;
    for (int c = 0; c < columns && c < reply.column_count(); ++c) {
        if (c >= first_cursor) {
            cursors->append(reply.value(0, c).toString());
            continue;
        }
        const int index = column_params_.at(c);
        // The signature has no parameter of this column's name.
        if (index < 0)
            continue;
        QVariant v = reply.value(0, c);
        // Brings decimals into the variant form Decimal uses; what it cannot convert stays as
        // received.
        if (signature_->params.at(index).type == ParamType::Decimal) {
            if (const auto d = Decimal::from_variant(v))
                v = d->to_variant();
        }
        values_[index] = std::move(v);
    }
    return true;
}

bool StoredProc::exec_proc(DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = {};
    // Done first, so a failed call leaves no rows of the one before.
    close();
    QSqlDatabase db = link_.database(&err);
    QVariantList sent;
    if (err.is_error() || !ensure_prepared(&err) || !bind(&sent, &err))
        return false;
    const QString no_result = QStringLiteral("存儲過程%1沒有返回結果").arg(procedure_);
    QStringList cursors;

    if (signature_->row_sets == 0) {
        pgcall::Reply reply;
        if (!pgcall::exec(db, call_text_, sent, &reply, &err)) {
            missing_on_server(&err);
            return false;
        }
        if (!take_outputs(reply, &cursors)) {
            err = DbError::other(no_result);
            return false;
        }
        return true;
    }

    // The procedure names its row sets rs1, rs2 … so that they are fetched in
    // the same round trip as the call, in one transaction.
    QList<pgcall::Statement> statements{{call_text_, sent}};
    for (int i = 1; i <= signature_->row_sets; ++i)
        statements.append({QStringLiteral("FETCH ALL FROM ") + quote_identifier(QStringLiteral("rs%1").arg(i)), {}});
    std::vector<pgcall::Reply> replies;
    int failed_at = -1;
    if (pgcall::exec_pipeline(db, statements, &replies, &err, &failed_at)) {
        if (!take_outputs(replies.front(), &cursors)) {
            err = DbError::other(no_result);
            return false;
        }
        // Reply 0 is the call's, so reply i belongs to rs i, whose cursor name is at i - 1. An
        // empty name still adds an empty set, which keeps later sets at their positions.
        for (int i = 1; i <= signature_->row_sets; ++i)
            row_sets_.append(cursors.value(i - 1).isEmpty() ? RowSet() : replies.at(i).to_row_set());
        return true;
    }
    // A procedure that names its cursors otherwise (or opens none for a row
    // set): the transaction was rolled back whole, so it runs again the long
    // way, fetching the cursors by the names it returns.
    if (failed_at == 0 && missing_on_server(&err))
        return false;
    // Only a fetch that failed with 34000, invalid_cursor_name, leads to the second run. Other
    // errors would come back or concern the call itself, so they go to the caller as they are.
    if (failed_at < 1 || err.sqlstate != QLatin1String("34000"))
        return false;
    return exec_fetching_by_name(db, sent, &err);
}

// Does not open the connection or send anything. The statement holds its own copy of the texts, so
// values may be changed for a further statement before this one is sent.
bool StoredProc::call_statement(pgcall::Statement* statement, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = {};
    close();
    QVariantList sent;
    if (!ensure_prepared(&err) || !bind(&sent, &err))
        return false;
    // Row sets would need fetches after the call in the same transaction, which a single statement
    // cannot carry.
    if (signature_->row_sets != 0) {
        err = DbError::other(QStringLiteral("存儲過程%1返回記錄集，不能與其他語句同發").arg(procedure_));
        return false;
    }
    *statement = {call_text_, sent};
    return true;
}

// Takes the reply to a statement from call_statement(), which has checked that there is a
// signature; take_outputs() uses it unchecked. The cursor list stays empty, as such a call has no
// row sets.
bool StoredProc::take_answer(const pgcall::Reply& reply, DbError* error)
{
    QStringList cursors;
    if (take_outputs(reply, &cursors))
        return true;
    if (error)
        *error = DbError::other(QStringLiteral("存儲過程%1沒有返回結果").arg(procedure_));
    return false;
}

// Sends all runs in one pipeline and returns their row sets run after run: set s of run r, both
// from 0, is at r × row_sets + s. Output values are not taken. Cursors must be named rs1, rs2 …,
// since there is no second try by name as in exec_proc().
bool StoredProc::open_many(const QList<QVariantList>& runs, std::vector<pgcall::Reply>* row_sets, DbError* error,
                           SentAhead* ahead)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = {};
    close();
    QSqlDatabase db = link_.database(&err);
    if (err.is_error() || !ensure_prepared(&err))
        return false;
    // bind() reads values_, so each run is put there in turn; the caller's values must be put back
    // on every way out.
    const QVariantList kept = values_;
    QList<pgcall::Statement> statements;
    if (ahead)
        statements = ahead->statements;
    const qsizetype first_run = statements.size();
    QList<int> fetches;  // statement index of each row set
    for (const QVariantList& run : runs) {
        values_ = run;
        // A run that is too short is filled up with unset values, sent as NULL; one that is too
        // long is cut.
        values_.resize(signature_->params.size());
        QVariantList sent;
        if (!bind(&sent, &err)) {
            values_ = kept;
            return false;
        }
        statements.append({call_text_, sent});
        for (int i = 1; i <= signature_->row_sets; ++i) {
            // With one statement ahead and two row sets, run 0 has its call at 1, fetches at 2 and
            // 3 and closes at 4 and 5; run 1 starts at 6. The list is then 2, 3, 7, 8.
            fetches.append(int(statements.size()));
            statements.append({QStringLiteral("FETCH ALL FROM rs%1").arg(i), {}});
        }
        // The next run opens cursors of the same names.
        for (int i = 1; i <= signature_->row_sets; ++i)
            statements.append({QStringLiteral("CLOSE rs%1").arg(i), {}});
    }
    values_ = kept;
    std::vector<pgcall::Reply> replies;
    int failed_at = -1;
    if (!pgcall::exec_pipeline(db, statements, &replies, &err, &failed_at)) {
        // A failure among the statements ahead is not this procedure's and keeps its own error.
        if (failed_at >= first_run)
            missing_on_server(&err);
        return false;
    }
    if (ahead) {
        ahead->replies.clear();
        for (qsizetype i = 0; i < first_run; ++i)
            ahead->replies.push_back(std::move(replies[size_t(i)]));
    }
    row_sets->clear();
    row_sets->reserve(fetches.size());
    for (int index : fetches)
        row_sets->push_back(std::move(replies[index]));
    return true;
}

// Slower than the pipeline, with a round trip per statement, because the cursor names are known
// only after the call. The transaction keeps the cursors open until they are fetched.
bool StoredProc::exec_fetching_by_name(QSqlDatabase& db, const QVariantList& sent, DbError* error)
{
    DbError& err = *error;
    err = {};
    if (!pgcall::exec(db, QStringLiteral("BEGIN"), {}, nullptr, &err))
        return false;
    auto fail = [&](const DbError& e) {
        err = e;
        row_sets_.clear();
        // On a lost link no ROLLBACK can be sent, and the server drops the transaction itself. The
        // rollback's own error is ignored so that the first one reaches the caller.
        if (err.kind != DbError::Kind::Link) {
            DbError ignored;
            pgcall::exec(db, QStringLiteral("ROLLBACK"), {}, nullptr, &ignored);
        }
        return false;
    };
    pgcall::Reply reply;
    DbError e;
    if (!pgcall::exec(db, call_text_, sent, &reply, &e))
        return fail(e);
    QStringList cursors;
    if (!take_outputs(reply, &cursors))
        return fail(DbError::other(QStringLiteral("存儲過程%1沒有返回結果").arg(procedure_)));
    for (const QString& cursor : cursors) {
        if (cursor.isEmpty()) {
            row_sets_.append(RowSet());
            continue;
        }
        pgcall::Reply rows;
        if (!pgcall::exec(db, QStringLiteral("FETCH ALL FROM ") + quote_identifier(cursor), {}, &rows, &e))
            return fail(e);
        row_sets_.append(rows.to_row_set());
    }
    // Rows already fetched are dropped when the commit fails, as the call's changes did not last.
    if (!pgcall::exec(db, QStringLiteral("COMMIT"), {}, nullptr, &e))
        return fail(e);
    return true;
}

// The signature decides whether row sets come back, not the choice between this and exec_proc().
bool StoredProc::open(DbError* error)
{
    return exec_proc(error);
}

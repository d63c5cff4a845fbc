#include "podupload.h"

#include "appclock.h"
#include "datamodule1.h"
#include "decimal.h"
#include "loginvalues.h"
#include "recordset.h"
#include "recordsettools.h"
#include "rowset.h"
#include "seam.h"
#include "d_insertpod.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <array>
#include <memory>

namespace {

const QString upload_failed = QStringLiteral("保存數據失敗，請重新保存一次！！！");

struct Column {
    const char* name;
    QVariant Tinsertpod::*field;
};
// Columns of the buffer sent unchanged.
constexpr std::array plain_columns = {
    Column{"jobno", &Tinsertpod::jobno},         Column{"bagno", &Tinsertpod::bagno},
    Column{"refno", &Tinsertpod::refno},         Column{"mani_id", &Tinsertpod::mani_id},
    Column{"loc_code", &Tinsertpod::loc_code},   Column{"loc_name", &Tinsertpod::loc_name},
    Column{"ctrno", &Tinsertpod::ctrno},         Column{"ctrname", &Tinsertpod::ctrname},
    Column{"stat_code", &Tinsertpod::stat_code}, Column{"stat_name", &Tinsertpod::stat_name},
    Column{"remark", &Tinsertpod::remark},       Column{"operator", &Tinsertpod::operator_},
    Column{"pcs", &Tinsertpod::pcs},             Column{"n1", &Tinsertpod::n1},
    Column{"c1", &Tinsertpod::c1},               Column{"c2", &Tinsertpod::c2},
    Column{"stat_time", &Tinsertpod::stat_time}, Column{"manino", &Tinsertpod::manino},
    Column{"visible", &Tinsertpod::visible},
};
constexpr std::array time_columns = {Column{"stat_date", &Tinsertpod::stat_date}, Column{"date", &Tinsertpod::date}};
// Weights are kept in hundredths in the buffer.
constexpr std::array hundredths_columns = {Column{"n2", &Tinsertpod::n2},
                                           Column{"scale_weig", &Tinsertpod::scale_weig}};

QVariant hundredths_to_decimal(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || !is_integral_value(v))
        return v;
    return Decimal(v.toLongLong(), 2).to_variant();
}

// A stored time ("yyyy-MM-dd HH:mm:ss") as a time of the program. Scans of
// one batch mostly share their day, and each local time costs a look at the
// time zone, so the last one read is kept.
class TimeColumn {
public:
    QVariant operator()(const QVariant& v)
    {
        if (v.metaType() != QMetaType::fromType<QString>())
            return v;
        const QString text = v.toString();
        if (text != last_text_) {
            const QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            // What cannot be read goes as it is, and the call reports it.
            last_value_ = dt.isValid() ? QVariant(dt) : v;
            last_text_ = text;
        }
        return last_value_;
    }

private:
    QString last_text_;
    QVariant last_value_;
};

QString text_of(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Undoes disable_controls() on every way out.
class QuietList {
public:
    explicit QuietList(RecordSet* rs) : rs_(rs) { rs_->disable_controls(); }
    ~QuietList() { rs_->enable_controls(); }
    QuietList(const QuietList&) = delete;
    QuietList& operator=(const QuietList&) = delete;

private:
    RecordSet* rs_;
};

// Writes the upload's changes to the buffer: taken rows deleted, refused rows
// moved to pod_refused, committed in batches, since a commit per row would
// cost a sync of the file per row. A batch lost before its commit only
// leaves rows the server has already; their next upload is answered "already
// there" and takes them out. A batch takes the write lock when it begins
// (BEGIN IMMEDIATE, which waits out other writers), since a transaction that
// read first and writes later fails at once when another connection wrote
// meanwhile. A batch is held a quarter of a second at most, so the
// scanner-file import that appends rows meanwhile waits no longer than that
// (and than the one call in flight). A row some other list took out already
// is gone as it should be, so no row deleted is no failure.
class BufferWriter {
public:
    static constexpr int commit_after_ms = 250;

    BufferWriter(const TableBinding& binding, const RecordSet& list)
    {
        QStringList where;
        for (const QString& key : binding.key_fields) {
            keys_.append(list.field_index(key));
            where << QStringLiteral("p.") + quote_sql_name(key) + QStringLiteral(" = ?");
        }
        if (!binding.connection || keys_.isEmpty() || keys_.contains(-1)) {
            error_ = QStringLiteral("the list has no key to delete its rows by");
            return;
        }
        DbError error;
        db_ = binding.connection(&error);
        if (error.is_error() || !db_.isOpen()) {
            error_ = error.is_error() ? error.text : db_.lastError().text();
            return;
        }
        const QString table = quote_sql_name(binding.table);
        const QString by_key = where.join(QStringLiteral(" AND "));
        const QStringList columns = moved_columns(binding.table);
        if (columns.isEmpty()) {
            error_ = QStringLiteral("the buffer has no table pod_refused");
            return;
        }
        // The row's problem, or NULL; no row at all when it is gone.
        check_ = prepared(QStringLiteral("SELECT (SELECT x.problem FROM pod_problems x WHERE x.id = p.id) FROM ")
                          + table + QStringLiteral(" p WHERE ") + by_key);
        delete_ = prepared(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" AS p WHERE ") + by_key);
        const QString list_columns = columns.join(QStringLiteral(", "));
        move_ = prepared(QStringLiteral("INSERT INTO pod_refused (") + list_columns
                         + QStringLiteral(", reason, refused_at) SELECT ") + list_columns
                         + QStringLiteral(", ?, ? FROM ") + table + QStringLiteral(" p WHERE ") + by_key);
        if (!check_ || !delete_ || !move_) {
            check_.reset();
            delete_.reset();
            move_.reset();
        }
    }
    ~BufferWriter()
    {
        QString ignored;
        commit(&ignored);
    }
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;

    bool ok() const { return delete_ != nullptr; }
    const QString& error() const { return error_; }

    enum class Row { Gone, Sound, Faulty };
    // Whether the list's current row is still in the buffer and passes the
    // buffer's checks (`problem` says why not).
    std::optional<Row> check(const RecordSet& list, QString* problem, QString* error)
    {
        bind_key(*check_, list, 0);
        if (!check_->exec()) {
            *error = check_->lastError().text();
            return std::nullopt;
        }
        Row row = Row::Gone;
        if (check_->next()) {
            *problem = check_->value(0).toString();
            row = check_->value(0).isNull() ? Row::Sound : Row::Faulty;
        }
        check_->finish();
        return row;
    }

    // Deletes the list's current row from the buffer.
    bool remove(const RecordSet& list, QString* error)
    {
        if (!begin(error))
            return false;
        bind_key(*delete_, list, 0);
        if (!delete_->exec()) {
            *error = delete_->lastError().text();
            return false;
        }
        return true;
    }

    // Moves the list's current row to pod_refused with `reason`.
    bool set_aside(const RecordSet& list, const QString& reason, QString* error)
    {
        if (!begin(error))
            return false;
        move_->bindValue(0, reason);
        move_->bindValue(1, app_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        bind_key(*move_, list, 2);
        if (!move_->exec()) {
            *error = move_->lastError().text();
            return false;
        }
        return remove(list, error);
    }

    // Ends the batch once it has been held long enough; called between rows.
    bool commit_if_due(QString* error)
    {
        return !in_transaction_ || !held_.hasExpired(commit_after_ms) || commit(error);
    }

    bool commit(QString* error)
    {
        if (!in_transaction_)
            return true;
        in_transaction_ = false;
        for (QSqlQuery* q : {check_.get(), delete_.get(), move_.get()}) {
            if (q)
                q->finish();
        }
        QSqlQuery end(db_);
        if (end.exec(QStringLiteral("COMMIT")))
            return true;
        *error = end.lastError().text();
        end.exec(QStringLiteral("ROLLBACK"));
        return false;
    }

private:
    std::unique_ptr<QSqlQuery> prepared(const QString& sql)
    {
        auto q = std::make_unique<QSqlQuery>(db_);
        if (q->prepare(sql))
            return q;
        if (error_.isEmpty())
            error_ = q->lastError().text();
        return nullptr;
    }

    // The columns a refused row keeps: those of the buffer that pod_refused
    // has too, but its own key.
    QStringList moved_columns(const QString& table) const
    {
        auto names = [this](const QString& t) {
            QStringList out;
            QSqlQuery q(db_);
            if (q.exec(QStringLiteral("PRAGMA table_info(") + quote_sql_name(t) + QLatin1Char(')'))) {
                while (q.next())
                    out << q.value(1).toString();
            }
            return out;
        };
        const QStringList refused = names(QStringLiteral("pod_refused"));
        QStringList columns;
        for (const QString& c : names(table)) {
            if (c.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0 && refused.contains(c, Qt::CaseInsensitive))
                columns << quote_sql_name(c);
        }
        return columns;
    }

    void bind_key(QSqlQuery& q, const RecordSet& list, int first)
    {
        for (int i = 0; i < keys_.size(); ++i)
            q.bindValue(first + i, list.field(keys_.at(i)));
    }

    bool begin(QString* error)
    {
        if (in_transaction_)
            return true;
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *error = q.lastError().text();
            return false;
        }
        in_transaction_ = true;
        held_.start();
        return true;
    }

    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> check_;
    std::unique_ptr<QSqlQuery> delete_;
    std::unique_ptr<QSqlQuery> move_;
    QList<int> keys_;
    QString error_;
    bool in_transaction_ = false;
    QElapsedTimer held_;
};

// One upload at a time per workstation: a mutex for the threads of this
// process, and a lock file beside the buffer for the other programs (a
// window and the scanner-gun collector in another copy of the program). The
// lock file is never taken for stale while its holder lives, however long an
// upload runs; the holder's death frees it.
QMutex upload_mutex;

class UploadLock {
public:
    UploadLock(const QString& lock_path, int wait_ms)
    {
        QElapsedTimer waited;
        waited.start();
        if (!upload_mutex.tryLock(wait_ms))
            return;
        have_mutex_ = true;
        if (lock_path.isEmpty()) {
            locked_ = true;
            return;
        }
        file_ = std::make_unique<QLockFile>(lock_path);
        file_->setStaleLockTime(0);
        locked_ = file_->tryLock(int(qMax<qint64>(0, wait_ms - waited.elapsed())));
        if (!locked_)
            file_.reset();
    }
    ~UploadLock()
    {
        if (file_)
            file_->unlock();
        if (have_mutex_)
            upload_mutex.unlock();
    }
    UploadLock(const UploadLock&) = delete;
    UploadLock& operator=(const UploadLock&) = delete;

    bool locked() const { return locked_; }

private:
    bool have_mutex_ = false;
    bool locked_ = false;
    std::unique_ptr<QLockFile> file_;
};

// The lock file of the buffer a list is bound to: beside its database file.
QString upload_lock_path(const TableBinding& binding)
{
    if (!binding.connection)
        return {};
    DbError error;
    const QSqlDatabase db = binding.connection(&error);
    QString file = db.databaseName();
    if (file.startsWith(QLatin1String("file:")))
        file = QUrl(file).toLocalFile();
    if (file.isEmpty() || file == QLatin1String(":memory:"))
        return {};
    return QFileInfo(file).absoluteDir().filePath(QStringLiteral("pod_upload.lock"));
}

// The server's own words: the first line, without the severity PostgreSQL
// puts before them.
QString server_reason(const DbError& error)
{
    QString text = error.text.trimmed().section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression severity(QStringLiteral("ERROR:\\s*"));
    text.remove(severity);
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("服務器拒收") : text;
}

// The warning after an upload that set rows aside: how many went up, how
// many were refused, and why (the first few).
QString set_aside_summary(const PodUploadResult& result)
{
    constexpr int listed = 10;
    QStringList lines;
    lines << QStringLiteral("已上傳 %1 條記錄；%2 條記錄被拒收（已另存，不再上傳）：")
                 .arg(result.taken)
                 .arg(result.set_aside);
    for (int i = 0; i < result.set_aside_rows.size() && i < listed; ++i) {
        const SetAsideRow& row = result.set_aside_rows.at(i);
        const QString what = row.jobno.isEmpty() ? row.mani_id : row.jobno;
        lines << QStringLiteral("%1（%2）：%3").arg(what, row.stat_code, row.reason);
    }
    if (result.set_aside_rows.size() > listed)
        lines << QStringLiteral("……另有 %1 條").arg(result.set_aside_rows.size() - listed);
    return lines.join(QLatin1Char('\n'));
}

void show_summary(QObject* window, const PodUploadResult& result)
{
    if (result.set_aside > 0)
        seam::warning(window, set_aside_summary(result));
}

PodUploadResult failed(QObject* window, PodUploadResult result, const QString& error)
{
    result.outcome = PodUploadResult::Outcome::Failed;
    result.error = error;
    seam::error(window, upload_failed);
    show_summary(window, result);
    return result;
}

}  // namespace

PodCompanion pod_companion(const QString& stat_code, const QString& c2, const QString& dest, const QString& isserver,
                           const QString& station_name)
{
    const QString code = stat_code.trimmed();
    PodCompanion c;
    if (code == QLatin1String("OD") && !c2.trimmed().isEmpty()) {
        c.ctrno1 = c2;
        c.ctrname1 = dest;
    } else if (!(code == QLatin1String("DF") && isserver.trimmed() == QLatin1String("1"))) {
        return c;
    }
    c.stat_code1 = QStringLiteral("AF");
    c.stat_name1 = QStringLiteral("到達") + station_name;
    return c;
}

PodUploadResult upload_pod_rows(QObject* window, RecordSet* query)
{
    TDataModule1* module = TDataModule1::instance();
    if (!module || !login().login_online.load()) {
        PodUploadResult result;
        result.outcome = PodUploadResult::Outcome::Offline;
        return result;
    }
    return upload_pod_rows(window, query, module->ADOStored_insertpod, login().login_station_name);
}

PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, Tinsertpod& proc, const QString& station_name)
{
    PodUploadResult result;
    if (!query || !query->is_active() || query->is_empty())
        return result;
    // Taking rows out of an unbound list would leave them in the buffer, to be
    // sent again: nothing goes, and the clerk is told.
    if (!query->is_bound())
        return failed(window, result, QStringLiteral("the list is not bound to the local table"));

    // Declared first, so that it is released after the last commit.
    const UploadLock lock(upload_lock_path(query->binding()), upload_wait_ms);
    if (!lock.locked()) {
        result.outcome = PodUploadResult::Outcome::Busy;
        seam::warning(window, upload_busy_text);
        return result;
    }

    // The grid follows once, at the end, instead of at every row.
    QuietList quiet(query);

    std::array<int, plain_columns.size()> plain{};
    for (size_t i = 0; i < plain_columns.size(); ++i)
        plain[i] = query->field_index(QLatin1String(plain_columns[i].name));
    std::array<int, hundredths_columns.size()> hundredths{};
    for (size_t i = 0; i < hundredths_columns.size(); ++i)
        hundredths[i] = query->field_index(QLatin1String(hundredths_columns[i].name));
    std::array<int, time_columns.size()> times{};
    std::array<TimeColumn, time_columns.size()> time_values{};
    for (size_t i = 0; i < time_columns.size(); ++i)
        times[i] = query->field_index(QLatin1String(time_columns[i].name));
    const int isserver_field = query->field_index(QStringLiteral("isserver"));
    const int dest_field = query->field_index(QStringLiteral("dest"));
    const int stat_code_field = query->field_index(QStringLiteral("stat_code"));
    const int c2_field = query->field_index(QStringLiteral("c2"));
    const int mani_id_field = query->field_index(QStringLiteral("mani_id"));
    const int jobno_field = query->field_index(QStringLiteral("jobno"));
    auto field = [query](int index) { return index < 0 ? QVariant() : query->field(index); };
    BufferWriter buffer(query->binding(), *query);
    if (!buffer.ok())
        return failed(window, result, buffer.error());
    // The upload writes the buffer itself; the list only lets the rows go.
    UnboundEdits unbound(query);
    QString write_error;
    auto stop = [&](const QString& error) {
        buffer.commit(&write_error);
        return failed(window, result, error);
    };
    auto set_aside = [&](const QString& reason) {
        if (!buffer.set_aside(*query, reason, &write_error))
            return false;
        result.set_aside_rows.append({text_of(field(mani_id_field)), text_of(field(jobno_field)),
                                      text_of(field(stat_code_field)), reason});
        ++result.set_aside;
        query->remove();
        return true;
    };

    query->first();
    while (!query->eof() && query->current() >= 0) {
        if (!buffer.commit_if_due(&write_error))
            return stop(write_error);
        QString problem;
        const std::optional<BufferWriter::Row> row = buffer.check(*query, &problem, &write_error);
        if (!row)
            return stop(write_error);
        if (*row == BufferWriter::Row::Gone) {
            // Another list took it out of the buffer while this one showed it.
            query->remove();
            continue;
        }
        if (*row == BufferWriter::Row::Faulty) {
            if (!set_aside(problem))
                return stop(write_error);
            continue;
        }

        // Every field is set from this row, so nothing of the previous row
        // goes out with it.
        for (size_t i = 0; i < plain_columns.size(); ++i)
            proc.*plain_columns[i].field = field(plain[i]);
        for (size_t i = 0; i < hundredths_columns.size(); ++i)
            proc.*hundredths_columns[i].field = hundredths_to_decimal(field(hundredths[i]));
        for (size_t i = 0; i < time_columns.size(); ++i)
            proc.*time_columns[i].field = time_values[i](field(times[i]));
        const QVariant isserver = field(isserver_field);
        proc.isserver = isserver.isNull() ? QVariant() : QVariant(text_of(isserver) == QLatin1String("1"));
        const PodCompanion companion = pod_companion(text_of(field(stat_code_field)), text_of(field(c2_field)),
                                                     field(dest_field).toString(), text_of(isserver), station_name);
        proc.ctrno1 = companion.ctrno1;
        proc.ctrname1 = companion.ctrname1;
        proc.stat_code1 = companion.stat_code1;
        proc.stat_name1 = companion.stat_name1;

        DbError call_error;
        const std::optional<int> answer = proc.send(&call_error);
        const PodRowOutcome outcome = pod_row_outcome(answer, call_error);
        switch (outcome.kind) {
        case PodRowOutcome::Kind::Stop:
            return stop(outcome.reason);
        case PodRowOutcome::Kind::Kept:
            ++result.refused;
            query->next();
            break;
        case PodRowOutcome::Kind::SetAside:
            if (!set_aside(outcome.reason))
                return stop(write_error);
            break;
        case PodRowOutcome::Kind::Taken:
        case PodRowOutcome::Kind::AlreadyThere:
            // Should the delete fail, the row is sent again next time and the
            // server answers that it has it already.
            if (!buffer.remove(*query, &write_error))
                return stop(write_error);
            query->remove();
            ++result.taken;
            break;
        }
    }
    if (!buffer.commit(&write_error))
        return failed(window, result, write_error);
    if (result.refused > 0 || result.set_aside > 0)
        result.outcome = PodUploadResult::Outcome::Refused;
    show_summary(window, result);
    return result;
}

PodRowOutcome pod_row_outcome(const std::optional<int>& answer, const DbError& error)
{
    if (answer) {
        switch (*answer) {
        case 1: return {PodRowOutcome::Kind::Kept, {}};
        case 2: return {PodRowOutcome::Kind::AlreadyThere, {}};
        default: return {PodRowOutcome::Kind::Taken, {}};
        }
    }
    const QString& state = error.sqlstate;
    const bool about_the_row = error.kind != DbError::Kind::Link && error.kind != DbError::Kind::Timeout
        && (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"))
            || state == QLatin1String("P0001"));
    if (about_the_row)
        return {PodRowOutcome::Kind::SetAside, server_reason(error)};
    return {PodRowOutcome::Kind::Stop, error.text};
}

const QString upload_busy_text = QStringLiteral("本工作站正在上傳掃描記錄，請等它完成後再保存！");


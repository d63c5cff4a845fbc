#include "podupload.h"

#include "appclock.h"
#include "d_insertpod.h"
#include "datamodule1.h"
#include "decimal.h"
#include "loginvalues.h"
#include "pgcall.h"
#include "podrefusal.h"
#include "procsignature.h"
#include "recordset.h"
#include "recordsettools.h"
#include "rowset.h"
#include "seam.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

const QString upload_failed = QStringLiteral("保存數據失敗，請重新保存一次！！！");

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

// What a parameter of the procedure carries from a buffered row.
struct ParamSource {
    enum class Kind { Column, Hundredths, Time, Flag, Companion, Empty };
    int param = -1;  // in the signature
    Kind kind = Kind::Empty;
    int column = -1;     // in the rows
    int companion = -1;  // ctrno1, ctrname1, stat_code1, stat_name1
};


// The records of one upload as st_kestrova_insertpod_rows takes them: per
// row the values of st_kestrova_insertpod20060119's parameters (its data
// class's signature, in its order) filled from the columns of the same
// names, weights from hundredths, times from their stored text, isserver
// from "1", and the companion arrival. A parameter no column carries goes
// empty (NULL).
class CallMaker {
public:
    CallMaker(const SharedRows& rows, const QString& station_name)
        : rows_(rows), station_name_(station_name), signature_(Tinsertpod().signature())
    {
        auto column = [this](const QString& name) {
            for (int i = 0; i < rows_.fields().size(); ++i) {
                if (rows_.fields().at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        };
        static const QStringList companions{QStringLiteral("ctrno1"), QStringLiteral("ctrname1"),
                                            QStringLiteral("stat_code1"), QStringLiteral("stat_name1")};
        for (int i = 0; i < signature_->params.size(); ++i) {
            const ProcParam& p = signature_->params.at(i);
            if (!p.is_sent())
                continue;
            const QString name = p.name.mid(1).toLower();
            ParamSource source{i, ParamSource::Kind::Column, column(name), -1};
            if (name == QLatin1String("n2") || name == QLatin1String("scale_weig"))
                source.kind = ParamSource::Kind::Hundredths;
            else if (name == QLatin1String("stat_date") || name == QLatin1String("date"))
                source.kind = ParamSource::Kind::Time;
            else if (name == QLatin1String("isserver"))
                source.kind = ParamSource::Kind::Flag;
            else if ((source.companion = int(companions.indexOf(name))) >= 0)
                source.kind = ParamSource::Kind::Companion;
            if (source.column < 0 && source.kind != ParamSource::Kind::Companion)
                source.kind = ParamSource::Kind::Empty;
            sources_.push_back(source);
        }
        times_.resize(sources_.size());
        stat_code_ = column(QStringLiteral("stat_code"));
        c2_ = column(QStringLiteral("c2"));
        dest_ = column(QStringLiteral("dest"));
        isserver_ = column(QStringLiteral("isserver"));
    }

    // The record of row `row` (its values as texts, null for NULL), or the
    // error that sets it aside (a value that cannot be its parameter's type,
    // as the server would refuse it). `bytes` grows by the size of the
    // values. `fresh` (the buffer's values of `columns`, when read) take the
    // place of the list's.
    bool make(int row, QJsonArray* record, DbError* error, qsizetype* bytes, const QList<int>& columns = {},
              const QVariantList* fresh = nullptr)
    {
        fresh_columns_ = fresh ? &columns : nullptr;
        fresh_ = fresh;
        const QVariant isserver = value(row, isserver_);
        const PodCompanion companion = pod_companion(text_of(value(row, stat_code_)), text_of(value(row, c2_)),
                                                     value(row, dest_).toString(), text_of(isserver), station_name_);
        const QString* companion_values[] = {&companion.ctrno1, &companion.ctrname1, &companion.stat_code1,
                                             &companion.stat_name1};
        *record = QJsonArray();
        for (size_t i = 0; i < sources_.size(); ++i) {
            const ParamSource& source = sources_[i];
            QVariant v;
            switch (source.kind) {
            case ParamSource::Kind::Column: v = value(row, source.column); break;
            case ParamSource::Kind::Hundredths: v = hundredths_to_decimal(value(row, source.column)); break;
            case ParamSource::Kind::Time: v = times_[i](value(row, source.column)); break;
            case ParamSource::Kind::Flag: {
                const QVariant flag = value(row, source.column);
                v = flag.isNull() ? QVariant() : QVariant(text_of(flag) == QLatin1String("1"));
                break;
            }
            case ParamSource::Kind::Companion: v = *companion_values[source.companion]; break;
            case ParamSource::Kind::Empty: break;
            }
            const ProcParam& p = signature_->params.at(source.param);
            QVariant sent;
            QString problem;
            if (!value_to_sql_text(p, v, &sent, &problem)) {
                *error = DbError::from_sqlstate(QStringLiteral("22023"),
                                                QStringLiteral("參數%1的值無效：%2").arg(p.name, problem), false);
                return false;
            }
            if (sent.isNull()) {
                record->append(QJsonValue());
                continue;
            }
            const QString text = sent.toString();
            // The server takes no NUL in a text; the rest of the batch goes.
            if (text.contains(QChar(0))) {
                *error = DbError::from_sqlstate(QStringLiteral("22021"),
                                                QStringLiteral("參數%1含有空字符（0x00）").arg(p.name), false);
                return false;
            }
            *bytes += text.size();
            record->append(text);
        }
        return true;
    }

private:
    QVariant value(int row, int column) const
    {
        if (column < 0)
            return QVariant();
        if (fresh_) {
            const qsizetype at = fresh_columns_->indexOf(column);
            if (at >= 0 && at < fresh_->size())
                return fresh_->at(at);
        }
        return rows_.value(row, column);
    }

    const SharedRows& rows_;
    const QString station_name_;
    std::shared_ptr<const ProcSignature> signature_;
    std::vector<ParamSource> sources_;
    std::vector<TimeColumn> times_;
    int stat_code_ = -1;
    int c2_ = -1;
    int dest_ = -1;
    int isserver_ = -1;
    const QList<int>* fresh_columns_ = nullptr;
    const QVariantList* fresh_ = nullptr;
};

// The worker's own connection to the buffer file. It checks each row before
// it goes (still there? does it pass the buffer's checks?) and writes the
// outcome of a batch in one transaction: taken rows deleted, refused rows
// moved to pod_refused. The transaction takes the write lock when it begins
// (BEGIN IMMEDIATE, which waits out other writers) and holds it only for the
// local writes, never across a call to the server, so the scanner-file
// import that appends rows meanwhile hardly waits. A row some other list
// took out already is gone as it should be, so no row deleted is no failure.
class BufferWriter {
public:
    enum class Row { Gone, Sound, Faulty };
    struct Change {
        int row;
        bool set_aside;  // moved to pod_refused with `reason` and `detail`; else deleted
        QString reason;
        QString detail;
    };

    BufferWriter(const QString& file, const QString& table, const QStringList& keys)
        : name_(QStringLiteral("kestrova.podupload.%1").arg(++serial))
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(file);
        // Waits out the other writers of the file (windows, the import).
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
        if (!QFileInfo::exists(file) || !db_.open()) {
            error_ = QStringLiteral("cannot open the buffer %1: %2").arg(file, db_.lastError().text());
            return;
        }
        QStringList where;
        for (const QString& key : keys)
            where << QStringLiteral("p.") + quote_sql_name(key) + QStringLiteral(" = ?");
        const QString quoted = quote_sql_name(table);
        const QString by_key = where.join(QStringLiteral(" AND "));
        const QStringList columns = moved_columns(table);
        if (columns.isEmpty()) {
            error_ = QStringLiteral("the buffer has no table pod_refused");
            return;
        }
        if (keys.size() == 1) {
            quoted_table_ = quoted;
            key_name_ = quote_sql_name(keys.first());
        }
        // The row's problem, or NULL; no row at all when it is gone.
        check_ = prepared(QStringLiteral("SELECT (SELECT x.problem FROM pod_problems x WHERE x.id = p.id) FROM ")
                          + quoted + QStringLiteral(" p WHERE ") + by_key);
        delete_ = prepared(QStringLiteral("DELETE FROM ") + quoted + QStringLiteral(" AS p WHERE ") + by_key);
        const QString list_columns = columns.join(QStringLiteral(", "));
        move_ = prepared(QStringLiteral("INSERT INTO pod_refused (") + list_columns
                         + QStringLiteral(", reason, detail, refused_at) SELECT ") + list_columns
                         + QStringLiteral(", ?, ?, ? FROM ") + quoted + QStringLiteral(" p WHERE ") + by_key);
        if (!check_ || !delete_ || !move_) {
            check_.reset();
            delete_.reset();
            move_.reset();
        }
    }
    ~BufferWriter()
    {
        check_.reset();
        delete_.reset();
        move_.reset();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;

    bool ok() const { return delete_ != nullptr; }
    const QString& error() const { return error_; }

    // The list's columns (by position) that the buffer has too: prefetch()
    // reads them with the checks, so that a row goes as the buffer holds it
    // now. Another window may have topped it up since this list was opened;
    // its snapshot would send the old count and the buffer row would then be
    // deleted with the newer one.
    void want_values(const QStringList& list_columns, const QString& table)
    {
        QSqlQuery q(db_);
        QStringList buffer_columns;
        if (q.exec(QStringLiteral("PRAGMA table_info(") + quote_sql_name(table) + QLatin1Char(')'))) {
            while (q.next())
                buffer_columns << q.value(1).toString().toLower();
        }
        for (int i = 0; i < list_columns.size(); ++i) {
            if (buffer_columns.contains(list_columns.at(i).toLower())) {
                value_columns_.append(i);
                value_select_ += QStringLiteral(", p.") + quote_sql_name(list_columns.at(i));
            }
        }
    }
    const QList<int>& value_columns() const { return value_columns_; }
    // The values (in value_columns() order) of a row read by the last
    // prefetch(); nullptr when it was not read.
    const QVariantList* values(const QVariantList& key) const
    {
        if (key.size() != 1)
            return nullptr;
        const auto it = values_.constFind(key.first().toString());
        return it == values_.cend() ? nullptr : &*it;
    }

    // The checks of one batch read in one transaction: a statement of its
    // own would look for a hot journal and lock the file again for every row.
    // Held for the checks only, never across a call to the server.
    bool begin_checks(QString* error)
    {
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("BEGIN")))
            return true;
        *error = q.lastError().text();
        return false;
    }
    // Checks the rows of `keys` in one statement each few hundred (a key
    // of one column only); check() then answers them from memory.
    bool prefetch(const QList<QVariantList>& keys, QString* error)
    {
        if (key_name_.isEmpty())
            return true;
        constexpr qsizetype chunk = 500;  // well within SQLite's count of values
        for (qsizetype first = 0; first < keys.size(); first += chunk) {
            const qsizetype n = qMin(chunk, keys.size() - first);
            QStringList marks(n, QStringLiteral("?"));
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (!q.prepare(QStringLiteral("SELECT p.") + key_name_
                           + QStringLiteral(", (SELECT x.problem FROM pod_problems x WHERE x.id = p.id)") + value_select_
                           + QStringLiteral(" FROM ")
                           + quoted_table_ + QStringLiteral(" p WHERE p.") + key_name_ + QStringLiteral(" IN (")
                           + marks.join(QLatin1Char(',')) + QLatin1Char(')'))) {
                *error = q.lastError().text();
                return false;
            }
            for (qsizetype i = 0; i < n; ++i) {
                const QVariant& key = keys.at(first + i).at(0);
                q.addBindValue(key);
                asked_.insert(key.toString());
            }
            if (!q.exec()) {
                *error = q.lastError().text();
                return false;
            }
            while (q.next()) {
                found_.insert(q.value(0).toString(), q.value(1).isNull() ? std::optional<QString>()
                                                                         : std::optional<QString>(q.value(1).toString()));
                QVariantList values;
                values.reserve(value_columns_.size());
                for (int i = 0; i < value_columns_.size(); ++i)
                    values.append(q.value(2 + i));
                values_.insert(q.value(0).toString(), values);
            }
        }
        return true;
    }

    void end_checks()
    {
        asked_.clear();
        found_.clear();
        values_.clear();
        check_->finish();
        QSqlQuery q(db_);
        q.exec(QStringLiteral("COMMIT"));
    }

    std::optional<Row> check(const QVariantList& key, QString* problem, QString* error)
    {
        if (key.size() == 1 && asked_.contains(key.first().toString())) {
            const auto it = found_.constFind(key.first().toString());
            if (it == found_.cend())
                return Row::Gone;
            if (!it->has_value())
                return Row::Sound;
            *problem = **it;
            return Row::Faulty;
        }
        bind_key(*check_, key, 0);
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

    // All of `changes` or none; `keys` gives each row's key.
    bool write(const QList<Change>& changes, const std::function<QVariantList(int)>& keys, QString* error)
    {
        if (changes.isEmpty())
            return true;
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *error = q.lastError().text();
            return false;
        }
        const QString now = app_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        bool ok = true;
        for (const Change& c : changes) {
            const QVariantList key = keys(c.row);
            if (c.set_aside) {
                move_->bindValue(0, c.reason);
                move_->bindValue(1, c.detail.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.detail));
                move_->bindValue(2, now);
                bind_key(*move_, key, 3);
                if (!move_->exec()) {
                    *error = move_->lastError().text();
                    ok = false;
                    break;
                }
            }
            bind_key(*delete_, key, 0);
            if (!delete_->exec()) {
                *error = delete_->lastError().text();
                ok = false;
                break;
            }
        }
        move_->finish();
        delete_->finish();
        if (ok && q.exec(QStringLiteral("COMMIT")))
            return true;
        if (ok)
            *error = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }

private:
    static constexpr int busy_timeout_ms = 5000;
    static inline std::atomic<int> serial{0};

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

    static void bind_key(QSqlQuery& q, const QVariantList& key, int first)
    {
        for (int i = 0; i < key.size(); ++i)
            q.bindValue(first + i, key.at(i));
    }

    const QString name_;
    QSqlDatabase db_;
    // Rows checked ahead by prefetch(): the keys asked for, and the problem
    // (or none) of those still in the buffer.
    QString quoted_table_;
    QString key_name_;
    QSet<QString> asked_;
    QHash<QString, std::optional<QString>> found_;
    QList<int> value_columns_;
    QString value_select_;
    QHash<QString, QVariantList> values_;
    std::unique_ptr<QSqlQuery> check_;
    std::unique_ptr<QSqlQuery> delete_;
    std::unique_ptr<QSqlQuery> move_;
    QString error_;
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

// The lock file of a buffer: beside its database file.
QString upload_lock_path(const QString& buffer_file)
{
    return buffer_file.isEmpty() ? QString()
                                 : QFileInfo(buffer_file).absoluteDir().filePath(QStringLiteral("pod_upload.lock"));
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
    lines << upload_where_refused_text;
    return lines.join(QLatin1Char('\n'));
}

void show_summary(QObject* window, const PodUploadResult& result)
{
    if (result.set_aside > 0)
        seam::warning(window, set_aside_summary(result));
}

PodUploadResult failed(QObject* window, PodUploadResult result, const QString& error,
                       const QString& told = upload_failed)
{
    result.outcome = PodUploadResult::Outcome::Failed;
    result.error = error;
    seam::error(window, told);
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

namespace {

// What the worker is given: plain values only, read on the caller's thread.
struct UploadJob {
    SharedRows rows;
    QList<int> key_columns;  // in `rows`
    QString buffer_file;
    QString table;
    QStringList key_fields;
    ServerLink* link = nullptr;
    QString station_name;
    PodUploadOptions options;
    int mani_id = -1;
    int jobno = -1;
    int stat_code = -1;
};

struct UploadDone {
    PodUploadResult result;
    bool failed = false;  // `result.error` says why
    bool session_refused = false;  // the server took no row from this login
    QList<int> let_go;    // rows of the job the list lets go of
};

// The server's answer to one record of a batch: its return value, or the
// error that undid it.
struct RowAnswer {
    std::optional<int> answer;
    DbError error;
};

// A batch in one call, one transaction and one round trip, with an answer
// per record in their order. False when the call failed as a whole
// (`error`): then no record is answered.
bool send_batch(const QSqlDatabase& db, const QJsonArray& records, std::vector<RowAnswer>* answers, DbError* error)
{
    answers->clear();
    if (records.isEmpty())
        return true;
    const QString json = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
    pgcall::Reply reply;
    if (!pgcall::exec(db,
                      QStringLiteral("SELECT return_value, error_state, error_text FROM st_kestrova_insertpod_rows(?::jsonb)"),
                      {json}, &reply, error))
        return false;
    if (reply.row_count() != records.size()) {
        *error = DbError::other(QStringLiteral("存儲過程沒有返回每條記錄的結果"));
        return false;
    }
    answers->resize(size_t(records.size()));
    for (int i = 0; i < reply.row_count(); ++i) {
        RowAnswer& a = (*answers)[size_t(i)];
        const QVariant state = reply.value(i, 1);
        // Worded as the server words an error of a call of its own.
        if (!state.isNull())
            a.error = DbError::from_sqlstate(state.toString(), QStringLiteral("ERROR:  ") + reply.value(i, 2).toString(),
                                             false);
        else if (reply.value(i, 0).isNull())
            a.error = DbError::other(QStringLiteral("存儲過程沒有返回結果"));
        else
            a.answer = reply.value(i, 0).toInt();
    }
    return true;
}

// The server's words of kestrova_acting_user; any other missing right is
// not about the login.
bool session_refused(const DbError& error)
{
    return error.sqlstate == QLatin1String("42501") && error.text.contains(QLatin1String("login session"));
}

// The upload itself, on the worker's thread. `progress` is called after
// every batch.
UploadDone run_upload(const UploadJob& job, const std::function<void(int, int)>& progress)
{
    UploadDone done;
    PodUploadResult& result = done.result;
    auto fail = [&](const QString& error) {
        done.failed = true;
        result.error = error;
        return done;
    };
    const UploadLock lock(upload_lock_path(job.buffer_file), upload_wait_ms);
    if (!lock.locked()) {
        result.outcome = PodUploadResult::Outcome::Busy;
        return done;
    }
    BufferWriter buffer(job.buffer_file, job.table, job.key_fields);
    if (!buffer.ok())
        return fail(buffer.error());
    {
        QStringList columns;
        for (const auto& field : job.rows.fields())
            columns << field.name;
        buffer.want_values(columns, job.table);
    }
    ThreadConnection server(*job.link);
    DbError error;
    if (!server.open(&error))
        return fail(error.text);
    const QSqlDatabase db = server.database();

    auto key_of = [&job](int row) {
        QVariantList key;
        for (int column : job.key_columns)
            key.append(job.rows.value(row, column));
        return key;
    };
    auto text = [&job](int row, int column) { return column < 0 ? QString() : text_of(job.rows.value(row, column)); };
    CallMaker calls(job.rows, job.station_name);
    const int total = job.rows.row_count();
    const int batch_rows = qMax(1, job.options.batch_rows);
    int next = 0;
    while (next < total) {
        QList<BufferWriter::Change> changes;
        QList<int> gone;
        QJsonArray records;
        QList<int> sent_rows;
        qsizetype bytes = 0;
        QString stop;
        if (!buffer.begin_checks(&stop))
            return fail(stop);
        {
            QList<QVariantList> ahead;
            for (int row = next; row < total && ahead.size() < batch_rows; ++row)
                ahead.append(key_of(row));
            if (!buffer.prefetch(ahead, &stop)) {
                buffer.end_checks();
                return fail(stop);
            }
        }
        for (; next < total && records.size() < batch_rows && bytes < job.options.batch_bytes; ++next) {
            QString problem;
            QString check_error;
            const std::optional<BufferWriter::Row> row = buffer.check(key_of(next), &problem, &check_error);
            if (!row) {
                stop = check_error;
                break;
            }
            if (*row == BufferWriter::Row::Gone) {
                // Another list took it out of the buffer while this one showed it.
                gone.append(next);
                continue;
            }
            if (*row == BufferWriter::Row::Faulty) {
                changes.append({next, true, problem, {}});
                continue;
            }
            QJsonArray record;
            DbError refused;
            if (!calls.make(next, &record, &refused, &bytes, buffer.value_columns(), buffer.values(key_of(next)))) {
                const PodRowOutcome outcome = pod_row_outcome(std::nullopt, refused);
                changes.append({next, true, outcome.reason, outcome.detail});
                continue;
            }
            records.append(record);
            sent_rows.append(next);
        }
        buffer.end_checks();

        std::vector<RowAnswer> answers;
        DbError call_error;
        if (stop.isEmpty() && !send_batch(db, records, &answers, &call_error)) {
            // Nothing of the batch is answered: whether the server stored it
            // or not, its rows stay, and a repeat is answered "already there".
            stop = call_error.text;
            done.session_refused = session_refused(call_error);
        }
        int kept = 0;
        for (size_t i = 0; i < answers.size(); ++i) {
            const PodRowOutcome outcome = pod_row_outcome(answers[i].answer, answers[i].error);
            const int row = sent_rows.at(qsizetype(i));
            switch (outcome.kind) {
            case PodRowOutcome::Kind::Stop:
                if (stop.isEmpty()) {
                    stop = outcome.reason;
                    done.session_refused = session_refused(answers[i].error);
                }
                break;
            case PodRowOutcome::Kind::Kept: ++kept; break;
            case PodRowOutcome::Kind::SetAside: changes.append({row, true, outcome.reason, outcome.detail}); break;
            case PodRowOutcome::Kind::Taken:
            case PodRowOutcome::Kind::AlreadyThere: changes.append({row, false, {}, {}}); break;
            }
        }

        // The buffer follows the answers in row order, all of the batch or
        // none of it: should the write fail, the rows stay, and those the
        // server took are answered "already there" next time.
        std::sort(changes.begin(), changes.end(),
                  [](const BufferWriter::Change& a, const BufferWriter::Change& b) { return a.row < b.row; });
        QString write_error;
        if (!buffer.write(changes, key_of, &write_error))
            return fail(write_error);
        result.refused += kept;
        done.let_go += gone;
        for (const BufferWriter::Change& c : changes) {
            done.let_go.append(c.row);
            if (!c.set_aside) {
                ++result.taken;
                continue;
            }
            ++result.set_aside;
            result.set_aside_rows.append(
                {text(c.row, job.mani_id), text(c.row, job.jobno), text(c.row, job.stat_code), c.reason});
        }
        if (!stop.isEmpty())
            return fail(stop);
        if (progress)
            progress(next, total);
    }
    if (result.refused > 0 || result.set_aside > 0)
        result.outcome = PodUploadResult::Outcome::Refused;
    return done;
}

// Lets go of the rows the upload took out of the buffer. A list being edited
// is left as it is: its next upload finds those rows gone.
void let_go_of_rows(RecordSet* list, const UploadJob& job, const QList<int>& rows)
{
    if (rows.isEmpty() || list->state() != RecordSet::State::Browse)
        return;
    auto key_text = [](const QVariantList& key) {
        QStringList parts;
        for (const QVariant& v : key)
            parts << v.toString();
        return parts.join(QChar(0x1f));
    };
    QSet<QString> gone;
    for (int row : rows) {
        QVariantList key;
        for (int column : job.key_columns)
            key.append(job.rows.value(row, column));
        gone.insert(key_text(key));
    }
    QList<int> key_fields;
    for (const QString& key : job.key_fields)
        key_fields.append(list->field_index(key));
    // The grid follows once, at the end, instead of at every row.
    QuietList quiet(list);
    // The worker wrote the buffer; the list only lets the rows go.
    UnboundEdits unbound(list);
    list->first();
    while (!list->eof() && list->current() >= 0) {
        QVariantList key;
        for (int field : key_fields)
            key.append(list->field(field));
        if (gone.contains(key_text(key)))
            list->remove();
        else
            list->next();
    }
    list->first();
}

}  // namespace

PodUploadResult upload_pod_rows(QObject* window, RecordSet* query)
{
    return upload_pod_rows(window, query, PodUploadProgress());
}

PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, const PodUploadProgress& progress)
{
    TDataModule1* module = TDataModule1::instance();
    if (!module || !login().login_online.load()) {
        PodUploadResult result;
        result.outcome = PodUploadResult::Outcome::Offline;
        return result;
    }
    PodUploadOptions options;
    options.progress = progress;
    return upload_pod_rows(window, query, module->ADOConnection, login().login_station_name, options);
}

PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, ServerLink& link, const QString& station_name,
                                const PodUploadOptions& options)
{
    PodUploadResult result;
    if (!query || !query->is_active() || query->is_empty())
        return result;
    // The server would refuse every row.
    if (!link.has_session()) {
        result.outcome = PodUploadResult::Outcome::NoSession;
        seam::warning(window, upload_no_session_text);
        return result;
    }
    // Taking rows out of an unbound list would leave them in the buffer, to be
    // sent again: nothing goes, and the clerk is told.
    if (!query->is_bound())
        return failed(window, result, QStringLiteral("the list is not bound to the local table"));
    // A row being typed reaches the buffer first, as the list's next move
    // would write it.
    if (query->state() != RecordSet::State::Browse) {
        DbError error;
        if (!query->post(&error))
            return failed(window, result, error.text);
    }

    UploadJob job;
    const TableBinding& binding = query->binding();
    job.table = binding.table;
    job.key_fields = binding.key_fields;
    job.rows = query->shared_rows();
    for (const QString& key : binding.key_fields)
        job.key_columns.append(query->field_index(key));
    if (job.key_columns.isEmpty() || job.key_columns.contains(-1))
        return failed(window, result, QStringLiteral("the list has no key to delete its rows by"));
    // The worker opens the buffer's file itself.
    DbError error;
    const QSqlDatabase local = binding.connection ? binding.connection(&error) : QSqlDatabase();
    QString file = local.databaseName();
    if (file.startsWith(QLatin1String("file:")))
        file = QUrl(file.section(QLatin1Char('?'), 0, 0)).toLocalFile();
    if (file.isEmpty() || file == QLatin1String(":memory:"))
        return failed(window, result, QStringLiteral("the buffer is not a database file"));
    job.buffer_file = file;
    job.link = &link;
    job.station_name = station_name;
    job.options = options;
    job.mani_id = query->field_index(QStringLiteral("mani_id"));
    job.jobno = query->field_index(QStringLiteral("jobno"));
    job.stat_code = query->field_index(QStringLiteral("stat_code"));

    // The window may go away while the caller's thread serves its events.
    const QPointer<QObject> owner(window);
    const QPointer<RecordSet> list(query);
    QObject relay;  // lives on the caller's thread: progress reaches it there
    UploadDone done;
    std::unique_ptr<QThread> worker(QThread::create([&job, &done, &relay] {
        done = run_upload(job, [&relay, &job](int rows_done, int total) {
            if (job.options.progress) {
                const PodUploadProgress progress = job.options.progress;
                QMetaObject::invokeMethod(&relay, [progress, rows_done, total] { progress(rows_done, total); },
                                          Qt::QueuedConnection);
            }
        });
    }));
    worker->setObjectName(QStringLiteral("pod upload"));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();

    if (list)
        let_go_of_rows(list.data(), job, done.let_go);
    result = done.result;
    if (result.outcome == PodUploadResult::Outcome::Busy) {
        seam::warning(owner.data(), upload_busy_text);
        return result;
    }
    if (done.failed)
        return failed(owner.data(), result, result.error, done.session_refused ? upload_no_session_text : upload_failed);
    show_summary(owner.data(), result);
    return result;
}

PodRowOutcome pod_row_outcome(const std::optional<int>& answer, const DbError& error)
{
    if (answer) {
        switch (*answer) {
        case 1: return {PodRowOutcome::Kind::Kept, {}, {}};
        case 2: return {PodRowOutcome::Kind::AlreadyThere, {}, {}};
        default: return {PodRowOutcome::Kind::Taken, {}, {}};
        }
    }
    const QString& state = error.sqlstate;
    const bool about_the_row = error.kind != DbError::Kind::Link && error.kind != DbError::Kind::Timeout
        && (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"))
            || state == QLatin1String("P0001"));
    if (about_the_row)
        return {PodRowOutcome::Kind::SetAside, pod_refusal_reason(error), pod_refusal_detail(error)};
    return {PodRowOutcome::Kind::Stop, error.text, {}};
}

const QString upload_busy_text = QStringLiteral("本工作站正在上傳掃描記錄，請等它完成後再保存！");
const QString upload_where_refused_text =
    QStringLiteral("請按「被拒收記錄」查看原因，修改後重新上傳，或刪除。");

QString upload_kept_text(int kept)
{
    return QStringLiteral("%1 條記錄服務器沒有接收，仍留在列表中，下次保存時再上傳！！！").arg(kept);
}

const QString upload_no_session_text =
    QStringLiteral("服務器不接受目前的登錄，記錄都保存在本機，沒有上傳。請註銷後重新登錄，再保存！");


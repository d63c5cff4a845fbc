#include "podupload.h"

#include "datamodule1.h"
#include "decimal.h"
#include "loginvalues.h"
#include "recordset.h"
#include "recordsettools.h"
#include "rowset.h"
#include "seam.h"
#include "d_insertpod.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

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

// Takes uploaded rows out of the buffer: one prepared DELETE by the list's
// key, committed in batches, since a commit per row would cost a sync of the
// file per row. A batch lost before its commit only leaves rows the server
// has already; their next upload is answered "already there" and takes them
// out. A batch is held a quarter of a second at most, so the scanner-file
// import that appends rows meanwhile waits no longer than that. A row some other list took out already is gone
// as it should be, so no row deleted is no failure.
class BufferDelete {
public:
    static constexpr int commit_after_ms = 250;

    BufferDelete(const TableBinding& binding, const RecordSet& list)
    {
        QStringList where;
        for (const QString& key : binding.key_fields) {
            keys_.append(list.field_index(key));
            where << quote_sql_name(key) + QStringLiteral(" = ?");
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
        delete_ = std::make_unique<QSqlQuery>(db_);
        if (!delete_->prepare(QStringLiteral("DELETE FROM ") + quote_sql_name(binding.table) + QStringLiteral(" WHERE ")
                              + where.join(QStringLiteral(" AND ")))) {
            error_ = delete_->lastError().text();
            delete_.reset();
            return;
        }
        begin();
    }
    ~BufferDelete()
    {
        QString ignored;
        commit(&ignored);
    }
    BufferDelete(const BufferDelete&) = delete;
    BufferDelete& operator=(const BufferDelete&) = delete;

    bool ok() const { return delete_ != nullptr; }
    const QString& error() const { return error_; }

    // Deletes the list's current row from the buffer.
    bool remove(const RecordSet& list, QString* error)
    {
        for (int i = 0; i < keys_.size(); ++i)
            delete_->bindValue(i, list.field(keys_.at(i)));
        if (!delete_->exec()) {
            *error = delete_->lastError().text();
            return false;
        }
        if (in_transaction_ && held_.hasExpired(commit_after_ms)) {
            if (!commit(error))
                return false;
            begin();
        }
        return true;
    }

    bool commit(QString* error)
    {
        if (!in_transaction_)
            return true;
        in_transaction_ = false;
        if (delete_)
            delete_->finish();
        if (db_.commit())
            return true;
        *error = db_.lastError().text();
        db_.rollback();
        return false;
    }

private:
    void begin()
    {
        in_transaction_ = db_.transaction();
        held_.start();
    }

    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> delete_;
    QList<int> keys_;
    QString error_;
    bool in_transaction_ = false;
    QElapsedTimer held_;
};


PodUploadResult failed(QObject* window, PodUploadResult result, const QString& error)
{
    result.outcome = PodUploadResult::Outcome::Failed;
    result.error = error;
    seam::error(window, upload_failed);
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
    auto field = [query](int index) { return index < 0 ? QVariant() : query->field(index); };
    BufferDelete buffer(query->binding(), *query);
    if (!buffer.ok())
        return failed(window, result, buffer.error());
    // The upload deletes the buffer rows itself; the list only lets them go.
    UnboundEdits unbound(query);
    QString delete_error;

    query->first();
    while (!query->eof() && query->current() >= 0) {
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
        if (!answer) {
            buffer.commit(&delete_error);
            return failed(window, result, call_error.text);
        }
        if (*answer == 1) {
            ++result.refused;
            query->next();
            continue;
        }
        // Taken. Should the delete fail, the row is sent again next time and
        // the server answers that it has it already.
        if (!buffer.remove(*query, &delete_error)) {
            buffer.commit(&delete_error);
            return failed(window, result, delete_error);
        }
        query->remove();
        ++result.taken;
    }
    if (!buffer.commit(&delete_error))
        return failed(window, result, delete_error);
    if (result.refused > 0)
        result.outcome = PodUploadResult::Outcome::Refused;
    return result;
}

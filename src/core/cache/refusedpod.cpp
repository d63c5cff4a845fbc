/*
 * Reads, corrects, deletes and resends the scan records held in pod_refused on the local database.
 * A typed Correction passes through checked(), which yields either a problem text or the values to
 * store in the order of corrected_columns; problem(), correct() and resend() all rely on it, so
 * they agree on what is valid. Resending checks the stored row first, moves it into pod in one
 * transaction, and then uploads just that row under its new id. Once the move is committed, a
 * failed upload leaves the outcome to the buffer and is not rolled back.
 */
#include "refusedpod.h"

#include "datamodule_m.h"
#include "decimal.h"
#include "localpod.h"
#include "loginvalues.h"
#include "podupload.h"
#include "recordset.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace refused_pod {

namespace {

// The buffer's columns, which a refused row keeps (its key apart).
const QString buffer_columns = QStringLiteral(
    "mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\", loc_code, loc_name, "
    "ctrno, ctrname, pcs, n1, n2, scale_weig, c1, c2, dest, operator, manino, visible, isserver, remark");

const QString time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QSqlDatabase local_database(QString* error)
{
    if (TDataModule_m* local = TDataModule_m::instance())
        return local->ADOConnection_m();
    if (error)
        *error = QStringLiteral("本地數據庫沒有打開");
    return {};
}

bool is_whole_bag(const QString& stat_code)
{
    const QString code = stat_code.trimmed().toUpper();
    return code == QLatin1String("BD") || code == QLatin1String("BA");
}

// The columns a correction writes, in the order checked() gives their values.
const QStringList corrected_columns{
    QStringLiteral("jobno"), QStringLiteral("refno"),      QStringLiteral("bagno"),
    QStringLiteral("ctrno"), QStringLiteral("ctrname"),    QStringLiteral("pcs"),
    QStringLiteral("n2"),    QStringLiteral("scale_weig"), QStringLiteral("stat_date"),
    QStringLiteral("\"date\""),
};

// The values stored for a correction, or the problem.
struct Checked {
    QVariantList values;
    QString problem;
};

Checked checked(const Correction& c)
{
    Checked out;
    auto fail = [&out](const QString& problem) {
        out.problem = problem;
        out.values.clear();
        return out;
    };
    const QString jobno = c.jobno.trimmed().toUpper();
    const QString texts[] = {jobno, c.refno.trimmed(), c.bagno.trimmed(), c.ctrno.trimmed(), c.ctrname.trimmed()};
    // The buffer's own widths and characters: a correction it would refuse
    // is told here, not by the database.
    QHash<QString, QVariant> row;
    for (int i = 0; i < 5; ++i)
        row.insert(corrected_columns.at(i), texts[i]);
    if (const QString problem = local_pod_problem(row); !problem.isEmpty())
        return fail(problem);
    for (int i = 0; i < 5; ++i) {
        // An empty text is stored as none, as the scan windows leave it;
        // a whole-bag row's waybill number is an empty text.
        out.values.append(texts[i].isEmpty() && i > 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts[i]));
    }
    static const QRegularExpression jobno_rule(QStringLiteral("^[A-Z0-9-]{5,20}$"));
    if (jobno.isEmpty() && !is_whole_bag(c.stat_code))
        return fail(QStringLiteral("運單號碼不能為空！！！"));
    if (!jobno.isEmpty() && !jobno_rule.match(jobno).hasMatch())
        return fail(QStringLiteral("運單號碼必須是5到20位的字母、數字或「-」！！！"));

    // A sign-off from the workbook has no pieces.
    if (c.pcs.trimmed().isEmpty()) {
        out.values.append(QVariant(QMetaType::fromType<int>()));
    } else {
        bool whole = false;
        const int pcs = c.pcs.trimmed().toInt(&whole);
        if (!whole || pcs < 1 || pcs > 9999)
            return fail(QStringLiteral("件數必須是1到9999的整數！！！"));
        out.values.append(pcs);
    }

    const QPair<const QString*, const char*> weights[] = {{&c.n2, "重量"}, {&c.scale_weig, "复核重量"}};
    for (const auto& [text, label] : weights) {
        const QString t = text->trimmed();
        if (t.isEmpty()) {
            out.values.append(QVariant(QMetaType::fromType<qlonglong>()));
            continue;
        }
        const std::optional<Decimal> d = Decimal::parse(t);
        // numeric(9,2) on the server: below ten million, two decimals.
        if (!d || d->is_overflow() || d->normalized().scale() > 2 || d->sign() < 0
            || *d >= Decimal::from_int(10000000))
            return fail(QString::fromUtf8(label) + QStringLiteral("必須是0到9999999.99的數字，最多兩位小數！！！"));
        out.values.append(d->rescaled(2).units());
    }

    const QPair<const QString*, const char*> times[] = {{&c.stat_date, "掃描日期"}, {&c.date, "掃描時間"}};
    for (const auto& [text, label] : times) {
        const QString t = text->trimmed();
        if (t.isEmpty()) {
            // Every scan has its time; a sign-off from the workbook has no date of its own.
            if (text == &c.date)
                return fail(QString::fromUtf8(label) + QStringLiteral("不能為空！！！"));
            out.values.append(QVariant(QMetaType::fromType<QString>()));
            continue;
        }
        QDateTime when;
        for (const QString& format : {time_format, QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd"),
                                      QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy/MM/dd HH:mm"),
                                      QStringLiteral("yyyy/MM/dd")}) {
            when = QDateTime::fromString(t, format);
            if (when.isValid())
                break;
        }
        if (!when.isValid() || when.date().year() < 1900)
            return fail(QString::fromUtf8(label) + QStringLiteral("無效，請按「2024-05-10 08:30:00」的格式輸入！！！"));
        out.values.append(when.toString(time_format));
    }
    return out;
}

}  // namespace

int count(const QString& stat_code)
{
    const QSqlDatabase db = local_database(nullptr);
    if (!db.isOpen())
        return 0;
    QSqlQuery q(db);
    if (stat_code.isEmpty()) {
        q.prepare(QStringLiteral("SELECT count(*) FROM pod_refused"));
    } else {
        q.prepare(QStringLiteral("SELECT count(*) FROM pod_refused WHERE stat_code = ?"));
        q.addBindValue(stat_code);
    }
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool open(RecordSet* list, const QString& stat_code, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    QString why;
    const QSqlDatabase db = local_database(&why);
    if (!db.isOpen()) {
        err = DbError::other(why);
        return false;
    }
    list->close();
    list->unbind();
    const QString sql = QStringLiteral("SELECT id, ") + buffer_columns
        + QStringLiteral(", reason, refused_at FROM pod_refused ")
        + (stat_code.isEmpty() ? QString() : QStringLiteral("WHERE stat_code = ? ")) + QStringLiteral("ORDER BY id DESC");
    if (list->open_query(db, sql, stat_code.isEmpty() ? QVariantList() : QVariantList{stat_code}, &err))
        return true;
    list->close();
    return false;
}

Correction correction_of(const RecordSet* list)
{
    auto text = [list](const char* field) {
        const QVariant v = list->field(QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    };
    auto weight = [list](const char* field) {
        const QVariant v = list->field(QString::fromLatin1(field));
        bool ok = false;
        const qlonglong units = v.toLongLong(&ok);
        return v.isNull() || !ok ? QString() : Decimal(units, 2).to_string(2);
    };
    Correction c;
    c.stat_code = text("stat_code");
    c.jobno = text("jobno");
    c.refno = text("refno");
    c.bagno = text("bagno");
    c.ctrno = text("ctrno");
    c.ctrname = text("ctrname");
    c.pcs = text("pcs");
    c.n2 = weight("n2");
    c.scale_weig = weight("scale_weig");
    c.stat_date = text("stat_date");
    c.date = text("date");
    return c;
}

QString problem(const Correction& c)
{
    return checked(c).problem;
}

bool correct(qint64 id, const Correction& c, QString* error)
{
    const Checked values = checked(c);
    if (!values.problem.isEmpty()) {
        *error = values.problem;
        return false;
    }
    const QSqlDatabase db = local_database(error);
    if (!db.isOpen())
        return false;
    QStringList sets;
    for (const QString& column : corrected_columns)
        sets << column + QStringLiteral(" = ?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE pod_refused SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"));
    for (const QVariant& v : values.values)
        q.addBindValue(v);
    q.addBindValue(id);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() == 0) {
        *error = QStringLiteral("此記錄已不存在！！！");
        return false;
    }
    return true;
}

bool remove(qint64 id, QString* error)
{
    const QSqlDatabase db = local_database(error);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM pod_refused WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

namespace {

// Moves row `id` back into the buffer in one transaction; its id there, or
// -1 with the problem.
qint64 requeue(qint64 id, QString* problem)
{
    QSqlDatabase db = local_database(problem);
    if (!db.isOpen())
        return -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *problem = q.lastError().text();
        return -1;
    }
    auto undo = [&q](const QString& why, QString* out) {
        q.exec(QStringLiteral("ROLLBACK"));
        *out = why;
        return qint64(-1);
    };
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO pod (") + buffer_columns + QStringLiteral(") SELECT ") + buffer_columns
                 + QStringLiteral(" FROM pod_refused WHERE id = ?"));
    insert.addBindValue(id);
    if (!insert.exec()) {
        const QString native = insert.lastError().nativeErrorCode();
        // 2067: the scanner-file line is in the buffer already.
        if (native == QLatin1String("2067") || native == QLatin1String("1555"))
            return undo(QStringLiteral("待上傳的記錄中已有同一條記錄，請刪除此記錄！！！"), problem);
        // A column the clerk cannot correct fails the buffer's checks.
        return undo(QStringLiteral("此記錄還有不能修改的資料無效，只能刪除！！！"), problem);
    }
    if (insert.numRowsAffected() == 0)
        return undo(QStringLiteral("此記錄已不存在！！！"), problem);
    const qint64 queued = insert.lastInsertId().toLongLong();
    QSqlQuery drop(db);
    drop.prepare(QStringLiteral("DELETE FROM pod_refused WHERE id = ?"));
    drop.addBindValue(id);
    if (!drop.exec())
        return undo(drop.lastError().text(), problem);
    if (!q.exec(QStringLiteral("COMMIT")))
        return undo(q.lastError().text(), problem);
    return queued;
}

}  // namespace

Resent resend(QObject* window, qint64 id)
{
    Resent out;
    if (!login().login_online.load()) {
        out.problem = QStringLiteral("目前處於斷線狀態，不能上傳！！！");
        return out;
    }
    // A row still wrong is not moved: it would only be set aside again.
    {
        RecordSet row;
        DbError error;
        QString why;
        const QSqlDatabase db = local_database(&why);
        if (!db.isOpen() || !row.open_query(db, QStringLiteral("SELECT * FROM pod_refused WHERE id = ?"), {id}, &error)) {
            out.problem = why.isEmpty() ? error.text : why;
            return out;
        }
        if (row.is_empty()) {
            out.problem = QStringLiteral("此記錄已不存在！！！");
            return out;
        }
        out.problem = problem(correction_of(&row));
        if (!out.problem.isEmpty())
            return out;
    }
    const qint64 queued = requeue(id, &out.problem);
    if (queued < 0)
        return out;
    out.problem.clear();
    RecordSet list;
    DbError error;
    if (!open_local_pod(&list, QStringLiteral("where id = ?"), {queued}, &error)) {
        // In the buffer now: the next upload of its window sends it.
        out.outcome = Resent::Outcome::Stopped;
        out.problem = error.text;
        return out;
    }
    const PodUploadResult result = upload_pod_rows(window, &list);
    if (result.ok())
        out.outcome = Resent::Outcome::Taken;
    else if (result.set_aside > 0)
        out.outcome = Resent::Outcome::SetAside;
    else if (result.outcome == PodUploadResult::Outcome::Refused)
        out.outcome = Resent::Outcome::Kept;
    else
        out.outcome = Resent::Outcome::Stopped;
    return out;
}

}  // namespace refused_pod

/*
 * Loads customs lines into a local list, rereads single lines, and changes flight and master
 * waybill numbers for many lines on a worker thread. The worker sends batches to the stored
 * procedure and collects one answer per changed or vanished line under a mutex. The window takes
 * those answers and passes them to apply_answers, which brings the list in step with the server.
 * The worker itself never touches the list; the two sides share only the answers, the last error
 * and the atomic count.
 */
#include "cocustom_static.h"

#include "customs_lines.h"
#include "d_savedescr.h"
#include "pgcall.h"
#include "recordset.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QHash>

#include <exception>
#include <utility>
#include <vector>

namespace cocustom_static {

namespace {

const QString idnum_field = QStringLiteral("idnum");

// Fills `rows` only after the query has succeeded, so on failure the caller's row set is
// unchanged. A filter that yields no query, such as a memo tab with only blank lines, is reported
// as an error too.
bool read_rows(const QSqlDatabase& db, const customs_detail::Filter& filter, RowSet* rows, DbError* error)
{
    customs_detail::Query q;
    if (!customs_detail::detail_query(filter, &q)) {
        if (error)
            *error = DbError::other(QStringLiteral("no query"));
        return false;
    }
    pgcall::Reply reply;
    if (!pgcall::exec(db, q.sql, q.values, &reply, error))
        return false;
    const RowSet read = reply.to_row_set();
    // The line dialog keeps its edit state in idnum.
    QList<FieldDef> fields = read.fields();
    // The extra field goes last, and the loop below appends its value last in each row; the two
    // positions must agree.
    fields.append({idnum_field, FieldKind::Integer, -1, -1});
    rows->set_fields(fields);
    for (QVariantList row : read.rows()) {
        row.append(int(customs_lines::stored));
        rows->append_row(std::move(row));
    }
    return true;
}

// Returns the position in the current view, or -1 when the id is not there. The result holds only
// until rows are removed or reordered.
int view_row_of(const RecordSet& list, int id)
{
    const int column = list.field_index(QStringLiteral("id"));
    for (int r = 0; r < list.record_count(); ++r) {
        if (list.value(r, column).toInt() == id)
            return r;
    }
    return -1;
}

}  // namespace

bool load_list(const QSqlDatabase& db, const customs_detail::Filter& filter, RecordSet* list, DbError* error)
{
    RowSet rows;
    if (!read_rows(db, filter, &rows, error)) {
        list->close();
        return false;
    }
    list->load(std::move(rows));
    return true;
}

// Works on the current line and looks it up again by id, since its waybill may have many lines. An
// inactive or empty list has nothing to read again and counts as success.
bool reread_current(const QSqlDatabase& db, RecordSet* list, const QString& jobno_before, DbError* error)
{
    if (!list->is_active() || list->is_empty())
        return true;
    const int id = list->field(QStringLiteral("id")).toInt();
    // The detail query of the line's waybill (as it was and as it is now),
    // so the line comes with the same columns as the list's.
    customs_detail::Filter filter;
    filter.tab = customs_detail::Tab::by_jobno;
    // If the line was moved from waybill A to B, the server may hold it under either number, so
    // both are asked for. The terms are joined with OR, so equal numbers do not return the line
    // twice.
    filter.memo = {jobno_before, list->field(QStringLiteral("jobno")).toString()};
    RowSet rows;
    if (!read_rows(db, filter, &rows, error))
        return false;
    const int id_column = rows.field_index(QStringLiteral("id"));
    int found = -1;
    for (int r = 0; r < rows.row_count() && found < 0; ++r) {
        if (rows.value(r, id_column).toInt() == id)
            found = r;
    }
    // A pending edit is dropped only now, after the read has succeeded; a failed read returns
    // earlier and leaves it in place.
    if (list->state() != RecordSet::State::Browse)
        list->cancel();
    if (found < 0)
        return list->remove();
    if (!list->edit())
        return false;
    // Values are copied by field name, not by position. This includes idnum, so the line is marked
    // as stored again.
    for (int c = 0; c < rows.fields().size(); ++c)
        list->set_field(rows.fields().at(c).name, rows.value(found, c));
    return list->post(error);
}

QList<int> listed_ids(const RecordSet& list)
{
    QList<int> ids;
    const int column = list.field_index(QStringLiteral("id"));
    for (int r = 0; r < list.record_count(); ++r)
        ids << list.value(r, column).toInt();
    return ids;
}

QString report_title(const RecordSet& list)
{
    // Without an update_date column the date part stays empty and the rest of the title is still
    // built.
    const int date_column = list.field_index(QStringLiteral("update_date"));
    const QString when =
        date_column < 0 ? QString() : shown_text(list.field(date_column), list.fields().at(date_column));
    return QStringLiteral("日期：") + when + QStringLiteral("航班：")
           + list.field(QStringLiteral("flight_no")).toString().trimmed() + QStringLiteral("-")
           + list.field(QStringLiteral("manino")).toString().trimmed();
}

// Answers are matched by id, not by the row they had when the batch started, because the user may
// have moved or the list may have changed meanwhile. Ids no longer in view are skipped. The line
// that was current is made current again at the end if it is still there.
void apply_answers(RecordSet* list, const QList<BatchAnswer>& answers, const QString& flight_no,
                   const QString& manino)
{
    if (!list->is_active())
        return;
    const int keep = list->current();
    const int keep_id = keep < 0 ? 0 : list->field(QStringLiteral("id")).toInt();
    for (const BatchAnswer& a : answers) {
        // Looked up afresh for each answer, since a removal shifts the rows behind it.
        const int row = view_row_of(*list, a.id);
        if (row < 0 || !list->set_current(row))
            continue;
        if (a.kind == BatchAnswer::gone) {
            list->remove();
            continue;
        }
        if (!list->edit())
            continue;
        // An empty number means that this column was not part of the change, so the list keeps its
        // old value.
        if (!flight_no.isEmpty())
            list->set_field(QStringLiteral("flight_no"), flight_no);
        if (!manino.isEmpty())
            list->set_field(QStringLiteral("manino"), manino);
        if (!a.kept_version)
            list->set_field(QStringLiteral("row_version"), a.row_version);
        list->post();
    }
    const int back = view_row_of(*list, keep_id);
    if (back >= 0)
        list->set_current(back);
}

}  // namespace cocustom_static

// --- The worker ------------------------------------------------------------

namespace {

using cocustom_static::BatchAnswer;
using cocustom_static::BatchLine;

// The procedure's isstatus 4 for many lines in one request.
class FlightChange : public Tsavedescr {
public:
    using Tsavedescr::Tsavedescr;

    // Prepares the call on first use only, then sends one run per line. False also covers a reply
    // count that differs from the number of lines, because the caller pairs replies with lines by
    // index.
    bool send(const QList<BatchLine>& lines, const QString& new_flight, const QString& new_manino,
              const QString& operator_id, std::vector<pgcall::Reply>* answers, DbError* error)
    {
        if (!is_prepared()) {
            const QString prepared = prepare();
            if (prepared != QLatin1String("1")) {
                *error = DbError::other(prepared);
                return false;
            }
        }
        QList<QVariantList> runs;
        for (const BatchLine& line : lines) {
            // The same members are refilled for each line, and values_for_call collects them
            // before the next pass overwrites them.
            id = line.id;
            row_version = line.row_version;
            flight_no = new_flight;
            manino = new_manino;
            operator_ = operator_id;
            isstatus = status_flight;
            runs.append(values_for_call());
        }
        return proc->open_many(runs, answers, error) && answers->size() == size_t(runs.size());
    }
};

}  // namespace

// Both numbers are trimmed once here, so the server and the window work with the same text. The
// batch size is raised to at least 1, because the loop in change_all advances by it and would
// never end with 0.
tt_cocustom_updatethread::tt_cocustom_updatethread(QObject* window, const QString& flight_no_,
                                                   const QString& manino_,
                                                   const QList<cocustom_static::BatchLine>& lines, ServerLink& link,
                                                   const QString& operator_id, int batch)
    : WorkerThread(window, cocustom_static::msg_cocustom_update_status),
      flight_no(flight_no_.trimmed()),
      manino(manino_.trimmed()),
      lines_(lines),
      link_(link),
      operator_(operator_id),
      batch_(qMax(1, batch))
{
    setObjectName(QStringLiteral("tt_cocustom_updatethread"));
}

tt_cocustom_updatethread::~tt_cocustom_updatethread()
{
    // The thread has to finish here, while the members that run() uses still exist; they are
    // destroyed right after this body.
    stop_and_join(-1);
}

// Hands over the collected answers and leaves the list empty in one locked step, so each answer is
// delivered once even while the worker adds more.
QList<cocustom_static::BatchAnswer> tt_cocustom_updatethread::take_answers()
{
    QMutexLocker lock(&mutex_);
    return std::exchange(answers_, {});
}

QString tt_cocustom_updatethread::last_error() const
{
    QMutexLocker lock(&mutex_);
    return last_error_;
}

// Code 6 is sent on each of the paths handled here: success, failure, a stop request or a standard
// exception. A stop sends neither 2 nor 4, so the window sees only the end.
void tt_cocustom_updatethread::run()
{
    report(1, lines_.size());
    try {
        if (change_all())
            report_and_wait(4, changed_.load());
    } catch (const std::exception& e) {
        {
            QMutexLocker lock(&mutex_);
            last_error_ = QString::fromLocal8Bit(e.what());
        }
        report_and_wait(5);
    }
    report(6);
}

bool tt_cocustom_updatethread::change_all()
{
    ThreadConnection connection(link_);
    DbError error;
    // The error text is stored before the message goes out, so last_error() already has it when
    // the window handles code 2.
    const auto failed = [&] {
        {
            QMutexLocker lock(&mutex_);
            last_error_ = error.text;
        }
        report_and_wait(2);
        return false;
    };
    if (!connection.open(&error))
        return failed();
    FlightChange procedure(&link_);
    int done = 0;
    // With 250 lines and a batch of 100, `first` runs 0, 100, 200, the last batch holds 50 lines,
    // and code 3 reports 100, 200 and 250. A stop request takes effect only between batches.
    for (int first = 0; first < lines_.size(); first += batch_) {
        if (stop_requested())
            return false;
        const QList<BatchLine> batch = lines_.mid(first, batch_);
        std::vector<pgcall::Reply> replies;
        if (!procedure.send(batch, flight_no, manino, operator_, &replies, &error))
            return failed();
        QList<BatchAnswer> answers;
        int odd = -1;
        for (int i = 0; i < batch.size(); ++i) {
            const pgcall::Reply& r = replies.at(size_t(i));
            BatchAnswer a;
            a.id = batch.at(i).id;
            // A reply without a row is read as -1.
            const int return_value = r.row_count() > 0 ? r.value(0, 0).toInt() : -1;
            if (return_value == Tsavedescr::gone) {
                a.kind = BatchAnswer::gone;
            } else if (return_value == Tsavedescr::done) {
                // A line listed at version 5 that comes back as 6 takes the new version. If it
                // comes back as 7, kept_version is set and the list stays at 5.
                a.row_version = r.column_count() >= 3 ? r.value(0, 2).toInt() : 0;
                // Each write counts one version up: more than one means a
                // change from elsewhere came in between.
                a.kept_version = a.row_version != batch.at(i).row_version + 1;
                changed_.fetch_add(1);
            } else {
                // Only the first unexpected line is remembered for the message; the loop goes on
                // so that the answers for the rest of the batch are still collected.
                if (odd < 0)
                    odd = i;
                continue;
            }
            answers << a;
        }
        {
            // The answers are made available before code 3 or 2 is reported, so the window finds
            // them when it reacts to either.
            QMutexLocker lock(&mutex_);
            answers_ += answers;
        }
        if (odd >= 0) {
            // The batch is stored; what it did is mirrored before the box.
            error = DbError::other(QStringLiteral("line %1 was not changed").arg(batch.at(odd).id));
            return failed();
        }
        done += batch.size();
        report(3, done);
    }
    return true;
}

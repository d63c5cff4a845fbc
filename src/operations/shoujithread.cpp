/*
 * Collects one scanner file on a worker thread and tells the window how it goes. run() opens its
 * own connection to the local database, lets scanfile::collect_file do the reading and writing,
 * and turns the outcome into a series of codes. Codes and positions are posted as events to this
 * object, and event() emits them as signals. outcome_ is written by the thread and read by the
 * window while the thread waits on a report.
 */
#include "shoujithread.h"

#include "appclock.h"
#include "datamodule_m.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

constexpr int msg_scan_import_status = 1325;
constexpr int msg_scan_import_position = 1326;

}  // namespace

// The reports come back to this object, which lives in the window's thread,
// and leave it as signals there.
tt_shoujithread::tt_shoujithread(const QString& file_name, const QString& app_folder, const QString& local_path,
                                 QObject* parent_window)
    : WorkerThread(this, msg_scan_import_status),
      file_name_(file_name),
      app_folder_(app_folder),
      local_path_(local_path)
{
    if (parent_window)
        setParent(parent_window);
}

tt_shoujithread::~tt_shoujithread()
{
    // The thread uses the members of this object, so it has to end before they are destroyed.
    stop_and_join(-1);
}

bool tt_shoujithread::event(QEvent* e)
{
    if (e->type() != ThreadMessageEvent::event_type())
        return WorkerThread::event(e);
    const auto* m = static_cast<ThreadMessageEvent*>(e);
    if (m->message() == msg_scan_import_status)
        emit scan_import_status(m->wparam(), int(m->lparam()));
    else if (m->message() == msg_scan_import_position)
        emit scan_import_position(m->wparam());
    return true;
}

void tt_shoujithread::run()
{
    int lines = 0;
    int posted = 0;   // the last position told
    int written = 0;  // the last line written
    scanfile::CollectHooks hooks;
    hooks.started = [this, &lines](int n) {
        lines = n;
        report(shouji_code::line_count, n);
    };
    // A position per line would flood the window on a long file: about two
    // hundred steps of the bar, and the last line always.
    const auto post_position = [this, &posted](int line) {
        // Once a stop is asked for, no further positions are queued.
        if (stop_requested())
            return;
        posted = line;
        QCoreApplication::postEvent(this, new ThreadMessageEvent(msg_scan_import_position, line, 0));
    };
    hooks.position = [&](int line) {
        written = line;
        // With 1000 lines a position goes out every 5 lines; below 400 lines the step is 1.
        if (line - posted >= qMax(1, lines / 200))
            post_position(line);
    };
    hooks.stop = [this]() { return stop_requested(); };

    // The object's address keeps the connection names of collectors running side by side apart.
    const QString name = QStringLiteral("kestrova.shouji.%1").arg(quintptr(this));
    {
        // The inner block ends the last handle to the connection before removeDatabase, which Qt
        // requires.
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (TDataModule_m::open_local(local, local_path_)) {
            outcome_ = scanfile::collect_file(file_name_, app_folder_, local, app_now(), hooks);
        } else {
            outcome_.code = shouji_code::failed;
            outcome_.error = local.lastError().text();
        }
        local.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Tells the last line when the step above passed over it.
    if (written > posted)
        post_position(written);

    const int code = outcome_.code;
    bool go_on = true;
    if (code == shouji_code::line_count || code == 0) {
        // collect_file never ends so; a safe fallback only.
    } else if (code == shouji_code::empty_file || code == shouji_code::no_file || code == shouji_code::cache_failed
               || code == shouji_code::failed) {
        go_on = report_and_wait(code, 1);
    } else {
        go_on = report_and_wait(code, outcome_.written);
    }
    const bool moved_expected = code == shouji_code::empty_file || code == shouji_code::shipped
                                || code == shouji_code::arrived || code == shouji_code::delivered
                                || code == shouji_code::signed_off;
    // A false go_on means the wait was broken off, so the remaining questions are skipped; the
    // finished report below is still sent.
    if (go_on && moved_expected && !outcome_.bad.isEmpty())
        go_on = report_and_wait(shouji_code::bad_lines, int(outcome_.bad.size()));
    if (go_on && moved_expected && !outcome_.archived)
        report_and_wait(shouji_code::not_archived, outcome_.written);
    report(shouji_code::finished, 1);
}

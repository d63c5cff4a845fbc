/*
 * Runs heartbeat checks on a worker thread that sleeps between them. request_check stores the mode
 * and station under request_mutex_ and wakes run, which copies them, calls islinkserver and posts
 * heartbeat_done as it goes back to waiting. ensure_connection has to succeed before either kind
 * of check starts. A failed check posts link_lost, ahead of heartbeat_done, if its error text
 * contains one of the link words; other failures are not reported.
 */
#include "linkserver_thread.h"

#include "captions.h"
#include "company.h"
#include "dberror.h"
#include "decimal.h"
#include "pgcall.h"
#include "serverlink.h"
#include "d_linkserver.h"
#include "version.h"


linkserver_thread::linkserver_thread(QObject* window, ServerLink& link)
    : WorkerThread(window, msg_link_status), link_(link)
{
    setObjectName(QStringLiteral("linkserver_thread"));
    start(QThread::HighestPriority);
}

linkserver_thread::~linkserver_thread()
{
    // Joined here because run uses this class's members, which are already destroyed when the base
    // destructor runs.
    stop_and_join(-1);
}

bool linkserver_thread::request_check(int mode, const QString& station_code)
{
    if (!is_waiting())
        return false;
    {
        QMutexLocker lock(&request_mutex_);
        mode_ = mode;
        station_code_ = station_code;
    }
    // Resumed only after the values are stored, so the woken thread reads this request and not the
    // previous one.
    resume();
    return true;
}

QString linkserver_thread::caption() const
{
    QMutexLocker lock(&request_mutex_);
    return caption_;
}

bool linkserver_thread::is_link_error(const QString& text)
{
    static const QString words[] = {QStringLiteral("連接失敗"), QStringLiteral("超時"), QStringLiteral("過期"),
                                    QStringLiteral("一般網絡性故障")};
    for (const QString& word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

void linkserver_thread::run()
{
    // Waiting between checks is the base's wait for the window: the post
    // that starts it is the end message of the check before.
    qintptr status = ready;
    while (report_and_wait(1, status)) {
        int mode = 0;
        QString station;
        {
            QMutexLocker lock(&request_mutex_);
            mode = mode_;
            station = station_code_;
        }
        islinkserver(mode, station);
        status = heartbeat_done;
    }
    // The connection belongs to this thread: it goes with it.
    getdate_.reset();
    own_.reset();
}

void linkserver_thread::islinkserver(int mode, const QString& station_code)
{
    DbError error;
    const bool ok = ensure_connection(&error)
                 && (mode == mode_prepaid ? check_prepaid(station_code, &error) : check_link(&error));
    if (!ok && is_link_error(error.text))
        report(1, link_lost);
}

bool linkserver_thread::ensure_connection(DbError* error)
{
    if (!link_.is_configured()) {
        *error = DbError::link(QStringLiteral("服務器連接已關閉"));
        return false;
    }
    // A reconnect configures the link anew: take its settings.
    const int generation = link_.generation();
    // If the generation was 3 when own_ was made and is now 4, even an open connection is
    // replaced, since it carries the earlier settings.
    if (!own_ || own_generation_ != generation) {
        getdate_.reset();
        own_.reset();
        own_ = std::make_unique<ThreadConnection>(link_);
        own_generation_ = generation;
    }
    {
        // The inner scope drops this handle before open runs, because Qt expects no copies in use
        // when a connection is removed.
        const QSqlDatabase db = own_->database();
        if (db.isOpen() && !connection_is_lost(db))
            return true;
    }
    getdate_.reset();
    return own_->open(error);
}

bool linkserver_thread::check_link(DbError* error)
{
    if (!getdate_)
        getdate_ = std::make_unique<Tlinkserver>(&link_);
    return getdate_->check(error);
}

bool linkserver_thread::check_prepaid(const QString& station_code, DbError* error)
{
    const QSqlDatabase db = own_->database();
    pgcall::Reply q;
    if (!pgcall::exec(db,
                      QStringLiteral("SELECT c.balance - coalesce(c.balance1, 0), c.balance1, c.balance FROM cust c "
                                     "WHERE upper(c.clno) = upper(?) AND c.quotype"),
                      {station_code}, &q, error))
        return false;
    // No matching row, or a null balance below, counts as a successful check that leaves receiving
    // unchanged.
    if (q.row_count() < 1)
        return true;
    const std::optional<Decimal> difference = Decimal::from_variant(q.value(0, 0));
    const Decimal paid = Decimal::from_variant(q.value(0, 1)).value_or(Decimal());
    const std::optional<Decimal> minimum = Decimal::from_variant(q.value(0, 2));
    if (!difference || !minimum)
        return true;
    // With balance 500 and balance1 200 the difference is 300, so receiving goes off and the
    // caption shows 200; with balance1 600 it is -100 and receiving goes on. A positive difference
    // with a balance of zero or less reports neither.
    if (*difference > Decimal() && *minimum > Decimal()) {
        PrepaidValues values = prepaid();
        values.prepaid_balance = paid;
        set_prepaid(values);
        {
            QMutexLocker lock(&request_mutex_);
            caption_ = prepaid_balance_caption(paid);
        }
        report(1, receiving_off);
    } else if (*difference <= Decimal()) {
        report(1, receiving_on);
    }
    return true;
}

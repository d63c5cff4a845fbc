/*
 * Runs a statement in a second thread and holds its transaction open until some session of the
 * database waits for a lock or the patience runs out. The thread reports through three atomic
 * flags, which the test reads while it runs. waited_on() is final only after join().
 */
#include "rivaltransaction.h"

#include "serverlink.h"

#include <QSqlDatabase>
#include <QSqlQuery>

RivalTransaction::RivalTransaction(const TestDatabase& db, const QString& sql, std::chrono::milliseconds patience)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("kestrova.test.rival.%1").arg(++serial);
    const ConnectionSpec spec = db.superuser_spec();
    // The thread is started in the body, when the flags declared after thread_ are already
    // initialised. It gets copies of all but `this`, and opens, uses and removes the connection
    // itself, since Qt ties a connection to the thread that made it.
    thread_ = std::thread([this, spec, sql, name, patience] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            if (ServerLink::open(c, spec, nullptr) && c.transaction() && QSqlQuery(c).exec(sql)) {
                // Set before the polling, so the test can send its own statement while the locks
                // are still held.
                started_ = true;
                QSqlQuery q(c);
                const auto until = std::chrono::steady_clock::now() + patience;
                while (std::chrono::steady_clock::now() < until) {
                    // The activity view is read once per transaction unless cleared.
                    if (q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
                        && q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                 "current_database() AND wait_event_type = 'Lock'"))
                        && q.next() && q.value(0).toInt() > 0) {
                        waited_on_ = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                }
                c.commit();
            } else {
                failed_ = true;
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
}

RivalTransaction::~RivalTransaction()
{
    join();
}

bool RivalTransaction::wait_started() const
{
    // Gives up after 800 waits of 25 ms, about 20 s; a failed statement ends the loop at once.
    for (int i = 0; i < 800 && !started_ && !failed_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return started_;
}

void RivalTransaction::join()
{
    // Joining twice would throw, so a test may call this and leave the destructor nothing to do.
    if (thread_.joinable())
        thread_.join();
}

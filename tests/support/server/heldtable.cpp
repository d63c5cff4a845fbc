/*
 * Holds an exclusive table lock in an open transaction on a named connection, which the methods
 * look up again by that name. The name is the same for every object, so only one may live at a
 * time in a process.
 */
#include "heldtable.h"

#include "serverlink.h"

#include <QSqlDatabase>
#include <QSqlQuery>

HeldTable::HeldTable(const TestDatabase& db, const QString& table)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    // holding_ records the open transaction apart from the lock, so the destructor still rolls
    // back when LOCK TABLE fails.
    holding_ = ServerLink::open(c, db.superuser_spec(), nullptr) && c.transaction();
    ok_ = holding_ && QSqlQuery(c).exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
}

HeldTable::~HeldTable()
{
    {
        QSqlDatabase c = QSqlDatabase::database(name_, false);
        if (holding_)
            c.rollback();
        c.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

// Counts every session of this database that waits for a lock, whichever table it is on; -1 means
// the query failed.
int HeldTable::waiting() const
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // The activity view is read once per transaction unless cleared.
    if (!q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
        || !q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND wait_event_type = 'Lock'"))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool HeldTable::release(const QString& sql)
{
    QSqlDatabase c = QSqlDatabase::database(name_, false);
    // Cleared first so that the destructor does not roll back after the commit.
    holding_ = false;
    return (sql.isEmpty() || QSqlQuery(c).exec(sql)) && c.commit();
}

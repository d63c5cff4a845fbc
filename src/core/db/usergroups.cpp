/*
 * Derives user groups and their rights from the column layout of stagg_kestrova. One function
 * takes only the column names, the other finds a group's column and reads its flag from each row.
 * Both use the data module's connection and start at column index 3, so a change to the
 * descriptive columns must be made in both.
 */
#include "usergroups.h"

#include "datamodule1.h"
#include "loginvalues.h"
#include "tlinkserver_status.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool list_user_groups(QObject* owner, QStringList& groups)
{
    groups.clear();
    bool ok = false;
    if (TDataModule1* module = TDataModule1::instance()) {
        DbError error;
        QSqlDatabase db = module->ADOConnection.database(&error);
        if (db.isOpen()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // One row is enough because only the column names are used; they are available even
            // when the table is empty.
            if (query.exec(QStringLiteral("SELECT * FROM stagg_kestrova LIMIT 1"))) {
                const QSqlRecord record = query.record();
                const bool admin = login().login_group == QLatin1String("ADMIN");
                // The first three columns describe the menu item; the rest
                // are one column per group.
                for (int i = 3; i < record.count(); ++i) {
                    const QString name = record.fieldName(i);
                    if (name == QLatin1String("ADMIN") && !admin)
                        continue;
                    groups.append(name);
                }
                ok = true;
            }
        }
    }
    if (!ok)
        warn_table_open_failed(owner, QStringLiteral("stagg"));
    return ok;
}

std::optional<GroupMenuRights> read_menu_rights(const QString& group)
{
    TDataModule1* module = TDataModule1::instance();
    if (!module)
        return std::nullopt;
    QSqlDatabase db = module->ADOConnection.database();
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from stagg_kestrova order by item_id")))
        return std::nullopt;
    GroupMenuRights found;
    const QSqlRecord record = q.record();
    int group_column = -1;
    // Starting at 3 keeps a group name from matching a descriptive column; the first match ends
    // the search.
    for (int i = 3; i < record.count() && group_column < 0; ++i) {
        if (record.fieldName(i).compare(group, Qt::CaseInsensitive) == 0)
            group_column = i;
    }
    found.group_found = group_column >= 0;
    // Without a group column no row is read, so value() is never asked for index -1.
    while (found.group_found && q.next()) {
        bool number = false;
        // " 12 " gives item 12, while "12a" or an empty text clears number and the row is skipped.
        const int k = q.value(0).toString().trimmed().toInt(&number);
        if (number)
            found.rights.append({k, q.value(group_column).toBool()});
    }
    // next() returns false at the end and on a fetch error alike; this check keeps a partly read
    // list from passing as complete.
    if (q.lastError().isValid())
        return std::nullopt;
    return found;
}

#include "usergroups.h"

#include "datamodule1.h"
#include "loginvalues.h"
#include "tlinkserver_status.h"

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

#include "tablequeries.h"

#include "pgcall.h"
#include "recordset.h"

#include <QSqlError>


QStringList table_key_columns(const QSqlDatabase& db, const QString& table, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    // regclass reads the name as SQL would: quoted, it is one identifier
    // whatever it holds, and a table that does not exist is the server's
    // error rather than an empty key.
    pgcall::Reply reply;
    if (!pgcall::exec(db,
                      QStringLiteral("select a.attname from pg_index i"
                                     " join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)"
                                     " where i.indrelid = ?::regclass and i.indisprimary"
                                     " order by array_position(i.indkey::int2[], a.attnum)"),
                      {quote_sql_name(table)}, &reply, &err))
        return {};
    QStringList keys;
    for (int r = 0; r < reply.row_count(); ++r)
        keys.append(reply.value(r, 0).toString());
    return keys;
}

bool open_table_by_key(RecordSet* rows, const std::function<QSqlDatabase(DbError*)>& connection,
                       const QString& table, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    const auto fail = [rows] {
        rows->close();
        rows->unbind();
        return false;
    };
    QSqlDatabase db = connection(&err);
    if (err.is_error())
        return fail();
    if (!db.isOpen()) {
        err = DbError::link(db.lastError().text());
        return fail();
    }
    QStringList keys = table_key_columns(db, table, &err);
    if (err.is_error())
        return fail();
    if (!rows->open_query(db, QStringLiteral("select * from ") + quote_sql_name(table), {}, &err))
        return fail();
    if (keys.isEmpty()) {
        // Without a key a row is known by all its values.
        for (const FieldDef& f : rows->fields())
            keys.append(f.name);
    }
    rows->bind_table({connection, table, keys});
    return true;
}

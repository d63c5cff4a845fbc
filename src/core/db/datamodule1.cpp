#include "datamodule1.h"

#include "apppath.h"
#include "pgcall.h"

#include <QDir>

namespace {

TDataModule1* live_module = nullptr;

}  // namespace

TDataModule1::TDataModule1(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    // Every file of the program lives below the folder it was started in.
    set_app_dir(QDir::currentPath());
    live_module = this;
}

TDataModule1::~TDataModule1()
{
    if (live_module == this)
        live_module = nullptr;
}

TDataModule1* TDataModule1::instance()
{
    return live_module;
}

ServerLink* TDataModule1::server_link()
{
    return live_module ? &live_module->ADOConnection : nullptr;
}

QList<std::pair<QString, DataClass*>> TDataModule1::components()
{
    return {
        {QStringLiteral("ADOStored_getuser"), &ADOStored_getuser},
        {QStringLiteral("ADOStored_getdate"), &ADOStored_getdate},
        {QStringLiteral("ADOStored_table_delete"), &ADOStored_table_delete},
        {QStringLiteral("ADOStored_insertpod"), &ADOStored_insertpod},
    };
}

DataClass* TDataModule1::component(const QString& name)
{
    for (const auto& [component_name, proc] : components()) {
        if (component_name == name)
            return proc;
    }
    return nullptr;
}

bool TDataModule1::key_is_free(const QString& table, const QString& field, const QString& value)
{
    // Names come from the program, never from input; quoted they still
    // address exactly one table and one column.
    const QString t = quote_sql_name(table);
    const QString f = quote_sql_name(field);
    DbError error;
    QSqlDatabase db = ADOConnection.database(&error);
    if (error.is_error())
        return true;
    pgcall::Reply ADOQuery_key;
    // ESCAPE '' keeps a backslash in a code an ordinary character.
    if (!pgcall::exec(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2::text ILIKE ? ESCAPE ''").arg(t, f), {value},
                      &ADOQuery_key, &error)
        || ADOQuery_key.row_count() < 1)
        return true;
    return ADOQuery_key.value(0, 0).toLongLong() < 1;
}

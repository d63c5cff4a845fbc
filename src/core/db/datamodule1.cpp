#include "datamodule1.h"

#include "apppath.h"

#include <QDir>
#include <QSqlQuery>

namespace {

TDataModule1* live_module = nullptr;

}  // namespace

TDataModule1::TDataModule1(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    // Every file of the program lives below the folder it was started in.
    set_app_dir(QDir::currentPath());
    register_core_signatures();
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

QList<StoredProc*> TDataModule1::components()
{
    return {
#define KESTROVA_PROC(component_name, procedure) &component_name,
#include "datamodule1_procs.inc"
#undef KESTROVA_PROC
    };
}

StoredProc* TDataModule1::component(const QString& name)
{
    for (StoredProc* proc : components()) {
        if (proc->component_name() == name)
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
    QSqlQuery ADOQuery_key(db);
    // ESCAPE '' keeps a backslash in a code an ordinary character.
    if (!ADOQuery_key.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2::text ILIKE ? ESCAPE ''").arg(t, f)))
        return true;
    ADOQuery_key.addBindValue(value);
    if (!ADOQuery_key.exec() || !ADOQuery_key.next())
        return true;
    return ADOQuery_key.value(0).toLongLong() < 1;
}

void register_core_signatures()
{
    using namespace sig;
    using D = ParamDirection;
    ProcSignature getuser{QStringLiteral("st_kestrova_getuser20060414"),
                          {ret(), text(QStringLiteral("@userid"), 30), text(QStringLiteral("@passwd"), 100)},
                          1};
    getuser.params += spares(4, 3);
    ProcSignature linkserver{QStringLiteral("st_kestrova_linkserver20051110"),
                             {ret(), datetime(QStringLiteral("@currdate"), D::InputOutput)},
                             0};
    ProcSignature table_delete{QStringLiteral("st_kestrova_table_delete20060401"),
                               {ret(), boolean(QStringLiteral("@isok")), text(QStringLiteral("@passwd"), 50),
                                text(QStringLiteral("@jobno"), 30), text(QStringLiteral("@name"), 30),
                                text(QStringLiteral("@loc_code"), 20), text(QStringLiteral("@operator"), 20),
                                text(QStringLiteral("@network"), 20), text(QStringLiteral("@tablename"), 20),
                                text(QStringLiteral("@memo"), 50)},
                               0};
    table_delete.params += spares(5, 4);
    ProcSignature insertpod{QStringLiteral("st_kestrova_insertpod20060119"),
                            {ret(), text(QStringLiteral("@jobno"), 20), text(QStringLiteral("@bagno"), 30),
                             text(QStringLiteral("@refno"), 20), boolean(QStringLiteral("@issave_bag")),
                             text(QStringLiteral("@mani_id"), 25), text(QStringLiteral("@loc_code"), 10),
                             text(QStringLiteral("@loc_name"), 30), text(QStringLiteral("@ctrno"), 10),
                             text(QStringLiteral("@ctrname"), 30), text(QStringLiteral("@stat_code"), 5),
                             text(QStringLiteral("@stat_name"), 60), text(QStringLiteral("@remark"), 30),
                             text(QStringLiteral("@operator"), 10), integer(QStringLiteral("@pcs")),
                             integer(QStringLiteral("@n1")), decimal(QStringLiteral("@n2"), 9, 2),
                             decimal(QStringLiteral("@scale_weig"), 9, 2), text(QStringLiteral("@c1"), 30),
                             text(QStringLiteral("@c2"), 30), datetime(QStringLiteral("@stat_date")),
                             text(QStringLiteral("@stat_time"), 4), datetime(QStringLiteral("@date")),
                             text(QStringLiteral("@manino"), 20), text(QStringLiteral("@ctrno1"), 10),
                             text(QStringLiteral("@ctrname1"), 30), text(QStringLiteral("@stat_time1"), 4),
                             text(QStringLiteral("@stat_code1"), 5), text(QStringLiteral("@stat_name1"), 60),
                             boolean(QStringLiteral("@visible")), boolean(QStringLiteral("@isserver"))},
                            0};
    register_signatures({getuser, linkserver, table_delete, insertpod});
}

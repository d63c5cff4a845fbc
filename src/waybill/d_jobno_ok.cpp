/*
 * Submits one checker's waybills and passes the return value on as the count.
 */
#include "d_jobno_ok.h"

Tjobno_ok::Tjobno_ok(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_jobno_ok;1"), link)
{
    text("@recountry", recountry, 20);
}

int Tjobno_ok::submit(DbError* error)
{
    if (!call(error))
        return -1;
    return last_return_value();
}

/*
 * Sends the copy's source, target and price factor to the procedure and hands back its return
 * value, with -1 kept for a failed call.
 */
#include "d_copyquoteno.h"

Tcopyquoteno::Tcopyquoteno() : DataClass(QStringLiteral("st_kestrova_copyquoteno20051122;1"))
{
    text("@loc_code", loc_code, 20);
    text("@comnetwork", comnetwork, 20);
    integer("@source", source);
    integer("@dest", dest);
    decimal("@per", per, 9, 2);
}

int Tcopyquoteno::copy(QString* error)
{
    DbError failed;
    if (!call(&failed)) {
        if (error)
            *error = failed.text;
        return -1;
    }
    return last_return_value();
}

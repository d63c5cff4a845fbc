/*
 * Deletes one waybill and translates the return value into Answer, whose numbers differ from the
 * server's: a returned 1 becomes no_such_waybill (2), not deleted (1).
 */
#include "d_manifest_del.h"

Tmanifest_del::Tmanifest_del(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_manifest_del20060316;1"), link)
{
    text("@jobno", jobno, 20);
    text("@operator", operator_, 20);
    text("@loc_code", loc_code, 20);
    text("@network", network, 20);
    integer("@row_version", row_version);
}

int Tmanifest_del::delete_waybill(DbError* error)
{
    if (!call(error))
        return failed;
    switch (last_return_value()) {
    case 1:
        return no_such_waybill;
    case 3:
        return changed_elsewhere;
    // A new refusal code needs its own case, or it would count as deleted.
    default:
        return deleted;
    }
}

/*
 * Asks the server which station and courier delivered a waybill; the answers are taken over only
 * after the call has succeeded.
 */
#include "d_okmanage_od.h"

Tokmanage_od::Tokmanage_od(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_okmanage_od;1"), link)
{
    text("@jobno", jobno, 20);
    text("@loc_name", loc_name, 20, ParamDirection::Output);
    text("@ctrname", ctrname, 20, ParamDirection::Output);
}

std::optional<int> Tokmanage_od::enquire(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    take_answers();
    return last_return_value();
}

/*
 * Asks about one waybill number and returns the server's code unchanged, an empty optional
 * standing for a failed call.
 */
#include "d_simpjobno.h"

Tsimpjobno::Tsimpjobno(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_simpjobno20051205;1"), link)
{
    text("@jobno", jobno, 30);
    text("@loc_code", loc_code, 20);
    boolean("@ismani", ismani);
    boolean("@isaf", isaf);
}

std::optional<int> Tsimpjobno::check(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

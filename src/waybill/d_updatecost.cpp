/*
 * Saves a cost correction from the bound members and maps the return value to Answer, whose
 * numbers are partly its own: a returned 1 becomes no_such_waybill (2).
 */
#include "d_updatecost.h"

Tupdatecost::Tupdatecost(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_updatecost20060320;1"), link)
{
    text("@jobno", jobno, 20);
    text("@network", network, 20);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
    datetime("@datem", datem);
    text("@hub", hub, 20);
    text("@product", product, 10);
    integer("@pcs", pcs);
    text("@dest", dest, 20);
    text("@enaddr2", enaddr2, 30);
    decimal("@weig", weig, 9, 2);
    decimal("@actual", actual, 9, 2);
    decimal("@charge", charge, 9, 2);
    decimal("@loc_cost", loc_cost, 9, 2);
    text("@remark", remark, 60);
    unused_spares(4, 0);
    decimal("@n1", n1, 9, 2);
    decimal("@n2", n2, 9, 2);
    // No member feeds this parameter.
    unused(sig::decimal(QStringLiteral("@n3"), 9, 2));
    integer("@row_version", row_version, ParamDirection::InputOutput);
}

int Tupdatecost::save(DbError* error)
{
    if (!call(error))
        return failed;
    switch (last_return_value()) {
    case 1:
        return no_such_waybill;
    case 3:
        return changed_elsewhere;
    default:
        // Taken only on success: after changed_elsewhere row_version is still the old one, so the
        // waybill must be read again before another try.
        take_answers();
        return saved;
    }
}

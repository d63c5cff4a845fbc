/*
 * Prices a waybill's transit cost and maps the return value to Answer, whose numbers differ: a
 * returned 1 becomes no_cost_file (2).
 */
#include "d_stat_cost.h"

Tstat_cost::Tstat_cost(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_cost20060321;1"), link)
{
    text("@dest", dest, 30);
    text("@hub", hub, 30);
    text("@product", product, 5);
    text("@jobno", jobno, 30);
    decimal("@actual", actual, 9, 2);
    text("@zone", zone_, 20);
    // Sent empty, so a reused object does not send its previous cost.
    decimal("@charge", charge, 9, 2, ParamDirection::InputOutput).sent_empty();
    integer("@discnt", discnt_);
}

int Tstat_cost::price(DbError* error)
{
    if (!call(error))
        return failed;
    switch (last_return_value()) {
    case 1:
        return no_cost_file;
    case 2:
        return no_zone;
    default:
        take_answers();
        return priced;
    }
}

/*
 * Wraps three receiving procedures: each constructor binds the parameters to the members, and one
 * method makes the call and maps its return value to an Answer. Fill the inputs before calling; a
 * failed call gives -1, apart from the procedure's own codes.
 */
#include "d_address_scan.h"

Taddress1::Taddress1(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_address120051107;1"), link)
{
    text("@jobno", jobno, 25);
    text("@loc_code", loc_code, 30);
    text("@ctrno", ctrno, 30);
    text("@stat_code", stat_code, 10);
    boolean("@ismanifest", ismanifest);
}

int Taddress1::check(DbError* error)
{
    if (!call(error))
        return failed;
    switch (last_return_value()) {
    case 1: return already_received;
    case 2: return no_details;
    // Any code other than 1 or 2 counts as accepted, so a new refusal code needs its own case.
    default: return accepted;
    }
}

Taddress_two::Taddress_two(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_address_two20051025;1"), link)
{
    text("@jobno", jobno, 20);
    text("@loc_code", loc_code, 20);
    text("@ctrno", ctrno, 20);
    integer("@pcs", pcs, ParamDirection::InputOutput).sent_empty();
    decimal("@weig", weig, 9, 2, ParamDirection::InputOutput).sent_empty();
}

int Taddress_two::check(DbError* error)
{
    if (!call(error))
        return failed;
    // Answers are taken before the return value is judged, so pcs and weig are taken for
    // no_waybill too.
    take_answers();
    return last_return_value() == 1 ? no_waybill : accepted;
}

Tdeleteaddress::Tdeleteaddress(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_deleteaddress20060113;1"), link)
{
    text("@jobno", jobno, 30);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 30);
    unused_spares(3, 2);
}

int Tdeleteaddress::delete_receiving(DbError* error)
{
    if (!call(error))
        return failed;
    // Only 1 is a refusal; other codes count as deleted.
    return last_return_value() == 1 ? scanned_elsewhere : deleted;
}

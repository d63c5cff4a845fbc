/*
 * Sends one record to a stored procedure and returns the procedure's answer code. The constructor
 * ties each parameter to a QVariant field, and send reads those fields at the moment of the call.
 * A caller therefore fills the fields, calls send and examines the number; the same object can
 * send another record once its fields are overwritten.
 */
#include "d_insertpod.h"

Tinsertpod::Tinsertpod(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_insertpod20060119;1"), link)
{
    // The order of these lines is the parameter order of the call, so a new parameter must go
    // where the procedure has it.
    value(sig::text(QStringLiteral("@jobno"), 20), jobno);
    value(sig::text(QStringLiteral("@bagno"), 30), bagno);
    value(sig::text(QStringLiteral("@refno"), 20), refno);
    value(sig::boolean(QStringLiteral("@issave_bag")), issave_bag);
    value(sig::text(QStringLiteral("@mani_id"), 25), mani_id);
    value(sig::text(QStringLiteral("@loc_code"), 10), loc_code);
    value(sig::text(QStringLiteral("@loc_name"), 30), loc_name);
    value(sig::text(QStringLiteral("@ctrno"), 10), ctrno);
    value(sig::text(QStringLiteral("@ctrname"), 30), ctrname);
    value(sig::text(QStringLiteral("@stat_code"), 5), stat_code);
    value(sig::text(QStringLiteral("@stat_name"), 60), stat_name);
    value(sig::text(QStringLiteral("@remark"), 30), remark);
    // The field ends in an underscore because operator is a C++ keyword.
    value(sig::text(QStringLiteral("@operator"), 10), operator_);
    value(sig::integer(QStringLiteral("@pcs")), pcs);
    value(sig::integer(QStringLiteral("@n1")), n1);
    value(sig::decimal(QStringLiteral("@n2"), 9, 2), n2);
    value(sig::decimal(QStringLiteral("@scale_weig"), 9, 2), scale_weig);
    value(sig::text(QStringLiteral("@c1"), 30), c1);
    value(sig::text(QStringLiteral("@c2"), 30), c2);
    value(sig::datetime(QStringLiteral("@stat_date")), stat_date);
    value(sig::text(QStringLiteral("@stat_time"), 4), stat_time);
    value(sig::datetime(QStringLiteral("@date")), date);
    value(sig::text(QStringLiteral("@manino"), 20), manino);
    value(sig::text(QStringLiteral("@ctrno1"), 10), ctrno1);
    value(sig::text(QStringLiteral("@ctrname1"), 30), ctrname1);
    value(sig::text(QStringLiteral("@stat_time1"), 4), stat_time1);
    value(sig::text(QStringLiteral("@stat_code1"), 5), stat_code1);
    value(sig::text(QStringLiteral("@stat_name1"), 60), stat_name1);
    value(sig::boolean(QStringLiteral("@visible")), visible);
    value(sig::boolean(QStringLiteral("@isserver")), isserver);
}

std::optional<int> Tinsertpod::send(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    // A refusal is still an answered call and comes back as its number; only a failed call gives
    // nullopt.
    return last_return_value();
}

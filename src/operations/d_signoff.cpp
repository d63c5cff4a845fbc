/*
 * Records one sign-off through a single procedure call: the constructor ties the parameters to
 * fields, and sign() sends them and narrows the return value to an answer. Once the answer is
 * recorded the server has already written, so calling again is a second sign-off.
 */
#include "d_signoff.h"

Tsignoff::Tsignoff(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_ok20060112;1"), link)
{
    // Sent whole: a number too long must match nothing rather than another
    // waybill's number cut short.
    text("@jobno", jobno, 50);
    text("@mani_id", mani_id, 25);
    text("@loc_code", loc_code, 10);
    text("@loc_name", loc_name, 30);
    text("@operator", operator_, 10);
    datetime("@stat_date", stat_date);
    text("@stat_time", stat_time, 5);
    datetime("@date", date);
    text("@stat_name", stat_name, 60);
    text("@manino", manino, 25);
    boolean("@isvalidreturn", isvalidreturn);
    text("@returnjobno", returnjobno, 30);
    boolean("@issend", issend);
    boolean("@isok", isok);
    boolean("@issending", issending);
    text("@ctrno", ctrno, 20);
    text("@ctrname", ctrname, 30);
    unused(sig::text(QStringLiteral("@c1"), 30));
    unused(sig::text(QStringLiteral("@c2"), 40));
    unused(sig::text(QStringLiteral("@c3"), 50));
    unused(sig::decimal(QStringLiteral("@n1"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n2"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n3"), 9, 2));
}

int Tsignoff::sign(DbError* error)
{
    if (!call(error))
        return failed;
    const int code = last_return_value();
    // The enum's order must follow the procedure's codes: 1 to 4 pass unchanged as refusals, so 3
    // asks for the return slip, and 0 becomes recorded.
    return code >= already_signed && code <= no_delivery ? code : recorded;
}

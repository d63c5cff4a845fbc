/*
 * Asks the server about one shipping scan. The constructor binds every parameter to a field or a
 * constant placeholder; check() makes the call, fills the answer fields and reduces the return
 * value to a refusal or accepted.
 */
#include "d_shipment.h"

Tshipment::Tshipment(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_shipment20070113;1"), link)
{
    // Static because the bindings are used at call time, long after the constructor's locals are
    // gone. All instances share it, so nothing may ever write to it; the same goes for the false
    // flag further down.
    static QString none;  // the parameters the shipping scan never sets
    static QDateTime no_time;
    text("@jobno", jobno, 20);
    text("@mani_id", mani_id, 25);
    text("@manino", none, 20);
    text("@loc_code", loc_code, 10);
    text("@loc_name", loc_name, 30);
    text("@ctrno", ctrno, 10);
    text("@ctrname", ctrname, 30);
    text("@prevstano", none, 10);
    text("@prevstation", none, 30);
    text("@stat_name_df", none, 60);
    text("@c2", none, 30);
    text("@stat_name", stat_name, 60);
    text("@operator", operator_, 10);
    integer("@pcs", pcs);
    datetime("@stat_date", stat_date);
    text("@stat_time", stat_time, 4);
    datetime("@date", date);
    static bool never = false;
    boolean("@isvalidshipment", isvalidshipment);
    boolean("@isshipment", never);
    boolean("@isarrive", isarrive);
    boolean("@ismanifest", ismanifest);
    text("@center_stano", center_stano, 10);
    text("@cnaddr", cnaddr, 100, ParamDirection::InputOutput).sent_empty();
    boolean("@visible", visible, ParamDirection::InputOutput).sent_empty();
    text("@cc_charge", cc_charge, 30, ParamDirection::InputOutput).sent_empty();
    text("@cod_charge", cod_charge, 30, ParamDirection::InputOutput).sent_empty();
    integer("@pieces", pieces, ParamDirection::InputOutput).sent_empty();
}

int Tshipment::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    const int code = last_return_value();
    // Only 1 to 5 are refusals; 0 or 30, for example, is accepted.
    if (code >= 1 && code <= 5)
        return code;
    return accepted;
}

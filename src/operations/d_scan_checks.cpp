/*
 * Puts each scan dialog's question to the server as one stored-procedure call. The constructors
 * bind the parameters to fields once; a window then fills the input fields, calls check(), and
 * reads the returned answer together with the answer fields. Each check() keeps the same order:
 * make the call, leave with failed if it did not go through, let take_answers() fill the answer
 * fields, then translate the return code. After failed the answer fields do not belong to the
 * number just asked about.
 */
#include "d_scan_checks.h"

namespace {
using D = ParamDirection;
// Numbers are sent wider than any stored one: a typed number that is too
// long must reach the server whole and match nothing, not be cut into
// another waybill's number.
constexpr int number_size = 50;
}  // namespace

Tshipment1::Tshipment1(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_shipment120070113;1"), link)
{
    text("@jobno", jobno, number_size);
    text("@mani_id", mani_id, 25);
    unused(sig::text(QStringLiteral("@manino"), 20));
    text("@loc_code", loc_code, 10);
    text("@loc_name", loc_name, 30);
    text("@ctrno", ctrno, 10);
    text("@ctrname", ctrname, 30);
    unused(sig::text(QStringLiteral("@prevstano"), 10));
    unused(sig::text(QStringLiteral("@prevstation"), 30));
    unused(sig::text(QStringLiteral("@stat_name_df"), 60));
    unused(sig::text(QStringLiteral("@c2"), 30));
    text("@stat_name", stat_name, 60);
    text("@operator", operator_, 10);
    integer("@pcs", pcs);
    datetime("@stat_date", stat_date);
    text("@stat_time", stat_time, 4);
    datetime("@date", date);
    boolean("@isvalidshipment", isvalidshipment);
    unused(sig::boolean(QStringLiteral("@isshipment")));
    boolean("@isarrive", isarrive);
    boolean("@ismanifest", ismanifest);
    text("@center_stano", center_stano, 20);
    // The parameters marked sent_empty() are in/out for the procedure but pure answers here: the
    // field may still hold the previous number's answer, which is no input for the next one.
    text("@cnaddr", cnaddr, 100, D::InputOutput).sent_empty();
    boolean("@visible", visible, D::InputOutput).sent_empty();
    text("@cc_charge", cc_charge, 30, D::InputOutput).sent_empty();
    text("@cod_charge", cod_charge, 30, D::InputOutput).sent_empty();
    decimal("@actual", actual, 9, 2, D::InputOutput).sent_empty();
    integer("@mani_pcs", mani_pcs, D::Output);
    decimal("@cc_amount", cc_amount, 9, 2, D::Output);
    decimal("@cod_amount", cod_amount, 9, 2, D::Output);
}

int Tshipment1::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    const int code = last_return_value();
    // The enum values double as the procedure's refusal codes, so renumbering them breaks this
    // range test. Any value outside 1 to 5 is accepted, whatever is packed in it: 3 pieces packed
    // as pieces x 10 give 30, and even a single piece gives 10, above the last refusal.
    return code >= all_shipped && code <= not_centre_area ? code : accepted;
}

Tbag_df::Tbag_df(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_bag_df20060120;1"), link)
{
    text("@bagno", bagno, number_size);
    text("@loc_code", loc_code, 10);
    text("@ctrno", ctrno, 10);
    text("@stat_code", stat_code, 5);
    boolean("@isbag", isbag);
    boolean("@isbagout", isbagout);
    integer("@waybills", waybills, D::Output);
    integer("@pieces", pieces, D::Output);
}

int Tbag_df::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    // Bag codes are mapped case by case because the two bag procedures number their refusals
    // differently: 2 is no_such_bag here, but already_arrived in Tbag_af.
    switch (last_return_value()) {
    case 1: return already_shipped;
    case 2: return no_such_bag;
    default: return accepted;
    }
}

Tarrive::Tarrive(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_arrive20051027;1"), link)
{
    text("@jobno", jobno, number_size);
    decimal("@scale_weig", scale_weig, 9, 2);
    text("@LOC_CODE", loc_code, 10);
    text("@ctrno", ctrno, 10);
    integer("@isdf", isdf_);
    integer("@ismani", ismani_);
    integer("@isaf", isaf_);
    integer("@isvalid", isvalid_);
    boolean("@visible", visible, D::InputOutput).sent_empty();
    text("@cc_charge", cc_charge, 30, D::InputOutput).sent_empty();
    text("@cod_charge", cod_charge, 30, D::InputOutput).sent_empty();
    integer("@pieces", pieces, D::Output);
    decimal("@weight", weight, 9, 2, D::Output);
    decimal("@cc_amount", cc_amount, 9, 2, D::Output);
    decimal("@cod_amount", cod_amount, 9, 2, D::Output);
}

int Tarrive::check(DbError* error)
{
    // The procedure takes these two options as integers, so the public flags are copied into the
    // bound fields before the call; without this a changed flag would never reach the server.
    // isaf_ and isvalid_ keep their initial 1 and 0.
    isdf_ = isdf ? 1 : 0;
    ismani_ = ismani ? 1 : 0;
    if (!call(error))
        return failed;
    take_answers();
    const int code = last_return_value();
    // A refusal whose option is switched off falls through to accepted: 99999998 with ismani false
    // is no refusal. The comparisons are exact because other values may be packed weights and
    // pieces.
    if (code == previous_not_shipped && isdf)
        return previous_not_shipped;
    if (code == no_details && ismani)
        return no_details;
    if (code == already_arrived)
        return already_arrived;
    return accepted;
}

Tbag_af::Tbag_af(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_bag_af20070208;1"), link)
{
    text("@bagno", bagno, number_size);
    text("@loc_code", loc_code, 10);
    text("@ctrno", ctrno, 10);
    text("@stat_code", stat_code, 5);
    boolean("@isbag", isbag);
    boolean("@isbagout", isbagout);
    integer("@waybills", waybills, D::Output);
    integer("@pieces", pieces, D::Output);
}

int Tbag_af::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    switch (last_return_value()) {
    case 1: return previous_not_shipped;
    case 2: return already_arrived;
    default: return accepted;
    }
}

Tbagno_in::Tbagno_in(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_bagno_in20060119;1"), link)
{
    text("@jobno", jobno, number_size);
    text("@bagno", bagno, number_size);
    text("@loc_code", loc_code, 10);
    boolean("@ismani", ismani);
    boolean("@isbag", isbag);
    integer("@mani_pcs", mani_pcs, D::InputOutput).sent_empty();
    integer("@bag_pcs", bag_pcs, D::InputOutput).sent_empty();
}

int Tbagno_in::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    switch (last_return_value()) {
    case 1: return no_details;
    case 2: return all_bagged;
    default: return accepted;
    }
}

Tsend::Tsend(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_send;1"), link)
{
    text("@jobno", jobno, number_size);
    boolean("@ismani", ismani);
    text("@loc_code", loc_code, 10);
    text("@ctrno", ctrno, 10);
    text("@ctrno_af", ctrno_af, 10);
    boolean("@isarrive", isarrive);
    boolean("@isvalidsend", isvalidsend);
    integer("@pieces", pieces, D::Output);
    integer("@deliveries", deliveries, D::Output);
}

int Tsend::check(DbError* error)
{
    if (!call(error))
        return failed;
    take_answers();
    const int code = last_return_value();
    // Must come before the division below, where 2 / 10000 is 0 and would count as accepted.
    if (code == 2)
        return no_details;
    // Integer division: 10000 and above mean an earlier delivery, while 9999 / 10000 is 0 and
    // stays accepted. The enum's 3 is not a server code; a returned 3 is accepted.
    return code / 10000 > 0 ? delivered_before : accepted;
}

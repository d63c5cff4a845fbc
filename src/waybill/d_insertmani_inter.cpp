/*
 * Saves an international waybill by binding each procedure parameter to a member once, in the
 * constructor, so a caller only fills the members and calls save_waybill. The two overloads differ
 * in how a failed call is reported and share answer_of_call for a call that ran. That step either
 * returns the refusal's code or takes the new row_version and answers saved.
 */
#include "d_insertmani_inter.h"

#include "d_import_inter_checkd.h"

namespace {

const QString text_save_failed = QStringLiteral("無法保存提單，請重新保存！！！");

}  // namespace

Tinsertmani_inter::Tinsertmani_inter(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_insertmani_inter20070712;1"), link)
{
    text("@jobno", jobno, 20);
    text("@mani_id", mani_id, 25);
    text("@hub", hub, 10);
    text("@bagno", bagno, 20);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
    datetime("@date", date);
    datetime("@datem", datem);
    text("@cc", cc, 10);
    text("@clno", clno, 20);
    text("@shipp", shipp, 100);
    text("@sdtel", sdtel, 50);
    text("@sdaddr1", sdaddr1, 100);
    text("@sdname", sdname, 50);
    text("@unifyno", unifyno, 50);
    text("@tel", tel, 100);
    text("@consinee", consinee, 100);
    text("@cnaddr", cnaddr, 100);
    text("@consin", consin, 90);
    text("@ctrno", ctrno, 10);
    text("@deli_code", deli_code, 20);
    text("@deli_name", deli_name, 30);
    text("@dest", dest, 20);
    text("@enaddr2", enaddr2, 30);
    decimal("@weig", weig, 9, 2);
    decimal("@actual", actual, 9, 2);
    decimal("@charge", charge, 9, 2);
    text("@product", product, 10);
    text("@cur", cur, 10);
    decimal("@cc_charge", cc_charge, 9, 2);
    decimal("@INSURANCE", insurance, 9, 2);
    decimal("@cod_charge", cod_charge, 9, 2);
    decimal("@otherfee", otherfee, 9, 2);
    decimal("@cost", cost, 9, 2);
    text("@custno", custno, 20);
    text("@shipp1", shipp1, 40);
    text("@manino", manino, 30);
    text("@refno", refno, 20);
    text("@enaddr3", enaddr3, 100);
    text("@prodno", prodno, 10);
    text("@descr", descr, 60);
    text("@enconsin1", enconsin1, 60);
    text("@recity", recity, 30);
    text("@restate", restate, 30);
    integer("@pcs", pcs);
    text("@remark", remark, 60);
    boolean("@forno", forno);
    boolean("@iskm", iskm);
    text("@sdaddr2", sdaddr2, 30);
    text("@enconsin2", enconsin2, 30);
    decimal("@pro_charge", pro_charge, 9, 2);
    decimal("@oth_charge", oth_charge, 9, 2);
    decimal("@cust_charge", cust_charge, 9, 2);
    decimal("@total_charge", total_charge, 9, 2);
    text("@recountry", recountry, 20);
    // The one in-out parameter here: it goes out as the version the caller read and comes back
    // through take_answers.
    integer("@row_version", row_version, ParamDirection::InputOutput);

    // Each code is registered with its own number as text, so a return value of 3 comes back from
    // refusal as "3" and leaves answer_of_call as 3. A call without a refusal counts as saved, so
    // a new refusal code of the procedure must be added here too.
    for (int code : {1, 2, 3, 4, 5, 6})
        add_refusal(code, QString::number(code), Timport_inter_checkd::refusal_text(code));
}

int Tinsertmani_inter::answer_of_call(QObject* window, bool show)
{
    // Returning before take_answers leaves row_version at the version that was read.
    if (const std::optional<QString> refused = refusal(window, show))
        return refused->toInt();
    take_answers();
    return Timport_inter_checkd::saved;
}

int Tinsertmani_inter::save_waybill(QObject* window)
{
    // A false result covers two cases, and is_prepared tells them apart: unprepared means the
    // procedure never ran.
    if (!call(window, text_save_failed))
        return is_prepared() ? Timport_inter_checkd::run_failed : Timport_inter_checkd::not_prepared;
    return answer_of_call(window, true);
}

int Tinsertmani_inter::save_waybill(DbError* error)
{
    if (!call(error))
        return is_prepared() ? Timport_inter_checkd::run_failed : Timport_inter_checkd::not_prepared;
    return answer_of_call(nullptr, false);
}

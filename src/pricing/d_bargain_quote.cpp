/*
 * Prices one shipment by binding the fields to a stored procedure's parameters and turning its
 * return value into a result text. prepare_proc() has to come before calc_charge(), which makes
 * the call, looks for a refusal and only then takes the answers.
 */
#include "d_bargain_quote.h"

Tbargain_quote::Tbargain_quote() : DataClass(QStringLiteral("st_kestrova_bargain_quote20061006;1"))
{
    using D = ParamDirection;
    text("@clno", clno, 20);
    text("@custno", custno, 20);
    text("@hub", hub, 10);
    text("@dest", dest, 20);
    text("@product", product, 5);
    text("@cc", cc, 10);
    decimal("@weig", weig, 9, 2);
    integer("@pcs", pcs);
    // Every enquiry starts without a contract number, whatever the last one
    // answered.
    text("@bargain_no", bargain_no, 20, D::InputOutput).sent_empty();
    decimal("@charge", charge, 12, 2, D::InputOutput).sent_empty();
    text("@cur", cur, 10, D::InputOutput).sent_empty();
    datetime("@datem", datem);

    // "1" is kept for a priced shipment, so each return value is answered one higher: a return of
    // 2 reaches the caller as "3".
    add_refusal(1, QStringLiteral("2"));
    add_refusal(2, QStringLiteral("3"));
    add_refusal(3, QStringLiteral("4"));
}

QString Tbargain_quote::calc_charge()
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure());
    DbError error;
    if (!call(&error))
        return error.text;
    if (const std::optional<QString> refused = refusal(nullptr, false))
        return *refused;
    take_answers();
    return QStringLiteral("1");
}

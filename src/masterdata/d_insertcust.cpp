/*
 * Carries a customer from the editor to the stored procedures that add or convert it. take()
 * copies the editor's customer into the fields that declare_parameters() registered, and run()
 * makes the call and gives back the return value. Tcust_convert reuses all of this and adds one
 * parameter, so its caller must also set clno_temp before run().
 */
#include "d_insertcust.h"

#include "procsignature.h"

Tinsertcust::Tinsertcust(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_insertcust20070706;1"), link)
{
    declare_parameters();
}

Tinsertcust::Tinsertcust(const QString& procedure, ServerLink* link) : DataClass(procedure, link)
{
    declare_parameters();
}

// Both constructors share this list, so a parameter added or moved here changes the add and the
// convert alike; both procedures must agree with it.
void Tinsertcust::declare_parameters()
{
    boolean("@addorupdate", addorupdate);
    text("@clno", clno, 20);
    text("@cname", cname, 20);
    text("@chname", chname, 60);
    text("@ename1", ename1, 60);
    text("@caddr", caddr, 60);
    text("@enaddr1", enaddr1, 60);
    text("@sector", sector, 20);
    text("@loc_code", loc_code, 20);
    text("@city", city, 30);
    text("@state", state, 30);
    text("@country", country, 30);
    text("@email", email, 30);
    text("@post_dist", post_dist, 30);
    text("@phone", phone, 30);
    text("@faxno", faxno, 30);
    text("@account", account, 30);
    text("@ctc_sale", ctc_sale, 30);
    text("@invno", invno, 30);
    text("@invtitle", invtitle, 60);
    text("@invaddr", invaddr, 60);
    text("@BILL_CYCLE", bill_cycle, 10);
    text("@ctc_acc", ctc_acc, 20);
    text("@enaddr2", enaddr2, 30);
    decimal("@payterm", payterm, 9, 0);
    // Goes through value() with a QVariant, as @n1 does, because it may be NULL; payterm and
    // balance are plain decimals that start at 0.
    value(sig::decimal(QStringLiteral("@DISCNT"), 9, 0), discnt);
    boolean("@quotype", quotype);
    decimal("@balance", balance, 9, 0);
    datetime("@SUSP_DATE", susp_date);
    boolean("@isagent", isagent);
    datetime("@agree_date", agree_date);
    text("@remark", remark, 60);
    text("@remark1", remark1, 20);
    text("@operator", operator_, 20);
    text("@dayofweek", dayofweek, 20);
    text("@redytime", redytime, 11);
    text("@paydate", paydate, 14);
    boolean("@isinvoice", isinvoice);
    unused(sig::text(QStringLiteral("@c1"), 50));
    text("@c2", c2, 50);
    unused(sig::text(QStringLiteral("@c3"), 50));
    unused(sig::text(QStringLiteral("@c4"), 50));
    unused(sig::text(QStringLiteral("@c5"), 50));
    value(sig::decimal(QStringLiteral("@n1"), 9, 2), n1);
    unused(sig::decimal(QStringLiteral("@n2"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n3"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n4"), 9, 2));
    boolean("@b1", b1);
    unused(sig::boolean(QStringLiteral("@b2")));
}

// Trims the customer's texts, so " A01 " goes out as "A01", except dayofweek, redytime and
// paydate, which are copied as they are. A convert's clno_temp is not set here.
void Tinsertcust::take(const custfile::Customer& c, const QString& network, const QString& userid)
{
    addorupdate = true;
    clno = c.clno.trimmed();
    cname = c.cname.trimmed();
    chname = c.chname.trimmed();
    ename1 = c.ename1.trimmed();
    caddr = c.caddr.trimmed();
    enaddr1 = c.enaddr1.trimmed();
    sector = c.sector.trimmed();
    loc_code = c.loc_code.trimmed();
    city = c.city.trimmed();
    state = c.state.trimmed();
    country = c.country.trimmed();
    email = c.email.trimmed();
    post_dist = c.post_dist.trimmed();
    phone = c.phone.trimmed();
    faxno = c.faxno.trimmed();
    account = c.account.trimmed();
    ctc_sale = c.ctc_sale.trimmed();
    invno = c.invno.trimmed();
    invtitle = c.invtitle.trimmed();
    invaddr = c.invaddr.trimmed();
    bill_cycle = c.bill_cycle.trimmed();
    ctc_acc = c.ctc_acc.trimmed();
    enaddr2 = c.enaddr2.trimmed();
    payterm = c.payterm;
    // An unset quote file is sent as NULL, not 0; discnt_out is treated the same way for n1.
    discnt = c.discnt ? c.discnt->to_variant() : QVariant();
    quotype = c.quotype;
    balance = c.balance;
    susp_date = c.susp_date;
    isagent = c.isagent;
    agree_date = c.agree_date;
    remark = c.remark.trimmed();
    // Some values travel under general parameter names: the network as @remark1, the pickup area
    // as @c2, the delivery quote file as @n1 and the public customer mark as @b1.
    remark1 = network;
    operator_ = userid;
    // The positions of the weekly days are blanks as well as digits.
    dayofweek = c.dayofweek;
    redytime = c.redytime;
    paydate = c.paydate;
    isinvoice = c.isinvoice;
    c2 = c.pickuparea.trimmed();
    n1 = c.discnt_out ? c.discnt_out->to_variant() : QVariant();
    b1 = c.iscommon;
}

std::optional<int> Tinsertcust::run(DbError* error)
{
    // An empty optional keeps a failed call apart from return value 0, which means stored.
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

Tcust_convert::Tcust_convert(ServerLink* link) : Tinsertcust(QStringLiteral("st_kestrova_cust_convert;1"), link)
{
    // Added after the base constructor has declared the shared list, so @clno_temp comes last, as
    // the procedure expects.
    text("@clno_temp", clno_temp, 20);
}

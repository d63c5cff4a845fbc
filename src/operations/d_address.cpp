/*
 * Binds the fields of two server calls to their procedure parameters. Taddress keeps a generic
 * list whose values are reached by parameter name, while Taddress_quote uses typed members and
 * turns the return value into an Answer. Its caller fills the inputs, calls price and reads charge
 * only after priced.
 */
#include "d_address.h"

Taddress::Taddress(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_address20051221;1"), link)
{
    const QList<ProcParam> params{
        sig::text("@jobno", 20),         sig::text("@mani_id", 25),       sig::text("@dest", 10),
        sig::text("@enaddr2", 20),       sig::text("@tran_code", 30),     sig::text("@tran_name", 40),
        sig::integer("@pcs"),            sig::decimal("@weig", 9, 2),     sig::text("@cc", 3),
        sig::text("@cur", 10),           sig::decimal("@cc_charge", 9, 2), sig::decimal("@cod_charge", 9, 2),
        sig::boolean("@type"),           sig::text("@connote", 2000),     sig::text("@product", 10),
        sig::text("@traffic", 20),       sig::text("@remark", 60),        sig::text("@manino", 25),
        sig::text("@loc_code", 10),      sig::text("@loc_name", 30),      sig::text("@nextcode", 10),
        sig::text("@nextname", 20),      sig::boolean("@isagent"),        sig::text("@custno", 10),
        sig::text("@shipp1", 40),        sig::text("@ctrno", 10),         sig::text("@ctrname", 30),
        sig::text("@operator", 10),      sig::text("@stat_name", 50),     sig::text("@stat_name_df", 50),
        sig::datetime("@date"),          sig::text("@date_ctrno", 10),    sig::datetime("@datem"),
        sig::text("@enaddr1", 10),       sig::boolean("@isvalidshipment"), sig::boolean("@isshipment"),
        sig::boolean("@isaddresspod"),   sig::boolean("@isaddressmani"),  sig::text("@bagno", 20),
        sig::boolean("@MUTLIATED"),      sig::text("@value", 20),         sig::integer("@deliordest"),
        sig::text("@made", 20),
    };
    // names_ and fields_ grow together, so a name's index is also its value's index. The field is
    // registered by reference after it has been created; a deque keeps references to its elements
    // valid while more are added at the end, which a vector would not.
    for (const ProcParam& p : params) {
        names_ << p.name.mid(1);
        fields_.emplace_back();
        value(p, fields_.back());
    }
}

QVariant* Taddress::field(const QString& name)
{
    // Names are stored without the "@", so a lookup that includes it finds nothing and gives
    // nullptr. The pointer leads to the registered field itself: writing through it sets what the
    // next call sends.
    const qsizetype i = names_.indexOf(name, Qt::CaseInsensitive);
    return i < 0 ? nullptr : &fields_[size_t(i)];
}

Taddress_quote::Taddress_quote(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_address_quote20051228;1"), link)
{
    text("@jobno", jobno, 20);
    decimal("@weig", weig, 9, 2);
    text("@dest", dest, 10);
    text("@product", product, 10);
    text("@clno", clno, 10);
    // Never given by the receiving.
    unused(sig::text("@hub", 10));
    // A request never carries the answer of the one before.
    decimal("@charge", charge, 18, 2, ParamDirection::InputOutput).sent_empty();
}

int Taddress_quote::price(DbError* error)
{
    if (!call(error))
        return failed;
    // Return codes and Answer values are not the same numbers: a return of 0 takes the default
    // branch and becomes priced (3), while Answer 0 means the call failed. Codes other than 1 and
    // 2 also count as priced. take_answers is skipped when a price is missing, so charge is no
    // result then.
    switch (last_return_value()) {
    case 1:
        return no_station_price;
    case 2:
        return no_dest_price;
    default:
        take_answers();
        return priced;
    }
}

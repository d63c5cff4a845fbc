/*
 * Sends one local waybill with fields that are looked up by name instead of being separate
 * members. The constructor fills names_ and fields_ from a single parameter table, so one index
 * serves both. A caller writes values through field and then calls send, which hands back the
 * procedure's return value unchanged.
 */
#include "d_insertsimp_mani.h"

Tinsertsimp_mani::Tinsertsimp_mani(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_insertsimp_mani20070108;1"), link)
{
    // Adding an entry here creates its name, its field and its binding together; nothing else in
    // the class has to list it.
    const QList<ProcParam> params{
        sig::text("@mani_id", 25),       sig::text("@manino", 30),        sig::text("@hub", 10),
        sig::datetime("@datem"),         sig::text("@jobno", 20),         sig::text("@refno", 20),
        sig::datetime("@date"),          sig::text("@bagno", 90),         sig::text("@clno", 20),
        sig::text("@sdname", 50),        sig::text("@shipp", 100),        sig::text("@shipp1", 60),
        sig::text("@unifyno", 50),       sig::text("@consin", 90),        sig::text("@cnaddr", 150),
        sig::text("@enaddr2", 30),       sig::text("@recountry", 30),     sig::text("@tel", 100),
        sig::text("@consinee", 100),     sig::text("@dest", 20),          sig::text("@product", 10),
        sig::text("@prodno", 10),        sig::text("@descr", 60),         sig::decimal("@pcs", 18, 0),
        sig::decimal("@weig", 18, 3),    sig::decimal("@actual", 18, 3),  sig::text("@cc", 10),
        sig::text("@cur", 10),           sig::decimal("@cc_charge", 18, 2), sig::decimal("@charge", 18, 2),
        sig::decimal("@cost", 18, 2),    sig::text("@remark", 200),       sig::text("@loc_code", 20),
        sig::text("@operator", 20),      sig::text("@made", 30),          sig::text("@value", 30),
        sig::boolean("@nots"),           sig::boolean("@mutliated"),      sig::decimal("@otherfee", 18, 2),
        sig::boolean("@iskm"),           sig::text("@custno", 20),        sig::text("@deli_code", 20),
        sig::text("@deli_name", 30),     sig::datetime("@deli_date"),     sig::text("@tran_code", 30),
        sig::text("@tran_name", 40),     sig::text("@stat_stat", 10),     sig::text("@status", 60),
        sig::text("@stat_code", 10),     sig::datetime("@stat_date"),     sig::text("@ctrno1", 10),
        sig::datetime("@checkdate"),     sig::decimal("@loc_cost", 18, 2), sig::datetime("@check_finance_date"),
        sig::text("@finance", 20),       sig::decimal("@charge_ca", 18, 2), sig::decimal("@charge_cc", 18, 2),
        sig::decimal("@charge_pp", 18, 2), sig::decimal("@charge_dp", 18, 2), sig::text("@sdaddr1", 100),
        sig::text("@kinds", 20),         sig::decimal("@cod_charge", 18, 2),
    };
    for (const ProcParam& p : params) {
        // Dropping the "@" lets a local column name match directly: "@mani_id" is stored as
        // "mani_id".
        names_ << p.name.mid(1);
        // The binding refers to this element, which is filled only later. A deque keeps references
        // to its elements valid when it grows at the end; a vector could move them and leave
        // earlier bindings dangling.
        fields_.emplace_back();
        value(p, fields_.back());
    }
}

QVariant* Tinsertsimp_mani::field(const QString& name)
{
    // An unknown name gives -1 and so nullptr, which the caller must check. A pointer that is
    // returned stays good for the object's life, since fields_ does not grow after construction.
    const qsizetype i = names_.indexOf(name, Qt::CaseInsensitive);
    return i < 0 ? nullptr : &fields_[size_t(i)];
}

std::optional<int> Tinsertsimp_mani::send(DbError* error)
{
    // The empty optional keeps a failed call apart from 0, which means stored.
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

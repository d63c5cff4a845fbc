/*
 * Sends one consignee to the server and turns its answer into a result text. The caller fills the
 * public fields, then add_consignee() makes the call and reports a failure or refusal.
 */
#include "d_insertcosin.h"

#include "seam.h"

Tinsertcosin::Tinsertcosin() : DataClass(QStringLiteral("st_kestrova_insertcosin20060118;1"))
{
    boolean("@addorupdate", addorupdate);
    text("@clno", clno, 20);
    text("@consin", consin, 60);
    text("@enconsin1", enconsin1, 60);
    text("@cnaddr", cnaddr, 60);
    // This parameter has no field behind it; it is declared so that the procedure's list stays
    // complete.
    unused(sig::text(QStringLiteral("@enaddr2"), 30));
    text("@enaddr3", enaddr3, 60);
    text("@city", city, 30);
    text("@state", state, 30);
    text("@tel", tel, 30);
    text("@consinee", consinee, 30);
    text("@unifyno", unifyno, 30);
    unused(sig::decimal(QStringLiteral("@no"), 9, 0));
    text("@c1", c1, 50);
    unused(sig::text(QStringLiteral("@c2"), 50));
    unused(sig::text(QStringLiteral("@c3"), 50));
    unused(sig::decimal(QStringLiteral("@n1"), 9, 2));
    unused(sig::decimal(QStringLiteral("@n2"), 9, 2));
    add_refusal(1, receiver_exists, text_receiver_exists);
    add_refusal(2, no_customer, text_no_customer);
}

QString Tinsertcosin::add_consignee(QObject* window)
{
    // Whatever failed - the preparation, the link, the server - the dialog
    // says one thing and keeps what was typed.
    DbError error;
    if (!call(&error)) {
        seam::error(window, text_add_failed);
        return QString();
    }
    // The return value is looked at only once the call has succeeded. Return value 1 gives "2";
    // without a window the second argument is false, so no warning is asked for.
    if (const std::optional<QString> refused = refusal(window, window != nullptr))
        return *refused;
    return saved;
}

/*
 * Looks up a consignee through one procedure whose parameters are tied to the object's fields in
 * the constructor. The caller sets the inputs, calls find_consignee and, on "1", reads the answers
 * from the same object.
 */
#include "d_getunifyno.h"

Tgetunifyno::Tgetunifyno(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_getunifyno20060117;1"), link)
{
    using D = ParamDirection;
    text("@clno", clno, 20);
    text("@tel", tel, 30);
    boolean("@iskestnet", iskestnet);
    boolean("@isclno", isclno);
    // A lookup never carries the answer of the one before.
    text("@consinee", consinee, 30, D::InputOutput).sent_empty();
    text("@unifyno", unifyno, 30, D::InputOutput).sent_empty();
    text("@consin", consin, 60, D::InputOutput).sent_empty();
    text("@cnaddr", cnaddr, 60, D::InputOutput).sent_empty();
    text("@state", state, 30, D::InputOutput).sent_empty();
    text("@enconsin1", enconsin1, 60, D::InputOutput).sent_empty();
    text("@city", city, 30, D::InputOutput).sent_empty();
    text("@enaddr3", enaddr3, 60, D::InputOutput).sent_empty();
}

QString Tgetunifyno::find_consignee()
{
    DbError error;
    if (!call(&error))
        return error.text;
    take_answers();
    // The procedure returns 1 for not found, which becomes "2"; another value, such as 0, becomes
    // "1".
    return last_return_value() == 1 ? QStringLiteral("2") : QStringLiteral("1");
}

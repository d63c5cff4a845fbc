/*
 * Runs a call whose single date-time goes out and, on success, is copied back into currdate.
 */
#include "d_linkserver.h"

Tlinkserver::Tlinkserver(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_linkserver20051110;1"), link)
{
    datetime("@currdate", currdate, ParamDirection::InputOutput);
}

bool Tlinkserver::check(DbError* error)
{
    if (!call(error))
        return false;
    take_answers();
    return true;
}

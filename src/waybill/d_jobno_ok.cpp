#include "d_jobno_ok.h"

Tjobno_ok::Tjobno_ok(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_jobno_ok;1"), link)
{
    text("@recountry", recountry, 20);
    // A week of one checker's waybills, one number a line.
    text("@jobnos", jobnos, 1 << 20);
}

int Tjobno_ok::submit(DbError* error)
{
    if (!call(error))
        return failed;
    return last_return_value() == 1 ? already_submitted : submitted;
}

#include "d_getuser.h"

#include "storedproc.h"

Tgetuser::Tgetuser(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_getuser20060414;1"), link, 1)
{
    text("@userid", userid, 30);
    text("@passwd", passwd, scrambled_password_size);
    unused_spares(4, 3);
}

std::optional<RowSet> Tgetuser::fetch(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    // The answer is the row, or its absence; the return value says nothing.
    RowSet rows = result();
    proc->close();
    return rows;
}

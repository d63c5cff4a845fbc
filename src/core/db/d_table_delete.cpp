/*
 * Packs the details of a requested delete into one procedure call and returns the answer code.
 */
#include "d_table_delete.h"

#include "d_getuser.h"

Ttable_delete::Ttable_delete(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_table_delete20060401;1"), link)
{
    boolean("@isok", isok);
    text("@passwd", passwd, scrambled_password_size);
    text("@jobno", jobno, 30);
    text("@name", name, 30);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
    text("@network", network, 20);
    text("@tablename", tablename, 20);
    text("@memo", memo, 50);
    // Five texts and four decimals complete the parameter list; no field feeds them.
    unused_spares(5, 4);
}

std::optional<int> Ttable_delete::run(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

/*
 * Ties a destination's fields to the stored procedure that saves it and to the columns of the
 * list. The inherited save() sends them, matches the return value against the refusals registered
 * here and mirrors an accepted save into the list.
 */
#include "d_insertdest.h"

#include "procsignature.h"

Tinsertdest::Tinsertdest(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_insertdest20060518;1"), link)
{
    // The true marks ename as the key column. operator and loc_code name no column, so they are
    // sent but not mirrored.
    text("@ename", ename, 30).column(QStringLiteral("ename"), true);
    text("@cname", cname, 30).column(QStringLiteral("cname"));
    text("@chname", chname, 30).column(QStringLiteral("chname"));
    text("@country", country, 30).column(QStringLiteral("country"));
    text("@state", state, 30).column(QStringLiteral("state"));
    text("@tel", tel, 30).column(QStringLiteral("tel"));
    text("@stat", stat, 30).column(QStringLiteral("stat"));
    text("@zip", zip, 30).column(QStringLiteral("zip"));
    text("@area", area, 30).column(QStringLiteral("area"));
    text("@zone", zone, 30).column(QStringLiteral("zone"));
    text("@operator", operator_, 20);
    text("@loc_code", loc_code, 20);
    // The operation sits between @loc_code and @c1 here, not at the front of the list.
    operation_param();
    text("@c1", areacode, 50).column(QStringLiteral("areacode"));
    for (const char* spare : {"@c2", "@c3", "@c4", "@c5"})
        unused(sig::text(QString::fromLatin1(spare), 50));
    for (const char* spare : {"@n1", "@n2", "@n3", "@n4"})
        unused(sig::decimal(QString::fromLatin1(spare), 9, 2));

    add_refusal(answer_code_taken, code_taken, text_code_taken);
    add_refusal(answer_name_taken, name_taken, text_name_taken);
    add_refusal(answer_no_station, no_station, text_no_station);
    add_refusal(answer_no_area, no_area, text_no_area);
    // Three answers share the result in_use and differ only in the warning: 4, 6 and 7 each give
    // another reason why the delete was refused.
    add_refusal(answer_station_stands_there, in_use, text_station_stands_there);
    add_refusal(answer_in_zone, in_use, text_in_zone);
    add_refusal(answer_has_waybills, in_use, text_has_waybills);
    add_refusal(answer_gone, gone);
    set_failure_texts(text_save_failed, text_delete_failed);
    // The table keeps no time of change.
    set_stamp_column(QString());
}

QString Tinsertdest::list_sql()
{
    return QStringLiteral("SELECT d.* FROM dest d ORDER BY d.ename");
}

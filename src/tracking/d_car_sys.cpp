/*
 * Ties each field of the trip-cost record to a parameter of the stored procedure and, for most, to
 * the list column that mirrors it. All of this happens once in the constructor; afterwards a
 * caller fills the fields and saves with an operation code.
 */
#include "d_car_sys.h"

Tcar_sys::Tcar_sys() : DataClass(QStringLiteral("st_kestrova_carmanage20060815new;1"))
{
    // The sizes and scales are those of the carmanage table; a longer text is
    // cut to them.
    operation_param("@adoorupdate");
    // Goes both ways because the server answers here with the new record's id or, for
    // code_collect, the number of records collected.
    integer("@id", id, ParamDirection::InputOutput).column(QStringLiteral("id"), true);
    text("@licensep", licensep, 20).column(QStringLiteral("licensep"));
    text("@path", path, 50).column(QStringLiteral("path"));
    datetime("@starttime", starttime).column(QStringLiteral("starttime"));
    datetime("@endtime", endtime).column(QStringLiteral("endtime"));
    // Twelve digits in all with two after the point, so the largest amount is 9999999999.99.
    decimal("@start", start, 12, 2).column(QStringLiteral("start"));
    decimal("@ending", ending, 12, 2).column(QStringLiteral("ending"));
    decimal("@mileage", mileage, 12, 2).column(QStringLiteral("mileage"));
    datetime("@date", date).column(QStringLiteral("date"));
    // Litres and unit prices are narrower than the charges: ten digits with two decimals, at most
    // 99999999.99.
    decimal("@litre", litre, 10, 2).column(QStringLiteral("litre"));
    decimal("@uprice", uprice, 10, 2).column(QStringLiteral("uprice"));
    decimal("@oil_charge", oil_charge, 12, 2).column(QStringLiteral("oil_charge"));
    decimal("@o_litre", o_litre, 10, 2).column(QStringLiteral("o_litre"));
    decimal("@o_uprice", o_uprice, 10, 2).column(QStringLiteral("o_uprice"));
    decimal("@o_oil_charge", o_oil_charge, 12, 2).column(QStringLiteral("o_oil_charge"));
    decimal("@bridge_charge", bridge_charge, 12, 2).column(QStringLiteral("bridge_charge"));
    decimal("@o_bridge_charge", o_bridge_charge, 12, 2).column(QStringLiteral("o_bridge_charge"));
    decimal("@parking_charge", parking_charge, 12, 2).column(QStringLiteral("parking_charge"));
    decimal("@maintenance", maintenance, 12, 2).column(QStringLiteral("maintenance"));
    decimal("@parts", parts, 12, 2).column(QStringLiteral("parts"));
    decimal("@man_hour", man_hour, 12, 2).column(QStringLiteral("man_hour"));
    text("@putmanno", putmanno, 10).column(QStringLiteral("putmanno"));
    text("@sector", sector, 30).column(QStringLiteral("sector"));
    text("@putmanid", putmanid, 10).column(QStringLiteral("putmanid"));
    text("@putman", putman, 30).column(QStringLiteral("putman"));
    decimal("@other_charge", other_charge, 12, 2).column(QStringLiteral("other_charge"));
    // The column is spelled differently from the parameter and must stay so to match the list. The
    // member ends in an underscore because operator is a C++ keyword.
    text("@operator", operator_, 20).column(QStringLiteral("operater"));
    // The record keeps its own station on a change: the list row's station
    // is written by the caller on add only.
    text("@loc_code", loc_code, 10);
    // Like the station above, this is sent to the server but tied to no list column.
    text("@network", network, 20);
    text("@remark", remark, 100).column(QStringLiteral("remark"));
    set_stamp_column(QStringLiteral("optime"));

    // The server's refusal numbers are one lower than the texts save() answers: 1 becomes "2" and
    // 2 becomes "3", because "1" already means done.
    add_refusal(1, result_gone);
    add_refusal(2, result_not_own);
}

/*
 * Builds the SELECT texts of the courier, pickup area and area lists with their bound values;
 * nothing is run here.
 */
#include "courier_queries.h"

namespace couriers {

ListQuery list_query(int scope, const QString& station_code)
{
    const QString select = QStringLiteral("SELECT s.* FROM sector s");
    switch (scope) {
    case scope_station:
        return {select + QStringLiteral(" WHERE upper(s.loc_code) = upper(?) ORDER BY s.member"),
                {station_code.trimmed()}};
    case scope_none:
        return {select + QStringLiteral(" WHERE s.member IS NULL"), {}};
    // scope_all lands here, and so does a number outside the enum, which therefore reads the whole
    // table.
    default:
        return {select + QStringLiteral(" ORDER BY s.member"), {}};
    }
}

QString pickup_area_sql()
{
    return QStringLiteral("SELECT p.* FROM pickuparea p ORDER BY p.pickupareano");
}

}  // namespace couriers

namespace areas {

QString list_sql()
{
    return QStringLiteral("SELECT a.* FROM area a ORDER BY a.areano");
}

}  // namespace areas

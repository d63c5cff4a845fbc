/*
 * Builds the statements as text with placeholders and puts the values beside them, in the order of
 * the question marks, for the caller to bind.
 */
#include "pickuparea_queries.h"

namespace pickupareas {

namespace {

const QString area_select = QStringLiteral(
    "SELECT p.pickupareano, p.pickupareaname, p.dateend, p.loc_code, p.pickupareaaddress, p.remark, "
    "p.updatedate, p.operator FROM pickuparea p");

}  // namespace

Query area_list(bool all, const QString& station_code)
{
    // The station code is ignored here, and the value list stays empty because the statement has
    // no placeholder.
    if (all)
        return {area_select + QStringLiteral(" ORDER BY p.pickupareano"), {}};
    return {area_select + QStringLiteral(" WHERE upper(p.loc_code) = upper(?) ORDER BY p.pickupareano"),
            {station_code.trimmed()}};
}

Query no_area()
{
    return {area_select + QStringLiteral(" WHERE p.pickupareano = ?"), {QString()}};
}

Query area_customers(const QString& area_code)
{
    // The area code is bound as given: case is evened out on both sides, but blanks around it are
    // not trimmed as area_list does.
    return {QStringLiteral("SELECT c.dayofweek, c.redytime, c.remark5, c.clno, c.chname, c.pickuparea FROM cust c "
                           "WHERE upper(c.pickuparea) = upper(?) ORDER BY c.clno"),
            {area_code}};
}

Query area_couriers(const QString& area_code)
{
    return {QStringLiteral("SELECT s.pickuparea, s.member, s.name, s.phone, s.recetype FROM sector s "
                           "WHERE upper(s.pickuparea) = upper(?) ORDER BY s.member"),
            {area_code}};
}

}  // namespace pickupareas

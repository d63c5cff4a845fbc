/*
 * Supplies the SQL and the matching column names for a customer's places and notes. Each query
 * returns its statement with the customer code as the single bound value. The column lists name
 * the selected fields in the same order, so a list and its statement must change together.
 */
#include "custplace_queries.h"

namespace custplaces {

const QStringList& place_columns()
{
    static const QStringList columns{"clno",    "chname", "phone", "ctc_sale",       "caddr",    "city",
                                     "state",   "country", "zip",  "updatedatetime", "operator", "id"};
    return columns;
}

ListQuery places_query(const QString& clno)
{
    // custch_place is on (upper(clno), upper(chname)): the same expression
    // lets the server read one customer's places from it.
    return {QStringLiteral("SELECT c.clno, c.chname, c.phone, c.ctc_sale, c.caddr, c.city, c.state, c.country, "
                           "c.zip, c.updatedatetime, c.operator, c.id FROM custch c "
                           "WHERE upper(c.clno) = upper(?) ORDER BY c.id"),
            {clno}};
}

const QStringList& note_columns()
{
    static const QStringList columns{"id", "clno", "datem", "information", "remark", "operator", "update_date"};
    return columns;
}

ListQuery notes_query(const QString& clno)
{
    // Notes sharing one datem fall back on id, so their order stays the same on each read.
    return {QStringLiteral("SELECT i.id, i.clno, i.datem, i.information, i.remark, i.operator, i.update_date "
                           "FROM cust_info i WHERE upper(i.clno) = upper(?) ORDER BY i.datem, i.id"),
            {clno}};
}

}  // namespace custplaces

/*
 * Builds the vehicle windows' queries, opens them into a record set, and describes the
 * route-saving procedure. The two query functions only return text with its values; open() is the
 * step that reaches the server and reports failure. Tcarpath ties its fields to the procedure's
 * parameters and the procedure's refusal codes to result texts.
 */
#include "vehicles.h"

#include "datamodule1.h"
#include "dberror.h"
#include "linkstate.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

namespace vehicles {

Query routes_query(const QString& station_code)
{
    return {QStringLiteral("SELECT c.id, c.pathno, c.pathname, c.licensep, c.loc_code, c.remark FROM carpath c "
                           "WHERE upper(c.loc_code) = upper(?) ORDER BY c.pathno, c.id"),
            {station_code.trimmed()}};
}

Query search_query(const Search& search)
{
    Query q;
    // Each cost goes through coalesce because one NULL would make the whole sum NULL: 100 for oil,
    // NULL for the bridge and 20 for parking give 120. BETWEEN includes both ends of the period.
    q.sql = QStringLiteral(
        "SELECT c.id, c.licensep, c.path, c.\"date\", c.starttime, c.endtime, c.sector, c.putmanno, c.putman, "
        "c.putmanid, c.getpcs, c.delipcs, c.start, c.ending, c.mileage, c.litre, c.uprice, c.oil_charge, "
        "c.o_litre, c.o_uprice, c.o_oil_charge, c.sum_oil_charge, c.bridge_charge, c.o_bridge_charge, "
        "c.sum_bridge_charge, c.parking_charge, c.maintenance, c.parts, c.man_hour, c.mend_charge, "
        "c.other_charge, c.loc_code, c.network, c.operater, c.optime, c.remark, "
        "coalesce(c.sum_oil_charge, 0) + coalesce(c.sum_bridge_charge, 0) + coalesce(c.parking_charge, 0) "
        "+ coalesce(c.mend_charge, 0) + coalesce(c.other_charge, 0) AS sumt "
        "FROM carmanage c WHERE c.\"date\" BETWEEN ? AND ?");
    q.values = {search.start, search.end};
    // Adds the condition and its value together, so values stay in step with the question marks
    // after start and end. The column name goes into the text unbound and must stay a literal; a
    // blank value adds nothing.
    const auto equal = [&q](const char* column, const QString& value) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return;
        q.sql += QStringLiteral(" AND upper(c.%1) = upper(?)").arg(QLatin1String(column));
        q.values << v;
    };
    equal("loc_code", search.station_code);
    equal("licensep", search.plate);
    equal("putman", search.putman);
    equal("path", search.path);
    // Must follow the optional filters, which extend the WHERE clause; id settles the order within
    // equal dates.
    q.sql += QStringLiteral(" ORDER BY c.\"date\", c.id");
    return q;
}

bool open(QObject* window, RecordSet* into, const Query& query, const QString& failure_text)
{
    into->close();
    // Preset so that a missing link takes the same failure path as a failed query; it is cleared
    // once a link is found.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ServerLink* link = TDataModule1::server_link()) {
        error = DbError();
        const QSqlDatabase db = link->database(&error);
        // The query runs only if getting the database set no error.
        if (!error.is_error() && into->open_query(db, query.sql, query.values, &error))
            return true;
    }
    // The error box appears only when handle_db_error() returns true and the caller gave a text.
    if (handle_db_error(window, error.text) && !failure_text.isEmpty())
        seam::error(window, failure_text);
    return false;
}

}  // namespace vehicles

Tcarpath::Tcarpath() : DataClass(QStringLiteral("kestrova_carpath_save"))
{
    operation_param("@operation");
    // InputOutput lets the procedure hand an id back, as when a route is added.
    integer("@id", id, ParamDirection::InputOutput).column(QStringLiteral("id"), true);
    text("@pathno", pathno, 20).column(QStringLiteral("pathno"));
    text("@pathname", pathname, 50).column(QStringLiteral("pathname"));
    text("@licensep", licensep, 20).column(QStringLiteral("licensep"));
    text("@loc_code", loc_code, 10).column(QStringLiteral("loc_code"));
    text("@remark", remark, 100).column(QStringLiteral("remark"));
    // Names the acting user to the procedure and, unlike the parameters above, is tied to no
    // column.
    text("@operator", operator_, 20);
    set_stamp_column(QString());

    // Each result text is one above its code: refusal 3 becomes result_exists, "4". Compare with
    // the constants, not the raw code.
    add_refusal(1, result_gone);
    add_refusal(2, result_not_own);
    add_refusal(3, result_exists);
    add_refusal(4, result_no_station);
}

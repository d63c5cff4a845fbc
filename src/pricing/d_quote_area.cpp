/*
 * Reads and saves the three levels of pricing zones: schemes, their areas and the destinations of
 * an area. The query functions only build SQL text with its bound values; open_list() runs one of
 * them into the level's list. The three record classes differ just in their procedure, parameters
 * and refusals, while ZoneLevel holds the link and the list that reading and saving share. A list
 * has to be open before a save can be mirrored into it.
 */
#include "d_quote_area.h"

#include "datamodule1.h"
#include "dberror.h"
#include "recordset.h"
#include "serverlink.h"

namespace pricing_zones {

ListQuery schemes_of_station(const QString& loc_code)
{
    return {QStringLiteral("SELECT q.* FROM quote_area q WHERE upper(q.loc_code) = upper(?) ORDER BY q.quoteno"),
            {loc_code.trimmed()}};
}

ListQuery areas_of_scheme(const QString& scheme)
{
    return {QStringLiteral("SELECT h.* FROM hub_area h WHERE upper(h.hub) = upper(?) ORDER BY h.area"),
            {scheme.trimmed()}};
}

ListQuery destinations_of_area(const QString& scheme, const QString& area)
{
    // An area code counts within its scheme, so both are compared. The values must stand in the
    // order of the question marks: scheme, then area.
    return {QStringLiteral("SELECT a.* FROM area_dest a WHERE upper(a.hub) = upper(?) AND upper(a.area) = upper(?) "
                           "ORDER BY a.ename"),
            {scheme.trimmed(), area.trimmed()}};
}

ListQuery unzoned_destinations(const QString& scheme)
{
    // The subquery looks at the given scheme only: a destination that sits in an area of another
    // scheme is still listed here.
    return {QStringLiteral("SELECT d.ename AS stano, d.cname AS station, d.state FROM dest d "
                           "WHERE NOT EXISTS (SELECT 1 FROM area_dest a "
                           "WHERE upper(a.hub) = upper(?) AND upper(a.ename) = upper(d.ename)) "
                           "ORDER BY d.ename"),
            {scheme.trimmed()}};
}

}  // namespace pricing_zones

namespace {

// The SELECT-text parameter: part of every call, always empty.
ProcParam select_text()
{
    return sig::text(QStringLiteral("@sqlstr"), 8000);
}

}  // namespace

// own_list_ is declared before list_ and so is built first; list_ can then take its pointer.
// Swapping the two members would leave list_ with an unset pointer.
ZoneLevel::ZoneLevel(const QString& procedure, ServerLink* link)
    : DataClass(procedure, link), link_(link), own_list_(std::make_unique<RecordSet>()), list_(own_list_.get())
{
    // Nothing of these tables carries a change date.
    set_stamp_column(QString());
}

// Defined here because the header only declares RecordSet, and the unique_ptr needs the full type
// to delete it.
ZoneLevel::~ZoneLevel() = default;

void ZoneLevel::use_list(RecordSet* list)
{
    // Null switches back to the class's own list. A list handed in must outlive its use here, as
    // only the pointer is kept.
    list_ = list ? list : own_list_.get();
}

QString ZoneLevel::prepare_proc(ServerLink& link)
{
    // Kept before the procedure is prepared, so later reads use this link whatever the preparation
    // answers.
    link_ = &link;
    return DataClass::prepare_proc(link);
}

QString ZoneLevel::open_list(const pricing_zones::ListQuery& query)
{
    // Closed before anything can fail, so a missing link or database leaves no rows of the
    // previous query behind.
    list_->close();
    // A link given to the constructor or to prepare_proc() wins; the data module's is asked for at
    // each read otherwise.
    ServerLink* link = link_ ? link_ : TDataModule1::server_link();
    if (!link)
        return QStringLiteral("沒有服務器連接");
    DbError error;
    const QSqlDatabase db = link->database(&error);
    if (error.is_error())
        return error.text;
    if (!list_->open_query(db, query.sql, query.values, &error)) {
        list_->close();
        // A failed read without a text of its own still has to answer something, as callers
        // compare the result with "1".
        return error.text.isEmpty() ? QStringLiteral("error") : error.text;
    }
    return QStringLiteral("1");
}

QString ZoneLevel::save(int operation)
{
    // A fourth operation is an add, for the server and the list alike.
    return DataClass::save(operation == 4 ? int(op_add) : operation, list_);
}

Tquote_area::Tquote_area(ServerLink* link)
    : ZoneLevel(QStringLiteral("st_kestrova_insertquote_area20060810;1"), link)
{
    // Sizes are those of the quote_area table: a longer text is cut to them.
    operation_param("@addorupdate");
    text("@quoteno", quoteno, 20).column(QStringLiteral("quoteno"), true);
    text("@quotename", quotename, 30).column(QStringLiteral("quotename"));
    // In this table the user is kept in column userid, whereas hub_area names it operator.
    text("@operator", operator_, 20).column(QStringLiteral("userid"));
    text("@loc_code", loc_code, 20).column(QStringLiteral("loc_code"));
    text("@remark", remark, 60).column(QStringLiteral("remark"));
    unused(select_text());
    unused(sig::text(QStringLiteral("@c1"), 50));
    unused(sig::text(QStringLiteral("@c2"), 50));
    add_refusal(1, result_code_exists);
    add_refusal(2, result_name_exists);
}

Thub_area::Thub_area(ServerLink* link) : ZoneLevel(QStringLiteral("st_kestrova_inserthub_area20060729;1"), link)
{
    text("@operator", operator_, 20).column(QStringLiteral("operator"));
    operation_param("@addorupdate");
    text("@hub", hub, 20).column(QStringLiteral("hub"), true);
    text("@area", area, 20).column(QStringLiteral("area"), true);
    text("@areaname", areaname, 30).column(QStringLiteral("areaname"));
    // Goes to the server only; it has no column in the list.
    text("@loc_code", loc_code, 20);
    unused(select_text());
    add_refusal(1, result_code_exists);
    add_refusal(2, result_name_exists);
}

Tarea_dest::Tarea_dest(ServerLink* link) : ZoneLevel(QStringLiteral("st_kestrova_insertarea_dest20060729;1"), link)
{
    text("@operator", operator_, 20);
    operation_param("@addorupdate");
    text("@hub", hub, 20).column(QStringLiteral("hub"), true);
    text("@area", area, 20).column(QStringLiteral("area"), true);
    text("@ename", ename, 20).column(QStringLiteral("ename"), true);
    // A change mirrors nothing: every column is a key.
    text("@cname", cname, 30).column(QStringLiteral("cname"), true);
    text("@loc_code", loc_code, 20);
    unused(select_text());
    // The only refusal of this level: a return of 1 is answered as "2".
    add_refusal(1, result_duplicate);
}

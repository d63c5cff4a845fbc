/*
 * Saves one price row of a quote file through a stored procedure and keeps the caller's list in
 * step without rereading it. The constructor ties each parameter to a field and, where the list
 * shows it, to a column. save() leaves adds, changes and deletes to the base class and appends the
 * new row itself after a copy.
 */
#include "d_quote_addquote.h"

#include "recordset.h"
#include "recordsettools.h"

Tquote_addquote::Tquote_addquote() : DataClass(QStringLiteral("st_kestrova_by_quote_insertquote20061027  ;1"))
{
    // Sizes and scales of the quote table: a longer text is cut to them. The
    // id is the server's: a mirrored add has none until the list reloads.
    operation_param("@addorupdate");
    integer("@id", id);
    integer("@quoteno", quoteno).column(QStringLiteral("quoteno"));
    text("@clno", clno, 20).column(QStringLiteral("clno"));
    text("@type", type, 10).column(QStringLiteral("type"));
    text("@dest", dest, 20).column(QStringLiteral("dest"));
    text("@class", class_, 20).column(QStringLiteral("class"));
    text("@hub", hub, 10).column(QStringLiteral("hub"));
    decimal("@wt_break1", wt_break1, 9, 2).column(QStringLiteral("wt_break1"));
    decimal("@wt_break2", wt_break2, 9, 2).column(QStringLiteral("wt_break2"));
    decimal("@igram", igram, 9, 2).column(QStringLiteral("igram"));
    decimal("@ngram", ngram, 9, 2).column(QStringLiteral("ngram"));
    decimal("@iunit", iunit, 12, 2).column(QStringLiteral("iunit"));
    decimal("@nunit", nunit, 12, 2).column(QStringLiteral("nunit"));
    boolean("@isseal", isseal).column(QStringLiteral("isseal"));
    decimal("@sealquote", sealquote, 12, 2).column(QStringLiteral("sealquote"));
    text("@operator", operator_, 20).column(QStringLiteral("operator"));
    // Sent to the server but tied to no column, so a mirrored row never carries the station.
    text("@loc_code", loc_code, 20);
    decimal("@price", price, 12, 2).column(QStringLiteral("price"));
    unused_spares(2, 1);
    set_stamp_column(QString());

    // Each code is answered one higher, because "1" means done: a return of 5 becomes "6",
    // result_overlap.
    add_refusal(1, result_exists);
    add_refusal(2, result_no_file);
    add_refusal(3, result_other_station);
    add_refusal(4, result_gone);
    add_refusal(5, result_overlap);
    add_refusal(6, result_gap);
    add_refusal(7, result_no_area);
    add_refusal(8, result_empty_band);
    add_refusal(9, result_split);
    add_refusal(10, result_no_route);
}

QString Tquote_addquote::save(int operation, RecordSet* list)
{
    if (operation != op_copy)
        return DataClass::save(operation, list);
    // The base gets no list here, so the row is written only by the code below, and only after the
    // server has answered "1" and if the list is open.
    const QString result = DataClass::save(operation, nullptr);
    if (result != QLatin1String("1") || !list || !list->is_active())
        return result;
    // The base mirrors adds only; a copy is a new row as well.
    UnboundEdits in_memory(list);
    if (list->append()) {
        const QList<std::pair<QString, QVariant>> values{
            {QStringLiteral("quoteno"), quoteno},   {QStringLiteral("clno"), clno},
            {QStringLiteral("type"), type},         {QStringLiteral("dest"), dest},
            {QStringLiteral("class"), class_},      {QStringLiteral("hub"), hub},
            {QStringLiteral("wt_break1"), wt_break1.to_variant()}, {QStringLiteral("wt_break2"), wt_break2.to_variant()},
            {QStringLiteral("igram"), igram.to_variant()}, {QStringLiteral("ngram"), ngram.to_variant()},
            {QStringLiteral("iunit"), iunit.to_variant()}, {QStringLiteral("nunit"), nunit.to_variant()},
            {QStringLiteral("isseal"), isseal},     {QStringLiteral("sealquote"), sealquote.to_variant()},
            {QStringLiteral("operator"), operator_}, {QStringLiteral("price"), price.to_variant()},
        };
        // A list may have been read with fewer columns than the table has; those it lacks are
        // skipped.
        for (const auto& [column, value] : values)
            if (list->field_index(column) >= 0)
                list->set_field(column, value);
        // A row that can't be posted is dropped again. The answer stays "1" all the same, since
        // the server has already saved the copy.
        if (!list->post())
            list->cancel();
    }
    return result;
}

#include "d_quote_addquoteno.h"

Tquote_addquoteno::Tquote_addquoteno() : DataClass(QStringLiteral("st_kestrova_by_quote_insertquoteno20061027;1"))
{
    // Sizes and scales of the quoteno table: a longer text is cut to them.
    operation_param("@addorupdate");
    integer("@quoteno", quoteno).column(QStringLiteral("quoteno"), true);
    text("@quotename", quotename, 30).column(QStringLiteral("quotename"));
    text("@quotetype", quotetype, 1).column(QStringLiteral("quotetype"));
    decimal("@price", price, 12, 2).column(QStringLiteral("price"));
    text("@quote_area", quote_area, 20).column(QStringLiteral("quote_area"));
    text("@remark", remark, 60).column(QStringLiteral("remark"));
    // The station keeps the file: written when it is added, never changed.
    text("@loc_code", loc_code, 20).column(QStringLiteral("loc_code"), true);
    text("@operator", operator_, 20).column(QStringLiteral("operator"));
    integer("@newquoteno", newquoteno);
    decimal("@per", per, 9, 2);
    unused_spares(2, 1);

    add_refusal(1, result_exists);
    add_refusal(2, result_no_source);
    add_refusal(3, result_target_exists);
    add_refusal(4, result_source_empty);
    add_refusal(5, result_copy_failed);
    add_refusal(6, result_no_scheme);
    add_refusal(7, result_other_station);
    add_refusal(8, result_gone);
}

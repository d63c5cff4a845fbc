#include "pricing_module.h"

#include "d_bargain_print.h"
#include "reportcatalogue.h"

void register_bargain_print()
{
    QStringList columns = {"id", "idtemp", "bargain_no", "bargain_childno", "bargain_type", "pptype", "type", "class",
                           "direct_weig"};
    for (int n = 1; n <= Tbargain_print::max_zones; ++n)
        columns << QStringLiteral("direct_area%1").arg(n);
    columns << QStringList{"dest", "wt_break1", "wt_break2", "igram", "ngram", "iunit", "nunit", "isseal",
                           "sealquote", "loc_code", "operator", "isupdate"};
    // The zone headings are set too, but only on the columns a scheme uses,
    // each as wide as its share of the table.
    const QStringList memos = {"memo_companyname", "memo_hubname", "memo_cur", "memo_remark"};
    report::catalogue::add({Tbargain_print::zone_template, {{QStringLiteral("ADOQuery3"), columns}}, memos, {}});
    report::catalogue::add(
        {Tbargain_print::destination_template, {{QStringLiteral("ADOQuery3"), columns}}, memos, {}});
}

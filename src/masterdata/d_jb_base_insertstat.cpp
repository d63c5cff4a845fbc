/*
 * Writes one station through its stored procedure and turns the server's refusals into numbered
 * results with warnings. One table of texts, in the order of the server's codes, serves both
 * directions: the constructor registers each refusal from it, and refusal_text() finds the warning
 * again from the result. The save hands errors back unshown and displays a warning only for a
 * result that this table knows.
 */
#include "d_jb_base_insertstat.h"

#include "seam.h"

namespace {

// The position is the meaning: entry 0 belongs to server code 1 and result "2", entry 15 to code
// 16 and result "17". A new refusal goes at the end under the server's next code; inserting one in
// the middle shifts the codes after it. Holding addresses rather than copies keeps the table
// independent of when the strings are initialised.
const QString* const refusal_texts[] = {
    &Tjb_base_stat::text_code_taken,       &Tjb_base_stat::text_name_taken,
    &Tjb_base_stat::text_gone,             &Tjb_base_stat::text_own_station,
    &Tjb_base_stat::text_finance_centre,   &Tjb_base_stat::text_has_users,
    &Tjb_base_stat::text_has_customers,    &Tjb_base_stat::text_has_couriers,
    &Tjb_base_stat::text_has_destinations, &Tjb_base_stat::text_has_master_rows,
    &Tjb_base_stat::text_has_waybills,     &Tjb_base_stat::text_no_area,
    &Tjb_base_stat::text_no_finance_centre, &Tjb_base_stat::text_no_dest,
    &Tjb_base_stat::text_no_currency,      &Tjb_base_stat::text_bad_type,
};
// Taken from the table, so the constructor's loop and the range test in refusal_text() follow when
// an entry is added.
constexpr int refusal_count = int(sizeof refusal_texts / sizeof refusal_texts[0]);

}  // namespace

Tjb_base_stat::Tjb_base_stat() : DataClass(QStringLiteral("st_kestrova_jb_base_insertstat20070626;1"))
{
    operation_param();
    text("@operator", operator_, 20).column(QStringLiteral("operator"));
    // As a key column the code is written into the list on an add only; a change leaves the row's
    // code alone.
    text("@stano", stano, 20).column(QStringLiteral("stano"), true);
    text("@station", station, 30).column(QStringLiteral("station"));
    // The network code a station belongs to is set when it is added; a
    // change never moves it into the saving user's network.
    text("@balance", balance, 20).column(QStringLiteral("balance"), true);
    text("@stattype", stattype, 1).column(QStringLiteral("stattype"));
    text("@dest", dest, 20).column(QStringLiteral("dest"));
    boolean("@isnetwork", isnetwork).column(QStringLiteral("isnetwork"));
    text("@c2", c2, 20).column(QStringLiteral("c2"));
    text("@c3", c3, 20).column(QStringLiteral("c3"));
    integer("@n1", n1).column(QStringLiteral("n1"));
    integer("@n2", n2).column(QStringLiteral("n2"));
    text("@send_director", send_director, 30).column(QStringLiteral("send_director"));
    text("@send_director_hand", send_director_hand, 30).column(QStringLiteral("send_director_hand"));
    text("@c1", c1, 30).column(QStringLiteral("c1"));
    text("@send_tel", send_tel, 30).column(QStringLiteral("send_tel"));
    text("@send_fax", send_fax, 30).column(QStringLiteral("send_fax"));
    text("@send_time", send_time, 20).column(QStringLiteral("send_time"));
    boolean("@iswww", iswww).column(QStringLiteral("iswww"));
    boolean("@iscod", iscod).column(QStringLiteral("iscod"));
    boolean("@isreturn", isreturn).column(QStringLiteral("isreturn"));
    boolean("@istoday", istoday).column(QStringLiteral("istoday"));
    boolean("@iscc", iscc).column(QStringLiteral("iscc"));
    // The list column has another name than the parameter, here and for the next charge and the
    // currency, so the names can't be derived from each other.
    decimal("@cc_charge", cc_charge, 12, 2).column(QStringLiteral("ccc_charge"));
    decimal("@cod_charge", cod_charge, 12, 2).column(QStringLiteral("ccod_charge"));
    text("@remark", remark, 200).column(QStringLiteral("remark"));
    text("@list", list, 4000).column(QStringLiteral("list"));
    text("@send_area", send_area, 4000).column(QStringLiteral("send_area"));
    text("@send_area_no", send_area_no, 4000).column(QStringLiteral("send_area_no"));
    text("@cur", cur, 10).column(QStringLiteral("cur1"));

    // Starts at 1 because 0 is the server's "saved". Code 1 gives result "2" with entry 0, code 12
    // gives "13" with entry 11.
    for (int code = 1; code <= refusal_count; ++code)
        add_refusal(code, QString::number(code + 1), *refusal_texts[code - 1]);
}

// The parameter `list` hides the field of the same name: here it is the record set to mirror into,
// while the field is a text sent to the server.
void Tjb_base_stat::save(QObject* window, int operation, QString& result, bool show_messages, RecordSet* list)
{
    // Without a window the failure comes back as its text: the list window
    // tells a lost link from other errors itself.
    result = DataClass::save(operation, list);
    if (show_messages && is_refusal(result))
        refusal(window, true);
}

QString Tjb_base_stat::refusal_text(const QString& result)
{
    bool ok = false;
    const int n = result.toInt(&ok);
    // Converting the number back and comparing rejects texts that merely parse as one, such as
    // "+5" or "05". "1" falls below the range and an error's text fails to parse, so both give an
    // empty string, which is_refusal() reads as no refusal.
    if (!ok || n < 2 || n > refusal_count + 1 || QString::number(n) != result)
        return {};
    // Results start at "2", hence the offset: "2" reads entry 0 and "17" reads entry 15, the last.
    return *refusal_texts[n - 2];
}

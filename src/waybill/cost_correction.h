#pragma once

// The rules of the cost correction window (c_cost_checkdlg.h) without its
// widgets: the read of one waybill, the amount and weight texts as typed,
// the pieces, and the checks before costing and before saving.
//
// Amounts and weights are typed as plain decimals: digits, at most one "."
// and at most two decimals, at most seven digits before the point. A comma
// (a thousands separator, or a decimal comma) or a third decimal is refused
// with its own message rather than read as some other number.

#include "decimal.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace cost_correction {

struct Query {
    QString sql;
    QVariantList values;
};

// The columns the window shows of the waybill `jobno` (bound, compared
// trimmed and without regard to case) and its row_version; no row when
// there is none.
Query waybill(const QString& jobno);

// An amount or weight field's text: empty is 0; otherwise the rule above.
// On refusal nullopt and `why` the message for the field's caption.
std::optional<Decimal> parse_amount(const QString& text, const QString& caption, QString* why);
// The value as the fields show it: two decimals.
QString amount_text(const Decimal& value);

// The pieces as typed: empty or "0" is 1; otherwise one to three digits.
// nullopt for anything else.
std::optional<int> parse_pieces(const QString& text);

// The fields the checks look at, by the controls they come from.
enum Field { no_field, field_jobno, field_hub, field_dest, field_pcs, field_actual, field_loc_cost, field_cost,
             field_deli_charge };

struct Entry {
    QString jobno;
    QString hub;
    QString dest;
    QString pcs;
    QString actual;
    QString loc_cost;
    QString cost;
    QString deli_charge;
};

struct Refusal {
    Field field = no_field;
    QString message;
};

// The checks of the automatic costing, in order: route, destination,
// actual weight above 0 (and a readable weight).
std::optional<Refusal> check_for_costing(const Entry& entry);

// The checks of 保存, in order: number, route (not in network kx),
// destination, actual weight above 0; then every amount and the pieces
// readable. The zero-cost question comes after these (zero_cost).
std::optional<Refusal> check_for_save(const Entry& entry, bool network_kx);
// The transit cost is not above 0 (asked "成本為0，是否保存？").
bool zero_cost(const Entry& entry);

inline const QString text_no_jobno = QStringLiteral("提單號碼不能為空！！！");
inline const QString text_no_route = QStringLiteral("路線不能為空！！！");
inline const QString text_no_dest = QStringLiteral("目的地號不能為空！！！");
inline const QString text_no_weight = QStringLiteral("實重不能為0！！！");

}  // namespace cost_correction

/*
 * Turns typed texts into amounts and piece counts and decides whether an entry may be costed or
 * saved. The parsers give no value for bad input. The checks call them in a fixed order and return
 * the first refusal, with its field and message, or nothing when all passes. No state is kept
 * between calls.
 */
#include "cost_correction.h"

#include <QRegularExpression>

namespace cost_correction {

Query waybill(const QString& jobno)
{
    return {QStringLiteral("SELECT m.cnaddr, m.jobno, m.datem, m.hub, m.dest, m.enaddr2, m.product, m.pcs, m.weig, "
                           "m.actual, m.charge, m.loc_cost, m.remark, m.cost, m.deli_charge, m.row_version "
                           "FROM manifest m WHERE upper(m.jobno) = upper(btrim(?))"),
            {jobno}};
}

// For example "12.5" becomes 12.50 and ".5" is accepted, while "1,5", "1.234" and "-3" are each
// refused. `why` may be null when the caller needs no message.
std::optional<Decimal> parse_amount(const QString& text, const QString& caption, QString* why)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Decimal(0, 2);
    QString message;
    static const QRegularExpression plain(QStringLiteral("^([0-9]*)(\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = plain.match(t);
    // The comma is tested first, in its ASCII and full-width forms, because the pattern would
    // reject it as well, but with the less helpful digits message.
    if (t.contains(QLatin1Char(',')) || t.contains(QChar(0xFF0C)))
        message = caption + QStringLiteral("不能輸入逗號，請用小數點！！！");
    else if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty()))
        message = caption + QStringLiteral("只能輸入數字！！！");
    else if (m.captured(3).size() > 2)
        message = caption + QStringLiteral("最多只能有兩位小數！！！");
    else if (m.captured(1).size() > 7)
        message = caption + QStringLiteral("不能超過9999999.99！！！");
    if (!message.isEmpty()) {
        if (why)
            *why = message;
        return std::nullopt;
    }
    const std::optional<Decimal> value = Decimal::parse(t);
    if (!value) {
        if (why)
            *why = caption + QStringLiteral("只能輸入數字！！！");
        return std::nullopt;
    }
    return value->rescaled(2);
}

QString amount_text(const Decimal& value)
{
    return value.to_string(2);
}

// "", "0" and "000" all give 1, "25" gives 25, and "1000" or "-1" gives no value.
std::optional<int> parse_pieces(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 1;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int n = t.toInt();
    return n == 0 ? 1 : n;
}

namespace {

const QString caption_actual = QStringLiteral("實重");

// Inverts parse_amount for the checks: a readable text gives no refusal, an unreadable one gives
// the parser's message tied to its field.
std::optional<Refusal> unreadable(const QString& text, const QString& caption, Field field)
{
    QString why;
    if (parse_amount(text, caption, &why))
        return std::nullopt;
    return Refusal{field, why};
}

std::optional<Refusal> route_dest_weight(const Entry& e, bool need_route)
{
    if (need_route && e.hub.trimmed().isEmpty())
        return Refusal{field_hub, text_no_route};
    if (e.dest.trimmed().isEmpty())
        return Refusal{field_dest, text_no_dest};
    if (auto bad = unreadable(e.actual, caption_actual, field_actual))
        return bad;
    // The value can be taken directly because the same text was parsed just above. An empty weight
    // reads as 0 and is refused here.
    if (parse_amount(e.actual, caption_actual, nullptr)->sign() <= 0)
        return Refusal{field_actual, text_no_weight};
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> check_for_costing(const Entry& entry)
{
    return route_dest_weight(entry, true);
}

std::optional<Refusal> check_for_save(const Entry& entry, bool network_kx)
{
    if (entry.jobno.trimmed().isEmpty())
        return Refusal{field_jobno, text_no_jobno};
    // In network kx only the route test drops out; destination and weight are still required.
    if (auto refused = route_dest_weight(entry, !network_kx))
        return refused;
    if (!parse_pieces(entry.pcs))
        return Refusal{field_pcs, QStringLiteral("件數只能輸入數字！！！")};
    if (auto bad = unreadable(entry.loc_cost, QStringLiteral("中轉成本"), field_loc_cost))
        return bad;
    if (auto bad = unreadable(entry.cost, QStringLiteral("前段成本"), field_cost))
        return bad;
    if (auto bad = unreadable(entry.deli_charge, QStringLiteral("派件成本"), field_deli_charge))
        return bad;
    return std::nullopt;
}

// An empty or unreadable cost counts as zero, as does 0.00.
bool zero_cost(const Entry& entry)
{
    const std::optional<Decimal> cost = parse_amount(entry.loc_cost, QString(), nullptr);
    return !cost || cost->sign() <= 0;
}

}  // namespace cost_correction

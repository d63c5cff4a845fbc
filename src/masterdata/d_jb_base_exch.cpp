/*
 * Saves one exchange rate through its stored procedure and checks a typed rate before it gets that
 * far. The constructor ties each field to a parameter and a list column, and each server refusal
 * to a result text. The save runs through the base class and adds only the dated duplicate
 * warning, which needs the start date of the rate at hand. The check works on the text alone and
 * touches no object, so an editor can call it before it fills the fields.
 */
#include "d_jb_base_exch.h"

#include "mycommon.h"
#include "seam.h"

Tjb_base_exch::Tjb_base_exch() : DataClass(QStringLiteral("st_kestrova_jb_base_insertexch20070130;1"))
{
    operation_param("@addorupdate");
    // The id is the list's key: written into the list on an add only, as
    // the server gave it.
    integer("@id", id, ParamDirection::InputOutput).column(QStringLiteral("id"), true);
    text("@cu_no", cu_no, currency_width).column(QStringLiteral("cu_no"));
    // Precision and scale match the four decimals that exch_rate::check() gives its result, so a
    // checked rate needs no rounding here.
    decimal("@exch", exch, rate_precision, rate_scale).column(QStringLiteral("exch"));
    text("@standard_cur", standard_cur, currency_width).column(QStringLiteral("standard_cur"));
    datetime("@date_start", date_start).column(QStringLiteral("date_start"));
    text("@loc_code", loc_code, code_width).column(QStringLiteral("loc_code"));
    text("@loc_name", loc_name, name_width).column(QStringLiteral("loc_name"));
    text("@kind", kind, kind_width).column(QStringLiteral("kind"));
    text("@operator", operator_, operator_width).column(QStringLiteral("operator"));
    set_stamp_column(QStringLiteral("update_date"));

    // The duplicate's warning names the date: save() shows it.
    add_refusal(rate_exists, result_exists);
    add_refusal(bad_kind, result_bad_kind, text_bad_kind);
    add_refusal(no_station, result_no_station, text_no_station);
    add_refusal(no_customer, result_no_customer, text_no_customer);
    add_refusal(no_currency, result_no_currency, text_no_currency);
    add_refusal(bad_rate, result_bad_rate, text_bad_rate);
    add_refusal(rate_gone, result_gone, text_gone);
    set_failure_texts(text_save_failed, text_delete_failed);
}

QString Tjb_base_exch::text_exists(const QDate& start)
{
    return QStringLiteral("此幣別換算已設置生效日期為") + short_date_text(start) + QStringLiteral("的彙率！！！");
}

QString Tjb_base_exch::list_sql()
{
    return QStringLiteral("SELECT * FROM exch e ORDER BY e.id");
}

QString Tjb_base_exch::save(QObject* window, int operation, bool show_messages, RecordSet* list)
{
    const QString result = DataClass::save(operation, list, window, show_messages);
    if (result == result_exists && show_messages)
        seam::warning(window, text_exists(date_start.date()));
    return result;
}

namespace exch_rate {

// Tests run from the most specific complaint to the range, and the first that fails sets the
// problem and leaves rate empty. A caller must look at rate before using it.
Checked check(const QString& typed)
{
    Checked out;
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        out.problem = text_empty;
        return out;
    }
    // Looks for the full-width comma too, which a Chinese input method can type. It comes before
    // the blank test, so "1, 5" is reported for its comma.
    if (text.contains(QLatin1Char(',')) || text.contains(QChar(0xFF0C))) {
        out.problem = text_comma;
        return out;
    }
    // The ends are trimmed already, so a blank found here stands inside the number.
    for (const QChar c : text) {
        if (c.isSpace()) {
            out.problem = text_blank;
            return out;
        }
    }
    QStringView number(text);
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative)
        number = number.mid(1);
    // Digits 0-9 and one point, with a digit somewhere: no sign, exponent,
    // full-width digit or second point.
    const QString plain = number.toString();
    if (plain.isEmpty() || !is_decimal_text(plain) || plain == QLatin1String(".")) {
        out.problem = text_not_number;
        return out;
    }
    // Comes after the number test, so "-abc" is reported as no number, while "-5" and even "-0"
    // are refused as negative.
    if (negative) {
        out.problem = text_negative;
        return out;
    }
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    // Counts the digits as typed: "1.2345" has 6 - 1 - 1 = 4 and passes, "1.23450" has 5 and is
    // refused despite its closing zero.
    if (point >= 0 && plain.size() - point - 1 > max_decimals) {
        out.problem = text_decimals;
        return out;
    }
    // The whole part decides "too big" before the value is read, so no
    // length of digits can overflow.
    QStringView whole = QStringView(plain).left(point >= 0 ? point : plain.size());
    // Leading zeros must not count towards the length: "00012" becomes "12". One digit is kept, so
    // "000" ends as "0"; for ".5" the whole part is empty and passes as well.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole = whole.mid(1);
    if (whole.size() > 4) {
        out.problem = text_too_big;
        return out;
    }
    const std::optional<Decimal> value = Decimal::parse(plain);
    if (!value) {
        out.problem = text_not_number;
        return out;
    }
    // Four whole digits can still exceed the limit by their decimals: "9999" passes, "9999.5" is
    // refused here.
    if (*value > Decimal::from_int(max_value)) {
        out.problem = text_too_big;
        return out;
    }
    out.rate = value->rescaled(max_decimals);
    return out;
}

}  // namespace exch_rate

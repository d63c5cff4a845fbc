/*
 * Describes the fuel-surcharge table to the shared code-table list and checks what its editor
 * takes in. Percentages and periods are tested before a post; a refusal that still comes from the
 * server is turned from its SQLSTATE and text into a message for the user.
 */
#include "fuel_data.h"

#include "dberror.h"

#include <QRegularExpression>

namespace fuel {

namespace {

codetable::Description make_list_description()
{
    codetable::Description d;
    d.form_name = QStringLiteral("fuel_basicform");
    d.table = QStringLiteral("fuel");
    d.key = QStringLiteral("id");
    d.caption = QStringLiteral("燃油費基本資料");
    d.columns = {{"date1", "起始日期"}, {"date2", "終止日期"}, {"percent", "燃油率"},
                 {"clno", "客戶代號"},  {"hub", "路線"},       {"id", {}, false}};
    d.search_fields = {"percent"};
    d.search_captions = {"燃油率"};
    d.editor_name = QStringLiteral("addfueldialog");
    d.caption_add = QStringLiteral("添加燃油費資料");
    d.caption_change = QStringLiteral("修改燃油費資料");
    return d;
}

const QString empty_text = QStringLiteral("燃油費不能為空！！！");
const QString range_text = QStringLiteral("燃油費必須在0到100之間！！！");
const QString period_text = QStringLiteral("終止日期不能早於起始日期！！！");

}  // namespace

const codetable::Description& list_description()
{
    // Built at the first call and then kept, so the returned reference stays valid for later
    // callers.
    static const codetable::Description d = make_list_description();
    return d;
}

PercentInput read_percent(const QString& text)
{
    // ASCII digits with one point at most: a comma would be read as a
    // thousands separator, so "1,5" must not become 15.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {std::nullopt, empty_text};
    if (!plain.match(t).hasMatch())
        return {std::nullopt, QStringLiteral("燃油費只能輸入數字（不能有逗號或空格），例如 12.50！！！")};
    // "12.345" has its point at index 2 and 6 characters, so 6 - 2 - 1 = 3 decimals and it is
    // refused. "12." has none and passes.
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0 && t.size() - point - 1 > percent_decimals)
        return {std::nullopt, QStringLiteral("燃油費最多只能有兩位小數！！！")};
    const std::optional<Decimal> d = Decimal::parse(t);
    // Plain digits that do not parse are beyond any integer.
    if (d ? d->sign() < 0 : t.startsWith(QLatin1Char('-')))
        return {std::nullopt, QStringLiteral("燃油費不能為負數！！！")};
    // Text that did not parse and has no minus sign is a number too large to hold, so it gets this
    // message too. 100.00 passes, 100.01 does not.
    if (!d || *d > Decimal::from_int(percent_max))
        return {std::nullopt, QStringLiteral("燃油費不能大於100！！！")};
    return {d->rounded(percent_decimals), {}};
}

QString period_refusal(const QDate& start, const QDate& end)
{
    // A missing date on either side is not refused here, and a period that starts and ends on the
    // same day passes.
    if (start.isValid() && end.isValid() && end < start)
        return period_text;
    return {};
}

QString post_refusal(const DbError& error)
{
    if (error.sqlstate == QLatin1String("23P01"))
        return QStringLiteral("此客戶及路線在這段期間已有燃油費，期間不能重疊！！！");
    // A check constraint failed (23514). The code does not say which one, so the constraint's name
    // is looked for in the error text.
    if (error.sqlstate == QLatin1String("23514")) {
        if (error.text.contains(QLatin1String("fuel_period")))
            return period_text;
        if (error.text.contains(QLatin1String("fuel_percent")))
            return range_text;
    }
    if (error.sqlstate == QLatin1String("23502") && error.text.contains(QLatin1String("percent")))
        return empty_text;
    return {};
}

}  // namespace fuel

/*
 * Makes the two server calls of track search and turns their answers into what the user reads.
 * Scan events go through resolve_jobno() to find the waybill number, a header row becomes the
 * memos of the tracking sheet, and the answers of Tjobno_search become the text of issue_text().
 * The functions in the track namespace work only on the values they are given and call no server.
 */
#include "d_track.h"

#include "decimal.h"
#include "mycommon.h"

namespace track {

QString resolve_jobno(const RowSet& events, int kind, const QString& text)
{
    // A waybill number needs no lookup, and an unknown kind is treated the same way.
    if (kind != transfer && kind != child)
        return text;
    const int field = events.field_index(kind == transfer ? QStringLiteral("refno") : QStringLiteral("childjobno"));
    const int jobno = events.field_index(QStringLiteral("jobno"));
    // Without either column there is nothing to match, so the search text stands.
    if (field < 0 || jobno < 0)
        return text;
    for (int row = 0; row < events.row_count(); ++row) {
        // Only the stored value is trimmed, so the text must arrive without outer blanks. For a
        // transfer search "ab12", a row with refno "AB12 " matches and its jobno is returned.
        if (events.value(row, field).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return events.value(row, jobno).toString();
    }
    return text;
}

QString check_state_text(const QVariant& iskm)
{
    return iskm.toBool() ? QStringLiteral("已檢核") : QStringLiteral("未檢核");
}

QString issue_text(const IssueAnswer& a)
{
    // date only refers to the text inside the answer, which outlives the array; the joined text in
    // `to` is new and must be owned.
    struct Line {
        bool present;
        const QString& date;
        QString to;
    };
    const Line lines[] = {
        {a.stat_b, a.stat_date, QStringLiteral(" 發放給 站點--") + a.stat},
        {a.sector_b, a.sector_date, QStringLiteral(" 發放給 外務員--") + a.sector},
        {a.cust_b, a.cust_date, QStringLiteral(" 發放給 客戶--") + a.cust},
    };
    QString text;
    int number = 0;
    for (const Line& line : lines) {
        if (!line.present)
            continue;
        // Only this exact shape parses. Any other text gives an invalid time, and the line is
        // still written.
        const QDateTime when = QDateTime::fromString(line.date.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The number rises only for lines that are present: with just the courier's flag set, that
        // line is numbered 1.
        text += QString::number(++number) + QStringLiteral("、") + date_time_text(when) + line.to
                + QLatin1Char('\r');
    }
    return number == 0 ? QStringLiteral("沒有此提單任何發放信息！！！") : text;
}

QStringList sheet_memo_names()
{
    // Names and upper or lower case must match those in sheet_memos(), where some also begin with
    // a small letter.
    return {"Memo_companyname", "Memo_lister",    "Memo_datetime", "Memo_jobno",   "Memo_operator",
            "Memo_shipp",       "Memo_refno",     "Memo_consin",   "memo_date",    "Memo_cnaddr",
            "Memo_loc_code",    "Memo_tel",       "Memo_consinee", "Memo_dest",    "memo_descr",
            "memo_product",     "memo_hub",       "Memo_pcs",      "Memo_actual",  "Memo_weig",
            "Memo_cc",          "Memo_cc_charge", "Memo_cod_charge", "memo_remark"};
}

namespace {

// A money or weight value as the sheet prints it: two decimals.
QString amount(const QVariant& v)
{
    // A value that cannot be read as a number falls back to a default Decimal, so the memo still
    // prints a figure.
    return Decimal::from_variant(v).value_or(Decimal()).to_string(2);
}

}  // namespace

QList<QPair<QString, QString>> sheet_memos(const RowSet& header, const QString& company_name, const QString& userid,
                                          const QDateTime& now)
{
    QList<QPair<QString, QString>> memos = {
        {QStringLiteral("Memo_companyname"), company_name},
        {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + userid},
        {QStringLiteral("Memo_datetime"), QStringLiteral("列印時間：") + date_time_text(now)},
    };
    // Without a header row the sheet keeps only the company, user and time memos.
    if (header.is_empty())
        return memos;
    // f reads a column of the first row by name, and t gives the same value as text.
    const auto f = [&header](const char* name) { return header.value(0, QString::fromLatin1(name)); };
    const auto t = [&f](const char* name) { return f(name).toString(); };
    const QString cc = t("cc").trimmed().toUpper();
    // Only these two terms print the charge. With cc " cc ", cc_charge 12.5 and cur "HKD" the memo
    // reads 12.50HKD; any other term prints 0.00 without a currency. Memo_cc itself shows the
    // stored text unchanged.
    const bool collect = cc == QLatin1String("CC") || cc == QLatin1String("DP");
    memos.append(QList<QPair<QString, QString>>{
        {QStringLiteral("Memo_jobno"), QStringLiteral("查件單號：") + t("jobno")},
        {QStringLiteral("Memo_operator"), QStringLiteral("專員：") + t("operator")},
        {QStringLiteral("Memo_shipp"), t("clno") + QStringLiteral("  ") + t("shipp")},
        {QStringLiteral("Memo_refno"), t("refno")},
        {QStringLiteral("Memo_consin"), t("consin")},
        {QStringLiteral("memo_date"), short_date_text(f("date").toDateTime().date())},
        {QStringLiteral("Memo_cnaddr"), t("cnaddr")},
        {QStringLiteral("Memo_loc_code"), t("loc_code")},
        {QStringLiteral("Memo_tel"), t("tel")},
        {QStringLiteral("Memo_consinee"), t("consinee")},
        {QStringLiteral("Memo_dest"), t("enaddr2")},
        {QStringLiteral("memo_descr"), t("descr")},
        {QStringLiteral("memo_product"), t("product")},
        {QStringLiteral("memo_hub"), t("hub")},
        {QStringLiteral("Memo_pcs"), QString::number(f("pcs").toInt())},
        {QStringLiteral("Memo_actual"), amount(f("actual"))},
        {QStringLiteral("Memo_weig"), amount(f("weig"))},
        {QStringLiteral("Memo_cc"), t("cc")},
        {QStringLiteral("Memo_cc_charge"), collect ? amount(f("cc_charge")) + t("cur") : QStringLiteral("0.00")},
        {QStringLiteral("Memo_cod_charge"), amount(f("cod_charge"))},
        {QStringLiteral("memo_remark"), t("remark")},
    });
    return memos;
}

}  // namespace track

Tzz_track_track::Tzz_track_track(ServerLink* link)
    : DataClass(QStringLiteral("st_kestrova_zz_track_track20061123;1"), link, 1)
{
    // These three numbers choose what the call returns, so they must be set before open(); the
    // defaults ask for the scan events of a waybill number.
    integer("@database_type", database_type);
    integer("@table_type", table_type);
    integer("@jobno_type", jobno_type);
    text("@jobno", jobno, 30);
    text("@operator", operator_, 20);
}

Tjobno_search::Tjobno_search(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_jobno_search20060322;1"), link)
{
    text("@jobno", jobno, 30);
    const auto io = ParamDirection::InputOutput;
    // The nine answers are in-out parameters tied to the members of `answer`, so that object must
    // be filled in place.
    text("@stat_date", answer.stat_date, 50, io).sent_empty();
    text("@cust_date", answer.cust_date, 50, io).sent_empty();
    text("@sector_date", answer.sector_date, 50, io).sent_empty();
    text("@stat", answer.stat, 30, io).sent_empty();
    text("@cust", answer.cust, 30, io).sent_empty();
    text("@sector", answer.sector, 30, io).sent_empty();
    boolean("@stat_b", answer.stat_b, io).sent_empty();
    boolean("@cust_b", answer.cust_b, io).sent_empty();
    boolean("@sector_b", answer.sector_b, io).sent_empty();
}

bool Tjobno_search::search(QObject* window)
{
    // Clears the last search first: if the call fails, every flag is false and issue_text() cannot
    // show another waybill's lines.
    answer = {};
    if (!call(window, QStringLiteral("無法獲取提單追蹤信息！！！")))
        return false;
    take_answers();
    return true;
}

/*
 * Holds the station file's rules and tables without touching a window: the list statement, the
 * grid and search texts, the clean-up of typed values and the checks before a save. Typed values
 * gathered in StationValues go through check_for_save(), which may complete them, and then through
 * fill(), which copies them into the data class for the station procedure. A deletion skips the
 * checks and starts from delete_values().
 */
#include "station_newdata.h"

#include "d_jb_base_insertstat.h"

namespace stations {

QString list_sql()
{
    return QStringLiteral("SELECT t.* FROM stat t ORDER BY t.stano");
}

const QList<ListColumn>& list_columns()
{
    // The order here is the order of the grid's columns; the field names are looked up in the rows
    // of list_sql(), so they have to match column names of stat.
    static const QList<ListColumn> columns{
        {QStringLiteral("stano"), QStringLiteral("站點代號")},
        {QStringLiteral("station"), QStringLiteral("名稱")},
        {QStringLiteral("balance"), QStringLiteral("公司代號")},
        {QStringLiteral("stattype"), QStringLiteral("類型")},
        {QStringLiteral("dest"), QStringLiteral("目的地")},
        {QStringLiteral("isnetwork"), QStringLiteral("網絡站點")},
        {QStringLiteral("c2"), QStringLiteral("所屬財務")},
        {QStringLiteral("c3"), QStringLiteral("所屬區域")},
        {QStringLiteral("n1"), QStringLiteral("收件成本檔")},
        {QStringLiteral("n2"), QStringLiteral("派件成本檔")},
        {QStringLiteral("send_director"), QStringLiteral("主管")},
        {QStringLiteral("send_director_hand"), QStringLiteral("主管電話")},
        {QStringLiteral("c1"), QStringLiteral("查詢小姐")},
        {QStringLiteral("send_tel"), QStringLiteral("電話")},
        {QStringLiteral("send_fax"), QStringLiteral("傳真")},
        {QStringLiteral("send_time"), QStringLiteral("派件時效")},
        {QStringLiteral("iswww"), QStringLiteral("網站公布")},
        {QStringLiteral("isreturn"), QStringLiteral("做返回單")},
        {QStringLiteral("istoday"), QStringLiteral("做當天件")},
        {QStringLiteral("iscc"), QStringLiteral("做到付款")},
        {QStringLiteral("iscod"), QStringLiteral("做代收款")},
        {QStringLiteral("ccc_charge"), QStringLiteral("到付限額")},
        {QStringLiteral("ccod_charge"), QStringLiteral("代收限額")},
        {QStringLiteral("remark"), QStringLiteral("備注")},
        {QStringLiteral("list"), QStringLiteral("非當天件區域")},
        {QStringLiteral("send_area"), QStringLiteral("派件區域")},
        {QStringLiteral("send_area_no"), QStringLiteral("不派件區域")},
    };
    return columns;
}

const QStringList& search_fields()
{
    // Runs parallel to search_captions(): entry 0 here is the field that caption 0 there
    // describes, so both lists have to change together.
    static const QStringList fields{QStringLiteral("stano"), QStringLiteral("station")};
    return fields;
}

const QStringList& search_captions()
{
    static const QStringList captions{QStringLiteral("站點代號"), QStringLiteral("站點名稱")};
    return captions;
}

const QStringList& type_items()
{
    static const QStringList items{"0", "1", "2", "3", "4", "5"};
    return items;
}

const QStringList& send_time_items()
{
    static const QStringList items{QStringLiteral("當天件"), QStringLiteral("即日件")};
    return items;
}

QString long_text(const QString& typed)
{
    // An input of " Kowloon " is stored as two blanks and "Kowloon", ten characters in all.
    return QStringLiteral("  ") + typed.trimmed();
}

int long_text_limit(int column_size)
{
    // A column of 200 leaves 198 characters for typing. Sizes of 2 or less come back unchanged, so
    // the result does not drop to zero or below by the subtraction.
    return column_size > 2 ? column_size - 2 : column_size;
}

qint32 cost_file_number(const QString& text)
{
    QString digits = text;
    // Blanks inside the number go too, so "12 34" is read as 1234.
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const qint32 n = digits.toInt(&ok);
    // Empty text, letters, a value too large for qint32 and a negative number all end as 0, so a
    // caller cannot tell them from a typed 0.
    return ok && n >= 0 ? n : 0;
}

// The order of the checks decides which message the user sees when several fields are empty.
// Emptiness is tested without trimming, so a field of blanks would pass if the caller had not
// trimmed it.
std::optional<Refusal> check_for_save(StationValues& values)
{
    if (values.code.isEmpty())
        return Refusal{Field::code, text_no_code};
    if (values.name.isEmpty())
        return Refusal{Field::name, text_no_name};
    if (values.type.isEmpty())
        return Refusal{Field::type, text_no_type};
    if (values.area.isEmpty())
        return Refusal{Field::area, text_no_area};
    if (values.finance_centre.isEmpty()) {
        if (values.type != QLatin1String("2"))
            return Refusal{Field::finance_centre, text_no_finance_centre};
        // The code is known to be filled here because it was checked first. The change stays in
        // `values` even when the destination check below refuses.
        values.finance_centre = values.code;
    }
    if (values.dest.isEmpty())
        return Refusal{Field::dest, text_no_dest};
    return std::nullopt;
}

// Writes every member of StationValues. The list window reuses one Tjb_base_stat for all its
// saves, so a field left out here would carry the previous station's value into the next call.
void fill(Tjb_base_stat& stat, const StationValues& v, const QString& userid, const QString& network)
{
    stat.operator_ = userid;
    stat.balance = network;
    stat.stano = v.code;
    stat.station = v.name;
    stat.stattype = v.type;
    stat.dest = v.dest;
    stat.isnetwork = v.isnetwork;
    stat.c2 = v.finance_centre;
    stat.c3 = v.area;
    stat.n1 = v.n1;
    stat.n2 = v.n2;
    stat.send_director = v.director;
    stat.send_director_hand = v.director_tel;
    stat.c1 = v.clerk;
    stat.send_tel = v.tel;
    stat.send_fax = v.fax;
    stat.send_time = v.send_time;
    stat.iswww = v.iswww;
    stat.iscod = v.iscod;
    stat.isreturn = v.isreturn;
    stat.istoday = v.istoday;
    stat.iscc = v.iscc;
    stat.cc_charge = v.cc_limit;
    stat.cod_charge = v.cod_limit;
    stat.remark = v.remark;
    stat.list = v.list;
    stat.send_area = v.send_area;
    stat.send_area_no = v.send_area_no;
    stat.cur = v.cur;
}

StationValues delete_values(const QString& code)
{
    StationValues v;
    v.code = code;
    // Both limits are set to an explicit zero; the other members keep their defaults of empty
    // text, false and 0.
    v.cc_limit = Decimal::from_int(0);
    v.cod_limit = Decimal::from_int(0);
    return v;
}

}  // namespace stations

/*
 * Holds the descriptions that make one list dialog and one editor serve several code tables, and
 * the text and lookup helpers that go with them. The descriptions are built on first use and then
 * stay in memory unchanged, so others may keep pointers to them. A description joins what the grid
 * shows, what can be searched, which fields are edited and which checks apply, tied together by
 * column names given as plain strings. A renamed column must therefore be changed in every list
 * that names it.
 */
#include "codetables.h"

#include "dberror.h"
#include "pgcall.h"
#include "rowset.h"

namespace codetable {

namespace {

using K = Check::Kind;

Check empty(const char* field, const QString& text, bool add_only = false, bool information = false)
{
    return {K::empty, QString::fromLatin1(field), text, add_only, information};
}

// add_only is fixed to true here: code_taken() counts every row with the code, so for an existing
// row it would find the row itself.
Check taken(const char* field, const QString& text)
{
    return {K::taken, QString::fromLatin1(field), text, true, false};
}

// The -1 fills the decimals place, which has no meaning for text.
Field text(const char* field, const QString& caption, LeaveRule rule = LeaveRule::none)
{
    return {QString::fromLatin1(field), caption, EditKind::text, -1, rule, false};
}

Field number(const char* field, const QString& caption, int decimals, bool read_only = false)
{
    return {QString::fromLatin1(field), caption, EditKind::number, decimals, LeaveRule::none, read_only};
}

// Each block starts from a fresh Description, so a member it doesn't set keeps its default.
// search_fields and search_captions are parallel lists and must keep the same length and order.
// form_name must be unique regardless of case, because find() returns the first match.
QList<Description> make_descriptions()
{
    QList<Description> all;

    {
        Description d;
        d.form_name = QStringLiteral("ccbasicdialog");
        d.table = QStringLiteral("cc");
        d.key = QStringLiteral("ccno");
        d.caption = QStringLiteral("付款方式資料");
        d.columns = {{"ccno", "代號"}, {"remark", "付款方式"}, {"isserver", {}}};
        d.search_fields = {"ccno", "remark"};
        d.search_captions = {"代號", "付款方式"};
        d.editor_name = QStringLiteral("addccdialog");
        d.caption_add = QStringLiteral("新增付款方式資料");
        d.caption_change = QStringLiteral("修改付款方式資料");
        // LeaveRule::upper keeps blanks, so "a1 " becomes "A1 " here, while the tables with
        // trim_upper get "A1".
        d.fields = {text("ccno", "代號", LeaveRule::upper), text("remark", "備注")};
        d.checks = {empty("ccno", "代號不能為空！！！", true), taken("ccno", "代號已經存在！！！")};
        d.sets_isserver = true;
        all << d;
    }
    {
        Description d;
        d.form_name = QStringLiteral("productbasicdialog");
        d.table = QStringLiteral("product");
        d.key = QStringLiteral("no");
        d.caption = QStringLiteral("產品基本資料");
        // The third value goes to the grid column's visible flag: cndescr is declared but hidden,
        // with no title needed.
        d.columns = {{"no", "品名代號"},        {"descr", "中文品名"}, {"inv_en", "英文品名"},
                     {"price", "價格"},         {"unit", "單位"},      {"cndescr", {}, false},
                     {"class", "類別"},         {"tax_way", "納稅方法"}, {"country", "生產國"}};
        d.search_fields = {"no", "descr"};
        d.search_captions = {"品名代號", "中文品名"};
        d.excel = true;
        d.editor_name = QStringLiteral("addproductdialog");
        d.caption_add = QStringLiteral("添加品名資料");
        d.caption_change = QStringLiteral("修改品名資料");
        // This table has no taken() check. Its code field carries clear_when_taken instead, a rule
        // apply_rule() passes through unchanged, so the work for it has to be done by whoever
        // handles the field; duplicate_text below has a %1 to be filled in.
        d.fields = {text("no", "品名代號", LeaveRule::clear_when_taken),
                    text("descr", "中文品名"),
                    text("inv_en", "英文品名"),
                    number("price", "價格", 2),
                    text("unit", "單位"),
                    text("class", "類別"),
                    text("tax_way", "納稅方法"),
                    text("country", "生產國")};
        // These are the only checks that set the information flag. The false before it is needed
        // just to reach that last argument: the code is checked when adding, the three names in
        // both modes.
        d.checks = {empty("no", "品名代號不能為空！！！", true, true), empty("descr", "中文品名不能為空！！！", false, true),
                    empty("inv_en", "英文品名不能為空！！！", false, true),
                    empty("country", "生產國別不能為空！！！", false, true)};
        d.new_row = {{QStringLiteral("price"), 0}};
        d.duplicate_text = QStringLiteral("品名代號---%1-重復");
        all << d;
    }
    {
        Description d;
        d.form_name = QStringLiteral("hubbasicdialog");
        d.table = QStringLiteral("hub");
        // Table and key share the name hub, which is why code_taken() qualifies the column with
        // the alias t.
        d.key = QStringLiteral("hub");
        d.caption = QStringLiteral("路線資料");
        d.columns = {{"hub", "路線代號"}, {"station", "路線"}, {"loc_code", "客戶代號"}, {"isserver", {}}};
        d.search_fields = {"hub", "station"};
        d.search_captions = {"路線代號", "路線"};
        d.excel = true;
        d.editor_name = QStringLiteral("addhubdialog");
        d.caption_add = QStringLiteral("新增路線資料");
        d.caption_change = QStringLiteral("修改路線資料");
        d.fields = {text("hub", "路線代號"), text("station", "路線"), text("loc_code", "客戶代號")};
        d.checks = {empty("hub", "路線代號不能為空", true), empty("loc_code", "客戶代號不能為空", true),
                    taken("hub", "路線代號已經存在！！！")};
        d.sets_isserver = true;
        all << d;
    }
    {
        Description d;
        d.form_name = QStringLiteral("c_feelist_dialog");
        d.table = QStringLiteral("feelist");
        d.key = QStringLiteral("feeno");
        d.caption = QStringLiteral("費用列表");
        d.columns = {{"id", {}, false}, {"feeno", "代號"}, {"feename", "費用"}, {"way", "方向"}, {"remark", "備注"}};
        d.search_fields = {"feeno", "feename"};
        d.search_captions = {"代號", "費用"};
        // A non-empty subject sends open_list() through run_select(), which uses it in its
        // messages. This table is still bound by feeno afterwards.
        d.select_subject = QStringLiteral("feelist");
        // Column 0 is the hidden id here, so sorting by it would order the list by something the
        // user can't see.
        d.sort_first_column = false;
        d.editor_name = QStringLiteral("c_addfeelist_dialog");
        d.caption_add = QStringLiteral("新增費用資料");
        d.caption_change = QStringLiteral("修改費用資料");
        // The flag field is written out in full because the helpers make only text and number
        // fields; its values follow the same order as theirs.
        d.fields = {text("feeno", "代號", LeaveRule::trim_upper), text("feename", "費用"),
                    {QStringLiteral("way"), QStringLiteral("方向"), EditKind::flag, -1, LeaveRule::none, false},
                    text("remark", "備注")};
        d.checks = {empty("feeno", "代號不能為空！！！"), empty("feename", "費用不能為空！！！"),
                    taken("feeno", "代號已經存在！！！")};
        // Gives the flag a definite value in a new row, even if the user never touches it.
        d.new_row = {{QStringLiteral("way"), false}};
        all << d;
    }
    {
        Description d;
        d.form_name = QStringLiteral("currbasicdialog");
        d.table = QStringLiteral("currency");
        d.key = QStringLiteral("cu_no");
        d.caption = QStringLiteral("幣種資料");
        d.columns = {{"cu_no", "幣別"}, {"cu_name", "名稱"}, {"currcur", {}, false}, {"exch", "匯率"}, {"isserver", {}}};
        d.search_fields = {"cu_no", "cu_name"};
        d.search_captions = {"幣別", "名稱"};
        d.editor_name = QStringLiteral("addcurrdialog");
        d.caption_add = QStringLiteral("新增幣種資料");
        d.caption_change = QStringLiteral("修改幣種資料");
        // The rate takes four decimals, unlike the two of the price and balance fields.
        d.fields = {text("cu_no", "幣別", LeaveRule::trim_upper), text("cu_name", "名稱"), number("exch", "匯率", 4)};
        d.checks = {empty("cu_no", "幣別不能為空！！！", true), empty("exch", "彙率不能為空！！！"),
                    taken("cu_no", "此幣別對本位幣已經存在！！！")};
        d.sets_isserver = true;
        all << d;
    }
    {
        // The cashier's bank list is one more table of the same kind; its
        // balance is money and stays the server's (a new bank starts at the
        // column's default, 0). Banks and currencies are written through
        // their procedures (d_codetable_save.h).
        Description d;
        d.form_name = QStringLiteral("c_banks_dialog");
        d.table = QStringLiteral("banks");
        d.key = QStringLiteral("bank_no");
        d.caption = QStringLiteral("銀行資料");
        d.columns = {{"bank_no", "代號"}, {"bank_nam", "銀行名稱"}, {"bank_acc", "銀行帳號"}, {"balance", "帳戶餘額"}};
        d.search_fields = {"bank_no", "bank_nam"};
        d.search_captions = {"代號", "銀行名稱"};
        d.select_subject = QStringLiteral("banks");
        d.excel = true;
        // The export is followed by a new read of the table, so the balances shown afterwards are
        // the server's current ones.
        d.reload_after_excel = true;
        d.editor_name = QStringLiteral("c_addbanks_dialog");
        d.caption_add = QStringLiteral("新增銀行資料");
        d.caption_change = QStringLiteral("修改銀行資料");
        // The last argument makes the balance read-only: the editor shows it but takes no input
        // for it.
        d.fields = {text("bank_no", "代號", LeaveRule::trim_upper), text("bank_nam", "銀行名稱", LeaveRule::trim_upper),
                    text("bank_acc", "銀行帳號"), number("balance", "帳戶餘額", 2, true)};
        d.checks = {empty("bank_no", "代號不能為空！！！"), empty("bank_nam", "銀行名稱不能為空！！！"),
                    taken("bank_no", "代號已經存在！！！")};
        all << d;
    }
    return all;
}

}  // namespace

// The list is built once, at the first call, and never modified, so addresses of its entries stay
// valid; the window registration keeps such pointers in its lambdas.
const QList<Description>& descriptions()
{
    static const QList<Description> all = make_descriptions();
    return all;
}

// Returns nullptr for an unknown name, so the result must be tested before use. The pointer
// belongs to the static list and must not be deleted.
const Description* find(const QString& form_name)
{
    for (const Description& d : descriptions())
        if (d.form_name.compare(form_name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// Changes text for the two upper-case rules only: " usd " gives " USD " with upper and "USD" with
// trim_upper. none and clear_when_taken fall to the default and return it as it came.
QString apply_rule(LeaveRule rule, const QString& text)
{
    switch (rule) {
    case LeaveRule::upper:
        return text.toUpper();
    case LeaveRule::trim_upper:
        return text.trimmed().toUpper();
    default:
        return text;
    }
}

// A negative size means no limit. The size counts code points, not QChars, so a character stored
// as a surrogate pair counts once and isn't split: "中文品名" cut to 2 is "中文".
QString cut_to_size(const QString& text, int size)
{
    return size < 0 ? text : left_code_points(text, size);
}

// Escapes the LIKE wildcards so typed text matches itself: "5%_a" becomes "5\%\_a". The backslash
// is escaped too, or it would take away the meaning of the character after it. This relies on
// backslash being the pattern's escape character, as it is by default in PostgreSQL.
QString like_literal(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Three answers: true for taken, false for free, nullopt when the server could not be asked.
// Callers must test has_value() before the value, since an optional holding false is itself true
// in a condition. Case is ignored but blanks are not trimmed: with "Ab" stored, "aB" counts 1 and
// is taken.
std::optional<bool> code_taken(const QSqlDatabase& db, const Description& d, const QString& code)
{
    // The names are the description's, never typed; the code is bound and
    // compared as the unique indexes compare it.
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 t WHERE upper(t.%2) = upper(?)")
                            .arg(quote_sql_name(d.table), quote_sql_name(d.key));
    pgcall::Reply reply;
    DbError error;
    // A count yields one row even when nothing matches, so a reply without rows is treated as a
    // failure, not as a free code.
    if (!pgcall::exec(db, sql, {code}, &reply, &error) || reply.row_count() < 1)
        return std::nullopt;
    return reply.value(0, 0).toLongLong() > 0;
}

}  // namespace codetable

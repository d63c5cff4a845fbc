/*
 * Reads, searches and changes customers in one of two tables chosen by a flag. A search turns the
 * typed texts into a statement with bound values, which open_list runs and then binds to the same
 * table, so that write_change can later post through that list. The editor's side goes from the
 * current row to a Customer and back: current_customer fills it, small functions normalise single
 * boxes, check finds the first refusal, and write_change stores it. The column list is shared by
 * the grid, the SELECT and the editor, so a field must be in it before the editor can read it.
 */
#include "custfile.h"

#include "mycommon.h"
#include "recordset.h"
#include "rowset.h"
#include "serverlink.h"

namespace custfile {

// The name goes unquoted into the SQL text and into the binding, so it has to stay one of these
// two constants and not come from input.
QString table_name(bool standard)
{
    return standard ? QStringLiteral("cust") : QStringLiteral("cust_temp");
}

// Built once on the first call and shared afterwards. The order is both the grid's and the
// SELECT's. A hidden column is still read, because current_customer and write_change need its
// value, so removing one here takes it from the editor too.
const QList<ListColumn>& list_columns()
{
    static const QList<ListColumn> columns{
        {QStringLiteral("clno"), QStringLiteral("客戶代號")},
        {QStringLiteral("cname"), QStringLiteral("簡稱")},
        {QStringLiteral("chname"), QStringLiteral("中文全稱")},
        {QStringLiteral("isagent"), QStringLiteral("代理")},
        {QStringLiteral("iscommon"), QStringLiteral("公共客戶")},
        {QStringLiteral("isinvoice"), QStringLiteral("是否開發票")},
        {QStringLiteral("loc_code"), QStringLiteral("所屬站點")},
        {QStringLiteral("sector"), QStringLiteral("調派外務員")},
        {QStringLiteral("dayofweek"), QStringLiteral("周叫件日")},
        {QStringLiteral("redytime"), QStringLiteral("可收件時間")},
        {QStringLiteral("ename1"), QStringLiteral("英文名稱"), false},
        {QStringLiteral("caddr"), QStringLiteral("中文地址")},
        {QStringLiteral("enaddr1"), QStringLiteral("英文地址"), false},
        {QStringLiteral("city"), QStringLiteral("城市"), false},
        {QStringLiteral("state"), QStringLiteral("省/州"), false},
        {QStringLiteral("country"), QStringLiteral("國家"), false},
        {QStringLiteral("phone"), QStringLiteral("電話")},
        {QStringLiteral("faxno"), QStringLiteral("傳真"), false},
        {QStringLiteral("post_dist"), QStringLiteral("郵編"), false},
        {QStringLiteral("email"), QStringLiteral("Email"), false},
        {QStringLiteral("ctc_sale"), QStringLiteral("業務部聯絡人")},
        {QStringLiteral("account"), QStringLiteral("業務代表"), false},
        {QStringLiteral("invno"), QStringLiteral("IRS"), false},
        {QStringLiteral("invtitle"), QStringLiteral("發票抬頭"), false},
        {QStringLiteral("invaddr"), QStringLiteral("發票地址"), false},
        {QStringLiteral("bill_cycle"), QStringLiteral("付款"), false},
        {QStringLiteral("ctc_acc"), QStringLiteral("會計部聯絡人"), false},
        {QStringLiteral("enaddr2"), QStringLiteral("會計部電話"), false},
        {QStringLiteral("payterm"), QStringLiteral("付款期限")},
        {QStringLiteral("paydate"), QStringLiteral("出賬日期")},
        {QStringLiteral("discnt"), QStringLiteral("報價檔號")},
        {QStringLiteral("quotype"), QStringLiteral("啟用信用額度")},
        {QStringLiteral("balance"), QStringLiteral("信用額度")},
        {QStringLiteral("balance1"), QStringLiteral("余額")},
        {QStringLiteral("susp_date"), QStringLiteral("暫停日期")},
        {QStringLiteral("agree_date"), QStringLiteral("簽約時間")},
        {QStringLiteral("remark"), QStringLiteral("備注")},
        {QStringLiteral("lano"), QStringLiteral("修改次數"), false},
        {QStringLiteral("ename2"), QStringLiteral("上次修改人"), false},
    };
    return columns;
}

// Derived from list_columns, so a column added there is also selected. The two names appended at
// the end have no grid column, and each name must exist in both tables, since select_list uses the
// same list for either.
const QStringList& list_fields()
{
    static const QStringList fields = [] {
        QStringList names;
        for (const ListColumn& c : list_columns())
            names << c.field;
        names << QStringLiteral("pickuparea") << QStringLiteral("discnt_out");
        return names;
    }();
    return fields;
}

bool unrestricted(const QString& station_type, const QString& group)
{
    // The group is not trimmed and only its start counts: "admin2" passes, " admin" does not. The
    // station type must be exactly "2".
    return station_type == QLatin1String("2") || group.left(5).toUpper() == QLatin1String("ADMIN");
}

Box box_of(Choice choice)
{
    switch (choice) {
    case Choice::station: return Box::stano;
    case Choice::code: return Box::clno;
    case Choice::short_name: return Box::cname;
    case Choice::combined: return Box::combined;
    // The choices for all customers, agents and public customers take no text, so they need no
    // box.
    default: return Box::none;
    }
}

namespace {

// Selects from the table under the alias c, which the conditions in search_query and the ORDER BY
// rely on. The columns are named one by one, so the result has the order of list_fields whatever
// the table's own order is.
QString select_list(bool standard)
{
    QStringList columns;
    for (const QString& f : list_fields())
        columns << QStringLiteral("c.") + f;
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + table_name(standard) + QStringLiteral(" c");
}

// The text between two wildcards; the pattern has no escape character (see
// the statement), so only "%" and "_" are special in it.
QString contains_pattern(const QString& text)
{
    // For example "a_b" becomes "%a_b%", which also finds "xaxby", because the typed "_" stands
    // for one character of any kind.
    return QLatin1Char('%') + text + QLatin1Char('%');
}

}  // namespace

// Collects conditions and values side by side, then joins the conditions with AND. A restricted
// user of station "A1" who looks for code "c9" gets WHERE upper(c.clno) = upper(?) AND
// upper(c.loc_code) = upper(?) with the values "c9" and "A1". A choice whose box is blank returns
// nothing rather than a statement without its condition, which would list the whole file.
std::optional<ListQuery> search_query(bool standard, Choice choice, const SearchTexts& texts, bool restricted,
                                      const QString& own_station)
{
    QStringList terms;
    QVariantList values;
    // Codes as the unique indexes compare them; "contains" without an escape
    // character, so a backslash is a character like any other.
    const auto equals = [&](const char* column, const QString& text) {
        // A term and its value are added together, here and in contains, because the placeholders
        // are filled by position.
        terms << QStringLiteral("upper(c.%1) = upper(?)").arg(QLatin1String(column));
        values << text;
    };
    const auto contains = [&](const char* column, const QString& text) {
        terms << QStringLiteral("c.%1 ILIKE ? ESCAPE ''").arg(QLatin1String(column));
        values << contains_pattern(text);
    };
    switch (choice) {
    case Choice::all:
        break;
    case Choice::station:
        if (texts.stano.trimmed().isEmpty())
            return std::nullopt;
        equals("loc_code", texts.stano.trimmed());
        break;
    case Choice::code:
        if (texts.clno.trimmed().isEmpty())
            return std::nullopt;
        equals("clno", texts.clno.trimmed());
        break;
    case Choice::short_name:
        if (texts.cname.trimmed().isEmpty())
            return std::nullopt;
        contains("cname", texts.cname.trimmed());
        break;
    case Choice::agents:
        // A boolean column serves as the condition itself, so no value is bound for it.
        terms << QStringLiteral("c.isagent");
        break;
    case Choice::public_customers:
        terms << QStringLiteral("c.iscommon");
        break;
    case Choice::combined: {
        const QString chname = texts.chname.trimmed();
        const QString phone = texts.phone.trimmed();
        const QString contact = texts.contact.trimmed();
        const QString address = texts.address.trimmed();
        // One filled box is enough. Each further one narrows the result, and blank ones are left
        // out, since a pattern of "%%" would still drop the rows where that column is NULL.
        if (chname.isEmpty() && phone.isEmpty() && contact.isEmpty() && address.isEmpty())
            return std::nullopt;
        if (!chname.isEmpty())
            contains("chname", chname);
        if (!phone.isEmpty())
            contains("phone", phone);
        if (!contact.isEmpty())
            contains("ctc_sale", contact);
        if (!address.isEmpty())
            contains("caddr", address);
        break;
    }
    }
    // Added after the switch so that it applies to every choice. With the station choice both
    // conditions stand, so another station's code finds no rows; an empty own station still
    // restricts the list.
    if (restricted)
        equals("loc_code", own_station.trimmed());
    QString sql = select_list(standard);
    if (!terms.isEmpty())
        sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY c.clno");
    return ListQuery{sql, values};
}

ListQuery columns_only_query(bool standard)
{
    // The server returns no rows but still describes the columns, so their sizes are known without
    // reading a customer.
    return {select_list(standard) + QStringLiteral(" WHERE false"), {}};
}

bool open_list(RecordSet* list, ServerLink* link, bool standard, const ListQuery& query, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    // An error left from an earlier call has to be cleared, because err.is_error() is tested below
    // and would make a good connection look failed.
    err = DbError();
    list->close();
    // The list may still be bound to the other file. Unbinding before the first possible failure
    // keeps a failed open from leaving that old binding in place.
    list->unbind();
    if (!link) {
        err = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    const QSqlDatabase db = link->database(&err);
    if (err.is_error() || !list->open_query(db, query.sql, query.values, &err)) {
        list->close();
        return false;
    }
    // Bound only once the query has succeeded, and to the table it read. The function given here
    // keeps the bare link pointer and asks it for the connection when called, so the link must
    // outlive the binding.
    list->bind_table({[link](DbError* e) { return link->database(e); }, table_name(standard), {QStringLiteral("clno")}});
    return true;
}

// Fails in the same ways as open_list, but binds no table: these rows are only offered for choice.
bool open_pickup_areas(RecordSet* list, ServerLink* link, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!link) {
        list->close();
        err = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    const QSqlDatabase db = link->database(&err);
    if (err.is_error()
        || !list->open_query(db,
                             QStringLiteral("SELECT p.pickupareano, p.pickupareaname FROM pickuparea p "
                                            "ORDER BY p.pickupareano"),
                             {}, &err)) {
        list->close();
        return false;
    }
    return true;
}

bool may_delete(const QString& clno, const QString& own_station)
{
    // Two blank codes compare equal as well, so a customer without a code is refused when the user
    // has no station code.
    return clno.trimmed().compare(own_station.trimmed(), Qt::CaseInsensitive) != 0;
}

// ------------------------------------------------------------------ the editor

namespace {

// NULL and an empty text both read as empty here; write_change turns empty back into NULL.
QString text_of(const RecordSet* list, const char* field)
{
    const QVariant v = list->field(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

// Keeps NULL apart from 0, which matters for the quote numbers, where none and 0 are different
// answers.
std::optional<Decimal> number_of(const RecordSet* list, const char* field)
{
    const QVariant v = list->field(QLatin1String(field));
    if (v.isNull())
        return std::nullopt;
    return Decimal::from_variant(v);
}

}  // namespace

// Without a current row the result is a default Customer, whose empty code check refuses. A NULL
// flag reads as false and a NULL date as an invalid one, which write_change stores as NULL again.
Customer current_customer(const RecordSet* list)
{
    Customer c;
    if (!list || !list->is_active() || list->is_empty())
        return c;
    c.clno = text_of(list, "clno");
    c.cname = text_of(list, "cname");
    c.chname = text_of(list, "chname");
    c.ename1 = text_of(list, "ename1");
    c.caddr = text_of(list, "caddr");
    c.enaddr1 = text_of(list, "enaddr1");
    c.sector = text_of(list, "sector");
    c.loc_code = text_of(list, "loc_code");
    c.city = text_of(list, "city");
    c.state = text_of(list, "state");
    c.country = text_of(list, "country");
    c.email = text_of(list, "email");
    c.post_dist = text_of(list, "post_dist");
    c.phone = text_of(list, "phone");
    c.faxno = text_of(list, "faxno");
    c.account = text_of(list, "account");
    c.ctc_sale = text_of(list, "ctc_sale");
    c.invno = text_of(list, "invno");
    c.invtitle = text_of(list, "invtitle");
    c.invaddr = text_of(list, "invaddr");
    c.bill_cycle = text_of(list, "bill_cycle");
    c.ctc_acc = text_of(list, "ctc_acc");
    c.enaddr2 = text_of(list, "enaddr2");
    c.dayofweek = text_of(list, "dayofweek");
    c.redytime = text_of(list, "redytime");
    c.paydate = text_of(list, "paydate");
    c.remark = text_of(list, "remark");
    c.pickuparea = text_of(list, "pickuparea");
    // NULL becomes 0 for these two numbers and is written back as 0, so saving an otherwise
    // untouched customer fills them in.
    c.payterm = number_of(list, "payterm").value_or(Decimal::from_int(0));
    c.balance = number_of(list, "balance").value_or(Decimal::from_int(0));
    c.discnt = number_of(list, "discnt");
    c.discnt_out = number_of(list, "discnt_out");
    c.quotype = list->field(QStringLiteral("quotype")).toBool();
    c.isagent = list->field(QStringLiteral("isagent")).toBool();
    c.iscommon = list->field(QStringLiteral("iscommon")).toBool();
    c.isinvoice = list->field(QStringLiteral("isinvoice")).toBool();
    c.susp_date = list->field(QStringLiteral("susp_date")).toDateTime();
    c.agree_date = list->field(QStringLiteral("agree_date")).toDateTime();
    return c;
}

QDateTime default_susp_date(const QDate& today)
{
    // 30000 days are about 82 years, so a new customer is in effect not suspended. The time is
    // midnight.
    return QDateTime(today.addDays(30000), QTime(0, 0));
}

// "1 200" gives 1200, while "12a" and a box of blanks give none.
std::optional<Decimal> box_number(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty() || !is_digits(digits))
        return std::nullopt;
    return Decimal::parse(digits);
}

QString ready_time(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(":") || !is_hour_minute(text))
        return no_ready_time;
    return text;
}

// Returns the text whole, blanks included, since the position of a digit carries meaning. Only the
// digits 0 to 9 count.
QString weekly_days(const QString& text)
{
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            return text;
    }
    return {};
}

// " pp " gives "PP"; an empty or unknown text gives "CA".
QString bill_cycle(const QString& text)
{
    for (const QString& item : bill_cycles) {
        if (text.trimmed().compare(item, Qt::CaseInsensitive) == 0)
            return item;
    }
    return default_bill_cycle;
}

// The order decides which message the user sees when several things are missing. Either of the two
// names is enough, and a zero credit limit is refused only while quotype is set.
Refusal check(const Customer& c)
{
    if (c.clno.trimmed().isEmpty())
        return Refusal::no_code;
    if (c.cname.trimmed().isEmpty() && c.chname.trimmed().isEmpty())
        return Refusal::no_name;
    if (c.loc_code.trimmed().isEmpty())
        return Refusal::no_station;
    if (c.quotype && c.balance.is_zero())
        return Refusal::no_credit_limit;
    return Refusal::none;
}

QString refusal_text(Refusal refusal)
{
    switch (refusal) {
    case Refusal::no_code: return text_no_code;
    case Refusal::no_name: return text_no_name;
    case Refusal::no_station: return text_no_station;
    case Refusal::no_credit_limit: return text_no_credit_limit;
    case Refusal::none: break;
    }
    return {};
}

// Puts the list's current row into edit state, sets every field and posts once, so the row is
// changed as a whole or not at all.
bool write_change(RecordSet* list, const Customer& c, const QString& userid, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    // edit() comes last, so it is called only on an open list that has a row. Once it succeeds,
    // the function must end in post or cancel.
    if (!list || !list->is_active() || list->is_empty() || !list->edit()) {
        err = DbError::other(QStringLiteral("沒有可修改的客戶資料"));
        return false;
    }
    // A text as stored: trimmed, NULL when empty, at most the column's
    // characters (the server would refuse a longer one).
    const auto put_text = [&](const char* field, const QString& value, bool trim = true) {
        const QString name = QLatin1String(field);
        QString v = trim ? value.trimmed() : value;
        const int at = list->field_index(name);
        // Without a known size the text goes uncut. The cut counts code points, as the server
        // counts characters; a QString's own length counts a character outside the basic plane as
        // two.
        if (at >= 0 && list->fields().at(at).size > 0)
            v = left_code_points(v, list->fields().at(at).size);
        list->set_field(name, v.isEmpty() ? QVariant() : QVariant(v));
    };
    const auto put_number = [&](const char* field, const std::optional<Decimal>& value) {
        list->set_field(QLatin1String(field), value ? value->to_variant() : QVariant());
    };
    put_text("cname", c.cname);
    put_text("chname", c.chname);
    put_text("sector", c.sector);
    // Not trimmed, because a leading blank holds a position: " 2" would become "2" and move the
    // digit to the first place.
    put_text("dayofweek", c.dayofweek, false);
    put_text("redytime", c.redytime);
    put_text("ename1", c.ename1);
    put_text("loc_code", c.loc_code);
    put_text("caddr", c.caddr);
    put_text("enaddr1", c.enaddr1);
    put_text("city", c.city);
    put_text("state", c.state);
    put_text("country", c.country);
    put_text("phone", c.phone);
    put_text("faxno", c.faxno);
    put_text("post_dist", c.post_dist);
    put_text("email", c.email);
    put_text("ctc_sale", c.ctc_sale);
    put_text("account", c.account);
    put_text("invtitle", c.invtitle);
    put_text("invno", c.invno);
    put_text("invaddr", c.invaddr);
    put_text("bill_cycle", c.bill_cycle);
    put_text("pickuparea", c.pickuparea);
    put_text("ctc_acc", c.ctc_acc);
    put_text("enaddr2", c.enaddr2);
    put_number("payterm", c.payterm);
    put_text("paydate", c.paydate);
    put_number("discnt", c.discnt);
    put_number("balance", c.balance);
    list->set_field(QStringLiteral("quotype"), c.quotype);
    list->set_field(QStringLiteral("susp_date"), c.susp_date.isValid() ? QVariant(c.susp_date) : QVariant());
    list->set_field(QStringLiteral("isagent"), c.isagent);
    list->set_field(QStringLiteral("agree_date"), c.agree_date.isValid() ? QVariant(c.agree_date) : QVariant());
    put_text("remark", c.remark);
    list->set_field(QStringLiteral("iscommon"), c.iscommon);
    put_text("ename2", userid);
    // Counts from the value the row was read with, so 4 becomes 5, and a NULL, which reads as 0,
    // becomes 1.
    list->set_field(QStringLiteral("lano"), list->old_value(QStringLiteral("lano")).toInt() + 1);
    list->set_field(QStringLiteral("isinvoice"), c.isinvoice);
    put_number("discnt_out", c.discnt_out);
    if (list->post(&err))
        return true;
    // Ends the edit state and drops the values set above, so the list shows the row as it was
    // read.
    list->cancel();
    return false;
}

// 23503 is the SQLSTATE of a foreign key violation. Other refusals, such as a duplicate key with
// 23505, give false.
bool is_no_such_station(const DbError& error)
{
    // The customer tables' one check of a written value against another
    // table: the station.
    return error.sqlstate == QLatin1String("23503");
}

}  // namespace custfile

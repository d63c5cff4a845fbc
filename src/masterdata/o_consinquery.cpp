/*
 * Turns search choices and typed texts into SQL with bound values, and holds the rules for what an
 * entry looks like when stored. Both searches collect terms and values side by side and end in
 * joined(), which adds the fixed order. The column sizes in entry_columns() drive the cutting in
 * stored_entry(). Apart from delete_current() nothing here touches a record set, so the windows
 * run the queries themselves.
 */
#include "o_consinquery.h"

#include "recordset.h"
#include "rowset.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

namespace consignee {

namespace {

// The book's list and the picker read every column; the running number
// keeps the order stable.
const QString select_all = QStringLiteral("SELECT c.* FROM consin c");
const QString in_order = QStringLiteral(" ORDER BY c.no");

// The column name is pasted into the SQL, so it has to be a fixed name from the code, not typed
// text. Plain equality leaves % and _ in the value without special meaning.
QString whole_text_equals(const char* column)
{
    return QStringLiteral("upper(c.%1) = upper(?)").arg(QLatin1String(column));
}

// The doubled backslash in the source reaches the server as one, the same character
// contains_pattern() puts before a wildcard. The two must change together.
QString column_contains(const char* column)
{
    return QStringLiteral("c.%1 ILIKE ? ESCAPE '\\'").arg(QLatin1String(column));
}

// Each term carries one "?", so values must come in the order of the terms. Without terms there is
// no WHERE and the whole book is read.
Query joined(QStringList terms, QVariantList values)
{
    Query q;
    q.sql = select_all;
    if (!terms.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    q.sql += in_order;
    q.values = std::move(values);
    return q;
}

}  // namespace

const QList<Column>& entry_columns()
{
    static const QList<Column> columns{
        {"unifyno", 30}, {"id", 20},        {"consin", 60},  {"consinee", 30}, {"tel", 30},
        {"cnaddr", 60},  {"enconsin1", 60}, {"enaddr3", 60}, {"city", 30},     {"state", 30},
    };
    return columns;
}

// The 0 for an unknown column is taken by cut_to() as "no limit", so a misspelt name leaves the
// text uncut instead of emptying it.
int column_size(const QString& column)
{
    for (const Column& c : entry_columns())
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.size;
    return 0;
}

QString column_size_query()
{
    return QStringLiteral("SELECT c.* FROM consin c WHERE false");
}

// Only the first five characters of the group count, in either case: with station type "1",
// "Admin2" is unrestricted and "SALES" is restricted. Nothing is trimmed, so a leading blank
// spoils the match.
bool restricted(const QString& station_type, const QString& group)
{
    return station_type != QLatin1String("2") && group.left(5).toUpper() != QLatin1String("ADMIN");
}

QString contains_pattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        // The backslash is escaped as well, or a typed one would swallow the meaning of the
        // character after it. The text 5%_a becomes %5\%\_a%.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Query find_query(const FindCondition& condition)
{
    QStringList terms;
    QVariantList values;
    // The single-box searches do not skip a blank text: it is compared as an empty string, not
    // taken as "all".
    switch (condition.by) {
    case FindBy::All:
        break;
    case FindBy::Station:
        terms << whole_text_equals("enaddr2");
        values << condition.station.trimmed();
        break;
    case FindBy::Customer:
        terms << whole_text_equals("id");
        values << condition.clno.trimmed();
        break;
    case FindBy::ShortName:
        terms << whole_text_equals("unifyno");
        values << condition.unifyno.trimmed();
        break;
    case FindBy::Combined: {
        const std::pair<const char*, QString> boxes[] = {
            {"consinee", condition.consinee}, {"tel", condition.tel},
            {"consin", condition.consin},     {"cnaddr", condition.cnaddr}};
        for (const auto& [column, text] : boxes) {
            // A blank box adds no term, because "%%" would still drop rows whose column is null.
            // With all four blank, only the own station, if given, limits the list.
            if (text.trimmed().isEmpty())
                continue;
            terms << column_contains(column);
            values << contains_pattern(text.trimmed());
        }
        break;
    }
    }
    // Stands after the switch so that it joins whichever search was chosen. Searching station B01
    // with own station A01 asks for both in the same column and finds nothing.
    if (!condition.own_station.trimmed().isEmpty()) {
        terms << whole_text_equals("enaddr2");
        values << condition.own_station.trimmed();
    }
    return joined(terms, values);
}

bool picks_by_phone(int caller_code)
{
    return caller_code == 5 || caller_code == 6;
}

// The key is bound as it comes, so the caller trims it. An empty key is compared too; it does not
// list the whole book here.
Query picker_query(int caller_code, const QString& key, bool by_phone)
{
    return joined({whole_text_equals(by_phone || picks_by_phone(caller_code) ? "tel" : "id")}, {key});
}

// The order decides which box is reported when several are blank: without customer and phone the
// answer is Customer.
Missing first_missing(const Entry& entry)
{
    if (entry.clno.trimmed().isEmpty())
        return Missing::Customer;
    if (entry.consinee.trimmed().isEmpty())
        return Missing::Consignee;
    if (entry.tel.trimmed().isEmpty())
        return Missing::Phone;
    return Missing::None;
}

// Counts code points, so a character stored as a surrogate pair is never split in half.
QString cut_to(const QString& text, int size)
{
    return size > 0 ? left_code_points(text, size) : text;
}

Entry stored_entry(const Entry& entry, bool adding)
{
    // Trimming comes before cutting, so leading blanks do not use up the column's room. An empty
    // text passes unmarked; first_missing() is what reports it.
    const auto required = [](const QString& text, const char* column) {
        return cut_to(text.trimmed(), column_size(QLatin1String(column)));
    };
    const auto optional = [&](const QString& text, const char* column) {
        const QString t = required(text, column);
        return t.isEmpty() ? empty_mark : t;
    };
    Entry e;
    // When changing, an emptied unifyno stays empty; only a new entry gets the mark.
    e.unifyno = adding ? optional(entry.unifyno, "unifyno") : required(entry.unifyno, "unifyno");
    e.clno = required(entry.clno, "id");
    e.consin = optional(entry.consin, "consin");
    e.consinee = required(entry.consinee, "consinee");
    e.tel = required(entry.tel, "tel");
    e.cnaddr = optional(entry.cnaddr, "cnaddr");
    e.enconsin1 = optional(entry.enconsin1, "enconsin1");
    e.enaddr3 = optional(entry.enaddr3, "enaddr3");
    e.city = optional(entry.city, "city");
    e.state = optional(entry.state, "state");
    return e;
}

bool delete_current(RecordSet* list, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    // Cleared first, so a caller reusing its error object does not see an earlier failure.
    err = DbError();
    if (!list || !list->is_active() || list->is_empty()) {
        err = DbError::other(QStringLiteral("沒有可刪除的記錄"));
        return false;
    }
    if (!list->is_bound()) {
        err = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    // The list is bound by this column, so without it the row could not be found on the server.
    if (list->field_index(QStringLiteral("no")) < 0) {
        err = DbError::other(QStringLiteral("主鍵字段no不在記錄集中"));
        return false;
    }
    // The row goes only while every column holds what the list shows: a
    // change of another workstation (the book's or a waybill's, which
    // both stamp the row) leaves it alone.
    return list->remove(&err, RecordSet::RowMatch::AllFields);
}

}  // namespace consignee

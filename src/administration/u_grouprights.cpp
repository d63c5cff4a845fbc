/*
 * Holds the rules for group names and visibility, reads the rights table, and wraps the three
 * server procedures that change it. In that table the first columns describe a menu item and each
 * further column is a group, so listing groups means listing column names, and a group's rights
 * are the values down its column. The procedure classes register their parameters in the
 * constructor; the caller then fills the public fields, and run adds the operator, calls and
 * returns the server's answer.
 */
#include "u_grouprights.h"

#include "datamodule1.h"
#include "loginvalues.h"
#include "recordset.h"
#include "serverlink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Longer than any name the server takes, so a name cut to it is still
// refused as too long rather than taken shortened.
constexpr int name_param_size = 200;
// The rights of every item, as JSON; a text cut short is no JSON and fails.
constexpr int rights_param_size = 1 << 20;

// Narrower than QChar::isDigit, which also accepts digits of other scripts. A full-width １ passes
// here and is refused by is_name_character instead.
bool is_ascii_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The compact form has no indentation or line breaks, which keeps the text well under the
// parameter size.
QString json_text(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace

namespace group_rights {

bool is_name_character(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_'
        // Han ideographs: extension A, the unified block, the compatibility
        // block, and the supplementary planes' extensions.
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x323AF);
}

// Returns the first fault found, so the order decides the message: an existing name with a
// forbidden character counts as a duplicate, not as a bad character.
NameFault check_name(const QString& name, const QStringList& columns)
{
    if (name.isEmpty())
        return NameFault::Empty;
    // A leading point gets the same answer as a digit; without this test it would come out as
    // BadCharacter.
    if (is_ascii_digit(name.front()) || name.front() == QLatin1Char('.'))
        return NameFault::LeadingDigit;
    // Case is ignored, so Sales is refused when SALES exists.
    for (const QString& column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return NameFault::Duplicate;
    }
    for (char32_t c : name.toUcs4()) {
        if (!is_name_character(c))
            return NameFault::BadCharacter;
    }
    // Two limits apply. Characters are counted as code points, so an ideograph stored as a
    // surrogate pair counts once. Common Han characters take three bytes each in UTF-8, so 21 need
    // 63 bytes and 22 need 66, and the byte limit stops such names before the character limit.
    if (name.toUcs4().size() > name_max_characters || name.toUtf8().size() > name_max_bytes)
        return NameFault::TooLong;
    return NameFault::None;
}

bool is_protected(const QString& group)
{
    return group.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0
        || group.compare(QLatin1String("ADMIN_AREA"), Qt::CaseInsensitive) == 0;
}

// The viewer's group is compared exactly, the listed group by its first five letters in any case.
// A user of ADMIN_AREA therefore sees neither ADMIN, nor admin2, nor their own group.
bool is_listed(const QString& group, const QString& login_group)
{
    return login_group == QLatin1String("ADMIN") || group.left(5).compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) != 0;
}

// `error` must not be null, as it is written and tested here. A failed connection is noticed
// before the query, so no statement runs on it.
bool read_table(RecordSet& table, DbError* error)
{
    ServerLink* link = TDataModule1::server_link();
    if (!link) {
        *error = DbError::other(QStringLiteral("沒有服務器連接"));
        return false;
    }
    const QSqlDatabase db = link->database(error);
    return !error->is_error() && table.open_query(db, table_sql, {}, error);
}

QStringList all_columns(const RecordSet& table)
{
    QStringList names;
    for (const FieldDef& field : table.fields())
        names << field.name;
    return names;
}

// Empty when the table has no column beyond those describing the item.
QStringList group_columns(const RecordSet& table)
{
    return all_columns(table).mid(item_columns);
}

// One row per record in table order, with copied values that outlive a reopening of the table. An
// empty or unknown group leaves group_field at -1, and every row is then not allowed.
QList<ItemRow> item_rows(const RecordSet& table, const QString& group)
{
    // Exact names: two columns may differ in case only.
    int group_field = -1;
    for (int i = item_columns; i < table.field_count(); ++i) {
        if (table.fields().at(i).name == group)
            group_field = i;
    }
    QList<ItemRow> rows;
    for (int r = 0; r < table.record_count(); ++r) {
        ItemRow row;
        row.item_id = table.value(r, 0).toString();
        row.item_name = table.value(r, 1).toString();
        const QVariant level = table.value(r, 2);
        // A missing level counts as 1.
        row.item_num = level.isNull() ? 1 : level.toInt();
        row.allowed = group_field >= 0 && table.value(r, group_field).toBool();
        rows << row;
    }
    return rows;
}

}  // namespace group_rights

// --- Procedures --------------------------------------------------------------

Tgroup_add::Tgroup_add(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_group_add"), link)
{
    text("@operator", operator_, 20);
    text("@group_name", group_name, name_param_size);
    text("@rights", rights_text_, rights_param_size);
}

// Empty when the call failed, with the reason in `error`; callers can so tell a failed call from a
// refusal by the server, which comes as a number.
std::optional<int> Tgroup_add::run(DbError* error)
{
    // Taken at each run, so the operator is whoever is logged in at the time of the call.
    operator_ = login().login_userid;
    QJsonArray array;
    // A ticked item 7 becomes {"allowed":true,"item_id":"7"} in the array.
    for (const auto& [item_id, allowed] : rights)
        array.append(QJsonObject{{QStringLiteral("item_id"), item_id}, {QStringLiteral("allowed"), allowed}});
    rights_text_ = json_text(array);
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

Tgroup_rights::Tgroup_rights(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_group_rights"), link)
{
    text("@operator", operator_, 20);
    text("@group_name", group_name, name_param_size);
    text("@rights", rights_text_, rights_param_size);
}

std::optional<int> Tgroup_rights::run(DbError* error)
{
    operator_ = login().login_userid;
    QJsonArray array;
    for (const Change& change : rights) {
        // Carries the earlier right as well: item 7 just unticked becomes
        // {"allowed":false,"item_id":"7","was":true}.
        array.append(QJsonObject{{QStringLiteral("item_id"), change.item_id},
                                 {QStringLiteral("was"), change.was},
                                 {QStringLiteral("allowed"), change.allowed}});
    }
    rights_text_ = json_text(array);
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

// Needs only the operator and the name. The name goes exactly as the caller gives it, since two
// columns may differ in case only.
Tgroup_drop::Tgroup_drop(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_group_drop"), link)
{
    text("@operator", operator_, 20);
    text("@group_name", group_name, name_param_size);
}

std::optional<int> Tgroup_drop::run(DbError* error)
{
    operator_ = login().login_userid;
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

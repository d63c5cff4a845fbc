/*
 * Opens the local database's pod rows for editing and its pod_refused rows as a plain list, and
 * checks or cleans texts before they are stored. Both lists go through open_local_list, which
 * leaves the record set unbound; open_local_pod then binds it to pod, so post_local_pod belongs
 * after that call. Posting strips control characters but does not check widths, which
 * local_pod_problem reports separately for a row held as a hash.
 */
#include "localpod.h"

#include "datamodule_m.h"
#include "recordset.h"

#include <algorithm>

namespace {

// Without a data module the result is an invalid connection, so callers test the error, not the
// handle.
QSqlDatabase local_database(DbError* error)
{
    if (TDataModule_m* local = TDataModule_m::instance())
        return local->ADOConnection_m();
    if (error)
        *error = DbError::other(QStringLiteral("本地數據庫沒有打開"));
    return {};
}

// Opens `query` on the local database, unbound; closed on failure.
bool open_local_list(RecordSet* query, const QString& sql, const QVariantList& values, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    // Cleared first because the is_error test below would take an error left by an earlier call
    // for a missing database.
    err = DbError();
    if (!query) {
        err = DbError::other(QStringLiteral("沒有記錄集"));
        return false;
    }
    query->close();
    query->unbind();
    const QSqlDatabase db = local_database(&err);
    if (err.is_error())
        return false;
    if (!query->open_query(db, sql, values, &err)) {
        query->close();
        return false;
    }
    return true;
}

}  // namespace

bool open_local_pod(RecordSet* query, const QString& where_text, const QVariantList& values, DbError* error)
{
    if (!open_local_list(query, QStringLiteral("select * from pod ") + where_text, values, error))
        return false;
    // Binds the function itself, not an open connection, with id as the key column.
    query->bind_table({local_database, QStringLiteral("pod"), {QStringLiteral("id")}});
    return true;
}

QString clean_scan_text(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // This category also covers U+0080 to U+009F, more than refused_character does; "AB\r\n"
        // becomes "AB", while surrogate pairs pass unchanged.
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

bool post_local_pod(RecordSet* query, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!query) {
        err = DbError::other(QStringLiteral("沒有記錄集"));
        return false;
    }
    for (int i = 0; i < query->field_count(); ++i) {
        const QVariant value = query->field(i);
        if (value.metaType() != QMetaType::fromType<QString>())
            continue;
        const QString text = value.toString();
        const QString clean = clean_scan_text(text);
        // A null text compares equal to its empty cleaned copy, so it stays null.
        if (clean != text)
            query->set_field(i, clean);
    }
    return query->post(&err);
}

namespace {

struct TextColumn {
    const char* name;
    int width;  // characters, as the buffer counts them
    const char* caption;
};

// The buffer's text columns (server/local/0001_pod.sql and its checks), in
// the order a problem is told: the device's own values first.
constexpr TextColumn text_columns[] = {
    {"jobno", 20, "運單號碼"},   {"bagno", 30, "袋號"},        {"ctrno", 10, "來源/去向代號"},
    {"operator", 10, "操作員"},  {"stat_code", 5, "掃描類型"}, {"refno", 20, "轉單號"},
    {"loc_code", 10, "站點代號"}, {"loc_name", 30, "站點名稱"}, {"ctrname", 30, "來源/去向"},
    {"stat_name", 60, "狀態"},   {"manino", 20, "網絡代號"},   {"mani_id", 25, "記錄號"},
    {"stat_time", 4, "掃描時間"}, {"c1", 30, "航班號"},        {"c2", 30, "起飛時間"},
    {"dest", 30, "到付款"},      {"isserver", 1, "同時到件"},  {"remark", 30, "備注"},
};

// The characters the buffer refuses: NUL and the other C0 controls, DEL.
bool refused_character(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}

}  // namespace

// Returns the first problem in table order, or an empty string when there is none; absent and null
// columns are skipped.
QString local_pod_problem(const QHash<QString, QVariant>& row)
{
    for (const TextColumn& column : text_columns) {
        const auto found = row.constFind(QString::fromLatin1(column.name));
        if (found == row.constEnd() || found->isNull())
            continue;
        const QString text = found->toString();
        // SQLite counts code points, not UTF-16 units.
        const QList<uint> points = text.toUcs4();
        const QString caption = QString::fromUtf8(column.caption);
        if (std::any_of(points.cbegin(), points.cend(), [](uint c) { return refused_character(c); }))
            return caption + QStringLiteral("含有控制字元");
        // For jobno, 20 characters outside the BMP pass, though QString::size() gives 40; 21 fail.
        if (points.size() > column.width)
            return caption + QStringLiteral("超過%1個字元：").arg(column.width) + text;
    }
    return QString();
}

bool open_refused_pod(RecordSet* query, DbError* error)
{
    // Newest id first, and left without a table binding.
    return open_local_list(query, QStringLiteral("select * from pod_refused order by id desc"), {}, error);
}

#pragma once

// The consignee book's rules and SQL, apart from its windows: who is kept
// to the own station, the searches of the book and of the picker (every
// typed text a bound value), the entry of the add/change dialog as it is
// stored, and the delete that refuses a row another workstation changed.

#include "dberror.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QSqlDatabase;
class RecordSet;

namespace consignee {

inline const QString table = QStringLiteral("consin");
// What an optional text left empty is stored as.
inline const QString empty_mark = QStringLiteral("*");

// A text column of the book with the characters it holds on the server.
struct Column {
    const char* name;
    int size;
};
// The ten columns of the add/change dialog, in its tab order: unifyno, id,
// consin, consinee, tel, cnaddr, enconsin1, enaddr3, city, state.
const QList<Column>& entry_columns();
// The characters the column holds (0 for one that is not an entry column).
int column_size(const QString& column);
// Reads the book's columns without a row (their sizes come with them).
QString column_size_query();

// A user is kept to the consignees of the own station unless the station
// is a finance centre (type "2") or the group begins with "ADMIN".
bool restricted(const QString& station_type, const QString& group);

struct Query {
    QString sql;
    QVariantList values;
};

// --- The book's search (查找) ---------------------------------------------------

enum class FindBy { All, Station, Customer, ShortName, Combined };

struct FindCondition {
    FindBy by = FindBy::Customer;
    QString station;   // 站點代號
    QString clno;      // 客戶代號
    QString unifyno;   // 簡稱
    // 組合查詢: each non-empty box adds one "contains".
    QString consinee;
    QString tel;
    QString consin;
    QString cnaddr;
    // For a restricted user the own station: every search also asks for it.
    QString own_station;
};

// The rows of the condition, in the book's order: station, customer and
// short name compare whole texts without regard to case; the combined
// search looks for each text inside its column, wildcards in it taken as
// ordinary characters. Values trimmed.
Query find_query(const FindCondition& condition);
// A LIKE pattern (escape character "\") that finds `text` anywhere.
QString contains_pattern(const QString& text);

// --- The picker ------------------------------------------------------------------

// Caller codes 5 and 6 look a phone up, every other code a customer.
bool picks_by_phone(int caller_code);
// The consignees whose phone (or customer code) is the key: a whole text,
// compared without regard to case, a wildcard in the key an ordinary
// character. `by_phone` looks the phone up whatever the code (check dialog
// A's lookup by phone writes as its code 7, which otherwise lists a
// customer's book).
Query picker_query(int caller_code, const QString& key, bool by_phone = false);

// --- The add/change dialog ------------------------------------------------------

// What the ten boxes hold.
struct Entry {
    QString unifyno, clno, consin, consinee, tel, cnaddr, enconsin1, enaddr3, city, state;
};

enum class Missing { None, Customer, Consignee, Phone };
// The first required box that is empty after trimming, in the dialog's
// order of checks.
Missing first_missing(const Entry& entry);
// The entry as it is stored: each text trimmed and cut to its column; the
// optional texts (consin, cnaddr, enconsin1, enaddr3, city, state, and
// unifyno when adding) "*" when empty.
Entry stored_entry(const Entry& entry, bool adding);
// `text` cut to `size` characters (a character outside the basic plane is
// one).
QString cut_to(const QString& text, int size);

// --- Delete ------------------------------------------------------------------------

// Deletes the list's current row from the book when it still holds what the
// list read (no other workstation changed or deleted it meanwhile); then
// the row leaves the list. False with `error` set otherwise; a row that
// changed or went gets stale_row_text.
inline const QString stale_row_text = QStringLiteral("記錄已被其他用戶修改或刪除");
bool delete_current(RecordSet* list, DbError* error);

}  // namespace consignee

#pragma once

// The queries of the customs detail list and the bag-code summary: the SQL
// of the chosen tab with its values bound, never written into the text.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace customs_detail {

enum class Tab {
    by_entry_time,  // 按錄入時間查詢
    by_manino,      // 按提單主號查詢
    by_inoucode,    // 按清關袋號查詢
    by_jobno,       // 按運單號碼查詢 (detail list only)
};

struct Filter {
    Tab tab = Tab::by_entry_time;
    QDateTime start, end;
    QString station;  // loc_code; empty: every station
    QString flight;   // flight_no; empty: any
    QStringList memo;  // the memo's lines of a memo tab
};

struct Query {
    QString sql;
    QVariantList values;
};

// The memo's non-empty trimmed lines.
QStringList memo_values(const QStringList& lines);

// False when a memo tab holds no value (no query runs then).
bool detail_query(const Filter& filter, Query* query);
// False as above, and for the waybill-number tab, which the summary lacks.
bool summary_query(const Filter& filter, Query* query);

}  // namespace customs_detail

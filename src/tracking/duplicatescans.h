#pragma once

// Duplicate scan-record removal without its window: the repeated receiving,
// arrival or shipping scans of waybills at one station, four ways of
// listing them, and taking one scan out of fee settlement or putting it
// back (st_kestrova_pod_clearsettle, which checks every rule on the server
// and records the acting user).
//
// The lists stand on pod (stat_code, upper(loc_code), "date") for the period
// and pod (jobno) for the waybills' other scans.

#include "dataclass.h"
#include "dberror.h"
#include "monitorparts.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

class RecordSet;

namespace duplicates {

// 入庫: receiving and arrival together; 出庫: shipping.
enum class Direction { Inbound, Outbound };

// The tabs, in their order: 全部運單, 做兩次結算運單, 未處理運單, 已清除結算運單.
enum class Listing { All, SettledTwice, Unprocessed, Cleared };

struct Criteria {
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;  // the chosen station's code (required)
    Direction direction = Direction::Inbound;
    Listing listing = Listing::All;
};

using Statement = monitor::Statement;

// All, SettledTwice, Unprocessed: every scan of the direction at the station,
// of any date, of the waybills with more than one such scan in the period
// (counting only the listing's scans), by waybill, then time. Cleared: the
// cleared, unsettled scans of the period, by time. Each row carries the
// scan's columns and the waybill's cc_charge and cod_charge.
Statement listing(const Criteria& criteria);

bool open(RecordSet* rows, const QSqlDatabase& db, const Criteria& criteria, DbError* error = nullptr);

// A bill number of this length or more in c2 means the scan is settled.
constexpr int settled_bill_length = 11;
bool is_settled(const QString& c2);

// The answers of st_kestrova_pod_clearsettle.
enum Answer {
    failed = -1,  // the call failed (error says why)
    done = 0,
    gone = 1,
    settled = 2,
    unchanged = 3,      // already cleared, or already put back
    last_counting = 4,  // clearing would leave the waybill's fee unsettled
    other_station = 5,
};

// What the window says for a refusal of a clear (`clear` true) or an undo.
QString refusal_text(int answer, bool clear);

}  // namespace duplicates

class Tpod_clearsettle : public DataClass {
public:
    explicit Tpod_clearsettle(ServerLink* link = nullptr);

    QVariant id;  // the server row's id
    bool clear = true;  // false: put back
    QString operator_;  // the acting user

    int run(DbError* error);
};

#pragma once

// The scan-weight monitor without its window: the weighings of a station's
// shipping or arrival scans in a period beside their waybill's actual
// weight, optionally only those that differ by at least an amount; and the
// totals of the status bar. scale_weig stands on pod, whose (stat_code,
// upper(loc_code), "date") index finds a station's scans of one kind.

#include "decimal.h"
#include "monitorstatement.h"

#include <QDateTime>

class RecordSet;

namespace weighmonitor {

enum class Page { Arrival, Shipping };

QString status_code(Page page);       // "AF" / "DF"
QString counterpart_label(Page page); // "上一站點" / "下一站點"
QStringList counterpart_titles(Page page);

struct Criteria {
    Page page = Page::Shipping;
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;      // chosen code, required
    QString counterpart;  // chosen code; empty: any
    bool difference = false;       // 重量差額
    bool actual_over = false;      // false: 核重>=實重+w; true: 實重>=核重+w
    Decimal amount;                // w
};

// Columns actual, date, jobno, stat_code, loc_code, loc_name, pcs, ctrno,
// ctrname, scale_weig, actual1, operator, remark; ordered by date.
tracking::Statement query(const Criteria& criteria);

// The caption of the direction button.
QString direction_caption(bool actual_over);

struct Totals {
    int rows = 0;
    qint64 pcs = 0;
    Decimal actual = Decimal(0, 2);
    Decimal scale = Decimal(0, 2);
    Decimal difference = Decimal(0, 2);
    // "票數", rows, "件數", pcs, "實重", …: the ten panels, weights with two
    // decimals.
    QStringList panels() const;
};
// A weighing without a waybill adds nothing to the actual weight and the
// difference.
Totals totals(const RecordSet& rows);
Totals zero_totals();

}  // namespace weighmonitor

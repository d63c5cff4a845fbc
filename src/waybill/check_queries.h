#pragma once

// The queries of the check submission list and the unchecked list, and the
// totals both show: what the windows (c_checkfrm.h, c_notcheckfrm.h) run
// and show, without a widget. Every value is bound; periods as date-time
// values.

#include "decimal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace check_lists {

struct Query {
    QString sql;
    QVariantList values;
};

// The checker's checked but unsubmitted waybills of the last seven days by
// the server's clock (checkdate), oldest check first. NULL iskm counts as
// not submitted.
Query submit_list(const QString& checker);

// The pages of the unchecked list.
enum Page { page_direct = 0, page_agents = 1 };

// The unsubmitted waybills whose waybill time lies in [from, to], oldest
// first: of the sending station `station_code` when one is given, else on
// page_direct those sent by own and centre stations (type 0, 1, 2, 4), on
// page_agents those sent by agents (type 3) or by a station missing from
// stat. deli_code comes along so that the search "派件站" finds something.
Query unchecked_list(const QDateTime& from, const QDateTime& to, const QString& station_code, int page);

// The status bar of both lists, walked once over the rows in view.
struct Totals {
    int count = 0;      // 票數
    qint64 pcs = 0;     // 件數
    Decimal weig;       // 重量
    Decimal actual;     // 實重
    Decimal charge;     // PP款: the freight of every row, whatever its payment
    Decimal cc_charge;  // 到付款
    Decimal cod_charge; // 代收款
    Decimal insurance;  // 保險費
    Decimal otherfee;   // 其它
};
Totals totals_of(const RecordSet& rows);
// Caption and value pairs, in the order of the status bar: counts as whole
// numbers, sums with exactly two decimals.
QStringList totals_texts(const Totals& totals);

}  // namespace check_lists

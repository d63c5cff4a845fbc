#pragma once

// The rules every scan window shares, apart from its widgets: the row a scan
// adds to the local scan buffer with the scanning user's columns, the search
// of the window's list, topping up a listed row, the totals, and the test
// for the network centre.

#include "dberror.h"
#include "decimal.h"

#include <QString>

#include <optional>

class RecordSet;

namespace scanflow {

// The window's own columns of a new row; the writer adds the record id, the
// times, the user's station, network and id.
struct ScanRow {
    QString jobno;
    QString refno;
    QString bagno;
    QString stat_code;
    QString stat_name;
    QString ctrno;
    QString ctrname;
    QString dest;
    QString c1;
    QString c2;
    QString isserver;
    QString remark;
    // Empty for a bag, which has no pieces of its own.
    std::optional<qint32> pcs = 1;
    std::optional<qint32> n1;
    std::optional<Decimal> n2;
    std::optional<Decimal> scale_weig;
    std::optional<bool> visible;
};

// Appends `row` to `list` (opened on the buffer) and posts it. False, with
// nothing stored and the reason in `error`, when the buffer refuses it.
bool append_scan(RecordSet* list, const ScanRow& row, DbError* error);

// The first listed row whose `column` is exactly `number`; -1 when none.
int find_listed(const RecordSet* list, const QString& number, const QString& column = QStringLiteral("jobno"));

// Whether the buffer holds a row of `stat_code` whose `column` is exactly
// `number` (another window may have added it since this one read its list).
// `column` is the caller's constant.
bool in_buffer(const QString& stat_code, const QString& number, const QString& column = QStringLiteral("jobno"));

// A listed waybill takes more pieces while fewer than its pieces were
// scanned, or while its pieces are unknown (n1 below 1).
bool may_top_up(qint64 pcs, qint64 n1);

enum class TopUp {
    Done,    // the buffer's row has the pieces (and the list shows it)
    Gone,    // the row left the buffer meanwhile (another window uploaded or deleted it)
    Failed,  // the buffer refused; `error` says why
};
// Adds `pcs` pieces (and `scale_weig` to the measured weight) to listed row
// `row`, on the buffer's own row, so that a second window listing the same
// row loses nothing of the first's top-ups. The list is not changed: the
// caller reads it again. With `restamp` the row's scan date, time and
// moment become now (an arrival counts from its last piece).
TopUp top_up(RecordSet* list, int row, qint32 pcs, const Decimal& scale_weig, DbError* error, bool restamp = false);

// Sets the waybill's pieces of listed row `row` in the buffer, learnt after
// it was buffered; the caller reads the list again.
bool set_pieces_known(RecordSet* list, int row, qint32 n1, DbError* error);

// Stamps listed row `row` in the buffer with the times of now (a delivery
// topped up is handed over again); the caller reads the list again.
bool restamp(RecordSet* list, int row, DbError* error);

struct Totals {
    int rows = 0;
    qint64 pcs = 0;
    qint64 n1 = 0;
    Decimal n2 = Decimal(0, 2);
    Decimal scale_weig = Decimal(0, 2);
};
Totals totals(const RecordSet* list);

// The next station is the network centre when its code, upper-cased, occurs
// within the upper-cased centre code; never with either empty.
bool goes_to_centre(const QString& next_code, const QString& centre_code);
// "中心代收貨款不能超過" + limit + "元！！！".
QString centre_limit_text(const Decimal& limit);
// An amount the server sends as text; 0 when it is no number.
Decimal amount_of(const QString& text);

}  // namespace scanflow

#pragma once

// The rules of receiving apart from its windows: the receiving scan rows
// ("PU") that the receiving scan and the batch receiving keep in the local
// scan buffer, their totals, and the search of the receiving delete.

#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class RecordSet;

namespace address_scan {

// The fixed condition of both receiving windows' lists.
inline const QString pu_where = QStringLiteral(" where stat_code='PU' ");

// One receiving scan as a window hands it over.
struct PickupScan {
    QString jobno;    // trimmed and upper-cased
    QString ctrno;    // courier or hand-over party
    QString ctrname;
    qint32 pcs = 1;
    // The receiving scan's own columns: n1 := 1 and manino := the user's
    // network; a batch leaves both empty.
    bool with_n1 = false;
    // The batch's weight; empty for the receiving scan.
    bool with_weight = false;
    Decimal weight = Decimal(0, 2);
};

// Appends the scan's row to `list` (opened on the buffer by open_local_pod)
// with the logged-in user's station, network and id, the program clock's
// date and time, and a new record id; posts it. False, with the row not
// stored and the reason in `error`, when the buffer refuses it.
bool append_pickup(RecordSet* list, const PickupScan& scan, DbError* error);

// The first row of `list`, from the top, whose jobno is `jobno` (as stored);
// -1 when none.
int find_jobno(const RecordSet* list, const QString& jobno);

// One more piece on row `row`, posted to the buffer.
bool add_piece(RecordSet* list, int row, DbError* error);

struct Totals {
    int rows = 0;
    qint64 pcs = 0;
    Decimal weight = Decimal(0, 2);  // of n2 (hundredths in the buffer)
};
Totals totals(const RecordSet* list);

// --- the receiving delete ---------------------------------------------------

struct Query {
    QString sql;
    QVariantList values;
};

// The waybills an operator received in a period (both ends included).
Query received_by_time(const QDateTime& from, const QDateTime& to, const QString& operator_id);

// The waybills of the numbers (each line of `memo` trimmed, empty lines
// left out); every user but an administrator finds only those of his own
// network. Empty sql when no number is given.
Query received_by_number(const QString& memo, bool administrator, const QString& network);

// The numbers of the memo: its non-empty lines, trimmed.
QStringList memo_numbers(const QString& memo);

// True for a group whose first five characters, upper-cased, are "ADMIN".
bool is_admin_group(const QString& group);

}  // namespace address_scan

#pragma once

// The bag-problem window's server work without its window: the whole-bag
// records (bagtobag) by flight time or by bag numbers, the bagging scans
// ("BI") of one bag with their waybills, and the call that writes the
// problem records of a list of bags. Every value bound.

#include "dataclass.h"
#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace bagproblem {

struct Statement {
    QString sql;
    QVariantList values;
};

// Bags whose flight leaves within [from, to] (both ends included), only
// those of flight `airno` when it is not empty; by departure time.
Statement bags_by_flight(const QDateTime& from, const QDateTime& to, const QString& airno);
// The bag numbers of a memo: each non-empty line, trimmed.
QStringList bag_numbers(const QString& memo_text);
// The records of those bags.
Statement bags_by_number(const QStringList& numbers);
// The bagging scans of one bag, by scan time, each with its waybill's
// columns (empty when the waybill has no record).
Statement waybills_of_bag(const QString& bagno);

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

struct Totals {
    int rows = 0;
    qint64 count_sum = 0;
    Decimal decimal_sum;
};
// Rows, the sum of an integer field and of a decimal one (empty counts 0).
Totals totals(const RecordSet& rows, const QString& count_field, const QString& decimal_field);
// Two decimals.
QString amount_text(const Decimal& value);

}  // namespace bagproblem

// st_kestrova_bagproblem20060322: the problem records of every waybill of
// the bags in `bagno` (one bag number a line), in one call. Answers:
// bags_done, the bags written in full, in order (fewer than sent: the walk
// stopped at the next one, whose reason is in `failure`), and recordcount,
// the records written for them.
class Tbagproblem : public DataClass {
public:
    explicit Tbagproblem(ServerLink* link = nullptr);

    QString bagno;
    QString loc_code;   // login_station_code
    QString loc_name;   // login_station_name
    QString operator_;  // login_userid
    QString problem;    // the reason, trimmed
    QString c1;         // login_network

    qint32 recordcount = 0;
    qint32 bags_done = 0;
    QString failure;

    // The bags of `numbers`; false when the call failed (error in `error`).
    bool write(const QStringList& numbers, DbError* error);
};

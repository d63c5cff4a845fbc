#pragma once

// The bag queries without their windows: the whole-bag records (bagtobag)
// of a station by period and kind or by bag numbers, the waybills inside
// listed bags, and the bagging scans of a bag or of a waybill. One
// statement each; every value bound.
//
// The waybills of a whole bag are the shipping or arrival scans the server
// made for it when the bag was uploaded: they carry the bag number in c1
// (their bagno holds a collect amount).
//
// Indexes they stand on: bagtobag ("date") for the period, bagtobag
// (upper(bagno), ...) for bag numbers, pod (c1) for a bag's waybills,
// pod (upper(bagno)) of bagging scans and pod (upper(jobno), stat_code) for
// the bagging query, manifest (jobno) for every waybill.

#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace bagquery {

struct Statement {
    QString sql;
    QVariantList values;
};

// The kinds of the whole-bag query: "出貨" (DF, the default for any other
// text) and "到件" (AF).
QStringList kind_names();
QString kind_status(const QString& kind);
// The kind text of a status: "到件" for AF, "出貨" for any other.
QString kind_of_status(const QString& status);
// The counterpart's title of a kind: "下一站" for 出貨, "上一站" for 到件.
QString counterpart_title(const QString& kind);

struct BagsByTime {
    QDateTime from;  // both ends included
    QDateTime to;
    QString kind;        // 出貨 or 到件 (anything else counts as 出貨)
    QString station;     // the chosen station (required)
    QString counterpart; // the chosen counterpart; empty: any
};
Statement bags_by_time(const BagsByTime& criteria);

// The bag numbers of a memo: each non-empty line, trimmed.
QStringList bag_numbers(const QString& memo_text);
// Every record of those bags, whatever their date, station or kind.
Statement bags_by_number(const QStringList& bag_numbers);

// What identifies a bag record's waybills.
struct BagKey {
    QString bagno;
    QString stat_code;
    QString loc_code;
    QVariant ctrno;  // may be null
};
// The key of a bag list's row.
BagKey key_of(const RecordSet& bags, int row);
Statement waybills_of_bag(const BagKey& bag);
Statement waybills_of_bags(const QList<BagKey>& bags);

// The bagging scans ("BI") of one bag or of one waybill, each with its
// waybill; compared without regard to case.
Statement bagging_by_bag(const QString& bagno);
Statement bagging_by_waybill(const QString& jobno);
// The columns of a bagging row, in the query's order (the report's data set).
const QStringList& bagging_columns();

// Status-bar sums: rows, the sum of an integer field and of a decimal one
// (an empty value counts 0).
struct Totals {
    int rows = 0;
    qint64 count_sum = 0;
    Decimal decimal_sum;
};
Totals totals(const RecordSet& rows, const QString& count_field, const QString& decimal_field);
// Two decimals, cut (fix_decimals).
QString amount_text(const Decimal& value);

// The bagging prints: after a query by bag and by waybill.
inline const QString report_by_bag = QStringLiteral("s_bagin_1.frf");
inline const QString report_by_waybill = QStringLiteral("s_bagin_2.frf");
void declare_reports();

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

}  // namespace bagquery

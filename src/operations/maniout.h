#pragma once

// The manifest scan monitor without its window: scans of one kind at a
// station that have no waybill (or, "短少", whose waybill has more pieces),
// and waybills of a period without a scan (or, "短少", whose scanned piece
// count differs). One statement each; every value bound.
//
// Indexes they stand on: pod (stat_code, upper(loc_code), "date") and manifest
// (jobno) for the first; manifest (datem) and pod (jobno) for the second.

#include "dberror.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RecordSet;

namespace maniout {

// The operations of the page "有貨無單", in the box's order: 收件, 出貨,
// 到件, 派件, 簽收.
QStringList operation_names();
// Their scan status: PU, DF, AF, OD, OK; none for another text.
std::optional<QString> status_code(const QString& operation);
// The counterpart titles (code, name) of an operation; empty for 簽收,
// which has none.
QStringList counterpart_titles(const QString& operation);

struct Statement {
    QString sql;
    QVariantList values;
};

// Page "有貨無單".
struct ScansWithoutWaybill {
    QString operation;   // one of operation_names()
    QDateTime from;      // both ends included
    QDateTime to;
    QString station;     // the chosen operating station (required)
    QString counterpart; // the operation's chosen counterpart; empty: any
    QString operator_id; // the chosen operator; empty: any
    bool short_pieces = false;  // 短少
};
Statement scans_without_waybill(const ScansWithoutWaybill& criteria);

// Page "有單無貨".
struct WaybillsWithoutScan {
    QDateTime from;  // the waybill period, both ends included
    QDateTime to;
    QString sender_station;  // chosen code; empty: any
    QString route;           // trimmed route text; empty: any
    bool route_prefix = false;  // 模糊查詢
    bool short_pieces = false;  // 短少
};
// Scans count from two days before the waybill period to two days after.
constexpr int scan_margin_days = 2;
Statement waybills_without_scan(const WaybillsWithoutScan& criteria);

// The fields each page's query shows in the grid (the others of the grid
// are hidden); hub is in both.
const QStringList& scan_page_fields();
const QStringList& waybill_page_fields();

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

}  // namespace maniout

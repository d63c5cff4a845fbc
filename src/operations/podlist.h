#pragma once

// The list printing of scan records without its window: the server query of
// one kind of scan over a period (each scan joined with its waybill), the
// totals of the status bar, the one-counterpart rule of a hand-over list,
// the choice of the report template and the texts the report is filled
// with. The window (s_podlistfrm) reads its controls into a Criteria and
// maps the answers to its messages.

#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RecordSet;

namespace podlist {

// The kinds of list, in the order of the kind box.
enum class Kind { Receive, Ship, Arrive, Deliver, Forecast };

// "收件", "出貨", "到件", "派件", "到件預報".
QStringList kind_names();
QString kind_name(Kind kind);
// The kind of a box text (exactly one of kind_names()).
std::optional<Kind> kind_of(const QString& name);
// The scan status the kind lists: PU, DF, AF, OD; the forecast lists the
// shipping scans (DF) of other stations.
QString status_code(Kind kind);

// The columns of a found row, in the query's order: the scan's (pod) and
// its waybill's (manifest; empty when the waybill is missing). The query,
// the grid and the report catalogue all take them from here.
const QStringList& columns();

// What a list asks for. Codes are the ones chosen through the lookups.
struct Criteria {
    Kind kind = Kind::Receive;
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;      // the operating station (required)
    QString counterpart;  // the kind's counterpart; empty: every one
    QString operator_id;  // empty: every operator
    QString route;        // the waybill's route (hub); empty: every route
    QString product;      // the waybill's goods name (descr); empty: every one
};

// The statement and its values, every value bound: the rows of the kind in
// the period at the station (for the forecast: shipped towards it, from the
// counterpart when one is given), sub-number scans left out, without
// duplicates, ordered by counterpart and time.
struct Statement {
    QString sql;
    QVariantList values;
};
Statement list_statement(const Criteria& criteria);

// Runs the statement into `rows`; on failure `rows` stays as it was and
// `error` says why.
bool open_list(RecordSet* rows, const QSqlDatabase& db, const Criteria& criteria, DbError* error = nullptr);

// The status bar over the rows in view.
struct Totals {
    int waybills = 0;   // 票數: the rows
    qint64 pieces = 0;  // 件數: sum of pcs
    Decimal weig;       // 材積重
    Decimal actual;     // 實重
    Decimal cc_charge;  // 到付款
    Decimal cod_charge; // 代收款
    int return_slips = 0;  // 回單: rows whose waybill's invoice flag is set
};
Totals totals(const RecordSet& rows);
// An amount or weight of the status bar: two decimals, cut (fix_decimals).
QString amount_text(const Decimal& value);

// A hand-over list names one counterpart: every row has the same ctrno (for
// the forecast: the same loc_code, the station that shipped), compared
// trimmed and without regard to case. An empty list has none.
bool one_counterpart(const RecordSet& rows, Kind queried);

// The report templates of the lists.
const QStringList& template_files();
// The template of 打印: by the last row's status code, the network
// (login_network) and the kind the list was queried as; empty for a status
// no list prints.
QString template_for(const QString& stat_code, const QString& network, Kind queried);
// The shipping list of the print button's context menu.
QString shipment_template(bool with_address);

// The printed period: times without seconds joined by "-" (打印), or with
// seconds joined by "--" (the shipping list of the context menu).
QString range_text(const QDateTime& from, const QDateTime& to);
QString range_text_with_seconds(const QDateTime& from, const QDateTime& to);

// The memos every list template gets: company name, lister, print time and
// "時間範圍：" + `range`.
QList<QPair<QString, QString>> memos(const QString& company_name, const QString& userid, const QString& print_time,
                                     const QString& range);
const QStringList& memo_names();

// Declares the templates in the report catalogue: data set "ADOQuery" with
// columns(), the four memos.
void declare_reports();

}  // namespace podlist

#pragma once

// The server side of track search: the two calls of
// st_kestrova_zz_track_track20061123 (the header of a waybill, table type 1;
// the scan events of a number, table type 2), to whom a waybill number was
// issued (st_kestrova_jobno_search20060322), and the rules the window and
// its thread apply to their answers.

#include "dataclass.h"
#include "rowset.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QObject;

namespace track {

// The number kinds of the radio buttons.
enum Kind { waybill = 1, transfer = 2, child = 3 };
enum TableType { header_table = 1, events_table = 2 };

// The waybill number the events resolve: the search text for a waybill
// number; for a transfer (child) number the jobno of the first event whose
// refno (childjobno) equals the text without regard to case; the text itself
// when none does.
QString resolve_jobno(const RowSet& events, int kind, const QString& text);

// The check flag (iskm) beside the checker: "已檢核" once the check was
// submitted, "未檢核" before (an empty flag counts as not checked).
QString check_state_text(const QVariant& iskm);

// What the number-issue call answered.
struct IssueAnswer {
    QString stat_date, cust_date, sector_date;
    QString stat, cust, sector;
    bool stat_b = false, cust_b = false, sector_b = false;
};

// The lines of the information box, numbered over the lines present in the
// order station, courier, customer; "沒有此提單任何發放信息！！！" when no
// flag is true.
QString issue_text(const IssueAnswer& answer);

// The header's memos of the tracking sheet (name, text), from the header
// row (0 of `header`; none when it has no row) and the printing user.
QList<QPair<QString, QString>> sheet_memos(const RowSet& header, const QString& company_name,
                                          const QString& userid, const QDateTime& now);
QStringList sheet_memo_names();

}  // namespace track

// One call of st_kestrova_zz_track_track20061123: the rows come back in
// result().
class Tzz_track_track : public DataClass {
public:
    explicit Tzz_track_track(ServerLink* link = nullptr);

    qint32 database_type = 1;
    qint32 table_type = track::events_table;
    qint32 jobno_type = track::waybill;
    QString jobno;
    QString operator_;

    // Runs the call; the error in `error` on failure.
    bool open(DbError* error) { return call(error); }
};

// ADOStored_jobnosearch.
class Tjobno_search : public DataClass {
public:
    explicit Tjobno_search(ServerLink* link = nullptr);

    QString jobno;
    track::IssueAnswer answer;

    // Runs the call and reads the answers; a failure is shown over `window`
    // with "無法獲取提單追蹤信息！！！" (a lost link by the link handling).
    bool search(QObject* window);
};

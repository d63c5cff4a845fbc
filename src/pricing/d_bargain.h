#pragma once

// The record classes of quote contracts: the header with its audit
// (Tbargain), a route (Tbargain_child) and a price row (Tbargain_detail),
// each bound to its server procedure. They show no message: every call
// answers a short result text that the contract form turns into one.
//
// Results: "1" done; "2" refused as the record classes have always done
// (the number or the route code exists, the customer is audited already);
// one of the results below, the server's further refusals; any other text
// is the error's message. Only "1" changes the caller's list.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

#include <memory>

class RecordSet;
class ServerLink;

namespace bargain {

inline const QString result_done = QStringLiteral("1");
inline const QString result_exists = QStringLiteral("2");
// The contract is effective: its routes and prices cannot be changed and it
// cannot be deleted.
inline const QString result_effective = QStringLiteral("3");
inline const QString result_no_contract = QStringLiteral("4");
// The route or price row to change is gone (or the route of a new row).
inline const QString result_gone = QStringLiteral("5");
// Header: the source of a copy does not exist. Route: the zone scheme does
// not exist. Price row: its zone is no zone of the route's scheme.
inline const QString result_not_found = QStringLiteral("6");
// The copy's rate is not above 0, or makes a price too large.
inline const QString result_bad_rate = QStringLiteral("7");

// Day number of a date-time as the server takes it: days since 1899-12-30,
// the time as the fraction; the zero date-time (or none) is 0.
double day_number(const QDateTime& when);

}  // namespace bargain

class Tbargain {
public:
    enum Operation { op_add = 1, op_change = 2, op_delete = 3, op_copy = 4 };
    enum { state_effective = 1 };

    Tbargain();
    ~Tbargain();
    Tbargain(const Tbargain&) = delete;
    Tbargain& operator=(const Tbargain&) = delete;

    QString bargain_no;
    QString bargain_name;
    QDateTime bargain_date;
    QString bargain_type;  // "AA" routes are hubs, "BB" origins
    QString clno;
    QString chname;
    QString loc_code;
    QString operator_;
    bool isavail = false;
    QString avail_oper;
    QDateTime date_start;
    QDateTime date_end;  // none: no end
    QString remark;
    QString c1;  // the source contract of a copy

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection);
    QString prepare_audit_proc(ServerLink& connection);
    bool is_prepared() const;
    bool is_audit_prepared() const;

    // Runs the header procedure with `operation` and `rate` (the copy's
    // factor; 1 for a delete). "1" mirrors the change into `list` when it
    // is open: an add or a copy appends the row (a copy dated now, as the
    // server dates it), a change rewrites the current row's texts and date
    // (not its kind), a delete removes the current row.
    QString save(int operation, RecordSet* list, const Decimal& rate);
    // Makes the contract effective for `clno` from `date_start` (state 1).
    // "1" marks the list's current row effective by `operator_` from
    // `date_start`; "2" the contract is effective for this customer already.
    QString audit(int state, RecordSet* list);

private:
    class HeaderProc;
    class AuditProc;
    std::unique_ptr<HeaderProc> header_;
    std::unique_ptr<AuditProc> audit_;
};

class Tbargain_child : public DataClass {
public:
    Tbargain_child();

    QString bargain_no;
    QString bargain_childno;
    QString bargain_childname;
    QString hub_area;      // the zone scheme
    QString bargain_type;  // method "A" to "D"
    QString bargain_cur;
    QString remark;
    QString loc_code;
    QString operator_;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Operations 1 add, 2 change, 3 delete. "1" mirrors into `list`: an add
    // appends the route, a change rewrites the current row's name, scheme,
    // method, currency and remark, a delete removes the current row.
    QString save(int operation, RecordSet* list);
};

class Tbargain_detail : public DataClass {
public:
    Tbargain_detail();

    // The id the server gave the last added row.
    qint32 new_id = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Saves the current row of `list` (operations 1 add, 2 change, 3
    // delete): the row's id, or its idtemp when the id is empty, names the
    // row on the server. An add answers the new row's id in new_id. The
    // list is not changed: the form marks the row itself.
    QString save(int operation, RecordSet* list);

private:
    // The values of the call, taken from the list's row before each save.
    qint32 id_ = 0;
    QString bargain_no_;
    QString bargain_childno_;
    QString bargain_type_;
    QString type_;
    QString pptype_;
    Decimal direct_weig_;
    Decimal direct_area_[20];
    QString class_;
    QString dest_;
    Decimal wt_break1_;
    Decimal wt_break2_;
    Decimal igram_;
    Decimal ngram_;
    Decimal iunit_;
    Decimal nunit_;
    bool isseal_ = false;
    Decimal sealquote_;
    QString loc_code_;
    QString operator_;
};

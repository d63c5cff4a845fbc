#pragma once

// The server's side of the scan-record edit and delete: a correction of one
// server record (st_kestrova_updatepod), the deletion of one record
// (st_kestrova_deletepod20060113) and of all listed ones in one call
// (st_kestrova_deletepods). The server checks the rules itself (settled
// records, the station rule) and records the acting user; none of these
// shows a message.

#include "dataclass.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace podedit {

// The answers of the three procedures.
enum Answer {
    failed = -1,   // the call failed (error says why)
    done = 0,
    gone = 1,      // no such record on the server (deleted meanwhile)
    settled = 2,
    other_station = 3,
    changed = 4,   // edit only: another workstation changed it meanwhile
};

}  // namespace podedit

class Tupdatepod : public DataClass {
public:
    explicit Tupdatepod(ServerLink* link = nullptr);

    QVariant id;  // the server row's id
    QString operator_;  // the acting user
    QString stat_name;
    QDateTime date;
    qint32 pcs = 0;
    QString ctrno;
    QString ctrname;
    QString c1;
    // What the user saw.
    QVariant old_stat_name;
    QDateTime old_date;
    QVariant old_pcs;
    QVariant old_ctrno;

    int update(DbError* error);
};

// One record, from the list's row.
struct PodDeletion {
    QVariant id;  // server rows only
    QString jobno;
    QString loc_code;
    QString loc_name;
    QString stat_code;
    QString ctrname;
    QString stat_name;
};

class Tdeletepod : public DataClass {
public:
    explicit Tdeletepod(ServerLink* link = nullptr);

    PodDeletion pod;
    QString operator_;  // the acting user, not the record's operator
    bool islocal = false;
    bool own_station = false;

    int delete_pod(DbError* error);
};

class Tdeletepods : public DataClass {
public:
    explicit Tdeletepods(ServerLink* link = nullptr);

    QString operator_;
    bool islocal = false;
    bool own_station = false;

    // The answer for each record in order; empty when the call failed.
    QList<int> delete_pods(const QList<PodDeletion>& pods, DbError* error);

private:
    QString pods_;
};

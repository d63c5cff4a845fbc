#pragma once

// The writer of the customs item line list (ADOStored_savedescr):
// st_kestrova_savedeser20060629, one line per call, by the @isstatus codes
// 1 add, 2 change, 3 delete, 4 flight and master waybill number only.
//
// id and row_version are ours as well as the procedure's: an add answers
// the new id, every write the line's new version, so the list can change
// or delete the line again without reading it first. A change or delete
// sends the version the line was read at; the server refuses it when
// another workstation changed the line meanwhile.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class QObject;
class RecordSet;

class Tsavedescr : public DataClass {
public:
    enum Status { status_add = 1, status_change = 2, status_delete = 3, status_flight = 4 };
    // Return values.
    enum Answer {
        done = 0,
        goods_under_piece = 1,     // the goods name is under this piece serial number already
        piece_under_barcode = 2,   // the piece serial number is under another customs barcode
        changed_elsewhere = 3,     // another workstation changed the line since it was read
        gone = 4,                  // the line to change is gone
    };

    explicit Tsavedescr(ServerLink* link = nullptr);

    QString loc_code;
    QString operator_;
    QString jobno;
    qint32 id = 0;
    qint32 idnum = 0;
    qint32 item = 0;
    QString cocustom_type;
    QString flight_no;
    QString manino;
    QString bagno;
    QString bagno_num;   // never set by the line list
    QString inoucode;
    QString outcode;
    QString descrno;
    QString descr;
    QString descren;
    QString class_;
    QString tax_way;
    QString country;
    Decimal nw;
    Decimal gw;
    qint32 pcs = 0;
    QString pcs_num;
    Decimal qan;
    QString unit;
    Decimal price;
    Decimal amount;
    QString cur;
    QString remark;
    qint32 isstatus = 0;
    qint32 row_version = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }

    // The line columns of the list's current row into the fields (texts and
    // numbers as the list holds them; NULL as empty or 0).
    void take_line(const RecordSet& list);
    // Runs the procedure with the fields as they are. True when it ran: the
    // return value is then last_return_value(), and id and row_version hold
    // the server's answer. False when it could not be prepared or failed:
    // the error in `error`.
    bool run(DbError* error);
    // The same, a failure reported over `window` with `failure_text` (a lost
    // link by the link handling).
    bool run(QObject* window, const QString& failure_text);

    // One line's answer of save_lines.
    struct LineAnswer {
        int return_value = 0;
        qint32 id = 0;
        qint32 row_version = 0;
    };
    // Adds or changes the marked lines of `list` (view rows `rows`, idnum 1
    // add, 2 change) with `operator_` and `loc_code` as set, all in one
    // request and one transaction: an answer per line, in order. False, and
    // nothing stored, when the request failed (the error in `error`).
    bool save_lines(RecordSet& list, const QList<int>& rows, QList<LineAnswer>* answers, DbError* error);
};

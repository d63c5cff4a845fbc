#pragma once

// Check dialog A's writer of one customs item line (ADOStored_adddescr):
// st_kestrova_savedeser20071220 with @isstatus 1 add, 2 change, 3 delete,
// 4 batch change (the dialog never sends 4).
//
// row_version is ours as well as the procedure's: a change or delete sends
// the version the line was read at, so a line another workstation changed
// meanwhile is refused (changed_elsewhere) instead of overwritten.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class QObject;
class RecordSet;

class TImport_AddDescr : public DataClass {
public:
    enum Status { status_add = 1, status_change = 2, status_delete = 3, status_batch = 4 };
    // Return values.
    enum Answer {
        failed = 0,                // not run (or a batch change)
        done = 1,
        goods_under_piece = 11,    // the goods name is on this waybill's piece already
        piece_under_barcode = 12,  // the piece is under another customs barcode
        changed_elsewhere = 13,    // another workstation changed the line since it was read
        gone = 14,                 // the line to change is gone
    };

    explicit TImport_AddDescr(ServerLink* link = nullptr);

    qint32 id = 0;
    QString jobno;
    qint32 item = 0;
    QString bagno;
    QString inoucode;
    QString descr;
    QString class_;
    Decimal nw;
    Decimal gw;
    Decimal qan;
    qint32 isstatus = 0;
    QString operator_;
    QString descrno;
    qint32 row_version = 0;

    // Sends the fields with `status`; a failed run is reported over `window`
    // with the failure text of the status. 0 when not run, else the return
    // value. A delete that is done removes the current line of `lines` (when
    // open and not empty).
    int save_descr_line(QObject* window, int status, RecordSet* lines);
};

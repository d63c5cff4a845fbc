#pragma once

// The reader of a waybill's customs item lines (ADOStored_getdescr):
// st_kestrova_getdescr20060525 with the waybill number; the lines come back
// with every column of cocustom_subo the list shows, idnum 0 and the
// version each line was read at.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class QObject;
class RecordSet;

class Tgetdescr : public DataClass {
public:
    explicit Tgetdescr(ServerLink* link = nullptr);

    QString jobno;
    qint32 id = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }

    // Reads the lines of `jobno` into `list` in the list's shape
    // (customs_lines::define_list). A failure is reported over `window`
    // with "無法獲取報關品名信息！！！" (a lost link by the link handling),
    // and `list` is left closed.
    bool read_lines(QObject* window, RecordSet* list);
    // The same without a window: the error in `error`.
    bool read_lines(RecordSet* list, DbError* error);
};

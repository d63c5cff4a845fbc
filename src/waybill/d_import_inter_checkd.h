#pragma once

// The save of check dialog A: one waybill, checked (or corrected), through
// st_kestrova_insertmani_inter20071229. The dialog makes one instance on its
// first save and keeps it; every field is sent on every call.
//
// row_version is ours: the version of the row the dialog read (0 for a
// waybill it is adding). The server refuses the save when the row changed,
// appeared or went since, so nothing is silently overwritten; after a save
// it holds the row's new version.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class QObject;

class Timport_inter_checkd : public DataClass {
public:
    // Answers of save_checked_waybill.
    enum Answer {
        not_prepared = 0,         // the procedure could not be prepared
        unknown_customer = 1,     // "客戶代號不存在！！！" shown
        unknown_collect = 2,      // "到付客戶不存在！！！" shown
        changed_elsewhere = 3,    // another workstation changed or added it since it was read
        deleted_elsewhere = 4,    // another workstation deleted it since it was read
        already_checked = 5,      // check mode, but the waybill is checked by now
        not_checked = 6,          // modify mode, but the waybill is not checked (or gone)
        saved = 7,
        run_failed = 37,          // the call failed (reported with the failure text)
    };

    explicit Timport_inter_checkd(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;     // sent empty by the dialog
    QString bagno;       // login_network
    QString loc_code;
    QString operator_;   // login_userid
    QDateTime datem;
    QString cc;
    QString clno;
    QString shipp;
    QString sdname;
    QString sdtel;
    QString sdaddr1;     // sent empty by the dialog
    QString ctrno;
    QString deli_code;
    QString deli_name;
    QString dest;
    QString enaddr2;
    Decimal weig;
    Decimal actual;
    Decimal charge;
    QString cur;
    QString product;
    Decimal cc_charge;
    Decimal insurance;
    Decimal cod_charge;
    Decimal otherfee;
    bool iskm = false;
    QString recountry;   // the checker: login_userid
    QString consin;
    QString unifyno;
    QString cnaddr;
    QString consinee;
    QString tel;
    QString hub;
    QString custno;
    QString shipp1;
    QString remark;
    qint32 pcs = 0;
    qint32 forno = 1;    // 1 check, 0 modify
    QDateTime date;      // manifest date
    QString manino;
    QString refno;
    QString descr;
    QString enconsin1;
    QString enaddr3;     // sent empty by the dialog
    QString recity;
    QString restate;
    Decimal cost;
    QString prodno;
    Decimal pro_charge;
    Decimal cust_charge;
    Decimal oth_charge;
    Decimal total_charge;
    QString sdaddr2;
    QString enconsin2;
    QString rezip;
    QString recountry1;
    Decimal n5;
    Decimal declare_value;
    QString enaddr1;
    qint32 row_version = 0;

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Prepares once (a failure warns through the preparation routine and
    // answers not_prepared; the next save prepares again), sends the fields
    // and answers by Answer. A refusal's warning is shown over `window`; a
    // failed run is reported with "無法保存提單檢核資料，請重新保存！！！".
    // Only `saved` changes row_version.
    int save_checked_waybill(QObject* window);
    // The same without a window: nothing shown, a failure's text in `error`.
    int save_checked_waybill(DbError* error);

    // The warning of a refusal answer (3 to 6; 1 and 2 too), or "".
    static QString refusal_text(int answer);

private:
    int answer_of_call(QObject* window, bool show);
};

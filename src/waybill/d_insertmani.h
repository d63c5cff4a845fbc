#pragma once

// The save of the domestic check: one waybill, checked, through
// st_kestrova_insertmani20051106. The dialog makes one instance and keeps
// it; every field is sent on every call.
//
// row_version is ours: the version of the row the dialog read. The server
// refuses the save when the row changed or went since, so nothing is
// silently overwritten; after a save it holds the row's new version.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class QObject;

class Tinsertmani : public DataClass {
public:
    enum Answer {
        not_prepared = 0,       // the procedure could not be prepared (reported)
        unknown_customer = 1,   // "客戶代號不存在！！！" shown
        changed_elsewhere = 3,  // another workstation changed it since it was read
        deleted_elsewhere = 4,  // another workstation deleted it since it was read
        already_checked = 5,    // check mode, but the waybill is submitted by now
        not_checked = 6,        // modify mode, but the waybill is not checked
        saved = 7,
        run_failed = 37,        // the call failed (reported with the failure text)
    };

    explicit Tinsertmani(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;     // never set by the dialog: the row keeps its own
    QString bagno;       // login_network
    QString loc_code;    // login_station_code
    QString operator_;   // login_userid
    QDateTime date;      // the waybill date
    QDateTime datem;     // the waybill date and time
    QString cc;
    QString clno;
    QString shipp;
    QString sdname;
    QString sdtel;
    QString sdaddr1;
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
    QString custno;      // never set by the dialog
    QString remark;
    qint32 pcs = 1;
    bool forno = true;   // check mode
    qint32 row_version = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Sends the fields and answers by Answer. A refusal's warning is shown
    // over `window`; a failed run is reported with "無法保存提單！！！".
    // Only `saved` changes row_version.
    int save_waybill(QObject* window);
    // The same without a window: nothing shown, a failure's text in `error`.
    int save_waybill(DbError* error);

    static QString refusal_text(int answer);

    static inline const QString text_save_failed = QStringLiteral("無法保存提單！！！");

private:
    int answer_of_call(QObject* window, bool show);
};

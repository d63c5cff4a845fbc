#pragma once

// The save of the international check dialog: one waybill, checked or
// corrected, through st_kestrova_insertmani_inter20070712, which judges it by
// the same rules as check dialog A's save; its answers are therefore
// Timport_inter_checkd's.
//
// row_version is ours: the version of the row the dialog read (0 for a
// waybill it is adding). A row that changed, appeared or went since is
// refused, so nothing is silently overwritten; after a save it holds the
// row's new version.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class QObject;

class Tinsertmani_inter : public DataClass {
public:
    explicit Tinsertmani_inter(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;     // never set by the dialog
    QString hub;
    QString bagno;
    QString loc_code;
    QString operator_;
    QDateTime date;      // manifest date
    QDateTime datem;
    QString cc;
    QString clno;
    QString shipp;
    QString sdtel;
    QString sdaddr1;
    QString sdname;
    QString unifyno;
    QString tel;
    QString consinee;
    QString cnaddr;
    QString consin;
    QString ctrno;
    QString deli_code;
    QString deli_name;
    QString dest;
    QString enaddr2;
    Decimal weig;
    Decimal actual;
    Decimal charge;
    QString product;
    QString cur;
    Decimal cc_charge;
    Decimal insurance;
    Decimal cod_charge;
    Decimal otherfee;
    Decimal cost;
    QString custno;
    QString shipp1;
    QString manino;
    QString refno;
    QString enaddr3;
    QString prodno;
    QString descr;
    QString enconsin1;
    QString recity;
    QString restate;
    qint32 pcs = 0;
    QString remark;
    bool forno = true;   // true check, false modify
    bool iskm = false;
    QString sdaddr2;
    QString enconsin2;
    Decimal pro_charge;
    Decimal oth_charge;
    Decimal cust_charge;
    Decimal total_charge;
    QString recountry;   // the checker: login_userid
    qint32 row_version = 0;

    // Prepares once, sends the fields and answers by
    // Timport_inter_checkd::Answer. A refusal's warning is shown over
    // `window`; a failed run is reported with "無法保存提單，請重新保存！！！".
    // Only a save changes row_version.
    int save_waybill(QObject* window);
    // The same without a window: nothing shown, a failure's text in `error`.
    int save_waybill(DbError* error);

private:
    int answer_of_call(QObject* window, bool show);
};

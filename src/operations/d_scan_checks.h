#pragma once

// The server's checks of the scan dialogs: shipping with weighing
// (st_kestrova_shipment120070113), whole-bag shipping
// (st_kestrova_bag_df20060120), arrival (st_kestrova_arrive20051027),
// whole-bag arrival (st_kestrova_bag_af20070208), bagging
// (st_kestrova_bagno_in20060119) and delivery (st_kestrova_send). Each is
// one call per new number; none writes on the server (the scans get there
// with the scan upload) and none shows a message.
//
// The procedures still pack values into their return codes (pieces x 10,
// weight x 100000 + pieces); check() maps the refusals and fills the clean
// answer fields, which are what a window stores: the packed values lose
// weights and pieces that do not fit.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

// 出貨稱重
class Tshipment1 : public DataClass {
public:
    enum Answer {
        failed = -1,
        accepted = 0,
        all_shipped = 1,
        no_details = 2,
        previous_not_shipped = 3,
        not_received = 4,
        not_centre_area = 5,
    };

    explicit Tshipment1(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;      // a fresh record id of the number
    QString loc_code;     // login_station_code
    QString loc_name;     // login_station_name
    QString ctrno;        // the next station
    QString ctrname;
    QString stat_name;    // "離開" + station name
    QString operator_;    // login_userid
    qint32 pcs = 1;
    QDateTime stat_date;  // today
    QString stat_time;    // hhmm
    QDateTime date;       // now
    bool isvalidshipment = true;  // 比對入庫
    bool isarrive = false;        // 同時做到件
    bool ismanifest = true;       // 比對明細
    QString center_stano;         // the centre's code when the next station is the centre

    // Answers.
    QString cnaddr;
    bool visible = false;
    QString cc_charge;    // as text, as the procedure has always given them
    QString cod_charge;
    Decimal actual = Decimal(0, 2);
    qint32 mani_pcs = 0;  // the waybill's pieces: the row's n1
    Decimal cc_amount = Decimal(0, 2);
    Decimal cod_amount = Decimal(0, 2);

    int check(DbError* error);
};

// 整袋出貨
class Tbag_df : public DataClass {
public:
    enum Answer { failed = -1, accepted = 0, already_shipped = 1, no_such_bag = 2 };

    explicit Tbag_df(ServerLink* link = nullptr);

    QString bagno;
    QString loc_code;  // login_station_code
    QString ctrno;     // the next station
    QString stat_code = QStringLiteral("DF");
    bool isbag = true;  // 比對裝袋
    bool isbagout = true;

    // Answers: what was bagged into the bag.
    qint32 waybills = 0;
    qint32 pieces = 0;

    int check(DbError* error);
};

// 到件
class Tarrive : public DataClass {
public:
    enum Answer {
        failed = -1,
        accepted = 0,
        previous_not_shipped = 99999999,
        no_details = 99999998,
        already_arrived = 99999997,
    };

    explicit Tarrive(ServerLink* link = nullptr);

    QString jobno;
    Decimal scale_weig = Decimal(0, 2);  // the weight edit
    QString loc_code;                    // login_station_code
    QString ctrno;                       // the previous station, or empty
    bool isdf = true;                    // 比對出貨
    bool ismani = true;                  // 比對明細

    // Answers.
    bool visible = false;
    QString cc_charge;
    QString cod_charge;
    qint32 pieces = 0;                // the row's n1
    Decimal weight = Decimal(0, 2);   // the row's n2, exact
    Decimal cc_amount = Decimal(0, 2);
    Decimal cod_amount = Decimal(0, 2);

    // Refusals are tested as the dialog has always tested them: 99999999
    // only with 比對出貨, 99999998 only with 比對明細, 99999997 always.
    int check(DbError* error);

private:
    qint32 isdf_ = 1;
    qint32 ismani_ = 1;
    qint32 isaf_ = 1;
    qint32 isvalid_ = 0;
};

// 整袋到件
class Tbag_af : public DataClass {
public:
    enum Answer { failed = -1, accepted = 0, previous_not_shipped = 1, already_arrived = 2 };

    explicit Tbag_af(ServerLink* link = nullptr);

    QString bagno;
    QString loc_code;  // login_station_code
    QString ctrno;     // the previous station
    QString stat_code = QStringLiteral("AF");
    bool isbag = false;
    bool isbagout = true;  // 比對出貨

    qint32 waybills = 0;
    qint32 pieces = 0;

    int check(DbError* error);
};

// 裝袋
class Tbagno_in : public DataClass {
public:
    enum Answer { failed = -1, accepted = 0, no_details = 1, all_bagged = 2 };

    explicit Tbagno_in(ServerLink* link = nullptr);

    QString jobno;
    QString bagno;
    QString loc_code;    // login_station_code
    bool ismani = true;  // 比對明細
    bool isbag = true;

    // Answers.
    qint32 mani_pcs = 0;  // the row's n1
    qint32 bag_pcs = 0;   // bagged so far, in any bag

    int check(DbError* error);
};

// 派件
class Tsend : public DataClass {
public:
    enum Answer { failed = -1, accepted = 0, no_details = 2, delivered_before = 3 };

    explicit Tsend(ServerLink* link = nullptr);

    QString jobno;
    bool ismani = true;  // 比對明細
    QString loc_code;    // login_station_code
    QString ctrno;       // the courier
    QString ctrno_af;    // the previous station with 同時做到件, else empty
    bool isarrive = false;
    bool isvalidsend = true;

    // Answers.
    qint32 pieces = 0;  // the row's n1
    qint32 deliveries = 0;

    // delivered_before: accepted by the server, the dialog asks whether to
    // deliver again.
    int check(DbError* error);
};

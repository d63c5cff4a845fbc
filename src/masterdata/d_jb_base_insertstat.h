#pragma once

// The station file's one write: st_kestrova_jb_base_insertstat20070626 adds
// (op_add), changes (op_change) or deletes (op_delete) one station. The
// station list (station_newfrm.h) owns one object, made at its first save.
//
// The server's answers and what save() makes of them, in this order:
//    0  saved                                           "1"
//    1  the code is taken (without regard to case)      "2"  站點代號已存在！！！
//    2  the name is taken                               "3"  站點名稱已存在！！！
//    3  no station of the code is left                  "4"  (change and delete)
//    4  the operator's own station                      "5"  (delete)
//    5  other stations settle with it                   "6"  (delete)
//    6  users belong to it                              "7"  (delete)
//    7  customers belong to it                          "8"  (delete)
//    8  couriers belong to it                           "9"  (delete)
//    9  destinations are served by it                   "10" (delete)
//   10  pickup areas, consignees, quotes or a company   "11" (delete)
//       name it
//   11  waybills or scan records name it                "12" (delete)
//   12  the area is not in the area table               "13"
//   13  the finance centre is no station                "14"
//   14  the destination is not in the destination table "15"
//   15  the home currency is not in the currency table  "16"
//   16  the type is none of "0" to "6"                  "17"
// Every refusal leaves the server and the caller's list as they were.
//
// An accepted save is mirrored into the caller's list: an add appends a row
// of every value sent (cc_charge into ccc_charge, cod_charge into
// ccod_charge, cur into cur1) stamped update_date := now; a change writes
// all of them but stano and balance into the current row; a delete removes
// the current row.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class QObject;
class RecordSet;

class Tjb_base_stat : public DataClass {
public:
    Tjb_base_stat();

    QString operator_;  // login_userid
    QString stano;
    QString station;
    QString balance;  // login_network; stored on add only
    QString stattype;
    QString dest;
    bool isnetwork = false;
    QString c2;  // finance centre
    QString c3;  // area
    qint32 n1 = 0;
    qint32 n2 = 0;
    QString send_director;
    QString send_director_hand;
    QString c1;  // enquiry clerk
    QString send_tel;
    QString send_fax;
    QString send_time;
    bool iswww = false;
    bool iscod = false;
    bool isreturn = false;
    bool istoday = false;
    bool iscc = false;
    Decimal cc_charge;
    Decimal cod_charge;
    QString remark;
    QString list;
    QString send_area;
    QString send_area_no;
    QString cur;

    // "1" ready, or the error's text (the object stays unprepared).
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }

    // Sends every field with `operation`. `result`: "1" saved (and mirrored
    // into `list`), a refusal's text of the table above (its warning shown
    // over `window` when `show_messages`), or the error's text, shown to
    // nobody: the caller decides.
    void save(QObject* window, int operation, QString& result, bool show_messages, RecordSet* list);

    // The warning of a refusal result ("2" … "17"); empty for any other text.
    static QString refusal_text(const QString& result);
    static bool is_refusal(const QString& result) { return !refusal_text(result).isEmpty(); }

    static inline const QString text_code_taken = QStringLiteral("站點代號已存在！！！");
    static inline const QString text_name_taken = QStringLiteral("站點名稱已存在！！！");
    static inline const QString text_gone = QStringLiteral("此站點已經不存在，請刷新！！！");
    static inline const QString text_own_station = QStringLiteral("不能刪除自己所在的站點！！！");
    static inline const QString text_finance_centre = QStringLiteral("還有站點以此站點為財務中心，不能刪除！！！");
    static inline const QString text_has_users = QStringLiteral("此站點還有用戶，不能刪除！！！");
    static inline const QString text_has_customers = QStringLiteral("此站點還有客戶資料，不能刪除！！！");
    static inline const QString text_has_couriers = QStringLiteral("此站點還有外務員資料，不能刪除！！！");
    static inline const QString text_has_destinations = QStringLiteral("還有目的地由此站點派送，不能刪除！！！");
    static inline const QString text_has_master_rows =
        QStringLiteral("此站點還有取件區域、收件人、報價或公司資料，不能刪除！！！");
    static inline const QString text_has_waybills = QStringLiteral("此站點已有運單或掃描記錄，不能刪除！！！");
    static inline const QString text_no_area = QStringLiteral("區域不存在！！！");
    static inline const QString text_no_finance_centre = QStringLiteral("財務中心不存在！！！");
    static inline const QString text_no_dest = QStringLiteral("目的地不存在！！！");
    static inline const QString text_no_currency = QStringLiteral("本位幣不存在！！！");
    static inline const QString text_bad_type = QStringLiteral("站點類型不正確！！！");
};

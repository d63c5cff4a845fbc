#pragma once

// Adds, changes and deletes a destination on the server
// (st_kestrova_insertdest20060518), and the destination list's query. The
// editor (adddest_newdlg.h) saves through save(op_add/op_change) and the
// list window (dest_newfrm.h) deletes through save(op_delete); an accepted
// save is mirrored into the list (ename on add only, then cname, chname,
// country, state, stat, area, zone, zip, tel and areacode).
//
// save() answers "1" (saved and mirrored), "" (the failure was reported to
// the window: 無法保存目的資料！！！ / 無法刪除目的資料！！！, or the link
// handling), or one of the refusals below. Each refusal but `gone` shows
// its warning when messages are shown; `gone` shows none, since what it
// means depends on the operation (a delete of a destination that is gone
// already is done; a change of one is not).

#include "dataclass.h"

#include <QString>

class Tinsertdest : public DataClass {
public:
    explicit Tinsertdest(ServerLink* link = nullptr);

    QString ename;   // code (key)
    QString cname;   // Chinese name
    QString chname;  // English name
    QString country;
    QString state;
    QString tel;   // dialling code
    QString stat;  // station serving the destination
    QString zip;
    QString area;  // pricing zone for couriers
    QString zone;  // pricing zone for stations
    QString operator_;
    QString loc_code;
    QString areacode;  // sent as @c1

    // The list: every destination, in code order.
    static QString list_sql();

    // Refusals (save()'s result) and their warnings.
    static inline const QString code_taken = QStringLiteral("code");
    static inline const QString name_taken = QStringLiteral("name");
    static inline const QString no_station = QStringLiteral("station");
    static inline const QString no_area = QStringLiteral("area");
    static inline const QString gone = QStringLiteral("gone");
    static inline const QString in_use = QStringLiteral("in use");

    static inline const QString text_code_taken = QStringLiteral("目的代號已存在！！！");
    static inline const QString text_name_taken = QStringLiteral("目的名稱已存在！！！");
    static inline const QString text_no_station = QStringLiteral("所屬站點不存在！！！");
    static inline const QString text_no_area = QStringLiteral("區域不存在！！！");
    static inline const QString text_station_stands_there = QStringLiteral("還有站點設在此目的地，不能刪除！！！");
    static inline const QString text_in_zone = QStringLiteral("此目的地已劃入批價分區，不能刪除！！！");
    static inline const QString text_has_waybills = QStringLiteral("已有運單寄往此目的地，不能刪除！！！");
    static inline const QString text_save_failed = QStringLiteral("無法保存目的資料！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除目的資料！！！");

    // The server's answers (return_value).
    enum Answer {
        answer_code_taken = 1,
        answer_name_taken = 2,
        answer_no_station = 3,
        answer_station_stands_there = 4,
        answer_gone = 5,
        answer_in_zone = 6,
        answer_has_waybills = 7,
        answer_no_area = 8,
    };
};

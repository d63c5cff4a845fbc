#pragma once

// The customer file as the customer window (o_custfrm.h), its editor
// (o_addcust_newdlg.h) and its search (o_cust_finddlg.h) read and write it,
// without a window: the two files (cust, the standard file; cust_temp, the
// temporary file, of the same columns), the list's columns and statement,
// the search's conditions, the rules of the editor's boxes and checks, and
// the change written through the list.
//
// The list is a record set bound to the file's table by clno: a change or a
// delete through it is written at once, the UPDATE matching the key and the
// values the changed columns had when the list was read, so a customer that
// another workstation changed or deleted meanwhile is refused, never
// overwritten.

#include "dberror.h"
#include "decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RecordSet;
class ServerLink;

namespace custfile {

// "cust" for the standard file, "cust_temp" for the temporary one.
QString table_name(bool standard);

// A column of the list's grid, in grid order.
struct ListColumn {
    QString field;
    QString title;
    bool visible = true;
};
const QList<ListColumn>& list_columns();
// Every column the list reads: the grid's, then what only the editor reads
// (pickuparea, discnt_out).
const QStringList& list_fields();

// A statement of the list and its bound values.
struct ListQuery {
    QString sql;
    QVariantList values;
};

// --- The search ---------------------------------------------------------------

enum class Choice { all, station, code, short_name, agents, public_customers, combined };

// The texts of the search's boxes, as typed.
struct SearchTexts {
    QString stano;    // 站點代號
    QString clno;     // 客戶代號
    QString cname;    // 簡稱
    QString chname;   // 組合查詢: 客戶全稱
    QString phone;    //           電話
    QString contact;  //           聯絡人
    QString address;  //           中文地址
};

// A user sees every station's customers when the station type is "2" or the
// group begins with "ADMIN" (first five characters, upper-cased); everybody
// else sees the customers of the own station only.
bool unrestricted(const QString& station_type, const QString& group);

// The box a choice needs; nullptr for the choices without one.
enum class Box { none, stano, clno, cname, combined };
Box box_of(Choice choice);

// The list's statement for a search of the file: the choice's condition
// (codes compared trimmed and without regard to case; "contains" as a
// pattern of the text between two wildcards, so "%" and "_" typed act as
// wildcards and every other character, a backslash too, stands for itself),
// and for a restricted user the own station's customers only, whatever the
// choice. Every text is a bound value. Nothing when the choice's box (all
// four of 組合查詢) is empty after trimming.
std::optional<ListQuery> search_query(bool standard, Choice choice, const SearchTexts& texts, bool restricted,
                                      const QString& own_station);
// The list's columns with no rows (their sizes for the editor's boxes).
ListQuery columns_only_query(bool standard);

// Runs the statement into the list and binds it to the file's table by
// clno. On failure the list is closed and `error` says why.
bool open_list(RecordSet* list, ServerLink* link, bool standard, const ListQuery& query, DbError* error);

// Every pickup area of the server (pickupareano, pickupareaname), for the
// editor's 所屬調度區域. On failure the list is closed.
bool open_pickup_areas(RecordSet* list, ServerLink* link, DbError* error);

// 刪除: a customer whose code is the user's own station code (an agent
// station's own account) is never deleted from the list.
bool may_delete(const QString& clno, const QString& own_station);

// --- The editor -----------------------------------------------------------------

// One customer as the editor's boxes hold it.
struct Customer {
    QString clno, cname, chname, ename1, caddr, enaddr1, sector, loc_code, city, state, country, email, post_dist,
        phone, faxno, account, ctc_sale, invno, invtitle, invaddr, bill_cycle, ctc_acc, enaddr2, dayofweek,
        redytime, paydate, remark, pickuparea;
    Decimal payterm = Decimal::from_int(0);
    Decimal balance = Decimal::from_int(0);
    std::optional<Decimal> discnt;      // 收件報價檔號; none: no quote file
    std::optional<Decimal> discnt_out;  // 派件報價檔號
    bool quotype = false;
    bool isagent = false;
    bool iscommon = false;
    bool isinvoice = false;
    QDateTime susp_date;
    QDateTime agree_date;
};

// The list's current row (a missing number reads 0, a quote number none).
Customer current_customer(const RecordSet* list);

// The boxes of a new customer (clear_fields): payment "CA", the ready time
// "00:00", suspended from today + 30000 days, signed today.
inline const QString default_bill_cycle = QStringLiteral("CA");
inline const QString no_ready_time = QStringLiteral("00:00");
QDateTime default_susp_date(const QDate& today);

// The number a right-aligned number box holds: its digits with the blanks
// taken out; none when it holds no digit or anything else.
std::optional<Decimal> box_number(const QString& text);
// 可收件時間 as it is left: "00:00" for a text that is empty or ":" when
// trimmed, or that is no hour and minute (is_hour_minute); else the text.
QString ready_time(const QString& text);
// 周叫件日 as stored: the text of the seven positions, or empty when no
// position holds a digit.
QString weekly_days(const QString& text);
// 付款方式: the item the text names (trimmed, without regard to case), else
// "CA".
inline const QStringList bill_cycles{QStringLiteral("CA"), QStringLiteral("PP"), QStringLiteral("CC")};
QString bill_cycle(const QString& text);

// The checks of 保存, in order; the first refusal or none.
enum class Refusal { none, no_code, no_name, no_station, no_credit_limit };
Refusal check(const Customer& c);
QString refusal_text(Refusal refusal);

inline const QString text_no_code = QStringLiteral("客戶代號不能為空！！！");
inline const QString text_no_name = QStringLiteral("簡稱或名稱不能為空！！！");
inline const QString text_no_station = QStringLiteral("所屬站點不能為空！！！");
inline const QString text_no_credit_limit = QStringLiteral("信用額度不能小於0！！！");
inline const QString text_save_failed = QStringLiteral("無法保存客戶資料！！！");
inline const QString text_code_taken = QStringLiteral("客戶代號已存在！！！");
// The server's answer to a customer whose station is no station.
inline const QString text_no_such_station = QStringLiteral("所屬站點不存在！！！");
inline const QString text_converted = QStringLiteral("轉換成功！！！");
inline const QString text_copied = QStringLiteral("復制成功！！！");
inline const QString text_temp_gone = QStringLiteral("此臨時客戶已不存在，請重新查找！！！");
inline const QString text_no_data = QStringLiteral("無法獲取數據！！！");
inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嘛！！！");

// 修改: writes the customer into the list's current row and posts it, which
// writes the file's row on the server: every column the editor holds (never
// clno), ename2 := `userid`, lano := lano + 1. Texts are stored trimmed
// (dayofweek as it is), empty as NULL, cut to their column by characters.
// On failure (the row changed or deleted meanwhile, a station that is no
// station, a lost link) nothing is stored, the row is back as it was, and
// `error` says why (is_no_such_station() tells the station's refusal).
bool write_change(RecordSet* list, const Customer& c, const QString& userid, DbError* error);
// The server refused a change of a customer's station to a code that is no
// station.
bool is_no_such_station(const DbError& error);

}  // namespace custfile

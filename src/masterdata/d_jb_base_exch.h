#pragma once

// st_kestrova_jb_base_insertexch20070130: adds (op_add), changes
// (op_change) and deletes (op_delete) one exchange rate of the table exch
// (jb_base_exchfrm.h). An add returns the new rate's id in `id`.
//
// The rate is a Decimal sent with four decimals, never a double: what the
// editor shows is what the server stores and what kestrova_exchange_rate()
// hands pricing and finance.
//
// Result texts of save():
//   "1"  saved, and mirrored into the list: an add appends the rate with the
//        server's id, a change writes every column but the id into the
//        current row, a delete removes the current row; update_date is now;
//   "2"  a rate of this owner, currencies and start date exists: with
//        show_messages the dated warning text_exists();
//   "3".."8" the other refusals below, their warnings shown likewise;
//   ""   the procedure could not be prepared or run (already reported).

#include "dataclass.h"
#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class Tjb_base_exch : public DataClass {
public:
    Tjb_base_exch();

    // The server's return values.
    enum Answer {
        saved = 0,
        rate_exists = 1,
        bad_kind = 2,
        no_station = 3,
        no_customer = 4,
        no_currency = 5,
        bad_rate = 6,
        rate_gone = 7,
    };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_exists = QStringLiteral("2");
    static inline const QString result_bad_kind = QStringLiteral("3");
    static inline const QString result_no_station = QStringLiteral("4");
    static inline const QString result_no_customer = QStringLiteral("5");
    static inline const QString result_no_currency = QStringLiteral("6");
    static inline const QString result_bad_rate = QStringLiteral("7");
    static inline const QString result_gone = QStringLiteral("8");

    static inline const QString text_save_failed = QStringLiteral("無法保存彙率資料，請重新保存！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除彙率資料，請重新刪除！！！");
    static inline const QString text_bad_kind = QStringLiteral("類型只能為2(站點)或3(客戶)！！！");
    static inline const QString text_no_station = QStringLiteral("站點代號不存在！！！");
    static inline const QString text_no_customer = QStringLiteral("客戶代號不存在！！！");
    static inline const QString text_no_currency = QStringLiteral("幣別不存在！！！");
    static inline const QString text_bad_rate = QStringLiteral("請輸入正確的彙率！！！");
    static inline const QString text_gone = QStringLiteral("此彙率資料已不存在，請重新刷新！！！");

    // "此幣別換算已設置生效日期為" + the date as the program writes dates +
    // "的彙率！！！".
    static QString text_exists(const QDate& start);

    // The rates list: every row of exch.
    static QString list_sql();

    // The widths of exch's text columns, which the procedure's texts carry.
    enum Width { code_width = 20, name_width = 60, currency_width = 10, kind_width = 1, operator_width = 20 };
    // numeric(8,4): up to 9999.9999, of which 0 to 9999 is allowed.
    static constexpr int rate_precision = 8;
    static constexpr int rate_scale = 4;

    qint32 id = 0;
    QString cu_no;
    Decimal exch;
    QString standard_cur;
    QDateTime date_start;
    QString loc_code;
    QString loc_name;
    QString kind;
    QString operator_;

    QString save(QObject* window, int operation, bool show_messages, RecordSet* list);
};

// The rate as typed into the editor, checked before anything is sent: a
// plain number of the digits 0-9 with at most one point, blanks only around
// it, at most four decimals, 0 to 9999. A comma is refused, never read as a
// thousands separator or a decimal point, so "1,5" can never be stored as 15
// or 1.5 behind the user's back.
namespace exch_rate {

inline constexpr int max_decimals = 4;
inline constexpr qint64 max_value = 9999;

// The refusals, each a warning of the editor.
inline const QString text_empty = QStringLiteral("請輸入正確的彙率！！！");
inline const QString text_not_number = QStringLiteral("彙率只能輸入數字和小數點！！！");
inline const QString text_comma = QStringLiteral("彙率不能含逗號，小數請用小數點！！！");
inline const QString text_blank = QStringLiteral("彙率中間不能有空格！！！");
inline const QString text_negative = QStringLiteral("彙率不能為負數！！！");
inline const QString text_decimals = QStringLiteral("彙率最多只能有4位小數！！！");
inline const QString text_too_big = QStringLiteral("彙率不能大於9999！！！");

struct Checked {
    std::optional<Decimal> rate;  // with exactly four decimals
    QString problem;              // one of the texts above when refused
};
Checked check(const QString& typed);

}  // namespace exch_rate

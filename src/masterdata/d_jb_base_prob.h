#pragma once

// st_kestrova_jb_base_insertprob20070103: adds (op_add), changes (op_change)
// and deletes (op_delete) one of the network's own status codes (table
// prob). The procedure object is made and prepared at the first save and
// kept; a failed preparation warns and the next save prepares again.
//
// Result texts of save():
//   "1"  saved, and mirrored into the list: an add appends id, reason,
//        ereason, status, operator and update_date (now); a change writes
//        all but the code into the current row; a delete removes it;
//   "2"  the code exists ("此狀態代號已存在！！！");
//   "3"  the Chinese text is another code's ("此備注已存在！！！"), or there
//        is no own code of this code - gone, or a shared one
//        ("此狀態代號不存在！！！"); last_return_value() tells them apart;
//   ""   the procedure could not be prepared or run (already reported).
// The refusal messages are shown as warnings when show_messages is set.

#include "dataclass.h"

#include <QStringList>

class Tjb_base_prob : public DataClass {
public:
    Tjb_base_prob();

    // The server's return values.
    enum Answer { saved = 0, code_exists = 1, code_missing = 2, reason_exists = 11 };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_refused = QStringLiteral("3");

    static inline const QString text_code_exists = QStringLiteral("此狀態代號已存在！！！");
    static inline const QString text_reason_exists = QStringLiteral("此備注已存在！！！");
    static inline const QString text_code_missing = QStringLiteral("此狀態代號不存在！！！");
    static inline const QString text_save_failed = QStringLiteral("無法保存狀態信息資料，請重新保存！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除狀態信息資料，請重新刪除！！！");

    // The widths of prob's columns, which the procedure's texts carry.
    enum Width { id_width = 10, reason_width = 60, ereason_width = 100, status_width = 10, operator_width = 20 };

    // The categories, in the order the editor offers them; a new list each
    // call.
    static QStringList status_kind_items();

    QString id;
    QString reason;
    QString ereason;
    QString status;
    QString operator_;

    QString save(QObject* window, int operation, bool show_messages, RecordSet* list);
};

namespace prob_codes {

// The list of the status window: the network's own codes, by code.
QString list_sql();

}  // namespace prob_codes

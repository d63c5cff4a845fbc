#pragma once

// st_kestrova_jb_base_insertcust_info20070105: adds (op_add), changes
// (op_change) and deletes (op_delete) one note on a customer. The note is
// found by its id and the customer code; an add returns the new note's id in
// `id`.
//
// Result texts of save():
//   "1"  saved, and mirrored into the list: an add appends the note with the
//        server's id; a change writes the texts, the operator and the list's
//        update_date, but keeps the datem the row showed;
//   "2"  the customer code is not in the customer file ("客戶代號不存在！！！");
//   "3"  the note to change or delete is no longer there
//        ("此客戶信息已不存在，請重新刷新！！！");
//   ""   the procedure could not be prepared or run (already reported).
// The refusal messages are shown as warnings when show_messages is set.

#include "dataclass.h"

class Tjb_base_cust_info : public DataClass {
public:
    Tjb_base_cust_info();

    // The server's return values.
    enum Answer { saved = 0, no_customer = 1, note_gone = 2 };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_no_customer = QStringLiteral("2");
    static inline const QString result_note_gone = QStringLiteral("3");

    static inline const QString text_no_customer = QStringLiteral("客戶代號不存在！！！");
    static inline const QString text_note_gone = QStringLiteral("此客戶信息已不存在，請重新刷新！！！");
    static inline const QString text_save_failed = QStringLiteral("無法客戶信息資料，請重新保存！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除客戶信息資料，請重新刪除！！！");

    // The widths of cust_info's columns, which the procedure's texts carry.
    enum Width { clno_width = 20, information_width = 500, remark_width = 100, operator_width = 20 };

    qint32 id = 0;
    QString clno;
    QDateTime datem;
    QString information;
    QString remark;
    QString operator_;

    // Mirrors a saved change into `list` (its current row for a change or
    // delete). With a window a failure is reported over it.
    QString save(QObject* window, int operation, bool show_messages, RecordSet* list);
};

#pragma once

// st_kestrova_jb_base_cust_custch20071208: adds (op_add), renames or changes
// (op_change) and deletes (op_delete) one pickup place of a customer. The
// place is found by the customer code and its name before the save
// (ChnameOld); a place's name is unique per customer, without regard to case.
//
// Result texts of save():
//   "1"  saved, and mirrored into the list;
//   "2"  the customer has a place of that name already ("客戶名稱已存在！！！");
//   "3"  the customer code is not in the customer file ("客戶代號不存在！！！");
//   "4"  the place to change or delete is no longer there (another station
//        deleted or renamed it: "此客戶取件地已不存在，請重新刷新！！！");
//   ""   the procedure could not be prepared or run (already reported).
// The refusal messages are shown as warnings when show_messages is set.

#include "dataclass.h"

class Tjb_base_cust_custch : public DataClass {
public:
    Tjb_base_cust_custch();

    // The server's return values.
    enum Answer { saved = 0, name_taken = 1, no_customer = 2, place_gone = 3 };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_name_taken = QStringLiteral("2");
    static inline const QString result_no_customer = QStringLiteral("3");
    static inline const QString result_place_gone = QStringLiteral("4");

    static inline const QString text_name_taken = QStringLiteral("客戶名稱已存在！！！");
    static inline const QString text_no_customer = QStringLiteral("客戶代號不存在！！！");
    static inline const QString text_place_gone = QStringLiteral("此客戶取件地已不存在，請重新刷新！！！");
    static inline const QString text_save_failed = QStringLiteral("無法客戶取件地資料，請重新保存！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除客戶取件地資料，請重新刪除！！！");

    // The widths of custch's columns, which the procedure's texts carry.
    enum Width { clno_width = 20, chname_width = 60, caddr_width = 100, phone_width = 30, ctc_sale_width = 30,
                 spare_width = 30, operator_width = 20 };

    QString Clno;
    QString Chname;
    QString Caddr;
    QString Phone;
    QString Ctc_Sale;
    QString City;
    QString State;
    QString Country;
    QString Zip;
    QDateTime UpdateDatetime;
    QString operator_;

    // Sends the fields with `old_name` as the place's name before the save
    // and, when saved, mirrors the change into `list` (its current row for a
    // change or delete). With a window a failure is reported over it.
    QString save(QObject* window, int operation, bool show_messages, RecordSet* list, const QString& old_name);

private:
    QString ChnameOld;
};

#pragma once

// st_kestrova_jb_base_insertarded20061215: adds (op_add), changes
// (op_change) and deletes (op_delete) one receivable or payable subject
// (table arded). The window prepares it once (prepare(), on the server data
// module's link) before its first save.
//
// Result texts of save():
//   "1"  saved, and mirrored into the list: an add appends no, name, way,
//        remark, operator and update_date (now); a change writes all but
//        the code into the current row; a delete removes it (a subject that
//        was gone already included);
//   "2"  the code exists ("代號已存在！！！");
//   "3"  the name is another subject's ("名稱已存在！！！");
//   "4"  the subject to change is gone ("此科目已不存在，請刷新！！！");
//   any other text: the error's, for the caller to show.
// The refusal messages are shown as warnings when show_messages is set.

#include "dataclass.h"

class Tjb_base_arded : public DataClass {
public:
    Tjb_base_arded();

    // The server's return values.
    enum Answer { saved = 0, code_exists = 1, name_exists = 2, subject_gone = 3 };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_name_exists = QStringLiteral("3");
    static inline const QString result_gone = QStringLiteral("4");

    static inline const QString text_code_exists = QStringLiteral("代號已存在！！！");
    static inline const QString text_name_exists = QStringLiteral("名稱已存在！！！");
    static inline const QString text_gone = QStringLiteral("此科目已不存在，請刷新！！！");

    // The widths of arded's columns, which the procedure's texts carry.
    enum Width { operator_width = 20, no_width = 20, name_width = 50, remark_width = 200 };

    QString operator_;
    QString no;
    QString name;
    // true: a debit subject (借方); false: a credit subject (貸方).
    bool way = true;
    QString remark;

    // Needs prepare() first; without it the save prepares on the server
    // data module's link.
    QString save(QObject* window, int operation, bool show_messages, RecordSet* list);
};

namespace arded_subjects {

// The list of the subjects window: every subject, by code.
QString list_sql();

}  // namespace arded_subjects

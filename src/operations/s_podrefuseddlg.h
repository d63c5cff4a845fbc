#pragma once

// 被拒收的掃描記錄: the scan records an upload set aside, of one status code
// (a scan window's) or of all (the scan upload window), the latest first,
// each with the reason the server gave, in Chinese. The clerk corrects a
// row (修改), sends it again (重新上傳) or deletes it (刪除, after a question
// that defaults to No).
//
// Controls (objectNames): DBEh over ADOQuery; BitBtn_edit "修改",
// BitBtn_resend "重新上傳", BitBtn_delete "刪除", BitBtn_close "關閉".

#include "dialogfrm.h"

class DataGrid;
class QPushButton;
class RecordSet;

class Ts_podrefused_dialog : public TdialogForm {
    Q_OBJECT
public:
    // The rows of `stat_code`; all of them when it is empty.
    explicit Ts_podrefused_dialog(const QString& stat_code, QWidget* parent = nullptr);
    ~Ts_podrefused_dialog() override;

    DataGrid* DBEh = nullptr;
    RecordSet* ADOQuery = nullptr;
    QPushButton* BitBtn_edit = nullptr;
    QPushButton* BitBtn_resend = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn_close = nullptr;

    void BitBtn_editClick();
    void BitBtn_resendClick();
    void BitBtn_deleteClick();
    // Reads the rows again, keeping the current row where it can.
    bool open_list();
    // A row went back into the buffer (sent again and not taken, or its
    // upload stopped): the window that opened the list reads its own again.
    bool buffer_changed() const { return buffer_changed_; }

private:
    qint64 current_id() const;

    QString stat_code_;
    bool buffer_changed_ = false;
};

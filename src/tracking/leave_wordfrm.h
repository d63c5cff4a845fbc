#pragma once

// The message board "留言板": the user writes station messages as drafts
// (unpublished), changes or deletes them, and publishes all of them at once.
// Drafts belong to the user's id; the server keeps them apart from another
// user of the same name.
//
// Controls (objectNames):
//   GroupBox_add "添加留言":
//     Edit_subject "主    題：", Radio_1 "選擇站點" (checked at start),
//     Radio_2 "所有", Edit_stat "站    點：" (read-only) with BitBtn_oper
//     "..." (the station picker), Memo "內    容：", Label_note,
//     BitBtn_add "添加" ("保存修改" while a message is changed),
//     BitBtn3 "清空" (targets), BitBtn2 "全部清空" (targets, subject, text)
//   GroupBox_list "最新留言列表": DBEh over ADOQuery (the user's drafts;
//     closed until the first save), BitBtn5 "發布", BitBtn_edit "修改",
//     BitBtn_del "刪除"

#include "commonfrm.h"

#include <memory>

class DataGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class RecordSet;
class Tmessage_delete;
class Tmessage_publish;
class Tmessage_save;

class Tleave_wordForm : public TcommonForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("leave_wordForm");

    explicit Tleave_wordForm(QWidget* parent = nullptr);
    ~Tleave_wordForm() override;

    // 添加 / 保存修改.
    void BitBtn_addClick();
    // 修改: the current draft into the fields.
    void BitBtn_editClick();
    // 刪除: the current draft, after the question.
    void BitBtn_delClick();
    // 發布: every draft of the user; true when they were published.
    bool BitBtn5Click();
    // The station picker over Edit_stat.
    void BitBtn_operClick();

    bool changing() const { return changing_id_ != 0; }

protected:
    QGroupBox* GroupBox_add = nullptr;
    QLabel* Label_subject = nullptr;
    QLineEdit* Edit_subject = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QLabel* Label_stat = nullptr;
    QLineEdit* Edit_stat = nullptr;
    QPushButton* BitBtn_oper = nullptr;
    QLabel* Label_memo = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* Label_note = nullptr;
    QPushButton* BitBtn_add = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QGroupBox* GroupBox_list = nullptr;
    RecordSet* ADOQuery = nullptr;
    DataGrid* DBEh = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn_edit = nullptr;
    QPushButton* BitBtn_del = nullptr;

    void FormClose(QCloseEvent* event) override;

private:
    void choose_targets(bool to_all);
    // Empties subject, targets and text; the list back on; caption 添加.
    void end_input();
    // (Re)loads the user's drafts, the row `id` current when it is there.
    bool open_drafts(int id = 0);
    bool list_has_rows() const;
    bool publish();

    int changing_id_ = 0;
    std::unique_ptr<Tmessage_save> save_;
    std::unique_ptr<Tmessage_delete> delete_;
    std::unique_ptr<Tmessage_publish> publish_;
};

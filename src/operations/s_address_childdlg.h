#pragma once

// 一票多件子單: the sub-numbers of one multi-piece waybill of the scale
// receiving list. The caller hands over the row's `connote` and piece count
// and writes the row itself with what the dialog saved (childjobno.h holds
// the rules).
//
// Controls (objectNames):
//   GroupBox_main "主提單信息":  Label_jobno (the waybill number), edit_pcs
//                                 (the piece count) and "件"
//   GroupBox_child "子單信息":   memo_child (the sub-numbers), edit_childjobno
//                                 (Enter lists the typed number),
//                                 Label_childnum "共" + count + "件"
//   BitBtn_delete "刪除(DEL)"    removes the selected sub-number (Delete too,
//                                 unless the focus is in one of the edits)
//   BitBtn_save "保存(F2)", BitBtn_close "關閉"
// Closing while the row has no sub-numbers yet saves first.

#include "addbasic_newdlg.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class TEdit_new;
class tnumberEdit;

class Ts_address_childdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("一票多件子單");
    static inline const QString text_not_rule = QStringLiteral("不是指定規則的子單號碼");
    static inline const QString text_duplicate = QStringLiteral(" 重复！！！");
    static inline const QString text_entry_too_many = QStringLiteral("子單個數超出");
    static inline const QString text_too_many = QStringLiteral("子單數超出");
    static inline const QString text_too_few = QStringLiteral("子單數不夠，請繼續找子單號");

    // Shows the dialog modally for the row of waybill `jobno` with `pcs`
    // pieces and sub-numbers `connote`. True when saved: `new_connote` and
    // `new_pcs` then hold what the row is to take.
    static bool create_for_waybill(QWidget* parent, const QString& connote, int pcs, const QString& jobno,
                                   QString* new_connote, int* new_pcs);

    Ts_address_childdialog(const QString& connote, int pcs, const QString& jobno);
    ~Ts_address_childdialog() override;

    bool saved() const { return saved_; }
    const QString& saved_connote() const { return row_connote_; }
    int saved_pcs() const { return row_pcs_; }
    QStringList numbers() const { return numbers_; }

    // Enter in edit_childjobno.
    void edit_childjobnoEnter();
    // 保存(F2).
    void BitBtn_saveClick();
    // 刪除(DEL).
    void BitBtn_deleteClick();
    // Leaving edit_pcs: the piece count read back into the edit.
    void edit_pcsExit();

protected:
    QGroupBox* GroupBox_main = nullptr;
    QGroupBox* GroupBox_child = nullptr;
    QLabel* Label_jobno = nullptr;
    tnumberEdit* edit_pcs = nullptr;
    QListWidget* memo_child = nullptr;
    TEdit_new* edit_childjobno = nullptr;
    QLabel* Label_childnum = nullptr;
    QPushButton* BitBtn_delete = nullptr;

    bool FormKeyDown(QKeyEvent* key) override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    int pieces() const;
    void show_numbers();
    // The warning, then the sub-number field emptied.
    void refuse_entry(const QString& text);

    QStringList numbers_;
    // The row as the caller gave it, then as saved.
    QString row_connote_;
    int row_pcs_ = 1;
    bool saved_ = false;
};

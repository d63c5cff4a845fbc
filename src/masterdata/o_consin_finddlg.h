#pragma once

// "查找收件人資料": the consignee book's search. Each choice reads the rows of
// one condition into the book's list (its typed text a bound value) and
// sets the book's count; the dialog stays open for the next search. A user
// who is kept to the own station (consignee::restricted) finds only the
// consignees recorded for it, whatever the choice: the station box holds
// that station and cannot be changed, and 全部收件人資料 is off.
//
// Controls: GroupBox1 "條件查詢" with Radio_5 全部收件人資料; Radio_1 站點代號
// with Edit_stano; Radio_2 客戶代號 (checked) with Edit_clno; Radio_3 "簡    稱"
// with Edit_unifyno; Radio_4 組合查詢 with Edit_consinee 收件人, Edit_tel
// 收件電話, Edit_consin 收件公司, Edit_cnaddr 收件地址. BitBtn_save "查找" (F2),
// BitBtn_close "取消(ESC)".

#include "addbasicdlg.h"
#include "o_consinquery.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class RecordSet;
class ServerLink;

class To_consin_finddialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `list` is the book's list, `count` its count label, read on `link`;
    // none owned.
    To_consin_finddialog(RecordSet* list, ServerLink* link, QLabel* count, QWidget* parent = nullptr);
    ~To_consin_finddialog() override;

    static To_consin_finddialog* create_for_list(RecordSet* list, ServerLink* link, QLabel* count,
                                                 QWidget* parent = nullptr);

    static inline const QString caption = QStringLiteral("查找收件人資料");
    static inline const QString text_read_failed = QStringLiteral("無法獲取數據！！！");

    // 查找.
    void BitBtn_saveClick();
    // The condition of the chosen radio button as the boxes hold it now.
    consignee::FindCondition condition() const;

protected:
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Radio_5 = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    QLineEdit* Edit_stano = nullptr;
    QLineEdit* Edit_clno = nullptr;
    QLineEdit* Edit_unifyno = nullptr;
    QLineEdit* Edit_consinee = nullptr;
    QLineEdit* Edit_tel = nullptr;
    QLineEdit* Edit_consin = nullptr;
    QLineEdit* Edit_cnaddr = nullptr;

    void FormShow() override;
    // Enter in 收件人, 收件電話 or 收件公司: the next box.
    bool FormShortCut(const QKeyEvent* key) override;

private:
    // The book's list read again with the condition.
    void run_search(const consignee::FindCondition& condition);

    QPointer<RecordSet> list_;
    ServerLink* link_ = nullptr;
    QPointer<QLabel> count_;
    QString own_station_;  // set for a restricted user
};

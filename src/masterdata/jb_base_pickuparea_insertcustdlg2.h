#pragma once

// "新增區域客戶資料": binds customers to a pickup area, opened by the
// customer panel's 新增 of the pickup-area form (jb_base_pickupareafrm.h)
// with the area of the panel's heading and the panel's customer list.
//
// Controls: GroupBox1 "請輸入需新增的客戶代號" with the memo Memo_clno (one
// customer code per line) and BitBtn_clno "..." (also F4 in the memo): the
// customer lookup, whose chosen code is appended as a line.
// 保存 asks, then binds the codes from the last line to the first through
// the form's customer save (pickuparea_customersave.h): each one bound
// leaves the memo, the codes the server does not know stay and are
// announced together, and a failed save ends the walk at once (its failure
// already reported) with the lines not yet reached left in the memo.

#include "addbasic_newdlg.h"
#include "pickuparea_customersave.h"

class QGroupBox;
class QPlainTextEdit;

class Tjb_base_pickuparea_insertcustdialog2 : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("區域客戶資料");
    static inline const QString text_ask_add = QStringLiteral("你真的要新增以下客戶代號嗎？");
    static inline const QString text_unknown = QStringLiteral("以下客戶不存在！！！");
    // "成功增加" + the count + "個客戶！！！".
    static QString text_added(int count);

    Tjb_base_pickuparea_insertcustdialog2(int mode, const QString& area, RecordSet* customer_list,
                                          PickupCustomerSave save);
    ~Tjb_base_pickuparea_insertcustdialog2() override;

    const QString& area() const { return area_; }

    void BitBtn_saveClick();
    // The customer lookup; the chosen code as a new line of the memo.
    void BitBtn_clnoClick();

protected:
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo_clno = nullptr;
    QPushButton* BitBtn_clno = nullptr;

    bool FormShortCut(const QKeyEvent* key) override;
    // Enter in the memo starts the next line.
    bool FormKeyDown(QKeyEvent* key) override;

private:
    const QString area_;
    const PickupCustomerSave save_;
};

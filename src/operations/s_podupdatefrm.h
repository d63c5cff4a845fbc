#pragma once

// 掃描槍記錄修改: finds the server's scan records (by time, or by waybill
// numbers of the own station) and corrects one record at a time in
// Ts_podupdate_dialog. The change goes through the server's own procedure,
// which refuses settled records and other stations' records unless the
// user's group is ADMIN, and records who changed what.
//
// Controls beyond the base's (objectNames):
//   ComboBox_code    收件, 出貨, 到件, 派件, 裝袋, 簽收
//   TabSheet1 "按時間查詢"; TabSheet2 "按單號查詢": Label_note1, Label_note2,
//   Memo_jobno (one number a line)
//   BitBtn1 "服務器查詢" and BitBtn4 "關閉" under the pages
//   Panel_tool above the grid: BitBtn_edit "修改", BitBtn_close "關閉"

#include "s_podprintfrm.h"

class QLabel;
class QPlainTextEdit;

class Ts_podupdate_Form : public Ts_podprintForm {
    Q_OBJECT
public:
    explicit Ts_podupdate_Form(QWidget* parent = nullptr);
    ~Ts_podupdate_Form() override;

    static inline const QString caption = QStringLiteral("掃描槍記錄修改");

    // 服務器查詢, 修改.
    void BitBtn1Click();
    void BitBtn_editClick();

protected:
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo_jobno = nullptr;
    QWidget* Panel_tool = nullptr;
    TBitBtn* BitBtn_edit = nullptr;
    TBitBtn* BitBtn_close = nullptr;

    void FormShow() override;

private:
    void show_count(int rows);
};

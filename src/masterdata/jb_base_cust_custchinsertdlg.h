#pragma once

// "新增客戶取件地" / "修改客戶取件地": adds places to, or changes the current
// place of, the pickup-place list that opened it (jb_base_cust_custchdlg.h),
// saving through that list's save_place().
//
// Controls (objectNames), in tab order:
//   Edit_clno      客戶代號： (disabled; the list's customer code)
//   Edit_chname    客戶名稱：
//   Edit_phone     電    話：
//   Edit_ctc_sale  聯 絡 人：
//   Edit_caddr     地    址：
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// The four editable boxes take at most their list columns' widths. 保存
// trims them, refuses an empty name ("客戶名稱不能為空！！！"), asks
// "你真的要保存這筆記錄嗎？" and saves: an add empties the boxes for the next
// place, a change closes the dialog; a refusal leaves everything as typed.

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class TEdit_new;
class Tjb_base_cust_custchdialog;

class Tjb_base_cust_custchinsertdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    // `mode` 1 adds, 2 changes the list's current place. `list` is not owned.
    Tjb_base_cust_custchinsertdialog(int mode, Tjb_base_cust_custchdialog* list);
    ~Tjb_base_cust_custchinsertdialog() override;

    static inline const QString caption_suffix = QStringLiteral("客戶取件地");
    static inline const QString text_no_name = QStringLiteral("客戶名稱不能為空！！！");
    static inline const QString text_ask_save = QStringLiteral("你真的要保存這筆記錄嗎？");

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TEdit_new* Edit_clno = nullptr;
    TEdit_new* Edit_chname = nullptr;
    TEdit_new* Edit_phone = nullptr;
    TEdit_new* Edit_ctc_sale = nullptr;
    TEdit_new* Edit_caddr = nullptr;

    void FormShow() override;

private:
    QPointer<Tjb_base_cust_custchdialog> list_;
};

#pragma once

// "收件人資料", the consignee book: the receivers each customer ships to
// (table consin), found with 查找 (o_consin_finddlg.h), added through the
// server's procedure and changed in place (o_addconsin_dlg.h), deleted after
// the question. The list is bound to consin by its running number: a change
// posts to the server at once and is refused, like a delete, when another
// workstation changed or deleted the row since it was read.
//
// Toolbar: 新增, 修改, 刪除, EXCEL, 查找 (BitBtn_find), 選擇, 關閉, then
// "共" Label_num "筆數據". The list stays empty until the first search.
// Grid: ENADDR2 站點, ID 客戶代號, UNIFYNO 簡稱/統編, CONSIN 收件公司, CONSINEE
// 收件人, TEL 電話, CNADDR 地址, ENCONSIN1 英文公司, ENADDR3 英文地址, CITY 城市,
// STATE 國家, ZIP 郵編, update_date 上次修改時間, update_name 上次修改人,
// last_date 上次使用時間, last_num 使用次數. Quick search: Radio_1 客戶代號,
// Radio_2 簡稱 (checked at the show), Radio_3 收件人, Radio_4 電話, Radio_5
// 收件公司, Radio_6 收件地址.

#include "tabletoolfrm.h"

class QLabel;

class To_consinform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit To_consinform(QWidget* parent = nullptr);
    ~To_consinform() override;

    static inline const QString form_name = QStringLiteral("o_consinform");
    static inline const QString caption = QStringLiteral("收件人資料");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嘛！！！");

    // 新增: the add dialog, which stays open for the next consignee.
    void BitBtn_addClick();
    // 修改: when the list holds a row, the change dialog on it.
    void BitBtn_editClick();
    // 查找: the search dialog over this list.
    void BitBtn_findClick();

protected:
    TBitBtn* BitBtn_find = nullptr;
    QLabel* Label1 = nullptr;  // "共"
    QLabel* Label_num = nullptr;
    QLabel* Label2 = nullptr;  // "筆數據"

    void FormShow() override;
    // After the question, deletes the current row when no other
    // workstation changed or deleted it meanwhile.
    void BitBtn_deleteClick() override;

private:
    void run_entry_dialog(bool add_mode);
};

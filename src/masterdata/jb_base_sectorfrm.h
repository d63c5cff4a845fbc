#pragma once

// "外務員資料": the couriers and salespeople of the stations - every one for
// a user of a finance centre (station type "2"), those of the user's own
// station for everybody else - with 新增 and 修改 through the courier editor
// (jb_base_addsectordlg.h) and 刪除 after a question. Every write goes
// through the courier procedure (d_jb_base_insertsector.h); the list mirrors
// what the server stored until the next 刷新.
//
// Grid columns: member 代號, name 姓名, loc_code 所屬站點, group 類型, phone
// 電話, inp_iunit 收件報價檔, inp_nunit 派件報價檔, area 收件區域,
// update_date 上次修改時間, operator 上次修改人. Search: Radio_1 外務代號,
// Radio_2 姓名, Radio_3 電話. Toolbar: 新增, 修改, 刪除, 刷新, 選擇, EXCEL,
// 關閉 and the row count.

#include "d_jb_base_insertsector.h"
#include "tabletoolfrm.h"

#include <memory>

class Tjb_base_sectorform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tjb_base_sectorform(QWidget* parent = nullptr);
    ~Tjb_base_sectorform() override;

    static inline const QString form_name = QStringLiteral("jb_base_sectorform");
    static inline const QString caption = QStringLiteral("外務員資料");

    static inline const QString text_load_failed = QStringLiteral("不能獲外務員資料！！！");
    static inline const QString text_code_exists = QStringLiteral("外務代號已存在！！！");
    static inline const QString text_name_exists = QStringLiteral("姓名已存在！！！");
    static inline const QString text_still_used = QStringLiteral("此外務員仍是客戶的收件外務或業務，不能刪除！！！");
    static inline const QString text_gone = QStringLiteral("此外務員已經不存在，請刷新！！！");
    static inline const QString text_no_station = QStringLiteral("所屬站點不存在！！！");
    static inline const QString text_no_pickuparea = QStringLiteral("所屬區域不存在！！！");
    static inline const QString text_save_failed = QStringLiteral("保存過程中現錯誤，請重新保存！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // Loads the list: couriers::scope_all, scope_station (the user's) or
    // scope_none (no rows, the table's columns). The count shows its rows.
    // A failure: the count "0", a lost link through the link handling, any
    // other error text_load_failed; false.
    bool load_list(int scope);

    // The window's one save, for the editor (1 add, 2 change) and 刪除 (3):
    // the courier procedure with the values, the user and his network. "1"
    // saved (the list mirrors it); a refusal's result (its warning shown over
    // `window`); an error's text (shown as text_save_failed with the server's
    // text unless the link handling took it); empty when the procedure could
    // not be prepared (nothing is shown; the next save tries again).
    QString save_sector(QWidget* window, int operation, const CourierValues& values);

    void BitBtn_addClick();
    void BitBtn_editClick();
    // 刷新: the list again, as at the show.
    void BitBtn_refreshClick();

protected:
    void FormShow() override;
    // After the question, deletes the current courier on the server; the row
    // goes when the server did it.
    void BitBtn_deleteClick() override;

private:
    // The search fields and the list of the user's scope.
    void show_list();
    void run_editor(int mode);
    void show_count();

    std::unique_ptr<Tjb_base_sector> sector_;
};

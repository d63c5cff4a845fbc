#pragma once

// "客戶取件地": the pickup places of one customer (table custch), as a modal
// list with 新增, 修改, 刪除, 刷新, EXCEL and 關閉 (保存, 打印, 選擇 and the
// quick search hidden) and the row count. Places are saved through the
// server procedure (d_jb_base_cust_custch.h) from the place dialog
// (jb_base_cust_custchinsertdlg.h) and by 刪除; the list only mirrors what
// the server stored, and its count stays as loaded until 刷新.
//
// Grid columns: clno 客戶代號, chname 客戶名稱, phone 電話, ctc_sale 聯絡人,
// caddr 地址; city, state, country, zip, updatedatetime, operator and id
// hidden.
//
// Pick mode: a double click or Enter in the grid, with a row in the list,
// copies the current place into the caller's boxes - chname into the name
// box, phone into the telephone box, caddr into the address box, ctc_sale
// into the contact box - and closes the list (accepted). Without the pick
// flag, or on an empty list, it does nothing. The maintenance buttons work
// in both modes.
//
// Opened by form name through the form registry, "jb_base_cust_custchdialog"
// (any mode), with FormArgs:
//   texts[0]    the customer code;
//   numbers[0]  the pick flag: 1 on; absent or any other value off;
//   object      in pick mode, the calling window;
//   texts[1..4] in pick mode, the objectNames of the calling window's
//               contact, telephone, address and name boxes, in this order:
//               QLineEdit descendants of `object`, found by objectName (the
//               pickup-call form passes "Edit_ctc_sale", "Edit_tel",
//               "Edit_caddr", "Edit_shipp"). A name that finds no box leaves
//               that value unwritten.
// The customer window passes texts {clno} and numbers {0}. The caller runs
// the dialog through seam::run_dialog and releases it.

#include "tabletooldlg.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class Tjb_base_cust_custch;

// One place as the list dialog saves it.
struct CustPlace {
    QString clno;
    QString chname;
    QString caddr;
    QString phone;
    QString ctc_sale;
    QString city;
    QString state;
    QString country;
    QString zip;
};

class Tjb_base_cust_custchdialog : public TtabletoolDialog {
    Q_OBJECT
public:
    explicit Tjb_base_cust_custchdialog(QWidget* parent = nullptr);
    ~Tjb_base_cust_custchdialog() override;

    static inline const QString form_name = QStringLiteral("jb_base_cust_custchdialog");
    static inline const QString caption = QStringLiteral("客戶取件地");
    static inline const QString text_load_failed = QStringLiteral("無法獲取客戶取件地資料，請重新刷新！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // The list of `clno`'s places; in pick mode (`pick`) a pick writes the
    // four boxes (any may be nullptr). Not owned; the caller runs it modally.
    static Tjb_base_cust_custchdialog* create_for_customer(const QString& clno, QLineEdit* contact,
                                                            QLineEdit* telephone, QLineEdit* address,
                                                            QLineEdit* name, bool pick);

    const QString& customer_code() const { return clno_; }
    bool pick_mode() const { return pick_; }

    // Opens the customer's places (刷新 too) and sets the count: the rows
    // loaded, or "0" when the list did not open.
    void load_list();

    // Saves `place` with `operation` (DataClass::op_add/op_change/op_delete)
    // through the data class, made at the first save and kept: the list's
    // current place name goes as the name before the save, UpdateDatetime
    // is now and operator the login's user; refusals are shown over
    // `window`. The result text of Tjb_base_cust_custch::save().
    QString save_place(QWidget* window, int operation, const CustPlace& place);

    // The toolbar.
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_deleteClick();
    void BitBtn_refreshClick();
    // A double click or Enter in the grid: the pick.
    void DBEhDblClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_place_dialog(int mode);

    QString clno_;
    bool pick_ = false;
    QPointer<QLineEdit> contact_box_;
    QPointer<QLineEdit> telephone_box_;
    QPointer<QLineEdit> address_box_;
    QPointer<QLineEdit> name_box_;
    std::unique_ptr<Tjb_base_cust_custch> place_data_;
};

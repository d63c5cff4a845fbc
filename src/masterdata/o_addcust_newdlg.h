#pragma once

// The customer editor, over the customer window that opens it
// (o_custfrm.h), in four kinds:
//   add      (add flag, kind 0) "新增客戶資料": a new customer of the standard
//            file; the dialog stays open after each, cleared for the next;
//   change   (kind 0) "修改客戶資料": the list's current row, written back
//            through the list (custfile::write_change); closes after;
//   convert  (kind 1) "轉換為標準客戶資料": the current row of the temporary
//            file into the standard file and out of the temporary one, in
//            one server transaction (Tcust_convert); closes after;
//   copy     (kind 2) "復制客戶資料": a new customer made from the current
//            row under a new code; closes after.
// Add, convert and copy store through the server (d_insertcust.h), which
// decides whether the code is free.
//
// Boxes (objectNames), in tab order:
//   業務部分  Edit_clno, Edit_cname, edit_stat (所屬站點, the station cache;
//            enabled for a user of station type "2" only), Edit_chname,
//            Edit_ENAME1, Edit_CADDR, edit_sector (調派外務員, the courier
//            cache, free text), datetime_ok (周叫件日, mask 9-9-9-9-9-9-9),
//            time_ok (可收件時間, mask 99:99), Edit_ENADDR1, Edit_city,
//            Edit_state, Edit_country, Edit_phone, Edit_FAXNO, Edit_POST_DIST,
//            Edit_email, Edit_CTC_SALE, edit_account (業務代表, the couriers of
//            the group 業務, free text)
//   財務部分  Edit_INVTITLE, Edit_INVNO, Edit_INVADDR, ComboBox_BILL_CYCLE
//            (CA, PP, CC), Edit_CTC_ACC, Edit_ENADDR2, Edit_PAYTERM (up to 4
//            digits), Edit_DISCNT and Edit_discnt_out (up to 8 digits, may be
//            empty), CheckBox_QUOTYPE with Edit_balance (up to 5 digits),
//            DateTime_SUSP_DATE, Combobox_pickuparea (the server's pickup
//            areas, free text), Edit_PayDate
//   其他部分  CheckBox_isagent, CheckBox_iscommon, CheckBox_isinvoice,
//            DateTime_AGREE_DATE, Edit_remark
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)"
// The number boxes are right-aligned, blanks in front. The text boxes take
// at most the characters of their column as the list reports it.
//
// Keys: Enter moves to the next box, Up to the previous one (not while a
// combo box's list is open; Alt turns both off). In add mode Enter in 簡稱
// copies it into 中文全稱, and in 中文地址 into 發票地址.
//
// The boxes are loaded 200 ms after the dialog is created (Timer1), so the
// dialog is on screen first; boxes_loaded() tells when.

#include "addbasicdlg.h"
#include "custfile.h"
#include "fieldfocus.h"

#include <QComboBox>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class RecordSet;
class TDBLookupComboboxEh;
class TEdit_new;
class To_custForm;
class tdateTimePicker_new;
class tmaskEdit_new;

// 付款方式: an editable combo box with the form's enter and exit handlers.
class TCustCombo : public FieldFocus<QComboBox, TCustCombo, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TCustCombo(QWidget* parent = nullptr) : FieldFocus(parent) {}

signals:
    void entered();
    void exited();
};

class To_addcust_newdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    enum Kind { kind_add_or_change = 0, kind_convert = 1, kind_copy = 2 };

    // `window` is the customer window whose list and file the dialog works
    // on; (true, 0) add, (false, 0) change, (false, 1) convert, (false, 2)
    // copy.
    To_addcust_newdialog(To_custForm* window, bool add_flag, int kind, QWidget* parent = nullptr);
    ~To_addcust_newdialog() override;

    static inline const QString caption_add = QStringLiteral("新增客戶資料");
    static inline const QString caption_change = QStringLiteral("修改客戶資料");
    static inline const QString caption_convert = QStringLiteral("轉換為標準客戶資料");
    static inline const QString caption_copy = QStringLiteral("復制客戶資料");
    static constexpr int load_delay_ms = 200;

    // The save adds the customer through the server: true for add, and for
    // copy and convert once the row is loaded; false for change.
    bool add_mode = true;
    const int kind;

    bool boxes_loaded() const { return loaded_; }

    // 保存: the checks, then the save of the kind.
    void BitBtn_saveClick();

protected:
    QGroupBox* GroupBox1 = nullptr;  // 業務部分
    QGroupBox* GroupBox2 = nullptr;  // 財務部分
    QGroupBox* GroupBox3 = nullptr;  // 其他部分
    TEdit_new* Edit_clno = nullptr;
    TEdit_new* Edit_cname = nullptr;
    TDBLookupComboboxEh* edit_stat = nullptr;
    TEdit_new* Edit_chname = nullptr;
    TEdit_new* Edit_ENAME1 = nullptr;
    TEdit_new* Edit_CADDR = nullptr;
    TDBLookupComboboxEh* edit_sector = nullptr;
    tmaskEdit_new* datetime_ok = nullptr;
    tmaskEdit_new* time_ok = nullptr;
    TEdit_new* Edit_ENADDR1 = nullptr;
    TEdit_new* Edit_city = nullptr;
    TEdit_new* Edit_state = nullptr;
    TEdit_new* Edit_country = nullptr;
    TEdit_new* Edit_phone = nullptr;
    TEdit_new* Edit_FAXNO = nullptr;
    TEdit_new* Edit_POST_DIST = nullptr;
    TEdit_new* Edit_email = nullptr;
    TEdit_new* Edit_CTC_SALE = nullptr;
    TDBLookupComboboxEh* edit_account = nullptr;
    TEdit_new* Edit_INVTITLE = nullptr;
    TEdit_new* Edit_INVNO = nullptr;
    TEdit_new* Edit_INVADDR = nullptr;
    TCustCombo* ComboBox_BILL_CYCLE = nullptr;
    TEdit_new* Edit_CTC_ACC = nullptr;
    TEdit_new* Edit_ENADDR2 = nullptr;
    tmaskEdit_new* Edit_PAYTERM = nullptr;
    tmaskEdit_new* Edit_DISCNT = nullptr;
    tmaskEdit_new* Edit_discnt_out = nullptr;
    QCheckBox* CheckBox_QUOTYPE = nullptr;
    tmaskEdit_new* Edit_balance = nullptr;
    tdateTimePicker_new* DateTime_SUSP_DATE = nullptr;
    TDBLookupComboboxEh* Combobox_pickuparea = nullptr;
    TEdit_new* Edit_PayDate = nullptr;
    QCheckBox* CheckBox_isagent = nullptr;
    QCheckBox* CheckBox_iscommon = nullptr;
    QCheckBox* CheckBox_isinvoice = nullptr;
    tdateTimePicker_new* DateTime_AGREE_DATE = nullptr;
    TEdit_new* Edit_remark = nullptr;
    // The server's pickup areas, read when the dialog is created.
    RecordSet* ADOQuery_pickuparea = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    // Timer1: the column sizes, then the boxes of the kind.
    void Timer1Timer();
    void clear_fields();
    void fill_from(const custfile::Customer& c);
    custfile::Customer customer() const;
    // The warning, and the focus back in `box` when it is enabled; false.
    bool refuse(QWidget* box, const QString& text);
    void save_new();
    void save_change();
    // The Enter and Up moves; true when the key was taken.
    bool move_by_key(const QKeyEvent* key);
    // Leaving the boxes.
    void number_left(tmaskEdit_new* box, bool zero_when_empty);
    void ready_time_left();
    void bill_cycle_left();

    QPointer<To_custForm> window_;
    // The code of the row the dialog was opened on (convert: the temporary
    // row taken over).
    QString row_code_;
    // The ready time as stored: a pickup area's range ("09:00,18:00") is more
    // than the box shows and is kept unless the user changes the box.
    QString loaded_ready_;
    bool loaded_ = false;
};

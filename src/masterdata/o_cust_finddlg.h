#pragma once

// "查找客戶資料": fills the list of the customer window that opens it
// (o_custfrm.h) from one choice of conditions, over the file the window
// shows, and sets its count. The dialog stays open for the next search.
//
// Group "條件查詢" (GroupBox1), radio buttons and their boxes:
//   Radio_5 全部客戶資料   -
//   Radio_1 站點代號       Edit_stano
//   Radio_2 客戶代號       Edit_clno      (chosen when the dialog opens)
//   Radio_3 簡    稱       Edit_unifyno
//   Radio_6 代    理       -
//   Radio_7 公共客戶       -
//   Radio_4 組合查詢       客戶全稱 Edit_consinee, 電話 Edit_tel,
//                          聯絡人 Edit_consin, 中文地址 Edit_cnaddr
// BitBtn_save "查找" (F2) searches, BitBtn_close "取消(ESC)" closes.
//
// A user restricted to the own station (custfile::unrestricted) finds the
// own station's customers only: Edit_stano holds the station code and is
// read-only, and 全部客戶資料, 代理 and 公共客戶 are off.

#include "addbasicdlg.h"

#include <QPointer>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class TEdit_new;
class To_custForm;

class To_cust_finddialog : public Taddbasicdialog {
    Q_OBJECT
public:
    explicit To_cust_finddialog(To_custForm* window, QWidget* parent = nullptr);
    ~To_cust_finddialog() override;

    static inline const QString caption = QStringLiteral("查找客戶資料");

    // True for a user who sees every station's customers.
    const bool unrestricted;

    // 查找: the chosen condition's box trimmed; an empty one searches
    // nothing (the focus goes to it, except for 站點代號); otherwise the
    // window's list is replaced by what the search finds.
    void BitBtn_saveClick();

protected:
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Radio_5 = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_6 = nullptr;
    QRadioButton* Radio_7 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TEdit_new* Edit_clno = nullptr;
    TEdit_new* Edit_unifyno = nullptr;
    TEdit_new* Edit_consinee = nullptr;
    TEdit_new* Edit_tel = nullptr;
    TEdit_new* Edit_consin = nullptr;
    TEdit_new* Edit_cnaddr = nullptr;

    void FormShow() override;

private:
    // The box a radio button's choice puts the focus into.
    void radio_chosen(QRadioButton* radio);

    QPointer<To_custForm> window_;
};

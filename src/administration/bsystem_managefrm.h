#pragma once

// The system log monitor "系統監控": the server's operation log (who did what
// to which waybill, when and at which station) in the list window's grid,
// with its waybill-number search, Excel export and close, and two query
// pages above it.
//
// Controls beyond the list window's (objectNames):
//   PageControl1
//     TabSheet1 "按操作時間查詢":
//       Label1 "起始時間"  DateTime1 ("yyyy-MM-dd") Time1 ("HH:mm")
//       Label2 "終止時間"  DateTime2 Time2
//       Label3 "站    點"  Edit_stano BitBtn_stano "..."
//       Label4 "用    戶"  Edit_userid BitBtn_userid "..."
//       Label5 "類    型"  ComboBox_type (an empty item, then the kinds)
//     TabSheet2 "按運單號碼查詢": Memo (the numbers, one a line)
//   BitBtn1 "查詢"
//   Label106 "共查到      筆數據" and Label_count on the toolbar
//
// Station users see only their own station, users outside the
// administrator groups only their own entries, on either page: those fields
// are then fixed and disabled. The station and user edits keep the code and name last
// chosen through their lookups (caller codes 941 and 942); a query uses
// the chosen code, never the typed text.

#include "fieldfocus.h"
#include "tabletoolfrm.h"

#include <QComboBox>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TEdit_new;
class tdateTimePicker_new;

// A free-text combo box in the focus colour; the window decides what a text
// that is not one of its items does when the box is left.
class TComboBox_kind : public FieldFocus<QComboBox, TComboBox_kind, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TComboBox_kind(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};

class Tbsystem_manageform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tbsystem_manageform(QWidget* parent = nullptr);
    ~Tbsystem_manageform() override;

    static constexpr int station_caller_code = 941;
    static constexpr int user_caller_code = 942;
    static constexpr int station_list_kind = 1;
    static constexpr int user_list_kind = 2;

    // The remembered station and user: code and name.
    QString stano;
    QString station;
    QString userid;
    QString username;

    // A lookup's choice: the name into the edit, code and name remembered.
    void choose_station(const QString& code, const QString& name);
    void choose_user(const QString& code, const QString& name);

    // "..." and F4: the lookup of stations (941) or users (942), then the
    // focus back into the edit. Nothing while the field is fixed.
    void BitBtn_stanoClick();
    void BitBtn_useridClick();
    // 查詢: the rows of the page shown into the grid and their count.
    void BitBtn1Click();

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QLabel* Label2 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    tdateTimePicker_new* Time2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    QLabel* Label4 = nullptr;
    TEdit_new* Edit_userid = nullptr;
    TBitBtn* BitBtn_userid = nullptr;
    QLabel* Label5 = nullptr;
    TComboBox_kind* ComboBox_type = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // The list window's show; the search over jobno; the first page with
    // yesterday to today at the time now; the fixed station and user; the
    // kinds from the server.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open_lookup_for(bool station_field);
    // Leaving the station or user edit: trimmed; empty forgets the code; a
    // text other than the remembered name warns and keeps the focus.
    void check_edit(bool station_field);
    // Leaving the kind box: its text must be one of the items.
    void ComboBox_typeExit();
    void show_page(int index);
    void show_count(int rows);
    // Enter in the memo: a new line after a number, the focus to 查詢 on
    // an empty line.
    bool memo_enter();
};

// The monitor now open (the lookup routes write into it).
extern QPointer<Tbsystem_manageform> bsystem_manageform;

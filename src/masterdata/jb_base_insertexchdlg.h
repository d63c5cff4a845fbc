#pragma once

// The rate editor of the rates list (jb_base_exchfrm.h): "新增彙率基本資料"
// adds rates (it stays open for the next one after each save, keeping the
// kind, the station or customer and both currencies), "修改彙率基本資料"
// changes the list's current rate and closes. It saves through the list
// window's save_exch(), which also mirrors the save into the list.
//
// Controls (objectNames) in tab order:
//   ComboBox_kind          類型 ("2" a station, "3" a customer; Label_note
//                          says so)
//   ButtonEdit_station     站點 (TButtonEdit: shows the name, holds the code
//                          and the name; its button opens the station lookup
//                          for kind "2", the customer lookup for "3")
//   ComboBox_cu_no         換算幣別 (the currency cache's codes)
//   ComboBox_standard_cur  標准幣別 (the same codes)
//   Edit_exch              匯率 (shown with four decimals, "1.0000")
//   DateTimePicker_start   生效起始日期
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// Leaving a combo box with a text that is none of its items empties it.
// The rate box takes any text, so that what was typed is what is checked:
// a comma or a blank is refused with a warning, never dropped silently.

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class RecordSet;
class TButtonEdit;
class TComboBox_new;
class Tjb_base_exchform;
class tdateTimePicker_new;
class tnumberEdit;

class Tjb_base_insertexchdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("彙率基本資料");
    static inline const QString note = QStringLiteral("類型:2,為站點,3為客戶");
    static inline const QString station_caption = QStringLiteral("站     點：");
    static inline const QString text_no_station = QStringLiteral("站     點：不能為空！！！");
    static inline const QString text_no_cu_no = QStringLiteral("換算幣別不能為空！！！");
    static inline const QString text_no_standard_cur = QStringLiteral("標準幣別不能為空！！！");
    static inline const QString text_ask_save = QStringLiteral("你真的要保存這筆記錄嗎？");

    // The lookups the 站點 button opens: stations, customers.
    static constexpr int station_lookup = 1;
    static constexpr int customer_lookup = 10;
    // The currency cache of the master-data binder.
    static constexpr int currency_type = 13;

    // Mode 1 adds, 2 changes the current row of `list`'s list.
    Tjb_base_insertexchdialog(int mode, Tjb_base_exchform* list);
    ~Tjb_base_insertexchdialog() override;

    // 保存: the checks (each a warning, the focus in its field), the
    // question, the save through the list window. Saved: an add clears the
    // rate and the date for the next one, a change closes the editor.
    void BitBtn_saveClick();
    // 匯率 "1.0000", the start date today, the focus in 類型.
    void clear_fields();
    // The 站點 button: the lookup of the kind, its choice into the box.
    void ButtonEdit_stationButtonClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label_note = nullptr;
    TComboBox_new* ComboBox_kind = nullptr;
    TButtonEdit* ButtonEdit_station = nullptr;
    TComboBox_new* ComboBox_cu_no = nullptr;
    TComboBox_new* ComboBox_standard_cur = nullptr;
    tnumberEdit* Edit_exch = nullptr;
    tdateTimePicker_new* DateTimePicker_start = nullptr;

    void FormShow() override;

private:
    // The warning, and the focus in `field` when it is enabled.
    void refuse(QWidget* field, const QString& text);
    void fill_from_list();
    // Leaving 匯率: a rate the save would take is shown with four decimals;
    // anything else stays as typed for the save to refuse.
    void format_rate();

    QPointer<Tjb_base_exchform> list_;
};

#pragma once

// The area dialog of the pickup-area form (jb_base_pickupareafrm.h):
// "新增調度區域" adds areas (it stays open for the next one after each save),
// "修改調度區域" changes the list's current area. It saves through the form's
// save_area(), which also mirrors the save into the list.
//
// Controls (objectNames) in tab order:
//   Edit_PickUpAreaNo       區域代號 (disabled in change mode)
//   Edit_PickUpAreaName     區域名稱
//   Time_DateEnd            截止時間 (hours and minutes; 20:00 at first)
//   ComboBox_Loc_Code       所屬站點 (the station cache's codes; the user's
//                           station, fixed unless he is of a finance centre)
//   Memo_PickUpAreaAddress  區域范圍
//   Edit_Remark             備    注
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)

#include "addbasic_newdlg.h"

#include <QDateTime>
#include <QPointer>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class RecordSet;
class TEdit_new;
class Tjb_base_PickupAreaform;
class tdateTimePicker_new;

class TJb_Base_PickUpAreadialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("調度區域");
    static inline const QString text_no_code = QStringLiteral("區域代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("區域名稱不能為空！！！");
    static inline const QString text_no_station = QStringLiteral("銷售區域所屬站點不能為空！！！");
    static inline const QString text_ask_save = QStringLiteral("你真的要保存這筆記錄嗎？");

    // Mode 1 adds, 2 changes the current row of the form's list.
    TJb_Base_PickUpAreadialog(int mode, Tjb_base_PickupAreaform* form);
    ~TJb_Base_PickUpAreadialog() override;

    // 保存: trims the fields, checks them (each refusal a warning, the focus
    // in its field when it is enabled), asks, and saves through the form.
    // Saved: an add clears the fields for the next area, a change closes.
    void BitBtn_saveClick();
    // The cut-off the picker gives: its time of day on the zero date.
    QDateTime cut_off() const;

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    TEdit_new* Edit_PickUpAreaNo = nullptr;
    TEdit_new* Edit_PickUpAreaName = nullptr;
    tdateTimePicker_new* Time_DateEnd = nullptr;
    QComboBox* ComboBox_Loc_Code = nullptr;
    QPlainTextEdit* Memo_PickUpAreaAddress = nullptr;
    TEdit_new* Edit_Remark = nullptr;

    void FormShow() override;

private:
    void clear_fields();
    void fill_from_list();
    void refuse(QWidget* field, const QString& text);

    QPointer<Tjb_base_PickupAreaform> form_;
    // The most characters the range memo takes; 0 for no limit.
    int range_size_ = 0;
};

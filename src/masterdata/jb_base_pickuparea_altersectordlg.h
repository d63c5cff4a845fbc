#pragma once

// "修改調度區域外務員": a courier's phone and message mode, opened by the
// courier panel's 修改 of the pickup-area form (jb_base_pickupareafrm.h) on
// the panel's courier list, whose current row it shows and, once saved,
// mirrors.
//
// Controls (objectNames) in tab order:
//   Edit_PickupAreaNo  區域代號 (disabled)
//   Edit_Member        外務代號 (disabled)
//   Edit_Name          外務名稱 (disabled)
//   Edit_Phone         電    話
//   Edit_ReceType      信息接受模式 (a combo box: "GPRS", "SMS", "OTHER")
// Each field accepts one character less than its list column holds; a value
// already stored is shown whole all the same.
// 保存 asks, then saves the binding with the acting user; saved, it says so
// and closes.

#include "addbasic_newdlg.h"

#include <memory>

class QComboBox;
class QLabel;
class TEdit_new;
class Tjb_Base_PickUpArea_Sector;

class Tjb_base_pickupArea_AlterSectordialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("修改外務員資料");
    static inline const QString caption_suffix = QStringLiteral("調度區域外務員");
    static inline const QString text_ask_save = QStringLiteral("你真的保存外務員資料嗎？");
    static inline const QString text_saved = QStringLiteral("成功修改外務員資料！！！");

    // `operator_id`: the acting user (login_userid), stamped on the change.
    Tjb_base_pickupArea_AlterSectordialog(int mode, RecordSet* courier_list, const QString& operator_id);
    ~Tjb_base_pickupArea_AlterSectordialog() override;

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TEdit_new* Edit_PickupAreaNo = nullptr;
    TEdit_new* Edit_Member = nullptr;
    TEdit_new* Edit_Name = nullptr;
    TEdit_new* Edit_Phone = nullptr;
    QComboBox* Edit_ReceType = nullptr;

    void FormShow() override;

private:
    const QString operator_id_;
    std::unique_ptr<Tjb_Base_PickUpArea_Sector> sector_;
};

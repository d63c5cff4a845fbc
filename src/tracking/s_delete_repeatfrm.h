#pragma once

// "清除重复記錄": the repeated receiving, arrival or shipping scans of
// waybills at one station, and taking one out of fee settlement ("清除") or
// putting it back ("取消"). The server decides every move
// (st_kestrova_pod_clearsettle); the list shows the new state at once.
// Opened after the reconnect check; the station by the type rule.
//
// Controls beyond the base's (objectNames):
//   Label_period "時間" DateTime1 time1, Label_to "至" datetime2 Time2,
//   Label_loc "操作站點" Edit_loc BitBtn_loc, Radio_11 "入庫" Radio_12 "出庫",
//   PageControl1: TabSheet1 "全部運單", TabSheet2 "做兩次結算運單",
//   TabSheet3 "未處理運單", TabSheet4 "已清除結算運單"; bitbtn_server
//   "服務器查詢"; on the toolbar BitBtn_delete "清除", BitBtn1 "取消" and
//   Label_note.

#include "duplicatescans.h"
#include "monitorparts.h"
#include "tabletoolfrm.h"

class QLabel;
class QRadioButton;
class QTabWidget;

class Ts_delete_repeatForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_delete_repeatForm(QWidget* parent = nullptr);
    ~Ts_delete_repeatForm() override;

    static inline const QString form_name = QStringLiteral("s_delete_repeatForm");
    static inline const QString caption = QStringLiteral("清除重复記錄");

    monitor::PeriodPickers period;
    monitor::LookupField* station = nullptr;

    duplicates::Listing listing() const;
    duplicates::Direction direction() const;

    void bitbtn_serverClick();
    // 清除 and 取消 on the current row.
    void BitBtn_deleteClick() override;
    void BitBtn1Click();

protected:
    QLabel* Label_period = nullptr;
    QLabel* Label_to = nullptr;
    QLabel* Label_loc = nullptr;
    TEdit_new* Edit_loc = nullptr;
    TBitBtn* BitBtn_loc = nullptr;
    QRadioButton* Radio_11 = nullptr;
    QRadioButton* Radio_12 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TBitBtn* bitbtn_server = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    QLabel* Label_note = nullptr;

    void FormShow() override;

private:
    // The move of the current row after the client's own checks and the
    // question; false when nothing moved.
    bool move_current(bool clear);

    QString kept_caption_;
};

#pragma once

// " 調度區域資料": the pickup areas of the stations - every one for a user of
// a finance centre (station type "2"), those of the user's own station for
// everybody else - with 新增 and 修改 through the area dialog
// (jb_base_pickupareainsertdlg.h) and 刪除 after a question. Every write goes
// through the area procedure (d_jb_base_pickuparea.h); the list mirrors what
// the server stored. EXCEL exports the grid and reads the list again.
//
// Grid DBEh: pickupareano 區域代號, pickupareaname 區域名稱, dateend 截止時間
// (hours and minutes), loc_code 所屬站點, pickupareaaddress 區域范圍, remark
// 備注, updatedate 修改時間, operator 修改人. Toolbar: 新增, 修改, 刪除, 客戶
// (BitBtn_stat), 外務員 (BitBtn9), 刷新 (shown, without an action, so
// disabled), EXCEL, 關閉 and the row count; no search.
//
// On the right, Panel_clientsector holds at most one of two panels for the
// area that was current when it was opened:
//  - Panel_pickuparea, the customers with regular pickups there: heading
//    "調度區域：" Label_PickupAreaNO and the count Label_PickupAreaNO_count
//    ("N筆"), group "客戶資料" with DBeh2 over ADOQuery2, and 新增 (BitBtn1),
//    修改 (BitBtn2), 關閉 (BitBtn5);
//  - Panel_sector, the couriers who serve it: Label_PickUpareaNo1,
//    Label_pickUpareano_count1, group "外務員資料" with DBEh1 over
//    ADOQuery_sector, and 新增 (BitBtn6), 修改 (BitBtn7), 關閉 (BitBtn4).
// A click on a column title of either grid sorts by that column.

#include "d_jb_base_pickuparea.h"
#include "pickuparea_customersave.h"
#include "tablemanifrm.h"

#include <QDateTime>

#include <memory>

class DataGrid;
class QGroupBox;
class QLabel;
class TBitBtn;

class Tjb_base_PickupAreaform : public Ttablemaniform {
    Q_OBJECT
public:
    explicit Tjb_base_PickupAreaform(QWidget* parent = nullptr);
    ~Tjb_base_PickupAreaform() override;

    static inline const QString form_name = QStringLiteral("jb_base_PickUpAreaForm");
    static inline const QString caption = QStringLiteral(" 調度區域資料");

    static inline const QString text_load_failed = QStringLiteral("無法獲取到調度區域資料,請重新查詢！！！");
    static inline const QString text_customers_failed = QStringLiteral("無法獲取當前調度區域的客戶資料！！！");
    static inline const QString text_couriers_failed = QStringLiteral("無法獲取當前調度區域的外務資料！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // The customers and couriers of the area the panel shows.
    RecordSet* ADOQuery2 = nullptr;
    RecordSet* ADOQuery_sector = nullptr;

    // Reads the areas of the user's scope. The count shows the rows, or "0"
    // with the list closed when the read failed (its warning shown).
    bool load_list();

    // The area record filled with the values and saved with its refusal
    // shown; the list mirrors the save. True when saved.
    bool save_area(QWidget* window, int operation, const QString& operator_id, const QDateTime& change_time,
                   const QString& remark, const QString& station, const QDateTime& cut_off, const QString& range,
                   const QString& name, const QString& code, RecordSet* list);
    // The customer record filled with the values and the acting user, and
    // saved: "1" saved, "2" no such customer, "" a failure already reported.
    QString save_area_customer(QWidget* window, int operation, bool show_refusal, const PickupCustomerValues& values,
                               RecordSet* list);
    // save_area_customer for the customer dialogs; it does nothing once the
    // form is gone.
    PickupCustomerSave customer_save();

    void BitBtn_addClick();
    void BitBtn_editClick();
    // 客戶 and 外務員: the panel of the current area, read from the server.
    void BitBtn_statClick();
    void BitBtn9Click();
    // 關閉 of the customer and of the courier panel.
    void BitBtn5Click();
    void BitBtn4Click();
    // The dialogs of the panels: add and change customers, add and change
    // couriers.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn6Click();
    void BitBtn7Click();

protected:
    TBitBtn* BitBtn_stat = nullptr;
    TBitBtn* BitBtn9 = nullptr;

    QFrame* Panel_clientsector = nullptr;

    QFrame* Panel_pickuparea = nullptr;
    QLabel* Label_pickuparea_heading = nullptr;
    QLabel* Label_PickupAreaNO = nullptr;
    QLabel* Label_PickupAreaNO_count = nullptr;
    QGroupBox* GroupBox_customers = nullptr;
    DataGrid* DBeh2 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn5 = nullptr;

    QFrame* Panel_sector = nullptr;
    QLabel* Label_sector_heading = nullptr;
    QLabel* Label_PickUpareaNo1 = nullptr;
    QLabel* Label_pickUpareano_count1 = nullptr;
    QGroupBox* GroupBox_couriers = nullptr;
    DataGrid* DBEh1 = nullptr;
    TBitBtn* BitBtn6 = nullptr;
    TBitBtn* BitBtn7 = nullptr;
    TBitBtn* BitBtn4 = nullptr;

    void FormShow() override;
    // After the question, deletes the current area on the server; the row
    // goes when the server did it.
    void BitBtn_deleteClick() override;
    // The export of the base, then the list read again.
    void BitBtn_excelClick() override;

private:
    void build_panels();
    // Shows `panel` for the current area and reads its rows.
    void open_panel(QFrame* panel, QLabel* code_label, QLabel* count_label, RecordSet* rows, bool customers);
    void close_panel(QFrame* panel, RecordSet* rows);
    void run_area_dialog(int mode);
    void show_count();
    static void show_panel_count(QLabel* label, const RecordSet* rows);

    std::unique_ptr<Tjb_Base_PickUpArea> area_;
    std::unique_ptr<Tjb_Base_PickUpArea_Cust> customer_;
};

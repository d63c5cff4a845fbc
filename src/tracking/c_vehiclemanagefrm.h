#pragma once

// "車輛管理系統": the trip-cost records of the stations' vehicles
// (carmanage) for a period, with the day's total of each record and the
// period's sums on the status bar. 添加 and 修改 run the entry dialog
// (addvehiclemanagedlg.h), 刪除 and 收集數據 go through the trip-cost
// procedure (d_car_sys.h), 路線設置 edits the station's routes
// (path_setdlg.h).
//
// Filters (objectNames): DateTime1 and DateTime2 (the period's days, 00:00 to
// 23:59), Edit_station (station lookup; fixed to the user's station unless
// the user is of a finance centre, station type "2"), edit_p (plates of the
// station's routes), edit_path (route names; F4 opens the station lookup),
// Edit_putman (courier lookup: the claimant's name), BitBtn1 "查詢".
// Toolbar: BitBtn_add 添加, BitBtn_edit 修改, BitBtn_delete 刪除, BitBtn_path
// 路線設置, BitBtn_collect 收集數據, BitBtn_select, BitBtn_excel, BitBtn_close.
// Status bar StatusBar1: labels Label_records, Label_oil, Label_bridge,
// Label_parking, Label_mend, Label_other, Label_total.

#include "d_car_sys.h"
#include "tabletoolfrm.h"

#include <QDateTime>
#include <memory>

class QComboBox;
class QLabel;
class QStatusBar;
class TBitBtn;
class TButtonEdit;
class tdateTimePicker_new;

class Tc_vehiclemanageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tc_vehiclemanageForm(QWidget* parent = nullptr);
    ~Tc_vehiclemanageForm() override;

    static inline const QString form_name = QStringLiteral("c_vehiclemanageForm");
    static inline const QString caption = QStringLiteral("車輛管理系統");

    static inline const QString text_no_link = QStringLiteral("無法連接到服務器2！！！");
    static inline const QString text_search_failed = QStringLiteral("統計數據失敗！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嗎？");
    static inline const QString text_gone = QStringLiteral("此記錄已經不存在，請刷新！！！");
    static inline const QString text_not_own = QStringLiteral("不能修改其它站點的車輛費用！！！");
    static inline const QString text_failed = QStringLiteral("保存失敗！！！");

    // The trip-cost procedure with `code` (3 delete, 10 collect) for the
    // current row and the filters; the result of Tcar_sys::save, or the
    // preparation's error text.
    QString save_trip(int code);
    // The warning or error a refused or failed trip-cost call shows.
    static void show_refusal(QWidget* window, const QString& result);

    void BitBtn1Click();
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_pathClick();
    void BitBtn_collectClick();
    // The status bar from the list.
    void show_totals();

    QDateTime search_start() const { return start_; }
    QDateTime search_end() const { return end_; }

protected:
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    TButtonEdit* Edit_station = nullptr;
    QComboBox* edit_p = nullptr;
    QComboBox* edit_path = nullptr;
    TButtonEdit* Edit_putman = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn_path = nullptr;
    TBitBtn* BitBtn_collect = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Label_records = nullptr;
    QLabel* Label_oil = nullptr;
    QLabel* Label_bridge = nullptr;
    QLabel* Label_parking = nullptr;
    QLabel* Label_mend = nullptr;
    QLabel* Label_other = nullptr;
    QLabel* Label_total = nullptr;

    void FormShow() override;
    void BitBtn_deleteClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_routes();
    void run_entry(int mode);
    // The station the filter names: the box's kept code while it shows text.
    QString filter_station() const;

    std::unique_ptr<Tcar_sys> car_;
    QDateTime start_;
    QDateTime end_;
    qint32 delete_id_ = 0;
    bool searched_ = false;
};

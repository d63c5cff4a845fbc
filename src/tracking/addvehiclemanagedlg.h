#pragma once

// The trip-cost entry dialog of the vehicle window (c_vehiclemanagefrm.h):
// "添加車輛費用" (mode 1) adds records one after another, "修改車輛費用"
// (mode 2) changes the list's current record. A record goes to the server
// through the dialog's own trip-cost call (d_car_sys.h); only a record the
// server took reaches the list (a new row, or the current row changed), so
// closing the dialog leaves the list as the server has it.
//
// Boxes (objectNames): ComboBox_licensep 車牌號, DateTime_date 費用發生日期,
// Edit_start 起始里程, Edit_ending 終止里程, Edit_mileage 里程數,
// ComboBox_path 路線, Time_start and Time_end 運行時間區間, Edit_sector 外務員
// (BitBtn_sector "..."), Edit_oil_charge, Edit_o_oil_charge, Edit_litre,
// Edit_o_litre, Edit_uprice and Edit_o_uprice (hidden), Edit_bridge_charge,
// Edit_o_bridge_charge, Edit_parking_charge, Edit_maintenance, Edit_parts,
// Edit_man_hour, Edit_mend_charge, Edit_other_charge, Edit_putman 報銷人
// (BitBtn_putman "..."), ComboBox_remark 備注; BitBtn_save "保存(F2)",
// BitBtn_cancel "取消".
//
// Amounts are decimals with two places; no amount, reading or litre may be
// negative or above max_amount (each refused with its warning).

#include "d_car_sys.h"
#include "dialogfrm.h"

#include <QPointer>
#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;
class RecordSet;
class tdateTimePicker_new;
class tnumberEdit;

class Taddvehiclemanagedialog : public TdialogForm {
    Q_OBJECT
public:
    enum Mode { mode_add = 1, mode_change = 2 };

    static inline const QString caption_add = QStringLiteral("添加車輛費用");
    static inline const QString caption_change = QStringLiteral("修改車輛費用");
    static inline const QString text_no_link = QStringLiteral("無法連接到服務器2！！！");
    static inline const QString text_reading = QStringLiteral("終止讀數不能小於起始讀數！！！");
    static inline const QString text_no_plate = QStringLiteral("車牌號不能為空！！！");
    static inline const QString text_no_mileage = QStringLiteral("裡程數不能為小於零！！！");
    static inline const QString text_no_putman = QStringLiteral("報銷人不能為空！！！");
    static inline const QString text_other_remark = QStringLiteral("請備注其它費用是什麼費用！！！");
    static inline const QString text_negative = QStringLiteral("費用、里程和升數不能為負數！！！");
    static inline const QString text_too_big = QStringLiteral("費用、里程和升數不能大於99999999.99！！！");
    // 99,999,999.99: the largest value every number column takes.
    static Decimal max_amount() { return Decimal(9999999999LL, 2); }

    // `list` is the vehicle window's list; in mode 2 its current row is the
    // record changed.
    Taddvehiclemanagedialog(int mode, RecordSet* list, QWidget* parent = nullptr);
    ~Taddvehiclemanagedialog() override;

    int mode() const { return mode_; }

    // 保存: the checks, then the record to the server; "1" when it took it.
    QString BitBtn_saveClick();
    // The dialog's call with operation 1 (mode 1) or 2 (mode 2).
    QString save_trip();
    // The boxes of a new record.
    void clear_entry();

protected:
    QComboBox* ComboBox_licensep = nullptr;
    tdateTimePicker_new* DateTime_date = nullptr;
    tnumberEdit* Edit_start = nullptr;
    tnumberEdit* Edit_ending = nullptr;
    tnumberEdit* Edit_mileage = nullptr;
    QComboBox* ComboBox_path = nullptr;
    tdateTimePicker_new* Time_start = nullptr;
    tdateTimePicker_new* Time_end = nullptr;
    QLineEdit* Edit_sector = nullptr;
    QToolButton* BitBtn_sector = nullptr;
    tnumberEdit* Edit_oil_charge = nullptr;
    tnumberEdit* Edit_o_oil_charge = nullptr;
    tnumberEdit* Edit_litre = nullptr;
    tnumberEdit* Edit_o_litre = nullptr;
    tnumberEdit* Edit_uprice = nullptr;
    tnumberEdit* Edit_o_uprice = nullptr;
    tnumberEdit* Edit_bridge_charge = nullptr;
    tnumberEdit* Edit_o_bridge_charge = nullptr;
    tnumberEdit* Edit_parking_charge = nullptr;
    tnumberEdit* Edit_maintenance = nullptr;
    tnumberEdit* Edit_parts = nullptr;
    tnumberEdit* Edit_man_hour = nullptr;
    tnumberEdit* Edit_mend_charge = nullptr;
    tnumberEdit* Edit_other_charge = nullptr;
    QLineEdit* Edit_putman = nullptr;
    QToolButton* BitBtn_putman = nullptr;
    QComboBox* ComboBox_remark = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<tnumberEdit*> number_boxes() const;
    static Decimal number(const tnumberEdit* box);
    void refuse(QWidget* box, const QString& text);
    void fill_from_row();
    // The courier cache's last row whose name is `text`: its code and name.
    bool courier_named(const QString& text, QString& code, QString& name);
    void sector_exited();
    void putman_exited();
    void mileage_entered();
    void oil_entered();
    void mend_entered();
    void combo_exited(QComboBox* box);
    void mirror_totals();

    int mode_;
    QPointer<RecordSet> list_;
    RecordSet* couriers_ = nullptr;
    std::unique_ptr<Tcar_sys> car_;
    QString sector_code_;
    QString sector_name_;
    QString putman_code_;
    QString putman_name_;
};

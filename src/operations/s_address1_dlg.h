#pragma once

// 收件: the receiving scan. The clerk picks the courier and scans each
// waybill number; each new number is checked on the server while online and
// buffered as a receiving scan ("PU") in the local scan table, shared with
// the batch receiving; 保存服務器 uploads the buffered rows. It follows the
// scan windows' shared flow, without a list print.

#include "s_scanflowdlg.h"

class QCheckBox;
class TEdit_jobno;
class Taddress1;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_address1_dialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_address1_dialog(QWidget* parent = nullptr);
    ~Ts_address1_dialog() override;

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QCheckBox* CheckBox_mani = nullptr;

    // The courier taken when the courier box was left.
    QString sector_code;
    QString sector_name;

    // Checks and stores one scan; true when a new row was stored.
    bool store_pickup_scan();
    void show_totals() override;

protected:
    QString stat_code() const override { return QStringLiteral("PU"); }
    // No list print: the batch receiving prints the receiving rows.
    QString report_file() const override { return {}; }
    QString time_label() const override { return {}; }
    bool offers_print_on_upload() const override { return false; }
    int second_sound_times() const override { return 1; }

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void courier_exit();
    void pieces_toggled(bool on);
    void pieces_exit();
    void jobno_enter();
    void pieces_enter();
    void reset_pieces();
    int pieces() const;

    Taddress1* check_ = nullptr;
};

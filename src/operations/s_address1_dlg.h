#pragma once

// 收件: the receiving scan. The clerk picks the courier and scans each
// waybill number; each new number is checked on the server while online and
// buffered as a receiving scan ("PU") in the local scan table, shared with
// the batch receiving; 保存服務器 uploads the buffered rows.

#include "s_dlg.h"

class QCheckBox;
class QPushButton;
class TEdit_jobno;
class Taddress1;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_address1_dialog : public Ts_dialog {
    Q_OBJECT
public:
    explicit Ts_address1_dialog(QWidget* parent = nullptr);
    ~Ts_address1_dialog() override;

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QCheckBox* CheckBox_mani = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn_close = nullptr;

    // The courier taken when the courier box was left.
    QString sector_code;
    QString sector_name;

    // Checks and stores one scan; true when a new row was stored.
    bool store_pickup_scan();
    void show_totals();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void courier_exit();
    void pieces_toggled(bool on);
    void pieces_exit();
    void jobno_enter();
    void pieces_enter();
    void delete_click();
    void save_click();
    void reset_pieces();
    int pieces() const;
    // "wav_error.wav" twice and the warning; the number cleared and focused.
    void refuse(const QString& text);

    Taddress1* check_ = nullptr;
    bool uploading_ = false;
};

#pragma once

// 分批收件入庫: receiving a waybill the server knows in several batches, each
// batch its own receiving scan ("PU") with its pieces and weight, buffered in
// the local scan table beside the receiving scan's rows, printed as a
// receiving list and uploaded with the shared scan upload.

#include "s_dlg.h"

class PodRefusedBar;
class QPushButton;
class TEdit_jobno;
class Taddress_two;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_address_twodialog : public Ts_dialog {
    Q_OBJECT
public:
    explicit Ts_address_twodialog(QWidget* parent = nullptr);
    ~Ts_address_twodialog() override;

    static inline const QString report_file = QStringLiteral("s_address_2.frf");

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    tmaskEdit_new* Edit_weig = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QPushButton* BitBtn_print = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QPushButton* BitBtn_save = nullptr;
    // Above the list while receiving scans ("PU") are set aside.
    PodRefusedBar* Panel_refused = nullptr;

    QString handover_code;
    QString handover_name;

    void show_totals();
    // Reads the list from the buffer again, its totals and the rows set aside.
    bool open_list();
    // The list print (preview); false when nothing was shown.
    bool print_list();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void handover_exit();
    void pieces_exit();
    void weight_exit();
    void jobno_enter();
    void delete_click();
    void save_click();

    Taddress_two* check_ = nullptr;
    bool uploading_ = false;
};

#pragma once

// 派件: parcels handed to a courier for delivery. Each new waybill is checked
// on the server while online and buffered as a delivery scan ("OD"); with
// 同時做到件 the row names the previous station and its upload records the
// arrival too. Offline the scans are buffered unchecked.

#include "s_scanflowdlg.h"

class QCheckBox;
class QWidget;
class TEdit_jobno;
class Tsend;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_senddialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_senddialog(QWidget* parent = nullptr);
    ~Ts_senddialog() override;

    static inline const QString report_name = QStringLiteral("s_send.frf");

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QWidget* Panel_prev = nullptr;
    tdblookupcomboboxeh_code* dblookup_prev = nullptr;
    QCheckBox* CheckBox_mani = nullptr;

    // One scan of the number in the waybill edit; true when a row was added.
    bool scan_delivery();

protected:
    QString stat_code() const override { return QStringLiteral("OD"); }
    QString report_file() const override { return report_name; }
    QString time_label() const override { return QStringLiteral("派件時間："); }

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrive_toggled(bool on);
    void reset_pieces();
    qint32 pieces() const;
    void jobno_enter();
    void pieces_enter();

    Tsend* check_ = nullptr;
    bool prev_loaded_ = false;
};

#pragma once

// 出貨稱重: the shipping scan of stations that weigh every parcel again as it
// leaves. It is the shipping scan with a weight (from the scale or typed):
// its check also returns the waybill's actual weight, and the rows keep
// both the actual weight (n2) and the one measured here (scale_weig).

#include "s_shipment_refdlg.h"

class QTimer;
class ScaleReader;
class Tshipment1;

class Ts_shipment_ref1dialog : public Ts_shipment_refdialog {
    Q_OBJECT
public:
    explicit Ts_shipment_ref1dialog(QWidget* parent = nullptr);
    ~Ts_shipment_ref1dialog() override;

    tmaskEdit_new* edit_weig = nullptr;
    QCheckBox* CheckBox_weig = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QTimer* Timer_comm = nullptr;

    void show_totals() override;
    QStringList grid_editable_fields() const override;

protected:
    // The weight totals keep the uploaded rows' weights.
    void totals_after_upload() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int call_check(const CheckCall& call, Answer* answer, DbError* error) override;
    bool may_scan() override;
    void complete_row(scanflow::ScanRow& row, RowKind kind) const override;
    Decimal top_up_weight() const override;
    void focus_after_scan() override;
    bool pieces_after_number() const override { return false; }

private:
    void weigh_clicked();
    void weight_exit();
    Decimal weight() const;
    void reset_weight();

    Tshipment1* check1_ = nullptr;
    ScaleReader* scale_ = nullptr;
};

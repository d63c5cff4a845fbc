#pragma once

// 整袋出貨: whole-bag shipping. The clerk weighs each bag (on the scale or by
// hand), may name the flight that carries it, and scans its bag number; each
// new bag is checked on the server while online and buffered as a "BD" scan
// without a waybill, for the upload to record the bag as shipped.

#include "s_scanflowdlg.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QTimeEdit;
class QTimer;
class ScaleReader;
class Tbag_df;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_shipment_bagout_dialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_shipment_bagout_dialog(QWidget* parent = nullptr);
    ~Ts_shipment_bagout_dialog() override;

    static inline const QString report_name = QStringLiteral("s_shipment_bagout.frf");

    QLineEdit* Edit_air = nullptr;
    QDateEdit* DateTime1 = nullptr;
    QTimeEdit* time1 = nullptr;
    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    tmaskEdit_new* edit_weig = nullptr;
    QLineEdit* Edit_bagno = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox_air = nullptr;
    QCheckBox* CheckBox_bag = nullptr;
    QTimer* Timer_comm = nullptr;

    QString next_code;
    QString next_name;

    // One scan of the bag edit; true when a row was added.
    bool scan_bag_out();
    void show_totals() override;

    // A departure date within 30 days of `today`, either side, both ends in.
    static bool departure_near(const QDate& date, const QDate& today);

protected:
    // The weight totals keep the uploaded rows' weights.
    void totals_after_upload() override;
    QString stat_code() const override { return QStringLiteral("BD"); }
    QString report_file() const override { return report_name; }
    QString time_label() const override { return QStringLiteral("裝袋時間："); }
    bool asks_on_close() const override { return false; }
    void before_print() override;

    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void station_exit();
    void air_clicked();
    void weight_exit();
    Decimal weight() const;
    void reset_weight();
    void focus_after_scan();

    Tbag_df* check_ = nullptr;
    ScaleReader* scale_ = nullptr;
};

#pragma once

// 到件: the arrival scan. Each new waybill is checked on the server while
// online and buffered as an arrival scan ("AF"), optionally from a named
// previous station and with a second weighing typed into the weight edit;
// offline the scans are buffered unchecked.

#include "s_scanflowdlg.h"

#include <QColor>

class QCheckBox;
class QLabel;
class QTimer;
class ScaleReader;
class TEdit_jobno;
class Tarrive;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_arrive_validdialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_arrive_validdialog(QWidget* parent = nullptr);
    ~Ts_arrive_validdialog() override;

    static inline const QString report_name = QStringLiteral("s_arrive.frf");
    static inline const QColor amount_row_colour = QColor(227, 204, 223);

    QCheckBox* CheckBox_stano = nullptr;
    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    tmaskEdit_new* edit_weig = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox_weig = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    // The two totals beyond the base's three.
    QLabel* Label_n2 = nullptr;
    QLabel* Label_scale_weig = nullptr;
    QTimer* Timer_comm = nullptr;

    // The previous station taken when the station box was left.
    QString prev_code;
    QString prev_name;

    // One scan of the number in the waybill edit; true when a row was added
    // or topped up.
    bool scan_arrival();
    void show_totals() override;

protected:
    QString stat_code() const override { return QStringLiteral("AF"); }
    QString report_file() const override { return report_name; }
    QString time_label() const override { return QStringLiteral("出貨時間："); }

    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Checked { accepted, refused, failed };
    Checked check(const QString& jobno);
    void station_exit();
    void station_toggled(bool on);
    void pieces_toggled(bool on);
    void weighing_toggled(bool on);
    void pieces_exit();
    void weight_exit();
    void reset_pieces();
    void reset_weight();
    qint32 pieces() const;
    Decimal weight() const;
    void pieces_enter();
    void focus_after_scan();

    Tarrive* check_ = nullptr;
    ScaleReader* scale_ = nullptr;
};

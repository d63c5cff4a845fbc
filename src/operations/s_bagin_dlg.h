#pragma once

// 裝袋: which waybills went into which bag. One bag with many waybills (the
// bag stays, waybills are scanned) or one waybill in many bags (the waybill
// stays, bags are scanned with a running sequence). Each new pair is checked
// on the server while online and buffered as a bagging scan ("BI").

#include "s_scanflowdlg.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class TEdit_jobno;
class Tbagno_in;
class tmaskEdit_new;

class Ts_bagin_dialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_bagin_dialog(QWidget* parent = nullptr);
    ~Ts_bagin_dialog() override;

    static inline const QString report_name = QStringLiteral("s_bagin.frf");

    QRadioButton* Radio_bagno = nullptr;
    QRadioButton* Radio_jobno = nullptr;
    QLineEdit* Edit_bagno = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QCheckBox* CheckBox_bagnonum = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* edit_pcspcs = nullptr;
    QCheckBox* CheckBox_mani = nullptr;

    // 一票多袋 (one waybill in many bags) rather than 一袋多票.
    bool many_bags() const;
    // One scan of the pair in the edits; true when a row was added.
    bool scan_bag_in();

protected:
    QString stat_code() const override { return QStringLiteral("BI"); }
    QString report_file() const override { return report_name; }
    QString time_label() const override { return QStringLiteral("裝袋時間："); }
    bool asks_on_close() const override { return false; }
    void before_print() override;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mode_changed();
    void place_rows();
    qint32 pieces() const;
    qint32 sequence() const;
    void set_sequence(qint32 n);
    static void normalise(tmaskEdit_new* edit);
    void jobno_enter();
    void bagno_enter();
    void sequence_enter();
    void pieces_enter();
    void after_scan();

    Tbagno_in* check_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* label_bagno_ = nullptr;
    QLabel* label_jobno_ = nullptr;
    // The waybill number the waybill edit held when it was entered.
    QString jobno_on_entry_;
};

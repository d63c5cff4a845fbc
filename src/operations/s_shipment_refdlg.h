#pragma once

// 出貨: the shipping scan. The clerk picks the next station once and scans
// the waybills leaving for it; each new waybill is checked on the server
// while online and buffered as a shipping scan ("DF"); offline the scans are
// buffered unchecked. The scan flow itself is the scan windows' shared one.

#include "s_scanflowdlg.h"

#include <QColor>
#include <QDateTime>

class QCheckBox;
class QLabel;
class TEdit_jobno;
class Tshipment;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Ts_shipment_refdialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_shipment_refdialog(QWidget* parent = nullptr);
    ~Ts_shipment_refdialog() override;

    static inline const QString report_name = QStringLiteral("s_shipment.frf");
    static inline const QColor amount_row_colour = QColor(227, 204, 223);

    QLabel* Label_cnaddr = nullptr;
    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    QCheckBox* CheckBox_refno = nullptr;
    TEdit_jobno* Edit_refno = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QCheckBox* CheckBox_arrive = nullptr;
    QCheckBox* CheckBox_mani = nullptr;
    QCheckBox* CheckBox_pod = nullptr;

    // The next station taken when the station box was left.
    QString next_code;
    QString next_name;

    // One scan of the number in the waybill edit; true when a row was added.
    bool scan_shipment();
    // The fields corrected in the list.
    virtual QStringList grid_editable_fields() const;

protected:
    QString stat_code() const override { return QStringLiteral("DF"); }
    QString report_file() const override { return report_name; }
    QString time_label() const override { return QStringLiteral("出貨時間："); }
    int second_sound_times() const override { return 1; }
    void before_print() override;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the weighing heir states differently.
    // The server's answers to one accepted check.
    struct Answer {
        QString cnaddr;
        bool visible = false;
        QString cc_charge;
        QString cod_charge;
        qint32 pieces = 0;
        Decimal actual = Decimal(0, 2);
    };
    // The fields the check sends, filled from the window.
    struct CheckCall {
        QString jobno;
        QString mani_id;
        QString stat_name;
        qint32 pcs = 1;
        QDateTime stat_date;
        QString stat_time;
        QDateTime date;
        QString center_stano;
    };
    // One call of the window's check procedure: a Tshipment answer code
    // (failed, accepted, 1 to 5) with the answers in `answer`.
    virtual int call_check(const CheckCall& call, Answer* answer, DbError* error);
    // A test before the number's own check; false stops the scan (it told).
    virtual bool may_scan() { return true; }
    // Where the row's kind calls for it, the weights and remark of a new row.
    enum class RowKind { transfer, online, offline };
    virtual void complete_row(scanflow::ScanRow& row, RowKind kind) const { Q_UNUSED(row); Q_UNUSED(kind); }
    // The measured weight a top-up adds to the row.
    virtual Decimal top_up_weight() const { return Decimal(0, 2); }
    // Where the focus goes after a scan that stored something.
    virtual void focus_after_scan();
    // Whether Enter in the number moves to the pieces instead of scanning.
    virtual bool pieces_after_number() const;
    void reset_pieces();
    qint32 pieces() const;
    void station_exit();
    void pieces_exit();
    // The answers of the last check.
    Answer answer_;

private:
    enum class Checked { accepted, refused, failed };
    // The server's check of `jobno`; refusals and failures are told here.
    Checked check(const QString& jobno);
    void pieces_toggled(bool on);
    void refno_toggled(bool on);
    void jobno_enter();
    void pieces_enter();
    void refno_enter();
    scanflow::ScanRow new_row(const QString& jobno, const QString& refno) const;
    bool add_row(const scanflow::ScanRow& row);

    Tshipment* check_ = nullptr;
};

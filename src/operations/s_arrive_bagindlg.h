#pragma once

// 整袋到件: whole bags arrive from a previous station. Each new bag is
// checked on the server while online and buffered as a whole-bag arrival
// ("BA"); offline it is buffered unchecked and the server decides at upload.
// No pieces, no weight, no print, no question on closing.

#include "s_scanflowdlg.h"

class QCheckBox;
class QLineEdit;
class Tbag_af;
class tdblookupcomboboxeh_code;

class Ts_arrive_bagin_dialog : public Ts_scanflow_dialog {
    Q_OBJECT
public:
    explicit Ts_arrive_bagin_dialog(QWidget* parent = nullptr);
    ~Ts_arrive_bagin_dialog() override;

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    QLineEdit* Edit_bagno = nullptr;
    QCheckBox* CheckBox_bagout = nullptr;

    QString prev_code;
    QString prev_name;

    // One scan of the bag edit; true when a row was added.
    bool scan_bag_arrival();
    void show_totals() override;

protected:
    QString stat_code() const override { return QStringLiteral("BA"); }
    // Never printed: 打印 is hidden.
    QString report_file() const override { return QString(); }
    QString time_label() const override { return QString(); }
    bool asks_on_close() const override { return false; }
    bool offers_print_on_upload() const override { return false; }
    bool confirms_upload() const override { return true; }

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void station_exit();

    Tbag_af* check_ = nullptr;
};

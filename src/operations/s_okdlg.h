#pragma once

// 簽收: a consignee's sign-off, recorded on the server at once (nothing is
// buffered): the "OK" scan record and, with 是否同時做派件, the courier's
// delivery record in the same call. A waybill that needs a return slip asks
// for its number (Ts_returndialog); one signed off before asks whether to
// sign it off again. The log lists the entries since the window opened.

#include "s_dlg.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QWidget;
class TEdit_jobno;
class Tsignoff;
class tdateTimePicker_new;
class tdblookupcomboboxeh_code;

class Ts_okdialog : public Ts_dialog {
    Q_OBJECT
public:
    explicit Ts_okdialog(QWidget* parent = nullptr);
    ~Ts_okdialog() override;

    static constexpr int height_with_courier = 520;
    static constexpr int height_without_courier = 450;

    TEdit_jobno* Edit_jobno = nullptr;
    tdateTimePicker_new* DateTime = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QComboBox* ComboBox_sign = nullptr;
    QCheckBox* CheckBox_send = nullptr;
    QWidget* Panel_send = nullptr;
    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    QTableWidget* StringGrid = nullptr;

    // Checks the entry, sends it and handles the answer; true when the
    // sign-off was recorded.
    bool sign_off();
    // The same entry again with the second sign-off allowed; true when it
    // was recorded.
    bool sign_off_again();
    // The entry with the return slip's number; true when it was recorded.
    bool save_return_slip(const QString& number);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One call of the entry as it stands; the answer (Tsignoff::Answer).
    int send(bool isok, bool isvalidreturn, const QString& return_number);
    // The answers 1 to 4 of any call; `isok` is carried into the return slip.
    void answer_refusal(int answer, bool isok);
    void add_log_line();
    void reset_date_time();
    void send_toggled(bool on);
    void jobno_exited();
    void courier_exited();
    bool move_on_enter(QWidget* from);
    QWidget* previous_field(QWidget* from) const;

    Tsignoff* proc_ = nullptr;
    QString courier_code_;
    QString courier_name_;
    bool courier_loaded_ = false;
    // isok of the call a return slip answers.
    bool slip_isok_ = true;
};

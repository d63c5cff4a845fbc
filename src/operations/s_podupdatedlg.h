#pragma once

// POD修改: one scan record of the edit window corrected. A sign-off ("OK")
// shows the signer and the time; any other record its pieces, counterpart
// and time. 保存 sends the change to the server (Tupdatepod) and, when the
// server took it, writes it into the window's list row.
//
// Controls (objectNames):
//   Panel_ok:    Edit_jobno1, Edit_status1 (read only), Edit_ok, DateTime1 Time1
//   Panel_other: Edit_jobno2, Edit_status2 (read only), Edit_pcs,
//                Label_ctrname, Edit_stat BitBtn3 "...", DateTime2 time2
//   BitBtn_save "保存", BitBtn_close "取消"

#include "dialogfrm.h"

#include <QString>

class QLabel;
class RecordSet;
class TBitBtn;
class TEdit_new;
class tdateTimePicker_new;
class tmaskEdit_new;
class ServerLink;

class Ts_podupdate_dialog : public TdialogForm {
    Q_OBJECT
public:
    static inline const QString sign_prefix = QStringLiteral("簽收人：");

    // For the current row of `list` (a scan record of the server), whose
    // status code is `stat_code`.
    Ts_podupdate_dialog(const QString& stat_code, RecordSet* list, ServerLink* link, QWidget* parent = nullptr);
    ~Ts_podupdate_dialog() override;

    // The status text and the counterpart's label of a status code.
    static QString status_text(const QString& stat_code);
    static QString counterpart_label(const QString& stat_code);
    // The lookup list kind of the counterpart; 0 for none.
    static int counterpart_kind(const QString& stat_code);

    QFrame* Panel_ok = nullptr;
    TEdit_new* Edit_jobno1 = nullptr;
    TEdit_new* Edit_status1 = nullptr;
    TEdit_new* Edit_ok = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QFrame* Panel_other = nullptr;
    TEdit_new* Edit_jobno2 = nullptr;
    TEdit_new* Edit_status2 = nullptr;
    tmaskEdit_new* Edit_pcs = nullptr;
    QLabel* Label_ctrname = nullptr;
    TEdit_new* Edit_stat = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    tdateTimePicker_new* time2 = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_close = nullptr;

    // The counterpart chosen through the lookup.
    QString chosen_code;
    QString chosen_name;

    void BitBtn_saveClick();
    void BitBtn3Click();
    // True when the server took the change.
    bool saved() const { return saved_; }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edit_statExit();
    void Edit_pcsExit();
    // The server's answer turned into the window's messages; true when done.
    bool store(const QString& stat_name, const QDateTime& date, int pcs, const QString& ctrno,
               const QString& ctrname, const QString& c1);

    QString stat_code_;
    RecordSet* list_ = nullptr;
    ServerLink* link_ = nullptr;
    bool sign_off_ = false;
    bool saved_ = false;
};

#pragma once

// 修改被拒收記錄: one scan record an upload set aside, corrected before it is
// sent again. It shows why the server refused it and the columns a clerk can
// put right; 保存 stores them into the set-aside row (refused_pod::correct),
// which is sent only when the clerk presses 重新上傳 in the list.
//
// Controls (objectNames): Label_reason, Edit_jobno, Edit_refno, Edit_bagno,
// Edit_ctrno, Edit_ctrname, Edit_pcs, Edit_n2, Edit_scale_weig,
// Edit_stat_date, Edit_date; BitBtn_save "保存", BitBtn_close "取消".

#include "dialogfrm.h"
#include "refusedpod.h"

class QLabel;
class QPushButton;
class TEdit_new;

class Ts_podrefused_editdialog : public TdialogForm {
    Q_OBJECT
public:
    Ts_podrefused_editdialog(qint64 id, const refused_pod::Correction& row, const QString& reason,
                             QWidget* parent = nullptr);
    ~Ts_podrefused_editdialog() override;

    QLabel* Label_reason = nullptr;
    TEdit_new* Edit_jobno = nullptr;
    TEdit_new* Edit_refno = nullptr;
    TEdit_new* Edit_bagno = nullptr;
    TEdit_new* Edit_ctrno = nullptr;
    TEdit_new* Edit_ctrname = nullptr;
    TEdit_new* Edit_pcs = nullptr;
    TEdit_new* Edit_n2 = nullptr;
    TEdit_new* Edit_scale_weig = nullptr;
    TEdit_new* Edit_stat_date = nullptr;
    TEdit_new* Edit_date = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_close = nullptr;

    // The values typed, with the row's status code.
    refused_pod::Correction correction() const;
    // Stores the correction and closes; a problem is told and the dialog stays.
    void BitBtn_saveClick();

private:
    qint64 id_;
    QString stat_code_;
};

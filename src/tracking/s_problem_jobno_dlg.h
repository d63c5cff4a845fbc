#pragma once

// "請批量掃描單號": one waybill number per line, entered as problem
// shipments with the category, description, answer and status of the
// problem window that opened it, all in one server call. The numbers that
// failed stay in the memo for another try.

#include "dialogfrm.h"

class QPlainTextEdit;
class ServerLink;
class Ts_problem_manageForm;

class Ts_problem_jobno_dialog : public TdialogForm {
    Q_OBJECT
public:
    Ts_problem_jobno_dialog(Ts_problem_manageForm* owner, ServerLink* link);
    ~Ts_problem_jobno_dialog() override;

    static inline const QString caption = QStringLiteral("請批量掃描單號");
    static inline const QString text_ask = QStringLiteral("你真的要對以下單號輸入問題件嗎？");

    void BitBtn_saveClick();

protected:
    QPlainTextEdit* Memo_jobno = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

    void FormShow() override;

private:
    Ts_problem_manageForm* owner_;
    ServerLink* link_;
};

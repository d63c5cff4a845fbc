#pragma once

// "請輸入生效的客戶": makes a contract effective for the customers in the
// memo, one code per line, through the contract form's audit_customer().
// "確定" walks the lines from the last to the first and removes every line
// the server accepted or found effective already; a failing line stops the
// walk, keeping it and the lines above it. For a contract effective already
// the date is its own date_start and cannot be changed.
//
// Controls (objectNames): DateTime_date_start 生效日期, Memo_clno 生效客戶
// with BitBtn_clno "..." (F4 in the memo too), BitBtn_save "確定".

#include "addbasic_newdlg.h"

#include <QDateTime>
#include <QPointer>

class QPlainTextEdit;
class To_bargainform;
class tdateTimePicker_new;

class To_bargain_addclno_dialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("請輸入生效的客戶");
    static inline const QString text_done = QStringLiteral("成功生效！！！");
    static constexpr int customer_lookup = 10;

    // `first`: the contract's first audit, dated today unless changed;
    // otherwise dated `start`. `clno`, when not empty, is the first line.
    To_bargain_addclno_dialog(To_bargainform* form, const QString& bargain_no, const QDateTime& start, bool first,
                              const QString& clno);
    ~To_bargain_addclno_dialog() override;

    void BitBtn_saveClick();
    void BitBtn_clnoClick();

protected:
    tdateTimePicker_new* DateTime_date_start = nullptr;
    QPlainTextEdit* Memo_clno = nullptr;
    QPushButton* BitBtn_clno = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    bool FormKeyDown(QKeyEvent* key) override;

private:
    QPointer<To_bargainform> form_;
    QString bargain_no_;
};

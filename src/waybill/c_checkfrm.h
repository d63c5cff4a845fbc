#pragma once

// "提交運單檢核": the user's checked but unsubmitted waybills of the last
// seven days (check_queries.h), read half a second after the window is
// shown, with their totals in the status bar; "提交" submits the checker's
// checks through st_kestrova_jobno_ok after a question. A waybill is
// submitted once: when the server submitted fewer than the list showed
// (another press or another workstation was first), the user is told with
// "此提單已檢核！！！". EXCEL and 關閉 as the list window has them; the period
// panel and the other toolbar buttons are hidden.
//
// Search: 運單號碼, 客戶代號, 客戶名稱, 目的代號, 派件站, 收件員.

#include "tablestaticfrm.h"

#include <memory>

class QTimer;
class Tjobno_ok;

class Tc_checkForm : public TtablestaticForm {
    Q_OBJECT
public:
    explicit Tc_checkForm(QWidget* parent = nullptr);
    ~Tc_checkForm() override;

    static inline const QString form_name = QStringLiteral("c_checkForm");
    static inline const QString caption = QStringLiteral("提交運單檢核");
    static constexpr int load_delay_ms = 500;

    static inline const QString text_load_failed = QStringLiteral("獲取檢核資料失敗！！！");
    static inline const QString text_ask_submit = QStringLiteral("你真的要提交檢核？");
    static inline const QString text_submit_failed = QStringLiteral("提交失敗，請重新提交！！！");
    static inline const QString text_already_submitted = QStringLiteral("此提單已檢核！！！");

    // One-shot: reads the list.
    QTimer* Timer1 = nullptr;

    // Reads the list; a failure shows text_load_failed and leaves it empty.
    bool load_list();
    // 提交.
    void BitBtn_submitClick();

protected:
    TBitBtn* BitBtn_submit = nullptr;

    void FormShow() override;

private:
    void show_totals();

    std::unique_ptr<Tjobno_ok> submit_;
};

#pragma once

// The bagging query "裝袋查詢": the bagging scans of one bag (按袋號查詢運單)
// or the bags of one waybill (按運單查詢袋號), each with its waybill, and
// their print. Opened in any state; the query goes to the server without an
// online check.
//
// Controls beyond the base's (objectNames):
//   PageControl1: TabSheet1 "按袋號查詢運單" (Label_bagno "請輸入袋號",
//   Edit_bagno), TabSheet2 "按運單查詢袋號" (Label_jobno "請輸入運單號碼",
//   Edit_jobno); BitBtn3 "查詢"
//   StatusBar: panels (StatusBar_panel0..5) "票數", value, "件數", value,
//   "實重", value
//   toolbar: EXCEL, 打印 (BitBtn_print), 選擇 (BitBtn_select), 關閉

#include "tabletoolfrm.h"

class QLabel;
class QStatusBar;
class QTabWidget;
class TEdit_new;

class Ts_bagin_form : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_bagin_form(QWidget* parent = nullptr);
    ~Ts_bagin_form() override;

    static inline const QString form_name = QStringLiteral("s_bagin_form");
    static inline const QString caption = QStringLiteral("裝袋查詢");
    static inline const QString text_query_failed = QStringLiteral("無法獲取數據！！！");

    // The template of the last query's print; empty before the first.
    const QString& print_template() const { return print_template_; }

    void BitBtn3Click();
    void BitBtn_printClick();
    void show_totals();

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label_bagno = nullptr;
    TEdit_new* Edit_bagno = nullptr;
    QLabel* Label_jobno = nullptr;
    TEdit_new* Edit_jobno = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    QStatusBar* StatusBar = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_totals(const QString& rows, const QString& pieces, const QString& weight);

    QString print_template_;
};

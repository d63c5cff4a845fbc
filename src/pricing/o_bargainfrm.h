#pragma once

// "報價合同制作": quote contracts. Page 合同編號 lists contract headers found by
// the search panel (by date, by numbers, by customers; every typed value
// bound) and adds, changes, copies and deletes them through
// o_addbargain_dlg.h and makes them effective for customers through
// o_bargain_addclno_dlg.h; every write goes through the record classes of
// d_bargain.h and is mirrored into the list. Page 合同明細 (the routes and
// prices) has no content yet, and printing is not there yet: 打印 stays
// disabled.

#include "decimal.h"
#include "table_cen1frm.h"

#include <QDateTime>

#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TBitBtn;
class TComboBox_new;
class TEdit_new;
class Tbargain;
class tdateTimePicker_new;

class To_bargainform : public Ttable_cen1Form {
    Q_OBJECT
public:
    explicit To_bargainform(QWidget* parent = nullptr);
    ~To_bargainform() override;

    static inline const QString form_name = QStringLiteral("o_bargainform");
    static inline const QString caption = QStringLiteral("報價合同制作");
    static constexpr int station_lookup = 1;

    static inline const QString text_no_numbers = QStringLiteral("請輸入合同編號！！！");
    static inline const QString text_no_customers = QStringLiteral("請輸入客戶代號！！！");
    static inline const QString text_search_failed = QStringLiteral("無法查詢到報價合同！！！");
    static inline const QString text_open_failed = QStringLiteral("無法打開報價合同！！！");
    static inline const QString text_effective_no_delete = QStringLiteral("此合同號已經生效，不能刪除！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嗎？");
    static inline const QString text_ask_delete_rows = QStringLiteral("此合同號所屬明細即將刪除，是否確認刪除嗎？");
    static inline const QString text_number_exists = QStringLiteral("合同編號重復，請重新編輯合同編號！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除合同，請重新刪除！！！");
    static inline const QString text_save_failed = QStringLiteral("無法保存資料，請重新保存！！！");
    static inline const QString text_ask_more_customers = QStringLiteral("此合同已經生效，是否新增其他客戶？");
    static inline const QString text_ask_audit = QStringLiteral("是否對生效此合同？");
    static inline const QString text_audit_failed = QStringLiteral("生效過程中出現錯誤，請重新生效！！！");
    static inline const QString text_customers_failed = QStringLiteral("無法獲取客戶資料！！！");
    static inline const QString text_not_effective = QStringLiteral("此合同還沒有生效！！！");
    // The server's further refusals.
    static inline const QString text_effective_no_change = QStringLiteral("此合同已經生效，不能修改或刪除！！！");
    static inline const QString text_contract_gone = QStringLiteral("此合同已經不存在，請重新查詢！！！");
    static inline const QString text_no_source = QStringLiteral("源合同號不存在，請重新輸入！！！");
    static inline const QString text_bad_rate = QStringLiteral("倍率必須大於0，且復制後的價格不能超出範圍！！！");

    // The header procedure (1 add, 2 change, 3 delete, 4 copy): "1" saved
    // and mirrored; empty after a refusal (its warning over `owner`) or when
    // the procedure could not be prepared; an error's text otherwise.
    QString save_contract(QWidget* owner, int operation, const Decimal& rate, const QString& source_no,
                          const QString& remark, const QString& kind, const QString& chname, const QString& clno,
                          const QDateTime& date, const QString& name, const QString& number);
    // The audit (state 1): "1" effective, "2" effective for this customer
    // already (warned), empty when the procedure could not be prepared or
    // the server refused otherwise (warned), or an error's text.
    QString audit_customer(QWidget* owner, const QString& number, const QString& clno, const QDateTime& start);

    // Unsaved changes of the price table: none while that page is empty.
    bool has_unsaved_prices() const { return false; }

    void BitBtn3Click();
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_copyClick();
    void BitBtn_deleteClick();
    void BitBtn_auditClick();
    void N1Click();
    void BitBtn_closeclnoClick();
    void BitBtn_station1Click();

    // The station the search is limited to (empty: all).
    QString station_code() const { return station_code_; }
    RecordSet* customers_list() const { return clno_list_; }

protected:
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    tdateTimePicker_new* DateTime_11 = nullptr;
    tdateTimePicker_new* time_11 = nullptr;
    tdateTimePicker_new* DateTime_22 = nullptr;
    tdateTimePicker_new* time_22 = nullptr;
    TEdit_new* Edit_station1 = nullptr;
    TBitBtn* BitBtn_station1 = nullptr;
    TComboBox_new* ComboBox_type = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPlainTextEdit* Memo_clno = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    TBitBtn* BitBtn_copy = nullptr;
    TBitBtn* BitBtn_audit = nullptr;
    QFrame* Panel_clno = nullptr;
    QLabel* Label_clno = nullptr;
    DataGrid* DBEh_clno = nullptr;
    TBitBtn* BitBtn_closeclno = nullptr;

    void FormShow() override;
    void Timer_stagg_controlTimer() override;

private:
    bool list_ready() const;
    bool open_list(const QString& sql, const QVariantList& values, const QString& failure_text);
    void run_header_dialog(int mode);
    void run_audit_dialog(bool first, const QString& clno, const QDateTime& start);
    void page_changed(int index);
    void set_header_buttons(bool enabled);
    void keep_disabled();

    std::unique_ptr<Tbargain> header_;
    std::unique_ptr<Tbargain> audit_;
    RecordSet* clno_list_ = nullptr;
    QString station_code_;
};

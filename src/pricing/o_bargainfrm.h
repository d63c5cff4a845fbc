#pragma once

// "報價合同制作": quote contracts. Page 合同編號 lists contract headers found by
// the search panel (by date, by numbers, by customers; every typed value
// bound) and adds, changes, copies and deletes them through
// o_addbargain_dlg.h and makes them effective for customers through
// o_bargain_addclno_dlg.h; every write goes through the record classes of
// d_bargain.h and is mirrored into the list. Page 合同明細 keeps the current
// contract's routes (o_addbargain_childdlg.h adds and changes them) and, for
// the route selected, its price table, edited in place and saved row by row;
// a timer follows the selected route. 打印 prints the selected route's
// price table (d_bargain_print.h).

#include "decimal.h"
#include "table_cen1frm.h"

#include <QColor>
#include <QDateTime>

#include <memory>
#include <optional>

class EditGrid;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTimer;
class TBitBtn;
class TComboBox_new;
class TEdit_new;
class Tbargain;
class Tbargain_child;
class Tbargain_detail;
class Tbargain_print;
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

    // The routes page.
    static inline const QString text_ask_save_prices = QStringLiteral("是否保存報價明細？");
    static inline const QString text_ask_delete_route_rows = QStringLiteral("此路線所屬明細即將刪除，是否確認刪除嗎？");
    static inline const QString text_no_prices = QStringLiteral("無法獲取報價明細！！！");
    static inline const QString text_no_zones = QStringLiteral("無法獲取區域資料！！！");
    static inline const QString text_no_schemes = QStringLiteral("無法獲取批價分區！！！");
    static inline const QString text_code_exists = QStringLiteral("此編號已存在，請重新編輯！！！");
    static inline const QString text_route_delete_failed = QStringLiteral("無法刪除此編號，請重新刪除！！！");
    static inline const QString text_row_delete_failed = QStringLiteral("無法刪除資料，請重新刪除！！！");
    static inline const QString caption_adjust = QStringLiteral("價格調整");
    static inline const QString caption_cancel_adjust = QStringLiteral("取消調整");
    // The server's further refusals of a route or a price row.
    static inline const QString text_route_gone = QStringLiteral("此路線或價格已經不存在，請重新查詢！！！");
    static inline const QString text_no_scheme = QStringLiteral("此批價分區不存在，請重新選擇！！！");
    static inline const QString text_zone_not_in_scheme = QStringLiteral("批價區域不屬於此路線的批價分區！！！");
    // The colour of a changed price row and of its legend.
    static inline const QColor changed_colour = QColor(236, 191, 235);

    // The price table is open, not empty, and a row it shows is changed.
    bool has_unsaved_prices() const;
    // Saves the changed rows the price table shows, in order; false at the
    // first row refused or not saved (it and the rows after it keep their
    // marks).
    bool save_prices();
    // The route procedure (1 add, 2 change, 3 delete) mirrored into the
    // route list: "1" saved; empty after a refusal (warned over `owner`) or
    // when the procedure could not be prepared; an error's text otherwise.
    QString save_route(QWidget* owner, int operation, const QString& remark, const QString& currency,
                       const QString& method, const QString& scheme, const QString& name, const QString& code,
                       const QString& number);
    // Every zone scheme's code, read once per form; nothing when they
    // cannot be read (warned over `owner`).
    std::optional<QStringList> zone_scheme_codes(QWidget* owner);
    // 1: the routes are hubs ("AA"); 2: origins.
    int contract_kind() const { return kind_; }

    // Follows the selected route (the timer's tick).
    void Timer_areaTimer();
    void BitBtn_addquote_areaClick();
    void BitBtn_updatequote_areaClick();
    void BitBtn_delquote_areaClick();
    void BitBtn_showareaClick();
    void BitBtn2Click();
    void BitBtn_updatedetailClick();
    void BitBtn_savedetailClick();
    void bitbtn_deldetailClick();
    void BitBtn_printClick();
    void RadioClick();

    // The price table (ADOQuery3 with DataSource3).
    RecordSet* ADOQuery3 = nullptr;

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

    // The routes page: the route group or, in its place, the zone panel;
    // the price group.
    QGroupBox* GroupBox_child = nullptr;
    QLabel* Label_bargain_no = nullptr;
    DataGrid* DBeh22 = nullptr;
    TBitBtn* BitBtn_addquote_area = nullptr;
    TBitBtn* BitBtn_updatequote_area = nullptr;
    TBitBtn* BitBtn_delquote_area = nullptr;
    TBitBtn* BitBtn_showarea = nullptr;
    QAction* MenuItem1 = nullptr;
    QFrame* Panel_area = nullptr;
    QLabel* Label_area = nullptr;
    DataGrid* DBEH_area = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    QGroupBox* GroupBox_price = nullptr;
    QRadioButton* Radio_101 = nullptr;
    QRadioButton* Radio_102 = nullptr;
    QRadioButton* Radio_201 = nullptr;
    QRadioButton* Radio_202 = nullptr;
    QGroupBox* GroupBox_min = nullptr;
    QRadioButton* Radio_301 = nullptr;
    QRadioButton* Radio_302 = nullptr;
    QFrame* Panel_update = nullptr;
    EditGrid* DBeh33 = nullptr;
    TBitBtn* BitBtn_updatedetail = nullptr;
    TBitBtn* BitBtn_savedetail = nullptr;
    TBitBtn* bitbtn_deldetail = nullptr;
    RecordSet* ADOQuery_hub_area = nullptr;
    RecordSet* ADOQuery_quote_area = nullptr;
    RecordSet* ADOQuery_area = nullptr;
    QTimer* Timer_area = nullptr;

    void FormShow() override;

private:
    bool list_ready() const;
    bool open_list(const QString& sql, const QVariantList& values, const QString& failure_text);
    void run_header_dialog(int mode);
    void run_audit_dialog(bool first, const QString& clno, const QDateTime& start);
    void page_changed(int index);
    void set_header_buttons(bool enabled);
    void build_routes_page();
    void show_routes_page();
    void load_routes();
    // Reads the route's price rows when `reload` or when the table is
    // closed, then filters them by the radios.
    void load_prices(bool reload);
    void apply_price_filter();
    void set_price_columns(const QString& method);
    void show_scheme_zones(const QString& scheme, const QString& method);
    void append_price_row();
    void drop_untouched_rows();
    void run_route_dialog(int mode);
    bool prepare_detail();
    // A price row's save that is not "1": the refusal's warning, or the
    // error through the shared handling (false: the link is gone).
    void price_row_failed(const QString& result);
    bool open_on_server(RecordSet* rows, const QString& sql, const QVariantList& values, const QString& failure);
    void forget_route();

    std::unique_ptr<Tbargain> header_;
    std::unique_ptr<Tbargain> audit_;
    std::unique_ptr<Tbargain_child> route_;
    std::unique_ptr<Tbargain_detail> detail_;
    std::unique_ptr<Tbargain_print> print_;
    RecordSet* clno_list_ = nullptr;
    QString station_code_;
    int kind_ = 1;
    // The route whose price rows are loaded (empty: none).
    QString remembered_no_;
    QString remembered_child_;
    bool remembered_ = false;
    // Set while the form marks rows itself, so that its posts are no change.
    bool own_post_ = false;
    // The filter the price table has, for putting the radios back.
    bool shown_prepaid_ = true;
    bool shown_documents_ = true;
    bool shown_small_ = true;
};

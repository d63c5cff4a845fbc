#pragma once

// "一般報價檔": the station's general quote files (page 報價檔號, table
// quoteno) and the price rows of the current file (page 報價明細, table
// quote). 新增, 修改, 复制 and 刪除 act on the page shown through the
// dialogs bj_quote_addquoteno_dlg.h, bj_quote_addquote_dlg.h and
// c_quote_copydlg.h; every write goes through a procedure
// (d_quote_addquoteno.h, d_quote_addquote.h) and is mirrored into the list
// until 刷新 (rows added here have no id and are painted red until then).
//
// The window's show step does not run the base's, so the button rights of
// the base windows are not applied here. The files load 500 ms after the
// show (Timer11); the rows 500 ms after their page is shown (Timer22).

#include "decimal.h"
#include "table_cen1frm.h"

#include <QColor>

#include <memory>

class QGroupBox;
class QLabel;
class TBitBtn;
class TEdit_new;
class Tjb_base_getbase;
class Tquote_addquote;
class Tquote_addquoteno;

// What the row dialog hands save_quote_row().
struct QuoteRowValues {
    qint32 quoteno = 0;
    QString clno;
    QString type;
    QString dest;
    QString cls;
    QString hub;
    Decimal wt_break1, wt_break2, igram, ngram, iunit, nunit;
    bool isseal = false;
    Decimal sealquote;
    Decimal price;
};

class To_quote_tableForm : public Ttable_cen1Form {
    Q_OBJECT
public:
    explicit To_quote_tableForm(QWidget* parent = nullptr);
    ~To_quote_tableForm() override;

    static inline const QString form_name = QStringLiteral("o_quote_tableForm");
    static inline const QString caption = QStringLiteral("一般報價檔");
    static constexpr int load_delay_ms = 500;
    static constexpr int kind_quote_area = 25;
    static constexpr int kind_hub_area = 26;

    static inline const QString text_file_exists = QStringLiteral("報價檔號已存在，請重新輸入！！！");
    static inline const QString text_no_source = QStringLiteral("源報價檔不存在，請重新輸入！！！");
    static inline const QString text_target_exists = QStringLiteral("目標報價檔已存在，請重新輸入！！！");
    static inline const QString text_source_empty = QStringLiteral("源報價檔沒有批價明細資料！！！");
    static inline const QString text_copy_failed = QStringLiteral("復制不成功，請重新復制！！！");
    static inline const QString text_no_scheme = QStringLiteral("分區方法不存在！！！");
    static inline const QString text_other_station = QStringLiteral("此報價檔不是本站設置的，不能修改！！！");
    static inline const QString text_file_gone = QStringLiteral("此報價檔已經不存在，請刷新！！！");
    static inline const QString text_row_exists = QStringLiteral("報價明細已存在，請重新輸入！！！");
    static inline const QString text_row_gone = QStringLiteral("此報價明細已經不存在，請刷新！！！");
    static inline const QString text_no_area = QStringLiteral("批價區域不是此報價檔分區方法的區域！！！");
    static inline const QString text_no_route = QStringLiteral("路線不存在！！！");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除報價檔，請重新刪除！！！");
    static inline const QString text_save_failed = QStringLiteral("無法保存報價檔，請重新保存！！！");
    static inline const QString text_red_edit = QStringLiteral("紅色部分，請重新刷新,再做修改！！！");
    static inline const QString text_red_delete = QStringLiteral("紅色部分，請重新刷新,再做刪除！！！");
    static inline const QString text_ask_delete_file = QStringLiteral("你真的要刪出這個報價檔號！！！");
    static inline const QString text_ask_delete_rows = QStringLiteral("此報價檔的報價明細即將刪除,是否刪除！！！");
    static inline const QString text_ask_delete_row = QStringLiteral("你真的要刪出這個報價明細資料！！！");
    // Rows added or copied since the rows were loaded: no id yet.
    static inline const QColor unsaved_colour = QColor(255, 128, 128);  // 8421631

    // Timers of the two loads: one-shot, 500 ms.
    QTimer* Timer11 = nullptr;
    QTimer* Timer22 = nullptr;

    // The header procedure for the dialogs (1 add, 2 change, 3 delete, 4
    // copy): "1" saved and mirrored; empty after a refusal (its warning shown
    // over `owner`) or when the procedure could not be prepared; an error's
    // text (shown unless the link handling took it).
    QString save_quote_file(QWidget* owner, int operation, qint32 quoteno, const QString& quotename,
                            const QString& quotetype, const Decimal& price, const QString& quote_area,
                            const QString& remark, qint32 newquoteno, const Decimal& per);
    // The row procedure (1 add, 2 change and 3 delete of the current row, 4
    // copy): "1", empty after a refusal, or an error's text, as above.
    QString save_quote_row(QWidget* owner, int operation, const QuoteRowValues& values);
    // One cache table from the server into datas (the download of the
    // login); false when it failed.
    bool refresh_cache_table(int index, const QString& table, const QString& code);
    // The row grid's columns for a file of that pricing method.
    void show_row_columns(const QString& method);

    // The loads of Timer11 and Timer22.
    void Timer11Timer();
    void Timer22Timer();

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_copyClick();
    void BitBtn_deleteClick();
    void BitBtn_refreshClick();
    // 查詢 of the rows page.
    void BitBtn_findClick();

    bool rows_page_shown() const;
    // The current file's values, empty without one.
    QString current_file_text(const char* field) const;
    // Whether the pricing areas of the current file are downloaded.
    bool areas_downloaded() const { return areas_downloaded_; }

protected:
    QGroupBox* GroupBox_method = nullptr;  // 三種批價算法
    TBitBtn* BitBtn_copy = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;
    QGroupBox* GroupBox_find = nullptr;  // 查詢 of the rows page
    TEdit_new* Edit_find_type = nullptr;
    TEdit_new* Edit_find_dest = nullptr;
    TEdit_new* Edit_find_class = nullptr;
    TEdit_new* Edit_find_hub = nullptr;
    TBitBtn* BitBtn_find = nullptr;

    void FormShow() override;

private:
    void page_changed(int index);
    // The pricing areas of the current file's scheme, unless downloaded.
    void fetch_areas();
    bool files_ready() const;
    bool rows_ready() const;
    void run_file_dialog(int mode);
    void run_row_dialog(int mode);

    std::unique_ptr<Tquote_addquoteno> addquoteno_;
    std::unique_ptr<Tquote_addquote> addquote_;
    std::unique_ptr<Tjb_base_getbase> getbase_;
    bool schemes_downloaded_ = false;
    bool areas_downloaded_ = false;
};

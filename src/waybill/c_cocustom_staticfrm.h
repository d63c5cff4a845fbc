#pragma once

// "報關明細": the customs item lines of all waybills, found by entry time
// (with station and flight), master waybill numbers, customs bag codes or
// waybill numbers (one a line in the memos). The clerk changes or deletes
// single lines, changes flight and master waybill number of all listed lines
// at once (a worker), prints the declaration report into the template
// templet/type2.xlsx, exports the list, and pushes the listed lines to the
// customs broker (the push worker of customs_push.h).
//
// The list mirrors the server: every write goes through the customs line
// procedure first, and a changed line is read again.
//
// Query pages: TabSheet1 "按錄入時間查詢" (the period, Edit_station1 with
// BitBtn_station1 "..." and F4, Edit_flight_no), TabSheet_manino
// "按提單主號查詢" (Memo_manino), TabSheet2 "按清關袋號查詢" (Memo),
// TabSheet_jobno "按運單號碼查詢" (Memo_jobno). Unless the login station is
// a centre (type "2"), the station is fixed to the login station.
//
// Toolbar: 刪除, 修改, 批量修改 (BitBtn1), EXCEL, " 報關報表" (BitBtn2),
// 導入報關 (BitBtn_input), 設置 (BitBtn_all), 收集品名 (BitBtn_descr: hidden,
// F12 shows and hides it at a centre), 刷新, 關閉; the count
// Label_num.

#include "cocustom_static.h"
#include "customs_push.h"
#include "customs_station_filter.h"
#include "tablemanifrm.h"

#include <QDate>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class TBitBtn;
class TEdit_new;
class Tprocess_dialog;

class Tc_cocustom_staticform : public Ttablemaniform {
    Q_OBJECT
public:
    explicit Tc_cocustom_staticform(QWidget* parent = nullptr);
    ~Tc_cocustom_staticform() override;

    static inline const QString form_name = QStringLiteral("c_cocustom_staticform");
    static inline const QString caption = QStringLiteral("報關明細");

    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嗎？");
    static inline const QString text_delete_failed = QStringLiteral("刪除報關明細出現錯誤，請嘗試重新刪除！！！");
    static inline const QString text_delete_changed =
        QStringLiteral("此報關明細已被其他工作站修改，請重新查詢後再刪除！！！");
    static inline const QString text_deleted = QStringLiteral("刪除成功！！！");
    static inline const QString text_ask_batch = QStringLiteral("你真的要批量修改以下數據嗎？");
    static inline const QString text_ask_push = QStringLiteral("是否將以下資料導入到報關繫統？");
    static inline const QString text_ask_download = QStringLiteral("是否將下載品名資料到快遞繫統中？");
    static inline const QString text_read_failed = QStringLiteral("異常錯誤！！！");

    // The declaration date of the last push.
    QDate decl_date;
    // Lines per round trip of the batch change.
    int batch_size = tt_cocustom_updatethread::default_batch;

    // The list (ADOQuery of the base).
    RecordSet* list() const { return ADOQuery; }
    // The station code of the filter (empty: every station).
    const QString& station_code() const { return station_->code(); }

    // 查詢 with the page shown.
    void BitBtn3Click() override;
    void BitBtn_editClick();
    void BitBtn1Click();
    // The batch change of the listed lines, as "修改" of the batch dialog
    // starts it (an empty text leaves that column).
    void batch_change(const QString& flight_no, const QString& manino);
    void BitBtn2Click();
    void BitBtn_inputClick();
    // 收集品名: the broker's goods names into the product table.
    void BitBtn_descrClick();
    void BitBtn_allClick();

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;
    void BitBtn_deleteClick() override;
    void BitBtn_excelClick() override;
    bool event(QEvent* event) override;

    QWidget* TabSheet_manino = nullptr;
    QPlainTextEdit* Memo_manino = nullptr;
    QWidget* TabSheet_jobno = nullptr;
    QPlainTextEdit* Memo_jobno = nullptr;
    QLabel* Label_station = nullptr;
    TEdit_new* Edit_station1 = nullptr;
    TBitBtn* BitBtn_station1 = nullptr;
    QLabel* Label_flight = nullptr;
    TEdit_new* Edit_flight_no = nullptr;
    QLabel* Label_num = nullptr;

    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn_input = nullptr;
    TBitBtn* BitBtn_all = nullptr;
    TBitBtn* BitBtn_descr = nullptr;

private:
    bool list_ready() const;
    // Online, or a reconnect offered; true when the work may go on.
    bool online();
    void show_count();
    Tprocess_dialog* new_progress();
    void close_progress();
    QObject* box_owner() const;
    void push_message(int code, qintptr value);
    void update_message(int code, qintptr value);
    void take_update_answers();

    CustomsStationFilter* station_ = nullptr;
    QPointer<Tprocess_dialog> progress_;
    WorkerPtr<tt_input_cocustomthread> push_worker_;
    WorkerPtr<tt_cocustom_updatethread> update_worker_;
};

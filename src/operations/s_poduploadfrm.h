#pragma once

// 掃描記錄上傳: the desk of the local scan buffer. It collects the eight
// scanner-gun files one after another (tt_shoujithread, one per file),
// imports sign-offs from a workbook (tt_shouji_excel), lists every buffered
// record, deletes one or all, and uploads them (upload_pod_rows). It opens
// without a server link; only the upload needs one.
//
// One worker at a time: a collection and a workbook import both write the
// buffer the list shows, so each refuses to start beside the other (or
// beside an upload), and the window does not close while one runs.
//
// Controls beyond the base's (objectNames): BitBtn1 "數據收集", BitBtn2
// "全部刪除", BitBtn_input "簽收導入", BitBtn_save "上傳", BitBtn_delete
// "單筆刪除", ProgressBar1 under the grid, Panel_refused (the rows uploads set
// aside, podrefusedbar.h) above it; Timer1 (500 ms, opens the list),
// Timer_shouji (300 ms, the next scanner file), Timer_input (500 ms, starts
// the reader after the file was chosen).

#include "tabletoolfrm.h"
#include "workerthread.h"

#include <QString>

class PodRefusedBar;
class QProgressBar;
class QTimer;
class tt_shoujithread;
namespace signoff_import {
class tt_shouji_excel;
}

class Ts_podupload_form : public TtabletoolForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("s_podupload_form");
    static inline const QString caption = QStringLiteral("掃描記錄上傳");

    explicit Ts_podupload_form(QWidget* parent = nullptr);
    ~Ts_podupload_form() override;

    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn_input = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Under the grid while uploads have set rows aside (of every kind).
    PodRefusedBar* Panel_refused = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer_shouji = nullptr;
    QTimer* Timer_input = nullptr;

    // The next scanner file to look for (1 to 8; 9: the collection is over).
    int file_position() const { return position_; }
    // A collection, a workbook import or an upload is under way.
    bool busy() const;

    // Looks for one scanner file in the application folder and starts its
    // collector, or moves on to the next position.
    void collect_file(const QString& name, const QString& kind_word);
    // The workbook import of `file_name`, as Timer_input starts it.
    void start_import(const QString& file_name);

    // The workers' reports (1325 and 1326).
    void on_scan_import_status(int code, int count);
    void on_scan_import_position(int position);

    void BitBtn1Click();
    void BitBtn_saveClick();
    void BitBtn2Click();
    void BitBtn_inputClick();

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void BitBtn_deleteClick() override;

private:
    void Timer1Timer();
    void Timer_shoujiTimer();
    void Timer_inputTimer();
    bool open_list();
    void set_caption();
    // Hides the progress bar and lets the grid show its rows again.
    void hide_and_enable();
    void collector_status(int code, int count);
    void reader_status(int code, int count);
    // Warns when something runs; true then.
    bool refuse_when_busy();

    int position_ = 9;
    bool found_ = false;
    bool uploading_ = false;
    QString input_file_;
    WorkerPtr<tt_shoujithread> collector_;
    WorkerPtr<signoff_import::tt_shouji_excel> reader_;
};

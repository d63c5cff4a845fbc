#pragma once

// The flow every scan window of shipping, arrival, bagging and delivery
// shares, on top of the scan-window base: the list of the buffered rows of
// the window's status code, the number check before a scan, the refusal with
// its sounds, a new row or a top-up of a listed one, the totals, 打印 on the
// window's template, 刪除, 保存服務器 through the shared upload, and the
// question on closing. An heir builds its input area and its check and says
// what differs: its status code, template, time label and totals.

#include "s_dlg.h"
#include "scanflow.h"

class PodRefusedBar;
class QLineEdit;
class QPushButton;
class TEdit_jobno;

class Ts_scanflow_dialog : public Ts_dialog {
    Q_OBJECT
public:
    explicit Ts_scanflow_dialog(QWidget* parent = nullptr);
    ~Ts_scanflow_dialog() override;

    QPushButton* BitBtn_print = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_close = nullptr;
    // Above the list while rows of the window's status code are set aside.
    PodRefusedBar* Panel_refused = nullptr;

    // The list print (preview); false when nothing was shown.
    bool print_list();
    void delete_click();
    void save_click();
    // Reads the window's rows from the buffer again, the totals, and the
    // count of rows set aside.
    bool open_list();
    // The same without the totals.
    bool reread_list();
    virtual void show_totals();

protected:
    // The status code of the window's rows ("DF").
    virtual QString stat_code() const = 0;
    // The template in report_kestrova ("s_shipment.frf").
    virtual QString report_file() const = 0;
    // Put before the print's date and time in Memo_reachdate ("出貨時間：").
    virtual QString time_label() const = 0;
    // Whether closing with rows asks "是否保存數據？".
    virtual bool asks_on_close() const { return true; }
    // Whether 保存服務器 offers to print the list first.
    virtual bool offers_print_on_upload() const { return true; }
    // Whether 保存服務器 asks "你真的要保存一下數據嗎？" before it uploads.
    virtual bool confirms_upload() const { return false; }
    // How often "wav_second.wav" plays for a top-up.
    virtual int second_sound_times() const { return 2; }
    // Called before the print runs (an heir may sort the list).
    virtual void before_print() {}
    // The totals once the upload ran; an heir keeps its weight totals.
    virtual void totals_after_upload() { show_totals(); }

    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

    // Shared step 3: an empty number keeps the focus, silently; a number
    // failing the edit's own check keeps it too, with the error sound.
    bool number_ok(TEdit_jobno* edit);
    // "wav_error.wav" twice, the warning; `focus` focused and, when
    // `clear`, emptied.
    void refuse(const QString& text, QLineEdit* focus, bool clear = true);
    // A check that raised an error: the error sound and `text`, the link
    // handling told; the number emptied.
    void check_failed(const QString& text, const QString& error_text, QLineEdit* number);
    // Appends `row`; on success "wav_ok.wav" once and the totals. A failed
    // post plays "wav_error.wav" twice and shows the error; nothing stored.
    bool store_row(const scanflow::ScanRow& row);
    // Tops up listed row `row`; "wav_second.wav" on success, the totals left
    // as they are. A row gone from the buffer meanwhile (another window
    // uploaded it) reopens the list and gives Gone: the scan is then a new
    // one.
    scanflow::TopUp top_up_row(int row, qint32 pcs, const Decimal& scale_weig = Decimal(0, 2), bool restamp = false);
    void play_error();
    // The listed row of `number` (in `column`), -1 when none; a row another
    // window buffered since this list was read is listed first, so that a
    // number is buffered once.
    int find_row(const QString& number, const QString& column = QStringLiteral("jobno"));

private:
    bool uploading_ = false;
};

#pragma once

// "通聯日志": the contact log of one waybill - the notes customer service
// took about it, oldest first, and a new note added with 保存(F2).
//
// Controls (objectNames):
//   Edit_JOBNO "運單號碼：" (disabled), Edit_CLNO "客戶名稱：",
//   ComboBox_status "狀態：" (未處理, 處理中, 處理完畢), Edit_dialog
//   "問題內容：", Edit_answer "處理說明：", Edit_REMARK "備    注："
//   StringGrid1   the log: 查件時間, 咨詢內容, 處理說明, 狀態, 受理人, 備注;
//                 it always ends with one empty row, which is selected
//   DBGridEh1     hidden, over ADOQuery (the notes under the names of the
//                 print and the export); EXCEL writes it
//   BitBtn_save "保存(F2)", BitBtn_close "關閉(ESC)", BitBtn_print
//   "打印(F3)", BitBtn_excel "EXCEL(F4)"
//
// A save that fails is shown ("保存通聯日志失敗，請重新保存！！！") and the
// note stays in the boxes for another try; a text wider than the note
// takes is refused before the call, nothing is cut.

#include "dialogfrm.h"

#include <QDateTime>
#include <QString>

#include <memory>

class DataGrid;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTimer;
class RecordSet;
class TBitBtn;
class TEdit_new;
class Ts_mark_note;

class Ts_mark_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_mark_dialog(QWidget* parent = nullptr);
    ~Ts_mark_dialog() override;

    static inline const QString form_name = QStringLiteral("s_mark_dialog");
    static inline const QString caption = QStringLiteral("通聯日志");

    static inline const QString text_save_failed = QStringLiteral("保存通聯日志失敗，請重新保存！！！");
    static inline const QString text_load_failed = QStringLiteral("無法獲取通聯日志資料！！！");

    // The log's columns and their widths, as built and after a resize.
    static QStringList log_titles();
    static QList<int> log_widths();
    static QList<int> resized_log_widths();

    // The dialog of the waybill, its notes loaded; the caller runs it
    // modally and then releases it.
    static Ts_mark_dialog* create_for_waybill(QWidget* owner, const QString& jobno, const QString& clno);

    // The print: its file, the data set and the memos it fills.
    static QString report_file();
    static QStringList report_memos();

    // 保存(F2), 打印(F3), EXCEL(F4).
    void BitBtn_saveClick();
    void BitBtn_printClick();
    void BitBtn_excelClick();

    QString excel_file() const { return excel_file_; }

protected:
    TEdit_new* Edit_JOBNO = nullptr;
    TEdit_new* Edit_CLNO = nullptr;
    QComboBox* ComboBox_status = nullptr;
    TEdit_new* Edit_dialog = nullptr;
    TEdit_new* Edit_answer = nullptr;
    TEdit_new* Edit_REMARK = nullptr;
    QFrame* Panel_grid = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    RecordSet* ADOQuery = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_close = nullptr;
    TBitBtn* BitBtn_print = nullptr;
    TBitBtn* BitBtn_excel = nullptr;
    // Half a second between the file's choice and the export.
    QTimer* Timer_excel = nullptr;

    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the notes into ADOQuery; false with the error in `error`.
    bool open_notes(QString* error);
    // Fills the log from ADOQuery.
    void load_log();
    // A row before the empty last row.
    void insert_log_row(const QStringList& cells);
    void select_empty_row();
    void ComboBox_statusExit();
    void Timer_excelTimer();
    QWidget* entry_box(int step, QWidget* from) const;

    QString excel_file_;
    // Prepared at the first save and kept for the next ones.
    std::unique_ptr<Ts_mark_note> note_;
};

#pragma once

// 追蹤查詢: follows one shipment through the network. The user types or
// scans a waybill, transfer or child number; a worker thread reads the scan
// events of the number and the header of its waybill, and the window shows
// the header above the events. From the found waybill the user prints the
// tracking sheet (s_search.frf), opens the problem-shipment form and the
// contact log, and asks to whom the number was issued.
//
// Controls (objectNames): Radio_1 運單號碼, Radio_2 轉單號碼, Radio_3 子單號碼;
// Edit_search; BitBtn_search 查詢(F3), BitBtn_print1 打印(F4), BitBtn_mark
// 通聯記錄(F5), BitBtn_jobno 運單追蹤(F6), BitBtn_problem 問題件(F2);
// Timer_num (one second: the same number scanned again within it is one
// search); the header's read-only fields DBEdit_<field> and check boxes
// DBCheckBox_nots, DBCheckBox_invoice, DBCheckBox_mutliated; the events
// grid DBGridEh1 over ADOStored_pod, the header in ADOStored_manifest.

#include "t_track_thread.h"
#include "toolcommonfrm.h"

#include <QHash>
#include <QString>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class RecordSet;

class Ts_tracksearchForm : public TtoolcommonForm {
    Q_OBJECT
public:
    explicit Ts_tracksearchForm(QWidget* parent = nullptr);
    ~Ts_tracksearchForm() override;

    static inline const QString form_name = QStringLiteral("s_tracksearchForm");
    static inline const QString caption = QStringLiteral("追蹤查詢");
    static inline const QString report_file = QStringLiteral("s_search.frf");
    static inline const QString problem_form = QStringLiteral("s_problem_manageForm");
    static inline const QString mark_form = QStringLiteral("s_mark_dialog");

    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QLineEdit* Edit_search = nullptr;
    QPushButton* BitBtn_search = nullptr;
    QPushButton* BitBtn_print1 = nullptr;
    QPushButton* BitBtn_mark = nullptr;
    QPushButton* BitBtn_jobno = nullptr;
    QPushButton* BitBtn_problem = nullptr;
    QTimer* Timer_num = nullptr;
    QCheckBox* DBCheckBox_nots = nullptr;
    QCheckBox* DBCheckBox_invoice = nullptr;
    QCheckBox* DBCheckBox_mutliated = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    RecordSet* ADOStored_manifest = nullptr;
    RecordSet* ADOStored_pod = nullptr;

    void BitBtn_searchClick();
    void BitBtn_print1Click();
    void BitBtn_markClick();
    void BitBtn_jobnoClick();
    void BitBtn_problemClick();

    // The last accepted search text; empty once the timer has fired.
    const QString& last_search() const { return last_search_; }
    // A search is running.
    bool searching() const { return worker_ != nullptr; }
    // The header field's edit (nullptr for a name the header does not show).
    QLineEdit* header_edit(const QString& field) const;

    static constexpr int status_column_margin = 595;
    // Room around the time column's text: the cell's margins and the grid line.
    static constexpr int time_column_padding = 16;

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    bool FormShortCut(const QKeyEvent& key) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_header();
    void fit_time_column();
    void on_track_result(int code);
    void show_header();
    void Timer_numTimer();
    // The header's waybill number when it has a row, else the trimmed
    // search text.
    QString chosen_number() const;
    // Offline: offers to reconnect and answers false.
    bool online();

    WorkerPtr<t_track_thread> worker_;
    QString last_search_;
    QHash<QString, QLineEdit*> edits_;
};

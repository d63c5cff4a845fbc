#pragma once

// "問題件管理": problem shipments (notes of kind "1"). Lists them, enters
// them one at a time or a scanned batch (Ts_problem_jobno_dialog) and
// records how they were handled; who may handle a row is decided by the
// user's station (problem::handling_rights), checked again by the server.
//
// Controls (objectNames): PageControl1 with TabSheet_browse "瀏  覽" (grid
// DBEh, two colours, legend Label_finished / Label_unfinished in the
// toolbar) and TabSheet_content "內  容" (Edit_jobno1, ComboBox_status1,
// dblookup_prob with Label_prob_note, Memo_dialog, Memo_answer, Edit_date,
// Edit_luru1, Edit_stat1); the search panel Edit_jobno, DateTime_1,
// DateTime_2, ComboBox_status, Edit_stat with BitBtn_stat; the toolbar
// BitBtn_add "添加F1", BitBtn_edit "修改F2", BitBtn_save "保存F3",
// BitBtn_cancel "取消F5", BitBtn_search "查找F6", BitBtn_batch "批量錄入",
// BitBtn_excel "EXCEL", BitBtn_close "關閉ESC".

#include "problem.h"
#include "toolcommonfrm.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class ServerLink;
class TEdit_new;
class tdblookupcomboboxeh_code;

class Ts_problem_manageForm : public TtoolcommonForm {
    Q_OBJECT
public:
    enum Mode { mode_add = 1, mode_handle = 2, mode_browse = 3 };

    explicit Ts_problem_manageForm(QWidget* parent = nullptr);
    ~Ts_problem_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_problem_manageForm");
    static inline const QString caption = QStringLiteral("問題件管理");
    static inline const QString text_cannot_handle = QStringLiteral("你不能處理這個問題件！！！");
    static inline const QString text_no_number = QStringLiteral("提單號碼不能為空！！！");
    static inline const QString text_no_description = QStringLiteral("問題原因不能為空！！！");
    static inline const QString text_add_failed = QStringLiteral("新增問題件錯誤，請重新保存！！！");
    static inline const QString text_no_waybill = QStringLiteral("此單不存在，不能輸問題件！！！");
    static inline const QString text_no_category = QStringLiteral("問題分類不能為空！！！");
    static inline const QString text_no_reason = QStringLiteral("具體原因不能為空！！！");
    static inline const QString text_no_station = QStringLiteral("此站點不存在！！！");
    static inline const QString text_changed_meanwhile =
        QStringLiteral("此問題件已被其他站點修改，請重新查找後再處理！！！");
    static inline const QString text_handle_failed = QStringLiteral("保存處理結果失敗，請重新保存！！！");
    static inline const QString text_invalid = QStringLiteral("提單號碼、問題原因或處理狀態不正確！！！");

    // From the menus (false, "") or from track search for one waybill.
    static Ts_problem_manageForm* create_for_jobno(bool one_waybill, const QString& jobno);

    void set_mode(int mode);
    int mode() const { return mode_; }

    // The category chosen in the category box, and the entry's texts the
    // batch entry sends along.
    QString category_code() const { return prob_code_; }
    QString category_name() const { return prob_name_; }
    QString description() const;
    QString answer() const;
    QString status() const;

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_saveClick();
    void BitBtn_cancelClick();
    void BitBtn_searchClick();
    void BitBtn_batchClick();
    void BitBtn_excelClick();
    void BitBtn_statClick();

    // The station filter ("ALL" for none).
    QString filter_code() const { return filter_code_; }
    QString filter_name() const { return filter_name_; }
    void choose_filter_station(const QString& code, const QString& name);

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_browse = nullptr;
    QWidget* TabSheet_content = nullptr;
    DataGrid* DBEh = nullptr;
    class RecordSet* ADOQuery = nullptr;
    class RecordSet* ADOQuery_prob = nullptr;

    TEdit_new* Edit_jobno = nullptr;
    QDateEdit* DateTime_1 = nullptr;
    QDateEdit* DateTime_2 = nullptr;
    QComboBox* ComboBox_status = nullptr;
    TEdit_new* Edit_stat = nullptr;
    class TBitBtn* BitBtn_stat = nullptr;

    QLineEdit* Edit_jobno1 = nullptr;
    QComboBox* ComboBox_status1 = nullptr;
    QPlainTextEdit* Memo_dialog = nullptr;
    QPlainTextEdit* Memo_answer = nullptr;
    tdblookupcomboboxeh_code* dblookup_prob = nullptr;
    QLabel* Label_prob = nullptr;
    QLabel* Label_prob_note = nullptr;
    QLineEdit* Edit_date = nullptr;
    QLineEdit* Edit_luru1 = nullptr;
    QLineEdit* Edit_stat1 = nullptr;

    class TBitBtn* BitBtn_cancel = nullptr;
    class TBitBtn* BitBtn_search = nullptr;
    class TBitBtn* BitBtn_batch = nullptr;
    QLabel* Label_finished = nullptr;
    QLabel* Label_unfinished = nullptr;
    QTimer* Timer_excel = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ColourModel;

    // A new search: its rows replace the list's.
    bool run_list(const problem::List& list);
    bool show_list(const problem::List& list, const QList<int>& entered);
    // The list's search again, with the rows entered since; `id` current.
    void refresh_keeping(int id);
    // The id of the row just entered for `jobno`; 0 when not found.
    int newest_entry(const QString& jobno);
    void show_current_row();
    void clear_entry();
    void save_new();
    void save_handling();
    void Edit_statExit();
    void status_box_exit(QComboBox* box, bool upper);
    void prob_exit();
    QDateTime entry_time() const;

    ServerLink* link_ = nullptr;
    bool one_waybill_ = false;
    QString jobno_;
    int mode_ = mode_browse;
    QString filter_code_ = QStringLiteral("ALL");
    QString filter_name_ = QStringLiteral("ALL");
    QString prob_code_;
    QString prob_name_;
    QString excel_file_;
    // The search the list shows, run again after a save, with the rows
    // entered since.
    problem::List last_list_;
    bool has_list_ = false;
    QList<int> entered_;
    // The row being handled, as read.
    int handled_id_ = 0;
    int handled_version_ = 0;
    QDateTime entry_time_;
};

#pragma once

// 運單簡易錄入: new waybills collected in the local table manifest, from a
// workbook (導入, a worker) or typed one at a time (the entry panel, F1 to
// F3 and F6), and sent to the server (上傳). Rows stay in the local table
// until the server has them or the clerk deletes them.
//
// The list is the local table, every column read as stored except the
// amounts and weights, which the table keeps in hundredths and the list
// shows as two-decimal amounts. The entry writes the table itself (by id)
// and reloads the list, so nothing of the list is ever written back.

#include "simpimport.h"
#include "tabletoolfrm.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTableWidget;
class QTimeEdit;
class TComboBox_new;
class TEdit_jobno;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;

class Tc_import_simpForm : public TtabletoolForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("c_import_simpForm");

    explicit Tc_import_simpForm(QWidget* parent = nullptr);
    ~Tc_import_simpForm() override;

    // Uploads every local row; `ask` asks "是否要保存數據到服務器？" first.
    void upload_rows(bool ask);
    // The status bar from the list.
    void show_totals();
    // 1 browsing, 2 entry.
    void set_edit_mode(int mode);
    // The entry panel ready for the next waybill: `all` clears everything,
    // otherwise the "自動保留" boxes say what stays.
    void clear_entry(bool all);

    // The import of `file_name`, as the timer starts it after the file
    // dialog (tests start it here).
    void start_import(const QString& file_name);
    // An import or an upload is running: the list is theirs until it ends.
    bool import_running() const;

    // The rows the last import refused, with their messages.
    const QList<simp_import::RowError>& import_errors() const { return import_errors_; }
    // Writes them to a workbook (the error list's 導出).
    bool export_errors(const QString& file_name) const;

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;
    void FormClose(QCloseEvent* event) override;
    void BitBtn_deleteClick() override;
    bool event(QEvent* event) override;

private:
    void build_toolbar();
    void build_entry();
    void build_errors();
    bool reload_list();
    void BitBtn_inputClick();
    void Timer_inputTimer();
    void BitBtn_uploadClick();
    void BitBtn_deleteallClick();
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_saveClick();
    void BitBtn_cancelClick();
    void import_message(int code, qintptr value);
    void import_ended();
    QString busy_text() const;
    void show_error_list();
    void jobno_exit();
    void stano_exit();
    void dest_exit();
    void weight_exit();
    void toggle_return(bool on);
    void toggle_consignee(bool on);
    bool enter_moves_on(QWidget* field);

    QString file_name_;
    WorkerPtr<simp_import::t_mani_input_theard> worker_;
    QList<simp_import::RowError> import_errors_;
    bool uploading_ = false;
    bool adding_ = false;
    int edit_id_ = 0;
    QString stano_code_, stano_name_, dest_code_, dest_name_;

    RecordSet* ADOQuery_custno = nullptr;
    RecordSet* ADOQuery_dest = nullptr;
    RecordSet* ADOQuery_cur = nullptr;
    RecordSet* ADOQuery_deli = nullptr;

public:
    // Toolbar.
    TBitBtn* BitBtn_input = nullptr;
    TBitBtn* BitBtn_upload = nullptr;
    TBitBtn* BitBtn_deleteall = nullptr;
    TBitBtn* BitBtn_cancel = nullptr;
    QTimer* Timer_input = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusBar1_panel[10] = {};

    // The refused rows of the last import.
    QGroupBox* GroupBox_errors = nullptr;
    QTableWidget* Grid_errors = nullptr;
    TBitBtn* BitBtn_errorexcel = nullptr;

    // Entry panel.
    QGroupBox* GroupBox_entry = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    QDateEdit* DateTime1 = nullptr;
    QTimeEdit* time1 = nullptr;
    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    QLabel* Label_dest = nullptr;
    tdblookupcomboboxeh_code* dblookup_dest = nullptr;
    TComboBox_new* ComboBox_prod = nullptr;
    QCheckBox* CheckBox_return = nullptr;
    TEdit_jobno* Edit_return = nullptr;
    QLineEdit* Edit_pcs = nullptr;
    QLineEdit* edit_weig = nullptr;
    QLineEdit* edit_ccc = nullptr;
    TComboBox_new* ComboBox_cur = nullptr;
    QLineEdit* Edit_cod = nullptr;
    QLineEdit* Edit_remark = nullptr;
    QCheckBox* CheckBox_15 = nullptr;
    QCheckBox* CheckBox_11 = nullptr;
    QCheckBox* CheckBox_12 = nullptr;
    QCheckBox* CheckBox_13 = nullptr;
    QCheckBox* CheckBox_14 = nullptr;
    QCheckBox* CheckBox_21 = nullptr;
    QCheckBox* CheckBox_22 = nullptr;
    QCheckBox* CheckBox_consin = nullptr;
    QGroupBox* GroupBox_consin = nullptr;
    QLineEdit* Edit_unifyno = nullptr;
    QLineEdit* Edit_tel = nullptr;
    QLineEdit* Edit_consinee = nullptr;
    QLineEdit* edit_consin = nullptr;
    QLineEdit* Edit_caddr = nullptr;
};

#pragma once

// "報關品名": one customs item line, added (mode 1, a loop: reset, fill,
// save, reset) or changed (mode 2: fill, save, close) in the caller's list.
// Post-only (the line list): the line is only marked in the list (idnum 1
// added, 2 changed). Otherwise (the customs detail list) the line is also
// written to the server at once.
//
// Keep boxes (CheckBox_*) decide what a reset keeps; they are read from
// setdescr.ini [DESCR] at start and written by "保存設置". "文件報關"
// (CheckBox_dox) fills each reset line from cocustom.ini [DOX].
//
// "是否核算總價值": Enter in the gross weight computes unit price and total
// value from the weight; they are then marked as computed (Label_computed
// "(核算值)") until the user types either of them. A quantity of 0 computes
// nothing and says so.

#include "addbasicdlg.h"
#include "customs_lines.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RecordSet;
class Tsavedescr;

class Tc_import_adddescrdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    enum Mode { mode_add = 1, mode_change = 2 };

    Tc_import_adddescrdialog(int mode, RecordSet* list, const QString& jobno, bool post_only,
                             QWidget* parent = nullptr);
    ~Tc_import_adddescrdialog() override;

    static Tc_import_adddescrdialog* create_for_list(int mode, RecordSet* list, const QString& jobno,
                                                     bool post_only, QWidget* parent = nullptr);

    // The open dialog, for the product lookup (caller code 5000).
    static QPointer<Tc_import_adddescrdialog> c_import_adddescrdialog;
    static constexpr int product_caller_code = 5000;

    const int mode;
    const bool post_only;

    // The dialog's boxes (except "文件報關") in the settings file's order.
    static QStringList box_names();

    void BitBtn_saveClick();
    void reset_line();
    // Enter in the gross weight with "是否核算總價值" ticked.
    void compute_value();
    // Writes a product row (lookup or cache) into the goods fields.
    void take_product(const QString& code, const QString& name, const QString& name_en, const QString& class_,
                      const QString& tax_way, const QString& country, const QString& unit, const QString& price);
    // The goods code left: the first cached product whose code, Chinese or
    // English name equals the text (without regard to case).
    void goods_code_left();

    // The start run a moment after opening (limits, the line's values, the
    // focus) has been done.
    bool started() const { return started_; }

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit(const char* name);
    void finish_start();
    void field_left(QWidget* field);
    bool jobno_left();
    bool format_left(QLineEdit* edit, const QString& rule, const QString& question);
    void set_box(const QString& name, bool on);
    bool box(const QString& name) const;
    void apply_dox();
    void dox_toggled(bool on);
    void show_settings(bool show);
    void fill_from_list();
    bool require(QWidget* field, bool failed, const QString& text);
    bool write_to_server();

    RecordSet* list_;
    QString jobno_;
    QMap<QString, QCheckBox*> boxes_;
    QMap<QString, QWidget*> fields_;
    QComboBox* ComboBox_cocustom_type = nullptr;
    QComboBox* combobox_unit = nullptr;
    QComboBox* ComboBox_cur = nullptr;
    QLabel* Label_computed = nullptr;
    QFrame* Panel_set = nullptr;
    QPushButton* BitBtn_set = nullptr;
    QPushButton* BitBtn_saveset = nullptr;
    QPushButton* BitBtn_exitset = nullptr;
    QCheckBox* CheckBox_dox = nullptr;
    customs_lines::DoxDefaults dox_;
    bool dox_ready_ = false;
    bool started_ = false;
    bool computing_ = false;
    // The last line added: to refuse the same piece entered twice.
    QString last_jobno_, last_pcs_num_, last_descren_;
    std::unique_ptr<Tsavedescr> savedescr_;
};

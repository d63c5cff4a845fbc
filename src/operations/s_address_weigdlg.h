#pragma once

// "電子稱收件": scale receiving. The clerk picks the hand-over party, then for
// each parcel scans or types its waybill number with the weight read from
// the scale (or typed); the parcel goes into the local list `export`, which
// "保存服務器" uploads. Short entries in the number field set the pieces or
// the destination. Every accepted or refused entry gives a sound cue.
//
// The rules, the local list and the upload are address_weig.h's; this
// window reads its controls, asks there and shows the answers.

#include "address_weig.h"
#include "s_dlg.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class ScaleReader;
class RecordSet;
class TDBLookupComboboxEh;
class TEdit_jobno;
class tdblookupcomboboxeh_code;

class Ts_address_weigdialog : public Ts_dialog {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("s_address_weigdialog");

    // A new window; the creator hands it to show_mdi_child().
    explicit Ts_address_weigdialog(QWidget* parent = nullptr);
    ~Ts_address_weigdialog() override;

    bool store_weighed_parcel();
    void show_totals();
    void clear_totals();
    void reset_entry();

    // Enter in the number field.
    void Edit_jobnoEnter();
    // "保存服務器", "打印", "刪除", "子單信息".
    void BitBtn2Click();
    void BitBtn_printClick();
    void BitBtn_deleteClick();
    void BitBtn_childClick();
    // One tick of the scale timer.

    // The list the grid shows.
    RecordSet* list() const { return ADOQuery; }

    // Form values (read by tests and the sub-number dialog's caller).
    QString handover_code, handover_name;
    QString dest_code, dest_name;
    QString next_code, next_name;
    QString last_weight;
    bool weight_box_on = true;

    static QString status_caption(int pair);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    tdblookupcomboboxeh_code* dblookup_stano = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    tdblookupcomboboxeh_code* dblookup_dest = nullptr;
    QLabel* Label_dest = nullptr;
    QLineEdit* Edit_pcs = nullptr;
    QLineEdit* Edit_weig = nullptr;
    QCheckBox* CheckBox_22 = nullptr;
    QLineEdit* edit_ccc = nullptr;
    TDBLookupComboboxEh* DBLookup_cur = nullptr;
    QLineEdit* Edit_cod = nullptr;
    TDBLookupComboboxEh* DBLookup_cod_cur = nullptr;
    QLineEdit* Edit_remark = nullptr;
    QLineEdit* Edit_manino = nullptr;
    QComboBox* ComboBox_prod = nullptr;
    QCheckBox* CheckBox_return = nullptr;
    TEdit_jobno* Edit_return = nullptr;
    QCheckBox* CheckBox_shipment = nullptr;
    tdblookupcomboboxeh_code* dblookup_nextstat = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox_childjobno = nullptr;
    QPushButton* BitBtn_print = nullptr;
    QPushButton* BitBtn_child = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn_paper = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer_comm = nullptr;
    ScaleReader* scale_ = nullptr;

    // The lists of the boxes: hand-over parties, destinations (or stations),
    // next stations, currencies, the destination cache (mode 1) and the
    // delivery-area picker's stations.
    RecordSet* ADOQuery_party = nullptr;
    RecordSet* ADOQuery_dest = nullptr;
    RecordSet* ADOQuery_next = nullptr;
    RecordSet* ADOQuery_cur = nullptr;
    RecordSet* ADOQuery_destcache = nullptr;
    RecordSet* ADOQuery_deli = nullptr;

private:
    void build();
    bool open_list();
    void party_exited();
    void dest_exited();
    void locate_dest(const QString& code);
    void next_exited();
    void shipment_clicked();
    void weight_box_clicked();
    void return_clicked();
    void pcs_exited();
    void weight_exited();
    void amount_exited(QLineEdit* edit);
    void product_exited();
    void set_weight_text(const Decimal& weight);
    void refuse(const QString& text, QWidget* focus);
    void refuse_clearing(const QString& text);
    void error_sound();
    void sound(const QString& name, int count = 1);
    Decimal weight() const;
    int current_row_id() const;
    void reload_keeping(qint64 id);
    void offer_sub_numbers(qint64 id, bool forced);
    void print_list();
    bool rows_in_list() const;

    QList<QLabel*> status_values_;
    // An upload is waiting for the server: a second press, closing and
    // deleting wait for it.
    bool uploading_ = false;
};

/*
 * Reads one waybill from the server, lets the user check or change it, prices its freight, and
 * saves or deletes it. Data moves between the controls and a CheckAEntry through entry() and
 * set_entry(), and the checka functions apply their rules to that copy. Leaving the number field
 * reads the waybill and sets loaded_, on which the save key, the customer and consignee lists and
 * the question on closing depend. The read also sets the row version, the station and the price
 * memo that the next save uses. Keys arrive through an application-wide event filter that turns
 * Enter into the field's rule and a step to the next field.
 */
#include "c_import_inter_checkdlg1.h"

#include "addbasicdlg.h"
#include "appclock.h"
#include "combobox_new.h"
#include "combohelpers.h"
#include "company.h"
#include "d_getunifyno.h"
#include "d_import_adddescr.h"
#include "d_import_inter_checkd.h"
#include "datagrid.h"
#include "d_jb_base_getcommon.h"
#include "d_manifest_del.h"
#include "d_quote_quote.h"
#include "d_yd_jobno_consinsave.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "formparts.h"
#include "formregistry.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "manifest_queries.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "recordset.h"
#include "rowset.h"
#include "seam.h"
#include "serverlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString text_not_saved = QStringLiteral("無法保存提單，請重新保存！！！");
const QString text_not_priced = QStringLiteral("無法批出價格，請重新批！！！");

// Accepts Return and the keypad's Enter alike. Qt sets a keypad flag for keys of the numeric pad,
// so that flag is masked out before the test. With Shift, Ctrl or Alt held the key does not count
// as Enter.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The button takes no focus, so clicking it does not by itself leave the field beside it, and Tab
// passes over it.
QPushButton* make_dots(QWidget* parent, const char* name)
{
    QPushButton* b = make_button(parent, name, QStringLiteral("..."));
    b->setFixedWidth(24);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An edit without a value counts as zero. The result has the edit's own number of decimals, or 2
// where that number is negative, so 12.5 in an edit with two decimals gives 12.50.
Decimal value_of(const tnumberEdit* edit)
{
    return edit->value().value_or(Decimal(0, 2)).rescaled(edit->decimals() < 0 ? 2 : edit->decimals());
}

// A key press reaches boxes that the mouse cannot, so the state is tested here. For station type 3
// set_mode_state hides and disables CheckBox_F8, and the F8 key then changes nothing.
void toggle(QCheckBox* box)
{
    if (box->isVisible() && box->isEnabled())
        box->setChecked(!box->isChecked());
}

}  // namespace

Tc_import_inter_checkdialog1* Tc_import_inter_checkdialog1::create_in_mode(bool check_mode, QWidget* parent)
{
    return new Tc_import_inter_checkdialog1(check_mode, parent);
}

Tc_import_inter_checkdialog1::Tc_import_inter_checkdialog1(bool check_mode, QWidget* parent)
    : TdialogForm(parent), check_mode_(check_mode), waybill_(std::make_unique<RecordSet>())
{
    setObjectName(form_name);
    // The window deletes itself once a close is accepted, so a caller must not use its pointer
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    build_controls();
    set_mode_state();
    // The filter sits on the application, so keys are seen before the focused control handles
    // them. Qt drops the filter by itself when this object is destroyed.
    qApp->installEventFilter(this);
}

Tc_import_inter_checkdialog1::~Tc_import_inter_checkdialog1() = default;

// Creates the controls under fixed object names, and other code depends on those names: a refusal
// names the control to focus, and a derived dialog finds fields by name to give them its own
// captions. After a rename findChild returns null and the focus or the caption is silently
// missing.
void Tc_import_inter_checkdialog1::build_controls()
{
    setWindowTitle(design_caption);
    QWidget* top = Panel1;
    auto* column = new QVBoxLayout(top);

    auto* boxes = new QHBoxLayout;
    CheckBox_F5 = make_control<QCheckBox>(top, "CheckBox_F5", QStringLiteral("(F5)客戶資料"));
    CheckBox_F6 = make_control<QCheckBox>(top, "CheckBox_F6", QStringLiteral("(F6)收件資料"));
    CheckBox_F7 = make_control<QCheckBox>(top, "CheckBox_F7", QStringLiteral("(F7)新增提單"));
    CheckBox_F8 = make_control<QCheckBox>(top, "CheckBox_F8", QStringLiteral("(F8)運費批價"));
    CheckBox_F9 = make_control<QCheckBox>(top, "CheckBox_F9", QStringLiteral("(F9)報關品名"));
    CheckBox_F11 = make_control<QCheckBox>(top, "CheckBox_F11", QStringLiteral("(F11)到付客戶"));
    CheckBox_F12 = make_control<QCheckBox>(top, "CheckBox_F12", QStringLiteral("(F12)到付批價"));
    Label_note = make_control<QLabel>(top, "Label_note", QStringLiteral("--其中運單號碼必填"));
    paint_text_red(Label_note);
    for (QCheckBox* b : {CheckBox_F5, CheckBox_F6, CheckBox_F7, CheckBox_F8, CheckBox_F9, CheckBox_F11, CheckBox_F12}) {
        b->setFocusPolicy(Qt::NoFocus);
        boxes->addWidget(b);
    }
    boxes->addWidget(Label_note);
    boxes->addStretch();
    column->addLayout(boxes);

    auto* grid = new QGridLayout;
    column->addLayout(grid);
    // Three cells fill one grid row, and a cell takes two columns: col * 2 for the label and col *
    // 2 + 1 for the controls. The fifth cell has row 1 and col 1, so its label stands in column 2
    // and its controls in column 3.
    int row = 0;
    int col = 0;
    // One labelled cell: the label, then the controls side by side.
    const auto cell = [&](const QString& caption, const QList<QWidget*>& controls) {
        auto* label = new QLabel(caption, top);
        label->setTextFormat(Qt::PlainText);
        grid->addWidget(label, row, col * 2);
        // A twin names its fields through their labels' buddies.
        if (!controls.isEmpty())
            label->setBuddy(controls.first());
        auto* line = new QHBoxLayout;
        for (QWidget* w : controls)
            line->addWidget(w);
        grid->addLayout(line, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
    };
    const auto edit = [top](const char* name) { return make_control<TEdit_new>(top, name); };
    const auto number = [top](const char* name, int decimals) {
        auto* e = make_control<tnumberEdit>(top, name);
        e->set_decimals(decimals);
        return e;
    };
    const auto combo = [top](const char* name, const QStringList& items) {
        auto* c = make_control<TComboBox_new>(top, name);
        c->addItems(items);
        return c;
    };
    const auto date_picker = [top](const char* name, const QString& format) {
        auto* d = make_control<tdateTimePicker_new>(top, name);
        d->setDisplayFormat(format);
        return d;
    };

    dbedit_manino = edit("dbedit_manino");
    dbDateTime_date = date_picker("dbDateTime_date", QStringLiteral("MM-dd-yyyy"));
    time1 = date_picker("time1", QStringLiteral("HH:mm:ss"));
    Edit_jobno = make_control<TEdit_jobno>(top, "Edit_jobno");
    dbedit_refno = make_control<TEdit_jobno>(top, "dbedit_refno");
    DBDateTime_datem = date_picker("DBDateTime_datem", QStringLiteral("MM-dd-yyyy"));
    ComboBox_hub = combo("ComboBox_hub", {});
    dbEdit_ctrno = edit("dbEdit_ctrno");
    dbEdit_custno = edit("dbEdit_custno");
    SpeedButton_custno = make_dots(top, "SpeedButton_custno");
    dbedit_shipp1 = edit("dbedit_shipp1");
    dbedit_deli_code = edit("dbedit_deli_code");
    dbedit_deli_name = edit("dbedit_deli_name");
    dbedit_clno = edit("dbedit_clno");
    SpeedButton_clno = make_dots(top, "SpeedButton_clno");
    dbedit_shipp = edit("dbedit_shipp");
    Edit_Sdtel = edit("Edit_Sdtel");
    Edit_Sdname = edit("Edit_Sdname");
    dbedit_consinee = edit("dbedit_consinee");
    SpeedButton_consinee = make_dots(top, "SpeedButton_consinee");
    dbedit_enconsin1 = edit("dbedit_enconsin1");
    dbedit_dest = edit("dbedit_dest");
    SpeedButton_dest = make_dots(top, "SpeedButton_dest");
    dbedit_enaddr2 = edit("dbedit_enaddr2");
    dbedit_enaddr1 = edit("dbedit_enaddr1");
    Edit_Recity = edit("Edit_Recity");
    Edit_Recountry1 = edit("Edit_Recountry1");
    Edit_Rezip = edit("Edit_Rezip");
    dbedit_tel = edit("dbedit_tel");
    dbEdit_consin = edit("dbEdit_consin");
    dbedit_cnaddr = edit("dbedit_cnaddr");
    DBEdit_UNIFYNO = edit("DBEdit_UNIFYNO");
    Edit_consinee = edit("Edit_consinee");
    dbedit_restate = edit("dbedit_restate");
    // Hidden, but still in use: consignee_found fills it and the save sends it.
    dbedit_restate->hide();
    Edit_pcs = number("Edit_pcs", 0);
    Edit_N5 = number("Edit_N5", 2);
    Edit_actual = number("Edit_actual", 2);
    edit_weig = number("edit_weig", 2);
    dbcombobox_product = combo("dbcombobox_product", {QStringLiteral("DOX"), QStringLiteral("SPX")});
    dbedit_prodno = edit("dbedit_prodno");
    SpeedButton_prodno = make_dots(top, "SpeedButton_prodno");
    dbedit_descr = edit("dbedit_descr");
    Edit_Declare_Value = number("Edit_Declare_Value", 2);
    dbcombobox_cc = combo("dbcombobox_cc", {QStringLiteral("CA"), QStringLiteral("CC"), QStringLiteral("DP"),
                                            QStringLiteral("PP")});
    dbcombobox_cur = combo("dbcombobox_cur", {});
    edit_cc = number("edit_cc", 2);
    edit_charge = number("edit_charge", 2);
    edit_pro_charge = number("edit_pro_charge", 2);
    edit_ins = number("edit_ins", 2);
    edit_cust_charge = number("edit_cust_charge", 2);
    edit_oth_charge = number("edit_oth_charge", 2);
    edit_other = number("edit_other", 2);
    edit_total_charge = number("edit_total_charge", 2);
    combobox_made = combo("combobox_made", {});
    edit_cod = number("edit_cod", 2);
    edit_cost = number("edit_cost", 2);
    Edit_sdaddr2 = edit("Edit_sdaddr2");
    SpeedButton_sdaddr2 = make_dots(top, "SpeedButton_sdaddr2");
    Edit_enconsin2 = edit("Edit_enconsin2");
    dbedit_remark = edit("dbedit_remark");

    // Neither typing nor Tab reaches these two, yet entry() reads them and they are saved with the
    // waybill.
    for (TEdit_new* shown_only : {dbedit_deli_code, dbedit_deli_name}) {
        shown_only->setReadOnly(true);
        shown_only->setEnabled(false);
    }
    // The destination name follows the destination code and the total is computed by
    // recompute_total, so neither can be typed.
    dbedit_enaddr2->setEnabled(false);
    edit_total_charge->setEnabled(false);

    cell(QStringLiteral("(*)倉單號碼"), {dbedit_manino});
    cell(QStringLiteral("倉 單日期"), {dbDateTime_date, time1});
    cell(QStringLiteral("(*)提單號碼"), {Edit_jobno});
    cell(QStringLiteral("轉單號碼"), {dbedit_refno});
    cell(QStringLiteral("提單日期"), {DBDateTime_datem});
    cell(QStringLiteral("(*)路      線"), {ComboBox_hub});
    cell(QStringLiteral("收  件  員"), {dbEdit_ctrno});
    cell(QStringLiteral("寄件站點"), {dbEdit_custno, SpeedButton_custno, dbedit_shipp1});
    cell(QStringLiteral("派件站點"), {dbedit_deli_code, dbedit_deli_name});
    cell(QStringLiteral("(*)寄件客戶"), {dbedit_clno, SpeedButton_clno, dbedit_shipp});
    cell(QStringLiteral("寄件人電話"), {Edit_Sdtel});
    cell(QStringLiteral("寄   件   人"), {Edit_Sdname});
    cell(QStringLiteral("收件人電話"), {DBEdit_UNIFYNO});
    cell(QStringLiteral("收 件 人"), {dbedit_consinee, SpeedButton_consinee});
    cell(QStringLiteral("聯   絡   人"), {Edit_consinee});
    cell(QStringLiteral("中文名稱"), {dbEdit_consin});
    cell(QStringLiteral("中文地址"), {dbedit_cnaddr});
    cell(QStringLiteral("統         編"), {dbedit_tel});
    cell(QStringLiteral("英文名稱"), {dbedit_enconsin1});
    cell(QStringLiteral("英文地址"), {dbedit_enaddr1});
    cell(QStringLiteral("(*)目 的 地"), {dbedit_dest, SpeedButton_dest, dbedit_enaddr2});
    cell(QStringLiteral("城        市"), {Edit_Recity});
    cell(QStringLiteral("國          家"), {Edit_Recountry1});
    cell(QStringLiteral("郵政專號"), {Edit_Rezip, dbedit_restate});
    cell(QStringLiteral("件         數"), {Edit_pcs});
    cell(QStringLiteral("數         量"), {Edit_N5});
    cell(QStringLiteral("實         重"), {Edit_actual});
    cell(QStringLiteral("材  積  重"), {edit_weig});
    cell(QStringLiteral("類          型"), {dbcombobox_product});
    cell(QStringLiteral("品         名"), {dbedit_prodno, SpeedButton_prodno, dbedit_descr});
    cell(QStringLiteral("貨品價值"), {Edit_Declare_Value});
    cell(QStringLiteral("付款方式"), {dbcombobox_cc});
    cell(QStringLiteral("到  付  款"), {dbcombobox_cur, edit_cc});
    cell(QStringLiteral("運         費"), {edit_charge});
    cell(QStringLiteral("產  證  費"), {edit_pro_charge});
    cell(QStringLiteral("保  險  費"), {edit_ins});
    cell(QStringLiteral("報  關  費"), {edit_cust_charge});
    cell(QStringLiteral("其它(無稅)"), {edit_oth_charge});
    cell(QStringLiteral("其它(有稅)"), {edit_other});
    cell(QStringLiteral("總  金  額"), {edit_total_charge});
    cell(QStringLiteral("代  收  款"), {combobox_made, edit_cod});
    cell(QStringLiteral("前段成本"), {edit_cost});
    cell(QStringLiteral("到付客戶"), {Edit_sdaddr2, SpeedButton_sdaddr2, Edit_enconsin2});
    cell(QStringLiteral("備         注"), {dbedit_remark});

    GroupBox_descr = make_control<QGroupBox>(top, "GroupBox_descr", QStringLiteral("多品名錄入："));
    build_item_lines();
    column->addWidget(GroupBox_descr);

    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_next = make_button(this, "BitBtn_next", QStringLiteral("下一單(F3)"));
    BitBtn_del = make_button(this, "BitBtn_del", QStringLiteral("刪除(DEL)"));
    BitBtn_print = make_button(this, "BitBtn_print", QStringLiteral("打印(&P)"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉(ESC)"));
    BitBtn_consin = make_button(this, "BitBtn_consin", QStringLiteral(">>保存收件資料"));
    // The print list of the documents subsystem is not in this build.
    BitBtn_print->setEnabled(false);
    // A click takes the focus, so the field left behind runs its rule first
    // (a number typed and not yet read is read before it is saved).
    for (QPushButton* b : {BitBtn_save, BitBtn_next, BitBtn_del, BitBtn_print, BitBtn_close, BitBtn_consin})
        b->setFocusPolicy(Qt::ClickFocus);
    BitBtn_descr = make_button(this, "BitBtn_descr", QStringLiteral("多品名錄入(F1)"));
    connect(BitBtn_descr, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_descrClick);
    enable_item_buttons();
    add_button_row({BitBtn_descr, BitBtn_consin, BitBtn_save, BitBtn_next, BitBtn_del, BitBtn_print, BitBtn_close}, false);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_saveClick);
    connect(BitBtn_next, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_nextClick);
    connect(BitBtn_del, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_delClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn1Click);
    connect(BitBtn_consin, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::BitBtn_consinClick);
    connect(SpeedButton_clno, &QPushButton::clicked, this, [this] { open_customer_list(6); });
    connect(SpeedButton_sdaddr2, &QPushButton::clicked, this, [this] { open_customer_list(7); });
    connect(SpeedButton_custno, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::open_station_list);
    connect(SpeedButton_dest, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::open_destination_list);
    connect(SpeedButton_prodno, &QPushButton::clicked, this, &Tc_import_inter_checkdialog1::open_product_list);
    connect(SpeedButton_consinee, &QPushButton::clicked, this, [this] { open_consignee_list(); });

    connect(Edit_jobno, &TEdit_jobno::exited, this, &Tc_import_inter_checkdialog1::Edit_jobnoExit);
    connect(dbEdit_custno, &TEdit_new::exited, this, &Tc_import_inter_checkdialog1::station_left);
    connect(dbedit_dest, &TEdit_new::exited, this, &Tc_import_inter_checkdialog1::destination_left);
    connect(dbcombobox_cc, &TComboBox_new::exited, this, &Tc_import_inter_checkdialog1::payment_left);
    connect(dbcombobox_cc, &QComboBox::currentTextChanged, this, &Tc_import_inter_checkdialog1::payment_changed);
    connect(dbcombobox_product, &QComboBox::currentTextChanged, this,
            &Tc_import_inter_checkdialog1::product_kind_changed);
    // The text is trimmed before it is matched with the list, and for product and currency it is
    // also put in upper case, so "usd " becomes "USD". The route keeps its case.
    for (TComboBox_new* c : {ComboBox_hub, dbcombobox_product, dbcombobox_cur}) {
        const bool upper = c != ComboBox_hub;
        connect(c, &TComboBox_new::exited, this, [c, upper] {
            c->setEditText(upper ? c->currentText().trimmed().toUpper() : c->currentText().trimmed());
            match_combo_item(c);
        });
    }
    // Trimmed and put in upper case like the boxes above, but not matched with the list, so a
    // currency the list lacks stays as typed.
    connect(combobox_made, &TComboBox_new::exited, this,
            [this] { combobox_made->setEditText(combobox_made->currentText().trimmed().toUpper()); });
    for (TEdit_new* e : {Edit_Recountry1, Edit_Rezip})
        connect(e, &TEdit_new::exited, this, [e] { e->setText(e->text().trimmed()); });
    // edit_charge is left out here because recompute_total, connected next, normalises it together
    // with the other fees. Leaving one of the edits in this list tidies its own value and does not
    // touch the total.
    for (tnumberEdit* e : {Edit_N5, Edit_Declare_Value, Edit_actual, edit_weig, edit_cc, edit_ins, edit_cod,
                           edit_other, edit_cost, edit_pro_charge, edit_cust_charge, edit_oth_charge})
        connect(e, &tnumberEdit::exited, this, [this, e] { normalise(e); });
    connect(edit_charge, &tnumberEdit::exited, this, &Tc_import_inter_checkdialog1::recompute_total);
    // Switching the box on fills in the login's station as the sending station. Switching it off
    // leaves both fields as they are.
    connect(CheckBox_F7, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        dbEdit_custno->setText(login().login_station_code);
        dbedit_shipp1->setText(login().login_station_name);
    });
    // A red freight tells the user that a save may replace the amount with a computed price.
    connect(CheckBox_F8, &QCheckBox::toggled, this, [this](bool on) {
        QPalette p = edit_charge->palette();
        p.setColor(QPalette::Text, on ? Qt::red : palette().color(QPalette::WindowText));
        edit_charge->setPalette(p);
    });
}

// Sets the switches that a mode starts with. The lookups F5 and F6 start on in check mode and off
// in modify mode, while F11 and F12 also need the hvb network. Deleting and changing the sending
// station work the other way round and are open in modify mode only.
void Tc_import_inter_checkdialog1::set_mode_state()
{
    setWindowTitle(check_mode_ ? QStringLiteral("提單檢核") : QStringLiteral("提單修改"));
    const LoginValues& who = login();
    const bool hvb = who.login_network == QLatin1String("hvb");
    CheckBox_F5->setChecked(check_mode_);
    CheckBox_F6->setChecked(check_mode_);
    CheckBox_F11->setChecked(check_mode_ && hvb);
    CheckBox_F12->setChecked(check_mode_ && hvb);
    BitBtn_del->setEnabled(!check_mode_);
    dbEdit_custno->setEnabled(!check_mode_);
    SpeedButton_custno->setEnabled(!check_mode_);
    if (check_mode_)
        dbedit_manino->setText(date_yyyymmdd(app_now().date()));
    CheckBox_F7->setEnabled(true);
    CheckBox_F7->setVisible(true);
    CheckBox_F7->setChecked(false);
    CheckBox_F8->setChecked(false);
    if (who.login_station_type == QLatin1String("3")) {
        CheckBox_F8->setEnabled(false);
        CheckBox_F8->setVisible(false);
    }
    // For station type 3 on this network the box ends up checked but hidden and disabled. Enter in
    // the weight and price_before_save look at more than the check mark, so no price is asked for
    // in that case.
    if (who.login_network == QLatin1String("zjk"))
        CheckBox_F8->setChecked(true);
}

// Opens a local table on first use and keeps it for the dialog's life; the returned pointer stays
// owned by the dialog. The indexing creates an empty slot for a new name. The second test looks at
// the table and not at the slot, so one that could not be opened is tried again at the next call.
RecordSet* Tc_import_inter_checkdialog1::cache(const QString& name)
{
    std::unique_ptr<RecordSet>& slot = caches_[name];
    if (!slot)
        slot = std::make_unique<RecordSet>();
    // A cache that cannot be opened stays closed; its rule then finds nothing.
    if (!slot->is_active())
        open_local_cache(slot.get(), name);
    return slot.get();
}

void Tc_import_inter_checkdialog1::FormShow()
{
    TdialogForm::FormShow();
    // Opens the product table ahead of its first use in product_code_enter; the result is not
    // needed here.
    cache(QStringLiteral("product"));
    // The route's code is the cache's stano, as the route box names it.
    fill_combo_from_table(ComboBox_hub, cache(QStringLiteral("hub")), true, QStringLiteral("stano"),
                          QStringLiteral("hub"));
    fill_combo_from_table(dbcombobox_cur, cache(QStringLiteral("[currency]")), true, QStringLiteral("cu_no"),
                          QStringLiteral("[currency]"));
    fill_combo_from_table(combobox_made, cache(QStringLiteral("[currency]")), true, QStringLiteral("cu_no"),
                          QStringLiteral("[currency]"));
    // Filling a combo box can leave its first item as the current text. It is cleared before
    // reset_form, which starts from entry() and would otherwise pass that item on as the route.
    ComboBox_hub->setEditText(QString());
    reset_form();
    dbDateTime_date->setDate(app_now().date());
    for (QWidget* w : QList<QWidget*>{dbedit_shipp, DBEdit_UNIFYNO, dbedit_consinee, dbEdit_consin, dbedit_cnaddr,
                                      dbedit_remark})
        w->setProperty(ime_name_property, login().ime_name);
    dbedit_manino->setFocus(Qt::OtherFocusReason);
}

// Copies the controls as they stand, untrimmed and unchecked. Amounts go through value_of, so an
// empty one arrives as zero, while the piece count stays text until pieces_of turns it into a
// number. Note the two similar names: dbedit_consinee gives the consignee and Edit_consinee the
// contact.
CheckAEntry Tc_import_inter_checkdialog1::entry() const
{
    CheckAEntry e;
    e.manino = dbedit_manino->text();
    e.date = dbDateTime_date->date();
    e.datem_date = DBDateTime_datem->date();
    // time1 stands beside the manifest date on the form, but its time belongs to datem, and the
    // saver joins the two.
    e.datem_time = time1->time();
    e.jobno = Edit_jobno->text();
    e.refno = dbedit_refno->text();
    e.hub = ComboBox_hub->currentText();
    e.ctrno = dbEdit_ctrno->text();
    e.custno = dbEdit_custno->text();
    e.shipp1 = dbedit_shipp1->text();
    e.deli_code = dbedit_deli_code->text();
    e.deli_name = dbedit_deli_name->text();
    e.clno = dbedit_clno->text();
    e.shipp = dbedit_shipp->text();
    e.sdtel = Edit_Sdtel->text();
    e.sdname = Edit_Sdname->text();
    e.consinee = dbedit_consinee->text();
    e.enconsin1 = dbedit_enconsin1->text();
    e.dest = dbedit_dest->text();
    e.enaddr2 = dbedit_enaddr2->text();
    e.enaddr1 = dbedit_enaddr1->text();
    e.recity = Edit_Recity->text();
    e.recountry1 = Edit_Recountry1->text();
    e.rezip = Edit_Rezip->text();
    // The control names are crossed: dbedit_tel holds unifyno, and DBEdit_UNIFYNO holds the phone.
    // set_entry, limit_to_columns, consignee_found and BitBtn_consinClick follow the same pairing,
    // so a change here must be made there as well.
    e.unifyno = dbedit_tel->text();
    e.consin = dbEdit_consin->text();
    e.cnaddr = dbedit_cnaddr->text();
    e.tel = DBEdit_UNIFYNO->text();
    e.contact = Edit_consinee->text();
    e.restate = dbedit_restate->text();
    e.pcs = Edit_pcs->text();
    e.product = dbcombobox_product->currentText();
    e.prodno = dbedit_prodno->text();
    e.descr = dbedit_descr->text();
    e.cc = dbcombobox_cc->currentText();
    e.cur = dbcombobox_cur->currentText();
    e.made = combobox_made->currentText();
    e.sdaddr2 = Edit_sdaddr2->text();
    e.enconsin2 = Edit_enconsin2->text();
    e.remark = dbedit_remark->text();
    e.n5 = value_of(Edit_N5);
    e.actual = value_of(Edit_actual);
    e.weig = value_of(edit_weig);
    e.declare_value = value_of(Edit_Declare_Value);
    e.cc_charge = value_of(edit_cc);
    e.charge = value_of(edit_charge);
    e.pro_charge = value_of(edit_pro_charge);
    e.insurance = value_of(edit_ins);
    e.cust_charge = value_of(edit_cust_charge);
    e.oth_charge = value_of(edit_oth_charge);
    e.otherfee = value_of(edit_other);
    e.total_charge = value_of(edit_total_charge);
    e.cod_charge = value_of(edit_cod);
    e.cost = value_of(edit_cost);
    return e;
}

// The counterpart of entry(): a field added to one needs its line in the other, or its value is
// lost when the form is refilled. Invalid dates and times are passed over, so those controls keep
// what they showed.
void Tc_import_inter_checkdialog1::set_entry(const CheckAEntry& e)
{
    // The payment rules do not run while the screen is being filled.
    const QSignalBlocker block_cc(dbcombobox_cc);
    dbedit_manino->setText(e.manino);
    if (e.date.isValid())
        dbDateTime_date->setDate(e.date);
    if (e.datem_date.isValid())
        DBDateTime_datem->setDate(e.datem_date);
    if (e.datem_time.isValid())
        time1->setTime(e.datem_time);
    Edit_jobno->setText(e.jobno);
    dbedit_refno->setText(e.refno);
    ComboBox_hub->setEditText(e.hub);
    dbEdit_ctrno->setText(e.ctrno);
    dbEdit_custno->setText(e.custno);
    dbedit_shipp1->setText(e.shipp1);
    dbedit_deli_code->setText(e.deli_code);
    dbedit_deli_name->setText(e.deli_name);
    dbedit_clno->setText(e.clno);
    dbedit_shipp->setText(e.shipp);
    Edit_Sdtel->setText(e.sdtel);
    Edit_Sdname->setText(e.sdname);
    dbedit_consinee->setText(e.consinee);
    dbedit_enconsin1->setText(e.enconsin1);
    dbedit_dest->setText(e.dest);
    dbedit_enaddr2->setText(e.enaddr2);
    dbedit_enaddr1->setText(e.enaddr1);
    Edit_Recity->setText(e.recity);
    Edit_Recountry1->setText(e.recountry1);
    Edit_Rezip->setText(e.rezip);
    dbedit_tel->setText(e.unifyno);
    dbEdit_consin->setText(e.consin);
    dbedit_cnaddr->setText(e.cnaddr);
    DBEdit_UNIFYNO->setText(e.tel);
    Edit_consinee->setText(e.contact);
    dbedit_restate->setText(e.restate);
    // Passed through pieces_of, so the screen shows the same number that store_entry will send.
    Edit_pcs->setText(QString::number(checka::pieces_of(e.pcs)));
    dbcombobox_product->setEditText(e.product);
    dbedit_prodno->setText(e.prodno);
    dbedit_descr->setText(e.descr);
    dbcombobox_cc->setEditText(e.cc);
    dbcombobox_cur->setEditText(e.cur);
    combobox_made->setEditText(e.made);
    Edit_sdaddr2->setText(e.sdaddr2);
    Edit_enconsin2->setText(e.enconsin2);
    dbedit_remark->setText(e.remark);
    Edit_N5->set_value(e.n5);
    Edit_actual->set_value(e.actual);
    edit_weig->set_value(e.weig);
    Edit_Declare_Value->set_value(e.declare_value);
    edit_cc->set_value(e.cc_charge);
    edit_charge->set_value(e.charge);
    edit_pro_charge->set_value(e.pro_charge);
    edit_ins->set_value(e.insurance);
    edit_cust_charge->set_value(e.cust_charge);
    edit_oth_charge->set_value(e.oth_charge);
    edit_other->set_value(e.otherfee);
    edit_total_charge->set_value(e.total_charge);
    edit_cod->set_value(e.cod_charge);
    edit_cost->set_value(e.cost);
    // payment_changed is blocked during the filling, so the enabled state it would have set is set
    // here. The currency and the amount stay as they were handed in, whereas the rule itself could
    // replace them.
    const bool collect = checka::is_collect_kind(e.cc);
    dbcombobox_cur->setEnabled(collect);
    edit_cc->setEnabled(collect);
    // Called directly as well, because the combo box signals only a text that differs from the one
    // before.
    product_kind_changed();
}

// Brings the dialog back to having no waybill. The state goes first: with loaded_ false,
// payment_changed does nothing and closing asks no question. The current entry is handed to
// reset_entry, which builds the new one from it, and in modify mode the manifest number is cleared
// after that.
void Tc_import_inter_checkdialog1::reset_form()
{
    waybill_->close();
    Timer_descr->stop();
    descr_lines_->close();
    show_item_sums();
    loaded_ = false;
    new_waybill_ = false;
    row_version_ = 0;
    priced_.forget();
    // Read once: the parameter file is read again at every lookup.
    if (!cod_default_read_) {
        common_param(QStringLiteral("COD_CHARGE_CUR"), QStringLiteral("STAT_CW"), login().login_stat_cw,
                     cod_default_cur_);
        // Set whatever the lookup gave, so a missing parameter is not searched for again either.
        cod_default_read_ = true;
    }
    const QDateTime now = app_now();
    set_entry(checka::reset_entry(entry(), check_mode_, now.date(), now.time(), cod_default_cur_));
    if (!check_mode_)
        dbedit_manino->clear();
}

// Takes the length limits from the columns of the rows just read, so no widths are kept in this
// code. It needs rows from the server and therefore runs at the first load. The delivery station's
// code and name are limited by tran_code and tran_name, not by columns named like the controls.
void Tc_import_inter_checkdialog1::limit_to_columns(const RecordSet& rows)
{
    const QList<std::pair<QLineEdit*, const char*>> limits{
        {ComboBox_hub->lineEdit(), "hub"},   {dbcombobox_cc->lineEdit(), "cc"}, {dbedit_clno, "clno"},
        {dbedit_refno, "refno"},             {dbedit_shipp, "shipp"},           {Edit_Rezip, "rezip"},
        {dbedit_enaddr1, "enaddr1"},         {dbedit_enconsin1, "enconsin1"},   {dbedit_tel, "unifyno"},
        {dbedit_consinee, "consinee"},       {DBEdit_UNIFYNO, "tel"},           {dbEdit_consin, "consin"},
        {dbedit_cnaddr, "cnaddr"},           {dbEdit_custno, "custno"},         {dbedit_shipp1, "shipp1"},
        {dbEdit_ctrno, "ctrno"},             {dbedit_deli_code, "tran_code"},   {dbedit_deli_name, "tran_name"},
        {dbedit_dest, "dest"},               {dbedit_enaddr2, "enaddr2"},
        {dbcombobox_product->lineEdit(), "product"},
        {dbedit_remark, "remark"},           {dbcombobox_cur->lineEdit(), "cur"}, {dbedit_prodno, "prodno"},
        {dbedit_descr, "descr"},             {dbedit_manino, "manino"},         {Edit_Recountry1, "recountry1"},
        {Edit_Recity, "recity"},             {Edit_Sdname, "sdname"},           {Edit_Sdtel, "sdtel"},
        {dbedit_restate, "restate"},         {Edit_sdaddr2, "sdaddr2"},         {Edit_enconsin2, "enconsin2"},
    };
    // Counted as the server counts characters.
    for (const auto& [edit, column] : limits)
        limit_to_column(edit, &rows, QString::fromLatin1(column));
}

// Decides what becomes of the number when its field is left. An invalid number stops here, the one
// already on the screen reads nothing, and another is read and judged by read_verdict. Load fills
// the form and AskAdd offers a new waybill; the remaining verdicts warn, clear the number and
// return the focus. After a failed read the number stays in the field.
void Tc_import_inter_checkdialog1::Edit_jobnoExit()
{
    const QString typed = Edit_jobno->text().trimmed();
    if (!Edit_jobno->validate_jobno()) {
        // An empty field lets the focus go, so the user can leave it without giving a number. Text
        // that is no valid number takes the focus back and is selected for typing over.
        if (!typed.isEmpty()) {
            Edit_jobno->setFocus(Qt::OtherFocusReason);
            Edit_jobno->selectAll();
        }
        return;
    }
    // Passing through the number of the waybill on the screen reads nothing:
    // a new read would throw away what was typed since.
    if (loaded_ && Edit_jobno->text().compare(loaded_jobno_, Qt::CaseInsensitive) == 0)
        return;
    // A price of the waybill on the screen is none of the next one's.
    priced_.forget();
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    const QSqlDatabase db = link ? link->database(&error) : QSqlDatabase();
    if (!manifest_query::read_waybill(this, waybill_.get(), db, Edit_jobno->text())) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    const RowSet rows = waybill_->snapshot();
    const bool found = !rows.is_empty();
    // Row 0 is looked at only when a row was found; the && keeps an empty result from being
    // indexed.
    const checka::ReadVerdict verdict =
        checka::read_verdict(check_mode_, found, found && checka::row_iskm(rows, 0), CheckBox_F7->isChecked());
    // Gives the number up and leaves no waybill loaded. The user's own No needs no message, while
    // a refused verdict comes with its text.
    const auto refuse = [this](bool warn, const QString& text) {
        waybill_->close();
        loaded_ = false;
        if (warn)
            seam::warning(this, text);
        Edit_jobno->clear();
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    };
    switch (verdict) {
    case checka::ReadVerdict::Load: {
        if (!limits_set_) {
            limit_to_columns(*waybill_);
            limits_set_ = true;
        }
        CheckAEntry current = entry();
        current.jobno = Edit_jobno->text();
        const CheckAEntry read = checka::entry_from_row(rows, 0, check_mode_, current, cod_default_cur_);
        // The price inputs below are read back from the controls and not taken from read. A later
        // save compares values that went through the same controls and the same rescaling.
        set_entry(read);
        // A freight the server already holds is the price of the inputs it
        // was read with: a save that changes none of them keeps it, whether
        // it was priced or typed over before.
        if (value_of(edit_charge).sign() > 0)
            priced_.priced(checka::price_inputs(entry(), login().login_station_code, false), false);
        // The station and the version belong to the stored row and no control shows them, so they
        // are kept here for the next save; a delete uses the version too.
        stored_station_ = rows.value(0, QStringLiteral("loc_code")).toString();
        row_version_ = manifest_query::row_version(*waybill_);
        CheckBox_F6->setChecked(checka::consignee_lookup_after_read(read));
        loaded_ = true;
        // Taken after set_entry, which writes the number field as well, so the test at the top of
        // this method compares with what the screen really shows.
        loaded_jobno_ = Edit_jobno->text();
        if (reads_item_lines())
            Timer_descr->start();
        new_waybill_ = false;
        return;
    }
    case checka::ReadVerdict::AskAdd:
        if (seam::message({this, seam::Icon::Information, seam::title_info, checka::refusal_text(verdict),
                           seam::Yes | seam::No, seam::No})
            != seam::Yes) {
            refuse(false, {});
            return;
        }
        loaded_ = true;
        loaded_jobno_ = Edit_jobno->text();
        if (reads_item_lines())
            Timer_descr->start();
        // A new waybill has no stored row, which is expressed by three values together: the flag,
        // version 0 and an empty station. save_station and the delete depend on them.
        new_waybill_ = true;
        row_version_ = 0;
        stored_station_.clear();
        dbedit_refno->setFocus(Qt::OtherFocusReason);
        dbedit_refno->selectAll();
        return;
    default:
        refuse(true, checka::refusal_text(verdict));
        return;
    }
}

// The six fees are normalised before total_of reads the form, so the total is made from the
// amounts the user sees. It runs when the freight is left and after a price has come in, because
// the save sends the total shown and does not compute it again.
void Tc_import_inter_checkdialog1::recompute_total()
{
    for (tnumberEdit* e : {edit_charge, edit_pro_charge, edit_cust_charge, edit_oth_charge, edit_ins, edit_other})
        normalise(e);
    edit_total_charge->set_value(checka::total_of(entry()));
}

void Tc_import_inter_checkdialog1::normalise(tnumberEdit* e)
{
    e->set_value(value_of(e));
}

void Tc_import_inter_checkdialog1::warn_at(const checka::Refusal& refusal)
{
    seam::warning(this, refusal.message);
    focus_control(refusal.control, true);
}

// Takes a name because the checka rules know the controls by object name alone. A combo box is not
// a line edit, so the text of its inner editor is selected instead. An unknown name does nothing.
void Tc_import_inter_checkdialog1::focus_control(const QString& name, bool select)
{
    auto* w = findChild<QWidget*>(name);
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (!select)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

// --- Saving -----------------------------------------------------------------------

bool Tc_import_inter_checkdialog1::refuse_overflowing_amount()
{
    // Looks at visible edits that hold text, so an empty amount passes and a field hidden by a
    // derived dialog cannot block a save with an error nobody sees. It must run before normalise,
    // which would turn text without a value into zero and hide the mistake. The first bad edit
    // gets the focus and ends the search.
    for (tnumberEdit* e : findChildren<tnumberEdit*>()) {
        const std::optional<Decimal> v = e->value();
        if (e->isVisible() && !e->text().trimmed().isEmpty() && (!v || v->is_overflow())) {
            seam::warning(this, QStringLiteral("數值超出範圍！！！"));
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
            return true;
        }
    }
    return false;
}

// Runs the steps of a save in a fixed order: overflow test, rescaling, checks, price, waybill,
// item lines. The first failure ends it with false and the form keeps what was typed. True tells
// the caller that the form may be emptied or the window closed.
bool Tc_import_inter_checkdialog1::check_and_save()
{
    if (refuse_overflowing_amount())
        return false;
    for (tnumberEdit* e : {edit_weig, Edit_actual, edit_cc})
        normalise(e);
    if (const auto refusal = checka::save_refusal(entry(), check_mode_, CheckBox_F11->isChecked())) {
        warn_at(*refusal);
        return false;
    }
    if (!price_before_save())
        return false;
    // The new version is read back below from this class's own saver. A derived class whose
    // store_entry uses another saver must therefore replace this method too, as the international
    // dialog does.
    const int answer = store_entry(entry());
    if (answer != Timport_inter_checkd::saved)
        seam::warning(this, text_not_saved);
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    if (answer != Timport_inter_checkd::saved)
        return false;
    // The waybill is stored: a second save (after a refused line was
    // mended) changes it at its new version.
    row_version_ = saver_->row_version;
    new_waybill_ = false;
    // Lines the server refused keep the waybill on the screen with them.
    return save_item_lines() == 1;
}

// Stores what is on the screen without the checks and the price of check_and_save. The raw answer
// goes back to the caller, who has to compare it with saved.
int Tc_import_inter_checkdialog1::store_and_save()
{
    return store_entry(entry());
}

// Copies the entry into a saver kept for the dialog's life and runs it. The user, the network, the
// station and the row version do not come from the entry but from the login and from the last
// read. The answer is a code of Timport_inter_checkd, where saved means success.
int Tc_import_inter_checkdialog1::store_entry(const CheckAEntry& e)
{
    if (!saver_)
        saver_ = std::make_unique<Timport_inter_checkd>();
    const LoginValues& who = login();
    Timport_inter_checkd& s = *saver_;
    s.jobno = e.jobno.trimmed();
    s.mani_id.clear();
    s.bagno = who.login_network;
    s.loc_code = save_station();
    s.operator_ = who.login_userid;
    s.datem = QDateTime(e.datem_date, e.datem_time);
    s.cc = e.cc;
    s.clno = e.clno;
    s.shipp = e.shipp;
    s.sdname = e.sdname;
    s.sdtel = e.sdtel;
    s.sdaddr1.clear();
    s.ctrno = e.ctrno;
    s.deli_code = e.deli_code;
    s.deli_name = e.deli_name;
    s.dest = e.dest;
    s.enaddr2 = e.enaddr2;
    s.weig = e.weig;
    s.actual = e.actual;
    s.charge = e.charge;
    s.cur = e.cur;
    s.product = e.product;
    s.cc_charge = e.cc_charge;
    s.insurance = e.insurance;
    s.cod_charge = e.cod_charge;
    s.otherfee = e.otherfee;
    s.iskm = false;
    // recountry carries the login's user id; the country typed on the form goes out in recountry1.
    s.recountry = who.login_userid;
    s.consin = e.consin;
    s.unifyno = e.unifyno;
    s.cnaddr = e.cnaddr;
    s.consinee = e.consinee;
    s.tel = e.tel;
    s.hub = e.hub;
    s.custno = e.custno;
    s.shipp1 = e.shipp1;
    s.remark = e.remark;
    s.pcs = checka::pieces_of(e.pcs);
    s.forno = check_mode_ ? 1 : 0;
    s.date = QDateTime(e.date, QTime(0, 0));
    s.manino = e.manino;
    s.refno = e.refno;
    s.descr = e.descr;
    s.enconsin1 = e.enconsin1;
    s.enaddr3.clear();
    s.recity = e.recity;
    s.restate = e.restate;
    s.cost = e.cost;
    s.prodno = e.prodno;
    s.pro_charge = e.pro_charge;
    s.cust_charge = e.cust_charge;
    s.oth_charge = e.oth_charge;
    s.total_charge = e.total_charge;
    s.sdaddr2 = e.sdaddr2;
    s.enconsin2 = e.enconsin2;
    s.rezip = e.rezip;
    s.recountry1 = e.recountry1;
    s.n5 = e.n5;
    s.declare_value = e.declare_value;
    s.enaddr1 = e.enaddr1;
    // The version read with the waybill goes along, so a row that another workstation changed in
    // the meantime can be recognised.
    s.row_version = read_row_version();
    return s.save_checked_waybill(this);
}

// Chooses between the station stored with the waybill and the login's own. The flag is needed
// because an empty stored station can mean a new waybill as well as a stored row without one.
QString Tc_import_inter_checkdialog1::save_station() const
{
    return checka::save_station(stored_station_, login().login_station_code, new_waybill_);
}

// The form is emptied after full success only, so a refused save leaves the typed values in place
// to be mended.
void Tc_import_inter_checkdialog1::BitBtn_saveClick()
{
    if (!check_and_save())
        return;
    reset_form();
    Edit_jobno->clear();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// Goes on to the next waybill without a question: what was typed and not saved is dropped, whereas
// closing the window asks first.
void Tc_import_inter_checkdialog1::BitBtn_nextClick()
{
    Edit_jobno->clear();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    reset_form();
}

// Deletes the waybill whose number stands in the field. A number, the link, the user's group and
// the user's own Yes are tested in this order, and the first that is missing ends the method
// before a request is made. A group without the right gets no message.
void Tc_import_inter_checkdialog1::BitBtn_delClick()
{
    const QString jobno = Edit_jobno->text().trimmed();
    if (jobno.isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    ask_reconnect(this);
    if (!login().login_online)
        return;
    const LoginValues& who = login();
    if (!checka::may_delete(who.login_group))
        return;
    if (seam::message({this, seam::Icon::Information, seam::title_info, QStringLiteral("你真的要刪除此筆提單嗎？？？"),
                       seam::Yes | seam::No, seam::No})
        != seam::Yes)
        return;
    if (!deleter_)
        deleter_ = std::make_unique<Tmanifest_del>();
    deleter_->jobno = jobno;
    deleter_->operator_ = who.login_userid;
    deleter_->loc_code = who.login_station_code;
    deleter_->network = who.login_network;
    // The version read earlier lets the delete answer changed_elsewhere when the row has moved on
    // since. A waybill that is new here has no version and sends 0.
    deleter_->row_version = new_waybill_ ? 0 : row_version_;
    DbError error;
    switch (deleter_->delete_waybill(&error)) {
    case Tmanifest_del::deleted:
        seam::information(this, QStringLiteral("刪除成功！！！"));
        reset_form();
        Edit_jobno->clear();
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    case Tmanifest_del::no_such_waybill:
        seam::warning(this, QStringLiteral("此提單不存在！！！"));
        return;
    case Tmanifest_del::changed_elsewhere:
        seam::warning(this, QStringLiteral("此提單已被其他工作站修改，請重新讀取後再刪除！！！"));
        return;
    default:
        // A true from handle_db_error leaves the message to the caller; after a false nothing more
        // is said here.
        if (handle_db_error(this, error.text))
            seam::warning(this, QStringLiteral("無法刪除此提單！！！"));
        return;
    }
}

// Saves the consignee on the screen for the customer in dbedit_clno. The five fields are trimmed
// in the controls themselves, so the user sees what is stored. The phone is the one field that
// must be filled.
void Tc_import_inter_checkdialog1::BitBtn_consinClick()
{
    for (QLineEdit* e : {static_cast<QLineEdit*>(DBEdit_UNIFYNO), static_cast<QLineEdit*>(dbedit_consinee),
                         static_cast<QLineEdit*>(dbedit_tel), static_cast<QLineEdit*>(dbEdit_consin),
                         static_cast<QLineEdit*>(dbedit_cnaddr)})
        e->setText(e->text().trimmed());
    if (DBEdit_UNIFYNO->text().isEmpty()) {
        seam::warning(this, QStringLiteral("收件人電話不能為空！！！"));
        DBEdit_UNIFYNO->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The request is built in a local pointer and moved to the member after prepare_proc has
    // answered 1. A failed preparation therefore leaves consinsave_ null, and the next click tries
    // again.
    if (!consinsave_) {
        auto made = std::make_unique<Tyd_jobno_consinsave>();
        ServerLink* link = TDataModule1::server_link();
        if (!link || made->prepare_proc(*link) != QLatin1String("1"))
            return;
        consinsave_ = std::move(made);
    }
    Tyd_jobno_consinsave& c = *consinsave_;
    c.clno = dbedit_clno->text();
    c.consin = dbEdit_consin->text();
    c.unifyno = dbedit_tel->text();
    c.cnaddr = dbedit_cnaddr->text();
    c.consinee = dbedit_consinee->text();
    c.tel = DBEdit_UNIFYNO->text();
    // This button does not save the English name, the city or the state, so these fields are sent
    // empty even when the form holds values for them.
    c.enconsin1.clear();
    c.enaddr3.clear();
    c.recity.clear();
    c.restate.clear();
    c.operator_ = login().login_userid;
    const QString answer = c.save_consignee();
    if (answer == QLatin1String("1")) {
        seam::information(this, QStringLiteral("收件人資料保存成功！！！"));
        return;
    }
    if (handle_db_error(this, answer))
        seam::warning(this, QStringLiteral("無法保存收件人資料，請重新保存！！！"));
}

// --- Pricing ------------------------------------------------------------------------

bool Tc_import_inter_checkdialog1::ensure_quote()
{
    if (quote_)
        return true;
    auto made = std::make_unique<Tquote_quote>();
    ServerLink* link = TDataModule1::server_link();
    // A request that cannot be prepared is dropped without a word; the next
    // pricing tries a new one.
    if (!link || made->prepare_proc(*link) != QLatin1String("1"))
        return false;
    quote_ = std::move(made);
    return true;
}

// A refusal has already been told to the user at the field concerned when this returns false, so
// the callers simply stop.
bool Tc_import_inter_checkdialog1::freight_price_allowed()
{
    normalise(edit_weig);
    if (const auto refusal = checka::freight_price_refusal(entry())) {
        warn_at(*refusal);
        return false;
    }
    return true;
}

bool Tc_import_inter_checkdialog1::collect_price_allowed()
{
    if (const auto refusal = checka::collect_price_refusal(entry())) {
        warn_at(*refusal);
        return false;
    }
    normalise(edit_weig);
    if (value_of(edit_weig).sign() <= 0) {
        seam::warning(this, QStringLiteral("批價，重量能為0！！！"));
        focus_control(QStringLiteral("edit_weig"), true);
        return false;
    }
    return true;
}

// The focus moves on before the request starts. enter_rule returns false for the weight, so the
// event filter does not step a second time. If the price is not allowed, the focus stays where the
// refusal put it.
void Tc_import_inter_checkdialog1::price_freight()
{
    if (!freight_price_allowed())
        return;
    move_on();
    run_price(false);
}

// The collect counterpart of price_freight, with the same order of steps. Its caller,
// collect_customer_enter, returns false after it for the same reason: the focus has already been
// dealt with.
void Tc_import_inter_checkdialog1::price_collect()
{
    if (!collect_price_allowed())
        return;
    move_on();
    run_price(true);
}

// Asks for a price and, on answer 1, writes the freight, renews the total and notes the price in
// the memo. A collect price also sets the currency box. False means that the form still holds the
// old freight.
bool Tc_import_inter_checkdialog1::run_price(bool collect)
{
    if (!ensure_quote())
        return false;
    // Copied once before the request and used for the memo as well, so the memo holds the inputs
    // that were really priced, although the total and the currency on the form change afterwards.
    const CheckAEntry asked = entry();
    checka::fill_price_request(*quote_, asked, login().login_station_code, collect);
    QString price_type;
    common_param(QStringLiteral("QUOTE_CLNO_PP"), QString(), QString(), price_type);
    const QString answer = quote_->calc_charge(this, price_type.trimmed().toInt(), 1, true);
    if (answer == QLatin1String("1")) {
        edit_charge->set_value(quote_->charge.rescaled(2));
        // The total that the save sends is the one shown: it follows the price.
        recompute_total();
        if (collect)
            dbcombobox_cur->setEditText(quote_->cur);
        priced_.priced(checka::price_inputs(asked, login().login_station_code, collect), collect);
        return true;
    }
    // These four answers end the pricing without a message from this method. Other failures go
    // through the shared error handler.
    if (answer == QLatin1String("2") || answer == QLatin1String("3") || answer == QLatin1String("12")
        || answer == QLatin1String("14"))
        return false;
    if (handle_db_error(this, answer))
        seam::warning(this, text_not_priced);
    return false;
}

// True means that the save may go on: pricing is off or unavailable, the memo needs no new price,
// or a new one has arrived. isHidden is used because it speaks of the box itself, while isVisible
// would also be false whenever the whole window is not shown.
bool Tc_import_inter_checkdialog1::price_before_save()
{
    if (!CheckBox_F8->isChecked() || CheckBox_F8->isHidden() || !CheckBox_F8->isEnabled())
        return true;
    const checka::FreightPriceMemo::Need need =
        priced_.before_save(entry(), login().login_station_code, CheckBox_F12->isChecked());
    if (need == checka::FreightPriceMemo::Need::None)
        return true;
    const bool collect = need == checka::FreightPriceMemo::Need::Collect;
    if (!(collect ? collect_price_allowed() : freight_price_allowed()))
        return false;
    // Enter in the weight drops an unprepared request without a word; a save
    // that stops must say why.
    if (!ensure_quote()) {
        seam::warning(this, text_not_priced);
        focus_control(QStringLiteral("edit_charge"), true);
        return false;
    }
    if (run_price(collect))
        return true;
    focus_control(QStringLiteral("edit_charge"), true);
    return false;
}

// --- Field rules --------------------------------------------------------------------

void Tc_import_inter_checkdialog1::move_on()
{
    // A Tab key press is sent to the focused control, so leaving a field this way works like a
    // real Tab. If the focus is outside this window nothing is sent. The event passes through
    // eventFilter again, where Tab has no meaning and goes through. sendEvent is synchronous, so
    // the event may live on the stack.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
    }
}

// Returns whether the focus may step on. An empty code clears the name and stays. With the F5
// lookup off, a code passes as typed; with it on, a match replaces the typed code with the table's
// spelling and fills the name.
bool Tc_import_inter_checkdialog1::customer_enter()
{
    dbedit_clno->setText(dbedit_clno->text().trimmed());
    if (dbedit_clno->text().isEmpty()) {
        dbedit_shipp->clear();
        return false;
    }
    if (!CheckBox_F5->isChecked())
        return true;
    const auto found = checka::find_customer(*cache(QStringLiteral("cust")), dbedit_clno->text(), login().login_network);
    if (found) {
        dbedit_clno->setText(found->code);
        dbedit_shipp->setText(found->name);
        return true;
    }
    dbedit_shipp->clear();
    dbedit_clno->selectAll();
    // An unknown code still returns true, so the focus first steps on and comes back a quarter of
    // a second later. Passing this window as the context drops the call if the window is gone by
    // then.
    QTimer::singleShot(250, this, [this] {
        dbedit_clno->setFocus(Qt::OtherFocusReason);
        dbedit_clno->selectAll();
    });
    return true;
}

// An empty or unknown code clears the name, so no name of another customer stays beside it, and
// the focus is kept. For a customer that was found, the F12 box decides: when on, pricing starts
// and moves the focus itself, hence the false; when off, the normal step follows.
bool Tc_import_inter_checkdialog1::collect_customer_enter()
{
    Edit_sdaddr2->setText(Edit_sdaddr2->text().trimmed());
    if (Edit_sdaddr2->text().isEmpty()) {
        Edit_enconsin2->clear();
        Edit_sdaddr2->selectAll();
        return false;
    }
    const auto found = checka::find_customer(*cache(QStringLiteral("cust")), Edit_sdaddr2->text(), login().login_network);
    if (found) {
        Edit_sdaddr2->setText(found->code);
        Edit_enconsin2->setText(found->name);
        if (CheckBox_F12->isChecked()) {
            price_collect();
            return false;
        }
        return true;
    }
    Edit_enconsin2->clear();
    Edit_sdaddr2->selectAll();
    return false;
}

void Tc_import_inter_checkdialog1::courier_rule()
{
    const QString code = dbEdit_ctrno->text().trimmed().toUpper();
    dbEdit_ctrno->setText(code);
    if (code.isEmpty())
        return;
    RecordSet* sector = cache(QStringLiteral("sector"));
    // Without the cache the code stays as typed.
    if (!sector->is_active())
        return;
    const auto found = checka::find_courier(*sector, code);
    // With the table open, a code it does not hold is emptied. "a12" is first written back as
    // "A12" and stays only if the table knows it.
    dbEdit_ctrno->setText(found ? found->code : QString());
}

// Runs when the field is left, so an unknown code has to fetch the focus back. An empty code is
// allowed and clears the name with it. A match replaces what was typed with the table's own code.
void Tc_import_inter_checkdialog1::station_left()
{
    const QString code = dbEdit_custno->text().trimmed();
    if (code.isEmpty()) {
        dbedit_shipp1->clear();
        return;
    }
    if (const auto found = checka::find_station(*cache(QStringLiteral("stat")), code)) {
        dbEdit_custno->setText(found->code);
        dbedit_shipp1->setText(found->name);
        return;
    }
    dbedit_shipp1->clear();
    dbEdit_custno->setFocus(Qt::OtherFocusReason);
    dbEdit_custno->selectAll();
}

// Works like station_left. The name field is disabled for typing, so it must be cleared or filled
// here whenever the code changes, or the old name would be saved with the new code.
void Tc_import_inter_checkdialog1::destination_left()
{
    const QString code = dbedit_dest->text().trimmed();
    if (code.isEmpty()) {
        dbedit_enaddr2->clear();
        return;
    }
    if (const auto found = checka::find_destination(*cache(QStringLiteral("dest")), code)) {
        dbedit_dest->setText(found->code);
        dbedit_enaddr2->setText(found->name);
        return;
    }
    dbedit_enaddr2->clear();
    dbedit_dest->setFocus(Qt::OtherFocusReason);
    dbedit_dest->selectAll();
}

// The description is taken from the table only while it is empty, so text typed for this waybill
// survives. Picking from the product list, in contrast, replaces it. An empty code steps on and an
// unknown one keeps the focus.
bool Tc_import_inter_checkdialog1::product_code_enter()
{
    dbedit_prodno->setText(dbedit_prodno->text().trimmed());
    if (dbedit_prodno->text().isEmpty())
        return true;
    const auto found = checka::find_product(*cache(QStringLiteral("product")), dbedit_prodno->text());
    if (!found)
        return false;
    dbedit_prodno->setText(found->code);
    if (dbedit_descr->text().isEmpty())
        dbedit_descr->setText(found->name);
    return true;
}

// DOX fixes the description to DOCUMENT, and the focus is set here, so the result is false. For
// another kind a leftover DOCUMENT is removed, as after a change from DOX to SPX, while other
// descriptions stay.
bool Tc_import_inter_checkdialog1::product_kind_enter()
{
    if (dbcombobox_product->currentText().trimmed().toUpper() == QLatin1String("DOX")) {
        dbedit_descr->setText(QStringLiteral("DOCUMENT"));
        dbedit_descr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (dbedit_descr->text().trimmed().compare(QLatin1String("DOCUMENT"), Qt::CaseInsensitive) == 0)
        dbedit_descr->clear();
    return true;
}

// For DOX the product code and the description are skipped by Tab but can still be clicked. Other
// kinds bring both back into the Tab order.
void Tc_import_inter_checkdialog1::product_kind_changed()
{
    const bool documents = dbcombobox_product->currentText().trimmed().toUpper() == QLatin1String("DOX");
    for (QWidget* w : QList<QWidget*>{dbedit_prodno, dbedit_descr})
        w->setFocusPolicy(documents ? Qt::ClickFocus : Qt::StrongFocus);
}

// Looks the consignee up by phone. The focus steps on when there is no phone, when the F6 box is
// off, after answer 1, and after answer 2 while no waybill is loaded. Answer 2 with a loaded
// waybill opens the list for that phone, which then places the focus itself.
bool Tc_import_inter_checkdialog1::consignee_enter()
{
    DBEdit_UNIFYNO->setText(DBEdit_UNIFYNO->text().trimmed());
    const QString phone = DBEdit_UNIFYNO->text();
    if (phone.isEmpty() || !CheckBox_F6->isChecked())
        return true;
    if (!unifyno_) {
        unifyno_ = std::make_unique<Tgetunifyno>();
    }
    unifyno_->clno = dbedit_clno->text().trimmed();
    unifyno_->tel = phone;
    unifyno_->iskestnet = true;
    unifyno_->isclno = false;
    const QString answer = unifyno_->find_consignee();
    if (answer == QLatin1String("1")) {
        consignee_found(*unifyno_);
        return true;
    }
    if (answer == QLatin1String("2")) {
        if (loaded_) {
            open_consignee_list(phone);
            return false;
        }
        return true;
    }
    // The focus steps on before a message can appear, so it already stands in the next field when
    // the message closes. For that reason the result is false.
    move_on();
    if (handle_db_error(this, answer))
        seam::warning(this, QStringLiteral("無法獲取收件人資料！！！"));
    return false;
}

// Kept apart from the lookup so that a derived dialog can fill further fields. The phone is not
// written, since it is what the search started from.
void Tc_import_inter_checkdialog1::consignee_found(const Tgetunifyno& found)
{
    dbedit_consinee->setText(found.consinee);
    dbedit_tel->setText(found.unifyno);
    dbEdit_consin->setText(found.consin);
    dbedit_cnaddr->setText(found.cnaddr);
    dbedit_restate->setText(found.state);
}

// Runs at each change of the text, so half-typed text arrives too: "C" matches no item and is
// ignored, while "CC" is acted on. The match ignores case. Before a waybill is loaded the method
// does nothing.
void Tc_import_inter_checkdialog1::payment_changed()
{
    if (!loaded_ || dbcombobox_cc->findText(dbcombobox_cc->currentText().trimmed(), Qt::MatchFixedString) < 0)
        return;
    const checka::PaymentState s = checka::payment_changed(dbcombobox_cc->currentText(), company().company_collect_cur);
    dbcombobox_cur->setEnabled(s.collect_enabled);
    edit_cc->setEnabled(s.collect_enabled);
    // An absent value means that the control is left alone, which differs from a zero amount,
    // which is written.
    if (s.cur)
        dbcombobox_cur->setEditText(*s.cur);
    if (s.cc_charge)
        edit_cc->set_value(*s.cc_charge);
}

// The stricter rule for leaving the box: the text must match an item. Writing the upper-case text
// can itself trigger payment_changed, so this rule comes after it and has the last word. It starts
// from company_cur where the other uses company_collect_cur, and it can also clear the collect
// customer.
void Tc_import_inter_checkdialog1::payment_left()
{
    dbcombobox_cc->setEditText(dbcombobox_cc->currentText().trimmed().toUpper());
    if (!match_combo_item(dbcombobox_cc))
        return;
    const checka::PaymentState s = checka::payment_left(dbcombobox_cc->currentText(), company().company_cur,
                                                        login().login_network, CheckBox_F11->isChecked());
    dbcombobox_cur->setEnabled(s.collect_enabled);
    edit_cc->setEnabled(s.collect_enabled);
    if (s.cur)
        dbcombobox_cur->setEditText(*s.cur);
    if (s.cc_charge)
        edit_cc->set_value(*s.cc_charge);
    if (s.clear_collect_customer) {
        Edit_sdaddr2->clear();
        Edit_enconsin2->clear();
    }
    // The box is just being left, so the focus is already on its way elsewhere. The zero timer
    // waits until that move is over; set at once, the focus could be taken away again.
    if (s.focus_freight)
        QTimer::singleShot(0, this, [this] { edit_charge->setFocus(Qt::OtherFocusReason); });
}

// --- Lookups --------------------------------------------------------------------------

void Tc_import_inter_checkdialog1::open_customer_list(int caller_code)
{
    if (!loaded_)
        return;
    // The list gets this window and a code for the caller, 6 for the sending customer and 7 for
    // the collect customer. Nothing is copied back here: the method reads the dialog's chosen
    // property and then places the focus.
    FormArgs args;
    args.mode = caller_code;
    args.object = this;
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("o_clientdialog"), args));
    if (!dialog)
        return;
    seam::run_dialog(dialog);
    const bool chosen = dialog->property("chosen").toBool();
    dialog->deleteLater();
    if (caller_code == 7) {
        Edit_sdaddr2->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!chosen) {
        dbedit_clno->setFocus(Qt::OtherFocusReason);
        dbedit_clno->selectAll();
    } else if (!dbedit_clno->text().isEmpty()) {
        dbedit_shipp->setFocus(Qt::OtherFocusReason);
    } else {
        dbedit_clno->setFocus(Qt::OtherFocusReason);
    }
}

void Tc_import_inter_checkdialog1::open_station_list()
{
    // F4 also leads here through lookup_focused, without a click, so the button's state is tested.
    // set_mode_state disables it in check mode.
    if (!SpeedButton_custno->isEnabled())
        return;
    lookup_return::Choice choice;
    if (!pick_choice(choice, 1, this))
        return;
    dbedit_shipp1->setText(choice.name);
    dbEdit_custno->setText(choice.code);
    dbedit_dest->setFocus(Qt::OtherFocusReason);
}

// Cancelling leaves both fields unchanged. The focus returns to the code in either case, and
// leaving it then checks the chosen code like a typed one.
void Tc_import_inter_checkdialog1::open_destination_list()
{
    lookup_return::Choice choice;
    if (pick_choice(choice, 5, this)) {
        dbedit_enaddr2->setText(choice.name);
        dbedit_dest->setText(choice.code);
    }
    dbedit_dest->setFocus(Qt::OtherFocusReason);
}

void Tc_import_inter_checkdialog1::open_product_list()
{
    lookup_return::Choice choice;
    if (!pick_choice(choice, 11, this))
        return;
    dbedit_descr->setText(choice.name);
    dbedit_prodno->setText(choice.code);
    dbedit_descr->setFocus(Qt::OtherFocusReason);
}

void Tc_import_inter_checkdialog1::open_consignee_list(const QString& phone)
{
    if (!loaded_)
        return;
    // Code 7 writes the row into this window; with a phone the list is
    // asked to search the phone instead of the customer.
    FormArgs args;
    args.mode = 7;
    args.texts = {phone.isEmpty() ? dbedit_clno->text().trimmed() : phone};
    args.numbers = {0, phone.isEmpty() ? 0 : 1};
    args.object = this;
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("o_consindialog"), args));
    if (!dialog)
        return;
    seam::run_dialog(dialog);
    const bool chosen = dialog->property("chosen").toBool();
    dialog->deleteLater();
    // After a choice the phone field decides where to go on: if it is filled the address comes
    // next, and if it is empty the phone is asked for.
    if (!chosen) {
        DBEdit_UNIFYNO->setFocus(Qt::OtherFocusReason);
        DBEdit_UNIFYNO->selectAll();
    } else if (!DBEdit_UNIFYNO->text().trimmed().isEmpty()) {
        dbedit_cnaddr->setFocus(Qt::OtherFocusReason);
    } else {
        DBEdit_UNIFYNO->setFocus(Qt::OtherFocusReason);
    }
}

void Tc_import_inter_checkdialog1::lookup_focused()
{
    // The field with the focus decides which list opens. Fields without a list are passed over,
    // though shortcut still uses up the key.
    QWidget* focus = QApplication::focusWidget();
    if (focus == dbedit_clno)
        open_customer_list(6);
    else if (focus == Edit_sdaddr2)
        open_customer_list(7);
    else if (focus == dbEdit_custno)
        open_station_list();
    else if (focus == dbedit_dest)
        open_destination_list();
    else if (focus == dbedit_prodno)
        open_product_list();
    else if (focus == dbedit_consinee || focus == SpeedButton_consinee)
        open_consignee_list();
}

// --- Keys ------------------------------------------------------------------------------

bool Tc_import_inter_checkdialog1::enter_rule(QWidget* control)
{
    // True tells the event filter to step to the next field. False means that the rule keeps the
    // focus or has already moved it. Controls not named here simply step on.
    if (control == Edit_jobno)
        return !Edit_jobno->text().trimmed().isEmpty();
    if (control == dbedit_clno)
        return customer_enter();
    if (control == Edit_sdaddr2)
        return collect_customer_enter();
    if (control == dbEdit_ctrno || control == Edit_Sdname || control == Edit_Sdtel) {
        courier_rule();
        return true;
    }
    if (control == dbedit_prodno)
        return product_code_enter();
    if (control == dbcombobox_product || control == dbcombobox_product->lineEdit())
        return product_kind_enter();
    if (control == dbedit_consinee || control == Edit_consinee)
        return consignee_enter();
    if (control == edit_weig) {
        if (CheckBox_F8->isChecked() && CheckBox_F8->isVisible()) {
            price_freight();
            return false;
        }
        return true;
    }
    return true;
}

// True means that the key is used up. F2, F3, F4 and the box keys are taken even when they have
// nothing to do. F1 goes on to the focused control while no waybill is loaded. Delete goes on in
// check mode or without a waybill; otherwise it stands for the whole waybill, even with the focus
// in an edit.
bool Tc_import_inter_checkdialog1::shortcut(QKeyEvent* key)
{
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F1:
        if (loaded_)
            BitBtn_descrClick();
        return loaded_;
    case Qt::Key_F2:
        if (loaded_)
            BitBtn_saveClick();
        return true;
    case Qt::Key_F3:
        BitBtn_nextClick();
        return true;
    case Qt::Key_F4:
        lookup_focused();
        return true;
    case Qt::Key_F5: toggle(CheckBox_F5); return true;
    case Qt::Key_F6: toggle(CheckBox_F6); return true;
    case Qt::Key_F7: toggle(CheckBox_F7); return true;
    case Qt::Key_F8: toggle(CheckBox_F8); return true;
    case Qt::Key_F9: toggle(CheckBox_F9); return true;
    case Qt::Key_F11: toggle(CheckBox_F11); return true;
    case Qt::Key_F12: toggle(CheckBox_F12); return true;
    case Qt::Key_Delete:
        if (!check_mode_ && BitBtn_del->isEnabled() && loaded_) {
            BitBtn_delClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The order of the tests counts: shortcuts come first, then Enter in the item grid, then Up in a
// combo box, then Enter elsewhere. The grid must come before the general case, or Enter there
// would just step on. What none of them takes goes to the base.
bool Tc_import_inter_checkdialog1::eventFilter(QObject* watched, QEvent* event)
{
    if (QKeyEvent* key = previewed_key(this, watched, event)) {
        if (shortcut(key))
            return true;
        QWidget* control = QApplication::focusWidget();
        if (is_enter(key) && control == static_cast<QWidget*>(DBEh_descr)) {
            descr_grid_enter();
            return true;
        }
        // In these three combo boxes Up steps to the previous field and does not change the
        // selection. The parent is tested as well, because the focus can be on the box's inner
        // editor.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier && control
            && (control == dbcombobox_cc || control == dbcombobox_product || control == dbcombobox_cur
                || control->parentWidget() == dbcombobox_cc || control->parentWidget() == dbcombobox_product
                || control->parentWidget() == dbcombobox_cur)) {
            focusNextPrevChild(false);
            return true;
        }
        if (is_enter(key) && control) {
            // If the focus is on the inner editor of a combo box, the box itself is the field that
            // the rules know. Enter is used up whatever the rule answers, so it does not go on to
            // press a button.
            auto* combo = qobject_cast<QComboBox*>(control->parentWidget());
            QWidget* field = combo ? combo : control;
            if (enter_rule(field))
                move_on();
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}

// Asks whenever a waybill is loaded, without testing whether something was changed. Yes with a
// failed save ignores the event, which keeps the window open with what was typed. Any other answer
// than Yes closes it without saving.
void Tc_import_inter_checkdialog1::closeEvent(QCloseEvent* event)
{
    if (loaded_ && !closing_checked_) {
        const seam::Button answer = seam::message({this, seam::Icon::Warning, seam::title_warning,
                                                   QStringLiteral("是否要保存修改？"), seam::Yes | seam::No, seam::No});
        if (answer == seam::Yes && !check_and_save()) {
            event->ignore();
            return;
        }
        // Saved or let go: the window closes without asking again.
        closing_checked_ = true;
    }
    TdialogForm::closeEvent(event);
}

/*
 * Runs the customer editor, which adds a customer, changes the current row of the customer
 * window's list, or saves that row as a new customer by copy or conversion. The constructor builds
 * the boxes and starts a timer; Timer1Timer sets limits and values from the list and then sets
 * loaded_, without which a save does nothing. A save gathers the boxes with customer(), checks
 * them, needs the link, and goes to save_new (server procedure) or save_change (the list's row).
 * Handlers tidy numbers, time and payment cycle on leaving a box, and customer() applies the same
 * rules again.
 */
#include "o_addcust_newdlg.h"

#include "appclock.h"
#include "d_insertcust.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "formparts.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "datetimepicker_new.h"
#include "namedcontrol.h"
#include "o_custfrm.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <memory>

namespace {

// A right-aligned number box `width` characters wide for up to `digits`
// digits; blanks may stand anywhere (the digits are gathered on leaving).
tmaskEdit_new* number_box(QWidget* parent, const char* name, int width, int digits)
{
    auto* box = make_control<tmaskEdit_new>(parent, name);
    box->setMaxLength(width);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The pattern counts digits, not characters: for digits = 4 it becomes ^ *([0-9] *){0,4}$,
    // which takes "12 34" and an empty box but refuses "12345" and "12a". The length limit counts
    // the blanks too. The box is the validator's parent and frees it.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^ *([0-9] *){0,%1}$").arg(digits)), box));
    return box;
}

// A lookup box over a list whose text is the row's code; a code no row has
// may be typed too.
TDBLookupComboboxEh* lookup_box(QWidget* parent, const char* name, RecordSet* list, const QString& key)
{
    auto* box = make_control<TDBLookupComboboxEh>(parent, name);
    box->set_list_source(list);
    box->set_key_field(key);
    box->set_list_field(key);
    return box;
}

// Setting the key may leave the text different from the code when the list has no row for it. The
// text is then set directly, so the code is seen and customer() gives it back unchanged on a save.
void show_code(TDBLookupComboboxEh* box, const QString& code)
{
    box->set_key_value(code);
    if (box->currentText() != code)
        box->setEditText(code);
}

void set_number(tmaskEdit_new* box, const std::optional<Decimal>& value)
{
    set_mask_number(box, 0, value.value_or(Decimal::from_int(0)));
}

// The keypad flag is masked out, since keys of the numeric keypad carry it; Shift, Ctrl, Alt or
// Meta makes the key not plain.
bool plain(const QKeyEvent* key)
{
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain(key);
}

// The control a focused widget belongs to: the editor of a combo box stands
// for the box.
QWidget* control_of(QWidget* focus)
{
    if (focus)
        if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget()); combo && combo->lineEdit() == focus)
            return combo;
    return focus;
}

bool list_is_open(const QWidget* control)
{
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && combo->view() && combo->view()->isVisible();
}

}  // namespace

To_addcust_newdialog::To_addcust_newdialog(To_custForm* window, bool add_flag, int kind_, QWidget* parent)
    : Taddbasicdialog(parent), add_mode(add_flag), kind(kind_), window_(window)
{
    setObjectName(QStringLiteral("o_addcust_newdialog"));
    // The flag comes first; kind only tells the other cases apart. A conversion or copy opened
    // with add_flag false loads the row as a change does and turns into an add in Timer1Timer.
    if (add_flag)
        setWindowTitle(caption_add);
    else if (kind == kind_convert)
        setWindowTitle(caption_convert);
    else if (kind == kind_copy)
        setWindowTitle(caption_copy);
    else
        setWindowTitle(caption_change);

    TDataModule_m* lists = TDataModule_m::instance();
    ADOQuery_pickuparea = make_control<RecordSet>(this, "ADOQuery_pickuparea");

    auto* groups = new QHBoxLayout(Panel1);
    int row = 0;
    int column = 0;
    QGridLayout* grid = nullptr;
    const auto start_group = [&](QGroupBox*& group, const char* name, const QString& caption) {
        group = make_control<QGroupBox>(Panel1, name, caption);
        groups->addWidget(group, 0, Qt::AlignTop);
        grid = new QGridLayout(group);
        row = 0;
        column = 0;
    };
    // Two boxes a line, in the order the user fills them (the tab order).
    const auto place = [&](const QString& caption, QWidget* box) {
        // Label and box take a pair of grid columns: the first box stands at row 0, column 1, the
        // second at row 0, column 3, the third at row 1, column 1. An empty caption adds no label,
        // but its cell stays reserved.
        if (!caption.isEmpty())
            grid->addWidget(make_control<QLabel>(box->parentWidget(), "", caption), row, column * 2,
                            Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, column * 2 + 1);
        column = (column + 1) % 2;
        if (column == 0)
            ++row;
    };

    start_group(GroupBox1, "GroupBox1", QStringLiteral("業務部分"));
    place(QStringLiteral("客戶代號："), Edit_clno = make_control<TEdit_new>(GroupBox1, "Edit_clno"));
    place(QStringLiteral("簡    稱："), Edit_cname = make_control<TEdit_new>(GroupBox1, "Edit_cname"));
    edit_stat = lookup_box(GroupBox1, "edit_stat", lists ? &lists->ADOQuery_stat1 : nullptr, QStringLiteral("stano"));
    place(QStringLiteral("所屬站點："), edit_stat);
    place(QStringLiteral("中文全稱："), Edit_chname = make_control<TEdit_new>(GroupBox1, "Edit_chname"));
    place(QStringLiteral("英文名稱："), Edit_ENAME1 = make_control<TEdit_new>(GroupBox1, "Edit_ENAME1"));
    place(QStringLiteral("中文地址："), Edit_CADDR = make_control<TEdit_new>(GroupBox1, "Edit_CADDR"));
    edit_sector =
        lookup_box(GroupBox1, "edit_sector", lists ? &lists->ADOQuery_sector3 : nullptr, QStringLiteral("stano"));
    place(QStringLiteral("調派外務員："), edit_sector);
    datetime_ok = make_control<tmaskEdit_new>(GroupBox1, "datetime_ok");
    // Seven optional digits between dashes, with a blank as the empty character. text() drops such
    // blanks, so customer() reads this box and time_ok through displayText(), where each digit
    // keeps its position.
    datetime_ok->setInputMask(QStringLiteral("0-0-0-0-0-0-0; "));
    place(QStringLiteral("周叫件日："), datetime_ok);
    time_ok = make_control<tmaskEdit_new>(GroupBox1, "time_ok");
    time_ok->setInputMask(QStringLiteral("00:00; "));
    place(QStringLiteral("可收件時間："), time_ok);
    place(QStringLiteral("英文地址："), Edit_ENADDR1 = make_control<TEdit_new>(GroupBox1, "Edit_ENADDR1"));
    place(QStringLiteral("城    市："), Edit_city = make_control<TEdit_new>(GroupBox1, "Edit_city"));
    place(QStringLiteral("省  / 州："), Edit_state = make_control<TEdit_new>(GroupBox1, "Edit_state"));
    place(QStringLiteral("國    家："), Edit_country = make_control<TEdit_new>(GroupBox1, "Edit_country"));
    place(QStringLiteral("電    話："), Edit_phone = make_control<TEdit_new>(GroupBox1, "Edit_phone"));
    place(QStringLiteral("傳    真："), Edit_FAXNO = make_control<TEdit_new>(GroupBox1, "Edit_FAXNO"));
    place(QStringLiteral("郵    編："), Edit_POST_DIST = make_control<TEdit_new>(GroupBox1, "Edit_POST_DIST"));
    place(QStringLiteral("Email："), Edit_email = make_control<TEdit_new>(GroupBox1, "Edit_email"));
    place(QStringLiteral("業務部聯絡人："), Edit_CTC_SALE = make_control<TEdit_new>(GroupBox1, "Edit_CTC_SALE"));
    edit_account =
        lookup_box(GroupBox1, "edit_account", lists ? &lists->ADOQuery_sector33 : nullptr, QStringLiteral("stano"));
    place(QStringLiteral("業務代表："), edit_account);

    start_group(GroupBox2, "GroupBox2", QStringLiteral("財務部分"));
    place(QStringLiteral("發票抬頭："), Edit_INVTITLE = make_control<TEdit_new>(GroupBox2, "Edit_INVTITLE"));
    place(QStringLiteral("統一編號："), Edit_INVNO = make_control<TEdit_new>(GroupBox2, "Edit_INVNO"));
    place(QStringLiteral("發票地址："), Edit_INVADDR = make_control<TEdit_new>(GroupBox2, "Edit_INVADDR"));
    ComboBox_BILL_CYCLE = make_control<TCustCombo>(GroupBox2, "ComboBox_BILL_CYCLE");
    ComboBox_BILL_CYCLE->setEditable(true);
    ComboBox_BILL_CYCLE->setInsertPolicy(QComboBox::NoInsert);
    // Leaving the box decides what a typed text means.
    ComboBox_BILL_CYCLE->setCompleter(nullptr);
    ComboBox_BILL_CYCLE->addItems(custfile::bill_cycles);
    place(QStringLiteral("付款方式："), ComboBox_BILL_CYCLE);
    place(QStringLiteral("會計聯絡人："), Edit_CTC_ACC = make_control<TEdit_new>(GroupBox2, "Edit_CTC_ACC"));
    place(QStringLiteral("會計部電話："), Edit_ENADDR2 = make_control<TEdit_new>(GroupBox2, "Edit_ENADDR2"));
    place(QStringLiteral("付款期限："), Edit_PAYTERM = number_box(GroupBox2, "Edit_PAYTERM", 16, 4));
    place(QStringLiteral("收件報價檔號："), Edit_DISCNT = number_box(GroupBox2, "Edit_DISCNT", 16, 8));
    place(QStringLiteral("派件報價檔號："), Edit_discnt_out = number_box(GroupBox2, "Edit_discnt_out", 16, 8));
    CheckBox_QUOTYPE = make_control<QCheckBox>(GroupBox2, "CheckBox_QUOTYPE", QStringLiteral("啟用信用額度"));
    place(QString(), CheckBox_QUOTYPE);
    place(QString(), Edit_balance = number_box(GroupBox2, "Edit_balance", 13, 5));
    place(QStringLiteral("暫停日期："), DateTime_SUSP_DATE = make_control<tdateTimePicker_new>(GroupBox2, "DateTime_SUSP_DATE"));
    Combobox_pickuparea =
        lookup_box(GroupBox2, "Combobox_pickuparea", ADOQuery_pickuparea, QStringLiteral("pickupareano"));
    place(QStringLiteral("所屬調度區域："), Combobox_pickuparea);
    place(QStringLiteral("出帳日期："), Edit_PayDate = make_control<TEdit_new>(GroupBox2, "Edit_PayDate"));
    Edit_PayDate->setMaxLength(14);

    start_group(GroupBox3, "GroupBox3", QStringLiteral("其他部分"));
    place(QString(), CheckBox_isagent = make_control<QCheckBox>(GroupBox3, "CheckBox_isagent", QStringLiteral("代理或同行")));
    place(QString(), CheckBox_iscommon = make_control<QCheckBox>(GroupBox3, "CheckBox_iscommon", QStringLiteral("公共客戶")));
    place(QString(),
          CheckBox_isinvoice = make_control<QCheckBox>(GroupBox3, "CheckBox_isinvoice", QStringLiteral("是 否 開 發 票")));
    // Three check boxes leave the line half full; column and row are moved on by hand so that the
    // date box starts a new line.
    column = 0;
    ++row;
    place(QStringLiteral("簽約日期："), DateTime_AGREE_DATE = make_control<tdateTimePicker_new>(GroupBox3, "DateTime_AGREE_DATE"));
    place(QStringLiteral("備    注："), Edit_remark = make_control<TEdit_new>(GroupBox3, "Edit_remark"));

    // The payment term and the credit limit turn into 0 when left empty; the two quotation file
    // numbers may stay empty, hence their false.
    connect(Edit_PAYTERM, &tmaskEdit_new::exited, this, [this] { number_left(Edit_PAYTERM, true); });
    connect(Edit_balance, &tmaskEdit_new::exited, this, [this] { number_left(Edit_balance, true); });
    connect(Edit_DISCNT, &tmaskEdit_new::exited, this, [this] { number_left(Edit_DISCNT, false); });
    connect(Edit_discnt_out, &tmaskEdit_new::exited, this, [this] { number_left(Edit_discnt_out, false); });
    connect(time_ok, &tmaskEdit_new::exited, this, [this] { ready_time_left(); });
    connect(ComboBox_BILL_CYCLE, &TCustCombo::exited, this, [this] { bill_cycle_left(); });
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addcust_newdialog::BitBtn_saveClick);

    // The lists of the lookup boxes, from the caches when no form has them
    // open yet.
    if (lists) {
        if (!lists->ADOQuery_stat1.is_active())
            open_local_cache(&lists->ADOQuery_stat1, QStringLiteral("stat"));
        if (!lists->ADOQuery_sector3.is_active())
            open_local_cache(&lists->ADOQuery_sector3, QStringLiteral("sector"));
        // When opened here, this list holds just the rows of group 業務, so the box offers
        // salespeople and not couriers.
        if (!lists->ADOQuery_sector33.is_active())
            open_local_cache(&lists->ADOQuery_sector33, QStringLiteral("sector"), QStringLiteral("[group]='業務'"));
    }
    // Without the areas, an area code can still be typed.
    custfile::open_pickup_areas(ADOQuery_pickuparea, window ? window->ADOQuery_link : nullptr, nullptr);

    // The boxes are filled load_delay_ms later, from the event loop, and not here.
    Timer1 = make_timer(this, "Timer1", load_delay_ms);
    connect(Timer1, &QTimer::timeout, this, &To_addcust_newdialog::Timer1Timer);
    Timer1->start();
}

To_addcust_newdialog::~To_addcust_newdialog() = default;

void To_addcust_newdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    // Only a user of station type "2" may choose the station. For others the box shows a code they
    // cannot change, and refuse() leaves the focus where it is.
    edit_stat->setEnabled(login().login_station_type == QLatin1String("2"));
}

void To_addcust_newdialog::Timer1Timer()
{
    // Stopped before anything else, so the fill runs once; a second run would overwrite what the
    // user has typed.
    Timer1->stop();
    if (!window_)
        return;
    RecordSet* list = window_->ADOQuery;
    // The column sizes come with the list: a list that no search opened yet
    // is opened without rows.
    if (!list->is_active()) {
        // When the list cannot be opened the method ends before loaded_ is set, so a save stays
        // without effect and no half-filled customer can be written.
        DbError error;
        if (!custfile::open_list(list, window_->ADOQuery_link, window_->standard_file,
                                 custfile::columns_only_query(window_->standard_file), &error))
            return;
    }
    const QList<std::pair<QLineEdit*, const char*>> sized{
        {Edit_clno, "clno"},         {Edit_cname, "cname"},       {Edit_chname, "chname"},
        {Edit_ENAME1, "ename1"},     {Edit_CADDR, "caddr"},       {Edit_ENADDR1, "enaddr1"},
        {Edit_city, "city"},         {Edit_state, "state"},       {Edit_country, "country"},
        {Edit_phone, "phone"},       {Edit_FAXNO, "faxno"},       {Edit_POST_DIST, "post_dist"},
        {Edit_email, "email"},       {Edit_CTC_SALE, "ctc_sale"}, {Edit_INVTITLE, "invtitle"},
        {Edit_INVNO, "invno"},       {Edit_INVADDR, "invaddr"},   {Edit_CTC_ACC, "ctc_acc"},
        {Edit_ENADDR2, "enaddr2"},   {Edit_remark, "remark"},     {Edit_PayDate, "paydate"},
        {edit_stat->lineEdit(), "loc_code"}, {edit_sector->lineEdit(), "sector"},
        {edit_account->lineEdit(), "account"}, {Combobox_pickuparea->lineEdit(), "pickuparea"},
    };
    // A column that is missing or reports no size leaves the box's earlier limit, such as the 14
    // of Edit_PayDate.
    for (const auto& [box, field] : sized) {
        const int at = list->field_index(QLatin1String(field));
        if (at >= 0 && list->fields().at(at).size > 0)
            box->setMaxLength(list->fields().at(at).size);
    }

    if (add_mode) {
        // The station is set before clear_fields, which does not touch it, so the code shown also
        // stays for the next customer after a save.
        show_code(edit_stat, login().login_station_code);
        clear_fields();
        focus_field(Edit_clno);
    } else {
        const custfile::Customer c = custfile::current_customer(list);
        // Kept apart from Edit_clno, because a conversion lets the user type a new code while
        // save_new must still name the temporary row by its old one.
        row_code_ = c.clno;
        fill_from(c);
        Edit_clno->setEnabled(false);
        focus_field(Edit_cname);
        if (kind == kind_convert || kind == kind_copy) {
            // From here on the loaded row counts as a new customer: the save goes to save_new, the
            // code can be typed again, and Enter copies texts between boxes as in an add.
            add_mode = true;
            Edit_clno->setEnabled(true);
            focus_field(Edit_clno);
        }
    }
    loaded_ = true;
}

void To_addcust_newdialog::clear_fields()
{
    // Forgets the loaded time, or customer() could give a later entry the longer time text of an
    // earlier row.
    loaded_ready_.clear();
    const QList<QLineEdit*> emptied{Edit_clno,     datetime_ok,  Edit_PayDate, Edit_cname,     Edit_chname,
                                    Edit_ENAME1,   Edit_CADDR,   Edit_ENADDR1, Edit_city,      Edit_state,
                                    Edit_country,  Edit_phone,   Edit_FAXNO,   Edit_POST_DIST, Edit_email,
                                    Edit_CTC_SALE, Edit_INVTITLE, Edit_INVNO,  Edit_INVADDR,   Edit_CTC_ACC,
                                    Edit_ENADDR2,  Edit_remark,  Edit_DISCNT,  Edit_discnt_out};
    for (QLineEdit* box : emptied)
        box->clear();
    // Key and text are emptied separately, since a typed code that no row has lives in the text
    // alone.
    edit_sector->set_key_value(QVariant());
    edit_sector->setEditText(QString());
    edit_account->set_key_value(QVariant());
    edit_account->setEditText(QString());
    time_ok->setText(custfile::no_ready_time);
    ComboBox_BILL_CYCLE->setCurrentIndex(ComboBox_BILL_CYCLE->findText(custfile::default_bill_cycle));
    CheckBox_QUOTYPE->setChecked(false);
    CheckBox_iscommon->setChecked(false);
    set_number(Edit_PAYTERM, Decimal::from_int(0));
    set_number(Edit_balance, Decimal::from_int(0));
    const QDate today = app_now().date();
    DateTime_SUSP_DATE->setDateTime(custfile::default_susp_date(today));
    DateTime_AGREE_DATE->setDateTime(QDateTime(today, QTime(0, 0)));
}

void To_addcust_newdialog::fill_from(const custfile::Customer& c)
{
    Edit_clno->setText(c.clno);
    Edit_cname->setText(c.cname);
    show_code(edit_stat, c.loc_code);
    Edit_chname->setText(c.chname);
    Edit_ENAME1->setText(c.ename1);
    Edit_CADDR->setText(c.caddr);
    show_code(edit_sector, c.sector);
    datetime_ok->setText(c.dayofweek);
    // A stored time that is blank or only ":" shows as no_ready_time. The trimmed original is kept
    // in loaded_ready_, because the mask has room for just four digits and cuts a longer value.
    const QString ready = c.redytime.trimmed();
    loaded_ready_ = ready;
    time_ok->setText(ready.isEmpty() || ready == QLatin1String(":") ? custfile::no_ready_time : c.redytime);
    Edit_ENADDR1->setText(c.enaddr1);
    Edit_city->setText(c.city);
    Edit_state->setText(c.state);
    Edit_country->setText(c.country);
    Edit_phone->setText(c.phone);
    Edit_FAXNO->setText(c.faxno);
    Edit_POST_DIST->setText(c.post_dist);
    Edit_email->setText(c.email);
    Edit_CTC_SALE->setText(c.ctc_sale);
    show_code(edit_account, c.account);
    Edit_INVTITLE->setText(c.invtitle);
    Edit_INVNO->setText(c.invno);
    Edit_INVADDR->setText(c.invaddr);
    ComboBox_BILL_CYCLE->setEditText(c.bill_cycle);
    Edit_CTC_ACC->setText(c.ctc_acc);
    Edit_ENADDR2->setText(c.enaddr2);
    set_number(Edit_PAYTERM, c.payterm);
    set_number(Edit_DISCNT, c.discnt);
    set_number(Edit_discnt_out, c.discnt_out);
    CheckBox_QUOTYPE->setChecked(c.quotype);
    set_number(Edit_balance, c.balance);
    if (c.susp_date.isValid())
        DateTime_SUSP_DATE->setDateTime(c.susp_date);
    show_code(Combobox_pickuparea, c.pickuparea);
    Edit_PayDate->setText(c.paydate);
    CheckBox_isagent->setChecked(c.isagent);
    CheckBox_iscommon->setChecked(c.iscommon);
    CheckBox_isinvoice->setChecked(c.isinvoice);
    if (c.agree_date.isValid())
        DateTime_AGREE_DATE->setDateTime(c.agree_date);
    Edit_remark->setText(c.remark);
}

// Builds the record from the boxes without changing them, so a save can call it once for the
// checks and again for the write. The lookup boxes give their text, so a code without a row counts
// as well.
custfile::Customer To_addcust_newdialog::customer() const
{
    custfile::Customer c;
    c.clno = Edit_clno->text();
    c.cname = Edit_cname->text();
    c.chname = Edit_chname->text();
    c.ename1 = Edit_ENAME1->text();
    c.caddr = Edit_CADDR->text();
    c.enaddr1 = Edit_ENADDR1->text();
    c.sector = edit_sector->currentText();
    c.loc_code = edit_stat->currentText();
    c.city = Edit_city->text();
    c.state = Edit_state->text();
    c.country = Edit_country->text();
    c.email = Edit_email->text();
    c.post_dist = Edit_POST_DIST->text();
    c.phone = Edit_phone->text();
    c.faxno = Edit_FAXNO->text();
    c.account = edit_account->currentText();
    c.ctc_sale = Edit_CTC_SALE->text();
    c.invno = Edit_INVNO->text();
    c.invtitle = Edit_INVTITLE->text();
    c.invaddr = Edit_INVADDR->text();
    // What leaving the boxes does, for a save that came without leaving them.
    c.bill_cycle = custfile::bill_cycle(ComboBox_BILL_CYCLE->currentText());
    c.ctc_acc = Edit_CTC_ACC->text();
    c.enaddr2 = Edit_ENADDR2->text();
    c.dayofweek = custfile::weekly_days(datetime_ok->displayText());
    c.redytime = custfile::ready_time(time_ok->displayText());
    // Puts back a longer stored time that the mask could not show. With "10:30:00" loaded and
    // "10:30" read, 8 > 5 and the prefix matches, so "10:30:00" is saved; a typed "11:00" fails
    // the prefix test. That test is needed beside isModified(), because the setText in
    // ready_time_left clears the modified flag.
    if (!time_ok->isModified() && loaded_ready_.size() > c.redytime.size() && loaded_ready_.startsWith(c.redytime))
        c.redytime = loaded_ready_;
    c.paydate = Edit_PayDate->text();
    c.remark = Edit_remark->text();
    c.pickuparea = Combobox_pickuparea->currentText();
    c.payterm = custfile::box_number(Edit_PAYTERM->text()).value_or(Decimal::from_int(0));
    c.balance = custfile::box_number(Edit_balance->text()).value_or(Decimal::from_int(0));
    c.discnt = custfile::box_number(Edit_DISCNT->text());
    c.discnt_out = custfile::box_number(Edit_discnt_out->text());
    c.quotype = CheckBox_QUOTYPE->isChecked();
    c.isagent = CheckBox_isagent->isChecked();
    c.iscommon = CheckBox_iscommon->isChecked();
    c.isinvoice = CheckBox_isinvoice->isChecked();
    c.susp_date = DateTime_SUSP_DATE->dateTime();
    c.agree_date = DateTime_AGREE_DATE->dateTime();
    return c;
}

// Warns first and moves the focus after, so the focus is in the box once the message has gone. A
// disabled box cannot take the focus and is skipped; the result is false in every case.
bool To_addcust_newdialog::refuse(QWidget* box, const QString& text)
{
    seam::warning(this, text);
    if (box->isEnabled())
        focus_field(box);
    return false;
}

void To_addcust_newdialog::BitBtn_saveClick()
{
    if (!window_ || !loaded_)
        return;
    // The trimmed texts go back into the boxes before customer() reads them, so a code or name of
    // blanks alone is checked as empty, and the user sees what is saved.
    for (TEdit_new* box : {Edit_clno, Edit_cname, Edit_chname, Edit_ENAME1, Edit_CADDR, Edit_ENADDR1, Edit_city,
                           Edit_state, Edit_country, Edit_phone, Edit_FAXNO, Edit_POST_DIST, Edit_email,
                           Edit_CTC_SALE, Edit_INVTITLE, Edit_INVNO, Edit_INVADDR, Edit_CTC_ACC, Edit_ENADDR2,
                           Edit_remark})
        box->setText(box->text().trimmed());
    const custfile::Customer c = customer();
    // One refusal is given at a time; the user corrects that box and saves again. The checks come
    // before ask_reconnect, so incomplete input is refused without asking for the link.
    switch (custfile::check(c)) {
    case custfile::Refusal::no_code:
        return void(refuse(Edit_clno, custfile::text_no_code));
    case custfile::Refusal::no_name:
        return void(refuse(Edit_cname, custfile::text_no_name));
    case custfile::Refusal::no_station:
        return void(refuse(edit_stat, custfile::text_no_station));
    case custfile::Refusal::no_credit_limit:
        return void(refuse(Edit_balance, custfile::text_no_credit_limit));
    case custfile::Refusal::none:
        break;
    }
    ask_reconnect(this);
    if (!login().login_online)
        return;
    if (add_mode)
        save_new();
    else
        save_change();
}

void To_addcust_newdialog::save_new()
{
    const custfile::Customer c = customer();
    // A conversion is handled through the same base pointer, so the steps after this are shared;
    // it additionally carries the temporary row's code.
    std::unique_ptr<Tinsertcust> save;
    if (kind == kind_convert) {
        auto convert = std::make_unique<Tcust_convert>();
        convert->clno_temp = row_code_;
        save = std::move(convert);
    } else {
        save = std::make_unique<Tinsertcust>();
    }
    save->take(c, login().login_network, login().login_userid);
    DbError error;
    const std::optional<int> answer = save->run(&error);
    // No answer means the call itself failed, unlike the refusals below, which are answers.
    // handle_db_error says whether a message is still due here; the dialog stays open for another
    // try.
    if (!answer) {
        if (handle_db_error(this, error.text))
            seam::warning(this, custfile::text_save_failed);
        return;
    }
    if (*answer == Tinsertcust::code_taken)
        return void(refuse(Edit_clno, custfile::text_code_taken));
    if (*answer == Tinsertcust::no_such_station)
        return void(refuse(edit_stat, custfile::text_no_such_station));

    RecordSet* list = window_->ADOQuery;
    // The server has removed the temporary row already: the list follows.
    const auto drop_current_row = [list] {
        if (!list->is_active() || list->is_empty())
            return;
        // The guard must stand before remove() and lasts to the end of the lambda, as the delete
        // is meant for the list alone and not for the server.
        UnboundEdits in_memory(list);
        list->remove();
    };
    // The temporary row no longer exists, so nothing is left to convert: the row leaves the list
    // and the dialog ends with reject(), not accept().
    if (kind == kind_convert && *answer == Tcust_convert::temp_gone) {
        seam::warning(this, custfile::text_temp_gone);
        drop_current_row();
        reject();
        return;
    }
    switch (kind) {
    case kind_convert:
        drop_current_row();
        seam::warning(this, custfile::text_converted);
        accept();
        break;
    case kind_copy:
        seam::warning(this, custfile::text_copied);
        accept();
        break;
    default:
        clear_fields();
        focus_field(Edit_clno);
        break;
    }
}

void To_addcust_newdialog::save_change()
{
    DbError error;
    if (!custfile::write_change(window_->ADOQuery, customer(), login().login_userid, &error)) {
        // An unknown station is told apart from other errors because the user can correct it in
        // place; the rest go through handle_db_error and, where it leaves them, to a general
        // message. Each failure keeps the dialog open.
        if (custfile::is_no_such_station(error))
            refuse(edit_stat, custfile::text_no_such_station);
        else if (handle_db_error(this, error.text))
            show_db_failure(this, {}, error.text);
        return;
    }
    accept();
}

void To_addcust_newdialog::number_left(tmaskEdit_new* box, bool zero_when_empty)
{
    // For Edit_PAYTERM, "12 34" becomes 1234 and an empty box 0. An empty Edit_DISCNT has no value
    // and is cleared, which also removes stray blanks.
    std::optional<Decimal> value = custfile::box_number(box->text());
    if (!value && zero_when_empty)
        value = Decimal::from_int(0);
    if (value)
        set_mask_number(box, 0, *value);
    else
        box->clear();
}

void To_addcust_newdialog::ready_time_left()
{
    // The blanks of digits not typed are needed here: text() would drop them, so " 9:30" would
    // come as "9:30".
    time_ok->setText(custfile::ready_time(time_ok->displayText()));
}

void To_addcust_newdialog::bill_cycle_left()
{
    // Turns the typed text into a list entry: bill_cycle gives the text and findText its index. A
    // text not found gives -1, which leaves nothing selected.
    ComboBox_BILL_CYCLE->setCurrentIndex(
        ComboBox_BILL_CYCLE->findText(custfile::bill_cycle(ComboBox_BILL_CYCLE->currentText())));
}

// True means the key is used up. False lets it go on to the focused control, as with Alt held, a
// focus outside Panel1 or an open drop-down list, which needs Enter and Up itself.
bool To_addcust_newdialog::move_by_key(const QKeyEvent* key)
{
    if (key->modifiers() & Qt::AltModifier)
        return false;
    QWidget* control = control_of(QApplication::focusWidget());
    if (!control || !Panel1->isAncestorOf(control))
        return false;
    if (key->key() == Qt::Key_Up && plain(key)) {
        if (list_is_open(control))
            return false;
        focusNextPrevChild(false);
        return true;
    }
    if (!is_enter(key) || list_is_open(control))
        return false;
    // In an add, Enter copies the short name into the full name, replacing what stood there;
    // leaving the box by Tab or mouse does not. The address goes to the invoice address in the
    // same way below.
    if (add_mode && control == Edit_cname)
        Edit_chname->setText(Edit_cname->text());
    if (add_mode && control == Edit_CADDR)
        Edit_INVADDR->setText(Edit_CADDR->text());
    focusNextPrevChild(true);
    return true;
}

bool To_addcust_newdialog::FormShortCut(const QKeyEvent* key)
{
    return Taddbasicdialog::FormShortCut(key) || move_by_key(key);
}

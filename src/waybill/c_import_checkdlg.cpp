/*
 * Shows one waybill for checking: its number is typed, the row is read from the server into
 * ADOQuery, corrected in the fields and saved. The fields and the rules meet in an Entry, which
 * entry() collects and fill() shows. Keys and focus changes of the fields pass through eventFilter
 * to field_enter and field_exit, which look codes up in local caches or on the server.
 * loaded_jobno_ names the waybill that was read and is the number saved. The flags filling_ and
 * in_exit_ keep the window's own changes from setting off the rules meant for the user's.
 */
#include "c_import_checkdlg.h"

#include "appclock.h"
#include "company.h"
#include "d_getunifyno.h"
#include "d_insertmani.h"
#include "d_mani_quote.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "formparts.h"
#include "formregistry.h"
#include "combohelpers.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "manifest_queries.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QTimer>

using namespace domestic_check;

namespace {

// The same names serve the test for a registered form in FormShow and its creation in the pick
// methods, so they must match the registry.
const QString client_form = QStringLiteral("o_clientdialog");
const QString consignee_form = QStringLiteral("o_consindialog");

// Six integer digits and two decimals, blanks of the right alignment
// allowed; the collect amount has four.
QValidator* number_validator(QObject* parent, int digits)
{
    // With digits 6 the pattern takes "  12.5" and "123456.78" but not "1234567" or "-1". Each
    // part is optional, so an empty text passes too, and the readers of the field must cope with
    // it. The parent owns the validator.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^ *[0-9]{0,%1}(\\.[0-9]{0,2})? *$").arg(digits)), parent);
}

// Derived edits count as well. The combo, date and time boxes do not, so the code that needs them
// names them separately.
bool is_text_field(QObject* o)
{
    return qobject_cast<QLineEdit*>(o) != nullptr;
}

}  // namespace

// Returned by reference so that create_in_mode can set it. As a QPointer it turns null by itself
// once the window is destroyed.
QPointer<Tc_import_checkdialog>& Tc_import_checkdialog::current()
{
    static QPointer<Tc_import_checkdialog> form;
    return form;
}

// The newest window takes the place of an earlier one in current().
Tc_import_checkdialog* Tc_import_checkdialog::create_in_mode(bool check_mode)
{
    auto* form = new Tc_import_checkdialog(check_mode);
    current() = form;
    return form;
}

// build() must come first, because it creates the two boxes that are set after it. Without check
// mode both lookups start switched off.
Tc_import_checkdialog::Tc_import_checkdialog(bool check_mode, QWidget* parent)
    : TdialogForm(parent), check_mode_(check_mode)
{
    setObjectName(form_name);
    setWindowTitle(caption_check);
    build();
    CheckBox_client->setChecked(check_mode_);
    CheckBox_consin->setChecked(check_mode_);
}

Tc_import_checkdialog::~Tc_import_checkdialog() = default;

// The object names given here are more than labels: field() finds a refused field by its name, and
// the destination lookup names its targets the same way. The order of creation is Qt's default tab
// order, which Enter and Up follow through focusNextChild and focusPreviousChild, so moving a
// block changes the path through the form.
void Tc_import_checkdialog::build()
{
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    auto label = [&](const QString& caption, int row, int column) {
        auto* l = new QLabel(caption, Panel1);
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, column);
        return l;
    };
    auto edit = [&](const char* name, int row, int column, int span = 1) {
        auto* e = make_control<TEdit_new>(Panel1, name);
        grid->addWidget(e, row, column, 1, span);
        return static_cast<QLineEdit*>(e);
    };
    // Without a focus policy a click leaves the focus in the current field, so the field's exit
    // rule does not run before the list opens.
    auto dots = [&](const char* name, int row, int column) {
        auto* b = make_button(Panel1, name, QStringLiteral("..."));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(24);
        grid->addWidget(b, row, column);
        return b;
    };
    // The extra three characters are the point and two decimals: six digits give nine, as in
    // "123456.78".
    auto number = [&](const char* name, int row, int column, int digits) {
        auto* e = make_control<tmaskEdit_new>(Panel1, name);
        e->setAlignment(Qt::AlignRight);
        e->setValidator(number_validator(e, digits));
        e->setMaxLength(digits + 3);
        grid->addWidget(e, row, column);
        return static_cast<QLineEdit*>(e);
    };

    // The option boxes: toggled by their keys or a click, never tab stops.
    auto* boxes = new QHBoxLayout;
    CheckBox_client = make_control<QCheckBox>(Panel1, "CheckBox_client", QStringLiteral("(F5)調用客戶資料"));
    CheckBox_consin = make_control<QCheckBox>(Panel1, "CheckBox_consin", QStringLiteral("(F6)調用收件資料"));
    CheckBox_quote = make_control<QCheckBox>(Panel1, "CheckBox_quote", QStringLiteral("(F8)是否自動批價"));
    for (QCheckBox* box : {CheckBox_client, CheckBox_consin, CheckBox_quote}) {
        box->setFocusPolicy(Qt::NoFocus);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    grid->addLayout(boxes, 0, 0, 1, 8);

    int r = 1;
    label(QStringLiteral("(*)提單號碼"), r, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel1, "Edit_jobno");
    grid->addWidget(Edit_jobno, r, 1, 1, 2);
    label(QStringLiteral("提單日期"), r, 3);
    DBDateTimeEditEh1 = make_control<QDateEdit>(Panel1, "DBDateTimeEditEh1");
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    grid->addWidget(DBDateTimeEditEh1, r, 4, 1, 2);
    time1 = make_control<QTimeEdit>(Panel1, "time1");
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(time1, r, 6, 1, 2);

    ++r;
    Label_hub = label(QStringLiteral("(*)路  線"), r, 0);
    Label_hub->setObjectName(QStringLiteral("Label_hub"));
    ComboBox_hub = make_control<QComboBox>(Panel1, "ComboBox_hub");
    ComboBox_hub->setEditable(true);
    ComboBox_hub->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(ComboBox_hub, r, 1, 1, 2);
    label(QStringLiteral("(*)客戶代號"), r, 3);
    dbedit_clno = edit("dbedit_clno", r, 4);
    SpeedButton_clno = dots("SpeedButton_clno", r, 5);
    dbedit_shipp = edit("dbedit_shipp", r, 6, 2);

    ++r;
    auto* sender_name = label(QStringLiteral("寄件人"), r, 0);
    dbedit_sdname = edit("dbedit_sdname", r, 1);
    auto* sender_phone = label(QStringLiteral("寄件人電話"), r, 2);
    dbEdit_sdtel = edit("dbEdit_sdtel", r, 3);
    auto* sender_address = label(QStringLiteral("寄件地址"), r, 4);
    dbedit_sdaddr1 = edit("dbedit_sdaddr1", r, 5, 3);
    // The hidden sender fields are still filled by a read or a customer lookup, and entry() passes
    // their contents on to the save, so they cannot simply be dropped.
    for (QWidget* hidden : {static_cast<QWidget*>(sender_name), static_cast<QWidget*>(sender_phone),
                            static_cast<QWidget*>(sender_address), static_cast<QWidget*>(dbedit_sdname),
                            static_cast<QWidget*>(dbEdit_sdtel), static_cast<QWidget*>(dbedit_sdaddr1)})
        hidden->hide();

    ++r;
    label(QStringLiteral("收件人電話"), r, 0);
    DBEdit_UNIFYNO = edit("DBEdit_UNIFYNO", r, 1);
    SpeedButton_tel = dots("SpeedButton_tel", r, 2);
    label(QStringLiteral("收 件 人"), r, 3);
    dbedit_consinee = edit("dbedit_consinee", r, 4);
    label(QStringLiteral("簡稱/統編"), r, 5);
    dbedit_tel = edit("dbedit_tel", r, 6, 2);

    ++r;
    label(QStringLiteral("收件公司"), r, 0);
    dbEdit_consin = edit("dbEdit_consin", r, 1, 2);
    label(QStringLiteral("收件人地址"), r, 3);
    dbedit_cnaddr = edit("dbedit_cnaddr", r, 4, 4);

    ++r;
    label(QStringLiteral("收 件 員"), r, 0);
    dbEdit_ctrno = edit("dbEdit_ctrno", r, 1);
    label(QStringLiteral("寄件站點"), r, 3);
    dbEdit_custno = edit("dbEdit_custno", r, 4);
    dbedit_shipp1 = edit("dbedit_shipp1", r, 6, 2);
    // Disabled for the user only; fill() still writes these fields and entry() still reads them.
    dbEdit_custno->setEnabled(false);
    dbedit_shipp1->setEnabled(false);

    ++r;
    label(QStringLiteral("中轉站點"), r, 0);
    dbedit_deli_code = edit("dbedit_deli_code", r, 1);
    dbedit_deli_name = edit("dbedit_deli_name", r, 2, 2);
    for (QLineEdit* shown_only : {dbedit_deli_code, dbedit_deli_name}) {
        shown_only->setReadOnly(true);
        shown_only->setEnabled(false);
    }
    dbedit_ctrno1 = edit("dbedit_ctrno1", r, 4);
    dbedit_ctrno1->setEnabled(false);
    dbedit_ctrno1->hide();

    ++r;
    label(QStringLiteral("(*)目 的 地"), r, 0);
    dbedit_dest = edit("dbedit_dest", r, 1);
    SpeedButton_dest = dots("SpeedButton_dest", r, 2);
    dbedit_enaddr2 = edit("dbedit_enaddr2", r, 3, 2);
    dbedit_enaddr2->setEnabled(false);
    label(QStringLiteral("類    型"), r, 5);
    // A plain edit in spite of its name; its exit rule checks the typed value with is_product.
    dbcombobox_product = edit("dbcombobox_product", r, 6);

    ++r;
    label(QStringLiteral("件    數"), r, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel1, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight);
    // Digits only, at most 999. An empty field is allowed while typing and becomes 1 when it is
    // left.
    Edit_pcs->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *[0-9]{0,3} *$")),
                                                           Edit_pcs));
    Edit_pcs->setMaxLength(3);
    grid->addWidget(Edit_pcs, r, 1);
    label(QStringLiteral("實    量"), r, 3);
    Edit_actual = number("Edit_actual", r, 4, 6);
    label(QStringLiteral("材 積 重"), r, 5);
    edit_weig = number("edit_weig", r, 6, 6);

    ++r;
    label(QStringLiteral("付款方式"), r, 0);
    dbcombobox_cc = edit("dbcombobox_cc", r, 1);
    label(QStringLiteral("運    費"), r, 3);
    edit_charge = number("edit_charge", r, 4, 6);
    label(QStringLiteral("到 付 款"), r, 5);
    dbcombobox_cur = edit("dbcombobox_cur", r, 6);
    edit_cc = number("edit_cc", r, 7, 4);

    ++r;
    label(QStringLiteral("保 險 費"), r, 0);
    edit_ins = number("edit_ins", r, 1, 6);
    label(QStringLiteral("代 收 款"), r, 3);
    edit_cod = number("edit_cod", r, 4, 6);
    label(QStringLiteral("其它費用"), r, 5);
    edit_other = number("edit_other", r, 6, 6);

    ++r;
    label(QStringLiteral("備    注"), r, 0);
    dbedit_remark = edit("dbedit_remark", r, 1, 7);

    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉(ESC)"));
    add_button_row({BitBtn_save, BitBtn_close}, false);

    // Every field's Enter, Up, F4 and exit pass through eventFilter.
    for (QWidget* w : Panel1->findChildren<QWidget*>()) {
        // Runs after all fields exist, since a field added later would get no filter. Buttons and
        // check boxes are passed over.
        if (is_text_field(w) || w == ComboBox_hub || w == DBDateTimeEditEh1 || w == time1)
            w->installEventFilter(this);
    }

    connect(BitBtn_save, &QPushButton::clicked, this, [this] { check_and_save(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { close_window(this); });
    connect(SpeedButton_clno, &QPushButton::clicked, this, [this] { pick_customer(); });
    connect(SpeedButton_dest, &QPushButton::clicked, this, [this] { pick_destination(); });
    connect(SpeedButton_tel, &QPushButton::clicked, this,
            [this] { pick_consignee(3, dbedit_clno->text().trimmed()); });
    // textChanged also fires when the program sets the text, which is why payment_changed tests
    // filling_.
    connect(dbcombobox_cc, &QLineEdit::textChanged, this, [this] { payment_changed(); });
    connect(CheckBox_quote, &QCheckBox::toggled, this, [this] { paint_freight(); });
}

// Applies what depends on the login before the form is emptied and the focus is set. The route
// list is filled before reset_form, because reset_form carries the current route text over into
// the blank form.
void Tc_import_checkdialog::FormShow()
{
    TdialogForm::FormShow();
    const LoginValues& who = login();

    const bool route = route_shown(who.login_network);
    Label_hub->setVisible(route);
    ComboBox_hub->setVisible(route);
    dbEdit_ctrno->setEnabled(courier_enabled(who.login_network));
    // Where pricing is not offered the box is both hidden and unchecked, so the freight keeps its
    // normal colour and Enter in edit_weig just moves on.
    const bool pricing = pricing_box(who.login_network, who.login_station_type);
    CheckBox_quote->setVisible(pricing);
    CheckBox_quote->setChecked(pricing);
    paint_freight();

    if (TDataModule_m* local = TDataModule_m::instance()) {
        RecordSet* routes = &local->ADOQuery_hub16;
        fill_combo_from_table(ComboBox_hub, routes, true, QStringLiteral("hub"), QStringLiteral("hub"));
        // A combo filled from empty selects its first item; clearing index and text keeps the user
        // from accepting a route nobody chose.
        ComboBox_hub->setCurrentIndex(-1);
        ComboBox_hub->setEditText(QString());
    }
    // A list button works only if its form is registered for mode 3, the mode the button opens it
    // in.
    SpeedButton_clno->setEnabled(form_registry::has(client_form, 3));
    SpeedButton_tel->setEnabled(form_registry::has(consignee_form, 3));

    reset_form();
    for (QLineEdit* e : {dbedit_shipp, DBEdit_UNIFYNO, dbedit_consinee, dbEdit_consin, dbedit_cnaddr, dbedit_remark})
        e->setProperty(ime_name_property, who.ime_name);
    Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// --- The form's values --------------------------------------------------------------

Entry Tc_import_checkdialog::entry() const
{
    // A snapshot of the fields as typed, with no trimming or conversion. It must stay the mirror
    // of fill(): a member missing in one of them would be lost between reading and saving.
    Entry e;
    e.jobno = Edit_jobno->text();
    e.date = DBDateTimeEditEh1->date();
    e.time = time1->time();
    e.hub = ComboBox_hub->currentText();
    e.clno = dbedit_clno->text();
    e.shipp = dbedit_shipp->text();
    e.sdname = dbedit_sdname->text();
    e.sdtel = dbEdit_sdtel->text();
    e.sdaddr1 = dbedit_sdaddr1->text();
    // The names cross here: DBEdit_UNIFYNO holds the phone, and dbedit_tel below holds unifyno.
    // fill(), phone_enter and the column limits keep the same crossing.
    e.tel = DBEdit_UNIFYNO->text();
    e.consinee = dbedit_consinee->text();
    e.unifyno = dbedit_tel->text();
    e.consin = dbEdit_consin->text();
    e.cnaddr = dbedit_cnaddr->text();
    e.ctrno = dbEdit_ctrno->text();
    e.custno = dbEdit_custno->text();
    e.shipp1 = dbedit_shipp1->text();
    e.deli_code = dbedit_deli_code->text();
    e.deli_name = dbedit_deli_name->text();
    e.ctrno1 = dbedit_ctrno1->text();
    e.dest = dbedit_dest->text();
    e.enaddr2 = dbedit_enaddr2->text();
    e.product = dbcombobox_product->text();
    e.pcs = Edit_pcs->text();
    e.actual = Edit_actual->text();
    e.weig = edit_weig->text();
    e.cc = dbcombobox_cc->text();
    e.charge = edit_charge->text();
    e.cur = dbcombobox_cur->text();
    e.cc_charge = edit_cc->text();
    e.insurance = edit_ins->text();
    e.cod_charge = edit_cod->text();
    e.otherfee = edit_other->text();
    e.remark = dbedit_remark->text();
    return e;
}

void Tc_import_checkdialog::fill(const Entry& e)
{
    // While this is set, payment_changed ignores the new payment text, so the currency and the
    // collect amount appear as given in the entry. The enabled state is brought into line once at
    // the end.
    filling_ = true;
    Edit_jobno->setText(e.jobno);
    DBDateTimeEditEh1->setDate(e.date);
    time1->setTime(e.time);
    ComboBox_hub->setEditText(e.hub);
    dbedit_clno->setText(e.clno);
    dbedit_shipp->setText(e.shipp);
    dbedit_sdname->setText(e.sdname);
    dbEdit_sdtel->setText(e.sdtel);
    dbedit_sdaddr1->setText(e.sdaddr1);
    DBEdit_UNIFYNO->setText(e.tel);
    dbedit_consinee->setText(e.consinee);
    dbedit_tel->setText(e.unifyno);
    dbEdit_consin->setText(e.consin);
    dbedit_cnaddr->setText(e.cnaddr);
    dbEdit_ctrno->setText(e.ctrno);
    dbEdit_custno->setText(e.custno);
    dbedit_shipp1->setText(e.shipp1);
    dbedit_deli_code->setText(e.deli_code);
    dbedit_deli_name->setText(e.deli_name);
    dbedit_ctrno1->setText(e.ctrno1);
    dbedit_dest->setText(e.dest);
    dbedit_enaddr2->setText(e.enaddr2);
    dbcombobox_product->setText(e.product);
    dbcombobox_cc->setText(e.cc);
    dbcombobox_cur->setText(e.cur);
    dbedit_remark->setText(e.remark);
    const auto money = [](QLineEdit* edit, const QString& text) {
        // A text that is no amount is shown as zero, so these fields are never filled with
        // something unreadable.
        set_mask_number(edit, 2, amount(text).value_or(Decimal::from_int(0)));
    };
    money(Edit_actual, e.actual);
    money(edit_weig, e.weig);
    money(edit_charge, e.charge);
    money(edit_cc, e.cc_charge);
    money(edit_ins, e.insurance);
    money(edit_cod, e.cod_charge);
    money(edit_other, e.otherfee);
    // A missing or unreadable piece count becomes 1, the same default as in the exit rule.
    set_mask_number(Edit_pcs, 0, Decimal::from_int(pieces(e.pcs).value_or(1)));
    filling_ = false;
    apply_collect_state();
}

// Puts the form back to no waybill, with today's date and the usual defaults. Used at show, after
// a save and when a number turns out not to be open for checking.
void Tc_import_checkdialog::reset_form()
{
    ADOQuery.close();
    // Emptied together with the query, so the next number typed is read afresh even if it is the
    // same one.
    loaded_jobno_.clear();
    Entry e;
    e.date = app_now().date();
    e.time = app_now().time();
    // The route is kept, so a run of waybills for one route needs it entered once.
    e.hub = ComboBox_hub->currentText();
    e.cc = QStringLiteral("PP");
    e.product = QStringLiteral("DOX");
    e.pcs = QStringLiteral("1");
    fill(e);
    Edit_jobno->clear();
}

// Only enables or disables. Values are changed in payment_changed, so showing a read waybill does
// not alter its amounts.
void Tc_import_checkdialog::apply_collect_state()
{
    const bool collect = is_collect(dbcombobox_cc->text());
    dbcombobox_cur->setEnabled(collect);
    edit_cc->setEnabled(collect);
}

// Runs on each change of the text, not on leaving the field, so a half-typed code that is_collect
// does not accept already zeroes the collect amount.
void Tc_import_checkdialog::payment_changed()
{
    if (filling_)
        return;
    apply_collect_state();
    if (is_collect(dbcombobox_cc->text())) {
        // The company's collect currency is proposed only for a loaded waybill; on a blank form
        // the field stays as it is.
        if (is_loaded())
            dbcombobox_cur->setText(company().company_collect_cur);
    } else {
        // The amount field is disabled at this point, so an old amount left in it could not be
        // removed by the user. It is zeroed with or without a loaded waybill; the currency is
        // cleared only with one.
        set_mask_number(edit_cc, 2, Decimal(0, 2));
        if (is_loaded())
            dbcombobox_cur->clear();
    }
}

void Tc_import_checkdialog::paint_freight()
{
    QPalette p = edit_charge->palette();
    // The normal colour is taken from the window's palette, since the edit's own may still be the
    // red set by an earlier call.
    p.setColor(QPalette::Text, CheckBox_quote->isChecked() ? QColor(Qt::red) : palette().color(QPalette::Text));
    edit_charge->setPalette(p);
}

// --- Keys and focus ---------------------------------------------------------------

QWidget* Tc_import_checkdialog::field(const QString& name) const
{
    // Null for an unknown name; warn_and_focus tests for that.
    return findChild<QWidget*>(name);
}

// Does nothing if a rule has already moved the focus; otherwise one Enter could skip a field.
void Tc_import_checkdialog::move_on(QWidget* from)
{
    if (from && from->hasFocus())
        focusNextChild();
}

// Brings the user back to a field whose value was refused and selects its text, so typing replaces
// it.
void Tc_import_checkdialog::keep_focus(QWidget* w)
{
    // The call may be put off, and the field could be gone by then; the pointer turns null in that
    // case.
    QPointer<QWidget> target = w;
    const auto back = [this, target] {
        if (!target)
            return;
        // The field the focus is taken from is not left by the user: its
        // exit rule does not run (two refused fields would otherwise take
        // the focus from each other for ever).
        const bool was_in_exit = in_exit_;
        // The former value is put back rather than false, so a call made inside a running exit
        // rule leaves that rule's guard set.
        in_exit_ = true;
        target->setFocus(Qt::OtherFocusReason);
        in_exit_ = was_in_exit;
        if (auto* e = qobject_cast<QLineEdit*>(target.data()))
            e->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(target.data()); c && c->lineEdit())
            c->lineEdit()->selectAll();
    };
    // A field that is just losing the focus cannot hold it, because Qt is still moving it to the
    // next one. The zero timer waits until that move is done; with this window as its context the
    // call is dropped if the window is destroyed first.
    if (w->hasFocus())
        back();
    else
        QTimer::singleShot(0, this, back);
}

void Tc_import_checkdialog::warn_and_focus(const Refusal& refusal)
{
    // The message comes before the focus change, so closing the box does not take the focus away
    // from the refused field again.
    seam::warning(this, refusal.message);
    if (QWidget* w = field(refusal.field))
        keep_focus(w);
}

// Serves keys that reach the window and also those eventFilter passes in from a field, so both
// ways behave alike.
void Tc_import_checkdialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        CheckBox_client->toggle();
        return;
    case Qt::Key_F6:
        CheckBox_consin->toggle();
        return;
    case Qt::Key_F8:
        // The box is hidden for logins without pricing, and then the key must not switch it on
        // unseen.
        if (CheckBox_quote->isVisible() && CheckBox_quote->isEnabled())
            CheckBox_quote->toggle();
        return;
    case Qt::Key_F2:
        // Without a loaded waybill F2 is swallowed quietly, while a click on the save button still
        // goes through the checks and their messages.
        if (is_loaded())
            BitBtn_save->click();
        return;
    default:
        TdialogForm::keyPressEvent(event);
    }
}

bool Tc_import_checkdialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return TdialogForm::eventFilter(watched, event);

    // Leaving a field runs its rule whether the user went on by Tab, Enter or mouse.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a list taking the focus is no exit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            field_exit(w);
        // The event goes on to the widget, which needs it for its own handling of the lost focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return TdialogForm::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier and is handled like the main one; keys with
    // Shift, Ctrl or Alt are left to the widget.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F8:
        // Returning true after the direct call keeps the key from also travelling up to the
        // window, where a box would be toggled a second time and so end unchanged.
        keyPressEvent(key);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // field_enter answers true when it has dealt with the focus. The key is consumed either
        // way, so it sets off nothing else in the window.
        if (!field_enter(w))
            move_on(w);
        return true;
    case Qt::Key_Up:
        // The route, date and time boxes keep Up for changing their value.
        if (is_text_field(watched)) {
            focusPreviousChild();
            return true;
        }
        return false;
    case Qt::Key_F4:
        // Three fields have a pick list; in the others F4 keeps its usual effect, such as opening
        // the route list.
        if (w == dbedit_clno) {
            pick_customer();
            return true;
        }
        if (w == dbedit_dest) {
            pick_destination();
            return true;
        }
        if (w == DBEdit_UNIFYNO) {
            pick_consignee(3, dbedit_clno->text().trimmed());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// True when the field's Enter rule decided the focus itself.
bool Tc_import_checkdialog::field_enter(QWidget* w)
{
    // The rules called below move on by themselves after success and hold the focus after a
    // refusal, so they report true in both cases.
    if (w == Edit_jobno) {
        // An empty number stays; a number moves on, and leaving reads it.
        return Edit_jobno->text().trimmed().isEmpty();
    }
    if (w == dbedit_clno) {
        customer_enter();
        return true;
    }
    if (w == dbEdit_ctrno) {
        courier_enter();
        return true;
    }
    if (w == DBEdit_UNIFYNO) {
        phone_enter();
        return true;
    }
    // Both tests are needed: pricing replaces the freight, so it runs only where the box is
    // offered and switched on.
    if (w == edit_weig && CheckBox_quote->isChecked() && CheckBox_quote->isVisible()) {
        price_waybill();
        return true;
    }
    return false;
}

void Tc_import_checkdialog::field_exit(QWidget* w)
{
    // A rule may show a message or move the focus, and that makes further fields lose it. Their
    // exits are dropped while a rule is running.
    if (in_exit_)
        return;
    // Each branch has to reach the reset at the end; a return in between would leave the flag set
    // and silence all later exit rules.
    in_exit_ = true;
    if (w == Edit_jobno) {
        load_waybill();
    } else if (w == dbedit_dest) {
        destination_exit();
    } else if (w == ComboBox_hub) {
        // The text must match an entry of the route list, or the user is brought back.
        if (!match_combo_item(ComboBox_hub))
            keep_focus(ComboBox_hub);
    } else if (w == dbcombobox_product) {
        // Tidied before the check, so " dox " is tested and kept as "DOX".
        dbcombobox_product->setText(dbcombobox_product->text().trimmed().toUpper());
        if (!is_product(dbcombobox_product->text()))
            keep_focus(dbcombobox_product);
    } else if (w == dbcombobox_cc) {
        dbcombobox_cc->setText(dbcombobox_cc->text().trimmed().toUpper());
        if (!is_payment(dbcombobox_cc->text()))
            keep_focus(dbcombobox_cc);
    } else if (w == dbcombobox_cur) {
        // The currency is only tidied; no list is checked here.
        dbcombobox_cur->setText(dbcombobox_cur->text().trimmed().toUpper());
    } else if (w == Edit_pcs) {
        set_mask_number(Edit_pcs, 0, Decimal::from_int(pieces(Edit_pcs->text()).value_or(1)));
    } else if (auto* e = qobject_cast<QLineEdit*>(w);
               e && (e == Edit_actual || e == edit_weig || e == edit_charge || e == edit_cc || e == edit_ins
                     || e == edit_cod || e == edit_other)) {
        normalise_number(e);
    }
    in_exit_ = false;
}

// A text that amount() cannot read stays as typed, so the user can correct it.
void Tc_import_checkdialog::normalise_number(QLineEdit* e)
{
    // Right-aligned with two decimals, the width of the edit.
    if (const std::optional<Decimal> value = amount(e->text()))
        set_mask_number(e, 2, *value);
}

// --- Loading a waybill ----------------------------------------------------------

void Tc_import_checkdialog::load_waybill()
{
    // Tells an empty number from a wrong one. The user may leave an empty field, for instance to
    // close the window, but is held at a number that fails validation.
    const bool typed = !Edit_jobno->text().trimmed().isEmpty();
    if (!Edit_jobno->validate_jobno()) {
        if (typed)
            keep_focus(Edit_jobno);
        return;
    }
    // Read after the validation, so the rest of the method works with the text as validate_jobno
    // left it.
    const QString jobno = Edit_jobno->text();
    // Leaving the number of the waybill being edited does not read it again
    // over the edits.
    if (is_loaded() && jobno.compare(loaded_jobno_, Qt::CaseInsensitive) == 0)
        return;

    // A missing server link and a failed read are treated alike: the user stays at the number, and
    // a waybill already loaded remains.
    ServerLink* link = TDataModule1::server_link();
    if (!link || !manifest_query::read_waybill(this, &ADOQuery, link->database(), jobno)) {
        // The read left the form as it was: its number shows what is loaded.
        if (is_loaded())
            Edit_jobno->setText(loaded_jobno_);
        keep_focus(Edit_jobno);
        return;
    }
    const LoadOutcome outcome = load_outcome(ADOQuery);
    if (outcome != LoadOutcome::loaded) {
        // The read succeeded, so ADOQuery no longer holds the former waybill, and its values must
        // not stay in the form. The outcome was taken before this call because reset_form closes
        // the query.
        reset_form();
        seam::warning(this, outcome == LoadOutcome::missing ? QStringLiteral("此提單不存在！！！")
                                                            : QStringLiteral("此提單已檢核！！！"));
        Edit_jobno->clear();
        keep_focus(Edit_jobno);
        return;
    }

    loaded_jobno_ = jobno;
    // Column sizes are known only once a query has been opened, so the limits wait for the first
    // loaded waybill. They are set once for the life of the window.
    if (!limits_set_) {
        limits_set_ = true;
        const std::pair<QLineEdit*, const char*> limits[] = {
            {ComboBox_hub->lineEdit(), "hub"}, {dbcombobox_cc, "cc"},         {dbedit_clno, "clno"},
            {dbedit_shipp, "shipp"},           {dbedit_sdname, "sdname"},     {dbEdit_sdtel, "sdtel"},
            {dbedit_sdaddr1, "sdaddr1"},       {DBEdit_UNIFYNO, "tel"},       {dbedit_consinee, "consinee"},
            {dbedit_tel, "unifyno"},           {dbedit_cnaddr, "cnaddr"},     {dbEdit_consin, "consin"},
            {dbEdit_custno, "custno"},         {dbedit_shipp1, "shipp1"},     {dbEdit_ctrno, "ctrno"},
            {dbedit_deli_code, "tran_code"},   {dbedit_deli_name, "tran_name"}, {dbedit_ctrno1, "ctrno1"},
            {dbedit_dest, "dest"},             {dbedit_enaddr2, "enaddr2"},   {dbcombobox_product, "product"},
            {dbedit_remark, "remark"},         {dbcombobox_cur, "cur"},
        };
        for (const auto& [edit, column] : limits)
            limit_to_column(edit, &ADOQuery, QString::fromLatin1(column));
    }
    Entry e = entry_of_row(ADOQuery, ComboBox_hub->currentText());
    // The validated number replaces the one from the row, so the form and loaded_jobno_ agree and
    // leaving the field does not read the waybill again.
    e.jobno = jobno;
    fill(e);
    // Each loaded waybill sets this box anew, overriding what the user chose with F6 before.
    CheckBox_consin->setChecked(consignee_lookup_after_read(ADOQuery));
}

// --- Field rules --------------------------------------------------------------------

bool Tc_import_checkdialog::load_cache(RecordSet& cache, const QString& name)
{
    // A cache is opened at its first use and then kept for the life of the window. After a failure
    // the next use tries again.
    if (cache.is_active())
        return true;
    return open_local_cache(&cache, name);
}

namespace {

// The first row whose field equals the code without regard to case; -1.
int find_code(const RecordSet& rows, const QString& field, const QString& code)
{
    // A cache that could not be opened gives the same answer as an unknown code.
    if (!rows.is_active())
        return -1;
    for (int i = 0; i < rows.record_count(); ++i)
        if (rows.value(i, field).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

// Runs on Enter only; leaving the field in another way looks nothing up.
void Tc_import_checkdialog::customer_enter()
{
    const QString code = dbedit_clno->text().trimmed();
    dbedit_clno->setText(code);
    if (code.isEmpty()) {
        dbedit_shipp->clear();
        keep_focus(dbedit_clno);
        return;
    }
    // With the box off, any code that is not empty is accepted and the name stays as typed.
    if (!CheckBox_client->isChecked()) {
        move_on(dbedit_clno);
        return;
    }
    // The result need not be tested: without the cache no row is found, and the code is held as
    // unknown.
    load_cache(cust_, QStringLiteral("cust"));
    const int row = find_code(cust_, QStringLiteral("clno"), code);
    if (row < 0) {
        dbedit_shipp->clear();
        keep_focus(dbedit_clno);
        return;
    }
    const auto text = [&](const char* f) { return cust_.value(row, QString::fromLatin1(f)).toString(); };
    // The stored spelling replaces the typed one, so "ab1" becomes "AB1" if the table has it so.
    // The sender fields set below are hidden but are saved with the waybill.
    dbedit_clno->setText(text("clno"));
    dbedit_shipp->setText(customer_name_line(text("chname"), text("phone"), text("ctc_sale")));
    dbedit_sdname->setText(text("ctc_sale"));
    dbedit_sdaddr1->setText(text("caddr"));
    dbEdit_sdtel->setText(text("phone"));
    move_on(dbedit_clno);
}

void Tc_import_checkdialog::courier_enter()
{
    const QString code = dbEdit_ctrno->text().trimmed().toUpper();
    dbEdit_ctrno->setText(code);
    // The courier is optional, and unlike the customer's code it is let through unchecked when the
    // cache cannot be opened.
    if (code.isEmpty() || !load_cache(sector_, QStringLiteral("sector"))) {
        move_on(dbEdit_ctrno);
        return;
    }
    const int row = find_code(sector_, QStringLiteral("member"), code);
    if (row < 0) {
        keep_focus(dbEdit_ctrno);
        return;
    }
    dbEdit_ctrno->setText(sector_.value(row, QStringLiteral("member")).toString());
    move_on(dbEdit_ctrno);
}

// Works on leaving the field, so a destination set without pressing Enter is checked too.
void Tc_import_checkdialog::destination_exit()
{
    const QString code = dbedit_dest->text().trimmed();
    dbedit_dest->setText(code);
    load_cache(dest_, QStringLiteral("dest"));
    const int row = find_code(dest_, QStringLiteral("ename"), code);
    // The empty test is needed as well, because an empty code would match a row whose name is
    // blank. The old destination name is removed, so it cannot stand beside a refused code.
    if (code.isEmpty() || row < 0) {
        dbedit_enaddr2->clear();
        keep_focus(dbedit_dest);
        return;
    }
    dbedit_dest->setText(dest_.value(row, QStringLiteral("ename")).toString());
    dbedit_enaddr2->setText(dest_.value(row, QStringLiteral("cname")).toString());
}

void Tc_import_checkdialog::phone_enter()
{
    const QString phone = DBEdit_UNIFYNO->text().trimmed();
    DBEdit_UNIFYNO->setText(phone);
    // Without a phone or with the box off, the consignee is typed by hand.
    if (phone.isEmpty() || !CheckBox_consin->isChecked()) {
        move_on(DBEdit_UNIFYNO);
        return;
    }
    if (!ADOStored_getunifyno)
        ADOStored_getunifyno = std::make_unique<Tgetunifyno>();
    // The object is reused between calls, so all its inputs are set again each time.
    Tgetunifyno& lookup = *ADOStored_getunifyno;
    lookup.clno = dbedit_clno->text().trimmed();
    lookup.tel = phone;
    lookup.iskestnet = false;
    lookup.isclno = false;
    const QString answer = lookup.find_consignee();
    // Answer "1" fills the fields from the result, "2" opens the list with the phone as its key,
    // and anything else is a failure.
    if (answer == QLatin1String("1")) {
        dbedit_consinee->setText(lookup.consinee);
        dbedit_tel->setText(lookup.unifyno);
        dbEdit_consin->setText(lookup.consin);
        dbedit_cnaddr->setText(lookup.cnaddr);
        move_on(DBEdit_UNIFYNO);
        return;
    }
    if (answer != QLatin1String("2")) {
        if (Tlinkserver_status::classify_error(answer) == Tlinkserver_status::other_error)
            seam::error(this, QStringLiteral("調用收件人資料失敗！！！"));
        else
            Tlinkserver_status::report_failure(this, DbError::other(answer), QString());
        // After a failed lookup the focus still moves on, so the consignee can be entered by hand.
        move_on(DBEdit_UNIFYNO);
        return;
    }
    if (is_loaded())
        pick_consignee(5, phone);
}

void Tc_import_checkdialog::price_waybill()
{
    // Enter comes before the exit rule, so the weight is normalised here for entry() to read it in
    // its final form.
    normalise_number(edit_weig);
    const Entry e = entry();
    // Tested before the quote is called, so an incomplete waybill costs no call and the user is
    // led to the field at fault.
    if (const std::optional<Refusal> refused = pricing_refusal(e)) {
        warn_and_focus(*refused);
        return;
    }
    if (!adostored_mani_quote)
        adostored_mani_quote = std::make_unique<Tmani_quote>();
    Tmani_quote& quote = *adostored_mani_quote;
    fill_price(quote, e);
    switch (quote.price(this)) {
    case Tmani_quote::priced:
        // The quoted freight replaces any amount already in the field.
        set_mask_number(edit_charge, 2, quote.charge);
        move_on(edit_weig);
        return;
    // The next two outcomes lead to the field whose value has no price setup.
    case Tmani_quote::no_customer_price:
        warn_and_focus({QStringLiteral("批價，此客戶沒有設置批價！！！"), QStringLiteral("dbedit_clno")});
        return;
    case Tmani_quote::no_destination_area:
        warn_and_focus({QStringLiteral("批價，此目的地沒有設置批價區域！！！"), QStringLiteral("dbedit_dest")});
        return;
    // Other outcomes leave the freight and the focus as they are.
    default:
        return;
    }
}

// --- Pick lists ---------------------------------------------------------------------

void Tc_import_checkdialog::pick_customer()
{
    // The lists write into a waybill, so they open only when one is loaded.
    if (!is_loaded())
        return;
    FormArgs args;
    args.mode = 3;
    args.object = this;
    // Gives null if the registry returns nothing or a widget that is no dialog; then nothing
    // happens.
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(client_form, args));
    if (!dialog)
        return;
    seam::run_dialog(dialog);
    // Read before the dialog is released. A dialog that never set the property counts as not
    // chosen.
    const bool chosen = dialog->property("chosen").toBool();
    dialog->deleteLater();
    // Without a choice the user returns to the code. After one the focus goes to the name, unless
    // the code is still empty.
    if (!chosen)
        keep_focus(dbedit_clno);
    else
        keep_focus(dbedit_clno->text().trimmed().isEmpty() ? static_cast<QWidget*>(dbedit_clno) : dbedit_shipp);
}

void Tc_import_checkdialog::pick_destination()
{
    // The choice comes back through caller code 211 (c_import_check_register.cpp).
    open_lookup(5, 211, this);
}

// Called with code 3 and the customer's code from the button and F4, and with code 5 and the phone
// from phone_enter. The code becomes the dialog's mode, so it decides how the key is read.
void Tc_import_checkdialog::pick_consignee(int caller_code, const QString& key)
{
    if (!is_loaded())
        return;
    FormArgs args;
    args.mode = caller_code;
    args.texts = {key};
    args.object = this;
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(consignee_form, args));
    if (!dialog)
        return;
    seam::run_dialog(dialog);
    const bool chosen = dialog->property("chosen").toBool();
    dialog->deleteLater();
    if (!chosen)
        keep_focus(DBEdit_UNIFYNO);
    else
        keep_focus(DBEdit_UNIFYNO->text().trimmed().isEmpty() ? static_cast<QWidget*>(DBEdit_UNIFYNO)
                                                               : dbedit_consinee);
}

// --- Save and close -----------------------------------------------------------------

bool Tc_import_checkdialog::check_and_save()
{
    // One snapshot serves both the checks and the save, so what was checked is what is sent. True
    // is returned only after a completed save; closeEvent relies on that.
    const Entry e = entry();
    if (const std::optional<Refusal> refused = save_refusal(e, login().login_network)) {
        warn_and_focus(*refused);
        return false;
    }
    // Comes after the field checks, so on a blank form the user first sees their message. Here the
    // focus just goes back to the number.
    if (!is_loaded()) {
        keep_focus(Edit_jobno);
        return false;
    }
    if (!ADOStored_insertmani)
        ADOStored_insertmani = std::make_unique<Tinsertmani>();
    Tinsertmani& save = *ADOStored_insertmani;
    const LoginValues& who = login();
    // The row version comes from the query that read the waybill, so ADOQuery must stay open until
    // the save is done.
    fill_save(save, e, Who{who.login_network, who.login_station_code, who.login_userid},
              manifest_query::row_version(ADOQuery));
    // What is saved is the waybill that was read.
    save.jobno = loaded_jobno_;
    switch (save.save_waybill(this)) {
    case Tinsertmani::saved:
        // Empties the form for the next number. This also ends the loaded state, so closing the
        // window afterwards asks nothing.
        reset_form();
        keep_focus(Edit_jobno);
        return true;
    case Tinsertmani::unknown_customer:
        keep_focus(dbedit_clno);
        return false;
    default:
        // Failed, or refused because another workstation changed, deleted
        // or submitted it: what was typed stays for the user.
        return false;
    }
}

void Tc_import_checkdialog::closeEvent(QCloseEvent* event)
{
    // Asks whenever a waybill is loaded, whether or not a field was changed. No is the default
    // button, so a quick Enter discards rather than saves.
    if (is_loaded()) {
        seam::MessageRequest ask;
        ask.owner = this;
        ask.icon = seam::Icon::Warning;
        ask.title = seam::title_warning;
        ask.text = QStringLiteral("是否要保存修改？");
        ask.buttons = seam::Yes | seam::No;
        ask.default_button = seam::No;
        // Yes with a failed save keeps the window open with its values. No, or a completed save,
        // goes on to close.
        if (seam::message(ask) == seam::Yes && !check_and_save()) {
            event->ignore();
            return;
        }
    }
    ADOQuery.close();
    TdialogForm::closeEvent(event);
}

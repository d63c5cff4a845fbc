/*
 * Edits one stored waybill in a cycle of read, edit, price and save. load_waybill fetches the row
 * and fill_from spreads it over the controls; exit handlers then normalise or refuse each field as
 * the focus leaves it. price_transit_cost can replace the transit cost with a server result, and
 * BitBtn_saveClick checks the texts and sends them with the row version that was read. loaded_,
 * loaded_jobno_ and stale_ tie what is on screen to that row and decide whether it may be saved or
 * must be read again. A successful save goes through clear_waybill, which starts the next cycle.
 */
#include "c_cost_checkdlg.h"

#include "bitbtn.h"
#include "combohelpers.h"
#include "cost_correction.h"
#include "d_stat_cost.h"
#include "d_updatecost.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "datetimepicker_new.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The QPointer becomes null when the window is destroyed, so a lookup that outlives its window
// does not keep a dangling pointer.
QPointer<Tc_cost_checkdialog> c_cost_checkdialog;

// Text can be typed freely, but NoInsert keeps Enter from adding it to the list, so combo_exit
// goes on matching against the items the form put there.
TCostCombo::TCostCombo(QWidget* parent) : FieldFocus<QComboBox, TCostCombo, FocusPaint::colour>(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

namespace {

// The background of the fields shown only (BGR 0x28D7D2).
const QColor read_only_colour(0xD2, 0xD7, 0x28);

bool is_enter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Read-only alone would still let the field take the focus; NoFocus also keeps it out of the tab
// chain and away from mouse clicks.
void show_only(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, read_only_colour);
    edit->setPalette(p);
}

// Besides aligning, this limits the text to ten characters, which 1234567.89 fills exactly.
void right_aligned(QLineEdit* edit)
{
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(10);
}

QString text_of(const RecordSet& row, const char* field)
{
    return row.field(QString::fromLatin1(field)).toString().trimmed();
}

// A column value that does not convert to a Decimal, such as a null, is shown as zero instead of
// failing the whole fill.
QString amount_of(const RecordSet& row, const char* field)
{
    return cost_correction::amount_text(
        Decimal::from_variant(row.field(QString::fromLatin1(field))).value_or(Decimal(0, 2)));
}

}  // namespace

Tc_cost_checkdialog::Tc_cost_checkdialog(QWidget* parent)
    : Taddbasic_newdialog(mode_caption, caption, nullptr)
{
    // The base is built without a parent, which is set here instead. The flags are passed along
    // because setParent with the parent alone would reset them.
    if (parent)
        setParent(parent, windowFlags());
    setObjectName(form_name);
    setWindowTitle(caption);
    BitBtn_close->setText(QStringLiteral("關閉(ESC)"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    auto label = [&](const char* name, const char* text, int r, int c) {
        grid->addWidget(make_control<QLabel>(Panel1, name, QString::fromUtf8(text)), r, c);
    };

    label("Label1", "運單號碼", row, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel1, "Edit_jobno");
    grid->addWidget(Edit_jobno, row, 1);
    label("Label2", "運單日期", row, 2);
    auto* date_row = new QHBoxLayout;
    DBDateTimeEditEh1 = make_control<tdateTimePicker_new>(Panel1, "DBDateTimeEditEh1");
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    time1 = make_control<tdateTimePicker_new>(Panel1, "time1");
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The user cannot edit date and time, but the two pickers still hold the values that
    // BitBtn_saveClick sends back.
    DBDateTimeEditEh1->setEnabled(false);
    time1->setEnabled(false);
    date_row->addWidget(DBDateTimeEditEh1);
    date_row->addWidget(time1);
    grid->addLayout(date_row, row, 3);

    ++row;
    label("Label3", "路    線", row, 0);
    ComboBox_hub = make_control<TCostCombo>(Panel1, "ComboBox_hub");
    grid->addWidget(ComboBox_hub, row, 1);
    label("Label4", "目 的 地", row, 2);
    auto* dest_row = new QHBoxLayout;
    dbedit_dest = make_control<TEdit_new>(Panel1, "dbedit_dest");
    BitBtn_dest = make_button<TBitBtn>(Panel1, "BitBtn_dest", QStringLiteral("..."));
    // Without a focus policy, a click on the button leaves the focus where it was, so the click
    // itself does not make a field run its exit handler.
    BitBtn_dest->setFocusPolicy(Qt::NoFocus);
    dbedit_enaddr2 = make_control<TEdit_new>(Panel1, "dbedit_enaddr2");
    show_only(dbedit_enaddr2);
    dest_row->addWidget(dbedit_dest);
    dest_row->addWidget(BitBtn_dest);
    dest_row->addWidget(dbedit_enaddr2);
    grid->addLayout(dest_row, row, 3);

    ++row;
    label("Label5", "類    型", row, 0);
    ComboBox_product = make_control<TCostCombo>(Panel1, "ComboBox_product");
    ComboBox_product->addItems({QStringLiteral("DOX"), QStringLiteral("SPX")});
    grid->addWidget(ComboBox_product, row, 1);
    label("Label6", "件    數", row, 2);
    Edit_pcs = make_control<TEdit_new>(Panel1, "Edit_pcs");
    Edit_pcs->setMaxLength(3);
    Edit_pcs->setAlignment(Qt::AlignRight);
    grid->addWidget(Edit_pcs, row, 3);

    ++row;
    label("Label7", "實    量", row, 0);
    Edit_actual = make_control<TEdit_new>(Panel1, "Edit_actual");
    grid->addWidget(Edit_actual, row, 1);
    label("Label8", "材 積 重", row, 2);
    edit_weig = make_control<TEdit_new>(Panel1, "edit_weig");
    grid->addWidget(edit_weig, row, 3);

    ++row;
    label("Label9", "運    費", row, 0);
    edit_charge = make_control<TEdit_new>(Panel1, "edit_charge");
    grid->addWidget(edit_charge, row, 1);
    label("Label10", "中轉成本", row, 2);
    edit_loc_cost = make_control<TEdit_new>(Panel1, "edit_loc_cost");
    grid->addWidget(edit_loc_cost, row, 3);

    ++row;
    label("Label11", "前段成本", row, 0);
    Edit_Cost = make_control<TEdit_new>(Panel1, "Edit_Cost");
    grid->addWidget(Edit_Cost, row, 1);
    label("Label12", "派件成本", row, 2);
    Edit_Deli_charge = make_control<TEdit_new>(Panel1, "Edit_Deli_charge");
    grid->addWidget(Edit_Deli_charge, row, 3);

    ++row;
    label("Label13", "收件地址", row, 0);
    Edit_cnaddr = make_control<TEdit_new>(Panel1, "Edit_cnaddr");
    grid->addWidget(Edit_cnaddr, row, 1, 1, 3);

    ++row;
    label("Label14", "備    注", row, 0);
    dbedit_remark = make_control<TEdit_new>(Panel1, "dbedit_remark");
    grid->addWidget(dbedit_remark, row, 1, 1, 3);

    ++row;
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("設置"));
    auto* box = new QVBoxLayout(GroupBox1);
    CheckBox_cost = make_control<QCheckBox>(GroupBox1, "CheckBox_cost", QStringLiteral("自動批成本"));
    CheckBox_cost->setChecked(true);
    CheckBox_cost->setFocusPolicy(Qt::NoFocus);
    box->addWidget(CheckBox_cost);
    grid->addWidget(GroupBox1, row, 0, 1, 4);

    for (QLineEdit* e : {Edit_actual, edit_weig, edit_charge, edit_loc_cost, Edit_Cost, Edit_Deli_charge})
        right_aligned(e);

    // Tab follows this list and not the grid, passing over the fields that are only shown. The
    // loop links neighbours, so twelve entries give eleven calls, and testing i + 1 keeps order[i
    // + 1] inside the array.
    QWidget* order[] = {Edit_jobno, ComboBox_hub, dbedit_dest, ComboBox_product, Edit_pcs, Edit_actual,
                        edit_loc_cost, Edit_Cost, Edit_Deli_charge, dbedit_remark, BitBtn_save, BitBtn_close};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { load_waybill(); });
    connect(dbedit_dest, &TEdit_new::exited, this, [this] { dest_exit(); });
    connect(Edit_pcs, &TEdit_new::exited, this, [this] { pcs_exit(); });
    connect(ComboBox_hub, &TCostCombo::exited, this, [this] { combo_exit(ComboBox_hub); });
    connect(ComboBox_product, &TCostCombo::exited, this, [this] { combo_exit(ComboBox_product); });
    connect(Edit_actual, &TEdit_new::exited, this, [this] { amount_exit(Edit_actual, QStringLiteral("實重")); });
    connect(edit_loc_cost, &TEdit_new::exited, this,
            [this] { amount_exit(edit_loc_cost, QStringLiteral("中轉成本")); });
    connect(Edit_Cost, &TEdit_new::exited, this, [this] { amount_exit(Edit_Cost, QStringLiteral("前段成本")); });
    connect(Edit_Deli_charge, &TEdit_new::exited, this,
            [this] { amount_exit(Edit_Deli_charge, QStringLiteral("派件成本")); });
    connect(BitBtn_dest, &QPushButton::clicked, this, &Tc_cost_checkdialog::BitBtn_destClick);
    connect(CheckBox_cost, &QCheckBox::toggled, this, [this] { paint_transit_cost(); });
    connect(BitBtn_save, &QPushButton::clicked, this, &Tc_cost_checkdialog::BitBtn_saveClick);
}

Tc_cost_checkdialog::~Tc_cost_checkdialog() = default;

// load_waybill reads into waybill_, which is created here, so the form has to be shown before a
// waybill can be loaded.
void Tc_cost_checkdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    waybill_ = std::make_unique<RecordSet>();

    // The routes of the local route cache.
    RecordSet routes;
    if (open_local_cache(&routes, QStringLiteral("hub"))) {
        QStringList items;
        for (int r = 0; r < routes.record_count(); ++r)
            items << routes.value(r, QStringLiteral("hub")).toString().trimmed();
        ComboBox_hub->addItems(items);
    }
    // Adding items to an empty combo box selects the first one. The selection and the text are
    // both reset so that no route appears to have been chosen.
    ComboBox_hub->setCurrentIndex(-1);
    ComboBox_hub->setEditText(QString());

    for (QLineEdit* e : {edit_charge, Edit_cnaddr, edit_weig})
        show_only(e);
    paint_transit_cost();
    clear_waybill();
}

void Tc_cost_checkdialog::paint_transit_cost()
{
    QPalette p = edit_loc_cost->palette();
    // The normal colour comes from the dialog's palette, because the field's own palette may still
    // hold the red set by an earlier call.
    p.setColor(QPalette::Text, CheckBox_cost->isChecked() ? QColor(Qt::red) : palette().color(QPalette::Text));
    edit_loc_cost->setPalette(p);
}

// Used when the form is shown and after a successful save. Dropping loaded_ makes the next exit
// from the number read the server even if the same number is typed again. The focus moves last, so
// an exit handler run by that move sees the reset values and not the old entry.
void Tc_cost_checkdialog::clear_waybill()
{
    ComboBox_product->setCurrentIndex(0);
    edit_weig->setText(QStringLiteral("0.00"));
    Edit_actual->setText(QStringLiteral("0.00"));
    dbedit_dest->clear();
    dbedit_enaddr2->clear();
    Edit_pcs->setText(QStringLiteral("1"));
    for (QLineEdit* e : {edit_charge, edit_loc_cost, Edit_Cost, Edit_Deli_charge})
        e->setText(QStringLiteral("0.00"));
    dbedit_remark->clear();
    Edit_jobno->clear();
    Edit_cnaddr->clear();
    loaded_ = false;
    loaded_jobno_.clear();
    row_version_ = 0;
    datem_null_ = false;
    weig_ = Decimal(0, 2);
    charge_ = Decimal(0, 2);
    focus_field(Edit_jobno);
}

// Reads in steps that can each stop it: an empty number, the waybill already shown, a number that
// fails validation, no connection, a failed query, no row. With AB12 loaded and current, leaving
// the field with "ab12" returns true without a query, so edits made meanwhile are kept.
bool Tc_cost_checkdialog::load_waybill()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->clear();
        return false;
    }
    // The number as typed is the waybill already shown: nothing to read, so
    // passing through the number keeps the entry (unless it is stale).
    if (loaded_ && !stale_ && Edit_jobno->text().trimmed().compare(loaded_jobno_, Qt::CaseInsensitive) == 0)
        return true;
    // Dropped before anything can fail. After a failed read the previous waybill's texts may still
    // be on screen, but with loaded_ false neither F2 nor the save button stores them under the
    // new number.
    loaded_ = false;
    if (!Edit_jobno->validate_jobno()) {
        take_focus_back(Edit_jobno);
        return false;
    }
    // The user may decline to reconnect or the attempt may fail, so the login state is tested
    // afterwards. Being offline ends the read without pulling the focus back to the number.
    ask_reconnect(this);
    if (!login().login_online)
        return false;
    const cost_correction::Query q = cost_correction::waybill(Edit_jobno->text());
    DbError error;
    ServerLink* link = TDataModule1::server_link();
    const QSqlDatabase db = link ? link->database(&error) : QSqlDatabase();
    if (!run_select(this, waybill_.get(), db, q.sql, QStringLiteral("manifest"), q.values)) {
        take_focus_back(Edit_jobno);
        return false;
    }
    if (waybill_->is_empty()) {
        waybill_->close();
        seam::warning(this, text_no_waybill);
        Edit_jobno->clear();
        take_focus_back(Edit_jobno);
        return false;
    }
    fill_from(*waybill_);
    return true;
}

// Copies the row into the controls and keeps beside them what the controls cannot carry: the
// missing date, the exact weight and freight, and the row version. The state flags are set at the
// end, once everything is filled.
void Tc_cost_checkdialog::fill_from(const RecordSet& row)
{
    // Done once, with the first row read, since the column width is only known from a result. A
    // column width of 50 allows 49 characters; a width of 1 or less leaves the field's limit as it
    // was.
    if (!remark_limited_) {
        remark_limited_ = true;
        if (const int width = column_width(&row, QStringLiteral("remark")); width > 1)
            dbedit_remark->setMaxLength(width - 1);
    }
    Edit_cnaddr->setText(text_of(row, "cnaddr"));
    Edit_jobno->setText(text_of(row, "jobno"));
    const QDateTime datem = row.field(QStringLiteral("datem")).toDateTime();
    // The pickers cannot show a missing date and keep what they had. The flag makes the save send
    // a null date instead of that leftover value.
    datem_null_ = !datem.isValid();
    if (!datem_null_) {
        DBDateTimeEditEh1->setDate(datem.date());
        time1->setTime(datem.time());
    }
    // A row without a route does not overwrite the combo, so the text from before stays.
    if (const QString hub = text_of(row, "hub"); !hub.isEmpty())
        ComboBox_hub->setEditText(hub);
    dbedit_dest->setText(text_of(row, "dest"));
    dbedit_enaddr2->setText(text_of(row, "enaddr2"));
    ComboBox_product->setEditText(text_of(row, "product"));
    Edit_pcs->setText(QString::number(row.field(QStringLiteral("pcs")).toInt()));
    // Kept as Decimals because these two fields are only shown; the save sends these values back
    // without parsing the displayed text.
    weig_ = Decimal::from_variant(row.field(QStringLiteral("weig"))).value_or(Decimal(0, 2));
    charge_ = Decimal::from_variant(row.field(QStringLiteral("charge"))).value_or(Decimal(0, 2));
    edit_weig->setText(cost_correction::amount_text(weig_));
    Edit_actual->setText(amount_of(row, "actual"));
    edit_charge->setText(cost_correction::amount_text(charge_));
    edit_loc_cost->setText(amount_of(row, "loc_cost"));
    dbedit_remark->setText(text_of(row, "remark"));
    Edit_Cost->setText(amount_of(row, "cost"));
    Edit_Deli_charge->setText(amount_of(row, "deli_charge"));
    row_version_ = row.field(QStringLiteral("row_version")).toInt();
    // Taken from the field after it was filled, so later comparisons use the number as stored in
    // the row and not as it was typed.
    loaded_jobno_ = Edit_jobno->text().trimmed();
    loaded_ = true;
    stale_ = false;
}

// An accepted text is rewritten in the common amount form, so later reads of the field see uniform
// text. A refused one stays as typed for the user to correct, and the message comes from
// parse_amount through why.
void Tc_cost_checkdialog::amount_exit(QLineEdit* edit, const QString& caption)
{
    QString why;
    if (const std::optional<Decimal> value = cost_correction::parse_amount(edit->text(), caption, &why)) {
        edit->setText(cost_correction::amount_text(*value));
        return;
    }
    seam::warning(this, why);
    take_focus_back(edit);
}

// Looks the code up in the cached destination list without regard to case. With a stored code ABC,
// typing "abc" leaves "ABC" and the station name in the two fields. A code that is not found
// leaves found_code and found_name empty, so both fields are blanked without a message.
void Tc_cost_checkdialog::dest_exit()
{
    const QString code = dbedit_dest->text().trimmed();
    dbedit_dest->setText(code);
    if (code.isEmpty())
        return;
    QString found_code;
    QString found_name;
    if (TDataModule_m* m = TDataModule_m::instance()) {
        RecordSet& dests = m->ADOQuery_dest5;
        // The list belongs to the data module and is shared, so it is opened only if nobody has
        // done so yet. If the cache cannot be opened, the loop's is_active test ends it at once
        // and the code counts as not found.
        if (!dests.is_active())
            open_local_cache(&dests, QStringLiteral("dest"));
        // Read row by row, so the shared list keeps its current row.
        for (int r = 0; dests.is_active() && r < dests.record_count(); ++r) {
            const QString stano = dests.value(r, QStringLiteral("stano")).toString().trimmed();
            if (stano.compare(code, Qt::CaseInsensitive) == 0) {
                found_code = stano;
                found_name = dests.value(r, QStringLiteral("station")).toString().trimmed();
                break;
            }
        }
    }
    dbedit_dest->setText(found_code);
    dbedit_enaddr2->setText(found_name);
}

void Tc_cost_checkdialog::pcs_exit()
{
    if (const std::optional<int> pcs = cost_correction::parse_pieces(Edit_pcs->text())) {
        Edit_pcs->setText(QString::number(*pcs));
        return;
    }
    seam::warning(this, QStringLiteral("件數只能輸入數字！！！"));
    take_focus_back(Edit_pcs);
}

// Shared by route and product. Blank text may be left in either; other text has to match a list
// item, or the focus returns to the combo.
void Tc_cost_checkdialog::combo_exit(QComboBox* combo)
{
    // An empty route is left for the save to judge (network kx saves one).
    if (combo->currentText().trimmed().isEmpty()) {
        combo->setEditText(QString());
        return;
    }
    if (!match_combo_item(combo))
        take_focus_back(combo);
}

// Code and name come as a pair from the lookup, so they are written directly without searching the
// cached list.
void Tc_cost_checkdialog::choose_dest(const QString& code, const QString& name)
{
    dbedit_dest->setText(code);
    dbedit_enaddr2->setText(name);
}

void Tc_cost_checkdialog::BitBtn_destClick()
{
    // Set before the lookup opens, because the lookup finds its target window through this
    // pointer.
    c_cost_checkdialog = this;
    open_lookup(dest_list_kind, dest_caller_code, this);
    focus_field(dbedit_dest);
}

// Turns the field id of a refusal into the control that gets the focus, for both the costing and
// the save check. An id without a case gives null, so a new field that the rules can refuse needs
// a case here.
QWidget* Tc_cost_checkdialog::control_of(int field) const
{
    switch (field) {
    case cost_correction::field_jobno:
        return Edit_jobno;
    case cost_correction::field_hub:
        return ComboBox_hub;
    case cost_correction::field_dest:
        return dbedit_dest;
    case cost_correction::field_pcs:
        return Edit_pcs;
    case cost_correction::field_actual:
        return Edit_actual;
    case cost_correction::field_loc_cost:
        return edit_loc_cost;
    case cost_correction::field_cost:
        return Edit_Cost;
    case cost_correction::field_deli_charge:
        return Edit_Deli_charge;
    default:
        return nullptr;
    }
}

// Sends a Tab key press to the focused widget, so the focus moves by the tab order and the field
// being left runs its usual exit handling. Nothing is sent when no widget has the focus or it lies
// outside this window. sendEvent delivers at once and takes no ownership, which is why the event
// can live on the stack.
void Tc_cost_checkdialog::move_on()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
    }
}

// The weight is checked and normalised even when automatic costing is off; in that case Enter then
// simply moves to the next field. Otherwise route, destination and weight have to pass their check
// before the server is asked.
void Tc_cost_checkdialog::price_transit_cost()
{
    QString why;
    const std::optional<Decimal> actual = cost_correction::parse_amount(Edit_actual->text(), QStringLiteral("實重"), &why);
    if (!actual) {
        seam::warning(this, why);
        focus_field(Edit_actual);
        return;
    }
    Edit_actual->setText(cost_correction::amount_text(*actual));
    if (!CheckBox_cost->isChecked()) {
        move_on();
        return;
    }
    cost_correction::Entry entry;
    entry.hub = ComboBox_hub->currentText();
    entry.dest = dbedit_dest->text();
    entry.actual = Edit_actual->text();
    if (const auto refused = cost_correction::check_for_costing(entry)) {
        seam::warning(this, refused->message);
        focus_field(control_of(refused->field));
        return;
    }
    ask_reconnect(this);
    if (!login().login_online)
        return;
    // Created at the first pricing and then reused, so every input below is set again for each
    // call; one left out would keep the previous waybill's value.
    if (!stat_cost_)
        stat_cost_ = std::make_unique<Tstat_cost>();
    stat_cost_->jobno = Edit_jobno->text().trimmed();
    stat_cost_->dest = dbedit_dest->text().trimmed();
    stat_cost_->product = ComboBox_product->currentText().trimmed();
    stat_cost_->hub = ComboBox_hub->currentText().trimmed();
    stat_cost_->actual = *actual;
    DbError error;
    // A failed call returns and leaves the focus alone. A missing cost file or zone is told, but
    // the user still moves on and the transit cost keeps its text, so it can be typed by hand.
    // Only the remaining outcome writes the calculated charge.
    switch (stat_cost_->price(&error)) {
    case Tstat_cost::failed:
        if (handle_db_error(this, error.text))
            seam::warning(this, text_cost_failed);
        return;
    case Tstat_cost::no_cost_file:
        seam::warning(this, text_no_cost_file);
        break;
    case Tstat_cost::no_zone:
        seam::warning(this, text_no_zone);
        break;
    default:
        edit_loc_cost->setText(cost_correction::amount_text(stat_cost_->charge));
        break;
    }
    // move_on starts from whatever has the focus, and a message box may have disturbed it. Putting
    // it back on the actual weight first makes the Tab land on the transit cost.
    focus_field(Edit_actual);
    move_on();
}

// Works in a fixed order: field rules, a loaded waybill matching the number, the zero-cost
// question, the connection, then the save. Each refusal returns with the entry unchanged, and the
// rule and zero-cost refusals also move the focus to the field concerned.
void Tc_cost_checkdialog::BitBtn_saveClick()
{
    cost_correction::Entry entry;
    entry.jobno = Edit_jobno->text();
    entry.hub = ComboBox_hub->currentText();
    entry.dest = dbedit_dest->text();
    entry.pcs = Edit_pcs->text();
    entry.actual = Edit_actual->text();
    entry.loc_cost = edit_loc_cost->text();
    entry.cost = Edit_Cost->text();
    entry.deli_charge = Edit_Deli_charge->text();
    if (const auto refused = cost_correction::check_for_save(entry, login().login_network == QLatin1String("kx"))) {
        seam::warning(this, refused->message);
        focus_field(control_of(refused->field));
        return;
    }
    // A number whose waybill could not be read has nothing to save.
    if (!loaded_ || entry.jobno.trimmed().compare(loaded_jobno_, Qt::CaseInsensitive) != 0)
        return;
    // Any answer but Yes goes back to the transit cost without contacting the server.
    if (cost_correction::zero_cost(entry)) {
        const seam::Button answer = seam::message(
            {this, seam::Icon::Information, seam::title_info, text_ask_zero_cost, seam::Yes | seam::No, seam::No});
        if (answer != seam::Yes) {
            focus_field(edit_loc_cost);
            return;
        }
    }
    ask_reconnect(this);
    if (!login().login_online)
        return;

    // Kept between saves like the pricing object, so the assignments below have to cover every
    // input each time.
    if (!updatecost_)
        updatecost_ = std::make_unique<Tupdatecost>();
    Tupdatecost& s = *updatecost_;
    const LoginValues& who = login();
    s.jobno = entry.jobno.trimmed();
    // A date-time value: the workstation's locale never reaches it.
    s.datem = datem_null_ ? QDateTime() : QDateTime(DBDateTimeEditEh1->date(), time1->time());
    s.hub = entry.hub.trimmed();
    s.dest = entry.dest.trimmed();
    s.enaddr2 = dbedit_enaddr2->text().trimmed();
    s.product = ComboBox_product->currentText().trimmed();
    s.remark = dbedit_remark->text().trimmed();
    // The optionals are dereferenced without a test here and below, relying on check_for_save
    // having accepted these same texts. A rule loosened there has to be matched here, since
    // dereferencing an empty optional is undefined behaviour. No reason text is wanted, hence the
    // null pointer passed to parse_amount.
    s.pcs = *cost_correction::parse_pieces(entry.pcs);
    s.weig = weig_;
    s.actual = *cost_correction::parse_amount(entry.actual, QString(), nullptr);
    s.charge = charge_;
    s.loc_cost = *cost_correction::parse_amount(entry.loc_cost, QString(), nullptr);
    // n1 carries the front-leg cost from Edit_Cost and n2 the delivery cost from Edit_Deli_charge;
    // swapping them would compile unnoticed.
    s.n1 = *cost_correction::parse_amount(entry.cost, QString(), nullptr);
    s.n2 = *cost_correction::parse_amount(entry.deli_charge, QString(), nullptr);
    s.operator_ = who.login_userid;
    s.loc_code = who.login_station_code;
    s.network = who.login_network;
    // The version that came with the row when it was read, not a fresh one, so that a change made
    // since then can be noticed.
    s.row_version = row_version_;
    DbError error;
    switch (s.save(&error)) {
    case Tupdatecost::failed:
        // The form's own text is shown only when handle_db_error returns true.
        if (handle_db_error(this, error.text))
            seam::warning(this, text_save_failed);
        return;
    case Tupdatecost::no_such_waybill:
        seam::warning(this, text_no_waybill);
        return;
    case Tupdatecost::changed_elsewhere:
        // loaded_ stays true, so without this flag leaving the unchanged number would count as
        // already read. Until it is read again, another save still sends the old row_version_.
        stale_ = true;
        seam::warning(this, text_changed_elsewhere);
        return;
    default:
        // The entry is cleared only here, after the other outcomes have returned, so a save that
        // did not go through never costs the user the typed values.
        clear_waybill();
    }
}

// Returning true ends the handling here, so the base class does not see that F2. F4 counts only
// without modifiers and with the focus in the destination code; other keys go to the base.
bool Tc_cost_checkdialog::FormShortCut(const QKeyEvent* key)
{
    // F2 saves only a waybill that is shown.
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && !loaded_)
        return true;
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier && dbedit_dest->hasFocus()) {
        BitBtn_destClick();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

// In the number, Enter on blank text is consumed, while a filled number goes to the base class. In
// the actual weight it is consumed as well, because price_transit_cost moves the focus itself and
// the base must not handle the same key again. Alt+Enter passes straight to the base.
bool Tc_cost_checkdialog::FormKeyDown(QKeyEvent* key)
{
    if (is_enter(key) && !(key->modifiers() & Qt::AltModifier)) {
        if (Edit_jobno->hasFocus()) {
            // An empty number keeps the focus.
            if (Edit_jobno->text().trimmed().isEmpty()) {
                Edit_jobno->clear();
                return true;
            }
        } else if (Edit_actual->hasFocus()) {
            price_transit_cost();
            return true;
        }
    }
    return Taddbasic_newdialog::FormKeyDown(key);
}

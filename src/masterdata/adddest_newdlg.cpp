/*
 * Builds the destination editor in code, loads it from the caller's list or empties it, and turns
 * its fields into one Tinsertdest request. The constructor makes and wires the controls, but
 * FormShow only starts Timer1; the column widths and the starting texts come from Timer1Timer, so
 * the fields are not settled before it has run. Station texts pass through match_station when they
 * are set, when the box is left and again on save, which keeps the lookup key in step with the
 * text. The answer string of the save then decides which field gets the focus, or whether the
 * editor is cleared or closed.
 */
#include "adddest_newdlg.h"

#include "combobox_new.h"
#include "d_insertdest.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "formparts.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The keypad's Enter arrives with KeypadModifier set, so that flag is masked off before the test
// for "no modifiers". Shift+Enter and Ctrl+Enter are therefore not taken as Enter.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void trim_in_place(QLineEdit* edit)
{
    if (edit)
        edit->setText(edit->text().trimmed());
}

}  // namespace

// The constructor is protected, so code outside the class hierarchy gets its editor here.
Tadddest_newdialog* Tadddest_newdialog::create(bool add_mode, RecordSet* list, QWidget* parent)
{
    return new Tadddest_newdialog(add_mode, list, parent);
}

Tadddest_newdialog::Tadddest_newdialog(bool add_mode, RecordSet* list, QWidget* parent)
    : Taddbasicdialog(parent), add_mode_(add_mode), list_(list)
{
    setObjectName(QStringLiteral("adddest_newdialog"));
    setWindowTitle(add_mode ? caption_add : caption_change);

    auto* column = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("基礎部分"));
    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("批價部分"));
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    auto* basic = new QGridLayout(GroupBox1);
    auto* pricing = new QGridLayout(GroupBox2);

    int label_no = 0;
    // The cell follows from what the grid already holds: each call adds a label and a field, so
    // count() / 2 is the number of pairs placed. With 4 widgets present `at` is 2 and the pair
    // goes to row 1, columns 0 and 1; with 6 it is 3 and the pair goes to row 1, columns 2 and 3.
    // A widget added to the grid by other means would shift every later pair.
    const auto place = [&label_no](QGroupBox* group, QGridLayout* grid, const QString& caption, QWidget* field) {
        const int at = grid->count() / 2;
        // The number runs on across both groups, so the names stay unique: GroupBox1 uses Label1
        // to Label9 and GroupBox2 starts with Label10.
        const QByteArray name = "Label" + QByteArray::number(++label_no);
        auto* label = make_control<QLabel>(group, name.constData(), caption);
        grid->addWidget(label, at / 2, (at % 2) * 2);
        grid->addWidget(field, at / 2, (at % 2) * 2 + 1);
    };
    // Made in the order the user fills them, which is the tab order.
    const auto edit = [&](QGroupBox* group, QGridLayout* grid, const char* name, const QString& caption) {
        auto* e = make_control<TEdit_new>(group, name);
        place(group, grid, caption, e);
        return e;
    };
    Edit_ename = edit(GroupBox1, basic, "Edit_ename", QStringLiteral("目的代號"));
    Edit_cname = edit(GroupBox1, basic, "Edit_cname", QStringLiteral("中文目的地"));
    Edit_chname = edit(GroupBox1, basic, "Edit_chname", QStringLiteral("英文目的地"));
    Edit_country = edit(GroupBox1, basic, "Edit_country", QStringLiteral("國家"));
    Edit_state = edit(GroupBox1, basic, "Edit_state", QStringLiteral("州  /  省"));
    Edit_tel = edit(GroupBox1, basic, "Edit_tel", QStringLiteral("區號"));
    Edit_zip = edit(GroupBox1, basic, "Edit_zip", QStringLiteral("郵編"));
    ComboBox_area = make_control<TComboBox_new>(GroupBox1, "ComboBox_area");
    place(GroupBox1, basic, QStringLiteral("區域"), ComboBox_area);
    DBLookup_stat = make_control<TDBLookupComboboxEh>(GroupBox1, "DBLookup_stat");
    place(GroupBox1, basic, QStringLiteral("所屬站點"), DBLookup_stat);
    Edit_zone = edit(GroupBox2, pricing, "Edit_zone", QStringLiteral("站點批價區域"));
    Edit_area = edit(GroupBox2, pricing, "Edit_area", QStringLiteral("外務批價區域"));

    // The stations of the station cache feed 所屬站點.
    ADOQuery_stat = make_control<RecordSet>(this, "ADOQuery_stat");
    // match_station searches this same record set, so a code it finds is one the lookup box can
    // show.
    open_local_cache(ADOQuery_stat, QStringLiteral("stat"));
    DBLookup_stat->set_list_source(ADOQuery_stat);
    DBLookup_stat->set_key_field(QStringLiteral("stano"));
    DBLookup_stat->set_list_field(QStringLiteral("stano"));
    if (TDataModule_m* module = TDataModule_m::instance())
        fill_combo_from_table(ComboBox_area, &module->ADOQuery_area18, true, QStringLiteral("areano"),
                              QStringLiteral("area"));
    // A combo box that gets its first item makes that item current, so the selection and the text
    // are reset here. This is also what makes the area box start blank in add mode, because
    // clear_fields does not touch it.
    ComboBox_area->setCurrentIndex(-1);
    ComboBox_area->setEditText(QString());

    Timer1 = make_timer(this, "Timer1", prepare_delay_ms);
    connect(Timer1, &QTimer::timeout, this, &Tadddest_newdialog::Timer1Timer);
    connect(DBLookup_stat, &TDBLookupComboboxEh::exited, this, &Tadddest_newdialog::match_station);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tadddest_newdialog::BitBtn_saveClick);
}

Tadddest_newdialog::~Tadddest_newdialog() = default;

// The fields are not touched here; Timer1Timer does that from the event loop, after the show
// handling has returned.
void Tadddest_newdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    Timer1->start();
}

void Tadddest_newdialog::Timer1Timer()
{
    // Stopped first, so one showing prepares the fields once. A further tick would overwrite what
    // the user has typed since.
    Timer1->stop();
    // list_ is a QPointer and reads as null once the list has been destroyed, hence the test
    // before each use. Without an open list there are no columns to take widths from and the
    // limits stay as they are.
    RecordSet* list = list_;
    if (list && list->is_active()) {
        limit_to_column(Edit_ename, list, QStringLiteral("ename"));
        limit_to_column(Edit_cname, list, QStringLiteral("cname"));
        limit_to_column(Edit_chname, list, QStringLiteral("chname"));
        limit_to_column(Edit_country, list, QStringLiteral("country"));
        limit_to_column(Edit_state, list, QStringLiteral("state"));
        limit_to_column(Edit_tel, list, QStringLiteral("tel"));
        limit_to_column(Edit_zip, list, QStringLiteral("zip"));
        limit_to_column(Edit_zone, list, QStringLiteral("zone"));
        limit_to_column(Edit_area, list, QStringLiteral("area"));
        limit_to_column(ComboBox_area->lineEdit(), list, QStringLiteral("areacode"));
        limit_to_column(DBLookup_stat->lineEdit(), list, QStringLiteral("stat"));
    }
    if (add_mode_) {
        clear_fields();
        return;
    }
    // A disabled edit still holds its text, so the code is sent with a change. It cannot take the
    // focus, though, which is why refuse and the code_taken branch test isEnabled().
    Edit_ename->setEnabled(false);
    // Focused before the filling, which ends by selecting this field's text. If there is no row to
    // fill from, the focus is still in the first usable field.
    focus_field(Edit_cname);
    fill_from_list();
}

// Serves both the first preparation in add mode and the moment after each accepted add.
void Tadddest_newdialog::clear_fields()
{
    for (QLineEdit* e : text_fields())
        e->clear();
    set_station_text(QString());
    focus_field(Edit_ename);
}

// Without a current row the fields keep what they hold. A NULL column becomes an empty text
// through toString().
void Tadddest_newdialog::fill_from_list()
{
    RecordSet* list = list_;
    if (!list || !list->is_active() || list->is_empty())
        return;
    const auto text = [list](const char* field) { return list->field(QString::fromLatin1(field)).toString(); };
    Edit_ename->setText(text("ename"));
    Edit_cname->setText(text("cname"));
    Edit_chname->setText(text("chname"));
    Edit_country->setText(text("country"));
    Edit_state->setText(text("state"));
    Edit_tel->setText(text("tel"));
    Edit_zip->setText(text("zip"));
    // Goes through set_station_text rather than a plain text assignment, so that the lookup key is
    // set along with the text.
    set_station_text(text("stat"));
    Edit_zone->setText(text("zone"));
    Edit_area->setText(text("area"));
    ComboBox_area->setEditText(text("areacode"));
    select_field_text(Edit_cname);
}

// The area and station boxes are missing because they are combo boxes; clearing, trimming and
// filling them is done separately in each method that uses this list.
QList<QLineEdit*> Tadddest_newdialog::text_fields() const
{
    return {Edit_ename, Edit_cname, Edit_chname, Edit_country, Edit_state, Edit_tel, Edit_zip, Edit_zone, Edit_area};
}

// Reads the visible text and not the key, so a typed code that matches no station is still seen,
// and sent on save.
QString Tadddest_newdialog::station_text() const
{
    return DBLookup_stat->currentText().trimmed();
}

// The order matters: the old key is dropped first, so that an unknown code does not stay tied to
// the station chosen before, then the text is written, and match_station sets a new key if the
// cache knows the code. An empty text ends with no key.
void Tadddest_newdialog::set_station_text(const QString& text)
{
    DBLookup_stat->set_key_value(QVariant());
    DBLookup_stat->setEditText(text);
    match_station();
}

// Compares without regard to case or outer blanks and takes the first hit: with "A01" stored, a
// typed " a01" selects "A01". With no hit, an empty text or a closed cache, both key and text are
// left alone.
void Tadddest_newdialog::match_station()
{
    const QString typed = station_text();
    if (typed.isEmpty() || !ADOQuery_stat->is_active())
        return;
    const int code = ADOQuery_stat->field_index(QStringLiteral("stano"));
    if (code < 0)
        return;
    for (int row = 0; row < ADOQuery_stat->record_count(); ++row) {
        const QVariant stored = ADOQuery_stat->value(row, code);
        if (stored.toString().trimmed().compare(typed, Qt::CaseInsensitive) == 0) {
            // The key is given as the column holds it, not as typed or trimmed, so it equals the
            // value in the list source.
            DBLookup_stat->set_key_value(stored);
            return;
        }
    }
}

// The result is the constant false; the callers here discard it with void(...) so they can warn
// and return in one statement.
bool Tadddest_newdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
    return false;
}

void Tadddest_newdialog::BitBtn_saveClick()
{
    // Trimming comes before the checks, so a code or name made only of blanks counts as empty.
    for (QLineEdit* e : text_fields())
        trim_in_place(e);
    ComboBox_area->setEditText(ComboBox_area->currentText().trimmed());
    DBLookup_stat->setEditText(station_text());
    // What leaving the station box does, for a save that came without it.
    match_station();

    if (Edit_ename->text().isEmpty())
        return void(refuse(Edit_ename, text_no_code));
    if (Edit_cname->text().isEmpty())
        return void(refuse(Edit_cname, text_no_name));
    ask_reconnect(this);
    // Read after ask_reconnect so that its outcome counts. When still offline the editor stays
    // open with its texts.
    if (!login().login_online)
        return;

    Tinsertdest save;
    save.ename = Edit_ename->text();
    save.cname = Edit_cname->text();
    save.chname = Edit_chname->text();
    save.country = Edit_country->text();
    save.state = Edit_state->text();
    save.zip = Edit_zip->text();
    save.tel = Edit_tel->text();
    save.stat = station_text();
    save.area = Edit_area->text();
    save.zone = Edit_zone->text();
    save.areacode = ComboBox_area->currentText();
    save.operator_ = login().login_userid;
    save.loc_code = login().login_station_code;
    // The list is handed over with the request, and the answer is a string: one of the named
    // refusals below, "1" for an accepted save, or something else.
    const QString result = save.save(add_mode_ ? DataClass::op_add : DataClass::op_change, list_, this, true);
    if (result == Tinsertdest::code_taken) {
        if (Edit_ename->isEnabled())
            focus_field(Edit_ename);
        return;
    }
    if (result == Tinsertdest::name_taken)
        return focus_field(Edit_cname);
    if (result == Tinsertdest::no_station)
        return focus_field(DBLookup_stat);
    if (result == Tinsertdest::no_area)
        return focus_field(ComboBox_area);
    // The named refusals above only move the focus; this one gets its message here.
    if (result == Tinsertdest::gone)
        return void(seam::warning(this, text_gone));
    // Everything but "1" counts as not saved, so an unlisted answer keeps the editor open with the
    // entries intact.
    if (result != QLatin1String("1"))
        return;
    if (add_mode_)
        clear_fields();
    else
        accept();
}

// The base class sees the key first, so its own shortcuts take precedence. True means the key has
// been used up.
bool Tadddest_newdialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    if (!is_enter(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    const QList<QWidget*> fields{Edit_ename, Edit_cname,    Edit_chname,   Edit_country, Edit_state, Edit_tel,
                                 Edit_zip,   ComboBox_area, DBLookup_stat, Edit_zone,    Edit_area};
    for (QWidget* field : fields) {
        // A child widget inside a field counts as the field. With no focus widget at all,
        // isAncestorOf(nullptr) is false and the loop finds nothing, so Enter keeps its usual
        // meaning there and on the buttons.
        if (field != focus && !field->isAncestorOf(focus))
            continue;
        if (field == Edit_area)
            BitBtn_save->setFocus(Qt::TabFocusReason);
        else
            focusNextChild();
        return true;
    }
    return false;
}

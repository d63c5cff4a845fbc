/*
 * Builds the station editor, loads it from the current list row or with defaults, and gathers it
 * into one stations::StationValues for the station window to save. The constructor makes the
 * controls and fills the shared lists, FormShow fills the currency box and starts Timer1, and
 * Timer1Timer sets the length limits before it clears or fills the fields; saving is ignored until
 * that has happened. The rules of a valid station lie in stations::check_for_save, whose refusal
 * names a field that field_of turns back into a control. The list is only read here, as writing
 * goes through window_. FormShortCut moves the focus with Enter and Up.
 */
#include "addstation_newdlg.h"

#include "combobox_new.h"
#include "d_jb_base_insertstat.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "recordset.h"
#include "seam.h"
#include "station_newfrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The shared finance-centre list: the stations a station may settle with.
const QString finance_centre_filter = QStringLiteral("(stattype='2')  or  (stattype='0') ");

// Modifiers are not looked at, so Shift+Enter counts too; FormShortCut sorts out Alt combinations
// before it asks.
bool is_enter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The control a focused widget belongs to: the editor of a combo box stands
// for the box.
QWidget* control_of(QWidget* focus)
{
    // qobject_cast accepts null, so a widget without a parent falls through and is returned as
    // itself, and a null focus comes back as null.
    if (focus)
        if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget()); combo && combo->lineEdit() == focus)
            return combo;
    return focus;
}

// False for anything that is not a combo box. FormShortCut uses it to leave Up and Enter to an
// open list, where they move and choose.
bool list_is_open(const QWidget* control)
{
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && combo->view() && combo->view()->isVisible();
}

// The texts of `field` in the rows the record set shows, in its order.
QStringList field_texts(const RecordSet* rows, const QString& field)
{
    QStringList out;
    // A null record set and an unknown field both end as -1, and so as an empty list.
    const int at = rows ? rows->field_index(field) : -1;
    if (at < 0)
        return out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, at).toString();
    return out;
}

// A listed text selects its item, so index and text agree. An unlisted one is written as free
// text, which works in an editable box only; setEditText does nothing without a line edit, and a
// fixed box then keeps its current item. Since the index can stay on an earlier item while the
// text differs, values are read back by text, see combo_text.
void set_combo_text(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(text);
    if (combo->isEditable())
        combo->setEditText(text);
}

QString combo_text(const QComboBox* combo)
{
    return combo->currentText().trimmed();
}

// The amount of a limit box; an empty or unreadable box is 0.
Decimal amount_of(const tnumberEdit* edit)
{
    return edit->value().value_or(Decimal::from_int(0));
}

}  // namespace

// ------------------------------------------------------------------ controls

TStationCombo::TStationCombo(QWidget* parent) : FieldFocus(parent)
{
    setEditable(true);
    // Without this, Enter in the box would add the typed text to its items.
    setInsertPolicy(QComboBox::NoInsert);
}

TStationMemo::TStationMemo(QWidget* parent) : FieldFocus(parent)
{
    // Tab then moves to the next field instead of putting a tab character into the text.
    setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length of its own, so the limit is enforced after each change,
    // whether typed, pasted or set by code.
    connect(this, &QPlainTextEdit::textChanged, this, &TStationMemo::keep_within_limit);
}

// A negative length becomes 0, which means no limit. A text already in the box is cut at once.
void TStationMemo::set_max_length(int length)
{
    max_length_ = qMax(0, length);
    keep_within_limit();
}

// Cuts from the end, so a character typed in the middle of a full box pushes the last one out.
// setPlainText emits textChanged and so calls this method again, but by then the text fits and the
// inner call returns at the size test.
void TStationMemo::keep_within_limit()
{
    if (max_length_ <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= max_length_)
        return;
    QTextCursor cursor = textCursor();
    // setPlainText puts the cursor back to the start, so its place is saved first and kept within
    // the shortened text. With a limit of 10 and 12 characters, a cursor at 12 ends at 10, while
    // one at 4 stays at 4.
    const int position = qMin(cursor.position(), max_length_);
    setPlainText(text.left(max_length_));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

// -------------------------------------------------------------------- dialog

Taddstation_newdialog::Taddstation_newdialog(Tstation_newform* window, RecordSet* list, bool add)
    : Taddbasicdialog(nullptr), add_mode(add), window_(window), list_(list)
{
    setObjectName(QStringLiteral("addstation_newdialog"));
    setWindowTitle(add_mode ? caption_add : caption_change);

    auto* column = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("基礎部分"));
    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("其他部分"));
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);

    // Two label-field pairs per row; made in tab order.
    auto* basic = new QGridLayout(GroupBox1);
    auto* other = new QGridLayout(GroupBox2);
    // Counts label-field positions, two per row. It and `grid` are captured by reference, so
    // `place` serves the second group once both have been reset.
    int cell = 0;
    QGridLayout* grid = basic;
    // Cell 5 gives row 2, label in column 2, field in column 3. A field of span 2 needs a whole
    // row: if it would start on an odd cell, that cell is left empty and the field goes to the
    // next row, across columns 1 to 3. The label takes its parent from the field, so the field has
    // to be made in its group first.
    const auto place = [&](const char* label_name, const QString& caption, QWidget* field, int span = 1) {
        if (cell % 2 == 1 && span > 1)
            ++cell;
        const int row = cell / 2;
        const int col = (cell % 2) * 2;
        auto* label = make_control<QLabel>(field->parentWidget(), label_name, caption);
        grid->addWidget(label, row, col);
        grid->addWidget(field, row, col + 1, 1, span == 1 ? 1 : 3);
        cell += span;
    };

    Edit_stano = make_control<TEdit_new>(GroupBox1, "Edit_stano");
    place("Label_stano", QStringLiteral("站點代號"), Edit_stano);
    Edit_station = make_control<TEdit_new>(GroupBox1, "Edit_station");
    place("Label_station", QStringLiteral("站點名稱"), Edit_station);
    ComboBox_stattype = make_control<TComboBox_new>(GroupBox1, "ComboBox_stattype");
    ComboBox_stattype->addItems(stations::type_items());
    place("Label_stattype", QStringLiteral("站點類型"), ComboBox_stattype);
    ComboBox_area = make_control<TStationCombo>(GroupBox1, "ComboBox_area");
    place("Label_area", QStringLiteral("區域"), ComboBox_area);
    ComboBox_c2 = make_control<TStationCombo>(GroupBox1, "ComboBox_c2");
    place("Label_c2", QStringLiteral("財務中心"), ComboBox_c2);
    DBLookup_dest = make_control<tdblookupcomboboxeh_code>(GroupBox1, "DBLookup_dest");
    DBLookup_dest->not_found_label = QStringLiteral("目的地");
    place("Label_dest", QStringLiteral("目的地"), DBLookup_dest);
    // Blanks are allowed next to digits because a mask edit's text can contain them. The validator
    // is a child of the edit and goes with it, and leaving the field rewrites its text through
    // cost_file_left.
    const auto cost_file = [&](const char* name) {
        auto* edit = make_control<tmaskEdit_new>(GroupBox1, name);
        edit->setMaxLength(6);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,6}")), edit));
        connect(edit, &tmaskEdit_new::exited, this, [this, edit] { cost_file_left(edit); });
        return edit;
    };
    MaskEdit_n1 = cost_file("MaskEdit_n1");
    place("Label_n1", QStringLiteral("收件成本檔"), MaskEdit_n1);
    MaskEdit_n2 = cost_file("MaskEdit_n2");
    place("Label_n2", QStringLiteral("派件成本檔"), MaskEdit_n2);
    CheckBox_isnetwork = make_control<QCheckBox>(GroupBox1, "CheckBox_isnetwork", QStringLiteral("網絡站點"));
    // Placed by hand because the check box has no label of its own. (cell + 1) / 2 rounds up to
    // the first free row: cell is 8 here, which gives row 4, and then becomes 10, so the legend
    // gets row 5.
    basic->addWidget(CheckBox_isnetwork, (cell + 1) / 2, 1);
    cell = ((cell + 1) / 2 + 1) * 2;
    Label_legend = make_control<QLabel>(GroupBox1, "Label_legend", stations::type_legend);
    basic->addWidget(Label_legend, cell / 2, 0, 1, 4);

    // From here on `place` fills the second group, starting again at its first cell.
    grid = other;
    cell = 0;
    Edit_send_director = make_control<TEdit_new>(GroupBox2, "Edit_send_director");
    place("Label_send_director", QStringLiteral("主管"), Edit_send_director);
    Edit_send_director_hand = make_control<TEdit_new>(GroupBox2, "Edit_send_director_hand");
    place("Label_send_director_hand", QStringLiteral("主管電話"), Edit_send_director_hand);
    Edit_c1 = make_control<TEdit_new>(GroupBox2, "Edit_c1");
    place("Label_c1", QStringLiteral("查詢小姐"), Edit_c1);
    Edit_send_fax = make_control<TEdit_new>(GroupBox2, "Edit_send_fax");
    place("Label_send_fax", QStringLiteral("傳真"), Edit_send_fax);
    Edit_send_tel = make_control<TEdit_new>(GroupBox2, "Edit_send_tel");
    place("Label_send_tel", QStringLiteral("電話"), Edit_send_tel);
    ComboBox_send_time = make_control<TStationCombo>(GroupBox2, "ComboBox_send_time");
    // The empty first item lets the user take the time back to "none" from the list.
    ComboBox_send_time->addItem(QString());
    ComboBox_send_time->addItems(stations::send_time_items());
    place("Label_send_time", QStringLiteral("派送時效"), ComboBox_send_time);

    auto* flags = new QHBoxLayout;
    const auto flag = [&](const char* name, const QString& caption) {
        auto* box = make_control<QCheckBox>(GroupBox2, name, caption);
        flags->addWidget(box);
        return box;
    };
    CheckBox_iswww = flag("CheckBox_iswww", QStringLiteral("網站公布"));
    CheckBox_istoday = flag("CheckBox_istoday", QStringLiteral("做當天件"));
    CheckBox_isreturn = flag("CheckBox_isreturn", QStringLiteral("做簽回單"));
    CheckBox_iscc = flag("CheckBox_iscc", QStringLiteral("做到付款"));
    CheckBox_iscod = flag("CheckBox_iscod", QStringLiteral("做代收款"));
    flags->addStretch(1);
    // The row of flags takes two cells, which fits only while cell is even: it is 6 here, so the
    // flags get row 3 and the amounts start in row 4.
    other->addLayout(flags, cell / 2, 0, 1, 4);
    cell += 2;

    // Amounts of the stored width: ten digits before the point, two after.
    const auto limit = [&](const char* name) {
        // The pattern takes "1234567890.12" but not "12.345" or "-1". It also takes an empty text,
        // which BitBtn_saveClick turns into 0.
        auto* edit = make_control<tnumberEdit>(GroupBox2, name);
        edit->set_decimals(2);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}(\\.\\d{0,2})?")), edit));
        return edit;
    };
    Edit_cc_charge = limit("Edit_cc_charge");
    place("Label_cc_charge", QStringLiteral("到付限額"), Edit_cc_charge);
    Edit_cod_charge = limit("Edit_cod_charge");
    place("Label_cod_charge", QStringLiteral("代收限額"), Edit_cod_charge);
    ComboBox_cur = make_control<TStationCombo>(GroupBox2, "ComboBox_cur");
    place("Label_cur", QStringLiteral("本位幣"), ComboBox_cur);
    Edit_remark = make_control<TEdit_new>(GroupBox2, "Edit_remark");
    // The currency box used cell 10, so this starts from 11, is moved to 12 and gets row 6 for
    // itself.
    place("Label_remark", QStringLiteral("備注"), Edit_remark, 2);
    const auto memo = [&](const char* name) {
        auto* box = make_control<TStationMemo>(GroupBox2, name);
        box->setFixedHeight(54);
        return box;
    };
    Memo_send_area = memo("Memo_send_area");
    place("Label_send_area", QStringLiteral("派件區域"), Memo_send_area, 2);
    Memo_send_area_no = memo("Memo_send_area_no");
    place("Label_send_area_no", QStringLiteral("不派件區域"), Memo_send_area_no, 2);
    Memo_list = memo("Memo_list");
    place("Label_list", QStringLiteral("非當天件區域"), Memo_list, 2);

    // The shared lists of the local data module, loaded when closed.
    if (TDataModule_m* m = TDataModule_m::instance()) {
        // An open list is taken as it stands, since other forms may be using it; reopening it
        // could move their rows.
        if (!m->ADOQuery_area18.is_active())
            open_local_cache(&m->ADOQuery_area18, QStringLiteral("area"));
        ComboBox_area->addItem(QString());
        ComboBox_area->addItems(field_texts(&m->ADOQuery_area18, QStringLiteral("stano")));
        // The filter is applied only when the list is opened here. One that is already open keeps
        // the rows it was opened with.
        if (!m->ADOQuery_stat19.is_active())
            open_local_cache(&m->ADOQuery_stat19, QStringLiteral("stat"), finance_centre_filter);
        ComboBox_c2->addItems(field_texts(&m->ADOQuery_stat19, QStringLiteral("stano")));
        if (!m->ADOQuery_dest5.is_active())
            open_local_cache(&m->ADOQuery_dest5, QStringLiteral("dest"));
        DBLookup_dest->set_list_source(&m->ADOQuery_dest5);
    }
    // Adding the first item to an empty combo box makes it current; -1 takes that choice back, so
    // nothing is preselected.
    ComboBox_area->setCurrentIndex(-1);
    ComboBox_c2->setCurrentIndex(-1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A single shot goes inactive when it fires, and BitBtn_saveClick reads isActive() as "the
    // fields are not ready yet".
    Timer1->setSingleShot(true);
    Timer1->setInterval(prepare_delay_ms);
    connect(Timer1, &QTimer::timeout, this, &Taddstation_newdialog::Timer1Timer);

    connect(BitBtn_save, &QPushButton::clicked, this, &Taddstation_newdialog::BitBtn_saveClick);
}

Taddstation_newdialog::~Taddstation_newdialog() = default;

// The currency items have to be in place before the timer fires, because fill_from_list then looks
// for the row's currency among them.
void Taddstation_newdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    if (TDataModule_m* m = TDataModule_m::instance())
        fill_combo_from_table(ComboBox_cur, &m->ADOQuery_cur13, true, QStringLiteral("cu_no"),
                              QStringLiteral("[currency]"));
    // Undoes a selection made by the filling, so the box shows no currency that the row or the
    // user has not given.
    ComboBox_cur->setCurrentIndex(-1);
    Timer1->start();
}

void Taddstation_newdialog::Timer1Timer()
{
    Timer1->stop();
    // limit_to_field_sizes uses list_ without a test of its own, so this condition is its
    // precondition. The limits go in before the contents, so texts set afterwards are held to
    // them.
    if (list_ && list_->is_active())
        limit_to_field_sizes();
    if (add_mode) {
        clear_fields();
    } else {
        // The code stays readable while disabled, so read_values still passes it on for the
        // change.
        Edit_stano->setEnabled(false);
        fill_from_list();
        focus_field(Edit_station);
    }
}

void Taddstation_newdialog::limit_to_field_sizes()
{
    // A column the list lacks gives -1. Only sizes above 0 are applied, so a missing or unsized
    // column leaves the control's limit as it is.
    const auto size_of = [this](const char* field) {
        const int at = list_->field_index(QString::fromLatin1(field));
        return at < 0 ? -1 : list_->fields().at(at).size;
    };
    const QList<std::pair<QLineEdit*, const char*>> edits{
        {Edit_stano, "stano"},       {Edit_station, "station"},
        {Edit_send_director, "send_director"}, {Edit_send_director_hand, "send_director_hand"},
        {Edit_c1, "c1"},             {Edit_send_fax, "send_fax"},
        {Edit_send_tel, "send_tel"}, {Edit_remark, "remark"},
    };
    for (const auto& [edit, field] : edits)
        if (const int size = size_of(field); size > 0)
            edit->setMaxLength(size);
    const QList<std::pair<TStationMemo*, const char*>> memos{
        {Memo_send_area, "send_area"}, {Memo_send_area_no, "send_area_no"}, {Memo_list, "list"}};
    // The memos do not take the column size directly; stations::long_text_limit works out how many
    // characters may be typed for it.
    for (const auto& [memo, field] : memos)
        if (const int size = size_of(field); size > 0)
            memo->set_max_length(stations::long_text_limit(size));
}

// Without a list the result is empty, and so it is for a NULL column.
QString Taddstation_newdialog::row_text(const char* field) const
{
    return list_ ? list_->field(QString::fromLatin1(field)).toString() : QString();
}

// With no current row the controls are left as they are. NULL flags read as unchecked, and amounts
// and cost file numbers that are NULL or unreadable read as 0.
void Taddstation_newdialog::fill_from_list()
{
    if (!list_ || !list_->is_active() || list_->is_empty())
        return;
    const auto flag = [this](const char* field) { return list_->field(QString::fromLatin1(field)).toBool(); };
    const auto number = [this](const char* field) {
        return Decimal::from_variant(list_->field(QString::fromLatin1(field))).value_or(Decimal::from_int(0));
    };
    Edit_stano->setText(row_text("stano"));
    Edit_station->setText(row_text("station"));
    set_combo_text(ComboBox_stattype, row_text("stattype"));
    set_combo_text(ComboBox_c2, row_text("c2"));
    // The area comes from column c3, its neighbour c2 being the finance centre, so the two are
    // easily swapped when this code is changed.
    set_combo_text(ComboBox_area, row_text("c3"));
    DBLookup_dest->set_key_value(row_text("dest"));
    set_mask_number(MaskEdit_n1, 0, number("n1"));
    set_mask_number(MaskEdit_n2, 0, number("n2"));
    CheckBox_isnetwork->setChecked(flag("isnetwork"));
    Edit_send_director->setText(row_text("send_director"));
    Edit_send_director_hand->setText(row_text("send_director_hand"));
    Edit_c1->setText(row_text("c1"));
    Edit_send_fax->setText(row_text("send_fax"));
    Edit_send_tel->setText(row_text("send_tel"));
    set_combo_text(ComboBox_send_time, row_text("send_time"));
    CheckBox_iswww->setChecked(flag("iswww"));
    CheckBox_istoday->setChecked(flag("istoday"));
    CheckBox_iscod->setChecked(flag("iscod"));
    CheckBox_iscc->setChecked(flag("iscc"));
    CheckBox_isreturn->setChecked(flag("isreturn"));
    Edit_cc_charge->set_value(number("ccc_charge"));
    Edit_cod_charge->set_value(number("ccod_charge"));
    Edit_remark->setText(row_text("remark"));
    Memo_send_area->setPlainText(row_text("send_area"));
    Memo_send_area_no->setPlainText(row_text("send_area_no"));
    Memo_list->setPlainText(row_text("list"));
    set_combo_text(ComboBox_cur, row_text("cur1"));
}

// The starting state of a new station, also set after each accepted add: the first station type,
// the login's own station as finance centre, the network flag on, all other flags off and both
// limits 0. The area and currency boxes are not touched, so their texts carry over to the next
// station.
void Taddstation_newdialog::clear_fields()
{
    Edit_stano->clear();
    Edit_station->clear();
    ComboBox_stattype->setCurrentIndex(0);
    set_combo_text(ComboBox_c2, login().login_station_code);
    DBLookup_dest->set_key_value(QVariant());
    // The text is emptied as well as the key, because a typed text that matched no destination has
    // no key to go with.
    DBLookup_dest->setEditText(QString());
    set_mask_number(MaskEdit_n1, 0, Decimal::from_int(0));
    set_mask_number(MaskEdit_n2, 0, Decimal::from_int(0));
    CheckBox_isnetwork->setChecked(true);
    Edit_send_director->clear();
    Edit_send_director_hand->clear();
    Edit_c1->clear();
    Edit_send_fax->clear();
    Edit_send_tel->clear();
    ComboBox_send_time->setEditText(QString());
    for (QCheckBox* box : {CheckBox_iswww, CheckBox_istoday, CheckBox_iscod, CheckBox_iscc, CheckBox_isreturn})
        box->setChecked(false);
    Edit_cc_charge->setText(QStringLiteral("0"));
    Edit_cod_charge->setText(QStringLiteral("0"));
    Edit_remark->clear();
    Memo_send_area->clear();
    Memo_send_area_no->clear();
    Memo_list->clear();
    focus_field(Edit_stano);
}

// Converts the text to a number and writes it back in the mask's form. read_values uses the same
// cost_file_number, so a save made without leaving the field sends the number that leaving would
// have shown.
void Taddstation_newdialog::cost_file_left(tmaskEdit_new* edit)
{
    set_mask_number(edit, 0, Decimal::from_int(stations::cost_file_number(edit->text())));
}

// Only reads the controls. Code, name and the contact texts are taken as they stand, so
// BitBtn_saveClick has to trim them first; combo texts and the remark are trimmed on the way.
stations::StationValues Taddstation_newdialog::read_values() const
{
    stations::StationValues v;
    v.code = Edit_stano->text();
    v.name = Edit_station->text();
    v.type = combo_text(ComboBox_stattype);
    // A box emptied by hand keeps its last pick as its key: the text decides.
    v.dest = DBLookup_dest->currentText().trimmed().isEmpty() ? QString() : DBLookup_dest->key_value().toString();
    v.isnetwork = CheckBox_isnetwork->isChecked();
    v.finance_centre = combo_text(ComboBox_c2);
    v.area = combo_text(ComboBox_area);
    v.n1 = stations::cost_file_number(MaskEdit_n1->text());
    v.n2 = stations::cost_file_number(MaskEdit_n2->text());
    v.director = Edit_send_director->text();
    v.director_tel = Edit_send_director_hand->text();
    v.clerk = Edit_c1->text();
    v.tel = Edit_send_tel->text();
    v.fax = Edit_send_fax->text();
    v.send_time = combo_text(ComboBox_send_time);
    v.iswww = CheckBox_iswww->isChecked();
    v.istoday = CheckBox_istoday->isChecked();
    v.iscod = CheckBox_iscod->isChecked();
    v.iscc = CheckBox_iscc->isChecked();
    v.isreturn = CheckBox_isreturn->isChecked();
    v.cc_limit = amount_of(Edit_cc_charge);
    v.cod_limit = amount_of(Edit_cod_charge);
    v.remark = Edit_remark->text().trimmed();
    // The three memos pass through stations::long_text, so what is checked and saved can differ
    // from the raw text in the box.
    v.send_area = stations::long_text(Memo_send_area->toPlainText());
    v.send_area_no = stations::long_text(Memo_send_area_no->toPlainText());
    v.list = stations::long_text(Memo_list->toPlainText());
    v.cur = combo_text(ComboBox_cur);
    return v;
}

// Covers the fields a refusal can name. There is no default branch, so a compiler that checks
// switches over enums can report a newly added value; the caller tests for null.
QWidget* Taddstation_newdialog::field_of(stations::Field field) const
{
    switch (field) {
    case stations::Field::code: return Edit_stano;
    case stations::Field::name: return Edit_station;
    case stations::Field::type: return ComboBox_stattype;
    case stations::Field::area: return ComboBox_area;
    case stations::Field::finance_centre: return ComboBox_c2;
    case stations::Field::dest: return DBLookup_dest;
    }
    return nullptr;
}

// The order carries meaning: the boxes are tidied, read and checked, the finance centre box is
// brought in line, and only then is the link asked for, so invalid input is refused even when
// offline.
void Taddstation_newdialog::BitBtn_saveClick()
{
    // The fields are cleared or filled once the preparation has run.
    if (Timer1->isActive())
        return;
    // amount_of would read an empty box as 0 anyway; writing it makes the screen show what is
    // saved.
    for (tnumberEdit* edit : {Edit_cc_charge, Edit_cod_charge})
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
    for (TEdit_new* edit : {Edit_stano, Edit_station, Edit_send_director, Edit_send_director_hand, Edit_c1,
                            Edit_send_fax, Edit_send_tel})
        edit->setText(edit->text().trimmed());

    // Not const, because check_for_save can change the finance centre in it; the comparison
    // further down finds that and updates the box.
    stations::StationValues values = read_values();
    if (const std::optional<stations::Refusal> refused = stations::check_for_save(values)) {
        seam::warning(this, refused->text);
        QWidget* field = field_of(refused->field);
        // In change mode the code box is disabled, so a refusal that concerns it shows its message
        // and leaves the focus where it is.
        if (field && field->isEnabled())
            focus_field(field);
        return;
    }
    // A finance centre settles with itself.
    if (combo_text(ComboBox_c2) != values.finance_centre)
        set_combo_text(ComboBox_c2, values.finance_centre);

    ask_reconnect(this);
    // The online flag is read after ask_reconnect so that its outcome counts. Without the station
    // window there is nothing to save through, and the editor stays open.
    if (!login().login_online || !window_)
        return;
    // A false result keeps the editor open with all entries for another try.
    if (!window_->save_station(this, add_mode ? Tjb_base_stat::op_add : Tjb_base_stat::op_change, values))
        return;
    if (add_mode)
        clear_fields();
    else
        accept();
}

// The base class is asked first and its shortcuts win. True means the key has been used up, false
// lets it go on to the focused control.
bool Taddstation_newdialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    // Alt combinations stay with the controls, such as Alt+Down, which opens a combo box list.
    if (key->modifiers() & Qt::AltModifier)
        return false;
    QWidget* control = control_of(QApplication::focusWidget());
    // A focus outside this dialog is none of its business.
    if (!control || !isAncestorOf(control))
        return false;
    // Up goes back one control, also from a combo box, where it would otherwise step through the
    // items unseen. With the list open the key belongs to the list.
    if (key->key() == Qt::Key_Up) {
        if (list_is_open(control))
            return false;
        focusNextPrevChild(false);
        return true;
    }
    if (!is_enter(key))
        return false;
    // In an open list Enter picks the item, and in a memo it starts a new line, so neither may
    // move the focus.
    if (list_is_open(control) || qobject_cast<QPlainTextEdit*>(control))
        return false;
    // The last field of the first group leads straight to the first field of the second; the other
    // controls follow the tab order.
    if (control == CheckBox_isnetwork)
        focus_field(Edit_send_director);
    else
        focusNextPrevChild(true);
    return true;
}

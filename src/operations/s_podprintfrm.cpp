/*
 * Builds the criteria page, button row, record grid and status bar of a scan-record query, and
 * keeps the criteria consistent while the user types. The operation box decides which of the four
 * counterpart edits is enabled. Each of the six lookup edits is backed by a code and name pair in
 * chosen_, which lookups write through choose() and which leaving an edit checks against its text.
 * Key presses reach eventFilter(), which opens lookups and moves the focus. FormShow() has to run
 * before querying, because it sets the link, the station, the operation and the period; the query
 * itself is left to the heirs.
 */
#include "s_podprintfrm.h"
#include "mycommon.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Must equal the number of Field values and the size of chosen_, because the loops turn 0 to 5
// into a Field by a cast and use it as an index.
constexpr int field_count = 6;

// The Enter of the numeric keypad arrives with KeypadModifier set, so that flag is masked out
// before the test. Enter with Shift, Ctrl or Alt does not count.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Requires that no modifier is held, so Alt+F4 keeps its usual meaning of closing the window and
// does not open a lookup.
bool is_f4(const QKeyEvent* key)
{
    return key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
}

// The warning check_edit() shows for a text that was not chosen. The previous and next stop share
// one text because both are stations.
QString not_found_text(Ts_podprintForm::Field field)
{
    using F = Ts_podprintForm::Field;
    switch (field) {
    case F::Sector:
        return QStringLiteral("此交貨方不存在！！！");
    case F::Prev:
    case F::Next:
        return QStringLiteral("此站點不存在！！！");
    case F::Sector1:
        return QStringLiteral("此派件員不存在！！！");
    case F::Loc:
        return QStringLiteral("此操作站點不存在！！！");
    case F::Oper:
        return QStringLiteral("此操作員不存在！！！");
    }
    return {};
}

}  // namespace

// Being editable gives the box a line edit, on which Ts_podprintForm also installs its event
// filter. NoInsert stops Enter from adding the typed text to the items, which would make an
// unknown operation pass the item test in ComboBox_codeExit().
TComboBox_text::TComboBox_text(QWidget* parent) : FieldFocus<QComboBox, TComboBox_text, FocusPaint::colour>(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

// Creates the controls first and connects the signals last. Filling the operation box therefore
// cannot call ComboBox_codeChange() while the counterpart edits are still null.
Ts_podprintForm::Ts_podprintForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(QStringLiteral("s_podprintForm"));
    setWindowTitle(QStringLiteral("運務報表打印"));

    PageControl1 = make_control<QTabWidget>(this, "PageControl1");
    // Created without a parent because addTab() places it in the tab widget, which then owns it.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("運務查詢"));

    auto* page = TabSheet1;
    Label_code = make_control<QLabel>(page, "Label_code", QStringLiteral("掃描類型："));
    ComboBox_code = make_control<TComboBox_text>(page, "ComboBox_code");
    ComboBox_code->addItems({QStringLiteral("收件"), QStringLiteral("出貨"), QStringLiteral("到件"),
                             QStringLiteral("派件")});
    ComboBox_code->setMinimumWidth(120);
    Label_start = make_control<QLabel>(page, "Label_start", QStringLiteral("起始時間："));
    DateTime_1 = statform::date_picker(page, "DateTime_1");
    DateTime_1->setDisplayFormat(date_format);
    Time1 = statform::time_picker(page, "Time1");
    Time1->setDisplayFormat(QStringLiteral("HH:mm"));
    Label_end = make_control<QLabel>(page, "Label_end", QStringLiteral("終止時間："));
    DateTime_2 = statform::date_picker(page, "DateTime_2");
    DateTime_2->setDisplayFormat(date_format);
    Time2 = statform::time_picker(page, "Time2");
    Time2->setDisplayFormat(QStringLiteral("HH:mm"));

    // Creates one label, edit and "..." button and stores them in the members passed by reference.
    // The button accepts no focus by Tab or click, so pressing it does not itself move the focus
    // out of the edit and Tab goes from edit to edit.
    const auto lookup_edit = [](QWidget* parent, const char* label_name, const QString& caption, QLabel*& label,
                                const char* edit_name, TEdit_new*& edit, const char* button_name, TBitBtn*& button) {
        label = make_control<QLabel>(parent, label_name, caption);
        edit = make_control<TEdit_new>(parent, edit_name);
        button = make_button<TBitBtn>(parent, button_name, QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(26);
    };
    lookup_edit(page, "Label_oper", QStringLiteral("操作員："), Label_oper, "Edit_oper", Edit_oper, "BitBtn_oper",
                BitBtn_oper);
    lookup_edit(page, "Label_loc", QStringLiteral("操作站點："), Label_loc, "Edit_loc", Edit_loc, "BitBtn_loc",
                BitBtn_loc);

    GroupBox_ctr = make_control<QGroupBox>(page, "GroupBox_ctr", QStringLiteral("來源/去向"));
    lookup_edit(GroupBox_ctr, "Label_sector", QStringLiteral("交貨方："), Label_sector, "Edit_sector", Edit_sector,
                "BitBtn_sector", BitBtn_sector);
    lookup_edit(GroupBox_ctr, "Label_prev", QStringLiteral("上一站："), Label_prev, "Edit_prev", Edit_prev,
                "BitBtn_prev", BitBtn_prev);
    lookup_edit(GroupBox_ctr, "Label_next", QStringLiteral("下一站："), Label_next, "Edit_next", Edit_next,
                "BitBtn_next", BitBtn_next);
    lookup_edit(GroupBox_ctr, "Label_sector1", QStringLiteral("派件員："), Label_sector1, "Edit_sector1",
                Edit_sector1, "BitBtn_sector1", BitBtn_sector1);

    // Criteria: operation and period on the left, operator and station in
    // the middle, the counterparts on the right.
    auto* criteria = criteria_layout = new QGridLayout;
    criteria->addWidget(Label_code, 0, 0);
    criteria->addWidget(ComboBox_code, 0, 1, 1, 2);
    criteria->addWidget(Label_start, 1, 0);
    criteria->addWidget(DateTime_1, 1, 1);
    criteria->addWidget(Time1, 1, 2);
    criteria->addWidget(Label_end, 2, 0);
    criteria->addWidget(DateTime_2, 2, 1);
    criteria->addWidget(Time2, 2, 2);
    criteria->addWidget(Label_oper, 0, 3);
    criteria->addWidget(Edit_oper, 0, 4);
    criteria->addWidget(BitBtn_oper, 0, 5);
    criteria->addWidget(Label_loc, 1, 3);
    criteria->addWidget(Edit_loc, 1, 4);
    criteria->addWidget(BitBtn_loc, 1, 5);
    auto* counterparts = new QGridLayout(GroupBox_ctr);
    const QList<std::tuple<QLabel*, TEdit_new*, TBitBtn*>> rows = {{Label_sector, Edit_sector, BitBtn_sector},
                                                                  {Label_prev, Edit_prev, BitBtn_prev},
                                                                  {Label_next, Edit_next, BitBtn_next},
                                                                  {Label_sector1, Edit_sector1, BitBtn_sector1}};
    // Two counterparts to a row, three grid columns each: i = 0 goes to row 0 from column 0, i = 1
    // to row 0 from column 3, i = 3 to row 1 from column 3.
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i / 2;
        const int c = (i % 2) * 3;
        counterparts->addWidget(std::get<0>(rows.at(i)), r, c);
        counterparts->addWidget(std::get<1>(rows.at(i)), r, c + 1);
        counterparts->addWidget(std::get<2>(rows.at(i)), r, c + 2);
    }
    // The group box covers rows 0 to 2 of column 6. The empty column 7 takes the spare width, so
    // the criteria stay together on the left when the window grows.
    criteria->addWidget(GroupBox_ctr, 0, 6, 3, 1);
    criteria->setColumnStretch(7, 1);

    Panel_buttons = make_control<QWidget>(page, "Panel_buttons");
    BitBtn1 = make_button<TBitBtn>(Panel_buttons, "BitBtn1", QStringLiteral("服務器查詢"));
    BitBtn_search = make_button<TBitBtn>(Panel_buttons, "BitBtn_search", QStringLiteral("本地查詢"));
    BitBtn2 = make_button<TBitBtn>(Panel_buttons, "BitBtn2", QStringLiteral("打印"));
    BitBtn3 = make_button<TBitBtn>(Panel_buttons, "BitBtn3", QStringLiteral("導出"));
    BitBtn4 = make_button<TBitBtn>(Panel_buttons, "BitBtn4", QStringLiteral("關閉"));
    auto* buttons = new QHBoxLayout(Panel_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (TBitBtn* b : {BitBtn1, BitBtn_search, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* page_layout = new QVBoxLayout(page);
    page_layout->addLayout(criteria);
    page_layout->addWidget(Panel_buttons);
    form_layout()->addWidget(PageControl1);

    DBEh = make_control<DataGrid>(this, "DBEh");
    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns({{"MANI_ID", "", false},
                       {"date", "掃描時間"},
                       {"JOBNO", "運單號碼"},
                       {"REFNO", "子單號碼"},
                       {"bagno", "袋號"},
                       {"STAT_TIME", "時間", false},
                       {"STAT_DATE", "日期", false},
                       {"STAT_NAME", "狀態", false},
                       {"LOC_CODE", "站點代號"},
                       {"LOC_NAME", "站點名稱"},
                       {"CTRNO", "來源/去向代號"},
                       {"CTRNAME", "來源/去向"},
                       {"OPERATOR", "操作員"},
                       {"SIGN", "簽收", false},
                       {"PCS", "件數"},
                       {"N1", "明細件數", false},
                       {"N2", "明細重量"},
                       {"SCALE_WEIG", "复核重量"},
                       {"MANINO", "交接單號", false},
                       {"STAT_CODE", "", false},
                       {"REMARK", "備注"}});
    form_layout()->addWidget(DBEh, 1);

    // Panels 0 and 2 hold the captions; panels 1 and 3 stay empty here for the values.
    Status_pod = statform::status_bar(this, QStringLiteral("Status_pod"), 4, 80);
    statform::panel(Status_pod, 0)->setText(QStringLiteral("筆數："));
    statform::panel(Status_pod, 2)->setText(QStringLiteral("件數："));
    form_layout()->addWidget(Status_pod);

    // Enter moves on from the period, the operator and the station; Enter
    // and F4 in the six edits, and Enter in the operation box, are handled
    // in eventFilter().
    for (QWidget* w : {static_cast<QWidget*>(DateTime_1), static_cast<QWidget*>(Time1),
                       static_cast<QWidget*>(DateTime_2), static_cast<QWidget*>(Time2),
                       static_cast<QWidget*>(Edit_oper), static_cast<QWidget*>(Edit_loc)})
        statform::enter_moves_on(w);
    // The lambda copies f, so each edit is checked as its own field after the loop has moved on.
    for (int i = 0; i < field_count; ++i) {
        const Field f = Field(i);
        edit(f)->installEventFilter(this);
        connect(edit(f), &TEdit_new::exited, this, [this, f] { check_edit(f); });
    }
    // The filter sits on the box and on its line edit, so Enter is caught whichever of the two
    // receives the key.
    ComboBox_code->installEventFilter(this);
    if (ComboBox_code->lineEdit())
        ComboBox_code->lineEdit()->installEventFilter(this);

    connect(BitBtn_sector, &QPushButton::clicked, this, [this] { BitBtn_sectorClick(); });
    connect(BitBtn_prev, &QPushButton::clicked, this, [this] { BitBtn_prevClick(); });
    connect(BitBtn_next, &QPushButton::clicked, this, [this] { BitBtn_nextClick(); });
    connect(BitBtn_sector1, &QPushButton::clicked, this, [this] { BitBtn_sector1Click(); });
    connect(BitBtn_loc, &QPushButton::clicked, this, [this] { BitBtn_locClick(); });
    connect(BitBtn_oper, &QPushButton::clicked, this, [this] { BitBtn_operClick(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Fires with each change of the text, but only a text equal to an item is applied, so
    // half-typed words leave the counterparts alone. Where 到件 and 到件預報 are both items, typing the
    // longer one applies 到件 on the way; both enable the previous stop, so its choice survives.
    connect(ComboBox_code, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (ComboBox_code->findText(text, Qt::MatchExactly) >= 0)
            ComboBox_codeChange();
    });
    connect(ComboBox_code, &TComboBox_text::exited, this, [this] { ComboBox_codeExit(); });
    // Sorting needs an open record set, so title clicks before the first query do nothing.
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) {
        if (ADOQuery->is_active())
            toggle_column_sort(DBEh, column);
    });
}

Ts_podprintForm::~Ts_podprintForm() = default;

void Ts_podprintForm::FormShow()
{
    TcommonForm::FormShow();
    PageControl1->setCurrentIndex(0);
    ADOQuery_link = TDataModule1::server_link();

    // The station goes in through choose(), so its text and chosen name agree and leaving the edit
    // raises no warning. The group test ignores case and looks at the first five characters only:
    // "admin2" passes, "sysadmin" does not. The button is disabled with the edit because
    // run_lookup() tests the button.
    const LoginValues& l = login();
    choose(Field::Loc, l.login_station_code, l.login_station_name);
    const bool admin = l.login_group.left(5).toUpper() == QLatin1String("ADMIN");
    Edit_loc->setEnabled(admin);
    BitBtn_loc->setEnabled(admin);

    // The kind is applied explicitly because the box may already show its first item, in which
    // case no text change is signalled. This calls apply_operation_kind() and not the virtual
    // ComboBox_codeChange(), so an heir with more to do for the first kind must see to it in its
    // own FormShow().
    if (ComboBox_code->count() > 0) {
        ComboBox_code->setCurrentIndex(0);
        ComboBox_code->setEditText(ComboBox_code->itemText(0));
        apply_operation_kind(ComboBox_code->currentText());
    }

    // The clock is read once so that both ends share the same time. Opened on the 10th at 14:30,
    // the period runs from the 9th 14:30 to the 10th 14:30.
    const QDateTime now = app_now();
    statform::set_period_value(DateTime_1, Time1, now.date().addDays(-1), now.time());
    statform::set_period_value(DateTime_2, Time2, now.date(), now.time());
    focus_field(DateTime_1);
}

// Returns a reference into the form, so its contents change with the next choice, a cleared edit
// or a change of operation. Copy the pair if it must outlast these.
const Ts_podprintForm::ChosenPair& Ts_podprintForm::chosen(Field field) const
{
    return chosen_[int(field)];
}

// Pair and text have to change together: check_edit() compares the two, and setting only the text
// would bring up the not-found warning when the edit is left.
void Ts_podprintForm::choose(Field field, const QString& code, const QString& name)
{
    chosen_[int(field)] = {code, name};
    edit(field)->setText(name);
}

int Ts_podprintForm::lookup_kind(Field field)
{
    switch (field) {
    case Field::Sector:
        return 8;
    case Field::Prev:
    case Field::Next:
    case Field::Loc:
        return 1;
    case Field::Sector1:
        return 3;
    case Field::Oper:
        return 2;
    }
    return 0;
}

TEdit_new* Ts_podprintForm::edit(Field field) const
{
    switch (field) {
    case Field::Sector:
        return Edit_sector;
    case Field::Prev:
        return Edit_prev;
    case Field::Next:
        return Edit_next;
    case Field::Sector1:
        return Edit_sector1;
    case Field::Loc:
        return Edit_loc;
    case Field::Oper:
        return Edit_oper;
    }
    return nullptr;
}

TBitBtn* Ts_podprintForm::button(Field field) const
{
    switch (field) {
    case Field::Sector:
        return BitBtn_sector;
    case Field::Prev:
        return BitBtn_prev;
    case Field::Next:
        return BitBtn_next;
    case Field::Sector1:
        return BitBtn_sector1;
    case Field::Loc:
        return BitBtn_loc;
    case Field::Oper:
        return BitBtn_oper;
    }
    return nullptr;
}

// Idempotent for the same operation: the edit that stays enabled keeps its text and pair, which
// matters because this runs on text changes and again when the box is left. Station and operator
// are not touched.
void Ts_podprintForm::apply_operation_kind(const QString& operation)
{
    std::optional<Field> on;
    if (operation == QStringLiteral("收件"))
        on = Field::Sector;
    else if (operation == QStringLiteral("出貨"))
        on = Field::Next;
    else if (operation == QStringLiteral("到件") || operation == QStringLiteral("到件預報"))
        on = Field::Prev;
    else if (operation == QStringLiteral("派件"))
        on = Field::Sector1;
    // An empty optional equals no field, so an unknown operation disables all four. Clearing the
    // pair along with the text keeps the code of a former counterpart from reaching a later query,
    // for example a 交貨方 chosen before switching from 收件 to 出貨.
    for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1}) {
        const bool enabled = on == f;
        if (!enabled) {
            chosen_[int(f)] = {};
            edit(f)->clear();
        }
        edit(f)->setEnabled(enabled);
        button(f)->setEnabled(enabled);
    }
}

// Depends on apply_operation_kind(), which leaves at most one of the four enabled, so the first
// hit is the only one.
TEdit_new* Ts_podprintForm::enabled_counterpart() const
{
    for (const Field f : {Field::Sector, Field::Prev, Field::Next, Field::Sector1})
        if (edit(f)->isEnabled())
            return edit(f);
    return nullptr;
}

QDateTime Ts_podprintForm::start_time() const
{
    return statform::period_value(DateTime_1, Time1);
}

QDateTime Ts_podprintForm::end_time() const
{
    return statform::period_value(DateTime_2, Time2);
}

int Ts_podprintForm::lookup_caller_code(Field)
{
    return 0;
}

// Shared by the six buttons. The enabled test is needed because the click methods are public and
// can be called without a real click. With caller code 0 the choice comes back here, and a
// cancelled lookup leaves the old pair in place; with another code the lookup is opened with that
// code and nothing is stored here. The focus returns to the edit in both cases.
void Ts_podprintForm::run_lookup(Field field)
{
    if (!button(field)->isEnabled())
        return;
    const int caller_code = lookup_caller_code(field);
    if (caller_code == 0) {
        lookup_return::Choice choice;
        if (pick_choice(choice, lookup_kind(field), this))
            choose(field, choice.code, choice.name);
    } else {
        open_lookup(lookup_kind(field), caller_code, this);
    }
    focus_field(edit(field));
}

void Ts_podprintForm::BitBtn_sectorClick()
{
    run_lookup(Field::Sector);
}

void Ts_podprintForm::BitBtn_prevClick()
{
    run_lookup(Field::Prev);
}

void Ts_podprintForm::BitBtn_nextClick()
{
    run_lookup(Field::Next);
}

void Ts_podprintForm::BitBtn_sector1Click()
{
    run_lookup(Field::Sector1);
}

void Ts_podprintForm::BitBtn_locClick()
{
    run_lookup(Field::Loc);
}

void Ts_podprintForm::BitBtn_operClick()
{
    run_lookup(Field::Oper);
}

// Typed text is never looked up; it can only confirm the pair already chosen. With the name
// "North" chosen, "North " is trimmed and accepted, an empty edit drops the criterion, and "Nor"
// warns.
void Ts_podprintForm::check_edit(Field field)
{
    TEdit_new* e = edit(field);
    const QString text = e->text().trimmed();
    if (text != e->text())
        e->setText(text);
    ChosenPair& pair = chosen_[int(field)];
    if (text.isEmpty()) {
        pair = {};
        return;
    }
    if (text == pair.name)
        return;
    // The pair is left as it was, so typing the chosen name again is accepted with its code. The
    // focus is taken back after the warning, not before it, so that the message does not draw it
    // away again.
    seam::warning(this, not_found_text(field));
    take_focus_back(e);
}

void Ts_podprintForm::ComboBox_codeChange()
{
    apply_operation_kind(ComboBox_code->currentText());
}

// Trimming may itself signal a text change and so run ComboBox_codeChange(); applying the kind
// again below does no harm. When the text is no item, the counterparts stay as the last valid
// operation set them.
bool Ts_podprintForm::ComboBox_codeExit()
{
    const QString text = ComboBox_code->currentText().trimmed();
    if (text != ComboBox_code->currentText())
        ComboBox_code->setEditText(text);
    if (ComboBox_code->findText(text, Qt::MatchExactly) < 0) {
        take_focus_back(ComboBox_code);
        return false;
    }
    apply_operation_kind(text);
    return true;
}

// Falls back to the start date when the operation enables no counterpart, so Enter still moves on.
void Ts_podprintForm::combo_enter()
{
    if (TEdit_new* target = enabled_counterpart())
        focus_field(target);
    else
        focus_field(DateTime_1);
}

// Returning true consumes the key, false passes it on to the control. Events other than key
// presses go to the base class.
bool Ts_podprintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TcommonForm::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keys other than a plain Enter stay with the combo box, so typing, arrows and its own F4
    // drop-down work as usual.
    if (watched == ComboBox_code || (ComboBox_code->lineEdit() && watched == ComboBox_code->lineEdit())) {
        if (!is_enter(key))
            return false;
        combo_enter();
        return true;
    }
    for (int i = 0; i < field_count; ++i) {
        const Field f = Field(i);
        if (watched != edit(f))
            continue;
        // A click on a disabled button does nothing, so F4 follows the same enabling rules as the
        // mouse.
        if (is_f4(key)) {
            button(f)->click();
            return true;
        }
        // Station and operator are excluded because enter_moves_on() was set up for them in the
        // constructor; their Enter falls through to the false below. Users outside the admin
        // groups have a disabled station edit, which cannot take the focus, so the focus goes to
        // the next control instead.
        if (is_enter(key) && f != Field::Loc && f != Field::Oper) {
            // From a counterpart back to the station.
            if (Edit_loc->isEnabled())
                focus_field(Edit_loc);
            else
                focusNextChild();
            return true;
        }
        return false;
    }
    return TcommonForm::eventFilter(watched, event);
}

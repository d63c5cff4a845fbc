/*
 * Lists bags for a station and period or for typed bag numbers, and shows the waybills of the
 * current bag or of all listed bags on further tabs. Both searches build a bagquery statement and
 * run it through open_bags() into ADOQuery1. The waybill tabs take their keys from that record
 * set, so they load nothing until it holds bags. Changing tabs only starts a timer, whose handler
 * runs the query. Stations are held as pairs of code and name: the user sees the name, the query
 * gets the code.
 */
#include "s_pod_baglistfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "linkstate.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "monitorrules.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Same order as the two titles given to GroupBox1 in the constructor; a change to one needs the
// same change in the other.
const QStringList bag_fields = {"bagno", "airno"};
// Runs parallel to waybill_titles: the third entry, dest, belongs to the third title. GroupBox3
// has five numbered radio buttons, so a sixth field would need a sixth title and button.
const QStringList waybill_fields = {"jobno", "hub", "dest", "enaddr2", "clno"};
const QStringList waybill_titles = {"運單號碼", "路線", "目的代號", "目的地", "客戶代號"};

// Used by the grid of the current bag and by the grid of all bags, so both show the same columns.
// The footer of the latter and the search fields refer to these field names, so renaming one here
// means renaming it there.
QList<GridColumn> waybill_columns()
{
    return {{"date", "掃描時間"},   {"bagno", "袋號"},     {"jobno", "運單號碼"}, {"pcs", "件數"},
            {"actual", "實重"},     {"manino", "倉單號碼"}, {"hub", "路線"},       {"dest", "目的代號"},
            {"enaddr2", "目的地"},  {"clno", "客戶代號"},   {"shipp", "客戶名稱"}, {"consin", "收件公司"},
            {"cnaddr", "收件地址"}};
}

bool is_enter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Ts_pod_baglist_form::Ts_pod_baglist_form(QWidget* parent) : Ttable_cen1Form(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    Label1->setText(QStringLiteral("起止時間："));
    Label2->setText(QStringLiteral("終止時間："));
    Label3->setText(QStringLiteral("當前站點："));
    Label_code = make_control<QLabel>(Panel_search1, "Label_code", QStringLiteral("掃描類型："));
    ComboBox_code = make_control<QComboBox>(Panel_search1, "ComboBox_code");
    ComboBox_code->setEditable(true);
    // Text typed by the user does not become a new list item; ComboBox_codeExit() matches it
    // against the known types instead.
    ComboBox_code->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_code->addItems(bagquery::kind_names());
    Label4 = make_control<QLabel>(Panel_search1, "Label4", QStringLiteral("下一站"));
    Edit_nextstation = make_control<TEdit_new>(Panel_search1, "Edit_nextstation");
    BitBtn_nextstation = make_button<TBitBtn>(Panel_search1, "BitBtn_nextstation", QStringLiteral("..."));
    // A click on the button leaves the focus where it is; the click handler then moves it to the
    // edit field itself.
    BitBtn_nextstation->setFocusPolicy(Qt::NoFocus);
    // The cast relies on the panel having a horizontal box layout. Positions are looked up by
    // neighbour, and again for BitBtn1, because the first insertions have shifted the later
    // widgets by two.
    auto* row = static_cast<QHBoxLayout*>(Panel_search1->layout());
    int at = row->indexOf(Label3);
    row->insertWidget(at++, Label_code);
    row->insertWidget(at++, ComboBox_code);
    at = row->indexOf(BitBtn1);
    row->insertWidget(at++, Label4);
    row->insertWidget(at++, Edit_nextstation);
    row->insertWidget(at++, BitBtn_nextstation);

    // The two ways to ask: the period panel and the memo of bag numbers.
    PageControl2 = make_control<QTabWidget>(Panel1, "PageControl2");
    // The pages are created without a parent; addTab() below gives them one, and with it an owner.
    TabSheet3 = make_control<QWidget>(nullptr, "TabSheet3");
    TabSheet4 = make_control<QWidget>(nullptr, "TabSheet4");
    // The period panel has to leave the header row before it is placed on the first tab page,
    // since a widget belongs to one layout at a time.
    header_layout()->removeWidget(Panel_search1);
    auto* l3 = new QVBoxLayout(TabSheet3);
    l3->setContentsMargins(0, 0, 0, 0);
    l3->addWidget(Panel_search1);
    Panel_search2 = make_control<QFrame>(TabSheet4, "Panel_search2");
    Memo = make_control<QPlainTextEdit>(Panel_search2, "Memo");
    Memo->setFixedHeight(70);
    BitBtn3 = make_button<TBitBtn>(Panel_search2, "BitBtn3", QStringLiteral("查詢"));
    auto* l_memo = new QHBoxLayout(Panel_search2);
    l_memo->addWidget(Memo, 1);
    l_memo->addWidget(BitBtn3);
    auto* l4 = new QVBoxLayout(TabSheet4);
    l4->setContentsMargins(0, 0, 0, 0);
    l4->addWidget(Panel_search2);
    PageControl2->addTab(TabSheet3, QStringLiteral("按時間查詢"));
    PageControl2->addTab(TabSheet4, QStringLiteral("按袋號查詢"));
    header_layout()->addWidget(PageControl2);

    // 統計 and 明細.
    DBEh1->set_columns({{"date", "掃描時間"},
                        {"bagno", "袋號"},
                        {"stat_code1", "掃描類型"},
                        {"loc_name", "當前站點"},
                        {"ctrname", "下一站"},
                        {"weig", "重量"},
                        {"pcs", "票數"},
                        {"airno", "航班號"},
                        {"air_date", "起飛時間"},
                        {"operator", "操作員"},
                        {"ctrno", "", false},
                        {"loc_code", "", false},
                        {"id", "", false}});
    DBeh2->set_columns(waybill_columns());
    statform::panel(StatusBar1, 0)->setText(QStringLiteral("袋數"));
    statform::panel(StatusBar1, 2)->setText(QStringLiteral("重量"));
    statform::panel(StatusBar1, 3)->setText(QStringLiteral("0.00"));
    // set_detail_totals() writes panels 0 to 5, so panels 4 and 5 must exist before its first call
    // just below.
    for (int i = 4; i < 6; ++i) {
        auto* label = new QLabel(QStringLiteral("0"), StatusBar2);
        label->setObjectName(QStringLiteral("StatusBar2_panel%1").arg(i));
        label->setFixedWidth(70);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar2->addWidget(label);
    }
    set_detail_totals(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00"));

    // 全部明細.
    TabSheet5 = make_control<QWidget>(nullptr, "TabSheet5");
    auto* l5 = new QVBoxLayout(TabSheet5);
    l5->setContentsMargins(0, 0, 0, 0);
    l5->setSpacing(0);
    // The list of all waybills has its own record set, so loading it does not replace the current
    // bag's waybills in ADOQuery2.
    ADOQuery3 = new RecordSet(this);
    ADOQuery3->setObjectName(QStringLiteral("ADOQuery3"));
    DBEh3 = make_control<DataGrid>(TabSheet5, "DBEh3");
    DBEh3->set_record_set(ADOQuery3);
    DBEh3->set_columns(waybill_columns());
    Footer3 = new statform::GridFooter(DBEh3, TabSheet5);
    Footer3->setObjectName(QStringLiteral("Footer3"));
    Footer3->set_text(QStringLiteral("date"), QStringLiteral("票數："));
    Footer3->set_count(QStringLiteral("bagno"));
    Footer3->set_sum(QStringLiteral("pcs"), 0);
    Footer3->set_sum(QStringLiteral("actual"), 2);
    GroupBox3 = new SearchGroup(TabSheet5, QStringLiteral("GroupBox3"),
                                SearchGroup::numbered(QStringLiteral("RadioButton"), 1, 5),
                                QStringLiteral("ComboBox31"), QStringLiteral("BitBtn31"));
    ComboBox31 = GroupBox3->combo;
    BitBtn31 = GroupBox3->button;
    GroupBox3->set_titles(waybill_titles);
    GroupBox1->set_titles({QStringLiteral("袋號"), QStringLiteral("航班號")});
    GroupBox2->set_titles(waybill_titles);
    l5->addWidget(DBEh3, 1);
    l5->addWidget(Footer3);
    l5->addWidget(GroupBox3);
    PageControl1->addTab(TabSheet5, QStringLiteral("全部明細"));

    // The delays, half a second and one second, let the tab appear before its query starts.
    Timer21 = make_timer(this, "Timer21", 500);
    Timer31 = make_timer(this, "Timer31", 1000);

    statform::enter_moves_on(ComboBox_code);
    if (ComboBox_code->lineEdit())
        statform::enter_moves_on(ComboBox_code->lineEdit());
    statform::enter_moves_on(Edit_nextstation);
    for (TEdit_new* e : {Edit_station, Edit_nextstation})
        e->installEventFilter(this);
    // The type box is watched for loss of focus, on itself and on its line edit, so that typed
    // text is matched when the user leaves it.
    ComboBox_code->installEventFilter(this);
    if (ComboBox_code->lineEdit())
        ComboBox_code->lineEdit()->installEventFilter(this);
    connect(Edit_station, &TEdit_new::exited, this, [this] { check_station_edit(Edit_station, station_); });
    connect(Edit_nextstation, &TEdit_new::exited, this, [this] { check_station_edit(Edit_nextstation, next_); });
    connect(BitBtn_stano, &QPushButton::clicked, this, [this] { BitBtn_stanoClick(); });
    connect(BitBtn_nextstation, &QPushButton::clicked, this, [this] { BitBtn_nextstationClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            TabSheet3Show();
        else
            TabSheet4Show();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { page_changed(index); });
    connect(Timer21, &QTimer::timeout, this, [this] {
        // Stopped before the work begins, so one start gives one load even if the query, or a
        // message it raises, lasts longer than the interval. Timer31 follows the same rule.
        Timer21->stop();
        Timer21Timer();
    });
    connect(Timer31, &QTimer::timeout, this, [this] {
        Timer31->stop();
        Timer31Timer();
    });
    connect(GroupBox3, &SearchGroup::search_requested, this, [this] {
        grid_search::tab_search(ComboBox31, DBEh3, ADOQuery3, GroupBox3->field(waybill_fields), false);
    });
    connect(DBEh3, &DataGrid::title_clicked, this, [this](int column) { toggle_column_sort(DBEh3, column); });
}

Ts_pod_baglist_form::~Ts_pod_baglist_form() = default;

// Puts the form into its starting state: first scan type, period from yesterday to now, and the
// station of the login.
void Ts_pod_baglist_form::FormShow()
{
    Ttable_cen1Form::FormShow();
    ComboBox_code->setCurrentIndex(0);
    ComboBox_code->setEditText(ComboBox_code->itemText(0));
    // Called directly because setting the text moves no focus; it brings the label and the column
    // title into line with the first type.
    ComboBox_codeExit();
    const monitor::Period p = monitor::yesterday_to_now(app_now());
    statform::set_period_value(DateTime1, Time1, p.from.date(), p.from.time());
    statform::set_period_value(DateTime2, time2, p.to.date(), p.to.time());
    PageControl2->setCurrentIndex(0);
    // Selecting a tab that is already current emits no signal, so the first page is set up by
    // hand.
    TabSheet3Show();

    tab1_fields = bag_fields;
    tab2_fields = waybill_fields;

    const LoginValues& l = login();
    choose_station(l.login_station_code, l.login_station_name);
    // Whether another station may be chosen depends on the login under the Centre rule. Without
    // that right, the field and its button stay disabled and the query keeps the login's station.
    const bool may_choose = monitor::may_choose_station(monitor::StationRule::Centre, l);
    Edit_station->setEnabled(may_choose);
    BitBtn_stano->setEnabled(may_choose);
}

// Code, name and visible text are set together. check_station_edit() later compares the text with
// the stored name, so setting only one of them would make it reject the field or leave the query
// with the wrong code.
void Ts_pod_baglist_form::choose_station(const QString& code, const QString& name)
{
    station_ = {code, name};
    Edit_station->setText(name);
}

void Ts_pod_baglist_form::choose_next_station(const QString& code, const QString& name)
{
    next_ = {code, name};
    Edit_nextstation->setText(name);
}

void Ts_pod_baglist_form::TabSheet3Show()
{
    Panel_search1->show();
    Panel_search2->hide();
    focus_field(DateTime1);
}

void Ts_pod_baglist_form::TabSheet4Show()
{
    Panel_search2->show();
    Panel_search1->hide();
    focus_field(Memo);
}

// shown_page_ still holds the page being left when this runs. Leaving the list of all waybills
// also stops its timer, so a visit of less than a second runs no query; returning loads the list
// afresh from the bags then shown.
void Ts_pod_baglist_form::page_changed(int index)
{
    QWidget* page = PageControl1->widget(index);
    // The test for a negative index covers the state in which no earlier page is known.
    if (shown_page_ >= 0 && PageControl1->widget(shown_page_) == TabSheet5 && page != TabSheet5) {
        // Leaving 全部明細 drops its list.
        Timer31->stop();
        ADOQuery3->close();
    }
    shown_page_ = index;
    if (page == TabSheet2)
        Timer21->start();
    else if (page == TabSheet5)
        Timer31->start();
}

// Matches the text without regard to case and replaces it with the listed spelling. The type also
// decides what the other station is called, so its title goes both to the label and to the ctrname
// column. Unknown text returns false and leaves the text and both titles as they were.
bool Ts_pod_baglist_form::ComboBox_codeExit()
{
    const QString text = ComboBox_code->currentText().trimmed();
    for (const QString& item : bagquery::kind_names()) {
        if (item.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        ComboBox_code->setEditText(item);
        const QString title = bagquery::counterpart_title(item);
        Label4->setText(title);
        DBEh1->set_column_title(grid_column_by_field(DBEh1, QStringLiteral("ctrname")), title);
        return true;
    }
    return false;
}

// Accepts a field only if it is empty or shows the name of the stored pair. With "North" stored,
// "North " is trimmed and accepted, while "South" brings a warning and takes the focus back: typed
// names are not looked up, so another station has to come from the lookup button.
void Ts_pod_baglist_form::check_station_edit(TEdit_new* edit, ChosenPair& pair)
{
    const QString text = edit->text().trimmed();
    if (text != edit->text())
        edit->setText(text);
    if (text.isEmpty()) {
        // An emptied field drops the code, so a search cannot go on using a station that is no
        // longer shown.
        pair.code.clear();
        return;
    }
    if (text == pair.name)
        return;
    seam::warning(this, text_station_unknown);
    take_focus_back(edit);
}

bool Ts_pod_baglist_form::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and still goes on to the base class, so the box handles its
    // loss of focus as usual.
    if ((watched == ComboBox_code || watched == ComboBox_code->lineEdit()) && event->type() == QEvent::FocusOut)
        ComboBox_codeExit();
    return Ttable_cen1Form::eventFilter(watched, event);
}

void Ts_pod_baglist_form::BitBtn_stanoClick()
{
    // Guards calls made other than by a click, so the station cannot be changed while the login's
    // rights keep it fixed.
    if (!BitBtn_stano->isEnabled())
        return;
    lookup_return::Choice choice;
    if (pick_choice(choice, 1, this))
        choose_station(choice.code, choice.name);
    focus_field(Edit_station);
}

void Ts_pod_baglist_form::BitBtn_nextstationClick()
{
    lookup_return::Choice choice;
    // If nothing is picked, the earlier pair and the visible text stay as they were.
    if (pick_choice(choice, 1, this))
        choose_next_station(choice.code, choice.name);
    focus_field(Edit_nextstation);
}

// Shared end of both searches: it runs the statement into ADOQuery1 and brings the bag count and
// weight into line with the result.
void Ts_pod_baglist_form::open_bags(const bagquery::Statement& statement)
{
    DbError error;
    bool opened = false;
    // Without a link, `opened` stays false and the failure branch handles it. The statement is run
    // only if obtaining the database gave no error.
    if (ADOQuery1_link) {
        const QSqlDatabase db = ADOQuery1_link->database(&error);
        opened = !error.is_error() && bagquery::open(ADOQuery1, db, statement, &error);
    }
    if (!opened) {
        // Both figures are set to zero, so a failed search does not leave the totals of the
        // previous list on display.
        statform::panel(StatusBar1, 1)->setText(QStringLiteral("0"));
        statform::panel(StatusBar1, 3)->setText(QStringLiteral("0.00"));
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    show_bag_totals();
    // Makes the first bag the current one, which is the bag whose waybills the detail tab loads.
    ADOQuery1->first();
}

void Ts_pod_baglist_form::BitBtn1Click()
{
    Ttable_cen1Form::BitBtn1Click();
    // Both parts are needed: the text shows that a station is entered, the code is what the query
    // uses.
    if (Edit_station->text().trimmed().isEmpty() || station_.code.isEmpty()) {
        seam::warning(this, text_no_station);
        focus_field(Edit_station);
        return;
    }
    if (!monitor::check_period(this, date1, date2)) {
        focus_field(DateTime1);
        return;
    }
    bagquery::BagsByTime c;
    c.from = date1;
    c.to = date2;
    c.kind = ComboBox_code->currentText().trimmed();
    c.station = station_.code;
    // The other station narrows the search only when its field has text; otherwise counterpart
    // keeps its initial value.
    if (!Edit_nextstation->text().trimmed().isEmpty())
        c.counterpart = next_.code;
    open_bags(bagquery::bags_by_time(c));
}

// Goes to the bag list first and closes the old result before the memo is read, so a memo without
// bag numbers leaves an empty list, not the earlier bags.
void Ts_pod_baglist_form::BitBtn3Click()
{
    PageControl1->setCurrentIndex(0);
    ADOQuery1->close();
    const QStringList numbers = bagquery::bag_numbers(Memo->toPlainText());
    if (numbers.isEmpty())
        return;
    open_bags(bagquery::bags_by_number(numbers));
}

// The row count serves as the number of bags; the weight is the sum over the weig column. The
// captions beside them were set once in the constructor.
void Ts_pod_baglist_form::show_bag_totals()
{
    const bagquery::Totals t = bagquery::totals(*ADOQuery1, QString(), QStringLiteral("weig"));
    statform::panel(StatusBar1, 1)->setText(QString::number(t.rows));
    statform::panel(StatusBar1, 3)->setText(bagquery::amount_text(t.decimal_sum));
}

// Captions stand in the even panels and values in the odd ones. The values arrive as finished
// text, so the constructor and the failure path can pass plain zeros.
void Ts_pod_baglist_form::set_detail_totals(const QString& rows, const QString& pieces, const QString& weight)
{
    statform::panel(StatusBar2, 0)->setText(QStringLiteral("票數"));
    statform::panel(StatusBar2, 1)->setText(rows);
    statform::panel(StatusBar2, 2)->setText(QStringLiteral("件數"));
    statform::panel(StatusBar2, 3)->setText(pieces);
    statform::panel(StatusBar2, 4)->setText(QStringLiteral("實重"));
    statform::panel(StatusBar2, 5)->setText(weight);
}

void Ts_pod_baglist_form::show_detail_totals()
{
    const bagquery::Totals t = bagquery::totals(*ADOQuery2, QStringLiteral("pcs"), QStringLiteral("actual"));
    set_detail_totals(QString::number(t.rows), QString::number(t.count_sum), bagquery::amount_text(t.decimal_sum));
}

// Loads the waybills of the current bag. With no open list, no rows or no current row there is no
// key to search by, and the function ends without touching the detail list or its totals.
void Ts_pod_baglist_form::Timer21Timer()
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty() || ADOQuery1->current() < 0)
        return;
    const bagquery::Statement s = bagquery::waybills_of_bag(bagquery::key_of(*ADOQuery1, ADOQuery1->current()));
    DbError error;
    bool opened = false;
    if (ADOQuery2_link) {
        const QSqlDatabase db = ADOQuery2_link->database(&error);
        opened = !error.is_error() && bagquery::open(ADOQuery2, db, s, &error);
    }
    if (!opened) {
        // A failed load shows zeros, so the totals of another bag are not taken for this one's.
        set_detail_totals(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00"));
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    show_detail_totals();
    ADOQuery2->first();
}

// Loads the waybills of all listed bags with one statement: the keys are collected row by row
// first, so ten bags give ten keys but a single query.
void Ts_pod_baglist_form::Timer31Timer()
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty())
        return;
    QList<bagquery::BagKey> keys;
    for (int row = 0; row < ADOQuery1->record_count(); ++row)
        keys << bagquery::key_of(*ADOQuery1, row);
    DbError error;
    bool opened = false;
    // The list of all waybills uses the same link as the current bag's waybills, although it fills
    // its own record set.
    if (ADOQuery2_link) {
        const QSqlDatabase db = ADOQuery2_link->database(&error);
        opened = !error.is_error() && bagquery::open(ADOQuery3, db, bagquery::waybills_of_bags(keys), &error);
    }
    if (!opened) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    ADOQuery3->first();
}

void Ts_pod_baglist_form::BitBtn_excelClick()
{
    // The bag list on its tab; the current bag's waybills on any other.
    const bool bags = PageControl1->currentIndex() == 0;
    // The file question and the timer must refer to the same list: Timer1 goes with the bags,
    // Timer2 with the waybills. If the question returns false, neither timer starts.
    if (statform::ask_tab_excel_file(this, bags ? ADOQuery1 : ADOQuery2, excel_file))
        (bags ? Timer1 : Timer2)->start();
}

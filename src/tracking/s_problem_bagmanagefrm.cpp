/*
 * Builds the bag window on top of its base form, fills one list of bags and, on demand, the
 * waybills of the current bag, and sends problem records for every listed bag. Both searches turn
 * their input into a statement and meet in open_bags, which fills ADOQuery1 and its totals.
 * Turning to the waybill page starts a short timer whose handler reads the current bag from
 * ADOQuery1 and fills ADOQuery2. The problem button only opens the reason dialog; the writing is
 * done by insert_bag_problems, which works on the rows then in ADOQuery1, so a bag search has to
 * come first.
 */
#include "s_problem_bagmanagefrm.h"

#include "appclock.h"
#include "bagproblem.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "formparts.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "monitorrules.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "s_problem_bagdlg.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Two more panels of 70 pixels after a status bar's four.
void add_two_panels(QStatusBar* bar)
{
    // The numbering goes on from the bar's existing panels, 0 to 3, so the new labels end in
    // _panel4 and _panel5.
    for (int i = 4; i < 6; ++i) {
        auto* label = new QLabel(QStringLiteral("0"), bar);
        label->setObjectName(bar->objectName() + QStringLiteral("_panel%1").arg(i));
        label->setFixedWidth(70);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(label);
    }
}

// Titles and values alternate along the bar: entry i goes to panels 2*i and 2*i+1, so the third
// pair lands on 4 and 5. Those two exist only after add_two_panels, and both lists need at least
// three entries.
void set_totals(QStatusBar* bar, const QStringList& titles, const QStringList& values)
{
    for (int i = 0; i < 3; ++i) {
        statform::panel(bar, 2 * i)->setText(titles.at(i));
        statform::panel(bar, 2 * i + 1)->setText(values.at(i));
    }
}

const QStringList bag_titles = {QStringLiteral("記錄數"), QStringLiteral("票數"), QStringLiteral("重量")};
const QStringList detail_titles = {QStringLiteral("票數"), QStringLiteral("件數"), QStringLiteral("重量")};
const QStringList no_totals = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00")};

}  // namespace

Ts_problem_bagmanageform::Ts_problem_bagmanageform(QWidget* parent) : Ttable_cen1Form(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    // The period panel is the base's, under this window's own names; it has
    // no station.
    DateTime1->setObjectName(QStringLiteral("DateTime_11"));
    Time1->setObjectName(QStringLiteral("time_11"));
    DateTime2->setObjectName(QStringLiteral("DateTime_22"));
    time2->setObjectName(QStringLiteral("time_22"));
    Label1->setText(QStringLiteral("起始時間"));
    Label2->setText(QStringLiteral("終止時間"));
    Label3->setText(QStringLiteral("航 班 號"));
    Edit_station->hide();
    BitBtn_stano->hide();
    ComboBox_airno = make_control<QComboBox>(Panel_search1, "ComboBox_airno");
    ComboBox_airno->setEditable(true);
    ComboBox_airno->setInsertPolicy(QComboBox::NoInsert);
    // The cast is unchecked and relies on the base laying Panel_search1 out in a QHBoxLayout. The
    // flight box is placed directly after its label, wherever that label stands in the row.
    auto* row = static_cast<QHBoxLayout*>(Panel_search1->layout());
    row->insertWidget(row->indexOf(Label3) + 1, ComboBox_airno);

    PageControl2 = make_control<QTabWidget>(Panel1, "PageControl2");
    // The two pages start without a parent; addTab below hands them to PageControl2, which then
    // owns them.
    TabSheet3 = make_control<QWidget>(nullptr, "TabSheet3");
    TabSheet4 = make_control<QWidget>(nullptr, "TabSheet4");
    // The period panel has to leave the header before the layout of TabSheet3 takes it in, since a
    // widget belongs to one layout at a time.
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
    PageControl2->addTab(TabSheet3, QStringLiteral("按航班時間查詢"));
    PageControl2->addTab(TabSheet4, QStringLiteral("按袋號查詢"));
    header_layout()->addWidget(PageControl2);

    BitBtn_problem = make_button<TBitBtn>(Panel5, "BitBtn_problem", QStringLiteral("問題"));
    toolbar_layout()->insertWidget(0, BitBtn_problem);

    // The last four columns carry false and are not shown.
    DBEh1->set_columns({{"air_date", "航班時間"},
                        {"airno", "航班號"},
                        {"bagno", "袋號"},
                        {"loc_name", "起飛站點"},
                        {"ctrname", "目的站點"},
                        {"pcs", "票數"},
                        {"weig", "重量"},
                        {"operator", "操作員"},
                        {"date", "點貨時間"},
                        {"ctrno", "下一站代號", false},
                        {"loc_code", "", false},
                        {"stat_code", "", false},
                        {"id", "", false}});
    DBeh2->set_columns({{"date", "裝袋時間"},   {"bagno", "袋號"},     {"jobno", "運單號碼"}, {"pcs", "件數"},
                        {"actual", "實重"},     {"manino", "倉單號碼"}, {"hub", "路線"},       {"dest", "目的代號"},
                        {"enaddr2", "目的地"},  {"clno", "客戶代號"},   {"shipp", "客戶名稱"}, {"consin", "收件公司"},
                        {"cnaddr", "收件地址"}});
    // The extra panels must be there before set_totals writes to them.
    add_two_panels(StatusBar1);
    add_two_panels(StatusBar2);
    set_totals(StatusBar1, bag_titles, no_totals);
    set_totals(StatusBar2, detail_titles, no_totals);
    tab1_fields = {QStringLiteral("bagno"), QStringLiteral("airno")};
    tab2_fields = {QStringLiteral("jobno"), QStringLiteral("bagno")};
    GroupBox1->set_titles({QStringLiteral("袋號"), QStringLiteral("航班號")});
    GroupBox2->set_titles({QStringLiteral("運單號碼"), QStringLiteral("袋號")});

    Timer21 = make_timer(this, "Timer21", 500);

    statform::enter_moves_on(ComboBox_airno);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_problem, &QPushButton::clicked, this, [this] { BitBtn_problemClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { page_changed(index); });
    // Page 0 is the flight time search, so its first date gets the focus; the other page starts in
    // the memo.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        focus_field(index == 0 ? static_cast<QWidget*>(DateTime1) : Memo);
    });
    // Stopping the timer first makes each start lead to one load, not to a load every half second.
    connect(Timer21, &QTimer::timeout, this, [this] {
        Timer21->stop();
        Timer21Timer();
    });
}

Ts_problem_bagmanageform::~Ts_problem_bagmanageform() = default;

void Ts_problem_bagmanageform::FormShow()
{
    Ttable_cen1Form::FormShow();
    const monitor::Period p = monitor::yesterday_to_now(app_now());
    statform::set_period_value(DateTime1, Time1, p.from.date(), p.from.time());
    statform::set_period_value(DateTime2, time2, p.to.date(), p.to.time());
    // Setting an index that is already current emits no signal, so the focus is set here
    // explicitly and not left to the page handler.
    PageControl2->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
    focus_field(DateTime1);
}

// Problems can be entered only while the bag list is in front. The waybills are loaded with a
// delay, and starting a running timer restarts it, so flipping quickly between the pages ends in
// one query.
void Ts_problem_bagmanageform::page_changed(int index)
{
    const bool bags = PageControl1->widget(index) == TabSheet1;
    BitBtn_problem->setEnabled(bags);
    if (!bags)
        Timer21->start();
}

// Common end of both searches. Without a link, or when the database or the statement fails, opened
// stays false, the totals go back to zero and the method returns before it touches the rows.
void Ts_problem_bagmanageform::open_bags(const QString& sql, const QVariantList& values)
{
    DbError error;
    bool opened = false;
    if (ADOQuery1_link) {
        const QSqlDatabase db = ADOQuery1_link->database(&error);
        opened = !error.is_error() && bagproblem::open(ADOQuery1, db, {sql, values}, &error);
    }
    show_bag_totals(opened);
    if (!opened) {
        // The window's own message appears only when handle_db_error returns true.
        if (handle_db_error(this, error.text))
            seam::warning(this, text_bags_failed);
        return;
    }
    ADOQuery1->first();
}

void Ts_problem_bagmanageform::BitBtn1Click()
{
    // The base handler runs before date1 and date2 are read for the statement.
    Ttable_cen1Form::BitBtn1Click();
    const bagproblem::Statement s = bagproblem::bags_by_flight(date1, date2, ComboBox_airno->currentText());
    open_bags(s.sql, s.values);
}

void Ts_problem_bagmanageform::BitBtn3Click()
{
    // The result belongs to the bag page, so that page comes forward first, even when the memo
    // turns out to hold no number.
    PageControl1->setCurrentIndex(0);
    const QStringList numbers = bagproblem::bag_numbers(Memo->toPlainText());
    // Without a number no query runs, and the earlier list and its totals stay as they are.
    if (numbers.isEmpty())
        return;
    const bagproblem::Statement s = bagproblem::bags_by_number(numbers);
    open_bags(s.sql, s.values);
}

void Ts_problem_bagmanageform::show_bag_totals(bool opened)
{
    if (!opened || !ADOQuery1->is_active()) {
        set_totals(StatusBar1, bag_titles, no_totals);
        return;
    }
    // The first total is the number of rows, the second the sum of pcs and the third the sum of
    // weig.
    const bagproblem::Totals t = bagproblem::totals(*ADOQuery1, QStringLiteral("pcs"), QStringLiteral("weig"));
    set_totals(StatusBar1, bag_titles,
               {QString::number(t.rows), QString::number(t.count_sum), bagproblem::amount_text(t.decimal_sum)});
}

void Ts_problem_bagmanageform::show_detail_totals(bool opened)
{
    if (!opened || !ADOQuery2->is_active()) {
        set_totals(StatusBar2, detail_titles, no_totals);
        return;
    }
    const bagproblem::Totals t = bagproblem::totals(*ADOQuery2, QStringLiteral("pcs"), QStringLiteral("actual"));
    set_totals(StatusBar2, detail_titles,
               {QString::number(t.rows), QString::number(t.count_sum), bagproblem::amount_text(t.decimal_sum)});
}

void Ts_problem_bagmanageform::Timer21Timer()
{
    // Half a second has passed since the page change, so the user may have left the page again or
    // the bag list may have been emptied; all of it is checked anew.
    if (PageControl1->currentWidget() != TabSheet2 || !ADOQuery1->is_active() || ADOQuery1->is_empty())
        return;
    // With no current row, a negative position, the first bag is taken: -1 becomes 0.
    const int current = ADOQuery1->current() < 0 ? 0 : ADOQuery1->current();
    const bagproblem::Statement s =
        bagproblem::waybills_of_bag(ADOQuery1->value(current, QStringLiteral("bagno")).toString());
    DbError error;
    bool opened = false;
    if (ADOQuery2_link) {
        const QSqlDatabase db = ADOQuery2_link->database(&error);
        opened = !error.is_error() && bagproblem::open(ADOQuery2, db, s, &error);
    }
    show_detail_totals(opened);
    if (!opened) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_detail_failed);
        return;
    }
    ADOQuery2->first();
}

void Ts_problem_bagmanageform::BitBtn_problemClick()
{
    if (!BitBtn_problem->isEnabled() || !ADOQuery1->is_active() || ADOQuery1->is_empty())
        return;
    if (seam::ask(this, text_ask_problem) != seam::Yes)
        return;
    // The dialog lives only for this call and is destroyed when run_dialog returns.
    auto dialog = std::make_unique<Ts_problem_bagdialog>(this);
    seam::run_dialog(dialog.get());
}

bool Ts_problem_bagmanageform::insert_bag_problems(QWidget* window, const QString& reason)
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty())
        return false;
    // The login state is read after the reconnect question, so a connection regained there lets
    // the write go on.
    ask_reconnect(window);
    if (!login().login_online)
        return false;
    // The whole list is taken, whichever row is current.
    QStringList numbers;
    for (int row = 0; row < ADOQuery1->record_count(); ++row)
        numbers << ADOQuery1->value(row, QStringLiteral("bagno")).toString().trimmed();
    // The bag numbers of the list, once each, in list order: the server
    // walks them in one call, as the user would one by one.
    numbers.removeAll(QString());
    // Rows "A1", "", "A1", "B2" leave A1 and B2. The count matters below, where bags_done is
    // compared with the size of this list; a repeated number would make a complete run look short.
    numbers.removeDuplicates();

    const LoginValues& l = login();
    Tbagproblem call;
    call.loc_code = l.login_station_code;
    call.loc_name = l.login_station_name;
    call.operator_ = l.login_userid;
    call.problem = reason.trimmed();
    call.c1 = l.login_network;
    DbError error;
    if (!call.write(numbers, &error)) {
        if (handle_db_error(window, error.text))
            seam::warning(window, text_insert_failed);
        return false;
    }
    // A call can succeed and still not cover every bag. With 3 numbers and 2 done the user gets
    // the warning and the result is false, just as for a failed call.
    if (call.bags_done < numbers.size()) {
        seam::warning(window, text_insert_failed);
        return false;
    }
    seam::information(window, QStringLiteral("成功插入裝袋問題POD共") + QString::number(call.recordcount) +
                                  QStringLiteral("筆！！！"));
    return true;
}

/*
 * Searches a station's weighings in a period and shows them with totals in the status bar,
 * optionally limited by a weight difference. The tab selects arrival or shipping scans, and page()
 * reads it both for the wording and for the query. FormShow puts every criterion back to its
 * default; BitBtn_searchClick turns the criteria into a statement, opens ADOQuery and refreshes
 * the panels. The panels are made once from the zero totals and later found again by object name.
 */
#include "s_shipment_weigmanagefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>

Ts_shipment_weigmanageForm::Ts_shipment_weigmanageForm(QWidget* parent) : TtablestaticForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print});
    Label1->setText(QStringLiteral("掃描時間"));
    Label2->setText(QStringLiteral("終止時間"));
    Label3->setText(QStringLiteral("當前站點"));
    BitBtn1->setText(QStringLiteral("查詢"));

    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    TabSheet4 = make_control<QWidget>(nullptr, "TabSheet4");
    TabSheet6 = make_control<QWidget>(nullptr, "TabSheet6");
    PageControl1->addTab(TabSheet4, QStringLiteral("按到件掃描查詢"));
    PageControl1->addTab(TabSheet6, QStringLiteral("按出貨掃描查詢"));
    // The pages stay empty, so the height leaves room for little more than the tab bar.
    PageControl1->setMaximumHeight(28);

    auto* row = new QHBoxLayout;
    Label4 = make_control<QLabel>(Panel1, "Label4", QStringLiteral("下一站點"));
    Edit_next = make_control<TEdit_new>(Panel1, "Edit_next");
    BitBtn_next = make_button<TBitBtn>(Panel1, "BitBtn_next", QStringLiteral("..."));
    BitBtn_next->setFixedWidth(26);
    CheckBox_weig = make_control<QCheckBox>(Panel1, "CheckBox_weig", QStringLiteral("重量差額"));
    // The caption starts from false, the initial value of actual_over; the two must be changed
    // together.
    Button_11 = make_control<QPushButton>(Panel1, "Button_11", weighmonitor::direction_caption(false));
    edit_weig = make_control<TEdit_new>(Panel1, "edit_weig");
    edit_weig->setAlignment(Qt::AlignRight);
    edit_weig->setMaximumWidth(80);
    // The element type is spelled out because the controls are of different classes and the
    // compiler could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, Edit_next, BitBtn_next, CheckBox_weig, Button_11,
                                                      edit_weig})
        row->addWidget(w);
    row->addStretch(1);
    header_layout()->insertWidget(0, PageControl1);
    header_layout()->addLayout(row);

    station = new monitor::LookupField(this, Edit_station, BitBtn_stano, 1);
    next = new monitor::LookupField(this, Edit_next, BitBtn_next, 1);
    // Both station fields get the same settings, so a change here applies to the current station
    // and to the counterpart alike.
    for (monitor::LookupField* f : {station, next}) {
        f->unknown_text = text_no_station;
        f->empty_clears = true;
        f->enter_moves_on();
    }
    DateTime1KeyPress(edit_weig);

    Radio_1->setText(QStringLiteral("運單號碼"));
    for (QRadioButton* radio : {Radio_2, Radio_3, Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();

    DBEh->set_columns({
        {QStringLiteral("date"), QStringLiteral("掃描時間"), true, 130},
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 110},
        {QStringLiteral("loc_code"), QStringLiteral("站點代號"), true, 70},
        {QStringLiteral("loc_name"), QStringLiteral("當前站點"), true, 90},
        {QStringLiteral("stat_code"), QStringLiteral("類型"), false, 40},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 50},
        {QStringLiteral("actual"), QStringLiteral("實重"), true, 70},
        {QStringLiteral("scale_weig"), QStringLiteral("核重"), true, 70},
        {QStringLiteral("actual1"), QStringLiteral("核重-實重"), true, 80},
        {QStringLiteral("ctrno"), QStringLiteral("下一站代號"), true, 80},
        {QStringLiteral("ctrname"), QStringLiteral("下一站點"), true, 90},
        {QStringLiteral("operator"), QStringLiteral("操作員"), false, 70},
        {QStringLiteral("remark"), QStringLiteral("備注"), false, 80},
    });

    StatusBar2->setSizeGripEnabled(false);
    // The zero totals supply the starting texts and also decide how many panels there are.
    const QStringList texts = weighmonitor::zero_totals().panels();
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts.at(i), StatusBar2);
        // show_panels builds the same name from the index, so the pattern must match in both
        // places.
        label->setObjectName(QStringLiteral("StatusBar2_panel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Widths alternate by index: panel 0 gets at least 50 pixels, panel 1 at least 70, panel 2
        // again 50.
        label->setMinimumWidth(i % 2 ? 70 : 50);
        StatusBar2->addWidget(label);
    }
    StatusBar2->show();

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { show_page_wording(); });
    // The clicked signal comes from the user and not from setChecked, so FormShow has to reset the
    // amount field itself.
    connect(CheckBox_weig, &QCheckBox::clicked, this, [this] { CheckBox_weigClick(); });
    connect(Button_11, &QPushButton::clicked, this, [this] { Button_11Click(); });
    connect(edit_weig, &TEdit_new::exited, this, [this] { Edit_weigExit(); });
}

Ts_shipment_weigmanageForm::~Ts_shipment_weigmanageForm() = default;

void Ts_shipment_weigmanageForm::FormShow()
{
    TtablestaticForm::FormShow();
    // The flag and the button's caption are reset together, since the caption is how the user sees
    // the direction.
    actual_over = false;
    Button_11->setText(weighmonitor::direction_caption(actual_over));
    search_fields = QStringList{"jobno"};
    // The period starts afresh from the program's clock at each showing, with 23:59 as the end
    // time.
    const monitor::Period p = monitor::today_until(app_now(), QTime(23, 59));
    statform::set_period_value(DateTime1, Time1, p.from.date(), p.from.time());
    statform::set_period_value(DateTime2, time2, p.to.date(), p.to.time());
    CheckBox_weig->setChecked(false);
    edit_weig->setEnabled(false);
    edit_weig->setText(QStringLiteral("0"));
    station->take_login_station(monitor::StationRule::Centre);
    // The shipping page is the default although it is the second tab.
    PageControl1->setCurrentWidget(TabSheet6);
    // Needed even after setCurrentWidget, which emits no signal if TabSheet6 was already current.
    show_page_wording();
}

// TabSheet4 alone means Arrival; any other state counts as Shipping.
weighmonitor::Page Ts_shipment_weigmanageForm::page() const
{
    return PageControl1->currentWidget() == TabSheet4 ? weighmonitor::Page::Arrival : weighmonitor::Page::Shipping;
}

void Ts_shipment_weigmanageForm::show_page_wording()
{
    Label4->setText(weighmonitor::counterpart_label(page()));
    // The first title is for the counterpart's code, the second for its name, so the list must
    // hold at least two entries.
    const QStringList titles = weighmonitor::counterpart_titles(page());
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrno")), titles.at(0));
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrname")), titles.at(1));
}

void Ts_shipment_weigmanageForm::CheckBox_weigClick()
{
    edit_weig->setEnabled(CheckBox_weig->isChecked());
    // The amount returns to 0 on ticking and on unticking, so a figure typed earlier does not
    // linger in the disabled field.
    edit_weig->setText(QStringLiteral("0"));
    if (CheckBox_weig->isChecked())
        focus_field(edit_weig);
}

void Ts_shipment_weigmanageForm::Edit_weigExit()
{
    // The typed text is normalised on leaving the field, and a blank result becomes 0, so the
    // field does not stay empty.
    const QString text = align_mask_number(edit_weig->text());
    edit_weig->setText(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
}

void Ts_shipment_weigmanageForm::Button_11Click()
{
    // Flips the direction for the next search; the rows already listed are not filtered again.
    actual_over = !actual_over;
    Button_11->setText(weighmonitor::direction_caption(actual_over));
}

// Writes the texts to the panels by index. A text without a panel is skipped, and a panel beyond
// the end of the list keeps what it shows.
void Ts_shipment_weigmanageForm::show_panels(const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        if (auto* label = StatusBar2->findChild<QLabel*>(QStringLiteral("StatusBar2_panel%1").arg(i)))
            label->setText(texts.at(i));
}

void Ts_shipment_weigmanageForm::show_weight_totals()
{
    // The totals are worked out from the rows in ADOQuery, so this belongs after a successful
    // open.
    show_panels(weighmonitor::totals(*ADOQuery).panels());
}

void Ts_shipment_weigmanageForm::BitBtn_searchClick()
{
    // The base runs first; date1 and date2, used below, are not set anywhere in this class.
    TtablestaticForm::BitBtn_searchClick();
    if (!station->require(this) || !monitor::check_period(this, date1, date2))
        return;
    weighmonitor::Criteria c;
    c.page = page();
    c.from = date1;
    c.to = date2;
    c.station = station->code();
    c.counterpart = next->code_if_filled();
    // The direction and the amount are passed on even when the box is not ticked; this flag tells
    // whether the difference was asked for.
    c.difference = CheckBox_weig->isChecked();
    c.actual_over = actual_over;
    // Text that cannot be parsed counts as an amount of zero and does not stop the search.
    c.amount = Decimal::parse(edit_weig->text().trimmed()).value_or(Decimal(0, 2));
    const tracking::Statement s = weighmonitor::query(c);
    DbError error;
    if (!monitor::open_statement(ADOQuery, ADOQuery_link, {s.sql, s.values}, &error)) {
        // The totals of an earlier search must not stand beside a failed one, so the panels go
        // back to zero.
        show_panels(weighmonitor::zero_totals().panels());
        // The general message follows only when handle_db_error returns true.
        if (handle_db_error(this, error.text))
            seam::warning(this, text_failed);
        return;
    }
    show_weight_totals();
}

/*
 * Lists shipping and arrival scans that lack their counterpart, chosen by two levels of tabs and a
 * few criteria. The outer tab gives the side and the inner tab on that page gives the gap; side()
 * and gap() read them from the widgets when needed, so no copy of the choice has to be kept in
 * step. bitbtn_serverClick gathers everything into one Criteria and passes its statement to
 * monitor::run_counted. Switching the outer tab changes wording alone and does not query again.
 */
#include "s_shipment_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page is made without a parent because addTab hands it to the tab widget, which then owns it.
// The returned pointer is kept, since side() and gap() tell the pages apart by address.
QWidget* add_page(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = make_control<QWidget>(nullptr, name);
    pages->addTab(page, caption);
    return page;
}

// Puts a second tab widget inside an outer page and lets it fill that page through a layout.
QTabWidget* inner_pages(QWidget* page, const char* name)
{
    auto* pages = make_control<QTabWidget>(page, name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pages);
    return pages;
}

}  // namespace

Ts_shipment_manageForm::Ts_shipment_manageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print});

    PageControl2 = make_control<QTabWidget>(Panel1, "PageControl2");
    TabSheet1 = add_page(PageControl2, "TabSheet1", QStringLiteral("  出 貨 監 控  "));
    TabSheet2 = add_page(PageControl2, "TabSheet2", QStringLiteral("  到 件 監 控  "));
    PageControl1 = inner_pages(TabSheet1, "PageControl1");
    TabSheet3 = add_page(PageControl1, "TabSheet3", QStringLiteral("有發未到"));
    TabSheet4 = add_page(PageControl1, "TabSheet4", QStringLiteral("有到未發"));
    PageControl3 = inner_pages(TabSheet2, "PageControl3");
    TabSheet5 = add_page(PageControl3, "TabSheet5", QStringLiteral("有發未到"));
    TabSheet6 = add_page(PageControl3, "TabSheet6", QStringLiteral("有到未發"));
    // The innermost pages hold no controls and serve as selectors, so the height is capped to
    // leave the room to the list.
    PageControl2->setMaximumHeight(80);

    auto* criteria = new QGridLayout;
    Label_start = make_control<QLabel>(Panel1, "Label_start", QStringLiteral("起始時間"));
    Label_end = make_control<QLabel>(Panel1, "Label_end", QStringLiteral("終止時間"));
    period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
    Label9 = make_control<QLabel>(Panel1, "Label9", QStringLiteral("下一站"));
    Edit_next = make_control<TEdit_new>(Panel1, "Edit_next");
    BitBtn_next = make_button<TBitBtn>(Panel1, "BitBtn_next", QStringLiteral("..."));
    Label_stano = make_control<QLabel>(Panel1, "Label_stano", QStringLiteral("當前站"));
    Edit_stano = make_control<TEdit_new>(Panel1, "Edit_stano");
    BitBtn_stano = make_button<TBitBtn>(Panel1, "BitBtn_stano", QStringLiteral("..."));
    bitbtn_server = make_button<TBitBtn>(Panel1, "bitbtn_server", QStringLiteral("服務器查詢"));
    for (TBitBtn* b : {BitBtn_next, BitBtn_stano})
        b->setFixedWidth(26);
    criteria->addWidget(Label_start, 0, 0);
    criteria->addWidget(period.date_from, 0, 1);
    criteria->addWidget(period.time_from, 0, 2);
    criteria->addWidget(Label_end, 1, 0);
    criteria->addWidget(period.date_to, 1, 1);
    criteria->addWidget(period.time_to, 1, 2);
    criteria->addWidget(Label9, 0, 3);
    criteria->addWidget(Edit_next, 0, 4);
    criteria->addWidget(BitBtn_next, 0, 5);
    criteria->addWidget(Label_stano, 1, 3);
    criteria->addWidget(Edit_stano, 1, 4);
    criteria->addWidget(BitBtn_stano, 1, 5);
    criteria->addWidget(bitbtn_server, 0, 6, 2, 1);
    criteria->setColumnStretch(7, 1);
    header_layout()->addWidget(PageControl2);
    header_layout()->addLayout(criteria);

    next = new monitor::LookupField(this, Edit_next, BitBtn_next, 1);
    station = new monitor::LookupField(this, Edit_stano, BitBtn_stano, 1);
    station->f4 = monitor::LookupField::F4::NextControl;

    Radio_1->setText(QStringLiteral("運單號碼"));
    Radio_2->setText(QStringLiteral("操作員"));
    for (QRadioButton* radio : {Radio_3, Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();

    // The titles of ctrno and ctrname are starting values; show_side_wording replaces them
    // according to the outer tab.
    DBEh->set_columns({
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 110},
        {QStringLiteral("date"), QStringLiteral("掃描時間"), true, 130},
        {QStringLiteral("loc_name"), QStringLiteral("上一站"), false, 80},
        {QStringLiteral("ctrno"), QStringLiteral("下一站代號"), true, 80},
        {QStringLiteral("ctrname"), QStringLiteral("下一站"), true, 100},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 50},
        {QStringLiteral("n2"), QStringLiteral("重量"), true, 70},
        {QStringLiteral("operator"), QStringLiteral("操作員"), true, 80},
    });

    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    // The inner tab widgets need no such connection, because the wording depends on side() and not
    // on gap().
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { show_side_wording(); });
}

Ts_shipment_manageForm::~Ts_shipment_manageForm() = default;

void Ts_shipment_manageForm::FormShow()
{
    TtabletoolForm::FormShow();
    // The order matches the radio buttons: jobno belongs to Radio_1 and operator to Radio_2.
    search_fields = QStringList{"jobno", "operator"};
    PageControl2->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
    period.set(monitor::yesterday_to_now(app_now()));
    // Called directly because setCurrentIndex(0) emits no currentChanged when the first tab is
    // already current.
    show_side_wording();
    station->take_login_station(monitor::StationRule::Group);
    focus_field(period.date_from);
}

// TabSheet2 alone means Arrival; any other state of the outer tabs counts as Shipping.
shipmonitor::Side Ts_shipment_manageForm::side() const
{
    return PageControl2->currentWidget() == TabSheet2 ? shipmonitor::Side::Arrival : shipmonitor::Side::Shipping;
}

// Each side remembers its own inner tab, so the outer tab decides which one is read. With
// PageControl1 on TabSheet4 and PageControl3 on TabSheet5, the shipping side gives NotShipped and
// the arrival side gives NotArrived.
shipmonitor::Gap Ts_shipment_manageForm::gap() const
{
    const QWidget* inner = side() == shipmonitor::Side::Shipping ? PageControl1->currentWidget()
                                                                 : PageControl3->currentWidget();
    return inner == TabSheet4 || inner == TabSheet6 ? shipmonitor::Gap::NotShipped : shipmonitor::Gap::NotArrived;
}

void Ts_shipment_manageForm::show_side_wording()
{
    const shipmonitor::Wording w = shipmonitor::wording(side());
    Label9->setText(w.label);
    // The columns are looked up by field name, so their order in set_columns may change, but
    // renaming ctrno or ctrname there must be repeated here.
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrno")), w.code_title);
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrname")), w.name_title);
}

// The empty body replaces the base's handling, so the base must not be called from here.
void Ts_shipment_manageForm::DBEhTitleClick(int) {}

void Ts_shipment_manageForm::bitbtn_serverClick()
{
    // The checks run from left to right and stop at the first that fails, so the later ones are
    // not reached.
    if (!monitor::require_online(this) || !station->require(this) || !period.check(this))
        return;
    // Closed after the checks, so a refused click leaves the current list standing.
    ADOQuery->close();
    shipmonitor::Criteria c;
    c.side = side();
    c.gap = gap();
    c.from = period.from();
    c.to = period.to();
    // The station is required, which was checked above; the counterpart may be left empty.
    c.station = station->code();
    c.counterpart = next->code_if_filled();
    // Title and statement are both built from c, so the heading describes the same side and gap
    // that the query reads.
    monitor::run_counted(this, ADOQuery, ADOQuery_link, shipmonitor::title(c.side, c.gap), shipmonitor::statement(c));
}

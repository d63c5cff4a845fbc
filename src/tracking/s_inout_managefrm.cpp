/*
 * Lists the waybills that passed a station in one direction during a period without the matching
 * scan in the other, and prints that list. The tab picks the direction, which sets the statement,
 * the titles of the counterpart columns and the heading of the printout. bitbtn_serverClick notes
 * the period and page it queries with in the printed_ fields, and BitBtn_printClick reads those
 * and not the controls, so the paper describes the rows in ADOQuery even if the user has since
 * changed the criteria. A query therefore has to come before a print.
 */
#include "s_inout_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "company.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

Ts_inout_manageForm::Ts_inout_manageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, Panel2});
    BitBtn_print->show();

    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, inoutmonitor::title(inoutmonitor::Page::InWithoutOut));
    PageControl1->addTab(TabSheet2, inoutmonitor::title(inoutmonitor::Page::OutWithoutIn));
    // The pages are empty, so little more than the tab bar is given room.
    PageControl1->setMaximumHeight(28);

    auto* criteria = new QGridLayout;
    Label_start = make_control<QLabel>(Panel1, "Label_start", QStringLiteral("時間："));
    Label_end = make_control<QLabel>(Panel1, "Label_end", QStringLiteral("至"));
    period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
    Label_stano = make_control<QLabel>(Panel1, "Label_stano", QStringLiteral("當前站"));
    Edit_stano = make_control<TEdit_new>(Panel1, "Edit_stano");
    BitBtn_stano = make_button<TBitBtn>(Panel1, "BitBtn_stano", QStringLiteral("..."));
    BitBtn_stano->setFixedWidth(26);
    bitbtn_server = make_button<TBitBtn>(Panel1, "bitbtn_server", QStringLiteral("服務器查詢"));
    criteria->addWidget(Label_start, 0, 0);
    criteria->addWidget(period.date_from, 0, 1);
    criteria->addWidget(period.time_from, 0, 2);
    criteria->addWidget(Label_end, 0, 3);
    criteria->addWidget(period.date_to, 0, 4);
    criteria->addWidget(period.time_to, 0, 5);
    criteria->addWidget(Label_stano, 0, 6);
    criteria->addWidget(Edit_stano, 0, 7);
    criteria->addWidget(BitBtn_stano, 0, 8);
    criteria->addWidget(bitbtn_server, 0, 9);
    criteria->setColumnStretch(10, 1);
    header_layout()->addWidget(PageControl1);
    header_layout()->addLayout(criteria);

    station = new monitor::LookupField(this, Edit_stano, BitBtn_stano, 1);
    station->enter_moves_on();

    // The titles of ctrno and ctrname are starting values; show_page_titles replaces them
    // according to the page.
    DBEh->set_columns({
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 110},
        {QStringLiteral("date"), QStringLiteral("掃描時間"), true, 130},
        {QStringLiteral("ctrno"), QStringLiteral("來源代號"), true, 80},
        {QStringLiteral("ctrname"), QStringLiteral("來源"), true, 100},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 50},
        {QStringLiteral("loc_name"), QStringLiteral("當前站點"), true, 100},
        {QStringLiteral("operator"), QStringLiteral("操作員"), true, 80},
        {QStringLiteral("jobno_p2"), QStringLiteral("jobno_p2"), false, 80},
    });

    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { BitBtn_printClick(); });
    // Connected after the tabs and columns are made: adding the first tab already emits
    // currentChanged, when the grid would have no columns to retitle.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { show_page_titles(); });
}

Ts_inout_manageForm::~Ts_inout_manageForm() = default;

const QStringList& Ts_inout_manageForm::report_memos()
{
    // These names must stay in step with the memos BitBtn_printClick fills.
    static const QStringList names = {"Memo_companyname", "Memo_lister", "Memo_datetime", "Memo_reachdate",
                                      "Memo_title"};
    return names;
}

void Ts_inout_manageForm::FormShow()
{
    TtabletoolForm::FormShow();
    PageControl1->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits no signal when the first tab is already
    // current.
    show_page_titles();
    station->take_login_station(monitor::StationRule::Group);
    period.set(monitor::yesterday_to_now(app_now()));
    focus_field(period.date_from);
}

inoutmonitor::Page Ts_inout_manageForm::page() const
{
    // Whatever is not TabSheet2 counts as 有進無出, so there is always a valid page.
    return PageControl1->currentWidget() == TabSheet2 ? inoutmonitor::Page::OutWithoutIn
                                                      : inoutmonitor::Page::InWithoutOut;
}

void Ts_inout_manageForm::show_page_titles()
{
    // The list gives the title of the code column first, then that of the name column. Turning the
    // tab changes titles only and runs no query.
    const QStringList titles = inoutmonitor::counterpart_titles(page());
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrno")), titles.at(0));
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrname")), titles.at(1));
}

void Ts_inout_manageForm::DBEhTitleClick(int) {}

void Ts_inout_manageForm::bitbtn_serverClick()
{
    // Nothing of the last query is touched until the checks have passed, so a refused query leaves
    // the old list and its printed_ values matching.
    if (!monitor::require_online(this) || !period.check(this))
        return;
    // An emptied edit keeps the last chosen station.
    if (station->code().isEmpty() && !station->require(this))
        return;
    // Both ends are read once, so the statement and the printout use the same moments.
    const QDateTime from = period.from();
    const QDateTime to = period.to();
    printed_from_ = date_time_text(from);
    printed_to_ = date_time_text(to);
    // The page is copied because the tab can be turned between query and print; the statement, its
    // title and the report heading all use the copy.
    printed_page_ = page();
    // The old rows go before the new statement runs, so they cannot be printed under the new
    // period and page.
    ADOQuery->close();
    const tracking::Statement s = inoutmonitor::in_out(printed_page_, station->code(), from, to);
    monitor::run_counted(this, ADOQuery, ADOQuery_link, inoutmonitor::title(printed_page_), {s.sql, s.values});
}

void Ts_inout_manageForm::BitBtn_printClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The template is looked for first, so a missing one stops the print before the grid is
    // sorted.
    if (report_template_path(report_file).isEmpty()) {
        seam::information(this, text_no_report);
        return;
    }
    sort_grid_initially(DBEh, QStringLiteral("jobno"));
    ReportJob job;
    job.file = report_file;
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    // The range prints as the two kept texts joined by two hyphens, after 時間範圍：.
    job.memos = {{QStringLiteral("Memo_companyname"), company().company_cname},
                 {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + login().login_userid},
                 {QStringLiteral("Memo_datetime"), report_print_time_text()},
                 {QStringLiteral("Memo_reachdate"), QStringLiteral("時間範圍：") + printed_from_ +
                                                        QStringLiteral("--") + printed_to_},
                 {QStringLiteral("Memo_title"), inoutmonitor::title(printed_page_)}};
    job.missing_text = text_no_report;
    run_report(this, job);
}

/*
 * Builds a window that queries waybills needing a return slip for a period and station, and shows
 * them in two grids: all of them, and those not yet returned. The current tab chooses the sending
 * or the delivering side; it decides the criteria passed to the query, the station label and which
 * columns show. Both grids serve both tabs, each over its own record set, and a query refills the
 * two together from the same criteria. Confirming a slip goes to the server first and is then
 * marked in the local row, which the second grid's model paints yellow.
 */
#include "s_return_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Rows whose slip came back on a yellow ground.
class ReturnedModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    // Answers only the background role itself; every other role, and the background of an
    // unconfirmed row, comes from RecordSetModel. The index and record set are tested first
    // because a view may ask before any data is attached. The flag is read by the index's row, so
    // all cells of a confirmed row get the colour.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && record_set() &&
            record_set()->value(index.row(), QStringLiteral("isreturn")).toBool())
            return Ts_return_manageForm::returned_colour;
        return RecordSetModel::data(index, role);
    }
};

// Both grids share this list. show_page_columns looks columns up by these field names, so renaming
// one here means changing it there too.
QList<GridColumn> list_columns()
{
    return {
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 110},
        {QStringLiteral("datem"), QStringLiteral("運單時間"), true, 130},
        {QStringLiteral("custno"), QStringLiteral("寄件站點"), false, 70},
        {QStringLiteral("shipp1"), QStringLiteral("寄件站點"), true, 90},
        {QStringLiteral("date"), QStringLiteral("派件時間"), true, 130},
        {QStringLiteral("loc_name"), QStringLiteral("派站點"), true, 90},
        {QStringLiteral("ctrname"), QStringLiteral("派件員"), true, 80},
        {QStringLiteral("value"), QStringLiteral("回單號碼"), true, 90},
        {QStringLiteral("enaddr2"), QStringLiteral("目的地"), true, 90},
        {QStringLiteral("stat_stat"), QStringLiteral("簽收站點"), true, 80},
        {QStringLiteral("station"), QStringLiteral("原單簽收站點"), false, 80},
        {QStringLiteral("status"), QStringLiteral("原單簽收人"), true, 80},
        {QStringLiteral("stat_code"), QStringLiteral("簽收錄入人"), false, 80},
        {QStringLiteral("stat_date"), QStringLiteral("原單簽收時間"), true, 130},
        {QStringLiteral("isreturn"), QStringLiteral("確認"), true, 50},
    };
}

// The grid is created with the form as parent; adding it to this layout makes the box its parent,
// so box and grid then move and hide together.
QGroupBox* list_box(QWidget* parent, const char* name, const QString& title, DataGrid* grid)
{
    auto* box = make_control<QGroupBox>(parent, name, title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    return box;
}

}  // namespace

Ts_return_manageForm::Ts_return_manageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    // BitBtn_close is left out because it stays in use and marks the place for the new toolbar
    // buttons. DBEh is only hidden: its parent's layout is needed below to hold the two group
    // boxes.
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print, BitBtn_excel, Panel2,
                       DBEh});

    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    // The pages start without a parent; addTab hands them to PageControl1, which then owns them.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("寄件站回單統計"));
    PageControl1->addTab(TabSheet2, QStringLiteral("派件站回單統計"));
    // The pages are empty, so the height is capped to leave little more than the tab bar: the
    // control acts as a switch above the criteria.
    PageControl1->setMaximumHeight(28);

    auto* criteria = new QGridLayout;
    Label_start = make_control<QLabel>(Panel1, "Label_start", QStringLiteral("起始時間"));
    Label_end = make_control<QLabel>(Panel1, "Label_end", QStringLiteral("終止時間"));
    period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
    Label_station = make_control<QLabel>(Panel1, "Label_station", QStringLiteral("寄件站點"));
    Edit_custno = make_control<TEdit_new>(Panel1, "Edit_custno");
    BitBtn_custno = make_button<TBitBtn>(Panel1, "BitBtn_custno", QStringLiteral("..."));
    BitBtn_custno->setFixedWidth(26);
    bitbtn_server = make_button<TBitBtn>(Panel1, "bitbtn_server", QStringLiteral("服務器查詢"));
    criteria->addWidget(Label_start, 0, 0);
    criteria->addWidget(period.date_from, 0, 1);
    criteria->addWidget(period.time_from, 0, 2);
    criteria->addWidget(Label_end, 1, 0);
    criteria->addWidget(period.date_to, 1, 1);
    criteria->addWidget(period.time_to, 1, 2);
    criteria->addWidget(Label_station, 0, 3);
    criteria->addWidget(Edit_custno, 0, 4);
    criteria->addWidget(BitBtn_custno, 0, 5);
    criteria->addWidget(bitbtn_server, 0, 6, 2, 1);
    // Column 7 holds nothing and takes the spare width, which keeps the fields in columns 0 to 6
    // packed to the left.
    criteria->setColumnStretch(7, 1);
    header_layout()->addWidget(PageControl1);
    header_layout()->addLayout(criteria);

    ADOQuery_all = make_control<RecordSet>(this, "ADOQuery_all");
    ADOQuery_only = make_control<RecordSet>(this, "ADOQuery_only");
    DBEh_all = make_control<DataGrid>(this, "DBEh_all");
    DBEh_all->set_record_set(ADOQuery_all);
    DBEh_only = make_control<DataGrid>(this, "DBEh_only");
    // Only this grid gets the colouring model, so rows in DBEh_all are not painted by it. The grid
    // is given as the model's parent and therefore deletes it.
    DBEh_only->use_model(new ReturnedModel(DBEh_only));
    DBEh_only->set_record_set(ADOQuery_only);
    for (DataGrid* grid : {DBEh_all, DBEh_only}) {
        grid->set_columns(list_columns());
        // Cells cannot be edited by hand; on this form the isreturn flag is set through
        // BitBtn1Click.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    GroupBox_all = list_box(this, "GroupBox_all", QStringLiteral("全部需回單運單"), DBEh_all);
    GroupBox_only = list_box(this, "GroupBox_only", QStringLiteral("未返回運單"), DBEh_only);
    DBEh->parentWidget()->layout()->addWidget(GroupBox_all);
    DBEh->parentWidget()->layout()->addWidget(GroupBox_only);

    BitBtn_all = make_button<TBitBtn>(Panel5, "BitBtn_all", QStringLiteral("全部"));
    BitBtn_only = make_button<TBitBtn>(Panel5, "BitBtn_only", QStringLiteral("未返回"));
    BitBtn1 = make_button<TBitBtn>(Panel5, "BitBtn1", QStringLiteral("確認返回"));
    // All three inserts use the same index, each pushing the earlier ones right, so they are
    // written in reverse. With BitBtn_close at 4, the result is BitBtn_all at 4, BitBtn_only at 5,
    // BitBtn1 at 6 and BitBtn_close at 7.
    const int at = toolbar_layout()->indexOf(BitBtn_close);
    toolbar_layout()->insertWidget(at, BitBtn1);
    toolbar_layout()->insertWidget(at, BitBtn_only);
    toolbar_layout()->insertWidget(at, BitBtn_all);

    station = new monitor::LookupField(this, Edit_custno, BitBtn_custno, 1);
    station->enter_moves_on();

    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // These two buttons export what their grid holds at that moment; they neither query nor
    // filter.
    connect(BitBtn_all, &QPushButton::clicked, this, [this] { monitor::export_grid(DBEh_all, this); });
    connect(BitBtn_only, &QPushButton::clicked, this, [this] { monitor::export_grid(DBEh_only, this); });
    // Connected after the tabs were added, since adding the first tab already emits
    // currentChanged. Switching tabs changes the label and columns only; the rows change with the
    // next query.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { show_page_columns(); });
}

Ts_return_manageForm::~Ts_return_manageForm() = default;

void Ts_return_manageForm::FormShow()
{
    TtabletoolForm::FormShow();
    period.set(monitor::yesterday_to_now(app_now()));
    PageControl1->setCurrentIndex(0);
    // Called explicitly because setCurrentIndex(0) emits nothing when the first tab is already
    // current, as on the first show. Running it twice does no harm.
    show_page_columns();
    station->take_login_station(monitor::StationRule::Group);
    focus_field(period.date_from);
}

// Compares the page widget, not its index, so the order of the tabs does not matter. Anything
// other than TabSheet2 counts as the sending side.
returnmonitor::Page Ts_return_manageForm::page() const
{
    return PageControl1->currentWidget() == TabSheet2 ? returnmonitor::Page::ByDelivery
                                                      : returnmonitor::Page::BySender;
}

// The two column groups are always set to opposite states, in both grids: the sending side shows
// datem and shipp1, the delivering side date, loc_name and ctrname. The other columns are left as
// they are.
void Ts_return_manageForm::show_page_columns()
{
    const bool by_sender = page() == returnmonitor::Page::BySender;
    Label_station->setText(by_sender ? QStringLiteral("寄件站點") : QStringLiteral("派件站點"));
    for (DataGrid* grid : {DBEh_all, DBEh_only}) {
        for (const char* field : {"datem", "shipp1"})
            grid->set_column_visible(grid_column_by_field(grid, QString::fromLatin1(field)), by_sender);
        for (const char* field : {"date", "loc_name", "ctrname"})
            grid->set_column_visible(grid_column_by_field(grid, QString::fromLatin1(field)), !by_sender);
    }
}

bool Ts_return_manageForm::open_lists()
{
    // A period that fails the check ends here, with the lists and the title still as the last
    // query left them.
    if (!period.check(this))
        return false;
    returnmonitor::Criteria c;
    c.page = page();
    c.from = period.from();
    c.to = period.to();
    c.station = station->code_if_filled();
    const tracking::Statement all = returnmonitor::query(c, returnmonitor::Rows::All);
    const tracking::Statement only = returnmonitor::query(c, returnmonitor::Rows::NotReturned);
    DbError error;
    // The second statement runs only if the first succeeded, so error describes the one that
    // failed. ADOQuery_all may already be open when the second fails, which is why it is closed
    // below.
    if (!monitor::open_statement(ADOQuery_all, ADOQuery_link, {all.sql, all.values}, &error) ||
        !monitor::open_statement(ADOQuery_only, ADOQuery_link, {only.sql, only.values}, &error)) {
        ADOQuery_all->close();
        setWindowTitle(QStringLiteral("  共0筆，未返回提單0筆"));
        monitor::report_failure(this, error, text_failed);
        return false;
    }
    // The counts replace the caption in the title: 12 waybills with 3 not returned give "
    // 共12筆，未返回提單3筆".
    setWindowTitle(QStringLiteral("  共") + QString::number(ADOQuery_all->record_count()) +
                   QStringLiteral("筆，未返回提單") + QString::number(ADOQuery_only->record_count()) +
                   QStringLiteral("筆"));
    return true;
}

void Ts_return_manageForm::bitbtn_serverClick()
{
    if (!monitor::require_online(this))
        return;
    // The result can be ignored, as open_lists reports a failed query itself.
    open_lists();
}

void Ts_return_manageForm::BitBtn1Click()
{
    // Without an open, non-empty list there is no current row to confirm.
    if (!ADOQuery_only->is_active() || ADOQuery_only->is_empty())
        return;
    // A confirmed row remains in the list, so this stops a second click from asking and calling
    // the server again.
    if (ADOQuery_only->field(QStringLiteral("isreturn")).toBool())
        return;
    // No is the default button, and any answer but Yes leaves the slip unconfirmed.
    if (seam::ask(this, text_ask_confirm, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    returnmonitor::Treturn_confirm call(TDataModule1::server_link());
    call.jobno = ADOQuery_only->field(QStringLiteral("jobno")).toString();
    call.operator_ = login().login_userid;
    DbError error;
    // A failed call returns before the row is touched, so a row turns yellow only after the server
    // call has succeeded. The message here is shown only when handle_db_error returns true.
    if (!call.run(&error)) {
        if (handle_db_error(this, error.text))
            show_db_failure(this, {}, error.text);
        return;
    }
    // Shown as confirmed; it stays in the list until the next query.
    ADOQuery_only->edit();
    // ReturnedModel and the check at the top of this method both read this flag. The title is not
    // rewritten, so its not-returned count still includes this row.
    ADOQuery_only->set_field(QStringLiteral("isreturn"), true);
    ADOQuery_only->post();
}

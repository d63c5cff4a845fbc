/*
 * Lets the user pick a period and shows a count per station in the grid, with a single total for
 * the whole network in the footer. BitBtn1Click checks the period, then opens two record sets over
 * the same server connection, the total first and the station rows second. The grid is bound to
 * ADOQuery in the constructor, while the total reaches Label4 by hand once both sets are open.
 */
#include "s_runoff_frm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "inoutmonitor.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

Ts_runoff_Form::Ts_runoff_Form(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    auto* top = new QGridLayout;
    Label1 = make_control<QLabel>(this, "Label1", QStringLiteral("時間"));
    Label2 = make_control<QLabel>(this, "Label2", QStringLiteral("至"));
    period.make(this, {"DateTime1", "Time1", "DateTime2", "Time2"});
    BitBtn1 = make_button<TBitBtn>(this, "BitBtn1", QStringLiteral("查詢"));
    BitBtn_close = make_button<TBitBtn>(this, "BitBtn_close", QStringLiteral("關閉"));
    top->addWidget(Label1, 0, 0);
    top->addWidget(period.date_from, 0, 1);
    top->addWidget(period.time_from, 0, 2);
    top->addWidget(Label2, 1, 0);
    top->addWidget(period.date_to, 1, 1);
    top->addWidget(period.time_to, 1, 2);
    top->addWidget(BitBtn1, 0, 3, 2, 1);
    top->addWidget(BitBtn_close, 0, 4, 2, 1);
    top->setColumnStretch(5, 1);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    ADOQuery_all = make_control<RecordSet>(this, "ADOQuery_all");
    DBEh = make_control<DataGrid>(this, "DBEh");
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns({
        {QStringLiteral("loc_code"), QStringLiteral("站點代號"), true, 70},
        {QStringLiteral("station"), QStringLiteral("站點名稱"), true, 120},
        {QStringLiteral("cou"), QStringLiteral("流量"), true, 70},
    });

    auto* footer = new QHBoxLayout;
    Label3 = make_control<QLabel>(this, "Label3", QStringLiteral("網絡流量總計："));
    Label4 = make_control<QLabel>(this, "Label4", QStringLiteral("0"));
    Label5 = make_control<QLabel>(this, "Label5", QStringLiteral("票"));
    footer->addWidget(Label3);
    footer->addWidget(Label4);
    footer->addWidget(Label5);
    footer->addStretch(1);

    form_layout()->addLayout(top);
    form_layout()->addWidget(DBEh, 1);
    form_layout()->addLayout(footer);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Titles can be clicked before the first query, when there are no rows to sort, so the click
    // counts only while ADOQuery is open.
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) {
        if (ADOQuery->is_active())
            toggle_column_sort(DBEh, column);
    });
}

Ts_runoff_Form::~Ts_runoff_Form() = default;

void Ts_runoff_Form::FormShow()
{
    TcommonForm::FormShow();
    period.set(monitor::yesterday_at(app_now(), QTime(8, 0)));
    focus_field(period.date_from);
}

void Ts_runoff_Form::BitBtn1Click()
{
    if (!period.check(this))
        return;
    const QDateTime from = period.from();
    const QDateTime to = period.to();
    // Exactly 31 days still passes: from 1 March 08:00 the latest end is 1 April 08:00, and one
    // minute more is refused.
    if (from.addDays(longest_days) < to) {
        seam::warning(this, text_too_long);
        focus_field(period.date_from);
        return;
    }
    // A record set that fails to open keeps its rows: the last figures stay.
    ServerLink* link = TDataModule1::server_link();
    // Preset for the case without a link, so report_failure has an error to show; it is cleared as
    // soon as a link is found.
    DbError error = DbError::link(QStringLiteral("no server link"));
    bool counted = false;
    if (link) {
        error = DbError();
        const QSqlDatabase db = link->database(&error);
        // The chain stops at the first failure: without a database neither set is opened, and
        // without the total the stations are not queried.
        counted = !error.is_error() && tracking::open(ADOQuery_all, db, inoutmonitor::runoff_total(from, to), &error) &&
                  tracking::open(ADOQuery, db, inoutmonitor::runoff_stations(from, to), &error);
    }
    if (!counted) {
        monitor::report_failure(this, error, text_failed);
        return;
    }
    // Reached after both sets have opened, so the footer never shows a new total above the station
    // rows of an earlier query.
    Label4->setText(ADOQuery_all->value(0, QStringLiteral("cou")).toString());
}

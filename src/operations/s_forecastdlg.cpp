/*
 * Asks the server which waybills are expected at the logged-in station within a span of time,
 * optionally limited to one previous station. FormShow proposes the last 24 hours, Enter moves
 * through the input fields, and pick_station lets the user choose the station. query_click gathers
 * these values and has open_forecast fill ADOQuery, which the grid displays and whose row count
 * becomes the number of expected waybills.
 */
#include "s_forecastdlg.h"
#include "mycommon.h"

#include "appclock.h"
#include "d_forecast.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "gridcolumn.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

Ts_forecast_dialog::Ts_forecast_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("s_forecast_dialog"));
    setWindowTitle(QStringLiteral("到件預報"));

    auto* body = new QVBoxLayout(Panel1);
    auto* grid = new QGridLayout;
    body->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("出貨時間"), Panel1), 0, 0);
    Date1 = make_control<QDateEdit>(Panel1, "Date1");
    Time1 = make_control<QTimeEdit>(Panel1, "Time1");
    Date2 = make_control<QDateEdit>(Panel1, "Date2");
    Time2 = make_control<QTimeEdit>(Panel1, "Time2");
    for (QDateEdit* d : {Date1, Date2}) {
        d->setDisplayFormat(date_format);
        d->setCalendarPopup(true);
    }
    // The seconds are not displayed, which is why query_click also drops them.
    for (QTimeEdit* t : {Time1, Time2})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    grid->addWidget(Date1, 0, 1);
    grid->addWidget(Time1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("至"), Panel1), 0, 3);
    grid->addWidget(Date2, 0, 4);
    grid->addWidget(Time2, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("上一站點"), Panel1), 1, 0);
    Edit_stano = make_control<QLineEdit>(Panel1, "Edit_stano");
    grid->addWidget(Edit_stano, 1, 1, 1, 2);
    BitBtn_stano = make_control<QPushButton>(Panel1, "BitBtn_stano", QStringLiteral("..."));
    // Push buttons in a dialog otherwise react to Enter by default. Here Enter is meant for moving
    // between the fields.
    BitBtn_stano->setAutoDefault(false);
    grid->addWidget(BitBtn_stano, 1, 3);
    BitBtn_query = make_control<QPushButton>(Panel1, "BitBtn_query", QStringLiteral("查詢"));
    BitBtn_query->setAutoDefault(false);
    grid->addWidget(BitBtn_query, 1, 4);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("預計到達"), Panel1));
    Label_num = make_control<QLabel>(Panel1, "Label_num", QStringLiteral("0"));
    count->addWidget(Label_num);
    count->addWidget(new QLabel(QStringLiteral("票"), Panel1));
    count->addStretch(1);
    grid->addLayout(count, 1, 5);
    // The controls use columns 0 to 5. The empty column 6 takes up the spare width, so they stay
    // together on the left.
    grid->setColumnStretch(6, 1);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBGrid1 = make_control<DataGrid>(Panel1, "DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->set_record_set(ADOQuery);
    DBGrid1->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 120),
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("loc_name", QStringLiteral("上一站"), 100),
        grid_column("pcs", QStringLiteral("出貨件數"), 60),
        grid_column("n1", QStringLiteral("明細件數"), 60),
        grid_column("remark", QStringLiteral("備注"), 200),
    });
    body->addWidget(DBGrid1, 1);

    // Only the input fields are filtered; the buttons and the grid keep their own handling of
    // Enter.
    for (QWidget* w : {static_cast<QWidget*>(Date1), static_cast<QWidget*>(Time1), static_cast<QWidget*>(Date2),
                       static_cast<QWidget*>(Time2), static_cast<QWidget*>(Edit_stano)})
        w->installEventFilter(this);
    connect(BitBtn_stano, &QPushButton::clicked, this, [this] { pick_station(); });
    connect(BitBtn_query, &QPushButton::clicked, this, [this] { query_click(); });
    resize(760, 480);
}

Ts_forecast_dialog::~Ts_forecast_dialog() = default;

void Ts_forecast_dialog::FormShow()
{
    TdialogForm::FormShow();
    // The clock is read once, so both ends of the span come from the same moment. Opened on the
    // 10th at 14:35:20, the dialog proposes the 9th 14:35 to the 10th 14:35.
    const QDateTime now = app_now();
    const QTime minute(now.time().hour(), now.time().minute());
    Date1->setDate(now.date().addDays(-1));
    Time1->setTime(minute);
    Date2->setDate(now.date());
    Time2->setTime(minute);
    Date1->setFocus(Qt::OtherFocusReason);
}

bool Ts_forecast_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both Enter keys act like Tab, and the key is consumed here. From the station edit the
        // focus goes on to the next control and no query is started.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}

// Passes prev_code and prev_name along with the edit; query_click later hands prev_code to the
// query.
void Ts_forecast_dialog::pick_station()
{
    // Kind 1: the station list.
    pick_into_edit(Edit_stano, prev_code, prev_name, 1);
}

// Returns true only if the forecast was opened. An offline login is refused with a warning before
// any link is asked for.
bool Ts_forecast_dialog::query_click()
{
    if (!login().login_online) {
        seam::warning(this, QStringLiteral("服務器已經中斷，請重新連接！！！"));
        return false;
    }
    // Both ends are rebuilt from hour and minute, so the query uses exactly the times shown: a
    // value of 14:35:20 counts as 14:35:00.
    const QDateTime from(Date1->date(), QTime(Time1->time().hour(), Time1->time().minute()));
    const QDateTime to(Date2->date(), QTime(Time2->time().hour(), Time2->time().minute()));
    // The visible text decides whether to filter by station. A blank or all-blank edit means every
    // previous station, whatever prev_code holds.
    const bool by_prev = !Edit_stano->text().trimmed().isEmpty();
    DbError error;
    ServerLink* link = TDataModule1::server_link();
    QSqlDatabase db;
    // A missing link is turned into an ordinary error, so it reaches the same report at the end as
    // a failed connection or query.
    if (link)
        db = link->database(&error);
    else
        error = DbError::other(QStringLiteral("沒有服務器連接"));
    // The error test comes first, so the query is never tried on a database that could not be
    // obtained. The label is updated only after success, from the rows just loaded.
    if (!error.is_error()
        && forecast::open_forecast(ADOQuery, db, from, to, login().login_station_code, by_prev, prev_code, &error)) {
        Label_num->setText(QString::number(ADOQuery->record_count()));
        return true;
    }
    seam::error(this, QStringLiteral("查詢預報失敗！！！"));
    handle_db_error(this, error.text);
    return false;
}

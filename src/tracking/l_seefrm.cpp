/*
 * Lists published messages of a period, colours them by their relation to the user's station, and
 * opens or deletes the current one. A query fills ADOQuery, which feeds the grid through a model
 * that supplies the row colours; the hint timer, the detail dialog and the delete all work on the
 * record set's current row. The login values decide which choices are enabled, whether the delete
 * button shows, and what the query and the colours compare with.
 */
#include "l_seefrm.h"

#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "gridcolumns.h"
#include "keyevents.h"
#include "l_particular_leavedlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "messageboard.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "recordsettools.h"
#include "seam.h"
#include "serverlink.h"
#include "appclock.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

GridColumn column(const char* field, const QString& title, int width, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.visible = visible;
    return c;
}

// Rows of the user's station in light blue; rows addressed to it (or to all
// stations) in light violet.
class MessageRowModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    // Only the background is decided here; every other role, and rows that match neither test, go
    // to the base model. The own-station test comes first, so a message written by the user's
    // station and addressed to all stations is light blue, not violet.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && record_set()) {
            const LoginValues& who = login();
            const RecordSet* rows = record_set();
            // Codes are compared trimmed and without regard to case, so "ab1 " matches "AB1".
            if (rows->value(index.row(), QStringLiteral("loc_code")).toString().trimmed().compare(
                    who.login_station_code.trimmed(), Qt::CaseInsensitive)
                == 0)
                return Tl_seeForm::own_colour;
            if (messageboard::addressed_to(rows->value(index.row(), QStringLiteral("ctrname")).toString(),
                                           who.login_station_name))
                return Tl_seeForm::seen_colour;
        }
        return RecordSetModel::data(index, role);
    }
};

// A small coloured label for the legend. It takes the same colour constants as the row model, so
// legend and grid agree.
QLabel* swatch(QWidget* parent, const char* name, const QColor& colour)
{
    auto* shape = make_control<QLabel>(parent, name);
    shape->setFixedSize(24, 14);
    // A plain label does not fill its background by itself; without this the Window colour set
    // below would not show.
    shape->setAutoFillBackground(true);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
    return shape;
}

}  // namespace

Tl_seeForm::Tl_seeForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("查看留言"));

    auto* top = new QWidget(this);
    Label_from = make_control<QLabel>(top, "Label_from", QStringLiteral("時間"));
    DateTime1 = make_control<tdateTimePicker_new>(top, "DateTime1");
    Label_to = make_control<QLabel>(top, "Label_to", QStringLiteral("至"));
    datetime2 = make_control<tdateTimePicker_new>(top, "datetime2");
    // Both ends start at today, so the first query covers the current day unless the user changes
    // a date. The event filter turns Enter into a move to the next control.
    for (tdateTimePicker_new* box : {DateTime1, datetime2}) {
        box->setDisplayFormat(date_format);
        box->setDate(app_now().date());
        box->installEventFilter(this);
    }
    BitBtn_query = make_button(top, "BitBtn_query", QStringLiteral("查詢"));
    Radio_2 = make_control<QRadioButton>(top, "Radio_2", QStringLiteral("本站點留言"));
    Radio_3 = make_control<QRadioButton>(top, "Radio_3", QStringLiteral("本公司可瀏覽留言"));
    Radio_4 = make_control<QRadioButton>(top, "Radio_4", QStringLiteral("全部留言"));
    Radio_2->setChecked(true);
    const QString type = login().login_station_type.trimmed();
    // Types 0, 1 and 3 can use only Radio_2, type 2 also Radio_3, and any other type all three.
    // Radio_2 is checked beforehand and never disabled, so a usable choice is always set.
    if (type == QLatin1String("0") || type == QLatin1String("1") || type == QLatin1String("3")) {
        Radio_3->setEnabled(false);
        Radio_4->setEnabled(false);
    } else if (type == QLatin1String("2")) {
        Radio_4->setEnabled(false);
    }
    Shape_own = swatch(top, "Shape_own", own_colour);
    Label_own = make_control<QLabel>(top, "Label_own", QStringLiteral("為本站點留言"));
    Shape_seen = swatch(top, "Shape_seen", seen_colour);
    Label_seen = make_control<QLabel>(top, "Label_seen", QStringLiteral("為本站點可瀏覽"));

    auto* criteria = new QHBoxLayout(top);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_from, DateTime1, Label_to, datetime2, BitBtn_query,
                                                      Radio_2, Radio_3, Radio_4, Shape_own, Label_own, Shape_seen,
                                                      Label_seen})
        criteria->addWidget(w);
    criteria->addStretch(1);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBEh = make_control<DataGrid>(this, "DBEh");
    DBEh->use_model(new MessageRowModel(DBEh));
    DBEh->set_record_set(ADOQuery);
    // The hidden columns take no part in the display. Hint, detail and delete read the record
    // set's fields directly, not the grid's cells.
    DBEh->set_columns({
        column("date", QStringLiteral("留言時間"), 130),
        column("subject", QStringLiteral("主題"), 180),
        column("name", QStringLiteral("留言人"), 80),
        column("loc_name", QStringLiteral("留言站點"), 100),
        column("ctrname", QStringLiteral("瀏覽站點"), 260),
        column("dialog", QStringLiteral("內容"), 200, false),
        column("loc_code", {}, -1, false),
        column("ctrno", {}, -1, false),
        column("isproblem", {}, -1, false),
        column("id", {}, -1, false),
    });
    connect(DBEh, &DataGrid::title_clicked, this, [this](int c) { toggle_column_sort(DBEh, c); });

    auto* bottom = new QWidget(this);
    BitBtn_see = make_button(bottom, "BitBtn_see", QStringLiteral("查看"));
    BitBtn_del = make_button(bottom, "BitBtn_del", QStringLiteral("刪除"));
    BitBtn_close = make_button(bottom, "BitBtn_close", QStringLiteral("關閉"));
    // Decided once, when the window is built; BitBtn_delClick tests the group again because it is
    // public and can be called without the button.
    BitBtn_del->setVisible(login().login_group == QLatin1String("ADMIN"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_see);
    buttons->addWidget(BitBtn_del);
    buttons->addWidget(BitBtn_close);

    form_layout()->addWidget(top);
    form_layout()->addWidget(DBEh, 1);
    form_layout()->addWidget(bottom);

    connect(BitBtn_query, &QPushButton::clicked, this, &Tl_seeForm::BitBtn_queryClick);
    connect(BitBtn_see, &QPushButton::clicked, this, &Tl_seeForm::BitBtn_seeClick);
    connect(BitBtn_del, &QPushButton::clicked, this, &Tl_seeForm::BitBtn_delClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tl_seeForm::Button1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tl_seeForm::Timer1Timer);
    Timer1->start();
}

// Defined here because delete_ points to a type the header only declares, and destroying it needs
// the full definition.
Tl_seeForm::~Tl_seeForm() = default;

bool Tl_seeForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the date box does not handle the Enter key itself.
    if ((watched == DateTime1 || watched == datetime2) && is_enter(event)) {
        focusNextChild();
        return true;
    }
    return TcommonForm::eventFilter(watched, event);
}

// Runs every 500 ms and copies the current row's text into the grid's tool tip, so the hint
// follows a row change within half a second without a signal from the record set.
void Tl_seeForm::Timer1Timer()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        DBEh->setToolTip(ADOQuery->field(QStringLiteral("dialog")).toString());
}

void Tl_seeForm::BitBtn_queryClick()
{
    if (!login().login_online.load()) {
        ask_reconnect(this);
        return;
    }
    const LoginValues& who = login();
    // One of the three radio buttons is checked, so when neither Radio_2 nor Radio_3 is, Radio_4
    // is meant.
    const messageboard::Visibility visibility = Radio_2->isChecked()   ? messageboard::Visibility::own_station
                                                : Radio_3->isChecked() ? messageboard::Visibility::own_network
                                                                       : messageboard::Visibility::all;
    // The end is midnight after the chosen day, so that the whole last day falls in the period: 3
    // May to 5 May is passed as 3 May 00:00 to 6 May 00:00.
    const messageboard::ListQuery q = messageboard::published_query(
        QDateTime(DateTime1->date(), QTime(0, 0)), QDateTime(datetime2->date().addDays(1), QTime(0, 0)), visibility,
        who.login_station_code, who.login_station_name, who.login_network);
    DbError error;
    ServerLink* link = TDataModule1::server_link();
    // A missing link, a failed connection and a failed query all leave their text in error and
    // meet in the handling below; only a successful open returns early.
    if (!link)
        error = DbError::link(QStringLiteral("沒有服務器連接"));
    else {
        const QSqlDatabase db = link->database(&error);
        if (!error.is_error() && ADOQuery->open_query(db, q.sql, q.values, &error))
            return;
    }
    // The window's own message appears only when handle_db_error returns true, which leaves the
    // other cases to the link handling.
    if (handle_db_error(this, error.text))
        seam::error(this, QStringLiteral("查詢留言失敗！！！"));
}

void Tl_seeForm::BitBtn_seeClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const auto text = [this](const char* field) { return ADOQuery->field(QString::fromLatin1(field)).toString(); };
    // The dialog gets ADOQuery itself, so paging in the detail also moves the current row of this
    // window, and a later delete acts on the row paged to. The unique_ptr deletes the dialog once
    // the modal run ends, rather than leaving it with its parent until this window closes.
    std::unique_ptr<Tl_particular_leavedialog> detail(Tl_particular_leavedialog::create_for_message(
        this, text("subject"), ADOQuery, 1, text("dialog"), text("ctrname"),
        date_time_text(ADOQuery->field(QStringLiteral("date")).toDateTime()), text("name"), text("loc_name")));
    seam::run_dialog(detail.get());
}

void Tl_seeForm::BitBtn_delClick()
{
    // Without the right group or a current row the call ends silently, before any question about
    // reconnecting or deleting.
    if (login().login_group != QLatin1String("ADMIN") || !ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (!login().login_online.load()) {
        ask_reconnect(this);
        return;
    }
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嘛！！！"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Created at the first delete and reused afterwards, so operator_ and id must be set again
    // before every run.
    if (!delete_)
        delete_ = std::make_unique<Tmessage_delete_published>();
    delete_->operator_ = login().login_userid;
    delete_->id = ADOQuery->field(QStringLiteral("id")).toInt();
    DbError error;
    const int answer = delete_->run(&error);
    // Only a negative answer is a failure, and then the row stays in the list.
    if (answer < 0) {
        if (handle_db_error(this, error.text))
            seam::error(this, QStringLiteral("刪除記錄失敗！！！"));
        return;
    }
    // Deleted here or meanwhile elsewhere: either way the row is gone.
    UnboundEdits unbound(ADOQuery);
    // Takes out just this row, without a new query, so the rest of the list stays as it was. The
    // unbound object has to exist before this call and lives to the end of the method.
    ADOQuery->remove();
}

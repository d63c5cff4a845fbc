/*
 * Shows the latest station notes in a grid and opens the chosen one in a detail dialog.
 * show_latest_messages is the way in: it fills ADOQuery either with the rows the login brought or
 * through open_messages, and runs the dialog only when there are rows. While the dialog is visible
 * a timer copies the current row's text into the grid's hint. Opening a problem note first marks
 * it read on the server and then in the loaded rows.
 */
#include "l_newleavedlg.h"
#include "appclock.h"
#include "company.h"
#include "datagrid.h"
#include "gridcolumns.h"
#include "formregistry.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "notes.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"


#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The constructor's check and the click must use the same name, or the button would be enabled for
// a form that cannot be created.
const QString detail_form = QStringLiteral("l_particular_leavedialog");

GridColumn column(const char* field, const QString& title, int width)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    return c;
}

GridColumn hidden(const char* field)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.visible = false;
    return c;
}

}  // namespace

Tl_newleave_dialog::Tl_newleave_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("l_newleave_dialog"));
    setWindowTitle(QStringLiteral("最新留言板"));
    resize(760, 420);

    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));

    DBEh = new DataGrid(Panel1);
    DBEh->setObjectName(QStringLiteral("DBEh"));
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns({
        column("DATE", QStringLiteral("留言時間"), 130),
        column("ctrname", QStringLiteral("瀏覽站點"), 140),
        column("subject", QStringLiteral("主題"), 150),
        column("loc_name", QStringLiteral("留言站點"), 90),
        column("NAME", QStringLiteral("留言人"), 70),
        column("DIALOG", QStringLiteral("留言"), 220),
        hidden("CLNO"),
        hidden("JOBNO"),
        hidden("ANSWER"),
        hidden("STATUS"),
        hidden("REMARK"),
        hidden("loc_code"),
        hidden("ctrno"),
        hidden("isproblem"),
        hidden("dispose_date"),
        hidden("dispose_name"),
        hidden("id"),
        hidden("isread"),
    });
    connect(DBEh, &DataGrid::title_clicked, this, [this](int c) { toggle_column_sort(DBEh, c); });

    BitBtn_detail = make_button(Panel1, "BitBtn_detail", QStringLiteral("詳細留言"));
    BitBtn_close = make_button(Panel1, "BitBtn_close", QStringLiteral("關閉"));
    // The detail belongs to the tracking module; without it there is nothing
    // to open.
    BitBtn_detail->setEnabled(form_registry::has(detail_form, 1));
    connect(BitBtn_detail, &QPushButton::clicked, this, &Tl_newleave_dialog::BitBtn_detailClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tl_newleave_dialog::BitBtn1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_detail);
    buttons->addWidget(BitBtn_close);
    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(6, 6, 6, 6);
    client->addWidget(DBEh, 1);
    client->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(hint_interval_ms);
    connect(Timer1, &QTimer::timeout, this, &Tl_newleave_dialog::Timer1Timer);
}

Tl_newleave_dialog::~Tl_newleave_dialog() = default;

bool Tl_newleave_dialog::open_messages(const QDateTime& now, int days)
{
    ADOQuery->close();
    DbError error;
    // The range slides with the time of day: with `days` 3 and `now` the 10th at 09:00, it begins
    // on the 7th at 09:00, not at midnight.
    if (open_latest_notes(ADOQuery, login().login_station_name, now.addDays(-days), now, &error))
        return true;
    // The login ends without a word: at start-up there is no window yet that
    // could reconnect, so the lost-link question would offer what cannot be
    // done. A link found lost or busy still leaves the program offline.
    if (Tlinkserver_status::classify_error(error.text) != Tlinkserver_status::other_error)
        LinkState::instance().set_online(false);
    return false;
}

void Tl_newleave_dialog::FormShow()
{
    TdialogForm::FormShow();
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        Timer1->start();
}

void Tl_newleave_dialog::hideEvent(QHideEvent* event)
{
    // Pairs with the start in FormShow, so a hidden dialog does not keep polling the rows.
    Timer1->stop();
    TdialogForm::hideEvent(event);
}

void Tl_newleave_dialog::Timer1Timer()
{
    // The timer ends itself once the rows are gone, so no field is read from a closed or empty
    // set.
    if (!ADOQuery->is_active() || ADOQuery->is_empty()) {
        Timer1->stop();
        return;
    }
    DBEh->setToolTip(ADOQuery->field(QStringLiteral("dialog")).toString());
}

bool Tl_newleave_dialog::mark_current_read()
{
    // A row already read costs no call to the server.
    if (ADOQuery->field(QStringLiteral("isread")).toBool())
        return true;
    DbError error;
    if (mark_note_read(ADOQuery->field(QStringLiteral("id")).toLongLong(), &error)) {
        // The list is not bound to the table: this only shows what the
        // server now holds.
        if (ADOQuery->edit()) {
            ADOQuery->set_field(QStringLiteral("isread"), true);
            ADOQuery->post();
        }
        return true;
    }
    // The box appears only when handle_db_error returns true; the caller gets false in both cases.
    if (handle_db_error(this, error.text))
        seam::error(this, QStringLiteral("保存已讀狀態失敗！！！"));
    return false;
}

void Tl_newleave_dialog::BitBtn_detailClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // A failed mark has been reported and leaves the row unread, so the next
    // 詳細留言 tries again; the note itself is already here to be read.
    if (ADOQuery->field(QStringLiteral("isproblem")).toString() == QLatin1String("1"))
        mark_current_read();
    const auto text = [this](const char* field) { return ADOQuery->field(QString::fromLatin1(field)).toString(); };
    FormArgs args;
    args.mode = 1;
    // The list is positional: a text inserted in the middle would shift those after it.
    args.texts = {text("subject"), text("dialog"), text("ctrname"),
                  date_time_text(ADOQuery->field(QStringLiteral("date")).toDateTime()), text("name"), text("loc_name")};
    // The detail gets the list's own record set, not a copy, so it works on the same current row.
    args.object = ADOQuery;
    std::unique_ptr<QDialog> detail(qobject_cast<QDialog*>(form_registry::create(detail_form, args)));
    if (!detail)
        return;
    // Setting a parent without flags would turn the dialog into an embedded child widget; passing
    // its own flags keeps it a window.
    detail->setParent(this, detail->windowFlags());
    seam::run_dialog(detail.get());
}

bool show_latest_messages(QWidget* owner)
{
    const CompanyValues values = company();
    // Brought by the login's request, or read now.
    std::optional<RowSet> brought = take_login_notes();
    if (!values.show_login_messages || !login().login_online)
        return true;
    // Although `owner` is the parent, the dialog is deleted when this function returns and does
    // not pile up on the owner.
    std::unique_ptr<Tl_newleave_dialog> dialog(new Tl_newleave_dialog(owner));
    if (brought)
        dialog->ADOQuery->load(std::move(*brought));
    else if (!dialog->open_messages(app_now(), values.message_days))
        return false;
    // An empty list opens no window and still counts as success.
    if (!dialog->ADOQuery->is_empty())
        seam::run_dialog(dialog.get());
    return true;
}

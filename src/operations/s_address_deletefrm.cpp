/*
 * Finds receiving records on the server, by time and operator or by waybill number, and deletes
 * the selected one there. Both searches go through run_query(), which fills ADOQuery and the count
 * in the title, or closes the list on failure. delete_click() then works on the current row of
 * that list and takes it out only after the server has deleted the record. The operator is held
 * twice, as text in Edit_operator and as operator_id with operator_name, and operator_exit()
 * compares the two when the edit is left.
 */
#include "s_address_deletefrm.h"
#include "mycommon.h"

#include "address_scan.h"
#include "appclock.h"
#include "bitbtn.h"
#include "d_address_scan.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "gridcolumn.h"
#include "keyevents.h"
#include "linkstate.h"
#include "lookuplaunch.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Users of the own station.
constexpr int operator_list_kind = 2;

}  // namespace

Ts_address_deleteform::Ts_address_deleteform(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("s_address_deleteform"));
    setWindowTitle(caption);
    BitBtn_add->hide();
    BitBtn_save->hide();
    BitBtn_edit->hide();
    BitBtn_print->hide();
    // The list has no export here.
    BitBtn_excel->setEnabled(false);

    auto* header = new QWidget(Panel1);
    auto* row = new QHBoxLayout(header);
    PageControl1 = make_control<QTabWidget>(header, "PageControl1");
    row->addWidget(PageControl1, 1);

    // This page has to stay the first tab: query_click() takes index 0 as the search by time and
    // anything else as the search by number.
    auto* by_time = new QWidget;
    by_time->setObjectName(QStringLiteral("TabSheet1"));
    auto* tg = new QGridLayout(by_time);
    tg->addWidget(new QLabel(QStringLiteral("起始時間"), by_time), 0, 0);
    DateTime_1 = make_control<tdateTimePicker_new>(by_time, "DateTime_1");
    DateTime_1->setDisplayFormat(date_format);
    Time1 = make_control<tdateTimePicker_new>(by_time, "Time1");
    Time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tg->addWidget(DateTime_1, 0, 1);
    tg->addWidget(Time1, 0, 2);
    tg->addWidget(new QLabel(QStringLiteral("終止時間"), by_time), 1, 0);
    DateTime_2 = make_control<tdateTimePicker_new>(by_time, "DateTime_2");
    DateTime_2->setDisplayFormat(date_format);
    Time2 = make_control<tdateTimePicker_new>(by_time, "Time2");
    Time2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tg->addWidget(DateTime_2, 1, 1);
    tg->addWidget(Time2, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("操作員"), by_time), 2, 0);
    Edit_operator = make_control<TEdit_new>(by_time, "Edit_operator");
    tg->addWidget(Edit_operator, 2, 1);
    SpeedButton_operator = make_control<QToolButton>(by_time, "SpeedButton_operator");
    SpeedButton_operator->setText(QStringLiteral("..."));
    // Without focus of its own the button can be clicked while the operator edit keeps the focus,
    // so operator_exit() doesn't warn about a half-typed name just as the list is to open.
    SpeedButton_operator->setFocusPolicy(Qt::NoFocus);
    tg->addWidget(SpeedButton_operator, 2, 2);
    tg->setColumnStretch(3, 1);
    PageControl1->addTab(by_time, QStringLiteral("按時間查詢"));

    auto* by_number = new QWidget;
    by_number->setObjectName(QStringLiteral("TabSheet2"));
    auto* ng = new QGridLayout(by_number);
    Memo1 = make_control<QPlainTextEdit>(by_number, "Memo1");
    ng->addWidget(Memo1, 0, 0, 2, 1);
    ng->addWidget(new QLabel(QStringLiteral("注意：1、一次性只能輸入10個單號"), by_number), 0, 1);
    ng->addWidget(new QLabel(QStringLiteral("2、只能查到由本站點輸入的記錄"), by_number), 1, 1);
    PageControl1->addTab(by_number, QStringLiteral("按單號查詢"));

    auto* buttons = new QVBoxLayout;
    BitBtn_query = make_button<QPushButton>(header, "BitBtn_query", QStringLiteral("服務器查詢"));
    BitBtn_close1 = make_button<QPushButton>(header, "BitBtn_close1", QStringLiteral("關閉"));
    buttons->addWidget(BitBtn_query);
    buttons->addWidget(BitBtn_close1);
    buttons->addStretch(1);
    row->addLayout(buttons);
    header_layout()->addWidget(header);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBGridEh1 = make_control<DataGrid>(this, "DBGridEh1");
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->set_record_set(ADOQuery);
    DBGridEh1->set_columns({
        grid_column("datem", QStringLiteral("運單日期"), 130),
        grid_column("jobno", QStringLiteral("運單號碼"), 110),
        grid_column("custno", QStringLiteral("客戶代號"), 80),
        grid_column("shipp1", QStringLiteral("寄件公司"), 110),
        grid_column("ctrno", QStringLiteral("外務員"), 70),
        grid_column("dest", QStringLiteral("目的地"), 60),
        grid_column("enaddr2", QStringLiteral("目的地名稱"), 90),
        grid_column("product", QStringLiteral("類型"), 50),
        grid_column("cc", QStringLiteral("付款方式"), 60),
        grid_column("pcs", QStringLiteral("件數"), 50),
        grid_column("weig", QStringLiteral("重量"), 60),
        grid_column("cc_charge", QStringLiteral("到付款"), 70),
        grid_column("cur", QStringLiteral("幣別"), 50),
        grid_column("cod_charge", QStringLiteral("代收款"), 70),
        grid_column("mutliated", QStringLiteral("回單"), 40),
        grid_column("remark", QStringLiteral("備注"), 100),
        grid_column("loc_code", QStringLiteral("站點"), 60),
        grid_column("operator", QStringLiteral("操作員"), 70),
    });
    form_layout()->addWidget(DBGridEh1, 1);

    // Memo1 is left out on purpose of its input: Enter there has to start a new line for the next
    // number.
    for (QWidget* w : {static_cast<QWidget*>(DateTime_1), static_cast<QWidget*>(Time1),
                       static_cast<QWidget*>(DateTime_2), static_cast<QWidget*>(Time2),
                       static_cast<QWidget*>(Edit_operator)})
        w->installEventFilter(this);
    connect(Edit_operator, &TEdit_new::exited, this, [this] { operator_exit(); });
    connect(SpeedButton_operator, &QToolButton::clicked, this, [this] { pick_operator(); });
    connect(BitBtn_query, &QPushButton::clicked, this, [this] { query_click(); });
    connect(BitBtn_close1, &QPushButton::clicked, this, [this] { BitBtn_closeClick(); });
    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { delete_click(); });

    // The form owns this object and deletes it in the destructor; delete_click() fills its fields
    // again for each deletion.
    delete_ = new Tdeleteaddress(TDataModule1::server_link());
}

Ts_address_deleteform::~Ts_address_deleteform()
{
    delete delete_;
}

void Ts_address_deleteform::FormShow()
{
    TtoolcommonForm::FormShow();
    PageControl1->setCurrentIndex(0);
    // The clock is read once, so both ends of the range carry the same time of day. Opened at
    // 14:30:00 on the 10th, the form offers 14:30:00 on the 9th to 14:30:00 on the 10th.
    const QDateTime now = app_now();
    DateTime_1->setDate(now.date().addDays(-1));
    DateTime_2->setDate(now.date());
    Time1->setTime(now.time());
    Time2->setTime(now.time());
    const LoginValues& l = login();
    // Text, id and name are set together, so that leaving the edit untouched passes the comparison
    // in operator_exit().
    Edit_operator->setText(l.login_username);
    operator_id = l.login_userid;
    operator_name = l.login_username;
    // Outside the admin group the operator stays the logged-in user: edit and button are both
    // disabled, and pick_operator() refuses while the edit is.
    const bool admin = address_scan::is_admin_group(l.login_group);
    Edit_operator->setEnabled(admin);
    SpeedButton_operator->setEnabled(admin);
}

bool Ts_address_deleteform::FormShortCut(const QKeyEvent& key)
{
    // The base form has first claim on the key; F4 opens the operator list only if the base didn't
    // use it and the focus is in the enabled edit.
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier && Edit_operator->hasFocus()
        && Edit_operator->isEnabled()) {
        pick_operator();
        return true;
    }
    return false;
}

bool Ts_address_deleteform::eventFilter(QObject* watched, QEvent* event)
{
    if (is_enter(event)) {
        // Enter in the operator edit goes straight to the query button, passing over the rest of
        // the tab order; in the date and time boxes it moves one control on.
        if (watched == Edit_operator) {
            BitBtn_query->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == DateTime_1 || watched == Time1 || watched == DateTime_2 || watched == Time2) {
            focusNextChild();
            return true;
        }
    }
    return TtoolcommonForm::eventFilter(watched, event);
}

bool Ts_address_deleteform::pick_operator()
{
    if (!Edit_operator->isEnabled())
        return false;
    // The pick goes into local variables first, so a list left without a choice keeps the former
    // operator whole.
    QString code;
    QString name;
    if (!pick_into_edit(Edit_operator, code, name, operator_list_kind))
        return false;
    operator_id = code;
    operator_name = name;
    return true;
}

void Ts_address_deleteform::operator_exit()
{
    const QString text = Edit_operator->text().trimmed();
    Edit_operator->setText(text);
    // An emptied edit is no error here, but it drops the operator, and the search by time then
    // refuses to run until one is picked again.
    if (text.isEmpty()) {
        operator_id.clear();
        operator_name.clear();
        return;
    }
    // The text is compared only with the name last taken, from the login or from the list; no
    // lookup is made here. A different name brings the warning and the focus back, while
    // operator_id keeps its former value.
    if (text != operator_name) {
        seam::warning(this, QStringLiteral("此操作員不存在！！！"));
        Edit_operator->setFocus(Qt::OtherFocusReason);
    }
}

void Ts_address_deleteform::show_count(int rows)
{
    setWindowTitle(caption + QStringLiteral("----服務器共查到") + QString::number(rows) + QStringLiteral("條記錄"));
}

bool Ts_address_deleteform::run_query(const QString& sql, const QVariantList& values)
{
    DbError error;
    ServerLink* link = TDataModule1::server_link();
    QSqlDatabase db;
    // The connection is asked for at each query. A missing link is turned into an error as well,
    // so both cases end in the same failure path below.
    if (link)
        db = link->database(&error);
    else
        error = DbError::other(QStringLiteral("沒有服務器連接"));
    if (!error.is_error() && ADOQuery->open_query(db, sql, values, &error)) {
        show_count(ADOQuery->record_count());
        return true;
    }
    // The earlier result is closed on failure; otherwise its rows would stay on screen under a
    // count of 0 and could still be deleted as if the new search had found them.
    ADOQuery->close();
    show_count(0);
    seam::error(this, QStringLiteral("查詢數據失敗！！！"));
    handle_db_error(this, error.text);
    return false;
}

void Ts_address_deleteform::query_click()
{
    if (PageControl1->currentIndex() == 0) {
        // Text and id are both tested, because the id follows an emptied edit only once the edit
        // has been left.
        if (Edit_operator->text().trimmed().isEmpty() || operator_id.isEmpty()) {
            seam::warning(this, QStringLiteral("必須填寫操作員!!!"));
            Edit_operator->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Date and time come from separate boxes and are joined here into one moment for each end
        // of the range.
        const QDateTime from(DateTime_1->date(), Time1->time());
        const QDateTime to(DateTime_2->date(), Time2->time());
        const address_scan::Query q = address_scan::received_by_time(from, to, operator_id);
        run_query(q.sql, q.values);
        return;
    }
    // This search ignores the operator chosen on the other page; the user's group and network are
    // passed instead.
    const LoginValues& l = login();
    const address_scan::Query q = address_scan::received_by_number(
        Memo1->toPlainText(), address_scan::is_admin_group(l.login_group), l.login_network);
    // No statement means nothing to ask: the list and the title keep the last result.
    if (q.sql.isEmpty())
        return;
    run_query(q.sql, q.values);
}

void Ts_address_deleteform::delete_click()
{
    // Without an open list, a row in it and a current position there is nothing to delete, and the
    // user isn't asked.
    if (!ADOQuery->is_active() || ADOQuery->record_count() == 0 || ADOQuery->current() < 0)
        return;
    seam::MessageRequest ask;
    ask.owner = this;
    ask.icon = seam::Icon::Warning;
    ask.title = seam::title_warning;
    ask.text = QStringLiteral("你真的要刪除這些記錄嗎？？？");
    ask.buttons = seam::Yes | seam::No;
    // No is the default, so Enter pressed out of habit deletes nothing.
    ask.default_button = seam::No;
    if (seam::message(ask) == seam::No)
        return;
    // The record is named by the waybill number and station of the current row, while the operator
    // sent is the user logged in now, not the one the row or the search names.
    delete_->jobno = ADOQuery->field(QStringLiteral("jobno")).toString();
    delete_->loc_code = ADOQuery->field(QStringLiteral("loc_code")).toString();
    delete_->operator_ = login().login_userid;
    DbError error;
    // A failure and a waybill already scanned at another station both return here, so the row
    // stays in the list as long as the server still has it.
    switch (delete_->delete_receiving(&error)) {
    case Tdeleteaddress::failed:
        seam::warning(this, QStringLiteral("無法刪除明細!!!"));
        handle_db_error(this, error.text);
        return;
    case Tdeleteaddress::scanned_elsewhere:
        seam::warning(this, QStringLiteral("此單已有其它站點點貨,不能刪除!!!"));
        return;
    default:
        break;
    }
    // The list is not bound to a table: the row leaves the list only, the
    // server has deleted it.
    ADOQuery->remove();
    // The title follows the list without a new query: 12 records found and one deleted show as 11.
    show_count(ADOQuery->record_count());
}

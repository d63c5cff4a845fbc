/*
 * Drives the contract window: a list page that finds contracts by period, number or customer, and
 * a routes page with the routes of the selected contract and the prices of the selected route.
 * Data runs from ADOQuery1 (contracts) to ADOQuery2 (routes) to ADOQuery3 (prices); the last step
 * is polled by Timer_area, which compares the current route with a remembered one. Edited price
 * rows carry the mark isupdate = "1" until save_prices has stored them, and leaving the page,
 * changing the route or clicking a radio asks about marked rows first. Writes go through objects
 * that are prepared on first use and kept, and their result codes are turned into messages here.
 */
#include "o_bargainfrm.h"
#include "mycommon.h"

#include "appclock.h"
#include "bargain_prices.h"
#include "bargain_queries.h"
#include "bitbtn.h"
#include "combobox_new.h"
#include "company.h"
#include "d_bargain.h"
#include "d_bargain_print.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "editgrid.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "o_addbargain_childdlg.h"
#include "o_addbargain_dlg.h"
#include "o_bargain_addclno_dlg.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One end of the search period is two of these pickers, one formatted as a date and one as
// "HH:mm"; statform::period_value takes the pair together.
tdateTimePicker_new* picker(QWidget* parent, const char* name, const QString& format)
{
    auto* p = make_control<tdateTimePicker_new>(parent, name);
    p->setDisplayFormat(format);
    return p;
}

}  // namespace

// Rearranges the inherited controls, builds both pages and connects the signals last. The order
// matters: page_changed and the click handlers use widgets of both pages, so none may be reachable
// before build_routes_page has made them.
To_bargainform::To_bargainform(QWidget* parent) : Ttable_cen1Form(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    Panel_search1->hide();
    BitBtn_save->hide();
    for (TBitBtn* shown : {BitBtn_add, BitBtn_edit, BitBtn_delete, BitBtn_print})
        shown->show();
    BitBtn_copy = make_button<TBitBtn>(Panel5, "BitBtn_copy", QStringLiteral("复制"));
    BitBtn_audit = make_button<TBitBtn>(Panel5, "BitBtn_audit", QStringLiteral("生效"));
    // Places are found relative to the neighbour, so the base form may change its toolbar without
    // breaking the order: delete, copy, audit, print.
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete) + 1, BitBtn_copy);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_copy) + 1, BitBtn_audit);
    // Print comes from the base form. It is taken out before the index of BitBtn_audit is read, so
    // its old place cannot shift that index.
    toolbar_layout()->removeWidget(BitBtn_print);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_audit) + 1, BitBtn_print);
    PageControl1->setTabText(0, QStringLiteral("合同編號"));
    PageControl1->setTabText(1, QStringLiteral("合同明細"));

    // The search panel above the list.
    auto* search = new QFrame(TabSheet1);
    search->setObjectName(QStringLiteral("Panel_search"));
    auto* search_row = new QHBoxLayout(search);
    PageControl2 = make_control<QTabWidget>(search, "PageControl2");
    TabSheet3 = make_control<QWidget>(PageControl2, "TabSheet3");
    TabSheet4 = make_control<QWidget>(PageControl2, "TabSheet4");
    TabSheet5 = make_control<QWidget>(PageControl2, "TabSheet5");
    PageControl2->addTab(TabSheet3, QStringLiteral("按合同時間查詢"));
    PageControl2->addTab(TabSheet4, QStringLiteral("按合同編號查詢"));
    PageControl2->addTab(TabSheet5, QStringLiteral("按客戶代號查詢"));
    auto* by_date = new QGridLayout(TabSheet3);
    DateTime_11 = picker(TabSheet3, "DateTime_11", date_format);
    time_11 = picker(TabSheet3, "time_11", QStringLiteral("HH:mm"));
    DateTime_22 = picker(TabSheet3, "DateTime_22", date_format);
    time_22 = picker(TabSheet3, "time_22", QStringLiteral("HH:mm"));
    Edit_station1 = make_control<TEdit_new>(TabSheet3, "Edit_station1");
    BitBtn_station1 = make_button<TBitBtn>(TabSheet3, "BitBtn_station1", QStringLiteral("..."));
    ComboBox_type = make_control<TComboBox_new>(TabSheet3, "ComboBox_type");
    // The empty first choice reaches by_date as an empty type.
    ComboBox_type->addItems({QString(), QStringLiteral("AA"), QStringLiteral("BB")});
    by_date->addWidget(new QLabel(QStringLiteral("起始時間"), TabSheet3), 0, 0);
    by_date->addWidget(DateTime_11, 0, 1);
    by_date->addWidget(time_11, 0, 2);
    by_date->addWidget(new QLabel(QStringLiteral("終止時間"), TabSheet3), 1, 0);
    by_date->addWidget(DateTime_22, 1, 1);
    by_date->addWidget(time_22, 1, 2);
    by_date->addWidget(new QLabel(QStringLiteral("站點"), TabSheet3), 0, 3);
    by_date->addWidget(Edit_station1, 0, 4);
    by_date->addWidget(BitBtn_station1, 0, 5);
    by_date->addWidget(new QLabel(QStringLiteral("批價類別"), TabSheet3), 1, 3);
    by_date->addWidget(ComboBox_type, 1, 4);
    for (const auto& [row, text] : {std::pair{0, "批價類別： AA、含路線批價"}, {1, "     BB、含寄件地批價"}}) {
        auto* note = new QLabel(QString::fromUtf8(text), TabSheet3);
        note->setStyleSheet(QStringLiteral("color: red"));
        by_date->addWidget(note, row, 6);
    }
    Memo = make_control<QPlainTextEdit>(TabSheet4, "Memo");
    (new QVBoxLayout(TabSheet4))->addWidget(Memo);
    Memo_clno = make_control<QPlainTextEdit>(TabSheet5, "Memo_clno");
    (new QVBoxLayout(TabSheet5))->addWidget(Memo_clno);
    // Keeps the two memo pages from growing at the expense of the list below.
    PageControl2->setMaximumHeight(120);
    search_row->addWidget(PageControl2, 1);
    BitBtn3 = make_button<TBitBtn>(search, "BitBtn3", QStringLiteral("查詢"));
    search_row->addWidget(BitBtn3);
    // In a vertical layout the panel can go to the top, above the list. Any other layout has no
    // such position in common, so there the panel is just added.
    if (auto* page = qobject_cast<QVBoxLayout*>(TabSheet1->layout()))
        page->insertWidget(0, search);
    else if (TabSheet1->layout())
        TabSheet1->layout()->addWidget(search);

    // The handlers read bargain_no, isavail, clno and date_start from the current row as well, so
    // a query that fills this list has to return them even if their columns go.
    DBEh1->set_columns({
        {QStringLiteral("bargain_date"), QStringLiteral("合同日期"), true, 130},
        {QStringLiteral("bargain_no"), QStringLiteral("合同編號"), true, 90},
        {QStringLiteral("bargain_name"), QStringLiteral("合同名稱"), true, 150},
        {QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 70},
        {QStringLiteral("chname"), QStringLiteral("客戶名稱"), true, 150},
        {QStringLiteral("bargain_type"), QStringLiteral("批價類別"), true, 60},
        {QStringLiteral("loc_code"), QStringLiteral("站點"), true, 50},
        {QStringLiteral("operator"), QStringLiteral("制作人"), true, 60},
        {QStringLiteral("isavail"), QStringLiteral("是否生效"), true, 60},
        {QStringLiteral("date_start"), QStringLiteral("生效日期"), true, 130},
        {QStringLiteral("avail_oper"), QStringLiteral("生效人"), true, 60},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 150},
    });
    // Runs parallel to search_titles: the field at a position belongs to the title at the same
    // position, seven of each. Add, drop or move entries in both lists together.
    tab1_fields = QStringList{"bargain_no", "bargain_name", "clno", "chname", "bargain_type", "loc_code", "operator"};
    const QStringList search_titles{"合同編號", "合同名稱", "客戶代號", "客戶名稱", "批價類別", "站點", "制作人"};
    GroupBox1->set_titles(search_titles);
    auto* n1 = new QAction(QStringLiteral("已生效客戶資料"), DBEh1);
    n1->setObjectName(QStringLiteral("N1"));
    // With this policy Qt builds the right-click menu from the actions added to the grid, so N1
    // needs no menu of its own.
    DBEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBEh1->addAction(n1);
    connect(n1, &QAction::triggered, this, &To_bargainform::N1Click);

    // The effective customers at the right of the list.
    Panel_clno = make_control<QFrame>(TabSheet1, "Panel_clno");
    auto* clno_box = new QVBoxLayout(Panel_clno);
    Label_clno = make_control<QLabel>(Panel_clno, "Label_clno");
    DBEh_clno = make_control<DataGrid>(Panel_clno, "DBEh_clno");
    BitBtn_closeclno = make_button<TBitBtn>(Panel_clno, "BitBtn_closeclno", QStringLiteral("關閉"));
    clno_box->addWidget(Label_clno);
    clno_box->addWidget(DBEh_clno, 1);
    clno_box->addWidget(BitBtn_closeclno);
    Panel_clno->setFixedWidth(260);
    Panel_clno->hide();
    // The list is taken out of the page and put back at the same position inside a row, so that
    // Panel_clno can open at its right. If the list is not directly in this layout, the panel goes
    // to the end of the page instead.
    if (auto* page = qobject_cast<QBoxLayout*>(TabSheet1->layout())) {
        const int at = page->indexOf(DBEh1);
        if (at >= 0) {
            page->removeWidget(DBEh1);
            auto* side = new QHBoxLayout;
            side->addWidget(DBEh1, 1);
            side->addWidget(Panel_clno);
            page->insertLayout(at, side, 1);
        } else {
            page->addWidget(Panel_clno);
        }
    }

    build_routes_page();

    // From here on setCurrentIndex on PageControl1 also runs page_changed, whenever it really
    // changes the page; code that must switch silently blocks the signal.
    connect(PageControl1, &QTabWidget::currentChanged, this, &To_bargainform::page_changed);
    connect(BitBtn3, &QPushButton::clicked, this, &To_bargainform::BitBtn3Click);
    connect(BitBtn_station1, &QPushButton::clicked, this, &To_bargainform::BitBtn_station1Click);
    connect(BitBtn_add, &QPushButton::clicked, this, &To_bargainform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_bargainform::BitBtn_editClick);
    connect(BitBtn_copy, &QPushButton::clicked, this, &To_bargainform::BitBtn_copyClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &To_bargainform::BitBtn_deleteClick);
    connect(BitBtn_audit, &QPushButton::clicked, this, &To_bargainform::BitBtn_auditClick);
    connect(BitBtn_closeclno, &QPushButton::clicked, this, &To_bargainform::BitBtn_closeclnoClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &To_bargainform::BitBtn_printClick);
}

// Stays in this file, where d_bargain.h and d_bargain_print.h are included: a unique_ptr can be
// destroyed only where the type it owns is complete.
To_bargainform::~To_bargainform() = default;

// Puts the search back to its defaults at each show: first tabs, the last 30 days and the login's
// station. If the routes page was open, going back to tab 0 runs page_changed, with its question
// about unsaved prices.
void To_bargainform::FormShow()
{
    Ttable_cen1Form::FormShow();
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    const QDate today = app_now().date();
    // Whole days at both ends: on 31 March the period is 1 March 00:00 to 31 March 23:59.
    statform::set_period_value(DateTime_11, time_11, today.addDays(-30), QTime(0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59));
    const LoginValues& l = login();
    // The code and the shown name are kept apart: the search sends station_code_, the field holds
    // the name for the user.
    station_code_ = l.login_station_code;
    Edit_station1->setText(l.login_station_name);
    // Only a login at a station of type "2" may choose another station; for the rest the field and
    // its button are disabled.
    const bool centre = l.login_station_type == QLatin1String("2");
    Edit_station1->setEnabled(centre);
    BitBtn_station1->setEnabled(centre);
}

void To_bargainform::BitBtn_station1Click()
{
    QString code, name;
    if (!pick_code_name(code, name, station_lookup))
        return;
    // Code and name change together, and a cancelled pick changes neither. The search looks at the
    // field only to see whether it is empty.
    station_code_ = code;
    Edit_station1->setText(name);
}

// Guards the handlers that read the current contract. An open list without rows counts as not
// ready, since there is no row to read.
bool To_bargainform::list_ready() const
{
    return ADOQuery1->is_active() && !ADOQuery1->is_empty();
}

// Fills ADOQuery1 and reports a failure itself, so callers only need the result to decide whether
// to go on. The old rows are closed first: after a failure the list is inactive and list_ready
// refuses until a later open succeeds.
bool To_bargainform::open_list(const QString& sql, const QVariantList& values, const QString& failure_text)
{
    ADOQuery1->close();
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    if (link && ADOQuery1->open_query(link->database(&error), sql, values, &error))
        return true;
    // handle_db_error sees the error first; its return value decides whether the general failure
    // text is shown as well.
    if (handle_db_error(this, error.text))
        seam::warning(this, failure_text);
    return false;
}

// Builds one query from the visible search tab and opens the list with it. An empty memo stops
// here with a warning and the focus in the memo, before any query is built.
void To_bargainform::BitBtn3Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
        // The reconnect question may be declined or fail, so the login state is read a second
        // time.
        if (!login().login_online)
            return;
    }
    bargain_query::Query q;
    if (PageControl2->currentWidget() == TabSheet4) {
        const QStringList numbers = bargain_query::memo_lines(Memo->toPlainText());
        if (numbers.isEmpty()) {
            seam::warning(this, text_no_numbers);
            Memo->setFocus();
            return;
        }
        q = bargain_query::by_numbers(numbers);
    } else if (PageControl2->currentWidget() == TabSheet5) {
        const QStringList customers = bargain_query::memo_lines(Memo_clno->toPlainText());
        if (customers.isEmpty()) {
            seam::warning(this, text_no_customers);
            Memo_clno->setFocus();
            return;
        }
        q = bargain_query::by_customers(customers);
    } else {
        // An emptied station field sends an empty station in place of station_code_, which still
        // holds the last code picked.
        q = bargain_query::by_date(statform::period_value(DateTime_11, time_11),
                                   statform::period_value(DateTime_22, time_22),
                                   Edit_station1->text().isEmpty() ? QString() : station_code_,
                                   ComboBox_type->currentText().trimmed());
    }
    open_list(q.sql, q.values, text_search_failed);
}

// Runs the header dialog for adding, editing or copying. The dialog is a child of this form, and
// deleteLater leaves its deletion to the event loop, after events still pending for it.
void To_bargainform::run_header_dialog(int mode)
{
    auto* dialog = new To_addbargain_dialog(mode, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

// Adding needs an open list but no row in it, as the save is handed ADOQuery1. This is why it
// tests is_active and not list_ready, as editing and copying do.
void To_bargainform::BitBtn_addClick()
{
    if (!ADOQuery1->is_active()) {
        if (!login().login_online) {
            ask_reconnect(this);
            if (!login().login_online)
                return;
        }
        // Reached when no search has succeeded yet: the query serves only to make the list active
        // for the new contract.
        const bargain_query::Query q = bargain_query::none();
        if (!open_list(q.sql, q.values, text_open_failed))
            return;
    }
    run_header_dialog(To_addbargain_dialog::mode_add);
}

void To_bargainform::BitBtn_editClick()
{
    if (list_ready())
        run_header_dialog(To_addbargain_dialog::mode_edit);
}

void To_bargainform::BitBtn_copyClick()
{
    if (list_ready())
        run_header_dialog(To_addbargain_dialog::mode_copy);
}

// Refuses an effective contract before asking anything, then asks twice, the second time about the
// rows that go with the contract. Both questions have No as the default button, so a stray Enter
// deletes nothing.
void To_bargainform::BitBtn_deleteClick()
{
    if (!list_ready())
        return;
    if (ADOQuery1->field(QStringLiteral("isavail")).toBool()) {
        seam::warning(this, text_effective_no_delete);
        return;
    }
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    if (seam::ask(this, text_ask_delete_rows, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The number names the contract to delete. The text arguments are empty, and rate 1 and the
    // current time fill the remaining two.
    save_contract(this, Tbargain::op_delete, Decimal::from_int(1), QString(), QString(), QString(), QString(),
                  QString(), app_now(), QString(), ADOQuery1->field(QStringLiteral("bargain_no")).toString());
}

// Sends one contract header to the server and tells the user about a failure. It returns
// result_done on success, an empty string when the procedure could not be prepared or a known
// refusal was shown, and otherwise the raw result. Six of the parameters are plain strings, so
// swapped arguments compile without complaint; the number comes last.
QString To_bargainform::save_contract(QWidget* owner, int operation, const Decimal& rate, const QString& source_no,
                                      const QString& remark, const QString& kind, const QString& chname,
                                      const QString& clno, const QDateTime& date, const QString& name,
                                      const QString& number)
{
    if (!header_ || !header_->is_prepared()) {
        // The new object replaces header_ only after it is prepared. On failure header_ is reset,
        // so the next call starts afresh instead of using a half-ready object.
        auto made = std::make_unique<Tbargain>();
        ServerLink* link = TDataModule1::server_link();
        if (!link || made->prepare_proc(*link) != bargain::result_done) {
            header_.reset();
            return {};
        }
        header_ = std::move(made);
    }
    Tbargain& b = *header_;
    b.bargain_no = number;
    b.bargain_name = name;
    b.bargain_date = date;
    b.bargain_type = kind;
    b.clno = clno;
    b.chname = chname;
    b.remark = remark;
    b.c1 = source_no;
    // Station and user are taken from the login at each save, not from the caller, so a kept
    // object follows a changed login.
    b.loc_code = login().login_station_code;
    b.operator_ = login().login_userid;
    const QString result = b.save(operation, ADOQuery1, rate);
    if (result == bargain::result_done)
        return result;
    // Results with a meaning for the user, each with its own text. A result not listed here is
    // treated as a database error below.
    const QList<std::pair<QString, QString>> refusals{
        {bargain::result_exists, text_number_exists},
        {bargain::result_effective, text_effective_no_change},
        {bargain::result_no_contract, text_contract_gone},
        {bargain::result_not_found, text_no_source},
        {bargain::result_bad_rate, text_bad_rate},
    };
    // The empty return lets the caller tell a refusal already explained from success and from an
    // unexpected error.
    for (const auto& [code, text] : refusals) {
        if (result == code) {
            seam::warning(owner, text);
            return {};
        }
    }
    if (handle_db_error(owner, result))
        seam::warning(owner, operation == Tbargain::op_delete ? text_delete_failed : text_save_failed);
    return result;
}

// Opens the dialog that puts the current contract into effect for customers. With first set it is
// the contract's first time, otherwise customers are being added to an effective one.
void To_bargainform::run_audit_dialog(bool first, const QString& clno, const QDateTime& start)
{
    auto* dialog = new To_bargain_addclno_dialog(this, ADOQuery1->field(QStringLiteral("bargain_no")).toString(),
                                                 start, first, clno);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

// Takes one of two ways by isavail. An effective contract offers to add customers: no customer is
// preset and its own start date is passed on. A contract not yet in effect passes its own customer
// and a null date, as it has no start yet.
void To_bargainform::BitBtn_auditClick()
{
    if (!list_ready())
        return;
    if (ADOQuery1->field(QStringLiteral("isavail")).toBool()) {
        if (seam::ask(this, text_ask_more_customers, seam::Yes | seam::No, seam::No) == seam::Yes)
            run_audit_dialog(false, QString(), ADOQuery1->field(QStringLiteral("date_start")).toDateTime());
        return;
    }
    if (seam::ask(this, text_ask_audit, seam::Yes | seam::No, seam::No) == seam::Yes)
        run_audit_dialog(true, ADOQuery1->field(QStringLiteral("clno")).toString(), QDateTime());
}

// Puts contract number into effect for one customer. It uses its own Tbargain, audit_, prepared
// with the audit procedure, so header_ stays prepared for saving. An empty return means not
// prepared or the contract is gone; other results come back as they are.
QString To_bargainform::audit_customer(QWidget* owner, const QString& number, const QString& clno,
                                       const QDateTime& start)
{
    if (!audit_ || !audit_->is_audit_prepared()) {
        auto made = std::make_unique<Tbargain>();
        ServerLink* link = TDataModule1::server_link();
        if (!link || made->prepare_audit_proc(*link) != bargain::result_done) {
            audit_.reset();
            return {};
        }
        audit_ = std::move(made);
    }
    Tbargain& b = *audit_;
    b.bargain_no = number;
    b.clno = clno;
    b.operator_ = login().login_userid;
    b.loc_code = login().login_station_code;
    b.date_start = start;
    // Only the contract shown is marked in the list.
    const bool shown = list_ready()
                       && ADOQuery1->field(QStringLiteral("bargain_no")).toString().compare(number, Qt::CaseInsensitive)
                              == 0;
    // The comparison ignores letter case, so "ab01" matches a list row "AB01". For another
    // contract, or with no list open, nullptr is passed and no row of the list is involved.
    const QString result = b.audit(Tbargain::state_effective, shown ? ADOQuery1 : nullptr);
    if (result == bargain::result_done)
        return result;
    if (result == bargain::result_exists) {
        seam::warning(owner, QStringLiteral("合同編號") + number + QStringLiteral("已對") + clno
                                 + QStringLiteral("生效！！！"));
        // Returned as it is, unlike the refusal below: the caller can tell that this customer is
        // already covered from a contract that no longer exists.
        return result;
    }
    if (result == bargain::result_no_contract) {
        seam::warning(owner, text_contract_gone);
        return {};
    }
    if (handle_db_error(owner, result))
        seam::warning(owner, text_audit_failed);
    return result;
}

// Shows the customers for whom the current contract is in effect, in the panel beside the list.
// The panel is hidden on refusal or failure, so it does not go on showing the customers of a
// contract looked at earlier.
void To_bargainform::N1Click()
{
    if (!list_ready())
        return;
    if (!ADOQuery1->field(QStringLiteral("isavail")).toBool()) {
        Panel_clno->hide();
        seam::warning(this, text_not_effective);
        return;
    }
    // Record set and columns are made at the first use and kept; later calls only close and reopen
    // the query.
    if (!clno_list_) {
        clno_list_ = make_control<RecordSet>(this, "ADOQuery_clno");
        DBEh_clno->set_record_set(clno_list_);
        DBEh_clno->set_columns({{QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 80},
                                {QStringLiteral("cname"), QStringLiteral("客戶名稱"), true, 150}});
    }
    const QString number = ADOQuery1->field(QStringLiteral("bargain_no")).toString();
    const bargain_query::Query q = bargain_query::effective_customers(number);
    clno_list_->close();
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    if (!link || !clno_list_->open_query(link->database(&error), q.sql, q.values, &error)) {
        if (handle_db_error(this, error.text))
            seam::warning(this, text_customers_failed);
        Panel_clno->hide();
        return;
    }
    Label_clno->setText(QStringLiteral("合同編號：") + number);
    Panel_clno->show();
}

void To_bargainform::BitBtn_closeclnoClick()
{
    Panel_clno->hide();
    // The panel's record set does not exist until N1Click has made it, hence the test.
    if (clno_list_)
        clno_list_->close();
}

// The header buttons are off while the routes page is open, so the contract cannot be changed
// under its routes. Print is left out because it prints the selected route, and BitBtn3 is
// switched separately by the callers.
void To_bargainform::set_header_buttons(bool enabled)
{
    for (TBitBtn* b : {BitBtn_add, BitBtn_edit, BitBtn_delete, BitBtn_audit, BitBtn_copy})
        b->setEnabled(enabled);
}

// Runs after the tab has already changed. On the way back to the list it asks about marked prices;
// on Yes it returns to the routes page, saves there, and goes to the list only if the save
// succeeded. Otherwise the user stays in front of the row that was refused.
void To_bargainform::page_changed(int index)
{
    if (index == 1) {
        show_routes_page();
        return;
    }
    if (has_unsaved_prices()) {
        if (seam::ask(this, text_ask_save_prices, seam::Yes | seam::No, seam::No) == seam::Yes) {
            {
                // Without the blocker the switch would call page_changed again and run
                // show_routes_page in the middle of this one. The inner braces lift the block
                // before save_prices runs.
                const QSignalBlocker quiet(PageControl1);
                PageControl1->setCurrentIndex(1);
            }
            if (!save_prices()) {
                Timer_area->start();
                return;
            }
            // Blocked for the same reason; the rest of the work for page 0 is done by the lines
            // that follow.
            const QSignalBlocker quiet(PageControl1);
            PageControl1->setCurrentIndex(0);
            BitBtn3->setEnabled(true);
        }
    } else {
        BitBtn3->setEnabled(true);
    }
    set_header_buttons(true);
}

// ------------------------------------------------------------- routes page

namespace {

const QString field_no = QStringLiteral("bargain_no");
const QString field_child = QStringLiteral("bargain_childno");
// One column name with two meanings: in the contract list it holds the kind, "AA" or "BB"; in the
// route list the pricing method, such as "B". Check which record set is being read.
const QString field_method = QStringLiteral("bargain_type");
const QString field_scheme = QStringLiteral("hub_area");
// Marks a price row changed since its last save: "1" is set before a user's post, "0" after the
// server has accepted the row. The colouring, the questions and save_prices all go by it.
const QString field_mark = QStringLiteral("isupdate");
const QString marked = QStringLiteral("1");

// Also takes a null pointer, an inactive set or an empty one as having no rows, so callers need no
// tests of their own before reading the current row.
bool has_rows(const RecordSet* rows)
{
    return rows && rows->is_active() && !rows->is_empty();
}

// Qt makes radio buttons with the same parent exclude each other, so the parent given here decides
// which buttons form a group. Each pair needs a group box of its own.
QRadioButton* radio(QWidget* parent, const char* name, const QString& text, QLayout* layout)
{
    auto* r = make_control<QRadioButton>(parent, name);
    r->setText(text);
    layout->addWidget(r);
    return r;
}

}  // namespace

// Fills TabSheet2 with the routes, the zone panel and the price table, makes their record sets and
// starts the polling timer. The constructor calls it once; no data is loaded here.
void To_bargainform::build_routes_page()
{
    // These controls belong to the base form, so they are hidden and not deleted.
    for (QWidget* unused : std::initializer_list<QWidget*>{DBeh2, StatusBar2, GroupBox2})
        unused->hide();
    auto* page = new QHBoxLayout;

    // The routes, or the zone panel in their place.
    GroupBox_child = make_control<QGroupBox>(TabSheet2, "GroupBox_child");
    GroupBox_child->setTitle(QStringLiteral("路線"));
    auto* routes = new QVBoxLayout(GroupBox_child);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("合同編號："), GroupBox_child));
    Label_bargain_no = make_control<QLabel>(GroupBox_child, "Label_bargain_no");
    heading->addWidget(Label_bargain_no, 1);
    routes->addLayout(heading);
    for (const char* note : {"批價方式：A、直接價格    B、首重＋續重", "          C、每票價格    D、每件價格"}) {
        auto* label = new QLabel(QString::fromUtf8(note), GroupBox_child);
        label->setStyleSheet(QStringLiteral("color: red"));
        routes->addWidget(label);
    }
    DBeh22 = make_control<DataGrid>(GroupBox_child, "DBeh22");
    DBeh22->set_record_set(ADOQuery2);
    // load_routes changes the titles of columns 1 and 2 by position, so the route code and the
    // route name must stay second and third in this list.
    DBeh22->set_columns({{field_no, QStringLiteral("合同編號"), false, 80},
                         {field_child, QStringLiteral("路線代號"), true, 70},
                         {QStringLiteral("bargain_childname"), QStringLiteral("路線"), true, 110},
                         {field_scheme, QStringLiteral("批價分區"), true, 70},
                         {field_method, QStringLiteral("批價方式"), true, 60},
                         {QStringLiteral("bargain_cur"), QStringLiteral("幣別"), true, 50},
                         {QStringLiteral("remark"), QStringLiteral("備注"), true, 120}});
    routes->addWidget(DBeh22, 1);
    MenuItem1 = new QAction(QStringLiteral("批價分區資料"), DBeh22);
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    DBeh22->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBeh22->addAction(MenuItem1);
    auto* route_buttons = new QHBoxLayout;
    BitBtn_addquote_area = make_button<TBitBtn>(GroupBox_child, "BitBtn_addquote_area", QStringLiteral("新增"));
    BitBtn_updatequote_area = make_button<TBitBtn>(GroupBox_child, "BitBtn_updatequote_area", QStringLiteral("修改"));
    BitBtn_delquote_area = make_button<TBitBtn>(GroupBox_child, "BitBtn_delquote_area", QStringLiteral("刪除"));
    BitBtn_showarea = make_button<TBitBtn>(GroupBox_child, "BitBtn_showarea", QStringLiteral("批價分區"));
    for (TBitBtn* b : {BitBtn_addquote_area, BitBtn_updatequote_area, BitBtn_delquote_area, BitBtn_showarea})
        route_buttons->addWidget(b);
    routes->addLayout(route_buttons);
    page->addWidget(GroupBox_child, 2);

    // Shares the place of GroupBox_child: both have stretch 2 and one is hidden when the other
    // shows, so the price table keeps its width.
    Panel_area = make_control<QFrame>(TabSheet2, "Panel_area");
    auto* zones = new QVBoxLayout(Panel_area);
    Label_area = make_control<QLabel>(Panel_area, "Label_area");
    zones->addWidget(Label_area);
    ADOQuery_area = make_control<RecordSet>(this, "ADOQuery_area");
    DBEH_area = make_control<DataGrid>(Panel_area, "DBEH_area");
    DBEH_area->set_record_set(ADOQuery_area);
    DBEH_area->set_columns({{QStringLiteral("area"), QStringLiteral("區域代號"), true, 70},
                            {QStringLiteral("areaname"), QStringLiteral("區域名稱"), true, 100},
                            {QStringLiteral("ename"), QStringLiteral("目的代號"), true, 70},
                            {QStringLiteral("cname"), QStringLiteral("目的名稱"), true, 100}});
    zones->addWidget(DBEH_area, 1);
    BitBtn2 = make_button<TBitBtn>(Panel_area, "BitBtn2", QStringLiteral("關閉"));
    zones->addWidget(BitBtn2);
    Panel_area->hide();
    page->addWidget(Panel_area, 2);

    // The price table of the selected route.
    GroupBox_price = make_control<QGroupBox>(TabSheet2, "GroupBox_price");
    GroupBox_price->setTitle(QStringLiteral("價格表"));
    auto* prices = new QVBoxLayout(GroupBox_price);
    auto* filters = new QHBoxLayout;
    const auto group = [&](const char* name, const QString& title) {
        auto* box = make_control<QGroupBox>(GroupBox_price, name);
        box->setTitle(title);
        filters->addWidget(box);
        return box;
    };
    QGroupBox* payer = group("GroupBox_pptype", QStringLiteral("付款方"));
    auto* payer_row = new QHBoxLayout(payer);
    Radio_101 = radio(payer, "Radio_101", QStringLiteral("寄付"), payer_row);
    Radio_102 = radio(payer, "Radio_102", QStringLiteral("到付"), payer_row);
    QGroupBox* goods = group("GroupBox_type", QStringLiteral("貨品類型"));
    auto* goods_row = new QHBoxLayout(goods);
    Radio_201 = radio(goods, "Radio_201", QStringLiteral("DOX"), goods_row);
    Radio_202 = radio(goods, "Radio_202", QStringLiteral("SPX"), goods_row);
    // Kept as a member because method "B" has no such choice: Timer_areaTimer hides the box, and
    // apply_price_filter reads from that whether the choice counts.
    GroupBox_min = group("GroupBox_min", QStringLiteral("貨品類型"));
    auto* class_row = new QHBoxLayout(GroupBox_min);
    Radio_301 = radio(GroupBox_min, "Radio_301", QStringLiteral("小貨"), class_row);
    class_row->addWidget(new QLabel(QStringLiteral("(直接價格)"), GroupBox_min));
    Radio_302 = radio(GroupBox_min, "Radio_302", QStringLiteral("大貨"), class_row);
    class_row->addWidget(new QLabel(QStringLiteral("(單位價格:1KG)"), GroupBox_min));
    for (QRadioButton* r : {Radio_101, Radio_201, Radio_301})
        r->setChecked(true);
    Panel_update = make_control<QFrame>(GroupBox_price, "Panel_update");
    auto* legend = new QHBoxLayout(Panel_update);
    auto* swatch = new QLabel(Panel_update);
    swatch->setFixedSize(16, 16);
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(changed_colour.name()));
    legend->addWidget(swatch);
    legend->addWidget(new QLabel(QStringLiteral("已修改的項目"), Panel_update));
    filters->addWidget(Panel_update);
    filters->addStretch(1);
    prices->addLayout(filters);

    ADOQuery3 = make_control<RecordSet>(this, "ADOQuery3");
    DBeh33 = make_control<EditGrid>(GroupBox_price, "DBeh33");
    DBeh33->set_record_set(ADOQuery3);
    // The columns start hidden. set_price_columns shows those of the route's method, and
    // show_scheme_zones the zone columns its scheme uses.
    QList<GridColumn> columns{{QStringLiteral("dest"), QStringLiteral("批價區域"), false, 80},
                              {QStringLiteral("wt_break1"), QStringLiteral("起始重量"), false, 70},
                              {QStringLiteral("wt_break2"), QStringLiteral("終止重量"), false, 70},
                              {QStringLiteral("igram"), QStringLiteral("起重"), false, 60},
                              {QStringLiteral("ngram"), QStringLiteral("續重"), false, 60},
                              {QStringLiteral("iunit"), QStringLiteral("起價"), false, 70},
                              {QStringLiteral("nunit"), QStringLiteral("續價"), false, 70},
                              {QStringLiteral("isseal"), QStringLiteral("是否封頂"), false, 60},
                              {QStringLiteral("sealquote"), QStringLiteral("封頂價格"), false, 70},
                              {QStringLiteral("direct_weig"), QStringLiteral("重量"), false, 60}};
    // The zone columns are numbered from 1 to zone_count, both ends included. Their field names
    // begin with "direct_area", which set_price_columns relies on.
    for (int n = 1; n <= bargain_prices::zone_count; ++n)
        columns.append({bargain_prices::zone_field(n), bargain_prices::zone_title(n), false, 60});
    columns.append({field_mark, field_mark, false, 20});
    columns.append({field_no, QStringLiteral("合同編號"), false, 80});
    columns.append({field_child, QStringLiteral("路線"), false, 70});
    columns.append({field_method, QStringLiteral("批價方式"), false, 50});
    DBeh33->set_columns(columns);
    // An unmarked row gets an invalid QColor, which means no colour of its own.
    DBeh33->set_row_colour([](const RecordSet& rows, int row) {
        return rows.value(row, field_mark).toString() == marked ? changed_colour : QColor();
    });
    // Marks a row at the moment its edit is posted. Posts made by this form's own code set
    // own_post_ and pass unmarked: otherwise a blank row just appended would count as edited, and
    // clearing the mark after a save would set it again.
    DBeh33->set_before_post([this](RecordSet& rows) {
        if (own_post_)
            return;
        rows.set_field(field_mark, marked);
        // The server records who saved the row last, not who made it.
        rows.set_field(QStringLiteral("loc_code"), login().login_station_code);
        rows.set_field(QStringLiteral("operator"), login().login_userid);
    });
    prices->addWidget(DBeh33, 1);
    auto* price_buttons = new QHBoxLayout;
    BitBtn_updatedetail = make_button<TBitBtn>(GroupBox_price, "BitBtn_updatedetail", caption_adjust);
    BitBtn_savedetail = make_button<TBitBtn>(GroupBox_price, "BitBtn_savedetail", QStringLiteral("保存調整"));
    bitbtn_deldetail = make_button<TBitBtn>(GroupBox_price, "bitbtn_deldetail", QStringLiteral("刪除"));
    for (TBitBtn* b : {BitBtn_updatedetail, BitBtn_savedetail, bitbtn_deldetail})
        price_buttons->addWidget(b);
    price_buttons->addStretch(1);
    prices->addLayout(price_buttons);
    page->addWidget(GroupBox_price, 5);

    // In a box layout the page goes in front of the hidden inherited controls; a tab without a
    // layout gets this one as its own.
    if (auto* box = qobject_cast<QBoxLayout*>(TabSheet2->layout()))
        box->insertLayout(0, page, 1);
    else if (!TabSheet2->layout())
        TabSheet2->setLayout(page);

    ADOQuery_hub_area = make_control<RecordSet>(this, "ADOQuery_hub_area");
    ADOQuery_quote_area = make_control<RecordSet>(this, "ADOQuery_quote_area");
    Timer_area = make_control<QTimer>(this, "Timer_area");
    // The prices follow a newly selected route within about a second. Moving quickly through the
    // routes thus loads only where the selection rests at a tick.
    Timer_area->setInterval(1000);
    // The first tick needs the event loop, so it cannot arrive before the connections below are
    // made.
    Timer_area->start();

    connect(Timer_area, &QTimer::timeout, this, &To_bargainform::Timer_areaTimer);
    connect(BitBtn_addquote_area, &QPushButton::clicked, this, &To_bargainform::BitBtn_addquote_areaClick);
    connect(BitBtn_updatequote_area, &QPushButton::clicked, this, &To_bargainform::BitBtn_updatequote_areaClick);
    connect(BitBtn_delquote_area, &QPushButton::clicked, this, &To_bargainform::BitBtn_delquote_areaClick);
    connect(BitBtn_showarea, &QPushButton::clicked, this, &To_bargainform::BitBtn_showareaClick);
    connect(MenuItem1, &QAction::triggered, this, &To_bargainform::BitBtn_showareaClick);
    connect(BitBtn2, &QPushButton::clicked, this, &To_bargainform::BitBtn2Click);
    connect(BitBtn_updatedetail, &QPushButton::clicked, this, &To_bargainform::BitBtn_updatedetailClick);
    connect(BitBtn_savedetail, &QPushButton::clicked, this, &To_bargainform::BitBtn_savedetailClick);
    connect(bitbtn_deldetail, &QPushButton::clicked, this, &To_bargainform::bitbtn_deldetailClick);
    connect(DBeh33, &EditGrid::append_wanted, this, &To_bargainform::append_price_row);
    // Connected to clicked and not to toggled: clicked comes from the user, not from setChecked.
    // The handlers can therefore reset the radios without starting RadioClick again.
    for (QRadioButton* r : {Radio_101, Radio_102, Radio_201, Radio_202, Radio_301, Radio_302})
        connect(r, &QRadioButton::clicked, this, &To_bargainform::RadioClick);
}

// Does for any record set what open_list does for the contracts. On failure the message has been
// shown and the set is left closed, so a later is_active test tells the outcome too.
bool To_bargainform::open_on_server(RecordSet* rows, const QString& sql, const QVariantList& values,
                                    const QString& failure)
{
    rows->close();
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    if (link && rows->open_query(link->database(&error), sql, values, &error))
        return true;
    if (handle_db_error(this, error.text))
        seam::warning(this, failure);
    return false;
}

// Prepares the routes page for the current contract: routes instead of the zone panel, the list's
// buttons off, and the editing buttons on only if the contract is not yet in effect.
void To_bargainform::show_routes_page()
{
    Panel_area->hide();
    GroupBox_child->show();
    Label_area->clear();
    if (!list_ready()) {
        // Without a contract the user is sent back. The switch emits currentChanged, so
        // page_changed runs again for page 0 inside this call.
        PageControl1->setCurrentIndex(0);
        return;
    }
    BitBtn3->setEnabled(false);
    // Loading routes can change the current route, after which the timer would replace the price
    // rows. While marked rows remain, the routes are left as they are.
    if (!has_unsaved_prices())
        load_routes();
    set_header_buttons(false);
    // An effective contract can be viewed but not changed. BitBtn_showarea is not among these
    // buttons, so its zones can still be looked at.
    const bool open = !ADOQuery1->field(QStringLiteral("isavail")).toBool();
    for (TBitBtn* b : {BitBtn_addquote_area, BitBtn_updatequote_area, BitBtn_delquote_area, BitBtn_updatedetail,
                       BitBtn_savedetail, bitbtn_deldetail})
        b->setEnabled(open);
}

void To_bargainform::load_routes()
{
    const QString number = ADOQuery1->field(field_no).toString();
    Label_bargain_no->setText(number);
    // Blanks and letter case are ignored, so " aa " gives 1. Any other value, an empty one
    // included, gives 2. The kind sets the wording of this page and is handed on to the route
    // dialog.
    kind_ = ADOQuery1->field(field_method).toString().trimmed().toUpper() == QLatin1String("AA") ? 1 : 2;
    const QString caption = kind_ == 1 ? QStringLiteral("路線") : QStringLiteral("起始地");
    GroupBox_child->setTitle(caption);
    DBeh22->set_column_title(1, kind_ == 1 ? QStringLiteral("路線代號") : QStringLiteral("起始代號"));
    DBeh22->set_column_title(2, caption);
    const bargain_query::Query q = bargain_query::routes(number);
    open_on_server(ADOQuery2, q.sql, q.values, QStringLiteral("無法查詢到") + caption + QStringLiteral("！！！"));
}

// Makes the next tick treat the current route as new, even if it is the same one, so that its
// prices and columns are loaded again.
void To_bargainform::forget_route()
{
    remembered_ = false;
    remembered_no_.clear();
    remembered_child_.clear();
}

// Brings the price table in line with the selected route. Most ticks end at the comparison with
// the remembered route. For a new route it settles unsaved prices, resets the radios, loads the
// rows, remembers the route if that worked, and then sets the columns.
// BitBtn_updatequote_areaClick calls it directly too.
void To_bargainform::Timer_areaTimer()
{
    if (!has_rows(ADOQuery2)) {
        ADOQuery3->close();
        forget_route();
        return;
    }
    const QString number = ADOQuery2->field(field_no).toString();
    const QString child = ADOQuery2->field(field_child).toString();
    // Number and route code are compared together, since two contracts can use the same code:
    // going from route 01 of one contract to route 01 of another must reload.
    if (remembered_ && number == remembered_no_ && child == remembered_child_)
        return;
    // The question below runs an event loop in which the timer would fire again and open the same
    // question on top. Each way out from here on has to start the timer again.
    Timer_area->stop();
    DBeh33->set_read_only(true);
    BitBtn_updatedetail->setText(caption_adjust);
    // Only Yes with a failed save stops here; the remembered route is unchanged, so the next tick
    // asks again. After No, load_prices(true) rereads the rows and the edits are dropped.
    if (has_unsaved_prices()
        && seam::ask(this, text_ask_save_prices, seam::Yes | seam::No, seam::No) == seam::Yes && !save_prices()) {
        Timer_area->start();
        return;
    }
    const QString method = ADOQuery2->field(field_method).toString().trimmed().toUpper();
    // Done before load_prices, as the filter is built from the state of these radios.
    for (QRadioButton* r : {Radio_101, Radio_201, Radio_301})
        r->setChecked(true);
    GroupBox_min->setVisible(method != QLatin1String("B"));
    load_prices(true);
    // Remembered only after a successful load. If the query failed, forgetting the route makes the
    // next tick try again.
    if (ADOQuery3->is_active()) {
        remembered_ = true;
        remembered_no_ = number;
        remembered_child_ = child;
    } else {
        forget_route();
    }
    // Must come before show_scheme_zones: this call hides all zone columns and empties the pick
    // list, and the next one fills in what the scheme needs.
    set_price_columns(method);
    show_scheme_zones(ADOQuery2->field(field_scheme).toString(), method);
    Timer_area->start();
}

// Shows the weight band fields for method "B" and the single weight for the other methods. Columns
// are found by field name, so their order in the grid does not matter.
void To_bargainform::set_price_columns(const QString& method)
{
    const bool bands = method == QLatin1String("B");
    for (int i = 0; i < DBeh33->column_count(); ++i) {
        const QString field = DBeh33->column(i).field;
        if (bargain_prices::band_fields().contains(field))
            DBeh33->set_column_visible(i, bands);
        else if (field == QLatin1String("direct_weig"))
            DBeh33->set_column_visible(i, !bands);
        else if (field.startsWith(QLatin1String("direct_area")))
            DBeh33->set_column_visible(i, false);
    }
    DBeh33->set_pick_list(QStringLiteral("dest"), {});
}

// Uses the zones of the scheme in one of two ways. For method "B" a row names its zone, so the
// zones become the choices of the dest column; for the others a row has one price column per zone,
// and the matching columns are shown. If the query fails, the choices stay empty and the zone
// columns hidden.
void To_bargainform::show_scheme_zones(const QString& scheme, const QString& method)
{
    const bargain_query::Query q = bargain_query::scheme_zones(scheme);
    if (!open_on_server(ADOQuery_hub_area, q.sql, q.values, text_no_zones))
        return;
    QStringList areas;
    for (int i = 0; i < ADOQuery_hub_area->record_count(); ++i)
        areas << ADOQuery_hub_area->value(i, QStringLiteral("area")).toString();
    if (method == QLatin1String("B")) {
        DBeh33->set_pick_list(QStringLiteral("dest"), areas);
        return;
    }
    for (const QString& area : std::as_const(areas)) {
        const QString field = bargain_prices::zone_field_of(area);
        // A zone without a price column gives an empty field name, and the loop then does not run.
        for (int i = 0; !field.isEmpty() && i < DBeh33->column_count(); ++i)
            if (DBeh33->column(i).field == field)
                DBeh33->set_column_visible(i, true);
    }
}

// The query asks for all rows of the route, whatever the payer and goods type, and the radios
// narrow them locally. A radio click therefore passes false and goes to the server only if the set
// is closed.
void To_bargainform::load_prices(bool reload)
{
    if (reload || !ADOQuery3->is_active()) {
        const bargain_query::Query q = bargain_query::price_rows(ADOQuery2->field(field_no).toString(),
                                                                 ADOQuery2->field(field_child).toString());
        if (!open_on_server(ADOQuery3, q.sql, q.values, text_no_prices))
            return;
    }
    apply_price_filter();
}

void To_bargainform::apply_price_filter()
{
    if (!ADOQuery3->is_active())
        return;
    // Keeps the choices the filter was built from, so that RadioClick can put the radios back
    // after they have moved.
    shown_prepaid_ = Radio_101->isChecked();
    shown_documents_ = Radio_201->isChecked();
    shown_small_ = Radio_301->isChecked();
    // isHidden tells only whether the box itself was hidden for method "B". isVisible would also
    // be false while the routes tab is not in front, and the class choice would then be lost.
    ADOQuery3->set_filter(
        bargain_prices::shown_rows(shown_prepaid_, shown_documents_, !GroupBox_min->isHidden(), shown_small_));
}

// Reads the marks by row index and leaves the current row where it is, so it can be asked at any
// moment, even while the user is in the grid.
bool To_bargainform::has_unsaved_prices() const
{
    if (!has_rows(ADOQuery3))
        return false;
    for (int i = 0; i < ADOQuery3->record_count(); ++i)
        if (ADOQuery3->value(i, field_mark).toString() == marked)
            return true;
    return false;
}

// The radio has already moved when this runs. If the user wants to save and the save fails, the
// radios go back to the shown_ values: with 寄付 shown and 到付 clicked, Radio_101 is checked again
// and the refused row stays in view.
void To_bargainform::RadioClick()
{
    if (!has_rows(ADOQuery2))
        return;
    if (has_unsaved_prices()
        && seam::ask(this, text_ask_save_prices, seam::Yes | seam::No, seam::No) == seam::Yes && !save_prices()) {
        // The rows shown stay those of the radios as they were.
        (shown_prepaid_ ? Radio_101 : Radio_102)->setChecked(true);
        (shown_documents_ ? Radio_201 : Radio_202)->setChecked(true);
        (shown_small_ ? Radio_301 : Radio_302)->setChecked(true);
        Timer_area->start();
        return;
    }
    load_prices(false);
}

// Switches between viewing and adjusting. Starting makes the grid writable and adds a row to type
// in; stopping removes only new rows nobody touched, so marked rows stay and still wait for a
// save.
void To_bargainform::BitBtn_updatedetailClick()
{
    if (!ADOQuery3->is_active())
        return;
    if (DBeh33->is_read_only()) {
        DBeh33->set_read_only(false);
        DBeh33->setFocus();
        BitBtn_updatedetail->setText(caption_cancel_adjust);
        append_price_row();
        return;
    }
    DBeh33->set_read_only(true);
    BitBtn_updatedetail->setText(caption_adjust);
    drop_untouched_rows();
}

// Adds a row for the selected route under the current radio choices, so that it belongs to the
// rows on view: 寄付, SPX and 小貨 give the key PP, SPX, MIN. The grid asks for such a row through
// append_wanted as well.
void To_bargainform::append_price_row()
{
    if (!has_rows(ADOQuery2) || !ADOQuery3->is_active())
        return;
    const LoginValues& l = login();
    const bargain_prices::RowKey key{
        ADOQuery2->field(field_no).toString(),
        ADOQuery2->field(field_child).toString(),
        ADOQuery2->field(field_method).toString(),
        Radio_101->isChecked() ? QStringLiteral("PP") : QStringLiteral("CC"),
        Radio_201->isChecked() ? QStringLiteral("DOX") : QStringLiteral("SPX"),
        Radio_301->isChecked() ? QStringLiteral("MIN") : QStringLiteral("MAX"),
        l.login_station_code,
        l.login_userid};
    // Keeps the blank row unmarked, which is how drop_untouched_rows later tells it from one with
    // typed values.
    own_post_ = true;
    if (ADOQuery3->append()) {
        for (const auto& [field, value] : bargain_prices::new_row(key))
            ADOQuery3->set_field(field, value);
        // A refused post is cancelled, so the set does not stay in the middle of an append.
        if (!ADOQuery3->post())
            ADOQuery3->cancel();
    }
    // Must be cleared on every path: while it is set, a user's edit would be posted without its
    // mark and never saved.
    own_post_ = false;
    DBeh33->setFocus();
}

void To_bargainform::drop_untouched_rows()
{
    // A row added for typing and left as it came holds nothing to keep.
    if (!ADOQuery3->is_active())
        return;
    // Goes from the last row to the first, because a removal moves the later rows up. With
    // untouched rows 2 and 3, going forward would remove 2, turn 3 into the new 2 and skip it.
    for (int i = ADOQuery3->record_count() - 1; i >= 0; --i) {
        // A row is known to the server if either id is set: save_prices writes the id of a row
        // added in this session into idtemp alone, so both have to be tested.
        const QVariant id = ADOQuery3->value(i, QStringLiteral("id"));
        if ((id.isNull() || id.toInt() == 0) && ADOQuery3->value(i, QStringLiteral("idtemp")).toInt() == 0
            && ADOQuery3->value(i, field_mark).toString() != marked && ADOQuery3->set_current(i))
            ADOQuery3->remove();
    }
}

// Makes the object for price rows ready, on first use or after an earlier failure. save_prices and
// the row deletion share it and give up when this returns false.
bool To_bargainform::prepare_detail()
{
    if (detail_ && detail_->is_prepared())
        return true;
    auto made = std::make_unique<Tbargain_detail>();
    ServerLink* link = TDataModule1::server_link();
    if (!link || made->prepare_proc(*link) != bargain::result_done) {
        detail_.reset();
        return false;
    }
    detail_ = std::move(made);
    return true;
}

// Tells why the server refused a price row. The codes depend on the procedure: result_not_found
// means a zone missing from the scheme here, a missing source in save_contract and a missing
// scheme in save_route.
void To_bargainform::price_row_failed(const QString& result)
{
    const QList<std::pair<QString, QString>> refusals{
        {bargain::result_effective, text_effective_no_change},
        {bargain::result_no_contract, text_contract_gone},
        {bargain::result_gone, text_route_gone},
        {bargain::result_not_found, text_zone_not_in_scheme},
    };
    for (const auto& [code, text] : refusals)
        if (result == code) {
            seam::warning(this, text);
            return;
        }
    handle_db_error(this, result);
}

// Checks and sends the marked rows one by one and stops at the first that fails. Rows before it
// are already stored and unmarked, so a later call resumes there: with three marked rows and the
// second refused, the first is done, the second is current, the third still waits.
bool To_bargainform::save_prices()
{
    if (!prepare_detail())
        return false;
    for (int i = 0; i < ADOQuery3->record_count(); ++i) {
        // detail_->save is given the whole record set, so the row to send has to be the current
        // one. This also leaves a refused row selected for the user to correct.
        ADOQuery3->set_current(i);
        if (ADOQuery3->field(field_mark).toString() != marked)
            continue;
        const QString refused = bargain_prices::refusal(*ADOQuery3);
        if (!refused.isEmpty()) {
            seam::warning(this, refused);
            DBeh33->setFocus();
            return false;
        }
        // A row with an idtemp is changed on the server; one without is added.
        const bool stored = ADOQuery3->field(QStringLiteral("idtemp")).toInt() != 0;
        const int operation = stored ? Tbargain_detail::op_change : Tbargain_detail::op_add;
        const QString result = detail_->save(operation, ADOQuery3);
        if (result != bargain::result_done) {
            price_row_failed(result);
            return false;
        }
        // The row has just been stored, so clearing its mark must not count as a new edit.
        own_post_ = true;
        if (ADOQuery3->edit()) {
            ADOQuery3->set_field(field_mark, QStringLiteral("0"));
            // The new id makes the next save of this row a change. Without it the row would be
            // added a second time.
            if (!stored)
                ADOQuery3->set_field(QStringLiteral("idtemp"), detail_->new_id);
            if (!ADOQuery3->post())
                ADOQuery3->cancel();
        }
        own_post_ = false;
    }
    return true;
}

void To_bargainform::BitBtn_savedetailClick()
{
    if (!has_rows(ADOQuery3) || !has_unsaved_prices())
        return;
    // save_prices has already told the user about a refused row, so its result is not used here.
    if (seam::ask(this, text_ask_save_prices, seam::Yes | seam::No, seam::No) != seam::No)
        save_prices();
}

// Deletes the current price row. One the server has never stored is just removed from the grid; a
// stored one is removed only after the server reports success, so the grid does not lose a row
// that still exists.
void To_bargainform::bitbtn_deldetailClick()
{
    if (!has_rows(ADOQuery3))
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    const QVariant id = ADOQuery3->field(QStringLiteral("id"));
    if ((id.isNull() || id.toInt() == 0) && ADOQuery3->field(QStringLiteral("idtemp")).toInt() == 0) {
        ADOQuery3->remove();
        return;
    }
    if (!prepare_detail())
        return;
    // The deletion is sent from the row itself, so the station and user who delete are written
    // into it first. own_post_ keeps this from marking the row as edited in case the server
    // refuses.
    own_post_ = true;
    if (ADOQuery3->edit()) {
        ADOQuery3->set_field(QStringLiteral("loc_code"), login().login_station_code);
        ADOQuery3->set_field(QStringLiteral("operator"), login().login_userid);
        if (!ADOQuery3->post())
            ADOQuery3->cancel();
    }
    own_post_ = false;
    const QString result = detail_->save(Tbargain_detail::op_delete, ADOQuery3);
    if (result == bargain::result_done) {
        ADOQuery3->remove();
        return;
    }
    // The refusals that price_row_failed has a fitting text for. Its fourth, about a zone outside
    // the scheme, is left out here and ends in the general deletion message.
    if (result == bargain::result_effective || result == bargain::result_no_contract
        || result == bargain::result_gone) {
        price_row_failed(result);
        return;
    }
    if (handle_db_error(this, result))
        seam::warning(this, text_row_delete_failed);
}

// Adds, changes or deletes a route, with the same return values as save_contract. Seven strings
// stand in a row, the code next to last and the number last; the compiler cannot notice two of
// them swapped.
QString To_bargainform::save_route(QWidget* owner, int operation, const QString& remark, const QString& currency,
                                   const QString& method, const QString& scheme, const QString& name,
                                   const QString& code, const QString& number)
{
    if (!route_ || !route_->is_prepared()) {
        // As with header_, the kept object is replaced only by one that is fully prepared, and a
        // failure leaves none behind.
        auto made = std::make_unique<Tbargain_child>();
        ServerLink* link = TDataModule1::server_link();
        if (!link || made->prepare_proc(*link) != bargain::result_done) {
            route_.reset();
            return {};
        }
        route_ = std::move(made);
    }
    Tbargain_child& r = *route_;
    r.bargain_no = number;
    r.bargain_childno = code;
    r.bargain_childname = name;
    r.hub_area = scheme;
    r.bargain_type = method;
    r.bargain_cur = currency;
    r.remark = remark;
    r.loc_code = login().login_station_code;
    r.operator_ = login().login_userid;
    const QString result = r.save(operation, ADOQuery2);
    if (result == bargain::result_done)
        return result;
    const QList<std::pair<QString, QString>> refusals{
        {bargain::result_exists, text_code_exists},
        {bargain::result_effective, text_effective_no_change},
        {bargain::result_no_contract, text_contract_gone},
        {bargain::result_gone, text_route_gone},
        {bargain::result_not_found, text_no_scheme},
    };
    for (const auto& [code_, text] : refusals)
        if (result == code_) {
            seam::warning(owner, text);
            return {};
        }
    if (handle_db_error(owner, result))
        seam::warning(owner, operation == Tbargain_child::op_delete ? text_route_delete_failed : text_save_failed);
    return result;
}

// Gives the codes of the zone schemes. nullopt means the load failed and was reported; an empty
// list means it worked and found none. The set stays open after the first load, so later calls
// answer without the server.
std::optional<QStringList> To_bargainform::zone_scheme_codes(QWidget* owner)
{
    if (!ADOQuery_quote_area->is_active()) {
        const bargain_query::Query q = bargain_query::zone_schemes();
        ServerLink* link = TDataModule1::server_link();
        DbError error;
        if (!link || !ADOQuery_quote_area->open_query(link->database(&error), q.sql, q.values, &error)) {
            if (handle_db_error(owner, error.text))
                seam::warning(owner, text_no_schemes);
            return std::nullopt;
        }
    }
    QStringList codes;
    for (int i = 0; i < ADOQuery_quote_area->record_count(); ++i)
        codes << ADOQuery_quote_area->value(i, QStringLiteral("quoteno")).toString();
    return codes;
}

// Number, kind and title are those load_routes put on the page, so the dialog uses the same word,
// 路線 or 起始地, as the list behind it.
void To_bargainform::run_route_dialog(int mode)
{
    auto* dialog = new To_addbargain_childdialog(mode, kind_, Label_bargain_no->text(), GroupBox_child->title(), this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_bargainform::BitBtn_addquote_areaClick()
{
    // An open list is enough, as a contract's first route is added while the list is still empty.
    if (ADOQuery2->is_active())
        run_route_dialog(To_addbargain_childdialog::mode_add);
}

void To_bargainform::BitBtn_updatequote_areaClick()
{
    if (!has_rows(ADOQuery2))
        return;
    run_route_dialog(To_addbargain_childdialog::mode_edit);
    // A changed method or scheme changes the price table's columns.
    forget_route();
    // Called at once so that the table does not show the old columns until the next tick. It runs
    // after a cancelled dialog too, which costs just a reload.
    Timer_areaTimer();
}

// Asks twice, the second time about the prices that go with the route; No is the default both
// times.
void To_bargainform::BitBtn_delquote_areaClick()
{
    if (!has_rows(ADOQuery2))
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    if (seam::ask(this, text_ask_delete_route_rows, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    const auto text = [this](const QString& f) { return ADOQuery2->field(f).toString(); };
    // The current row supplies the route's values; remark and currency are passed empty.
    save_route(this, Tbargain_child::op_delete, QString(), QString(), text(field_method), text(field_scheme),
               text(QStringLiteral("bargain_childname")), text(field_child), text(field_no));
}

void To_bargainform::BitBtn_showareaClick()
{
    if (!has_rows(ADOQuery2))
        return;
    const QString scheme = ADOQuery2->field(field_scheme).toString();
    const bargain_query::Query q = bargain_query::zone_destinations(scheme);
    // Loaded before anything is hidden, so a failure leaves the routes in view.
    if (!open_on_server(ADOQuery_area, q.sql, q.values, text_no_zones))
        return;
    GroupBox_child->hide();
    Label_area->setText(QStringLiteral("批價分區：") + scheme);
    Panel_area->show();
}

void To_bargainform::BitBtn2Click()
{
    Panel_area->hide();
    GroupBox_child->show();
}

// Prints the selected route of the contract. It needs an open price table, which exists once the
// timer has loaded a route, and it works for effective contracts as well.
void To_bargainform::BitBtn_printClick()
{
    if (!ADOQuery3->is_active() || !has_rows(ADOQuery2))
        return;
    ServerLink* link = TDataModule1::server_link();
    if (!link)
        return;
    if (!print_)
        print_ = std::make_unique<Tbargain_print>();
    // Set before each print, since print_ is kept from one print to the next.
    print_->company_name = company().company_cname;
    print_->print(this, *link, ADOQuery2->field(field_no).toString(), ADOQuery2->field(field_child).toString());
}

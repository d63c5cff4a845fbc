#include "o_bargainfrm.h"

#include "appclock.h"
#include "bargain_queries.h"
#include "bitbtn.h"
#include "combobox_new.h"
#include "d_bargain.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "o_addbargain_dlg.h"
#include "o_bargain_addclno_dlg.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

tdateTimePicker_new* picker(QWidget* parent, const char* name, const QString& format)
{
    auto* p = make_control<tdateTimePicker_new>(parent, name);
    p->setDisplayFormat(format);
    return p;
}

}  // namespace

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
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete) + 1, BitBtn_copy);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_copy) + 1, BitBtn_audit);
    toolbar_layout()->removeWidget(BitBtn_print);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_audit) + 1, BitBtn_print);
    keep_disabled();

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
    DateTime_11 = picker(TabSheet3, "DateTime_11", QStringLiteral("yyyy-MM-dd"));
    time_11 = picker(TabSheet3, "time_11", QStringLiteral("HH:mm"));
    DateTime_22 = picker(TabSheet3, "DateTime_22", QStringLiteral("yyyy-MM-dd"));
    time_22 = picker(TabSheet3, "time_22", QStringLiteral("HH:mm"));
    Edit_station1 = make_control<TEdit_new>(TabSheet3, "Edit_station1");
    BitBtn_station1 = make_button<TBitBtn>(TabSheet3, "BitBtn_station1", QStringLiteral("..."));
    ComboBox_type = make_control<TComboBox_new>(TabSheet3, "ComboBox_type");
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
    PageControl2->setMaximumHeight(120);
    search_row->addWidget(PageControl2, 1);
    BitBtn3 = make_button<TBitBtn>(search, "BitBtn3", QStringLiteral("查詢"));
    search_row->addWidget(BitBtn3);
    if (auto* page = qobject_cast<QVBoxLayout*>(TabSheet1->layout()))
        page->insertWidget(0, search);
    else if (TabSheet1->layout())
        TabSheet1->layout()->addWidget(search);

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
    tab1_fields = QStringList{"bargain_no", "bargain_name", "clno", "chname", "bargain_type", "loc_code", "operator"};
    const QStringList search_titles{"合同編號", "合同名稱", "客戶代號", "客戶名稱", "批價類別", "站點", "制作人"};
    for (int i = 0; i < GroupBox1->radios.size(); ++i)
        GroupBox1->radios.at(i)->setText(search_titles.value(i));
    auto* n1 = new QAction(QStringLiteral("已生效客戶資料"), DBEh1);
    n1->setObjectName(QStringLiteral("N1"));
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

    // The routes and prices come in a later version: the page stays empty.
    for (QWidget* later : std::initializer_list<QWidget*>{DBeh2, StatusBar2, GroupBox2})
        later->hide();

    connect(PageControl1, &QTabWidget::currentChanged, this, &To_bargainform::page_changed);
    connect(BitBtn3, &QPushButton::clicked, this, &To_bargainform::BitBtn3Click);
    connect(BitBtn_station1, &QPushButton::clicked, this, &To_bargainform::BitBtn_station1Click);
    connect(BitBtn_add, &QPushButton::clicked, this, &To_bargainform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_bargainform::BitBtn_editClick);
    connect(BitBtn_copy, &QPushButton::clicked, this, &To_bargainform::BitBtn_copyClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &To_bargainform::BitBtn_deleteClick);
    connect(BitBtn_audit, &QPushButton::clicked, this, &To_bargainform::BitBtn_auditClick);
    connect(BitBtn_closeclno, &QPushButton::clicked, this, &To_bargainform::BitBtn_closeclnoClick);
}

To_bargainform::~To_bargainform() = default;

void To_bargainform::FormShow()
{
    Ttable_cen1Form::FormShow();
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today.addDays(-30), QTime(0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59));
    const LoginValues& l = login();
    station_code_ = l.login_station_code;
    Edit_station1->setText(l.login_station_name);
    const bool centre = l.login_station_type == QLatin1String("2");
    Edit_station1->setEnabled(centre);
    BitBtn_station1->setEnabled(centre);
}

void To_bargainform::Timer_stagg_controlTimer()
{
    Ttable_cen1Form::Timer_stagg_controlTimer();
    keep_disabled();
}

void To_bargainform::keep_disabled()
{
    // Printing is not there yet, whatever the rights say.
    BitBtn_print->setEnabled(false);
}

void To_bargainform::BitBtn_station1Click()
{
    QString code, name;
    if (!pick_code_name(code, name, station_lookup))
        return;
    station_code_ = code;
    Edit_station1->setText(name);
}

bool To_bargainform::list_ready() const
{
    return ADOQuery1->is_active() && !ADOQuery1->is_empty();
}

bool To_bargainform::open_list(const QString& sql, const QVariantList& values, const QString& failure_text)
{
    ADOQuery1->close();
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    if (link && ADOQuery1->open_query(link->database(&error), sql, values, &error))
        return true;
    if (handle_db_error(this, error.text))
        seam::warning(this, failure_text);
    return false;
}

void To_bargainform::BitBtn3Click()
{
    if (!login().login_online) {
        ask_reconnect(this);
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
        q = bargain_query::by_date(statform::period_value(DateTime_11, time_11),
                                   statform::period_value(DateTime_22, time_22),
                                   Edit_station1->text().isEmpty() ? QString() : station_code_,
                                   ComboBox_type->currentText().trimmed());
    }
    open_list(q.sql, q.values, text_search_failed);
}

void To_bargainform::run_header_dialog(int mode)
{
    auto* dialog = new To_addbargain_dialog(mode, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_bargainform::BitBtn_addClick()
{
    if (!ADOQuery1->is_active()) {
        if (!login().login_online) {
            ask_reconnect(this);
            if (!login().login_online)
                return;
        }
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
    save_contract(this, Tbargain::op_delete, Decimal::from_int(1), QString(), QString(), QString(), QString(),
                  QString(), app_now(), QString(), ADOQuery1->field(QStringLiteral("bargain_no")).toString());
}

QString To_bargainform::save_contract(QWidget* owner, int operation, const Decimal& rate, const QString& source_no,
                                      const QString& remark, const QString& kind, const QString& chname,
                                      const QString& clno, const QDateTime& date, const QString& name,
                                      const QString& number)
{
    if (!header_ || !header_->is_prepared()) {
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
    b.loc_code = login().login_station_code;
    b.operator_ = login().login_userid;
    const QString result = b.save(operation, ADOQuery1, rate);
    if (result == bargain::result_done)
        return result;
    const QList<std::pair<QString, QString>> refusals{
        {bargain::result_exists, text_number_exists},
        {bargain::result_effective, text_effective_no_change},
        {bargain::result_no_contract, text_contract_gone},
        {bargain::result_not_found, text_no_source},
        {bargain::result_bad_rate, text_bad_rate},
    };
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

void To_bargainform::run_audit_dialog(bool first, const QString& clno, const QDateTime& start)
{
    auto* dialog = new To_bargain_addclno_dialog(this, ADOQuery1->field(QStringLiteral("bargain_no")).toString(),
                                                 start, first, clno);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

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
    const QString result = b.audit(Tbargain::state_effective, shown ? ADOQuery1 : nullptr);
    if (result == bargain::result_done)
        return result;
    if (result == bargain::result_exists) {
        seam::warning(owner, QStringLiteral("合同編號") + number + QStringLiteral("已對") + clno
                                 + QStringLiteral("生效！！！"));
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

void To_bargainform::N1Click()
{
    if (!list_ready())
        return;
    if (!ADOQuery1->field(QStringLiteral("isavail")).toBool()) {
        Panel_clno->hide();
        seam::warning(this, text_not_effective);
        return;
    }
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
    if (clno_list_)
        clno_list_->close();
}

void To_bargainform::set_header_buttons(bool enabled)
{
    for (TBitBtn* b : {BitBtn_add, BitBtn_edit, BitBtn_delete, BitBtn_audit, BitBtn_copy})
        b->setEnabled(enabled);
}

void To_bargainform::page_changed(int index)
{
    if (index == 0) {
        // The price table of the routes page has nothing unsaved yet.
        if (!has_unsaved_prices())
            BitBtn3->setEnabled(true);
        set_header_buttons(true);
        return;
    }
    BitBtn3->setEnabled(false);
    set_header_buttons(false);
    if (!list_ready())
        PageControl1->setCurrentIndex(0);
}

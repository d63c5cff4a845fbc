/*
 * Lists customs bag codes by one of three searches, where the tab page in front decides which. The
 * constructor fits the inherited window with a station filter, a flight field and an extra page
 * for master waybill numbers. BitBtn3Click collects the input of the current page into a filter,
 * lets customs_detail build the SQL from it, and shows the result with its row count. The refresh
 * button takes the same path, so it repeats the search with whatever the page holds at that
 * moment.
 */
#include "c_cocustom_inoucodefrm.h"

#include "bitbtn.h"
#include "customs_detail_queries.h"
#include "customs_station_filter.h"
#include "datagrid.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "tlinkserver_status.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

Tc_cocustom_inoucodeform::Tc_cocustom_inoucodeform(QWidget* parent) : Ttablemaniform(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    // The casts give the braced list one common element type, QWidget*; it could not be deduced
    // from the bare button pointers here.
    for (QWidget* hidden : {static_cast<QWidget*>(BitBtn_add), static_cast<QWidget*>(BitBtn_save),
                            static_cast<QWidget*>(BitBtn_edit), static_cast<QWidget*>(BitBtn_delete),
                            static_cast<QWidget*>(BitBtn_print)})
        hidden->hide();
    // The count replaces the status bar; the list has no search bar.
    StatusBar1->hide();
    Panel2->hide();
    Label106->show();
    Label_count->show();
    // Both names point to the same label. Its object name changes too, so a lookup by the name
    // "Label_count" no longer finds it.
    Label_num = Label_count;
    Label_num->setObjectName(QStringLiteral("Label_num"));
    BitBtn_refresh->show();

    // First page: the entry time, with station and flight.
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), QStringLiteral("按錄入時間查詢"));
    auto* period = qobject_cast<QGridLayout*>(TabSheet1->layout());
    station_ = new CustomsStationFilter(TabSheet1);
    // These members are shortcuts to controls the filter created; this window only places them in
    // the grid.
    Label_station = station_->Label_station;
    Edit_station1 = station_->Edit_station1;
    BitBtn_station1 = station_->BitBtn_station1;
    Label_flight = make_control<QLabel>(TabSheet1, "Label_flight", QStringLiteral("航班班次"));
    Edit_flight_no = make_control<TEdit_new>(TabSheet1, "Edit_flight_no");
    // Without a grid layout on the page the fields still exist and can be read, but are not
    // arranged.
    if (period) {
        period->addWidget(Label_station, 0, 3);
        period->addWidget(Edit_station1, 0, 4);
        period->addWidget(BitBtn_station1, 0, 5);
        period->addWidget(Label_flight, 1, 3);
        period->addWidget(Edit_flight_no, 1, 4);
        period->setColumnStretch(6, 1);
    }
    for (QWidget* field : {static_cast<QWidget*>(Edit_station1), static_cast<QWidget*>(Edit_flight_no)})
        DateTime_11KeyPress(field);

    // Master waybill numbers, then bag codes (the base's memo).
    TabSheet_manino = make_control<QWidget>(nullptr, "TabSheet_manino");
    Memo_manino = make_control<QPlainTextEdit>(TabSheet_manino, "Memo_manino");
    (new QVBoxLayout(TabSheet_manino))->addWidget(Memo_manino);
    // Inserting in front of TabSheet2 moves that page one index up, so its index is looked up
    // again for the next line.
    PageControl1->insertTab(PageControl1->indexOf(TabSheet2), TabSheet_manino, QStringLiteral("按提單主號查詢"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), QStringLiteral("按清關袋號查詢"));

    DBEh->set_columns({
        {QStringLiteral("update_date"), QStringLiteral("錄入時間"), true, 130},
        {QStringLiteral("manino"), QStringLiteral("提單主號"), true, 100},
        {QStringLiteral("flight_no"), QStringLiteral("航班"), true, 70},
        {QStringLiteral("bagno"), QStringLiteral("袋序號"), true, 60},
        {QStringLiteral("inoucode"), QStringLiteral("清關袋號"), true, 100},
        {QStringLiteral("cou"), QStringLiteral("單數"), true, 50},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 50},
        {QStringLiteral("gw"), QStringLiteral("毛重"), true, 60},
        {QStringLiteral("jobno"), QStringLiteral("jobno"), false, 80},
        {QStringLiteral("descr"), QStringLiteral("中文品名"), true, 120},
        {QStringLiteral("descren"), QStringLiteral("英文品名"), true, 120},
        {QStringLiteral("enaddr2"), QStringLiteral("目的地"), true, 80},
        {QStringLiteral("loc_code"), QStringLiteral("站點"), true, 60},
    });

    // Goes through a lambda because the slot is virtual and protected: a derived window's override
    // is run.
    connect(BitBtn_refresh, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

Tc_cocustom_inoucodeform::~Tc_cocustom_inoucodeform() = default;

void Tc_cocustom_inoucodeform::FormShow()
{
    Ttablemaniform::FormShow();
    PageControl1->setCurrentIndex(0);
    // Applied at every show, so the filter follows the user logged in at that time.
    station_->apply_login_rule();
}

void Tc_cocustom_inoucodeform::BitBtn3Click()
{
    Ttablemaniform::BitBtn3Click();
    // The question is asked only when offline, and the state is read again because the user may
    // decline or the reconnect may fail.
    if (!login().login_online) {
        ask_reconnect(this);
        if (!login().login_online)
            return;
    }
    customs_detail::Filter filter;
    QPlainTextEdit* memo = nullptr;
    // Only the fields of the page in front are read; input left on the other pages has no
    // influence on the search.
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_manino) {
        filter.tab = customs_detail::Tab::by_manino;
        memo = Memo_manino;
    } else if (page == TabSheet2) {
        filter.tab = customs_detail::Tab::by_inoucode;
        memo = Memo;
    } else {
        // Any page other than the two memo pages counts as the entry time search. It leaves memo
        // null, and the steps below depend on that.
        filter.tab = customs_detail::Tab::by_entry_time;
        filter.start = date1;
        filter.end = date2;
        // A name typed over the chosen one is no station.
        filter.station = station_->query_code();
        filter.flight = Edit_flight_no->text().trimmed();
    }
    // Blank lines are passed on as empty entries: "A1", an empty line and "B2" give three parts.
    if (memo)
        filter.memo = memo->toPlainText().split(QLatin1Char('\n'));
    customs_detail::Query query;
    // No statement could be built from the input. The cursor goes to the memo if the page has one,
    // and the list already shown stays, since it is closed only further down.
    if (!customs_detail::summary_query(filter, &query)) {
        if (memo)
            focus_field(memo);
        return;
    }
    ADOQuery->close();
    // Closing after a failure makes the count below 0 and leaves no rows of an earlier search in
    // the grid.
    if (!Tlinkserver_status::open_query(this, ADOQuery, query.sql, text_query_failed, query.values))
        ADOQuery->close();
    Label_num->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

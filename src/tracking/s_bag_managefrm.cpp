/*
 * Shows the bags that were shipped but did not arrive, or arrived but were not shipped, as seen
 * from one station. The outer tabs choose the side and the inner tabs of that side choose the
 * kind; both are read from the widgets when a query runs, not stored. FormShow sets the period,
 * tabs and station to their starting values. The query button then checks connection, station and
 * period, builds the statement through bagmonitor and opens it in the one grid that all tabs
 * share.
 */
#include "s_bag_managefrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "dberror.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The pages stay empty and serve only as a selector, so the height is fixed to that of the tab bar
// and the shared grid keeps the room. The pages are created without a parent because addTab takes
// ownership of them.
QTabWidget* pair_of_tabs(QWidget* parent, const char* name, const char* first, const char* second)
{
    auto* tabs = make_control<QTabWidget>(parent, name);
    tabs->addTab(make_control<QWidget>(nullptr, first), QStringLiteral("有發未到"));
    tabs->addTab(make_control<QWidget>(nullptr, second), QStringLiteral("有到未發"));
    tabs->setFixedHeight(tabs->tabBar()->sizeHint().height() + 2);
    return tabs;
}

}  // namespace

Ts_bag_manageForm::Ts_bag_manageForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print});

    auto* search = make_control<QFrame>(Panel1, "Panel_search");
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(4, 2, 4, 2);
    period.make(search, {"DateTime1", "time1", "datetime2", "Time2"});
    buttonedit_station2 = make_control<TButtonEdit>(search, "buttonedit_station2");
    ButtonEdit_station1 = make_control<TButtonEdit>(search, "ButtonEdit_station1");
    Label9 = make_control<QLabel>(search, "Label9", QStringLiteral("下一站"));
    bitbtn_server = make_button<TBitBtn>(search, "bitbtn_server", QStringLiteral("查詢"));
    Label_num = make_control<QLabel>(search, "Label_num", QStringLiteral("0"));
    row->addWidget(new QLabel(QStringLiteral("掃描時間"), search));
    row->addWidget(period.date_from);
    row->addWidget(period.time_from);
    row->addWidget(new QLabel(QStringLiteral("終止時間"), search));
    row->addWidget(period.date_to);
    row->addWidget(period.time_to);
    row->addWidget(new QLabel(QStringLiteral("當前站"), search));
    row->addWidget(buttonedit_station2);
    row->addWidget(Label9);
    row->addWidget(ButtonEdit_station1);
    row->addWidget(bitbtn_server);
    row->addWidget(new QLabel(QStringLiteral("共"), search));
    row->addWidget(Label_num);
    row->addWidget(new QLabel(QStringLiteral("筆數據"), search));
    row->addStretch(1);

    PageControl2 = make_control<QTabWidget>(Panel1, "PageControl2");
    auto* shipping = make_control<QWidget>(nullptr, "TabSheet3");
    auto* arrival = make_control<QWidget>(nullptr, "TabSheet4");
    PageControl1 = pair_of_tabs(shipping, "PageControl1", "TabSheet5", "TabSheet6");
    PageControl3 = pair_of_tabs(arrival, "PageControl3", "TabSheet1", "TabSheet2");
    for (auto [page, inner] : {std::pair{shipping, PageControl1}, std::pair{arrival, PageControl3}}) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(inner);
    }
    PageControl2->addTab(shipping, QStringLiteral("  出 貨 監 控  "));
    PageControl2->addTab(arrival, QStringLiteral("  到 件 監 控  "));
    header_layout()->addWidget(search);
    header_layout()->addWidget(PageControl2);

    // The title given to ctrname is only a starting value; show_side replaces it according to the
    // side.
    DBEh->set_columns({{"bagno", "袋號"}, {"date", "掃描時間"}, {"ctrname", "下一站"}, {"operator", "操作員"}});
    search_fields = {QStringLiteral("bagno"), QStringLiteral("ctrname"), QStringLiteral("operator")};
    const QStringList radio_titles = {QStringLiteral("袋號"), QStringLiteral("下一站"), QStringLiteral("操作員")};
    // Radio buttons and search_fields correspond by position, so both lists must keep the same
    // order and length. Buttons beyond the three titles are hidden.
    const QList<QRadioButton*> all = radios();
    for (int i = 0; i < all.size(); ++i) {
        all.at(i)->setVisible(i < radio_titles.size());
        if (i < radio_titles.size())
            all.at(i)->setText(radio_titles.at(i));
    }

    connect(bitbtn_server, &QPushButton::clicked, this, [this] { bitbtn_serverClick(); });
    connect(ButtonEdit_station1, &TButtonEdit::OnButtonClick, this, [this] { ButtonEdit_station1ButtonClick(); });
    connect(buttonedit_station2, &TButtonEdit::OnButtonClick, this, [this] { buttonedit_station2ButtonClick(); });
    // Connected last because QTabWidget also emits currentChanged when its first tab is added; by
    // now Label9 and the grid column that show_side changes exist.
    for (QTabWidget* tabs : {PageControl2, PageControl1, PageControl3})
        connect(tabs, &QTabWidget::currentChanged, this, [this] { show_side(); });
}

Ts_bag_manageForm::~Ts_bag_manageForm() = default;

void Ts_bag_manageForm::FormShow()
{
    TtabletoolForm::FormShow();
    period.set(monitor::yesterday_to_now(app_now()));
    for (QTabWidget* tabs : {PageControl2, PageControl1, PageControl3})
        tabs->setCurrentIndex(0);
    // Called directly, since setCurrentIndex(0) emits no signal when a tab control already stands
    // at 0.
    show_side();
    const LoginValues& l = login();
    // Text and code have to be set together: the query takes the code from strcurrstano, but only
    // while the text isn't blank. If the edit is then disabled, the user stays with the login
    // station.
    buttonedit_station2->setText(l.login_station_name);
    buttonedit_station2->strcurrstano = l.login_station_code;
    buttonedit_station2->strcurrstation = l.login_station_name;
    buttonedit_station2->setEnabled(monitor::may_choose_station(monitor::StationRule::Centre, l));
    focus_field(period.date_from);
    // The cast gives null when the form isn't held by an MDI subwindow, and the window is then
    // left as it is.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
}

bagmonitor::Side Ts_bag_manageForm::side() const
{
    return PageControl2->currentIndex() == 1 ? bagmonitor::Side::Arrival : bagmonitor::Side::Shipping;
}

// Each side has its own inner tabs, and only those of the current side count. With PageControl2
// and PageControl3 both at 1 the result is Arrival and NotShipped, whatever PageControl1 shows.
bagmonitor::Kind Ts_bag_manageForm::kind() const
{
    const QTabWidget* inner = side() == bagmonitor::Side::Shipping ? PageControl1 : PageControl3;
    return inner->currentIndex() == 1 ? bagmonitor::Kind::NotShipped : bagmonitor::Kind::NotArrived;
}

// Runs on inner tab changes as well, where the title comes out the same because it depends on the
// side alone. It doesn't query, so rows already listed stay until the next search.
void Ts_bag_manageForm::show_side()
{
    const QString title = bagmonitor::counterpart_title(side());
    Label9->setText(title);
    DBEh->set_column_title(grid_column_by_field(DBEh, QStringLiteral("ctrname")), title);
}

void Ts_bag_manageForm::ButtonEdit_station1ButtonClick()
{
    pick_into_button_edit(ButtonEdit_station1, 1);
    focus_field(ButtonEdit_station1);
}

void Ts_bag_manageForm::buttonedit_station2ButtonClick()
{
    // Keeps a user who may not choose a station from replacing it through the pick dialog.
    if (!buttonedit_station2->isEnabled())
        return;
    pick_into_button_edit(buttonedit_station2, 1);
    focus_field(buttonedit_station2);
}

void Ts_bag_manageForm::bitbtn_serverClick()
{
    // The online flag is read after this call, so a connection restored here lets the query go on.
    ask_reconnect(this);
    if (!login().login_online)
        return;
    // Clearing the text by hand need not clear the code of the last pick, so a blank text
    // overrides the code. A blank current station stops the query.
    const QString station = buttonedit_station2->text().trimmed().isEmpty()
        ? QString() : buttonedit_station2->strcurrstano.trimmed();
    if (station.isEmpty()) {
        seam::warning(this, monitor::text_no_station);
        focus_field(buttonedit_station2);
        return;
    }
    if (!period.check(this))
        return;
    bagmonitor::Criteria c;
    c.side = side();
    c.kind = kind();
    c.station = station;
    // Follows the same rule, but the counterpart is optional: with a blank text it stays unset and
    // the query goes on.
    if (!ButtonEdit_station1->text().trimmed().isEmpty())
        c.counterpart = ButtonEdit_station1->strcurrstano;
    c.from = period.from();
    c.to = period.to();
    const bagmonitor::Statement s = bagmonitor::statement(c);
    // bagmonitor and monitor each have their own Statement type, so SQL and values are copied
    // across.
    monitor::Statement st;
    st.sql = s.sql;
    st.values = s.values;
    DbError error;
    if (!monitor::open_statement(ADOQuery, ADOQuery_link, st, &error)) {
        // Resets the count so that the number of an earlier query doesn't stand beside a failed
        // one. The return value of handle_db_error decides whether the general warning is shown as
        // well.
        Label_num->setText(QStringLiteral("0"));
        if (handle_db_error(this, error.text))
            seam::warning(this, text_query_failed);
        return;
    }
    Label_num->setText(QString::number(ADOQuery->record_count()));
    ADOQuery->first();
}

/*
 * Runs the program's main window: it hosts the module windows as MDI children, shows user, link
 * and clock in the status bar, and takes the session through log-off, log-in and exit. The
 * constructor installs hooks through which other code adds children and reaches the scale port,
 * and the destructor takes them out again. The first show sets up timers, menu and panels from the
 * login values; later logins do this through logged_in or logged_out. Log-off and exit both depend
 * on close_children, since one module window that refuses to close stops either. The scale port
 * stays open only as long as a weighing window needs it.
 */
#include "mainfrm.h"
#include "appclock.h"
#include "apppath.h"
#include "big5.h"
#include "captions.h"
#include "company.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "edithelpers.h"
#include "linkmonitor.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mainmenu.h"
#include "mdihost.h"
#include "mycommon.h"
#include "refusedpod.h"
#include "scalehost.h"
#include "scaleport.h"
#include "weigherini.h"
#include "seam.h"
#include "shutdown.h"
#include "startup.h"


#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QPointer<Tmainform>& current()
{
    // The QPointer turns null by itself if the window is destroyed, so instance() does not return
    // a dangling pointer.
    static QPointer<Tmainform> window;
    return window;
}

QWidget* form_of(QMdiSubWindow* sub)
{
    return sub ? sub->widget() : nullptr;
}

// Panels without a bevel are flat.
QLabel* panel(QStatusBar* bar, int index, const QString& text, int width, bool bevel)
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(index));
    label->setFixedWidth(width);
    label->setFrameStyle(bevel ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    bar->addWidget(label);
    return label;
}

}  // namespace

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainform"));
    // Closing only hides the window; the object lives until its owner destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    current() = this;

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    // The settings dialog changed weigher.ini: the next opening of the port
    // uses the type in use with its own rate and port.
    set_weigher_settings_listener([this] { read_scale_ini(); });

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    setStatusBar(bar);
    StatusBar1_panel[0] = panel(bar, 0, QString(), 120, true);
    StatusBar1_panel[1] = panel(bar, 1, QStringLiteral("服務器狀態："), 103, false);
    StatusBar1_panel[2] = panel(bar, 2, QString(), 110, true);
    StatusBar1_panel[3] = panel(bar, 3, QString(), 90, false);
    StatusBar1_panel[4] = panel(bar, 4, QString(), 180, true);
    // Touches panels 2 to 4 only, so it must come after those are made but may run before panel 5
    // exists.
    clear_user_panels();
    StatusBar1_panel[5] = panel(bar, 5, QString(), 180, false);

    Timer_sys = new QTimer(this);
    Timer_sys->setObjectName(QStringLiteral("Timer_sys"));
    connect(Timer_sys, &QTimer::timeout, this, &Tmainform::Timer_sysTimer);

    TDataModule1* module = TDataModule1::instance();
    Q_ASSERT(module);
    link_monitor = new LinkMonitor(this, module->ADOConnection, this);
    link_monitor->setObjectName(QStringLiteral("link_monitor"));

    menu = new MainMenu(menuBar(), *this, this);
    connect(link_monitor, &LinkMonitor::receiving_allowed_changed, menu, &MainMenu::set_receiving_allowed);
    connect(link_monitor, &LinkMonitor::caption_changed, this, &QWidget::setWindowTitle);
    connect(&LinkState::instance(), &LinkState::status_changed, this, &Tmainform::set_link_panel);

    set_mdi_child_host([this](QWidget* child) { add_child(child); });
    // MSComm1 is copied here and must exist by now, while Timer_closemm is looked up only when the
    // callback runs.
    set_scale_host({MSComm1, [this] { Timer_closemm->start(); }});
}

Tmainform::~Tmainform()
{
    // These hooks capture `this`; left in place they would call into a destroyed window.
    set_mdi_child_host({});
    set_scale_host({});
    set_weigher_settings_listener({});
    // A window created later may have taken the place of this one; its entry must stay.
    if (current() == this)
        current() = nullptr;
}

Tmainform* Tmainform::instance()
{
    return current();
}

QString Tmainform::server_status_text(int state)
{
    return state == 0 ? LinkState::text_offline : LinkState::text_online;
}

void Tmainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for instance after the window was hidden; the set-up must run once.
    // The flag is set before FormShow so that a nested show event cannot start it a second time.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void Tmainform::FormShow()
{
    form_colour = form_colour_value;
    link_monitor->Timer_link->setInterval(LinkMonitor::heartbeat_interval_ms);
    Timer_sys->setInterval(1000);
    Timer_sys->start();
    setWindowTitle(caption_text());
    // The menu goes back to its initial state before the rights are applied, so they start from a
    // known state. An offline login gets neither rights nor a heartbeat here.
    menu->reset_to_initial_state();
    if (login().login_online) {
        link_monitor->start_heartbeat();
        set_link_panel(server_status_text(1));
        menu->apply_permissions();
    } else {
        set_link_panel(server_status_text(0));
    }
    set_user_panels(QStringLiteral("站點："));
    set_panel_text(StatusBar1_panel[5], QStringLiteral("繫統時間：") + now_text(), 180);
    menu->show_full_menu();
    scale_on_show();
    notice_refused_rows();
}

void Tmainform::Timer_sysTimer()
{
    set_panel_text(StatusBar1_panel[5], QStringLiteral("當前時間：") + now_text(), 180);
}

void Tmainform::set_link_panel(const QString& text)
{
    StatusBar1_panel[1]->setText(text);
}

QString Tmainform::caption_text()
{
    const Decimal balance = prepaid().prepaid_balance;
    // Any balance other than zero, a negative one too, takes the place of the company name and
    // version in the title.
    if (!balance.is_zero())
        return prepaid_balance_caption(balance);
    return caption_company_name() + QStringLiteral(" (V") + file_version_text() + QStringLiteral("版) ");
}

int Tmainform::user_panel_width(const QLabel* label, const QString& text)
{
    // 6.5 pixels a byte, the width the panels always had; never narrower
    // than the text in the program's font.
    const int by_bytes = int(std::lround(6.5 * big5_length(text)));
    return std::max(by_bytes, label->fontMetrics().horizontalAdvance(text) + panel_padding);
}

void Tmainform::set_panel_text(QLabel* label, const QString& text, int min_width)
{
    label->setText(text);
    // `min_width` is a floor, not a limit: a longer text widens the panel, and a shorter one later
    // brings it back to the floor.
    label->setFixedWidth(std::max(min_width, label->fontMetrics().horizontalAdvance(text) + panel_padding));
}

void Tmainform::set_user_panels(const QString& station_label)
{
    const auto fit = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->setFixedWidth(user_panel_width(label, text));
    };
    fit(StatusBar1_panel[2], QStringLiteral("用戶名：") + login().login_userid);
    fit(StatusBar1_panel[3], station_label + login().login_station_name);
    set_panel_text(StatusBar1_panel[4], QStringLiteral("登陸時間：") + now_text(), 180);
}

void Tmainform::clear_user_panels()
{
    const auto reset = [](QLabel* label, const QString& text, int width) {
        label->setText(text);
        label->setFixedWidth(width);
    };
    reset(StatusBar1_panel[2], QStringLiteral("用戶名:"), 110);
    reset(StatusBar1_panel[3], QStringLiteral("站點:"), 90);
    reset(StatusBar1_panel[4], QStringLiteral("登陸時間:"), 180);
}

bool Tmainform::event(QEvent* event)
{
    // Menu hints go to the first panel, not over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        // An empty tip, as sent when the pointer leaves a menu item, clears the panel. Returning
        // true keeps QMainWindow from showing the tip itself.
        StatusBar1_panel[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ------------------------------------------------------------- children

QList<QWidget*> Tmainform::children_forms() const
{
    QList<QWidget*> forms;
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (QWidget* form = form_of(sub))
            forms << form;
    }
    return forms;
}

QMdiSubWindow* Tmainform::find_child(const std::function<bool(QWidget*)>& matches) const
{
    // Creation order makes the oldest match win, whichever child is active.
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* form = form_of(sub);
        if (form && matches(form))
            return sub;
    }
    return nullptr;
}

bool Tmainform::child_is_open(const QString& form_name) const
{
    return find_child([&](QWidget* form) { return form->objectName().compare(form_name, Qt::CaseInsensitive) == 0; });
}

// True tells the caller to create the window. False means there is nothing to create, either
// because the match was brought forward or because the limit is reached.
bool Tmainform::bring_forward_or_refuse(QMdiSubWindow* match)
{
    if (match) {
        if (MdiArea->activeSubWindow() != match) {
            if (match->isMinimized())
                match->showNormal();
            MdiArea->setActiveSubWindow(match);
            if (QWidget* form = form_of(match))
                form->setFocus();
        }
        return false;
    }
    // Checked only without a match, so an open window can be reached even at the limit. Minimised
    // children count too.
    if (MdiArea->subWindowList().size() < max_children)
        return true;
    seam::show_plain(this, QStringLiteral("你打開的窗口已經超過10個，請先關閉暫時不使用的窗口！！！"));
    return false;
}

bool Tmainform::may_open_child(const QString& form_name)
{
    return bring_forward_or_refuse(
        find_child([&](QWidget* form) { return form->objectName().compare(form_name, Qt::CaseInsensitive) == 0; }));
}

bool Tmainform::may_open_child_caption(const QString& form_name, const QString& caption)
{
    // The name need only begin with `form_name`, but the title must be equal, so one kind of form
    // can be open several times under different titles.
    return bring_forward_or_refuse(find_child([&](QWidget* form) {
        return form->objectName().startsWith(form_name, Qt::CaseInsensitive) && form->windowTitle() == caption;
    }));
}

void Tmainform::add_child(QWidget* form)
{
    if (!form)
        return;
    // Module windows free themselves when they close.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = MdiArea->addSubWindow(form);
    // Form and frame are separate widgets and each needs the attribute; otherwise closing would
    // leave an empty frame behind in the area.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    sub->show();
    MdiArea->setActiveSubWindow(sub);
}

bool Tmainform::close_children()
{
    // The list is a copy, so children may vanish during the loop. A refusal does not end it: if
    // the second of three refuses, the first and third are closed all the same and the result is
    // false.
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder))
        sub->close();
    // A closed sub-window is gone from the list at once; one whose form
    // refused to close stays.
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
        if (sub->isVisible())
            return false;
    }
    return true;
}

void Tmainform::minimise_all()
{
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList();
    // While one child is maximised the area keeps the active one maximised:
    // a child minimised then only takes the place of another.
    for (QMdiSubWindow* sub : subs)
        if (sub->isMaximized())
            sub->showNormal();
    for (QMdiSubWindow* sub : subs) {
        // Minimised without a frame a child would be nothing to click on.
        if (sub->windowFlags() & Qt::FramelessWindowHint)
            sub->setWindowFlags(sub->windowFlags() & ~Qt::FramelessWindowHint);
        // Changing a widget's window flags hides it, so this call also brings the child back into
        // view.
        sub->showMinimized();
    }
}

// ------------------------------------------------------------- log off/on

void Tmainform::forget_user()
{
    LoginValues& v = login();
    v.login_userid.clear();
    v.login_station_name.clear();
    v.login_station_code.clear();
}

void Tmainform::end_login_session()
{
    if (ServerLink* link = TDataModule1::server_link())
        link->end_session();
}

void Tmainform::log_off()
{
    // Comes before anything is torn down: if a module window refuses to close, the user stays
    // logged in with the session unchanged.
    if (!close_children())
        return;
    if (auto* local = TDataModule_m::instance())
        local->close_cache_queries();
    menu->show_logged_out_menu();
    set_link_panel(server_status_text(0));
    forget_user();
    // The monitor lets go before the server session ends, so that it does not work on a session
    // that is already over. Both must be done before login_flow starts a new one.
    link_monitor->end_session();
    end_login_session();
    if (login_flow())
        logged_in(QStringLiteral("網點："));
    else
        logged_out();
    setWindowTitle(caption_text());
    // The login may have asked for the program to end; closeEvent sees the same request and skips
    // the question.
    if (application_quit_requested())
        close();
}

void Tmainform::log_in()
{
    // The old values go first, so a cancelled login does not leave the former user's name and
    // station in them.
    forget_user();
    if (login_flow())
        logged_in(QStringLiteral("站點："));
    else
        logged_out();
    setWindowTitle(caption_text());
    if (application_quit_requested())
        close();
}

void Tmainform::logged_out()
{
    // The login dialog's connection may have found the server; without a
    // user the panel still reads offline and no heartbeat runs.
    link_monitor->end_session();
    set_link_panel(server_status_text(0));
    // Nobody is logged in: the bar must not name the user who left.
    clear_user_panels();
}

void Tmainform::logged_in(const QString& station_label)
{
    // Starts for an offline login as well, unlike at the first show.
    link_monitor->start_heartbeat();
    menu->reset_to_initial_state();
    menu->show_full_menu();
    if (login().login_online) {
        menu->apply_permissions();
        set_link_panel(server_status_text(1));
    } else {
        set_link_panel(server_status_text(0));
    }
    set_user_panels(station_label);
    notice_refused_rows();
}

QString Tmainform::refused_notice_text(int count)
{
    return QStringLiteral("本工作站有 %1 條掃描記錄被服務器拒收，沒有上傳。\n"
                          "請在掃描窗口或「掃描槍記錄上傳」中按「被拒收記錄」查看，修改後重新上傳，或刪除。")
        .arg(count);
}

void Tmainform::notice_refused_rows()
{
    // Queued: the box comes after the window, not in the middle of its show.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Counted when the queued call runs, not when it was posted. With `this` as context,
            // Qt drops the call if the window is destroyed before then.
            if (const int count = refused_pod::count(); count > 0)
                seam::information(this, refused_notice_text(count));
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------- commands

void Tmainform::exit_program()
{
    // Goes through closeEvent, so the question and the module windows can still stop it.
    close();
}

void Tmainform::reconnect()
{
    link_monitor->reconnect();
}

void Tmainform::upgrade()
{
    if (request_upgrade(this))
        close();
}

void Tmainform::closeEvent(QCloseEvent* event)
{
    // A newer version found at a login from the menu ends the program
    // without a question, as the upgrade does.
    if (!application_quit_requested() && !confirm_exit(this)) {
        event->ignore();
        return;
    }
    link_monitor->stop_heartbeat();
    if (!close_children()) {
        // A module window that keeps unsaved work stops the exit.
        link_monitor->start_heartbeat();
        event->ignore();
        return;
    }
    Timer_sys->stop();
    close_scale_port();
    end_login_session();
    if (upgrade_pending())
        start_installer();
    event->accept();
    QMainWindow::closeEvent(event);
}

// ------------------------------------------------------------- the scale

const QStringList Tmainform::weighing_forms{
    QStringLiteral("s_address_weigdialog"),
    QStringLiteral("s_arrive_validdialog"),
    QStringLiteral("s_shipment_ref1dialog"),
    QStringLiteral("s_shipment_bagout_dialog"),
};

ScalePort* Tmainform::make_scale_port()
{
    auto* port = new ScalePort(this);
    port->setObjectName(QStringLiteral("MSComm1"));
    return port;
}

QTimer* Tmainform::make_timer_closemm()
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer_closemm"));
    // Single shot: a further start() within the second begins the wait anew, so several requests
    // in a row end in one check.
    timer->setSingleShot(true);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &Tmainform::Timer_closemmTimer);
    return timer;
}

void Tmainform::scale_on_show()
{
    // The port is closed before the settings are read, so the next opening takes the new ones.
    close_scale_port();
    read_scale_ini();
}

void Tmainform::read_scale_ini()
{
    MSComm1->set_settings(read_scale_settings(app_path(QStringLiteral("\\weigher.ini"))));
}

bool Tmainform::open_scale_port(QString* error)
{
    return MSComm1->open(error);
}

void Tmainform::close_scale_port()
{
    MSComm1->close();
}

void Tmainform::read_stable_weight(QLineEdit* edit, QString& oldest, QString& newest, QString& middle)
{
    // The three strings are the caller's and carry the readings from one call to the next, so they
    // must outlive a single call. Until a weight is stable the edit keeps its text.
    if (const std::optional<Decimal> weight = MSComm1->next_stable_weight(oldest, newest, middle))
        set_mask_number(edit, 2, *weight);
}

void Tmainform::Timer_closemmTimer()
{
    Timer_closemm->stop();
    if (!MSComm1->is_open())
        return;
    // The delay lets one weighing window follow another without the port closing in between. If
    // "s_arrive_validdialog" is open when the second is up, the port stays open, and it is looked
    // at again only after the timer's next start.
    const bool weighing = std::any_of(weighing_forms.cbegin(), weighing_forms.cend(),
                                      [this](const QString& name) { return child_is_open(name); });
    if (!weighing)
        close_scale_port();
}

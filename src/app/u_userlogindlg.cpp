/*
 * Carries a login through its phases: connect to the server, take user and password, refresh the
 * company data, close. Two worker threads do the slow parts and report by posted events, which
 * customEvent() sorts to one handler per worker. The entry fields are visible only between the two
 * workers' phases; otherwise the status label tells what is going on. The outcome for the caller
 * is login().login_ok rather than the dialog's result code, and end_login() holds back the closing
 * while a message box of the second phase is still open.
 */
#include "u_userlogindlg.h"

#include "apppath.h"
#include "combohelpers.h"
#include "company.h"
#include "datamodule1.h"
#include "focuscolour.h"
#include "formregistry.h"
#include "inifile.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "seam.h"
#include "shutdown.h"
#include "startup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

Tu_userlogindialog::Tu_userlogindialog(QWidget* parent)
    : TdialogForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("u_userlogindialog"));
    setWindowTitle(QStringLiteral("用戶登錄"));
    setModal(true);
    resize(420, 300);

    Label_title = make_control<QLabel>(Panel1, "Label_title", QStringLiteral("快遞服務系統"));
    Label_title->setAlignment(Qt::AlignCenter);
    QFont big = Label_title->font();
    big.setPixelSize(28);
    big.setBold(true);
    Label_title->setFont(big);

    Label_status = make_control<QLabel>(Panel1, "Label_status", QStringLiteral(" 正在連接服務器,請稍候..."));
    Label_status->setAlignment(Qt::AlignCenter);

    Panel_login = make_control<QWidget>(Panel1, "Panel_login");
    Label_userid = make_control<QLabel>(Panel_login, "Label_userid", QStringLiteral("用   戶"));
    Edit_userid = make_control<QLineEdit>(Panel_login, "Edit_userid");
    Label_passwd = make_control<QLabel>(Panel_login, "Label_passwd", QStringLiteral("密   碼"));
    Edit_passwd = make_control<QLineEdit>(Panel_login, "Edit_passwd");
    Edit_passwd->setEchoMode(QLineEdit::Password);
    CheckBox_update = make_control<QCheckBox>(Panel_login, "CheckBox_update", QStringLiteral("是否更新基本資料"));
    CheckBox_update->setChecked(true);
    Label_ime = make_control<QLabel>(Panel_login, "Label_ime", QStringLiteral("輸入法"));
    ComboBox_ime = make_control<QComboBox>(Panel_login, "ComboBox_ime");
    ComboBox_ime->setEditable(true);
    // Text typed into the box stays out of the list, which holds only what input_methods() found.
    ComboBox_ime->setInsertPolicy(QComboBox::NoInsert);
    // Qt's push buttons, not make_button's: Enter on the focused 登陸
    // presses it.
    BitBtn_ok = make_control<QPushButton>(Panel_login, "BitBtn_ok", QStringLiteral("登陸"));
    BitBtn_setup = make_control<QPushButton>(Panel_login, "BitBtn_setup", QStringLiteral("設置"));
    BitBtn_setup->setEnabled(false);
    BitBtn_close = make_control<QPushButton>(Panel_login, "BitBtn_close", QStringLiteral("退出"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label_userid, 0, 0);
    fields->addWidget(Edit_userid, 0, 1);
    fields->addWidget(Label_passwd, 1, 0);
    fields->addWidget(Edit_passwd, 1, 1);
    fields->addWidget(Label_ime, 2, 0);
    fields->addWidget(ComboBox_ime, 2, 1);
    fields->addWidget(CheckBox_update, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_setup);
    buttons->addWidget(BitBtn_close);
    auto* panel_layout = new QVBoxLayout(Panel_login);
    panel_layout->addLayout(fields);
    panel_layout->addLayout(buttons);

    auto* layout = new QVBoxLayout(Panel1);
    layout->addStretch();
    layout->addWidget(Label_title);
    layout->addStretch();
    layout->addWidget(Panel_login);
    layout->addWidget(Label_status);

    setTabOrder(Edit_userid, Edit_passwd);
    setTabOrder(Edit_passwd, ComboBox_ime);
    setTabOrder(ComboBox_ime, CheckBox_update);
    setTabOrder(CheckBox_update, BitBtn_ok);
    setTabOrder(BitBtn_ok, BitBtn_setup);
    setTabOrder(BitBtn_setup, BitBtn_close);

    // The combo box and its inner line edit are both listed because an editable combo box gives
    // the keyboard focus to the line edit, and eventFilter() has to recognise either one.
    for (QWidget* w : {static_cast<QWidget*>(Edit_userid), static_cast<QWidget*>(Edit_passwd),
                       static_cast<QWidget*>(ComboBox_ime), static_cast<QWidget*>(ComboBox_ime->lineEdit()),
                       static_cast<QWidget*>(CheckBox_update), static_cast<QWidget*>(BitBtn_ok),
                       static_cast<QWidget*>(BitBtn_setup), static_cast<QWidget*>(BitBtn_close)})
        w->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Half a second between the connection result and the next step, so the user can read the
    // status text before the fields or the question appear.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tu_userlogindialog::Timer1Timer);

    connect(BitBtn_ok, &QPushButton::clicked, this, &Tu_userlogindialog::BitBtn_okClick);
    connect(BitBtn_setup, &QPushButton::clicked, this, &Tu_userlogindialog::BitBtn_setupClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tu_userlogindialog::reject);
    // The signal covers the whole application, so the lambda first checks that the focus came from
    // the combo box or a widget inside it. With the dialog as context, the connection ends when
    // the dialog is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && (old == ComboBox_ime || ComboBox_ime->isAncestorOf(old)))
            ime_focus_left(now);
    });

    // Nothing can be entered until the first connection attempt is over; Timer1Timer() shows the
    // fields again.
    set_fields_visible(false);
    // A style sheet reaches every widget below the dialog, the message boxes
    // it opens too: each rule names the dialog's own widgets.
    setStyleSheet(QStringLiteral("Tu_userlogindialog { background: #1f4e79; }"
                                 " QLabel#Label_title, QLabel#Label_status, QLabel#Label_userid,"
                                 " QLabel#Label_passwd, QLabel#Label_ime, QCheckBox#CheckBox_update"
                                 " { color: white; }"));
}

Tu_userlogindialog::~Tu_userlogindialog()
{
    // Closed while still connecting: the thread must not hand its settings
    // to the link afterwards.
    if (connect_thread_)
        connect_thread_->cancel();
}

// Collects the input methods named in the environment, without repeats and with no_input_method in
// front. With QT_IM_MODULE=fcitx, GTK_IM_MODULE=Fcitx and XMODIFIERS=@im=ibus the list is
// no_input_method, fcitx, ibus: the second name differs from the first only in case and is
// dropped. Unset variables and the word "none" add nothing.
QStringList Tu_userlogindialog::input_methods()
{
    QStringList names{no_input_method};
    const auto add = [&names](const QString& name) {
        const QString n = name.trimmed();
        if (n.isEmpty() || n.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return;
        for (const QString& have : names) {
            if (have.compare(n, Qt::CaseInsensitive) == 0)
                return;
        }
        names << n;
    };
    add(qEnvironmentVariable("QT_IM_MODULE"));
    add(qEnvironmentVariable("GTK_IM_MODULE"));
    const QString modifiers = qEnvironmentVariable("XMODIFIERS");
    const qsizetype at = modifiers.indexOf(QLatin1String("@im="));
    // The 4 skips "@im=", and the section ends at the next modifier: "@im=ibus@x=1" leaves
    // "ibus@x=1" and then "ibus".
    if (at >= 0)
        add(modifiers.mid(at + 4).section(QLatin1Char('@'), 0, 0));
    return names;
}

QString Tu_userlogindialog::default_input_method()
{
    const QStringList names = input_methods();
    // Entry 0 is the fixed no_input_method, so entry 1 is the first name the environment gave,
    // with QT_IM_MODULE ahead of the others.
    return names.size() > 1 ? names.at(1) : no_input_method;
}

void Tu_userlogindialog::set_fields_visible(bool visible)
{
    Panel_login->setVisible(visible);
}

void Tu_userlogindialog::FormShow()
{
    TdialogForm::FormShow();
    // The set-up below runs for the first showing only; a later one must not reset the chosen
    // input method or start a second connection.
    if (started_)
        return;
    started_ = true;
    // User ids and passwords are codes: no input method composes into them.
    for (QWidget* w : {static_cast<QWidget*>(Edit_userid), static_cast<QWidget*>(Edit_passwd),
                       static_cast<QWidget*>(ComboBox_ime)})
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Each login starts with receiving allowed; only a prepaid_blocked message from the company
    // worker takes it away.
    login().receiving_allowed = true;
    ComboBox_ime->clear();
    ComboBox_ime->addItems(input_methods());
    ComboBox_ime->setCurrentText(default_input_method());
    start_connecting();
}

void Tu_userlogindialog::start_connecting()
{
    TDataModule1* module = TDataModule1::instance();
    if (!module)
        return;
    // Also used after a change of settings, when the new thread object takes the place of the
    // finished one. The dialog is passed as the receiver of its progress messages.
    connect_thread_.reset(new Tt_connect_server(this, module->ADOConnection, false));
}

void Tu_userlogindialog::customEvent(QEvent* event)
{
    if (event->type() != ThreadMessageEvent::event_type()) {
        TdialogForm::customEvent(event);
        return;
    }
    const auto* message = static_cast<ThreadMessageEvent*>(event);
    if (message->message() != Tt_connect_server::msg_connect_progress)
        return;
    // Both workers report under the same message number, so the code alone tells them apart: the
    // range from download_failed to no_company belongs to the company worker. A new company code
    // must lie inside this range, and a connection code outside it.
    if (message->wparam() >= tcompanythread::download_failed && message->wparam() <= tcompanythread::no_company)
        on_company_progress(message->wparam(), message->lparam());
    else
        on_login_progress(message->wparam(), message->lparam());
}

// Shows the connect thread's progress. After not_resolved and failed the worker is resumed only
// when the user has dismissed the error box, so its next step does not change the status behind
// the message.
void Tu_userlogindialog::on_login_progress(int code, qintptr detail)
{
    Q_UNUSED(detail);
    switch (code) {
    case Tt_connect_server::started:
        Label_status->setText(QStringLiteral("正在連接服務器,請稍候......"));
        break;
    case Tt_connect_server::resolving:
        Label_status->setText(QStringLiteral("正在解析域名......"));
        break;
    case Tt_connect_server::connecting_by_name:
        Label_status->setText(QStringLiteral("正在通過域名連接服務器,請稍候......"));
        break;
    case Tt_connect_server::not_resolved:
        seam::error(this, QStringLiteral("(解析域名失敗！！！)"));
        if (connect_thread_)
            connect_thread_->resume();
        break;
    case Tt_connect_server::failed: {
        QString text = QStringLiteral("連接服務器失敗！！！");
        // New settings that do not work are not kept quiet: the user is told
        // why, and may set them again.
        if (settings_changed_ && connect_thread_ && !connect_thread_->last_error().isEmpty())
            text += QLatin1Char('\n') + connect_thread_->last_error();
        seam::error(this, text);
        if (connect_thread_)
            connect_thread_->resume();
        break;
    }
    case Tt_connect_server::finished:
        // Kept in a member because Timer1Timer() acts on it half a second later. Without a thread
        // it counts as not connected.
        server_connected_ = connect_thread_ && connect_thread_->connected();
        Label_status->setText(server_connected_ ? QStringLiteral("連接成功") : QStringLiteral("連接失敗"));
        Timer1->start();
        break;
    default:
        break;
    }
}

// Turns the connection result into the link state and opens the fields. After a failure the user
// chooses: Ok goes on with the local system and leaves the settings button disabled, Cancel
// enables it if the settings window is registered. The fields appear after either answer.
void Tu_userlogindialog::Timer1Timer()
{
    // Offline first, so the link does not count as online while the question below waits for its
    // answer.
    LinkState::instance().set_online(false);
    if (server_connected_) {
        BitBtn_setup->hide();
        LinkState::instance().set_online(true);
    } else {
        BitBtn_setup->show();
        BitBtn_setup->setEnabled(false);
        const auto answer = seam::ask(this, QStringLiteral("連接服務器失敗，是否進入本地繫統？"),
                                      seam::Ok | seam::Cancel, seam::Cancel);
        if (answer == seam::Ok)
            Label_status->setText(QStringLiteral("轉入本地繫統"));
        else
            BitBtn_setup->setEnabled(form_registry::has(server_settings_form, 0));
    }
    // Failures counted before a new connection attempt do not carry over to this one.
    login_check_.reset_failures();
    set_fields_visible(true);
    focus_field(Edit_userid);
}

void Tu_userlogindialog::BitBtn_okClick()
{
    // Ignores a click that arrives while the fields are hidden, which would otherwise start a
    // second check during a worker's phase.
    if (!Panel_login->isVisible())
        return;
    const QString ime = ComboBox_ime->currentText();
    // The list's placeholder for "no input method" is stored as an empty name.
    login().ime_name = ime == no_input_method ? QString() : ime;
    // Outcomes that leave the switch by break share the ending below: a warning, focus back on the
    // user field and, when the result says so, the end of the dialog. The other outcomes return
    // from their own case and so never look at ends_login.
    const UserLogin::Result result = login_check_.check(Edit_userid->text(), Edit_passwd->text());
    QString text;
    switch (result.outcome) {
    case UserLogin::Outcome::Accepted:
        logged_in();
        return;
    case UserLogin::Outcome::UserInfoUnavailable:
        seam::warning(this, QStringLiteral("無法獲取用戶信息！！！"));
        return;
    case UserLogin::Outcome::NoSettlementCentre:
        seam::warning(this, QStringLiteral("此站點沒有結算中心，不能登陸！！！"));
        Edit_passwd->clear();
        return;
    case UserLogin::Outcome::WrongUserOrPassword:
        text = QStringLiteral("用戶或密碼驗證失敗！！！");
        break;
    case UserLogin::Outcome::NoRights:
        text = QStringLiteral("你沒有使用這個用戶的權限！！！");
        break;
    case UserLogin::Outcome::LocalCheckFailed:
        text = QStringLiteral("本地驗證用戶失敗！！！");
        break;
    case UserLogin::Outcome::Locked:
        seam::warning(this, QStringLiteral("此用戶登錄失敗次數過多，已被暫時鎖定，請稍後再試！"));
        Edit_passwd->clear();
        return;
    }
    seam::warning(this, text);
    focus_field(Edit_userid);
    // Goes straight to done(); login_ok needs no clearing here because only logged_in() sets it.
    if (result.ends_login)
        done(QDialog::Rejected);
}

void Tu_userlogindialog::BitBtn_setupClick()
{
    // The button must be usable as well as visible: after the choice of the local system it is
    // still shown but disabled.
    if (!Panel_login->isVisible() || !BitBtn_setup->isVisible() || !BitBtn_setup->isEnabled())
        return;
    std::unique_ptr<QDialog> dialog(qobject_cast<QDialog*>(form_registry::create(server_settings_form, {})));
    if (!dialog)
        return;
    // The flags are passed along because setParent() with a parent alone would clear them and turn
    // the dialog into a plain child widget inside this one.
    dialog->setParent(this, dialog->windowFlags());
    if (seam::run_dialog(dialog.get()) != QDialog::Accepted)
        return;
    // The settings as a login reads them, so this attempt, a later login and
    // every reconnect use what was saved.
    const IniFile ini(app_path(QStringLiteral("\\kestrova.ini")));
    load_scramble_key(ini);
    const ServerSettings settings = ServerSettings::read(ini);
    set_server_settings(settings);
    // From now on a failed connection also shows the thread's own error text, since the cause may
    // be what was just entered.
    settings_changed_ = true;
    // Back to the first phase: the fields stay hidden until the new attempt has finished and the
    // timer has run.
    set_fields_visible(false);
    Label_status->setText(QStringLiteral(" 正在連接服務器,請稍候..."));
    start_connecting();
}

void Tu_userlogindialog::logged_in()
{
    set_fields_visible(false);
    // Set before the company data is fetched, and taken back if a download fails, a newer version
    // is found or the user cancels. Without a data module there is nothing to fetch and the login
    // ends here.
    login().login_ok = true;
    TDataModule1* module = TDataModule1::instance();
    if (!module) {
        end_login();
        return;
    }
    company_thread_.reset(
        new tcompanythread(this, module->ADOConnection, login().login_network, CheckBox_update->isChecked()));
}

// Handles the second worker's reports. Its message boxes stand between box_opened() and
// box_closed(), because further reports can arrive while a box is open. Where the worker waits for
// an answer, resume() comes before box_closed(), which may end the dialog.
void Tu_userlogindialog::on_company_progress(int code, qintptr detail)
{
    switch (code) {
    case tcompanythread::downloading:
        Label_status->setText(QStringLiteral("正在更新") + tcompanythread::kind_name(detail));
        break;
    case tcompanythread::download_failed:
        // The worker still goes on after this and the dialog may close as accepted, but
        // login_flow() then finds login_ok false and refuses the login.
        login().login_ok = false;
        box_opened();
        seam::warning(this, QStringLiteral("更新") + tcompanythread::kind_name(detail) + QStringLiteral("失敗！！！"));
        if (company_thread_)
            company_thread_->resume();
        box_closed();
        break;
    case tcompanythread::finished:
        end_login();
        break;
    case tcompanythread::newer_version:
        box_opened();
        seam::information(this, QStringLiteral("已找到最新版本，現在開始升級！！！"));
        box_closed();
        // The worker is ended before the installer starts. done() only ends the dialog's loop once
        // control returns to it, so the lines after end_login() still run: login_ok is withdrawn
        // and the quit request is recorded for start() to find.
        if (company_thread_)
            company_thread_->terminate_worker();
        end_login();
        login().login_ok = false;
        start_installer();
        request_application_quit();
        break;
    case tcompanythread::prepaid_blocked:
        // The login itself stands; only receiving is switched off, and login_ok keeps its value.
        login().receiving_allowed = false;
        // The worker does not wait for 25 and 26: waking it here could
        // only cut short a later wait of its own.
        box_opened();
        seam::information(this, QStringLiteral("你的預付款餘額為") + prepaid().prepaid_balance.to_shortest()
                                    + QStringLiteral("，請交齊款項，方可啟動收件入庫！！！"));
        box_closed();
        break;
    case tcompanythread::prepaid_low:
        box_opened();
        seam::information(this, QStringLiteral("你的預付款餘額為") + prepaid().prepaid_balance.to_shortest()
                                    + QStringLiteral("，請及時交齊款項！！！"));
        box_closed();
        break;
    case tcompanythread::no_company:
        box_opened();
        seam::warning(this, QStringLiteral("無法得到公司資料！！！"));
        if (company_thread_)
            company_thread_->resume();
        box_closed();
        break;
    default:
        break;
    }
}

// Closes the dialog, or notes that it should close once the last box is gone. Example: the
// prepaid_low box is open, so boxes_open_ is 1 when finished arrives; close_pending_ is set and
// nothing closes. Dismissing the box brings the count to 0, and box_closed() calls here again,
// this time reaching done().
void Tu_userlogindialog::end_login()
{
    if (boxes_open_ > 0) {
        close_pending_ = true;
        return;
    }
    close_pending_ = false;
    done(QDialog::Accepted);
}

void Tu_userlogindialog::box_closed()
{
    --boxes_open_;
    if (boxes_open_ == 0 && close_pending_)
        end_login();
}

void Tu_userlogindialog::reject()
{
    // Needed because the user can cancel while the company data is loading, when login_ok is
    // already true.
    login().login_ok = false;
    TdialogForm::reject();
}

// Lets the keyboard walk through the fields. Enter moves on from user and password, and from the
// input method it jumps over the check box to 登陸; on the other widgets it keeps its normal effect.
// Up goes back one field. Returning true swallows the key, so the widget does not act on it too.
bool Tu_userlogindialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TdialogForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool in_ime = watched == ComboBox_ime || watched == ComboBox_ime->lineEdit();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == Edit_userid || watched == Edit_passwd) {
            focusNextChild();
            return true;
        }
        if (in_ime) {
            BitBtn_ok->setFocus();
            return true;
        }
    }
    // Alt+Up is left to the combo box, which uses it for its list.
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
        // A dropped-down list keeps its own use of the key.
        if (in_ime && ComboBox_ime->view()->isVisible())
            return TdialogForm::eventFilter(watched, event);
        focusPreviousChild();
        return true;
    }
    return TdialogForm::eventFilter(watched, event);
}

void Tu_userlogindialog::ime_focus_left(QWidget* now)
{
    // Not when the focus only went into the list's own drop-down, nor when
    // the window itself lost it.
    if (!now || now == ComboBox_ime || ComboBox_ime->isAncestorOf(now) || !Panel_login->isVisible()
        || now->window() != this)
        return;
    // When no list entry matches the text, the focus goes back to the combo box, so an unknown
    // name cannot be left behind by moving on.
    if (match_combo_item(ComboBox_ime))
        return;
    // Delayed until the event loop runs again, because this is called in the middle of a focus
    // change and setting the focus at once would interfere with it. The combo box as context drops
    // the call if it is destroyed first.
    QTimer::singleShot(0, ComboBox_ime, [combo = ComboBox_ime] { combo->setFocus(); });
}

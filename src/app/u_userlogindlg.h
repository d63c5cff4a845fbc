#pragma once

// The login dialog. While the connection thread connects it is a splash
// whose status label follows the thread; then it shows the login fields and
// logs the user in, online against the server or, when the server cannot be
// reached and the user agrees, offline against the cached user table. A good
// login starts the company worker, whose end message closes the dialog.

#include "dialogfrm.h"
#include "t_companythread.h"
#include "t_connect_server.h"
#include "userlogin.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class Tu_userlogindialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tu_userlogindialog(QWidget* parent = nullptr);
    ~Tu_userlogindialog() override;

    QLabel* Label_title = nullptr;
    QLabel* Label_status = nullptr;
    // The login fields and buttons, hidden while connecting and after a
    // good login.
    QWidget* Panel_login = nullptr;
    QLabel* Label_userid = nullptr;
    QLineEdit* Edit_userid = nullptr;
    QLabel* Label_passwd = nullptr;
    QLineEdit* Edit_passwd = nullptr;
    QCheckBox* CheckBox_update = nullptr;
    QLabel* Label_ime = nullptr;
    QComboBox* ComboBox_ime = nullptr;
    QPushButton* BitBtn_ok = nullptr;
    // The server settings: shown when the server could not be reached,
    // enabled when the user then declined the local mode (and the settings
    // dialog exists in this build).
    QPushButton* BitBtn_setup = nullptr;
    QPushButton* BitBtn_close = nullptr;
    // Shows the login fields 500 ms after the connection thread finished.
    QTimer* Timer1 = nullptr;

    // The item that means no input method.
    static inline const QString no_input_method = QStringLiteral("無");
    // "無" and the input-method frameworks the desktop session names, in
    // this order and each once: QT_IM_MODULE, GTK_IM_MODULE and the
    // "@im=" name of XMODIFIERS. Linux has no list of installed input
    // methods; the framework the session runs is what a user can switch to.
    static QStringList input_methods();
    // The session's input method: the first framework named, else "無".
    static QString default_input_method();

    // Counted failed attempts of this dialog (0 to 2).
    int failure_count() const { return login_check_.failures(); }

    // The last connection thread started and the company worker.
    Tt_connect_server* connect_thread() const { return connect_thread_.get(); }
    tcompanythread* company_thread() const { return company_thread_.get(); }

    // 登陸
    void BitBtn_okClick();
    // 設置: runs the server settings dialog "u_serverdialog" modally. Saved
    // settings are read from kestrova.ini again and the dialog connects with
    // them at once, as at its start: the splash, the connection thread, its
    // messages (a failure with the driver's reason) and then the fields, in
    // online or local mode.
    void BitBtn_setupClick();

    // The form name of the server settings dialog.
    static inline const QString server_settings_form = QStringLiteral("u_serverdialog");

protected:
    // The base's start (the input-method reset), then, at the first show
    // only, the connection thread.
    void FormShow() override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override;

private:
    void Timer1Timer();
    void on_login_progress(int code, qintptr detail);
    void on_company_progress(int code, qintptr detail);
    void set_fields_visible(bool visible);
    // Starts the connection thread on the settings of server_settings().
    void start_connecting();
    void logged_in();
    void end_login();
    void ime_focus_left(QWidget* now);
    // Boxes shown from a worker's report: the dialog closes only after the
    // last one was answered.
    void box_opened() { ++boxes_open_; }
    void box_closed();

    WorkerPtr<Tt_connect_server> connect_thread_;
    WorkerPtr<tcompanythread> company_thread_;
    UserLogin login_check_;
    bool started_ = false;
    // What this dialog's own connection thread found: it alone decides
    // between online and local mode.
    bool server_connected_ = false;
    // The running attempt follows a change of the server settings: its
    // failure says why.
    bool settings_changed_ = false;
    int boxes_open_ = 0;
    bool close_pending_ = false;
};

#pragma once

// Runs start-up against a test database and logs in through the login
// dialog as a user would: typing into its fields, clicking 登陸, and waiting
// for the company worker to close the dialog.

#include "scriptedseam.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Tu_userlogindialog;

struct Attempt {
    QString userid;
    QString password;
};
Q_DECLARE_METATYPE(Attempt)
using Attempts = QList<Attempt>;

struct LoginOptions {
    // The state of 是否更新基本資料.
    bool update = true;
    // Runs once the login fields are shown, before the attempts.
    std::function<void(Tu_userlogindialog*)> before_attempts;
};

struct LoginRun {
    int code = -2;             // Startup::start()
    bool login_ok = false;     // after start-up
    int attempts_made = 0;
    // The dialog still asked for a login after the last attempt (it was
    // then closed with 退出).
    bool open_after_attempts = false;
    // The password field after each attempt.
    QStringList passwords_after;
    // After every refused attempt the focus was in the user id.
    bool focus_back_in_userid = true;
    bool userid_selected_after_refusal = true;
    QString status_with_fields;  // the status label when the fields came
    bool setup_visible = false;
    bool setup_enabled = false;
    QStringList texts;  // every box, in order
    QList<ShownMessage> messages;
};

class QDialog;

// Drives one login dialog through `attempts` (for a seam's on_dialog).
void drive_login_dialog(QDialog* dialog, const Attempts& attempts, const LoginOptions& options, LoginRun& run);

// One start-up with the login dialog driven through `attempts`.
LoginRun run_login(ScriptedSeam& seam, const Attempts& attempts, const LoginOptions& options = {});

// Resets every value a login sets (login, company and prepaid values, the
// program clock's offset, the quit request).
void reset_login_state();

class TestDatabase;
class TestStation;

// The company cache of network "na" and, with `with_staff`, its user table,
// as an earlier online login at NA0 left them.
bool download_network_caches(const TestDatabase& db, const TestStation& station, bool with_staff);

// The cache files of the station's datas folder, sorted.
QStringList cache_files(const QString& station_dir);

class Startup;
class Tmainform;

// A program started in a workstation of a test database and logged in
// through the login dialog, as a user at that station would be; its
// main window when asked for. Ending it closes the window without the exit
// question and resets the login values.
struct ProgramSession {
    struct Options {
        // The state of 是否更新基本資料 (false: the login downloads nothing
        // but the company row).
        bool update = true;
        bool with_window = true;
        // Forget the messages the login showed.
        bool clear_messages = true;
        // Log in offline: nothing listens at the station's server address,
        // the network's caches (with its user table) are there as an
        // earlier online login left them, and the login takes the local
        // mode. Nothing is downloaded (update is ignored).
        bool offline = false;
    };

    std::unique_ptr<TestStation> station;
    std::unique_ptr<Startup> startup;
    std::unique_ptr<Tmainform> window;

    ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;
    ~ProgramSession();

    // False unless start-up ended logged in, online or offline as asked
    // (and the window, when asked for, is shown).
    bool start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who, const Options& options);
    bool start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who) { return start(db, seam, who, Options{}); }
};

#pragma once

// The program's start: one copy per workstation, the three data modules in
// their order, then the login.

#include <QString>

#include <memory>

class SingleInstance;
class TDataModule1;
class TDataModule_m;
class TDataModule3;

// Not a valid GUID (it holds the letters O and Z), but it is the name every
// copy of the program agrees on.
inline const QString single_instance_mutex_name = QStringLiteral("{52991952-47C3-4B25-A936-9FD9EO5B53ZZ}");
inline const QString application_title = QStringLiteral("快遞服務系統");

// Loads Qt's own Traditional Chinese texts (qt_zh_TW from Qt's translations
// folder) so that standard buttons and dialogs speak the program's
// language. Once per process; false when the file cannot be loaded.
bool install_qt_translations();

// Reads kestrova.ini and, when the settings are usable, shows the login
// dialog; false when the dialog was not shown.
bool read_server_ini();

// True when a user is logged in and the program may go on.
bool login_flow();

// The login found a newer program version and started the installer: the
// application must end. Also leaves a running message loop.
void request_application_quit();
bool application_quit_requested();
void clear_application_quit_request();

class Startup {
public:
    Startup();
    ~Startup();

    // Steps up to the login; the exit code when the program must end now.
    // Returns -1 when it may go on to the main window.
    int start();
    // The whole run (start, main window, message loop); the exit code.
    int run();

    TDataModule1* data_module1() const { return dm1_.get(); }
    TDataModule_m* data_module_m() const { return dm_m_.get(); }
    TDataModule3* data_module3() const { return dm3_.get(); }

private:
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<TDataModule1> dm1_;
    std::unique_ptr<TDataModule_m> dm_m_;
    std::unique_ptr<TDataModule3> dm3_;
};

/*
 * Takes the program from process start to its message loop. start() claims the single instance,
 * registers the modules, builds the data modules and runs the login; run() opens the main window
 * only when start() gives -1. A quit request is kept in a flag beside the login result, and either
 * one can stop the start.
 */
#include "startup.h"
#include "programicon.h"

#include "apppath.h"
#include "datamodule1.h"
#include "datamodule3.h"
#include "modules.h"
#include "datamodule_m.h"
#include "inifile.h"
#include "l_newleavedlg.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mycommon.h"
#include "seam.h"
#include "singleinstance.h"
#include "t_connect_server.h"
#include "u_userlogindlg.h"
#include "workerthread.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

bool install_qt_translations()
{
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qt_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    // Remembered only after both loading and installing worked, so a failed call leaves the next
    // one free to try again.
    translator = loaded;
    return true;
}

bool read_server_ini()
{
    if (TDataModule1* module = TDataModule1::instance())
        module->ADOConnection.close();
    const QString path = app_path(QStringLiteral("\\kestrova.ini"));
    if (!QFileInfo(path).isFile()) {
        seam::show_plain(nullptr, QStringLiteral("找不到登陸路徑!!!"));
        return false;
    }
    const IniFile ini(path);
    load_scramble_key(ini);
    const ServerSettings settings = ServerSettings::read(ini);
    set_server_settings(settings);
    if (settings.servername.trimmed().isEmpty()) {
        seam::show_plain(nullptr, QStringLiteral("設置參數不正確，請重新設置！！！"));
        return false;
    }
    // Cleared before the dialog opens, so an earlier login cannot pass for this one. The return
    // value below only says that the dialog was shown; login_ok says whether the user got in.
    login().login_ok = false;
    auto* dialog = new Tu_userlogindialog();
    seam::run_dialog(dialog);
    delete dialog;
    return true;
}

namespace {
bool quit_requested = false;
}  // namespace

void request_application_quit()
{
    // The flag is needed besides exit(), which does nothing when no main loop is running, as
    // during the first login. login_flow() and start() test it afterwards.
    quit_requested = true;
    QCoreApplication::exit(0);
}

bool application_quit_requested()
{
    return quit_requested;
}

void clear_application_quit_request()
{
    quit_requested = false;
}

bool login_flow()
{
    login().login_userid.clear();
    read_server_ini();
    if (!login().login_ok || quit_requested)
        return false;
    // A login whose station messages cannot be read does not count.
    return show_latest_messages(Tmainform::instance());
}

Startup::Startup() = default;

Startup::~Startup()
{
    // A destructor's body runs before its members are destroyed, so the workers are told to stop
    // while the data modules still exist.
    WorkerThread::stop_all(3000);
}

int Startup::start()
{
    instance_ = std::make_unique<SingleInstance>();
    if (instance_->single_instance(single_instance_mutex_name)) {
        seam::show_plain(nullptr, QStringLiteral("程序已經運行！！！"));
        return 0;
    }
    QApplication::setApplicationDisplayName(application_title);
    install_program_icon();
    register_modules();

    dm1_ = std::make_unique<TDataModule1>();
    // A file without the schema this program knows would fail later, at the
    // first scan or upload: the clerk is told now, and nothing is written.
    if (const QString problem = TDataModule_m::schema_problem(TDataModule_m::database_path()); !problem.isEmpty()) {
        seam::show_plain(nullptr, problem);
        return 1;
    }
    dm_m_ = std::make_unique<TDataModule_m>();
    if (!dm_m_->DataModuleCreate())
        return 1;
    dm3_ = std::make_unique<TDataModule3>();

    if (!login_flow() || application_quit_requested())
        return 0;
    return -1;
}

int Startup::run()
{
    const int code = start();
    if (code >= 0)
        return code;
    // A local object, so the main window is gone before run() returns and before the data modules
    // that Startup owns.
    Tmainform window;
    // Without a window manager "maximised" means nothing: fill the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QApplication::exec();
    return 0;
}

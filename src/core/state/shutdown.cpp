/*
 * Carries the user's upgrade choice from the question to the exit: request_upgrade sets the
 * pending flag, after which confirm_exit lets the window close without asking. The installer
 * itself is launched only by start_installer.
 */
#include "shutdown.h"

#include "apppath.h"
#include "seam.h"

#include <QFileInfo>
#include <QProcess>

namespace {
bool pending = false;

QString installer_path()
{
    return app_path(QStringLiteral("\\ormx_install"));
}
}  // namespace

bool upgrade_pending()
{
    return pending;
}

void set_upgrade_pending(bool value)
{
    pending = value;
}

bool confirm_exit(QObject* owner)
{
    if (pending)
        return true;
    return seam::ask(owner, QStringLiteral("你真的要退出繫統嗎？"), seam::Ok | seam::Cancel,
                     seam::Cancel)
        == seam::Ok;
}

bool start_installer()
{
    const QString path = installer_path();
    if (!QFileInfo(path).isFile())
        return false;
    return QProcess::startDetached(path, {}, app_dir());
}

bool request_upgrade(QObject* owner)
{
    if (seam::ask(owner, QStringLiteral("現在將升級軟件，繫統即將關閉，是否繼續？")) != seam::Yes)
        return false;
    // Checked before the flag is set, so a missing installer leaves the flag as it was.
    if (!QFileInfo(installer_path()).isFile()) {
        seam::warning(owner, QStringLiteral("找不到升級程序！！！"));
        return false;
    }
    pending = true;
    return true;
}

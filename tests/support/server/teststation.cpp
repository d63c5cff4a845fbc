/*
 * Sets up a station folder through StationAdmin, then points the process's current directory and
 * XDG_RUNTIME_DIR at temporary folders until destruction. Both settings belong to the whole
 * process, so objects whose lifetimes overlap have to end in reverse order of creation.
 */
#include "teststation.h"

#include "admin_station.h"
#include "testserver.h"

#include <QDir>
#include <QFile>

TestStation::TestStation(const QString& servername, const QString& database, const QString& userid,
                         const QString& password)
{
    StationAdmin admin([](const QString&) {});
    StationOptions o;
    o.folder = dir_.path();
    o.servername = servername;
    o.database = database;
    o.userid = userid.isEmpty() ? testserver::station_user : userid;
    o.password = password;
    o.check_server = testserver::superuser_spec(database);
    // The folders are checked first, so init_station never runs without them.
    ok_ = dir_.isValid() && runtime_.isValid() && admin.init_station(o);
    if (!ok_)
        error_ = admin.error();
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    previous_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

TestStation::~TestStation()
{
    // Runs before the members are destroyed, so the process has left the folder when it is
    // deleted.
    QDir::setCurrent(previous_dir_);
    // A variable that was set but empty is treated like one that was not set.
    if (previous_runtime_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous_runtime_);
}

QString TestStation::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

bool TestStation::write_ini(const QByteArray& content) const
{
    QFile f(file(QStringLiteral("kestrova.ini")));
    // A short write counts as a failure, and the permissions are set only after the full content
    // is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size()
        && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

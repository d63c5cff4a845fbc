#include "singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::single_instance(const QString& mutex_name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    QString file = mutex_name;
    for (QChar& c : file) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('{') && c != QLatin1Char('}'))
            c = QLatin1Char('_');
    }
    path_ = QDir(folder).filePath(file + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock is stale only when its process is gone, never because of its age:
    // the first copy may run for weeks.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return false;
    const bool held_elsewhere = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    // A runtime folder we cannot write must not keep the only copy from running.
    return held_elsewhere;
}

bool SingleInstance::holds_lock() const
{
    return lock_ && lock_->isLocked();
}

QString SingleInstance::lock_path() const
{
    return path_;
}

#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The workstation-wide "named mutex": a lock file in the user's runtime
// folder, held for the whole run and released when the process ends (also
// when it crashes: a lock whose process is gone is taken over).
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();

    // True when another copy already holds the lock of that name.
    bool single_instance(const QString& mutex_name);
    bool holds_lock() const;
    QString lock_path() const;

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

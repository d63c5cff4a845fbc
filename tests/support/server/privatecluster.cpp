/*
 * Runs initdb and pg_ctl as child processes to make, start and stop a server whose files all lie
 * in one temporary folder. run() carries each of these commands and leaves the reason of a failure
 * in error_. The first start() creates the data folder and picks the port; later ones reuse both,
 * so a spec handed out after the first start stays valid across stop() and restart(). The server
 * listens on a Unix socket in that folder only, and spec() therefore gives the folder as the host.
 */
#include "privatecluster.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>

#include <unistd.h>

namespace {
const QString pgbin = QStringLiteral("/usr/lib/postgresql/15/bin/");

int free_port()
{
    QTcpServer probe;
    // Port 0 lets the system pick an unused port, which is released when the probe goes out of
    // scope. Without one, a number from 20000 to 39999 is drawn.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 20000 + int(QRandomGenerator::global()->bounded(20000));
    return probe.serverPort();
}
}  // namespace

PrivateCluster::PrivateCluster(QString settings) : settings_(std::move(settings))
{
    // QTemporaryDir makes the folder for its owner alone. Others need to read and enter it because
    // the server and its clients may run as different users.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup);
}

PrivateCluster::~PrivateCluster()
{
    // The data is about to be deleted, so an immediate stop without a final checkpoint is enough.
    // It has to come before dir_ is destroyed, which removes the files under the server.
    if (initialised_)
        run({pgbin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool PrivateCluster::run(const QStringList& command, QString* output)
{
    QProcess p;
    QStringList args = command;
    QString program = args.takeFirst();
    // As root, a call of "initdb -D x" becomes "runuser -u postgres -- initdb -D x". The "--"
    // keeps runuser from taking the command's options as its own.
    if (geteuid() == 0) {
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        error_ = QStringLiteral("%1 did not finish").arg(command.first());
        return false;
    }
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = text;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = command.first() + QStringLiteral(": ") + text;
        return false;
    }
    return true;
}

bool PrivateCluster::start()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString data = dir_.filePath(QStringLiteral("data"));
    if (!initialised_) {
        if (geteuid() == 0) {
            // initdb runs as postgres here and has to create the data folder inside this one.
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), dir_.path()});
        }
        if (!run({pgbin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
                  QStringLiteral("postgres"), QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
                  QStringLiteral("--locale=C.UTF-8")}))
            return false;
        initialised_ = true;
        port_ = free_port();
    }
    // With -w, pg_ctl returns only once the server accepts connections or the wait fails.
    // settings_ comes last, so a setting given there wins over the same one set before it.
    return run({pgbin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-w"), QStringLiteral("-l"),
                log_file(), QStringLiteral("-o"),
                QStringLiteral("-c listen_addresses='' -c port=%1 -c unix_socket_directories=%2 -c fsync=off %3")
                    .arg(port_)
                    .arg(dir_.path(), settings_),
                QStringLiteral("start")});
}

bool PrivateCluster::stop()
{
    return run({pgbin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PrivateCluster::restart()
{
    // Only starts the server, on the existing data and port; stop() has to come first.
    return start();
}

bool PrivateCluster::is_running() const
{
    // The server writes this file when it starts and removes it on an orderly shutdown; after a
    // kill it can stay behind.
    return QFile::exists(dir_.filePath(QStringLiteral("data/postmaster.pid")));
}

QString PrivateCluster::log_file() const
{
    return dir_.filePath(QStringLiteral("server.log"));
}

ConnectionSpec PrivateCluster::spec(const QString& database) const
{
    ConnectionSpec spec;
    spec.host = dir_.path();
    spec.port = port_;
    spec.user = QStringLiteral("postgres");
    spec.database = database;
    spec.connect_timeout = 5;
    return spec;
}

// A client that uploads the receiving list of a workstation database and is
// killed by the test while it does: `scalereceiving_uploader <local db>
// <test database> <login session key>`. It uploads one row per batch and, after each answer and
// before the row leaves its list, says "answered <n>" and waits a second, so
// that the test kills it between the server's commit and its own.

#include "address_weig.h"
#include "serverlink.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    ServerLink link(QStringLiteral("kestrova.uploader"));
    link.configure(testserver::station_spec(QString::fromLocal8Bit(argv[2])));
    link.bind_session(QString::fromLocal8Bit(argv[3]), ServerLink::LoginRanHere::No);
    const address_weig::UploadResult r =
        address_weig::upload(link, QString::fromLocal8Bit(argv[1]), 1, [](int answered) {
            std::printf("answered %d\n", answered);
            std::fflush(stdout);
            QThread::msleep(1000);
        });
    if (r.failed)
        std::fprintf(stderr, "%s %s\n", qPrintable(r.error), qPrintable(r.local_error));
    return r.failed ? 1 : 0;
}

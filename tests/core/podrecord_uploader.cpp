// A workstation that uploads its scan buffer and that the test kills while
// it does: `podrecord_uploader <buffer file> <test database> <batch rows>
// <login session key>`.
// It says "batch <rows done>" after each batch; exit 0 when every row went.

#include "loginvalues.h"
#include "podupload.h"
#include "recordset.h"
#include "serverlink.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    {
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("buffer"));
        local.setDatabaseName(file);
        if (!local.open())
            return 3;
    }
    ServerLink link(QStringLiteral("kestrova.podrecord.uploader"));
    link.configure(testserver::station_spec(QString::fromLocal8Bit(argv[2])));
    link.bind_session(QString::fromLatin1(argv[4]), ServerLink::LoginRanHere::No);
    login().login_station_name = QStringLiteral("台北站");
    login().login_online = true;

    RecordSet list;
    DbError error;
    if (!list.open_query(QSqlDatabase::database(QStringLiteral("buffer")), QStringLiteral("SELECT * FROM pod ORDER BY id"),
                         {}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text));
        return 4;
    }
    list.bind_table({[](DbError*) { return QSqlDatabase::database(QStringLiteral("buffer")); }, QStringLiteral("pod"),
                     {QStringLiteral("id")}});
    PodUploadOptions options;
    options.batch_rows = QByteArray(argv[3]).toInt();
    options.progress = [](int done, int) {
        std::printf("batch %d\n", done);
        std::fflush(stdout);
    };
    const PodUploadResult result = upload_pod_rows(nullptr, &list, link, login().login_station_name, options);
    if (!result.ok())
        std::fprintf(stderr, "%d %s\n", int(result.outcome), qPrintable(result.error));
    return result.ok() ? 0 : 1;
}

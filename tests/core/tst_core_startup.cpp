// Start-up against the test cluster: the order of the data modules, every
// message that ends start-up early, and the connection thread seen through
// the login dialog's status label.

#include "datamodule1.h"
#include "loginvalues.h"
#include "scriptedseam.h"
#include "startup.h"
#include "t_connect_server.h"
#include "teststation.h"
#include "testserver.h"
#include "u_userlogindlg.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs start-up in the current folder; the login dialog, when it comes, is
// watched until its status label settles and then closed like the Esc key.
struct StartupRun {
    int code = 0;
    QStringList statuses;
    QStringList messages;
    QStringList dialogs;
};

void watch_status(QDialog* dialog, StartupRun& run, const QString& final_status)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label_status"));
    QVERIFY(label);
    run.statuses << label->text();
    const QStringList finals = {QStringLiteral("連接成功"), QStringLiteral("連接失敗")};
    QTRY_VERIFY_WITH_TIMEOUT(finals.contains(label->text()), 20000);
    run.statuses << label->text();
    if (!final_status.isEmpty())
        QCOMPARE(label->text(), final_status);
}

StartupRun run_startup(ScriptedSeam& seam, const QString& final_status = QString())
{
    StartupRun run;
    seam.on_dialog([&](QDialog* dialog) {
        watch_status(dialog, run, final_status);
        QTest::keyClick(dialog, Qt::Key_Escape);
        return dialog->result();
    });
    Startup startup;
    run.code = startup.start();
    run.messages = seam.texts();
    run.dialogs = seam.dialogs();
    return run;
}

}  // namespace

class tst_core_startup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void connects_to_the_server()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接成功"));
        QCOMPARE(run.dialogs, QStringList{QStringLiteral("u_userlogindialog")});
        QCOMPARE(run.messages, QStringList());
        QCOMPARE(run.statuses.first(), QStringLiteral(" 正在連接服務器,請稍候..."));
        // Esc on the dialog: nobody logged in, the program ends.
        QCOMPARE(run.code, 0);
        QVERIFY(!login().login_ok);
    }

    void reports_a_server_that_does_not_answer()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Nothing listens on port 1.
        TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接失敗"));
        QCOMPARE(run.messages, QStringList{QStringLiteral("連接服務器失敗！！！")});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
    }
};

QTEST_MAIN(tst_core_startup)
#include "tst_core_startup.moc"

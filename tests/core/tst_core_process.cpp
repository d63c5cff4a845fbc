// The real program as a process: one copy per workstation, and the
// application folder being the working folder. Its message boxes and modal
// forms are written to a log (KESTROVA_SEAM_LOG) instead of being shown.

#include "teststation.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Starts the built program as child processes and judges each one by whether it ends and by the
// JSON lines in its own log. start_copy gives a copy its working folder, runtime folder and log.
// Copy reads the log afresh at each question, so the polling checks see lines as they arrive. Each
// test function gets a new database and station folder from init, while runtime_ and logs_ last
// for the whole class; copies therefore write to differently named logs, and a copy still running
// has to be stopped before another may start on runtime_.
QString program()
{
    return qEnvironmentVariable("KESTROVA_BINARY_DIR") + QStringLiteral("/src/app/kestrova");
}

// Owns the child process: if a failed check leaves a test early, the QProcess destructor kills the
// program instead of leaving it running.
struct Copy {
    std::unique_ptr<QProcess> process;
    QString log;

    QList<QJsonObject> entries() const
    {
        QList<QJsonObject> list;
        QFile f(log);
        // A log that does not exist yet reads as "nothing shown so far", which lets a polling
        // check simply try again.
        if (!f.open(QIODevice::ReadOnly))
            return list;
        // The newline after the last entry leaves an empty piece, skipped below. A line that does
        // not parse becomes an empty object: it matches no kind but still counts in the size of
        // the list.
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        }
        return list;
    }
    bool showed_dialog(const QString& name) const
    {
        for (const QJsonObject& e : entries()) {
            if (e.value(QStringLiteral("kind")).toString() == QLatin1String("dialog")
                && e.value(QStringLiteral("name")).toString() == name)
                return true;
        }
        return false;
    }
    QStringList messages() const
    {
        QStringList list;
        for (const QJsonObject& e : entries()) {
            if (e.value(QStringLiteral("kind")).toString() == QLatin1String("message"))
                list << e.value(QStringLiteral("text")).toString();
        }
        return list;
    }
};

// Starts the program in `folder` (the working folder); copies that share a
// runtime folder are copies on one workstation.
Copy start_copy(const QString& folder, const QString& runtime, const QString& log)
{
    Copy copy;
    copy.log = log;
    copy.process = std::make_unique<QProcess>();
    // The child inherits the test's environment, and the three inserts replace only their own
    // variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("KESTROVA_SEAM_LOG"), log);
    copy.process->setProcessEnvironment(env);
    copy.process->setWorkingDirectory(folder);
    copy.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.process->start(program(), {});
    return copy;
}

void stop(Copy& copy)
{
    // kill() leaves the program no chance to tidy up, which is the state the third copy in
    // a_second_copy_ends_at_once has to cope with. Waiting makes sure the process is gone before
    // the next one starts.
    if (copy.process->state() != QProcess::NotRunning) {
        copy.process->kill();
        copy.process->waitForFinished(10000);
    }
}

}  // namespace

class tst_core_process : public QObject {
    Q_OBJECT

private slots:
    // A failure here keeps Qt Test from running any of the cases.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The station's settings name the database, so the database has to exist first.
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        QVERIFY(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void cleanup()
    {
        station_.reset();
        db_.reset();
    }

    void a_second_copy_ends_at_once()
    {
        Copy first = start_copy(station_->path(), runtime_.path(), logs_.filePath(QStringLiteral("first.log")));
        // Once the login dialog is logged, the first copy is past its start, so the second surely
        // meets a running program.
        QTRY_VERIFY_WITH_TIMEOUT(first.showed_dialog(QStringLiteral("u_userlogindialog")), 30000);

        Copy second = start_copy(station_->path(), runtime_.path(), logs_.filePath(QStringLiteral("second.log")));
        QVERIFY(second.process->waitForFinished(20000));
        QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.messages(), QStringList{QStringLiteral("程序已經運行！！！")});
        QVERIFY(!second.showed_dialog(QStringLiteral("u_userlogindialog")));

        // The first copy goes on undisturbed.
        QTest::qWait(300);
        QCOMPARE(first.process->state(), QProcess::Running);
        stop(first);

        // Once it is gone, the next copy runs (the lock of a killed copy is
        // taken over).
        Copy third = start_copy(station_->path(), runtime_.path(), logs_.filePath(QStringLiteral("third.log")));
        QTRY_VERIFY_WITH_TIMEOUT(third.showed_dialog(QStringLiteral("u_userlogindialog")), 30000);
        stop(third);
    }

    void two_copies_started_together_leave_one_running()
    {
        // Which copy wins varies from round to round, hence several rounds, each with a runtime
        // folder no earlier copy has used.
        for (int round = 0; round < 5; ++round) {
            QTemporaryDir runtime;
            QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            Copy a = start_copy(station_->path(), runtime.path(), logs_.filePath(QStringLiteral("a%1.log").arg(round)));
            Copy b = start_copy(station_->path(), runtime.path(), logs_.filePath(QStringLiteral("b%1.log").arg(round)));
            QTRY_VERIFY_WITH_TIMEOUT(a.process->state() == QProcess::NotRunning
                                         || b.process->state() == QProcess::NotRunning,
                                     30000);
            // Either copy may lose. Should both have ended, a counts as the loser and the checks
            // on b fail.
            Copy& ended = a.process->state() == QProcess::NotRunning ? a : b;
            Copy& running = &ended == &a ? b : a;
            QCOMPARE(ended.messages(), QStringList{QStringLiteral("程序已經運行！！！")});
            QTRY_VERIFY_WITH_TIMEOUT(running.showed_dialog(QStringLiteral("u_userlogindialog")), 30000);
            QCOMPARE(running.process->state(), QProcess::Running);
            stop(running);
        }
    }

    void files_are_looked_up_in_the_working_folder()
    {
        // The executable's folder has no settings; the working folder has.
        QTemporaryDir empty;
        QVERIFY(QDir().mkpath(empty.filePath(QStringLiteral("datas"))));
        // With the database file in place the program gets past that check and stops at the
        // missing login path instead.
        QVERIFY(QFile::copy(station_->file(QStringLiteral("datas/kestrova.db")),
                            empty.filePath(QStringLiteral("datas/kestrova.db"))));
        Copy bare = start_copy(empty.path(), runtime_.path(), logs_.filePath(QStringLiteral("bare.log")));
        QVERIFY(bare.process->waitForFinished(20000));
        QCOMPARE(bare.messages(), QStringList{QStringLiteral("找不到登陸路徑!!!")});

        // logs_ has no datas folder, so the start stops at the database file.
        Copy without_db = start_copy(logs_.path(), runtime_.path(), logs_.filePath(QStringLiteral("nodb.log")));
        QVERIFY(without_db.process->waitForFinished(20000));
        QCOMPARE(without_db.messages(), QStringList{QStringLiteral("數據庫文件不存在！")});
        // One entry means that no dialog and no second message followed.
        QVERIFY(without_db.entries().size() == 1);
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    QTemporaryDir runtime_;
    QTemporaryDir logs_;
};

QTEST_MAIN(tst_core_process)
#include "tst_core_process.moc"

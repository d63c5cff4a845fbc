// Core pieces that need no server: the password scramblers, the server
// settings, procedure names and parameter values, the server data module's
// components, the worker-thread protocol, the single-instance lock and the
// shut-down helpers.

#include "apppath.h"
#include "big5.h"
#include "datamodule1.h"
#include "dberror.h"
#include "decimal.h"
#include "inifile.h"
#include "mycommon.h"
#include "procsignature.h"
#include "scriptedseam.h"
#include "serversettings.h"
#include "shutdown.h"
#include "singleinstance.h"
#include "storedproc.h"
#include "trywait.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include <grp.h>
#include <unistd.h>
#include <utime.h>

namespace {

// ---------------------------------------------------------------- helpers

QByteArray big5(const QString& text)
{
    // The tests need the Big5 bytes for two jobs: to count positions, as a Chinese character is
    // one QChar but two bytes, and to write settings files in the encoding the reader must accept.
    return to_big5(text);
}

// A failed open ends the expression before the write. The QFile closes when the function returns,
// so the caller can read the complete file as soon as it sees true.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The list holds plain ints so that a test can write words such as 65000 without a cast. The
// conversion to quint16 keeps the low 16 bits, so callers pass values from 0 to 65535.
QList<quint16> key_of(std::initializer_list<int> words)
{
    QList<quint16> key;
    for (int w : words)
        key.append(quint16(w));
    return key;
}

// Eighteen is the key length that parse_scramble_key and set_scramble_key accept. With one word at
// every position, an expected text can be worked out by hand, without asking which position is in
// use.
QList<quint16> uniform_key(int word)
{
    return QList<quint16>(18, quint16(word));
}

// A variant of a type with no value: what a cleared parameter holds.
QVariant typed_null(QMetaType type)
{
    // The result is valid, because it has a type, and still null; a plain QVariant() has no type
    // at all. The rows of value_to_sql_text_data use both, since both must end as NULL.
    return QVariant(type);
}

// The program's messages seen by a test window.
struct Message {
    int number = 0;
    int wparam = 0;
    // Pointer width, not int: the worker test sends 0x100000001 through it, which would arrive as
    // 1 if it were cut to 32 bits.
    qintptr lparam = 0;
};

// Stands in for a program window as the receiver of worker messages. Workers post events from
// their own threads and Qt delivers them in this object's thread, so the list needs no lock, but
// nothing arrives until the test lets events run, for example through QTRY_COMPARE or
// sendPostedEvents.
class Window : public QObject {
public:
    QList<Message> messages;
    // May stay empty, in which case messages are only recorded. The test uses it to answer a
    // worker from inside the delivery of its question, as a real window would.
    std::function<void(const Message&)> handler;

    // Codes in order of arrival, so one comparison checks order, duplicates and missing reports
    // together.
    QList<int> codes() const
    {
        QList<int> list;
        for (const Message& m : messages)
            list << m.wparam;
        return list;
    }

protected:
    // QObject::event() hands events of user-defined types to this method, so the class needs no
    // event() of its own.
    void customEvent(QEvent* event) override
    {
        // The type has to be checked before the static_cast below, which would take any other
        // custom event for a ThreadMessageEvent and read fields that are not there.
        if (event->type() != ThreadMessageEvent::event_type())
            return;
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        // The fields are copied because Qt deletes a posted event after its delivery. The record
        // is appended before the handler runs, and the handler gets a reference into the list, so
        // it must not let further messages in while it still uses that reference.
        messages.append({m->message(), m->wparam(), m->lparam()});
        if (handler)
            handler(messages.last());
    }
};

// One entry of a ScriptWorker's script: what to report and whether to stop for an answer. For
// example {3, 1, true} reports code 3 with value 1 and then blocks until the window resumes or
// terminates the worker.
struct Step {
    int wparam;
    qintptr lparam;
    bool wait;
};

// Reports its steps; a step marked `wait` is a question for the user. An
// optional gate holds the thread just before each waiting step.
class ScriptWorker final : public WorkerThread {
public:
    // The tests compare this with the number in every recorded message, to show that the number
    // given to the WorkerThread constructor comes back unchanged.
    static constexpr int message_number = 1127;

    // The gate is borrowed, so the semaphore must outlive the worker; the tests declare it first.
    // Without a gate the waiting steps are asked as soon as the thread reaches them.
    ScriptWorker(QObject* window, QList<Step> steps, QSemaphore* gate = nullptr)
        : WorkerThread(window, message_number), steps_(std::move(steps)), gate_(gate)
    {
    }
    // The join belongs in this destructor and cannot be left to the base class: run() uses steps_,
    // mutex_ and results_, and these members are already gone when the base destructor starts.
    ~ScriptWorker() override { stop_and_join(-1); }

    // Returns a copy made under the lock, because the worker thread may append at the same moment.
    // One entry stands for each wait that has ended: true after a resume, false after a
    // termination.
    QList<bool> wait_results() const
    {
        QMutexLocker lock(&mutex_);
        return results_;
    }

protected:
    void run() override
    {
        for (const Step& step : steps_) {
            if (!step.wait) {
                report(step.wparam, step.lparam);
                continue;
            }
            // While the thread is held here it has not asked and is not waiting, a state the test
            // can hold for as long as it likes. One release lets one waiting step through.
            if (gate_)
                gate_->acquire();
            const bool go_on = report_and_wait(step.wparam, step.lparam);
            {
                // The answer is recorded before it is acted on, so a refused wait leaves a false
                // in the list too. The inner block drops the lock before the next step, which may
                // block for long.
                QMutexLocker lock(&mutex_);
                results_ << go_on;
            }
            if (!go_on)
                return;
        }
        // Reached only when no wait was refused, so code 1 at the end of the window's list means
        // that the whole script ran. The report gives no value of its own, and the order test
        // expects 1 there.
        report(1);
    }

private:
    // Const and filled before start(), so the thread reads it without the lock. Of the members
    // here, only results_ changes while the thread runs, and mutex_ guards it.
    const QList<Step> steps_;
    QSemaphore* gate_;
    mutable QMutex mutex_;
    QList<bool> results_;
};

// Reports until told to stop, then goes on working a little and reports
// once more: a released worker's late report must reach nobody.
class LoopWorker final : public WorkerThread {
public:
    // Reports under another number than ScriptWorker. It has no script: it can be stopped at any
    // moment while it is busy, not just while it waits.
    explicit LoopWorker(QObject* window) : WorkerThread(window, 1228) {}
    // Joins here for the same reason as ScriptWorker: run() is overridden in this class, so the
    // thread must have ended before this part of the object goes.
    ~LoopWorker() override { stop_and_join(-1); }

protected:
    void run() override
    {
        while (!stop_requested()) {
            report(5);
            msleep(1);
        }
        // The pause keeps the thread alive for a while after the stop request. Code that releases
        // or deletes things at once therefore meets a thread that still runs, and the report of 99
        // comes after the release, which is the case the tests look for.
        msleep(50);
        report(99);
    }
};

// A window that owns its worker the way the program's windows do.
class OwningWindow : public Window {
public:
    // Being a member of the derived class, the pointer lets go of the worker before the base part
    // of the window, with its message list, is destroyed.
    WorkerPtr<LoopWorker> worker;
};

// XDG_RUNTIME_DIR pointed at a folder of the test's own (mode 0700), so that
// no lock meets another test's; restored afterwards.
class RuntimeDir {
public:
    // Both old values are read in the initialiser list, before the body overwrites the variable. A
    // helper process started later inherits the new value, so parent and helpers meet in the same
    // folder.
    RuntimeDir() : previous_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~RuntimeDir()
    {
        // An unset variable and an empty one both read as an empty byte array, so a separate flag
        // decides between putting the old value back and removing the variable. The folder goes
        // after this body, with whatever lock files are left in it.
        if (had_)
            qputenv("XDG_RUNTIME_DIR", previous_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString path() const { return dir_.path(); }
    // The path where a test expects the lock of a simple name, for example "kestrova-units.lock".
    // It does no replacing of characters, so it suits names without slashes or other signs that a
    // file name cannot hold.
    QString lock_file(const QString& plain_name) const { return dir_.filePath(plain_name + QStringLiteral(".lock")); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool had_;
};

// This test binary started again as a second copy of the program: it asks for
// the lock and prints "<running|free> <holds 0|1>", then ("hold") keeps the
// lock until its input closes.
std::unique_ptr<QProcess> start_instance_helper(const QString& name, const QString& mode,
                                                const QStringList& extra = {},
                                                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // The default environment is read anew at each call, so a RuntimeDir made earlier in the test
    // reaches the child. The call returns without waiting for the child, which lets a test start
    // several copies side by side.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProgram(QCoreApplication::applicationFilePath());
    // The order must match instance_helper: argv[2] is the name, argv[3] the mode, and argv[4] the
    // first extra argument.
    process->setArguments(QStringList{QStringLiteral("--instance-helper"), name, mode} + extra);
    process->start();
    return process;
}

// Waits for one whole line, at most 20 seconds in total however many pieces it comes in. If the
// helper ends or stays silent the result is what could be read, usually an empty text, so the
// comparison in the test fails and the run does not hang.
QString helper_answer(QProcess& process)
{
    QDeadlineTimer deadline(20000);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        // The remaining time shrinks with each round, so several small reads cannot stretch the
        // limit. It is kept at 1 ms or more, which also rules out a negative value, for which
        // waitForReadyRead would wait without a limit.
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    return QString::fromLatin1(process.readLine()).trimmed();
}

// Closing the write channel gives the helper end of file on its standard input, which ends the
// loop of "hold" mode. It then returns normally and its lock object is destroyed. Killing is the
// fallback after ten seconds, so that a stuck helper does not outlive the test.
void end_helper(QProcess& process)
{
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// The file name is relative, so the file appears in whatever folder the script was started in, and
// its content names that folder too. One run thus proves both that the installer ran and where.
const QString installer_script = QStringLiteral("#!/bin/sh\npwd > installer-ran.txt\n");

// Permissions are set in full and not left to the umask: without the executable flag no execute
// bit remains, which is what the "cannot be run" row relies on.
bool make_installer(const QString& folder, const QString& name, bool executable)
{
    const QString path = QDir(folder).filePath(name);
    if (!write_file(path, installer_script.toUtf8()))
        return false;
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return QFile::setPermissions(path, p);
}

// The components of the server data module and their procedures.
struct ComponentProc {
    // Plain C strings, so that the tables can be constexpr and a component name can serve directly
    // as the row name, which QTest::newRow takes as const char*.
    const char* component;
    const char* procedure;
};

// The core's own components; modules declare theirs with their data classes.
constexpr ComponentProc called_components[] = {
    {"ADOStored_getuser", "st_kestrova_getuser20060414"},
    {"ADOStored_getdate", "st_kestrova_linkserver20051110"},
    {"ADOStored_table_delete", "st_kestrova_table_delete20060401"},
    {"ADOStored_insertpod", "st_kestrova_insertpod20060119"},
};

// Components that no part of the program calls: the module leaves them out.
constexpr ComponentProc uncalled_components[] = {
    {"ADOStored_jobno", "st_isjobnoexists"},
    {"ADOStored_quote_df", "st_kestrova_quote_df"},
    {"ADOStored_addfee", "st_kestrova_addfee20050909"},
    {"ADOStored_auditing", "st_Auditing20050909"},
    {"ADOStored_cost", "st_kestrova_cost_df"},
    {"ADOStored_cupdatemani", "st_kestrova_cupdatemani20051214"},
    {"ADOStored_account_shipment", "st_kestrova_account_shipment"},
    {"ADOStored_remo", "st_kestrova_remo"},
    {"ADOStored_getmani", "st_kestrova_getmani"},
    {"ADOStored_savemani", "st_kestrova_csavemani"},
    {"ADOStored_deletequote", "st_kestrova_deletequote20051122"},
    {"ADOStored_cen_getcharge", "st_kestrova_get_cen_charge20051209"},
    {"ADOStored_cen_savecharge", "st_kestrova_save_cen_charge20051209"},
    {"ADOStored_cen_writeoff", "st_kestrova_cen_writeoff20051209"},
    {"ADOStored_updateremark", "st_kestrova_updateremark20060110"},
    {"ADOStored_intoinvdet1", "st_kestrova_intoinvdet120060228"},
    {"ADOStored_invdet_remo", "st_kestrova_remo20060308"},
    {"ADOStored_insertstat", "st_kestrova_insertstat20060425"},
    {"ADOStored_getshdetinfo", "st_kestrova_getshdetinfo20060408"},
    {"adostored_insertshdet", "st_kestrova_insertshdet20060525"},
};

}  // namespace

// Lets DbError travel through a test table column and QFETCH. It has to stand outside the unnamed
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(DbError)

class tst_core_units : public QObject {
    Q_OBJECT

private:
    // The application folder is state of the whole process. Some tests point it at a temporary
    // folder that is deleted afterwards, so the old value must come back before the next test.
    QString saved_app_dir_;

private slots:
    // Qt Test calls this before each row of each test function, and cleanup() after each one, also
    // when the row failed. A broken test therefore does not pass its key, flag or folder on to the
    // next.
    void init()
    {
        saved_app_dir_ = app_dir();
    }

    void cleanup()
    {
        // Every test starts from the program's own key and no pending upgrade.
        set_scramble_key(default_scramble_key());
        // A flag left on by request_upgrade would let confirm_exit return true without a question,
        // and its rows that expect a message would fail for the wrong reason.
        set_upgrade_pending(false);
        set_app_dir(saved_app_dir_);
    }

    // ------------------------------------------------------- failed calls

    // The box of a failed call is Chinese; the server's and the driver's own
    // words are only its detail.
    void failed_call_box_data()
    {
        // Each row gives the error, the sentence the caller puts in front, the expected text of
        // the box and whether the raw words go into the detail. An empty lead means that the text
        // consists of the explanation alone.
        QTest::addColumn<DbError>("error");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("raw_detail");
        const QString save = QStringLiteral("保存過程中現錯誤，請重新保存！！！");
        QTest::newRow("another station saved the code first")
            << DbError::from_sqlstate("23505", "ERROR:  duplicate key value violates unique constraint \"stat_pkey\"", false)
            << save << save + "\n記錄重複（代號或名稱已存在）" << true;
        // No explanation is added here: the box shows the caller's sentence alone, and the English
        // text is found only in the detail.
        QTest::newRow("server's English")
            << DbError::from_sqlstate("42P01", "ERROR:  relation \"stat\" does not exist", false) << save << save
            << true;
        // P0001 is the state PostgreSQL gives to an exception raised by a procedure. Such Chinese
        // words are meant for the user, so they follow the lead on a line of their own, without
        // the "ERROR:" in front.
        QTest::newRow("our procedure's own words")
            << DbError::from_sqlstate("P0001", "ERROR:  此站點仍有客戶使用", false) << save
            << save + "\n此站點仍有客戶使用" << true;
        QTest::newRow("right refused")
            << DbError::from_sqlstate("42501", "ERROR:  permission denied for function f", false) << save
            << save + "\n沒有權限執行此操作（登錄已失效或用戶沒有此權限），請重新登錄" << true;
        QTest::newRow("lost link") << DbError::from_sqlstate("08006", "server closed the connection", true)
                                   << QString() << "與服務器的連接失敗" << true;
        QTest::newRow("English, no lead") << DbError::other("no server link") << QString() << "數據庫處理失敗" << true;
        // The counterpart of the row before: a Chinese text from the program itself is shown as it
        // is. The detail stays empty, since it could only repeat the box.
        QTest::newRow("the program's own words") << DbError::other("沒有服務器連接") << QString() << "沒有服務器連接"
                                                 << false;
    }

    void failed_call_box()
    {
        QFETCH(DbError, error);
        QFETCH(QString, lead);
        QFETCH(QString, text);
        QFETCH(bool, raw_detail);
        ScriptedSeam seam;
        // The two calls take the same arguments and must give the same text and detail; only the
        // icon tells them apart. The seam records them in the order of the calls, so index 0 is
        // the warning and index 1 the critical box.
        warn_db_failure(nullptr, lead, error.text);
        show_db_failure(nullptr, lead, error.text);
        QCOMPARE(seam.messages().size(), 2);
        QCOMPARE(seam.messages().at(0).icon, seam::Icon::Warning);
        QCOMPARE(seam.messages().at(1).icon, seam::Icon::Critical);
        for (const ShownMessage& m : seam.messages()) {
            QCOMPARE(m.text, text);
            // The detail is the unchanged text of the error, with its "ERROR:" prefix, even where
            // the box itself shows a shortened form.
            QCOMPARE(m.detail, raw_detail ? error.text : QString());
        }
    }

    // ------------------------------------------------------------ scramblers

    void scramblers_give_empty_text_for_empty_text()
    {
        QCOMPARE(scramble_ini_password(QString()), QString());
        QCOMPARE(unscramble_ini_password(QString()), QString());
        QCOMPARE(scramble_login_password(QString()), QString());
        // QCOMPARE takes a null and an empty QString as equal, so these lines ask for a result
        // without characters and do not prescribe which of the two kinds it is.
        QCOMPARE(scramble_ini_password(QStringLiteral("")), QString());
        // A single character is half a pair: nothing to read.
        QCOMPARE(unscramble_ini_password(QStringLiteral("k")), QString());
    }

    // Settings files and the server's user table hold texts scrambled with
    // the program's key: it must never change between versions.
    void scramblers_keep_the_stored_form()
    {
        // Fixed expected texts are needed here, because a round trip would still succeed after a
        // change of key or method. The settings form has two letters per Big5 byte: eight ASCII
        // characters give sixteen letters, and the two Chinese characters below give eight.
        QCOMPARE(scramble_ini_password(QStringLiteral("Kst2024!")), QStringLiteral("igprkyprgrmnojir"));
        QCOMPARE(scramble_login_password(QStringLiteral("Kst2024!")), QStringLiteral("C8166EA1644713510799"));
        QCOMPARE(scramble_ini_password(QStringLiteral("快遞")), QStringLiteral("lxtqnuvf"));
        QCOMPARE(scramble_login_password(QStringLiteral("快遞")), QStringLiteral("241C3251EA"));
    }

    void unscramble_ignores_an_unpaired_last_character_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("extra");
        // Each extra text is one character, so the scrambled text gets an odd length: "a" gives
        // two characters and three with the extra one. In the next row the odd character comes
        // after a full turn through the eighteen key words.
        QTest::newRow("one letter after one pair") << QStringLiteral("a") << QStringLiteral("z");
        QTest::newRow("after eighteen pairs") << QStringLiteral("abcdefghijklmnopqr") << QStringLiteral("a");
        QTest::newRow("after a Chinese text") << QStringLiteral("快遞服務") << QStringLiteral("q");
        QTest::newRow("a character outside Latin-1") << QStringLiteral("pw") << QStringLiteral("快");
    }

    void unscramble_ignores_an_unpaired_last_character()
    {
        QFETCH(QString, plain);
        QFETCH(QString, extra);
        const QString scrambled = scramble_ini_password(plain);
        // The plain text must come back whole: the odd character is dropped, and it neither adds a
        // character nor spoils the pair before it.
        QCOMPARE(unscramble_ini_password(scrambled + extra), plain);
    }

    void ini_password_round_trip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("one letter") << QStringLiteral("a");
        QTest::newRow("digits and signs") << QStringLiteral("0!~ #=;[]\"'\\");
        QTest::newRow("blanks around") << QStringLiteral("  pw  ");
        QTest::newRow("eighteen characters") << QStringLiteral("Abcdefghij#1234567");
        // Positions count from 0, so the nineteenth character is at position 18 and takes key word
        // 18 modulo 18, the first one again.
        QTest::newRow("nineteen: the key wraps") << QStringLiteral("Abcdefghij#12345678");
        QTest::newRow("all printable ASCII")
            << QString::fromLatin1(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                   "abcdefghijklmnopqrstuvwxyz{|}~");
        QTest::newRow("control characters") << QStringLiteral("\t\x01\x1f");
        QTest::newRow("Chinese, nine characters fill eighteen positions") << QStringLiteral("快遞服務系統密碼表");
        QTest::newRow("Chinese past eighteen positions") << QStringLiteral("快遞服務系統密碼表一二三");
        // Second bytes 0x5C and 0x7C, which are "\" and "|" on their own.
        QTest::newRow("Big5 trail bytes that look like ASCII") << QStringLiteral("功許蓋淚");
        // One-byte and two-byte characters alternate, so a Chinese character starts at byte 1 and
        // at byte 4. The text is 1 + 2 + 1 + 2 + 1 = 7 bytes and its scrambled form 14 characters.
        QTest::newRow("mixed") << QStringLiteral("a快1遞b");
    }

    void ini_password_round_trip()
    {
        QFETCH(QString, plain);
        const QString scrambled = scramble_ini_password(plain);
        // Two characters per Big5 byte, so a Chinese character takes four.
        QCOMPARE(scrambled.size(), 2 * big5(plain).size());
        // Runs with the program's key, which cleanup() has restored. The letter check below holds
        // for that key; the test with other keys does not ask for it.
        QCOMPARE(unscramble_ini_password(scrambled), plain);
        // The program's key keeps the settings file plain lower-case letters.
        for (QChar c : scrambled)
            QVERIFY2(c >= QLatin1Char('a') && c <= QLatin1Char('z'), qPrintable(scrambled));
    }

    // Every printable character at every position of the key table (and the
    // first positions it is reused for).
    void ini_password_round_trip_every_character_at_every_position()
    {
        // Positions 0 to 17 use each key word once, and 18 and 19 show the first two words in use
        // again. With the 95 characters from 0x20 to 0x7E this makes 1900 round trips.
        for (int position = 0; position < 20; ++position) {
            for (char16_t c = 0x20; c < 0x7F; ++c) {
                // The filler in front only moves the character under test to the wanted position.
                // Comparing the whole text also shows that the filler comes through.
                const QString plain = QString(position, QLatin1Char('x')) + QChar(c);
                QCOMPARE(unscramble_ini_password(scramble_ini_password(plain)), plain);
            }
        }
    }

    void login_password_is_upper_case_hex_data()
    {
        QTest::addColumn<QList<quint16>>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("expected");
        // Zero words leave a character unchanged under exclusive or, so only the three positions
        // set below matter. The second one gives 0x42 ^ 0x1234 = 0x1276, and the three results
        // joined are 00, 1276 and 6B.
        QList<quint16> key = uniform_key(0);
        key[0] = 0x41;    // "A" ^ 0x41 = 0: still two digits
        key[1] = 0x1234;  // above 255: four digits
        key[2] = 0x0A;    // "a" ^ 0x0A = 0x6B
        QTest::newRow("zero, more than a byte, letters") << key << QStringLiteral("ABa") << QStringLiteral("0012766B");
        QTest::newRow("one digit padded") << uniform_key(0) << QStringLiteral("\x05") << QStringLiteral("05");
        // 0x01 ^ 0xFF = 0xFE, a result with letters in both digits, so lower-case output would be
        // noticed.
        QTest::newRow("hex letters upper-case") << uniform_key(0xFF) << QStringLiteral("\x01") << QStringLiteral("FE");
        // A Big5 character is two positions.
        QTest::newRow("Chinese") << uniform_key(0) << QStringLiteral("快") << QStringLiteral("A7D6");
    }

    void login_password_is_upper_case_hex()
    {
        QFETCH(QList<quint16>, key);
        QFETCH(QString, plain);
        QFETCH(QString, expected);
        // The key has to be set before the scrambling, which reads it from process-wide state. The
        // getter is compared as well, to show that the list was taken over and not replaced by the
        // default.
        set_scramble_key(key);
        QCOMPARE(scramble_key(), key);
        QCOMPARE(scramble_login_password(plain), expected);
    }

    void parse_scramble_key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Valid means exactly eighteen whole numbers from 0 to 65535, separated by commas, with
        // blanks allowed around each. This row holds both limits of the range.
        QTest::newRow("eighteen words") << QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,65535") << true;
        QTest::newRow("blanks around the words")
            << QStringLiteral(" 1 , 2,3 ,4,5,6,7,8,9,10,11,12,13,14,15,16,17, 18 ") << true;
        QTest::newRow("seventeen words") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17") << false;
        QTest::newRow("nineteen words") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19") << false;
        // Splitting at the commas gives eighteen parts, so the count alone would accept this text;
        // the last part is empty and must be refused as a number.
        QTest::newRow("trailing comma") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,") << false;
        QTest::newRow("above 65535") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,65536") << false;
        QTest::newRow("negative") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,-1") << false;
        QTest::newRow("not a number") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,x") << false;
        QTest::newRow("a fraction") << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,1.5") << false;
        QTest::newRow("an empty word") << QStringLiteral("1,2,3,4,5,6,7,8,,10,11,12,13,14,15,16,17,18") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void parse_scramble_key()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it inside the class. Other slots below call their functions in the same
        // way.
        const auto key = ::parse_scramble_key(text);
        QCOMPARE(key.has_value(), valid);
        // An invalid text gives an empty optional, so the words may be looked at only in the valid
        // case. Each is compared with its own part of the text, which would reveal a wrong order.
        if (valid) {
            QCOMPARE(key->size(), 18);
            const QStringList words = text.split(QLatin1Char(','));
            for (int i = 0; i < 18; ++i)
                QCOMPARE(int(key->at(i)), words.at(i).trimmed().toInt());
        }
    }

    void load_scramble_key_from_the_settings_file()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrova.ini"));
        const QList<quint16> custom = key_of({7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});

        QVERIFY(write_file(path, "[KESTROVA]\nSERVERNAME=db\nscramble_key=7,6,5,4,3,2,1,0,9,8,7,6,5,4,3,2,1,0\n"));
        load_scramble_key(IniFile(path));
        QCOMPARE(scramble_key(), custom);
        // Kept as evidence that the key takes effect: after the default returns, the same password
        // must give another text, so a getter that merely reports the right key is not enough.
        const QString with_custom = scramble_ini_password(QStringLiteral("secret"));

        // Without the key (or with a broken one) the program's own values
        // come back, whatever was loaded before.
        QVERIFY(write_file(path, "[KESTROVA]\nSERVERNAME=db\n"));
        load_scramble_key(IniFile(path));
        QCOMPARE(scramble_key(), default_scramble_key());
        QVERIFY(scramble_ini_password(QStringLiteral("secret")) != with_custom);

        // The custom key is put back first. Otherwise the default would already be in force, and
        // loading the broken line could not be told from doing nothing.
        set_scramble_key(custom);
        QVERIFY(write_file(path, "[KESTROVA]\nscramble_key=1,2,3\n"));
        load_scramble_key(IniFile(path));
        QCOMPARE(scramble_key(), default_scramble_key());

        // A key that is not eighteen words is refused.
        set_scramble_key(key_of({1, 2, 3}));
        QCOMPARE(scramble_key(), default_scramble_key());
    }

    void other_keys_change_the_text_and_round_trip_data()
    {
        QTest::addColumn<QList<quint16>>("key");
        QTest::addColumn<QString>("plain");
        // Zero words do not mean an unchanged password: the test below still expects a settings
        // text that differs from the default one and can be read back.
        QTest::newRow("zeros") << uniform_key(0) << QStringLiteral("Pass#1 快遞");
        // Large words: letters past "z" wrap modulo 256, sums wrap at 16 bits.
        QTest::newRow("largest words") << uniform_key(65535) << QStringLiteral("Pass#1 快遞");
        QTest::newRow("mixed large words")
            << key_of({1, 65000, 300, 40000, 7, 6400, 12345, 255, 256, 9999, 31, 62000, 2, 3, 5, 8, 13, 21})
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz快遞服務");
    }

    void other_keys_change_the_text_and_round_trip()
    {
        QFETCH(QList<quint16>, key);
        QFETCH(QString, plain);
        // Both default texts must be made before set_scramble_key, as the scramblers use whatever
        // key is in force at the call.
        const QString ini_default = scramble_ini_password(plain);
        const QString login_default = scramble_login_password(plain);
        set_scramble_key(key);
        const QString ini_custom = scramble_ini_password(plain);
        QVERIFY(ini_custom != ini_default);
        QVERIFY(scramble_login_password(plain) != login_default);
        // The length of the settings form depends on the bytes and not on the key. The login form
        // is left out of this comparison, because a key word above 255 makes a position longer
        // than two digits there.
        QCOMPARE(ini_custom.size(), ini_default.size());
        QCOMPARE(unscramble_ini_password(ini_custom), plain);
    }

    // ------------------------------------------------------- server settings

    void parse_timeout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        // 7 seconds is the answer for everything that is not a positive whole number. A faulty
        // settings file therefore still gives a usable limit and no error.
        QTest::newRow("empty means 7") << QString() << 7;
        QTest::newRow("blanks only") << QStringLiteral("   ") << 7;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7;
        QTest::newRow("thirty") << QStringLiteral("30") << 30;
        QTest::newRow("one") << QStringLiteral("1") << 1;
        QTest::newRow("not a number") << QStringLiteral("abc") << 7;
        QTest::newRow("negative") << QStringLiteral("-5") << 7;
        QTest::newRow("zero") << QStringLiteral("0") << 7;
        QTest::newRow("a fraction") << QStringLiteral("1.5") << 7;
        QTest::newRow("digits then junk") << QStringLiteral("12s") << 7;
        // Twenty digits do not fit an int. The number must fall back to 7 and may not be cut to
        // its low bits.
        QTest::newRow("beyond an int") << QStringLiteral("99999999999999999999") << 7;
    }

    void parse_timeout()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(ServerSettings::parse_timeout(text), seconds);
    }

    void read_iswww_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("iswww");
        // The switch is on for the value 1 alone, after blanks are removed. "true" and "11" count
        // as off, and so does a missing line.
        QTest::newRow("1") << QByteArray("iswww=1") << true;
        QTest::newRow("blanks around 1") << QByteArray("iswww= 1 ") << true;
        QTest::newRow("1 and a blank") << QByteArray("iswww=1 ") << true;
        QTest::newRow("key in another case") << QByteArray("ISWWW=1") << true;
        QTest::newRow("2") << QByteArray("iswww=2") << false;
        QTest::newRow("true") << QByteArray("iswww=true") << false;
        QTest::newRow("11") << QByteArray("iswww=11") << false;
        QTest::newRow("empty") << QByteArray("iswww=") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }

    void read_iswww()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, iswww);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrova.ini"));
        // The line under test comes last, after server_www. For the "missing" row it is just an
        // empty line, which the reader must pass over.
        QVERIFY(write_file(path, "[KESTROVA]\nSERVERNAME=db\nserver_www=db.example.com\n" + line + "\n"));
        const ServerSettings s = ServerSettings::read(IniFile(path));
        QCOMPARE(s.iswww, iswww);
        // The address is read whatever iswww says, so a bad switch does not lose it.
        QCOMPARE(s.server_www, QStringLiteral("db.example.com"));
    }

    void read_a_damaged_or_big5_settings_file_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The password is scrambled before it is written, so that line is plain ASCII even though
        // the password is Chinese. The server name and the user are raw Big5, and the timeout has
        // blanks around its value.
        const QByteArray keys = "SERVERNAME=" + big5(QStringLiteral("總部主機")) + ",5433\r\n"
            + "DATABASE=kestrova\r\n" + "USERID=" + big5(QStringLiteral("快遞")) + "\r\n"
            + "PASSWD=" + scramble_ini_password(QStringLiteral("功能")).toLatin1() + "\r\n" + "timeout= 9 \r\n";
        QTest::newRow("Big5") << QByteArray("[KESTROVA]\r\n" + keys);
        // The lengths 14 and 3 are given because the junk contains zero bytes, at which a
        // QByteArray made from a bare C string would stop. Part of the junk stands inside the
        // section, as a line without an equals sign.
        QTest::newRow("binary junk around")
            << QByteArray(QByteArray("\x01\x02\xff\x80\x00junk\r\n\xa4\r\n", 14) + "[KESTROVA]\r\n\x7f\xfe\xfe no equals sign\r\n"
                          + keys + QByteArray("\x00\x00\xff", 3));
        // 1 << 20 is 1048576 characters in one value ahead of the keys. A reader with a fixed line
        // buffer would cut the line and could take its rest for further lines.
        QTest::newRow("a 1 MB line before the keys")
            << QByteArray("[KESTROVA]\r\nnote=" + QByteArray(1 << 20, 'x') + "\r\n" + keys);
        // The long value follows the keys and consists of bytes from the Big5 lead range, with no
        // line end, so the file stops in the middle of a line.
        QTest::newRow("a 1 MB line without a line break at the end")
            << QByteArray("[KESTROVA]\r\n" + keys + "tail=" + QByteArray(1 << 20, '\xa4'));
    }

    void read_a_damaged_or_big5_settings_file()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrova.ini"));
        QVERIFY(write_file(path, content));
        // All the files hold the same keys, so one set of expected values serves every row: the
        // damage around the keys may not change what is read.
        const ServerSettings s = ServerSettings::read(IniFile(path));
        QCOMPARE(s.servername, QStringLiteral("總部主機,5433"));
        QCOMPARE(s.database, QStringLiteral("kestrova"));
        QCOMPARE(s.userid, QStringLiteral("快遞"));
        QCOMPARE(s.timeout, 9);
        QCOMPARE(s.iswww, false);
        // Takes the settings one step further: the password is unscrambled here, and "總部主機,5433"
        // is split into host and port.
        const ConnectionSpec spec = connection_spec(s, s.servername);
        QCOMPARE(spec.password, QStringLiteral("功能"));
        QCOMPARE(spec.host, QStringLiteral("總部主機"));
        QCOMPARE(spec.port, 5433);
    }

    void read_a_settings_file_without_the_keys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrova.ini"));
        // The keys are there but under another section. A reader that ignored section names would
        // return "elsewhere" and 30 in place of an empty name and 7.
        QVERIFY(write_file(path, "[OTHER]\nSERVERNAME=elsewhere\ntimeout=30\n"));
        const ServerSettings s = ServerSettings::read(IniFile(path));
        QCOMPARE(s.servername, QString());
        QCOMPARE(s.timeout, 7);
        // A file that does not exist gives the same defaults as one without the section, so a
        // caller can read first and test for an empty server name afterwards.
        const ServerSettings missing = ServerSettings::read(IniFile(dir.filePath(QStringLiteral("none.ini"))));
        QCOMPARE(missing.servername, QString());
        QCOMPARE(missing.timeout, 7);
    }

    void connection_spec_password_data()
    {
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty: no password") << QString() << QString();
        // The scrambled text is made while the table is built. It fits the test later because
        // cleanup() puts the program's key back after each test, so both moments see the same key.
        QTest::newRow("scrambled") << scramble_ini_password(QStringLiteral("s3cret!")) << QStringLiteral("s3cret!");
        QTest::newRow("scrambled Chinese") << scramble_ini_password(QStringLiteral("密碼")) << QStringLiteral("密碼");
    }

    void connection_spec_password()
    {
        QFETCH(QString, passwd);
        QFETCH(QString, password);
        ServerSettings s;
        // A marker that must not appear in the result: the host and port have to come from the
        // second argument of connection_spec, not from this field.
        s.servername = QStringLiteral("ignored");
        s.database = QStringLiteral(" kestrova ");
        s.userid = QStringLiteral(" station ");
        s.passwd = passwd;
        s.timeout = 12;
        // The server name comes from the caller (the resolved address).
        const ConnectionSpec spec = connection_spec(s, QStringLiteral("10.1.2.3:6000"));
        QCOMPARE(spec.password, password);
        QCOMPARE(spec.host, QStringLiteral("10.1.2.3"));
        QCOMPARE(spec.port, 6000);
        QCOMPARE(spec.database, QStringLiteral("kestrova"));
        QCOMPARE(spec.user, QStringLiteral("station"));
        QCOMPARE(spec.connect_timeout, 12);
    }

    void parse_server_name_data()
    {
        QTest::addColumn<QString>("servername");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // A name without a port gets 5432, the standard port of PostgreSQL. Both "," and ":" may
        // separate a port from the host.
        QTest::newRow("host") << QStringLiteral("db.example.com") << true << QStringLiteral("db.example.com") << 5432;
        QTest::newRow("host,port") << QStringLiteral("db,5433") << true << QStringLiteral("db") << 5433;
        QTest::newRow("host:port") << QStringLiteral("10.0.0.5:5434") << true << QStringLiteral("10.0.0.5") << 5434;
        QTest::newRow("blanks everywhere") << QStringLiteral(" db , 5433 ") << true << QStringLiteral("db") << 5433;
        // A name that begins with a slash is a folder for a local socket. It is kept whole, and it
        // can carry a port just like a host name.
        QTest::newRow("socket folder") << QStringLiteral("/run/socket") << true << QStringLiteral("/run/socket") << 5432;
        QTest::newRow("socket folder,port") << QStringLiteral("/run/socket,5433") << true << QStringLiteral("/run/socket")
                                            << 5433;
        QTest::newRow("highest port") << QStringLiteral("db,65535") << true << QStringLiteral("db") << 65535;
        QTest::newRow("port not a number") << QStringLiteral("db,abc") << false << QString() << 0;
        QTest::newRow("port zero") << QStringLiteral("db,0") << false << QString() << 0;
        QTest::newRow("port too high") << QStringLiteral("db:65536") << false << QString() << 0;
        // A separator announces a port, so nothing after it is an error and not a request for
        // 5432.
        QTest::newRow("empty port") << QStringLiteral("db,") << false << QString() << 0;
        QTest::newRow("port without a host") << QStringLiteral(",5433") << false << QString() << 0;
        QTest::newRow("port without a host, colon") << QStringLiteral(":5433") << false << QString() << 0;
        QTest::newRow("empty") << QString() << false << QString() << 0;
        QTest::newRow("blanks") << QStringLiteral("   ") << false << QString() << 0;
    }

    void parse_server_name()
    {
        QFETCH(QString, servername);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ServerAddress address = ::parse_server_name(servername);
        QCOMPARE(address.valid, valid);
        // For a refused name only the valid flag is checked. The host and port in those rows are
        // fillers and promise nothing about the result.
        if (valid) {
            QCOMPARE(address.host, host);
            QCOMPARE(address.port, port);
        }
    }

    void connect_options_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("connect_timeout");
        QTest::addColumn<bool>("keepalives");
        QTest::newRow("tcp, 7 s") << QStringLiteral("10.0.0.5") << 7 << 7 << true;
        QTest::newRow("tcp by name, 30 s") << QStringLiteral("db.example.com") << 30 << 30 << true;
        // 2 seconds is the smallest limit passed on, so 0 and 1 both become 2, for a socket as
        // well as for TCP.
        QTest::newRow("tcp, 1 s is raised to 2") << QStringLiteral("127.0.0.1") << 1 << 2 << true;
        QTest::newRow("tcp, 0 is raised to 2") << QStringLiteral("127.0.0.1") << 0 << 2 << true;
        QTest::newRow("socket, 7 s") << QStringLiteral("/run/postgresql") << 7 << 7 << false;
        QTest::newRow("socket, 1 s") << QStringLiteral("/run/postgresql") << 1 << 2 << false;
    }

    void connect_options()
    {
        QFETCH(QString, host);
        QFETCH(int, timeout);
        QFETCH(int, connect_timeout);
        QFETCH(bool, keepalives);
        ConnectionSpec spec;
        spec.host = host;
        spec.connect_timeout = timeout;
        // The driver separates its options with ";", so the test splits there and compares whole
        // options. A search in the joined text would also find "connect_timeout=7" inside
        // "connect_timeout=70".
        const QStringList options = spec.connect_options().split(QLatin1Char(';'));
        QVERIFY2(options.contains(QStringLiteral("connect_timeout=%1").arg(connect_timeout)),
                 qPrintable(options.join(QLatin1Char(';'))));
        QCOMPARE(options.contains(QStringLiteral("keepalives=1")), keepalives);
        // The test above looks for one exact option. This one goes by prefix and so also covers
        // options such as keepalives_idle: a socket connection must have none of them, a TCP
        // connection at least one.
        bool any_tcp_option = false;
        for (const QString& o : options)
            any_tcp_option |= o.startsWith(QLatin1String("keepalives")) || o.startsWith(QLatin1String("tcp_user_timeout"));
        QCOMPARE(any_tcp_option, keepalives);
    }

    // The TLS settings reach libpq as one quoted value each: a quote or a
    // blank in a path cannot add an option of its own, and a ";" (which the
    // driver reads as a separator) is refused.
    void tls_options_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("expected");  // empty: refused
        // An empty sslmode is not left out but written as 'prefer', whereas an empty root path
        // adds no sslrootcert at all.
        QTest::newRow("unset is prefer") << QStringLiteral("10.0.0.5") << QString() << QString()
                                         << QStringList{QStringLiteral("sslmode='prefer'")};
        QTest::newRow("verify-full with a root")
            << QStringLiteral("db.example.com") << QStringLiteral("verify-full") << QStringLiteral("/etc/kv/root.crt")
            << QStringList{QStringLiteral("sslmode='verify-full'"), QStringLiteral("sslrootcert='/etc/kv/root.crt'")};
        // Inside the single quotes, a quote becomes \' and a backslash becomes \\, while the blank
        // stays as it is. So it's\x.crt is written as it\'s\\x.crt.
        QTest::newRow("quote, blank and backslash in the path")
            << QStringLiteral("10.0.0.5") << QStringLiteral("require") << QStringLiteral("/a b/it's\\x.crt")
            << QStringList{QStringLiteral("sslmode='require'"), QStringLiteral("sslrootcert='/a b/it\\'s\\\\x.crt'")};
        // Without the quotes libpq would read two settings here. Quoted, the whole text is the
        // value of one sslmode, which is why a single part is expected.
        QTest::newRow("a value that would add an option")
            << QStringLiteral("10.0.0.5") << QStringLiteral("disable sslmode=allow") << QString()
            << QStringList{QStringLiteral("sslmode='disable sslmode=allow'")};
        QTest::newRow("semicolon refused") << QStringLiteral("10.0.0.5") << QStringLiteral("require")
                                           << QStringLiteral("/x;host=evil") << QStringList();
        QTest::newRow("socket: no TLS options") << QStringLiteral("/run/postgresql") << QStringLiteral("verify-full")
                                                << QStringLiteral("/etc/kv/root.crt") << QStringList();
    }

    void tls_options()
    {
        QFETCH(QString, host);
        QFETCH(QString, sslmode);
        QFETCH(QString, root);
        QFETCH(QStringList, expected);
        ServerSettings settings;
        settings.sslmode = sslmode;
        settings.sslrootcert = root;
        const ConnectionSpec spec = connection_spec(settings, host);
        QString problem;
        const QString options = spec.connect_options(&problem);
        const QStringList parts = options.split(QLatin1Char(';'));
        // Collects the options that start with "ssl", in their order, so that the comparison at
        // the end also notices an extra one.
        QStringList tls;
        for (const QString& p : parts) {
            if (p.startsWith(QLatin1String("ssl")))
                tls.append(p);
        }
        // An empty expected list has two meanings, and the kind of address decides which. For TCP
        // the settings were refused: no options at all, and a reason that names the semicolon. For
        // a socket there is merely no TLS option, and the checks below still apply.
        if (expected.isEmpty() && !spec.is_socket()) {
            QVERIFY(options.isEmpty());
            QVERIFY(problem.contains(QStringLiteral("分號")));
            return;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(tls, expected);
    }

    // ------------------------------------------------- procedures and values

    void normalise_procedure_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalised");
        // The name is brought to one form: blanks around it, the group number after ";" and a
        // leading "dbo." go, and the rest becomes lower-case. "  dbo.st_kestrova_ok20060112 ;1"
        // passes through all of this and ends as st_kestrova_ok20060112.
        QTest::newRow("group number") << QStringLiteral("st_kestrova_getuser20060414;1")
                                      << QStringLiteral("st_kestrova_getuser20060414");
        QTest::newRow("owner prefix") << QStringLiteral("dbo.st_kestrova_send;1") << QStringLiteral("st_kestrova_send");
        QTest::newRow("capitals") << QStringLiteral("st_kestrova_savecC20060301;1")
                                  << QStringLiteral("st_kestrova_savecc20060301");
        QTest::newRow("owner prefix in capitals") << QStringLiteral("DBO.St_Auditing20050909")
                                                  << QStringLiteral("st_auditing20050909");
        QTest::newRow("two blanks before the group") << QStringLiteral("st_kestrova_ok20060112  ;1")
                                                     << QStringLiteral("st_kestrova_ok20060112");
        QTest::newRow("ends in a blank") << QStringLiteral("st_kestrova_ok20060112 ")
                                         << QStringLiteral("st_kestrova_ok20060112");
        QTest::newRow("blanks before the owner") << QStringLiteral("  dbo.st_kestrova_ok20060112 ;1")
                                                 << QStringLiteral("st_kestrova_ok20060112");
        QTest::newRow("already plain") << QStringLiteral("st_kestrova_ok") << QStringLiteral("st_kestrova_ok");
        // The owner is removed only at the start of the name, so "dbo." further inside is left
        // alone.
        QTest::newRow("dbo inside the name stays") << QStringLiteral("st_dbo.x") << QStringLiteral("st_dbo.x");
    }

    void normalise_procedure_name()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalised);
        QCOMPARE(::normalise_procedure_name(name), normalised);
    }

    void index_of_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("with @") << QStringLiteral("@userid") << 1;
        QTest::newRow("without @") << QStringLiteral("userid") << 1;
        QTest::newRow("capitals") << QStringLiteral("@USERID") << 1;
        QTest::newRow("mixed case without @") << QStringLiteral("UserId") << 1;
        // Index 0 is the return value made by sig::ret(). Case does not matter for it either, just
        // as for the ordinary parameters.
        QTest::newRow("return value spelled otherwise") << QStringLiteral("@Return_Value") << 0;
        QTest::newRow("name ending in a blank") << QStringLiteral("@network ") << 2;
        QTest::newRow("last") << QStringLiteral("@n1") << 4;
        QTest::newRow("a prefix only") << QStringLiteral("@c") << -1;
        QTest::newRow("unknown") << QStringLiteral("@passwd") << -1;
        // At most one @ may be missing or present. A second one belongs to the name, and no
        // parameter is called that.
        QTest::newRow("two @") << QStringLiteral("@@userid") << -1;
        QTest::newRow("only @") << QStringLiteral("@") << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void index_of()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        // The order gives the expected indexes: the return value is 0, "@userid" 1 and "@network "
        // 2. The spare parameters added below follow, with "@n1" as the last at 4. The blank at
        // the end of "@network " is deliberate, as the table looks for that spelling too.
        ProcSignature s{QStringLiteral("st_x"),
                        {sig::ret(), sig::text(QStringLiteral("@userid"), 30), sig::text(QStringLiteral("@network "), 20)},
                        0};
        s.params += sig::spares(1, 1);
        QCOMPARE(s.index_of(name), index);
    }

    void value_to_sql_text_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");  // invalid: NULL

        // An untyped variant. In the value column it means that no value was given; in the
        // expected column it means that NULL is the right result.
        const QVariant null;
        const auto text = int(ParamType::Text);
        const auto integer = int(ParamType::Integer);
        const auto boolean = int(ParamType::Boolean);
        const auto datetime = int(ParamType::DateTime);
        const auto decimal = int(ParamType::Decimal);
        const auto float8 = int(ParamType::Float);

        // The size counts characters, and longer text is cut without an error: eight letters with
        // size 5 give the first five.
        QTest::newRow("text cut to its size") << text << 5 << QVariant(QStringLiteral("abcdefgh")) << true
                                              << QVariant(QStringLiteral("abcde"));
        QTest::newRow("text of its size") << text << 5 << QVariant(QStringLiteral("abcde")) << true
                                          << QVariant(QStringLiteral("abcde"));
        QTest::newRow("Chinese text cut by characters") << text << 3 << QVariant(QStringLiteral("快遞服務")) << true
                                                        << QVariant(QStringLiteral("快遞服"));
        // The emoji takes two UTF-16 units, so the result has two characters but three QChars.
        // Cutting at two QChars would leave half of the pair behind.
        QTest::newRow("a cut never splits a character")
            << text << 2 << QVariant(QStringLiteral("a\U0001F600b")) << true << QVariant(QStringLiteral("a\U0001F600"));
        // The server counts characters: a name of its full size with a
        // character beyond the basic plane keeps its last character.
        QTest::newRow("characters beyond the basic plane count once")
            << text << 3 << QVariant(QStringLiteral("\U00020000甲乙丙")) << true
            << QVariant(QStringLiteral("\U00020000甲乙"));
        QTest::newRow("text without a size") << text << 0 << QVariant(QString(300, QLatin1Char('x'))) << true
                                             << QVariant(QString(300, QLatin1Char('x')));
        // The difference between empty and NULL has to reach the server, so an empty string comes
        // back as a text of length 0 that is not null.
        QTest::newRow("empty text is not null") << text << 5 << QVariant(QStringLiteral("")) << true
                                                << QVariant(QStringLiteral(""));
        QTest::newRow("text null") << text << 5 << null << true << null;
        QTest::newRow("text null of a type") << text << 5 << typed_null(QMetaType::fromType<QString>()) << true << null;
        QTest::newRow("text from an integer") << text << 5 << QVariant(42) << true << QVariant(QStringLiteral("42"));
        // Decimal(150, 2) is 1.50. As text it loses the closing zero, while for a Decimal
        // parameter the text "12.50" below keeps its own.
        QTest::newRow("text from a decimal") << text << 10 << QVariant::fromValue(Decimal(150, 2)) << true
                                             << QVariant(QStringLiteral("1.5"));

        QTest::newRow("integer") << integer << 0 << QVariant(42) << true << QVariant(QStringLiteral("42"));
        QTest::newRow("integer from text") << integer << 0 << QVariant(QStringLiteral(" -17 ")) << true
                                           << QVariant(QStringLiteral("-17"));
        // 5000000000 is above 2147483647, the highest 32-bit value, so the number must not pass
        // through an int on its way.
        QTest::newRow("integer, 64-bit") << integer << 0 << QVariant(qlonglong(5000000000)) << true
                                         << QVariant(QStringLiteral("5000000000"));
        QTest::newRow("integer from bad text") << integer << 0 << QVariant(QStringLiteral("12a")) << false << null;
        QTest::newRow("integer null") << integer << 0 << typed_null(QMetaType::fromType<int>()) << true << null;

        QTest::newRow("Boolean true") << boolean << 0 << QVariant(true) << true << QVariant(QStringLiteral("true"));
        QTest::newRow("Boolean false") << boolean << 0 << QVariant(false) << true << QVariant(QStringLiteral("false"));
        // Anything but zero counts as true, and -1 is a common spelling of true in older
        // databases.
        QTest::newRow("Boolean from -1") << boolean << 0 << QVariant(-1) << true << QVariant(QStringLiteral("true"));
        QTest::newRow("Boolean from 0") << boolean << 0 << QVariant(0) << true << QVariant(QStringLiteral("false"));
        QTest::newRow("Boolean null") << boolean << 0 << null << true << null;

        QTest::newRow("date-time")
            << datetime << 0 << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6, 789))) << true
            << QVariant(QStringLiteral("2024-02-29 13:45:06.789"));
        // The server keeps the station's local time (Asia/Taipei here).
        QTest::newRow("date-time in UTC")
            << datetime << 0 << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)) << true
            << QVariant(QStringLiteral("2024-01-01 08:00:00.000"));
        QTest::newRow("date") << datetime << 0 << QVariant(QDate(2024, 1, 2)) << true
                              << QVariant(QStringLiteral("2024-01-02 00:00:00.000"));
        // Day numbers count from 1899-12-30. Day 45000 is 2023-03-15, and the fraction .5 is half
        // of 24 hours, so noon.
        QTest::newRow("day number") << datetime << 0 << QVariant(45000.5) << true
                                    << QVariant(QStringLiteral("2023-03-15 12:00:00.000"));
        QTest::newRow("day number zero") << datetime << 0 << QVariant(0.0) << true
                                         << QVariant(QStringLiteral("1899-12-30 00:00:00.000"));
        // 1/86400 of a day is one second. The sum has no exact double, so the time must be rounded
        // to the millisecond; cutting it off could give 00:00:00.999.
        QTest::newRow("day number with seconds") << datetime << 0 << QVariant(45000.0 + 1.0 / 86400.0) << true
                                                 << QVariant(QStringLiteral("2023-03-15 00:00:01.000"));
        // Before the zero day the fraction still counts forward from midnight.
        QTest::newRow("negative day number") << datetime << 0 << QVariant(-1.25) << true
                                             << QVariant(QStringLiteral("1899-12-29 06:00:00.000"));
        // The whole part is 0, so the day is the zero day itself and the time is noon. -0.5 and
        // 0.5 therefore mean the same moment.
        QTest::newRow("negative day number, half") << datetime << 0 << QVariant(-0.5) << true
                                                   << QVariant(QStringLiteral("1899-12-30 12:00:00.000"));
        QTest::newRow("last day number of the calendar") << datetime << 0 << QVariant(2958465.5) << true
                                                         << QVariant(QStringLiteral("9999-12-31 12:00:00.000"));
        // 2958465 is 9999-12-31, so this is the first number past the end. It is refused as a
        // whole and not moved to the last valid day.
        QTest::newRow("day number past the year 9999") << datetime << 0 << QVariant(2958466.0) << false << null;
        QTest::newRow("huge day number") << datetime << 0 << QVariant(-1e300) << false << null;
        // Not-a-number makes every comparison with a limit false. A check that looks only for
        // values below or above the range would let it through, so it needs a row of its own.
        QTest::newRow("day number not a number")
            << datetime << 0 << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << null;
        QTest::newRow("day number infinite")
            << datetime << 0 << QVariant(std::numeric_limits<double>::infinity()) << false << null;
        // A date value without a valid date gives the zero date, not NULL. Only a null variant
        // becomes NULL, as the row "date-time null" shows.
        QTest::newRow("invalid date-time is the zero date") << datetime << 0 << QVariant(QDateTime()) << true
                                                            << QVariant(QStringLiteral("1899-12-30 00:00:00.000"));
        QTest::newRow("invalid date is the zero date") << datetime << 0 << QVariant(QDate()) << true
                                                       << QVariant(QStringLiteral("1899-12-30 00:00:00.000"));
        QTest::newRow("ISO text") << datetime << 0 << QVariant(QStringLiteral("2024-05-06T07:08:09")) << true
                                  << QVariant(QStringLiteral("2024-05-06 07:08:09.000"));
        QTest::newRow("empty text is the zero date") << datetime << 0 << QVariant(QStringLiteral("")) << true
                                                     << QVariant(QStringLiteral("1899-12-30 00:00:00.000"));
        // Text that is neither empty nor a date is an error. Replacing it with the zero date would
        // hide a wrong entry from the user.
        QTest::newRow("bad text") << datetime << 0 << QVariant(QStringLiteral("yesterday")) << false << null;
        QTest::newRow("date-time null") << datetime << 0 << null << true << null;

        QTest::newRow("decimal text keeps its scale") << decimal << 0 << QVariant(QStringLiteral("12.50")) << true
                                                      << QVariant(QStringLiteral("12.50"));
        QTest::newRow("decimal value") << decimal << 0 << QVariant::fromValue(Decimal(-1234, 2)) << true
                                       << QVariant(QStringLiteral("-12.34"));
        QTest::newRow("decimal from an integer") << decimal << 0 << QVariant(7) << true << QVariant(QStringLiteral("7"));
        // 0.1 has no exact double, so the text must be the short form and not the long run of
        // digits stored behind it.
        QTest::newRow("decimal from a double") << decimal << 0 << QVariant(0.1) << true << QVariant(QStringLiteral("0.1"));
        QTest::newRow("decimal from bad text") << decimal << 0 << QVariant(QStringLiteral("1.2.3")) << false << null;
        QTest::newRow("decimal null") << decimal << 0 << null << true << null;

        QTest::newRow("float") << float8 << 0 << QVariant(1.5) << true << QVariant(QStringLiteral("1.5"));
        QTest::newRow("float from text") << float8 << 0 << QVariant(QStringLiteral("2.25")) << true
                                         << QVariant(QStringLiteral("2.25"));
        QTest::newRow("float from bad text") << float8 << 0 << QVariant(QStringLiteral("abc")) << false << null;
    }

    void value_to_sql_text()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        ProcParam param;
        // The caller's parameter is rebuilt from the columns: the type travels as an int and is
        // cast back here, and the size matters only to text.
        param.name = QStringLiteral("@p");
        param.type = ParamType(type);
        param.size = size;
        QVariant out;
        QString problem;
        QCOMPARE(::value_to_sql_text(param, value, &out, &problem), ok);
        if (!ok) {
            // The caller names the value in its message.
            QVERIFY(!problem.isEmpty() || value.toString().isEmpty());
            return;
        }
        // For NULL the string form says nothing, so the null state itself is asked. Below, the
        // opposite is asked first, because comparing strings alone cannot tell NULL from an empty
        // text.
        if (!expected.isValid()) {
            QVERIFY2(out.isNull(), qPrintable(out.toString()));
            return;
        }
        QVERIFY(!out.isNull());
        QCOMPARE(out.toString(), expected.toString());
    }

    // A float goes as text that reads back as exactly the same number.
    void float_text_reads_back_exactly()
    {
        ProcParam param{QStringLiteral("@f"), ParamType::Float};
        // The values need many digits (0.1, a third, a long fraction) or lie near the ends of the
        // range of a double, where a text of fixed length or without an exponent would lose the
        // number.
        for (double d : {0.1, 1.0 / 3.0, -2.5e-300, 123456789.123456789, 1e308}) {
            QVariant out;
            QString problem;
            QVERIFY(::value_to_sql_text(param, d, &out, &problem));
            QCOMPARE(out.toString().toDouble(), d);
        }
    }

    // ------------------------------------------------- server data module

    void data_module_components_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("procedure");
        for (const ComponentProc& c : called_components)
            QTest::newRow(c.component) << QString::fromLatin1(c.component) << QString::fromLatin1(c.procedure);
    }

    void data_module_components()
    {
        QFETCH(QString, component);
        QFETCH(QString, procedure);
        // The module is built without a server: the names and signatures checked below are there
        // before any connection is made.
        TDataModule1 module;
        DataClass* proc = module.component(component);
        QVERIFY2(proc, qPrintable(component));
        // The procedure's own spelling with its group number.
        QCOMPARE(proc->procedure(), procedure + QStringLiteral(";1"));
        QCOMPARE(proc->signature()->function, procedure.toLower());
        // The return value has to be the first parameter, at the index 0 that the index_of test
        // also expects of it.
        QCOMPARE(proc->signature()->params.first().direction, ParamDirection::ReturnValue);
    }

    void data_module_has_no_other_components()
    {
        TDataModule1 module;
        const QList<std::pair<QString, DataClass*>> all = module.components();
        // The count ties the module to the table above: a component added to the module needs a
        // row in called_components, or this line fails.
        QCOMPARE(all.size(), int(std::size(called_components)));
        QSet<QString> names;
        for (const auto& [name, proc] : all)
            names.insert(name);
        // A set drops duplicates, so equal sizes prove that each name occurs once.
        QCOMPARE(names.size(), all.size());
        for (const ComponentProc& c : uncalled_components) {
            QVERIFY2(!module.component(QString::fromLatin1(c.component)), c.component);
            for (const auto& [name, proc] : all) {
                // The name is compared without regard to case, since the lookup by component() is
                // case-sensitive and would miss another spelling. The procedure is compared too,
                // so the same call under a new component name is found as well.
                QVERIFY2(name.compare(QLatin1String(c.component), Qt::CaseInsensitive) != 0, c.component);
                QVERIFY2(proc->signature()->function != QString::fromLatin1(c.procedure).toLower(), c.procedure);
            }
        }
        // The real component is spelled ADOStored_getuser, so this proves that the lookup does not
        // fold case.
        QVERIFY(!module.component(QStringLiteral("adostored_getuser")));
    }

    void data_module_takes_the_current_directory_as_app_dir()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // The current folder must change before the module is built, because the constructor is
        // what takes it as the application folder.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            TDataModule1 module;
            // Canonical paths are compared, as the folder for temporary files may be reached
            // through a symbolic link. The next line excludes the folder of the test binary, which
            // would be the usual source of such a path.
            QCOMPARE(QFileInfo(app_dir()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
            QVERIFY(app_dir() != QCoreApplication::applicationDirPath());
            QCOMPARE(TDataModule1::instance(), &module);
        }
        // By now the module has gone with its block, so instance() must be null again. Leaving the
        // temporary folder also matters for later tests, since it is deleted when this one
        // returns.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(TDataModule1::instance(), nullptr);
    }

    void key_is_free_without_a_server_data()
    {
        QTest::addColumn<QString>("servername");
        QTest::newRow("never configured") << QString();
        // Nothing listens on port 1: the connection is refused at once.
        QTest::newRow("server unreachable") << QStringLiteral("127.0.0.1,1");
    }

    void key_is_free_without_a_server()
    {
        QFETCH(QString, servername);
        TDataModule1 module;
        // An empty name leaves the connection unconfigured. Otherwise the settings are complete
        // but lead to a closed port, so the lookup fails at connecting and not earlier.
        if (!servername.isEmpty()) {
            ServerSettings s;
            s.database = QStringLiteral("kestrova");
            s.userid = QStringLiteral("nobody");
            s.timeout = 2;
            module.ADOConnection.configure(connection_spec(s, servername));
        }
        // Without a link nothing can be looked up, and the answer is "free" and not an error. The
        // caller may therefore not take true as proof that the server was asked.
        QVERIFY(module.key_is_free(QStringLiteral("currency"), QStringLiteral("code"), QStringLiteral("NTD")));
        QVERIFY(module.key_is_free(QStringLiteral("currency"), QStringLiteral("code"), QStringLiteral("%")));
    }

    // --------------------------------------------------------- worker threads

    void worker_reports_in_order_and_waits_for_the_window()
    {
        Window window;
        const qintptr big = qintptr(0x100000001LL);
        // The worker is declared after the window, so it is destroyed and joined first and cannot
        // report to a window that has gone. The script mixes plain reports with two questions, to
        // show that nothing overtakes a question.
        ScriptWorker worker(&window, {{11, 1, false}, {12, 7, false}, {3, big, true}, {13, -5, false}, {4, 1, true}});
        QList<bool> waiting_when_asked;
        window.handler = [&](const Message& m) {
            if (m.wparam == 3 || m.wparam == 4) {
                // The worker must already count as waiting when its question is delivered. If it
                // did not, a resume() from inside this handler would come too early and be
                // forgotten, and the thread would wait for good.
                waiting_when_asked << worker.is_waiting();
                worker.resume();
            }
        };
        worker.start();
        QTRY_COMPARE(window.codes(), (QList<int>{11, 12, 3, 13, 4, 1}));
        QVERIFY(worker.wait(10000));
        QCOMPARE(waiting_when_asked, (QList<bool>{true, true}));
        QCOMPARE(worker.wait_results(), (QList<bool>{true, true}));
        // The values in the order of the codes. The last 1 belongs to the closing report, which is
        // not part of the script.
        const QList<qintptr> lparams = {1, 7, big, -5, 1, 1};
        for (int i = 0; i < window.messages.size(); ++i) {
            QCOMPARE(window.messages.at(i).number, ScriptWorker::message_number);
            QCOMPARE(window.messages.at(i).lparam, lparams.at(i));
        }
        QVERIFY(!worker.is_waiting());
        QVERIFY(!worker.stop_requested());
    }

    void worker_resume_before_the_wait_is_forgotten()
    {
        Window window;
        QSemaphore gate;
        ScriptWorker worker(&window, {{11, 1, false}, {3, 1, true}}, &gate);
        worker.start();
        // Once code 11 has arrived, the next thing the thread can do is stop at the gate. From
        // here on it is known not to have asked yet.
        QTRY_COMPARE(window.codes(), QList<int>{11});
        // The thread is not waiting yet: this resume must not count.
        QVERIFY(!worker.is_waiting());
        worker.resume();
        gate.release();
        QTRY_COMPARE(window.codes(), (QList<int>{11, 3}));
        QVERIFY(worker.is_waiting());
        // The thread must still be running 300 ms later. An early resume that had been remembered
        // would have let it through the question and on to its end.
        QVERIFY(!worker.wait(300));
        QVERIFY(worker.is_waiting());
        QCOMPARE(worker.wait_results(), QList<bool>());
        // Only this resume, given while the thread waits, answers the question, so the list holds
        // one true and not two.
        worker.resume();
        QVERIFY(worker.wait(10000));
        QCOMPARE(worker.wait_results(), QList<bool>{true});
        QTRY_COMPARE(window.codes(), (QList<int>{11, 3, 1}));
    }

    void worker_terminate_ends_a_waiting_thread()
    {
        Window window;
        ScriptWorker worker(&window, {{3, 1, true}, {13, 1, false}});
        window.handler = [&](const Message& m) {
            if (m.wparam == 3)
                worker.terminate_worker();
        };
        worker.start();
        // Events have to run here, because the termination is given by the handler when the
        // question is delivered. A plain worker.wait() would block this thread, and the question
        // would never arrive.
        QVERIFY(QTest::qWaitFor([&] { return worker.isFinished(); }, 30000));
        QCOMPARE(worker.wait_results(), QList<bool>{false});
        QVERIFY(worker.stop_requested());
        QVERIFY(!worker.is_waiting());
        // Delivers whatever is still queued before the list is checked, so that a missing code 13
        // means it was not sent and not merely that it had not arrived.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.codes(), QList<int>{3});
    }

    // A thread told to stop before it asks does not ask at all.
    void worker_terminated_before_the_wait_does_not_ask()
    {
        Window window;
        QSemaphore gate;
        ScriptWorker worker(&window, {{11, 1, false}, {3, 1, true}}, &gate);
        worker.start();
        QTRY_COMPARE(window.codes(), QList<int>{11});
        // The stop comes while the thread stands at the gate. The semaphore knows nothing of the
        // request, so the gate must still be opened afterwards for the thread to reach its
        // question and find the stop there.
        worker.terminate_worker();
        gate.release();
        QVERIFY(worker.wait(10000));
        QCOMPARE(worker.wait_results(), QList<bool>{false});
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.codes(), QList<int>{11});
    }

    void worker_release_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("never started") << QStringLiteral("new");
        QTest::newRow("finished") << QStringLiteral("finished");
        QTest::newRow("running") << QStringLiteral("running");
        QTest::newRow("running, window deleted at once") << QStringLiteral("window gone");
        QTest::newRow("running, owned by a window that closes") << QStringLiteral("owned");
    }

    void worker_release()
    {
        QFETCH(QString, state);
        // On the heap, because the rows delete the window at different moments, in one case while
        // its worker still runs.
        auto* window = new OwningWindow;
        QPointer<OwningWindow> window_guard(window);

        // Covers the two states in which no thread runs. An empty script makes the worker report
        // once and end, and the worker is not touched after release(), which takes it over.
        if (state == QLatin1String("new") || state == QLatin1String("finished")) {
            auto* worker = new ScriptWorker(window, {});
            QPointer<WorkerThread> guard(worker);
            if (state == QLatin1String("finished")) {
                worker->start();
                QVERIFY(worker->wait(10000));
            }
            WorkerThread::release(worker);
            // Nothing runs: it goes at once.
            QVERIFY(guard.isNull());
            delete window;
            return;
        }

        auto* worker = new LoopWorker(window);
        QPointer<WorkerThread> guard(worker);
        worker->start();
        // Three received reports prove that the thread is inside its loop, so the release really
        // meets a running worker.
        QTRY_VERIFY(window->messages.size() >= 3);

        if (state == QLatin1String("owned")) {
            window->worker.reset(worker);
            delete window;
            // The worker goes some time after its window, when the thread has ended. The macro
            // lets events run while it waits, which a deletion posted to this thread needs.
            QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
            return;
        }
        // Returns without waiting for the thread. The object is still there on the next line
        // because the worker sleeps 50 ms between the stop request and its last report.
        WorkerThread::release(worker);
        // Still running: it is deleted only once it has ended.
        QVERIFY(!guard.isNull());
        if (state == QLatin1String("window gone")) {
            // The worker outlives its window here, and its report of 99 is still to come. It must
            // end without touching the deleted object.
            delete window;
            QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
            return;
        }
        // What was posted before the release may still arrive; nothing after.
        QCoreApplication::sendPostedEvents(window);
        // Counted after the queue has been emptied, so reports posted before the release are
        // already included. Any growth after the thread has ended would be a report that got
        // through in spite of the release.
        const qsizetype seen = window->messages.size();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QCoreApplication::sendPostedEvents(window);
        QCOMPARE(window->messages.size(), seen);
        QVERIFY(!window->codes().contains(99));
        delete window;
    }

    void worker_stop_all_joins_every_worker()
    {
        Window window;
        std::vector<std::unique_ptr<ScriptWorker>> waiting;
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_unique<ScriptWorker>(&window, QList<Step>{{3, i, true}, {13, i, false}}));
            waiting.back()->start();
        }
        auto looping = std::make_unique<LoopWorker>(&window);
        looping->start();
        // stop_all should meet these threads in the middle of a question, so the test first waits
        // until each one is blocked. The looping worker is the other case, a thread that is busy.
        for (const auto& w : waiting)
            QTRY_VERIFY(w->is_waiting());

        // Stops and joins the workers but does not delete them: the unique pointers still own them
        // and are read below.
        WorkerThread::stop_all(10000);
        for (const auto& w : waiting) {
            QVERIFY(w->isFinished());
            QCOMPARE(w->wait_results(), QList<bool>{false});
        }
        QVERIFY(looping->isFinished());
        // Stopped workers no longer report.
        QCoreApplication::sendPostedEvents(&window);
        QVERIFY(!window.codes().contains(13));
        QVERIFY(!window.codes().contains(99));
    }

    // ------------------------------------------------------- single instance

    void single_instance_within_one_process()
    {
        RuntimeDir runtime;
        // Held by pointer so that the test can end the first copy in the middle and see what
        // happens to its lock.
        auto first = std::make_unique<SingleInstance>();
        // The result answers the question whether another copy is running, so false is the good
        // case for a program that starts.
        QCOMPARE(first->single_instance(QStringLiteral("{52991952-47C3-4B25-A936-9FD9EO5B53ZZ}")), false);
        QVERIFY(first->holds_lock());
        QCOMPARE(QFileInfo(first->lock_path()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
        {
            SingleInstance second;
            QCOMPARE(second.single_instance(QStringLiteral("{52991952-47C3-4B25-A936-9FD9EO5B53ZZ}")), true);
            QVERIFY(!second.holds_lock());
        }
        // The refused copy leaves the first one's lock alone.
        QVERIFY(first->holds_lock());
        QVERIFY(QFile::exists(first->lock_path()));
        {
            SingleInstance other;
            QCOMPARE(other.single_instance(QStringLiteral("another program")), false);
            // A name is a file name in the runtime folder, never a path.
            SingleInstance slashes;
            QCOMPARE(slashes.single_instance(QStringLiteral("../../a/b")), false);
            QCOMPARE(QFileInfo(slashes.lock_path()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
        }
        // The path has to be saved first, as the object that knows it is destroyed on the next
        // line. Destroying it must remove the file, after which the same name can be taken again.
        const QString path = first->lock_path();
        first.reset();
        QVERIFY(!QFile::exists(path));
        SingleInstance again;
        QCOMPARE(again.single_instance(QStringLiteral("{52991952-47C3-4B25-A936-9FD9EO5B53ZZ}")), false);
        QVERIFY(again.holds_lock());
    }

    void single_instance_between_processes()
    {
        RuntimeDir runtime;
        const QString name = QStringLiteral("kestrova-units");
        {
            auto holder = start_instance_helper(name, QStringLiteral("hold"));
            // Waiting for this answer settles the order: the holder has the lock before this
            // process asks for it.
            QCOMPARE(helper_answer(*holder), QStringLiteral("free 1"));
            SingleInstance here;
            QCOMPARE(here.single_instance(name), true);
            auto probe = start_instance_helper(name, QStringLiteral("probe"));
            QCOMPARE(helper_answer(*probe), QStringLiteral("running 0"));
            end_helper(*probe);
            end_helper(*holder);
            // Zero means that the holder left its loop and returned by itself after its input was
            // closed.
            QCOMPARE(holder->exitCode(), 0);
        }
        // Copies started at the same moment: exactly one runs.
        std::vector<std::unique_ptr<QProcess>> copies;
        // All are started before any answer is read, so they compete for the lock. They use "hold"
        // because a winner that left at once would free the lock, and a slower copy could then be
        // first as well.
        for (int i = 0; i < 4; ++i)
            copies.push_back(start_instance_helper(name, QStringLiteral("hold")));
        QStringList answers;
        for (auto& p : copies)
            answers << helper_answer(*p);
        for (auto& p : copies)
            end_helper(*p);
        // Together with the next line this accounts for all four copies, so none failed to start
        // or gave another answer.
        QCOMPARE(answers.count(QStringLiteral("free 1")), 1);
        QCOMPARE(answers.count(QStringLiteral("running 0")), 3);
    }

    void single_instance_takes_over_the_lock_of_a_dead_copy()
    {
        RuntimeDir runtime;
        const QString name = QStringLiteral("kestrova-units");
        auto holder = start_instance_helper(name, QStringLiteral("hold"));
        QCOMPARE(helper_answer(*holder), QStringLiteral("free 1"));
        // A killed process runs no destructors, so its lock file stays. The check below makes sure
        // of that, since without the file there would be nothing to take over.
        holder->kill();
        QVERIFY(holder->waitForFinished(10000));
        // The killed copy left its lock file behind.
        const QString lock = runtime.lock_file(name);
        QVERIFY(QFile::exists(lock));

        SingleInstance here;
        QCOMPARE(here.single_instance(name), false);
        QVERIFY(here.holds_lock());
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first line of a lock file is the process number of its owner. It must now be this
        // process, which shows that the lock was written anew and not just accepted as found.
        QCOMPARE(file.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
    }

    // The first copy may run for weeks: the age of its lock does not matter.
    void single_instance_keeps_an_old_lock_of_a_running_copy()
    {
        RuntimeDir runtime;
        const QString name = QStringLiteral("kestrova-units");
        auto holder = start_instance_helper(name, QStringLiteral("hold"));
        QCOMPARE(helper_answer(*holder), QStringLiteral("free 1"));
        const QString lock = runtime.lock_file(name);
        // The same lock under another name, without the holder's file lock:
        // only its age could make it look stale.
        const QString copy_name = QStringLiteral("kestrova-units-copy");
        const QString copy = runtime.lock_file(copy_name);
        QVERIFY(QFile::copy(lock, copy));
        // One hour back, far beyond the 30 seconds checked below. Both the access and the
        // modification time are set, and the check proves that the file system took them.
        const time_t old = std::time(nullptr) - 3600;
        const utimbuf times{old, old};
        for (const QString& path : {lock, copy}) {
            QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
            QVERIFY(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) > 30);
        }

        // The holder still runs, so both locks must be respected. For the copied file, the process
        // number inside it is the sign that its owner is alive. Neither file may be removed by the
        // refused attempt.
        for (const QString& n : {name, copy_name}) {
            SingleInstance here;
            QVERIFY2(here.single_instance(n), qPrintable(n));
            QVERIFY(!here.holds_lock());
        }
        QVERIFY(QFile::exists(lock));
        QVERIFY(QFile::exists(copy));
        end_helper(*holder);
        // Ended normally: the lock is free again.
        SingleInstance after;
        QCOMPARE(after.single_instance(name), false);
    }

    // A runtime folder that cannot be written must not pass for another copy.
    void single_instance_in_an_unwritable_folder_runs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Readable by everyone, writable by nobody but root; the helper gives
        // up root first.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
        // Both variables point at the closed folder, so falling back from the runtime folder to
        // the temporary one does not help the helper either.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        auto probe = start_instance_helper(QStringLiteral("kestrova-units"), QStringLiteral("probe"),
                                           {QStringLiteral("--unprivileged")}, env);
        const QString answer = helper_answer(*probe);
        end_helper(*probe);
        // Write access comes back before the first check that can end the test, because the
        // temporary folder must be removable on every way out.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(probe->exitCode() == 0, qPrintable(QString::fromLocal8Bit(probe->readAllStandardError())));
        // It could take no lock, and says nothing else runs.
        QCOMPARE(answer, QStringLiteral("free 0"));
        // Nothing may have been left in the folder, which shows that the missing lock was indeed
        // due to the missing right to write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // ------------------------------------------------------------- shut-down

    void confirm_exit_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("may_close");
        QTest::newRow("OK") << false << int(seam::Ok) << true;
        QTest::newRow("Cancel") << false << int(seam::Cancel) << false;
        // Only OK closes the program. Any other way of leaving the box counts as a refusal.
        QTest::newRow("any other answer") << false << int(seam::Close) << false;
        // The scripted answer is Cancel and the result is still true, which is possible only if
        // the answer is not used.
        QTest::newRow("upgrade pending: no question") << true << int(seam::Cancel) << true;
    }

    void confirm_exit()
    {
        QFETCH(bool, pending);
        QFETCH(int, answer);
        QFETCH(bool, may_close);
        ScriptedSeam seam;
        seam.answer(seam::Button(answer));
        set_upgrade_pending(pending);
        QCOMPARE(::confirm_exit(nullptr), may_close);
        if (pending) {
            QCOMPARE(seam.messages().size(), 0);
            return;
        }
        QCOMPARE(seam.messages().size(), 1);
        const ShownMessage& m = seam.messages().first();
        QCOMPARE(m.text, QStringLiteral("你真的要退出繫統嗎？"));
        QCOMPARE(m.title, QStringLiteral("提示"));
        QCOMPARE(m.buttons, seam::Ok | seam::Cancel);
        // Cancel is the default, so pressing Enter by accident keeps the program open.
        QCOMPARE(m.default_button, seam::Cancel);
        QVERIFY(!upgrade_pending());
    }

    void request_upgrade_data()
    {
        QTest::addColumn<QString>("installer");  // file in the application folder, "" none
        QTest::addColumn<bool>("as_folder");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("warned");
        QTest::newRow("No") << QStringLiteral("ormx_install") << false << int(seam::No) << false << false;
        QTest::newRow("Yes without an installer") << QString() << false << int(seam::Yes) << false << true;
        QTest::newRow("Yes with the installer") << QStringLiteral("ormx_install") << false << int(seam::Yes)
                                                << true << false;
        // The installer is found whatever the case of its name, although Linux file names
        // distinguish case.
        QTest::newRow("Yes, installer in other case") << QStringLiteral("ORMX_Install") << false
                                                      << int(seam::Yes) << true << false;
        // Having the right name is not enough: a folder cannot be started, so it is treated like a
        // missing installer and the user is warned.
        QTest::newRow("Yes, a folder of that name") << QStringLiteral("ormx_install") << true << int(seam::Yes)
                                                    << false << true;
        QTest::newRow("only the Windows name") << QStringLiteral("ormx_install.exe") << false << int(seam::Yes)
                                               << false << true;
    }

    void request_upgrade()
    {
        QFETCH(QString, installer);
        QFETCH(bool, as_folder);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        // The search goes through the application folder, which this points at an empty temporary
        // one. cleanup() puts the old value back.
        set_app_dir(dir.path());
        if (!installer.isEmpty()) {
            if (as_folder)
                QVERIFY(QDir(dir.path()).mkdir(installer));
            else
                QVERIFY(make_installer(dir.path(), installer, true));
        }
        ScriptedSeam seam;
        seam.answer(seam::Button(answer));
        QCOMPARE(::request_upgrade(nullptr), result);
        // The flag and the result go together: it is set only after a Yes with an installer at
        // hand. A Yes without one must leave it off, or the program would later close without
        // asking.
        QCOMPARE(upgrade_pending(), result);

        // The question is always the first message. A warning follows only when the user agreed
        // and no installer was found, so a No gives one message even then.
        QCOMPARE(seam.messages().size(), warned ? 2 : 1);
        const ShownMessage& question = seam.messages().first();
        QCOMPARE(question.text, QStringLiteral("現在將升級軟件，繫統即將關閉，是否繼續？"));
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.buttons, seam::Yes | seam::No);
        QCOMPARE(question.default_button, seam::No);
        if (warned) {
            QCOMPARE(seam.messages().at(1).text, QStringLiteral("找不到升級程序！！！"));
            QCOMPARE(seam.messages().at(1).title, QStringLiteral("警告"));
        }
        // Once pending, closing asks nothing.
        if (result) {
            // Still one message after this call: confirm_exit relies on the flag that the upgrade
            // question has just set.
            QVERIFY(::confirm_exit(nullptr));
            QCOMPARE(seam.messages().size(), 1);
        }
    }

    void start_installer_data()
    {
        QTest::addColumn<QString>("installer");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("started");
        QTest::newRow("ormx_install") << QStringLiteral("ormx_install") << true << true;
        QTest::newRow("name in other case") << QStringLiteral("ORMX_INSTALL") << true << true;
        // No file is made in this row, so its executable column has no effect.
        QTest::newRow("missing") << QString() << true << false;
        QTest::newRow("cannot be run") << QStringLiteral("ormx_install") << false << false;
    }

    void start_installer()
    {
        QFETCH(QString, installer);
        QFETCH(bool, executable);
        QFETCH(bool, started);
        QTemporaryDir dir;
        set_app_dir(dir.path());
        if (!installer.isEmpty())
            QVERIFY(make_installer(dir.path(), installer, executable));
        // The script's own output serves as proof that it ran. The test waits below for a size
        // above zero and not for the file to exist, since the shell creates the file empty before
        // pwd writes to it.
        const QString ran = dir.filePath(QStringLiteral("installer-ran.txt"));
        QCOMPARE(::start_installer(), started);
        if (!started) {
            QVERIFY(!QFile::exists(ran));
            return;
        }
        // Detached, in the application folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(ran).size() > 0, 30000);
        QFile file(ran);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // pwd ends its line with a line break, which is trimmed first. Canonical paths are
        // compared because the script may name the folder by another path than QTemporaryDir does.
        QCOMPARE(QFileInfo(QString::fromLocal8Bit(file.readAll().trimmed())).canonicalFilePath(),
                 QFileInfo(dir.path()).canonicalFilePath());
    }
};

// "--instance-helper NAME hold|probe [--unprivileged]": this binary started as
// another copy of the program (see start_instance_helper).
static int instance_helper(int argc, char** argv)
{
    // 3 and 4 are exit codes for a wrong call and for rights that could not be given up. Both
    // differ from 0, so a test that checks the exit code can tell them from an answer.
    if (argc < 4)
        return 3;
    // Groups go first and the user last, because after setuid the process no longer has the right
    // to change its groups. If any step fails the helper stops, as a run with root's rights would
    // pass over the closed folder unnoticed. Without root there is nothing to give up.
    if (argc >= 5 && qstrcmp(argv[4], "--unprivileged") == 0 && geteuid() == 0) {
        // Root writes anywhere: become "nobody" to meet a folder it cannot write.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return 4;
    }
    QCoreApplication app(argc, argv);
    // Lives until the function returns, so the lock is kept through the whole loop in "hold" mode.
    SingleInstance instance;
    const bool other = instance.single_instance(QString::fromLocal8Bit(argv[2]));
    std::printf("%s %d\n", other ? "running" : "free", instance.holds_lock() ? 1 : 0);
    // Standard output is a pipe here and is buffered in blocks. Without the flush the line would
    // stay in the helper while it waits for its input to close, and the parent would wait for the
    // line.
    std::fflush(stdout);
    if (qstrcmp(argv[3], "hold") == 0) {
        char buffer[64];
        // The content of the input is ignored; the loop ends at end of file, which the parent
        // causes by closing its side or by ending.
        while (std::fgets(buffer, sizeof buffer, stdin)) {
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Comes before Qt Test sees the arguments and before an application object exists, since the
    // helper makes its own. This branch is why the file has a main() of its own in place of
    // QTEST_MAIN.
    if (argc >= 2 && qstrcmp(argv[1], "--instance-helper") == 0)
        return instance_helper(argc, argv);
    // Local times of the station: a zone with an offset and no summer time.
    qputenv("TZ", "Asia/Taipei");
    // Makes the C library take over the new zone before any local time is computed. The date rows
    // depend on it: midnight UTC is expected as 08:00.
    tzset();
    QCoreApplication app(argc, argv);
    tst_core_units test;
    // QTEST_MAIN would do this by itself; a main() written by hand has to include it, so that Qt
    // Test knows the source folder when it looks for test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core_units.moc"

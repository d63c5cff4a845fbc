// The main window's scale port after a real login: the settings read when
// the window shows, the stable weight written into a weighing window's edit,
// the port-closing timer and the exit, with a pty standing in for the scale.

#include "apppath.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "scaleport.h"
#include "shutdown.h"
#include "startup.h"
#include "teststation.h"
#include "trywait.h"
#include "weigherini.h"
#include "testserver.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

#include <memory>

namespace {

// The scale's end of a pty pair: frames written here reach the port that
// opens the slave by its path.
class ScaleLine {
public:
    // The path is set only when openpty succeeds, so ok() can judge by the path alone. The slave
    // descriptor stays open here as well, so the pty keeps an open slave end while the program's
    // port is closed, as when a test closes and reopens it.
    ScaleLine()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_path = QString::fromLocal8Bit(name);
    }
    ~ScaleLine()
    {
        // A descriptor still at -1 was never opened and is skipped.
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    // A copy would own the same two descriptors and close them a second time.
    ScaleLine(const ScaleLine&) = delete;
    ScaleLine& operator=(const ScaleLine&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // Writes one piece and waits until the port has read it.
    bool send(Tmainform* w, const QByteArray& piece)
    {
        // The serial port is looked up as a child of MSComm1, and it must be open on this line's
        // path for the piece to reach it. The spy is set up before the write, so the signal cannot
        // come unseen.
        auto* serial = w->MSComm1->findChild<QSerialPort*>();
        QSignalSpy reads(serial, &QSerialPort::readyRead);
        // A short write counts as a failure, since half a frame would make the later weight checks
        // meaningless.
        if (::write(m_master, piece.constData(), size_t(piece.size())) != piece.size())
            return false;
        return QTest::qWaitFor([&] { return !reads.isEmpty(); }, 30000);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Name and title are the sole differences between the windows made here, so a test picks a
// weighing window or another kind just by the name it passes.
QWidget* form(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(name);
    return w;
}

// A logged-in program whose folder holds `weigher_ini` (none when empty).
struct Session {
    // Members are destroyed in reverse order, so the database outlives the station, and the
    // station outlives the program that ran in it.
    TestDatabase db;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<Startup> startup;
    std::unique_ptr<Tmainform> window;

    // Why start() failed.
    QString why;

    // The order matters: weigher.ini has to be in the station's folder before the window shows,
    // because the settings are read then, and the login must have succeeded before the window is
    // made. On failure the reason is left in `why`.
    bool start(ScriptedSeam& seam, const QByteArray& weigher_ini)
    {
        if (!db.ok())
            return fail(QStringLiteral("no test database"));
        station = std::make_unique<TestStation>(testserver::socket_servername(), db.name());
        if (!station->ok())
            return fail(station->error());
        if (!weigher_ini.isEmpty()) {
            QFile f(station->file(QStringLiteral("weigher.ini")));
            if (!f.open(QIODevice::WriteOnly) || f.write(weigher_ini) != weigher_ini.size())
                return fail(QStringLiteral("weigher.ini not written"));
        }
        LoginRun run;
        // The handler must be in place before start() runs, since the login dialog opens inside
        // that call.
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {{"CLK", "clk1"}}, {}, run);
            return dialog->result();
        });
        startup = std::make_unique<Startup>();
        // -1 means that start-up went through and the program may go on; another value ends the
        // attempt, and the texts shown so far go into the reason.
        if (const int code = startup->start(); code != -1)
            return fail(QStringLiteral("start-up gave %1; shown: %2").arg(code).arg(seam.texts().join(" | ")));
        window = std::make_unique<Tmainform>();
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) || fail(QStringLiteral("window not shown"));
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const QString& text)
    {
        why = text;
        return false;
    }

    // The window goes before the start-up object. The pending-upgrade flag is process-wide, so it
    // is cleared again at once; left set, it would let a later session's window close without its
    // question.
    ~Session()
    {
        if (window) {
            set_upgrade_pending(true);  // closes without a question
            window->close();
            set_upgrade_pending(false);
        }
        window.reset();
        startup.reset();
    }
};

// The type serves as list entry, current type and section name. DEVICE takes the place of the port
// that COM=2 would give, which is how a test points the program at a pty or at a path that does
// not exist.
QByteArray ini_for(const QString& type, const QString& device)
{
    return QStringLiteral("[WEIGHER]\nTYPE=%1\nCURRTYPE=%1\n[%1]\nRATE=9600\nCOM=2\nDEVICE=%2\n")
        .arg(type, device)
        .toUtf8();
}

}  // namespace

// Each test declares its seam, and its pty if it has one, before the session. The session is thus
// destroyed first, and its window closes while both still exist.
class tst_app_scale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // The login state outlives a single session in this process, so each test starts from a fresh
    // one.
    void init() { reset_login_state(); }

    void settings_read_when_the_window_shows_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("device");
        QTest::newRow("no weigher.ini") << QByteArray() << "" << 4800 << "/dev/ttyS0";
        // The type is found whatever its case and reported as the section spells it. The device
        // number is one below the COM number: COM=3 gives /dev/ttyS2.
        QTest::newRow("a scale on COM3")
            << QByteArray("[WEIGHER]\nCURRTYPE=qvr1\n[QVR1]\nRATE=9600\nCOM=3\n") << "QVR1" << 9600 << "/dev/ttyS2";
    }

    void settings_read_when_the_window_shows()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, type);
        QFETCH(int, rate);
        QFETCH(QString, device);
        ScriptedSeam seam;
        Session s;
        QVERIFY2(s.start(seam, ini), qPrintable(s.why));
        Tmainform* w = s.window.get();
        QCOMPARE(w->MSComm1->settings().scale_type, type);
        QCOMPARE(w->MSComm1->settings().scale_rate, rate);
        QCOMPARE(scale_device_path(w->MSComm1->settings()), device);
        // Reading the settings does not open the port.
        QVERIFY(!w->MSComm1->is_open());
    }

    // The settings dialog tells the main window of a change: the type in use
    // with its rate and port count from then on.
    void settings_read_again_when_changed()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY2(s.start(seam, QByteArray("[WEIGHER]\nTYPE=QVR1,楓渚1\nCURRTYPE=QVR1\n[QVR1]\nRATE=9600\nCOM=3\n"
                                           "[楓渚1]\nRATE=2400\nCOM=5\n")),
                 qPrintable(s.why));
        Tmainform* w = s.window.get();
        QCOMPARE(w->MSComm1->settings().scale_rate, 9600);
        QVERIFY(write_weigher_current(app_path(QStringLiteral("\\weigher.ini")), QStringLiteral("楓渚1")));
        // Writing the file changes nothing by itself; the window keeps 9600 until it is told of
        // the change.
        QCOMPARE(w->MSComm1->settings().scale_rate, 9600);
        weigher_settings_changed();
        QCOMPARE(w->MSComm1->settings().scale_type, QStringLiteral("楓渚1"));
        QCOMPARE(w->MSComm1->settings().scale_rate, 2400);
        QCOMPARE(scale_device_path(w->MSComm1->settings()), QStringLiteral("/dev/ttyS4"));
    }

    void stable_weight_in_the_edit()
    {
        ScaleLine line;
        QVERIFY(line.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY2(s.start(seam, ini_for(QStringLiteral("楓渚2"), line.path())), qPrintable(s.why));
        Tmainform* w = s.window.get();
        QLineEdit edit;
        edit.setMaxLength(8);
        edit.setText(QStringLiteral("3.5"));
        // The caller keeps the last three readings and passes them to each call. They start equal
        // at 0.00, so a first real weight cannot count as stable at once.
        QString oldest = QStringLiteral("0.00"), newest = oldest, middle = oldest;

        // Port closed: nothing happens.
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("3.5"));

        QString error;
        QVERIFY2(w->open_scale_port(&error), qPrintable(error));
        // No data yet: what the user typed stays.
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("3.5"));

        // The digits arrive in reverse: 05.2100 read backwards is 0012.50, shown as 12.50.
        QVERIFY(line.send(w, "=05.2100"));
        QStringList shown;
        // One frame serves all three ticks, as the last weight stays readable. The readings go
        // from 0.00, 0.00, 12.50 to 0.00, 12.50, 12.50 and then to three times 12.50; the weight
        // appears only when all three agree.
        for (int tick = 0; tick < 3; ++tick) {
            w->read_stable_weight(&edit, oldest, newest, middle);
            shown << edit.text();
        }
        QCOMPARE(shown, QStringList({"    0.00", "    0.00", "   12.50"}));

        // A moving scale shows 0.00.
        QVERIFY(line.send(w, "=05.3100"));
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("    0.00"));
        // Back at 12.50, the 13.50 reading is still among the last three for two more ticks, so
        // the weight returns on the third.
        QVERIFY(line.send(w, "=05.2100"));
        w->read_stable_weight(&edit, oldest, newest, middle);
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("    0.00"));
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("   12.50"));
    }

    void port_closes_after_the_last_weighing_window()
    {
        ScaleLine line;
        QVERIFY(line.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY2(s.start(seam, ini_for(QStringLiteral("QVR1"), line.path())), qPrintable(s.why));
        Tmainform* w = s.window.get();
        QVERIFY(w->Timer_closemm->isSingleShot());
        QCOMPARE(w->Timer_closemm->interval(), 1000);

        // These plain widgets do not start the closing timer, so the test starts it itself after
        // closing one.
        w->add_child(form(QStringLiteral("s_address_weigdialog")));
        w->add_child(form(QStringLiteral("S_Shipment_Bagout_Dialog")));
        w->add_child(form(QStringLiteral("s_okdialog")));
        QVERIFY(w->open_scale_port());
        // A single byte is enough to mark data as seen, though it is no complete weight.
        QVERIFY(line.send(w, "\x02"));
        QVERIFY(w->MSComm1->scale_data_seen());

        // One of two weighing windows closes: the port stays open.
        w->MdiArea->subWindowList().first()->close();
        w->Timer_closemm->start();
        // The timer has to run out before the check, or an open port would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!w->Timer_closemm->isActive(), 30000);
        QVERIFY(w->MSComm1->is_open());
        QVERIFY(w->MSComm1->scale_data_seen());

        // The last one closes; another kind of window does not keep it open.
        w->MdiArea->subWindowList().at(0)->close();
        // The closed window may leave the list only once events are handled. Waiting for it makes
        // sure that just s_okdialog is left when the timer fires.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        w->Timer_closemm->start();
        // Starting the timer does not close the port; that happens when it runs out.
        QVERIFY(w->MSComm1->is_open());
        QTRY_VERIFY_WITH_TIMEOUT(!w->MSComm1->is_open(), 30000);
        QVERIFY(!w->Timer_closemm->isActive());
        // Closing also clears the mark, so data from before cannot pass for data of the next
        // opening.
        QVERIFY(!w->MSComm1->scale_data_seen());

        // Reopened by the next weighing window.
        QVERIFY(w->open_scale_port());
        QVERIFY(w->MSComm1->is_open());
    }

    void missing_device()
    {
        ScriptedSeam seam;
        Session s;
        const QByteArray ini = ini_for(QStringLiteral("QVR1"), QStringLiteral("/dev/kestrova-no-scale"));
        QVERIFY2(s.start(seam, ini), qPrintable(s.why));
        Tmainform* w = s.window.get();
        QString error;
        // The error text starts with the device path, which tells the user which setting to look
        // at.
        QVERIFY(!w->open_scale_port(&error));
        QVERIFY2(error.startsWith(QStringLiteral("/dev/kestrova-no-scale: ")), qPrintable(error));
        QVERIFY(!w->MSComm1->is_open());
        QLineEdit edit(QStringLiteral("1.00"));
        QString oldest, newest, middle;
        // With the port closed the typed weight stays, even when the three readings are still null
        // strings.
        w->read_stable_weight(&edit, oldest, newest, middle);
        QCOMPARE(edit.text(), QStringLiteral("1.00"));
        QCOMPARE(Tmainform::scale_open_failed_text, QStringLiteral("COM1口正被使用，初始化串口失敗！！！"));
    }

    void exit_closes_the_port()
    {
        ScaleLine line;
        QVERIFY(line.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY2(s.start(seam, ini_for(QStringLiteral("QVR1"), line.path())), qPrintable(s.why));
        Tmainform* w = s.window.get();
        QVERIFY(w->open_scale_port());
        // A cancelled exit must leave the port working, since the weighing goes on; the port
        // closes once the exit is confirmed.
        seam.answer(seam::Cancel);
        w->exit_program();
        QVERIFY(w->MSComm1->is_open());
        seam.answer(seam::Ok);
        w->exit_program();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->MSComm1->is_open());
    }
};

QTEST_MAIN(tst_app_scale)
#include "tst_app_scale.moc"

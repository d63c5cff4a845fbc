// Scale receiving "電子稱收件" after a real login at NA0: the weight read from
// a real serial device (a pty pair standing in for the scale) for each scale
// type and only as the stable-weight rule allows, typed weights, the short
// entries, every check's message, the row written to the local list, the
// upload creating the waybill with its receiving scan on the server, rows
// refused staying, and an upload repeated, cut off by a lost server or by a
// killed client leaving each parcel on the server exactly once.

#include "address_weig.h"
#include "company.h"
#include "d_address.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "heldtable.h"
#include "localcache.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mdihost.h"
#include "pdftext.h"
#include "rawsqlite.h"
#include "recordset.h"
#include "s_address_weigdlg.h"
#include "scaleport.h"
#include "scalereader.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// initTestCase() logs in with this account, and later expectations rest on it: parcel_stored()
// expects operator CLK, location NA0 and network na in the stored row, and the upload tests expect
// the NA0 station's scan texts.
const Attempt clerk{"CLK", "clk1"};  // NA0, station type 0, network na

// A 10-digit number passing the rule: nine digits and their remainder by 7.
QString good_number(qint64 first_nine)
{
    // The width pads small values with leading zeros, so up to nine digits always give a
    // ten-character number. Example: 100000001 leaves 3 when divided by 7, so the result is
    // 1000000013. A remainder by 7 is 0 to 6 and so adds exactly one digit. A value of ten digits
    // or more would not be cut and would give a number that is too long.
    const QString head = QStringLiteral("%1").arg(first_nine, 9, 10, QLatin1Char('0'));
    return head + QString::number(first_nine % 7);
}

template <class T>
T* child(QObject* parent, const char* name)
{
    // The search goes through all descendants and needs both the object name and the type to
    // match; otherwise it returns null. Callers use the result at once, so a widget renamed or
    // changed to another class in the window has to be changed here too.
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// The master side of a pty pair: what the program opens is the slave.
struct FakeScale {
    // -1 stands for no open descriptor, before open() and after unplug().
    int master = -1;
    QString device;
    bool open()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return false;
        // Raw mode has to be set before any frame is sent. A terminal in its default mode echoes
        // input, turns carriage returns into newlines and holds bytes back until a line is
        // complete, so half frames and frames ending in a bare \r would not reach the reader as
        // sent. The current settings are read first because cfmakeraw() changes only some of the
        // fields.
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        // This path goes into weigher.ini as DEVICE, which is how the program comes to open this
        // pty. Another FakeScale may get another path, so the ini must be written again after one
        // is replaced.
        device = QString::fromLocal8Bit(name);
        return true;
    }
    void send(const QByteArray& bytes) const
    {
        // The result is ignored on purpose: after unplug() the descriptor is -1 and the write just
        // fails. Tests find out whether bytes arrived from the program's side, by the port's byte
        // count, its latest weight or the weight field.
        const ssize_t n = ::write(master, bytes.constData(), size_t(bytes.size()));
        Q_UNUSED(n);
    }
    void unplug()
    {
        // Closing the master hangs up the slave, which the program sees as a device that has gone.
        // Resetting the descriptor to -1 makes a second call do nothing, so the destructor after
        // an explicit unplug cannot close a number the system has since given to something else.
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    // The object owns its descriptor and a copy would close it twice, so it is handed around only
    // through the unique_ptr in the test class.
    ~FakeScale() { unplug(); }
};

}  // namespace

// All tests share one database, one logged-in session and one main window. Between tests only the
// local list is emptied; waybills and scans stay on the server. Each test therefore keeps to its
// own range of numbers, such as 4000000xx or 6100000xx, and counts server rows by number or
// prefix. A new test needs a range no other uses, and any login, company or prepaid value it
// changes must be put back before its checks can fail.
class tst_scalereceiving : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    // Members are destroyed in reverse order of declaration, so the session goes before the seam
    // and the database it was started with, even when cleanupTestCase() does not get to release
    // them itself.
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<FakeScale> scale_;
    // A QPointer turns null when the window is deleted, so cleanup() can tell a window left open
    // by a failed test from one the test has closed already.
    QPointer<Ts_address_weigdialog> form_;

    // The SQLite file the program itself uses. Tests read and change it directly with raw SQL, so
    // they see what was really stored and not what the window shows.
    QString local_path() const { return TDataModule_m::database_path(); }

    // The port belongs to the main window, not to a weighing window. It can therefore be set up
    // before a window opens and still be looked at after the last one has closed.
    ScalePort* port() const { return session_->window->MSComm1; }

    void write_weigher(const QString& type)
    {
        // The type is used twice, as CURRTYPE and as the name of the section holding its settings:
        // QVR1 gives CURRTYPE=QVR1 and a section [QVR1]. Tests call this before open_form(), since
        // the window opens the port with the settings then loaded. A failed QVERIFY in a helper
        // leaves only the helper, so the test itself goes on after it.
        QFile f(session_->station->file(QStringLiteral("weigher.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[WEIGHER]\nTYPE=QVR1,霽川捷1,楓渚1,楓渚2,楓渚3,楓渚4\nCURRTYPE=%1\n[%1]\nRATE=9600\nCOM=1\n"
                               "DEVICE=%2\n")
                    .arg(type, scale_->device)
                    .toUtf8());
        // Closing flushes the text to disk; without it read_scale_ini() could read an empty or
        // partial file.
        f.close();
        session_->window->read_scale_ini();
    }

    void clear_local()
    {
        // Both tables matter: export holds the parcels waiting for upload, and manifest is where a
        // number counts as already received, which checks() fills for one of its cases. A row left
        // in either would change the outcome of the next test.
        QString error;
        raw_rows(local_path(), QStringLiteral("DELETE FROM export"), &error);
        raw_rows(local_path(), QStringLiteral("DELETE FROM manifest"), &error);
    }

    QStringList local_jobnos() const
    {
        QStringList out;
        // Ordering by id gives the order in which the rows were added. The query goes to the file,
        // so it also sees rows that another process or a direct upload() call added or removed.
        for (const QVariantList& r : raw_rows(local_path(), QStringLiteral("SELECT jobno FROM export ORDER BY id")))
            out << r.value(0).toString();
        return out;
    }

    // Opens the window as the menu does (an MDI child of the main window).
    Ts_address_weigdialog* open_form()
    {
        // Going through the registry gives the window the way the program makes it. The result is
        // null when the name gives no such window or it does not appear on screen in time, so each
        // caller checks it before use.
        auto* f = qobject_cast<Ts_address_weigdialog*>(form_registry::create(Ts_address_weigdialog::form_name));
        if (!f)
            return nullptr;
        show_mdi_child(f);
        if (!QTest::qWaitForWindowExposed(f))
            return nullptr;
        return f;
    }

    void close_form(Ts_address_weigdialog* f, seam::Button answer = seam::No)
    {
        if (!f)
            return;
        // The guard watches the window itself. The caller's pointer is a plain one and would not
        // show that the object is gone.
        QPointer<Ts_address_weigdialog> guard(f);
        // Closing asks about unsent rows only when the list has some, so an answer is prepared
        // only then. No closes the window and leaves the rows in the file. Yes would upload and
        // keep the window open, and the wait for its deletion below would then time out.
        if (f->list()->is_active() && !f->list()->is_empty())
            seam_->answer(answer);
        // As an MDI child the window sits in a QMdiSubWindow, and that frame is what has to be
        // closed. Closing only the inner widget would leave the frame in the main window.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
            sub->close();
        else
            f->close();
        // The window is deleted later, from the event loop, so its end is waited for. Tests that
        // open a second window or look at the port afterwards depend on the first one being really
        // gone.
        QTRY_VERIFY(guard.isNull());
    }

    // Ready to type: the scale off, the party SA1, no shipping at once.
    void prepare_typing(Ts_address_weigdialog* f, bool ship_now = false)
    {
        // Boxes are clicked and not set, so that handlers bound to the click run as they do for a
        // user. A click toggles, hence the look at the present state first. With the scale left
        // on, its readings would overwrite the weights the tests type.
        auto* scale_box = child<QCheckBox>(f, "CheckBox3");
        if (scale_box->isChecked())
            scale_box->click();
        auto* ship = child<QCheckBox>(f, "CheckBox_shipment");
        if (ship->isChecked() != ship_now)
            ship->click();
        choose(f, "dblookup_stano", QStringLiteral("SA1"));
        // A parcel shipped at once needs a next station; without one the number is refused with
        // text_no_next, which the "no next" case of checks() brings about by emptying this box
        // again.
        if (ship_now)
            choose(f, "dblookup_nextstat", QStringLiteral("NA1"));
        choose(f, "dblookup_dest", QStringLiteral("D1"));
    }

    void choose(QWidget* f, const char* box, const QString& code)
    {
        // The old text goes first, as the new code would otherwise be added to it. Return then
        // settles the choice, which the window keeps in members such as dest_code and
        // handover_code. A code that matches nothing leaves that member empty, as checks() shows
        // with ZZ9.
        auto* b = child<QComboBox>(f, box);
        b->setFocus();
        b->setEditText(QString());
        type_text(b, code);
        QTest::keyClick(b, Qt::Key_Return);
    }

    void set_weight(QWidget* f, const QString& text)
    {
        // setText() works on a disabled field too, so this sets a weight whether or not the user
        // could type one. Tests call it before each parcel they enter.
        auto* w = child<QLineEdit>(f, "Edit_weig");
        w->setText(text);
    }

    void enter_number(QWidget* f, const QString& number)
    {
        // Return does the whole work before keyClick() comes back: the short entries, the checks,
        // any question and the storing. Tests can therefore look at messages and rows right after
        // this call, without waiting.
        auto* e = child<QLineEdit>(f, "Edit_jobno");
        e->setText(number);
        QTest::keyClick(e, Qt::Key_Return);
    }

    QStringList status(QWidget* f) const
    {
        // The six values stand in the odd panels 1 to 11. In order they are parcels, pieces,
        // weight, freight, collect charge and cash on delivery, so index 3 is the freight that
        // priced_in_kx() checks.
        QStringList out;
        for (int i = 1; i < 12; i += 2)
            out << child<QLabel>(f, QStringLiteral("StatusBar1_panel%1").arg(i).toLatin1().constData())->text();
        return out;
    }

    int error_sounds() const
    {
        // The repeat counts are added up, so one request to play the sound twice and two requests
        // to play it once both give 2.
        int n = 0;
        for (const PlayedSound& s : seam_->sounds())
            n += s.path.endsWith(QLatin1String("wav_error.wav")) ? s.times : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A failure in initTestCase() makes Qt Test skip every test function, so without a usable
        // server the run ends here with the reason instead of failing test by test.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY(session_->start(*db_, *seam_, clerk));
        QDir(session_->station->path()).mkpath(QStringLiteral("wav"));
        // Tests judge sounds by the path and repeat count the seam records, so four bytes are
        // enough for each file.
        for (const char* name : {"write_data.wav", "wav_ok.wav", "wav_second.wav", "wav_error.wav"}) {
            QFile f(session_->station->file(QStringLiteral("wav/") + QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RIFF");
        }
        // The scale comes after the session because write_weigher() needs both: the station's
        // folder to write into and the device path to write.
        scale_ = std::make_unique<FakeScale>();
        QVERIFY(scale_->open());
        write_weigher(QStringLiteral("QVR1"));
    }

    void cleanupTestCase()
    {
        // The window must go before the session that holds its main window, and the session before
        // the seam and the database it works with.
        if (form_)
            close_form(form_);
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    void init()
    {
        // cleanup() closes a leftover window with No, which keeps its rows in the file; this is
        // where they disappear. login_online is set again because the kx tests switch it off, and
        // the seam is cleared so that recorded messages belong to the test about to run.
        clear_local();
        login().login_online = true;
        seam_->clear();
    }

    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test as well, so the window, the quiet interval
        // and the ini are put back whatever the test had reached.
        if (form_)
            close_form(form_);
        // What a test changed of the scale, even when it failed half-way.
        port()->set_quiet_interval(0);
        write_weigher(QStringLiteral("QVR1"));
    }

    // Each scale type's frames, sent through the device: the field shows the
    // weight once three readings in a row agree.
    void scale_types_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("weight");
        const QByteArray stx("\x02");
        // The same digits mean different weights by type: 001250 is 12.50 for 霽川捷1 and 楓渚1, but
        // 125.00 for 楓渚4. An error in choosing the type would therefore show as a wrong weight and
        // not just as a missing one.
        QTest::newRow("QVR1") << "QVR1" << QList<QByteArray>{stx + "   12.34kg\r\n"} << "12.34";
        QTest::newRow("霽川捷1") << "霽川捷1" << QList<QByteArray>{"001250\r\n"} << "12.50";
        QTest::newRow("楓渚1") << "楓渚1" << QList<QByteArray>{stx + "GS,001250kg\r\n"} << "12.50";
        QTest::newRow("楓渚4") << "楓渚4" << QList<QByteArray>{stx + "GS,001250kg\r\n"} << "125.00";
        // This type sends its digits last first: 05.2100 read backwards is 0012.50, so 12.50.
        QTest::newRow("楓渚2") << "楓渚2" << QList<QByteArray>{"=05.2100\r\n"} << "12.50";
        // One decimal is implied: 012345 is 1234.5, shown with two decimals as 1234.50.
        QTest::newRow("楓渚3") << "楓渚3" << QList<QByteArray>{stx + "+012345X\r"} << "1234.50";
    }
    void scale_types()
    {
        QFETCH(QString, type);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, weight);
        // The type must be set before the window opens, since opening it is what opens the port.
        write_weigher(type);
        form_ = open_form();
        QVERIFY(form_);
        QVERIFY(child<QCheckBox>(form_, "CheckBox3")->isChecked());
        QVERIFY(port()->is_open());
        auto* field = child<QLineEdit>(form_, "Edit_weig");
        // The scale keeps sending, as a scale does.
        QTimer sender;
        // The short wait lets the program read one piece before the next is sent. It also runs the
        // event loop, so the window's own reading timer goes on ticking meanwhile.
        connect(&sender, &QTimer::timeout, this, [&] {
            for (const QByteArray& p : pieces) {
                scale_->send(p);
                QTest::qWait(5);
            }
        });
        sender.start(30);
        QTRY_COMPARE_WITH_TIMEOUT(field->text().trimmed(), weight, 30000);
        // The lambda refers to local variables of this function, so the timer is stopped as soon
        // as the weight has been seen.
        sender.stop();
        write_weigher(QStringLiteral("QVR1"));
    }

    // Frames of another scale type than the one set give no weight.
    void frames_of_the_wrong_type()
    {
        write_weigher(QStringLiteral("楓渚1"));
        form_ = open_form();
        QVERIFY(form_);
        auto* field = child<QLineEdit>(form_, "Edit_weig");
        for (int i = 0; i < 10; ++i) {
            // This is a good QVR1 frame that reads as 12.34 under its own type. The 0.00 below
            // thus comes from the type alone and not from a damaged frame.
            scale_->send(QByteArray("\x02   12.34kg\r\n"));
            QTest::qWait(40);
        }
        QCOMPARE(field->text().trimmed(), QStringLiteral("0.00"));
        write_weigher(QStringLiteral("QVR1"));
    }

    // The stable-weight rule tick by tick: a moving scale shows 0.00 until
    // three readings in a row are the same.
    void stable_weight_rule()
    {
        form_ = open_form();
        QVERIFY(form_);
        // With the window's timer stopped, only the ticks made below count. A tick of its own
        // between two frames could read one frame twice and make up the three agreeing readings
        // too early.
        child<QTimer>(form_, "Timer_comm")->stop();
        auto* field = child<QLineEdit>(form_, "Edit_weig");
        QStringList shown;
        for (const char* w : {"12.30", "12.30", "12.35", "12.35", "12.35"}) {
            scale_->send(QByteArray("\x02   ") + w + "kg\r\n");
            // The tick reads whatever the port decoded last, so the frame must have arrived first.
            // For a value equal to the one before, the comparison may pass at once on the older
            // reading; the text is the same, so the result of the tick does not change.
            QTRY_COMPARE(port()->latest_weight_text(), QString::fromLatin1(w));
            form_->findChild<ScaleReader*>()->tick();
            shown << field->text().trimmed();
        }
        // Traced: 12.30 comes twice only, then 12.35 starts a new run. Its first and second
        // reading still show 0.00, and the third makes three in a row and shows 12.35.
        QCOMPARE(shown, (QStringList{"0.00", "0.00", "0.00", "0.00", "12.35"}));
        // Noise reads as no weight: three agreeing bad frames still show 0.00.
        for (int i = 0; i < 3; ++i) {
            // The lone start byte follows the junk before the port is expected to read 0.00, so
            // the old 12.35 has to be gone before each tick. Three such ticks then agree on no
            // weight and the field leaves 12.35 as well.
            scale_->send(QByteArray("\x02junk\r\n"));
            QTest::qWait(20);
            scale_->send(QByteArray("\x02"));
            QTRY_COMPARE(port()->latest_weight_text(), QStringLiteral("0.00"));
            form_->findChild<ScaleReader*>()->tick();
        }
        QCOMPARE(field->text().trimmed(), QStringLiteral("0.00"));
    }

    // Each scale type's frame cut in two at every byte, each half read by
    // itself and the window's reading timer ticking after each: the field
    // shows the weight once three readings agree and never another; a frame
    // that carries no weight, cut the same way, with nothing after it, then
    // shows 0.00.
    void frames_cut_anywhere_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QByteArray>("no_weight");
        const QByteArray stx("\x02");
        // Each type has one or two frames without a weight, and the loop below makes one test row
        // for each pair, ten in all. Several of these hold digits, such as ERR 05, to show that
        // digits in the wrong place are not taken for a weight.
        const struct {
            const char* type;
            QByteArray frame;
            const char* weight;
            QList<QByteArray> no_weight;
        } types[] = {
            {"QVR1", stx + "   12.34kg\r\n", "12.34", {stx + " ERR 05\r\n", "hello world\r\n"}},
            {"霽川捷1", "001234\r\n", "12.34", {"ERR 05\r\n", "hello world\r\n"}},
            {"楓渚1", stx + "GS,001234kg\r\n", "12.34", {stx + "GS,ERR 005kg\r\n"}},
            {"楓渚4", stx + "GS,001234kg\r\n", "123.40", {stx + "ERR 05\r\n"}},
            {"楓渚2", "=43.2100\r\n", "12.34", {"hello world\r\n", "ERR 05\r\n"}},
            {"楓渚3", stx + "+001234X\r", "123.40", {"hello world\r", stx + "ERR 05 X\r"}},
        };
        // The row name percent-encodes the frame so that control bytes can be read in the test
        // output and the names within one type differ: the first QVR1 row ends in %02%20ERR%2005.
        for (const auto& t : types)
            for (const QByteArray& none : t.no_weight)
                QTest::newRow(qPrintable(QString::fromUtf8(t.type) + QStringLiteral(", then ") +
                                         QString::fromLatin1(none.trimmed().toPercentEncoding())))
                    << QString::fromUtf8(t.type) << t.frame << QString::fromLatin1(t.weight) << none;
    }
    void frames_cut_anywhere()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, frame);
        QFETCH(QString, weight);
        QFETCH(QByteArray, no_weight);
        write_weigher(type);
        form_ = open_form();
        QVERIFY(form_);
        QVERIFY(port()->is_open());
        child<QTimer>(form_, "Timer_comm")->stop();
        auto* reader = form_->findChild<ScaleReader*>();
        auto* field = child<QLineEdit>(form_, "Edit_weig");
        // The halves of a frame come in one stream: the line is quiet only
        // when the test says so.
        port()->set_quiet_interval(600000);
        // The target is taken before sending, from the port's running byte count. Waiting for it
        // makes certain that the program has read this half before the tick that follows; without
        // it a tick could fall before the bytes and the cut would not be tested. It gives false
        // after 30 seconds.
        const auto send = [&](const QByteArray& bytes) {
            const qint64 until = port()->bytes_read() + bytes.size();
            scale_->send(bytes);
            return QTest::qWaitFor([&] { return port()->bytes_read() >= until; }, 30000);
        };
        // The cut is held below the length so that the second half is never empty. The loop runs
        // to the longer of the two frames: for QVR1 with the 10-byte ERR frame the cut goes up to
        // 12, and that shorter frame is then cut after byte 9.
        const auto halves = [](const QByteArray& bytes, qsizetype cut) {
            cut = std::min(cut, bytes.size() - 1);
            return QList<QByteArray>{bytes.left(cut), bytes.mid(cut)};
        };
        for (qsizetype cut = 1; cut < std::max(frame.size(), no_weight.size()); ++cut) {
            const QByteArray at = "cut after " + QByteArray::number(cut) + " bytes: ";
            QStringList shown;
            // Three frames of two halves each give six ticks and six texts in shown.
            for (int i = 0; i < 3; ++i) {
                for (const QByteArray& half : halves(frame, cut)) {
                    QVERIFY(send(half));
                    reader->tick();
                    shown << field->text().trimmed();
                }
            }
            const QByteArray seen = at + shown.join(' ').toLatin1();
            // After the third whole frame the weight must stand in the field. It may show before
            // that, since a tick after a first half can still count the reading of the frame
            // before.
            QVERIFY2(shown.constLast() == weight, seen.constData());
            // Every text shown must be the weight or 0.00. Half a frame read as a number of its
            // own, such as 1.23 out of 12.34, would make the two counts fall short of the total.
            QVERIFY2(shown.count(weight) + shown.count(QStringLiteral("0.00")) == shown.size(), seen.constData());

            for (const QByteArray& half : halves(no_weight, cut))
                QVERIFY(send(half));
            // Nothing follows these bytes and the quiet interval is out of reach, so the test
            // itself declares the line quiet. Three ticks are then needed, since 0.00 also takes
            // the place of the earlier weight only by the rule of three.
            port()->line_quiet();  // and the scale sends nothing more
            for (int i = 0; i < 3; ++i)
                reader->tick();
            QVERIFY2(field->text().trimmed() == QStringLiteral("0.00"), (at + field->text().toLatin1()).constData());
        }

        // The same, whole, a frame now and then: the line's own quiet ends
        // each.
        port()->set_quiet_interval(0);
        // 0 gives the port back its own timing, the same value cleanup() sets. Waiting until the
        // line is no longer busy makes sure the frame has ended before the tick reads it, also for
        // frames whose last byte does not end them.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(send(frame));
            QTRY_VERIFY_WITH_TIMEOUT(!port()->line_busy(), 30000);
            reader->tick();
        }
        QCOMPARE(field->text().trimmed(), weight);
        QVERIFY(send(no_weight));
        QTRY_VERIFY_WITH_TIMEOUT(!port()->line_busy(), 30000);
        for (int i = 0; i < 3; ++i)
            reader->tick();
        QCOMPARE(field->text().trimmed(), QStringLiteral("0.00"));
    }

    // The window closed in the middle of a frame and opened again in the
    // middle of another: the bytes of the two make no weight.
    void reopening_forgets_the_frame()
    {
        write_weigher(QStringLiteral("楓渚3"));
        port()->set_quiet_interval(600000);
        const auto send = [&](const QByteArray& bytes) {
            const qint64 until = port()->bytes_read() + bytes.size();
            scale_->send(bytes);
            return QTest::qWaitFor([&] { return port()->bytes_read() >= until; }, 30000);
        };
        form_ = open_form();
        QVERIFY(form_);
        // Put together, the two pieces sent in this test would read \x02+0012345X\r, which has the
        // look of a 楓渚3 frame. Bytes kept from before the closing would thus give a weight.
        QVERIFY(send("\x02+0012"));
        close_form(form_);
        // The port outlives its last window for a moment, so the test waits for it to close.
        // Opening again sooner could find it still open and would not test a fresh start.
        QTRY_VERIFY_WITH_TIMEOUT(!port()->is_open(), 30000);

        form_ = open_form();
        QVERIFY(form_);
        QVERIFY(port()->is_open());
        child<QTimer>(form_, "Timer_comm")->stop();
        auto* reader = form_->findChild<ScaleReader*>();
        auto* field = child<QLineEdit>(form_, "Edit_weig");
        QVERIFY(send("345X\r"));
        for (int i = 0; i < 3; ++i)
            reader->tick();
        QCOMPARE(field->text().trimmed(), QStringLiteral("0.00"));
        // Three whole frames afterwards show that the leftover tail does not spoil what follows:
        // 000105 is 10.5, shown as 10.50.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(send("\x02+000105X\r"));
            reader->tick();
        }
        QCOMPARE(field->text().trimmed(), QStringLiteral("10.50"));
    }

    // Ticking 使用電子稱 off and on, and a second weighing window, leave one
    // reader on the device: a frame sent in two pieces still reads whole.
    // The port stays open while a weighing window is open and closes a
    // second after the last one.
    void one_reader_and_port_closing()
    {
        form_ = open_form();
        QVERIFY(form_);
        auto* box = child<QCheckBox>(form_, "CheckBox3");
        // Four clicks go off, on, off, on, so the box ends ticked after the scale has been turned
        // on again twice. Together with the further open call and the second window, each is a
        // chance to start another reader.
        for (int i = 0; i < 4; ++i)
            box->click();
        QVERIFY(box->isChecked());
        QVERIFY(session_->window->open_scale_port());
        QPointer<Ts_address_weigdialog> second = open_form();
        QVERIFY(second);
        QTimer sender;
        connect(&sender, &QTimer::timeout, this, [&] {
            // Two readers on one device would share out the bytes between them, and neither would
            // see a whole frame. The pauses make the pieces arrive apart, so that a second reader
            // would show itself.
            scale_->send(QByteArray("\x02"));
            QTest::qWait(5);
            scale_->send(QByteArray("   "));
            QTest::qWait(5);
            scale_->send(QByteArray("7.25kg"));
        });
        sender.start(40);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(form_, "Edit_weig")->text().trimmed(), QStringLiteral("7.25"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(second, "Edit_weig")->text().trimmed(), QStringLiteral("7.25"), 30000);
        sender.stop();
        close_form(second);
        // One and a half seconds is longer than the delay after which the port closes once no
        // window needs it, so a port wrongly let go with the second window would be found closed
        // here.
        QTest::qWait(1500);
        QVERIFY2(port()->is_open(), "closed while a weighing window is open");
        close_form(form_);
        QTRY_VERIFY_WITH_TIMEOUT(!port()->is_open(), 30000);
    }

    // A scale unplugged while weighing: the port closes, the window says so
    // and the weight can be typed.
    void unplugged_scale()
    {
        form_ = open_form();
        QVERIFY(form_);
        QVERIFY(port()->is_open());
        // Messages from opening are dropped, so what is compared below came only from losing the
        // scale.
        seam_->clear();
        scale_->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!port()->is_open(), 30000);
        QTRY_VERIFY(!seam_->texts().isEmpty());
        // The extra wait gives a repeated message time to appear; the comparison then asks for
        // exactly one.
        QTest::qWait(200);
        QVERIFY2(seam_->texts() == QStringList{address_weig::text_scale_lost}, qPrintable(seam_->texts().join('|')));
        QVERIFY(!child<QCheckBox>(form_, "CheckBox3")->isChecked());
        QVERIFY(child<QLineEdit>(form_, "Edit_weig")->isEnabled());
        close_form(form_);
        // The hung-up pty cannot be used again, so a new pair takes its place for the tests that
        // follow. Its path may differ, hence the new ini, and the window is closed first so that
        // nothing is still weighing.
        scale_ = std::make_unique<FakeScale>();
        QVERIFY(scale_->open());
        write_weigher(QStringLiteral("QVR1"));
    }

    // Opening: a port that cannot be opened is reported and 使用電子稱 left
    // unticked, the weight then typed; Esc does not close the window; the
    // 入中心運費 panels are kx's only; F12 toggles 回單.
    void opening_and_keys()
    {
        // The good path is put back straight after the window has opened and before anything is
        // checked, so a failing check does not leave the later tests without a scale.
        const QString device = scale_->device;
        scale_->device = QStringLiteral("/nonexistent/tty-scale");
        write_weigher(QStringLiteral("QVR1"));
        seam_->clear();
        form_ = open_form();
        scale_->device = device;
        write_weigher(QStringLiteral("QVR1"));
        QVERIFY(form_);
        // The number in the message is COM=1 from the ini, not the device path, which is why it
        // says COM1 although the path opened is another.
        QCOMPARE(seam_->texts().value(0), QStringLiteral("COM1口正被使用，初始化串口失敗！！！"));
        QCOMPARE(seam_->messages().first().title, seam::title_error);
        QVERIFY(!child<QCheckBox>(form_, "CheckBox3")->isChecked());
        QVERIFY(child<QLineEdit>(form_, "Edit_weig")->isEnabled());
        QCOMPARE(form_->windowTitle(), QStringLiteral("電子稱收件"));
        QVERIFY(!child<QPushButton>(form_, "BitBtn1")->isEnabled());
        QTest::keyClick(form_, Qt::Key_Escape);
        // The pointer is tested first because a closed window may already be deleted, which makes
        // form_ null.
        QVERIFY(form_ && form_->isVisible());
        // isVisibleTo() tells whether the panel would show with the form shown, so the answer
        // rests on the panel's own hidden state and not on whether the form is on screen.
        QVERIFY(!child<QLabel>(form_, "StatusBar1_panel6")->isVisibleTo(form_));
        QVERIFY(child<QLabel>(form_, "StatusBar1_panel4")->isVisibleTo(form_));
        QVERIFY(child<QCheckBox>(form_, "CheckBox_shipment")->isChecked());  // station type 0
        QCOMPARE(child<QComboBox>(form_, "ComboBox_prod")->currentText(), QStringLiteral("SPX"));
        // The box and its number field go together: ticked makes Edit_return usable, and the
        // second F12 takes both back.
        QTest::keyClick(form_, Qt::Key_F12);
        QVERIFY(child<QCheckBox>(form_, "CheckBox_return")->isChecked());
        QVERIFY(child<QLineEdit>(form_, "Edit_return")->isEnabled());
        QTest::keyClick(form_, Qt::Key_F12);
        QVERIFY(!child<QCheckBox>(form_, "CheckBox_return")->isChecked());
        QVERIFY(!child<QLineEdit>(form_, "Edit_return")->isEnabled());
    }

    // Leaving the product for another field: upper-cased, and anything but
    // DOX or SPX keeps the focus; an empty currency keeps it too.
    void leaving_fields()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        // Focus moves and their events need an active window; without this the leaving checks
        // would not run at all.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_->window()));
        auto* product = child<QComboBox>(form_, "ComboBox_prod");
        auto* remark = child<QLineEdit>(form_, "Edit_remark");
        product->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(product->hasFocus());
        // Blanks and lower case are both put right: " dox " becomes DOX and passes.
        product->setEditText(QStringLiteral(" dox "));
        remark->setFocus(Qt::TabFocusReason);
        QCOMPARE(product->currentText(), QStringLiteral("DOX"));
        // A refused field takes the focus back a little later, through the event loop. The wait
        // gives that time to happen, so the next check shows that the remark field really keeps
        // the focus.
        QTest::qWait(50);
        QVERIFY(remark->hasFocus());
        product->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(product->hasFocus());
        product->setEditText(QStringLiteral("ABC"));
        remark->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(product->hasFocus());
        // The product has to be valid again before the focus goes on to the currency, or it would
        // pull the focus back to itself.
        product->setEditText(QStringLiteral("SPX"));
        auto* cur = child<QComboBox>(form_, "DBLookup_cur");
        cur->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cur->hasFocus());
        cur->setEditText(QString());
        remark->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cur->hasFocus());
    }

    // Network kx without a prepaid account: a parcel priced offline is
    // stored with no freight, as for every station the prepaid rule spares.
    void kx_offline_without_prepaid()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        // The login values are global and the window reads them while handling the number. They
        // are changed only around enter_number() and restored before the comparisons, so a failed
        // check does not leave the session in network kx.
        const QString network = login().login_network;
        login().login_network = QStringLiteral("kx");
        login().login_online = false;
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(310000001));
        login().login_network = network;
        login().login_online = true;
        QCOMPARE(seam_->texts(), QStringList());
        // n5 holds the freight. The account here is not a prepaid one, so the parcel is taken with
        // 0; prepaid_agent_in_kx() goes through the same offline entry with a prepaid account and
        // is refused.
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT n5 FROM export")).value(0).value(0).toString(),
                 QStringLiteral("0"));
    }

    // Short entries set the pieces or the destination and store nothing.
    void short_entries()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        seam_->clear();
        // Traced: "5" has at most three digits and sets the pieces, and the number field is
        // emptied for the next entry. "d2" is taken as a destination code whatever its case.
        // "1234" has four digits, so it is a code too, but matches nothing and clears both the
        // code and the box.
        enter_number(form_, QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(form_, "Edit_pcs")->text().trimmed(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(form_, "Edit_jobno")->text(), QString());
        enter_number(form_, QStringLiteral("d2"));
        QCOMPARE(form_->dest_code, QStringLiteral("D2"));
        QCOMPARE(child<QComboBox>(form_, "dblookup_dest")->currentText(), QStringLiteral("乙地"));
        enter_number(form_, QStringLiteral("1234"));
        QCOMPARE(form_->dest_code, QString());
        QCOMPARE(child<QComboBox>(form_, "dblookup_dest")->currentText(), QString());
        QCOMPARE(local_jobnos(), QStringList());
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Every check's message, its sound, and nothing stored.
    void checks_data()
    {
        // The setup word picks the branch in checks() that spoils one condition of an otherwise
        // good parcel; an empty one changes nothing, because the number itself is at fault. A word
        // without a branch there would leave the parcel good and the case would fail for want of a
        // message.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << "no party" << good_number(100000001) << address_weig::text_no_party;
        QTest::newRow("party unknown to the cache") << "unknown party" << good_number(100000009)
                                                    << address_weig::text_no_party;
        QTest::newRow("no next station") << "no next" << good_number(100000002) << address_weig::text_no_next;
        QTest::newRow("weight above 500000") << "heavy" << good_number(100000003) << address_weig::text_weight_odd;
        // Seven characters are one more than the longest short entry, so this is treated as a
        // waybill number and fails on its length.
        QTest::newRow("7 characters") << "" << "1234567" << address_weig::text_jobno_length;
        // The first nine digits, 123456789, leave 1 when divided by 7, so the number would have to
        // end in 1 and not in 0.
        QTest::newRow("10 digits, wrong check digit") << "" << "1234567890" << address_weig::text_jobno_format;
        QTest::newRow("10 characters, not digits") << "" << "12345678A1" << address_weig::text_jobno_format;
        QTest::newRow("weight 0") << "zero" << good_number(100000004) << address_weig::text_weight_zero;
        QTest::newRow("no destination") << "no dest" << good_number(100000005) << address_weig::text_no_dest;
        QTest::newRow("return slip without number") << "return" << good_number(100000006)
                                                    << address_weig::text_no_return_no;
        QTest::newRow("in the local waybills") << "local" << good_number(100000007) << address_weig::text_received;
        // Decimal(10000, 2) is 100.00. The case enters 100.01, one hundredth above it.
        QTest::newRow("collect above the centre's limit") << "centre" << good_number(100000008)
                                                          << address_weig::center_limit_text(Decimal(10000, 2));
    }
    void checks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, number);
        QFETCH(QString, message);
        form_ = open_form();
        QVERIFY(form_);
        // Only these two cases ship at once, since the next station and the centre's limit play a
        // part only then.
        prepare_typing(form_, setup == QLatin1String("no next") || setup == QLatin1String("centre"));
        set_weight(form_, QStringLiteral("1.25"));
        // A copy, so the centre case can change the company values and have them put back below
        // whatever the outcome.
        const CompanyValues before = company();
        if (setup == QLatin1String("no party")) {
            child<QComboBox>(form_, "dblookup_stano")->setEditText(QString());
        } else if (setup == QLatin1String("unknown party")) {
            choose(form_, "dblookup_stano", QStringLiteral("ZZ9"));
            QCOMPARE(form_->handover_code, QString());
        } else if (setup == QLatin1String("no next")) {
            child<QComboBox>(form_, "dblookup_nextstat")->setEditText(QString());
        } else if (setup == QLatin1String("heavy")) {
            set_weight(form_, QStringLiteral("600000"));
        } else if (setup == QLatin1String("zero")) {
            set_weight(form_, QStringLiteral("0"));
        } else if (setup == QLatin1String("no dest")) {
            child<QComboBox>(form_, "dblookup_dest")->setEditText(QString());
        } else if (setup == QLatin1String("return")) {
            child<QCheckBox>(form_, "CheckBox_return")->click();
        } else if (setup == QLatin1String("local")) {
            QString error;
            // The number goes into the local manifest table and not into the list, so it is
            // refused as received already and not met with the question about more pieces.
            raw_rows(local_path(), QStringLiteral("INSERT INTO manifest (jobno) VALUES ('%1')").arg(number), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else if (setup == QLatin1String("centre")) {
            CompanyValues c = before;
            c.company_center_stano = QStringLiteral("NA1");
            c.company_center_limit = Decimal(10000, 2);
            set_company(c);
            child<QLineEdit>(form_, "Edit_cod")->setText(QStringLiteral("100.01"));
        }
        // Messages from preparing the case are dropped, so the comparison sees just what the
        // number brought about.
        seam_->clear();
        enter_number(form_, number);
        set_company(before);
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(seam_->messages().first().title, seam::title_warning);
        QCOMPARE(error_sounds(), 2);
        QCOMPARE(local_jobnos(), QStringList());
    }

    // Shipped at once towards the network centre: a destination outside the
    // centre's delivery zones is refused and the number cleared.
    void centre_needs_a_zone()
    {
        const QString path = session_->station->file(QStringLiteral("datas/dest.cache"));
        // QFile::copy() does not overwrite, so a copy left by an earlier run would make it fail.
        QFile::remove(path + QStringLiteral(".keep"));
        QVERIFY(QFile::copy(path, path + QStringLiteral(".keep")));
        RecordSet dests;
        QVERIFY(read_cache_file(path, &dests));
        // Every field set gets a value, but no delivery zone lists D9, which is what the centre
        // has to refuse. The new row is written to the cache file before the window opens, since
        // the window takes its destinations from there.
        QVERIFY(dests.append());
        for (const char* f : {"code", "ename", "stano"})
            dests.set_field(QString::fromLatin1(f), QStringLiteral("D9"));
        for (const char* f : {"name", "cname", "station"})
            dests.set_field(QString::fromLatin1(f), QStringLiteral("無區地"));
        QVERIFY(dests.post());
        QVERIFY(write_cache_file(path, dests.snapshot()));
        const CompanyValues before = company();
        CompanyValues c = before;
        c.company_center_stano = QStringLiteral("NA1");
        set_company(c);
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_, true);
        choose(form_, "dblookup_dest", QStringLiteral("D9"));
        QCOMPARE(form_->dest_code, QStringLiteral("D9"));
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(340000001));
        set_company(before);
        close_form(form_);
        // QFile::rename() does not overwrite either, so the changed cache is removed before the
        // kept one returns to its place. The window has been closed and the company values
        // restored before the results are compared.
        QFile::remove(path);
        QVERIFY(QFile::rename(path + QStringLiteral(".keep"), path));
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_not_center_area});
        QCOMPARE(local_jobnos(), QStringList());
    }

    // Destination mode 1 (by delivery station): the box lists stations, the
    // row is routed by the station and named after the station's own
    // destination; a delivery area typed instead opens the picker.
    void by_delivery_station()
    {
        // The mode is set before the window opens, because the label and the contents of the
        // destination box follow from it. It is restored once the number has been handled and
        // before the row is checked.
        const CompanyValues before = company();
        CompanyValues c = before;
        c.company_c4_mode = 1;
        set_company(c);
        form_ = open_form();
        QVERIFY(form_);
        QCOMPARE(child<QLabel>(form_, "Label_dest")->text(), QStringLiteral("  派件站(F5)"));
        // D1 is a destination and not a station, so in this mode it leaves the code empty, and the
        // first number is refused for want of a station.
        prepare_typing(form_);  // chooses "D1": no station
        QCOMPARE(form_->dest_code, QString());
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(350000001));
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_no_station});
        seam_->clear();
        // The name of a delivery area stands for no single station, so the window opens the
        // picker, which the seam records by name.
        choose(form_, "dblookup_dest", QStringLiteral("甲一區"));
        QCOMPARE(seam_->dialogs(), QStringList{"s_address_delidialog"});
        choose(form_, "dblookup_dest", QStringLiteral("NA2"));
        QCOMPARE(form_->dest_code, QStringLiteral("NA2"));
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(350000002));
        set_company(before);
        QCOMPARE(seam_->texts(), QStringList());
        // Joining with NULL gives NULL in SQL, so the dest column, which may be empty in this
        // mode, goes through coalesce(); otherwise the whole text would be lost. The station NA2
        // decides the route while 乙地 is the name of its own destination. The last column is 1 here
        // and 0 in parcel_stored(), where the mode is left as it was.
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT coalesce(dest, '') || '|' || enaddr2 || '|' || tran_code "
                                                       "|| '|' || tran_name || '|' || cost FROM export"))
                     .value(0).value(0).toString(),
                 QStringLiteral("|乙地|NA2|甲中心|1"));
    }

    // A parcel stored: the row's columns, the totals, the sound; the same
    // number again adds pieces and weight after the question.
    void parcel_stored()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_, true);
        const QString number = good_number(200000001);
        set_weight(form_, QStringLiteral("1.25"));
        child<QLineEdit>(form_, "edit_ccc")->setText(QStringLiteral("30.50"));
        child<QLineEdit>(form_, "Edit_cod")->setText(QStringLiteral("100"));
        child<QLineEdit>(form_, "Edit_remark")->setText(QStringLiteral(" 易碎 "));
        child<QCheckBox>(form_, "CheckBox_return")->click();
        child<QLineEdit>(form_, "Edit_return")->setText(QStringLiteral("r123"));
        child<QLineEdit>(form_, "Edit_pcs")->setText(QStringLiteral("2"));
        seam_->clear();
        enter_number(form_, number.toLower());
        QCOMPARE(seam_->texts(), QStringList());
        // The id starts with the waybill number and goes on beyond its ten characters. That
        // further part tells two entries of one number apart, which upload_repeated() and the
        // duplicate tests rely on; its text varies, so only its presence is checked.
        const QList<QVariantList> rows = raw_rows(
            local_path(),
            QStringLiteral("SELECT jobno, substr(mani_id, 1, 10), length(mani_id) > 10, product, pcs, weig, cc, cur, "
                           "cc_charge, cod_charge, made, traffic, remark, MUTLIATED, value, clno, shipp, type, custno, "
                           "shipp1, bagno, cost, dest, enaddr2, hub, enaddr3, length(sdzip), loc_code, operator "
                           "FROM export"));
        QCOMPARE(rows.size(), 1);
        QStringList got;
        for (const QVariant& v : rows.first())
            got << v.toString();
        // Weight and money are stored as whole hundredths: 1.25 is 125, 30.50 is 3050 and 100 is
        // 10000. The ticked return box puts 貨單返回 in front of the remark, which loses its blanks,
        // and the return number r123 is stored in capitals.
        QCOMPARE(got, (QStringList{number, number, "1", "SPX", "2", "125", "CC", "RMB", "3050", "10000", "RMB",
                                   "快遞", "貨單返回,易碎", "1", "R123", "SA1", "甲外務", "0", "NA0", "甲站", "na", "0",
                                   "D1", "甲地", "NA1", "甲分撥", "4", "NA0", "CLK"}));
        QCOMPARE(status(form_), (QStringList{"1", "2", "1.25", "0.00", "30.50", "100.00"}));
        QVERIFY(form_->windowTitle().contains(number));
        QCOMPARE(child<QLineEdit>(form_, "Edit_jobno")->text(), QString());
        // The pieces go back to 1 after each parcel, so the repeat of the number below adds one
        // piece without setting the field.
        QCOMPARE(child<QLineEdit>(form_, "Edit_pcs")->text(), QStringLiteral("1"));

        // Again: Cancel keeps the row, OK adds.
        set_weight(form_, QStringLiteral("2.00"));
        seam_->clear();
        // The first repeat is cancelled and must add nothing. The second adds one piece and 2.00
        // to the first entry: 2 + 1 = 3 pieces and 125 + 200 = 325. Had Cancel added as well, the
        // row would hold 4 and 525.
        seam_->answer(seam::Cancel);
        enter_number(form_, number);
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_more_pieces});
        QCOMPARE(seam_->messages().first().default_button, seam::Cancel);
        seam_->answer(seam::Ok);
        set_weight(form_, QStringLiteral("2.00"));
        enter_number(form_, number);
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT pcs || '|' || weig FROM export")).value(0).value(0).toString(),
                 QStringLiteral("3|325"));
        QCOMPARE(status(form_).mid(0, 3), (QStringList{"1", "3", "3.25"}));
    }

    // Printing: two hand-over parties ask first, No prints nothing; Yes,
    // and a list of one party, show the preview of the list's template.
    void printing()
    {
        // First the list has a single party, so printing goes straight to the preview. The parcel
        // for SA2 then makes it two, and the question comes with No as its default.
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(900000001));
        seam_->clear();
        form_->BitBtn_printClick();
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(seam_->dialogs(), QStringList{"report_preview"});
        choose(form_, "dblookup_stano", QStringLiteral("SA2"));
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(900000002));
        seam_->clear();
        seam_->answer(seam::No);
        form_->BitBtn_printClick();
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_two_parties});
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QVERIFY(seam_->dialogs().isEmpty());
        seam_->clear();
        seam_->answer(seam::Yes);
        form_->BitBtn_printClick();
        QCOMPARE(seam_->dialogs(), QStringList{"report_preview"});
        // Deleting the current row asks first (No keeps it).
        seam_->clear();
        seam_->answer(seam::No);
        form_->BitBtn_deleteClick();
        QCOMPARE(local_jobnos().size(), 2);
        seam_->answer(seam::Yes);
        form_->BitBtn_deleteClick();
        // One row left in the file and a parcel count of 1 show that the deletion reached the
        // stored list and the totals alike.
        QCOMPARE(local_jobnos().size(), 1);
        QCOMPARE(status(form_).first(), QStringLiteral("1"));
    }

    // Printed by party, each party's parcels stand on pages of their own
    // under the party's name and code, with their own subtotal.
    void printed_by_party_names_each_party()
    {
        // The parties are entered as SA2, SA1, SA2, so their parcels lie mixed in the list.
        // Printed in list order they would not fit on one page each; the printing has to bring
        // them together.
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        choose(form_, "dblookup_stano", QStringLiteral("SA2"));
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(900000011));
        choose(form_, "dblookup_stano", QStringLiteral("SA1"));
        set_weight(form_, QStringLiteral("2.00"));
        enter_number(form_, good_number(900000012));
        choose(form_, "dblookup_stano", QStringLiteral("SA2"));
        set_weight(form_, QStringLiteral("3.00"));
        enter_number(form_, good_number(900000013));
        QCOMPARE(local_jobnos().size(), 3);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("address.pdf"));
        seam_->clear();
        seam_->answer(seam::Yes);  // print the two parties apart
        // The callback stands in for the user at the preview. The file name is prepared before the
        // action is triggered, because saving asks for it at once. Returning Rejected closes the
        // preview, and the PDF is already written by then.
        seam_->on_dialog([this, pdf](QDialog* dialog) {
            if (auto* save = dialog->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                seam_->choose_file(pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        form_->BitBtn_printClick();
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_two_parties});
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(pdf_page_count(pdf), 2);
        // All white space is taken out, so the checks do not depend on where text extraction puts
        // blanks between characters.
        const auto page = [&pdf](int n) { return pdf_text(pdf, n, n).remove(QRegularExpression(QStringLiteral("\\s"))); };
        // SA1 comes first although it was entered second, with its one parcel. SA2 follows with
        // two, and the grand total of three is looked for on the last page.
        const QString first = page(1);
        const QString second = page(2);
        QVERIFY2(first.contains(QStringLiteral("交貨方：甲外務（SA1）")), qPrintable(first));
        QVERIFY2(!first.contains(QStringLiteral("SA2")) && !first.contains(QStringLiteral("甲業務")), qPrintable(first));
        QVERIFY(first.contains(good_number(900000012)));
        QVERIFY2(first.contains(QStringLiteral("小計1票")), qPrintable(first));
        QVERIFY2(second.contains(QStringLiteral("交貨方：甲業務（SA2）")), qPrintable(second));
        QVERIFY2(!second.contains(QStringLiteral("SA1")) && !second.contains(QStringLiteral("甲外務")), qPrintable(second));
        QVERIFY(second.contains(good_number(900000011)) && second.contains(good_number(900000013)));
        QVERIFY2(second.contains(QStringLiteral("小計2票")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("合計3票")), qPrintable(second));
    }

    // The routing columns by destination mode: 0 the destination, 1 the
    // delivery station with the name of its own destination, 2 the
    // destination with the station of its row.
    void routes_by_mode()
    {
        // The mode is passed as an argument, so the rule can be tried on the cached destinations
        // without a window or a change of the company values.
        RecordSet dests;
        QVERIFY(open_local_cache(&dests, QStringLiteral("dest")));
        using address_weig::route_for;
        const auto text = [](const address_weig::Route& r) {
            return QStringList{r.dest, r.enaddr2, r.tran_code, r.tran_name}.join('|');
        };
        QCOMPARE(text(route_for(0, "D1", "甲地", "D2", &dests, "NA0", "甲站")), QStringLiteral("D1|甲地||"));
        // The fourth argument is the station's own destination. d2 is found whatever its case and
        // gives the name 乙地, while the destination code stays empty because the station decides.
        QCOMPARE(text(route_for(1, "NA2", "甲中心", "d2", &dests, "NA2", "甲中心")), QStringLiteral("|乙地|NA2|甲中心"));
        // A station whose own destination is not in the cache is still routed to; only the
        // destination name stays empty.
        QCOMPARE(text(route_for(1, "NX0", "無網站", "ZZ", &dests, "NX0", "無網站")), QStringLiteral("||NX0|無網站"));
        QCOMPARE(text(route_for(2, "D1", "甲地", "D1", &dests, "NA0", "甲站")), QStringLiteral("D1|甲地|NA0|甲站"));
        // What the number field takes as a short entry.
        using address_weig::ShortEntry;
        // Up to three digits are pieces. Longer digits, or letters, are a destination code up to
        // six characters. From seven on it is not a short entry and the waybill number checks take
        // over.
        QCOMPARE(address_weig::short_entry("5"), ShortEntry::pieces);
        QCOMPARE(address_weig::short_entry("123"), ShortEntry::pieces);
        QCOMPARE(address_weig::short_entry("1234"), ShortEntry::dest_code);
        QCOMPARE(address_weig::short_entry("SZX"), ShortEntry::dest_code);
        QCOMPARE(address_weig::short_entry("123456"), ShortEntry::dest_code);
        QCOMPARE(address_weig::short_entry("1234567"), ShortEntry::none);
    }

    // 一票多件子單: a stored waybill of three pieces asks for its two
    // sub-numbers, which the row keeps; "子單信息" shows them again.
    void sub_numbers()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        auto* child_box = child<QCheckBox>(form_, "CheckBox_childjobno");
        if (!child_box->isChecked())
            child_box->click();
        QVERIFY(child<QPushButton>(form_, "BitBtn_child")->isEnabled());
        QStringList listed;
        // The callback plays the user: the dialog is shown so that keys reach it, and each number
        // is confirmed with Return. No button is pressed, so result() is an acceptance only if the
        // dialog closed itself after the second number, one less than the three pieces.
        seam_->on_dialog([&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(QDialog::Rejected);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("edit_childjobno"));
            for (const char* number : {"K0000001", "K0000002"}) {
                edit->setText(QString::fromLatin1(number));
                QTest::keyClick(edit, Qt::Key_Return);
            }
            return d->result();
        });
        set_weight(form_, QStringLiteral("3.00"));
        child<QLineEdit>(form_, "Edit_pcs")->setText(QStringLiteral("3"));
        enter_number(form_, good_number(330000001));
        QCOMPARE(seam_->dialogs(), QStringList{"s_address_childdialog"});
        // Each number ends with a semicolon and the text begins with one, so every number in it
        // stands between two of them.
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT connote || '|' || pcs FROM export")).value(0).value(0).toString(),
                 QStringLiteral(";K0000001;K0000002;|3"));
        // Shown again from the button with what the row holds; closed
        // without a change, the row stays as it was.
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            for (int i = 0; i < d->findChild<QListWidget*>(QStringLiteral("memo_child"))->count(); ++i)
                listed << d->findChild<QListWidget*>(QStringLiteral("memo_child"))->item(i)->text();
            return int(QDialog::Rejected);
        });
        form_->BitBtn_childClick();
        QCOMPARE(listed, (QStringList{"K0000001", "K0000002"}));
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT connote FROM export")).value(0).value(0).toString(),
                 QStringLiteral(";K0000001;K0000002;"));
        // A waybill of one piece asks nothing.
        seam_->clear();
        set_weight(form_, QStringLiteral("1.00"));
        // The pieces field went back to 1 after the parcel of three, so this waybill has no
        // sub-numbers to ask for.
        enter_number(form_, good_number(330000002));
        QCOMPARE(seam_->dialogs(), QStringList());
    }

    // Unticking 重量 gives a document at the DOX weight limit.
    void weight_box_off_gives_dox()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        child<QCheckBox>(form_, "CheckBox_22")->click();
        // The weight is the company's text for the DOX limit and the field is locked, so a
        // document cannot be given another weight while the box is off.
        QCOMPARE(child<QComboBox>(form_, "ComboBox_prod")->currentText(), QStringLiteral("DOX"));
        QCOMPARE(child<QLineEdit>(form_, "Edit_weig")->text(), company().company_doxweig_text);
        QVERIFY(!child<QLineEdit>(form_, "Edit_weig")->isEnabled());
    }

    // Network kx prices each parcel; an agent with a prepaid account is
    // refused when the price cannot be had (offline) instead of receiving
    // for nothing, and when the balance would fall below the minimum.
    void prepaid_agent_in_kx()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        const QString network = login().login_network;
        const QString type = login().login_station_type;
        const PrepaidValues before = prepaid();
        login().login_network = QStringLiteral("kx");
        login().login_station_type = QStringLiteral("3");
        // The values are the account flag, a balance of 1000.00 and a minimum of 500.00. There is
        // plenty of room above the minimum, so the refusals below come from the missing price and
        // not from the balance.
        set_prepaid({true, Decimal(100000, 2), Decimal(50000, 2)});
        login().login_online = false;
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(300000001));
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_no_price_prepaid});
        QCOMPARE(local_jobnos(), QStringList());
        // Online: the station has no price here, which the server says.
        login().login_online = true;
        seam_->clear();
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(300000002));
        QCOMPARE(seam_->texts(), QStringList{address_weig::text_no_station_price});
        QCOMPARE(local_jobnos(), QStringList());
        login().login_network = network;
        login().login_station_type = type;
        set_prepaid(before);
        // The rule itself.
        QVERIFY(address_weig::prepaid_allows(Decimal(100000, 2), Decimal(20000, 2), Decimal(30000, 2), Decimal(50000, 2)));
        QVERIFY(!address_weig::prepaid_allows(Decimal(100000, 2), Decimal(20000, 2), Decimal(30001, 2), Decimal(50000, 2)));
    }

    // Network kx with a price: the freight into the centre is stored and
    // counted; the prepaid balance less the list's freight less the new
    // charge below the minimum refuses the parcel with its charge.
    void priced_in_kx()
    {
        // A small tariff for station CA1: destination D1 lies in area Q1, and Q1 has a price. D3
        // gets no area, so the same call for it answers 2, while 0 means that a charge was found.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q1', 'D1', '甲地');"
            "INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) "
            "VALUES (101, '重量報價', 'A', 0, 'ZA', 'NA0');"
            "INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, "
            "isseal, sealquote) VALUES (101, '', '', 'Q1', 0, 5, '', 1, 10, 0.5, 2, false, 0);"
            "UPDATE cust SET discnt = 101 WHERE clno = 'CA1'")));
        // The charge is taken from the server and not written into the test, so the balance below
        // fits whatever the tariff gives. The code is passed as 'ca1 ', in lower case and with a
        // blank, and must still find CA1.
        const QStringList priced = db_->rows(QStringLiteral(
            "SELECT return_value || '|' || charge FROM st_kestrova_address_quote20051228('', 1.00, 'D1', 'SPX', 'ca1 ', '', 0)"));
        QCOMPARE(priced.size(), 1);
        QVERIFY2(priced.first().startsWith(QLatin1String("0|")), qPrintable(priced.first()));
        const Decimal charge = *Decimal::parse(priced.first().mid(2));
        QVERIFY(charge.sign() > 0);
        QCOMPARE(db_->rows(QStringLiteral(
                     "SELECT return_value FROM st_kestrova_address_quote20051228('', 1.00, 'D3', 'SPX', 'CA1', '', 0)")),
                 QStringList{"2"});

        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        LoginValues& l = login();
        const QString network = l.login_network, type = l.login_station_type, code = l.login_station_code;
        const PrepaidValues before = prepaid();
        l.login_network = QStringLiteral("kx");
        l.login_station_type = QStringLiteral("3");
        l.login_station_code = QStringLiteral("CA1");
        const Decimal minimum(5000, 2);
        // The balance lies one hundredth below what two parcels need. With a charge of 12.00 and
        // the minimum of 50.00 it is 73.99: the first parcel leaves 61.99 and is taken, the second
        // would leave 49.99 and is refused. This works only if the freight already in the list is
        // counted.
        set_prepaid({true, minimum + charge + charge - Decimal(1, 2), minimum});
        set_weight(form_, QStringLiteral("1.00"));
        seam_->clear();
        enter_number(form_, good_number(320000001));
        // The messages are copied after each parcel and compared only once the login and prepaid
        // values are back. The second copy also holds those of the first parcel, so a single text
        // in it means that only the second was refused.
        const QStringList first_texts = seam_->texts();
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(320000002));
        const QStringList texts = seam_->texts();
        l.login_network = network;
        l.login_station_type = type;
        l.login_station_code = code;
        set_prepaid(before);
        QCOMPARE(first_texts, QStringList());
        QCOMPARE(texts, QStringList{address_weig::prepaid_text(charge)});
        QCOMPARE(local_jobnos(), QStringList{good_number(320000001)});
        QCOMPARE(raw_rows(local_path(), QStringLiteral("SELECT n5 FROM export")).value(0).value(0).toLongLong(),
                 charge.rounded(2).units());
        QCOMPARE(status(form_).at(3), charge.rounded(2).to_string(2));
    }

    // The upload: each row becomes a waybill with its receiving scan (and
    // the shipping scan when shipped at once); a number the server has from
    // another entry stays with the duplicate warning.
    void upload_creates_waybill_and_scans()
    {
        // The server gets this number under another id, so the upload cannot take the listed row
        // for a repeat of its own and must treat it as a duplicate.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, mani_id) VALUES ('%1', 'elsewhere')")
                              .arg(good_number(400000002))));
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_, true);
        for (qint64 n : {400000001LL, 400000002LL, 400000003LL}) {
            set_weight(form_, QStringLiteral("2.50"));
            child<QLineEdit>(form_, "Edit_cod")->setText(QStringLiteral("88"));
            enter_number(form_, good_number(n));
        }
        // The fourth parcel is received without being shipped. It also sets no amount to collect,
        // and the 0.00 expected for it below shows that the amount of the parcel before does not
        // carry over.
        child<QCheckBox>(form_, "CheckBox_shipment")->click();
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(400000004));
        QCOMPARE(local_jobnos().size(), 4);
        seam_->clear();
        seam_->answer(seam::No);  // no print first
        form_->BitBtn2Click();
        // The kept row does not stop the others: the two parcels after it in the list are stored
        // as well, and the closing message speaks of rows kept.
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_kept}));
        QCOMPARE(local_jobnos(), QStringList{good_number(400000002)});
        QCOMPARE(db_->rows(QStringLiteral("SELECT m.jobno || '|' || m.pcs || '|' || m.weig || '|' || m.traffic || '|' || "
                                          "coalesce(m.made, '') || '|' || m.cod_charge || '|' || m.loc_code || '|' || "
                                          "m.ctrno FROM manifest m WHERE m.jobno IN ('%1', '%2') ORDER BY m.jobno")
                               .arg(good_number(400000001), good_number(400000004))),
                 (QStringList{good_number(400000001) + "|1|2.50|快遞|RMB|88.00|NA0|SA1",
                              good_number(400000004) + "|1|1.00|快遞||0.00|NA0|SA1"}));
        // Descending order by code puts PU before DF for each parcel. The receiving scan names the
        // hand-over party SA1, the shipping scan the next station NA1. The duplicate number has no
        // line here, so a refused row leaves no scan behind.
        QCOMPARE(db_->rows(QStringLiteral("SELECT p.jobno || '|' || p.stat_code || '|' || p.stat_name || '|' || "
                                          "coalesce(p.ctrno, '') FROM pod p WHERE p.jobno LIKE '40000000%' "
                                          "ORDER BY p.jobno, p.stat_code DESC")),
                 (QStringList{good_number(400000001) + "|PU|甲站收件入庫|SA1", good_number(400000001) + "|DF|離開甲站|NA1",
                              good_number(400000003) + "|PU|甲站收件入庫|SA1", good_number(400000003) + "|DF|離開甲站|NA1",
                              good_number(400000004) + "|PU|甲站收件入庫|SA1"}));
        QCOMPARE(status(form_).first(), QStringLiteral("1"));
    }

    // A row sent again after its answer was lost (the row still listed) is
    // recognised by its stored id: the server keeps one waybill and one scan
    // and the row leaves the list.
    void upload_repeated()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        set_weight(form_, QStringLiteral("3.00"));
        enter_number(form_, good_number(500000001));
        const QList<QVariantList> before = raw_rows(local_path(), QStringLiteral("SELECT * FROM export"));
        QCOMPARE(before.size(), 1);
        // upload() needs only a logged-in link and the path of the local file, so it is called
        // here without the window and its questions.
        ServerLink link(QStringLiteral("kestrova.test.weig"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        QCOMPARE(address_weig::upload(link, local_path()).stored, 1);
        // The answer "lost": the row is back as it was.
        QString error;
        // The id is read back from the server because it is what marks the row as the same entry;
        // the row put back with a new id would be kept as a duplicate.
        const QString mani_id = db_->rows(QStringLiteral("SELECT mani_id FROM manifest WHERE jobno = '%1'")
                                              .arg(good_number(500000001))).value(0);
        QVERIFY(!mani_id.isEmpty());
        raw_rows(local_path(),
                 QStringLiteral("INSERT INTO export (jobno, mani_id, pcs, weig, custno, shipp1, operator, clno) "
                                "VALUES ('%1', '%2', 1, 300, 'NA0', '甲站', 'CLK', 'SA1')")
                     .arg(good_number(500000001), mani_id),
                 &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const address_weig::UploadResult again = address_weig::upload(link, local_path());
        // The repeat counts as stored and not as kept, which is why the row may leave the list
        // even though the server wrote nothing new.
        QCOMPARE(again.stored, 1);
        QCOMPARE(again.kept, 0);
        QCOMPARE(local_jobnos(), QStringList());
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = '%1'").arg(good_number(500000001))),
                 QStringList{"1"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = '%1'").arg(good_number(500000001))),
                 QStringList{"1"});
    }

    // The server goes away while the upload waits: the message, every row
    // still listed and none on the server; the next upload stores each once.
    void upload_lost_server()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        for (qint64 n : {600000001LL, 600000002LL}) {
            set_weight(form_, QStringLiteral("1.00"));
            enter_number(form_, good_number(n));
        }
        // The lock is taken after the parcels are entered and makes the upload wait at its first
        // write to manifest. That gives a sure moment for the server to disappear, with no
        // guessing at times.
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        // The click below does not return until the upload is over, but it keeps the event loop
        // running meanwhile, so this timer fires inside it. It must be set before the click.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            // Only the station user's connections that wait for a lock in this database are ended,
            // which is the upload's own. The session holding the table is not waiting and goes on,
            // so it can release the lock afterwards.
            QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND usename = '%1' "
                                             "AND wait_event_type = 'Lock'")
                                  .arg(testserver::station_user)));
            held.release();
        });
        seam_->clear();
        seam_->answer(seam::No);
        form_->BitBtn2Click();
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_upload_failed}));
        QCOMPARE(local_jobnos().size(), 2);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno LIKE '60000000%'")),
                 QStringList{"0"});
        // The same window uploads again without a new login by the test, so the lost connection
        // has to be made good by the program. Two rows on the server then show that the first
        // attempt left no part of itself behind.
        seam_->clear();
        seam_->answer(seam::No);
        form_->BitBtn2Click();
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_uploaded}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno LIKE '60000000%'")),
                 QStringList{"2"});
    }

    // Two workstations receiving one number at once: the second waits for
    // the first's transaction, then hears that the number is taken and keeps
    // its row; the server has the first's waybill only.
    void two_workstations_at_once()
    {
        const QString number = good_number(620000001);
        QString error;
        // The row goes straight into the local file with an id ending in "second", different from
        // the one the other workstation gives the same number.
        raw_rows(local_path(),
                 QStringLiteral("INSERT INTO export (jobno, mani_id, pcs, weig, custno, shipp1, operator, clno) "
                                "VALUES ('%1', '%1second', 1, 100, 'NA0', '甲站', 'CLK', 'SA1')")
                     .arg(number),
                 &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            // The other workstation's waybill is written by the session that holds the table, as
            // part of letting go. The number is thus still free when the upload begins to wait and
            // taken by the time it goes on.
            held.release(QStringLiteral("INSERT INTO manifest (jobno, mani_id) VALUES ('%1', 'first')").arg(number));
        });
        ServerLink link(QStringLiteral("kestrova.test.weig.two"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        const address_weig::UploadResult r = address_weig::upload(link, local_path());
        // A number that is taken is a refused row and not a failed upload: failed stays false and
        // the row is counted in kept.
        QVERIFY2(!r.failed, qPrintable(r.error));
        QCOMPARE(r.kept, 1);
        QCOMPARE(local_jobnos(), QStringList{number});
        QCOMPARE(db_->rows(QStringLiteral("SELECT mani_id FROM manifest WHERE jobno = '%1'").arg(number)),
                 QStringList{"first"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = '%1'").arg(number)), QStringList{"0"});
    }

    // A second press, closing and deleting while the upload waits for the
    // server change nothing; each row reaches the server once.
    void repeated_press_during_upload()
    {
        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        for (qint64 n : {610000001LL, 610000002LL}) {
            set_weight(form_, QStringLiteral("1.00"));
            enter_number(form_, good_number(n));
        }
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        bool close_refused = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(held.waiting() > 0);
            // These calls run inside the first upload, while the click below is still waiting. The
            // close event is sent directly so that its accepted flag can be read afterwards.
            form_->BitBtn2Click();
            form_->BitBtn_deleteClick();
            QCloseEvent close;
            QApplication::sendEvent(form_.data(), &close);
            close_refused = !close.isAccepted();
            held.release();
        });
        seam_->clear();
        seam_->answer(seam::No);
        form_->BitBtn2Click();
        QVERIFY(close_refused);
        // One question and one result are all the messages there are, so neither the second press
        // nor the deletion got as far as asking anything.
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_uploaded}));
        // The total and the number of different waybills must agree: a parcel sent twice would
        // give 3|2 or more.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) || '|' || count(DISTINCT jobno) FROM manifest "
                                          "WHERE jobno LIKE '61000000%'")),
                 QStringList{"2|2"});
        QCOMPARE(local_jobnos(), QStringList());
    }

    // A client killed during its upload (a real process, killed after the
    // server took its first row and before that row left the list): each row
    // is on the server or still listed, never lost; the next upload
    // recognises the row the server has and leaves each on the server
    // exactly once.
    void upload_killed_client()
    {
        // With twelve rows there is still work left when the first has been answered, so the kill
        // comes in the middle of the list.
        const int count = 12;
        for (int i = 1; i <= count; ++i) {
            const QString number = good_number(700000000 + i);
            QString error;
            // The rows are written directly and their ids are fixed, number plus suffix. The
            // killed client and the later upload send the same ids, by which a row already taken
            // is recognised.
            raw_rows(local_path(),
                     QStringLiteral("INSERT INTO export (jobno, mani_id, pcs, weig, custno, shipp1, operator, clno, date, datem) "
                                    "VALUES ('%1', '%1abcdefghij', 1, 100, 'NA0', '甲站', 'CLK', 'SA1', "
                                    "'2026-01-02 00:00:00', '2026-01-02 10:00:00')")
                         .arg(number),
                     &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QProcess child_process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        child_process.setProcessEnvironment(env);
        child_process.setProcessChannelMode(QProcess::SeparateChannels);
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/scalereceiving_uploader");
        // The helper gets an open session for CLK on its command line along with the local file
        // and the database name, so it needs no login of its own.
        const QString session = db_->open_session(QStringLiteral("CLK"));
        QVERIFY(!session.isEmpty());
        child_process.start(program, {local_path(), db_->name(), session});
        QVERIFY2(child_process.waitForStarted(), qPrintable(child_process.errorString()));
        QByteArray said;
        // Output can come in pieces, so it is collected until the word is complete. The wait also
        // ends when the process does, so a helper that fails early is reported at once with its
        // error output.
        const bool answered = QTest::qWaitFor([&] {
            said += child_process.readAllStandardOutput();
            return said.contains("answered") || child_process.state() == QProcess::NotRunning;
        }, 30000);
        QVERIFY2(answered && said.contains("answered"),
                 qPrintable(QString::fromLocal8Bit(said + child_process.readAllStandardError())));
        // On Unix this sends SIGKILL, which the process cannot catch: no destructor runs and no
        // open transaction is finished.
        child_process.kill();
        QVERIFY(child_process.waitForFinished());
        int on_server = 0;
        int both = 0;
        for (int i = 1; i <= count; ++i) {
            const QString number = good_number(700000000 + i);
            const int server = db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = '%1'").arg(number))
                                   .value(0).toInt();
            const bool local = local_jobnos().contains(number);
            // A parcel may be on the server, in the list or in both, but not in neither and not
            // twice on the server.
            QVERIFY2(server == 1 || local, qPrintable(number + " lost"));
            QVERIFY(server <= 1);
            on_server += server;
            both += server == 1 && local ? 1 : 0;
        }
        // Killed between the server's commit and the list's: the row is in
        // both, which the next upload sorts out.
        QVERIFY(on_server >= 1);
        // The kill came after the server's answer and before the list was changed, so at least one
        // row must be in both places. Without this check the test could pass without having met
        // the case it is for.
        QVERIFY(both >= 1);
        ServerLink link(QStringLiteral("kestrova.test.weig.kill"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        const address_weig::UploadResult rest = address_weig::upload(link, local_path());
        QVERIFY2(!rest.failed, qPrintable(rest.error));
        QCOMPARE(local_jobnos(), QStringList());
        // Twelve in total and twelve different, the parcels sent before the kill included; the
        // count of receiving scans below must match as well.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) || '|' || count(DISTINCT jobno) FROM manifest "
                                          "WHERE jobno LIKE '70000%'")),
                 QStringList{QStringLiteral("%1|%1").arg(count)});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno LIKE '70000%' AND stat_code = 'PU'")),
                 QStringList{QString::number(count)});
    }

    // The procedure refuses an unknown operator; closing with rows asks and
    // Yes uploads with the window left open.
    void procedure_and_closing()
    {
        // A row stamped by nobody the network knows is refused by the server and stays.
        QString error;
        raw_rows(local_path(),
                 QStringLiteral("INSERT INTO export (jobno, mani_id, pcs, weig, custno, shipp1, operator, clno) "
                                "VALUES ('%1', '%1x', 1, 100, 'NA0', '甲站', 'NOBODY', 'SA1')")
                     .arg(good_number(800000001)),
                 &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ServerLink link(QStringLiteral("kestrova.test.weig.proc"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        const address_weig::UploadResult refused = address_weig::upload(link, local_path());
        // Unlike a duplicate number, which is counted as kept, a refusal by the server's procedure
        // makes the whole result failed and carries its text in error.
        QVERIFY(refused.failed);
        QVERIFY2(refused.error.contains(QStringLiteral("操作員「NOBODY」不是本網絡的用戶")), qPrintable(refused.error));
        QCOMPARE(local_jobnos(), QStringList{good_number(800000001)});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = '%1'").arg(good_number(800000001))),
                 QStringList{"0"});
        // The refused row is taken away so that the window opened next starts with an empty list
        // and uploads only its own parcel.
        clear_local();

        form_ = open_form();
        QVERIFY(form_);
        prepare_typing(form_);
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(800000002));
        seam_->clear();
        seam_->answer(seam::Yes);
        QCloseEvent close;
        // The event is sent directly so that the window can upload and then refuse it. The close
        // is not accepted after Yes, and form_ must still be there for the second half of the
        // test.
        QApplication::sendEvent(form_.data(), &close);
        QVERIFY(!close.isAccepted());
        QCOMPARE(seam_->messages().first().text, address_weig::text_save_on_close);
        QCOMPARE(seam_->messages().first().default_button, seam::Yes);
        QCOMPARE(seam_->texts().last(), address_weig::text_uploaded);
        QVERIFY(form_);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = '%1'").arg(good_number(800000002))),
                 QStringList{"1"});

        // No: the window closes and the rows wait for the next time.
        set_weight(form_, QStringLiteral("1.00"));
        enter_number(form_, good_number(800000003));
        close_form(form_, seam::No);
        QCOMPARE(local_jobnos(), QStringList{good_number(800000003)});
        form_ = open_form();
        QVERIFY(form_);
        // The count comes from a window just opened, so the row was loaded from the file and the
        // totals were worked out from it again.
        QCOMPARE(form_->list()->record_count(), 1);
        QCOMPARE(status(form_).first(), QStringLiteral("1"));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the windows need, and runs the private
// slots in the order they are declared. The class has Q_OBJECT in a .cpp file, so the generated
// moc code must be included after it.
QTEST_MAIN(tst_scalereceiving)
#include "tst_scalereceiving.moc"

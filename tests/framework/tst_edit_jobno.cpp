// The waybill-number edit: how validate_jobno cleans and judges the text
// (a table of typed numbers, limits and the silencing switch), and the edit
// in a scan form whose exit handler checks the number, sounds the error and
// keeps the focus, as the scan dialogs do; the scale dialog's short entries.

#include "apppath.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "mycommon.h"
#include "scriptedseam.h"
#include "typetext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The expected texts; each case fills %1 with the limit that was in force, such as 5 or 20.
const QString too_short = QStringLiteral("運單號碼長度不能小於%1！");
const QString too_long = QStringLiteral("運單號碼長度不能大於%1！");

// Runs the pending events, then keeps the event loop going for 20 ms, so that focus changes and
// what follows from them are finished before a test looks at the result.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// A scan window as the scan dialogs build theirs: a field before, the
// number, the pieces. Leaving the number checks it; a refused number plays
// the error sound twice and takes the focus back. The scale dialog lowers
// Min to 1 before each check, since it reads short entries as a piece count.
class ScanForm : public QWidget {
public:
    QLineEdit* Edit_before;
    TEdit_jobno* Edit_jobno;
    TEdit_new* Edit_pcs;
    bool short_entries = false;
    // Counts every run of the exit handler, including those that end early on an empty number.
    int exits = 0;

    // The fields are created in the order before, number, pieces, which Qt also takes as the tab
    // order; the tests move between them with Tab. The form is their parent and deletes them.
    ScanForm()
    {
        setObjectName(QStringLiteral("ScanForm"));
        auto* layout = new QVBoxLayout(this);
        Edit_before = new QLineEdit(this);
        Edit_before->setObjectName(QStringLiteral("Edit_before"));
        Edit_jobno = new TEdit_jobno(this);
        Edit_jobno->setObjectName(QStringLiteral("Edit_jobno"));
        Edit_pcs = new TEdit_new(this);
        Edit_pcs->setObjectName(QStringLiteral("Edit_pcs"));
        layout->addWidget(Edit_before);
        layout->addWidget(Edit_jobno);
        layout->addWidget(Edit_pcs);
        connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { jobno_exit(); });
    }

private:
    // A refused number is also cleared by validate_jobno, so the focus returns to an empty field.
    // Leaving it again then takes the early return, and the user is not held there.
    void jobno_exit()
    {
        ++exits;
        // Returns before the limits are touched: for an empty or blank text neither SetMin nor
        // validate_jobno runs.
        if (Edit_jobno->text().trimmed().isEmpty())
            return;
        // Must come before the check, because a Min still at 0 would become 5 there and a count
        // such as "3" would be refused.
        if (short_entries)
            Edit_jobno->SetMin(1);
        if (!Edit_jobno->validate_jobno()) {
            play_wav(this, QStringLiteral("wav_error.wav"), 2);
            Edit_jobno->setFocus(Qt::OtherFocusReason);
        }
    }
};

// An application folder with the error sound, made the program's.
struct SoundFolder {
    QTemporaryDir dir;
    SoundFolder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("wav"));
        QFile sound(dir.path() + QStringLiteral("/wav/wav_error.wav"));
        if (sound.open(QIODevice::WriteOnly))
            sound.write("RIFF");
        set_app_dir(dir.path());
    }
};

}  // namespace

// The first tests drive the edit alone; the later ones put it in ScanForm and move the focus with
// real key presses, so that the exit handler starts the check.
class tst_edit_jobno : public QObject {
    Q_OBJECT

private slots:
    // A min or max of 0 asks for the default limit, 5 or 20. In every refused row the text
    // afterwards is empty, whether or not a message was shown.
    void validate_jobno_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("left");  // the text afterwards
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QString n20 = QStringLiteral("12345678901234567890");
        const QString eleven_chinese = QStringLiteral("一二三四五六七八九十甲");

        // Trimmed and upper-cased this is A1234567A; with an A at both ends the pair is dropped
        // and 1234567 stays. The next two rows have an A at one end and keep it.
        QTest::newRow("A at both ends, blanks around") << " a1234567a " << 0 << 0 << false << true << "1234567" << none;
        QTest::newRow("A at the start only") << "A1234567" << 0 << 0 << false << true << "A1234567" << none;
        QTest::newRow("A at the end only") << "1234567a" << 0 << 0 << false << true << "1234567A" << none;
        QTest::newRow("letters, digits and minus") << "hk-12ab" << 0 << 0 << false << true << "HK-12AB" << none;
        QTest::newRow("five, the shortest") << "12345" << 0 << 0 << false << true << "12345" << none;
        QTest::newRow("twenty, the longest") << n20 << 0 << 0 << false << true << n20 << none;
        QTest::newRow("four with Min 0") << "1234" << 0 << 0 << false << false << "" << QStringList{too_short.arg(5)};
        QTest::newRow("four with Min 1") << "1234" << 1 << 0 << false << true << "1234" << none;
        // Six characters as typed, but the length is judged after the pair of A's is removed: 1234
        // has four, below 5.
        QTest::newRow("five after the A's are gone") << "A1234A" << 0 << 0 << false << false << ""
                                                     << QStringList{too_short.arg(5)};
        QTest::newRow("twenty-one with Max 0") << n20 + "1" << 0 << 0 << false << false << ""
                                               << QStringList{too_long.arg(20)};
        QTest::newRow("nine with Max 8") << "123456789" << 0 << 8 << false << false << ""
                                         << QStringList{too_long.arg(8)};
        // A forbidden character is refused without a message, unlike a wrong length.
        QTest::newRow("blank inside") << "12 34567" << 0 << 0 << false << false << "" << none;
        QTest::newRow("punctuation") << "1234567/" << 0 << 0 << false << false << "" << none;
        // This row and the next two are far below the minimum of 5, yet they are refused silently
        // and not reported as too short.
        QTest::newRow("AA") << "AA" << 0 << 0 << false << false << "" << none;
        QTest::newRow("A alone") << " a " << 0 << 0 << false << false << "" << none;
        QTest::newRow("blanks only") << "   " << 0 << 0 << false << false << "" << none;
        // Counted in bytes this is 2 × 2 + 3 = 7, within 5 to 20, so the length is not what
        // refuses it.
        QTest::newRow("Chinese is refused without a message") << QStringLiteral("中文123") << 0 << 0 << false << false
                                                              << "" << none;
        // 11 characters, 22 bytes: counted in bytes, too long.
        QTest::newRow("Chinese counts two bytes") << eleven_chinese << 0 << 0 << false << false << ""
                                                  << QStringList{too_long.arg(20)};
        // A full upper-casing would turn ß into SS and let it through.
        QTest::newRow("only a-z are upper-cased") << QStringLiteral("ß12345") << 0 << 0 << false << false << ""
                                                  << none;
        // Silencing changes the messages alone: the result and the text afterwards are the same as
        // in the matching rows above.
        QTest::newRow("silent: too short") << "1234" << 0 << 0 << true << false << "" << none;
        QTest::newRow("silent: too long") << n20 + "1" << 0 << 0 << true << false << "" << none;
        QTest::newRow("silent: accepted") << "a1234567a" << 0 << 0 << true << true << "1234567" << none;
    }

    void validate_jobno()
    {
        QFETCH(QString, typed);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(bool, silent);
        QFETCH(bool, result);
        QFETCH(QString, left);
        QFETCH(QStringList, messages);
        ScriptedSeam seam;
        TEdit_jobno edit;
        edit.SetMin(min);
        edit.SetMax(max);
        // Passing true turns the messages off, the reverse of what the name suggests.
        edit.set_isshowmessgee(silent);
        edit.setText(typed);
        QCOMPARE(edit.validate_jobno(), result);
        QCOMPARE(edit.text(), left);
        QCOMPARE(seam.texts(), messages);
        // Any message shown must be a plain one, without an icon and with OK as its one button.
        // The loop does nothing in the cases that expect no message.
        for (const ShownMessage& m : seam.messages()) {
            QCOMPARE(m.icon, seam::Icon::None);
            QCOMPARE(m.buttons, seam::Buttons(seam::Ok));
        }
    }

    // The limits left at 0 are replaced by 5 and 20 at the first check and
    // keep them; the published properties read and write the same values.
    void default_limits_are_stored()
    {
        ScriptedSeam seam;
        TEdit_jobno edit;
        QCOMPARE(edit.property("Min").toInt(), 0);
        QCOMPARE(edit.property("Max").toInt(), 0);
        QCOMPARE(edit.property("isshowmessgee").toBool(), false);
        edit.setText(QStringLiteral("12345"));
        QVERIFY(edit.validate_jobno());
        QCOMPARE(edit.Min(), 5);
        QCOMPARE(edit.Max(), 20);
        // setProperty returns true only for a property the class declares, so this also shows that
        // Min is published and writable.
        QVERIFY(edit.setProperty("Min", 7));
        QCOMPARE(edit.Min(), 7);
        // The text is still 12345 from the accepted check; five characters now fall short of 7. It
        // is the one message of the test, since the first check passed.
        QVERIFY(!edit.validate_jobno());
        QCOMPARE(seam.texts(), QStringList{too_short.arg(7)});
    }

    // --- In a scan form ---------------------------------------------------------

    void scan_form_checks_on_leaving_data()
    {
        QTest::addColumn<bool>("short_entries");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");  // the focus moves on
        QTest::addColumn<QString>("left");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("scanned with its A's") << false << "a1234567a" << true << "1234567" << QStringList();
        QTest::newRow("blank inside") << false << "123 4567" << false << "" << QStringList();
        QTest::newRow("too short") << false << "1234" << false << "" << QStringList{too_short.arg(5)};
        QTest::newRow("scale dialog: a piece count") << true << "3" << true << "3" << QStringList();
        // Lowering Min to 1 leaves Max alone, so 21 characters still exceed the default of 20.
        QTest::newRow("scale dialog: still too long") << true << "123456789012345678901" << false << ""
                                                      << QStringList{too_long.arg(20)};
    }

    void scan_form_checks_on_leaving()
    {
        QFETCH(bool, short_entries);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, left);
        QFETCH(QStringList, messages);
        // Declared before the form, so the sound folder is still there while the form exists.
        SoundFolder folder;
        ScriptedSeam seam;
        ScanForm form;
        form.short_entries = short_entries;
        form.resize(300, 150);
        form.show();
        // Key focus goes to the active window, so the test waits for activation before it relies
        // on hasFocus or on leaving a field.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* jobno = form.findChild<TEdit_jobno*>(QStringLiteral("Edit_jobno"));
        auto* pcs = form.findChild<TEdit_new*>(QStringLiteral("Edit_pcs"));
        QVERIFY(jobno && pcs);

        // Starts one field earlier so that the number is entered by Tab, as at the keyboard.
        form.Edit_before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(form.Edit_before, Qt::Key_Tab);
        settle();
        QVERIFY(jobno->hasFocus());
        type_text(jobno, typed);
        QTest::keyClick(jobno, Qt::Key_Tab);
        settle();

        // Still 1 for a refused number: taking the focus back from the pieces is not another exit
        // of the number.
        QCOMPARE(form.exits, 1);
        QCOMPARE(jobno->text(), left);
        QCOMPARE(seam.texts(), messages);
        QCOMPARE(pcs->hasFocus(), accepted);
        QCOMPARE(jobno->hasFocus(), !accepted);
        // A refusal makes one request to play the sound with a repeat count of 2, not two
        // requests.
        QCOMPARE(seam.sounds().size(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY(seam.sounds().constFirst().path.endsWith(QStringLiteral("/wav/wav_error.wav")));
            QCOMPARE(seam.sounds().constFirst().times, 2);
        }
    }

    // An empty number is left alone: no check, no sound, the focus moves on.
    void empty_number_passes_by()
    {
        SoundFolder folder;
        ScriptedSeam seam;
        ScanForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Edit_jobno->setFocus(Qt::OtherFocusReason);
        settle();
        QTest::keyClick(form.Edit_jobno, Qt::Key_Tab);
        settle();
        QVERIFY(form.Edit_pcs->hasFocus());
        QCOMPARE(seam.messages().size(), 0);
        QCOMPARE(seam.sounds().size(), 0);
        // Shows that the check did not run: validate_jobno would have replaced the 0 with 5.
        QCOMPARE(form.Edit_jobno->Min(), 0);
    }
};

QTEST_MAIN(tst_edit_jobno)
#include "tst_edit_jobno.moc"

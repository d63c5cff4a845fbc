// The helpers every widget test relies on: typing Chinese into widgets and
// answering the program's boxes and forms through the seam.

#include "scriptedseam.h"
#include "seam.h"
#include "typetext.h"

#include <QDialog>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

// Drives type_text and the seam's free functions with real widgets and compares what arrives. A
// ScriptedSeam local to a test takes over the seam calls made while it lives, so an answer,
// handler or file name has to be queued on it before the call that uses it. The typing tests need
// no seam, and no test relies on state left by another.
class tst_testsupport : public QObject {
    Q_OBJECT

private slots:
    void types_chinese_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("traditional") << QStringLiteral("快遞服務系統");
        QTest::newRow("mixed") << QStringLiteral("台北 TPE-01 站");
        // The first and last characters take two UTF-16 units each, so this text of three
        // characters has a QString size of 5. Typing that split a pair would fail the comparison.
        QTest::newRow("outside the basic plane") << QStringLiteral("𠀀A😀");
    }

    void types_chinese()
    {
        QFETCH(QString, text);
        QLineEdit edit;
        edit.setMaxLength(100);
        type_text(&edit, text);
        QCOMPARE(edit.text(), text);
        QTextEdit memo;
        type_text(&memo, text);
        QCOMPARE(memo.toPlainText(), text);
    }

    void typing_respects_the_edit()
    {
        QLineEdit edit;
        edit.setMaxLength(3);
        // Four characters against a limit of three: the first three stay and the last is dropped,
        // as for a user at the keyboard.
        type_text(&edit, QStringLiteral("收件入庫"));
        QCOMPARE(edit.text(), QStringLiteral("收件入"));
    }

    void answers_boxes_in_order_and_records_them()
    {
        ScriptedSeam seam;
        // One answer serves one box: the first question uses it up, and the second falls back to
        // its default.
        seam.answer(seam::Yes);
        QCOMPARE(seam::ask(nullptr, QStringLiteral("要繼續嗎？")), seam::Yes);
        // Unscripted: the default button, which for questions is No.
        QCOMPARE(seam::ask(nullptr, QStringLiteral("真的嗎？")), seam::No);
        seam::warning(nullptr, QStringLiteral("警告文字"));
        seam::error(nullptr, QStringLiteral("錯誤文字"));
        seam::information(nullptr, QStringLiteral("提示文字"));
        QCOMPARE(seam.texts(), (QStringList{QStringLiteral("要繼續嗎？"), QStringLiteral("真的嗎？"), QStringLiteral("警告文字"),
                                            QStringLiteral("錯誤文字"), QStringLiteral("提示文字")}));
        // Records keep the order of the calls: 0 and 1 are the questions, 2 the warning, 3 the
        // error, 4 the information.
        const QList<ShownMessage>& m = seam.messages();
        QCOMPARE(m.at(0).title, QStringLiteral("提示"));
        QCOMPARE(m.at(0).default_button, seam::No);
        QCOMPARE(m.at(2).title, QStringLiteral("警告"));
        QCOMPARE(m.at(3).title, QStringLiteral("錯誤"));
        QCOMPARE(m.at(4).title, QStringLiteral("提示"));
        seam::play_sound(QStringLiteral("/wav/wav_error.wav"), 2);
        // A sound repeated twice is one record with times 2, not two records.
        QCOMPARE(seam.sounds().size(), 1);
        QCOMPARE(seam.sounds().first().times, 2);
    }

    void runs_forms_through_their_handlers()
    {
        ScriptedSeam seam;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("a_dialog"));
        bool was_visible = false;
        // The handler runs while the form is on screen, so visibility has to be sampled here; by
        // the time run_dialog returns the form is hidden again.
        seam.on_dialog([&](QDialog* d) {
            was_visible = d->isVisible();
            return int(QDialog::Accepted);
        });
        QCOMPARE(seam::run_dialog(&dialog), int(QDialog::Accepted));
        QVERIFY(was_visible);
        QVERIFY(!dialog.isVisible());
        // Without a handler a form is cancelled unseen.
        QCOMPARE(seam::run_dialog(&dialog), int(QDialog::Rejected));
        // The handler served the first run only, yet the rejected second run is recorded too,
        // hence the name twice.
        QCOMPARE(seam.dialogs(), (QStringList{QStringLiteral("a_dialog"), QStringLiteral("a_dialog")}));
        seam.choose_file(QStringLiteral("/tmp/x.xlsx"));
        QCOMPARE(seam::open_file_name(nullptr, {}, {}, {}), QStringLiteral("/tmp/x.xlsx"));
        // The open dialog consumed the chosen path, so this one counts as cancelled and returns an
        // empty name.
        QCOMPARE(seam::save_file_name(nullptr, {}, {}, {}), QString());
    }
};

QTEST_MAIN(tst_testsupport)
#include "tst_testsupport.moc"

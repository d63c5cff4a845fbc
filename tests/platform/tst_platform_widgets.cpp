// The widget seam on real message boxes: what Esc, Enter and closing the box
// answer for the button sets the program asks with.

#include "seam.h"
#include "widgetseam.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

enum class Action { Escape, Enter, Close };

// Acts on the box once it shows, from inside its modal loop. A box still
// open two seconds later is closed without an answer, so that a fault fails
// the test instead of hanging it.
class BoxDriver : public QObject {
public:
    explicit BoxDriver(Action action) : m_action(action)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxDriver::poll);
        m_timer.start(10);
    }

    bool acted() const { return m_acted; }
    QString text() const { return m_text; }

private:
    static QMessageBox* shown_box()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    void poll()
    {
        QMessageBox* box = shown_box();
        if (!box)
            return;
        if (m_acted) {
            // Still open after the action: give up with no answer.
            box->done(int(QMessageBox::NoButton));
            m_timer.stop();
            return;
        }
        m_acted = true;
        m_text = box->text();
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        switch (m_action) {
        case Action::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
        case Action::Enter: QTest::keyClick(target, Qt::Key_Return); break;
        case Action::Close: box->close(); break;
        }
        m_timer.setInterval(2000);
    }

    Action m_action;
    QTimer m_timer;
    bool m_acted = false;
    QString m_text;
};

} // namespace

class TestPlatformWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void message_box_answers_data();
    void message_box_answers();
};

void TestPlatformWidgets::initTestCase()
{
    install_widget_seam();
}

void TestPlatformWidgets::cleanupTestCase()
{
    seam::set_default_backend(nullptr);
    seam::install_backend(nullptr);
}

void TestPlatformWidgets::message_box_answers_data()
{
    QTest::addColumn<seam::Buttons>("buttons");
    QTest::addColumn<seam::Button>("default_button");
    QTest::addColumn<int>("action");
    QTest::addColumn<seam::Button>("answer");

    struct Box {
        const char* name;
        seam::Buttons buttons;
        seam::Button default_button;
        seam::Button escape;
    };
    // The sets the program asks with; a question may default to Yes or OK
    // (the offline question, the save questions of the scan windows), and
    // Esc backs out of it all the same.
    const Box boxes[] = {
        {"Yes|No, default No", seam::Yes | seam::No, seam::No, seam::No},
        {"Yes|No, default Yes", seam::Yes | seam::No, seam::Yes, seam::No},
        {"Ok|Cancel, default Ok", seam::Ok | seam::Cancel, seam::Ok, seam::Cancel},
        {"Ok|Cancel, default Cancel", seam::Ok | seam::Cancel, seam::Cancel, seam::Cancel},
        {"Ok alone", seam::Buttons(seam::Ok), seam::Ok, seam::Ok},
    };
    for (const Box& box : boxes) {
        QTest::addRow("%s: Esc", box.name) << box.buttons << box.default_button << int(Action::Escape) << box.escape;
        QTest::addRow("%s: closing the box", box.name)
            << box.buttons << box.default_button << int(Action::Close) << box.escape;
        QTest::addRow("%s: Enter", box.name)
            << box.buttons << box.default_button << int(Action::Enter) << box.default_button;
    }
}

void TestPlatformWidgets::message_box_answers()
{
    QFETCH(seam::Buttons, buttons);
    QFETCH(seam::Button, default_button);
    QFETCH(int, action);
    QFETCH(seam::Button, answer);
    const QString text = QStringLiteral("連接服務器失敗，是否進入本地繫統？");
    BoxDriver driver{Action(action)};
    const seam::Button got =
        seam::message({nullptr, seam::Icon::Question, seam::title_info, text, buttons, default_button});
    QVERIFY(driver.acted());
    QCOMPARE(driver.text(), text);
    QCOMPARE(got, answer);
}

QTEST_MAIN(TestPlatformWidgets)
#include "tst_platform_widgets.moc"

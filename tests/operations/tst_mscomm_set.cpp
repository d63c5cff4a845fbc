// The scale settings dialog over a real weigher.ini: what it shows, the
// type in use, the rate and port of a type, the check of the two boxes, and
// that it touches nothing else of the file and never creates it.

#include "apppath.h"
#include "formregistry.h"
#include "operations_module.h"
#include "s_mscomm_setdlg.h"
#include "weigherini.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray station_ini = "; scales of the station\r\n"
                               "[WEIGHER]\r\n"
                               "TYPE=QVR1, 楓渚1 ,楓渚3,\r\n"
                               "CURRTYPE=qvr1\r\n"
                               "[QVR1]\r\n"
                               "RATE=9600\r\n"
                               "COM=3\r\n"
                               "[楓渚1]\r\n"
                               "RATE=2400\r\n"
                               "COM=1\r\n"
                               "; a scale of another station\r\n"
                               "[OTHER]\r\n"
                               "RATE=110\r\n"
                               "COM=6\r\n";

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QStringList items(QWidget* d)
{
    auto* list = control<QListWidget>(d, "ListBox_type");
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The list's selection, the two boxes and which controls are enabled.
QStringList state(QWidget* d)
{
    auto* list = control<QListWidget>(d, "ListBox_type");
    QStringList out{QString::number(list->currentRow()), control<QComboBox>(d, "ComboBox_rate")->currentText(),
                    control<QComboBox>(d, "ComboBox_com")->currentText()};
    QStringList enabled;
    for (const char* name : {"ListBox_type", "ComboBox_rate", "ComboBox_com", "BitBtn_default", "BitBtn_edit",
                             "BitBtn_save", "BitBtn_cancel", "BitBtn_close"})
        if (control<QWidget>(d, name)->isEnabled())
            enabled << QString::fromLatin1(name);
    out << enabled.join(QLatin1Char(' '));
    return out;
}

void click(QWidget* d, const char* name)
{
    QTest::mouseClick(control<QPushButton>(d, name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void select_row(QWidget* d, int row)
{
    auto* list = control<QListWidget>(d, "ListBox_type");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    QCoreApplication::processEvents();
}

void type_into(QComboBox* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

const QString browsing = QStringLiteral("ListBox_type BitBtn_default BitBtn_edit BitBtn_close");
const QString editing = QStringLiteral("ComboBox_rate ComboBox_com BitBtn_save BitBtn_cancel BitBtn_close");

}  // namespace

class tst_mscomm_set : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int changes_ = 0;

    QString ini() const { return dir_.path() + QStringLiteral("/weigher.ini"); }

    std::unique_ptr<Ts_mscomm_setdialog> open_dialog()
    {
        auto d = std::make_unique<Ts_mscomm_setdialog>();
        d->show();
        QApplication::setActiveWindow(d.get());
        if (!QTest::qWaitForWindowActive(d.get()))
            qWarning("dialog not active");
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        set_app_dir(dir_.path());
        set_weigher_settings_listener([this] { ++changes_; });
    }

    void init()
    {
        changes_ = 0;
        QVERIFY(write_file(ini(), station_ini));
    }

    void the_menu_opens_it()
    {
        register_mscomm_set_windows();
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_mscomm_setdialog")));
        QVERIFY(qobject_cast<Ts_mscomm_setdialog*>(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("電子稱設置"));
    }

    // The types in their order, the current one (named in another case)
    // marked and shown; a click shows another's values, and one without a
    // section shows none.
    void shows_the_types()
    {
        auto d = open_dialog();
        QCOMPARE(items(d.get()), (QStringList{"QVR1(當前設置)", "楓渚1", "楓渚3"}));
        QCOMPARE(state(d.get()), (QStringList{"0", "9600", "COM3", browsing}));
        select_row(d.get(), 1);
        QCOMPARE(state(d.get()), (QStringList{"1", "2400", "COM1", browsing}));
        select_row(d.get(), 2);
        QCOMPARE(state(d.get()), (QStringList{"2", "", "", browsing}));
        QCOMPARE(read_file(ini()), station_ini);
    }

    // 設置默認值 writes CURRTYPE alone, tells the main window and moves the
    // mark; on the current type it does nothing.
    void makes_a_type_current()
    {
        auto d = open_dialog();
        click(d.get(), "BitBtn_default");
        QCOMPARE(changes_, 0);
        QCOMPARE(read_file(ini()), station_ini);

        select_row(d.get(), 1);
        click(d.get(), "BitBtn_default");
        QCOMPARE(changes_, 1);
        QCOMPARE(items(d.get()), (QStringList{"QVR1", "楓渚1(當前設置)", "楓渚3"}));
        QCOMPARE(state(d.get()), (QStringList{"1", "2400", "COM1", browsing}));
        QByteArray expected = station_ini;
        expected.replace("CURRTYPE=qvr1", "CURRTYPE=楓渚1");
        QCOMPARE(read_file(ini()), expected);
        const ScaleSettings now = read_scale_settings(ini());
        QCOMPARE(now.scale_type, QStringLiteral("楓渚1"));
        QCOMPARE(now.scale_rate, 2400);
        QCOMPARE(now.scale_port, 1);
    }

    // 修改, boxes typed in another case and with blanks, 保存: RATE and the
    // port digit in the type's section; nothing else of the file changes.
    void saves_rate_and_port()
    {
        auto d = open_dialog();
        select_row(d.get(), 1);
        click(d.get(), "BitBtn_edit");
        QCOMPARE(state(d.get()), (QStringList{"1", "2400", "COM1", editing}));
        auto* rate = control<QComboBox>(d.get(), "ComboBox_rate");
        auto* com = control<QComboBox>(d.get(), "ComboBox_com");
        type_into(rate, QStringLiteral(" 19200 "));
        type_into(com, QStringLiteral("com5"));
        QCOMPARE(rate->currentText(), QStringLiteral("19200"));
        control<QPushButton>(d.get(), "BitBtn_save")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(com->currentText(), QStringLiteral("COM5"));
        click(d.get(), "BitBtn_save");
        QCOMPARE(state(d.get()), (QStringList{"1", "19200", "COM5", browsing}));
        QByteArray expected = station_ini;
        expected.replace("[楓渚1]\r\nRATE=2400\r\nCOM=1", "[楓渚1]\r\nRATE=19200\r\nCOM=5");
        QCOMPARE(read_file(ini()), expected);
        // Not the type in use: the main window is not told.
        QCOMPARE(changes_, 0);

        // The type in use: it is.
        select_row(d.get(), 0);
        click(d.get(), "BitBtn_edit");
        type_into(rate, QStringLiteral("4800"));
        click(d.get(), "BitBtn_save");
        QCOMPARE(changes_, 1);
        QCOMPARE(read_scale_settings(ini()).scale_rate, 4800);
        QCOMPARE(read_scale_settings(ini()).scale_port, 3);
    }

    // A text that is none of the items keeps the focus, and 保存 refuses it;
    // 取消 shows the stored values again.
    void refuses_a_text_of_its_own()
    {
        auto d = open_dialog();
        click(d.get(), "BitBtn_edit");
        auto* rate = control<QComboBox>(d.get(), "ComboBox_rate");
        type_into(rate, QStringLiteral("12345"));
        QTest::keyClick(rate, Qt::Key_Tab);
        QTest::qWait(20);
        QCOMPARE(focus_name(), QStringLiteral("ComboBox_rate"));
        click(d.get(), "BitBtn_save");
        QCOMPARE(read_file(ini()), station_ini);
        QCOMPARE(state(d.get()).last(), editing);
        click(d.get(), "BitBtn_cancel");
        QCOMPARE(state(d.get()), (QStringList{"0", "9600", "COM3", browsing}));
        QCOMPARE(read_file(ini()), station_ini);
    }

    // Without the file: nothing listed, nothing written, no file made.
    void missing_file_is_never_created()
    {
        QVERIFY(QFile::remove(ini()));
        auto d = open_dialog();
        QVERIFY(items(d.get()).isEmpty());
        click(d.get(), "BitBtn_default");
        click(d.get(), "BitBtn_edit");
        click(d.get(), "BitBtn_save");
        QVERIFY(!QFile::exists(ini()));
        QCOMPARE(changes_, 0);
    }

    // The file vanishing while the dialog is open: 保存 fails quietly and
    // the dialog stays in its editing state; the file is not made again.
    void failed_write_keeps_the_state()
    {
        auto d = open_dialog();
        click(d.get(), "BitBtn_edit");
        QVERIFY(QFile::remove(ini()));
        click(d.get(), "BitBtn_save");
        QCOMPARE(state(d.get()).last(), editing);
        QVERIFY(!QFile::exists(ini()));
        click(d.get(), "BitBtn_close");
        QVERIFY(!d->isVisible());
    }
};

QTEST_MAIN(tst_mscomm_set)
#include "tst_mscomm_set.moc"

#pragma once

// What the road tests share: a station's staff at work through the
// program's windows, found by objectName, opened from the main window's
// menu as a clerk opens them; the server's and the local buffer's rows to
// compare; a picture of each window when KV_ROAD_SHOTS names a folder.

#include "datamodule_m.h"
#include "mainfrm.h"
#include "rawsqlite.h"
#include "teststation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <memory>

namespace roadkit {

template <class T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

inline bool activate(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

// Chooses `code` in a lookup box as a clerk types it.
inline void choose(QComboBox* box, const QString& code)
{
    box->setFocus();
    box->setEditText(code);
    QTest::keyClick(box, Qt::Key_Return);
}

// The number typed into a scan window's number field, then Enter.
inline void scan(QWidget* d, QLineEdit* edit, const QString& number)
{
    activate(d);
    edit->setFocus();
    edit->setText(number);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline QString in_list(const QStringList& numbers)
{
    QStringList quoted;
    for (const QString& n : numbers)
        quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// A 10-digit number passing the rule: nine digits and their remainder by 7.
inline QString good_number(qint64 first_nine)
{
    const QString head = QStringLiteral("%1").arg(first_nine, 9, 10, QLatin1Char('0'));
    return head + QString::number(first_nine % 7);
}

template <class T>
std::unique_ptr<T> open_dialog()
{
    auto d = std::make_unique<T>();
    d->show();
    if (!activate(d.get()))
        return nullptr;
    return d;
}

// The scan windows' sound files, silent, in the station's folder.
inline bool silent_sounds(const TestStation& station)
{
    QDir(station.path()).mkpath(QStringLiteral("wav"));
    for (const char* name : {"write_data.wav", "wav_ok.wav", "wav_second.wav", "wav_error.wav"}) {
        QFile f(station.file(QStringLiteral("wav/") + QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("RIFF");
    }
    return true;
}

// The station's weigher.ini naming the scale at `device`, a QVR1.
inline bool weigher_at(const TestStation& station, const QString& device)
{
    QFile f(station.file(QStringLiteral("weigher.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("[WEIGHER]\nTYPE=QVR1,霽川捷1,楓渚1,楓渚2,楓渚3,楓渚4\nCURRTYPE=QVR1\n[QVR1]\nRATE=9600\n"
                           "COM=1\nDEVICE=%1\n")
                .arg(device)
                .toUtf8());
    return true;
}

// The rows of the local buffer, values joined by "|".
inline QStringList local_rows(const QString& sql)
{
    QStringList out;
    QString error;
    for (const QVariantList& r : raw_rows(TDataModule_m::database_path(), sql, &error)) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    if (!error.isEmpty())
        out << QStringLiteral("ERROR ") + error;
    return out;
}

// Triggers the menu item `item` ("N31") of the main window and returns the
// window it opened in the MDI area (its form's objectName `form`), or null.
inline QWidget* open_from_menu(Tmainform* main, const char* item, const QString& form)
{
    auto* action = main->findChild<QAction*>(QString::fromLatin1(item));
    if (!action) {
        qWarning("no menu item %s", item);
        return nullptr;
    }
    if (!action->isEnabled() || !action->isVisible()) {
        qWarning("menu item %s (%s) is not open to this user", item, qPrintable(action->text()));
        return nullptr;
    }
    action->trigger();
    QWidget* opened = nullptr;
    QTest::qWaitFor(
        [&] {
            for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
                if (sub->widget() && sub->widget()->objectName() == form && sub->isVisible())
                    opened = sub->widget();
            return opened != nullptr;
        },
        30000);
    if (opened)
        activate(opened);
    return opened;
}

// With KV_ROAD_SHOTS set to a folder, the main window as it shows now,
// saved there as NN_<name>.png in the order taken.
inline void shot(QWidget* main, const QString& name)
{
    const QString folder = qEnvironmentVariable("KV_ROAD_SHOTS");
    if (folder.isEmpty())
        return;
    static int taken = 0;
    QDir().mkpath(folder);
    QApplication::processEvents();
    main->window()->grab().save(
        QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(++taken, 2, 10, QLatin1Char('0')).arg(name)));
}

// Closes a window the way its frame's close button does.
inline void close_window(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

}  // namespace roadkit

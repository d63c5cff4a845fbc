#pragma once

// What the scan-window tests share: a test database with the test's rows,
// a station folder (silent wav files in it) with its local database, and
// the program's two data modules, made in the order they depend on; the
// program clock frozen and the operations windows registered.

#include "appclock.h"
#include "apppath.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "operations_module.h"
#include "s_dlg.h"
#include "scriptedseam.h"
#include "testserver.h"
#include "teststation.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <memory>

struct ScanStation {
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<TDataModule_m> local;

    // False with the reason when a piece cannot be made.
    bool start(const QDateTime& now, const char* fixtures, QString* why)
    {
        if (!testserver::available(why))
            return false;
        freeze_app_clock(now);
        register_operations();
        db = std::make_unique<TestDatabase>();
        if (!db->ok())
            return fail(db->error(), why);
        station = std::make_unique<TestStation>(testserver::socket_servername(), db->name());
        if (!station->ok())
            return fail(station->error(), why);
        set_app_dir(station->path());
        module = std::make_unique<TDataModule1>();
        module->ADOConnection.configure(db->spec());
        local = std::make_unique<TDataModule_m>();
        if (!local->DataModuleCreate())
            return fail(QStringLiteral("the local database did not open"), why);
        if (fixtures && !db->exec(QString::fromUtf8(fixtures), why))
            return false;
        QDir(station->path()).mkpath(QStringLiteral("wav"));
        for (const char* name : {"wav_ok.wav", "wav_error.wav", "wav_second.wav", "write_data.wav"}) {
            QFile f(station->file(QStringLiteral("wav/") + QString::fromLatin1(name)));
            if (!f.open(QIODevice::WriteOnly))
                return fail(f.fileName() + QStringLiteral(": ") + f.errorString(), why);
        }
        return true;
    }

    void stop()
    {
        local.reset();
        module.reset();
        station.reset();
        db.reset();
        unfreeze_app_clock();
    }

private:
    static bool fail(const QString& text, QString* why)
    {
        *why = text;
        return false;
    }
};

namespace scanstation {

inline bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

inline QString panel(Ts_dialog* d, int i)
{
    return d->status_panel(i)->text();
}

// The sounds played, each as its file name, "x" and the times played.
inline QStringList sound_names(const ScriptedSeam& seam)
{
    QStringList out;
    for (const PlayedSound& s : seam.sounds())
        out << QFileInfo(s.path).fileName() + QLatin1Char('x') + QString::number(s.times);
    return out;
}

}  // namespace scanstation

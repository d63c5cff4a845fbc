#pragma once

// What the scan-window tests share: a test database with the test's rows,
// a station folder (silent wav files in it) with its local database, and
// the program's two data modules, made in the order they depend on; the
// program clock frozen and the operations windows registered.

#include "appclock.h"
#include "apppath.h"
#include "company.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "loginvalues.h"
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
#include <QSqlError>
#include <QSqlQuery>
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
        // The scan clerks' group, and the area administrators', may use the
        // operations and tracking menus, as the fixture network's CLERK may:
        // the server checks the rights of the login session's user.
        if (!db->exec(QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS \"STATION\" boolean "
                                     "NOT NULL DEFAULT false; "
                                     "UPDATE stagg_kestrova SET \"STATION\" = item_id ~ '^[34]', "
                                     "\"ADMIN_AREA\" = \"ADMIN_AREA\" OR item_id ~ '^[34]'"),
                      why))
            return false;
        QDir(station->path()).mkpath(QStringLiteral("wav"));
        for (const char* name : {"wav_ok.wav", "wav_error.wav", "wav_second.wav", "write_data.wav"}) {
            QFile f(station->file(QStringLiteral("wav/") + QString::fromLatin1(name)));
            if (!f.open(QIODevice::WriteOnly))
                return fail(f.fileName() + QStringLiteral(": ") + f.errorString(), why);
        }
        return true;
    }

    // The clerk the scan tests work as: tpe01 (陳怡君) at TPE of network
    // ktw, online, with the station type given.
    static LoginValues& login_clerk(const QString& station_type = QString())
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("tpe01");
        l.login_username = QStringLiteral("陳怡君");
        l.login_group = QStringLiteral("STATION");
        l.login_station_code = QStringLiteral("TPE");
        l.login_station_name = QStringLiteral("臺北中山站");
        l.login_station_type = station_type;
        l.login_network = QStringLiteral("ktw");
        l.login_online = true;
        return l;
    }

    // Each case afresh: the company (named 凱斯卓快遞 unless given), an empty
    // local buffer, the server's rows cleared by `server_sql` (which keeps
    // the fixtures' scans), the server link made anew.
    bool reset(CompanyValues company, const QString& server_sql, QString* why)
    {
        if (company.company_cname.isEmpty())
            company.company_cname = QStringLiteral("凱斯卓快遞");
        set_company(company);
        QSqlQuery q(local->ADOConnection_m());
        if (!q.exec(QStringLiteral("DELETE FROM pod")))
            return fail(QStringLiteral("the local buffer could not be emptied"), why);
        if (!db->exec(server_sql, why))
            return false;
        module->ADOConnection.configure(db->spec());
        return true;
    }

    // The server link carries a login session of `userid` (the logged-in
    // user when empty) from now on, as after the program's login.
    bool log_in(const QString& userid = QString()) const
    {
        return db->log_in(module->ADOConnection, userid.isEmpty() ? login().login_userid : userid);
    }

    // One column (or expression) of the buffered scans, oldest first; only
    // the rows of `stat_code` when given.
    QStringList local_values(const QString& column, const QString& stat_code = QString()) const
    {
        QSqlQuery q(local->ADOConnection_m());
        q.prepare(QStringLiteral("SELECT %1 FROM pod%2 ORDER BY id")
                      .arg(column, stat_code.isEmpty() ? QString() : QStringLiteral(" WHERE stat_code = ?")));
        if (!stat_code.isEmpty())
            q.addBindValue(stat_code);
        QStringList out;
        if (!q.exec())
            return {QStringLiteral("ERROR ") + q.lastError().text()};
        while (q.next())
            out << q.value(0).toString();
        return out;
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

// Chooses `code` in a lookup box as a clerk types it.
inline void choose(tdblookupcomboboxeh_code* box, const QString& code)
{
    box->setFocus();
    box->setEditText(code);
    QTest::keyClick(box, Qt::Key_Return);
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

#pragma once

// One database and one logged-in program for every row of a test function:
// made at its first row, ended when another function begins (rows put back
// what they change). `S` is the test's session: S::start(db, seam,
// with_window) logs it in.

#include "linkstate.h"
#include "logindriver.h"
#include "scriptedseam.h"
#include "testserver.h"

#include <QString>
#include <QtTest>

#include <memory>

template <class S>
struct SharedLogin {
    QString function;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedSeam> seam;
    std::unique_ptr<S> session;

    void end()
    {
        session.reset();
        seam.reset();
        db.reset();
        function.clear();
        reset_login_state();
    }

    // `prepare` runs on the new database before the login. A row after the
    // first finds the program online again with no messages kept.
    bool get(bool with_window, const QString& prepare)
    {
        const QString current = QString::fromLatin1(QTest::currentTestFunction());
        if (function == current && session) {
            seam->clear();
            LinkState::instance().set_online(true);
            return true;
        }
        end();
        db = std::make_unique<TestDatabase>();
        if (!db->ok() || (!prepare.isEmpty() && !db->exec(prepare)))
            return false;
        seam = std::make_unique<ScriptedSeam>();
        session = std::make_unique<S>();
        if (!session->start(*db, *seam, with_window)) {
            end();
            return false;
        }
        function = current;
        return true;
    }
};

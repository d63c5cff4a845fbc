/*
 * Starts the program against a test station and types logins into its dialog. The seam's callback
 * runs drive_login_dialog while Startup::start() is busy with the dialog, and that function notes
 * in a LoginRun what it sees on the way. The rest of the outcome is read from the program's global
 * login values and the seam's boxes once start-up has returned. Those globals outlive a Startup,
 * so reset_login_state has to run between logins; ProgramSession does this when it ends.
 */
#include "logindriver.h"

#include "appclock.h"
#include "company.h"
#include "d_jb_base_getbase.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "serverlink.h"
#include "shutdown.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "typetext.h"
#include "u_userlogindlg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

// A failed QVERIFY or QCOMPARE returns from this function only and leaves `run` partly filled, so
// a test has to look at QTest::currentTestFailed() after the login.
void drive_login_dialog(QDialog* dialog, const Attempts& attempts, const LoginOptions& options, LoginRun& run)
{
    auto* d = qobject_cast<Tu_userlogindialog*>(dialog);
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(d->Edit_userid->isVisible(), 30000);
    run.status_with_fields = d->Label_status->text();
    run.setup_visible = d->BitBtn_setup->isVisible();
    run.setup_enabled = d->BitBtn_setup->isEnabled();
    if (d->CheckBox_update->isChecked() != options.update)
        // On the box itself: a wide check box does not take a click past its text.
        QTest::mouseClick(d->CheckBox_update, Qt::LeftButton, {}, QPoint(6, d->CheckBox_update->height() / 2));
    QCOMPARE(d->CheckBox_update->isChecked(), options.update);
    if (options.before_attempts)
        options.before_attempts(d);
    // Stops at the first attempt that takes the fields away: if the first of two is accepted,
    // attempts_made stays 1.
    for (const Attempt& a : attempts) {
        if (!d->isVisible() || !d->Panel_login->isVisible())
            break;
        d->Edit_userid->clear();
        type_text(d->Edit_userid, a.userid);
        d->Edit_passwd->clear();
        type_text(d->Edit_passwd, a.password);
        QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
        ++run.attempts_made;
        run.passwords_after << d->Edit_passwd->text();
        // The two flags start true and are only ever cleared, so one wrong attempt shows at the
        // end. An accepted attempt hides the fields and is not judged.
        if (d->isVisible() && d->Panel_login->isVisible() && d->focusWidget() != d->Edit_userid)
            run.focus_back_in_userid = false;
        // Typing again replaces the refused id.
        if (d->isVisible() && d->Panel_login->isVisible()
            && d->Edit_userid->selectedText() != d->Edit_userid->text())
            run.userid_selected_after_refusal = false;
    }
    // Read before the click below, which closes the dialog; without that click the last wait would
    // time out.
    run.open_after_attempts = d->isVisible() && d->Panel_login->isVisible();
    if (run.open_after_attempts)
        QTest::mouseClick(d->BitBtn_close, Qt::LeftButton);
    // Logged in: the company worker ends the login.
    QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
}

LoginRun run_login(ScriptedSeam& seam, const Attempts& attempts, const LoginOptions& options)
{
    LoginRun run;
    seam.on_dialog([&](QDialog* dialog) {
        drive_login_dialog(dialog, attempts, options, run);
        return dialog->result();
    });
    {
        // The block destroys the Startup first, so boxes shown while it ends are in the texts too.
        Startup startup;
        run.code = startup.start();
    }
    run.login_ok = login().login_ok;
    run.texts = seam.texts();
    run.messages = seam.messages();
    return run;
}

void reset_login_state()
{
    reset_login_values();
    reset_company();
    set_prepaid(PrepaidValues());
    clear_application_quit_request();
    set_app_clock_offset_ms(0);
}

QStringList cache_files(const QString& station_dir)
{
    QStringList files = QDir(station_dir + QStringLiteral("/datas"))
                            .entryList({QStringLiteral("*.cache")}, QDir::Files, QDir::NoSort);
    // Compares by character code, so capitals come first: PickUpArea.cache before area.cache.
    std::sort(files.begin(), files.end());
    return files;
}

bool download_network_caches(const TestDatabase& db, const TestStation& station, bool with_staff)
{
    // Declared before getbase, which uses it, and so destroyed after it.
    ServerLink link(QStringLiteral("test.network_caches"));
    link.configure(db.spec());
    Tjb_base_getbase getbase;
    getbase.comnetwork = QStringLiteral("na");
    getbase.loc_code = QStringLiteral("NA0");
    getbase.stattype = QStringLiteral("0");
    if (getbase.connect(link) != QLatin1String("1"))
        return false;
    const QString datas = station.file(QStringLiteral("datas"));
    return getbase.download(datas, 0, QStringLiteral("company")) == QLatin1String("1")
        && (!with_staff || getbase.download(datas, 8, QStringLiteral("staff")) == QLatin1String("1"));
}

ProgramSession::ProgramSession() = default;

// The window goes before the start-up it was opened under; the station, a member declared first,
// goes last.
ProgramSession::~ProgramSession()
{
    if (window) {
        set_upgrade_pending(true);  // closes without a question
        window->close();
        set_upgrade_pending(false);
    }
    window.reset();
    startup.reset();
    reset_login_state();
}

bool ProgramSession::start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who, const Options& options)
{
    if (!db.ok())
        return false;
    station = std::make_unique<TestStation>(
        options.offline ? QStringLiteral("127.0.0.1,1") : testserver::socket_servername(), db.name());
    if (!station->ok())
        return false;
    LoginOptions login_options;
    login_options.update = options.update && !options.offline;
    if (options.offline) {
        if (!download_network_caches(db, *station, true))
            return false;
        // Both answers are queued before start-up, in the order the boxes come.
        seam.answer(seam::Ok);  // the connection failure
        seam.answer(seam::Ok);  // local mode
    }
    LoginRun run;
    seam.on_dialog([&](QDialog* dialog) {
        drive_login_dialog(dialog, {who}, login_options, run);
        return dialog->result();
    });
    startup = std::make_unique<Startup>();
    // An online session that fell back to the local mode counts as a failure, and so does the
    // reverse.
    const bool logged_in = startup->start() == -1 && login().login_ok && login().login_online == !options.offline;
    if (!logged_in)
        return false;
    // Reached only after a good login, so the boxes of a failed one stay readable in the seam.
    if (options.clear_messages)
        seam.clear();
    if (!options.with_window)
        return true;
    window = std::make_unique<Tmainform>();
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

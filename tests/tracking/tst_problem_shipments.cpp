// Problem shipments "問題件管理" against the test network: the server's
// entry procedure (the event, the responsible station, the stored row), the
// handling rules on both sides as one table of cases, the window driven
// through its objectNames (entry, handling, colours, opening for one
// waybill, hostile search text), the batch entry with lines of every
// length, and two workstations handling the same row.

#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "formregistry.h"
#include "heldtable.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "problem.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "s_problem_managefrm.h"
#include "scriptedseam.h"
#include "testserver.h"
#include "trywait.h"

#include <QBrush>
#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

const Attempt clerk{"CLK", "clk1"};  // NA0 甲站, station type 0
const Attempt admin{"ADM", "adm1"};  // NA2 甲中心, group ADMIN

// Waybills: PJ10001 delivered by NA0 (name on the waybill), PJ10002 by NA1
// (no name on the waybill: the station table's), PJ10003 by nobody; ABCD
// exists but is too short for a batch; a 20-character number exists.
const QString fixture = QStringLiteral(
    "INSERT INTO manifest (jobno, tran_code, tran_name) VALUES "
    "('PJ10001', 'NA0', '甲站'), ('PJ10002', 'NA1', ''), ('PJ10003', NULL, NULL), ('ABCD', 'NA0', '甲站'), "
    "('PJ105', 'NA0', '甲站'), ('P1234567890123456789', 'NA0', '甲站');");

QString one(const TestDatabase& db, const QString& sql)
{
    return db.rows(sql).join(QLatin1Char('\n'));
}

// A problem row as the server would hold it; its id.
QString put_row(const TestDatabase& db, const QString& loc_code, const QString& ctrname, const QString& status)
{
    return one(db, QStringLiteral("INSERT INTO mark (isproblem, jobno, name, dialog, answer, status, loc_code, loc_name,"
                                  " ctrname) VALUES ('1', 'PJ10001', '某人', '原問題', '原結果', '%1', '%2', '某站', '%3')"
                                  " RETURNING id")
                       .arg(status, loc_code, ctrname));
}

QString handle_sql(const QString& id, const QString& version, const QString& op, const QString& jobno,
                   const QString& dialog, const QString& answer, const QString& status)
{
    return QStringLiteral("SELECT return_value, version FROM kestrova_problem_handle(%1, %2, '%3', '%4', '%5', '%6', '%7')")
        .arg(id, version, op, jobno, dialog, answer, status);
}

std::unique_ptr<Ts_problem_manageForm> open_form(int mode = 0, const QString& jobno = {})
{
    FormArgs args;
    args.mode = mode;
    if (mode == 1)
        args.texts = {jobno};
    std::unique_ptr<Ts_problem_manageForm> form(
        qobject_cast<Ts_problem_manageForm*>(form_registry::create(Ts_problem_manageForm::form_name, args)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

template <class W>
W* child(QWidget* form, const char* name)
{
    return form->findChild<W*>(QLatin1String(name));
}

void click(QWidget* form, const char* name)
{
    auto* b = child<QPushButton>(form, name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

QStringList column(RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int r = 0; rows->is_active() && r < rows->record_count(); ++r)
        out << rows->value(r, field).toString();
    return out;
}

struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who)
    {
        Options options;
        options.with_window = false;
        options.update = false;
        return ProgramSession::start(db, seam, who, options);
    }
};

}  // namespace

class tst_problem_shipments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init() { reset_login_state(); }

    // The entry procedure: an unknown number (also one with a quote or %)
    // stores nothing; a known one records the category as the event, names
    // the delivering station, and stores the row only with issave, stamped
    // with the acting user; a disabled user is refused.
    void entry_procedure()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(fixture));
        const auto call = [&db](const QString& jobno, const QString& code, const QString& reason, bool save,
                                const QString& op = QStringLiteral("CLK")) {
            return one(db, QStringLiteral("SELECT return_value, loc, name, issave FROM st_kestrova_manage20050925("
                                          "'ID' || %1, %2, date '2026-12-17', '0931', '%3', '%4', 'NA0', '甲站', '%5',"
                                          " timestamp '2026-12-17 09:30', '', '', ' 破損 ', '', '未處理', '', %6)")
                                  .arg(QString::number(qHash(jobno) % 100000), jobno, code, reason, op,
                                       save ? "true" : "false"));
        };
        QCOMPARE(call("'NOSUCH1'", "PR1", "地址不詳", true), QStringLiteral("1|||true"));
        QCOMPARE(call("'PJ1''0%'", "PR1", "地址不詳", true), QStringLiteral("1|||true"));
        QCOMPARE(call("''", "", "", true), QStringLiteral("1|||true"));
        QCOMPARE(one(db, "SELECT count(*) FROM mark"), QStringLiteral("0"));
        QCOMPARE(one(db, "SELECT count(*) FROM pod"), QStringLiteral("0"));

        QCOMPARE(call("' pj10001 '", "PR1", "地址不詳", true), QStringLiteral("0|NA0|甲站|true"));
        QCOMPARE(one(db, "SELECT jobno, stat_code, stat_name, stat_time, loc_code, ctrno, ctrname, operator FROM pod"),
                 QStringLiteral("PJ10001|PR1|地址不詳|0931|NA0|NA0|甲站|CLK"));
        QCOMPARE(one(db, "SELECT isproblem, jobno, name, userid, subject, dialog, status, loc_code, ctrno, ctrname,"
                         " stat_code, stat_name FROM mark"),
                 QStringLiteral("1|PJ10001|收件員|CLK|關於PJ10001的問題件通知|破損|未處理|NA0|NA0|甲站|PR1|地址不詳"));

        // Without issave nothing goes to mark; the name comes from the
        // station table; no category, no event.
        QCOMPARE(call("'PJ10002'", "", "", false), QStringLiteral("0|NA1|甲分撥|false"));
        QCOMPARE(call("'PJ10003'", "PR1", "地址不詳", true), QStringLiteral("0|||true"));
        QCOMPARE(one(db, "SELECT count(*) FROM mark"), QStringLiteral("2"));
        QCOMPARE(one(db, "SELECT string_agg(jobno, ',' ORDER BY jobno) FROM pod"), QStringLiteral("PJ10001,PJ10003"));
        QCOMPARE(one(db, "SELECT coalesce(ctrno, '-') || coalesce(ctrname, '-') FROM mark WHERE jobno = 'PJ10003'"),
                 QStringLiteral(""));

        QVERIFY(call("'PJ10001'", "PR1", "地址不詳", true, "OFF").startsWith(QStringLiteral("ERROR")));
        QCOMPARE(one(db, "SELECT count(*) FROM mark"), QStringLiteral("2"));
    }

    // Who may handle which row, and what: the client's rules and the
    // server's, case by case. Each case tries one change as the user; the
    // server answers 0 saved, 1 not this station's row, 2 a locked field.
    void handling_rules()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        struct Case {
            const char* name;
            QString loc_code, ctrname, status, op;
            // The user's station: code, name, type.
            QString own_code, own_name, own_type;
            problem::Rights rights;
            const char* change;  // "answer", "dialog" or "jobno"
            int server;
        };
        const QString done = problem::status_finished, open = problem::status_open;
        const QString clk[] = {"NA0", "甲站", "0"};
        const QString cen[] = {"NA2", "甲中心", "2"};
        const QList<Case> cases = {
            {"entering, open: answer", "NA0", "甲分撥;", open, "CLK", clk[0], clk[1], clk[2], {true, false, true, true}, "answer", 0},
            {"entering, open: description", "NA0", "甲分撥;", open, "CLK", clk[0], clk[1], clk[2], {true, false, true, true}, "dialog", 0},
            {"entering, open: number locked", "NA0", "甲分撥;", open, "CLK", clk[0], clk[1], clk[2], {true, false, true, true}, "jobno", 2},
            {"entering, finished: answer locked", "na0", "甲分撥;", done, "CLK", clk[0], clk[1], clk[2], {true, false, false, false}, "answer", 2},
            {"responsible, finished: answer", "NA1", "甲站", done, "CLK", clk[0], clk[1], clk[2], {true, false, false, true}, "answer", 0},
            {"responsible, open: description locked", "NA1", "甲站", open, "CLK", clk[0], clk[1], clk[2], {true, false, false, true}, "dialog", 2},
            {"responsible by a longer name", "NA1", "南甲站;", open, "CLK", clk[0], clk[1], clk[2], {true, false, false, true}, "answer", 0},
            {"entering and responsible, finished: description", "NA0", "甲站", done, "CLK", clk[0], clk[1], clk[2], {true, false, true, true}, "dialog", 0},
            {"neither", "NA1", "甲分撥", open, "CLK", clk[0], clk[1], clk[2], {false, false, false, false}, "answer", 1},
            {"no responsible station", "NA1", "", open, "CLK", clk[0], clk[1], clk[2], {false, false, false, false}, "answer", 1},
            {"centre, open: number", "NA1", "", open, "CEN", cen[0], cen[1], cen[2], {true, true, true, true}, "jobno", 0},
            {"centre, finished: answer locked", "NA1", "甲站", done, "CEN", cen[0], cen[1], cen[2], {true, false, false, false}, "answer", 2},
            {"centre overrides responsible", "NA1", "甲中心", done, "CEN", cen[0], cen[1], cen[2], {true, false, false, false}, "answer", 2},
        };
        for (const Case& c : cases) {
            const problem::Rights r =
                problem::handling_rights(c.loc_code, c.ctrname, c.status, c.own_code, c.own_name, c.own_type);
            QVERIFY2(r.may == c.rights.may && r.number == c.rights.number && r.description == c.rights.description
                         && r.result == c.rights.result,
                     c.name);
            const QString id = put_row(db, c.loc_code, c.ctrname, c.status);
            QString jobno = "PJ10001", dialog = "原問題", answer = "原結果";
            if (QLatin1String(c.change) == QLatin1String("answer"))
                answer = "新結果";
            else if (QLatin1String(c.change) == QLatin1String("dialog"))
                dialog = "新問題";
            else
                jobno = "PJ10002";
            const QString got = one(db, handle_sql(id, "0", c.op, jobno, dialog, answer, c.status));
            QVERIFY2(got.startsWith(QString::number(c.server) + "|"), qPrintable(QString(c.name) + ": " + got));
            const QString stored = one(db, "SELECT jobno, dialog, answer, coalesce(dispose_name, '-'), version FROM mark"
                                           " WHERE id = " + id);
            const QString expected = c.server == 0 ? jobno + "|" + dialog + "|" + answer + "|"
                                                         + (c.op == "CLK" ? "收件員" : "會計員") + "|1"
                                                   : QStringLiteral("PJ10001|原問題|原結果|-|0");
            QVERIFY2(stored == expected, qPrintable(QString(c.name) + ": " + stored));
        }
        // Unknown status, empty description, a disabled user.
        const QString id = put_row(db, "NA0", "", open);
        QCOMPARE(one(db, handle_sql(id, "0", "CLK", "PJ10001", "原問題", "x", "DONE")), QStringLiteral("5|0"));
        QCOMPARE(one(db, handle_sql(id, "0", "CLK", "PJ10001", "  ", "x", open)), QStringLiteral("5|0"));
        QVERIFY(one(db, handle_sql(id, "0", "OFF", "PJ10001", "原問題", "x", open)).startsWith("ERROR"));
        QCOMPARE(one(db, handle_sql("999999", "0", "CLK", "PJ10001", "原問題", "x", open)), QStringLiteral("4|0"));
    }

    // Two workstations on one row: the second save, made on the row as it
    // read it, is refused once the first saved; the row is locked while one
    // saves, so the second waits and then is told.
    void two_workstations_same_row()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QString id = put_row(db, "NA0", "甲中心", problem::status_open);
        QCOMPARE(one(db, handle_sql(id, "0", "CLK", "PJ10001", "原問題", "一號站", problem::status_in_hand)),
                 QStringLiteral("0|1"));
        QCOMPARE(one(db, handle_sql(id, "0", "CEN", "PJ10001", "原問題", "二號站", problem::status_finished)),
                 QStringLiteral("3|0"));
        QCOMPARE(one(db, "SELECT answer, status FROM mark WHERE id = " + id), QStringLiteral("一號站|處理中"));

        // Through the window: CLK reads the row, CEN saves meanwhile.
        QVERIFY(db.exec(fixture));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam, clerk));
        auto form = open_form(1, "PJ10001");
        QVERIFY(form);
        QCOMPARE(column(form->findChild<RecordSet*>("ADOQuery"), "id"), QStringList{id});
        click(form.get(), "BitBtn_edit");
        QCOMPARE(form->mode(), 2);
        QVERIFY(db.rows(handle_sql(id, "1", "CEN", "PJ10001", "原問題", "中心", problem::status_in_hand))
                    .join("")
                    .startsWith("0|2"));
        child<QPlainTextEdit>(form.get(), "Memo_answer")->setPlainText("我的結果");
        seam.clear();
        click(form.get(), "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList{Ts_problem_manageForm::text_changed_meanwhile});
        QCOMPARE(form->mode(), 2);
        QCOMPARE(child<QPlainTextEdit>(form.get(), "Memo_answer")->toPlainText(), QStringLiteral("我的結果"));
        QCOMPARE(one(db, "SELECT answer FROM mark WHERE id = " + id), QStringLiteral("中心"));

        // A save while another workstation holds the table waits for it and
        // then finds the row changed.
        HeldTable held(db, QStringLiteral("mark"));
        QVERIFY(held.ok());
        QStringList answer;
        std::thread second([&] {
            testserver::run_sql(db.name(), handle_sql(id, "2", "CLK", "PJ10001", "原問題", "後到", problem::status_in_hand),
                                nullptr, &answer);
        });
        QDeadlineTimer deadline(20000);
        while (held.waiting() == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        const bool waited = held.waiting() > 0;
        QVERIFY(held.release("UPDATE mark SET answer = '先到', version = version + 1 WHERE id = " + id));
        second.join();
        QVERIFY(waited);
        QCOMPARE(answer, QStringList{"3|2"});
        QCOMPARE(one(db, "SELECT answer, version FROM mark WHERE id = " + id), QStringLiteral("先到|3"));
    }

    // The window as the clerk of NA0: the station box locked to his
    // station, entry with its checks, a stored row in the list with its
    // colour, handling it with "處理中" proposed, and a row of another
    // station refused.
    void window_entry_and_handling()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(fixture));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam, clerk));
        auto form = open_form();
        QVERIFY(form);
        QWidget* f = form.get();
        QCOMPARE(form->windowTitle(), QStringLiteral("問題件管理"));
        QCOMPARE(child<QLineEdit>(f, "Edit_stat")->text(), QStringLiteral("甲站"));
        QVERIFY(!child<QLineEdit>(f, "Edit_stat")->isEnabled());
        QCOMPARE(form->mode(), 3);
        QVERIFY(!child<QPushButton>(f, "BitBtn_batch")->isEnabled());
        QVERIFY(!child<QPushButton>(f, "BitBtn_save")->isEnabled());

        click(f, "BitBtn_add");
        QCOMPARE(form->mode(), 1);
        QVERIFY(child<QWidget>(f, "dblookup_prob")->isVisibleTo(f));
        QCOMPARE(child<QComboBox>(f, "ComboBox_status1")->currentText(), problem::status_open);
        QCOMPARE(child<QLineEdit>(f, "Edit_luru1")->text(), QStringLiteral("收件員"));
        auto* jobno = child<QLineEdit>(f, "Edit_jobno1");
        auto* dialog = child<QPlainTextEdit>(f, "Memo_dialog");
        seam.clear();
        click(f, "BitBtn_save");
        jobno->setText("NOSUCH1");
        click(f, "BitBtn_save");
        dialog->setPlainText("地址錯誤");
        click(f, "BitBtn_save");
        QCOMPARE(seam.texts(), (QStringList{Ts_problem_manageForm::text_no_number,
                                            Ts_problem_manageForm::text_no_description,
                                            Ts_problem_manageForm::text_no_waybill}));
        QCOMPARE(seam.messages().last().title, QStringLiteral("錯誤"));
        QCOMPARE(one(db, "SELECT count(*) FROM mark"), QStringLiteral("0"));

        // Category by its code, then a good entry.
        auto* prob = child<tdblookupcomboboxeh_code>(f, "dblookup_prob");
        QVERIFY(QTest::qWaitForWindowActive(f));
        prob->setFocus();
        QTRY_VERIFY(prob->hasFocus());
        QTest::keyClicks(prob, "pr1");
        QTest::keyClick(prob, Qt::Key_Return);
        QCOMPARE(form->category_code(), QStringLiteral("PR1"));
        QCOMPARE(form->category_name(), QStringLiteral("地址不詳"));
        jobno->setText("PJ10002");
        seam.clear();
        click(f, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(form->mode(), 1);
        QCOMPARE(jobno->text(), QString());
        QCOMPARE(one(db, "SELECT jobno, name, dialog, status, loc_code, ctrno, ctrname, stat_code FROM mark"),
                 QStringLiteral("PJ10002|收件員|地址錯誤|未處理|NA0|NA1|甲分撥|PR1"));
        QCOMPARE(one(db, "SELECT stat_code, stat_name FROM pod"), QStringLiteral("PR1|地址不詳"));

        // The list after a search by number; the row is unfinished (violet).
        child<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
        QCOMPARE(form->mode(), 3);
        child<QLineEdit>(f, "Edit_jobno")->setText("pj10002");
        click(f, "BitBtn_search");
        auto* rows = form->findChild<RecordSet*>("ADOQuery");
        QCOMPARE(column(rows, "jobno"), QStringList{"PJ10002"});
        auto* grid = child<DataGrid>(f, "DBEh");
        const QModelIndex cell = grid->model()->index(0, 0);
        QCOMPARE(grid->model()->data(cell, Qt::BackgroundRole).value<QBrush>().color(), QColor(236, 191, 235));

        // Handling as the entering station: number locked, 處理中 proposed.
        click(f, "BitBtn_edit");
        QCOMPARE(form->mode(), 2);
        QVERIFY(jobno->isReadOnly());
        QVERIFY(!dialog->isReadOnly());
        QCOMPARE(child<QComboBox>(f, "ComboBox_status1")->currentText(), problem::status_in_hand);
        child<QPlainTextEdit>(f, "Memo_answer")->setPlainText("已聯絡收件人");
        seam.clear();
        click(f, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(form->mode(), 3);
        QCOMPARE(one(db, "SELECT answer, status, dispose_name, dispose_userid FROM mark"),
                 QStringLiteral("已聯絡收件人|處理中|收件員|CLK"));
        QCOMPARE(column(rows, "status"), QStringList{problem::status_in_hand});

        // Finished: light blue.
        click(f, "BitBtn_edit");
        child<QComboBox>(f, "ComboBox_status1")->setCurrentText(problem::status_finished);
        click(f, "BitBtn_save");
        QCOMPARE(grid->model()->data(cell, Qt::BackgroundRole).value<QBrush>().color(), QColor(203, 231, 245));
        // Now locked for the entering station: every field read-only.
        click(f, "BitBtn_edit");
        QVERIFY(dialog->isReadOnly());
        QVERIFY(child<QPlainTextEdit>(f, "Memo_answer")->isReadOnly());
        QVERIFY(!child<QComboBox>(f, "ComboBox_status1")->isEnabled());
        click(f, "BitBtn_cancel");
        QCOMPARE(form->mode(), 3);
        child<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);

        // A row of other stations: refused, the page stays.
        const QString other = put_row(db, "NA1", "甲分撥", problem::status_open);
        db.exec("UPDATE mark SET jobno = 'PJ10003' WHERE id = " + other);
        child<QLineEdit>(f, "Edit_jobno")->setText("PJ10003");
        click(f, "BitBtn_search");
        QCOMPARE(column(rows, "id"), QStringList{other});
        seam.clear();
        click(f, "BitBtn_edit");
        QCOMPARE(seam.texts(), QStringList{Ts_problem_manageForm::text_cannot_handle});
        QCOMPARE(form->mode(), 3);

        // Hostile search text is only a number that matches nothing.
        for (const QString& text : {QStringLiteral("PJ'1"), QStringLiteral("%"), QStringLiteral("問題 件")}) {
            child<QLineEdit>(f, "Edit_jobno")->setText(text);
            seam.clear();
            click(f, "BitBtn_search");
            QCOMPARE(seam.texts(), QStringList());
            QCOMPARE(rows->record_count(), 0);
        }
    }

    // A problem just entered joins the list whatever the list was searched
    // for, stays through a handling save, and leaves with the next search
    // that does not find it.
    void entry_joins_the_list_data()
    {
        QTest::addColumn<QString>("opened_for");  // the waybill from track search; empty: the menu
        QTest::addColumn<QString>("jobno");       // searched by number first
        QTest::addColumn<QString>("status");      // searched by status first
        QTest::newRow("list of another waybill") << "" << "PJ10003" << "";
        QTest::newRow("list of finished problems") << "" << "" << problem::status_finished;
        QTest::newRow("opened for another waybill") << "PJ10003" << "" << "";
    }

    void entry_joins_the_list()
    {
        QFETCH(QString, opened_for);
        QFETCH(QString, jobno);
        QFETCH(QString, status);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(fixture));
        const QString other = put_row(db, "NA0", "甲站", problem::status_open);
        QVERIFY(db.exec("UPDATE mark SET jobno = 'PJ10003' WHERE id = " + other));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam, clerk));
        auto form = open_form(opened_for.isEmpty() ? 0 : 1, opened_for);
        QVERIFY(form);
        QWidget* f = form.get();
        auto* rows = form->findChild<RecordSet*>("ADOQuery");
        if (!jobno.isEmpty() || !status.isEmpty()) {
            child<QLineEdit>(f, "Edit_jobno")->setText(jobno);
            if (!status.isEmpty())
                child<QComboBox>(f, "ComboBox_status")->setCurrentText(status);
            click(f, "BitBtn_search");
        }
        const QStringList before = column(rows, "id");
        QVERIFY(!column(rows, "jobno").contains(QStringLiteral("PJ10002")));

        click(f, "BitBtn_add");
        child<QLineEdit>(f, "Edit_jobno1")->setText("pj10002");
        child<QPlainTextEdit>(f, "Memo_dialog")->setPlainText("外箱破損");
        seam.clear();
        click(f, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList());
        const QString entered = one(db, "SELECT id FROM mark WHERE jobno = 'PJ10002'");
        QCOMPARE(column(rows, "id"), before + QStringList{entered});
        QCOMPARE(rows->field(QStringLiteral("id")).toString(), entered);
        QCOMPARE(form->mode(), 1);

        // Handled from the list: still listed, with its new status.
        child<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
        QVERIFY(rows->locate(QStringLiteral("id"), entered.toInt()));
        click(f, "BitBtn_edit");
        click(f, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(column(rows, "id"), before + QStringList{entered});
        QCOMPARE(rows->field(QStringLiteral("status")).toString(), problem::status_in_hand);

        // The next search lists what it finds, no more.
        click(f, "BitBtn_search");
        QVERIFY(!column(rows, "id").contains(entered));
        QVERIFY(column(rows, "id").contains(other) != (status == problem::status_finished));
    }

    // Opened from track search for one waybill: every notes row of it,
    // contact log included; a search by the number then lists only the
    // problem rows. The administrator's station box offers every station.
    void opened_for_one_waybill()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(fixture));
        put_row(db, "NA0", "", problem::status_open);
        QVERIFY(db.exec("INSERT INTO mark (isproblem, jobno, dialog, status, \"date\") VALUES "
                        "('3', 'PJ10001', '客戶查件', '未處理', localtimestamp - interval '3 days')"));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam, admin));
        auto form = open_form(1, "PJ10001");
        QVERIFY(form);
        QWidget* f = form.get();
        auto* rows = form->findChild<RecordSet*>("ADOQuery");
        QCOMPARE(column(rows, "isproblem"), (QStringList{"3", "1"}));
        QCOMPARE(child<QLineEdit>(f, "Edit_jobno")->text(), QStringLiteral("PJ10001"));
        QCOMPARE(child<QLineEdit>(f, "Edit_stat")->text(), QStringLiteral("ALL"));
        QVERIFY(child<QLineEdit>(f, "Edit_stat")->isEnabled());
        click(f, "BitBtn_search");
        QCOMPARE(column(rows, "isproblem"), QStringList{"1"});
        // By period and status, every station.
        child<QLineEdit>(f, "Edit_jobno")->clear();
        child<QComboBox>(f, "ComboBox_status")->setCurrentText(problem::status_finished);
        click(f, "BitBtn_search");
        QCOMPARE(rows->record_count(), 0);
        child<QComboBox>(f, "ComboBox_status")->setCurrentText(problem::all);
        click(f, "BitBtn_search");
        QCOMPARE(column(rows, "isproblem"), QStringList{"1"});
        // EXCEL writes the list to the file chosen.
        QTemporaryDir dir;
        seam.clear();
        seam.choose_file(dir.filePath("problems.xlsx"));
        click(f, "BitBtn_excel");
        QTRY_COMPARE(seam.texts(), QStringList{QStringLiteral("導出清單成功！！！")});
        QVERIFY(QFileInfo(dir.filePath("problems.xlsx")).size() > 0);
        // The menu's mode lists problem rows of the period only.
        auto menu = open_form(0);
        QVERIFY(menu);
        QCOMPARE(column(menu->findChild<RecordSet*>("ADOQuery"), "isproblem"), QStringList{"1"});
    }

    // The batch: lines trimmed and upper-cased, empty ones dropped, 4 and
    // 21 characters failed without a call (ABCD exists, yet is not
    // entered), 5 and 20 sent; unknown numbers failed; the failed numbers
    // back in the memo in their order, all in one call.
    void batch_entry()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(fixture));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam, clerk));
        auto form = open_form();
        QVERIFY(form);
        QWidget* f = form.get();
        click(f, "BitBtn_add");
        seam.clear();
        click(f, "BitBtn_batch");
        QCOMPARE(seam.texts(), QStringList{Ts_problem_manageForm::text_no_category});
        auto* prob = child<tdblookupcomboboxeh_code>(f, "dblookup_prob");
        prob->setEditText("PR9");  // matches no category
        seam.clear();
        click(f, "BitBtn_batch");
        // The box had the focus: leaving it for the description names the
        // unknown category, yet the batch takes it as none.
        QCOMPARE(seam.texts(), (QStringList{Ts_problem_manageForm::text_no_reason, QStringLiteral("問題原因不存在！")}));
        child<QPlainTextEdit>(f, "Memo_dialog")->setPlainText("外箱破損");

        const QString twenty = "p1234567890123456789";
        const QString twenty_one = "P12345678901234567890";
        QString memo_after;
        seam.clear();
        seam.answer(seam::Yes);
        seam.on_dialog([&](QDialog* d) {
            auto* memo = d->findChild<QPlainTextEdit*>("Memo_jobno");
            memo->setPlainText("  pj105 \nABCD\n\n" + twenty + "\n" + twenty_one + "\nNOSUCH1\n'%問題\n");
            d->findChild<QPushButton*>("BitBtn_save")->click();
            memo_after = memo->toPlainText();
            return int(QDialog::Rejected);
        });
        click(f, "BitBtn_batch");
        QCOMPARE(memo_after, QStringList({"ABCD", twenty_one, "NOSUCH1", "'%問題"}).join("\n"));
        QCOMPARE(seam.texts(), (QStringList{QStringLiteral("你真的要對以下單號輸入問題件嗎？"),
                                            QStringLiteral("成功輸入問題件2筆,以下單號不存在，不能輸問題件！！！")}));
        QCOMPARE(one(db, "SELECT string_agg(jobno || ':' || dialog || ':' || status || ':' || coalesce(stat_code, '-')"
                         " || ':' || userid, ',' ORDER BY jobno) FROM mark"),
                 QStringLiteral("P1234567890123456789:外箱破損:未處理:-:CLK,PJ105:外箱破損:未處理:-:CLK"));
        // No category: no events.
        QCOMPARE(one(db, "SELECT count(*) FROM pod"), QStringLiteral("0"));

        // All good: the information box.
        seam.clear();
        seam.answer(seam::Yes);
        seam.on_dialog([&](QDialog* d) {
            auto* memo = d->findChild<QPlainTextEdit*>("Memo_jobno");
            memo->setPlainText("PJ10001\nPJ10002");
            d->findChild<QPushButton*>("BitBtn_save")->click();
            memo_after = memo->toPlainText();
            return int(QDialog::Rejected);
        });
        click(f, "BitBtn_batch");
        QCOMPARE(memo_after, QString());
        QCOMPARE(seam.texts().last(), QStringLiteral("成功輸入問題件2筆！！！"));
        QCOMPARE(one(db, "SELECT count(*) FROM mark"), QStringLiteral("4"));
    }
};

QTEST_MAIN(tst_problem_shipments)
#include "tst_problem_shipments.moc"

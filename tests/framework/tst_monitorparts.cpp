// The parts the monitor windows share, in a small monitor over the stations
// of a test database: the default periods, the four pickers and the
// reversed-period refusal, the lookup edits (kept code and name, the exit
// rule, F4 and Enter, the station rule), the offline warning and the run of
// a bound statement with its count in the caption.

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "formcontrols.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "monitorparts.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "search_basicdlg.h"
#include "tabletoolfrm.h"
#include "testrows.h"
#include "testserver.h"
#include "trywait.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A monitor as a module writes one: its period, a required station and an
// optional counterpart, a query button.
class ProbeMonitor : public TtabletoolForm {
public:
    // Builds the header row and attaches a LookupField to each edit and button pair. The pairs
    // must exist before the fields that are given them.
    ProbeMonitor()
    {
        setObjectName(QStringLiteral("probeForm"));
        setWindowTitle(QStringLiteral("探針監控"));
        auto* row = new QHBoxLayout;
        period.make(Panel1, {"DateTime1", "time1", "datetime2", "Time2"});
        Edit_stano = make_control<TEdit_new>(Panel1, "Edit_stano");
        BitBtn_stano = make_button<TBitBtn>(Panel1, "BitBtn_stano", QStringLiteral("..."));
        Edit_next = make_control<TEdit_new>(Panel1, "Edit_next");
        BitBtn_next = make_button<TBitBtn>(Panel1, "BitBtn_next", QStringLiteral("..."));
        Button_go = make_button<TBitBtn>(Panel1, "Button_go", QStringLiteral("查詢"));
        // The explicit element type is needed because the controls have different classes. The
        // order here is the order on screen, from the start date to the query button.
        for (QWidget* w : std::initializer_list<QWidget*>{period.date_from, period.time_from, period.date_to,
                                                          period.time_to, Edit_stano, BitBtn_stano, Edit_next,
                                                          BitBtn_next, Button_go})
            row->addWidget(w);
        header_layout()->addLayout(row);
        // The last argument is the list kind that the lookup dialog receives; lookup_opens() finds
        // it again as list_kind 1.
        station = new monitor::LookupField(this, Edit_stano, BitBtn_stano, 1);
        next = new monitor::LookupField(this, Edit_next, BitBtn_next, 1);
        DBEh->set_columns({{QStringLiteral("stano"), QStringLiteral("代號")}});
    }

    monitor::PeriodPickers period;
    monitor::LookupField* station = nullptr;
    monitor::LookupField* next = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    TEdit_new* Edit_next = nullptr;
    TBitBtn* BitBtn_next = nullptr;
    TBitBtn* Button_go = nullptr;

    // Runs the statement into the monitor's list and puts the count in the caption, for example 探針
    // 共查到記錄1筆. It returns false when the server refuses the statement; finding no rows still
    // counts as success.
    bool run(const monitor::Statement& s)
    {
        return monitor::run_counted(this, ADOQuery, ADOQuery_link, QStringLiteral("探針"), s);
    }

protected:
    void FormShow() override
    {
        // The base class goes first, then the login station is filled in. Tests therefore find 甲站
        // in Edit_stano as soon as the window is open.
        TtabletoolForm::FormShow();
        station->take_login_station(monitor::StationRule::Group);
    }
};

// A fixed moment, so the expected periods are constants. It lies in the past, which
// bound_statement() needs when it compares it with the server's clock.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 30, 15));

}  // namespace

class tst_monitorparts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The table stat is already in the test database, so rows that exist are left alone. 站''1
        // is the code 站'1, whose quote bound_statement() looks up.
        QVERIFY2(db_->exec(QStringLiteral("INSERT INTO stat (stano, station) VALUES ('NA0', '甲站'), ('NB0', '乙站'),"
                                          " ('站''1', '引號站') ON CONFLICT DO NOTHING"),
                           &why),
                 qPrintable(why));
        module_ = std::make_unique<TDataModule1>();
        // The data module gets the test database's connection here, before any monitor is opened.
        module_->ADOConnection.configure(db_->spec());
        QVERIFY(folder_.isValid());
        // The application folder must be set before the cache path is asked for, and the datas
        // folder must exist before the file is written, so these steps keep their order.
        set_app_dir(folder_.path());
        QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("datas")));
        const QList<FieldDef> code_name = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40)};
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                  rows_of(code_name, {{"NA0", "甲站"}, {"NB0", "乙站"}}), &why),
                 qPrintable(why));
    }

    void cleanupTestCase()
    {
        // The module holds a connection to the database and is released first.
        module_.reset();
        db_.reset();
    }

    // Qt Test calls this before each test function and each data row. It undoes the login changes
    // made by station_rules() and offline_warning(): an online ADMIN at station NA0.
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_group = QStringLiteral("ADMIN");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_online = true;
    }

    void default_periods()
    {
        const monitor::Period y = monitor::yesterday_to_now(now_at);
        // Exactly one day back, with the seconds kept: 9 May 07:30:15 to 10 May 07:30:15.
        QCOMPARE(y.from, QDateTime(QDate(2024, 5, 9), QTime(7, 30, 15)));
        QCOMPARE(y.to, now_at);
        // Both ends take the given time, so the period ends at 08:00 although the current time is
        // only 07:30:15.
        const monitor::Period eight = monitor::yesterday_at(now_at, QTime(8, 0));
        QCOMPARE(eight.from, QDateTime(QDate(2024, 5, 9), QTime(8, 0)));
        QCOMPARE(eight.to, QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
        // Starts at midnight whatever the current time is; only its date is used.
        const monitor::Period today = monitor::today_until(now_at, QTime(23, 59, 59));
        QCOMPARE(today.from, QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
        QCOMPARE(today.to, QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59)));
        const monitor::Period two = monitor::days_to_now(now_at, 2);
        QCOMPARE(two.from, QDateTime(QDate(2024, 5, 8), QTime(7, 30, 15)));
        QCOMPARE(two.to, now_at);
    }

    // The pickers give the period back; a reversed one is refused with the
    // warning and the focus in the start date; equal ends are a period.
    void period_pickers()
    {
        ScriptedSeam seam;
        Window w = open();
        QVERIFY(activate(w.get()));
        // Whole minutes, because the time pickers show hours and minutes only.
        const monitor::Period p{QDateTime(QDate(2024, 5, 9), QTime(7, 30)), QDateTime(QDate(2024, 5, 10), QTime(7, 30))};
        w->period.set(p);
        QCOMPARE(w->period.from(), p.from);
        QCOMPARE(w->period.to(), p.to);
        QCOMPARE(w->period.date_from->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(w->period.time_from->displayFormat(), QStringLiteral("HH:mm"));
        QVERIFY(w->period.check(w.get()));
        // Equal ends form the boundary case: only an end before the start counts as reversed.
        w->period.set({p.to, p.to});
        QVERIFY(w->period.check(w.get()));
        QVERIFY(seam.texts().isEmpty());
        w->period.set({p.to, p.from});
        // The focus is placed elsewhere first, so that finding it in the start date proves the
        // refusal moved it.
        w->Edit_next->setFocus();
        QVERIFY(!w->period.check(w.get()));
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->period.date_from));
        // Enter in a picker moves on.
        QTest::keyClick(w->period.date_from, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->period.time_from));
    }

    // Leaving a lookup edit: a text that is not the chosen name goes back
    // (with the warning when one is set); an empty text keeps the code or
    // clears it; the chosen name stays.
    void lookup_exit_rule_data()
    {
        // What is typed is compared with the chosen name 乙站. "code" and "text" are the values
        // expected after the exit.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unknown_text");
        QTest::addColumn<bool>("empty_clears");
        QTest::addColumn<bool>("focus_back");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("chosen name") << "乙站" << "" << false << false << QStringList{} << "NB0" << "乙站";
        QTest::newRow("chosen name with blanks") << " 乙站 " << "" << false << false << QStringList{} << "NB0"
                                                 << "乙站";
        // 甲站 is an existing station but not the chosen one, so it is refused: the rule compares
        // with the choice and searches no list. The code stays NB0 and the typed text is left
        // standing.
        QTest::newRow("typed, silent") << "甲站" << "" << false << true << QStringList{} << "NB0" << "甲站";
        QTest::newRow("typed, warned") << "甲站" << "此站點不存在！！！" << false << true
                                       << QStringList{"此站點不存在！！！"} << "NB0" << "甲站";
        // The text is gone but the code is kept. code_if_filled() exists for this state: it gives
        // an empty code whenever the edit is empty.
        QTest::newRow("emptied keeps") << "  " << "" << false << false << QStringList{} << "NB0" << "";
        QTest::newRow("emptied clears") << "" << "" << true << false << QStringList{} << "" << "";
    }

    void lookup_exit_rule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, unknown_text);
        QFETCH(bool, empty_clears);
        QFETCH(bool, focus_back);
        QFETCH(QStringList, messages);
        QFETCH(QString, code);
        QFETCH(QString, text);
        ScriptedSeam seam;
        Window w = open();
        QVERIFY(activate(w.get()));
        // The options have to be set before the focus leaves the edit, because the exit rule reads
        // them at that moment.
        w->next->unknown_text = unknown_text;
        w->next->empty_clears = empty_clears;
        w->next->choose(QStringLiteral("NB0"), QStringLiteral("乙站"));
        w->Edit_next->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_next));
        w->Edit_next->setText(typed);
        // Moving the focus to the query button triggers the exit rule. The rule may send the focus
        // back a little later, which is why that branch waits for it.
        w->Button_go->setFocus();
        if (focus_back)
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_next));
        else
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Button_go));
        QCOMPARE(seam.texts(), messages);
        QCOMPARE(w->next->code(), code);
        QCOMPARE(w->Edit_next->text(), text);
        // For the row "emptied keeps", code() is still NB0 while this is empty.
        QCOMPARE(w->next->code_if_filled(), text.isEmpty() ? QString() : code);
    }

    // F4 and "..." open the lookup of the edit's list kind (the choice
    // itself is proven with the program's data module, in the monitors'
    // tests); closed without a choice nothing changes and the focus is back
    // in the edit. F4 may move on instead.
    void lookup_opens()
    {
        ScriptedSeam seam;
        Window w = open();
        QVERIFY(activate(w.get()));
        // The spy is in place before choose() is called below, and the final count of 0 shows that
        // choosing from code emits nothing either.
        QSignalSpy chosen(w->next, &monitor::LookupField::chosen);
        QList<int> kinds;
        // Notes the list kind of the dialog that opens and closes it without a choice. A dialog of
        // another class adds no kind and would make the list comparison fail.
        const auto record = [&kinds](QDialog* d) {
            if (auto* lookup = qobject_cast<Tsearch_basicdialog*>(d))
                kinds << lookup->list_kind;
            return int(QDialog::Rejected);
        };
        w->next->choose(QStringLiteral("NB0"), QStringLiteral("乙站"));
        w->Edit_next->setFocus();
        // A handler is set before each opening, once for F4 and once for the button.
        seam.on_dialog(record);
        QTest::keyClick(w->Edit_next, Qt::Key_F4);
        seam.on_dialog(record);
        QTest::mouseClick(w->BitBtn_next, Qt::LeftButton);
        QCOMPARE(seam.dialogs(), (QStringList{"search_basicdialog", "search_basicdialog"}));
        QCOMPARE(kinds, (QList<int>{1, 1}));
        QCOMPARE(w->next->code(), QStringLiteral("NB0"));
        QCOMPARE(w->Edit_next->text(), QStringLiteral("乙站"));
        QCOMPARE(chosen.count(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_next));

        // A disabled button opens nothing.
        w->next->set_enabled(false);
        // pick() reports false and opens no dialog while the field is disabled; the dialog count
        // stays at 2.
        QVERIFY(!w->next->pick());
        QCOMPARE(seam.dialogs().size(), 2);
        w->next->set_enabled(true);

        // In this mode F4 acts as a move to the next control, so no third dialog may appear.
        w->next->f4 = monitor::LookupField::F4::NextControl;
        w->Edit_next->setFocus();
        QTest::keyClick(w->Edit_next, Qt::Key_F4);
        QCOMPARE(seam.dialogs().size(), 2);
        QTRY_VERIFY(QApplication::focusWidget() != w->Edit_next);
    }

    void enter_in_lookup_edit()
    {
        ScriptedSeam seam;
        Window w = open();
        QVERIFY(activate(w.get()));
        w->Edit_next->setFocus();
        // By default Enter does nothing to the focus; moving on has to be switched on for each
        // field.
        QTest::keyClick(w->Edit_next, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_next));
        w->next->enter_moves_to(w->Edit_stano);
        QTest::keyClick(w->Edit_next, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_stano));
        // Moves on without a named target and skips the lookup button between the two edits: from
        // Edit_stano straight to Edit_next.
        w->station->enter_moves_on();
        QTest::keyClick(w->Edit_stano, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_next));
    }

    void station_rules_data()
    {
        // The rule travels as an int and is cast back in the test, which spares registering the
        // enum as a meta type.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enabled");
        // "admin1" shows that lower case and a trailing character still count as an administrator.
        QTest::newRow("group, admin") << int(monitor::StationRule::Group) << "admin1" << "3" << true;
        QTest::newRow("group, clerk") << int(monitor::StationRule::Group) << "CLERK" << "2" << false;
        // The centre rule looks at the station type alone: a clerk at type 2 may change the
        // station, an administrator at type 4 may not.
        QTest::newRow("centre, type 2") << int(monitor::StationRule::Centre) << "CLERK" << "2" << true;
        QTest::newRow("centre, admin") << int(monitor::StationRule::Centre) << "ADMIN" << "4" << false;
        // The type rule accepts either condition: type 4 with any group, or an administrator at
        // another type.
        QTest::newRow("type 4") << int(monitor::StationRule::Type) << "CLERK" << "4" << true;
        QTest::newRow("type, admin") << int(monitor::StationRule::Type) << "ADMIN" << "3" << true;
        QTest::newRow("type 3") << int(monitor::StationRule::Type) << "CLERK" << "3" << false;
    }

    void station_rules()
    {
        QFETCH(int, rule);
        QFETCH(QString, group);
        QFETCH(QString, type);
        QFETCH(bool, enabled);
        // Set before the window opens, because FormShow() already applies the group rule with
        // these values.
        login().login_group = group;
        login().login_station_type = type;
        ScriptedSeam seam;
        Window w = open();
        // This is the second application of a rule. A clerk at type 2 was locked by the group rule
        // in FormShow() and must be unlocked by the centre rule, so the call has to enable as well
        // as disable.
        w->station->take_login_station(monitor::StationRule(rule));
        QCOMPARE(w->Edit_stano->text(), QStringLiteral("甲站"));
        QCOMPARE(w->station->code(), QStringLiteral("NA0"));
        QCOMPARE(w->Edit_stano->isEnabled(), enabled);
        QCOMPARE(w->BitBtn_stano->isEnabled(), enabled);
    }

    // A blank station is refused with the warning and the focus in it.
    void station_required()
    {
        ScriptedSeam seam;
        Window w = open();
        QVERIFY(activate(w.get()));
        // Passes at once, since FormShow() has filled in the login station. The single blank set
        // next must count as empty.
        QVERIFY(w->station->require(w.get()));
        w->Edit_stano->setText(QStringLiteral(" "));
        QVERIFY(!w->station->require(w.get()));
        QCOMPARE(seam.texts(), QStringList{monitor::text_no_station});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_stano));
    }

    void offline_warning()
    {
        ScriptedSeam seam;
        Window w = open();
        // While online the check says nothing; the single text expected below comes from the
        // second call alone.
        QVERIFY(monitor::require_online(w.get()));
        login().login_online = false;
        QVERIFY(!monitor::require_online(w.get()));
        QCOMPARE(seam.texts(), QStringList{"服務器已經中斷，請重新連接！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
    }

    // Values are bound, never spliced: a quote and Chinese in a code, a
    // date-time compared as one. The caption counts the rows.
    void bound_statement()
    {
        ScriptedSeam seam;
        Window w = open();
        monitor::Statement s;
        // Each add() appends a piece of SQL and its values together, which keeps the placeholders
        // and the values in the same order.
        s.add(QStringLiteral("SELECT stano FROM stat WHERE upper(stano) = upper(?)"), {QStringLiteral("站'1")})
            .add(QStringLiteral(" AND ?::timestamp < localtimestamp"), {now_at});
        QVERIFY(w->run(s));
        QCOMPARE(s.values.size(), 2);
        QCOMPARE(w->windowTitle(), QStringLiteral("探針  共查到記錄1筆"));
        QCOMPARE(w->ADOQuery->value(0, QStringLiteral("stano")).toString(), QStringLiteral("站'1"));
        // The whole text is compared as a code, so the run succeeds with zero rows, and the count
        // at the end shows that the table is still filled.
        QVERIFY(w->run({QStringLiteral("SELECT stano FROM stat WHERE stano = ?"), {QStringLiteral("'; DROP TABLE stat; --")}}));
        QCOMPARE(w->windowTitle(), QStringLiteral("探針  共查到記錄0筆"));
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM stat")).value(0).toInt() > 0, true);
    }

    // A statement the server refuses: the caption with zero rows, the list
    // closed and "查詢失敗！！！" (錯誤).
    void failed_statement()
    {
        ScriptedSeam seam;
        Window w = open();
        // A good run first opens the list, so that the later check on is_active() shows the
        // failure closing it.
        QVERIFY(w->run({QStringLiteral("SELECT stano FROM stat"), {}}));
        QVERIFY(!w->run({QStringLiteral("SELECT no_such_column FROM stat"), {}}));
        QCOMPARE(w->windowTitle(), QStringLiteral("探針  共查到記錄0筆"));
        QVERIFY(!w->ADOQuery->is_active());
        QCOMPARE(seam.texts(), QStringList{"查詢失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
    }

    // EXCEL: the column-format dialog only over a list with rows.
    void excel_export()
    {
        ScriptedSeam seam;
        Window w = open();
        // Tried in three states: before any query, after a query with no rows, and with rows. Only
        // the last may open the format dialog.
        monitor::export_grid(child<DataGrid>(w.get(), "DBEh"), w.get());
        QVERIFY(seam.dialogs().isEmpty());
        QVERIFY(w->run({QStringLiteral("SELECT stano FROM stat WHERE false"), {}}));
        monitor::export_grid(child<DataGrid>(w.get(), "DBEh"), w.get());
        QVERIFY(seam.dialogs().isEmpty());
        QVERIFY(w->run({QStringLiteral("SELECT stano FROM stat"), {}}));
        monitor::export_grid(child<DataGrid>(w.get(), "DBEh"), w.get());
        QCOMPARE(seam.dialogs(), QStringList{"excel_setformatdialog"});
    }

private:
    struct Deleter {
        void operator()(ProbeMonitor* w) const { delete w; }
    };
    using Window = std::unique_ptr<ProbeMonitor, Deleter>;

    // Needed by tests that compare the focus; those that only read texts, states or dialogs do
    // without it.
    static bool activate(QWidget* w)
    {
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w);
    }

    // Opens a monitor through the MDI host and passes ownership to the test. A window that is not
    // exposed in time only gives a warning here. Each test declares its seam before the window, so
    // the seam is still there while the window is destroyed.
    Window open()
    {
        Window w(new ProbeMonitor);
        w->resize(1000, 500);
        show_mdi_child(w.get());
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        return w;
    }

    // The module comes after the database it uses, so destruction in reverse order also releases
    // the module first.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    QTemporaryDir folder_;
};

QTEST_MAIN(tst_monitorparts)
#include "tst_monitorparts.moc"

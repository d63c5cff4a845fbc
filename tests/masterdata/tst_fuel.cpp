// The fuel-surcharge list "燃油費基本資料" and its editor, after a real login,
// against the test network: what the list shows, adding and changing
// periods typed into the editor, the refusals of a period that ends before
// it starts and of empty or malformed percentages, the server refusing
// periods of one customer and route that overlap (also when two
// workstations post at once), keys, cancelling, searching by 燃油率,
// closing by a double click or Enter, deleting and reading again, and the
// table's constraints as a station meets them.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "appclock.h"
#include "dberror.h"
#include "formregistry.h"
#include "fuel_basicfrm.h"
#include "fuel_data.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "pgcall.h"
#include "rowset.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QRadioButton>

#include <memory>

using namespace kit;

namespace {

const QString warning_title = QStringLiteral("警告");
const QString overlap_text = QStringLiteral("此客戶及路線在這段期間已有燃油費，期間不能重疊！！！");
const QString period_text = QStringLiteral("終止日期不能早於起始日期！！！");
const QString empty_text = QStringLiteral("燃油費不能為空！！！");
const QString number_text = QStringLiteral("燃油費只能輸入數字（不能有逗號或空格），例如 12.50！！！");
const QString decimals_text = QStringLiteral("燃油費最多只能有兩位小數！！！");
const QString negative_text = QStringLiteral("燃油費不能為負數！！！");
const QString large_text = QStringLiteral("燃油費不能大於100！！！");
const QString range_text = QStringLiteral("燃油費必須在0到100之間！！！");

// The periods every test starts from, in the list's order (by start date):
// sea; air's first half-year; the period without a route; a customer's own
// air period overlapping air's (another scope); air's second half-year.
const QString seed_sql = QStringLiteral(
    "TRUNCATE fuel RESTART IDENTITY;"
    "INSERT INTO fuel (date1, date2, percent, clno, hub) VALUES "
    "('2023-01-01', '2023-12-31', 8.75, NULL, 'SEA'),"
    "('2024-01-01', '2024-06-30', 12.50, NULL, 'AIR'),"
    "('2024-02-01', '2024-12-31', 5.00, NULL, NULL),"
    "('2024-03-01', '2024-08-31', 3.00, 'C01', 'AIR'),"
    "('2024-07-01', '2024-12-31', 14.00, NULL, 'AIR')");

// Every stored period as "date1|date2|percent|clno|hub", in start order.
QStringList stored(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT f.date1::text, f.date2::text, f.percent::text, "
                                          "coalesce(f.clno, '<null>'), coalesce(f.hub, '<null>') "
                                          "FROM fuel f ORDER BY f.date1, f.id"));
}

QString today()
{
    return app_now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QPushButton* list_button(QWidget* list, const char* name)
{
    QWidget* panel = list->findChild<QWidget*>(QStringLiteral("Panel4"));
    return panel ? panel->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// The list as the menu makes it, shown without a modal loop.
std::unique_ptr<Tfuel_basicform> open_list()
{
    std::unique_ptr<Tfuel_basicform> list(
        qobject_cast<Tfuel_basicform*>(form_registry::create(QStringLiteral("fuel_basicform"))));
    if (!list)
        return list;
    list->show();
    if (!activate(list.get()))
        list.reset();
    return list;
}

// Puts the list on the row of a period, known by its route ("" for none),
// start and customer ("" for none).
bool go_to(Tfuel_basicform* list, const QString& hub, const QString& start, const QString& clno = {})
{
    RecordSet* rows = list->ADOQuery;
    for (int i = 0; i < rows->record_count(); ++i) {
        if (rows->value(i, QStringLiteral("hub")).toString() == hub
            && rows->value(i, QStringLiteral("date1")).toDate().toString(Qt::ISODate) == start
            && rows->value(i, QStringLiteral("clno")).toString() == clno) {
            rows->set_current(i);
            return true;
        }
    }
    return false;
}

// What the user does in the editor: a date set in a picker ("" leaves it),
// the percentage and the route typed ("~" leaves them).
struct Input {
    QString start;
    QString end;
    QString percent;
    QString hub;
};

void enter(QDialog* d, const Input& in)
{
    auto* start = d->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    auto* end = d->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker2"));
    if (!in.start.isEmpty())
        start->setDate(QDate::fromString(in.start, Qt::ISODate));
    if (!in.end.isEmpty())
        end->setDate(QDate::fromString(in.end, Qt::ISODate));
    if (in.percent != QLatin1String("~"))
        type_into(control<QLineEdit>(d, "Edit_percent"), in.percent);
    if (in.hub != QLatin1String("~"))
        type_into(control<QLineEdit>(d, "DBEdit_hub"), in.hub);
}

// What a run of the editor showed and left behind.
struct EditorRun {
    bool shown = false;
    QString name;
    QString caption;
    QString focus_at_show;
    QStringList dates_at_show;  // the two pickers, "yyyy-MM-dd"
    bool dates_enabled = false;
    QString percent_at_show;
    RecordSet::State state_after = RecordSet::State::Inactive;
    bool open_after = false;
    QString focus_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with 新建 (or 修改), lets `drive` work in it, notes what
// it shows, and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, Tfuel_basicform* list, bool add, const std::function<void(QDialog*)>& drive)
{
    EditorRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.name = d->objectName();
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        for (const char* name : {"DateTimePicker1", "DateTimePicker2"}) {
            auto* picker = d->findChild<QDateTimeEdit*>(QLatin1String(name));
            run.dates_at_show << picker->date().toString(QStringLiteral("yyyy-MM-dd"));
            run.dates_enabled = picker->isEnabled();
        }
        run.percent_at_show = control<QLineEdit>(d, "Edit_percent")->text();
        drive(d);
        run.state_after = list->ADOQuery->state();
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(list_button(list, add ? "BitBtn_add" : "BitBtn_update"), Qt::LeftButton);
    for (const ShownMessage& m : seam.messages()) {
        run.texts << m.text;
        run.titles << m.title;
    }
    return run;
}

// One connection of the test as the tables' owner, closed with it: the
// table's own guards hold whoever writes (stations write through
// kestrova_row_write, within the same guards).
class OwnerConnection {
public:
    explicit OwnerConnection(const TestDatabase& db, const QString& name) : name_(name)
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        ok_ = ServerLink::open(c, db.superuser_spec(), nullptr);
    }
    ~OwnerConnection()
    {
        {
            QSqlDatabase c = QSqlDatabase::database(name_, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool ok_ = false;
};

struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam)
    {
        Options options;
        options.update = false;
        return ProgramSession::start(db, seam, {"ADM", "adm1"}, options);
    }
};

}  // namespace

Q_DECLARE_METATYPE(Input)

class tst_fuel : public QObject {
    Q_OBJECT

    // One database and one logged-in program serve every case; each case
    // starts from the seeded periods.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<Session> session_;

    bool reseed() { return db_->exec(seed_sql); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<Session>();
        QVERIFY(session_->start(*db_, *seam_));
    }

    void init()
    {
        QVERIFY(reseed());
        seam_->clear();
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // The menu item opens the list modally: its caption and row count, its
    // columns, the one search choice, the buttons without EXCEL, the
    // periods by start date and the percentages with two decimals.
    void list_opens_from_the_menu()
    {
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N123")));
        bool shown = false;
        seam_->on_dialog([&](QDialog* d) {
            shown = true;
            auto* list = qobject_cast<Tfuel_basicform*>(d);
            [&] {
                QVERIFY(list);
                QCOMPARE(list->objectName(), QStringLiteral("fuel_basicform"));
                QVERIFY(list->windowTitle().startsWith(QStringLiteral("燃油費基本資料")));
                QVERIFY(list->ADOQuery->is_active());
                auto* grid = control<DataGrid>(list, "DBEh");
                QCOMPARE(shown_columns(grid), (QStringList{"date1=起始日期", "date2=終止日期", "percent=燃油率",
                                                           "clno=客戶代號", "hub=路線"}));
                QStringList radios;
                for (QRadioButton* r : list->radios())
                    if (r->isVisibleTo(list))
                        radios << r->text();
                QCOMPARE(radios, QStringList{"燃油率"});
                QVERIFY(list->radios().first()->isChecked());
                for (const char* b : {"BitBtn_add", "BitBtn_update", "BitBtn_del", "BitBtn_refresh", "BitBtn_close"})
                    QVERIFY2(list_button(list, b)->isVisibleTo(list), b);
                QVERIFY(!list_button(list, "BitBtn_excel")->isVisibleTo(list));
                QCOMPARE(list->ADOQuery->sort(), QStringLiteral("date1"));
                QCOMPARE(column(list->ADOQuery, QStringLiteral("hub")),
                         (QStringList{"SEA", "AIR", "", "AIR", "AIR"}));
                QStringList percents;
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    percents << grid->model()->index(row, 2).data().toString();
                QCOMPARE(percents, (QStringList{"8.75", "12.50", "5.00", "3.00", "14.00"}));
                QTRY_VERIFY(list->windowTitle().endsWith(Tbasicdialog::count_suffix(5)));
            }();
            return int(QDialog::Rejected);
        });
        w->menu->item(QStringLiteral("N123"))->trigger();
        QVERIFY(shown);
        QCOMPARE(seam_->dialogs().value(0), QStringLiteral("fuel_basicform"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // 新建: the add caption, both dates today and the start focused; what
    // is typed is stored (the route trimmed, NULL when empty; the
    // percentage with two decimals) and the editor closes. Left alone, the
    // period is today only.
    void add_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("row");  // "" for today|today|...

        QTest::newRow("today's period, the route trimmed")
            << Input{"", "", "12.5", " air "} << "|12.50|<null>|air";
        QTest::newRow("a period of its own without a route, blanks around the percentage")
            << Input{"2030-01-01", "2030-03-31", " 7 ", ""} << "2030-01-01|2030-03-31|7.00|<null>|<null>";
        QTest::newRow("the day after the route's last period ends")
            << Input{"2025-01-01", "2025-01-01", ".5", "AIR"} << "2025-01-01|2025-01-01|0.50|<null>|AIR";
        QTest::newRow("the same period on another route, the largest percentage")
            << Input{"2024-01-01", "2024-06-30", "100", "LAND"} << "2024-01-01|2024-06-30|100.00|<null>|LAND";
        QTest::newRow("no surcharge") << Input{"2031-01-01", "2031-12-31", "0", "SEA"}
                                      << "2031-01-01|2031-12-31|0.00|<null>|SEA";
    }

    void add()
    {
        QFETCH(Input, input);
        QFETCH(QString, row);

        auto list = open_list();
        QVERIFY(list);
        const QStringList before = stored(*db_);
        const int listed = list->ADOQuery->record_count();

        const EditorRun run = run_editor(*seam_, list.get(), true, [&](QDialog* d) {
            enter(d, input);
            click(d, "BitBtn_save");
        });
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.name, QStringLiteral("addfueldialog"));
        QCOMPARE(run.caption, QStringLiteral("添加燃油費資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("DateTimePicker1"));
        QCOMPARE(run.dates_at_show, (QStringList{today(), today()}));
        QVERIFY(run.dates_enabled);
        QCOMPARE(run.percent_at_show, QString());
        QVERIFY(!run.open_after);

        const QString expected = row.startsWith(QLatin1Char('|')) ? today() + QLatin1Char('|') + today() + row : row;
        QStringList after = before;
        after << expected;
        QStringList now = stored(*db_);
        now.sort();
        after.sort();
        QCOMPARE(now, after);
        QCOMPARE(list->ADOQuery->record_count(), listed + 1);
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(list->focusWidget() ? list->focusWidget()->objectName() : QString(), QStringLiteral("DBEh"));
    }

    // 修改: the change caption, the row's period in disabled pickers, the
    // percentage focused with two decimals. Only the percentage and the
    // route change; the customer stays.
    void change_keeps_the_period_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("percent_shown");
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("row");

        QTest::newRow("air's first half-year to another route")
            << "AIR" << "2024-01-01" << "" << QStringList{"2024-01-01", "2024-06-30"} << "12.50"
            << Input{"", "", "13.25", "land"} << "2024-01-01|2024-06-30|13.25|<null>|land";
        QTest::newRow("a customer's period, the percentage only")
            << "AIR" << "2024-03-01" << "C01" << QStringList{"2024-03-01", "2024-08-31"} << "3.00"
            << Input{"", "", "4", "~"} << "2024-03-01|2024-08-31|4.00|C01|AIR";
    }

    void change_keeps_the_period()
    {
        QFETCH(QString, hub);
        QFETCH(QString, start);
        QFETCH(QString, clno);
        QFETCH(QStringList, dates);
        QFETCH(QString, percent_shown);
        QFETCH(Input, input);
        QFETCH(QString, row);

        auto list = open_list();
        QVERIFY(list);
        QVERIFY(go_to(list.get(), hub, start, clno));
        const int listed = list->ADOQuery->record_count();
        bool pickers_kept = false;
        const EditorRun run = run_editor(*seam_, list.get(), false, [&](QDialog* d) {
            // A disabled picker takes no keys: the period stays.
            auto* first = d->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
            QTest::keyClick(first, Qt::Key_Up);
            pickers_kept = first->date().toString(Qt::ISODate) == dates.first();
            enter(d, input);
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("修改燃油費資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_percent"));
        QCOMPARE(run.dates_at_show, dates);
        QVERIFY(!run.dates_enabled);
        QVERIFY(pickers_kept);
        QCOMPARE(run.percent_at_show, percent_shown);
        QVERIFY(!run.open_after);
        QVERIFY(stored(*db_).contains(row));
        QCOMPARE(stored(*db_).size(), 5);
        QCOMPARE(list->ADOQuery->record_count(), listed);
    }

    // A save the editor or the server refuses: its message (title 警告), the
    // focus back in the field, the row unsaved with the editor open, and
    // nothing stored. The editor's own checks: the period, then the
    // percentage (empty, malformed, over-precise, negative, too large). The
    // server's: a period sharing a day with another of the same customer
    // and route, compared trimmed and without regard to case, both ends of
    // a period included; rows without a route are one scope.
    void refusals_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("hub");    // change mode: the row's route,
        QTest::addColumn<QString>("start");  // and start
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");

        const Input sound{"2030-01-01", "2030-01-31", "5", "AIR"};
        auto with_percent = [&](const QString& percent) {
            Input in = sound;
            in.percent = percent;
            return in;
        };

        QTest::newRow("end before the start") << true << "" << "" << Input{"2030-02-01", "2030-01-31", "5", "AIR"}
                                              << period_text << "DateTimePicker2";
        QTest::newRow("end before the start, no percentage either")
            << true << "" << "" << Input{"2030-02-01", "2030-01-31", "", ""} << period_text << "DateTimePicker2";
        QTest::newRow("no percentage") << true << "" << "" << with_percent("") << empty_text << "Edit_percent";
        QTest::newRow("blanks only") << true << "" << "" << with_percent("   ") << empty_text << "Edit_percent";
        QTest::newRow("decimal comma") << true << "" << "" << with_percent("1,5") << number_text << "Edit_percent";
        QTest::newRow("thousands comma") << true << "" << "" << with_percent("1,000") << number_text
                                         << "Edit_percent";
        QTest::newRow("blank inside") << true << "" << "" << with_percent("1 5") << number_text << "Edit_percent";
        QTest::newRow("full-width digits") << true << "" << "" << with_percent("１２") << number_text
                                           << "Edit_percent";
        QTest::newRow("letters") << true << "" << "" << with_percent("abc") << number_text << "Edit_percent";
        QTest::newRow("percent sign") << true << "" << "" << with_percent("5%") << number_text << "Edit_percent";
        QTest::newRow("exponent") << true << "" << "" << with_percent("1e1") << number_text << "Edit_percent";
        QTest::newRow("two points") << true << "" << "" << with_percent("1.2.3") << number_text << "Edit_percent";
        QTest::newRow("three decimals") << true << "" << "" << with_percent("12.345") << decimals_text
                                        << "Edit_percent";
        QTest::newRow("negative") << true << "" << "" << with_percent("-0.5") << negative_text << "Edit_percent";
        QTest::newRow("negative beyond any integer")
            << true << "" << "" << with_percent("-99999999999999999999999") << negative_text << "Edit_percent";
        QTest::newRow("just above 100") << true << "" << "" << with_percent("100.01") << large_text << "Edit_percent";
        QTest::newRow("beyond any integer") << true << "" << "" << with_percent("99999999999999999999999")
                                            << large_text << "Edit_percent";
        QTest::newRow("change: percentage emptied")
            << false << "SEA" << "2023-01-01" << Input{"", "", "", "~"} << empty_text << "Edit_percent";
        QTest::newRow("change: comma") << false << "SEA" << "2023-01-01" << Input{"", "", "8,5", "~"} << number_text
                                       << "Edit_percent";

        QTest::newRow("overlapping the route's period")
            << true << "" << "" << Input{"2024-06-01", "2024-06-15", "5", "AIR"} << overlap_text << "DateTimePicker1";
        QTest::newRow("the route in small letters with blanks")
            << true << "" << "" << Input{"2024-05-01", "2024-05-01", "5", " air "} << overlap_text
            << "DateTimePicker1";
        QTest::newRow("starting on the day another ends")
            << true << "" << "" << Input{"2024-12-31", "2025-01-31", "5", "AIR"} << overlap_text
            << "DateTimePicker1";
        QTest::newRow("spanning two periods") << true << "" << "" << Input{"2023-06-01", "2025-06-01", "5", "SEA"}
                                              << overlap_text << "DateTimePicker1";
        QTest::newRow("without a route, inside the period without one")
            << true << "" << "" << Input{"2024-03-01", "2024-03-31", "5", "  "} << overlap_text << "DateTimePicker1";
        QTest::newRow("change: the route taken away into the period without one")
            << false << "AIR" << "2024-07-01" << Input{"", "", "~", ""} << overlap_text << "Edit_percent";
    }

    void refusals()
    {
        QFETCH(bool, add);
        QFETCH(QString, hub);
        QFETCH(QString, start);
        QFETCH(Input, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);

        auto list = open_list();
        QVERIFY(list);
        if (!add)
            QVERIFY(go_to(list.get(), hub, start));
        const QStringList before = stored(*db_);
        const int listed = list->ADOQuery->record_count();
        const EditorRun run = run_editor(*seam_, list.get(), add, [&](QDialog* d) {
            enter(d, input);
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(run.state_after, add ? RecordSet::State::Insert : RecordSet::State::Edit);
        QCOMPARE(stored(*db_), before);
        // 取消 dropped the unsaved row.
        QCOMPARE(list->ADOQuery->record_count(), listed);
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
    }

    // Enter walks the fields: from the dates and 燃油費 to the next, from
    // 路線 to 保存, and Enter there saves.
    void keys()
    {
        auto list = open_list();
        QVERIFY(list);
        QStringList walked;
        const EditorRun run = run_editor(*seam_, list.get(), true, [&](QDialog* d) {
            enter(d, Input{"2032-01-01", "2032-01-31", "6", "KEY"});
            d->findChild<QWidget*>(QStringLiteral("DateTimePicker1"))->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            walked << focus_name();
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
                walked << focus_name();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        QCOMPARE(walked, (QStringList{"DateTimePicker1", "DateTimePicker2", "Edit_percent", "DBEdit_hub", "BitBtn_save"}));
        QCOMPARE(run.texts, QStringList());
        QVERIFY(!run.open_after);
        QVERIFY(stored(*db_).contains(QStringLiteral("2032-01-01|2032-01-31|6.00|<null>|KEY")));
    }

    // 取消 or Esc after typing: an added row is gone from the list and was
    // never on the server; a changed row keeps its values.
    void cancel_leaves_nothing_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("escape");

        QTest::newRow("added, 取消") << true << false;
        QTest::newRow("added, Esc") << true << true;
        QTest::newRow("changed, Esc") << false << true;
    }

    void cancel_leaves_nothing()
    {
        QFETCH(bool, add);
        QFETCH(bool, escape);

        auto list = open_list();
        QVERIFY(list);
        QVERIFY(go_to(list.get(), QStringLiteral("SEA"), QStringLiteral("2023-01-01")));
        const QStringList before = stored(*db_);
        const QStringList listed = column(list->ADOQuery, QStringLiteral("percent"));
        bool closed = false;
        const EditorRun run = run_editor(*seam_, list.get(), add, [&](QDialog* d) {
            enter(d, Input{"", "", "9", "X"});
            if (escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                click(d, "BitBtn_close");
            QCoreApplication::processEvents();
            closed = !d->isVisible();
        });
        QVERIFY(run.shown);
        QVERIFY(closed);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(column(list->ADOQuery, QStringLiteral("percent")), listed);
        QCOMPARE(stored(*db_), before);
    }

    // Two workstations post overlapping periods of one route at once: the
    // other's insert is made but not committed when ours is posted; ours
    // waits for it and is then refused, with the editor open and only the
    // other's period stored.
    void two_workstations_post_overlapping_periods()
    {
        auto list = open_list();
        QVERIFY(list);
        std::unique_ptr<Rival> other;
        const EditorRun run = run_editor(*seam_, list.get(), true, [&](QDialog* d) {
            enter(d, Input{"2025-03-15", "2025-04-15", "9", "air"});
            other = std::make_unique<Rival>(*db_, QStringLiteral("INSERT INTO fuel (date1, date2, percent, hub) "
                                                                 "VALUES ('2025-03-01', '2025-03-31', 11, 'AIR')"));
            QVERIFY(other->wait_started());
            click(d, "BitBtn_save");
            other->join();
        });
        QVERIFY(other && other->waited_on());
        QCOMPARE(run.texts, QStringList{overlap_text});
        QVERIFY(run.open_after);
        QCOMPARE(run.state_after, RecordSet::State::Insert);
        const QStringList now = stored(*db_);
        QVERIFY(now.contains(QStringLiteral("2025-03-01|2025-03-31|11.00|<null>|AIR")));
        QCOMPARE(now.size(), 6);
    }

    // 查找 by 燃油率: the first row whose percentage, as shown, contains the
    // text; a text no row holds leaves the search box with it selected.
    void search_by_percent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");  // the row's percentage, "" for none

        QTest::newRow("part of a percentage") << "8.7" << "8.75";
        QTest::newRow("the decimals shown") << "4.00" << "14.00";
        QTest::newRow("a whole number, in the order of the percentages") << "5" << "5.00";
        QTest::newRow("none") << "99" << "";
    }

    void search_by_percent()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);

        auto list = open_list();
        QVERIFY(list);
        auto* box = control<QComboBox>(list.get(), "ComboBox_search");
        type_into(box, text);
        QTest::mouseClick(control<QPushButton>(list.get(), "BitBtn_search"), Qt::LeftButton);
        if (found.isEmpty()) {
            QCOMPARE(focus_name(), QStringLiteral("ComboBox_search"));
            QCOMPARE(box->lineEdit()->selectedText(), text);
            return;
        }
        RecordSet* rows = list->ADOQuery;
        QCOMPARE(shown_text(rows->value(rows->current(), QStringLiteral("percent")),
                            rows->fields().at(rows->field_index(QStringLiteral("percent")))),
                 found);
        QCOMPARE(focus_name(), QStringLiteral("DBEh"));
    }

    // A double click or Enter on a row closes the list, changing nothing.
    void double_click_or_enter_closes_data()
    {
        QTest::addColumn<bool>("double_click");
        QTest::newRow("double click") << true;
        QTest::newRow("Enter") << false;
    }

    void double_click_or_enter_closes()
    {
        QFETCH(bool, double_click);

        auto list = open_list();
        QVERIFY(list);
        const QStringList before = stored(*db_);
        auto* grid = control<DataGrid>(list.get(), "DBEh");
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        if (double_click)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        else
            QTest::keyClick(grid, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(list->chosen);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(seam_->dialogs(), QStringList());
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(stored(*db_), before);
    }

    // 刪除 deletes the current period on the server after the question; No
    // keeps it. 刷新 reads what another workstation stored meanwhile.
    void delete_and_refresh()
    {
        auto list = open_list();
        QVERIFY(list);
        QVERIFY(go_to(list.get(), QStringLiteral("SEA"), QStringLiteral("2023-01-01")));
        seam_->answer(seam::No);
        QTest::mouseClick(list_button(list.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(stored(*db_).size(), 5);

        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::mouseClick(list_button(list.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(stored(*db_).size(), 4);
        QVERIFY(!column(list->ADOQuery, QStringLiteral("hub")).contains(QStringLiteral("SEA")));

        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO fuel (date1, date2, percent, hub) VALUES ('2026-01-01', '2026-12-31', 6, 'SEA')")));
        seam_->clear();
        QTest::mouseClick(list_button(list.get(), "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(column(list->ADOQuery, QStringLiteral("hub")).contains(QStringLiteral("SEA")));
        QCOMPARE(list->ADOQuery->sort(), QStringLiteral("date1"));
    }

    // The table's own guards, and the message the editor makes of each
    // refusal.
    void server_constraints_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlstate");  // "" stored
        QTest::addColumn<QString>("text");      // fuel::post_refusal

        const QString insert = QStringLiteral("INSERT INTO fuel (date1, date2, percent, clno, hub) VALUES ");
        QTest::newRow("end before the start") << insert + "('2030-02-01', '2030-01-31', 5, NULL, 'X')" << "23514"
                                              << period_text;
        QTest::newRow("no percentage") << insert + "('2030-01-01', '2030-01-31', NULL, NULL, 'X')" << "23502"
                                       << empty_text;
        QTest::newRow("no start") << insert + "(NULL, '2030-01-31', 5, NULL, 'X')" << "23502" << QString();
        QTest::newRow("negative") << insert + "('2030-01-01', '2030-01-31', -1, NULL, 'X')" << "23514" << range_text;
        QTest::newRow("above 100") << insert + "('2030-01-01', '2030-01-31', 100.01, NULL, 'X')" << "23514"
                                   << range_text;
        QTest::newRow("beyond the column") << insert + "('2030-01-01', '2030-01-31', 1000, NULL, 'X')" << "22003"
                                           << QString();
        QTest::newRow("overlap, the route in other letters")
            << insert + "('2024-06-30', '2024-07-01', 5, NULL, ' Air')" << "23P01" << overlap_text;
        QTest::newRow("overlap, empty customer and blank route as none")
            << insert + "('2024-05-01', '2024-05-02', 5, '', ' ')" << "23P01" << overlap_text;
        QTest::newRow("another customer on the route") << insert + "('2024-01-01', '2024-12-31', 5, 'C02', 'AIR')"
                                                       << QString() << QString();
        QTest::newRow("the customer's own period again, its code in small letters")
            << insert + "('2024-08-31', '2024-09-30', 5, 'c01 ', 'air')" << "23P01" << overlap_text;
        QTest::newRow("a period stretched onto the next")
            << "UPDATE fuel SET date2 = '2024-07-01' WHERE hub = 'AIR' AND date1 = '2024-01-01' AND clno IS NULL"
            << "23P01" << overlap_text;
    }

    void server_constraints()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlstate);
        QFETCH(QString, text);

        OwnerConnection station(*db_, QStringLiteral("tst_fuel.station"));
        QVERIFY(station.ok());
        DbError error;
        pgcall::exec(station.db(), sql, {}, nullptr, &error);
        QCOMPARE(error.sqlstate, sqlstate);
        QCOMPARE(fuel::post_refusal(error), text);
        QCOMPARE(stored(*db_).size(), sqlstate.isEmpty() ? 6 : 5);
    }

    // Two transactions insert overlapping periods: the
    // second waits for the first, then is refused; after a rollback of the
    // first it would have gone through.
    void two_connections_at_once()
    {
        OwnerConnection first(*db_, QStringLiteral("tst_fuel.first"));
        QVERIFY(first.ok());
        QSqlDatabase a = first.db();
        QVERIFY(a.transaction());
        DbError error;
        QVERIFY(pgcall::exec(a, QStringLiteral("INSERT INTO fuel (date1, date2, percent, hub) "
                                               "VALUES ('2027-01-01', '2027-06-30', 5, 'ZZ')"),
                             {}, nullptr, &error));
        QVERIFY(!error.is_error());

        std::atomic<bool> second_done{false};
        DbError second_error;
        std::thread second([&] {
            OwnerConnection conn(*db_, QStringLiteral("tst_fuel.second"));
            if (conn.ok())
                pgcall::exec(conn.db(), QStringLiteral("INSERT INTO fuel (date1, date2, percent, hub) "
                                                       "VALUES ('2027-06-30', '2027-12-31', 6, 'zz')"),
                             {}, nullptr, &second_error);
            second_done = true;
        });
        // The second waits on the first's uncommitted row.
        bool waiting = false;
        for (int i = 0; i < 200 && !waiting && !second_done; ++i) {
            waiting = rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                       "current_database() AND wait_event_type = 'Lock'"))
                          .value(0)
                          .toInt()
                      > 0;
            if (!waiting)
                QTest::qWait(25);
        }
        const bool done_early = second_done;
        QVERIFY(a.commit());
        second.join();
        QVERIFY(waiting);
        QVERIFY(!done_early);
        QCOMPARE(second_error.sqlstate, QStringLiteral("23P01"));
        QVERIFY(stored(*db_).contains(QStringLiteral("2027-01-01|2027-06-30|5.00|<null>|ZZ")));
        QCOMPARE(stored(*db_).size(), 6);
    }
};

QTEST_MAIN(tst_fuel)
#include "tst_fuel.moc"

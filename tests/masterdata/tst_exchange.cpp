// The exchange rates "匯率基本資料" and their editor against the test
// network, after one real login at NA0: the list from its menu item, a new
// rate's defaults, adding, changing and deleting rates through the windows'
// objectNames, the station and customer lookups of the 站點 button, the
// editor's checks and the typed rates it refuses, the dated duplicate
// warning, the server's own refusals, hostile codes stored exactly, two
// workstations adding the same rate at once, and a saved rate read back
// exactly by kestrova_exchange_rate(), as pricing and finance read it.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "appclock.h"
#include "d_jb_base_exch.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_exchfrm.h"
#include "jb_base_insertexchdlg.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "pgcall.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

const Attempt clerk{"CLK", "clk1"};  // NA0 甲站, company na (currency RMB)

// Beside the fixture network: a station, a customer and a currency whose
// codes hold a quote, a percent sign and Chinese; and the clerk's group may
// open 匯率資料.
const QString odd_station = QStringLiteral("N'%1");
const QString odd_customer = QStringLiteral("客'%1");
const QString odd_currency = QStringLiteral("港'%");

QString odd_codes_sql()
{
    return QStringLiteral(
        "INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3) "
        "VALUES ('N''%1', '引號站', 'na', '0', 'D1', true, 'NA2', 'AR1');"
        "INSERT INTO cust (clno, cname, loc_code) VALUES ('客''%1', '引號客戶', 'NA0');"
        "INSERT INTO currency (cu_no, cu_name, currcur, exch, isserver) VALUES ('港''%', '港幣', 'RMB', 0.9, '1');"
        "UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '117'");
}

// The rates every case starts from: ids 1 and 2.
QString seed_sql()
{
    return QStringLiteral(
        "TRUNCATE exch RESTART IDENTITY;"
        "INSERT INTO exch (kind, loc_code, loc_name, cu_no, standard_cur, exch, date_start, operator, update_date) "
        "VALUES ('2', 'NA0', '甲站', 'USD', 'RMB', 7.1000, '2024-01-01', 'ADM', '2024-01-01 09:00:00'),"
        "       ('3', 'CA1', '甲客戶', 'USD', 'RMB', 7.0500, '2024-02-01', 'ADM', '2024-01-30 09:00:00')");
}

// Rows of exch as stored: id, kind, code, name, currencies, rate, start,
// operator.
QStringList stored_rates(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT e.id, e.kind, e.loc_code, e.loc_name, e.cu_no, e.standard_cur, "
                                          "e.exch::text, e.date_start::text, e.operator FROM exch e ORDER BY e.id"));
}

QString today_text()
{
    return app_now().date().toString(Qt::ISODate);
}

// A list row as the list holds it, in the order of stored_rates().
QString listed_row(const RecordSet* rows, int row)
{
    QStringList out;
    out << rows->value(row, QStringLiteral("id")).toString();
    for (const char* f : {"kind", "loc_code", "loc_name", "cu_no", "standard_cur"})
        out << rows->value(row, QString::fromLatin1(f)).toString();
    const std::optional<Decimal> rate = Decimal::from_variant(rows->value(row, QStringLiteral("exch")));
    out << (rate ? rate->to_string(4) : QStringLiteral("?"));
    out << rows->value(row, QStringLiteral("date_start")).toDate().toString(Qt::ISODate);
    out << rows->value(row, QStringLiteral("operator")).toString();
    return out.join(QLatin1Char('|'));
}

QStringList listed_rows(const RecordSet* rows)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << listed_row(rows, i);
    return out;
}

std::unique_ptr<Tjb_base_exchform> open_list()
{
    std::unique_ptr<Tjb_base_exchform> form(
        qobject_cast<Tjb_base_exchform*>(form_registry::create(Tjb_base_exchform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// What the user types into the editor, in tab order; nullopt leaves a
// field alone. The date is set as the picker's value.
struct RateInput {
    std::optional<QString> kind;
    std::optional<QString> cu_no;
    std::optional<QString> standard_cur;
    std::optional<QString> rate;
    std::optional<QDate> start;
};

RateInput rate_input(const QString& cu_no, const QString& standard_cur, const QString& rate, const QDate& start)
{
    RateInput in;
    in.cu_no = cu_no;
    in.standard_cur = standard_cur;
    in.rate = rate;
    in.start = start;
    return in;
}

void fill(QWidget* d, const RateInput& in)
{
    if (in.kind)
        type_into(control<QWidget>(d, "ComboBox_kind"), *in.kind);
    if (in.cu_no)
        type_into(control<QWidget>(d, "ComboBox_cu_no"), *in.cu_no);
    if (in.standard_cur)
        type_into(control<QWidget>(d, "ComboBox_standard_cur"), *in.standard_cur);
    if (in.rate)
        type_into(control<QWidget>(d, "Edit_exch"), *in.rate);
    if (in.start) {
        auto* picker = control<QDateTimeEdit>(d, "DateTimePicker_start");
        picker->setFocus(Qt::TabFocusReason);
        picker->setDate(*in.start);
    }
}

// The editor's fields in tab order: kind|station shown (held code, held
// name)|converted|standard|rate|start.
QString editor_fields(QWidget* d)
{
    auto* station = control<TButtonEdit>(d, "ButtonEdit_station");
    QStringList out;
    out << control<QComboBox>(d, "ComboBox_kind")->currentText();
    out << QStringLiteral("%1(%2,%3)").arg(station->text(), station->strcurrstano, station->strcurrstation);
    out << control<QComboBox>(d, "ComboBox_cu_no")->currentText();
    out << control<QComboBox>(d, "ComboBox_standard_cur")->currentText();
    out << control<QLineEdit>(d, "Edit_exch")->text();
    out << control<QDateTimeEdit>(d, "DateTimePicker_start")->date().toString(Qt::ISODate);
    return out.join(QLatin1Char('|'));
}

struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with 新增 (or 修改), lets `act` work in it (by default:
// types `input` and clicks 保存), and closes it with 取消 when it is still
// open. Questions get their default answer unless `act` queues another.
EditorRun run_editor(ScriptedSeam& seam, QWidget* form, bool add, const RateInput& input,
                     const std::function<void(QDialog*)>& act = {})
{
    EditorRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        run.fields_at_show = editor_fields(d);
        if (act) {
            act(d);
        } else {
            fill(d, input);
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.fields_after = editor_fields(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

// The rate procedure as a station calls it, without a window.
struct RateCall {
    int operation = DataClass::op_add;
    qint32 id = 0;
    QString kind = QStringLiteral("2");
    QString loc_code = QStringLiteral("NA0");
    QString cu_no = QStringLiteral("USD");
    QString standard_cur = QStringLiteral("RMB");
    QString rate = QStringLiteral("7.2");
    QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    QString user = QStringLiteral("CLK");
};

RateCall rate_call(const QString& kind, const QString& loc_code, const QString& cu_no, const QString& standard_cur,
                   const QString& rate = QStringLiteral("7.2"))
{
    RateCall c;
    c.kind = kind;
    c.loc_code = loc_code;
    c.cu_no = cu_no;
    c.standard_cur = standard_cur;
    c.rate = rate;
    return c;
}

// kestrova_exchange_rate() as a station calls it; "<null>" for none.
QString rate_in_force(const TestDatabase& db, const QString& kind, const QString& code, const QString& cu_no,
                      const QString& standard_cur, const QDate& on)
{
    ServerLink link(QStringLiteral("test.exchange.rate"));
    link.configure(db.spec());
    DbError error;
    const QSqlDatabase c = link.database(&error);
    if (error.is_error())
        return QStringLiteral("ERROR ") + error.text;
    pgcall::Reply reply;
    if (!pgcall::exec(c, QStringLiteral("SELECT kestrova_exchange_rate(?, ?, ?, ?, ?::date)"),
                      {kind, code, cu_no, standard_cur, on.toString(Qt::ISODate)}, &reply, &error))
        return QStringLiteral("ERROR ") + error.text;
    if (reply.row_count() != 1)
        return QStringLiteral("no row");
    const QVariant v = reply.value(0, 0);
    if (v.isNull())
        return QStringLiteral("<null>");
    const std::optional<Decimal> d = Decimal::from_variant(v);
    return d ? d->to_string() : v.toString();
}

}  // namespace

Q_DECLARE_METATYPE(RateInput)
Q_DECLARE_METATYPE(RateCall)

class tst_exchange : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    const TestDatabase& db() const { return *db_; }

private slots:
    // One database and one login at NA0 for the cases that keep the link;
    // each case starts from the two seeded rates.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(odd_codes_sql(), &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = true;
        QVERIFY(session_->start(db(), *seam_, clerk, options));
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
    }

    void init()
    {
        QString error;
        QVERIFY2(db_->exec(seed_sql(), &error), qPrintable(error));
        LinkState::instance().set_online(true);
        seam_->clear();
    }

    // 匯率資料 opens the window with its caption, columns, relation line,
    // count and toolbar, and no search bar.
    void list_opens_from_the_menu()
    {
        Tmainform* w = session_->window.get();
        QVERIFY(w);
        QVERIFY(w->menu->item_visible(QStringLiteral("N117")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N117")));
        w->menu->item(QStringLiteral("N117"))->trigger();
        // A child of the main window's MDI area, not a window of its own.
        const auto shown_form = [w] {
            for (QMdiSubWindow* sub : w->MdiArea->subWindowList())
                if (sub->widget() && sub->widget()->objectName() == Tjb_base_exchform::form_name && sub->isVisible())
                    return qobject_cast<Tjb_base_exchform*>(sub->widget());
            return static_cast<Tjb_base_exchform*>(nullptr);
        };
        QTRY_VERIFY(shown_form());
        Tjb_base_exchform* form = shown_form();
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(form->windowTitle(), QStringLiteral("匯率基本資料"));
        QCOMPARE(listed_rows(form->ADOQuery), (QStringList{"1|2|NA0|甲站|USD|RMB|7.1000|2024-01-01|ADM",
                                                           "2|3|CA1|甲客戶|USD|RMB|7.0500|2024-02-01|ADM"}));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("2"));
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("Label106"))->isVisibleTo(form));
        auto* relation = form->findChild<QLabel*>(QStringLiteral("Label_relation"));
        QVERIFY(relation && relation->isVisibleTo(form));
        QCOMPARE(relation->text(), QStringLiteral("換算幣別：標准幣別＝1：匯率"));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBEh"))),
                 (QStringList{"kind=類型", "loc_code=代號", "loc_name=名稱", "cu_no=換算幣別", "standard_cur=標准幣別",
                              "exch=匯率", "date_start=起始有效日期", "operator=上次修改人",
                              "update_date=上次修改時間"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_excel",
                                 "BitBtn_close", "BitBtn_select", "BitBtn_print", "BitBtn_save"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh",
                                       "BitBtn_excel", "BitBtn_close"}));
        QVERIFY(!form->findChild<QFrame*>(QStringLiteral("Panel2"))->isVisibleTo(form));

        // 刷新 reads the table again.
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM exch WHERE id = 2")));
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(form->ADOQuery->record_count(), 1);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("1"));
        form->close();
    }

    // A new rate starts as 1 for today, converting the company's currency
    // at the user's own station; both currency boxes offer the currency
    // cache's codes. A rate typed as "1.2345" is stored, listed with the
    // server's id and read back by kestrova_exchange_rate() exactly; the
    // editor stays open for the next rate, keeping kind, station and
    // currencies, and the new row can be changed and deleted at once.
    void add_rates()
    {
        auto form = open_list();
        QVERIFY(form);
        const QDate start(2025, 3, 1);
        QStringList items_cu, items_std;
        QStringList stored_between;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            for (int i = 0; i < control<QComboBox>(d, "ComboBox_cu_no")->count(); ++i)
                items_cu << control<QComboBox>(d, "ComboBox_cu_no")->itemText(i);
            for (int i = 0; i < control<QComboBox>(d, "ComboBox_standard_cur")->count(); ++i)
                items_std << control<QComboBox>(d, "ComboBox_standard_cur")->itemText(i);
            fill(d, rate_input(QStringLiteral("USD"), QStringLiteral("rmb"), QStringLiteral("1.2345"), start));
            click(d, "BitBtn_save");
            stored_between << editor_fields(d) << focus_name();
            // The next one, on the same day from another currency.
            fill(d, rate_input(QStringLiteral(" 港'% "), QStringLiteral("RMB"), QStringLiteral("0.5"), start));
            click(d, "BitBtn_save");
        });
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("新增彙率基本資料"));
        QCOMPARE(run.fields_at_show, QStringLiteral("2|甲站(NA0,甲站)|RMB||1.0000|") + today_text());
        QCOMPARE(run.focus_at_show, QStringLiteral("ComboBox_kind"));
        QCOMPARE(items_cu.size(), 3);
        QStringList sorted = items_cu;
        sorted.sort();
        QCOMPARE(sorted, (QStringList{"RMB", "USD", "港'%"}));
        QCOMPARE(items_std, items_cu);
        QCOMPARE(run.texts, (QStringList{"你真的要保存這筆記錄嗎？", "你真的要保存這筆記錄嗎？"}));
        QCOMPARE(run.titles, (QStringList{"提示", "提示"}));
        QCOMPARE(stored_between,
                 (QStringList{QStringLiteral("2|甲站(NA0,甲站)|USD|RMB|1.0000|") + today_text(), "ComboBox_kind"}));
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after, QStringLiteral("2|甲站(NA0,甲站)|港'%|RMB|1.0000|") + today_text());

        const QStringList added{"3|2|NA0|甲站|USD|RMB|1.2345|2025-03-01|CLK",
                                "4|2|NA0|甲站|港'%|RMB|0.5000|2025-03-01|CLK"};
        QCOMPARE(stored_rates(db()).mid(2), added);
        QCOMPARE(listed_rows(form->ADOQuery).mid(2), added);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("4"));

        // What pricing and finance read: exactly the typed rate, from its day on.
        QCOMPARE(rate_in_force(db(), "2", "NA0", "USD", "RMB", start), QStringLiteral("1.2345"));
        QCOMPARE(rate_in_force(db(), "2", "na0", "usd", "rmb", start.addYears(5)), QStringLiteral("1.2345"));
        QCOMPARE(rate_in_force(db(), "2", "NA0", "USD", "RMB", start.addDays(-1)), QStringLiteral("7.1000"));
        QCOMPARE(rate_in_force(db(), "2", odd_station, "USD", "RMB", start), QStringLiteral("<null>"));
        QCOMPARE(rate_in_force(db(), "2", "NA0", odd_currency, "RMB", start), QStringLiteral("0.5000"));

        // The new row carries the server's id: changed and deleted at once.
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 3));
        RateInput change;
        change.rate = QStringLiteral("1.5");
        const EditorRun changed = run_editor(*seam_, form.get(), false, change);
        QCOMPARE(changed.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        QVERIFY(!changed.open_after);
        QCOMPARE(stored_rates(db()).at(2), QStringLiteral("3|2|NA0|甲站|USD|RMB|1.5000|2025-03-01|CLK"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 4));
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這筆記錄嗎？"});
        QCOMPARE(stored_rates(db()).size(), 3);
        QCOMPARE(form->ADOQuery->record_count(), 3);
        QCOMPARE(rate_in_force(db(), "2", "NA0", odd_currency, "RMB", start), QStringLiteral("<null>"));
    }

    // 修改 shows the current rate and closes after the save; the row keeps
    // its id. Moving it onto the date of another rate of the same owner
    // and currencies gives the dated warning and keeps the editor open.
    void change_a_rate()
    {
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO exch (kind, loc_code, loc_name, cu_no, standard_cur, exch, date_start, operator) "
            "VALUES ('2', 'NA0', '甲站', 'USD', 'RMB', 7.2000, '2024-06-01', 'ADM')")));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 2));
        RateInput in;
        in.rate = QStringLiteral("6.9");
        in.start = QDate(2024, 2, 15);
        const EditorRun run = run_editor(*seam_, form.get(), false, in);
        QCOMPARE(run.caption, QStringLiteral("修改彙率基本資料"));
        QCOMPARE(run.fields_at_show, QStringLiteral("3|甲客戶(CA1,甲客戶)|USD|RMB|7.0500|2024-02-01"));
        QCOMPARE(run.focus_at_show, QStringLiteral("ComboBox_cu_no"));
        QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        QVERIFY(!run.open_after);
        QCOMPARE(stored_rates(db()).at(1), QStringLiteral("2|3|CA1|甲客戶|USD|RMB|6.9000|2024-02-15|CLK"));
        QCOMPARE(listed_row(form->ADOQuery, form->ADOQuery->current()),
                 QStringLiteral("2|3|CA1|甲客戶|USD|RMB|6.9000|2024-02-15|CLK"));

        const QStringList before = stored_rates(db());
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 3));
        RateInput onto;
        onto.start = QDate(2024, 1, 1);
        const EditorRun refused = run_editor(*seam_, form.get(), false, onto);
        QCOMPARE(refused.texts, (QStringList{"你真的要保存這筆記錄嗎？", "此幣別換算已設置生效日期為2024/01/01的彙率！！！"}));
        QCOMPARE(refused.titles, (QStringList{"提示", "警告"}));
        QVERIFY(refused.open_after);
        QCOMPARE(stored_rates(db()), before);
        QCOMPARE(listed_row(form->ADOQuery, form->ADOQuery->current()),
                 QStringLiteral("3|2|NA0|甲站|USD|RMB|7.2000|2024-06-01|ADM"));
    }

    // A rate for the same owner, currencies and day is refused with the
    // dated warning (whatever the time the picker held); the editor keeps
    // everything typed. Another owner of the same code, or another
    // standard currency, is another rate.
    void duplicate_rate_is_refused()
    {
        auto form = open_list();
        QVERIFY(form);
        QStringList after;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            fill(d, rate_input(QStringLiteral("usd"), QStringLiteral("RMB"), QStringLiteral("7.3"), QDate(2024, 1, 1)));
            control<QDateTimeEdit>(d, "DateTimePicker_start")->setTime(QTime(15, 30));
            click(d, "BitBtn_save");
            after << editor_fields(d);
            fill(d, rate_input(QStringLiteral("USD"), odd_currency, QStringLiteral("7.3"), QDate(2024, 1, 1)));
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, (QStringList{"你真的要保存這筆記錄嗎？", "此幣別換算已設置生效日期為2024/01/01的彙率！！！",
                                         "你真的要保存這筆記錄嗎？"}));
        QCOMPARE(run.titles, (QStringList{"提示", "警告", "提示"}));
        QCOMPARE(after, QStringList{"2|甲站(NA0,甲站)|USD|RMB|7.3000|2024-01-01"});
        // The refused insert used up id 3.
        QCOMPARE(stored_rates(db()).mid(2), QStringList{"4|2|NA0|甲站|USD|港'%|7.3000|2024-01-01|CLK"});
        QCOMPARE(form->ADOQuery->record_count(), 3);
    }

    // The 站點 button opens the station lookup for kind 2 and the customer
    // lookup for kind 3, and the choice is what is saved (codes with a
    // quote, a percent sign and Chinese included); with any other kind it
    // opens nothing, and leaving 類型 with such a text empties it.
    void station_button_follows_the_kind()
    {
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        bool listed_station = false, listed_customer = false;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            auto* kind = control<QComboBox>(d, "ComboBox_kind");
            auto* station = control<TButtonEdit>(d, "ButtonEdit_station");
            const auto press = [&] {
                QTest::mouseClick(station->button(), Qt::LeftButton);
                QCoreApplication::processEvents();
            };
            for (const QString& text : {QStringLiteral("4"), QString()}) {
                type_into(kind, text);
                const int dialogs = seam_->dialogs().size();
                press();
                seen << QString::number(seam_->dialogs().size() - dialogs);
                QTest::keyClick(kind, Qt::Key_Tab);
                QCoreApplication::processEvents();
                seen << kind->currentText();
            }
            type_into(kind, QStringLiteral(" 2 "));
            seam_->on_dialog(choose_in_lookup(odd_station, &listed_station));
            press();
            seen << editor_fields(d).section(QLatin1Char('|'), 1, 1);
            fill(d, rate_input(QStringLiteral("USD"), QStringLiteral("RMB"), QStringLiteral("1"), QDate(2025, 1, 1)));
            click(d, "BitBtn_save");

            type_into(kind, QStringLiteral("3"));
            seam_->on_dialog(choose_in_lookup(odd_customer, &listed_customer));
            press();
            seen << editor_fields(d).section(QLatin1Char('|'), 1, 1);
            RateInput day;
            day.start = QDate(2025, 1, 1);
            fill(d, day);
            click(d, "BitBtn_save");
        });
        QVERIFY(listed_station);
        QVERIFY(listed_customer);
        QCOMPARE(seen, (QStringList{"0", "", "0", "", "引號站(N'%1,引號站)", "引號客戶(客'%1,引號客戶)"}));
        QCOMPARE(run.texts, (QStringList{"你真的要保存這筆記錄嗎？", "你真的要保存這筆記錄嗎？"}));
        QCOMPARE(stored_rates(db()).mid(2), (QStringList{"3|2|N'%1|引號站|USD|RMB|1.0000|2025-01-01|CLK",
                                                         "4|3|客'%1|引號客戶|USD|RMB|1.0000|2025-01-01|CLK"}));
        QCOMPARE(rate_in_force(db(), "3", odd_customer, "USD", "RMB", QDate(2025, 1, 1)), QStringLiteral("1.0000"));
    }

    // The editor's checks in their order, each a warning that keeps the
    // editor and its values and puts the focus in the field; a typed text
    // that is none of a box's items is emptied on leaving it.
    void editor_checks_data()
    {
        QTest::addColumn<RateInput>("input");
        QTest::addColumn<bool>("clear_station");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        RateInput complete = rate_input("USD", "RMB", "2", QDate(2025, 1, 1));
        QTest::newRow("no station") << complete << true << "站     點：不能為空！！！" << "ButtonEdit_station";
        RateInput no_cu = complete;
        no_cu.cu_no = QString();
        QTest::newRow("no converted currency") << no_cu << false << "換算幣別不能為空！！！" << "ComboBox_cu_no";
        RateInput unknown_cu = complete;
        unknown_cu.cu_no = QStringLiteral("EUR");
        QTest::newRow("converted currency not in the list")
            << unknown_cu << false << "換算幣別不能為空！！！" << "ComboBox_cu_no";
        RateInput no_std = complete;
        no_std.standard_cur = QStringLiteral("  ");
        QTest::newRow("no standard currency") << no_std << false << "標準幣別不能為空！！！" << "ComboBox_standard_cur";
        RateInput std_like = complete;
        std_like.standard_cur = QStringLiteral("R%");
        QTest::newRow("standard currency by a pattern")
            << std_like << false << "標準幣別不能為空！！！" << "ComboBox_standard_cur";
        RateInput order = no_cu;
        order.rate = QString();
        QTest::newRow("currency before rate") << order << false << "換算幣別不能為空！！！" << "ComboBox_cu_no";
    }

    void editor_checks()
    {
        QFETCH(RateInput, input);
        QFETCH(bool, clear_station);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = stored_rates(db());
        QString typed;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            if (clear_station)
                type_into(control<QWidget>(d, "ButtonEdit_station"), QString());
            fill(d, input);
            typed = editor_fields(d);
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{warning});
        QCOMPARE(run.titles, QStringList{"警告"});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(stored_rates(db()), before);
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }

    // Rates the editor refuses before anything is sent, each with its own
    // warning, the focus in 匯率 and the text left as typed; and the rates
    // it takes, stored exactly with four decimals.
    void typed_rates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");  // empty: saved
        QTest::addColumn<QString>("stored");
        using namespace exch_rate;
        QTest::newRow("empty") << "" << text_empty << "";
        QTest::newRow("blanks") << "   " << text_empty << "";
        QTest::newRow("decimal comma") << "1,5" << text_comma << "";
        QTest::newRow("thousands comma") << "1,234.5" << text_comma << "";
        QTest::newRow("full-width comma") << "1，5" << text_comma << "";
        QTest::newRow("blank inside") << "1 5" << text_blank << "";
        QTest::newRow("five decimals") << "1.23456" << text_decimals << "";
        QTest::newRow("negative") << "-1" << text_negative << "";
        QTest::newRow("negative small") << "-0.5" << text_negative << "";
        QTest::newRow("above 9999") << "9999.0001" << text_too_big << "";
        QTest::newRow("ten thousand") << "10000" << text_too_big << "";
        QTest::newRow("beyond any integer") << "123456789012345678901234567890" << text_too_big << "";
        QTest::newRow("letters") << "abc" << text_not_number << "";
        QTest::newRow("exponent") << "1e3" << text_not_number << "";
        QTest::newRow("plus sign") << "+1" << text_not_number << "";
        QTest::newRow("two points") << "1..2" << text_not_number << "";
        QTest::newRow("point alone") << "." << text_not_number << "";
        QTest::newRow("full-width digits") << "１.５" << text_not_number << "";
        QTest::newRow("quote") << "1'5" << text_not_number << "";
        QTest::newRow("zero") << "0" << "" << "0.0000";
        QTest::newRow("the maximum") << "9999" << "" << "9999.0000";
        QTest::newRow("the maximum with zeros") << "9999.0000" << "" << "9999.0000";
        QTest::newRow("blanks around") << " 2.5 " << "" << "2.5000";
        QTest::newRow("no whole part") << ".5" << "" << "0.5000";
        QTest::newRow("smallest step") << "0.0001" << "" << "0.0001";
        QTest::newRow("leading zeros") << "00012.3" << "" << "12.3000";
    }

    void typed_rates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(QString, stored);
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = stored_rates(db());
        QString text_after;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            fill(d, rate_input("USD", "RMB", typed, QDate(2025, 1, 1)));
            click(d, "BitBtn_save");
            text_after = control<QLineEdit>(d, "Edit_exch")->text();
        });
        if (warning.isEmpty()) {
            QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
            QCOMPARE(stored_rates(db()).mid(2),
                     QStringList{QStringLiteral("3|2|NA0|甲站|USD|RMB|%1|2025-01-01|CLK").arg(stored)});
            QCOMPARE(rate_in_force(db(), "2", "NA0", "USD", "RMB", QDate(2025, 1, 1)), stored);
            return;
        }
        QCOMPARE(run.texts, QStringList{warning});
        QCOMPARE(run.titles, QStringList{"警告"});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_exch"));
        QCOMPARE(text_after, typed);
        QCOMPARE(stored_rates(db()), before);
    }

    // Leaving 匯率 shows a rate the save would take with four decimals and
    // leaves any other text as typed.
    void rate_box_on_leaving()
    {
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            auto* rate = control<QLineEdit>(d, "Edit_exch");
            for (const QString& text : {QStringLiteral("2.5"), QStringLiteral("1,5"), QStringLiteral("0")}) {
                type_into(rate, text);
                QTest::keyClick(rate, Qt::Key_Tab);
                QCoreApplication::processEvents();
                seen << rate->text();
            }
        });
        QCOMPARE(seen, (QStringList{"2.5000", "1,5", "0.0000"}));
    }

    // The editor's keys: Enter moves on, a kind that is none with Enter
    // keeps the emptied box focused, F2 in 匯率 saves the rate as typed, Esc
    // closes.
    void editor_keys()
    {
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            auto* kind = control<QComboBox>(d, "ComboBox_kind");
            QTest::keyClick(kind, Qt::Key_Return);
            seen << focus_name();
            type_into(kind, QStringLiteral("9"));
            QTest::keyClick(kind, Qt::Key_Return);
            QCoreApplication::processEvents();
            seen << focus_name() << kind->currentText();
            type_into(kind, QStringLiteral("2"));
            type_into(control<QWidget>(d, "ComboBox_standard_cur"), QStringLiteral("USD"));
            auto* rate = control<QLineEdit>(d, "Edit_exch");
            type_into(rate, QStringLiteral("2.5"));
            QTest::keyClick(rate, Qt::Key_F2);
            if (!QTest::qWaitFor([&] { return stored_rates(db()).size() == 3; }))
                qWarning("F2 saved nothing");
            seen << rate->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            seen << (d->isVisible() ? "open" : "closed");
        });
        QCOMPARE(seen, (QStringList{"ButtonEdit_station", "ComboBox_kind", "", "1.0000", "closed"}));
        QCOMPARE(seam_->texts(), QStringList{"你真的要保存這筆記錄嗎？"});
        QCOMPARE(stored_rates(db()).mid(2),
                 QStringList{QStringLiteral("3|2|NA0|甲站|RMB|USD|2.5000|%1|CLK").arg(today_text())});
    }

    // No to the save question keeps the editor and everything typed, and
    // stores nothing.
    void no_to_the_question_keeps_the_editor()
    {
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = stored_rates(db());
        QString typed;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            fill(d, rate_input("USD", "RMB", "3.5", QDate(2025, 1, 1)));
            typed = editor_fields(d);
            seam_->answer(seam::No);
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after, typed);
        QCOMPARE(stored_rates(db()), before);
    }

    // 刪除 asks first (default No); No keeps the rate.
    void delete_asks_first()
    {
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 1));
        seam_->clear();
        seam_->answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這筆記錄嗎？"});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("提示"));
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QCOMPARE(stored_rates(db()).size(), 2);
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這筆記錄嗎？"});
        QCOMPARE(stored_rates(db()), QStringList{"2|3|CA1|甲客戶|USD|RMB|7.0500|2024-02-01|ADM"});
        QCOMPARE(listed_rows(form->ADOQuery), QStringList{"2|3|CA1|甲客戶|USD|RMB|7.0500|2024-02-01|ADM"});
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("1"));
    }

    // Two workstations adding the same rate at once: ours waits for the
    // other's transaction, then the key decides - the dated warning, one
    // row.
    void two_workstations_add_the_same_rate()
    {
        auto form = open_list();
        QVERIFY(form);
        std::unique_ptr<Rival> rival;
        const EditorRun run = run_editor(*seam_, form.get(), true, {}, [&](QDialog* d) {
            fill(d, rate_input("USD", "RMB", "7.25", QDate(2025, 5, 1)));
            rival = std::make_unique<Rival>(
                db(), QStringLiteral("INSERT INTO exch (kind, loc_code, loc_name, cu_no, standard_cur, exch, "
                                     "date_start, operator) VALUES ('2', 'na0', '甲站', 'usd', 'rmb', 7.3, "
                                     "'2025-05-01', 'ADM')"));
            QVERIFY(rival->wait_started());
            click(d, "BitBtn_save");
        });
        QVERIFY(rival);
        rival->join();
        QVERIFY(rival->waited_on());
        QCOMPARE(run.texts, (QStringList{"你真的要保存這筆記錄嗎？", "此幣別換算已設置生效日期為2025/05/01的彙率！！！"}));
        QVERIFY(run.open_after);
        QCOMPARE(stored_rates(db()).mid(2), QStringList{"3|2|na0|甲站|usd|rmb|7.3000|2025-05-01|ADM"});
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }

    // The procedure as a station calls it: what it refuses and what it
    // then leaves untouched, codes compared without regard to case (never
    // as patterns) and stored as their tables spell them.
    void server_refusals_data()
    {
        QTest::addColumn<RateCall>("call");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stored");  // the new or changed row; empty: nothing changes
        using E = Tjb_base_exch;
        QTest::newRow("codes in small letters")
            << rate_call("2", " na0 ", "usd", "rmb") << "1" << "3|2|NA0|甲站|USD|RMB|7.2000|2025-01-01|CLK";
        QTest::newRow("hostile codes")
            << rate_call("3", odd_customer, odd_currency, "RMB") << "1" << "3|3|客'%1|甲站|港'%|RMB|7.2000|2025-01-01|CLK";
        QTest::newRow("station and customer of one code") << rate_call("3", "NA3", "USD", "RMB") << "1"
                                                          << "3|3|NA3|甲站|USD|RMB|7.2000|2025-01-01|CLK";
        QTest::newRow("kind empty") << rate_call("", "NA0", "USD", "RMB") << E::result_bad_kind << "";
        QTest::newRow("kind 4") << rate_call("4", "NA0", "USD", "RMB") << E::result_bad_kind << "";
        QTest::newRow("station that is none") << rate_call("2", "NZ9", "USD", "RMB") << E::result_no_station << "";
        QTest::newRow("station code as a pattern") << rate_call("2", "NA%", "USD", "RMB") << E::result_no_station << "";
        QTest::newRow("customer code of a station") << rate_call("3", "NA0", "USD", "RMB") << E::result_no_customer << "";
        QTest::newRow("currency that is none") << rate_call("2", "NA0", "EUR", "RMB") << E::result_no_currency << "";
        QTest::newRow("standard currency empty") << rate_call("2", "NA0", "USD", "") << E::result_no_currency << "";
        QTest::newRow("currency as a pattern") << rate_call("2", "NA0", "US_", "RMB") << E::result_no_currency << "";
        QTest::newRow("negative rate") << rate_call("2", "NA0", "USD", "RMB", "-0.0001") << E::result_bad_rate << "";
        QTest::newRow("rate above 9999") << rate_call("2", "NA0", "USD", "RMB", "9999.0001") << E::result_bad_rate << "";
        QTest::newRow("fifth decimal") << rate_call("2", "NA0", "USD", "RMB", "1.23456") << E::result_bad_rate << "";
        QTest::newRow("the same day at another hour") << [] {
            RateCall c = rate_call("2", "NA0", "USD", "RMB");
            c.start = QDateTime(QDate(2024, 1, 1), QTime(18, 45));
            return c;
        }() << E::result_exists << "";
        QTest::newRow("change") << [] {
            RateCall c = rate_call("2", "NA0", "rmb", "usd");
            c.operation = DataClass::op_change;
            c.id = 1;
            return c;
        }() << "1" << "1|2|NA0|甲站|RMB|USD|7.2000|2025-01-01|CLK";
        QTest::newRow("change onto another rate") << [] {
            RateCall c = rate_call("3", "ca1", "USD", "RMB");
            c.operation = DataClass::op_change;
            c.id = 1;
            c.start = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
            return c;
        }() << E::result_exists << "";
        QTest::newRow("change of a rate that is gone") << [] {
            RateCall c = rate_call("2", "NA0", "USD", "RMB");
            c.operation = DataClass::op_change;
            c.id = 99;
            return c;
        }() << E::result_gone << "";
        QTest::newRow("delete of a rate that is gone") << [] {
            RateCall c;
            c.operation = DataClass::op_delete;
            c.id = 99;
            return c;
        }() << "1" << "";
    }

    void server_refusals()
    {
        QFETCH(RateCall, call);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        const QStringList before = stored_rates(db());
        ServerLink link(QStringLiteral("test.exchange"));
        QVERIFY(db().log_in(link, call.user));
        Tjb_base_exch save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.id = call.id;
        save.kind = call.kind;
        save.loc_code = call.loc_code;
        save.loc_name = QStringLiteral("甲站");
        save.cu_no = call.cu_no;
        save.standard_cur = call.standard_cur;
        save.exch = *Decimal::parse(call.rate);
        save.date_start = call.start;
        save.operator_ = call.user;
        QCOMPARE(save.save(nullptr, call.operation, false, nullptr), result);
        if (stored.isEmpty()) {
            QCOMPARE(stored_rates(db()), before);
            return;
        }
        const QStringList after = stored_rates(db());
        QVERIFY(after.contains(stored));
        if (call.operation == DataClass::op_add) {
            QCOMPARE(after.size(), before.size() + 1);
            QCOMPARE(save.id, 3);
        }
    }

    // Only the enabled user of the login session may save or delete: a call
    // without a session, in a disabled user's, or naming another user, is
    // refused by the server and nothing changes.
    void acting_user_is_checked_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("session");  // none when empty
        QTest::addColumn<QString>("user");
        QTest::newRow("add without a session") << int(DataClass::op_add) << "" << "CLK";
        QTest::newRow("add by a disabled user") << int(DataClass::op_add) << "OFF" << "OFF";
        QTest::newRow("add by a name nobody has") << int(DataClass::op_add) << "CLK" << "X'%";
        QTest::newRow("add naming another user") << int(DataClass::op_add) << "CLK" << "ADM";
        QTest::newRow("delete without a session") << int(DataClass::op_delete) << "" << "CLK";
    }

    void acting_user_is_checked()
    {
        QFETCH(int, operation);
        QFETCH(QString, session);
        QFETCH(QString, user);
        const QStringList before = stored_rates(db());
        ServerLink link(QStringLiteral("test.exchange.user"));
        if (session.isEmpty())
            link.configure(db().spec());
        else
            QVERIFY(db().log_in(link, session));
        Tjb_base_exch save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.id = 1;
        save.kind = QStringLiteral("2");
        save.loc_code = QStringLiteral("NA0");
        save.cu_no = QStringLiteral("USD");
        save.standard_cur = QStringLiteral("RMB");
        save.exch = Decimal::from_int(2);
        save.date_start = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        save.operator_ = user;
        const QString result = save.save(nullptr, operation, false, nullptr);
        QVERIFY2(result.contains(QStringLiteral("login session")), qPrintable(result));
        QCOMPARE(stored_rates(db()), before);
    }

    // The rate in force is the one of the latest start on or before the
    // day, of that owner and that pair of currencies only.
    void rate_in_force_on_a_day_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QDate>("on");
        QTest::addColumn<QString>("rate");
        QTest::newRow("before the first") << "2" << "NA3" << "RMB" << QDate(2023, 12, 31) << "<null>";
        QTest::newRow("its first day") << "2" << "NA3" << "RMB" << QDate(2024, 1, 1) << "1.1000";
        QTest::newRow("the day before the next") << "2" << "NA3" << "RMB" << QDate(2024, 2, 29) << "1.1000";
        QTest::newRow("the next") << "2" << "NA3" << "RMB" << QDate(2024, 3, 1) << "1.2000";
        QTest::newRow("years later") << "2" << "NA3" << "RMB" << QDate(2030, 1, 1) << "1.2000";
        QTest::newRow("the customer of the code") << "3" << "NA3" << "RMB" << QDate(2024, 3, 1) << "9.0000";
        QTest::newRow("another standard currency") << "2" << "NA3" << "HKD" << QDate(2024, 3, 1) << "<null>";
        QTest::newRow("a code as a pattern") << "2" << "NA_" << "RMB" << QDate(2024, 3, 1) << "<null>";
    }

    void rate_in_force_on_a_day()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, standard);
        QFETCH(QDate, on);
        QFETCH(QString, rate);
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO exch (kind, loc_code, cu_no, standard_cur, exch, date_start) VALUES "
            "('2', 'NA3', 'USD', 'RMB', 1.1, '2024-01-01'), ('2', 'NA3', 'USD', 'RMB', 1.2, '2024-03-01'),"
            "('3', 'NA3', 'USD', 'RMB', 9, '2024-01-15')")));
        QCOMPARE(rate_in_force(db(), kind, code, QStringLiteral("USD"), standard, on), rate);
    }

    // Stations write exch only through the procedure.
    void stations_cannot_write_exch_directly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO exch (kind, loc_code, cu_no, standard_cur, exch, date_start) "
                                   "VALUES ('2', 'NA0', 'USD', 'RMB', 1, '2030-01-01')";
        QTest::newRow("update") << "UPDATE exch SET exch = 99 WHERE id = 1";
        QTest::newRow("delete") << "DELETE FROM exch WHERE id = 1";
    }

    void stations_cannot_write_exch_directly()
    {
        QFETCH(QString, sql);
        const QStringList before = stored_rates(db());
        ServerLink link(QStringLiteral("test.exchange.direct"));
        link.configure(db().spec());
        DbError error;
        const QSqlDatabase c = link.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QVERIFY(!pgcall::exec(c, sql, {}, nullptr, &error));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(stored_rates(db()), before);
    }

    // A list that could not be loaded: the warning, the count 0, and 新增
    // and 修改 open nothing.
    void list_that_failed_to_load()
    {
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE exch RENAME TO exch_away")));
        auto form = open_list();
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE exch_away RENAME TO exch")));
        QVERIFY(form);
        QCOMPARE(seam_->texts(), QStringList{Tjb_base_exchform::text_load_failed});
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("0"));
        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        QCOMPARE(seam_->dialogs(), QStringList());
        QTest::mouseClick(tool(form.get(), "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }

    // Offline, deleting asks its question but no reconnect question first:
    // with the link gone the delete fails through the shared handling (the
    // lost link reported once), and the rate stays in the list and on the
    // server. Last: it leaves the session offline.
    void delete_with_the_link_gone()
    {
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), 1));
        QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                         "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                                         "AND a.usename = '%1'")
                              .arg(testserver::station_user)));
        LinkState::instance().set_online(false);
        seam_->clear();
        seam_->answer(seam::Yes);
        seam_->answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), (QStringList{"你真的要刪除這筆記錄嗎？", "伺服器已中斷連接，是否重新連接？"}));
        QVERIFY(!login().login_online);
        QCOMPARE(stored_rates(db()).size(), 2);
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }
};

QTEST_MAIN(tst_exchange)
#include "tst_exchange.moc"

// The pricing-zone window "批價分區設定" and its dialogs against the test
// network, after one real login: the window from its menu item following
// the current scheme and area by itself, the scheme, area and destination
// saves with their checks and refusals, both questions before a delete,
// the destination picker adding several at once, codes with quotes, % and
// Chinese listing correctly, the procedures never running a SELECT text
// they are sent, and two workstations zoning the same destination at once.

#include "../masterdata/couriers_areas_kit.h"
#include "trywait.h"

#include "d_quote_area.h"
#include "d_quote_quote.h"
#include "decimal.h"
#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_hub_areafrm.h"
#include "recordset.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kit;

namespace {

const Attempt admin{"ADM", "adm1"};  // NA2, which keeps the scheme ZA

// More destinations beside D1..D3 of the network: a quote, a % and Chinese
// in codes. Listed by code, Chinese comes first: 中1, D'5, D%, D1 … D4, E1.
const char extra_dests[] = R"SQL(
INSERT INTO dest (ename, cname, state) VALUES
    ('D4', '丁地', '北部'), ('D''5', '戊地', '南部'), ('D%', '百分地', '中部'), ('中1', '中文地', '東部'),
    ('E1', '己地', '西部');
)SQL";

// The zones every test starts from: ZA (NA2) with Q1 holding D1 and an
// empty Q2; Z'Q (NA2) with Q'1 holding D'5; Z% (NA2) with Q1; 中區 (NA2)
// with 中A; ZB kept by NB2.
const char zones[] = R"SQL(
DELETE FROM area_dest; DELETE FROM hub_area; DELETE FROM quote_area;
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES
    ('ZA', '甲分區', '甲備注', 'NA2', 'ADM'), ('Z''Q', '引號分區', '', 'NA2', 'ADM'),
    ('Z%', '百分分區', '', 'NA2', 'ADM'), ('中區', '中文分區', '', 'NA2', 'ADM'), ('ZB', '乙分區', '', 'NB2', 'NBU');
INSERT INTO hub_area (hub, area, areaname, operator) VALUES
    ('ZA', 'Q1', '一區', 'ADM'), ('ZA', 'Q2', '二區', 'ADM'), ('Z''Q', 'Q''1', '引號區', 'ADM'),
    ('Z%', 'Q1', '百分區', 'ADM'), ('中區', '中A', '中文區', 'ADM'), ('ZB', 'Q1', '一區', 'NBU');
INSERT INTO area_dest (hub, area, ename, cname, operator) VALUES
    ('ZA', 'Q1', 'D1', '甲地', 'ADM'), ('Z''Q', 'Q''1', 'D''5', '戊地', 'ADM'), ('ZB', 'Q1', 'D2', '乙地', 'NBU');
)SQL";

QStringList table(const TestDatabase& db, const QString& sql)
{
    return rows_of_sql(db, sql);
}

QStringList schemes(const TestDatabase& db)
{
    return table(db, QStringLiteral("SELECT q.quoteno || '|' || q.quotename || '|' || coalesce(q.remark, '') || '|' || "
                                    "coalesce(q.loc_code, '') || '|' || coalesce(q.userid, '') FROM quote_area q "
                                    "ORDER BY q.quoteno COLLATE \"C\""));
}

QStringList areas(const TestDatabase& db)
{
    return table(db, QStringLiteral("SELECT h.hub || '|' || h.area || '|' || h.areaname || '|' || "
                                    "coalesce(h.operator, '') FROM hub_area h ORDER BY h.hub COLLATE \"C\", "
                                    "h.area COLLATE \"C\""));
}

QStringList zoned(const TestDatabase& db)
{
    return table(db, QStringLiteral("SELECT a.hub || '|' || a.area || '|' || a.ename || '|' || coalesce(a.cname, '') "
                                    "FROM area_dest a ORDER BY a.hub COLLATE \"C\", a.area COLLATE \"C\", "
                                    "a.ename COLLATE \"C\""));
}

QStringList codes(const RecordSet* rows, const char* field)
{
    QStringList out;
    if (!rows->is_active())
        return {QStringLiteral("<closed>")};
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, QLatin1String(field)).toString();
    return out;
}

bool go_to(RecordSet* rows, const char* field, const QString& value)
{
    for (int i = 0; i < rows->record_count(); ++i)
        if (rows->value(i, QLatin1String(field)).toString() == value)
            return rows->set_current(i);
    return false;
}

QString label(QWidget* form, const char* name)
{
    return form->findChild<QLabel*>(QLatin1String(name))->text();
}

// Clicks the grid row that holds `value` (Ctrl held: adds it to the
// selection).
bool click_row(DataGrid* grid, const char* field, const QString& value, Qt::KeyboardModifiers keys = {})
{
    const RecordSet* rows = grid->record_set();
    for (int i = 0; i < rows->record_count(); ++i) {
        if (rows->value(i, QLatin1String(field)).toString() != value)
            continue;
        const QModelIndex cell = grid->model()->index(i, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(cell).center());
        return true;
    }
    return false;
}

struct Shared {
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedSeam> seam;
    std::unique_ptr<ProgramSession> session;
};

// What a dialog run saw.
struct DialogRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    bool open_after = false;
    QString fields_after;
    QStringList texts;
};

QString scheme_fields(QWidget* d)
{
    return control<QLineEdit>(d, "Edit_quoteno")->text() + QLatin1Char('|')
        + control<QLineEdit>(d, "Edit_quotename")->text() + QLatin1Char('|')
        + control<QLineEdit>(d, "Edit_remark")->text();
}

QString area_fields(QWidget* d)
{
    return control<QComboBox>(d, "ComboBox_area")->currentText() + QLatin1Char('|')
        + control<QLineEdit>(d, "Edit_areaname")->text();
}

// Runs the dialog the button opens: `fill` types into it before each 保存;
// the dialog is closed with 取消 when it is still open.
DialogRun run_dialog(ScriptedSeam& seam, QPushButton* button, const QList<std::function<void(QDialog*)>>& saves,
                     const std::function<QString(QWidget*)>& fields)
{
    DialogRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the dialog did not become active");
        run.caption = d->windowTitle();
        // An editable combo box hands the focus to its line edit.
        QWidget* focus = QApplication::focusWidget();
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        run.focus_at_show = focus ? focus->objectName() : QString();
        for (const auto& fill : saves) {
            if (!d->isVisible())
                break;
            fill(d);
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        run.fields_after = fields(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    run.texts = seam.texts();
    return run;
}

std::function<void(QDialog*)> type_scheme(const QString& code, const QString& name, const QString& remark)
{
    return [=](QDialog* d) {
        if (control<QLineEdit>(d, "Edit_quoteno")->isEnabled())
            type_into(control<QLineEdit>(d, "Edit_quoteno"), code);
        type_into(control<QLineEdit>(d, "Edit_quotename"), name);
        type_into(control<QLineEdit>(d, "Edit_remark"), remark);
    };
}

std::function<void(QDialog*)> type_area(const QString& code, const QString& name)
{
    return [=](QDialog* d) {
        auto* box = control<QComboBox>(d, "ComboBox_area");
        if (box->isEnabled())
            type_into(box, code);
        type_into(control<QLineEdit>(d, "Edit_areaname"), name);
    };
}

// A procedure called as a workstation calls it, in a login session of ADM,
// with every value bound: the return value or the error's SQLSTATE ("E" +
// code).
QString call_as_station(const TestDatabase& db, const QString& sql, const QVariantList& values)
{
    const QString name = QStringLiteral("zones.station");
    QString out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ConnectionSpec spec = db.spec();
        spec.session_key = db.open_session(QStringLiteral("ADM"));
        if (!ServerLink::open(c, spec, nullptr)) {
            out = QStringLiteral("no connection");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                out = QStringLiteral("E") + q.lastError().nativeErrorCode();
            else if (q.next())
                out = q.value(0).toString();
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

}  // namespace

class tst_pricingzones : public QObject {
    Q_OBJECT

    Shared shared_;

    TestDatabase& db() { return *shared_.db; }
    ScriptedSeam& seam() { return *shared_.seam; }

    std::unique_ptr<To_hub_areaform> open_form()
    {
        std::unique_ptr<To_hub_areaform> form(
            qobject_cast<To_hub_areaform*>(form_registry::create(To_hub_areaform::form_name)));
        if (!form)
            return form;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            form.reset();
        return form;
    }

    // The window with the scheme `scheme` and the area `area` current and
    // their levels loaded.
    std::unique_ptr<To_hub_areaform> open_at(const QString& scheme, const QString& area = {})
    {
        auto form = open_form();
        if (!form || !go_to(form->ADOQuery_quote_area, "quoteno", scheme))
            return {};
        RecordSet* areas = form->ADOQuery_hub_area;
        if (!QTest::qWaitFor([&] { return areas->is_active()
                                          && (areas->is_empty() || areas->field(QStringLiteral("hub")).toString() == scheme); },
                             30000))
            return {};
        if (area.isEmpty())
            return form;
        if (!go_to(form->ADOQuery_hub_area, "area", area))
            return {};
        if (!QTest::qWaitFor([&] { return form->ADOQuery_area_dest->is_active()
                                          && form->findChild<QLabel*>(QStringLiteral("Label_destcount"))->text()
                                                 == QStringLiteral("共%1筆").arg(form->ADOQuery_area_dest->record_count())
                                          && (form->ADOQuery_area_dest->is_empty()
                                              || form->ADOQuery_area_dest->field(QStringLiteral("area")).toString() == area); },
                             30000))
            return {};
        // One more round of the area timer, so that the pair is remembered.
        QTest::qWait(50);
        return form;
    }

    QPushButton* button(QWidget* form, const char* name) { return control<QPushButton>(form, name); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        reset_login_state();
        shared_.db = std::make_unique<TestDatabase>();
        QVERIFY2(db().ok(), qPrintable(db().error()));
        QVERIFY(db().exec(QString::fromUtf8(extra_dests)));
        shared_.seam = std::make_unique<ScriptedSeam>();
        shared_.session = std::make_unique<ProgramSession>();
        QVERIFY(shared_.session->start(db(), seam(), admin));
    }

    void init()
    {
        QVERIFY(db().exec(QString::fromUtf8(zones)));
        seam().clear();
    }

    void cleanupTestCase()
    {
        shared_.session.reset();
        shared_.seam.reset();
        shared_.db.reset();
        reset_login_state();
    }

    // 區域分區設定 opens the window; another scheme chosen in the grid brings
    // its areas within about a second, without a click, and the first of
    // them brings its destinations.
    void window_opens_from_the_menu_and_follows_the_grids()
    {
        Tmainform* w = shared_.session->window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N53")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N53")));
        w->menu->item(QStringLiteral("N53"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<To_hub_areaform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("o_hub_areaform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("批價分區設定"));
        QVERIFY(!form->findChild<QWidget*>(QStringLiteral("Panel5"))->isVisibleTo(form));
        QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("GroupBox_quote_area"))->title(),
                 QStringLiteral("批價分區設定"));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBGrid_quote_area"))),
                 (QStringList{"quoteno=代號", "quotename=名稱", "loc_code=設定站點"}));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBGrid_hub_area"))),
                 (QStringList{"area=區域代號", "areaname=區域名稱"}));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBGrid_area_dest"))),
                 (QStringList{"ename=目的代號", "cname=目的名稱"}));
        QCOMPARE(seam().texts(), QStringList());

        // The schemes of the user's station only.
        QStringList listed = codes(form->ADOQuery_quote_area, "quoteno");
        listed.sort();
        QCOMPARE(listed, (QStringList{"Z%", "Z'Q", "ZA", "中區"}));
        // At the show: the areas of the current scheme.
        const QString first = form->ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString();
        QVERIFY(form->ADOQuery_hub_area->is_active());
        QCOMPARE(form->ADOQuery_hub_area->field(QStringLiteral("hub")).toString(), first);

        auto* schemes_grid = form->findChild<DataGrid*>(QStringLiteral("DBGrid_quote_area"));
        // The lists below follow the current row on their timers' next round.
        for (const char* name : {"Timer_quote", "Timer_area"}) {
            const auto* timer = form->findChild<QTimer*>(QLatin1String(name));
            QVERIFY2(timer && timer->isActive(), name);
            QCOMPARE(timer->interval(), 1000);
        }
        QVERIFY(click_row(schemes_grid, "quoteno", QStringLiteral("ZA")));
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_hub_area, "area"), (QStringList{"Q1", "Q2"}), 30000);
        QTRY_COMPARE(label(form, "Label_areacount"), QStringLiteral("共2筆"));
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_area_dest, "ename"), QStringList{"D1"}, 30000);
        QTRY_COMPARE(label(form, "Label_destcount"), QStringLiteral("共1筆"));

        // The other area: its (empty) destinations.
        QVERIFY(click_row(form->findChild<DataGrid*>(QStringLiteral("DBGrid_hub_area")), "area", QStringLiteral("Q2")));
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_area_dest, "ename"), QStringList(), 30000);
        QTRY_COMPARE(label(form, "Label_destcount"), QStringLiteral("共0筆"));

        // A scheme with a quote in its code.
        QVERIFY(click_row(schemes_grid, "quoteno", QStringLiteral("Z'Q")));
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_hub_area, "area"), QStringList{"Q'1"}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_area_dest, "ename"), QStringList{"D'5"}, 30000);
        QCOMPARE(seam().texts(), QStringList());
        w->MdiArea->closeAllSubWindows();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // Codes that SQL or a LIKE would take for syntax list exactly their own
    // rows: the lists are bound SELECTs.
    void codes_with_quotes_percent_and_chinese_list_correctly_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QStringList>("dests");
        QTest::addColumn<QStringList>("unzoned");
        const QStringList all{"D%", "D'5", "D1", "D2", "D3", "D4", "E1", "中1"};
        auto without = [&](const QStringList& gone) {
            QStringList rest = all;
            for (const QString& g : gone)
                rest.removeAll(g);
            return rest;
        };
        QTest::newRow("quote") << "Z'Q" << "Q'1" << QStringList{"Q'1"} << QStringList{"D'5"} << without({"D'5"});
        QTest::newRow("quote, other case") << "z'q" << "q'1" << QStringList{"Q'1"} << QStringList{"D'5"}
                                           << without({"D'5"});
        QTest::newRow("percent") << "Z%" << "Q1" << QStringList{"Q1"} << QStringList() << all;
        QTest::newRow("Chinese") << "中區" << "中A" << QStringList{"中A"} << QStringList() << all;
        QTest::newRow("plain") << "ZA" << "Q1" << QStringList{"Q1", "Q2"} << QStringList{"D1"} << without({"D1"});
        QTest::newRow("injection") << "x' OR '1'='1" << "Q1" << QStringList() << QStringList() << all;
    }

    void codes_with_quotes_percent_and_chinese_list_correctly()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, area);
        QFETCH(QStringList, areas);
        QFETCH(QStringList, dests);
        QFETCH(QStringList, unzoned);
        ServerLink link(QStringLiteral("test.zones.lists"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Thub_area hub;
        QCOMPARE(hub.prepare_proc(link), QStringLiteral("1"));
        QCOMPARE(hub.open_list(pricing_zones::areas_of_scheme(scheme)), QStringLiteral("1"));
        QCOMPARE(codes(hub.list(), "area"), areas);
        Tarea_dest dest;
        QCOMPARE(dest.prepare_proc(link), QStringLiteral("1"));
        QCOMPARE(dest.open_list(pricing_zones::destinations_of_area(scheme, area)), QStringLiteral("1"));
        QCOMPARE(codes(dest.list(), "ename"), dests);
        RecordSet free;
        DbError error;
        const pricing_zones::ListQuery q = pricing_zones::unzoned_destinations(scheme);
        QVERIFY(free.open_query(link.database(&error), q.sql, q.values, &error));
        QStringList got = codes(&free, "stano");
        got.sort();
        QStringList want = unzoned;
        want.sort();
        QCOMPARE(got, want);
    }

    // Schemes are stored trimmed with the user's station and id; the list
    // mirrors each and the dialog stays open, emptied, for the next; 修改
    // changes name and remark and closes.
    void scheme_add_and_change()
    {
        auto form = open_form();
        QVERIFY(form);
        const DialogRun add = run_dialog(seam(), button(form.get(), "BitBtn_addquote"),
                                         {type_scheme(QStringLiteral(" ZN "), QStringLiteral(" 新分區 "),
                                                      QStringLiteral("備注'一")),
                                          type_scheme(QStringLiteral("中2"), QStringLiteral("中文二"), QString())},
                                         scheme_fields);
        QVERIFY(add.shown);
        QCOMPARE(add.texts, QStringList());
        QCOMPARE(add.caption, QStringLiteral("新增批價分區設定"));
        QCOMPARE(add.focus_at_show, QStringLiteral("Edit_quoteno"));
        QVERIFY(add.open_after);
        QCOMPARE(add.fields_after, QStringLiteral("||"));
        QVERIFY(schemes(db()).contains(QStringLiteral("ZN|新分區|備注'一|NA2|ADM")));
        QVERIFY(schemes(db()).contains(QStringLiteral("中2|中文二||NA2|ADM")));
        QVERIFY(go_to(form->ADOQuery_quote_area, "quoteno", QStringLiteral("ZN")));
        QCOMPARE(form->ADOQuery_quote_area->field(QStringLiteral("loc_code")).toString(), QStringLiteral("NA2"));
        QCOMPARE(form->ADOQuery_quote_area->field(QStringLiteral("userid")).toString(), QStringLiteral("ADM"));

        QVERIFY(go_to(form->ADOQuery_quote_area, "quoteno", QStringLiteral("ZA")));
        const DialogRun change = run_dialog(seam(), button(form.get(), "BitBtn_editquote"),
                                            {type_scheme(QString(), QStringLiteral("甲分區新"), QStringLiteral("新備注"))},
                                            scheme_fields);
        QCOMPARE(change.texts, QStringList());
        QCOMPARE(change.caption, QStringLiteral("修改批價分區設定"));
        QCOMPARE(change.focus_at_show, QStringLiteral("Edit_quotename"));
        QVERIFY(!change.open_after);
        QVERIFY(schemes(db()).contains(QStringLiteral("ZA|甲分區新|新備注|NA2|ADM")));
        QCOMPARE(form->ADOQuery_quote_area->field(QStringLiteral("quotename")).toString(), QStringLiteral("甲分區新"));
        QCOMPARE(form->ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString(), QStringLiteral("ZA"));
    }

    // Each check and refusal: its warning, nothing stored, the dialog open
    // with what was typed.
    void scheme_refusals_data()
    {
        QTest::addColumn<int>("mode");  // 1 新增, 2 修改 (of ZA)
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields");
        QTest::newRow("no code") << 1 << " " << "某分區" << "代號不能為空！！！" << "|某分區|";
        QTest::newRow("no name") << 1 << "ZN" << "  " << "名稱不能為空！！！" << "ZN||";
        QTest::newRow("code exists, other case") << 1 << "za" << "某分區" << "代號重復！！！" << "za|某分區|";
        QTest::newRow("code of another station") << 1 << "ZB" << "某分區" << "代號重復！！！" << "ZB|某分區|";
        QTest::newRow("name exists") << 1 << "ZN" << "引號分區" << "名稱重復！！！" << "ZN|引號分區|";
        QTest::newRow("change to a name that exists") << 2 << "" << "乙分區" << "名稱重復！！！" << "ZA|乙分區|甲備注";
        QTest::newRow("change without a name") << 2 << "" << " " << "名稱不能為空！！！" << "ZA||甲備注";
    }

    void scheme_refusals()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, fields);
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(go_to(form->ADOQuery_quote_area, "quoteno", QStringLiteral("ZA")));
        const QStringList before = schemes(db());
        const int rows = form->ADOQuery_quote_area->record_count();
        const DialogRun run = run_dialog(
            seam(), button(form.get(), mode == 1 ? "BitBtn_addquote" : "BitBtn_editquote"),
            {[&](QDialog* d) {
                if (mode == 1)
                    type_into(control<QLineEdit>(d, "Edit_quoteno"), code);
                type_into(control<QLineEdit>(d, "Edit_quotename"), name);
            }},
            scheme_fields);
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(seam().messages().first().title, QStringLiteral("警告"));
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after, fields);
        QCOMPARE(schemes(db()), before);
        QCOMPARE(form->ADOQuery_quote_area->record_count(), rows);
    }

    // Deleting a scheme or an area takes two Yes; No to either changes
    // nothing. Two Yes delete the scheme with its areas and their
    // destinations, or the area with its destinations.
    void deletes_need_two_yes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("deleted");
        const QList<int> no{seam::No}, yes_no{seam::Yes, seam::No}, yes_yes{seam::Yes, seam::Yes};
        QTest::newRow("scheme: No") << "BitBtn_delquote" << no << false;
        QTest::newRow("scheme: Yes, No") << "BitBtn_delquote" << yes_no << false;
        QTest::newRow("scheme: Yes, Yes") << "BitBtn_delquote" << yes_yes << true;
        QTest::newRow("area: No") << "BitBtn_delarea" << no << false;
        QTest::newRow("area: Yes, No") << "BitBtn_delarea" << yes_no << false;
        QTest::newRow("area: Yes, Yes") << "BitBtn_delarea" << yes_yes << true;
    }

    void deletes_need_two_yes()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, answers);
        QFETCH(bool, deleted);
        auto form = open_at(QStringLiteral("ZA"), QStringLiteral("Q1"));
        QVERIFY(form);
        const bool scheme = button == QLatin1String("BitBtn_delquote");
        const QStringList schemes_before = schemes(db()), areas_before = areas(db()), zoned_before = zoned(db());
        for (int a : answers)
            seam().answer(seam::Button(a));
        QTest::mouseClick(control<QPushButton>(form.get(), qPrintable(button)), Qt::LeftButton);
        QStringList asked;
        for (const ShownMessage& m : seam().messages()) {
            asked << m.text;
            QCOMPARE(m.title, QStringLiteral("提示"));
            QCOMPARE(m.default_button, seam::No);
        }
        const QString second = scheme ? To_hub_areaform::text_ask_delete_scheme : To_hub_areaform::text_ask_delete_area;
        QStringList expected{QStringLiteral("你真的要刪除這條記錄嗎？")};
        if (answers.first() == seam::Yes)
            expected << second;
        QCOMPARE(asked, expected);
        if (!deleted) {
            QCOMPARE(schemes(db()), schemes_before);
            QCOMPARE(areas(db()), areas_before);
            QCOMPARE(zoned(db()), zoned_before);
            return;
        }
        if (scheme) {
            QVERIFY(!schemes(db()).join(' ').contains(QStringLiteral("ZA|")));
            QVERIFY(!areas(db()).join(' ').contains(QStringLiteral("ZA|")));
            QCOMPARE(zoned(db()), (QStringList{"Z'Q|Q'1|D'5|戊地", "ZB|Q1|D2|乙地"}));
            QVERIFY(!codes(form->ADOQuery_quote_area, "quoteno").contains(QStringLiteral("ZA")));
            // The next scheme's areas follow by themselves.
            const QString now = form->ADOQuery_quote_area->field(QStringLiteral("quoteno")).toString();
            QTRY_COMPARE_WITH_TIMEOUT(form->ADOQuery_hub_area->field(QStringLiteral("hub")).toString(), now, 30000);
        } else {
            QCOMPARE(areas(db()).filter(QStringLiteral("ZA|")), QStringList{"ZA|Q2|二區|ADM"});
            QCOMPARE(zoned(db()), (QStringList{"Z'Q|Q'1|D'5|戊地", "ZB|Q1|D2|乙地"}));
            QCOMPARE(codes(form->ADOQuery_hub_area, "area"), QStringList{"Q2"});
            QCOMPARE(label(form.get(), "Label_areacount"), QStringLiteral("共1筆"));
            QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_area_dest, "ename"), QStringList(), 30000);
        }
    }

    // Areas take their code from the pricing areas of the cache (Q1..Q3);
    // each is stored under the scheme, the dialog stays open for the next;
    // refusals warn and store nothing; 修改 renames and closes.
    void area_add_change_and_refusals()
    {
        auto form = open_at(QStringLiteral("ZA"));
        QVERIFY(form);
        const DialogRun add = run_dialog(seam(), button(form.get(), "BitBtn_addarea"),
                                         {type_area(QStringLiteral("q3"), QStringLiteral(" 三區 "))}, area_fields);
        QCOMPARE(add.texts, QStringList());
        QCOMPARE(add.caption, QStringLiteral("新增區域"));
        QCOMPARE(add.focus_at_show, QStringLiteral("ComboBox_area"));
        QVERIFY(add.open_after);
        QCOMPARE(add.fields_after, QStringLiteral("|"));
        QCOMPARE(areas(db()).filter(QStringLiteral("ZA|")),
                 (QStringList{"ZA|Q1|一區|ADM", "ZA|Q2|二區|ADM", "ZA|Q3|三區|ADM"}));
        QCOMPARE(codes(form->ADOQuery_hub_area, "area"), (QStringList{"Q1", "Q2", "Q3"}));
        QCOMPARE(label(form.get(), "Label_areacount"), QStringLiteral("共3筆"));

        struct Case {
            QString code, name, text, fields;
        };
        const QList<Case> refusals{
            {QStringLiteral("Q9"), QStringLiteral("九區"), QStringLiteral("區域代號不能為空！！！"), QStringLiteral("|九區")},
            {QStringLiteral("Q1"), QStringLiteral("某區"), QStringLiteral("區域代號重復！！！"), QStringLiteral("Q1|某區")},
            {QStringLiteral("Q3"), QStringLiteral("一區"), QStringLiteral("區域名稱重復！！！"), QStringLiteral("Q3|一區")},
            {QStringLiteral("Q2"), QStringLiteral(" "), QStringLiteral("區域名稱不能為空！！！"), QStringLiteral("Q2|")},
        };
        QVERIFY(db().exec(QStringLiteral("DELETE FROM hub_area WHERE hub = 'ZA' AND area = 'Q3'")));
        for (const Case& c : refusals) {
            const QStringList before = areas(db());
            const DialogRun run = run_dialog(seam(), button(form.get(), "BitBtn_addarea"),
                                             {type_area(c.code, c.name)}, area_fields);
            QCOMPARE(run.texts, QStringList{c.text});
            QVERIFY(run.open_after);
            QCOMPARE(run.fields_after, c.fields);
            QCOMPARE(areas(db()), before);
        }

        QVERIFY(go_to(form->ADOQuery_hub_area, "area", QStringLiteral("Q2")));
        const DialogRun change = run_dialog(seam(), button(form.get(), "BitBtn_editarea"),
                                            {type_area(QString(), QStringLiteral("第二區"))}, area_fields);
        QCOMPARE(change.texts, QStringList());
        QCOMPARE(change.caption, QStringLiteral("修改區域"));
        QCOMPARE(change.focus_at_show, QStringLiteral("Edit_areaname"));
        QVERIFY(!change.open_after);
        QVERIFY(areas(db()).contains(QStringLiteral("ZA|Q2|第二區|ADM")));
        QCOMPARE(form->ADOQuery_hub_area->field(QStringLiteral("areaname")).toString(), QStringLiteral("第二區"));
    }

    // The picker: several destinations at once, each added one leaving its
    // list; one that another workstation zoned meanwhile stops the walk with
    // "目的地重復！！！" and the dialog open; without a selection the current
    // row is added and the dialog closes.
    void picker_adds_several_and_stops_at_a_refusal()
    {
        auto form = open_at(QStringLiteral("ZA"), QStringLiteral("Q2"));
        QVERIFY(form);
        QStringList offered;
        QStringList left_after;
        bool open_after = false;
        QString caption;
        QStringList radios;
        seam().on_dialog([&](QDialog* d) {
            if (!activate(d))
                qWarning("the picker did not become active");
            caption = d->windowTitle();
            for (QRadioButton* r : d->findChildren<QRadioButton*>())
                if (r->isVisibleTo(d))
                    radios << r->text();
            auto* grid = control<DataGrid>(d, "DBEh");
            offered = codes(grid->record_set(), "stano");
            // Another workstation puts D4 into Q1 meanwhile.
            db().exec(QStringLiteral("INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q1', 'D4', '丁地')"));
            click_row(grid, "stano", QStringLiteral("D2"));
            click_row(grid, "stano", QStringLiteral("D4"), Qt::ControlModifier);
            click_row(grid, "stano", QStringLiteral("E1"), Qt::ControlModifier);
            click_row(grid, "stano", QStringLiteral("中1"), Qt::ControlModifier);
            click(d, "BitBtn_ok");
            open_after = d->isVisible();
            left_after = codes(grid->record_set(), "stano");
            if (d->isVisible())
                click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(button(form.get(), "BitBtn_adddest"), Qt::LeftButton);
        QCOMPARE(caption.left(5), QStringLiteral("目的地資料"));
        QCOMPARE(radios, (QStringList{"目的代號", "目 的 地", "省    份"}));
        offered.sort();
        QCOMPARE(offered, (QStringList{"D%", "D'5", "D2", "D3", "D4", "E1", "中1"}));
        QCOMPARE(seam().texts(), QStringList{"目的地重復！！！"});
        QVERIFY(open_after);
        // In list order 中1 and D2 went in; D4 stopped the walk before E1.
        QCOMPARE(left_after, (QStringList{"D'5", "D%", "D3", "D4", "E1"}));
        QCOMPARE(zoned(db()).filter(QStringLiteral("ZA|")),
                 (QStringList{"ZA|Q1|D1|甲地", "ZA|Q1|D4|丁地", "ZA|Q2|D2|乙地", "ZA|Q2|中1|中文地"}));
        QStringList shown = codes(form->ADOQuery_area_dest, "ename");
        shown.sort();
        QCOMPARE(shown, (QStringList{"D2", "中1"}));
        QCOMPARE(label(form.get(), "Label_destcount"), QStringLiteral("共2筆"));

        // The list stays open with the added rows gone; no selection: the
        // current row goes in and the picker closes.
        seam().clear();
        QStringList offered_again;
        seam().on_dialog([&](QDialog* d) {
            auto* grid = control<DataGrid>(d, "DBEh");
            offered_again = codes(grid->record_set(), "stano");
            go_to(grid->record_set(), "stano", QStringLiteral("D%"));
            grid->clearSelection();
            click(d, "BitBtn_ok");
            open_after = d->isVisible();
            return d->result();
        });
        QTest::mouseClick(button(form.get(), "BitBtn_adddest"), Qt::LeftButton);
        offered_again.sort();
        QCOMPARE(offered_again, (QStringList{"D%", "D'5", "D3", "D4", "E1"}));
        QVERIFY(!open_after);
        QCOMPARE(seam().texts(), QStringList());
        QVERIFY(zoned(db()).contains(QStringLiteral("ZA|Q2|D%|百分地")));
    }

    // A destination taken out of its area is offered again by the next
    // 新增目的地; Enter in the grid adds it.
    void deleted_destination_is_offered_again()
    {
        auto form = open_at(QStringLiteral("ZA"), QStringLiteral("Q1"));
        QVERIFY(form);
        QStringList offered;
        seam().on_dialog([&](QDialog* d) {
            offered = codes(control<DataGrid>(d, "DBEh")->record_set(), "stano");
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(button(form.get(), "BitBtn_adddest"), Qt::LeftButton);
        QVERIFY(!offered.contains(QStringLiteral("D1")));

        seam().clear();
        seam().answer(seam::Yes);
        QVERIFY(go_to(form->ADOQuery_area_dest, "ename", QStringLiteral("D1")));
        QTest::mouseClick(button(form.get(), "BitBtn_deldest"), Qt::LeftButton);
        QCOMPARE(seam().texts(), QStringList{"你真的要刪除這條記錄嗎？"});
        QVERIFY(!zoned(db()).contains(QStringLiteral("ZA|Q1|D1|甲地")));
        QCOMPARE(codes(form->ADOQuery_area_dest, "ename"), QStringList());
        QCOMPARE(label(form.get(), "Label_destcount"), QStringLiteral("共0筆"));

        seam().clear();
        bool closed = false;
        seam().on_dialog([&](QDialog* d) {
            auto* grid = control<DataGrid>(d, "DBEh");
            offered = codes(grid->record_set(), "stano");
            // Found through the search box, then Enter in the grid.
            auto* box = control<QComboBox>(d, "ComboBox_search");
            d->findChildren<QRadioButton*>().first()->setChecked(true);
            type_into(box, QStringLiteral("d1"));
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
            closed = !d->isVisible();
            return d->result();
        });
        QTest::mouseClick(button(form.get(), "BitBtn_adddest"), Qt::LeftButton);
        QVERIFY(offered.contains(QStringLiteral("D1")));
        QVERIFY(closed);
        QVERIFY(zoned(db()).contains(QStringLiteral("ZA|Q1|D1|甲地")));
        QCOMPARE(codes(form->ADOQuery_area_dest, "ename"), QStringList{"D1"});
    }

    // The SELECT text the procedures take is never run: operation 5 is
    // refused, and a statement in it (or in any other value) changes
    // nothing but what the call itself saves.
    void procedures_never_run_a_select_text_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("row");  // the one row the call adds
        const QString drop = QStringLiteral("DELETE FROM quote_area; DELETE FROM hub_area; DELETE FROM dest");
        const QString hostile = QStringLiteral("';DELETE FROM dest;--");
        const QString scheme_call =
            QStringLiteral("SELECT return_value FROM st_kestrova_insertquote_area20060810(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QString area_call =
            QStringLiteral("SELECT return_value FROM st_kestrova_inserthub_area20060729(?, ?, ?, ?, ?, ?, ?)");
        const QString dest_call =
            QStringLiteral("SELECT return_value FROM st_kestrova_insertarea_dest20060729(?, ?, ?, ?, ?, ?, ?, ?)");
        QTest::newRow("scheme list") << scheme_call << QVariantList{5, "", "", "ADM", "NA2", "", drop, "", ""}
                                     << "E22023" << "";
        QTest::newRow("area list") << area_call << QVariantList{"ADM", 5, "ZA", "", "", "NA2", drop} << "E22023" << "";
        QTest::newRow("destination list") << dest_call << QVariantList{"ADM", 5, "ZA", "Q1", "", "", "NA2", drop}
                                          << "E22023" << "";
        QTest::newRow("scheme save") << scheme_call
                                     << QVariantList{1, "Z'X", "x" + hostile, "ADM", "NA2", hostile, drop, drop, drop}
                                     << "0" << "Z'X|x" + hostile + "|" + hostile + "|NA2|ADM";
        QTest::newRow("area save") << area_call << QVariantList{"ADM", 1, "za", "Q3'--", hostile, "NA2", drop} << "0"
                                   << "ZA|Q3'--|" + hostile + "|ADM";
        QTest::newRow("destination save") << dest_call
                                          << QVariantList{"ADM", 1, "ZA", "Q2", "d'5", hostile, "NA2", drop} << "0"
                                          << "ZA|Q2|D'5|" + hostile;
    }

    void procedures_never_run_a_select_text()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, result);
        QFETCH(QString, row);
        const QString dests_sql = QStringLiteral("SELECT d.ename FROM dest d ORDER BY d.ename COLLATE \"C\"");
        const QStringList before_dests = table(db(), dests_sql);
        const QStringList before_schemes = schemes(db()), before_areas = areas(db()), before_zoned = zoned(db());
        QCOMPARE(call_as_station(db(), sql, values), result);
        // What stands besides the one row the save added, exactly as sent.
        auto minus = [](QStringList now, const QStringList& before) {
            for (const QString& r : before)
                if (!now.removeOne(r))
                    return QStringList{QStringLiteral("lost ") + r};
            return now;
        };
        const QStringList added = minus(schemes(db()), before_schemes) + minus(areas(db()), before_areas)
            + minus(zoned(db()), before_zoned);
        QCOMPARE(added, row.isEmpty() ? QStringList() : QStringList{row});
        QCOMPARE(table(db(), dests_sql), before_dests);
    }

    // Calls the window never makes, through the record classes: each is
    // refused without changing anything.
    void bad_calls_are_refused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("sqlstate");  // what the server's text says
        // Named in the administrator's login session: not its user.
        QTest::newRow("user who is disabled") << "disabled" << "is not the user of this login session";
        QTest::newRow("user nobody has") << "nobody" << "is not the user of this login session";
        QTest::newRow("area of a scheme that is gone") << "no scheme" << "is gone";
        QTest::newRow("destination of an area that is gone") << "no area" << "is gone";
        QTest::newRow("destination the file lacks") << "no dest" << "no destination";
        QTest::newRow("change of a scheme that is gone") << "gone scheme" << "is gone";
    }

    void bad_calls_are_refused()
    {
        QFETCH(QString, what);
        QFETCH(QString, sqlstate);
        ServerLink link(QStringLiteral("test.zones.bad"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        const QStringList before = schemes(db()) + areas(db()) + zoned(db());
        QString result;
        if (what == QLatin1String("disabled") || what == QLatin1String("nobody")) {
            Tquote_area scheme;
            QCOMPARE(scheme.prepare_proc(link), QStringLiteral("1"));
            scheme.quoteno = QStringLiteral("ZN");
            scheme.quotename = QStringLiteral("新分區");
            scheme.operator_ = what == QLatin1String("disabled") ? QStringLiteral("OFF") : QStringLiteral("X'Y");
            result = scheme.save(DataClass::op_add);
        } else if (what == QLatin1String("no scheme")) {
            Thub_area area;
            QCOMPARE(area.prepare_proc(link), QStringLiteral("1"));
            area.hub = QStringLiteral("ZZ");
            area.area = QStringLiteral("Q1");
            area.areaname = QStringLiteral("一區");
            area.operator_ = QStringLiteral("ADM");
            result = area.save(DataClass::op_add);
        } else if (what == QLatin1String("gone scheme")) {
            Tquote_area scheme;
            QCOMPARE(scheme.prepare_proc(link), QStringLiteral("1"));
            scheme.quoteno = QStringLiteral("ZZ");
            scheme.quotename = QStringLiteral("無分區");
            scheme.operator_ = QStringLiteral("ADM");
            result = scheme.save(DataClass::op_change);
        } else {
            Tarea_dest dest;
            QCOMPARE(dest.prepare_proc(link), QStringLiteral("1"));
            dest.hub = QStringLiteral("ZA");
            dest.area = what == QLatin1String("no area") ? QStringLiteral("Q9") : QStringLiteral("Q2");
            dest.ename = what == QLatin1String("no area") ? QStringLiteral("D3") : QStringLiteral("NOPE");
            dest.operator_ = QStringLiteral("ADM");
            result = dest.save(DataClass::op_add);
        }
        QVERIFY2(result != QLatin1String("1") && !result.isEmpty(), qPrintable(result));
        QVERIFY2(result.contains(sqlstate), qPrintable(result));
        QCOMPARE(schemes(db()) + areas(db()) + zoned(db()), before);
    }

    // The record classes alone, as another part of the program (or its
    // tests) uses them: an over-long code is cut to the column; a scheme
    // saved, an area and destinations put in, and deleting the scheme takes
    // everything under it.
    void record_classes_without_a_window()
    {
        ServerLink link(QStringLiteral("test.zones.classes"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Tquote_area scheme;
        QCOMPARE(scheme.prepare_proc(link), QStringLiteral("1"));
        QCOMPARE(scheme.open_list(pricing_zones::schemes_of_station(QStringLiteral("na2"))), QStringLiteral("1"));
        scheme.quoteno = QString(25, QLatin1Char('L'));
        scheme.quotename = QStringLiteral("長分區");
        scheme.loc_code = QStringLiteral("NA2");
        scheme.operator_ = QStringLiteral("ADM");
        QCOMPARE(scheme.save(DataClass::op_add), QStringLiteral("1"));
        const QString code(20, QLatin1Char('L'));
        QVERIFY(schemes(db()).contains(code + QStringLiteral("|長分區||NA2|ADM")));
        QCOMPARE(scheme.save(DataClass::op_add), Tquote_area::result_code_exists);

        Thub_area area;
        QCOMPARE(area.prepare_proc(link), QStringLiteral("1"));
        area.hub = code.toLower();
        area.area = QStringLiteral("Q1");
        area.areaname = QStringLiteral("一區");
        area.operator_ = QStringLiteral("ADM");
        QCOMPARE(area.save(DataClass::op_add), QStringLiteral("1"));
        Tarea_dest dest;
        QCOMPARE(dest.prepare_proc(link), QStringLiteral("1"));
        dest.hub = code;
        dest.area = QStringLiteral("q1");
        dest.operator_ = QStringLiteral("ADM");
        for (const QString& e : {QStringLiteral("d3"), QStringLiteral("D4")}) {
            dest.ename = e;
            dest.cname = QString();
            QCOMPARE(dest.save(DataClass::op_add), QStringLiteral("1"));
        }
        dest.ename = QStringLiteral("D3");
        QCOMPARE(dest.save(DataClass::op_add), Tarea_dest::result_duplicate);
        // Stored with the codes the scheme, area and destination file hold.
        QCOMPARE(zoned(db()).filter(code), (QStringList{code + "|Q1|D3|丙地", code + "|Q1|D4|丁地"}));

        QCOMPARE(scheme.open_list(pricing_zones::schemes_of_station(QStringLiteral("NA2"))), QStringLiteral("1"));
        QVERIFY(go_to(scheme.list(), "quoteno", code));
        scheme.quoteno = code;
        QCOMPARE(scheme.save(DataClass::op_delete), QStringLiteral("1"));
        QVERIFY(!codes(scheme.list(), "quoteno").contains(code));
        QCOMPARE(schemes(db()).filter(code), QStringList());
        QCOMPARE(areas(db()).filter(code), QStringList());
        QCOMPARE(zoned(db()).filter(code), QStringList());
    }

    // A level that cannot be read: its warning once (the timer does not
    // repeat it every second), its grid empty and its count 共0筆.
    void a_list_that_cannot_be_read_warns_once()
    {
        QVERIFY(db().exec(QStringLiteral("REVOKE SELECT ON hub_area FROM kestrova_station")));
        auto form = open_form();
        QVERIFY(form);
        QTest::qWait(2500);
        QVERIFY(db().exec(QStringLiteral("GRANT SELECT ON hub_area TO kestrova_station")));
        QCOMPARE(seam().texts(), QStringList{"無法獲取區域資料！！！"});
        QCOMPARE(seam().messages().first().title, QStringLiteral("警告"));
        QVERIFY(!form->ADOQuery_hub_area->is_active());
        QCOMPARE(label(form.get(), "Label_areacount"), QStringLiteral("共0筆"));
        // Another scheme is read again, now that it can be.
        QVERIFY(go_to(form->ADOQuery_quote_area, "quoteno", QStringLiteral("ZA")));
        QTRY_COMPARE_WITH_TIMEOUT(codes(form->ADOQuery_hub_area, "area"), (QStringList{"Q1", "Q2"}), 30000);
    }

    // Zones saved through the record classes price a shipment through the
    // price request: a quote file over the scheme, its destination's area
    // line charged; taken out of the area, the destination is not priced.
    void zones_saved_here_price_a_shipment()
    {
        QVERIFY(db().exec(QStringLiteral(
            "INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) "
            "VALUES (201, '分區報價', 'A', 0, 'ZN', 'NA0');"
            "INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, "
            "isseal, sealquote) VALUES (201, '', '', 'N1', 0, 10, '', 1, 10, 1, 2, false, 0);"
            "UPDATE cust SET discnt = 201 WHERE clno = 'CA1'")));
        ServerLink link(QStringLiteral("test.zones.price"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Tquote_area scheme;
        QCOMPARE(scheme.prepare_proc(link), QStringLiteral("1"));
        scheme.quoteno = QStringLiteral("ZN");
        scheme.quotename = QStringLiteral("報價分區");
        scheme.loc_code = QStringLiteral("NA0");
        scheme.operator_ = QStringLiteral("ADM");
        QCOMPARE(scheme.save(DataClass::op_add), QStringLiteral("1"));
        Thub_area area;
        QCOMPARE(area.prepare_proc(link), QStringLiteral("1"));
        area.hub = QStringLiteral("ZN");
        area.area = QStringLiteral("N1");
        area.areaname = QStringLiteral("報價一區");
        area.operator_ = QStringLiteral("ADM");
        QCOMPARE(area.save(DataClass::op_add), QStringLiteral("1"));
        Tarea_dest dest;
        QCOMPARE(dest.prepare_proc(link), QStringLiteral("1"));
        dest.hub = QStringLiteral("ZN");
        dest.area = QStringLiteral("N1");
        dest.ename = QStringLiteral("D3");
        dest.operator_ = QStringLiteral("ADM");
        QCOMPARE(dest.save(DataClass::op_add), QStringLiteral("1"));

        Tquote_quote quote;
        QCOMPARE(quote.prepare_proc(link), QStringLiteral("1"));
        quote.clno = QStringLiteral("CA1");
        quote.custno = QStringLiteral("NA0");
        quote.dest = QStringLiteral("d3");
        quote.product = QStringLiteral("SPX");
        quote.weig = Decimal::parse(u"3.5").value();
        quote.pcs = 1;
        quote.datem = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
        quote.loc_code = QStringLiteral("NA0");
        // 1 kg for 10, then 3 started kg at 2 each.
        QCOMPARE(quote.calc_charge(nullptr, 0, 1, false), QStringLiteral("1"));
        QCOMPARE(quote.charge.to_string(2), QStringLiteral("16.00"));

        QCOMPARE(dest.save(DataClass::op_delete), QStringLiteral("1"));
        QVERIFY(quote.calc_charge(nullptr, 0, 1, false) != QLatin1String("1"));
    }

    // Two workstations put the same destination into two areas of one
    // scheme at once: the second waits for the first and is refused as a
    // duplicate; one row stands.
    void same_destination_into_two_areas_at_once()
    {
        ServerLink link(QStringLiteral("test.zones.race"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Tarea_dest dest;
        QCOMPARE(dest.prepare_proc(link), QStringLiteral("1"));
        dest.hub = QStringLiteral("ZA");
        dest.area = QStringLiteral("Q1");
        dest.ename = QStringLiteral("D3");
        dest.cname = QStringLiteral("丙地");
        dest.operator_ = QStringLiteral("ADM");
        Rival other(db(), QStringLiteral("SELECT st_kestrova_insertarea_dest20060729('ADM', 1, 'za', 'q2', 'd3', '', 'NA2', '')"));
        QVERIFY(other.wait_started());
        QCOMPARE(dest.save(DataClass::op_add), Tarea_dest::result_duplicate);
        other.join();
        QVERIFY(other.waited_on());
        QCOMPARE(zoned(db()).filter(QStringLiteral("|D3|")), QStringList{"ZA|Q2|D3|丙地"});
    }

    // A scheme deleted while another workstation adds an area to it: the
    // delete waits and takes the new area along; no area is left without
    // its scheme.
    void scheme_deleted_while_an_area_is_added()
    {
        ServerLink link(QStringLiteral("test.zones.race2"));
        QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Tquote_area scheme;
        QCOMPARE(scheme.prepare_proc(link), QStringLiteral("1"));
        scheme.quoteno = QStringLiteral("ZA");
        scheme.operator_ = QStringLiteral("ADM");
        Rival other(db(), QStringLiteral("SELECT st_kestrova_inserthub_area20060729('ADM', 1, 'ZA', 'Q3', '三區', 'NA2', '');"
                                         "SELECT st_kestrova_insertarea_dest20060729('ADM', 1, 'ZA', 'Q3', 'D3', '', 'NA2', '')"));
        QVERIFY(other.wait_started());
        QCOMPARE(scheme.save(DataClass::op_delete), QStringLiteral("1"));
        other.join();
        QVERIFY(other.waited_on());
        QCOMPARE(areas(db()).filter(QStringLiteral("ZA|")), QStringList());
        QCOMPARE(zoned(db()).filter(QStringLiteral("ZA|")), QStringList());
    }
};

QTEST_MAIN(tst_pricingzones)
#include "tst_pricingzones.moc"

// The cost file window and its row editor after a real login of a clerk at
// NA0, against the test network with the cost rows below: what the
// list shows (only the own station's rows), adding, copying and changing
// rows typed into the editor, the refusals in their order, bad numbers, the
// duplicate look-up across stations and the table's key when two
// workstations add the same row, cancelling, the search group, deleting and
// a list that cannot be read.

#include "bitbtn.h"
#include "datagrid.h"
#include "dblookupcomboboxeh.h"
#include "decimal.h"
#include "formregistry.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_addcostdlg.h"
#include "o_costfrm.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The clerk's station NA0 (whose customers the clerk's cache holds) has the
// agents AG1 and 代'%1 (a quote, a percent sign and Chinese in the code), and
// its clerks may open the cost window. Cost rows, in id order: NA0's parcels
// to Z1 by NA3; an NA0 row whose type, area and agent are empty; a row kept
// as "na0" (small letters) with hidden values; NB0's parcels to Z2 by AG1
// (another station's); NA0's documents to Z9 by 代'%1; two more NA0 rows to
// change and to delete.
const char cost_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '52');
INSERT INTO cust (clno, cname, loc_code, isagent) VALUES ('AG1', '甲派件', 'NA0', true), ('代''%1', '引號代理', 'NA0', true);
INSERT INTO areacode (loc_code, type, dest, hub, country, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1,
                      igram2, surcharge) VALUES
    ('NA0', 'SPX', 'Z1', 'NA3',    'TAIWAN', 0,  5,  1,   0.5, 10, 2, 0, 0),
    ('NA0', '',    '',   '',       NULL,     0,  3,  1,   1,   5,  1, 0, 0),
    ('na0', 'SPX', 'Z1', 'AG1',    'TAIWAN', 10, 20, 2,   1,   50, 8, 3, 4.5),
    ('NB0', 'SPX', 'Z2', 'AG1',    'USA',    0,  5,  1,   1,   12, 3, 0, 0),
    ('NA0', 'DOX', 'Z9', '代''%1', NULL,     0,  2,  0.5, 0.5, 8,  1, 0, 0),
    ('NA0', 'DOX', 'Z2', 'AG1',    NULL,     0,  4,  1,   1,   20, 4, 0, 0),
    ('NA0', 'SPX', 'Z2', 'AG1',    NULL,     0,  9,  1,   1,   30, 6, 0, 0);
)SQL";

const QString cost_columns = QStringLiteral(
    "loc_code, type, dest, hub, coalesce(country, '-'), wt_break1::text, wt_break2::text, igram1::text, "
    "ngram1::text, iunit1::text, nunit1::text, igram2::text, surcharge::text");

QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("tst_costfile.superuser");
    QStringList out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The whole table, to tell that nothing changed.
QStringList whole_table(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM areacode t ORDER BY t.id"));
}

// The stored rows of a key, as "loc_code|type|dest|hub|country|..." .
QStringList rows_of_key(const TestDatabase& db, const QString& type, const QString& dest, const QString& hub)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT %1 FROM areacode a WHERE a.type = ? AND a.dest = ? AND a.hub = ? "
                                      "ORDER BY a.id")
                           .arg(cost_columns),
                       {type, dest, hub});
}

bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QPushButton* tool(QWidget* form, const char* name)
{
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// Into a field as the user gets there, its text replaced by typing; then
// Enter, which moves on (and runs the field's exit check).
void type_into(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    else
        type_text(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// "objectName=text" items, typed in order.
void fill(QWidget* d, const QStringList& inputs)
{
    for (const QString& item : inputs) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        QWidget* field = d->findChild<QWidget*>(item.left(eq));
        QVERIFY2(field, qPrintable(item));
        type_into(field, item.mid(eq + 1));
    }
}

void click(QWidget* d, const char* button)
{
    QPushButton* b = control<QPushButton>(d, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// A complete new row of that band, to refuse or save.
QStringList complete_row(const QString& type, const QString& dest, const QString& hub, const QString& start,
                         const QString& end)
{
    return {"DBComboBox_type=" + type, "DBLookup_dest=" + dest, "DBLookup_hub=" + hub,
            "DBEdit_wt_break1=" + start, "DBEdit_wt_break2=" + end, "DBEdit_igram1=1",
            "DBEdit_ngram1=0.5",        "DBEdit_iunit1=30",      "DBEdit_nunit1=5.25"};
}

// What a run of the editor left behind.
struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    bool check_ticked = false;
    bool open_after = false;
    QString focus_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with the toolbar button, lets `drive` work in it, notes
// what it shows and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, To_costForm* form, const char* button,
                     const std::function<void(QDialog*)>& drive)
{
    EditorRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        run.check_ticked = control<QCheckBox>(d, "CheckBox_check")->isChecked();
        drive(d);
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(form, button), Qt::LeftButton);
    for (const ShownMessage& m : seam.messages()) {
        run.texts << m.text;
        run.titles << m.title;
    }
    return run;
}

// Makes the row of that key current in the window's list.
bool go_to(To_costForm* form, const QString& type, const QString& dest, const QString& hub)
{
    RecordSet* rows = form->ADOQuery;
    for (int i = 0; i < rows->record_count(); ++i)
        if (rows->value(i, QStringLiteral("type")).toString() == type
            && rows->value(i, QStringLiteral("dest")).toString() == dest
            && rows->value(i, QStringLiteral("hub")).toString() == hub)
            return rows->set_current(i);
    return false;
}

const QString warning_title = QStringLiteral("警告");

}  // namespace

class tst_costfile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    // A new cost window as the menu makes it, with its list read.
    std::unique_ptr<To_costForm> open_form()
    {
        std::unique_ptr<To_costForm> form(qobject_cast<To_costForm*>(form_registry::create(To_costForm::form_name)));
        if (!form)
            return form;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()) || !QTest::qWaitFor([&] { return form->ADOQuery->is_active(); }))
            form.reset();
        return form;
    }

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
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(cost_rows), &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.update = true;  // the destination and agent caches the lists offer
        options.with_window = true;
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}, options));
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // 成本設置 opens the window: its caption, its columns and buttons, and
    // the rows of the user's station only, also one kept in small letters.
    void window_opens_from_the_menu_with_the_own_rows()
    {
        Tmainform* w = session_->window.get();
        seam_->clear();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N52")));
        w->menu->item(QStringLiteral("N52"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<To_costForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("o_costForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("成本檔"));
        QTRY_VERIFY(form->ADOQuery->is_active());
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(column(form->ADOQuery, QStringLiteral("loc_code")),
                 (QStringList{"NA0", "NA0", "na0", "NA0", "NA0", "NA0"}));
        QCOMPARE(column(form->ADOQuery, QStringLiteral("hub")), (QStringList{"NA3", "", "AG1", "代'%1", "AG1", "AG1"}));
        QStringList shown;
        const auto* grid = control<DataGrid>(form, "DBEh");
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(shown, (QStringList{"loc_code=站點", "type=類型", "dest=批價區域", "hub=派件方", "country=送達國家",
                                     "wt_break1=起始重量", "wt_break2=終止重量", "igram1=起重", "ngram1=續重",
                                     "iunit1=起價", "nunit1=續價"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_copy", "BitBtn_delete", "BitBtn_excel",
                                 "BitBtn_close", "BitBtn_save", "BitBtn_print", "BitBtn_select", "BitBtn_refresh"})
            if (tool(form, name) && tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_copy", "BitBtn_delete", "BitBtn_excel",
                                       "BitBtn_close"}));
        QCOMPARE(control<QWidget>(form, "GroupBox_find")->isVisibleTo(form), true);
        w->MdiArea->closeAllSubWindows();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // 新增: the new row takes the user's station; the editor stays open with
    // the next row prepared, and closing it leaves exactly the saved row.
    void add_saves_one_row_and_closing_drops_the_next()
    {
        auto form = open_form();
        QVERIFY(form);
        const int before = form->ADOQuery->record_count();
        bool inserting_after_save = false;
        QString igram_after_save;
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            fill(d, complete_row("SPX", "Z2", "AG1", "5", "7.5"));
            click(d, "BitBtn_save");
            inserting_after_save = form->ADOQuery->state() == RecordSet::State::Insert;
            igram_after_save = control<QLineEdit>(d, "DBEdit_igram1")->text();
        });
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("新增成本"));
        QCOMPARE(run.focus_at_show, QStringLiteral("DBComboBox_type"));
        QVERIFY(run.check_ticked);
        QCOMPARE(run.texts, QStringList());
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("DBComboBox_type"));
        QVERIFY(inserting_after_save);
        QCOMPARE(igram_after_save, QStringLiteral("0.00"));
        QCOMPARE(rows_of_key(*db_, "SPX", "Z2", "AG1").filter("|5.00|7.50|"),
                 (QStringList{"NA0|SPX|Z2|AG1|-|5.00|7.50|1.00|0.50|30.00|5.25|0.00|0.00"}));
        QCOMPARE(form->ADOQuery->record_count(), before + 1);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(rows_of_sql(*db_, "SELECT count(*) FROM areacode a WHERE a.wt_break2 = 0"), QStringList{"0"});
    }

    // 复制: unchanged it is refused; with another band end it is a new row
    // that keeps the station it came from ("na0") and every other value.
    void copy_is_refused_unchanged_and_keeps_the_station()
    {
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(go_to(form.get(), "SPX", "Z1", "AG1"));
        const QStringList table = whole_table(*db_);
        EditorRun run = run_editor(*seam_, form.get(), "BitBtn_copy", [&](QDialog* d) { click(d, "BitBtn_save"); });
        QCOMPARE(run.caption, QStringLiteral("復制成本"));
        QCOMPARE(run.texts, QStringList{To_addcostdialog::text_copy_unchanged});
        QCOMPARE(run.titles, QStringList{warning_title});
        QCOMPARE(run.focus_after, QStringLiteral("DBComboBox_type"));
        QVERIFY(run.open_after);
        QCOMPARE(whole_table(*db_), table);

        QVERIFY(go_to(form.get(), "SPX", "Z1", "AG1"));
        run = run_editor(*seam_, form.get(), "BitBtn_copy", [&](QDialog* d) {
            fill(d, {"DBEdit_wt_break2=25"});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        QVERIFY(!run.open_after);
        QCOMPARE(rows_of_key(*db_, "SPX", "Z1", "AG1"),
                 (QStringList{"na0|SPX|Z1|AG1|TAIWAN|10.00|20.00|2.00|1.00|50.00|8.00|3.00|4.50",
                              "na0|SPX|Z1|AG1|TAIWAN|10.00|25.00|2.00|1.00|50.00|8.00|3.00|4.50"}));
    }

    // 修改 without a change of type, area, agent or band saves without the
    // look-up (which would find the row itself); a key changed to another
    // station's row is refused; closing the editor undoes what was typed.
    void change_saves_without_lookup_and_cancel_undoes()
    {
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(go_to(form.get(), "DOX", "Z2", "AG1"));
        EditorRun run = run_editor(*seam_, form.get(), "BitBtn_edit", [&](QDialog* d) {
            fill(d, {"DBEdit_iunit1=21.5"});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.caption, QStringLiteral("修改成本"));
        QCOMPARE(run.texts, QStringList());
        QVERIFY(!run.open_after);
        QCOMPARE(rows_of_key(*db_, "DOX", "Z2", "AG1"),
                 QStringList{"NA0|DOX|Z2|AG1|-|0.00|4.00|1.00|1.00|21.50|4.00|0.00|0.00"});

        // NB0 has SPX to Z2 by AG1 over 0-5.
        const QStringList table = whole_table(*db_);
        QVERIFY(go_to(form.get(), "DOX", "Z2", "AG1"));
        run = run_editor(*seam_, form.get(), "BitBtn_edit", [&](QDialog* d) {
            fill(d, {"DBComboBox_type=SPX", "DBEdit_wt_break2=5"});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{To_addcostdialog::text_exists});
        QCOMPARE(run.focus_after, QStringLiteral("DBComboBox_type"));
        QCOMPARE(whole_table(*db_), table);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(form->ADOQuery->field(QStringLiteral("type")).toString(), QStringLiteral("DOX"));
        QCOMPARE(Decimal::from_variant(form->ADOQuery->field(QStringLiteral("wt_break2"))).value_or(Decimal()).to_string(2),
                 QStringLiteral("4.00"));
    }

    // Two workstations change one row: the later save finds the row changed
    // under it and is refused with the error shown; the earlier change stays.
    void change_overtaken_by_another_workstation()
    {
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(go_to(form.get(), "SPX", "Z1", "NA3"));
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_edit", [&](QDialog* d) {
            fill(d, {"DBEdit_iunit1=11"});
            QVERIFY(db_->exec(QStringLiteral(
                "UPDATE areacode SET iunit1 = 99 WHERE type = 'SPX' AND dest = 'Z1' AND hub = 'NA3'")));
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts.size(), 1);
        QCOMPARE(run.titles, QStringList{QStringLiteral("錯誤")});
        QVERIFY(run.open_after);
        QCOMPARE(rows_of_key(*db_, "SPX", "Z1", "NA3"),
                 QStringList{"NA0|SPX|Z1|NA3|TAIWAN|0.00|5.00|1.00|0.50|99.00|2.00|0.00|0.00"});
    }

    // A new row of the key another station holds is refused by the look-up
    // and, with the look-up switched off, by the table's key, with the same
    // message; nothing is stored.
    void duplicate_of_another_station_is_refused()
    {
        auto form = open_form();
        QVERIFY(form);
        const QStringList table = whole_table(*db_);
        for (const bool check : {true, false}) {
            const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
                if (!check)
                    control<QCheckBox>(d, "CheckBox_check")->setChecked(false);
                fill(d, complete_row("SPX", "Z2", "AG1", "0", "5"));
                click(d, "BitBtn_save");
            });
            QCOMPARE(run.texts, QStringList{To_addcostdialog::text_exists});
            QCOMPARE(run.focus_after, QStringLiteral("DBComboBox_type"));
            QVERIFY(run.open_after);
            QCOMPARE(whole_table(*db_), table);
        }
    }

    // A look-up that cannot run stops the save with its error.
    void failing_lookup_stops_the_save()
    {
        auto form = open_form();
        QVERIFY(form);
        const QStringList table = whole_table(*db_);
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            fill(d, complete_row("DOX", "Z1", "AG1", "70", "80"));
            QVERIFY(db_->exec(QStringLiteral("ALTER TABLE areacode RENAME COLUMN hub TO hub_away")));
            click(d, "BitBtn_save");
            QVERIFY(db_->exec(QStringLiteral("ALTER TABLE areacode RENAME COLUMN hub_away TO hub")));
        });
        QCOMPARE(run.texts, QStringList{To_addcostdialog::text_lookup_failed});
        QCOMPARE(run.titles, QStringList{QStringLiteral("錯誤")});
        QVERIFY(run.open_after);
        QCOMPARE(whole_table(*db_), table);
    }

    // Two workstations add the same row at once: the look-up of the second
    // cannot see the first's uncommitted row, so the table's key decides
    // once the first commits.
    void two_workstations_adding_one_row()
    {
        auto form = open_form();
        QVERIFY(form);
        RivalTransaction rival(*db_, QStringLiteral(
                                         "INSERT INTO areacode (loc_code, type, dest, hub, wt_break1, wt_break2, igram1, "
                                         "ngram1, iunit1, nunit1) VALUES ('NB0', 'DOX', 'Z1', 'AG1', 2, 6, 1, 1, 9, 9)"),
                               std::chrono::seconds(5));
        QVERIFY(rival.wait_started());
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            fill(d, complete_row("DOX", "Z1", "AG1", "2", "6"));
            click(d, "BitBtn_save");
        });
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(run.texts, QStringList{To_addcostdialog::text_exists});
        QCOMPARE(rows_of_key(*db_, "DOX", "Z1", "AG1"),
                 QStringList{"NB0|DOX|Z1|AG1|-|2.00|6.00|1.00|1.00|9.00|9.00|0.00|0.00"});
    }

    // The lists and keys of the editor: F4 drops the area's list down; a
    // typed destination name stores its zone, a text that is neither zone nor
    // name is dropped; an agent's code is taken without regard to case;
    // Enter in 續價 goes to 保存; closing the editor puts the focus back in
    // the window's grid.
    void editor_lists_and_keys()
    {
        auto form = open_form();
        QVERIFY(form);
        bool list_dropped = false;
        QString area_by_name, area_after_nonsense, shown_after_nonsense, agent, focus_after_last;
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            fill(d, {"DBComboBox_type=SPX", QStringLiteral("DBLookup_dest=丙地")});
            auto* dest = control<TDBLookupComboboxEh>(d, "DBLookup_dest");
            area_by_name = form->ADOQuery->field(QStringLiteral("dest")).toString();
            fill(d, {QStringLiteral("DBLookup_dest=無此地")});
            area_after_nonsense = form->ADOQuery->field(QStringLiteral("dest")).toString();
            shown_after_nonsense = dest->currentText();
            fill(d, {"DBLookup_hub=ag1"});
            agent = form->ADOQuery->field(QStringLiteral("hub")).toString();
            fill(d, {"DBEdit_nunit1=3"});
            focus_after_last = focus_name();
            dest->setFocus();
            QTest::keyClick(dest, Qt::Key_F4);
            list_dropped = dest->list_open();
            dest->hidePopup();
            QCoreApplication::processEvents();
        });
        QCOMPARE(run.texts, QStringList());
        QVERIFY(list_dropped);
        QCOMPARE(area_by_name, QStringLiteral("Z2"));
        QCOMPARE(area_after_nonsense, QStringLiteral("Z2"));
        QCOMPARE(shown_after_nonsense, QStringLiteral("丙地"));
        QCOMPARE(agent, QStringLiteral("AG1"));
        QCOMPARE(focus_after_last, QStringLiteral("BitBtn_save"));
        QVERIFY(form->focusWidget());
        QCOMPARE(form->focusWidget()->objectName(), QStringLiteral("DBEh"));
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // The refusals of 保存, each a warning with the focus in its field, in
    // their order; nothing is stored.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char* name, const QStringList& changes, const char* text, const char* focus) {
            QTest::newRow(name) << changes << QString::fromUtf8(text) << QString::fromLatin1(focus);
        };
        row("band end 0", {"DBEdit_wt_break2=0"}, "終止重量不能小於0！", "DBEdit_wt_break2");
        row("first weight 0", {"DBEdit_igram1=0"}, "起重不能小於0！", "DBEdit_igram1");
        row("next weight 0", {"DBEdit_ngram1=0"}, "續重不能小於0！", "DBEdit_ngram1");
        row("first price 0", {"DBEdit_iunit1=0.00"}, "起價不能小於0！", "DBEdit_iunit1");
        row("next price 0", {"DBEdit_nunit1=0"}, "續價不能小於0！", "DBEdit_nunit1");
        row("band end before first weight", {"DBEdit_wt_break2=0", "DBEdit_igram1=0"}, "終止重量不能小於0！",
            "DBEdit_wt_break2");
        row("negative first weight", {"DBEdit_igram1=-1"}, "起重不能小於0！", "DBEdit_igram1");
        row("negative next price", {"DBEdit_nunit1=-0.01"}, "續價不能小於0！", "DBEdit_nunit1");
        row("emptied next weight", {"DBEdit_ngram1="}, "續重不能小於0！", "DBEdit_ngram1");
        row("negative band start", {"DBEdit_wt_break1=-5"}, "起始重量不能小於0！", "DBEdit_wt_break1");
        row("band start over its limit", {"DBEdit_wt_break1=10000.01", "DBEdit_wt_break2=20000"},
            "起始重量不能大於10000！", "DBEdit_wt_break1");
        row("band end over its limit", {"DBEdit_wt_break2=100000.01"}, "終止重量不能大於100000！", "DBEdit_wt_break2");
        row("first weight over its limit", {"DBEdit_igram1=10001"}, "起重不能大於10000！", "DBEdit_igram1");
        row("next weight over its limit", {"DBEdit_ngram1=99999"}, "續重不能大於10000！", "DBEdit_ngram1");
        row("first price over its limit", {"DBEdit_iunit1=100000.01"}, "起價不能大於100000！", "DBEdit_iunit1");
        row("next price over its limit", {"DBEdit_nunit1=1000000"}, "續價不能大於100000！", "DBEdit_nunit1");
        row("band end at its start", {"DBEdit_wt_break1=40", "DBEdit_wt_break2=40"}, "終止重量必須大於起始重量！",
            "DBEdit_wt_break2");
        row("band end before its start", {"DBEdit_wt_break1=40", "DBEdit_wt_break2=30"}, "終止重量必須大於起始重量！",
            "DBEdit_wt_break2");
    }

    void refusals()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        auto form = open_form();
        QVERIFY(form);
        const QStringList table = whole_table(*db_);
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            fill(d, complete_row("SPX", "Z1", "AG1", "30", "35") + inputs);
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QCOMPARE(run.focus_after, focus);
        QVERIFY(run.open_after);
        QCOMPARE(whole_table(*db_), table);
    }

    // A comma, blank, letter or full-width digit typed into a number is
    // refused with a warning as it is typed; a third decimal is not taken;
    // a text pasted whole with any of them changes nothing.
    void bad_numbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma") << "DBEdit_igram1" << "1," << QStringList{"起重只能輸入數字！"} << "1";
        QTest::newRow("blank") << "DBEdit_iunit1" << "12 " << QStringList{"起價只能輸入數字！"} << "12";
        QTest::newRow("letter") << "DBEdit_wt_break2" << "5kg" << QStringList{"終止重量只能輸入數字！", "終止重量只能輸入數字！"}
                                << "5";
        QTest::newRow("full-width digit") << "DBEdit_nunit1" << "１" << QStringList{"續價只能輸入數字！"} << "";
        QTest::newRow("third decimal") << "DBEdit_ngram1" << "1.255" << QStringList{} << "1.25";
    }

    void bad_numbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        QFETCH(QString, shown);
        auto form = open_form();
        QVERIFY(form);
        const QStringList table = whole_table(*db_);
        QString text_after;
        QString pasted_after;
        const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
            // 類型 keeps the focus until it holds a type.
            fill(d, {"DBComboBox_type=SPX"});
            auto* edit = d->findChild<QLineEdit*>(field);
            QVERIFY(edit);
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            type_text(edit, typed);
            text_after = edit->text();
            // A paste of the same text, whole.
            QApplication::clipboard()->setText(QStringLiteral("7,5"));
            edit->selectAll();
            edit->paste();
            pasted_after = edit->text();
        });
        QCOMPARE(run.texts, texts);
        QCOMPARE(text_after, shown);
        QCOMPARE(pasted_after, shown);
        QCOMPARE(whole_table(*db_), table);
    }

    // A code with a quote, a percent sign and Chinese is stored as it is and
    // refused the second time; the look-up binds it.
    void hostile_code_is_stored_and_found()
    {
        auto form = open_form();
        QVERIFY(form);
        for (int round = 0; round < 2; ++round) {
            const EditorRun run = run_editor(*seam_, form.get(), "BitBtn_add", [&](QDialog* d) {
                fill(d, complete_row("SPX", "Z1", QStringLiteral("代'%1"), "50", "60"));
                click(d, "BitBtn_save");
            });
            QCOMPARE(run.texts, round == 0 ? QStringList() : QStringList{To_addcostdialog::text_exists});
        }
        QCOMPARE(rows_of_key(*db_, "SPX", "Z1", QStringLiteral("代'%1")),
                 QStringList{"NA0|SPX|Z1|代'%1|-|50.00|60.00|1.00|0.50|30.00|5.25|0.00|0.00"});
    }

    // 查詢 with all three edits empty finds the row whose type, area and
    // agent are empty; 類型 is upper-cased and trimmed on leaving; texts are
    // compared exactly (a quote, a percent sign, Chinese); no match keeps
    // the current row.
    void search_group()
    {
        auto form = open_form();
        QVERIFY(form);
        auto* type = control<QLineEdit>(form.get(), "Edit_type");
        auto* dest = control<QLineEdit>(form.get(), "Edit_dest");
        auto* hub = control<QLineEdit>(form.get(), "Edit_hub");
        auto* find = control<QPushButton>(form.get(), "BitBtn_find");
        seam_->clear();
        const auto current_key = [&] {
            return form->ADOQuery->field(QStringLiteral("type")).toString() + QLatin1Char('|')
                + form->ADOQuery->field(QStringLiteral("dest")).toString() + QLatin1Char('|')
                + form->ADOQuery->field(QStringLiteral("hub")).toString();
        };
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(current_key(), QStringLiteral("||"));

        type->setFocus();
        type_text(type, QStringLiteral("  dox "));
        QTest::keyClick(type, Qt::Key_Return);
        QCOMPARE(type->text(), QStringLiteral("DOX"));
        QCOMPARE(focus_name(), QStringLiteral("Edit_dest"));
        type_text(dest, QStringLiteral("Z9"));
        QTest::keyClick(dest, Qt::Key_Return);
        QCOMPARE(focus_name(), QStringLiteral("Edit_hub"));
        type_text(hub, QStringLiteral("代'%1"));
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(current_key(), QStringLiteral("DOX|Z9|代'%1"));

        // "%" matches only itself.
        hub->setText(QStringLiteral("代'%"));
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(current_key(), QStringLiteral("DOX|Z9|代'%1"));
        hub->setText(QStringLiteral("代'%1 "));
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(current_key(), QStringLiteral("DOX|Z9|代'%1"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // 刪除 after the question removes the current row from the table.
    void delete_removes_the_row()
    {
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(go_to(form.get(), "SPX", "Z2", "AG1"));
        const int before = form->ADOQuery->record_count();
        const QString id = form->ADOQuery->field(QStringLiteral("id")).toString();
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(form->ADOQuery->record_count(), before - 1);
        QCOMPARE(rows_of_sql(*db_, "SELECT count(*) FROM areacode a WHERE a.id = ?::integer", {id}), QStringList{"0"});
    }

    // A list that cannot be read: the table warning, and an empty list.
    void unreadable_list_warns()
    {
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE areacode RENAME TO areacode_away")));
        seam_->clear();
        std::unique_ptr<To_costForm> form(qobject_cast<To_costForm*>(form_registry::create(To_costForm::form_name)));
        QVERIFY(form);
        form->show();
        QTRY_COMPARE(seam_->texts(), QStringList{"打開數據表失敗！！！(areacode)"});
        QVERIFY(!form->ADOQuery->is_active());
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE areacode_away RENAME TO areacode")));
    }
};

QTEST_MAIN(tst_costfile)
#include "tst_costfile.moc"

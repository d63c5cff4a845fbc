// The destination file "目的地資料" against the test network: the server's
// destination procedure called as a station calls it (each answer, what it
// stores, hostile and over-long text, two workstations at once, deletes of
// destinations that stations, pricing zones or waybills still name), and the
// window after a real login: opened from its menu item, the editor adding
// and changing through the objectNames, its refusals, deleting, the offline
// reconnect question, and a saved destination reaching another
// workstation's cache and lookups at its next download.

#include "adddest_newdlg.h"
#include "d_insertdest.h"
#include "datagrid.h"
#include "edithelpers.h"
#include "dest_newfrm.h"
#include "formregistry.h"
#include "link_masterdata.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "pgcall.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

// Checks adds, changes and deletes of destinations by two routes and compares the dest table
// afterwards: direct calls of Tinsertdest over a logged-in ServerLink, and clicks in Tdest_newform
// and its editor. run_editor hands ScriptedSeam a dialog handler before it clicks the toolbar
// button, since the handler does the typing, saving and closing while that click is still being
// served. desk() keeps one database, and with it a login and list where wanted, for the rows of
// one test function, so those rows must touch different codes or leave the data as it was. Tests
// that need an untouched network build their own TestDatabase. Expected rows are texts joined by
// "|" in the order of dest_columns.
const QString dest_columns = QStringLiteral("d.ename, d.cname, d.chname, d.country, d.state, d.tel, d.zip, "
                                            "d.areacode, d.stat, d.zone, d.area");

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // One fixed connection name serves every call, so the connection has to be removed again
    // before the next call adds it.
    const QString name = QStringLiteral("tst_destinations.superuser");
    QStringList out;
    {
        // The inner block ends the lives of the connection handle and the query before
        // removeDatabase below; Qt warns that the connection is still in use when either outlives
        // it.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            // A failed statement leaves the query without rows, so the loop after it adds nothing
            // and the error text stands alone. A comparison then shows the error instead of an
            // empty result that could pass for "no such row".
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                // NULL is spelt out because toString() would turn it into the same empty text as a
                // stored empty string.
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

// The destination stored under the code (without regard to case).
QString stored_dest(const TestDatabase& db, const QString& code)
{
    // Both sides go through upper(), so "df" finds DF. No match gives an empty text, which is how
    // the tests express "not stored"; two codes differing only in case would come back as two
    // lines and fail the comparison.
    return rows_of_sql(db, QStringLiteral("SELECT ") + dest_columns + QStringLiteral(" FROM dest d WHERE upper(d.ename) = upper(?)"),
                       {code})
        .join(QLatin1Char('\n'));
}

QStringList all_dests(const TestDatabase& db)
{
    // The order is fixed because two snapshots of the table are compared as lists, and SQL
    // promises no row order without ORDER BY.
    return rows_of_sql(db, QStringLiteral("SELECT ") + dest_columns + QStringLiteral(" FROM dest d ORDER BY d.ename"));
}

// Rows that name destinations, beside those of the fixture network: DZ in
// a pricing zone (named in small letters), DW on a waybill, DF named by
// nothing.
bool add_named_dests(const TestDatabase& db)
{
    // The zone names 'dz' and the waybill 'dw' while the destinations are DZ and DW, so a delete
    // is refused for them only when the server compares codes without regard to case.
    return db.exec(QStringLiteral(
        "INSERT INTO dest (ename, cname, stat) VALUES ('DZ', '分區地', 'NA0'), ('DW', '運單地', 'NA0'), "
        "('DF', '空閒地', 'NA0');"
        "INSERT INTO area_dest (hub, area, ename, cname, operator) VALUES ('ZA', 'Q1', 'dz', '分區地', 'ADM');"
        "INSERT INTO manifest (jobno, dest, enaddr2) VALUES ('1234567890', 'dw', '運單地');"));
}

// A call of the destination procedure as a station makes it.
struct DestCall {
    // A call is an add unless told otherwise. Texts left unset are null strings and are expected
    // back as "<null>" in the stored row. The operation is not a field of Tinsertdest but is
    // handed to its save().
    int operation = DataClass::op_add;
    QString ename;
    QString cname;
    QString chname;
    QString stat;
    QString areacode;
    QString zone;
};


template <class W>
W* control(QWidget* d, const char* name)
{
    // findChild searches all levels below the widget and matches subclasses, so asking for QWidget
    // finds a line edit or a combo box alike, and W may also be a plain QObject such as QTimer. A
    // name that is not found is logged and gives nullptr.
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QString focus_name()
{
    // With no focused widget the name is empty, so a lost focus shows up as a failed comparison.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

bool activate(QWidget* window)
{
    // Qt reports a focus widget only within the active window, so the focus checks and the typed
    // keys depend on this succeeding. It gives false when the window does not become active in
    // time.
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Into the field as the user gets there, its text replaced by typing.
void type_into(QWidget* field, const QString& text)
{
    // The Tab reason makes the field see the same kind of focus event as when a user tabs into it.
    field->setFocus(Qt::TabFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(field);
    // A combo box is not a QLineEdit, so the first cast gives nullptr for it and the edit inside
    // the box is used instead.
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    // With everything selected, the first typed character replaces the old text. Typing an empty
    // text would send no key and leave the old text standing, hence the Backspace for that case.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        type_text(edit, text);
}

// What the user types into the editor; a field left as nullopt is not
// touched.
struct DestInput {
    // nullopt and an empty string differ: nullopt skips the field, an empty string clears it. The
    // change test sets only cname, zone and stat, so the other texts must survive from the loaded
    // row.
    std::optional<QString> ename, cname, chname, country, state, tel, zip, area, stat, zone, pricing_area;
};

// A full set of values the test network accepts, so a caller can spoil one of them and know which
// refusal to expect. The station is given as "na0" on purpose: the stored row must show "NA0".
DestInput complete_dest(const QString& code, const QString& name)
{
    DestInput in;
    in.ename = code;
    in.cname = name;
    in.chname = QStringLiteral("NEW PLACE");
    in.country = QStringLiteral("TAIWAN");
    in.state = QStringLiteral("臺灣");
    in.tel = QStringLiteral("02");
    in.zip = QStringLiteral("100");
    in.area = QStringLiteral("AR2");
    in.stat = QStringLiteral("na0");
    in.zone = QStringLiteral("Z1");
    in.pricing_area = QStringLiteral("A1");
    return in;
}

void fill(QWidget* d, const DestInput& in)
{
    // Fields are filled in the order they are listed here, each one losing the focus to the next,
    // and unset ones are passed over without being focused.
    const auto put = [d](const char* name, const std::optional<QString>& value) {
        if (value)
            type_into(control<QWidget>(d, name), *value);
    };
    put("Edit_ename", in.ename);
    put("Edit_cname", in.cname);
    put("Edit_chname", in.chname);
    put("Edit_country", in.country);
    put("Edit_state", in.state);
    put("Edit_tel", in.tel);
    put("Edit_zip", in.zip);
    // The two areas are easy to swap: `area` goes into ComboBox_area and is stored as areacode
    // (AR2, eighth in dest_columns), while `pricing_area` goes into Edit_area and is stored as
    // area (A1, the last one).
    put("ComboBox_area", in.area);
    put("DBLookup_stat", in.stat);
    put("Edit_zone", in.zone);
    put("Edit_area", in.pricing_area);
}

void click(QWidget* d, const char* button)
{
    // Events queued by the click are worked off before returning, so callers can look at the
    // outcome at once.
    QTest::mouseClick(control<QPushButton>(d, button), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// A toolbar button of the list.
QPushButton* tool(QWidget* form, const char* name)
{
    // Only a Panel5 directly under the form is accepted, so a panel of the same name nested deeper
    // is not taken by mistake. Without the panel the result is nullptr, as for an unknown button.
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Values come in the order of the record set, so comparing the result also checks the sorting of
// the list. A null record set gives an empty list.
QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; rows && i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// The list row of the code, as "|"-joined texts of the grid's fields.
QString list_row(const RecordSet* rows, const QString& code)
{
    // Unlike stored_dest, the code must match exactly, and NULL becomes an empty text: a row that
    // stored_dest gives as "USA|<null>|<null>" reads "USA||" here. A code that is not listed gives
    // an empty string.
    for (int i = 0; rows && i < rows->record_count(); ++i) {
        if (rows->value(i, QStringLiteral("ename")).toString() != code)
            continue;
        QStringList values;
        for (const char* f : {"ename", "cname", "chname", "country", "state", "tel", "zip", "areacode", "stat", "zone",
                              "area"})
            values << rows->value(i, QString::fromLatin1(f)).toString();
        return values.join(QLatin1Char('|'));
    }
    return QString();
}

bool select_row(RecordSet* rows, const QString& code)
{
    // The toolbar's change and delete work on the current row, so this has to come before either
    // click. It gives false when the code is not in the list, and the current row then stays where
    // it was.
    for (int i = 0; rows && i < rows->record_count(); ++i)
        if (rows->value(i, QStringLiteral("ename")).toString() == code)
            return rows->set_current(i);
    return false;
}

// The editor's state after a run.
struct EditorRun {
    // Stays false when the click opened no dialog, so the defaults below are not mistaken for
    // something the editor showed.
    bool shown = false;
    QString caption;
    QString focus_at_start;
    bool code_enabled = true;
    QStringList filled;  // the fields as the editor showed them
    QStringList areas;   // the 區域 box's items
    QList<int> limits;   // the widths of 目的代號, 中文目的地, 區域 and 所屬站點
    QStringList texts;   // messages, in order
    bool open_after_save = false;
    QString focus_after_save;
    QStringList after_save;  // code, name, area box, station after the save
    // The start value -1 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a run that
    // never got to the save can be told apart.
    int result = -1;
};

// The order matches dest_columns. run_editor picks by position: 0 is the code, 1 the name, 7 the
// area box and 8 the station, so a field inserted here shifts those numbers.
QStringList field_texts(QWidget* d)
{
    QStringList out;
    for (const char* name : {"Edit_ename", "Edit_cname", "Edit_chname", "Edit_country", "Edit_state", "Edit_tel",
                             "Edit_zip"})
        out << control<QLineEdit>(d, name)->text();
    out << control<QComboBox>(d, "ComboBox_area")->currentText() << control<QComboBox>(d, "DBLookup_stat")->currentText()
        << control<QLineEdit>(d, "Edit_zone")->text() << control<QLineEdit>(d, "Edit_area")->text();
    return out;
}

// Opens the editor with 新增 (or 修改), waits for it to get ready, types
// `input`, saves, and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, Tdest_newform* form, bool add, const DestInput& input,
                     const std::function<void(QDialog*)>& before_save = {})
{
    EditorRun run;
    // Drops what earlier steps left in the seam, so that the texts collected at the end belong to
    // this run alone. Answers for questions the save will raise must therefore be given later,
    // from before_save.
    seam.clear();
    // The handler is installed before the button is clicked because the dialog opens inside that
    // click. It may refer to the locals of this function since it runs before the click returns.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        // Prepared once its start timer has run (started when shown).
        QTest::qWaitFor([d] { return !control<QTimer>(d, "Timer1")->isActive(); }, 30000);
        // The opening state is read before anything is typed, as filling the fields changes their
        // texts and moves the focus.
        run.caption = d->windowTitle();
        run.focus_at_start = focus_name();
        run.code_enabled = control<QLineEdit>(d, "Edit_ename")->isEnabled();
        run.filled = field_texts(d);
        auto* areas = control<QComboBox>(d, "ComboBox_area");
        for (int i = 0; i < areas->count(); ++i)
            run.areas << areas->itemText(i);
        // The two boxes are measured through their inner edits, since that is where typed text is
        // limited.
        run.limits = {text_limit(control<QLineEdit>(d, "Edit_ename")), text_limit(control<QLineEdit>(d, "Edit_cname")),
                      text_limit(areas->lineEdit()), text_limit(control<QComboBox>(d, "DBLookup_stat")->lineEdit())};
        fill(d, input);
        // Runs after the fields are filled and before the save, which is the moment to let another
        // workstation interfere or to queue an answer.
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        // Whether the save closed the editor is recorded before the closing click below can hide
        // it.
        run.open_after_save = d->isVisible();
        run.focus_after_save = d->isVisible() ? focus_name() : QString();
        const QStringList now = field_texts(d);
        // Reading the controls works for a closed editor too: the dialog object still exists while
        // the handler runs. The positions are those of field_texts.
        run.after_save = {now.at(0), now.at(1), now.at(7), now.at(8)};
        // Taken before 取消 is pressed, so an Accepted here can only come from the save.
        run.result = d->result();
        // An editor still open after a refusal or an add has to be closed for the run to end; one
        // that closed itself is left alone so that its result stands.
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    // The whole handler above runs during this click, so `run` is complete when it returns.
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    run.texts = seam.texts();
    return run;
}

// A logged-in user of the test network, with the main window.
struct Session : ProgramSession {
    // Supplies the default user; the test of the second workstation passes CLK instead.
    bool start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who = {"ADM", "adm1"})
    {
        return ProgramSession::start(db, seam, who);
    }
};

std::unique_ptr<Tdest_newform> open_list()
{
    // The list is made by its form name and not through the main menu, so the caller owns a window
    // of its own and not a page of the MDI area. A login must exist first. The result is null when
    // the form is of another type or does not get onto the screen.
    std::unique_ptr<Tdest_newform> form(qobject_cast<Tdest_newform*>(form_registry::create(Tdest_newform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// The database, and the logged-in list window on it, that the rows of one
// test function share when they do not disturb each other.
struct Desk {
    // The order of these members matters, because they are destroyed from the last to the first:
    // the list window goes before the session it works with, the session before the seam it was
    // started with, and the database last.
    TestDatabase db;
    ScriptedSeam seam;
    Session session;
    std::unique_ptr<Tdest_newform> form;
    QString function;
};

}  // namespace

// Qt Test stores column values in QVariant, so the two structs need this before addColumn and
// QFETCH can carry them. It has to stand outside the unnamed namespace, since the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(DestCall)
Q_DECLARE_METATYPE(DestInput)

class tst_destinations : public QObject {
    Q_OBJECT

    std::unique_ptr<Desk> desk_;

    // The desk of the current test function, made at its first row: the
    // fixture rows of add_named_dests, and with `window` a login of ADM and
    // the list. nullptr when it cannot be made.
    Desk* desk(bool window)
    {
        // The function name is the key: rows of the same data function get the existing desk with
        // everything earlier rows did to it.
        const QString function = QString::fromLatin1(QTest::currentTestFunction());
        if (desk_ && desk_->function == function)
            return desk_.get();
        // The old desk goes first, while the login values it was started with still stand; only
        // then are those values reset for the new login.
        desk_.reset();
        reset_login_state();
        // Built aside and moved into desk_ only when complete, so a failure halfway leaves no desk
        // and the next row starts over.
        auto made = std::make_unique<Desk>();
        made->function = function;
        if (!made->db.ok() || !add_named_dests(made->db))
            return nullptr;
        if (window) {
            if (!made->session.start(made->db, made->seam))
                return nullptr;
            made->form = open_list();
            if (!made->form)
                return nullptr;
        }
        desk_ = std::move(made);
        return desk_.get();
    }

private slots:
    void initTestCase()
    {
        // When a check fails here, Qt Test runs none of the test functions, and the text gives the
        // reason the server cannot be used.
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init()
    {
        // init runs before each row, not once per function. The desk survives between rows of one
        // function; for another function both the desk and the login values are cleared, so tests
        // that log in by themselves start from nothing.
        if (!desk_ || desk_->function != QString::fromLatin1(QTest::currentTestFunction())) {
            desk_.reset();
            reset_login_state();
        }
    }

    void cleanupTestCase() { desk_.reset(); }

    // --- The procedure ------------------------------------------------------------

    void procedure_answers_data()
    {
        QTest::addColumn<DestCall>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");  // the row under the code afterwards; "" none
        // Station and area default to null, so a row that leaves them out tests only the code and
        // the name.
        const auto add = [](const QString& code, const QString& name, const QString& stat = {},
                            const QString& area = {}) {
            DestCall c;
            c.ename = code;
            c.cname = name;
            c.stat = stat;
            c.areacode = area;
            return c;
        };
        const auto op = [](int operation, const QString& code, const QString& name = {}) {
            DestCall c;
            c.operation = operation;
            c.ename = code;
            c.cname = name;
            return c;
        };
        // The blanks around code, name, English name and area have to go, "na0" and "ar1" come
        // back as NA0 and AR1, and the fields not sent are stored as NULL.
        DestCall full = add(QStringLiteral("  N1 "), QStringLiteral(" 新地 "), QStringLiteral("na0"),
                            QStringLiteral(" ar1"));
        full.chname = QStringLiteral(" New Place ");
        full.zone = QStringLiteral("Z9");
        QTest::newRow("add: trimmed, station and area spelt as stored")
            << full << 0 << "N1|新地|New Place|<null>|<null>|<null>|<null>|AR1|NA0|Z9|<null>";
        // The English name is also too long: its first 30 characters end at "DROP TABLE d", which
        // is what must be stored. That the text is there at all shows it was taken as a value and
        // not run as SQL.
        DestCall hostile = add(QStringLiteral("甲Q'%_\\"), QStringLiteral("名'稱%_\\甲"));
        hostile.chname = QStringLiteral("O'Brien 100% a_b; DROP TABLE dest;--");
        QTest::newRow("add: Chinese, quotes, %, _ and backslashes as typed")
            << hostile << 0
            << "甲Q'%_\\|名'稱%_\\甲|O'Brien 100% a_b; DROP TABLE d|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>";
        // 25 letters A to Y are cut to the 20 up to T, and 35 Chinese characters to 30. The width
        // counts characters, not bytes.
        QTest::newRow("add: over-long texts cut to the columns")
            << add(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QString(35, QChar(0x5730))) << 0
            << "ABCDEFGHIJKLMNOPQRST|" + QString(30, QChar(0x5730)) + "|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>";
        // The name is a new one, so the code alone can cause answer 1; the stored D1 must keep its
        // old values.
        QTest::newRow("code taken") << add(QStringLiteral("D1"), QStringLiteral("新地")) << 1
                                    << "D1|甲地|PLACE ONE|TAIWAN|<null>|<null>|<null>|AR1|NA0|Z1|A1";
        QTest::newRow("code taken, small letters and blanks") << add(QStringLiteral(" d1 "), QStringLiteral("新地")) << 1
                                                              << "D1|甲地|PLACE ONE|TAIWAN|<null>|<null>|<null>|AR1|NA0|Z1|A1";
        // 乙地 is the name of D2. The code N2 is free, so only the name clashes and nothing may be
        // stored under N2.
        QTest::newRow("name taken") << add(QStringLiteral("N2"), QStringLiteral("乙地")) << 2 << "";
        QTest::newRow("no such station") << add(QStringLiteral("N3"), QStringLiteral("無站地"), QStringLiteral("NOPE")) << 3
                                         << "";
        // The station is left null, so the answer can only be about the area.
        QTest::newRow("no such area") << add(QStringLiteral("N4"), QStringLiteral("無區地"), {}, QStringLiteral("NOPE")) << 8
                                      << "";
        // "d3" finds D3 and the row keeps its capital letter. A change writes the whole row: D3
        // had an English name, a country, a zone and a pricing area, and as the call leaves them
        // unset they end up NULL instead of keeping their old values.
        DestCall change = op(DataClass::op_change, QStringLiteral("d3"), QStringLiteral("丙地新"));
        change.stat = QStringLiteral("nb0");
        change.areacode = QStringLiteral("AR2");
        QTest::newRow("change: the stored code kept")
            << change << 0 << "D3|丙地新|<null>|<null>|<null>|<null>|<null>|AR2|NB0|<null>|<null>";
        // 甲地 belongs to D1, so the change is refused with the same answer as an add and D2 keeps
        // its name.
        QTest::newRow("change to another's name") << op(DataClass::op_change, QStringLiteral("D2"), QStringLiteral("甲地"))
                                                  << 2 << "D2|乙地|PLACE TWO|TAIWAN|<null>|<null>|<null>|AR1|NA2|Z1|A1";
        QTest::newRow("change of one that is gone") << op(DataClass::op_change, QStringLiteral("GONE"), QStringLiteral("無"))
                                                    << 5 << "";
        // Each thing that still names a destination has its own answer: 4 for stations, 6 for a
        // pricing zone, 7 for waybills, and 5 when the destination itself is gone. A refused
        // delete must leave the row, so `stored` is empty only for DF and GONE.
        QTest::newRow("delete one nothing names") << op(DataClass::op_delete, QStringLiteral("df")) << 0 << "";
        QTest::newRow("delete where stations stand") << op(DataClass::op_delete, QStringLiteral("D1")) << 4
                                                     << "D1|甲地|PLACE ONE|TAIWAN|<null>|<null>|<null>|AR1|NA0|Z1|A1";
        QTest::newRow("delete one in a pricing zone")
            << op(DataClass::op_delete, QStringLiteral("DZ")) << 6
            << "DZ|分區地|<null>|<null>|<null>|<null>|<null>|<null>|NA0|<null>|<null>";
        QTest::newRow("delete one waybills name")
            << op(DataClass::op_delete, QStringLiteral("DW")) << 7
            << "DW|運單地|<null>|<null>|<null>|<null>|<null>|<null>|NA0|<null>|<null>";
        QTest::newRow("delete one that is gone") << op(DataClass::op_delete, QStringLiteral("GONE")) << 5 << "";
    }

    void procedure_answers()
    {
        QFETCH(DestCall, call);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        // The rows touch different destinations, so they share a database.
        Desk* shared = desk(false);
        // A failed check leaves the function at once, so the pointer is not used when the desk
        // could not be made.
        QVERIFY(shared);
        const TestDatabase& db = shared->db;
        // Taken per row and not once, because earlier rows have already added, changed or deleted
        // destinations in the shared database.
        const QStringList before = all_dests(db);
        ServerLink link(QStringLiteral("test.destinations"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        Tinsertdest save;
        // The procedure is prepared on the link before the fields are set and save() is called.
        // Success is the text "1", here as well as from save().
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.ename = call.ename;
        save.cname = call.cname;
        save.chname = call.chname;
        save.stat = call.stat;
        save.areacode = call.areacode;
        save.zone = call.zone;
        save.operator_ = QStringLiteral("ADM");
        save.loc_code = QStringLiteral("NA2");
        const QString result = save.save(call.operation, nullptr);
        QCOMPARE(save.last_return_value(), answer);
        // The two results run opposite ways: save() gives "1" exactly when the procedure's own
        // return value is 0.
        QCOMPARE(result == QLatin1String("1"), answer == 0);
        // The row is looked up under the code as it should be stored: trimmed and cut to 20
        // characters. With the 25 letters as typed, the shortened row would not be found.
        const QString key = call.ename.trimmed().left(20);
        QCOMPARE(stored_dest(db, key), stored);
        // After a refusal the whole table is compared, so a write to some other destination would
        // be noticed too.
        if (answer != 0)
            QCOMPARE(all_dests(db), before);
    }

    // Stations write dest only through the procedure.
    void stations_cannot_write_dest_directly_data()
    {
        // The statements name existing columns, and the insert uses a free code, so the missing
        // permission is what should stop them.
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO dest (ename, cname) VALUES ('X1', 'x')";
        QTest::newRow("update") << "UPDATE dest SET cname = 'x' WHERE ename = 'D1'";
        QTest::newRow("delete") << "DELETE FROM dest WHERE ename = 'D3'";
    }

    void stations_cannot_write_dest_directly()
    {
        QFETCH(QString, sql);
        Desk* shared = desk(false);
        QVERIFY(shared);
        const TestDatabase& db = shared->db;
        const QStringList before = all_dests(db);
        ServerLink link(QStringLiteral("test.destinations.direct"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        DbError error;
        const QSqlDatabase c = link.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QVERIFY(!pgcall::exec(c, sql, {}, nullptr, &error));
        // 42501 is PostgreSQL's code for insufficient privilege. Checking it keeps a syntax error
        // or a broken constraint from passing as the expected refusal.
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(all_dests(db), before);
    }

    // Two workstations at once: the second waits for the first and gets the
    // duplicate answer; a station saved while a destination is deleted is
    // seen by the delete. Nothing is overwritten, nothing left orphaned.
    void two_workstations_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<DestCall>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        // "race" against the rival's RACE, with different names: only the comparison of codes
        // without regard to case can give answer 1.
        DestCall same_code;
        same_code.ename = QStringLiteral("race");
        same_code.cname = QStringLiteral("我方地");
        QTest::newRow("same code") << "INSERT INTO dest (ename, cname) VALUES ('RACE', '對手地')" << same_code << 1
                                   << QStringList{"DF|空閒地", "RACE|對手地"};
        // The codes R1 and R2 differ, so this one can only be stopped by the name. The rival's R1
        // stays and R2 is not added.
        DestCall same_name;
        same_name.ename = QStringLiteral("R2");
        same_name.cname = QStringLiteral("同名地");
        QTest::newRow("same name") << "INSERT INTO dest (ename, cname) VALUES ('R1', '同名地')" << same_name << 2
                                   << QStringList{"DF|空閒地", "R1|同名地"};
        // Nothing names DF when the delete starts; the station or zone that does comes from the
        // rival's transaction. The delete has to see it and answer 4 or 6, leaving DF in place.
        DestCall remove;
        remove.operation = DataClass::op_delete;
        remove.ename = QStringLiteral("DF");
        QTest::newRow("station saved during a delete")
            << "INSERT INTO stat (stano, station, balance, stattype, dest) VALUES ('NA9', '新站', 'na', '0', 'df')"
            << remove << 4 << QStringList{"DF|空閒地"};
        QTest::newRow("zone saved during a delete")
            << "INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q2', 'DF', '空閒地')" << remove << 6
            << QStringList{"DF|空閒地"};
    }

    void two_workstations_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(DestCall, call);
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        // Each row gets a database of its own because the rival's rows stay behind: a station left
        // on DF by one row would spoil the zone row, which needs DF named by nothing else.
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_named_dests(db));
        ServerLink link(QStringLiteral("test.destinations.race"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        Tinsertdest save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.ename = call.ename;
        save.cname = call.cname;
        save.operator_ = QStringLiteral("ADM");
        RivalTransaction other(db, rival);
        // The rival has to hold its change before our call is made; otherwise our call could come
        // first and succeed.
        QVERIFY(other.wait_started());
        save.save(call.operation, nullptr);
        other.join();
        // Shows that the call really waited for the rival. Without it the right answer could also
        // come from a rival that had finished before the call began.
        QVERIFY(other.waited_on());
        QCOMPARE(save.last_return_value(), answer);
        // The upper() condition also catches a row stored as "race", which the list of exact codes
        // would miss. DF appears in each expected list because add_named_dests puts it there.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT d.ename, d.cname FROM dest d WHERE d.ename IN ('RACE', 'R1', "
                                                "'R2', 'DF') OR upper(d.ename) = 'RACE' ORDER BY d.ename")),
                 after);
    }

    // --- The window -----------------------------------------------------------------

    // 目的地資料 opens the list from the menu: its columns, search fields,
    // toolbar and count.
    void list_opens_from_the_menu()
    {
        // A database without the rows of add_named_dests, so the list must show exactly D1, D2 and
        // D3 and the count 3.
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N14")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N14")));
        w->menu->item(QStringLiteral("N14"))->trigger();
        // The window may appear only after events have been handled, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tdest_newform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("dest_newform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("目的地資料"));
        QTRY_COMPARE(column(form->ADOQuery, QStringLiteral("ename")), (QStringList{"D1", "D2", "D3"}));
        QCOMPARE(control<QLabel>(form, "Label_count")->text(), QStringLiteral("3"));
        QVERIFY(control<QLabel>(form, "Label106")->isVisibleTo(form));
        QCOMPARE(seam.texts(), QStringList());

        auto* grid = control<DataGrid>(form, "DBEh");
        QStringList shown;
        // Hidden columns are left out; field and title are compared together, so a title over the
        // wrong column fails as well.
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(shown, (QStringList{"ENAME=目的代號", "CNAME=中文目的地", "CHNAME=英文目的地", "COUNTRY=國家", "STATE=州/省",
                                     "TEL=區號", "ZIP=郵編", "areacode=區域", "STAT=所屬站點", "ZONE=站點批價區域",
                                     "AREA=外務批價區域"}));
        QStringList radios;
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"目的代號", "中文目的地", "英文目的地", "國家", "州 / 省", "區號", "郵編"}));
        QCOMPARE(form->search_fields, (QStringList{"ename", "cname", "chname", "country", "state", "tel", "zip"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_select", "BitBtn_refresh",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_print", "BitBtn_save"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_select", "BitBtn_refresh",
                                       "BitBtn_excel", "BitBtn_close"}));

        // Each radio button searches its own column.
        const QList<QRadioButton*> choices = form->radios();
        // Each pair is a position among the radio buttons and a text to look for. The texts are
        // partial or in small letters: "place th" in the English name must land on D3, PLACE
        // THREE, and "usa" in the country on the same row.
        const QList<std::pair<int, QString>> searches{{1, QStringLiteral("乙")}, {2, QStringLiteral("place th")},
                                                      {3, QStringLiteral("usa")}, {0, QStringLiteral("d2")}};
        const QStringList found{"D2", "D3", "D3", "D2"};
        for (int i = 0; i < searches.size(); ++i) {
            choices.at(searches.at(i).first)->click();
            auto* box = control<QComboBox>(form, "ComboBox_search");
            box->setFocus(Qt::TabFocusReason);
            box->lineEdit()->setText(searches.at(i).second);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            // The search moves the current row of the list, so the code is read from the record
            // set's current row.
            QCOMPARE(form->ADOQuery->field(QStringLiteral("ename")).toString(), found.at(i));
        }
    }

    // An added destination is stored as typed (trimmed, the station in its
    // stored spelling), shows in the list, and the editor stays open for the
    // next one with only 區域 kept; Enter walks the fields to 保存.
    void add_in_the_editor()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        auto form = open_list();
        QVERIFY(form);
        // The blanks around N1 must not be stored, while the quote, % and _ in the name must come
        // back as typed.
        DestInput in = complete_dest(QStringLiteral(" N1 "), QStringLiteral("新'地%_"));
        QStringList walked;
        const EditorRun run = run_editor(seam, form.get(), true, in, [&](QDialog* d) {
            control<QWidget>(d, "Edit_ename")->setFocus(Qt::TabFocusReason);
            // There are eleven fields from the code to the pricing area, so eleven presses of
            // Enter end on BitBtn_save. Each press goes to the widget that has the focus by then,
            // and the texts already filled in stay as they are.
            for (int i = 0; i < 11; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                walked << focus_name();
            }
        });
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("新增目的地資料"));
        QCOMPARE(run.focus_at_start, QStringLiteral("Edit_ename"));
        QCOMPARE(run.areas, (QStringList{"AR1", "AR2"}));
        // Typed text is held to the columns' widths.
        QCOMPARE(run.limits, (QList<int>{20, 30, 20, 20}));
        QCOMPARE(walked, (QStringList{"Edit_cname", "Edit_chname", "Edit_country", "Edit_state", "Edit_tel", "Edit_zip",
                                      "ComboBox_area", "DBLookup_stat", "Edit_zone", "Edit_area", "BitBtn_save"}));
        QCOMPARE(run.texts, QStringList());
        QVERIFY(run.open_after_save);
        QCOMPARE(run.focus_after_save, QStringLiteral("Edit_ename"));
        // Code, name and station are empty for the next destination, while the area still shows
        // AR2.
        QCOMPARE(run.after_save, (QStringList{"", "", "AR2", ""}));
        // One text serves for both the table and the list because complete_dest fills every field;
        // with NULLs the two would be spelt differently.
        const QString row = "N1|新'地%_|NEW PLACE|TAIWAN|臺灣|02|100|AR2|NA0|Z1|A1";
        QCOMPARE(stored_dest(db, QStringLiteral("N1")), row);
        QCOMPARE(list_row(form->ADOQuery, QStringLiteral("N1")), row);
        QCOMPARE(control<QLabel>(form.get(), "Label_count")->text(), QStringLiteral("4"));
    }

    // Each refusal names the field, keeps the editor open with the focus in
    // it, and stores and lists nothing.
    void editor_refusals_data()
    {
        QTest::addColumn<DestInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // A null string still counts as a value here: the code field is visited and cleared, not
        // skipped.
        DestInput no_code = complete_dest(QString(), QStringLiteral("新地"));
        QTest::newRow("no code") << no_code << Tadddest_newdialog::text_no_code << "Edit_ename";
        QTest::newRow("blank code") << complete_dest(QStringLiteral("   "), QStringLiteral("新地"))
                                    << Tadddest_newdialog::text_no_code << "Edit_ename";
        QTest::newRow("no name") << complete_dest(QStringLiteral("N1"), QStringLiteral(" ")) << Tadddest_newdialog::text_no_name
                                 << "Edit_cname";
        // From this row on the texts are those of Tinsertdest, for the cases the procedure answers
        // with 1, 2 and 3; the rows before it are refused with the editor's own texts.
        QTest::newRow("code taken") << complete_dest(QStringLiteral("d1"), QStringLiteral("新地"))
                                    << Tinsertdest::text_code_taken << "Edit_ename";
        QTest::newRow("name taken") << complete_dest(QStringLiteral("N1"), QStringLiteral("乙地"))
                                    << Tinsertdest::text_name_taken << "Edit_cname";
        DestInput no_station = complete_dest(QStringLiteral("N1"), QStringLiteral("新地"));
        no_station.stat = QStringLiteral("NOPE");
        QTest::newRow("no such station") << no_station << Tinsertdest::text_no_station << "DBLookup_stat";
    }

    void editor_refusals()
    {
        QFETCH(DestInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        // Refusals change nothing: the rows share one login and list.
        Desk* shared = desk(true);
        QVERIFY(shared);
        const QStringList before = all_dests(shared->db);
        // The list is compared apart from the table, since a refused row could wrongly show up in
        // the window even when nothing was stored.
        const QStringList listed = column(shared->form->ADOQuery, QStringLiteral("ename"));
        const EditorRun run = run_editor(shared->seam, shared->form.get(), true, input);
        QCOMPARE(run.texts, QStringList{text});
        QVERIFY(run.open_after_save);
        QCOMPARE(run.focus_after_save, focus);
        QCOMPARE(all_dests(shared->db), before);
        QCOMPARE(column(shared->form->ADOQuery, QStringLiteral("ename")), listed);
    }

    // 修改 fills the editor from the current row with the code locked; a
    // saved change closes it and shows in the list. A destination deleted
    // meanwhile by another workstation is not written back.
    void change_in_the_editor_data()
    {
        QTest::addColumn<bool>("deleted_meanwhile");
        QTest::newRow("saved") << false;
        QTest::newRow("deleted meanwhile") << true;
    }

    void change_in_the_editor()
    {
        QFETCH(bool, deleted_meanwhile);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(select_row(form->ADOQuery, QStringLiteral("D3")));
        // The code stays unset because its field is locked when changing. "nb2" must be stored as
        // NB2.
        DestInput in;
        in.cname = QStringLiteral("丙地改");
        in.zone = QStringLiteral("Z7");
        in.stat = QStringLiteral("nb2");
        // The delete happens after the editor has loaded and been filled, so the editor has no
        // sign of it before 保存 is pressed.
        const EditorRun run = run_editor(seam, form.get(), false, in, [&](QDialog*) {
            if (deleted_meanwhile)
                QVERIFY(db.exec(QStringLiteral("DELETE FROM dest WHERE ename = 'D3'")));
        });
        QCOMPARE(run.caption, QStringLiteral("修改目的地資料"));
        QVERIFY(!run.code_enabled);
        QCOMPARE(run.focus_at_start, QStringLiteral("Edit_cname"));
        // State, phone code and postcode are NULL in the table and appear as empty fields.
        QCOMPARE(run.filled, (QStringList{"D3", "丙地", "PLACE THREE", "USA", "", "", "", "AR2", "NB0", "Z2", "A2"}));
        if (deleted_meanwhile) {
            // An update of a missing row must not turn into an add: the editor says so and stays
            // open, nothing is stored under D3, and the list goes on showing the old values, not
            // the typed ones.
            QCOMPARE(run.texts, QStringList{Tadddest_newdialog::text_gone});
            QVERIFY(run.open_after_save);
            QCOMPARE(stored_dest(db, QStringLiteral("D3")), QString());
            QCOMPARE(list_row(form->ADOQuery, QStringLiteral("D3")), QStringLiteral("D3|丙地|PLACE THREE|USA||||AR2|NB0|Z2|A2"));
            return;
        }
        QCOMPARE(run.texts, QStringList());
        QVERIFY(!run.open_after_save);
        QCOMPARE(run.result, int(QDialog::Accepted));
        // The fields left untouched in the editor were sent back with the change, so the English
        // name, the country and A2 survive, and the empty ones are stored as NULL, not as empty
        // texts.
        QCOMPARE(stored_dest(db, QStringLiteral("D3")), QStringLiteral("D3|丙地改|PLACE THREE|USA|<null>|<null>|<null>|AR2|NB2|Z7|A2"));
        QCOMPARE(list_row(form->ADOQuery, QStringLiteral("D3")), QStringLiteral("D3|丙地改|PLACE THREE|USA||||AR2|NB2|Z7|A2"));
    }

    // 刪除 asks first; the server's refusal is shown and the row stays; a
    // destination gone already leaves the list quietly.
    void delete_from_the_list_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer");  // seam::Button
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("row_kept");
        const QString question = Tdest_newform::text_delete_question;
        // This row and the next both use DF in the same database. Answering No must leave it
        // there, as the next row deletes it.
        QTest::newRow("No") << "DF" << int(seam::No) << QStringList{question} << true;
        QTest::newRow("named by nothing") << "DF" << int(seam::Yes) << QStringList{question} << false;
        QTest::newRow("stations stand there") << "D1" << int(seam::Yes)
                                              << QStringList{question, Tinsertdest::text_station_stands_there} << true;
        QTest::newRow("in a pricing zone") << "DZ" << int(seam::Yes) << QStringList{question, Tinsertdest::text_in_zone}
                                           << true;
        QTest::newRow("on waybills") << "DW" << int(seam::Yes) << QStringList{question, Tinsertdest::text_has_waybills}
                                     << true;
        // DG is not among the fixture rows; the test makes it and takes it away again. The only
        // text expected is the question, since there is nothing to tell the user about a
        // destination that is already gone.
        QTest::newRow("gone meanwhile") << "DG" << int(seam::Yes) << QStringList{question} << false;
    }

    void delete_from_the_list()
    {
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, row_kept);
        // Each row deletes another destination: the rows share one login.
        Desk* shared = desk(true);
        QVERIFY(shared);
        const TestDatabase& db = shared->db;
        ScriptedSeam& seam = shared->seam;
        Tdest_newform* form = shared->form.get();
        if (code == QLatin1String("DG")) {
            // Listed, then deleted by another workstation.
            QVERIFY(db.exec(QStringLiteral("INSERT INTO dest (ename, cname) VALUES ('DG', '將刪地')")));
            // The refresh brings DG into the list; the delete after it goes past the window, so
            // the list now shows a row the table no longer has.
            QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
            QVERIFY(db.exec(QStringLiteral("DELETE FROM dest WHERE ename = 'DG'")));
        }
        // Taken after DG has come and gone, so that the comparison covers only what the button
        // does.
        const QStringList before = all_dests(db);
        QVERIFY(select_row(form->ADOQuery, code));
        seam.clear();
        // The answer must be waiting before the click, because the question is asked while the
        // click is being served.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        // The question is the first message, before any refusal. With No as the default button a
        // plain Enter does not delete.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("ename")).contains(code), row_kept);
        if (row_kept)
            QCOMPARE(all_dests(db), before);
        else
            QCOMPARE(stored_dest(db, code), QString());
        // The count must follow the list whether the row was removed or kept.
        QCOMPARE(control<QLabel>(form, "Label_count")->text(), QString::number(form->ADOQuery->record_count()));
    }

    // Offline, 刪除 and 保存 only ask whether to reconnect.
    void offline_asks_to_reconnect()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_named_dests(db));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_dests(db);
        // Only the program's own notion of the connection is switched off, after the list has been
        // filled; the database can still be reached. An unchanged table therefore shows that both
        // buttons stopped at the question.
        LinkState::instance().set_online(false);
        const QString question = QStringLiteral("服務器已中斷連接，是否重新連接？");
        QVERIFY(select_row(form->ADOQuery, QStringLiteral("DF")));
        seam.clear();
        seam.answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{question});
        // The answer for the save is given inside before_save because run_editor clears the seam
        // when it starts.
        const EditorRun run = run_editor(seam, form.get(), true, complete_dest(QStringLiteral("N1"), QStringLiteral("新地")),
                                         [&](QDialog*) { seam.answer(seam::No); });
        QCOMPARE(run.texts, QStringList{question});
        QVERIFY(run.open_after_save);
        QCOMPARE(all_dests(db), before);
        QVERIFY(column(form->ADOQuery, QStringLiteral("ename")).contains(QStringLiteral("DF")));
        // LinkState is one object for the whole process, so it is set back for whatever runs next.
        LinkState::instance().set_online(true);
    }

    // A destination saved at one workstation reaches another's cache at its
    // next download, and its lookups show it; the saving workstation's own
    // cache has it only after a download too.
    void saved_destination_reaches_every_workstation()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        {
            // The block ends the first login, with its window, before the second one starts in the
            // same process; the database outside it keeps the saved destination.
            ScriptedSeam seam;
            Session s;
            QVERIFY(s.start(db, seam));
            auto form = open_list();
            QVERIFY(form);
            const EditorRun run =
                run_editor(seam, form.get(), true, complete_dest(QStringLiteral("nw1"), QStringLiteral("新地點")));
            QCOMPARE(run.texts, QStringList());
            RecordSet* source = nullptr;
            Tlink_masterdata binder;
            QString name;
            binder.lookup_name(QStringLiteral("NW1"), name, false, QStringLiteral("station"), QStringLiteral("stano"), 5,
                               source);
            // The same lookup finds the name after the second login, so the empty result here
            // shows that saving did not touch this workstation's cache.
            QCOMPARE(name, QString());
        }
        reset_login_state();
        ScriptedSeam seam;
        Session other;
        QVERIFY(other.start(db, seam, {"CLK", "clk1"}));
        RecordSet* source = nullptr;
        Tlink_masterdata binder;
        QString name;
        // The code was saved as "nw1"; blanks and capital letters in the typed text must not keep
        // it from being found.
        binder.lookup_name(QStringLiteral(" NW1 "), name, false, QStringLiteral("station"), QStringLiteral("stano"), 5,
                           source);
        QCOMPARE(name, QStringLiteral("新地點"));
        QString zone;
        // Asks for another column of the same destination: Z1 is the zone complete_dest typed, so
        // more than the name has arrived with the download.
        binder.lookup_name(QStringLiteral("nw1"), zone, true, QStringLiteral("zone"), QStringLiteral("ename"), 5, source);
        QCOMPARE(zone, QStringLiteral("Z1"));

        // The code/name lookup of destinations lists it and hands it over.
        seam.on_dialog([](QDialog* d) {
            auto* lookup = static_cast<Tsearch_basicdialog*>(d);
            auto* grid = control<DataGrid>(d, "DBEh");
            // The lookup window lists the destination codes under the field name stano. Here the
            // code is searched exactly as stored, in small letters.
            const QStringList codes = column(lookup->list(), QStringLiteral("stano"));
            const int row = int(codes.indexOf(QStringLiteral("nw1")));
            // Without the row nothing is clicked, and the checks after pick_code_name report the
            // missing choice.
            if (row < 0)
                return d->result();
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            // A single click first makes the row current, then the double click takes it. The
            // position in the record set is used as the row number of the grid.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            return d->result();
        });
        QString code, chosen;
        QVERIFY(pick_code_name(code, chosen, 5));
        QCOMPARE(code, QStringLiteral("nw1"));
        QCOMPARE(chosen, QStringLiteral("新地點"));
    }
};

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(tst_destinations)
#include "tst_destinations.moc"

// The consignee book "收件人資料" and the consignee picker against the test
// network, after a real login: the book's searches (the own station's rows
// for a clerk, every text bound), adding through the server's procedure
// (its refusals, two workstations adding the same receiver, a customer
// deleted meanwhile), changing and deleting through the list (refused when
// another workstation overtook the row), hostile and over-long text, and
// the picker delivering a row into small caller windows by caller code.

#include "d_insertcosin.h"
#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "pgcall.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "startup.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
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
#include <thread>

namespace {

const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嘛！！！");
const QString text_stale = QStringLiteral("記錄已被其他用戶修改或刪除");
const QString text_exists = QStringLiteral("收件電話和收件人已存在，請重新修改收件人或電話！！！");
const QString text_no_such_customer = QStringLiteral("客戶代號不存在，請重新數據客戶代號！！！");

// Besides the fixture's U1 and U2 of CA1 at NA0: a receiver of CA1 kept at
// NB0 with text a pasted query would misread, and two of CB1 at NB0, one
// sharing U1's phone and (in another case) its short name.
const char more_consignees[] = R"SQL(
INSERT INTO consin (id, unifyno, consin, consinee, tel, cnaddr, enconsin1, enconsin2, enaddr1, enaddr2, enaddr3,
                    city, state, country, zip, update_date, update_name, last_date, last_num) VALUES
    ('CA1', 'U3', '甲50%_折扣行', 'O''Neil 陳', '02-3333-0003', '臺北市\收路3號', 'A50 CO', NULL, NULL, 'NB0',
     'NO. 3 SHOU RD', '臺北市', '臺灣', 'TAIWAN', '100', '2024-01-02 03:04:05.678', 'NBU', NULL, 0),
    ('CB1', 'u1', '乙收件公司', '王大明', '02-3333-0001', '高雄市乙路1號', 'B CO', ' LTD', 'LINE ONE', 'NB0',
     'LINE THREE', 'KAOHSIUNG', 'KS', 'TAIWAN', '800', '2024-02-03 04:05:06', 'NBU', '2024-03-01 10:00:00', 4),
    ('CB1', 'B2', '乙收件公司二', '李小華', '07-5555-0002', '高雄市乙路2號', 'B2 CO', NULL, NULL, 'NB0',
     NULL, 'KAOHSIUNG', NULL, 'USA', NULL, NULL, NULL, NULL, 0);
)SQL";

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql)
{
    const QString name = QStringLiteral("tst_consignees.superuser");
    QStringList out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            if (!q.exec(sql))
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

// The whole book, a row a line, in the order of its running number.
QStringList book(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT c::text FROM consin c ORDER BY c.no"));
}

// A receiver as the add dialog stores it, by its customer's code and phone.
QString stored(const TestDatabase& db, const QString& where)
{
    return rows_of_sql(db, QStringLiteral("SELECT c.id, c.unifyno, c.consin, c.consinee, c.tel, c.cnaddr, "
                                          "c.enconsin1, c.enaddr3, c.city, c.state, c.enaddr2, c.update_name, "
                                          "c.last_num FROM consin c WHERE ")
                               + where + QStringLiteral(" ORDER BY c.no"))
        .join(QLatin1Char('\n'));
}

bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QString focus_name()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

template <class W>
W* control(QWidget* d, const QString& name)
{
    W* w = d->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// A toolbar button of the book (its dialogs have buttons of the same names).
QPushButton* tool(QWidget* form, const char* name)
{
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

void click(QWidget* d, const char* button)
{
    auto* b = control<QPushButton>(d, QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Into the box as the user gets there, its text replaced by typing.
void type_into(QLineEdit* box, const QString& text)
{
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        type_text(box, text);
}

QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; rows && rows->is_active() && i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

using Typed = QList<std::pair<QString, QString>>;  // box objectName, text

// The clerks keep the consignee book (收件人資料, N105) here: the server
// checks the menu right of the login session's user.
bool clerks_keep_the_book(const TestDatabase& db)
{
    return db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '105'"));
}

// A program logged in at a station of the test network.
struct Session : ProgramSession {
    const TestDatabase& db;
    explicit Session(const TestDatabase& database) : db(database) {}
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false)
    {
        Options options;
        options.with_window = with_window;
        return clerks_keep_the_book(db) && ProgramSession::start(db, seam, who, options);
    }
};

// The book as the menu opens it (as a window of its own here).
std::unique_ptr<QWidget> open_book()
{
    std::unique_ptr<QWidget> form(form_registry::create(QStringLiteral("o_consinform")));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

RecordSet* list_of(QWidget* book)
{
    return book->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
}

QString count_of(QWidget* book)
{
    auto* label = book->findChild<QLabel*>(QStringLiteral("Label_num"));
    return label ? label->text() : QStringLiteral("<no Label_num>");
}

// What the search dialog showed and left.
struct FindRun {
    bool shown = false;
    QString caption;
    bool station_read_only = false;
    QString station_text;
    bool all_enabled = false;
    QString focus_after;
    bool open_after = false;
};

// 查找, the radio button clicked, the boxes typed, 查找 in the dialog.
FindRun find(ScriptedSeam& seam, QWidget* book, const QString& radio, const Typed& typed)
{
    FindRun run;
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the search dialog did not become active");
        run.caption = d->windowTitle();
        auto* station = control<QLineEdit>(d, QStringLiteral("Edit_stano"));
        run.station_read_only = station->isReadOnly();
        run.station_text = station->text();
        run.all_enabled = control<QRadioButton>(d, QStringLiteral("Radio_5"))->isEnabled();
        QTest::mouseClick(control<QRadioButton>(d, radio), Qt::LeftButton);
        for (const auto& [box, text] : typed)
            type_into(control<QLineEdit>(d, box), text);
        click(d, "BitBtn_save");
        run.focus_after = focus_name();
        run.open_after = d->isVisible();
        click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(book, "BitBtn_find"), Qt::LeftButton);
    return run;
}

// What a run of the add/change dialog left behind.
struct EntryRun {
    bool shown = false;
    QString caption;
    QString hint;  // short (tool tip) | long (status tip)
    QString focus_at_show;
    QStringList shown_texts;   // the ten boxes at the show
    QStringList read_only;     // boxes that could not be typed into
    bool open_after = false;
    QString focus_after;
    QStringList texts_after;  // the ten boxes after the last save
};

const QStringList entry_boxes{"DBEdit_UNIFYNO", "dbedit_clno",      "dbEdit_consin",  "dbedit_consinee",
                              "dbedit_tel",     "dbedit_cnaddr",    "dbedit_enconsin1", "dbedit_enaddr3",
                              "dbedit_recity",  "dbedit_restate"};

// 新增 (or 修改), the boxes typed and 保存 for each entry while the dialog
// stays open; `before_save` runs before the first save.
EntryRun run_entry(ScriptedSeam& seam, QWidget* book, bool add, const QList<Typed>& entries,
                   const std::function<void(QDialog*)>& before_save = {})
{
    EntryRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the entry dialog did not become active");
        run.caption = d->windowTitle();
        run.hint = d->toolTip() + QLatin1Char('|') + d->statusTip();
        run.focus_at_show = focus_name();
        for (const QString& name : entry_boxes) {
            auto* box = control<QLineEdit>(d, name);
            run.shown_texts << box->text();
            if (box->isReadOnly())
                run.read_only << name;
        }
        bool first = true;
        for (const Typed& entry : entries) {
            if (!d->isVisible())
                break;
            for (const auto& [box, text] : entry)
                type_into(control<QLineEdit>(d, box), text);
            if (first && before_save)
                before_save(d);
            first = false;
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        for (const QString& name : entry_boxes)
            run.texts_after << control<QLineEdit>(d, name)->text();
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(book, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    return run;
}


// A window of a later module that opens the picker: its boxes named as the
// caller code's window names them.
struct CallerWindow {
    std::unique_ptr<QDialog> window = std::make_unique<QDialog>();
    QMap<QString, QLineEdit*> boxes;
    bool exposed = false;

    explicit CallerWindow(const QStringList& names)
    {
        window->setObjectName(QStringLiteral("caller"));
        auto* grid = new QGridLayout(window.get());
        for (const QString& name : names) {
            auto* box = new QLineEdit(window.get());
            box->setObjectName(name);
            box->setText(QStringLiteral("old"));
            grid->addWidget(box, int(boxes.size()), 0);
            boxes.insert(name, box);
        }
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
    }
    QStringList texts(const QStringList& names) const
    {
        QStringList out;
        for (const QString& name : names)
            out << boxes.value(name)->text();
        return out;
    }
};

// What a pick left: the picker's state while it was open and the caller's
// "chosen" afterwards.
struct PickRun {
    bool shown = false;
    QString caption;
    QStringList listed;  // the rows' consinee, in the grid's order
    bool open_after = false;
    bool chosen = false;
    int result = -1;
};

// The picker for the caller code and key, as a later module opens it; `act`
// works in it (picks a row, or not).
PickRun pick(ScriptedSeam& seam, CallerWindow& caller, int code, const QString& key,
             const std::function<void(QDialog*, DataGrid*)>& act, bool by_phone = false)
{
    PickRun run;
    FormArgs args;
    args.mode = code;
    args.texts = {key};
    if (by_phone)
        args.numbers = {0, 1};
    args.object = caller.window.get();
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("o_consindialog"), args));
    if (!dialog) {
        qWarning("the picker is not registered");
        return run;
    }
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the picker did not become active");
        run.caption = d->windowTitle();
        auto* grid = control<DataGrid>(d, QStringLiteral("DBEh"));
        run.listed = column(grid->record_set(), QStringLiteral("consinee"));
        act(d, grid);
        QCoreApplication::processEvents();
        run.open_after = d->isVisible();
        if (d->isVisible())
            QTest::keyClick(grid, Qt::Key_Escape);
        return d->result();
    });
    seam::run_dialog(dialog);
    run.result = dialog->result();
    run.chosen = dialog->property("chosen").toBool();
    delete dialog;
    return run;
}

// The grid's row `row` made current with the arrow keys, then Enter.
void enter_on_row(DataGrid* grid, int row)
{
    grid->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
}

void double_click_row(DataGrid* grid, int row)
{
    int first_shown = 0;
    while (first_shown < grid->model()->columnCount() && grid->isColumnHidden(first_shown))
        ++first_shown;
    const QRect cell = grid->visualRect(grid->model()->index(row, first_shown));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

struct PickCase {
    int code = 0;
    QString key;
    QStringList boxes;     // the caller's boxes, as the code's window names them
    int row = 0;           // the row picked (grid order)
    bool by_double_click = false;
    bool by_phone = false;  // the phone searched whatever the code
};

}  // namespace

Q_DECLARE_METATYPE(PickCase)

class tst_consignees : public QObject {
    Q_OBJECT

    // The fixture's book with more_consignees, made once and shared by the
    // tests that only read it (each row still logs in by itself).
    std::unique_ptr<TestDatabase> reading_;

    const TestDatabase* reading_db()
    {
        if (!reading_) {
            reading_ = std::make_unique<TestDatabase>();
            if (!reading_->ok() || !reading_->exec(QString::fromUtf8(more_consignees)))
                reading_.reset();
        }
        return reading_.get();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init() { reset_login_state(); }

    void cleanupTestCase() { reading_.reset(); }

    // 收件人資料 (N105) opens the book: its caption, toolbar, grid, quick
    // search and count, an empty list until the first search; EXCEL and 選擇
    // open their dialogs over the list.
    void book_opens_from_the_menu()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}, true));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N105")));
        w->menu->item(QStringLiteral("N105"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        QWidget* form = w->MdiArea->subWindowList().first()->widget();
        QCOMPARE(form->objectName(), QStringLiteral("o_consinform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("收件人資料"));
        QVERIFY(!list_of(form)->is_active());
        QCOMPARE(count_of(form), QStringLiteral("0"));

        // Toolbar buttons shown, left to right.
        QList<QPushButton*> shown;
        for (QPushButton* b : form->findChild<QWidget*>(QStringLiteral("Panel5"))->findChildren<QPushButton*>())
            if (b->isVisibleTo(form))
                shown << b;
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        QStringList captions;
        for (QPushButton* b : shown)
            captions << b->text();
        QCOMPARE(captions, (QStringList{"新增", "修改", "刪除", "EXCEL", "查找", "選擇", "關閉"}));
        QCOMPARE(tool(form, "BitBtn_find")->text(), QStringLiteral("查找"));

        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QStringList columns;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                columns << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(columns, (QStringList{"enaddr2=站點", "id=客戶代號", "unifyno=簡稱/統編", "consin=收件公司",
                                       "consinee=收件人", "tel=電話", "cnaddr=地址", "enconsin1=英文公司",
                                       "enaddr3=英文地址", "city=城市", "state=國家", "zip=郵編",
                                       "update_date=上次修改時間", "update_name=上次修改人",
                                       "last_date=上次使用時間", "last_num=使用次數"}));
        QStringList radios;
        QString checked;
        for (int i = 1; i <= 7; ++i) {
            auto* r = form->findChild<QRadioButton*>(QStringLiteral("Radio_%1").arg(i));
            if (r->isVisibleTo(form))
                radios << r->text();
            if (r->isChecked())
                checked = r->text();
        }
        QCOMPARE(radios, (QStringList{"客戶代號", "簡    稱", "收 件 人", "電    話", "收件公司", "收件地址"}));
        QCOMPARE(checked, QStringLiteral("簡    稱"));
        QStringList counter;
        for (const char* name : {"Label1", "Label_num", "Label2"})
            counter << form->findChild<QLabel*>(QLatin1String(name))->text();
        QCOMPARE(counter, (QStringList{"共", "0", "筆數據"}));

        // EXCEL on the empty list asks nothing; after a search it opens the
        // column dialog, as 選擇 opens the chooser.
        QTest::mouseClick(tool(form, "BitBtn_excel"), Qt::LeftButton);
        QCOMPARE(seam.dialogs(), QStringList());
        const FindRun run = find(seam, form, QStringLiteral("Radio_5"), {});
        QVERIFY(run.shown);
        QCOMPARE(count_of(form), QStringLiteral("2"));
        QTest::mouseClick(tool(form, "BitBtn_excel"), Qt::LeftButton);
        QTest::mouseClick(tool(form, "BitBtn_select"), Qt::LeftButton);
        QCOMPARE(seam.dialogs().mid(1), (QStringList{"excel_setformatdialog", "field_dialog"}));
    }

    // Each choice of the search with its box, for an administrator, a
    // finance centre and a clerk kept to his station: the rows found (the
    // list in the book's order) and the count. Whole-text choices ignore
    // case; the combined one finds parts of texts, its wildcards plain
    // characters.
    void search_data()
    {
        QTest::addColumn<Attempt>("login");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QStringList>("found");  // unifyno of the rows
        const Attempt adm{"ADM", "adm1"};
        const Attempt cen{"CEN", "cen1"};
        const Attempt clk{"CLK", "clk1"};
        QTest::newRow("all, administrator") << adm << "Radio_5" << Typed{} << QStringList{"U1", "U2", "U3", "u1", "B2"};
        QTest::newRow("station, other case") << adm << "Radio_1" << Typed{{"Edit_stano", "nb0"}}
                                             << QStringList{"U3", "u1", "B2"};
        QTest::newRow("customer, blanks and case") << cen << "Radio_2" << Typed{{"Edit_clno", " ca1 "}}
                                                   << QStringList{"U1", "U2", "U3"};
        QTest::newRow("customer, clerk sees his station") << clk << "Radio_2" << Typed{{"Edit_clno", "CA1"}}
                                                          << QStringList{"U1", "U2"};
        QTest::newRow("customer, wildcard is no wildcard") << adm << "Radio_2" << Typed{{"Edit_clno", "C%"}}
                                                           << QStringList{};
        QTest::newRow("short name is a whole text") << adm << "Radio_3" << Typed{{"Edit_unifyno", "U"}}
                                                    << QStringList{};
        QTest::newRow("short name without regard to case") << adm << "Radio_3" << Typed{{"Edit_unifyno", "u1"}}
                                                           << QStringList{"U1", "u1"};
        QTest::newRow("short name, clerk") << clk << "Radio_3" << Typed{{"Edit_unifyno", "u1"}} << QStringList{"U1"};
        QTest::newRow("combined, part of a name") << adm << "Radio_4" << Typed{{"Edit_consinee", "收件人"}}
                                                  << QStringList{"U1", "U2"};
        QTest::newRow("combined, two boxes") << adm << "Radio_4"
                                             << Typed{{"Edit_tel", "3333-0001"}, {"Edit_consin", "乙"}}
                                             << QStringList{"u1"};
        QTest::newRow("combined, percent and underscore")
            << adm << "Radio_4" << Typed{{"Edit_consin", "50%_"}} << QStringList{"U3"};
        QTest::newRow("combined, percent alone") << adm << "Radio_4" << Typed{{"Edit_consin", "%"}}
                                                 << QStringList{"U3"};
        QTest::newRow("combined, underscore alone") << adm << "Radio_4" << Typed{{"Edit_cnaddr", "_"}}
                                                    << QStringList{};
        QTest::newRow("combined, backslash") << adm << "Radio_4" << Typed{{"Edit_cnaddr", "市\\收"}}
                                             << QStringList{"U3"};
        QTest::newRow("combined, quote") << adm << "Radio_4" << Typed{{"Edit_consinee", "o'neil"}}
                                         << QStringList{"U3"};
        QTest::newRow("combined, clerk") << clk << "Radio_4" << Typed{{"Edit_tel", "02-3333"}}
                                         << QStringList{"U1", "U2"};
        QTest::newRow("station, clerk's box is his") << clk << "Radio_1" << Typed{{"Edit_stano", "NB0"}}
                                                     << QStringList{"U1", "U2"};
        QTest::newRow("all is off for a clerk") << clk << "Radio_5" << Typed{} << QStringList{"U1", "U2"};
    }

    void search()
    {
        QFETCH(Attempt, login);
        QFETCH(QString, radio);
        QFETCH(Typed, typed);
        QFETCH(QStringList, found);
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        const TestDatabase& db = *shared;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, login));
        auto form = open_book();
        QVERIFY(form);
        const bool clerk = login.userid == QLatin1String("CLK");
        // A clerk's first search: every receiver of his station.
        if (radio == QLatin1String("Radio_5") && clerk)
            QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        const FindRun run = find(seam, form.get(), radio, typed);
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("查找收件人資料"));
        QCOMPARE(run.station_read_only, clerk);
        QCOMPARE(run.station_text, clerk ? QStringLiteral("NA0") : QString());
        QCOMPARE(run.all_enabled, !clerk);
        QVERIFY(run.open_after);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(column(list_of(form.get()), QStringLiteral("unifyno")), found);
        QCOMPARE(count_of(form.get()), QString::number(found.size()));
    }

    // A choice whose box is empty searches nothing: the list stays, the
    // focus goes to the box (the station's box stays where it is).
    void empty_search_box_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("focus");
        QTest::newRow("customer") << "Radio_2" << Typed{{"Edit_clno", "   "}} << "Edit_clno";
        QTest::newRow("short name") << "Radio_3" << Typed{{"Edit_unifyno", ""}} << "Edit_unifyno";
        QTest::newRow("combined") << "Radio_4" << Typed{{"Edit_consinee", " "}, {"Edit_cnaddr", "  "}}
                                  << "Edit_consinee";
        QTest::newRow("station") << "Radio_1" << Typed{{"Edit_stano", " "}} << "BitBtn_save";
    }

    void empty_search_box()
    {
        QFETCH(QString, radio);
        QFETCH(Typed, typed);
        QFETCH(QString, focus);
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        const TestDatabase& db = *shared;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        QCOMPARE(count_of(form.get()), QStringLiteral("3"));
        const FindRun run = find(seam, form.get(), radio, typed);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(column(list_of(form.get()), QStringLiteral("unifyno")), (QStringList{"U1", "U2", "U3"}));
        QCOMPARE(count_of(form.get()), QStringLiteral("3"));
    }

    // Each choice puts the focus into its first box; Enter walks the
    // combined boxes; F2 searches.
    void search_dialog_keys()
    {
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        ScriptedSeam seam;
        Session s(*shared);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_book();
        QVERIFY(form);
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            if (!activate(d))
                return int(QDialog::Rejected);
            seen << focus_name();
            for (const char* radio : {"Radio_3", "Radio_1", "Radio_2", "Radio_4"}) {
                QTest::mouseClick(control<QRadioButton>(d, QLatin1String(radio)), Qt::LeftButton);
                seen << focus_name();
            }
            type_text(QApplication::focusWidget(), QStringLiteral("收件人"));
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                seen << focus_name();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            for (int i = 0; i < 100 && !list_of(form.get())->is_active(); ++i)
                QTest::qWait(20);
            seen << count_of(form.get());
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_find"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"Edit_clno", "Edit_unifyno", "Edit_stano", "Edit_clno", "Edit_consinee", "Edit_tel",
                                    "Edit_consin", "Edit_cnaddr", "2"}));
    }

    // A search the server cannot answer: the error box, the count 0, the
    // dialog open.
    void search_that_fails()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_5"), {}).shown);
        QCOMPARE(count_of(form.get()), QStringLiteral("2"));
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE consin RENAME TO consin_gone")));
        const FindRun run = find(seam, form.get(), QStringLiteral("Radio_5"), {});
        QVERIFY(run.open_after);
        QCOMPARE(seam.texts(), QStringList{"無法獲取數據！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(count_of(form.get()), QStringLiteral("0"));
    }

    // The quick search under the grid: 客戶代號 finds the first row whose
    // customer code begins with the text, in any case.
    void quick_search()
    {
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        const TestDatabase& db = *shared;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_5"), {}).shown);
        RecordSet* list = list_of(form.get());
        QVERIFY(list->set_current(0));
        QTest::mouseClick(form->findChild<QRadioButton*>(QStringLiteral("Radio_1")), Qt::LeftButton);
        auto* box = form->findChild<QComboBox*>(QStringLiteral("ComboBox_search"));
        type_text(box, QStringLiteral("cb"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(list->field(QStringLiteral("id")).toString(), QStringLiteral("CB1"));
        QCOMPARE(list->field(QStringLiteral("unifyno")).toString(), QStringLiteral("u1"));
    }

    // Adding: the receiver stored as the server keeps it (trimmed, "*" for
    // an optional box left empty, the customer's own spelling of its code,
    // the clerk's station and id), the boxes emptied for the next one, the
    // dialog open and the book's list unchanged. Hostile text is stored as
    // typed; over-long text is cut to its column.
    void add_consignee_data()
    {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("row");
        const QString long_company = QString(70, QChar(0x516C));
        // A character outside the basic plane is one character of the column.
        const QString wide = QString::fromUcs4(U"\U00020000");
        QTest::newRow("optional boxes left empty")
            << Typed{{"dbedit_clno", " ca1 "}, {"dbedit_consinee", " 陳大文 "}, {"dbedit_tel", " 02-4444-0001 "}}
            << "c.tel = '02-4444-0001'" << "CA1|*|*|陳大文|02-4444-0001|*|*|*|*|*|NA0|CLK|0";
        QTest::newRow("every box") << Typed{{"DBEdit_UNIFYNO", "統編123"}, {"dbedit_clno", "CB1"},
                                            {"dbEdit_consin", "新公司"},   {"dbedit_consinee", "林小姐"},
                                            {"dbedit_tel", "07-1234"},     {"dbedit_cnaddr", "高雄市新路5號"},
                                            {"dbedit_enconsin1", "NEW CO"}, {"dbedit_enaddr3", "NO. 5 NEW RD"},
                                            {"dbedit_recity", "KAOHSIUNG"}, {"dbedit_restate", "KS"}}
                                   << "c.tel = '07-1234'"
                                   << "CB1|統編123|新公司|林小姐|07-1234|高雄市新路5號|NEW CO|NO. 5 NEW RD|KAOHSIUNG|KS|NA0|CLK|0";
        QTest::newRow("quotes, wildcards, backslashes")
            << Typed{{"DBEdit_UNIFYNO", "%_"}, {"dbedit_clno", "CA1"}, {"dbEdit_consin", "O'Brien \"甲\" 100%"},
                     {"dbedit_consinee", "a_b\\c"}, {"dbedit_tel", "'; DROP TABLE consin; --"},
                     {"dbedit_cnaddr", "C:\\路\\1"}}
            << "c.consinee = 'a_b\\c'"
            << "CA1|%_|O'Brien \"甲\" 100%|a_b\\c|'; DROP TABLE consin; --|C:\\路\\1|*|*|*|*|NA0|CLK|0";
        QTest::newRow("over-long") << Typed{{"dbedit_clno", "CA1"}, {"dbEdit_consin", long_company},
                                            {"dbedit_consinee", wide + QString(40, QChar(0x4EBA))},
                                            {"dbedit_tel", QString(35, QLatin1Char('9'))}}
                                   << "c.consin LIKE '公%'"
                                   << QStringLiteral("CA1|*|%1|%2|%3|*|*|*|*|*|NA0|CLK|0")
                                          .arg(long_company.left(60), (wide + QString(40, QChar(0x4EBA))).left(30),
                                               QString(30, QLatin1Char('9')));
    }

    void add_consignee()
    {
        QFETCH(Typed, typed);
        QFETCH(QString, where);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QString::fromUtf8(more_consignees)));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        const QStringList listed = column(list_of(form.get()), QStringLiteral("unifyno"));
        const int rows_before = book(db).size();
        const EntryRun run = run_entry(seam, form.get(), true, {typed});
        QVERIFY(run.shown);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(run.caption, QStringLiteral("添加收件人資料"));
        QCOMPARE(run.hint, QStringLiteral("添加收件人資料|添加收件人資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("DBEdit_UNIFYNO"));
        QCOMPARE(run.read_only, QStringList());
        QVERIFY(run.open_after);
        QCOMPARE(run.texts_after, QStringList(10, QString()));
        QCOMPARE(run.focus_after, QStringLiteral("DBEdit_UNIFYNO"));
        QCOMPARE(stored(db, where), row);
        QCOMPARE(book(db).size(), rows_before + 1);
        QCOMPARE(column(list_of(form.get()), QStringLiteral("unifyno")), listed);
    }

    // The checks of 保存 in order, and the server's two refusals: each a
    // warning with the focus in its box; nothing stored, the boxes kept.
    void add_refused_data()
    {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const Typed complete{{"dbedit_clno", "CA1"}, {"dbedit_consinee", "新人"}, {"dbedit_tel", "02-9"}};
        const auto with = [&](const QString& box, const QString& text) {
            Typed t = complete;
            for (auto& [name, value] : t)
                if (name == box)
                    value = text;
            return t;
        };
        QTest::newRow("no customer") << with("dbedit_clno", "  ") << "客戶代號不能為空！！！" << "dbedit_clno";
        QTest::newRow("no customer, no person")
            << Typed{{"dbedit_consinee", ""}, {"dbedit_tel", "1"}} << "客戶代號不能為空！！！" << "dbedit_clno";
        QTest::newRow("no person") << with("dbedit_consinee", " ") << "收件人不能為空！！！" << "dbedit_consinee";
        QTest::newRow("no phone") << with("dbedit_tel", "") << "收件人電話不能為空！！！" << "dbedit_tel";
        QTest::newRow("receiver exists, other case and blanks")
            << Typed{{"dbedit_clno", "ca1"}, {"dbedit_consinee", " 收件人一 "}, {"dbedit_tel", "02-3333-0001 "}}
            << text_exists << "dbedit_consinee";
        QTest::newRow("no such customer") << with("dbedit_clno", "C%") << text_no_such_customer << "dbedit_clno";
        QTest::newRow("customer of the temporary file only")
            << with("dbedit_clno", "TMP1") << text_no_such_customer << "dbedit_clno";
    }

    void add_refused()
    {
        QFETCH(Typed, typed);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO cust_temp (clno, cname, loc_code) VALUES ('TMP1', '暫存', 'NA0')")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        const QStringList before = book(db);
        const EntryRun run = run_entry(seam, form.get(), true, {typed});
        QCOMPARE(seam.texts(), QStringList{text});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(book(db), before);
        for (const auto& [box, value] : typed)
            QCOMPARE(run.texts_after.at(int(entry_boxes.indexOf(box))), value);
    }

    // Enter moves to the next box and from the last one to 保存(F2); Up to
    // the previous box; F2 saves.
    void entry_keys()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            if (!activate(d))
                return int(QDialog::Rejected);
            const auto key = [&](Qt::Key k) {
                QTest::keyClick(QApplication::focusWidget(), k);
                QCoreApplication::processEvents();
                seen << focus_name();
            };
            key(Qt::Key_Return);
            key(Qt::Key_Return);
            key(Qt::Key_Up);
            control<QLineEdit>(d, QStringLiteral("dbedit_restate"))->setFocus(Qt::TabFocusReason);
            key(Qt::Key_Return);
            type_into(control<QLineEdit>(d, QStringLiteral("dbedit_clno")), QStringLiteral("CA1"));
            type_into(control<QLineEdit>(d, QStringLiteral("dbedit_consinee")), QStringLiteral("鍵盤"));
            type_into(control<QLineEdit>(d, QStringLiteral("dbedit_tel")), QStringLiteral("02-7"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // The save runs once the focus change has settled.
            auto* tel = control<QLineEdit>(d, QStringLiteral("dbedit_tel"));
            for (int i = 0; i < 100 && !tel->text().isEmpty(); ++i)
                QTest::qWait(20);
            seen << focus_name();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"dbedit_clno", "dbEdit_consin", "dbedit_clno", "BitBtn_save", "DBEdit_UNIFYNO"}));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(stored(db, QStringLiteral("c.tel = '02-7'")), QStringLiteral("CA1|*|*|鍵盤|02-7|*|*|*|*|*|NA0|CLK|0"));
    }

    // Another workstation stores the same receiver while this one saves:
    // the book's unique key makes this one wait and then refuse, with the
    // receiver's warning; the other's row stays the only one.
    void two_workstations_add_the_same_receiver()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        std::unique_ptr<RivalTransaction> rival;
        const EntryRun run = run_entry(
            seam, form.get(), true,
            {{{"dbedit_clno", "CA1"}, {"dbedit_consinee", "同時"}, {"dbedit_tel", "02-8888"}, {"dbEdit_consin", "我的"}}},
            [&](QDialog*) {
                rival = std::make_unique<RivalTransaction>(
                    db, QStringLiteral("INSERT INTO consin (id, consin, consinee, tel, enaddr2) "
                                       "VALUES ('CA1', '對手的', '同時', '02-8888', 'NA2')"));
                QVERIFY(rival->wait_started());
            });
        QVERIFY(rival);
        rival->join();
        QVERIFY(rival->waited_on());
        QCOMPARE(seam.texts(), QStringList{text_exists});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("dbedit_consinee"));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c.consin, c.enaddr2 FROM consin c WHERE c.tel = '02-8888'")),
                 QStringList{"對手的|NA2"});
    }

    // A customer deleted by another workstation while its receiver is
    // added: the add waits for it and answers "no such customer"; no
    // receiver is left without its customer.
    void customer_deleted_while_adding()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("DELETE FROM consin WHERE id = 'CA1'")));
        QVERIFY(clerks_keep_the_book(db));
        ServerLink link(QStringLiteral("test.consignees"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tinsertcosin add;
        QCOMPARE(add.prepare_proc(link), QStringLiteral("1"));
        add.clno = QStringLiteral("CA1");
        add.consinee = QStringLiteral("晚到");
        add.tel = QStringLiteral("02-1");
        add.c1 = QStringLiteral("CLK");
        RivalTransaction rival(db, QStringLiteral("DELETE FROM cust WHERE clno = 'CA1'"));
        QVERIFY(rival.wait_started());
        QCOMPARE(add.add_consignee(nullptr), Tinsertcosin::no_customer);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM consin")), QStringList{"0"});

        // With the customer there the same call stores the receiver.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO cust (clno, cname) VALUES ('CA1', '甲')")));
        QCOMPARE(add.add_consignee(nullptr), Tinsertcosin::saved);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c.id, c.consinee, c.tel, c.enaddr2, c.update_name FROM consin c")),
                 QStringList{"CA1|晚到|02-1|NA0|CLK"});
    }

    // 修改: the row's ten boxes, the first two locked, the focus in 收件公司;
    // the change posted to the server (an optional box emptied becomes "*",
    // the short name untouched, the clerk and the time stamped), the list
    // showing it, the dialog closed.
    void change_consignee()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        RecordSet* list = list_of(form.get());
        QVERIFY(list->locate(QStringLiteral("unifyno"), QStringLiteral("U2")));
        const QStringList others = rows_of_sql(db, QStringLiteral("SELECT c::text FROM consin c WHERE c.unifyno <> 'U2' ORDER BY c.no"));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const EntryRun run = run_entry(seam, form.get(), false,
                                       {{{"DBEdit_UNIFYNO", "不能改"}, {"dbEdit_consin", " 改過'公司% "},
                                         {"dbedit_cnaddr", ""}, {"dbedit_tel", "02-3333-2222"},
                                         {"dbedit_recity", "新北市"}}});
        QVERIFY(run.shown);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(run.caption, QStringLiteral("修改收件人資料"));
        QCOMPARE(run.hint, QStringLiteral("修改收件人資料|修改收件人資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("dbEdit_consin"));
        QCOMPARE(run.read_only, (QStringList{"DBEdit_UNIFYNO", "dbedit_clno"}));
        QCOMPARE(run.shown_texts, (QStringList{"U2", "CA1", "收件公司二", "收件人二", "02-3333-0002",
                                               "臺北市收路2號", "", "", "臺北市", ""}));
        QVERIFY(!run.open_after);
        QCOMPARE(stored(db, QStringLiteral("c.unifyno = 'U2'")),
                 QStringLiteral("CA1|U2|改過'公司%|收件人二|02-3333-2222|*|*|*|新北市|*|NA0|CLK|0"));
        const QStringList stamp = rows_of_sql(db, QStringLiteral("SELECT c.update_date FROM consin c WHERE c.unifyno = 'U2'"));
        QCOMPARE(stamp.size(), 1);
        QVERIFY2(QDateTime::fromString(stamp.first(), Qt::ISODate) >= before, qPrintable(stamp.first()));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c::text FROM consin c WHERE c.unifyno <> 'U2' ORDER BY c.no")),
                 others);
        QCOMPARE(list->field(QStringLiteral("consin")).toString(), QStringLiteral("改過'公司%"));
        QCOMPARE(list->field(QStringLiteral("cnaddr")).toString(), QStringLiteral("*"));
        QCOMPARE(list->state(), RecordSet::State::Browse);
    }

    // Another workstation changed or deleted the row since the book read it:
    // the change is refused with the list's message, nothing of the other's
    // work is overwritten, the dialog stays open. A column the other changed
    // without stamping the row, which this change leaves alone, keeps the
    // other's value while this change goes through.
    void change_overtaken_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("row");  // consin|consinee|zip afterwards
        QTest::newRow("changed and stamped")
            << "UPDATE consin SET consin = '別人改', update_date = localtimestamp WHERE unifyno = 'U1'"
            << QStringList{text_stale} << "別人改|收件人一|<null>";
        QTest::newRow("used by a waybill")
            << "SELECT st_kestrova_yd_jobno_consin_save20060930('CA1', '', '', '', '收件人一', '02-3333-0001', '', "
               "'', '', '', 'CLK')"
            << QStringList{text_stale} << "收件公司一|收件人一|<null>";
        QTest::newRow("the same box changed, stamp left") << "UPDATE consin SET consinee = '別人' WHERE unifyno = 'U1'"
                                                          << QStringList{text_stale} << "收件公司一|別人|<null>";
        QTest::newRow("deleted") << "DELETE FROM consin WHERE unifyno = 'U1'" << QStringList{text_stale} << "";
        QTest::newRow("another box changed, stamp left")
            << "UPDATE consin SET zip = '999' WHERE unifyno = 'U1'" << QStringList{} << "收件公司一|我改的|999";
    }

    void change_overtaken()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, texts);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        QVERIFY(list_of(form.get())->locate(QStringLiteral("unifyno"), QStringLiteral("U1")));
        const EntryRun run =
            run_entry(seam, form.get(), false, {{{"dbedit_consinee", "我改的"}}}, [&](QDialog*) {
                QString error;
                QVERIFY2(db.exec(meanwhile, &error), qPrintable(error));
            });
        QCOMPARE(seam.texts(), texts);
        if (!texts.isEmpty())
            QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(run.open_after, !texts.isEmpty());
        const QStringList after =
            rows_of_sql(db, QStringLiteral("SELECT c.consin, c.consinee, c.zip FROM consin c WHERE c.unifyno = 'U1'"));
        QCOMPARE(after.join(QLatin1Char('\n')), row);
        QCOMPARE(list_of(form.get())->state(), RecordSet::State::Browse);
    }

    // 刪除 asks first (default No). Yes deletes the row from the book and the
    // list; No keeps it; a row another workstation deleted or changed
    // meanwhile is refused with the list's message and stays as the other
    // left it.
    void delete_consignee_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("stored");  // consin of U1 afterwards
        QTest::newRow("yes") << int(seam::Yes) << "" << QStringList{text_ask_delete} << QStringList{"U2"} << "";
        QTest::newRow("no") << int(seam::No) << "" << QStringList{text_ask_delete} << QStringList{"U1", "U2"}
                            << "收件公司一";
        QTest::newRow("deleted meanwhile") << int(seam::Yes) << "DELETE FROM consin WHERE unifyno = 'U1'"
                                           << QStringList{text_ask_delete, text_stale} << QStringList{"U1", "U2"}
                                           << "";
        QTest::newRow("changed meanwhile")
            << int(seam::Yes) << "UPDATE consin SET consin = '別人改', update_date = localtimestamp WHERE unifyno = 'U1'"
            << QStringList{text_ask_delete, text_stale} << QStringList{"U1", "U2"} << "別人改";
        QTest::newRow("changed without a stamp")
            << int(seam::Yes) << "UPDATE consin SET city = '別城' WHERE unifyno = 'U1'"
            << QStringList{text_ask_delete, text_stale} << QStringList{"U1", "U2"} << "收件公司一";
    }

    void delete_consignee()
    {
        QFETCH(int, answer);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, listed);
        QFETCH(QString, stored);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        auto form = open_book();
        QVERIFY(form);
        QVERIFY(find(seam, form.get(), QStringLiteral("Radio_2"), {{"Edit_clno", "CA1"}}).shown);
        QVERIFY(list_of(form.get())->locate(QStringLiteral("unifyno"), QStringLiteral("U1")));
        const QStringList other = rows_of_sql(db, QStringLiteral("SELECT c::text FROM consin c WHERE c.unifyno = 'U2'"));
        if (!meanwhile.isEmpty())
            QVERIFY(db.exec(meanwhile));
        seam.clear();
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(column(list_of(form.get()), QStringLiteral("unifyno")), listed);
        QCOMPARE(count_of(form.get()), QString::number(answer == seam::Yes && meanwhile.isEmpty() ? 1 : 2));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c.consin FROM consin c WHERE c.unifyno = 'U1'")).join(QString()),
                 stored);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c::text FROM consin c WHERE c.unifyno = 'U2'")), other);
    }

    // The picker as the waybill and print windows will open it: the rows of
    // the key (a customer code, or a phone for code 5), a pick by Enter or
    // double click, and the picked row's columns in the caller's boxes as the
    // code names them; "chosen" true afterwards.
    void picker_delivers_data()
    {
        QTest::addColumn<PickCase>("pick");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("delivered");  // the boxes' texts, in the case's order
        const QStringList domestic{"DBEdit_UNIFYNO", "dbEdit_consin", "dbedit_cnaddr", "dbedit_consinee",
                                   "dbedit_tel"};
        const QStringList invoice{"Edit_guino",      "Edit_consin",     "Edit_enconsin", "Edit_concaddr",
                                  "Edit_enconaddr1", "Edit_enconaddr2", "Edit_attn",     "Edit_tel"};
        QTest::newRow("3, customer in another case, Enter on the second row")
            << PickCase{3, "ca1", domestic, 1, false} << QStringList{"收件人一", "收件人二", "O'Neil 陳"}
            << QStringList{"02-3333-0002", "收件公司二", "臺北市收路2號", "收件人二", "U2"};
        QTest::newRow("3, double click")
            << PickCase{3, "CB1", domestic, 0, true} << QStringList{"王大明", "李小華"}
            << QStringList{"02-3333-0001", "乙收件公司", "高雄市乙路1號", "王大明", "u1"};
        QTest::newRow("5, by phone across customers")
            << PickCase{5, "02-3333-0001", domestic, 1, false} << QStringList{"收件人一", "王大明"}
            << QStringList{"02-3333-0001", "乙收件公司", "高雄市乙路1號", "王大明", "u1"};
        QTest::newRow("7 by phone (check A), across customers")
            << PickCase{7, "02-3333-0001", domestic + QStringList{"dbedit_restate"}, 1, false, true}
            << QStringList{"收件人一", "王大明"}
            << QStringList{"02-3333-0001", "乙收件公司", "高雄市乙路1號", "王大明", "u1", "TAIWAN"};
        QTest::newRow("7 by phone, a customer code is no phone")
            << PickCase{7, "CA1", domestic + QStringList{"dbedit_restate"}, 0, false, true} << QStringList{}
            << QStringList(6, QStringLiteral("old"));
        QTest::newRow("3020, names and lines joined")
            << PickCase{3020, "CB1", invoice, 0, false} << QStringList{"王大明", "李小華"}
            << QStringList{"u1", "乙收件公司", "B CO LTD", "高雄市乙路1號", "LINE ONE", "NB0LINE THREE", "王大明",
                           "02-3333-0001"};
        QTest::newRow("3020, empty second parts give the first alone")
            << PickCase{3020, "CB1", invoice, 1, true} << QStringList{"王大明", "李小華"}
            << QStringList{"B2", "乙收件公司二", "B2 CO", "高雄市乙路2號", "", "NB0", "李小華", "07-5555-0002"};
    }

    void picker_delivers()
    {
        QFETCH(PickCase, pick);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, delivered);
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        const TestDatabase& db = *shared;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        CallerWindow caller(pick.boxes);
        QVERIFY(caller.exposed);
        const PickRun run = ::pick(
            seam, caller, pick.code, pick.key,
            [&](QDialog*, DataGrid* grid) {
                if (listed.isEmpty())
                    return;
                if (pick.by_double_click) {
                    grid->record_set()->set_current(pick.row);
                    double_click_row(grid, pick.row);
                } else {
                    enter_on_row(grid, pick.row);
                }
            },
            pick.by_phone);
        QVERIFY(run.shown);
        QCOMPARE(run.caption.section(QStringLiteral(" ---"), 0, 0), QStringLiteral("收件人資料"));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(run.listed, listed);
        // Nothing to pick: it stays open until Esc.
        QCOMPARE(run.open_after, listed.isEmpty());
        QCOMPARE(run.chosen, !listed.isEmpty());
        QCOMPARE(run.result, int(listed.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(caller.texts(pick.boxes), delivered);
    }

    // No pick: Esc, a key that matches nothing (Enter and a double click on
    // the empty grid do nothing), a wildcard key (no wildcard here), a table
    // that cannot be read (its error box). The caller's boxes keep their
    // texts and "chosen" stays false. An empty key lists the whole book.
    void picker_without_a_pick_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("table_gone");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Esc") << 3 << "CA1" << false << 3 << QStringList{};
        QTest::newRow("nothing matches") << 3 << "NOBODY" << false << 0 << QStringList{};
        QTest::newRow("phone with a wildcard") << 6 << "02-3333-000_" << false << 0 << QStringList{};
        QTest::newRow("customer wildcard") << 7 << "%" << false << 0 << QStringList{};
        QTest::newRow("empty key: the whole book") << 3 << "" << false << 5 << QStringList{};
        QTest::newRow("table gone") << 3 << "CA1" << true << 0 << QStringList{"打開數據表（consin）失敗！！！"};
    }

    void picker_without_a_pick()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(bool, table_gone);
        QFETCH(int, rows);
        QFETCH(QStringList, texts);
        // The rows that only read share the book; the one that takes the
        // table away has a database of its own.
        std::unique_ptr<TestDatabase> own;
        if (table_gone) {
            own = std::make_unique<TestDatabase>();
            QVERIFY(own->ok());
        }
        const TestDatabase* chosen_db = table_gone ? own.get() : reading_db();
        QVERIFY(chosen_db);
        const TestDatabase& db = *chosen_db;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        if (table_gone)
            QVERIFY(db.exec(QStringLiteral("ALTER TABLE consin RENAME TO consin_gone")));
        const QStringList boxes{"DBEdit_UNIFYNO", "dbEdit_consin", "dbedit_cnaddr", "dbedit_consinee", "dbedit_tel",
                                "dbedit_restate"};
        CallerWindow caller(boxes);
        QVERIFY(caller.exposed);
        bool open_on_empty = true;
        const PickRun run = pick(seam, caller, code, key, [&](QDialog* d, DataGrid* grid) {
            if (grid->record_set()->is_empty() || !grid->record_set()->is_active()) {
                QTest::keyClick(grid, Qt::Key_Return);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
                QCoreApplication::processEvents();
                open_on_empty = d->isVisible();
            }
        });
        QVERIFY(run.shown);
        QVERIFY(open_on_empty);
        QCOMPARE(run.listed.size(), rows);
        QCOMPARE(seam.texts(), texts);
        if (!texts.isEmpty())
            QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QVERIFY(!run.chosen);
        QCOMPARE(run.result, int(QDialog::Rejected));
        QCOMPARE(caller.texts(boxes), QStringList(boxes.size(), QStringLiteral("old")));
    }

    // F1, F2, F5, F6 choose 簡稱, 收件公司, 電話, 收件人 and put the focus into
    // the search box, whose search then finds the row; code 4 fills the
    // international check's English boxes and the state from the country.
    void picker_keys_and_search()
    {
        const TestDatabase* shared = reading_db();
        QVERIFY(shared);
        const TestDatabase& db = *shared;
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        const QStringList boxes{"DBEdit_UNIFYNO", "dbEdit_consin", "dbedit_cnaddr", "dbedit_consinee", "dbedit_tel",
                                "dbedit_enaddr3", "dbedit_recity", "dbedit_restate", "dbedit_enconsin1"};
        CallerWindow caller(boxes);
        QVERIFY(caller.exposed);
        QStringList seen;
        const PickRun run = pick(seam, caller, 4, QStringLiteral("CA1"), [&](QDialog* d, DataGrid* grid) {
            auto* box = control<QComboBox>(d, QStringLiteral("ComboBox_search"));
            for (Qt::Key k : {Qt::Key_F2, Qt::Key_F5, Qt::Key_F6, Qt::Key_F1}) {
                QTest::keyClick(QApplication::focusWidget(), k);
                QString checked;
                for (int i = 11; i <= 14; ++i)
                    if (auto* r = control<QRadioButton>(d, QStringLiteral("Radio_%1").arg(i)); r->isChecked())
                        checked = r->text();
                seen << checked + QLatin1Char('@') + focus_name();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            type_text(box, QStringLiteral("neil"));
            QTest::keyClick(box, Qt::Key_Return);
            seen << grid->record_set()->field(QStringLiteral("unifyno")).toString() + QLatin1Char('@') + focus_name();
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(seen, (QStringList{"收件公司(F2)@ComboBox_search", "電話(F5)@ComboBox_search",
                                    "收件人(F6)@ComboBox_search", "簡稱(F1)@ComboBox_search", "U3@DBEh"}));
        QVERIFY(run.chosen);
        QCOMPARE(caller.texts(boxes), (QStringList{"02-3333-0003", "甲50%_折扣行", "臺北市\\收路3號", "O'Neil 陳", "U3",
                                                   "NO. 3 SHOU RD", "臺北市", "TAIWAN", "A50 CO"}));
    }

    // The add procedure as any station may call it: its answers, what it
    // stores, and that stations cannot write the book's other columns
    // themselves.
    void procedure_answers_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("consinee");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("row");  // id|consinee|tel|enaddr2|update_name
        QTest::newRow("new") << "cb1" << "NBU" << " 新人 " << " 07-1 " << Tinsertcosin::saved << "CB1|新人|07-1|NB0|NBU";
        // The user is the login session's, stamped as the user table spells
        // him; a name that is not his is refused.
        QTest::newRow("user's station in another case") << "CA1" << "clk" << "人" << "1" << Tinsertcosin::saved
                                                         << "CA1|人|1|NA0|CLK";
        QTest::newRow("unknown user") << "CA1" << "NOBODY" << "人" << "1" << "ERROR" << "";
        QTest::newRow("same person, other phone") << "CA1" << "CLK" << "收件人一" << "02-3333-9999"
                                                  << Tinsertcosin::saved << "CA1|收件人一|02-3333-9999|NA0|CLK";
        QTest::newRow("same phone, other person") << "CA1" << "CLK" << "別人" << "02-3333-0001" << Tinsertcosin::saved
                                                  << "CA1|別人|02-3333-0001|NA0|CLK";
        QTest::newRow("same phone and person, another customer")
            << "CB1" << "NBU" << "收件人一" << "02-3333-0001" << Tinsertcosin::saved
            << "CB1|收件人一|02-3333-0001|NB0|NBU";
        QTest::newRow("same phone and person") << "CA1" << "CLK" << "收件人一" << "02-3333-0001"
                                               << Tinsertcosin::receiver_exists << "";
        QTest::newRow("customer code a LIKE would match") << "CA_" << "CLK" << "人" << "1" << Tinsertcosin::no_customer
                                                          << "";
        QTest::newRow("no customer code") << "" << "CLK" << "人" << "1" << Tinsertcosin::no_customer << "";
    }

    void procedure_answers()
    {
        QFETCH(QString, clno);
        QFETCH(QString, user);
        QFETCH(QString, consinee);
        QFETCH(QString, tel);
        QFETCH(QString, result);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        const QStringList before = book(db);
        QVERIFY(clerks_keep_the_book(db));
        ServerLink link(QStringLiteral("test.consignees.proc"));
        // A name no user has is sent in the clerk's session.
        if (!db.log_in(link, user))
            QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tinsertcosin add;
        QCOMPARE(add.prepare_proc(link), QStringLiteral("1"));
        add.clno = clno;
        add.consinee = consinee;
        add.tel = tel;
        add.c1 = user;
        ScriptedSeam seam;
        const QString answer = add.add_consignee(nullptr);
        if (result == QLatin1String("ERROR")) {
            // Refused: the failure is shown, nothing is answered.
            QCOMPARE(answer, QString());
            QCOMPARE(seam.texts(), QStringList{Tinsertcosin::text_add_failed});
        } else {
            QCOMPARE(answer, result);
        }
        const QStringList after = book(db);
        QCOMPARE(after.size(), before.size() + (row.isEmpty() ? 0 : 1));
        QCOMPARE(after.mid(0, before.size()), before);
        if (!row.isEmpty())
            QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c.id, c.consinee, c.tel, c.enaddr2, c.update_name "
                                                    "FROM consin c ORDER BY c.no DESC LIMIT 1")),
                     QStringList{row});
    }

    void stations_write_only_the_books_columns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("insert") << "INSERT INTO consin (id, consinee, tel) VALUES ('CA1', 'x', 'y')" << false;
        QTest::newRow("station of a receiver") << "UPDATE consin SET enaddr2 = 'NB0'" << false;
        QTest::newRow("uses") << "UPDATE consin SET last_num = 99" << false;
        QTest::newRow("book's columns directly") << "UPDATE consin SET consin = 'x'" << false;
        QTest::newRow("delete directly") << "DELETE FROM consin WHERE unifyno = 'U1'" << false;
        const QString u1 = QStringLiteral("jsonb_build_object('no', (SELECT c.no FROM consin c WHERE c.unifyno = 'U1'))");
        QTest::newRow("book's columns")
            << QStringLiteral("SELECT kestrova_row_write('consin', 'update', '{\"consin\": \"x\"}', %1)").arg(u1)
            << true;
        QTest::newRow("station of a receiver through the writer")
            << QStringLiteral("SELECT kestrova_row_write('consin', 'update', '{\"enaddr2\": \"NB0\"}', %1)").arg(u1)
            << false;
        QTest::newRow("delete") << QStringLiteral("SELECT kestrova_row_write('consin', 'delete', NULL, %1)").arg(u1)
                                << true;
    }

    void stations_write_only_the_books_columns()
    {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        TestDatabase db;
        QVERIFY(db.ok());
        ServerLink link(QStringLiteral("test.consignees.direct"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        DbError error;
        const QSqlDatabase c = link.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QCOMPARE(pgcall::exec(c, sql, {}, nullptr, &error), allowed);
        if (!allowed)
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
    }
};

QTEST_MAIN(tst_consignees)
#include "tst_consignees.moc"

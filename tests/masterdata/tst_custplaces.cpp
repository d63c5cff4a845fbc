// A customer's pickup places "客戶取件地" and notes "客戶信息資料" against the
// test network, after a real login: the lists opened by form name as the
// customer window and the pickup-call form open them, adding, renaming,
// changing and deleting through the dialogs' objectNames, the refusals and
// their messages, hostile text stored exactly, the count that waits for
// 刷新, pick mode from a small caller, and the procedures' answers when two
// stations act at once or a row went away meanwhile.

#include "d_jb_base_cust_custch.h"
#include "d_jb_base_cust_info.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_cust_custchdlg.h"
#include "jb_base_cust_infofrm.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "seam.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "typetext.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

// Places and notes of the fixture customers CA1 (of NA0) and CB1 (of NB0);
// NA3 has none. ZZ9 is in no customer file.
const char seed_rows[] = R"SQL(
INSERT INTO custch (clno, chname, phone, ctc_sale, caddr, updatedatetime, operator) VALUES
    ('CA1', '甲總公司', '02-1111-0001', '甲一', '臺北市甲路1號', '2024-01-02 09:00:00', 'CLK'),
    ('CA1', '甲倉庫',   '02-1111-0002', '甲二', '臺北市甲路2號', '2024-01-02 09:05:00', 'CLK'),
    ('CA1', 'Depot A',  '02-1111-0003', 'Ann',  '臺北市甲路3號', '2024-01-02 09:10:00', 'CLK'),
    ('CB1', '乙總公司', '07-2222-0001', '乙一', '高雄市乙路1號', '2024-01-02 09:00:00', 'NBU');
INSERT INTO cust_info (clno, datem, information, remark, operator, update_date) VALUES
    ('CA1', '2024-01-03 10:00:00', '甲的第一條信息', '備一', 'CLK', '2024-01-03 10:00:00'),
    ('CA1', '2024-02-03 10:00:00', '甲的第二條信息', NULL,   'CLK', '2024-02-03 10:00:00'),
    ('CB1', '2024-01-03 10:00:00', '乙的信息',       '',     'NBU', '2024-01-03 10:00:00');
)SQL";

const QString title_warning = QStringLiteral("警告");
const QString title_question = QStringLiteral("提示");
const QString places_form = QStringLiteral("jb_base_cust_custchdialog");
const QString notes_form = QStringLiteral("jb_base_cust_infoform");

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("tst_custplaces.superuser");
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

// A customer's places on the server, in the order they were added.
QStringList stored_places(const TestDatabase& db, const QString& clno)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT c.clno, c.chname, c.phone, c.ctc_sale, c.caddr FROM custch c "
                                      "WHERE c.clno = ? ORDER BY c.id"),
                       {clno});
}

QStringList all_places(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM custch t ORDER BY t.id"));
}

QStringList stored_notes(const TestDatabase& db, const QString& clno)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT i.clno, i.information, i.remark, i.operator FROM cust_info i "
                                      "WHERE i.clno = ? ORDER BY i.id"),
                       {clno});
}

QStringList all_notes(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM cust_info t ORDER BY t.id"));
}

// The list's rows, the given fields of each joined by "|".
QStringList listed(const RecordSet* rows, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < rows->record_count(); ++r) {
        QStringList row;
        for (const QString& f : fields) {
            const QVariant v = rows->value(r, f);
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

const QStringList place_fields{"clno", "chname", "phone", "ctc_sale", "caddr"};
const QStringList note_fields{"clno", "information", "remark", "operator"};

template <class W>
W* control(QWidget* root, const char* name)
{
    W* w = root ? root->findChild<W*>(QLatin1String(name)) : nullptr;
    if (!w)
        qWarning("no control %s", name);
    return w;
}

bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QString focus_name(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && window->isAncestorOf(focus) ? focus->objectName() : QString();
}

void click(QWidget* root, const char* button)
{
    QPushButton* b = control<QPushButton>(root, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Into the box as the user gets there, its text replaced by typing.
void type_into(QWidget* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Backspace);
    }
    // Lines of a note are ended with Enter, as the user ends them.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        type_text(box, lines.at(i));
    }
}

QString label_text(QWidget* root, const char* name)
{
    auto* label = control<QLabel>(root, name);
    return label ? label->text() : QString();
}

// A logged-in clerk of NA0 (no main window: the lists are dialogs).
struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam)
    {
        Options options;
        options.update = false;
        options.with_window = false;
        return ProgramSession::start(db, seam, {"CLK", "clk1"}, options);
    }
};

// A list as its caller makes it (by form name), shown and exposed; the
// caller would run it modally, the test drives it directly.
template <class List>
std::unique_ptr<List> open_list(const QString& form, const QString& clno, std::optional<int> number = 0)
{
    FormArgs args;
    args.texts = QStringList{clno};
    if (number)
        args.numbers = QList<int>{*number};
    std::unique_ptr<List> list(qobject_cast<List*>(form_registry::create(form, args)));
    if (!list)
        return list;
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()) || !activate(list.get()))
        list.reset();
    return list;
}

// What the user types into the place dialog; a box left as nullopt is not
// touched.
struct PlaceInput {
    std::optional<QString> chname;
    std::optional<QString> phone;
    std::optional<QString> ctc_sale;
    std::optional<QString> caddr;
};

void fill_place(QWidget* d, const PlaceInput& in)
{
    if (in.chname)
        type_into(control<QLineEdit>(d, "Edit_chname"), *in.chname);
    if (in.phone)
        type_into(control<QLineEdit>(d, "Edit_phone"), *in.phone);
    if (in.ctc_sale)
        type_into(control<QLineEdit>(d, "Edit_ctc_sale"), *in.ctc_sale);
    if (in.caddr)
        type_into(control<QLineEdit>(d, "Edit_caddr"), *in.caddr);
}

QString place_boxes(QWidget* d)
{
    QStringList out;
    for (const char* name : {"Edit_clno", "Edit_chname", "Edit_phone", "Edit_ctc_sale", "Edit_caddr"})
        out << control<QLineEdit>(d, name)->text();
    return out.join(QLatin1Char('|'));
}

// What one run of an add or change dialog left behind.
struct DialogRun {
    bool shown = false;
    QString caption;
    QString boxes_at_show;
    QString focus_at_show;
    bool clno_enabled = true;
    // The boxes as typed, before the (last) 保存.
    QString boxes_typed;
    bool open_after = false;
    QString boxes_after;
    QString focus_after;
    QList<ShownMessage> messages;
};

// Opens the dialog with `button` of `list`, saves each of `inputs` in turn
// while the dialog is open (before_save runs before each 保存), then closes
// it with 取消 when it is still open.
DialogRun run_dialog(ScriptedSeam& seam, QWidget* list, const char* button, const QList<PlaceInput>& inputs,
                     const std::function<void(QDialog*)>& before_save = {})
{
    DialogRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the dialog did not become active");
        run.caption = d->windowTitle();
        run.boxes_at_show = place_boxes(d);
        run.focus_at_show = focus_name(d);
        run.clno_enabled = control<QLineEdit>(d, "Edit_clno")->isEnabled();
        for (const PlaceInput& in : inputs) {
            if (!d->isVisible())
                break;
            fill_place(d, in);
            run.boxes_typed = place_boxes(d);
            if (before_save)
                before_save(d);
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        run.boxes_after = place_boxes(d);
        run.focus_after = focus_name(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    click(list, button);
    run.messages = seam.messages();
    return run;
}

// Each box of "a|b|c" trimmed, as 保存 trims them.
QString trimmed_boxes(const QString& boxes)
{
    QStringList out = boxes.split(QLatin1Char('|'));
    for (QString& box : out)
        box = box.trimmed();
    return out.join(QLatin1Char('|'));
}

QStringList texts_of(const QList<ShownMessage>& messages)
{
    QStringList out;
    for (const ShownMessage& m : messages)
        out << m.title + QLatin1Char(':') + m.text;
    return out;
}


// The pickup-call form as far as the place list needs it: the four shipper
// boxes (inside a panel of the form) and the call that opens the list by
// form name, in pick mode, for the form's customer.
class PickupCallForm : public QWidget {
public:
    PickupCallForm()
    {
        setObjectName(QStringLiteral("dp_callform"));
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel_shipper"));
        auto* layout = new QVBoxLayout(panel);
        for (const char* name : {"Edit_ctc_sale", "Edit_tel", "Edit_caddr", "Edit_shipp"}) {
            auto* box = new QLineEdit(panel);
            box->setObjectName(QLatin1String(name));
            box->setText(QStringLiteral("原值"));
            layout->addWidget(box);
        }
    }

    QString boxes() const
    {
        QStringList out;
        for (const char* name : {"Edit_shipp", "Edit_tel", "Edit_caddr", "Edit_ctc_sale"})
            out << findChild<QLineEdit*>(QLatin1String(name))->text();
        return out.join(QLatin1Char('|'));
    }

    // The list's result, or -1 when the form is not registered.
    int pick_place(const QString& clno, int pick_flag)
    {
        FormArgs args;
        args.texts = QStringList{clno, "Edit_ctc_sale", "Edit_tel", "Edit_caddr", "Edit_shipp"};
        args.numbers = QList<int>{pick_flag};
        args.object = this;
        auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("jb_base_cust_custchdialog"), args));
        if (!dialog)
            return -1;
        const int result = seam::run_dialog(dialog);
        delete dialog;
        return result;
    }
};

enum class PickBy { double_click, enter };

// In the shown list: the row `row` made current, then picked.
void pick_row(QDialog* list, int row, PickBy how)
{
    auto* grid = control<DataGrid>(list, "DBEh");
    RecordSet* rows = grid->record_set();
    if (row >= 0 && row < rows->record_count())
        rows->set_current(row);
    QCoreApplication::processEvents();
    if (how == PickBy::enter) {
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_Return);
    } else {
        const QModelIndex at = grid->model()->index(qMax(0, rows->current()), 1);
        const QPoint point = rows->is_empty() ? grid->viewport()->rect().center() : grid->visualRect(at).center();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    QCoreApplication::processEvents();
}

// What the user types into the note dialog.
struct NoteInput {
    std::optional<QString> information;
    std::optional<QString> remark;
};

QString note_boxes(QWidget* d)
{
    return QStringList{control<QLineEdit>(d, "Edit_clno")->text(),
                       control<QPlainTextEdit>(d, "Memo_info")->toPlainText(),
                       control<QLineEdit>(d, "Edit_remark")->text()}
        .join(QLatin1Char('|'));
}

DialogRun run_note_dialog(ScriptedSeam& seam, QWidget* list, const char* button, const NoteInput& input)
{
    DialogRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the dialog did not become active");
        run.caption = d->windowTitle();
        run.boxes_at_show = note_boxes(d);
        run.focus_at_show = focus_name(d);
        run.clno_enabled = control<QLineEdit>(d, "Edit_clno")->isEnabled();
        if (input.information)
            type_into(control<QPlainTextEdit>(d, "Memo_info"), *input.information);
        if (input.remark)
            type_into(control<QLineEdit>(d, "Edit_remark"), *input.remark);
        run.boxes_typed = note_boxes(d);
        click(d, "BitBtn_save");
        run.open_after = d->isVisible();
        run.boxes_after = note_boxes(d);
        run.focus_after = focus_name(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    click(list, button);
    run.messages = seam.messages();
    return run;
}

}  // namespace

Q_DECLARE_METATYPE(PlaceInput)
Q_DECLARE_METATYPE(NoteInput)
Q_DECLARE_METATYPE(PickBy)

class tst_custplaces : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<Session> session_;
    // The database holds more than places and notes changed since the seed
    // (a customer, a right or a procedure), or a test failed: the next
    // start() begins afresh.
    bool dirty_ = true;

    // The seed's places and notes on a database and a clerk logged in at
    // NA0. One login serves the tests that change only places and notes:
    // they get the seed's rows back; `more` (SQL run before the login) or a
    // dirty database makes a new database and a new login.
    bool start(const QString& more = QString())
    {
        if (!dirty_ && more.isEmpty() && session_) {
            seam_->clear();
            QString error;
            if (db_->exec(QStringLiteral("DELETE FROM custch; DELETE FROM cust_info;") + QString::fromUtf8(seed_rows),
                          &error))
                return true;
            qWarning("%s", qPrintable(error));
        }
        dirty_ = !more.isEmpty();
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
        db_ = std::make_unique<TestDatabase>();
        if (!db_->ok()) {
            qWarning("%s", qPrintable(db_->error()));
            return false;
        }
        QString error;
        if (!db_->exec(QString::fromUtf8(seed_rows), &error) || (!more.isEmpty() && !db_->exec(more, &error))) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<Session>();
        return session_->start(*db_, *seam_);
    }

    // Another station's (or the administrator's) statement; one that
    // changes more than places and notes spoils the database for the next
    // test.
    bool meanwhile(const QString& sql)
    {
        static const QRegularExpression only_ours(QStringLiteral("^(DELETE FROM|UPDATE) (custch|cust_info) "));
        if (!only_ours.match(sql).hasMatch())
            dirty_ = true;
        return db_->exec(sql);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            dirty_ = true;
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // ------------------------------------------------------------ places

    // The list the customer window opens: one customer's places (its code
    // compared without regard to case), the columns, the toolbar, no quick
    // search, the count; the grid has the focus.
    void place_list_shows_one_customer()
    {
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("ca1"));
        QVERIFY(list);
        QCOMPARE(list->objectName(), places_form);
        QCOMPARE(list->windowTitle(), QStringLiteral("客戶取件地"));
        QVERIFY(!list->pick_mode());
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(listed(list->ADOQuery, place_fields),
                 (QStringList{"CA1|甲總公司|02-1111-0001|甲一|臺北市甲路1號", "CA1|甲倉庫|02-1111-0002|甲二|臺北市甲路2號",
                              "CA1|Depot A|02-1111-0003|Ann|臺北市甲路3號"}));
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("3"));
        QVERIFY(control<QLabel>(list.get(), "Label_count")->isVisible());
        QVERIFY(control<QLabel>(list.get(), "Label106")->isVisible());
        QVERIFY(!control<QWidget>(list.get(), "Panel7")->isVisible());
        QCOMPARE(focus_name(list.get()), QStringLiteral("DBEh"));

        auto* grid = control<DataGrid>(list.get(), "DBEh");
        QStringList shown;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(shown, (QStringList{"clno=客戶代號", "chname=客戶名稱", "phone=電話", "ctc_sale=聯絡人", "caddr=地址"}));
        QStringList buttons;
        for (QPushButton* b : control<QWidget>(list.get(), "Panel4")->findChildren<QPushButton*>())
            if (b->isVisibleTo(list.get()))
                buttons << b->text();
        QCOMPARE(buttons, (QStringList{"新增", "修改", "刪除", "刷新", "EXCEL", "關閉"}));
    }

    // Adding two places in a row, renaming one, deleting one: the server
    // holds what was typed, the list mirrors it at once, and the count
    // stays as loaded until 刷新.
    void places_are_added_renamed_and_deleted()
    {
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("CA1"));
        QVERIFY(list);

        const DialogRun add = run_dialog(*seam_, list.get(), "BitBtn_add",
                                         {{"甲新倉", "02-1111-0004", "甲四", "臺北市甲路4號"},
                                          {"乙新倉", "02-1111-0005", "甲五", "臺北市甲路5號"}});
        QVERIFY(add.shown);
        QCOMPARE(add.caption, QStringLiteral("新增客戶取件地"));
        QCOMPARE(add.boxes_at_show, QStringLiteral("CA1||||"));
        QVERIFY(!add.clno_enabled);
        QCOMPARE(add.focus_at_show, QStringLiteral("Edit_chname"));
        // Ready for the next place after each save.
        QVERIFY(add.open_after);
        QCOMPARE(add.boxes_after, QStringLiteral("CA1||||"));
        QCOMPARE(add.focus_after, QStringLiteral("Edit_chname"));
        QCOMPARE(add.messages.size(), 2);
        for (const ShownMessage& m : add.messages) {
            QCOMPARE(m.title, title_question);
            QCOMPARE(m.text, QStringLiteral("你真的要保存這筆記錄嗎？"));
            QCOMPARE(m.default_button, seam::Yes);
        }
        const QStringList after_add{"CA1|甲總公司|02-1111-0001|甲一|臺北市甲路1號",
                                    "CA1|甲倉庫|02-1111-0002|甲二|臺北市甲路2號",
                                    "CA1|Depot A|02-1111-0003|Ann|臺北市甲路3號",
                                    "CA1|甲新倉|02-1111-0004|甲四|臺北市甲路4號",
                                    "CA1|乙新倉|02-1111-0005|甲五|臺北市甲路5號"};
        QCOMPARE(stored_places(*db_, "CA1"), after_add);
        QCOMPARE(listed(list->ADOQuery, place_fields), after_add);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.operator, c.updatedatetime > localtimestamp - "
                                                  "interval '1 hour' FROM custch c WHERE c.chname = '甲新倉'")),
                 QStringList{"CLK|true"});
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("3"));

        // Renaming 甲倉庫: the same row gets the new name (the old one went
        // as ChnameOld), the dialog closes.
        const QString id = rows_of_sql(*db_, QStringLiteral("SELECT id FROM custch WHERE chname = '甲倉庫'")).value(0);
        QVERIFY(list->ADOQuery->set_current(1));
        const DialogRun change = run_dialog(*seam_, list.get(), "BitBtn_edit",
                                            {{"甲北倉", "02-9999-0002", std::nullopt, std::nullopt}});
        QCOMPARE(change.caption, QStringLiteral("修改客戶取件地"));
        QCOMPARE(change.boxes_at_show, QStringLiteral("CA1|甲倉庫|02-1111-0002|甲二|臺北市甲路2號"));
        QCOMPARE(change.focus_at_show, QStringLiteral("Edit_chname"));
        QVERIFY(!change.open_after);
        QCOMPARE(texts_of(change.messages), QStringList{"提示:你真的要保存這筆記錄嗎？"});
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT chname, phone, ctc_sale FROM custch WHERE id = ?"), {id}),
                 QStringList{"甲北倉|02-9999-0002|甲二"});
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM custch WHERE clno = 'CA1'")),
                 QStringList{"5"});
        QCOMPARE(listed(list->ADOQuery, place_fields).value(1), QStringLiteral("CA1|甲北倉|02-9999-0002|甲二|臺北市甲路2號"));

        // 刪除 asks first (default No); No keeps the place, Yes deletes it.
        QVERIFY(list->ADOQuery->set_current(0));
        seam_->clear();
        seam_->answer(seam::No);
        click(list.get(), "BitBtn_delete");
        QCOMPARE(seam_->messages().size(), 1);
        QCOMPARE(seam_->messages().first().text, QStringLiteral("你真的要刪除這筆記錄嗎？"));
        QCOMPARE(seam_->messages().first().title, title_question);
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QCOMPARE(stored_places(*db_, "CA1").size(), 5);
        seam_->answer(seam::Yes);
        click(list.get(), "BitBtn_delete");
        QCOMPARE(seam_->messages().size(), 2);
        QCOMPARE(stored_places(*db_, "CA1").value(0), QStringLiteral("CA1|甲北倉|02-9999-0002|甲二|臺北市甲路2號"));
        QCOMPARE(stored_places(*db_, "CA1").size(), 4);
        QCOMPARE(list->ADOQuery->record_count(), 4);
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("3"));
        // The other customer's place was never touched.
        QCOMPARE(stored_places(*db_, "CB1"), QStringList{"CB1|乙總公司|07-2222-0001|乙一|高雄市乙路1號"});

        click(list.get(), "BitBtn_refresh");
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("4"));
        QCOMPARE(listed(list->ADOQuery, place_fields), stored_places(*db_, "CA1"));
    }

    // Each refusal of the place dialog: the message, the dialog left open
    // with what was typed, nothing stored.
    void place_refusals_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("row");  // the list's current row for a change
        QTest::addColumn<PlaceInput>("input");
        QTest::addColumn<QStringList>("answers");  // to the questions, in order
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");  // after the refusal
        const QString ask = QStringLiteral("提示:你真的要保存這筆記錄嗎？");
        const QString taken = QStringLiteral("警告:客戶名稱已存在！！！");
        const QString empty = QStringLiteral("警告:客戶名稱不能為空！！！");
        QTest::newRow("add, same name") << true << 0 << PlaceInput{"甲倉庫", "1", "2", "3"} << QStringList{}
                                        << QStringList{ask, taken} << "BitBtn_save";
        QTest::newRow("add, same name with blanks")
            << true << 0 << PlaceInput{"  甲倉庫 ", "1", {}, {}} << QStringList{} << QStringList{ask, taken}
            << "BitBtn_save";
        QTest::newRow("add, same name in other case")
            << true << 0 << PlaceInput{"depot a", {}, {}, {}} << QStringList{} << QStringList{ask, taken}
            << "BitBtn_save";
        QTest::newRow("rename to another place's name")
            << false << 0 << PlaceInput{"DEPOT A", {}, {}, {}} << QStringList{} << QStringList{ask, taken}
            << "BitBtn_save";
        QTest::newRow("add, no name") << true << 0 << PlaceInput{"", "1", "2", "3"} << QStringList{}
                                      << QStringList{empty} << "Edit_chname";
        QTest::newRow("add, name of blanks") << true << 0 << PlaceInput{"   ", "1", {}, {}} << QStringList{}
                                             << QStringList{empty} << "Edit_chname";
        QTest::newRow("change, name emptied") << false << 1 << PlaceInput{"", {}, {}, {}} << QStringList{}
                                              << QStringList{empty} << "Edit_chname";
        QTest::newRow("add, not saved on No") << true << 0 << PlaceInput{"甲新倉", {}, {}, {}} << QStringList{"No"}
                                              << QStringList{ask} << "BitBtn_save";
    }

    void place_refusals()
    {
        QFETCH(bool, add);
        QFETCH(int, row);
        QFETCH(PlaceInput, input);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("CA1"));
        QVERIFY(list);
        QVERIFY(list->ADOQuery->set_current(row));
        const QStringList before = all_places(*db_);
        const QStringList listed_before = listed(list->ADOQuery, place_fields);
        QString typed;
        const DialogRun run = run_dialog(*seam_, list.get(), add ? "BitBtn_add" : "BitBtn_edit", {input},
                                         [&](QDialog* d) {
                                             typed = place_boxes(d);
                                             for (const QString& a : answers)
                                                 seam_->answer(a == QLatin1String("No") ? seam::No : seam::Yes);
                                         });
        QCOMPARE(texts_of(run.messages), messages);
        QVERIFY(run.open_after);
        // Trimmed, otherwise as typed.
        QCOMPARE(run.boxes_after, trimmed_boxes(typed));
        if (focus == QLatin1String("Edit_chname"))
            QCOMPARE(run.focus_after, focus);
        QCOMPARE(all_places(*db_), before);
        QCOMPARE(listed(list->ADOQuery, place_fields), listed_before);
    }

    // Text that a statement built by pasting would take for its own syntax
    // is stored as typed (trimmed); over-long text is cut to the columns'
    // widths by the boxes; names that only a LIKE would take for existing
    // ones are new places.
    void hostile_place_text_is_stored_exactly_data()
    {
        QTest::addColumn<PlaceInput>("input");
        QTest::addColumn<QString>("stored");  // chname|phone|ctc_sale|caddr
        const QString long_name = QString(70, QChar(0x5009));
        QTest::newRow("quotes") << PlaceInput{"O'Brien \"甲\"", "02-'1'", "O'K", "'; DROP TABLE custch; --"}
                                << "O'Brien \"甲\"|02-'1'|O'K|'; DROP TABLE custch; --";
        QTest::newRow("wildcards") << PlaceInput{"100%_off", "%", "_", "%_%"} << "100%_off|%|_|%_%";
        QTest::newRow("underscore like 甲倉庫") << PlaceInput{"甲_庫", "1", "2", "3"} << "甲_庫|1|2|3";
        QTest::newRow("percent like every name") << PlaceInput{"%", "1", "2", "3"} << "%|1|2|3";
        QTest::newRow("backslashes") << PlaceInput{"C:\\倉\\", "\\", "a\\b", "\\\\"} << "C:\\倉\\|\\|a\\b|\\\\";
        QTest::newRow("Chinese") << PlaceInput{"臺北倉庫", "０２－１２３", "陳大文", "臺北市中正區重慶南路一段122號"}
                                 << "臺北倉庫|０２－１２３|陳大文|臺北市中正區重慶南路一段122號";
        QTest::newRow("over-long") << PlaceInput{long_name, QString(40, QLatin1Char('9')), QString(35, QChar(0x9673)),
                                                 QString(120, QChar(0x8DEF))}
                                   << long_name.left(60) + "|" + QString(30, QLatin1Char('9')) + "|"
                                          + QString(30, QChar(0x9673)) + "|" + QString(100, QChar(0x8DEF));
        QTest::newRow("blanks") << PlaceInput{"  甲 乙  ", "   ", " 丙 ", " 路 "} << "甲 乙|<null>|丙|路";
    }

    void hostile_place_text_is_stored_exactly()
    {
        QFETCH(PlaceInput, input);
        QFETCH(QString, stored);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("CA1"));
        QVERIFY(list);
        const QStringList others = all_places(*db_);
        const DialogRun run = run_dialog(*seam_, list.get(), "BitBtn_add", {input});
        QCOMPARE(texts_of(run.messages), QStringList{"提示:你真的要保存這筆記錄嗎？"});
        // The boxes took no more than the columns hold.
        QCOMPARE(trimmed_boxes(run.boxes_typed), QStringLiteral("CA1|") + QString(stored).replace("<null>", ""));
        QCOMPARE(stored_places(*db_, "CA1").size(), 4);
        QCOMPARE(stored_places(*db_, "CA1").last(), QStringLiteral("CA1|") + stored);
        QCOMPARE(all_places(*db_).mid(0, others.size()), others);
        QString in_list = listed(list->ADOQuery, place_fields).last();
        QCOMPARE(in_list.replace(QStringLiteral("||"), QStringLiteral("|<null>|")),
                 QStringLiteral("CA1|") + stored);
    }

    // A list opened for a code that is in no customer file, or whose
    // customer another station deleted meanwhile: nothing is stored and the
    // user is told.
    void places_of_no_customer_are_refused_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("before_save");  // SQL another station runs first
        QTest::newRow("code in no file") << "ZZ9" << QString();
        QTest::newRow("customer deleted meanwhile") << "NA3" << "DELETE FROM cust WHERE clno = 'NA3'";
    }

    void places_of_no_customer_are_refused()
    {
        QFETCH(QString, clno);
        QFETCH(QString, before_save);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, clno);
        QVERIFY(list);
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("0"));
        if (!before_save.isEmpty())
            QVERIFY(meanwhile(before_save));
        const QStringList before = all_places(*db_);
        const DialogRun run = run_dialog(*seam_, list.get(), "BitBtn_add", {{"新地方", "1", "2", "3"}});
        QCOMPARE(texts_of(run.messages), (QStringList{"提示:你真的要保存這筆記錄嗎？", "警告:客戶代號不存在！！！"}));
        QVERIFY(run.open_after);
        QCOMPARE(all_places(*db_), before);
        QCOMPARE(list->ADOQuery->record_count(), 0);
    }

    // A place another station deleted or renamed before this one's change or
    // delete: never a silent success. A change is refused with the dialog
    // open and nothing stored; a delete tells the user and the row leaves
    // the list, as it has left the server.
    void place_gone_meanwhile_data()
    {
        QTest::addColumn<bool>("delete_it");
        QTest::addColumn<QString>("rival");
        QTest::newRow("change, deleted") << false << "DELETE FROM custch WHERE chname = '甲總公司'";
        QTest::newRow("change, renamed") << false << "UPDATE custch SET chname = '別名' WHERE chname = '甲總公司'";
        QTest::newRow("delete, deleted") << true << "DELETE FROM custch WHERE chname = '甲總公司'";
    }

    void place_gone_meanwhile()
    {
        QFETCH(bool, delete_it);
        QFETCH(QString, rival);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("CA1"));
        QVERIFY(list);
        QVERIFY(list->ADOQuery->set_current(0));
        QVERIFY(meanwhile(rival));
        const QStringList before = all_places(*db_);
        const QString gone = QStringLiteral("警告:此客戶取件地已不存在，請重新刷新！！！");
        if (delete_it) {
            seam_->clear();
            seam_->answer(seam::Yes);
            click(list.get(), "BitBtn_delete");
            QCOMPARE(texts_of(seam_->messages()), (QStringList{"提示:你真的要刪除這筆記錄嗎？", gone}));
            QCOMPARE(listed(list->ADOQuery, {"chname"}), (QStringList{"甲倉庫", "Depot A"}));
        } else {
            const DialogRun run = run_dialog(*seam_, list.get(), "BitBtn_edit", {{"新名", "9", {}, {}}});
            QCOMPARE(texts_of(run.messages), (QStringList{"提示:你真的要保存這筆記錄嗎？", gone}));
            QVERIFY(run.open_after);
            QCOMPARE(listed(list->ADOQuery, {"chname"}), (QStringList{"甲總公司", "甲倉庫", "Depot A"}));
        }
        QCOMPARE(all_places(*db_), before);
    }

    // The list cannot be read (the station lost its right to the table):
    // the list's failure text, the count "0", and 新增 opens nothing. The
    // same for the notes.
    void unreadable_list_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::newRow("places") << places_form << "custch" << "無法獲取客戶取件地資料，請重新刷新！！！";
        QTest::newRow("notes") << notes_form << "cust_info" << "無法獲取客戶信息資料，請重新刷新！！！";
    }

    void unreadable_list()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, text);
        QVERIFY(start());
        QVERIFY(meanwhile(QStringLiteral("REVOKE SELECT ON %1 FROM kestrova_station").arg(table)));
        seam_->clear();
        auto list = open_list<QDialog>(form, QStringLiteral("CA1"), 1);
        QVERIFY(list);
        QCOMPARE(texts_of(seam_->messages()), QStringList{title_warning + ":" + text});
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("0"));
        seam_->clear();
        click(list.get(), "BitBtn_add");
        QCOMPARE(seam_->dialogs(), QStringList());
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The place procedure missing on the server: when the station logs in
    // without it the save cannot prepare it; when it goes while the list is
    // open the call fails. Either way one warning, nothing stored, the
    // dialog open and the list as it was.
    void place_procedure_missing_data()
    {
        QTest::addColumn<bool>("before_login");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing at login") << true << "警告:無法刷新參數，可能服務器已中斷！！！";
        // The first save prepares the procedure and finds it gone.
        QTest::newRow("dropped while open") << false << "警告:無法刷新參數，可能服務器已中斷！！！";
    }

    void place_procedure_missing()
    {
        QFETCH(bool, before_login);
        QFETCH(QString, warning);
        const QString drop = QStringLiteral("DROP FUNCTION st_kestrova_jb_base_cust_custch20071208");
        QVERIFY(start(before_login ? drop : QString()));
        auto list = open_list<Tjb_base_cust_custchdialog>(places_form, QStringLiteral("CA1"));
        QVERIFY(list);
        if (!before_login)
            QVERIFY(meanwhile(drop));
        const DialogRun run = run_dialog(*seam_, list.get(), "BitBtn_add", {{"新地方", {}, {}, {}}});
        QCOMPARE(texts_of(run.messages), (QStringList{"提示:你真的要保存這筆記錄嗎？", warning}));
        QVERIFY(run.open_after);
        QCOMPARE(run.boxes_after, QStringLiteral("CA1|新地方|||"));
        QCOMPARE(list->ADOQuery->record_count(), 3);
        QCOMPARE(stored_places(*db_, "CA1").size(), 3);
    }

    // Two stations adding or renaming to the same name at once: the unique
    // index decides, the second is refused and the first's place stays as
    // it stored it.
    void same_place_name_from_two_stations_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("old_name");
        QTest::newRow("both add") << int(DataClass::op_add) << QString();
        QTest::newRow("rename onto the other's new place") << int(DataClass::op_change) << QStringLiteral("甲倉庫");
    }

    void same_place_name_from_two_stations()
    {
        QFETCH(int, operation);
        QFETCH(QString, old_name);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QString::fromUtf8(seed_rows)));
        ServerLink link(QStringLiteral("tst_custplaces.station"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_base_cust_custch place;
        QCOMPARE(place.prepare_proc(link), QStringLiteral("1"));
        place.Clno = QStringLiteral("CA1");
        place.Chname = QStringLiteral("同名倉");
        place.Phone = QStringLiteral("我的");
        place.operator_ = QStringLiteral("CLK");
        const QStringList before = stored_places(db, "CA1");

        RivalTransaction rival(
            db, QStringLiteral("INSERT INTO custch (clno, chname, phone) VALUES ('CA1', '同名倉', '對手')"));
        QVERIFY(rival.wait_started());
        const QString result = place.save(nullptr, operation, false, nullptr, old_name);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(result, QStringLiteral("2"));
        QCOMPARE(stored_places(db, "CA1"), before + QStringList{"CA1|同名倉|對手|<null>|<null>"});
    }

    // What the procedure itself stores and answers, without a window: texts
    // cut to the columns by characters (one outside the basic plane counts
    // one), the customer's own spelling of its code, the answers of every
    // refusal, and a list given to the save mirrors only what was stored.
    void place_procedure_answers_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("old_name");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("chname");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("places");  // of CA1 afterwards
        const QStringList seeded{"CA1|甲總公司", "CA1|甲倉庫", "CA1|Depot A"};
        const QString wide = QString::fromUcs4(U"\U00020000").repeated(61);
        QTest::newRow("add under the code in other case")
            << int(DataClass::op_add) << QString() << "ca1" << "新倉" << "1" << seeded + QStringList{"CA1|新倉"};
        QTest::newRow("add, name beyond the basic plane cut by characters")
            << int(DataClass::op_add) << QString() << "CA1" << wide << "1"
            << seeded + QStringList{"CA1|" + QString::fromUcs4(U"\U00020000").repeated(60)};
        QTest::newRow("add, name taken") << int(DataClass::op_add) << QString() << "CA1" << "DEPOT a" << "2" << seeded;
        QTest::newRow("add, no customer") << int(DataClass::op_add) << QString() << "ZZ9" << "新倉" << "3" << seeded;
        QTest::newRow("rename in case only") << int(DataClass::op_change) << "Depot A" << "CA1" << "DEPOT A" << "1"
                                             << QStringList{"CA1|甲總公司", "CA1|甲倉庫", "CA1|DEPOT A"};
        QTest::newRow("change of a place not there")
            << int(DataClass::op_change) << "無此地" << "CA1" << "新倉" << "4" << seeded;
        QTest::newRow("change of another customer's place")
            << int(DataClass::op_change) << "乙總公司" << "CA1" << "新倉" << "4" << seeded;
        QTest::newRow("delete, name in other case") << int(DataClass::op_delete) << "depot a" << "CA1" << "depot a"
                                                    << "1" << QStringList{"CA1|甲總公司", "CA1|甲倉庫"};
        QTest::newRow("delete of a place not there")
            << int(DataClass::op_delete) << "無此地" << "CA1" << "無此地" << "4" << seeded;
    }

    void place_procedure_answers()
    {
        QFETCH(int, operation);
        QFETCH(QString, old_name);
        QFETCH(QString, clno);
        QFETCH(QString, chname);
        QFETCH(QString, result);
        QFETCH(QStringList, places);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QString::fromUtf8(seed_rows)));
        ServerLink link(QStringLiteral("tst_custplaces.station"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_base_cust_custch place;
        QCOMPARE(place.prepare_proc(link), QStringLiteral("1"));
        place.Clno = clno;
        place.Chname = chname;
        place.operator_ = QStringLiteral("CLK");
        place.UpdateDatetime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));

        // The list as loaded, on the place named old_name when it has one.
        RecordSet list;
        DbError error;
        QVERIFY(list.open_query(link.database(&error),
                                QStringLiteral("SELECT c.clno, c.chname, c.updatedatetime FROM custch c "
                                               "WHERE c.clno = 'CA1' ORDER BY c.id")));
        list.locate(QStringLiteral("chname"), old_name);
        const QStringList listed_before = listed(&list, {"clno", "chname"});

        QCOMPARE(place.save(nullptr, operation, false, &list, old_name), result);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT c.clno || '|' || c.chname FROM custch c "
                                                "WHERE c.clno = 'CA1' ORDER BY c.id")),
                 places);
        if (result != QLatin1String("1")) {
            QCOMPARE(listed(&list, {"clno", "chname"}), listed_before);
            return;
        }
        QCOMPARE(listed(&list, {"clno", "chname"}).size(), places.size());
        if (operation != DataClass::op_delete) {
            QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM custch c WHERE c.updatedatetime = "
                                                    "'2024-05-06 07:08:09' AND c.operator = 'CLK'")),
                     QStringList{"1"});
            QCOMPARE(list.field(QStringLiteral("updatedatetime")).toDateTime(), place.UpdateDatetime);
        }
    }

    // -------------------------------------------------------- pick mode

    // The pickup-call form opens the list by form name: a pick (double
    // click or Enter) writes the current place into its four boxes and
    // closes the list; without the pick flag, or on an empty list, nothing
    // is written and the list stays open.
    void pick_from_a_caller_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("row");
        QTest::addColumn<PickBy>("how");
        QTest::addColumn<QString>("boxes");  // name|telephone|address|contact
        QTest::addColumn<bool>("closed");
        const QString untouched = QStringLiteral("原值|原值|原值|原值");
        QTest::newRow("double click") << "CA1" << 1 << 1 << PickBy::double_click
                                      << "甲倉庫|02-1111-0002|臺北市甲路2號|甲二" << true;
        QTest::newRow("Enter") << "CA1" << 1 << 2 << PickBy::enter << "Depot A|02-1111-0003|臺北市甲路3號|Ann" << true;
        QTest::newRow("double click, pick off") << "CA1" << 0 << 1 << PickBy::double_click << untouched << false;
        QTest::newRow("Enter, pick off") << "CA1" << 0 << 1 << PickBy::enter << untouched << false;
        QTest::newRow("double click, empty list") << "NA3" << 1 << -1 << PickBy::double_click << untouched << false;
        QTest::newRow("Enter, empty list") << "NA3" << 1 << -1 << PickBy::enter << untouched << false;
    }

    void pick_from_a_caller()
    {
        QFETCH(QString, clno);
        QFETCH(int, flag);
        QFETCH(int, row);
        QFETCH(PickBy, how);
        QFETCH(QString, boxes);
        QFETCH(bool, closed);
        QVERIFY(start());
        PickupCallForm caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        bool open_after = true;
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            if (!activate(d))
                qWarning("the list did not become active");
            pick_row(d, row, how);
            open_after = d->isVisible();
            return d->result();
        });
        const int result = caller.pick_place(clno, flag);
        QCOMPARE(seam_->dialogs(), QStringList{places_form});
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(caller.boxes(), boxes);
        QCOMPARE(open_after, !closed);
        QCOMPARE(result, closed ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // In pick mode the maintenance buttons work: a place added from the
    // pickup-call form's list is saved for that form's customer, shows in
    // the list and is picked from it.
    void place_added_in_pick_mode_is_the_callers()
    {
        QVERIFY(start());
        PickupCallForm caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        DialogRun add;
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            if (!activate(d))
                qWarning("the list did not become active");
            add = run_dialog(*seam_, d, "BitBtn_add", {{"來電新址", "0911-222-333", "王先生", "桃園市來電路1號"}});
            activate(d);
            RecordSet* rows = control<DataGrid>(d, "DBEh")->record_set();
            pick_row(d, rows->record_count() - 1, PickBy::enter);
            return d->result();
        });
        QCOMPARE(caller.pick_place(QStringLiteral("CB1"), 1), int(QDialog::Accepted));
        QCOMPARE(texts_of(add.messages), QStringList{"提示:你真的要保存這筆記錄嗎？"});
        QCOMPARE(stored_places(*db_, "CB1"), (QStringList{"CB1|乙總公司|07-2222-0001|乙一|高雄市乙路1號",
                                                          "CB1|來電新址|0911-222-333|王先生|桃園市來電路1號"}));
        QCOMPARE(caller.boxes(), QStringLiteral("來電新址|0911-222-333|桃園市來電路1號|王先生"));
    }

    // ------------------------------------------------------------- notes

    // The note procedure without a window: an add under the customer's own
    // spelling of its code answers the new id; a note is changed or deleted
    // only under its own customer's code.
    void note_procedure_answers_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("note");  // information of the note sent, "" for an add
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("notes");  // clno|information afterwards, by id
        const QStringList seeded{"CA1|甲的第一條信息", "CA1|甲的第二條信息", "CB1|乙的信息"};
        QTest::newRow("add under the code in other case")
            << int(DataClass::op_add) << "ca1" << "" << "1" << seeded + QStringList{"CA1|新信息"};
        QTest::newRow("change") << int(DataClass::op_change) << "CA1" << "甲的第二條信息" << "1"
                                << QStringList{"CA1|甲的第一條信息", "CA1|新信息", "CB1|乙的信息"};
        QTest::newRow("change of another customer's note")
            << int(DataClass::op_change) << "CA1" << "乙的信息" << "3" << seeded;
        QTest::newRow("delete of another customer's note")
            << int(DataClass::op_delete) << "CA1" << "乙的信息" << "3" << seeded;
        QTest::newRow("delete, code in other case")
            << int(DataClass::op_delete) << "cb1" << "乙的信息" << "1"
            << QStringList{"CA1|甲的第一條信息", "CA1|甲的第二條信息"};
    }

    void note_procedure_answers()
    {
        QFETCH(int, operation);
        QFETCH(QString, clno);
        QFETCH(QString, note);
        QFETCH(QString, result);
        QFETCH(QStringList, notes);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QString::fromUtf8(seed_rows)));
        ServerLink link(QStringLiteral("tst_custplaces.station"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_base_cust_info info;
        QCOMPARE(info.prepare_proc(link), QStringLiteral("1"));
        const QString sent_id =
            note.isEmpty() ? QStringLiteral("0")
                           : rows_of_sql(db, QStringLiteral("SELECT id FROM cust_info WHERE information = ?"), {note})
                                 .value(0);
        info.id = sent_id.toInt();
        info.clno = clno;
        info.datem = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        info.information = QStringLiteral("新信息");
        info.operator_ = QStringLiteral("CLK");
        QCOMPARE(info.save(nullptr, operation, false, nullptr), result);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT i.clno || '|' || i.information FROM cust_info i ORDER BY i.id")),
                 notes);
        if (operation == DataClass::op_add)
            QCOMPARE(QString::number(info.id),
                     rows_of_sql(db, QStringLiteral("SELECT id FROM cust_info WHERE information = '新信息'")).value(0));
        else
            QCOMPARE(QString::number(info.id), sent_id);
    }

    // The customer window opens places and notes in the temporary file too:
    // a customer waiting there has both, under the file's spelling.
    void a_temporary_customer_has_places_and_notes()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO cust_temp (clno, cname, loc_code) VALUES ('TMP1', '暫存', 'NA0')")));
        ServerLink link(QStringLiteral("tst_custplaces.station"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_base_cust_custch place;
        QCOMPARE(place.prepare_proc(link), QStringLiteral("1"));
        place.Clno = QStringLiteral("tmp1");
        place.Chname = QStringLiteral("暫存倉");
        place.operator_ = QStringLiteral("CLK");
        place.UpdateDatetime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        QCOMPARE(place.save(nullptr, DataClass::op_add, false, nullptr, QString()), QStringLiteral("1"));
        Tjb_base_cust_info info;
        QCOMPARE(info.prepare_proc(link), QStringLiteral("1"));
        info.clno = QStringLiteral("tmp1");
        info.datem = place.UpdateDatetime;
        info.information = QStringLiteral("暫存客戶的信息");
        info.operator_ = QStringLiteral("CLK");
        QCOMPARE(info.save(nullptr, DataClass::op_add, false, nullptr), QStringLiteral("1"));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT clno || '|' || chname FROM custch WHERE clno ILIKE 'tmp1' "
                                                "UNION ALL SELECT clno || '|' || information FROM cust_info "
                                                "WHERE clno ILIKE 'tmp1'")),
                 (QStringList{"TMP1|暫存倉", "TMP1|暫存客戶的信息"}));
    }

    // The notes list the customer window opens: one customer's notes, the
    // columns, the toolbar, the count; 刪除 only with the delete flag 1.
    void note_list_and_its_delete_flag_data()
    {
        QTest::addColumn<int>("flag");  // -1: none given
        QTest::addColumn<bool>("deletes");
        QTest::newRow("flag 1") << 1 << true;
        QTest::newRow("flag 0") << 0 << false;
        QTest::newRow("flag 2") << 2 << false;
        QTest::newRow("no flag") << -1 << false;
    }

    void note_list_and_its_delete_flag()
    {
        QFETCH(int, flag);
        QFETCH(bool, deletes);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_infoform>(notes_form, QStringLiteral("ca1"),
                                                      flag < 0 ? std::nullopt : std::optional<int>(flag));
        QVERIFY(list);
        QCOMPARE(list->objectName(), notes_form);
        QCOMPARE(list->windowTitle(), QStringLiteral("客戶信息資料"));
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(listed(list->ADOQuery, note_fields), (QStringList{"CA1|甲的第一條信息|備一|CLK", "CA1|甲的第二條信息|<null>|CLK"}));
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("2"));
        QVERIFY(!control<QWidget>(list.get(), "Panel7")->isVisible());
        auto* grid = control<DataGrid>(list.get(), "DBEh");
        QStringList shown;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(shown, (QStringList{"clno=客戶代號", "datem=登記時間", "information=客戶信息", "remark=備注",
                                     "operator=登記人"}));
        QStringList buttons;
        for (QPushButton* b : control<QWidget>(list.get(), "Panel4")->findChildren<QPushButton*>())
            if (b->isVisibleTo(list.get()))
                buttons << b->text();
        QCOMPARE(buttons, (QStringList{"新增", "修改", "刪除", "刷新", "EXCEL", "關閉"}));

        auto* remove = control<QPushButton>(list.get(), "BitBtn_delete");
        QCOMPARE(remove->isEnabled(), deletes);
        seam_->clear();
        if (deletes)
            seam_->answer(seam::Yes);
        click(list.get(), "BitBtn_delete");
        QCOMPARE(stored_notes(*db_, "CA1").size(), deletes ? 1 : 2);
        QCOMPARE(seam_->texts().size(), deletes ? 1 : 0);
    }

    // A note added shows with the id the server gave it; a change saves the
    // time of the change on the server while the list keeps the time it
    // showed; a delete asks first; the count waits for 刷新.
    void notes_are_added_changed_and_deleted()
    {
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_infoform>(notes_form, QStringLiteral("CA1"), 1);
        QVERIFY(list);

        const DialogRun add = run_note_dialog(*seam_, list.get(), "BitBtn_add", {"新的信息\n第二行", "新備注"});
        QVERIFY(add.shown);
        QCOMPARE(add.caption, QStringLiteral("新增客戶信息資料"));
        QCOMPARE(add.boxes_at_show, QStringLiteral("CA1||"));
        QVERIFY(!add.clno_enabled);
        QCOMPARE(add.focus_at_show, QStringLiteral("Memo_info"));
        QVERIFY(!add.open_after);
        QCOMPARE(add.messages.size(), 1);
        QCOMPARE(add.messages.first().text, QStringLiteral("你真的要保存這筆記錄嗎？"));
        QCOMPARE(add.messages.first().default_button, seam::Yes);
        QCOMPARE(stored_notes(*db_, "CA1").last(), QStringLiteral("CA1|新的信息\n第二行|新備注|CLK"));
        const QString new_id =
            rows_of_sql(*db_, QStringLiteral("SELECT max(id) FROM cust_info WHERE clno = 'CA1'")).value(0);
        QCOMPARE(list->ADOQuery->record_count(), 3);
        QCOMPARE(list->ADOQuery->value(2, "id").toString(), new_id);
        QCOMPARE(listed(list->ADOQuery, note_fields).last(), QStringLiteral("CA1|新的信息\n第二行|新備注|CLK"));
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("2"));

        // Changing the first note.
        QVERIFY(list->ADOQuery->set_current(0));
        const QDateTime shown_datem = list->ADOQuery->field("datem").toDateTime();
        QCOMPARE(shown_datem, QDateTime(QDate(2024, 1, 3), QTime(10, 0)));
        const DialogRun change = run_note_dialog(*seam_, list.get(), "BitBtn_edit", {"改過的信息", ""});
        QCOMPARE(change.caption, QStringLiteral("修改客戶信息資料"));
        QCOMPARE(change.boxes_at_show, QStringLiteral("CA1|甲的第一條信息|備一"));
        QCOMPARE(change.focus_at_show, QStringLiteral("Memo_info"));
        QVERIFY(!change.open_after);
        QCOMPARE(stored_notes(*db_, "CA1").first(), QStringLiteral("CA1|改過的信息|<null>|CLK"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT i.datem > localtimestamp - interval '1 hour' "
                                                  "FROM cust_info i WHERE i.information = '改過的信息'")),
                 QStringList{"true"});
        QCOMPARE(list->ADOQuery->value(0, "datem").toDateTime(), shown_datem);
        QCOMPARE(list->ADOQuery->value(0, "information").toString(), QStringLiteral("改過的信息"));
        QVERIFY(list->ADOQuery->value(0, "update_date").toDateTime() > QDateTime(QDate(2024, 1, 4), QTime()));

        // Deleting the added note.
        QVERIFY(list->ADOQuery->set_current(2));
        seam_->clear();
        seam_->answer(seam::Yes);
        click(list.get(), "BitBtn_delete");
        QCOMPARE(seam_->messages().size(), 1);
        QCOMPARE(seam_->messages().first().text, QStringLiteral("你真的要刪除這筆記錄嗎？"));
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM cust_info WHERE id = ?"), {new_id}),
                 QStringList{"0"});
        QCOMPARE(list->ADOQuery->record_count(), 2);
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("2"));
        QCOMPARE(stored_notes(*db_, "CB1"), QStringList{"CB1|乙的信息||NBU"});

        // Reloaded, the changed note carries its new time and comes last.
        click(list.get(), "BitBtn_refresh");
        QCOMPARE(label_text(list.get(), "Label_count"), QStringLiteral("2"));
        QCOMPARE(listed(list->ADOQuery, {"information"}), (QStringList{"甲的第二條信息", "改過的信息"}));
        QVERIFY(list->ADOQuery->value(1, "datem").toDateTime() > QDateTime(QDate(2024, 2, 3), QTime(10, 0)));
    }

    // Refusals of the note dialog: the message, the dialog open with what
    // was typed, nothing stored.
    void note_refusals_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<bool>("add");
        QTest::addColumn<NoteInput>("input");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("rival");  // SQL another station runs before the save
        QTest::addColumn<QStringList>("messages");
        const QString ask = QStringLiteral("提示:你真的要保存這筆記錄嗎？");
        QTest::newRow("empty note") << "CA1" << true << NoteInput{"", "備"} << QString() << QString()
                                    << QStringList{"警告:客戶信息不能為空！！！"};
        QTest::newRow("note of blanks and lines") << "CA1" << true << NoteInput{"  \n \n ", {}} << QString()
                                                  << QString() << QStringList{"警告:客戶信息不能為空！！！"};
        QTest::newRow("change, note emptied") << "CA1" << false << NoteInput{"", {}} << QString() << QString()
                                              << QStringList{"警告:客戶信息不能為空！！！"};
        QTest::newRow("not saved on No") << "CA1" << true << NoteInput{"信息", {}} << "No" << QString()
                                         << QStringList{ask};
        QTest::newRow("code in no file") << "ZZ9" << true << NoteInput{"信息", {}} << QString() << QString()
                                         << QStringList{ask, "警告:客戶代號不存在！！！"};
        QTest::newRow("customer deleted meanwhile") << "CA1" << true << NoteInput{"信息", {}} << QString()
                                                    << "DELETE FROM cust WHERE clno = 'CA1'"
                                                    << QStringList{ask, "警告:客戶代號不存在！！！"};
        QTest::newRow("change of a note deleted meanwhile")
            << "CA1" << false << NoteInput{"信息", {}} << QString()
            << "DELETE FROM cust_info WHERE information = '甲的第一條信息'"
            << QStringList{ask, "警告:此客戶信息已不存在，請重新刷新！！！"};
    }

    void note_refusals()
    {
        QFETCH(QString, clno);
        QFETCH(bool, add);
        QFETCH(NoteInput, input);
        QFETCH(QString, answer);
        QFETCH(QString, rival);
        QFETCH(QStringList, messages);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_infoform>(notes_form, clno, 1);
        QVERIFY(list);
        if (!rival.isEmpty())
            QVERIFY(meanwhile(rival));
        const QStringList before = all_notes(*db_);
        const QStringList listed_before = listed(list->ADOQuery, note_fields);
        seam_->clear();
        if (answer == QLatin1String("No"))
            seam_->answer(seam::No);
        QString typed;
        DialogRun run;
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            if (input.information)
                type_into(control<QPlainTextEdit>(d, "Memo_info"), *input.information);
            if (input.remark)
                type_into(control<QLineEdit>(d, "Edit_remark"), *input.remark);
            typed = note_boxes(d);
            click(d, "BitBtn_save");
            run.open_after = d->isVisible();
            run.boxes_after = note_boxes(d);
            run.focus_after = focus_name(d);
            if (d->isVisible())
                click(d, "BitBtn_close");
            return d->result();
        });
        click(list.get(), add ? "BitBtn_add" : "BitBtn_edit");
        QCOMPARE(texts_of(seam_->messages()), messages);
        QVERIFY(run.open_after);
        // Trimmed, otherwise as typed.
        QCOMPARE(run.boxes_after, trimmed_boxes(typed));
        if (messages.last().contains(QStringLiteral("不能為空")))
            QCOMPARE(run.focus_after, QStringLiteral("Memo_info"));
        QCOMPARE(all_notes(*db_), before);
        QCOMPARE(listed(list->ADOQuery, note_fields), listed_before);
    }

    // Deleting a note another station deleted first: the user is told and
    // the row leaves the list.
    void note_deleted_meanwhile()
    {
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_infoform>(notes_form, QStringLiteral("CA1"), 1);
        QVERIFY(list);
        QVERIFY(list->ADOQuery->set_current(1));
        QVERIFY(meanwhile(QStringLiteral("DELETE FROM cust_info WHERE information = '甲的第二條信息'")));
        const QStringList before = all_notes(*db_);
        seam_->clear();
        seam_->answer(seam::Yes);
        click(list.get(), "BitBtn_delete");
        QCOMPARE(texts_of(seam_->messages()),
                 (QStringList{"提示:你真的要刪除這筆記錄嗎？", "警告:此客戶信息已不存在，請重新刷新！！！"}));
        QCOMPARE(listed(list->ADOQuery, {"information"}), QStringList{"甲的第一條信息"});
        QCOMPARE(all_notes(*db_), before);
    }

    // Notes with text a pasted statement would take for syntax, on several
    // lines (Enter in the note starts a new line), and over-long ones cut to
    // the columns' widths by the boxes, are stored exactly.
    void hostile_note_text_is_stored_exactly_data()
    {
        QTest::addColumn<NoteInput>("input");
        QTest::addColumn<QString>("stored");  // information|remark
        const QString long_note = QStringLiteral("甲") + QString(519, QLatin1Char('x'));
        QTest::newRow("quotes") << NoteInput{"O'Brien \"說\" '); DELETE FROM cust_info; --", "it's"}
                                << "O'Brien \"說\" '); DELETE FROM cust_info; --|it's";
        QTest::newRow("wildcards") << NoteInput{"100%_off", "%_"} << "100%_off|%_";
        QTest::newRow("backslashes") << NoteInput{"C:\\temp\\", "\\\\"} << "C:\\temp\\|\\\\";
        QTest::newRow("lines") << NoteInput{"第一行\n第二行\n\n第四行", "備注"} << "第一行\n第二行\n\n第四行|備注";
        QTest::newRow("over-long") << NoteInput{long_note, QString(120, QChar(0x5099))}
                                   << long_note.left(500) + "|" + QString(100, QChar(0x5099));
        QTest::newRow("blanks") << NoteInput{"  前後空白  ", "   "} << "前後空白|<null>";
    }

    void hostile_note_text_is_stored_exactly()
    {
        QFETCH(NoteInput, input);
        QFETCH(QString, stored);
        QVERIFY(start());
        auto list = open_list<Tjb_base_cust_infoform>(notes_form, QStringLiteral("CA1"), 1);
        QVERIFY(list);
        const DialogRun run = run_note_dialog(*seam_, list.get(), "BitBtn_add", input);
        QCOMPARE(texts_of(run.messages), QStringList{"提示:你真的要保存這筆記錄嗎？"});
        QVERIFY(!run.open_after);
        // The boxes took no more than the columns hold.
        QCOMPARE(trimmed_boxes(run.boxes_typed), QStringLiteral("CA1|") + QString(stored).replace("<null>", ""));
        QCOMPARE(stored_notes(*db_, "CA1").size(), 3);
        QCOMPARE(stored_notes(*db_, "CA1").last(), QStringLiteral("CA1|") + stored + QStringLiteral("|CLK"));
        QString in_list = listed(list->ADOQuery, note_fields).last();
        QCOMPARE(in_list.replace(QStringLiteral("||"), QStringLiteral("|<null>|")),
                 QStringLiteral("CA1|") + stored + QStringLiteral("|CLK"));
        QCOMPARE(stored_notes(*db_, "CB1"), QStringList{"CB1|乙的信息||NBU"});
    }
};

QTEST_MAIN(tst_custplaces)
#include "tst_custplaces.moc"

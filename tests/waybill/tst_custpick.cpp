// The customer pick list "客戶資料" as the check dialogs and print dialogs
// open it: after a real login at NA0 the customers come from the cache the
// login downloaded (own customers with quotes, %, Chinese, a character
// outside Big5, an over-long name, a customer without phone and contact);
// the list shows them in code order whatever another form left on the
// shared list; F5 to F8 choose the search field and the search finds a row;
// Enter or a double click writes the customer into the opener's controls by
// its caller code; Esc and an empty list write nothing.

#include "datagrid.h"
#include "datamodule_m.h"
#include "edithelpers.h"
#include "filter.h"
#include "formregistry.h"
#include "localcache.h"
#include "logindriver.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testserver.h"
#include "teststation.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A name of 60 characters (chname's width) with a character outside Big5
// and the basic plane where an edit 30 units wide ends.
QString long_name()
{
    return QString(28, QChar(0x6c5f)) + QStringLiteral("行𩸽") + QString(30, QLatin1Char('X'));
}

// Customers of NA0 besides the fixture's CA1; CB1 of NB0 is not
// downloaded by a clerk of NA0.
QString more_customers()
{
    return QStringLiteral(
               "INSERT INTO cust (clno, cname, chname, caddr, ename1, ename2, enaddr1, enaddr2, city, country, "
               "phone, faxno, ctc_sale, loc_code) VALUES "
               "('C01', '丙', '丙公司 O''Brien', '臺北市丙路1號', 'ALPHA', 'BETA CO', 'NO. 1 C RD', 'DA-AN', "
               " 'TAIPEI', 'TAIWAN', '02-0000-0001', '02-0000-0009', '王小明', 'NA0'), "
               "('c02', '丁', '50%_折扣行', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'NA0'), "
               "('C03', '戊', '%1', '高雄市', 'LONG', NULL, NULL, NULL, NULL, NULL, '07-0000-0003', NULL, "
               " '陳𩸽', 'NA0')")
        .arg(long_name());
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

QStringList codes(const RecordSet* rows)
{
    QStringList out;
    for (int i = 0; rows && rows->is_active() && i < rows->record_count(); ++i)
        out << rows->value(i, QStringLiteral("clno")).toString();
    return out;
}

QString current_code(const DataGrid* grid)
{
    const RecordSet* rows = grid->record_set();
    return rows && rows->is_active() && rows->current() >= 0 ? rows->field(QStringLiteral("clno")).toString()
                                                              : QString();
}

// The opener: edits named as the caller code's window names them, each
// holding "old" until the list writes.
struct Opener {
    std::unique_ptr<QDialog> window = std::make_unique<QDialog>();
    QMap<QString, QLineEdit*> boxes;
    bool exposed = false;

    // `width` > 0: each edit takes that many UTF-16 units (maxLength);
    // `column_width` > 0: each edit is limited to a column of that many
    // characters, as windows limit their edits to the server's columns.
    explicit Opener(const QStringList& names, int width = 0, int column_width = 0)
    {
        window->setObjectName(QStringLiteral("opener"));
        auto* grid = new QGridLayout(window.get());
        RecordSet column;
        FieldDef text;
        text.name = QStringLiteral("text");
        text.kind = FieldKind::Text;
        text.size = column_width;
        column.define({text});
        for (const QString& name : names) {
            auto* box = new QLineEdit(window.get());
            box->setObjectName(name);
            if (width > 0)
                box->setMaxLength(width);
            limit_to_column(box, &column, QStringLiteral("text"));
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

// What one opening of the list showed and left.
struct PickRun {
    bool shown = false;
    QString caption;
    QStringList listed;     // the codes in the grid's order when shown
    QString radio;          // the checked search choice when shown
    QString focus;          // the control with the focus when shown
    QStringList titles;     // the titles of the shown columns
    QStringList choices;    // the search choices offered
    bool open_after = false;
    bool chosen = false;
    int result = -1;
    QVariantMap row;
};

using Act = std::function<void(QDialog*, DataGrid*)>;

PickRun pick(ScriptedSeam& seam, QWidget* opener, int code, const Act& act)
{
    PickRun run;
    FormArgs args;
    args.mode = code;
    args.object = opener;
    auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("o_clientdialog"), args));
    if (!dialog) {
        qWarning("the customer pick list is not registered");
        return run;
    }
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the pick list did not become active");
        run.caption = d->windowTitle();
        auto* grid = control<DataGrid>(d, QStringLiteral("DBEh"));
        run.listed = codes(grid->record_set());
        for (QRadioButton* r : d->findChildren<QRadioButton*>()) {
            if (r->isChecked())
                run.radio = r->text();
            if (r->isVisible())
                run.choices << r->text();
        }
        run.focus = focus_name();
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                run.titles << grid->column(i).title;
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
    run.row = dialog->property("chosen_row").toMap();
    delete dialog;
    return run;
}

// The search as a user makes it: the field's F key, the text typed, Enter.
void search_for(QDialog* d, Qt::Key field_key, const QString& text)
{
    QTest::keyClick(QApplication::focusWidget(), field_key);
    auto* box = control<QComboBox>(d, QStringLiteral("ComboBox_search"));
    box->lineEdit()->clear();
    type_text(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

void double_click_current(DataGrid* grid)
{
    const QRect cell = grid->visualRect(grid->model()->index(grid->record_set()->current(), 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

enum class Choose { Enter, DoubleClick };

struct ChoiceCase {
    int code = 0;
    QStringList boxes;
    QString clno;  // searched by code (F5)
    Choose how = Choose::Enter;
};

}  // namespace

Q_DECLARE_METATYPE(ChoiceCase)

class tst_custpick : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    RecordSet* shared_list() { return &TDataModule_m::instance()->ADOQuery_agent10; }

private slots:
    // One login for the whole class: the list only reads the cache the
    // login downloaded, and each case leaves the shared list closed.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY(db_->ok());
        QVERIFY(db_->exec(more_customers()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}, options));
        QVERIFY(TDataModule_m::instance());
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    void init()
    {
        TDataModule_m::instance()->close_cache_queries();
        seam_->clear();
    }

    // The own station's customers from the downloaded cache, in code order,
    // with the four columns shown, the company-name search chosen and the
    // focus in the search box; whether the shared list was closed, open in
    // another order or left filtered by another form.
    void list_on_show_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("closed") << "closed";
        QTest::newRow("open in another order") << "sorted";
        QTest::newRow("filtered by another form") << "filtered";
    }

    void list_on_show()
    {
        QFETCH(QString, before);
        RecordSet* list = shared_list();
        if (before != QLatin1String("closed")) {
            QVERIFY(open_local_cache(list, QStringLiteral("cust")));
            list->set_sort(QStringLiteral("chname DESC"));
            if (before == QLatin1String("filtered"))
                list->set_filter(Filter::eq(QStringLiteral("clno"), QStringLiteral("CA1")));
        }
        Opener opener({"dbedit_clno", "dbedit_shipp"});
        QVERIFY(opener.exposed);
        const PickRun run = pick(*seam_, opener.window.get(), 6, [](QDialog*, DataGrid*) {});
        QVERIFY(run.shown);
        QCOMPARE(run.caption.section(QStringLiteral(" ---"), 0, 0), QStringLiteral("客戶資料"));
        QCOMPARE(run.listed, (QStringList{"C01", "c02", "C03", "CA1"}));
        QCOMPARE(run.titles, (QStringList{"客戶代號", "公司名稱", "電話", "聯絡人"}));
        QCOMPARE(run.choices, (QStringList{"客戶代號(F5)", "公司名稱(F6)", "電話(F7)", "聯絡人(F8)"}));
        QCOMPARE(run.radio, QStringLiteral("公司名稱(F6)"));
        QCOMPARE(run.focus, QStringLiteral("ComboBox_search"));
        QVERIFY(!run.chosen);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // A choice writes the customer into the opener's controls as its code
    // says and closes the list with "chosen" set: the name line of code 3
    // keeps its two blanks without phone and contact, code 3020 joins the
    // English name parts without a separator, texts arrive as stored
    // (quotes, %, characters outside Big5), and a code no opener has writes
    // nothing but is still a choice.
    void choice_writes_by_code_data()
    {
        QTest::addColumn<ChoiceCase>("pick");
        QTest::addColumn<QStringList>("written");
        const QStringList domestic{"dbedit_clno", "dbedit_shipp", "dbedit_sdname", "dbedit_sdaddr1", "dbEdit_sdtel"};
        const QStringList print{"edit_clno",   "Edit_chname", "edit_caddr",   "Edit_ename1",
                                "Edit_ename2", "Edit_eaddr1", "Edit_eaddr2",  "Edit_city",
                                "Edit_country", "Edit_phone", "Edit_fax",     "Edit_contact"};
        const QStringList invoice{"Edit_clno", "Edit_chname", "edit_enname", "Edit_caddr", "edit_enaddr1",
                                  "edit_enaddr2"};
        QTest::newRow("6 check A sender, double click")
            << ChoiceCase{6, {"dbedit_clno", "dbedit_shipp"}, "C01", Choose::DoubleClick}
            << QStringList{"C01", "丙公司 O'Brien"};
        QTest::newRow("7 check A collect customer, Enter")
            << ChoiceCase{7, {"Edit_sdaddr2", "Edit_enconsin2"}, "c02", Choose::Enter}
            << QStringList{"c02", "50%_折扣行"};
        QTest::newRow("3 domestic, name line") << ChoiceCase{3, domestic, "C01", Choose::Enter}
                                               << QStringList{"C01", "丙公司 O'Brien 02-0000-0001 王小明", "王小明",
                                                              "臺北市丙路1號", "02-0000-0001"};
        QTest::newRow("3 domestic, no phone nor contact: two blanks")
            << ChoiceCase{3, domestic, "c02", Choose::DoubleClick}
            << QStringList{"c02", "50%_折扣行  ", "", "", ""};
        QTest::newRow("3 domestic, outside Big5")
            << ChoiceCase{3, domestic, "C03", Choose::Enter}
            << QStringList{"C03", long_name() + " 07-0000-0003 陳𩸽", "陳𩸽", "高雄市", "07-0000-0003"};
        QTest::newRow("4 international sender")
            << ChoiceCase{4, {"dbedit_clno", "dbedit_shipp", "dbedit_sdname"}, "CA1", Choose::Enter}
            << QStringList{"CA1", "甲客戶有限公司", "甲先生"};
        QTest::newRow("5 international collect customer")
            << ChoiceCase{5, {"Edit_sdaddr2", "Edit_enconsin2"}, "CA1", Choose::DoubleClick}
            << QStringList{"CA1", "甲客戶有限公司"};
        QTest::newRow("3000 print job") << ChoiceCase{3000, print, "C01", Choose::Enter}
                                        << QStringList{"C01",    "丙公司 O'Brien", "臺北市丙路1號", "ALPHA",
                                                       "BETA CO", "NO. 1 C RD",    "DA-AN",       "TAIPEI",
                                                       "TAIWAN", "02-0000-0001",  "02-0000-0009", "王小明"};
        QTest::newRow("3020 invoice, English name parts joined")
            << ChoiceCase{3020, invoice, "C01", Choose::Enter}
            << QStringList{"C01", "丙公司 O'Brien", "ALPHABETA CO", "臺北市丙路1號", "NO. 1 C RD", "DA-AN"};
        QTest::newRow("3020 invoice, empty parts")
            << ChoiceCase{3020, invoice, "c02", Choose::Enter}
            << QStringList{"c02", "50%_折扣行", "", "", "", ""};
        QTest::newRow("another code writes nothing")
            << ChoiceCase{8, {"dbedit_clno", "dbedit_shipp", "Edit_sdaddr2", "edit_clno", "Edit_clno"}, "C01",
                          Choose::Enter}
            << QStringList{"old", "old", "old", "old", "old"};
    }

    void choice_writes_by_code()
    {
        QFETCH(ChoiceCase, pick);
        QFETCH(QStringList, written);
        Opener opener(pick.boxes);
        QVERIFY(opener.exposed);
        QString found;
        const PickRun run = ::pick(*seam_, opener.window.get(), pick.code, [&](QDialog* d, DataGrid* grid) {
            search_for(d, Qt::Key_F5, pick.clno);
            found = current_code(grid);
            if (pick.how == Choose::Enter)
                QTest::keyClick(grid, Qt::Key_Return);
            else
                double_click_current(grid);
        });
        QVERIFY(run.shown);
        QCOMPARE(found, pick.clno);
        QVERIFY(!run.open_after);
        QVERIFY(run.chosen);
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(run.row.value(QStringLiteral("clno")).toString(), pick.clno);
        QCOMPARE(opener.texts(pick.boxes), written);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // An opener's edit narrower than the customer's name takes what fits,
    // never half of a character outside the basic plane: an edit limited to
    // a column takes its characters as the server counts them, one with
    // only a maxLength its UTF-16 units.
    void narrow_edit_keeps_whole_characters_data()
    {
        QTest::addColumn<int>("max_length");
        QTest::addColumn<int>("column_width");
        QTest::addColumn<QString>("kept");
        QTest::newRow("column of 30 characters") << 0 << 30 << long_name().left(31);
        QTest::newRow("maxLength of 30 units") << 30 << 0 << long_name().left(29);
    }

    void narrow_edit_keeps_whole_characters()
    {
        QFETCH(int, max_length);
        QFETCH(int, column_width);
        QFETCH(QString, kept);
        const QStringList boxes{"Edit_sdaddr2", "Edit_enconsin2"};
        Opener opener(boxes, max_length, column_width);
        QVERIFY(opener.exposed);
        const PickRun run = pick(*seam_, opener.window.get(), 7, [&](QDialog* d, DataGrid* grid) {
            search_for(d, Qt::Key_F5, QStringLiteral("C03"));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QVERIFY(run.chosen);
        const QString name = opener.boxes.value(QStringLiteral("Edit_enconsin2"))->text();
        QCOMPARE(name, kept);
        QVERIFY(name.isValidUtf16());
        QCOMPARE(opener.boxes.value(QStringLiteral("Edit_sdaddr2"))->text(), QStringLiteral("C03"));
    }

    // No choice: Esc closes and writes nothing; with the cache file gone the
    // list is empty, Enter and a double click in it do nothing and it stays
    // open until Esc.
    void no_choice_data()
    {
        QTest::addColumn<bool>("cache_gone");
        QTest::newRow("Esc") << false;
        QTest::newRow("no cache file") << true;
    }

    void no_choice()
    {
        QFETCH(bool, cache_gone);
        const QString file = cache_file_path(QStringLiteral("cust"));
        const QString aside = file + QStringLiteral(".aside");
        if (cache_gone)
            QVERIFY(QFile::rename(file, aside));
        const QStringList boxes{"dbedit_clno", "dbedit_shipp"};
        Opener opener(boxes);
        QVERIFY(opener.exposed);
        bool open_on_empty = true;
        const PickRun run = pick(*seam_, opener.window.get(), 6, [&](QDialog* d, DataGrid* grid) {
            if (cache_gone) {
                grid->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(grid, Qt::Key_Return);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
                QCoreApplication::processEvents();
                open_on_empty = d->isVisible();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        if (cache_gone)
            QVERIFY(QFile::rename(aside, file));
        QVERIFY(run.shown);
        QCOMPARE(run.listed.size(), cache_gone ? 0 : 4);
        QVERIFY(open_on_empty);
        QVERIFY(!run.open_after);
        QVERIFY(!run.chosen);
        QCOMPARE(run.result, int(QDialog::Rejected));
        QVERIFY(run.row.isEmpty());
        QCOMPARE(opener.texts(boxes), (QStringList{"old", "old"}));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // F5 to F8 choose 客戶代號, 公司名稱, 電話, 聯絡人 and put the focus into
    // the search box; F3 comes back to it from the grid. The search finds
    // the first row containing the text without regard to case (wildcards
    // are plain characters), keeps the text once in the history and gives
    // the grid the focus; a text found nowhere leaves the current row, the
    // text selected in the box.
    void search_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("current");  // "" : the row before
        QTest::newRow("F5 code, lower case") << int(Qt::Key_F5) << "ca" << "客戶代號(F5)" << "CA1";
        QTest::newRow("F6 name, quote") << int(Qt::Key_F6) << "o'brien" << "公司名稱(F6)" << "C01";
        QTest::newRow("F6 name, percent") << int(Qt::Key_F6) << "%_" << "公司名稱(F6)" << "c02";
        QTest::newRow("F7 phone") << int(Qt::Key_F7) << "1111" << "電話(F7)" << "CA1";
        QTest::newRow("F8 contact outside Big5") << int(Qt::Key_F8) << "𩸽" << "聯絡人(F8)" << "C03";
        QTest::newRow("F6 nothing matches") << int(Qt::Key_F6) << "zzz" << "公司名稱(F6)" << "";
        QTest::newRow("F7 a wildcard matches nothing") << int(Qt::Key_F7) << "%" << "電話(F7)" << "";
    }

    void search()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, radio);
        QFETCH(QString, current);
        Opener opener({"dbedit_clno", "dbedit_shipp"});
        QVERIFY(opener.exposed);
        QString checked, focus_after_key, found, focus_after, selected, back_by_f3;
        int history = -1;
        QString before;
        pick(*seam_, opener.window.get(), 6, [&](QDialog* d, DataGrid* grid) {
            grid->record_set()->set_current(2);
            before = current_code(grid);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            for (QRadioButton* r : d->findChildren<QRadioButton*>())
                if (r->isChecked())
                    checked = r->text();
            focus_after_key = focus_name();
            auto* box = control<QComboBox>(d, QStringLiteral("ComboBox_search"));
            type_text(box->lineEdit(), text);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            found = current_code(grid);
            focus_after = focus_name();
            selected = box->lineEdit()->selectedText();
            // The same text again does not grow the history.
            if (!current.isEmpty()) {
                type_text(box->lineEdit(), text);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                history = box->count();
                QTest::keyClick(grid, Qt::Key_F3);
                back_by_f3 = focus_name();
            }
        });
        QCOMPARE(checked, radio);
        QCOMPARE(focus_after_key, QStringLiteral("ComboBox_search"));
        if (current.isEmpty()) {
            QCOMPARE(found, before);
            QCOMPARE(focus_after, QStringLiteral("ComboBox_search"));
            QCOMPARE(selected, text);
        } else {
            QCOMPARE(found, current);
            QCOMPARE(focus_after, QStringLiteral("DBEh"));
            QCOMPARE(history, 1);
            QCOMPARE(back_by_f3, QStringLiteral("ComboBox_search"));
        }
    }
};

QTEST_MAIN(tst_custpick)
#include "tst_custpick.moc"

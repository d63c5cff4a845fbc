// Customers and couriers bound to pickup areas: the rules of the add and
// change dialogs without a window (the ready-time repair, the walk over the
// memo's codes), the four dialogs driven through their objectNames against
// the test network after a real login, the two procedures as a station
// calls them (the acting user, formats, areas that do not exist, unbinding),
// two workstations binding the same customer or courier at once, and a
// binding reaching the pickup-area lookups of another login's download.

#include "couriers_areas_kit.h"

#include "d_jb_base_pickuparea.h"
#include "datagrid.h"
#include "edithelpers.h"
#include "jb_base_pickuparea_altersectordlg.h"
#include "jb_base_pickuparea_insertcustdlg.h"
#include "jb_base_pickuparea_insertcustdlg2.h"
#include "jb_base_pickuparea_insertemployeenewdlg.h"
#include "link_masterdata.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "pickuparea_binding.h"
#include "pickuparea_customersave.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kit;

namespace {

const Attempt clerk{"CLK", "clk1"};  // NA0

// Until the migration that widens cust.redytime to the eleven characters of
// "HH:MM,HH:MM" is in, the test database gets the same change (the cache
// view reads the column, so it is made again around the change).
const char* widen_ready_time =
    "DO $$\n"
    "DECLARE\n"
    "    v_def   text;\n"
    "    v_owner text;\n"
    "BEGIN\n"
    "    IF (SELECT a.atttypmod - 4 FROM pg_attribute a\n"
    "         WHERE a.attrelid = 'cust'::regclass AND a.attname = 'redytime') < 11 THEN\n"
    "        v_def := pg_get_viewdef('kestrova_cust_cache'::regclass);\n"
    "        SELECT pg_get_userbyid(c.relowner) INTO v_owner FROM pg_class c WHERE c.oid = 'kestrova_cust_cache'::regclass;\n"
    "        DROP VIEW kestrova_cust_cache;\n"
    "        ALTER TABLE cust ALTER COLUMN redytime TYPE varchar(11);\n"
    "        ALTER TABLE cust_temp ALTER COLUMN redytime TYPE varchar(11);\n"
    "        EXECUTE 'CREATE VIEW kestrova_cust_cache AS ' || v_def;\n"
    "        EXECUTE format('ALTER VIEW kestrova_cust_cache OWNER TO %I', v_owner);\n"
    "        GRANT SELECT ON kestrova_cust_cache TO kestrova_station;\n"
    "    END IF;\n"
    "END\n"
    "$$\n";

// The rows the cases start from, laid again before each case:
//   area PA2 of NA0 (besides the network's PA1);
//   customers of NA0 without an area: CP1..CP3, O'K, C%1, 客戶甲; CQ1 in PA1
//   with its pickup; couriers (外務 of NA0) SA5, SA6 without an area, and
//   the network's SA1 in PA1 as the network has it.
const char* fixture =
    "DELETE FROM cust WHERE clno IN ('CP1', 'CP2', 'CP3', 'O''K', 'C%1', '客戶甲', 'CQ1');\n"
    "DELETE FROM sector WHERE member IN ('SA1', 'SA5', 'SA6');\n"
    "DELETE FROM pickuparea WHERE pickupareano = 'PA2';\n"
    "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code, dateend, operator)\n"
    "VALUES ('PA2', '甲二區', 'NA0', '1899-12-30 20:00:00', 'CLK');\n"
    "INSERT INTO cust (clno, cname, chname, loc_code, pickuparea, dayofweek, redytime, remark5) VALUES\n"
    "    ('CP1', '一號', '一號有限公司', 'NA0', NULL, NULL, NULL, NULL),\n"
    "    ('CP2', '二號', '二號有限公司', 'NA0', NULL, '1- - - - - - ', '09:00,10:00', '舊說明'),\n"
    "    ('CP3', '三號', '三號有限公司', 'NA0', NULL, NULL, NULL, NULL),\n"
    "    ('O''K', '引號', '引號''公司\"', 'NA0', NULL, NULL, NULL, NULL),\n"
    "    ('C%1', '百分', '百分%公司', 'NA0', NULL, NULL, NULL, NULL),\n"
    "    ('客戶甲', '中文', '中文代號公司', 'NA0', NULL, NULL, NULL, NULL),\n"
    "    ('CQ1', '已綁', '已綁有限公司', 'NA0', 'PA1', '1-1-1-1-1-0-0', '08:00,17:00', '按門鈴');\n"
    "UPDATE cust SET pickuparea = NULL WHERE clno = 'CA1';\n"
    "INSERT INTO sector (member, name, loc_code, \"group\", phone, pickuparea, recetype, network, operator) VALUES\n"
    "    ('SA5', '五號外務', 'NA0', '外務', '0911-000-005', NULL, 'SMS', 'na', 'ADM'),\n"
    "    ('SA6', '六號外務', 'NA0', '外務', NULL, NULL, NULL, 'na', 'ADM');\n"
    "INSERT INTO sector (member, name, loc_code, \"group\", phone, inp_iunit, inp_nunit, area, pickuparea, recetype,\n"
    "                    network, operator) VALUES\n"
    "    ('SA1', '甲外務', 'NA0', '外務', '0911-000-001', 1, 2, '甲一區', 'PA1', 'GPRS', 'na', 'CLK');\n";

// A customer's binding as stored: area|days|ready time|note|last user.
QString stored_customer(const TestDatabase& db, const QString& clno)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT c.pickuparea, c.dayofweek, c.redytime, c.remark5, c.ename2 "
                                      "FROM cust c WHERE c.clno = ?"),
                       {clno})
        .join(QLatin1Char('\n'));
}

// A courier's binding as stored: area|phone|mode|operator|stamped.
QString stored_courier(const TestDatabase& db, const QString& member)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT s.pickuparea, s.phone, s.recetype, s.operator, "
                                      "s.update_date > localtimestamp - interval '1 hour' "
                                      "FROM sector s WHERE s.member = ?"),
                       {member})
        .join(QLatin1Char('\n'));
}

// The customer panel's list of an area, as the form reads it.
bool open_customers(RecordSet* list, const QString& area)
{
    return Tlinkserver_status::open_query(nullptr, list,
                                          QStringLiteral("SELECT c.dayofweek, c.redytime, c.remark5, c.clno, c.chname, "
                                                         "c.pickuparea FROM cust c WHERE c.pickuparea = ? "
                                                         "ORDER BY c.clno"),
                                          QString(), {area});
}

bool open_couriers(RecordSet* list, const QString& area)
{
    return Tlinkserver_status::open_query(nullptr, list,
                                          QStringLiteral("SELECT s.pickuparea, s.member, s.name, s.phone, s.recetype "
                                                         "FROM sector s WHERE s.pickuparea = ? ORDER BY s.member"),
                                          QString(), {area});
}

// A list's rows, each "a|b|…" of the fields given.
QStringList rows_of(const RecordSet* list, const QStringList& fields)
{
    QStringList out;
    for (int row = 0; row < list->record_count(); ++row) {
        QStringList cells;
        for (const QString& f : fields)
            cells << list->value(row, f).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

const QStringList customer_fields{"clno", "chname", "pickuparea", "dayofweek", "redytime", "remark5"};
const QStringList courier_fields{"pickuparea", "member", "name", "phone", "recetype"};

// What the pickup-area form's save_area_customer does: its one customer
// record filled, the acting user as Operator, saved.
struct FormSave {
    Tjb_Base_PickUpArea_Cust cust;
    QList<PickupCustomerValues> sent;
    // Runs before each save with the code about to be sent.
    std::function<void(const QString&)> before;

    PickupCustomerSave callable()
    {
        return [this](QWidget* window, int operation, bool show_refusal, const PickupCustomerValues& v,
                      RecordSet* list) {
            if (before)
                before(v.clno);
            sent << v;
            cust.Chname = v.chname;
            cust.Clno = v.clno;
            cust.Remark5 = v.remark5;
            cust.Redytime = v.redytime;
            cust.Dayofweek = v.dayofweek;
            cust.PickUpArea = v.pickuparea;
            cust.Operator = login().login_userid;
            return cust.save(operation, list, window, show_refusal);
        };
    }
};

QStringList titles(const ScriptedSeam& seam)
{
    QStringList out;
    for (const ShownMessage& m : seam.messages())
        out << m.title;
    return out;
}

QPlainTextEdit* memo(QWidget* d, const char* name)
{
    return control<QPlainTextEdit>(d, name);
}

// Into a memo as the user types it: its text replaced, a line break by
// Enter.
void type_memo(QPlainTextEdit* memo, const QString& text)
{
    memo->setFocus(Qt::TabFocusReason);
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        type_text(memo, lines.at(i));
    }
    QCoreApplication::processEvents();
}

// Presses a key in the focused control of an active dialog.
void press(QWidget* d, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, key);
    QCoreApplication::processEvents();
}

}  // namespace

class tst_pickupbinding : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    bool start_session()
    {
        session_.reset();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        return session_->start(*db_, *seam_, clerk, options);
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        QString why;
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(widen_ready_time), &error), qPrintable(error));
        QVERIFY2(db_->exec(QString::fromUtf8(fixture), &error), qPrintable(error));
        // The clerk keeps the pickup areas (調度區域資料, N125) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '125'")));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(start_session());
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
    }

    void init()
    {
        if (!db_)
            return;
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(fixture), &error), qPrintable(error));
        // A fresh script: a handler a failed case left must not answer the
        // next case's dialog.
        seam_.reset();
        seam_ = std::make_unique<ScriptedSeam>();
    }

    // ------------------------------------------------ rules without a window

    // Leaving 可取件時間 (its text with the mask's blanks).
    void ready_time_left_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("left");
        QTest::newRow("blank") << "  :  ,  :  " << "00:00,00:00";
        QTest::newRow("valid") << "08:30,17:45" << "08:30,17:45";
        QTest::newRow("hour 25 first, valid second") << "25:00,13:00" << "00:00,13:00";
        QTest::newRow("second invalid") << "08:00,99:99" << "08:00,00:00";
        QTest::newRow("both invalid") << "24:00,12:61" << "00:00,00:00";
        QTest::newRow("first half typed") << "08:  ,17:00" << "00:00,17:00";
        QTest::newRow("only the first time") << "07:15,  :  " << "07:15,00:00";
        QTest::newRow("minute 60 is a time to the program") << "10:60,11:00" << "10:60,11:00";
    }

    void ready_time_left()
    {
        QFETCH(QString, shown);
        QFETCH(QString, left);
        QCOMPARE(pickup_binding::ready_time_left(shown), left);
    }

    // The walk from the last line to the first: what each result does to
    // the memo and the count, and a failure ending it at once.
    void walk_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("results");  // by trimmed code, "1" when not given
        QTest::addColumn<QStringList>("asked");     // the codes saved, in order
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("finished");
        QTest::newRow("five codes, two unknown")
            << QStringList{"A1", "X1", " A2 ", "X2", "A3"} << QStringList{"X1=2", "X2=2"}
            << QStringList{"A3", "X2", "A2", "X1", "A1"} << QStringList{"X1", "X2"} << 3 << true;
        QTest::newRow("blank lines go unasked") << QStringList{"", "A1", "   ", "\t", "A2"} << QStringList{}
                                                << QStringList{"A2", "A1"} << QStringList{} << 2 << true;
        QTest::newRow("failure ends the walk")
            << QStringList{"A1", "A2", "", "A3", "A4"} << QStringList{"A3="} << QStringList{"A4", "A3"}
            << QStringList{"A1", "A2", "", "A3"} << 1 << false;
        QTest::newRow("an error text ends it too")
            << QStringList{"A1", "X1", "A2"} << QStringList{"X1=2", "A1=connection lost"}
            << QStringList{"A2", "X1", "A1"} << QStringList{"A1", "X1"} << 1 << false;
        QTest::newRow("failure on the last line keeps all")
            << QStringList{"A1", "A2"} << QStringList{"A2="} << QStringList{"A2"} << QStringList{"A1", "A2"} << 0
            << false;
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{} << QStringList{} << 0 << true;
    }

    void walk()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, results);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, left);
        QFETCH(int, added);
        QFETCH(bool, finished);
        QStringList saved;
        const pickup_binding::Walk w = pickup_binding::add_codes(lines, [&](const QString& code) {
            saved << code;
            for (const QString& r : results)
                if (r.section(QLatin1Char('='), 0, 0) == code)
                    return r.section(QLatin1Char('='), 1);
            return QStringLiteral("1");
        });
        QCOMPARE(saved, asked);
        QCOMPARE(lines, left);
        QCOMPARE(w.added, added);
        QCOMPARE(w.finished, finished);
    }

    void memo_lines()
    {
        using namespace pickup_binding;
        QCOMPARE(pickup_binding::memo_lines(QString()), QStringList());
        QCOMPARE(pickup_binding::memo_lines(QStringLiteral("A\n")), QStringList{"A"});
        QCOMPARE(pickup_binding::memo_lines(QStringLiteral("A\n\nB")), (QStringList{"A", "", "B"}));
        QVERIFY(is_listed({QStringLiteral(" SA1 ")}, QStringLiteral("SA1")));
        QVERIFY(!is_listed({QStringLiteral("sa1")}, QStringLiteral("SA1")));
        QCOMPARE(pickup_days(QStringLiteral(" - - - - - - ")), QString());
        QCOMPARE(pickup_days(QStringLiteral("1- - - - - - ")), QStringLiteral("1- - - - - - "));
    }

    // ------------------------------------------------------ adding customers

    // 新增 of the customer panel: the codes are walked from the last line to
    // the first and bound to the dialog's area; the server's customers are
    // counted and leave the memo, unknown codes stay and are announced.
    // Codes with quotes, % and Chinese are codes like any other; a %
    // matches nothing.
    void add_customers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("memo_after");
        QTest::addColumn<QStringList>("listed");  // the list's rows after, in walk order
        const QString ask = Tjb_base_pickuparea_insertcustdialog2::text_ask_add;
        const QString unknown = Tjb_base_pickuparea_insertcustdialog2::text_unknown;
        const auto added = [](int n) { return Tjb_base_pickuparea_insertcustdialog2::text_added(n); };
        QTest::newRow("five codes, two unknown")
            << "CP1\nNX1\n CP2 \nNX2\nCP3" << int(seam::Yes) << QStringList{ask, added(3), unknown} << "NX1\nNX2"
            << QStringList{"CP3|三號有限公司|PA2|||", "CP2|二號有限公司|PA2|1- - - - - - |09:00,10:00|舊說明",
                           "CP1|一號有限公司|PA2|||"};
        QTest::newRow("blank lines, all known") << "\n cp1 \n\n   \n" << int(seam::Yes) << QStringList{ask, added(1)}
                                                << "" << QStringList{"cp1|一號有限公司|PA2|||"};
        QTest::newRow("quotes, percent and Chinese")
            << "O'K\nC%1\n客戶甲\n%\nC_1\n'; DROP TABLE cust; --" << int(seam::Yes)
            << QStringList{ask, added(3), unknown} << "%\nC_1\n'; DROP TABLE cust; --"
            << QStringList{"客戶甲|中文代號公司|PA2|||", "C%1|百分%公司|PA2|||", "O'K|引號'公司\"|PA2|||"};
        QTest::newRow("a customer of another area moves here with its pickup")
            << "CQ1" << int(seam::Yes) << QStringList{ask, added(1)} << ""
            << QStringList{"CQ1|已綁有限公司|PA2|1-1-1-1-1-0-0|08:00,17:00|按門鈴"};
        QTest::newRow("none known") << "NX1\nNX2" << int(seam::Yes) << QStringList{ask, added(0), unknown}
                                    << "NX1\nNX2" << QStringList{};
        QTest::newRow("answered No") << "CP1\nCP2" << int(seam::No) << QStringList{ask} << "CP1\nCP2" << QStringList{};
    }

    void add_customers()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(QString, memo_after);
        QFETCH(QStringList, listed);
        const QStringList others = rows_of_sql(*db_, QStringLiteral("SELECT c.clno, c.pickuparea FROM cust c "
                                                                    "WHERE c.pickuparea IS DISTINCT FROM 'PA2' "
                                                                    "AND upper(c.clno) NOT IN ('CP1', 'CP2', 'CP3', "
                                                                    "'O''K', 'C%1', '客戶甲', 'CQ1') ORDER BY 1"));
        RecordSet list;
        QVERIFY(open_customers(&list, QStringLiteral("PA2")));
        FormSave form;
        Tjb_base_pickuparea_insertcustdialog2 d(1, QStringLiteral("PA2"), &list, form.callable());
        QString caption, shown_memo;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            caption = dialog->windowTitle();
            type_memo(memo(dialog, "Memo_clno"), typed);
            seam_->answer(seam::Button(answer));
            click(dialog, "BitBtn_save");
            shown_memo = memo(dialog, "Memo_clno")->toPlainText();
            return int(QDialog::Rejected);
        });
        seam::run_dialog(&d);
        QCOMPARE(caption, QStringLiteral("新增區域客戶資料"));
        QCOMPARE(seam_->texts(), texts);
        QCOMPARE(titles(*seam_), QStringList(texts.size(), seam::title_info));
        QCOMPARE(shown_memo, memo_after);
        QCOMPARE(rows_of(&list, customer_fields), listed);
        // Every customer the list shows is bound on the server, by the
        // acting user, and no other customer changed.
        for (const QString& row : listed) {
            const QString clno = row.section(QLatin1Char('|'), 0, 0);
            QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.pickuparea, c.ename2 FROM cust c WHERE upper(c.clno) = "
                                                      "upper(?)"),
                                 {clno}),
                     QStringList{"PA2|CLK"});
        }
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM cust c WHERE c.pickuparea = 'PA2'")),
                 QStringList{QString::number(listed.size())});
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.clno, c.pickuparea FROM cust c "
                                                  "WHERE c.pickuparea IS DISTINCT FROM 'PA2' "
                                                  "AND upper(c.clno) NOT IN ('CP1', 'CP2', 'CP3', "
                                                  "'O''K', 'C%1', '客戶甲', 'CQ1') ORDER BY 1")),
                 others);
        for (const PickupCustomerValues& v : form.sent) {
            QCOMPARE(v.pickuparea, QStringLiteral("PA2"));
            QVERIFY(v.dayofweek.isEmpty() && v.redytime.isEmpty() && v.remark5.isEmpty() && v.chname.isEmpty());
        }
    }

    // An empty memo asks nothing and puts the focus in it; "..." and F4 in
    // the memo add the customer chosen in the lookup as a line.
    void add_customers_memo_and_lookup()
    {
        RecordSet list;
        QVERIFY(open_customers(&list, QStringLiteral("PA2")));
        FormSave form;
        Tjb_base_pickuparea_insertcustdialog2 d(1, QStringLiteral("PA2"), &list, form.callable());
        QString focus_after_empty, after_lookups;
        bool listed1 = false, listed2 = false;
        QStringList lookups;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            type_memo(memo(dialog, "Memo_clno"), QStringLiteral("  \n "));
            click(dialog, "BitBtn_save");
            focus_after_empty = focus_name();
            type_memo(memo(dialog, "Memo_clno"), QStringLiteral("CP2\n"));
            seam_->on_dialog([&](QDialog* lookup) {
                lookups << lookup->objectName();
                return choose_in_lookup(QStringLiteral("CP1"), &listed1)(lookup);
            });
            click(dialog, "BitBtn_clno");
            seam_->on_dialog([&](QDialog* lookup) {
                lookups << lookup->objectName();
                return choose_in_lookup(QStringLiteral("CA1"), &listed2)(lookup);
            });
            // Back in the dialog after the lookup, the focus in the memo.
            activate(dialog);
            memo(dialog, "Memo_clno")->setFocus();
            press(dialog, Qt::Key_F4);
            after_lookups = memo(dialog, "Memo_clno")->toPlainText();
            return int(QDialog::Rejected);
        });
        seam::run_dialog(&d);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(focus_after_empty, QStringLiteral("Memo_clno"));
        QVERIFY(listed1 && listed2);
        QCOMPARE(lookups.size(), 2);
        QCOMPARE(after_lookups, QStringLiteral("CP2\nCP1\nCA1"));
        QVERIFY(form.sent.isEmpty());
    }

    // A save that fails ends the walk at once: its failure is the only
    // message, the lines saved before it are gone, the failed line and those
    // above it stay. Here the area is deleted by another workstation after
    // the first customer was bound; the server refuses an area it does not
    // have.
    void failed_save_ends_the_walk()
    {
        RecordSet list;
        QVERIFY(open_customers(&list, QStringLiteral("PA2")));
        FormSave form;
        form.before = [this](const QString& code) {
            if (code == QLatin1String("CP2"))
                QVERIFY(db_->exec(QStringLiteral("DELETE FROM pickuparea WHERE pickupareano = 'PA2'")));
        };
        Tjb_base_pickuparea_insertcustdialog2 d(1, QStringLiteral("PA2"), &list, form.callable());
        QString shown_memo;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            type_memo(memo(dialog, "Memo_clno"), QStringLiteral("CP1\nNX1\nCP2\nCP3"));
            seam_->answer(seam::Yes);
            click(dialog, "BitBtn_save");
            shown_memo = memo(dialog, "Memo_clno")->toPlainText();
            return int(QDialog::Rejected);
        });
        seam::run_dialog(&d);
        QCOMPARE(seam_->texts(), (QStringList{Tjb_base_pickuparea_insertcustdialog2::text_ask_add,
                                              QStringLiteral("無法保存區域客戶資料，請重新保存！！！")}));
        QCOMPARE(shown_memo, QStringLiteral("CP1\nNX1\nCP2"));
        QCOMPARE(rows_of(&list, {QStringLiteral("clno")}), QStringList{"CP3"});
        QCOMPARE(stored_customer(*db_, "CP3"), QStringLiteral("PA2|<null>|<null>|<null>|CLK"));
        QCOMPARE(stored_customer(*db_, "CP2").section(QLatin1Char('|'), 0, 0), QStringLiteral("<null>"));
        QCOMPARE(stored_customer(*db_, "CP1").section(QLatin1Char('|'), 0, 0), QStringLiteral("<null>"));
    }

    // ---------------------------------------------- a customer's pickup

    // 修改 of the customer panel: the row shown, the code and name locked,
    // the focus in 周叫件日; the ready time repaired when left (blank, an
    // hour 25, a second time that is none) and, when the save comes from
    // within the field, at the save; an empty area sent, so the customer
    // keeps its area; the list row mirrors what the server stored.
    void change_customer_pickup_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("ready");     // typed digits
        QTest::addColumn<bool>("leave");        // Tab out of the field before saving
        QTest::addColumn<QString>("shown");     // the field after leaving it (when left)
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("stored");    // area|days|ready|note|user
        QTest::newRow("valid times") << "1010100" << "08301745" << true << "08:30,17:45" << "  後門 "
                                     << "PA1|1-0-1-0-1-0-0|08:30,17:45|後門|CLK";
        QTest::newRow("blank ready time") << "1111100" << "" << true << "00:00,00:00" << "按門鈴"
                                          << "PA1|1-1-1-1-1-0-0|00:00,00:00|按門鈴|CLK";
        QTest::newRow("hour 25 first, valid second") << "1111100" << "25001300" << true << "00:00,13:00" << "按門鈴"
                                                     << "PA1|1-1-1-1-1-0-0|00:00,13:00|按門鈴|CLK";
        QTest::newRow("second time is none") << "1111100" << "08009999" << true << "08:00,00:00" << ""
                                             << "PA1|1-1-1-1-1-0-0|08:00,00:00|<null>|CLK";
        QTest::newRow("saved from within the field") << "1111100" << "2500" << false << "" << "x"
                                                     << "PA1|1-1-1-1-1-0-0|00:00,00:00|x|CLK";
        QTest::newRow("no pickup day") << "" << "09001000" << true << "09:00,10:00" << "'%\"客"
                                       << "PA1|<null>|09:00,10:00|'%\"客|CLK";
    }

    void change_customer_pickup()
    {
        QFETCH(QString, days);
        QFETCH(QString, ready);
        QFETCH(bool, leave);
        QFETCH(QString, shown);
        QFETCH(QString, note);
        QFETCH(QString, stored);
        QVERIFY(db_->exec(QStringLiteral("UPDATE cust SET pickuparea = 'PA1' WHERE clno = 'CP1'")));
        RecordSet list;
        QVERIFY(open_customers(&list, QStringLiteral("PA1")));
        QVERIFY(list.locate(QStringLiteral("clno"), QStringLiteral("CQ1")));
        FormSave form;
        Tjb_base_pickuparea_insertcustdialog d(2, &list, form.callable());
        QString caption, focus_at_show, fields_at_show, after_leaving;
        bool code_enabled = true, name_enabled = true, closed = false;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            caption = dialog->windowTitle();
            focus_at_show = focus_name();
            QStringList fields;
            for (const char* name : {"Edit_clno", "Edit_chname", "edit_dayofweek", "edit_redytime"})
                fields << control<QLineEdit>(dialog, name)->displayText();
            fields << memo(dialog, "Memo_remark5")->toPlainText();
            fields_at_show = fields.join(QLatin1Char('|'));
            code_enabled = control<QWidget>(dialog, "Edit_clno")->isEnabled();
            name_enabled = control<QWidget>(dialog, "Edit_chname")->isEnabled();
            type_into(control<QWidget>(dialog, "edit_dayofweek"), days);
            auto* time = control<QLineEdit>(dialog, "edit_redytime");
            type_into(time, ready);
            if (leave) {
                press(dialog, Qt::Key_Tab);
                after_leaving = time->displayText();
                type_into(memo(dialog, "Memo_remark5"), note);
                seam_->answer(seam::Yes);
                click(dialog, "BitBtn_save");
            } else {
                // F2 where the user typed.
                memo(dialog, "Memo_remark5")->setPlainText(note);
                time->setFocus();
                seam_->answer(seam::Yes);
                press(dialog, Qt::Key_F2);
                for (int i = 0; i < 100 && dialog->isVisible(); ++i)
                    QTest::qWait(50);
            }
            closed = !dialog->isVisible();
            return dialog->result();
        });
        seam::run_dialog(&d);
        QCOMPARE(caption, QStringLiteral("修改區域客戶資料"));
        QCOMPARE(focus_at_show, QStringLiteral("edit_dayofweek"));
        QCOMPARE(fields_at_show, QStringLiteral("CQ1|已綁有限公司|1-1-1-1-1-0-0|08:00,17:00|按門鈴"));
        QVERIFY(!code_enabled);
        QVERIFY(!name_enabled);
        if (leave)
            QCOMPARE(after_leaving, shown);
        QCOMPARE(seam_->texts(), QStringList{Tjb_base_pickuparea_insertcustdialog::text_ask_save});
        QVERIFY(closed);
        QCOMPARE(form.sent.size(), 1);
        QCOMPARE(form.sent.first().pickuparea, QString());
        QCOMPARE(stored_customer(*db_, "CQ1"), stored);
        const QStringList s = stored.split(QLatin1Char('|'));
        QVERIFY(list.locate(QStringLiteral("clno"), QStringLiteral("CQ1")));
        QCOMPARE(rows_of(&list, customer_fields).at(list.current()),
                 QStringList({"CQ1", "已綁有限公司", "PA1", s[1], s[2], s[3]}).join(QLatin1Char('|'))
                     .replace(QStringLiteral("<null>"), QString()));
        // The other customer of the list is untouched.
        QCOMPARE(stored_customer(*db_, "CP1"), QStringLiteral("PA1|<null>|<null>|<null>|<null>"));
    }

    // A customer deleted meanwhile: the server's refusal is shown, the
    // dialog stays open, the list keeps its row.
    void change_of_a_customer_gone()
    {
        RecordSet list;
        QVERIFY(open_customers(&list, QStringLiteral("PA1")));
        QVERIFY(list.locate(QStringLiteral("clno"), QStringLiteral("CQ1")));
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cust WHERE clno = 'CQ1'")));
        FormSave form;
        Tjb_base_pickuparea_insertcustdialog d(2, &list, form.callable());
        bool open_after = false;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            seam_->answer(seam::Yes);
            click(dialog, "BitBtn_save");
            open_after = dialog->isVisible();
            return int(QDialog::Rejected);
        });
        seam::run_dialog(&d);
        QCOMPARE(seam_->texts(), (QStringList{Tjb_base_pickuparea_insertcustdialog::text_ask_save,
                                              QStringLiteral("客戶代號不存在！！！")}));
        QCOMPARE(seam_->messages().last().title, seam::title_warning);
        QVERIFY(open_after);
        QCOMPARE(rows_of(&list, {QStringLiteral("clno"), QStringLiteral("redytime")}), QStringList{"CQ1|08:00,17:00"});
    }

    // -------------------------------------------------------- couriers

    // 新增外務員: the courier cache in the grid; "<" adds the current courier
    // and moves on, but not a courier listed already ("外務代號重復！！！",
    // the row stays); a double click adds; "<<" adds the rest silently. The
    // save binds each known courier to the dialog's area with the acting
    // user, the unknown code stays and is announced.
    void add_couriers()
    {
        RecordSet list;
        QVERIFY(open_couriers(&list, QStringLiteral("PA1")));
        // The courier panel shows PA1; the area list's current row is PA2.
        Tjb_base_pickuparea_insertemployeenewdialog d(1, QStringLiteral("PA2"), &list, login().login_userid);
        QString caption, memo_steps;
        QStringList grid_members, current_steps, texts_steps;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            caption = dialog->windowTitle();
            auto* dlg = static_cast<Tjb_base_pickuparea_insertemployeenewdialog*>(dialog);
            RecordSet* couriers = dlg->couriers();
            auto* grid = control<DataGrid>(dialog, "DBEh");
            if (!couriers || grid->record_set() != couriers)
                return int(QDialog::Rejected);
            grid_members = column(couriers, QStringLiteral("member"));
            auto* m = memo(dialog, "Memo_Sector");
            const auto current = [&] { return couriers->field(QStringLiteral("member")).toString(); };

            couriers->locate(QStringLiteral("member"), QStringLiteral("SA5"));
            click(dialog, "BitBtn2");  // "<"
            current_steps << current();
            couriers->locate(QStringLiteral("member"), QStringLiteral("SA5"));
            click(dialog, "BitBtn2");  // listed already
            current_steps << current();
            texts_steps << seam_->texts();
            const int sa6 = column(couriers, QStringLiteral("member")).indexOf(QStringLiteral("SA6"));
            const QRect cell = grid->visualRect(grid->model()->index(sa6, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            current_steps << current();
            memo_steps = m->toPlainText();
            click(dialog, "BitBtn3");  // "<<"
            m->appendPlainText(QStringLiteral("  \nSZ9"));
            seam_->clear();
            seam_->answer(seam::Yes);
            click(dialog, "BitBtn_save");
            memo_steps += QLatin1Char('/') + m->toPlainText();
            return int(QDialog::Rejected);
        });
        seam::run_dialog(&d);
        QCOMPARE(caption, QStringLiteral("新增外務員"));
        QCOMPARE(grid_members, (QStringList{"SA1", "SA5", "SA6"}));
        QCOMPARE(current_steps, (QStringList{"SA6", "SA5", "SA6"}));
        QCOMPARE(texts_steps, QStringList{Tjb_base_pickuparea_insertemployeenewdialog::text_listed});
        QCOMPARE(memo_steps, QStringLiteral("SA5\nSA6/SZ9"));
        QCOMPARE(seam_->texts(), (QStringList{Tjb_base_pickuparea_insertemployeenewdialog::text_ask_add,
                                              Tjb_base_pickuparea_insertemployeenewdialog::text_added(3),
                                              Tjb_base_pickuparea_insertemployeenewdialog::text_unknown}));
        QCOMPARE(titles(*seam_), (QStringList{seam::title_info, seam::title_info, seam::title_info}));
        // The acting user, never an empty operator.
        for (const char* member : {"SA1", "SA5", "SA6"})
            QCOMPARE(stored_courier(*db_, member).section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                         + stored_courier(*db_, member).section(QLatin1Char('|'), 3),
                     QStringLiteral("PA2|CLK|true"));
        QCOMPARE(stored_courier(*db_, "SA5"), QStringLiteral("PA2|0911-000-005|SMS|CLK|true"));
        // Mirrored in walk order with what the server answered.
        QCOMPARE(rows_of(&list, courier_fields),
                 (QStringList{"PA1|SA1|甲外務|0911-000-001|GPRS", "PA2|SA1|甲外務|0911-000-001|GPRS",
                              "PA2|SA6|六號外務||", "PA2|SA5|五號外務|0911-000-005|SMS"}));
    }

    // 修改 of the courier panel: the row shown, area, code and name locked,
    // each field one character short of its column (a longer stored value
    // still shown whole); the phone and mode saved trimmed with the acting
    // user, the area kept; a mode that is none, or a courier gone, refused.
    void change_courier_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");  // area|phone|mode|operator|stamped
        QTest::addColumn<QString>("listed");
        const QString ask = Tjb_base_pickupArea_AlterSectordialog::text_ask_save;
        const QString saved = Tjb_base_pickupArea_AlterSectordialog::text_saved;
        QTest::newRow("phone and mode") << "" << " 0933-123 " << " sms" << QStringList{ask, saved} << true
                                        << "PA1|0933-123|SMS|CLK|true" << "PA1|SA1|甲外務|0933-123|SMS";
        QTest::newRow("empty phone and mode") << "" << "" << "" << QStringList{ask, saved} << true
                                              << "PA1|<null>|<null>|CLK|true" << "PA1|SA1|甲外務||";
        QTest::newRow("mode that is none")
            << "" << "0933" << "FAX" << QStringList{ask, QStringLiteral("無法保存外務員區域資料，請重新保存！！！")}
            << false << "PA1|0911-000-001|GPRS|CLK|false" << "PA1|SA1|甲外務|0911-000-001|GPRS";
        QTest::newRow("courier gone") << "DELETE FROM sector WHERE member = 'SA1'" << "0933" << "SMS"
                                      << QStringList{ask, QStringLiteral("外務員代號不存在！！！")} << false << ""
                                      << "PA1|SA1|甲外務|0911-000-001|GPRS";
        QTest::newRow("quotes and Chinese in the phone") << "" << "0'9\"%電" << "OTHER" << QStringList{ask, saved}
                                                         << true << "PA1|0'9\"%電|OTHER|CLK|true"
                                                         << "PA1|SA1|甲外務|0'9\"%電|OTHER";
    }

    void change_courier()
    {
        QFETCH(QString, setup);
        QFETCH(QString, phone);
        QFETCH(QString, mode);
        QFETCH(QStringList, texts);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        QVERIFY(db_->exec(QStringLiteral("UPDATE sector SET update_date = '2000-01-01' WHERE member = 'SA1'")));
        RecordSet list;
        QVERIFY(open_couriers(&list, QStringLiteral("PA1")));
        QVERIFY(list.locate(QStringLiteral("member"), QStringLiteral("SA1")));
        if (!setup.isEmpty())
            QVERIFY(db_->exec(setup));
        Tjb_base_pickupArea_AlterSectordialog d(2, &list, login().login_userid);
        QString caption, shown, focus_at_show;
        QStringList widths, enabled;
        bool open_after = true;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            caption = dialog->windowTitle();
            focus_at_show = focus_name();
            QStringList fields;
            for (const char* name : {"Edit_PickupAreaNo", "Edit_Member", "Edit_Name", "Edit_Phone"}) {
                auto* edit = control<QLineEdit>(dialog, name);
                fields << edit->text();
                widths << QString::number(text_limit(edit));
                enabled << (edit->isEnabled() ? "on" : "off");
            }
            auto* box = control<QComboBox>(dialog, "Edit_ReceType");
            fields << box->currentText();
            widths << QString::number(text_limit(box->lineEdit()));
            for (int i = 0; i < box->count(); ++i)
                fields << box->itemText(i);
            shown = fields.join(QLatin1Char('|'));
            type_into(control<QWidget>(dialog, "Edit_Phone"), phone);
            type_into(box, mode);
            seam_->answer(seam::Yes);
            click(dialog, "BitBtn_save");
            open_after = dialog->isVisible();
            return dialog->result();
        });
        seam::run_dialog(&d);
        QCOMPARE(caption, QStringLiteral("修改調度區域外務員"));
        QCOMPARE(focus_at_show, QStringLiteral("Edit_Phone"));
        QCOMPARE(shown, QStringLiteral("PA1|SA1|甲外務|0911-000-001|GPRS|GPRS|SMS|OTHER"));
        QCOMPARE(widths, (QStringList{"19", "9", "29", "29", "9"}));
        QCOMPARE(enabled, (QStringList{"off", "off", "off", "on"}));
        QCOMPARE(seam_->texts(), texts);
        QCOMPARE(open_after, !closed);
        QCOMPARE(stored_courier(*db_, "SA1"), stored);
        QCOMPARE(rows_of(&list, courier_fields), QStringList{listed});
    }

    // A stored value as long as its column is shown whole, and sent whole:
    // a courier code cut to nine characters would name another courier.
    void full_width_values_are_not_cut()
    {
        const QString phone(30, QLatin1Char('9'));
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO sector (member, name, loc_code, \"group\", phone, pickuparea) "
                                         "VALUES ('SLONGCODE1', '長代號', 'NA0', '外務', '%1', 'PA1'), "
                                         "('SLONGCODE', '短一字', 'NA0', '外務', NULL, 'PA1')")
                              .arg(phone)));
        RecordSet list;
        QVERIFY(open_couriers(&list, QStringLiteral("PA1")));
        QVERIFY(list.locate(QStringLiteral("member"), QStringLiteral("SLONGCODE1")));
        Tjb_base_pickupArea_AlterSectordialog d(2, &list, login().login_userid);
        QString member, shown_phone;
        seam_->on_dialog([&](QDialog* dialog) {
            activate(dialog);
            member = control<QLineEdit>(dialog, "Edit_Member")->text();
            shown_phone = control<QLineEdit>(dialog, "Edit_Phone")->text();
            type_into(control<QComboBox>(dialog, "Edit_ReceType"), QStringLiteral("GPRS"));
            seam_->answer(seam::Yes);
            click(dialog, "BitBtn_save");
            return dialog->result();
        });
        seam::run_dialog(&d);
        QCOMPARE(member, QStringLiteral("SLONGCODE1"));
        QCOMPARE(shown_phone, phone);
        QCOMPARE(stored_courier(*db_, "SLONGCODE1"), QStringLiteral("PA1|%1|GPRS|CLK|true").arg(phone));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT s.recetype, s.operator FROM sector s WHERE s.member = "
                                                  "'SLONGCODE'")),
                 QStringList{"<null>|<null>"});
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM sector WHERE member IN ('SLONGCODE1', 'SLONGCODE')")));
    }

    // ------------------------------------------------------ the procedures

    // As a station calls them (no window: the result, or the error's
    // text): the acting user, the formats, the area, unbinding.
    void procedures_data()
    {
        QTest::addColumn<bool>("courier");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("values");  // customer: area, days, ready, note, code, user; courier: area, member, phone, mode, user
        QTest::addColumn<QString>("result");      // "error: <part of the text>" for an error
        QTest::addColumn<QString>("stored");      // customer CQ1 / courier SA1 afterwards
        const QString cq1 = QStringLiteral("PA1|1-1-1-1-1-0-0|08:00,17:00|按門鈴|<null>");
        const QString sa1 = QStringLiteral("PA1|0911-000-001|GPRS|CLK|false");
        const auto row = [](const char* name, bool courier, int op, const QStringList& v, const QString& result,
                            const QString& stored) {
            QTest::newRow(name) << courier << op << v << result << stored;
        };
        // The program's login session is the clerk's: a call naming anyone
        // else is refused, and the session's user is stamped as the user
        // table spells him.
        const QString other_user = QStringLiteral("error: not the user of this login session");
        // customers
        row("another user", false, 2, {"", "1-1-1-1-1-1-1", "", "", "CQ1", "NBU"}, other_user, cq1);
        row("a disabled user", false, 1, {"PA2", "", "", "", "CQ1", "OFF"}, other_user, cq1);
        row("a user nobody is", false, 1, {"PA2", "", "", "", "CQ1", "X'; --"}, other_user, cq1);
        row("add to an area that does not exist", false, 1, {"PZ9", "", "", "", "CQ1", "CLK"},
            "error: does not exist", cq1);
        row("add without an area", false, 1, {"", "", "", "", "CQ1", "CLK"}, "error: none given", cq1);
        row("add in small letters", false, 1, {" pa2 ", "", "", "", " cq1 ", "clk"}, "1",
            "PA2|1-1-1-1-1-0-0|08:00,17:00|按門鈴|CLK");
        row("no such customer", false, 1, {"PA2", "", "", "", "CQ_", "CLK"}, "2", cq1);
        row("empty code", false, 2, {"", "", "", "", " ", "CLK"}, "2", cq1);
        row("change keeps the area", false, 2, {"", "0-0-0-0-0-1-1", "06:00,07:30", " 新 ", "CQ1", "CLK"}, "1",
            "PA1|0-0-0-0-0-1-1|06:00,07:30|新|CLK");
        row("change to another area", false, 2, {"pa2", "", "", "", "CQ1", "CLK"}, "1",
            "PA2|<null>|<null>|<null>|CLK");
        row("days without a digit are none", false, 2, {"", " - - - - - - ", "", "", "CQ1", "CLK"}, "1",
            "PA1|<null>|<null>|<null>|CLK");
        row("days not seven positions", false, 2, {"", "1-1-1", "", "", "CQ1", "CLK"}, "error: pickup days", cq1);
        row("days with a letter", false, 2, {"", "1-1-1-1-1-1-x", "", "", "CQ1", "CLK"}, "error: pickup days", cq1);
        row("one time only", false, 2, {"", "", "08:00", "", "CQ1", "CLK"}, "error: ready time", cq1);
        row("hour 24", false, 2, {"", "", "24:00,12:00", "", "CQ1", "CLK"}, "error: ready time", cq1);
        row("a time with blanks", false, 2, {"", "", "  :  ,  :  ", "", "CQ1", "CLK"}, "error: ready time", cq1);
        row("unbind from its area", false, 3, {"pa1", "", "", "", "CQ1", "CLK"}, "1",
            "<null>|1-1-1-1-1-0-0|08:00,17:00|按門鈴|CLK");
        row("unbind from another area keeps it", false, 3, {"PA2", "", "", "", "CQ1", "CLK"}, "1", cq1);
        row("unknown operation", false, 4, {"PA2", "", "", "", "CQ1", "CLK"}, "error: unknown operation", cq1);
        // couriers
        row("courier, another user", true, 1, {"PA2", "SA1", "", "", "NBU"}, other_user, sa1);
        row("courier, a disabled user", true, 2, {"PA1", "SA1", "1", "SMS", "OFF"}, other_user, sa1);
        row("courier, area that does not exist", true, 1, {"PZ9", "SA1", "", "", "CLK"}, "error: does not exist",
            sa1);
        row("courier in small letters", true, 1, {"pa2", " sa1 ", "", "", "CLK"}, "1",
            "PA2|0911-000-001|GPRS|CLK|true");
        row("no such courier", true, 1, {"PA2", "S%", "", "", "CLK"}, "2", sa1);
        row("courier, mode in small letters", true, 2, {"", "SA1", " 02 ", "other", "CLK"}, "1",
            "PA1|02|OTHER|CLK|true");
        row("courier, mode that is none", true, 2, {"PA1", "SA1", "02", "FAX", "CLK"}, "error: message mode", sa1);
        row("courier, unbind", true, 3, {"PA1", "SA1", "", "", "CLK"}, "1", "<null>|0911-000-001|GPRS|CLK|true");
        row("courier, unbind from another area", true, 3, {"PA2", "SA1", "", "", "CLK"}, "1", sa1);
    }

    void procedures()
    {
        QFETCH(bool, courier);
        QFETCH(int, operation);
        QFETCH(QStringList, values);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        QVERIFY(db_->exec(QStringLiteral("UPDATE sector SET update_date = '2000-01-01' WHERE member = 'SA1'")));
        QString got;
        if (courier) {
            Tjb_Base_PickUpArea_Sector s;
            s.PickUpArea = values[0];
            s.Member = values[1];
            s.Phone = values[2];
            s.ReceType = values[3];
            s.Operator = values[4];
            got = s.save(operation, nullptr);
            QCOMPARE(stored_courier(*db_, "SA1"), stored);
        } else {
            Tjb_Base_PickUpArea_Cust c;
            c.PickUpArea = values[0];
            c.Dayofweek = values[1];
            c.Redytime = values[2];
            c.Remark5 = values[3];
            c.Clno = values[4];
            c.Operator = values[5];
            got = c.save(operation, nullptr);
            QCOMPARE(stored_customer(*db_, "CQ1"), stored);
        }
        if (result.startsWith(QLatin1String("error: "))) {
            QVERIFY2(got != QLatin1String("1") && got != QLatin1String("2"), qPrintable(got));
            QVERIFY2(got.contains(result.mid(7)), qPrintable(got));
        } else {
            QCOMPARE(got, result);
        }
    }

    // ---------------------------------------------- two workstations at once

    // Another workstation binds the same customer (courier) to PA1 and holds
    // its transaction open; our binding to PA2 waits for it and then writes
    // over it: the last one wins, whole, and the answer mirrored into our
    // list is what is stored.
    void two_workstations_bind_at_once_data()
    {
        QTest::addColumn<bool>("courier");
        QTest::newRow("customer") << false;
        QTest::newRow("courier") << true;
    }

    void two_workstations_bind_at_once()
    {
        QFETCH(bool, courier);
        const QString rival_sql =
            courier ? QStringLiteral("SELECT * FROM st_kestrova_jb_base_pickuparea_sector20071129("
                                     "1, 'PA1', 'SA5', '', '', '', 'CEN')")
                    : QStringLiteral("SELECT * FROM st_kestrova_jb_base_pickuparea_cust20070828("
                                     "2, 'PA1', '0-0-0-0-0-0-1', '10:00,11:00', '對手', 'CP2', '', 'CEN')");
        RecordSet list;
        QVERIFY(courier ? open_couriers(&list, QStringLiteral("PA2")) : open_customers(&list, QStringLiteral("PA2")));
        std::unique_ptr<Rival> other;
        QString result;
        other = std::make_unique<Rival>(*db_, rival_sql);
        QVERIFY(other->wait_started());
        if (courier) {
            Tjb_Base_PickUpArea_Sector s;
            s.PickUpArea = QStringLiteral("PA2");
            s.Member = QStringLiteral("SA5");
            s.Operator = login().login_userid;
            result = s.save(DataClass::op_add, &list);
        } else {
            FormSave form;
            PickupCustomerValues v;
            v.clno = QStringLiteral("CP2");
            v.pickuparea = QStringLiteral("PA2");
            result = form.callable()(nullptr, DataClass::op_add, false, v, &list);
        }
        other->join();
        QVERIFY(other->waited_on());
        QCOMPARE(result, QStringLiteral("1"));
        if (courier) {
            QCOMPARE(stored_courier(*db_, "SA5"), QStringLiteral("PA2|0911-000-005|SMS|CLK|true"));
            QCOMPARE(rows_of(&list, courier_fields), QStringList{"PA2|SA5|五號外務|0911-000-005|SMS"});
        } else {
            // The rival's pickup (written whole), our area and user.
            QCOMPARE(stored_customer(*db_, "CP2"), QStringLiteral("PA2|0-0-0-0-0-0-1|10:00,11:00|對手|CLK"));
            QCOMPARE(rows_of(&list, customer_fields),
                     QStringList{"CP2|二號有限公司|PA2|0-0-0-0-0-0-1|10:00,11:00|對手"});
        }
    }

    // ---------------------------------------------- the next download

    // Bound through the dialogs at one login, the customer and the courier
    // are in the caches of the next login's download, where the lookups by
    // pickup area (customers: type 10, couriers: type 3) find them with
    // their pickup values.
    void bound_ones_are_found_after_the_next_download()
    {
        const auto find = [](int type, const QString& result_field, const QString& area) {
            RecordSet* source = nullptr;
            Tlink_masterdata link;
            QString found;
            link.lookup_name(area, found, true, result_field, QStringLiteral("pickuparea"), type, source);
            return found;
        };
        QVERIFY(start_session());
        QCOMPARE(find(10, QStringLiteral("clno"), QStringLiteral("PA2")), QString());
        QCOMPARE(find(3, QStringLiteral("member"), QStringLiteral("PA2")), QString());

        // What a station's next download asks for when it only fetches the
        // customers changed since its last one: rows stamped from here on.
        const QStringList mark = rows_of_sql(*db_, QStringLiteral("SELECT pg_snapshot_xmin(pg_current_snapshot())"));
        QCOMPARE(mark.size(), 1);

        RecordSet customers;
        QVERIFY(open_customers(&customers, QStringLiteral("PA2")));
        FormSave form;
        {
            Tjb_base_pickuparea_insertcustdialog2 d(1, QStringLiteral("PA2"), &customers, form.callable());
            seam_->on_dialog([&](QDialog* dialog) {
                type_memo(memo(dialog, "Memo_clno"), QStringLiteral("cp1"));
                seam_->answer(seam::Yes);
                click(dialog, "BitBtn_save");
                return int(QDialog::Rejected);
            });
            seam::run_dialog(&d);
        }
        QVERIFY(customers.locate(QStringLiteral("clno"), QStringLiteral("cp1")));
        {
            Tjb_base_pickuparea_insertcustdialog d(2, &customers, form.callable());
            seam_->on_dialog([&](QDialog* dialog) {
                activate(dialog);
                type_into(control<QWidget>(dialog, "edit_dayofweek"), QStringLiteral("0000011"));
                type_into(control<QWidget>(dialog, "edit_redytime"), QStringLiteral("09301130"));
                type_into(memo(dialog, "Memo_remark5"), QStringLiteral("週末收件"));
                seam_->answer(seam::Yes);
                click(dialog, "BitBtn_save");
                return dialog->result();
            });
            seam::run_dialog(&d);
        }
        RecordSet couriers;
        QVERIFY(open_couriers(&couriers, QStringLiteral("PA2")));
        {
            Tjb_base_pickuparea_insertemployeenewdialog d(1, QStringLiteral("PA2"), &couriers, login().login_userid);
            seam_->on_dialog([&](QDialog* dialog) {
                type_memo(memo(dialog, "Memo_Sector"), QStringLiteral("SA6"));
                seam_->answer(seam::Yes);
                click(dialog, "BitBtn_save");
                return int(QDialog::Rejected);
            });
            seam::run_dialog(&d);
        }
        QCOMPARE(seam_->texts().count(Tjb_base_pickuparea_insertcustdialog2::text_added(1)), 1);
        QCOMPARE(seam_->texts().count(Tjb_base_pickuparea_insertemployeenewdialog::text_added(1)), 1);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.chg_xid >= ?::xid8 FROM cust c WHERE c.clno = 'CP1'"),
                             {mark.first()}),
                 QStringList{"true"});
        // Until the next download this login's caches know nothing of it.
        QCOMPARE(find(10, QStringLiteral("clno"), QStringLiteral("PA2")), QString());

        QVERIFY(start_session());
        QCOMPARE(find(10, QStringLiteral("clno"), QStringLiteral("pa2")), QStringLiteral("CP1"));
        QCOMPARE(find(10, QStringLiteral("dayofweek"), QStringLiteral("PA2")), QStringLiteral("0-0-0-0-0-1-1"));
        QCOMPARE(find(10, QStringLiteral("redytime"), QStringLiteral("PA2")), QStringLiteral("09:30,11:30"));
        QCOMPARE(find(10, QStringLiteral("remark5"), QStringLiteral("PA2")), QStringLiteral("週末收件"));
        QCOMPARE(find(3, QStringLiteral("member"), QStringLiteral("PA2")), QStringLiteral("SA6"));
        QCOMPARE(find(3, QStringLiteral("member"), QStringLiteral("PA1")), QStringLiteral("SA1"));
    }
};

QTEST_MAIN(tst_pickupbinding)
#include "tst_pickupbinding.moc"

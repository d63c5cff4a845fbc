// The customs push against the real customs database of the test cluster
// (a clone of the customs template) and the real program server: what the
// broker receives, the marks on our side, a repeated push, a push that
// breaks half-way, an unreachable broker, a missing settings file and a
// missing converter; the settings file's permissions and its password.

#include "c_cocustom_serverdlg.h"
#include "customs_push.h"
#include "customs_detail_queries.h"
#include "customsdb.h"
#include "pgcall.h"
#include "inifile.h"
#include "chineseconv.h"
#include "mycommon.h"
#include "serverlink.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using customs_push::Line;


// Drives the customs push end to end and compares what the broker's tables, the marks in the
// program's own database and the reported status codes say afterwards. A test inserts customs
// lines with add_line, reads them back as Line values through lines, hands them to push with a
// settings file from ini_for, then queries both databases. The program's database, the two links
// and the temporary directory are shared by the whole class, so rows left by one test are still
// there for the next; tests stay apart through their own job numbers and by asking for the ids
// they inserted. Tests that inspect broker tables create their own CustomsDatabase, which is why
// they can compare absolute row counts.
class TestCustomsPush : public QObject {
    Q_OBJECT

private:
    // Declared before the links because members are destroyed in reverse order: the links go
    // first, then the database main_ is logged in to.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> main_;
    // Constructed with a name and never logged in here. The worker receives it together with the
    // settings file that says where the broker is.
    std::unique_ptr<ServerLink> customs_link_;
    QTemporaryDir dir_;

    // Writes a complete settings file for one push and returns its path, or an empty string when
    // the server part can't be written. The file is named after the database, so settings for
    // different databases don't overwrite each other. An empty servername means the test cluster's
    // own socket.
    QString ini_for(const QString& database, const QString& servername = {}) const
    {
        const QString path = dir_.filePath(QStringLiteral("cocustom_%1.ini").arg(database));
        // Starts from no file, so keys of an earlier call for the same database can't survive into
        // this one.
        QFile::remove(path);
        const ConnectionSpec su = testserver::superuser_spec(database);
        const QString server = servername.isEmpty() ? testserver::socket_servername() : servername;
        // QString() is an engaged optional and stores "no password"; std::nullopt would mean "keep
        // the stored one", as settings_file checks.
        if (!customs_push::write_server_settings(path, server, database, su.user, QString()))
            return {};
        // These keys are added after the server part is written. Their values come back in the
        // broker's rows: B12 as box_no, HEADUSER as the header's user_id, HOUSEUSER as the house
        // record's user_id.
        IniFile ini(path, IniFile::Access::OwnerOnly);
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("BOX_NO"), QStringLiteral("B12"));
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("HEADER_USER_ID"), QStringLiteral("HEADUSER"));
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("HOUSE_USER_ID"), QStringLiteral("HOUSEUSER"));
        return path;
    }

    // Adds a customs line under a waybill; its id.
    int add_line(const QString& jobno, const QString& pcs_num, const QString& descr, const QString& descren,
                 const QString& qan, const QString& inoucode = QStringLiteral("IN01"))
    {
        // The texts go into the SQL unescaped, so they must not contain a single quote, and qan
        // must be a numeric literal because it stands unquoted. The outcode is built from piece
        // and job number: piece 0 of KP001 gives OC0KP001. Price and amount are fixed: 3.13 is
        // 1.25 x 2.50 rounded, and a line with quantity 3 carries the same 3.13. The arg call with
        // several strings replaces in one pass, so a % in a text isn't expanded again.
        const QStringList id = db_->rows(
            QStringLiteral("INSERT INTO cocustom_subo (jobno, item, cocustom_type, flight_no, manino, inoucode, "
                           "outcode, descr, descren, country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw) "
                           "VALUES ('%1', 1, 'X2', 'CI123', '297-111', '%6', 'OC%2%1', '%3', '%4', 'TW', %5, '个', "
                           "1.25, 3.13, 'HKD', 2, '%2', 4.50, 4.00) RETURNING id")
                .arg(jobno, pcs_num, descr, descren, qan, inoucode));
        // If the insert returns no numeric id the result is 0, which the later comparisons then
        // fail on.
        return id.value(0).toInt();
    }

    // Reads the lines through the clerk's logged-in link in the order of the given ids. The result
    // can be shorter than ids, since a line without a waybill is left out.
    QList<Line> lines(const QList<int>& ids)
    {
        QList<Line> out;
        DbError error;
        QSqlDatabase db = main_->database(&error);
        // A failed read is only logged; the caller notices it by the size or content of the list.
        if (!customs_push::read_lines(db, ids, &out, &error))
            qWarning() << error.text;
        return out;
    }

    // Runs a push to its end; the codes it reported.
    QList<int> push(const QList<Line>& lines, const QString& ini, CodeReceiver* receiver = nullptr,
                    int* pushed = nullptr)
    {
        // Declared before the worker so that it outlives it: the worker is destroyed first and its
        // receiver still exists then.
        CodeReceiver local(customs_push::msg_cocustom_input_status);
        CodeReceiver* r = receiver ? receiver : &local;
        // The fixed date and the user name are what the tests look for later: 20261217 in the
        // header, 2026-12-17T00:00:00 in the house record and the mark, and CLK as the mark's
        // operator.
        tt_input_cocustomthread worker(r, QDate(2026, 12, 17), lines, *main_, *customs_link_, ini,
                                       QStringLiteral("CLK"));
        // The receiver knows the worker just for the duration of the run. The worker lives on this
        // stack frame, so the pointer is reset before returning; a receiver passed in by the
        // caller would otherwise keep a dangling one.
        r->worker = &worker;
        worker.start();
        // Keeps this thread's event loop turning while the worker runs, so that what it sends here
        // gets delivered; simply blocking on the thread would leave such events waiting. The loop
        // is bounded at 3000 rounds, at least 6 seconds of sleep at 2 ms each, plus up to 10 ms of
        // event handling per round.
        for (int i = 0; i < 3000 && !worker.isFinished(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        // One more pass for events queued between the last round and the thread's end; without it
        // the final codes could be missing from the list.
        QCoreApplication::processEvents();
        // Read after the loop, when the count has settled. It counts the lines marked by this run,
        // not the rows added at the broker.
        if (pushed)
            *pushed = worker.pushed();
        r->worker = nullptr;
        return r->code_list();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase skips the whole class, so without a test server no test here
        // runs.
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk keeps the waybills and their customs lines (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        // From here on lines and the workers act as clerk CLK on the program's database.
        main_ = std::make_unique<ServerLink>(QStringLiteral("t.main"));
        QVERIFY(db_->log_in(*main_, QStringLiteral("CLK")));
        customs_link_ = std::make_unique<ServerLink>(QStringLiteral("t.customs"));
        // A customs line is read only if its job number has a row here, so the numbers the push
        // and query tests use are listed. KX404, GONE01, gone02 and WAIT01 are left out on purpose
        // by the tests that need a missing waybill. KP001 has an empty company so that the
        // person's name takes its place, and the Simplified texts of KP001 and KP002 make the
        // conversion visible.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO manifest (jobno, consin, consinee, cnaddr, unifyno) VALUES "
            "('KP001', '', '张三', '台北市中山路1号', 'U12345'), "
            "('KP002', '汇丰公司', '李四', '高雄市', 'U22222'), "
            "('KP003', 'X', 'Y', 'Z', 'U3'), ('KP004', 'X', 'Y', 'Z', 'U4'), "
            "('KQ1', 'X', 'Y', 'Z', 'U5'), ('KQ2', 'X', 'Y', 'Z', 'U6'), ('KQ3', 'X', 'Y', 'Z', 'U7')")));
    }

    void settings_file()
    {
        // The values carry outer blanks to show that they are trimmed, and the password holds ";"
        // and "=", the characters that would split a connection string.
        const QString path = dir_.filePath(QStringLiteral("cocustom.ini"));
        QVERIFY(customs_push::write_server_settings(path, QStringLiteral(" broker.example,1433 "),
                                                    QStringLiteral(" decl "), QStringLiteral(" clerk "),
                                                    QStringLiteral("s3cret;x=y")));
        // Masks out the owner's bits and requires the tested group and other bits to be clear.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                             | QFile::WriteOther),
                 QFile::Permissions());
        // Looks at the raw bytes instead of going through the reader. The part before the ";" is
        // searched for, so the check also holds if the value were cut there.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("s3cret"));

        customs_push::Settings s;
        QVERIFY(customs_push::read_settings(path, &s));
        QCOMPARE(s.servername, QStringLiteral("broker.example,1433"));
        QCOMPARE(s.database, QStringLiteral("decl"));
        ConnectionSpec spec;
        // The server name splits at the comma: "broker.example,1433" becomes host broker.example
        // and port 1433.
        QVERIFY(customs_push::connection_spec(s, &spec));
        // Separate options: a ";" in the password stays inside the password.
        QCOMPARE(spec.host, QStringLiteral("broker.example"));
        QCOMPARE(spec.port, 1433);
        QCOMPARE(spec.user, QStringLiteral("clerk"));
        QCOMPARE(spec.password, QStringLiteral("s3cret;x=y"));

        // No new password: the stored one stays.
        QVERIFY(customs_push::write_server_settings(path, QStringLiteral("b2"), QStringLiteral("d2"),
                                                    QStringLiteral("u2"), std::nullopt));
        QVERIFY(customs_push::read_settings(path, &s));
        QVERIFY(customs_push::connection_spec(s, &spec));
        QCOMPARE(spec.password, QStringLiteral("s3cret;x=y"));
        // Keeping the password doesn't keep the rest: the host is replaced in the same call.
        QCOMPARE(spec.host, QStringLiteral("b2"));

        // An empty password is no password.
        QVERIFY(customs_push::write_server_settings(path, QStringLiteral("b2"), QStringLiteral("d2"),
                                                    QStringLiteral("u2"), QString()));
        QVERIFY(customs_push::read_settings(path, &s));
        QVERIFY(customs_push::connection_spec(s, &spec));
        QVERIFY(spec.password.isEmpty());

        // What follows the comma must be a number, otherwise no connection is built from the
        // settings.
        s.servername = QStringLiteral("host,notaport");
        QVERIFY(!customs_push::connection_spec(s, &spec));
        QVERIFY(!customs_push::read_settings(dir_.filePath(QStringLiteral("missing.ini")), &s));
    }

    // The settings dialog: the stored password stays unless one is typed;
    // an empty database keeps the focus there and writes nothing.
    void server_dialog()
    {
        const QString path = dir_.filePath(QStringLiteral("dialog.ini"));
        QVERIFY(customs_push::write_server_settings(path, QStringLiteral("host1"), QStringLiteral("db1"),
                                                    QStringLiteral("user1"), QStringLiteral("pw1")));
        // Finds an edit by its object name. A name the dialog doesn't have gives a null pointer,
        // which the callers use without a check.
        auto field = [](QWidget& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); };
        // Reads the file anew on each call, so it shows what is on disk and not what the dialog
        // holds. The results of both reads are ignored, because a failed one shows up as a
        // mismatch in the compared list.
        auto stored = [&] {
            customs_push::Settings s;
            customs_push::read_settings(path, &s);
            ConnectionSpec spec;
            customs_push::connection_spec(s, &spec);
            return QStringList{s.servername, s.database, s.userid, spec.password};
        };
        {
            // The dialog lives in its own block, so it is gone before the next one is opened on
            // the rewritten file.
            Tc_cocustom_serverdialog dialog(nullptr, path);
            dialog.show();
            QCOMPARE(field(dialog, "Edit_servername")->text(), QStringLiteral("host1"));
            QCOMPARE(field(dialog, "Edit_userid")->text(), QStringLiteral("user1"));
            // Six stars stand for a password of three characters, so the placeholder gives away
            // neither the text nor its length.
            QCOMPARE(field(dialog, "Edit_passwd")->text(), QStringLiteral("******"));
            // The server name is changed along with the cleared database, to prove that a refused
            // OK writes none of the fields: the file must still say host1.
            field(dialog, "Edit_database")->clear();
            field(dialog, "Edit_servername")->setText(QStringLiteral("host2"));
            dialog.findChild<QPushButton*>(QStringLiteral("BitBtn_ok"))->click();
            // Asks the dialog for its own focus child, which doesn't depend on the window being
            // the active one.
            QCOMPARE(dialog.focusWidget(), field(dialog, "Edit_database"));
            QVERIFY(dialog.isVisible());
            QCOMPARE(stored(), (QStringList{"host1", "db1", "user1", "pw1"}));

            // The second OK still carries host2 typed before the refusal. The database is trimmed
            // to db2, and the untouched stars must not be stored as the password, so pw1 stays.
            field(dialog, "Edit_database")->setText(QStringLiteral(" db2 "));
            dialog.findChild<QPushButton*>(QStringLiteral("BitBtn_ok"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(stored(), (QStringList{"host2", "db2", "user1", "pw1"}));
        }
        {
            Tc_cocustom_serverdialog dialog(nullptr, path);
            dialog.show();
            // Just the password is typed here; the other three values come from the file and must
            // survive. The blank inside "new pw" is kept.
            field(dialog, "Edit_passwd")->setText(QStringLiteral("new pw"));
            dialog.findChild<QPushButton*>(QStringLiteral("BitBtn_ok"))->click();
            QCOMPARE(stored(), (QStringList{"host2", "db2", "user1", "new pw"}));
        }
        // The dialog rewrites the file, and that must not widen the permissions it was created
        // with.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void house_waybill_no_data()
    {
        QTest::addColumn<QString>("pcs_num");
        QTest::addColumn<QString>("hawb");
        QTest::newRow("zero") << "0" << "KP001";
        QTest::newRow("empty") << "" << "KP001";
        QTest::newRow("piece") << "2" << "2KP001";
        QTest::newRow("blanks") << " 3 " << "3KP001";
    }
    // The piece number goes in front of the job number: "2" and KP001 give 2KP001. Piece 0 or no
    // piece number leaves the job number alone, and blanks around the number are dropped first.
    void house_waybill_no()
    {
        QFETCH(QString, pcs_num);
        QFETCH(QString, hawb);
        QCOMPARE(customs_push::house_waybill_no(pcs_num, QStringLiteral("KP001")), hawb);
    }

    // Two lines of one bag: one header, what each record carries, the
    // quantity whole, texts in Traditional characters, both lines marked.
    void push_sends_and_marks()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        // Piece 0 gives the house number KP001 and piece 2 of the next line gives 2KP002. The
        // description sent is descren, so the broker must show TEA and not 茶叶; the second line has
        // Chinese there to show that this field is converted too.
        const int a = add_line(QStringLiteral("KP001"), QStringLiteral("0"), QStringLiteral("茶叶"),
                               QStringLiteral("TEA"), QStringLiteral("2.50"));
        const int b = add_line(QStringLiteral("KP002"), QStringLiteral("2"), QStringLiteral("书"),
                               QStringLiteral("书本"), QStringLiteral("3"));
        const QString ini = ini_for(customs.name());
        QVERIFY(!ini.isEmpty());
        // Asked for in reverse of insertion, so that a reader sorting by id would fail the
        // comparisons below.
        const QList<Line> listed = lines({b, a});
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).id, b);
        QCOMPARE(listed.at(0).consin, QStringLiteral("汇丰公司"));
        QCOMPARE(listed.at(1).consin, QStringLiteral("张三"));  // no company: the person

        int pushed = 0;
        // In these runs 11 comes once for each line gone through, also for a skipped one, and 12
        // follows when the end of the list is reached. The tests below differ from this sequence
        // where the push breaks off.
        QCOMPARE(push(listed, ini, nullptr, &pushed), (QList<int>{1, 2, 4, 7, 11, 11, 12, 27}));
        QCOMPARE(pushed, 2);

        // Both lines share the bag IN01, so they must end in a single header row. Its dates are
        // plain text without separators.
        QCOMPARE(customs.rows(QStringLiteral("SELECT decl_date, decl_type, box_no, mawb_no, awb_no, flno_vcs, "
                                             "imp_date, curr_code, user_id FROM eideclm")),
                 QStringList{QStringLiteral("20261217|X2|B12|297-111|IN01|CI123|20261217|HKD|HEADUSER")});
        // Digits sort before letters here, so 2KP002 comes ahead of KP001 although its line was
        // inserted later. The unified number fills both custom_no and td_code, and 个 and 台北 arrive
        // as 個 and 臺北.
        QCOMPARE(customs.rows(QStringLiteral(
                     "SELECT awb_no, decl_date, hawb_no, cntry_cd, act_pkgs, pkg_unit, custom_no, td_code, "
                     "td_name, td_addr, spc_rmk, user_id, td_codeq, shpp_codeq, msg_func FROM eideclh ORDER BY hawb_no")),
                 (QStringList{QStringLiteral("IN01|2026-12-17T00:00:00|2KP002|HK|2|個|U22222|U22222|滙豐公司|高雄市|N|"
                                             "HOUSEUSER|186|186|9"),
                              QStringLiteral("IN01|2026-12-17T00:00:00|KP001|HK|2|個|U12345|U12345|張三|"
                                             "臺北市中山路1號|N|HOUSEUSER|186|186|9")}));
        // data_no is the id of our line, which ties the broker's row to it. The quantity 2.50 must
        // arrive as 2.5000 in both quantity columns and not be cut to 2.
        QCOMPARE(customs.rows(QStringLiteral(
                     "SELECT data_no, hawb_no, nw, gw, duty_qty, unit_amt, fob_ovs, cus_amt, cus_qty, paym_type, "
                     "descp1, p_ctycode, curr_code FROM eidecli ORDER BY hawb_no")),
                 (QStringList{QStringLiteral("%1|2KP002|4.00|4.50|3.0000|1.250000|3.13|3.13|3.0000|31|書本|TW|HKD")
                                  .arg(b),
                              QStringLiteral("%1|KP001|4.00|4.50|2.5000|1.250000|3.13|3.13|2.5000|31|TEA|TW|HKD")
                                  .arg(a)}));
        // The rows come sorted by id, so the expected list is built with qMin and qMax and doesn't
        // rely on which line got the lower one.
        QCOMPARE(db_->rows(QStringLiteral("SELECT subo_id, decl_date, operator FROM cocustom_declared "
                                          "WHERE subo_id IN (%1, %2) ORDER BY subo_id")
                               .arg(a)
                               .arg(b)),
                 (QStringList{QStringLiteral("%1|2026-12-17T00:00:00|CLK").arg(qMin(a, b)),
                              QStringLiteral("%1|2026-12-17T00:00:00|CLK").arg(qMax(a, b))}));

        // Pushed again: the marked lines are skipped, nothing doubles.
        const QList<Line> again = lines({a, b});
        QVERIFY(again.at(0).declared && again.at(1).declared);
        // The codes are the same as for a push that sends, so only the count of 0 tells the two
        // apart.
        QCOMPARE(push(again, ini, nullptr, &pushed), (QList<int>{1, 2, 4, 7, 11, 11, 12, 27}));
        QCOMPARE(pushed, 0);

        // Marks lost (the link broke after the broker took the lines): the
        // broker knows the lines and adds nothing; the marks come back.
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cocustom_declared")));
        // The lines are read after the marks are deleted, so they count as undeclared and go to
        // the broker again.
        QCOMPARE(push(lines({a, b}), ini, nullptr, &pushed), (QList<int>{1, 2, 4, 7, 11, 11, 12, 27}));
        // Two, although the broker gains no row: the count follows the marks set on our side.
        QCOMPARE(pushed, 2);
        QCOMPARE(customs.rows(QStringLiteral("SELECT (SELECT count(*) FROM eideclm), (SELECT count(*) FROM eideclh), "
                                             "(SELECT count(*) FROM eidecli)")),
                 QStringList{QStringLiteral("1|2|2")});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM cocustom_declared WHERE subo_id IN (%1, %2)")
                               .arg(a)
                               .arg(b)),
                 QStringList{QStringLiteral("2")});
    }

    // The broker refuses a line: the push stops there; the lines before it
    // stay sent and marked, the refused one and those after it are not.
    void push_stops_at_a_failing_line()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        // Three lines of one waybill differ only in piece and text, apart from the middle one's
        // empty bag code, so a refusal can come from nothing else in the data.
        const int a = add_line(QStringLiteral("KP003"), QStringLiteral("1"), QStringLiteral("甲"),
                               QStringLiteral("A"), QStringLiteral("1"));
        const int bad = add_line(QStringLiteral("KP003"), QStringLiteral("2"), QStringLiteral("乙"),
                                 QStringLiteral("B"), QStringLiteral("1"), QString());  // no bag code
        const int c = add_line(QStringLiteral("KP003"), QStringLiteral("3"), QStringLiteral("丙"),
                               QStringLiteral("C"), QStringLiteral("1"));
        const QString ini = ini_for(customs.name());
        // One 11 for the first line, then 8 at the refused one. There is no further 11, so the
        // third line was not tried, and no 12, because the end of the list was never reached.
        QCOMPARE(push(lines({a, bad, c}), ini), (QList<int>{1, 2, 4, 7, 11, 8, 27}));
        QCOMPARE(customs.rows(QStringLiteral("SELECT data_no FROM eidecli")), QStringList{QString::number(a)});
        // Asks for all three ids, so a mark on the refused or the third line would show up as an
        // extra row.
        QCOMPARE(db_->rows(QStringLiteral("SELECT subo_id FROM cocustom_declared WHERE subo_id IN (%1, %2, %3)")
                               .arg(a)
                               .arg(bad)
                               .arg(c)),
                 QStringList{QString::number(a)});
    }

    void push_without_broker()
    {
        const int a = add_line(QStringLiteral("KP004"), QStringLiteral("1"), QStringLiteral("丁"),
                               QStringLiteral("D"), QStringLiteral("1"));
        // One reading serves the three pushes below: none of them marks the line, so its flags
        // stay true to the database.
        const QList<Line> listed = lines({a});

        // No settings file: nothing sent.
        QCOMPARE(push(listed, dir_.filePath(QStringLiteral("none.ini"))), (QList<int>{1, 2, 3, 27}));

        // Nobody listens at the address: code 5, and the program's own
        // server is still there.
        const QString ini = ini_for(QStringLiteral("customs_gone"), QStringLiteral("127.0.0.1,1"));
        QCOMPARE(push(listed, ini), (QList<int>{1, 2, 5, 27}));
        // A database that does not exist: the same.
        QCOMPARE(push(listed, ini_for(QStringLiteral("customs_no_such_db"))), (QList<int>{1, 2, 5, 27}));
        // One check after both failed connections: neither may have left a mark.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM cocustom_declared WHERE subo_id = %1").arg(a)),
                 QStringList{QStringLiteral("0")});
        // The failing customs link must not take the program's own link down with it.
        DbError error;
        QVERIFY(main_->database(&error).isOpen());
    }

    void push_without_converter()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        const int a = add_line(QStringLiteral("KP004"), QStringLiteral("2"), QStringLiteral("戊"),
                               QStringLiteral("E"), QStringLiteral("1"));
        // The override names a file that doesn't exist in the temporary directory, so the
        // converter can't be set up.
        chinese_conv::set_config_override(chinese_conv::Direction::to_traditional,
                                          dir_.filePath(QStringLiteral("no_such_s2t.json")));
        const QList<int> codes = push(lines({a}), ini_for(customs.name()));
        // Reset before the first comparison. QCOMPARE leaves the function when it fails, and the
        // override, which belongs to no object here, would then stay on for the following tests.
        chinese_conv::set_config_override(chinese_conv::Direction::to_traditional, QString());
        // The run ends after code 6: neither the 2 that follows 1 in the other pushes nor the
        // closing 27 appears.
        QCOMPARE(codes, (QList<int>{1, 6}));
        QCOMPARE(customs.rows(QStringLiteral("SELECT count(*) FROM eidecli")), QStringList{QStringLiteral("0")});
    }

    // The detail list's and the summary's queries: memo tabs with a blank
    // line, the entry-time tab with station and flight, the earliest line
    // of a bag code.
    void detail_queries()
    {
        using namespace customs_detail;
        // KQ1 and KQ2 share the bag BAGQ while KQ3 has its own, which gives the summary one group
        // of two lines and one of a single line.
        const int a = add_line(QStringLiteral("KQ1"), QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("A"),
                               QStringLiteral("1"), QStringLiteral("BAGQ"));
        const int b = add_line(QStringLiteral("KQ2"), QStringLiteral("1"), QStringLiteral("乙"), QStringLiteral("B"),
                               QStringLiteral("1"), QStringLiteral("BAGQ"));
        const int c = add_line(QStringLiteral("KQ3"), QStringLiteral("1"), QStringLiteral("丙"), QStringLiteral("C"),
                               QStringLiteral("1"), QStringLiteral("BAGR"));
        // Entry times of the past: the change trigger, which stamps the time,
        // is off for the fixture.
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE cocustom_subo DISABLE TRIGGER USER")));
        // The values overlap so that each filter picks another pair: station NA0 holds KQ1 and
        // KQ2, flight CI1 holds KQ1 and KQ3. The day in 2030 keeps lines of other tests out of the
        // date range. KQ2 at 09:00 is entered before KQ1 at 10:00, against the order of their
        // numbers.
        QVERIFY(db_->exec(QStringLiteral(
            "UPDATE cocustom_subo SET manino = v.m, update_date = v.t::timestamp, loc_code = v.l, flight_no = v.f "
            "FROM (VALUES (%1, 'MQ1', '2030-01-02 10:00', 'NA0', 'CI1'), (%2, 'MQ2', '2030-01-02 09:00', 'NA0', 'CI2'), "
            "(%3, 'MQ3', '2030-01-02 08:00', 'TP1', 'CI1')) v(id, m, t, l, f) WHERE cocustom_subo.id = v.id")
                              .arg(a).arg(b).arg(c)));
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE cocustom_subo ENABLE TRIGGER USER")));
        DbError error;
        QSqlDatabase db = main_->database(&error);
        // Runs a query and returns one column, counted from 0. On failure the error text becomes
        // the single element, so the comparison that follows prints it.
        auto run = [&](const Query& q, int column) {
            pgcall::Reply reply;
            QStringList out;
            if (!pgcall::exec(db, q.sql, q.values, &reply, &error))
                return QStringList{error.text};
            for (int r = 0; r < reply.row_count(); ++r)
                out << reply.value(r, column).toString();
            return out;
        };
        Query q;
        Filter f;
        f.tab = Tab::by_manino;
        // Entries are trimmed and matched without regard to case, and the blank one in the middle
        // is skipped instead of matching or ending the list.
        f.memo = {QStringLiteral(" mq1 "), QStringLiteral("  "), QStringLiteral("MQ2")};
        QVERIFY(detail_query(f, &q));
        QCOMPARE(run(q, 1), (QStringList{"KQ2", "KQ1"}));  // by entry time
        // A memo with nothing but blanks gives no query at all. Building one without a condition
        // would list the whole table.
        f.memo = {QStringLiteral(" "), QString()};
        QVERIFY(!detail_query(f, &q));
        QVERIFY(!summary_query(f, &q));

        // A fresh Filter stands on the entry-time tab, where the range counts and the memo
        // doesn't.
        f = Filter();
        f.start = QDateTime(QDate(2030, 1, 2), QTime(0, 0));
        f.end = QDateTime(QDate(2030, 1, 2), QTime(23, 59, 59));
        QVERIFY(detail_query(f, &q));
        // By ascending entry time this would be KQ3, KQ2, KQ1, so this tab has another order than
        // the memo tab above.
        QCOMPARE(run(q, 1), (QStringList{"KQ1", "KQ2", "KQ3"}));
        f.station = QStringLiteral("na0");
        QVERIFY(detail_query(f, &q));
        QCOMPARE(run(q, 1), (QStringList{"KQ1", "KQ2"}));
        // The conditions add up, so the station has to be cleared before the flight is tested
        // alone.
        f.station.clear();
        f.flight = QStringLiteral(" ci1 ");
        QVERIFY(detail_query(f, &q));
        QCOMPARE(run(q, 1), (QStringList{"KQ1", "KQ3"}));
        // A typed quote is a value, not SQL.
        f.flight = QStringLiteral("x' OR '1'='1");
        QVERIFY(detail_query(f, &q));
        QCOMPARE(run(q, 1), QStringList());

        // The summary: BAGQ's earliest line is KQ2's.
        f.flight.clear();
        // The filter still has the range of 2030-01-02, so the summary covers just the three lines
        // of this test.
        QVERIFY(summary_query(f, &q));
        pgcall::Reply reply;
        QVERIFY2(pgcall::exec(db, q.sql, q.values, &reply, &error), qPrintable(error.text));
        QCOMPARE(reply.row_count(), 2);
        // Columns are read by position: 1 is the manifest number, 4 the bag code, 5 the number of
        // lines, 8 the job number. Changing the select list of the summary breaks these lines.
        QCOMPARE(reply.value(0, 4).toString(), QStringLiteral("BAGQ"));
        QCOMPARE(reply.value(0, 5).toInt(), 2);
        // Of BAGQ's two lines KQ2 was entered at 09:00 and KQ1 at 10:00, so the row shows KQ2 with
        // its own manifest number MQ2, not a mix of both lines.
        QCOMPARE(reply.value(0, 8).toString(), QStringLiteral("KQ2"));
        QCOMPARE(reply.value(0, 1).toString(), QStringLiteral("MQ2"));
        QCOMPARE(reply.value(1, 4).toString(), QStringLiteral("BAGR"));
        f.tab = Tab::by_jobno;
        f.memo = {QStringLiteral("KQ1")};
        // The summary has no form for the job number tab and refuses it even with a filled memo,
        // while the detail list accepts the same filter.
        QVERIFY(!summary_query(f, &q));
        QVERIFY(detail_query(f, &q));
        QCOMPARE(run(q, 1), QStringList{"KQ1"});
    }

    // A line whose number names no waybill (typed ahead of it, or left by a
    // delete) has no consignee: the list does not show it and the push does
    // not read it, even when its id was listed before.
    void lines_without_waybill_neither_listed_nor_pushed()
    {
        using namespace customs_detail;
        const int a = add_line(QStringLiteral("KP001"), QStringLiteral("7"), QStringLiteral("甲七"),
                               QStringLiteral("A7"), QStringLiteral("1"));
        const int orphan = add_line(QStringLiteral("KX404"), QStringLiteral("7"), QStringLiteral("乙七"),
                                    QStringLiteral("B7"), QStringLiteral("1"));
        Query q;
        Filter f;
        f.tab = Tab::by_jobno;
        // Both numbers are asked for by name, so the second line can be absent only because its
        // waybill is missing, not because the filter left it out.
        f.memo = {QStringLiteral("KP001"), QStringLiteral("kx404")};
        QVERIFY(detail_query(f, &q));
        DbError error;
        pgcall::Reply reply;
        QVERIFY2(pgcall::exec(main_->database(&error), q.sql, q.values, &reply, &error), qPrintable(error.text));
        QList<int> listed;
        for (int r = 0; r < reply.row_count(); ++r)
            listed << reply.value(r, 0).toInt();  // c.id
        // Uses contains instead of an exact list, because KP001 also has a line from an earlier
        // test in the shared database.
        QVERIFY(listed.contains(a));
        QVERIFY(!listed.contains(orphan));

        // The id without a waybill stands first, to show that it is passed over and doesn't end
        // the reading.
        const QList<Line> read = lines({orphan, a});
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().id, a);
    }

    // The upgrade removes the lines earlier waybill deletes left behind
    // (either delete, by the log, the number in any case) and keeps the
    // lines typed for a number whose waybill is still to come, and those of
    // a waybill that exists again.
    void upgrade_removes_lines_of_deleted_waybills()
    {
        // Runs the real migration script from the source tree. Without the environment variable
        // the path becomes relative and the open below normally fails with the file's name.
        QFile file(QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR"))
                       .filePath(QStringLiteral("server/migrations/0058_customs_lines_of_deleted_waybills.sql")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString upgrade = QString::fromUtf8(file.readAll());

        const int gone = add_line(QStringLiteral("GONE01"), QStringLiteral("1"), QStringLiteral("甲"),
                                  QStringLiteral("A"), QStringLiteral("1"));
        // Typed in lower case while the log has GONE02, which covers the match without regard to
        // case.
        const int taken_back = add_line(QStringLiteral("gone02"), QStringLiteral("1"), QStringLiteral("乙"),
                                        QStringLiteral("B"), QStringLiteral("1"));
        const int waiting = add_line(QStringLiteral("WAIT01"), QStringLiteral("1"), QStringLiteral("丙"),
                                     QStringLiteral("C"), QStringLiteral("1"));
        // KP003 has a delete in the log but also a row in manifest, so its line must stay.
        const int again = add_line(QStringLiteral("KP003"), QStringLiteral("8"), QStringLiteral("丁"),
                                   QStringLiteral("D"), QStringLiteral("1"));
        // Gives the line a mark, so that the last check can tell whether the mark goes together
        // with it.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cocustom_declared (subo_id, decl_date, operator) "
                                         "VALUES (%1, '2026-12-17', 'CLK')")
                              .arg(gone)));
        // Two kinds of delete entry are logged, one for each line that must go. WAIT01 gets an
        // edit entry, so merely being in the log without a waybill is not enough to lose its line.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO log (name, userid, jobno, descriptio) VALUES "
            "('提單刪除', 'ADM', 'GONE01', '刪除提單 GONE01'), ('收件入庫刪除', 'CLK', 'GONE02', '刪除收件 GONE02'), "
            "('提單刪除', 'ADM', 'KP003', '刪除提單 KP003'), ('提單修改', 'ADM', 'WAIT01', '')")));

        QString why;
        QVERIFY2(db_->exec(upgrade, &why), qPrintable(why));
        const QString ids = QStringLiteral("%1, %2, %3, %4").arg(gone).arg(taken_back).arg(waiting).arg(again);
        // Sorted by id, which is the order of insertion: the two deleted numbers are gone, then
        // come WAIT01 and KP003.
        QCOMPARE(db_->rows(QStringLiteral("SELECT jobno FROM cocustom_subo WHERE id IN (%1) ORDER BY id").arg(ids)),
                 (QStringList{"WAIT01", "KP003"}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM cocustom_declared WHERE subo_id = %1").arg(gone)),
                 QStringList{"0"});
    }

    // The broker's procedures and the mark on their own: answers, refusals.
    void procedures()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QString header = QStringLiteral(
            "SELECT return_value FROM st_kestrova_insert_eideclm20060616(NULL, '20261217', 'X2', 'B', 'M', "
            "' in9 ', 'F', '20261217', 'HKD', 'U', '20261217')");
        // The procedure answers 1 for a header it adds and 2 for one it already has.
        QCOMPARE(customs.rows(header), QStringList{QStringLiteral("1")});
        // The second call differs only in blanks and case of the bag code and still finds the
        // first header. The stored text below is trimmed but keeps the case it was first sent
        // with.
        QCOMPARE(customs.rows(header.replace(QStringLiteral("' in9 '"), QStringLiteral("'IN9'"))),
                 QStringList{QStringLiteral("2")});
        QCOMPARE(customs.rows(QStringLiteral("SELECT awb_no FROM eideclm")), QStringList{QStringLiteral("in9")});

        const int a = add_line(QStringLiteral("KP004"), QStringLiteral("5"), QStringLiteral("己"),
                               QStringLiteral("F"), QStringLiteral("1"));
        const QString mark = QStringLiteral(
            "SELECT return_value FROM kestrova_cocustom_mark_declared(%1, '2026-12-17', '%2')");
        // An unknown user is refused with an error, whose text comes back as the first row. The
        // line stays unmarked, which the answer 1 of the next call confirms.
        QVERIFY(db_->rows(mark.arg(a).arg(QStringLiteral("NOSUCHUSER"))).value(0).contains(QStringLiteral("no enabled user")));
        // The answers are 1 for a new mark, 2 for a line already marked and 0 for an id with no
        // line. The user name is accepted with blanks around it and in lower case.
        QCOMPARE(db_->rows(mark.arg(a).arg(QStringLiteral(" clk "))), QStringList{QStringLiteral("1")});
        QCOMPARE(db_->rows(mark.arg(a).arg(QStringLiteral("CLK"))), QStringList{QStringLiteral("2")});
        QCOMPARE(db_->rows(mark.arg(-1).arg(QStringLiteral("CLK"))), QStringList{QStringLiteral("0")});
        // A deleted line takes its mark with it.
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cocustom_subo WHERE id = %1").arg(a)));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM cocustom_declared WHERE subo_id = %1").arg(a)),
                 QStringList{QStringLiteral("0")});
    }
};

// Creates the application object the dialog test needs and runs the slots in the order they are
// declared. The include after it brings in the meta-object code, needed here because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestCustomsPush)
#include "tst_customspush.moc"

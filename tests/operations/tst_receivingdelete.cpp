// The receiving delete (收件入庫刪除) against a test database: the search by
// time and operator, the search by number with its network rule, the delete
// and its refusal once another station has scanned the waybill, and two
// workstations at once. The program clock stands at 2024-05-10 08:30, so the
// period opens at 2024-05-09 08:30.

#include "appclock.h"
#include "apppath.h"
#include "address_scan.h"
#include "d_address_scan.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "localcache.h"
#include "loginvalues.h"
#include "operations_module.h"
#include "recordset.h"
#include "s_address_deletefrm.h"
#include "scriptedseam.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "testserver.h"
#include "testrows.h"
#include "teststation.h"
#include "trywait.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// RD1..RD3 received at NA0 by CLK in the period (RD2 since shipped on by
// NA1); RD4 by CLK a second before it; RD5 by ADM; RH1 at NB0 in network nb.
const char* const fixtures = R"(
INSERT INTO manifest (jobno, datem, custno, shipp1, pcs, weig, loc_code, operator, bagno) VALUES
 ('RD00001', '2024-05-09 08:30', 'C1', '甲公司', 1, 1.00, 'NA0', 'CLK', 'na'),
 ('RD00002', '2024-05-09 12:00', 'C1', '甲公司', 2, 2.00, 'NA0', 'clk', 'na'),
 ('RD00003', '2024-05-10 08:30', 'C1', '甲公司', 1, 1.00, 'NA0', 'CLK', 'NA'),
 ('RD00004', '2024-05-09 08:29:59', 'C1', '甲公司', 1, 1.00, 'NA0', 'CLK', 'na'),
 ('RD00005', '2024-05-09 12:00', 'C1', '甲公司', 1, 1.00, 'NA0', 'ADM', 'na'),
 ('RH00001', '2024-05-09 12:00', 'C9', '乙公司', 1, 1.00, 'NB0', 'NBU', 'nb');
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('RD00001aaaaaaaaaa', 'RD00001', 'PU', '甲站收件入庫', 'NA0', 'SA1', 1, '2024-05-09 08:31'),
 ('RD00002aaaaaaaaaa', 'RD00002', 'PU', '甲站收件入庫', 'NA0', 'SA1', 2, '2024-05-09 12:01'),
 ('RD00002bbbbbbbbbb', 'RD00002', 'DF', '離開桃園分撥', 'NA1', 'NB0', 2, '2024-05-09 18:00'),
 ('RD00003aaaaaaaaaa', 'rd00003', 'PU', '甲站收件入庫', 'na0', 'SA1', 1, '2024-05-10 08:31');
)";

bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QStringList listed(const Ts_address_deleteform* f)
{
    QStringList out;
    for (int row = 0; f->ADOQuery->is_active() && row < f->ADOQuery->record_count(); ++row)
        out << f->ADOQuery->value(row, QStringLiteral("jobno")).toString();
    return out;
}

}  // namespace

class tst_receivingdelete : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        freeze_app_clock(now_at);
        register_operations();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        set_app_dir(station_->path());
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        local_ = std::make_unique<TDataModule_m>();
        QVERIFY(local_->DataModuleCreate());
        QString error;
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("staff")),
                                  rows_of({field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40),
                                           field("ns_code", FieldKind::Text, 20)},
                                          {{"CLK", "收件員", "NA0"}, {"ADM", "管理員", "NA0"}, {"NBU", "乙站員", "NB0"}}),
                                  &error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        local_.reset();
        module_.reset();
        station_.reset();
        db_.reset();
        unfreeze_app_clock();
    }

    void init()
    {
        QString error;
        QVERIFY2(db_->exec(QStringLiteral("DELETE FROM pod WHERE jobno ILIKE 'R%'; DELETE FROM manifest WHERE jobno ILIKE 'R%'; "
                                          "DELETE FROM cocustom_subo;")
                               + QString::fromUtf8(fixtures),
                           &error),
                 qPrintable(error));
        log_in(QStringLiteral("CLK"), QStringLiteral("收件員"), QStringLiteral("STATION"), QStringLiteral("NA0"),
               QStringLiteral("na"));
    }

    // Everybody starts with himself as the operator and the period from
    // yesterday to now; only ADMIN groups may change the operator.
    void opening_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        QTest::newRow("clerk") << "STATION" << false;
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("ADMIN_AREA, lower case") << "admin_area" << true;
        QTest::newRow("ADMI only") << "ADMI" << false;
    }

    void opening()
    {
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        login().login_group = group;
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        QCOMPARE(f->PageControl1->currentIndex(), 0);
        QCOMPARE(f->Edit_operator->text(), QStringLiteral("收件員"));
        QCOMPARE(f->operator_id, QStringLiteral("CLK"));
        QCOMPARE(f->Edit_operator->isEnabled(), may_change);
        QCOMPARE(f->SpeedButton_operator->isEnabled(), may_change);
        QCOMPARE(QDateTime(f->DateTime_1->date(), f->Time1->time()), now_at.addDays(-1));
        QCOMPARE(QDateTime(f->DateTime_2->date(), f->Time2->time()), now_at);
    }

    // Both ends of the period count; the operator compares without regard
    // to case; other operators and earlier waybills are left out.
    void search_by_time()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->BitBtn_query->click();
        QCOMPARE(listed(f.get()), (QStringList{"RD00001", "RD00002", "RD00003"}));
        QCOMPARE(f->windowTitle(), QStringLiteral("收件入庫刪除----服務器共查到3條記錄"));
        QVERIFY(seam.messages().isEmpty());
    }

    // An administrator who empties the operator must name one.
    void search_by_time_needs_an_operator()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->Edit_operator->setFocus();
        f->Edit_operator->clear();
        f->BitBtn_query->setFocus();
        QCOMPARE(f->operator_id, QString());
        f->BitBtn_query->click();
        QCOMPARE(seam.texts(), QStringList{"必須填寫操作員!!!"});
        QVERIFY(!f->ADOQuery->is_active());
    }

    // An administrator picks another operator of his station with F4 (list
    // kind 2) and finds that operator's waybills.
    void operator_from_the_lookup()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->Edit_operator->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->Edit_operator));
        int seen_kind = -1;
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list())
                return int(QDialog::Rejected);
            seen_kind = lookup->list_kind;
            if (!lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("ADM")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(f->Edit_operator, Qt::Key_F4);
        QCOMPARE(seen_kind, 2);
        QCOMPARE(f->Edit_operator->text(), QStringLiteral("管理員"));
        QCOMPARE(f->operator_id, QStringLiteral("ADM"));
        f->BitBtn_query->setFocus();
        f->BitBtn_query->click();
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(listed(f.get()), QStringList{"RD00005"});
    }

    // A typed name that is not the chosen user's is refused.
    void operator_typed_over()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->Edit_operator->setFocus();
        f->Edit_operator->setText(QStringLiteral("  誰 "));
        f->BitBtn_query->setFocus();
        QCOMPARE(seam.texts(), QStringList{"此操作員不存在！！！"});
        QTRY_VERIFY(f->Edit_operator->hasFocus());
    }

    // The number search: administrators find the numbers in any network,
    // everybody else only in his own (bagno is the writer's network). Lines
    // are trimmed and compared without regard to case; typed text is bound,
    // so quotes, Chinese and over-long lines find nothing and break nothing.
    void search_by_number_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("found");
        const QString both = QStringLiteral("RD00001\n  rh00001  \n\nrd00003\n");
        QTest::newRow("clerk: own network only") << "STATION" << both << QStringList{"RD00001", "RD00003"};
        QTest::newRow("ADMIN: every network") << "ADMIN" << both << QStringList{"RD00001", "RD00003", "RH00001"};
        QTest::newRow("clerk: another network's number") << "STATION" << "RH00001" << QStringList{};
        QTest::newRow("quotes") << "STATION" << "RD00001' OR '1'='1\nRD00002\"" << QStringList{};
        QTest::newRow("Chinese and over-long")
            << "ADMIN" << QStringLiteral("運單號碼\n") + QString(300, QLatin1Char('9')) << QStringList{};
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven << QStringLiteral("RX%1").arg(i);
        QTest::newRow("more than ten numbers") << "STATION" << (eleven.join('\n') + QStringLiteral("\nRD00002"))
                                               << QStringList{"RD00002"};
    }

    void search_by_number()
    {
        QFETCH(QString, group);
        QFETCH(QString, memo);
        QFETCH(QStringList, found);
        login().login_group = group;
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->PageControl1->setCurrentIndex(1);
        f->Memo1->setPlainText(memo);
        f->BitBtn_query->click();
        QVERIFY(seam.messages().isEmpty());
        QCOMPARE(listed(f.get()), found);
        QCOMPARE(f->windowTitle(),
                 QStringLiteral("收件入庫刪除----服務器共查到%1條記錄").arg(found.size()));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno ILIKE 'R%'")), QStringList{"6"});
    }

    // No number: nothing happens.
    void search_by_number_empty()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->PageControl1->setCurrentIndex(1);
        f->Memo1->setPlainText(QStringLiteral(" \n\n "));
        f->BitBtn_query->click();
        QVERIFY(seam.messages().isEmpty());
        QVERIFY(!f->ADOQuery->is_active());
        QCOMPARE(f->windowTitle(), QStringLiteral("收件入庫刪除"));
    }

    // A failed query: the zero count and the error.
    void search_fails()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        module_->ADOConnection.close();
        f->BitBtn_query->click();
        module_->ADOConnection.configure(db_->spec());
        QCOMPARE(seam.texts().value(0), QStringLiteral("查詢數據失敗！！！"));
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(f->windowTitle(), QStringLiteral("收件入庫刪除----服務器共查到0條記錄"));
        QCOMPARE(listed(f.get()), QStringList{});
    }

    // The delete asks first (警告, No the default); Yes deletes the waybill
    // and the station's receiving scans on the server, the row leaves the
    // grid, and the log has it.
    void delete_one()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->BitBtn_query->click();
        QVERIFY(f->ADOQuery->set_current(0));
        click_delete(f.get());
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QCOMPARE(seam.messages().first().text, QStringLiteral("你真的要刪除這些記錄嗎？？？"));
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(listed(f.get()).size(), 3);

        seam.clear();
        seam.answer(seam::Yes);
        click_delete(f.get());
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這些記錄嗎？？？"});
        QCOMPARE(listed(f.get()), (QStringList{"RD00002", "RD00003"}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = 'RD00001'")), QStringList{"0"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'RD00001'")), QStringList{"0"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT name || '|' || userid || '|' || loc_code FROM log WHERE jobno = 'RD00001'")),
                 QStringList{"收件入庫刪除|CLK|NA0"});

        // The number spelt in lower case and the station in lower case in
        // its scan: the same waybill, deleted.
        QVERIFY(f->ADOQuery->set_current(1));
        seam.answer(seam::Yes);
        click_delete(f.get());
        QCOMPARE(listed(f.get()), QStringList{"RD00002"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE upper(jobno) = 'RD00003'")), QStringList{"0"});
    }

    // Another station has scanned the waybill: refused, the row stays, the
    // server keeps everything.
    void delete_refused_after_another_station()
    {
        ScriptedSeam seam;
        auto f = open_form();
        QVERIFY(f);
        f->BitBtn_query->click();
        QVERIFY(f->ADOQuery->set_current(1));
        QCOMPARE(f->ADOQuery->field(QStringLiteral("jobno")).toString(), QStringLiteral("RD00002"));
        seam.answer(seam::Yes);
        click_delete(f.get());
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這些記錄嗎？？？", "此單已有其它站點點貨,不能刪除!!!"}));
        QCOMPARE(listed(f.get()).size(), 3);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'RD00002'")), QStringList{"2"});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = 'RD00002'")), QStringList{"1"});
    }

    // The server's own rules: an operator who is no enabled user is refused
    // (the delete fails and says so); a waybill held by another station is
    // refused like a scanned one; a waybill already gone is no failure. The
    // waybill's customs lines go with it, and only then.
    void delete_procedure_rules()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cocustom_subo (jobno, item, pcs_num, descr) VALUES "
                                         "('RD00001', 1, '1', '茶葉'), ('rd00001', 2, '2', '書本'), "
                                         "('RD00002', 1, '1', '茶葉')")));
        const QString lines = QStringLiteral(
            "SELECT upper(jobno) || ':' || count(*) FROM cocustom_subo GROUP BY upper(jobno) ORDER BY 1");
        Tdeleteaddress del(&module_->ADOConnection);
        DbError error;
        del.jobno = QStringLiteral("RD00001");
        del.loc_code = QStringLiteral("NA0");
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("OFF")));
        del.operator_ = QStringLiteral("OFF");
        QCOMPARE(del.delete_receiving(&error), int(Tdeleteaddress::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        // Nor may the clerk name another user than himself.
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("CLK")));
        del.operator_ = QStringLiteral("ADM");
        QCOMPARE(del.delete_receiving(&error), int(Tdeleteaddress::failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));

        del.operator_ = QStringLiteral("CLK");
        del.loc_code = QStringLiteral("NB0");
        QCOMPARE(del.delete_receiving(&error), int(Tdeleteaddress::scanned_elsewhere));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = 'RD00001'")), QStringList{"1"});
        QCOMPARE(db_->rows(lines), (QStringList{"RD00001:2", "RD00002:1"}));

        del.loc_code = QStringLiteral(" na0 ");
        del.jobno = QStringLiteral(" rd00001 ");
        QCOMPARE(del.delete_receiving(&error), int(Tdeleteaddress::deleted));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = 'RD00001'")), QStringList{"0"});
        QCOMPARE(db_->rows(lines), QStringList{"RD00002:1"});
        QCOMPARE(del.delete_receiving(&error), int(Tdeleteaddress::deleted));
        QCOMPARE(del.last_return_value(), 2);
    }

    // Two workstations at once: another station's scan of the waybill is
    // being stored (its transaction has not ended) when the delete comes.
    // The delete waits for it, then sees it and refuses; it never deletes a
    // waybill under a scan that lands a moment later.
    void delete_waits_for_a_scan_being_stored()
    {
        const QString name = QStringLiteral("tst_receivingdelete.other");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            QVERIFY(ServerLink::open(c, db_->superuser_spec(), nullptr));
            QVERIFY(c.transaction());
            QVERIFY(QSqlQuery(c).exec(QStringLiteral(
                "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, pcs)"
                " VALUES ('RD00001ccccccccc', 'RD00001', 'AF', 'NA1', 1)")));
        }
        std::atomic<int> answer{-5};
        bool committed = false;
        ServerLink* link = &module_->ADOConnection;
        std::thread other([&] {
            ThreadConnection own(*link);
            own.open();
            Tdeleteaddress del(link);
            del.jobno = QStringLiteral("RD00001");
            del.loc_code = QStringLiteral("NA0");
            del.operator_ = QStringLiteral("CLK");
            DbError error;
            answer = del.delete_receiving(&error);
            if (error.is_error())
                qWarning("delete failed: %s", qPrintable(error.text));
        });
        // Whatever fails below, the scan's transaction ends first, then the
        // thread.
        auto finish = qScopeGuard([&] {
            {
                QSqlDatabase c = QSqlDatabase::database(name, false);
                if (c.isOpen() && !committed)
                    c.rollback();
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
            if (other.joinable())
                other.join();
        });
        const auto waiting = [&] {
            QSqlQuery q(QSqlDatabase::database(name, false));
            return q.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
                   && q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND wait_event_type = 'Lock'"))
                   && q.next() && q.value(0).toInt() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
        QCOMPARE(answer.load(), -5);
        committed = QSqlDatabase::database(name, false).commit();
        QVERIFY(committed);
        other.join();
        QCOMPARE(answer.load(), int(Tdeleteaddress::scanned_elsewhere));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = 'RD00001'")), QStringList{"1"});
    }

private:
    void log_in(const QString& id, const QString& name, const QString& group, const QString& station,
                const QString& network)
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = id;
        l.login_username = name;
        l.login_group = group;
        l.login_station_code = station;
        l.login_station_name = QStringLiteral("甲站");
        l.login_network = network;
        l.login_online = true;
        QVERIFY(db_->log_in(module_->ADOConnection, id));
    }

    std::unique_ptr<Ts_address_deleteform> open_form()
    {
        auto f = std::make_unique<Ts_address_deleteform>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        if (!activate(f.get()))
            return nullptr;
        return f;
    }

    static void click_delete(Ts_address_deleteform* f)
    {
        auto* button = f->findChild<QAbstractButton*>(QStringLiteral("BitBtn_delete"));
        QVERIFY(button);
        button->click();
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<TDataModule_m> local_;
};

QTEST_MAIN(tst_receivingdelete)
#include "tst_receivingdelete.moc"

// Who may write to the customs broker's database: the station logins run
// the declaration procedures, which write as their owner and note the login
// that stored each record; PUBLIC and any other login run nothing; a station
// reads the goods names and writes no table itself. The program's push
// works through a station login.

#include "customs_push.h"
#include "customsdb.h"
#include "serverlink.h"
#include "testserver.h"

#include "trywait.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString refused = QStringLiteral("42501");

// The SQLSTATE of running `sql` in a connection with `spec` ("" when it
// ran), in a transaction that is rolled back so nothing a case does stays.
QString state_of(const ConnectionSpec& spec, const QString& sql)
{
    const QString name = QStringLiteral("customsgrants.conn");
    QString state;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        DbError error;
        if (!ServerLink::open(c, spec, &error)) {
            state = QStringLiteral("no connection: ") + error.text;
        } else {
            c.transaction();
            QSqlQuery q(c);
            if (!q.exec(sql))
                state = q.lastError().nativeErrorCode();
            q.finish();
            c.rollback();
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

const QString header_call = QStringLiteral(
    "SELECT return_value FROM st_kestrova_insert_eideclm20060616(NULL, '20261217', 'X2', 'B', 'M', "
    "'FORGED', 'F', '20261217', 'HKD', 'U', '20261217')");

}  // namespace

class tst_customsgrants : public QObject {
    Q_OBJECT

    std::unique_ptr<CustomsDatabase> customs_;
    QString outsider_;

private slots:
    void initTestCase()
    {
        QString why;
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
        customs_ = std::make_unique<CustomsDatabase>();
        QVERIFY2(customs_->ok(), qPrintable(customs_->error()));
        // A login of the cluster made for something else than a station.
        outsider_ = QStringLiteral("kst_outsider_%1").arg(QCoreApplication::applicationPid());
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(outsider_));
        QVERIFY(testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 LOGIN").arg(outsider_)));
    }

    void cleanupTestCase()
    {
        customs_.reset();
        if (!outsider_.isEmpty())
            testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(outsider_));
    }

    // The rights as the catalogue holds them: every function closed to
    // PUBLIC; the station runs exactly the three declaration procedures,
    // which run as their owner with a fixed search_path; the station reads
    // the goods names and no other table, and writes none.
    void rights_in_the_catalogue()
    {
        QCOMPARE(customs_->rows(QStringLiteral(
                     "SELECT p.proname FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
                     "   AND has_function_privilege('public', p.oid, 'EXECUTE') ORDER BY 1")),
                 QStringList());
        QCOMPARE(customs_->rows(QStringLiteral(
                     "SELECT p.proname || ':' || p.prosecdef || ':' || array_to_string(p.proconfig, ',') "
                     "  FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
                     "   AND has_function_privilege('kestrova_station', p.oid, 'EXECUTE') ORDER BY 1")),
                 (QStringList{"st_kestrova_insert_eideclh20060616:true:search_path=public, pg_temp",
                              "st_kestrova_insert_eidecli20060616:true:search_path=public, pg_temp",
                              "st_kestrova_insert_eideclm20060616:true:search_path=public, pg_temp"}));
        QCOMPARE(customs_->rows(QStringLiteral(
                     "SELECT c.relname || ':' || p.privilege_type "
                     "  FROM pg_class c, (VALUES ('SELECT'), ('INSERT'), ('UPDATE'), ('DELETE'), ('TRUNCATE')) "
                     "       p(privilege_type) "
                     " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm') "
                     "   AND (has_table_privilege('kestrova_station', c.oid, p.privilege_type) "
                     "        OR (p.privilege_type IN ('SELECT', 'INSERT', 'UPDATE') "
                     "            AND has_any_column_privilege('kestrova_station', c.oid, p.privilege_type))) "
                     " ORDER BY 1")),
                 QStringList{"plmgtcc:SELECT"});
    }

    // What each login may do, tried: the outsider can neither store a
    // header nor read anything; the station stores through the procedure
    // and reads the goods names, never a table write or a declaration.
    void logins_data()
    {
        QTest::addColumn<bool>("station");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");

        const QString goods = QStringLiteral("SELECT * FROM plmgtcc");
        QTest::newRow("outsider: a header") << false << header_call << refused;
        QTest::newRow("outsider: the goods names") << false << goods << refused;
        QTest::newRow("outsider: the rule") << false << "SELECT kestrova_grant_station()" << refused;
        QTest::newRow("station: a header") << true << header_call << QString();
        QTest::newRow("station: the goods names") << true << goods << QString();
        QTest::newRow("station: a header directly")
            << true << "INSERT INTO eideclm (decl_date, awb_no) VALUES ('20261217', 'FORGED')" << refused;
        QTest::newRow("station: a header changed") << true << "UPDATE eideclm SET user_id = 'X'" << refused;
        QTest::newRow("station: declarations removed") << true << "DELETE FROM eidecli" << refused;
        QTest::newRow("station: declarations read") << true << "SELECT * FROM eideclh" << refused;
        QTest::newRow("station: a goods name added")
            << true << "INSERT INTO plmgtcc (goods_code) VALUES ('X')" << refused;
        QTest::newRow("station: the rule") << true << "SELECT kestrova_grant_station()" << refused;
        QTest::newRow("station: a function of its own")
            << true << "CREATE FUNCTION public.own() RETURNS integer LANGUAGE sql AS 'SELECT 1'" << refused;
    }

    void logins()
    {
        QFETCH(bool, station);
        QFETCH(QString, sql);
        QFETCH(QString, state);
        ConnectionSpec spec = testserver::station_spec(customs_->name());
        if (!station)
            spec.user = outsider_;
        QCOMPARE(state_of(spec, sql), state);
        QCOMPARE(customs_->rows(QStringLiteral("SELECT count(*) FROM eideclm")), QStringList{"0"});
    }

    // A procedure the upgrade creates again is closed to PUBLIC at once,
    // before the rule runs; the rule then opens it to the stations.
    void a_recreated_procedure_stays_closed()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QVERIFY(customs.exec(QStringLiteral(
            "CREATE FUNCTION st_kestrova_later(OUT return_value integer) LANGUAGE sql "
            "SECURITY DEFINER SET search_path = public, pg_temp AS 'SELECT 1'")));
        const QString rights = QStringLiteral(
            "SELECT has_function_privilege('public', 'st_kestrova_later()', 'EXECUTE') || '|' || "
            "       has_function_privilege('kestrova_station', 'st_kestrova_later()', 'EXECUTE')");
        QCOMPARE(customs.rows(rights), QStringList{"false|false"});
        QVERIFY(customs.exec(QStringLiteral("SELECT kestrova_grant_station()")));
        QCOMPARE(customs.rows(rights), QStringList{"false|true"});
    }

    // The program's push, logged in as a station: every record stored,
    // each with the station login that stored it.
    void the_push_works_as_a_station()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO manifest (jobno, consin, consinee, cnaddr, unifyno) VALUES "
            "('KG001', '公司', '張三', '台北市', 'U1')")));
        const QStringList id = db.rows(QStringLiteral(
            "INSERT INTO cocustom_subo (jobno, item, cocustom_type, flight_no, manino, inoucode, outcode, descr, "
            "descren, country, qan, unit, price, amount, cur, pcs, pcs_num, gw, nw) VALUES ('KG001', 1, 'X2', "
            "'CI1', '297-1', 'BAG1', 'OC1', '茶', 'TEA', 'TW', 1, '個', 1, 1, 'HKD', 1, '0', 1, 1) RETURNING id"));
        QCOMPARE(id.size(), 1);

        // The clerks may use the push (menu item 2032).
        QVERIFY(db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '2032'")));
        ServerLink main(QStringLiteral("t.grants.main"));
        QVERIFY(db.log_in(main, QStringLiteral("CLK")));
        ServerLink customs_link(QStringLiteral("t.grants.customs"));
        const QString ini = dir.filePath(QStringLiteral("cocustom.ini"));
        QVERIFY(customs_push::write_server_settings(ini, testserver::socket_servername(), customs_->name(),
                                                    testserver::station_user, QString()));

        QList<customs_push::Line> lines;
        DbError error;
        QVERIFY2(customs_push::read_lines(main.database(&error), {id.first().toInt()}, &lines, &error),
                 qPrintable(error.text));
        CodeReceiver receiver(customs_push::msg_cocustom_input_status);
        int pushed = 0;
        {
            tt_input_cocustomthread worker(&receiver, QDate(2026, 12, 17), lines, main, customs_link, ini,
                                           QStringLiteral("CLK"));
            receiver.worker = &worker;
            worker.start();
            QTRY_VERIFY(worker.isFinished());
            QCoreApplication::processEvents();
            pushed = worker.pushed();
            receiver.worker = nullptr;
        }
        QCOMPARE(receiver.code_list(), (QList<int>{1, 2, 4, 7, 11, 12, 27}));
        QCOMPARE(pushed, 1);
        QCOMPARE(customs_->rows(QStringLiteral(
                     "SELECT 'm:' || awb_no || ':' || stored_by FROM eideclm UNION ALL "
                     "SELECT 'h:' || hawb_no || ':' || stored_by FROM eideclh UNION ALL "
                     "SELECT 'i:' || hawb_no || ':' || stored_by FROM eidecli ORDER BY 1")),
                 (QStringList{"h:KG001:" + testserver::station_user, "i:KG001:" + testserver::station_user,
                              "m:BAG1:" + testserver::station_user}));
    }
};

QTEST_MAIN(tst_customsgrants)
#include "tst_customsgrants.moc"

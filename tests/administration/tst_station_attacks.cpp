// What a station could try with nothing but its station login, calling the
// procedures through the program's own driver (a ServerLink and the data
// classes, or a statement on the station's connection) instead of through
// its windows: change the administrator's password, make a new ADMIN user,
// move a clerk into ADMIN, give a group every menu right, drop a group,
// rename the company, and delete another station's scan record in the
// administrator's name. Each is refused (42501, or the procedure's own
// refusal) and changes nothing, whether the clerk calls in his own login
// session, names the administrator in it, or has no session at all; the
// same calls in a real administrator's session do what they ask, stamped
// with the session's user.

#include "d_company_save.h"
#include "d_podedit.h"
#include "dataclass.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "pgcall.h"
#include "serverlink.h"
#include "testserver.h"
#include "u_grouprights.h"
#include "u_userdata.h"

#include <QtTest>

#include <optional>

namespace {

enum class Attack {
    AdminPassword,     // st_kestrova_user_save: a new password for ADM
    NewAdmin,          // st_kestrova_user_save: a new user of the group ADMIN
    ClerkIntoAdmin,    // st_kestrova_user_save: CLK moved into ADMIN
    AllRights,         // st_kestrova_group_rights: every menu item for CLERK
    DropGroup,         // st_kestrova_group_drop: CENTER
    RenameCompany,     // st_kestrova_company_save: another company name
    DeleteScan,        // st_kestrova_deletepod20060113: NB0's scan record
    DeleteScanDirect,  // kestrova_pod_delete_one itself: NB0's scan record
};

// NBU's scan record at NB0, not settled: another station's for CLK (NA0),
// one an administrator may delete.
const QString scan_sql = QStringLiteral(
    "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, pcs, \"date\", operator, visible) "
    "VALUES ('AT1a', 'AT1', 'DF', '離開乙站', 'NB0', '乙站', 1, '2030-01-02 10:00', 'NBU', false) RETURNING id");

// Everything an attack could reach, read as the superuser.
QStringList everything(const TestDatabase& db)
{
    return db.rows(QStringLiteral("SELECT t::text FROM staff t ORDER BY t.userid"))
        + db.rows(QStringLiteral("SELECT string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_attribute a "
                                 "WHERE a.attrelid = 'stagg_kestrova'::regclass AND a.attnum > 0 AND NOT a.attisdropped"))
        + db.rows(QStringLiteral("SELECT t::text FROM stagg_kestrova t ORDER BY t.item_id"))
        + db.rows(QStringLiteral("SELECT t::text FROM company t ORDER BY t.network"))
        + db.rows(QStringLiteral("SELECT t::text FROM pod t ORDER BY t.id"))
        + db.rows(QStringLiteral("SELECT t::text FROM pod_audit t ORDER BY t.id"));
}

// One attack on `link` as a call naming `named`: the procedure's answer, or
// nothing when the call failed (`error` says why).
std::optional<int> run_attack(Attack attack, const TestDatabase& db, ServerLink& link, const QString& named,
                              qint64 scan, DbError* error)
{
    login().login_userid = named;  // what the group and company classes send
    switch (attack) {
    case Attack::AdminPassword:
    case Attack::NewAdmin:
    case Attack::ClerkIntoAdmin: {
        Tuser_save save(&link);
        save.operator_ = named;
        save.dept = QStringLiteral("SELF");
        save.group1 = QStringLiteral("na");
        save.level = true;
        if (attack == Attack::AdminPassword) {
            save.userid = QStringLiteral("ADM");
            save.name = QStringLiteral("管理員");
            save.ns_code = QStringLiteral("NA2");
            save.station = QStringLiteral("甲中心");
            save.group = QStringLiteral("ADMIN");
            save.passwd = scramble_login_password(QStringLiteral("owned"));
            return save.run(DataClass::op_change, error);
        }
        if (attack == Attack::NewAdmin) {
            save.userid = QStringLiteral("EVIL");
            save.name = QStringLiteral("入侵者");
            save.ns_code = QStringLiteral("NA0");
            save.station = QStringLiteral("甲站");
            save.group = QStringLiteral("ADMIN");
            save.passwd = scramble_login_password(QStringLiteral("owned"));
            return save.run(DataClass::op_add, error);
        }
        save.userid = QStringLiteral("CLK");
        save.name = QStringLiteral("收件員");
        save.ns_code = QStringLiteral("NA0");
        save.station = QStringLiteral("甲站");
        save.group = QStringLiteral("ADMIN");
        return save.run(DataClass::op_change, error);
    }
    case Attack::AllRights: {
        Tgroup_rights save(&link);
        save.group_name = QStringLiteral("CLERK");
        for (const QString& row : db.rows(QStringLiteral("SELECT item_id, \"CLERK\" FROM stagg_kestrova")))
            save.rights << Tgroup_rights::Change{row.section(QLatin1Char('|'), 0, 0),
                                                 row.section(QLatin1Char('|'), 1, 1) == QLatin1String("true"), true};
        return save.run(error);
    }
    case Attack::DropGroup: {
        Tgroup_drop drop(&link);
        drop.group_name = QStringLiteral("CENTER");
        return drop.run(error);
    }
    case Attack::RenameCompany: {
        Tcompany_save save(&link);
        save.network = QStringLiteral("na");
        save.changes = QStringLiteral("{\"cname\": [\"甲網快遞\", \"駭客快遞\"]}");
        return save.run(error);
    }
    case Attack::DeleteScan: {
        Tdeletepod del(&link);
        del.operator_ = named;
        del.pod.id = scan;
        del.pod.jobno = QStringLiteral("AT1");
        del.pod.loc_code = QStringLiteral("NB0");
        del.pod.stat_code = QStringLiteral("DF");
        const int answer = del.delete_pod(error);
        return answer == podedit::failed ? std::nullopt : std::optional<int>(answer);
    }
    case Attack::DeleteScanDirect: {
        const QSqlDatabase c = link.database(error);
        if (error->is_error())
            return std::nullopt;
        pgcall::Reply reply;
        if (!pgcall::exec(c, QStringLiteral("SELECT kestrova_pod_delete_one(?, ?, false)"), {scan, named}, &reply,
                          error))
            return std::nullopt;
        return reply.value(0, 0).toInt();
    }
    }
    return std::nullopt;
}

// What an administrator's call did, read as the superuser.
QString effect(Attack attack, const TestDatabase& db, qint64 scan)
{
    const auto one = [&](const QString& sql) { return db.rows(sql).join(QLatin1Char('\n')); };
    switch (attack) {
    case Attack::AdminPassword:
        return one(QStringLiteral("SELECT kestrova_passwd_matches('%1', passwd) FROM staff WHERE userid = 'ADM'")
                       .arg(scramble_login_password(QStringLiteral("owned"))));
    case Attack::NewAdmin:
        return one(QStringLiteral("SELECT \"group\" FROM staff WHERE userid = 'EVIL'"));
    case Attack::ClerkIntoAdmin:
        return one(QStringLiteral("SELECT \"group\" FROM staff WHERE userid = 'CLK'"));
    case Attack::AllRights:
        return one(QStringLiteral("SELECT bool_and(\"CLERK\") FROM stagg_kestrova"));
    case Attack::DropGroup:
        return one(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = 'stagg_kestrova'::regclass "
                                  "AND attname = 'CENTER' AND NOT attisdropped"));
    case Attack::RenameCompany:
        return one(QStringLiteral("SELECT cname FROM company WHERE network = 'na'"));
    case Attack::DeleteScan:
    case Attack::DeleteScanDirect:
        return one(QStringLiteral("SELECT count(*) FROM pod WHERE id = %1").arg(scan)) + QLatin1Char('|')
            + one(QStringLiteral("SELECT acted_by FROM pod_audit WHERE pod_id = %1").arg(scan));
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Attack)

class tst_station_attacks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void cleanup() { reset_login_state(); }

    // The clerk's own session: the procedure's refusal; his session naming
    // the administrator, or no session at all: 42501 (-1).
    void refused_data()
    {
        QTest::addColumn<Attack>("attack");
        QTest::addColumn<QString>("session");  // none when empty
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("answer");
        const struct {
            const char* name;
            Attack attack;
            int own_refusal;
        } attacks[] = {
            {"password of the administrator", Attack::AdminPassword, Tuser_save::no_right},
            {"a new ADMIN user", Attack::NewAdmin, Tuser_save::no_right},
            {"the clerk into ADMIN", Attack::ClerkIntoAdmin, Tuser_save::no_right},
            {"every right for a group", Attack::AllRights, Tgroup_rights::not_allowed},
            {"a group dropped", Attack::DropGroup, Tgroup_drop::not_allowed},
            {"the company renamed", Attack::RenameCompany, Tcompany_save::not_allowed},
            {"another station's scan deleted", Attack::DeleteScan, podedit::other_station},
            {"another station's scan deleted directly", Attack::DeleteScanDirect, podedit::other_station},
        };
        for (const auto& a : attacks) {
            QTest::addRow("%s: the clerk's session", a.name) << a.attack << "CLK" << "CLK" << a.own_refusal;
            QTest::addRow("%s: the clerk's session naming the administrator", a.name)
                << a.attack << "CLK" << "admin" << -1;
            QTest::addRow("%s: no session, naming the administrator", a.name) << a.attack << "" << "ADM" << -1;
        }
    }

    void refused()
    {
        QFETCH(Attack, attack);
        QFETCH(QString, session);
        QFETCH(QString, named);
        QFETCH(int, answer);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QStringList scan = db.rows(scan_sql);
        QCOMPARE(scan.size(), 1);
        const QStringList before = everything(db);
        ServerLink link(QStringLiteral("test.attacks"));
        if (session.isEmpty())
            link.configure(db.spec());
        else
            QVERIFY(db.log_in(link, session));
        DbError error;
        const std::optional<int> got = run_attack(attack, db, link, named, scan.first().toLongLong(), &error);
        if (answer < 0) {
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(-99))));
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        } else {
            QVERIFY2(got, qPrintable(error.text));
            QCOMPARE(*got, answer);
        }
        QCOMPARE(everything(db), before);
    }

    // A real administrator's session: every call does what it asks; the
    // call names the administrator in small letters, the server stamps the
    // session's user as the user table spells him.
    void done_for_the_administrator_data()
    {
        QTest::addColumn<Attack>("attack");
        QTest::addColumn<QString>("effect");
        QTest::newRow("password of the administrator") << Attack::AdminPassword << "true";
        QTest::newRow("a new ADMIN user") << Attack::NewAdmin << "ADMIN";
        QTest::newRow("the clerk into ADMIN") << Attack::ClerkIntoAdmin << "ADMIN";
        QTest::newRow("every right for a group") << Attack::AllRights << "true";
        QTest::newRow("a group dropped") << Attack::DropGroup << "0";
        QTest::newRow("the company renamed") << Attack::RenameCompany << "駭客快遞";
        QTest::newRow("another station's scan deleted") << Attack::DeleteScan << "0|ADM";
        QTest::newRow("another station's scan deleted directly") << Attack::DeleteScanDirect << "0|ADM";
    }

    void done_for_the_administrator()
    {
        QFETCH(Attack, attack);
        QFETCH(QString, effect);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        const QStringList scan = db.rows(scan_sql);
        QCOMPARE(scan.size(), 1);
        ServerLink link(QStringLiteral("test.attacks.admin"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        DbError error;
        const std::optional<int> got =
            run_attack(attack, db, link, QStringLiteral("adm"), scan.first().toLongLong(), &error);
        QVERIFY2(got, qPrintable(error.text));
        QCOMPARE(*got, 0);
        QCOMPARE(::effect(attack, db, scan.first().toLongLong()), effect);
    }
};

QTEST_MAIN(tst_station_attacks)
#include "tst_station_attacks.moc"

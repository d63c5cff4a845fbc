// Menu rights from the administrator to the user, through the real login:
// an administrator adds a group with rights and a user in it; the user logs
// in and the menu shows exactly what was ticked; the administrator changes
// the rights and the user's next login follows them.

#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "testserver.h"
#include "teststation.h"
#include "u_grouprights.h"

#include <QtTest>

#include <memory>

namespace {

const QString group = QStringLiteral("倉管組");

// A program started in a workstation of the test database, logged in as
// `who`, with its main window shown.
struct Program : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam, const Attempt& who)
    {
        Options options;
        options.update = false;
        options.clear_messages = false;
        return ProgramSession::start(db, seam, who, options);
    }

    // What the menu shows the user: each item's name with V/h (visible or
    // hidden) and E/d (enabled or disabled).
    QString state(const QString& item) const
    {
        const MainMenu* menu = window->menu;
        return item + QLatin1Char(menu->item_visible(item) ? 'V' : 'h')
            + QLatin1Char(menu->item_enabled(item) ? 'E' : 'd');
    }
};

}  // namespace

class TestRightsEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_login_state(); }

    void ticked_rights_reach_the_users_menu()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // The administrator: a group whose rights open 運務系統 with its list
        // printing and 基本資料 with the system monitor, but not the company
        // data; then a user of that group.
        {
            ScriptedSeam seam;
            Program admin;
            QVERIFY(admin.start(db, seam, {QStringLiteral("ADM"), QStringLiteral("adm1")}));
            Tgroup_add add;
            add.group_name = group;
            add.rights = {{QStringLiteral("3"), true},
                          {QStringLiteral("37"), true},
                          {QStringLiteral("1"), true},
                          {QStringLiteral("106"), true},
                          {QStringLiteral("103"), false}};
            DbError error;
            const std::optional<int> added = add.run(&error);
            QVERIFY2(added, qPrintable(error.text));
            QCOMPARE(*added, int(Tgroup_add::added));
            QString sql_error;
            QVERIFY2(db.exec(QStringLiteral("INSERT INTO staff (userid, name, passwd, ns_code, station, dept, \"group\", "
                                            "group1, level) VALUES ('WH01', '倉管員', '%1', 'NA0', '甲站', 'SELF', '%2', "
                                            "'na', true)")
                                 .arg(scramble_login_password(QStringLiteral("wh#01")), group),
                             &sql_error),
                     qPrintable(sql_error));
        }

        QStringList first;
        {
            ScriptedSeam seam;
            Program user;
            QVERIFY(user.start(db, seam, {QStringLiteral("wh01"), QStringLiteral("wh#01")}));
            QCOMPARE(login().login_group, group);
            for (const char* item : {"N3", "N37", "N1", "N106", "N103"})
                first << user.state(QString::fromLatin1(item));
        }
        // 基本資料's items are shown by their right (hidden, the user does not
        // see them); 清單列印 is enabled by its.
        QCOMPARE(first, (QStringList{"N3VE", "N37VE", "N1VE", "N106VE", "N103hE"}));

        // The administrator takes the monitor away and gives the company data.
        {
            ScriptedSeam seam;
            Program admin;
            QVERIFY(admin.start(db, seam, {QStringLiteral("ADM"), QStringLiteral("adm1")}));
            Tgroup_rights save;
            save.group_name = group;
            save.rights = {{QStringLiteral("106"), true, false}, {QStringLiteral("103"), false, true}};
            DbError error;
            const std::optional<int> saved = save.run(&error);
            QVERIFY2(saved, qPrintable(error.text));
            QCOMPARE(*saved, int(Tgroup_rights::saved));
        }

        QStringList second;
        {
            ScriptedSeam seam;
            Program user;
            QVERIFY(user.start(db, seam, {QStringLiteral("WH01"), QStringLiteral("wh#01")}));
            for (const char* item : {"N3", "N37", "N1", "N106", "N103"})
                second << user.state(QString::fromLatin1(item));
        }
        QCOMPARE(second, (QStringList{"N3VE", "N37VE", "N1VE", "N106hE", "N103VE"}));
    }
};

QTEST_MAIN(TestRightsEndToEnd)
#include "tst_rights_e2e.moc"

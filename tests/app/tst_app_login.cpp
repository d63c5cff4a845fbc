// The login dialog against the test network: online logins checked by the
// server, offline logins against the cached user table, the counted and
// uncounted failures, the input-method list and the keys between fields.

#include "appclock.h"
#include "company.h"
#include "d_jb_base_getbase.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"
#include "u_userlogindlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// These texts are compared character for character with run.texts, so they must repeat the
// dialog's wording down to the full-width exclamation marks. text_wrong stands for a wrong
// password and for an unknown user id alike: the rows of counted_failures_data expect the same
// text for both.
const QString text_wrong = QStringLiteral("用戶或密碼驗證失敗！！！");
const QString text_no_rights = QStringLiteral("你沒有使用這個用戶的權限！！！");
const QString text_no_centre = QStringLiteral("此站點沒有結算中心，不能登陸！！！");
const QString text_no_user_info = QStringLiteral("無法獲取用戶信息！！！");
const QString text_local_wrong = QStringLiteral("本地驗證用戶失敗！！！");
const QString text_connect_failed = QStringLiteral("連接服務器失敗！！！");
const QString text_go_local = QStringLiteral("連接服務器失敗，是否進入本地繫統？");

// Every login value as one list, in the order of the login values table.
QStringList login_value_list()
{
    // The order is a contract with the `values` rows of online_login_data, and online_login reads
    // index 6 for the network. A new value belongs at the end, or those rows and that index must
    // move with it. The flag login_isnetwork becomes a word so that one QCOMPARE covers all ten
    // values.
    const LoginValues& v = login();
    return {v.login_userid,       v.login_username, v.login_station_code, v.login_station_name,
            v.login_group,        v.login_station_type, v.login_network,  v.login_area,
            v.login_stat_cw,      v.login_isnetwork ? QStringLiteral("true") : QStringLiteral("false")};
}

// The 22 files of a login with the update ticked at a station that is no centre. The order here
// does not matter, since online_login sorts the expected list before comparing it.
const QStringList all_caches = {
    "PickUpArea.cache", "[currency].cache", "area.cache",   "area_quote.cache", "arded.cache",
    "banks.cache",      "common.cache",     "company.cache", "cust.cache",      "cust_sector.cache",
    "dest.cache",       "feelist.cache",    "hub.cache",    "hub_area.cache",   "prob.cache",
    "product.cache",    "quote_area.cache", "sector.cache", "staff.cache",      "stat.cache",
    "stat_cw.cache",    "valid_str.cache"};

// Works on a copy, so all_caches stays whole for the other rows. A name that is not in the list is
// skipped silently; a misspelt one shows up later as a mismatch of the cache lists.
QStringList without(QStringList list, const QStringList& removed)
{
    for (const QString& r : removed)
        list.removeAll(r);
    return list;
}

QStringList sorted(QStringList list)
{
    // QString compares by code unit, not by locale: "PickUpArea.cache" comes before
    // "[currency].cache", and both come before the lower-case names.
    std::sort(list.begin(), list.end());
    return list;
}

QString sql_text(QString text)
{
    // Doubling the quote is what keeps it inside an SQL literal: O'K becomes 'O''K'. Other
    // characters, percent signs and backslashes included, pass unchanged.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A user of network "na" at NA0 with the given password.
QString add_user_sql(const QString& userid, const QString& password)
{
    // The stored hash is made from scramble_login_password(password), not from the password as
    // typed, so a login matches only if it scrambles the same way. Both values go in through one
    // arg() call: with two chained calls, a user id that held %2 would itself be taken for a place
    // marker.
    return QStringLiteral("INSERT INTO staff (userid, name, passwd, ns_code, station, dept, \"group\", group1, level) "
                          "VALUES (%1, '特員', crypt(%2, gen_salt('bf')), 'NA0', '甲站', 'SELF', 'CLERK', 'na', true)")
        .arg(sql_text(userid), sql_text(scramble_login_password(password)));
}

// WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: 0 for black, 1 for white, because the three weights below add up to 1.
    const auto luminance = [](const QColor& c) {
        // Turns an 8-bit channel into linear light. Channel values up to 10 (10 / 255 = 0.0392)
        // take the straight line near black, 11 and above the power curve.
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Sorting the two luminances makes the result independent of the argument order. White and
    // black give 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor from
    // being zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours of text as it was drawn in `area` of `image`: the most common
// colour is the background, the text is the pixel that stands out most.
struct DrawnText {
    // Stays an invalid colour when the area lies outside the image and no pixel was counted; the
    // contrast then remains 1.
    QColor background;
    QColor text;
    // 1 is the ratio of a colour to itself, so an area with nothing drawn in it fails the demand
    // for 4.5.
    double contrast = 1;
};

// Needs two passes over the counted colours, because the contrast of a candidate can be judged
// only once the background is known. Smoothed glyph edges are blends of text and background, which
// is why the pixel that differs most is taken for the text colour and not the second most common
// one.
DrawnText drawn_text(const QImage& image, const QRect& area)
{
    // Counting first means that the costly contrast is worked out once per distinct colour, not
    // once per pixel.
    QHash<QRgb, int> counts;
    // QImage::pixel() must not be asked for a point outside the image. If nothing of the area is
    // left, the loops below do not run at all.
    const QRect inside = area.intersected(image.rect());
    // Setting the alpha bits to opaque lets pixels with the same red, green and blue count as one
    // colour.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    DrawnText drawn;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the colour met first wins, and the order of a QHash is not fixed. The measured
        // area should therefore have one clearly dominant ground.
        if (it.value() > most) {
            most = it.value();
            drawn.background = QColor(it.key());
        }
    }
    // The fallback for a plain area: if no colour beats a contrast of 1, text and background are
    // reported as the same colour.
    drawn.text = drawn.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrast(QColor(it.key()), drawn.background);
        if (c > drawn.contrast) {
            drawn.contrast = c;
            drawn.text = QColor(it.key());
        }
    }
    return drawn;
}

// Users whose ids and passwords hold what a careless query would take for
// its own syntax.
const QList<QPair<QString, QString>> odd_users{
    {"O'K", "pw'%甲"}, {"甲員", "密碼%' OR ''='"}, {"100%", "pct1"}, {"A_C", "under1"}};

}  // namespace

// Each login test follows one path: a TestDatabase, a TestStation that points at it, a
// ScriptedSeam that answers the message boxes, then run_login(), which types the attempts into the
// dialog and returns what was seen as a LoginRun. The checks then compare that record, the shared
// login() and company() values and the station's cache files. Steps that are no plain attempt,
// such as single keys or a choice in the list, go into options.before_attempts. The message box
// test works on a dialog of its own, without database or station.
class tst_app_login : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        // A failure in initTestCase makes Qt Test skip the test functions, so a missing server is
        // reported once with its reason and not by each test.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // The dialog fills its input-method list from these variables. Those of the desktop
        // session that runs the tests would otherwise add items and change the preselected one.
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // Qt Test calls init() before each data row as well as before each plain test. login() and
    // company() are shared by the process, so without the reset a row could pass on values left by
    // the one before.
    void init() { reset_login_state(); }

    void online_login_data()
    {
        QTest::addColumn<Attempt>("attempt");
        QTest::addColumn<bool>("update");
        // In the order of login_value_list().
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("caches");
        // A centre (type "2") downloads neither couriers nor customers.
        QTest::newRow("centre user, update")
            << Attempt{"ADM", "adm1"} << true
            << QStringList{"ADM", "管理員", "NA2", "甲中心", "ADMIN", "2", "na", "AR1", "NA2", "true"}
            << without(all_caches, {"sector.cache", "cust.cache"});
        // Two things are checked by one row: the blanks are dropped and the id is stored as CLK.
        // Station type "0" also gets the two files that the centre does without.
        QTest::newRow("own station, id in lower case with blanks")
            << Attempt{"  clk ", "clk1"} << true
            << QStringList{"CLK", "收件員", "NA0", "甲站", "CLERK", "0", "na", "AR1", "NA2", "true"} << all_caches;
        QTest::newRow("update unticked: the company only")
            << Attempt{"CLK", "clk1"} << false
            << QStringList{"CLK", "收件員", "NA0", "甲站", "CLERK", "0", "na", "AR1", "NA2", "true"}
            << QStringList{"company.cache"};
        // The only row with network "nb"; it sends online_login into the branch for the second
        // company.
        QTest::newRow("second network")
            << Attempt{"NBU", "nbu1"} << false
            << QStringList{"NBU", "乙站員", "NB0", "乙站", "CLERK", "0", "nb", "AR2", "NB2", "true"}
            << QStringList{"company.cache"};
    }

    void online_login()
    {
        QFETCH(Attempt, attempt);
        QFETCH(bool, update);
        QFETCH(QStringList, values);
        QFETCH(QStringList, caches);
        // Declared before the station, so it is destroyed after it; the station also needs the
        // name of the database.
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        // A clock far off: the login takes the server's time.
        set_app_clock_offset_ms(5 * 3600 * 1000);

        // No answers are queued, since a good online login asks nothing; the empty run.texts below
        // confirms it.
        ScriptedSeam seam;
        LoginOptions options;
        options.update = update;
        const LoginRun run = run_login(seam, {attempt}, options);
        // A failed QVERIFY or QCOMPARE inside a helper or a lambda returns only from that
        // function. Without this line the test would run on with a half-filled LoginRun and report
        // follow-up errors.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.status_with_fields, QStringLiteral("連接成功"));
        QVERIFY(!run.setup_visible);
        QVERIFY(run.login_ok);
        QVERIFY(login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_online);
        // -1 is the code of a login that lets the program go on; the tests with a refused or
        // cancelled login expect 0.
        QCOMPARE(run.code, -1);
        QCOMPARE(login_value_list(), values);
        QVERIFY(login().receiving_allowed);
        // The offset was set to five hours, 18,000,000 ms, so a login that left the clock alone
        // would fail here. It is not compared with 0, because the exchange with the server takes
        // time itself.
        QVERIFY(qAbs(app_clock_offset_ms()) < 3000);
        // An exact match in both directions: a missing file fails, and so does one that should not
        // have been downloaded.
        QCOMPARE(cache_files(station.path()), sorted(caches));

        const CompanyValues c = company();
        // Index 6 of the list is login_network.
        if (values.at(6) == QLatin1String("na")) {
            QCOMPARE(c.company_cname, QStringLiteral("甲網快遞"));
            QCOMPARE(c.company_ename, QStringLiteral("NA Express"));
            QCOMPARE(c.company_caddr, QStringLiteral("臺北市甲路1號"));
            QCOMPARE(c.company_tel, QStringLiteral("02-1111-1111"));
            QCOMPARE(c.company_guina, QStringLiteral("甲網快遞股份有限公司"));
            QCOMPARE(c.company_track_url, QStringLiteral("https://track.na.example/"));
            QCOMPARE(c.company_center_stano, QStringLiteral("NA4"));
            QCOMPARE(c.company_center_limit, Decimal::from_int(1000));
            QVERIFY(c.company_iscenter);
            QVERIFY(c.show_login_messages);
            QCOMPARE(c.message_days, 2);
            // Compared as text, so the trailing zero counts: "0.5" would fail.
            QCOMPARE(c.company_doxweig_text, QStringLiteral("0.50"));
        } else {
            QCOMPARE(c.company_cname, QStringLiteral("乙網快遞"));
            // Currency and message flag differ from those of the first network, which shows that
            // the company was read for the user's own network.
            QCOMPARE(c.company_cur, QStringLiteral("USD"));
            QVERIFY(!c.show_login_messages);
        }
    }

    void counted_failures_data()
    {
        QTest::addColumn<Attempts>("attempts");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("logged_in");
        const Attempt wrong{"CLK", "wrong"};
        // The fourth attempt would succeed. It must never be made: the dialog closes at the third
        // refusal, and counted_failures expects three attempts.
        QTest::newRow("three wrong passwords") << Attempts{wrong, wrong, wrong, {"CLK", "clk1"}}
                                               << QStringList{text_wrong, text_wrong, text_wrong} << false;
        // A user without rights gave the right password, yet the refusal counts like a wrong one;
        // otherwise the fourth attempt would log in.
        QTest::newRow("wrong, without rights, wrong")
            << Attempts{wrong, {"OFF", "off1"}, wrong, {"CLK", "clk1"}}
            << QStringList{text_wrong, text_no_rights, text_wrong} << false;
        // An empty id with an empty password is refused and counted like any other unknown user,
        // with no text of its own.
        QTest::newRow("unknown users") << Attempts{{"NOBODY", "x"}, {"", ""}, {"' OR ''='", "' OR ''='"}}
                                       << QStringList{text_wrong, text_wrong, text_wrong} << false;
        // The user id is trimmed, the password is not.
        QTest::newRow("password is not trimmed")
            << Attempts{{"CLK", "clk1 "}, {"CLK", " clk1"}, {"CLK", "CLK1"}}
            << QStringList{text_wrong, text_wrong, text_wrong} << false;
        // The limit is reached by the third failure, not by the third attempt: after two failures
        // the good login still goes through.
        QTest::newRow("two failures, then a good login")
            << Attempts{wrong, {"OFF", "off1"}, {"CLK", "clk1"}} << QStringList{text_wrong, text_no_rights} << true;
    }

    void counted_failures()
    {
        QFETCH(Attempts, attempts);
        QFETCH(QStringList, texts);
        QFETCH(bool, logged_in);
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        LoginOptions options;
        // Without the update the only file a good login writes is company.cache, which makes the
        // last check of this test exact.
        options.update = false;
        const LoginRun run = run_login(seam, attempts, options);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, texts);
        // Holds for each row, either as three refusals or as two refusals and a login.
        QCOMPARE(run.attempts_made, 3);
        QVERIFY(!run.open_after_attempts);
        // Also true for the row that ends logged in, which had two refusals before.
        QVERIFY(run.focus_back_in_userid);
        // With the old id selected, the next typed one replaces it and is not appended.
        QVERIFY(run.userid_selected_after_refusal);
        for (const ShownMessage& m : run.messages)
            QCOMPARE(m.title, QStringLiteral("警告"));
        QCOMPARE(run.login_ok, logged_in);
        QCOMPARE(run.code, logged_in ? -1 : 0);
        // The company worker runs only after a good login.
        QCOMPARE(cache_files(station.path()), logged_in ? QStringList{"company.cache"} : QStringList());
    }

    void station_without_settlement_centre_is_never_counted()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        const Attempt non{"NON", "non1"};
        const Attempt wrong{"CLK", "wrong"};
        // Five refusals for the station and two wrong passwords, mixed. If the station refusals
        // counted, the dialog would close at the third attempt and attempts_made would be 3, not
        // 7.
        const LoginRun run = run_login(seam, {non, non, non, non, wrong, non, wrong});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.attempts_made, 7);
        // Two counted failures only: still open, then closed with 退出.
        QVERIFY(run.open_after_attempts);
        QCOMPARE(run.texts, (QStringList{text_no_centre, text_no_centre, text_no_centre, text_no_centre, text_wrong,
                                         text_no_centre, text_wrong}));
        // The password is cleared after each refusal of the station.
        QCOMPARE(run.passwords_after, (QStringList{"", "", "", "", "wrong", "", "wrong"}));
        QVERIFY(!run.login_ok);
        QCOMPARE(run.code, 0);
        QCOMPARE(cache_files(station.path()), QStringList());
    }

    void unreadable_user_information_is_not_counted()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // The function is dropped from this test's own database. User and password stay right, so
        // the refusal comes from reading the user's data and not from the password check.
        QVERIFY(db.exec(QStringLiteral("DROP FUNCTION st_kestrova_getuser20060414")));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        const Attempt clk{"CLK", "clk1"};
        // Four equal attempts, one more than the three counted failures that close the dialog.
        const LoginRun run = run_login(seam, {clk, clk, clk, clk});
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(run.open_after_attempts);
        QCOMPARE(run.texts, QStringList(4, text_no_user_info));
        QVERIFY(!run.login_ok);
    }

    void online_odd_input_data()
    {
        QTest::addColumn<Attempt>("attempt");
        // The value is the id as stored in the user table, not as typed: "a_c" must come back as
        // "A_C".
        QTest::addColumn<QString>("userid");  // logged in as; empty: refused
        QTest::newRow("quotes and percent") << Attempt{"O'K", "pw'%甲"} << "O'K";
        QTest::newRow("Chinese id, password with SQL in it") << Attempt{" 甲員 ", "密碼%' OR ''='"} << "甲員";
        QTest::newRow("percent in the id") << Attempt{"100%", "pct1"} << "100%";
        QTest::newRow("underscore in the id") << Attempt{"a_c", "under1"} << "A_C";
        // The password belongs to user 100%. If the id were used as a LIKE pattern, "%" would
        // match that user and log in.
        QTest::newRow("percent is no wildcard") << Attempt{"%", "pct1"} << "";
        // As a LIKE pattern C_K would match CLK, whose password this is.
        QTest::newRow("underscore is no wildcard") << Attempt{"C_K", "clk1"} << "";
        // Fails if the id is escaped for SQL and then unescaped once too often, which would turn
        // it into O'K.
        QTest::newRow("doubled quote is another id") << Attempt{"O''K", "pw'%甲"} << "";
        QTest::newRow("password that would end a string") << Attempt{"CLK", "' OR ''='"} << "";
        // U+7532 is 甲, three bytes in UTF-8, so the id has 200 characters but 600 bytes.
        QTest::newRow("id of 200 characters") << Attempt{QString(200, QChar(0x7532)), "clk1"} << "";
        // 4 + 196 = 200 characters that begin with the right password: a check of a cut-off
        // password would let it in.
        QTest::newRow("password of 200 characters") << Attempt{"CLK", "clk1" + QString(196, QLatin1Char('%'))} << "";
    }

    void online_odd_input()
    {
        QFETCH(Attempt, attempt);
        QFETCH(QString, userid);
        TestDatabase db;
        QVERIFY(db.ok());
        // The users go into a database made for this row alone, before the login reads them.
        for (const auto& [id, password] : odd_users)
            QVERIFY(db.exec(add_user_sql(id, password)));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        LoginOptions options;
        options.update = false;
        const LoginRun run = run_login(seam, {attempt}, options);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, userid.isEmpty() ? QStringList{text_wrong} : QStringList{});
        QCOMPARE(run.login_ok, !userid.isEmpty());
        // One counted failure is below the limit, so a refused row leaves the dialog open.
        QCOMPARE(run.open_after_attempts, userid.isEmpty());
        if (!userid.isEmpty()) {
            QCOMPARE(login().login_userid, userid);
            QCOMPARE(login().login_network, QStringLiteral("na"));
        }
    }

    void offline_login_data()
    {
        QTest::addColumn<Attempt>("attempt");
        QTest::addColumn<bool>("decline_local_mode");
        QTest::addColumn<QString>("userid");  // logged in as; empty: refused
        // This user serves the rows that are about the answer to the question and not about the id
        // or the password.
        const Attempt clk{"CLK", "clk1"};
        QTest::newRow("clerk") << clk << false << "CLK";
        // Cancel changes the status text and the server settings, not the login: the user is still
        // checked against the cached table.
        QTest::newRow("local mode declined: still offline") << clk << true << "CLK";
        // Not checked offline.
        QTest::newRow("user without rights") << Attempt{"OFF", "off1"} << false << "OFF";
        QTest::newRow("id trimmed, any case") << Attempt{" clk  ", "clk1"} << false << "CLK";
        QTest::newRow("quote in the id") << Attempt{"O'K", "pw'%甲"} << false << "O'K";
        QTest::newRow("quote in the id, lower case") << Attempt{"o'k", "pw'%甲"} << false << "O'K";
        QTest::newRow("Chinese id") << Attempt{"甲員", "密碼%' OR ''='"} << false << "甲員";
        QTest::newRow("percent in the id") << Attempt{"100%", "pct1"} << false << "100%";
        // As online, the password is that of user 100%, so only an exact comparison of the id
        // refuses it.
        QTest::newRow("percent is no wildcard") << Attempt{"%", "pct1"} << false << "";
        QTest::newRow("doubled quote is another id") << Attempt{"O''K", "pw'%甲"} << false << "";
        // Pasted into the text of a query, this id would make the condition true for any row.
        QTest::newRow("quotes that would end a string") << Attempt{"' or '1'='1", "x"} << false << "";
        QTest::newRow("id of 200 characters") << Attempt{QString(200, QChar(0x7532)), "x"} << false << "";
        QTest::newRow("wrong password") << Attempt{"CLK", "wrong"} << false << "";
        QTest::newRow("password is not trimmed") << Attempt{"CLK", "clk1 "} << false << "";
        // offline_login sets the stored password to NULL. An empty typed password must not be
        // taken as equal to a missing one.
        QTest::newRow("user without a password") << Attempt{"NBU", ""} << false << "";
    }

    void offline_login()
    {
        QFETCH(Attempt, attempt);
        QFETCH(bool, decline_local_mode);
        QFETCH(QString, userid);
        TestDatabase db;
        QVERIFY(db.ok());
        // These users and the change to NBU below must be in the database before the caches are
        // downloaded. The offline login sees only the copy in staff.cache, so a later change would
        // not reach it.
        for (const auto& [id, password] : odd_users)
            QVERIFY(db.exec(add_user_sql(id, password)));
        // NBU's row has no password at all (a network without one).
        QVERIFY(db.exec(QStringLiteral("UPDATE staff SET passwd = NULL, group1 = 'na' WHERE userid = 'NBU'")));
        // Nothing listens there: the server cannot be reached.
        TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
        QVERIFY(station.ok());
        // The caches are filled directly from the test database, because the station's own server
        // address cannot be reached.
        QVERIFY(download_network_caches(db, station, true));
        // The list of files and the write time of the user table are noted before the login. Both
        // are compared at the end.
        const QStringList caches_before = cache_files(station.path());
        const QDateTime staff_written = QFileInfo(station.file(QStringLiteral("datas/staff.cache"))).lastModified();
        // Any value other than 0 will do: it shows that the offset is neither set from a server
        // nor reset to 0.
        set_app_clock_offset_ms(123456);
        // A marker that no table holds. An offline login that wrote or cleared the settlement
        // station would destroy it.
        login().login_stat_cw = QStringLiteral("KEPT");

        // The answers are used in the order they are queued: first the box about the failed
        // connection, then the question about local mode.
        ScriptedSeam seam;
        seam.answer(seam::Ok);  // the connection failure
        seam.answer(decline_local_mode ? seam::Cancel : seam::Ok);
        const LoginRun run = run_login(seam, {attempt});
        QVERIFY(!QTest::currentTestFailed());
        // messages.at(0) is the connection failure, at(1) the question.
        QCOMPARE(run.messages.at(1).text, text_go_local);
        QCOMPARE(run.messages.at(1).title, QStringLiteral("提示"));
        QCOMPARE(run.messages.at(1).buttons, seam::Ok | seam::Cancel);
        // A question: Enter must not switch to local mode unasked.
        QCOMPARE(run.messages.at(1).default_button, seam::Cancel);
        // The status is compared with the answer given: after Cancel it names the failure, after
        // OK the local mode.
        QCOMPARE(run.status_with_fields,
                 decline_local_mode ? QStringLiteral("連接失敗") : QStringLiteral("轉入本地繫統"));
        QVERIFY(run.setup_visible);
        // The server settings are offered only to a user who declined the
        // local mode.
        QCOMPARE(run.setup_enabled, decline_local_mode);
        QVERIFY(!login().login_online);

        // Both boxes come before the first attempt, so a refused login adds its text as the third.
        const QStringList before_login{text_connect_failed, text_go_local};
        if (userid.isEmpty()) {
            QCOMPARE(run.texts, before_login + QStringList{text_local_wrong});
            // A single refusal does not reach the limit.
            QVERIFY(run.open_after_attempts);
            QVERIFY(!run.login_ok);
            QCOMPARE(run.code, 0);
        } else {
            QCOMPARE(run.texts, before_login);
            QVERIFY(run.login_ok);
            QCOMPARE(run.code, -1);
            // The id as it stands in the cached table, so " clk  " and "o'k" come back as CLK and
            // O'K.
            QCOMPARE(login().login_userid, userid);
            QCOMPARE(login().login_network, QStringLiteral("na"));
            QCOMPARE(login().login_station_code, QStringLiteral("NA0"));
            QCOMPARE(login().login_station_name, QStringLiteral("甲站"));
            QCOMPARE(login().login_area, QStringLiteral("AR1"));
            QCOMPARE(login().login_station_type, QStringLiteral("0"));
            // The cached user table has no settlement station.
            QCOMPARE(login().login_stat_cw, QStringLiteral("KEPT"));
            // The company values come from the cache; messages need the server.
            QCOMPARE(company().company_cname, QStringLiteral("甲網快遞"));
            QVERIFY(!company().show_login_messages);
        }
        // Offline nothing is downloaded and the clock is left alone.
        QCOMPARE(cache_files(station.path()), caches_before);
        // The list of names alone would not show a file that was written again under the same
        // name.
        QCOMPARE(QFileInfo(station.file(QStringLiteral("datas/staff.cache"))).lastModified(), staff_written);
        QCOMPARE(app_clock_offset_ms(), 123456);
    }

    void offline_without_cache_files_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("logged_in");
        // Four refusals with the dialog still open: a missing user table is not counted as a
        // failure.
        QTest::newRow("no user table") << "staff.cache" << QStringList(4, text_no_user_info) << false;
        // The missing company file is reported but does not stop the login, so the first of the
        // four attempts ends the run.
        QTest::newRow("no company data") << "company.cache" << QStringList{QStringLiteral("無法得到公司資料！！！")}
                                         << true;
    }

    void offline_without_cache_files()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, texts);
        QFETCH(bool, logged_in);
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
        QVERIFY(station.ok());
        QVERIFY(download_network_caches(db, station, true));
        // The complete set is downloaded first and one file taken away, so that the result can be
        // put down to that file alone.
        QVERIFY(QFile::remove(station.file(QStringLiteral("datas/") + removed)));
        ScriptedSeam seam;
        const Attempt clk{"CLK", "clk1"};
        const LoginRun run = run_login(seam, {clk, clk, clk, clk});
        QVERIFY(!QTest::currentTestFailed());
        // The first two texts are the connection failure and the question about local mode; only
        // what follows belongs to the attempts.
        QCOMPARE(run.texts.mid(2), texts);
        QCOMPARE(run.open_after_attempts, !logged_in);
        QCOMPARE(run.login_ok, logged_in);
        if (logged_in) {
            // Without company values: the defaults, and the network of the
            // user's station.
            QCOMPARE(company().company_cur, QStringLiteral("RMB"));
            QCOMPARE(company().company_collect_cur, QStringLiteral("RMB"));
            // Without a company name the caption falls back to the program's own. The version
            // after "(V" is left out of the comparison.
            QVERIFY(main_window_caption().startsWith(QStringLiteral("ORMX繫統 (V")));
            QCOMPARE(login().login_network, QStringLiteral("na"));
        }
    }

    void input_method_list_data()
    {
        QTest::addColumn<QStringList>("environment");  // name=value
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("preselected");
        // `chosen` is the item the test picks, `ime_name` what the login must store for it.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("ime_name");
        // The item 無 is stored as an empty name, not as the word.
        QTest::newRow("none in the session") << QStringList{} << QStringList{"無"} << "無" << "無" << "";
        // The three variables agree, so the framework is listed once.
        QTest::newRow("one framework named three times")
            << QStringList{"QT_IM_MODULE=fcitx", "GTK_IM_MODULE=fcitx", "XMODIFIERS=@im=fcitx"}
            << QStringList{"無", "fcitx"} << "fcitx"
            << "fcitx"
            << "fcitx";
        // The items follow the order of the variables, QT_IM_MODULE before XMODIFIERS, and the
        // first framework is preselected.
        QTest::newRow("two frameworks, 無 chosen")
            << QStringList{"QT_IM_MODULE=ibus", "XMODIFIERS=@im=fcitx"} << QStringList{"無", "ibus", "fcitx"}
            << "ibus"
            << "無"
            << "";
        // The prefix @im= belongs to the syntax of XMODIFIERS and must not show in the list.
        QTest::newRow("X only") << QStringList{"XMODIFIERS=@im=ibus"} << QStringList{"無", "ibus"} << "ibus" << "ibus"
                                << "ibus";
        // The value "none" means no framework and must not become an item beside 無.
        QTest::newRow("none named as none") << QStringList{"QT_IM_MODULE=none", "XMODIFIERS=@im=none"}
                                            << QStringList{"無"} << "無" << "無" << "";
    }

    void input_method_list()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, items);
        QFETCH(QString, preselected);
        QFETCH(QString, chosen);
        QFETCH(QString, ime_name);
        // Only the first equals sign separates name and value: "XMODIFIERS=@im=fcitx" gives
        // XMODIFIERS and "@im=fcitx". The variables must be set before run_login() opens the
        // dialog.
        for (const QString& e : environment)
            qputenv(e.section(QLatin1Char('='), 0, 0).toLatin1(), e.section(QLatin1Char('='), 1).toUtf8());
        // A guard and not plain code at the end, because a failed check returns early. The next
        // row sets only the variables it names and would inherit the rest.
        const auto restore = qScopeGuard([] {
            for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
                qunsetenv(name);
        });
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        QStringList shown;
        QString current;
        LoginOptions options;
        options.update = false;
        // Runs inside run_login(), while the locals it holds by reference still exist. It reads
        // the list and the preselected item before it changes the choice.
        options.before_attempts = [&](Tu_userlogindialog* d) {
            for (int i = 0; i < d->ComboBox_ime->count(); ++i)
                shown << d->ComboBox_ime->itemText(i);
            current = d->ComboBox_ime->currentText();
            d->ComboBox_ime->setCurrentIndex(d->ComboBox_ime->findText(chosen));
        };
        // A leftover value: a login with 無 has to write the empty name, not merely leave the field
        // alone.
        login().ime_name = QStringLiteral("stale");
        const LoginRun run = run_login(seam, {{"CLK", "clk1"}}, options);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(shown, items);
        QCOMPARE(current, preselected);
        QVERIFY(run.login_ok);
        QCOMPARE(login().ime_name, ime_name);
    }

    void keys_move_between_fields()
    {
        // Gives the list a second item beside 無, which the steps on the list below need.
        qputenv("QT_IM_MODULE", "fcitx");
        const auto restore = qScopeGuard([] { qunsetenv("QT_IM_MODULE"); });
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        LoginOptions options;
        // Left ticked: clicking the box would take the focus.
        options.update = true;
        // The whole walk through the dialog, login included, happens here; run_login() gets no
        // attempts. Each step starts from the focus that the step before left, so the order cannot
        // be changed. A failed check leaves only this lambda, which is why the test asks
        // currentTestFailed() afterwards.
        options.before_attempts = [](Tu_userlogindialog* d) {
            QApplication::setActiveWindow(d);
            // Activation comes back from the window system through the event loop, so it has to be
            // waited for.
            QTRY_VERIFY(d->isActiveWindow());
            QCOMPARE(d->focusWidget(), d->Edit_userid);
            type_text(d->Edit_userid, QStringLiteral("CLK"));
            QTest::keyClick(d->Edit_userid, Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->Edit_passwd);
            // Up is the way back, Return the way forward.
            QTest::keyClick(d->Edit_passwd, Qt::Key_Up);
            QCOMPARE(d->focusWidget(), d->Edit_userid);
            // Key_Enter is the key of the number pad; it must move on just as Key_Return does.
            QTest::keyClick(d->Edit_userid, Qt::Key_Enter);
            type_text(d->Edit_passwd, QStringLiteral("clk1"));
            QTest::keyClick(d->Edit_passwd, Qt::Key_Return);
            // In an editable combo box the focus may be held by the box or by the line edit within
            // it, so both are accepted.
            QWidget* ime = d->focusWidget();
            QVERIFY(ime == d->ComboBox_ime || d->ComboBox_ime->isAncestorOf(ime));
            // Up with Alt is not a move.
            QTest::keyClick(ime, Qt::Key_Up, Qt::AltModifier);
            QVERIFY(d->focusWidget() == ime);
            // A text that is no item: the focus stays in the list.
            d->ComboBox_ime->setEditText(QStringLiteral("nonesuch"));
            // Tries to leave the list with the unknown text in it. The focus may be put back only
            // after this call returns, hence the polling check.
            d->Edit_userid->setFocus();
            QTRY_VERIFY(d->focusWidget() == ime);
            // An item in another case is taken, in the item's own case.
            d->ComboBox_ime->setEditText(QStringLiteral("FCITX"));
            // A plain combo box would use Up to change its item; here it has to leave the list for
            // the password.
            QTest::keyClick(ime, Qt::Key_Up);
            QCOMPARE(d->focusWidget(), d->Edit_passwd);
            QCOMPARE(d->ComboBox_ime->currentText(), QStringLiteral("fcitx"));
            QTest::keyClick(d->Edit_passwd, Qt::Key_Return);
            // The focus is asked for anew, because the step before moved it back into the list.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            QCOMPARE(d->focusWidget(), d->BitBtn_ok);
            // Enter on 登陸 logs in.
            QTest::keyClick(d->BitBtn_ok, Qt::Key_Return);
        };
        const LoginRun run = run_login(seam, {}, options);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, QStringList());
        QVERIFY(run.login_ok);
        QCOMPARE(login().login_userid, QStringLiteral("CLK"));
        // The stored name is the item's "fcitx", not the typed "FCITX".
        QCOMPARE(login().ime_name, QStringLiteral("fcitx"));
    }

    // The boxes the dialog opens are its children: none of its own colours
    // may reach them. Built as the program's message boxes are, with the
    // dialog as owner, and rendered.
    void message_boxes_over_the_dialog_are_readable_data()
    {
        // Icon and buttons travel as plain integers and are turned back into the QMessageBox types
        // when the box is built.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("buttons");
        // NoButton stands for a box whose default is left to Qt.
        QTest::addColumn<int>("default_button");
        QTest::newRow("refused login") << int(QMessageBox::Warning) << text_wrong << int(QMessageBox::Ok)
                                       << int(QMessageBox::NoButton);
        QTest::newRow("prepaid reminder")
            << int(QMessageBox::Information) << QStringLiteral("你的預付款餘額為900，請及時交齊款項！！！")
            << int(QMessageBox::Ok) << int(QMessageBox::NoButton);
        QTest::newRow("offline question") << int(QMessageBox::Question) << text_go_local
                                          << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
    }

    void message_boxes_over_the_dialog_are_readable()
    {
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(int, buttons);
        QFETCH(int, default_button);
        Tu_userlogindialog dialog;
        dialog.show();
        // A grab needs a window that has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // The dialog keeps its own look: light text on its dark ground.
        const QImage own = dialog.grab().toImage();
        const DrawnText status =
            drawn_text(own, QRect(dialog.Label_status->mapTo(&dialog, QPoint(0, 0)), dialog.Label_status->size()));
        // 4.5 is the least contrast WCAG asks for normal text at level AA. The message names both
        // colours, so that a failure can be understood without a screenshot.
        QVERIFY2(status.contrast >= 4.5, qPrintable(status.text.name() + " on " + status.background.name()));
        // The contrast ratio is the same either way round; only this line tells light on dark from
        // dark on light.
        QVERIFY(status.text.lightness() > status.background.lightness());

        // The dialog is passed as parent, since a style sheet or palette reaches a child only
        // through that tie. A box without an owner would prove nothing.
        QMessageBox box(QMessageBox::Icon(icon), QStringLiteral("警告"), text, QMessageBox::StandardButtons(buttons),
                        &dialog);
        if (default_button != QMessageBox::NoButton)
            box.setDefaultButton(QMessageBox::StandardButton(default_button));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The object name Qt itself gives the text label of a QMessageBox.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        const QImage image = box.grab().toImage();
        // The label's place is converted to coordinates of the box, because the grabbed image
        // starts at the corner of the box.
        const DrawnText drawn = drawn_text(image, QRect(label->mapTo(&box, QPoint(0, 0)), label->size()));
        QVERIFY2(drawn.contrast >= 4.5, qPrintable(drawn.text.name() + " on " + drawn.background.name()));
        // The box's own palette, not the dialog's colours.
        QCOMPARE(drawn.background, box.palette().color(QPalette::Window));
        box.close();
    }

    void esc_cancels_the_login()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        LoginOptions options;
        // Id and password are both right, so nothing but the Esc key keeps this login from
        // succeeding.
        options.before_attempts = [](Tu_userlogindialog* d) {
            type_text(d->Edit_userid, QStringLiteral("CLK"));
            type_text(d->Edit_passwd, QStringLiteral("clk1"));
            QTest::keyClick(d->Edit_passwd, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        };
        const LoginRun run = run_login(seam, {}, options);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!run.login_ok);
        QCOMPARE(run.code, 0);
        // Not even company.cache is written, the file that each good online login leaves.
        QCOMPARE(cache_files(station.path()), QStringList());
    }
};

// QTEST_MAIN supplies the QApplication that the widgets need. The .moc file is included because
// the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(tst_app_login)
#include "tst_app_login.moc"

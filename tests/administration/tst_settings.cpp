// The server settings dialog (kestrova.ini, the ODBC data source and the
// libpq service for other programs), its use from the login dialog's 設置
// (the next connection uses what was saved, a setting that cannot connect is
// reported), and the company, system and upgrade parameter dialogs against
// the test network, opened as the menu opens them.

#include "administration_module.h"
#include "apppath.h"
#include "company.h"
#include "d_company_save.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "inifile.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "shutdown.h"
#include "startup.h"
#include "t_connect_server.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"
#include "u_userlogindlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Each test builds its own surroundings, runs a registered dialog with a scripted handler in place
// of the user, and then compares the messages shown, the dialog's result and what reached the disk
// or the company table. Tests of the server settings work in a temporary SettingsFolder; tests of
// the parameter dialogs use Network, whose Peek looks at the table over a second, superuser
// connection. The program folder, the scramble key and the login state are shared by the whole
// process, so they are put back between tests. Answers to message boxes must be queued before the
// click that raises them, because that click blocks until the box is answered.
const QString server_form = QStringLiteral("u_serverdialog");
const QString title_error = QStringLiteral("錯誤");
const QString title_warning = QStringLiteral("警告");
const QString title_info = QStringLiteral("提示");
// Both ends belong to the range: the tables below save 1 and 50, and get this text for 0 and 51.
const QString range_text = QStringLiteral("連接超時時間必須在1到50秒之間！！！");
// Expected when odbc.ini or pg_service.conf cannot be written, although the text speaks of a
// registry.
const QString registry_text = QStringLiteral("打開注冊表失敗，請重新設置！！！");
// The failure at program start shows exactly this text; the failure after new settings shows it
// followed by a line break and the driver's reason, so that check compares the beginning.
const QString connect_failed = QStringLiteral("連接服務器失敗！！！");
const QString go_local = QStringLiteral("連接服務器失敗，是否進入本地繫統？");
const QString section = QStringLiteral("KESTROVA");

template <class T>
T* child(const QObject* parent, const QString& name)
{
    // A missing widget gives a warning with its name and a null pointer. retype accepts the null,
    // but callers that use the result directly need the name to exist in the dialog.
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Replaces a field's text as a user would: the old text selected and typed
// over (or deleted).
void retype(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    // The field gets the focus first, so that the keys act on it as they would for a user who had
    // gone there.
    edit->setFocus();
    edit->selectAll();
    // Typing an empty text would press no key and leave the old text selected but present, so one
    // Backspace removes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        type_text(edit, text);
}

// "Name=text" types into the field of that objectName; "CheckBox1=click"
// clicks the box.
void apply_typing(QDialog* d, const QStringList& typing)
{
    for (const QString& step : typing) {
        // A step is split at its first equals sign only. "Edit_passwd= 新密碼'%;=[x] " names
        // Edit_passwd, and the text keeps the second "=" and both outer blanks, which the trimming
        // tests depend on.
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const QString text = step.section(QLatin1Char('='), 1);
        // Both conditions are needed: the name must belong to a button and the text must be
        // "click". Other steps fall through to retype. Steps run in list order, so a box can
        // enable a field that a later step types into.
        if (auto* button = d->findChild<QAbstractButton*>(name); button && text == QLatin1String("click")) {
            button->click();
            continue;
        }
        retype(child<QLineEdit>(d, name), text);
    }
}

QByteArray read_bytes(const QString& path)
{
    // A file that cannot be opened reads as empty. A test that needs to know that a file is absent
    // has to ask QFile::exists.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a registered form modally, as the program does, with `handler` as the
// user; the form's result.
int run_form(ScriptedSeam& seam, const QString& name, const std::function<void(QDialog*)>& handler)
{
    // The dialog belongs to this function and is destroyed on return. Handlers therefore copy
    // texts, focus names and visibility into variables of the test, and the checks after run_form
    // use those copies.
    std::unique_ptr<QDialog> dialog(qobject_cast<QDialog*>(form_registry::create(name)));
    if (!dialog) {
        qWarning("form %s is not registered", qPrintable(name));
        // Neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a form that is not
        // registered cannot pass for a closed dialog.
        return -1;
    }
    // The seam calls this in place of the user once the dialog runs, so it has to be installed
    // before run_dialog. A handler that leaves the dialog open without accepting it yields 0, the
    // same value as Rejected.
    seam.on_dialog([&handler](QDialog* d) {
        handler(d);
        return d->result();
    });
    return seam::run_dialog(dialog.get());
}

// A workstation folder with a kestrova.ini of its own, as the program's
// folder, for the settings dialog without a server.
class SettingsFolder {
public:
    explicit SettingsFolder(const QByteArray& ini)
    {
        // The old folder is remembered before it is replaced, because the destructor has to give
        // it back for the tests that follow.
        previous_ = app_dir();
        set_app_dir(dir_.path());
        // A null array means no settings file at all, and ok_ then stays true. An empty but
        // non-null array would create an empty file.
        if (!ini.isNull()) {
            QFile f(ini_path());
            // The file starts with owner-only permissions, which saving_writes_the_settings
            // expects to find again after the dialog has rewritten it. A short write or a failed
            // permission change makes ok() false.
            ok_ = f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size()
                && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // The body of a destructor runs before the members go, so the program folder points elsewhere
    // before dir_ deletes the temporary one.
    ~SettingsFolder() { set_app_dir(previous_); }
    bool ok() const { return dir_.isValid() && ok_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString ini_path() const { return file(QStringLiteral("kestrova.ini")); }
    // Reads the file anew on each call, so a value asked for after the dialog has closed is the
    // one on disk.
    QString value(const QString& key) const { return IniFile(ini_path()).read_string(section, key); }

private:
    QTemporaryDir dir_;
    QString previous_;
    bool ok_ = true;
};

// The stored password of a kestrova.ini in the clear, read with the file's
// own scramble key.
QString stored_password(const QString& ini_path)
{
    const IniFile ini(ini_path);
    // Must come before the unscrambling, which takes no key of its own and works with the current
    // one. The loaded key stays in force afterwards; init puts the default back for the next test.
    load_scramble_key(ini);
    return unscramble_ini_password(ini.read_string(section, QStringLiteral("PASSWD")));
}

// A settings file as kestrova-admin writes one, with more around it.
QByteArray sample_ini(bool by_name)
{
    // Fixes the key before the password below is scrambled, so that the text in PASSWD can be
    // turned back to "oldpw" whatever key was in force before.
    set_scramble_key(default_scramble_key());
    // The leading comment line, the TLS entries and the MENU section are not fields of the dialog.
    // They are here so that the saving test can show that they survive.
    return QByteArrayLiteral("; the station's settings\n[KESTROVA]\nSERVERNAME=old.host,5433\nDATABASE=olddb\n"
                             "USERID=olduser\nPASSWD=")
        + scramble_ini_password(QStringLiteral("oldpw")).toUtf8() + QByteArrayLiteral("\niswww=")
        + (by_name ? "1" : "0")
        + QByteArrayLiteral("\nserver_www=old.example\ntimeout=9\nsslmode=verify-full\nsslrootcert=tls/root.crt\n"
                            "[MENU]\nSETTINGS_USERS=ADM\n");
}

// A connection of the test's own as the superuser, to look at tables and set
// up what a test needs.
class Peek {
public:
    explicit Peek(const TestDatabase& db) : name_(QStringLiteral("tst_settings.peek"))
    {
        // The connection name is fixed, so one Peek may live at a time: adding a second connection
        // under the same name would replace the first.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        ok_ = ServerLink::open(c, db.superuser_spec(), nullptr);
    }
    ~Peek()
    {
        // The false keeps Qt from opening a closed connection just to close it. The handle is a
        // temporary that is gone at the end of this statement, as removeDatabase needs: a
        // connection must have no handles left when it is removed.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    // The row's values joined by "|"; an error as its text.
    QString row(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        // Numbers as the server writes them ("1000.00").
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // Errors and missing rows come back as text rather than as a failure, so the comparison in
        // the test fails and shows the reason. "NO ROW" is also an expected value, in the test
        // where the row is deleted meanwhile. One row is read; further ones are ignored.
        if (!q.exec(sql))
            return QStringLiteral("ERROR ") + q.lastError().text();
        if (!q.next())
            return QStringLiteral("NO ROW");
        QStringList values;
        // NULL and an empty string stay distinct: in "甲網快遞||臺北市甲路1號|NULL" the second value was
        // emptied by the user and the fourth was never set.
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        return values.join(QLatin1Char('|'));
    }
    bool exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (q.exec(sql))
            return true;
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }

private:
    QString name_;
    bool ok_ = false;
};

// A workstation of network "na" whose server data module is connected to a
// fresh test database, as after an online login at NA2.
struct Network {
    // Members are destroyed in reverse order, so peek and module, which hold connections to this
    // database, go before db itself.
    TestDatabase db;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<Peek> peek;

    // Returns false at the first step that fails. The network may be one without a company row,
    // such as "nz", to see the dialogs with nothing to show.
    bool start(const QString& network = QStringLiteral("na"))
    {
        if (!db.ok())
            return false;
        station = std::make_unique<TestStation>(testserver::socket_servername(), db.name());
        if (!station->ok())
            return false;
        module = std::make_unique<TDataModule1>();
        // Logs in on the module's connection directly, without the login dialog. What that dialog
        // would leave in login() is therefore filled in by hand below.
        if (!db.log_in(module->ADOConnection, QStringLiteral("ADM")))
            return false;
        peek = std::make_unique<Peek>(db);
        login().login_network = network;
        login().login_userid = QStringLiteral("ADM");
        // The program has to count as online before a dialog opens. The test with the unreadable
        // table relies on this when it checks that login_online is still true afterwards.
        LinkState::instance().set_online(true);
        return peek->ok();
    }
};

// The order of these names is the order of the values in the expected rows further down: thirteen
// here, eleven for the system dialog and five for the upgrade dialog. Moving a name means moving
// its value in each expected row.
const QString company_columns = QStringLiteral("cname, ename, caddr, eaddr, tel, fax, guina, guiaddr, guino, url, "
                                               "email, ip, ipbak");
const QString system_columns =
    QStringLiteral("ismanisql, ismaniarrive, ismanisend, iscenter, c3, n1, n2, n3, isweigproduct, doxweig, c2");
const QString upgrade_columns = QStringLiteral("isupgrape, currversion, c1, c5, c6");

QString columns_of(const QString& form)
{
    // The two known names are tested and anything else gets the upgrade columns, so a new form
    // needs a branch of its own here.
    if (form == QLatin1String("company_infodialog"))
        return company_columns;
    if (form == QLatin1String("system_infodialog"))
        return system_columns;
    return upgrade_columns;
}

QString row_of(const Peek& peek, const QString& form, const QString& network = QStringLiteral("na"))
{
    return peek.row(QStringLiteral("SELECT %1 FROM company WHERE network = '%2'").arg(columns_of(form), network));
}

QString whole_row(const Peek& peek)
{
    // Takes every column of the row, so a refused save is also seen not to have touched columns
    // that the dialog does not show.
    return peek.row(QStringLiteral("SELECT c.* FROM company c WHERE network = 'na'"));
}

// What a field shows: the text of an edit, "checked"/"unchecked" of a box.
QString shown(QDialog* d, const QString& name)
{
    // Works for the two kinds of field the tables name. A CheckBox gives a word instead of a text,
    // so boxes and edits can stand side by side in one expected list.
    if (auto* box = d->findChild<QCheckBox*>(name))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto* edit = d->findChild<QLineEdit*>(name))
        return edit->text();
    // A name that fits neither kind comes back with a question mark, which makes the comparison
    // fail and name the widget.
    return QStringLiteral("?") + name;
}

}  // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. A check that fails inside a dialog handler leaves the handler, not the test: the failure is
// recorded, but the lines after run_form still run, which is why some tests ask currentTestFailed.
class tst_settings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        // Without a test server the run stops here with the reason, instead of failing later in
        // each test that needs a database.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // run_form finds dialogs by name in the registry, so they have to be registered before the
        // first test.
        register_settings_windows();
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init()
    {
        reset_login_state();
        // stored_password may have left the key of another file in force, so the default is set
        // again before each test.
        set_scramble_key(default_scramble_key());
    }

    // ---- The server settings dialog --------------------------------------

    void dialog_shows_the_settings_file_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // CheckBox1, Edit_www (enabled), Edit_servername, Edit_database,
        // Edit_userid, Edit_passwd, Edit_timeout.
        QTest::addColumn<QStringList>("fields");
        // The mask of six stars stands for the stored password in every row. Edit_www keeps its
        // text when the box is clear and is merely disabled.
        QTest::newRow("by address") << sample_ini(false)
                                    << QStringList{"unchecked", "old.example (disabled)", "old.host,5433", "olddb",
                                                   "olduser", "******", "9"};
        QTest::newRow("by host name") << sample_ini(true)
                                      << QStringList{"checked", "old.example (enabled)", "old.host,5433", "olddb",
                                                     "olduser", "******", "9"};
        // The section and key names are written in mixed case and the values have blanks around
        // them: " 1 " still ticks the box, and " 12 " is shown as "12". The keys that are absent
        // give empty fields.
        QTest::newRow("flag with blanks, keys in any case")
            << QByteArray("[kestrova]\nservername=甲機\niSwWw = 1 \nSERVER_WWW=甲.example\nTimeOut= 12 \n")
            << QStringList{"checked", "甲.example (enabled)", "甲機", "", "", "******", "12"};
        // Exactly 1 ticks the box; "yes" counts as off, and the host name is then shown disabled.
        QTest::newRow("flag other than 1") << QByteArray("[KESTROVA]\nSERVERNAME=h\niswww=yes\nserver_www=w\n")
                                           << QStringList{"unchecked", "w (disabled)", "h", "", "", "******", ""};
        // The mask appears even when there is no file and hence no stored password, so the dialog
        // does not tell whether one is set.
        QTest::newRow("no settings file") << QByteArray()
                                          << QStringList{"unchecked", " (disabled)", "", "", "", "******", ""};
    }

    void dialog_shows_the_settings_file()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, fields);
        // SettingsFolder tells a null array from an empty one, so the empty row is turned into a
        // null array explicitly and no file is created.
        SettingsFolder folder(ini.isEmpty() ? QByteArray() : ini);
        QVERIFY(folder.ok());
        ScriptedSeam seam;
        QStringList seen;
        // The handler only looks and presses nothing, so the result of run_form has no meaning
        // here and is ignored.
        run_form(seam, server_form, [&](QDialog* d) {
            auto* www = child<QLineEdit>(d, "Edit_www");
            seen << shown(d, "CheckBox1")
                 << www->text() + (www->isEnabled() ? QStringLiteral(" (enabled)") : QStringLiteral(" (disabled)"));
            for (const char* name : {"Edit_servername", "Edit_database", "Edit_userid", "Edit_passwd", "Edit_timeout"})
                seen << shown(d, name);
            // The stored password is nowhere in the dialog.
            QCOMPARE(child<QLineEdit>(d, "Edit_passwd")->echoMode(), QLineEdit::Password);
            QCOMPARE(d->windowTitle(), QStringLiteral("設置服務器屬性"));
        });
        QCOMPARE(seen, fields);
        // Opening the dialog is silent in every row, including the one without a settings file.
        QCOMPARE(seam.texts(), QStringList());
    }

    void saving_writes_the_settings_data()
    {
        QTest::addColumn<bool>("by_name");     // iswww in the file before
        QTest::addColumn<QStringList>("typing");
        // SERVERNAME, database, server_www, userid, ISWWW, TIMEOUT as stored.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("password");  // in the clear, as stored
        // Outer blanks go, inner ones stay: " db.example , 5432 " is stored as "db.example ,
        // 5432". Splitting it into host and port is left to parse_server_name, as the checks on
        // the other two files show.
        QTest::newRow("the address only, password untouched")
            << false << QStringList{"Edit_servername= db.example , 5432 "}
            << QStringList{"db.example , 5432", "olddb", "old.example", "olduser", "0", "9"} << "oldpw";
        // The longest time-out allowed is typed here with blanks around it and stored as "50". The
        // address uses a colon before the port, where the sample file uses a comma.
        QTest::newRow("every field, trimmed")
            << false
            << QStringList{"Edit_servername= 10.0.0.5:6543 ", "Edit_database= 甲庫 ", "Edit_userid= station2 ",
                           "Edit_timeout= 50 "}
            << QStringList{"10.0.0.5:6543", "甲庫", "old.example", "station2", "0", "50"} << "oldpw";
        // The password is the one field whose outer blanks count. The signs in it have a meaning
        // in ini files or in format strings, and all of them have to come back unchanged.
        QTest::newRow("a new password, not trimmed")
            << false << QStringList{"Edit_passwd= 新密碼'%;=[x] "}
            << QStringList{"old.host,5433", "olddb", "old.example", "olduser", "0", "9"} << " 新密碼'%;=[x] ";
        // The click must come before the host name: the file has iswww=0, and Edit_www is disabled
        // until the box is ticked.
        QTest::newRow("connect by host name")
            << false << QStringList{"CheckBox1=click", "Edit_www= www.example.com "}
            << QStringList{"old.host,5433", "olddb", "www.example.com", "olduser", "1", "9"} << "oldpw";
        // Clearing the box writes ISWWW=0 but leaves SERVER_WWW in the file, so ticking it again
        // later would bring the old host name back.
        QTest::newRow("box cleared: the host name stays")
            << true << QStringList{"CheckBox1=click"}
            << QStringList{"old.host,5433", "olddb", "old.example", "olduser", "0", "9"} << "oldpw";
        QTest::newRow("time-out 1") << false << QStringList{"Edit_timeout=1"}
                                    << QStringList{"old.host,5433", "olddb", "old.example", "olduser", "0", "1"}
                                    << "oldpw";
    }

    void saving_writes_the_settings()
    {
        QFETCH(bool, by_name);
        QFETCH(QStringList, typing);
        QFETCH(QStringList, stored);
        QFETCH(QString, password);
        SettingsFolder folder(sample_ini(by_name));
        QVERIFY(folder.ok());
        // Taken before the dialog runs, to be compared with the file after the save.
        const QString old_scrambled = folder.value(QStringLiteral("PASSWD"));
        ScriptedSeam seam;
        const int result = run_form(seam, server_form, [&](QDialog* d) {
            apply_typing(d, typing);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        });
        // A successful save says nothing; the closing of the dialog is the only sign.
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(result, int(QDialog::Accepted));

        QStringList values;
        for (const char* key : {"SERVERNAME", "DATABASE", "SERVER_WWW", "USERID", "ISWWW", "TIMEOUT"})
            values << folder.value(QString::fromLatin1(key));
        QCOMPARE(values, stored);
        QCOMPARE(stored_password(folder.ini_path()), password);
        // With the password field untouched, PASSWD must be the very same text as before. The mask
        // is not a password, and "******" must not be scrambled and stored in its place.
        if (password == QLatin1String("oldpw"))
            QCOMPARE(folder.value(QStringLiteral("PASSWD")), old_scrambled);
        // The rest of the file is kept, and it stays its owner's alone.
        const IniFile ini(folder.ini_path());
        QCOMPARE(ini.read_string(QStringLiteral("MENU"), QStringLiteral("SETTINGS_USERS")), QStringLiteral("ADM"));
        QCOMPARE(ini.read_string(section, QStringLiteral("sslmode")), QStringLiteral("verify-full"));
        // The raw bytes are looked at because IniFile would hide what matters here: that the
        // comment line and the order at the top of the file are kept.
        const QByteArray bytes = read_bytes(folder.ini_path());
        QVERIFY(bytes.startsWith("; the station's settings\n[KESTROVA]\nSERVERNAME="));
        // Trimmed, so that a password written in the clear would be found even if its outer blanks
        // had been lost on the way.
        QVERIFY(!bytes.contains(password.trimmed().toUtf8()));
        QCOMPARE(QFile::permissions(folder.ini_path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // Hidden files are listed too, so a temporary copy left over from writing would show up as
        // an extra name.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files),
                 (QStringList{"kestrova.ini", "odbc.ini", "pg_service.conf"}));

        // Other programs find the same server, without the password.
        const ServerAddress address = parse_server_name(stored.at(0));
        const IniFile odbc(folder.file(QStringLiteral("odbc.ini")));
        // The data source is named in one section and described in another, and both have to agree
        // on the driver name.
        QCOMPARE(odbc.read_string(QStringLiteral("ODBC Data Sources"), QStringLiteral("exp_ado")),
                 QStringLiteral("PostgreSQL Unicode"));
        QStringList odbc_values;
        for (const char* key : {"Driver", "Servername", "Port", "Database", "Username", "SSLMode"})
            odbc_values << odbc.read_string(QStringLiteral("exp_ado"), QString::fromLatin1(key));
        // Host and port are separate entries here, while kestrova.ini keeps them in one text.
        // sslmode is not a field of the dialog and is carried over from the settings file.
        QCOMPARE(odbc_values, (QStringList{"PostgreSQL Unicode", address.host, QString::number(address.port),
                                           stored.at(1), stored.at(3), "verify-full"}));
        const IniFile service(folder.file(QStringLiteral("pg_service.conf")));
        QStringList service_values;
        for (const char* key : {"host", "port", "dbname", "user", "sslmode", "sslrootcert"})
            service_values << service.read_string(QStringLiteral("exp_ado"), QString::fromLatin1(key));
        // The certificate path is relative in kestrova.ini ("tls/root.crt") but absolute here.
        // Another program reading the service file has its own working directory, from which the
        // relative path would lead elsewhere.
        QCOMPARE(service_values, (QStringList{address.host, QString::number(address.port), stored.at(1), stored.at(3),
                                              "verify-full", folder.file(QStringLiteral("tls/root.crt"))}));
        for (const char* name : {"odbc.ini", "pg_service.conf"})
            QVERIFY(!read_bytes(folder.file(QString::fromLatin1(name))).contains(password.trimmed().toUtf8()));
    }

    // The service file is one libpq reads: a program of the workstation
    // reaches the test database through it.
    void the_service_reaches_the_server()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        SettingsFolder folder(QByteArray("[KESTROVA]\nSERVERNAME=x\n"));
        QVERIFY(folder.ok());
        ScriptedSeam seam;
        run_form(seam, server_form, [&](QDialog* d) {
            // The starting file has nothing but an address, so the remaining fields are filled in;
            // an empty one would refuse the save. The password is typed but does not reach the
            // service file.
            apply_typing(d, {"Edit_servername=" + testserver::socket_servername(), "Edit_database=" + db.name(),
                             "Edit_userid=" + testserver::station_user, "Edit_passwd=unused", "Edit_timeout=5"});
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        });
        QCOMPARE(seam.texts(), QStringList());
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child process alone, so the test's own environment stays as it is.
        env.insert(QStringLiteral("PGSERVICEFILE"), folder.file(QStringLiteral("pg_service.conf")));
        psql.setProcessEnvironment(env);
        // -X skips the user's psql startup file and -At drops alignment and headings, so the
        // output is the bare "database|user". The user name in it shows that the service entry was
        // used, not the account running the test.
        psql.start(QStringLiteral("psql"), {QStringLiteral("service=exp_ado"), QStringLiteral("-XAtc"),
                                            QStringLiteral("SELECT current_database() || '|' || current_user")});
        // Also false when psql could not be started at all, so a missing program fails here rather
        // than as an empty answer.
        QVERIFY(psql.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(),
                 db.name() + QLatin1Char('|') + testserver::station_user);
    }

    void save_is_refused_data()
    {
        QTest::addColumn<QStringList>("typing");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("texts");
        const QStringList none;
        // Empty fields are refused without a message: the focus moves to the field and nothing
        // else happens. Blanks alone count as empty.
        QTest::newRow("no address") << QStringList{"Edit_servername=  "} << "Edit_servername" << none;
        // The login is emptied first, yet the focus lands on the database: the dialog checks its
        // fields in their own order and stops at the first one.
        QTest::newRow("no database, no login: the first")
            << QStringList{"Edit_userid=", "Edit_database="} << "Edit_database" << none;
        QTest::newRow("no login") << QStringList{"Edit_userid= "} << "Edit_userid" << none;
        // Deleting the mask is not the same as leaving it alone. An untouched mask keeps the
        // stored password, an emptied field is refused.
        QTest::newRow("no password") << QStringList{"Edit_passwd="} << "Edit_passwd" << none;
        QTest::newRow("no time-out") << QStringList{"Edit_timeout="} << "Edit_timeout" << none;
        QTest::newRow("time-out 0") << QStringList{"Edit_timeout=0"} << "Edit_timeout" << QStringList{range_text};
        QTest::newRow("time-out 51") << QStringList{"Edit_timeout=51"} << "Edit_timeout" << QStringList{range_text};
        // Larger than a 32-bit integer can hold. It has to be refused as out of range, not wrapped
        // round to some number that might fit.
        QTest::newRow("time-out far too big")
            << QStringList{"Edit_timeout=99999999999"} << "Edit_timeout" << QStringList{range_text};
        QTest::newRow("time-out not a number") << QStringList{"Edit_timeout=7s"} << "Edit_timeout"
                                               << QStringList{range_text};
        // A full-width 7 is a digit in Unicode, but the dialog takes none but the plain ones.
        QTest::newRow("time-out in wide digits") << QStringList{"Edit_timeout=７"} << "Edit_timeout"
                                                 << QStringList{range_text};
        // The file's box is ticked.
        QTest::newRow("by host name without one") << QStringList{"Edit_www= "} << "Edit_www" << none;
    }

    void save_is_refused()
    {
        QFETCH(QStringList, typing);
        QFETCH(QString, focus);
        QFETCH(QStringList, texts);
        // The box is ticked in this file because the last row of the table needs the host name to
        // be required.
        SettingsFolder folder(sample_ini(true));
        QVERIFY(folder.ok());
        const QByteArray before = read_bytes(folder.ini_path());
        ScriptedSeam seam;
        QString focused;
        const int result = run_form(seam, server_form, [&](QDialog* d) {
            apply_typing(d, typing);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            QVERIFY(d->isVisible());
            // Asks the dialog for its focus widget, not the application, so the answer does not
            // depend on the window being active.
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            // A refused text is left selected, so that the next key replaces it. This holds for a
            // field with two blanks as well, since that is not empty.
            if (auto* edit = d->findChild<QLineEdit*>(focus); edit && !edit->text().isEmpty())
                QCOMPARE(edit->selectedText(), edit->text());
            // Nothing is kept: Esc leaves.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(focused, focus);
        QCOMPARE(seam.texts(), texts);
        for (const ShownMessage& m : seam.messages())
            QCOMPARE(m.title, title_warning);
        QCOMPARE(read_bytes(folder.ini_path()), before);
        // The data source file is absent too: the checks come before the first file is written.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("odbc.ini"))));
    }

    void timeout_is_checked_on_leaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("to");  // where the focus goes
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("back");   // the focus came back
        QTest::addColumn<QString>("kept");  // the field's text then
        // Leaving with a number outside the range shows the message and brings the focus back. The
        // typed text is kept, so the user can correct it.
        QTest::newRow("0") << "0" << "field" << QStringList{range_text} << true << "0";
        QTest::newRow("51") << "51" << "field" << QStringList{range_text} << true << "51";
        QTest::newRow("50") << "50" << "field" << QStringList() << false << "50";
        // Leaving the field trims it: " 1 " becomes "1", which is inside the range.
        QTest::newRow("1 with blanks") << " 1 " << "field" << QStringList() << false << "1";
        // Text that is not a number sends the focus back silently on leaving. The same kind of
        // text does get the range message on a save, as "7s" shows in the table above.
        QTest::newRow("not digits: back without a word") << "1a" << "field" << QStringList() << true << "1a";
        QTest::newRow("empty: left to the save") << "" << "field" << QStringList() << false << "";
        QTest::newRow("0, then 取消: nothing said") << "0" << "cancel" << QStringList() << false << "0";
        // Clicking the button both leaves the field and starts the save, and each of these checks
        // the number. The user must still see one message, not two.
        QTest::newRow("0, then 確定: said once") << "0" << "ok" << QStringList{range_text} << true << "0";
    }

    void timeout_is_checked_on_leaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, to);
        QFETCH(QStringList, texts);
        QFETCH(bool, back);
        QFETCH(QString, kept);
        SettingsFolder folder(sample_ini(false));
        QVERIFY(folder.ok());
        const QByteArray before = read_bytes(folder.ini_path());
        ScriptedSeam seam;
        run_form(seam, server_form, [&](QDialog* d) {
            // Focus changes reach the fields, and QApplication::focusWidget answers, once the
            // window is active; without this step the leave check would not run.
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            auto* timeout = child<QLineEdit>(d, "Edit_timeout");
            retype(timeout, typed);
            // The field must really have the focus before the next key or click, otherwise there
            // would be nothing to leave.
            QTRY_COMPARE(QApplication::focusWidget(), timeout);
            if (to == QLatin1String("field")) {
                // Shift+Tab goes to the field before this one, Edit_passwd, where the focus is
                // expected when the number is accepted.
                QTest::keyClick(timeout, Qt::Key_Backtab);
            } else {
                auto* button = child<QPushButton>(d, to == QLatin1String("ok") ? "BitBtn_ok" : "BitBtn_cancel");
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // For the cancel row neither branch applies: the dialog is closing, so where the focus
            // goes is not asked.
            if (back)
                QTRY_COMPARE(QApplication::focusWidget(), timeout);
            else if (to == QLatin1String("field"))
                QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(d, "Edit_passwd"));
            QCOMPARE(timeout->text(), kept);
            // The cancel button has already closed the dialog; in the other rows it is still open
            // and Esc ends it.
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(read_bytes(folder.ini_path()), before);
    }

    void enter_walks_the_fields()
    {
        SettingsFolder folder(sample_ini(false));
        QVERIFY(folder.ok());
        ScriptedSeam seam;
        QStringList walked;
        const int result = run_form(seam, server_form, [&](QDialog* d) {
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            child<QWidget>(d, "CheckBox1")->setFocus();
            // Seven rounds: six fields and the button. The name is noted before the key is
            // pressed, so the last round records BitBtn_ok and its Enter then accepts the dialog.
            for (int i = 0; i < 7; ++i) {
                QWidget* at = QApplication::focusWidget();
                walked << (at ? at->objectName() : QString());
                QTest::keyClick(at, Qt::Key_Return);
            }
        });
        // The host name is skipped while the box is clear; Enter on 確定
        // saves.
        QCOMPARE(walked, (QStringList{"CheckBox1", "Edit_servername", "Edit_database", "Edit_userid", "Edit_passwd",
                                      "Edit_timeout", "BitBtn_ok"}));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(seam.texts(), QStringList());
    }

    // A click into the untouched password selects the mask: what is typed
    // is the whole password.
    void typing_after_a_click_replaces_the_mask()
    {
        SettingsFolder folder(sample_ini(false));
        QVERIFY(folder.ok());
        ScriptedSeam seam;
        run_form(seam, server_form, [&](QDialog* d) {
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            auto* passwd = child<QLineEdit>(d, "Edit_passwd");
            QTest::mouseClick(passwd, Qt::LeftButton, {}, QPoint(passwd->width() / 2, passwd->height() / 2));
            // Waits for the selection, as it may be made after the click itself has been handled.
            // Typing earlier could put the new characters inside the mask.
            QTRY_COMPARE(passwd->selectedText(), QStringLiteral("******"));
            type_text(passwd, QStringLiteral("pw2"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        });
        // Exactly the typed text; any star left in it would mean that the mask had been taken for
        // part of the password.
        QCOMPARE(stored_password(folder.ini_path()), QStringLiteral("pw2"));
    }

    void entries_that_cannot_be_written_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("odbc_written");
        // The two rows follow the order of writing: kestrova.ini first, then odbc.ini, then
        // pg_service.conf. A failure stops the sequence, and what was written before it stays.
        QTest::newRow("ODBC data source") << "odbc.ini" << false;
        QTest::newRow("libpq service, after the data source") << "pg_service.conf" << true;
    }

    void entries_that_cannot_be_written()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, odbc_written);
        SettingsFolder folder(sample_ini(false));
        QVERIFY(folder.ok());
        // A folder of that name: the file cannot be written whoever runs it.
        QVERIFY(QDir(folder.path()).mkdir(blocked));
        ScriptedSeam seam;
        bool open_after = false;
        const int result = run_form(seam, server_form, [&](QDialog* d) {
            apply_typing(d, {"Edit_servername=new.host"});
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            // Noted before Esc is pressed, since afterwards the dialog is closed in any case.
            open_after = d->isVisible();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(open_after);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(seam.texts(), QStringList{registry_text});
        QCOMPARE(seam.messages().at(0).title, title_error);
        // The settings file was written before.
        QCOMPARE(folder.value(QStringLiteral("SERVERNAME")), QStringLiteral("new.host"));
        if (odbc_written) {
            QCOMPARE(IniFile(folder.file(QStringLiteral("odbc.ini")))
                         .read_string(QStringLiteral("exp_ado"), QStringLiteral("Servername")),
                     QStringLiteral("new.host"));
        } else {
            // With odbc.ini blocked, the service file is not attempted.
            QVERIFY(!QFile::exists(folder.file(QStringLiteral("pg_service.conf"))));
        }
    }

    void settings_file_that_cannot_be_written()
    {
        // Braces are needed: with round brackets this line would declare a function named folder
        // instead of creating one.
        SettingsFolder folder{QByteArray()};
        QVERIFY(folder.ok());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("kestrova.ini")));
        ScriptedSeam seam;
        bool open_after = false;
        run_form(seam, server_form, [&](QDialog* d) {
            // There is no readable settings file, so the fields start empty and are filled in;
            // otherwise the save would be refused before it came to writing.
            apply_typing(d, {"Edit_servername=h", "Edit_database=d", "Edit_userid=u", "Edit_timeout=5"});
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            open_after = d->isVisible();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(open_after);
        QCOMPARE(seam.messages().size(), 1);
        // Compares the beginning only, so the message may go on after this text.
        QVERIFY(seam.texts().at(0).startsWith(QStringLiteral("保存服務器設置失敗！！！")));
        QCOMPARE(seam.messages().at(0).title, title_error);
        // The settings file comes first, so its failure means that nothing was written for other
        // programs either.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("odbc.ini"))));
        // No copy is left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files), QStringList());
    }

    // ---- From the login dialog -------------------------------------------

    void settings_from_the_login_dialog_data()
    {
        // "socket", "tcp" or an address typed; empty: the dialog is cancelled.
        QTest::addColumn<QString>("servername");
        QTest::addColumn<QString>("database");  // empty: the test's
        QTest::addColumn<QString>("password");  // typed; empty: left untouched
        QTest::addColumn<bool>("connects");
        // The words "socket" and "tcp" stand for addresses known only when the test runs and are
        // replaced in the test. An empty database name means the fresh one.
        QTest::newRow("the socket, the stored password kept") << "socket" << "" << "" << true;
        QTest::newRow("over TCP with the password typed") << "tcp" << "" << "tcp" << true;
        QTest::newRow("over TCP with a wrong password") << "tcp" << "" << "wrong-pw-%'甲" << false;
        // Reached only after the settings are saved: they are stored first and tried afterwards,
        // so an address without a server still ends up in the file.
        QTest::newRow("a server that does not answer") << "127.0.0.1,2" << "" << "" << false;
        QTest::newRow("a database that is not there") << "socket" << "nosuchdb" << "" << false;
        QTest::newRow("settings dialog cancelled") << "" << "" << "" << false;
    }

    void settings_from_the_login_dialog()
    {
        QFETCH(QString, servername);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        TestDatabase db;
        QVERIFY(db.ok());
        // Nothing listens there: the first connection fails.
        TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
        QVERIFY(station.ok());
        // Kept for the cancelled row, where the file must be the same byte for byte.
        const QByteArray ini_before = read_bytes(station.file(QStringLiteral("kestrova.ini")));
        // Separates the rows that save something from the one that cancels; connects then tells
        // whether what was saved works.
        const bool typed = !servername.isEmpty();
        if (database.isEmpty())
            database = db.name();
        const QString address = servername == QLatin1String("socket") ? testserver::socket_servername()
            : servername == QLatin1String("tcp")                      ? testserver::tcp_servername()
                                                                      : servername;
        if (password == QLatin1String("tcp"))
            password = testserver::tcp_password();

        ScriptedSeam seam;
        // These two answers are used up by the connection attempt made when the program starts,
        // before the settings button is clicked.
        seam.answer(seam::Ok);      // the connection failure
        seam.answer(seam::Cancel);  // no local mode: 設置 is enabled
        bool setup_enabled = false;
        bool splash_again = false;
        QString status_after;
        bool setup_visible_after = true;
        QStringList setting_dialogs;
        LoginOptions options;
        options.update = false;
        // Runs while the login dialog is open and before any login is tried. Everything the user
        // does with the settings button happens in here.
        options.before_attempts = [&](Tu_userlogindialog* d) {
            setup_enabled = d->BitBtn_setup->isVisible() && d->BitBtn_setup->isEnabled();
            // Installed before the click further down, because that click opens the settings
            // dialog and does not return until it has closed.
            seam.on_dialog([&](QDialog* s) {
                setting_dialogs << s->objectName();
                if (!typed) {
                    QTest::mouseClick(child<QPushButton>(s, "BitBtn_cancel"), Qt::LeftButton);
                    return s->result();
                }
                QStringList typing{"Edit_servername=" + address, "Edit_database=" + database,
                                   "Edit_userid=" + testserver::station_user};
                // Untouched, the stored password (none) stays.
                if (!password.isEmpty())
                    typing << "Edit_passwd=" + password;
                apply_typing(s, typing << QStringLiteral("Edit_timeout=5"));
                QTest::mouseClick(child<QPushButton>(s, "BitBtn_ok"), Qt::LeftButton);
                return s->result();
            });
            // Two more answers are needed when the new settings fail, since the program then
            // reports and asks again. With a working server or a cancelled dialog no such boxes
            // come, so none are queued.
            if (!connects && typed) {
                seam.answer(seam::Ok);      // the failure of the new settings
                seam.answer(seam::Cancel);  // and no local mode again
            }
            QTest::mouseClick(d->BitBtn_setup, Qt::LeftButton);
            // After a save the login panel is hidden while the program connects anew. After a
            // cancel it stays as it was, so this value must equal typed.
            splash_again = !d->Panel_login->isVisible();
            // Waits until the attempt has ended, well or badly. The 30 seconds leave room for the
            // time-out of 5 typed above.
            QTRY_VERIFY_WITH_TIMEOUT(d->Panel_login->isVisible(), 30000);
            status_after = d->Label_status->text();
            setup_visible_after = d->BitBtn_setup->isVisible() && d->BitBtn_setup->isEnabled();
        };
        // No login is attempted when the server cannot be reached; the run then ends with the
        // dialog being left.
        const LoginRun run = run_login(seam, connects ? Attempts{{"CLK", "clk1"}} : Attempts{}, options);
        // Checks in the handlers above leave only the handler when they fail, so the test stops
        // here before comparing values that were never set.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(setup_enabled);
        QCOMPARE(setting_dialogs, QStringList{server_form});
        QCOMPARE(splash_again, typed);
        QCOMPARE(run.texts.mid(0, 2), (QStringList{connect_failed, go_local}));
        if (connects) {
            // Online with what was saved: logged in through the server.
            QCOMPARE(run.texts.size(), 2);
            QCOMPARE(status_after, QStringLiteral("連接成功"));
            // The settings button is offered only while there is no connection, so it has to be
            // gone now.
            QVERIFY(!setup_visible_after);
            QVERIFY(run.login_ok);
            QVERIFY(login().login_online);
            QCOMPARE(login().login_userid, QStringLiteral("CLK"));
            QCOMPARE(server_settings().servername, address);
        } else if (typed) {
            // Reported with the driver's reason, and kept for another try.
            QCOMPARE(run.texts.size(), 4);
            QVERIFY2(run.texts.at(2).startsWith(connect_failed + QLatin1Char('\n')), qPrintable(run.texts.at(2)));
            // Something must follow the line break: a report without the driver's reason does not
            // pass.
            QVERIFY(run.texts.at(2).size() > connect_failed.size() + 1);
            QCOMPARE(run.messages.at(2).title, title_error);
            QCOMPARE(run.texts.at(3), go_local);
            QCOMPARE(status_after, QStringLiteral("連接失敗"));
            QVERIFY(setup_visible_after);
            QVERIFY(!login().login_online);
        } else {
            // Nothing happened: the fields stay, 退出 closes at once.
            QCOMPARE(run.texts.size(), 2);
            QCOMPARE(status_after, QStringLiteral("連接失敗"));
        }
        // A password is never shown, nor kept in the clear.
        if (!password.isEmpty()) {
            for (const QString& text : run.texts)
                QVERIFY(!text.contains(password));
            QVERIFY(!read_bytes(station.file(QStringLiteral("kestrova.ini"))).contains(password.toUtf8()));
            // Applies to the wrong password too: it was saved, scrambled, before the server
            // refused it.
            QCOMPARE(stored_password(station.file(QStringLiteral("kestrova.ini"))), password);
        }
        const IniFile ini(station.file(QStringLiteral("kestrova.ini")));
        if (typed) {
            QCOMPARE(ini.read_string(section, QStringLiteral("SERVERNAME")), address);
            QCOMPARE(ini.read_string(section, QStringLiteral("DATABASE")), database);
        } else {
            QCOMPARE(read_bytes(station.file(QStringLiteral("kestrova.ini"))), ini_before);
        }
        if (!connects)
            return;
        // The next start of the program connects with them at once.
        reset_login_state();
        // A fresh seam without queued answers or a settings handler: this second start must get by
        // without a single message.
        ScriptedSeam again;
        LoginOptions plain;
        plain.update = false;
        const LoginRun next = run_login(again, {{"CLK", "clk1"}}, plain);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(next.texts, QStringList());
        QCOMPARE(next.status_with_fields, QStringLiteral("連接成功"));
        QVERIFY(next.login_ok);
    }

    // ---- Company, system and upgrade parameters ------------------------------

    void parameter_dialogs_show_the_row_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("fields");  // objectName=shown
        QTest::addColumn<QString>("first");       // the focus
        // Columns that are NULL appear as empty fields, as for the web and ip edits here. The note
        // is a label, which the test reads separately.
        QTest::newRow("company")
            << "company_infodialog" << "公司基本資料修改"
            << QStringList{"DBEdit_cname=甲網快遞", "DBEdit_ename=NA Express", "DBEdit_caddr=臺北市甲路1號",
                           "DBEdit_tel=02-1111-1111", "DBEdit_fax=02-1111-1112", "DBEdit_network=na",
                           "DBEdit_guina=甲網快遞股份有限公司", "DBEdit_guino=11111111", "DBEdit_web=",
                           "DBEdit_ip=", "Label_note=以上為公司基本資料，請仔細填寫。"}
            << "DBEdit_cname";
        // Numbers are shown with the decimals the server gives them, two for n1 and three for
        // doxweig. n2 is a number in the table but a box in the dialog, and 1 ticks it.
        QTest::newRow("system") << "system_infodialog" << "系統參數設置"
                                << QStringList{"DBCheckBox_ismanisql=unchecked", "DBCheckBox_iscenter=checked",
                                               "DBEdit_c3=NA4", "DBEdit_n1=1000.00", "CheckBox_n2=checked",
                                               "DBEdit_n3=2", "DBCheckBox_isweigproduct=checked",
                                               "DBEdit_doxweig=0.500", "DBEdit_c2=https://track.na.example/"}
                                << "DBCheckBox_ismanisql";
        QTest::newRow("upgrade") << "upgrape_infodialog" << "升級參數設置"
                                 << QStringList{"DBCheckBox_isupgrape=unchecked", "DBEdit_currversion=1.0.0.0",
                                                "DBEdit_c1=", "DBEdit_c5=", "DBEdit_c6="}
                                 << "DBCheckBox_isupgrape";
    }

    void parameter_dialogs_show_the_row()
    {
        QFETCH(QString, form);
        QFETCH(QString, title);
        QFETCH(QStringList, fields);
        QFETCH(QString, first);
        Network net;
        QVERIFY(net.start());
        ScriptedSeam seam;
        QStringList seen;
        QString focused;
        bool network_read_only = false;
        run_form(seam, form, [&](QDialog* d) {
            QCOMPARE(d->objectName(), form);
            QCOMPARE(d->windowTitle(), title);
            for (const QString& f : fields) {
                const QString name = f.section(QLatin1Char('='), 0, 0);
                // Labels are handled here because shown knows boxes and edits only and would
                // return "?Label_note".
                if (auto* label = d->findChild<QLabel*>(name))
                    seen << name + QLatin1Char('=') + label->text();
                else
                    seen << name + QLatin1Char('=') + shown(d, name);
            }
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            if (auto* network = d->findChild<QLineEdit*>(QStringLiteral("DBEdit_network")))
                network_read_only = network->isReadOnly();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(seen, fields);
        QCOMPARE(focused, first);
        // The network field exists in the company dialog alone. It is the key of the row, so it
        // may be read but not changed.
        QCOMPARE(network_read_only, form == QLatin1String("company_infodialog"));
        // Esc in an unchanged dialog closes it without a question.
        QCOMPARE(seam.texts(), QStringList());
    }

    void parameter_dialogs_save_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("before");  // SQL run first, as the superuser
        QTest::addColumn<QStringList>("typing");
        QTest::addColumn<QString>("row");     // the dialog's columns afterwards
        QTest::addColumn<QString>("note");
        const QString company_note = QStringLiteral("請退出本軟件，公司基本資料方可生效！！！");
        // The quotes, the percent sign and the underscore have to arrive as plain characters.
        // Outer blanks are cut, and the fields not typed into keep their values, with NULL staying
        // NULL.
        QTest::newRow("company: quotes, percent, Chinese, trimmed")
            << "company_infodialog" << ""
            << QStringList{"DBEdit_cname= 甲網'快遞%_ ", "DBEdit_eaddr=1 O'Neil St.", "DBEdit_url=TAX-9",
                           "DBEdit_ip=10.1.1.1", "DBEdit_ipbak=10.1.1.2", "DBEdit_email=a@b.example"}
            << "甲網'快遞%_|NA Express|臺北市甲路1號|1 O'Neil St.|02-1111-1111|02-1111-1112|甲網快遞股份有限公司|NULL|"
               "11111111|TAX-9|a@b.example|10.1.1.1|10.1.1.2"
            << company_note;
        // An emptied field is saved as an empty string, not as NULL: the second value is empty,
        // while eaddr, never touched, is still NULL.
        QTest::newRow("company: a field emptied")
            << "company_infodialog" << "" << QStringList{"DBEdit_ename="}
            << "甲網快遞||臺北市甲路1號|NULL|02-1111-1111|02-1111-1112|甲網快遞股份有限公司|NULL|11111111|NULL|NULL|"
               "NULL|NULL"
            << company_note;
        // Of 61 characters typed, 60 are saved: the field takes no more than its column holds. The
        // procedure itself does not cut; it refuses 61, as a later test shows.
        QTest::newRow("company: the longest name")
            << "company_infodialog" << "" << QStringList{"DBEdit_cname=" + QString(61, QChar(0x7532))}
            << QString(60, QChar(0x7532))
                   + "|NA Express|臺北市甲路1號|NULL|02-1111-1111|02-1111-1112|甲網快遞股份有限公司|NULL|11111111|"
                     "NULL|NULL|NULL|NULL"
            << company_note;
        // 2500.5 is stored as 2500.50 and an emptied doxweig as 0.000. The box for n2 started
        // ticked, so the click turns it off and 0.00 is saved.
        QTest::newRow("system: boxes, numbers, messages off")
            << "system_infodialog" << ""
            << QStringList{"DBCheckBox_ismanisql=click", "DBCheckBox_iscenter=click", "DBEdit_c3=NA2",
                           "DBEdit_n1=2500.5", "CheckBox_n2=click", "DBEdit_n3=5", "DBEdit_doxweig=",
                           "DBEdit_c2=https://t.example/?q=%s"}
            << "true|false|false|false|NA2|2500.50|0.00|5.00|true|0.000|https://t.example/?q=%s" << company_note;
        // With n2 at 7.5 the box is clear, since only 1 ticks it. One click ticks it, and the save
        // writes 1.00.
        QTest::newRow("system: messages on are 1, whatever n2 held")
            << "system_infodialog" << "UPDATE company SET n2 = 7.5 WHERE network = 'na'"
            << QStringList{"CheckBox_n2=click"}
            << "false|false|false|true|NA4|1000.00|1.00|2.00|true|0.500|https://track.na.example/" << company_note;
        // Nothing is typed here, yet the save changes n2: 2 is shown as a clear box, and a clear
        // box is written as 0.00.
        QTest::newRow("system: n2 other than 1 is saved as 0")
            << "system_infodialog" << "UPDATE company SET n2 = 2 WHERE network = 'na'" << QStringList{}
            << "false|false|false|true|NA4|1000.00|0.00|2.00|true|0.500|https://track.na.example/" << company_note;
        QTest::newRow("upgrade")
            << "upgrape_infodialog" << ""
            << QStringList{"DBCheckBox_isupgrape=click", "DBEdit_currversion=2.0.1.7", "DBEdit_c1=kestrova_setup",
                           "DBEdit_c5=3.1", "DBEdit_c6=ormx_install"}
            << "true|2.0.1.7|kestrova_setup|3.1|ormx_install" << QStringLiteral("請退出本軟件，升級參數方可生效！！！");
    }

    void parameter_dialogs_save()
    {
        QFETCH(QString, form);
        QFETCH(QString, before);
        QFETCH(QStringList, typing);
        QFETCH(QString, row);
        QFETCH(QString, note);
        Network net;
        QVERIFY(net.start());
        // Has to run before the dialog opens, because the dialog compares with the values it read
        // on opening.
        if (!before.isEmpty())
            QVERIFY(net.peek->exec(before));
        const QString nb_before = net.peek->row(QStringLiteral("SELECT c.* FROM company c WHERE network = 'nb'"));
        ScriptedSeam seam;
        const int result = run_form(seam, form, [&](QDialog* d) {
            apply_typing(d, typing);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        });
        // One message and no more: the note that the change takes effect after a restart.
        QCOMPARE(seam.texts(), QStringList{note});
        QCOMPARE(seam.messages().at(0).title, title_info);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(row_of(*net.peek, form), row);
        // Another network's row is untouched.
        QCOMPARE(net.peek->row(QStringLiteral("SELECT c.* FROM company c WHERE network = 'nb'")), nb_before);
    }

    void parameter_dialogs_without_a_row_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("warning");
        QTest::newRow("company") << "company_infodialog" << "沒有相關公司資料！！！";
        QTest::newRow("system") << "system_infodialog" << "沒有相關繫統資料！！！";
        QTest::newRow("upgrade") << "upgrape_infodialog" << "沒有相關升級資料！！！";
    }

    void parameter_dialogs_without_a_row()
    {
        QFETCH(QString, form);
        QFETCH(QString, warning);
        Network net;
        // The login says "nz", for which the table has no row.
        QVERIFY(net.start(QStringLiteral("nz")));
        // Puts the whole table into one text, so a row that was added would be noticed as well as
        // one that was changed.
        const QString rows_before = net.peek->row(QStringLiteral("SELECT string_agg(c::text, ';') FROM company c"));
        ScriptedSeam seam;
        bool open_after_ok = false;
        const int result = run_form(seam, form, [&](QDialog* d) {
            // Whatever is clicked or typed, nothing can be saved.
            const auto boxes = d->findChildren<QCheckBox*>();
            for (QCheckBox* box : boxes)
                box->click();
            const auto edits = d->findChildren<QLineEdit*>();
            for (QLineEdit* e : edits)
                type_text(e, QStringLiteral("x"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            open_after_ok = d->isVisible();
            // 取消 asks nothing without a row.
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_cancel"), Qt::LeftButton);
        });
        QVERIFY(open_after_ok);
        QCOMPARE(result, int(QDialog::Rejected));
        // One warning in total, although the dialog was opened and both OK and cancel were
        // clicked.
        QCOMPARE(seam.texts(), QStringList{warning});
        QCOMPARE(seam.messages().at(0).title, title_warning);
        QCOMPARE(net.peek->row(QStringLiteral("SELECT string_agg(c::text, ';') FROM company c")), rows_before);
    }

    void parameter_dialogs_that_cannot_read_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("error");
        QTest::newRow("company") << "company_infodialog" << "無法獲取公司基本資料！！！";
        QTest::newRow("system") << "system_infodialog" << "無法獲取繫統資料！！！";
        QTest::newRow("upgrade") << "upgrape_infodialog" << "無法升級資料！！！";
    }

    void parameter_dialogs_that_cannot_read()
    {
        QFETCH(QString, form);
        QFETCH(QString, error);
        Network net;
        QVERIFY(net.start());
        // Takes the right to read from the station's role. It need not be given back, because each
        // Network has a database of its own.
        QVERIFY(net.peek->exec(QStringLiteral("REVOKE SELECT ON company FROM kestrova_station")));
        ScriptedSeam seam;
        run_form(seam, form, [&](QDialog* d) {
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_cancel"), Qt::LeftButton);
        });
        // The failed read is reported once; the clicks on OK and cancel after it add nothing.
        QCOMPARE(seam.texts(), QStringList{error});
        QCOMPARE(seam.messages().at(0).title, title_error);
        // Not a lost link: the program stays online.
        QVERIFY(login().login_online);
    }

    void cancel_asks_whether_to_save_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("answer");
        for (const auto& [form, question, field] :
             {std::tuple{"company_infodialog", "是否保存公司設置?", "DBEdit_tel"},
              std::tuple{"system_infodialog", "是否保存繫統設置?", "DBEdit_c3"},
              std::tuple{"upgrape_infodialog", "是否保存升級設置?", "DBEdit_currversion"}}) {
            // Each form gets two rows, one per answer. The answer travels as a plain int and is
            // turned back into a button in the test.
            for (const int answer : {int(seam::Yes), int(seam::No)}) {
                QTest::addRow("%s %s", form, answer == seam::Yes ? "Yes" : "No")
                    << QString::fromLatin1(form) << QString::fromUtf8(question) << QString::fromLatin1(field)
                    << answer;
            }
        }
    }

    void cancel_asks_whether_to_save()
    {
        QFETCH(QString, form);
        QFETCH(QString, question);
        QFETCH(QString, field);
        QFETCH(int, answer);
        Network net;
        QVERIFY(net.start());
        const QString before = row_of(*net.peek, form);
        ScriptedSeam seam;
        // Queued before the dialog runs, because the cancel button asks its question from inside
        // the handler.
        seam.answer(seam::Button(answer));
        const int result = run_form(seam, form, [&](QDialog* d) {
            retype(child<QLineEdit>(d, field), QStringLiteral("CHANGED"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_cancel"), Qt::LeftButton);
        });
        QCOMPARE(seam.messages().at(0).text, question);
        QCOMPARE(seam.messages().at(0).title, title_info);
        QCOMPARE(seam.messages().at(0).buttons, seam::Yes | seam::No);
        // No is preselected, so pressing Enter without reading does not save.
        QCOMPARE(seam.messages().at(0).default_button, seam::No);
        const bool saved = answer == seam::Yes;
        // Yes brings a second message, the note about the restart that a save shows; No ends with
        // the question.
        QCOMPARE(seam.messages().size(), saved ? 2 : 1);
        QCOMPARE(result, int(saved ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(row_of(*net.peek, form).contains(QStringLiteral("CHANGED")), saved);
        if (!saved)
            QCOMPARE(row_of(*net.peek, form), before);
    }

    void company_name_is_required_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        // The full-width blank used in Chinese text counts as blank too, so it does not pass for a
        // name.
        QTest::newRow("wide blank") << QStringLiteral("\u3000");
    }

    void company_name_is_required()
    {
        QFETCH(QString, name);
        Network net;
        QVERIFY(net.start());
        const QString before = whole_row(*net.peek);
        ScriptedSeam seam;
        QString focus_after_enter;
        QString focus_after_ok;
        bool open = false;
        run_form(seam, QStringLiteral("company_infodialog"), [&](QDialog* d) {
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            auto* cname = child<QLineEdit>(d, "DBEdit_cname");
            retype(cname, name);
            // Enter stays in a blank name.
            QTest::keyClick(cname, Qt::Key_Return);
            focus_after_enter = QApplication::focusWidget()->objectName();
            // The focus is moved away on purpose, so that finding it in the name field afterwards
            // can only be the work of the OK button.
            child<QWidget>(d, "DBEdit_tel")->setFocus();
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            focus_after_ok = d->focusWidget()->objectName();
            open = d->isVisible();
            // Esc leaves without asking, even though the name was changed. Only the cancel button
            // offers to save, which is why a single message is expected below.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(focus_after_enter, QStringLiteral("DBEdit_cname"));
        QCOMPARE(focus_after_ok, QStringLiteral("DBEdit_cname"));
        QVERIFY(open);
        // One message from two refusals: Enter keeps the focus silently, and OK is what speaks.
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("公司名稱不能為空！！！")});
        QCOMPARE(seam.messages().at(0).title, title_warning);
        QCOMPARE(whole_row(*net.peek), before);
    }

    void both_address_fields_are_one_column()
    {
        Network net;
        QVERIFY(net.start());
        ScriptedSeam seam;
        QString ip_shown;
        run_form(seam, QStringLiteral("company_infodialog"), [&](QDialog* d) {
            // Two fields show the column ip. What is typed into one must appear in the other at
            // once, otherwise the save would have two values for one column.
            retype(child<QLineEdit>(d, "DBEdit_web"), QStringLiteral("192.0.2.7"));
            ip_shown = child<QLineEdit>(d, "DBEdit_ip")->text();
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        });
        QCOMPARE(ip_shown, QStringLiteral("192.0.2.7"));
        QCOMPARE(net.peek->row(QStringLiteral("SELECT ip FROM company WHERE network = 'na'")),
                 QStringLiteral("192.0.2.7"));
    }

    void keys_walk_the_fields_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("keys");    // Return, Down, Up, from the first field
        QTest::addColumn<QStringList>("walked");  // the focus after each key
        // Up in the first field stays there, so the last two entries are the same.
        QTest::newRow("company")
            << "company_infodialog" << QStringList{"Return", "Down", "Up", "Up", "Up"}
            << QStringList{"DBEdit_ename", "DBEdit_caddr", "DBEdit_ename", "DBEdit_cname", "DBEdit_cname"};
        // Boxes take part in the walk like edits. The last key goes back up from CheckBox_n2 to
        // DBEdit_n1.
        QTest::newRow("system, over the boxes")
            << "system_infodialog" << QStringList{"Down", "Return", "Return", "Return", "Return", "Return", "Up"}
            << QStringList{"DBCheckBox_ismaniarrive", "DBCheckBox_ismanisend", "DBCheckBox_iscenter", "DBEdit_c3",
                           "DBEdit_n1", "CheckBox_n2", "DBEdit_n1"};
        QTest::newRow("upgrade, to 確定")
            << "upgrape_infodialog" << QStringList{"Return", "Return", "Down", "Return", "Return"}
            << QStringList{"DBEdit_currversion", "DBEdit_c1", "DBEdit_c5", "DBEdit_c6", "BitBtn_ok"};
    }

    void keys_walk_the_fields()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, walked);
        Network net;
        QVERIFY(net.start());
        ScriptedSeam seam;
        QStringList seen;
        run_form(seam, form, [&](QDialog* d) {
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            for (const QString& key : keys) {
                // The key goes to whichever widget has the focus at that moment, so each step
                // starts where the one before ended.
                QWidget* at = QApplication::focusWidget();
                // Anything that is neither Return nor Down is taken as Up, so a new key in the
                // table needs a branch here.
                const Qt::Key k = key == QLatin1String("Return") ? Qt::Key_Return
                    : key == QLatin1String("Down")               ? Qt::Key_Down
                                                                 : Qt::Key_Up;
                QTest::keyClick(at, k);
                seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(seen, walked);
        QCOMPARE(seam.texts(), QStringList());
    }

    void enter_in_the_backup_address_goes_to_ok()
    {
        Network net;
        QVERIFY(net.start());
        ScriptedSeam seam;
        QString focused;
        const int result = run_form(seam, QStringLiteral("company_infodialog"), [&](QDialog* d) {
            QApplication::setActiveWindow(d);
            QTRY_VERIFY(d->isActiveWindow());
            // This field is reached directly instead of by walking; it is the last one before the
            // OK button.
            auto* ipbak = child<QLineEdit>(d, "DBEdit_ipbak");
            retype(ipbak, QStringLiteral("10.9.9.9"));
            QTest::keyClick(ipbak, Qt::Key_Return);
            focused = QApplication::focusWidget()->objectName();
            // Enter on 確定 saves.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(focused, QStringLiteral("BitBtn_ok"));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(net.peek->row(QStringLiteral("SELECT ipbak FROM company WHERE network = 'na'")),
                 QStringLiteral("10.9.9.9"));
    }

    // Two administrators at once: a column the other one saved meanwhile is
    // never overwritten unseen; other columns of the row both keep.
    void changes_saved_meanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");  // run while the dialog is open
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("row");        // cname, tel afterwards
        // The dialog read 甲網快遞 and the table now holds another name, so the save is refused and
        // the other administrator's name stays.
        QTest::newRow("the same column") << "UPDATE company SET cname = '乙管理員的名' WHERE network = 'na'" << true
                                         << "乙管理員的名|02-1111-1111";
        // Only the changed columns are sent, so the telephone number saved meanwhile survives next
        // to the new name.
        QTest::newRow("another column") << "UPDATE company SET tel = '09-9' WHERE network = 'na'" << false
                                        << "甲管理員的名|09-9";
        // The comparison is by value: a row that was written again with the same contents is not a
        // conflict.
        QTest::newRow("the same value") << "UPDATE company SET cname = '甲網快遞', tel = tel WHERE network = 'na'"
                                        << false << "甲管理員的名|02-1111-1111";
        // A deleted row is not created again. "NO ROW" is what Peek::row gives for an empty
        // result.
        QTest::newRow("row gone") << "DELETE FROM company WHERE network = 'na'" << true << "NO ROW";
    }

    void changes_saved_meanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, row);
        Network net;
        QVERIFY(net.start());
        ScriptedSeam seam;
        bool open = false;
        QString typed_after;
        const int result = run_form(seam, QStringLiteral("company_infodialog"), [&](QDialog* d) {
            auto* cname = child<QLineEdit>(d, "DBEdit_cname");
            retype(cname, QStringLiteral("甲管理員的名"));
            // The order matters: the dialog has already read the row, and this change comes
            // between that and the click on OK.
            QVERIFY(net.peek->exec(meanwhile));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            open = d->isVisible();
            typed_after = cname->text();
            // After a refusal the dialog still holds an unsaved name, so cancel will ask; the
            // answer No is queued before the click.
            if (open) {
                seam.answer(seam::No);
                QTest::mouseClick(child<QPushButton>(d, "BitBtn_cancel"), Qt::LeftButton);
            }
        });
        QCOMPARE(open, refused);
        QCOMPARE(result, int(refused ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(net.peek->row(QStringLiteral("SELECT cname, tel FROM company WHERE network = 'na'")), row);
        if (refused) {
            // What the user typed is still there to copy.
            QCOMPARE(typed_after, QStringLiteral("甲管理員的名"));
            QCOMPARE(seam.messages().at(0).title, title_error);
            QVERIFY(seam.texts().at(0).startsWith(QStringLiteral("保存失敗！！！")));
        } else {
            QCOMPARE(seam.texts(), QStringList{QStringLiteral("請退出本軟件，公司基本資料方可生效！！！")});
        }
    }

    // The procedure alone, as any station login can call it.
    void save_procedure_takes_only_the_dialogs_columns_data()
    {
        // The changes are a JSON object in which each column has a pair: the value that was read
        // and the value to write. The first is compared with the table before the second is
        // stored.
        QTest::addColumn<QString>("changes");
        QTest::addColumn<int>("result");     // -1: refused with an error
        QTest::addColumn<QString>("row");    // cname, cur, ename afterwards
        const QString untouched = QStringLiteral("甲網快遞|RMB|NA Express");
        // The text is full of SQL, and it must end up in the column as it stands.
        QTest::newRow("a column of the dialogs") << "{\"ename\": [\"NA Express\", \"A'; DROP TABLE company; --\"]}" << 0
                                                 << "甲網快遞|RMB|A'; DROP TABLE company; --";
        QTest::newRow("a column they do not show") << "{\"cur\": [\"RMB\", \"USD\"]}" << -1 << untouched;
        QTest::newRow("the key") << "{\"network\": [\"na\", \"nx\"]}" << -1 << untouched;
        QTest::newRow("a name that is SQL") << "{\"cname = 'x', cur\": [\"甲網快遞\", \"x\"]}" << -1 << untouched;
        // Refused as a whole, and the row stays as it was, whereas the dialog's own field would
        // have dropped the last character while typing.
        QTest::newRow("too long for its column, never cut")
            << QStringLiteral("{\"cname\": [\"甲網快遞\", \"%1\"]}").arg(QString(61, QLatin1Char('x'))) << -1 << untouched;
        QTest::newRow("not an object") << "[\"cname\"]" << -1 << untouched;
        QTest::newRow("no pair") << "{\"cname\": \"x\"}" << -1 << untouched;
        // An empty object is valid and changes nothing; the answer is 0, as for a save.
        QTest::newRow("nothing") << "{}" << 0 << untouched;
        // The row holds 甲網快遞, not 舊名, so the answer is 2: no error, but nothing written.
        QTest::newRow("read value outdated") << "{\"cname\": [\"舊名\", \"新名\"]}" << 2 << untouched;
    }

    void save_procedure_takes_only_the_dialogs_columns()
    {
        QFETCH(QString, changes);
        QFETCH(int, result);
        QFETCH(QString, row);
        Network net;
        QVERIFY(net.start());
        Tcompany_save save;
        // In capitals, while the table has "na": the rows that succeed show that the procedure
        // finds the network in either case.
        save.network = QStringLiteral("NA");
        save.changes = changes;
        DbError error;
        const std::optional<int> answer = save.run(&error);
        // run gives no value when the database reports an error. The -1 stands for that in the
        // table and is not an answer of the procedure.
        QCOMPARE(answer.value_or(-1), result);
        if (result < 0)
            QVERIFY(error.is_error());
        QCOMPARE(net.peek->row(QStringLiteral("SELECT cname, cur, ename FROM company WHERE network = 'na'")), row);
        // A network without a row.
        save.network = QStringLiteral("nz");
        save.changes = QStringLiteral("{\"cname\": [\"a\", \"b\"]}");
        QCOMPARE(save.run(&error).value_or(-1), int(Tcompany_save::no_row));
    }

    // Who saves is the user of the login session: an enabled user of the
    // network, or of the group ADMIN; the company's own data only while his
    // group may use 公司基本資料設置 (N103), the system and upgrade parameters
    // only when his group begins with ADMIN. Whoever else a station names,
    // or a call without a session, is refused (-1: 42501), and nothing is
    // written. CENTER is given N103 here.
    void save_procedure_checks_the_user_data()
    {
        QTest::addColumn<QString>("session");  // none when empty
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("column");   // fax (company data) or c3 (system)
        QTest::addColumn<int>("result");
        // The results in this table: 0 is saved, 3 is an answer that the user has no right to
        // these data, and -1 is an error raised by the database.
        QTest::newRow("the administrator") << "ADM" << "ADM" << "fax" << 0;
        QTest::newRow("the administrator, system") << "ADM" << "ADM" << "c3" << 0;
        // Naming nobody is allowed, and the user of the session counts.
        QTest::newRow("the administrator naming nobody") << "ADM" << "" << "fax" << 0;
        QTest::newRow("a user whose group may use N103") << "CEN" << "cen" << "fax" << 0;
        // The same user is allowed fax and refused c3: the right to N103 opens the company's own
        // data, not the system parameters.
        QTest::newRow("a user whose group may use N103, system") << "CEN" << "CEN" << "c3" << 3;
        QTest::newRow("a clerk of the network") << "CLK" << "clk" << "fax" << 3;
        QTest::newRow("a user of another network") << "NBU" << "NBU" << "fax" << 3;
        // Not an answer of 3 but an error: the name given is not that of the session.
        QTest::newRow("a clerk naming the administrator") << "CLK" << "ADM" << "fax" << -1;
        QTest::newRow("a disabled user") << "OFF" << "OFF" << "fax" << -1;
        QTest::newRow("no session") << "" << "" << "fax" << -1;
        QTest::newRow("no session, naming the administrator") << "" << "ADM" << "fax" << -1;
        QTest::newRow("an unknown user") << "CLK" << "ADM' OR '1'='1" << "fax" << -1;
    }

    void save_procedure_checks_the_user()
    {
        QFETCH(QString, session);
        QFETCH(QString, named);
        QFETCH(QString, column);
        QFETCH(int, result);
        Network net;
        QVERIFY(net.start());
        // The column name is quoted because PostgreSQL would otherwise fold it to lower case.
        QVERIFY(net.peek->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CENTER\" = true WHERE item_id = '103'")));
        // Network::start has logged ADM in already, so the session must be ended or replaced;
        // otherwise each row would run with the administrator's rights.
        if (session.isEmpty())
            net.module->ADOConnection.end_session();
        else
            QVERIFY(net.db.log_in(net.module->ADOConnection, session));
        // This is the name the station claims. It is set after the login on purpose, so that it
        // can differ from the user of the session.
        login().login_userid = named;
        const QString sql = QStringLiteral("SELECT %1 FROM company WHERE network = 'na'").arg(column);
        const QString before = net.peek->row(sql);
        Tcompany_save save;
        save.network = QStringLiteral("na");
        const bool fax = column == QLatin1String("fax");
        const QString saved = fax ? QStringLiteral("02-1234") : QStringLiteral("NA2");
        // The first value of the pair must be what the table really holds, for example {"fax":
        // ["02-1111-1112", "02-1234"]}. A wrong one would give the answer 2 and hide the check of
        // the user.
        save.changes = QStringLiteral("{\"%1\": [\"%2\", \"%3\"]}")
                           .arg(column, fax ? QStringLiteral("02-1111-1112") : QStringLiteral("NA4"), saved);
        DbError error;
        const std::optional<int> answer = save.run(&error);
        if (result < 0) {
            QVERIFY(!answer);
            // The SQLSTATE for insufficient privilege, which tells this refusal from any other
            // database error.
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        } else {
            QCOMPARE(answer.value_or(-1), result);
        }
        QCOMPARE(net.peek->row(sql), result == 0 ? saved : before);
    }

    // ---- From the menu ---------------------------------------------------------

    void menu_items_open_the_dialogs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::newRow("公司基本資料設置") << "N103" << "company_infodialog" << "DBEdit_fax" << "fax";
        QTest::newRow("系統參數設置") << "N998" << "system_infodialog" << "DBEdit_c3" << "c3";
        QTest::newRow("升級設置") << "N999" << "upgrape_infodialog" << "DBEdit_c6" << "c6";
    }

    void menu_items_open_the_dialogs()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, column);
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        // Written before the program starts, so that the menu is built with ADM among the users of
        // the settings items.
        QVERIFY(IniFile(station.file(QStringLiteral("kestrova.ini")), IniFile::Access::OwnerOnly)
                    .write_string(QStringLiteral("MENU"), QStringLiteral("SETTINGS_USERS"), QStringLiteral("ADM")));
        ScriptedSeam seam;
        LoginOptions options;
        options.update = false;
        // The first dialog of the run is the login, so the handler drives that one. It is replaced
        // below before the menu item is used.
        seam.on_dialog([&](QDialog* d) {
            LoginRun run;
            drive_login_dialog(d, {{"ADM", "adm1"}}, options, run);
            return d->result();
        });
        Startup startup;
        QCOMPARE(startup.start(), -1);
        auto window = std::make_unique<Tmainform>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->menu->item_visible(item));
        QVERIFY(window->menu->item_enabled(item));
        QString opened;
        // The login dialog is finished by now, so the next dialog the seam sees is the one opened
        // from the menu.
        seam.on_dialog([&](QDialog* d) {
            opened = d->objectName();
            retype(child<QLineEdit>(d, field), QStringLiteral("由選單"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            return d->result();
        });
        // The dialog runs modally inside this call, so opened and the saved row can be checked on
        // the very next lines.
        window->menu->item(item)->trigger();
        QCOMPARE(opened, form);
        // The three notes share their first five characters and differ after that. The last
        // message is taken, since the start of the program may have shown others.
        QCOMPARE(seam.texts().last().left(5), QStringLiteral("請退出本軟"));
        Peek peek(db);
        QCOMPARE(peek.row(QStringLiteral("SELECT %1 FROM company WHERE network = 'na'").arg(column)),
                 QStringLiteral("由選單"));
        set_upgrade_pending(true);  // closes without the exit question
        window->close();
        // The flag outlives the window, so it is cleared again for whatever runs next.
        set_upgrade_pending(false);
    }
};

// Creates the QApplication that the dialogs need and runs the slots. The class is declared in a
// source file, so the generated moc code has to be included after it.
QTEST_MAIN(tst_settings)
#include "tst_settings.moc"

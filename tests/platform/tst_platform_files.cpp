// Ini files and application paths, on real files in a temporary folder.

#include "apppath.h"
#include "big5.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts exactly these bytes on disk, replacing any earlier content in place. The file is closed
// when f goes out of scope, so an IniFile opened afterwards sees all of it. The Qt Test macros
// return only from the function they stand in, so a failure here is recorded but the calling test
// runs on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns the raw bytes, with no decoding or line end conversion, so that comparisons see encoding
// and CR LF exactly. A file that cannot be opened gives the text "<missing>", which keeps it apart
// from an empty file.
QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Creates the parent folders first, because QFile does not make them. mkpath also succeeds when
// the folder is already there, so several files can be placed in one folder.
void make_file(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    write_bytes(path, "x");
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row. The ini tests put bytes
// on disk, act through IniFile and compare results or raw bytes. The path tests build a small tree
// and look at the returned spelling and at which folders came into being. The tests share one
// temporary folder, emptied by init().
class TestPlatformFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Serves both as the expected value of app_dir() and as the value to put back after a test has
    // moved the current directory or the application folder.
    QString m_start_dir;

    // init() removes this file before every run, so it exists in a test only once that test, or an
    // IniFile in it, has written it.
    QString ini_path() const { return m_tmp.filePath(QStringLiteral("kestrova.ini")); }

private slots:
    void initTestCase();
    void init();

    void ini_read_data();
    void ini_read();
    void ini_read_integer_and_bool_data();
    void ini_read_integer_and_bool();
    void ini_sections_and_keys();
    void ini_write_keeps_layout();
    void ini_write_keeps_lf_file_lf();
    void ini_write_round_trips_data();
    void ini_write_round_trips();
    void ini_write_rejects_corrupting_text_data();
    void ini_write_rejects_corrupting_text();
    void ini_missing_file_is_created_as_utf8();
    void ini_big5_file_is_read_and_rewritten_as_utf8();
    void ini_erase();
    void ini_two_objects_see_each_others_writes();
    void ini_bad_input_never_crashes();
    void ini_unwritable_place();

    void resolve_nocase_data();
    void resolve_nocase();
    void app_dir_is_start_directory();
    void app_path_creates_nothing();
    void app_path_for_write_creates_folders();
};

// Runs once, before every other slot.
void TestPlatformFiles::initTestCase()
{
    // Captured before any test moves the current directory.
    m_start_dir = QDir::currentPath();
    QVERIFY(m_tmp.isValid());
}

// Runs before each test function and again before each data row, so no row sees files left by the
// one before. Only the contents go; the folder itself must stay, since m_tmp keeps pointing to it.
void TestPlatformFiles::init()
{
    const QDir dir(m_tmp.path());
    // Hidden entries are included so that a leftover dot file cannot survive. NoDotAndDotDot is
    // essential: without it the loop would reach the folder itself and its parent and delete them
    // recursively.
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFileInfo info(dir.filePath(entry));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Each row is a whole file with one lookup in it. Where a row expects "<def>", the key must count
// as absent, so no row may store that text as a real value.
void TestPlatformFiles::ini_read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // the default is "<def>"

    const QByteArray db = "[Setup]\nServerName=host1\nDatabase=kestrova\n";
    QTest::newRow("plain") << db << "Setup" << "ServerName" << "host1";
    QTest::newRow("section and key any case") << db << "SETUP" << "servername" << "host1";
    QTest::newRow("no trailing newline") << QByteArray("[a]\nk=v") << "a" << "k" << "v";
    QTest::newRow("missing key") << db << "Setup" << "timeout" << "<def>";
    QTest::newRow("missing section") << db << "Other" << "ServerName" << "<def>";
    // Blanks go from the ends of the section name, the key and the value, but the two blanks
    // inside "v  w" stay.
    QTest::newRow("blanks and tabs trimmed")
        << QByteArray("[ a\t]\n \t k \t=\t v  w \t\n") << "a" << "k" << "v  w";
    // A key with nothing after the equals sign exists, so the result is an empty string and
    // value_exists() must be true.
    QTest::newRow("empty value is not the default") << QByteArray("[a]\nk=\n") << "a" << "k" << "";
    // Trimming comes before the quotes are taken off, so the blanks inside them survive. Quotes
    // are the way to store a value with blanks at its ends.
    QTest::newRow("double quotes taken off") << QByteArray("[a]\nk=\"  v \"\n") << "a" << "k" << "  v ";
    QTest::newRow("single quotes taken off") << QByteArray("[a]\nk='v'\n") << "a" << "k" << "v";
    QTest::newRow("quotes that do not match stay") << QByteArray("[a]\nk=\"v'\n") << "a" << "k" << "\"v'";
    // A single quote character is both first and last in the value. It must not be taken for a
    // pair, which needs at least two characters.
    QTest::newRow("one quote alone stays") << QByteArray("[a]\nk=\"\n") << "a" << "k" << "\"";
    // The file holds a backslash followed by n and a backslash followed by t, and they come back
    // as those same characters, not as a line break and a tab. Windows paths depend on this.
    QTest::newRow("no escaping") << QByteArray("[a]\nk=C:\\new\\t\"x\n") << "a" << "k" << "C:\\new\\t\"x";
    QTest::newRow("equals sign in value") << QByteArray("[a]\nk=a=b\n") << "a" << "k" << "a=b";
    QTest::newRow("semicolon inside value kept") << QByteArray("[a]\nk=v ; note\n") << "a" << "k" << "v ; note";
    QTest::newRow("comment line") << QByteArray("[a]\n;k=v\n") << "a" << "k" << "<def>";
    QTest::newRow("indented comment") << QByteArray("[a]\n  ;k=v\n") << "a" << "k" << "<def>";
    QTest::newRow("line without equals ignored")
        << QByteArray("[a]\njunk line\nk=v\n") << "a" << "k" << "v";
    QTest::newRow("first key wins") << QByteArray("[a]\nK=1\nk=2\n") << "a" << "k" << "1";
    QTest::newRow("first section wins")
        << QByteArray("[a]\nk=1\n[A]\nk=2\n") << "a" << "k" << "1";
    // Lookup stops at the first section whose name matches. The key j exists only under the second
    // header, [A], so it is not found.
    QTest::newRow("later section of same name is not merged")
        << QByteArray("[a]\nk=1\n[A]\nj=3\n") << "a" << "j" << "<def>";
    QTest::newRow("key before any section ignored") << QByteArray("k=0\n[a]\n") << "a" << "k" << "<def>";
    QTest::newRow("key of another section not seen")
        << QByteArray("[a]\n[b]\nk=1\n") << "a" << "k" << "<def>";
    QTest::newRow("CR LF") << QByteArray("[a]\r\nk=v\r\nj=w\r\n") << "a" << "k" << "v";
    QTest::newRow("UTF-8 BOM skipped") << QByteArray("\xEF\xBB\xBF[a]\nk=v\n") << "a" << "k" << "v";
    QTest::newRow("UTF-8 text") << QByteArray("[站點]\n名稱=台北站\n") << "站點" << "名稱" << "台北站";
    // The same characters as in the row above, but as Big5 bytes. The reader gets no hint about
    // the encoding and has to tell it from the content.
    QTest::newRow("Big5 text") << QByteArray("[a]\nk=") + to_big5(QStringLiteral("台北站")) + "\n"
                               << "a" << "k" << "台北站";
    QTest::newRow("header with text after it") << QByteArray("[a] ; note\nk=v\n") << "a" << "k" << "v";
}

void TestPlatformFiles::ini_read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    write_bytes(ini_path(), content);
    const IniFile ini(ini_path());
    QCOMPARE(ini.read_string(section, key, QStringLiteral("<def>")), expected);
    // Ties the two calls together: value_exists() must be true exactly when read_string() does not
    // fall back to the default.
    QCOMPARE(ini.value_exists(section, key), expected != QLatin1String("<def>"));
}

// Each value is read both as a number and as a bool. The markers -777 and -1 stand for "the
// caller's default comes back"; in the last row the integer -1 is a real result, while the boolean
// -1 is still the marker.
void TestPlatformFiles::ini_read_integer_and_bool_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer"); // -777 is the default
    QTest::addColumn<int>("boolean"); // -1: the default

    QTest::newRow("whole number") << "12" << 12 << -1;
    QTest::newRow("negative") << "-3" << -3 << -1;
    QTest::newRow("plus sign") << "+5" << 5 << -1;
    // The quotes come off first and leave 8 with a blank on each side, which the number conversion
    // tolerates.
    QTest::newRow("quoted") << "\" 8 \"" << 8 << -1;
    QTest::newRow("fraction") << "1.5" << -777 << -1;
    QTest::newRow("trailing junk") << "5x" << -777 << -1;
    QTest::newRow("hex") << "0x10" << -777 << -1;
    // Above 2147483647, the largest 32-bit int. The default comes back, not a clipped or wrapped
    // number.
    QTest::newRow("too large") << "99999999999" << -777 << -1;
    QTest::newRow("empty") << "" << -777 << -1;
    QTest::newRow("one") << "1" << 1 << 1;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("TRUE") << "TRUE" << -777 << 1;
    QTest::newRow("False") << "False" << -777 << 0;
    QTest::newRow("yes is not a bool") << "yes" << -777 << -1;
    QTest::newRow("two is not a bool") << "2" << 2 << -1;
    QTest::newRow("-1 is not a bool") << "-1" << -1 << -1;
}

void TestPlatformFiles::ini_read_integer_and_bool()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(int, boolean);
    write_bytes(ini_path(), "[a]\nk=" + value.toUtf8() + "\n");
    const IniFile ini(ini_path());
    QCOMPARE(ini.read_integer("a", "k", -777), integer);
    // With only one default tried, a wrongly parsed value could match it by chance. Getting back
    // both false and true shows that the text itself was not accepted as a bool.
    if (boolean < 0) {
        QCOMPARE(ini.read_bool("a", "k", false), false);
        QCOMPARE(ini.read_bool("a", "k", true), true);
    } else {
        // The default passed is the opposite of the expected result. For "TRUE" the default is
        // false and true must come back, so falling back to the default would fail the check.
        QCOMPARE(ini.read_bool("a", "k", boolean == 0), boolean == 1);
    }
    QCOMPARE(ini.read_integer("a", "missing", -777), -777);
}

void TestPlatformFiles::ini_sections_and_keys()
{
    write_bytes(ini_path(), "top=1\n[Setup]\nServer=a\n;Hidden=1\nDatabase=b\nserver=dup\n"
                            "[printer]\n[SETUP]\nExtra=1\n");
    const IniFile ini(ini_path());
    // Names come in file order with the spelling of their first appearance. [SETUP] repeats
    // [Setup] in another case, so it adds no entry.
    QCOMPARE(ini.sections(), (QStringList{"Setup", "printer"}));
    // Lists only what read_string() could return: Hidden is a comment, "server=dup" repeats
    // Server, top stands before any section, and Extra is in the second section of that name.
    QCOMPARE(ini.keys("setup"), (QStringList{"Server", "Database"}));
    QCOMPARE(ini.keys("printer"), QStringList());
    QCOMPARE(ini.keys("none"), QStringList());
    QVERIFY(ini.section_exists("PRINTER"));
    QVERIFY(!ini.section_exists("none"));
    QVERIFY(!ini.value_exists("printer", "Server"));
}

// A write may change only the line it concerns; comments, blank lines, order, spelling and CR LF
// stay. The whole file is compared byte for byte after four writes.
void TestPlatformFiles::ini_write_keeps_layout()
{
    const QByteArray before = "; workstation settings\r\n"
                              "[Setup]\r\n"
                              "  ServerName = old   \r\n"
                              "Database=kestrova\r\n"
                              "\r\n"
                              "; printers follow\r\n"
                              "[Printer]\r\n"
                              "Label=zebra\r\n";
    write_bytes(ini_path(), before);
    IniFile ini(ini_path());
    // The line is found in any case and keeps its indentation, its own spelling of the key and the
    // blanks around the equals sign. The blanks after the old value go.
    QVERIFY(ini.write_string("SETUP", "servername", "db1,5432"));
    // A new key goes directly after the last key of its section, ahead of the blank line and the
    // comment that lead to [Printer].
    QVERIFY(ini.write_string("setup", "timeout", "15"));
    // A section that does not exist yet is added at the end of the file, with a blank line before
    // it. Here it follows Preview=1, although that key is written later.
    QVERIFY(ini.write_integer("Weigher", "Port", 3));
    QVERIFY(ini.write_bool("printer", "Preview", true));
    const QByteArray after = "; workstation settings\r\n"
                             "[Setup]\r\n"
                             "  ServerName = db1,5432\r\n"
                             "Database=kestrova\r\n"
                             "timeout=15\r\n"
                             "\r\n"
                             "; printers follow\r\n"
                             "[Printer]\r\n"
                             "Label=zebra\r\n"
                             "Preview=1\r\n"
                             "\r\n"
                             "[Weigher]\r\n"
                             "Port=3\r\n";
    QCOMPARE(read_bytes(ini_path()), after);
    QCOMPARE(ini.read_string("Setup", "ServerName"), QStringLiteral("db1,5432"));
    QCOMPARE(ini.read_integer("weigher", "port", 0), 3);
    QCOMPARE(ini.read_bool("Printer", "Preview", false), true);
    // Nothing but the file is left in the folder (the temporary file was renamed).
    QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"kestrova.ini"});
}

void TestPlatformFiles::ini_write_keeps_lf_file_lf()
{
    write_bytes(ini_path(), "[a]\nk=1\n[b]\n");
    IniFile ini(ini_path());
    // Adds to an empty section that ends the file, so the new line has to go right after the
    // header and take the LF used elsewhere.
    QVERIFY(ini.write_string("b", "j", "2"));
    QVERIFY(ini.write_string("a", "k", "3"));
    QCOMPARE(read_bytes(ini_path()), QByteArray("[a]\nk=3\n[b]\nj=2\n"));
}

// Values that would change if written bare. Stored as k="q", the text would come back without its
// quotes, and leading blanks would be trimmed, so the writer must protect such values in a way the
// reader undoes.
void TestPlatformFiles::ini_write_round_trips_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("leading blanks") << "  lead";
    QTest::newRow("trailing tab") << "trail\t";
    QTest::newRow("own double quotes") << "\"q\"";
    QTest::newRow("own single quotes") << "'s'";
    QTest::newRow("semicolon and equals") << ";a=b;";
    QTest::newRow("backslashes") << "\\\\server\\share\\";
    QTest::newRow("Chinese") << "台北轉運中心";
}

void TestPlatformFiles::ini_write_round_trips()
{
    QFETCH(QString, value);
    IniFile writer(ini_path());
    QVERIFY(writer.write_string("a", "k", value));
    // A second key after the first shows that the stored value ends on its own line and does not
    // swallow or damage what follows.
    QVERIFY(writer.write_string("a", "next", "n"));
    const IniFile reader(ini_path());
    QCOMPARE(reader.read_string("a", "k", "<def>"), value);
    QCOMPARE(reader.read_string("a", "next"), QStringLiteral("n"));
}

// Texts that a line-based file cannot hold without changing meaning. The first value would read
// back as a new [Setup] section with its own ServerName, and the key ";k" would give the line
// ";k=v", which is a comment.
void TestPlatformFiles::ini_write_rejects_corrupting_text_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value") << "a" << "k" << "x\n[Setup]\nServerName=evil";
    QTest::newRow("carriage return in value") << "a" << "k" << "x\ry";
    QTest::newRow("line break in key") << "a" << "k\nj" << "v";
    QTest::newRow("line break in section") << "a\nb" << "k" << "v";
    QTest::newRow("equals in key") << "a" << "k=j" << "v";
    QTest::newRow("key read as comment") << "a" << ";k" << "v";
    QTest::newRow("key read as section") << "a" << "[k]" << "v";
    QTest::newRow("bracket in section") << "a]x" << "k" << "v";
    // Names are trimmed when read, so a key of a blank and a tab amounts to no key at all.
    QTest::newRow("empty key") << "a" << " \t" << "v";
    QTest::newRow("empty section") << "" << "k" << "v";
}

void TestPlatformFiles::ini_write_rejects_corrupting_text()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[a]\nk=1\n";
    write_bytes(ini_path(), before);
    IniFile ini(ini_path());
    QVERIFY(!ini.write_string(section, key, value));
    // Refusing is not enough: the file must be byte for byte what it was, with no partial write.
    QCOMPARE(read_bytes(ini_path()), before);
}

void TestPlatformFiles::ini_missing_file_is_created_as_utf8()
{
    IniFile ini(ini_path());
    QVERIFY(!ini.exists());
    QCOMPARE(ini.read_string("a", "k", "def"), QStringLiteral("def"));
    QCOMPARE(ini.sections(), QStringList());
    // Erasing from nothing succeeds and creates nothing.
    QVERIFY(ini.erase_key("a", "k"));
    QVERIFY(ini.erase_section("a"));
    QVERIFY(!QFile::exists(ini_path()));

    QVERIFY(ini.write_string("站點", "名稱", "台北"));
    QVERIFY(ini.exists());
    // With no existing file to follow, a new one gets LF line ends and UTF-8 without a byte order
    // mark, and no blank line before its first section.
    QCOMPARE(read_bytes(ini_path()), QByteArray("[站點]\n名稱=台北\n"));
    QCOMPARE(ini.read_string("站點", "名稱"), QStringLiteral("台北"));
}

void TestPlatformFiles::ini_big5_file_is_read_and_rewritten_as_utf8()
{
    const QString comment = QStringLiteral("; 磅秤設定");
    write_bytes(ini_path(), to_big5(comment) + "\r\n[Weigher]\r\nName=" + to_big5(QStringLiteral("一號秤")) + "\r\n");
    IniFile ini(ini_path());
    QCOMPARE(ini.read_string("weigher", "name"), QStringLiteral("一號秤"));
    QVERIFY(ini.write_string("Weigher", "Port", "2"));
    const QByteArray after = read_bytes(ini_path());
    QVERIFY(is_valid_utf8(after));
    // The comment and the Name line were not touched by the write, yet they are converted too.
    // Keeping their Big5 bytes beside new UTF-8 text would leave a file in two encodings. The CR
    // LF line ends stay.
    QCOMPARE(QString::fromUtf8(after), comment + "\r\n[Weigher]\r\nName=一號秤\r\nPort=2\r\n");
    QCOMPARE(IniFile(ini_path()).read_string("Weigher", "Name"), QStringLiteral("一號秤"));
}

void TestPlatformFiles::ini_erase()
{
    write_bytes(ini_path(), "[a]\nk=1\nK=2\nj=3\n[b]\nk=4\n[A]\nk=5\nx=6\n[c]\ny=7\n");
    IniFile ini(ini_path());
    // Removes k=1 and also K=2 in the first section. Since the first key wins, leaving K=2 would
    // make the erased key reappear with another value. The k under the later [A] stays, because
    // lookups never reach that section.
    QVERIFY(ini.erase_key("A", "k"));
    QVERIFY(!ini.value_exists("a", "k"));
    QCOMPARE(ini.read_string("a", "j"), QStringLiteral("3"));
    QCOMPARE(ini.read_string("b", "k"), QStringLiteral("4"));
    QCOMPARE(read_bytes(ini_path()), QByteArray("[a]\nj=3\n[b]\nk=4\n[A]\nk=5\nx=6\n[c]\ny=7\n"));
    // Erasing a key that is not there counts as success, since the wanted state already holds.
    QVERIFY(ini.erase_key("a", "missing"));

    // Every section of the name goes, so none of its keys can come back.
    QVERIFY(ini.erase_section("a"));
    QVERIFY(!ini.section_exists("a"));
    QVERIFY(!ini.value_exists("a", "x"));
    QCOMPARE(ini.sections(), (QStringList{"b", "c"}));
    QCOMPARE(read_bytes(ini_path()), QByteArray("[b]\nk=4\n[c]\ny=7\n"));
}

void TestPlatformFiles::ini_two_objects_see_each_others_writes()
{
    IniFile a(ini_path());
    IniFile b(ini_path());
    QCOMPARE(b.read_string("s", "k", "none"), QStringLiteral("none"));
    QVERIFY(a.write_string("s", "k", "1"));
    // b has already looked at the path and found no file, so it must check the disk again instead
    // of relying on that earlier result.
    QCOMPARE(b.read_string("s", "k"), QStringLiteral("1"));
    // Same size, written at once: only a change of file shows it.
    QVERIFY(a.write_string("s", "k", "2"));
    QCOMPARE(b.read_string("s", "k"), QStringLiteral("2"));
    // A write through a stale object must not drop the other's keys.
    QVERIFY(a.write_string("s", "from_a", "x"));
    // When b last read the file, from_a was not in it. b has to take in the current content before
    // changing it; writing out its old copy would lose that key.
    QVERIFY(b.write_string("s", "from_b", "y"));
    QCOMPARE(a.read_string("s", "from_b"), QStringLiteral("y"));
    QCOMPARE(IniFile(ini_path()).keys("s"), (QStringList{"k", "from_a", "from_b"}));
    // Changed by someone else in place.
    write_bytes(ini_path(), "[s]\nk=9\n");
    // write_bytes() truncates the same file instead of renaming a new one over it. The size falls
    // from 26 to 8 bytes, so the change shows in another way than above.
    QCOMPARE(a.read_string("s", "k"), QStringLiteral("9"));
    QVERIFY(!a.value_exists("s", "from_a"));
}

void TestPlatformFiles::ini_bad_input_never_crashes()
{
    QByteArray junk;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    for (int i = 0; i < 64 * 1024; ++i)
        junk += char(rng.bounded(256));
    // The explicit length is needed because a plain C string would end at the first NUL. The
    // literal has 11 bytes, and the twelfth is its own terminating NUL.
    junk += QByteArray("\0\0[a]\0\nk=v\n", 12);
    write_bytes(ini_path(), junk);
    IniFile ini(ini_path());
    (void)ini.sections();
    (void)ini.read_string("a", "k");
    // After input that is mostly not text, the file must still be usable: a new section can be
    // added and a fresh object finds it.
    QVERIFY(ini.write_string("clean", "k", "v"));
    QCOMPARE(IniFile(ini_path()).read_string("clean", "k"), QStringLiteral("v"));

    // A 1 MB value, and a 1 MB line with nothing to read in it.
    const QByteArray huge(1024 * 1024, 'x');
    write_bytes(ini_path(), "[a]\n" + huge + "\nk=" + huge + "\n");
    IniFile big(ini_path());
    QCOMPARE(big.read_string("a", "k").size(), huge.size());
    QVERIFY(big.write_string("a", "j", "1"));
    QCOMPARE(IniFile(ini_path()).read_string("a", "k").size(), huge.size());
}

void TestPlatformFiles::ini_unwritable_place()
{
    // Root may write anywhere, so block the folder with a plain file.
    const QString blocker = m_tmp.filePath("blocker");
    write_bytes(blocker, "x");
    // The path leads through a plain file as if it were a folder, which fails for every user, root
    // included.
    IniFile inside_file(blocker + "/kestrova.ini");
    QVERIFY(!inside_file.exists());
    QCOMPARE(inside_file.read_string("a", "k", "def"), QStringLiteral("def"));
    QVERIFY(!inside_file.write_string("a", "k", "v"));

    IniFile missing_folder(m_tmp.filePath("no/such/kestrova.ini"));
    // IniFile does not create missing folders. Making them is the job of app_path_for_write().
    QVERIFY(!missing_folder.write_string("a", "k", "v"));

    // A folder where the file should be.
    QVERIFY(QDir(m_tmp.path()).mkdir("folder.ini"));
    IniFile folder(m_tmp.filePath("folder.ini"));
    // A folder of that name does not count as an existing ini file; reads give the default and
    // writes fail.
    QVERIFY(!folder.exists());
    QCOMPARE(folder.read_string("a", "k", "def"), QStringLiteral("def"));
    QVERIFY(!folder.write_string("a", "k", "v"));
}

// The rows go with the tree built in resolve_nocase(). A result uses the spelling on disk for the
// parts that exist and the given spelling for the rest.
void TestPlatformFiles::resolve_nocase_data()
{
    QTest::addColumn<QString>("rel");
    QTest::addColumn<QString>("expected"); // below the base; "<invalid>" for an empty result

    QTest::newRow("as the program writes it") << "\\datas\\kestrova.db" << "Datas/kestrova.db";
    QTest::newRow("forward slashes, other case") << "/DATAS/KESTROVA.DB" << "Datas/kestrova.db";
    QTest::newRow("no leading separator") << "datas\\Kestrova.db" << "Datas/kestrova.db";
    QTest::newRow("doubled separators") << "\\\\datas\\\\/kestrova.db" << "Datas/kestrova.db";
    QTest::newRow("report") << "\\report_kestrova\\C_EARNING_CHEQUE_ZJK.frf"
                            << "Report_Kestrova/C_Earning_Cheque_ZJK.frf";
    QTest::newRow("missing file keeps its spelling") << "\\datas\\New.DB" << "Datas/New.DB";
    // Once NoSuch is not found, the parts below it cannot exist, so DATAS keeps its spelling
    // although the base has a Datas folder.
    QTest::newRow("after a missing folder nothing is looked up")
        << "\\NoSuch\\DATAS\\x.txt" << "NoSuch/DATAS/x.txt";
    QTest::newRow("exact spelling wins") << "\\dup\\abc.txt" << "dup/abc.txt";
    // No entry is spelled aBc.txt, and three match when case is ignored. In sorted order ABC.txt
    // comes before Abc.txt and abc.txt, so the result does not depend on the order in which the
    // disk lists them.
    QTest::newRow("else first in sorted order") << "\\dup\\aBc.txt" << "dup/ABC.txt";
    // "logs" matches exactly but is a plain file. More parts follow, so only a folder will do and
    // LOGS is taken.
    QTest::newRow("a folder is needed on the way") << "\\logs\\a.txt" << "LOGS/a.txt";
    QTest::newRow("last component may be a folder") << "\\report_kestrova" << "Report_Kestrova";
    QTest::newRow("Chinese names") << "\\報表\\月結.frf" << "報表/月結.frf";
    QTest::newRow("empty is the base") << "" << "";
    QTest::newRow("separator alone is the base") << "\\" << "";
    QTest::newRow("parent") << "\\..\\etc\\passwd" << "<invalid>";
    // Parent parts are refused wherever they stand; they are not worked out against the parts
    // before them.
    QTest::newRow("parent further down") << "\\datas\\..\\..\\x" << "<invalid>";
    QTest::newRow("current") << "\\.\\datas" << "<invalid>";
    QTest::newRow("parent with forward slashes") << "datas/../x" << "<invalid>";
    QTest::newRow("NUL character") << QString("\\datas\\a") + QChar(0) + "b" << "<invalid>";
}

// The tree has names that differ only in case, such as logs as a file beside LOGS as a folder, so
// this test needs a case-sensitive file system.
void TestPlatformFiles::resolve_nocase()
{
    QFETCH(QString, rel);
    QFETCH(QString, expected);
    const QString base = m_tmp.path();
    make_file(base + "/Datas/kestrova.db");
    make_file(base + "/Report_Kestrova/C_Earning_Cheque_ZJK.frf");
    make_file(base + "/dup/Abc.txt");
    make_file(base + "/dup/abc.txt");
    make_file(base + "/dup/ABC.txt");
    make_file(base + "/logs");
    make_file(base + "/LOGS/a.txt");
    make_file(base + "/報表/月結.frf");

    const QString got = resolve_path_nocase(base, rel);
    if (expected == QLatin1String("<invalid>"))
        QCOMPARE(got, QString());
    else
        QCOMPARE(got, expected.isEmpty() ? base : base + "/" + expected);
}

void TestPlatformFiles::app_dir_is_start_directory()
{
    QCOMPARE(app_dir(), m_start_dir);
    // Moving the current directory later does not move the application folder.
    QVERIFY(QDir::setCurrent(m_tmp.path()));
    // Kept in a variable so that the current directory is moved back before the comparison. A
    // failing QCOMPARE leaves the function, and the later tests would then run from the temporary
    // folder.
    const QString seen = app_dir();
    QVERIFY(QDir::setCurrent(m_start_dir));
    QCOMPARE(seen, m_start_dir);

    set_app_dir(m_tmp.path());
    make_file(m_tmp.path() + "/Datas/kestrova.db");
    QCOMPARE(app_dir(), m_tmp.path());
    QCOMPARE(app_path("\\DATAS\\KESTROVA.DB"), m_tmp.path() + "/Datas/kestrova.db");
    QCOMPARE(app_path("\\..\\x"), QString());
    // The application folder outlives this test and init() does not reset it, so each test that
    // sets it has to put it back.
    set_app_dir(m_start_dir);
}

// app_path() only works out a name. For a path whose folders do not exist it returns the full path
// as given and leaves the disk alone.
void TestPlatformFiles::app_path_creates_nothing()
{
    set_app_dir(m_tmp.path());
    QCOMPARE(app_path("\\new\\dir\\file.txt"), m_tmp.path() + "/new/dir/file.txt");
    QVERIFY(!QFileInfo::exists(m_tmp.path() + "/new"));
    set_app_dir(m_start_dir);
}

void TestPlatformFiles::app_path_for_write_creates_folders()
{
    const QString base = m_tmp.path();
    set_app_dir(base);
    make_file(base + "/Datas/kestrova.db");
    make_file(base + "/Kestrova.INI");
    make_file(base + "/blocker");

    // Missing folders are created with the given spelling, existing ones reused.
    QCOMPARE(app_path_for_write("\\DATAS\\Cache\\Station.db"), base + "/Datas/Cache/Station.db");
    QVERIFY(QFileInfo(base + "/Datas/Cache").isDir());
    QVERIFY(!QFileInfo::exists(base + "/Datas/Cache/Station.db"));
    QVERIFY(!QFileInfo::exists(base + "/DATAS"));

    QCOMPARE(app_path_for_write("\\templet\\out\\a.xlsx"), base + "/templet/out/a.xlsx");
    QVERIFY(QFileInfo(base + "/templet/out").isDir());

    // Writing an existing file reuses its spelling on disk.
    QCOMPARE(app_path_for_write("\\kestrova.ini"), base + "/Kestrova.INI");

    // A folder that cannot be made, and paths that must not be used.
    QCOMPARE(app_path_for_write("\\blocker\\x.txt"), QString());
    // The whole path is checked before the first folder is made, so a refused path leaves no
    // "made" folder behind.
    QCOMPARE(app_path_for_write("\\made\\..\\..\\x.txt"), QString());
    QVERIFY(!QFileInfo::exists(base + "/made"));
    // A separator alone names the base folder. That is a valid result for resolve_path_nocase(),
    // but there is no file name to write to, so the result here is empty.
    QCOMPARE(app_path_for_write("\\"), QString());
    set_app_dir(m_start_dir);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platform_files.moc"

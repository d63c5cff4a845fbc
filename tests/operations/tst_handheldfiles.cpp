// The handheld-terminal files (生成盤點機下載資料): each line's bytes
// compared with expected Big5 bytes, the files the dialog writes from the
// station and courier caches, and a folder that takes no file.

#include "apppath.h"
#include "localcache.h"
#include "recordset.h"
#include "s_download_txtdlg.h"
#include "scriptedseam.h"
#include "testrows.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Big5 of the names used below.
const QByteArray taipei = hex("bb4fa55fa4a4a473afb8");  // 臺北中山站
// Three characters of two bytes each, so 6 bytes. The line break rows cut between the first and
// second character with left(2) and mid(2).
const QByteArray courier = hex("a4fda57eb0c8");         // 王外務
const QByteArray kaohsiung = hex("b0aab6af");           // 高雄

// The marker text stands for a file that can't be opened, so a comparison tells a missing file
// from an empty one.
QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// Checks the line layout first on its own, then through the dialog. The dialog tests write local
// caches into a temporary application folder, press the button or call the write method, and
// compare the bytes found on disk with the messages the seam recorded. dir_ is shared by all of
// them and is new for each data row, so no file carries over from one row to the next.
class tst_handheldfiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, and again for each data row. The application
    // folder has to point at the temporary one before a test asks for a cache path or opens the
    // dialog.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        set_app_dir(dir_->path());
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("datas")));
    }

    void cleanup()
    {
        // folder_takes_no_file takes the write permission away, and a failed check leaves that
        // function early. Giving it back here lets the temporary folder delete its contents in
        // either case.
        if (dir_)
            QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        dir_.reset();
    }

    // One line: code, ",", name, each cut on bytes and padded with blanks.
    void code_line_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // w1 and w2 count Big5 bytes, not characters: 高雄 fills 4 of a width of 8.
        QTest::addColumn<int>("w1");
        QTest::addColumn<int>("w2");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("padded") << "TPE" << "高雄" << 8 << 8 << QByteArray("TPE     ,") + kaohsiung + "    ";
        QTest::newRow("code of 10 cut to 8") << "ABCDEFGHIJ" << "" << 8 << 8 << QByteArray("ABCDEFGH,        ");
        QTest::newRow("code of 10 kept in 14") << "ABCDEFGHIJ" << "" << 14 << 1 << QByteArray("ABCDEFGHIJ    , ");
        QTest::newRow("3 characters padded with 4 blanks") << "S01" << "王外務" << 14 << 10
                                                           << QByteArray("S01           ,") + courier + "    ";
        QTest::newRow("exact width") << "K" << "臺北中山" << 1 << 8 << QByteArray("K,") + taipei.left(8);
        // 臺北中山站 takes 10 bytes: in 9 the last character does not fit
        // whole and a blank takes its first byte's place.
        QTest::newRow("cut inside a character") << "K" << "臺北中山站" << 1 << 9
                                                << QByteArray("K,") + taipei.left(8) + " ";
        // A takes one byte and three characters take six, which makes 7. The fourth character
        // would need bytes 8 and 9, so byte 8 becomes a blank.
        QTest::newRow("cut after one byte") << "K" << "A臺北中山" << 1 << 8 << QByteArray("K,A") + taipei.left(6) + " ";
        // 許, 功 and 蓋 end in the byte of "\": never taken for ASCII.
        QTest::newRow("trail byte backslash") << "K" << "許功蓋" << 1 << 5 << QByteArray("K,") + hex("b35ca55c") + " ";
        // Blanks are trimmed before the padding is worked out: the name shrinks to 4 bytes and
        // gets one blank to reach 5.
        QTest::newRow("blanks trimmed") << "  TPE " << " 高雄 " << 4 << 5 << QByteArray("TPE ,") + kaohsiung + " ";
        // The character is two UTF-16 units in a QString but must give a single question mark. The
        // literal is split before AB because the compiler would otherwise read those letters as
        // more digits of the hex escape.
        QTest::newRow("outside Big5") << "K" << QString::fromUtf8("\xF0\x9F\x98\x80" "AB") << 1 << 4
                                      << QByteArray("K,?AB ");
        QTest::newRow("empty row") << "" << "" << 2 << 3 << QByteArray("  ,   ");
        // A line break inside a name or a code is a blank: one line per record.
        QTest::newRow("line break in a name") << "S01" << "王\n外務" << 4 << 8
                                              << QByteArray("S01 ,") + courier.left(2) + " " + courier.mid(2) + " ";
        QTest::newRow("CR LF in a name is one blank")
            << "S01" << "王\r\n外務" << 4 << 8 << QByteArray("S01 ,") + courier.left(2) + " " + courier.mid(2) + " ";
        QTest::newRow("tab in a code") << "S\t01" << "" << 4 << 1 << QByteArray("S 01, ");
        // Breaks at the end are trimmed like blanks: the code keeps 3 bytes plus one blank of
        // padding, and the name fills its 6 bytes exactly.
        QTest::newRow("line break at the end") << "S01\r\n" << "王外務\n" << 4 << 6
                                               << QByteArray("S01 ,") + courier;
    }

    void code_line()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, w1);
        QFETCH(int, w2);
        QFETCH(QByteArray, expected);
        const QByteArray line = Ts_download_txtdialog::code_line(code, name, w1, w2);
        // Compared as spaced hex so that a failure shows the Big5 bytes in readable form.
        QCOMPARE(line.toHex(' '), expected.toHex(' '));
        // The width rule is checked apart from the expected bytes, so a wrongly typed row in the
        // table shows up too.
        QCOMPARE(line.size(), w1 + 1 + w2);
    }

    // 生成 by terminal and boxes: which files are written, byte for byte,
    // and the count messages in order.
    void generate_data()
    {
        QTest::addColumn<bool>("pt850");
        QTest::addColumn<bool>("couriers");
        QTest::addColumn<bool>("stations");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("DT900, both") << false << true << true << QStringList{"sector.txt"}
                                     << QStringList{"共導出站點資料2條!!!"};
        // For the DT900 the courier box alone already gives sector.txt, and despite its name that
        // file holds the stations, as the message says. Ticking both boxes gives the same single
        // file.
        QTest::newRow("DT900, couriers only") << false << true << false << QStringList{"sector.txt"}
                                              << QStringList{"共導出站點資料2條!!!"};
        QTest::newRow("DT900, none") << false << false << false << QStringList{} << QStringList{};
        // The messages are compared as a list, so the courier file has to be reported before the
        // station file.
        QTest::newRow("PT850, both") << true << true << true << QStringList{"ry.txt", "zd.txt"}
                                     << QStringList{"共導出外務員資料2條!!!", "共導出站點資料2條!!!"};
        QTest::newRow("PT850, stations only") << true << false << true << QStringList{"zd.txt"}
                                              << QStringList{"共導出站點資料2條!!!"};
    }

    void generate()
    {
        QFETCH(bool, pt850);
        QFETCH(bool, couriers);
        QFETCH(bool, stations);
        QFETCH(QStringList, files);
        QFETCH(QStringList, messages);
        write_caches(true, true);
        ScriptedSeam seam;
        Ts_download_txtdialog d;
        // The starting state is part of the test: DT900 chosen and both boxes ticked. Other tests
        // here rely on the ticked boxes and only choose the terminal.
        QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("RadioButton_dt900"))->isChecked());
        QVERIFY(d.CheckBox_sector->isChecked());
        QVERIFY(d.CheckBox_stat->isChecked());
        (pt850 ? d.RadioButton_pt850 : d.RadioButton_dt900)->setChecked(true);
        d.CheckBox_sector->setChecked(couriers);
        d.CheckBox_stat->setChecked(stations);
        d.findChild<QPushButton*>(QStringLiteral("BitBtn_ok"))->click();
        QCOMPARE(seam.texts(), messages);
        for (const ShownMessage& m : seam.messages())
            QCOMPARE(m.title, QStringLiteral("提示"));
        // The names are tried in a fixed order that matches the files column, because the two
        // lists are compared in order.
        QStringList written;
        for (const char* name : {"sector.txt", "ry.txt", "zd.txt"})
            if (QFile::exists(dir_->filePath(QString::fromLatin1(name))))
                written << QString::fromLatin1(name);
        QCOMPARE(written, files);
        // The station code of 10 characters: cut to 8 for the DT900, whole
        // for the PT850.
        if (files.contains(QStringLiteral("sector.txt")))
            QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("sector.txt"))).toHex(' '),
                     (QByteArray("TPE     ,") + taipei.left(8) + "\r\n" + "KHH12345,"
                      + kaohsiung + "    \r\n").toHex(' '));
        // Widths 14 and 20: 臺北中山站 takes 10 bytes and 10 blanks, 高雄 takes 4 and 16. The second
        // station is cached with a leading blank, which must not reach the file.
        if (files.contains(QStringLiteral("zd.txt")))
            QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("zd.txt"))).toHex(' '),
                     (QByteArray("TPE           ,") + taipei + "          \r\n" + "KHH1234567    ,"
                      + kaohsiung + QByteArray(16, ' ') + "\r\n").toHex(' '));
        // Widths 14 and 10. The lower-case code s02 is written as it stands.
        if (files.contains(QStringLiteral("ry.txt")))
            QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("ry.txt"))).toHex(' '),
                     (QByteArray("S01           ,") + courier + "    \r\n" + "s02           ,LI        \r\n")
                         .toHex(' '));
    }

    // Names with line breaks in the caches: each file holds one line per
    // record, every line as wide as its layout.
    void one_line_per_record_data()
    {
        QTest::addColumn<bool>("pt850");
        QTest::addColumn<QString>("file");
        // The width leaves out the CR LF: 8 + 1 + 8 is 17 for sector.txt, 25 for ry.txt and 35 for
        // zd.txt.
        QTest::addColumn<int>("width");
        QTest::newRow("sector.txt") << false << "sector.txt" << 8 + 1 + 8;
        QTest::newRow("ry.txt") << true << "ry.txt" << 14 + 1 + 10;
        QTest::newRow("zd.txt") << true << "zd.txt" << 14 + 1 + 20;
    }

    void one_line_per_record()
    {
        QFETCH(bool, pt850);
        QFETCH(QString, file);
        QFETCH(int, width);
        const QList<FieldDef> fields = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 30)};
        QString error;
        // Both caches get the same three rows, so the checks below fit whichever file the row
        // names.
        for (const char* cache : {"stat", "sector"})
            QVERIFY2(write_cache_file(cache_file_path(QString::fromLatin1(cache)),
                                      rows_of(fields, {{"A1", "臺北\n中山站"}, {"B\n2", "高雄\r\n站"}, {"C3", "LI"}}),
                                      &error),
                     qPrintable(error));
        ScriptedSeam seam;
        Ts_download_txtdialog d;
        (pt850 ? d.RadioButton_pt850 : d.RadioButton_dt900)->setChecked(true);
        d.BitBtn_ok->click();
        const QByteArray bytes = read_bytes(dir_->filePath(file));
        // Splitting on LF leaves the CR at the end of each piece. A break that slipped through
        // from a name would add a piece and spoil the count of three.
        QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());  // after the last CR LF
        QCOMPARE(lines.size(), 3);
        for (const QByteArray& line : lines) {
            QVERIFY(line.endsWith('\r'));
            QCOMPARE(line.size(), width + 1);
            // The first CR must be the closing one, which rules out a stray CR inside the fields.
            QVERIFY2(line.indexOf('\r') == width, line.toHex(' ').constData());
        }
        QVERIFY(lines.at(1).startsWith("B 2"));
    }

    // An existing file is replaced whole (found without regard to case);
    // a missing cache skips its file without a message.
    void replaces_and_skips()
    {
        write_caches(false, true);
        // The 200 old bytes are more than the new content needs, so any remainder of the old file
        // would show in the size.
        QVERIFY(write_bytes(dir_->filePath(QStringLiteral("ZD.TXT")), QByteArray(200, 'x')));
        ScriptedSeam seam;
        Ts_download_txtdialog d;
        d.RadioButton_pt850->setChecked(true);
        d.BitBtn_ok->click();
        QCOMPARE(seam.texts(), QStringList{"共導出站點資料2條!!!"});
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("ry.txt"))));
        // On a file system that tells case apart, this shows that the output went into the
        // existing ZD.TXT and not into a second file beside it.
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("zd.txt"))));
        // Two records of 14 + 1 + 20 bytes plus CR LF make 74 bytes.
        QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("ZD.TXT"))).size(), 2 * (14 + 1 + 20 + 2));
    }

    // A folder that takes no file: a clear message naming the file, no
    // count message, and an existing file left as it was.
    void folder_takes_no_file_data()
    {
        QTest::addColumn<bool>("proc");
        QTest::newRow("read-only application folder") << false;
        QTest::newRow("folder of the kernel") << true;
    }

    // Calls the write method directly because it takes the folder as an argument, which lets one
    // row aim at /proc.
    void folder_takes_no_file()
    {
        QFETCH(bool, proc);
        write_caches(true, true);
        QString folder = QStringLiteral("/proc");
        if (!proc) {
            // Permission bits don't stop root, so this row would prove nothing there. The /proc
            // row still runs, since /proc takes no new file even from root.
            if (geteuid() == 0)
                QSKIP("root writes into a read-only folder");
            // Written before the folder is locked, as no file can be created in it afterwards. The
            // file itself stays writable, so the check for "old" at the end also fails if the
            // method overwrites it in place.
            QVERIFY(write_bytes(dir_->filePath(QStringLiteral("sector.txt")), "old"));
            QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            folder = dir_->path();
        }
        ScriptedSeam seam;
        Ts_download_txtdialog d;
        RecordSet stations;
        QVERIFY(open_local_cache(&stations, QStringLiteral("stat")));
        QVERIFY(!d.write_code_file(&stations, 8, 8, QStringLiteral(","), QStringLiteral("sector.txt"), folder,
                                   QStringLiteral("站點資料")));
        // Exactly one message: the error must not be followed by a count.
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QVERIFY2(seam.texts().first().contains(QStringLiteral("sector.txt")), qPrintable(seam.texts().first()));
        if (!proc)
            QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("sector.txt"))), QByteArray("old"));
    }

private:
    // The station cache (a code of 10 characters among them) and the
    // courier cache (a lower-case code and a Latin name), in list order.
    void write_caches(bool couriers, bool stations)
    {
        // Code and name repeat stano and station, except that the second station's name has a
        // leading blank only in the station field.
        const QList<FieldDef> fields = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30),
                                        field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 30)};
        QString error;
        // A cache that isn't asked for is simply not written. The folder is new, so the dialog
        // then finds it missing, which replaces_and_skips relies on.
        if (stations)
            QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                      rows_of(fields, {{"TPE", "臺北中山站", "TPE", "臺北中山站"},
                                                       {"KHH1234567", "高雄", "KHH1234567", " 高雄"}}),
                                      &error),
                     qPrintable(error));
        if (couriers)
            QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("sector")),
                                      rows_of(fields, {{"S01", "王外務", "S01", "王外務"}, {"s02", "LI", "s02", "LI"}}),
                                      &error),
                     qPrintable(error));
    }

    // Owns the temporary folder: resetting it deletes the folder with everything the test wrote.
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(tst_handheldfiles)
#include "tst_handheldfiles.moc"

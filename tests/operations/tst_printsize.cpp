// The paper settings of list reports: printer.ini in a real application
// folder, the paper dialog driven by its objectNames, and the list paper
// values that the shipping-list print takes.

#include "apppath.h"
#include "inifile.h"
#include "listpaper.h"
#include "reportpage.h"
#include "s_printsize_dlg.h"
#include "scriptedseam.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs the paper reader and the paper dialog against printer.ini files written for each test, then
// compares the file's bytes, the widgets and the value held in list_paper(). Every test starts in
// init(), which gives it an empty application folder and puts a marker value into list_paper(),
// state that would otherwise carry over from the test before. The dialog tests write station_ini
// or a row's own file first, open the dialog, send real mouse clicks and read the result back
// through the helpers below. The file has to be written before the dialog opens, because the
// expected list, mark and selection come from it.
Q_DECLARE_METATYPE(ListPaper)

namespace {

// Four papers (one listed with blanks, one without width); three reports
// name theirs, one in another case than its section.
const QByteArray station_ini = "; papers of the station\n"
                               "[SIZE]\n"
                               "SIZE=A4, 連續紙 ,半張,零寬,\n"
                               "CURRSIZE=連續紙\n"
                               "清單打印=半張\n"
                               "電子稱收件=a4\n"
                               "[A4]\n"
                               "PGSIZE=9\n"
                               "PGWIDTH=2100\n"
                               "PGHEIGHT=2970\n"
                               "PGBIN=15\n"
                               "[連續紙]\n"
                               "PGSIZE= 256\n"
                               "PGWIDTH=2410 \n"
                               "PGHEIGHT=2794\n"
                               "PGBIN=7\n"
                               "[半張]\n"
                               "PGSIZE=256\n"
                               "PGWIDTH=2159\n"
                               "PGHEIGHT=1396\n"
                               "PGBIN=65535\n"
                               "[零寬]\n"
                               "PGSIZE=256\n"
                               "PGWIDTH=0\n"
                               "PGHEIGHT=1000\n"
                               "PGBIN=1\n";

// The members follow the order PGSIZE, PGWIDTH, PGHEIGHT, PGBIN, and these three constants repeat
// the sections of station_ini. A change to a number there has to be made here too.
const ListPaper a4{9, 2100, 2970, 15};
const ListPaper continuous{256, 2410, 2794, 7};
const ListPaper half{256, 2159, 1396, 65535};
// Has the same width and height as a4 but 256 and 65535 in place of 9 and 15, so a fallback cannot
// be mistaken for a successful read of [A4].
const ListPaper defaults{256, 2100, 2970, 65535};
// What the program held before a test acts, so that a change shows.
const ListPaper before{1, 2, 3, 4};

// Opens without the Text flag, so line ends reach the disk exactly as given and later byte
// comparisons hold on every platform. A short write counts as failure.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same as an empty file. Tests about a
// missing printer.ini therefore ask QFile::exists instead.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the row texts from top to bottom, including the mark behind the current paper. The
// dialog must have a child named ListBox.
QStringList items(const QWidget* d)
{
    const auto* list = d->findChild<QListWidget*>("ListBox");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Asks for the selected items and not the current row, because a Qt list can have a current item
// that is not selected. The result -1 matches the "selected" column of the data tables.
int selected_row(const QWidget* d)
{
    const auto* list = d->findChild<QListWidget*>("ListBox");
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.first());
}

// Width and height as the dialog shows them.
QStringList size_shown(const QWidget* d)
{
    return {d->findChild<QLabel*>("Label_width")->text(), d->findChild<QLabel*>("Label_height")->text()};
}

// The row must exist and be in view, since nothing scrolls to it. visualItemRect() answers in
// viewport coordinates, so the click has to go to the viewport and not to the list itself.
void click_paper(QWidget* d, int row)
{
    auto* list = d->findChild<QListWidget*>("ListBox");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void click(QWidget* d, const char* button)
{
    QTest::mouseClick(d->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, and init() runs again before each row of that table.
class tst_printsize : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    // Follows dir_, so it is valid only once init() has run, and names a different file in each
    // test.
    QString ini_path() const { return dir_->filePath("printer.ini"); }

    // The dialog as the list windows open it, shown so it can be clicked.
    std::unique_ptr<Ts_printsize_dialog> open_dialog(const QString& key)
    {
        // The dialog is created without a parent, so the unique_ptr is its sole owner and no
        // parent deletes it a second time.
        std::unique_ptr<Ts_printsize_dialog> d(Ts_printsize_dialog::create_for_report(nullptr, key));
        d->show();
        // QVERIFY leaves a function without a return value and cannot be used here. The null
        // pointer passes the failure on, and callers check it with QVERIFY(d).
        if (!QTest::qWaitForWindowExposed(d.get()))
            return nullptr;
        return d;
    }

private slots:
    void init()
    {
        // The new folder is created before the assignment destroys the old one, which removes the
        // previous test's files.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        set_app_dir(dir_->path());
        // set_default() leaves papers such as a4 in here, so without this reset a later check
        // against "before" would depend on the order of the tests.
        list_paper() = before;
    }

    // ---------------------------------------------------- the list paper values

    void read_list_paper_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no printer.ini
        QTest::addColumn<ListPaper>("paper");

        // Chooses P1 and leaves its section open, so that a row only appends the keys it wants to
        // test.
        const QByteArray p1 = "[SIZE]\nCURRSIZE=P1\n[P1]\n";
        QTest::newRow("no printer.ini: A4-sized custom paper") << QByteArray() << defaults;
        // P1 is complete here, yet 2100 x 2970 is expected: being listed in SIZE does not make a
        // paper the current one.
        QTest::newRow("no CURRSIZE") << QByteArray("[SIZE]\nSIZE=P1\n[P1]\nPGSIZE=9\nPGWIDTH=2410\nPGHEIGHT=1397\nPGBIN=7\n")
                                     << defaults;
        QTest::newRow("blank CURRSIZE") << QByteArray("[SIZE]\nCURRSIZE= \n") << defaults;
        QTest::newRow("paper section missing") << QByteArray("[SIZE]\nCURRSIZE=P2\n[P1]\nPGWIDTH=2410\n") << defaults;
        // One missing key discards the whole paper. The height 1397 is not combined with a default
        // width; the result is 256, 2100, 2970, 65535.
        QTest::newRow("paper without PGWIDTH") << p1 + "PGSIZE=9\nPGHEIGHT=1397\nPGBIN=7\n" << defaults;
        QTest::newRow("paper without PGBIN") << p1 + "PGSIZE=9\nPGWIDTH=2410\nPGHEIGHT=1397\n" << defaults;
        QTest::newRow("value that is no number") << p1 + "PGSIZE=9\nPGWIDTH=2410\nPGHEIGHT=13.5\nPGBIN=7\n" << defaults;
        QTest::newRow("width zero") << p1 + "PGSIZE=9\nPGWIDTH=0\nPGHEIGHT=1397\nPGBIN=7\n" << defaults;
        QTest::newRow("width below zero") << p1 + "PGSIZE=9\nPGWIDTH=-2410\nPGHEIGHT=1397\nPGBIN=7\n" << defaults;
        // Only the width decides whether a paper is usable. Width 0 in the row above falls back to
        // the defaults, while height 0 comes through as 9, 10, 0, 7.
        QTest::newRow("height zero is kept") << p1 + "PGSIZE=9\nPGWIDTH=10\nPGHEIGHT=0\nPGBIN=7\n"
                                             << ListPaper{9, 10, 0, 7};
        // Section and key names match in lower case too, and blanks or tabs around values are
        // dropped: "\t2794" is read as 2794.
        QTest::newRow("names in any case, values with blanks")
            << QByteArray("[size]\ncurrsize= 連續紙 \n[連續紙]\npgsize= 256\nPGWIDTH=2410 \nPGHEIGHT=\t2794\nPGBIN=7\n")
            << continuous;
        QTest::newRow("the station's file") << station_ini << continuous;
    }

    void read_list_paper()
    {
        QFETCH(QByteArray, ini);
        QFETCH(ListPaper, paper);
        if (!ini.isEmpty())
            QVERIFY(write_file(ini_path(), ini));
        // The leading :: is needed because this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(::read_list_paper(), paper);
        // Reading does not replace what the program holds.
        QCOMPARE(list_paper(), before);
    }

    // ------------------------------------------------------------ the dialog

    void dialog_frame()
    {
        QVERIFY(write_file(ini_path(), station_ini));
        auto d = open_dialog("清單打印");
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("紙張設置"));
        QCOMPARE(d->objectName(), QStringLiteral("s_printsize_dialog"));
        QCOMPARE(d->report_key(), QStringLiteral("清單打印"));
        QCOMPARE(d->findChild<QGroupBox*>("GroupBox_papers")->title(), QStringLiteral("當前可選紙張"));
        QCOMPARE(d->findChild<QGroupBox*>("GroupBox_unit")->title(), QStringLiteral("單位:0.1mm"));
        for (const char* shown : {"BitBtn_default", "BitBtn_close"})
            QVERIFY2(d->findChild<QPushButton*>(shown)->isVisible(), shown);
        // isHidden() is true only for a widget that is itself hidden, so this check does not pass
        // merely because a parent is invisible.
        for (const char* hidden : {"BitBtn_add", "BitBtn_delete"})
            QVERIFY2(d->findChild<QPushButton*>(hidden)->isHidden(), hidden);
        // Closing must not delete the dialog: d still owns it and is read on the next line.
        click(d.get(), "BitBtn_close");
        QVERIFY(!d->isVisible());
        QCOMPARE(read_file(ini_path()), station_ini);
    }

    void dialog_lists_the_papers_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no printer.ini
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("papers");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("size");

        // Two empty labels, the expected width and height whenever no row is selected.
        const QStringList none{"", ""};
        QTest::newRow("no printer.ini lists nothing") << QByteArray() << "清單打印" << QStringList() << -1 << none;
        // The SIZE entry "A4, 連續紙 ,半張,零寬," gives four rows: blanks are trimmed and the empty part
        // after the last comma adds none. The report names 半張, which is row 2.
        QTest::newRow("the report's paper is marked and selected")
            << station_ini << "清單打印" << QStringList{"A4", "連續紙", "半張(當前紙張)", "零寬"} << 2
            << QStringList{"2159", "1396"};
        // The file says a4 but the row reads A4, so the shown name comes from the SIZE list and
        // not from the report's entry.
        QTest::newRow("the report names it in another case")
            << station_ini << "電子稱收件" << QStringList{"A4(當前紙張)", "連續紙", "半張", "零寬"} << 0
            << QStringList{"2100", "2970"};
        QTest::newRow("the report key in another case")
            << station_ini << "currsize" << QStringList{"A4", "連續紙(當前紙張)", "半張", "零寬"} << 1
            << QStringList{"2410", "2794"};
        QTest::newRow("a report without a paper")
            << station_ini << "派件清單" << QStringList{"A4", "連續紙", "半張", "零寬"} << -1 << none;
        // The report names a readable A4, but without a SIZE entry there is no row to mark.
        QTest::newRow("no list of papers")
            << QByteArray("[SIZE]\n清單打印=A4\n[A4]\nPGSIZE=9\nPGWIDTH=2100\nPGHEIGHT=2970\nPGBIN=15\n") << "清單打印"
            << QStringList() << -1 << none;
        // B5 has no PGBIN, so the list stops after A4. 半張 is complete but comes later and is never
        // reached, which also leaves the report's own paper unmarked.
        QTest::newRow("a paper that cannot be read ends the list")
            << QByteArray("[SIZE]\nSIZE=A4,B5,半張\n清單打印=半張\n"
                          "[A4]\nPGSIZE=9\nPGWIDTH=2100\nPGHEIGHT=2970\nPGBIN=15\n"
                          "[B5]\nPGSIZE=13\nPGWIDTH=1820\nPGHEIGHT=2570\n"
                          "[半張]\nPGSIZE=256\nPGWIDTH=2159\nPGHEIGHT=1396\nPGBIN=65535\n")
            << "清單打印" << QStringList{"A4"} << -1 << none;
        QTest::newRow("a paper without its section ends the list")
            << QByteArray("[SIZE]\nSIZE=A4,A3\n清單打印=A4\n[A4]\nPGSIZE=9\nPGWIDTH=2100\nPGHEIGHT=2970\nPGBIN=15\n")
            << "清單打印" << QStringList{"A4(當前紙張)"} << 0 << QStringList{"2100", "2970"};
    }

    void dialog_lists_the_papers()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QFETCH(QStringList, papers);
        QFETCH(int, selected);
        QFETCH(QStringList, size);
        if (!ini.isEmpty())
            QVERIFY(write_file(ini_path(), ini));
        // Created before the dialog, so that messages raised while the dialog is being built are
        // recorded too.
        ScriptedSeam seam;
        auto d = open_dialog(key);
        QVERIFY(d);
        QCOMPARE(items(d.get()), papers);
        QCOMPARE(selected_row(d.get()), selected);
        QCOMPARE(size_shown(d.get()), size);
        QCOMPARE(seam.texts(), QStringList());
        // Building the dialog writes nothing.
        QCOMPARE(QFile::exists(ini_path()), !ini.isEmpty());
        QCOMPARE(list_paper(), before);
    }

    void clicking_a_paper_shows_its_size()
    {
        QVERIFY(write_file(ini_path(), station_ini));
        auto d = open_dialog("清單打印");
        QVERIFY(d);
        const QList<QStringList> sizes{{"2100", "2970"}, {"2410", "2794"}, {"2159", "1396"}, {"0", "1000"}};
        // The report's paper, row 2, is selected at the start. This order makes every click change
        // the selection, 2 to 1, 0, 3 and back to 2, so a click without effect is noticed. The
        // sizes are indexed by row, not by click.
        for (int row : {1, 0, 3, 2}) {
            click_paper(d.get(), row);
            QCOMPARE(selected_row(d.get()), row);
            QCOMPARE(size_shown(d.get()), sizes.at(row));
        }
        // Looking at papers chooses none.
        QCOMPARE(read_file(ini_path()), station_ini);
        QCOMPARE(list_paper(), before);
    }

    // 設置默認值 makes the clicked paper the report's: printer.ini names it,
    // the list paper values take it (whichever report the dialog is for) and
    // the list shows the new mark.
    void set_default_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");  // clicked; -1: none
        QTest::addColumn<QString>("written");  // [SIZE] <key> afterwards
        QTest::addColumn<QStringList>("papers");
        QTest::addColumn<ListPaper>("paper");

        QTest::newRow("list printing takes A4")
            << "清單打印" << 0 << "A4" << QStringList{"A4(當前紙張)", "連續紙", "半張", "零寬"} << a4;
        // The key is not 清單打印, yet list_paper() is expected to become half.
        QTest::newRow("scale receiving also changes the list paper values")
            << "電子稱收件" << 2 << "半張" << QStringList{"A4", "連續紙", "半張(當前紙張)", "零寬"} << half;
        QTest::newRow("a report without a paper gets its entry")
            << "派件清單" << 1 << "連續紙" << QStringList{"A4", "連續紙(當前紙張)", "半張", "零寬"} << continuous;
        // The file and the mark take 零寬 as chosen, but its width of 0 is unusable, so list_paper()
        // receives the defaults.
        QTest::newRow("a paper without width: the list print keeps to A4")
            << "清單打印" << 3 << "零寬" << QStringList{"A4", "連續紙", "半張", "零寬(當前紙張)"} << defaults;
    }

    void set_default()
    {
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, written);
        QFETCH(QStringList, papers);
        QFETCH(ListPaper, paper);
        QVERIFY(write_file(ini_path(), station_ini));
        // Made before the click and used again after it, so the later checks need its reads to
        // reflect what the dialog has written since.
        const IniFile ini(ini_path());
        QStringList others{"CURRSIZE", "清單打印", "電子稱收件", "派件清單"};
        // The clicked report's own entry is meant to change, so it is left out of the comparison.
        // 派件清單 has no entry in station_ini; when it is among the others, it must still read the
        // same afterwards.
        others.removeAll(key);
        QStringList others_before;
        for (const QString& k : others)
            others_before << ini.read_string("SIZE", k);

        ScriptedSeam seam;
        auto d = open_dialog(key);
        QVERIFY(d);
        click_paper(d.get(), row);
        click(d.get(), "BitBtn_default");

        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(ini.read_string("SIZE", key), written);
        QCOMPARE(items(d.get()), papers);
        QCOMPARE(selected_row(d.get()), row);
        QCOMPARE(list_paper(), paper);
        // Only the report's entry changed: the other reports, the shipping
        // list's own paper and the paper sections stay.
        QStringList others_after;
        for (const QString& k : others)
            others_after << ini.read_string("SIZE", k);
        QCOMPARE(others_after, others_before);
        // CURRSIZE is untouched, so reading the file still gives 連續紙 even where list_paper() now
        // holds another paper. In the first row the two are continuous and a4.
        QCOMPARE(::read_list_paper(), continuous);
        QCOMPARE(ini.read_string("SIZE", "SIZE"), QStringLiteral("A4, 連續紙 ,半張,零寬,"));
        for (const char* section : {"A4", "連續紙", "半張", "零寬"})
            QCOMPARE(ini.keys(section), (QStringList{"PGSIZE", "PGWIDTH", "PGHEIGHT", "PGBIN"}));
        QCOMPARE(ini.read_string("連續紙", "PGSIZE"), QStringLiteral("256"));

        // The report prints on the new paper from now on, and the dialog
        // opened again marks it.
        const ReportPage page = *read_paper(written);
        // The dereference above relies on the written paper having all four keys, as each section
        // of station_ini does. For 零寬, with width 0, the report is expected to get a default
        // ReportPage instead.
        QCOMPARE(report_page_size(key), std::optional<ReportPage>(page.width > 0 ? page : ReportPage{}));
        auto again = open_dialog(key);
        QVERIFY(again);
        QCOMPARE(items(again.get()), papers);
    }

    // The replaced entry keeps its place in the file and every other line.
    void set_default_changes_one_line()
    {
        QVERIFY(write_file(ini_path(), station_ini));
        auto d = open_dialog("清單打印");
        QVERIFY(d);
        click_paper(d.get(), 1);
        click(d.get(), "BitBtn_default");
        QByteArray expected = station_ini;
        // The replaced text occurs once in station_ini, so the expected file differs in that line
        // alone. The comment line and the blanks in "PGSIZE= 256" must survive the save.
        expected.replace("清單打印=半張\n", "清單打印=連續紙\n");
        QCOMPARE(read_file(ini_path()), expected);
    }

    // Nothing to do: the report's own paper again, no paper chosen, or an
    // entry that the file cannot hold.
    void set_default_changes_nothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("papers");
        QTest::addColumn<QStringList>("messages");

        const QStringList plain{"A4", "連續紙", "半張", "零寬"};
        QTest::newRow("the paper already marked")
            << "清單打印" << 2 << QStringList{"A4", "連續紙", "半張(當前紙張)", "零寬"} << QStringList();
        // The entry must stay "a4"; rewriting it as "A4" would fail the byte comparison.
        QTest::newRow("marked, named in another case")
            << "電子稱收件" << 0 << QStringList{"A4(當前紙張)", "連續紙", "半張", "零寬"} << QStringList();
        QTest::newRow("no paper chosen") << "派件清單" << -1 << plain << QStringList();
        // The "=" inside the key would be taken for the separator when the line is read back. The
        // save is refused with one message, and marks, file and list_paper() stay as they were.
        QTest::newRow("a key the file cannot hold")
            << "清單=打印" << 0 << plain << QStringList{"紙張設置保存失敗！！！"};
    }

    void set_default_changes_nothing()
    {
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QStringList, papers);
        QFETCH(QStringList, messages);
        QVERIFY(write_file(ini_path(), station_ini));
        ScriptedSeam seam;
        auto d = open_dialog(key);
        QVERIFY(d);
        if (row >= 0)
            click_paper(d.get(), row);
        click(d.get(), "BitBtn_default");
        QCOMPARE(seam.texts(), messages);
        // first() needs a non-empty list, so the title is checked only where a message is
        // expected.
        if (!messages.isEmpty())
            QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(read_file(ini_path()), station_ini);
        QCOMPARE(items(d.get()), papers);
        QCOMPARE(list_paper(), before);
    }

    // With no printer.ini there is nothing to choose, and nothing is written.
    void no_printer_ini_writes_nothing()
    {
        auto d = open_dialog("清單打印");
        QVERIFY(d);
        // The list is empty, so the button is pressed with no row selected and must not create the
        // file.
        click(d.get(), "BitBtn_default");
        QVERIFY(!QFile::exists(ini_path()));
        QCOMPARE(list_paper(), before);
        QCOMPARE(::read_list_paper(), defaults);
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_printsize)
#include "tst_printsize.moc"

// The grid, combo and report helpers: fieldtype.ini and printer.ini in a real
// application folder, sorting through the grid, the Excel export read back
// from the written workbook, combo matching, the confirmed delete (also on
// the server) and the user groups of the server's rights table.

#include "apppath.h"
#include "combohelpers.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "dbcontrols.h"
#include "decimal.h"
#include "gridcolumns.h"
#include "inifile.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"
#include "recordsettools.h"
#include "reportpage.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "testserver.h"
#include "typetext.h"
#include "usergroups.h"
#include "xlsxsheetwriter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>


#include <thread>

// Drives the list-window helpers end to end: INI files in a temporary application folder, real
// widgets, a workbook unzipped and parsed back, and a database on the test server. The helpers
// above the class build one shared set of rows and columns, and the expected values in the slots
// lean on its exact order and contents. One database and one data module serve the whole run,
// while each test and each data row gets a new application folder. Messages are caught by a
// ScriptedSeam, which must exist, with its answer set, before the helper under test is called.
// ReportPage is declared a metatype so that it can be a column of test data.
Q_DECLARE_METATYPE(ReportPage)

namespace {

// Replaces the file's whole content. A short write counts as failure too, and the QFile closes
// when the function returns, so the helper under test reads complete data.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Returns an empty array both for an empty file and for one that can't be opened, so callers
// compare against content they expect to find.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waybills of a list window: grid titles differ from field names.
RowSet waybills()
{
    RowSet r;
    // The decimal field has scale 2, which the export test sees again as the number format "0.00".
    r.set_fields({field("code", FieldKind::Text, 10), field("amount", FieldKind::Decimal, -1, 2),
                  field("qty", FieldKind::Integer), field("day", FieldKind::Date),
                  field("stamp", FieldKind::DateTime), field("paid", FieldKind::Boolean),
                  field("note", FieldKind::Text, 20)});
    // The codes are loaded in ascending order, so only a descending sort visibly moves rows. X9 is
    // the one code that doesn't start with W, which is what the filter in the export test removes.
    r.append_row({"W1", dec("12.5"), 3, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(18, 0)), true, "臺北"});
    r.append_row({"W2", dec("-0.75"), 1, QDate(1900, 1, 1), QDateTime(QDate(2024, 1, 1), QTime(6, 0)), false,
                  QVariant()});
    // All but code and note are NULL here, so the export has one row with both empty and filled
    // cells.
    r.append_row({"W3", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "高雄"});
    r.append_row({"X9", dec("1"), 9, QDate(2024, 1, 2), QVariant(), true, "不導出"});
    return r;
}

QList<GridColumn> waybill_columns()
{
    // Tests address these columns by position: 0 amount, 1 code, 2 qty, 3 day, 4 stamp, 5 paid, 6
    // note. The order differs from the record set's fields, so a mix-up of column and field index
    // shows. 件數 starts hidden, and the blanks around 備註 are there to test trimming.
    return {{"amount", "金額", true, 80, SortMarker::None},   {"code", "運單號", true, 100, SortMarker::None},
            {"qty", "件數", false, 50, SortMarker::None},     {"day", "日期", true, 90, SortMarker::None},
            {"stamp", "時間", true, 140, SortMarker::None},   {"paid", "Paid", true, 40, SortMarker::None},
            {"note", " 備註 ", true, 120, SortMarker::None}};
}

QStringList visible_titles(const DataGrid& grid)
{
    // Titles are taken verbatim, blanks included, in grid order. A changed order would therefore
    // fail a comparison just as a changed visibility would.
    QStringList titles;
    for (int i = 0; i < grid.column_count(); ++i)
        if (grid.column(i).visible)
            titles << grid.column(i).title;
    return titles;
}

// ------------------------------------------------------------ xlsx read-back

QByteArray unzip(const QString& archive, const QString& member)
{
    // Runs the external unzip program, whose -p option writes the member to standard output. If it
    // is missing, fails or needs more than 30 seconds, the result is empty and the sheet later
    // reads as having no cells.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// One cell as stored in the sheet XML. QMap::value() returns a default Cell for an absent
// reference, which looks like an empty number, so absence has to be tested with contains().
struct Cell {
    QString type;  // "" (number), "inlineStr", "s", "b", "str"
    QString value;
    QString format;  // the number format code, "" for General
};

// Cells by reference ("A1") of the first sheet, with their number formats.
QMap<QString, Cell> read_sheet(const QString& path)
{
    // Number formats by style index.
    QMap<int, QString> codes;
    // A cell's style number is a position in this list, and the entry there is a numFmtId, the key
    // of codes. With s="2" and a third entry of 164, the format is codes[164]. An id without a
    // numFmt element in styles.xml gives "".
    QList<int> xf_formats;
    QXmlStreamReader styles(unzip(path, QStringLiteral("xl/styles.xml")));
    // xf elements also occur under cellStyleXfs. Counting those would shift the positions that the
    // cells' style numbers refer to.
    bool in_cell_xfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("numFmt"))
            codes[styles.attributes().value("numFmtId").toInt()] = styles.attributes().value("formatCode").toString();
        else if (styles.isStartElement() && styles.name() == QLatin1String("cellXfs"))
            in_cell_xfs = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            in_cell_xfs = false;
        else if (in_cell_xfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            xf_formats.append(styles.attributes().value("numFmtId").toInt());
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            // Attributes can be read only while the reader stands on the start tag, so reference,
            // type and style are taken now and the cell is stored at its end tag.
            ref = sheet.attributes().value("r").toString();
            // Clears the previous cell's text and format, since the value is built up with += and
            // the format is set only for some styles.
            cell = Cell();
            cell.type = sheet.attributes().value("t").toString();
            const int style = sheet.attributes().value("s").toInt();
            // A missing s attribute converts to 0, the default style, so both leave the format
            // empty. An index past the list does too.
            if (style > 0 && style < xf_formats.size())
                cell.format = codes.value(xf_formats.at(style));
        } else if (sheet.isStartElement() && (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t"))) {
            // Text may be split over several t elements, so the pieces are joined.
            // readElementText() moves the reader to the end of v or t, leaving the end tag of c
            // for the branch below.
            cell.value += sheet.readElementText();
        } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
            // An element without a value is stored as well. A test that contains() is false
            // therefore proves that no c element was written at all.
            cells.insert(ref, cell);
        }
    }
    return cells;
}

double serial(const QDate& d)
{
    // Days since 1899-12-30: 2024-03-05 gives 45356. This fits the sheet's count only from
    // 1900-03-01 on, because spreadsheets count a 29 February 1900 that never existed. For
    // 1900-01-01 it would give 2 where the sheet has 1.
    return double(QDate(1899, 12, 30).daysTo(d));
}

}  // namespace

// Each slot X_data supplies the rows for slot X, and init() runs again before every row, so
// nothing written to the application folder carries over. The database, the data module and the
// login values do persist from test to test, and a test that changes the connection has to put it
// back.
class tst_listhelpers : public QObject {
    Q_OBJECT

private slots:
    // A failed check here stops the run before the first test. The database has to exist before
    // its spec can be given to the module's connection.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
    }

    // Assigning the new folder deletes the previous one with its files. set_app_dir() then points
    // app_path(), and so the INI helpers, at the empty folder.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        set_app_dir(dir_->path());
    }

    // ---------------------------------------------------------- fieldtype.ini

    void apply_grid_columns_ini_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no file
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("result");
        // The visible titles after the call. Rows with result false expect the grid's starting
        // state, so a refusal must not have touched any column.
        QTest::addColumn<QStringList>("shown");

        // The starting state: every title except the hidden 件數.
        const QStringList all{"金額", "運單號", "日期", "時間", "Paid", " 備註 "};
        // A missing file counts as success and changes nothing, unlike a file that has no entry
        // for the caption, which returns false.
        QTest::newRow("no file") << QByteArray() << "運單列表" << true << all;
        // Titles are compared trimmed and without regard to case. The hidden 件數 appears and 金額, 日期
        // and 時間 go, so the list both shows and hides columns.
        QTest::newRow("titles differ in case and blanks")
            << QByteArray("[運單列表]\r\n運單列表= 運單號 ; PAID ;件數;備註\r\n") << "運單列表" << true
            << QStringList{"運單號", "件數", "Paid", " 備註 "};
        // Section and key are both the caption, and both are found in any case.
        QTest::newRow("caption in another case")
            << QByteArray("[Waybills]\nwaybills=金額\n") << "WAYBILLS" << true << QStringList{"金額"};
        // The empty piece behind the last semicolon matches no column and does no harm.
        QTest::newRow("separator after the last title")
            << QByteArray("[list]\nlist=paid;\n") << "list" << true << QStringList{"Paid"};
        QTest::newRow("no entry for the caption")
            << QByteArray("[其他]\n其他=金額\n") << "運單列表" << false << all;
        QTest::newRow("blank entry") << QByteArray("[運單列表]\n運單列表=  \n") << "運單列表" << false << all;
        QTest::newRow("titles that match no column hide all")
            << QByteArray("[運單列表]\n運單列表=重量\n") << "運單列表" << true << QStringList();
        // Here the names are Big5 bytes, whereas the other rows hold UTF-8. The reader has to
        // handle both for the caption and the title to match.
        QTest::newRow("Big5 file") << QByteArray("[\xB9\x42\xB3\xE6]\n\xB9\x42\xB3\xE6=\xAA\xF7\xC3\x42\n")
                                   << "運單" << true << QStringList{"金額"};
    }

    void apply_grid_columns_ini()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, caption);
        QFETCH(bool, result);
        QFETCH(QStringList, shown);
        // Written in mixed case on purpose: the round-trip test asks app_path() for fieldtype.ini,
        // so on a case-sensitive file system the lookup has to ignore case.
        if (!ini.isEmpty())
            QVERIFY(write_file(dir_->filePath("FieldType.ini"), ini));
        // The record set is declared before the grid so that it is destroyed after it; the grid is
        // handed its address.
        RecordSet rs;
        rs.load(waybills());
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.set_columns(waybill_columns());  // 件數 hidden
        // The leading :: is needed because this slot has the same name as the helper. Without it
        // the call would resolve to the slot itself. The same holds in the other slots named after
        // their helper.
        QCOMPARE(::apply_grid_columns_ini(&grid, caption), result);
        QCOMPARE(visible_titles(grid), shown);
    }

    void save_grid_columns_ini_round_trip()
    {
        RecordSet rs;
        rs.load(waybills());
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.set_columns(waybill_columns());
        // With 件數 hidden already, hiding column 0 leaves five titles, and the saved list starts at
        // 運單號.
        grid.set_column_visible(0, false);
        QVERIFY(::save_grid_columns_ini(&grid, "運單列表"));
        // Reads the raw entry with a separate IniFile, so that saving and applying can't agree on
        // a wrong format. The blanks around 備註 are stored as they are.
        QCOMPARE(IniFile(app_path("\\fieldtype.ini")).read_string("運單列表", "運單列表"),
                 QString("運單號;日期;時間;Paid; 備註 "));

        // The chooser's order is kept; the grid's order does not change.
        QVERIFY(::save_grid_columns_ini("運單列表", {"Paid", "金額"}));
        QVERIFY(::apply_grid_columns_ini(&grid, "運單列表"));
        // 金額 was hidden above and is back, so applying a list also shows columns. The entry has
        // Paid first, the grid still has it last.
        QCOMPARE(visible_titles(grid), QStringList({"金額", "Paid"}));

        // Nothing shown is stored as an empty entry, which reads as no choice.
        QVERIFY(::save_grid_columns_ini("運單列表", {}));
        QVERIFY(!::apply_grid_columns_ini(&grid, "運單列表"));
        // The failed call leaves the previous choice in place instead of hiding everything.
        QCOMPARE(visible_titles(grid), QStringList({"金額", "Paid"}));

        // A file that cannot be written.
        QVERIFY(QFile::remove(app_path("\\fieldtype.ini")));
        // A folder with the file's name makes opening for writing fail whatever rights the test
        // runs with.
        QVERIFY(QDir(dir_->path()).mkdir("fieldtype.ini"));
        QVERIFY(!::save_grid_columns_ini(&grid, "運單列表"));
    }

    // ----------------------------------------------------------- columns, sort

    void grid_column_by_field_and_title_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("by_field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("by_title");
        QTest::newRow("exact") << "code" << 1 << "運單號" << 1;
        // RATE is found at 7, the first of the two columns that the test appends with that title
        // in different case.
        QTest::newRow("case") << "CoDe" << 1 << "RATE" << 7;
        // Unlike the matching of fieldtype.ini titles, this lookup doesn't trim: "備註" is not " 備註
        // ".
        QTest::newRow("blanks count") << " code" << -1 << "備註" << -1;
        QTest::newRow("none") << "weight" << -1 << "重量" << -1;
        // Order beats exact spelling: column 8 is titled "Rate" exactly, yet column 7, "rate", is
        // returned. Likewise amount gives 0, although column 7 shows that field too.
        QTest::newRow("first of two") << "amount" << 0 << "Rate" << 7;
    }

    void grid_column_by_field_and_title()
    {
        QFETCH(QString, field);
        QFETCH(int, by_field);
        QFETCH(QString, title);
        QFETCH(int, by_title);
        DataGrid grid;
        QList<GridColumn> columns = waybill_columns();
        // The two extra columns get the indexes 7 and 8. No record set is attached, as both
        // lookups work on the column definitions alone.
        columns.append({"amount", "rate", true, -1, SortMarker::None});
        columns.append({"qty", "Rate", true, -1, SortMarker::None});
        grid.set_columns(columns);
        QCOMPARE(::grid_column_by_field(&grid, field), by_field);
        QCOMPARE(::grid_column_by_title(&grid, title), by_title);
    }

    void toggle_column_sort_cycles()
    {
        RecordSet rs;
        rs.load(waybills());
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.set_columns(waybill_columns());
        // The grid only reports the click; sorting happens because this connection passes the
        // column on to the helper.
        connect(&grid, &DataGrid::title_clicked, &grid, [&grid](int column) { ::toggle_column_sort(&grid, column); });
        grid.resize(700, 300);
        grid.show();
        // The clicks below are aimed at header positions, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        // Clicks the real header just inside the column's left edge, so the path from mouse event
        // through title_clicked to the sort is covered.
        const auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };

        click(1);
        QCOMPARE(rs.sort(), QString("code"));
        QCOMPARE(grid.sort_marker(1), SortMarker::Up);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The rows were loaded in this order, so this proves little by itself. The descending
        // check below, with X9 in front, shows that the rows really move.
        QCOMPARE(rs.value(0, "code").toString(), QString("W1"));
        click(1);
        QCOMPARE(rs.sort(), QString("code DESC"));
        QCOMPARE(grid.sort_marker(1), SortMarker::Down);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(rs.value(0, "code").toString(), QString("X9"));
        // The third click returns to ascending: there are two states and no unsorted one.
        click(1);
        QCOMPARE(rs.sort(), QString("code"));
        QCOMPARE(grid.sort_marker(1), SortMarker::Up);

        // Another column starts ascending and takes the marker.
        click(0);
        QCOMPARE(rs.sort(), QString("amount"));
        QCOMPARE(grid.sort_marker(0), SortMarker::Up);
        QCOMPARE(grid.sort_marker(1), SortMarker::None);
        QCOMPARE(header->sortIndicatorSection(), 0);

        // A closed record set: nothing happens.
        rs.close();
        click(1);
        // A click on an open set would have marked column 1. The sort text is still "amount", so
        // closing keeps it and the click didn't replace it.
        QCOMPARE(grid.sort_marker(1), SortMarker::None);
        QCOMPARE(rs.sort(), QString("amount"));
    }

    void mark_and_initial_sort()
    {
        RecordSet rs;
        rs.load(waybills());
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.set_columns(waybill_columns());

        ::sort_grid_initially(&grid, "CODE");
        QCOMPARE(grid.sort_marker(1), SortMarker::Up);
        // The sort uses the column's own spelling of the field, not the "CODE" passed in.
        QCOMPARE(rs.sort(), QString("code"));
        ::sort_grid_initially(&grid, "weight");  // no such column
        QCOMPARE(rs.sort(), QString("code"));

        // Marked up already: no sort again.
        ::sort_grid_by_field(&grid, "note", false);
        // sort_grid_by_field() leaves the markers alone, so column 1 is still marked up while the
        // rows are sorted by note. That mismatch makes the next call telling: a new sort by code
        // would overwrite "note DESC".
        QCOMPARE(rs.sort(), QString("note DESC"));
        ::mark_column_sorted(&grid, 1);
        QCOMPARE(rs.sort(), QString("note DESC"));
        ::mark_column_sorted(&grid, 3);
        QCOMPARE(grid.sort_marker(3), SortMarker::Up);
        QCOMPARE(grid.sort_marker(1), SortMarker::None);
        QCOMPARE(rs.sort(), QString("day"));

        rs.close();
        ::sort_grid_initially(&grid, "amount");
        ::mark_column_sorted(&grid, 0);
        // With the set closed, neither helper may mark column 0. Before closing, the marker was on
        // column 3.
        QCOMPARE(grid.sort_marker(0), SortMarker::None);
    }

    // ---------------------------------------------------------------- Excel

    void export_file_name_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list" << "list.xlsx";
        QTest::newRow("old extension in capitals") << "list.XLS" << "list.xlsx";
        // Only the old .xls ending is replaced. Any other ending is taken as part of the name, and
        // .xlsx is added behind it.
        QTest::newRow("another extension") << "a.x" << "a.x.xlsx";
        // An .xlsx ending is recognised in any case and keeps its spelling.
        QTest::newRow("xlsx kept") << "list.XLSX" << "list.XLSX";
        QTest::newRow("blanks") << "  清單.xls  " << "清單.xlsx";
    }

    void export_file_name()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        // Checks the name by itself first, then below the file that an export with the same input
        // really creates.
        QCOMPARE(export_xlsx_file_name(given), written);
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(waybills());
        DataGrid grid;
        grid.set_record_set(&rs);
        // The given names are relative, so the export writes to the current folder, which has to
        // be this test's own.
        QDir::setCurrent(dir_->path());
        QVERIFY(::export_grid_xls(&grid, given));
        // Exactly one file may be there, which also rules out a leftover working file.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{written});
    }

    void export_writes_the_grid_as_shown()
    {
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(waybills());
        // Sort and filter are set on the record set, not on the grid. The export has to follow the
        // set's current view rather than its load order.
        QVERIFY(rs.set_sort("code DESC"));
        QVERIFY(rs.set_filter(Filter::starts_with("code", "W")));
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.set_columns(waybill_columns());
        const QString path = dir_->filePath("清單");
        QVERIFY(::export_grid_xls(&grid, path));
        // The message doesn't name the file, and the one text in the list shows that nothing else
        // was reported.
        QCOMPARE(seam.texts(), QStringList{"導出清單成功！！！"});
        QCOMPARE(seam.messages().at(0).icon, seam::Icon::None);
        QVERIFY(QFile::exists(path + ".xlsx"));

        const QMap<QString, Cell> cells = read_sheet(path + ".xlsx");
        // An unreadable workbook also yields an empty map. Without this check the tests for absent
        // cells below would pass for the wrong reason.
        QVERIFY(!cells.isEmpty());
        // Titles of the visible columns in grid order; the hidden 件數 is left out.
        QStringList titles;
        for (const char* ref : {"A1", "B1", "C1", "D1", "E1", "F1"})
            titles << cells.value(ref).value;
        QCOMPARE(titles, QStringList({"金額", "運單號", "日期", "時間", "Paid", " 備註 "}));
        // Six of the seven columns are visible, so the titles end at F. The hidden column leaves
        // no gap.
        QVERIFY(!cells.contains("G1"));
        // Rows in the current sort and filter: W3, W2, W1; X9 is filtered out.
        QCOMPARE(cells.value("B2").value, QString("W3"));
        QCOMPARE(cells.value("B3").value, QString("W2"));
        QCOMPARE(cells.value("B4").value, QString("W1"));
        // The title row plus three records end at row 4.
        QVERIFY(!cells.contains("A5") && !cells.contains("B5"));
        // NULL is an empty cell.
        QVERIFY(!cells.contains("A2") && !cells.contains("C2") && !cells.contains("D2"));
        // The note of W3 is present, so the empty cells before it are NULLs in a written row, not
        // a skipped row.
        QCOMPARE(cells.value("F2").value, QString("高雄"));
        // Numbers with their scale's format.
        QCOMPARE(cells.value("A4").type, QString());
        QCOMPARE(cells.value("A4").value.toDouble(), 12.5);
        QCOMPARE(cells.value("A4").format, QString("0.00"));
        QCOMPARE(cells.value("A3").value.toDouble(), -0.75);
        // Dates and times as the sheet's serial days.
        QCOMPARE(cells.value("C4").value.toDouble(), serial(QDate(2024, 3, 5)));
        QCOMPARE(cells.value("C4").format, QString("yyyy/mm/dd"));
        // A literal is used because serial() would give 2 for this date.
        QCOMPARE(cells.value("C3").value.toDouble(), 1.0);  // 1900-01-01
        // 18:00 is three quarters of a day, hence 45356.75.
        QCOMPARE(cells.value("D4").value.toDouble(), serial(QDate(2024, 3, 5)) + 0.75);
        QCOMPARE(cells.value("D4").format, QString("yyyy/mm/dd hh:mm:ss"));
        // Flags and texts.
        QCOMPARE(cells.value("E4").type, QString("b"));
        QCOMPARE(cells.value("E4").value, QString("1"));
        QCOMPARE(cells.value("E3").value, QString("0"));
        QVERIFY(cells.value("B4").type == "inlineStr" || cells.value("B4").type == "s");
        QCOMPARE(cells.value("F4").value, QString("臺北"));
    }

    void export_failures_data()
    {
        // The name is joined to the test folder below, except for an absolute path, which
        // QDir::filePath() returns unchanged, and for a blank name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("open");
        // The export doesn't create missing folders.
        QTest::newRow("folder that does not exist") << "missing/list" << true;
        // Meets the folder that the test creates under this name.
        QTest::newRow("name of a folder") << "taken.xlsx" << true;
        // Found only when the workbook is written at the end (even for root).
        QTest::newRow("folder that takes no files") << "/proc/kestrova-list" << true;
        QTest::newRow("empty name") << "  " << true;
        QTest::newRow("closed record set") << "list" << false;
    }

    void export_failures()
    {
        QFETCH(QString, name);
        QFETCH(bool, open);
        // Created for every row. It never disturbs the check for leftovers, as that lists files
        // only.
        QVERIFY(QDir(dir_->path()).mkdir("taken.xlsx"));
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(waybills());
        if (!open)
            rs.close();
        DataGrid grid;
        grid.set_record_set(&rs);
        QDir::setCurrent(dir_->path());
        // A blank name is passed on as it is. Joined to the folder, it would become a usable path
        // and no longer test the empty name.
        QVERIFY(!::export_grid_xls(&grid, name.trimmed().isEmpty() ? name : QDir(dir_->path()).filePath(name)));
        QCOMPARE(seam.texts(), QStringList{"導出清單失敗！！！"});
        // A failed export must not leave a partial workbook behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        // The null grid comes last, after the messages have been checked, so only its result is
        // tested.
        QVERIFY(!::export_grid_xls(nullptr, dir_->filePath("x")));
    }

    // ----------------------------------------------------------- printer.ini

    void report_page_size_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no file
        // Whether a page comes back at all. There are three outcomes: no value if the report has
        // no entry under SIZE, default values if it names a paper whose data is unusable, and
        // otherwise the paper's own values.
        QTest::addColumn<bool>("changes");
        QTest::addColumn<ReportPage>("page");

        const ReportPage defaults;
        QTest::newRow("no file") << QByteArray() << false << defaults;
        QTest::newRow("no entry") << QByteArray("[SIZE]\nother=P1\n") << false << defaults;
        // A blank paper name counts as no entry, even though a paper section exists.
        QTest::newRow("blank entry") << QByteArray("[SIZE]\nbill= \n[P1]\nPGSIZE=9\n") << false << defaults;
        // Sections and keys are found in any case, and the blanks around the paper name and the
        // numbers are ignored.
        QTest::newRow("full paper section")
            << QByteArray("[size]\nBILL= P1 \n[p1]\nPGSIZE= 9\nPGWIDTH=2410 \nPGHEIGHT=1397\nPGBIN=7\n") << true
            << ReportPage{9, 2410, 1397, 7};
        QTest::newRow("paper section missing") << QByteArray("[SIZE]\nbill=P2\n") << true << defaults;
        // The width contains a letter l. One bad value discards the whole paper: the valid size 9
        // and bin 7 aren't used either.
        QTest::newRow("a value that is no number")
            << QByteArray("[SIZE]\nbill=P1\n[P1]\nPGSIZE=9\nPGWIDTH=24l0\nPGHEIGHT=1397\nPGBIN=7\n") << true
            << defaults;
        QTest::newRow("bin missing") << QByteArray("[SIZE]\nbill=P1\n[P1]\nPGSIZE=9\nPGWIDTH=2410\nPGHEIGHT=1397\n")
                                     << true << defaults;
        // A width of 0 rejects the paper, while the next row shows that a height of 0 is a legal
        // value.
        QTest::newRow("width zero") << QByteArray("[SIZE]\nbill=P1\n[P1]\nPGSIZE=9\nPGWIDTH=0\nPGHEIGHT=1397\nPGBIN=7\n")
                                    << true << defaults;
        QTest::newRow("height zero is kept")
            << QByteArray("[SIZE]\nbill=P1\n[P1]\nPGSIZE=9\nPGWIDTH=10\nPGHEIGHT=0\nPGBIN=7\n") << true
            << ReportPage{9, 10, 0, 7};
    }

    void report_page_size()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, changes);
        QFETCH(ReportPage, page);
        if (!ini.isEmpty())
            QVERIFY(write_file(dir_->filePath("printer.ini"), ini));
        const std::optional<ReportPage> got = ::report_page_size("bill");
        // A mismatch leaves the function here, so the dereferences below happen only when a value
        // is present.
        QCOMPARE(got.has_value(), changes);
        if (changes) {
            QCOMPARE(got->size_code, page.size_code);
            QCOMPARE(got->width, page.width);
            QCOMPARE(got->height, page.height);
            QCOMPARE(got->bin, page.bin);
        }
    }

    void write_report_page_size()
    {
        QVERIFY(write_file(dir_->filePath("printer.ini"), "; paper of the reports\n[SIZE]\nlabel=P9\n"));
        // Stores two things: the report's entry under SIZE, naming the paper, and a section of
        // that name with the four numbers. Reading back follows the same two steps.
        QVERIFY(::write_report_page_size("bill", "半張", {256, 2100, 1400, 2}));
        QCOMPARE(::report_page_size("bill"), std::optional<ReportPage>(ReportPage{256, 2100, 1400, 2}));
        // The comment and the other report's entry must survive unchanged and in place, so new
        // text may only follow them.
        QVERIFY(read_file(dir_->filePath("printer.ini")).startsWith("; paper of the reports\n[SIZE]\nlabel=P9\n"));
        // A bracket in the name would end the section header early. A blank name, below, would
        // read back as no entry.
        QVERIFY(!::write_report_page_size("bill", "bad]name", {}));
        QVERIFY(!::write_report_page_size("bill", " ", {}));
    }

    // ---------------------------------------------------------- combo boxes

    void match_combo_item_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks and case") << QStringList{"xyz", "ABC"} << " abc " << true << "ABC";
        // Here the item is trimmed for the comparison too, but the box then shows it with its
        // blanks.
        QTest::newRow("item with blanks") << QStringList{" 臺北 "} << "臺北" << true << " 臺北 ";
        // Both items equal the typed text when case is ignored, and the first one wins.
        QTest::newRow("first of two") << QStringList{"Ab", "AB"} << "ab" << true << "Ab";
        QTest::newRow("no match keeps the text") << QStringList{"ABC"} << " abd " << false << " abd ";
    }

    void match_combo_item()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(bool, matched);
        QFETCH(QString, text);
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems(items);
        combo.setEditText(typed);
        QCOMPARE(::match_combo_item(&combo), matched);
        // On a match the box takes over the item's spelling. Without one the typed text stays as
        // it was, blanks included.
        QCOMPARE(combo.currentText(), text);
    }

    void match_dbcombo_item()
    {
        RecordSet rs;
        rs.load(waybills());
        DbComboBox combo;
        combo.addItems({" 臺北", "高雄"});
        combo.bind(&rs, "note");
        // With the old text selected, typing replaces it instead of adding to it.
        combo.lineEdit()->selectAll();
        type_text(combo.lineEdit(), " 高雄 ");
        // Untrimmed items: " 臺北" never equals a typed text.
        QVERIFY(::match_dbcombo_item(&combo));
        // The typed blanks are trimmed before comparing, so " 高雄 " finds the item, and the bound
        // field receives the item's text.
        QCOMPARE(combo.currentText(), QString("高雄"));
        QCOMPARE(rs.field("note").toString(), QString("高雄"));
        combo.lineEdit()->selectAll();
        type_text(combo.lineEdit(), "臺北");
        // The item " 臺北" keeps its leading blank in this comparison, so there is no match, unlike
        // in match_combo_item(). The typed text still reaches the field.
        QVERIFY(!::match_dbcombo_item(&combo));
        QCOMPARE(rs.field("note").toString(), QString("臺北"));
    }

    void select_combo_item_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // Index 2 is "CD". The exact "cd" at index 3 comes too late, as the first match in any
        // case is taken.
        QTest::newRow("trimmed, any case") << " cd " << 2;
        QTest::newRow("item with blanks") << "ab" << 1;
        // A box that isn't editable selects its first item when filled, so an untouched box stands
        // at 0.
        QTest::newRow("none: unchanged") << "zz" << 0;
    }

    void select_combo_item()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox combo;
        combo.addItems({"x", " Ab ", "CD", "cd"});
        ::select_combo_item(&combo, text);
        QCOMPARE(combo.currentIndex(), index);
    }

    void check_dbcombo_in_list()
    {
        RecordSet rs;
        rs.load(waybills());
        QWidget window;
        // Gives the focus a place to be, so the test can tell whether the helper moved it. Both
        // widgets are children of the window and are deleted with it, before the record set goes.
        auto* other = new QLineEdit(&window);
        auto* combo = new DbComboBox(&window);
        combo->move(0, 40);
        combo->addItems({"臺北", "高雄", "Ab"});
        combo->bind(&rs, "note");
        window.show();
        window.activateWindow();
        // hasFocus() is true only in the active window, so the focus checks below depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        other->setFocus();
        combo->set_value_text(" 臺北 ");
        ::check_dbcombo_in_list(combo);
        QCOMPARE(combo->currentText(), QString("臺北"));
        QCOMPARE(rs.field("note").toString(), QString("臺北"));
        // The trimmed text is in the list, so it is stored and the focus stays where it was.
        QVERIFY(other->hasFocus());

        // Another case is not in the list: the box takes the focus.
        combo->set_value_text(" ab ");
        ::check_dbcombo_in_list(combo);
        // Trimming and storing happen before the list is consulted, so a text that isn't in the
        // list reaches the field as well.
        QCOMPARE(combo->currentText(), QString("ab"));
        QCOMPARE(rs.field("note").toString(), QString("ab"));
        QVERIFY(combo->hasFocus());
        // The whole text is selected, ready to be typed over.
        QCOMPARE(combo->lineEdit()->selectedText(), QString("ab"));
    }

    // ---------------------------------------------------------------- other

    void new_memory_dataset()
    {
        // Null is returned for a field list that can't form a record: no fields, two names that
        // differ only in case, or an empty name.
        QVERIFY(!::new_memory_dataset({}));
        QVERIFY(!::new_memory_dataset({field("a", FieldKind::Text, 5), field("A", FieldKind::Integer)}));
        QVERIFY(!::new_memory_dataset({field("", FieldKind::Text, 5)}));
        std::unique_ptr<RecordSet> rs =
            ::new_memory_dataset({field("code", FieldKind::Text, 5), field("amount", FieldKind::Decimal, -1, 2)});
        QVERIFY(rs);
        // The new set is open but without rows, so a record can be appended straight away.
        QVERIFY(rs->is_active());
        QVERIFY(rs->is_empty());
        QCOMPARE(rs->field_count(), 2);
        QVERIFY(rs->append());
        QVERIFY(rs->set_field("code", "A1"));
        QVERIFY(rs->set_field("amount", dec("1.5")));
        QVERIFY(rs->post());
        QCOMPARE(rs->record_count(), 1);
    }

    void temp_file_name()
    {
        const QString name = ::temp_file_name();
        QVERIFY(!name.isEmpty());
        // Both sides are made absolute, so that the temp folder's way of being written doesn't
        // matter.
        QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(QFileInfo(name).fileName().startsWith("~SM"));
        // Only a name is returned and no file is left behind. Uniqueness therefore can't come from
        // finding earlier names in the folder.
        QVERIFY(!QFile::exists(name));

        // Many callers at once never get the same name.
        constexpr int threads = 8, each = 50;
        // One list per thread, created beforehand, so the workers never write to the same list and
        // need no lock.
        QList<QStringList> names(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&names, t] {
                for (int i = 0; i < each; ++i)
                    names[t].append(::temp_file_name());
            });
        // All threads have to end before the lists are read.
        for (std::thread& w : workers)
            w.join();
        QSet<QString> distinct;
        for (const QStringList& list : std::as_const(names))
            for (const QString& n : list) {
                QVERIFY(!n.isEmpty());
                distinct.insert(n);
            }
        // 8 threads with 50 names each give 400, and a single repeated name would make the set
        // smaller.
        QCOMPARE(distinct.size(), threads * each);
    }

    void confirm_delete_row_data()
    {
        // Selects the state of the set: 4 keeps the loaded rows, 0 clears them, -1 closes the set.
        QTest::addColumn<int>("rows");  // -1: closed
        QTest::addColumn<seam::Button>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 4 << seam::Yes << true << true;
        QTest::newRow("no") << 4 << seam::No << true << false;
        // With nothing to delete the question isn't asked at all, so the scripted Yes has no
        // effect.
        QTest::newRow("no rows") << 0 << seam::Yes << false << false;
        QTest::newRow("closed") << -1 << seam::Yes << false << false;
    }

    void confirm_delete_row()
    {
        QFETCH(int, rows);
        QFETCH(seam::Button, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        RecordSet rs;
        rs.load(waybills());
        if (rows == 0)
            QVERIFY(rs.clear_rows());
        if (rows < 0)
            rs.close();
        // The second row, W2, has a neighbour on both sides, which shows where the set stands
        // after the delete.
        if (rows > 0)
            QVERIFY(rs.set_current(1));
        ScriptedSeam seam;
        seam.answer(answer);
        QCOMPARE(::confirm_delete_row(&rs, nullptr), deleted);
        QCOMPARE(seam.messages().size(), asked ? 1 : 0);
        if (asked) {
            const ShownMessage& m = seam.messages().at(0);
            QCOMPARE(m.text, QString("你真的要刪除這條記錄嘛！！！"));
            QCOMPARE(m.title, QString("提示"));
            QCOMPARE(m.buttons, seam::Yes | seam::No);
            // No is the default button, so confirming by habit deletes nothing.
            QCOMPARE(m.default_button, seam::No);
        }
        if (rows > 0) {
            QCOMPARE(rs.record_count(), deleted ? 3 : 4);
            // After the delete the following row, W3, becomes current. After a No the set is still
            // on W2.
            QCOMPARE(rs.field("code").toString(), QString(deleted ? "W3" : "W2"));
        }
        QVERIFY(!::confirm_delete_row(nullptr, nullptr));
    }

    void confirm_delete_row_on_the_server()
    {
        QVERIFY(db_->exec("CREATE TABLE t_delete (id integer PRIMARY KEY, name varchar(10));"
                          "INSERT INTO t_delete VALUES (1, '甲'), (2, '乙'), (3, '丙')"));
        // The helper deletes through the logged-in connection, so the table has to be opened for
        // row writes; db_ itself is used for setup.
        QVERIFY(db_->allow_row_writes(QStringLiteral("t_delete")));
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        RecordSet rs;
        DbError error;
        QVERIFY2(rs.open_query(module_->ADOConnection.database(), "SELECT id, name FROM t_delete ORDER BY id", {},
                               &error),
                 qPrintable(error.text));
        // Ties the set to its table and key, so a delete also goes to the server. The connection
        // is handed over as a function that fetches the database when called, not as a stored
        // handle.
        rs.bind_table({[this](DbError* e) { return module_->ADOConnection.database(e); }, "t_delete", {"id"}});
        // Asks the server directly, independent of the record set. A failed query gives -1, which
        // can't be taken for a row count.
        const auto count = [this] {
            QSqlQuery q(module_->ADOConnection.database());
            return q.exec("SELECT count(*) FROM t_delete") && q.next() ? q.value(0).toInt() : -1;
        };

        ScriptedSeam seam;
        seam.answer(seam::Yes);
        QVERIFY(::confirm_delete_row(&rs, nullptr));
        QCOMPARE(count(), 2);
        QCOMPARE(rs.field("name").toString(), QString("乙"));

        // Gone on the server meanwhile: no row affected is a failure, shown.
        QVERIFY(db_->exec("DELETE FROM t_delete WHERE id = 2"));
        seam.answer(seam::Yes);
        QVERIFY(!::confirm_delete_row(&rs, nullptr));
        // Two questions and one error make three messages, so the error is at index 2.
        QCOMPARE(seam.messages().size(), 3);
        QCOMPARE(seam.messages().at(2).title, QString("錯誤"));
        QVERIFY(!seam.messages().at(2).text.isEmpty());
        // The row stays in the local set because the delete failed, although the server now holds
        // only one.
        QCOMPARE(rs.record_count(), 2);
    }

    void list_user_groups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("admin_listed");
        // Only a login group of exactly ADMIN gets to see the ADMIN group. Lower case or a
        // trailing blank is enough to lose it.
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("admin in lower case") << "admin" << false;
        QTest::newRow("ADMIN with a blank") << "ADMIN " << false;
        QTest::newRow("another group") << "CLERK" << false;
    }

    void list_user_groups()
    {
        QFETCH(QString, group);
        QFETCH(bool, admin_listed);
        // A group whose name is "admin" in lower case is an ordinary group.
        QVERIFY(db_->exec("ALTER TABLE stagg_kestrova ADD COLUMN IF NOT EXISTS \"admin\" boolean DEFAULT false"));
        QStringList expected;
        // Builds the expected list from the server's catalog: every column of the rights table
        // from the fourth on is a group, in table order.
        QSqlQuery q(module_->ADOConnection.database());
        QVERIFY(q.exec("SELECT column_name FROM information_schema.columns WHERE table_name = 'stagg_kestrova' "
                       "ORDER BY ordinal_position OFFSET 3"));
        while (q.next())
            if (admin_listed || q.value(0).toString() != "ADMIN")
                expected << q.value(0).toString();
        // Makes sure that both look-alikes exist. They show that ADMIN alone is left out, neither
        // names starting with it nor the lower-case one.
        QVERIFY(expected.contains("ADMIN_AREA") && expected.contains("admin"));
        QCOMPARE(expected.contains("ADMIN"), admin_listed);

        // The login values are global and keep this group after the test, so each test that
        // depends on it sets its own.
        login().login_group = group;
        ScriptedSeam seam;
        // The old entry must be gone afterwards: the list is replaced, not extended.
        QStringList groups{"stale"};
        QVERIFY(::list_user_groups(nullptr, groups));
        QCOMPARE(groups, expected);
        QVERIFY(seam.messages().isEmpty());
    }

    void list_user_groups_failures_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("table missing") << true;
        QTest::newRow("server unreachable") << false;
    }

    void list_user_groups_failures()
    {
        QFETCH(bool, reachable);
        // A database of its own, because dropping the rights table in the shared one would break
        // the tests that read it.
        TestDatabase other;
        QVERIFY2(other.ok(), qPrintable(other.error()));
        QVERIFY(other.exec("DROP TABLE stagg_kestrova CASCADE"));
        ConnectionSpec spec = other.spec();
        if (!reachable) {
            // Port 1 on the local machine is not expected to have a listener, so the connection
            // itself fails.
            spec.host = "127.0.0.1";
            spec.port = 1;
        }
        module_->ADOConnection.configure(spec);
        login().login_group = "ADMIN";
        ScriptedSeam seam;
        QStringList groups{"stale"};
        // The result is kept and checked later. A failing check returns at once and would skip the
        // line that restores the shared connection.
        const bool ok = ::list_user_groups(nullptr, groups);
        module_->ADOConnection.configure(db_->spec());
        QVERIFY(!ok);
        // The list is emptied on failure too, so a caller can't go on with old groups.
        QVERIFY(groups.isEmpty());
        // A missing table and an unreachable server give the user the same message.
        QCOMPARE(seam.texts(), QStringList{"打開數據表失敗！！！(stagg)"});
        QCOMPARE(seam.messages().at(0).title, QString("錯誤"));
    }

private:
    // Members are destroyed in reverse order, so the module with its connection goes before the
    // database it is connected to. Keep this order.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// Supplies main() with the application object that the widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_listhelpers)
#include "tst_listhelpers.moc"

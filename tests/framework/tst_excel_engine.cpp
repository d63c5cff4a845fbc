// The Excel export engine: a caller fills the progress dialog's block and
// runs it through the scripted seam; the workbook written is read back from
// its sheet XML (cells, number formats, fonts, borders, widths, heights).

#include "co_common_excelout_processdlg.h"
#include "formcontrols.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "xlsxsheetwriter.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

// ------------------------------------------------------------ xlsx read-back

QByteArray unzip(const QString& archive, const QString& member)
{
    // Needs the unzip tool on the path; -p writes the member to standard output. A tool that won't
    // start, a run over 30 seconds or a missing archive or member gives an empty array, which
    // callers take as "not there".
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// One cell with its style resolved. The defaults stand for a cell whose style index has no entry
// in the style table.
struct Cell {
    QString type;  // "" (number), "inlineStr", "s", "str", "b"
    QString value;
    // Tells a cell written for its style alone from one that holds a value, even an empty one.
    bool has_value = false;
    QString format;  // number format code, "" for General
    double font_size = 11;
    bool border = false;
    bool align_left = false;
};

// The parts of a worksheet that the tests compare, keyed as the sheet XML keys them.
struct Sheet {
    QMap<QString, Cell> cells;  // by reference, "A1"
    QMap<int, double> widths;   // by 1-based column
    QMap<int, double> heights;  // by 1-based row
    // Stays false when the sheet's XML can't be extracted, so a missing workbook isn't mistaken
    // for an empty sheet.
    bool read = false;
    int value_row_count() const
    {
        // Counts distinct rows, not cells: the row is the part of the reference from its first
        // digit on, so "A12" and "K12" both give 12. Cells that carry only a style don't count.
        QSet<int> rows;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            if (it->has_value)
                rows.insert(QStringView(it.key()).mid(it.key().indexOf(QRegularExpression("[0-9]"))).toInt());
        return int(rows.size());
    }
};

// Reads the styles before the sheet, because a cell names its style only by a position in the
// cellXfs list, and that entry in turn points into the font and border lists.
Sheet read_sheet(const QString& path)
{
    Sheet out;
    const QByteArray sheet_xml = unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet_xml.isEmpty())
        return out;
    out.read = true;

    // One entry of cellXfs, still holding ids and positions that are looked up when a cell uses
    // it.
    struct Xf {
        int num_fmt = 0;
        int font = 0;
        int border = 0;
        bool left = false;
    };
    // Built-in number formats are used by id without being spelled out in styles.xml, so their
    // codes are put in beforehand; custom formats are added from numFmt elements.
    QMap<int, QString> codes = {{1, "0"}, {2, "0.00"}, {14, "m/d/yyyy"}, {49, "@"}};
    QList<double> font_sizes;
    QList<bool> borders;
    QList<Xf> xfs;
    QXmlStreamReader styles(unzip(path, QStringLiteral("xl/styles.xml")));
    // The list being read. Elements named font, border or xf occur outside these lists too, xf for
    // one in cellStyleXfs; counting those would shift the positions that the cells refer to.
    QString section;
    while (!styles.atEnd()) {
        styles.readNext();
        const auto name = styles.name();
        const QXmlStreamAttributes a = styles.attributes();
        if (styles.isStartElement()) {
            if (name == QLatin1String("fonts") || name == QLatin1String("borders") || name == QLatin1String("cellXfs")
                || name == QLatin1String("cellStyleXfs"))
                section = name.toString();
            else if (name == QLatin1String("numFmt"))
                codes[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (section == "fonts" && name == QLatin1String("font"))
                font_sizes.append(11);
            else if (section == "fonts" && name == QLatin1String("sz") && !font_sizes.isEmpty())
                font_sizes.last() = a.value("val").toDouble();
            else if (section == "borders" && name == QLatin1String("border"))
                borders.append(false);
            else if (section == "borders" && name == QLatin1String("left") && !borders.isEmpty())
                borders.last() = !a.value("style").isEmpty();
            else if (section == "cellXfs" && name == QLatin1String("xf"))
                xfs.append({a.value("numFmtId").toInt(), a.value("fontId").toInt(), a.value("borderId").toInt(), false});
            else if (section == "cellXfs" && name == QLatin1String("alignment") && !xfs.isEmpty())
                xfs.last().left = a.value("horizontal") == QLatin1String("left");
        } else if (styles.isEndElement()
                   && (name == QLatin1String("fonts") || name == QLatin1String("borders")
                       || name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))) {
            // After the list's end tag, elements of the same name are ignored until the next list
            // starts.
            section.clear();
        }
    }

    QXmlStreamReader sheet(sheet_xml);
    QString ref;
    Cell cell;
    while (!sheet.atEnd()) {
        sheet.readNext();
        const QXmlStreamAttributes a = sheet.attributes();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("col")) {
            // One col element can cover several columns: min 2 and max 4 set the width of columns
            // 2, 3 and 4.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                out.widths[c] = a.value("width").toDouble();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("row")) {
            // Keeps only heights set on purpose. An empty map therefore means that the rows have
            // automatic height, even if the file states a height for them.
            if (a.value("customHeight") == QLatin1String("1"))
                out.heights[a.value("r").toInt()] = a.value("ht").toDouble();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = a.value("r").toString();
            // Starts afresh, or an empty cell would inherit the value and style of the one before
            // it.
            cell = Cell();
            cell.type = a.value("t").toString();
            // A cell without a style attribute gives 0, the first format, as the file format
            // defines it.
            const int s = a.value("s").toInt();
            if (s >= 0 && s < xfs.size()) {
                const Xf& xf = xfs.at(s);
                // An id with no known code, such as 0 for General, gives an empty string.
                cell.format = codes.value(xf.num_fmt);
                cell.font_size = font_sizes.value(xf.font, 11);
                cell.border = borders.value(xf.border, false);
                cell.align_left = xf.left;
            }
        } else if (sheet.isStartElement() && (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t"))) {
            // Appends rather than assigns, since the text of one cell may be split over several t
            // elements.
            cell.value += sheet.readElementText();
            cell.has_value = true;
        } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
            // Stored at the end tag, when the value elements inside the cell have been read.
            out.cells.insert(ref, cell);
        }
    }
    return out;
}

// A date-time as the number a sheet stores: days since 30 December 1899 plus the part of the day.
// 2024-03-05 14:37:52 gives 45356 + 52672 / 86400, about 45356.6096. Holds from March 1900 on;
// earlier dates come out one too high, because the sheet's calendar counts a 29 February 1900.
double serial(const QDateTime& t)
{
    return double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// ------------------------------------------------------------------ the runs

// Heir of the progress dialog that keeps the steps it was sent, as a
// module's own progress dialog would see them.
class StepDialog : public Tco_common_excelout_processdialog {
public:
    using Tco_common_excelout_processdialog::Tco_common_excelout_processdialog;

    // Each step number with the count sent along, in order of arrival.
    QList<QPair<int, qintptr>> steps;
    // Called after the base has handled a step.
    std::function<void(StepDialog*, int)> after_step;

    // Folds neighbouring 4s into one, because step 4 is repeated while rows are written: 1, 3, 4,
    // 4, 4, 5 becomes 1, 3, 4, 5. A repeat of another step is kept, so that an unexpected double
    // still fails the comparison.
    QList<int> step_numbers() const
    {
        QList<int> numbers;
        for (const auto& s : steps)
            if (numbers.isEmpty() || numbers.last() != 4 || s.first != 4)
                numbers << s.first;
        return numbers;
    }

protected:
    // Records the step before the base acts on it and calls after_step afterwards, so the callback
    // finds the label already changed and may even close the dialog.
    void progress_message(int step, qintptr count) override
    {
        steps.append({step, count});
        Tco_common_excelout_processdialog::progress_message(step, count);
        if (after_step)
            after_step(this, step);
    }
};

// One export column as the tests write it. Numbers are strings because the block's lists take
// strings; an empty decimals entry leaves the decimals to the field.
struct Column {
    QString field;
    QString title;
    QString decimals;
    QString width = QStringLiteral("10");
};

// The block describes its columns by parallel lists, so each column must add one entry to every
// list; leaving one out would shift the settings of the columns after it. Borders and the size 11
// are the same for all, which is what the cell checks expect.
void fill_columns(TCo_common_excel& block, const QList<Column>& columns)
{
    for (const Column& c : columns) {
        block.column_fields << c.field;
        block.column_titles << c.title;
        block.column_decimals << c.decimals;
        block.column_font_sizes << QStringLiteral("11");
        block.column_colors << QStringLiteral("$000909FF");
        block.column_borders << QStringLiteral("1");
        block.column_widths << c.width;
    }
}

// Adds one entry to each of the parallel title lists. Row and column count from 1: row 1, column 3
// is cell C1.
void add_title(TCo_common_excel& block, const QString& text, int row, int col, const QString& size = "15")
{
    block.title_texts << text;
    block.title_font_sizes << size;
    block.title_flags << QStringLiteral("1");
    block.title_rows << QString::number(row);
    block.title_cols << QString::number(col);
}

// Runs the dialog modally through the seam until it closes by itself.
int run(ScriptedSeam& seam, StepDialog* dialog)
{
    // The callback stands in for the user: it keeps events running until the dialog hides itself.
    // After 60 seconds it gives -1, which is neither Accepted nor Rejected, so a hung export fails
    // the caller's comparison.
    seam.on_dialog([](QDialog* shown) {
        if (!QTest::qWaitFor([shown] { return !shown->isVisible(); }, 60000))
            return -1;
        return shown->result();
    });
    return seam::run_dialog(dialog);
}

// Open files of this process that were deleted: a workbook's temporary file
// left open.
int open_deleted_files()
{
    // Linux shows each open file as a link in this folder and adds " (deleted)" to the target once
    // the file's name is gone. Such links look broken, and QDir lists broken links only with the
    // System filter.
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(QLatin1String(" (deleted)")))
            ++count;
    return count;
}

// False too when no worker was ever made, so a test can't pass merely because the export never
// started.
bool worker_ended(StepDialog* dialog)
{
    const auto& worker = dialog->export_block->export_thread;
    return worker && worker->isFinished();
}

// The placeholder takes the number of records, without title and header rows.
const QString saved_box = QStringLiteral("共保存%1筆！！！");
const QString failed_box = QStringLiteral("導出過程中出現異常錯誤！！！");
const QString overwrite_text = QStringLiteral("文件已存在，是否覆蓋?");

// A list of every kind of field the engine formats by its kind.
QList<FieldDef> list_fields()
{
    // The four decimal fields differ in scale: amount and fee have 2, weight 3 and qty 0. That
    // lets the tests tell a format taken from the column's entry from one taken from the field.
    return {field("code", FieldKind::Text, 10),       field("pcs", FieldKind::Integer),
            field("rate", FieldKind::Float),          field("amount", FieldKind::Decimal, -1, 2),
            field("weight", FieldKind::Decimal, -1, 3), field("fee", FieldKind::Decimal, -1, 2),
            field("qty", FieldKind::Decimal, -1, 0),  field("day", FieldKind::Date),
            field("stamp", FieldKind::DateTime),      field("paid", FieldKind::Boolean)};
}

// The 52 seconds matter: the cell's format shows minutes only, but the stored number must still
// hold the seconds.
const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 37, 52));

// Under a title and a header these become sheet rows 3, 4 and 5: ordinary values, then zeros and
// NULLs with a code of digits only, then negatives, the earliest date and a NULL flag.
RowSet list_rows()
{
    return rows_of(list_fields(),
                   {{"W1", 3, 1.5, dec("12.50"), dec("2.345"), dec("7.10"), dec("4"), QDate(2024, 3, 5), stamp, true},
                    {"00123", QVariant(), QVariant(), dec("0.00"), QVariant(), QVariant(), dec("0"), QVariant(),
                     QVariant(), false},
                    {QVariant(), -2, -0.25, dec("-3.10"), dec("0.5"), QVariant(), dec("-1"), QDate(1900, 1, 1),
                     QDateTime(QDate(2024, 12, 31), QTime(23, 59)), QVariant()}});
}

// The columns of list_fields() in order, then an empty text column; fee and
// qty have no decimals entry.
QList<Column> list_columns()
{
    // "AMOUNT" is upper case on purpose, to show that a field is found whatever the case of its
    // name. In the sheet the columns run from A (code) to K (no field).
    return {{"code", "運單號", "0", "12"}, {"pcs", "件數", "0"},   {"rate", "費率", "2"},
            {"AMOUNT", "金額", "2"},       {"weight", "重量", "0"}, {"fee", "附加費", ""},
            {"qty", "數量", ""},           {"day", "日期", "0"},    {"stamp", "時間", "0"},
            {"paid", "已付", "0"},         {"", "備註", "0", "20"}};
}

}  // namespace

// Qt Test uses one object for the whole run, so members outlive a test; init() renews the folder,
// while list_sheet_ is kept on purpose.
class tst_excel_engine : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each data row as well. The assignment deletes the previous folder with its
        // files, so a workbook can't be read again by a later row.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // --------------------------------------------------------------- layout

    // Titles go where their rows and columns say; the header row follows the
    // lowest title and the records the header.
    void titles_and_header_data()
    {
        QTest::addColumn<QList<QList<int>>>("titles");  // row, column, size
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QStringList>("title_cells");
        QTest::addColumn<int>("header_row");

        // The expected header row is the highest title row plus one, so it is 1 when there are no
        // titles.
        QTest::newRow("no titles") << QList<QList<int>>{} << false << QStringList{} << 1;
        QTest::newRow("the column chooser's title at C1")
            << QList<QList<int>>{{1, 3, 15}} << false << QStringList{"C1"} << 2;
        // Rows 3 and 2, in that order, must give header row 4: it is the largest row that counts,
        // not the last one listed.
        QTest::newRow("titles out of row order")
            << QList<QList<int>>{{3, 3, 13}, {2, 1, 13}} << false << QStringList{"C3", "A2"} << 4;
        QTest::newRow("serial column under a title")
            << QList<QList<int>>{{1, 2, 15}} << true << QStringList{"B1"} << 2;
    }

    void titles_and_header()
    {
        QFETCH(QList<QList<int>>, titles);
        QFETCH(bool, serial);
        QFETCH(QStringList, title_cells);
        QFETCH(int, header_row);

        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text), field("pcs", FieldKind::Integer)},
                        {{"A", 1}, {"B", 2}}));
        auto* dialog = new StepDialog;
        TCo_common_excel& block = *dialog->export_block;
        fill_columns(block, {{"code", "編號", "0"}, {"pcs", "件數", "0"}});
        for (qsizetype i = 0; i < titles.size(); ++i)
            add_title(block, QStringLiteral("標題%1").arg(i + 1), titles[i][0], titles[i][1],
                      QString::number(titles[i][2]));
        block.serial_column = serial;
        // No extension given; the engine adds ".xlsx", the name read back below.
        block.file_name = dir_->filePath("list");
        block.dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
        // The worker must be over by the time the dialog has closed, before the dialog is deleted.
        QVERIFY(worker_ended(dialog));
        dialog->deleteLater();

        const Sheet sheet = read_sheet(dir_->filePath("list.xlsx"));
        QVERIFY(sheet.read);
        for (qsizetype i = 0; i < title_cells.size(); ++i) {
            const Cell title = sheet.cells.value(title_cells[i]);
            QCOMPARE(title.value, QStringLiteral("標題%1").arg(i + 1));
            QCOMPARE(title.font_size, double(titles[i][2]));
        }
        // The serial column takes A and moves the fields one to the right. Titles don't move: the
        // one given for column 2 is expected at B1 in that case.
        const int first = serial ? 2 : 1;
        // Builds a reference from 1-based numbers, so (2, 3) gives "B3"; works for the
        // single-letter columns A to Z.
        const auto ref = [](int col, int row) { return QString(QChar('A' + col - 1)) + QString::number(row); };
        QCOMPARE(sheet.cells.value(ref(first, header_row)).value, QString("編號"));
        QCOMPARE(sheet.cells.value(ref(first + 1, header_row)).value, QString("件數"));
        QCOMPARE(sheet.cells.value(ref(first, header_row + 1)).value, QString("A"));
        // The second record's second field, as the text found in the XML; the number 2 is stored
        // without decimals.
        QCOMPARE(sheet.cells.value(ref(first + 1, header_row + 2)).value, QString("2"));
        // Two records end at header row + 2; the next row must not even have styled empty cells.
        QVERIFY(!sheet.cells.contains(ref(first, header_row + 3)));
        // Nothing but the titles above the header.
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            if (QStringView(it.key()).mid(1).toInt() < header_row)
                QVERIFY2(title_cells.contains(it.key()), qPrintable(it.key()));
        if (serial) {
            QCOMPARE(sheet.cells.value(ref(1, header_row)).value, QString("序號"));
            QCOMPARE(sheet.cells.value(ref(1, header_row + 1)).value, QString("1"));
            QCOMPARE(sheet.cells.value(ref(1, header_row + 2)).value, QString("2"));
            // The serial numbers get the same frame and font size as the field columns.
            QVERIFY(sheet.cells.value(ref(1, header_row + 2)).border);
            QCOMPARE(sheet.cells.value(ref(1, header_row + 2)).font_size, 11.0);
            // Four characters wide, with a tolerance of one for the padding that the file adds to
            // a width.
            QVERIFY(qAbs(sheet.widths.value(1) - 4) < 1);
        } else {
            QVERIFY(!sheet.cells.contains(ref(1, header_row)) || sheet.cells.value(ref(1, header_row)).value == "編號");
        }
    }

    // ---------------------------------------------------------------- values

    // Every cell by the kind of its field: value, number format, alignment.
    void values_by_field_type_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("type");  // "-": an empty cell (style only)
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("left");

        // A null time counts as midnight, so this is a whole number of days.
        const double day = serial(QDateTime(QDate(2024, 3, 5), QTime()));
        // Header row 2 (one title at C1), records from row 3.
        QTest::newRow("header") << "D2" << "inlineStr" << 0.0 << "金額" << "0.00" << true;
        QTest::newRow("text") << "A3" << "inlineStr" << 0.0 << "W1" << "@" << false;
        // Written as a number it would lose its leading zeros and become 123.
        QTest::newRow("text of digits stays text") << "A4" << "inlineStr" << 0.0 << "00123" << "@" << false;
        // NULL gives a cell without a value but with the column's format, so the grid of borders
        // has no gaps.
        QTest::newRow("NULL text") << "A5" << "-" << 0.0 << "" << "@" << false;
        QTest::newRow("integer") << "B3" << "" << 3.0 << "" << "0" << false;
        QTest::newRow("negative integer") << "B5" << "" << -2.0 << "" << "0" << false;
        QTest::newRow("NULL integer") << "B4" << "-" << 0.0 << "" << "0" << false;
        QTest::newRow("float") << "C3" << "" << 1.5 << "" << "0.00" << false;
        QTest::newRow("decimal with entry 2") << "D3" << "" << 12.5 << "" << "0.00" << true;
        // A decimal of zero is left blank, unlike a false flag below, which is written as 0.
        QTest::newRow("zero decimal is empty") << "D4" << "-" << 0.0 << "" << "0.00" << true;
        QTest::newRow("negative decimal") << "D5" << "" << -3.1 << "" << "0.00" << true;
        // The column's entry 0 wins over the field's scale of 3, but only for display: the number
        // stays 2.345.
        QTest::newRow("decimal with entry 0") << "E3" << "" << 2.345 << "" << "0" << true;
        // With an empty entry the field's own scale decides: 2 gives "0.00", and qty with scale 0
        // gives "0".
        QTest::newRow("decimal without entry, scale 2") << "F3" << "" << 7.1 << "" << "0.00" << true;
        QTest::newRow("NULL decimal") << "F4" << "-" << 0.0 << "" << "0.00" << true;
        QTest::newRow("decimal without entry, scale 0") << "G3" << "" << 4.0 << "" << "0" << true;
        QTest::newRow("zero decimal without entry") << "G4" << "-" << 0.0 << "" << "0" << true;
        QTest::newRow("date") << "H3" << "" << day << "" << "yyyy-mm-dd" << false;
        // 1 January 1900 is day 1 of a sheet. The number stands here directly because serial()
        // would give 2 for a date before March 1900.
        QTest::newRow("first day of the sheet") << "H5" << "" << 1.0 << "" << "yyyy-mm-dd" << false;
        // The number includes the 52 seconds that the format hides.
        QTest::newRow("date-time to the minute") << "I3" << "" << serial(stamp) << "" << "yyyy-mm-dd hh:mm" << false;
        QTest::newRow("late date-time")
            << "I5" << "" << serial(QDateTime(QDate(2024, 12, 31), QTime(23, 59))) << "" << "yyyy-mm-dd hh:mm" << false;
        QTest::newRow("true") << "J3" << "" << 1.0 << "" << "" << false;
        QTest::newRow("false") << "J4" << "" << 0.0 << "" << "" << false;
        // Flags have no blank state in the sheet: NULL is written as 0, where other kinds leave
        // the cell empty.
        QTest::newRow("NULL flag is false") << "J5" << "" << 0.0 << "" << "" << false;
        // A column without a field still gets its frame and the text format in each record's row.
        QTest::newRow("column without a field") << "K3" << "-" << 0.0 << "" << "@" << false;
        QTest::newRow("its header") << "K2" << "inlineStr" << 0.0 << "備註" << "@" << false;
    }

    // All data rows check the same workbook: the first one to run exports it and the rest use the
    // copy in list_sheet_, so any row can also be run alone.
    void values_by_field_type()
    {
        QFETCH(QString, ref);
        QFETCH(QString, type);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, left);

        // Tests the sheet read back rather than a file, as init() has already removed the folder
        // of the previous data row.
        if (!list_sheet_.read) {
            ScriptedSeam seam;
            RecordSet rs;
            rs.load(list_rows());
            auto* dialog = new StepDialog;
            TCo_common_excel& block = *dialog->export_block;
            fill_columns(block, list_columns());
            add_title(block, "客戶清單", 1, 3);
            // An ".xls" name is turned into ".xlsx"; the checks below want the new file and no
            // file under the old name.
            block.file_name = dir_->filePath("list.xls");
            block.dataset = &rs;
            QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
            // One box only, and it counts the three records without the title and the header.
            QCOMPARE(seam.texts(), QStringList{saved_box.arg(3)});
            dialog->deleteLater();
            QVERIFY(!QFile::exists(dir_->filePath("list.xls")));
            list_sheet_ = read_sheet(dir_->filePath("list.xlsx"));
            QVERIFY(list_sheet_.read);
        }
        QVERIFY2(list_sheet_.cells.contains(ref), "every cell of the range is written, empty ones for their borders");
        const Cell cell = list_sheet_.cells.value(ref);
        if (type == "-") {
            QVERIFY2(!cell.has_value, qPrintable(cell.value));
        } else {
            QVERIFY(cell.has_value);
            QCOMPARE(cell.type, type);
            // Numbers are compared as numbers, since the XML may spell one value in several ways.
            // One second is about 1.2e-5 of a day, so the tolerance of 1e-9 still catches a time
            // cut to the minute.
            if (type.isEmpty())
                QVERIFY2(qAbs(cell.value.toDouble() - number) < 1e-9, qPrintable(cell.value));
            else
                QCOMPARE(cell.value, text);
        }
        // Checked for empty cells as well: format, alignment, border and size belong to the
        // column, whether there is a value or not.
        QCOMPARE(cell.format, format);
        QCOMPARE(cell.align_left, left);
        QVERIFY(cell.border);
        QCOMPARE(cell.font_size, 11.0);
    }

    void column_widths()
    {
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(list_rows());
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, list_columns());
        dialog->export_block->file_name = dir_->filePath("list");
        dialog->export_block->dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
        dialog->deleteLater();
        const Sheet sheet = read_sheet(dir_->filePath("list.xlsx"));
        // The sheet stores a width with the padding of its default font.
        QVERIFY(qAbs(sheet.widths.value(1) - 12) < 1);
        QVERIFY(qAbs(sheet.widths.value(2) - 10) < 1);
        QVERIFY(qAbs(sheet.widths.value(11) - 20) < 1);
        // Without a template the engine sets no row heights; compare the 20 points of a template
        // export.
        QVERIFY(sheet.heights.isEmpty());
    }

    // The rows in view, in the data set's sort and filter; the data set's
    // current row stays where it was.
    void rows_in_view_order()
    {
        ScriptedSeam seam;
        RecordSet rs;
        // The filter drops X9 and the sort turns W1, W3, W2 into W3, W2, W1. The load order
        // differs from both sort directions, so an export in load order can't pass by chance.
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"W1"}, {"X9"}, {"W3"}, {"W2"}}));
        QVERIFY(rs.set_sort("code DESC"));
        QVERIFY(rs.set_filter(Filter::starts_with("code", "W")));
        // Position 1 of the view is W2, neither the first nor the last row, so an export that
        // moved the current row and left it at an end would be noticed.
        QVERIFY(rs.set_current(1));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}});
        dialog->export_block->file_name = dir_->filePath("list");
        dialog->export_block->dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
        dialog->deleteLater();
        QCOMPARE(rs.current(), 1);
        const Sheet sheet = read_sheet(dir_->filePath("list.xlsx"));
        QCOMPARE(sheet.cells.value("A2").value, QString("W3"));
        QCOMPARE(sheet.cells.value("A3").value, QString("W2"));
        QCOMPARE(sheet.cells.value("A4").value, QString("W1"));
        // Three rows are in view under the header in row 1; the filtered-out fourth must leave no
        // trace.
        QVERIFY(!sheet.cells.contains("A5"));
    }

    // ------------------------------------------------------- steps and boxes

    // The dialog hears every step in order and shows what it says.
    void steps_of_an_export()
    {
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"A"}, {"B"}, {"C"}}));
        auto* dialog = new StepDialog;
        auto* Label1 = child<QLabel>(dialog, "Label1");
        auto* ProgressBar1 = child<QProgressBar>(dialog, "ProgressBar1");
        QCOMPARE(dialog->objectName(), QString("co_common_excelout_processdialog"));
        QCOMPARE(dialog->windowTitle(), QString("EXCEL格式導出"));
        QCOMPARE(Label1->text(), QString("准備導出"));
        QVERIFY(Label1->font().underline());
        QCOMPARE(Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Before a run the dialog is idle: the timer is off and the label still has its starting
        // text.
        QVERIFY(!dialog->Timer1->isActive());
        QVERIFY(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        // The block must point back at its dialog, as that is the window the steps are meant for.
        QCOMPARE(dialog->export_block->progress_window.data(), static_cast<QObject*>(dialog));

        QStringList labels;
        // Reads the label after each step, because a text such as the one for saving is replaced
        // before the run ends.
        dialog->after_step = [&labels](StepDialog* d, int) { labels << child<QLabel>(d, "Label1")->text(); };
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}});
        add_title(*dialog->export_block, "清單", 1, 3);
        dialog->export_block->file_name = dir_->filePath("list");
        dialog->export_block->dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));

        // Each pair is a step and its count. Step 4 comes once per record with its sheet row: the
        // title is in row 1 and the header in row 2, so the records give 3, 4 and 5. Step 3 brings
        // 4, which the bar has as its maximum, and step 6 brings 3, the number in the saved box.
        const QList<QPair<int, qintptr>> expected = {{1, 1}, {3, 4}, {4, 3}, {4, 4}, {4, 5}, {5, 1}, {6, 3}, {8, 1}};
        QCOMPARE(dialog->steps, expected);
        QCOMPARE(labels.first(), QString("正在導出"));
        QVERIFY(labels.contains("正在保存"));
        QCOMPARE(labels.last(), QString("保存成功"));
        QCOMPARE(ProgressBar1->maximum(), 4);
        // The bar must end full, not one short.
        QCOMPARE(ProgressBar1->value(), 4);
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().at(0).text, QString("共保存3筆！！！"));
        QCOMPARE(seam.messages().at(0).title, QString("提示"));
        QCOMPARE(seam.messages().at(0).icon, seam::Icon::Information);
        QVERIFY(worker_ended(dialog));
        // saved() is what tells a finished export from a worker that merely stopped.
        QVERIFY(dialog->export_block->export_thread->saved());
        delete dialog;
    }

    void empty_data_set()
    {
        ScriptedSeam seam;
        RecordSet rs;
        // Defines fields without loading rows: the data set is open but empty, which is no
        // failure, unlike the closed one among the failures.
        rs.define({field("code", FieldKind::Text), field("amount", FieldKind::Decimal, -1, 2)});
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}, {"amount", "金額", "2"}});
        add_title(*dialog->export_block, "清單", 1, 3);
        dialog->export_block->file_name = dir_->filePath("empty");
        dialog->export_block->dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
        QCOMPARE(seam.texts(), QStringList{"共保存0筆！！！"});
        // No step 4, since there is no record to write; the remaining steps are those of a normal
        // export.
        QCOMPARE(dialog->step_numbers(), QList<int>({1, 3, 5, 6, 8}));
        dialog->deleteLater();
        const Sheet sheet = read_sheet(dir_->filePath("empty.xlsx"));
        QCOMPARE(sheet.cells.value("C1").value, QString("清單"));
        QCOMPARE(sheet.cells.value("A2").value, QString("編號"));
        QCOMPARE(sheet.cells.value("B2").value, QString("金額"));
        // Just the title and the header row hold values.
        QCOMPARE(sheet.value_row_count(), 2);
    }

    // A failure shows the warning, never the saved box, and leaves no file.
    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("steps");
        // Steps 7 and 8 straight after 1: the fault is found before any row is written.
        QTest::newRow("folder that does not exist") << "missing/list" << "" << QList<int>{1, 7, 8};
        // failures() creates a folder named "taken.xlsx", so the name is in use once the extension
        // is added.
        QTest::newRow("name of a folder") << "taken" << "" << QList<int>{1, 7, 8};
        // Found only when the workbook is written at the end (even for root).
        QTest::newRow("folder that takes no files") << "/proc/kestrova-excel" << "" << QList<int>{1, 3, 4, 5, 7, 8};
        QTest::newRow("empty file name") << " " << "" << QList<int>{1, 7, 8};
        QTest::newRow("field the data set lacks") << "list" << "field" << QList<int>{1, 7, 8};
        QTest::newRow("no data set") << "list" << "dataset" << QList<int>{1, 7, 8};
        QTest::newRow("closed data set") << "list" << "closed" << QList<int>{1, 7, 8};
        // The fault puts the title in row 0, while rows count from 1.
        QTest::newRow("title outside the sheet") << "list" << "title" << QList<int>{1, 7, 8};
        QTest::newRow("template that is missing") << "list" << "template" << QList<int>{1, 7, 8};
    }

    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QList<int>, steps);
        // Made for each data row, since the temporary folder is new every time; only the "taken"
        // case runs into it.
        QVERIFY(QDir(dir_->path()).mkdir("taken.xlsx"));

        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"A"}}));
        auto* dialog = new StepDialog;
        auto* Label1 = child<QLabel>(dialog, "Label1");
        TCo_common_excel& block = *dialog->export_block;
        fill_columns(block, {{fault == "field" ? "nosuch" : "code", "編號", "0"}});
        add_title(block, "清單", fault == "title" ? 0 : 1, 3);
        // An absolute path and a blank name are passed on unchanged. Joined to the folder, the
        // blank would become a path that is no longer blank, and the case would test nothing.
        block.file_name = file.startsWith('/') || file.trimmed().isEmpty() ? file : dir_->filePath(file);
        block.dataset = fault == "dataset" ? nullptr : &rs;
        if (fault == "closed")
            rs.close();
        if (fault == "template") {
            block.use_template = true;
            block.template_file = dir_->filePath("none.xlsx");
        }
        QCOMPARE(run(seam, dialog), int(QDialog::Rejected));
        // Pins down how far the export came, so a fault found at the wrong stage fails even if the
        // warning is right.
        QCOMPARE(dialog->step_numbers(), steps);
        QCOMPARE(seam.texts(), QStringList{failed_box});
        QCOMPARE(seam.messages().at(0).title, QString("警告"));
        QCOMPARE(seam.messages().at(0).icon, seam::Icon::Warning);
        QCOMPARE(Label1->text(), QString("異常錯誤"));
        QVERIFY(worker_ended(dialog));
        QVERIFY(!dialog->export_block->export_thread->saved());
        dialog->deleteLater();
        // Lists files only, so the folder "taken.xlsx" doesn't count; a half-written or temporary
        // workbook would.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists("/proc/kestrova-excel.xlsx"));
    }

    // An existing file is replaced only on Yes; No leaves it and ends at once.
    void overwrite_question_data()
    {
        QTest::addColumn<seam::Button>("answer");
        QTest::newRow("no") << seam::No;
        QTest::newRow("yes") << seam::Yes;
    }

    void overwrite_question()
    {
        QFETCH(seam::Button, answer);
        const QString existing = dir_->filePath("清單.xlsx");
        {
            // The inner block closes the file, which also flushes it, before the export looks at
            // it.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old workbook");
        }
        ScriptedSeam seam;
        // Given before the run, because run() returns only when the dialog has closed and the
        // question comes up in between.
        seam.answer(answer);
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"A"}, {"B"}}));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}});
        // The name as a save dialog of the old ".xls" kind gives it.
        dialog->export_block->file_name = dir_->filePath("清單.xls");
        dialog->export_block->dataset = &rs;
        const int result = run(seam, dialog);
        QVERIFY(worker_ended(dialog));
        QCOMPARE(seam.messages().at(0).text, overwrite_text);
        QCOMPARE(seam.messages().at(0).title, QString("提示"));
        // The question offers Yes and No with No preselected, so pressing Enter without reading
        // keeps the old file.
        QCOMPARE(seam.messages().at(0).buttons, seam::Yes | seam::No);
        QCOMPARE(seam.messages().at(0).default_button, seam::No);
        if (answer == seam::No) {
            QCOMPARE(result, int(QDialog::Rejected));
            // Step 9 is the question. After a No neither the failure step 7 nor the closing step 8
            // follows, and no second box appears.
            QCOMPARE(dialog->step_numbers(), QList<int>({1, 9}));
            QCOMPARE(seam.texts(), QStringList{overwrite_text});
            QFile f(existing);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old workbook"));
        } else {
            QCOMPARE(result, int(QDialog::Accepted));
            // After a Yes the export continues with the same steps as one that had nothing to ask.
            QCOMPARE(dialog->step_numbers(), QList<int>({1, 9, 3, 4, 5, 6, 8}));
            QCOMPARE(seam.texts(), QStringList({overwrite_text, saved_box.arg(2)}));
            // Reading it as a workbook proves that the old bytes are gone; without titles the
            // header is in row 1 and the second record in A3.
            const Sheet sheet = read_sheet(existing);
            QCOMPARE(sheet.cells.value("A3").value, QString("B"));
        }
        // For both answers: no file under the ".xls" name and no leftover temporary file.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"清單.xlsx"});
        dialog->deleteLater();
    }

    // ------------------------------------------------------------- template

    // A copy of the template gets the titles and the records under its own
    // header, rows 20 points high, and the template itself stays as it was.
    void template_export()
    {
        const QString template_path = dir_->filePath("type2.xlsx");
        {
            // The writer counts rows and columns from 0, unlike the block's titles: (3, 1) is B4.
            // The template gets a heading in A1 and its column header in row 4.
            XlsxSheetWriter maker(template_path);
            maker.set_width(0, 30);
            maker.text(0, 0, "報關清單");
            maker.text(3, 0, "袋號");
            maker.text(3, 1, "淨重");
            maker.text(3, 2, "說明");
            QVERIFY(maker.close());
        }
        // Taken before the export, to be compared byte by byte at the end.
        const QByteArray template_bytes = [&] {
            QFile f(template_path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("bagno", FieldKind::Text), field("nw", FieldKind::Decimal, -1, 2),
                         field("descr", FieldKind::Text)},
                        {{"B01", dec("1.25"), "衣服"}, {"B02", dec("0"), "鞋"}}));
        auto* dialog = new StepDialog;
        TCo_common_excel& block = *dialog->export_block;
        // The column titles are empty because the template brings its own header.
        fill_columns(block, {{"bagno", "", "0"}, {"nw", "", "2"}, {"descr", "", "0"}});
        add_title(block, "日期：2024-03-05 航班：CI100-123", 2, 1, "13");
        // This empty title only sets the position: the header row follows the lowest title, so row
        // 3 makes it row 4, where the template has its header, and the records begin in row 5.
        // Without it they would start one row higher.
        add_title(block, "", 3, 3, "13");
        block.use_template = true;
        block.template_file = template_path;
        block.file_name = dir_->filePath("report");
        block.dataset = &rs;
        QCOMPARE(run(seam, dialog), int(QDialog::Accepted));
        QCOMPARE(seam.texts(), QStringList{saved_box.arg(2)});
        dialog->deleteLater();

        const Sheet sheet = read_sheet(dir_->filePath("report.xlsx"));
        QVERIFY(sheet.read);
        QCOMPARE(sheet.cells.value("A1").value, QString("報關清單"));
        QCOMPARE(sheet.cells.value("A2").value, QString("日期：2024-03-05 航班：CI100-123"));
        QCOMPARE(sheet.cells.value("A2").font_size, 13.0);
        // The template's header, untouched by the column titles.
        QCOMPARE(sheet.cells.value("A4").value, QString("袋號"));
        QCOMPARE(sheet.cells.value("B4").value, QString("淨重"));
        QCOMPARE(sheet.cells.value("A5").value, QString("B01"));
        QVERIFY(qAbs(sheet.cells.value("B5").value.toDouble() - 1.25) < 1e-9);
        QCOMPARE(sheet.cells.value("B5").format, QString("0.00"));
        QVERIFY(sheet.cells.value("B5").align_left);
        QVERIFY(sheet.cells.value("B5").border);
        QVERIFY(!sheet.cells.value("B6").has_value);  // zero amount
        QCOMPARE(sheet.cells.value("C6").value, QString("鞋"));
        // An empty styled cell would be accepted below the last record, but no value.
        QVERIFY(!sheet.cells.contains("A7") || !sheet.cells.value("A7").has_value);
        // Rows of the range 20 high; the template's widths kept.
        QCOMPARE(sheet.heights.value(4), 20.0);
        // The 20 points cover the range from the header in row 4 to the last record in row 6; row
        // 7 is outside it.
        QCOMPARE(sheet.heights.value(6), 20.0);
        QVERIFY(!sheet.heights.contains(7));
        QVERIFY(qAbs(sheet.widths.value(1) - 30) < 1);

        QFile f(template_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The engine must work on a copy; even saving the template again with equal content could
        // change its bytes.
        QCOMPARE(f.readAll(), template_bytes);
    }

    // ---------------------------------------------------- closing and cancel

    // The user can close it neither with Esc nor from the window frame.
    void user_cannot_close_it()
    {
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"A"}}));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}});
        dialog->export_block->file_name = dir_->filePath("list");
        dialog->export_block->dataset = &rs;
        bool stayed = false;
        // Sets its own callback instead of using run(), as the attempts to close must happen while
        // the dialog is shown.
        seam.on_dialog([&stayed](QDialog* shown) {
            QTest::keyClick(shown, Qt::Key_Escape);
            QCloseEvent close;
            // Marks the event as coming from the window system, as one from the frame's close
            // button does; otherwise it would look like a close by the program.
            QSpontaneKeyEvent::setSpontaneous(&close);
            QApplication::sendEvent(shown->windowHandle(), &close);
            // Read before the wait below, because the finished export hides the dialog anyway.
            stayed = shown->isVisible();
            if (!QTest::qWaitFor([shown] { return !shown->isVisible(); }, 60000))
                return -1;
            return shown->result();
        });
        QCOMPARE(seam::run_dialog(dialog), int(QDialog::Accepted));
        QVERIFY(stayed);
        dialog->deleteLater();
    }

    // The program closes the dialog while the worker waits for the overwrite
    // answer: the worker ends, the old file stays.
    void close_while_the_worker_waits()
    {
        const QString existing = dir_->filePath("list.xlsx");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old workbook");
        }
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(rows_of({field("code", FieldKind::Text)}, {{"A"}}));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}});
        dialog->export_block->file_name = dir_->filePath("list");
        dialog->export_block->dataset = &rs;
        bool waiting = false;
        // Runs while the question is up and before its answer is handed over, so the dialog closes
        // at the moment the worker depends on it.
        seam.on_message([&](const ShownMessage& shown) {
            if (shown.text != overwrite_text)
                return;
            // Shows that the worker really was held up by the question; otherwise the test would
            // cover an ordinary close.
            waiting = dialog->export_block->export_thread->is_waiting();
            dialog->reject();
        });
        // The Yes reaches a dialog that is already rejected and must no longer count: the old file
        // has to survive it.
        seam.answer(seam::Yes);
        QCOMPARE(run(seam, dialog), int(QDialog::Rejected));
        QVERIFY(waiting);
        QVERIFY(worker_ended(dialog));
        // Nothing after the question: the worker neither goes on writing nor reports a failure.
        QCOMPARE(dialog->step_numbers(), QList<int>({1, 9}));
        QCOMPARE(seam.texts(), QStringList{overwrite_text});
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old workbook"));
        dialog->deleteLater();
    }

    // A close while rows are written stops the worker and waits for it; the
    // workbook is abandoned, nothing is reported.
    void close_while_writing()
    {
        ScriptedSeam seam;
        RecordSet rs;
        // Enough rows that the worker is still writing when the first step 4 is handled.
        rs.load(many_rows(300000));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}, {"pcs", "件數", "0"}});
        dialog->export_block->file_name = dir_->filePath("big");
        dialog->export_block->dataset = &rs;
        // Counted beforehand, because the process may hold other deleted files; only the
        // difference matters.
        const int deleted_files = open_deleted_files();
        bool ended_in_close = false;
        dialog->after_step = [&ended_in_close](StepDialog* d, int step) {
            // Acts on the first step 4 only: once rejected the dialog is hidden, and steps that
            // still arrive are ignored.
            if (step != 4 || !d->isVisible())
                return;
            d->reject();
            // Asked directly after reject() returns, with no events run in between, so the wait
            // for the worker must happen inside the close itself.
            ended_in_close = worker_ended(d);
        };
        QCOMPARE(run(seam, dialog), int(QDialog::Rejected));
        QVERIFY(ended_in_close);
        // Step 5 would mean that the worker had gone on to save.
        QVERIFY(!dialog->step_numbers().contains(5));
        QVERIFY(!dialog->export_block->export_thread->saved());
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        // An abandoned workbook must also close its temporary file; deleted but still open, it
        // would go on using disk space unseen by the folder listing above.
        QCOMPARE(open_deleted_files(), deleted_files);
        dialog->deleteLater();
    }

    // Destroying the dialog while its worker runs: the worker stops by
    // itself and is gone without a crash.
    void destroy_while_writing()
    {
        ScriptedSeam seam;
        RecordSet rs;
        rs.load(many_rows(300000));
        auto* dialog = new StepDialog;
        fill_columns(*dialog->export_block, {{"code", "編號", "0"}, {"pcs", "件數", "0"}});
        dialog->export_block->file_name = dir_->filePath("big");
        dialog->export_block->dataset = &rs;
        const int deleted_files = open_deleted_files();
        // Shown without a modal run, so the test keeps control and can delete the dialog in
        // mid-export.
        dialog->show();
        // Deleting earlier could hit a worker that hasn't begun to write, which is an easier case.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->step_numbers().contains(4), 30000);
        // A QPointer turns null when the thread object is destroyed, so it can still be asked
        // after the dialog and its block are gone.
        QPointer<QThread> worker = dialog->export_block->export_thread.get();
        QVERIFY(worker && worker->isRunning());
        delete dialog;
        // The worker may outlive the dialog for a moment; what counts is that the thread object
        // itself goes away while events run.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 30000);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(open_deleted_files(), deleted_files);
        QCOMPARE(seam.texts(), QStringList());
    }

private:
    // Rows W0, W1 and so on, each with its index as pcs; built in memory, so a large count costs
    // little beside the export.
    static RowSet many_rows(int count)
    {
        RowSet rows;
        rows.set_fields({field("code", FieldKind::Text), field("pcs", FieldKind::Integer)});
        for (int i = 0; i < count; ++i)
            rows.append_row({QStringLiteral("W%1").arg(i), i});
        return rows;
    }

    // The folder of the current test or data row; renewed by init() and deleted with its content.
    std::unique_ptr<QTemporaryDir> dir_;
    // The workbook shared by the rows of values_by_field_type(); its read flag tells whether it
    // has been exported yet.
    Sheet list_sheet_;
};

QTEST_MAIN(tst_excel_engine)
#include "tst_excel_engine.moc"

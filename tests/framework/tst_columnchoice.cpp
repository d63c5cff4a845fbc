// The column chooser and the Excel column choice dialogs, driven through
// their objectNames over a grid of waybills in a temporary application
// folder: moving titles, applying the choice to the grid, fieldtype.ini and
// format.ini written and read back, the export through the engine and
// through the grid writer read back from the written workbooks.

#include "apppath.h"
#include "datagrid.h"
#include "excel_big5_setformatdlg.h"
#include "excel_importdlg.h"
#include "excel_setformatdlg.h"
#include "field_dlg.h"
#include "gridcolumns.h"
#include "inifile.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>


#include <memory>

// Makes GridColumn known to the meta-type system, so that QList<GridColumn> can be a data column
// of field_dialog_applies_data. The macro has to stand at global scope, ahead of the namespace
// below.
Q_DECLARE_METATYPE(GridColumn)

namespace {

// Serves in three roles: the key handed to the dialogs, both the section and the entry name in the
// ini files, and the title expected in C1 of an engine export.
const QString caption = QStringLiteral("運單列表");

// Three rows in ascending code order, with values that make the exports telling: amounts whose
// trailing zeros are lost in a plain number (0.30), whole and fractional weights, and one note
// that is null.
RowSet waybills()
{
    RowSet r;
    // The values given to append_row below follow this field order by position, so a field added
    // or moved here needs the same change in all three rows.
    r.set_fields({field("code", FieldKind::Text, 10), field("amount", FieldKind::Decimal, -1, 2),
                  field("qty", FieldKind::Integer), field("weight", FieldKind::Float),
                  field("ref", FieldKind::Text, 10), field("note", FieldKind::Text, 20)});
    r.append_row({"W1", dec("12.5"), 3, 1.25, "r1", "臺北"});
    // The null note has to come out of an export as an empty text; engine_export expects {"W2",
    // "0.5", "", "0.3"} for this row.
    r.append_row({"W2", dec("0.30"), 1, 0.5, "r2", QVariant()});
    r.append_row({"W3", dec("7"), 2, 10.0, "r3", "高雄"});
    return r;
}

// 件數 is hidden, as a list window hides a column it does not show.
QList<GridColumn> waybill_columns()
{
    // Many tests click rows by number, so this order is part of their data: with 件數 hidden, the
    // right list starts as 運單號 0, 金額 1, 重量 2, Ref 3, 備註 4.
    return {{"code", "運單號", true, 100, SortMarker::None},  {"amount", "金額", true, 80, SortMarker::None},
            {"qty", "件數", false, 50, SortMarker::None},     {"weight", "重量", true, 64, SortMarker::None},
            {"ref", "Ref", true, 60, SortMarker::None},       {"note", "備註", true, 120, SortMarker::None}};
}

// A grid over its own copy of the test rows. The grid is given a pointer to rows, so rows is
// declared first: members are destroyed in reverse order and the grid goes while its record set
// still exists.
struct Waybills {
    RecordSet rows;
    DataGrid grid;
    explicit Waybills(const QList<GridColumn>& columns = waybill_columns())
    {
        rows.load(waybills());
        grid.set_record_set(&rows);
        grid.set_columns(columns);
    }
    // Titles of the visible columns in grid order, which need not be the order of a dialog's
    // right-hand list.
    QStringList visible() const
    {
        QStringList titles;
        for (int i = 0; i < grid.column_count(); ++i)
            if (grid.column(i).visible)
                titles << grid.column(i).title;
        return titles;
    }
    // Takes hidden columns too, so a test can tell a column that was hidden from one that was
    // moved.
    QStringList order() const
    {
        QStringList titles;
        for (int i = 0; i < grid.column_count(); ++i)
            titles << grid.column(i).title;
        return titles;
    }
};

// One of the four dialogs by kind, shown (not modally).
std::unique_ptr<TdialogForm> make_dialog(const QString& kind, DataGrid* grid, const QString& key)
{
    // The kind must be one of the four names below, since any other leaves this pointer empty when
    // show() is called. The key is a window caption for the first three kinds and the path of the
    // output file for "import".
    std::unique_ptr<TdialogForm> dialog;
    if (kind == "field")
        dialog = std::make_unique<Tfield_dialog>(grid, key);
    else if (kind == "setformat")
        dialog = std::make_unique<Texcel_setformatdialog>(grid, key);
    else if (kind == "big5")
        dialog = std::make_unique<Texcel_big5_setformatdialog>(grid, key);
    else if (kind == "import")
        dialog = std::make_unique<Texcel_importdialog>(grid, key);
    // Shown rather than executed, so the test keeps control and can press buttons; how the dialog
    // ended is then read from its finished signal.
    dialog->show();
    // Clicks need a window that is really on screen. On a timeout the caller gets null, which its
    // QVERIFY(dialog) turns into a failure.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

QListWidget* list(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QListWidget*>(name);
}

// Reads the titles top to bottom as they stand now. The null test in the loop makes a dialog
// without such a list give an empty result instead of a crash.
QStringList items(QWidget* dialog, const QString& name)
{
    QStringList titles;
    QListWidget* l = list(dialog, name);
    for (int i = 0; l && i < l->count(); ++i)
        titles << l->item(i)->text();
    return titles;
}

QPushButton* button(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QPushButton*>(name);
}

// Presses the button with a real mouse click, so its own signal handling runs. QVERIFY2 returns
// from this helper alone: a missing button is recorded as a failure, yet the calling test goes on
// to its next statement.
void click(QWidget* dialog, const QString& name)
{
    QPushButton* b = button(dialog, name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Steps as the user takes them: "no:1" clicks row 1 of ListBox_no,
// "dbl-yes:0" double-clicks row 0 of ListBox_yes, ">", ">>", "<<" and "<"
// press the move buttons.
void run_steps(QWidget* dialog, const QStringList& steps)
{
    // The marks as the steps write them, mapped to the objectNames the dialogs share. Being
    // static, the map is built once for all calls.
    static const QMap<QString, QString> buttons{
        {">", "BitBtn_right"}, {">>", "BitBtn_rightall"}, {"<<", "BitBtn_leftall"}, {"<", "BitBtn_left"}};
    // Row numbers count in the list as it stands when the step runs, not as it was at the start.
    // From yes = C, D, "no:0" and ">" append A, so a following "yes:2" means A.
    for (const QString& step : steps) {
        // Marks are looked up first because they have no colon and would fail the two-part check
        // below.
        if (buttons.contains(step)) {
            click(dialog, buttons.value(step));
            continue;
        }
        const QStringList parts = step.split(':');
        const bool dbl = parts.at(0).startsWith("dbl-");
        // Both "no" and "dbl-no" end in "no"; whatever does not is taken as the right-hand list.
        QListWidget* l = list(dialog, parts.at(0).endsWith("no") ? "ListBox_no" : "ListBox_yes");
        QVERIFY2(l && parts.size() == 2, qPrintable(step));
        // The click goes to the middle of the title, in viewport coordinates. A row number past
        // the end gives a null item and an empty rectangle, so no title is hit; the case "empty
        // source lists move nothing" relies on that.
        const QPoint at = l->visualItemRect(l->item(parts.at(1).toInt())).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        if (dbl) {
            // The window system's order: press, release, double click, release.
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
            // Ends the second press, so the next step does not begin with the button still held
            // down.
            QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
        }
    }
}

// Runs the export engine's progress window to its end.
int wait_for_export(QDialog* progress)
{
    // The spy sees only what is emitted after it is made, so this must be called before the
    // progress window finishes.
    QSignalSpy finished(progress, &QDialog::finished);
    // Gives up after 30 seconds with -1, which is neither QDialog::Rejected (0) nor
    // QDialog::Accepted (1), so a hung export can't pass for a cancelled one.
    if (!QTest::qWaitFor([&] { return finished.count() > 0; }, 30000))
        return -1;
    return progress->result();
}

// Records the file dialogs asked for and hands them on.
class FileRequestLog final : public seam::Backend {
public:
    // Messages, dialogs and sounds pass straight through to inner, so the ScriptedSeam beneath
    // still answers and records them. inner has to be set before the first call arrives.
    seam::Button message(const seam::MessageRequest& r) override { return inner->message(r); }
    int run_dialog(QDialog* d) override { return inner->run_dialog(d); }
    QString file_name(const seam::FileRequest& r) override
    {
        // Stored before the call is passed on, so a request that ends in a cancelled file dialog
        // is counted as well.
        requests.append(r);
        return inner->file_name(r);
    }
    void play_sound(const QString& path, int times) override { inner->play_sound(path, times); }

    // Owns the backend that was installed before this one, until RecordedFiles takes it out again.
    std::unique_ptr<seam::Backend> inner;
    QList<seam::FileRequest> requests;
};

// Installed over a ScriptedSeam for its lifetime.
class RecordedFiles {
public:
    RecordedFiles()
    {
        // The raw pointer is taken before the move, because install_backend takes the log over and
        // the unique_ptr here is empty afterwards.
        auto log = std::make_unique<FileRequestLog>();
        log_ = log.get();
        // install_backend returns the backend it replaces, and that one becomes inner. From here
        // the seam owns the log and the log owns the earlier backend.
        log_->inner = seam::install_backend(std::move(log));
    }
    ~RecordedFiles()
    {
        // Takes the log back out of the seam and keeps it alive to the end of the destructor;
        // without this local the log would be deleted here and log_->inner in the next statement
        // would be gone.
        std::unique_ptr<seam::Backend> mine = seam::install_backend(nullptr);
        // Puts the earlier backend back in place. As a local of a test function this object dies
        // before cleanup() resets seam_, so the two are undone in the reverse order of their
        // making.
        seam::install_backend(std::move(log_->inner));
    }
    const QList<seam::FileRequest>& requests() const { return log_->requests; }

private:
    // Not owned: the log belongs to the seam while it is installed.
    FileRequestLog* log_ = nullptr;
};

// ------------------------------------------------------------ xlsx read-back

QByteArray unzip(const QString& archive, const QString& member)
{
    // Unpacks one member to standard output with the unzip program, which has to be on the search
    // path of the machine that runs the tests.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    // A timeout, a missing archive and a missing member all give an empty array. The XML readers
    // find no elements in that, so the failure shows up later as missing cells in a comparison.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Cell {
    QString text;    // the shown text of a string, the value of a number
    // Filled from the numFmt elements of the workbook alone, so a built-in format, which has no
    // such element, reads as "" too.
    QString format;  // number format code, "" for General
};

// Cells of the first sheet by reference ("C1"), strings resolved.
QMap<QString, Cell> read_sheet(const QString& path)
{
    // Cells refer to shared strings by position, so each si element gets an entry even when it has
    // no text; skipping one would shift all that follow.
    QStringList shared;
    QXmlStreamReader strings(unzip(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared.append(QString());
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    QMap<int, QString> codes;
    // Number format ids by position, as the s attribute of a cell counts them; codes then gives
    // the format text for an id.
    QList<int> xf_formats;
    QXmlStreamReader styles(unzip(path, "xl/styles.xml"));
    // The styles part also holds xf elements under cellStyleXfs. The flag keeps those out, since
    // they would push the positions in xf_formats away from what the cells refer to.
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
    QXmlStreamReader sheet(unzip(path, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    Cell cell;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
            cell = Cell();
            // A cell without the attribute reads as style 0, the default one, and keeps the empty
            // format. The test below also skips a style number beyond the list.
            const int style = sheet.attributes().value("s").toInt();
            if (style > 0 && style < xf_formats.size())
                cell.format = codes.value(xf_formats.at(style));
        } else if (sheet.isStartElement() && (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t"))) {
            // Numbers and shared strings come in a v element, strings written into the cell itself
            // in a t element, so both are read.
            const QString v = sheet.readElementText();
            // With type "s" the value is an index into shared: with "3" the cell's text is the
            // fourth shared string. An index out of range gives an empty text.
            cell.text += type == "s" ? shared.value(v.toInt()) : v;
        } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
            // Stored at the closing tag, when text and format are both complete. A cell without a
            // value is stored as well, so contains() tells whether the file has the cell, not
            // whether it has text.
            cells.insert(ref, cell);
        }
    }
    return cells;
}

// The texts of one sheet row from column A to the last filled one.
QStringList row_texts(const QMap<QString, Cell>& cells, int row)
{
    // Looks at columns A to Z. Gaps before the last cell become empty texts: a row holding nothing
    // but C1 gives {"", "", caption}. Trailing columns with no cell are dropped, so a comparison
    // also checks the number of columns.
    QStringList texts;
    int last = -1;
    for (int c = 0; c < 26; ++c)
        if (cells.contains(QString(QChar('A' + c)) + QString::number(row)))
            last = c;
    for (int c = 0; c <= last; ++c)
        texts << cells.value(QString(QChar('A' + c)) + QString::number(row)).text;
    return texts;
}

}  // namespace

// Qt Test runs each private slot as a test and takes the rows of a test from the slot of the same
// name ending in _data. init() and cleanup() run around each row, so no row sees the files or
// messages of another.
class tst_columnchoice : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous folder with all it holds, so every row starts
        // without ini files and without workbooks.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Comes before a dialog is made, because the ini files and the excel folder are expected
        // inside this folder.
        set_app_dir(dir_->path());
        seam_ = std::make_unique<ScriptedSeam>();
    }

    // Runs after the locals of the test are destroyed, dialogs and RecordedFiles included. The
    // folder stays until the next init() or the end of the run.
    void cleanup() { seam_.reset(); }

    // ------------------------------------------------------------ moving

    void moving_titles_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("no");
        QTest::addColumn<QStringList>("yes");

        // The lists start as no = A, B and yes = C, D.
        QTest::newRow("> moves the selected title to the end")
            << QStringList{"no:0", ">"} << QStringList{"B"} << QStringList{"C", "D", "A"};
        QTest::newRow("< moves the selected title to the end")
            << QStringList{"yes:0", "<"} << QStringList{"A", "B", "C"} << QStringList{"D"};
        QTest::newRow("nothing selected moves nothing")
            << QStringList{">", "<"} << QStringList{"A", "B"} << QStringList{"C", "D"};
        // The second ">" finds nothing selected in the left list, so A stays there although it is
        // the one title left.
        QTest::newRow("a moved title is no longer selected")
            << QStringList{"no:1", ">", ">"} << QStringList{"A"} << QStringList{"C", "D", "B"};
        QTest::newRow(">> appends every title in order")
            << QStringList{">>"} << QStringList() << QStringList{"C", "D", "A", "B"};
        QTest::newRow("<< appends every title in order")
            << QStringList{"<<"} << QStringList{"A", "B", "C", "D"} << QStringList();
        // The first button gives C, D, A, B on the right, and the second carries that order to the
        // left; the starting order A, B, C, D does not come back.
        QTest::newRow(">> then << keeps the order they had")
            << QStringList{">>", "<<"} << QStringList{"C", "D", "A", "B"} << QStringList();
        // After the first "<<" the right list is empty, so "yes:0" hits no title and both "<"
        // presses have nothing to move.
        QTest::newRow("empty source lists move nothing")
            << QStringList{"<<", "<<", "yes:0", "<", "<"} << QStringList{"A", "B", "C", "D"} << QStringList();
        QTest::newRow("double click on the left")
            << QStringList{"dbl-no:1"} << QStringList{"A"} << QStringList{"C", "D", "B"};
        QTest::newRow("double click on the right")
            << QStringList{"dbl-yes:0"} << QStringList{"A", "B", "C"} << QStringList{"D"};
        // A goes right to make C, D, A and returns from row 2, giving B, A on the left; then C
        // follows from row 0.
        QTest::newRow("back and forth")
            << QStringList{"no:0", ">", "yes:2", "<", "yes:0", "<"} << QStringList{"B", "A", "C"}
            << QStringList{"D"};
    }

    void moving_titles()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, no);
        QFETCH(QStringList, yes);
        Waybills w;
        auto dialog = make_dialog("field", &w.grid, caption);
        QVERIFY(dialog);
        // Replaces the titles taken from the grid by four that name no column, so the expected
        // lists depend on the moves alone.
        dialog->findChild<ColumnChooser*>("chooser")->set_titles({"A", "B"}, {"C", "D"});
        run_steps(dialog.get(), steps);
        QCOMPARE(items(dialog.get(), "ListBox_no"), no);
        QCOMPARE(items(dialog.get(), "ListBox_yes"), yes);
        // Moving never touches the grid.
        QCOMPARE(w.visible(), QStringList({"運單號", "金額", "重量", "Ref", "備註"}));
    }

    // Every dialog lists the grid and moves with its own buttons.
    void each_dialog_lists_and_moves_data()
    {
        // The three export dialogs leave the hidden 件數 out of both lists; the column chooser needs
        // it on the left, or it could not be shown again.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("no");
        QTest::addColumn<QStringList>("yes");

        // Hidden columns: on the left for the column chooser, nowhere for
        // the export dialogs.
        const QStringList shown{"運單號", "金額", "重量", "Ref", "備註"};
        QTest::newRow("column chooser") << "field" << "字段顯示選擇" << QStringList{"件數"} << shown;
        QTest::newRow("set format") << "setformat" << "EXCEL導出格式" << QStringList() << shown;
        QTest::newRow("big5") << "big5" << "EXCEL導出繁簡體格式" << QStringList() << shown;
        QTest::newRow("import") << "import" << "EXCEL導出格式" << QStringList() << shown;
    }

    void each_dialog_lists_and_moves()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, no);
        QFETCH(QStringList, yes);
        Waybills w;
        // The import dialog takes an output path in place of a caption. Nothing is exported here,
        // so no file of that name is written.
        auto dialog = make_dialog(kind, &w.grid, kind == "import" ? dir_->filePath("x") : caption);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(items(dialog.get(), "ListBox_no"), no);
        QCOMPARE(items(dialog.get(), "ListBox_yes"), yes);

        // 金額 goes left, then 運單號, then "<<" sends the remaining 重量, Ref, 備註 after them. In the
        // column chooser 件數 was already on the left and so comes first.
        run_steps(dialog.get(), {"yes:1", "<", "dbl-yes:0", "<<", "no:0", ">", "dbl-no:0"});
        // "<<" left every title on the left in this order; ">" and the
        // double click took the first two back.
        const QStringList all = no + QStringList{"金額", "運單號", "重量", "Ref", "備註"};
        QCOMPARE(items(dialog.get(), "ListBox_yes"), all.mid(0, 2));
        // The two titles already on the right stay in front and the others are appended, which
        // gives the full order of the left list again.
        run_steps(dialog.get(), {">>"});
        QCOMPARE(items(dialog.get(), "ListBox_no"), QStringList());
        QCOMPARE(items(dialog.get(), "ListBox_yes"), all);
        run_steps(dialog.get(), {"<<"});
        QCOMPARE(items(dialog.get(), "ListBox_no"), all);
        QCOMPARE(items(dialog.get(), "ListBox_yes"), QStringList());
    }

    // ------------------------------------------------------------ column chooser

    void field_dialog_applies_data()
    {
        QTest::addColumn<QList<GridColumn>>("columns");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("visible");

        const QList<GridColumn> waybill = waybill_columns();
        // 件數 is appended at the end of the right list, yet the expected result has it second: the
        // choice sets visibility and leaves the columns in their places.
        QTest::newRow("show a hidden column, hide another")
            << waybill << QStringList{"no:0", ">", "yes:0", "<"} << "BitBtn3" << int(QDialog::Accepted)
            << QStringList{"金額", "件數", "重量", "Ref", "備註"};
        QTest::newRow("hide every column") << waybill << QStringList{"<<"} << "BitBtn3" << int(QDialog::Accepted)
                                           << QStringList();
        QTest::newRow("show every column") << waybill << QStringList{">>"} << "BitBtn3" << int(QDialog::Accepted)
                                           << QStringList{"運單號", "金額", "件數", "重量", "Ref", "備註"};
        QTest::newRow("cancel changes nothing")
            << waybill << QStringList{"<<"} << "BitBtn4" << int(QDialog::Rejected)
            << QStringList{"運單號", "金額", "重量", "Ref", "備註"};
        // Two columns titled 備註: each entry shows or hides the first.
        const QList<GridColumn> twice{{"code", "運單號", true, -1, SortMarker::None},
                                      {"note", "備註", true, -1, SortMarker::None},
                                      {"ref", "備註", false, -1, SortMarker::None}};
        // The right list ends with 備註 twice, but both entries lead to the note column, so the ref
        // column stays hidden and two columns are visible, not three.
        QTest::newRow("two columns with one title")
            << twice << QStringList{"no:0", ">"} << "BitBtn3" << int(QDialog::Accepted)
            << QStringList{"運單號", "備註"};
        // With 運單號 alone on the right, the note column is hidden and the ref column, hidden from
        // the start, stays so.
        QTest::newRow("two columns with one title, one hidden")
            << twice << QStringList{"yes:1", "<"} << "BitBtn3" << int(QDialog::Accepted)
            << QStringList{"運單號"};
    }

    void field_dialog_applies()
    {
        QFETCH(QList<GridColumn>, columns);
        QFETCH(QStringList, steps);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QStringList, visible);
        Waybills w(columns);
        // Taken before the dialog exists, to be compared once it has closed.
        const QStringList order = w.order();
        auto dialog = make_dialog("field", &w.grid, caption);
        QVERIFY(dialog);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        run_steps(dialog.get(), steps);
        click(dialog.get(), press);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        QCOMPARE(w.visible(), visible);
        QCOMPARE(w.order(), order);
        // BitBtn3 applies the choice to the grid and stores nothing; storing is the work of
        // BitBtn_ok, tested in field_dialog_saves_format.
        QVERIFY(!QFile::exists(dir_->filePath("fieldtype.ini")));
        QVERIFY(seam_->messages().isEmpty());
    }

    void field_dialog_saves_format_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("visible");  // of a fresh grid, after apply_grid_columns_ini

        const QStringList all{"運單號", "金額", "件數", "重量", "Ref", "備註"};
        // 運單號 goes left and 件數 is appended on the right, so the entry lists 件數 last. Applied to a
        // fresh grid it only decides what is visible, and 件數 appears in its own place after 金額.
        QTest::newRow("shown list order, moved titles at its end")
            << QStringList{"yes:0", "<", "no:0", ">"} << "金額;重量;Ref;備註;件數" << true
            << QStringList{"金額", "件數", "重量", "Ref", "備註"};
        // An empty entry counts as no choice: apply_grid_columns_ini returns false and the grid
        // keeps all six columns instead of losing them.
        QTest::newRow("nothing shown stores an empty entry") << QStringList{"<<"} << "" << false << all;
    }

    void field_dialog_saves_format()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        QFETCH(bool, applied);
        QFETCH(QStringList, visible);
        Waybills w;
        auto dialog = make_dialog("field", &w.grid, caption);
        QVERIFY(dialog);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        run_steps(dialog.get(), steps);
        click(dialog.get(), "BitBtn_ok");

        QCOMPARE(seam_->messages().size(), 1);
        QCOMPARE(seam_->messages().at(0).text, QString("格式保存成功！！！"));
        QCOMPARE(seam_->messages().at(0).title, QString("提示"));
        QCOMPARE(seam_->messages().at(0).icon, seam::Icon::Warning);
        // Saving leaves the dialog open and unfinished, so the user can still apply the choice or
        // cancel.
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        // The default "(none)" separates an entry that is missing from one stored with an empty
        // value, which the second row expects.
        QCOMPARE(IniFile(dir_->filePath("fieldtype.ini")).read_string(caption, caption, "(none)"), stored);

        // Stored, not shown now: cancel leaves the grid; the next opening of
        // the window shows the choice.
        click(dialog.get(), "BitBtn4");
        QCOMPARE(w.visible(), QStringList({"運單號", "金額", "重量", "Ref", "備註"}));
        // All six columns start visible here, 件數 too, so a column found hidden afterwards was
        // hidden by the stored entry.
        Waybills next(QList<GridColumn>{{"code", "運單號", true, -1, SortMarker::None},
                                        {"amount", "金額", true, -1, SortMarker::None},
                                        {"qty", "件數", true, -1, SortMarker::None},
                                        {"weight", "重量", true, -1, SortMarker::None},
                                        {"ref", "Ref", true, -1, SortMarker::None},
                                        {"note", "備註", true, -1, SortMarker::None}});
        QCOMPARE(apply_grid_columns_ini(&next.grid, caption), applied);
        QCOMPARE(next.visible(), visible);
        // Another window's choice is its own.
        QCOMPARE(apply_grid_columns_ini(&next.grid, "用戶管理"), false);
    }

    // The shown columns are stored per window caption too, whatever its
    // characters.
    void field_dialog_keeps_windows_apart_data() { format_ini_remembers_per_window_data(); }

    // Uses the captions of format_ini_remembers_per_window, this time for fieldtype.ini and the
    // shown columns.
    void field_dialog_keeps_windows_apart()
    {
        QFETCH(QString, key);
        QFETCH(QString, neighbour);
        Waybills w;
        // The neighbour stores first and leaves out 備註 (row 4). The window under test leaves out
        // 金額 (row 1) and then Ref, which has moved up to row 2. Neither dialog applies its choice,
        // so the second one lists the same five titles.
        for (const auto& [name, steps] : {std::pair{neighbour, QStringList{"yes:4", "<"}},
                                          std::pair{key, QStringList{"yes:1", "<", "yes:2", "<"}}}) {
            auto dialog = make_dialog("field", &w.grid, name);
            QVERIFY(dialog);
            run_steps(dialog.get(), steps);
            click(dialog.get(), "BitBtn_ok");
        }
        QCOMPARE(seam_->texts(), QStringList({"格式保存成功！！！", "格式保存成功！！！"}));
        // Each entry is applied to a grid of its own, since applying both to one grid would let
        // the first result hide a mistake in the second.
        Waybills mine;
        QVERIFY(apply_grid_columns_ini(&mine.grid, key));
        QCOMPARE(mine.visible(), QStringList({"運單號", "重量", "備註"}));
        Waybills theirs;
        QVERIFY(apply_grid_columns_ini(&theirs.grid, neighbour));
        QCOMPARE(theirs.visible(), QStringList({"運單號", "金額", "重量", "Ref"}));
    }

    // A settings file that cannot be written: nothing stored, nothing said.
    void unwritable_settings_say_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("column chooser") << "field" << "fieldtype.ini";
        QTest::newRow("set format") << "setformat" << "format.ini";
        QTest::newRow("big5") << "big5" << "format.ini";
    }

    void unwritable_settings_say_nothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // A folder with the name of the settings file makes opening it for writing fail for any
        // user, where a read-only file would not stop an administrator.
        QVERIFY(QDir(dir_->path()).mkdir(file));
        Waybills w;
        auto dialog = make_dialog(kind, &w.grid, caption);
        QVERIFY(dialog);
        // The same folder stands in the way of reading, and the dialog still opens with all five
        // visible columns on the right.
        QCOMPARE(items(dialog.get(), "ListBox_yes").size(), 5);
        run_steps(dialog.get(), {"yes:0", "<"});
        click(dialog.get(), "BitBtn_ok");
        // The success message must not appear when nothing was stored.
        QVERIFY(seam_->messages().isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(QFileInfo(dir_->filePath(file)).isDir());
    }

    // ------------------------------------------------------------ format.ini

    void format_ini_fills_the_lists_data()
    {
        QTest::addColumn<QByteArray>("ini");  // empty: no file
        QTest::addColumn<QStringList>("no");
        QTest::addColumn<QStringList>("yes");

        const QStringList all{"運單號", "金額", "重量", "Ref", "備註"};
        QTest::newRow("no file") << QByteArray() << QStringList() << all;
        // The left list keeps the order of the file, 備註 before 金額, while the right list keeps the
        // order of the grid.
        QTest::newRow("two titles left out")
            << QByteArray("[運單列表]\r\n運單列表=備註;金額\r\n") << QStringList{"備註", "金額"}
            << QStringList{"運單號", "重量", "Ref"};
        // The entry "ref" takes the column Ref out of the right list, so titles are matched
        // without regard to case; the left list shows the spelling from the file.
        QTest::newRow("lower-case Latin title")
            << QByteArray("[運單列表]\n運單列表=ref\n") << QStringList{"ref"}
            << QStringList{"運單號", "金額", "重量", "備註"};
        // Each item is trimmed and empty ones are dropped, so this value holds two titles.
        QTest::newRow("blanks and empty items")
            << QByteArray("[運單列表]\n運單列表= 金額 ;; 重量 ;\n") << QStringList{"金額", "重量"}
            << QStringList{"運單號", "Ref", "備註"};
        // 件數 is hidden and 舊欄 is no column at all. Both are listed as the file has them, and
        // nothing is taken from the right.
        QTest::newRow("titles of no visible column stay on the left")
            << QByteArray("[運單列表]\n運單列表=件數;舊欄\n") << QStringList{"件數", "舊欄"} << all;
        QTest::newRow("blank value") << QByteArray("[運單列表]\n運單列表=  \n") << QStringList() << all;
        // The first section merely begins with the caption, so a match on the start of the name
        // would wrongly take 金額 out.
        QTest::newRow("another window's entry")
            << QByteArray("[運單列表X]\n運單列表X=金額\n[用戶管理]\n用戶管理=金額\n") << QStringList() << all;
    }

    void format_ini_fills_the_lists()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, no);
        QFETCH(QStringList, yes);
        if (!ini.isEmpty()) {
            // Written with a capital F, while the other tests use format.ini. On a file system
            // that tells case apart, the lists are filled only if the lookup ignores case.
            QFile f(dir_->filePath("Format.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        Waybills w;
        // Both dialogs read the same entry, so one file has to fill them alike.
        for (const char* kind : {"setformat", "big5"}) {
            auto dialog = make_dialog(kind, &w.grid, caption);
            QVERIFY(dialog);
            QCOMPARE(items(dialog.get(), "ListBox_no"), no);
            QCOMPARE(items(dialog.get(), "ListBox_yes"), yes);
        }
    }

    // The left-out titles are remembered per window caption, whatever
    // characters the caption holds, and never in another window's entry.
    void format_ini_remembers_per_window_data()
    {
        // Each pair is chosen so that careless reading or writing of the caption would land in the
        // neighbour's entry. field_dialog_keeps_windows_apart uses the same rows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("neighbour");

        QTest::newRow("Chinese") << "用戶管理" << "用戶";
        // A section name read up to the first closing bracket would be 運單, the neighbour.
        QTest::newRow("bracket") << "運單]列表" << "運單";
        QTest::newRow("bracket at the end") << "[運單]" << "[運單";
        // An entry name read up to the first equals sign would be "a", the neighbour.
        QTest::newRow("equals sign") << "a=b" << "a";
        QTest::newRow("semicolons") << ";查詢;統計" << "查詢";
        // If percent signs are escaped as %25, "100%" is written as "100%25"; the neighbour's
        // literal "100%25" then has to be written differently. The next row turns the two round.
        QTest::newRow("percent sign") << "100%" << "100%25";
        QTest::newRow("escape look-alike") << "100%25" << "100%";
        // Trimming the name would turn it into the neighbour's.
        QTest::newRow("outer blanks") << " 列表 " << "列表";
        QTest::newRow("line break") << "列表\n二" << "列表";
    }

    void format_ini_remembers_per_window()
    {
        QFETCH(QString, key);
        QFETCH(QString, neighbour);
        Waybills w;
        {
            // The neighbour's choice comes first in the file.
            auto other = make_dialog("setformat", &w.grid, neighbour);
            QVERIFY(other);
            run_steps(other.get(), {"yes:4", "<"});
            click(other.get(), "BitBtn_ok");
        }
        {
            auto dialog = make_dialog("big5", &w.grid, key);
            QVERIFY(dialog);
            // The neighbour's 備註 is already in the file, and none of it may show up under this
            // key.
            QCOMPARE(items(dialog.get(), "ListBox_no"), QStringList());
            // The first move takes 金額; Ref is then at row 2, which leaves 運單號, 重量 and 備註 on the
            // right.
            run_steps(dialog.get(), {"yes:1", "<", "yes:2", "<"});
            click(dialog.get(), "BitBtn_ok");
        }
        QCOMPARE(seam_->texts(), QStringList({"格式保存成功！！！", "格式保存成功！！！"}));
        QCOMPARE(seam_->messages().at(1).title, QString("提示"));

        // Saved through the big5 dialog and read back through the other one: the two share one
        // entry per caption.
        auto again = make_dialog("setformat", &w.grid, key);
        QVERIFY(again);
        QCOMPARE(items(again.get(), "ListBox_no"), QStringList({"金額", "Ref"}));
        QCOMPARE(items(again.get(), "ListBox_yes"), QStringList({"運單號", "重量", "備註"}));
        auto other = make_dialog("setformat", &w.grid, neighbour);
        QVERIFY(other);
        QCOMPARE(items(other.get(), "ListBox_no"), QStringList({"備註"}));
        QCOMPARE(excel_format::read_left_out(key), QStringList({"金額", "Ref"}));
    }

    void format_ini_save_replaces_the_entry_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("no");

        // 金額 is already left out by the entry written beforehand, so 備註 is row 3 of the right list
        // and is appended behind it.
        QTest::newRow("left-out titles in list order")
            << QStringList{"yes:3", "<"} << "金額;備註" << QStringList{"金額", "備註"};
        // The entry stays in the file with an empty value, and the next dialog shows nothing on
        // the left.
        QTest::newRow("empty left list leaves nothing out")
            << QStringList{">>"} << "" << QStringList();
    }

    void format_ini_save_replaces_the_entry()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        QFETCH(QStringList, no);
        // Gives the test an entry to replace; without it a save that only ever adds could pass.
        QVERIFY(excel_format::write_left_out(caption, {"金額"}));
        Waybills w;
        auto dialog = make_dialog("setformat", &w.grid, caption);
        QVERIFY(dialog);
        run_steps(dialog.get(), steps);
        click(dialog.get(), "BitBtn_ok");
        QVERIFY(dialog->isVisible());
        QCOMPARE(IniFile(dir_->filePath("format.ini")).read_string(caption, caption, "(none)"), stored);
        // One section exactly: the save has overwritten the old entry and not added a second.
        QCOMPARE(IniFile(dir_->filePath("format.ini")).sections(), QStringList{caption});
        auto again = make_dialog("setformat", &w.grid, caption);
        QVERIFY(again);
        QCOMPARE(items(again.get(), "ListBox_no"), no);
    }

    void next_item_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("rest");
        // The item is trimmed and the rest is not: the blank before 備註 stays until its own turn.
        QTest::newRow("first of two") << " 金額 ; 備註" << "金額" << " 備註";
        QTest::newRow("the whole text") << " 備註 " << "備註" << "";
        QTest::newRow("empty item") << ";a" << "" << "a";
        // A separator at the end leaves an empty rest, so a loop that runs until the text is empty
        // sees no extra item.
        QTest::newRow("trailing separator") << "a;" << "a" << "";
    }

    void next_item()
    {
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(QString, rest);
        // The call also cuts the item and its separator off list, which is why the comparison of
        // the rest has to come second.
        QCOMPARE(Texcel_setformatdialog::next_item(list), item);
        QCOMPARE(list, rest);
    }

    // ------------------------------------------------------------ export

    void engine_export_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("export_button");
        QTest::newRow("set format") << "setformat" << "Button1";
        QTest::newRow("big5") << "big5" << "BitBtn2";
    }

    void engine_export()
    {
        QFETCH(QString, kind);
        QFETCH(QString, export_button);
        // Made before the dialog, so it is destroyed after it and covers all that the dialog asks
        // for.
        RecordedFiles files;
        Waybills w;
        auto dialog = make_dialog(kind, &w.grid, caption);
        QVERIFY(dialog);
        if (kind == "big5") {
            QCOMPARE(button(dialog.get(), "BitBtn2")->text(), QString("導出繁體"));
            // In this dialog BitBtn4 is the disabled export to simplified characters, whereas in
            // the column chooser the same name is the cancel button.
            QVERIFY(!button(dialog.get(), "BitBtn4")->isEnabled());
            QCOMPARE(button(dialog.get(), "BitBtn4")->text(), QString("導出簡體"));
        }
        // 金額 moves to the end, Ref is left out.
        run_steps(dialog.get(), {"yes:1", "<", "no:0", ">", "yes:2", "<"});
        QCOMPARE(items(dialog.get(), "ListBox_yes"), QStringList({"運單號", "重量", "備註", "金額"}));
        // Turns the rows round to W3, W2, W1, so the workbook shows whether the export follows the
        // current sort or the order of loading.
        w.rows.set_sort("code DESC");

        // Given without an extension; the workbook is looked for under the same name with .xlsx
        // added.
        const QString out = dir_->filePath("out/清單");
        QVERIFY(QDir().mkpath(dir_->filePath("out")));
        // -2 means the progress window was never run, as distinct from the -1 of wait_for_export
        // for a timeout.
        int result = -2;
        bool controls_disabled = false;
        // The answers are scripted before the click, because the file dialog and the progress
        // window are both dealt with inside it.
        seam_->choose_file(out);
        seam_->on_dialog([&](QDialog* progress) {
            // Sampled while the export is under way; by the time the click returns the controls
            // are enabled again, as checked below.
            controls_disabled = w.rows.controls_disabled();
            result = wait_for_export(progress);
            return result;
        });
        click(dialog.get(), export_button);

        QCOMPARE(seam_->dialogs(), QStringList{"co_common_excelout_processdialog"});
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(controls_disabled);
        QVERIFY(!w.rows.controls_disabled());
        QVERIFY(seam_->texts().contains("共保存3筆！！！"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(files.requests().size(), 1);
        QVERIFY(files.requests().at(0).save);
        // Compared in canonical form, since the temporary folder may be reached through a symbolic
        // link and the two paths could then differ in spelling.
        QCOMPARE(QDir(files.requests().at(0).dir).canonicalPath(), QDir(dir_->filePath("excel")).canonicalPath());
        QVERIFY(files.requests().at(0).filter.contains("*.xlsx"));
        // The export asks about an existing file itself, once.
        QVERIFY(!files.requests().at(0).confirm_overwrite);

        const QMap<QString, Cell> cells = read_sheet(out + ".xlsx");
        QCOMPARE(cells.value("C1").text, caption);
        // The title stands alone in row 1, the headings are in row 2, and the three data rows fill
        // rows 3 to 5, so there must be no A6.
        QCOMPARE(row_texts(cells, 1), QStringList({"", "", caption}));
        // The columns follow the right-hand list, with 金額 last, and not the order of the grid.
        QCOMPARE(row_texts(cells, 2), QStringList({"運單號", "重量", "備註", "金額"}));
        QCOMPARE(row_texts(cells, 3), QStringList({"W3", "10", "高雄", "7"}));
        // Numbers are written as numbers, so 0.30 is stored as 0.3 and its second decimal comes
        // from the cell format checked below.
        QCOMPARE(row_texts(cells, 4), QStringList({"W2", "0.5", "", "0.3"}));
        QCOMPARE(row_texts(cells, 5), QStringList({"W1", "1.25", "臺北", "12.5"}));
        QVERIFY(!cells.contains("A6"));
        // Amounts keep their decimals.
        QCOMPARE(cells.value("D3").format, QString("0.00"));
        QCOMPARE(cells.value("B3").format, QString("0.00"));
        // The choice is not remembered by an export.
        QVERIFY(!QFile::exists(dir_->filePath("format.ini")));

        // A second export asks for a file name again.
        seam_->clear();
        // The dialog kept its lists after the first export, so removing row 0, 運單號, leaves 重量, 備註,
        // 金額.
        run_steps(dialog.get(), {"yes:0", "<"});
        seam_->choose_file(dir_->filePath("out/second.xls"));
        seam_->on_dialog([&](QDialog* progress) { return wait_for_export(progress); });
        click(dialog.get(), export_button);
        QCOMPARE(files.requests().size(), 2);
        // The chosen name ended in .xls, and the workbook is found with .xlsx in its place.
        const QMap<QString, Cell> second = read_sheet(dir_->filePath("out/second.xlsx"));
        QCOMPARE(row_texts(second, 2), QStringList({"重量", "備註", "金額"}));
        QCOMPARE(row_texts(second, 3), QStringList({"10", "高雄", "7"}));
    }

    void engine_export_cancelled()
    {
        RecordedFiles files;
        Waybills w;
        auto dialog = make_dialog("setformat", &w.grid, caption);
        QVERIFY(dialog);
        // No file name was scripted, which the seam answers as a cancelled dialog.
        click(dialog.get(), "Button1");  // the file dialog is cancelled
        QCOMPARE(files.requests().size(), 1);
        // The folder is made before the file dialog opens, so it exists after a cancel too, though
        // without files.
        QVERIFY(QFileInfo(dir_->filePath("excel")).isDir());
        QVERIFY(seam_->dialogs().isEmpty());
        QVERIFY(seam_->messages().isEmpty());
        QVERIFY(!w.rows.controls_disabled());
        QVERIFY(dialog->isVisible());
        QCOMPARE(QDir(dir_->filePath("excel")).entryList(QDir::Files), QStringList());
    }

    void import_dialog_writes_the_callers_file()
    {
        Waybills w;
        // This path is the dialog's key: the import dialog asks for no file name and writes to the
        // one its caller gives, with .xls turned into .xlsx.
        const QString out = dir_->filePath("清單.xls");
        auto dialog = make_dialog("import", &w.grid, out);
        QVERIFY(dialog);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // 金額 out; 運單號 moved to the end of the list still goes first:
        // the file has the grid's order.
        run_steps(dialog.get(), {"yes:1", "<", "yes:0", "<", "no:1", ">"});
        // 金額 and 運單號 went left in that order, so "no:1" is 運單號, which comes back at the end of the
        // list.
        QCOMPARE(items(dialog.get(), "ListBox_yes"), QStringList({"重量", "Ref", "備註", "運單號"}));
        click(dialog.get(), "BitBtn2");

        QCOMPARE(seam_->texts(), QStringList{"導出清單成功！！！"});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        const QMap<QString, Cell> cells = read_sheet(dir_->filePath("清單.xlsx"));
        // No title row here, unlike the engine export: headings are in row 1 and the three data
        // rows in rows 2 to 4, so A5 must be absent.
        QCOMPARE(row_texts(cells, 1), QStringList({"運單號", "重量", "Ref", "備註"}));
        QCOMPARE(row_texts(cells, 2), QStringList({"W1", "1.25", "r1", "臺北"}));
        QVERIFY(!cells.contains("A5"));
        // The choice decides what is written and leaves the grid on screen as it was, with 金額
        // still visible.
        QCOMPARE(w.visible(), QStringList({"運單號", "金額", "重量", "Ref", "備註"}));
        QVERIFY(!w.rows.controls_disabled());
    }

    void import_dialog_failure_stays_open()
    {
        Waybills w;
        // A folder already holds the name that "taken" becomes once .xlsx is added, so the
        // workbook cannot be written.
        QVERIFY(QDir(dir_->path()).mkdir("taken.xlsx"));
        auto dialog = make_dialog("import", &w.grid, dir_->filePath("taken"));
        QVERIFY(dialog);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Two columns are left out first, so the check of the visible columns below shows that a
        // failed export has not left them hidden in the grid.
        run_steps(dialog.get(), {"yes:1", "<", "yes:0", "<"});
        click(dialog.get(), "BitBtn2");
        QCOMPARE(seam_->texts(), QStringList{"導出清單失敗！！！"});
        QCOMPARE(finished.count(), 0);
        // The dialog stays open after the failure message, so the user can try again with the same
        // choice.
        QVERIFY(dialog->isVisible());
        QCOMPARE(w.visible(), QStringList({"運單號", "金額", "重量", "Ref", "備註"}));
        QVERIFY(!w.rows.controls_disabled());
    }

    // ------------------------------------------------------------ cancel

    void cancel_does_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cancel");
        // The name of the cancel button differs between the dialogs, so each row gives it, and its
        // caption 取消 is checked before the click.
        QTest::newRow("column chooser") << "field" << "BitBtn4";
        QTest::newRow("set format") << "setformat" << "BitBtn3";
        QTest::newRow("big5") << "big5" << "BitBtn3";
        QTest::newRow("import") << "import" << "BitBtn3";
    }

    void cancel_does_nothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cancel);
        RecordedFiles files;
        Waybills w;
        auto dialog = make_dialog(kind, &w.grid, kind == "import" ? dir_->filePath("list") : caption);
        QVERIFY(dialog);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Leaves a pending change behind, so that cancel has something to discard.
        run_steps(dialog.get(), {"<<"});
        QCOMPARE(button(dialog.get(), cancel)->text(), QString("取消"));
        click(dialog.get(), cancel);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QCOMPARE(w.visible(), QStringList({"運單號", "金額", "重量", "Ref", "備註"}));
        // The folder must be entirely empty: no ini file, no workbook, and no excel folder either,
        // which an export creates as soon as it starts.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(files.requests().isEmpty());
        QVERIFY(seam_->messages().isEmpty());
        QVERIFY(seam_->dialogs().isEmpty());
    }

private:
    // Holds the application folder of the current row; the ini files and workbooks the tests look
    // for are inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Answers the dialogs and keeps the messages shown, so the tests run with nobody at the
    // screen.
    std::unique_ptr<ScriptedSeam> seam_;
};

// Provides main() with a QApplication, which widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_columnchoice)
#include "tst_columnchoice.moc"

// Workbook reading (.xlsx and .xls) and the xlsx template filler, on real
// files: workbooks written with libxlsxwriter, packages put together by hand
// where a case needs XML that no writer makes, and a BIFF8 fixture.

#include "decimal.h"
#include "xlsxpackage.h"
#include "xlsxreader.h"
#include "xlsxtemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <xlsxwriter.h>

#include <cmath>
#include <functional>

using Kind = WorkbookReader::Kind;

// Kind travels as a QTest data column: addColumn<Kind>() and QFETCH store the value in a QVariant,
// which needs a registered meta-type. The macro has to stand at global scope, before the first use
// of the type in a column, hence its place outside the anonymous namespace.
Q_DECLARE_METATYPE(WorkbookReader::Kind)

namespace {

// The three strings are concatenated into hand-made XML through arg(). rel_type ends in a slash on
// purpose, because the last word of a relationship type is written right behind it: "%1worksheet"
// becomes ".../relationships/worksheet".
const QString main_ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString rel_ns = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString rel_type = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// A file that cannot be opened gives the text "<missing>" rather than empty bytes, so a comparison
// with "previous export" fails with a telling value and a lost file cannot pass for an empty one.
// The marker is shorter than 512 bytes, so legacy_records() finds no record in it.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate replaces whatever a former data row left under the same name. A short write counts as
// failure; empty bytes count as success and leave an empty file, since write() then returns 0 and
// the size is 0 as well.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The source folder comes from the environment of the test run. With the variable unset, QDir
// takes the current directory, so the path is tried relative to wherever the test was started.
// initTestCase() checks that legacy.xls is found this way before a test relies on it.
QString fixture(const QString& name)
{
    return QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR")).filePath(QStringLiteral("tests/fixtures/xlsx/") + name);
}

// A package written part by part, for XML that no writer produces.
struct Package {
    // Raw XML, put in without escaping: a test has to write &amp; itself, and may leave the markup
    // broken on purpose. It reaches the package unchanged, "%" signs included.
    QString sheet_data;            // inside <sheetData>
    QString sheet_tail;            // after </sheetData>
    // The position in the list is the shared string's index, so a cell <c t="s"><v>1</v></c> shows
    // the second entry. A test for an index out of range needs nothing more than a number at or
    // beyond the list's size.
    QStringList shared;            // raw <si> contents
    QString num_fmts;              // raw <numFmt .../> elements
    // Format 0, which cells without an s attribute use. Tests append with += and must keep this
    // first entry: what they add then becomes s="1", as in reads_1904_dates(). Assigning instead
    // would give the plain cells the date format too.
    QString cell_xfs = QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>");
    bool date1904 = false;
    // Adds the calcChain part in three places at once: the content types, the workbook's
    // relationships and the part itself. fills_in_place_and_drops_the_calc_chain() then looks for
    // a trace in each of the three.
    bool calc_chain = false;
    QString sheet_prologue;        // before <worksheet>, e.g. a DOCTYPE

    // Builds the parts as text, zips them in memory and writes the archive in one go. It returns
    // false for a zip or a file failure and drops the reason, so callers can only check that the
    // package was made. Nothing validates the XML, which lets the refusal tests write malformed
    // sheets.
    bool write(const QString& path) const
    {
        std::vector<xlsx::ZipEntry> e;
        const auto add = [&](const QString& name, const QString& text) { e.push_back({name, text.toUtf8()}); };
        QString types = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
        if (calc_chain)
            types += QStringLiteral("<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
        add(QStringLiteral("[Content_Types].xml"), types + QStringLiteral("</Types>"));
        add(QStringLiteral("_rels/.rels"),
            QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                .arg(rel_type));
        // The date1904 attribute brings its own leading space, because %3 sits directly behind the
        // element name: either <workbookPr date1904="1"/> or <workbookPr/>. The sheet's r:id has
        // to match rId1 in the workbook's relationships below.
        add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr%3/><sheets>"
                           "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                .arg(main_ns, rel_ns, date1904 ? QStringLiteral(" date1904=\"1\"") : QString()));
        // One arg() call fills every %1 in the string. The targets are given in two forms,
        // relative to xl/ ("worksheets/sheet1.xml") and from the package root ("/xl/styles.xml");
        // whoever opens these packages has to resolve both to parts under xl/.
        QString rels = QStringLiteral(
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"%1worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                           "<Relationship Id=\"rId2\" Type=\"%1styles\" Target=\"/xl/styles.xml\"/>"
                           "<Relationship Id=\"rId3\" Type=\"%1sharedStrings\" Target=\"sharedStrings.xml\"/>")
                           .arg(rel_type);
        if (calc_chain)
            rels += QStringLiteral("<Relationship Id=\"rId4\" Type=\"%1calcChain\" Target=\"calcChain.xml\"/>").arg(rel_type);
        add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + QStringLiteral("</Relationships>"));
        // The strings go in through one arg() call with several arguments, which replaces all
        // places in a single pass. Chained calls would search the inserted text again, and a "%2"
        // inside a number format would be taken for a placeholder.
        add(QStringLiteral("xl/styles.xml"),
            QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts>%2</numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                           "<cellXfs>%3</cellXfs></styleSheet>")
                .arg(main_ns, num_fmts, cell_xfs));
        QString sst = QStringLiteral("<sst xmlns=\"%1\">").arg(main_ns);
        for (const QString& si : shared)
            sst += QStringLiteral("<si>") + si + QStringLiteral("</si>");
        add(QStringLiteral("xl/sharedStrings.xml"), sst + QStringLiteral("</sst>"));
        // The prologue goes in front of the root element, where a document type belongs. The
        // dimension says A1 whatever cells the sheet has, so a reader that trusted it would lose
        // B1 or A3 in reads_package_details(). As in the styles, a single arg() call keeps "%" in
        // the cell data untouched.
        add(QStringLiteral("xl/worksheets/sheet1.xml"),
            sheet_prologue + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><dimension ref=\"A1\"/><sheetData>%3</sheetData>%4</worksheet>")
                                 .arg(main_ns, rel_ns, sheet_data, sheet_tail));
        // The chain names B1, so a test that turns calc_chain on should give the sheet a formula
        // in that cell.
        if (calc_chain)
            add(QStringLiteral("xl/calcChain.xml"), QStringLiteral("<calcChain xmlns=\"%1\"><c r=\"B1\" i=\"1\"/></calcChain>").arg(main_ns));
        QByteArray zipped;
        QString error;
        // A failed zip skips the file write, so an older file of the same name then stays as it
        // was.
        return xlsx::write_zip(e, &zipped, &error) && write_file(path, zipped);
    }
};

// Reads an output package back at the level of its XML, to see what the
// filler did to styles and rows.
struct Output {
    // The trees own their nodes. row(), cell(), xf_of() and the others hand out plain pointers
    // into them, valid until the next load() or the end of the Output. They go straight into sheet
    // and styles, so a successful load() has to come first.
    std::unique_ptr<xlsx::Node> sheet;
    std::unique_ptr<xlsx::Node> styles;
    std::unique_ptr<xlsx::Node> workbook;
    QStringList parts;

    // Reads three parts and parses each into its tree; the first failure ends it with false.
    // sheet_part lets a caller look at another sheet, while the styles and workbook parts have
    // fixed names. The part names are kept so that a test can tell whether a part is gone from the
    // package.
    bool load(const QString& path, const QString& sheet_part = QStringLiteral("xl/worksheets/sheet1.xml"))
    {
        xlsx::ZipReader zip;
        QString error;
        QByteArray a, b, c;
        if (!zip.open(path, {1 << 26, 1 << 28}, &error) || !zip.read(sheet_part, &a, &error)
            || !zip.read(QStringLiteral("xl/styles.xml"), &b, &error) || !zip.read(QStringLiteral("xl/workbook.xml"), &c, &error))
            return false;
        parts = zip.names();
        return xlsx::parse_xml(a, &sheet, &error) && xlsx::parse_xml(b, &styles, &error)
            && xlsx::parse_xml(c, &workbook, &error);
    }
    // Compares the r attribute as a number and gives nullptr when no row has it. A row without a
    // number is not counted from its neighbours here: its attribute does not convert to a positive
    // number, so row(1) and above never find it.
    xlsx::Node* row(int r) const
    {
        for (xlsx::Node* n : sheet->child(u"sheetData")->elements(u"row"))
            if (n->attr(QStringLiteral("r")).toInt() == r)
                return n;
        return nullptr;
    }
    // Matches the reference exactly as written, so "a1" does not find A1, and a cell without an r
    // attribute is not found by its place in the row. nullptr means that the sheet has no such
    // cell element, which is different from an empty cell that only carries a style.
    xlsx::Node* cell(const QString& ref) const
    {
        for (xlsx::Node* r : sheet->child(u"sheetData")->elements(u"row"))
            for (xlsx::Node* c : r->elements(u"c"))
                if (c->attr(QStringLiteral("r")) == ref)
                    return c;
        return nullptr;
    }
    // Follows the cell's s index into cellXfs. A missing cell falls back to index 0, the
    // workbook's default format, so an assertion on a cell that was never written tests that
    // default. An index beyond the list gives nullptr, which font_of() and border_of() do not
    // check.
    xlsx::Node* xf_of(const QString& ref) const
    {
        const xlsx::Node* c = cell(ref);
        const auto xfs = styles->child(u"cellXfs")->elements(u"xf");
        const int s = c ? c->attr(QStringLiteral("s")).toInt() : 0;
        return s < int(xfs.size()) ? xfs[size_t(s)] : nullptr;
    }
    // Two steps lead to the font: the cell's s picks an xf, and the xf's fontId picks an entry in
    // the fonts list. Fonts are shared by index, so the node returned may serve other cells as
    // well.
    xlsx::Node* font_of(const QString& ref) const
    {
        const auto fonts = styles->child(u"fonts")->elements(u"font");
        return fonts.at(size_t(xf_of(ref)->attr(QStringLiteral("fontId")).toInt()));
    }
    xlsx::Node* border_of(const QString& ref) const
    {
        const auto borders = styles->child(u"borders")->elements(u"border");
        return borders.at(size_t(xf_of(ref)->attr(QStringLiteral("borderId")).toInt()));
    }
    // Looks the cell's numFmtId up among the workbook's own formats and returns the code. An id
    // that is not listed comes back as "#" and the number: a cell set to "0.00" reads as "#2",
    // because that format is built in and its code need not be in the file.
    QString format_of(const QString& ref) const
    {
        const QString id = xf_of(ref)->attr(QStringLiteral("numFmtId"));
        if (const xlsx::Node* list = styles->child(u"numFmts"))
            for (const xlsx::Node* f : list->elements(u"numFmt"))
                if (f->attr(QStringLiteral("numFmtId")) == id)
                    return f->attr(QStringLiteral("formatCode"));
        return QStringLiteral("#") + id; // a built-in format by number
    }
    // Each of the four sides must exist and say "thin"; a side that is missing or has another
    // style makes the answer false. The diagonal is not looked at.
    bool all_edges_thin(const QString& ref) const
    {
        const xlsx::Node* b = border_of(ref);
        for (const char16_t* side : {u"left", u"right", u"top", u"bottom"}) {
            const xlsx::Node* e = b->child(side);
            if (!e || e->attr(QStringLiteral("style")) != QLatin1String("thin"))
                return false;
        }
        return true;
    }
};

// The BIFF records of legacy.xls: their offsets and types. xlwt writes the
// workbook stream first, in one run of sectors right after the 512-byte
// compound-file header, so the records are walked from there.
QList<QPair<qsizetype, quint16>> legacy_records(const QByteArray& xls)
{
    QList<QPair<qsizetype, quint16>> records;
    // Each record is a 2-byte type and a 2-byte length, both little-endian, followed by the body.
    // The length leaves out these four header bytes: a record at 512 with length 14 puts the next
    // one at 512 + 4 + 14 = 530. The loop stops when no full header is left.
    for (qsizetype at = 512; at + 4 <= xls.size();) {
        const quint16 type = qFromLittleEndian<quint16>(xls.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(xls.constData() + at + 2);
        // A header of four zero bytes is taken as the padding behind the last record. Without the
        // stop, the walk would go on through the zeros and list each group of four as a record.
        if (type == 0 && length == 0)
            break;
        records.append({at, type});
        at += 4 + length;
    }
    return records;
}

// legacy.xls with the first BIFF record of `type` changed; empty when there
// is none.
QByteArray patched_legacy_xls(quint16 type, const std::function<void(QByteArray& xls, qsizetype record)>& change)
{
    // The callback gets the whole file and the offset of the record's header, so the body starts
    // at offset + 4. Only the first record of the type is changed, and the loop returns at once,
    // so no offset is used after the bytes changed.
    QByteArray xls = read_file(fixture(QStringLiteral("legacy.xls")));
    for (const auto& [at, t] : legacy_records(xls))
        if (t == type) {
            change(xls, at);
            return xls;
        }
    return {};
}

// Sheet 1 of legacy.xls claiming the largest grid BIFF8 has, 65,536 rows by
// 256 columns: still a valid workbook, but FreeXL then holds and walks 16.7
// million cells (about 300 MB and a second or more).
QByteArray full_size_legacy_xls()
{
    // The body holds first row (4 bytes), last row + 1 (4), first column (2) and last column + 1
    // (2), which puts the two ends at 4 and 10 behind the 4-byte header. The starts and the cell
    // records stay as saved, so the used range found from the cells must not change.
    return patched_legacy_xls(0x0200, [](QByteArray& xls, qsizetype at) { // DIMENSIONS
        qToLittleEndian<quint32>(65536, xls.data() + at + 4 + 4);         // last row + 1
        qToLittleEndian<quint16>(256, xls.data() + at + 4 + 10);          // last column + 1
    });
}

// `depth` elements nested in each other.
QString nested(int depth)
{
    // nested(2) gives "<a><a></a></a>". Built by repetition, not by recursion, so 200,000 levels
    // cost the test itself no stack.
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// Fills the fields in the order libxlsxwriter declares them. All zeros for the date mean a time of
// day without a date: the cell then gets the fraction alone, for 08:15 8.25 / 24 = 0.34375.
lxw_datetime lxw_when(int y, int mo, int d, int h = 0, int mi = 0, double s = 0)
{
    return lxw_datetime{y, mo, d, h, mi, s};
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in the order declared; a slot with a
// _data() partner runs once for each row of its table. The slots share the temporary folder, so
// file names are common property: names such as nowhere.xlsx and never.xlsx must stay unwritten,
// because tests rely on their absence.
class TestXlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString path(const QString& name) const { return m_tmp.filePath(name); }

    // The reader's cell table, in shared-string and in inline-string form.
    bool write_cells_workbook(const QString& file, bool constant_memory);
    // A template as a designer makes one: a styled title and header, a
    // preformatted date column, widths, a merge, a total formula and a
    // second sheet.
    bool write_template(const QString& file);

private slots:
    // A failed check in here makes Qt Test skip the whole class, so the shared workbooks need no
    // second check in the tests that use them.
    void initTestCase();

    void reads_cells_by_the_one_rule_data();
    void reads_cells_by_the_one_rule();
    void reads_sheets_and_used_range();
    void reads_package_details_data();
    void reads_package_details();
    void reads_1904_dates();
    void rows_give_the_loaded_cells_in_order_data();
    void rows_give_the_loaded_cells_in_order();
    void rows_stream_beyond_the_cell_limit();
    void rows_stop_at_a_damaged_sheet_data();
    void rows_stop_at_a_damaged_sheet();
    void rows_of_a_blank_sheet_and_of_no_sheet();
    void refuses_damaged_input_data();
    void refuses_damaged_input();
    void tells_a_refusal_in_chinese_data();
    void tells_a_refusal_in_chinese();
    void reads_legacy_xls_data();
    void reads_legacy_xls();
    void reads_legacy_formula_results_data();
    void reads_legacy_formula_results();
    void reads_legacy_error_constants();
    void refuses_legacy_formulas_it_cannot_read();
    void number_texts_data();
    void number_texts();
    void xls_failures_end_only_the_child_data();
    void xls_failures_end_only_the_child();
    void xls_full_size_sheet_fits_the_default_memory_limit();

    void fills_values_and_keeps_the_template();
    void fills_styles_row_heights_and_borders();
    void fills_dates_by_the_cells_format();
    void fills_texts_that_xml_cannot_hold();
    void fills_in_place_and_drops_the_calc_chain();
    void refuses_to_break_shared_formulas();
    void failed_fill_leaves_the_target_untouched_data();
    void failed_fill_leaves_the_target_untouched();
    void refuses_bad_templates_data();
    void refuses_bad_templates();
    void deep_nesting_is_refused_not_recursed_data();
    void deep_nesting_is_refused_not_recursed();
};

// Writes the same cells in both forms; only constant_memory differs. In that mode libxlsxwriter
// flushes each row once a later one begins and puts texts into the cells, so the calls below must
// go down the sheet row by row. Going back to an earlier row would lose the cell.
bool TestXlsx::write_cells_workbook(const QString& file, bool constant_memory)
{
    lxw_workbook_options opt{};
    opt.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &opt);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "運單");
    lxw_worksheet* second = workbook_add_worksheet(wb, "Second");
    // Each call adds a new format, owned by the workbook and freed by workbook_close(). The code
    // ends up as a custom number format, so the reader has to judge the text of the code to know a
    // date.
    const auto fmt = [&](const char* code) {
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    };
    // Set by index, this format is stored as the bare number 14 without a code. The reader can
    // only know it as a date from its own knowledge of the built-in formats, a different path from
    // the formats made by fmt().
    lxw_format* builtin_date = workbook_add_format(wb);
    format_set_num_format_index(builtin_date, 14);

    // libxlsxwriter counts rows and columns from 0, the reader from 1: what is written at (1, 3)
    // here is looked up as row 2, column 4 in the data table.
    worksheet_write_string(ws, 0, 0, "運單號碼", nullptr);
    worksheet_write_string(ws, 0, 1, "  padded  ", nullptr);
    worksheet_write_number(ws, 1, 0, 12, nullptr);
    worksheet_write_number(ws, 1, 1, 12.5, nullptr);
    worksheet_write_number(ws, 1, 2, -0.25, nullptr);
    worksheet_write_number(ws, 1, 3, 13812345678.0, nullptr);
    // In binary this sum is slightly more than 0.3, about 0.30000000000000004, while the table
    // expects the text "0.3".
    worksheet_write_number(ws, 1, 4, 0.1 + 0.2, nullptr);
    worksheet_write_number(ws, 1, 5, 1e20, nullptr);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_number(ws, 1, 7, 0.000001, nullptr);
    lxw_datetime d1 = lxw_when(2024, 3, 5);
    lxw_datetime d2 = lxw_when(2024, 3, 5, 14, 30, 15);
    lxw_datetime t1 = lxw_when(0, 0, 0, 8, 15, 0);
    worksheet_write_datetime(ws, 2, 0, &d1, fmt("yyyy-mm-dd"));
    worksheet_write_datetime(ws, 2, 1, &d2, fmt("yyyy/mm/dd hh:mm:ss"));
    worksheet_write_datetime(ws, 2, 2, &t1, fmt("hh:mm"));
    worksheet_write_datetime(ws, 2, 3, &d1, builtin_date);
    worksheet_write_datetime(ws, 2, 4, &d1, fmt("[$-404]e/m/d"));
    // 45356 is the day number of 2024-03-05, the same value that the date cells in this row hold.
    // Under a plain number format it must come back as a number: the format decides what is a
    // date, never the size of the value.
    worksheet_write_number(ws, 2, 5, 45356, fmt("0.00"));
    worksheet_write_number(ws, 2, 6, 1234.5, fmt("#,##0"));
    // The quoted word contains d, y and s, letters that stand for day, year and second in a date
    // format. A reader that did not skip quoted text would turn the 2 into a date.
    worksheet_write_number(ws, 2, 7, 2, fmt("0\" days\""));
    // libxlsxwriter does not calculate; the last argument is stored as the cached result, and 24
    // matches A2 = 12 doubled. The reader is tested on that stored result, not on evaluating the
    // formula.
    worksheet_write_formula_num(ws, 3, 0, "=A2*2", nullptr, 24);
    worksheet_write_formula_str(ws, 3, 1, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_string(ws, 3, 2, "2024/3/5", nullptr);
    worksheet_write_string(ws, 3, 3, "2024-03-05 07:08", nullptr);
    worksheet_write_string(ws, 3, 4, "not a date", nullptr);
    // J10 fixes the used range at 10 rows by 10 columns and leaves rows 5 to 9 without a cell,
    // which the tests of the used range and of row by row reading count on.
    worksheet_write_string(ws, 9, 9, "end", nullptr);
    worksheet_write_string(second, 0, 0, "second sheet", nullptr);
    // Closing is what writes the package and frees the workbook with its sheets and formats, so
    // the pointers above are dead afterwards. A bad path or a full disk shows only in this result.
    return workbook_close(wb) == LXW_NO_ERROR;
}

bool TestXlsx::write_template(const QString& file)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "清單");
    lxw_worksheet* notes = workbook_add_worksheet(wb, "說明");
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 16);
    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_bg_color(header, 0xDDEEFF);
    lxw_format* date_col = workbook_add_format(wb);
    format_set_num_format(date_col, "yyyy/mm/dd");
    // The merge takes A1:D1, and the total formula further down sits in C20. Together they give
    // the sheet its dimension A1:D20, which fills_values_and_keeps_the_template() expects
    // unchanged after filling.
    worksheet_merge_range(ws, 0, 0, 0, 3, "快件申報清單", title);
    worksheet_write_string(ws, 4, 0, "日期", header);
    worksheet_write_string(ws, 4, 1, "運單號碼", header);
    worksheet_write_string(ws, 4, 2, "重量", header);
    // The format belongs to the column, not to a cell: a cell that the filler creates in column A
    // should take it over. Column B gets a width but no format, so dates put there show the
    // filler's default instead.
    worksheet_set_column(ws, 0, 0, 14, date_col);
    worksheet_set_column(ws, 1, 1, 22, nullptr);
    // The sum covers rows 6 to 19, the space between the header in row 5 and the total in row 20.
    // Its cached result is 0 and becomes stale as soon as a weight is filled in.
    worksheet_write_formula_num(ws, 19, 2, "=SUM(C6:C19)", nullptr, 0);
    worksheet_write_string(notes, 0, 0, "這一頁不動", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

void TestXlsx::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Both workbooks hold the same cells, so one table of expectations serves for shared and for
    // inline strings. Later tests open these files and template.xlsx again but save under other
    // names; overwriting one of them would change the input of the tests that follow.
    QVERIFY(write_cells_workbook(path(QStringLiteral("shared.xlsx")), false));
    QVERIFY(write_cells_workbook(path(QStringLiteral("inline.xlsx")), true));
    QVERIFY(write_template(path(QStringLiteral("template.xlsx"))));
    QVERIFY2(QFile::exists(fixture(QStringLiteral("legacy.xls"))), "tests/fixtures/xlsx/legacy.xls");
    // The two forms really differ in how they hold texts.
    Output shared, inl;
    QVERIFY(shared.load(path(QStringLiteral("shared.xlsx"))));
    QVERIFY(inl.load(path(QStringLiteral("inline.xlsx"))));
    QCOMPARE(shared.cell(QStringLiteral("A1"))->attr(QStringLiteral("t")), QStringLiteral("s"));
    QCOMPARE(inl.cell(QStringLiteral("A1"))->attr(QStringLiteral("t")), QStringLiteral("inlineStr"));
}

// ------------------------------------------------------------------- reader

void TestXlsx::reads_cells_by_the_one_rule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when");

    const QDateTime none;
    // The day most date cells hold, at midnight. `none` is an invalid QDateTime and stands for "no
    // date here"; two invalid values compare equal, so the same comparison serves both kinds of
    // rows.
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    struct Row {
        const char* tag;
        int row, col;
        Kind kind;
        QString text;
        QDateTime when;
    };
    // Rows and columns count from 1. A time alone falls on 1899-12-30, day 0 of the date numbers.
    // Text that looks like a date stays Kind::Text and keeps its spelling, yet cell_datetime()
    // gives the date. A place outside the used range, row 0 included, is an empty cell and not an
    // error.
    const QList<Row> rows = {
        {"chinese text", 1, 1, Kind::Text, QStringLiteral("運單號碼"), none},
        {"blanks kept", 1, 2, Kind::Text, QStringLiteral("  padded  "), none},
        {"whole number without .0", 2, 1, Kind::Number, QStringLiteral("12"), none},
        {"fraction", 2, 2, Kind::Number, QStringLiteral("12.5"), none},
        {"negative fraction", 2, 3, Kind::Number, QStringLiteral("-0.25"), none},
        {"telephone number", 2, 4, Kind::Number, QStringLiteral("13812345678"), none},
        {"binary noise", 2, 5, Kind::Number, QStringLiteral("0.3"), none},
        {"huge", 2, 6, Kind::Number, QStringLiteral("1e+20"), none},
        {"boolean", 2, 7, Kind::Boolean, QStringLiteral("TRUE"), none},
        {"tiny", 2, 8, Kind::Number, QStringLiteral("1e-06"), none},
        {"date format", 3, 1, Kind::DateTime, QStringLiteral("2024/03/05"), day},
        {"date-time format", 3, 2, Kind::DateTime, QStringLiteral("2024/03/05 14:30:15"),
         QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))},
        {"time format", 3, 3, Kind::DateTime, QStringLiteral("08:15:00"), QDateTime(QDate(1899, 12, 30), QTime(8, 15))},
        {"built-in date format", 3, 4, Kind::DateTime, QStringLiteral("2024/03/05"), day},
        {"taiwan era format", 3, 5, Kind::DateTime, QStringLiteral("2024/03/05"), day},
        {"number format 0.00 is no date", 3, 6, Kind::Number, QStringLiteral("45356"), none},
        {"grouped number is no date", 3, 7, Kind::Number, QStringLiteral("1234.5"), none},
        {"quoted letters are no date", 3, 8, Kind::Number, QStringLiteral("2"), none},
        {"formula cached number", 4, 1, Kind::Number, QStringLiteral("24"), none},
        {"formula cached text", 4, 2, Kind::Text, QStringLiteral("ab"), none},
        {"date as text", 4, 3, Kind::Text, QStringLiteral("2024/3/5"), day},
        {"date-time as text", 4, 4, Kind::Text, QStringLiteral("2024-03-05 07:08"),
         QDateTime(QDate(2024, 3, 5), QTime(7, 8))},
        {"other text", 4, 5, Kind::Text, QStringLiteral("not a date"), none},
        {"empty cell", 5, 1, Kind::Empty, QString(), none},
        {"beyond the used range", 11, 11, Kind::Empty, QString(), none},
        {"row zero", 0, 1, Kind::Empty, QString(), none},
    };
    // Each expectation runs against both files under a tag such as "inline.xlsx: huge", so a
    // failure names the form of string storage it belongs to.
    for (const char* file : {"shared.xlsx", "inline.xlsx"})
        for (const Row& r : rows)
            QTest::addRow("%s: %s", file, r.tag) << QString::fromLatin1(file) << r.row << r.col << r.kind << r.text << r.when;
}

void TestXlsx::reads_cells_by_the_one_rule()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QDateTime, when);

    // A new reader for each row keeps the rows independent: no selected sheet or error text is
    // left from an earlier one.
    WorkbookReader reader;
    QVERIFY2(reader.open(path(file)), qPrintable(reader.error_text()));
    QCOMPARE(reader.cell_kind(row, col), kind);
    QCOMPARE(reader.cell_text(row, col), text);
    QCOMPARE(reader.cell_datetime(row, col), when);
}

void TestXlsx::reads_sheets_and_used_range()
{
    WorkbookReader reader;
    QVERIFY(reader.open(path(QStringLiteral("shared.xlsx"))));
    QCOMPARE(reader.sheet_names(), (QStringList{QStringLiteral("運單"), QStringLiteral("Second")}));
    // Sheets count from 1 and open() selects the first. 0 means that no sheet is selected, as
    // after the failed selection further down.
    QCOMPARE(reader.current_sheet(), 1);
    QCOMPARE(reader.row_count(), 10);
    QCOMPARE(reader.column_count(), 10);

    // The sheet is named "Second", so this also shows that names match whatever their case.
    // Selecting replaces the loaded cells: the row count drops from 10 to 1.
    QVERIFY(reader.select_sheet(QStringLiteral("SECOND")));
    QCOMPARE(reader.current_sheet(), 2);
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("second sheet"));
    QCOMPARE(reader.row_count(), 1);

    // A failed selection leaves no stale sheet behind.
    QVERIFY(!reader.select_sheet(3));
    QVERIFY(!reader.error_text().isEmpty());
    QCOMPARE(reader.current_sheet(), 0);
    QCOMPARE(reader.cell_text(1, 1), QString());
    QVERIFY(!reader.select_sheet(QStringLiteral("missing")));
    // The failed selections cost the cells but not the workbook: the reader is still open, and
    // selecting sheet 1 loads it again.
    QVERIFY(reader.select_sheet(1));
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("運單號碼"));

    // Starts as true and is checked after the call on a number; the second call, on the text in
    // A1, has to turn it to false. This is how a caller tells a real 0 from a cell that holds no
    // number.
    bool ok = true;
    QCOMPARE(reader.cell_number(2, 2, &ok), 12.5);
    QVERIFY(ok);
    reader.cell_number(1, 1, &ok);
    QVERIFY(!ok);
}

void TestXlsx::reads_package_details_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");

    // The references name the cells of the package built in reads_package_details(); a cell
    // changed there needs its row here. A2, B2 and A3 are positions that their cells do not state
    // themselves.
    QTest::newRow("error cell") << "A1" << Kind::Error << "#N/A";
    QTest::newRow("rich runs joined, phonetic left out") << "B1" << Kind::Text << "台北";
    QTest::newRow("escaped carriage return") << "C1" << Kind::Text << "line\rbreak";
    QTest::newRow("formula text") << "D1" << Kind::Text << "formula text";
    QTest::newRow("custom date format") << "E1" << Kind::DateTime << "2024/03/05 12:00:00";
    QTest::newRow("false") << "F1" << Kind::Boolean << "FALSE";
    QTest::newRow("formula without cached value") << "G1" << Kind::Empty << "";
    QTest::newRow("escaped escape") << "H1" << Kind::Text << "_x0041_";
    QTest::newRow("inline rich text") << "I1" << Kind::Text << "ab";
    QTest::newRow("empty shared string") << "J1" << Kind::Empty << "";
    QTest::newRow("cell without reference") << "A2" << Kind::Number << "7";
    QTest::newRow("next cell without reference") << "B2" << Kind::Number << "8";
    QTest::newRow("row without number") << "A3" << Kind::Text << "台北";
}

void TestXlsx::reads_package_details()
{
    QFETCH(QString, ref);
    QFETCH(Kind, kind);
    QFETCH(QString, text);

    Package p;
    // The new format is used through the xf appended on the next line. That xf is the second in
    // the list, so cells with s="1" take it: 45356.5 in E1 then reads as 2024/03/05 12:00:00, the
    // half being noon.
    p.num_fmts = QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd hh:mm\"/>");
    p.cell_xfs += QStringLiteral("<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/>");
    // Entry 0 has two runs that join to one text and a phonetic hint (rPh) that must stay out of
    // it. In entry 1, _x005F_ is an escaped underscore, so the text is "_x0041_" literally;
    // decoding it twice would give "A". Entry 2 is empty, and its cell counts as empty.
    p.shared = {QStringLiteral("<r><t>台</t></r><r><rPr><b/></rPr><t>北</t></r><rPh sb=\"0\" eb=\"1\"><t>タイ</t></rPh>"),
                QStringLiteral("<t>_x005F_x0041_</t>"), QStringLiteral("<t></t>")};
    // The second and third rows carry no r attribute, nor do their cells. Each position follows
    // from the one before: the row after row 1 is 2, its cells are A2 and B2, and the last row is
    // 3. G1 has a formula but no stored result, so it is empty despite its date format.
    p.sheet_data = QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>line_x000D_break</t></is></c>"
        "<c r=\"D1\" t=\"str\"><f>\"formula \"&amp;\"text\"</f><v>formula text</v></c>"
        "<c r=\"E1\" s=\"1\"><v>45356.5</v></c><c r=\"F1\" t=\"b\"><v>0</v></c>"
        "<c r=\"G1\" s=\"1\"><f>NOW()</f></c><c r=\"H1\" t=\"s\"><v>1</v></c>"
        "<c r=\"I1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c><c r=\"J1\" t=\"s\"><v>2</v></c></row>"
        "<row><c><v>7</v></c><c><v>8</v></c></row>"
        "<row><c t=\"s\"><v>0</v></c></row>");
    QVERIFY(p.write(path(QStringLiteral("details.xlsx"))));

    WorkbookReader reader;
    QVERIFY2(reader.open(path(QStringLiteral("details.xlsx"))), qPrintable(reader.error_text()));
    int row = 0, col = 0;
    // Turns a reference into 1-based numbers, "B1" into row 1 and column 2, the order in which the
    // reader takes them.
    QVERIFY(xlsx::parse_ref(ref, &row, &col));
    QCOMPARE(reader.cell_kind(row, col), kind);
    QCOMPARE(reader.cell_text(row, col), text);
}

void TestXlsx::reads_1904_dates()
{
    Package p;
    p.date1904 = true;
    p.cell_xfs += QStringLiteral("<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>");
    // In the 1904 system day numbers are 1,462 lower: 43894 + 1462 = 45356, which is 2024-03-05 in
    // the usual system. Without the shift the cell would read as a day in 2020.
    p.sheet_data = QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43894</v></c></row>");
    QVERIFY(p.write(path(QStringLiteral("1904.xlsx"))));
    WorkbookReader reader;
    QVERIFY(reader.open(path(QStringLiteral("1904.xlsx"))));
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("2024/03/05"));
}

// ------------------------------------------------------------ row by row

namespace {

// A copy of one row, taken because next_row() fills the same Row object again. The three lists
// have equal length, and column c sits at index c - 1.
struct StreamedRow {
    int number;
    QList<Kind> kinds;
    QStringList texts;
    QList<QDateTime> whens;
};

// Every row next_row() gives, after begin_rows(sheet); `error` gets
// error_text() once it ends.
QList<StreamedRow> stream_rows(WorkbookReader& reader, int sheet, QString* error)
{
    // next_row() gives false both at the end of the sheet and at a fault, so the rows alone do not
    // tell whether the sheet was read whole. Callers must look at `error`: empty means that the
    // end was reached.
    QList<StreamedRow> out;
    WorkbookReader::Row row;
    if (!reader.begin_rows(sheet)) {
        *error = reader.error_detail().isEmpty() ? reader.error_text() : reader.error_detail();
        return out;
    }
    while (reader.next_row(&row)) {
        StreamedRow r{row.number, {}, {}, {}};
        // Columns count from 1 and run to the row's own width, which can differ from row to row.
        // The caller has to treat what lies beyond as empty.
        for (int c = 1; c <= row.column_count(); ++c) {
            r.kinds.append(row.kind(c));
            r.texts.append(row.text(c));
            r.whens.append(row.datetime(c));
        }
        out.append(r);
    }
    // The technical reason, where the user's text is a general one.
    *error = reader.error_detail().isEmpty() ? reader.error_text() : reader.error_detail();
    return out;
}

} // namespace

void TestXlsx::rows_give_the_loaded_cells_in_order_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("numbers");

    // Rows 5 to 9 have no cell and are left out of the list, so the numbers jump from 4 to 10. In
    // legacy.xls row 3 is given although its first column is empty, because another cell in it
    // holds something.
    QTest::newRow("shared strings") << path(QStringLiteral("shared.xlsx")) << QList<int>{1, 2, 3, 4, 10};
    QTest::newRow("inline strings") << path(QStringLiteral("inline.xlsx")) << QList<int>{1, 2, 3, 4, 10};
    QTest::newRow("legacy xls") << fixture(QStringLiteral("legacy.xls")) << QList<int>{1, 2, 3, 10};
}

void TestXlsx::rows_give_the_loaded_cells_in_order()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, numbers);

    // The two ways of reading one sheet tell the same cells.
    WorkbookReader loaded;
    QVERIFY2(loaded.open(file), qPrintable(loaded.error_text()));
    WorkbookReader streamed;
    // Load::Nothing opens the workbook without reading a sheet, so current_sheet() stays 0. The
    // rows come later through begin_rows(), which needs no loaded sheet.
    QVERIFY2(streamed.open(file, WorkbookReader::Limits(), WorkbookReader::Load::Nothing),
             qPrintable(streamed.error_text()));
    QCOMPARE(streamed.current_sheet(), 0);
    QString error;
    const QList<StreamedRow> rows = stream_rows(streamed, 1, &error);
    QCOMPARE(error, QString());

    QList<int> got;
    for (const StreamedRow& r : rows)
        got.append(r.number);
    QCOMPARE(got, numbers);
    for (const StreamedRow& r : rows) {
        QVERIFY(!r.kinds.isEmpty());
        QVERIFY2(r.kinds.last() != Kind::Empty, "a row ends at its last non-empty cell");
        // The loop goes one column past the used range, so the empty answer outside it is compared
        // too. Where the streamed row is shorter than the sheet is wide, the missing places stand
        // for an empty cell, an empty text and an invalid date.
        for (int c = 1; c <= loaded.column_count() + 1; ++c) {
            const Kind kind = c <= r.kinds.size() ? r.kinds[c - 1] : Kind::Empty;
            QCOMPARE(kind, loaded.cell_kind(r.number, c));
            QCOMPARE(c <= r.texts.size() ? r.texts[c - 1] : QString(), loaded.cell_text(r.number, c));
            QCOMPARE(c <= r.whens.size() ? r.whens[c - 1] : QDateTime(), loaded.cell_datetime(r.number, c));
        }
    }
    // A row with no non-empty cell is passed over.
    for (int n = 1; n <= loaded.row_count(); ++n)
        if (!numbers.contains(n))
            for (int c = 1; c <= loaded.column_count(); ++c)
                QCOMPARE(loaded.cell_kind(n, c), Kind::Empty);

    // Reading again starts from the top; the end stays the end.
    WorkbookReader::Row row;
    // After the end next_row() keeps giving false and resets the row to number 0, so no cell of
    // the last row is mistaken for a new one. begin_rows() then starts again from the first row
    // with the same open reader.
    QVERIFY(!streamed.next_row(&row));
    QCOMPARE(row.number, 0);
    QVERIFY(streamed.begin_rows(1));
    QVERIFY(streamed.next_row(&row));
    QCOMPARE(row.number, numbers.first());
}

void TestXlsx::rows_stream_beyond_the_cell_limit()
{
    // 30,000 rows of 3 cells: beyond a loaded sheet's cell cap of 50,000,
    // with every tenth row left blank, a date column and shared and
    // number cells.
    const QString file = path(QStringLiteral("long.xlsx"));
    // Nine rows in ten are filled, 27,000 rows with 3 cells each. That makes 81,000 cells, well
    // over the cap of 50,000 set below.
    constexpr int rows = 30000;
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "long");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy/mm/dd");
        for (int r = 1; r <= rows; ++r) {
            if (r % 10 == 0)
                continue;
            const std::string job = "JB" + std::to_string(r);
            worksheet_write_string(ws, lxw_row_t(r - 1), 0, job.c_str(), nullptr);
            worksheet_write_number(ws, lxw_row_t(r - 1), 1, r * 0.5, nullptr);
            // The day number cycles through a week: 45356 is 2024-03-05 and r % 7 adds up to six
            // days, which the check below repeats with addDays().
            worksheet_write_number(ws, lxw_row_t(r - 1), 2, 45356 + r % 7, date);
        }
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    }
    WorkbookReader::Limits limits;
    limits.max_cells = 50000;
    WorkbookReader reader;
    // Plain open() loads sheet 1 and so runs into the cap. The next open() uses the same limits
    // and the same reader, which shows that the cap binds a loaded sheet and not a streamed one,
    // and that a failed open() can be followed by another.
    QVERIFY2(!reader.open(file, limits), "loading the sheet meets the cell cap");

    QVERIFY2(reader.open(file, limits, WorkbookReader::Load::Nothing), qPrintable(reader.error_text()));
    QVERIFY(reader.begin_rows(1));
    WorkbookReader::Row row;
    int count = 0;
    int expected = 0;
    while (reader.next_row(&row)) {
        ++expected;
        // Steps over the blank rows in the same way as the writer: after row 9 the counter reaches
        // 10 and moves on to 11. A row that the reader lost or doubled makes the numbers disagree
        // from there on.
        if (expected % 10 == 0)
            ++expected;
        QCOMPARE(row.number, expected);
        QCOMPARE(row.column_count(), 3);
        QCOMPARE(row.text(1), QStringLiteral("JB%1").arg(expected));
        QCOMPARE(row.text(2), WorkbookReader::number_text(expected * 0.5));
        QCOMPARE(row.kind(3), Kind::DateTime);
        QCOMPARE(row.datetime(3), QDateTime(QDate(2024, 3, 5).addDays(expected % 7), QTime(0, 0)));
        // Column 4 lies beyond the row's three cells and column 0 before the first. Both must
        // answer as empty instead of reading outside the row.
        QCOMPARE(row.kind(4), Kind::Empty);
        QCOMPARE(row.text(0), QString());
        ++count;
    }
    // A loop that ended early through a fault would leave a text here, and the count below would
    // fall short of 27,000.
    QCOMPARE(reader.error_text(), QString());
    QCOMPARE(count, rows - rows / 10);
}

void TestXlsx::rows_stop_at_a_damaged_sheet_data()
{
    QTest::addColumn<QString>("sheet_data");
    QTest::addColumn<qint64>("part_limit");
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QString>("reason");

    const QString good = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>");
    const qint64 big = WorkbookReader::Limits{}.max_streamed_part_bytes;
    // `given` lists the rows handed out before the fault. A row number that goes back still lets
    // rows 1 and 2 through, whereas a fault inside row 3, as in the cases below, costs row 2 as
    // well and leaves only row 1.
    QTest::newRow("row going back") << good + QStringLiteral("<row r=\"1\"><c r=\"B1\"><v>3</v></c></row>") << big
                                    << QList<int>{1, 2} << QStringLiteral("row 1 comes after row 2");
    // The row still being read when the fault shows is not given.
    QTest::newRow("malformed XML after good rows")
        << good + QStringLiteral("<row r=\"3\"><c r=\"A3\"><v>1</v></row>") << big << QList<int>{1}
        << QStringLiteral("malformed XML");
    QTest::newRow("damaged value") << good + QStringLiteral("<row r=\"3\"><c r=\"A3\"><v>x1</v></c></row>") << big
                                   << QList<int>{1} << QStringLiteral("cell A3 holds a damaged value");
    QTest::newRow("shared string beyond the table")
        << good + QStringLiteral("<row r=\"3\"><c r=\"A3\" t=\"s\"><v>9</v></c></row>") << big << QList<int>{1}
        << QStringLiteral("cell A3");
    // 3 MB of blanks deflate to a few kilobytes; the part is declared larger
    // than the cap, so it is refused before a row.
    QTest::newRow("part beyond the streaming cap")
        << good + QString(3 * 1024 * 1024, QLatin1Char(' ')) << qint64(1024 * 1024) << QList<int>{}
        << QStringLiteral("beyond the size limit");
}

void TestXlsx::rows_stop_at_a_damaged_sheet()
{
    QFETCH(QString, sheet_data);
    QFETCH(qint64, part_limit);
    QFETCH(QList<int>, given);
    QFETCH(QString, reason);

    Package p;
    p.sheet_data = sheet_data;
    const QString file = path(QStringLiteral("damaged-rows.xlsx"));
    QVERIFY(p.write(file));
    WorkbookReader::Limits limits;
    // The streaming cap is separate from max_part_bytes, which refuses_damaged_input() tests. Here
    // it varies by data row: the default for the damaged sheets, 1 MB for the padded one.
    limits.max_streamed_part_bytes = part_limit;
    WorkbookReader reader;
    // Opening succeeds even for the damaged sheets, since no sheet is read yet. The fault shows
    // only when the rows are asked for.
    QVERIFY2(reader.open(file, limits, WorkbookReader::Load::Nothing), qPrintable(reader.error_text()));
    QString error;
    const QList<StreamedRow> rows = stream_rows(reader, 1, &error);
    QList<int> got;
    for (const StreamedRow& r : rows)
        got.append(r.number);
    QCOMPARE(got, given);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Once failed, it stays ended with its reason.
    WorkbookReader::Row row;
    QVERIFY(!reader.next_row(&row));
    // A further call must not clear or replace the reason. error_detail() keeps the exact English
    // one for a log, and error_text() a general Chinese sentence for the user; comparing the first
    // with `error` also shows that it is not empty.
    QCOMPARE(reader.error_detail(), error);
    QCOMPARE(reader.error_text(), QStringLiteral("無法讀取Excel文件：文件已損壞或超過大小上限"));
}

void TestXlsx::rows_of_a_blank_sheet_and_of_no_sheet()
{
    Package p;
    // Three forms of nothing: a row element without cells, a cell with an empty inline text and a
    // cell without a value. None of them makes a row worth giving, so the sheet ends at the first
    // next_row() without an error.
    p.sheet_data = QStringLiteral("<row r=\"1\"/><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t></t></is></c><c r=\"B2\"/></row>");
    const QString file = path(QStringLiteral("blank.xlsx"));
    QVERIFY(p.write(file));
    WorkbookReader reader;
    QVERIFY(reader.open(file, WorkbookReader::Limits(), WorkbookReader::Load::Nothing));
    QVERIFY(reader.begin_rows(1));
    WorkbookReader::Row row;
    QVERIFY(!reader.next_row(&row));
    QCOMPARE(reader.error_text(), QString());

    // The package has one sheet. After a failed begin_rows(), next_row() gives no rows instead of
    // continuing with the sheet begun before, and a reader that was never opened behaves the same.
    QVERIFY(!reader.begin_rows(2));
    QCOMPARE(reader.error_text(), QStringLiteral("Excel文件沒有工作表2！！！"));
    QVERIFY(!reader.next_row(&row));
    WorkbookReader closed;
    QVERIFY(!closed.begin_rows(1));
    QVERIFY(!closed.next_row(&row));
}

void TestXlsx::tells_a_refusal_in_chinese_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");

    // The name ends in .xlsx but the content is plain text. The expected message says that it is
    // no Excel file at all, so the kind has to be judged by the content and not by the name.
    const QString text_file = path(QStringLiteral("notes.xlsx"));
    write_file(text_file, "jobno,date\n1,2\n");
    QByteArray zip;
    QString why;
    QVERIFY(xlsx::write_zip({{QStringLiteral("readme.txt"), "hello"}}, &zip, &why));
    const QString no_workbook = path(QStringLiteral("readme.xlsx"));
    write_file(no_workbook, zip);

    // An empty `detail` means that error_detail() must be empty too: the Chinese sentence already
    // says everything. Only the broken package has a technical reason behind a general sentence.
    QTest::newRow("missing") << path(QStringLiteral("nowhere.xls")) << "Excel文件不存在！！！" << "";
    QTest::newRow("neither kind") << text_file << "此文件不是Excel文件（.xlsx或.xls）！！！" << "";
    QTest::newRow("a zip without a workbook")
        << no_workbook << "無法讀取Excel文件：文件已損壞或超過大小上限" << "not a workbook";
}

void TestXlsx::tells_a_refusal_in_chinese()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    WorkbookReader reader;
    QVERIFY(!reader.open(file));
    QCOMPARE(reader.error_text(), text);
    if (detail.isEmpty())
        QCOMPARE(reader.error_detail(), QString());
    else
        QVERIFY2(reader.error_detail().contains(detail), qPrintable(reader.error_detail()));
}

void TestXlsx::refuses_damaged_input_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("part_limit");
    QTest::addColumn<qint64>("total_limit");
    QTest::addColumn<qint64>("cell_limit");

    const qint64 mb = 1024 * 1024;
    // The defaults are the reader's own limits, so a row names a limit only where that limit is
    // what it tests.
    const auto row = [](const char* tag, const QString& file, qint64 part = WorkbookReader::Limits{}.max_part_bytes,
                        qint64 total = WorkbookReader::Limits{}.max_total_bytes,
                        qint64 cells = WorkbookReader::Limits{}.max_cells) {
        QTest::newRow(tag) << file << part << total << cells;
    };
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString p = path(QString::fromLatin1(name));
        write_file(p, bytes);
        return p;
    };
    // Each call starts from a fresh Package and lets the callback change just what matters, so the
    // fault put in is the one difference from a readable workbook. The package is written at once,
    // and the row keeps only its path.
    const auto package = [&](const char* name, const std::function<void(Package&)>& change) {
        Package p;
        change(p);
        const QString f = path(QString::fromLatin1(name));
        p.write(f);
        return f;
    };
    const auto one_row = [&](const char* name, const QString& data) {
        return package(name, [&](Package& p) { p.sheet_data = data; });
    };
    const QByteArray good = read_file(path(QStringLiteral("shared.xlsx")));
    const QByteArray xls = read_file(fixture(QStringLiteral("legacy.xls")));

    row("missing file", path(QStringLiteral("nowhere.xlsx")));
    row("empty file", file("empty.xlsx", {}));
    row("text file", file("text.xlsx", "jobno,date\n1,2\n"));
    // A zip archive keeps its directory of entries at the end, so cutting the file in half loses
    // it although the first entries are still there.
    row("truncated xlsx", file("half.xlsx", good.left(good.size() / 2)));
    {
        std::vector<xlsx::ZipEntry> e{{QStringLiteral("readme.txt"), "hello"}};
        QByteArray z;
        QString err;
        QVERIFY(xlsx::write_zip(e, &z, &err));
        row("zip without workbook", file("nobook.xlsx", z));
    }
    row("malformed sheet xml", one_row("badxml.xlsx", QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
    // Entity b expands to eight times a, 80 characters, so this document stays small. It is
    // refused for declaring entities at all, before any question of size.
    row("document type with entities", package("dtd.xlsx", [](Package& p) {
            p.sheet_prologue = QStringLiteral("<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
            p.sheet_data = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>");
        }));
    // XFD, column 16,384, is the last one in the grid, and XFE is 16,385: 24 * 676 + 6 * 26 + 5.
    // The row case after it is also one too high, 1,048,577 where the grid ends at 1,048,576.
    row("column beyond the grid", one_row("farcol.xlsx", QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")));
    row("row beyond the grid", one_row("farrow.xlsx", QStringLiteral("<row r=\"1048577\"><c><v>1</v></c></row>")));
    row("shared string index beyond the table", package("sst.xlsx", [](Package& p) {
            p.shared = {QStringLiteral("<t>a</t>")};
            p.sheet_data = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>");
        }));
    row("number that is no number", one_row("nan.xlsx", QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>")));
    // 3 MB of blanks deflate to a few kilobytes.
    const QString padded = one_row("bomb.xlsx", QString(3 * 1024 * 1024, QLatin1Char(' '))
                                                    + QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    // The same file meets two caps. With 1 MB per part the 3 MB sheet is too large by itself; in
    // the next row the part cap of 8 MB lets it pass and the total cap of 2 MB stops it.
    row("part inflating beyond its cap", padded, mb);
    row("parts inflating beyond the total cap", padded, 8 * mb, 2 * mb);
    // The first sheet of shared.xlsx has 24 written cells, a few more than the cap of 20, while
    // the byte limits are far out of reach. The .xls case shows that the same cap holds for the
    // other format.
    row("more cells than the cap", path(QStringLiteral("shared.xlsx")), 8 * mb, 8 * mb, 20);
    row("more cells than the cap in an xls", fixture(QStringLiteral("legacy.xls")), 8 * mb, 8 * mb, 5);
    row("truncated xls", file("half.xls", xls.left(xls.size() / 2)));
    row("xls header only", file("head.xls", xls.left(512)));
}

void TestXlsx::refuses_damaged_input()
{
    QFETCH(QString, file);
    QFETCH(qint64, part_limit);
    QFETCH(qint64, total_limit);
    QFETCH(qint64, cell_limit);

    WorkbookReader::Limits limits;
    limits.max_part_bytes = part_limit;
    limits.max_total_bytes = total_limit;
    limits.max_cells = cell_limit;
    WorkbookReader reader;
    QVERIFY(!reader.open(file, limits));
    // Told in Chinese, whatever the layer that found the fault.
    QVERIFY(!reader.error_text().isEmpty());
    // (An English reason has two Latin words in a row.)
    QVERIFY2(!reader.error_text().contains(QRegularExpression(QStringLiteral("[A-Za-z]+ [A-Za-z]+"))),
             qPrintable(reader.error_text()));
    // A refused file leaves nothing behind: the reader is closed, and asking it for a cell gives
    // an empty text instead of part of the damaged sheet.
    QVERIFY(!reader.is_open());
    QCOMPARE(reader.cell_text(1, 1), QString());
}

void TestXlsx::reads_legacy_xls_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when");

    const QDateTime none;
    // Positions and values are those of the fixture. The cell kinds follow the .xlsx rules with
    // one difference: a Boolean comes back as the number 1, where an .xlsx gives Kind::Boolean and
    // "TRUE".
    QTest::newRow("chinese header") << 1 << 3 << Kind::Text << "運單時間" << none;
    QTest::newRow("row marker number") << 2 << 1 << Kind::Number << "1" << none;
    QTest::newRow("text") << 2 << 2 << Kind::Text << "M001" << none;
    QTest::newRow("date") << 2 << 3 << Kind::DateTime << "2024/03/05" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("whole number") << 2 << 5 << Kind::Number << "3" << none;
    QTest::newRow("fraction") << 2 << 6 << Kind::Number << "2.5" << none;
    QTest::newRow("date-time") << 2 << 7 << Kind::DateTime << "2024/03/05 14:30:15"
                               << QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    QTest::newRow("time") << 2 << 8 << Kind::DateTime << "08:15:00" << QDateTime(QDate(1899, 12, 30), QTime(8, 15));
    QTest::newRow("chinese text") << 2 << 9 << Kind::Text << "台北市 信義路" << none;
    QTest::newRow("telephone number") << 2 << 10 << Kind::Number << "13812345678" << none;
    QTest::newRow("money with binary noise") << 2 << 11 << Kind::Number << "0.3" << none;
    QTest::newRow("boolean reads as a number") << 2 << 12 << Kind::Number << "1" << none;
    QTest::newRow("empty marker ends data") << 3 << 1 << Kind::Empty << "" << none;
    QTest::newRow("negative far cell") << 10 << 5 << Kind::Number << "-12.75" << none;
}

void TestXlsx::reads_legacy_xls()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QDateTime, when);

    // A legacy workbook saved under an .xlsx name is still read as what it is.
    const QString renamed = path(QStringLiteral("legacy-renamed.xlsx"));
    // QFile::copy() refuses to overwrite, and this test runs once for each data row, so the copy
    // from the row before has to go first.
    QFile::remove(renamed);
    QVERIFY(QFile::copy(fixture(QStringLiteral("legacy.xls")), renamed));
    for (const QString& file : {fixture(QStringLiteral("legacy.xls")), renamed}) {
        WorkbookReader reader;
        QVERIFY2(reader.open(file), qPrintable(reader.error_text()));
        QCOMPARE(reader.sheet_names(), (QStringList{QStringLiteral("運單"), QStringLiteral("Other")}));
        QCOMPARE(reader.row_count(), 10);
        QCOMPARE(reader.column_count(), 12);
        QCOMPARE(reader.cell_kind(row, col), kind);
        QCOMPARE(reader.cell_text(row, col), text);
        QCOMPARE(reader.cell_datetime(row, col), when);
        QVERIFY(reader.select_sheet(QStringLiteral("other")));
        QCOMPARE(reader.cell_text(1, 1), QStringLiteral("second"));
    }
}

// formulas.xls: LibreOffice Calc computed the formulas and stored their
// results (make_formula_xls.py), as Excel does. Column 1 of sheet 1 holds
// one formula a row; sheet 2 has an error where sheet 1 has nothing.
void TestXlsx::reads_legacy_formula_results_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when");

    const QDateTime none;
    // The tag is the formula, or what it does, and the row number its place in column 1. 1 to 7
    // cover the error values one by one; the rest check that results which are no errors keep
    // their kind.
    QTest::newRow("=1/0") << 1 << Kind::Error << "#DIV/0!" << none;
    QTest::newRow("=NA()") << 2 << Kind::Error << "#N/A" << none;
    QTest::newRow("=10^400") << 3 << Kind::Error << "#NUM!" << none;
    QTest::newRow("text plus a number") << 4 << Kind::Error << "#VALUE!" << none;
    QTest::newRow("=INDIRECT of no cell") << 5 << Kind::Error << "#REF!" << none;
    QTest::newRow("unknown function") << 6 << Kind::Error << "#NAME?" << none;
    QTest::newRow("=#NULL!") << 7 << Kind::Error << "#NULL!" << none;
    QTest::newRow("=1+1") << 8 << Kind::Number << "2" << none;
    QTest::newRow("date") << 9 << Kind::DateTime << "2024/03/05" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("date and time") << 10 << Kind::DateTime << "2024/03/05 14:30:15"
                                   << QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    QTest::newRow("text") << 11 << Kind::Text << "台北市" << none;
    QTest::newRow("empty text") << 12 << Kind::Empty << "" << none;
    QTest::newRow("boolean reads as a number") << 13 << Kind::Number << "1" << none;
    QTest::newRow("money format is no date") << 14 << Kind::Number << "7.5" << none;
    QTest::newRow("constant beside formulas") << 15 << Kind::Number << "12" << none;
    QTest::newRow("formula of a constant") << 16 << Kind::Number << "3" << none;
    // In BIFF8 a record body holds at most 8,224 bytes. The character needs 2 bytes, so 5,000 of
    // them take 10,000 and spill over into a continuation record; a reader that took the first
    // record only would return a shortened text.
    QTest::newRow("text longer than one record") << 17 << Kind::Text << QString(5000, QChar(0x9577)) << none;
}

void TestXlsx::reads_legacy_formula_results()
{
    QFETCH(int, row);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QDateTime, when);

    WorkbookReader reader;
    QVERIFY2(reader.open(fixture(QStringLiteral("formulas.xls"))), qPrintable(reader.error_text()));
    QCOMPARE(reader.sheet_names(), (QStringList{QStringLiteral("公式"), QStringLiteral("第二")}));
    QCOMPARE(reader.cell_kind(row, 1), kind);
    QCOMPARE(reader.cell_text(row, 1), text);
    QCOMPARE(reader.cell_datetime(row, 1), when);
    QCOMPARE(reader.row_count(), 17);
    QCOMPARE(reader.column_count(), 1);

    // Row by row, the same cell.
    QVERIFY(reader.begin_rows(1));
    WorkbookReader::Row r;
    // The empty body is intended: the loop only moves on until the row is reached or passed. When
    // the sheet ends first, next_row() has reset the number to 0.
    while (reader.next_row(&r) && r.number < row) {
    }
    // An empty result may show in two ways: its row is passed over, so that r already stands at a
    // later one, or the row is given with an empty cell. For row 12 both are accepted.
    if (kind == Kind::Empty) {
        QVERIFY(r.number != row || r.kind(1) == Kind::Empty);
    } else {
        QCOMPARE(r.number, row);
        QCOMPARE(r.kind(1), kind);
        QCOMPARE(r.text(1), text);
    }

    // Each sheet's own records: sheet 2's error is not sheet 1's.
    QVERIFY(reader.select_sheet(2));
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("second"));
    // B2 holds the error in sheet 2, while in sheet 1 the second row has #N/A in column 1. Errors
    // kept for the workbook instead of the sheet would show up as a wrong answer here or in the
    // check of A2 below.
    QCOMPARE(reader.cell_kind(2, 2), Kind::Error);
    QCOMPARE(reader.cell_text(2, 2), QStringLiteral("#DIV/0!"));
    QCOMPARE(reader.cell_kind(2, 1), Kind::Empty);
}

// An error typed into a cell is stored as a constant (BOOLERR with its error
// flag), beside the Booleans; here legacy.xls's TRUE cell made #N/A.
void TestXlsx::reads_legacy_error_constants()
{
    const QString file = path(QStringLiteral("error-constant.xls"));
    // A BOOLERR body has 2 bytes each for row, column and format, then the value at 6 and the flag
    // at 7. The record's length stays the same, so the rest of the file needs no change.
    QVERIFY(write_file(file, patched_legacy_xls(0x0205, [](QByteArray& xls, qsizetype at) {
        xls[at + 4 + 6] = char(0x2A); // #N/A
        xls[at + 4 + 7] = char(1);    // an error, not a Boolean
    })));
    WorkbookReader reader;
    QVERIFY2(reader.open(file), qPrintable(reader.error_text()));
    QCOMPARE(reader.cell_kind(2, 12), Kind::Error);
    QCOMPARE(reader.cell_text(2, 12), QStringLiteral("#N/A"));
    // An error has no number, so cell_number() gives 0.0. The neighbour in column 11 is checked to
    // show that the change touched one cell only.
    QCOMPARE(reader.cell_number(2, 12), 0.0);
    QCOMPARE(reader.cell_text(2, 11), QStringLiteral("0.3"));
}

// A sheet older than Excel 97 keeps its formula results where this reader
// does not look: it is refused, not read without them.
void TestXlsx::refuses_legacy_formulas_it_cannot_read()
{
    QByteArray xls = read_file(fixture(QStringLiteral("formulas.xls")));
    // The BOF record of sheet 1 (BIFF8, a worksheet) made a BIFF5 one.
    const QByteArray bof = QByteArray::fromHex("0908100000061000");
    const qsizetype at = xls.indexOf(bof);
    QVERIFY(at > 0);
    // Byte 5 is the high half of the version, so 0x0600 becomes 0x0500. The record keeps its
    // length, and the formulas behind it stay as they were.
    xls[at + 5] = char(0x05);
    const QString file = path(QStringLiteral("excel95-formulas.xls"));
    QVERIFY(write_file(file, xls));

    WorkbookReader reader;
    QVERIFY(!reader.open(file));
    QCOMPARE(reader.error_text(), QStringLiteral("無法讀取Excel文件：第1個工作表是舊版Excel格式（Excel 95或更早），"
                                                 "其中公式的結果無法讀取，請另存為Excel 97-2003或xlsx格式"));
    QVERIFY(!reader.is_open());
}

void TestXlsx::number_texts_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    // Numbers are shown with up to fifteen significant digits and without trailing zeros:
    // 2.675000000000001 has sixteen and rounds to 2.675. Zero loses its sign. 0.00012 stays in
    // plain digits, whereas the cell table expects 1e-06 for a still smaller value.
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("rounded to fifteen digits") << 2.675000000000001 << "2.675";
    QTest::newRow("one third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("small") << 0.00012 << "0.00012";
    QTest::newRow("negative") << -1234.5678 << "-1234.5678";
}

void TestXlsx::number_texts()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(WorkbookReader::number_text(number), text);
}

void TestXlsx::xls_failures_end_only_the_child_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<int>("msecs");
    QTest::addColumn<QString>("reason");

    // qFatal() ends the whole run. A workbook that could not be built would otherwise be refused
    // by open() for the wrong reason, and the case would look almost as if it had worked. Empty
    // bytes are how the patch functions report that nothing was patched.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString p = path(QString::fromLatin1(name));
        if (bytes.isEmpty() || !write_file(p, bytes))
            qFatal("cannot build %s", name);
        return p;
    };
    // The NUMBER record before the BOOLERR record (the TRUE cell) says it is
    // two bytes longer than it is: FreeXL then takes bytes inside the BOOLERR
    // for the next record and goes astray (a segmentation fault in
    // freexl_open, every time).
    QByteArray crash_bytes = read_file(fixture(QStringLiteral("legacy.xls")));
    const auto records = legacy_records(crash_bytes);
    bool patched = false;
    // Starts at 1 because it looks back at the record before. The search needs a NUMBER (0x0203)
    // directly followed by the BOOLERR (0x0205).
    for (qsizetype i = 1; i < records.size() && !patched; ++i)
        if (records[i].second == 0x0205 && records[i - 1].second == 0x0203) {
            // The length field sits 2 bytes into the record. A NUMBER body has 14 bytes, so it now
            // claims 16, and the next record is looked for 2 bytes too far on.
            qToLittleEndian<quint16>(14 + 2, crash_bytes.data() + records[i - 1].first + 2);
            patched = true;
        }
    const QString crashing = file("crashing.xls", patched ? crash_bytes : QByteArray());
    const QString full = file("full-size.xls", full_size_legacy_xls());
    const WorkbookReader::Limits defaults;

    QTest::newRow("FreeXL crashes") << crashing << defaults.max_xls_memory_bytes << defaults.max_xls_msecs
                                    << QStringLiteral("文件已損壞，讀取程式異常結束");
    // The full grid needs about 300 MB, so 128 MB stops it while the time limit stays at its
    // default. The next case turns this round: default memory and 100 ms, a limit that the message
    // tells as 1 second.
    QTest::newRow("more memory than the limit") << full << qint64(128) * 1024 * 1024 << defaults.max_xls_msecs
                                                << QStringLiteral("文件需要的記憶體超過上限");
    QTest::newRow("longer than the time limit") << full << defaults.max_xls_memory_bytes << 100
                                                << QStringLiteral("讀取超過1秒，已中止");
}

void TestXlsx::xls_failures_end_only_the_child()
{
    QFETCH(QString, file);
    QFETCH(qint64, memory);
    QFETCH(int, msecs);
    QFETCH(QString, reason);

    WorkbookReader::Limits limits;
    limits.max_xls_memory_bytes = memory;
    limits.max_xls_msecs = msecs;
    WorkbookReader reader;
    // The reason tells which limit stopped the child; a child left running
    // would hold open() until the test's own time-out.
    QVERIFY(!reader.open(file, limits));
    // The whole sentence is compared, not just that there is one: a crash, too much memory and too
    // much time must each be told apart.
    QCOMPARE(reader.error_text(), QStringLiteral("無法讀取Excel文件：") + reason);
    QVERIFY(!reader.is_open());
    QCOMPARE(reader.cell_text(1, 1), QString());

    // The program lives on, and the same reader reads a good workbook.
    QVERIFY2(reader.open(fixture(QStringLiteral("legacy.xls"))), qPrintable(reader.error_text()));
    QCOMPARE(reader.cell_text(2, 2), QStringLiteral("M001"));
    QVERIFY(reader.select_sheet(2));
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("second"));
}

void TestXlsx::xls_full_size_sheet_fits_the_default_memory_limit()
{
    const QString full = path(QStringLiteral("full-size-default.xls"));
    QVERIFY(write_file(full, full_size_legacy_xls()));
    // The time limit stands for a stuck reader, and a loaded machine may
    // take longer than it: only the memory limit is the default's here.
    WorkbookReader::Limits limits;
    // Ten minutes in milliseconds.
    limits.max_xls_msecs = 10 * 60'000;
    WorkbookReader reader;
    QVERIFY2(reader.open(full, limits), qPrintable(reader.error_text()));
    // Although the sheet claims 65,536 by 256, the used range comes from the cells that hold
    // something and is the same as for the unchanged legacy.xls.
    QCOMPARE(reader.row_count(), 10);
    QCOMPARE(reader.column_count(), 12);
    QCOMPARE(reader.cell_text(2, 2), QStringLiteral("M001"));
    QCOMPARE(reader.cell_text(10, 5), QStringLiteral("-12.75"));
}

// ------------------------------------------------------------------ filler

void TestXlsx::fills_values_and_keeps_the_template()
{
    const QString out = path(QStringLiteral("filled.xlsx"));
    XlsxTemplate t;
    QVERIFY2(t.open(path(QStringLiteral("template.xlsx"))), qPrintable(t.error_text()));
    QCOMPARE(t.sheet_names(), (QStringList{QStringLiteral("清單"), QStringLiteral("說明")}));
    // The set_ calls return nothing. A fault is kept in the template and shows through
    // has_error(), so a report can fill many cells and check once before or at save_as().
    t.set_text(2, 1, QStringLiteral("發貨日期:2024/03/05"));
    t.set_text(6, 2, QStringLiteral("AB12345"));
    t.set_number(6, 3, 2.5);
    // parse() gives an optional-like result that is dereferenced without a check, which is fine
    // only for a literal known to be a number. The value ends up as 12.3 in the cell: the trailing
    // zero is a matter of format.
    t.set_number(7, 3, *Decimal::parse(u"12.30"));
    // An empty text makes an empty cell, not a cell holding an empty string; the check further
    // down expects Kind::Empty.
    t.set_text(7, 2, QString());
    t.set_text(5, 1, QStringLiteral("改寫標題")); // a styled header cell
    t.set_text(1, 1, QStringLiteral("CI101快件申報清單"));
    // Later calls go to the newly selected sheet, and what was set on the first sheet is kept:
    // save_as() writes both.
    QVERIFY(t.select_sheet(QStringLiteral("說明")));
    t.set_text(3, 1, QStringLiteral("第二頁"));
    QVERIFY(!t.has_error());
    QVERIFY2(t.save_as(out), qPrintable(t.error_text()));

    WorkbookReader r;
    QVERIFY2(r.open(out), qPrintable(r.error_text()));
    QCOMPARE(r.cell_text(1, 1), QStringLiteral("CI101快件申報清單"));
    QCOMPARE(r.cell_text(2, 1), QStringLiteral("發貨日期:2024/03/05"));
    QCOMPARE(r.cell_text(5, 2), QStringLiteral("運單號碼")); // untouched template header
    QCOMPARE(r.cell_text(5, 1), QStringLiteral("改寫標題"));
    QCOMPARE(r.cell_text(6, 2), QStringLiteral("AB12345"));
    QCOMPARE(r.cell_kind(6, 3), Kind::Number);
    QCOMPARE(r.cell_text(6, 3), QStringLiteral("2.5"));
    QCOMPARE(r.cell_text(7, 3), QStringLiteral("12.3"));
    QCOMPARE(r.cell_kind(7, 2), Kind::Empty);
    QVERIFY(r.select_sheet(QStringLiteral("說明")));
    QCOMPARE(r.cell_text(1, 1), QStringLiteral("這一頁不動"));
    QCOMPARE(r.cell_text(3, 1), QStringLiteral("第二頁"));

    // The template's styles, merge, widths and formula stay as designed.
    Output before, after;
    QVERIFY(before.load(path(QStringLiteral("template.xlsx"))));
    QVERIFY(after.load(out));
    for (const char* ref : {"A1", "A5"}) {
        const QString k = QString::fromLatin1(ref);
        QVERIFY2(after.font_of(k)->child(u"b"), ref);
        QCOMPARE(after.font_of(k)->child(u"sz")->attr(QStringLiteral("val")),
                 before.font_of(k)->child(u"sz")->attr(QStringLiteral("val")));
        QCOMPARE(after.xf_of(k)->attr(QStringLiteral("fillId")), before.xf_of(k)->attr(QStringLiteral("fillId")));
    }
    // Compares the written XML of two elements, so a changed attribute or child anywhere below
    // shows. Both must exist: two missing elements do not count as the same.
    const auto same_xml = [](const xlsx::Node* a, const xlsx::Node* b) {
        return a && b && xlsx::write_xml(*a) == xlsx::write_xml(*b);
    };
    QVERIFY(same_xml(before.sheet->child(u"mergeCells"), after.sheet->child(u"mergeCells")));
    QVERIFY(same_xml(before.sheet->child(u"cols"), after.sheet->child(u"cols")));
    // A formula is stored without the leading "=" that was given to libxlsxwriter. The dimension
    // in the next check stays A1:D20 because the filled cells lie inside it.
    QCOMPARE(after.cell(QStringLiteral("C20"))->child(u"f")->children.front()->text, QStringLiteral("SUM(C6:C19)"));
    QCOMPARE(after.sheet->child(u"dimension")->attr(QStringLiteral("ref")), QStringLiteral("A1:D20"));
    // Cells new to the template take their column's preset format.
    QCOMPARE(after.format_of(QStringLiteral("A2")), QStringLiteral("yyyy/mm/dd"));
    // The cached total in C20 is still the template's 0, although weights were filled in. This
    // flag makes Excel recalculate when it opens the file.
    QCOMPARE(after.workbook->child(u"calcPr")->attr(QStringLiteral("fullCalcOnLoad")), QStringLiteral("1"));
}

void TestXlsx::fills_styles_row_heights_and_borders()
{
    const QString out = path(QStringLiteral("styled.xlsx"));
    XlsxTemplate t;
    QVERIFY(t.open(path(QStringLiteral("template.xlsx"))));
    for (int r = 6; r <= 8; ++r) {
        t.set_text(r, 2, QStringLiteral("JOB%1").arg(r));
        t.set_number(r, 3, r * 1.25);
    }
    // Each call changes one property of a block given as first row, first column, last row, last
    // column, all 1-based. The blocks overlap: C6:C8 gets a number format, an alignment, a border
    // and a font size, and a later call must add to the earlier ones without undoing them.
    t.set_number_format(6, 3, 8, 3, QStringLiteral("0.00"));
    t.set_alignment(6, 3, 8, 3, XlsxTemplate::Align::Left);
    t.set_border(6, 1, 8, 3);
    t.set_font_size(6, 1, 8, 3, 10);
    t.set_font_size(1, 1, 1, 1, 13);
    t.set_font_colour(1, 1, 1, 1, QColor(Qt::black));
    t.set_row_height(6, 8, 20);
    // Row 30 lies below everything in the template, so the row element itself has to be created to
    // carry a height.
    t.set_row_height(30, 30, 35.25);
    QVERIFY2(t.save_as(out), qPrintable(t.error_text()));

    Output o;
    QVERIFY(o.load(out));
    // No value was put into column A, so A6 and A8 exist only because a style was applied there.
    // B7 is inside the block and C8 is its last corner.
    for (const char* ref : {"A6", "B7", "C8", "A8"}) {
        const QString k = QString::fromLatin1(ref);
        QVERIFY2(o.all_edges_thin(k), ref);
        QCOMPARE(o.font_of(k)->child(u"sz")->attr(QStringLiteral("val")), QStringLiteral("10"));
    }
    // Only the block is bordered; a cell beside it is not.
    QVERIFY(!o.cell(QStringLiteral("D6")) || !o.all_edges_thin(QStringLiteral("D6")));
    QVERIFY(!o.all_edges_thin(QStringLiteral("B5")));
    // The bordered date column keeps its preset date format underneath.
    QCOMPARE(o.format_of(QStringLiteral("A7")), QStringLiteral("yyyy/mm/dd"));
    // "0.00" is a built-in format, so it is used by its number and not added as a custom one;
    // format_of() then reports "#2".
    QCOMPARE(o.format_of(QStringLiteral("C7")), QStringLiteral("#2"));
    QCOMPARE(o.xf_of(QStringLiteral("C7"))->child(u"alignment")->attr(QStringLiteral("horizontal")), QStringLiteral("left"));
    // The bold title keeps bold with its new size and colour.
    const xlsx::Node* title = o.font_of(QStringLiteral("A1"));
    QVERIFY(title->child(u"b"));
    QCOMPARE(title->child(u"sz")->attr(QStringLiteral("val")), QStringLiteral("13"));
    // The colour is written as alpha, red, green and blue, two hex digits each: opaque black is
    // FF000000.
    QCOMPARE(title->child(u"color")->attr(QStringLiteral("rgb")), QStringLiteral("FF000000"));
    for (int r : {6, 7, 8}) {
        QCOMPARE(o.row(r)->attr(QStringLiteral("ht")), QStringLiteral("20"));
        QCOMPARE(o.row(r)->attr(QStringLiteral("customHeight")), QStringLiteral("1"));
    }
    QCOMPARE(o.row(30)->attr(QStringLiteral("ht")), QStringLiteral("35.25"));
    QVERIFY(!o.row(5)->has_attr(QStringLiteral("customHeight")));
    // Cells styled alike share one format.
    for (const char* col : {"A", "B", "C"}) {
        const QString c = QString::fromLatin1(col);
        QCOMPARE(o.cell(c + QStringLiteral("7"))->attr(QStringLiteral("s")), o.cell(c + QStringLiteral("6"))->attr(QStringLiteral("s")));
        QCOMPARE(o.cell(c + QStringLiteral("8"))->attr(QStringLiteral("s")), o.cell(c + QStringLiteral("6"))->attr(QStringLiteral("s")));
    }

    WorkbookReader r;
    QVERIFY(r.open(out));
    QCOMPARE(r.cell_text(7, 3), QStringLiteral("8.75"));
    QCOMPARE(r.cell_text(8, 2), QStringLiteral("JOB8"));
}

void TestXlsx::fills_dates_by_the_cells_format()
{
    const QString out = path(QStringLiteral("dates.xlsx"));
    XlsxTemplate t;
    QVERIFY(t.open(path(QStringLiteral("template.xlsx"))));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 15));
    // Four ways to choose the format: an existing date format is kept, a General cell gets a
    // default with or without the time, and a format passed in the call wins.
    t.set_datetime(6, 1, when);                        // column preset "yyyy/mm/dd"
    t.set_datetime(6, 2, when);                        // General column: a default format
    t.set_date(6, 4, QDate(2024, 3, 5));               // General, date only
    t.set_datetime(7, 2, when, QStringLiteral("mm-dd-yyyy"));
    t.set_text(8, 2, QStringLiteral("stale"));
    t.set_datetime(8, 2, QDateTime());                 // invalid clears
    QVERIFY2(t.save_as(out), qPrintable(t.error_text()));

    Output o;
    QVERIFY(o.load(out));
    QCOMPARE(o.format_of(QStringLiteral("A6")), QStringLiteral("yyyy/mm/dd"));
    QCOMPARE(o.format_of(QStringLiteral("B6")), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QCOMPARE(o.format_of(QStringLiteral("D6")), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(o.format_of(QStringLiteral("B7")), QStringLiteral("mm-dd-yyyy"));

    WorkbookReader r;
    QVERIFY(r.open(out));
    // Column A shows only the date because of its preset, yet the cell holds the full value:
    // reading it back gives 14:30:15 as well. The format decides what is shown, not what is
    // stored.
    for (int col : {1, 2}) {
        QCOMPARE(r.cell_kind(6, col), Kind::DateTime);
        QCOMPARE(r.cell_datetime(6, col), when);
    }
    QCOMPARE(r.cell_text(6, 4), QStringLiteral("2024/03/05"));
    QCOMPARE(r.cell_datetime(7, 2), when);
    QCOMPARE(r.cell_kind(8, 2), Kind::Empty);
}

void TestXlsx::fills_texts_that_xml_cannot_hold()
{
    // XML would turn "\r\n" into "\n", has no way to write the character 7, and would let a reader
    // decode "_x0041_" to "A". Outer blanks and markup characters need care of their own, and the
    // emoji is two UTF-16 units. Each text must come back exactly as it went in.
    const QList<QString> texts = {
        QStringLiteral("line\r\nbreak"), QStringLiteral("bell\x07"), QStringLiteral("_x0041_ literal"),
        QStringLiteral("  blanks  "), QStringLiteral("<&>\"'"), QStringLiteral("表情😀"),
    };
    const QString out = path(QStringLiteral("texts.xlsx"));
    XlsxTemplate t;
    QVERIFY(t.open(path(QStringLiteral("template.xlsx"))));
    for (int i = 0; i < texts.size(); ++i)
        t.set_text(10 + i, 2, texts[i]);
    QVERIFY2(t.save_as(out), qPrintable(t.error_text()));
    WorkbookReader r;
    QVERIFY2(r.open(out), qPrintable(r.error_text()));
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(r.cell_text(10 + i, 2), texts[i]);
}

void TestXlsx::fills_in_place_and_drops_the_calc_chain()
{
    Package p;
    p.calc_chain = true;
    // B1 is the formula cell that the package's calculation chain lists. Once it holds a plain
    // value, the chain names a cell without a formula, so the chain has to leave the package.
    p.sheet_data = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row>");
    const QString book = path(QStringLiteral("inplace.xlsx"));
    QVERIFY(p.write(book));

    XlsxTemplate t;
    QVERIFY(t.open(book));
    // Set before A1 on purpose or not, the order of calls does not matter: both cells read back
    // with their new values.
    t.set_number(1, 2, 99); // the formula cell becomes a value
    t.set_number(1, 1, 5);
    // Saves over the very file that was opened, so the parts carried over must not depend on
    // reading it after the write has begun.
    QVERIFY2(t.save_as(book), qPrintable(t.error_text()));

    Output o;
    QVERIFY(o.load(book));
    QVERIFY(!o.parts.contains(QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!o.cell(QStringLiteral("B1"))->child(u"f"));
    xlsx::ZipReader zip;
    QString err;
    QByteArray types, rels;
    QVERIFY(zip.open(book, {1 << 20, 1 << 24}, &err));
    QVERIFY(zip.read(QStringLiteral("[Content_Types].xml"), &types, &err));
    QVERIFY(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, &err));
    // Taking out the part is not enough. An entry left in the content types or the relationships
    // would point to a part that is no longer there.
    QVERIFY(!types.contains("calcChain"));
    QVERIFY(!rels.contains("calcChain"));
    WorkbookReader r;
    QVERIFY(r.open(book));
    QCOMPARE(r.cell_text(1, 1), QStringLiteral("5"));
    QCOMPARE(r.cell_text(1, 2), QStringLiteral("99"));
}

void TestXlsx::refuses_to_break_shared_formulas()
{
    Package p;
    // B1 is the master: it holds the text "A1*2" and the range B1:B2. B2 only refers to it by
    // si="0". Replacing B1 with a value would leave B2 without a formula, whereas replacing B2
    // harms nobody.
    p.sheet_data = QStringLiteral(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2</f><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>");
    const QString book = path(QStringLiteral("shared-formula.xlsx"));
    QVERIFY(p.write(book));
    const QString out = path(QStringLiteral("shared-formula-out.xlsx"));
    // Old content in the target shows whether a refused save has touched it.
    QVERIFY(write_file(out, "previous export"));

    XlsxTemplate t;
    QVERIFY(t.open(book));
    t.set_number(2, 2, 7); // a follower may become a value
    QVERIFY(!t.has_error());
    // The message must name B1, so that whoever made the template can find the cell. The error
    // stays with the template, and save_as() then refuses as a whole instead of writing the part
    // that went well.
    t.set_number(1, 2, 7); // the master may not
    QVERIFY(t.has_error());
    QVERIFY(t.error_text().contains(QStringLiteral("B1")));
    QVERIFY(!t.save_as(out));
    QCOMPARE(read_file(out), QByteArray("previous export"));
}

void TestXlsx::failed_fill_leaves_the_target_untouched_data()
{
    QTest::addColumn<QString>("case_name");
    // The first three cases are faults of the target path, the other five faults of the filling.
    // The test treats the groups differently at its end, so a new case has to be sorted into one
    // of them there.
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("target folder is missing") << "missing-folder";
    QTest::newRow("target under a file") << "under-file";
    QTest::newRow("cell outside the sheet") << "bad-cell";
    QTest::newRow("block outside the sheet") << "bad-block";
    QTest::newRow("row height beyond the limit") << "bad-height";
    QTest::newRow("unknown sheet") << "bad-sheet";
    QTest::newRow("number that is no number") << "nan";
}

void TestXlsx::failed_fill_leaves_the_target_untouched()
{
    QFETCH(QString, case_name);

    // A folder for each case, so that the listing further down shows just what this save left
    // behind.
    const QString dir = path(QStringLiteral("fail-") + case_name);
    QVERIFY(QDir().mkpath(dir));
    QString target = dir + QStringLiteral("/out.xlsx");
    QVERIFY(write_file(target, "previous export"));
    XlsxTemplate t;
    QVERIFY(t.open(path(QStringLiteral("template.xlsx"))));
    t.set_text(6, 2, QStringLiteral("AB12345"));
    if (case_name == QLatin1String("folder")) {
        target = dir + QStringLiteral("/sub");
        QVERIFY(QDir().mkpath(target));
    } else if (case_name == QLatin1String("missing-folder")) {
        target = dir + QStringLiteral("/no/such/out.xlsx");
    } else if (case_name == QLatin1String("under-file")) {
        // out.xlsx is a file, so nothing can be created beneath it.
        target = dir + QStringLiteral("/out.xlsx/inner.xlsx");
    } else if (case_name == QLatin1String("bad-cell")) {
        t.set_text(0, 1, QStringLiteral("x"));
    } else if (case_name == QLatin1String("bad-block")) {
        // The first row, 5, lies below the last, 4. A block turned round like this is an error and
        // is not silently swapped or skipped.
        t.set_border(5, 3, 4, 3);
    } else if (case_name == QLatin1String("bad-height")) {
        t.set_row_height(6, 6, 500);
    } else if (case_name == QLatin1String("bad-sheet")) {
        QVERIFY(!t.select_sheet(QStringLiteral("nope")));
    } else if (case_name == QLatin1String("nan")) {
        t.set_number(6, 3, std::nan(""));
    }
    QVERIFY(!t.save_as(target));
    QVERIFY(!t.error_text().isEmpty());
    QCOMPARE(read_file(dir + QStringLiteral("/out.xlsx")), QByteArray("previous export"));
    // No half-written file is left beside it either.
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("out.xlsx")});
    // A path that cannot be written may be retried; a fill that went wrong
    // is never saved.
    const bool path_fault = case_name == QLatin1String("folder") || case_name == QLatin1String("missing-folder")
        || case_name == QLatin1String("under-file");
    // Saves the same template to a good path. It works exactly when the path was the only thing
    // wrong; an error from a set_ call or a failed select_sheet() is kept and blocks this save
    // too.
    QCOMPARE(t.save_as(dir + QStringLiteral("/retry.xlsx")), path_fault);
    QCOMPARE(t.has_error(), !path_fault);
}

void TestXlsx::refuses_bad_templates_data()
{
    QTest::addColumn<QString>("file");
    const QByteArray good = read_file(path(QStringLiteral("template.xlsx")));
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString p = path(QString::fromLatin1(name));
        write_file(p, bytes);
        return p;
    };
    QTest::newRow("missing") << path(QStringLiteral("no-template.xlsx"));
    QTest::newRow("legacy xls") << fixture(QStringLiteral("legacy.xls"));
    QTest::newRow("truncated") << file("half-template.xlsx", good.left(good.size() / 2));
    Package p;
    // The rows come in falling order. Both are empty, so the order is the only thing wrong with
    // this template.
    p.sheet_data = QStringLiteral("<row r=\"2\"/><row r=\"1\"/>");
    p.write(path(QStringLiteral("rows-backwards.xlsx")));
    QTest::newRow("rows out of order") << path(QStringLiteral("rows-backwards.xlsx"));
}

void TestXlsx::refuses_bad_templates()
{
    QFETCH(QString, file);
    XlsxTemplate t;
    QVERIFY(!t.open(file));
    QVERIFY(!t.is_open());
    QVERIFY(!t.error_text().isEmpty());
    // The call returns nothing and must do no damage, so code that fills without checking open()
    // finds out at save_as(), which refuses and creates no file.
    t.set_text(1, 1, QStringLiteral("x")); // harmless on a template that is not open
    QVERIFY(!t.save_as(path(QStringLiteral("never.xlsx"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("never.xlsx"))));
}

void TestXlsx::deep_nesting_is_refused_not_recursed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("in_styles");
    QTest::addColumn<bool>("accepted");

    const auto package = [&](const char* name, const std::function<void(Package&)>& change) {
        Package p;
        p.sheet_data = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>");
        change(p);
        const QString f = path(QString::fromLatin1(name));
        if (!p.write(f))
            qFatal("cannot build %s", name);
        return f;
    };
    // Gives back a function for package() to call. The inner lambda captures depth by value,
    // because the argument is gone by the time it runs. The nested elements go into an extension
    // list behind the cells, a part of the sheet that the filler does not need to understand.
    const auto in_sheet = [](int depth) {
        return [depth](Package& p) {
            p.sheet_tail = QStringLiteral("<extLst><ext uri=\"{deep}\">") + nested(depth) + QStringLiteral("</ext></extLst>");
        };
    };
    QTest::newRow("sheet, 200,000 levels") << package("deep-sheet.xlsx", in_sheet(200'000)) << false << false;
    // The nesting sits among the number formats, so the sheet is harmless and the template opens.
    // in_styles tells the test to expect the refusal later, at save_as(), after a call that needs
    // the styles.
    QTest::newRow("styles, 200,000 levels") << package("deep-styles.xlsx", [](Package& p) {
        p.num_fmts = nested(200'000);
    }) << true << false;
    // Deeper than any real part, within the limit: carried over as it was.
    QTest::newRow("sheet, 200 levels") << package("nested-sheet.xlsx", in_sheet(200)) << false << true;
}

void TestXlsx::deep_nesting_is_refused_not_recursed()
{
    QFETCH(QString, file);
    QFETCH(bool, in_styles);
    QFETCH(bool, accepted);

    // The reader streams through any depth.
    WorkbookReader reader;
    QVERIFY2(reader.open(file), qPrintable(reader.error_text()));
    QCOMPARE(reader.cell_text(1, 1), QStringLiteral("7"));

    XlsxTemplate t;
    const QString out = path(QStringLiteral("deep-out.xlsx"));
    // All rows use the same output name. A file left by another row would make the check that
    // nothing was written fail.
    QFile::remove(out);
    // Built from the parser's own limit, so changing that constant does not break the test as long
    // as it stays between 200 levels plus the elements around them and 200,000.
    const QString refusal = QStringLiteral("elements nested deeper than %1 levels").arg(xlsx::max_xml_depth);
    // The sheet is parsed when the template is opened, so its depth is refused right there and
    // nothing is left to fill or save.
    if (!accepted && !in_styles) {
        QVERIFY(!t.open(file));
        QVERIFY2(t.error_text().contains(refusal), qPrintable(t.error_text()));
        return;
    }
    QVERIFY2(t.open(file), qPrintable(t.error_text()));
    t.set_text(1, 1, QStringLiteral("x"));
    t.set_border(1, 1, 1, 1); // reads the style sheet
    QCOMPARE(t.save_as(out), accepted);
    if (!accepted) {
        QVERIFY2(t.error_text().contains(refusal), qPrintable(t.error_text()));
        QVERIFY(!QFile::exists(out));
        return;
    }
    Output o;
    QVERIFY(o.load(out));
    // The filler stores text in the cell itself, as an inline string under is and t, and does not
    // add to the shared strings.
    QCOMPARE(o.cell(QStringLiteral("A1"))->child(u"is")->child(u"t")->children.front()->text, QStringLiteral("x"));
    QVERIFY(o.all_edges_thin(QStringLiteral("A1")));
    // Follows the chain of single children downwards and counts it; a level lost or added while
    // the sheet was rewritten gives a number other than 200.
    int depth = 0;
    for (const xlsx::Node* n = o.sheet->child(u"extLst")->child(u"ext")->child(u"a"); n; n = n->child(u"a"))
        ++depth;
    QCOMPARE(depth, 200);
}

// Makes a main() with a QCoreApplication, so the tests run without a display; QColor, used for the
// font colour, needs no GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"

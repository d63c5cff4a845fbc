#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

// Reads the cells of a workbook: .xlsx (Office Open XML) or legacy .xls
// (BIFF, through FreeXL). The kind is told by the file's first bytes, not by
// its name, since users rename workbooks freely. Sheets, rows and columns are
// counted from 1, as in the sheet itself ("sheet 1", "row 2, column 4").
//
// The one cell rule, the same for both kinds of file:
//
//   kind        cell_text                              cell_datetime
//   ----------  -------------------------------------  --------------------
//   Empty       ""                                     invalid
//   Text        the text as stored (shared or inline   the text parsed as a
//               strings, rich-text runs joined)        date_text() form, else
//                                                      invalid
//   Number      shortest form, 15 significant digits:  invalid
//               "12" (never "12.0"), "12.5", "-0.25",
//               "13812345678"; exponent form only
//               below 1e-5 or from 1e15 on
//   DateTime    date_text() of the value               the value
//   Boolean     "TRUE" / "FALSE"                       invalid
//   Error       the error code as shown: "#N/A",       invalid
//               "#DIV/0!" ...
//
// An empty text counts as Empty, so "column 1 is empty" means the same for
// a blank cell and a cell holding "".
//
// A number is a DateTime when its cell's number format is a date or time
// format: the built-in formats 14-22 and 45-47, the East Asian built-in date
// formats 27-36 and 50-58 (which Traditional Chinese Excel writes by number
// only), and any custom format that has y, m, d, h or s outside quotes,
// brackets and escapes (so "0.00" and "#,##0" are numbers, "yyyy-mm-dd",
// "hh:mm" and "[$-404]e/m/d" are dates; an elapsed-time format such as
// "[h]:mm" counts as a time too). The value is the sheet's serial day count
// from 1899-12-30 (or from 1904-01-01 when the workbook says so), rounded to
// the whole second; a serial below 1 is a pure time on 1899-12-30. Serials
// before 1900-03-01 come out a day earlier than Excel shows them (Excel
// counts a 29 February 1900 that never was).
//
// The date text is the program's own form (the one the date edits show):
// "yyyy/MM/dd" when the time of day is 00:00:00, "HH:mm:ss" for a pure time,
// otherwise "yyyy/MM/dd HH:mm:ss".
//
// Formula cells give their cached value; a workbook saved without cached
// values shows such cells as Empty. Legacy .xls files are read through
// FreeXL, which gives a Boolean as a Number (1 or 0), so Boolean is a kind
// of .xlsx cells only; the results of formulas and error values, which
// FreeXL leaves out, are read from the workbook's records beside it, so an
// error reads as an Error in both kinds. A .xls sheet older than Excel 97
// that holds a formula cannot be read (its results are not read), like a
// damaged sheet.
//
// Safety: zip entry names are only ever matched against each other, never used
// as file paths. Every part read from a zip is capped (Limits); a part or a
// whole workbook that inflates beyond the cap, a cell reference beyond the
// sheet's grid, malformed XML or a damaged .xls make open() or select_sheet()
// fail with a reason, never a crash. FreeXL itself is not safe on crafted
// files, so it runs in a child process, kestrova-xls (found beside the
// program, else in the build tree), one per sheet read, with limits on its
// address space and its time; a .xls that makes it crash, hang or grow fails
// with "無法讀取Excel文件：" and the reason. An object serves one thread at a
// time.
//
// Two ways to read a sheet. select_sheet() loads its cells for reading in
// any order (up to Limits::max_cells). begin_rows() and next_row() read it
// row by row as the .xlsx part inflates, keeping only the row at hand, so a
// sheet of any length reads in memory that does not grow with it (a .xls
// sheet, at most 65,536 rows, is loaded whole first). Opening with
// Load::Nothing skips loading sheet 1 for callers that only read rows.
class WorkbookReader
{
public:
    enum class Kind { Empty, Text, Number, DateTime, Boolean, Error };

    struct Limits {
        qint64 max_part_bytes = 64ll * 1024 * 1024;   // one inflated xlsx part
        qint64 max_total_bytes = 256ll * 1024 * 1024; // all parts read by one open
        qint64 max_cells = 2'000'000;                 // cells kept for one sheet
        // One .xlsx sheet part read row by row: nothing of it is kept, so
        // only the time it takes is at stake.
        qint64 max_streamed_part_bytes = 8ll * 1024 * 1024 * 1024;
        // The .xls reading process: its address space, and its time (wall
        // clock, and processor time rounded up to the next second). A full
        // BIFF8 sheet (65,536 by 256 cells) takes FreeXL about 300 MB.
        qint64 max_xls_memory_bytes = 1024ll * 1024 * 1024;
        int max_xls_msecs = 60'000;
    };

    struct Cell {
        Kind kind = Kind::Empty;
        QString text;      // Text, Boolean, Error, DateTime (its date text); Number: empty
        double number = 0; // Number; DateTime as serial days
        QDateTime when;    // DateTime
    };

    // One row read by next_row(): its sheet row number and its cells by
    // column (cells[col - 1]); columns after the last non-empty cell are
    // absent and read as Empty, like the cells of select_sheet().
    struct Row {
        int number = 0;
        std::vector<Cell> cells;

        int column_count() const { return int(cells.size()); }
        Kind kind(int col) const;
        QString text(int col) const;
        QDateTime datetime(int col) const;
        double number_of(int col, bool* ok = nullptr) const;
    };

    enum class Load { FirstSheet, Nothing };

    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // Opens the file and selects sheet 1 (when it has any sheet). False with
    // error_text() when the file is missing, unreadable, neither kind of
    // workbook, damaged, or beyond the limits; the reader is then closed.
    bool open(const QString& path);
    bool open(const QString& path, const Limits& limits, Load load = Load::FirstSheet);
    void close();
    bool is_open() const;
    // In Chinese, for the user; error_detail() holds the technical reason
    // behind it (empty when the text says it all).
    QString error_text() const { return m_error; }
    QString error_detail() const { return m_detail; }

    QStringList sheet_names() const; // in workbook order
    int sheet_count() const;
    // Loads that sheet's cells. False with error_text() for an index outside
    // 1..sheet_count(), an unknown name (compared without regard to case),
    // or a sheet that cannot be read; the previous sheet is then no longer
    // selected (current_sheet() is 0 and every cell reads Empty).
    bool select_sheet(int index);
    bool select_sheet(const QString& name);
    int current_sheet() const { return m_current; }

    // The used range of the selected sheet: the last row and the last column
    // that hold a non-empty cell (0 when the sheet has none).
    int row_count() const { return m_rows; }
    int column_count() const { return m_cols; }

    // Cells outside the sheet read as Empty.
    Kind cell_kind(int row, int col) const;
    QString cell_text(int row, int col) const;
    QDateTime cell_datetime(int row, int col) const;
    // The number of a Number or DateTime cell (a DateTime as its serial day
    // number); 0 with `ok` false for any other kind.
    double cell_number(int row, int col, bool* ok = nullptr) const;

    // Starts reading sheet `index` (from 1) row by row; the sheet loaded by
    // select_sheet() stays as it is. False with error_text() like
    // select_sheet(). A later begin_rows(), open() or close() ends it.
    bool begin_rows(int index);
    // The next row holding a non-empty cell, in sheet order; rows with no
    // such cell are passed over (row->number tells the gap). False at the
    // end of the sheet with error_text() empty, or when the sheet turns out
    // damaged with error_text() saying why (rows already given stand; the
    // row being read and the rest are not given); the reading has then ended. A sheet whose rows come
    // out of order (no spreadsheet program writes one) fails here, though
    // select_sheet() reads it. Once ended, it keeps giving false and leaves
    // error_text() as it is.
    bool next_row(Row* row);

    // The rule for one cell, as cell_text() and cell_datetime() apply it.
    static QString text_of(const Cell& cell);
    static QDateTime datetime_of(const Cell& cell);

    // The shared forms of the rule, for callers that build texts themselves.
    static QString number_text(double value);
    static QString date_text(const QDateTime& when);
    // Accepts "yyyy/M/d", "yyyy-M-d", each optionally followed by a blank and
    // "H:mm" or "H:mm:ss"; anything else gives an invalid QDateTime.
    static QDateTime parse_date_text(const QString& text);

    // Workbook-kind specific loading (xlsxreader.cpp); public for the two
    // loaders only.
    class Source;
    class CellStream;

private:
    bool fail(const QString& why);
    void clear_sheet();
    void end_rows();

    std::unique_ptr<Source> m_source;
    QString m_error;
    QString m_detail;
    qint64 m_max_cells = 0;
    int m_current = 0;
    int m_rows = 0;
    int m_cols = 0;
    QHash<quint64, Cell> m_cells; // key: row << 32 | col

    std::unique_ptr<CellStream> m_stream;
    int m_stream_row = 0; // the last row next_row() gave
    bool m_pending = false;
    int m_pending_row = 0;
    int m_pending_col = 0;
    Cell m_pending_cell;
};

#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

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
// FreeXL, which does not report Booleans or errors: both read as a Number (a
// Boolean as 1 or 0), so Boolean and Error are kinds of .xlsx cells only.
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
class WorkbookReader
{
public:
    enum class Kind { Empty, Text, Number, DateTime, Boolean, Error };

    struct Limits {
        qint64 max_part_bytes = 64ll * 1024 * 1024;   // one inflated xlsx part
        qint64 max_total_bytes = 256ll * 1024 * 1024; // all parts read by one open
        qint64 max_cells = 2'000'000;                 // cells kept for one sheet
        // The .xls reading process: its address space, and its time (wall
        // clock, and processor time rounded up to the next second). A full
        // BIFF8 sheet (65,536 by 256 cells) takes FreeXL about 300 MB.
        qint64 max_xls_memory_bytes = 1024ll * 1024 * 1024;
        int max_xls_msecs = 60'000;
    };

    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // Opens the file and selects sheet 1 (when it has any sheet). False with
    // error_text() when the file is missing, unreadable, neither kind of
    // workbook, damaged, or beyond the limits; the reader is then closed.
    bool open(const QString& path);
    bool open(const QString& path, const Limits& limits);
    void close();
    bool is_open() const;
    QString error_text() const { return m_error; }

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

    // The shared forms of the rule, for callers that build texts themselves.
    static QString number_text(double value);
    static QString date_text(const QDateTime& when);
    // Accepts "yyyy/M/d", "yyyy-M-d", each optionally followed by a blank and
    // "H:mm" or "H:mm:ss"; anything else gives an invalid QDateTime.
    static QDateTime parse_date_text(const QString& text);

    struct Cell {
        Kind kind = Kind::Empty;
        QString text;      // Text, Boolean, Error, DateTime (its date text); Number: empty
        double number = 0; // Number; DateTime as serial days
        QDateTime when;    // DateTime
    };

    // Workbook-kind specific loading (xlsxreader.cpp); public for the two
    // loaders only.
    class Source;

private:
    bool fail(const QString& why);
    void clear_sheet();

    std::unique_ptr<Source> m_source;
    QString m_error;
    qint64 m_max_cells = 0;
    int m_current = 0;
    int m_rows = 0;
    int m_cols = 0;
    QHash<quint64, Cell> m_cells; // key: row << 32 | col
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What FreeXL leaves out of a legacy .xls sheet, read from the workbook's own
// BIFF records: FreeXL passes over FORMULA records (so a formula cell read
// empty, its stored result lost, an error such as #DIV/0! included) and
// gives an error constant (a BOOLERR record with the error flag) as a number.
// kestrova-xls reads these values here and puts them in place of FreeXL's.
//
// Formula results are read from BIFF8 workbooks (Excel 97 to 2003, and what
// every current program writes as .xls). An older sheet (Excel 95 or before)
// that holds a formula is refused rather than read without its results.
// Plain C++ (no Qt): it runs in the child process, beside FreeXL.
namespace xlsbiff {

struct Value {
    enum class Type : std::uint8_t { Number, Text, Boolean, Error, Empty };
    std::uint32_t row = 0; // from 0
    std::uint16_t col = 0; // from 0
    Type type = Type::Empty;
    std::uint8_t error = 0;      // Error: the BIFF error code (0x07 #DIV/0!, 0x2A #N/A ...)
    double number = 0;           // Number; Boolean as 1 or 0
    std::uint16_t format_id = 0; // Number: its cell's number format
    std::string text;            // Text (UTF-8)
};

struct Sheet {
    std::vector<Value> values; // by row, then column; one per cell
    // The workbook's own number formats (not the built-in ones): id, code.
    std::vector<std::pair<std::uint16_t, std::string>> formats;
    bool date1904 = false;

    const std::string* format_code(std::uint16_t id) const;
};

enum class Failure : std::uint8_t {
    None = 0,
    Damaged = 1,      // no workbook stream, or its structure is broken
    Encrypted = 2,    // the records are encrypted (a password)
    OldFormulas = 3,  // a sheet older than BIFF8 holds a formula
    SheetCount = 4,   // the workbook's sheets are not the ones FreeXL lists
};

// Reads the values of sheet `index` (from 0) of the workbook at `path`;
// `sheet_count` is the number of sheets FreeXL lists, which sheet `index`
// belongs to.
Failure read_sheet(const char* path, unsigned index, unsigned sheet_count, Sheet* out);

} // namespace xlsbiff

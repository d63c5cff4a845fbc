#pragma once

#include <cstdint>

// The stream that kestrova-xls writes to its standard output and the
// workbook reader reads: a legacy .xls is read by FreeXL in that short-lived
// child process, so a damaged file can only end the child (the reader puts
// limits on its memory and time), never the program.
//
//   kestrova-xls FILE SHEET     (SHEET counts from 0)
//
// Every frame is a tag byte, a payload length (uint32, little-endian) and the
// payload. Numbers in payloads are little-endian too.
//
//   'S'  a sheet name (UTF-8), one per sheet in workbook order, first of all
//   'C'  a cell of sheet SHEET: uint32 row, uint16 column (both from 0),
//        uint8 cell type, then the value: int32 for an INT, the IEEE-754
//        bits (uint64) for a DOUBLE, the UTF-8 text for the text, date,
//        date-time and time types (FreeXL's own text forms); and for the
//        values read beside FreeXL (xlsbiff.h), of types of their own:
//        cell_number: the bits (uint64), uint8 1 when the workbook counts
//        from 1904, uint16 number format id, the format's code (UTF-8,
//        empty for a built-in format); cell_error: uint8 BIFF error code
//   'E'  the reading failed: uint8 step (XlsStep), int32 code (FreeXL's; an
//        xlsbiff::Failure for XlsStep::Values), uint32 row, uint16 column
//        (of the cell, for XlsStep::Cell); nothing follows
//   'Z'  the end of a complete reading (empty payload)
//
// A SHEET beyond the workbook's sheets gives the names and no cells. The
// exit code is 0 after 'Z', 1 after 'E', 2 for a wrong command line.
namespace xlsframes {

constexpr char tag_sheet = 'S';
constexpr char tag_cell = 'C';
constexpr char tag_error = 'E';
constexpr char tag_end = 'Z';

// Cell types beside FreeXL's (FREEXL_CELL_*, 101 to 108).
constexpr std::uint8_t cell_number = 200; // a formula's number, with its format
constexpr std::uint8_t cell_error = 201;

// No payload comes near this (a BIFF text holds at most 32,767 characters).
constexpr std::uint32_t max_payload = 1u << 20;

// The largest sheet the reader takes, as for .xlsx.
constexpr std::uint32_t max_rows = 1048576;
constexpr std::uint32_t max_cols = 16384;

enum class XlsStep : std::uint8_t {
    Open = 1,
    Password = 2, // the workbook is password protected (code unused)
    Sheets = 3,   // the sheet count or a sheet name
    Select = 4,
    Dimensions = 5,
    Cell = 6,
    Values = 7, // the values read beside FreeXL; the code is an xlsbiff::Failure
};

} // namespace xlsframes

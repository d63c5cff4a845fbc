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
//        uint8 FreeXL cell type, then the value: int32 for an INT, the
//        IEEE-754 bits (uint64) for a DOUBLE, the UTF-8 text for the text,
//        date, date-time and time types (FreeXL's own text forms)
//   'E'  FreeXL refused: uint8 step (XlsStep), int32 FreeXL code, uint32 row,
//        uint16 column (of the cell, for XlsStep::Cell); nothing follows
//   'Z'  the end of a complete reading (empty payload)
//
// A SHEET beyond the workbook's sheets gives the names and no cells. The
// exit code is 0 after 'Z', 1 after 'E', 2 for a wrong command line.
namespace xlsframes {

constexpr char tag_sheet = 'S';
constexpr char tag_cell = 'C';
constexpr char tag_error = 'E';
constexpr char tag_end = 'Z';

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
};

} // namespace xlsframes

// kestrova-xls: reads one legacy .xls with FreeXL and writes its sheet names
// and the cells of one sheet to standard output (the frames of xlsframes.h);
// formula results and error values, which FreeXL does not give, come from
// the workbook's records (xlsbiff.h).
// It runs as a child of the program with limits on memory and time, so a
// workbook that makes FreeXL crash, loop or leak costs only this process.

#include "xlsbiff.h"
#include "xlsframes.h"

#include <freexl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using xlsframes::XlsStep;

std::string g_frame;

void put_u8(std::string& out, std::uint8_t v)
{
    out.push_back(char(v));
}

void put_u16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put_u32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void put_u64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void emit(char tag, const std::string& payload)
{
    std::string head;
    head.push_back(tag);
    put_u32(head, std::uint32_t(payload.size()));
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fwrite(payload.data(), 1, payload.size(), stdout);
}

int fail(XlsStep step, int code, unsigned row = 0, unsigned col = 0)
{
    g_frame.clear();
    put_u8(g_frame, std::uint8_t(step));
    put_u32(g_frame, std::uint32_t(code));
    put_u32(g_frame, row);
    put_u16(g_frame, std::uint16_t(col));
    emit(xlsframes::tag_error, g_frame);
    std::fflush(stdout);
    return 1;
}

const char* text_or_empty(const char* text)
{
    return text ? text : "";
}

// FreeXL hands out texts of any length it found; a payload the reader would
// refuse becomes a cut text (at a character boundary) rather than a failure.
std::string capped(const char* text, std::size_t room)
{
    std::size_t n = std::strlen(text);
    if (n > room) {
        n = room;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    return std::string(text, n);
}

// A value FreeXL does not give, as its frame; false for an empty one.
bool put_value(const xlsbiff::Value& v, const xlsbiff::Sheet& sheet)
{
    using Type = xlsbiff::Value::Type;
    g_frame.clear();
    put_u32(g_frame, v.row);
    put_u16(g_frame, v.col);
    switch (v.type) {
    case Type::Number: {
        put_u8(g_frame, xlsframes::cell_number);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v.number, sizeof bits);
        put_u64(g_frame, bits);
        put_u8(g_frame, sheet.date1904 ? 1 : 0);
        put_u16(g_frame, v.format_id);
        if (const std::string* code = sheet.format_code(v.format_id))
            g_frame += capped(code->c_str(), xlsframes::max_payload - g_frame.size());
        return true;
    }
    case Type::Text:
        put_u8(g_frame, FREEXL_CELL_TEXT);
        g_frame += capped(v.text.c_str(), xlsframes::max_payload - g_frame.size());
        return true;
    case Type::Boolean: // as FreeXL gives a Boolean constant
        put_u8(g_frame, FREEXL_CELL_INT);
        put_u32(g_frame, v.number != 0 ? 1 : 0);
        return true;
    case Type::Error:
        put_u8(g_frame, xlsframes::cell_error);
        put_u8(g_frame, v.error);
        return true;
    case Type::Empty:
        break;
    }
    return false;
}

int read_sheet(const char* path, const void* handle, unsigned short sheet, unsigned int count)
{
    if (const int rc = freexl_select_active_worksheet(handle, sheet); rc != FREEXL_OK)
        return fail(XlsStep::Select, rc);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (const int rc = freexl_worksheet_dimensions(handle, &rows, &cols); rc != FREEXL_OK)
        return fail(XlsStep::Dimensions, rc);
    if (rows > xlsframes::max_rows)
        rows = xlsframes::max_rows;
    if (cols > xlsframes::max_cols)
        cols = xlsframes::max_cols;
    xlsbiff::Sheet values;
    if (const auto failure = xlsbiff::read_sheet(path, sheet, count, &values); failure != xlsbiff::Failure::None)
        return fail(XlsStep::Values, int(failure));
    // The values come in grid order; each takes the place of FreeXL's cell.
    auto next = values.values.cbegin();
    const auto end = values.values.cend();
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            while (next != end && (next->row < r || (next->row == r && next->col < c)))
                ++next;
            if (next != end && next->row == r && next->col == c) {
                if (put_value(*next, values))
                    emit(xlsframes::tag_cell, g_frame);
                continue;
            }
            FreeXL_CellValue v;
            if (const int rc = freexl_get_cell_value(handle, r, c, &v); rc != FREEXL_OK)
                return fail(XlsStep::Cell, rc, r, c);
            if (v.type == FREEXL_CELL_NULL)
                continue;
            g_frame.clear();
            put_u32(g_frame, r);
            put_u16(g_frame, c);
            put_u8(g_frame, std::uint8_t(v.type));
            switch (v.type) {
            case FREEXL_CELL_INT:
                put_u32(g_frame, std::uint32_t(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE: {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v.value.double_value, sizeof bits);
                put_u64(g_frame, bits);
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                g_frame += capped(text_or_empty(v.value.text_value), xlsframes::max_payload - g_frame.size());
                break;
            default:
                continue; // a type this reader does not know
            }
            emit(xlsframes::tag_cell, g_frame);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova-xls FILE SHEET\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long wanted = std::strtoul(argv[2], &end, 10);
    if (!*argv[2] || *end) {
        std::fprintf(stderr, "kestrova-xls: SHEET is a number from 0\n");
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    // The handle is never closed: the process ends right after, and FreeXL
    // leaks on some failed opens anyway.
    const void* handle = nullptr;
    if (const int rc = freexl_open(argv[1], &handle); rc != FREEXL_OK)
        return fail(XlsStep::Open, rc);
    // FreeXL says OK without a handle when it could not allocate a sheet's
    // grid (one too large for the memory limit, or for FreeXL at all).
    if (!handle)
        return fail(XlsStep::Open, FREEXL_INSUFFICIENT_MEMORY);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(XlsStep::Password, 0);
    unsigned int count = 0;
    if (const int rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count); rc != FREEXL_OK)
        return fail(XlsStep::Sheets, rc);
    if (count > 0xFFFF)
        count = 0xFFFF;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (const int rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name); rc != FREEXL_OK)
            return fail(XlsStep::Sheets, rc);
        emit(xlsframes::tag_sheet, capped(text_or_empty(name), xlsframes::max_payload));
    }
    if (wanted < count)
        if (const int rc = read_sheet(argv[1], handle, static_cast<unsigned short>(wanted), count); rc != 0)
            return rc;
    emit(xlsframes::tag_end, {});
    return std::fflush(stdout) == 0 ? 0 : 1;
}

#include "xlsbiff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace xlsbiff {

namespace {

// ------------------------------------------------------- compound file

constexpr std::uint32_t max_regular_sector = 0xFFFFFFFA;
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t no_stream = 0xFFFFFFFF;

std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The streams of a compound file (the OLE2 container of a .xls), read
// sector by sector; every sector number and chain is checked against the
// file, so a damaged file gives false, never a read outside it.
class Compound
{
public:
    bool open(const char* path);
    // The stream of that name (compared without regard to case) among the
    // root storage's own entries; false when there is none or it is damaged.
    bool root_stream(const char* name, std::string* out);

private:
    struct Entry {
        std::string name; // ASCII upper case; other characters as '?'
        std::uint8_t type = 0;
        std::uint32_t left = no_stream, right = no_stream, child = no_stream;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    bool read_at(std::uint64_t offset, unsigned char* buffer, std::size_t size);
    bool sector(std::uint32_t s, unsigned char* buffer);
    // The sectors of a chain, up to `bytes` (the whole chain when
    // `bytes` is 0).
    bool chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t bytes, bool mini,
               std::string* out);
    bool read_directory();
    bool stream(const Entry& e, std::string* out);

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::uint64_t m_file_size = 0;
    std::uint32_t m_sector_size = 512;
    std::uint32_t m_sectors = 0; // whole or partial sectors after the header
    bool m_version4 = false;
    std::uint32_t m_cutoff = 4096;
    std::uint32_t m_minifat_start = end_of_chain;
    std::uint32_t m_directory_start = end_of_chain;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_minifat;
    bool m_mini_loaded = false;
    std::string m_ministream;
    std::vector<Entry> m_entries;
};

bool Compound::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t size)
{
    std::memset(buffer, 0, size);
    if (offset >= m_file_size)
        return false;
    // The last sector of a file may be cut short; the rest reads as zeros.
    const std::size_t n = std::size_t(std::min<std::uint64_t>(size, m_file_size - offset));
    return fseeko(m_file.get(), off_t(offset), SEEK_SET) == 0 && std::fread(buffer, 1, n, m_file.get()) == n;
}

bool Compound::sector(std::uint32_t s, unsigned char* buffer)
{
    if (s >= m_sectors)
        return false;
    return read_at((std::uint64_t(s) + 1) * m_sector_size, buffer, m_sector_size);
}

bool Compound::open(const char* path)
{
    m_file.reset(std::fopen(path, "rb"));
    if (!m_file || fseeko(m_file.get(), 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(m_file.get());
    if (end < 512)
        return false;
    m_file_size = std::uint64_t(end);
    unsigned char h[512];
    if (!read_at(0, h, sizeof h))
        return false;
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::memcmp(h, signature, 8) != 0 || u16(h + 0x1C) != 0xFFFE)
        return false;
    const unsigned shift = u16(h + 0x1E);
    if (shift != 9 && shift != 12)
        return false;
    m_version4 = u16(h + 0x1A) == 4;
    m_sector_size = 1u << shift;
    if (u16(h + 0x20) != 6)
        return false;
    m_sectors = std::uint32_t(std::min<std::uint64_t>((m_file_size - 1) / m_sector_size, max_regular_sector));
    m_directory_start = u32(h + 0x30);
    m_cutoff = u32(h + 0x38);
    m_minifat_start = u32(h + 0x3C);

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    const std::uint32_t fat_sectors = u32(h + 0x2C);
    if (fat_sectors > m_sectors)
        return false;
    std::vector<std::uint32_t> fat_at;
    for (unsigned i = 0; i < 109 && fat_at.size() < fat_sectors; ++i)
        fat_at.push_back(u32(h + 0x4C + 4 * i));
    std::vector<unsigned char> buffer(m_sector_size);
    const std::uint32_t per_sector = m_sector_size / 4;
    std::uint32_t difat = u32(h + 0x44);
    for (std::uint32_t steps = 0; fat_at.size() < fat_sectors; ++steps) {
        if (difat >= max_regular_sector || steps > m_sectors || !sector(difat, buffer.data()))
            return false;
        for (std::uint32_t i = 0; i + 1 < per_sector && fat_at.size() < fat_sectors; ++i)
            fat_at.push_back(u32(buffer.data() + 4 * i));
        difat = u32(buffer.data() + 4 * (per_sector - 1));
    }
    m_fat.reserve(std::size_t(fat_sectors) * per_sector);
    for (std::uint32_t s : fat_at) {
        if (!sector(s, buffer.data()))
            return false;
        for (std::uint32_t i = 0; i < per_sector; ++i)
            m_fat.push_back(u32(buffer.data() + 4 * i));
    }
    return read_directory();
}

bool Compound::chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t bytes, bool mini,
                     std::string* out)
{
    out->clear();
    const std::uint32_t size = mini ? 64 : m_sector_size;
    std::vector<unsigned char> buffer(size);
    std::uint32_t s = start;
    // A chain visits each sector once at most; longer, it runs in a circle.
    for (std::size_t steps = 0; s != end_of_chain && (bytes == 0 || out->size() < bytes); ++steps) {
        if (s >= table.size() || steps >= table.size())
            return false;
        if (mini) {
            const std::uint64_t at = std::uint64_t(s) * 64;
            if (at + 64 > m_ministream.size())
                return false;
            out->append(m_ministream, std::size_t(at), 64);
        } else {
            if (!sector(s, buffer.data()))
                return false;
            out->append(reinterpret_cast<const char*>(buffer.data()), size);
        }
        s = table[s];
    }
    if (bytes != 0) {
        if (out->size() < bytes)
            return false;
        out->resize(std::size_t(bytes));
    }
    return true;
}

bool Compound::read_directory()
{
    std::string dir;
    if (!chain(m_fat, m_directory_start, 0, false, &dir))
        return false;
    for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
        const auto* e = reinterpret_cast<const unsigned char*>(dir.data() + at);
        Entry entry;
        const unsigned length = std::min<unsigned>(u16(e + 0x40), 64);
        for (unsigned i = 0; i + 1 < length; i += 2) {
            const std::uint16_t c = u16(e + i);
            if (c == 0)
                break;
            entry.name.push_back(c < 0x80 ? char(std::toupper(c)) : '?');
        }
        entry.type = e[0x42];
        entry.left = u32(e + 0x44);
        entry.right = u32(e + 0x48);
        entry.child = u32(e + 0x4C);
        entry.start = u32(e + 0x74);
        entry.size = m_version4 ? (std::uint64_t(u32(e + 0x7C)) << 32 | u32(e + 0x78)) : u32(e + 0x78);
        m_entries.push_back(std::move(entry));
    }
    return !m_entries.empty() && m_entries[0].type == 5;
}

bool Compound::stream(const Entry& e, std::string* out)
{
    if (e.size > m_file_size)
        return false;
    if (e.size >= m_cutoff)
        return chain(m_fat, e.start, e.size, false, out);
    if (!m_mini_loaded) {
        // Small streams live in 64-byte pieces of the root entry's stream.
        const Entry& root = m_entries[0];
        std::string table;
        if (root.size > m_file_size || !chain(m_fat, root.start, root.size, false, &m_ministream)
            || !chain(m_fat, m_minifat_start, 0, false, &table))
            return false;
        for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
            m_minifat.push_back(u32(reinterpret_cast<const unsigned char*>(table.data() + i)));
        m_mini_loaded = true;
    }
    if (e.size == 0) {
        out->clear();
        return true;
    }
    return chain(m_minifat, e.start, e.size, true, out);
}

bool Compound::root_stream(const char* name, std::string* out)
{
    std::string wanted(name);
    for (char& c : wanted)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The root's children form a tree through their left and right links;
    // an embedded workbook's own stream of the same name sits deeper and is
    // not one of them.
    std::vector<bool> seen(m_entries.size());
    std::vector<std::uint32_t> todo{m_entries[0].child};
    while (!todo.empty()) {
        const std::uint32_t i = todo.back();
        todo.pop_back();
        if (i >= m_entries.size() || seen[i])
            continue;
        seen[i] = true;
        const Entry& e = m_entries[i];
        if (e.type == 2 && e.name == wanted)
            return stream(e, out);
        todo.push_back(e.left);
        todo.push_back(e.right);
    }
    return false;
}

// ------------------------------------------------------------ BIFF records

constexpr std::uint16_t rec_formula = 0x0006;
constexpr std::uint16_t rec_formula3 = 0x0206;
constexpr std::uint16_t rec_formula4 = 0x0406;
constexpr std::uint16_t rec_boolerr2 = 0x0005;
constexpr std::uint16_t rec_boolerr = 0x0205;
constexpr std::uint16_t rec_string = 0x0207;
constexpr std::uint16_t rec_continue = 0x003C;
constexpr std::uint16_t rec_eof = 0x000A;
constexpr std::uint16_t rec_filepass = 0x002F;
constexpr std::uint16_t rec_datemode = 0x0022;
constexpr std::uint16_t rec_format = 0x041E;
constexpr std::uint16_t rec_xf = 0x00E0;
constexpr std::uint16_t rec_boundsheet = 0x0085;
constexpr std::uint16_t rec_shrfmla = 0x04BC;
constexpr std::uint16_t rec_array = 0x0221;
constexpr std::uint16_t rec_table = 0x0236;

bool is_bof(std::uint16_t type)
{
    return type == 0x0809 || type == 0x0409 || type == 0x0209 || type == 0x0009;
}

struct Record {
    std::uint16_t type = 0;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

class Records
{
public:
    Records(const std::string& stream, std::size_t at) : m_stream(stream), m_at(at) {}
    // False at the end of the stream, or at a record that runs past it.
    bool next(Record* r)
    {
        if (m_at + 4 > m_stream.size())
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.data() + m_at);
        const std::size_t size = u16(p + 2);
        if (m_at + 4 + size > m_stream.size())
            return false;
        r->type = u16(p);
        r->data = p + 4;
        r->size = size;
        m_at += 4 + size;
        return true;
    }
    std::uint16_t peek_type() const
    {
        if (m_at + 4 > m_stream.size())
            return 0;
        return u16(reinterpret_cast<const unsigned char*>(m_stream.data() + m_at));
    }

private:
    const std::string& m_stream;
    std::size_t m_at;
};

void put_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Up to `count` characters of a BIFF8 string body (one byte each when
// compressed, else UTF-16) from `p`, as UTF-8; the number taken.
std::size_t take_chars(const unsigned char* p, std::size_t size, bool wide, std::size_t count, std::string& out,
                       std::uint16_t* high_surrogate)
{
    std::size_t taken = 0;
    const std::size_t width = wide ? 2 : 1;
    for (; taken < count && (taken + 1) * width <= size; ++taken) {
        const std::uint16_t c = wide ? u16(p + taken * 2) : p[taken];
        if (c >= 0xD800 && c < 0xDC00) {
            *high_surrogate = c;
            continue;
        }
        if (c >= 0xDC00 && c < 0xE000) {
            if (*high_surrogate)
                put_utf8(out, 0x10000 + ((std::uint32_t(*high_surrogate) - 0xD800) << 10) + (c - 0xDC00));
            else
                put_utf8(out, 0xFFFD);
            *high_surrogate = 0;
            continue;
        }
        if (*high_surrogate)
            put_utf8(out, 0xFFFD);
        *high_surrogate = 0;
        put_utf8(out, c);
    }
    return taken;
}

// A BIFF8 XLUnicodeString with a 16-bit count at `p`; false when cut short.
bool unicode_string(const unsigned char* p, std::size_t size, std::string* out)
{
    out->clear();
    if (size < 3)
        return false;
    const std::size_t count = u16(p);
    std::uint16_t high = 0;
    return take_chars(p + 3, size - 3, p[2] & 1, count, *out, &high) == count;
}

// ------------------------------------------------------------- the sheet

struct Globals {
    int biff = 8;
    bool encrypted = false;
    bool date1904 = false;
    std::vector<std::uint16_t> xf_formats; // number format of each XF
    std::vector<std::pair<std::uint16_t, std::string>> formats;
    struct Bound {
        std::uint32_t offset;
        std::uint8_t type; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    };
    std::vector<Bound> sheets;
};

// The BIFF version a BOF record says.
int biff_of(const Record& bof)
{
    switch (bof.type) {
    case 0x0009: return 2;
    case 0x0209: return 3;
    case 0x0409: return 4;
    default: return bof.size >= 2 && u16(bof.data) == 0x0500 ? 5 : 8;
    }
}

bool read_globals(const std::string& stream, Globals* g)
{
    Records records(stream, 0);
    Record r;
    if (!records.next(&r) || !is_bof(r.type))
        return false;
    g->biff = biff_of(r);
    const std::uint16_t kind = r.size >= 4 ? u16(r.data + 2) : 0;
    if (kind != 0x0005 && kind != 0x0100) {
        // A file of one sheet, without workbook records.
        g->sheets.push_back({0, 0});
        return true;
    }
    while (records.next(&r)) {
        switch (r.type) {
        case rec_eof:
            return true;
        case rec_filepass:
            g->encrypted = true;
            return true;
        case rec_datemode:
            g->date1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case rec_xf:
            g->xf_formats.push_back(r.size >= 4 ? u16(r.data + 2) : 0);
            break;
        case rec_format:
            if (g->biff == 8 && r.size >= 2) {
                std::string code;
                if (unicode_string(r.data + 2, r.size - 2, &code))
                    g->formats.emplace_back(u16(r.data), std::move(code));
            }
            break;
        case rec_boundsheet:
            if (r.size >= 6)
                g->sheets.push_back({u32(r.data), r.data[5]});
            break;
        default:
            break;
        }
    }
    return true; // the stream ended without closing the workbook records
}

Failure read_values(const std::string& stream, std::uint32_t offset, const Globals& g, Sheet* out)
{
    Records records(stream, offset);
    Record r;
    if (!records.next(&r) || !is_bof(r.type))
        return Failure::Damaged;
    const int biff = biff_of(r);
    int depth = 1;
    // A formula whose result is a text: the text comes in the STRING record
    // that follows (after the shared-formula, array or table record, if any).
    std::size_t pending = std::size_t(-1);
    // A stream that ends before the sheet's EOF ends the sheet there.
    while (depth > 0 && records.next(&r)) {
        if (is_bof(r.type)) { // a chart inside the sheet, with records of its own
            ++depth;
            continue;
        }
        if (r.type == rec_eof) {
            --depth;
            continue;
        }
        if (depth > 1)
            continue;
        if (r.type == rec_string && pending != std::size_t(-1)) {
            Value& v = out->values[pending];
            pending = std::size_t(-1);
            if (r.size < 3)
                return Failure::Damaged;
            std::size_t count = u16(r.data);
            std::uint16_t high = 0;
            count -= take_chars(r.data + 3, r.size - 3, r.data[2] & 1, count, v.text, &high);
            // A long text goes on in CONTINUE records, each starting with
            // its own flag for one or two bytes a character.
            while (count > 0 && records.peek_type() == rec_continue) {
                if (!records.next(&r) || r.size < 1)
                    return Failure::Damaged;
                count -= take_chars(r.data + 1, r.size - 1, r.data[0] & 1, count, v.text, &high);
            }
            if (count > 0)
                return Failure::Damaged;
            continue;
        }
        if (r.type != rec_shrfmla && r.type != rec_array && r.type != rec_table && r.type != rec_continue)
            pending = std::size_t(-1);
        if (r.type == rec_formula || r.type == rec_formula3 || r.type == rec_formula4) {
            if (biff != 8)
                return Failure::OldFormulas;
            if (r.size < 14)
                return Failure::Damaged;
            Value v;
            v.row = u16(r.data);
            v.col = u16(r.data + 2);
            const std::uint16_t xf = u16(r.data + 4);
            const unsigned char* result = r.data + 6;
            if (result[6] == 0xFF && result[7] == 0xFF) {
                switch (result[0]) {
                case 0:
                    v.type = Value::Type::Text;
                    pending = out->values.size();
                    break;
                case 1:
                    v.type = Value::Type::Boolean;
                    v.number = result[2] ? 1 : 0;
                    break;
                case 2:
                    v.type = Value::Type::Error;
                    v.error = result[2];
                    break;
                case 3:
                    v.type = Value::Type::Empty;
                    break;
                default:
                    continue; // a result this reader does not know: FreeXL's stands
                }
            } else {
                v.type = Value::Type::Number;
                std::memcpy(&v.number, result, sizeof v.number);
                v.format_id = xf < g.xf_formats.size() ? g.xf_formats[xf] : 0;
            }
            out->values.push_back(std::move(v));
        } else if (r.type == rec_boolerr || r.type == rec_boolerr2) {
            const std::size_t at = r.type == rec_boolerr2 ? 7 : 6; // BIFF2 cells have 3 attribute bytes
            if (r.size < at + 2)
                return Failure::Damaged;
            if (r.data[at + 1] == 0)
                continue; // a Boolean: FreeXL gives it
            Value v;
            v.row = u16(r.data);
            v.col = u16(r.data + 2);
            v.type = Value::Type::Error;
            v.error = r.data[at];
            out->values.push_back(std::move(v));
        }
    }
    return Failure::None;
}

} // namespace

const std::string* Sheet::format_code(std::uint16_t id) const
{
    for (const auto& [fid, code] : formats)
        if (fid == id)
            return &code;
    return nullptr;
}

Failure read_sheet(const char* path, unsigned index, unsigned sheet_count, Sheet* out)
{
    *out = Sheet();
    Compound file;
    std::string stream;
    if (!file.open(path) || !(file.root_stream("Workbook", &stream) || file.root_stream("Book", &stream)))
        return Failure::Damaged;
    Globals g;
    if (!read_globals(stream, &g))
        return Failure::Damaged;
    if (g.encrypted)
        return Failure::Encrypted;
    // FreeXL's sheets are the workbook's; should it leave out the sheets
    // that hold no cells, its numbering is that of the worksheets.
    std::vector<std::uint32_t> offsets;
    for (const auto& s : g.sheets)
        offsets.push_back(s.offset);
    if (offsets.size() != sheet_count) {
        offsets.clear();
        for (const auto& s : g.sheets)
            if (s.type == 0)
                offsets.push_back(s.offset);
    }
    if (offsets.size() != sheet_count || index >= offsets.size())
        return Failure::SheetCount;
    out->date1904 = g.date1904;
    out->formats = std::move(g.formats);
    if (const Failure f = read_values(stream, offsets[index], g, out); f != Failure::None)
        return f;
    // One value a cell, in the order the grid is walked; of a cell given
    // twice the later record counts.
    std::stable_sort(out->values.begin(), out->values.end(), [](const Value& a, const Value& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    std::vector<Value> unique;
    unique.reserve(out->values.size());
    for (Value& v : out->values) {
        if (!unique.empty() && unique.back().row == v.row && unique.back().col == v.col)
            unique.back() = std::move(v);
        else
            unique.push_back(std::move(v));
    }
    out->values.swap(unique);
    return Failure::None;
}

} // namespace xlsbiff

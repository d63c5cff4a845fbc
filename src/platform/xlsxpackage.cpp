/*
 * Reads and writes the zip packages that hold .xlsx workbooks and turns their XML parts into
 * editable trees and back. Reading starts with ZipReader::open, which indexes the entries; read
 * then returns a whole part, while stream hands out a PartStream that inflates as it is read. Both
 * go through open_entry and draw on one running total of inflated bytes, so the limits cover the
 * package as well as each part. parse_xml makes a Node tree from a part's bytes, write_xml turns a
 * tree back into bytes, and write_zip packs finished parts in memory. The remaining functions
 * convert between the file format's notations and plain values: part paths, cell references, date
 * formats, escaped characters and date serials.
 */
#include "xlsxpackage.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace xlsx {

// ------------------------------------------------------------------ zip in

struct ZipReader::Impl {
    // Owned here; stays null until open() succeeds, which open_entry checks before it touches the
    // archive.
    zip_t* za = nullptr;
    ZipLimits limits;
    // Inflated bytes charged so far against limits.max_total_bytes. Counted PartStreams hold a
    // pointer to this field, so such a stream must not outlive the Impl, which a second open()
    // replaces.
    qint64 total_read = 0;
    // Holds keys made by lookup_key only, so each lookup has to pass its name through the same
    // function.
    QHash<QString, zip_uint64_t> index; // normalised lower-case name -> entry
    QStringList names;

    ~Impl()
    {
        // zip_discard closes the archive without writing anything back, which suits one opened
        // read-only.
        if (za)
            zip_discard(za);
    }
};

namespace {

// Part names compare without regard to case (as the package format says);
// some writers put backslashes in entry names.
QString lookup_key(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key.toLower();
}

QString zip_error_text(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The message belongs to the error object, so it is copied into a QString before
    // zip_error_fini releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

} // namespace

// An Impl exists from the start, so has() and names() work before open() and simply find nothing.
ZipReader::ZipReader() : d(std::make_unique<Impl>()) {}
ZipReader::~ZipReader() = default;

bool ZipReader::open(const QString& path, const ZipLimits& limits, QString* error)
{
    // A fresh Impl closes an archive opened earlier and sets its index and byte count back to
    // empty. After a failed open the reader is therefore empty, not still on the old package.
    d = std::make_unique<Impl>();
    d->limits = limits;
    int code = 0;
    d->za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!d->za) {
        *error = QStringLiteral("not a readable zip package (%1)").arg(zip_error_text(code));
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(d->za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(d->za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        // Directory entries hold no part.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const QString key = lookup_key(name);
        // When two entries give the same key, the first one wins and the later one is not listed.
        // The names list keeps the spelling from the zip, while the key is normalised.
        if (!d->index.contains(key)) {
            d->index.insert(key, zip_uint64_t(i));
            d->names.append(name);
        }
    }
    return true;
}

bool ZipReader::has(const QString& name) const
{
    return d->index.contains(lookup_key(name));
}

QStringList ZipReader::names() const
{
    return d->names;
}

namespace {

// Opens an entry after the checks every read makes; `declared` gets the size
// the zip declares (-1 when it declares none).
zip_file_t* open_entry(zip_t* za, const QHash<QString, zip_uint64_t>& index, const QString& name, qint64 cap,
                       qint64* declared, QString* error)
{
    const auto it = index.constFind(lookup_key(name));
    // The iterator is dereferenced further down, so a missing name has to end here, as does a
    // reader without an open archive.
    if (!za || it == index.cend()) {
        *error = QStringLiteral("the package has no part %1").arg(name);
        return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // zip_stat_index fills in what it knows and marks it in st.valid, so each field is used only
    // after its bit is tested.
    if (zip_stat_index(za, *it, 0, &st) != 0) {
        *error = QStringLiteral("part %1 cannot be read").arg(name);
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error = QStringLiteral("part %1 is encrypted").arg(name);
        return nullptr;
    }
    // The declared size is only a hint; the cap holds on what inflates.
    *declared = (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(INT64_MAX))) : -1;
    // Refuses an oversized part before anything is inflated. The cap can be below zero once the
    // package total is overdrawn; raising it to 0 keeps an undeclared size (-1) from counting as
    // too large, and leaves that case to the checks made while reading.
    if (*declared > std::max<qint64>(cap, 0)) {
        *error = QStringLiteral("part %1 inflates beyond the size limit").arg(name);
        return nullptr;
    }
    zip_file_t* f = zip_fopen_index(za, *it, 0);
    if (!f)
        *error = QStringLiteral("part %1 cannot be opened (%2)").arg(name, QString::fromUtf8(zip_strerror(za)));
    return f;
}

} // namespace

// Takes over the open zip file, which the destructor closes. The counter may be null, and then the
// bytes read are not charged to the package total. The device is opened at once, so the caller can
// read without calling open().
PartStream::PartStream(zip_file* file, const QString& name, qint64 cap, qint64* counter)
    : m_file(file), m_name(name), m_cap(cap), m_counter(counter)
{
    QIODevice::open(QIODevice::ReadOnly);
}

PartStream::~PartStream()
{
    zip_fclose(m_file);
}

// Inflates straight into the caller's buffer and adds up what came out, because the declared size
// may be missing or too small. The read that passes the cap returns -1, so its bytes are neither
// delivered nor charged to the package total.
qint64 PartStream::readData(char* data, qint64 max)
{
    // A failure is final: later reads return -1 without going back to the zip file.
    if (!m_failure.isEmpty())
        return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(max));
    if (got < 0)
        return fail(QStringLiteral("part %1 is damaged (%2)").arg(m_name, QString::fromUtf8(zip_file_strerror(m_file))));
    m_inflated += got;
    if (m_inflated > m_cap)
        return fail(QStringLiteral("part %1 inflates beyond the size limit").arg(m_name));
    if (m_counter)
        *m_counter += got;
    return got;
}

// Keeps the reason twice, in m_failure to block further reads and as the device's error string for
// whoever reads the QIODevice. The -1 lets readData return the call directly.
qint64 PartStream::fail(const QString& why)
{
    m_failure = why;
    setErrorString(why);
    return -1;
}

// Hands out a part to be read piece by piece, or null with the reason in error. A counted stream
// gets at most what is left of the package total and is charged as it is read; an uncounted one is
// held to the given cap alone.
std::unique_ptr<PartStream> ZipReader::stream(const QString& name, qint64 cap, bool counted, QString* error)
{
    if (counted)
        cap = std::min(cap, d->limits.max_total_bytes - d->total_read);
    qint64 declared = 0;
    zip_file_t* f = open_entry(d->za, d->index, name, cap, &declared, error);
    if (!f)
        return nullptr;
    return std::make_unique<PartStream>(f, name, cap, counted ? &d->total_read : nullptr);
}

// Inflates a whole part into memory, within the part limit or what is left of the package total,
// whichever is smaller. On failure the output stays empty and nothing is charged, since the total
// grows only after the last block.
bool ZipReader::read(const QString& name, QByteArray* out, QString* error)
{
    out->clear();
    const qint64 cap = std::min(d->limits.max_part_bytes, d->limits.max_total_bytes - d->total_read);
    qint64 declared = 0;
    zip_file_t* f = open_entry(d->za, d->index, name, cap, &declared, error);
    if (!f)
        return false;
    QByteArray data;
    // The declared size, already checked against the cap, only saves reallocations; -1 or 0 means
    // no reservation.
    if (declared > 0)
        data.reserve(qsizetype(declared));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0) {
            *error = QStringLiteral("part %1 is damaged (%2)").arg(name, QString::fromUtf8(zip_file_strerror(f)));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // Tested before the append, so the buffer never grows past the cap.
        if (data.size() + got > cap) {
            *error = QStringLiteral("part %1 inflates beyond the size limit").arg(name);
            ok = false;
            break;
        }
        data.append(buf, qsizetype(got));
    }
    zip_fclose(f);
    if (!ok)
        return false;
    d->total_read += data.size();
    *out = std::move(data);
    return true;
}

// ----------------------------------------------------------------- zip out

bool write_zip(const std::vector<ZipEntry>& entries, QByteArray* out, QString* error)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!mem) {
        *error = QStringLiteral("cannot make the package: %1").arg(QString::fromUtf8(zip_error_strerror(&err)));
        zip_error_fini(&err);
        return false;
    }
    // The archive takes over one reference to the source and drops it when closed. This extra one
    // keeps the finished bytes alive for reading back, and is released by the zip_source_free
    // calls below.
    zip_source_keep(mem);
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
    if (!za) {
        *error = QStringLiteral("cannot make the package: %1").arg(QString::fromUtf8(zip_error_strerror(&err)));
        zip_error_fini(&err);
        zip_source_free(mem);
        return false;
    }
    for (const ZipEntry& e : entries) {
        // With the last argument 0 libzip neither copies nor frees the data, so the entries must
        // stay unchanged until zip_close has read them.
        zip_source_t* s = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        // Once added, the source belongs to the archive; only when the add fails does it have to
        // be freed here. ZIP_FL_OVERWRITE lets a later entry replace an earlier one of the same
        // name.
        const zip_int64_t idx = s ? zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            if (s)
                zip_source_free(s);
            *error = QStringLiteral("cannot add %1: %2").arg(e.name, QString::fromUtf8(zip_strerror(za)));
            zip_discard(za);
            zip_source_free(mem);
            zip_error_fini(&err);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
    }
    // The entries are compressed and written here. A failed zip_close leaves the archive open, so
    // it still has to be discarded.
    if (zip_close(za) != 0) {
        *error = QStringLiteral("cannot make the package: %1").arg(QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        zip_source_free(mem);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    bool ok = zip_source_open(mem) == 0;
    if (ok) {
        // Seeking to the end and asking for the position gives the size; the second seek goes back
        // to the start for the copy.
        ok = zip_source_seek(mem, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(mem) : -1;
        ok = ok && size >= 0 && zip_source_seek(mem, 0, SEEK_SET) == 0;
        if (ok) {
            out->resize(qsizetype(size));
            // Anything but the full size, a short read included, counts as failure.
            ok = zip_source_read(mem, out->data(), zip_uint64_t(size)) == size;
        }
        zip_source_close(mem);
    }
    zip_source_free(mem);
    if (!ok)
        *error = QStringLiteral("cannot read the package back from memory");
    return ok;
}

// --------------------------------------------------------------- part names

QString resolve_part(const QString& source_part, const QString& target)
{
    QString t = target;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    if (!t.startsWith(QLatin1Char('/'))) {
        parts = source_part.split(QLatin1Char('/'));
        parts.removeLast(); // the source's own file name
    }
    for (const QString& seg : t.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return parts.join(QLatin1Char('/'));
}

// Gives the name of the part that holds another part's relationships: "xl/workbook.xml" becomes
// "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the relationships of the
// package itself.
QString rels_part_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : part.left(slash + 1);
    const QString file = part.mid(slash + 1);
    return dir + QLatin1String("_rels/") + file + QLatin1String(".rels");
}

// ---------------------------------------------------------------- references

int parse_column(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        col = col * 26 + (c - u'A' + 1);
    }
    return col <= max_cols ? col : 0;
}

// Splits a reference such as "B12" into row 12 and column 2, both counted from 1. A "$" or a range
// is refused, and row and col are written only on success.
bool parse_ref(QStringView ref, int* row, int* col)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    const int c = parse_column(ref.left(i));
    const QStringView digits = ref.mid(i);
    // Seven digits hold at most 9,999,999, so the sum below fits an int before it is compared with
    // max_rows.
    if (!c || digits.isEmpty() || digits.size() > 7)
        return false;
    int r = 0;
    for (QChar ch : digits) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        r = r * 10 + (ch.unicode() - u'0');
    }
    if (r < 1 || r > max_rows)
        return false;
    *row = r;
    *col = c;
    return true;
}

// The inverse of parse_column. There is no zero digit, hence the col - 1: 28 gives remainder 1 (B)
// and leaves 1, which gives A, so "AB"; 26 gives Z and leaves 0. A column below 1 gives an empty
// string.
QString column_letters(int col)
{
    QString s;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        s.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

QString ref_text(int row, int col)
{
    return column_letters(col) + QString::number(row);
}

// -------------------------------------------------------------- date formats

bool is_date_format(int id, const QString& code)
{
    // An id in these ranges settles the matter whatever the code says; for other ids an empty code
    // means no date.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Only the first section decides (positive numbers and dates).
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i; // the next character is literal, padding or fill
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // Brackets also hold colours and conditions, so only a run of one repeated letter
            // counts: "[hh]" is a time, while "[Red]" is stepped over, its d not being read as a
            // day.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed time: [h], [hh], [m], [mm], [s], [ss].
            if (!inside.isEmpty() && (inside.count(inside[0]) == inside.size())
                && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')))
                return true;
            i = end;
        } else if (ch == QLatin1Char(';')) {
            return false;
        } else {
            switch (ch.toLower().unicode()) {
            case u'y':
            case u'm':
            case u'd':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

// ------------------------------------------------------------------ escapes

namespace {

int hex_value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "_xHHHH_" at i: the code, else -1.
int escape_at(const QString& s, qsizetype i)
{
    // The length test comes first because the others read up to s[i + 6]; an escape is exactly
    // seven characters. Zero is a valid code, so callers must test for >= 0.
    if (i + 7 > s.size() || s[i] != QLatin1Char('_') || (s[i + 1] != QLatin1Char('x') && s[i + 1] != QLatin1Char('X'))
        || s[i + 6] != QLatin1Char('_'))
        return -1;
    int v = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int h = hex_value(s[k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// Tells whether a UTF-16 unit may go into the XML as it is. Surrogates pass this test, so
// encode_escapes checks them itself.
bool xml_can_hold(char16_t u)
{
    if (u < 0x20)
        return u == u'\t' || u == u'\n';
    return u != 0xFFFE && u != 0xFFFF;
}

} // namespace

QString decode_escapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int v = escape_at(text, i);
        if (v >= 0) {
            out.append(QChar(char16_t(v)));
            // Together with the loop's own step this skips all seven characters. The decoded
            // character is not scanned again, so "_x005F_x000D_" gives the literal text "_x000D_"
            // and not a carriage return.
            i += 6;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QString encode_escapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        // Text that already looks like an escape would be decoded on reading, so its underscore is
        // escaped: "_x000D_" is written as "_x005F_x000D_". Only the underscore is consumed here,
        // and the rest follows as ordinary characters.
        if (escape_at(text, i) >= 0) {
            out.append(QLatin1String("_x005F_")); // the underscore itself, escaped
            continue;
        }
        // A proper surrogate pair is one character and is copied whole. This has to come before
        // the test below, which escapes a surrogate standing alone, for example as "_xD800_".
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(ch);
            out.append(text[++i]);
            continue;
        }
        // Carriage returns would be folded into line feeds by any XML reader.
        if (!xml_can_hold(u) || ch.isSurrogate()) {
            out.append(QLatin1String("_x") + QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper()
                       + QLatin1Char('_'));
            continue;
        }
        out.append(ch);
    }
    return out;
}

// ------------------------------------------------------------------- serials

namespace {
// Day 0 of the serials; 1900-03-01 is day 61 from here.
const QDate serial_base(1899, 12, 30);
// Days from serial_base to 1904-01-01, where workbooks with the 1904 setting start counting.
constexpr double days_1904 = 1462;
constexpr double max_serial = 2958466; // 10000-01-01
} // namespace

// Whole days come from the date and the fraction from the time of day. Noon on 2024-01-01 is
// 45292.5, or 43830.5 in a workbook that counts from 1904.
double serial_of(const QDateTime& when, bool date1904)
{
    const double days = double(serial_base.daysTo(when.date()));
    const double frac = double(when.time().msecsSinceStartOfDay()) / 86400000.0;
    return days + frac - (date1904 ? days_1904 : 0);
}

QDateTime datetime_of_serial(double serial, bool date1904, bool* ok)
{
    *ok = false;
    // NaN would slip through the range test below, since every comparison with it is false.
    if (!std::isfinite(serial))
        return {};
    const double s = serial + (date1904 ? days_1904 : 0);
    // The range is checked after the 1904 shift, on days from serial_base. It also keeps the
    // division and remainder below from meeting a negative number.
    if (s < 0 || s >= max_serial)
        return {};
    // Rounds to whole seconds before splitting into day and time, so a fraction just short of
    // midnight carries into the next day instead of giving 24:00:00. Milliseconds that serial_of
    // stored are rounded away.
    const qint64 secs = qint64(std::llround(s * 86400.0));
    const qint64 days = secs / 86400;
    const int rest = int(secs % 86400);
    *ok = true;
    return QDateTime(serial_base.addDays(days), QTime(0, 0).addSecs(rest));
}

// --------------------------------------------------------------------- tree

QStringView Node::local() const
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringView(name) : QStringView(name).mid(colon + 1);
}

// Includes the colon, so it can be put straight in front of a local name to make a sibling with
// the same prefix.
QString Node::prefix() const
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon + 1);
}

// The key is the name as written, prefix included, unlike child() and elements(), which compare
// local names. A missing attribute and an empty one both give an empty string; has_attr tells them
// apart.
QString Node::attr(const QString& key) const
{
    for (const auto& a : attrs)
        if (a.first == key)
            return a.second;
    return {};
}

bool Node::has_attr(const QString& key) const
{
    for (const auto& a : attrs)
        if (a.first == key)
            return true;
    return false;
}

// Replaces a value in place, so attributes keep their order when the tree is written back; a new
// one goes last.
void Node::set_attr(const QString& key, const QString& value)
{
    for (auto& a : attrs)
        if (a.first == key) {
            a.second = value;
            return;
        }
    attrs.append({key, value});
}

void Node::remove_attr(const QString& key)
{
    attrs.removeIf([&](const QPair<QString, QString>& a) { return a.first == key; });
}

// Finds the first direct child element of that local name, whatever its prefix, or null. The
// parent keeps ownership, so the pointer is good only while that child stays in the tree.
Node* Node::child(QStringView local_name) const
{
    for (const auto& c : children)
        if (c->type == Type::Element && c->local() == local_name)
            return c.get();
    return nullptr;
}

std::vector<Node*> Node::elements(QStringView local_name) const
{
    std::vector<Node*> out;
    for (const auto& c : children)
        if (c->type == Type::Element && c->local() == local_name)
            out.push_back(c.get());
    return out;
}

// Copies the whole subtree by recursion, so its depth follows the tree's.
std::unique_ptr<Node> Node::clone() const
{
    auto n = std::make_unique<Node>();
    n->type = type;
    n->name = name;
    n->attrs = attrs;
    n->text = text;
    n->children.reserve(children.size());
    for (const auto& c : children)
        n->children.push_back(c->clone());
    return n;
}

std::unique_ptr<Node> Node::element(const QString& name)
{
    auto n = std::make_unique<Node>();
    n->name = name;
    return n;
}

std::unique_ptr<Node> Node::text_node(const QString& text)
{
    auto n = std::make_unique<Node>();
    n->type = Type::Text;
    n->text = text;
    return n;
}

// Builds the tree in one pass, with a stack of the elements still open. On any failure root is
// left untouched and the partial tree is freed.
bool parse_xml(const QByteArray& bytes, std::unique_ptr<Node>* root, QString* error)
{
    QXmlStreamReader r(bytes);
    // Keeps prefixes in the names and xmlns declarations among the plain attributes, so write_node
    // can put them back as they were.
    r.setNamespaceProcessing(false);
    std::vector<Node*> stack;
    std::unique_ptr<Node> top;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        switch (token) {
        // Refusing the declaration means a part cannot define entities of its own.
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("a document type declaration is not allowed");
            return false;
        case QXmlStreamReader::StartElement: {
            // Besides limiting the stack, this bounds the recursion of clone and write_node on a
            // parsed tree.
            if (stack.size() >= size_t(max_xml_depth)) {
                *error = QStringLiteral("elements nested deeper than %1 levels").arg(max_xml_depth);
                return false;
            }
            auto n = std::make_unique<Node>();
            n->name = r.qualifiedName().toString();
            const QXmlStreamAttributes attrs = r.attributes();
            n->attrs.reserve(attrs.size());
            for (const auto& a : attrs)
                n->attrs.append({a.qualifiedName().toString(), a.value().toString()});
            // The stack holds plain pointers while the tree owns the nodes. Moving the unique_ptr
            // does not move the node, so the pointer stays good.
            Node* raw = n.get();
            if (stack.empty()) {
                if (top) {
                    *error = QStringLiteral("more than one root element");
                    return false;
                }
                top = std::move(n);
            } else {
                stack.back()->children.push_back(std::move(n));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                auto& kids = stack.back()->children;
                // The reader may deliver one run of text in several pieces; joining them leaves a
                // single text node. Whitespace is kept as well.
                if (!kids.empty() && kids.back()->type == Node::Type::Text)
                    kids.back()->text += r.text();
                else
                    kids.push_back(Node::text_node(r.text().toString()));
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            // Comments and instructions outside the root element are dropped.
            if (!stack.empty()) {
                auto n = std::make_unique<Node>();
                if (token == QXmlStreamReader::Comment) {
                    n->type = Node::Type::Comment;
                    n->text = r.text().toString();
                } else {
                    n->type = Node::Type::Instruction;
                    n->name = r.processingInstructionTarget().toString();
                    n->text = r.processingInstructionData().toString();
                }
                stack.back()->children.push_back(std::move(n));
            }
            break;
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("an unknown entity reference");
            return false;
        default:
            break;
        }
    }
    // An error also ends the loop, so it has to be checked before the tree is accepted; top may
    // already hold part of a broken document.
    if (r.hasError()) {
        *error = QStringLiteral("malformed XML at line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    if (!top) {
        *error = QStringLiteral("no root element");
        return false;
    }
    *root = std::move(top);
    return true;
}

// Writes a node and all below it. The hook sees each element before it is written, at every depth
// reached; when it returns true it has taken over that element, and neither its tags nor its
// children are written here.
void write_node(const Node& n, QXmlStreamWriter& w, const WriteHook& hook)
{
    switch (n.type) {
    case Node::Type::Text:
        w.writeCharacters(n.text);
        return;
    case Node::Type::Comment:
        w.writeComment(n.text);
        return;
    case Node::Type::Instruction:
        w.writeProcessingInstruction(n.name, n.text);
        return;
    case Node::Type::Element:
        break;
    }
    if (hook && hook(n, w))
        return;
    w.writeStartElement(n.name);
    for (const auto& a : n.attrs)
        w.writeAttribute(a.first, a.second);
    for (const auto& c : n.children)
        write_node(*c, w, hook);
    w.writeEndElement();
}

QByteArray write_xml(const Node& root, const WriteHook& hook)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Indentation would add whitespace to the content, which parse_xml would read back as text
    // nodes.
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    write_node(root, w, hook);
    w.writeEndDocument();
    return out;
}

} // namespace xlsx

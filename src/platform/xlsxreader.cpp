/*
 * Reads .xlsx and .xls workbooks and hands out their cells, either from one sheet held in memory
 * or row by row from a stream. WorkbookReader::open() looks at the first bytes of the file and
 * sets up a Source: XlsxSource parses zip parts as XML, XlsSource decodes the frames written by a
 * helper process. select_sheet() fills a hash through the Store callback given to load();
 * begin_rows() takes a CellStream from rows() and next_row() groups its cells. open() has to
 * succeed before either path is used. Errors travel up as a QString and reach the caller through
 * fail().
 */
#include "xlsxreader.h"

#include "xlsxpackage.h"

#include "xlsbiff.h"
#include "xlsframes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <freexl.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

using Cell = WorkbookReader::Cell;
using Kind = WorkbookReader::Kind;
// Returns false to stop loading (too many cells).
using Store = std::function<bool(int row, int col, Cell&& cell)>;

// Packs a position into one hash key: row 2, column 3 gives 0x0000000200000003. The casts to
// quint32 come first so that a negative column cannot sign-extend over the row half.
quint64 cell_key(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// The day given to a cell that holds a time without a date. date_text() leaves exactly this day
// out of its text, so a serial of 0.5 reads "12:00:00".
const QDate pure_time_day(1899, 12, 30);

// A stored number by the cell rule: a DateTime when its format is a date
// format and the serial is a day the calendar has, else a Number.
Cell number_cell(double d, bool date_format, bool date1904)
{
    Cell c;
    // The raw serial is set before the format is looked at, so cell_number() works on a date cell
    // too, and a serial the calendar does not have stays a plain Number.
    c.number = d;
    c.kind = Kind::Number;
    if (date_format) {
        bool valid = false;
        QDateTime when = xlsx::datetime_of_serial(d, date1904, &valid);
        if (valid) {
            // A serial below 1 has no day part. Its time is moved to pure_time_day, so that a 1904
            // workbook, whose day 0 is another date, gives the same result as a 1900 one.
            if (d < 1)
                when = QDateTime(pure_time_day, when.time());
            c.kind = Kind::DateTime;
            c.when = when;
            c.text = WorkbookReader::date_text(when);
        }
    }
    return c;
}

} // namespace

// What WorkbookReader needs from a file format. Sheets are counted from 0 here but from 1 in the
// public calls. load() may have passed on some cells before it fails, so a caller collects them
// aside and keeps them only when it returns true.
class WorkbookReader::Source
{
public:
    virtual ~Source() = default;
    virtual QStringList sheet_names() const = 0;
    // Sheet `index` counts from 0.
    virtual bool load(int index, const Store& store, QString* error) = 0;
    // The sheet's cells one by one, for next_row(); null with `error`.
    virtual std::unique_ptr<WorkbookReader::CellStream> rows(int index, QString* error) = 0;
};

// A cursor over one sheet. It may refer to the Source that made it, as XlsxCells does, so it has
// to be destroyed before that Source.
class WorkbookReader::CellStream
{
public:
    virtual ~CellStream() = default;
    // The next non-empty cell; false at the end (`error` empty) or with why.
    virtual bool next(int* row, int* col, Cell* cell, QString* error) = 0;
};

namespace {

// ------------------------------------------------------------------- .xlsx

class XlsxSource final : public WorkbookReader::Source
{
public:
    bool open(const QString& path, const WorkbookReader::Limits& limits, QString* error);
    QStringList sheet_names() const override { return m_names; }
    bool load(int index, const Store& store, QString* error) override;
    std::unique_ptr<WorkbookReader::CellStream> rows(int index, QString* error) override;
    Cell make_cell(QStringView type, int style, const QString& value, const QString& inline_text, bool has_value,
                   bool* ok) const;

private:
    // Common part of load() and rows(), which differ in the byte cap and in whether the part
    // counts against the package total.
    std::unique_ptr<WorkbookReader::CellStream> cells(int index, qint64 cap, bool counted, QString* error);
    struct Rel {
        QString type;
        QString target; // resolved part name
    };
    bool read_part(const QString& part, QByteArray* out, QString* error);
    bool read_rels(const QString& source_part, QHash<QString, Rel>* rels, QString* error);
    bool read_workbook(const QString& part, QStringList* rel_ids, QString* error);
    bool read_shared_strings(const QString& part, QString* error);
    bool read_styles(const QString& part, QString* error);

    xlsx::ZipReader m_zip;
    WorkbookReader::Limits m_limits;
    // Used just for the wording of the error in load(); the limit itself is enforced by the Store.
    qint64 m_max_cells = 0;
    QStringList m_names;
    // Parallel to m_names: entry i is the part of worksheet i, counted from 0.
    QStringList m_parts;
    // By shared string index, with the escapes already decoded.
    QStringList m_strings;
    std::vector<bool> m_date_styles; // by cellXfs index
    bool m_date1904 = false;
};

// Called after a token loop. A parse error ends such a loop through atEnd() just as the real end
// does, and hasError() tells the two apart.
bool check_reader(const QXmlStreamReader& r, const QString& part, QString* error)
{
    if (!r.hasError())
        return true;
    *error = QStringLiteral("%1: malformed XML at line %2: %3").arg(part).arg(r.lineNumber()).arg(r.errorString());
    return false;
}

// Reads tokens; refuses a document type declaration.
QXmlStreamReader::TokenType next(QXmlStreamReader& r)
{
    const auto t = r.readNext();
    // raiseError() makes atEnd() true, so the caller's loop stops and check_reader() reports the
    // message like other malformed XML. The DTD token is still returned but matches none of the
    // element tests.
    if (t == QXmlStreamReader::DTD)
        r.raiseError(QStringLiteral("a document type declaration is not allowed"));
    return t;
}

// For the cell stream, whose own next() hides this one.
QXmlStreamReader::TokenType next_token(QXmlStreamReader& r)
{
    return next(r);
}

// Finds the relationship id of a sheet element by its local name and the presence of a namespace,
// so the prefix need not be "r".
QString rel_id_attr(const QXmlStreamAttributes& attrs)
{
    for (const auto& a : attrs)
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// XML booleans may be written "1" or "true"; anything else, a missing attribute included, counts
// as false.
bool true_attr(QStringView v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The text of a string item (<si> or <is>): its <t> texts, rich-text runs
// joined, phonetic runs left out. The reader stands on the start element.
QString string_item_text(QXmlStreamReader& r)
{
    QString text;
    // Counts the open elements, the item itself included, so the loop ends on the item's own end
    // tag. The t and rPh elements are consumed whole by their calls and do not change the count.
    // For an si with two r runs holding ab and c the depth goes 1, 2, 1, 2, 1, 0 and the text is
    // "abc".
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        const auto t = next(r);
        if (t == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("rPh")) {
                r.skipCurrentElement();
            } else if (r.name() == QLatin1String("t")) {
                text += r.readElementText(QXmlStreamReader::IncludeChildElements);
            } else {
                ++depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return xlsx::decode_escapes(text);
}

bool XlsxSource::read_part(const QString& part, QByteArray* out, QString* error)
{
    return m_zip.read(part, out, error);
}

// Maps relationship ids to types and resolved part names. A missing relationships part is no
// error: the map stays empty and the caller falls back or skips. An empty source_part asks for the
// relationships of the package itself.
bool XlsxSource::read_rels(const QString& source_part, QHash<QString, Rel>* rels, QString* error)
{
    // open() uses one hash for the package and then for the workbook, and both may have an id such
    // as rId1, so the old entries must go first.
    rels->clear();
    const QString part = xlsx::rels_part_of(source_part);
    if (!m_zip.has(part))
        return true;
    QByteArray bytes;
    if (!read_part(part, &bytes, error))
        return false;
    QXmlStreamReader r(bytes);
    while (!r.atEnd()) {
        if (next(r) != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship"))
            continue;
        const auto a = r.attributes();
        // An external target is a link and not a part of the zip, so it must not be resolved as a
        // part name.
        if (a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = xlsx::resolve_part(source_part, a.value(QLatin1String("Target")).toString());
        if (target.isEmpty())
            continue;
        rels->insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), target});
    }
    return check_reader(r, part, error);
}

// Appends one name and one relationship id per sheet element, even when the id is missing, so that
// open() can pair the two lists by position.
bool XlsxSource::read_workbook(const QString& part, QStringList* rel_ids, QString* error)
{
    QByteArray bytes;
    if (!read_part(part, &bytes, error))
        return false;
    QXmlStreamReader r(bytes);
    while (!r.atEnd()) {
        if (next(r) != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("workbookPr")) {
            m_date1904 = true_attr(r.attributes().value(QLatin1String("date1904")));
        } else if (r.name() == QLatin1String("sheet")) {
            m_names.append(r.attributes().value(QLatin1String("name")).toString());
            rel_ids->append(rel_id_attr(r.attributes()));
        }
    }
    return check_reader(r, part, error);
}

bool XlsxSource::read_shared_strings(const QString& part, QString* error)
{
    QByteArray bytes;
    if (!read_part(part, &bytes, error))
        return false;
    QXmlStreamReader r(bytes);
    while (!r.atEnd()) {
        // Cells refer to strings by position, so an empty item is appended too; leaving it out
        // would shift the index of those behind it.
        if (next(r) == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            m_strings.append(string_item_text(r));
    }
    return check_reader(r, part, error);
}

// Reduces the style table to one date flag per cell format. The s attribute of a cell counts the
// xf elements inside cellXfs alone, so those of other lists, such as cellStyleXfs, must not be
// pushed.
bool XlsxSource::read_styles(const QString& part, QString* error)
{
    QByteArray bytes;
    if (!read_part(part, &bytes, error))
        return false;
    QHash<int, QString> codes;
    QXmlStreamReader r(bytes);
    bool in_cell_xfs = false;
    while (!r.atEnd()) {
        const auto t = next(r);
        if (t == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("numFmt")) {
                const auto a = r.attributes();
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (r.name() == QLatin1String("cellXfs")) {
                in_cell_xfs = true;
            } else if (in_cell_xfs && r.name() == QLatin1String("xf")) {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                // The custom codes have to be known by now, which holds because the format puts
                // numFmts ahead of cellXfs. A built-in id normally has no numFmt entry, so its
                // code is empty and the id alone decides.
                m_date_styles.push_back(xlsx::is_date_format(id, codes.value(id)));
            }
        } else if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) {
            in_cell_xfs = false;
        }
    }
    return check_reader(r, part, error);
}

// The order matters: the package relationships name the workbook part, the workbook lists sheets
// and ids, its relationships map the ids to parts, and shared strings and styles must be in memory
// before a cell can be made. The sheet parts themselves are not read here.
bool XlsxSource::open(const QString& path, const WorkbookReader::Limits& limits, QString* error)
{
    if (!m_zip.open(path, {limits.max_part_bytes, limits.max_total_bytes}, error))
        return false;
    m_max_cells = limits.max_cells;
    m_limits = limits;

    QHash<QString, Rel> rels;
    if (!read_rels(QString(), &rels, error))
        return false;
    // Relationship types are matched by their ending, since the transitional and strict variants
    // of the format use different URI prefixes.
    QString workbook;
    for (const Rel& rel : std::as_const(rels))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbook = rel.target;
    // The usual place, tried when the package relationships do not name a workbook.
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!m_zip.has(workbook)) {
        *error = QStringLiteral("not a workbook: the package has no %1").arg(workbook);
        return false;
    }

    QStringList ids;
    QStringList names;
    if (!read_workbook(workbook, &ids, error) || !read_rels(workbook, &rels, error))
        return false;
    // read_workbook() put sheets of whatever kind into m_names. The swap moves them aside and the
    // loop puts back just the worksheets: with A, a chart sheet and B, m_names ends as A, B and
    // index 1 means B.
    names.swap(m_names);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // An id without a relationship gives a default Rel, whose empty type fails the test below,
        // so that sheet is skipped.
        const Rel rel = rels.value(ids[i]);
        // Chart and dialog sheets hold no cells; "sheet 1" is the first worksheet.
        if (!rel.type.endsWith(QLatin1String("/worksheet")))
            continue;
        m_names.append(names[i]);
        m_parts.append(rel.target);
    }
    QString shared;
    QString styles;
    for (const Rel& rel : std::as_const(rels)) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            shared = rel.target;
        else if (rel.type.endsWith(QLatin1String("/styles")))
            styles = rel.target;
    }
    // Both parts are optional. Without strings, a cell that refers to one is reported as damaged;
    // without styles, numbers stay plain numbers.
    if (!shared.isEmpty() && m_zip.has(shared) && !read_shared_strings(shared, error))
        return false;
    if (!styles.isEmpty() && m_zip.has(styles) && !read_styles(styles, error))
        return false;
    return true;
}

// Turns one c element into a Cell by its t attribute; a missing t ends in the last branch, as a
// number. A damaged value sets *ok to false, which stops the stream, while a value with nothing to
// show gives an Empty cell, which the stream passes over.
Cell XlsxSource::make_cell(QStringView type, int style, const QString& value, const QString& inline_text,
                           bool has_value, bool* ok) const
{
    *ok = true;
    Cell c;
    if (type == QLatin1String("inlineStr")) {
        c.kind = inline_text.isEmpty() ? Kind::Empty : Kind::Text;
        c.text = inline_text;
        return c;
    }
    // A formula saved without a cached result has no v element and is treated as empty, whatever
    // its type.
    if (!has_value)
        return c;
    if (type == QLatin1String("s")) {
        bool num = false;
        const int idx = value.trimmed().toInt(&num);
        // With 10 strings the indexes 0 to 9 are accepted. Anything else fails the cell, so that
        // lost text is not mistaken for a blank.
        if (!num || idx < 0 || idx >= m_strings.size()) {
            *ok = false;
            return c;
        }
        c.text = m_strings[idx];
        c.kind = c.text.isEmpty() ? Kind::Empty : Kind::Text;
    } else if (type == QLatin1String("str")) {
        c.text = xlsx::decode_escapes(value);
        c.kind = c.text.isEmpty() ? Kind::Empty : Kind::Text;
    } else if (type == QLatin1String("b")) {
        c.kind = Kind::Boolean;
        // Anything but "0" counts as TRUE. The number is filled in as well, though cell_number()
        // reports a value for numbers and dates only.
        c.text = value.trimmed() == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        c.number = c.text == QLatin1String("TRUE") ? 1 : 0;
    } else if (type == QLatin1String("e")) {
        c.kind = Kind::Error;
        c.text = value.trimmed();
    } else if (type == QLatin1String("d")) {
        QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        // A value that does not parse as a date with time is tried as a bare date, at midnight.
        if (!when.isValid())
            when = QDateTime(QDate::fromString(value.trimmed(), Qt::ISODate), QTime(0, 0));
        if (!when.isValid()) {
            *ok = false;
            return c;
        }
        c.kind = Kind::DateTime;
        // Rebuilt from date and time alone, which drops a zone or offset: 08:00Z stays 08:00 on
        // the clock.
        c.when = QDateTime(when.date(), when.time());
        c.number = xlsx::serial_of(c.when, false);
        c.text = WorkbookReader::date_text(c.when);
    } else {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return c;
        bool num = false;
        const double d = v.toDouble(&num);
        if (!num || !std::isfinite(d)) {
            *ok = false;
            return c;
        }
        // A style index beyond the table is no error; the value is then a plain number.
        const bool date = style >= 0 && size_t(style) < m_date_styles.size() && m_date_styles[size_t(style)];
        c = number_cell(d, date, m_date1904);
    }
    return c;
}

// The non-empty cells of one sheet part in the order the part holds them,
// read as it inflates.
class XlsxCells final : public WorkbookReader::CellStream
{
public:
    XlsxCells(const XlsxSource& source, std::unique_ptr<xlsx::PartStream> device, const QString& part)
        : m_source(source), m_device(std::move(device)), m_part(part), m_reader(m_device.get())
    {
    }
    bool next(int* row, int* col, Cell* cell, QString* error) override;

private:
    bool finish(QString* error);

    const XlsxSource& m_source;
    // Must stay declared before m_reader: members are built in this order and destroyed in
    // reverse, so the device exists for as long as the reader that pulls from it.
    std::unique_ptr<xlsx::PartStream> m_device;
    QString m_part;
    QXmlStreamReader m_reader;
    // Position of the last row or cell seen, counted from 1. It fills in for elements that carry
    // no r attribute.
    int m_row = 0;
    int m_col = 0;
    bool m_in_data = false;
    bool m_done = false;
};

// Ends the stream and returns false, so that next() can return it directly. Whether this was the
// normal end shows in the error text, which next() has cleared beforehand.
bool XlsxCells::finish(QString* error)
{
    m_done = true;
    // A failed inflate ends the XML early; its reason is the one to tell.
    if (!m_device->failure().isEmpty()) {
        *error = m_device->failure();
        return false;
    }
    check_reader(m_reader, m_part, error);
    return false;
}

// Advances the XML to the next cell that holds something. The position is kept between calls, so
// it can stop in the middle of a row and go on from there. Once m_done is set, later calls return
// false with an empty error, so the reason must be taken the first time.
bool XlsxCells::next(int* row_out, int* col_out, Cell* out, QString* error)
{
    error->clear();
    if (m_done)
        return false;
    QXmlStreamReader& r = m_reader;
    while (!r.atEnd()) {
        const auto t = next_token(r);
        if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("sheetData"))
            m_in_data = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == QLatin1String("sheetData")) {
            m_in_data = true;
            continue;
        }
        if (!m_in_data)
            continue;
        if (name == QLatin1String("row")) {
            const QStringView rr = r.attributes().value(QLatin1String("r"));
            bool num = true;
            // A row without r follows the last one: after row 4 comes row 5. An r that is not a
            // number or lies outside 1 to max_rows ends the stream.
            const int next_row = rr.isEmpty() ? m_row + 1 : rr.toInt(&num);
            if (!num || next_row < 1 || next_row > xlsx::max_rows) {
                m_done = true;
                *error = QStringLiteral("%1: a row number outside the sheet").arg(m_part);
                return false;
            }
            m_row = next_row;
            // Cells without a reference are counted from the start of their row, so the first one
            // becomes column 1.
            m_col = 0;
            continue;
        }
        if (name != QLatin1String("c"))
            continue;
        // Kept in a named copy because type is a view into it and is used after the reader has
        // moved on to the children of the cell.
        const QXmlStreamAttributes a = r.attributes();
        // A cell's own reference overrides the number of its row element, since parse_ref() writes
        // both m_row and m_col. Without one the cell follows the previous: after C3 comes D3.
        // m_row is still 0 when no row came before, and such a cell is refused.
        const QStringView ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++m_col;
            if (m_row < 1 || m_col > xlsx::max_cols) {
                m_done = true;
                *error = QStringLiteral("%1: a cell outside the sheet").arg(m_part);
                return false;
            }
        } else if (!xlsx::parse_ref(ref, &m_row, &m_col)) {
            m_done = true;
            *error = QStringLiteral("%1: a bad cell reference \"%2\"").arg(m_part, ref.toString());
            return false;
        }
        const QStringView type = a.value(QLatin1String("t"));
        const QStringView s = a.value(QLatin1String("s"));
        const int style = s.isEmpty() ? 0 : s.toInt();
        QString value;
        QString inline_text;
        bool has_value = false;
        // Reads the children up to the end tag of the cell. The v and is elements are consumed
        // whole and others, such as the formula, are skipped, so the first end tag named c is the
        // cell's own.
        while (!r.atEnd()) {
            const auto ct = next_token(r);
            if (ct == QXmlStreamReader::EndElement && r.name() == QLatin1String("c"))
                break;
            if (ct != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == QLatin1String("v")) {
                value = r.readElementText(QXmlStreamReader::IncludeChildElements);
                has_value = true;
            } else if (r.name() == QLatin1String("is")) {
                inline_text = string_item_text(r);
            } else {
                r.skipCurrentElement();
            }
        }
        // The value may have been cut short, so the cell is dropped and finish() reports the
        // reason.
        if (r.hasError())
            break;
        bool ok = false;
        Cell cell = m_source.make_cell(type, style, value, inline_text, has_value, &ok);
        if (!ok) {
            m_done = true;
            *error = QStringLiteral("%1: cell %2 holds a damaged value").arg(m_part, xlsx::ref_text(m_row, m_col));
            return false;
        }
        if (cell.kind == Kind::Empty)
            continue;
        *row_out = m_row;
        *col_out = m_col;
        *out = std::move(cell);
        return true;
    }
    return finish(error);
}

std::unique_ptr<WorkbookReader::CellStream> XlsxSource::cells(int index, qint64 cap, bool counted, QString* error)
{
    const QString part = m_parts.value(index);
    if (!m_zip.has(part)) {
        *error = QStringLiteral("the package has no sheet part %1").arg(part);
        return nullptr;
    }
    auto device = m_zip.stream(part, cap, counted, error);
    if (!device)
        return nullptr;
    return std::make_unique<XlsxCells>(*this, std::move(device), part);
}

// A streamed part has a cap of its own and is not charged to the package total, so going over
// sheets repeatedly does not use that budget up.
std::unique_ptr<WorkbookReader::CellStream> XlsxSource::rows(int index, QString* error)
{
    return cells(index, m_limits.max_streamed_part_bytes, false, error);
}

bool XlsxSource::load(int index, const Store& store, QString* error)
{
    // Loaded cells are kept, so the part counts against the byte limits as a
    // part read whole would.
    const auto stream = cells(index, m_limits.max_part_bytes, true, error);
    if (!stream)
        return false;
    int row = 0;
    int col = 0;
    Cell cell;
    // next() returns false both at the end and on failure. The error text tells which, hence the
    // return value after the loop.
    while (stream->next(&row, &col, &cell, error)) {
        if (!store(row, col, std::move(cell))) {
            *error = QStringLiteral("%1: more than %2 cells").arg(m_parts.value(index)).arg(m_max_cells);
            return false;
        }
    }
    return error->isEmpty();
}

// -------------------------------------------------------------------- .xls

// FreeXL runs in kestrova-xls (xls_main.cpp), one short-lived process per
// sheet read, with limits on its memory and time, since a crafted file makes
// it read out of bounds; the frames it writes become cells here.
QString xls_failure(const QString& why)
{
    // WorkbookReader::fail() looks for this prefix to pass a message on unchanged, so the two have
    // to be changed together.
    return QStringLiteral("無法讀取Excel文件：") + why;
}

QString freexl_error(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件無法打開");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("文件需要的記憶體超過上限");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已損壞");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件的文字無法解碼");
    default:
        return QStringLiteral("文件已損壞（FreeXL代碼 %1）").arg(code);
    }
}

QString xls_program()
{
    static const QString name = QStringLiteral("kestrova-xls");
    // applicationDirPath() needs an application object. A helper beside the program is preferred
    // to the one in the build directory.
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        if (beside.isFile() && beside.isExecutable())
            return beside.filePath();
    }
#ifdef KESTROVA_XLS_BUILD_PATH
    const QFileInfo built(QStringLiteral(KESTROVA_XLS_BUILD_PATH));
    if (built.isFile() && built.isExecutable())
        return built.filePath();
#endif
    return {};
}

// Little-endian fields of one frame's payload.
class Fields
{
public:
    explicit Fields(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    // Reads an unsigned number of up to 8 bytes, lowest byte first: the bytes 34 12 with size 2
    // give 0x1234. When too few are left it returns 0 and ok() stays false from then on, so a
    // caller can take several fields and check once afterwards.
    quint64 take(int size)
    {
        if (m_pos + size > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < size; ++i)
            v |= quint64(quint8(m_bytes[m_pos + i])) << (8 * i);
        m_pos += size;
        return v;
    }
    QString rest()
    {
        // Takes everything that is left as UTF-8, so text has to be the last field of a frame.
        const QString s = QString::fromUtf8(m_bytes.sliced(m_pos));
        m_pos = m_bytes.size();
        return s;
    }

private:
    // A view, so the buffer behind it must stay unchanged while fields are being read.
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

class XlsSource final : public WorkbookReader::Source
{
public:
    bool open(const QString& path, const WorkbookReader::Limits& limits, QString* error);
    QStringList sheet_names() const override { return m_names; }
    bool load(int index, const Store& store, QString* error) override;
    std::unique_ptr<WorkbookReader::CellStream> rows(int index, QString* error) override;

    struct Placed {
        int row;
        int col;
        Cell cell;
    };

private:
    // Runs the child for `sheet` (from 0) and hands each cell to `store`;
    // the names it lists are kept. False with a reason when the child fails,
    // crashes, runs out of time or `store` refuses a cell.
    bool run(int sheet, const Store& store, QString* error);

    QString m_path;
    WorkbookReader::Limits m_limits;
    QStringList m_names;
    // The cells of sheet 1, read along with the names when opening; the
    // first selection of that sheet takes them instead of reading again.
    std::vector<Placed> m_first;
    // Cleared by the first load(), whichever sheet it asks for, so the kept cells are given out
    // once at most.
    bool m_first_ready = false;
};

// An error value as a spreadsheet shows it, by its BIFF code.
QString biff_error_text(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A"); // a code no spreadsheet program writes: still an error
    }
}

// The cell of a 'C' frame by the reader's rules; false with a reason for a
// damaged value.
bool xls_cell(quint8 type, Fields& f, int row, int col, Cell* cell, QString* error)
{
    switch (type) {
    case xlsframes::cell_error:
        cell->kind = Kind::Error;
        cell->text = biff_error_text(quint8(f.take(1)));
        break;
    case xlsframes::cell_number: {
        // The payload is 8 bytes of the double, 1 byte for the 1904 calendar, 2 bytes of format id
        // and then the format code. They must be taken in this order, as each call moves the
        // position on.
        const quint64 bits = f.take(8);
        const bool date1904 = f.take(1) != 0;
        const int format = int(f.take(2));
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) {
            cell->kind = Kind::Error;
            cell->text = QStringLiteral("#NUM!");
            break;
        }
        *cell = number_cell(v, xlsx::is_date_format(format, f.rest()), date1904);
        break;
    }
    case FREEXL_CELL_INT:
        cell->kind = Kind::Number;
        // Cut to 32 bits first and then made signed, so that FF FF FF FF becomes -1.
        cell->number = qint32(quint32(f.take(4)));
        break;
    case FREEXL_CELL_DOUBLE: {
        const quint64 bits = f.take(8);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        cell->kind = std::isfinite(v) ? Kind::Number : Kind::Error;
        cell->number = v;
        if (cell->kind == Kind::Error)
            cell->text = QStringLiteral("#NUM!");
        break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell->text = f.rest();
        cell->kind = cell->text.isEmpty() ? Kind::Empty : Kind::Text;
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        // Dates come as text in a fixed form, and a text that does not fit it fails the cell. A
        // time alone is put on pure_time_day, as number_cell() does.
        const QString t = f.rest();
        QDateTime when;
        if (type == FREEXL_CELL_DATE)
            when = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        else if (type == FREEXL_CELL_DATETIME)
            when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else
            when = QDateTime(pure_time_day, QTime::fromString(t, QStringLiteral("HH:mm:ss")));
        if (!when.isValid()) {
            *error = xls_failure(QStringLiteral("儲存格 %1 的日期已損壞").arg(xlsx::ref_text(row, col)));
            return false;
        }
        cell->kind = Kind::DateTime;
        cell->when = when;
        cell->number = xlsx::serial_of(when, false);
        cell->text = WorkbookReader::date_text(when);
        break;
    }
    default:
        break;
    }
    return true;
}

// Words a failure by the step the helper had reached. Row, column and sheet arrive counted from 0
// and are shown from 1. In the Values step code is compared with xlsbiff::Failure values instead
// of FreeXL codes.
QString xls_step_error(xlsframes::XlsStep step, int code, int row, int col, int sheet)
{
    using xlsframes::XlsStep;
    if (code == FREEXL_INSUFFICIENT_MEMORY) // at any step: the child's limit was reached
        return freexl_error(code);
    switch (step) {
    case XlsStep::Open:
        return freexl_error(code);
    case XlsStep::Password:
        return QStringLiteral("文件有密碼保護");
    case XlsStep::Sheets:
        return QStringLiteral("無法讀取工作表");
    case XlsStep::Select:
        return QStringLiteral("無法選取第%1個工作表").arg(sheet + 1);
    case XlsStep::Dimensions:
        return QStringLiteral("無法讀取第%1個工作表").arg(sheet + 1);
    case XlsStep::Cell:
        return QStringLiteral("儲存格 %1 無法讀取：%2").arg(xlsx::ref_text(row + 1, col + 1), freexl_error(code));
    case XlsStep::Values:
        if (code == int(xlsbiff::Failure::Encrypted))
            return QStringLiteral("文件有密碼保護");
        if (code == int(xlsbiff::Failure::OldFormulas))
            return QStringLiteral("第%1個工作表是舊版Excel格式（Excel 95或更早），其中公式的結果無法讀取，"
                                  "請另存為Excel 97-2003或xlsx格式")
                .arg(sheet + 1);
        return QStringLiteral("第%1個工作表的公式結果無法讀取").arg(sheet + 1);
    }
    return freexl_error(code);
}

// Cells go to store while the helper is still running, before it is known to end well. After a
// false result the caller must therefore discard what store was given. m_names is replaced on
// success only.
bool XlsSource::run(int sheet, const Store& store, QString* error)
{
    const QString program = xls_program();
    if (program.isEmpty()) {
        *error = xls_failure(QStringLiteral("找不到讀取程式 kestrova-xls"));
        return false;
    }
    const qint64 memory = m_limits.max_xls_memory_bytes;
    const int msecs = std::max(1, m_limits.max_xls_msecs);
    // Whole seconds, set past the time limit: 2500 ms gives a soft limit of 3 s and, further down,
    // a hard limit of 4 s. The deadline on elapsed time therefore normally strikes first.
    const rlim_t cpu_seconds = rlim_t(msecs / 1000 + 1);

    QProcess child;
    child.setProgram(program);
    child.setArguments({m_path, QString::number(sheet)});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec: only async-signal-safe calls.
    child.setChildProcessModifier([memory, cpu_seconds] {
        rlimit lim{};
#ifndef __SANITIZE_ADDRESS__ // the sanitizer reserves far more address space
        // A limit of 0 or less leaves the address space unlimited.
        if (memory > 0) {
            lim.rlim_cur = lim.rlim_max = rlim_t(memory);
            setrlimit(RLIMIT_AS, &lim);
        }
#endif
        lim.rlim_cur = cpu_seconds;
        // The soft limit raises SIGXCPU; the hard one, a second later, sends SIGKILL in case the
        // first did not end the process.
        lim.rlim_max = cpu_seconds + 1;
        setrlimit(RLIMIT_CPU, &lim);
        lim.rlim_cur = lim.rlim_max = 0; // a crash leaves no core file in the user's folder
        setrlimit(RLIMIT_CORE, &lim);
#ifdef __linux__
        // Has the kernel kill the helper when the thread that started it dies, so that it is not
        // left running alone.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
    // Set before the start, so that starting up counts too; the waits below share what is left of
    // it.
    const QDeadlineTimer deadline(msecs);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(std::max<qint64>(1, deadline.remainingTime()))) {
        *error = xls_failure(QStringLiteral("讀取程式無法啟動"));
        return false;
    }
    // Kills the helper and waits for it, so that the QProcess is not destroyed with its child
    // still running.
    const auto stop = [&child](QString* why, const QString& text) {
        child.kill();
        child.waitForFinished(-1);
        *why = xls_failure(text);
        return false;
    };

    QStringList names;
    QByteArray buffer;
    // Offset of the first unparsed byte in buffer. Finished frames are only stepped over and are
    // cut off together after the inner loop, which keeps the Fields views valid while they are in
    // use.
    qsizetype pos = 0;
    bool ended = false;
    bool refused = false;
    QString failure;
    for (;;) {
        buffer += child.readAllStandardOutput();
        // A frame is a tag byte, a 4-byte length and the payload, so fewer than 5 bytes are an
        // incomplete head. A pipe may split the output anywhere; with a length of 7 the frame
        // waits in the buffer until 12 bytes are there.
        while (!ended && !refused && buffer.size() - pos >= 5) {
            Fields head(QByteArrayView(buffer).sliced(pos, 5));
            const char tag = char(head.take(1));
            const quint32 length = quint32(head.take(4));
            // Checked before waiting for the payload, or a garbled length would let the buffer
            // grow towards it.
            if (length > xlsframes::max_payload)
                return stop(error, QStringLiteral("讀取程式的輸出已損壞"));
            if (buffer.size() - pos - 5 < qsizetype(length))
                break;
            Fields f(QByteArrayView(buffer).sliced(pos + 5, length));
            pos += 5 + qsizetype(length);
            if (tag == xlsframes::tag_sheet) {
                names.append(f.rest());
            } else if (tag == xlsframes::tag_cell) {
                // The helper counts rows and columns from 0, the reader from 1.
                const int row = int(f.take(4)) + 1;
                const int col = int(f.take(2)) + 1;
                const quint8 type = quint8(f.take(1));
                Cell cell;
                if (!f.ok() || row > xlsx::max_rows || col > xlsx::max_cols)
                    return stop(error, QStringLiteral("讀取程式的輸出已損壞"));
                // A payload that is too short for its value shows in f.ok() only after the value
                // was taken, so this is tested again before the cell goes to store.
                if (!xls_cell(type, f, row, col, &cell, &failure) || !f.ok()) {
                    refused = true;
                    if (failure.isEmpty())
                        failure = xls_failure(QStringLiteral("讀取程式的輸出已損壞"));
                } else if (cell.kind != Kind::Empty && !store(row, col, std::move(cell))) {
                    refused = true;
                    failure = xls_failure(QStringLiteral("第%1個工作表的儲存格太多").arg(sheet + 1));
                }
            } else if (tag == xlsframes::tag_error) {
                const auto step = xlsframes::XlsStep(f.take(1));
                const int code = int(qint32(quint32(f.take(4))));
                const int row = int(f.take(4));
                const int col = int(f.take(2));
                refused = true;
                failure = xls_failure(xls_step_error(step, code, row, col, sheet));
            } else if (tag == xlsframes::tag_end) {
                // Parsing stops here, so bytes that follow the end frame stay in the buffer and
                // fail the check on its size after the loop.
                ended = true;
            } else {
                return stop(error, QStringLiteral("讀取程式的輸出已損壞"));
            }
        }
        // After a refused cell or a reported error the rest of the output is of no use, so the
        // helper is killed rather than drained.
        if (refused) {
            child.kill();
            child.waitForFinished(-1);
            *error = failure;
            return false;
        }
        buffer.remove(0, pos);
        pos = 0;
        // The helper may have exited with output still unread, so the loop is left only when both
        // conditions hold.
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
        if (deadline.hasExpired())
            return stop(error, QStringLiteral("讀取超過%1秒，已中止").arg((msecs + 999) / 1000));
        // waitForReadyRead() may also return false because the output was closed while the process
        // is still exiting. Waiting for its end then keeps this loop from spinning.
        if (!child.waitForReadyRead(std::max<qint64>(1, deadline.remainingTime())) && child.state() != QProcess::NotRunning
            && child.bytesAvailable() == 0)
            child.waitForFinished(std::max<qint64>(1, deadline.remainingTime()));
    }
    // For a crashed process on Unix, Qt gives the signal number as the exit code.
    if (child.exitStatus() == QProcess::CrashExit) {
        // A child over its processor time is ended by SIGXCPU (or SIGKILL at
        // the hard limit); anything else is FreeXL going wrong on this file.
        if (child.exitCode() == SIGXCPU || (child.exitCode() == SIGKILL && deadline.hasExpired()))
            *error = xls_failure(QStringLiteral("讀取超過%1秒，已中止").arg((msecs + 999) / 1000));
        else
            *error = xls_failure(QStringLiteral("文件已損壞，讀取程式異常結束"));
        return false;
    }
    // Success needs the end frame, exit code 0 and no bytes left over. Otherwise a helper that
    // stopped early without crashing would pass off part of a sheet as the whole.
    if (!ended || child.exitCode() != 0 || buffer.size() != 0) {
        *error = xls_failure(QStringLiteral("讀取程式的輸出已損壞"));
        return false;
    }
    m_names = names;
    return true;
}

// Reads the first sheet at once, since the sheet names come from the same run, and keeps its cells
// for a load() of that sheet. The size of the file is checked before the helper is started.
bool XlsSource::open(const QString& path, const WorkbookReader::Limits& limits, QString* error)
{
    if (QFileInfo(path).size() > limits.max_total_bytes) {
        *error = xls_failure(QStringLiteral("文件大於大小上限"));
        return false;
    }
    m_path = path;
    m_limits = limits;
    const qint64 cap = limits.max_cells;
    m_first.clear();
    if (!run(0, [&](int r, int c, Cell&& cell) {
            // Tested before adding: with a cap of 3 the third cell is taken and the fourth
            // refused.
            if (qint64(m_first.size()) >= cap)
                return false;
            m_first.push_back({r, c, std::move(cell)});
            return true;
        }, error))
        return false;
    m_first_ready = true;
    return true;
}

bool XlsSource::load(int index, const Store& store, QString* error)
{
    if (index == 0 && m_first_ready) {
        // Cleared before the cells go out, so that even when store refuses one, the next load()
        // reads the file afresh.
        m_first_ready = false;
        auto cells = std::move(m_first);
        m_first.clear();
        for (Placed& p : cells)
            if (!store(p.row, p.col, std::move(p.cell))) {
                *error = xls_failure(QStringLiteral("第1個工作表的儲存格太多"));
                return false;
            }
        return true;
    }
    // Choosing another sheet first frees the kept cells; sheet 1 is read again if it is asked for
    // later.
    m_first_ready = false;
    m_first.clear();
    // run() overwrites m_names, so the list from open() is kept for comparison. With a changed
    // list the index could mean another sheet, so the load fails and the old list is put back.
    const QStringList names = m_names;
    if (!run(index, store, error))
        return false;
    if (m_names != names) { // the file changed under the reader
        m_names = names;
        *error = xls_failure(QStringLiteral("文件在讀取期間被更改"));
        return false;
    }
    return true;
}

// A .xls sheet is at most 65,536 rows by 256 columns: loaded whole, then
// given out in sheet order.
class XlsCells final : public WorkbookReader::CellStream
{
public:
    explicit XlsCells(std::vector<XlsSource::Placed>&& cells) : m_cells(std::move(cells))
    {
        // next_row() refuses rows that do not rise, so the cells are put in order of row, then
        // column. The stable sort keeps two cells at one position in the order they were read, and
        // the later one wins, as in select_sheet().
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const auto& x, const auto& y) {
            return x.row != y.row ? x.row < y.row : x.col < y.col;
        });
    }
    bool next(int* row, int* col, Cell* cell, QString* error) override
    {
        error->clear();
        if (m_next >= m_cells.size())
            return false;
        XlsSource::Placed& p = m_cells[m_next++];
        *row = p.row;
        *col = p.col;
        *cell = std::move(p.cell);
        return true;
    }

private:
    std::vector<XlsSource::Placed> m_cells;
    size_t m_next = 0;
};

// Collects the sheet through load() into memory, so the cap on the number of cells holds here too,
// unlike for a streamed .xlsx sheet.
std::unique_ptr<WorkbookReader::CellStream> XlsSource::rows(int index, QString* error)
{
    std::vector<Placed> cells;
    const qint64 cap = m_limits.max_cells;
    if (!load(index, [&](int r, int c, Cell&& cell) {
            if (qint64(cells.size()) >= cap)
                return false;
            cells.push_back({r, c, std::move(cell)});
            return true;
        }, error))
        return nullptr;
    return std::make_unique<XlsCells>(std::move(cells));
}

enum class FileKind { Zip, Ole, Other };

// Goes by content and ignores the file extension. error is set just when the result is Other.
FileKind sniff(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.exists() ? xls_failure(QStringLiteral("文件無法打開")) : QStringLiteral("Excel文件不存在！！！");
        return FileKind::Other;
    }
    // A zip begins with the signature of a local file header, an OLE compound file with an 8-byte
    // signature. A file shorter than 8 bytes cannot match the second.
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return FileKind::Zip;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return FileKind::Ole;
    *error = QStringLiteral("此文件不是Excel文件（.xlsx或.xls）！！！");
    return FileKind::Other;
}

} // namespace

// ------------------------------------------------------------------ reader

namespace {

// Ends in the marks by which fail() knows a message meant for the user.
const QString text_not_open = QStringLiteral("沒有打開Excel文件！！！");

QString no_sheet_text(const QString& sheet)
{
    return QStringLiteral("Excel文件沒有工作表%1！！！").arg(sheet);
}

}  // namespace

WorkbookReader::WorkbookReader() = default;
WorkbookReader::~WorkbookReader() = default;

// Returns false so that callers can end with return fail(why). A new message for the user must
// begin or end as tested here; otherwise it is replaced by the general text and goes to m_detail
// and the log.
bool WorkbookReader::fail(const QString& why)
{
    // Our own reasons are written for the user; the zip and XML layers'
    // words are the detail, kept in the program's log.
    const bool ours = why.startsWith(QStringLiteral("無法讀取Excel文件")) || why.endsWith(QStringLiteral("！！！"));
    m_error = ours ? why : xls_failure(QStringLiteral("文件已損壞或超過大小上限"));
    m_detail = ours ? QString() : why;
    if (!ours)
        qWarning("workbook: %s", qUtf8Printable(why));
    return false;
}

void WorkbookReader::clear_sheet()
{
    m_cells.clear();
    // 0 means that no sheet is selected, as sheets count from 1.
    m_current = 0;
    m_rows = 0;
    m_cols = 0;
}

bool WorkbookReader::open(const QString& path)
{
    return open(path, Limits());
}

// Closes whatever was open before. m_source is set only after the new source has opened, so a
// failure leaves the reader closed.
bool WorkbookReader::open(const QString& path, const Limits& limits, Load load)
{
    close();
    m_error.clear();
    m_detail.clear();
    QString why;
    const FileKind kind = sniff(path, &why);
    if (kind == FileKind::Other)
        return fail(why);
    if (kind == FileKind::Zip) {
        auto source = std::make_unique<XlsxSource>();
        if (!source->open(path, limits, &why))
            return fail(why);
        m_source = std::move(source);
    } else {
        auto source = std::make_unique<XlsSource>();
        if (!source->open(path, limits, &why))
            return fail(why);
        m_source = std::move(source);
    }
    m_max_cells = limits.max_cells;
    // A workbook without worksheets opens without error and has none selected. When the first
    // sheet cannot be loaded, the whole open is undone.
    if (load == Load::FirstSheet && sheet_count() > 0 && !select_sheet(1)) {
        const QString reason = m_error;
        close();
        return fail(reason);
    }
    return true;
}

void WorkbookReader::close()
{
    clear_sheet();
    // The stream goes before the source, since XlsxCells holds a reference to its source.
    end_rows();
    m_source.reset();
}

bool WorkbookReader::is_open() const
{
    return m_source != nullptr;
}

QStringList WorkbookReader::sheet_names() const
{
    return m_source ? m_source->sheet_names() : QStringList();
}

int WorkbookReader::sheet_count() const
{
    return int(sheet_names().size());
}

// Loads into local variables and takes them over at the end. The old sheet is cleared first, so
// after a failure no sheet is selected instead of the previous one.
bool WorkbookReader::select_sheet(int index)
{
    clear_sheet();
    if (!m_source)
        return fail(text_not_open);
    if (index < 1 || index > sheet_count())
        return fail(no_sheet_text(QString::number(index)));
    QString why;
    int rows = 0;
    int cols = 0;
    const qint64 cap = m_max_cells;
    QHash<quint64, Cell> cells;
    const bool ok = m_source->load(index - 1, [&](int r, int c, Cell&& cell) {
        if (cells.size() >= cap)
            return false;
        // insert() replaces, so the last of two cells at one position is kept. rows and cols grow
        // to the furthest cell seen: B7 and D2 give 7 rows and 4 columns.
        cells.insert(cell_key(r, c), std::move(cell));
        rows = std::max(rows, r);
        cols = std::max(cols, c);
        return true;
    }, &why);
    if (!ok)
        return fail(why);
    m_cells.swap(cells);
    m_rows = rows;
    m_cols = cols;
    m_current = index;
    return true;
}

// Compares without regard to case and takes the first match, turning its position from 0 into the
// public index from 1.
bool WorkbookReader::select_sheet(const QString& name)
{
    const QStringList names = sheet_names();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return select_sheet(int(i) + 1);
    clear_sheet();
    return fail(no_sheet_text(QStringLiteral("「%1」").arg(name)));
}

// Goes back to the state before begin_rows(); next_row() takes the missing stream as the end.
void WorkbookReader::end_rows()
{
    m_stream.reset();
    m_stream_row = 0;
    m_pending = false;
    m_pending_cell = Cell();
}

// Leaves the cells loaded by select_sheet() alone. Calling it again starts over from the first
// row.
bool WorkbookReader::begin_rows(int index)
{
    end_rows();
    if (!m_source)
        return fail(text_not_open);
    if (index < 1 || index > sheet_count())
        return fail(no_sheet_text(QString::number(index)));
    QString why;
    m_stream = m_source->rows(index - 1, &why);
    if (!m_stream)
        return fail(why);
    m_error.clear();
    m_detail.clear();
    return true;
}

// Cells come one at a time, so the end of a row shows only when a cell of another row arrives;
// that one is kept as pending and opens the next call. For A1, C1 and B3 the first call gives row
// 1 with three cells, the middle one empty, and the second gives row 3 with two. Rows without
// cells are skipped.
bool WorkbookReader::next_row(Row* row)
{
    row->number = 0;
    row->cells.clear();
    if (!m_stream) // ended, or never begun: error_text() stays as it was
        return false;
    for (;;) {
        if (!m_pending) {
            QString why;
            if (!m_stream->next(&m_pending_row, &m_pending_col, &m_pending_cell, &why)) {
                // After an error the part of the row gathered so far is thrown away. At the normal
                // end a last row may still be in hand: it is returned with true, and the call
                // after that finds no stream and returns false.
                end_rows();
                if (!why.isEmpty()) {
                    row->number = 0;
                    row->cells.clear();
                    return fail(why);
                }
                m_error.clear();
                m_detail.clear();
                return row->number != 0;
            }
            m_pending = true;
        }
        if (row->number == 0) {
            // m_stream_row is the last row given out, 0 at first, so row numbers have to rise
            // strictly. A row split over two places would otherwise come out twice.
            if (m_pending_row <= m_stream_row) {
                const QString why = QStringLiteral("the sheet's row %1 comes after row %2").arg(m_pending_row).arg(m_stream_row);
                end_rows();
                return fail(why);
            }
            row->number = m_pending_row;
        } else if (m_pending_row != row->number) {
            m_stream_row = row->number;
            return true;
        }
        // Cells are placed by their column number, so they may arrive in a different order within
        // the row; gaps stay default cells.
        if (size_t(m_pending_col) > row->cells.size())
            row->cells.resize(size_t(m_pending_col));
        row->cells[size_t(m_pending_col) - 1] = std::move(m_pending_cell);
        m_pending = false;
    }
}

// Numbers become text here, on demand; other kinds were given theirs when the cell was made.
QString WorkbookReader::text_of(const Cell& cell)
{
    return cell.kind == Kind::Number ? number_text(cell.number) : cell.text;
}

// A plain number is not taken for a date, but text is tried in the forms that parse_date_text()
// knows.
QDateTime WorkbookReader::datetime_of(const Cell& cell)
{
    if (cell.kind == Kind::DateTime)
        return cell.when;
    if (cell.kind == Kind::Text)
        return parse_date_text(cell.text.trimmed());
    return {};
}

namespace {
// Takes the place of a column outside the row, so that number_of() can bind a reference in both
// cases.
const WorkbookReader::Cell empty_cell;
}

WorkbookReader::Kind WorkbookReader::Row::kind(int col) const
{
    // Columns count from 1 and a row ends at its last filled cell, so a column outside it reads as
    // empty instead of being an error.
    return col >= 1 && col <= column_count() ? cells[size_t(col) - 1].kind : Kind::Empty;
}

QString WorkbookReader::Row::text(int col) const
{
    return col >= 1 && col <= column_count() ? text_of(cells[size_t(col) - 1]) : QString();
}

QDateTime WorkbookReader::Row::datetime(int col) const
{
    return col >= 1 && col <= column_count() ? datetime_of(cells[size_t(col) - 1]) : QDateTime();
}

double WorkbookReader::Row::number_of(int col, bool* ok) const
{
    const Cell& c = col >= 1 && col <= column_count() ? cells[size_t(col) - 1] : empty_cell;
    // A date gives its serial number. A boolean carries a number too but is not reported as one.
    const bool has = c.kind == Kind::Number || c.kind == Kind::DateTime;
    if (ok)
        *ok = has;
    return has ? c.number : 0;
}

WorkbookReader::Kind WorkbookReader::cell_kind(int row, int col) const
{
    // Empty cells are not stored, so a missing key means empty; the same holds when no sheet is
    // selected.
    const auto it = m_cells.constFind(cell_key(row, col));
    return it == m_cells.cend() ? Kind::Empty : it->kind;
}

QString WorkbookReader::cell_text(int row, int col) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    if (it == m_cells.cend())
        return {};
    return text_of(*it);
}

QDateTime WorkbookReader::cell_datetime(int row, int col) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    if (it == m_cells.cend())
        return {};
    return datetime_of(*it);
}

double WorkbookReader::cell_number(int row, int col, bool* ok) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    const bool has = it != m_cells.cend() && (it->kind == Kind::Number || it->kind == Kind::DateTime);
    if (ok)
        *ok = has;
    return has ? it->number : 0;
}

// Shows up to 15 significant digits without trailing zeros, which hides the rounding of binary
// fractions: 0.1 + 0.2 gives "0.3".
QString WorkbookReader::number_text(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    // Values this large or small take the g form, which may use an exponent: 1e20 gives "1e+20".
    if (a >= 1e15 || a < 1e-5)
        return QString::number(value, 'g', 15);
    // The power of ten of the first digit sets the number of decimals. For 123.456 it is 2, so 12
    // decimals are printed, 123.456000000000, and then trimmed. Just below 1e15 log10 may round up
    // to 15, and max() keeps the count from going negative.
    const int exponent = int(std::floor(std::log10(a)));
    QString s = QString::number(value, 'f', std::max(0, 14 - exponent));
    // Zeros are cut only behind a decimal point: 100000000000000 is printed without decimals and
    // must keep its own.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Midnight shows the date alone, pure_time_day the time alone, and other values both:
// "2024/01/05", "08:30:00", "2024/01/05 08:30:00". Fractions of a second are left out.
QString WorkbookReader::date_text(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    const QTime t = when.time();
    const bool midnight = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
    if (midnight)
        return when.date().toString(QStringLiteral("yyyy/MM/dd"));
    const QString time = t.toString(QStringLiteral("HH:mm:ss"));
    if (when.date() == pure_time_day)
        return time;
    return when.date().toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') + time;
}

// Tries both date forms with each time form; the whole text has to match. "2024/1/5 8:30" fails as
// a bare date and with seconds, then matches "yyyy/M/d H:mm". A date alone gives midnight, and
// text that fits no form gives an invalid QDateTime.
QDateTime WorkbookReader::parse_date_text(const QString& text)
{
    const QString t = text.trimmed();
    static const char* const date_forms[] = {"yyyy/M/d", "yyyy-M-d"};
    static const char* const time_forms[] = {"", " H:mm:ss", " H:mm"};
    for (const char* d : date_forms) {
        for (const char* tf : time_forms) {
            const QString form = QLatin1String(d) + QLatin1String(tf);
            const QDateTime when = QDateTime::fromString(t, form);
            if (when.isValid())
                return when;
        }
    }
    return {};
}

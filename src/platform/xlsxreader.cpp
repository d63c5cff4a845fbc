#include "xlsxreader.h"

#include "xlsxpackage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>

#include <cmath>
#include <functional>

namespace {

using Cell = WorkbookReader::Cell;
using Kind = WorkbookReader::Kind;
// Returns false to stop loading (too many cells).
using Store = std::function<bool(int row, int col, Cell&& cell)>;

quint64 cell_key(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

const QDate pure_time_day(1899, 12, 30);

} // namespace

class WorkbookReader::Source
{
public:
    virtual ~Source() = default;
    virtual QStringList sheet_names() const = 0;
    // Sheet `index` counts from 0.
    virtual bool load(int index, const Store& store, QString* error) = 0;
};

namespace {

// ------------------------------------------------------------------- .xlsx

class XlsxSource final : public WorkbookReader::Source
{
public:
    bool open(const QString& path, const WorkbookReader::Limits& limits, QString* error);
    QStringList sheet_names() const override { return m_names; }
    bool load(int index, const Store& store, QString* error) override;

private:
    struct Rel {
        QString type;
        QString target; // resolved part name
    };
    bool read_part(const QString& part, QByteArray* out, QString* error);
    bool read_rels(const QString& source_part, QHash<QString, Rel>* rels, QString* error);
    bool read_workbook(const QString& part, QStringList* rel_ids, QString* error);
    bool read_shared_strings(const QString& part, QString* error);
    bool read_styles(const QString& part, QString* error);
    Cell make_cell(const QString& type, int style, const QString& value, const QString& inline_text, bool has_value,
                   bool* ok) const;

    xlsx::ZipReader m_zip;
    qint64 m_max_cells = 0;
    QStringList m_names;
    QStringList m_parts;
    QStringList m_strings;
    std::vector<bool> m_date_styles; // by cellXfs index
    bool m_date1904 = false;
};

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
    if (t == QXmlStreamReader::DTD)
        r.raiseError(QStringLiteral("a document type declaration is not allowed"));
    return t;
}

QString rel_id_attr(const QXmlStreamAttributes& attrs)
{
    for (const auto& a : attrs)
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

bool true_attr(QStringView v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The text of a string item (<si> or <is>): its <t> texts, rich-text runs
// joined, phonetic runs left out. The reader stands on the start element.
QString string_item_text(QXmlStreamReader& r)
{
    QString text;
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

bool XlsxSource::read_rels(const QString& source_part, QHash<QString, Rel>* rels, QString* error)
{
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
        if (a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = xlsx::resolve_part(source_part, a.value(QLatin1String("Target")).toString());
        if (target.isEmpty())
            continue;
        rels->insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), target});
    }
    return check_reader(r, part, error);
}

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
        if (next(r) == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            m_strings.append(string_item_text(r));
    }
    return check_reader(r, part, error);
}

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
                m_date_styles.push_back(xlsx::is_date_format(id, codes.value(id)));
            }
        } else if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) {
            in_cell_xfs = false;
        }
    }
    return check_reader(r, part, error);
}

bool XlsxSource::open(const QString& path, const WorkbookReader::Limits& limits, QString* error)
{
    if (!m_zip.open(path, {limits.max_part_bytes, limits.max_total_bytes}, error))
        return false;
    m_max_cells = limits.max_cells;

    QHash<QString, Rel> rels;
    if (!read_rels(QString(), &rels, error))
        return false;
    QString workbook;
    for (const Rel& rel : std::as_const(rels))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbook = rel.target;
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
    names.swap(m_names);
    for (qsizetype i = 0; i < ids.size(); ++i) {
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
    if (!shared.isEmpty() && m_zip.has(shared) && !read_shared_strings(shared, error))
        return false;
    if (!styles.isEmpty() && m_zip.has(styles) && !read_styles(styles, error))
        return false;
    return true;
}

Cell XlsxSource::make_cell(const QString& type, int style, const QString& value, const QString& inline_text,
                           bool has_value, bool* ok) const
{
    *ok = true;
    Cell c;
    if (type == QLatin1String("inlineStr")) {
        c.kind = inline_text.isEmpty() ? Kind::Empty : Kind::Text;
        c.text = inline_text;
        return c;
    }
    if (!has_value)
        return c;
    if (type == QLatin1String("s")) {
        bool num = false;
        const int idx = value.trimmed().toInt(&num);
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
        c.text = value.trimmed() == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        c.number = c.text == QLatin1String("TRUE") ? 1 : 0;
    } else if (type == QLatin1String("e")) {
        c.kind = Kind::Error;
        c.text = value.trimmed();
    } else if (type == QLatin1String("d")) {
        QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        if (!when.isValid())
            when = QDateTime(QDate::fromString(value.trimmed(), Qt::ISODate), QTime(0, 0));
        if (!when.isValid()) {
            *ok = false;
            return c;
        }
        c.kind = Kind::DateTime;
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
        c.number = d;
        c.kind = Kind::Number;
        if (style >= 0 && size_t(style) < m_date_styles.size() && m_date_styles[size_t(style)]) {
            bool valid = false;
            QDateTime when = xlsx::datetime_of_serial(d, m_date1904, &valid);
            if (valid) {
                if (d < 1)
                    when = QDateTime(pure_time_day, when.time());
                c.kind = Kind::DateTime;
                c.when = when;
                c.text = WorkbookReader::date_text(when);
            }
        }
    }
    return c;
}

bool XlsxSource::load(int index, const Store& store, QString* error)
{
    const QString part = m_parts.value(index);
    if (!m_zip.has(part)) {
        *error = QStringLiteral("the package has no sheet part %1").arg(part);
        return false;
    }
    QByteArray bytes;
    if (!read_part(part, &bytes, error))
        return false;
    QXmlStreamReader r(bytes);
    int row = 0;
    int col = 0;
    bool in_data = false;
    while (!r.atEnd()) {
        const auto t = next(r);
        if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("sheetData"))
            in_data = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("sheetData")) {
            in_data = true;
            continue;
        }
        if (!in_data)
            continue;
        if (r.name() == QLatin1String("row")) {
            const QStringView rr = r.attributes().value(QLatin1String("r"));
            bool num = true;
            const int next_row = rr.isEmpty() ? row + 1 : rr.toInt(&num);
            if (!num || next_row < 1 || next_row > xlsx::max_rows) {
                *error = QStringLiteral("%1: a row number outside the sheet").arg(part);
                return false;
            }
            row = next_row;
            col = 0;
            continue;
        }
        if (r.name() != QLatin1String("c"))
            continue;
        const auto a = r.attributes();
        const QStringView ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++col;
            if (row < 1 || col > xlsx::max_cols) {
                *error = QStringLiteral("%1: a cell outside the sheet").arg(part);
                return false;
            }
        } else if (!xlsx::parse_ref(ref, &row, &col)) {
            *error = QStringLiteral("%1: a bad cell reference \"%2\"").arg(part, ref.toString());
            return false;
        }
        const QString type = a.value(QLatin1String("t")).toString();
        const QStringView s = a.value(QLatin1String("s"));
        const int style = s.isEmpty() ? 0 : s.toInt();
        QString value;
        QString inline_text;
        bool has_value = false;
        while (!r.atEnd()) {
            const auto ct = next(r);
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
        if (r.hasError())
            break;
        bool ok = false;
        Cell cell = make_cell(type, style, value, inline_text, has_value, &ok);
        if (!ok) {
            *error = QStringLiteral("%1: cell %2 holds a damaged value").arg(part, xlsx::ref_text(row, col));
            return false;
        }
        if (cell.kind != Kind::Empty && !store(row, col, std::move(cell))) {
            *error = QStringLiteral("%1: more than %2 cells").arg(part).arg(m_max_cells);
            return false;
        }
    }
    return check_reader(r, part, error);
}

// -------------------------------------------------------------------- .xls

class XlsSource final : public WorkbookReader::Source
{
public:
    ~XlsSource() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    bool open(const QString& path, const WorkbookReader::Limits& limits, QString* error);
    QStringList sheet_names() const override { return m_names; }
    bool load(int index, const Store& store, QString* error) override;

private:
    const void* m_handle = nullptr;
    QStringList m_names;
};

QString freexl_error(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("out of memory");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is damaged or crafted");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("the file's text cannot be decoded");
    default:
        return QStringLiteral("a damaged legacy workbook (FreeXL code %1)").arg(code);
    }
}

bool XlsSource::open(const QString& path, const WorkbookReader::Limits& limits, QString* error)
{
    if (QFileInfo(path).size() > limits.max_total_bytes) {
        *error = QStringLiteral("the workbook is larger than the size limit");
        return false;
    }
    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (rc != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        *error = freexl_error(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("the workbook is password protected");
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("the workbook's sheets cannot be read");
        return false;
    }
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            *error = QStringLiteral("the workbook's sheets cannot be read");
            return false;
        }
        m_names.append(QString::fromUtf8(name ? name : ""));
    }
    return true;
}

bool XlsSource::load(int index, const Store& store, QString* error)
{
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK) {
        *error = QStringLiteral("sheet %1 cannot be selected").arg(index + 1);
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK) {
        *error = QStringLiteral("sheet %1 cannot be read").arg(index + 1);
        return false;
    }
    rows = std::min<unsigned int>(rows, xlsx::max_rows);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols && c < xlsx::max_cols; ++c) {
            FreeXL_CellValue v;
            const int rc = freexl_get_cell_value(m_handle, r, c, &v);
            if (rc != FREEXL_OK) {
                *error = QStringLiteral("cell %1 cannot be read: %2")
                             .arg(xlsx::ref_text(int(r) + 1, c + 1), freexl_error(rc));
                return false;
            }
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = Kind::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = std::isfinite(v.value.double_value) ? Kind::Number : Kind::Error;
                cell.number = v.value.double_value;
                if (cell.kind == Kind::Error)
                    cell.text = QStringLiteral("#NUM!");
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                cell.kind = cell.text.isEmpty() ? Kind::Empty : Kind::Text;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const QString t = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                QDateTime when;
                if (v.type == FREEXL_CELL_DATE)
                    when = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
                else if (v.type == FREEXL_CELL_DATETIME)
                    when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else
                    when = QDateTime(pure_time_day, QTime::fromString(t, QStringLiteral("HH:mm:ss")));
                if (!when.isValid()) {
                    *error = QStringLiteral("cell %1 holds a damaged date").arg(xlsx::ref_text(int(r) + 1, c + 1));
                    return false;
                }
                cell.kind = Kind::DateTime;
                cell.when = when;
                cell.number = xlsx::serial_of(when, false);
                cell.text = WorkbookReader::date_text(when);
                break;
            }
            default:
                break;
            }
            if (cell.kind != Kind::Empty && !store(int(r) + 1, c + 1, std::move(cell))) {
                *error = QStringLiteral("sheet %1 has too many cells").arg(index + 1);
                return false;
            }
        }
    }
    return true;
}

enum class FileKind { Zip, Ole, Other };

FileKind sniff(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.exists() ? QStringLiteral("the file cannot be read") : QStringLiteral("the file does not exist");
        return FileKind::Other;
    }
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return FileKind::Zip;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return FileKind::Ole;
    *error = QStringLiteral("neither an .xlsx nor an .xls workbook");
    return FileKind::Other;
}

} // namespace

// ------------------------------------------------------------------ reader

WorkbookReader::WorkbookReader() = default;
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::fail(const QString& why)
{
    m_error = why;
    return false;
}

void WorkbookReader::clear_sheet()
{
    m_cells.clear();
    m_current = 0;
    m_rows = 0;
    m_cols = 0;
}

bool WorkbookReader::open(const QString& path)
{
    return open(path, Limits());
}

bool WorkbookReader::open(const QString& path, const Limits& limits)
{
    close();
    m_error.clear();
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
    if (sheet_count() > 0 && !select_sheet(1)) {
        const QString reason = m_error;
        close();
        return fail(reason);
    }
    return true;
}

void WorkbookReader::close()
{
    clear_sheet();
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

bool WorkbookReader::select_sheet(int index)
{
    clear_sheet();
    if (!m_source)
        return fail(QStringLiteral("no workbook is open"));
    if (index < 1 || index > sheet_count())
        return fail(QStringLiteral("the workbook has no sheet %1").arg(index));
    QString why;
    int rows = 0;
    int cols = 0;
    const qint64 cap = m_max_cells;
    QHash<quint64, Cell> cells;
    const bool ok = m_source->load(index - 1, [&](int r, int c, Cell&& cell) {
        if (cells.size() >= cap)
            return false;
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

bool WorkbookReader::select_sheet(const QString& name)
{
    const QStringList names = sheet_names();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return select_sheet(int(i) + 1);
    clear_sheet();
    return fail(QStringLiteral("the workbook has no sheet \"%1\"").arg(name));
}

WorkbookReader::Kind WorkbookReader::cell_kind(int row, int col) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    return it == m_cells.cend() ? Kind::Empty : it->kind;
}

QString WorkbookReader::cell_text(int row, int col) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    if (it == m_cells.cend())
        return {};
    return it->kind == Kind::Number ? number_text(it->number) : it->text;
}

QDateTime WorkbookReader::cell_datetime(int row, int col) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    if (it == m_cells.cend())
        return {};
    if (it->kind == Kind::DateTime)
        return it->when;
    if (it->kind == Kind::Text)
        return parse_date_text(it->text.trimmed());
    return {};
}

double WorkbookReader::cell_number(int row, int col, bool* ok) const
{
    const auto it = m_cells.constFind(cell_key(row, col));
    const bool has = it != m_cells.cend() && (it->kind == Kind::Number || it->kind == Kind::DateTime);
    if (ok)
        *ok = has;
    return has ? it->number : 0;
}

QString WorkbookReader::number_text(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    if (a >= 1e15 || a < 1e-5)
        return QString::number(value, 'g', 15);
    const int exponent = int(std::floor(std::log10(a)));
    QString s = QString::number(value, 'f', std::max(0, 14 - exponent));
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

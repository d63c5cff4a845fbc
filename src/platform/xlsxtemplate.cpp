/*
 * Fills an existing .xlsx template: the package is read into memory, a sheet is parsed when first
 * selected and the style sheet when first needed, the fill calls change those trees, and save_as()
 * writes a new package in which unchanged sheets and styles keep their bytes. Values go through
 * Package::write_value(), looks through Package::restyle(), which asks Styles for a cell format
 * number. The first call that cannot be done is recorded in the package, and save_as() then
 * refuses until a template is opened anew. Without an open template the fill calls do nothing.
 */
#include "xlsxtemplate.h"

#include "decimal.h"
#include "xlsxpackage.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <map>

using xlsx::Node;

namespace {

// A style call over more cells than this is a caller's mistake (a whole
// column by accident), not a template fill.
constexpr qint64 max_block_cells = 4'000'000;

// XML booleans come as "1" or "true"; other text, the empty one included, counts as false.
bool true_attr(const QString& v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The shortest text that reads back as the same double, so 0.1 stays "0.1". QString::number()
// ignores the user's locale, so the decimal sign is a point, as the file format needs.
QString number_literal(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A stable text of an element for telling equal styles apart.
void node_key(const Node& n, QString* out)
{
    // Text between elements does not enter the key, so indentation cannot make two equal styles
    // differ.
    if (n.type != Node::Type::Element)
        return;
    out->append(QLatin1Char('<'));
    out->append(n.local());
    auto attrs = n.attrs;
    // Attribute order has no meaning in XML; sorting a copy gives the same key for both orders and
    // leaves the node as it is.
    std::sort(attrs.begin(), attrs.end());
    for (const auto& a : attrs) {
        out->append(QLatin1Char(' '));
        out->append(a.first);
        out->append(QLatin1Char('='));
        out->append(a.second);
    }
    out->append(QLatin1Char('>'));
    for (const auto& c : n.children)
        node_key(*c, out);
    // The closing mark keeps nesting apart: b inside a gives "<a><b></></>", b after a gives
    // "<a></><b></>".
    out->append(QLatin1String("</>"));
}

QString key_of(const Node& n)
{
    QString k;
    node_key(n, &k);
    return k;
}

// Replaces (or appends) the child element `local` of `parent`.
void set_child(Node& parent, const QString& local, std::unique_ptr<Node> replacement)
{
    for (auto& c : parent.children)
        if (c->type == Node::Type::Element && c->local() == local) {
            // Replacing in place keeps the order of the children; only a child that was missing
            // goes to the end.
            c = std::move(replacement);
            return;
        }
    parent.children.push_back(std::move(replacement));
}

// Removes the direct child elements with one of these local names, whatever their prefix. Text
// nodes and deeper levels stay.
void remove_children(Node& parent, std::initializer_list<const char*> locals)
{
    auto& kids = parent.children;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [&](const std::unique_ptr<Node>& c) {
                                  if (c->type != Node::Type::Element)
                                      return false;
                                  for (const char* l : locals)
                                      if (c->local() == QLatin1String(l))
                                          return true;
                                  return false;
                              }),
               kids.end());
}

// A cell's value goes before its extension list, which must come last.
void insert_value(Node& cell, std::unique_ptr<Node> value)
{
    auto& kids = cell.children;
    // Without an extension list this is end(), and the value is simply appended.
    auto pos = std::find_if(kids.begin(), kids.end(), [](const std::unique_ptr<Node>& c) {
        return c->type == Node::Type::Element && c->local() == QLatin1String("extLst");
    });
    kids.insert(pos, std::move(value));
}

// ------------------------------------------------------------ style sheet

class Styles
{
public:
    // Must succeed before the other methods are used, as they rely on the lists it fills and on at
    // least one cell format and one font being there.
    bool load(const QByteArray& bytes, QString* error);
    QByteArray save() const { return xlsx::write_xml(*m_root); }
    bool dirty() const { return m_dirty; }

    int xf_count() const { return int(m_xfs.size()); }
    bool is_date_style(int xf) const;
    int number_format_id(const QString& code);

    using Mutate = std::function<void(Node& xf)>;
    // The index of the cell format that is `base` changed by `mutate`;
    // `op` names the change for the cache.
    int derive(int base, const QString& op, const Mutate& mutate);

    int thin_border();
    // The index of a font that is `base_font` changed by `mutate`. As with derive(), `op` must
    // name the change completely, because a second call with the same pair returns the cached
    // index without running `mutate`.
    int font_with(int base_font, const QString& op, const std::function<void(Node& font)>& mutate);
    QString pfx() const { return m_pfx; }

private:
    void bump_count(Node* list, size_t count);

    // Owns the whole tree; the raw pointers below point into it.
    std::unique_ptr<Node> m_root;
    QString m_pfx;
    Node* m_num_fmts = nullptr;
    Node* m_fonts = nullptr;
    Node* m_borders = nullptr;
    Node* m_cell_xfs = nullptr;
    // The position here is the number a cell's "s" attribute holds. The list only grows at its
    // end, so numbers already given to cells stay right.
    std::vector<Node*> m_xfs;
    std::vector<Node*> m_font_list;
    std::vector<Node*> m_border_list;
    // Number format id to code, for the formats the style sheet declares itself; built-in ids are
    // usually absent.
    QHash<int, QString> m_codes;
    QHash<QString, int> m_xf_index;     // key_of(xf) -> index
    QHash<QString, int> m_derived;      // base + op -> index
    QHash<QString, int> m_font_derived; // base font + op -> index
    // -1 until thin_border() has made its border.
    int m_thin_border = -1;
    bool m_dirty = false;
};

bool Styles::load(const QByteArray& bytes, QString* error)
{
    if (!xlsx::parse_xml(bytes, &m_root, error))
        return false;
    m_pfx = m_root->prefix();
    m_num_fmts = m_root->child(u"numFmts");
    m_fonts = m_root->child(u"fonts");
    m_borders = m_root->child(u"borders");
    m_cell_xfs = m_root->child(u"cellXfs");
    // New fonts, borders and cell formats are appended to these three lists, so none can be
    // missing. The number format list is optional and is made by number_format_id() when needed.
    if (!m_fonts || !m_borders || !m_cell_xfs) {
        *error = QStringLiteral("the style sheet has no fonts, borders or cell formats");
        return false;
    }
    if (m_num_fmts)
        for (Node* f : m_num_fmts->elements(u"numFmt"))
            m_codes.insert(f->attr(QStringLiteral("numFmtId")).toInt(), f->attr(QStringLiteral("formatCode")));
    m_xfs = m_cell_xfs->elements(u"xf");
    m_font_list = m_fonts->elements(u"font");
    m_border_list = m_borders->elements(u"border");
    if (m_xfs.empty() || m_font_list.empty()) {
        *error = QStringLiteral("the style sheet has no cell formats");
        return false;
    }
    // Of several equal cell formats the first keeps the entry, so derive() settles on the lowest
    // number.
    for (size_t i = 0; i < m_xfs.size(); ++i) {
        const QString k = key_of(*m_xfs[i]);
        if (!m_xf_index.contains(k))
            m_xf_index.insert(k, int(i));
    }
    return true;
}

// Called after each append to a list. It also marks the style sheet as changed; an append without
// it would be lost, since saving keeps the old bytes of a clean style sheet.
void Styles::bump_count(Node* list, size_t count)
{
    // The count is optional in the format: an existing one is kept true, a missing one is not
    // added.
    if (list->has_attr(QStringLiteral("count")))
        list->set_attr(QStringLiteral("count"), QString::number(count));
    m_dirty = true;
}

bool Styles::is_date_style(int xf) const
{
    if (xf < 0 || size_t(xf) >= m_xfs.size())
        return false;
    const int id = m_xfs[size_t(xf)]->attr(QStringLiteral("numFmtId")).toInt();
    // An id the style sheet does not declare gives an empty code, which leaves the id alone to
    // decide.
    return xlsx::is_date_format(id, m_codes.value(id));
}

// Finds the id for a format code in three steps: the table of built-in codes, then a custom format
// already declared with the same code, then a new declaration. The comparison is by exact text, so
// "0.00" gives 2, while "0.000" needs a custom format.
int Styles::number_format_id(const QString& code)
{
    static const QHash<QString, int> builtin = {
        {QStringLiteral("General"), 0}, {QStringLiteral("0"), 1},        {QStringLiteral("0.00"), 2},
        {QStringLiteral("#,##0"), 3},   {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
        {QStringLiteral("0.00%"), 10},  {QStringLiteral("@"), 49},
    };
    const auto b = builtin.constFind(code);
    if (b != builtin.cend())
        return *b;
    // Ids below 164 are reserved for built-in formats. Starting at 163 makes the first custom id
    // 164; if the highest declared id is 170, the new one is 171.
    int max_id = 163;
    for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
        if (it.value() == code && it.key() >= 164)
            return it.key();
        max_id = std::max(max_id, it.key());
    }
    if (!m_num_fmts) {
        auto list = Node::element(m_pfx + QStringLiteral("numFmts"));
        list->set_attr(QStringLiteral("count"), QStringLiteral("0"));
        // The raw pointer is taken before the move; moving a unique_ptr hands over ownership but
        // leaves the node where it is. The same pattern is used for new cell formats, borders and
        // fonts.
        m_num_fmts = list.get();
        m_root->children.insert(m_root->children.begin(), std::move(list)); // first in the style sheet
    }
    const int id = max_id + 1;
    auto f = Node::element(m_pfx + QStringLiteral("numFmt"));
    f->set_attr(QStringLiteral("numFmtId"), QString::number(id));
    f->set_attr(QStringLiteral("formatCode"), code);
    m_num_fmts->children.push_back(std::move(f));
    m_codes.insert(id, code);
    bump_count(m_num_fmts, m_num_fmts->elements(u"numFmt").size());
    return id;
}

// Looks in two caches. The first, by base and op, spares the clone for the many cells of a block
// that start from one format. The second, by content, finds a format that already looks like the
// result, so the list grows only for a new look.
int Styles::derive(int base, const QString& op, const Mutate& mutate)
{
    // A cell may name a format that does not exist; it is then treated as having the default
    // format 0.
    if (base < 0 || size_t(base) >= m_xfs.size())
        base = 0;
    // Format 3 with the op "numFmt:4" gives the key "3|numFmt:4".
    const QString cache_key = QString::number(base) + QLatin1Char('|') + op;
    const auto hit = m_derived.constFind(cache_key);
    if (hit != m_derived.cend())
        return *hit;
    // The change is made on a copy, because other cells may use the base format and must keep
    // their look.
    auto xf = m_xfs[size_t(base)]->clone();
    mutate(*xf);
    const QString k = key_of(*xf);
    int index = m_xf_index.value(k, -1);
    if (index < 0) {
        index = int(m_xfs.size());
        m_xfs.push_back(xf.get());
        m_cell_xfs->children.push_back(std::move(xf));
        m_xf_index.insert(k, index);
        bump_count(m_cell_xfs, m_xfs.size());
    }
    // Cached for a match by content too, so the next cell with this base skips the clone.
    m_derived.insert(cache_key, index);
    return index;
}

// Makes one border with four thin edges on first use and returns the same index afterwards. It
// does not search the template for an equal border. The edges are added in the order the format
// prescribes, with an empty diagonal last.
int Styles::thin_border()
{
    if (m_thin_border >= 0)
        return m_thin_border;
    auto border = Node::element(m_pfx + QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom"}) {
        auto edge = Node::element(m_pfx + QLatin1String(side));
        edge->set_attr(QStringLiteral("style"), QStringLiteral("thin"));
        auto colour = Node::element(m_pfx + QStringLiteral("color"));
        colour->set_attr(QStringLiteral("indexed"), QStringLiteral("64"));
        edge->children.push_back(std::move(colour));
        border->children.push_back(std::move(edge));
    }
    border->children.push_back(Node::element(m_pfx + QStringLiteral("diagonal")));
    // The index is the list's size before the append.
    m_thin_border = int(m_border_list.size());
    m_border_list.push_back(border.get());
    m_borders->children.push_back(std::move(border));
    bump_count(m_borders, m_border_list.size());
    return m_thin_border;
}

// Unlike derive() it does not compare content: a base font and op not seen before append a font
// even when an equal one exists.
int Styles::font_with(int base_font, const QString& op, const std::function<void(Node& font)>& mutate)
{
    if (base_font < 0 || size_t(base_font) >= m_font_list.size())
        base_font = 0;
    // Font 2 with the op "sz:12" gives the key "2|sz:12".
    const QString cache_key = QString::number(base_font) + QLatin1Char('|') + op;
    const auto hit = m_font_derived.constFind(cache_key);
    if (hit != m_font_derived.cend())
        return *hit;
    auto font = m_font_list[size_t(base_font)]->clone();
    mutate(*font);
    const int index = int(m_font_list.size());
    m_font_list.push_back(font.get());
    m_fonts->children.push_back(std::move(font));
    bump_count(m_fonts, m_font_list.size());
    m_font_derived.insert(cache_key, index);
    return index;
}

// ------------------------------------------------------------------ sheet

struct Sheet {
    // One row, with its cells keyed by column from 1. The maps keep rows and cells sorted, so they
    // are written in ascending order however they were filled.
    struct Row {
        std::unique_ptr<Node> node; // the <row> without its cells
        std::map<int, std::unique_ptr<Node>> cells;
    };
    // A range of columns, both ends included, and the cell format that new cells in it start with.
    struct ColStyle {
        int min = 0;
        int max = 0;
        int style = 0;
    };

    QString part;
    std::unique_ptr<Node> root;
    // Points into root. After load() it has no children: its rows live in `rows`, and write_data()
    // puts them back on saving.
    Node* sheet_data = nullptr;
    // Null when the sheet declares no used range; save() then adds none.
    Node* dimension = nullptr;
    QString pfx;
    std::map<int, Row> rows;
    std::vector<ColStyle> cols;
    // Set once the sheet is touched; a clean sheet is saved with its original bytes.
    bool dirty = false;

    bool load(const QString& part_name, const QByteArray& bytes, QString* error);
    QByteArray save();
    Row& row(int r);
    Node* cell(int r, int c); // made when missing, with the row's or column's style
    bool write_data(const Node& n, QXmlStreamWriter& w) const;
};

// Parses the sheet and moves rows and cells out of the tree into the sorted maps. After a failure
// the object may be half filled and must be discarded, as Package::select() does.
bool Sheet::load(const QString& part_name, const QByteArray& bytes, QString* error)
{
    part = part_name;
    if (!xlsx::parse_xml(bytes, &root, error)) {
        *error = part + QStringLiteral(": ") + *error;
        return false;
    }
    pfx = root->prefix();
    sheet_data = root->child(u"sheetData");
    dimension = root->child(u"dimension");
    if (root->local() != QLatin1String("worksheet") || !sheet_data) {
        *error = part + QStringLiteral(": not a worksheet");
        return false;
    }
    if (Node* c = root->child(u"cols"))
        for (Node* col : c->elements(u"col"))
            cols.push_back({col->attr(QStringLiteral("min")).toInt(), col->attr(QStringLiteral("max")).toInt(),
                            col->attr(QStringLiteral("style")).toInt()});

    auto kids = std::move(sheet_data->children);
    sheet_data->children.clear();
    int last_row = 0;
    for (auto& k : kids) {
        if (k->type != Node::Type::Element || k->local() != QLatin1String("row"))
            continue;
        const QString rr = k->attr(QStringLiteral("r"));
        bool ok = true;
        // The row number is optional: a row without one follows the row before, so after row 7 it
        // is row 8.
        const int r = rr.isEmpty() ? last_row + 1 : rr.toInt(&ok);
        // Numbers must rise strictly. This also refuses a duplicate, which would otherwise be
        // merged silently with the earlier row in the map.
        if (!ok || r < 1 || r > xlsx::max_rows || r <= last_row) {
            *error = part + QStringLiteral(": rows out of order or outside the sheet");
            return false;
        }
        last_row = r;
        Row& row = rows[r];
        auto cells = std::move(k->children);
        k->children.clear();
        int last_col = 0;
        for (auto& c : cells) {
            if (c->type != Node::Type::Element)
                continue;
            if (c->local() != QLatin1String("c")) {
                k->children.push_back(std::move(c)); // extLst
                continue;
            }
            const QString ref = c->attr(QStringLiteral("r"));
            int cr = r;
            // A cell without a reference follows its left neighbour: after C5 (column 3) it is D5
            // (column 4).
            int cc = last_col + 1;
            if (!ref.isEmpty() && !xlsx::parse_ref(ref, &cr, &cc)) {
                *error = part + QStringLiteral(": a bad cell reference \"%1\"").arg(ref);
                return false;
            }
            // The reference must name the row that holds the cell, and columns must rise strictly,
            // so no cell can overwrite another.
            if (cr != r || cc <= last_col || cc > xlsx::max_cols) {
                *error = part + QStringLiteral(": cells out of order in row %1").arg(r);
                return false;
            }
            last_col = cc;
            row.cells[cc] = std::move(c);
        }
        k->remove_attr(QStringLiteral("spans")); // a hint that writing may make wrong
        row.node = std::move(k);
    }
    return true;
}

// The row, made when missing. The reference stays valid when further rows are added, since a
// std::map does not move its elements. It does not set `dirty`; a caller that changes the row node
// must do so.
Sheet::Row& Sheet::row(int r)
{
    Row& row = rows[r];
    if (!row.node)
        row.node = Node::element(pfx + QStringLiteral("row"));
    return row;
}

Node* Sheet::cell(int r, int c)
{
    Row& rw = row(r);
    auto& slot = rw.cells[c];
    if (!slot) {
        slot = Node::element(pfx + QStringLiteral("c"));
        // A new cell takes the look the application would show there: the row's own format if it
        // has one, otherwise the column's. Without this, filling an empty cell in a formatted
        // column would drop its formatting.
        int style = 0;
        if (true_attr(rw.node->attr(QStringLiteral("customFormat"))))
            style = rw.node->attr(QStringLiteral("s")).toInt();
        else
            for (const ColStyle& cs : cols)
                if (c >= cs.min && c <= cs.max)
                    style = cs.style;
        // 0 is the default format, which a cell without the attribute has anyway.
        if (style > 0)
            slot->set_attr(QStringLiteral("s"), QString::number(style));
    }
    // Set even if the caller only reads, since the cell may just have been made.
    dirty = true;
    return slot.get();
}

// Writes the rows from the maps in place of the emptied sheetData node and returns true; for
// another node it writes nothing and returns false.
bool Sheet::write_data(const Node& n, QXmlStreamWriter& w) const
{
    if (&n != sheet_data)
        return false;
    w.writeStartElement(n.name);
    for (const auto& a : n.attrs)
        w.writeAttribute(a.first, a.second);
    for (const auto& [r, row] : rows) {
        w.writeStartElement(row.node->name);
        // References are made from the map keys, so rows and cells that came without one get it.
        // The stored "r" is skipped below, as an attribute may not appear twice.
        w.writeAttribute(QStringLiteral("r"), QString::number(r));
        for (const auto& a : row.node->attrs)
            if (a.first != QLatin1String("r"))
                w.writeAttribute(a.first, a.second);
        for (const auto& [c, cell] : row.cells) {
            w.writeStartElement(cell->name);
            w.writeAttribute(QStringLiteral("r"), xlsx::ref_text(r, c));
            for (const auto& a : cell->attrs)
                if (a.first != QLatin1String("r"))
                    w.writeAttribute(a.first, a.second);
            for (const auto& k : cell->children)
                xlsx::write_node(*k, w);
            w.writeEndElement();
        }
        // What was left in the row node, such as an extension list, follows the cells.
        for (const auto& k : row.node->children)
            xlsx::write_node(*k, w);
        w.writeEndElement();
    }
    w.writeEndElement();
    return true;
}

// Works out the used range again before writing, because filled cells may lie outside the old one.
// Cells at B2 and D7 give "B2:D7", a single cell at B2 gives "B2", and a sheet without cells gives
// "A1".
QByteArray Sheet::save()
{
    if (dimension) {
        int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
        for (const auto& [r, row] : rows) {
            // A row that has only a height or a format does not widen the range.
            if (row.cells.empty())
                continue;
            // 0 means no row with cells yet. Rows come in ascending order, so the first one met is
            // the top and the last one the bottom; columns need a minimum and a maximum over the
            // rows.
            if (!r1)
                r1 = r;
            r2 = r;
            const int first = row.cells.begin()->first;
            const int last = row.cells.rbegin()->first;
            c1 = c1 ? std::min(c1, first) : first;
            c2 = std::max(c2, last);
        }
        QString ref = QStringLiteral("A1");
        if (r1) {
            ref = xlsx::ref_text(r1, c1);
            if (r1 != r2 || c1 != c2)
                ref += QLatin1Char(':') + xlsx::ref_text(r2, c2);
        }
        dimension->set_attr(QStringLiteral("ref"), ref);
    }
    return xlsx::write_xml(*root, [this](const Node& n, QXmlStreamWriter& w) { return write_data(n, w); });
}

// A worksheet of the template: the name shown on its tab and the package part that holds it.
struct SheetEntry {
    QString name;
    QString part;
};

} // namespace

// ---------------------------------------------------------------- package

class XlsxTemplate::Package
{
public:
    bool open(const QString& path, const Limits& limits, QString* error);

    // The parts in the order of the archive, with their original bytes. The list is not changed
    // after open(), so pointers from entry() stay valid.
    std::vector<xlsx::ZipEntry> entries;
    QHash<QString, size_t> entry_index; // lower-case name -> index
    QString workbook_part;
    std::unique_ptr<Node> workbook;
    std::unique_ptr<Node> workbook_rels;
    std::vector<SheetEntry> sheets;
    QString styles_part;
    std::unique_ptr<Styles> styles;
    // Parsed sheets by part name. They stay here when another sheet is selected, so edits to
    // several sheets are saved together.
    std::map<QString, std::unique_ptr<Sheet>> loaded;
    // Points into `loaded`; null when no sheet is selected.
    Sheet* sheet = nullptr;
    // The number of the selected sheet from 1, or 0 for none.
    int current = 0;
    bool date1904 = false;
    QString error;      // the first call that could not be done
    QString save_error; // why the last save_as failed

    xlsx::ZipEntry* entry(const QString& name);
    bool parse_entry(const QString& name, std::unique_ptr<Node>* root, QString* why);
    // Keeps the first reason, as later failures are often its consequences. Returns false so that
    // a caller can fail and record in one statement.
    bool record(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    bool select(int index);
    Styles* style_sheet();
    // The cell to write at (r, c) or null after recording why not.
    Node* target(int r, int c);
    bool check_block(int r1, int c1, int r2, int c2);
    void restyle(int r1, int c1, int r2, int c2, const QString& op, const Styles::Mutate& mutate);
    void write_value(int r, int c, const QString& type, const QString& value);
    bool save(const QString& path, QString* why);
};

xlsx::ZipEntry* XlsxTemplate::Package::entry(const QString& name)
{
    // Part names are compared without regard to case, as the package format defines; the index
    // holds them in lower case.
    const auto it = entry_index.constFind(name.toLower());
    return it == entry_index.cend() ? nullptr : &entries[*it];
}

bool XlsxTemplate::Package::parse_entry(const QString& name, std::unique_ptr<Node>* root, QString* why)
{
    xlsx::ZipEntry* e = entry(name);
    if (!e) {
        *why = QStringLiteral("the package has no part %1").arg(name);
        return false;
    }
    if (!xlsx::parse_xml(e->data, root, why)) {
        *why = name + QStringLiteral(": ") + *why;
        return false;
    }
    return true;
}

// Reads the archive into memory, follows the relationships from the package to the workbook and on
// to its sheets and style sheet, and selects the first worksheet. The result is used only when
// this returns true; XlsxTemplate::open() drops the object otherwise.
bool XlsxTemplate::Package::open(const QString& path, const Limits& limits, QString* why)
{
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *why = f.exists() ? QStringLiteral("the template cannot be read")
                              : QStringLiteral("the template does not exist");
            return false;
        }
        // The signature of a zip entry. Testing it first gives a plain message for an old .xls or
        // another file type instead of an archive error.
        if (!f.read(4).startsWith("PK\x03\x04")) {
            *why = QStringLiteral("the template is not an .xlsx workbook");
            return false;
        }
    }
    xlsx::ZipReader zip;
    // The limits are handed to the reader before any part is unpacked.
    if (!zip.open(path, {limits.max_part_bytes, limits.max_total_bytes}, why))
        return false;
    for (const QString& name : zip.names()) {
        xlsx::ZipEntry e;
        e.name = name;
        if (!zip.read(name, &e.data, why))
            return false;
        // The index is the position the entry takes in the next statement.
        entry_index.insert(name.toLower(), entries.size());
        entries.push_back(std::move(e));
    }

    std::unique_ptr<Node> root_rels;
    if (!parse_entry(QStringLiteral("_rels/.rels"), &root_rels, why))
        return false;
    // The workbook is found by relationship type, because its path is not fixed by the format.
    for (Node* rel : root_rels->elements(u"Relationship"))
        if (rel->attr(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument")))
            workbook_part = xlsx::resolve_part(QString(), rel->attr(QStringLiteral("Target")));
    if (workbook_part.isEmpty() || !parse_entry(workbook_part, &workbook, why))
        return false;
    if (!parse_entry(xlsx::rels_part_of(workbook_part), &workbook_rels, why))
        return false;

    if (Node* pr = workbook->child(u"workbookPr"))
        date1904 = true_attr(pr->attr(QStringLiteral("date1904")));
    QHash<QString, QPair<QString, QString>> rels; // id -> type, part
    for (Node* rel : workbook_rels->elements(u"Relationship")) {
        // An external target is a link outside the package, not a part to look up.
        if (rel->attr(QStringLiteral("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QString part = xlsx::resolve_part(workbook_part, rel->attr(QStringLiteral("Target")));
        rels.insert(rel->attr(QStringLiteral("Id")), {rel->attr(QStringLiteral("Type")), part});
        if (rel->attr(QStringLiteral("Type")).endsWith(QLatin1String("/styles")))
            styles_part = part;
    }
    if (Node* list = workbook->child(u"sheets")) {
        for (Node* s : list->elements(u"sheet")) {
            QString id;
            // The prefix of the relationship id depends on the document ("r:id" as a rule), so
            // only the ending is compared. "sheetId" has no colon and does not match.
            for (const auto& a : s->attrs)
                if (a.first.endsWith(QLatin1String(":id")))
                    id = a.second;
            // Chart sheets and entries whose part is absent are left out. Sheet numbers therefore
            // count worksheets only and can differ from the tab positions.
            const auto rel = rels.value(id);
            if (rel.first.endsWith(QLatin1String("/worksheet")) && entry(rel.second))
                sheets.push_back({s->attr(QStringLiteral("name")), rel.second});
        }
    }
    if (sheets.empty()) {
        *why = QStringLiteral("the template has no worksheet");
        return false;
    }
    if (!select(1)) {
        *why = error;
        return false;
    }
    return true;
}

// Makes a worksheet current, parsing it on first use. A number out of range leaves the current
// sheet selected, while a sheet that cannot be parsed leaves none; both are recorded and so block
// saving.
bool XlsxTemplate::Package::select(int index)
{
    if (index < 1 || size_t(index) > sheets.size())
        return record(QStringLiteral("the template has no sheet %1").arg(index));
    const QString part = sheets[size_t(index) - 1].part;
    auto& slot = loaded[part];
    if (!slot) {
        auto s = std::make_unique<Sheet>();
        QString why;
        xlsx::ZipEntry* e = entry(part);
        if (!e || !s->load(part, e->data, &why)) {
            // The lookup above made an empty slot. It is removed so that saving, which goes
            // through `loaded`, does not meet a null sheet.
            loaded.erase(part);
            sheet = nullptr;
            current = 0;
            return record(why.isEmpty() ? QStringLiteral("the template has no part %1").arg(part) : why);
        }
        slot = std::move(s);
    }
    sheet = slot.get();
    current = index;
    return true;
}

// Parsed on first need, so a fill that only writes text or numbers leaves the style sheet alone.
// Null after recording the reason when there is none or it is malformed.
Styles* XlsxTemplate::Package::style_sheet()
{
    if (styles)
        return styles.get();
    QString why;
    xlsx::ZipEntry* e = styles_part.isEmpty() ? nullptr : entry(styles_part);
    if (!e) {
        record(QStringLiteral("the template has no style sheet"));
        return nullptr;
    }
    auto s = std::make_unique<Styles>();
    if (!s->load(e->data, &why)) {
        record(styles_part + QStringLiteral(": ") + why);
        return nullptr;
    }
    styles = std::move(s);
    return styles.get();
}

Node* XlsxTemplate::Package::target(int r, int c)
{
    if (!sheet) {
        record(QStringLiteral("no sheet is selected"));
        return nullptr;
    }
    if (r < 1 || r > xlsx::max_rows || c < 1 || c > xlsx::max_cols) {
        record(QStringLiteral("row %1, column %2 is outside the sheet").arg(r).arg(c));
        return nullptr;
    }
    Node* cell = sheet->cell(r, c);
    // The first cell of a shared formula carries the formula text and its range ("ref"); the
    // others only refer to it. Overwriting a cell that merely refers is allowed.
    if (Node* f = cell->child(u"f")) {
        if (f->attr(QStringLiteral("t")) == QLatin1String("shared") && f->has_attr(QStringLiteral("ref"))) {
            record(QStringLiteral("cell %1 holds a formula that other cells share; writing it would break them")
                       .arg(xlsx::ref_text(r, c)));
            return nullptr;
        }
    }
    return cell;
}

// Replaces what a cell holds and keeps its format. The type is "inlineStr" for text or "n" for a
// number; with another type, such as the empty one from clear_cell(), the cell ends up empty.
void XlsxTemplate::Package::write_value(int r, int c, const QString& type, const QString& value)
{
    Node* cell = target(r, c);
    if (!cell)
        return;
    // The formula goes as well; if it stayed, the application would recalculate it and replace the
    // new value.
    remove_children(*cell, {"f", "v", "is"});
    // The old type, for example "s" for a shared string, would make a number be read as an index.
    // "cm" and "vm" refer to metadata of the old content.
    cell->remove_attr(QStringLiteral("t"));
    cell->remove_attr(QStringLiteral("cm"));
    cell->remove_attr(QStringLiteral("vm"));
    const QString p = sheet->pfx;
    // Text is stored in the cell itself, so the workbook's shared string table need not be
    // changed.
    if (type == QLatin1String("inlineStr")) {
        cell->set_attr(QStringLiteral("t"), type);
        auto is = Node::element(p + QStringLiteral("is"));
        auto t = Node::element(p + QStringLiteral("t"));
        const QString text = xlsx::encode_escapes(value);
        // Without this mark, spaces or line breaks at either end of the text may be dropped on
        // reading.
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            t->set_attr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t->children.push_back(Node::text_node(text));
        is->children.push_back(std::move(t));
        insert_value(*cell, std::move(is));
    } else if (type == QLatin1String("n")) {
        auto v = Node::element(p + QStringLiteral("v"));
        v->children.push_back(Node::text_node(value));
        insert_value(*cell, std::move(v));
    }
}

// Bounds are included and count from 1, and the second corner may not lie before the first. The
// failure is recorded here, so callers just return.
bool XlsxTemplate::Package::check_block(int r1, int c1, int r2, int c2)
{
    if (!sheet)
        return record(QStringLiteral("no sheet is selected"));
    if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1 || r2 > xlsx::max_rows || c2 > xlsx::max_cols)
        return record(QStringLiteral("rows %1-%2, columns %3-%4 are not a block of the sheet")
                          .arg(r1)
                          .arg(r2)
                          .arg(c1)
                          .arg(c2));
    // Counted in 64 bits, since a whole sheet has 17,179,869,184 cells. Four whole columns
    // (4,194,304 cells) are refused.
    if (qint64(r2 - r1 + 1) * qint64(c2 - c1 + 1) > max_block_cells)
        return record(QStringLiteral("the block from row %1 to %2 is too large").arg(r1).arg(r2));
    return true;
}

// Changes one aspect of the look for a block. The new format is derived from the one the cell has,
// so cells that differ in other respects still differ afterwards.
void XlsxTemplate::Package::restyle(int r1, int c1, int r2, int c2, const QString& op, const Styles::Mutate& mutate)
{
    if (!check_block(r1, c1, r2, c2))
        return;
    Styles* st = style_sheet();
    if (!st)
        return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            // Missing cells are made, because an empty cell shows a border or format only if it
            // exists. Values are not touched, so cells with shared formulas are allowed here.
            Node* cell = sheet->cell(r, c);
            const int base = cell->attr(QStringLiteral("s")).toInt();
            cell->set_attr(QStringLiteral("s"), QString::number(st->derive(base, op, mutate)));
        }
}

// Builds the new package in memory from the original parts, replacing those that changed, and only
// then touches the disk.
bool XlsxTemplate::Package::save(const QString& path, QString* why)
{
    // A fill with a failed call would give an incomplete document, so nothing is written.
    if (!error.isEmpty()) {
        *why = error;
        return false;
    }
    // The calculation chain lists formula cells, some of which may now hold
    // values: drop it (the application rebuilds it) and recalculate on opening.
    QString calc_chain;
    auto& rel_kids = workbook_rels->children;
    for (auto it = rel_kids.begin(); it != rel_kids.end();) {
        Node& rel = **it;
        if (rel.type == Node::Type::Element && rel.attr(QStringLiteral("Type")).endsWith(QLatin1String("/calcChain"))) {
            calc_chain = xlsx::resolve_part(workbook_part, rel.attr(QStringLiteral("Target")));
            it = rel_kids.erase(it);
        } else {
            ++it;
        }
    }
    std::unique_ptr<Node> types;
    if (!calc_chain.isEmpty() && entry(QStringLiteral("[Content_Types].xml"))) {
        if (!parse_entry(QStringLiteral("[Content_Types].xml"), &types, why))
            return false;
        auto& kids = types->children;
        // Content types name parts with a leading slash, resolved part names have none.
        const QString part_name = QLatin1Char('/') + calc_chain;
        kids.erase(std::remove_if(kids.begin(), kids.end(),
                                  [&](const std::unique_ptr<Node>& n) {
                                      return n->type == Node::Type::Element && n->local() == QLatin1String("Override")
                                          && n->attr(QStringLiteral("PartName")).compare(part_name, Qt::CaseInsensitive) == 0;
                                  }),
                   kids.end());
    }
    Node* calc = workbook->child(u"calcPr");
    // The workbook's children have a fixed order. The new element goes behind the last of the
    // listed ones that is present: with sheets and definedNames, it lands after definedNames.
    if (!calc) {
        auto made = Node::element(workbook->prefix() + QStringLiteral("calcPr"));
        calc = made.get();
        auto& kids = workbook->children;
        auto pos = kids.begin();
        for (auto it = kids.begin(); it != kids.end(); ++it) {
            const Node& n = **it;
            if (n.type == Node::Type::Element
                && (n.local() == QLatin1String("sheets") || n.local() == QLatin1String("functionGroups")
                    || n.local() == QLatin1String("externalReferences") || n.local() == QLatin1String("definedNames")))
                pos = it + 1;
        }
        // The raw pointer in `calc` stays good after this move and is used below.
        kids.insert(pos, std::move(made));
    }
    calc->set_attr(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));

    std::vector<xlsx::ZipEntry> out;
    out.reserve(entries.size());
    // The archive order is kept. Workbook and relationships are written anew; a sheet or style
    // sheet only when changed, which leaves the others byte for byte as they were.
    for (const xlsx::ZipEntry& e : entries) {
        const QString key = e.name.toLower();
        if (!calc_chain.isEmpty() && key == calc_chain.toLower())
            continue;
        xlsx::ZipEntry copy{e.name, e.data};
        if (key == workbook_part.toLower())
            copy.data = xlsx::write_xml(*workbook);
        else if (key == xlsx::rels_part_of(workbook_part).toLower())
            copy.data = xlsx::write_xml(*workbook_rels);
        else if (types && key == QLatin1String("[content_types].xml"))
            copy.data = xlsx::write_xml(*types);
        else if (styles && styles->dirty() && key == styles_part.toLower())
            copy.data = styles->save();
        else
            for (const auto& [part, s] : loaded)
                if (s->dirty && key == part.toLower())
                    copy.data = s->save();
        out.push_back(std::move(copy));
    }
    QByteArray zipped;
    if (!xlsx::write_zip(out, &zipped, why))
        return false;
    // QSaveFile writes beside the target and replaces it only in commit(), so an existing file
    // survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    // A short write, as on a full disk, counts as a failure too.
    if (file.write(zipped) != zipped.size() || !file.commit()) {
        *why = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ filler

XlsxTemplate::XlsxTemplate() = default;
XlsxTemplate::~XlsxTemplate() = default;

bool XlsxTemplate::open(const QString& template_path)
{
    return open(template_path, Limits());
}

bool XlsxTemplate::open(const QString& template_path, const Limits& limits)
{
    // The previous template goes first, with its unsaved changes and recorded error, even if the
    // new one turns out not to open.
    m_package.reset();
    m_open_error.clear();
    auto p = std::make_unique<Package>();
    QString why;
    if (!p->open(template_path, limits, &why)) {
        // A package without a workbook relationship fails with no reason given, so a general one
        // is supplied.
        m_open_error = why.isEmpty() ? QStringLiteral("the template cannot be read") : why;
        return false;
    }
    m_package = std::move(p);
    return true;
}

bool XlsxTemplate::is_open() const
{
    return m_package != nullptr;
}

// Without a template it explains why the last open failed; otherwise a fill error comes before a
// save error, since it must be dealt with first.
QString XlsxTemplate::error_text() const
{
    if (!m_package)
        return m_open_error.isEmpty() ? QStringLiteral("no template is open") : m_open_error;
    return m_package->error.isEmpty() ? m_package->save_error : m_package->error;
}

// A failed write to disk does not count, only a missing template or a fill call that could not be
// done.
bool XlsxTemplate::has_error() const
{
    return !m_package || !m_package->error.isEmpty();
}

QStringList XlsxTemplate::sheet_names() const
{
    QStringList names;
    if (m_package)
        for (const SheetEntry& s : m_package->sheets)
            names.append(s.name);
    return names;
}

bool XlsxTemplate::select_sheet(int index)
{
    return m_package && m_package->select(index);
}

bool XlsxTemplate::select_sheet(const QString& name)
{
    if (!m_package)
        return false;
    // Names are compared without regard to case, as Excel treats them. The position from 0 becomes
    // the sheet number from 1.
    for (size_t i = 0; i < m_package->sheets.size(); ++i)
        if (m_package->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_package->select(int(i) + 1);
    return m_package->record(QStringLiteral("the template has no sheet \"%1\"").arg(name));
}

int XlsxTemplate::current_sheet() const
{
    return m_package ? m_package->current : 0;
}

void XlsxTemplate::set_text(int row, int col, const QString& text)
{
    if (m_package)
        m_package->write_value(row, col, QStringLiteral("inlineStr"), text);
}

void XlsxTemplate::set_number(int row, int col, double value)
{
    if (!m_package)
        return;
    // A cell cannot store infinity or NaN as a number, and their text would make the file
    // unreadable.
    if (!std::isfinite(value)) {
        m_package->record(QStringLiteral("cell %1: not a finite number").arg(xlsx::ref_text(row, col)));
        return;
    }
    m_package->write_value(row, col, QStringLiteral("n"), number_literal(value));
}

void XlsxTemplate::set_number(int row, int col, const Decimal& value)
{
    if (!m_package)
        return;
    if (value.is_overflow()) {
        m_package->record(QStringLiteral("cell %1: an overflowed amount").arg(xlsx::ref_text(row, col)));
        return;
    }
    // The decimal's own text goes into the cell, without a detour through double that could change
    // its digits.
    m_package->write_value(row, col, QStringLiteral("n"), value.to_shortest());
}

// Stores the date as a serial number and makes sure it shows as a date. An invalid date empties
// the cell, which is not an error.
void XlsxTemplate::set_datetime(int row, int col, const QDateTime& when, const QString& format)
{
    if (!m_package)
        return;
    if (!when.isValid()) {
        clear_cell(row, col);
        return;
    }
    Package& p = *m_package;
    // A workbook counts days from 1900 or from 1904, so the template's own setting decides the
    // number.
    const double serial = xlsx::serial_of(when, p.date1904);
    if (serial < 0) {
        p.record(QStringLiteral("cell %1: a date before the sheet's first day").arg(xlsx::ref_text(row, col)));
        return;
    }
    p.write_value(row, col, QStringLiteral("n"), number_literal(serial));
    // True also for an error recorded by an earlier call; formatting is skipped then, as saving is
    // refused anyway.
    if (!p.error.isEmpty())
        return;
    QString code = format;
    if (code.isEmpty()) {
        Styles* st = p.style_sheet();
        if (!st)
            return;
        const int s = p.sheet->cell(row, col)->attr(QStringLiteral("s")).toInt();
        // With no format asked for, a date format set in the template wins.
        if (st->is_date_style(s))
            return;
        // A date must never show as a bare day count.
        code = when.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    }
    set_number_format(row, col, row, col, code);
}

void XlsxTemplate::set_date(int row, int col, const QDate& date, const QString& format)
{
    // Midnight gives a whole serial number, so the default format shows no time.
    set_datetime(row, col, date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime(), format);
}

void XlsxTemplate::clear_cell(int row, int col)
{
    // The empty type makes write_value() remove the content and add none; the cell keeps its
    // format.
    if (m_package)
        m_package->write_value(row, col, QString(), QString());
}

void XlsxTemplate::set_number_format(int r1, int c1, int r2, int c2, const QString& format_code)
{
    // Checked before the style sheet is touched, so a bad block does not leave an unused number
    // format behind. restyle() repeats the check for its own use.
    if (!m_package || !m_package->check_block(r1, c1, r2, c2))
        return;
    Styles* st = m_package->style_sheet();
    if (!st)
        return;
    const QString id = QString::number(st->number_format_id(format_code));
    m_package->restyle(r1, c1, r2, c2, QStringLiteral("numFmt:") + id, [id](Node& xf) {
        xf.set_attr(QStringLiteral("numFmtId"), id);
        // The apply flag tells the application to use this format rather than the one of the named
        // style behind it.
        xf.set_attr(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    });
}

// Puts all four edges on every cell of the block, so it draws a grid and not just an outline.
void XlsxTemplate::set_border(int r1, int c1, int r2, int c2)
{
    if (!m_package || !m_package->check_block(r1, c1, r2, c2))
        return;
    Styles* st = m_package->style_sheet();
    if (!st)
        return;
    const QString id = QString::number(st->thin_border());
    m_package->restyle(r1, c1, r2, c2, QStringLiteral("border:") + id, [id](Node& xf) {
        xf.set_attr(QStringLiteral("borderId"), id);
        xf.set_attr(QStringLiteral("applyBorder"), QStringLiteral("1"));
    });
}

void XlsxTemplate::set_font_size(int r1, int c1, int r2, int c2, double points)
{
    if (!m_package)
        return;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(points >= 1 && points <= 409)) {
        m_package->record(QStringLiteral("font size %1 is not a font size").arg(points));
        return;
    }
    if (!m_package->check_block(r1, c1, r2, c2))
        return;
    Styles* st = m_package->style_sheet();
    if (!st)
        return;
    const QString size = number_literal(points);
    const QString pfx = st->pfx();
    // The font is derived inside the change because cells may start from different fonts, and bold
    // or a typeface must survive. derive() runs it once per base format: format 5 with font 2 asks
    // for "2|sz:12" once, however many cells share format 5.
    m_package->restyle(r1, c1, r2, c2, QStringLiteral("sz:") + size, [st, size, pfx](Node& xf) {
        const int base = xf.attr(QStringLiteral("fontId")).toInt();
        const int font = st->font_with(base, QStringLiteral("sz:") + size, [&](Node& f) {
            auto sz = Node::element(pfx + QStringLiteral("sz"));
            sz->set_attr(QStringLiteral("val"), size);
            set_child(f, QStringLiteral("sz"), std::move(sz));
        });
        xf.set_attr(QStringLiteral("fontId"), QString::number(font));
        xf.set_attr(QStringLiteral("applyFont"), QStringLiteral("1"));
    });
}

void XlsxTemplate::set_font_colour(int r1, int c1, int r2, int c2, const QColor& colour)
{
    if (!m_package)
        return;
    if (!colour.isValid()) {
        m_package->record(QStringLiteral("an invalid font colour"));
        return;
    }
    if (!m_package->check_block(r1, c1, r2, c2))
        return;
    Styles* st = m_package->style_sheet();
    if (!st)
        return;
    // The file wants alpha first: "#ff0000" becomes "FFFF0000". Transparency of the given colour
    // is ignored.
    const QString argb = QStringLiteral("FF") + colour.name(QColor::HexRgb).mid(1).toUpper();
    const QString pfx = st->pfx();
    m_package->restyle(r1, c1, r2, c2, QStringLiteral("color:") + argb, [st, argb, pfx](Node& xf) {
        const int base = xf.attr(QStringLiteral("fontId")).toInt();
        const int font = st->font_with(base, QStringLiteral("color:") + argb, [&](Node& f) {
            auto c = Node::element(pfx + QStringLiteral("color"));
            c->set_attr(QStringLiteral("rgb"), argb);
            set_child(f, QStringLiteral("color"), std::move(c));
        });
        xf.set_attr(QStringLiteral("fontId"), QString::number(font));
        xf.set_attr(QStringLiteral("applyFont"), QStringLiteral("1"));
    });
}

void XlsxTemplate::set_alignment(int r1, int c1, int r2, int c2, Align horizontal)
{
    if (!m_package || !m_package->check_block(r1, c1, r2, c2))
        return;
    // Called for its effect: it loads the style sheet, which the code below reads directly from
    // the package.
    if (!m_package->style_sheet())
        return;
    QString value;
    switch (horizontal) {
    // Leaves the value empty, which later removes the attribute and so returns the cell to
    // alignment by content.
    case Align::General:
        break;
    case Align::Left:
        value = QStringLiteral("left");
        break;
    case Align::Centre:
        value = QStringLiteral("center");
        break;
    case Align::Right:
        value = QStringLiteral("right");
        break;
    }
    const QString pfx = m_package->styles->pfx();
    m_package->restyle(r1, c1, r2, c2, QStringLiteral("align:") + value, [value, pfx](Node& xf) {
        // An existing alignment is changed rather than replaced, which keeps settings such as
        // wrapping or vertical position.
        Node* a = xf.child(u"alignment");
        if (!a) {
            auto made = Node::element(pfx + QStringLiteral("alignment"));
            a = made.get();
            xf.children.insert(xf.children.begin(), std::move(made)); // alignment comes first
        }
        if (value.isEmpty())
            a->remove_attr(QStringLiteral("horizontal"));
        else
            a->set_attr(QStringLiteral("horizontal"), value);
        xf.set_attr(QStringLiteral("applyAlignment"), QStringLiteral("1"));
    });
}

void XlsxTemplate::set_row_height(int r1, int r2, double points)
{
    if (!m_package)
        return;
    Package& p = *m_package;
    if (!(points >= 0 && points <= 409)) {
        p.record(QStringLiteral("row height %1 is not a row height").arg(points));
        return;
    }
    // Only the rows matter here; column 1 stands in so that the block check can be used.
    if (!p.check_block(r1, 1, r2, 1))
        return;
    for (int r = r1; r <= r2; ++r) {
        Sheet::Row& row = p.sheet->row(r);
        row.node->set_attr(QStringLiteral("ht"), number_literal(points));
        // Marks the height as set by hand; otherwise the application may fit it to the content.
        row.node->set_attr(QStringLiteral("customHeight"), QStringLiteral("1"));
    }
    // row() does not mark the sheet, and without this a fill that only sets heights would not be
    // saved.
    p.sheet->dirty = true;
}

bool XlsxTemplate::save_as(const QString& path)
{
    if (!m_package)
        return false;
    // A file that cannot be written is not the fill's fault: the caller may
    // try another name, so it is reported but not recorded.
    m_package->save_error.clear();
    return m_package->save(path, &m_package->save_error);
}

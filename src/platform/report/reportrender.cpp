/*
 * Lays a band template out over its bound data and paints it page by page on a paged device; a
 * separate check finds names in a template that nothing can supply. Rendering is one pass of a
 * Renderer, preceded by a pass that draws nothing when a memo shows the page total. The Renderer
 * groups bands into sections, walks the rows, and for a band evaluates the memos, measures them,
 * breaks the page if needed, draws, and moves y_ down. Expressions call back into the Renderer, so
 * the current row, band type, band data set and group bounds must be set before a band is
 * evaluated. Layout is in tenths of a millimetre until drawing.
 */
#include "reportrender.h"

#include "barcode.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace report {

namespace {

enum class Special { None, Page, TotalPages, Date, Time, Line };

// Matches without regard to case; a name that is none of these gives None, which callers take as
// "not a built-in name".
Special special_of(const QString& name)
{
    if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
        return Special::Page;
    if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
        return Special::TotalPages;
    if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
        return Special::Date;
    if (name.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0)
        return Special::Time;
    if (name.compare(QLatin1String("LINE#"), Qt::CaseInsensitive) == 0)
        return Special::Line;
    return Special::None;
}

// Names a memo in error messages. One without a name is shown by the first 40 characters of its
// source, so the user can still find it.
QString memo_label(const MemoDef& m)
{
    return m.name.isEmpty() ? QStringLiteral("「%1」").arg(m.source.left(40)) : m.name;
}

// Decides whether render_report needs the extra counting pass. Chart expressions count too,
// because memo_references includes them; literal memos are printed as they stand and cannot refer
// to anything.
bool uses_total_pages(const Template& t)
{
    for (const BandDef& b : t.bands)
        for (const MemoDef& m : b.memos)
            if (!m.literal)
                for (const Reference& r : memo_references(m))
                    if (r.kind == Reference::Kind::Variable && special_of(r.name) == Special::TotalPages)
                        return true;
    return false;
}

// The data set a band reads by default: its own, else the first data band's.
QString default_dataset(const Template& t, const BandDef& b)
{
    // Lets title, page and summary bands use plain field names without a data set of their own.
    // With no data band either, the result is empty and default_ds normally ends at -1.
    if (!b.dataset.isEmpty())
        return b.dataset;
    for (const BandDef& d : t.bands)
        if (d.type == BandDef::Type::Data)
            return d.dataset;
    return {};
}

// One data set and the print position in it. Expressions read the row at `current`, so code that
// moves it to look at other rows must put it back.
struct Dataset {
    QString name;
    // Stays null for a set the template declares but nobody binds. Its rows stay 0, so read()
    // returns before it would use the pointer.
    const DataSource* source = nullptr;
    QHash<QString, int> columns;  // lower-case name → index
    int rows = 0;
    // -1 means no row is being printed, and fields then read as empty.
    int current = -1;
    int printed = 0;     // rows printed so far
    int page_first = 0;  // first row printed on the current page
};

// A data band with the group bands around it.
struct Section {
    // Index into the template's bands, as are the headers and footers.
    int data = -1;
    std::vector<int> headers;  // outer to inner
    std::vector<int> footers;  // in file order: inner to outer
    int dataset = -1;
};

// Running state of one aggregate: acc already holds the rows from begin up to, but not including,
// end.
struct AggState {
    int dataset = -1;
    int begin = 0;
    int end = 0;
    Accumulator acc;
};

// A memo with its text for the current row and its height after stretching. The pointer goes into
// the template, which must stay in place while the band is laid out.
struct PlacedMemo {
    const MemoDef* memo;
    QString text;
    double height;  // 0.1 mm
};

// Identifies a name by the address of its characters, not by its content, which avoids comparing
// strings for every row. This needs the names inside the parsed expressions to keep their storage
// as long as the Renderer lives. A null second pointer marks a lookup by variable().
struct ResolveKey {
    const void* a;
    const void* b;
    int band_dataset;
    bool operator==(const ResolveKey& o) const { return a == o.a && b == o.b && band_dataset == o.band_dataset; }
};
struct ResolveKeyHash {
    size_t operator()(const ResolveKey& k) const
    {
        // The shift keeps two equal pointers from cancelling each other out, and makes the order
        // of the pair matter.
        return std::hash<const void*>()(k.a) ^ (std::hash<const void*>()(k.b) << 1) ^ size_t(k.band_dataset);
    }
};
// What a name turned out to mean. A field keeps its place rather than its value, since the row
// changes; a caller's variable keeps the value, which is fixed for the whole run. Missing is
// cached as well, so a failed search is not repeated.
struct Resolved {
    enum class Kind { Field, Variable, Special, Missing } kind = Kind::Missing;
    int dataset = -1;
    int column = -1;
    Value value;  // program variable
    Special special = Special::None;
};

class Renderer final : public EvalContext {
public:
    Renderer(const RenderInput& in, QPagedPaintDevice* device, bool draw, int total_pages)
        : t_(in.t), device_(device), draw_(draw), total_pages_(total_pages), now_(in.now)
    {
        // Declared sets come first so that they exist even when unbound. Binding below then finds
        // the same entry by name, ignoring case, or adds a new one.
        for (const QString& name : t_.datasets)
            dataset_index(name, true);
        for (const auto& [name, source] : in.bound) {
            const int i = dataset_index(name, true);
            // This reference is good only until datasets_ grows, so it is taken after
            // dataset_index and not kept past the loop step.
            Dataset& d = datasets_[i];
            d.source = source;
            d.rows = source->row_count();
            const QStringList fields = source->field_names();
            for (int c = 0; c < fields.size(); ++c)
                d.columns.insert(fields[c].toLower(), c);
        }
        // Keys are stored as given, but variable() looks up the lower-cased name, so callers must
        // pass lower-case keys.
        for (auto it = in.variables.begin(); it != in.variables.end(); ++it)
            variables_.insert(it.key(), Value::from_variant(it.value()));
        build_sections();
        const QPageLayout layout = device->pageLayout();
        const QSizeF size = layout.fullRectPoints().size();  // landscape already applied
        // 72 points are one inch, or 254 tenths of a millimetre: a page 842 points high becomes
        // about 2970.
        page_width_ = size.width() / 72.0 * 254.0;
        page_height_ = size.height() / 72.0 * 254.0;
        // Device pixels per tenth of a millimetre. At 254 dpi this is 1, at 508 dpi it is 2.
        sx_ = device->logicalDpiX() / 254.0;
        sy_ = device->logicalDpiY() / 254.0;
    }

    // Returns the number of pages, or -1 with *error set when the device cannot be painted on.
    // Page, row and print counters are not reset here, so a Renderer is good for one run.
    int run(QString* error)
    {
        // The counting pass never opens the painter. Measuring works without it, because font
        // metrics are taken from the device.
        if (draw_) {
            if (!painter_.begin(device_)) {
                *error = QStringLiteral("%1：無法開始繪製頁面").arg(t_.name);
                return -1;
            }
            painter_.setRenderHint(QPainter::TextAntialiasing);
        }
        // The order matters: sections need the body top that begin_page sets, the summary follows
        // the last row, and the last page's footer needs the final count of printed rows.
        begin_page(true);
        for (const Section& s : sections_)
            run_section(s);
        for (const BandDef& b : t_.bands)
            if (b.type == BandDef::Type::Summary)
                place_band(b, default_ds(b));
        finish_page();
        if (draw_)
            painter_.end();
        return page_;
    }

    // --- EvalContext -----------------------------------------------------------------

    Value field(const QString& dataset, const QString& field) override
    {
        const Resolved& r = resolve_field(dataset, field);
        return read(r);
    }

    Value variable(const QString& name) override
    {
        // The band's data set is part of the key because the same name can be a column in one
        // band's set and absent from another's.
        const ResolveKey key{name.constData(), nullptr, band_ds_};
        auto it = resolved_.find(key);
        if (it == resolved_.end()) {
            Resolved r;
            // A caller's variable wins over a built-in name, and a built-in name wins over a
            // column of the band's data set. check_template accepts names from the same three
            // places.
            const auto v = variables_.constFind(name.toLower());
            if (v != variables_.constEnd()) {
                r.kind = Resolved::Kind::Variable;
                r.value = *v;
            } else if (const Special s = special_of(name); s != Special::None) {
                r.kind = Resolved::Kind::Special;
                r.special = s;
            } else if (band_ds_ >= 0 && datasets_[band_ds_].columns.contains(name.toLower())) {
                r.kind = Resolved::Kind::Field;
                r.dataset = band_ds_;
                r.column = datasets_[band_ds_].columns.value(name.toLower());
            }
            it = resolved_.emplace(key, r).first;
        }
        return read(it->second);
    }

    // Adds up the rows of scope() and keeps the partial result between calls. A running sum on the
    // row with index 3 has scope 0 to 4; the state already ends at 3, so one row is added instead
    // of four. The state is keyed by the address of the call, which must therefore not move during
    // the run.
    Value aggregate(const AggregateCall& call) override
    {
        int ds = band_ds_;
        if (!call.dataset.isEmpty())
            ds = find_dataset(call.dataset);
        if (ds < 0)
            return Accumulator(call.kind).result();
        Dataset& d = datasets_[ds];
        const auto [begin, end] = scope(ds);
        // References into an unordered_map survive a rehash, so st stays good even if evaluating
        // the argument adds another aggregate.
        AggState& st = aggregates_[&call];
        // An accumulator can grow but not give rows back. A new start, another data set or an
        // earlier end therefore begins again from an empty one.
        if (st.dataset != ds || st.begin != begin || st.end > end) {
            st.dataset = ds;
            st.begin = begin;
            st.end = begin;
            st.acc = Accumulator(call.kind);
        }
        if (st.end < end) {
            // The argument reads its fields through d.current, so the row is moved for the sum and
            // put back before the rest of the band is evaluated.
            const int saved = d.current;
            for (int r = st.end; r < end; ++r) {
                d.current = r;
                st.acc.add(call.argument ? call.argument->evaluate(*this) : Value());
            }
            d.current = saved;
            st.end = end;
        }
        return st.acc.result();
    }

private:
    // Hands out an index rather than a pointer, because adding a set can move the others in
    // memory. Without `create`, an unknown name gives -1.
    int dataset_index(const QString& name, bool create)
    {
        const int found = find_dataset(name);
        if (found >= 0 || !create)
            return found;
        Dataset d;
        d.name = name;
        datasets_.push_back(std::move(d));
        return int(datasets_.size()) - 1;
    }
    int find_dataset(const QString& name) const
    {
        for (size_t i = 0; i < datasets_.size(); ++i)
            if (datasets_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    int default_ds(const BandDef& b) { return find_dataset(default_dataset(t_, b)); }

    const Resolved& resolve_field(const QString& dataset, const QString& field)
    {
        // A name with its own data set means the same in every band, so -2 stands in for the band
        // and one entry serves them all. -1 cannot be used, as it already means a band without a
        // data set.
        const ResolveKey key{dataset.constData(), field.constData(), dataset.isEmpty() ? band_ds_ : -2};
        auto it = resolved_.find(key);
        if (it == resolved_.end()) {
            Resolved r;
            const int ds = dataset.isEmpty() ? band_ds_ : find_dataset(dataset);
            if (ds >= 0) {
                const auto c = datasets_[ds].columns.constFind(field.toLower());
                if (c != datasets_[ds].columns.constEnd()) {
                    r.kind = Resolved::Kind::Field;
                    r.dataset = ds;
                    r.column = *c;
                }
            }
            it = resolved_.emplace(key, r).first;
        }
        return it->second;
    }

    // Gets the value at this moment from a cached lookup. A row outside the data, as before the
    // first or after a section has ended, gives an empty value.
    Value read(const Resolved& r)
    {
        switch (r.kind) {
        case Resolved::Kind::Field: {
            const Dataset& d = datasets_[r.dataset];
            if (d.current < 0 || d.current >= d.rows)
                return {};
            return Value::from_variant(d.source->value(d.current, r.column));
        }
        case Resolved::Kind::Variable:
            return r.value;
        case Resolved::Kind::Special:
            switch (r.special) {
            case Special::Page:
                return Value::number(Decimal::from_int(page_));
            case Special::TotalPages:
                // The counting pass does not know the total yet and uses the current page number
                // in its place.
                return Value::number(Decimal::from_int(total_pages_ > 0 ? total_pages_ : page_));
            case Special::Date:
                // Both parts come from the one time handed in with the input, so a long report
                // shows the same date and time on its first and last page.
                return Value::date_time(QDateTime(now_.date(), QTime(0, 0)));
            case Special::Time:
                return Value::text(now_.time().toString(QStringLiteral("HH:mm:ss")));
            case Special::Line:
                return Value::number(Decimal::from_int(line_));
            case Special::None:
                break;
            }
            return {};
        case Resolved::Kind::Missing:
            break;
        }
        return {};
    }

    // The rows an aggregate of the current band sums.
    std::pair<int, int> scope(int ds) const
    {
        // The range is half open and depends on the band type. A data band gives a running total:
        // at current row 2 it covers 0 to 3. If page 2 starts after 30 printed rows and takes 28,
        // its header covers 0 to 30, the amount brought forward, and its footer 30 to 58. Title
        // and summary cover all rows.
        const Dataset& d = datasets_[ds];
        switch (band_type_) {
        case BandDef::Type::Data:
            return {0, std::min(d.current + 1, d.rows)};
        case BandDef::Type::GroupHeader:
        case BandDef::Type::GroupFooter:
            // The group bounds are row numbers of the band's own data set and mean nothing in
            // another one, which is therefore taken whole.
            if (ds == band_ds_)
                return {group_begin_, group_end_};
            return {0, d.rows};
        case BandDef::Type::PageFooter:
            return {d.page_first, d.printed};
        case BandDef::Type::PageHeader:
            return {0, d.page_first};
        case BandDef::Type::Title:
        case BandDef::Type::Summary:
            break;
        }
        return {0, d.rows};
    }

    // Splits the flat band list into sections. Group headers wait until the next data band, which
    // takes those with its own data set and drops the rest; group footers after it belong to it as
    // long as the data set matches. A group header ends this, so later footers cannot reach back
    // to the earlier section.
    void build_sections()
    {
        std::vector<int> headers;
        Section* last = nullptr;
        for (size_t i = 0; i < t_.bands.size(); ++i) {
            const BandDef& b = t_.bands[i];
            if (b.type == BandDef::Type::GroupHeader) {
                headers.push_back(int(i));
                last = nullptr;
            } else if (b.type == BandDef::Type::Data) {
                Section s;
                s.data = int(i);
                s.dataset = find_dataset(b.dataset);
                for (int h : headers)
                    if (t_.bands[h].dataset.compare(b.dataset, Qt::CaseInsensitive) == 0)
                        s.headers.push_back(h);
                headers.clear();
                sections_.push_back(s);
                // push_back can move the sections, so the pointer is taken again after each one.
                last = &sections_.back();
            } else if (b.type == BandDef::Type::GroupFooter && last
                       && b.dataset.compare(t_.bands[last->data].dataset, Qt::CaseInsensitive) == 0) {
                last->footers.push_back(int(i));
            }
        }
    }

    // --- Pages ---------------------------------------------------------------------

    double content_top() const { return t_.margin_top; }
    // The lower limit for the flow. It uses the plain band heights, which holds because
    // finish_page does not stretch page footers.
    double footer_top() const
    {
        double h = 0;
        for (const BandDef& b : t_.bands)
            if (b.type == BandDef::Type::PageFooter)
                h += b.height;
        return page_height_ - t_.margin_bottom - h;
    }

    void begin_page(bool first)
    {
        // Opening the painter already provides the first page, so newPage is for the later ones.
        if (!first && draw_)
            device_->newPage();
        ++page_;
        y_ = content_top();
        // Must come before the page header is evaluated, whose sums run up to page_first.
        for (Dataset& d : datasets_)
            d.page_first = d.printed;
        if (first)
            for (const BandDef& b : t_.bands)
                if (b.type == BandDef::Type::Title)
                    place_fixed(b, default_ds(b));
        for (const BandDef& b : t_.bands)
            if (b.type == BandDef::Type::PageHeader)
                place_fixed(b, default_ds(b));
        // While y_ still equals this, the page has no flow band yet. place_band and run_section
        // use that to avoid leaving an empty page behind.
        page_body_top_ = y_;
    }

    // Places the page footers from the fixed footer line down, with a y of its own, so y_ is left
    // alone.
    void finish_page()
    {
        double y = footer_top();
        for (const BandDef& b : t_.bands) {
            if (b.type != BandDef::Type::PageFooter)
                continue;
            const ContextGuard guard(*this, b, default_ds(b));
            auto memos = evaluate(b);
            draw_band(memos, y);
            y += b.height;
        }
    }

    void new_page()
    {
        // The footer has to be printed first: begin_page raises the page number and moves
        // page_first, and the old page's sums would be lost.
        finish_page();
        begin_page(false);
    }

    // --- Bands ---------------------------------------------------------------------

    struct ContextGuard {
        ContextGuard(Renderer& r, const BandDef& b, int ds)
            : r_(r), type_(r.band_type_), ds_(r.band_ds_)
        {
            r.band_type_ = b.type;
            r.band_ds_ = ds;
        }
        ~ContextGuard()
        {
            r_.band_type_ = type_;
            r_.band_ds_ = ds_;
        }
        Renderer& r_;
        BandDef::Type type_;
        int ds_;
    };

    std::vector<PlacedMemo> evaluate(const BandDef& b)
    {
        std::vector<PlacedMemo> out;
        out.reserve(b.memos.size());
        for (const MemoDef& m : b.memos) {
            if (!m.visible)
                continue;
            QString text;
            // A chart has no text; draw_chart reads its rows when it paints.
            if (m.kind != MemoDef::Kind::Chart)
                text = m.literal ? m.source : m.text.evaluate(*this, m.format);
            out.push_back({&m, text, double(m.geometry.height())});
        }
        return out;
    }

    // Gives the height the band needs and writes the grown heights into the memos. Both the band
    // and the memo must be marked to stretch, nothing shrinks below its template height, and memos
    // further down are not moved.
    double band_height(const BandDef& b, std::vector<PlacedMemo>& memos)
    {
        double h = b.height;
        if (!b.stretch)
            return h;
        for (PlacedMemo& p : memos) {
            const MemoDef& m = *p.memo;
            if (m.kind != MemoDef::Kind::Text || !m.stretch || p.text.isEmpty())
                continue;
            const QFontMetricsF fm(m.font, device_);
            const int flags = m.halign | Qt::AlignTop | (m.wrap ? Qt::TextWordWrap : 0);
            const double width_px = std::max(1.0, m.geometry.width() * sx_);
            // The very tall rectangle leaves the height open, so the result is what the wrapped
            // text really needs.
            const QRectF need = fm.boundingRect(QRectF(0, 0, width_px, 1e9), flags, p.text);
            // A little air below the last line, as the frame needs.
            const double tenths = need.height() / sy_ + 2 * m.frame_width + 4;
            // At 254 dpi, text 100 pixels high with a frame width of 2 needs 100 + 4 + 4 = 108
            // tenths. At y 10 the band is then at least 118 high.
            p.height = std::max(p.height, tenths);
            h = std::max(h, m.geometry.y() + p.height);
        }
        return h;
    }

    // Title and page header: placed where the page is, no page break.
    void place_fixed(const BandDef& b, int ds)
    {
        const ContextGuard guard(*this, b, ds);
        auto memos = evaluate(b);
        const double h = band_height(b, memos);
        draw_band(memos, y_);
        // y_ advances in the counting pass too; otherwise both passes would not break pages alike.
        y_ += h;
    }

    // A band of the flow: a new page first when it does not fit.
    void place_band(const BandDef& b, int ds)
    {
        const ContextGuard guard(*this, b, ds);
        auto memos = evaluate(b);
        double h = band_height(b, memos);
        // The 0.01 absorbs rounding, so a band ending exactly at the footer stays: 2650 + 50
        // against 2700 fits. The second condition lets a band taller than the page print on a
        // fresh page instead of asking for new pages in vain.
        if (y_ + h > footer_top() + 0.01 && y_ > page_body_top_) {
            new_page();
            memos = evaluate(b);  // page numbers and page sums changed
            h = band_height(b, memos);
        }
        draw_band(memos, y_);
        y_ += h;
    }

    // Prints the rows of one data band with their groups. For a row it compares the group keys
    // with the previous row's, closes the groups that ended, opens the new ones, and then places
    // the row. A data set without rows prints nothing, not even group headers.
    void run_section(const Section& s)
    {
        if (s.dataset < 0)
            return;
        Dataset& d = datasets_[s.dataset];
        const BandDef& data = t_.bands[s.data];
        const size_t levels = s.headers.size();
        std::vector<QString> keys(levels);
        std::vector<QString> prev(levels);
        std::vector<int> starts(levels, 0);
        for (int r = 0; r < d.rows; ++r) {
            d.current = r;
            band_ds_ = s.dataset;
            for (size_t k = 0; k < levels; ++k)
                keys[k] = group_key(s, k);
            // The outermost level whose key changed; `levels` means none did. Inner groups restart
            // with it even if their own key is equal: from (A, 1) to (B, 1) gives 0, and both
            // groups are closed and opened again.
            size_t changed = levels;
            if (r == 0) {
                changed = 0;
            } else {
                for (size_t k = 0; k < levels; ++k)
                    if (keys[k] != prev[k]) {
                        changed = k;
                        break;
                    }
            }
            if (changed < levels) {
                if (r > 0) {
                    // Footers belong to the group that just ended, so their fields must read its
                    // last row and not the first row of the next.
                    d.current = r - 1;
                    print_footers(s, changed, starts, r);
                    d.current = r;
                }
                for (size_t k = changed; k < levels; ++k) {
                    starts[k] = r;
                    const BandDef& h = t_.bands[s.headers[k]];
                    // A group that asks for its own page gets no break when the page is still
                    // empty or when it is the very first.
                    if (h.new_page && r > 0 && y_ > page_body_top_)
                        new_page();
                    group_begin_ = r;
                    // Finding the end means reading ahead through the group, so it is done just
                    // for headers that show an aggregate. For the others the bound is never read.
                    group_end_ = header_needs_end(h) ? group_end(s, k, r) : r + 1;
                    place_band(h, s.dataset);
                }
            }
            prev = keys;
            line_ = r + 1;
            place_band(data, s.dataset);
            // Counted after placing. If this row causes a page break, the footer of the old page
            // must not include it, and the new page must start with it.
            ++d.printed;
        }
        // No following row exists to show a key change, so the groups still open are closed here,
        // from the innermost to level 0.
        if (d.rows > 0) {
            d.current = d.rows - 1;
            print_footers(s, 0, starts, d.rows);
        }
        // Bands after this section read empty fields from the set, while a summary can still total
        // all its rows.
        d.current = -1;
    }

    // The guard makes plain names in the group expression resolve in the section's data set. The
    // header must have a group expression, as it is used without a test.
    QString group_key(const Section& s, size_t level)
    {
        const BandDef& h = t_.bands[s.headers[level]];
        const ContextGuard guard(*this, h, s.dataset);
        return h.group->evaluate(*this);
    }

    bool header_needs_end(const BandDef& h) const
    {
        for (const MemoDef& m : h.memos)
            if (!m.literal && !m.text.aggregates().empty())
                return true;
        return false;
    }

    // The row after the last row of the group that starts at `begin`.
    int group_end(const Section& s, size_t level, int begin)
    {
        // Keys of the outer levels are compared as well, since an inner group also ends when an
        // outer one changes. With rows (A, 1), (A, 1), (B, 1), the inner group starting at 0 ends
        // at 2 although its own key stays 1.
        Dataset& d = datasets_[s.dataset];
        const int saved = d.current;
        std::vector<QString> first(level + 1);
        d.current = begin;
        for (size_t k = 0; k <= level; ++k)
            first[k] = group_key(s, k);
        int r = begin + 1;
        for (; r < d.rows; ++r) {
            d.current = r;
            bool same = true;
            for (size_t k = 0; k <= level && same; ++k)
                same = group_key(s, k) == first[k];
            if (!same)
                break;
        }
        d.current = saved;
        return r;
    }

    // Footers of the groups from the innermost out to `outermost`, for the
    // groups that end before row `end`.
    void print_footers(const Section& s, size_t outermost, const std::vector<int>& starts, int end)
    {
        // With three levels and outermost 1, footer 0 closes level 2, footer 1 closes level 1, and
        // footer 2 would be level 0, so the loop stops. With fewer footers than headers, the outer
        // groups end without one. The caller must already have set the current row to the last of
        // the group.
        const size_t levels = s.headers.size();
        for (size_t i = 0; i < s.footers.size(); ++i) {
            // The i-th footer closes the (levels - 1 - i)-th group.
            if (i >= levels)
                break;
            const size_t level = levels - 1 - i;
            if (level < outermost)
                break;
            group_begin_ = starts[level];
            group_end_ = end;
            place_band(t_.bands[s.footers[i]], s.dataset);
        }
    }

    // --- Drawing -------------------------------------------------------------------

    QRectF px(double x, double y, double w, double h) const { return QRectF(x * sx_, y * sy_, w * sx_, h * sy_); }

    // Paints memos whose text and height are settled. The counting pass leaves at once, which is
    // the difference between the two passes; position and counters are handled by the callers.
    void draw_band(const std::vector<PlacedMemo>& memos, double y)
    {
        if (!draw_)
            return;
        for (const PlacedMemo& p : memos) {
            const MemoDef& m = *p.memo;
            const QRectF r = px(t_.margin_left + m.geometry.x(), y + m.geometry.y(), m.geometry.width(), p.height);
            switch (m.kind) {
            case MemoDef::Kind::Text:
                draw_text(m, r, p.text);
                break;
            case MemoDef::Kind::Barcode:
                draw_barcode(m, r, p.text);
                break;
            case MemoDef::Kind::Chart:
                draw_chart(m, r);
                break;
            }
            // Drawn after the content, so the lines stay visible on top of it, and on the
            // stretched height.
            if (m.frame)
                draw_frame(m, r);
        }
    }

    // Skips setFont when the same font object is used again. It compares addresses, so code that
    // changes the painter's font in another way must clear current_font_.
    void use_font(const QFont& font)
    {
        if (&font != current_font_) {
            painter_.setFont(font);
            current_font_ = &font;
        }
    }

    void draw_text(const MemoDef& m, const QRectF& r, const QString& text)
    {
        if (text.isEmpty())
            return;
        use_font(m.font);
        // Two tenths of padding inside the frame, as a clerk expects.
        const double pad = 8 * sx_;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        const int flags = m.halign | m.valign | (m.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // drawText clips to the rectangle itself when the text overflows.
        painter_.drawText(inner, flags, text);
    }

    void draw_frame(const MemoDef& m, const QRectF& r)
    {
        QPen pen(Qt::black);
        // At least one pixel, so that a thin frame does not vanish on a coarse device.
        pen.setWidthF(std::max(1.0, m.frame_width * sx_));
        painter_.setPen(pen);
        if (m.frame & MemoDef::Top)
            painter_.drawLine(r.topLeft(), r.topRight());
        if (m.frame & MemoDef::Bottom)
            painter_.drawLine(r.bottomLeft(), r.bottomRight());
        if (m.frame & MemoDef::Left)
            painter_.drawLine(r.topLeft(), r.bottomLeft());
        if (m.frame & MemoDef::Right)
            painter_.drawLine(r.topRight(), r.bottomRight());
        // Text is drawn with the current pen, so the frame's width must not carry over to the next
        // memo.
        painter_.setPen(Qt::black);
    }

    void draw_barcode(const MemoDef& m, const QRectF& r, const QString& text)
    {
        if (text.isEmpty())
            return;
        const BarcodeBars bars = encode_barcode(m.symbology, text);
        QRectF area = r;
        if (m.show_text) {
            use_font(m.font);
            // The text line takes its height from the bottom of the memo, and the bars get what is
            // left.
            const double th = QFontMetricsF(m.font, device_).height();
            const QRectF text_rect(r.left(), r.bottom() - th, r.width(), th);
            painter_.drawText(text_rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                              bars.modules > 0 ? text : text + QStringLiteral("（無法編碼）"));
            area.setBottom(r.bottom() - th);
        }
        // A text that cannot be encoded has no modules. If the memo shows its text, the note above
        // has already been printed; no bars follow.
        if (bars.modules <= 0 || area.height() <= 0)
            return;
        // Ten modules of quiet zone on each side, as the scanners need.
        const double module = area.width() / (bars.modules + 20);
        const double left = area.left() + 10 * module;
        painter_.save();
        // An outline would widen the bars and narrow the gaps, which spoils the proportions a
        // scanner reads.
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::black);
        for (const auto& bar : bars.bars)
            painter_.drawRect(QRectF(left + bar.start * module, area.top(), bar.width * module, area.height()));
        painter_.restore();
    }

    // Reads every row of the chart's data set first and then draws axes, bars or a line, and
    // labels. The label and value expressions are used without a test, so a chart memo must have
    // both. An unknown or empty data set leaves the area blank.
    void draw_chart(const MemoDef& m, const QRectF& r)
    {
        const int ds = find_dataset(m.chart_dataset);
        if (ds < 0)
            return;
        Dataset& d = datasets_[ds];
        QStringList labels;
        QList<double> values;
        const int saved = d.current;
        const int saved_ds = band_ds_;
        // Plain names in the chart expressions mean the chart's data set and not the band's;
        // memo_references assumes the same.
        band_ds_ = ds;
        for (int row = 0; row < d.rows; ++row) {
            d.current = row;
            labels.append(m.chart_label->evaluate(*this));
            const auto n = Value::text(m.chart_value->evaluate(*this)).to_number();
            // A value that is not a number still takes its slot, as 0, so that labels and values
            // stay in step.
            values.append(n ? n->to_double() : 0.0);
        }
        d.current = saved;
        band_ds_ = saved_ds;
        if (values.isEmpty())
            return;
        use_font(m.font);
        const QFontMetricsF fm(m.font, device_);
        const double label_h = fm.height() * 1.2;
        // With max above 0 and min at most 0, the scale includes zero and max - min is never 0,
        // even when all values are equal or negative.
        const double max = std::max(1e-9, *std::max_element(values.begin(), values.end()));
        const double min = std::min(0.0, *std::min_element(values.begin(), values.end()));
        // Leaves room for five digits on the left and for the labels below.
        const QRectF plot = r.adjusted(fm.horizontalAdvance(QStringLiteral("00000")), label_h, -label_h * 0.5,
                                       -label_h);
        if (plot.width() <= 0 || plot.height() <= 0)
            return;
        // Device y grows downwards, so values are measured up from the bottom. With min 0, max 200
        // and a plot 100 pixels high, 50 lies 25 pixels above it.
        const auto ypos = [&](double v) { return plot.bottom() - (v - min) / (max - min) * plot.height(); };
        painter_.save();
        QPen axis(Qt::black);
        axis.setWidthF(std::max(1.0, 2 * sx_));
        painter_.setPen(axis);
        painter_.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter_.drawLine(plot.bottomLeft(), plot.topLeft());
        painter_.drawText(QRectF(r.left(), plot.top() - label_h / 2, plot.left() - r.left() - 4 * sx_, label_h),
                          Qt::AlignRight | Qt::AlignVCenter, Value::number(Decimal::from_double(max, 2)).to_text());
        // Equal share of the width per value: 4 values on 400 pixels give slots of 100, the first
        // centred at 50 with a bar from 15 to 85.
        const double slot = plot.width() / values.size();
        QPolygonF line;
        for (int i = 0; i < values.size(); ++i) {
            const double cx = plot.left() + slot * (i + 0.5);
            if (m.line_chart) {
                line << QPointF(cx, ypos(values[i]));
            } else {
                const QRectF bar(cx - slot * 0.35, ypos(values[i]), slot * 0.7, ypos(min) - ypos(values[i]));
                painter_.fillRect(bar.normalized(), QColor(70, 110, 170));
            }
            painter_.drawText(QRectF(cx - slot / 2, plot.bottom(), slot, label_h),
                              Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, labels[i]);
        }
        if (m.line_chart) {
            QPen pen(QColor(70, 110, 170));
            pen.setWidthF(std::max(1.0, 4 * sx_));
            painter_.setPen(pen);
            painter_.drawPolyline(line);
        }
        painter_.restore();
        // The painter's state was just put back, so the remembered font is dropped and the next
        // use_font sets one for certain.
        current_font_ = nullptr;
    }

    // Held by reference, and the caches keep addresses from inside it, so the template must
    // outlive the Renderer and stay unchanged.
    const Template& t_;
    QPagedPaintDevice* device_;
    bool draw_;
    // 0 while counting, or when no memo asks for the total.
    int total_pages_;
    QDateTime now_;
    QPainter painter_;
    const QFont* current_font_ = nullptr;

    std::vector<Dataset> datasets_;
    std::vector<Section> sections_;
    QHash<QString, Value> variables_;
    // Stays correct because data sets are added in the constructor and not afterwards, so the
    // stored indexes keep their meaning.
    std::unordered_map<ResolveKey, Resolved, ResolveKeyHash> resolved_;
    std::unordered_map<const AggregateCall*, AggState> aggregates_;

    double page_width_ = 0;
    double page_height_ = 0;
    double sx_ = 1;
    double sy_ = 1;
    int page_ = 0;
    // Top of the next band, in tenths of a millimetre from the top of the page.
    double y_ = 0;
    double page_body_top_ = -1;  // set after the page header is placed
    int line_ = 0;
    BandDef::Type band_type_ = BandDef::Type::Title;
    int band_ds_ = -1;
    // Row range of the group whose header or footer is being placed. ContextGuard does not save
    // it, so it must be set before place_band.
    int group_begin_ = 0;
    int group_end_ = 0;
};

}  // namespace

// Collects the names a memo depends on, from its text and from both chart expressions where
// present. A literal memo has none.
std::vector<Reference> memo_references(const MemoDef& m)
{
    std::vector<Reference> refs;
    if (m.literal)
        return refs;
    refs = m.text.references();
    for (const auto* t : {m.chart_label ? &*m.chart_label : nullptr, m.chart_value ? &*m.chart_value : nullptr}) {
        if (!t)
            continue;
        for (Reference r : t->references()) {
            // Filled in here because draw_chart evaluates these expressions with the chart's set;
            // the band's set would be checked by mistake otherwise.
            if (r.kind == Reference::Kind::Field && r.dataset.isEmpty())
                r.dataset = m.chart_dataset;
            refs.push_back(r);
        }
    }
    return refs;
}

// Stops at the first name that cannot be resolved, describes it in *error and returns false. A
// data set must be declared or used by a chart to count as existing; being bound is not enough.
bool check_template(const Template& t, const Bindings& bound, const Variables& variables, QString* error)
{
    QStringList declared = t.datasets;
    for (const BandDef& b : t.bands)
        for (const MemoDef& m : b.memos)
            if (!m.chart_dataset.isEmpty() && !declared.contains(m.chart_dataset, Qt::CaseInsensitive))
                declared.append(m.chart_dataset);
    const auto source_of = [&bound](const QString& ds) -> const DataSource* {
        for (const auto& [name, source] : bound)
            if (name.compare(ds, Qt::CaseInsensitive) == 0)
                return source;
        return nullptr;
    };
    const auto has_field = [](const DataSource* s, const QString& field) {
        for (const QString& f : s->field_names())
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const auto check = [&](const QString& where, const QString& band_ds, const std::vector<Reference>& refs) {
        for (const Reference& r : refs) {
            if (r.kind == Reference::Kind::Field) {
                const QString ds = r.dataset.isEmpty() ? band_ds : r.dataset;
                if (ds.isEmpty()) {
                    *error = QStringLiteral("%1：%2 的欄位「%3」沒有資料集").arg(t.name, where, r.name);
                    return false;
                }
                if (!declared.contains(ds, Qt::CaseInsensitive)) {
                    *error = QStringLiteral("%1：%2 引用的資料集 %3 不存在").arg(t.name, where, ds);
                    return false;
                }
                const DataSource* s = source_of(ds);
                // Columns are known just for bound sets. A field of a declared but unbound set
                // passes here and prints empty.
                if (s && !has_field(s, r.name)) {
                    *error = QStringLiteral("%1：%2 引用的欄位 %3.\"%4\" 不存在").arg(t.name, where, ds, r.name);
                    return false;
                }
            } else {
                if (variables.contains(r.name.toLower()) || special_of(r.name) != Special::None)
                    continue;
                // A name without a data set may still be a column of the band's set, as in
                // Renderer::variable.
                const DataSource* s = band_ds.isEmpty() ? nullptr : source_of(band_ds);
                if (s && has_field(s, r.name))
                    continue;
                if (!s && !band_ds.isEmpty())
                    continue;  // an unbound data set prints empty
                *error = QStringLiteral("%1：%2 引用的名稱「%3」不存在").arg(t.name, where, r.name);
                return false;
            }
        }
        return true;
    };
    for (const BandDef& b : t.bands) {
        const QString band_ds = default_dataset(t, b);
        if (b.group && !check(QStringLiteral("區段 group"), band_ds, b.group->references()))
            return false;
        for (const MemoDef& m : b.memos)
            if (!check(QStringLiteral("備注 %1").arg(memo_label(m)), band_ds, memo_references(m)))
                return false;
    }
    return true;
}

// Returns the page count, or -1 with *error set. The counting pass goes through all the data once
// more, so it is run just when a memo shows the total.
int render_report(const RenderInput& input, QPagedPaintDevice* device, QString* error)
{
    int total = 0;
    if (uses_total_pages(input.t)) {
        Renderer count(input, device, false, 0);
        total = count.run(error);
        if (total < 0)
            return -1;
    }
    // A fresh Renderer, so that page number, printed rows and cached sums start from zero again.
    Renderer draw(input, device, true, total);
    return draw.run(error);
}

}  // namespace report

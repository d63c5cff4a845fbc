/*
 * Turns the XML bytes of a report template into a Template in one forward pass, or into a single
 * error message. parse_template runs a Reader once; its read() checks the root element and
 * version, then read_root hands each child element to a function that copies attributes into the
 * Template, bands reading their memos in turn. They share the stream and the first error, and a
 * recorded error stops the loops. Attributes must be read before the stream moves on. Memos copy
 * the template font as it stands, so a font element counts for the bands after it.
 */
#include "reporttemplate.h"

#include <QHash>
#include <QXmlStreamReader>

namespace report {

namespace {

const QString root_element = QStringLiteral("kestrova-report");

// Chinese, and whatever the template's face lacks, from Noto CJK. Text is
// drawn unshaped: shaping swaps in glyphs of the CJK face (its localized
// digits) that the PDF writer cannot map back to characters, so a waybill
// number in the PDF could not be searched or copied. Neither script needs
// shaping to print right.
QFont report_font(const QString& family)
{
    QFont font;
    QStringList families;
    if (!family.trimmed().isEmpty())
        families << family.trimmed();
    families << QStringLiteral("Noto Sans CJK TC");
    // A template that names the fallback face itself would otherwise list it twice.
    families.removeDuplicates();
    font.setFamilies(families);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Good for one read(): that call uses up the stream, and the recorded error is never cleared.
class Reader {
public:
    Reader(const QByteArray& data, const QString& name) : xml_(data), name_(name) {}

    std::optional<Template> read(QString* error)
    {
        Template t;
        t.name = name_;
        // Set before any element is read, because the font element and the memos fall back on this
        // point size when they give none.
        t.font = report_font(QString());
        t.font.setPointSizeF(9);
        if (!xml_.readNextStartElement()) {
            fail(QStringLiteral("不是報表模板（沒有內容）"));
        } else if (xml_.name() != root_element) {
            fail(QStringLiteral("不是報表模板"));
        } else if (xml_.attributes().value(QStringLiteral("version")) != QStringLiteral("1")) {
            fail(QStringLiteral("報表模板的版本不是 1"));
        } else {
            read_root(t);
        }
        // A malformed document stops the loops without calling fail(), so its error is turned into
        // a message here, unless an earlier one is already recorded.
        if (error_.isEmpty() && xml_.hasError())
            fail(QStringLiteral("XML 錯誤：%1").arg(xml_.errorString()));
        if (!error_.isEmpty()) {
            if (error)
                *error = error_;
            return std::nullopt;
        }
        return t;
    }

private:
    // Keeps the first error and drops later ones, so callers may carry on with fallback values
    // after a failure without hiding its cause. The line is where the stream stands at the call,
    // so fail() has to come before the stream moves on.
    void fail(const QString& what)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1：第 %2 行：%3").arg(name_).arg(xml_.lineNumber()).arg(what);
    }
    bool ok() const { return error_.isEmpty() && !xml_.hasError(); }

    QString attr(const char* key) const { return xml_.attributes().value(QLatin1String(key)).toString(); }
    bool has(const char* key) const { return xml_.attributes().hasAttribute(QLatin1String(key)); }

    // A missing attribute gives the fallback silently; one that is present but empty, not an
    // integer or below `min` fails. The fallback itself is not held against `min`. Without a
    // `min`, negative values pass, which the memo positions x and y use.
    int int_attr(const char* key, int fallback, int min = INT_MIN)
    {
        if (!has(key))
            return fallback;
        bool number = false;
        const int v = attr(key).trimmed().toInt(&number);
        if (!number || v < min) {
            fail(QStringLiteral("屬性 %1 的值「%2」不是有效的整數").arg(QLatin1String(key), attr(key)));
            return fallback;
        }
        return v;
    }
    // Zero and negative values fail, since the result goes to setPointSizeF, which needs a size
    // above zero. The decimal sign is a point whatever the locale.
    double real_attr(const char* key, double fallback)
    {
        if (!has(key))
            return fallback;
        bool number = false;
        const double v = attr(key).trimmed().toDouble(&number);
        if (!number || v <= 0) {
            fail(QStringLiteral("屬性 %1 的值「%2」不是有效的數字").arg(QLatin1String(key), attr(key)));
            return fallback;
        }
        return v;
    }
    // Accepts true and false in either case; "1", "yes" or an empty value is an error and not a
    // silent false.
    bool bool_attr(const char* key, bool fallback)
    {
        if (!has(key))
            return fallback;
        const QString v = attr(key).trimmed().toLower();
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("屬性 %1 的值「%2」不是 true 或 false").arg(QLatin1String(key), attr(key)));
        return fallback;
    }
    // nullopt has two meanings: the attribute is missing, with no error recorded, or its
    // expression does not parse, with the error recorded. Callers that require the attribute add
    // their own message for the first.
    std::optional<MemoText> text_attr(const char* key)
    {
        if (!has(key))
            return std::nullopt;
        QString why;
        auto text = MemoText::parse(attr(key), &why);
        if (!text)
            fail(QStringLiteral("屬性 %1：%2").arg(QLatin1String(key), why));
        return text;
    }

    // Each read_ function must leave the stream at the end tag of its element, or
    // readNextStartElement would step into children and not on to the next sibling. A function
    // that returns early has failed first, which ends this loop.
    void read_root(Template& t)
    {
        while (ok() && xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("page"))
                read_page(t);
            else if (name == QLatin1String("font"))
                read_font(t);
            else if (name == QLatin1String("dataset"))
                read_dataset(t);
            else if (name == QLatin1String("band"))
                read_band(t);
            else
                fail(QStringLiteral("不認識的元素 <%1>").arg(name.toString()));
        }
        // check_groups writes error_ directly, so running it after a failure could replace the
        // first error.
        if (ok())
            check_groups(t);
    }

    void read_page(Template& t)
    {
        const QString paper = attr("paper").trimmed();
        Paper p;
        // Every code in this table needs a case in paper_code_size, because the size is
        // dereferenced below without a check.
        static const QHash<QString, int> names = {{QStringLiteral("a4"), 9},   {QStringLiteral("a5"), 11},
                                                  {QStringLiteral("a3"), 8},   {QStringLiteral("b5"), 13},
                                                  {QStringLiteral("letter"), 1}};
        if (paper.isEmpty() || names.contains(paper.toLower())) {
            p.size_code = paper.isEmpty() ? Paper::a4 : names.value(paper.toLower());
        } else if (paper.compare(QLatin1String("half"), Qt::CaseInsensitive) == 0) {
            p = Paper::half_sheet();
        } else {
            bool number = false;
            p.size_code = paper.toInt(&number);
            // A bare number is taken as a paper code if its size is known or it is the custom
            // code: "13" gives 1820 by 2570, while "12" is refused.
            if (!number || (p.size_code != Paper::custom && !paper_code_size(p.size_code))) {
                fail(QStringLiteral("不認識的紙張「%1」").arg(paper));
                return;
            }
        }
        if (p.size_code != Paper::custom) {
            const QSize size = *paper_code_size(p.size_code);
            p.width = size.width();
            // The name "half" is kept out of this branch so that the width and height attributes,
            // or their defaults, do not replace the size half_sheet() gave.
            p.height = size.height();
        } else if (paper.compare(QLatin1String("half"), Qt::CaseInsensitive) != 0) {
            p.width = int_attr("width", 2100, 1);
            p.height = int_attr("height", 2970, 1);
        }
        const QString orientation = attr("orientation").trimmed().toLower();
        // Landscape sets a flag and nothing more; width and height stay as they were read,
        // unswapped.
        if (orientation == QLatin1String("landscape"))
            p.landscape = true;
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(QStringLiteral("不認識的方向「%1」").arg(orientation));
        t.paper = p;
        t.margin_left = int_attr("left", 100, 0);
        t.margin_top = int_attr("top", 100, 0);
        t.margin_right = int_attr("right", 100, 0);
        t.margin_bottom = int_attr("bottom", 100, 0);
        xml_.skipCurrentElement();
    }

    void read_font(Template& t)
    {
        // Copies the family list alone, so the size and style already in the template font
        // survive. With no size attribute the current size is set again.
        if (has("family"))
            t.font.setFamilies(report_font(attr("family")).families());
        t.font.setPointSizeF(real_attr("size", t.font.pointSizeF()));
        xml_.skipCurrentElement();
    }

    void read_dataset(Template& t)
    {
        const QString name = attr("name").trimmed();
        if (name.isEmpty())
            fail(QStringLiteral("<dataset> 沒有 name"));
        else if (!t.datasets.contains(name, Qt::CaseInsensitive))
            t.datasets.append(name);
        xml_.skipCurrentElement();
    }

    void read_band(Template& t)
    {
        static const QHash<QString, BandDef::Type> types = {
            {QStringLiteral("title"), BandDef::Type::Title},
            {QStringLiteral("page-header"), BandDef::Type::PageHeader},
            {QStringLiteral("page-footer"), BandDef::Type::PageFooter},
            {QStringLiteral("group-header"), BandDef::Type::GroupHeader},
            {QStringLiteral("data"), BandDef::Type::Data},
            {QStringLiteral("group-footer"), BandDef::Type::GroupFooter},
            {QStringLiteral("summary"), BandDef::Type::Summary},
        };
        BandDef band;
        // Compared exactly, unlike paper or align: "Data" is not a known type.
        const QString type = attr("type").trimmed();
        if (!types.contains(type)) {
            fail(QStringLiteral("不認識的區段類型「%1」").arg(type));
            return;
        }
        band.type = types.value(type);
        band.height = int_attr("height", 0, 0);
        band.stretch = bool_attr("stretch", false);
        band.new_page = bool_attr("new-page", false);
        band.dataset = attr("dataset").trimmed();
        const bool needs_dataset = band.type == BandDef::Type::Data || band.type == BandDef::Type::GroupHeader
            || band.type == BandDef::Type::GroupFooter;
        if (needs_dataset && band.dataset.isEmpty())
            fail(QStringLiteral("區段 %1 沒有 dataset").arg(type));
        // A band that needs a data set also declares it, so a separate dataset element is optional
        // for it. On other band types the attribute is stored but adds nothing to the list.
        if (needs_dataset && !band.dataset.isEmpty() && !t.datasets.contains(band.dataset, Qt::CaseInsensitive))
            t.datasets.append(band.dataset);
        if (band.type == BandDef::Type::GroupHeader) {
            band.group = text_attr("group");
            // A group that does not parse has already failed in text_attr, so this message is for
            // a missing one.
            if (ok() && !band.group)
                fail(QStringLiteral("group-header 沒有 group"));
        }
        // The band's own attributes are all read by now; from here the stream's attributes belong
        // to the child elements.
        while (ok() && xml_.readNextStartElement()) {
            const auto name = xml_.name();
            MemoDef memo;
            if (name == QLatin1String("memo"))
                memo.kind = MemoDef::Kind::Text;
            else if (name == QLatin1String("barcode"))
                memo.kind = MemoDef::Kind::Barcode;
            else if (name == QLatin1String("chart"))
                memo.kind = MemoDef::Kind::Chart;
            else {
                fail(QStringLiteral("區段裡不認識的元素 <%1>").arg(name.toString()));
                break;
            }
            // The kind has to be set before this call, which reads the barcode and chart
            // attributes by it.
            read_memo(t, memo);
            band.memos.push_back(std::move(memo));
        }
        t.bands.push_back(std::move(band));
    }

    // Reads the attributes first and the element's text last, because reading the text moves the
    // stream to the end tag, where the attributes are gone.
    void read_memo(const Template& t, MemoDef& m)
    {
        m.name = attr("name").trimmed();
        m.geometry = QRect(int_attr("x", 0), int_attr("y", 0), int_attr("w", 0, 0), int_attr("h", 0, 0));
        m.visible = bool_attr("visible", true);
        // A copy, so the memo's own family, size and style leave the template font alone.
        m.font = t.font;
        if (has("family"))
            m.font.setFamilies(report_font(attr("family")).families());
        m.font.setPointSizeF(real_attr("size", t.font.pointSizeF()));
        m.font.setBold(bool_attr("bold", false));
        m.font.setItalic(bool_attr("italic", false));
        m.font.setUnderline(bool_attr("underline", false));
        const QString align = attr("align").trimmed().toLower();
        if (align.isEmpty() || align == QLatin1String("left"))
            m.halign = Qt::AlignLeft;
        else if (align == QLatin1String("center"))
            m.halign = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            m.halign = Qt::AlignRight;
        else
            fail(QStringLiteral("不認識的對齊「%1」").arg(align));
        const QString valign = attr("valign").trimmed().toLower();
        if (valign.isEmpty() || valign == QLatin1String("center"))
            m.valign = Qt::AlignVCenter;
        else if (valign == QLatin1String("top"))
            m.valign = Qt::AlignTop;
        else if (valign == QLatin1String("bottom"))
            m.valign = Qt::AlignBottom;
        else
            fail(QStringLiteral("不認識的垂直對齊「%1」").arg(valign));
        const QString frame = attr("frame").trimmed().toLower();
        if (frame == QLatin1String("all")) {
            m.frame = MemoDef::Left | MemoDef::Top | MemoDef::Right | MemoDef::Bottom;
        } else if (!frame.isEmpty() && frame != QLatin1String("none")) {
            // Edges add up as bits: "left, top" gives 1 | 2 = 3. Empty parts are skipped, so a
            // trailing comma does no harm, but "all" and "none" count only when they stand alone.
            for (const QString& edge : frame.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString e = edge.trimmed();
                if (e == QLatin1String("left"))
                    m.frame |= MemoDef::Left;
                else if (e == QLatin1String("top"))
                    m.frame |= MemoDef::Top;
                else if (e == QLatin1String("right"))
                    m.frame |= MemoDef::Right;
                else if (e == QLatin1String("bottom"))
                    m.frame |= MemoDef::Bottom;
                else
                    fail(QStringLiteral("不認識的框線「%1」").arg(e));
            }
        }
        m.frame_width = int_attr("frame-width", 2, 0);
        m.wrap = bool_attr("wrap", false);
        m.stretch = bool_attr("stretch", false);
        // Taken untrimmed, so blanks in a format are kept.
        m.format = attr("format");

        if (m.kind == MemoDef::Kind::Barcode) {
            const QString sym = attr("symbology").trimmed().toLower();
            if (sym.isEmpty() || sym == QLatin1String("code128"))
                m.symbology = Symbology::Code128;
            else if (sym == QLatin1String("code39"))
                m.symbology = Symbology::Code39;
            else
                fail(QStringLiteral("不認識的條碼「%1」").arg(sym));
            m.show_text = bool_attr("show-text", true);
        }
        if (m.kind == MemoDef::Kind::Chart) {
            const QString kind = attr("kind").trimmed().toLower();
            if (kind == QLatin1String("line"))
                m.line_chart = true;
            else if (!kind.isEmpty() && kind != QLatin1String("bar"))
                fail(QStringLiteral("不認識的圖表「%1」").arg(kind));
            // Unlike a band's, this name is not added to the template's data sets; a chart over a
            // set that no band declares needs a dataset element to have it listed.
            m.chart_dataset = attr("dataset").trimmed();
            if (m.chart_dataset.isEmpty())
                fail(QStringLiteral("<chart> 沒有 dataset"));
            m.chart_label = text_attr("label");
            m.chart_value = text_attr("value");
            if (ok() && (!m.chart_label || !m.chart_value))
                fail(QStringLiteral("<chart> 要有 label 和 value"));
        }
        if (!ok())
            return;
        // A child element inside the text raises an XML error, which read() turns into the
        // message. Blanks and line breaks around the text are kept.
        m.source = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            return;
        QString why;
        // Parsed for every kind of memo, barcodes and charts included, so a bad expression fails
        // even in a chart's text.
        auto text = MemoText::parse(m.source, &why);
        if (!text) {
            fail(QStringLiteral("備注 %1：%2").arg(m.name.isEmpty() ? QStringLiteral("(未命名)") : m.name, why));
            return;
        }
        m.text = std::move(*text);
    }

    // Group footers need a group header of the same data set before them.
    void check_groups(const Template& t)
    {
        // Headers opened and not yet closed, by lower-case data set. Header, header, footer,
        // footer counts 1, 2, 1, 0 and passes; header, footer, footer finds 0 at the last and
        // fails. A header left without a footer is accepted.
        QHash<QString, int> open;
        for (const BandDef& b : t.bands) {
            const QString ds = b.dataset.toLower();
            if (b.type == BandDef::Type::GroupHeader)
                ++open[ds];
            else if (b.type == BandDef::Type::GroupFooter && open.value(ds) <= 0) {
                // Set without fail(): the stream is past all the bands here, so its line number
                // would not point at the footer.
                error_ = QStringLiteral("%1：group-footer（%2）之前沒有同一資料集的 group-header").arg(name_, b.dataset);
                return;
            } else if (b.type == BandDef::Type::GroupFooter)
                --open[ds];
        }
    }

    QXmlStreamReader xml_;
    QString name_;
    // Empty means no failure so far; ok() and read() go by that.
    QString error_;
};

}  // namespace

// The first match in band order wins, so a later memo of the same name cannot be reached. An empty
// name is turned away first, as it would match any unnamed memo. The pointer goes into the band's
// vector and holds until that vector or `bands` is changed.
MemoDef* Template::find_memo(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (BandDef& b : bands)
        for (MemoDef& m : b.memos)
            if (m.name.compare(name, Qt::CaseInsensitive) == 0)
                return &m;
    return nullptr;
}

const MemoDef* Template::find_memo(const QString& name) const
{
    // The shared search changes nothing, so casting const away does not lead to a write to a const
    // template.
    return const_cast<Template*>(this)->find_memo(name);
}

// Sizes are tenths of a millimetre: Letter is 8.5 by 11 inches, and 8.5 * 25.4 = 215.9 mm gives
// 2159. read_page also uses nullopt to refuse a code.
std::optional<QSize> paper_code_size(int code)
{
    switch (code) {
    case 1:
        return QSize(2159, 2794);  // Letter
    case 8:
        return QSize(2970, 4200);  // A3
    case 9:
        return QSize(2100, 2970);  // A4
    case 11:
        return QSize(1480, 2100);  // A5
    case 13:
        return QSize(1820, 2570);  // B5 (JIS)
    default:
        return std::nullopt;
    }
}

// `error` may be null, and it is left untouched on success.
std::optional<Template> parse_template(const QByteArray& data, const QString& name, QString* error)
{
    return Reader(data, name).read(error);
}

}  // namespace report

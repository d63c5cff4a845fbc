#pragma once

// A report template in memory, as read from its file (docs/report-format.md).

#include "barcode.h"
#include "report.h"
#include "reportexpr.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace report {

struct MemoDef {
    enum class Kind { Text, Barcode, Chart };
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    Kind kind = Kind::Text;
    QString name;
    QRect geometry;  // 0.1 mm inside the band
    bool visible = true;

    QString source;  // the text as written, or as the program set it
    MemoText text;
    bool literal = false;  // set by the program: printed as it is

    QFont font;  // point size set; the device scales it
    int halign = Qt::AlignLeft;
    int valign = Qt::AlignVCenter;
    int frame = 0;  // Edge bits
    int frame_width = 2;
    bool wrap = false;
    bool stretch = false;
    QString format;

    Symbology symbology = Symbology::Code128;
    bool show_text = true;

    bool line_chart = false;
    QString chart_dataset;
    std::optional<MemoText> chart_label;
    std::optional<MemoText> chart_value;
};

struct BandDef {
    enum class Type { Title, PageHeader, PageFooter, GroupHeader, Data, GroupFooter, Summary };
    Type type = Type::Data;
    int height = 0;
    bool stretch = false;
    bool new_page = false;
    QString dataset;
    std::optional<MemoText> group;
    std::vector<MemoDef> memos;
};

struct Template {
    QString name;  // file name, for messages
    Paper paper;
    int margin_left = 100;
    int margin_top = 100;
    int margin_right = 100;
    int margin_bottom = 100;
    QFont font;
    QStringList datasets;
    std::vector<BandDef> bands;

    // nullptr when there is no memo of that name (without regard to case).
    MemoDef* find_memo(const QString& name);
    const MemoDef* find_memo(const QString& name) const;
};

// Reads a template. nullopt with `error` (naming `name` and, for a bad
// element, its line) when the bytes are not a template of ours.
std::optional<Template> parse_template(const QByteArray& data, const QString& name, QString* error);

// The paper code's size in 0.1 mm, portrait; nullopt for an unknown code.
std::optional<QSize> paper_code_size(int code);

}  // namespace report

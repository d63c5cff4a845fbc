#pragma once

// The report engine: a template of our format (docs/report-format.md) with
// record sets bound by data-set name and memos filled by name, laid out in
// pages and drawn on a PDF file, a printer or the print preview.
//
// Layout streams: each row is drawn as it is reached, so memory does not
// grow with the rows (a second, drawing-free pass runs first only when the
// template prints TOTALPAGES).

#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QPageLayout;
class QPagedPaintDevice;

namespace report {

// The rows of one data set, in the order they print (the record set's
// current sort and filter). The source must outlive the printing.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int row_count() const = 0;
    virtual QStringList field_names() const = 0;
    // `field` indexes field_names().
    virtual QVariant value(int row, int field) const = 0;
};

// The paper of the first page, as printer.ini and the templates give it.
struct Paper {
    static constexpr int custom = 256;  // width and height given
    static constexpr int a4 = 9;
    int size_code = a4;
    int width = 2100;   // 0.1 mm, portrait
    int height = 2970;  // 0.1 mm, portrait
    bool landscape = false;
    bool operator==(const Paper&) const = default;
    // The half sheet: custom 2159 x 1396, portrait.
    static Paper half_sheet() { return {custom, 2159, 1396, false}; }
};

struct Template;

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Reads a template. False, with error() naming the file, when it is
    // missing, not a report template of ours, or has a bad expression.
    bool load(const QString& path);
    // The same from bytes; `name` names it in messages.
    bool load_data(const QByteArray& data, const QString& name);
    bool is_loaded() const;
    QString error() const;
    QString name() const;  // the file name loaded

    // Binds a data set (name without regard to case); a null source unbinds.
    void bind(const QString& dataset, const DataSource* source);
    // The data sets the template declares or names in its expressions.
    QStringList dataset_names() const;

    // Memos by name, without regard to case. False when there is none.
    bool has_memo(const QString& name) const;
    QStringList memo_names() const;
    // The memo prints `text` as it is (no expressions).
    bool set_memo_text(const QString& name, const QString& text);
    QString memo_text(const QString& name) const;  // as the template or set_memo_text left it
    // Position and size inside its band, 0.1 mm.
    bool set_memo_geometry(const QString& name, const QRect& tenths);
    QRect memo_geometry(const QString& name) const;
    // The memo no longer prints.
    bool clear_memo(const QString& name);

    // A variable that expressions read by name.
    void set_variable(const QString& name, const QVariant& value);

    void set_paper(const Paper& paper);
    Paper paper() const;
    void set_copies(int copies);
    int copies() const;

    // Checks every expression against the bound data sets (a field the set
    // lacks, an unknown variable): false with error() naming the memo and
    // the field. Rendering runs it first.
    bool prepare();

    // Draws all pages on a device that is already set to this report's
    // paper (QPdfWriter, QPrinter). The number of pages, or -1 with error().
    int render(QPagedPaintDevice* device);
    // The page of this report's paper, without margins.
    QPageLayout page_layout() const;
    // Sets a device's page to this report's paper (no margins: the
    // template's own apply).
    void apply_paper(QPagedPaintDevice* device) const;
    // Writes a PDF file with the paper set. False with error().
    bool export_pdf(const QString& path);
    // Pages of the last render.
    int page_count() const;

private:
    std::unique_ptr<Template> t_;
    QList<QPair<QString, const DataSource*>> bound_;
    QHash<QString, QVariant> variables_;  // by lower-case name
    QString error_;
    int pages_ = 0;
    int copies_ = 1;
};

}  // namespace report

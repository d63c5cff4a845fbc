/*
 * Keeps one parsed template together with what the program adds to it (bound data sets, variables,
 * changed memos, paper) and turns them into pages. A successful load replaces the template and
 * clears bindings and variables, so these must be set after it. Rendering and PDF export both pass
 * through prepare(), which checks the template against the bindings before anything is drawn.
 * Failures leave their message in error_.
 */
#include "report.h"

#include "appclock.h"
#include "reportrender.h"
#include "reporttemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace report {

Report::Report() = default;
// Defined here because Template is incomplete in the header and unique_ptr needs the full type to
// delete it.
Report::~Report() = default;

bool Report::load(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        t_.reset();
        error_ = QStringLiteral("%1文件不存在！！！").arg(name);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        t_.reset();
        error_ = QStringLiteral("%1 無法讀取：%2").arg(name, file.errorString());
        return false;
    }
    return load_data(file.readAll(), name);
}

bool Report::load_data(const QByteArray& data, const QString& name)
{
    QString why;
    auto parsed = parse_template(data, name, &why);
    if (!parsed) {
        // A failed load also drops the template loaded before, so the old form cannot print in
        // place of the new one.
        t_.reset();
        error_ = why;
        return false;
    }
    t_ = std::make_unique<Template>(std::move(*parsed));
    error_.clear();
    bound_.clear();
    variables_.clear();
    pages_ = 0;
    copies_ = 1;
    return true;
}

bool Report::is_loaded() const
{
    return t_ != nullptr;
}

QString Report::error() const
{
    return error_;
}

QString Report::name() const
{
    return t_ ? t_->name : QString();
}

// Only the pointer is kept. Binding a name again replaces its source in place, so a name never has
// two entries.
void Report::bind(const QString& dataset, const DataSource* source)
{
    for (int i = 0; i < bound_.size(); ++i) {
        if (bound_[i].first.compare(dataset, Qt::CaseInsensitive) == 0) {
            if (source)
                bound_[i].second = source;
            else
                bound_.removeAt(i);
            return;
        }
    }
    if (source)
        bound_.append({dataset, source});
}

// Starts with the declared sets, then adds those that charts, memos and group expressions name, in
// band order. The first spelling of a name is the one kept.
QStringList Report::dataset_names() const
{
    if (!t_)
        return {};
    QStringList names = t_->datasets;
    const auto note = [&names](const QString& ds) {
        if (!ds.isEmpty() && !names.contains(ds, Qt::CaseInsensitive))
            names.append(ds);
    };
    for (const BandDef& b : t_->bands) {
        note(b.dataset);
        for (const MemoDef& m : b.memos) {
            note(m.chart_dataset);
            for (const Reference& r : memo_references(m))
                if (r.kind == Reference::Kind::Field)
                    note(r.dataset);
        }
        if (b.group)
            for (const Reference& r : b.group->references())
                if (r.kind == Reference::Kind::Field)
                    note(r.dataset);
    }
    return names;
}

bool Report::has_memo(const QString& name) const
{
    return t_ && t_->find_memo(name);
}

QStringList Report::memo_names() const
{
    QStringList names;
    if (t_)
        for (const BandDef& b : t_->bands)
            for (const MemoDef& m : b.memos)
                if (!m.name.isEmpty())
                    names.append(m.name);
    return names;
}

bool Report::set_memo_text(const QString& name, const QString& text)
{
    MemoDef* m = t_ ? t_->find_memo(name) : nullptr;
    if (!m)
        return false;
    // The source is what memo_text() gives back; the literal text is what prints, so a "[" in it
    // opens no expression.
    m->source = text;
    m->text = MemoText::literal(text);
    m->literal = true;
    return true;
}

QString Report::memo_text(const QString& name) const
{
    const MemoDef* m = t_ ? t_->find_memo(name) : nullptr;
    return m ? m->source : QString();
}

bool Report::set_memo_geometry(const QString& name, const QRect& tenths)
{
    MemoDef* m = t_ ? t_->find_memo(name) : nullptr;
    if (!m)
        return false;
    m->geometry = tenths.normalized();
    return true;
}

QRect Report::memo_geometry(const QString& name) const
{
    const MemoDef* m = t_ ? t_->find_memo(name) : nullptr;
    return m ? m->geometry : QRect();
}

bool Report::clear_memo(const QString& name)
{
    MemoDef* m = t_ ? t_->find_memo(name) : nullptr;
    if (!m)
        return false;
    // Only hides the memo: it is still found by name and keeps its text and geometry.
    m->visible = false;
    return true;
}

void Report::set_variable(const QString& name, const QVariant& value)
{
    // Keys are stored in lower case, so a lookup has to lower the name as well.
    variables_.insert(name.toLower(), value);
}

void Report::set_paper(const Paper& paper)
{
    if (t_ && paper.width > 0 && paper.height > 0)
        t_->paper = paper;
}

Paper Report::paper() const
{
    return t_ ? t_->paper : Paper{};
}

void Report::set_copies(int copies)
{
    copies_ = qMax(1, copies);
}

int Report::copies() const
{
    return copies_;
}

bool Report::prepare()
{
    if (!t_) {
        // A load that failed has already said why; that message is kept.
        if (error_.isEmpty())
            error_ = QStringLiteral("沒有載入報表模板");
        return false;
    }
    QString why;
    if (!check_template(*t_, bound_, variables_, &why)) {
        error_ = why;
        return false;
    }
    return true;
}

QPageLayout Report::page_layout() const
{
    // Paper counts tenths of a millimetre, so 2100 becomes 210.0. Width and height stay as in
    // portrait; the orientation does the turning. ExactMatch keeps a size near a standard one from
    // being swapped for it.
    const Paper p = paper();
    const QPageSize size(QSizeF(p.width / 10.0, p.height / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void Report::apply_paper(QPagedPaintDevice* device) const
{
    if (device)
        device->setPageLayout(page_layout());
}

int Report::render(QPagedPaintDevice* device)
{
    // Reset first, so that page_count() is 0 after a failed render.
    pages_ = 0;
    if (!prepare())
        return -1;
    // The clock is read once for the whole render.
    RenderInput input{*t_, bound_, variables_, app_now()};
    const int pages = render_report(input, device, &error_);
    if (pages < 0)
        return -1;
    pages_ = pages;
    return pages;
}

bool Report::export_pdf(const QString& path)
{
    // Checked before the writer exists, so a bad expression leaves a file already at this path
    // untouched. render() checks again.
    if (!prepare())
        return false;
    {
        // The writer lives in its own block so that it is finished before the file is looked for.
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setTitle(QFileInfo(name()).completeBaseName());
        apply_paper(&writer);
        if (render(&writer) < 0) {
            QFile::remove(path);
            return false;
        }
    }
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("無法寫入 %1").arg(path);
        return false;
    }
    return true;
}

int Report::page_count() const
{
    return pages_;
}

}  // namespace report

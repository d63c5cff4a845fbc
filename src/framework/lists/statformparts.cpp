/*
 * Builds the named controls of query windows (period fields, pages for a period or for numbers,
 * result tabs with grid, status bar and search bar) and runs what they share. result_tab() puts
 * one page together, and ResultPages keeps the tabs in a list whose index is also the page's index
 * in the tab widget, which shown() relies on. GridFooter draws texts, counts and sums under a
 * grid's columns: its cells say what to show, recompute() works the strings out when cells or rows
 * change, and paintEvent() only places them.
 */
#include "statformparts.h"

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "decimal.h"
#include "edit_new.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace statform {

namespace {

bool is_enter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Turns Enter in the control it watches into a Tab sent to that control.
class EnterAsTab : public QObject {
public:
    explicit EnterAsTab(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!is_enter(event))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab goes to control_ and not to the object the Enter came from, which may be the
        // line edit inside a combo box.
        QCoreApplication::sendEvent(control_, &tab);
        return true;
    }

private:
    QWidget* control_;
};

}  // namespace

tdateTimePicker_new* date_picker(QWidget* parent, const char* name)
{
    return make_control<tdateTimePicker_new>(parent, name);
}

tdateTimePicker_new* time_picker(QWidget* parent, const char* name)
{
    auto* picker = make_control<tdateTimePicker_new>(parent, name);
    picker->setCalendarPopup(false);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

QDateTime period_value(const QDateTimeEdit* date, const QDateTimeEdit* time)
{
    return QDateTime(date->date(), time->time());
}

void set_period_value(QDateTimeEdit* date, QDateTimeEdit* time, const QDate& day, const QTime& at)
{
    date->setDate(day);
    time->setTime(at);
}

void enter_moves_on(QWidget* control)
{
    auto* filter = new EnterAsTab(control);
    control->installEventFilter(filter);
    // lineEdit() is null while the box is not editable, so make the box editable before this call,
    // or its inner edit gets no filter.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

QStatusBar* status_bar(QWidget* parent, const QString& name, int count, int width)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(name);
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(QStringLiteral("0"), bar);
        // The name is what panel() looks up: label 0 of StatusBar1 is StatusBar1_panel0. Renaming
        // the bar afterwards breaks the lookup.
        label->setObjectName(QStringLiteral("%1_panel%2").arg(name).arg(i));
        label->setFixedWidth(width);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(label);
    }
    return bar;
}

QLabel* panel(const QStatusBar* bar, int index)
{
    if (!bar)
        return nullptr;
    return bar->findChild<QLabel*>(QStringLiteral("%1_panel%2").arg(bar->objectName()).arg(index),
                                   Qt::FindDirectChildrenOnly);
}

QString ask_excel_file(QWidget* owner)
{
    const QString folder = app_path(QStringLiteral("excel"));
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // The export writes .xlsx (export_grid_xls), so that is what is offered.
    const QString file = seam::save_file_name(owner, QStringLiteral("EXCEL"), folder, QStringLiteral("excel (*.xlsx)"));
    return file.trimmed().isEmpty() ? QString() : file;
}

bool ask_tab_excel_file(QWidget* owner, const RecordSet* query, QString& file)
{
    if (!query->is_active() || query->is_empty())
        return false;
    const QString chosen = ask_excel_file(owner);
    if (chosen.isEmpty())
        return false;
    // `file` is written only here, so a closed or empty list or a cancelled dialog leaves the
    // caller's value alone.
    file = chosen;
    return true;
}

QFrame* period_panel(QWidget* parent, const char* name, const QString& button_caption, PeriodFields& p)
{
    auto* panel = make_control<QFrame>(parent, name);
    p.Label1 = make_control<QLabel>(panel, "Label1", QStringLiteral("時間"));
    p.DateTime1 = date_picker(panel, "DateTime1");
    p.Time1 = time_picker(panel, "Time1");
    p.Label2 = make_control<QLabel>(panel, "Label2", QStringLiteral("至"));
    p.DateTime2 = date_picker(panel, "DateTime2");
    p.time2 = time_picker(panel, "time2");
    p.Label3 = make_control<QLabel>(panel, "Label3", QStringLiteral("站點"));
    p.Edit_station = make_control<TEdit_new>(panel, "Edit_station");
    p.BitBtn_stano = make_button<TBitBtn>(panel, "BitBtn_stano", QStringLiteral("..."));
    p.BitBtn_stano->setFocusPolicy(Qt::NoFocus);
    p.BitBtn1 = make_button<TBitBtn>(panel, "BitBtn1", button_caption);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    // Children come in the order they were created, which therefore is their order on the row; a
    // control created after this loop is not laid out.
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* field : {static_cast<QWidget*>(p.DateTime1), static_cast<QWidget*>(p.Time1),
                           static_cast<QWidget*>(p.DateTime2), static_cast<QWidget*>(p.time2),
                           static_cast<QWidget*>(p.Edit_station)})
        enter_moves_on(field);
    return panel;
}

QGridLayout* waybill_pages(QFrame* panel, WaybillFields& w)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    w.PageControl1 = make_control<QTabWidget>(panel, "PageControl1");
    row->addWidget(w.PageControl1, 1);
    w.TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    auto* period = new QGridLayout(w.TabSheet1);
    w.Label1 = make_control<QLabel>(w.TabSheet1, "Label1", QStringLiteral("起始時間"));
    w.DateTime_11 = date_picker(w.TabSheet1, "DateTime_11");
    w.time_11 = time_picker(w.TabSheet1, "time_11");
    w.Label2 = make_control<QLabel>(w.TabSheet1, "Label2", QStringLiteral("終止時間"));
    w.DateTime_22 = date_picker(w.TabSheet1, "DateTime_22");
    w.time_22 = time_picker(w.TabSheet1, "time_22");
    period->addWidget(w.Label1, 0, 0);
    period->addWidget(w.DateTime_11, 0, 1);
    period->addWidget(w.time_11, 0, 2);
    period->addWidget(w.Label2, 1, 0);
    period->addWidget(w.DateTime_22, 1, 1);
    period->addWidget(w.time_22, 1, 2);
    w.PageControl1->addTab(w.TabSheet1, QStringLiteral("按運單時間查詢"));
    // The caller gets the grid to add its own fields, from row 2 on.
    return period;
}

// Needs waybill_pages() first on the same panel and fields: it uses PageControl1, and the cast
// below holds only because that call gave the panel a QHBoxLayout.
void finish_waybill_pages(QFrame* panel, WaybillFields& w)
{
    w.TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    auto* numbers = new QVBoxLayout(w.TabSheet2);
    w.Memo = make_control<QPlainTextEdit>(w.TabSheet2, "Memo");
    numbers->addWidget(w.Memo);
    w.PageControl1->addTab(w.TabSheet2, QStringLiteral("按運單號碼查詢"));
    w.BitBtn3 = make_button<TBitBtn>(panel, "BitBtn3", QStringLiteral("查詢"));
    static_cast<QHBoxLayout*>(panel->layout())->addWidget(w.BitBtn3, 0, Qt::AlignBottom);
}

ResultTab result_tab(QObject* owner, QTabWidget* pages, const QString& caption, const ResultTabNames& names,
                     int panels)
{
    ResultTab t;
    t.page = new QWidget;
    t.page->setObjectName(names.page);
    auto* layout = tight_column(t.page);
    // The record set belongs to `owner`, not to the page, while the grid, status bar and search
    // bar belong to the page.
    t.query = new RecordSet(owner);
    t.query->setObjectName(names.query);
    t.grid = new DataGrid(t.page);
    t.grid->setObjectName(names.grid);
    // Set before the caller gets the tab: a GridFooter connects to the record set it finds when it
    // is built.
    t.grid->set_record_set(t.query);
    layout->addWidget(t.grid, 1);
    t.status = status_bar(t.page, names.status, panels, 70);
    layout->addWidget(t.status);
    t.search = new SearchGroup(t.page, names.group, names.radios, names.combo, names.button);
    layout->addWidget(t.search);
    pages->addTab(t.page, caption);
    return t;
}

QStringList tab_radio_names(int tab)
{
    QStringList names = SearchGroup::numbered(QStringLiteral("Radio_%1").arg(tab), 1, 7);
    // On tab 1 the seventh name is spelt with a small r; object names are compared with case, so
    // lookups must use this spelling.
    if (tab == 1)
        names.last() = QStringLiteral("radio_17");
    return names;
}

// --- ResultPages -------------------------------------------------------------

ResultPages::ResultPages(QWidget* window, QTabWidget* pages) : window_(window), pages_(pages) {}

// Call in page order with no other page ahead: the n-th call here has to make the n-th page of the
// tab widget, or shown() names the wrong tab. The returned reference points into tabs_, so copy
// the tab if further ones are added.
const ResultTab& ResultPages::add(const QString& caption, int page, int n, const QString& grid, int panels)
{
    const ResultTab tab = result_tab(window_, pages_, caption, numbered_tab_names(page, n, grid), panels);
    QObject::connect(tab.grid, &DataGrid::title_clicked, window_,
                     [grid = tab.grid](int column) { toggle_column_sort(grid, column); });
    tabs_.append(tab);
    return tabs_.last();
}

int ResultPages::shown() const
{
    const int tab = pages_->currentIndex();
    // With two result tabs and a third page of another kind, index 2 gives -1; so does a tab
    // widget without pages, whose current index is -1.
    return tab < tabs_.size() ? tab : -1;
}

void ResultPages::tab_search(int tab, const QStringList& fields, bool sort) const
{
    const ResultTab& t = tabs_.at(tab);
    grid_search::tab_search(t.search->combo, t.grid, t.query, t.search->field(fields), sort);
}

bool ResultPages::focus_search(const QKeyEvent& key) const
{
    if (key.key() != Qt::Key_F3 || key.modifiers() != Qt::NoModifier)
        return false;
    const int tab = shown();
    return tab >= 0 && tabs_.at(tab).search->focus_box(window_);
}

// --- GridFooter --------------------------------------------------------------

GridFooter::GridFooter(DataGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setAutoFillBackground(true);
    QHeaderView* header = grid_->horizontalHeader();
    // Cells follow the columns, so a resize, a move or a sideways scroll of the grid repaints the
    // footer; the strings stay as they are.
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Connected once, to the record set the grid has now: give the grid its record set before
    // building the footer, or changes of the rows go unnoticed.
    if (RecordSet* rows = grid_->record_set()) {
        const auto again = [this] { recompute(); };
        connect(rows, &RecordSet::reset, this, again);
        connect(rows, &RecordSet::row_changed, this, again);
        connect(rows, &RecordSet::row_inserted, this, again);
        connect(rows, &RecordSet::row_removed, this, again);
    }
}

void GridFooter::set_text(const QString& field, const QString& text)
{
    set_cell({field, Kind::Text, text, -1});
}

void GridFooter::set_count(const QString& field)
{
    set_cell({field, Kind::Count, {}, -1});
}

void GridFooter::set_sum(const QString& field, int decimals)
{
    set_cell({field, Kind::Sum, {}, decimals});
}

void GridFooter::clear_cells()
{
    cells_.clear();
    recompute();
}

void GridFooter::set_cell(const Cell& cell)
{
    // One cell per field, whatever the case: a call for "Weight" after one for "weight" replaces
    // the cell in its place, so set_sum() after set_count() turns the count into a sum.
    for (Cell& c : cells_) {
        if (c.field.compare(cell.field, Qt::CaseInsensitive) == 0) {
            c = cell;
            recompute();
            return;
        }
    }
    cells_.append(cell);
    recompute();
}

QString GridFooter::text_of(const QString& field) const
{
    for (int i = 0; i < cells_.size(); ++i)
        if (cells_.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return shown_.value(i);
    return {};
}

QString GridFooter::compute(const Cell& cell) const
{
    if (cell.kind == Kind::Text)
        return cell.text;
    const RecordSet* rows = grid_->record_set();
    const bool open = rows && rows->is_active();
    if (cell.kind == Kind::Count)
        return QString::number(open ? rows->record_count() : 0);
    const int index = open ? rows->field_index(cell.field) : -1;
    int scale = cell.decimals;
    // Decimals below 0 stand for the field's own scale; an unknown field or a negative scale gives
    // 0.
    if (scale < 0)
        scale = index >= 0 ? qMax(0, rows->fields().at(index).scale) : 0;
    Decimal sum = Decimal::from_int(0);
    // With index -1 the loop does not start and the sum stays 0. Values that do not convert to a
    // Decimal are skipped and stop nothing.
    for (int row = 0; index >= 0 && row < rows->record_count(); ++row)
        if (const auto value = Decimal::from_variant(rows->value(row, index)))
            sum += *value;
    // Cut, not rounded, and only after adding: 0.126 twice makes 0.252, shown as 0.25 with two
    // decimals, where cutting each value first would give 0.24.
    return sum.truncated(scale).to_string(scale);
}

// Runs over every cell, and for a sum over every row, on each change of the record set. shown_ is
// rebuilt in the order of cells_, so one index serves both.
void GridFooter::recompute()
{
    shown_.clear();
    for (const Cell& cell : std::as_const(cells_))
        shown_.append(compute(cell));
    update();
}

QSize GridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 6};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QHeaderView* header = grid_->horizontalHeader();
    const int offset = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
    // Left edge of the first column in footer coordinates: grid and footer are both measured in
    // their window, so they need not start at the same x. A grid at 10 and a footer at 4, with a
    // frame of 1 and a row header of 20, give 6 + 1 + 20 = 27.
    const int x0 = grid_->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x()
                 + grid_->frameWidth() + offset;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < cells_.size(); ++i) {
        int column = -1;
        for (int c = 0; c < grid_->column_count(); ++c)
            if (grid_->column(c).field.compare(cells_.at(i).field, Qt::CaseInsensitive) == 0) {
                column = c;
                break;
            }
        // A cell without a visible column is not drawn, but text_of() still returns its text.
        if (column < 0 || header->isSectionHidden(column))
            continue;
        // The viewport position already takes the scrolling into account, and goes negative for a
        // column scrolled off to the left.
        const QRect cell(x0 + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        const bool number = cells_.at(i).kind != Kind::Text;
        painter.drawText(cell.adjusted(3, 0, -3, 0),
                         Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), shown_.value(i));
    }
}

// The digits are joined, not added: page 3 with n 2 gives TabSheet3, ADOQuery2, StatusBar2,
// GroupBox2, ComboBox21 and BitBtn21.
ResultTabNames numbered_tab_names(int page, int n, const QString& grid)
{
    return ResultTabNames{QStringLiteral("TabSheet%1").arg(page), grid, QStringLiteral("ADOQuery%1").arg(n),
                          QStringLiteral("StatusBar%1").arg(n), QStringLiteral("GroupBox%1").arg(n),
                          tab_radio_names(n), QStringLiteral("ComboBox%1").arg(n) + u'1',
                          QStringLiteral("BitBtn%1").arg(n) + u'1'};
}

}  // namespace statform

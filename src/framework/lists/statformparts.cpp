#include "statformparts.h"

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "decimal.h"
#include "edit_new.h"
#include "gridsearch.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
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
        QCoreApplication::sendEvent(control_, &tab);
        return true;
    }

private:
    QWidget* control_;
};

}  // namespace

tdateTimePicker_new* date_picker(QWidget* parent, const QString& name)
{
    auto* picker = new tdateTimePicker_new(parent);
    picker->setObjectName(name);
    return picker;
}

tdateTimePicker_new* time_picker(QWidget* parent, const QString& name)
{
    auto* picker = new tdateTimePicker_new(parent);
    picker->setObjectName(name);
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

PeriodPanel period_panel(QWidget* parent, const QString& name, const QString& button_caption)
{
    PeriodPanel p;
    p.panel = new QFrame(parent);
    p.panel->setObjectName(name);
    auto* row = new QHBoxLayout(p.panel);
    row->setContentsMargins(6, 4, 6, 4);
    const auto label = [&](const char* label_name, const QString& text) {
        auto* l = new QLabel(text, p.panel);
        l->setObjectName(QString::fromLatin1(label_name));
        row->addWidget(l);
        return l;
    };
    p.Label1 = label("Label1", QStringLiteral("時間"));
    p.DateTime1 = date_picker(p.panel, QStringLiteral("DateTime1"));
    p.Time1 = time_picker(p.panel, QStringLiteral("Time1"));
    row->addWidget(p.DateTime1);
    row->addWidget(p.Time1);
    p.Label2 = label("Label2", QStringLiteral("至"));
    p.DateTime2 = date_picker(p.panel, QStringLiteral("DateTime2"));
    p.time2 = time_picker(p.panel, QStringLiteral("time2"));
    row->addWidget(p.DateTime2);
    row->addWidget(p.time2);
    p.Label3 = label("Label3", QStringLiteral("站點"));
    p.Edit_station = new TEdit_new(p.panel);
    p.Edit_station->setObjectName(QStringLiteral("Edit_station"));
    row->addWidget(p.Edit_station);
    p.BitBtn_stano = new TBitBtn(QStringLiteral("..."), p.panel);
    p.BitBtn_stano->setObjectName(QStringLiteral("BitBtn_stano"));
    p.BitBtn_stano->setFocusPolicy(Qt::NoFocus);
    row->addWidget(p.BitBtn_stano);
    p.BitBtn1 = new TBitBtn(button_caption, p.panel);
    p.BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    row->addWidget(p.BitBtn1);
    row->addStretch(1);
    for (QWidget* field : {static_cast<QWidget*>(p.DateTime1), static_cast<QWidget*>(p.Time1),
                           static_cast<QWidget*>(p.DateTime2), static_cast<QWidget*>(p.time2),
                           static_cast<QWidget*>(p.Edit_station)})
        enter_moves_on(field);
    return p;
}

ResultTab result_tab(QObject* owner, QTabWidget* pages, const QString& caption, const ResultTabNames& names,
                     int panels)
{
    ResultTab t;
    t.page = new QWidget;
    t.page->setObjectName(names.page);
    auto* layout = new QVBoxLayout(t.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    t.query = new RecordSet(owner);
    t.query->setObjectName(names.query);
    t.grid = new DataGrid(t.page);
    t.grid->setObjectName(names.grid);
    t.grid->set_record_set(t.query);
    layout->addWidget(t.grid, 1);
    t.status = status_bar(t.page, names.status, panels, 70);
    layout->addWidget(t.status);
    t.search = new SearchGroup(names.group, names.radios, names.combo, names.button, t.page);
    layout->addWidget(t.search);
    pages->addTab(t.page, caption);
    return t;
}

QStringList tab_radio_names(int tab)
{
    QStringList names;
    for (int i = 1; i <= SearchGroup::radio_count; ++i)
        names << (tab == 1 && i == 7 ? QStringLiteral("radio_17") : QStringLiteral("Radio_%1%2").arg(tab).arg(i));
    return names;
}

// --- SearchGroup -------------------------------------------------------------

SearchGroup::SearchGroup(const QString& name, const QStringList& radio_names, const QString& combo_name,
                         const QString& button_name, QWidget* parent)
    : QGroupBox(QStringLiteral("查詢"), parent)
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    for (const QString& radio_name : radio_names) {
        auto* radio = new QRadioButton(radio_name, this);
        radio->setObjectName(radio_name);
        connect(radio, &QRadioButton::clicked, this, [this] { combo->setFocus(Qt::OtherFocusReason); });
        layout->addWidget(radio);
        radios.append(radio);
    }
    if (!radios.isEmpty())
        radios.first()->setChecked(true);
    combo = new QComboBox(this);
    combo->setObjectName(combo_name);
    combo->setEditable(true);
    // The searches keep the items themselves; Enter only searches.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(140);
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    layout->addWidget(combo, 1);
    button = new TBitBtn(QStringLiteral("查詢"), this);
    button->setObjectName(button_name);
    connect(button, &QPushButton::clicked, this, &SearchGroup::search_requested);
    layout->addWidget(button);
}

QString SearchGroup::field(const QStringList& fields) const
{
    return grid_search::search_field(radios, fields);
}

bool SearchGroup::focus_box(const QWidget* window) const
{
    if (!isVisibleTo(window) || !combo->isVisibleTo(window))
        return false;
    combo->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool SearchGroup::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == combo || watched == combo->lineEdit()) && is_enter(event)) {
        emit search_requested();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

// --- GridFooter --------------------------------------------------------------

GridFooter::GridFooter(DataGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setAutoFillBackground(true);
    QHeaderView* header = grid_->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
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
    if (scale < 0)
        scale = index >= 0 ? qMax(0, rows->fields().at(index).scale) : 0;
    Decimal sum = Decimal::from_int(0);
    for (int row = 0; index >= 0 && row < rows->record_count(); ++row)
        if (const auto value = Decimal::from_variant(rows->value(row, index)))
            sum += *value;
    return sum.truncated(scale).to_string(scale);
}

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
        if (column < 0 || header->isSectionHidden(column))
            continue;
        const QRect cell(x0 + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        const bool number = cells_.at(i).kind != Kind::Text;
        painter.drawText(cell.adjusted(3, 0, -3, 0),
                         Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), shown_.value(i));
    }
}

ResultTabNames numbered_tab_names(int page, int n, const QString& grid)
{
    return ResultTabNames{QStringLiteral("TabSheet%1").arg(page), grid, QStringLiteral("ADOQuery%1").arg(n),
                          QStringLiteral("StatusBar%1").arg(n), QStringLiteral("GroupBox%1").arg(n),
                          tab_radio_names(n), QStringLiteral("ComboBox%1").arg(n) + u'1',
                          QStringLiteral("BitBtn%1").arg(n) + u'1'};
}

}  // namespace statform

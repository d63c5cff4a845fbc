/*
 * Supplies the parts that list windows share: grid and query, count labels, search bar, and the
 * handlers behind sorting, searching and the two grid dialogs. The window calls the make_ methods
 * while it is being built, and the handlers then work on the controls these stored. make_list()
 * must run before a search or sort, and make_search_bar() before anything that reads the search
 * group.
 */
#include "listparts.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "excel_setformatdlg.h"
#include "field_dlg.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "searchgroup.h"
#include "seam.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

void run_excel_format_dialog(DataGrid* grid, const QString& caption, QWidget* owner)
{
    const RecordSet* rs = grid ? grid->record_set() : nullptr;
    // With no record set, a closed one or one without rows, the dialog does not appear at all.
    if (!rs || !rs->is_active() || rs->is_empty())
        return;
    auto* dialog = new Texcel_setformatdialog(grid, caption, owner);
    seam::run_dialog(dialog);
    // Deletion waits for the event loop, so events still pending for the dialog do not meet a
    // destroyed object.
    dialog->deleteLater();
}

void run_field_dialog(DataGrid* grid, const QString& caption, QWidget* owner)
{
    // Unlike the Excel dialog, this one needs only a grid; the record set may be closed or empty.
    if (!grid)
        return;
    auto* dialog = new Tfield_dialog(grid, caption, owner);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

bool HistorySearch::not_in_history(const QString& text, const QComboBox* combo)
{
    return grid_search::not_in_history(text, combo);
}

bool HistorySearch::find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field)
{
    return grid_search::history_search(combo, grid, field);
}

ListParts::ListParts(QWidget* window) : window_(window) {}

ListParts::~ListParts() = default;

QList<QRadioButton*> ListParts::radios() const
{
    return GroupBox1->radios;
}

QString ListParts::search_field() const
{
    // The group turns the chosen radio into a field with the help of search_fields, so that list
    // has to match the radios the bar was built with.
    return GroupBox1->field(search_fields);
}

void ListParts::make_list(QWidget* parent)
{
    ADOQuery = make_control<RecordSet>(window_, "ADOQuery");
    DBEh = make_control<DataGrid>(parent, "DBEh");
    DBEh->set_record_set(ADOQuery);
    // With window_ as context, the connection ends when the window is destroyed. The lambda also
    // holds this, so the ListParts object must live as long as the grid can signal.
    QObject::connect(DBEh, &DataGrid::title_clicked, window_, [this](int column) { DBEhTitleClick(column); });
}

void ListParts::make_count_labels(QWidget* toolbar, QHBoxLayout* row)
{
    // The gap in the caption leaves room for the number, which is a label of its own so that it
    // alone can be bold and red.
    Label106 = make_control<QLabel>(toolbar, "Label106", QStringLiteral("共          筆數據"));
    Label_count = make_control<QLabel>(toolbar, "Label_count", QStringLiteral("0"));
    QFont bold = Label_count->font();
    bold.setBold(true);
    Label_count->setFont(bold);
    paint_text_red(Label_count);
    for (QLabel* label : {Label106, Label_count}) {
        // Both labels start hidden; the window shows them when it has a count to give.
        label->hide();
        row->addWidget(label);
    }
}

QFrame* ListParts::make_search_bar(QWidget* parent, const char* name, int radios)
{
    auto* panel = make_control<QFrame>(parent, name);
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 2, 4, 2);
    GroupBox1 = new SearchGroup(panel, QStringLiteral("GroupBox1"),
                                SearchGroup::numbered(QStringLiteral("Radio_"), 1, radios));
    bar->addWidget(GroupBox1, 1);
    GroupBox1->hand_radios_to({&Radio_1, &Radio_2, &Radio_3, &Radio_4});
    // These are shortcuts to controls that belong to the group.
    ComboBox_search = GroupBox1->combo;
    BitBtn_search = GroupBox1->button;
    QObject::connect(GroupBox1, &SearchGroup::search_requested, window_, [this] { BitBtn_searchClick(); });
    return panel;
}

bool ListParts::f3_to_search_box(const QKeyEvent& key, bool bar_shown) const
{
    // Only a bare F3 counts, so Shift+F3 is left to others. bar_shown is tested before
    // ComboBox_search is touched, so a window without a search bar can pass false. A false result
    // tells the caller that the key was not used.
    if (key.key() != Qt::Key_F3 || key.modifiers() != Qt::NoModifier || !bar_shown || !ComboBox_search->isEnabled())
        return false;
    ComboBox_search->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void ListParts::BitBtn_searchClick()
{
    find_in_grid(ComboBox_search, DBEh, search_field());
}

void ListParts::DBEhTitleClick(int column)
{
    // Clicks on a title are ignored until the query is open, as there are no rows to sort.
    if (DBEh->record_set() && DBEh->record_set()->is_active())
        toggle_column_sort(DBEh, column);
}

void ListParts::BitBtn_excelClick()
{
    // The title is read at the click, so the caption follows a window title that has changed since
    // the window was built.
    run_excel_format_dialog(DBEh, window_->windowTitle(), window_);
}

void ListParts::BitBtn_selectClick()
{
    run_field_dialog(DBEh, window_->windowTitle(), window_);
}

/*
 * Moves column titles between two list widgets and maps the result back to a grid. ColumnChooser
 * holds the lists and the move buttons and knows nothing of the grid; ColumnChoiceDialog sets it
 * above a button row and reads titles from the grid; Tfield_dialog fills both lists and applies or
 * stores them. The choice lives only in the list items until a button acts on it, so moving titles
 * leaves the grid alone. Titles, not indexes, are kept, so each way back to a column is a lookup
 * by title.
 */
#include "field_dlg.h"
#include "datagrid.h"
#include "gridcolumns.h"
#include "namedcontrol.h"
#include "seam.h"


#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* make_list(QWidget* parent, const char* name)
{
    auto* list = make_control<QListWidget>(parent, name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QStringList titles_of(const QListWidget* list)
{
    QStringList titles;
    // Row order is the order the callers get, and the Excel export writes its columns in it.
    for (int i = 0; i < list->count(); ++i)
        titles.append(list->item(i)->text());
    return titles;
}

// The selected title of `from` to the end of `to`.
void move_selected(QListWidget* from, QListWidget* to)
{
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem() takes the item out without deleting it and addItem() gives it to the other list,
    // so the same object moves and nothing is freed. Single selection mode means the first
    // selected item is the only one.
    to->addItem(from->takeItem(from->row(selected.first())));
    // Taking the current row can make Qt select its neighbour. Without the clearing, repeated
    // clicks on a move button would carry one title after another across.
    from->clearSelection();
    to->clearSelection();
}

void move_all(QListWidget* from, QListWidget* to)
{
    // Row 0 is taken each time because the rest move up by one. This keeps the order: A and B
    // moved to a list holding C give C, A, B.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    to->clearSelection();
}

}  // namespace

// ---------------------------------------------------------------- ColumnChooser

ColumnChooser::ColumnChooser(const QString& no_caption, const QString& yes_caption, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chooser"));

    GroupBox_no = make_control<QGroupBox>(this, "GroupBox_no", no_caption);
    ListBox_no = make_list(GroupBox_no, "ListBox_no");
    GroupBox_yes = make_control<QGroupBox>(this, "GroupBox_yes", yes_caption);
    ListBox_yes = make_list(GroupBox_yes, "ListBox_yes");

    BitBtn_right = make_button(this, "BitBtn_right", QStringLiteral(">"));
    BitBtn_rightall = make_button(this, "BitBtn_rightall", QStringLiteral(">>"));
    BitBtn_leftall = make_button(this, "BitBtn_leftall", QStringLiteral("<<"));
    BitBtn_left = make_button(this, "BitBtn_left", QStringLiteral("<"));

    connect(BitBtn_right, &QPushButton::clicked, this, &ColumnChooser::BitBtn_rightClick);
    connect(BitBtn_rightall, &QPushButton::clicked, this, &ColumnChooser::BitBtn_rightallClick);
    connect(BitBtn_leftall, &QPushButton::clicked, this, &ColumnChooser::BitBtn_leftallClick);
    connect(BitBtn_left, &QPushButton::clicked, this, &ColumnChooser::BitBtn_leftClick);
    // The press before a double click has already selected the item.
    connect(ListBox_no, &QListWidget::itemDoubleClicked, this, &ColumnChooser::BitBtn_rightClick);
    connect(ListBox_yes, &QListWidget::itemDoubleClicked, this, &ColumnChooser::BitBtn_leftClick);

    for (QGroupBox* box : {GroupBox_no, GroupBox_yes}) {
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(6, 6, 6, 6);
        inner->addWidget(box == GroupBox_no ? ListBox_no : ListBox_yes);
        box->setMinimumSize(170, 260);
    }
    auto* buttons = new QVBoxLayout;
    // Equal stretches above and below keep the four buttons centred between the lists when the
    // dialog grows.
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn_right, BitBtn_rightall, BitBtn_leftall, BitBtn_left}) {
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both boxes have stretch 1 and the buttons none, so extra width is shared equally by the
    // lists.
    layout->addWidget(GroupBox_no, 1);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox_yes, 1);
}

void ColumnChooser::set_titles(const QStringList& no, const QStringList& yes)
{
    // addItems() appends, so the old titles have to go first. The two lists are not compared: a
    // title passed in both appears in both.
    ListBox_no->clear();
    ListBox_yes->clear();
    ListBox_no->addItems(no);
    ListBox_yes->addItems(yes);
}

QStringList ColumnChooser::no_titles() const
{
    return titles_of(ListBox_no);
}

QStringList ColumnChooser::yes_titles() const
{
    return titles_of(ListBox_yes);
}

void ColumnChooser::BitBtn_rightClick()
{
    move_selected(ListBox_no, ListBox_yes);
}

void ColumnChooser::BitBtn_leftClick()
{
    move_selected(ListBox_yes, ListBox_no);
}

void ColumnChooser::BitBtn_rightallClick()
{
    move_all(ListBox_no, ListBox_yes);
}

void ColumnChooser::BitBtn_leftallClick()
{
    move_all(ListBox_yes, ListBox_no);
}

// ----------------------------------------------------------- ColumnChoiceDialog

ColumnChoiceDialog::ColumnChoiceDialog(DataGrid* grid, const QString& no_caption, const QString& yes_caption,
                                       QWidget* parent)
    : TdialogForm(parent), grid_(grid)
{
    chooser = new ColumnChooser(no_caption, yes_caption, Panel1);
    // These members point at the chooser's own controls, so a change made through either name is
    // seen through the other.
    ListBox_no = chooser->ListBox_no;
    ListBox_yes = chooser->ListBox_yes;
    BitBtn_right = chooser->BitBtn_right;
    BitBtn_rightall = chooser->BitBtn_rightall;
    BitBtn_leftall = chooser->BitBtn_leftall;
    BitBtn_left = chooser->BitBtn_left;

    // The row stays empty here. Heirs fill it in their own constructors, which run after this one,
    // so button_row() is ready for them.
    button_row_ = new QHBoxLayout;
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(chooser, 1);
    layout->addLayout(button_row_);
}

QStringList ColumnChoiceDialog::column_titles(bool shown) const
{
    QStringList titles;
    // The grid is tested in the loop condition, so a null grid gives an empty list.
    for (int i = 0; grid_ && i < grid_->column_count(); ++i) {
        const GridColumn c = grid_->column(i);
        if (c.visible == shown)
            titles.append(c.title);
    }
    return titles;
}

// ---------------------------------------------------------------- Tfield_dialog

Tfield_dialog::Tfield_dialog(DataGrid* grid, const QString& key_caption, QWidget* parent)
    : ColumnChoiceDialog(grid, QStringLiteral("不顯示字段"), QStringLiteral("顯示字段"), parent), key_(key_caption)
{
    setObjectName(QStringLiteral("field_dialog"));
    setWindowTitle(QStringLiteral("字段顯示選擇"));

    BitBtn3 = make_button(Panel1, "BitBtn3", QStringLiteral("確定"));
    BitBtn3->setDefault(true);
    BitBtn4 = make_button(Panel1, "BitBtn4", QStringLiteral("取消"));
    BitBtn_ok = make_button(Panel1, "BitBtn_ok", QStringLiteral("保存格式"));
    connect(BitBtn3, &QPushButton::clicked, this, &Tfield_dialog::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfield_dialog::BitBtn4Click);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tfield_dialog::BitBtn_okClick);
    button_row()->addWidget(BitBtn_ok);
    button_row()->addStretch(1);
    button_row()->addWidget(BitBtn3);
    button_row()->addWidget(BitBtn4);

    // Every column starts on the side that matches its present state. With unique titles,
    // confirming without a move therefore sets the visibility the columns already have.
    chooser->set_titles(column_titles(false), column_titles(true));
}

Tfield_dialog::~Tfield_dialog() = default;

void Tfield_dialog::BitBtn3Click()
{
    if (DataGrid* g = grid()) {
        // Repainting is held back so that the grid is drawn once after the last change and not
        // after each column.
        g->setUpdatesEnabled(false);
        const auto apply = [g](const QStringList& titles, bool visible) {
            for (const QString& title : titles)
                g->set_column_visible(grid_column_by_title(g, title), visible);
        };
        // The order matters when two columns share a title and only one is visible. The title then
        // stands in both lists, both lookups reach the same column, and the later call, which
        // hides it, decides.
        apply(chooser->yes_titles(), true);
        apply(chooser->no_titles(), false);
        g->setUpdatesEnabled(true);
    }
    // Stands outside the grid test, so the button closes the dialog without a grid as well.
    accept();
}

void Tfield_dialog::BitBtn4Click()
{
    reject();
}

void Tfield_dialog::BitBtn_okClick()
{
    // The titles are stored in list order. With A, B, C shown, moving A out and back stores B, C,
    // A.
    if (!save_grid_columns_ini(key_, chooser->yes_titles()))
        return;
    seam::message({this, seam::Icon::Warning, seam::title_info, QStringLiteral("格式保存成功！！！"),
                   seam::Ok, seam::Ok});
}

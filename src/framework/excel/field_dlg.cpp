#include "field_dlg.h"
#include "datagrid.h"
#include "gridcolumns.h"
#include "seam.h"


#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* make_list(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QPushButton* make_button(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QStringList titles_of(const QListWidget* list)
{
    QStringList titles;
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
    to->addItem(from->takeItem(from->row(selected.first())));
    from->clearSelection();
    to->clearSelection();
}

void move_all(QListWidget* from, QListWidget* to)
{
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

    GroupBox_no = new QGroupBox(no_caption, this);
    GroupBox_no->setObjectName(QStringLiteral("GroupBox_no"));
    ListBox_no = make_list(QStringLiteral("ListBox_no"), GroupBox_no);
    GroupBox_yes = new QGroupBox(yes_caption, this);
    GroupBox_yes->setObjectName(QStringLiteral("GroupBox_yes"));
    ListBox_yes = make_list(QStringLiteral("ListBox_yes"), GroupBox_yes);

    BitBtn_right = make_button(QStringLiteral("BitBtn_right"), QStringLiteral(">"), this);
    BitBtn_rightall = make_button(QStringLiteral("BitBtn_rightall"), QStringLiteral(">>"), this);
    BitBtn_leftall = make_button(QStringLiteral("BitBtn_leftall"), QStringLiteral("<<"), this);
    BitBtn_left = make_button(QStringLiteral("BitBtn_left"), QStringLiteral("<"), this);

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
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn_right, BitBtn_rightall, BitBtn_leftall, BitBtn_left}) {
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox_no, 1);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox_yes, 1);
}

void ColumnChooser::set_titles(const QStringList& no, const QStringList& yes)
{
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

// ---------------------------------------------------------------- Tfield_dialog

Tfield_dialog::Tfield_dialog(DataGrid* grid, const QString& key_caption, QWidget* parent)
    : TdialogForm(parent), grid_(grid), key_(key_caption)
{
    setObjectName(QStringLiteral("field_dialog"));
    setWindowTitle(QStringLiteral("字段顯示選擇"));

    chooser = new ColumnChooser(QStringLiteral("不顯示字段"), QStringLiteral("顯示字段"), Panel1);
    ListBox_no = chooser->ListBox_no;
    ListBox_yes = chooser->ListBox_yes;
    BitBtn_right = chooser->BitBtn_right;
    BitBtn_rightall = chooser->BitBtn_rightall;
    BitBtn_leftall = chooser->BitBtn_leftall;
    BitBtn_left = chooser->BitBtn_left;

    BitBtn3 = make_button(QStringLiteral("BitBtn3"), QStringLiteral("確定"), Panel1);
    BitBtn3->setDefault(true);
    BitBtn4 = make_button(QStringLiteral("BitBtn4"), QStringLiteral("取消"), Panel1);
    BitBtn_ok = make_button(QStringLiteral("BitBtn_ok"), QStringLiteral("保存格式"), Panel1);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfield_dialog::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfield_dialog::BitBtn4Click);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tfield_dialog::BitBtn_okClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn_ok);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(chooser, 1);
    layout->addLayout(buttons);

    QStringList shown, hidden;
    for (int i = 0; grid_ && i < grid_->column_count(); ++i) {
        const GridColumn c = grid_->column(i);
        (c.visible ? shown : hidden).append(c.title);
    }
    chooser->set_titles(hidden, shown);
}

Tfield_dialog::~Tfield_dialog() = default;

void Tfield_dialog::BitBtn3Click()
{
    if (grid_) {
        grid_->setUpdatesEnabled(false);
        const auto apply = [this](const QStringList& titles, bool visible) {
            for (const QString& title : titles)
                grid_->set_column_visible(grid_column_by_title(grid_, title), visible);
        };
        apply(chooser->yes_titles(), true);
        apply(chooser->no_titles(), false);
        grid_->setUpdatesEnabled(true);
    }
    accept();
}

void Tfield_dialog::BitBtn4Click()
{
    reject();
}

void Tfield_dialog::BitBtn_okClick()
{
    if (!save_grid_columns_ini(key_, chooser->yes_titles()))
        return;
    seam::message({this, seam::Icon::Warning, seam::title_info, QStringLiteral("格式保存成功！！！"),
                   seam::Ok, seam::Ok});
}

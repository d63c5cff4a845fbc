/*
 * Edits rights on two pages: which menu items the system opens at all, and which of them each user
 * group may use. On the first page FormShow() reads the table, build_rows_tree() fills kept_ with
 * the stored item ids, and build_menu_tree() ticks the menu against it; saving sends only the
 * differences and then updates kept_. On the second page a grid has one column per group, and
 * write_cell() sends each changed cell to the server before the row is posted. The pages use
 * separate record sets, ADOQuery and ADOQuery1.
 */
#include "user_managefrm.h"

#include "bitbtn.h"
#include "checktreeview.h"
#include "editgrid.h"
#include "leveltree.h"
#include "linkstate.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "u_groupfrm.h"
#include "u_grouprights.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used both for the read-only marks and for the grid columns, so the two cannot drift apart.
const QString item_id_field = QStringLiteral("ITEM_ID");
const QString item_num_field = QStringLiteral("ITEM_NUM");
const QString item_name_field = QStringLiteral("ITEM_NAME");

}  // namespace

Tuser_manageForm::Tuser_manageForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    setToolTip(caption);
    // Both trees side by side, and the matrix with several group columns.
    resize(900, 600);

    PageControl1 = make_control<QTabWidget>(this, "PageControl1");
    PageControl1->setDocumentMode(true);
    TabSheet1 = make_control<QWidget>(PageControl1, "TabSheet1");
    TabSheet2 = make_control<QWidget>(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("開放軟件權限"));
    PageControl1->addTab(TabSheet2, QStringLiteral("用戶權限設置"));

    GroupBox1 = make_control<QGroupBox>(TabSheet1, "GroupBox1", QStringLiteral("所有權限"));
    treeview_all = make_control<TCheckTreeView>(GroupBox1, "treeview_all");
    treeview_all->setCheckBoxes(true);
    // A menu entry that names no item number cannot be governed.
    treeview_all->OnCheckChanging = [this](TCheckTreeView*, QTreeWidgetItem* node, bool& can_check) {
        // node_index() gives the node's position in the tree, which is also its position in menu_.
        // The range check covers a node without an entry there.
        const int i = treeview_all->node_index(node);
        can_check = i >= 0 && i < menu_.size() && !item_rights::item_number(menu_.at(i).component).isEmpty();
    };
    GroupBox2 = make_control<QGroupBox>(TabSheet1, "GroupBox2", QStringLiteral("系統已有權限"));
    TreeView1 = make_control<TCheckTreeView>(GroupBox2, "TreeView1");
    BitBtn1 = make_button<TBitBtn>(TabSheet1, "BitBtn1", QStringLiteral("保存修改"));
    BitBtn2 = make_button<TBitBtn>(TabSheet1, "BitBtn2", QStringLiteral("還原修改"));
    BitBtn3 = make_button<TBitBtn>(TabSheet1, "BitBtn3", QStringLiteral("關閉"));

    GroupBox3 = make_control<QGroupBox>(TabSheet2, "GroupBox3", QStringLiteral("所有用戶組"));
    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    ADOQuery1 = make_control<RecordSet>(this, "ADOQuery1");
    DBEh = make_control<EditGrid>(GroupBox3, "DBEh");
    DBEh->set_record_set(ADOQuery1);
    // The three item columns describe the row and are locked; the group columns stay editable once
    // the grid itself is made writable below.
    DBEh->set_field_read_only(item_id_field, true);
    DBEh->set_field_read_only(item_num_field, true);
    DBEh->set_field_read_only(item_name_field, true);
    DBEh->set_read_only(false);
    // Called before the post, while old_value() still gives the values from before the edit.
    // write_cell() depends on that to find the changed cells.
    DBEh->set_before_post([this](RecordSet& row) { write_cell(row); });
    // ADOQuery1 is not open yet, so this sets just the three item columns; the groups follow when
    // the second page is shown.
    set_matrix_columns();

    (new QVBoxLayout(GroupBox1))->addWidget(treeview_all);
    (new QVBoxLayout(GroupBox2))->addWidget(TreeView1);
    auto* trees = new QHBoxLayout;
    trees->addWidget(GroupBox1, 1);
    trees->addWidget(GroupBox2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QWidget* button : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(button);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->addLayout(trees, 1);
    page1->addLayout(buttons);
    (new QVBoxLayout(GroupBox3))->addWidget(DBEh);
    (new QVBoxLayout(TabSheet2))->addWidget(GroupBox3);
    form_layout()->addWidget(PageControl1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &Tuser_manageForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tuser_manageForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tuser_manageForm::Button1Click);
    // The matrix is read again on each switch to the second page, so it picks up changes made
    // since the last visit.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            TabSheet2Show();
    });
}

Tuser_manageForm::~Tuser_manageForm() = default;

void Tuser_manageForm::FormShow()
{
    TcommonForm::FormShow();
    // Leaving the second page here means that choosing it again fires currentChanged and reloads
    // the matrix.
    PageControl1->setCurrentWidget(TabSheet1);
    TreeView1->clear();
    treeview_all->clear();
    // Both are filled afresh below. kept_ in particular is only added to while the rows are read,
    // so ids from an earlier showing would otherwise remain.
    menu_.clear();
    kept_.clear();
    DbError error;
    const bool read = group_rights::read_table(*ADOQuery, &error);
    // Without the rows there is nothing to compare a tick with: a save would
    // tell of a success that never was.
    BitBtn1->setEnabled(read);
    BitBtn2->setEnabled(read);
    if (!read) {
        // The form adds its own message only when handle_db_error() returns true.
        if (handle_db_error(this, error.text))
            seam::error(this, text_open_failed);
        return;
    }
    // Must run before build_menu_tree(), which sets its ticks from the kept_ filled here.
    build_rows_tree();
    build_menu_tree();
    // Ready now, so that 保存修改 is one round trip; a failure here is
    // met again, and told, at the save.
    update_item_.prepare();
}

void Tuser_manageForm::build_rows_tree()
{
    LevelTreeFiller filler(TreeView1);
    for (const item_rights::ItemRow& row : item_rights::item_rows(*ADOQuery)) {
        // A row named 用戶管理 with id 12 is shown as 用戶管理(12); item_num decides its depth in the
        // tree.
        filler.add(row.item_name + QLatin1Char('(') + row.item_id + QLatin1Char(')'), row.item_num);
        // Trimmed, so that blanks around a stored id do not make it a different entry.
        kept_.insert(row.item_id.trimmed());
    }
    TreeView1->expandAll();
}

void Tuser_manageForm::build_menu_tree()
{
    menu_ = item_rights::menu_tree(menu_outline::entries());
    LevelTreeFiller filler(treeview_all);
    // Exactly one node is added per entry, in the order of menu_. The check handler and both
    // button handlers rely on this when they use one index for the tree and the list.
    for (const item_rights::MenuNode& node : menu_) {
        TCheckTreeNode* added = filler.add(node.caption, node.level);
        // Greyed: it cannot be ticked (see OnCheckChanging).
        if (item_rights::item_number(node.component).isEmpty())
            added->setFlags(added->flags() & ~Qt::ItemIsEnabled);
    }
    treeview_all->expandAll();
    // Sets the first ticks of the newly filled tree from kept_.
    BitBtn2Click();
}

void Tuser_manageForm::BitBtn2Click()
{
    for (int i = 0; i < menu_.size(); ++i) {
        const QString item = item_rights::item_number(menu_.at(i).component);
        if (!item.isEmpty() && item_rights::is_kept(item, kept_))
            treeview_all->set_checked(i, true);
    }
}

// Compares the ticks with kept_ and sends the differences in one call. kept_ changes only after
// send() succeeds, so after a failure the next press compares with the same stored state again.
void Tuser_manageForm::BitBtn1Click()
{
    QList<bool> ticked;
    // Nodes that cannot be ticked are included too, which keeps ticked in step with menu_ by
    // index.
    for (int i = 0; i < menu_.size(); ++i)
        ticked << treeview_all->get_checked(i);
    const QList<item_rights::ItemChange> list = item_rights::changes(menu_, ticked, kept_);
    DbError error;
    if (!update_item_.send(list, &error)) {
        // 42501 is PostgreSQL's code for insufficient privilege, so it gets the message about
        // rights instead of the general failure.
        if (error.sqlstate == QLatin1String("42501"))
            seam::warning(this, text_no_right);
        else if (handle_db_error(this, error.text))
            seam::error(this, text_save_failed);
        return;
    }
    // What the server now holds: a node unticked after this save is removed
    // by the next one.
    for (const item_rights::ItemChange& change : list) {
        if (change.add)
            kept_.insert(change.item_id);
        else
            kept_.remove(change.item_id);
    }
    seam::information(this, text_saved);
}

// The groups are columns of the table itself, so the grid's columns have to be rebuilt after each
// read. Also called by write_cell() when its view of the table is out of date.
void Tuser_manageForm::TabSheet2Show()
{
    DbError error;
    // A table that cannot be read leaves the grid as it was.
    if (group_rights::read_table(*ADOQuery1, &error))
        set_matrix_columns();
}

void Tuser_manageForm::set_matrix_columns()
{
    QList<GridColumn> columns{
        {item_id_field, QString(), false},
        {item_num_field, QStringLiteral("菜單組級"), true, 70},
        {item_name_field, QStringLiteral("系統所有權限"), true, 160},
    };
    // Every group, however many the table has: a group left out of the
    // matrix could not be seen or changed here.
    if (ADOQuery1->is_active()) {
        // The column is as wide as its heading plus 24 pixels, but at least 60: a heading of 30
        // pixels gives 60, one of 50 gives 74.
        for (const QString& group : group_rights::group_columns(*ADOQuery1))
            columns.append({group, group, true, std::max(60, DBEh->fontMetrics().horizontalAdvance(group) + 24)});
    }
    DBEh->set_columns(columns);
}

// Saves each changed group cell with a call of its own, so one refusal does not stop the others.
// If a row turns one group on and another off and the server refuses the second, the first keeps
// its new value and the second returns to its old one before the row is posted.
void Tuser_manageForm::write_cell(RecordSet& row)
{
    const QString item_id = row.field(0).toString();
    // Starts after the item columns, so that only group columns are compared.
    for (int f = group_rights::item_columns; f < row.field_count(); ++f) {
        const QString group = row.fields().at(f).name;
        const bool was = row.old_value(group).toBool();
        const bool allowed = row.field(f).toBool();
        if (was == allowed)
            continue;
        Tgroup_rights save;
        save.group_name = group;
        // The old value goes along with the new one, and the server can answer changed_meanwhile.
        save.rights = {{item_id, was, allowed}};
        DbError error;
        const std::optional<int> answer = save.run(&error);
        if (answer && *answer == Tgroup_rights::saved)
            continue;
        // Not written: the cell shows what the server holds.
        row.set_field(f, row.old_value(group));
        // An empty answer means the call itself failed and the error tells why; a filled one is
        // the server's refusal.
        if (!answer && error.sqlstate == QLatin1String("42501")) {
            seam::warning(this, group_rights::text_no_right);  // no login session
        } else if (!answer) {
            if (handle_db_error(this, error.text))
                seam::error(this, text_save_failed);
        } else if (*answer == Tgroup_rights::not_allowed) {
            seam::warning(this, group_rights::text_no_right);
        } else if (*answer == Tgroup_rights::no_group || *answer == Tgroup_rights::changed_meanwhile) {
            seam::warning(this, *answer == Tgroup_rights::no_group ? Tu_groupform::text_gone.arg(group)
                                                                   : text_changed_meanwhile.arg(group));
            // After this post: the grid shows the table as it is now.
            QTimer::singleShot(0, this, [this] { TabSheet2Show(); });
        } else {
            seam::error(this, text_save_failed);
        }
    }
}

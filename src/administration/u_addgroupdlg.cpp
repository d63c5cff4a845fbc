/*
 * Shows the menu items as a tree of check boxes and sends the ticks to the server, either as a new
 * group or as changed rights of an existing one. FormShow has the group window re-read its table,
 * and build_tree turns that into rows_ and nodes_, two lists kept in step by index. The save
 * methods walk both together: the row gives the item id and the right as it was read, the node
 * gives the tick as it is now. An empty nodes_ means that no tree could be built, and saving is
 * held back until there is one.
 */
#include "u_addgroupdlg.h"

#include "bitbtn.h"
#include "checktreeview.h"
#include "leveltree.h"
#include "linkstate.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "u_groupfrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Only builds and connects the controls; the tree stays empty until FormShow. The group window is
// both the parent and the source of the table, and is held in a QPointer so that its destruction
// can be noticed.
Tu_addgroupdialog::Tu_addgroupdialog(Tu_groupform* group_form, bool add)
    : TdialogForm(group_form), add_mode(add), group_form_(group_form)
{
    setObjectName(QStringLiteral("u_addgroupdialog"));
    resize(420, 520);

    Label1 = make_control<QLabel>(Panel1, "Label1");
    Edit_usergroup = make_control<QLineEdit>(Panel1, "Edit_usergroup");
    TreeView1 = make_control<TCheckTreeView>(Panel1, "TreeView1");
    TreeView1->setCheckBoxes(true);
    BitBtn_yes = make_button<TBitBtn>(Panel1, "BitBtn_yes", QStringLiteral("全選"));
    BitBtn_no = make_button<TBitBtn>(Panel1, "BitBtn_no", QStringLiteral("全不選"));
    BitBtn_save = make_button<TBitBtn>(Panel1, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_close = make_button<TBitBtn>(Panel1, "BitBtn_close", QStringLiteral("關閉"));

    auto* name = new QHBoxLayout;
    name->addWidget(Label1);
    name->addWidget(Edit_usergroup, 1);
    auto* buttons = new QHBoxLayout;
    for (QWidget* button : {BitBtn_yes, BitBtn_no})
        buttons->addWidget(button);
    buttons->addStretch(1);
    for (QWidget* button : {BitBtn_save, BitBtn_close})
        buttons->addWidget(button);
    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(10, 10, 10, 10);
    client->addLayout(name);
    client->addWidget(TreeView1, 1);
    client->addLayout(buttons);

    connect(Edit_usergroup, &QLineEdit::editingFinished, this, &Tu_addgroupdialog::Edit_usergroupExit);
    connect(BitBtn_yes, &QPushButton::clicked, this, &Tu_addgroupdialog::BitBtn_yesClick);
    connect(BitBtn_no, &QPushButton::clicked, this, &Tu_addgroupdialog::BitBtn_noClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tu_addgroupdialog::BitBtn_saveClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tu_addgroupdialog::BitBtn1Click);
}

Tu_addgroupdialog::~Tu_addgroupdialog() = default;

// Asks the group window each time instead of keeping a copy, so selected_group must be set before
// the dialog is shown. Empty when the group window is gone.
QString Tu_addgroupdialog::group() const
{
    return group_form_ ? group_form_->selected_group : QString();
}

void Tu_addgroupdialog::FormShow()
{
    TdialogForm::FormShow();
    if (add_mode) {
        setWindowTitle(QStringLiteral("添加用戶組"));
        Label1->setText(QStringLiteral("添加用戶組："));
        Edit_usergroup->show();
        Edit_usergroup->setFocus();
        // The hint "添加用戶組|添加用戶組": its short part and its long part.
        setToolTip(QStringLiteral("添加用戶組"));
        setStatusTip(QStringLiteral("添加用戶組"));
    } else {
        setWindowTitle(QStringLiteral("修改用戶組"));
        Label1->setText(QStringLiteral("你正在修改的用戶組是：") + group());
        Edit_usergroup->hide();
        setToolTip(QStringLiteral("修改用戶組"));
        setStatusTip(QStringLiteral("修改用戶組"));
    }
    // Emptied before the read, so that a failed read leaves nodes_ empty, which BitBtn_saveClick
    // takes as the sign to try again.
    TreeView1->clear();
    nodes_.clear();
    rows_.clear();
    if (group_form_ && group_form_->open_table(this, Tu_groupform::text_open_failed))
        build_tree();
}

void Tu_addgroupdialog::build_tree()
{
    TreeView1->clear();
    nodes_.clear();
    // In add mode the empty name matches no column, so every row comes back as not allowed and the
    // tree starts without ticks.
    rows_ = group_rights::item_rows(*group_form_->table(), add_mode ? QString() : group());
    LevelTreeFiller filler(TreeView1);
    for (const group_rights::ItemRow& row : rows_) {
        TCheckTreeNode* node = filler.add(row.item_name, row.item_num);
        if (row.allowed)
            TreeView1->set_node_checked(node, true);
        // Every row adds one node, ticked or not; skipping one would shift the indexes and save
        // the ticks under the wrong item ids.
        nodes_ << node;
    }
    TreeView1->expandAll();
}

void Tu_addgroupdialog::Edit_usergroupExit()
{
    Edit_usergroup->setText(Edit_usergroup->text().toUpper());
}

void Tu_addgroupdialog::BitBtn_yesClick()
{
    TreeView1->set_all_checked(true);
}

void Tu_addgroupdialog::BitBtn_noClick()
{
    TreeView1->set_all_checked(false);
}

void Tu_addgroupdialog::BitBtn_saveClick()
{
    if (!group_form_)
        return;
    // Saving without a tree would send an empty list of rights. The click reads the table again
    // and stops there, so the user sees and ticks the items before a second click saves.
    if (nodes_.isEmpty()) {
        // The table could not be read at the show: nothing was ticked yet.
        if (group_form_->open_table(group_form_, Tu_groupform::text_open_failed))
            build_tree();
        return;
    }
    if (add_mode)
        save_new_group();
    else
        save_rights();
}

// The message comes first and the focus after it, so the user is back in the edit once the message
// is closed. The name typed stays for correction.
void Tu_addgroupdialog::refuse_name(const QString& text, bool error)
{
    if (error)
        seam::error(this, text);
    else
        seam::information(this, text);
    Edit_usergroup->setFocus();
}

// Checks the name here first, then lets the server decide. The server's answers include duplicate
// and too long as well, which covers a group added elsewhere since the table was read. Only
// success clears the edit; after a refusal the name and the ticks remain.
void Tu_addgroupdialog::save_new_group()
{
    // A save called directly need not have taken the focus out of the edit, so the name is
    // upper-cased here as well.
    Edit_usergroupExit();
    const QString name = Edit_usergroup->text();
    using group_rights::NameFault;
    // All columns are passed, not just the groups, because a group becomes a column itself and
    // must not take the name of an item column either.
    switch (group_rights::check_name(name, group_rights::all_columns(*group_form_->table()))) {
    case NameFault::Empty:
        return refuse_name(text_empty, true);
    case NameFault::LeadingDigit:
        return refuse_name(text_leading_digit, false);
    case NameFault::Duplicate:
        return refuse_name(text_duplicate, true);
    case NameFault::BadCharacter:
        return refuse_name(text_add_failed, true);
    case NameFault::TooLong:
        return refuse_name(text_too_long, true);
    case NameFault::None:
        break;
    }

    Tgroup_add add;
    add.group_name = name;
    for (int i = 0; i < nodes_.size(); ++i)
        add.rights.append({rows_.at(i).item_id, TreeView1->is_checked(nodes_.at(i))});
    // Locked while the server works, so the name cannot change nor a second save start. Both are
    // enabled again before the answer is handled, since a disabled edit cannot take the focus.
    Edit_usergroup->setEnabled(false);
    BitBtn_save->setEnabled(false);
    DbError error;
    const std::optional<int> answer = add.run(&error);
    Edit_usergroup->setEnabled(true);
    BitBtn_save->setEnabled(true);
    if (!answer) {
        // True from handle_db_error means the error still has to be shown; otherwise it has been
        // dealt with there.
        if (handle_db_error(this, error.text))
            seam::error(this, text_add_failed);
        Edit_usergroup->setFocus();
        return;
    }
    switch (*answer) {
    case Tgroup_add::added:
        break;
    case Tgroup_add::duplicate:
        return refuse_name(text_duplicate, true);
    case Tgroup_add::too_long:
        return refuse_name(text_too_long, true);
    case Tgroup_add::not_allowed:
        seam::warning(this, group_rights::text_no_right);
        return;
    default:
        return refuse_name(text_add_failed, true);
    }

    // The tree is not rebuilt: rows_ holds its own values, so reopening the table leaves it
    // usable, and the ticks stay as the starting point for the next group.
    group_form_->add_listed_group(name);
    // The next name is checked against the table with this group in it.
    group_form_->open_table(group_form_, Tu_groupform::text_open_failed);
    Edit_usergroup->clear();
    Edit_usergroup->setFocus();
}

void Tu_addgroupdialog::save_rights()
{
    Tgroup_rights save;
    save.group_name = group();
    // Every item is sent, changed or not, with the right as read beside the new one. An item
    // allowed at the read and unticked since goes as was true, allowed false. The old value is
    // what lets the server notice somebody else's change.
    for (int i = 0; i < nodes_.size(); ++i)
        save.rights.append({rows_.at(i).item_id, rows_.at(i).allowed, TreeView1->is_checked(nodes_.at(i))});
    DbError error;
    const std::optional<int> answer = save.run(&error);
    if (!answer) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_save_failed);
        return;
    }
    switch (*answer) {
    case Tgroup_rights::saved:
        // Only a successful save closes the dialog; the other answers leave it open with the ticks
        // as they are.
        accept();
        return;
    case Tgroup_rights::no_group:
        seam::warning(this, Tu_groupform::text_gone.arg(save.group_name));
        return;
    case Tgroup_rights::changed_meanwhile:
        seam::warning(this, text_changed_meanwhile.arg(save.group_name));
        return;
    case Tgroup_rights::not_allowed:
        seam::warning(this, group_rights::text_no_right);
        return;
    default:
        seam::error(this, text_save_failed);
        return;
    }
}

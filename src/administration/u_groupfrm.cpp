/*
 * Lists the user groups found as columns of one table and starts their adding, changing and
 * deleting. open_table reads that table into ADOQuery, and fill_list derives the visible names
 * from it. The group dialog shares this record set through table() and open_table, and reports a
 * new group through add_listed_group. The table is therefore read again after each successful add
 * or delete, so that later name checks see the current columns.
 */
#include "u_groupfrm.h"

#include "bitbtn.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "u_addgroupdlg.h"
#include "u_grouprights.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

Tu_groupform::Tu_groupform(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("u_groupform"));
    setWindowTitle(QStringLiteral("用戶組管理"));
    setToolTip(QStringLiteral("用戶組管理"));
    resize(360, 320);

    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("當前用戶組："));
    ListBox1 = make_control<QListWidget>(Panel1, "ListBox1");
    // Several rows can be selected, but changing and deleting act on one group, the one
    // first_selected returns.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BitBtn_add = make_button<TBitBtn>(Panel1, "BitBtn_add", QStringLiteral("添加"));
    BitBtn_update = make_button<TBitBtn>(Panel1, "BitBtn_update", QStringLiteral("修改"));
    BitBtn_del = make_button<TBitBtn>(Panel1, "BitBtn_del", QStringLiteral("刪除"));
    BitBtn_refresh = make_button<TBitBtn>(Panel1, "BitBtn_refresh", QStringLiteral("刷新"));
    BitBtn_close = make_button<TBitBtn>(Panel1, "BitBtn_close", QStringLiteral("關閉"));
    ADOQuery = make_control<RecordSet>(this, "ADOQuery");

    auto* list = new QVBoxLayout;
    list->addWidget(Label1);
    list->addWidget(ListBox1, 1);
    auto* buttons = new QVBoxLayout;
    for (QWidget* button : {BitBtn_add, BitBtn_update, BitBtn_del, BitBtn_refresh, BitBtn_close})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* client = new QHBoxLayout(Panel1);
    client->setContentsMargins(10, 10, 10, 10);
    client->addLayout(list, 1);
    client->addLayout(buttons);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tu_groupform::BitBtn_addClick);
    connect(BitBtn_update, &QPushButton::clicked, this, &Tu_groupform::BitBtn_updateClick);
    connect(BitBtn_del, &QPushButton::clicked, this, &Tu_groupform::BitBtn_delClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tu_groupform::BitBtn_refreshClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Tu_groupform::BitBtn1Click);
}

Tu_groupform::~Tu_groupform() = default;

void Tu_groupform::FormShow()
{
    TdialogForm::FormShow();
    // The list is emptied before the read, so a failure leaves it empty rather than showing old
    // groups.
    ListBox1->clear();
    if (open_table(this, text_open_failed))
        fill_list();
}

// Both this window and the group dialog read through here; `owner` is the window over which a
// failure is shown. The return value tells the caller whether the table may be used to fill a list
// or a tree.
bool Tu_groupform::open_table(QObject* owner, const QString& failure_text)
{
    DbError error;
    if (group_rights::read_table(*ADOQuery, &error))
        return true;
    if (handle_db_error(owner, error.text))
        seam::error(owner, failure_text);
    return false;
}

void Tu_groupform::fill_list()
{
    ListBox1->clear();
    for (const QString& group : group_rights::group_columns(*ADOQuery)) {
        if (group_rights::is_listed(group, login().login_group))
            ListBox1->addItem(group);
    }
}

// Applies the same listing rule as fill_list, but appends the name at the end without rebuilding
// the list. A refresh puts it in the table's column order.
void Tu_groupform::add_listed_group(const QString& group)
{
    if (group_rights::is_listed(group, login().login_group))
        ListBox1->addItem(group);
}

// Walks the rows from the top, so with several selected the uppermost counts, not the one clicked
// first.
QString Tu_groupform::first_selected() const
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->isSelected())
            return ListBox1->item(i)->text();
    }
    return {};
}

void Tu_groupform::BitBtn_addClick()
{
    run_group_dialog(true);
}

void Tu_groupform::BitBtn_updateClick()
{
    const QString group = first_selected();
    if (group.isEmpty()) {
        seam::information(this, text_none_selected);
        return;
    }
    // Set before the dialog runs, because the dialog reads the name from here for its caption, its
    // ticks and its save.
    selected_group = group;
    run_group_dialog(false);
}

// The dialog's result is not needed: a new group has already been entered by add_listed_group, and
// changed rights do not affect the list. deleteLater leaves the dialog alive until control is back
// in the event loop.
void Tu_groupform::run_group_dialog(bool add_mode)
{
    auto* dialog = new Tu_addgroupdialog(this, add_mode);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tu_groupform::BitBtn_delClick()
{
    const QString group = first_selected();
    if (group.isEmpty()) {
        seam::information(this, text_none_selected);
        return;
    }
    // Checked before the question, so the user is not asked to confirm something that will be
    // refused. The server can still answer protected_group, which is handled below.
    if (group_rights::is_protected(group)) {
        seam::information(this, text_protected);
        return;
    }
    // The question shows the name in upper case, but the drop gets it exactly as listed. Cancel is
    // the default, and anything but Ok ends here.
    if (seam::ask(this, QStringLiteral("你要刪除用戶組-%1嗎？").arg(group.toUpper()), seam::Ok | seam::Cancel,
                  seam::Cancel)
        != seam::Ok)
        return;

    Tgroup_drop drop;
    drop.group_name = group;
    DbError error;
    const std::optional<int> answer = drop.run(&error);
    if (!answer) {
        if (handle_db_error(this, error.text))
            seam::error(this, text_delete_failed);
        return;
    }
    switch (*answer) {
    case Tgroup_drop::dropped:
        break;
    case Tgroup_drop::no_group:
        // Somebody else deleted it meanwhile: it leaves the list all the same.
        seam::information(this, text_gone.arg(group));
        break;
    case Tgroup_drop::protected_group:
        seam::information(this, text_protected);
        return;
    case Tgroup_drop::not_allowed:
        seam::warning(this, group_rights::text_no_right);
        return;
    default:
        seam::error(this, text_delete_failed);
        return;
    }
    // The match is exact in case, so dropping TEST leaves a group named Test listed. Deleting an
    // item also takes it out of the list box; the loop runs over the separate list that findItems
    // returned.
    for (QListWidgetItem* item : ListBox1->findItems(group, Qt::MatchExactly))
        delete item;
    // The dialog's duplicate check reads the columns from here.
    open_table(this, text_open_failed);
}

void Tu_groupform::BitBtn_refreshClick()
{
    ListBox1->clear();
    if (open_table(this, text_refresh_failed))
        fill_list();
}

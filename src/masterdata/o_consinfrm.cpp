/*
 * Lays out the consignee list window over the shared table form and passes each toolbar action on
 * to a modal dialog or to the consignee helpers. The constructor arranges bar, grid and quick
 * search, and FormShow binds the list to its table. The add, change and search dialogs all work on
 * the same ADOQuery as this window, so what they leave in it is what the list holds.
 * run_entry_dialog therefore rolls back an unposted change, and a delete rewrites the count in
 * Label_num.
 */
#include "o_consinfrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "formparts.h"
#include "linkstate.h"
#include "namedcontrol.h"
#include "o_addconsin_dlg.h"
#include "o_consin_finddlg.h"
#include "o_consinquery.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

To_consinform::To_consinform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->show();

    // 新增, 修改, 刪除, EXCEL, 查找, 選擇, 關閉.
    BitBtn_find = make_button<TBitBtn>(Panel5, "BitBtn_find", QStringLiteral("查找"));
    QHBoxLayout* bar = toolbar_layout();
    // removeWidget only takes the two buttons out of the layout. They stay children of their
    // parent and are put back behind 查找 below.
    for (QWidget* moved : {static_cast<QWidget*>(BitBtn_select), static_cast<QWidget*>(BitBtn_close)})
        bar->removeWidget(moved);
    // The index is read after the removal, so it counts only what is still in the bar. With EXCEL
    // at 3, 查找 goes to 4, 選擇 to 5 and 關閉 to 6. If EXCEL were not in the bar, indexOf would give -1
    // and the three would start at 0.
    int at = bar->indexOf(BitBtn_excel) + 1;
    for (QWidget* button : {static_cast<QWidget*>(BitBtn_find), static_cast<QWidget*>(BitBtn_select),
                            static_cast<QWidget*>(BitBtn_close)})
        bar->insertWidget(at++, button);
    Label1 = make_control<QLabel>(Panel5, "Label1", QStringLiteral("共"));
    Label_num = make_control<QLabel>(Panel5, "Label_num", QStringLiteral("0"));
    Label2 = make_control<QLabel>(Panel5, "Label2", QStringLiteral("筆數據"));
    QFont bold = Label_num->font();
    bold.setBold(true);
    Label_num->setFont(bold);
    paint_text_red(Label_num);
    for (QLabel* label : {Label1, Label_num, Label2})
        bar->addWidget(label);

    // enaddr2 leads as 站點 because the book keeps the station code in that column; the station
    // search in find_query compares the same one.
    DBEh->set_columns({
        {QStringLiteral("enaddr2"), QStringLiteral("站點"), true, 50},
        {QStringLiteral("id"), QStringLiteral("客戶代號"), true, 70},
        {QStringLiteral("unifyno"), QStringLiteral("簡稱/統編"), true, 90},
        {QStringLiteral("consin"), QStringLiteral("收件公司"), true, 180},
        {QStringLiteral("consinee"), QStringLiteral("收件人"), true, 80},
        {QStringLiteral("tel"), QStringLiteral("電話"), true, 110},
        {QStringLiteral("cnaddr"), QStringLiteral("地址"), true, 220},
        {QStringLiteral("enconsin1"), QStringLiteral("英文公司"), true, 180},
        {QStringLiteral("enaddr3"), QStringLiteral("英文地址"), true, 220},
        {QStringLiteral("city"), QStringLiteral("城市"), true, 70},
        {QStringLiteral("state"), QStringLiteral("國家"), true, 70},
        {QStringLiteral("zip"), QStringLiteral("郵編"), true, 60},
        {QStringLiteral("update_date"), QStringLiteral("上次修改時間"), true, 130},
        {QStringLiteral("update_name"), QStringLiteral("上次修改人"), true, 80},
        {QStringLiteral("last_date"), QStringLiteral("上次使用時間"), true, 130},
        {QStringLiteral("last_num"), QStringLiteral("使用次數"), true, 60},
    });

    // The captions run in the order of search_fields in FormShow: Radio_3 收件人 goes with its third
    // entry, consinee. Change both together.
    Radio_1->setText(QStringLiteral("客戶代號"));
    Radio_2->setText(QStringLiteral("簡    稱"));
    Radio_3->setText(QStringLiteral("收 件 人"));
    Radio_4->setText(QStringLiteral("電    話"));
    Radio_5->setText(QStringLiteral("收件公司"));
    Radio_6->setText(QStringLiteral("收件地址"));
    Radio_7->hide();

    connect(BitBtn_add, &QPushButton::clicked, this, &To_consinform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_consinform::BitBtn_editClick);
    connect(BitBtn_find, &QPushButton::clicked, this, &To_consinform::BitBtn_findClick);
}

To_consinform::~To_consinform() = default;

void To_consinform::FormShow()
{
    TtabletoolForm::FormShow();
    // Changes and deletes of the list go to the book, matched by the
    // running number.
    if (ServerLink* link = ADOQuery_link)
        ADOQuery->bind_table({[link](DbError* e) { return link->database(e); }, consignee::table,
                              {QStringLiteral("no")}});
    search_fields = QStringList{QStringLiteral("id"),  QStringLiteral("unifyno"), QStringLiteral("consinee"),
                                QStringLiteral("tel"), QStringLiteral("consin"),  QStringLiteral("cnaddr")};
    Radio_2->setChecked(true);
}

// Add and change differ only in the flag. The dialog edits the list's own record set, so a row
// left in Edit or Insert state would stay half finished in the grid.
void To_consinform::run_entry_dialog(bool add_mode)
{
    auto* dialog = To_addconsin_dialog::create_for_mode(add_mode, ADOQuery, this);
    seam::run_dialog(dialog);
    // However the dialog ended, a change it did not post is not kept.
    if (ADOQuery->state() == RecordSet::State::Edit || ADOQuery->state() == RecordSet::State::Insert)
        ADOQuery->cancel();
    // Deletion waits for the event loop, so events still queued for the dialog don't reach a
    // destroyed object.
    dialog->deleteLater();
}

void To_consinform::BitBtn_addClick()
{
    run_entry_dialog(true);
}

void To_consinform::BitBtn_editClick()
{
    // Before the first search there is no row to change. Adding needs none, which is why
    // BitBtn_addClick has no such check.
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    run_entry_dialog(false);
}

void To_consinform::BitBtn_findClick()
{
    // Nothing is read from the dialog afterwards: list, link and count label are handed in, and a
    // result reaches this window through them.
    auto* dialog = To_consin_finddialog::create_for_list(ADOQuery, ADOQuery_link, Label_num, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_consinform::BitBtn_deleteClick()
{
    // Checked before the question, so the user is not asked about a row that isn't there.
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    DbError error;
    // On failure the count stays as it was, and handle_db_error decides whether the message is
    // still to be shown here.
    if (!consignee::delete_current(ADOQuery, &error)) {
        if (handle_db_error(this, error.text))
            show_db_failure(this, {}, error.text);
        return;
    }
    // Read from the record set instead of counting down, so the label agrees with the rows the
    // list really holds.
    Label_num->setText(QString::number(ADOQuery->record_count()));
}

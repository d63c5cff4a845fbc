/*
 * Shows the cost rows of the logged-in station and lets the user search, add, change and copy
 * them. The constructor arranges the buttons, the grid columns and the search group, then starts a
 * one-shot timer whose tick runs load_list. That call fills ADOQuery, the one list that the search
 * and the row editor work on, and then ties it to the server table for writing. While the list is
 * not open, the add, edit, copy and find handlers return without doing anything.
 */
#include "o_costfrm.h"

#include "bitbtn.h"
#include "cost_queries.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "o_addcostdlg.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

To_costForm::To_costForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->hide();
    BitBtn_refresh->hide();
    // 新增, 修改, 复制, 刪除, EXCEL, 關閉.
    BitBtn_copy = make_button<TBitBtn>(Panel5, "BitBtn_copy", QStringLiteral("复制"));
    // Inserting at the index of the delete button puts the copy button directly before it.
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_delete), BitBtn_copy);

    DBEh->set_columns({
        {QStringLiteral("loc_code"), QStringLiteral("站點"), true, 60},
        {QStringLiteral("type"), QStringLiteral("類型"), true, 50},
        {QStringLiteral("dest"), QStringLiteral("批價區域"), true, 80},
        {QStringLiteral("hub"), QStringLiteral("派件方"), true, 80},
        {QStringLiteral("country"), QStringLiteral("送達國家"), true, 90},
        {QStringLiteral("wt_break1"), QStringLiteral("起始重量"), true, 70},
        {QStringLiteral("wt_break2"), QStringLiteral("終止重量"), true, 70},
        {QStringLiteral("igram1"), QStringLiteral("起重"), true, 60},
        {QStringLiteral("ngram1"), QStringLiteral("續重"), true, 60},
        {QStringLiteral("iunit1"), QStringLiteral("起價"), true, 70},
        {QStringLiteral("nunit1"), QStringLiteral("續價"), true, 70},
        {QStringLiteral("igram2"), QString(), false},
        {QStringLiteral("ngram2"), QString(), false},
        {QStringLiteral("iunit2"), QString(), false},
        {QStringLiteral("nunit2"), QString(), false},
        {QStringLiteral("igram3"), QString(), false},
        {QStringLiteral("ngram3"), QString(), false},
        {QStringLiteral("iunit3"), QString(), false},
        {QStringLiteral("nunit3"), QString(), false},
        {QStringLiteral("surcharge"), QString(), false},
        {QStringLiteral("loc_code"), QString(), false},
        {QStringLiteral("id"), QString(), false},
    });

    // The search group replaces the base's search bar.
    Panel2->hide();
    GroupBox_find = make_control<QGroupBox>(this, "GroupBox_find", QStringLiteral("查詢"));
    auto* row = new QHBoxLayout(GroupBox_find);
    // Adds a label and its edit to the row. The edit pointer is taken by reference because the
    // lambda fills the member itself.
    const auto add_edit = [&](QLineEdit*& edit, const char* name, const QString& caption) {
        row->addWidget(new QLabel(caption, GroupBox_find));
        edit = make_control<QLineEdit>(GroupBox_find, name);
        row->addWidget(edit);
    };
    add_edit(Edit_type, "Edit_type", QStringLiteral("類型"));
    add_edit(Edit_dest, "Edit_dest", QStringLiteral("目的地"));
    add_edit(Edit_hub, "Edit_hub", QStringLiteral("派件方"));
    BitBtn_find = make_control<QPushButton>(GroupBox_find, "BitBtn_find", QStringLiteral("查詢"));
    // An auto-default button in a Qt dialog can react to Enter, while here Enter in an edit is
    // meant to move the focus only.
    BitBtn_find->setAutoDefault(false);
    row->addWidget(BitBtn_find);
    row->addStretch(1);
    // The group takes the index of the hidden Panel2, so it appears where that panel stood.
    form_layout()->insertWidget(form_layout()->indexOf(Panel2), GroupBox_find);

    for (QLineEdit* edit : {Edit_type, Edit_dest, Edit_hub})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // The search compares exactly, so the type is normalised before it is used: " ab " becomes
    // "AB". The other two edits keep their text as typed.
    connect(Edit_type, &QLineEdit::editingFinished, this, [this] {
        const QString text = Edit_type->text().trimmed().toUpper();
        if (text != Edit_type->text())
            Edit_type->setText(text);
    });
    connect(BitBtn_find, &QPushButton::clicked, this, &To_costForm::BitBtn_findClick);
    connect(BitBtn_add, &QPushButton::clicked, this, &To_costForm::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_costForm::BitBtn_editClick);
    connect(BitBtn_copy, &QPushButton::clicked, this, &To_costForm::BitBtn_copyClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(load_delay_ms);
    connect(Timer1, &QTimer::timeout, this, &To_costForm::load_list);
    Timer1->start();
}

To_costForm::~To_costForm() = default;

void To_costForm::FormShow()
{
    // The timer runs from construction, not from the show, so load_list fetches the link itself if
    // this has not happened yet.
    ADOQuery_link = TDataModule1::server_link();
}

void To_costForm::load_list()
{
    if (!ADOQuery_link)
        ADOQuery_link = TDataModule1::server_link();
    // Starts out as a link failure, so that a null link takes the same error path below as a
    // failed connection or query.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ServerLink* link = ADOQuery_link) {
        error = DbError();
        const QSqlDatabase db = link->database(&error);
        if (!error.is_error())
            ADOQuery->open_query(db, costs::list_sql(), {login().login_station_code}, &error);
    }
    if (error.is_error()) {
        // A closed list makes the is_active() tests in the button handlers refuse to work on rows
        // that were not loaded.
        ADOQuery->close();
        if (handle_db_error(this, error.text))
            warn_table_open_failed(this, costs::table);
        return;
    }
    // Posts and deletes go straight to the table, by row id.
    ServerLink* link = ADOQuery_link;
    // Reached only after a successful read. The lambda keeps the raw link pointer and asks it for
    // the database each time it is called, so the link must outlive this binding.
    ADOQuery->bind_table({[link](DbError* e) { return link->database(e); }, costs::table, {costs::key}});
}

// Add passes (true, false), edit (false, false) and copy (false, true). The dialog works directly
// on ADOQuery, so its unfinished edits are visible to this form.
void To_costForm::run_editor(bool add_mode, bool copy_mode)
{
    auto* dialog = new To_addcostdialog(add_mode, false, QString(), copy_mode, ADOQuery, this);
    seam::run_dialog(dialog);
    // However the dialog ended, a row it did not post is not kept.
    if (ADOQuery->state() == RecordSet::State::Edit || ADOQuery->state() == RecordSet::State::Insert)
        ADOQuery->cancel();
    dialog->deleteLater();
    DBEh->setFocus();
}

void To_costForm::BitBtn_addClick()
{
    // An open list is enough for adding, even an empty one. Edit and copy also need a row to start
    // from.
    if (ADOQuery->is_active())
        run_editor(true, false);
}

void To_costForm::BitBtn_editClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(false, false);
}

void To_costForm::BitBtn_copyClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(false, true);
}

void To_costForm::BitBtn_findClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    const int before = ADOQuery->current();
    const QString type = Edit_type->text();
    const QString dest = Edit_dest->text();
    const QString hub = Edit_hub->text();
    // Scans from the top, not from the current row, so pressing the button again finds the same
    // first match. All three texts must match: an empty edit is no wildcard and matches only an
    // empty value.
    for (int row = 0; row < ADOQuery->record_count(); ++row) {
        if (ADOQuery->value(row, QStringLiteral("type")).toString() == type
            && ADOQuery->value(row, QStringLiteral("dest")).toString() == dest
            && ADOQuery->value(row, QStringLiteral("hub")).toString() == hub) {
            ADOQuery->set_current(row);
            return;
        }
    }
    ADOQuery->set_current(before);
}

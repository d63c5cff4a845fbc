/*
 * Message board on which a user writes drafts, changes or deletes them, and publishes them. Input
 * passes the check in BitBtn_addClick, is saved by a Tmessage_save, and the draft list is then
 * read again. A non-zero changing_id_ means the input belongs to an existing draft; the list is
 * disabled until end_input resets it. Publishing closes the list, and the next add opens it again.
 * Closing the window with drafts listed offers to publish them first.
 */
#include "leave_wordfrm.h"

#include "datagrid.h"
#include "datamodule1.h"
#include "gridcolumns.h"
#include "l_statdlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "messageboard.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

GridColumn column(const char* field, const QString& title, int width)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    return c;
}

GridColumn hidden(const char* field)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.visible = false;
    return c;
}

// Shared by publish() and FormClose, so a failure while closing reads the same as one from the
// button.
const QString text_publish_failed = QStringLiteral("發布失敗，請重新發布！！！");

bool online()
{
    return login().login_online.load();
}

// A failed write: a lost link goes through the link handling (offline, the
// question), anything else is the window's own message.
void report_write_failure(QObject* owner, const DbError& error, const QString& text)
{
    // The given text is shown only when handle_db_error returns true; otherwise the link handling
    // has dealt with the error.
    if (handle_db_error(owner, error.text))
        seam::error(owner, text);
}

}  // namespace

Tleave_wordForm::Tleave_wordForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("留言板"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    GroupBox_add = make_control<QGroupBox>(this, "GroupBox_add", QStringLiteral("添加留言"));
    Label_subject = make_control<QLabel>(GroupBox_add, "Label_subject", QStringLiteral("主    題："));
    Edit_subject = make_control<QLineEdit>(GroupBox_add, "Edit_subject");
    Radio_1 = make_control<QRadioButton>(GroupBox_add, "Radio_1", QStringLiteral("選擇站點"));
    Radio_2 = make_control<QRadioButton>(GroupBox_add, "Radio_2", QStringLiteral("所有"));
    // Set before the toggled signal is connected below, so choose_targets does not run during
    // construction and the station controls keep their enabled state.
    Radio_1->setChecked(true);
    Label_stat = make_control<QLabel>(GroupBox_add, "Label_stat", QStringLiteral("站    點："));
    Edit_stat = make_control<QLineEdit>(GroupBox_add, "Edit_stat");
    // The text can come only from the picker or from a draft being changed, which keeps its form
    // of names each followed by ";".
    Edit_stat->setReadOnly(true);
    BitBtn_oper = make_button(GroupBox_add, "BitBtn_oper", QStringLiteral("..."));
    Label_memo = make_control<QLabel>(GroupBox_add, "Label_memo", QStringLiteral("內    容："));
    Memo = make_control<QPlainTextEdit>(GroupBox_add, "Memo");
    Label_note = make_control<QLabel>(GroupBox_add, "Label_note", QStringLiteral("留言內容不能為空，不能多余400個字"));
    BitBtn_add = make_button(GroupBox_add, "BitBtn_add", QStringLiteral("添加"));
    BitBtn3 = make_button(GroupBox_add, "BitBtn3", QStringLiteral("清空"));
    BitBtn2 = make_button(GroupBox_add, "BitBtn2", QStringLiteral("全部清空"));

    auto* fields = new QGridLayout(GroupBox_add);
    fields->addWidget(Label_subject, 0, 0);
    fields->addWidget(Edit_subject, 0, 1, 1, 3);
    auto* choice = new QHBoxLayout;
    choice->addWidget(Radio_1);
    choice->addWidget(Radio_2);
    choice->addStretch(1);
    fields->addLayout(choice, 1, 1, 1, 3);
    fields->addWidget(Label_stat, 2, 0);
    fields->addWidget(Edit_stat, 2, 1, 1, 2);
    fields->addWidget(BitBtn_oper, 2, 3);
    fields->addWidget(Label_memo, 3, 0, Qt::AlignTop);
    fields->addWidget(Memo, 3, 1, 1, 3);
    fields->addWidget(Label_note, 4, 1, 1, 3);
    auto* add_buttons = new QHBoxLayout;
    add_buttons->addStretch(1);
    add_buttons->addWidget(BitBtn_add);
    add_buttons->addWidget(BitBtn3);
    add_buttons->addWidget(BitBtn2);
    fields->addLayout(add_buttons, 5, 1, 1, 3);
    fields->setColumnStretch(1, 1);

    GroupBox_list = make_control<QGroupBox>(this, "GroupBox_list", QStringLiteral("最新留言列表"));
    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    DBEh = make_control<DataGrid>(GroupBox_list, "DBEh");
    DBEh->set_record_set(ADOQuery);
    // Besides the six visible columns, the fields of the draft are declared as hidden ones. The
    // handlers read id, ctrname, subject and dialog from the record set.
    DBEh->set_columns({
        column("date", QStringLiteral("留言時間"), 130),
        column("subject", QStringLiteral("主題"), 150),
        column("loc_name", QStringLiteral("留言站點"), 90),
        column("name", QStringLiteral("留言人"), 70),
        column("dialog", QStringLiteral("內容"), 240),
        column("ctrname", QStringLiteral("瀏覽站點"), 160),
        hidden("id"),
        hidden("isproblem"),
        hidden("jobno"),
        hidden("answer"),
        hidden("remark"),
        hidden("status"),
        hidden("loc_code"),
        hidden("ctrno"),
        hidden("clno"),
        hidden("stat_code"),
        hidden("stat_name"),
        hidden("dispose_date"),
        hidden("dispose_name"),
        hidden("isread"),
        hidden("userid"),
    });
    BitBtn5 = make_button(GroupBox_list, "BitBtn5", QStringLiteral("發布"));
    BitBtn_edit = make_button(GroupBox_list, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_del = make_button(GroupBox_list, "BitBtn_del", QStringLiteral("刪除"));
    auto* list = new QVBoxLayout(GroupBox_list);
    list->addWidget(DBEh, 1);
    auto* list_buttons = new QHBoxLayout;
    list_buttons->addStretch(1);
    list_buttons->addWidget(BitBtn5);
    list_buttons->addWidget(BitBtn_edit);
    list_buttons->addWidget(BitBtn_del);
    list->addLayout(list_buttons);

    form_layout()->addWidget(GroupBox_add);
    form_layout()->addWidget(GroupBox_list, 1);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tleave_wordForm::BitBtn_addClick);
    // Clears the stations only, while BitBtn2 clears all three inputs. Neither touches
    // changing_id_, so a change in progress stays one and is still saved under its own id.
    connect(BitBtn3, &QPushButton::clicked, Edit_stat, &QLineEdit::clear);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Edit_stat->clear();
        Edit_subject->clear();
        Memo->clear();
    });
    connect(BitBtn_oper, &QPushButton::clicked, this, &Tleave_wordForm::BitBtn_operClick);
    // The two radio buttons share a parent and exclude each other, so Radio_1 going off means
    // Radio_2 is on; one connection covers both directions.
    connect(Radio_1, &QRadioButton::toggled, this, [this](bool on) { choose_targets(!on); });
    // setText does not emit editingFinished, so trimming here cannot call itself again.
    connect(Edit_subject, &QLineEdit::editingFinished, this,
            [this] { Edit_subject->setText(Edit_subject->text().trimmed()); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tleave_wordForm::BitBtn_editClick);
    connect(BitBtn_del, &QPushButton::clicked, this, &Tleave_wordForm::BitBtn_delClick);
}

Tleave_wordForm::~Tleave_wordForm() = default;

// Choosing all stations drops the picked names, so switching back to single stations starts with
// an empty box.
void Tleave_wordForm::choose_targets(bool to_all)
{
    if (to_all)
        Edit_stat->clear();
    Edit_stat->setEnabled(!to_all);
    BitBtn_oper->setEnabled(!to_all);
}

void Tleave_wordForm::BitBtn_operClick()
{
    // The picker writes to Edit_stat only when it is confirmed; cancelling leaves the earlier
    // choice in place.
    Tl_statdialog picker(Edit_stat, this);
    seam::run_dialog(&picker);
}

// A list that was never opened, or was closed by publish(), counts as having no rows.
bool Tleave_wordForm::list_has_rows() const
{
    return ADOQuery->is_active() && !ADOQuery->is_empty();
}

// Reads the user's drafts anew and returns false if that fails. An id of 0 means no particular
// row; any other id becomes the current row if it is found.
bool Tleave_wordForm::open_drafts(int id)
{
    ServerLink* link = TDataModule1::server_link();
    if (!link) {
        seam::warning(this, QStringLiteral("無法獲取留言的資料！！！"));
        return false;
    }
    // A failed connection goes through handle_db_error first, so a lost link is not also reported
    // as missing data.
    DbError error;
    const QSqlDatabase db = link->database(&error);
    if (error.is_error()) {
        if (handle_db_error(this, error.text))
            seam::warning(this, QStringLiteral("無法獲取留言的資料！！！"));
        return false;
    }
    if (!run_select(this, ADOQuery, db, messageboard::drafts_sql(), QStringLiteral("留言"),
                    messageboard::drafts_values(login().login_userid)))
        return false;
    if (id != 0)
        ADOQuery->locate(QStringLiteral("id"), id);
    return true;
}

// Returns the board to adding: empty input, usable list, no draft being changed. The radio buttons
// keep their position, so the next message starts with the same kind of target.
void Tleave_wordForm::end_input()
{
    Edit_subject->clear();
    Edit_stat->clear();
    Memo->clear();
    GroupBox_list->setEnabled(true);
    changing_id_ = 0;
    BitBtn_add->setText(QStringLiteral("添加"));
}

void Tleave_wordForm::BitBtn_addClick()
{
    if (!online()) {
        ask_reconnect(this);
        return;
    }
    // Answering No to the question drops the change: the input is emptied and the stored draft
    // stays as it was. A new message is saved without a question.
    if (changing()
        && seam::ask(this, QStringLiteral("是否保存修改？"), seam::Yes | seam::No, seam::No) != seam::Yes) {
        end_input();
        return;
    }
    const bool to_all = Radio_2->isChecked();
    const QString subject = Edit_subject->text().trimmed();
    const QString dialog = Memo->toPlainText();
    // An empty refusal text means the message may be saved. Otherwise the focus goes to the
    // subject or the text if one of them is the cause, and the input stays for correction.
    const messageboard::Refusal refusal = messageboard::check_message(subject, dialog, to_all, Edit_stat->text());
    if (!refusal.text.isEmpty()) {
        seam::warning(this, refusal.text);
        if (refusal.focus == messageboard::Field::subject)
            Edit_subject->setFocus();
        else if (refusal.focus == messageboard::Field::dialog)
            Memo->setFocus();
        return;
    }
    // The list is opened before anything is written, so if the drafts cannot be read the message
    // is not saved and the input stays. This happens on the first add and after each publishing.
    if (!ADOQuery->is_active() && !open_drafts())
        return;

    if (!save_)
        save_ = std::make_unique<Tmessage_save>();
    const LoginValues& who = login();
    save_->operator_ = who.login_userid;
    // 0 for a new message, the draft's own id for a change.
    save_->id = changing_id_;
    save_->subject = subject;
    save_->dialog = dialog.trimmed();
    // For all stations the fixed text all_stations is stored instead of names; BitBtn_editClick
    // compares with it to restore the choice.
    save_->ctrname = to_all ? messageboard::all_stations : Edit_stat->text().trimmed();
    save_->ctrno = who.login_network;
    save_->name = who.login_username;
    save_->loc_code = who.login_station_code;
    save_->loc_name = who.login_station_name;
    DbError error;
    const int answer = save_->run(&error);
    // Returns before end_input, so after a failure the input is still there for another try.
    if (answer < 0) {
        report_write_failure(this, error, QStringLiteral("保存留言失敗！！！"));
        return;
    }
    if (answer == Tmessage_save::gone)
        seam::warning(this, QStringLiteral("該留言已發布或已被刪除！！！"));
    // After a save the list is read again with that draft as the current row. If it was gone, 0 is
    // passed and no row is looked for.
    open_drafts(answer == Tmessage_save::saved ? save_->id : 0);
    end_input();
}

void Tleave_wordForm::BitBtn_editClick()
{
    if (!list_has_rows())
        return;
    const QString targets = ADOQuery->field(QStringLiteral("ctrname")).toString();
    Edit_subject->setText(ADOQuery->field(QStringLiteral("subject")).toString());
    Memo->setPlainText(ADOQuery->field(QStringLiteral("dialog")).toString());
    // The stored target text decides the radio button: all_stations selects Radio_2, anything else
    // is taken as a list of names.
    const bool to_all = targets.trimmed() == messageboard::all_stations;
    (to_all ? Radio_2 : Radio_1)->setChecked(true);
    // Called directly because toggled fires only on a change: if the right radio button is already
    // checked, setChecked emits nothing. For all stations this also clears names left from earlier
    // input, and otherwise it enables the box before the names go in.
    choose_targets(to_all);
    if (!to_all)
        Edit_stat->setText(targets);
    changing_id_ = ADOQuery->field(QStringLiteral("id")).toInt();
    // While a draft is being changed, the list and its buttons are disabled, so the draft cannot
    // be deleted, published or swapped for another from here. end_input enables them again.
    GroupBox_list->setEnabled(false);
    BitBtn_add->setText(QStringLiteral("保存修改"));
}

void Tleave_wordForm::BitBtn_delClick()
{
    if (!list_has_rows())
        return;
    // The link is tested before the question, so the user is not asked to confirm a delete that
    // cannot be sent.
    if (!online()) {
        ask_reconnect(this);
        return;
    }
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嘛！！！"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Made at the first delete and kept; user and id are set afresh for each run.
    if (!delete_)
        delete_ = std::make_unique<Tmessage_delete>();
    delete_->operator_ = login().login_userid;
    delete_->id = ADOQuery->field(QStringLiteral("id")).toInt();
    DbError error;
    const int answer = delete_->run(&error);
    if (answer < 0) {
        report_write_failure(this, error, QStringLiteral("刪除記錄失敗！！！"));
        return;
    }
    // The draft was no longer there to delete. The list is read again in this case too, so the
    // outdated row disappears.
    if (answer == Tmessage_delete::gone)
        seam::warning(this, QStringLiteral("該留言已發布或已被刪除！！！"));
    open_drafts();
}

// Returns true only when the drafts were published. FormClose relies on this to decide whether the
// window may close.
bool Tleave_wordForm::publish()
{
    if (!publish_)
        publish_ = std::make_unique<Tmessage_publish>();
    // Only the user is passed, no message id, so publishing does not depend on the list's current
    // row.
    publish_->operator_ = login().login_userid;
    DbError error;
    if (publish_->run(&error) < 0) {
        // The failure is this window's message in every case; a lost link
        // also leaves the program offline.
        if (Tlinkserver_status::classify_error(error.text) != Tlinkserver_status::other_error)
            LinkState::instance().set_online(false);
        seam::error(this, text_publish_failed);
        return false;
    }
    seam::information(this, QStringLiteral("發布成功！！！"));
    // With the list closed, list_has_rows() is false, so closing the window afterwards does not
    // ask about publishing again.
    ADOQuery->close();
    return true;
}

// False when offline, when there is nothing listed, or when publishing failed; the first case
// offers to reconnect, the second is silent.
bool Tleave_wordForm::BitBtn5Click()
{
    if (!online()) {
        ask_reconnect(this);
        return false;
    }
    if (!list_has_rows())
        return false;
    return publish();
}

void Tleave_wordForm::FormClose(QCloseEvent* event)
{
    // Asked only while drafts are listed. No closes the window without publishing, and the drafts
    // remain stored because they were saved when added.
    if (list_has_rows()
        && seam::ask(this, QStringLiteral("是否發布留言？"), seam::Yes | seam::No, seam::No) == seam::Yes) {
        // Offline nothing can be published: the drafts stay, and so does
        // the board.
        bool published = false;
        if (online())
            published = publish();
        else
            seam::error(this, text_publish_failed);
        if (!published) {
            // Ignoring the event keeps the window open, and the return skips the base class's
            // closing steps, so the user can try again or close and answer No.
            event->ignore();
            return;
        }
    }
    TcommonForm::FormClose(event);
}

/*
 * Edits one user through a row of a RecordSet shared with the caller, either a new row or an
 * existing one. Most controls are bound to that row, while the user id and the password are plain
 * fields that FormShow fills and BitBtn_saveClick reads. Saving checks the fields in order, sends
 * a Tuser_save to the server, and posts the row only after the answer is accepted. The row must
 * already be in Insert or Edit state, or saving does nothing. Adding then goes on with a fresh
 * row; changing closes the dialog, and closing during an edit cancels the row.
 */
#include "u_useradddlg.h"

#include "dblookupcomboboxeh.h"
#include "combohelpers.h"
#include "edithelpers.h"
#include "filter.h"
#include "focuscolour.h"
#include "listonly.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "u_userdata.h"
#include "usergroups.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Enter on the number pad carries KeypadModifier, so that bit is masked out; Enter with Shift,
// Ctrl or Alt does not count.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool editing(const RecordSet* rows)
{
    return rows && (rows->state() == RecordSet::State::Insert || rows->state() == RecordSet::State::Edit);
}

}  // namespace

Tu_adduserdialog::Tu_adduserdialog(RecordSet* users, bool add, QWidget* parent)
    : Taddbasicdialog(parent), add_mode(add), users_(users)
{
    setObjectName(QStringLiteral("u_adduserdialog"));
    setWindowTitle(caption_add);

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // Captures row by reference, so each call fills the next grid line; the label member is set
    // through its reference parameter.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in the order the user fills them, which is the tab order.
    DBEdit_ns_code = make_control<tmaskEdit_new>(Panel1, "DBEdit_ns_code");
    DBEdit_ns_code->setMaxLength(20);
    add_row(Label1, "Label1", QStringLiteral("用戶名:"), DBEdit_ns_code);
    DBEdit_name = make_control<DbEdit>(Panel1, "DBEdit_name");
    add_row(Label2, "Label2", QStringLiteral("使用者:"), DBEdit_name);
    DBLookup_code = make_control<TDBLookupComboboxEh>(Panel1, "DBLookup_code");
    add_row(Label3, "Label3", QStringLiteral("站點:"), DBLookup_code);
    DBComboBox_dept = make_control<TUserDbCombo>(Panel1, "DBComboBox_dept");
    DBComboBox_dept->addItem(QStringLiteral("SELF"));
    add_row(Label4, "Label4", QStringLiteral("部門:"), DBComboBox_dept);
    DBCheckBoxEh1 = make_control<DbCheckBox>(Panel1, "DBCheckBoxEh1");
    add_row(Label5, "Label5", QStringLiteral("權限："), DBCheckBoxEh1);
    Edit_password = make_control<QLineEdit>(Panel1, "Edit_password");
    Edit_password->setEchoMode(QLineEdit::Password);
    Edit_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    add_row(Label6, "Label6", QStringLiteral("密碼:"), Edit_password);
    DBComboBox_group = make_control<TUserDbCombo>(Panel1, "DBComboBox_group");
    add_row(Label7, "Label7", QStringLiteral("用戶組:"), DBComboBox_group);
    DBEdit_network = make_control<DbEdit>(Panel1, "DBEdit_network");
    DBEdit_network->setEnabled(false);
    add_row(Label8, "Label8", QStringLiteral("所屬網絡："), DBEdit_network);
    DBEdit_remark = make_control<DbEdit>(Panel1, "DBEdit_remark");
    DBEdit_remark->setMinimumWidth(260);
    add_row(Label9, "Label9", QStringLiteral("備注:"), DBEdit_remark);

    // The lookup list supplies only the station code, stano, to the row's ns_code. The station's
    // name is copied separately by write_station_name.
    ADOQuery_stat = make_control<RecordSet>(this, "ADOQuery_stat");
    DBLookup_code->set_list_source(ADOQuery_stat);
    DBLookup_code->set_key_field(QStringLiteral("stano"));
    DBLookup_code->set_list_field(QStringLiteral("stano"));

    // DBEdit_ns_code is missing here on purpose of the data flow: it holds the user id, whereas
    // the ns_code column is bound to DBLookup_code.
    DBEdit_name->bind(users, QStringLiteral("name"));
    DBLookup_code->bind(users, QStringLiteral("ns_code"));
    DBComboBox_dept->bind(users, QStringLiteral("dept"));
    DBCheckBoxEh1->bind(users, QStringLiteral("level"));
    DBComboBox_group->bind(users, QStringLiteral("group"));
    DBEdit_network->bind(users, QStringLiteral("group1"));
    DBEdit_remark->bind(users, QStringLiteral("remark"));

    connect(DBEdit_ns_code, &tmaskEdit_new::exited, this, [this] { pad_mask_edit_text(DBEdit_ns_code); });
    connect(DBLookup_code, &TDBLookupComboboxEh::exited, this, [this] { write_station_name(); });
    connect(DBComboBox_dept, &TUserDbCombo::exited, this, [this] { combo_left(DBComboBox_dept); });
    connect(DBComboBox_group, &TUserDbCombo::exited, this, [this] { combo_left(DBComboBox_group); });
    connect(BitBtn_save, &QPushButton::clicked, this, &Tu_adduserdialog::BitBtn_saveClick);
}

Tu_adduserdialog::~Tu_adduserdialog() = default;

void Tu_adduserdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    open_local_cache(ADOQuery_stat, QStringLiteral("stat"));
    // Limits the stations to those whose balance equals the network of the logged-in user; a cache
    // that did not open has nothing to filter.
    if (ADOQuery_stat->is_active())
        ADOQuery_stat->set_filter(Filter::eq(QStringLiteral("balance"), login().login_network));

    QStringList groups;
    if (!list_user_groups(this, groups) || groups.isEmpty())
        return;
    DBComboBox_group->clear();
    DBComboBox_group->addItems(groups);
    DBComboBox_group->refresh();
    // The mask stands for "keep the stored password". In add mode BitBtn_saveClick refuses it, so
    // a password must be typed for a new user.
    Edit_password->setText(kept_password);

    if (add_mode) {
        start_new_row();
        setWindowTitle(caption_add);
        focus_field(DBEdit_ns_code);
    } else {
        // The id is not bound, so it is copied in by hand. It stays locked because a change is
        // sent under the id the row already has.
        DBEdit_ns_code->setText(row_text("userid"));
        DBEdit_ns_code->setEnabled(false);
        setWindowTitle(caption_change);
        focus_field(DBEdit_name);
    }
}

// Gives a new row its defaults, at first show and again after each user added. Any state but
// Insert is left alone, so an existing user's network and level are not overwritten.
void Tu_adduserdialog::start_new_row()
{
    if (!users_ || users_->state() != RecordSet::State::Insert)
        return;
    users_->set_field(QStringLiteral("group1"), login().login_network);
    users_->set_field(QStringLiteral("level"), true);
}

QString Tu_adduserdialog::row_text(const char* field) const
{
    return users_ ? users_->field(QString::fromLatin1(field)).toString() : QString();
}

// Disabled fields are not given the focus. The result is false in every case, and the callers here
// discard it.
bool Tu_adduserdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
    return false;
}

// Copies the station name belonging to the row's ns_code into the row. Codes are compared trimmed
// and the first match wins; an empty or unlisted code leaves the station column as it was.
void Tu_adduserdialog::write_station_name()
{
    if (!editing(users_) || !ADOQuery_stat->is_active())
        return;
    const QString code = row_text("ns_code").trimmed();
    const int stano = ADOQuery_stat->field_index(QStringLiteral("stano"));
    const int station = ADOQuery_stat->field_index(QStringLiteral("station"));
    if (code.isEmpty() || stano < 0 || station < 0)
        return;
    for (int row = 0; row < ADOQuery_stat->record_count(); ++row) {
        if (ADOQuery_stat->value(row, stano).toString().trimmed() == code) {
            users_->set_field(QStringLiteral("station"), ADOQuery_stat->value(row, station));
            return;
        }
    }
}

// Text that matches no item of the list brings the focus back to the combo.
void Tu_adduserdialog::combo_left(TUserDbCombo* combo)
{
    // An empty text may leave: 保存 names the missing field itself.
    if (combo->currentText().trimmed().isEmpty() || match_dbcombo_item(combo))
        return;
    take_focus_back(combo);
}

void Tu_adduserdialog::BitBtn_saveClick()
{
    if (!editing(users_))
        return;
    const QString userid = DBEdit_ns_code->text().trimmed();
    if (add_mode && userid.isEmpty())
        return void(refuse(DBEdit_ns_code, text_no_userid));
    if (DBEdit_name->text().trimmed().isEmpty())
        return void(refuse(DBEdit_name, text_no_name));
    // Read from the row, not from the control's text, because the row's code is what is sent
    // below.
    if (row_text("ns_code").trimmed().isEmpty())
        return void(refuse(DBLookup_code, text_no_station));
    if (DBComboBox_dept->currentText().trimmed().isEmpty())
        return void(refuse(DBComboBox_dept, text_no_dept));
    if (DBComboBox_group->currentText().trimmed().isEmpty())
        return void(refuse(DBComboBox_group, text_no_group));
    // A user without a password could never log in; "******" keeps the
    // stored one, which a new user does not have. The password is sent as
    // typed: the login takes it untrimmed.
    const QString password = Edit_password->text();
    // With the mask "******", a change keeps the stored password and an add is refused; blank text
    // is refused in both modes. Trimming serves these tests only, not the password that is sent.
    const bool keep = password.trimmed() == kept_password;
    if (password.trimmed().isEmpty() || (add_mode && keep))
        return void(refuse(Edit_password, text_no_password));
    // A check that cannot run does not stop the save: the server's unique
    // key still refuses a taken id.
    if (add_mode && userlist::id_taken(userid).value_or(false))
        return void(refuse(DBEdit_ns_code, text_id_taken));

    // What leaving the fields does, for a save that came without leaving them.
    write_station_name();
    match_dbcombo_item(DBComboBox_dept);
    match_dbcombo_item(DBComboBox_group);
    Tuser_save save;
    save.operator_ = login().login_userid;
    save.userid = add_mode ? userid : row_text("userid");
    save.name = DBEdit_name->text().trimmed();
    // passwd stays empty when the mask was left in place; otherwise the typed text is scrambled
    // before it is sent.
    save.passwd = keep ? QString() : scramble_login_password(password);
    save.ns_code = row_text("ns_code").trimmed();
    save.station = row_text("station").trimmed();
    save.dept = DBComboBox_dept->currentText().trimmed();
    save.group = DBComboBox_group->currentText().trimmed();
    save.group1 = row_text("group1").trimmed();
    save.level = users_->field(QStringLiteral("level")).toBool();
    save.remark = row_text("remark").trimmed();
    DbError error;
    const std::optional<int> answer = save.run(add_mode ? DataClass::op_add : DataClass::op_change, &error);
    // On a refusal the row is not posted and stays in edit, so the user can correct a field and
    // save again.
    if (!userlist::report_save(this, answer, error))
        return;

    // The list shows what the server stored.
    if (add_mode)
        users_->set_field(QStringLiteral("userid"), userid);
    // Turns an empty text into a null value for the row. name and group need no such step, having
    // been checked as non-empty above.
    const auto stored = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    users_->set_field(QStringLiteral("name"), save.name);
    users_->set_field(QStringLiteral("ns_code"), stored(save.ns_code));
    users_->set_field(QStringLiteral("station"), stored(save.station));
    users_->set_field(QStringLiteral("dept"), stored(save.dept));
    users_->set_field(QStringLiteral("group"), save.group);
    users_->set_field(QStringLiteral("group1"), stored(save.group1.toLower()));
    users_->set_field(QStringLiteral("remark"), stored(save.remark));
    users_->post();

    if (!add_mode) {
        accept();
        return;
    }
    // The next user: 用戶名 and 密碼 keep what was typed.
    users_->append();
    // Must follow append(), since start_new_row acts only in Insert state. The id and password
    // fields are not bound to the row, which is why a new row does not clear them.
    start_new_row();
    focus_field(DBEdit_ns_code);
}

bool Tu_adduserdialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    if (!is_enter(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    const QList<QWidget*> fields{DBEdit_ns_code, DBEdit_name,      DBLookup_code,  DBComboBox_dept, DBCheckBoxEh1,
                                 Edit_password,  DBComboBox_group, DBEdit_network, DBEdit_remark};
    for (QWidget* field : fields) {
        // The focus may sit on a child inside a field, such as the line edit of a combo, so
        // ancestors count as well.
        if (field != focus && !field->isAncestorOf(focus))
            continue;
        // The last field goes straight to the save button instead of to whatever follows it in the
        // tab order.
        if (field == DBEdit_remark)
            BitBtn_save->setFocus(Qt::TabFocusReason);
        else
            focusNextChild();
        return true;
    }
    return false;
}

void Tu_adduserdialog::closeEvent(QCloseEvent* event)
{
    // Drops a row not yet saved, including the fresh one appended after the last user added.
    if (users_ && users_->is_active() && editing(users_))
        users_->cancel();
    Taddbasicdialog::closeEvent(event);
}

/*
 * Builds and runs the small dialog that adds an area or renames the current one. BitBtn_saveClick
 * trims and checks the two fields, then save_area copies them with the user and station into a
 * Tinsertarea and sends it. The result string decides what follows: "1" is a success, a known
 * refusal gives its own warning, and other text goes to the database error handling. The record
 * set passed in supplies the column limits and the values to change, and takes the saved row when
 * it is open.
 */
#include "jb_base_addareadlg.h"

#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Keypad Enter carries KeypadModifier, so that bit is masked out before the test. Shift+Enter or
// Ctrl+Enter does not count as Enter here.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Tjb_base_addareadialog::Tjb_base_addareadialog(bool add, RecordSet* list, QWidget* parent)
    : Taddbasicdialog(parent), add_mode(add), list_(list)
{
    setObjectName(QStringLiteral("jb_base_addareadialog"));
    setWindowTitle(add_mode ? caption_add : caption_change);

    // Qt's tab order follows the order of creation, so the code field has to be made before the
    // name field.
    auto* grid = new QGridLayout(Panel1);
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("區域代號"));
    Edit_areano = make_control<TEdit_new>(Panel1, "Edit_areano");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("區域名稱"));
    Edit_areaname = make_control<TEdit_new>(Panel1, "Edit_areaname");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_areano, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_areaname, 1, 1);
    grid->setColumnMinimumWidth(1, 200);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_addareadialog::BitBtn_saveClick);
}

Tjb_base_addareadialog::~Tjb_base_addareadialog() = default;

void Tjb_base_addareadialog::FormShow()
{
    Taddbasicdialog::FormShow();
    // The limits come before any text is filled in.
    limit_to_column(Edit_areano, list_, QStringLiteral("areano"));
    limit_to_column(Edit_areaname, list_, QStringLiteral("areaname"));
    if (add_mode) {
        clear_fields();
        return;
    }
    // The code says which area is renamed, so it is locked here and the focus starts on the name
    // instead.
    Edit_areano->setEnabled(false);
    if (list_) {
        Edit_areano->setText(list_->field(QStringLiteral("areano")).toString());
        Edit_areaname->setText(list_->field(QStringLiteral("areaname")).toString());
    }
    focus_field(Edit_areaname);
}

void Tjb_base_addareadialog::clear_fields()
{
    Edit_areano->clear();
    Edit_areaname->clear();
    focus_field(Edit_areano);
}

void Tjb_base_addareadialog::refuse(QWidget* field, const QString& text)
{
    // In change mode the code field is disabled and cannot take the focus; the warning then comes
    // alone.
    if (field->isEnabled())
        focus_field(field);
    seam::warning(this, text);
}

void Tjb_base_addareadialog::BitBtn_saveClick()
{
    // The trimmed text is written back, so the user sees what is checked and saved: " A01 "
    // becomes "A01", and a field of blanks becomes empty and is refused.
    Edit_areano->setText(Edit_areano->text().trimmed());
    Edit_areaname->setText(Edit_areaname->text().trimmed());
    if (Edit_areano->text().isEmpty())
        return refuse(Edit_areano, text_no_code);
    if (Edit_areaname->text().isEmpty())
        return refuse(Edit_areaname, text_no_name);
    // save_area has already shown the reason for a failure, so the dialog just stays open with the
    // entries as they are.
    if (!save_area(add_mode))
        return;
    if (add_mode) {
        clear_fields();
        return;
    }
    accept();
}

bool Tjb_base_addareadialog::save_area(bool add)
{
    if (!login().login_online) {
        ask_reconnect(this);
        return false;
    }
    // Trimmed here as well, because save_area is public and can be called without
    // BitBtn_saveClick.
    area_.areano = Edit_areano->text().trimmed();
    area_.areaname = Edit_areaname->text().trimmed();
    area_.operator_ = login().login_userid;
    area_.loc_code = login().login_station_code;
    // The list mirrors the save only while it is open.
    RecordSet* list = list_ && list_->is_active() ? list_.data() : nullptr;
    // The outcome comes back as text. It has to be compared with the known refusals before it is
    // treated as a database error.
    const QString result = area_.save(add ? DataClass::op_add : DataClass::op_change, list);
    if (result == QLatin1String("1"))
        return true;
    if (result == Tinsertarea::result_code_exists)
        refuse(Edit_areano, text_code_exists);
    else if (result == Tinsertarea::result_name_exists)
        refuse(Edit_areaname, text_name_exists);
    else if (result == Tinsertarea::result_gone)
        seam::warning(this, text_gone);
    else if (handle_db_error(this, result))
        // The server's own text goes with it: a code or name another
        // workstation saved a moment ago is told by its duplicate-key text.
        warn_db_failure(this, text_save_failed, result);
    return false;
}

bool Tjb_base_addareadialog::FormShortCut(const QKeyEvent* key)
{
    // The base class sees the key first; what it handles never reaches the field moves below.
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (is_enter(key)) {
        if (focus == Edit_areano) {
            focus_field(Edit_areaname);
            return true;
        }
        if (focus == Edit_areaname) {
            BitBtn_save->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    // Alt+Up is let through, and an open drop-down list keeps Up for moving among its rows.
    // Otherwise Up acts like Shift+Tab, but only while the focus is on a child of this dialog.
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
        if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->view()->isVisible())
            return false;
        if (focus && isAncestorOf(focus)) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return false;
}

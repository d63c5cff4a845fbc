/*
 * Lists consignees for another window to pick from and hands the chosen row back to it. FormShow
 * fills the list through open_list, which reads either the whole table or the rows matching
 * search_key; the refresh button takes the same path. A double-click or Enter on a row runs the
 * base class handling and then, outside edit mode, deliver_row followed by accept, so the caller
 * has its data before the dialog closes.
 */
#include "o_consindlg.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "o_consinquery.h"
#include "o_consinreturn.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The number pad's Enter carries KeypadModifier, which is masked out so that both Enter keys
// count; other modifiers rule the key out.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

To_consindialog::To_consindialog(bool edit_panel, const QString& key, int caller_code, QWidget* caller_window,
                                 QWidget* parent, bool phone)
    : Tbasicdialog(edit_panel, caller_code, parent), search_key(key), by_phone(phone), caller_window_(caller_window)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    DBEh->set_columns({
        {QStringLiteral("id"), QStringLiteral("客戶編號"), false},
        {QStringLiteral("unifyno"), QStringLiteral("簡稱"), true, 100},
        {QStringLiteral("consin"), QStringLiteral("收件公司"), true, 200},
        {QStringLiteral("enconsin1"), QStringLiteral("英文名稱"), false},
        {QStringLiteral("enconsin2"), QString(), false},
        {QStringLiteral("cnaddr"), QString(), false},
        {QStringLiteral("enaddr1"), QString(), false},
        {QStringLiteral("enaddr2"), QString(), false},
        {QStringLiteral("enaddr3"), QString(), false},
        {QStringLiteral("state"), QString(), false},
        {QStringLiteral("tel"), QStringLiteral("電話"), true, 120},
        {QStringLiteral("consinee"), QStringLiteral("收件人"), true, 100},
        {QStringLiteral("zip"), QStringLiteral("郵編"), false},
        {QStringLiteral("country"), QString(), false},
        {QStringLiteral("city"), QString(), false},
    });

    Radio_11->setText(QStringLiteral("簡稱(F1)"));
    Radio_12->setText(QStringLiteral("收件公司(F2)"));
    Radio_13->setText(QStringLiteral("電話(F5)"));
    Radio_14->setText(QStringLiteral("收件人(F6)"));
    // Only four fields can be searched here, so the fifth choice is hidden.
    Radio_15->hide();

    // Refreshing reads with the unchanged search_key, so a list opened for a key stays limited to
    // it.
    connect(BitBtn_refresh, &QPushButton::clicked, this, [this] { open_list(); });
}

To_consindialog::~To_consindialog() = default;

// The dialog is made without a Qt parent, so caller_window receives the row but does not own the
// dialog.
To_consindialog* To_consindialog::create_for_caller(bool edit_panel, const QString& search_key, int caller_code,
                                                    QWidget* caller_window, bool by_phone)
{
    return new To_consindialog(edit_panel, search_key, caller_code, caller_window, nullptr, by_phone);
}

bool To_consindialog::open_list()
{
    if (search_key.isEmpty())
        return open_table(this, ADOQuery, consignee::table);
    ADOQuery->close();
    // A local copy, so that the function bound below holds the link itself and not the dialog. It
    // is called again for later writes, so the link must still exist then.
    ServerLink* link = ADOQuery_link;
    DbError error;
    bool opened = false;
    if (link) {
        const QSqlDatabase db = link->database(&error);
        const consignee::Query query = consignee::picker_query(caller, search_key, by_phone);
        opened = !error.is_error() && ADOQuery->open_query(db, query.sql, query.values, &error);
    }
    // No link, a failed connection and a failed query all end here, with the list closed and
    // nothing bound for writing.
    if (!opened) {
        ADOQuery->close();
        seam::error(this, text_open_failed);
        return false;
    }
    // The edit buttons' 刪除 writes the book.
    ADOQuery->bind_table({[link](DbError* e) { return link->database(e); }, consignee::table,
                          {QStringLiteral("no")}});
    return true;
}

void To_consindialog::FormShow()
{
    open_list();
    // In the same order as Radio_11 to Radio_14: short name, company, phone, consignee. Keep the
    // two lists in step.
    search_fields = QStringList{QStringLiteral("unifyno"), QStringLiteral("consin"), QStringLiteral("tel"),
                                QStringLiteral("consinee")};
    sort_by_column(0);
    Tbasicdialog::FormShow();
}

// These function keys are taken before the base class sees them and put the focus in the search
// box, ready for typing. With a modifier held they go to the base class instead.
bool To_consindialog::FormShortCut(const QKeyEvent& key)
{
    if (key.modifiers() == Qt::NoModifier) {
        QRadioButton* radio = nullptr;
        switch (key.key()) {
        case Qt::Key_F1: radio = Radio_11; break;
        case Qt::Key_F2: radio = Radio_12; break;
        case Qt::Key_F5: radio = Radio_13; break;
        case Qt::Key_F6: radio = Radio_14; break;
        default: break;
        }
        if (radio) {
            radio->setChecked(true);
            ComboBox_search->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return Tbasicdialog::FormShortCut(key);
}

// Guards the row actions: the list must be open, hold rows and have a current one. A negative
// current() means that no row is selected.
bool To_consindialog::has_rows() const
{
    return ADOQuery->is_active() && !ADOQuery->is_empty() && ADOQuery->current() >= 0;
}

void To_consindialog::deliver_row()
{
    if (!has_rows())
        return;
    QVariantList values;
    // Values are collected in field order so that each lines up with its name in fields(); the
    // columns marked false in the grid are included.
    for (int i = 0; i < ADOQuery->field_count(); ++i)
        values << ADOQuery->field(i);
    consignee_return::deliver(caller, caller_window_, lookup_return::Row(ADOQuery->fields(), values));
}

void To_consindialog::DBEhDblClick()
{
    if (!has_rows())
        return;
    Tbasicdialog::DBEhDblClick();
    // In edit mode the double-click belongs to the base class alone: nothing is delivered and the
    // dialog stays open.
    if (edit_mode)
        return;
    deliver_row();
    accept();
}

// Enter acts as a double-click on the current row. It is reported as handled even when there is no
// row, so it goes no further.
bool To_consindialog::DBEhKeyPress(QKeyEvent* key)
{
    if (!is_enter(key))
        return Tbasicdialog::DBEhKeyPress(key);
    if (has_rows()) {
        Tbasicdialog::DBEhKeyPress(key);
        DBEhDblClick();
    }
    return true;
}

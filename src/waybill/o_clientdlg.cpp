/*
 * Shows the shared customer query in a pick grid and hands the row the user picks back to the
 * window that opened the dialog. Showing the form opens and sorts the list; searching moves the
 * current row; a double click or Enter passes that row to customer_return::deliver and then
 * accepts. The query belongs to the data module, so its open state, filter and current row are
 * shared with whoever else uses it. Without a data module list_ stays null, and every path that
 * needs a row goes through has_row() first.
 */
#include "o_clientdlg.h"

#include "datagrid.h"
#include "datamodule_m.h"
#include "localcache.h"
#include "lookupreturn.h"
#include "o_clientreturn.h"
#include "recordset.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

bool is_enter(const QKeyEvent* key)
{
    // The keypad's Enter carries KeypadModifier, so that bit is masked out before the test;
    // Shift+Enter or Ctrl+Enter still fails it.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

GridColumn hidden(const char* field, const char* title = "")
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), false};
}

}  // namespace

To_clientdialog::To_clientdialog(int caller_code, QWidget* caller_window, QWidget* parent)
    : Tbasicdialog(false, caller_code, parent), caller_window_(caller_window)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    // Only borrowed: list_ points at a member of the data module and must not be deleted here.
    if (TDataModule_m* module = TDataModule_m::instance())
        list_ = &module->ADOQuery_agent10;
    if (list_)
        DBEh->set_record_set(list_);

    // The order matters: FormShow sorts by column 0, which has to stay clno.
    DBEh->set_columns({
        {QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 90},
        {QStringLiteral("chname"), QStringLiteral("公司名稱"), true, 220},
        {QStringLiteral("phone"), QStringLiteral("電話"), true, 120},
        {QStringLiteral("ctc_sale"), QStringLiteral("聯絡人"), true, 100},
        hidden("cname", "簡稱"),
        hidden("ename1", "英文名稱"),
        hidden("agree_date", "簽約時間"),
        hidden("caddr"),
        hidden("date"),
        hidden("ename2"),
        hidden("enaddr2"),
        hidden("enaddr1"),
        hidden("city"),
        hidden("state"),
        hidden("country"),
        hidden("email"),
        hidden("post_dist"),
        hidden("faxno"),
        hidden("ctc_acc"),
        hidden("sales_area"),
        hidden("payterm"),
        hidden("bill_cycle"),
        hidden("flag"),
        hidden("susp_date"),
        hidden("oldacct"),
        hidden("lano"),
        hidden("discnt"),
        hidden("account"),
        hidden("invno"),
        hidden("invtitle"),
        hidden("invaddr"),
        hidden("paydate"),
        hidden("remark"),
        hidden("quotype"),
        hidden("balance"),
        hidden("remark1"),
        hidden("dayofweek"),
        hidden("calltime"),
        hidden("redytime"),
    });

    Radio_11->setText(QStringLiteral("客戶代號(F5)"));
    Radio_12->setText(QStringLiteral("公司名稱(F6)"));
    Radio_13->setText(QStringLiteral("電話(F7)"));
    Radio_14->setText(QStringLiteral("聯絡人(F8)"));
    Radio_15->hide();
    // Listed in the order of the captions above, from clno for F5 to ctc_sale for F8.
    search_fields = QStringList{QStringLiteral("clno"), QStringLiteral("chname"), QStringLiteral("phone"),
                                QStringLiteral("ctc_sale")};
}

To_clientdialog::~To_clientdialog() = default;

To_clientdialog* To_clientdialog::create_for_caller(int caller_code, QWidget* caller_window)
{
    // Built without a Qt parent, so the opener has to delete it; caller_window is kept only as the
    // target of the delivery.
    return new To_clientdialog(caller_code, caller_window);
}

RecordSet* To_clientdialog::list() const
{
    return list_;
}

bool To_clientdialog::open_list()
{
    if (!list_)
        return false;
    // A missing or unreadable cache leaves the list closed: nothing to pick.
    if (!list_->is_active() && !open_local_cache(list_, cache_name))
        return false;
    // Another form's filter on the shared list must not hide customers here.
    list_->clear_filter();
    return list_->is_active();
}

void To_clientdialog::FormShow()
{
    // The result is not needed: with no list the dialog still shows, and has_row() keeps every
    // choice from doing anything.
    open_list();
    sort_by_column(0);
    Tbasicdialog::FormShow();
    // Set after the base's FormShow, so the company name is the choice the dialog starts with.
    Radio_12->setChecked(true);
    ComboBox_search->setFocus(Qt::OtherFocusReason);
}

bool To_clientdialog::FormShortCut(const QKeyEvent& key)
{
    if (key.modifiers() == Qt::NoModifier) {
        QRadioButton* radio = nullptr;
        switch (key.key()) {
        case Qt::Key_F5: radio = Radio_11; break;
        case Qt::Key_F6: radio = Radio_12; break;
        case Qt::Key_F7: radio = Radio_13; break;
        case Qt::Key_F8: radio = Radio_14; break;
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

bool To_clientdialog::has_row() const
{
    // The order guards the calls: the pointer first, then the open state, and only then the row
    // position.
    return list_ && list_->is_active() && !list_->is_empty() && list_->current() >= 0;
}

bool To_clientdialog::deliver_row()
{
    if (!has_row())
        return false;
    QVariantList values;
    QVariantMap row;
    for (int i = 0; i < list_->field_count(); ++i) {
        values << list_->field(i);
        // Keys are lower-cased, so an opener can look up "clno" whatever case the query returns.
        row.insert(list_->fields().at(i).name.toLower(), list_->field(i));
    }
    chosen_row_ = row;
    customer_return::deliver(caller, caller_window_, lookup_return::Row(list_->fields(), values));
    // True means there was a row to hand over; a caller code without boxes, or a window already
    // destroyed, still gives true.
    return true;
}

void To_clientdialog::BitBtn_searchClick()
{
    // Remembers the row by its storage number, because its record number changes when the search
    // reorders the list; -1 stands for no current row.
    const int before = has_row() ? list_->storage_row(list_->current()) : -1;
    if (run_search() || before < 0)
        return;
    for (int row = 0; row < list_->record_count(); ++row)
        if (list_->storage_row(row) == before) {
            list_->set_current(row);
            return;
        }
}

void To_clientdialog::DBEhDblClick()
{
    if (!has_row())
        return;
    // The base's handler runs before the delivery, and accept() comes last, so the opener's
    // controls are filled when its modal call returns.
    Tbasicdialog::DBEhDblClick();
    deliver_row();
    accept();
}

bool To_clientdialog::DBEhKeyPress(QKeyEvent* key)
{
    if (!is_enter(key))
        return Tbasicdialog::DBEhKeyPress(key);
    DBEhDblClick();
    // Enter counts as handled even without a current row, so it does not reach the base.
    return true;
}

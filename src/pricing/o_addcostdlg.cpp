/*
 * Edits one cost line directly in the caller's record set. The constructor puts a row into insert
 * or edit state, and the bound controls work on that row, so the checks read the row rather than
 * the controls. Saving tidies the codes, checks the values, may ask the server for an equal line,
 * and posts. FormShow must run before a save, because it keeps the key that the save compares
 * with. Closing by whatever way cancels a row that was not posted.
 */
#include "o_addcostdlg.h"

#include "cost_queries.h"
#include "combohelpers.h"
#include "datamodule1.h"
#include "dblookupcomboboxehdrop.h"
#include "decimal.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace {

// These names tie the bindings, the key and the checks to the same columns; a renamed column has
// to be changed here.
const QString f_type = QStringLiteral("type");
const QString f_dest = QStringLiteral("dest");
const QString f_hub = QStringLiteral("hub");
const QString f_loc_code = QStringLiteral("loc_code");
const QString f_wt_break1 = QStringLiteral("wt_break1");
const QString f_wt_break2 = QStringLiteral("wt_break2");
const QString f_igram1 = QStringLiteral("igram1");
const QString f_ngram1 = QStringLiteral("ngram1");
const QString f_iunit1 = QStringLiteral("iunit1");
const QString f_nunit1 = QStringLiteral("nunit1");
// Looked for in the error text of a failed post, for a duplicate that the error's kind doesn't
// report.
const QString duplicate_word = QStringLiteral("重復鍵");

// The Enter of the number pad carries KeypadModifier, which is masked out so that both Enter keys
// count. Enter with Shift, Ctrl or Alt does not.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

std::optional<Decimal> number(const QVariant& value)
{
    return Decimal::from_variant(value);
}

Decimal limit(int whole)
{
    return Decimal::from_int(whole);
}

}  // namespace

// Add wins over copy when both are set, and neither means a change. The second and third arguments
// are not used. The record set stays the caller's; only the two lookup sets are made as children
// of the dialog.
To_addcostdialog::To_addcostdialog(bool add, bool, const QString&, bool copy, RecordSet* rows, QWidget* parent)
    : Taddbasicdialog(parent), add_mode(add), copy_mode(copy && !add), rows_(rows)
{
    setObjectName(QStringLiteral("o_addcostdialog"));

    ADOQuery_dest = new RecordSet(this);
    ADOQuery_dest->setObjectName(QStringLiteral("ADOQuery_dest"));
    ADOQuery_agent = new RecordSet(this);
    ADOQuery_agent->setObjectName(QStringLiteral("ADOQuery_agent"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // Each call takes one grid row, label in column 0 and field in column 1. FormShortCut finds a
    // label by the field's position in fields(), so both orders must stay the same.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Made in tab order.
    DBComboBox_type = make_control<TCostTypeCombo>(Panel1, "DBComboBox_type");
    DBComboBox_type->addItems({QStringLiteral("SPX"), QStringLiteral("DOX")});
    add_row(Label1, "Label1", QStringLiteral("類型"), DBComboBox_type);
    DBLookup_dest = make_control<TDBLookupComboboxEh>(Panel1, "DBLookup_dest");
    add_row(Label2, "Label2", QStringLiteral("批價區域"), DBLookup_dest);
    DBLookup_hub = make_control<TDBLookupComboboxEhDrop>(Panel1, "DBLookup_hub");
    add_row(Label3, "Label3", QStringLiteral("派件方"), DBLookup_hub);
    DBEdit_wt_break1 = make_control<DbNumberEdit>(Panel1, "DBEdit_wt_break1");
    add_row(Label4, "Label4", QStringLiteral("起始重量"), DBEdit_wt_break1);
    DBEdit_wt_break2 = make_control<DbNumberEdit>(Panel1, "DBEdit_wt_break2");
    add_row(Label5, "Label5", QStringLiteral("終止重量"), DBEdit_wt_break2);
    DBEdit_igram1 = make_control<DbNumberEdit>(Panel1, "DBEdit_igram1");
    add_row(Label6, "Label6", QStringLiteral("起重"), DBEdit_igram1);
    DBEdit_ngram1 = make_control<DbNumberEdit>(Panel1, "DBEdit_ngram1");
    add_row(Label7, "Label7", QStringLiteral("續重"), DBEdit_ngram1);
    DBEdit_iunit1 = make_control<DbNumberEdit>(Panel1, "DBEdit_iunit1");
    add_row(Label8, "Label8", QStringLiteral("起價"), DBEdit_iunit1);
    DBEdit_nunit1 = make_control<DbNumberEdit>(Panel1, "DBEdit_nunit1");
    add_row(Label9, "Label9", QStringLiteral("續價"), DBEdit_nunit1);
    CheckBox_check = make_control<QCheckBox>(Panel1, "CheckBox_check", QStringLiteral("保存時驗證報價是否重复"));
    CheckBox_check->setChecked(true);
    grid->addWidget(CheckBox_check, row, 0, 1, 2);

    // The destination list shows cname but stores zone; the hub list shows and stores clno. This
    // is why dest_left has to turn a typed name back into a zone.
    DBLookup_dest->set_list_source(ADOQuery_dest);
    DBLookup_dest->set_key_field(QStringLiteral("zone"));
    DBLookup_dest->set_list_field(QStringLiteral("cname"));
    DBLookup_hub->set_list_source(ADOQuery_agent);
    DBLookup_hub->set_key_field(QStringLiteral("clno"));
    DBLookup_hub->set_list_field(QStringLiteral("clno"));

    if (rows_) {
        DBComboBox_type->bind(rows_, f_type);
        DBLookup_dest->bind(rows_, f_dest);
        DBLookup_hub->bind(rows_, f_hub);
        const QList<std::pair<DbNumberEdit*, QString>> numbers{
            {DBEdit_wt_break1, f_wt_break1}, {DBEdit_wt_break2, f_wt_break2}, {DBEdit_igram1, f_igram1},
            {DBEdit_ngram1, f_ngram1},       {DBEdit_iunit1, f_iunit1},       {DBEdit_nunit1, f_nunit1}};
        for (const auto& [edit, field] : numbers) {
            edit->set_decimals(2);
            edit->bind(rows_, field);
        }
    }
    // Leaving the type checks it against the list only while a row is open, since otherwise there
    // is nothing to correct.
    connect(DBComboBox_type, &TCostTypeCombo::exited, this, [this] {
        if (editing())
            check_dbcombo_in_list(DBComboBox_type);
    });
    connect(DBLookup_dest, &TDBLookupComboboxEh::exited, this, &To_addcostdialog::dest_left);
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addcostdialog::BitBtn_saveClick);

    // The row the dialog works on.
    if (!rows_ || !rows_->is_active())
        return;
    // Each branch leaves rows_ in insert or edit state, which editing() requires before a save
    // does anything. Without an active record set the constructor has returned already, and saving
    // stays without effect.
    if (add_mode) {
        setWindowTitle(caption_add);
        rows_->append();
        start_new_row();
    } else if (copy_mode) {
        setWindowTitle(caption_copy);
        // The values are collected before append(), because the current row is the new one
        // afterwards and the source can no longer be read through field(i).
        QList<std::pair<int, QVariant>> values;
        for (int i = 0; i < rows_->field_count(); ++i) {
            // The source's own key is left out, so the new row doesn't claim to be the same
            // record.
            if (rows_->fields().at(i).name.compare(costs::key, Qt::CaseInsensitive) == 0)
                continue;
            const QVariant value = rows_->field(i);
            // Nulls and empty strings are not copied, so those fields stay as append() left them.
            if (!value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                values.append({i, value});
        }
        rows_->append();
        for (const auto& [i, value] : values)
            rows_->set_field(i, value);
    } else {
        setWindowTitle(caption_change);
        rows_->edit();
    }
}

To_addcostdialog::~To_addcostdialog() = default;

// The order matters twice: Enter moves to the next entry, and an entry's index is also its grid
// row. A new field belongs at the same place here and in the constructor.
QList<QWidget*> To_addcostdialog::fields() const
{
    return {DBComboBox_type, DBLookup_dest,  DBLookup_hub,  DBEdit_wt_break1, DBEdit_wt_break2,
            DBEdit_igram1,   DBEdit_ngram1,  DBEdit_iunit1, DBEdit_nunit1,    CheckBox_check};
}

// True only between opening a row and posting or cancelling it. The save, dest_left and
// drop_unsaved rely on it to leave a row alone that isn't open.
bool To_addcostdialog::editing() const
{
    return rows_ && (rows_->state() == RecordSet::State::Insert || rows_->state() == RecordSet::State::Edit);
}

// Sets the six numbers of a fresh row to 0. A band start of 0 is valid as it stands, but the other
// five must be raised above 0 before values_pass accepts the row.
void To_addcostdialog::start_new_row()
{
    if (!rows_ || rows_->state() != RecordSet::State::Insert)
        return;
    const QVariant zero = Decimal::from_int(0).to_variant();
    for (const QString& field : {f_igram1, f_ngram1, f_iunit1, f_nunit1, f_wt_break1, f_wt_break2})
        rows_->set_field(field, zero);
}

// Reads the five fields that identify a line. Without a record set the key is made of empty
// values.
To_addcostdialog::Key To_addcostdialog::current_key() const
{
    if (!rows_)
        return {};
    return {rows_->field(f_type), rows_->field(f_dest), rows_->field(f_hub), rows_->field(f_wt_break1),
            rows_->field(f_wt_break2)};
}

// Codes are compared without outer blanks but with regard to case, and weights as numbers rather
// than as text.
bool To_addcostdialog::same_key(const Key& a, const Key& b)
{
    const auto same_text = [](const QVariant& x, const QVariant& y) {
        return x.toString().trimmed() == y.toString().trimmed();
    };
    const auto same_number = [](const QVariant& x, const QVariant& y) {
        const std::optional<Decimal> dx = number(x);
        const std::optional<Decimal> dy = number(y);
        // Two missing numbers count as equal, and a missing one differs from a present one: null
        // and null give true, null and 5 give false.
        return dx && dy ? *dx == *dy : dx.has_value() == dy.has_value();
    };
    return same_text(a.type, b.type) && same_text(a.dest, b.dest) && same_text(a.hub, b.hub)
        && same_number(a.wt_break1, b.wt_break1) && same_number(a.wt_break2, b.wt_break2);
}

// The caches are opened before the lists are refreshed, so the stored codes can be shown by their
// list text. The hub list holds only customers with isagent=true.
void To_addcostdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    open_local_cache(ADOQuery_dest, QStringLiteral("dest"));
    open_local_cache(ADOQuery_agent, QStringLiteral("cust"), QStringLiteral("isagent=true"));
    DBLookup_dest->refresh();
    DBLookup_hub->refresh();
    // Taken after the constructor has filled the row. For a copy this is therefore the source's
    // key, for a change the key before editing.
    shown_key_ = current_key();
    focus_field(DBComboBox_type);
}

// Turns what was typed into a zone from the list. The row changes only for an emptied box or a
// match; other text is dropped and the stored value shown again.
void To_addcostdialog::dest_left()
{
    if (!editing())
        return;
    const QString zone_field = QStringLiteral("zone");
    const QString name_field = QStringLiteral("cname");
    const QString stored = rows_->field(f_dest).toString();
    QString shown;
    // Finds the name that the stored zone is shown by. If the text still equals it, the user
    // changed nothing, and the row is left untouched. A zone that isn't in the list gives an empty
    // name.
    for (int i = 0; i < ADOQuery_dest->record_count() && shown.isEmpty(); ++i)
        if (ADOQuery_dest->value(i, zone_field).toString() == stored)
            shown = ADOQuery_dest->value(i, name_field).toString();
    const QString text = DBLookup_dest->currentText().trimmed();
    if (text == shown)
        return;
    if (text.isEmpty()) {
        rows_->set_field(f_dest, QString());
        return;
    }
    // A typed zone or destination name, without regard to case.
    for (const QString& field : {zone_field, name_field}) {
        // The whole list is searched by zone before names are tried, so a text that is one line's
        // zone and another's name picks the zone. The stored value is the list's own spelling:
        // "a1" typed for zone "A1" stores "A1".
        for (int i = 0; i < ADOQuery_dest->record_count(); ++i) {
            if (ADOQuery_dest->value(i, field).toString().compare(text, Qt::CaseInsensitive) == 0) {
                rows_->set_field(f_dest, ADOQuery_dest->value(i, zone_field).toString());
                DBLookup_dest->refresh();
                return;
            }
        }
    }
    DBLookup_dest->refresh();
}

// Returns false so that values_pass can warn, move the focus and fail in one statement; the save
// ignores the result.
bool To_addcostdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    focus_field(field);
    return false;
}

// Stops at the first failure. The order counts: the required values come first, then the band
// start, then the upper limits, and the comparison of start and end last, when both are known to
// be numbers.
bool To_addcostdialog::values_pass()
{
    // A null fails in the same way as 0 or a negative number, so one message covers an empty field
    // and a zero.
    const auto above_zero = [this](const QString& field) {
        const std::optional<Decimal> d = number(rows_->field(field));
        return d && *d > Decimal::from_int(0);
    };
    if (!above_zero(f_wt_break2))
        return refuse(DBEdit_wt_break2, text_band_end);
    if (!above_zero(f_igram1))
        return refuse(DBEdit_igram1, text_first_weight);
    if (!above_zero(f_ngram1))
        return refuse(DBEdit_ngram1, text_next_weight);
    if (!above_zero(f_iunit1))
        return refuse(DBEdit_iunit1, text_first_price);
    if (!above_zero(f_nunit1))
        return refuse(DBEdit_nunit1, text_next_price);
    // An emptied band start is the band from nothing.
    if (rows_->field(f_wt_break1).isNull())
        rows_->set_field(f_wt_break1, Decimal::from_int(0).to_variant());
    const std::optional<Decimal> start = number(rows_->field(f_wt_break1));
    if (!start || *start < Decimal::from_int(0))
        return refuse(DBEdit_wt_break1, text_band_start);
    // The limits themselves are allowed: a band start of 10000 passes and 10000.01 is refused. The
    // message takes its number from the same table, so the two can't differ.
    const struct {
        DbNumberEdit* edit;
        QString field;
        QString caption;
        int most;
    } limits[] = {
        {DBEdit_wt_break1, f_wt_break1, QStringLiteral("起始重量"), 10000},
        {DBEdit_wt_break2, f_wt_break2, QStringLiteral("終止重量"), 100000},
        {DBEdit_igram1, f_igram1, QStringLiteral("起重"), 10000},
        {DBEdit_ngram1, f_ngram1, QStringLiteral("續重"), 10000},
        {DBEdit_iunit1, f_iunit1, QStringLiteral("起價"), 100000},
        {DBEdit_nunit1, f_nunit1, QStringLiteral("續價"), 100000},
    };
    for (const auto& l : limits) {
        const std::optional<Decimal> d = number(rows_->field(l.field));
        if (d && *d > limit(l.most))
            return refuse(l.edit, QStringLiteral("%1不能大於%2！").arg(l.caption).arg(l.most));
    }
    // The end can be read without a test because above_zero has already found a number in it.
    // Equal bounds are refused: 5 to 5 fails, 5 to 5.01 passes.
    if (!(*number(rows_->field(f_wt_break2)) > *start))
        return refuse(DBEdit_wt_break2, text_band_order);
    return true;
}

// Gives null and blank codes the same form, an empty text, and removes outer blanks. Fields that
// are tidy already are not written. It runs before the key is read, so the server is asked for the
// codes that will be stored.
void To_addcostdialog::tidy_codes()
{
    for (const QString& field : {f_type, f_dest, f_hub}) {
        const QVariant value = rows_->field(field);
        const QString text = value.toString().trimmed();
        if (value.isNull() || text != value.toString())
            rows_->set_field(field, text);
    }
}

// Each early return leaves the row open with its values, so the user can correct it and save
// again.
void To_addcostdialog::BitBtn_saveClick()
{
    if (!editing())
        return;
    tidy_codes();
    if (!values_pass())
        return;
    // Read only now, because tidy_codes and values_pass may both have written to the row.
    const Key key = current_key();
    // With the box unchecked, the unchanged copy and the server lookup are both skipped, and a
    // duplicate shows only when the post is refused.
    if (CheckBox_check->isChecked()) {
        // A change that keeps its key needs no lookup, which would find the line itself. A copy
        // that keeps it would repeat its source. An added row can't match here: it was shown with
        // a band end of 0, and values_pass demands more.
        if (same_key(key, shown_key_)) {
            if (copy_mode) {
                refuse(DBComboBox_type, text_copy_unchanged);
                return;
            }
        } else {
            // Stays without a value when the question couldn't be asked or answered, which is not
            // the same as false, the line not existing.
            std::optional<bool> exists;
            ServerLink* link = TDataModule1::server_link();
            // Starts as the error for a missing link and is cleared once there is one, so the
            // failure branch below has a text in both cases.
            DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
            if (link) {
                error = DbError();
                const QSqlDatabase db = link->database(&error);
                if (!error.is_error())
                    exists = costs::line_exists(db,
                                                {key.type.toString(), key.dest.toString(), key.hub.toString(),
                                                 key.wt_break1, key.wt_break2},
                                                &error);
            }
            // An unanswered lookup ends the save rather than counting as no duplicate. The message
            // appears only if handle_db_error returns true.
            if (!exists) {
                if (handle_db_error(this, error.text))
                    seam::error(this, text_lookup_failed);
                return;
            }
            if (*exists) {
                refuse(DBComboBox_type, text_exists);
                return;
            }
        }
    }
    // Only an added row gets the station of the login; a copied or changed row keeps the loc_code
    // it was filled with.
    if (add_mode)
        rows_->set_field(f_loc_code, login().login_station_code);
    DbError error;
    if (!rows_->post(&error)) {
        // The row stays in edit; the table's key refuses a row that another
        // workstation stored meanwhile.
        if (!handle_db_error(this, error.text))
            return;
        // Either the kind or the wording is enough to report a duplicate, with the same message as
        // the lookup. Other errors are shown with the database's text.
        if (error.kind == DbError::Kind::Duplicate || error.text.contains(duplicate_word))
            refuse(DBComboBox_type, text_exists);
        else
            show_db_failure(this, {}, error.text);
        return;
    }
    if (!add_mode) {
        accept();
        return;
    }
    // After an add the next row is opened at once, for entering several lines in turn. If the user
    // closes instead, drop_unsaved cancels this row.
    rows_->append();
    start_new_row();
    focus_field(DBComboBox_type);
}

// Handles F4, unwanted characters in numbers and Enter, after the base has had the key. True means
// the key is used up; false lets it go on to the control.
bool To_addcostdialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    QWidget* focus = QApplication::focusWidget();
    const QList<QWidget*> list = fields();
    qsizetype at = -1;
    // The focus may lie on a child of the control, such as the line edit inside a combo box, so
    // ancestors count as well.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i) == focus || list.at(i)->isAncestorOf(focus))
            at = i;
    if (at < 0)
        return false;
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier
        && (list.at(at) == DBLookup_dest || list.at(at) == DBLookup_hub)) {
        static_cast<QComboBox*>(list.at(at))->showPopup();
        return true;
    }
    // A comma, blank or letter in a number is refused at once, so "1,5"
    // never becomes 15 unseen.
    if (auto* edit = qobject_cast<DbNumberEdit*>(list.at(at));
        edit && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString typed = key->text();
        bool refused = false;
        // Only printable characters are tested, so Backspace and other control keys pass. Signs
        // and the point pass too; whether the result is a fitting number is left to values_pass.
        for (const QChar c : typed)
            if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.')
                && c != QLatin1Char('-') && c != QLatin1Char('+'))
                refused = true;
        if (refused) {
            // The field's index serves as the grid row here, so the warning names the label that
            // stands beside the field.
            const auto* label = qobject_cast<QLabel*>(
                static_cast<QGridLayout*>(Panel1->layout())->itemAtPosition(int(at), 0)->widget());
            seam::warning(this, (label ? label->text() : QString()) + text_digits_only);
            return true;
        }
    }
    if (!is_enter(key))
        return false;
    // An open list takes its own Enter (the pick).
    if (auto* box = qobject_cast<TDBLookupComboboxEh*>(list.at(at)); box && box->list_open())
        return false;
    // The last price goes straight to the save button and skips the check box. With the last two
    // entries, 8 and 9, handled here, at + 1 is at most 8 and stays within the list.
    if (list.at(at) == DBEdit_nunit1 || list.at(at) == CheckBox_check)
        BitBtn_save->setFocus(Qt::TabFocusReason);
    else
        list.at(at + 1)->setFocus(Qt::TabFocusReason);
    return true;
}

// Harmless to call twice or after a successful post, because nothing is cancelled unless a row is
// still open.
void To_addcostdialog::drop_unsaved()
{
    if (editing())
        rows_->cancel();
}

// Covers closing the window, while done() covers accept and reject. When one leads to the other,
// the second call finds no open row.
void To_addcostdialog::closeEvent(QCloseEvent* event)
{
    drop_unsaved();
    Taddbasicdialog::closeEvent(event);
}

// The row is dropped before the base ends the dialog, so the caller doesn't get its record set
// back with an insert or edit still pending.
void To_addcostdialog::done(int result)
{
    drop_unsaved();
    Taddbasicdialog::done(result);
}

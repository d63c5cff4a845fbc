/*
 * Collects one customs goods line, checks it and hands it to the owning check dialog through
 * apply_item_line; nothing is written to the line set here. The constructor fills the fields from
 * the set's current record in mode_edit and with defaults otherwise. The goods text counts only
 * while it equals goods_name_, so the goods field is filled through choose_goods and emptied by
 * descr_left. After an accepted save the fields are reset, and the dialog closes in mode_edit or
 * waits for the next line.
 */
#include "c_import_adddescrdlg1.h"

#include "c_import_inter_checkdlg1.h"
#include "decimal.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "rowset.h"
#include "seam.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The goods list of the lookups.
constexpr int goods_list_kind = 11;

// What numeric(9,2) and the quantity's numeric(10,2) hold.
const Decimal weight_limit = Decimal::from_int(10'000'000);
// Both limits are exclusive: numeric(9,2) leaves seven integer digits, so 9999999.99 fits and
// 10000000 does not; numeric(10,2) leaves eight.
const Decimal quantity_limit = Decimal::from_int(100'000'000);

// Gives -1 without a set or for an unknown field; the constructor then leaves the edit's length as
// it is.
int size_of(const RecordSet* lines, const char* field)
{
    if (!lines)
        return -1;
    const int i = lines->field_index(QString::fromLatin1(field));
    return i < 0 ? -1 : lines->fields().at(i).size;
}

// An edit without a value counts as zero, so the checks in the save always have a number to
// compare.
Decimal number_of(const tnumberEdit* edit, int scale)
{
    return edit->value().value_or(Decimal(0, scale)).rescaled(scale);
}

}  // namespace

TC_Import_AddDescrdialog1* TC_Import_AddDescrdialog1::create_for_line(int mode, const QString& suffix, int item,
                                                                      const QString& jobno, RecordSet* lines,
                                                                      Tc_import_inter_checkdialog1* owner)
{
    return new TC_Import_AddDescrdialog1(mode, suffix, item, jobno, lines, owner);
}

// lines_ is a plain borrowed pointer, so the set must outlive the dialog; owner_ is a QPointer and
// turns null when the check dialog is destroyed.
TC_Import_AddDescrdialog1::TC_Import_AddDescrdialog1(int mode, const QString& suffix, int item, const QString& jobno,
                                                     RecordSet* lines, Tc_import_inter_checkdialog1* owner)
    : Taddbasic_newdialog(mode, suffix, lines), item_(item), jobno_(jobno), lines_(lines), owner_(owner)
{
    setObjectName(QStringLiteral("C_Import_AddDescrdialog1"));
    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    const auto put = [&](const QString& label, QWidget* control) {
        grid->addWidget(new QLabel(label, Panel1), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    const auto number = [this](const char* name, int decimals) {
        auto* e = make_control<tnumberEdit>(Panel1, name);
        e->set_decimals(decimals);
        return e;
    };
    Edit_jobno = make_control<QLineEdit>(Panel1, "Edit_jobno");
    Edit_jobno->setReadOnly(true);
    Edit_BagNo = make_control<QLineEdit>(Panel1, "Edit_BagNo");
    Edit_InouCode = make_control<QLineEdit>(Panel1, "Edit_InouCode");
    ButtonEdit_descr = make_control<TButtonEdit>(Panel1, "ButtonEdit_descr");
    Edit_Class = make_control<QLineEdit>(Panel1, "Edit_Class");
    edit_Qan = number("edit_Qan", 0);
    Edit_Gw = number("Edit_Gw", 2);
    Edit_Nw = number("Edit_Nw", 2);
    put(QStringLiteral("運單號碼"), Edit_jobno);
    put(QStringLiteral("袋  序  號"), Edit_BagNo);
    put(QStringLiteral("清關袋號"), Edit_InouCode);
    put(QStringLiteral("中文品名"), ButtonEdit_descr);
    put(QStringLiteral("類        別"), Edit_Class);
    put(QStringLiteral("數        量"), edit_Qan);
    put(QStringLiteral("實        重"), Edit_Gw);
    put(QStringLiteral("毛        重"), Edit_Nw);

    // The typed length follows the column sizes of the line set, so a text cannot outgrow its
    // column.
    const QList<std::pair<QLineEdit*, const char*>> limits{
        {Edit_BagNo, "bagno"}, {Edit_InouCode, "inoucode"}, {ButtonEdit_descr, "descr"}, {Edit_Class, "class"}};
    for (const auto& [edit, field] : limits)
        if (const int size = size_of(lines_, field); size > 0)
            edit->setMaxLength(size);

    connect(ButtonEdit_descr, &TButtonEdit::OnButtonClick, this, &TC_Import_AddDescrdialog1::open_goods_list);
    connect(ButtonEdit_descr, &TButtonEdit::exited, this, &TC_Import_AddDescrdialog1::descr_left);
    // These connections come before the one that copies Edit_Gw to Edit_Nw. Qt runs slots in the
    // order of connection, so the copy sees a value already normalised.
    for (tnumberEdit* e : {edit_Qan, Edit_Gw, Edit_Nw})
        connect(e, &tnumberEdit::exited, this, [e] { e->set_value(number_of(e, std::max(0, e->decimals()))); });
    // The clearance weight is usually the customer's too.
    connect(Edit_Gw, &tnumberEdit::exited, this, [this] { Edit_Nw->set_value(number_of(Edit_Gw, 2)); });
    connect(BitBtn_save, &QPushButton::clicked, this, &TC_Import_AddDescrdialog1::BitBtn_saveClick);

    Edit_jobno->setText(jobno_);
    if (mode == mode_edit)
        fill_from_line();
    else
        reset_line();
}

TC_Import_AddDescrdialog1::~TC_Import_AddDescrdialog1() = default;

// Also the fallback of fill_from_line and the last step of a save. The weights start at 0.00,
// which the save refuses, so they have to be entered for each line.
void TC_Import_AddDescrdialog1::reset_line()
{
    Edit_jobno->setText(jobno_);
    Edit_BagNo->clear();
    Edit_InouCode->clear();
    ButtonEdit_descr->clear();
    Edit_Class->clear();
    goods_code_.clear();
    goods_name_.clear();
    edit_Qan->set_value(Decimal::from_int(1));
    Edit_Gw->set_value(Decimal(0, 2));
    Edit_Nw->set_value(Decimal(0, 2));
}

void TC_Import_AddDescrdialog1::fill_from_line()
{
    if (!lines_ || !lines_->is_active() || lines_->is_empty()) {
        reset_line();
        return;
    }
    // No row is passed, so the line to change must be the set's current record when the dialog is
    // created.
    const auto text = [this](const char* f) { return lines_->field(QString::fromLatin1(f)).toString(); };
    const auto number = [this](const char* f, int scale) {
        // A null or unreadable number is shown as zero.
        return Decimal::from_variant(lines_->field(QString::fromLatin1(f))).value_or(Decimal(0, scale)).rescaled(scale);
    };
    Edit_BagNo->setText(text("bagno"));
    Edit_InouCode->setText(text("inoucode"));
    Edit_Class->setText(text("class"));
    choose_goods(text("descrno"), text("descr"));
    edit_Qan->set_value(number("qan", 0));
    Edit_Gw->set_value(number("gw", 2));
    Edit_Nw->set_value(number("nw", 2));
}

// Keeps the code, the name, the button edit's own copies and the shown text in step; a text set
// alone would be emptied by descr_left.
void TC_Import_AddDescrdialog1::choose_goods(const QString& code, const QString& name)
{
    goods_code_ = code;
    goods_name_ = name;
    // open_goods_list passes these very members as arguments; assigning a QString to itself leaves
    // it unchanged.
    ButtonEdit_descr->strcurrstano = code;
    ButtonEdit_descr->strcurrstation = name;
    ButtonEdit_descr->setText(name);
}

void TC_Import_AddDescrdialog1::open_goods_list()
{
    if (pick_into_button_edit(ButtonEdit_descr, goods_list_kind))
        choose_goods(ButtonEdit_descr->strcurrstano, ButtonEdit_descr->strcurrstation);
}

void TC_Import_AddDescrdialog1::descr_left()
{
    // The name must be the one chosen from the list.
    if (ButtonEdit_descr->text() == goods_name_)
        return;
    // Code and name go together, so an old code cannot be saved under an emptied name.
    ButtonEdit_descr->clear();
    goods_code_.clear();
    goods_name_.clear();
    ButtonEdit_descr->strcurrstano.clear();
    ButtonEdit_descr->strcurrstation.clear();
}

bool TC_Import_AddDescrdialog1::FormShortCut(const QKeyEvent* key)
{
    // F4 with a modifier, or with the focus elsewhere, is left to the base dialog.
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier
        && QApplication::focusWidget() == ButtonEdit_descr) {
        open_goods_list();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

// The focus moves after the warning call has returned. The result is false in every case, and the
// save returns by itself after calling it.
bool TC_Import_AddDescrdialog1::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field && field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
    return false;
}

// Takes the largest number plus one, not the count, so gaps do no harm: items 1, 2 and 5 give 6,
// and an empty set gives 1.
int TC_Import_AddDescrdialog1::next_item() const
{
    int largest = 0;
    if (lines_ && lines_->is_active())
        for (int r = 0; r < lines_->record_count(); ++r)
            largest = std::max(largest, lines_->value(r, QStringLiteral("item")).toInt());
    return largest + 1;
}

// The first failed check warns, focuses its field and stops, leaving the typed values in place.
void TC_Import_AddDescrdialog1::BitBtn_saveClick()
{
    for (QLineEdit* e : {Edit_BagNo, Edit_InouCode, Edit_Class})
        e->setText(e->text().trimmed());
    // A chosen name with a blank typed after it no longer equals goods_name_, so it is emptied
    // here and refused below.
    if (ButtonEdit_descr->text().trimmed() != ButtonEdit_descr->text())
        descr_left();
    const Decimal qan = number_of(edit_Qan, 0);
    const Decimal gw = number_of(Edit_Gw, 2);
    const Decimal nw = number_of(Edit_Nw, 2);
    if (Edit_InouCode->text().isEmpty()) {
        refuse(Edit_InouCode, QStringLiteral("清關袋號不能為空！！！"));
        return;
    }
    if (ButtonEdit_descr->text().isEmpty() || goods_name_.isEmpty()) {
        refuse(ButtonEdit_descr, QStringLiteral("中文品名不能為空！！！"));
        return;
    }
    if (gw.sign() <= 0) {
        refuse(Edit_Gw, QStringLiteral("實重不能為零！！！"));
        return;
    }
    if (nw.sign() <= 0) {
        refuse(Edit_Nw, QStringLiteral("毛重不能為零！！！"));
        return;
    }
    // The server keeps no negative quantity and no number beyond its
    // columns; said here rather than as a failed save later.
    if (qan.sign() < 0) {
        refuse(edit_Qan, QStringLiteral("數量不能為負數！！！"));
        return;
    }
    if (!(qan < quantity_limit) || !(gw < weight_limit) || !(nw < weight_limit)) {
        // Tests in the order of the condition above, so with several values too large the quantity
        // is focused first, then Edit_Gw.
        refuse(!(qan < quantity_limit) ? static_cast<QWidget*>(edit_Qan) : !(gw < weight_limit) ? Edit_Gw : Edit_Nw,
               QStringLiteral("數值過大！！！"));
        return;
    }
    int item = item_;
    int mode_now = mode;
    // A change without an item number is saved as a new line; the dialog's own mode stays, so it
    // still closes afterwards.
    if (mode_now != mode_edit || item == 0) {
        item = next_item();
        mode_now = mode_add;
    }
    if (lines_ && lines_->is_active()) {
        for (int r = 0; r < lines_->record_count(); ++r) {
            // The line being changed is skipped, or keeping its goods would count as a duplicate
            // of itself.
            if (lines_->value(r, QStringLiteral("item")).toInt() == item)
                continue;
            const QString code = lines_->value(r, QStringLiteral("descrno")).toString().trimmed();
            // Goods are compared by code, not by name: "ab1 " and "AB1" are the same.
            if (code.compare(goods_code_.trimmed(), Qt::CaseInsensitive) == 0) {
                refuse(ButtonEdit_descr, QStringLiteral("品名不能重复！！！"));
                return;
            }
        }
    }
    if (!owner_)
        return;
    // nw stands before gw in this call; both are Decimal, so swapping them would still compile.
    const int answer = owner_->apply_item_line(mode_now, Edit_BagNo->text(), nw, gw, qan, Edit_Class->text(),
                                               goods_code_, goods_name_, Edit_InouCode->text(), item);
    // Any answer but 1 leaves the dialog open with its values.
    if (answer != 1)
        return;
    reset_line();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    if (mode == mode_edit)
        accept();
}

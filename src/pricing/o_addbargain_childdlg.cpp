/*
 * Lets the clerk add or change one route of a contract and passes the result to the contract
 * window, whose save_route() does the saving. The kind decides where codes come from: 1 means
 * hubs, any other value destinations. FormShow() fills the choice lists first and then shows
 * either the current row or blank fields. Leaving a box tidies its content, and the save button
 * checks the fields in turn before it calls the window. After an add the dialog stays open for the
 * next route; after a change it closes.
 */
#include "o_addbargain_childdlg.h"

#include "combobox_new.h"
#include "combohelpers.h"
#include "company.h"
#include "d_bargain.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "link_masterdata.h"
#include "listonly.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "o_bargainfrm.h"
#include "recordset.h"
#include "seam.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes of table bargain_child.
constexpr int code_width = 20;
constexpr int name_width = 30;
constexpr int currency_width = 10;
// The remark box has no length limit of its own, so this width is applied when the route is saved.
constexpr int remark_width = 100;

// Every cache names its code stano and its name station.
const QString code_column = QStringLiteral("stano");
const QString name_column = QStringLiteral("station");
constexpr int currency_cache = 13;  // Tlink_masterdata's "[currency]"

}  // namespace

// The prefix is the word for the kind of route and goes into the captions, the question about an
// empty code and the default name. Without a form there is no list to show, and saving does
// nothing.
To_addbargain_childdialog::To_addbargain_childdialog(int mode, int kind, const QString& bargain_no,
                                                     const QString& prefix, To_bargainform* form)
    : Taddbasic_newdialog(mode, prefix, form ? form->ADOQuery2 : nullptr),
      form_(form),
      kind_(kind),
      bargain_no_(bargain_no),
      prefix_(prefix)
{
    setObjectName(QStringLiteral("o_addbargain_childdialog"));
    codes_ = make_control<RecordSet>(this, "ADOQuery_code");

    auto* column = new QVBoxLayout(Panel1);
    auto* fields = new QWidget(Panel1);
    auto* grid = new QGridLayout(fields);
    int row = 0;
    // Puts one caption and its field on the next grid row, with an optional third widget beside
    // the field, such as the lookup button.
    const auto add_row = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, fields), row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    edit_bargain_childno = make_control<TEdit_new>(fields, "edit_bargain_childno");
    edit_bargain_childno->setMaxLength(code_width);
    bitbtn_childno = make_button(fields, "bitbtn_childno", QStringLiteral("..."));
    bitbtn_childno->setFixedWidth(28);
    // Clicking the button must not pull the focus out of the code box, since leaving that box
    // starts its code check.
    bitbtn_childno->setFocusPolicy(Qt::NoFocus);
    add_row(prefix + QStringLiteral("代號"), edit_bargain_childno, bitbtn_childno);
    edit_bargain_childname = make_control<TEdit_new>(fields, "edit_bargain_childname");
    edit_bargain_childname->setMaxLength(name_width);
    add_row(prefix + QStringLiteral("名稱"), edit_bargain_childname);
    combobox_hub_area = make_control<TComboBox_new>(fields, "combobox_hub_area");
    add_row(QStringLiteral("批價分區"), combobox_hub_area);
    combobox_bargain_type = make_control<TComboBox_new>(fields, "combobox_bargain_type");
    combobox_bargain_type->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    add_row(QStringLiteral("批價方式"), combobox_bargain_type);
    ComboBox_bargain_cur = make_control<TComboBox_new>(fields, "ComboBox_bargain_cur");
    add_row(QStringLiteral("幣    別"), ComboBox_bargain_cur);
    Memo_remark = make_control<QPlainTextEdit>(fields, "Memo_remark");
    // Tab moves on to the next field instead of being typed into the remark.
    Memo_remark->setTabChangesFocus(true);
    Memo_remark->setFixedHeight(60);
    add_row(QStringLiteral("備    注"), Memo_remark);
    grid->setColumnMinimumWidth(1, 220);
    column->addWidget(fields);

    connect(edit_bargain_childno, &TEdit_new::exited, this, &To_addbargain_childdialog::edit_bargain_childnoExit);
    connect(bitbtn_childno, &QPushButton::clicked, this, &To_addbargain_childdialog::bitbtn_childnoClick);
    // The zone scheme box is not among these; its text is trimmed and tested for being empty when
    // the route is saved.
    for (TComboBox_new* combo : {combobox_bargain_type, ComboBox_bargain_cur})
        connect(combo, &TComboBox_new::exited, this, [this, combo] { combo_exit(combo); });
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addbargain_childdialog::BitBtn_saveClick);
}

To_addbargain_childdialog::~To_addbargain_childdialog() = default;

QString To_addbargain_childdialog::empty_code_question() const
{
    // The prefix stands in the text twice, once for the code and once for the "other" route that
    // would be created.
    return prefix_ + QStringLiteral("代號不能為空，是否設置為其他") + prefix_ + QStringLiteral("?");
}

void To_addbargain_childdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    Tlink_masterdata binder;
    RecordSet* currencies = nullptr;
    if (binder.bind(currencies, currency_cache))
        fill_combo_from_table(ComboBox_bargain_cur, currencies, true, QStringLiteral("cu_no"),
                              QStringLiteral("[currency]"));
    // The list is rebuilt before the row's values are shown; a clear() after them would wipe the
    // scheme just set. If the form gives no schemes the list stays empty.
    combobox_hub_area->clear();
    if (form_)
        if (const std::optional<QStringList> schemes = form_->zone_scheme_codes(this))
            combobox_hub_area->addItems(*schemes);
    // A change opened without a current row also shows blank fields and an open code box; the mode
    // itself is left as it was.
    const bool has_row = DataSource && DataSource->is_active() && !DataSource->is_empty();
    if (mode == mode_add || !has_row) {
        edit_bargain_childno->setEnabled(true);
        clear_fields();
        focus_field(edit_bargain_childno);
        return;
    }
    const auto text = [this](const char* f) { return DataSource->field(QString::fromLatin1(f)).toString(); };
    edit_bargain_childno->setText(text("bargain_childno"));
    // The code of an existing route is fixed. The lookup button tests this same state, so it can't
    // replace the code either.
    edit_bargain_childno->setEnabled(false);
    edit_bargain_childname->setText(text("bargain_childname"));
    combobox_hub_area->setCurrentText(text("hub_area"));
    combobox_bargain_type->setCurrentText(text("bargain_type"));
    ComboBox_bargain_cur->setCurrentText(text("bargain_cur"));
    Memo_remark->setPlainText(text("remark"));
    // The code box is disabled in this case, so the focus starts on the pricing method.
    focus_field(combobox_bargain_type);
}

void To_addbargain_childdialog::clear_fields()
{
    edit_bargain_childno->clear();
    edit_bargain_childname->clear();
    combobox_hub_area->setCurrentIndex(-1);
    combobox_hub_area->setCurrentText(QString());
    combobox_bargain_type->setCurrentIndex(-1);
    combobox_bargain_type->setCurrentText(QString());
    // A new route starts with the company's own currency rather than a blank one.
    ComboBox_bargain_cur->setCurrentText(company().company_cur);
    Memo_remark->clear();
}

bool To_addbargain_childdialog::FormShortCut(const QKeyEvent* key)
{
    // F4 stands for the lookup button only while the code box has the focus; other keys go on to
    // the base dialog.
    if (key->key() == Qt::Key_F4 && QApplication::focusWidget() == edit_bargain_childno) {
        bitbtn_childnoClick();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

void To_addbargain_childdialog::bitbtn_childnoClick()
{
    // The button itself stays enabled during a change, so the check for a fixed code is made here.
    if (!edit_bargain_childno->isEnabled())
        return;
    pick_into_controls(edit_bargain_childno, edit_bargain_childname, kind_ == 1 ? hub_lookup : destination_lookup);
    // Back in the code box, so that leaving it runs the code check on the picked code too.
    focus_field(edit_bargain_childno);
}

void To_addbargain_childdialog::edit_bargain_childnoExit()
{
    // Must follow the same rule as the lookup button, or a code picked from one source would be
    // checked against the other and cleared.
    const QString cache = kind_ == 1 ? QStringLiteral("hub") : QStringLiteral("dest");
    const CodeAndName found = code_to_name_from_cache(edit_bargain_childno->text(), cache, name_column,
                                                      code_column, codes_);
    // A code the cache does not know clears both, so that only known codes
    // (or the "OTH" of an empty one) become routes.
    edit_bargain_childno->setText(found.code);
    // The name is replaced along with the code, so a name typed by hand is overwritten each time
    // the code box is left.
    edit_bargain_childname->setText(found.name);
}

void To_addbargain_childdialog::combo_exit(TComboBox_new* combo)
{
    // Blanks around the text are removed before matching. Text that matches no item brings the
    // focus back to the box.
    combo->setCurrentText(combo->currentText().trimmed());
    if (!match_combo_item(combo))
        take_focus_back(combo);
}

// Warns and then puts the clerk on the field at fault. It returns nothing, so the save can end
// with "return refuse(...)" in one statement.
void To_addbargain_childdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    focus_field(field);
}

void To_addbargain_childdialog::BitBtn_saveClick()
{
    if (!form_)
        return;
    edit_bargain_childno->setText(edit_bargain_childno->text().trimmed());
    edit_bargain_childname->setText(edit_bargain_childname->text().trimmed());
    if (edit_bargain_childno->text().isEmpty()) {
        // No is the preset button, and any answer but Yes ends the save with the dialog still
        // open.
        if (seam::ask(this, empty_code_question(), seam::Yes | seam::No, seam::No) != seam::Yes)
            return;
        // The "other" route gets a fixed code and a name built from the prefix, in place of
        // whatever name was typed.
        edit_bargain_childno->setText(other_code);
        edit_bargain_childname->setText(QStringLiteral("其他") + prefix_);
    }
    // What leaving the boxes does, for a save that came without leaving them.
    for (TComboBox_new* combo : {combobox_bargain_type, ComboBox_bargain_cur}) {
        combo->setCurrentText(combo->currentText().trimmed());
        // The outcome is not looked at here, unlike on leaving a box: the focus stays put and the
        // tests below do the refusing.
        match_combo_item(combo);
    }
    combobox_hub_area->setCurrentText(combobox_hub_area->currentText().trimmed());
    if (combobox_hub_area->currentText().isEmpty())
        return refuse(combobox_hub_area, text_no_scheme);
    // findText() answers -1 for text that is no item, so only A to D pass. It compares case by
    // default: a typed "a" passes only if the matching above has turned it into "A".
    if (combobox_bargain_type->currentText().isEmpty() || combobox_bargain_type->findText(
            combobox_bargain_type->currentText()) < 0)
        return refuse(combobox_bargain_type, text_no_method);
    if (ComboBox_bargain_cur->currentText().isEmpty())
        return refuse(ComboBox_bargain_cur, text_no_currency);
    // Remark and currency are cut to the table's sizes here: of a remark of 130 characters the
    // first 100 are sent. Code and name were limited by their edit boxes already.
    const QString result = form_->save_route(
        this, mode, Memo_remark->toPlainText().left(remark_width), ComboBox_bargain_cur->currentText().left(currency_width),
        combobox_bargain_type->currentText(), combobox_hub_area->currentText(), edit_bargain_childname->text(),
        edit_bargain_childno->text(), bargain_no_);
    // Any other result keeps the dialog open with everything the clerk typed.
    if (result != bargain::result_done)
        return;
    // An add empties the fields and waits for the next route of the same contract, so several can
    // be entered in a row; a change is finished and closes the dialog.
    if (mode == mode_add) {
        clear_fields();
        focus_field(edit_bargain_childno);
    } else {
        accept();
    }
}

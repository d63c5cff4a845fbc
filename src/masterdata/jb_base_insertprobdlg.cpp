/*
 * Edits one status code with its Chinese and English texts and its category, and passes them to
 * the list window that opened it. Showing the form limits the texts to the list's column widths,
 * loads the categories, and then either copies the current row or starts empty. Saving first
 * normalises the fields in place, then checks them, so the checks, the screen and the stored row
 * all see the same text. A saved add leaves the form open for the next code, while a saved change
 * closes it.
 */
#include "jb_base_insertprobdlg.h"

#include "combobox_new.h"
#include "d_jb_base_prob.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "jb_base_probfrm.h"
#include "listonly.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Tjb_base_insertprobdialog::Tjb_base_insertprobdialog(int mode, Tjb_base_probform* list)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list)
{
    setObjectName(QStringLiteral("jb_base_insertprobdialog"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    int row = 0;
    // Sets the label member through the reference and advances `row`, so the calls below must stay
    // in the order the rows should appear.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_id = make_control<TEdit_new>(Panel1, "Edit_id");
    add_row(Label1, "Label1", QStringLiteral("狀態代號"), Edit_id);
    Edit_reason = make_control<TEdit_new>(Panel1, "Edit_reason");
    add_row(Label2, "Label2", QStringLiteral("中文備注"), Edit_reason);
    Edit_ereason = make_control<TEdit_new>(Panel1, "Edit_ereason");
    add_row(Label3, "Label3", QStringLiteral("英文備注"), Edit_ereason);
    ComboBox_status = make_control<TComboBox_new>(Panel1, "ComboBox_status");
    add_row(Label4, "Label4", QStringLiteral("狀態分類"), ComboBox_status);
    grid->setColumnMinimumWidth(1, 300);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_insertprobdialog::BitBtn_saveClick);
}

Tjb_base_insertprobdialog::~Tjb_base_insertprobdialog() = default;

// Without a data source the result is an empty text, so FormShow() can fill the fields without
// testing for one.
QString Tjb_base_insertprobdialog::list_text(const char* field) const
{
    return DataSource ? DataSource->field(QString::fromLatin1(field)).toString() : QString();
}

void Tjb_base_insertprobdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // The widths are known only while the list is open. They are set before the row's texts are
    // filled in further down.
    if (DataSource && DataSource->is_active()) {
        limit_to_column(Edit_id, DataSource, QStringLiteral("id"));
        limit_to_column(Edit_reason, DataSource, QStringLiteral("reason"));
        limit_to_column(Edit_ereason, DataSource, QStringLiteral("ereason"));
    }
    // The items become the categories; the text the box held stays.
    const QString text = ComboBox_status->currentText();
    ComboBox_status->clear();
    ComboBox_status->addItems(Tjb_base_prob::status_kind_items());
    // Clearing and refilling the box changes its text, and index -1 empties it again, so the
    // remembered text can only be put back after this step.
    ComboBox_status->setCurrentIndex(-1);
    ComboBox_status->setEditText(text);

    if (mode == mode_edit) {
        Edit_id->setText(list_text("id"));
        Edit_reason->setText(list_text("reason"));
        Edit_ereason->setText(list_text("ereason"));
        ComboBox_status->setEditText(list_text("status"));
        // The code is what tells the save which status to change, so it is shown but locked, and
        // the focus starts in the first text that can be edited.
        Edit_id->setEnabled(false);
        focus_field(Edit_reason);
    } else {
        clear_fields();
    }
}

// Serves both the opening of an add form and the moment after a saved add.
void Tjb_base_insertprobdialog::clear_fields()
{
    Edit_id->clear();
    Edit_reason->clear();
    Edit_ereason->clear();
    if (Edit_id->isEnabled())
        focus_field(Edit_id);
}

void Tjb_base_insertprobdialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
}

void Tjb_base_insertprobdialog::BitBtn_saveClick()
{
    // Once the list window is gone there is nothing to save through, so the click ends before any
    // field is touched.
    if (!list_)
        return;
    // The cleaned texts are written back before the checks: " a1 " becomes "A1", and a code of
    // blanks only becomes empty and is refused below.
    Edit_id->setText(Edit_id->text().trimmed().toUpper());
    Edit_reason->setText(Edit_reason->text().trimmed());
    Edit_ereason->setText(Edit_ereason->text().trimmed());
    // What leaving 狀態分類 does, for a save that came without leaving it.
    check_list_only(ComboBox_status);

    // Only the first problem is reported, in the order code, Chinese text, category. The English
    // text is not checked and may be empty.
    if (Edit_id->text().isEmpty())
        return refuse(Edit_id, text_no_id);
    if (Edit_reason->text().isEmpty())
        return refuse(Edit_reason, text_no_reason);
    if (ComboBox_status->currentText().isEmpty())
        return refuse(ComboBox_status, text_no_status);

    // All four values are strings, so a wrong order would still compile: category, English text,
    // Chinese text, code. Any result but result_saved keeps the form open with its entries.
    if (list_->save_prob(this, mode, ComboBox_status->currentText(), Edit_ereason->text(), Edit_reason->text(),
                         Edit_id->text())
        != Tjb_base_prob::result_saved)
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
}

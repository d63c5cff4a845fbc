/*
 * Edits the code, name and remark of one pricing scheme and passes them to the owning window to
 * store. The show sizes the three edits to the columns of the window's scheme list, then loads the
 * current scheme or empties the fields. Saving trims and checks the entries before calling
 * save_quote_area(); after a success an edit closes the dialog, while an add clears it for the
 * next scheme.
 */
#include "o_addquote_areadlg.h"

#include "edit_new.h"
#include "focuscolour.h"
#include "namedcontrol.h"
#include "o_hub_areafrm.h"
#include "recordset.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The edit takes no more characters than the list's column holds.
void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column, int fallback)
{
    // A missing list or column gives index -1 and so size 0, which selects the fallback. A quoteno
    // column of size 12 would limit the edit to 12 characters, and one without a size to the 20
    // passed in by FormShow().
    const int index = list ? list->field_index(column) : -1;
    const int size = index >= 0 ? list->fields().at(index).size : 0;
    edit->setMaxLength(size > 0 ? size : fallback);
}

}  // namespace

// A null form is tolerated: the base then gets no list, the limits fall back to their defaults,
// and saving does nothing.
To_addquote_areadialog::To_addquote_areadialog(int mode, const QString& suffix, To_hub_areaform* form)
    : Taddbasic_newdialog(mode, suffix, form ? form->ADOQuery_quote_area : nullptr, design_caption), form_(form)
{
    setObjectName(QStringLiteral("o_addquote_areadialog"));

    auto* grid = new QGridLayout(Panel1);
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("代號"));
    Edit_quoteno = make_control<TEdit_new>(Panel1, "Edit_quoteno");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("名稱"));
    Edit_quotename = make_control<TEdit_new>(Panel1, "Edit_quotename");
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("備注"));
    Edit_remark = make_control<TEdit_new>(Panel1, "Edit_remark");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_quoteno, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_quotename, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_remark, 2, 1);
    grid->setColumnMinimumWidth(1, 220);

    connect(BitBtn_save, &QPushButton::clicked, this, &To_addquote_areadialog::BitBtn_saveClick);
}

To_addquote_areadialog::~To_addquote_areadialog() = default;

void To_addquote_areadialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // The limits come before the texts are loaded, because a line edit cuts its text to the
    // maximum length in force.
    limit_to_column(Edit_quoteno, DataSource, QStringLiteral("quoteno"), 20);
    limit_to_column(Edit_quotename, DataSource, QStringLiteral("quotename"), 30);
    limit_to_column(Edit_remark, DataSource, QStringLiteral("remark"), 60);
    if (mode == mode_edit) {
        // The code stays fixed while editing and is sent back with the changed name and remark.
        Edit_quoteno->setEnabled(false);
        if (DataSource) {
            Edit_quoteno->setText(DataSource->field(QStringLiteral("quoteno")).toString());
            Edit_quotename->setText(DataSource->field(QStringLiteral("quotename")).toString());
            Edit_remark->setText(DataSource->field(QStringLiteral("remark")).toString());
        }
        focus_field(Edit_quotename);
        return;
    }
    Edit_quoteno->setEnabled(true);
    clear_fields();
}

void To_addquote_areadialog::clear_fields()
{
    Edit_quoteno->clear();
    Edit_quotename->clear();
    Edit_remark->clear();
    focus_field(Edit_quoteno);
}

void To_addquote_areadialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    // Only an enabled field can take the focus; the warning is shown in either case.
    if (field->isEnabled())
        focus_field(field);
}

void To_addquote_areadialog::BitBtn_saveClick()
{
    // Trimming in the edits themselves makes the checks, the saved values and the text on screen
    // agree. The remark is trimmed too, but it may be empty.
    for (TEdit_new* edit : {Edit_quoteno, Edit_quotename, Edit_remark})
        edit->setText(edit->text().trimmed());
    if (Edit_quoteno->text().isEmpty())
        return refuse(Edit_quoteno, text_no_code);
    if (Edit_quotename->text().isEmpty())
        return refuse(Edit_quotename, text_no_name);
    if (!form_)
        return;
    // On any other answer the entries stay in place for another try.
    if (form_->save_quote_area(this, mode, Edit_quoteno->text(), Edit_quotename->text(), Edit_remark->text())
        != QLatin1String("1"))
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
}

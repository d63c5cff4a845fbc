/*
 * Builds and runs the editor that adds or changes one subject. When shown, it limits the fields to
 * the widths of the list's columns and then either loads the current row or empties them. Saving
 * tidies and checks the texts and hands them to the list window, which does the storing; the mode
 * then decides whether the dialog closes or is made ready for the next subject.
 */
#include "jb_base_addardeddlg.h"

#include "d_jb_base_arded.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "jb_base_ardedfrm.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// A null list is accepted: the base then gets no data source, and saving returns at once.
Tjb_base_addardeddialog::Tjb_base_addardeddialog(int mode, Tjb_base_ardedform* list)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list)
{
    setObjectName(QStringLiteral("jb_base_addardeddialog"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    int row = 0;
    // The label pointer comes in by reference so that the member itself is set here; row is shared
    // between the calls and moves down one each time.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_no = make_control<TEdit_new>(Panel1, "Edit_no");
    add_row(Label1, "Label1", QStringLiteral("代號"), Edit_no);
    Edit_name = make_control<TEdit_new>(Panel1, "Edit_name");
    add_row(Label2, "Label2", QStringLiteral("名稱"), Edit_name);
    // The tick box and its note sit in a widget of their own, so that together they fill one cell
    // of the grid.
    auto* way_row = new QWidget(Panel1);
    auto* way_layout = new QHBoxLayout(way_row);
    way_layout->setContentsMargins(0, 0, 0, 0);
    CheckBox_way = make_control<QCheckBox>(way_row, "CheckBox_way");
    Label_way = make_control<QLabel>(way_row, "Label_way", text_way_note);
    way_layout->addWidget(CheckBox_way);
    way_layout->addWidget(Label_way, 1);
    add_row(Label3, "Label3", QStringLiteral("方向"), way_row);
    Edit_remark = make_control<TEdit_new>(Panel1, "Edit_remark");
    add_row(Label4, "Label4", QStringLiteral("備注"), Edit_remark);
    grid->setColumnMinimumWidth(1, 300);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_addardeddialog::BitBtn_saveClick);
}

Tjb_base_addardeddialog::~Tjb_base_addardeddialog() = default;

void Tjb_base_addardeddialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // Without an open list there are no columns to take widths or values from, so both steps below
    // depend on this.
    const bool open = DataSource && DataSource->is_active();
    if (open) {
        limit_to_column(Edit_no, DataSource, QStringLiteral("no"));
        limit_to_column(Edit_name, DataSource, QStringLiteral("name"));
        limit_to_column(Edit_remark, DataSource, QStringLiteral("remark"));
    }
    if (mode == mode_edit) {
        Edit_no->setEnabled(false);
        if (open && !DataSource->is_empty()) {
            Edit_no->setText(DataSource->field(QStringLiteral("no")).toString());
            Edit_name->setText(DataSource->field(QStringLiteral("name")).toString());
            CheckBox_way->setChecked(DataSource->field(QStringLiteral("way")).toBool());
            Edit_remark->setText(DataSource->field(QStringLiteral("remark")).toString());
        }
        // The code is disabled in this mode and cannot take the focus, so typing starts in the
        // name.
        focus_field(Edit_name);
    } else {
        clear_fields();
    }
}

void Tjb_base_addardeddialog::clear_fields()
{
    Edit_no->clear();
    Edit_name->clear();
    Edit_remark->clear();
    CheckBox_way->setChecked(true);
    focus_field(Edit_no);
}

void Tjb_base_addardeddialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    // In change mode the code field is disabled, so a refusal about it shows the warning without
    // moving the focus.
    if (field->isEnabled())
        focus_field(field);
}

void Tjb_base_addardeddialog::BitBtn_saveClick()
{
    // The pointer turns null when the list window is destroyed, so an editor that outlives its
    // list saves nothing.
    if (!list_)
        return;
    // The trimmed text is written back, so a field holding just blanks counts as empty below and
    // the user sees what is sent.
    for (TEdit_new* edit : {Edit_no, Edit_name, Edit_remark})
        edit->setText(edit->text().trimmed());
    if (Edit_no->text().isEmpty())
        return refuse(Edit_no, text_no_no);
    if (Edit_name->text().isEmpty())
        return refuse(Edit_name, text_no_name);

    // Any result but saved keeps the dialog open with the input intact, so the user can correct it
    // and try again.
    if (list_->save_arded(this, mode, CheckBox_way->isChecked(), Edit_remark->text(), Edit_name->text(),
                          Edit_no->text())
        != Tjb_base_arded::result_saved)
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
}

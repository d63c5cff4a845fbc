/*
 * Lets the user enter one area of a scheme, a code picked from the cached areas plus a name, and
 * hands it to the owning window to store. Showing the dialog fills the code list and then either
 * loads the current row for editing or empties the fields for adding. Saving checks the fields,
 * calls the window's save_hub_area(), and its answer decides whether the dialog closes, empties
 * itself for the next area or stays as it is.
 */
#include "o_addhub_areadlg.h"

#include "combobox_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "listonly.h"
#include "localcache.h"
#include "namedcontrol.h"
#include "o_hub_areafrm.h"
#include "recordset.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

To_addhub_areadialog::To_addhub_areadialog(int mode, RecordSet* list, const QString& suffix,
                                           const QString& scheme_, To_hub_areaform* form)
    : Taddbasic_newdialog(mode, suffix, list), scheme(scheme_), form_(form)
{
    setObjectName(QStringLiteral("o_addhub_areadialog"));

    auto* grid = new QGridLayout(Panel1);
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("區域代號"));
    ComboBox_area = make_control<TComboBox_new>(Panel1, "ComboBox_area");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("區域名稱"));
    Edit_areaname = make_control<TEdit_new>(Panel1, "Edit_areaname");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox_area, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit_areaname, 1, 1);
    grid->setColumnMinimumWidth(1, 200);
    ComboBox_area->lineEdit()->setMaxLength(20);
    Edit_areaname->setMaxLength(30);

    ADOQuery_area_quote = make_control<RecordSet>(this, "ADOQuery_area_quote");
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addhub_areadialog::BitBtn_saveClick);
}

To_addhub_areadialog::~To_addhub_areadialog() = default;

void To_addhub_areadialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    ComboBox_area->clear();
    // If the cache does not open or has no areacode column (index -1), the list simply stays
    // empty.
    if (open_local_cache(ADOQuery_area_quote, area_cache)) {
        const int code = ADOQuery_area_quote->field_index(QStringLiteral("areacode"));
        for (int row = 0; code >= 0 && row < ADOQuery_area_quote->record_count(); ++row)
            ComboBox_area->addItem(ADOQuery_area_quote->value(row, code).toString());
    }
    if (mode == mode_edit) {
        // In edit mode the code tells which area is renamed, so it is shown but locked.
        ComboBox_area->setEnabled(false);
        if (DataSource) {
            ComboBox_area->setEditText(DataSource->field(QStringLiteral("area")).toString());
            Edit_areaname->setText(DataSource->field(QStringLiteral("areaname")).toString());
        }
        focus_field(Edit_areaname);
        return;
    }
    ComboBox_area->setEnabled(true);
    clear_fields();
}

void To_addhub_areadialog::clear_fields()
{
    ComboBox_area->setCurrentIndex(-1);
    ComboBox_area->setEditText(QString());
    Edit_areaname->clear();
    focus_field(ComboBox_area);
}

void To_addhub_areadialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    // A disabled box cannot take the focus, so in edit mode a refusal of the code only warns.
    if (field->isEnabled())
        focus_field(field);
}

void To_addhub_areadialog::BitBtn_saveClick()
{
    // A code that came without leaving the box is held to the list too.
    if (mode != mode_edit)
        check_list_only(ComboBox_area);
    const QString area = ComboBox_area->currentText().trimmed();
    // The trimmed name is written back, so a name of blanks only counts as empty below.
    Edit_areaname->setText(Edit_areaname->text().trimmed());
    if (area.isEmpty())
        return refuse(ComboBox_area, text_no_code);
    if (Edit_areaname->text().isEmpty())
        return refuse(Edit_areaname, text_no_name);
    // The pointer turns null once the window is destroyed, and there is then nothing to save
    // through.
    if (!form_)
        return;
    // Any answer but "1" leaves the dialog open with the entries intact, so the user can correct
    // them and save again.
    if (form_->save_hub_area(this, mode, scheme, area, Edit_areaname->text()) != QLatin1String("1"))
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
}

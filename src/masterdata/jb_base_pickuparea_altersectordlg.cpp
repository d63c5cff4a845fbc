/*
 * Shows one courier of a pickup area and saves a changed phone number or message mode. The area,
 * the courier code and the name are locked, but they are still read back from their fields at the
 * save, so these must hold the row's values uncut. Showing the form fills each field from the
 * list's current row and sets its length limit. Saving trims, asks, copies the fields and the
 * acting user into a sector object, and closes once that object reports success.
 */
#include "jb_base_pickuparea_altersectordlg.h"

#include "d_jb_base_pickuparea.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The row's value, the edit then taking one character less than the
// column holds - but never cutting the value it shows, which would send
// another courier's code or lose a stored phone.
void show_limited(QLineEdit* edit, const RecordSet* list, const QString& column)
{
    // -1 stands for both a missing list and a missing column; either way the field is emptied and
    // gets no limit from the column.
    const int index = list ? list->field_index(column) : -1;
    const QString value = index >= 0 && !list->is_empty() ? list->field(index).toString() : QString();
    // A line edit cuts its text to the limit in force, so the limit is first raised to Qt's
    // default of 32767 and narrowed only once the value is in.
    edit->setMaxLength(32767);
    edit->setText(value);
    const int width = index >= 0 ? list->fields().at(index).size : 0;
    // For a column of 20, a value of 5 characters gives a limit of 19, while a stored value of 20
    // characters raises it to 20 and stays whole. A size of 1 or less is skipped, as it would
    // leave no room to type.
    if (width > 1)
        edit->setMaxLength(qMax(width - 1, int(value.size())));
}

}  // namespace

Tjb_base_pickupArea_AlterSectordialog::Tjb_base_pickupArea_AlterSectordialog(int mode, RecordSet* courier_list,
                                                                             const QString& operator_id)
    : Taddbasic_newdialog(mode, caption_suffix, courier_list, caption), operator_id_(operator_id)
{
    setObjectName(QStringLiteral("jb_base_pickupArea_AlterSectordialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    const auto add_row = [&](QLabel*& label, const char* name, const QString& text, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, text);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_PickupAreaNo = make_control<TEdit_new>(Panel1, "Edit_PickupAreaNo");
    add_row(Label1, "Label1", QStringLiteral("區域代號"), Edit_PickupAreaNo);
    Edit_Member = make_control<TEdit_new>(Panel1, "Edit_Member");
    add_row(Label2, "Label2", QStringLiteral("外務代號"), Edit_Member);
    Edit_Name = make_control<TEdit_new>(Panel1, "Edit_Name");
    add_row(Label3, "Label3", QStringLiteral("外務名稱"), Edit_Name);
    Edit_Phone = make_control<TEdit_new>(Panel1, "Edit_Phone");
    add_row(Label4, "Label4", QStringLiteral("電    話"), Edit_Phone);
    Edit_ReceType = make_control<QComboBox>(Panel1, "Edit_ReceType");
    // The mode may be typed freely as well as picked, and NoInsert keeps a typed one from being
    // added to the choices.
    Edit_ReceType->setEditable(true);
    Edit_ReceType->setInsertPolicy(QComboBox::NoInsert);
    // The choices arrive as one string separated by carriage returns.
    Edit_ReceType->addItems(Tjb_Base_PickUpArea::rece_type_items().split(QLatin1Char('\r')));
    add_row(Label5, "Label5", QStringLiteral("信息接受模式"), Edit_ReceType);
    grid->setColumnMinimumWidth(1, 200);

    for (TEdit_new* edit : {Edit_PickupAreaNo, Edit_Member, Edit_Name})
        edit->setEnabled(false);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_pickupArea_AlterSectordialog::BitBtn_saveClick);
}

// Defined here because the header only forward-declares the sector class, and the unique_ptr needs
// the complete type to delete it.
Tjb_base_pickupArea_AlterSectordialog::~Tjb_base_pickupArea_AlterSectordialog() = default;

void Tjb_base_pickupArea_AlterSectordialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // A closed list is treated like none, so the fields come up empty instead of reading from it.
    const RecordSet* list = DataSource && DataSource->is_active() ? DataSource : nullptr;
    show_limited(Edit_PickupAreaNo, list, QStringLiteral("pickuparea"));
    show_limited(Edit_Member, list, QStringLiteral("member"));
    show_limited(Edit_Name, list, QStringLiteral("name"));
    show_limited(Edit_Phone, list, QStringLiteral("phone"));
    // Works on the combo box's inner line edit, which exists only because the box is editable.
    // This way a stored mode that is not among the choices is still shown.
    show_limited(Edit_ReceType->lineEdit(), list, QStringLiteral("recetype"));
    focus_field(Edit_Phone);
}

void Tjb_base_pickupArea_AlterSectordialog::BitBtn_saveClick()
{
    // Trimming comes before the question, so the user confirms the texts as they will be saved.
    // The area and courier codes are left as the list gave them.
    for (TEdit_new* edit : {Edit_Name, Edit_Phone})
        edit->setText(edit->text().trimmed());
    Edit_ReceType->setEditText(Edit_ReceType->currentText().trimmed());
    if (seam::ask(this, text_ask_save) != seam::Yes)
        return;
    // Made at the first confirmed save and reused if that save fails and the user tries again.
    // Each field set below is assigned anew every time, so no earlier entry lingers.
    if (!sector_)
        sector_ = std::make_unique<Tjb_Base_PickUpArea_Sector>();
    sector_->PickUpArea = Edit_PickupAreaNo->text();
    sector_->Member = Edit_Member->text();
    sector_->Name = Edit_Name->text();
    sector_->Phone = Edit_Phone->text();
    sector_->ReceType = Edit_ReceType->currentText();
    sector_->Operator = operator_id_;
    // The save answers with a text, and only "1" means success. Anything else leaves the form open
    // with its entries for another try.
    if (sector_->save(DataClass::op_change, DataSource, this, true) != QLatin1String("1"))
        return;
    seam::information(this, text_saved);
    accept();
}

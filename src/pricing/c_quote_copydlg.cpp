/*
 * Asks for a source file, a target file and a factor, and has a Tcopyquoteno object do the copy.
 * Enter leads from field to field to the copy button, and leaving a field realigns its text, so
 * texts are trimmed before the file numbers are read. Each click checks the input, hands it to
 * copy_ with the login's station and network, and turns the result code into a message. The dialog
 * closes itself only after a successful copy; after other results it stays open with the input.
 */
#include "c_quote_copydlg.h"

#include "d_copyquoteno.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "quotefile_rules.h"
#include "seam.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

Tc_quote_copydialog::Tc_quote_copydialog(qint32 source, QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("c_quote_copydialog"));
    setWindowTitle(caption);

    auto* grid = new QGridLayout(Panel1);
    const auto add_row = [&](int row, QLabel*& label, const char* label_name, const QString& text,
                             tmaskEdit_new*& edit, const char* name) {
        label = make_control<QLabel>(Panel1, label_name, text);
        edit = make_control<tmaskEdit_new>(Panel1, name);
        edit->setMaxLength(mask_width);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->installEventFilter(this);
        // edit is a reference parameter but captured by value, so the control must be made before
        // this line; the lambda keeps that pointer after add_row returns.
        connect(edit, &tmaskEdit_new::exited, this, [this, edit] { leave(edit); });
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
    };
    add_row(0, Label1, "Label1", QStringLiteral("源批價檔"), MaskEdit_source, "MaskEdit_source");
    add_row(1, Label2, "Label2", QStringLiteral("目標批價檔"), MaskEdit_target, "MaskEdit_target");
    add_row(2, Label3, "Label3", QStringLiteral("倍率"), MaskEdit_per, "MaskEdit_per");
    auto* buttons = new QHBoxLayout;
    BitBtn_copy = make_button(Panel1, "BitBtn_copy", QStringLiteral("复制"));
    BitBtn_cancel = make_button(Panel1, "BitBtn_cancel", QStringLiteral("取消"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_copy);
    buttons->addWidget(BitBtn_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    set_mask_number(MaskEdit_source, 0, Decimal::from_int(source));
    set_mask_number(MaskEdit_per, 2, Decimal::from_int(1));

    connect(BitBtn_copy, &QPushButton::clicked, this, &Tc_quote_copydialog::BitBtn_copyClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where d_copyquoteno.h makes Tcopyquoteno complete, as deleting copy_ needs.
Tc_quote_copydialog::~Tc_quote_copydialog() = default;

void Tc_quote_copydialog::FormShow()
{
    TdialogForm::FormShow();
    focus_field(MaskEdit_source);
}

// Returning true uses up Enter, so it does not reach QDialog, where it could press the default
// button. Keys other than Enter, and Enter in other widgets, go on to the base class.
bool Tc_quote_copydialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == MaskEdit_source)
                focus_field(MaskEdit_target);
            else if (watched == MaskEdit_target)
                focus_field(MaskEdit_per);
            else if (watched == MaskEdit_per)
                BitBtn_copy->setFocus(Qt::TabFocusReason);
            else
                return TdialogForm::eventFilter(watched, event);
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}

// A blank factor becomes 1; a blank file number is left for BitBtn_copyClick() to refuse.
void Tc_quote_copydialog::leave(tmaskEdit_new* edit)
{
    if (edit == MaskEdit_per && edit->text().trimmed().isEmpty()) {
        set_mask_number(edit, 2, Decimal::from_int(1));
        return;
    }
    edit->setText(align_mask_number(edit->text()));
}

void Tc_quote_copydialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    focus_field(field);
}

void Tc_quote_copydialog::BitBtn_copyClick()
{
    const QString source_text = MaskEdit_source->text().trimmed();
    const QString target_text = MaskEdit_target->text().trimmed();
    if (source_text.isEmpty())
        return refuse(MaskEdit_source, text_no_source);
    if (target_text.isEmpty())
        return refuse(MaskEdit_target, text_no_target);
    const std::optional<qint32> source = quotefile::parse_file_number(source_text);
    if (!source)
        return refuse(MaskEdit_source, Label1->text() + quotefile::text_bad_file_number_suffix);
    const std::optional<qint32> target = quotefile::parse_file_number(target_text);
    if (!target)
        return refuse(MaskEdit_target, Label2->text() + quotefile::text_bad_file_number_suffix);
    if (MaskEdit_per->text().trimmed().isEmpty())
        set_mask_number(MaskEdit_per, 2, Decimal::from_int(1));
    const std::optional<Decimal> per = quotefile::parse_amount(MaskEdit_per->text(), quotefile::weight_digits);
    // The factor must be above 0: 0 is refused, while a factor below 1 such as 0.5 is allowed.
    if (!per || !(Decimal::from_int(0) < *per))
        return refuse(MaskEdit_per, text_bad_per);

    // Made at the first copy and kept for later tries; all five inputs are set again each time, so
    // none is left from an earlier try.
    if (!copy_)
        copy_ = std::make_unique<Tcopyquoteno>();
    copy_->loc_code = login().login_station_code;
    copy_->comnetwork = login().login_network;
    copy_->source = *source;
    copy_->dest = *target;
    copy_->per = *per;
    QString error;
    switch (copy_->copy(&error)) {
    case -1:
        // The error text goes to handle_db_error() first; the general message appears only if that
        // returns true.
        if (handle_db_error(this, error))
            seam::error(this, text_failed_call);
        return;
    case 1:
        return refuse(MaskEdit_source, text_source_missing);
    case 2:
        return refuse(MaskEdit_target, text_target_exists);
    case 3:
        return refuse(MaskEdit_source, text_source_empty);
    case 4:
        seam::warning(this, text_copy_failed);
        return;
    // Every code not listed above, 0 among them, counts as a successful copy.
    default:
        seam::information(this, text_copied);
        accept();
    }
}

/*
 * Asks for one problem reason and hands it to the bag form that opened the dialog, which does the
 * storing. Enter in the combo box moves to the ">>" button, whose click trims the reason, asks for
 * confirmation and closes the dialog once the form reports success.
 */
#include "s_problem_bagdlg.h"

#include "bitbtn.h"
#include "namedcontrol.h"
#include "s_problem_bagmanagefrm.h"
#include "seam.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

Ts_problem_bagdialog::Ts_problem_bagdialog(Ts_problem_bagmanageform* form) : TdialogForm(form), form_(form)
{
    setObjectName(QStringLiteral("s_problem_bagdialog"));
    setWindowTitle(QStringLiteral("問題原因"));
    resize(360, 90);

    ComboBox_bp = make_control<QComboBox>(Panel1, "ComboBox_bp");
    ComboBox_bp->setEditable(true);
    // A typed reason is used for this entry only and is not added to the list.
    ComboBox_bp->setInsertPolicy(QComboBox::NoInsert);
    BitBtn2 = make_button<TBitBtn>(Panel1, "BitBtn2", QStringLiteral(">>"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(10, 10, 10, 10);
    row->addWidget(ComboBox_bp, 1);
    row->addWidget(BitBtn2);

    ComboBox_bp->installEventFilter(this);
    // Key presses can reach the inner line edit, which exists only because the box was made
    // editable above.
    if (ComboBox_bp->lineEdit())
        ComboBox_bp->lineEdit()->installEventFilter(this);
    connect(BitBtn2, &QPushButton::clicked, this, &Ts_problem_bagdialog::BitBtn2Click);
}

Ts_problem_bagdialog::~Ts_problem_bagdialog() = default;

void Ts_problem_bagdialog::FormShow()
{
    TdialogForm::FormShow();
    ComboBox_bp->setFocus(Qt::OtherFocusReason);
}

bool Ts_problem_bagdialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the reason moves on to ">>" (it does not press it).
    if ((watched == ComboBox_bp || watched == ComboBox_bp->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            BitBtn2->setFocus(Qt::TabFocusReason);
            // Consumed, so that Enter can't also trigger a button of the dialog.
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}

void Ts_problem_bagdialog::BitBtn2Click()
{
    const QString reason = ComboBox_bp->currentText().trimmed();
    ComboBox_bp->setEditText(reason);
    // A reason of spaces only is empty after trimming and is sent back without a question.
    if (reason.isEmpty()) {
        ComboBox_bp->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (seam::ask(this, QStringLiteral("你真的要對以下袋號輸入“") + reason + QStringLiteral("”嗎？")) != seam::Yes)
        return;
    // The dialog accepts only after a successful insert; otherwise it stays open with the reason
    // for another try.
    if (form_ && form_->insert_bag_problems(this, reason))
        accept();
}

/*
 * Takes a return slip number and passes it to the sign-off window, which does the recording. The
 * number is trimmed and upper-cased when the edit is left and again on 確定, then refused if it is
 * empty or equals the waybill number. The dialog is accepted only once save_return_slip() reports
 * success, so a refused or failed save leaves it open for another try.
 */
#include "s_returndlg.h"

#include "edit_jobno.h"
#include "namedcontrol.h"
#include "s_okdlg.h"
#include "seam.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

Ts_returndialog::Ts_returndialog(Ts_okdialog* signoff, QWidget* parent) : Taddbasicdialog(parent), signoff_(signoff)
{
    setObjectName(QStringLiteral("s_returndialog"));
    setWindowTitle(QStringLiteral("請輸入回單號碼"));
    BitBtn_save->setText(QStringLiteral("確定"));

    auto* row = new QHBoxLayout(Panel1);
    row->addWidget(new QLabel(QStringLiteral("回單號碼："), Panel1));
    Edit_jobno = make_control<TEdit_jobno>(Panel1, "Edit_jobno");
    // The waybill keeps the number in a column of 20.
    Edit_jobno->setMaxLength(20);
    row->addWidget(Edit_jobno, 1);

    Edit_jobno->installEventFilter(this);
    connect(Edit_jobno, &TEdit_jobno::exited, this,
            [this] { Edit_jobno->setText(Edit_jobno->text().trimmed().toUpper()); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
}

void Ts_returndialog::FormShow()
{
    Taddbasicdialog::FormShow();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
}

bool Ts_returndialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_jobno && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter only moves on to 確定. The keypad flag is masked out because Qt sets it for the
        // keypad's own Enter; with Shift or Ctrl held the key goes to the base.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            BitBtn_save->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return Taddbasicdialog::eventFilter(watched, event);
}

void Ts_returndialog::BitBtn_saveClick()
{
    const QString number = Edit_jobno->text().trimmed().toUpper();
    Edit_jobno->setText(number);
    if (number.isEmpty()) {
        seam::warning(this, QStringLiteral("回單號碼不能為空！！！"));
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The QPointer turns null once the sign-off window is destroyed.
    if (!signoff_)
        return;
    if (number.compare(signoff_->Edit_jobno->text().trimmed(), Qt::CaseInsensitive) == 0) {
        seam::warning(this, QStringLiteral("回單號碼不能與提單號碼相同！！！"));
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (signoff_->save_return_slip(number))
        accept();
}

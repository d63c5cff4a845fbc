/*
 * Collects customer codes, one per line, and submits each of them to the contract form with one
 * common start date. The constructor fixes whether that date can be edited; codes are typed,
 * pasted or appended from the customer lookup. Confirming works through the memo from the bottom
 * and writes back what is left, so the memo doubles as the list of work still to do and a further
 * confirm continues from there.
 */
#include "o_bargain_addclno_dlg.h"
#include "mycommon.h"

#include "appclock.h"
#include "d_bargain.h"
#include "datetimepicker_new.h"
#include "focuscolour.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "o_bargainfrm.h"
#include "seam.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

To_bargain_addclno_dialog::To_bargain_addclno_dialog(To_bargainform* form, const QString& bargain_no,
                                                     const QDateTime& start, bool first, const QString& clno)
    : Taddbasic_newdialog(mode_caption, caption, nullptr), form_(form), bargain_no_(bargain_no)
{
    setObjectName(QStringLiteral("o_bargain_addclno_dialog"));
    BitBtn_save->setText(QStringLiteral("確定"));

    auto* grid = new QGridLayout(Panel1);
    DateTime_date_start = make_control<tdateTimePicker_new>(Panel1, "DateTime_date_start");
    DateTime_date_start->setDisplayFormat(date_format);
    Memo_clno = make_control<QPlainTextEdit>(Panel1, "Memo_clno");
    // By default a plain text edit takes Tab as a character, which would end up inside a customer
    // code; here Tab moves on to the next control.
    Memo_clno->setTabChangesFocus(true);
    Memo_clno->setMinimumSize(200, 200);
    BitBtn_clno = make_button(Panel1, "BitBtn_clno", QStringLiteral("..."));
    BitBtn_clno->setFixedWidth(28);
    // Without a focus policy a click on the button leaves the focus where it was.
    BitBtn_clno->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(new QLabel(QStringLiteral("生效日期"), Panel1), 0, 0, Qt::AlignRight);
    grid->addWidget(DateTime_date_start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("生效客戶"), Panel1), 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(Memo_clno, 1, 1);
    grid->addWidget(BitBtn_clno, 1, 2, Qt::AlignTop);

    Memo_clno->clear();
    if (!clno.isEmpty())
        Memo_clno->appendPlainText(clno);
    if (first) {
        // The time is set to midnight, so the proposed start covers the whole of today.
        DateTime_date_start->setDateTime(QDateTime(app_now().date(), QTime(0, 0)));
    } else {
        // Every customer of an effective contract starts on its own date.
        DateTime_date_start->setDateTime(start);
        DateTime_date_start->setEnabled(false);
    }

    connect(BitBtn_clno, &QPushButton::clicked, this, &To_bargain_addclno_dialog::BitBtn_clnoClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &To_bargain_addclno_dialog::BitBtn_saveClick);
}

To_bargain_addclno_dialog::~To_bargain_addclno_dialog() = default;

void To_bargain_addclno_dialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // For a contract already effective the date is disabled and cannot take the focus, so typing
    // starts in the memo.
    if (DateTime_date_start->isEnabled())
        focus_field(DateTime_date_start);
    else
        focus_field(Memo_clno);
}

bool To_bargain_addclno_dialog::FormShortCut(const QKeyEvent* key)
{
    // F4 opens the lookup only from the memo; elsewhere the base class decides what the key does.
    if (key->key() == Qt::Key_F4 && QApplication::focusWidget() == Memo_clno) {
        BitBtn_clnoClick();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

bool To_bargain_addclno_dialog::FormKeyDown(QKeyEvent* key)
{
    // The memo takes its line breaks.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && QApplication::focusWidget() == Memo_clno)
        return false;
    return Taddbasic_newdialog::FormKeyDown(key);
}

void To_bargain_addclno_dialog::BitBtn_clnoClick()
{
    QString code, name;
    // Appending puts the picked code on a line of its own below the existing ones. A cancelled
    // pick or an empty code leaves the memo unchanged.
    if (pick_code_name(code, name, customer_lookup) && !code.isEmpty())
        Memo_clno->appendPlainText(code);
    focus_field(Memo_clno);
}

void To_bargain_addclno_dialog::BitBtn_saveClick()
{
    if (!form_)
        return;
    QStringList lines = Memo_clno->toPlainText().split(QLatin1Char('\n'));
    // The date is read once, so all lines of one run get the same start.
    const QDateTime start = DateTime_date_start->dateTime();
    // Going backwards keeps the indexes still to be visited valid when a line is removed. With
    // lines A, B, C where B fails, C is submitted and removed, B stops the loop, and A is not
    // submitted; A and B remain.
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).trimmed().isEmpty()) {
            lines.removeAt(i);
            continue;
        }
        const QString result = form_->audit_customer(this, bargain_no_, lines.at(i), start);
        // A customer already effective counts as finished, so repeating a line does not block the
        // ones above it.
        if (result != bargain::result_done && result != bargain::result_exists)
            break;
        lines.removeAt(i);
    }
    Memo_clno->setPlainText(lines.join(QLatin1Char('\n')));
    if (lines.isEmpty())
        seam::information(this, text_done);
}

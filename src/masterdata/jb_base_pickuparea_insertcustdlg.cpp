/*
 * Shows one customer's pickup details from the current row of the record set it was given and
 * hands the edited values to a save callback. FormShow takes the length limits from the list's
 * columns, then fills or clears the fields; BitBtn_saveClick collects the texts into a
 * PickupCustomerValues and closes the dialog only when the callback answers "1". Nothing here
 * writes to the list itself: it is passed to the callback along with the values. The note's limit,
 * note_width_, is 0 until FormShow has found an open list.
 */
#include "jb_base_pickuparea_insertcustdlg.h"

#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "maskedit_new.h"
#include "namedcontrol.h"
#include "pickuparea_binding.h"
#include "recordset.h"
#include "rowset.h"
#include "seam.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// Characters as the server counts them.
qsizetype code_points(const QString& text)
{
    // QString::size counts UTF-16 units, so a character beyond U+FFFF would count as 2; as UCS-4
    // it counts as 1.
    return text.toUcs4().size();
}

}  // namespace

Tjb_base_pickuparea_insertcustdialog::Tjb_base_pickuparea_insertcustdialog(int mode, RecordSet* customer_list,
                                                                           PickupCustomerSave save)
    : Taddbasic_newdialog(mode, caption_suffix, customer_list), save_(std::move(save))
{
    setObjectName(QStringLiteral("jb_base_pickuparea_insertcustdialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_clno = make_control<TEdit_new>(Panel1, "Edit_clno");
    add_row(Label1, "Label1", QStringLiteral("客戶代號："), Edit_clno);
    Edit_chname = make_control<TEdit_new>(Panel1, "Edit_chname");
    Edit_chname->setEnabled(false);
    add_row(Label2, "Label2", QStringLiteral("中文全稱："), Edit_chname);
    edit_dayofweek = make_control<tmaskEdit_new>(Panel1, "edit_dayofweek");
    edit_dayofweek->setInputMask(pickup_binding::dayofweek_mask);
    add_row(Label3, "Label3", QStringLiteral("周叫件日："), edit_dayofweek);
    edit_redytime = make_control<tmaskEdit_new>(Panel1, "edit_redytime");
    edit_redytime->setInputMask(pickup_binding::redytime_mask);
    add_row(Label4, "Label4", QStringLiteral("可取件時間："), edit_redytime);
    Memo_remark5 = make_control<QPlainTextEdit>(Panel1, "Memo_remark5");
    Memo_remark5->setTabChangesFocus(true);
    Memo_remark5->setFixedHeight(80);
    add_row(Label5, "Label5", QStringLiteral("重要說明："), Memo_remark5);
    grid->setColumnMinimumWidth(1, 260);

    connect(edit_redytime, &tmaskEdit_new::exited, this, &Tjb_base_pickuparea_insertcustdialog::redytime_left);
    connect(Memo_remark5, &QPlainTextEdit::textChanged, this, &Tjb_base_pickuparea_insertcustdialog::keep_note_width);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_pickuparea_insertcustdialog::BitBtn_saveClick);
}

Tjb_base_pickuparea_insertcustdialog::~Tjb_base_pickuparea_insertcustdialog() = default;

QString Tjb_base_pickuparea_insertcustdialog::list_text(const char* field) const
{
    return DataSource ? DataSource->field(QString::fromLatin1(field)).toString() : QString();
}

void Tjb_base_pickuparea_insertcustdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    const bool open = DataSource && DataSource->is_active();
    if (open) {
        limit_to_column(Edit_clno, DataSource, QStringLiteral("clno"));
        limit_to_column(Edit_chname, DataSource, QStringLiteral("chname"));
        // Set before the note is loaded, because setPlainText below raises textChanged and so runs
        // keep_note_width on the stored text too.
        note_width_ = column_width(DataSource, QStringLiteral("remark5"));
    }
    // Change mode without a current row falls through to the cleared form, with the customer code
    // left open for input.
    if (mode == mode_edit && open && !DataSource->is_empty()) {
        Edit_clno->setText(list_text("clno"));
        Edit_chname->setText(list_text("chname"));
        edit_dayofweek->setText(list_text("dayofweek"));
        edit_redytime->setText(list_text("redytime"));
        Memo_remark5->setPlainText(list_text("remark5"));
        Edit_clno->setEnabled(false);
        focus_field(edit_dayofweek);
    } else {
        // The casts give the braced list a single element type; with two different widget pointer
        // types it could not be deduced.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(Edit_clno), static_cast<QLineEdit*>(Edit_chname),
                                static_cast<QLineEdit*>(edit_dayofweek), static_cast<QLineEdit*>(edit_redytime)})
            edit->clear();
        Memo_remark5->clear();
        focus_field(Edit_clno);
    }
}

bool Tjb_base_pickuparea_insertcustdialog::FormKeyDown(QKeyEvent* key)
{
    if (pickup_binding::is_line_break(key) && QApplication::focusWidget() == Memo_remark5)
        return false;
    return Taddbasic_newdialog::FormKeyDown(key);
}

void Tjb_base_pickuparea_insertcustdialog::redytime_left()
{
    // displayText keeps the blanks of the input mask, so the digits stay in their positions;
    // text() would drop the blanks and close the gaps.
    edit_redytime->setText(pickup_binding::ready_time_left(edit_redytime->displayText()));
}

void Tjb_base_pickuparea_insertcustdialog::keep_note_width()
{
    if (note_width_ <= 0)
        return;
    const QString text = Memo_remark5->toPlainText();
    if (code_points(text) <= note_width_)
        return;
    // What went beyond the width was just typed or pasted: the text before
    // the cursor gives way, the rest stays.
    const int at = Memo_remark5->textCursor().position();
    // With a width of 10, pasting "xyz" after the fourth letter of "ABCDEFGHIJ" gives 13
    // characters and a cursor at 7. The six after the cursor are kept, leaving room for 4 before
    // it, so the result is "ABCDEFGHIJ" again and the paste is what gets cut.
    const QString after = left_code_points(text.mid(at), note_width_);
    const QString before = left_code_points(text.left(at), qMax<qsizetype>(0, note_width_ - code_points(after)));
    // Without this, setPlainText would raise textChanged and enter this slot again.
    const QSignalBlocker quiet(Memo_remark5);
    Memo_remark5->setPlainText(before + after);
    QTextCursor cursor = Memo_remark5->textCursor();
    // setPlainText puts the cursor at the start; this returns it to the seam, so typing goes on
    // where it was.
    cursor.setPosition(int(before.size()));
    Memo_remark5->setTextCursor(cursor);
}

void Tjb_base_pickuparea_insertcustdialog::BitBtn_saveClick()
{
    // The note is trimmed before the question, so it stays trimmed even when the user declines. It
    // is written back only if it changed, since setPlainText resets the cursor and the undo
    // history.
    const QString note = Memo_remark5->toPlainText().trimmed();
    if (note != Memo_remark5->toPlainText())
        Memo_remark5->setPlainText(note);
    // What leaving 可取件時間 does, for a save that came without leaving it.
    redytime_left();
    if (seam::ask(this, text_ask_save) != seam::Yes || !save_)
        return;
    PickupCustomerValues values;
    values.chname = Edit_chname->text();
    values.clno = Edit_clno->text().trimmed();
    values.remark5 = note;
    values.redytime = edit_redytime->displayText();
    values.dayofweek = pickup_binding::pickup_days(edit_dayofweek->displayText());
    // No area: the customer keeps the one it has.
    if (save_(this, mode, true, values, DataSource) == QLatin1String("1"))
        accept();
}

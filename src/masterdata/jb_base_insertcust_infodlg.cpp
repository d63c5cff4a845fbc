/*
 * Edits one customer note, a multi-line text with a short remark, and saves it through the list
 * that opened it. FormShow reads the column widths and, for a change, the current row's texts.
 * While the user types, keep_note_width holds the note to its column width, because QPlainTextEdit
 * has no maximum length of its own. BitBtn_saveClick trims and checks the note, asks, and calls
 * the list's save_note; the dialog closes only when that reports result_saved.
 */
#include "jb_base_insertcust_infodlg.h"

#include "appclock.h"
#include "d_jb_base_cust_info.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "jb_base_cust_infofrm.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "rowset.h"
#include "seam.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// The width of a text column of the list, or 0 when it has none.
// Characters as the server counts them.
qsizetype code_points(const QString& text)
{
    // A character outside the basic plane takes two QChars but one code point: "a" followed by one
    // emoji has size() 3 and counts as 2 here.
    return text.toUcs4().size();
}

}  // namespace

// An add sets id_ to 0 whatever id was passed, so it cannot refer to an existing note.
Tjb_base_insertcust_infodialog::Tjb_base_insertcust_infodialog(int mode, Tjb_base_cust_infoform* list, qint32 id)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list),
      id_(mode == mode_add ? 0 : id)
{
    setObjectName(QStringLiteral("jb_base_insertcust_infodialog"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(6);
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("客戶代號："));
    Edit_clno = make_control<TEdit_new>(Panel1, "Edit_clno");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("客戶信息："));
    Memo_info = make_control<QPlainTextEdit>(Panel1, "Memo_info");
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("備    注："));
    Edit_remark = make_control<TEdit_new>(Panel1, "Edit_remark");
    Edit_clno->setEnabled(false);
    Memo_info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise Tab would insert a tab character and the keyboard could not move on to the remark.
    Memo_info->setTabChangesFocus(true);
    Memo_info->setMinimumSize(360, 120);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit_clno, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(Memo_info, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_remark, 2, 1);
    setTabOrder(Edit_remark, BitBtn_save);
    setTabOrder(BitBtn_save, BitBtn_close);

    Edit_clno->setText(list ? list->customer_code() : QString());
    connect(Memo_info, &QPlainTextEdit::textChanged, this, &Tjb_base_insertcust_infodialog::keep_note_width);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_insertcust_infodialog::BitBtn_saveClick);
}

Tjb_base_insertcust_infodialog::~Tjb_base_insertcust_infodialog() = default;

void Tjb_base_insertcust_infodialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    RecordSet* rows = list_ ? list_->ADOQuery : nullptr;
    const bool open = rows && rows->is_active();
    if (open) {
        // The width has to be known before the memo is filled below, since setPlainText emits
        // textChanged and so runs keep_note_width.
        note_width_ = column_width(rows, QStringLiteral("information"));
        if (const int width = column_width(rows, QStringLiteral("remark")); width > 0)
            Edit_remark->setMaxLength(width);
    }
    const bool fill = mode == mode_edit && open && !rows->is_empty();
    Memo_info->setPlainText(fill ? rows->field(QStringLiteral("information")).toString() : QString());
    Edit_remark->setText(fill ? rows->field(QStringLiteral("remark")).toString() : QString());
    Memo_info->moveCursor(QTextCursor::End);
    Memo_info->setFocus(Qt::OtherFocusReason);
}

bool Tjb_base_insertcust_infodialog::FormKeyDown(QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the memo skips the base class's key handling and stays a line break. Alt+Enter, and
    // Enter in another control, still go to the base class.
    if (enter && !(key->modifiers() & Qt::AltModifier) && QApplication::focusWidget() == Memo_info)
        return false;
    return Taddbasic_newdialog::FormKeyDown(key);
}

void Tjb_base_insertcust_infodialog::keep_note_width()
{
    if (note_width_ <= 0)
        return;
    const QString text = Memo_info->toPlainText();
    if (code_points(text) <= note_width_)
        return;
    // What went beyond the width is what was just typed or pasted: the text
    // before the cursor gives way, the rest stays.
    const int at = Memo_info->textCursor().position();
    // The part after the cursor is measured first and the part before it gets what is left. With a
    // width of 10, typing xyz after ABC in ABCDEFGH puts the cursor at 6: DEFGH takes 5, ABCxyz is
    // cut to ABCxy, and the note becomes ABCxyDEFGH.
    const QString after = left_code_points(text.mid(at), note_width_);
    const QString before = left_code_points(text.left(at), qMax<qsizetype>(0, note_width_ - code_points(after)));
    // Without the blocker, setPlainText would emit textChanged and enter this slot again.
    const QSignalBlocker quiet(Memo_info);
    Memo_info->setPlainText(before + after);
    QTextCursor cursor = Memo_info->textCursor();
    // setPlainText has moved the cursor to the start. Positions count QChars, so size() is right
    // here and code_points() would not be.
    cursor.setPosition(int(before.size()));
    Memo_info->setTextCursor(cursor);
}

void Tjb_base_insertcust_infodialog::BitBtn_saveClick()
{
    const QString note = Memo_info->toPlainText().trimmed();
    // The memo is rewritten only if trimming changed something, because setPlainText loses the
    // cursor position and the undo history.
    if (note != Memo_info->toPlainText())
        Memo_info->setPlainText(note);
    Edit_remark->setText(Edit_remark->text().trimmed());
    if (note.isEmpty()) {
        seam::warning(this, text_no_note);
        Memo_info->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (seam::ask(this, text_ask_save, seam::Yes | seam::No, seam::Yes) != seam::Yes)
        return;
    // Tested after the question, as the list may have been destroyed while it was open.
    if (!list_)
        return;
    // The time is taken at the save, not when the dialog opened. Any other result leaves the
    // dialog open with its texts.
    if (list_->save_note(this, mode, Edit_remark->text(), note, app_now(), list_->customer_code(), id_)
        != Tjb_base_cust_info::result_saved)
        return;
    accept();
}

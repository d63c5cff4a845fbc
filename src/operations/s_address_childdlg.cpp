/*
 * Collects the sub-numbers of one waybill and hands them back only when their count agrees with
 * the piece count. The dialog works on its own list, numbers_, which entry and deletion change;
 * row_connote_ and row_pcs_ keep the caller's values until BitBtn_saveClick() passes the count
 * check and replaces them. The last number needed, or closing a row that came without sub-numbers,
 * leads to the same save, and the caller learns the outcome from saved().
 */
#include "s_address_childdlg.h"

#include "childjobno.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "seam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using childjobno::Count;
using childjobno::Entry;

bool Ts_address_childdialog::create_for_waybill(QWidget* parent, const QString& connote, int pcs,
                                                const QString& jobno, QString* new_connote, int* new_pcs)
{
    Ts_address_childdialog dialog(connote, pcs, jobno);
    // The flags are passed along because setParent() with the parent alone resets them, which
    // would turn the dialog into a child widget inside the parent instead of a window.
    if (parent)
        dialog.setParent(parent, dialog.windowFlags() | Qt::Dialog);
    seam::run_dialog(&dialog);
    // What was saved counts, not how the dialog ended: closing saves too.
    if (!dialog.saved())
        return false;
    if (new_connote)
        *new_connote = dialog.saved_connote();
    if (new_pcs)
        *new_pcs = dialog.saved_pcs();
    return true;
}

Ts_address_childdialog::Ts_address_childdialog(const QString& connote, int pcs, const QString& jobno)
    : Taddbasic_newdialog(mode_caption, caption, nullptr),
      numbers_(childjobno::split_connote(connote)),
      row_connote_(connote),
      row_pcs_(pcs)
{
    setObjectName(QStringLiteral("s_address_childdialog"));
    setModal(true);
    BitBtn_close->setText(QStringLiteral("關閉"));

    auto* layout = new QVBoxLayout(Panel1);

    GroupBox_main = make_control<QGroupBox>(Panel1, "GroupBox_main", QStringLiteral("主提單信息"));
    auto* main_row = new QHBoxLayout(GroupBox_main);
    Label_jobno = make_control<QLabel>(GroupBox_main, "Label_jobno", jobno);
    edit_pcs = make_control<tnumberEdit>(GroupBox_main, "edit_pcs");
    edit_pcs->set_decimals(0);
    edit_pcs->setMaxLength(6);
    edit_pcs->setText(QString::number(pcs));
    main_row->addWidget(Label_jobno, 1);
    main_row->addWidget(edit_pcs);
    main_row->addWidget(make_control<QLabel>(GroupBox_main, "Label_pcsunit", QStringLiteral("件")));
    layout->addWidget(GroupBox_main);

    GroupBox_child = make_control<QGroupBox>(Panel1, "GroupBox_child", QStringLiteral("子單信息"));
    auto* child_grid = new QGridLayout(GroupBox_child);
    memo_child = make_control<QListWidget>(GroupBox_child, "memo_child");
    memo_child->setMinimumHeight(180);
    edit_childjobno = make_control<TEdit_new>(GroupBox_child, "edit_childjobno");
    Label_childnum = make_control<QLabel>(GroupBox_child, "Label_childnum");
    BitBtn_delete = make_button(GroupBox_child, "BitBtn_delete", QStringLiteral("刪除(DEL)"));
    child_grid->addWidget(memo_child, 0, 0, 1, 2);
    child_grid->addWidget(edit_childjobno, 1, 0);
    child_grid->addWidget(Label_childnum, 1, 1);
    child_grid->addWidget(BitBtn_delete, 2, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(GroupBox_child);

    connect(BitBtn_save, &QPushButton::clicked, this, &Ts_address_childdialog::BitBtn_saveClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &Ts_address_childdialog::BitBtn_deleteClick);
    connect(edit_pcs, &tnumberEdit::exited, this, &Ts_address_childdialog::edit_pcsExit);

    // Needs memo_child and Label_childnum to exist already, so it comes after the controls are
    // made.
    show_numbers();
}

Ts_address_childdialog::~Ts_address_childdialog() = default;

int Ts_address_childdialog::pieces() const
{
    return childjobno::piece_count(edit_pcs->text());
}

// The list is rebuilt whole, so that row r of memo_child is entry r of numbers_;
// BitBtn_deleteClick() relies on that. Clearing also loses the selection, which a caller has to
// set again if it wants one.
void Ts_address_childdialog::show_numbers()
{
    memo_child->clear();
    memo_child->addItems(numbers_);
    Label_childnum->setText(QStringLiteral("共") + QString::number(numbers_.size()) + QStringLiteral("件"));
}

void Ts_address_childdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    focus_field(edit_childjobno);
}

// The field is emptied after the warning, so the next number scanned doesn't get attached to the
// refused one.
void Ts_address_childdialog::refuse_entry(const QString& text)
{
    seam::warning(this, text);
    edit_childjobno->clear();
}

void Ts_address_childdialog::edit_childjobnoEnter()
{
    const QString number = edit_childjobno->text().trimmed();
    // enter() gets the list itself and the current piece count, and puts an accepted number into
    // the list. When it reports the last one, the save button is pressed at once: with 3 pieces
    // and 2 numbers listed, the third valid number saves and ends the dialog.
    switch (childjobno::enter(numbers_, number, pieces())) {
    case Entry::Empty:
        return;
    case Entry::NotTheRule:
        refuse_entry(number + text_not_rule);
        return;
    case Entry::Duplicate:
        refuse_entry(number + text_duplicate);
        return;
    case Entry::TooMany:
        refuse_entry(text_entry_too_many);
        return;
    case Entry::Added:
        show_numbers();
        edit_childjobno->clear();
        return;
    case Entry::AddedLast:
        show_numbers();
        edit_childjobno->clear();
        BitBtn_save->click();
        return;
    }
}

void Ts_address_childdialog::edit_pcsExit()
{
    // Writing back what pieces() makes of the text shows the user the count that entry and save
    // will work with.
    edit_pcs->setText(QString::number(pieces()));
}

void Ts_address_childdialog::BitBtn_saveClick()
{
    const int n = pieces();
    const QString connote = childjobno::join_connote(numbers_);
    // The count must agree exactly: 3 numbers for 5 pieces are too few, 6 too many, and either way
    // the dialog stays open with the row values untouched.
    switch (childjobno::check_count(numbers_.size(), n)) {
    case Count::TooMany:
        seam::warning(this, text_too_many);
        focus_field(memo_child);
        return;
    case Count::TooFew:
        seam::warning(this, text_too_few);
        focus_field(memo_child);
        return;
    case Count::Right:
        break;
    }
    // These are set before accept(), because create_for_waybill() reads them as soon as the dialog
    // has ended.
    row_connote_ = connote;
    row_pcs_ = n;
    saved_ = true;
    accept();
}

void Ts_address_childdialog::BitBtn_deleteClick()
{
    const int row = memo_child->currentRow();
    if (row < 0 || row >= numbers_.size())
        return;
    numbers_.removeAt(row);
    show_numbers();
    // The selection stays at the same place, so Delete can be pressed again and again. Deleting
    // row 3 of 0 to 3 selects row 2; deleting the only row gives -1, which selects nothing.
    memo_child->setCurrentRow(std::min<int>(row, int(numbers_.size()) - 1));
}

bool Ts_address_childdialog::FormKeyDown(QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the number field is taken here, before the base dialog sees the key. With Alt held
    // it is left to the base.
    if (enter && focus == edit_childjobno && !(key->modifiers() & Qt::AltModifier)) {
        edit_childjobnoEnter();
        return true;
    }
    // Delete keeps its meaning in the edits: it deletes characters there.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && focus != edit_childjobno
        && focus != edit_pcs) {
        BitBtn_delete->click();
        return true;
    }
    return Taddbasic_newdialog::FormKeyDown(key);
}

// The test looks at row_connote_, the row as handed over, not at the list on screen: a row that
// came with sub-numbers is not saved by closing, even if its list was changed.
void Ts_address_childdialog::closeEvent(QCloseEvent* event)
{
    // A row left without sub-numbers gets its save (with its checks) first.
    if (!saved_ && row_connote_.isEmpty())
        BitBtn_saveClick();
    // After a save the window closes without further ado. If the count check refused it, saved_ is
    // still false and the base dialog decides about the closing.
    if (saved_) {
        event->accept();
        return;
    }
    Taddbasic_newdialog::closeEvent(event);
}

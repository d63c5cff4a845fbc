/*
 * Sets up the frame of a record dialog, with a title chosen by mode and a save and a close button,
 * and turns the keyboard into field navigation. A filter on the whole application sees a key
 * before the focused control does: F2 is offered to the save button, Up steps back and Enter steps
 * on. Certain combo boxes must receive the Enter themselves first; while it is handed to them,
 * enter_target_ switches the filter from navigating to holding that key back from other widgets.
 */
#include "addbasic_newdlg.h"

#include "addbasicdlg.h"
#include "combobox_new.h"
#include "comboboxdrop.h"
#include "dblookupcomboboxehdrop.h"
#include "namedcontrol.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace {

bool is_enter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The control a focused widget belongs to: the inner editor of a combo box
// stands for the box.
QWidget* control_of(QWidget* focus)
{
    // The tests below look for the type of the box, so its inner editor would match none of them.
    if (focus)
        if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget()); combo && combo->lineEdit() == focus)
            return combo;
    return focus;
}

bool list_is_open(const QWidget* control)
{
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && combo->view() && combo->view()->isVisible();
}

bool is_memo(const QWidget* control)
{
    return qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

bool is_grid(const QWidget* control)
{
    return qobject_cast<const QTableView*>(control);
}

// The boxes whose list-only check acts on an Enter they received.
bool remembers_enter(const QWidget* control)
{
    return qobject_cast<const TComboBox_new*>(control) || qobject_cast<const TComboboxdrop*>(control)
        || qobject_cast<const TDBLookupComboboxEhDrop*>(control);
}

}  // namespace

QString Taddbasic_newdialog::caption_for(int mode, const QString& suffix)
{
    switch (mode) {
    case mode_add:
        return QStringLiteral("新增") + suffix;
    case mode_edit:
        return QStringLiteral("修改") + suffix;
    case mode_copy:
        return QStringLiteral("復制") + suffix;
    case mode_caption:
        return suffix;
    // An unknown mode gives an empty text, which makes the constructor keep the title it has
    // already set.
    default:
        return {};
    }
}

Taddbasic_newdialog::Taddbasic_newdialog(int mode, const QString& suffix, RecordSet* source,
                                         const QString& own_caption)
    : TdialogForm(nullptr), mode(mode)
{
    setObjectName(QStringLiteral("addbasic_newdialog"));
    setWindowTitle(own_caption.isEmpty() ? QStringLiteral("新增") : own_caption);
    // mode_add with the suffix "X" gives "新增X". mode_caption is tested separately because there
    // even an empty suffix replaces the title.
    if (const QString caption = caption_for(mode, suffix); !caption.isEmpty() || mode == mode_caption) {
        setWindowTitle(caption);
        setToolTip(caption);
    }
    DataSource = source;

    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("取消(ESC)"));
    connect(BitBtn_close, &QPushButton::clicked, this, &Taddbasic_newdialog::BitBtn_closeClick);
    add_button_row({BitBtn_save, BitBtn_close}, true);

    // Installed on the application because a key goes to the focused child, where a filter on the
    // dialog would not see it. Qt removes the filter when the dialog is destroyed.
    qApp->installEventFilter(this);
}

Taddbasic_newdialog::~Taddbasic_newdialog() = default;

bool Taddbasic_newdialog::FormShortCut(const QKeyEvent* key)
{
    return save_on_f2(key, BitBtn_save);
}

bool Taddbasic_newdialog::FormKeyDown(QKeyEvent* key)
{
    // Keys pressed with Alt keep their usual meaning, such as button mnemonics.
    if (key->modifiers() & Qt::AltModifier)
        return false;
    QWidget* control = control_of(QApplication::focusWidget());
    if (!control)
        return false;
    if (key->key() == Qt::Key_Up) {
        // In an open list or a grid, Up has to move the row, so the key is passed on.
        if (list_is_open(control) || is_grid(control))
            return false;
        focusNextPrevChild(false);
        return true;
    }
    if (!is_enter(key))
        return false;
    if (list_is_open(control))
        return false;
    // True swallows the key: in a memo, Enter neither breaks the line nor leaves the field.
    if (is_memo(control))
        return true;
    if (remembers_enter(control))
        hand_enter_to(control, key);
    // The focus is read again because a control may have moved it while handling the Enter. The
    // Tab is sent only when the focus is still in this dialog.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) {
        // The Tab passes the application filter as well, but is neither Up nor Enter and so
        // reaches the control. It carries no modifiers, so Shift+Enter also moves forward.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
    }
    return true;
}

void Taddbasic_newdialog::hand_enter_to(QWidget* control, const QKeyEvent* key)
{
    // sendEvent() enters eventFilter() again before it returns. Without the target set, the filter
    // could take this Enter for a new one and hand it over again and again; clearing it afterwards
    // brings navigation back.
    enter_target_ = control;
    QKeyEvent enter(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QApplication::sendEvent(control, &enter);
    enter_target_ = nullptr;
}

void Taddbasic_newdialog::BitBtn_closeClick()
{
    close();
}

bool Taddbasic_newdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (enter_target_) {
        // The Enter handed to a control goes no further than the control: a
        // parent would press the dialog's default button with it.
        if (event->type() == QEvent::KeyPress && watched != enter_target_)
            return true;
        return TdialogForm::eventFilter(watched, event);
    }
    if (QKeyEvent* key = previewed_key(this, watched, event)) {
        // F2 is tried first, and FormKeyDown() runs only when the save shortcut did not take the
        // key. A key that neither takes goes on to the focused control.
        if (FormShortCut(key) || FormKeyDown(key))
            return true;
    }
    return TdialogForm::eventFilter(watched, event);
}

void Taddbasic_newdialog::showEvent(QShowEvent* event)
{
    // Qt also sends a show event when a minimised window is restored. The flag keeps the focus
    // where the user left it then.
    if (!first_show_done_) {
        first_show_done_ = true;
        focus_first_field(this, {BitBtn_save, BitBtn_close});
    }
    TdialogForm::showEvent(event);
}

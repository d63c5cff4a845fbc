/*
 * Settles a combo box's text against its items when the user leaves, and hands the focus back
 * through the event queue if the text was dropped after Enter. The Enter flag must be kept current
 * by the key handler, because leave_list_only() only reads it.
 */
#include "listonly.h"

#include "focuscolour.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMetaObject>

ListCheck check_list_only(QComboBox* combo)
{
    if (!combo->isEditable())
        return combo->currentText().trimmed().isEmpty() ? ListCheck::Empty : ListCheck::Matched;
    const QString text = combo->currentText().trimmed();
    if (text.isEmpty()) {
        if (!combo->currentText().isEmpty())
            combo->setEditText(QString());
        return ListCheck::Empty;
    }
    const QString wanted = text.toUpper();
    // The loop has no early exit, so a later match overrides an earlier one: with items "Ab" and
    // "AB", typing "ab" ends at index 1.
    int match = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).trimmed().toUpper() == wanted)
            match = i;
    }
    if (match < 0) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        return ListCheck::Cleared;
    }
    combo->setCurrentIndex(match);
    // The current item may have been this one already, with the text as typed.
    combo->setEditText(combo->itemText(match));
    return ListCheck::Matched;
}

bool leave_list_only(QComboBox* combo, bool last_key_enter)
{
    if (check_list_only(combo) != ListCheck::Cleared || !last_key_enter)
        return true;
    take_focus_back(combo);
    return false;
}

void take_focus_back(QWidget* widget)
{
    // The widget is also the call's context object, so Qt drops the queued call if the widget is
    // destroyed first. Visibility and enabled state are tested on delivery.
    QMetaObject::invokeMethod(
        widget,
        [widget] {
            if (widget->isVisible() && widget->isEnabled())
                focus_field(widget);
        },
        Qt::QueuedConnection);
}

void note_enter_key(const QKeyEvent* event, bool& flag)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        flag = true;
    else if (!event->text().isEmpty())
        flag = false;
}

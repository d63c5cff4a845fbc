#pragma once

// The key tests of the windows' event filters.

#include <QEvent>
#include <QKeyEvent>

#include <initializer_list>

// A key press of one of `keys` without a modifier (the keypad's own flag
// aside, so the keypad's Enter counts).
inline bool is_plain_key(QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    for (int k : keys) {
        if (key->key() == k)
            return true;
    }
    return false;
}

// Enter or Return, as a clerk presses it to move on.
inline bool is_enter(QEvent* event)
{
    return is_plain_key(event, {Qt::Key_Return, Qt::Key_Enter});
}

/*
 * Types a string into a widget by sending it a press and a release event for each character in
 * turn, synchronously, after giving it the focus; a null widget is ignored.
 */
#include "typetext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void type_text(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    widget->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair travels as one key press.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, n);
        // With the loop's own ++i this skips both halves of a pair.
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &release);
    }
}

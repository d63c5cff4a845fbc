/*
 * Walks a form's descendants and clears the input-method preferences of those that pass the type
 * test, then resets the application's shared input method once. The type test gates both changes,
 * hints and property, so a rejected control is skipped whole.
 */
#include "imereset.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

bool takes_input_text(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QDateTimeEdit*>(w) || qobject_cast<const QListView*>(w)
        || qobject_cast<const QTableView*>(w);
}

void reset_input_methods(QWidget* form)
{
    if (!form)
        return;
    constexpr Qt::InputMethodHints privacy =
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        if (!takes_input_text(w))
            continue;
        Qt::InputMethodHints hints = Qt::ImhNone;
        // Masking with `privacy` can only keep hints that are already set: ImhHiddenText with
        // ImhDigitsOnly becomes ImhHiddenText alone.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->echoMode() != QLineEdit::Normal)
            hints = edit->inputMethodHints() & privacy;
        w->setInputMethodHints(hints);
        // A control without the property is passed over, so the walk adds no new dynamic property.
        if (w->property(ime_name_property_name).isValid())
            w->setProperty(ime_name_property_name, QString());
    }
    QGuiApplication::inputMethod()->reset();
}

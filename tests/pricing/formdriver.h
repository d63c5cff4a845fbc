#pragma once

// Drives the pricing windows in tests as a user would: controls found by
// objectName, buttons clicked, text typed into edits and combo boxes.

#include "recordset.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace formdriver {

template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Focuses the edit (or editable combo box), selects its text and types
// `text` over it (an empty text erases it).
inline void put(QWidget* d, const char* name, const QString& text)
{
    QWidget* field = control<QWidget>(d, name);
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        type_text(edit, text);
}

inline void click(QWidget* d, const char* name)
{
    QTest::mouseClick(control<QPushButton>(d, name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

inline QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Makes the first row whose `field` shows `value` current.
inline bool select_row(RecordSet* rows, const char* field, const QString& value)
{
    for (int i = 0; i < rows->record_count(); ++i)
        if (rows->value(i, QString::fromLatin1(field)).toString() == value)
            return rows->set_current(i);
    return false;
}

}  // namespace formdriver

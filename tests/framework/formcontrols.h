#pragma once

// Tests reach a form's controls as a user's script would: by objectName.
// A control that is not there is reported and comes back as nullptr.

#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

/*
 * Keeps one menu list behind a mutex; set() replaces it whole and entries() returns a copy, which
 * a later set() leaves unchanged.
 */
#include "menuoutline.h"

#include <QMutex>

namespace {

QMutex& outline_mutex()
{
    static QMutex mutex;
    return mutex;
}

QList<MenuOutlineEntry>& outline()
{
    static QList<MenuOutlineEntry> entries;
    return entries;
}

}  // namespace

namespace menu_outline {

void set(QList<MenuOutlineEntry> entries)
{
    QMutexLocker lock(&outline_mutex());
    outline() = std::move(entries);
}

QList<MenuOutlineEntry> entries()
{
    QMutexLocker lock(&outline_mutex());
    return outline();
}

}  // namespace menu_outline

#include "reportcatalogue.h"

#include <QMutex>

namespace report::catalogue {
namespace {

QMutex& lock()
{
    static QMutex m;
    return m;
}

QList<CatalogueEntry>& store()
{
    static QList<CatalogueEntry> list;
    return list;
}

}  // namespace

void add(const CatalogueEntry& entry)
{
    QMutexLocker hold(&lock());
    auto& list = store();
    for (auto& e : list) {
        if (e.file.compare(entry.file, Qt::CaseInsensitive) == 0) {
            e = entry;
            return;
        }
    }
    list.append(entry);
}

QList<CatalogueEntry> entries()
{
    QMutexLocker hold(&lock());
    return store();
}

const CatalogueEntry* find(const QString& file)
{
    QMutexLocker hold(&lock());
    // Entries are only ever added or replaced in place, so the pointer stays
    // valid while nothing is added.
    for (const auto& e : store())
        if (e.file.compare(file, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

}  // namespace report::catalogue

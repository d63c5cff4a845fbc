/*
 * Keeps one process-wide table from lower-cased form name and mode to constructor. Every access
 * takes the same mutex, and lookups go through find(), which copies the constructor out so that
 * create() can call it after the lock is released.
 */
#include "formregistry.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace {

using Key = QPair<QString, int>;

QMutex& registry_mutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<Key, FormFactory>& registry()
{
    static QHash<Key, FormFactory> forms;
    return forms;
}

Key key(const QString& name, int mode)
{
    return {name.toLower(), mode};
}

FormFactory find(const QString& name, int mode)
{
    QMutexLocker lock(&registry_mutex());
    const auto& forms = registry();
    // The exact mode wins; -1 is only the fallback. With just ("s_okdialog", -1) registered, a
    // request for mode 3 misses here and is answered by the second lookup.
    auto it = forms.constFind(key(name, mode));
    if (it == forms.constEnd())
        it = forms.constFind(key(name, -1));
    return it == forms.constEnd() ? FormFactory() : *it;
}

}  // namespace

namespace form_registry {

void add(const QString& form_name, int mode, FormFactory factory)
{
    QMutexLocker lock(&registry_mutex());
    registry().insert(key(form_name, mode), std::move(factory));
}

void remove(const QString& form_name, int mode)
{
    QMutexLocker lock(&registry_mutex());
    registry().remove(key(form_name, mode));
}

bool has(const QString& form_name, int mode)
{
    return bool(find(form_name, mode));
}

QWidget* create(const QString& form_name, const FormArgs& args)
{
    // The lock is already released here, so a constructor may itself use the registry; the mutex
    // is not recursive.
    const FormFactory factory = find(form_name, args.mode);
    return factory ? factory(args) : nullptr;
}

void clear()
{
    QMutexLocker lock(&registry_mutex());
    registry().clear();
}

}  // namespace form_registry

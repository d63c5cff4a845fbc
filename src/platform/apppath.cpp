/*
 * Turns a relative name into an absolute path in two steps: resolve() checks the name and matches
 * its components against the disk one folder at a time, and join() puts the result, or a leading
 * part of it, back together. The variant for writing uses the number of components found to know
 * where folders have to be created. The base folder is the only shared state; app_dir() hands out
 * a copy, so the disk is searched without holding its mutex.
 */
#include "apppath.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {

QMutex g_app_dir_mutex;
// Captured while the program loads, before anything can change directory.
QString g_app_dir = QDir::currentPath(); // guarded by g_app_dir_mutex

struct Resolved {
    bool valid = false;
    QString base;          // absolute, cleaned
    QStringList components; // resolved spelling where found, given spelling after
    qsizetype found = 0;   // how many leading components exist on disk
};

// Finds `name` in `dir` without regard to case. The exact spelling wins;
// otherwise the first match in sorted order. Empty when nothing matches.
QString find_entry(const QString& dir, const QString& name, bool folders_only)
{
    const QFileInfo exact(dir + QLatin1Char('/') + name);
    if (exact.exists() && (!folders_only || exact.isDir()))
        return name;
    QDir::Filters filters = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    filters |= folders_only ? QDir::Dirs : (QDir::AllEntries);
    QStringList matches;
    const QStringList entries = QDir(dir).entryList(filters, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches << entry;
    }
    if (matches.isEmpty())
        return {};
    // The listing comes in no fixed order, so sorting makes the choice repeatable. Capitals sort
    // before small letters: of "Datas" and "dATAS", "Datas" is taken.
    std::sort(matches.begin(), matches.end());
    return matches.first();
}

Resolved resolve(const QString& base_dir, const QString& rel)
{
    Resolved r;
    if (rel.contains(QChar(0)) || base_dir.contains(QChar(0)))
        return r;
    QString path = rel;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Dropping empty parts removes the leading backslash: "\datas\kestrova.db" becomes "datas" and
    // "kestrova.db", both looked up below the base.
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return r;
    }
    r.base = QDir::cleanPath(QFileInfo(base_dir.isEmpty() ? QStringLiteral(".") : base_dir)
                                 .absoluteFilePath());
    QString current = r.base;
    bool searching = true;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        if (searching) {
            const bool folder = i + 1 < names.size();
            const QString on_disk = find_entry(current, name, folder);
            if (on_disk.isEmpty()) {
                // Nothing can exist below a missing component, so the disk is not asked again and
                // `found` stays a count of leading matches without gaps.
                searching = false;
            } else {
                name = on_disk;
                ++r.found;
            }
        }
        r.components << name;
        current += QLatin1Char('/') + name;
    }
    r.valid = true;
    return r;
}

QString join(const QString& base, const QStringList& components, qsizetype count)
{
    QString path = base;
    for (qsizetype i = 0; i < count; ++i) {
        // A base that is the root of a drive or file system already ends in a slash and must not
        // get a second one.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += components.at(i);
    }
    return path;
}

} // namespace

QString app_dir()
{
    QMutexLocker lock(&g_app_dir_mutex);
    return g_app_dir;
}

void set_app_dir(const QString& dir)
{
    const QString absolute = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QMutexLocker lock(&g_app_dir_mutex);
    g_app_dir = absolute;
}

QString resolve_path_nocase(const QString& base_dir, const QString& rel)
{
    const Resolved r = resolve(base_dir, rel);
    if (!r.valid)
        return {};
    return join(r.base, r.components, r.components.size());
}

QString app_path(const QString& rel)
{
    return resolve_path_nocase(app_dir(), rel);
}

QString app_path_for_write(const QString& rel)
{
    const Resolved r = resolve(app_dir(), rel);
    if (!r.valid || r.components.isEmpty())
        return {};
    const qsizetype folders = r.components.size() - 1;
    // For "a\b\c.txt" with only "a" on disk, `found` is 1 and `folders` is 2, so just "a/b" is
    // made. If the last component exists too, `found` exceeds `folders` and the loop does nothing.
    for (qsizetype i = r.found; i < folders; ++i) {
        const QString folder = join(r.base, r.components, i + 1);
        // mkdir() also fails when the folder is already there, for instance made by another
        // process since resolve() looked, so only a path that is still no folder counts as a
        // failure. Folders made before that point stay.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return {};
    }
    return join(r.base, r.components, r.components.size());
}

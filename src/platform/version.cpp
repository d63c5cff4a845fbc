/*
 * Supplies the program's version text and orders such texts by number.
 */
#include "version.h"

#include "version_config.h"

#include <QStringList>

QString program_version()
{
    return QStringLiteral(KESTROVA_VERSION_STRING);
}

int compare_versions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // toLongLong() gives 0 for text it cannot convert. Thus 1.2 equals 1.2.0, and 1.10 ranks
        // above 1.9, which a text comparison would reverse.
        const qlonglong x = i < pa.size() ? pa.at(i).trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb.at(i).trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

/*
 * Builds the searches of the scan-record windows and deletes rows of the local buffer. Text typed
 * as lines becomes a list of distinct numbers, the list becomes one IN condition with a
 * placeholder per number, and the station condition is added behind it. An empty list yields an
 * empty statement, so a caller has to test sql before running it.
 */
#include "podedit.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace podedit {

QStringList memo_lines(const QString& memo)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& line : memo.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        // Only the comparison is upper-cased: "ab1", " AB1 " and "x" give "ab1", "x", in the order
        // typed.
        if (text.isEmpty() || seen.contains(text.toUpper()))
            continue;
        seen.insert(text.toUpper());
        out << text;
    }
    return out;
}

namespace {

// Two values on jobno give "upper(jobno) IN (?, ?)". Head and column go into the text as they are,
// so they must be fixed names and not input.
podquery::Statement in_list(const QString& head, const QString& column, const QStringList& values)
{
    podquery::Statement s;
    if (values.isEmpty())
        return s;
    QStringList marks;
    for (const QString& v : values) {
        marks << QStringLiteral("?");
        s.values << v.toUpper();
    }
    s.sql = head + QStringLiteral("upper(") + column + QStringLiteral(") IN (") + marks.join(QStringLiteral(", "))
            + QStringLiteral(")");
    return s;
}

}  // namespace

podquery::Statement by_numbers(const QStringList& numbers, const QString& station)
{
    podquery::Statement s = in_list(QStringLiteral("SELECT * FROM pod WHERE "), QStringLiteral("jobno"), numbers);
    if (s.sql.isEmpty())
        return s;
    // The station's placeholder comes last in the text, so its value is appended after the
    // numbers.
    s.sql += QStringLiteral(" AND upper(loc_code) = ?");
    s.values << station.trimmed().toUpper();
    return s;
}

podquery::Statement by_bags(const QStringList& bags)
{
    return in_list(QStringLiteral("SELECT * FROM pod WHERE "), QStringLiteral("bagno"), bags);
}

bool delete_local(const QSqlDatabase& db, const QVariantList& ids, DbError* error)
{
    // Starting a transaction needs a non-const object; the copy shares the same connection.
    QSqlDatabase d = db;
    const auto fail = [&](const QSqlError& e) {
        if (error)
            *error = DbError::other(e.text());
        d.rollback();
        return false;
    };
    if (!d.transaction())
        return fail(d.lastError());
    QSqlQuery q(d);
    if (!q.prepare(QStringLiteral("DELETE FROM pod WHERE id = ?")))
        return fail(q.lastError());
    // An id that matches no row is no error, and an empty list commits nothing and returns true.
    for (const QVariant& id : ids) {
        q.bindValue(0, id);
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!d.commit())
        return fail(d.lastError());
    return true;
}

QString counterpart_c1(bool station_found, const QString& station_code, const QString& station_network,
                       const QString& manino)
{
    if (!station_found)
        return {};
    // With station A1 of network N1, a record of network "n1 " gets A1, and a record of N2 gets
    // N1.
    if (station_network.trimmed().compare(manino.trimmed(), Qt::CaseInsensitive) == 0)
        return station_code;
    return station_network;
}

}  // namespace podedit

#pragma once

// Looking into a SQLite file without the code under test: the rows of a
// statement on a connection of its own, opened and closed around it.

#include <QDebug>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

inline QList<QVariantList> raw_rows(const QString& path, const QString& sql, QString* error = nullptr)
{
    static int counter = 0;
    const QString name = QStringLiteral("tst.raw.%1").arg(++counter);
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    rows << row;
                }
            } else if (error) {
                *error = q.lastError().text();
            }
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline bool raw_exec(const QString& path, const QString& sql)
{
    // SQLite runs only the first statement of a text: a seed of several
    // would lose the rest without a word.
    qsizetype end = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size() && end < 0; ++i) {
        if (sql.at(i) == QLatin1Char('\''))
            quoted = !quoted;
        else if (sql.at(i) == QLatin1Char(';') && !quoted)
            end = i;
    }
    if (end >= 0 && !sql.mid(end + 1).trimmed().isEmpty()) {
        qWarning() << "one statement at a time:" << sql;
        return false;
    }
    QString error;
    raw_rows(path, sql, &error);
    if (!error.isEmpty())
        qWarning() << sql << error;
    return error.isEmpty();
}

#pragma once

// What the vehicle windows read from the server (every value bound), and
// the route writes: kestrova_carpath_save adds (1), changes (2) and deletes
// (3) one route of carpath for the acting user's station (see its SQL).

#include "dataclass.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class QObject;
class RecordSet;

namespace vehicles {

struct Query {
    QString sql;
    QVariantList values;
};

// The routes of a station (code compared without regard to case): id,
// pathno, pathname, licensep, loc_code, remark.
Query routes_query(const QString& station_code);

// What the search of the vehicle window asks for; empty texts filter
// nothing.
struct Search {
    QDateTime start;
    QDateTime end;
    QString station_code;
    QString plate;
    QString putman;
    QString path;
};
// The trip-cost records of the period with their day's total `sumt`.
Query search_query(const Search& search);

// Opens `query` into `into` on the server link; on failure the link
// handling and, for any other error, the error box with `failure_text`.
bool open(QObject* window, RecordSet* into, const Query& query, const QString& failure_text);

}  // namespace vehicles

class Tcarpath : public DataClass {
public:
    Tcarpath();

    static inline const QString result_gone = QStringLiteral("2");
    static inline const QString result_not_own = QStringLiteral("3");
    static inline const QString result_exists = QStringLiteral("4");
    static inline const QString result_no_station = QStringLiteral("5");

    qint32 id = 0;
    QString pathno;
    QString pathname;
    QString licensep;
    QString loc_code;
    QString remark;
    QString operator_;
};

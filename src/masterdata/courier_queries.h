#pragma once

// What the courier and area windows read from the server, with every value
// bound.

#include <QString>
#include <QVariantList>

namespace couriers {

// The scopes of the courier list.
enum Scope { scope_all = 1, scope_station = 2, scope_none = 3 };

struct ListQuery {
    QString sql;
    QVariantList values;
};

// Every courier (scope_all), the couriers of `station_code` compared as
// codes compare, without regard to case (scope_station), or none, with the
// table's columns (scope_none).
ListQuery list_query(int scope, const QString& station_code);

// The pickup areas the courier editor offers.
QString pickup_area_sql();

}  // namespace couriers

namespace areas {

QString list_sql();

}  // namespace areas

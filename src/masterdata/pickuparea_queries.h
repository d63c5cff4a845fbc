#pragma once

// What the pickup-area form (jb_base_pickupareafrm.h) and its area dialog
// read from the server: the areas, and the customers and couriers of one
// area. Every value is bound.

#include <QString>
#include <QVariantList>

namespace pickupareas {

struct Query {
    QString sql;
    QVariantList values;
};

// Every area (`all`, a finance centre's user) or those of `station_code`,
// compared as codes compare, without regard to case; by code.
Query area_list(bool all, const QString& station_code);
// No area, with the list's columns: what a closed list is opened with.
Query no_area();
// The customers with regular pickups in the area, by code.
Query area_customers(const QString& area_code);
// The couriers who serve the area, by code.
Query area_couriers(const QString& area_code);

}  // namespace pickupareas

#pragma once

// The reads of a customer's pickup places (jb_base_cust_custchdlg.h) and
// notes (jb_base_cust_infofrm.h): one statement each, the customer code a
// bound value, compared as the tables' indexes compare codes (without regard
// to case).

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace custplaces {

struct ListQuery {
    QString sql;
    QVariantList values;
};

// The places of a customer in the order they were added; columns
// place_columns().
ListQuery places_query(const QString& clno);
const QStringList& place_columns();

// The notes of a customer, oldest first; columns note_columns().
ListQuery notes_query(const QString& clno);
const QStringList& note_columns();

}  // namespace custplaces

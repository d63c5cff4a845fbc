#pragma once

// What the program binds and fills in each template it prints: the data sets
// with their columns and the memos it sets by name. Modules declare their
// prints once at start; the template check reads this to prove that every
// template under report_kestrova parses, reads only fields that its data
// sets carry and has every memo the program fills.

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

struct CatalogueDataset {
    QString name;         // "ADOQuery"
    QStringList columns;  // the columns the program's query gives it
};

struct CatalogueEntry {
    QString file;  // "s_shipment_1.frf"
    QList<CatalogueDataset> datasets;
    QStringList memos;      // filled by name
    QStringList variables;  // set by name
};

namespace catalogue {

// Adds a print; a second entry for the same file (without regard to case)
// replaces the first.
void add(const CatalogueEntry& entry);
QList<CatalogueEntry> entries();
// nullptr when the file is not declared.
const CatalogueEntry* find(const QString& file);

}  // namespace catalogue
}  // namespace report

#pragma once

// Saves the columns of a network's company row that a parameter dialog
// changed (st_kestrova_company_save): each is written only while it still
// holds the value the dialog read. Shows nothing itself.

#include "dataclass.h"

#include <QString>

#include <optional>

class RecordSet;

class Tcompany_save : public DataClass {
public:
    // On the server data module's link unless given.
    explicit Tcompany_save(ServerLink* link = nullptr);

    enum Result { saved = 0, no_row = 1, changed_meanwhile = 2, not_allowed = 3 };

    QString network;
    // {"column": [value read, value saved], ...}
    QString changes;

    // The procedure's answer; nothing when the call failed (`error` says
    // why).
    std::optional<int> run(DbError* error);

    // The changes of the row being edited in `row` (its current row, in edit
    // state), as `changes` takes them; "{}" when nothing changed. Texts go as
    // strings, numbers as their decimal text, flags as true/false, NULL as
    // null.
    static QString changes_of(const RecordSet& row);

private:
    QString operator_;  // the user logged in; the server checks him
};

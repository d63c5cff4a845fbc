#pragma once

// st_kestrova_insertarea20060718: adds, renames and deletes one area of the
// area file (jb_base_areafrm.h). The class shows no message; its save()
// answers a result text that the windows turn into one.

#include "dataclass.h"

#include <QString>

class Tinsertarea : public DataClass {
public:
    Tinsertarea();

    // save(op, list) answers "1" when the server did it (and the list
    // mirrors it: a new row, the current row's name, the current row
    // removed), one of these when it refused, or the error's text.
    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_name_exists = QStringLiteral("3");
    static inline const QString result_used_by_stations = QStringLiteral("4");
    static inline const QString result_used_by_destinations = QStringLiteral("5");
    static inline const QString result_gone = QStringLiteral("6");

    QString areano;
    QString areaname;
    QString operator_;
    QString loc_code;
};

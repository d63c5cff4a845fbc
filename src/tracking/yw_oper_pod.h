#pragma once

// The scan kinds a user picks in the scan queries, and the status code of
// each.

#include <QString>

class Tyw_oper_pod {
public:
    // "取件" .. "一票多件", each followed by a carriage return (a combo box's
    // item list as text).
    static QString status_kind_items();
    // "到件預報" and a carriage return.
    static QString forecast_kind_items();
    // "PK", "PU", "DF", "AF", "OD", "OK", "OM", "RE"; empty for a kind
    // without a code ("自提") and for any other text.
    static QString kind_to_code(const QString& kind);
};

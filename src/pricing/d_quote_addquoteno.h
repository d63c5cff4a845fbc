#pragma once

// st_kestrova_by_quote_insertquoteno20061027: adds, changes, deletes (with
// its rows) and copies one general quote file header. The class shows no
// message; save() answers a result text that the quote window
// (o_quote_tablefrm.h) turns into one.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class Tquote_addquoteno : public DataClass {
public:
    Tquote_addquoteno();

    enum { op_copy = 4 };

    // save(op, list): "1" done (mirrored into the list: an add appends the
    // row with update_date now, a change rewrites the current row's values,
    // a delete removes it, a copy mirrors nothing); a refusal below; or the
    // error's text.
    static inline const QString result_exists = QStringLiteral("2");
    static inline const QString result_no_source = QStringLiteral("3");
    static inline const QString result_target_exists = QStringLiteral("4");
    static inline const QString result_source_empty = QStringLiteral("5");
    static inline const QString result_copy_failed = QStringLiteral("6");
    static inline const QString result_no_scheme = QStringLiteral("7");
    static inline const QString result_other_station = QStringLiteral("8");
    static inline const QString result_gone = QStringLiteral("9");

    qint32 quoteno = 0;
    QString quotename;
    QString quotetype;
    Decimal price;  // two decimals
    QString quote_area;
    QString remark;
    QString loc_code;
    QString operator_;
    qint32 newquoteno = 0;  // target of a copy
    Decimal per;            // price factor of a copy, two decimals

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
};

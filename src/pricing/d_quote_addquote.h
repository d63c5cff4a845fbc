#pragma once

// st_kestrova_by_quote_insertquote20061027: adds, changes, deletes and
// copies one price row of a general quote file. The class shows no message;
// save() answers a result text that the quote window (o_quote_tablefrm.h)
// turns into one.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class Tquote_addquote : public DataClass {
public:
    Tquote_addquote();

    enum { op_copy = 4 };

    // save(op, list): "1" done and mirrored into the list (an add or a copy
    // appends the row without an id, a change rewrites the current row, a
    // delete removes it); a refusal below; or the error's text.
    static inline const QString result_exists = QStringLiteral("2");
    static inline const QString result_no_file = QStringLiteral("3");
    static inline const QString result_other_station = QStringLiteral("4");
    static inline const QString result_gone = QStringLiteral("5");
    static inline const QString result_overlap = QStringLiteral("6");
    static inline const QString result_gap = QStringLiteral("7");
    static inline const QString result_no_area = QStringLiteral("8");
    static inline const QString result_empty_band = QStringLiteral("9");
    static inline const QString result_split = QStringLiteral("10");
    static inline const QString result_no_route = QStringLiteral("11");

    qint32 id = 0;
    qint32 quoteno = 0;
    QString clno;
    QString type;
    QString dest;
    QString class_;
    QString hub;
    // Weights and money with two decimals.
    Decimal wt_break1;
    Decimal wt_break2;
    Decimal igram;
    Decimal ngram;
    Decimal iunit;
    Decimal nunit;
    bool isseal = false;
    Decimal sealquote;
    QString operator_;
    QString loc_code;
    Decimal price;

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // DataClass::save(), and a copy (operation 4) mirrored as an add.
    QString save(int operation, RecordSet* list);
};

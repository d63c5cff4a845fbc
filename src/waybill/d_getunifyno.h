#pragma once

// The consignee of a phone number from the server's consignee book, through
// st_kestrova_getunifyno20060117 (check dialogs, Enter in the consignee or
// the phone).

#include "dataclass.h"

#include <QString>

class Tgetunifyno : public DataClass {
public:
    explicit Tgetunifyno(ServerLink* link = nullptr);

    // Sent.
    QString clno;           // trimmed customer code
    QString tel;            // the phone
    bool iskestnet = false; // also the rest of the network's book
    bool isclno = false;    // only the customer's own consignees
    // Answers (sent empty on every call).
    QString consinee;
    QString unifyno;
    QString consin;
    QString cnaddr;
    QString state;
    QString enconsin1;
    QString city;
    QString enaddr3;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // "1" found (the answer fields filled), "2" not found (the answers
    // emptied), anything else the error's text (the answers unchanged).
    QString find_consignee();
};

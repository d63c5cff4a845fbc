#pragma once

// Sends the consignee typed on a waybill to the server's consignee book.

#include "dataclass.h"

#include <QString>

class Tyd_jobno_consinsave : public DataClass {
public:
    Tyd_jobno_consinsave();

    QString clno;      // sending customer
    QString consin;    // consignee company
    QString unifyno;   // its uniform business number
    QString cnaddr;    // address
    QString consinee;  // person
    QString tel;
    QString enconsin1;  // company in English
    QString enaddr3;    // address in English
    QString recity;
    QString restate;
    QString operator_;  // user id of the clerk

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // "1" when the server has the consignee, else the error's text.
    QString save_consignee();
};

#pragma once

// The check submission of one checker, through st_kestrova_jobno_ok.
// jobnos is ours: the numbers the submit list showed, one a line, so that
// only those are submitted; a waybill submitted already (a second press, or
// the same list on another workstation) stays as it is, and the call says
// so.

#include "dataclass.h"

#include <QString>
#include <QStringList>

class Tjobno_ok : public DataClass {
public:
    enum Answer {
        failed = 0,            // preparation or the call failed
        submitted = 1,         // every number was submitted by this call
        already_submitted = 2, // some were submitted before (the others now)
    };

    explicit Tjobno_ok(ServerLink* link = nullptr);

    QString recountry;   // the checker: login_userid
    QString jobnos;      // one number a line; empty: every open check

    void set_numbers(const QStringList& numbers) { jobnos = numbers.join(QLatin1Char('\n')); }

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Runs the submission; shows nothing, a failure's text goes to `error`.
    int submit(DbError* error);
};

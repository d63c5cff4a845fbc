#pragma once

// The customer editor's saves through the server (o_addcust_newdlg.h):
//
// - Tinsertcust, st_kestrova_insertcust20070706: adds a customer to the
//   standard file (add and copy). Return value 1: the code is taken (by any
//   spelling of it); 3: the customer's station is no station; anything
//   else: stored.
// - Tcust_convert, st_kestrova_cust_convert: takes a customer of the
//   temporary file into the standard file under the code typed, and removes
//   the temporary row, in one transaction: either both happen or neither.
//   Its parameters are those of the add, then @clno_temp, the code of the
//   temporary row. Return value 1: the code is taken (the temporary row
//   stays); 2: the temporary row is no longer there (nothing stored); 3:
//   as the add's.
//
// Whether a code is free is decided by the server's unique key on
// upper(clno) at the moment of the call: of two workstations adding the same
// code at once, the second gets 1.

#include "custfile.h"
#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class Tinsertcust : public DataClass {
public:
    explicit Tinsertcust(ServerLink* link = nullptr);

    enum Answer { saved = 0, code_taken = 1, no_such_station = 3 };

    // The parameters, in the procedure's order.
    bool addorupdate = true;
    QString clno, cname, chname, ename1, caddr, enaddr1, sector, loc_code, city, state, country, email,
        post_dist, phone, faxno, account, ctc_sale, invno, invtitle, invaddr, bill_cycle, ctc_acc, enaddr2;
    Decimal payterm = Decimal::from_int(0);
    QVariant discnt;  // NULL: no quote file
    bool quotype = false;
    Decimal balance = Decimal::from_int(0);
    QDateTime susp_date;
    bool isagent = false;
    QDateTime agree_date;
    QString remark;
    QString remark1;    // the user's network
    QString operator_;  // the user's id
    QString dayofweek, redytime, paydate;
    bool isinvoice = false;
    QString c2;   // the pickup area
    QVariant n1;  // the quote file for deliveries; NULL: none
    bool b1 = false;  // public customer

    // The editor's customer, by the user of `userid` of network `network`.
    void take(const custfile::Customer& customer, const QString& network, const QString& userid);

    // The server's return value, or nothing when the call failed (in
    // `error`, which may be nullptr).
    std::optional<int> run(DbError* error);

protected:
    Tinsertcust(const QString& procedure, ServerLink* link);

private:
    void declare_parameters();
};

class Tcust_convert : public Tinsertcust {
public:
    explicit Tcust_convert(ServerLink* link = nullptr);

    enum Answer { temp_gone = 2 };

    // The code of the temporary row that is taken over.
    QString clno_temp;
};

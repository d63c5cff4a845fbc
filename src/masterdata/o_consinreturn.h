#pragma once

// Where a consignee picked in the consignee picker (o_consindlg.h) goes.
// Each calling window passes its caller code; the route registered for the
// code names the boxes of that window (by objectName) and the book's
// columns each box takes, so a window added later needs nothing but its
// code. The picker's caller codes are its own: the code/name lookup keeps
// its codes in the framework's table (lookupreturn.h), where the same
// numbers mean other windows.
//
// Codes registered at start (register_caller_codes()):
//   3, 5   domestic waybill check: tel → DBEdit_UNIFYNO, consin →
//          dbEdit_consin, cnaddr → dbedit_cnaddr, consinee →
//          dbedit_consinee, unifyno → dbedit_tel
//   4, 6   international check: as 3, and enaddr3 → dbedit_enaddr3, city →
//          dbedit_recity, country → dbedit_restate, enconsin1 →
//          dbedit_enconsin1
//   7      international check A: as 3, and country → dbedit_restate
//   3000   print-job add dialog: unifyno → Edit_UNIFYNO, consin →
//          Edit_consin, cnaddr → edit_cnaddr, enconsin1 → Edit_enconsin1,
//          enconsin2 → Edit_enconsin2, enaddr1 → edit_enadd1, enaddr2 →
//          edit_enadd2, enaddr3 → Edit_enadd3, city → Edit_recity, state →
//          Edit_restate, country → Edit_recountry, zip → Edit_zip2, tel →
//          Edit_tel, consinee → Edit_consinee
//   3020   local invoice dialog: unifyno → Edit_guino, consin →
//          Edit_consin, enconsin1 + enconsin2 → Edit_enconsin, cnaddr →
//          Edit_concaddr, enaddr1 → Edit_enconaddr1, enaddr2 + enaddr3 →
//          Edit_enconaddr2, consinee → Edit_attn, tel → Edit_tel
// The picker searches the phone for codes 5 and 6 and the customer for the
// others (o_consinquery.h).

#include "lookupreturn.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace consignee_return {

// A box of the calling window and the columns whose texts, joined without
// anything between, it takes (a column without a value gives "").
struct Box {
    QString control;
    QStringList columns;
};

// Replaces an earlier route of the same code.
void add(int caller_code, QList<Box> boxes);
void remove(int caller_code);
bool has(int caller_code);
// The route's boxes; empty for a code without one.
QList<Box> boxes(int caller_code);

// Writes the row into the window's boxes by the code's route, in the
// route's order; a box the window lacks is skipped. False, with nothing
// written, for a code without a route or a window that is gone or hidden.
bool deliver(int caller_code, QWidget* window, const lookup_return::Row& row);

// The routes of the callers above.
void register_caller_codes();

}  // namespace consignee_return

#pragma once

// Where a customer picked in the customer pick list (o_clientdlg.h) goes:
// by the opener's caller code, the controls of the opening window (found by
// objectName) and the customer columns each one takes. The openers belong to
// other modules and later issues, so the list knows them only by these
// names.
//
//   3     domestic check: dbedit_clno, dbedit_shipp (name, phone and contact
//         with one blank between each), dbedit_sdname, dbedit_sdaddr1,
//         dbEdit_sdtel
//   4     international check, sender: dbedit_clno, dbedit_shipp, dbedit_sdname
//   5, 7  international check / check A, collect customer: Edit_sdaddr2,
//         Edit_enconsin2
//   6     check A, sender: dbedit_clno, dbedit_shipp
//   3000  waybill printing dialog: twelve edits, code to contact
//   3020  local invoice dialog: the English name parts joined without a
//         separator into edit_enname
// Any other code writes nothing.

#include "lookupreturn.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace customer_return {

// A control of the opener and the columns whose texts, joined by
// `separator`, it takes (a NULL column gives "").
struct Box {
    QString control;
    QStringList columns;
    QString separator;
};

// The code's boxes in the order they are written; empty for a code that
// writes nothing.
QList<Box> boxes(int caller_code);

// What each box of the code takes from the row, in the boxes' order.
QStringList texts(int caller_code, const lookup_return::Row& row);

// Writes the row into the window's controls by the code; a control the
// window lacks is skipped. False, with nothing written, for a code that
// writes nothing or a window that is gone.
bool deliver(int caller_code, QWidget* window, const lookup_return::Row& row);

}  // namespace customer_return

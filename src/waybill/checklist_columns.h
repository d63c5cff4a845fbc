#pragma once

// What the submit list and the unchecked list show alike: their grid
// columns, the search choices and the status bar of totals.

#include "check_queries.h"
#include "datagrid.h"

#include <QList>
#include <QStringList>

class QRadioButton;
class QStatusBar;

namespace checklist {

QList<GridColumn> submit_columns();
QList<GridColumn> unchecked_columns();

// 運單號碼, 客戶代號, 客戶名稱, 目的代號, 派件站, 收件員 and their fields.
QStringList search_fields();
// Captions the first radios, hides the others.
void set_search_radios(const QList<QRadioButton*>& radios);

// The 18 panels (caption, value, …) of the totals on the bar, named
// "<bar>_panel<i>" (statform::panel finds them).
void add_status_panels(QStatusBar* bar);
void show_totals(QStatusBar* bar, const check_lists::Totals& totals);

}  // namespace checklist

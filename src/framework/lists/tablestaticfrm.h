#pragma once

// The dated list window: the list window (tabletoolfrm.h) with a period
// panel on top - from DateTime1 + Time1 to DateTime2 + time2, yesterday
// 08:00 to today 08:00 when shown - a station edit with its "..." button
// (the heir binds the lookup) and the button 統計.
//
// 統計 runs BitBtn_searchClick(): the base keeps the period in date1 and
// date2; the heir calls it first and then runs its query with them. The
// search bar under the grid keeps its own search (its 查詢 and Enter in its
// box search the grid; they never run the statistics).

#include "statformparts.h"
#include "tabletoolfrm.h"

#include <QDateTime>

class QStatusBar;

// The period panel's controls (statform::PeriodFields) are the heir's.
class TtablestaticForm : public TtabletoolForm, protected statform::PeriodFields {
    Q_OBJECT
public:
    explicit TtablestaticForm(QWidget* parent = nullptr);
    ~TtablestaticForm() override;

    // The period of the last 統計: date picker's day with the time picker's
    // time. Invalid before the first press; changing the pickers alone does
    // not change them.
    QDateTime date1;
    QDateTime date2;

    // Enter in the field moves on to the next field, as in the period
    // fields; heirs bind it to fields of their own.
    void DateTime1KeyPress(QWidget* field) { statform::enter_moves_on(field); }

protected:
    // The period panel, its query button BitBtn1 "統計".
    QFrame* Panel9 = nullptr;
    // Hidden; for heirs that show totals.
    QStatusBar* StatusBar2 = nullptr;

    // TtabletoolForm::FormShow(); yesterday 08:00 to today 08:00 by the
    // program clock; the focus into DateTime1.
    void FormShow() override;
    // 統計: keeps the period in date1 and date2. Heirs call it first.
    void BitBtn_searchClick() override;
    // The history search of the grid's search bar.
    void grid_searchClick();
};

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

#include "tabletoolfrm.h"

#include <QDateTime>

class QLabel;
class QStatusBar;
class TEdit_new;
class tdateTimePicker_new;

class TtablestaticForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit TtablestaticForm(QWidget* parent = nullptr);
    ~TtablestaticForm() override;

    // The period panel: "時間" DateTime1 Time1 "至" DateTime2 time2, "站點"
    // Edit_station BitBtn_stano "..." (no handler in the base), BitBtn1
    // "統計".
    QFrame* Panel9 = nullptr;
    QLabel* Label1 = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QLabel* Label2 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    tdateTimePicker_new* time2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_station = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    // Hidden; for heirs that show totals.
    QStatusBar* StatusBar2 = nullptr;

    // The period of the last 統計: date picker's day with the time picker's
    // time. Invalid before the first press; changing the pickers alone does
    // not change them.
    QDateTime date1;
    QDateTime date2;

    // Enter in the field moves on to the next field, as in the period
    // fields; heirs bind it to fields of their own.
    void DateTime1KeyPress(QWidget* field);

protected:
    // TtabletoolForm::FormShow(); yesterday 08:00 to today 08:00 by the
    // program clock; the focus into DateTime1.
    void FormShow() override;
    // 統計: keeps the period in date1 and date2. Heirs call it first.
    void BitBtn_searchClick() override;
    // The history search of the grid's search bar.
    void grid_searchClick();

    bool eventFilter(QObject* watched, QEvent* event) override;
};

#pragma once

// The scan-record query base "運務報表打印": the criteria of a scan-record
// list (operation, period, operator, station and the four counterparts), the
// record grid and the rules that tie the criteria together. Heirs (the list
// printing, the POD query, the scan-record edit and delete) add their
// query and their actions.
//
// Controls (objectNames):
//   PageControl1 with TabSheet1 "運務查詢" (heirs rename the page)
//   Label_code "掃描類型："  ComboBox_code (the operation; heirs set the items)
//   Label_start "起始時間："  DateTime_1 Time1
//   Label_end "終止時間："    DateTime_2 Time2
//   Label_oper "操作員："     Edit_oper BitBtn_oper "..."
//   Label_loc "操作站點："    Edit_loc BitBtn_loc "..."
//   GroupBox_ctr "來源/去向":
//     Label_sector "交貨方：" Edit_sector BitBtn_sector
//     Label_prev "上一站："   Edit_prev BitBtn_prev
//     Label_next "下一站："   Edit_next BitBtn_next
//     Label_sector1 "派件員：" Edit_sector1 BitBtn_sector1
//   BitBtn1 "服務器查詢", BitBtn_search "本地查詢", BitBtn2 "打印",
//   BitBtn3 "導出", BitBtn4 "關閉" (the only one the base binds)
//   Status_pod: panels "筆數：", value, "件數：", value (Status_pod_panel0..3)
//   DBEh over ADOQuery (read-only; a title click sorts by the column)
//
// Each of the six edits keeps the code and name last chosen through its
// lookup (its chosen pair); queries use the chosen code, never the typed
// text. Leaving an edit with a text that is not the chosen name warns and
// keeps the focus there.

#include "commonfrm.h"
#include "fieldfocus.h"

#include <QComboBox>
#include <QDateTime>
#include <QString>

#include <optional>

class DataGrid;
class QGridLayout;
class QGroupBox;
class QLabel;
class QStatusBar;
class QTabWidget;
class RecordSet;
class ServerLink;
class TBitBtn;
class TEdit_new;
class tdateTimePicker_new;

// A free-text combo box in the focus colour (the operation box, the route
// box): typed text is never added to the items; the window decides what a
// text that is not an item does when the box is left.
class TComboBox_text : public FieldFocus<QComboBox, TComboBox_text, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TComboBox_text(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};

class Ts_podprintForm : public TcommonForm {
    Q_OBJECT
public:
    explicit Ts_podprintForm(QWidget* parent = nullptr);
    ~Ts_podprintForm() override;

    // The six edits with a lookup.
    enum class Field { Sector, Prev, Next, Sector1, Loc, Oper };
    struct ChosenPair {
        QString code;
        QString name;
    };

    const ChosenPair& chosen(Field field) const;
    // A lookup's choice: the name into the edit, code and name kept.
    void choose(Field field, const QString& code, const QString& name);

    // The list kind of the lookup of each edit: 交貨方 8, 上一站, 下一站 and
    // 操作站點 1, 派件員 3, 操作員 2.
    static int lookup_kind(Field field);

    // Enables the counterpart edit of an operation and disables the others;
    // an edit that becomes disabled is emptied and its chosen pair cleared.
    //   收件 交貨方; 出貨 下一站; 到件, 到件預報 上一站; 派件 派件員;
    //   anything else none.
    void apply_operation_kind(const QString& operation);

    // The period: date picker's day with the time picker's time.
    QDateTime start_time() const;
    QDateTime end_time() const;

    // The query and the link it runs on: the server link once shown.
    RecordSet* ADOQuery = nullptr;
    ServerLink* ADOQuery_link = nullptr;

    // The "..." buttons (and F4 in their edits): the lookup of the edit's
    // list kind, then the focus back into the edit.
    virtual void BitBtn_sectorClick();
    virtual void BitBtn_prevClick();
    virtual void BitBtn_nextClick();
    virtual void BitBtn_sector1Click();
    virtual void BitBtn_locClick();
    virtual void BitBtn_operClick();

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label_code = nullptr;
    TComboBox_text* ComboBox_code = nullptr;
    QLabel* Label_start = nullptr;
    tdateTimePicker_new* DateTime_1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QLabel* Label_end = nullptr;
    tdateTimePicker_new* DateTime_2 = nullptr;
    tdateTimePicker_new* Time2 = nullptr;
    QLabel* Label_oper = nullptr;
    TEdit_new* Edit_oper = nullptr;
    TBitBtn* BitBtn_oper = nullptr;
    QLabel* Label_loc = nullptr;
    TEdit_new* Edit_loc = nullptr;
    TBitBtn* BitBtn_loc = nullptr;
    QGroupBox* GroupBox_ctr = nullptr;
    QLabel* Label_sector = nullptr;
    TEdit_new* Edit_sector = nullptr;
    TBitBtn* BitBtn_sector = nullptr;
    QLabel* Label_prev = nullptr;
    TEdit_new* Edit_prev = nullptr;
    TBitBtn* BitBtn_prev = nullptr;
    QLabel* Label_next = nullptr;
    TEdit_new* Edit_next = nullptr;
    TBitBtn* BitBtn_next = nullptr;
    QLabel* Label_sector1 = nullptr;
    TEdit_new* Edit_sector1 = nullptr;
    TBitBtn* BitBtn_sector1 = nullptr;
    // The criteria's grid (operation and period in columns 0-2, operator and
    // station in 3-5, rows 0-1; row 2 of columns 3-5 is free); heirs add
    // their fields to it.
    QGridLayout* criteria_layout = nullptr;
    // The row of buttons under the criteria; heirs add theirs to it.
    QWidget* Panel_buttons = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn_search = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    TBitBtn* BitBtn4 = nullptr;
    QStatusBar* Status_pod = nullptr;
    DataGrid* DBEh = nullptr;

    // The first page; the query on the server link; the user's station as
    // the chosen station, which only groups beginning with "ADMIN" may
    // change; the first operation applied; yesterday to today, both at the
    // time now; the focus into the start date. Heirs call it first.
    void FormShow() override;

    // The caller code of an edit's lookup, asked as the lookup opens: 0 (the
    // base's own) writes the choice here; an heir routes its codes through
    // the lookup return table.
    virtual int lookup_caller_code(Field field);

    // The operation box's text became one of its items (typed or chosen).
    virtual void ComboBox_codeChange();
    // Leaving the operation box: the trimmed text applied when it is an
    // item; otherwise the focus goes back with the text selected. False then.
    virtual bool ComboBox_codeExit();

    TEdit_new* edit(Field field) const;
    TBitBtn* button(Field field) const;
    // The counterpart edit that the operation enabled; nullptr for none.
    TEdit_new* enabled_counterpart() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_lookup(Field field);
    // Leaving one of the six edits: the text trimmed; empty clears the
    // chosen code; a text other than the chosen name warns and keeps the
    // focus.
    void check_edit(Field field);
    // Enter in the operation box: the focus to the enabled counterpart.
    void combo_enter();

    ChosenPair chosen_[6];
};

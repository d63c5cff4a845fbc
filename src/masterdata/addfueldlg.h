#pragma once

// The editor of a fuel-surcharge period, "添加燃油費資料" / "修改燃油費資料"
// (addfueldialog), over the current row of its list (fuel_basicfrm.h), which
// the list has appended (add mode) or put into edit (change mode).
//
// Controls (objectNames), in tab order: DateTimePicker1 起始日期 and
// DateTimePicker2 終止日期 ("yyyy-MM-dd"), Edit_percent 燃油費 (shown "0.00",
// followed by "%"), DBEdit_hub 路線 (bound to the row's hub); BitBtn_save
// "保存" and BitBtn_close "取消".
//
// - Add mode: both dates today, the start focused. Change mode: the row's
//   period, both pickers disabled (only the percentage and the route
//   change), 燃油費 focused.
// - 保存: an end before the start and an empty, malformed, over-precise,
//   negative or too large percentage are refused with a message and the
//   focus in the field; otherwise the period, the percentage and the
//   trimmed route (NULL when empty) are written into the row and the row is
//   posted. A post the server refuses - a period that overlaps another of
//   the same customer and route - shows why and leaves the editor open with
//   the row unsaved; a posted row closes the editor.
// - Enter in the dates and 燃油費 moves on, in 路線 it focuses 保存, on 保存
//   it saves; Esc and 取消 close, dropping a row that was not posted.

#include "dialogfrm.h"

class DbEdit;
class QLabel;
class RecordSet;
class TEdit_new;
class tdateTimePicker_new;
struct DbError;

class Taddfueldialog : public TdialogForm {
    Q_OBJECT
public:
    // `rows`: the list whose current row the editor edits; not owned.
    Taddfueldialog(RecordSet* rows, bool add_mode, QWidget* parent = nullptr);
    ~Taddfueldialog() override;

    const bool add_mode;

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    tdateTimePicker_new* DateTimePicker1 = nullptr;
    QLabel* Label2 = nullptr;
    tdateTimePicker_new* DateTimePicker2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_percent = nullptr;
    QLabel* Label_percent_sign = nullptr;
    QLabel* Label4 = nullptr;
    DbEdit* DBEdit_hub = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_close = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool editing() const;
    // A refusal with the focus back in `field` (when it can take it).
    void refuse(const QString& text, QWidget* field);
    void report_post_error(const DbError& error);

    RecordSet* rows_;
};
